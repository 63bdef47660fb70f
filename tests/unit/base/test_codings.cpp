// Value codings of the general helpers: tables of the documented examples, edges and
// round trips.
#include "base/Codings.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Pins the locale for one test so the decimal separator is known.
struct LocaleGuard {
    // QLocale() returns the current default, and the initialiser copies it into saved before the
    // body replaces that default. Swapping the two steps would save the new locale and leave
    // nothing to go back to.
    explicit LocaleGuard(const QLocale &l) : saved(QLocale()) { QLocale::setDefault(l); }
    // Restoring in the destructor also covers a test that an ASSERT ends early. Without it a comma
    // locale would leak into later tests that expect a point, such as the level texts.
    ~LocaleGuard() { QLocale::setDefault(saved); }
    QLocale saved;
};

// Spot checks pin chosen rows, and the second loop then proves the whole table strictly rising.
// Without that order a duplicate or swapped entry between the sampled rows would go unnoticed, and
// one time could have two plain codes.
TEST(TimeCodes, TableRowsAndOrder)
{
    const std::pair<int, uint32_t> rows[] = {
        {0, 5},       {1, 10},      {10, 100},    {11, 120},    {12, 150},    {13, 200},   {33, 1200},
        {34, 1300},   {39, 1800},   {40, 1950},   {63, 5400},   {64, 5700},   {85, 12000}, {86, 12600},
        {111, 27600}, {112, 28800}, {118, 36000}, {119, 39000}, {127, 63000},
    };
    for (auto [i, v] : rows)
        EXPECT_EQ(TimeCodeTable[size_t(i)], v) << "index " << i;
    for (size_t i = 1; i < TimeCodeTable.size(); ++i)
        EXPECT_LT(TimeCodeTable[i - 1], TimeCodeTable[i]) << "index " << i;
}

// Code 0 returns the caller's default, here 77, in each mode. For 0x85 the low bits give entry 5,
// which is 50: mode 0 ignores the top bit and returns 50, mode 1 multiplies by ten to 500, and
// mode 2 takes the low bits as raw tenths, 5. In mode 2 the raw range ends at 0xBF (63); from 0xC0
// the tenfold rule applies, so 0xC0 is 10 * 5700 = 57000.
TEST(TimeCodes, Decode)
{
    struct Case {
        uint8_t code;
        int mode;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x85, 2, 5},    {0x85, 1, 500},    {0x85, 0, 50},     {0, 0, 77},    {0, 1, 77},
        {0, 2, 77},      {1, 2, 10},        {127, 1, 63000},   {0xBF, 2, 63}, {0xC0, 2, 57000},
        {0xC0, 0, 5700}, {0xFF, 1, 630000}, {0xFF, 2, 630000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimeCodeToValue(c.code, c.mode, 77), c.expected) << int(c.code) << " mode " << c.mode;
}

// An exact table value takes its plain code first, so 5 in mode 2 gives 0 and not 0x85. Otherwise
// mode 2 writes values below 64 raw (33 is 0x80 + 33 = 0xA1), and values above 63000 use the
// tenfold codes where the mode has them. Anything past the end is clamped: 700000 gives 0xFF in
// mode 1 but 127 in mode 0.
TEST(TimeCodes, Encode)
{
    struct Case {
        uint32_t value;
        int mode;
        uint8_t expected;
    };
    const Case cases[] =
        {
            {0, 0, 0},        {35, 0, 4},        {33, 0, 3},       {33, 2, 0xA1},     {63000, 1, 127},
            {64000, 1, 0xC2}, {700000, 1, 0xFF}, {700000, 0, 127}, {630000, 1, 0xFF}, {630001, 2, 0xFF},
            {1, 0, 0},        {1, 2, 0x81},      {5, 2, 0},        {63, 2, 0xBF},     {64, 2, 6},
            {57000, 1, 125},  // inside the plain table: the plain code wins
            {63001, 1, 0xC2}, // between 63000 (0xC2) and 66000 (0xC3)
            {64500, 1, 0xC3}, // a tie takes the larger entry
            {12300, 0, 86},   // 12000 and 12600 equally near
        };
    for (const Case &c : cases)
        EXPECT_EQ(ValueToTimeCode(c.value, c.mode), c.expected) << c.value << " mode " << c.mode;
}

