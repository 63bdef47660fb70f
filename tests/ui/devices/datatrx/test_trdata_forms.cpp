// The data transceiver's setup window on the screen: every page in both languages fits a
// 1366 x 768 screen with every text found and none cut; offline it opens on the line
// configuration without the test page, and the locked factory protocol keeps the line read only
// until unlocked; OK with records too large for the configuration memory writes nothing, says
// how much they need on the hint line and stays open. With FENDRAL_SCREENSHOTS set
// (scripts/screenshots, under a real X server) the test page is saved there.
#include "app/AppStart.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataSetupForm.h"
#include "devices/datatrx/ui/TRDataMsgEditForm.h"
#include "devices/datatrx/ui/TRDataTestForm.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"
#include "tests/support/WaitFor.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTest>

namespace {

void Choose(QComboBox *box, int value)
{
    box->setCurrentIndex(box->findData(value));
    ASSERT_GE(box->currentIndex(), 0) << value;
    emit box->activated(box->currentIndex());
}

void Focus(QWidget *w, QEvent::Type type)
{
    QFocusEvent e(type);
    QApplication::sendEvent(w, &e);
}

class TrDataFormsTest : public TFormsTest {
protected:
    // A catalogue data transceiver with firmware 1.12, two variables and a transmit message.
    static std::unique_ptr<TZRF8Element> Device()
    {
        auto e = Make(0xAE0101, "Line bridge");
        e->FWVer = 0x0112;
        e->MemBase.Mem[14] = 0x01;
        e->MemBase.Mem[15] = 0x12;
        TZRF8CfgRecList chain;
        TZRF8CfgRecList::DeCodeCfgMem(chain, e.get(), 0);
        const struct {
            int32_t type;
            const char *name;
        } vars[] = {{30, "Temperature"}, {8, "Serial"}};
        for (const auto &v : vars) {
            TTrDataVariable var;
            var.Type = v.type;
            var.Name = QString::fromLatin1(v.name);
            TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, 3, 32), var);
        }
        TZRF8CfgRecord *msg = TZRF8CfgRecList::AddRec(chain, 1, 16);
        const QByteArray frame("\x02T=%:1d\x03");
        msg->WriteData(reinterpret_cast<const uint8_t *>(frame.constData()), int32_t(frame.size()));
        EXPECT_GE(TrDataEncodeRecords(chain, *e).Result, 0);
        e->MemConfig.State = MemState::Read;
        return e;
    }
};

TEST_F(TrDataFormsTest, EveryPageFitsInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto e = Device();
        TZRF8Object *data = e->ObjectOfIndex(0);
        data->MemState = {0x10, 0x01, 0x00, 1, 0, 12, 255, 0x2A, 0x00, 0x00, 0x00, 0};
        data->MemSlaveState = {0x90, 1, 30, 0, 4, 0x00, 0x00, 0x00, 0xD7};
        TTRDataSetupForm form(e.get(), true, 150);
        form.show();
        auto *pages = W<QTabWidget>(form, "PageControl");
        ASSERT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TestSheet"));
        // The relay state query it opened with, answered: the first relay on, the second off.
        for (int32_t i : {4, 5}) {
            TZRF8Object *relay = e->ObjectOfIndex(i);
            EXPECT_EQ(relay->CMD, (TBytes{0x00}));
            relay->MemState = {uint8_t(i == 4 ? 0x01 : 0x00)};
            relay->MemStateState = MemState::Read;
        }
        auto *var = W<QComboBox>(form, "VarIndexCombo");
        var->setCurrentIndex(var->findData(1));
        emit var->activated(var->currentIndex());
        form.StateGrafikaTimerTimer();
        EXPECT_EQ(W<QLineEdit>(form, "ReadValueEdit")->text(), QStringLiteral("215; HEX: 00 00 00 D7"));
        EXPECT_EQ(W<QLabel>(form, "StatSendedValue")->text(), QStringLiteral("42 bytes"));
        EXPECT_TRUE(W<QPushButton>(form, "WriteVarButton")->isEnabled()); // idle
        EXPECT_EQ(W<QLabel>(form, "Relay1Shape")->text(), LngText(QStringLiteral("State/RelayOn")));
        EXPECT_EQ(W<QLabel>(form, "Relay2Shape")->text(), LngText(QStringLiteral("State/RelayOff")));
        // The relays the installer has not named are named as the trees and link windows name them.
        const QString relay = LngText(QStringLiteral("TRDATA/Info/ObjTypeRelay"));
        EXPECT_EQ(W<QLabel>(form, "Relay1Label")->text(), relay);
        EXPECT_EQ(W<QLabel>(form, "Relay2Label")->text(), relay + QStringLiteral(" 2"));
        EXPECT_EQ(W<QLabel>(form, "Relay2Label")->text(), e->Nazev(5, true));
        EXPECT_TRUE(var->itemText(var->findData(2)).endsWith(QStringLiteral("Serial")));
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            pages->setCurrentIndex(i);
            Check(form, qPrintable(pages->widget(i)->objectName()));
        }
        pages->setCurrentIndex(0);
        form.StateGrafikaTimerTimer();
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "data-transceiver-setup.png");
        W<QPushButton>(form, "CancelButton")->click();
    }
}

