// The relay link window (TRelaySensForm) without a window: the relay link record's bytes 3 and
// 7-15 as the window edits them, the rules that enable the action choices for the sender's
// input-type word and button mask, the time controls of each choice, and what OK writes.
//
// Relay link record: byte 7 output mask, byte 8 function 0x20-0x2B (0x2D-0x2F on family 0xBC),
// bytes 9-11 time and 12-13 delay in tenths of a second (big-endian), 14-15 extension word;
// byte 15 bits 4-7 = 1 means only hold states.
#pragma once

#include "devconfig/LinkWindow.h"

#include <QString>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8TxRec;

namespace RelayLink {
constexpr int32_t BaseChoices = 12;
constexpr int32_t CombinedChoices = 15; // family 0xBC
constexpr uint32_t TimeMax = 0xFFFFFE;
constexpr uint32_t DelayMax = 0xFFFE;
constexpr uint32_t DefaultTimer = 6000; // 10 minutes
// The picture kind of a choice: 1, 2, 8 and 13 two buttons, 14 three, the others one.
int32_t PictureKind(int32_t choice);
// The function code of a choice; -1 outside 0-14.
int32_t ChoiceFnc(int32_t choice);
// The choice of a function code; -1 for a code no choice has.
int32_t FncChoice(int32_t fnc);
// The fixed name of function codes 0x20-0x2B ("ON/OFF" ...); empty for others.
QString FunctionName(int32_t fnc);
} // namespace RelayLink

class TRelaySensModel {
public:
    struct TOutput {
        int32_t Index;
        QString Caption;
    };

    // Reads the record; Prvek is the relay element holding it.
    TRelaySensModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec);

    int32_t ChoiceCount() const { return choiceCount_; }
    bool ChoiceEnabled(int32_t choice) const;
    int32_t Selected() const { return selected_; }
    // A click on a choice (ignored when disabled or out of range).
    void Select(int32_t choice);

    // The sender panel's report: the input-type word and button mask; re-evaluates the choices
    // (a disabled selected choice is deselected).
    void SensInputChanged(uint32_t inputType, uint32_t btnMask);
    uint32_t SensInputType() const { return sensInputType_; }
    uint32_t SensBtns() const { return sensBtns_; }

    // Time controls of the selected choice; with no choice they stay as they were.
    bool TimeOn() const { return timeOn_; }
    bool DelayOn() const { return delayOn_; }
    // The labels' text paths (ADDTIMER choices show the maximum and the added time).
    QString TimeLabelPath() const;
    QString DelayLabelPath() const;

    // Outputs offered: objects of type 1 or 17 by index, with their captions.
    const std::vector<TOutput> &Outputs() const { return outputs_; }
    bool OutputChecked(int32_t index) const { return index >= 0 && index < 8 && (outputMask_ >> index) & 1; }
    void SetOutput(int32_t index, bool checked);
    // The mask of the checked offered outputs.
    uint8_t CheckedOutputs() const;

    TLinkRecordEdit Flags;
    TLinkTime Time{RelayLink::TimeMax, TTimeQuant::Truncate};
    TLinkTime Delay{RelayLink::DelayMax, TTimeQuant::Truncate};
    uint32_t Ext = 0;
    bool OnlyHoldVisible() const { return onlyHoldVisible_; }
    bool OnlyHold = false;

    // OK is possible: a checked offered output and an enabled selected choice.
    bool CanApply() const;
    // Why it is not, in the order the user meets the controls: no choice is possible for what
    // the sender reports, none is selected, no output is checked.
    enum class TApplyBlock { None, NoInput, NoAction, NoOutput };
    TApplyBlock ApplyBlock() const;
    // The OK steps after the sender's bytes: flags, outputs, function and parameters; state 4.
    // False (nothing written) when CanApply does not hold.
    bool Apply(TZRF8TxRec &rec) const;

    // OnlyHoldBox's rule: the device family and firmware version that know the setting.
    static bool OnlyHoldAble(int32_t id, int32_t fwVersion);

private:
    void UpdateTimeControls();

    int32_t family_ = 0;
    int32_t choiceCount_ = RelayLink::BaseChoices;
    int32_t selected_ = -1;
    uint32_t sensInputType_ = 0; // nothing allowed until the panel reports
    uint32_t sensBtns_ = 0;
    bool timeOn_ = false;
    bool delayOn_ = false;
    bool addTimerLabels_ = false;
    uint8_t outputMask_ = 0;
    std::vector<TOutput> outputs_;
    bool onlyHoldVisible_ = false;
};
