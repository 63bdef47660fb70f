// The light-regulation helpers: feature words by device code and firmware, the time-code table
// and its texts and lists, level and reference codes, the wanted-value text.
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVz2Element.h"
#include "unit/model_test_util.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Texts the helpers look up by element name, so the expected strings below must match them. It
// holds names for curve 1 only, while the tests expect "Curve 3 L" and "Curve 4 L", so the number
// in those texts has to come from the code under test.
const char kDoc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language Code="EN">
  <Regli>
    <Control><SetXXXTime0>keep</SetXXXTime0><SetXXXTime1>reset</SetXXXTime1><SetXXXTime2>device</SetXXXTime2>
      <SetXXXTime3>new</SetXXXTime3></Control>
    <State><Out1>Out A</Out1><Out2>Out B</Out2></State>
    <Config><Curve1N>Curve 1 N</Curve1N><Curve1L>Curve 1 L</Curve1L><TimePermanently>forever</TimePermanently></Config>
  </Regli>
</Language>)";

// Puts the helpers' two process-wide inputs, the language document and the default locale, into a
// known state before each test, so expected texts don't depend on the machine or on tests run
// earlier.
class LightRegCodingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        // A fatal failure here ends SetUp before the document is installed, and GoogleTest then
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(doc->load_string(kDoc));
        // The move hands the document over, so doc is empty afterwards and must not be used below.
        LngSetDocument(std::move(doc));
        QLocale::setDefault(QLocale::c());
    }
    // The language document is global, so it is dropped here to keep these texts out of tests that
    // run later.
    void TearDown() override { LngSetDocument(nullptr); }
};

} // namespace

// Each expected word is built as a base word for the firmware version, OR-ed with the bits of the
// device range, with the bits a rule removes masked off last. The base changes at 265 (0x4000
// gives way to 0x800) and at 296 (bit 30 is added). The parentheses before "& ~" matter, because &
// binds tighter than | and would otherwise clear the bit in the last operand only.
TEST_F(LightRegCodingTest, FeatureWordsByDeviceCodeAndFirmware)
{
    // The rows sit on both sides of a border where they can: 0xDB7FFF still has a word and
    // 0xDB8000 has none, and 0x070010, 0x070110 and 0x070800 share a top byte but give three
    // different results.
    struct Case {
        int32_t id, fwVer, fwVar, fw2Ver;
        uint32_t word;
    } cases[] = {
        // The three base words at their borders (0x99 is S, with the rules L and C101).
        {0x990010, 264, 0, 0, 0x24005061u | 0x1B099u},
        {0x990010, 265, 0, 0, 0x24001861u | 0x1B099u},
        {0x990010, 295, 0, 0, 0x24001861u | 0x1B099u},
        {0x990010, 296, 0, 0, 0x64001861u | 0x1B099u},
        // Rule L: no LCS below version 16; rule C101: no CORRSUN above 306 with variant 101.
        {0x980010, 15, 0, 0, (0x24005061u | 0x1B099u) & ~0x2000u},
        {0x9A0010, 307, 101, 0, (0x64001861u | 0x1B099u) & ~0x8000u},
        {0xDA0010, 306, 101, 0, 0x64001861u | 0x1B099u},
        {0x070010, 300, 0, 0, 0x64001861u | 0x1B099u | 0x2u},
        {0x070110, 300, 0, 0, (0x64001861u | 0x3000u) & ~0xFFu},
        {0x9D0010, 300, 0, 0, (0x64001861u | 0x3000u) & ~0xFFu},
        {0x9B0010, 300, 0, 0, 0x64001861u | 0x3007u | 0x20000u},
        // Four regulators (bit 26) except the two-regulator ranges, which refer to one (bit 24).
        {0x9E2010, 300, 0, 0, 0x64001861u | 0x3007u | 0x8000000u | 0x20000u},
        {0x9E3010, 300, 0, 0, (0x64001861u | 0x3007u | 0x8000000u | 0x20000u | 0x1000000u) & ~0x4000000u},
        {0x9F7FFF, 300, 0, 0, (0x64001861u | 0x3007u | 0x8000000u | 0x20000u | 0x1000000u) & ~0x4000000u},
        {0x1C4010, 300, 0, 0, 0x21E57u},
        {0x1C1010, 300, 0, 0, 0u},
        {0x920010, 300, 0, 0, 0x64001861u | 0x1B099u | 0x8000000u},
        // Rule C103: CORRSUN only with variant 103.
        {0x930010, 300, 103, 0, 0x64001861u | 0x1B099u | 0x8000000u},
        {0x930010, 300, 0, 0, (0x64001861u | 0x1B099u | 0x8000000u) & ~0x8000u},
        {0x940010, 300, 0, 1071, 0x110101F1u},
        {0x950010, 300, 0, 1072, 0x110101F9u},
        {0x960010, 300, 0, 0, 0x110101FBu},
        {0x970010, 300, 0, 0, 0x11010171u},
        {0xD40010, 300, 103, 0, ((0x64001861u | 0x1B099u) & ~0x4000000u) | 0x2000000u},
        {0xDB7FFF, 300, 0, 0, 0x23867u},
        {0xDB8000, 300, 0, 0, 0u},
        {0x070800, 300, 0, 0, 0u},
        {0x320010, 300, 0, 0, 0u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.id, 16).toStdString() + " fw " + std::to_string(c.fwVer));
        EXPECT_EQ(LightRegFeaturesOf(c.id, c.fwVer, c.fwVar, c.fw2Ver), c.word);
    }
}

