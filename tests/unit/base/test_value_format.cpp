/*
 * Checks how times, sensor readings, units and diagnostic memory are turned into text, mostly by
 * feeding raw codes and comparing exact strings. The sensor value test changes Qt's process-wide
 * default locale and puts the C locale back at its end. Times and diagnostic rows are expected
 * with a decimal comma without any locale being set.
 */
#include "base/ValueFormat.h"
#include "base/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {
uint32_t floatBits(float f)
{
    // Copying the bytes keeps the exact bit pattern without breaking the aliasing rules, as a
    // pointer cast would.
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
} // namespace

TEST(ValueFormat, MsToTimeStr)
{
    // A larger unit appears only once its limit is passed: 60000 ms stays "60,000" and 60001
    // becomes "1:00,001". Likewise exactly one hour stays "60:00,000".
    const struct {
        int64_t ms;
        const char *text;
    } cases[] = {
        {61234, "1:01,234"}, {5, "0,005"}, {3700000, "1:01:40,000"},   {3600000, "60:00,000"}, {60000, "60,000"},
        {60001, "1:00,001"}, {0, "0,000"}, {90061001, "25:01:01,001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MsToTimeStr(c.ms), QString(c.text)) << c.ms;
}

TEST(ValueFormat, SensValueToStrUsesLocaleSeparatorAndMagnitudeDecimals)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(SensValueToStr(floatBits(12.345f), 6), "12.3");
    EXPECT_EQ(SensValueToStr(floatBits(-1.5f), 6), "-1.50");
    // The number of decimals follows the value before rounding: 9.999 is below 10 and gets two,
    // hence "10.00" and not "10.0".
    EXPECT_EQ(SensValueToStr(floatBits(9.999f), 6), "10.00");
    EXPECT_EQ(SensValueToStr(floatBits(150.4f), 6), "150");
    EXPECT_EQ(SensValueToStr(uint32_t(-42), 5), "-42");
    EXPECT_EQ(SensValueToStr(7, 3), "");
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    EXPECT_EQ(SensValueToStr(floatBits(12.345f), 6), "12,3");
    QLocale::setDefault(QLocale::c());
}

TEST(ValueFormat, UnitCodeToStr)
{
    // Flag 1 asks for the unit and flag 2 for the prefix, so 0x24 gives the degree sign with C,
    // "k", or both with 3.
    const struct {
        uint8_t code;
        int flags;
        QString text;
    } cases[] = {
        {0x24, 3, QStringLiteral("k\u00B0C")},
        {0x24, 1, QStringLiteral("\u00B0C")},
        {0x24, 2, "k"},
        {0xE0 | 15, 3, "uA"},
        {18, 1, QStringLiteral("\u2126")},
        {22, 1, "m^3"},
        {23, 3, ""},
        {0x1F, 1, ""},
        {0x46, 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnitCodeToStr(c.code, c.flags), c.text) << int(c.code) << " " << c.flags;
}

TEST(ValueFormat, SensorRawToTempStrKinds)
{
    const QString deg = QStringLiteral(" \u00B0C");
    double v;
    QString t;
    SensorRawToTempStr(0x8000, 0x0168, v, t, false); // 360/16 = 22.5 -> rounds to even
    EXPECT_DOUBLE_EQ(v, 22.5);
    EXPECT_EQ(t, "22" + deg);
    // The reading is a 12-bit two's complement number: 0xFF0 is 4080, and 4080 - 4096 = -16. The
    // low digits of 0x8ABC do not change the kind.
    SensorRawToTempStr(0x8ABC, 0xFF0, v, t, false); // -16/16 = -1
    EXPECT_DOUBLE_EQ(v, -1.0);
    // Only the low byte counts: 0xF6 is 246, and 246 - 256 = -10. The 0x12 above it is ignored.
    SensorRawToTempStr(0x9000, 0x12F6, v, t, false); // low byte -10
    EXPECT_EQ(t, "-10" + deg);
    SensorRawToTempStr(0xC000, 0x0123, v, t, true);
    EXPECT_EQ(t, "291h(ADC=0123h)");
    SensorRawToTempStr(0xD000, 0x0FFF, v, t, false); // 4095*5000/24823-224 = 600 -> capped
    EXPECT_DOUBLE_EQ(v, 127);
    SensorRawToTempStr(0xE000, 2473, v, t, true);
    EXPECT_EQ(t, "0.0" + deg + "(U=754mV)");
    SensorRawToTempStr(0x1000, 5, v, t, true);
    EXPECT_EQ(t, "???");
    EXPECT_DOUBLE_EQ(v, 0);
}

TEST(ValueFormat, NtcInterpolatesAndRefusesTooHot)
{
    double v;
    QString t;
    // The resistances in this test fit 2200 * raw / (4096 - raw), so 2048 gives 2200 and 4000
    // gives 91666. A higher resistance means a colder sensor.
    SensorRawToTempStr(0xF000, 2048, v, t, true); // R = 2200 ohms, between 65 and 70 °C
    EXPECT_NEAR(v, 67.46, 0.01);
    EXPECT_EQ(t, QStringLiteral("67.5 \u00B0C(R=2200)"));
    SensorRawToTempStr(0xF000, 4000, v, t, false); // R = 91666: between -25 and -20
    EXPECT_GT(v, -25);
    EXPECT_LT(v, -20);
    SensorRawToTempStr(0xF000, 800, v, t, false); // R = 534: hotter than 110 °C
    EXPECT_EQ(t, "???");
    // The call before left v below -20, so this also shows that a refused reading overwrites the
    // old value.
    EXPECT_DOUBLE_EQ(v, 0);
}

TEST(ValueFormat, DiagRows16)
{
    QByteArray mem(32, 0);
    // Word n sits at byte 2n, low byte first.
    auto put = [&](int n, int v) {
        mem[2 * n] = char(v & 0xFF);
        mem[2 * n + 1] = char(v >> 8);
    };
    put(0, 53333); // f = 19999 -> 19,999 ms
    put(1, 26666); // f = 9999 -> ~99 %
    put(5, 0x8001);
    // The high byte 0x23 supplies both counts: its low digit is Up:3, its high digit Down:2.
    put(14, 0x2381);
    put(15, 0x0123);
    TDiagGridData d = DimmDiagRows16(mem, true);
    ASSERT_EQ(d.rows.size(), 16u);
    EXPECT_EQ(d.rows[0].addr, "0x00");
    EXPECT_EQ(d.rows[0].value, "19,999 ms (50,0 Hz)");
    EXPECT_EQ(d.rows[1].value, "9,999 ms (~99 %)");
    EXPECT_TRUE(d.hasStatusBits);
    EXPECT_EQ(d.statusBits, 0x8001);
    EXPECT_EQ(d.rows[4].value, " ???");
    EXPECT_EQ(d.rows[14].value, "Up:3, Down:2, DC:UROVEN,+LOG");
    EXPECT_EQ(d.rows[15].value, "18,3");
    EXPECT_EQ(DimmDiagRows16(mem, false).rows[3].addr, "0x06 ?");
    put(0, 0);
    // A zero period has no frequency, so the row shows a question mark in its place.
    EXPECT_EQ(DimmDiagRows16(mem, true).rows[0].value, "0,000 ms (? Hz)");
    // One byte short of the 16 words yields no rows at all, not a partial table.
    EXPECT_TRUE(DimmDiagRows16(mem.left(31), true).rows.empty());
}

TEST(ValueFormat, DiagRows4)
{
    // Here words are stored high byte first, unlike the 16-row memory: bytes 0F FF read as 4095.
    const QByteArray mem = QByteArray::fromHex("0FFF8000"
                                               "09A9"
                                               "8000");
    TDiagGridData d = DimmDiagRows4(mem, true);
    ASSERT_EQ(d.rows.size(), 4u);
    // 3750 mV is cut, not rounded, to one decimal.
    EXPECT_EQ(d.rows[0].value, "3,7 V"); // 4095*3750/4095 = 3750 mV
    EXPECT_EQ(d.rows[1].value, "24,6 V (13,14 x 1875 mV)");
    EXPECT_FALSE(d.hasStatusBits);
    EXPECT_TRUE(DimmDiagRows4(mem.left(7), true).rows.empty());
}
