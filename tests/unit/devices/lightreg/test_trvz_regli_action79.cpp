// The special functions of regulator links (actions 0x79 and 0x7A) without a window: the bytes
// 9-15 every special choice writes in each layout and what a record written so opens as again,
// the configuration write chosen as a user chooses it (parameter, then value), the writable
// parameters each firmware version offers and the edges of their value lists, the special mode's
// preset button, the "<" button of the value list and the execution condition.
#include "devices/lightreg/TrVzRegliAction79.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>

namespace {

using namespace RegliSpecial;
using TLayout = TTrVzRegliSpecial::TLayout;
using Bytes = std::array<uint8_t, 16>;

constexpr uint32_t kFeatures2 = 0x64001861 | 0x3007 | 0x8000000 | 0x20000; // 0x9E2xxx, firmware 1.30

class RegliSpecialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
    }
    void TearDown() override { LngSetDocument(nullptr); }

    static TTrVzRegliSpecial Special(int32_t version, uint32_t inputType = 0x01, uint32_t features = kFeatures2)
    {
        TTrVzRegliSpecial s;
        s.Context.Version = version;
        s.Context.ObjectCount = 4;
        s.Context.Features = features;
        s.Context.FWVer = 0x130;
        s.Context.SensInputType = inputType;
        return s;
    }
    static Bytes Record(int32_t fnc)
    {
        Bytes b{};
        b[8] = uint8_t(fnc);
        return b;
    }
    static std::vector<int32_t> Tail(const Bytes &b) { return {b[9], b[10], b[11], b[12], b[13], b[14], b[15]}; }
    static int32_t IndexOf(const TRegliItems &items, int32_t value)
    {
        const auto it = std::find_if(items.begin(), items.end(), [value](const auto &i) { return i.second == value; });
        return it == items.end() ? -1 : int32_t(it - items.begin());
    }
};

