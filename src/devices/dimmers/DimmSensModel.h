// The newer dimmer link window (TDimmSens2Form) without a window: its action table, the
// parameters of the chosen action and which of them the window offers, the two layouts of link
// bytes 9-15 and what OK writes.
//
// Layouts (byte 8 the action code):
//   V2 (byte 12 bits 7-6 not 11): 9 level; 10-11 delay or added time (0.1 s, big-endian);
//      12 bits 5-0, 13, 14 timer or maximum timer (22 bits, 0.1 s); 12 bit 7 own ramp;
//      15 the own ramp (rise x 16 + decay) or the reduced level.
//   V3 (byte 12 = 0xC0 + flags): 9 level; 10 reduced or switch-off level; 11 ramp byte;
//      12 bit 5 own ramp, 4 last on value, 3 reduced level, 2 overwrite by holding, 1-0 the
//      switch-off mode; 13 time code of the delay or added time; 14 of the timer or maximum
//      timer; 15 of the reduced level's time (0xFF: the channel's own).
//   V3 direct set (0x4E): 9 and 11 the value (low, high); 10 reduced level; 12-13 DirectCfg;
//      14 time code of the timer, 15 of the reduced level's time.
// A record read in the V2 layout stays in it unless an edit needs the V3 layout (UseV3Record).
#pragma once

#include "devconfig/LinkWindow.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Element;
class TZRF8TxRec;

namespace DimmSens {
// Param bits of the action table.
constexpr uint32_t PTimer = 0x0001, PDelay = 0x0002, PMaxTimer = 0x0004, PAddTime = 0x0008, PLevel = 0x0010,
                   PVal2 = 0x0020, PRampMark = 0x0040, PUserRamp = 0x0080, PLevelShown = 0x0100, POffLevel = 0x0200,
                   POffAtTimerEnd = 0x0400, PDirect = 0x0800, PLastOn = 0x1000, PSaveEn = 0x2000;
// Time2Index meaning "the channel's own low-level time".
constexpr uint32_t FromSetup = 0xFFFFFF;
// Time limits (0.1 s).
constexpr uint32_t V2DelayMax = 0xFFFF, V2TimerMax = 0x3FFFFF;
uint32_t V3DelayMax();
uint32_t V3TimerMax();
} // namespace DimmSens

class TDimmSens2Model {
public:
    // One item of a list the window fills: its language path (or text) and value.
    struct TItem {
        QString Text;
        int32_t Value = 0;
    };
    // A time list: label path, list mode (0 delays, 1 timers), chosen value, extra item text,
    // maximum; no selection when !Selected.
    struct TTimeList {
        QString LabelPath;
        uint8_t Mode = 0;
        uint32_t Value = 0;
        QString Extra;
        uint32_t Max = 0;
        bool Enabled = false;
        bool Selected = false;
    };
    // A level list: FillLevelCombo's flags, shown, enabled, value (none: -1).
    struct TLevelList {
        int32_t Flags = 0;
        bool Visible = false;
        bool Enabled = false;
        int32_t Value = -1;
    };
    // What the parameter page shows after ShowParams.
    struct TView {
        uint32_t P = 0;
        bool Direct = false; // DirectGroup instead of TimeGroup
        // Time group.
        bool UserRampChosen = false;
        int32_t RampByte = 0;
        uint32_t RampFlags = 0;
        TLevelList Level;
        TTimeList Delay, Timer;
        bool Val2BoxEnabled = false, Val2BoxChecked = false, Val2Shown = false;
        TLevelList Val2;
        TTimeList Time2; // items: the time codes, "TimePermanently" 0, "FromSetup" 0xFFFFFF
        bool Time2SetupVisible = false;
        QString Time2Setup; // "(...)": the low-level time of the ticked channels' setup
        TLevelList Off;
        bool LastOnEnabled = false, LastOnVisible = false, LastOnChecked = false;
        bool SaveEnVisible = false, SaveEnChecked = false, SaveEnEnabled = false;
        // Direct group.
        std::vector<TItem> Sources;
        int32_t Source = 0;
        std::vector<TItem> Curves;
        int32_t CurveTag = 0;
        int32_t Curve = -1;
        bool CurveVisible = false;
        QString CurveNameN, CurveNameL, Warning;
        bool ModeVisible = false, ModeEnabled = false;
        std::vector<TItem> Modes;
        int32_t Mode = -1;
        // Rows "8", "2", "5", remaining: shown, label, what the state uses by the mode.
        struct TStateRow {
            bool Visible = false;
            QString Label, Uses;
        };
        std::array<TStateRow, 4> States;
        QString Debug;
    };

