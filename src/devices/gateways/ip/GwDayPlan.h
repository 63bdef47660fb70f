// The IP gateway's day plans: time schedules that set the output value of its lighting zones over
// the day. A two-day plan keeps S stamps for the first day and S for the next days; in the
// gateway's registers the times (in 5 s units) of both days come first, then their values. A
// stamp that repeats the one before it changes nothing: the editor shows it as a free row, so
// that an installer adds a stamp by filling the free row after the last one. The one-byte output
// values that plans, zones and curves share have their texts here too.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class TTRIPElement;

namespace GwValue {
constexpr int32_t Full = 200;       // 100 %
constexpr int32_t Auto = 201;       // automatic
constexpr int32_t CurveFirst = 210; // curve object value - 210
constexpr int32_t CurveLast = 230;
} // namespace GwValue

inline constexpr uint16_t DayPlanFreeTime = 0xFFFF;
inline constexpr int32_t DayPlanTimeMax = 17279;    // 23:59:55 in 5 s units
inline constexpr int32_t DayPlanEditMaxStamps = 19; // rows a day shows in the editor

class TDayPlanStamps {
public:
    int32_t DayCount = 0;
    int32_t StampsCount = 0;
    std::vector<uint16_t> Time; // day-major: stamp i of day d at d * StampsCount + i
    std::vector<uint16_t> Value;

    // From the register block (mode 1, the two-day layout): the stamps read, or -1 (nothing read)
    // for another mode, no days or stamps, or no data. Repeats within a day become free stamps.
    int32_t ImportData(int32_t mode, const std::vector<uint16_t> &data, int32_t days, int32_t stampsPerDay);
    // Back into the block: a free stamp repeats the stamp before it (00:00 and 0 on a day's first).
    // The stamps written, or -1 for another mode or a block of fewer than 2 words.
    int32_t ExportData(int32_t mode, std::vector<uint16_t> &data) const;

    int32_t Index(int32_t day, int32_t stamp) const { return day * StampsCount + stamp; }
    bool IsFree(int32_t j) const { return Time[size_t(j)] > DayPlanTimeMax; }
    // Every stamp free with value 0, then stamp 0 at 00:00 with value 0.
    void ClearDay(int32_t day);
    // A stamp of the day set directly (ignored when the day has no such stamp).
    void SetStamp(int32_t day, int32_t stamp, int32_t time, int32_t value);

    // The installer's edits of one row. SetTime takes the picker's seconds of the day, rounds
    // them to what the plan keeps and moves the stamp into time order: the stamp's new index.
    int32_t SetTime(int32_t day, int32_t stamp, int32_t seconds, bool secondsShown);
    void SetValue(int32_t day, int32_t stamp, int32_t value);
    void ToggleOffAuto(int32_t day, int32_t stamp);
    void Delete(int32_t day, int32_t stamp);
    void CopyDay(int32_t from, int32_t to);
    // The developer presets 1000, 1001, 1002 ("Ranni smena", ...): both days cleared, stamps of the
    // first day set.
    void ApplyPreset(int32_t code);

    // The seconds a picker's time becomes: in 5 s steps with seconds shown, else whole minutes;
    // always within the day.
    static int32_t RoundSeconds(int32_t seconds, bool secondsShown);

    // What a row shows.
    struct TRow {
        bool Enabled = false;
        int32_t Seconds = 0;      // the stamp's time, for a free stamp the day's last used one
        bool WithSeconds = false; // "HH:mm:ss" rather than "HH:mm"
        int32_t Value = 0;        // likewise
        QString OffAutoText;      // "0" or "A"
        bool DeleteEnabled = false;
        bool Free = false;
    };
    TRow Row(int32_t day, int32_t stamp, bool secondsBox) const;

private:
    int32_t Move(int32_t day, int32_t stamp);
    void Swap(int32_t a, int32_t b);
    void TakeTimeBefore(int32_t j);
};

// Texts of the output values: a level, "100 %", automatic, a curve's name (rows of type 10).
QString LevelOrCurveText(int32_t value, const TTRIPElement *rows);
// A value of the given kind as the zone and plan pages show it (3 plan number, 4-6 levels, 7 the
// zone timer, 30 a plan value); an empty text becomes value + "?" unless noFallback.
QString LightValueText(int32_t kind, int32_t value, const TTRIPElement *rows, int32_t planCount,
                       const QString &planObjName, bool noFallback);
// The values a plan's value list offers, from 255 down: the curves that exist, automatic, 100 %
// and every level down to off (the values whose plan-value text is not empty).
std::vector<std::pair<QString, int32_t>> DayPlanValueChoices(const TTRIPElement *rows);
