// The zone and curve pages of the gateway window offscreen against Debian's pymodbus server. A
// zone read with the configuration gets a level and its motion detectors from the lists over its
// cells, its day plan's current value and its output are read live, the plan's value is
// overridden at once and the configuration written and read back. A curve gets its input from the
// list over its cell and its points in the curve editor, its live input and output are read, and
// it is written and read back. With FENDRAL_SCREENSHOTS set (scripts/screenshots, under a real X
// server) the pages are saved there.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devices/gateways/ip/GwLightPages.h"
#include "devices/gateways/ip/GwZoneCurve.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwCurvePage.h"
#include "devices/gateways/ip/ui/GwZonePage.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"
#include "tests/support/Screenshot.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/GwModbusPeer.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kGateway = 0xE00040;
// The lighting application's blocks: zones of 6 words at 292, curves of 32 words at 156, their
// inputs at 284; plan 1's value at 1900, output 1's at 1750, curve 1's live words at 1800.
constexpr int kZoneCfg = 292;
constexpr int kCurveCfg = 156;
constexpr int kCurveInCfg = 284;

template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class PCBZoneCurvePagesTest : public ::testing::Test {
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
    }
    void TearDown() override { SetPrompt(nullptr); }

    bool Finish(TPCBSetupForm &f)
    {
        return WaitFor([&] { return !f.Model().Busy(); }, kWaitHangGuardMs);
    }
    // The lighting application 8, version 1.3, this gateway's radio ID, running.
    std::map<int, uint16_t> Image() const
    {
        std::map<int, uint16_t> regs = {{90, 8},    {92, 13},   {88, 0xE0}, {89, 0x40},
                                        {91, 0x14}, {98, 0x0B}, {94, 1},    {96, 1}};
        // Zone 1: plan 1, normal level 100 %, low level 50 %, off, timer one minute, detector 1.
        regs[kZoneCfg + 0] = 1;
        regs[kZoneCfg + 1] = 200 << 8 | 100;
        regs[kZoneCfg + 2] = 4;
        regs[kZoneCfg + 3] = 1;
        regs[1900] = 100;      // plan 1 runs at 50 %
        regs[1750] = 150 << 8; // the zone's output at 75 %
        // Curve 1: (10 lux, off), (200 lux, 50 %), (500 lux, 100 %) and repeats; fed by AV 2;
        // now at 350 lux giving 50 %.
        const uint16_t xs[3] = {10, 200, 500}, ys[3] = {0, 100, 200};
        for (int k = 0; k < 16; ++k) {
            regs[kCurveCfg + k] = xs[std::min(k, 2)];
            regs[kCurveCfg + 16 + k] = ys[std::min(k, 2)];
        }
        regs[kCurveInCfg] = 2;
        regs[1800] = 350;
        regs[1801] = 100;
        return regs;
    }
    // The window connected to the server and the gateway read.
    std::unique_ptr<TPCBSetupForm> OpenAndRead()
    {
        auto f = std::make_unique<TPCBSetupForm>(*gateway_);
        f->resize(1200, 700);
        f->show();
        auto *ip = W<QLineEdit>(*f, "ModbusIPAddressEdit");
        ip->selectAll();
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1:") + QString::number(peer_.Port()));
        W<QPushButton>(*f, "ModbusCheckReadButton")->click();
        EXPECT_TRUE(Finish(*f));
        W<QPushButton>(*f, "ModbusReadButton")->click();
        EXPECT_TRUE(Finish(*f));
        EXPECT_EQ(f->Model().LastResult, 1);
        return f;
    }
    // Written, the image's configuration cleared and read again from the gateway.
    void WriteAndReadBack(TPCBSetupForm &f)
    {
        W<QPushButton>(f, "ModbusWriteButton")->click();
        ASSERT_TRUE(Finish(f));
        ASSERT_EQ(f.Model().LastResult, 1);
        EXPECT_FALSE(f.Model().ChangeFrameVisible);
        f.Model().ModbusTemp.ClearRange(100, 890);
        W<QPushButton>(f, "ModbusReadButton")->click();
        ASSERT_TRUE(Finish(f));
        ASSERT_EQ(f.Model().LastResult, 1);
    }
    static QStringList Row(QTableView *grid, int r)
    {
        QStringList s;
        for (int c = 1; c < grid->model()->columnCount(); ++c)
            s << grid->model()->index(r, c).data().toString();
        return s;
    }

    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/data")};
    TScriptedPrompt prompt_;
    TGwModbusPeer peer_;
    TZRF8Element *gateway_ = nullptr;
};

} // namespace