// Each special choice made as a user makes it: the bytes OK writes, and the same bytes again
// after the record is opened anew and written back (nothing lost on the way).
TEST_F(RegliSpecialTest, EverySpecialChoiceWritesItsBytesAndReadsThemBack)
{
    struct Case {
        const char *name;
        int32_t version;
        int32_t fnc;
        TLayout layout;
        std::function<void(TTrVzRegliSpecial &)> edit;
        std::vector<int32_t> bytes; // 9-15
    };
    const std::vector<Case> cases = {
        {"transmit requests and coupling",
         2,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.SetOnBit(0x80, true);
             s.SetOnBit(0x40, true);
             s.SetOnPir(1);
             s.SetOnOffset(2);
         },
         {0xC0, 0xC6, 0, 0, 0, 0, 0}},
        // Parameter name 1 in percent: its first row is the measured value, with apply.
        {"measured value",
         2,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) { s.ChooseParam(0x10010000); },
         {0xC0, 0x10, 0xC1, 0, 0, 0, 0}},
        // The dimm time: the plain row with its default code 47 (5 min).
        {"dimm time default",
         2,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) { s.ChooseParam(0x200E0000); },
         {0xC0, 0x20, 0x0E, 47, 0, 0, 0}},
        {"light level typed",
         2,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.ChooseParam(0x10020000);
             s.ChooseValue(0x10000000 + 160);
             s.SetApply(false);
         },
         {0xC0, 0x10, 0x02, 160, 0, 0, 0}},
        // Sender value 1 scaled in minutes, with the dimm timer reset by the special mode.
        {"sender value and mode",
         2,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.ChooseParam(0x200E0000);
             s.ChooseValue(int32_t((0xA60E3C00 & 0x3000F000) + (1 << 10)));
             s.SetModeRegli(2);
             s.SetModeTimer(0x300, 0x100);
         },
         {0xC0, 0x20, 0x0E, 0, 0, 0x02, 0x35}},
        {"automatic set-up with key byte",
         2,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.ChooseParam(0x20040007);
             s.ChooseValue(0x20000000 + 5);
         },
         {0xC0, 0x20, 0x04, 5, 0x07, 0, 0}},
        {"condition and special mode",
         2,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.SetCondition(16 + 3);
             for (int32_t i = 0; i < 5; ++i) // 0 -> 0x002 -> 0x152 -> 0x001 -> 0x0A1 -> 0x021
                 s.ModePresetClick();
         },
         {0xD3, 0, 0, 0, 0, 0x21, 0}},
        {"mode with all timers reset",
         2,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.ModePresetClick();
             s.ModePresetClick();
         },
         {0xC0, 0, 0, 0, 0, 0x52, 0x01}},
        // Firmware below 1.13 keeps no condition, mode, key byte or value source.
        {"version 1 keeps the older bytes",
         1,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.ChooseParam(0x10060000);
             s.SetCondition(0x13);
             s.SetModeRegli(3);
         },
         {0xC0, 0x10, 0xC6, 0, 0, 0, 0}},
        // Without a second-generation regulator no write is made, whatever the developer box says.
        {"version 0 writes no configuration",
         0,
         FncSpecial,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.WriteCfg = 0x20000000 | 0x0E0000;
             s.WriteCfgValue = 9;
             s.SetOnBit(0x80, true);
         },
         {0xC0, 0x80, 0, 0, 0, 0, 0}},
        {"on and off sides",
         2,
         FncSpecialOnOff,
         TLayout::Second,
         [](TTrVzRegliSpecial &s) {
             s.SetOnBit(0x40, true);
             s.SetOnPir(2);
             s.SetOffBit(0x80, true);
             s.SetOffBit(0x20, true);
             s.SetOffOffset(1);
         },
         {0xC5, 0x48, 0xA1, 0, 0, 0, 0}},
        {"first layout 0x79",
         2,
         FncSpecial,
         TLayout::First,
         [](TTrVzRegliSpecial &s) {
             s.SetOnBit(0x80, true);
             s.SetOnPir(1);
         },
         {0xA4, 0x84, 0, 0, 0, 0, 0}},
        {"first layout 0x7A",
         2,
         FncSpecialOnOff,
         TLayout::First,
         [](TTrVzRegliSpecial &s) {
             s.SetOnBit(0x40, true);
             s.SetOnOffset(1);
             s.SetOffBit(0x80, true);
             s.SetOffPir(2);
         },
         {0xA1, 0x41, 0x88, 0, 0, 0, 0}},
        {"older 0x79: eight plain bits",
         0,
         FncSpecial,
         TLayout::Older,
         [](TTrVzRegliSpecial &s) {
             s.SetOnBit(0x80, true);
             s.SetOnBit(0x20, true);
             s.SetOnBit(0x01, true);
         },
         {0xA0, 0xA1, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTrVzRegliSpecial s = Special(c.version);
        Bytes rec = Record(c.fnc);
        rec[9] = c.layout == TLayout::Second ? 0xC0 : 0x00;
        s.Load(rec, c.layout);
        c.edit(s);
        for (int32_t i = 10; i <= 15; ++i)
            rec[size_t(i)] = 0xEE; // what another action left is overwritten
        s.Write(rec, c.fnc, c.layout, c.fnc == FncSpecialOnOff && c.layout == TLayout::Second ? 0x05 : 0);
        EXPECT_EQ(Tail(rec), c.bytes);

        TTrVzRegliSpecial again = Special(c.version);
        again.Load(rec, c.layout);
        Bytes rewritten = rec;
        again.Write(rewritten, c.fnc, c.layout, rec[9] & 0x0F);
        EXPECT_EQ(Tail(rewritten), c.bytes);
        EXPECT_EQ(again.CurrentKey(), s.WriteKind() ? s.CurrentKey() : 0u);
    }
}

