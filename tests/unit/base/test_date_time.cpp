/*
 * Checks date values held as a double, whole days from 1899-12-30 with the time as the fraction,
 * in both directions against calendar parts, QDateTime and a 16-digit hex text. Refused input must
 * leave the caller's variable alone, so those tests load it with a known number first. The current
 * time comes from a replaceable clock, which one test swaps and must put back.
 */
#include "base/DateTime.h"
#include "base/Services.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

TEST(DateTime, PartsEncodeAndDecode)
{
    struct Case {
        int y, mo, d, h, mi, s, ms;
        double value;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0.0},
        {1900, 1, 1, 0, 0, 0, 0, 2.0},
        {2000, 1, 1, 12, 0, 0, 0, 36526.5},
        {1899, 12, 29, 6, 0, 0, 0, -1.25}, // below zero: the fraction's size is the time
        {2024, 2, 29, 23, 59, 59, 999, 45351.0 + 86399999.0 / 86400000.0},
    };
    for (const Case &c : cases) {
        const TDateTime t = EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        EXPECT_NEAR(t, c.value, 1e-9) << c.y << "-" << c.mo << "-" << c.d;
        int y, mo, d, h, mi, s, ms;
        // Decoding starts from the table's number and not from the encoded t, so an error made
        // alike in both directions cannot cancel out.
        DecodeDateTime(c.value, y, mo, d, h, mi, s, ms);
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}));
    }
    // A value a hair below midnight rounds to the next day, not to 23:59:59.999 + 1 ms.
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(1.0 - 1e-12, y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{1899, 12, 31, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(DateOf(36526.75), 36526.0);
    EXPECT_DOUBLE_EQ(TimeOf(36526.75), 0.75);
}

TEST(DateTime, ImpossiblePartsAreRefused)
{
    TDateTime t = 7;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, t));
    EXPECT_FALSE(TryEncodeDate(2023, 13, 1, t));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, t));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, t));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, t));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, t));
    EXPECT_EQ(t, 7);
    // This form has no way to report failure and returns 0, which is also the valid date
    // 1899-12-30; callers that must tell them apart need the Try form.
    EXPECT_EQ(EncodeDate(2023, 2, 29), 0);
    int y = 1, mo = 1, d = 1;
    // Not-a-number sets the parts to zero; they start at 1 to show that they are written.
    DecodeDate(NAN, y, mo, d);
    EXPECT_EQ(y + mo + d, 0);
}

TEST(DateTime, QDateTimeAndClock)
{
    const QDateTime dt(QDate(2026, 12, 14), QTime(6, 30, 15, 250));
    const TDateTime t = DateTimeFromQDateTime(dt);
    EXPECT_EQ(DateTimeToQDateTime(t), dt);
    // A date before day 0 has a negative value, where the time is added away from zero, so 18:00
    // would come back wrong if the sign were ignored.
    EXPECT_EQ(DateTimeToQDateTime(DateTimeFromQDateTime(QDateTime(QDate(1800, 1, 1), QTime(18, 0)))),
              QDateTime(QDate(1800, 1, 1), QTime(18, 0)));
    EXPECT_FALSE(DateTimeToQDateTime(INFINITY).isValid());

    TManualClock clock(0, 46000.25);
    SetClock(&clock);
    EXPECT_DOUBLE_EQ(Now(), 46000.25);
    // The clock advances in milliseconds: 43200000 is half a day, taking 46000.25 to 46000.75.
    clock.advance(86400000u / 2);
    EXPECT_DOUBLE_EQ(Now(), 46000.75);
    EXPECT_DOUBLE_EQ(Today(), 46000.0);
    // The clock is a local object, so its pointer has to be withdrawn before the test ends. The
    // checks above are EXPECT, which lets a failure still reach this line.
    SetClock(nullptr);
}

// The text is the bit pattern of the double, highest digit first, so it loses nothing to decimal
// rounding, even for 1e-300.
TEST(DateTime, HexFormRoundTrip)
{
    EXPECT_EQ(DateTimeToHexText(0.0), "#0000000000000000");
    EXPECT_EQ(DateTimeToHexText(1.0), "#3FF0000000000000");
    EXPECT_EQ(DateTimeToHexText(36526.5), "#40E1D5D000000000");
    for (double v : {0.0, 1.0, 36526.5, 46000.123456789, 1e-300, 2958465.99999}) {
        TDateTime back = -5;
        ASSERT_TRUE(DateTimeFromHexText(DateTimeToHexText(v), back)) << v;
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v; // every bit kept
    }
    TDateTime t = 0;
    EXPECT_TRUE(DateTimeFromHexText("$40e1d5d000000000", t));
    EXPECT_DOUBLE_EQ(t, 36526.5);
}

TEST(DateTime, HexFormRefusesMalformedText)
{
    const char *bad[] = {
        "",                   // empty
        "#",                  // no digits
        "40E1D5D000000000",   // no "#"
        "#40E1D5D00000000",   // 15 digits
        "#40E1D5D0000000000", // 17 digits
        "#40E1D5D00000000G",  // not hex
        "# 0E1D5D000000000",  // blank
        "#0x40E1D5D0000000",  // prefix inside
        "#C0E1D5D000000000",  // negative number
        "#7FF0000000000000",  // infinity
        "#7FF8000000000000",  // not a number
        "%40E1D5D000000000",  // wrong marker
    };
    for (const char *s : bad) {
        // 123 stands for the caller's old value and must survive each refusal.
        TDateTime t = 123.0;
        EXPECT_FALSE(DateTimeFromHexText(QString::fromLatin1(s), t)) << s;
        EXPECT_EQ(t, 123.0) << s;
    }
    TDateTime t = 1;
    // The accented letter is one character, so the text has the right length of 16 after the
    // marker and is refused for its content alone.
    EXPECT_FALSE(DateTimeFromHexText(QString::fromUtf8("#40E1D5D00000000\xC3\xA9"), t));
}