TEST_F(PCBZoneCurvePagesTest, ZoneEditedOverriddenAndLiveStateRead)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    ASSERT_TRUE(peer_.Start(Image()));
    auto form = OpenAndRead();
    TPCBSetupForm &f = *form;
    TGwZonePage *page = f.ZonePage();
    ASSERT_NE(page, nullptr);
    auto *tabs = W<QTabWidget>(f, "PageControl1");
    ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(page)));
    tabs->setCurrentWidget(page);
    QTableView *grid = W<QTableView>(f, "ZoneStringGrid");
    auto cell = [grid](int r, int c) { return grid->model()->index(r, c).data().toString(); };
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(cell(0, 1), QStringLiteral("K5Zone_1"));
    // The zone's output is the virtual percent object of its index.
    const TTRIPElement *out = GwRowOfIndex(f.Model().Grids.OtherRows().First, int32_t(GwObjType::PercentEmulator), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(cell(0, 2), QStringLiteral("K5EPerc_1"));
    EXPECT_EQ(out->Popis, QStringLiteral("K5EPerc_1"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("K5DayPlan_1"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("100 %"));
    EXPECT_EQ(cell(0, 5), LevelToStr(100));
    EXPECT_EQ(cell(0, 8), QStringLiteral("1,"));

    // Numpad + on a level opens its list (high to low) on the next higher value: curve 1 above
    // 100 %. The choice sets the normal level only.
    grid->setCurrentIndex(grid->model()->index(0, 4));
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    QComboBox *combo = page->Combo();
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->currentData().toInt(), 210);
    EXPECT_EQ(combo->currentText(), QStringLiteral("K5Curve_1"));
    const int level = combo->findData(150);
    ASSERT_GE(level, 0);
    emit combo->activated(level);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(cell(0, 4), LevelToStr(150));
    EXPECT_EQ(cell(0, 5), LevelToStr(100));
    EXPECT_TRUE(f.Model().ChangedBits & 4u);
    EXPECT_TRUE(f.Model().ChangeFrameVisible);

    // The motion detectors: the map's four contacts over the grid, the zone's first ticked.
    grid->setCurrentIndex(grid->model()->index(0, 8));
    QTest::keyClick(grid, Qt::Key_F2);
    auto *pirGroup = W<QGroupBox>(f, "ZonePirSelGroup");
    auto *pirList = W<QListWidget>(f, "ZonePirSelList");
    ASSERT_TRUE(pirGroup->isVisible());
    EXPECT_FALSE(grid->isEnabled());
    ASSERT_EQ(pirList->count(), 4);
    EXPECT_EQ(pirList->item(2)->text(), QStringLiteral("K5T_C_3 (1404)"));
    EXPECT_EQ(pirList->item(0)->checkState(), Qt::Checked);
    pirList->item(2)->setCheckState(Qt::Checked);
    W<QPushButton>(f, "ZonePirSelOKBtn")->click();
    EXPECT_FALSE(pirGroup->isVisible());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(cell(0, 8), QStringLiteral("1,3,"));

    // The live state: the plan's current value and the zone's output.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_EQ(W<QLabel>(f, "ZoneDayPlanLabel")->text(), QStringLiteral("Day plan: K5DayPlan_1"));
    EXPECT_EQ(W<QLabel>(f, "ZoneDayPlanAddrLabel")->text(), QStringLiteral("1900"));
    EXPECT_EQ(W<QLabel>(f, "ZoneValueLabel")->text(), QStringLiteral("Output: K5EPerc_1"));
    EXPECT_EQ(W<QLabel>(f, "ZoneValueAddrLabel")->text(), QStringLiteral("1750"));
    auto *planEdit = W<QLineEdit>(f, "ZoneDayPlanEdit");
    auto *planCombo = W<QComboBox>(f, "ZoneDayPlanCombo");
    auto *valueEdit = W<QLineEdit>(f, "ZoneValueEdit");
    auto *writeBtn = W<QPushButton>(f, "ZoneWriteDataBtn");
    EXPECT_FALSE(planCombo->isEnabled());
    W<QPushButton>(f, "ZoneReadDataBtn")->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(planEdit->text(), QStringLiteral("$0064"));
    EXPECT_TRUE(planEdit->styleSheet().contains(QStringLiteral("lime")));
    EXPECT_EQ(planCombo->currentData().toInt(), 100);
    EXPECT_TRUE(planCombo->isEnabled());
    EXPECT_EQ(valueEdit->text(), QStringLiteral("$0096"));
    EXPECT_TRUE(valueEdit->styleSheet().contains(QStringLiteral("lime")));
    EXPECT_EQ(W<QLabel>(f, "ZoneValueTextLabel")->text(), LevelToStr(150));
    EXPECT_FALSE(writeBtn->isVisible());

    // The plan's value overridden: written at once, then the zone read again.
    const int full = planCombo->findData(200);
    ASSERT_GE(full, 0);
    planCombo->setCurrentIndex(full);
    emit planCombo->activated(full);
    EXPECT_EQ(planEdit->text(), QStringLiteral("$00C8"));
    EXPECT_TRUE(planEdit->styleSheet().contains(QStringLiteral("yellow")));
    ASSERT_TRUE(writeBtn->isVisible());
    f.Model().PausesAsked.clear();
    writeBtn->click();
    EXPECT_FALSE(writeBtn->isVisible());
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(f.Model().ZonePlanWrite, 1);
    EXPECT_EQ(f.Model().PausesAsked, std::vector<int32_t>{2000});
    EXPECT_TRUE(planEdit->styleSheet().contains(QStringLiteral("lime")));
    // The gateway holds it: read into a cleared word.
    f.Model().ModbusTemp[1900] = 0;
    W<QPushButton>(f, "ZoneReadDataBtn")->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(planEdit->text(), QStringLiteral("$00C8"));
    EXPECT_EQ(planCombo->currentText(), QStringLiteral("100 %"));

    // The configuration written and read back.
    const QStringList before = Row(grid, 0);
    WriteAndReadBack(f);
    const TTRIPElement *zone = GwRowOfIndex(f.Model().Grids.OtherRows().First, GwLightType::Zone, 0);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->MBConfigArray[1], uint16_t(150 << 8 | 100));
    EXPECT_EQ(zone->MBConfigArray[3], 5);
    EXPECT_EQ(Row(grid, 0), before);

    EXPECT_LE(f.frameGeometry().width(), 1366);
    EXPECT_LE(f.frameGeometry().height(), 768);
    SaveShot(f, "gateway-zones.png");
}

