// What the diagnostic-log window shows and edits, without the window: the sample table and the
// chart series walked from a log, the configuration panel's lists and the rules between its
// controls and the command buffer (period track bar, synchronisation, sample count, trigger,
// channels), the command presets and the debug-output filter items.
#pragma once

#include "model/DiagnosticLog.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TZRF8Element;

namespace DiagLogTag {
constexpr int PeriodTrack = 8, PeriodEdit = 9, SampleCount = 10, TriggerDelay = 12, TriggerMin = 13, TriggerMax = 14,
              TriggerType = 15, Result = 16, State = 19, Sync = 79, ValueLabel0 = 80, Channel0 = 90;
}

// The table: the header (time, the source texts twice: formatted, then raw) and one row per
// sample read (one row of "?" while nothing was read).
struct TDiagLogTable {
    QStringList Header;
    std::vector<QStringList> Rows;
};
TDiagLogTable DiagLogTable(TZrf8DiagLogData *log);

// The chart: one line per channel in use, titled with the first 16 characters of its source
// text, points (time to the trigger in ms, value) for the samples read; converter differences
// (0x48-0x4D) are signed. The time axis spans the whole configured log.
struct TDiagLogSeries {
    QString Title;
    std::vector<QPointF> Points;
};
struct TDiagLogChart {
    std::vector<TDiagLogSeries> Series;
    double XMin = 0, XMax = 0;
};
TDiagLogChart DiagLogChart(TZrf8DiagLogData *log);

// Period track bar (0-320): the position of a period word, and the period of a position.
// Position 319 would give 65500 ms, a synchronisation code: it gives the longest period.
int DiagLogTrackPosition(int period);
int DiagLogTrackPeriod(int position);
constexpr int DiagLogLongestPeriod = 0xFEFF;

// Texts of the period and synchronisation words ("" for codes without one).
QString DiagLogPeriodText(int word);
// Synchronisation items (0xFF0F down to 0xFF00 where a text exists).
struct TDiagLogItem {
    QString Text;
    uint32_t Value = 0;
};
std::vector<TDiagLogItem> DiagLogSyncItems();
// Channel source items (every code with a text), trigger type items (255 down to 0 with a
// text) and the command presets in the window's order, ending with the empty item.
std::vector<TDiagLogItem> DiagLogSourceItems();
std::vector<TDiagLogItem> DiagLogTriggerItems();
std::vector<TDiagLogItem> DiagLogPresets();
// The value an item of the presets sends: the empty item sends the default device template.
uint32_t DiagLogPresetCommand(const TDiagLogItem &preset);
// The sixteen debug-output filter items; the command that writes filter f.
QStringList DiagLogFilterItems();
inline uint32_t DiagLogFilterCommand(int f) { return 0x10000000u + (uint32_t(f & 0x0F) << 24); }

// A control of the configuration panel changed: the command buffer follows (tags above).
void DiagLogConfigChange(TZrf8DiagLogData &log, int tag, int value);
// The result label: ResultCount "/" SampleCountMax " ==> " rows read.
QString DiagLogResultText(TZrf8DiagLogData &log);

// The window is offered for a device whose firmware has the diagnostic logger, while the
// developer functions are on.
bool DiagLogOffered(const TZRF8Element *element);
