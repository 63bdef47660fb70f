// The day-plan page without its widgets: which kind of plan a map holds, the rows made for the map
// and filled from the register image on the window's own road (applying an application, OK), the
// grid's texts (stamps, send periods, "Unknown!", colour temperatures), that a refresh rewrites
// only the cells whose text changed, and the data panel's view of a plan.
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/GwDayPlan.h"
#include "devices/gateways/ip/GwLightPages.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "gw_test_util.h"

#include <bit>
#include <pugixml.hpp>
#include <gtest/gtest.h>

namespace {

class GwLightPagesTest : public ::testing::Test {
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
    }
    void TearDown() override
    {
        LngSetDocument(nullptr);
        SetPrompt(nullptr);
    }
    static QString Cell(const TGwDayPlanGridModel &g, int row, int col) { return g.index(row, col).data().toString(); }
    TGwAuthoredFolder folder;
    TScriptedPrompt prompt;
    std::unique_ptr<TZRF8Element> gw;
};

// The lighting application (variant 8) keeps 4 two-day plans of 10 stamps a day at 316 + 40 i and
// 4 send periods at 476 + 2 i; the development one (99) has both kinds and shows colour temperature.
TEST_F(GwLightPagesTest, PlanKindOfTheMap)
{
    struct Case {
        int32_t variant, version, type, count, stamps, perDay;
    };
    for (const Case c : {Case{8, 13, 13, 4, 20, 10}, Case{99, 19, 14, 2, 10, 1}, Case{11, 24, 13, 0, 0, 0}}) {
        TK5TRIPCfgRegMap map;
        ASSERT_GE(LoadGwVariants(map, c.variant, c.version), 0) << c.variant;
        const TDayPlanLayout l = DayPlanType(map);
        EXPECT_EQ(l.Type, c.type) << c.variant;
        EXPECT_EQ(l.Count, c.count) << c.variant;
        EXPECT_EQ(l.Stamps, c.stamps) << c.variant;
        EXPECT_EQ(l.PerDay, c.perDay) << c.variant;
    }
}

// Applying the application makes the named rows from the image; the grid shows them; OK puts an
// edited plan and period back into the image.
TEST_F(GwLightPagesTest, RowsFromTheImageOnApplyAndBackOnOk)
{
    TPCBSetupModel m(*gw, nullptr);
    m.FormShow();
    // Plan 2: first day 00:00 -> 0, 06:00 -> automatic, 22:00 -> 0; its period 90 s.
    const int32_t cfg = 316 + 40;
    m.ModbusTemp[cfg + 1] = 4320;
    m.ModbusTemp[cfg + 2] = 15840;
    for (int i = 3; i < 10; ++i)
        m.ModbusTemp[cfg + i] = 15840;
    m.ModbusTemp[cfg + 21] = 201;
    m.ModbusTemp.SetImageLong(476 + 2, 90000);
    m.ModbusTemp.SetImageLong(476 + 4, 1500);
    const int32_t before = m.LightRowsVersion;
    m.SetGwAppVariant(8, 13);
    EXPECT_GT(m.LightRowsVersion, before);
    EXPECT_TRUE(m.PageVisible(TGwPage::DayPlan));

    TTRIPElement *&first = m.Grids.OtherRows().First;
    TTRIPElement *plan = GwRowOfIndex(first, 13, 1);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->Popis, QStringLiteral("K5DayPlan_2"));
    EXPECT_EQ(plan->RowIndex, 2);
    EXPECT_EQ(plan->MBCfgAddr, cfg);
    EXPECT_EQ(plan->MBAddr, 1902);
    ASSERT_EQ(plan->MBConfigArray.size(), 40u);
    EXPECT_EQ(plan->MBConfigArray[21], 201);

    TGwDayPlanGridModel g(first, m.Map);
    ASSERT_EQ(g.rowCount(), 4);
    ASSERT_EQ(g.columnCount(), 5 + 20);
    EXPECT_EQ(g.headerData(3, Qt::Horizontal).toString(), QStringLiteral(" CfgAddr"));
    EXPECT_EQ(g.headerData(4, Qt::Horizontal).toString(), QStringLiteral(" Send_period"));
    EXPECT_EQ(g.headerData(5, Qt::Horizontal).toString(), QStringLiteral("1_Time_1 -> 1_Value_1"));
    EXPECT_EQ(g.headerData(5 + 11, Qt::Horizontal).toString(), QStringLiteral("2_Time_2 -> 2_Value_2"));
    EXPECT_EQ(Cell(g, 1, 1), QStringLiteral("K5DayPlan_2"));
    EXPECT_EQ(Cell(g, 1, 2), QStringLiteral("1902"));
    EXPECT_EQ(Cell(g, 1, 3), QString::number(cfg));
    EXPECT_EQ(Cell(g, 1, 4), QStringLiteral("90 s"));
    EXPECT_EQ(Cell(g, 2, 4), QStringLiteral("1500 ms"));
    EXPECT_EQ(Cell(g, 1, 5), QStringLiteral("00:00 -> ") + LevelToStr(0));
    EXPECT_EQ(Cell(g, 1, 6), QStringLiteral("06:00 -> Automatic"));
    EXPECT_EQ(Cell(g, 1, 7), QStringLiteral("22:00 -> ") + LevelToStr(0));

    // An edit of the rows reaches the image with OK.
    plan->MBConfigArray[21] = 100;
    ASSERT_TRUE(SetDayPlanSendPeriod(first, 1, 120000));
    m.Apply();
    EXPECT_EQ(m.ModbusTemp[cfg + 21], 100);
    EXPECT_EQ(m.ModbusTemp.GetImageLong(476 + 2), 120000u);

    // An application without plans takes the rows out.
    m.SetGwAppVariant(11, 24);
    EXPECT_EQ(GwRowOfIndex(first, 13, 0), nullptr);
    EXPECT_EQ(GwRowOfIndex(first, 15, 0), nullptr);
    EXPECT_FALSE(m.PageVisible(TGwPage::DayPlan));
}

