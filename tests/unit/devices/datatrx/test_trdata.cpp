// The data transceiver without windows: value texts in both directions, the records of its
// configuration memory byte for byte, the memory that overflows, the DATA presets, and the
// element's operations on catalogue devices (sender words, kinds, links, windows).
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/Codings.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devices/datatrx/TRDataElement.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/SensPanelModel.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <bit>
#include <gtest/gtest.h>

namespace {

// Checks the data transceiver from plain value conversions up to whole elements, each layer
// building on the one before. Values travel as raw 32-bit patterns tagged with a type number, and
// a FLOAT is carried as its bits, which this helper supplies. Variables and messages become
// records in a chain, and the chain is encoded into a configuration memory and decoded again. The
// element tests fill such a memory first and then let the element derive sender words, links and
// notes from it. The random source and the link window opener are hooks that outlive a call, so
// the tests that set them also take them back.
uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

// The "%" in VarTypeStringN is a placeholder for the string's length, so type 7 reads "STRING[7]".
// The expected texts in the tests below are spelled exactly as here and change together with it.
const char *kTexts = R"(<Language><ObjData>
  <Variables><VarType28>UINT32</VarType28><VarType29>MSGID</VarType29><VarType30>INT32</VarType30>
    <VarType31>FLOAT</VarType31><VarType1>CHAR</VarType1><VarTypeStringN>STRING[%]</VarTypeStringN></Variables>
  <Config><TxSourceNone>none</TxSourceNone></Config>
  <Control><ValueIndexNoDef>undefined</ValueIndexNoDef><MsgUnknownIndex>unknown</MsgUnknownIndex>
    <MsgSendByCfg>by cfg</MsgSendByCfg><MsgSendDelayNone>no delay</MsgSendDelayNone>
    <MsgSendDelay>Delay</MsgSendDelay></Control>
  <Msgs><MakroDefault>default</MakroDefault><TxH2>H2 title</TxH2></Msgs>
</ObjData></Language>)";

class TrDataTexts : public ::testing::Test {
protected:
    pugi::xml_document doc;
    // A fatal assertion in SetUp keeps the test body from running, so no test looks up texts in an
    // empty document.
    void SetUp() override { ASSERT_TRUE(doc.load_string(kTexts)); }
};

// ---- values ----

TEST(TrDataValues, TextToValueClampsHexAndFallsBackToTheKindsDefault)
{
    // The kind only decides what a text that fails to parse is replaced with: for UINT32, kind 30
    // gives 4294967295 and kind 12 gives 10. In the rows that parse, the value comes from the text
    // alone.
    struct Case {
        int32_t type;
        const char *text;
        int32_t kind;
        uint32_t value;
        bool parsed;
    };
    // Numbers out of range are clamped to the type, so "300" as MSGID gives 255 and "3000000000"
    // as INT32 gives 2147483647. A negative UINT32 is the exception and counts as not parsed.
    // After "#" the digits are the raw bits, also for FLOAT, where "#3F800000" is 1.0. A FLOAT
    // takes a decimal comma as well as a point.
    const Case cases[] = {
        {29, "300", 10, 255, true},
        {29, "-1", 10, 0, true},
        {29, "#FF", 10, 255, true},
        {29, "abc", 31, 1, false},
        {28, "no number", 30, 4294967295u, false},
        {28, "-5", 12, 10, false}, // a negative UINT32 takes the default
        {28, "99999999999", 10, 4294967295u, true},
        {28, "#FFFFFFFF", 10, 4294967295u, true},
        {28, "#12345678", 10, 0x12345678, true},
        {28, "#", 30, 4294967295u, false},
        {28, "#FFFFFFFFFFFFFFFFF", 10, 0, false}, // wider than 64 bits
        {30, "3000000000", 10, 2147483647, true},
        {30, "-3000000000", 10, 0x80000000u, true},
        {30, "-42", 10, uint32_t(-42), true},
        {30, "x", 24, 0x80000000u, false},
        {31, "#3F800000", 10, bitsOf(1.0f), true},
        {31, "1,5", 10, bitsOf(1.5f), true},
        {31, "-2.25", 10, bitsOf(-2.25f), true},
        {31, "no number", 30, bitsOf(10000.0f), false},
        {31, "#zz", 30, bitsOf(10000.0f), false}, // not the UINT32 default, whose bits are no float
        {31, "1e40", 20, 0, false},               // beyond a single
    };
    for (const Case &c : cases) {
        // A start value that no row expects shows up if the function leaves the output unwritten.
        uint32_t v = 0xDEADBEEF;
        // Starting from the opposite of the expected flag makes a call that never sets it fail.
        bool parsed = !c.parsed;
        // The return value and the flag say different things: true means the type is numeric and a
        // value was written, even when the text was unusable and the default was taken.
        EXPECT_TRUE(TrDataTextToValue(v, c.type, QString::fromUtf8(c.text), c.kind, &parsed)) << c.text;
        EXPECT_EQ(v, c.value) << c.type << " " << c.text;
        EXPECT_EQ(parsed, c.parsed) << c.type << " " << c.text;
    }
    // A string type is no number: the value stays.
    uint32_t v = 7;
    // Set to true beforehand, so the refusal has to clear the flag itself although it leaves the
    // value alone.
    bool parsed = true;
    EXPECT_FALSE(TrDataTextToValue(v, 5, QStringLiteral("12"), 10, &parsed));
    EXPECT_EQ(v, 7u);
    EXPECT_FALSE(parsed);
}

