// Day plans: the register block to stamps and back (repeats as free stamps, only within a day),
// the rounding of typed times with the carry into the next hour and the day's end, stamps kept in
// time order by edits, the off/automatic toggle, presets, and the output-value texts.
#include "devices/gateways/ip/GwDayPlan.h"
#include "devices/gateways/ip/GwRows.h"

#include <QRegularExpression>
#include <pugixml.hpp>

#include <gtest/gtest.h>

#include "base/LanguageTexts.h"

namespace {

int32_t Hms(int h, int m, int s) { return h * 3600 + m * 60 + s; }
uint16_t T5(int h, int m) { return uint16_t((h * 3600 + m * 60) / 5); }

// The documented example: S = 4, first day 00:00 -> 0, 06:00 -> 201, 22:00 -> 0; next days 00:00 -> 0.
const std::vector<uint16_t> kExample = {0, 4320, 15840, 15840, 0, 0, 0, 0, 0, 201, 0, 0, 0, 0, 0, 0};

} // namespace

TEST(GwDayPlan, ImportShowsRepeatsAsFreeAndExportWritesTheBlockBack)
{
    TDayPlanStamps p;
    ASSERT_EQ(p.ImportData(1, kExample, 2, 4), 8);
    EXPECT_FALSE(p.IsFree(p.Index(0, 2)));
    EXPECT_TRUE(p.IsFree(p.Index(0, 3)));
    EXPECT_TRUE(p.IsFree(p.Index(1, 1)));
    std::vector<uint16_t> back(kExample.size(), 0x5555);
    EXPECT_EQ(p.ExportData(1, back), 8);
    EXPECT_EQ(back, kExample);

    // Repeats are looked for within a day only: day 2's first stamp equal to day 1's last stays.
    const std::vector<uint16_t> cross = {0, 100, 0, 0, 7, 7, 7, 7};
    ASSERT_EQ(p.ImportData(1, cross, 2, 2), 4);
    EXPECT_FALSE(p.IsFree(p.Index(1, 0)));
    EXPECT_TRUE(p.IsFree(p.Index(1, 1)));

    // Refusals leave the caller's data alone.
    std::vector<uint16_t> keep = {1, 2, 3};
    EXPECT_EQ(p.ImportData(2, kExample, 2, 4), -1);
    EXPECT_EQ(p.ImportData(1, {}, 2, 4), -1);
    EXPECT_EQ(p.ImportData(1, kExample, 0, 4), -1);
    EXPECT_EQ(p.ExportData(2, keep), -1);
    std::vector<uint16_t> one = {9};
    EXPECT_EQ(p.ExportData(1, one), -1);
    EXPECT_EQ(one, std::vector<uint16_t>{9});
}