// Without plans the grid keeps one empty row and no stamp columns; a double click has no plan to
// open.
TEST_F(GwLightPagesTest, VariantWithoutPlans)
{
    TK5TRIPCfgRegMap map;
    ASSERT_GE(LoadGwVariants(map, 11, 24), 0);
    TTRIPElementList rows;
    TGwRegImage image;
    BuildDayPlanRows(rows.First, map, image);
    EXPECT_EQ(rows.First, nullptr);
    TGwDayPlanGridModel g(rows.First, map);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.columnCount(), 4);
    EXPECT_EQ(g.PlanAt(1), nullptr);
    EXPECT_EQ(Cell(g, 0, 1), QString());
}

// Colour-temperature plans: times in seconds, kelvin values with mired above 2000 K.
TEST_F(GwLightPagesTest, ColourTemperaturePlansAreShownOnly)
{
    TK5TRIPCfgRegMap map;
    ASSERT_GE(LoadGwVariants(map, 99, 19), 0);
    TGwRegImage image;
    const int32_t cfg = map.MBObj(14).ConfigOffset; // 10 stamps: times at 0..19, values at 20..39
    image.SetImageLong(cfg + 2, 6 * 3600 + 30);
    image.SetImageLong(cfg + 20, std::bit_cast<uint32_t>(1800.0f));
    image.SetImageLong(cfg + 22, std::bit_cast<uint32_t>(2700.0f));
    TTRIPElementList rows;
    BuildDayPlanRows(rows.First, map, image);
    EXPECT_EQ(GwRowOfIndex(rows.First, 13, 0), nullptr);
    TGwDayPlanGridModel g(rows.First, map);
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_TRUE(g.Layout().ColourTemp());
    EXPECT_EQ(Cell(g, 0, 5), QStringLiteral("00:00:00 -> 1800 K"));
    EXPECT_EQ(Cell(g, 0, 6), QStringLiteral("06:00:30 -> 2700 K (370 ") + MiredUnit() + QLatin1Char(')'));
    EXPECT_EQ(g.headerData(6, Qt::Horizontal).toString(), QStringLiteral("2_Time_1 -> 2_Value_1"));
}