TEST_F(RegliSpecialTest, OtherActionsAreLeftToTheirOwnBytes)
{
    TTrVzRegliSpecial s = Special(2);
    s.SetOnBit(0x80, true);
    Bytes rec = Record(0x71);
    rec[10] = 0xB9;
    s.Write(rec, 0x71, TLayout::Second);
    EXPECT_EQ(rec[10], 0xB9);

    // In the first layout every action's coupling and offset bits reach both special sides, so
    // that a link turned into 0x79 keeps them.
    rec[9] = 0x36;
    s.Load(rec, TLayout::First);
    EXPECT_EQ(s.On, 0x06);
    EXPECT_EQ(s.Off, 0x06);
}

TEST_F(RegliSpecialTest, SecondLayoutRecordOpensWithItsWriteModeAndCondition)
{
    TTrVzRegliSpecial s = Special(2);
    // Kind 2, dimm time, sender value 1 in seconds, condition state 2, mode automatic with the
    // low timer configured and the dimm timer reset.
    const Bytes rec{0, 0, 0, 0, 0, 0, 0, 4, 0x79, 0xD2, 0x20 | 0x80, 0x0E, 0, 0, 0x21, 0x24 | 0x01};
    s.Load(rec, TLayout::Second);
    EXPECT_EQ(s.WriteKind(), 2);
    EXPECT_EQ(s.CurrentKey(), 0x200E0000u);
    EXPECT_EQ(s.WriteCfg, 0x200E2400u);
    EXPECT_EQ(s.Mode, 0x121);
    EXPECT_EQ(s.Condition(), 0x12);
    EXPECT_TRUE(s.On & 0x80);
    const TRegliItems values = s.ValueItems();
    const int32_t senderItem = IndexOf(values, int32_t(s.CurrentValue()));
    ASSERT_GE(senderItem, 0);
    EXPECT_TRUE(values[size_t(senderItem)].first.contains(" >> x 1 s"))
        << values[size_t(senderItem)].first.toStdString();
}

TEST_F(RegliSpecialTest, ParameterListFollowsTheFirmwareVersion)
{
    // Version 1 offers the kind-1 parameters with their measured and plain values only.
    TTrVzRegliSpecial v1 = Special(1);
    const TRegliItems keys1 = v1.ParamItems();
    ASSERT_FALSE(keys1.empty());
    EXPECT_EQ(keys1.front(), std::make_pair(QStringLiteral("-"), 0));
    for (const auto &k : keys1)
        EXPECT_NE((k.second >> 28) & 3, 2) << k.first.toStdString();
    EXPECT_GE(IndexOf(keys1, 0x10040000), 0);
    v1.ChooseParam(0x10020000);
    const TRegliItems values1 = v1.ValueItems();
    for (const auto &v : values1)
        EXPECT_NE(uint32_t(v.second) & FromSenderBits, FromSenderBits) << v.first.toStdString();
    EXPECT_EQ(values1.front().second, int32_t(MeasuredValue));

    // Version 2: each key once, in the order of its first row, the kind-2 ones last.
    TTrVzRegliSpecial v2 = Special(2);
    const TRegliItems keys2 = v2.ParamItems();
    const std::vector<int32_t> first{0, 0x10010000, 0x10020000, 0x10120000, 0x10220000, 0x10060000};
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(keys2[i].second, first[i]);
    EXPECT_EQ(keys2.back().second, 0x20040007);
    EXPECT_EQ(keys2.back().first, "Automatic set-up");
    EXPECT_EQ(IndexOf(keys2, 0x200E0000), int32_t(keys2.size()) - 4);
    EXPECT_EQ(keys2[size_t(IndexOf(keys2, 0x200A0000))].first, "Maximum level (%)");

    // A key no row offers is shown as it is.
    v2.WriteCfg = 0x20150033;
    const TRegliItems unknown = v2.ParamItems();
    EXPECT_EQ(unknown.back(), std::make_pair(QStringLiteral("?(0x1533)"), 0x20150033));
}

