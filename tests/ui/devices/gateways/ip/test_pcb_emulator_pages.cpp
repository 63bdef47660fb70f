// The gateway window's pages of its own senders offscreen against Debian's pymodbus server: after
// the connection check the keyboard page lists the project's channel with the application's
// keyboard objects and their registers, and the transmitted-data page edits an object's eleven
// registers through the value panel and writes them to the gateway at once; OK keeps the
// keyboard channels, and the window opened again shows them. With FENDRAL_SCREENSHOTS set the
// transmitted-data page is saved there.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwValuePanelView.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "tests/support/Screenshot.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/GwModbusPeer.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kGateway = 0xE00040;

template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QStringList Column(QTableView *grid, int column)
{
    QStringList s;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        s << grid->model()->index(r, column).data().toString();
    return s;
}

class PCBEmulatorPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        TZRF8Elements &list = *TZRF8ProjectFile::GetMainProject()->Elements;
        list.AddOnEnd = true;
        auto gw = TZRF8InitElement::NewElement(kGateway, 0);
        gw->Platny = true;
        gw->ArrayIdent = ElementList::Real;
        gateway_ = list.Add(std::move(gw), false);
        gateway_->ObjectOfIndex(1)->SetSubChannel(2, 105, QStringLiteral("Door"));
    }
    void TearDown() override { SetPrompt(nullptr); }

    bool Finish(TPCBSetupForm &f)
    {
        return WaitFor([&] { return !f.Model().Busy(); }, kWaitHangGuardMs);
    }
    // Reads one register of the gateway through the window's service access.
    QString ReadBack(TPCBSetupForm &f, int reg)
    {
        if (!f.Model().StartDebug(TPCBSetupModel::TDebugOp::Read, QString::number(reg), QString(), false) || !Finish(f))
            return QStringLiteral("?");
        return f.Model().DebugReadHex;
    }

    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/data")};
    TScriptedPrompt prompt_;
    TGwModbusPeer peer_;
    TZRF8Element *gateway_ = nullptr;
};

} // namespace

