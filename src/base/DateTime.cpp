/*
 * Converts between TDateTime day counts, Qt date-times, calendar parts and the hex file form. The
 * decoding side goes through Split, which rounds once to whole milliseconds and then separates day
 * and time, so the functions agree on which day a value near midnight belongs to. The encoding
 * side goes through the two TryEncode functions, which check the ranges. Below zero, the time is
 * subtracted from the day instead of added, and both directions must keep to that. The functions
 * hold no state of their own; Now and Today depend on the clock service.
 */
#include "base/DateTime.h"

#include "base/Services.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr qint64 kMsPerDay = 86400000;

QDate BaseDate() { return QDate(1899, 12, 30); }

// Splits a day count into whole days from the base date and milliseconds of the day, rounding
// to the nearest millisecond first so that 0.99999999 does not decode as 23:59:59.999 + 1 ms.
bool Split(TDateTime t, qint64 &days, qint64 &ms)
{
    // NaN and infinities have no day. The bound keeps the product at 8.64e15 or less, which fits
    // qint64 and is still small enough for a double to hold whole milliseconds exactly.
    if (!std::isfinite(t) || std::fabs(t) > 1.0e8)
        return false;
    const qint64 total = std::llround(t * double(kMsPerDay));
    days = total / kMsPerDay; // toward zero: the whole part is the day, also below zero
    // The remainder is taken from the magnitude: -1.25 gives a total of -108,000,000, so days is
    // -1 and ms is 21,600,000, which is 06:00.
    ms = std::llabs(total) % kMsPerDay;
    return true;
}

} // namespace

TDateTime Now() { return Clock().now(); }

TDateTime Today() { return DateOf(Clock().now()); }

TDateTime DateTimeFromQDateTime(const QDateTime &dt)
{
    const QDateTime local = dt.toLocalTime();
    const qint64 days = BaseDate().daysTo(local.date());
    const double frac = local.time().msecsSinceStartOfDay() / double(kMsPerDay);
    // 1899-12-29 06:00 is day -1 with fraction 0.25 and must become -1.25; adding would give
    // -0.75, which Split reads as 18:00 on day 0.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime DateTimeToQDateTime(TDateTime t)
{
    qint64 days = 0, ms = 0;
    if (!Split(t, days, ms))
        return QDateTime();
    return QDateTime(BaseDate().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

bool TryEncodeDate(int year, int month, int day, TDateTime &t)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    t = double(BaseDate().daysTo(QDate(year, month, day)));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &t)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // The largest sum, 23:59:59.999, is 86,399,999 and fits an int, so the result stays below 1.
    t = (((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime t = 0;
    // The 0 for invalid parts is also the value of 1899-12-30; a caller that must tell them apart
    // needs TryEncodeDate.
    return TryEncodeDate(year, month, day, t) ? t : 0;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime t = 0;
    return TryEncodeTime(hour, minute, second, msec, t) ? t : 0;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    TDateTime d = 0, tm = 0;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, msec, tm))
        return 0;
    return d >= 0 ? d + tm : d - tm;
}

void DecodeDate(TDateTime t, int &year, int &month, int &day)
{
    qint64 days = 0, ms = 0;
    // The outputs are cleared first, so a value that Split refuses leaves zeros in all of them.
    year = month = day = 0;
    if (!Split(t, days, ms))
        return;
    BaseDate().addDays(days).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime t, int &hour, int &minute, int &second, int &msec)
{
    qint64 days = 0, ms = 0;
    hour = minute = second = msec = 0;
    if (!Split(t, days, ms))
        return;
    msec = int(ms % 1000);
    second = int(ms / 1000 % 60);
    minute = int(ms / 60000 % 60);
    hour = int(ms / 3600000);
}

void DecodeDateTime(TDateTime t, int &year, int &month, int &day, int &hour, int &minute, int &second, int &msec)
{
    DecodeDate(t, year, month, day);
    DecodeTime(t, hour, minute, second, msec);
}

TDateTime DateOf(TDateTime t)
{
    qint64 days = 0, ms = 0;
    return Split(t, days, ms) ? double(days) : 0;
}

TDateTime TimeOf(TDateTime t)
{
    qint64 days = 0, ms = 0;
    // ms lies below one day's 86,400,000: exact as a double.
    return Split(t, days, ms) ? double(ms) / double(kMsPerDay) : 0;
}

QString DateTimeToHexText(TDateTime t)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    // QString::number drops leading zeros, so the padding restores the fixed width: 0 becomes "#"
    // and sixteen zeros, 1.5 becomes "#3FF8000000000000".
    return QStringLiteral("#") + QString::number(bits, 16).toUpper().rightJustified(16, '0');
}

namespace {
template <typename TChar>
bool dateTimeFromHex(const TChar *text, size_t size, TDateTime &t)
{
    if (size != 17 || (text[0] != '#' && text[0] != '$'))
        return false;
    uint64_t bits = 0;
    for (int i = 1; i < 17; ++i) {
        const auto c = text[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            return false;
        // Sixteen digits of four bits fill the 64 bits exactly, the first digit ending up highest,
        // which mirrors DateTimeToHexText.
        bits = (bits << 4) | uint64_t(v);
    }
    if (bits >> 63)
        return false; // a negative number
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
        return false;
    t = value;
    return true;
}
} // namespace

bool DateTimeFromHexText(const QString &text, TDateTime &t)
{
    return dateTimeFromHex(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()), t);
}

bool DateTimeFromHexText(const char *text, size_t size, TDateTime &t)
{
    return dateTimeFromHex(reinterpret_cast<const unsigned char *>(text), size, t);
}