TEST_F(GwLightPagesTest, StampAndPeriodTexts)
{
    const TDayPlanLayout two{13, 1, 4, 2};
    EXPECT_EQ(DayPlanTimeText(two, 0xFFFF, false), QStringLiteral("Unknown!"));
    EXPECT_EQ(DayPlanTimeText(two, 17279, false), QStringLiteral("23:59:55"));
    EXPECT_EQ(DayPlanTimeText(two, 12, false), QStringLiteral("00:01"));
    EXPECT_EQ(DayPlanTimeText(two, 12, true), QStringLiteral("00:01:00"));
    EXPECT_EQ(DayPlanValueText(two, 201, nullptr), QStringLiteral("Automatic"));
    EXPECT_EQ(DayPlanValueText(two, 0x1234 << 8 | 200, nullptr), QStringLiteral("100 %")); // the low byte
    EXPECT_EQ(DayPlanValueText(two, 215, nullptr), QString());                             // no such curve

    EXPECT_EQ(SendPeriodText(90000), QStringLiteral("90 s"));
    EXPECT_EQ(SendPeriodText(1500), QStringLiteral("1500 ms"));
    const auto choices = SendPeriodChoices();
    ASSERT_EQ(choices.size(), 1u + 120 + 40 + 141);
    EXPECT_EQ(choices.front(), std::make_pair(QStringLiteral("-"), 0));
    EXPECT_EQ(choices[1], std::make_pair(QStringLiteral("120 min"), 7200000));
    EXPECT_EQ(choices[121], std::make_pair(QStringLiteral("59 s"), 59000));
    EXPECT_EQ(choices[161], std::make_pair(QStringLiteral("19000 ms"), 19000));
    EXPECT_EQ(choices.back(), std::make_pair(QStringLiteral("5000 ms"), 5000));
    // Periods no item carries open the list on no item.
    for (const auto &[t, v] : choices)
        EXPECT_TRUE(v != 90000 && v != 1500) << t.toStdString();
}

// A refresh tells the view only of the cells whose text changed.
TEST_F(GwLightPagesTest, RefreshWritesOnlyChangedCells)
{
    TK5TRIPCfgRegMap map;
    ASSERT_GE(LoadGwVariants(map, 8, 13), 0);
    TTRIPElementList rows;
    TGwRegImage image;
    BuildDayPlanRows(rows.First, map, image);
    TGwDayPlanGridModel g(rows.First, map);
    int signalled = 0;
    QObject::connect(&g, &QAbstractItemModel::dataChanged, [&] { ++signalled; });
    g.Update();
    EXPECT_EQ(g.LastWrites(), 0);
    GwRowOfIndex(rows.First, 13, 3)->MBConfigArray[20] = 200;
    g.Update();
    EXPECT_EQ(g.LastWrites(), 1);
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(Cell(g, 3, 5), QStringLiteral("00:00 -> 100 %"));
}

TEST_F(GwLightPagesTest, DataPanelOfAPlan)
{
    TK5TRIPCfgRegMap map;
    ASSERT_GE(LoadGwVariants(map, 8, 13), 0);
    TTRIPElementList rows;
    TGwRegImage image;
    BuildDayPlanRows(rows.First, map, image);
    const TDayPlanLayout l = DayPlanType(map);
    image[1904] = 201;
    const TDayPlanPanel p = DayPlanRowToPanel(GwRowOfIndex(rows.First, 13, 2), l, image, rows.First);
    EXPECT_TRUE(p.HasRow);
    EXPECT_EQ(p.Name, QStringLiteral("K5DayPlan_3"));
    EXPECT_EQ(p.Address, 1904);
    EXPECT_EQ(p.Raw, QStringLiteral("$00C9"));
    ASSERT_GE(p.Selected, 0);
    EXPECT_EQ(p.Choices[size_t(p.Selected)].second, 201);
    EXPECT_FALSE(DayPlanRowToPanel(nullptr, l, image, rows.First).HasRow);

    TK5TRIPCfgRegMap ct;
    ASSERT_GE(LoadGwVariants(ct, 99, 19), 0);
    TTRIPElementList ctRows;
    BuildDayPlanRows(ctRows.First, ct, image);
    const TTRIPElement *row = GwRowOfIndex(ctRows.First, 14, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->MBAddr, 0); // the development map gives its plans no data registers
    const TDayPlanPanel c = DayPlanRowToPanel(row, DayPlanType(ct), image, ctRows.First);
    EXPECT_EQ(c.Raw, QStringLiteral("$00000000"));
    EXPECT_EQ(c.Choices.size(), 1u);
}

} // namespace
