// Decoder of a device's service memory (operating statistics: start counters, temperature
// extremes, run and over-temperature times, output timers, application counters) and of the
// imprint of such data some devices keep at the start of their base memory. It only reads.
#pragma once

#include "base/DateTime.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TZRF8Element;

// What the decoder reads: the service memory and the base memory as read, with read times.
struct TServisMemSource {
    QByteArray servis;
    TDateTime servisReadTime = 0;
    QByteArray base;
    TDateTime baseReadTime = 0;
};

class TZRF8ServisMem {
public:
    explicit TZRF8ServisMem(const TServisMemSource &source);
    // Binds an element's service memory (and its base memory for the imprint); the element is
    // not owned and is re-read by every Update.
    explicit TZRF8ServisMem(TZRF8Element *nElement);

    // Re-reads the layout; returns the size present, 0 when the memory is too short.
    int Update();

    QString Counter2Str(int aCnt, int show) const;
    QString Temperature2Str(int aTemp, int show) const;
    QString Timer2Str(int aTime, int show) const;
    QString TimerH2Str(int aTime, int show) const;
    QString GetStartCounterString(int aMode);
    QString GetStatusString(int aMode);

    // Formatting of plain values (minutes and hours), shared by the code-based forms.
    static QString MinutesText(int64_t minutes, int show);
    static QString HoursText(int64_t hours, int show);

    int actMemSize = 0;
    uint8_t ServisHeaderSize = 0;
    uint8_t ServisStaticSize = 0;
    int firstDynamicIndex = 0;
    int UsedSize = 0;
    uint8_t ServisVer = 0;
    uint8_t ServisAOTC = 0;
    uint8_t ServisACC = 0;
    uint8_t ServisHeaderDef[8] = {};

    // Value readers by offset (>= 0) or pseudo-address code.
    int Read16(int a) const; // -1 beyond the memory or for an invalid code
    int ReadS8(int a) const; // 0 beyond the memory or for an invalid code
    int Read24(int a) const; // 0 for an invalid timer index, -1 beyond the memory

private:
    void refreshSource();
    TZRF8Element *Element = nullptr;
    TServisMemSource src_;
};
