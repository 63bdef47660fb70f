// Value codings of device bytes: time codes, durations, number texts, levels, colour
// temperatures, the devices' compact floats and RSSI. Texts and hex are in CodingsText.cpp,
// code pages in CodePages.cpp.
#include "base/Codings.h"

#include "base/DateTime.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------------------
// Time codes

namespace {
constexpr uint32_t MAX_PLAIN_TIME = 63000; // largest table entry (6300 s)
constexpr uint32_t MAX_LONG_TIME = 630000; // largest entry of the x10 codes

// Values are tenths of a second in runs of widening steps. They must rise strictly from entry to
// entry: ValueToTimeCode searches upward for the first entry not below its value.
constexpr std::array<uint32_t, 128> BuildTimeCodeTable()
{
    std::array<uint32_t, 128> t{};
    t[0] = 5;
    for (uint32_t i = 1; i <= 10; ++i)
        t[i] = 10u * i;
    t[11] = 120;
    t[12] = 150;
    for (uint32_t i = 13; i <= 33; ++i)
        t[i] = 200u + 50u * (i - 13);
    for (uint32_t i = 34; i <= 39; ++i)
        t[i] = 1300u + 100u * (i - 34);
    for (uint32_t i = 40; i <= 63; ++i)
        t[i] = 1950u + 150u * (i - 40);
    for (uint32_t i = 64; i <= 85; ++i)
        t[i] = 5700u + 300u * (i - 64);
    for (uint32_t i = 86; i <= 111; ++i)
        t[i] = 12600u + 600u * (i - 86);
    for (uint32_t i = 112; i <= 118; ++i)
        t[i] = 28800u + 1200u * (i - 112);
    for (uint32_t i = 119; i <= 127; ++i)
        t[i] = 39000u + 3000u * (i - 119);
    return t;
}
} // namespace

const std::array<uint32_t, 128> TimeCodeTable = BuildTimeCodeTable();

// Code 0 means no time of its own and gives def. From 0x80 up the mode decides: 0x8A gives entry
// 10, that is 100, in mode 0, ten times that, 1000, in mode 1, and the bare number 10 in mode 2.
// In mode 2 the codes from 0xC0 are again ten times the entry.
uint32_t TimeCodeToValue(uint8_t code, int mode, uint32_t def)
{
    if (code == 0)
        return def;
    if (code < 0x80)
        return TimeCodeTable[code];
    const uint32_t table = TimeCodeTable[code - 0x80];
    switch (mode) {
    case 1:
        return table * 10;
    case 2:
        return code < 0xC0 ? uint32_t(code - 0x80) : table * 10;
    default:
        return table;
    }
}

namespace {
// The nearer of entries i-1 and i of the (scaled) table for v; a tie takes i.
int NearerIndex(uint32_t v, int i, uint32_t scale)
{
    // The differences are unsigned, so v must lie between the two entries; the callers see to it
    // by stopping at the first entry not below v. For 135, between 120 and 150, both distances are
    // 15 and the upper index is taken.
    if (i > 0) {
        const uint32_t lower = TimeCodeTable[i - 1] * scale;
        const uint32_t upper = TimeCodeTable[i] * scale;
        if (v - lower < upper - v)
            return i - 1;
    }
    return i;
}
} // namespace

uint8_t ValueToTimeCode(uint32_t v, int mode)
{
    if (v == 0)
        return 0;
    if (v <= MAX_PLAIN_TIME) {
        int i = 0;
        while (TimeCodeTable[i] < v)
            ++i; // ends at 127 at the latest, since v <= TimeCodeTable[127]
        if (TimeCodeTable[i] == v)
            return uint8_t(i);
        // Mode 2 can hold small values exactly: 37 has no entry and becomes 0xA5, which decodes to
        // 37 again, where the table would offer only 40.
        if (mode == 2 && v < 64)
            return uint8_t(0x80 + v);
        return uint8_t(NearerIndex(v, i, 1));
    }
    // Without the long codes the longest time there is stands in for anything above it.
    if (mode == 0)
        return 127;
    if (v > MAX_LONG_TIME)
        return 0xFF;
    // Starts at 64 because in mode 2 the codes below 0xC0 are not scaled. Nothing is missed, as
    // entry 64 times ten is 57000 and v is above 63000 here. For 70000 the search stops at entry
    // 69 (72000), entry 68 (69000) is nearer, and the code is 0xC4.
    int n = 64;
    while (TimeCodeTable[n] * 10 < v)
        ++n;
    if (TimeCodeTable[n] * 10 == v)
        return uint8_t(0x80 + n);
    return uint8_t(0x80 + NearerIndex(v, n, 10));
}

