/*
 * Turns a block of 16-bit registers into per-day lists of time and value stamps, lets an editor
 * change them, and writes them back. ImportData replaces both arrays and marks repeats as free,
 * SetTime and Delete move stamps so that the used ones stay in time order ahead of the free ones,
 * and ExportData fills the free ones in again. Time and Value run in parallel under one flat
 * index, so whatever moves a stamp has to move both. Row works out what one editor line shows
 * without changing the plan. The text functions at the end don't touch a plan; they look names up
 * in the row list.
 */
#include "devices/gateways/ip/GwDayPlan.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwRows.h"

#include <algorithm>

namespace {

constexpr int32_t kDaySeconds = 86400;

// The row of that type and object index exactly (FindIndex takes index 0 for "any").
const TTRIPElement *RowOfIndex(const TTRIPElement *rows, int32_t type, int32_t index)
{
    int32_t n = 0;
    // The walk stops after kMaxRows rows, so a list whose links run in a circle still ends.
    for (const TTRIPElement *r = rows; r && n < TTRIPElement::kMaxRows; r = r->Next, ++n)
        if (r->MBType == type && r->MBIndex == index)
            return r;
    return nullptr;
}

} // namespace

int32_t TDayPlanStamps::ImportData(int32_t mode, const std::vector<uint16_t> &data, int32_t days, int32_t stampsPerDay)
{
    // Sizes and arrays are set before the check below, so a refused import still replaces the old
    // plan, with each stamp at 00:00 and value 0.
    DayCount = days;
    StampsCount = stampsPerDay;
    const size_t n = size_t(std::max(0, days) * std::max(0, stampsPerDay));
    Time.assign(n, 0);
    Value.assign(n, 0);
    if (days <= 0 || stampsPerDay <= 0 || data.empty() || mode != 1)
        return -1;
    const int32_t s = stampsPerDay;
    // Words past the end of a short block read as 0.
    const auto word = [&](int32_t k) { return k >= 0 && size_t(k) < data.size() ? data[size_t(k)] : uint16_t(0); };
    for (int32_t d = 0; d < days; ++d)
        for (int32_t i = 0; i < s; ++i) {
            // With 2 days of 19 stamps the values start at word 38: stamp 3 of day 1 has its time
            // in word 22 and its value in word 60.
            Time[size_t(Index(d, i))] = word(d * s + i);
            Value[size_t(Index(d, i))] = word(s * (d + days) + i);
        }
    // Repeats are looked for within a day only; the last ones first, so that a run of repeats
    // compares with the stamps it repeats.
    for (int32_t d = 0; d < days; ++d)
        for (int32_t i = s - 1; i >= 1; --i) {
            const size_t j = size_t(Index(d, i));
            if (Time[j] == Time[j - 1] && Value[j] == Value[j - 1])
                Time[j] = DayPlanFreeTime;
        }
    return days * s;
}

int32_t TDayPlanStamps::ExportData(int32_t mode, std::vector<uint16_t> &data) const
{
    if (data.size() < 2 || mode != 1)
        return -1;
    const int32_t s = StampsCount;
    int32_t written = 0;
    // The caller sizes the block beforehand; words that would fall past its end are dropped, not
    // appended.
    const auto put = [&](int32_t k, uint16_t v) {
        if (k >= 0 && size_t(k) < data.size())
            data[size_t(k)] = v;
    };
    for (int32_t d = 0; d < DayCount; ++d) {
        // Reset for each day, so that a free first stamp doesn't pick up the last stamp of the day
        // before.
        uint16_t lastTime = 0, lastValue = 0;
        for (int32_t i = 0; i < s; ++i) {
            const size_t j = size_t(Index(d, i));
            if (Time[j] <= DayPlanTimeMax) {
                lastTime = Time[j];
                lastValue = Value[j];
            }
            put(d * s + i, lastTime);
            put(s * (d + DayCount) + i, lastValue);
            ++written;
        }
    }
    return written;
}