// Checks the path from an element to its word: device code from ID, firmware version from base
// memory, then the optional mask in the second argument.
TEST_F(LightRegCodingTest, FeatureWordOfAnElementReadsItsBaseMemory)
{
    EXPECT_EQ(LightRegFeatures(nullptr), 0u);
    TZRF8ElementTRVZ2 e;
    e.ID = 0x9E3010;
    e.ArrayIdent = ElementList::Real;
    e.CMDIMode = CMDIModes::Normal;
    // The memory is filled and marked as read before GetFWParams runs, since the version comes
    // from bytes 14 and 15, high byte first.
    e.MemBase.Mem.assign(40, 0);
    e.MemBase.Mem[14] = 0x01; // version 0x128 = 296
    e.MemBase.Mem[15] = 0x28;
    e.MemBase.Length = 40;
    e.MemBase.State = MemState::Read;
    e.GetFWParams(true);
    // 0x9E3010 lies in a two-regulator range, so of the two bits asked for only FeatOneQW remains;
    // the word's other bits are masked away.
    EXPECT_EQ(LightRegFeatures(&e, LightReg::FeatOneQW | LightReg::FeatFourQW), LightReg::FeatOneQW);
    EXPECT_EQ(LightRegFeatures(&e, LightReg::FeatLevelRefs), LightReg::FeatLevelRefs); // 296 and above
}

TEST_F(LightRegCodingTest, FeatureNamesInBitOrder)
{
    EXPECT_EQ(LightRegFeatureNames(0), QString());
    // Names follow from the lowest bit up, and a bit without a name appears as its number, here
    // 31.
    EXPECT_EQ(LightRegFeatureNames(0x1u | 0x1000u | 0x20000000u | 0x80000000u),
              QStringLiteral("[PIREN0][LIGHT2][R2][31]"));
}

TEST_F(LightRegCodingTest, TimeTableAndSecondsToCode)
{
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(0), 0.5);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(11), 12);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(21), 60);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(33), 120);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(34), 130);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(63), 540);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(85), 1200);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(111), 2760);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(118), 3600);
    EXPECT_DOUBLE_EQ(RegliTimeSeconds(127), 6300);
    // Times must rise strictly with the code, or finding a code for a number of seconds would be
    // ambiguous.
    for (int32_t c = 1; c < 128; ++c)
        EXPECT_GT(RegliTimeSeconds(c), RegliTimeSeconds(c - 1)) << c;
    // A time between two codes goes up to the longer one: 900 s is code 75, 901 s already 76.
    // Beyond the table's 6300 s the result stays at 127, and a second argument of 12 lifts the
    // answer for 0.2 s from 0 to 12.
    EXPECT_EQ(RegliSecondsToCode(900), 75);
    EXPECT_EQ(RegliSecondsToCode(901), 76);
    EXPECT_EQ(RegliSecondsToCode(7000), 127);
    EXPECT_EQ(RegliSecondsToCode(0.2), 0);
    EXPECT_EQ(RegliSecondsToCode(0.2, 12), 12);
}