TEST(GwDayPlan, TypedTimesRoundToWhatThePlanKeeps)
{
    struct Case {
        int32_t in;
        bool seconds;
        int32_t out;
    };
    const Case cases[] = {
        // Minutes: 1..30 s go up (carrying into the next hour), 31..59 s down.
        {Hms(10, 20, 20), false, Hms(10, 21, 0)},
        {Hms(10, 59, 1), false, Hms(11, 0, 0)},
        {Hms(10, 59, 20), false, Hms(11, 0, 0)},
        {Hms(10, 59, 30), false, Hms(11, 0, 0)},
        {Hms(10, 59, 31), false, Hms(10, 59, 0)},
        {Hms(23, 59, 40), false, Hms(23, 59, 0)},
        {Hms(23, 59, 20), false, Hms(23, 59, 0)},
        {Hms(7, 0, 0), false, Hms(7, 0, 0)},
        // Seconds: 5 s steps; 58 and 59 go down to the minute.
        {Hms(10, 20, 21), true, Hms(10, 20, 25)},
        {Hms(10, 20, 24), true, Hms(10, 20, 20)},
        {Hms(10, 20, 58), true, Hms(10, 20, 0)},
        {Hms(23, 59, 56), true, Hms(23, 59, 55)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDayPlanStamps::RoundSeconds(c.in, c.seconds), c.out) << c.in << (c.seconds ? " s" : " min");
}

TEST(GwDayPlan, EditsKeepTheStampsInTimeOrderWithinTheirDay)
{
    TDayPlanStamps p;
    p.ImportData(1, kExample, 2, 4);
    // The free row after the last stamp takes a new one, with the value before it.
    EXPECT_TRUE(p.Row(0, 3, false).Enabled);
    EXPECT_FALSE(p.Row(1, 2, false).Enabled); // a second free row stays closed
    EXPECT_EQ(p.SetTime(0, 3, Hms(23, 0, 0), false), 3);
    EXPECT_EQ(p.Value[size_t(p.Index(0, 3))], 0);
    // Moved before 06:00, the stamp takes its sorted place with its value.
    EXPECT_EQ(p.SetTime(0, 2, Hms(5, 0, 0), false), 1);
    EXPECT_EQ(p.Time[size_t(p.Index(0, 1))], T5(5, 0));
    EXPECT_EQ(p.Value[size_t(p.Index(0, 1))], 0);
    EXPECT_EQ(p.Time[size_t(p.Index(0, 2))], T5(6, 0));
    EXPECT_EQ(p.Value[size_t(p.Index(0, 2))], 201);
    // The day's last stamp never swaps into the next day.
    EXPECT_EQ(p.SetTime(0, 3, Hms(23, 59, 0), false), 3);
    EXPECT_EQ(p.Time[size_t(p.Index(1, 0))], 0);
    // The first stamp stays at 00:00.
    EXPECT_EQ(p.SetTime(0, 0, Hms(4, 0, 0), false), 0);
    EXPECT_EQ(p.Time[size_t(p.Index(0, 0))], 0);

    // Deleting leaves the others in order and the free stamps at the end of the day.
    p.Delete(0, 1);
    EXPECT_EQ(p.Time[size_t(p.Index(0, 1))], T5(6, 0));
    EXPECT_EQ(p.Time[size_t(p.Index(0, 2))], T5(23, 59));
    EXPECT_TRUE(p.IsFree(p.Index(0, 3)));
    EXPECT_FALSE(p.Row(0, 3, false).DeleteEnabled);
    EXPECT_TRUE(p.Row(0, 2, false).DeleteEnabled);

    // Off/automatic: 0 becomes 201, anything else 0; the button says what it sets.
    EXPECT_EQ(p.Row(0, 0, false).OffAutoText, QStringLiteral("A"));
    p.ToggleOffAuto(0, 0);
    EXPECT_EQ(p.Value[size_t(p.Index(0, 0))], GwValue::Auto);
    EXPECT_EQ(p.Row(0, 0, false).OffAutoText, QStringLiteral("0"));
    p.ToggleOffAuto(0, 0);
    EXPECT_EQ(p.Value[size_t(p.Index(0, 0))], 0);

    // Copy to the right: the next days become the first day.
    p.CopyDay(0, 1);
    std::vector<uint16_t> block(16, 0);
    p.ExportData(1, block);
    EXPECT_EQ(std::vector<uint16_t>(block.begin(), block.begin() + 4),
              std::vector<uint16_t>(block.begin() + 4, block.begin() + 8));
}

TEST(GwDayPlan, PresetsAndTheLargestDay)
{
    TDayPlanStamps p;
    std::vector<uint16_t> block(4 * 19, 0);
    ASSERT_EQ(p.ImportData(1, block, 2, 19), 38);
    p.ApplyPreset(1002);
    EXPECT_EQ(p.Time[size_t(p.Index(0, 15))], T5(16, 30));
    EXPECT_EQ(p.Value[size_t(p.Index(0, 15))], 0);
    EXPECT_TRUE(p.IsFree(p.Index(0, 16)));
    EXPECT_TRUE(p.IsFree(p.Index(1, 1)));
    p.ExportData(1, block);
    TDayPlanStamps again;
    again.ImportData(1, block, 2, 19);
    EXPECT_EQ(again.Time, p.Time);
    // A preset sets only the stamps a day has.
    TDayPlanStamps small;
    small.ImportData(1, std::vector<uint16_t>(8, 0), 2, 2);
    small.ApplyPreset(1000);
    EXPECT_EQ(small.Time[1], T5(5, 45));
    EXPECT_EQ(small.Value[1], 201);
}

TEST(GwDayPlan, OutputValueTexts)
{
    auto texts = std::make_unique<pugi::xml_document>();
    texts->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
    LngSetDocument(std::move(texts));
    TTRIPElementList rows;
    auto *curve = new TTRIPElement;
    curve->MBType = 10;
    curve->MBIndex = 2;
    curve->Popis = QStringLiteral("Office curve");
    curve->Insert(rows.First, 1);
    auto *plan = new TTRIPElement;
    plan->MBType = 13;
    plan->MBIndex = 0;
    plan->Popis = QStringLiteral("Corridor");
    plan->Insert(rows.First, 1);
    EXPECT_EQ(LevelOrCurveText(0, rows.First).remove(QRegularExpression(QStringLiteral("[.,]"))),
              QStringLiteral("00 %"));
    EXPECT_EQ(LevelOrCurveText(200, rows.First), QStringLiteral("100 %"));
    EXPECT_EQ(LevelOrCurveText(212, rows.First), QStringLiteral("Office curve"));
    EXPECT_EQ(LevelOrCurveText(213, rows.First), QString());
    EXPECT_EQ(LightValueText(30, 201, rows.First, 2, QStringLiteral("DayPlan"), false), QStringLiteral("Automatic"));
    EXPECT_EQ(LightValueText(30, 240, rows.First, 2, QStringLiteral("DayPlan"), false), QStringLiteral("240?"));
    EXPECT_EQ(LightValueText(30, 240, rows.First, 2, QStringLiteral("DayPlan"), true), QString());
    EXPECT_EQ(LightValueText(3, 1, rows.First, 2, QStringLiteral("DayPlan"), false), QStringLiteral("Corridor"));
    EXPECT_EQ(LightValueText(3, 2, rows.First, 2, QStringLiteral("DayPlan"), false), QStringLiteral("DayPlan2"));
    EXPECT_EQ(LightValueText(3, 3, rows.First, 2, QStringLiteral("DayPlan"), false), QStringLiteral("3?"));
    EXPECT_TRUE(LightValueText(7, 4, rows.First, 2, QString(), false).endsWith(QStringLiteral(" s")));
    // The value list: existing curves, automatic, 100 % and every level down to off.
    const auto choices = DayPlanValueChoices(rows.First);
    ASSERT_EQ(choices.size(), 1u + 1u + 201u);
    EXPECT_EQ(choices.front().second, 212);
    EXPECT_EQ(choices[1].second, 201);
    EXPECT_EQ(choices.back().second, 0);
    LngSetDocument(nullptr);
}