void TDayPlanStamps::ClearDay(int32_t day)
{
    if (day < 0 || day >= DayCount || StampsCount <= 0)
        return;
    for (int32_t i = 0; i < StampsCount; ++i) {
        Time[size_t(Index(day, i))] = DayPlanFreeTime;
        Value[size_t(Index(day, i))] = 0;
    }
    // The day keeps one used stamp, from which Row and ExportData derive the free ones after it.
    Time[size_t(Index(day, 0))] = 0;
}

// Time is in 5 s units here, not seconds. Nothing is rounded or sorted, so the caller has to pass
// stamps in time order.
void TDayPlanStamps::SetStamp(int32_t day, int32_t stamp, int32_t time, int32_t value)
{
    if (day < 0 || day >= DayCount || stamp < 0 || stamp >= StampsCount)
        return;
    Time[size_t(Index(day, stamp))] = uint16_t(time);
    Value[size_t(Index(day, stamp))] = uint16_t(value);
}

int32_t TDayPlanStamps::RoundSeconds(int32_t seconds, bool secondsShown)
{
    // 86400 and above count as 23:59:59, negative seconds as 00:00:00.
    int32_t t = std::clamp(seconds, 0, kDaySeconds - 1);
    if (secondsShown) {
        const int32_t r = t % 5;
        if (t % 60 > 57)
            t -= t % 60;
        else if (r >= 3)
            t -= r;
        else if (r >= 1)
            t = t + 5 - r < kDaySeconds ? t + 5 - r : t - r;
    } else {
        const int32_t inMinute = t % 60;
        const int32_t down = t - inMinute;
        // Seconds 1..30 go up to the next minute, carrying into the next hour as a clock does
        // (10:59:20 becomes 11:00:00); at the day's last minute they stay within the day.
        if (inMinute >= 31 || inMinute == 0)
            t = down;
        else
            t = down + 60 < kDaySeconds ? down + 60 : down;
    }
    // Both branches leave a multiple of 5, at most 86395, so SetTime can divide by 5 without loss
    // and stays within DayPlanTimeMax (86395 / 5 = 17279).
    return t;
}

// Takes flat indices from Index(), not stamp numbers.
void TDayPlanStamps::Swap(int32_t a, int32_t b)
{
    std::swap(Time[size_t(a)], Time[size_t(b)]);
    std::swap(Value[size_t(a)], Value[size_t(b)]);
}

// One insertion step: the stamp walks towards the start while it is earlier than its neighbour,
// otherwise towards the end. Free stamps hold 0xFFFF, greater than any used time, so a used stamp
// passes them. With times 0, 4140, 10440, the stamp at index 3 set to 4320 (06:00) ends at index
// 2. Equal times don't swap, and nothing sorts before the 0 of the first stamp.
int32_t TDayPlanStamps::Move(int32_t day, int32_t stamp)
{
    int32_t i = stamp;
    while (i > 0 && Time[size_t(Index(day, i))] < Time[size_t(Index(day, i - 1))]) {
        Swap(Index(day, i), Index(day, i - 1));
        --i;
    }
    while (i < StampsCount - 1 && Time[size_t(Index(day, i + 1))] < Time[size_t(Index(day, i))]) {
        Swap(Index(day, i), Index(day, i + 1));
        ++i;
    }
    return i;
}

// Makes a free stamp used at its predecessor's time, which keeps the day in order without a Move.
// If the predecessor is free too, the stamp stays free.
void TDayPlanStamps::TakeTimeBefore(int32_t j)
{
    if (IsFree(j) && j > 0)
        Time[size_t(j)] = Time[size_t(j - 1)];
}

int32_t TDayPlanStamps::SetTime(int32_t day, int32_t stamp, int32_t seconds, bool secondsShown)
{
    if (day < 0 || day >= DayCount || stamp < 0 || stamp >= StampsCount)
        return stamp;
    const int32_t j = Index(day, stamp);
    // The first stamp stays at 00:00.
    const int32_t t = stamp == 0 ? 0 : RoundSeconds(seconds, secondsShown);
    // Has to come before the time is stored, since IsFree looks at the old time. A newly used
    // stamp thus starts with its predecessor's value.
    if (IsFree(j) && stamp > 0)
        Value[size_t(j)] = Value[size_t(j - 1)];
    Time[size_t(j)] = uint16_t(t / 5);
    return Move(day, stamp);
}