TEST_F(RegliSpecialTest, ValueListsAtTheirEdges)
{
    TTrVzRegliSpecial s = Special(2);
    s.ChooseParam(0x10020000); // name 2, light level: measured, sender (x 10 lux), codes 248-16
    TRegliItems items = s.ValueItems();
    ASSERT_EQ(items.size(), 1u + 1u + 233u);
    EXPECT_EQ(items[1].first, "value from the transmitter  \"-1\" (0-15) >> x 10 lux");
    EXPECT_EQ(items[2].second, 0x10000000 + 248);
    EXPECT_EQ(items.back().second, 0x10000000 + 16);
    EXPECT_TRUE(items.back().first.endsWith(" lux"));

    s.ChooseParam(0x200E0000); // dimm time: 255 down to 0 without 128-191
    items = s.ValueItems();
    const int32_t i255 = IndexOf(items, 0x20000000 + 255);
    ASSERT_GE(i255, 0);
    EXPECT_EQ(items[size_t(i255)].first, "permanently");
    EXPECT_EQ(IndexOf(items, 0x20000000 + 191), -1);
    EXPECT_EQ(IndexOf(items, 0x20000000 + 128), -1);
    EXPECT_GE(IndexOf(items, 0x20000000 + 192), 0);
    EXPECT_EQ(items.back().second, 0x20000000);
    EXPECT_EQ(items.back().first, "0.5 s");
    EXPECT_EQ(items[size_t(IndexOf(items, 0x20000000 + 21))].first.endsWith(" s"), false);
    EXPECT_EQ(items[size_t(IndexOf(items, 0x20000000 + 20))].first.endsWith(" s"), true);

    s.ChooseParam(0x200A0000); // maximum level 255-128: 100 % down to 36.5 %
    items = s.ValueItems();
    EXPECT_EQ(items[size_t(IndexOf(items, 0x20000000 + 255))].first, LevelToStr(200));
    EXPECT_EQ(items.back().second, 0x20000000 + 128);
    EXPECT_EQ(items.back().first, LevelToStr(73));

    // Offsets: +50 % .. -50 %, and with level references the two fixed items.
    s.ChooseParam(0x10040000);
    items = s.ValueItems();
    EXPECT_EQ(items[size_t(IndexOf(items, 0x10000000 + 100))].first, "+" + LevelToStr(100));
    EXPECT_EQ(items[size_t(IndexOf(items, 0x10000000 + 0x80 + 100))].first, "-" + LevelToStr(100));
    EXPECT_EQ(items.back().second, 0x10000000 + 0xFF);
    TTrVzRegliSpecial noRefs = Special(2, 0x01, kFeatures2 & ~LightReg::FeatLevelRefs);
    noRefs.ChooseParam(0x10040000);
    EXPECT_EQ(IndexOf(noRefs.ValueItems(), 0x10000000 + 0xFE), -1);

    // Levels: the regulator outputs first (four regulators here), not for the minimum level.
    s.ChooseParam(0x10010000);
    items = s.ValueItems();
    EXPECT_EQ(IndexOf(items, 0x10000000 + 215), 2);
    EXPECT_EQ(IndexOf(items, 0x10000000 + 208), 9);
    s.ChooseParam(0x20090000);
    items = s.ValueItems();
    EXPECT_EQ(IndexOf(items, 0x20000000 + 208), -1);
    EXPECT_EQ(items.back().second, 0x20000000);

    // Curves by the element's objects: four regulators (7 objects) offer four curve pairs.
    s.Context.ObjectCount = 7;
    s.ChooseParam(0x10120000);
    items = s.ValueItems();
    EXPECT_EQ(items.size(), 1u + 8u);
    EXPECT_EQ(items[1].second, 0x10000000 + 6);
    EXPECT_EQ(items.back().second, 0x10000000 + 1);

    // Automatic set-up: 7 down to 0; older firmware has no dimming variant.
    s.ChooseParam(0x20040007);
    s.Context.FWVer = 0x12F;
    items = s.ValueItems();
    EXPECT_EQ(items[size_t(IndexOf(items, 0x20000000 + 3))].first, "3:  reserve");
    EXPECT_EQ(items.back().first, "0: full set-up");
}

