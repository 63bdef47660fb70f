/*
 * Turns a diagnostic log into a text table and chart series, and turns control changes back into
 * bytes of its command buffer. Both readers walk the log through a TZrf8DiagLogShow: MoveTo picks
 * a row and channel, then the act fields describe that sample. The period functions share one word
 * range, where values below 0xFF00 are milliseconds and those from 0xFF00 up are synchronisation
 * codes. The item lists are built by asking the text functions for each code and dropping codes
 * with an empty text.
 */
#include "devconfig/DiagLogPanel.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include <algorithm>

TDiagLogTable DiagLogTable(TZrf8DiagLogData *log)
{
    TDiagLogTable t;
    if (!log)
        return t;
    TZrf8DiagLogShow show(log);
    const int n = show.ValueColCount;
    t.Header << QString();
    // Two passes give the column order that each row repeats: time, all formatted values, all raw
    // values. Two channels make five columns.
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < n; ++c)
            t.Header << show.ValueSourceName[c];
    // At least one row is tried, so a log with nothing read can still show its placeholder row.
    const int rows = std::max(1, show.ValueRowCount);
    for (int r = 0; r < rows; ++r) {
        if (!show.MoveTo(r, 0))
            break;
        QStringList row{show.actTimeStr};
        QStringList raw;
        for (int c = 0; c < n; ++c) {
            show.MoveTo(r, c);
            row << show.actValStr;
            raw << show.actValRAWStr;
        }
        t.Rows.push_back(row + raw);
    }
    return t;
}

TDiagLogChart DiagLogChart(TZrf8DiagLogData *log)
{
    TDiagLogChart ch;
    if (!log)
        return ch;
    TZrf8DiagLogShow show(log);
    ch.XMin = show.TimeAxisMin();
    ch.XMax = show.TimeAxisMax();
    // At most eight channels become lines, and the same n bounds the inner loop, so Series[c]
    // exists for each c used.
    const int n = std::min(show.ValueColCount, 8);
    for (int c = 0; c < n; ++c)
        ch.Series.push_back({show.ValueSourceName[c].left(16), {}});
    for (int r = 0; r < show.ValueRowCount; ++r) {
        for (int c = 0; c < n; ++c) {
            if (!show.MoveTo(r, c))
                break;
            const bool isSigned = show.actSrc >= 0x48 && show.actSrc <= 0x4D;
            // Only the low byte counts: 0xFE is -2 for a signed source and 254 for the others.
            const double v = isSigned ? double(int8_t(uint8_t(show.actSrcVal))) : double(show.actSrcVal & 0xFF);
            ch.Series[size_t(c)].Points.emplace_back(double(show.actTime), v);
        }
    }
    return ch;
}

// Inverse of DiagLogTrackPeriod, tested from the longest period down. Steps are 1 ms up to 100, 10
// ms up to 1000 and 500 ms up to 65000, and a period between steps goes to the lower position: 250
// and 257 both give 115, which reads back as 250.
int DiagLogTrackPosition(int p)
{
    if (p >= 0xFF00)
        return 320;
    if (p > DiagLogTrackPeriod(318))
        return 319; // between the last step and the longest period
    if (p > 1000)
        return (p - 1000) / 500 + 190;
    if (p > 100)
        return (p - 100) / 10 + 100;
    return std::max(p, 0);
}

int DiagLogTrackPeriod(int pos)
{
    if (pos <= 100)
        return std::max(pos, 0);
    if (pos <= 190)
        return (pos - 100) * 10 + 100;
    if (pos <= 318)
        return (pos - 190) * 500 + 1000;
    if (pos == 319)
        return DiagLogLongestPeriod;
    // Position 320 stands for all synchronisation words, so whichever one placed the bar there, it
    // reads back as 0xFF08.
    return 0xFF08;
}

QString DiagLogPeriodText(int w)
{
    if (w < 0xFF00)
        return QString::number(w) + QStringLiteral(" ms");
    switch (w) {
    case 0xFF00:
        return QStringLiteral("----");
    case 0xFF01:
        return QStringLiteral("1 ");
    case 0xFF02:
        return QStringLiteral("2 ");
    case 0xFF08:
        return QStringLiteral("8 PirTms (cca 20ms)");
    default:
        // The empty text is what makes DiagLogSyncItems leave a code out.
        return QString();
    }
}

std::vector<TDiagLogItem> DiagLogSyncItems()
{
    std::vector<TDiagLogItem> out;
    // Gives four items, in the order 0xFF08, 0xFF02, 0xFF01, 0xFF00.
    for (int w = 0xFF0F; w >= 0xFF00; --w)
        if (const QString t = DiagLogPeriodText(w); !t.isEmpty())
            out.push_back({t, uint32_t(w)});
    return out;
}