TEST_F(PCBZoneCurvePagesTest, CurveEditedWrittenAndReadBack)
{
    if (!TGwModbusPeer::Available())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/setup installs it)";
    ASSERT_TRUE(peer_.Start(Image()));
    auto form = OpenAndRead();
    TPCBSetupForm &f = *form;
    TGwCurvePage *page = f.CurvePage();
    ASSERT_NE(page, nullptr);
    auto *tabs = W<QTabWidget>(f, "PageControl1");
    ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(page)));
    tabs->setCurrentWidget(page);
    QTableView *grid = W<QTableView>(f, "CurveStringGrid");
    auto cell = [grid](int r, int c) { return grid->model()->index(r, c).data().toString(); };
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(cell(0, 1), QStringLiteral("K5Curve_1"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("K5T_AV2 (1606)"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("200 lux -> ") + LevelToStr(100));

    // The input from the list over its cell.
    grid->setCurrentIndex(grid->model()->index(0, 3));
    QTest::keyClick(grid, Qt::Key_F2);
    QComboBox *combo = page->Combo();
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->currentData().toInt(), 2);
    const int av4 = combo->findData(4);
    ASSERT_GE(av4, 0);
    emit combo->activated(av4);
    EXPECT_EQ(cell(0, 3), QStringLiteral("K5T_AV4 (1614)"));

    // The editor opens on the three points; the second becomes 300 lux -> 80 %, the third goes.
    int opened = 0;
    page->EditorRunner = [&opened](TTRVZCurveEditForm &e) {
        ++opened;
        e.show();
        EXPECT_EQ(e.Crv.ValuesCount, 3);
        EXPECT_EQ(e.Crv.ValuesType, TCurveValuesType::Lux);
        auto *points = e.findChild<QTableWidget *>(QStringLiteral("PointsGrid"));
        auto *in = e.findChild<QLineEdit *>(QStringLiteral("InputEdit"));
        auto *out = e.findChild<QLineEdit *>(QStringLiteral("OutputEdit"));
        EXPECT_TRUE(points && in && out);
        if (!points || !in || !out)
            return int(QDialog::Rejected);
        EXPECT_EQ(points->rowCount(), 3);
        points->setCurrentCell(1, 1);
        in->selectAll();
        QTest::keyClicks(in, QStringLiteral("300"));
        EXPECT_TRUE(e.ApplyInputEdit());
        points->setCurrentCell(1, 1);
        out->selectAll();
        QTest::keyClicks(out, QStringLiteral("80"));
        EXPECT_TRUE(e.ApplyOutputEdit());
        points->setCurrentCell(2, 1);
        e.findChild<QPushButton *>(QStringLiteral("DelButton"))->click();
        EXPECT_EQ(e.Crv.ValuesCount, 2);
        return int(QDialog::Accepted);
    };
    grid->setCurrentIndex(grid->model()->index(0, 6));
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(f.Model().ChangedBits & 2u);
    EXPECT_EQ(cell(0, 4), QStringLiteral("10 lux -> ") + LevelToStr(0));
    EXPECT_EQ(cell(0, 5), QStringLiteral("300 lux -> ") + LevelToStr(160));
    EXPECT_EQ(cell(0, 19), QStringLiteral("300 lux -> ") + LevelToStr(160));

    // A curve of sixteen (0, 0) points opens with one; cancelling changes nothing.
    page->EditorRunner = [&opened](TTRVZCurveEditForm &e) {
        ++opened;
        EXPECT_EQ(e.Crv.ValuesCount, 1);
        return int(QDialog::Rejected);
    };
    const QStringList second = Row(grid, 1);
    grid->setCurrentIndex(grid->model()->index(1, 4));
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(Row(grid, 1), second);

    // The live input and output.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_EQ(W<QLabel>(f, "CurveInAddrLabel")->text(), QStringLiteral("1800"));
    EXPECT_EQ(W<QLabel>(f, "CurveOutAddrLabel")->text(), QStringLiteral("1801"));
    EXPECT_EQ(W<QLabel>(f, "CurveIDLabel")->text(), QStringLiteral("K5Curve1"));
    f.Model().ModbusTemp[1800] = 0;
    W<QPushButton>(f, "CurveReadDataBtn")->click();
    ASSERT_TRUE(Finish(f));
    EXPECT_EQ(W<QLineEdit>(f, "CurveInEdit")->text(), QStringLiteral("$015E"));
    EXPECT_EQ(W<QLineEdit>(f, "CurveOutEdit")->text(), QStringLiteral("$0064"));
    EXPECT_TRUE(W<QLineEdit>(f, "CurveInEdit")->styleSheet().contains(QStringLiteral("lime")));
    EXPECT_EQ(W<QLabel>(f, "CurveUnitLabel")->text(), QStringLiteral("350 lux --> ") + LevelToStr(100));

    const QStringList before = Row(grid, 0);
    WriteAndReadBack(f);
    const TGwRegImage &img = f.Model().ModbusTemp;
    EXPECT_EQ(img[kCurveCfg + 1], 300);
    EXPECT_EQ(img[kCurveCfg + 15], 300);
    EXPECT_EQ(img[kCurveCfg + 17], 160);
    EXPECT_EQ(img[kCurveCfg + 31], 160);
    EXPECT_EQ(img[kCurveInCfg], 4);
    EXPECT_EQ(Row(grid, 0), before);

    EXPECT_LE(f.frameGeometry().width(), 1366);
    EXPECT_LE(f.frameGeometry().height(), 768);
    SaveShot(f, "gateway-curves.png");
}