TEST_F(RegliSpecialTest, SenderValuesFollowTheSendersInputType)
{
    struct Case {
        uint32_t inputType;
        std::vector<int32_t> numbers;
    };
    const std::vector<Case> cases = {
        {0x400, {1, 3}}, {0x800, {1, 3}}, {0x200, {1, 2, 3}}, {0x100, {1, 2}}, {0x01, {1}}, {0x600, {1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inputType);
        TTrVzRegliSpecial s = Special(2, c.inputType);
        s.Context.SenderText = [](int32_t n) { return n == -2 ? QStringLiteral("Level") : QString(); };
        s.ChooseParam(0x20090000); // minimum level: from the sender, then levels
        const TRegliItems items = s.ValueItems();
        std::vector<int32_t> numbers;
        for (const auto &i : items)
            if ((uint32_t(i.second) & FromSenderBits) != 0)
                numbers.push_back((i.second >> 10) & 3);
        EXPECT_EQ(numbers, c.numbers);
        if (c.inputType == 0x400) {
            EXPECT_EQ(items[1].first, "value from the transmitter  \"Level\" - lowest byte (0-255)");
        }
    }
}

TEST_F(RegliSpecialTest, ValueMissingFromTheListIsShownAsItIs)
{
    TTrVzRegliSpecial s = Special(2);
    s.ChooseParam(0x10020000);
    s.ChooseValue(0x10000000 + 16);
    s.WriteCfgValue = 3; // below the lowest light code offered
    const TRegliItems items = s.ValueItems();
    EXPECT_EQ(items.back(), std::make_pair(QStringLiteral("?(10000003)"), 0x10000003));
}

TEST_F(RegliSpecialTest, PresetButtonsStepThroughTheirValues)
{
    // The special mode: twelve words, then 0 again; bit 3 and bits 15-10 are kept.
    TTrVzRegliSpecial s = Special(2);
    s.Mode = 0x0408;
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 12; ++i) {
        s.ModePresetClick();
        seen.push_back(s.Mode & ModeBits);
        EXPECT_EQ(s.Mode & 0xFC08, 0x0408);
    }
    const std::vector<int32_t> cycle{0x002, 0x152, 0x001, 0x0A1, 0x021, 0x150, 0x0A0, 0x020, 0x003, 0x004, 0x005, 0};
    EXPECT_EQ(seen, cycle);
    EXPECT_EQ(NextModePreset(0x155), 0);

    // Time codes from the default 5 min: the shortest code, the two sender values, the longest
    // code, then 60, 30, 15, 10 and 5 minutes again.
    s.ChooseParam(0x200E0000);
    const TRegliItems times = s.ValueItems();
    int32_t current = IndexOf(times, s.CurrentValue());
    std::vector<uint32_t> values;
    for (int32_t i = 0; i < 9; ++i) {
        current = s.PresetTarget(times, current);
        values.push_back(uint32_t(times[size_t(current)].second));
    }
    EXPECT_EQ(values, (std::vector<uint32_t>{0x20000000, 0x20002400, 0x20003400, 0x200000FF, 0x20000076, 0x2000005F,
                                             0x2000004B, 0x20000041, 0x2000002F}));
    std::vector<int32_t> codes;

    // Light codes from 248: 1024, 512, 256, 200 and 10 lux, then the last code.
    s.ChooseParam(0x10020000);
    const TRegliItems light = s.ValueItems();
    current = IndexOf(light, 0x10000000 + 248);
    codes.clear();
    for (int32_t i = 0; i < 6; ++i) {
        current = s.PresetTarget(light, current);
        codes.push_back(light[size_t(current)].second & 0xFF);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{192, 176, 160, 153, 84, 16}));

    // Other types move by a quarter of the plain values.
    s.ChooseParam(0x10010000);
    const TRegliItems levels = s.ValueItems();
    const int32_t i0 = 2; // after the measured and the sender value: outputs, then levels
    const int32_t step = (int32_t(levels.size()) - i0) / 4;
    EXPECT_EQ(s.PresetTarget(levels, i0), i0 + step);
    EXPECT_EQ(s.PresetTarget(levels, i0 + step), i0 + 2 * step);
    EXPECT_EQ(s.PresetTarget(levels, int32_t(levels.size()) - 2), int32_t(levels.size()) - 1);
    EXPECT_EQ(s.PresetTarget(levels, int32_t(levels.size()) - 1), 0);
    EXPECT_EQ(s.PresetTarget(levels, 0), 1);
}