TEST(TrDataValues, ValueTextsOfEachType)
{
    // The zero in the middle must neither end the text nor vanish: it shows as "!" in plain text
    // and as 00 in hex.
    const uint8_t abc[3] = {'A', 0, 'C'};
    EXPECT_EQ(TrDataValueToText(3, abc, 3, false), "A!C");
    EXPECT_EQ(TrDataValueToText(3, abc, 2, false), "?"); // too few bytes
    EXPECT_EQ(TrDataValueToText(3, abc, 3, true), "41 00 43");
    EXPECT_EQ(TrDataValue32ToText(0xFFFFFFFF, 28, false), "4294967295");
    EXPECT_EQ(TrDataValue32ToText(0xFFFFFFFF, 30, false), "-1");
    EXPECT_EQ(TrDataValue32ToText(0x0000002A, 29, false), "42");
    EXPECT_EQ(TrDataValue32ToText(0x12AB00FF, 30, true), "12 AB 00 FF");
    EXPECT_EQ(TrDataValue32ToText(bitsOf(1.0f), 31, false), FloatToStrAuto8(1.0));
    // The bytes are taken from the high end of the word, so type 2 uses 0x41 and 0x42 and drops
    // 0x43 and 0x44.
    EXPECT_EQ(TrDataValue32ToText(0x41424344, 2, false), "AB"); // a string's own length
    EXPECT_EQ(TrDataValue32ToText(1, 25, false), "?");          // not a variable type

    // Parsing what was written gives the value back.
    for (uint32_t raw : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        // The raw values sit on both sides of the sign bit. 0x80000000 is written as -2147483648
        // for INT32 but as 2147483648 for UINT32, and either text must lead back to the same bits.
        uint32_t back = 0;
        TrDataTextToValue(back, 30, TrDataValue32ToText(raw, 30, false), 10);
        EXPECT_EQ(back, raw);
        TrDataTextToValue(back, 28, TrDataValue32ToText(raw, 28, false), 10);
        EXPECT_EQ(back, raw);
    }
}

TEST(TrDataValues, LimitsAndRanges)
{
    // Limits come back as raw bits whatever the type, so a FLOAT limit has to be compared with a
    // bit pattern and not with a number. A string type has no limits and gives 0.
    EXPECT_EQ(TrDataVarLimit(28, 30), 4294967295u);
    EXPECT_EQ(TrDataVarLimit(29, 30), 255u);
    EXPECT_EQ(TrDataVarLimit(30, 30), 2147483647u);
    EXPECT_EQ(TrDataVarLimit(31, 30), bitsOf(10000.0f));
    EXPECT_EQ(TrDataVarLimit(30, 24), 0x80000000u);
    EXPECT_EQ(TrDataVarLimit(31, 24), bitsOf(-100000.0f));
    EXPECT_EQ(TrDataVarLimit(31, 10), 0u);
    EXPECT_EQ(TrDataVarLimit(5, 30), 0u);

    // The bits 0xFFFFFFFB are -5 as INT32, which lies within -10 to 10. The next line reads the
    // same bits as UINT32, 4294967291, far above 10.
    EXPECT_TRUE(TrDataValueInRange(30, uint32_t(-5), uint32_t(-10), false, 10));
    EXPECT_FALSE(TrDataValueInRange(28, uint32_t(-5), 0, false, 10)); // unsigned
    // FLOAT bounds must be compared as floats. As integers the bits of -1.5 (0xBFC00000) are
    // smaller than those of -2.0 (0xC0000000), and the value would be refused.
    EXPECT_TRUE(TrDataValueInRange(31, bitsOf(-1.5f), bitsOf(-2.0f), false, bitsOf(0.0f)));
    EXPECT_FALSE(TrDataValueInRange(31, 0, bitsOf(1.0f), true, bitsOf(-1.0f)));
    EXPECT_FALSE(TrDataValueInRange(5, 1, 0, false, 2));
}