TEST_F(LightRegCodingTest, TimeCodeTextsAtTheTableEdges)
{
    // In the rows with flags 0x0300 or 0xFF00 the flags mark the value bits that hold the mode: 0
    // keep, 1 reset, 2 device, 3 a new time in the low byte. So 0x0205 reads "device" whatever its
    // low byte says, while 0x030C shows code 12, 15 s. In 0x5505 each bit pair of the high byte is
    // 1, hence "reset".
    struct Case {
        int32_t value;
        uint16_t flags;
        bool extended;
        const char *text;
    } cases[] = {
        {0, 0, false, "- s"},
        {1, 0, false, "1 s"},
        {21, 0, false, "1 min"},
        {118, 0, false, "1 h"},
        {126, 0, false, "1:40:00"},
        {127, 0, false, "1:45:00"},
        {127, 0x80, false, "> 1:40:00"}, // the longest time shown as "more than"
        {127, 0xA0, true, "1:45:00"},    // ... but not when the extended codes follow it
        {128, 0x20, true, "5 s"},        // ten times code 0
        {254, 0x20, true, "16:40:00"},   // ten times code 126: 60,000 s
        {254, 0, false, "1:40:00"},      // without extended codes only the low seven bits count
        {255, 0x20, true, "forever"},
        {255, 0xA0, true, "> 16:40:00"},
        {0x0302, 0x0001, false, "device"}, // a mode list: bits 1-0 name the entry
        {0x0000, 0x0300, false, "keep"},
        {0x0105, 0x0300, false, "reset"},
        {0x5505, 0xFF00, false, "reset"},
        {0x0205, 0x0300, false, "device"},
        {0x030C, 0x0300, false, "15 s"}, // a new time
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " flags " + std::to_string(c.flags));
        EXPECT_EQ(RegliTimeCodeText(c.value, c.flags, c.extended), QString::fromUtf8(c.text));
    }
}

TEST_F(LightRegCodingTest, TimeListsAndTheirCopiesForAnotherSlot)
{
    const TRegliItems items = RegliTimeItems(0x370, true);
    // The 182 entries are "forever" at index 0, extended codes 254 to 195 at 1-60, plain codes 127
    // to 10 at 61-178 and the three modes without a time at 179-181. Codes 128 to 194 are left
    // out.
    ASSERT_EQ(items.size(), size_t(1 + 60 + 118 + 3));
    EXPECT_EQ(items.front().second, 0x300 + 255);
    EXPECT_EQ(items[1].second, 0x300 + 254);
    EXPECT_EQ(items[60].second, 0x300 + 195);
    EXPECT_EQ(items[61].second, 0x300 + 127);
    EXPECT_EQ(items[61].first, QStringLiteral("1:45:00")); // in a list, code 127 is its own time
    EXPECT_EQ(items[178].second, 0x300 + 10);
    EXPECT_EQ(items[179].second, 0x200);
    EXPECT_EQ(items[180].second, 0x100);
    EXPECT_EQ(items[181].second, 0);
    EXPECT_EQ(items[179].first, QStringLiteral("device"));
    EXPECT_EQ(items[180].first, QStringLiteral("reset"));
    EXPECT_EQ(items[181].first, QStringLiteral("keep"));

    // Without the extended codes the 0x60 bits are dropped: codes 127-1, then 0, no slot items.
    const TRegliItems plain = RegliTimeItems(0x7C, false);
    ASSERT_EQ(plain.size(), size_t(128));
    EXPECT_EQ(plain.front().second, 127);
    EXPECT_EQ(plain.back().second, 0);

    // Copied for the slot of bits 15-14: new time, configured, reset and no change follow.
    const TRegliItems copy = CopyRegliTimeItems(items, 0xC070);
    // Only the mode bits move, from 9-8 to 15-14, while texts, order and the low byte stay: 0x3FF
    // becomes 0xC0FF and 0x200 becomes 0x8000.
    ASSERT_EQ(copy.size(), items.size());
    EXPECT_EQ(copy[0].second, 0xC000 + 255);
    EXPECT_EQ(copy[0].first, items[0].first);
    EXPECT_EQ(copy[179].second, 0x8000);
    EXPECT_EQ(copy[180].second, 0x4000);
    EXPECT_EQ(copy[181].second, 0);
    EXPECT_EQ(CopyRegliTimeItems(items, 0x70)[5].second, items[5].second); // no slot bits: unchanged
}