    // defV3: the device takes the V3 layout (a V3 dimmer); defV2 the V2 layout. The language
    // document gives every text the model builds.
    TDimmSens2Model(TZRF8Element *Prvek, TZRF8TxRec *TxRec, bool DefV2, bool DefV3);

    static const std::vector<TSensSet> &ActionTable();
    // The action choices: one per table position, captioned by its action text.
    std::vector<TSensSetChoice> Choices() const;

    // ---- Sender and actions ----
    void SensInputChanged(uint32_t inputType, uint32_t btnMask);
    uint32_t SensInputType() const { return sensInputType_; }
    uint32_t SensBtns() const { return sensBtns_; }
    // The texts of the sender's states 8, 2, 1/4 as the sender panel gives them (empty: the state
    // is not there); without it, the state's number.
    std::function<QString(int32_t)> DirectInputText;
    // A click on a choice; the enabling pass follows.
    void ActionGroupClick(int32_t item);
    void UpdateActions();
    bool ItemEnabled(int32_t item) const;
    int32_t Selected() const { return selected_; }
    const TSensSet *CurSensSet() const { return cur_ >= 0 ? &ActionTable()[size_t(cur_)] : nullptr; }
    // The frame's test plus a ticked shown output.
    bool IsLinkValid(bool outputTicked) const;
    // The record's layout is one the device takes.
    bool LayoutAllowed() const { return RecV2Used ? DefV2 : DefV3; }

    // ---- Parameters ----
    // Refreshes the page (and the layout the record ends in); the view the window maps.
    const TView &ShowParams();
    const TView &View() const { return view_; }
    // The edits (each followed by ShowParams).
    void SetLevel(int32_t value);
    void SetDelay(uint32_t tenths);
    void SetTimer(uint32_t tenths);
    void SetVal2Checked(bool checked);
    void SetTime2(uint32_t tenths);
    void SetVal2(int32_t value);
    void SetOff(int32_t listValue);
    void SetOffTrack(int32_t position);
    void SetUserRamp(bool own);
    void SetRampChoice(int32_t itemValue);
    void SetSaveEn(bool checked);
    void SetLastOnVal(bool checked);
    void SetDirectSource(int32_t value);
    void SetDirectCurve(int32_t value);
    void SetDirectMode(int32_t value);
    // Only edits the V3 layout can hold: true (and the record becomes V3) on a V3 device.
    bool UseV3Record();
    // The lock box: holding the buttons cannot overwrite a locked link.
    void SetLocked(bool locked);

    // ---- OK ----
    // Bytes 9-15 for the chosen action in the layout the record ends in.
    std::array<uint8_t, 7> ParamBytes() const;
    // Writes bytes 7-15 and the flags (outputs: byte 7; flags of byte 3 as the frame writes
    // them); false (nothing written) without a valid action or when the layout is not allowed.
    bool Apply(TZRF8TxRec &rec, const TLinkRecordEdit &frame) const;

    // Fields (the window's model state).
    bool DefV2 = true, DefV3 = false;
    bool RecV2Used = false;
    uint32_t DelayIndex = 0, TimeIndex = 1800, Time2Index = DimmSens::FromSetup, AddTimeIndex = 9000,
             MaxTimeIndex = 36000;
    uint8_t ValIndex = 200, Val2Index = 40;
    uint32_t ValDefIndex = 200;
    bool bSaveEN = true, bVal2 = false, bLastOnVal = false, bUserRamp = false;
    uint16_t DirectCfg = 0x2000;
    uint8_t RiseIndex = 0, DecayIndex = 0;
    bool Locked = false;
    uint8_t Outputs = 0; // the ticked output boxes (byte 7)

private:
    QString Text(const QString &path) const;
    uint32_t EffectiveP() const;
    bool RecordHasTimer(const TZRF8TxRec &rec) const;
    void Load(const TZRF8TxRec &rec);
    void ShowDirect(uint32_t &p);
    void ShowDirectCurves(int32_t mode, bool sourceChosen);
    void ShowDirectModes(int32_t mode);
    void ShowDirectStates(int32_t mode, uint32_t &p);
    void ShowLevelParams(uint32_t p);
    void ShowReducedParams(uint32_t p);
    QString DebugLine(uint32_t p) const;
    QString LowLevelFromSetup() const;

    TZRF8Element *prvek_ = nullptr;
    uint32_t sensInputType_ = SensInput::AllAllowed;
    uint32_t sensBtns_ = 15;
    int32_t selected_ = -1;
    int32_t cur_ = -1;
    std::array<bool, 14> enabled_{};
    bool init_ = false;
    TView view_;
};