TEST_F(TrDataFormsTest, TestPageRefusesAValueOutsideTheVariablesRange)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        // Variable 1 allows 0..100.
        auto e = Device();
        TZRF8CfgRecList chain;
        TZRF8CfgRecList::DeCodeCfgMem(chain, e.get(), 0);
        TTrDataVariable level;
        level.Type = TrDataVarType::Int32;
        level.Maximum = 100;
        level.Name = QStringLiteral("Level");
        TrDataWriteVariable(*TrDataRecOfIndex(chain, TrDataRecType::Variable, 1), level);
        ASSERT_GE(TrDataEncodeRecords(chain, *e).Result, 0);
        TZRF8Object *data = e->ObjectOfIndex(0);
        data->MemState = {0x10, 0x01, 0x00, 1, 0, 12, 255, 0x2A, 0x00, 0x00, 0x00, 0};
        TTRDataSetupForm form(e.get(), true, 150);
        form.show();
        for (int32_t i : {4, 5}) // the relays' state query it opened with, answered: the device is idle
            e->ObjectOfIndex(i)->MemStateState = MemState::Read;
        auto *var = W<QComboBox>(form, "VarIndexCombo");
        var->setCurrentIndex(var->findData(1));
        emit var->activated(var->currentIndex());
        auto *value = W<QLineEdit>(form, "NewValueEdit");
        auto *hex = W<QLabel>(form, "NewValueHexLabel");
        auto *write = W<QPushButton>(form, "WriteVarButton");
        value->setText(QStringLiteral("500"));
        emit value->textEdited(value->text());
        form.StateGrafikaTimerTimer();
        EXPECT_EQ(hex->text(), LngText(QStringLiteral("TRDATA/ObjData/Control/ValueOutOfRange"))
                                   .replace(QStringLiteral("%0"), QStringLiteral("0"))
                                   .replace(QStringLiteral("%1"), QStringLiteral("100")));
        EXPECT_FALSE(write->isEnabled());
        data->CMD.clear();
        emit value->returnPressed(); // Enter presses the write button, which writes nothing now
        EXPECT_TRUE(data->CMD.empty());
        Check(form, "test page with a refused value");
        // Within the range it is written.
        value->setText(QStringLiteral("100"));
        emit value->textEdited(value->text());
        form.StateGrafikaTimerTimer();
        EXPECT_EQ(hex->text(), QStringLiteral("00 00 00 64"));
        EXPECT_TRUE(write->isEnabled());
        write->click();
        EXPECT_EQ(data->CMD, (TBytes{0x0A, 0x1E, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x64}));
        W<QPushButton>(form, "CancelButton")->click();
    }
}

