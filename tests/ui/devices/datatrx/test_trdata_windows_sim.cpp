// The data transceiver's setup window against corvane-sim through the program's real kernels and
// command engine: the serial line set and two variables added on the record pages, OK writes the
// DATA object's configuration and the configuration memory, and after the program starts again
// the window reads both back as written; online, the test page writes a variable and reads it
// back from the device, and sends a transmit message whose frame (with the variable's value put
// in by the device) the simulated serial line logs. A message typed in the message editor with a
// macro whose width is chosen in its macro panel is written, read back after a restart, and
// expanded by the device when sent; the firmware tester beside the window writes a value into the
// variable and has the device expand the message's macro for it. The check sum's form set in the
// window is written and read back with the byte order beside it kept.
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/ui/TRDataSetupForm.h"
#include "devices/datatrx/ui/TRDataMsgEditForm.h"
#include "devices/datatrx/ui/TRDataTestForm.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

constexpr int32_t kData = 0xAE0010;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/datatrx_building.xml";

// The bytes of a configuration memory's record chain: every record up to and including the end
// record (type 7 with header 0x71), or up to the first length byte that ends the chain.
TBytes ChainBytes(const std::vector<uint8_t> &m)
{
    size_t a = 0;
    while (a < m.size() && m[a] != 0 && m[a] != 0xFF && a + m[a] <= m.size()) {
        const bool end = m[a] >= 2 && m[a + 1] == 0x71;
        a += m[a];
        if (end)
            break;
    }
    return TBytes(m.begin(), m.begin() + long(a));
}

void Choose(QComboBox *box, int value)
{
    box->setCurrentIndex(box->findData(value));
    ASSERT_GE(box->currentIndex(), 0) << value;
    emit box->activated(box->currentIndex());
}

class TrDataWindowsSim : public TSimWindowTest {
protected:
    TrDataWindowsSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }

    sim::SimSessionDevice *Device() { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kData)); }
};

TEST_F(TrDataWindowsSim, LineAndVariablesWrittenReadBackAndTestedOnline)
{
    TZRF8Element *e = ConnectAndRead(kData);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ElementClassType, ectTRData);
    ASSERT_NE(Device(), nullptr);
    TBytes written;
    {
        TTRDataSetupForm form(e, false, -1);
        form.show();
        auto *pages = W<QTabWidget>(form, "PageControl");
        ASSERT_EQ(pages->currentWidget(), W<QWidget>(form, "ConfigSheet"));
        // The factory protocol is locked: unlocked, then 19200 Bd and two stop bits.
        W<QPushButton>(form, "UnlockButton")->click();
        Choose(W<QComboBox>(form, "BaudCombo"), 5);
        Choose(W<QComboBox>(form, "StopBitCombo"), 2);
        // Two variables on the variables page, each left as "+" makes it (its editor cancelled).
        pages->setCurrentWidget(W<QWidget>(form, "VarSheet"));
        form.RunDialog = [](QDialog &) { return int(QDialog::Rejected); };
        W<QPushButton>(form, "VarAddButton")->click();
        W<QPushButton>(form, "VarAddButton")->click();
        ASSERT_EQ(W<QTableView>(form, "VarTable")->model()->rowCount(), 2);
        EXPECT_EQ(W<QLineEdit>(form, "VarCountEdit")->text(), QStringLiteral("2"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig[2] >> 4, 5);
    EXPECT_EQ((e->ObjectOfIndex(0)->MemConfig[2] >> 2) & 3, 2);
    written = e->MemConfig.Mem;
    const TBytes line = e->ObjectOfIndex(0)->MemConfig;
    ASSERT_TRUE(WriteAndWait(e));
    // The device holds the records as written (the memory past the chain is not the chain's).
    EXPECT_EQ(ChainBytes(Device()->MemoryImage(1)), ChainBytes(written));
    EXPECT_EQ(Device()->Object(0).config, sim::Bytes(line.begin(), line.end()));

    StopProgram();
    StartProgram();
    e = ConnectAndRead(kData);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ChainBytes(e->MemConfig.Mem), ChainBytes(written));
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, line);
    {
        TTRDataSetupForm form(e, true, 150);
        form.show();
        EXPECT_EQ(form.Model().Field(TTrDataSetupModel::FBaud), 5);
        EXPECT_EQ(W<QComboBox>(form, "BaudCombo")->currentData().toInt(), 5);
        EXPECT_EQ(W<QTableView>(form, "VarTable")->model()->rowCount(), 2);
        auto *pages = W<QTabWidget>(form, "PageControl");
        ASSERT_EQ(pages->currentWidget(), W<QWidget>(form, "TestSheet"));

        // Variable 1 (INT32) written with 1234 and read back from the device.
        auto *write = W<QPushButton>(form, "WriteVarButton");
        ASSERT_TRUE(Pump(
            [&] {
                form.StateGrafikaTimerTimer();
                return write->isEnabled();
            },
            kWaitHangGuardMs));
        Choose(W<QComboBox>(form, "VarIndexCombo"), 1);
        EXPECT_TRUE(write->isEnabled()); // choosing sends nothing
        auto *value = W<QLineEdit>(form, "NewValueEdit");
        ASSERT_TRUE(value->isVisibleTo(&form));
        value->setText(QStringLiteral("1234"));
        emit value->textEdited(value->text());
        EXPECT_EQ(W<QLabel>(form, "NewValueHexLabel")->text(), QStringLiteral("00 00 04 D2"));
        write->click();
        ASSERT_TRUE(Pump(
            [&] {
                form.StateGrafikaTimerTimer();
                return W<QLineEdit>(form, "ReadValueEdit")->text() == QStringLiteral("1234; HEX: 00 00 04 D2");
            },
            kWaitHangGuardMs))
            << W<QLineEdit>(form, "ReadValueEdit")->text().toStdString();
        EXPECT_EQ(Device()->DataVariable(1), (sim::Bytes{0x00, 0x00, 0x04, 0xD2}));

        // Transmit message 1 by its configuration: the device sends it with the value put in.
        auto *send = W<QPushButton>(form, "SendMsgButton");
        ASSERT_TRUE(Pump(
            [&] {
                form.StateGrafikaTimerTimer();
                return send->isEnabled();
            },
            kWaitHangGuardMs));
        Choose(W<QComboBox>(form, "MsgCombo"), 1);
        send->click();
        const sim::Bytes frame{0x02, 'V', 'A', 'L', '=', '1', '2', '3', '4', 0x03};
        ASSERT_TRUE(Pump(
            [&] {
                form.StateGrafikaTimerTimer();
                const std::vector<sim::Bytes> log = Device()->LineLog();
                return !log.empty() && log.back() == frame;
            },
            kWaitHangGuardMs));
        // The state read after the command shows the sent message and the bytes counted.
        EXPECT_TRUE(Pump(
            [&] {
                form.StateGrafikaTimerTimer();
                return W<QLabel>(form, "StatSendedValue")->text() == QStringLiteral("10 bytes");
            },
            kWaitHangGuardMs))
            << W<QLabel>(form, "StatSendedValue")->text().toStdString();
        EXPECT_TRUE(W<QLabel>(form, "StatLastSendedValue")->text().startsWith(QStringLiteral("1 (")));
        W<QPushButton>(form, "CancelButton")->click();
    }
}