// The step grows with the value, and the result is rounded down to a multiple of it. With unit 10
// the value 1230 has step 50: up gives 1250 (from 1280), down gives 1150 (from 1180). The return
// value is 1 in every case.
int TimeValueStep(int32_t &value, int32_t unit, bool up)
{
    // A unit below 1 would make every step zero (and the rounding divide by zero).
    const int64_t u = unit < 1 ? 1 : unit;
    const int64_t v = value;
    int64_t step;
    if (v < 30 * u)
        step = 1;
    else if (v < 60 * u)
        step = u;
    else if (v < 120 * u)
        step = 2 * u;
    else if (v < 900 * u)
        step = 5 * u;
    else if (v < 1800 * u)
        step = 15 * u;
    else if (v < 3600 * u)
        step = 30 * u;
    else
        step = 60 * u;
    auto roundDown = [step](int64_t x) {
        int64_t q = x / step;
        if (x < 0 && q * step != x)
            --q;
        return q * step;
    };
    // Going down ends at 0 once the value is no larger than its step, so a down step never gives a
    // negative result.
    int64_t r;
    if (up)
        r = roundDown(v + step);
    else if (step < v)
        r = roundDown(v - step);
    else
        r = 0;
    // The sums are made in 64 bits, so a step up near the top of int32 is held at the limit
    // instead of wrapping.
    value = int32_t(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
    return 1;
}

// ---------------------------------------------------------------------------------------
// Number formatting

QChar DecimalSeparator()
{
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? QChar('.') : p.at(0);
}

namespace {
// The decimal digits of |x| (18 significant digits, correctly rounded from the double) and
// the exponent e with |x| = 0.d1d2d3... x 10^e. Digits "0..." and e 0 for zero.
void DecimalDigits(double x, std::string &digits, int &exponent)
{
    // Scientific form gives the digits without leading zeros: 12.5 prints as 1.25...e+01, the
    // character after the first digit is skipped, and adding 1 to the exponent turns 1.25 x 10^1
    // into 0.125 x 10^2. The input must be finite; FloatToFixed sorts out NaN and infinity
    // beforehand.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(x));
    digits.assign(1, buf[0]);
    digits.append(buf + 2, 17);
    const char *e = std::strchr(buf, 'e');
    exponent = (e ? std::atoi(e + 1) : 0) + 1;
    if (std::fabs(x) == 0.0)
        exponent = 0;
}

// Rounds the digit string to n significant digits, halves away from zero; a carry adds a
// digit in front. Returns false when the value became zero.
bool RoundDigits(std::string &digits, int &exponent, int n)
{
    // A negative n means that even the first digit lies more than one place below the last one
    // shown: 0.0004 at two decimals has exponent -3 and n -1, so it is zero.
    if (n < 0)
        return false;
    if (n >= int(digits.size()))
        return digits.find_first_not_of('0') != std::string::npos;
    // The first dropped digit alone decides the rounding and must be read before resize cuts it
    // off. With n 0 it can still make a digit: 0.006 at two decimals keeps nothing, carries, and
    // becomes 0.01.
    const bool carry = digits[n] >= '5';
    digits.resize(n);
    if (carry) {
        int i = n - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[i];
        } else {
            // All nines (or nothing kept): one more integer digit, e.g. 0.96 -> 1, 99.96 -> 100.0.
            digits.insert(digits.begin(), '1');
            // Keeps the count at n; the dropped digit is a zero, which the exponent now accounts
            // for.
            if (n > 0)
                digits.pop_back();
            ++exponent;
        }
    }
    if (digits.find_first_not_of('0') == std::string::npos)
        return false;
    return true;
}

// Writes d.dddE+n style without the plus sign, trailing zeros removed. 123456 at precision 4
// arrives as digits 1235 and exponent 6 and becomes 1.235E5, with the locale's separator.
QString GeneralForm(bool negative, const std::string &digitsIn, int exponent)
{
    std::string digits = digitsIn;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    QString r;
    if (negative)
        r += '-';
    r += QChar(digits[0]);
    if (digits.size() > 1) {
        r += DecimalSeparator();
        r += QString::fromLatin1(digits.data() + 1, int(digits.size() - 1));
    }
    r += 'E';
    r += QString::number(exponent - 1);
    return r;
}
} // namespace