TEST_F(PCBEmulatorPagesTest, KeyboardChannelsAndTransmittedDataAgainstTheServer)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    // The development application (every object type), this gateway's radio ID, running.
    ASSERT_TRUE(peer_.Start({{90, 99}, {92, 19}, {88, 0xE0}, {89, 0x40}, {91, 0x14}, {98, 0x0B}, {94, 1}, {96, 1}}));
    {
        TPCBSetupForm f(*gateway_);
        f.show();
        auto *tabs = W<QTabWidget>(f, "PageControl1");
        QWidget *tsKB = W<QWidget>(f, "tsKB");
        QWidget *tsTData = W<QWidget>(f, "tsTData");
        // No application yet: neither page.
        EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(tsKB)));
        EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(tsTData)));

        auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
        ip->selectAll();
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
        W<QPushButton>(f, "ModbusCheckReadButton")->click();
        ASSERT_TRUE(Finish(f));
        ASSERT_TRUE(f.Model().MapFits());

        // The keyboard page: the project's channel, then the application's four keyboard objects.
        ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(tsKB)));
        tabs->setCurrentWidget(tsKB);
        QTableView *kbd = W<QTableView>(f, "SubChGrid");
        EXPECT_EQ(Column(kbd, 0), QStringList({"2", "0", "1", "3"}));
        EXPECT_EQ(Column(kbd, 2), QStringList({"1", "4", "4", "4"}));
        EXPECT_EQ(Column(kbd, 3), QStringList({"Door", "K5EKBD_1", "K5EKBD_2", "K5EKBD_4"}));
        const auto &kb = f.Model().Map.MBObj(8);
        EXPECT_EQ(Column(kbd, 4),
                  QStringList({QString::number(kb.DataOffset + 2 * kb.DataStep), QString::number(kb.DataOffset),
                               QString::number(kb.DataOffset + kb.DataStep),
                               QString::number(kb.DataOffset + 3 * kb.DataStep)}));
        EXPECT_EQ(kbd->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Description"));

        // The transmitted-data page: one row per object; the second shows its eleven registers.
        ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(tsTData)));
        tabs->setCurrentWidget(tsTData);
        QTableView *rows = W<QTableView>(f, "TDataGrid");
        const auto &td = f.Model().Map.MBObj(19);
        EXPECT_EQ(Column(rows, 3), QStringList({td.DSObjName + "_1", td.DSObjName + "_2"}));
        auto *group = W<QGroupBox>(f, "TDataChMDGroup");
        EXPECT_FALSE(group->isVisible());
        rows->setCurrentIndex(rows->model()->index(1, 0));
        ASSERT_TRUE(group->isVisible());
        const int reg = td.DataOffset + td.DataStep;
        EXPECT_EQ(W<QLabel>(f, "HUVRegLabel0")->text(), QString::number(reg));
        EXPECT_EQ(W<QLabel>(f, "HUVRegLabel10")->text(), QString::number(reg + 10));
        EXPECT_EQ(W<QLabel>(f, "HUVNameLabel0")->text(), QStringLiteral("Index "));
        EXPECT_EQ(W<QLabel>(f, "HUVNameLabel10")->text(), QStringLiteral("Transmit "));
        EXPECT_TRUE(W<QLineEdit>(f, "HUVValueEdit10")->isVisible());
        // Developer presets only for developers.
        EXPECT_FALSE(W<QComboBox>(f, "HUVPresetCombo")->isVisible());

        // A decimal value shows in hex beside it; a hex value in decimal; the index keeps 4 bits.
        auto *dec1 = W<QLineEdit>(f, "HUVValueEdit1");
        dec1->setFocus();
        dec1->selectAll();
        QTest::keyClicks(dec1, QStringLiteral("1234"));
        EXPECT_EQ(W<QLineEdit>(f, "HUVHexEdit1")->text(), QStringLiteral("#04D2"));
        QTest::keyClick(dec1, Qt::Key_Return);
        auto *hex2 = W<QLineEdit>(f, "HUVHexEdit2");
        hex2->setFocus();
        hex2->selectAll();
        QTest::keyClicks(hex2, QStringLiteral("#FFFE"));
        EXPECT_EQ(W<QLineEdit>(f, "HUVValueEdit2")->text(), QStringLiteral("-2"));
        QTest::keyClick(hex2, Qt::Key_Return);
        auto *idx = W<QLineEdit>(f, "HUVHexEdit0");
        idx->setFocus();
        idx->selectAll();
        QTest::keyClicks(idx, QStringLiteral("#1F"));
        QTest::keyClick(idx, Qt::Key_Return);
        EXPECT_EQ(idx->text(), QStringLiteral("#000F"));
        auto *init = W<QCheckBox>(f, "TDataChMDInitBox");
        init->click();
        EXPECT_EQ(W<QLineEdit>(f, "HUVValueEdit10")->text(), QStringLiteral("3"));

        auto *write = W<QPushButton>(f, "TDataChMDWriteButton");
        ASSERT_TRUE(write->isEnabled());
        write->click();
        ASSERT_TRUE(Finish(f));
        EXPECT_EQ(f.Model().LastResult, 1);
        EXPECT_EQ(ReadBack(f, reg), QStringLiteral("#000F"));
        EXPECT_EQ(ReadBack(f, reg + 1), QStringLiteral("#04D2"));
        EXPECT_EQ(ReadBack(f, reg + 2), QStringLiteral("#FFFE"));
        EXPECT_EQ(ReadBack(f, reg + 10), QStringLiteral("#0003"));
        // The window fits the smallest screen the program supports, and the value panel's
        // columns are wide enough for their names.
        EXPECT_LE(f.frameGeometry().width(), 1366);
        EXPECT_LE(f.frameGeometry().height(), 768);
        for (int c = 0; c < 11; ++c) {
            auto *name = W<QLabel>(f, QStringLiteral("HUVNameLabel%1").arg(c).toLatin1().constData());
            EXPECT_GE(name->width(), name->sizeHint().width()) << name->text().toStdString();
        }
        SaveShot(f, "gateway-tdata.png");
        ASSERT_TRUE(f.Confirm());
    }
    // OK kept the keyboard channels in the project; the window opened again shows them.
    QStringList kept;
    for (const TZRF8SubChannel *s = gateway_->ObjectOfIndex(1)->SubChannel; s; s = s->Dalsi)
        kept << QString::number(s->Code) + QLatin1Char(':') + s->Popis;
    EXPECT_EQ(kept, QStringList({"0:K5EKBD_1", "1:K5EKBD_2", "2:Door", "3:K5EKBD_4"}));
    peer_.Stop();
    TPCBSetupForm again(*gateway_);
    again.show();
    EXPECT_EQ(Column(W<QTableView>(again, "SubChGrid"), 3), QStringList({"K5EKBD_1", "K5EKBD_2", "Door", "K5EKBD_4"}));
}