TEST_F(TrDataTexts, TypeNamesParamTextsAndReferences)
{
    EXPECT_EQ(TrDataVarTypeName(&doc, 31), "FLOAT");
    EXPECT_EQ(TrDataVarTypeName(&doc, 1), "CHAR");
    EXPECT_EQ(TrDataVarTypeName(&doc, 7), "STRING[7]");
    EXPECT_EQ(TrDataVarTypeName(&doc, 24), "?");

    // Types offered by a device whose variables hold at most 4 bytes; the strings 2-4 by their
    // shared name, the string of one byte by its own.
    EXPECT_EQ(TrDataOfferedVarTypes(&doc, 4), (std::vector<int32_t>{30, 31, 29, 28, 1, 2, 3, 4}));
    // UINT32, INT32 and FLOAT need four bytes, so one byte leaves just MSGID and the string of
    // length 1.
    EXPECT_EQ(TrDataOfferedVarTypes(&doc, 1), (std::vector<int32_t>{29, 1}));
    // The four numeric types plus the strings of length 1 to 19 make 23.
    EXPECT_EQ(TrDataOfferedVarTypes(&doc, 19).size(), 23u);

    // The control flag changes how special values read. For parameter 2 the value 255 is "by cfg"
    // with the flag and 25.5 s without it, and the value -1 asks for the parameter's title.
    struct Case {
        int32_t param, value;
        bool control;
        const char *text;
    };
    // Parameter 0 is stored one lower than it is shown, so 0 reads "1 x" and 255 reads "256 x".
    // Parameter 2 counts tenths of a second: 15 gives "1.5 s".
    const Case cases[] = {
        {0, 0, false, "1 x"},      {0, 255, false, "256 x"}, {1, 0, false, "-"},         {1, 20, false, "20 ms"},
        {2, 0, false, "no delay"}, {2, 15, false, "1.5 s"},  {2, 255, true, "by cfg"},   {2, 255, false, "25.5 s"},
        {3, 254, false, "255 x"},  {3, 255, false, "(255)"}, {3, 255, true, "by cfg"},   {4, 0, false, "-"},
        {5, 7, false, "0.7 s"},    {6, 200, false, "200"},   {2, -1, false, "H2 title"}, {2, -1, true, "Delay"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrDataTxParamText(&doc, c.param, c.value, c.control), c.text) << c.param << " " << c.value;

    // The last argument of TrDataRecordRefText picks the form: 1 and 2 add the type name, 3 leaves
    // it out, and each has its own text for index 0. A negative index names the same record with a
    // colon in front, and an index without a record is "undefined".
    TZRF8CfgRecList chain;
    TZRF8CfgRecord *var = TZRF8CfgRecList::AddRec(chain, 3, 10);
    TTrDataVariable v;
    v.Type = 31;
    v.Name = QStringLiteral("Temp");
    TrDataWriteVariable(*var, v);
    EXPECT_EQ(TrDataRecordRefText(&doc, chain, 1, 1), "1 - Temp (FLOAT)");
    EXPECT_EQ(TrDataRecordRefText(&doc, chain, -1, 2), ":1 - Temp (FLOAT)");
    EXPECT_EQ(TrDataRecordRefText(&doc, chain, 1, 3), "1 - Temp");
    EXPECT_EQ(TrDataRecordRefText(&doc, chain, 2, 1), "2 - undefined");
    EXPECT_EQ(TrDataRecordRefText(&doc, chain, 0, 1), "none");
    EXPECT_EQ(TrDataRecordRefText(&doc, chain, 0, 2), "default");
    EXPECT_EQ(TrDataRecordRefText(&doc, chain, 0, 3), "-");
}

// ---- records ----

std::vector<uint8_t> bytesOf(const TZRF8CfgRecord &r) { return r.Bytes(); }

TEST(TrDataRecords, VariablesEncodeAndDecodeByteForByte)
{
    // In the expected bytes, byte 0 is the length of the whole record including itself. Byte 1
    // holds the record type in its high half and the header length, counted from byte 1, in its
    // low half. Byte 2 holds the variable type in its low five bits and flags above them: 0x80
    // initial value, 0x40 minimum, 0x20 maximum. Values follow with the high byte first, then the
    // enumeration with its count, then the name.
    struct Case {
        TTrDataVariable var;
        std::vector<uint8_t> bytes;
    };
    auto var = [](int32_t type, uint32_t ini, uint32_t min, uint32_t max, std::vector<uint32_t> en, const char *name) {
        TTrDataVariable v;
        v.Type = type;
        v.Initial = ini;
        v.Minimum = min;
        v.Maximum = max;
        v.Enum = std::move(en);
        v.Name = QString::fromLatin1(name);
        return v;
    };
    // A value is stored only if it differs from its default. The INT32 row sets all three flags,
    // 0xE0 + 30 = 0xFE, and its header is 1 + 1 + 12 = 14 bytes, hence 0x3E. The whole record is 1
    // + 14 + 1 = 16 bytes, hence 0x10.
    const Case cases[] = {
        // Defaults only: header length 2, no values.
        {var(28, 0, 0, 4294967295u, {}, "N"), {0x04, 0x32, 0x1C, 'N'}},
        // INT32 -5 / -10 / 100: all three values.
        {var(30, uint32_t(-5), uint32_t(-10), 100, {}, "T"),
         {0x10, 0x3E, 0xFE, 0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 0xF6, 0x00, 0x00, 0x00, 0x64, 'T'}},
        // FLOAT with only a maximum that is not the default.
        {var(31, 0, 0, bitsOf(50.0f), {}, "F"), {0x08, 0x36, 0x3F, 0x42, 0x48, 0x00, 0x00, 'F'}},
        // MSGID with an enumeration: one byte per value, never a minimum or maximum.
        {var(29, 2, 7, 9, {1, 2, 3}, "M"), {0x0C, 0x36, 0x9D, 0x00, 0x00, 0x00, 0x02, 0x03, 0x01, 0x02, 0x03, 'M'}},
        // UINT32 enumeration: four bytes per value.
        {var(28, 0, 0, 4294967295u, {5, 0x01020304}, "U"),
         {0x0D, 0x32, 0x1C, 0x02, 0x00, 0x00, 0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 'U'}},
        // A string type keeps no values at all.
        {var(4, 9, 9, 9, {1}, "Txt"), {0x06, 0x32, 0x04, 'T', 'x', 't'}},
    };
    for (const Case &c : cases) {
        TZRF8CfgRecord r;
        TrDataWriteVariable(r, c.var);
        EXPECT_EQ(bytesOf(r), c.bytes) << qPrintable(c.var.Name);
        const TTrDataVariable back = TrDataReadVariable(r);
        EXPECT_EQ(back.Type, c.var.Type);
        EXPECT_EQ(back.Name, c.var.Name);
        // A string record has no room for the values 9 and the enumeration given to it, so there
        // is nothing to compare after reading back.
        if (TrDataIsNumericType(c.var.Type)) {
            EXPECT_EQ(back.Initial, c.var.Initial);
            EXPECT_EQ(back.Enum, c.var.Enum);
            // With an enumeration the minimum and maximum are dropped on writing: the 7 and 9 of
            // the MSGID row cannot come back.
            if (c.var.Enum.empty()) {
                EXPECT_EQ(back.Minimum, c.var.Minimum);
                EXPECT_EQ(back.Maximum, c.var.Maximum);
            }
        }
    }

    // Header length 2 reads the defaults; a data byte of 32 or more is the name's first letter.
    TZRF8CfgRecord bare;
    // The header is built by hand with no value flags set, so the reader has to supply the
    // defaults. The first data byte, "L" (76), cannot be mistaken for an enumeration count.
    bare.SetRecType(3, false, 2, 0);
    bare.SetHeaderData(0, 31);
    const QByteArray name("Level");
    bare.WriteData(reinterpret_cast<const uint8_t *>(name.data()), int32_t(name.size()));
    EXPECT_EQ(TrDataVarValue(bare, 0), 0u);
    EXPECT_EQ(TrDataVarValue(bare, 1), 0u);
    EXPECT_EQ(TrDataVarValue(bare, 2), bitsOf(10000.0f));
    EXPECT_TRUE(TrDataVarEnum(bare).empty());
    EXPECT_EQ(TrDataVarName(bare), "Level");

    // An enumeration cut short by a damaged record: the values that are there, no name.
    TZRF8CfgRecord cut;
    cut.SetRecType(3, false, 2, 0);
    cut.SetHeaderData(0, 28);
    // The count promises five values of four bytes, but only nine bytes follow. They give 7 and 9,
    // and the single 0x41 left over must be read neither as a value nor as the name "A".
    const uint8_t cutData[10] = {5, 0, 0, 0, 7, 0, 0, 0, 9, 0x41};
    cut.WriteData(cutData, 10);
    EXPECT_EQ(TrDataVarEnum(cut), (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(TrDataVarName(cut), "");

    // A name too long for a record is cut so the record still fits its length byte.
    TZRF8CfgRecord longName;
    // The initial value 5 is no default and takes four header bytes, which makes the header 6
    // bytes long. These come out of the same budget as the name, so the name loses 6 characters.
    TrDataWriteVariable(longName, var(30, 5, 0, 2147483647, {}, std::string(300, 'x').c_str()));
    EXPECT_EQ(longName.iData.size(), size_t(TrDataMaxRecordData - 6));
    EXPECT_EQ(longName.iRecLen, 1 + 6 + TrDataMaxRecordData - 6);
    // The note is cut to the same length as the stored name, so the two do not differ until the
    // next read.
    EXPECT_EQ(longName.Note.size(), TrDataMaxRecordData - 6);
}

// A chain of every record type, written into a configuration memory and read back.
TEST(TrDataRecords, AChainOfEveryTypeIsWrittenAndReadBackByteForByte)
{
    // The framing records carry a random number. Fixing it makes the image repeatable; 0x3412
    // appears in it low byte first, as 0x12, 0x34.
    SetCfgRecRandom([] { return uint16_t(0x3412); });
    TZRF8Mem mem;
    mem.MemType = MemID::Config;
    mem.Length = 64;
    mem.Mem.assign(64, 0xFF);

    TZRF8CfgRecList chain;
    TZRF8CfgRecord *h = TZRF8CfgRecList::AddRec(chain, 0, 1);
    // Header length 7 is the type byte plus the six limits written below.
    h->SetRecType(0, false, 7, 0);
    const uint8_t limits[6] = {4, 2, 8, 230, 7, 19};
    for (int32_t i = 0; i < 6; ++i)
        h->SetHeaderData(i, limits[i]);
    TZRF8CfgRecord *tx = TZRF8CfgRecList::AddRec(chain, 1, 4);
    // Only 2 and 10 remain of the seven parameters, so the header length is 3 and the record's
    // second byte 0x13. A parameter that was dropped reads back as 0, as parameter 5 shows further
    // down.
    TrDataSetMsgHeader(*tx, {2, 10, 0, 0, 0, 0, 0}); // trailing zeros are not stored
    const QByteArray frame("AT\r");
    tx->WriteData(reinterpret_cast<const uint8_t *>(frame.data()), 3);
    TZRF8CfgRecord *rx = TZRF8CfgRecList::AddRec(chain, 2, 2);
    TrDataSetMsgHeader(*rx, {1, 0});
    rx->WriteData(reinterpret_cast<const uint8_t *>("OK"), 2);
    TTrDataVariable v;
    v.Type = 30;
    v.Initial = 1;
    v.Name = QStringLiteral("A");
    TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, 3, 8), v);

    // The use is worked out before anything is written and must equal what the encoder then
    // returns; callers can rely on it to refuse a chain beforehand.
    const TTrDataMemUse use = TrDataMemUse(chain, mem);
    EXPECT_TRUE(use.Fits());
    EXPECT_EQ(TZRF8CfgRecList::EnCodeMem(chain, mem, 0), use.Result);
    // The encoder adds the two framing records itself; the chain above does not contain them. The
    // lengths 8 + 6 + 7 + 5 + 8 + 4 give 38, the number stored in the first framing record, so any
    // change in a record's length changes that byte too.
    const std::vector<uint8_t> expected = {
        0x08, 0x07, 4,    2,    8,    230,  7,    19,  // header record
        0x06, 0x73, 38,   0x00, 0x12, 0x34,            // address framing record
        0x07, 0x13, 2,    10,   'A',  'T',  '\r',      // transmit message H0 H1
        0x05, 0x22, 1,    'O',  'K',                   // receive message, filter tx 1
        0x08, 0x36, 0x9E, 0x00, 0x00, 0x00, 0x01, 'A', // variable INT32 initial 1
        0x04, 0x71, 0x12, 0x34,                        // end framing record
    };
    // Must be fatal, because the next line reads exactly this many bytes from the memory.
    ASSERT_EQ(use.Result, int32_t(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(mem.Mem.begin(), mem.Mem.begin() + use.Result), expected);

    TZRF8CfgRecList back;
    TZRF8CfgRecList::DeCodeMem(back, mem, 0);
    const TTrDataLimits l = TrDataReadLimits(back);
    EXPECT_EQ(l.MaxTxMsg, 4);
    EXPECT_EQ(l.MaxRxMsg, 2);
    EXPECT_EQ(l.MaxVar, 8);
    EXPECT_EQ(l.MaxFrameLen, 230);
    EXPECT_EQ(l.MaxParam, 7);
    EXPECT_EQ(l.MaxVarLen, 19);
    EXPECT_EQ(TrDataTxParam(*TrDataRecOfIndex(back, 1, 1), 1), 10);
    EXPECT_EQ(TrDataTxParam(*TrDataRecOfIndex(back, 1, 1), 5), 0);
    EXPECT_EQ(TrDataReadVariable(*TrDataRecOfIndex(back, 3, 1)).Initial, 1u);
    for (int32_t t = 0; t <= 3; ++t)
        EXPECT_EQ(bytesOf(*TrDataRecOfIndex(back, t, 1)), bytesOf(*TrDataRecOfIndex(chain, t, 1))) << t;
    // Gives up the fixed number, so that later tests do not run with it.
    SetCfgRecRandom(nullptr);
}

TEST(TrDataRecords, AMemoryThatOverflowsIsRefusedWithItsUseKnown)
{
    TZRF8Mem mem;
    mem.MemType = MemID::Config;
    mem.Length = 32;
    // The fill pattern makes a partial write visible when the encoder refuses the chain.
    mem.Mem.assign(32, 0xAB);
    TZRF8CfgRecList chain;
    TZRF8CfgRecord *tx = TZRF8CfgRecList::AddRec(chain, 1, 4);
    std::vector<uint8_t> frame(20, 'x');
    tx->WriteData(frame.data(), 19);
    TTrDataMemUse use = TrDataMemUse(chain, mem);
    // The message takes 2 + 19 = 21 bytes and the two framing records take 6 + 4 = 10.
    EXPECT_EQ(use.Used, 21 + 10);
    EXPECT_EQ(use.Size, 32);
    EXPECT_TRUE(use.Fits()); // 31 of 32: the last byte stays free

    // Writing replaces the 19 bytes instead of adding to them, so the use grows by one, from 31 to
    // 32. That equals the size and is already too much.
    tx->WriteData(frame.data(), 20);
    use = TrDataMemUse(chain, mem);
    EXPECT_EQ(use.Used, 32);
    EXPECT_FALSE(use.Fits());
    // The encoder agrees and leaves the memory as it was.
    EXPECT_EQ(TZRF8CfgRecList::EnCodeMem(chain, mem, 0), -1);
    EXPECT_EQ(mem.Mem, std::vector<uint8_t>(32, 0xAB));
}

TEST(TrDataRecords, WithoutHeaderEveryLimitIs255)
{
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::AddRec(chain, 3, 10);
    EXPECT_FALSE(TrDataHasHeader(chain));
    const TTrDataLimits l = TrDataReadLimits(chain);
    for (uint8_t x : {l.MaxTxMsg, l.MaxRxMsg, l.MaxVar, l.MaxFrameLen, l.MaxParam, l.MaxVarLen})
        EXPECT_EQ(x, 255);
    // A short header record: the bytes it has, 255 for the rest.
    TZRF8CfgRecord *h = TZRF8CfgRecList::AddRec(chain, 0, 1);
    // Header length 3 leaves room for two limits after the type byte.
    h->SetRecType(0, false, 3, 0);
    // A stored 0 is a real limit of zero and must not be taken for a missing one, which would read
    // 255.
    h->SetHeaderData(0, 0);
    h->SetHeaderData(1, 3);
    const TTrDataLimits s = TrDataReadLimits(chain);
    EXPECT_EQ(s.MaxTxMsg, 0);
    EXPECT_EQ(s.MaxRxMsg, 3);
    EXPECT_EQ(s.MaxVar, 255);
}

TEST(TrDataRecords, DeletedMessagesKeepTheIndicesOfLaterOnes)
{
    TZRF8CfgRecList chain;
    for (uint8_t c : {'a', 'b', 'c'}) {
        TZRF8CfgRecord *r = TZRF8CfgRecList::AddRec(chain, 1, 8);
        r->WriteData(&c, 1);
    }
    TZRF8CfgRecord *second = TrDataRecOfIndex(chain, 1, 2);
    // The pointer is passed by reference and set to null, so the caller cannot go on using a
    // record that may be gone.
    TrDataDeleteMsg(chain, second);
    EXPECT_EQ(second, nullptr);
    TZRF8CfgRecord *placeholder = TrDataRecOfIndex(chain, 1, 2);
    ASSERT_NE(placeholder, nullptr);
    // The placeholder is two bytes long: its length, and 0x91, which is the disabled flag 0x80
    // with type 1 and header length 1. Its data is gone, but it still counts as message 2.
    EXPECT_EQ(bytesOf(*placeholder), (std::vector<uint8_t>{0x02, 0x91}));
    EXPECT_EQ(TrDataRecOfIndex(chain, 1, 3)->iData, std::vector<uint8_t>{'c'});

    TZRF8CfgRecord *third = TrDataRecOfIndex(chain, 1, 3);
    // Nothing follows the last message, so no index depends on it and the record is removed
    // outright instead of being disabled.
    TrDataDeleteMsg(chain, third);
    EXPECT_EQ(TrDataRecOfIndex(chain, 1, 3), nullptr);
    EXPECT_EQ(chain.Count(), 2);

    // The next clone takes the placeholder of message 2.
    TZRF8CfgRecord *clone = TrDataCloneMsg(chain, *TrDataRecOfIndex(chain, 1, 1), 8);
    // The same record object is filled again and enabled, so pointers to it stay valid and the
    // chain does not grow.
    EXPECT_EQ(clone, placeholder);
    EXPECT_EQ(clone->iData, std::vector<uint8_t>{'a'});
    EXPECT_FALSE(clone->IsDisabled());
    // Then a new record; none beyond the limit.
    EXPECT_NE(TrDataCloneMsg(chain, *clone, 3), nullptr);
    // The chain now holds three messages and no placeholder, so a limit of 3 leaves no slot.
    EXPECT_EQ(TrDataCloneMsg(chain, *clone, 3), nullptr);
    EXPECT_EQ(chain.Count(), 3);
}

TEST(TrDataRecords, PresetsStoreTheirProtocolCode)
{
    // With every byte at 0x55, a byte that a preset fails to write stands out from the expected
    // head.
    const std::vector<uint8_t> before(16, 0x55);
    struct Case {
        int32_t code;
        std::vector<uint8_t> head;
    };
    const Case cases[] = {
        {128, {0x18, 0x80, 0x30, 0x50, 0x82, 0x00, 0x01, 0x00, 0x3A, 0x0A, 0x00, 0x00, 0xFF, 0x00}},
        {129, {0x18, 0x9C, 0x00, 0x40, 0x52, 0x02, 0x03, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00}},
        {130, {0x18, 0x9C, 0x00, 0xB0, 0xA2, 0x40, 0x03, 0x00, 0x3A, 0x0D, 0x00, 0x00, 0xFF, 0xFC}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> cfg = before;
        ASSERT_TRUE(TrDataApplyPreset(cfg, c.code));
        EXPECT_EQ(std::vector<uint8_t>(cfg.begin(), cfg.begin() + 14), c.head) << c.code;
        EXPECT_EQ(cfg[14], c.code); // the protocol list then shows the preset chosen
        EXPECT_EQ(cfg[15], 0x55);   // the 16th byte is kept
    }
    // One buffer goes through both refused codes, 0 and 131, just outside the presets tested
    // above, and must come out unchanged.
    std::vector<uint8_t> cfg = before;
    EXPECT_FALSE(TrDataApplyPreset(cfg, 0));
    EXPECT_FALSE(TrDataApplyPreset(cfg, 131));
    std::vector<uint8_t> tooShort(8, 0x55);
    EXPECT_FALSE(TrDataApplyPreset(tooShort, 128));
    EXPECT_EQ(cfg, before);
    EXPECT_EQ(tooShort, std::vector<uint8_t>(8, 0x55));
}

// ---- the element on catalogue devices ----

class TrDataElementTest : public CatalogueTextsTest {
protected:
    // A catalogue data transceiver whose configuration memory holds the variables of the given types.
    static std::unique_ptr<TZRF8Element> Device(int32_t id, const std::vector<int32_t> &varTypes)
    {
        // Starts from the records the catalogue device already has and appends to them, so the
        // header record with its limits is kept. The encoded chain goes back into the element
        // before it is returned.
        auto e = TZRF8InitElement::NewElement(id, 0);
        // The cast in Data() is unchecked and relies on this test of the type. It is not a fatal
        // assertion because those need a function returning void.
        EXPECT_NE(dynamic_cast<TZRF8ElementTRDATA *>(e.get()), nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        TZRF8CfgRecList chain;
        TZRF8CfgRecList::DeCodeCfgMem(chain, e.get(), 0);
        for (int32_t t : varTypes) {
            TTrDataVariable v;
            v.Type = t;
            v.Name = QStringLiteral("v");
            TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, 3, 32), v);
        }
        // A negative result means the chain did not fit, and the tests would then run on a device
        // without the variables they asked for.
        EXPECT_GE(TrDataEncodeRecords(chain, *e).Result, 0);
        return e;
    }
    static TZRF8ElementTRDATA &Data(const std::unique_ptr<TZRF8Element> &e)
    {
        return *static_cast<TZRF8ElementTRDATA *>(e.get());
    }
};

TEST_F(TrDataElementTest, CatalogueDevicesOfBothFamilies)
{
    struct Case {
        int32_t id;
        std::vector<int32_t> types; // object types by index
    };
    const Case cases[] = {
        {0xAE0001, {24, 25, 25, 25, 1, 1}},
        {0xBD0001, {24, 1}},
    };
    for (const Case &c : cases) {
        auto e = Device(c.id, {});
        // The count has to match before the loop may use the positions in the list as object
        // indices.
        ASSERT_EQ(e->ObjNum, c.types.size()) << std::hex << c.id;
        for (size_t i = 0; i < c.types.size(); ++i) {
            TZRF8Object *o = e->ObjectOfIndex(int32_t(i));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(TrDataObjTypeOf(*o), c.types[i]) << std::hex << c.id << " " << i;
            const int32_t len = int32_t(o->MemConfig.size());
            if (c.types[i] == 24)
                EXPECT_TRUE(TrDataValidDataCfgLen(len));
            else if (c.types[i] == 25)
                EXPECT_TRUE(TrDataValidDataTxCfgLen(len));
            else
                EXPECT_TRUE(TrDataValidRelayCfgLen(len));
            // With true as second argument DejTyp gives the object's own type; with false, as in
            // the next test, it gives the type the object sends.
            EXPECT_EQ(e->DejTyp(o, true), c.types[i]);
        }
        // The DATA object starts on the factory protocol, locked.
        EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig[14], 0x80);
        // The header record of the template.
        const TTrDataLimits l = TrDataReadLimits(e.get());
        EXPECT_EQ(l.MaxTxMsg, 16);
        EXPECT_EQ(l.MaxVar, 32);
        EXPECT_EQ(l.MaxFrameLen, 230);
        EXPECT_EQ(l.MaxVarLen, 19);
        EXPECT_GE(e->MemConfig.DataAllocType, MemAlloc::ChainFirst);
    }
}

TEST_F(TrDataElementTest, SenderWordsAndKindsFollowSourceModeAndVariableType)
{
    // Variables count from 1 in this order, so source 1 is the 3-byte string, 2 UINT32, 3 FLOAT, 4
    // MSGID and 5 INT32.
    auto e = Device(0xAE0001, {3, 28, 31, 29, 30});
    TZRF8Object *tx = e->ObjectOfIndex(1);
    struct Case {
        uint8_t source, timing;
        int32_t word;
    };
    // Bit 7 of the source selects a message instead of a variable, so 129 is message 1, while 128
    // is message 0 and does not exist. The mode is the top two bits of the timing byte: 0x40 is
    // mode 1, 0xC0 mode 3. A string puts its length into the third byte of the word, 0x03002009 +
    // 0x30000 = 0x03032009. For FLOAT mode 1 gives AV0, while for the UINT32 variable it is mode
    // 0.
    const Case cases[] = {
        {129, 0x00, 0x03132009},             // message 1, mode 0: DATA
        {129, 0x80, 0x0313200E},             // message 1, mode 2: VARIANT
        {1, 0x00, 0x03002009 + 3 * 0x10000}, // 3-byte string, mode 0
        {1, 0x40, 0x0300200E + 3 * 0x10000}, // mode 1
        {1, 0xC0, 0x0313200E},               // mode 3: always VARIANT
        {2, 0x00, 0x03000005},               // UINT32: AV0
        {2, 0x40, 0x03000006},               // UINT32 mode 1: AV1
        {3, 0x40, 0x03000005},               // FLOAT mode 1: AV0
        {3, 0x00, 0x03000006},               // FLOAT mode 0: AV1
        {3, 0x80, 0x03000006},               // FLOAT mode 2: AV1
        {4, 0x00, 0x03000005},               // MSGID
        {5, 0x40, 0x03000006},               // INT32 mode 1
        {6, 0x00, -1},                       // no such variable
        {0, 0x00, -1},
        {128, 0x00, -1},
        {255, 0x00, -1},
    };
    for (const Case &c : cases) {
        tx->MemConfig[6] = c.source;
        tx->MemConfig[7] = c.timing;
        EXPECT_EQ(Data(e).GenerujCfgProGrafiku(tx), c.word) << int(c.source) << " " << int(c.timing);
        // The type sent is the low byte of the word, so 0x0313200E gives 0x0E; without a word it
        // stays -1.
        EXPECT_EQ(e->DejTyp(tx, false), c.word < 0 ? -1 : (c.word & 0xFF));
        TSensPanelSetup setup;
        EXPECT_EQ(e->SnimacPanelSetup(tx, setup), c.word < 0 ? -1 : 1);
        if (c.word >= 0) {
            EXPECT_EQ(setup.SensType, uint32_t(c.word));
            EXPECT_EQ(setup.LngPath, TZRF8ElementTRDATA::kSenderPrefix);
        }
    }
    // A short configuration and a relay send nothing.
    tx->MemConfig.resize(7);
    EXPECT_EQ(Data(e).GenerujCfgProGrafiku(tx), -1);
    EXPECT_EQ(Data(e).GenerujCfgProGrafiku(e->ObjectOfIndex(4)), -1);
    EXPECT_EQ(e->DejTyp(e->ObjectOfIndex(4), false), -1);
}

TEST_F(TrDataElementTest, CompatibleSendersNewLinksAndLinkWindows)
{
    auto e = Device(0xAE0001, {28});
    auto sender = Device(0xBD0001, {28});
    TZRF8Object *data = e->ObjectOfIndex(0), *relay = e->ObjectOfIndex(4), *dataTx = e->ObjectOfIndex(1);
    TZRF8Object *src = sender->ObjectOfIndex(0);
    src->MemConfig[6] = 1; // sends its UINT32 variable: AV0 (5)
    EXPECT_EQ(e->KompatibilniTyp(relay, src), 1);
    EXPECT_EQ(e->KompatibilniTyp(data, src), 1);
    // A transmit object refuses even the sender that the relay and the DATA object accept.
    EXPECT_EQ(e->KompatibilniTyp(dataTx, src), 0);
    src->MemConfig[6] = 129; // a message: DATA (9)
    EXPECT_EQ(e->KompatibilniTyp(relay, src), 0);
    EXPECT_EQ(e->KompatibilniTyp(data, src), 1);
    EXPECT_EQ(e->KompatibilniTyp(nullptr, src), 0);
    EXPECT_EQ(e->KompatibilniTyp(data, nullptr), 0);

    // Both links below are created in a link memory filled with 0xFF.
    e->MemTx = MemFromHex(std::string(256, 'F').c_str(), MemAlloc::FreeFF);
    e->UpdateTxRecMem(-2, -1);
    TZRF8TxRec *toData = e->NewSens(data, src);
    ASSERT_NE(toData, nullptr);
    EXPECT_EQ(toData->State, TXREC_NEWx);
    // Byte 7 is a mask of the outputs linked, one bit per object index: the DATA object at index 0
    // gives 0x01, the relay at index 4 gives 0x10.
    EXPECT_EQ(toData->GetRecData(7, -1), 0x01);
    const int32_t start[8] = {0x80, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(toData->GetRecData(8 + i, -1), start[i]) << i;
    TZRF8TxRec *toRelay = e->NewSens(relay, src);
    ASSERT_NE(toRelay, nullptr);
    EXPECT_EQ(toRelay->GetRecData(7, -1), 0x10);
    EXPECT_EQ(toRelay->GetRecData(8, -1), 0);

    // Relays open the relay link window; the DATA object its own, which the window layer installs
    // (none here).
    int32_t relayShown = 0;
    // What the opener returns is passed on by SensEdit, while -1 means that no window was opened.
    // The counter shows whether the opener really ran.
    SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), [&](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &) {
        EXPECT_EQ(&p, e.get());
        EXPECT_EQ(&t, toRelay);
        ++relayShown;
        return 1;
    });
    EXPECT_EQ(e->SensEdit(toRelay, src), 1);
    EXPECT_EQ(relayShown, 1);
    EXPECT_EQ(e->SensEdit(toData, src), -1);
    // Outputs of two kinds in one record have no window.
    toRelay->SetRecData(7, 0x11);
    EXPECT_EQ(e->SensEdit(toRelay, src), -1);
    // The mask 0x30 names both relays, which are of one kind. The mixed mask has to go first,
    // otherwise it and not the deleted state would cause the refusal.
    toRelay->SetRecData(7, 0x30);
    toRelay->State = TXREC_DELE;
    EXPECT_EQ(e->SensEdit(toRelay, src), -1);
    EXPECT_EQ(relayShown, 1);
    // The opener holds references to this test's local variables and must be removed before they
    // go out of scope.
    SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), nullptr);
}

