// The pulse relay's link window (TRPulseSensForm) without a window: one action (function 0x2C),
// the channels the link drives, the pulse time and delay each either set in the link or taken
// from the channel's configuration (the preset boxes), only-hold states, the link's flags, and
// what OK writes.
//
// Link record parameters: byte 7 channel mask, byte 8 0x2C, bytes 9-11 the pulse time in tenths
// (0xFFFFFF: the channel's configured pulse width), bytes 12-13 the delay in tenths up to 0xFFFE
// (0xFFFF: the channel's configured delay), byte 14 0, byte 15 high nibble 1 = only hold states
// (firmware above 0x116).
//
// A stored Security or ACK bit that the sender panel does not report as possible is kept (its
// box shows it checked and disabled); OK never clears it on its own.
#pragma once

#include "devconfig/LinkWindow.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8TxRec;

namespace RPulseLink {
constexpr int32_t Fnc = 0x2C;
constexpr uint32_t TimeFromChannel = 0xFFFFFF;
constexpr uint32_t DelayFromChannel = 0xFFFF;
constexpr uint32_t DelayMax = 0xFFFE;
constexpr int32_t OnlyHoldFirmware = 0x116; // only-hold states above this version
// The action table: one row, time and delay settable (Param bits 0 and 1).
const std::vector<TSensSet> &ActionTable();
// Typed seconds as the window takes them: the nearest tenth (halves to even); a time at most
// max and at least 1, a delay at most 0xFFFE. None when the text does not parse.
std::optional<uint32_t> TypedTime(const QString &text, uint32_t max);
std::optional<uint32_t> TypedDelay(const QString &text);
} // namespace RPulseLink

class TRPulseSensModel {
public:
    struct TOutput {
        int32_t Index;
        QString Caption;
        bool Enabled; // configuration byte 1 bit 7
    };

    TRPulseSensModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec);

    // The action row (null when the record's function is not the pulse) and its choice.
    const TSensSet *CurSensSet() const { return cur_; }
    bool ActionEnabled() const;
    void SelectAction();

    void SensInputChanged(uint32_t inputType, uint32_t btnMask);
    uint32_t SensInputType() const { return sensInputType_; }
    uint32_t SensBtns() const { return sensBtns_; }

    const std::vector<TOutput> &Outputs() const { return outputs_; }
    bool OutputChecked(int32_t index) const { return index >= 0 && index < 8 && (outputMask_ >> index) & 1; }
    void SetOutput(int32_t index, bool checked);
    // 2 both channels, 0 channel 1, 1 channel 2, -1 none.
    int32_t OutputChoice() const;

    // ---- Time fields ----
    int32_t TimeIndex = 10; // tenths
    int32_t DelayIndex = 0;
    bool TimePreset = false; // take the channel's configured pulse width
    bool DelayPreset = false;
    int32_t TimerMaxIndex() const { return timerMax_; }
    // Configured values of channel 1, channel 2, and both (-1 when they differ or are missing).
    const std::array<int32_t, 3> &TimeCfgIndex() const { return timeCfg_; }
    const std::array<int32_t, 3> &DelayCfgIndex() const { return delayCfg_; }
    bool TimePresetEnabled() const;
    bool DelayPresetEnabled() const;
    bool TimeEditable() const { return TimePresetEnabled() && !TimePreset; }
    bool DelayEditable() const { return DelayPresetEnabled() && !DelayPreset; }
    // The value the edit shows (-1: empty).
    int32_t TimeShown() const;
    int32_t DelayShown() const;
    // The edits' texts: seconds with one decimal; empty for -1.
    static QString TenthsText(int32_t tenths);
    // Typed texts of the editable fields; false (nothing changed) when one does not parse.
    // notes (when given) gets a line for each time beyond what the device allows, taken as the
    // nearest it does.
    bool TakeTyped(const QString &timeText, const QString &delayText, QStringList *notes = nullptr);
    void StepTime(bool up);
    void StepDelay(bool up);

    TLinkRecordEdit Flags;
    bool OnlyHoldVisible() const { return onlyHoldVisible_; }
    bool OnlyHold = false;

    bool CanApply() const;
    enum class TApplyBlock { None, NoInput, NoAction, NoOutput };
    TApplyBlock ApplyBlock() const;
    // The OK steps after the sender's bytes; false (nothing written) when CanApply does not hold.
    bool Apply(TZRF8TxRec &rec) const;

private:
    const TSensSet *cur_ = nullptr;
    uint32_t sensInputType_ = SensInput::AllAllowed;
    uint32_t sensBtns_ = 15;
    uint8_t outputMask_ = 0;
    std::vector<TOutput> outputs_;
    int32_t timerMax_ = 50;
    std::array<int32_t, 3> timeCfg_{-1, -1, -1};
    std::array<int32_t, 3> delayCfg_{-1, -1, -1};
    bool onlyHoldVisible_ = false;
};