// The check sum's form (hexadecimal text or binary) shares its byte with the byte order: set in
// the window beside little-endian values, it is written and read back with the byte order kept,
// and set back to binary the byte order still stays.
TEST_F(TrDataWindowsSim, CheckSumFormIsWrittenAndReadBackWithTheByteOrderBesideIt)
{
    constexpr int kLittleEndian = 0x10, kHex = 0x20, kCrc16 = 0x43;
    TZRF8Element *e = ConnectAndRead(kData);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(Device(), nullptr);
    ASSERT_EQ(int(e->ObjectOfIndex(0)->MemConfig[5]), 0x00);
    {
        TTRDataSetupForm form(e, false, -1);
        form.show();
        W<QPushButton>(form, "UnlockButton")->click();
        Choose(W<QComboBox>(form, "EndianCombo"), 1);
        Choose(W<QComboBox>(form, "CrcTypeCombo"), 3);
        Choose(W<QComboBox>(form, "CrcBitsCombo"), 1);
        Choose(W<QComboBox>(form, "CrcFormCombo"), 1);
        EXPECT_EQ(W<QComboBox>(form, "EndianCombo")->currentData().toInt(), 1);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(int(e->ObjectOfIndex(0)->MemConfig[5]), kCrc16 | kHex | kLittleEndian);
    e = WriteRestartAndRead(e, kData);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(int(Device()->Object(0).config.at(5)), kCrc16 | kHex | kLittleEndian);
    EXPECT_EQ(int(e->ObjectOfIndex(0)->MemConfig[5]), kCrc16 | kHex | kLittleEndian);
    {
        TTRDataSetupForm form(e, false, -1);
        form.show();
        EXPECT_EQ(W<QComboBox>(form, "CrcFormCombo")->currentData().toInt(), 1);
        EXPECT_EQ(W<QComboBox>(form, "EndianCombo")->currentData().toInt(), 1);
        EXPECT_EQ(W<QComboBox>(form, "CrcTypeCombo")->currentData().toInt(), 3);
        // Back to binary: the byte order stays.
        Choose(W<QComboBox>(form, "CrcFormCombo"), 0);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    ASSERT_TRUE(WriteAndWait(e));
    EXPECT_EQ(int(Device()->Object(0).config.at(5)), kCrc16 | kLittleEndian);
}

TEST_F(TrDataWindowsSim, MessageMadeInTheEditorIsWrittenAndExpandedByTheDevice)
{
    TZRF8Element *e = ConnectAndRead(kData);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(Device(), nullptr);
    {
        TTRDataSetupForm form(e, false, -1);
        form.show();
        auto *pages = W<QTabWidget>(form, "PageControl");
        pages->setCurrentWidget(W<QWidget>(form, "VarSheet"));
        form.RunDialog = [](QDialog &) { return int(QDialog::Rejected); }; // the new variable's editor
        W<QPushButton>(form, "VarAddButton")->click();
        pages->setCurrentWidget(W<QWidget>(form, "TxMsgSheet"));
        auto *view = W<QTableView>(form, "TxMsgTable");
        view->setCurrentIndex(view->model()->index(0, 0));
        form.RunDialog = [&](QDialog &d) {
            auto &ed = dynamic_cast<TTRDataMsgEditForm &>(d);
            ed.show();
            auto *text = W<QLineEdit>(ed, "DataTextEdit");
            EXPECT_EQ(text->text(), QStringLiteral("\\x02VAL=%:1d\\x03"));
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(text, &in);
            text->setText(QStringLiteral("T=%:1d\\r"));
            emit text->textEdited(text->text());
            text->setCursorPosition(4);
            ed.ShowMakroAtCaret();
            Choose(W<QComboBox>(ed, "MakroWidthCombo"), 6);
            EXPECT_EQ(text->text(), QStringLiteral("T=%6:1d\\r"));
            W<QPushButton>(ed, "OKButton")->click();
            return ed.result();
        };
        W<QPushButton>(form, "TxMsgEditButton")->click();
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    ASSERT_TRUE(WriteAndWait(e));

    StopProgram();
    StartProgram();
    e = ConnectAndRead(kData);
    ASSERT_NE(e, nullptr);
    TTRDataSetupForm form(e, true, 150);
    form.show();
    TZRF8CfgRecord *msg = form.Table(TTrDataRecordTable::TxMessages).Record(0);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->ReadString(0), QStringLiteral("T=%6:1d\r"));
    auto *send = W<QPushButton>(form, "SendMsgButton");
    ASSERT_TRUE(Pump(
        [&] {
            form.StateGrafikaTimerTimer();
            return send->isEnabled();
        },
        kWaitHangGuardMs));
    Choose(W<QComboBox>(form, "MsgCombo"), 1);
    send->click();
    const sim::Bytes frame{'T', '=', ' ', ' ', ' ', ' ', ' ', '0', '\r'};
    EXPECT_TRUE(Pump(
        [&] {
            form.StateGrafikaTimerTimer();
            const std::vector<sim::Bytes> log = Device()->LineLog();
            return !log.empty() && log.back() == frame;
        },
        kWaitHangGuardMs))
        << (Device()->LineLog().empty()
                ? std::string("no frame")
                : std::string(Device()->LineLog().back().begin(), Device()->LineLog().back().end()));

    // The firmware tester, opened beside the window: a value written into variable 1 with its own
    // type, then the message's macro expanded by the device for it.
    auto *testerButton = W<QPushButton>(form, "TesterButton");
    ASSERT_TRUE(testerButton->isVisible());
    testerButton->click();
    TFormDataTest *tester = form.Tester();
    ASSERT_NE(tester, nullptr);
    EXPECT_TRUE(tester->isVisible());
    EXPECT_FALSE(tester->isModal());
    for (int slot = 0; slot < 4; ++slot) {
        auto *combo = tester->findChild<QComboBox *>(QStringLiteral("SlotCombo%1").arg(slot));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
    }
    W<QLineEdit>(*tester, "ValueEdit")->setText(QStringLiteral("00000064"));
    W<QPushButton>(*tester, "ValueStartButton")->click();
    ASSERT_TRUE(Pump(
        [&] {
            tester->AutomatProcess();
            return !tester->Tester().Memo.isEmpty();
        },
        kWaitHangGuardMs))
        << tester->Tester().StateText().toStdString();
    EXPECT_TRUE(tester->Tester().Memo.back().startsWith(QStringLiteral("TV: \"VAL=00000064\": ")))
        << tester->Tester().Memo.back().toStdString();
    EXPECT_EQ(Device()->DataVariable(1), (sim::Bytes{0, 0, 0, 100})); // taken with its own type, INT32
    W<QLineEdit>(*tester, "MacroEdit")->setText(QStringLiteral("T=%6:1d"));
    W<QPushButton>(*tester, "MacroStartButton")->click();
    ASSERT_TRUE(Pump(
        [&] {
            tester->AutomatProcess();
            return tester->Tester().Memo.size() == 2;
        },
        kWaitHangGuardMs))
        << tester->Tester().StateText().toStdString();
    EXPECT_EQ(tester->Tester().Memo.back(),
              QStringLiteral("TM:\"T=%6:1d\": \"T=   100\" / \"T=   100\" / \"T=   100\" / \"T=   100\""));
    testerButton->click(); // closes it again
    EXPECT_EQ(form.Tester(), nullptr);
    W<QPushButton>(form, "CancelButton")->click();
}

} // namespace
