// The zone and curve pages without their widgets: rows made for the lighting application and
// filled from the register image on the window's own road (applying an application, OK), the
// grids' texts, the edits of a zone's bytes and words and of a curve's points (the editor's point
// count from the repeats, the last point repeated on the way back), the motion-detector list and
// what the data panels show.
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/GwDayPlan.h"
#include "devices/gateways/ip/GwLightPages.h"
#include "devices/gateways/ip/GwZoneCurve.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "gw_test_util.h"

#include <pugixml.hpp>
#include <gtest/gtest.h>

namespace {

class GwZoneCurveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt);
        auto texts = std::make_unique<pugi::xml_document>();
        texts->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
        LngSetDocument(std::move(texts));
        gw = std::make_unique<TZRF8Element>(nullptr, 1);
        gw->ID = 0xE00042;
        gw->Platny = true;
        ASSERT_GE(LoadGwVariants(map, 8, 13), 0);
    }
    void TearDown() override { SetPrompt(nullptr); }
    static QString Cell(const QAbstractItemModel &g, int row, int col) { return g.index(row, col).data().toString(); }
    // A virtual percent row (the zone's output) as the percent page keeps it.
    static TTRIPElement *AddOutputRow(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, int32_t index,
                                      const QString &name)
    {
        auto *r = new TTRIPElement;
        r->MBType = int32_t(GwObjType::PercentEmulator);
        r->MBIndex = index;
        r->Popis = name;
        r->Insert(first, index + 1);
        r->UpdateMBData(map, true);
        return r;
    }
    TGwAuthoredFolder folder;
    TScriptedPrompt prompt;
    std::unique_ptr<TZRF8Element> gw;
    TK5TRIPCfgRegMap map;
};

// The lighting application (variant 8): 4 zones of 6 words at 292, 4 curves of 32 words at 156
// with their inputs at 284, 4 contacts and 4 analog values.
constexpr int32_t kZoneCfg = 292;
constexpr int32_t kCurveCfg = 156;
constexpr int32_t kCurveInCfg = 284;