TEST_F(TrDataElementTest, NotesLiveOnTheDataObjectsSubChannels)
{
    auto e = Device(0xAE0001, {28, 30});
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::DeCodeCfgMem(chain, e.get(), 0);
    TZRF8CfgRecord *tx = TZRF8CfgRecList::AddRec(chain, 1, 16);
    tx->Note = QStringLiteral("poll");
    TrDataRecOfIndex(chain, 3, 2)->Note = QStringLiteral("level");
    TrDataRecOfIndex(chain, 3, 1)->Note.clear();
    TZRF8Object *data = e->ObjectOfIndex(0);
    // Plants an old note for variable 1, whose note in the chain is empty. Saving has to remove
    // the entry, not merely skip it. The codes are the negative of type times 1000 plus index,
    // here -3001.
    data->SetSubChannel(TrDataNoteCode(3, 1), 0, QStringLiteral("stale"));
    TrDataSaveNotes(chain, *data, TrDataReadLimits(chain));
    EXPECT_EQ(TZRF8SubChannel::Find(data->SubChannel, -1001)->Popis, "poll");
    EXPECT_EQ(TZRF8SubChannel::Find(data->SubChannel, -3002)->Popis, "level");
    EXPECT_EQ(TZRF8SubChannel::Find(data->SubChannel, -3001), nullptr);

    TZRF8CfgRecList again;
    TZRF8CfgRecList::DeCodeCfgMem(again, e.get(), 0);
    // The message was added only to the first chain and never encoded into the element, so it has
    // to be added again before its note has a record to go to.
    TZRF8CfgRecList::AddRec(again, 1, 16);
    TrDataLoadNotes(again, *data);
    EXPECT_EQ(TrDataRecOfIndex(again, 1, 1)->Note, "poll");
    EXPECT_EQ(TrDataRecOfIndex(again, 3, 2)->Note, "level");
    EXPECT_EQ(TrDataRecOfIndex(again, 3, 1)->Note, "");
}

} // namespace
