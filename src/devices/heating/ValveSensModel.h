// The valve link window (TValveSensForm) without a window: built like the older dimmer link
// window (TLevelSensModel) over the valve's fifteen actions, with a level or level step, a
// reduced level after the timer that may have its own time, and link bytes 9-15:
//   9      level 0-200 (0.5 %) or level step 0-200, else 0;
//   10     reduced level 0-200 while it is used, else 0;
//   11-13  timer or maximum timer (22 bits in bits 5-0 of 11 and 12-13, 0.1 s); 11 bit 7 set
//          while the reduced level is used;
//   14-15  added time; else, with the reduced level, its own time (0: held without time); else
//          the delay (0.1 s, big-endian).
#pragma once

#include "devices/dimmers/LevelSensModel.h"

namespace ValveSens {
// Param bits of the valve's action table.
constexpr uint32_t PLevel = 0x01, PTimer = 0x02, PDelay = 0x04, PLevelDelta = 0x08, PMaxTimer = 0x10, PAddTime = 0x20,
                   PLevel2 = 0x40, PTime2 = 0x80;
constexpr uint32_t TimerMax = 0x3FFFFF, DelayMax = 0xFFFF;
} // namespace ValveSens

class TValveSensModel : public TLevelSensModel {
public:
    struct TView {
        // The level slider: a level (with the channel's range marked) or a level step.
        int32_t Level = 0;
        bool LevelEnabled = false;
        QString LevelText;
        QString LevelCaptionPath;
        bool LevelRange = true; // the selection MinLevel .. MaxLevel is marked
        // The reduced level after the timer.
        bool Level2BoxVisible = false, Level2BoxChecked = false;
        bool NoTimeVisible = false, NoTimeEnabled = false, NoTimeChecked = false;
        bool Time2Visible = false; // label and edit of its own time
        bool Level2PanelVisible = false;
        int32_t Level2 = 0;
        bool Level2Enabled = false;
        QString Level2Text;
    };

    TValveSensModel(TZRF8Element *Prvek, const TZRF8TxRec *TxRec);

    const std::vector<TSensSet> &ActionTable() const override { return Table(); }
    static const std::vector<TSensSet> &Table();
    std::vector<TSensSetChoice> Choices() const override;
    int32_t ItemCount() const override { return 15; }
    // A valve link with no output ticked is written with byte 7 = 0.
    bool NeedsOutput() const override { return false; }

    const TView &View() const { return view_; }
    bool ParseTimes(const TTimeTexts &texts, TTimeEdit *bad = nullptr) override;
    void StepTime(TTimeEdit edit, bool up) override;
    TTimeView TimeView(TTimeEdit edit) const override { return times_[size_t(edit)]; }
    std::array<uint8_t, 7> ParamBytes() const override;

    // The edits (each refreshes the page); ignored where the control is not enabled.
    void SetLevel(int32_t position);
    void SetLevel2(int32_t position);
    void SetLevel2Used(bool used);
    void SetNoTime(bool ticked);

    // Fields (times in 0.1 s).
    int32_t MinLevel = 0, MaxLevel = 200; // the channel's configured limits
    int32_t LevelIndex = 200, LevelDeltaIndex = 20, Level2Index = 100;
    bool Level2Used = false;
    bool Timer2Used = true; // false: the reduced level is held without time
    uint32_t TimeIndex = 6000, MaxTimeIndex = 36000, DelayIndex = 0, AddTimeIndex = 9000, Time2Index = 6000;

protected:
    void Refresh() override { ShowParams(); }

private:
    void Load(const TZRF8TxRec &rec);
    void ShowParams();
    // The reduced level is in use: the row offers it and it is ticked.
    bool ReducedInUse() const { return (P() & ValveSens::PLevel2) && Level2Used; }

    TView view_;
    std::array<TTimeView, TimeEditCount> times_;
    int32_t levelKind_ = 1; // the caption the level slider shows: 1 level, 2 level step
};