// Applying the application makes the zone and curve rows from the image; the grids show them;
// edits reach the image with OK, each in its own byte or word.
TEST_F(GwZoneCurveTest, RowsFromTheImageOnApplyAndBackOnOk)
{
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    // Zone 2: plan 1, off level 8 % (16), normal 100 %, low level curve 1 (210), timer 4 (one
    // minute) beside a gateway byte 0xAB, detectors 1 and 32.
    const int32_t z = kZoneCfg + 6;
    m.ModbusTemp[z + 0] = 16 << 8 | 1;
    m.ModbusTemp[z + 1] = 200 << 8 | 210;
    m.ModbusTemp[z + 2] = 0xAB << 8 | 4;
    m.ModbusTemp[z + 3] = 0x0001;
    m.ModbusTemp[z + 4] = 0x8000;
    // Curve 1: (10 lux, 0), (200 lux, 50 %), (500 lux, 100 %), then repeats; fed by AV 2.
    const uint16_t xs[3] = {10, 200, 500}, ys[3] = {0, 100, 200};
    for (int k = 0; k < 16; ++k) {
        m.ModbusTemp[kCurveCfg + k] = xs[std::min(k, 2)];
        m.ModbusTemp[kCurveCfg + 16 + k] = ys[std::min(k, 2)];
    }
    m.ModbusTemp[kCurveCfg + 16 + 15] = 252; // the last point regulates
    m.ModbusTemp[kCurveInCfg] = 2;
    m.ModbusTemp[kCurveInCfg + 2] = 9; // beyond the four analog values
    const int32_t before = m.LightRowsVersion;
    m.SetGwAppVariant(8, 13);
    EXPECT_GT(m.LightRowsVersion, before);
    EXPECT_TRUE(m.PageVisible(TGwPage::Zones));
    EXPECT_TRUE(m.PageVisible(TGwPage::Curves));

    TTRIPElement *&first = m.Grids.OtherRows().First;
    TTRIPElement *zone = GwRowOfIndex(first, 12, 1);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->Popis, QStringLiteral("K5Zone_2"));
    EXPECT_EQ(zone->MBCfgAddr, z);
    EXPECT_EQ(zone->MBAddr, 1854);
    TTRIPElement *curve = GwRowOfIndex(first, 10, 0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Popis, QStringLiteral("K5Curve_1"));
    ASSERT_EQ(curve->MBConfigArray.size(), 32u);
    ASSERT_NE(GwRowOfIndex(first, 11, 3), nullptr);

    TGwZoneGridModel zg(first, m.Map);
    ASSERT_EQ(zg.rowCount(), 4);
    ASSERT_EQ(zg.columnCount(), 9);
    EXPECT_EQ(zg.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Normal level"));
    EXPECT_EQ(Cell(zg, 1, 1), QStringLiteral("K5Zone_2"));
    EXPECT_EQ(Cell(zg, 1, 3), QStringLiteral("K5DayPlan_1"));
    EXPECT_EQ(Cell(zg, 1, 4), QStringLiteral("100 %"));
    EXPECT_EQ(Cell(zg, 1, 5), QStringLiteral("K5Curve_1"));
    EXPECT_EQ(Cell(zg, 1, 6), LevelToStr(16));
    EXPECT_EQ(Cell(zg, 1, 7), SecondsToTimeStr(0, false, 60) + QStringLiteral(" s"));
    EXPECT_EQ(Cell(zg, 1, 8), QStringLiteral("1,(32?),"));
    EXPECT_EQ(Cell(zg, 0, 3), QStringLiteral("Automatic"));

    TGwCurveGridModel cg(first, m.Map);
    ASSERT_EQ(cg.rowCount(), 4);
    ASSERT_EQ(cg.columnCount(), 20);
    EXPECT_EQ(cg.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Light"));
    EXPECT_EQ(cg.headerData(4, Qt::Horizontal).toString(), QStringLiteral("X1 -> Y1"));
    EXPECT_EQ(cg.headerData(19, Qt::Horizontal).toString(), QStringLiteral("X16 -> Y16"));
    EXPECT_EQ(Cell(cg, 0, 2), QStringLiteral("1800"));
    EXPECT_EQ(Cell(cg, 0, 3), QStringLiteral("K5T_AV2 (1606)"));
    EXPECT_EQ(Cell(cg, 1, 3), QStringLiteral("(9)?"));
    EXPECT_EQ(Cell(cg, 2, 3), QStringLiteral("-"));
    EXPECT_EQ(Cell(cg, 0, 4), QStringLiteral("10 lux -> ") + LevelToStr(0));
    EXPECT_EQ(Cell(cg, 0, 5), QStringLiteral("200 lux -> ") + LevelToStr(100));
    EXPECT_EQ(Cell(cg, 0, 19), QStringLiteral("500 lux -> REG"));

    // Edits: the normal level keeps the low level beside it, the timer keeps the gateway's byte,
    // detectors 1 and 17 set one bit in each mask word; a curve input and points.
    ASSERT_TRUE(SetZoneValue(*zone, GwZoneCol::Normal, 150));
    ASSERT_TRUE(SetZoneValue(*zone, GwZoneCol::Timer, 60));
    ASSERT_TRUE(SetZoneValue(*zone, GwZoneCol::Motion, 1u | 1u << 16));
    ASSERT_TRUE(SetZoneValue(*zone, GwZoneCol::DayPlan, 3));
    EXPECT_FALSE(SetZoneValue(*zone, GwZoneCol::Output, 1));
    ASSERT_TRUE(SetCurveInput(first, 2, 4));
    std::array<uint16_t, 16> x{}, y{};
    x[0] = 5, y[0] = 20, x[1] = 800, y[1] = 180;
    CurveFromPoints(*curve, x, y, 2);
    m.Apply();
    EXPECT_EQ(m.ModbusTemp[z + 0], 16 << 8 | 3);
    EXPECT_EQ(m.ModbusTemp[z + 1], 150 << 8 | 210);
    EXPECT_EQ(m.ModbusTemp[z + 2], 0xAB << 8 | 60);
    EXPECT_EQ(m.ModbusTemp[z + 3], 0x0001);
    EXPECT_EQ(m.ModbusTemp[z + 4], 0x0001);
    EXPECT_EQ(m.ModbusTemp[kCurveInCfg + 4], 4);
    EXPECT_EQ(m.ModbusTemp[kCurveCfg + 0], 5);
    EXPECT_EQ(m.ModbusTemp[kCurveCfg + 15], 800);
    EXPECT_EQ(m.ModbusTemp[kCurveCfg + 16], 20);
    EXPECT_EQ(m.ModbusTemp[kCurveCfg + 31], 180);
    zg.Update();
    EXPECT_EQ(Cell(zg, 1, 7), SecondsToTimeStr(0, false, 900));
    EXPECT_EQ(Cell(zg, 1, 8), QStringLiteral("1,(17?),"));

    // An application without zones and curves takes their rows out.
    m.SetGwAppVariant(11, 24);
    EXPECT_EQ(GwRowOfIndex(first, 12, 0), nullptr);
    EXPECT_EQ(GwRowOfIndex(first, 10, 0), nullptr);
    EXPECT_EQ(GwRowOfIndex(first, 11, 0), nullptr);
    EXPECT_FALSE(m.PageVisible(TGwPage::Zones));
    zg.Update();
    EXPECT_EQ(zg.rowCount(), 1);
    EXPECT_EQ(zg.ZoneAt(1), nullptr);
    EXPECT_EQ(Cell(zg, 0, 1), QString());
}

// The texts of a zone's values and the lists the cells open.
TEST_F(GwZoneCurveTest, ZoneValueTextsAndLists)
{
    TTRIPElementList rows;
    TGwRegImage image;
    BuildCurveRows(rows.First, map, image);
    BuildDayPlanRows(rows.First, map, image);
    struct Case {
        int32_t column, value;
        QString text;
    };
    const Case cases[] = {
        {GwZoneCol::DayPlan, 0, QStringLiteral("Automatic")},
        {GwZoneCol::DayPlan, 2, QStringLiteral("K5DayPlan_2")},
        {GwZoneCol::DayPlan, 9, QStringLiteral("9?")}, // beyond the four plans
        {GwZoneCol::Normal, 213, QStringLiteral("K5Curve_4")},
        {GwZoneCol::Low, 214, QStringLiteral("214?")}, // no fifth curve
        {GwZoneCol::Off, 201, QStringLiteral("201?")}, // automatic is no level
        {GwZoneCol::Timer, 4, SecondsToTimeStr(0, false, 60) + QStringLiteral(" s")},
        {GwZoneCol::Timer, 60, SecondsToTimeStr(0, false, 900)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZoneValueText(c.column, c.value, rows.First, map, false), c.text) << c.column << " " << c.value;
    EXPECT_EQ(ZoneValueText(GwZoneCol::DayPlan, 9, rows.First, map, true), QString());
    // A plan number within the map without its row: the object name and the number.
    TTRIPElementList unnamed;
    BuildDayPlanRows(unnamed.First, map, image);
    GwRowOfIndex(unnamed.First, 13, 2)->MBIndex = 7; // plan 3 has no row now
    EXPECT_EQ(ZoneValueText(GwZoneCol::DayPlan, 3, unnamed.First, map, false), QStringLiteral("K5DayPlan3"));

    // Levels run from high to low: the curves that exist, then 100 % down to off.
    const TGwChoices levels = ZoneValueChoices(GwZoneCol::Low, rows.First, map);
    ASSERT_EQ(levels.size(), 4u + 201u);
    EXPECT_EQ(levels.front().second, 213);
    EXPECT_EQ(levels[3].second, 210);
    EXPECT_EQ(levels[4], std::make_pair(QStringLiteral("100 %"), 200));
    EXPECT_EQ(levels.back().second, 0);
    // Plans and timer from low to high.
    const TGwChoices plans = ZoneValueChoices(GwZoneCol::DayPlan, rows.First, map);
    ASSERT_EQ(plans.size(), 5u);
    EXPECT_EQ(plans.front(), std::make_pair(QStringLiteral("Automatic"), 0));
    EXPECT_EQ(plans.back().second, 4);
    EXPECT_EQ(ZoneValueChoices(GwZoneCol::Timer, rows.First, map).size(), 256u);
    EXPECT_TRUE(ZoneValueChoices(GwZoneCol::Motion, rows.First, map).empty());
}

// The detectors offered are the map's contacts (here 4), with the device on the contact page
// whose slot each one is; a mask bit beyond them is shown but not offered.
TEST_F(GwZoneCurveTest, MotionDetectorList)
{
    TGwObjectGrid contacts(5);
    TGwGridRow hall;
    hall.Cells = {QStringLiteral("1"), QStringLiteral("Hall PIR"), QStringLiteral("1402"), QString()};
    contacts.AppendRow(hall);
    const auto items = ZonePirItems(1u << 1 | 1u << 31, map, contacts);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Text, QStringLiteral("K5T_C_1 (1400)"));
    EXPECT_FALSE(items[0].Checked);
    EXPECT_EQ(items[1].Text, QStringLiteral("K5T_C_2 (1402) <== Hall PIR"));
    EXPECT_TRUE(items[1].Checked);
    EXPECT_EQ(items[3].Bit, 1u << 3);
    EXPECT_EQ(ZoneMotionText(1u << 1 | 1u << 31, 4), QStringLiteral("2,(32?),"));
    EXPECT_EQ(ZoneMotionText(0, 4), QString());
}

// The data panel: the zone's plan with its current value, its output's high byte.
TEST_F(GwZoneCurveTest, ZoneDataPanel)
{
    TTRIPElementList rows;
    TGwRegImage image;
    const int32_t z = kZoneCfg + 6;
    image[z] = 1;     // zone 2 follows plan 1
    image[z + 6] = 7; // zone 3 names plan 7, which the map does not have
    BuildCurveRows(rows.First, map, image);
    BuildZoneRows(rows.First, map, image);
    BuildDayPlanRows(rows.First, map, image);
    AddOutputRow(rows.First, map, 1, QStringLiteral("Hall output"));
    image[1900] = 201;
    image[1752] = 100 << 8 | 0x33; // the output's level is the high byte

    const TZonePanel p = ZoneRowToPanel(GwRowOfIndex(rows.First, 12, 1), map, image, rows.First);
    EXPECT_TRUE(p.HasRow);
    EXPECT_EQ(p.Name, QStringLiteral("K5Zone_2"));
    EXPECT_EQ(p.PlanLabel, QStringLiteral("Day plan: K5DayPlan_1"));
    EXPECT_EQ(p.PlanAddress, 1900);
    EXPECT_EQ(p.PlanRaw, QStringLiteral("$00C9"));
    EXPECT_TRUE(p.PlanListVisible);
    ASSERT_GE(p.PlanSelected, 0);
    EXPECT_EQ(p.PlanChoices[size_t(p.PlanSelected)], std::make_pair(QStringLiteral("Automatic"), 201));
    EXPECT_EQ(p.ValueLabel, QStringLiteral("Output: Hall output"));
    EXPECT_EQ(p.ValueAddress, 1752);
    EXPECT_EQ(p.ValueRaw, QStringLiteral("$0064"));
    EXPECT_EQ(p.ValueText, LevelToStr(100));

    const TZonePanel automatic = ZoneRowToPanel(GwRowOfIndex(rows.First, 12, 0), map, image, rows.First);
    EXPECT_EQ(automatic.PlanLabel, QStringLiteral("Automatic"));
    EXPECT_EQ(automatic.PlanAddress, 0);
    EXPECT_EQ(automatic.PlanRaw, QStringLiteral("-"));
    EXPECT_FALSE(automatic.PlanListVisible);
    EXPECT_EQ(automatic.ValueLabel, QStringLiteral("Output")); // no output row
    EXPECT_EQ(automatic.ValueAddress, 0);

    const TZonePanel missing = ZoneRowToPanel(GwRowOfIndex(rows.First, 12, 2), map, image, rows.First);
    EXPECT_EQ(missing.PlanLabel, QStringLiteral("?"));
    EXPECT_FALSE(missing.PlanListVisible);
    EXPECT_FALSE(ZoneRowToPanel(nullptr, map, image, rows.First).HasRow);
}

// The editor's points: the count ends at the last point that differs from the one before it;
// on the way back the last point fills the block, and an empty curve is all zeros.
TEST_F(GwZoneCurveTest, CurvePointsToEditorAndBack)
{
    TTRIPElement curve;
    curve.MBConfigArray.assign(32, 0);
    TCurvePoints p = CurveToPoints(curve);
    EXPECT_EQ(p.N, 16);
    EXPECT_EQ(p.Count, 1); // sixteen times (0, 0)

    const uint16_t xs[3] = {10, 200, 500}, ys[3] = {0, 100, 200};
    for (int k = 0; k < 16; ++k) {
        curve.MBConfigArray[size_t(k)] = xs[std::min(k, 2)];
        curve.MBConfigArray[size_t(16 + k)] = ys[std::min(k, 2)];
    }
    p = CurveToPoints(curve);
    EXPECT_EQ(p.Count, 3);
    EXPECT_EQ(p.X[2], 500);
    EXPECT_EQ(p.Y[1], 100);
    // A point that repeats only the input is a point of its own, and so is the one after it.
    curve.MBConfigArray[16 + 9] = 150;
    EXPECT_EQ(CurveToPoints(curve).Count, 11);

    std::array<uint16_t, 16> x{}, y{};
    x[0] = 30, y[0] = 10, x[1] = 900, y[1] = 190;
    CurveFromPoints(curve, x, y, 2);
    for (int j = 1; j < 16; ++j) {
        EXPECT_EQ(curve.MBConfigArray[size_t(j)], 900) << j;
        EXPECT_EQ(curve.MBConfigArray[size_t(16 + j)], 190) << j;
    }
    EXPECT_EQ(curve.MBConfigArray[0], 30);
    EXPECT_EQ(curve.MBConfigArray[16], 10);
    EXPECT_EQ(CurveToPoints(curve).Count, 2);

    CurveFromPoints(curve, x, y, 0);
    EXPECT_EQ(curve.MBConfigArray, std::vector<uint16_t>(32, 0));

    TTRIPElement none;
    EXPECT_EQ(CurveToPoints(none).Count, 0);
}

TEST_F(GwZoneCurveTest, CurveInputsAndDataPanel)
{
    TTRIPElementList rows;
    TGwRegImage image;
    BuildCurveRows(rows.First, map, image);
    const TGwChoices inputs = CurveInputChoices(map);
    ASSERT_EQ(inputs.size(), 5u);
    EXPECT_EQ(inputs.front(), std::make_pair(QStringLiteral("-"), 0));
    EXPECT_EQ(inputs.back(), std::make_pair(QStringLiteral("K5T_AV4"), 4));
    EXPECT_TRUE(SetCurveInput(rows.First, 3, 0));
    EXPECT_FALSE(SetCurveInput(rows.First, 4, 1)); // no fifth curve
    EXPECT_EQ(CurveInputText(4, map), QStringLiteral("K5T_AV4 (1614)"));
    // An input names an analog value, not a curve input: an application with two curves and four
    // analog values offers all four.
    TK5TRIPCfgRegMap dev;
    ASSERT_GE(LoadGwVariants(dev, 99, 19), 0);
    ASSERT_EQ(dev.MBObj(11).Count, 2);
    ASSERT_EQ(dev.MBObj(7).Count, 4);
    const TGwChoices devInputs = CurveInputChoices(dev);
    ASSERT_EQ(devInputs.size(), 5u);
    EXPECT_EQ(devInputs[3], std::make_pair(QStringLiteral("K5T_AV3"), 3));
    EXPECT_EQ(devInputs[4], std::make_pair(QStringLiteral("K5T_AV4"), 4));

    image[1802] = 350;
    image[1803] = 100;
    const TCurvePanel p = CurveRowToPanel(GwRowOfIndex(rows.First, 10, 1), map, image);
    EXPECT_TRUE(p.HasRow);
    EXPECT_EQ(p.Name, QStringLiteral("K5Curve_2"));
    EXPECT_EQ(p.IDText, QStringLiteral("K5Curve2"));
    EXPECT_EQ(p.Address, 1802);
    EXPECT_EQ(p.InRaw, QStringLiteral("$015E"));
    EXPECT_EQ(p.OutRaw, QStringLiteral("$0064"));
    EXPECT_EQ(CurveLiveText(350, 100), QStringLiteral("350 lux --> ") + LevelToStr(100));
    const TCurvePanel none = CurveRowToPanel(nullptr, map, image);
    EXPECT_FALSE(none.HasRow);
    EXPECT_EQ(none.Name, QStringLiteral("?"));
}

} // namespace
