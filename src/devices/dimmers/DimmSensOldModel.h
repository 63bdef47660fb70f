// The older dimmer link window (TDimmSensForm) without a window: the twelve actions of a dimmer
// of the older definitions, the level, reduced level, delay, timer and ramp each one carries, and
// link bytes 9-15 in the older layout:
//   9      level 0-200 (0.5 %) for actions with a level, else 0;
//   10-11  delay or added time (0.1 s, big-endian);
//   12-14  timer or maximum timer (22 bits in bits 5-0 of 12 and 13-14, 0.1 s); 12 bit 7 own ramp;
//   15     own ramp (rise index x 16 + decay index), or the reduced level after the timer.
#pragma once

#include "devices/dimmers/LevelSensModel.h"

namespace DimmSensOld {
// Param bits of the action table.
constexpr uint32_t PTimer = 0x001, PDelay = 0x002, PMaxTimer = 0x004, PAddTime = 0x008, PLevel = 0x010, PVal2 = 0x020,
                   PPresetRamp = 0x040, PUserRamp = 0x080, PLevelShown = 0x100;
constexpr uint32_t TimerMax = 0x3FFFFF, DelayMax = 0xFFFF;
// The ramp times of ramp indexes 0-15.
const std::array<QString, 16> &RampTexts();
} // namespace DimmSensOld

class TDimmSensModel : public TLevelSensModel {
public:
    // What the page shows after the enabling pass.
    struct TView {
        int32_t Level = 0; // the level slider's position
        bool LevelEnabled = false;
        QString LevelText;
        bool Val2BoxEnabled = false, Val2BoxChecked = false;
        bool Val2Used = false; // the reduced level's controls are enabled
        int32_t Val2Position = 0;
        QString Val2Text;
        QString Time2Text; // the channel's low-level time, "-" when not used
        bool DefaultRampEnabled = false, UserRampEnabled = false, UserRampChosen = false;
        bool RampCombosEnabled = false;
        int32_t Rise = 0, Decay = 0; // the ramp indexes the lists show
    };

    TDimmSensModel(TZRF8Element *Prvek, const TZRF8TxRec *TxRec);

    const std::vector<TSensSet> &ActionTable() const override { return Table(); }
    static const std::vector<TSensSet> &Table();
    std::vector<TSensSetChoice> Choices() const override;
    int32_t ItemCount() const override;

    const TView &View() const { return view_; }
    bool ParseTimes(const TTimeTexts &texts, TTimeEdit *bad = nullptr) override;
    void StepTime(TTimeEdit edit, bool up) override;
    TTimeView TimeView(TTimeEdit edit) const override;
    std::array<uint8_t, 7> ParamBytes() const override;

    // The edits (each refreshes the page).
    void SetLevel(int32_t position);
    void SetVal2Checked(bool checked);
    void SetVal2(int32_t position);
    void SetUserRamp(bool own);
    void SetRise(int32_t index);
    void SetDecay(int32_t index);

    // Fields (times in 0.1 s).
    uint32_t DelayIndex = 0, TimeIndex = 0, Time2Index = 0, AddTimeIndex = 0, MaxTimeIndex = 0;
    int32_t Level = 0;    // byte 9 as edited
    int32_t LevelTag = 0; // the level restored when a level action is chosen again
    bool bVal2 = false;
    uint8_t Level2Index = 0;
    bool bUserRamp = false;
    uint8_t RiseIndex = 0, DecayIndex = 0;
    // The dimmer's own ramps and low-level time (its first channel's configuration).
    uint8_t CfgRise = 0, CfgDecay = 0;

protected:
    void Refresh() override;

private:
    void Load(const TZRF8TxRec &rec);
    void ShowTimes();
    void LevelChange(int32_t position);
    void Val2Click();

    TView view_;
    // The kind each label shows (1 timer or delay, 2 maximum timer or added time): a greyed edit
    // keeps the label it had.
    int32_t timerKind_ = 1, delayKind_ = 1;
};