TEST_F(PCBEmulatorPagesTest, DeveloperPresetsFillTheValuePanel)
{
    const uint32_t saved = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = 1;
    TPCBSetupForm f(*gateway_);
    f.show();
    // A virtual unit with transmitted data: the pages without a gateway.
    W<QPushButton>(f, "AdvanceBitBtn")->click();
    auto *units = W<QComboBox>(f, "VirtualConnectCombo");
    const int i = units->findText(QStringLiteral("-- Virtual unit VAR. 40, VER. 3,1 ") +
                                  LngText(QStringLiteral("GwDev/NoteHuvTdata")));
    ASSERT_GT(i, 0);
    units->setCurrentIndex(i);
    emit units->activated(i);
    W<QPushButton>(f, "ModbusCheckReadButton")->click();
    ASSERT_TRUE(Finish(f));
    auto *tabs = W<QTabWidget>(f, "PageControl1");
    tabs->setCurrentWidget(W<QWidget>(f, "tsTData"));
    QTableView *rows = W<QTableView>(f, "TDataGrid");
    ASSERT_EQ(rows->model()->rowCount(), 2);
    rows->setCurrentIndex(rows->model()->index(0, 0));
    auto *presets = W<QComboBox>(f, "HUVPresetCombo");
    ASSERT_TRUE(presets->isVisible());
    const int test2 = presets->findData(512);
    ASSERT_GT(test2, 0);
    presets->setCurrentIndex(test2);
    emit presets->activated(test2);
    EXPECT_EQ(presets->currentIndex(), 0);
    EXPECT_EQ(W<QLineEdit>(f, "HUVHexEdit4")->text(), QStringLiteral("#4400"));
    EXPECT_EQ(W<QLineEdit>(f, "HUVValueEdit9")->text(), QStringLiteral("-1"));
    const int index15 = presets->findData(31);
    emit presets->activated(index15);
    EXPECT_EQ(W<QLineEdit>(f, "HUVValueEdit0")->text(), QStringLiteral("15"));
    // Texts of the pages in both languages are found.
    for (uint32_t code : {LNG_CODE_EN, LNG_CODE_CZ}) {
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        TPCBSetupForm g(*gateway_);
        g.show();
        for (const QString &t : VisibleTexts(&g))
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
        for (const char *page : {"tsKB", "tsTData"}) {
            auto *pages = W<QTabWidget>(g, "PageControl1");
            EXPECT_FALSE(pages->tabText(pages->indexOf(W<QWidget>(g, page))).contains(QStringLiteral("???")));
        }
        EXPECT_FALSE(W<QGroupBox>(g, "TDataChMDGroup")->title().contains(QStringLiteral("???")));
    }
    AppSetup.DbgFcnEn = saved;
}