std::vector<TDiagLogItem> DiagLogSourceItems()
{
    std::vector<TDiagLogItem> out;
    for (int c = 0; c <= 0xFF; ++c)
        if (const QString t = DiagLogSourceText(c); !t.isEmpty())
            out.push_back({t, uint32_t(c)});
    return out;
}

std::vector<TDiagLogItem> DiagLogTriggerItems()
{
    std::vector<TDiagLogItem> out;
    for (int c = 0xFF; c >= 0; --c)
        if (const QString t = DiagLogTriggerText(c); !t.isEmpty())
            out.push_back({t, uint32_t(c)});
    return out;
}

std::vector<TDiagLogItem> DiagLogPresets()
{
    const QString measure = LngText(QStringLiteral("DiagLog/Measurement"));
    return {
        {QStringLiteral("Trigger Now"), DiagLog::CmdTrigger},
        {QStringLiteral("Stop Now"), DiagLog::CmdStop},
        {QStringLiteral("Start Now"), DiagLog::CmdStart},
        {QStringLiteral("Write all in Cmd"), DiagLog::CmdWriteAll},
        {QStringLiteral("Dev. template  0 - DEFAULT"), 0x00008000},
        {QStringLiteral("Dev. template  1 - PIR"), 0x00008001},
        {QStringLiteral("Dev. template  2 - DALI"), 0x00008002},
        {QStringLiteral("Dev. template FF - TEMPERATURE"), 0x000080FF},
        {QStringLiteral("#C001 ") + measure + QStringLiteral("  - Temp,Vdd,PIR1-PIR4 "), 0xC001},
        {QStringLiteral("#C002 ") + measure + QStringLiteral("  - PIR1-PIR4"), 0xC002},
        {QStringLiteral("#C003 ") + measure + QStringLiteral("  - PIR1+deltas"), 0xC003},
        {QStringLiteral("#C004 ") + measure + QStringLiteral("  - "), 0xC004},
        {QString(), 0},
    };
}

uint32_t DiagLogPresetCommand(const TDiagLogItem &preset)
{
    // The empty item stands for the device's default template.
    return preset.Text.isEmpty() && preset.Value == 0 ? 0x00008000u : preset.Value;
}

QStringList DiagLogFilterItems()
{
    // The position in the list is the filter number for DiagLogFilterCommand, so the order must
    // stay: item 9 gives 0x19000000.
    return {QStringLiteral("0 - OFF"),
            QStringLiteral("1 - APP"),
            QStringLiteral("2 - Rezerva"),
            QStringLiteral("3 - PIRADC"),
            QStringLiteral("4 - DALI"),
            QStringLiteral("5 - DALI+APP"),
            QStringLiteral("6 - DALI+Rezerva"),
            QStringLiteral("7 - DALI+PIRADC"),
            QStringLiteral("8 - DIAGLOG"),
            QStringLiteral("9 - DL+APP"),
            QStringLiteral("A - DL+Rezerva"),
            QStringLiteral("B - DL+PIRADC"),
            QStringLiteral("C - DL+DALI"),
            QStringLiteral("D - DL+DALI+APP"),
            QStringLiteral("E - DL+DALI+Rezerva"),
            QStringLiteral("F - DL+DALI+PIR-ADC")};
}

void DiagLogConfigChange(TZrf8DiagLogData &log, int tag, int value)
{
    // Words are stored low byte first: 1000 (0x03E8) at 8 puts E8 in byte 8 and 03 in byte 9.
    auto setWord = [&log](int at, int w) {
        log.SetConfigValue(at, w & 0xFF);
        log.SetConfigValue(at + 1, (w >> 8) & 0xFF);
    };
    if (tag < 1)
        return;
    // The track bar sends a position, which is converted first. The synchronisation list writes
    // the same two bytes, so the later change wins.
    if (tag == DiagLogTag::PeriodTrack)
        setWord(8, DiagLogTrackPeriod(value));
    else if (tag == DiagLogTag::Sync) {
        if (value > 100)
            setWord(8, value);
    } else if (tag == DiagLogTag::SampleCount)
        setWord(10, value);
    else if (tag >= DiagLogTag::TriggerDelay && tag <= DiagLogTag::TriggerType)
        log.SetConfigValue(tag, value & 0xFF);
    else if (tag >= DiagLogTag::Channel0 && tag < DiagLogTag::Channel0 + 8)
        log.SetConfigValue(tag - DiagLogTag::Channel0, value & 0xFF);
}

QString DiagLogResultText(TZrf8DiagLogData &log)
{
    const TZrf8DiagLogShow show(&log);
    return QStringLiteral("%1/%2 ==> %3").arg(log.ResultCount()).arg(log.SampleCountMax()).arg(show.ValueRowCount);
}

bool DiagLogOffered(const TZRF8Element *element)
{
    // The null test comes first because IsFWParam is called on the element.
    return element && (AppSetup.DbgFcnEn & 1) && element->IsFWParam(0x20000000, 0x20000000);
}