TEST_F(TrDataFormsTest, OfflineOpensOnTheLockedLineConfiguration)
{
    auto e = Device();
    TTRDataSetupForm form(e.get(), false, -1);
    form.show();
    auto *pages = W<QTabWidget>(form, "PageControl");
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("ConfigSheet"));
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(W<QWidget>(form, "TestSheet"))));
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(W<QWidget>(form, "RawSheet"))));
    auto *baud = W<QComboBox>(form, "BaudCombo");
    EXPECT_FALSE(baud->isEnabled());
    W<QPushButton>(form, "UnlockButton")->click();
    EXPECT_TRUE(baud->isEnabled());
    EXPECT_FALSE(W<QPushButton>(form, "UnlockButton")->isVisibleTo(&form));
    baud->setCurrentIndex(baud->findData(5));
    emit baud->activated(baud->currentIndex());
    EXPECT_EQ(form.Model().Field(TTrDataSetupModel::FBaud), 5);
    EXPECT_TRUE(W<QLabel>(form, "DifferentSettingsPanel")->text().size() > 0);
    // The variables page lists both variables; the test page's warning knows of the change.
    auto *vars = W<QTableView>(form, "VarTable");
    ASSERT_EQ(vars->model()->rowCount(), 2);
    EXPECT_EQ(vars->model()->index(0, 3).data().toString(), QStringLiteral("Temperature"));
    EXPECT_TRUE(form.Model().DifferentSettings());
}

// The firmware tester: its button shows online or in the advanced view, opens the tester beside
// the window without blocking it, and closes it again; the tester fits the screen.
TEST_F(TrDataFormsTest, TesterButtonOpensAndClosesTheTester)
{
    auto e = Device();
    {
        TTRDataSetupForm offline(e.get(), false, -1);
        offline.show();
        auto *button = W<QPushButton>(offline, "TesterButton");
        EXPECT_FALSE(button->isVisible());
        offline.SetAdvanced(true);
        EXPECT_TRUE(button->isVisible());
    }
    TTRDataSetupForm form(e.get(), true, 150);
    form.show();
    auto *button = W<QPushButton>(form, "TesterButton");
    ASSERT_TRUE(button->isVisible());
    button->click();
    TFormDataTest *tester = form.Tester();
    ASSERT_NE(tester, nullptr);
    EXPECT_FALSE(tester->isModal());
    EXPECT_EQ(tester->Tester().DataObject(), e->ObjectOfIndex(0));
    // A value field of other than four bytes starts nothing and is selected.
    W<QLineEdit>(*tester, "ValueEdit")->setText(QStringLiteral("1234"));
    W<QPushButton>(*tester, "ValueStartButton")->click();
    EXPECT_EQ(tester->Tester().TestState, 0u);
    EXPECT_EQ(W<QLineEdit>(*tester, "ValueEdit")->selectedText(), QStringLiteral("1234"));
    // Restart starts the first value.
    W<QPushButton>(*tester, "RestartButton")->click();
    EXPECT_EQ(tester->Tester().TestState, 0x10400u);
    EXPECT_TRUE(tester->Timer()->isActive());
    tester->AutomatProcess();
    EXPECT_EQ(W<QTableWidget>(*tester, "ResultGrid")->item(2, 0)->text(), QStringLiteral("VAL=00000000"));
    Check(*tester, "tester");
    Shot(*tester, "data-tester.png");
    button->click();
    EXPECT_EQ(form.Tester(), nullptr);
    W<QPushButton>(form, "CancelButton")->click();
}

TEST_F(TrDataFormsTest, OkWithRecordsBeyondTheMemoryStaysOpenAndWritesNothing)
{
    auto e = Device();
    const TBytes memBefore = e->MemConfig.Mem;
    const TBytes lineBefore = e->ObjectOfIndex(0)->MemConfig;
    TTRDataSetupForm form(e.get(), false, -1);
    form.RunDialog = [](QDialog &) { return int(QDialog::Rejected); }; // each added message's editor
    form.show();
    W<QPushButton>(form, "UnlockButton")->click();
    auto *pages = W<QTabWidget>(form, "PageControl");
    pages->setCurrentWidget(W<QWidget>(form, "TxMsgSheet"));
    // Messages added and filled until the chain needs more than the memory has.
    while (form.Model().MemUse().Used <= form.Model().CfgMemSize()) {
        W<QPushButton>(form, "TxMsgAddButton")->click();
        auto *view = W<QTableView>(form, "TxMsgTable");
        TZRF8CfgRecord *rec = form.Table(TTrDataRecordTable::TxMessages).Record(view->currentIndex().row());
        ASSERT_NE(rec, nullptr);
        const std::vector<uint8_t> frame(200, 'x');
        rec->WriteData(frame.data(), int32_t(frame.size()));
    }
    const TTrDataMemUse use = form.Model().MemUse();
    EXPECT_FALSE(form.Confirm());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.HintText().contains(QString::number(use.Used))) << form.HintText().toStdString();
    EXPECT_TRUE(form.HintText().contains(QString::number(use.Size))) << form.HintText().toStdString();
    EXPECT_EQ(e->MemConfig.Mem, memBefore);
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, lineBefore);
    // One message fewer: OK writes and closes.
    auto *view = W<QTableView>(form, "TxMsgTable");
    view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
    W<QPushButton>(form, "TxMsgDelButton")->click();
    EXPECT_TRUE(form.Confirm());
    EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
}