// The percent page against the server: the application's four channels and the project's eighth,
// a channel renamed while its name has the focus, the words from the bars and buttons, typed words
// written as one block and read back, the project's own channel taken out; OK keeps the channels
// and the transmitted-data object renamed on its page, and the window opened again shows them.
// With FENDRAL_SCREENSHOTS set the percent page is saved there.
TEST_F(PCBEmulatorPagesTest, PercentChannelsEditedWrittenAndKept)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    TZRF8Object *perc = nullptr;
    TZRF8Object *tdata = nullptr;
    for (TZRF8Object *o = gateway_->Objects; o; o = o->Dalsi) {
        perc = o->ObjType == 92 ? o : perc;
        tdata = o->ObjType == 25 ? o : tdata;
    }
    ASSERT_TRUE(perc && tdata);
    perc->SetSubChannel(7, 92, QStringLiteral("Extra"));
    ASSERT_TRUE(peer_.Start({{90, 99}, {92, 19}, {88, 0xE0}, {89, 0x40}, {91, 0x14}, {98, 0x0B}, {94, 1}, {96, 1}}));
    {
        TPCBSetupForm f(*gateway_);
        f.show();
        auto *tabs = W<QTabWidget>(f, "PageControl1");
        QWidget *page = W<QWidget>(f, "tsEPercent");
        EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(page)));
        auto *ip = W<QLineEdit>(f, "ModbusIPAddressEdit");
        ip->selectAll();
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
        W<QPushButton>(f, "ModbusCheckReadButton")->click();
        ASSERT_TRUE(Finish(f));
        ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(page)));
        tabs->setCurrentWidget(page);

        QTableView *grid = W<QTableView>(f, "EPercGrid");
        EXPECT_EQ(Column(grid, 3), QStringList({"K5EPerc_1", "K5EPerc_2", "K5EPerc_3", "K5EPerc_4", "Extra"}));
        EXPECT_EQ(Column(grid, 4), QStringList({"1750", "1752", "1754", "1756", "-"}));
        EXPECT_EQ(Column(grid, 1).last(), QStringLiteral("#0007"));
        auto *group = W<QGroupBox>(f, "EPercChGroup");
        auto *data = W<QGroupBox>(f, "EPercChMDGroup");
        auto *del = W<QPushButton>(f, "EPercDelButton");
        EXPECT_FALSE(group->isVisible());
        // The project's own channel may go and has no registers; the application's stay.
        grid->setCurrentIndex(grid->model()->index(4, 0));
        ASSERT_TRUE(group->isVisible());
        EXPECT_TRUE(del->isVisible());
        EXPECT_FALSE(data->isVisible());
        grid->setCurrentIndex(grid->model()->index(1, 0));
        EXPECT_FALSE(del->isVisible());
        ASSERT_TRUE(data->isVisible());
        EXPECT_EQ(group->title(), QStringLiteral(" Channel 1 [#0001] "));
        EXPECT_EQ(W<QLabel>(f, "EPercChMDReg1Label")->text(), QStringLiteral("1752"));
        EXPECT_EQ(W<QLabel>(f, "EPercChMDReg2Label")->text(), QStringLiteral("1753"));

        // Renamed while the name has the focus: the grid follows, the edit keeps what is typed.
        auto *name = W<QLineEdit>(f, "EPercChNameEdit");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Stairs"));
        EXPECT_EQ(Column(grid, 3).at(1), QStringLiteral("Stairs"));
        EXPECT_EQ(name->text(), QStringLiteral("Stairs"));

        // Both bars at the top and every button: 0xC8C8 and 0x0F01, with the initial message 0x0F03.
        auto *word1 = W<QLineEdit>(f, "EPercChMDReg1Edit");
        auto *word2 = W<QLineEdit>(f, "EPercChMDReg2Edit");
        W<QSlider>(f, "EPercChMDBar1")->setValue(200);
        W<QSlider>(f, "EPercChMDBar2")->setValue(200);
        for (const char *box : {"EPercChMDBox8", "EPercChMDBox4", "EPercChMDBox2", "EPercChMDBox1"})
            W<QCheckBox>(f, box)->click();
        EXPECT_EQ(word1->text(), QStringLiteral("$C8C8"));
        EXPECT_EQ(word2->text(), QStringLiteral("$0F01"));
        EXPECT_EQ(W<QLabel>(f, "EPercChMDValue1Label")->text(), QStringLiteral("100,0 %"));
        W<QCheckBox>(f, "EPercChMDInitBox")->click();
        EXPECT_EQ(word2->text(), QStringLiteral("$0F03"));

        // Typed words are what is written; the bars and buttons follow them.
        word1->setText(QStringLiteral("$6419"));
        word2->setText(QStringLiteral("#0503"));
        auto *write = W<QPushButton>(f, "EPercChMDWriteButton");
        ASSERT_TRUE(write->isEnabled());
        write->click();
        ASSERT_TRUE(Finish(f));
        EXPECT_EQ(f.Model().LastResult, 1);
        EXPECT_EQ(W<QSlider>(f, "EPercChMDBar1")->value(), 100);
        EXPECT_EQ(W<QLabel>(f, "EPercChMDValue2Label")->text(), QStringLiteral("12,5 %"));
        EXPECT_FALSE(W<QCheckBox>(f, "EPercChMDBox8")->isChecked());
        EXPECT_TRUE(W<QCheckBox>(f, "EPercChMDBox4")->isChecked());
        EXPECT_TRUE(W<QCheckBox>(f, "EPercChMDBox1")->isChecked());
        EXPECT_EQ(f.Model().Memo.last(), QStringLiteral("EPerc Write 1752 - #64190503 (1679361283)"));
        EXPECT_EQ(ReadBack(f, 1752), QStringLiteral("#6419"));
        EXPECT_EQ(ReadBack(f, 1753), QStringLiteral("#0503"));

        grid->setCurrentIndex(grid->model()->index(4, 0));
        del->click();
        EXPECT_EQ(Column(grid, 0), QStringList({"0", "1", "2", "3"}));
        EXPECT_EQ(grid->currentIndex().row(), 3);
        EXPECT_LE(f.frameGeometry().height(), 768);
        SaveShot(f, "gateway-eperc.png");

        // The transmitted-data object renamed on its page.
        tabs->setCurrentWidget(W<QWidget>(f, "tsTData"));
        QTableView *rows = W<QTableView>(f, "TDataGrid");
        rows->setCurrentIndex(rows->model()->index(1, 0));
        EXPECT_EQ(W<QGroupBox>(f, "TDataChGroup")->title(), QStringLiteral(" K5T_Data (1)"));
        EXPECT_FALSE(W<QPushButton>(f, "TDataDelButton")->isVisible());
        auto *tname = W<QLineEdit>(f, "TDataChNameEdit");
        tname->setFocus();
        tname->selectAll();
        QTest::keyClicks(tname, QStringLiteral("Meter"));
        ASSERT_TRUE(f.Confirm());
    }
    QStringList kept;
    for (const TZRF8SubChannel *s = perc->SubChannel; s; s = s->Dalsi)
        kept << QString::number(s->Code) + QLatin1Char(':') + s->Popis;
    EXPECT_EQ(kept, QStringList({"0:K5EPerc_1", "1:Stairs", "2:K5EPerc_3", "3:K5EPerc_4"}));
    ASSERT_NE(tdata->SubChannel, nullptr);
    EXPECT_EQ(tdata->SubChannel->Dalsi->Popis, QStringLiteral("Meter"));
    peer_.Stop();
    TPCBSetupForm again(*gateway_);
    again.show();
    EXPECT_EQ(Column(W<QTableView>(again, "EPercGrid"), 3),
              QStringList({"K5EPerc_1", "Stairs", "K5EPerc_3", "K5EPerc_4"}));
    EXPECT_EQ(Column(W<QTableView>(again, "TDataGrid"), 3).at(1), QStringLiteral("Meter"));
}