TEST(TimeCodes, ValuesOfTheCodesRoundTrip)
{
    // Every time a code stands for is encoded to a code of the same time, where the mode
    // can express it exactly: table values, raw tenths in mode 2, and the x10 range.
    for (int mode = 0; mode <= 2; ++mode) {
        // Starts at 1 because code 0 decodes to the default passed in and has no time of its own
        // to bring back.
        for (int code = 1; code < 256; ++code) {
            const uint32_t v = TimeCodeToValue(uint8_t(code), mode, 0);
            const bool inTable = std::find(TimeCodeTable.begin(), TimeCodeTable.end(), v) != TimeCodeTable.end();
            // Values outside these three groups are rounded to a near table entry when encoded, so
            // an exact return cannot be asked of them. In mode 1 this drops tenfold values up to
            // 63000 that the table lacks.
            if (!(inTable || (mode == 2 && v < 64) || (mode > 0 && v > 63000)))
                continue;
            if (v == TimeCodeTable[0])
                continue; // entry 0 has no code of its own: code 0 means "the default"
            // The times are compared, not the codes, since two codes may share a time: in mode 0
            // both 5 and 0x85 stand for 50, and encoding can return only one of them.
            EXPECT_EQ(TimeCodeToValue(ValueToTimeCode(v, mode), mode, 0), v) << "code " << code << " mode " << mode;
        }
    }
}

// The step grows with the value: 1 below 300, then 10 at 300, 20 at 700, 50 at 1200, 150 at 9000,
// 300 at 18000 and 600 at 36000. A value between steps lands on the next multiple, so 305 goes up
// to 310 and not 315. Going down stops at 0.
TEST(TimeCodes, ValueStep)
{
    struct Case {
        int32_t v;
        bool up;
        int32_t expected;
    };
    const Case cases[] = {
        {250, true, 251},     {400, true, 410},     {700, true, 720},   {5, false, 4},
        {1, false, 0},        {0, false, 0},        {0, true, 1},       {299, true, 300},
        {300, true, 310},     {305, true, 310},     {1200, true, 1250}, {9000, true, 9150},
        {18000, true, 18300}, {36000, true, 36600}, {410, false, 400},  {36600, false, 36000},
    };
    for (const Case &c : cases) {
        // The step function changes its argument in place, so it gets a copy; c.v stays intact for
        // the failure message.
        int32_t v = c.v;
        EXPECT_EQ(TimeValueStep(v, 10, c.up), 1);
        EXPECT_EQ(v, c.expected) << c.v << (c.up ? " up" : " down");
    }
    int32_t v = 7;
    TimeValueStep(v, 0, true); // a zero unit must not divide by zero
    EXPECT_EQ(v, 8);
}