QString FloatToFixed(double x, int precision, int decimals)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    precision = std::clamp(precision, 1, 18);
    decimals = std::clamp(decimals, 0, 18);
    std::string digits;
    int exponent = 0;
    DecimalDigits(x, digits, exponent);
    // Whichever limit is reached first rules. 123.456 with precision 4 and 2 decimals has exponent
    // 3, so min(4, 5) keeps four digits, 1235, and the text is 123.50 with a zero filled in.
    const bool nonZero = RoundDigits(digits, exponent, std::min(precision, exponent + decimals));
    if (!nonZero) {
        digits.clear();
        exponent = 0;
    }
    // A value rounded to zero loses its sign: -0.001 at two decimals gives 0.00, not -0.00.
    const bool negative = nonZero && x < 0;
    if (exponent > precision)
        return GeneralForm(negative, digits, exponent);
    // Places outside the kept digits read as 0, on both sides: 0.05 has exponent -1, so its first
    // decimal asks for index -1.
    auto digitAt = [&digits](int i) { return (i >= 0 && i < int(digits.size())) ? digits[i] : '0'; };
    QString r;
    if (negative)
        r += '-';
    if (exponent > 0) {
        for (int i = 0; i < exponent; ++i)
            r += QChar(digitAt(i));
    } else {
        r += '0';
    }
    if (decimals > 0) {
        r += DecimalSeparator();
        for (int i = 0; i < decimals; ++i)
            r += QChar(digitAt(exponent + i));
    }
    return r;
}

// Fifteen significant digits hide the binary tail of a double, so 0.1 shows as 0.1.
QString FloatToGeneral(double x)
{
    QString r = QString::number(x, 'g', 15);
    const QChar sep = DecimalSeparator();
    if (sep != '.')
        r.replace('.', sep);
    return r;
}

