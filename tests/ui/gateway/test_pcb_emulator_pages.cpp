// The gateway window's pages of its own senders offscreen against Debian's pymodbus server: after
// the connection check the keyboard page lists the project's channel with the application's
// keyboard objects and their registers, and the transmitted-data page edits an object's eleven
// registers through the value panel and writes them to the gateway at once; OK keeps the
// keyboard channels, and the window opened again shows them. With FENDRAL_SCREENSHOTS set the
// transmitted-data page is saved there.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "gateway/PCBSetupModel.h"
#include "gateway/ui/GwValuePanelView.h"
#include "gateway/ui/PCBSetupForm.h"
#include "model/AppSetup.h"
#include "model/Object.h"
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
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The simulated server must report the same device: its registers 88 and 89 are started with 0xE0
// and 0x40, the top and bottom bytes of this ID. Change them together.
constexpr int32_t kGateway = 0xE00040;

// A missing widget is reported by name but null is still returned, so a chained call on the result
// needs the exact object name.
template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Reads the display texts through the model, from the first row to the last, so rows scrolled out
// of view are included and the order is the one the user sees.
QStringList Column(QTableView *grid, int column)
{
    QStringList s;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        s << grid->model()->index(r, column).data().toString();
    return s;
}

// Gives each test a project with one gateway that already has one keyboard channel of its own.
// gateway_ only points to the element; the project's list owns it.
class PCBEmulatorPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        // The program data has to be installed before NewElement is called below, since the
        // gateway is created from its type by ID.
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        TZRF8Elements &list = *TZRF8ProjectFile::GetMainProject()->Elements;
        list.AddOnEnd = true;
        auto gw = TZRF8InitElement::NewElement(kGateway, 0);
        gw->Platny = true;
        gw->ArrayIdent = ElementList::Real;
        gateway_ = list.Add(std::move(gw), false);
        // Channel 2 gets a name that differs from the application's own, so the tests can see that
        // a merge with the application's objects keeps the project's entry.
        gateway_->ObjectOfIndex(1)->SetSubChannel(2, 105, QStringLiteral("Door"));
    }
    void TearDown() override { SetPrompt(nullptr); }

    // Requests to the gateway run in the background, so each click that starts one must be
    // followed by this wait before its results are read. False means that the model was still busy
    // after 30 seconds.
    bool Finish(TPCBSetupForm &f)
    {
        return WaitFor([&] { return !f.Model().Busy(); }, 30000);
    }
    // Reads one register of the gateway through the window's service access.
    QString ReadBack(TPCBSetupForm &f, int reg)
    {
        // A read that can't be started or doesn't finish gives "?", which matches no expected "#"
        // value, so the comparison in the test fails and shows it.
        if (!f.Model().StartDebug(TPCBSetupModel::TDebugOp::Read, QString::number(reg), QString(), false) || !Finish(f))
            return QStringLiteral("?");
        return f.Model().DebugReadHex;
    }
    static void Shot(QWidget &w, const char *file)
    {
        const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
        if (shots.isEmpty())
            return;
        // Lets pending layout and paint events run first, so that the picture shows the window's
        // final state.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(shots + QLatin1Char('/') + QLatin1String(file)));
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
        // Typed as keys over the selected text, so the field goes through the same signals as with
        // a user.
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
        W<QPushButton>(f, "ModbusCheckReadButton")->click();
        ASSERT_TRUE(Finish(f));
        ASSERT_TRUE(f.Model().MapFits());

        // The keyboard page: the project's channel, then the application's four keyboard objects.
        ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(tsKB)));
        tabs->setCurrentWidget(tsKB);
        QTableView *kbd = W<QTableView>(f, "SubChGrid");
        // The project's channel comes first, then the application's objects without code 2. Of
        // four objects only three are listed on their own, because the third one's code is already
        // taken by "Door".
        EXPECT_EQ(Column(kbd, 0), QStringList({"2", "0", "1", "3"}));
        EXPECT_EQ(Column(kbd, 2), QStringList({"1", "4", "4", "4"}));
        EXPECT_EQ(Column(kbd, 3), QStringList({"Door", "K5EKBD_1", "K5EKBD_2", "K5EKBD_4"}));
        const auto &kb = f.Model().Map.MBObj(8);
        // The register follows from the channel's code and not from its row: DataOffset + code *
        // DataStep. "Door" stands in the first row but has code 2, so it lies two steps up.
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
        // 1234 is 0x04D2. The other field follows while typing; Return then ends the entry.
        EXPECT_EQ(W<QLineEdit>(f, "HUVHexEdit1")->text(), QStringLiteral("#04D2"));
        QTest::keyClick(dec1, Qt::Key_Return);
        auto *hex2 = W<QLineEdit>(f, "HUVHexEdit2");
        hex2->setFocus();
        hex2->selectAll();
        QTest::keyClicks(hex2, QStringLiteral("#FFFE"));
        // Registers are shown as signed 16-bit numbers in decimal, so 0xFFFE reads -2.
        EXPECT_EQ(W<QLineEdit>(f, "HUVValueEdit2")->text(), QStringLiteral("-2"));
        QTest::keyClick(hex2, Qt::Key_Return);
        auto *idx = W<QLineEdit>(f, "HUVHexEdit0");
        idx->setFocus();
        idx->selectAll();
        QTest::keyClicks(idx, QStringLiteral("#1F"));
        QTest::keyClick(idx, Qt::Key_Return);
        // Only the low four bits are kept: 0x1F becomes 0x0F. The field itself is corrected on
        // Return, so the user sees what will be written.
        EXPECT_EQ(idx->text(), QStringLiteral("#000F"));
        auto *init = W<QCheckBox>(f, "TDataChMDInitBox");
        init->click();
        // Ticking the box sets the last register, "Transmit", to 3, and this value is written
        // along with the others.
        EXPECT_EQ(W<QLineEdit>(f, "HUVValueEdit10")->text(), QStringLiteral("3"));

        auto *write = W<QPushButton>(f, "TDataChMDWriteButton");
        ASSERT_TRUE(write->isEnabled());
        write->click();
        ASSERT_TRUE(Finish(f));
        EXPECT_EQ(f.Model().LastResult, 1);
        // Each value is fetched again from the server through the service access, so the check
        // doesn't rest on what the panel still shows.
        EXPECT_EQ(ReadBack(f, reg), QStringLiteral("#000F"));
        EXPECT_EQ(ReadBack(f, reg + 1), QStringLiteral("#04D2"));
        EXPECT_EQ(ReadBack(f, reg + 2), QStringLiteral("#FFFE"));
        EXPECT_EQ(ReadBack(f, reg + 10), QStringLiteral("#0003"));
        // The window fits the smallest screen the program supports.
        EXPECT_LE(f.frameGeometry().width(), 1366);
        EXPECT_LE(f.frameGeometry().height(), 768);
        Shot(f, "gateway-tdata.png");
        ASSERT_TRUE(f.Confirm());
    }
    // OK kept the keyboard channels in the project; the window opened again shows them.
    QStringList kept;
    // The channels form a linked list, now ordered by code. "Door" keeps its place at 2 between
    // the names taken over from the application.
    for (const TZRF8SubChannel *s = gateway_->ObjectOfIndex(1)->SubChannel; s; s = s->Dalsi)
        kept << QString::number(s->Code) + QLatin1Char(':') + s->Popis;
    EXPECT_EQ(kept, QStringList({"0:K5EKBD_1", "1:K5EKBD_2", "2:Door", "3:K5EKBD_4"}));
    // With the server gone, the window opened next can take its channels only from the project.
    peer_.Stop();
    TPCBSetupForm again(*gateway_);
    again.show();
    EXPECT_EQ(Column(W<QTableView>(again, "SubChGrid"), 3), QStringList({"K5EKBD_1", "K5EKBD_2", "Door", "K5EKBD_4"}));
}