TEST_F(TrDataFormsTest, SwitchingATransmittingChannelOffIsWrittenByOk)
{
    // Channel 2 (the first DATA-Tx object) sends variable 1 every 10 s with repetition; its
    // line-interface bits and bits 5-6 are set as well.
    auto e = Device();
    TZRF8Object *tx = e->ObjectOfIndex(1);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(tx->MemConfig.size(), 8u);
    tx->MemConfig[1] = 0xF7;
    tx->MemConfig[6] = 1;
    tx->MemConfig[7] = 0x02;
    tx->MemConfigState = MemState::Read;
    TBytes want = tx->MemConfig;
    want[1] = 0xE7; // only the transmission bit goes
    TTRDataSetupForm form(e.get(), false, -1);
    form.show();
    W<QTabWidget>(form, "PageControl")->setCurrentWidget(W<QWidget>(form, "TxSetupSheet"));
    ASSERT_TRUE(form.Model().TxGroupView(1).On);
    W<QPushButton>(form, "TxOnOffButton1")->click(); // off at once, no dialog
    EXPECT_FALSE(form.Model().TxGroupView(1).On);
    ASSERT_TRUE(form.Confirm()) << form.HintText().toStdString();
    EXPECT_EQ(tx->MemConfigState, MemState::Changed);
    EXPECT_EQ(tx->MemConfig, want);
}

TEST_F(TrDataFormsTest, DebugLabelHandsItsConfigurationBytesToCopy)
{
    auto e = Device();
    TTRDataSetupForm form(e.get(), false, -1);
    QString copied;
    form.ShowDebugText = [&](const QString &t) { copied = t; };
    form.show();
    form.SetAdvanced(true);
    auto *label = W<QLabel>(form, "DataCfgDebugLabel");
    ASSERT_TRUE(label->isVisible());
    ASSERT_FALSE(label->text().isEmpty());
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_EQ(copied, form.Model().DataCfgHex());
    W<QPushButton>(form, "CancelButton")->click();
}

