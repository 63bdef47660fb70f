// Diagnostic log of a device: the host side of the sampler some devices carry as memory 9.
//
// Memory 9 (little-endian): a 40-byte header (channel source types, period, sample count,
// trigger, results, state, ring offsets, current values), then the sample ring of
// SampleMemSize bytes, samples of n bytes (n = channels in use), channel 0 first. The host
// reads the header alone or the header and the ring, and writes 32 bytes from address 0: the
// configuration (header bytes 0-15), the command word (u32) and the rest of the command buffer.
//
// TZrf8DiagLogData holds one device's copy of memory 9 and its command buffer and decodes
// them; TZrf8DiagLog is the registry of such logs, one of them current, through which the
// command engine transfers memory 9; TZrf8DiagLogShow walks the samples as rows and columns.
// The command engine makes the one registry (CreateDiagLogRegistry) and frees it.
//
// Values from the device are never trusted as divisors or offsets: a ring size of 0 means no
// samples, ring offsets wrap with a non-negative modulo, and reads beyond the image give 0.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TZRF8Element;

namespace DiagLog {
constexpr int32_t HeaderSize = 40;
constexpr int32_t CmdSize = 32;
constexpr int32_t ActNone = 0, ActReadHeader = 1, ActReadAll = 4, ActDone = 8, ActWrite = 32;
// Command words the window sends.
constexpr uint32_t CmdConfigOnly = 0x00000000, CmdTrigger = 0x80000000, CmdStop = 0x00400000, CmdStart = 0x00800000,
                   CmdWriteAll = 0x00FC0000, CmdSendConfig = 0x00FE0000;
} // namespace DiagLog

class TZrf8DiagLogData {
public:
    explicit TZrf8DiagLogData(TZRF8Element *AElement);

    int32_t DevID = 0;
    TZRF8Element *Element = nullptr;
    int32_t Index = -1;
    TZRF8Mem DiagLogMem;
    int32_t FinMemSize = 0;
    std::array<uint8_t, DiagLog::CmdSize> DiagLogCmd{};
    int32_t AState = DiagLog::ActNone;
    QString TabCaption = QStringLiteral("?");

    // Header fields (0 when the image does not hold them).
    uint8_t Byte(int32_t i) const;
    uint16_t Word(int32_t i) const;
    uint32_t LongWord(int32_t i) const;
    int32_t SampleSize() const; // channels in use: source bytes before the first 0
    int32_t SamplePeriod() const { return Word(8); }
    int32_t SampleSync() const; // low byte of 0xFF01-0xFF0F, else -1
    int32_t SampleCountMax() const { return Word(10) & 0x0FFF; }
    int32_t DbgFilter() const { return Word(10) >> 12; }
    int32_t TriggerDelay() const { return Byte(12); }
    int32_t TriggerMin() const { return Byte(13); }
    int32_t TriggerMax() const { return Byte(14); }
    int32_t TriggerType() const { return Byte(15); }
    int32_t ResultCount() const { return Word(16); }
    int32_t StateByte() const { return Byte(19); }
    uint32_t AgeTime() const { return LongWord(20); }
    int32_t SamplingTimer() const { return Word(24); }
    int32_t SampleMemSize() const { return Word(26); }
    int32_t SampleWriteOffset() const { return Word(28); }
    int32_t SampleTriggerOffset() const { return Word(30); }
    bool WholeRingRead() const;

    // count x size + 40 rounded up to 8 (-1 takes the configured values); capacity of a used size.
    int32_t GetMemoryRequirement(int32_t count, int32_t size) const;
    int32_t GetSampleCapacity(int32_t usedSize, int32_t size) const;
    // Command-buffer byte; byte 11 keeps its filter bits.
    void SetConfigValue(int32_t offset, int32_t v);
    uint32_t CommandWord() const;
    // Sample value: sample < 0 the current value; 0 for anything not read or outside.
    int32_t GetSampleValue(int32_t sample, int32_t channel, bool checkRead) const;
    static QString GetSampleValueString(int32_t type, int32_t value);
    static QString StateName(int32_t state);
    QString GetStateString(bool progress) const;
    // Completion step: true when it did something.
    bool Processing();
};

class TZrf8DiagLog {
public:
    TZrf8DiagLog();
    ~TZrf8DiagLog();

    bool fEnabled = false;
    std::vector<std::unique_ptr<TZrf8DiagLogData>> DLDList; // newest first
    TZrf8DiagLogData *DLD = nullptr;
    bool Change = false;

    // The command engine's interface (answers only for the current log's device).
    TZRF8Mem *GetMemPtr(const TZRF8Element *element);
    int32_t GetMemState(const TZRF8Element *element);
    uint8_t GetCmdByte(const TZRF8Element *element, int32_t i) const;
    int32_t DiagLogMemUsageSize(const TZRF8Mem *memory) const;
    void OnMemDataRead(const TZRF8Element *element, const TZRF8Mem *memory);

    TZrf8DiagLogData *DiagLogDataAdd(TZRF8Element *element);
    TZrf8DiagLogData *DiagLogDataSwitch(int32_t index);
    TZrf8DiagLogData *DiagLogDataSwitchTo(TZRF8Element *element, bool addWhenMissing);
    int32_t DiagLogDataSearch(const TZRF8Element *element) const;
    TZrf8DiagLogData *DiagLogDataGet(int32_t index) const;
    TZrf8DiagLogData *DiagLogDataDelete(int32_t index);
    TZrf8DiagLogData *DiagLogDataClone(const TZrf8DiagLogData *log);
    void SetEnabled(bool v) { fEnabled = v; }
    bool Processing();
    int32_t ReadData(bool headerOnly);
    int32_t SendCommand(uint32_t c);
    // The developer text of the registry and its current log, one item per line.
    QString GetDebugString() const;

private:
    void Renumber();
};

// Walk over the samples of one log as rows (samples) and columns (channels).
class TZrf8DiagLogShow {
public:
    explicit TZrf8DiagLogShow(TZrf8DiagLogData *ADLD);

    TZrf8DiagLogData *DLD = nullptr;
    int32_t ValueRAWCount = 0;
    int32_t ValueColCount = 0;
    int32_t ValueRowCount = 0;
    int32_t ValueRowMax = 0;
    int32_t TriggerRow = 0;
    int32_t DeltaRowTime = 0;
    std::vector<int32_t> ValueSourceType;
    QStringList ValueSourceName;
    int32_t actSrc = 0, actCol = 0, actRow = 0;
    bool actRowRead = false;
    int32_t actTime = 0;
    QString actTimeStr;
    int32_t actSrcVal = 0;
    QString actValRAWStr, actValStr;

    // Moves the cursor; false (row and column -1, time text "!") outside the table.
    bool MoveTo(int32_t row, int32_t col);
    bool NextValue();
    int32_t TimeAxisMin() const { return -TriggerRow * DeltaRowTime; }
    int32_t TimeAxisMax() const { return (ValueRowMax - TriggerRow) * DeltaRowTime; }
};

// Text of a channel source type ("" for codes without one) and of a trigger type.
QString DiagLogSourceText(int32_t code);
QString DiagLogTriggerText(int32_t code);

// Used size of a diagnostic-log image: the current log's rule while a registry exists (the
// header alone, the command buffer, or header and ring), else the whole image.
int32_t DiagLogUsedSize(const TZRF8Mem &mem);

// The one registry; null until the command engine makes it.
TZrf8DiagLog *DiagLogRegistry();
TZrf8DiagLog *CreateDiagLogRegistry();
void FreeDiagLogRegistry();