TEST_F(RegliSpecialTest, KindBoxesAndParameterChoice)
{
    TTrVzRegliSpecial s = Special(1);
    s.SetKindBoxes(false, true); // kind 2 is above version 1
    EXPECT_EQ(s.WriteCfg, 0x10010000u);
    s.ChooseParam(0x10060000);
    const uint32_t chosen = s.WriteCfg;
    s.SetKindBoxes(true, false); // the same kind: nothing changes
    EXPECT_EQ(s.WriteCfg, chosen);
    s.SetKindBoxes(false, false);
    EXPECT_EQ(s.WriteCfg & KindMask, 0u);
    EXPECT_EQ(s.CurrentKey(), 0u);

    // The apply box belongs to the percent and light parameters of kind 1, not to kind 2.
    TTrVzRegliSpecial v2 = Special(2);
    v2.ChooseParam(0x10020000);
    EXPECT_TRUE(v2.ApplyOffered());
    EXPECT_TRUE(v2.Apply());
    v2.ChooseParam(0x200F0000);
    EXPECT_FALSE(v2.ApplyOffered());
    EXPECT_EQ(v2.WriteCfgValue, 75);
    v2.ChooseParam(0);
    EXPECT_EQ(v2.WriteCfg, 0u);
    EXPECT_TRUE(v2.ValueItems().empty());
}

TEST_F(RegliSpecialTest, ConditionRowAndTexts)
{
    TTrVzRegliSpecial s = Special(2, 0x01);
    EXPECT_FALSE(s.ConditionShown());
    s.SetCondition(0x15);
    // A condition on a sender without state numbers can never hold: shown, with a warning.
    EXPECT_TRUE(s.ConditionShown());
    EXPECT_TRUE(s.ConditionWarning());
    s.SetCondition(0x05); // bit 4 clear: no condition
    EXPECT_EQ(s.Condition(), 0);

    s.Context.SensInputType = 0x100;
    s.Context.SenderText = [](int32_t n) { return n == -1 ? QStringLiteral("Button") : n == 2 ? "B3" : QString(); };
    EXPECT_TRUE(s.ConditionShown());
    EXPECT_FALSE(s.ConditionWarning());
    const TRegliItems items = s.ConditionItems();
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(items[0], std::make_pair(QStringLiteral("always"), 0));
    EXPECT_EQ(items[3], std::make_pair(QStringLiteral("when \"Button\" is B3"), 18));
    EXPECT_EQ(items[16], std::make_pair(QStringLiteral("when \"Button\" is (15)"), 31));

    EXPECT_EQ(SpecialModeText(0), "-");
    EXPECT_EQ(SpecialModeText(0x152), "Off / reset / reset / reset");
    EXPECT_EQ(SpecialModeText(-1), "Mode / Dimming time / Normal-level time / Low-level time");
    EXPECT_EQ(SpecialParamText(0x20110022), "0x1122");
}

} // namespace