TEST_F(TrDataFormsTest, MessageEditorRewritesMacrosAndWritesOnlyOnOk)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto e = Device();
        TTRDataSetupForm form(e.get(), false, -1);
        form.show();
        auto *pages = W<QTabWidget>(form, "PageControl");
        pages->setCurrentWidget(W<QWidget>(form, "TxMsgSheet"));
        auto *view = W<QTableView>(form, "TxMsgTable");
        auto *edit = W<QPushButton>(form, "TxMsgEditButton");
        EXPECT_TRUE(edit->isVisibleTo(&form));
        EXPECT_FALSE(W<QPushButton>(form, "VarEditButton")->isVisibleTo(&form));
        view->setCurrentIndex(view->model()->index(0, 0));
        TZRF8CfgRecord *rec = form.Table(TTrDataRecordTable::TxMessages).Record(0);
        ASSERT_NE(rec, nullptr);

        // Cancel leaves the record as it was, whatever was typed.
        const std::vector<uint8_t> before = rec->Bytes();
        form.RunDialog = [&](QDialog &d) {
            auto *hex = W<QLineEdit>(d, "DataHexEdit");
            hex->setText(QStringLiteral("41 42"));
            emit hex->textEdited(hex->text());
            Focus(hex, QEvent::FocusOut);
            return int(QDialog::Rejected);
        };
        edit->click();
        EXPECT_EQ(rec->Bytes(), before);
        EXPECT_FALSE(form.Model().ChangeCfgMem);

        form.RunDialog = [&](QDialog &d) {
            auto &ed = dynamic_cast<TTRDataMsgEditForm &>(d);
            ed.show();
            EXPECT_TRUE(ed.windowTitle().startsWith(
                LngText(QStringLiteral("ObjData/Msgs/TxMsgNo")).replace(QLatin1Char('%'), QStringLiteral("1"))));
            EXPECT_TRUE(ed.windowTitle().endsWith(
                QStringLiteral("(ID:%1)").arg(e->ID & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper()))
                << ed.windowTitle().toStdString();
            auto *hex = W<QLineEdit>(ed, "DataHexEdit");
            auto *text = W<QLineEdit>(ed, "DataTextEdit");
            EXPECT_EQ(hex->text(), QStringLiteral("02 54 3D %:1d 03 "));
            EXPECT_EQ(text->text(), QStringLiteral("\\x02T=%:1d\\x03"));
            // The caret in the macro: the panel shows it, width 4 chosen rewrites it.
            Focus(hex, QEvent::FocusIn);
            hex->setCursorPosition(11);
            ed.ShowMakroAtCaret();
            EXPECT_TRUE(W<QGroupBox>(ed, "MakroPanel")->isVisibleTo(&ed));
            EXPECT_FALSE(W<QLabel>(ed, "EscapeLabel")->isVisibleTo(&ed));
            EXPECT_EQ(W<QComboBox>(ed, "MakroTypeCombo")->currentData().toInt(), int('d'));
            EXPECT_EQ(W<QComboBox>(ed, "MakroIndexCombo")->currentData().toInt(), 1);
            EXPECT_TRUE(
                W<QComboBox>(ed, "MakroIndexCombo")->currentText().endsWith(QStringLiteral("Temperature (INT32)")));
            EXPECT_FALSE(W<QComboBox>(ed, "MakroParamCombo")->isVisibleTo(&ed));
            Check(ed, "message editor");
            if (QLatin1String(language) == QLatin1String("EN"))
                Shot(ed, "data-message-editor.png");
            Choose(W<QComboBox>(ed, "MakroWidthCombo"), 4);
            EXPECT_EQ(hex->text(), QStringLiteral("02 54 3D %4:1d 03 "));
            EXPECT_EQ(hex->cursorPosition(), 9);
            // Leaving the field takes the frame; the text field follows.
            Focus(hex, QEvent::FocusOut);
            EXPECT_EQ(text->text(), QStringLiteral("\\x02T=%4:1d\\x03"));
            // Typed as text, then a transmit parameter chosen before the pause is over: the typed
            // frame is kept.
            Focus(text, QEvent::FocusIn);
            text->setText(QStringLiteral("VAL=%4:1d%:2s\\r"));
            emit text->textEdited(text->text());
            Choose(W<QComboBox>(ed, "TxH2Combo"), 3);
            EXPECT_EQ(hex->text(), QStringLiteral("56 41 4C 3D %4:1d %:2s 0D "));
            // Characters the hex field cannot take are left out, and the line under it says which.
            auto *skipped = W<QLabel>(ed, "DataHexSkippedLabel");
            EXPECT_FALSE(skipped->isVisibleTo(&ed));
            hex->setText(hex->text() + QStringLiteral("ZZ"));
            emit hex->textEdited(hex->text());
            Focus(hex, QEvent::FocusOut);
            EXPECT_EQ(hex->text(), QStringLiteral("56 41 4C 3D %4:1d %:2s 0D "));
            EXPECT_TRUE(skipped->isVisibleTo(&ed));
            EXPECT_TRUE(skipped->text().endsWith(QStringLiteral(": Z Z"))) << skipped->text().toStdString();
            Check(ed, "message editor with characters left out");
            // A zero byte makes the text field read only.
            hex->setText(hex->text() + QStringLiteral("00"));
            emit hex->textEdited(hex->text());
            Focus(hex, QEvent::FocusOut);
            EXPECT_FALSE(skipped->isVisibleTo(&ed)); // every character counted
            EXPECT_TRUE(text->isReadOnly());
            EXPECT_FALSE(text->isEnabled());
            hex->setText(QStringLiteral("56 41 4C 3D %4:1d %:2s 0D"));
            emit hex->textEdited(hex->text());
            W<QPushButton>(ed, "DisableButton")->click(); // takes the typed frame first
            EXPECT_FALSE(text->isReadOnly());
            EXPECT_FALSE(W<QGroupBox>(ed, "TxSetupGroup")->isEnabled());
            W<QPushButton>(ed, "EnableButton")->click();
            W<QLineEdit>(ed, "NoteEdit")->setText(QStringLiteral("lamp query"));
            W<QPushButton>(ed, "OKButton")->click();
            return ed.result();
        };
        edit->click();
        EXPECT_EQ(rec->ReadString(0), QStringLiteral("VAL=%4:1d%:2s\r"));
        EXPECT_EQ(rec->GetHeaderLen(), 4);
        EXPECT_EQ(TrDataTxParam(*rec, 2), 3);
        EXPECT_FALSE(rec->IsDisabled());
        EXPECT_EQ(rec->Note, QStringLiteral("lamp query"));
        EXPECT_TRUE(form.Model().ChangeCfgMem);
        EXPECT_EQ(view->model()->index(0, 3).data().toString(), QStringLiteral("lamp query"));

        // A receive message added opens in the editor: answering only transmit message 1.
        pages->setCurrentWidget(W<QWidget>(form, "RxMsgSheet"));
        form.RunDialog = [&](QDialog &d) {
            d.show();
            auto *ors = W<QLabel>(d, "RxOrLabel");
            EXPECT_FALSE(ors->isVisibleTo(&d));
            EXPECT_FALSE(W<QGroupBox>(d, "TxSetupGroup")->isVisibleTo(&d));
            EXPECT_GE(W<QComboBox>(d, "MakroTypeCombo")->findData(int('*')), 0);
            W<QComboBox>(d, "RxFilterCombo")->setCurrentIndex(1);
            emit W<QComboBox>(d, "RxFilterCombo")->activated(1);
            EXPECT_TRUE(ors->isVisibleTo(&d));
            Choose(W<QComboBox>(d, "RxIndex2Combo"), 1);
            EXPECT_TRUE(W<QComboBox>(d, "RxIndex2Combo")->currentText().contains(QStringLiteral("lamp query")));
            Check(d, "receive message editor");
            W<QPushButton>(d, "OKButton")->click();
            return d.result();
        };
        W<QPushButton>(form, "RxMsgAddButton")->click();
        TZRF8CfgRecord *rx = form.Table(TTrDataRecordTable::RxMessages).Record(0);
        ASSERT_NE(rx, nullptr);
        EXPECT_EQ(rx->GetHeaderData(0, -1), 0);
        EXPECT_EQ(rx->GetHeaderData(1, -1), 1);
        W<QPushButton>(form, "CancelButton")->click();
    }
}

} // namespace