// Comma and point both count as the decimal sign whatever the locale, so "1,234" is 1.234 and
// "1.234,5" is refused. On failure value keeps what it had.
bool TextToFloat(const QString &text, double &value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    t.replace(',', '.');
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

// Hours and minutes appear only when needed, and the suffix only without them: 3725.5 at one
// decimal gives 1:02:05.5, while 45 gives 45.0 s. Zero and negative values show as 0.
QString SecondsToTimeStr(int decimals, bool suffix, double x)
{
    QString r;
    bool hours = false;
    bool anything = false;
    const int64_t h = int64_t(std::trunc(x)) / 3600;
    if (h > 0) {
        r += QString::number(h) + ':';
        x -= 3600.0 * double(h);
        hours = anything = true;
    }
    const int64_t m = int64_t(std::trunc(x)) / 60;
    if (m > 0) {
        if (m < 10 && hours)
            r += '0';
        r += QString::number(m) + ':';
        x -= 60.0 * double(m);
        anything = true;
    } else if (hours) {
        r += QStringLiteral("00:");
    }
    if (anything) {
        suffix = false;
        // A remainder this close to a whole second is shown without decimals, so 3600 gives
        // 1:00:00.
        if (x - std::trunc(x) < 0.008)
            decimals = 0;
    }
    if (x > 0) {
        QString s = FloatToFixed(x, 4, decimals);
        if (x < 10 && anything)
            s.prepend('0');
        r += s;
    } else if (anything) {
        r += '0' + FloatToFixed(0, 4, decimals);
    } else {
        r += '0';
    }
    if (suffix)
        r += QStringLiteral(" s");
    return r;
}

QString FloatToFixedStr(int decimals, double value)
{
    return value > 0 ? FloatToFixed(value, 4, decimals) : QStringLiteral("0");
}

// Leading zero units are skipped, later ones are written, and limit caps the number of units:
// 36615 with limit 2 is 1h1m in compact form, 36000 with limit 5 is 1h0m0s0ms. The loose form
// begins with a blank, and 0 gives an empty text.
QString TenthsToDurationStr(uint32_t t, bool compact, int limit)
{
    struct Part {
        uint32_t value;
        const char *unit;
    };
    const Part parts[5] = {
        {t / 864000u, "d"},     {(t / 36000u) % 24u, "h"}, {(t / 600u) % 60u, "m"},
        {(t / 10u) % 60u, "s"}, {(t % 10u) * 100u, "ms"},
    };
    QString r;
    bool written = false;
    for (int i = 0; i < 5; ++i) {
        if (parts[i].value == 0 && !written)
            continue;
        written = true;
        if (compact)
            r += QString::number(parts[i].value) + QLatin1String(parts[i].unit);
        else
            r += ' ' + QString::number(parts[i].value) + ' ' + QLatin1String(parts[i].unit);
        if (i == 4)
            break;
        if (limit < 2)
            break;
        if (i != 3)
            --limit;
    }
    return r;
}

int32_t TimeToMs(double dateTime)
{
    int h = 0, m = 0, sec = 0, ms = 0;
    DecodeTime(dateTime, h, m, sec, ms);
    return ((h * 60 + m) * 60 + sec) * 1000 + ms;
}

double SecMsToTime(int32_t seconds, int32_t ms)
{
    if (seconds < 0 || ms < 0)
        return -1.0;
    // Whole seconds in ms are carried over before the range test: 59 s and 1500 ms make
    // 0:01:00.500. A sum of 24 hours or more is refused with -1, like negative input.
    const int64_t s = seconds + int64_t(ms / 1000);
    ms %= 1000;
    TDateTime t = 0;
    if (s >= 86400 || !TryEncodeTime(int(s / 3600), int(s % 3600 / 60), int(s % 60), ms, t))
        return -1.0;
    return t;
}

// Decimals shrink as the value grows, to keep about four significant digits. The bounds lie just
// above the powers of ten, so 1.005 still gets three decimals. Below 0.001 it shows 0; from a
// million up FloatToFixed changes to the exponent form.
QString FloatToStrAuto(double x)
{
    const double a = std::fabs(x);
    if (a < 0.001)
        return FloatToFixed(x, 4, 0);
    if (a < 0.1)
        return FloatToFixed(x, 4, 4);
    if (a < 1.01)
        return FloatToFixed(x, 4, 3);
    if (a < 10.01)
        return FloatToFixed(x, 4, 2);
    if (a < 100.1)
        return FloatToFixed(x, 4, 1);
    return FloatToFixed(x, 6, 0);
}

// Has two more decimals than FloatToStrAuto for small values, but still four significant digits:
// 0.0123456 becomes 0.012350, the last zero being fill.
QString FloatToStrAuto6(double x)
{
    const double a = std::fabs(x);
    if (a < 0.001)
        return FloatToFixed(x, 4, 0);
    if (a < 0.1)
        return FloatToFixed(x, 4, 6);
    if (a < 1.01)
        return FloatToFixed(x, 4, 5);
    if (a < 10.01)
        return FloatToFixed(x, 4, 4);
    if (a < 100.1)
        return FloatToFixed(x, 4, 3);
    if (a < 1000.1)
        return FloatToFixed(x, 4, 2);
    if (a < 10000.1)
        return FloatToFixed(x, 4, 1);
    return FloatToFixed(x, 6, 0);
}

// Seven significant digits, and values down to 1e-7 stay visible. The precision of 15 keeps large
// whole numbers out of the exponent form until they have 16 digits.
QString FloatToStrAuto8(double x)
{
    const double a = std::fabs(x);
    if (a < 1e-7)
        return FloatToFixed(x, 7, 0);
    if (a < 1e-5)
        return FloatToFixed(x, 7, 8);
    if (a < 1e-4)
        return FloatToFixed(x, 7, 7);
    if (a < 0.001)
        return FloatToFixed(x, 7, 6);
    if (a < 0.1)
        return FloatToFixed(x, 7, 4);
    if (a < 100.1)
        return FloatToFixed(x, 7, 3);
    if (a < 1000.1)
        return FloatToFixed(x, 7, 2);
    if (a < 10000.1)
        return FloatToFixed(x, 7, 1);
    return FloatToFixed(x, 15, 0);
}

// ---------------------------------------------------------------------------------------
// Levels and colour temperature

QString LevelToStr(int32_t v)
{
    // Levels count half percents: 75 gives 37 and, being odd, a 5 after the separator, so 37.5 %.
    // Codes outside the known ones are shown in hex below.
    if (v >= 0 && v < LEVEL_MAX)
        return QString::number(v / 2) + DecimalSeparator() + ((v & 1) ? '5' : '0') + QStringLiteral(" %");
    if (v == LEVEL_MAX)
        return QStringLiteral("100 %");
    if (v == LEVEL_REG)
        return QStringLiteral("REG");
    return '#' + QString::number(uint32_t(v), 16).toUpper().rightJustified(2, '0');
}

QString ColorTempToStr(uint8_t v, uint8_t type)
{
    if (type < 0x80)
        return LevelToStr(v);
    if (v == 0)
        return QStringLiteral("(NoColor)");
    if (v == 1)
        return QStringLiteral("Coolest");
    // Must stand before the next test, which takes everything from LEVEL_MAX up.
    if (v == LEVEL_REG)
        return QStringLiteral("REG");
    if (v >= LEVEL_MAX)
        return QStringLiteral("Warmest");
    // The type picks the scale: below 0xC0 one mired per step from 152, so 98 gives 250; above it
    // 327/256 mired per step, so 98 gives 266. Neither can be 0, which the division below relies
    // on.
    const uint32_t mired = type < 0xC0 ? uint32_t(v) + 152u : (uint32_t(v) * 327u + 36224u) >> 8;
    // Kelvin is a million over mired, worked out in tenths and then rounded: 250 gives 40000 and
    // so 4000 K.
    const uint32_t kelvin = (10000000u / mired + 5u) / 10u;
    return QString::number(mired) + ' ' + MiredUnit() + ',' + QString::number(kelvin) + QStringLiteral(" K");
}

// ---------------------------------------------------------------------------------------
// Device floats

double Float24ToDouble(uint32_t raw)
{
    // Sign in bit 23, eight exponent bits, fifteen mantissa bits with an implied leading one. 142
    // is the bias 127 plus those fifteen bits: 0x3F8000 has exponent 127 and gives 1.0. Raw 0
    // gives 2^-127, not an exact zero.
    const int e = int((raw >> 15) & 0xFF);
    const double m = double(0x8000u + (raw & 0x7FFFu));
    const double v = std::ldexp(m, e - 142);
    return (raw & 0x800000u) ? -v : v;
}

double Float16ToDouble(uint16_t raw)
{
    // Five exponent bits and eleven mantissa bits with an implied leading one, no sign: 0x9000 has
    // exponent 18 and gives 1.0. Raw 0 gives 2^-18.
    const int e = raw >> 11;
    return std::ldexp(double(0x800u + (raw & 0x7FFu)), e - 29);
}

double Float8ToDouble(uint8_t raw)
{
    // Needs its own case, as the implied one would make it 0.25. Otherwise the high half is the
    // exponent and the low half sixteenths: 0x28 gives 1.5.
    if (raw == 0)
        return 0.0;
    const int e = raw >> 4;
    return std::ldexp(double(16 + (raw & 0x0F)) / 16.0, e - 2);
}

uint16_t DoubleToFloat16(double x)
{
    if (!(x >= 0.25)) // also NaN
        return 0;
    // Capped below the largest float, so the narrowing stays in range even for infinity.
    const float f = float(std::min(x, 3.0e38));
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const uint32_t e = (bits >> 23) & 0xFF;
    if (e <= 108)
        return 0;
    if (e > 140)
        return 0xFFFF;
    // The shift leaves the exponent and the top eleven mantissa bits, cutting the rest without
    // rounding. 0x36800 is 109 << 11 and moves the exponent to this format's bias: 1.0 goes from
    // 127 to 18, so 0x9000, which Float16ToDouble reads back as 1.0.
    return uint16_t(((bits >> 12) & 0x7FFFFu) - 0x36800u);
}

QString Float24ToStr(uint32_t raw)
{
    const double v = Float24ToDouble(raw);
    if (v < 10)
        return FloatToFixed(v, 4, 2);
    if (v < 100)
        return FloatToFixed(v, 4, 1);
    return FloatToFixed(v, 6, 0);
}

QString Float8ToStr(uint8_t raw)
{
    const double v = Float8ToDouble(raw);
    // Only raw 0 falls here, since the smallest other code is about 0.27.
    if (v < 0.2)
        return QStringLiteral("0");
    if (v < 8)
        return FloatToFixed(v, 4, 2);
    if (v < 16)
        return FloatToFixed(v, 4, 1);
    return FloatToFixed(v, 6, 0);
}

uint32_t SwapDWord(bool swap, uint32_t v)
{
    if (!swap)
        return v;
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

float DWordToSingle(uint32_t v, bool swap)
{
    const uint32_t bits = SwapDWord(swap, v);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// ---------------------------------------------------------------------------------------
// Small conversions, RSSI, signs

int8_t ByteToShortInt(uint8_t b) { return int8_t(b); }

// -128 and -127 are markers, not strengths, and are tested before the range check would blank
// them. The percentage runs from 0 at -90 to 100 at -40 and is clamped beyond: -65 gives 50%, or
// 50%(-65dBm). dbmOnly has no effect without withDbm.
QString RssiToStr(int32_t rssi, bool withDbm, bool dbmOnly)
{
    if (rssi == -128)
        return QStringLiteral("?");
    if (rssi == -127)
        return QStringLiteral("-");
    if (rssi < -119 || rssi > -1)
        return QString();
    if (withDbm && dbmOnly)
        return QString::number(rssi) + QStringLiteral("dBm");
    const int p = std::clamp(2 * (rssi + 90), 0, 100);
    QString r = QString::number(p) + '%';
    if (withDbm)
        r += '(' + QString::number(rssi) + QStringLiteral("dBm)");
    return r;
}

// The byte's range tells its meaning. 64 to 127 is a level from -130 to -67 dBm (100 gives
// =-94dBm); 160 to 191 is a correction from -8 to +23 dBm. Other values give hex on request, else
// an empty text.
QString RssiByteToStr(uint8_t b, bool hex)
{
    if (b == 0)
        return QStringLiteral("-");
    if (b >= 64 && b <= 127)
        return QStringLiteral("=-") + QString::number(130 - (b & 63)) + QStringLiteral("dBm");
    if (b >= 160 && b <= 167)
        return QStringLiteral("corr-") + QString::number(168 - b) + QStringLiteral("dBm");
    if (b >= 168 && b <= 191)
        return QStringLiteral("corr+") + QString::number(b - 168) + QStringLiteral("dBm");
    if (hex)
        return QStringLiteral("0x") + QString::number(b, 16).toUpper().rightJustified(2, '0');
    return QString();
}

// This is the ohm sign, not the Greek omega U+03A9 that looks the same; the two compare unequal.
QString OhmSign() { return QString(QChar(0x2126)); }
QString MicroSign() { return QString(QChar(0x00B5)); }
QString MiredUnit() { return MicroSign() + QStringLiteral("rd"); }

// The mask keeps the shift defined for every n, which wraps around: 32 gives bit 0 and -1 gives
// bit 31.
uint32_t BitOf(int32_t n) { return 1u << (uint32_t(n) & 31u); }

int64_t MakeInt64(uint32_t low, uint32_t high) { return int64_t((uint64_t(high) << 32) | uint64_t(low)); }

double Int64BitsToDouble(int64_t v)
{
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// The lowest byte goes first whatever the machine's own byte order; BytesToInt64 reads it back
// from the top byte down.
void Int64ToBytes(int64_t v, uint8_t out[8])
{
    const uint64_t u = uint64_t(v);
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(u >> (8 * i));
}

int64_t BytesToInt64(const uint8_t in[8])
{
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | in[i];
    return int64_t(u);
}