TEST(Formatting, FixedPrecisionAndHalves)
{
    struct Case {
        double x;
        int p;
        int d;
        const char *expected;
    };
    const Case cases[] = {
        {59.999, 4, 2, "60.00"},
        {5, 4, 1, "5.0"},
        {2.5, 4, 0, "3"},
        {-2.5, 4, 0, "-3"},
        {0.125, 4, 2, "0.13"},
        {12.3456, 4, 3, "12.350"},
        {123.456, 4, 2, "123.50"},
        {-0.001, 4, 2, "0.00"},
        {0, 4, 2, "0.00"},
        {9999.5, 4, 0, "1E4"},
        {123456789, 4, 0, "1.235E8"},
        {999999, 6, 0, "999999"},
        {0.0123456, 4, 4, "0.0123"},
        {0.05, 4, 1, "0.1"},
        {-0.05, 4, 1, "-0.1"},
        {0.96, 4, 0, "1"},
        {0.4, 4, 0, "0"},
        {99.96, 4, 1, "100.0"},
        {0.006, 4, 2, "0.01"},
        {0.0004, 4, 2, "0.00"},
        {0.5, 4, 0, "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToFixed(c.x, c.p, c.d), QString::fromLatin1(c.expected)) << c.x;
}

// From one minute on the colon form is used and the suffix flag has no effect. The form is chosen
// before rounding, which is why 59.999 shows as 60.00 s and not 1:00. In the colon form a fraction
// that rounds to zero is left out (60.004 gives 1:00), while 3725.25 is 1 h, 2 min and 5.25 s,
// rounded to 1:02:05.3. Negative input prints as 0.
TEST(Formatting, SecondsToTimeStr)
{
    struct Case {
        int d;
        bool suffix;
        double x;
        const char *expected;
    };
    const Case cases[] = {
        {1, true, 5, "5.0 s"},         {1, false, 75.5, "1:15.5"},
        {1, true, 75.5, "1:15.5"},     {1, false, 3600, "1:00:00"},
        {2, true, 59.999, "60.00 s"},  {0, true, 0, "0 s"},
        {0, false, 64800, "18:00:00"}, {1, false, 3725.25, "1:02:05.3"},
        {1, false, 60.004, "1:00"},    {1, false, 605, "10:05"},
        {0, false, -3, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SecondsToTimeStr(c.d, c.suffix, c.x), QString::fromLatin1(c.expected)) << c.x;
    // Zero drops its decimals although one is asked for; other values keep it.
    EXPECT_EQ(FloatToFixedStr(1, 0), "0");
    EXPECT_EQ(FloatToFixedStr(1, 12.34), "12.3");
}

TEST(Formatting, DecimalSeparatorFollowsLocale)
{
    // The guard must be a named object: a temporary would be destroyed at the end of this
    // statement and the lines below would run under the old locale.
    LocaleGuard cz(QLocale(QLocale::Czech, QLocale::Czechia));
    EXPECT_EQ(LevelToStr(1), QString::fromUtf8("0,5 %"));
    EXPECT_EQ(SecondsToTimeStr(1, true, 5), QString::fromUtf8("5,0 s"));
    double v = 0;
    // Reading accepts the point as well as the locale's comma, so texts written with either
    // separator can be read. ASSERT stops the test here, since v means nothing after a failed
    // read.
    ASSERT_TRUE(TextToFloat("1.5", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    ASSERT_TRUE(TextToFloat(" 2,25 ", v));
    EXPECT_DOUBLE_EQ(v, 2.25);
    EXPECT_FALSE(TextToFloat("abc", v));
    EXPECT_FALSE(TextToFloat("", v));
}

// Times are in tenths of a second, so 36000 is an hour and 864000 a day. The limit is the number
// of units written, and the rest is cut, not rounded: 653 is 1 min, 5 s and 3 tenths, giving 1m5s
// with limit 2 and 300ms more with limit 3. Leading zero units are skipped, but zeros after the
// first written unit stay, as in 1h0m0s700ms. Zero gives an empty text.
TEST(Formatting, Durations)
{
    struct Case {
        uint32_t t;
        bool compact;
        int limit;
        const char *expected;
    };
    const Case cases[] = {
        {5 * 864000 + 3 * 36000, true, 2, "5d3h"},
        {5 * 864000 + 3 * 36000, true, 1, "5d"},
        {5 * 864000 + 3 * 36000, false, 2, " 5 d 3 h"},
        {653, true, 2, "1m5s"},
        {653, true, 3, "1m5s300ms"},
        {0, true, 5, ""},
        {36000 + 7, true, 9, "1h0m0s700ms"},
        {0xFFFFFF, true, 1, "19d"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TenthsToDurationStr(c.t, c.compact, c.limit), QString::fromLatin1(c.expected)) << c.t;
}

TEST(Formatting, TimeOfDay)
{
    EXPECT_EQ(TimeToMs(46000.5), 12 * 3600 * 1000);
    EXPECT_EQ(TimeToMs(46000.0 + (3661.25 / 86400.0)), 3661250);
    // Below zero the size of the fraction is the time, so -1.25 means 0.25 of a day, 6 hours, and
    // not 18.
    EXPECT_EQ(TimeToMs(-1.25), 6 * 3600 * 1000);
    EXPECT_DOUBLE_EQ(SecMsToTime(3661, 250), 3661.25 / 86400.0);
    EXPECT_DOUBLE_EQ(SecMsToTime(10, 2500), 12.5 / 86400.0); // carry into the seconds
    EXPECT_EQ(TimeToMs(SecMsToTime(86399, 999)), 86399999);
    // A time that reaches a full day is refused with a negative result. The limit applies after
    // the carry: 86399 s plus 1000 ms is refused too, while 86399 s plus 999 ms is the last valid
    // time.
    EXPECT_LT(SecMsToTime(86400, 0), 0.0);
    EXPECT_LT(SecMsToTime(86399, 1000), 0.0);
}

// Decimals shrink as the size of the number grows, and the sign plays no part: -150 gets none in
// the first form and -50 gets one. Each form has its own cut-off for tiny values, so 0.0005 is 0
// in the first two and 0.000500 in the third.
TEST(Formatting, AutoDecimals)
{
    struct Case {
        double x;
        const char *a4;
        const char *a6;
        const char *a8;
    };
    const Case cases[] = {
        {-150.0, "-150", "-150.00", "-150.00"}, {-50.0, "-50.0", "-50.000", "-50.000"},
        {0.0005, "0", "0", "0.000500"},         {0.05, "0.0500", "0.050000", "0.0500"},
        {1.0, "1.000", "1.00000", "1.000"},     {5.5, "5.50", "5.5000", "5.500"},
        {12345.0, "12345", "12345", "12345"},   {0.00000001, "0", "0", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FloatToStrAuto(c.x), QString::fromLatin1(c.a4)) << c.x;
        EXPECT_EQ(FloatToStrAuto6(c.x), QString::fromLatin1(c.a6)) << c.x;
        EXPECT_EQ(FloatToStrAuto8(c.x), QString::fromLatin1(c.a8)) << c.x;
    }
}

// Levels count half percents, so 199 is 99.5 %, and the full 200 is written without a decimal.
// Numbers outside 0 to 200 other than 252 appear in hex, negatives as their 32-bit pattern.
TEST(Levels, Texts)
{
    struct Case {
        int32_t v;
        const char *expected;
    };
    const Case cases[] = {
        {0, "0.0 %"}, {1, "0.5 %"}, {199, "99.5 %"}, {200, "100 %"},    {252, "REG"},
        {253, "#FD"}, {254, "#FE"}, {201, "#C9"},    {-1, "#FFFFFFFF"}, {0x1FF, "#1FF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LevelToStr(c.v), QString::fromLatin1(c.expected)) << c.v;
}

// Kelvin is a million divided by the mired value and rounded: 1000000 / 154 gives 6494. The ends
// of the scale, 1 and 200, are words and not numbers, and 0 means no colour. With 0x7F as second
// argument the same level prints as a plain percentage.
TEST(Levels, ColourTemperature)
{
    const QString mired = QString::fromUtf8("\u00B5rd");
    EXPECT_EQ(MiredUnit(), mired);
    EXPECT_EQ(ColorTempToStr(2, 0x80), "154 " + mired + ",6494 K");
    EXPECT_EQ(ColorTempToStr(199, 0xC0), "395 " + mired + ",2532 K");
    EXPECT_EQ(ColorTempToStr(0, 0x80), "(NoColor)");
    EXPECT_EQ(ColorTempToStr(1, 0xC0), "Coolest");
    EXPECT_EQ(ColorTempToStr(252, 0x80), "REG");
    EXPECT_EQ(ColorTempToStr(200, 0x80), "Warmest");
    EXPECT_EQ(ColorTempToStr(255, 0xFF), "Warmest");
    EXPECT_EQ(ColorTempToStr(100, 0x7F), "50.0 %");
    EXPECT_EQ(OhmSign(), QString(QChar(0x2126)));
    EXPECT_EQ(MicroSign(), QString(QChar(0xB5)));
}

TEST(DeviceFloats, Decoders)
{
    EXPECT_DOUBLE_EQ(Float16ToDouble(0x9000), 1.0);
    EXPECT_DOUBLE_EQ(Float8ToDouble(0), 0.0);
    EXPECT_DOUBLE_EQ(Float8ToDouble(16), 0.5);
    // 248 is 0xF8: the high nibble 15 gives 2^(15 - 2) = 8192 and the low nibble adds 8/16, so
    // 8192 * 1.5 = 12288. By that rule 0 would be 0.25, so zero is a case of its own.
    EXPECT_DOUBLE_EQ(Float8ToDouble(248), 12288.0);
    // Float24 is the top three bytes of an IEEE single.
    for (float f : {1.0f, -2.5f, 1234.5f, 0.0625f, -65536.0f}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        // The comparison can be exact because each sample has a zero lowest byte, so the shift by
        // 8 loses nothing.
        EXPECT_DOUBLE_EQ(Float24ToDouble(bits >> 8), double(f)) << f;
    }
    EXPECT_DOUBLE_EQ(Float24ToDouble(0), std::ldexp(1.0, -127)); // no zero form
}

// Codes start at 0x8000 for 0.25. Smaller, negative and not-a-number input becomes 0, and input
// that is too large stays at 0xFFFF and does not wrap round.
TEST(DeviceFloats, Float16Encoding)
{
    EXPECT_EQ(DoubleToFloat16(1.0), 0x9000);
    EXPECT_EQ(DoubleToFloat16(0.2), 0);
    EXPECT_EQ(DoubleToFloat16(-5.0), 0);
    EXPECT_EQ(DoubleToFloat16(std::nan("")), 0);
    EXPECT_EQ(DoubleToFloat16(1e20), 0xFFFF);
    EXPECT_EQ(DoubleToFloat16(3e38), 0xFFFF);
    EXPECT_EQ(DoubleToFloat16(0.25), 0x8000);
    // Every code from 0.25 upward decodes and encodes back to itself.
    for (uint32_t w = 0x8000; w <= 0xFFFF; w += 7) {
        // The counter moves in sevens, which samples the range and still ends exactly on 0xFFFF
        // (0x7FFF is 7 * 4681). It is wider than 16 bits so that the loop can pass 0xFFFF and
        // stop.
        EXPECT_EQ(DoubleToFloat16(Float16ToDouble(uint16_t(w))), w) << std::hex << w;
    }
    // Encoding truncates the mantissa.
    // Encoding truncates the mantissa (one step at 1.0 is 2^-11).
    EXPECT_EQ(DoubleToFloat16(1.0 + 0.9 * std::ldexp(1.0, -11)), 0x9000);
    // 2.9 steps above 1.0 give 2 steps; rounding would have given 0x9003.
    EXPECT_EQ(DoubleToFloat16(1.0 + 2.9 * std::ldexp(1.0, -11)), 0x9002);
}

TEST(DeviceFloats, TextsAndSwaps)
{
    EXPECT_EQ(Float8ToStr(0), "0");
    EXPECT_EQ(Float8ToStr(16), "0.50");
    EXPECT_EQ(Float8ToStr(0x58), "12.0");
    EXPECT_EQ(Float8ToStr(248), "12288");
    uint32_t bits;
    const float f = 3.14159f;
    std::memcpy(&bits, &f, 4);
    EXPECT_EQ(Float24ToStr(bits >> 8), "3.14");
    EXPECT_EQ(SwapDWord(true, 0x11223344u), 0x44332211u);
    EXPECT_EQ(SwapDWord(false, 0x11223344u), 0x11223344u);
    // Swapping 0x0000803F gives 0x3F800000, the IEEE pattern of 1.0, which the next line passes
    // unswapped.
    EXPECT_FLOAT_EQ(DWordToSingle(0x0000803Fu, true), 1.0f);
    EXPECT_FLOAT_EQ(DWordToSingle(0x3F800000u, false), 1.0f);
}

TEST(SmallConversions, RssiAndBits)
{
    // The first flag adds the dBm figure and the second drops the percentage. -128 and -127 are
    // markers with texts of their own, and -120 and 0 lie just outside the measured range and give
    // an empty text.
    EXPECT_EQ(RssiToStr(-75, true, false), "30%(-75dBm)");
    EXPECT_EQ(RssiToStr(-75, false, false), "30%");
    EXPECT_EQ(RssiToStr(-75, true, true), "-75dBm");
    EXPECT_EQ(RssiToStr(-128, true, false), "?");
    EXPECT_EQ(RssiToStr(-127, true, false), "-");
    EXPECT_EQ(RssiToStr(-120, true, false), "");
    EXPECT_EQ(RssiToStr(0, true, false), "");
    EXPECT_EQ(RssiToStr(-1, false, false), "100%");
    EXPECT_EQ(RssiToStr(-119, false, false), "0%");
    EXPECT_EQ(RssiByteToStr(0, true), "-");
    // From 64 to 127 the byte counts up from -130 dBm, so 127 is -130 + 63 = -67. The correction
    // rows are centred on 168: 160 is -8 and 191 is +23.
    EXPECT_EQ(RssiByteToStr(64, true), "=-130dBm");
    EXPECT_EQ(RssiByteToStr(127, true), "=-67dBm");
    EXPECT_EQ(RssiByteToStr(160, true), "corr-8dBm");
    EXPECT_EQ(RssiByteToStr(168, true), "corr+0dBm");
    EXPECT_EQ(RssiByteToStr(191, true), "corr+23dBm");
    EXPECT_EQ(RssiByteToStr(5, true), "0x05");
    EXPECT_EQ(RssiByteToStr(200, false), "");
    EXPECT_EQ(ByteToShortInt(255), -1);
    EXPECT_EQ(ByteToShortInt(128), -128);
    EXPECT_EQ(ByteToShortInt(127), 127);
    // The bit number is taken within a 32-bit word, so 33 is bit 1 of its word.
    EXPECT_EQ(BitOf(33), 2u);
    EXPECT_EQ(BitOf(31), 0x80000000u);
    EXPECT_EQ(MakeInt64(0x89ABCDEFu, 0x01234567u), 0x0123456789ABCDEFll);
    uint8_t b[8];
    Int64ToBytes(0x0123456789ABCDEFll, b);
    // The lowest byte comes first whatever the machine's own order, and reading back must use the
    // same order.
    EXPECT_EQ(b[0], 0xEF);
    EXPECT_EQ(b[7], 0x01);
    EXPECT_EQ(BytesToInt64(b), 0x0123456789ABCDEFll);
    int64_t one;
    const double d = 1.0;
    std::memcpy(&one, &d, 8);
    EXPECT_DOUBLE_EQ(Int64BitsToDouble(one), 1.0);
}

} // namespace