// A typed check-sum value waits for a pause in typing: it reaches the configuration when the
// edit is left, when the other value's edit starts, or when the pause ends, and not before.
TEST_F(TrDataFormsTest, TypedCheckSumValuesWaitForAPauseInTyping)
{
    auto e = Device();
    TTRDataSetupForm form(e.get(), false, -1);
    form.show();
    W<QPushButton>(form, "UnlockButton")->click();
    auto *poly = W<QLineEdit>(form, "PolyEdit");
    auto *init = W<QLineEdit>(form, "InitEdit");
    auto *timer = form.findChild<QTimer *>(QStringLiteral("DataCfgTimer"));
    ASSERT_TRUE(timer);
    TTrDataSetupModel &m = form.Model();
    const QString poly0 = m.PolyText();
    const QString init0 = m.InitText();

    // Typing starts the pause and leaves the configuration alone; leaving the edit takes it.
    poly->clear();
    QTest::keyClicks(poly, "0x1D");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(m.PolyText(), poly0);
    emit poly->editingFinished();
    EXPECT_FALSE(timer->isActive());
    const QString poly1 = m.PolyText();
    EXPECT_NE(poly1, poly0);
    EXPECT_TRUE(poly1.startsWith(QStringLiteral("0x1D"))) << poly1.toStdString();

    // Typing in the other value first takes what the pause still held for the first.
    poly->clear();
    QTest::keyClicks(poly, "0x2F");
    init->clear();
    QTest::keyClicks(init, "0x3");
    EXPECT_TRUE(m.PolyText().startsWith(QStringLiteral("0x2F"))) << m.PolyText().toStdString();
    EXPECT_EQ(m.InitText(), init0);

    // The end of the pause takes it too.
    ASSERT_TRUE(WaitFor([&] { return !timer->isActive(); }, kWaitHangGuardMs));
    EXPECT_NE(m.InitText(), init0);
    EXPECT_TRUE(m.InitText().startsWith(QStringLiteral("0x3"))) << m.InitText().toStdString();
}