TEST_F(LightRegCodingTest, LevelCodesListsAndWantedValues)
{
    // References come in pairs per regulator: the offset from the first code, halved, plus one is
    // the number, and the odd code is the second of the pair. For 215 that is 7 / 2 + 1 = 4,
    // output B. Without reference support the code is shown in hex, 208 as #D0.
    struct Case {
        int32_t code;
        bool refs;
        const char *text;
    } cases[] = {
        {208, true, "[1] Out A"},    {215, true, "[4] Out B"},    {216, true, "Curve 1 N"}, {223, true, "Curve 4 L"},
        {232, true, "Curve 1 Next"}, {239, true, "Curve 4 Lext"}, {252, true, "REG"},       {208, false, "#D0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RegliLevelCodeText(c.code, c.refs), QString::fromUtf8(c.text)) << c.code;
    EXPECT_EQ(RegliLevelCodeText(100, true), LevelToStr(100));

    const uint32_t four = LightReg::FeatLevelRefs | LightReg::FeatFourQW;
    const TRegliItems outputs = RegliLevelItems(7, four);
    // Four regulators with two outputs each give 8 references, listed before the plain levels 200
    // down to 0.
    ASSERT_EQ(outputs.size(), size_t(8 + 201));
    const int32_t expectOut[] = {215, 214, 213, 212, 211, 210, 209, 208};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(outputs[i].second, expectOut[i]);
    EXPECT_EQ(outputs[8].second, 200);
    EXPECT_EQ(outputs.back().second, 0);
    const TRegliItems curves = RegliLevelItems(8, LightReg::FeatLevelRefs | LightReg::FeatOneQW);
    // One regulator leaves two curves of each kind, the "ext" pair 232-233 ahead of 216-217, and
    // no plain levels follow.
    ASSERT_EQ(curves.size(), size_t(4));
    EXPECT_EQ(curves[0].second, 232);
    EXPECT_EQ(curves[1].second, 233);
    EXPECT_EQ(curves[2].second, 216);
    EXPECT_EQ(curves[3].second, 217);
    EXPECT_EQ(RegliLevelItems(12, LightReg::FeatFourQW).size(), size_t(0)); // references need bit 30

    // Byte 3: bits 7-6 the normal kind, bits 5-4 the low kind.
    EXPECT_EQ(RegliWantedValueText(0x60, 0, 5, 0), QStringLiteral("-"));
    // The second argument selects which kind bits apply: 1 takes bits 5-4, 2 takes bits 7-6. Here
    // 0x10 gives kind 1, a curve, and value 5 is 5 / 2 + 1 = 3, odd, so "Curve 3 L".
    EXPECT_EQ(RegliWantedValueText(0x10, 1, 5, 0), QStringLiteral("Curve 3 L"));
    // The same byte read through bits 7-6 is kind 0, a light value in lux. Kind 2 is a level,
    // named as a reference only with FeatLevelRefs, and kind 3 a bare number.
    EXPECT_EQ(RegliWantedValueText(0x10, 2, 0x40, 0), Float8ToStr(0x40) + QStringLiteral(" lx"));
    EXPECT_EQ(RegliWantedValueText(0x80, 2, 210, LightReg::FeatLevelRefs), QStringLiteral("[2] Out A"));
    EXPECT_EQ(RegliWantedValueText(0x80, 2, 210, 0), LevelToStr(210));
    EXPECT_EQ(RegliWantedValueText(0xC0, 2, 77, 0), QStringLiteral("77"));
    // With 3 the value is a level although both kind fields are 0, which would otherwise mean lux.
    EXPECT_EQ(RegliWantedValueText(0x00, 3, 100, 0), LevelToStr(100));
}