// Setting a value also turns a free stamp into a used one. If it ends up with both the time and
// the value of the stamp before it, the next export and import make it free again.
void TDayPlanStamps::SetValue(int32_t day, int32_t stamp, int32_t value)
{
    if (day < 0 || day >= DayCount || stamp < 0 || stamp >= StampsCount)
        return;
    const int32_t j = Index(day, stamp);
    Value[size_t(j)] = uint16_t(value);
    if (stamp > 0)
        TakeTimeBefore(j);
    else if (IsFree(j))
        Time[size_t(j)] = 0;
}

void TDayPlanStamps::ToggleOffAuto(int32_t day, int32_t stamp)
{
    if (day < 0 || day >= DayCount || stamp < 0 || stamp >= StampsCount)
        return;
    const int32_t j = Index(day, stamp);
    // A free stamp toggles the value it shows, the last used one of the day.
    const int32_t shown = Row(day, stamp, false).Value;
    Value[size_t(j)] = uint16_t(shown == 0 ? GwValue::Auto : 0);
    if (stamp > 0)
        TakeTimeBefore(j);
    else if (IsFree(j))
        Time[size_t(j)] = 0;
}

// Stamp 0 can't be deleted, because the day has to begin at 00:00.
void TDayPlanStamps::Delete(int32_t day, int32_t stamp)
{
    if (day < 0 || day >= DayCount || stamp <= 0 || stamp >= StampsCount)
        return;
    const int32_t j = Index(day, stamp);
    Time[size_t(j)] = DayPlanFreeTime;
    Value[size_t(j)] = 0;
    int32_t i = stamp;
    // The freed stamp sinks behind the used ones: 0, 4140, 10440, free becomes 0, 10440, free,
    // free when stamp 1 goes. The strict comparison stops it at the first free stamp.
    while (i < StampsCount - 1 && Time[size_t(Index(day, i + 1))] < Time[size_t(Index(day, i))]) {
        Swap(Index(day, i), Index(day, i + 1));
        ++i;
    }
}

// Free marks are copied as they are, so the target day shows the same free rows.
void TDayPlanStamps::CopyDay(int32_t from, int32_t to)
{
    if (from < 0 || from >= DayCount || to < 0 || to >= DayCount || from == to)
        return;
    for (int32_t i = 0; i < StampsCount; ++i) {
        Time[size_t(Index(to, i))] = Time[size_t(Index(from, i))];
        Value[size_t(Index(to, i))] = Value[size_t(Index(from, i))];
    }
}

void TDayPlanStamps::ApplyPreset(int32_t code)
{
    struct TStamp {
        int h, m, v;
    };
    std::vector<TStamp> stamps;
    switch (code) {
    case 1000:
        stamps = {{5, 45, 201}, {14, 30, 0}};
        break;
    case 1001:
        stamps = {{5, 30, 201}, {22, 30, 0}};
        break;
    case 1002:
        stamps = {{6, 30, 100}, {7, 0, 200}, {7, 1, 100},  {7, 2, 50},   {7, 3, 0},
                  {7, 4, 201},  {8, 0, 100}, {8, 15, 20},  {8, 30, 200}, {8, 45, 40},
                  {9, 0, 150},  {10, 0, 10}, {11, 0, 201}, {12, 0, 200}, {16, 30, 0}};
        break;
    // An unknown code leaves before the days are cleared, so the plan stays as it was.
    default:
        return;
    }
    for (int32_t d = 0; d < DayCount; ++d)
        ClearDay(d);
    // Stamp 0 keeps the 00:00 and value 0 that ClearDay gave it, hence k + 1. An hour is 720 units
    // of 5 s and a minute 12, so 5:45 becomes 3600 + 540 = 4140. SetStamp ignores entries beyond
    // the stamps a day has.
    for (size_t k = 0; k < stamps.size(); ++k)
        SetStamp(0, int32_t(k + 1), stamps[k].h * 720 + stamps[k].m * 12, stamps[k].v);
}

