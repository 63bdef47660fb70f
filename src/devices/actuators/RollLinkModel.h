// The roller link window (TRollSensForm) without a window: the action (RollCoding's table,
// offered by the sender's input kinds), its parameters given by time or by position, the
// channels the link drives, the link's flags, and what OK writes into bytes 3 and 7-15.
//
// Times count in 50 ms units: a typed time is rounded to the nearest unit (a half to the even
// unit) and shown with two decimals. Positions in half percent, typed as percent.
//
// A stored Security or ACK bit that the sender panel does not report as possible is kept (its
// box shows checked and disabled); OK never clears it on its own.
#pragma once

#include "devices/actuators/RollCoding.h"

#include <QString>
#include <optional>
#include <vector>

class TZRF8Element;
class TZRF8TxRec;

namespace RollLink {
// Typed seconds as 50 ms units, nearest unit (halves to even): the travel time 1..65535, the
// reverse time at most 255, the delay at most 65535 (0 stays 0). None when the text does not
// parse.
std::optional<uint32_t> TypedTravel(const QString &text);
std::optional<uint32_t> TypedReverse(const QString &text);
std::optional<uint32_t> TypedDelay(const QString &text);
// A typed percent as half percent, rounded, 0..200; none when it does not parse.
std::optional<uint8_t> TypedPercent(const QString &text);
// What was typed before it was held to a field's bounds: the time's 50 ms units, the percent's
// half percents (-1 for anything negative); none when the text does not parse.
std::optional<double> TypedUnits(const QString &text);
std::optional<double> TypedHalfPercent(const QString &text);
} // namespace RollLink

class TRollSensModel {
public:
    struct TOutput {
        int32_t Index;
        QString Caption;
        bool Enabled; // configuration longer than 2 bytes with byte 1 bit 7
    };
    // Which parameter tabs the chosen action offers.
    enum class TTabs { None, TimeOnly, PositionOnly, Both };

    TRollSensModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec);

    // ---- Actions ----
    // The choices in table order (captions at "ObjRoll/TxFnc/TxFnc..").
    static std::vector<TSensSetChoice> Choices();
    bool ChoiceEnabled(int32_t index) const;
    int32_t Selected() const { return selected_; }
    const TSensSet *CurSensSet() const { return cur_; }
    // A click on choice i (refused when disabled).
    void Select(int32_t index);
    void SensInputChanged(uint32_t inputType, uint32_t btnMask);
    uint32_t SensInputType() const { return sensInputType_; }

    // ---- Parameters ----
    TTabs Tabs() const;
    // ByPosition as the chosen action allows it (time-only actions never, position-only always).
    bool ByPosition() const;
    void SetByPosition(bool on) { p_.ByPosition = on; }
    bool TravelShown() const
    {
        return has(RollCoding::Param::Travel) && !ByPosition() && has(RollCoding::Param::TimeMode);
    }
    bool ReverseShown() const
    {
        return has(RollCoding::Param::Reverse) && !ByPosition() && has(RollCoding::Param::TimeMode);
    }
    bool DelayShown() const { return has(RollCoding::Param::Delay); }
    bool StartStepShown() const { return has(RollCoding::Param::StartStep) && !ByPosition(); }
    bool OpenShown() const { return has(RollCoding::Param::OpenPos) && ByPosition(); }
    bool CloseShown() const { return has(RollCoding::Param::ClosePos) && ByPosition(); }
    const RollCoding::TLinkParams &Params() const { return p_; }
    void SetStartStep(bool on) { p_.StartStep = on; }
    // Typed values of the shown edits; an edit that does not parse keeps its value (false).
    bool TypeTravel(const QString &text);
    bool TypeReverse(const QString &text);
    bool TypeDelay(const QString &text);
    // Which: 0 open position, 1 open tilt, 2 closed position, 3 closed tilt.
    bool TypePosition(int32_t which, const QString &text);
    void SetPosition(int32_t which, int32_t halfPercent);
    uint8_t Position(int32_t which) const;
    // The spin buttons: the growing time step (base 1 s) for times, one unit for positions.
    void StepTravel(bool up);
    void StepReverse(bool up);
    void StepDelay(bool up);
    void StepPosition(int32_t which, bool up);

    // ---- Outputs and flags ----
    const std::vector<TOutput> &Outputs() const { return outputs_; }
    bool OutputChecked(int32_t index) const { return index >= 0 && index < 8 && (outputMask_ >> index) & 1; }
    // A one-channel receiver keeps its only output checked.
    void SetOutput(int32_t index, bool checked);
    TLinkRecordEdit Flags;

    bool CanApply() const;
    // OK after the sender's bytes: byte 3's flags, byte 7 and bytes 8-15, state edited; false
    // (nothing written) when CanApply does not hold.
    bool Apply(TZRF8TxRec &rec) const;

private:
    bool has(uint32_t bit) const { return cur_ && (cur_->Param & bit); }
    void updateCur();

    const TSensSet *cur_ = nullptr;
    int32_t selected_ = -1;
    uint32_t sensInputType_ = SensInput::AllAllowed;
    uint32_t sensBtns_ = 15;
    uint8_t outputMask_ = 0;
    int32_t objNum_ = 0;
    std::vector<TOutput> outputs_;
    RollCoding::TLinkParams p_;
};