TEST_F(PCBEmulatorPagesTest, DeveloperPresetsFillTheValuePanel)
{
    // This fixture doesn't reset AppSetup in TearDown, so the old value is kept here and put back
    // at the end.
    const uint32_t saved = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = 1;
    TPCBSetupForm f(*gateway_);
    f.show();
    // A virtual unit with transmitted data: the pages without a gateway.
    W<QPushButton>(f, "AdvanceBitBtn")->click();
    auto *units = W<QComboBox>(f, "VirtualConnectCombo");
    const int i = units->findText(QStringLiteral("-- Virtual unit VAR. 40, VER. 3,1 HUV s TDATA"));
    // findText gives -1 for a missing entry; index 0 is refused as well.
    ASSERT_GT(i, 0);
    units->setCurrentIndex(i);
    // setCurrentIndex doesn't raise activated, which Qt sends only for a user's choice, so it is
    // emitted by hand. The same is done for the presets below.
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
    // The preset list works as a menu: after filling the panel it goes back to its first entry, so
    // the same preset can be chosen again.
    EXPECT_EQ(presets->currentIndex(), 0);
    EXPECT_EQ(W<QLineEdit>(f, "HUVHexEdit4")->text(), QStringLiteral("#4400"));
    EXPECT_EQ(W<QLineEdit>(f, "HUVValueEdit9")->text(), QStringLiteral("-1"));
    const int index15 = presets->findData(31);
    // Here the current index stays at 0 and only the signal carries the choice, so the handler has
    // to go by the signal's argument.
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
            // Tab titles and the group's title are read directly, so they are checked whether or
            // not their page is on show.
            auto *pages = W<QTabWidget>(g, "PageControl1");
            EXPECT_FALSE(pages->tabText(pages->indexOf(W<QWidget>(g, page))).contains(QStringLiteral("???")));
        }
        EXPECT_FALSE(W<QGroupBox>(g, "TDataChMDGroup")->title().contains(QStringLiteral("???")));
    }
    AppSetup.DbgFcnEn = saved;
}