TDayPlanStamps::TRow TDayPlanStamps::Row(int32_t day, int32_t stamp, bool secondsBox) const
{
    TRow row;
    if (day < 0 || day >= DayCount || stamp < 0 || stamp >= StampsCount)
        return row;
    int32_t lastTime = 0, lastValue = 0;
    bool prevFree = false;
    // Walks from the day's start, because a free row shows the last used stamp before it, which
    // may lie several rows back.
    for (int32_t i = 0; i <= stamp; ++i) {
        const int32_t j = Index(day, i);
        const bool free = IsFree(j);
        if (i == stamp) {
            row.Free = free;
            // The first free row after a used one can be edited, the ones behind it can't, so a
            // day fills up without gaps.
            row.Enabled = i == 0 || !(free && prevFree);
            row.Seconds = (free ? lastTime : Time[size_t(j)]) * 5;
            row.Value = free ? lastValue : Value[size_t(j)];
            row.DeleteEnabled = !free && i > 0 && row.Enabled;
        }
        if (!free) {
            lastTime = Time[size_t(j)];
            lastValue = Value[size_t(j)];
        }
        prevFree = free;
    }
    // A time off the full minute shows its seconds even with the box unticked, so they aren't
    // hidden from the user.
    row.WithSeconds = secondsBox || row.Seconds % 60 != 0;
    row.OffAutoText = row.Value != 0 ? QStringLiteral("0") : QStringLiteral("A");
    return row;
}

// Values 0 to 200 are levels; 210 to 230 name curve objects 0 to 20, so 212 is object 2. The
// values between and above, and curves without a row, give an empty text that callers rely on.
QString LevelOrCurveText(int32_t value, const TTRIPElement *rows)
{
    if (value >= 0 && value < GwValue::Auto)
        return LevelToStr(value);
    if (value >= GwValue::CurveFirst && value <= GwValue::CurveLast) {
        const TTRIPElement *row = RowOfIndex(rows, 10, value - GwValue::CurveFirst);
        return row ? row->Popis : QString();
    }
    return QString();
}

QString LightValueText(int32_t kind, int32_t value, const TTRIPElement *rows, int32_t planCount,
                       const QString &planObjName, bool noFallback)
{
    QString t;
    switch (kind) {
    case 3:
        if (value == 0)
            t = LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/DayPlanAuto"));
        else if (value >= 1 && value <= planCount) {
            // Plan numbers count from 1 and object indices from 0: value 3 looks for index 2, and
            // without a row the text is planObjName followed by 3.
            const TTRIPElement *row = RowOfIndex(rows, 13, value - 1);
            t = row ? row->Popis : planObjName + QString::number(value);
        }
        break;
    case 4:
    case 5:
    case 6:
        t = LevelOrCurveText(value, rows);
        break;
    case 7:
        // The value counts steps of 15 s; from 60 steps (900 s) on, the " s" is left off.
        t = SecondsToTimeStr(0, false, value * 15.0) + (value < 60 ? QStringLiteral(" s") : QString());
        break;
    case 30:
        // Automatic is caught first, because LevelOrCurveText gives an empty text for 201.
        t = value == GwValue::Auto ? LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/DayPlanAuto"))
                                   : LevelOrCurveText(value, rows);
        break;
    default:
        break;
    }
    if (t.isEmpty() && !noFallback)
        t = QString::number(value) + QLatin1Char('?');
    return t;
}

std::vector<std::pair<QString, int32_t>> DayPlanValueChoices(const TTRIPElement *rows)
{
    std::vector<std::pair<QString, int32_t>> out;
    for (int32_t v = 255; v >= 0; --v) {
        // noFallback has to be true: with the "?" text, values that mean nothing here, such as
        // 205, would enter the list too.
        const QString t = LightValueText(30, v, rows, 0, QString(), true);
        if (!t.isEmpty())
            out.emplace_back(t, v);
    }
    return out;
}
