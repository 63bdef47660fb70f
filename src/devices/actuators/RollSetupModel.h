// The roller drive's setup window (TRollSetupForm) without a window: device and channel names,
// search visibility, manual programming and control, retransmission (base bytes 27, 29-31), and
// per channel a shadow of its ten configuration bytes, edited one channel at a time and written
// only on OK. While online it moves the shown channel (RollCoding's movement commands, made at
// once and not undone by Cancel) and follows the position the drive reports.
//
// Channel configuration bytes:
//   2  bit 7 reverse mode; bits 5-4 power-on action (00 stop, 10 up, 11 down)
//   3  bits 6-0 tilt hysteresis, 50 ms, 1..127 (bit 7 kept)
//   4  tilt time, 50 ms, 1..255          5  travel time, 1 s, 1..255
//   6  step time, 50 ms, 1..255          7  pause between steps, 50 ms, 1..255
//   8  number of steps + 1, stored 2..255 by the edit and the spin buttons alike (0, 1 show 0)
//   9  bits 7-6 power-on priority mode, bits 5-0 the priority value
// The power-on controls and the reverse box exist only on firmware with the extended channel
// configuration; the power-on group needs a configuration of 10 bytes.
//
// A channel is a tab when its configuration byte 0 is not 0 and byte 1 bit 7 is set; a tab
// carries its channel index (never read back from its caption).
#pragma once

#include "devconfig/BaseSetupChoices.h"

#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class TRollSetupModel {
public:
    static constexpr int32_t MaxChannels = 8;
    static constexpr int32_t MaxTabs = 4;
    static constexpr int32_t CfgSize = 10;
    // Configuration edits by the byte they edit (the tags 3-8).
    enum TCfgTag { TagHyst = 3, TagInclScale = 4, TagPosScale = 5, TagStepOn = 6, TagStepOff = 7, TagStepMax = 8 };
    // The movement and state edits (tags 90-92).
    enum TActTag { TagGoTime = 90, TagActPos = 91, TagActIncl = 92 };
    enum class TMove { Stop, StepDown, StepUp, RunDown, RunUp, GoTo };

    struct TChannel {
        TZRF8Object *Obj = nullptr;
        std::array<uint8_t, CfgSize> Cfg{};
        int32_t CfgLen = 0; // bytes of Cfg read from the channel's configuration memory
        QString Name;
        bool ChangeLabel = false;
        bool ChangeObjConfig = false;
        uint8_t ActPos = 0, ActIncl = 0;
        uint32_t GoTimer = 0; // 50 ms units
        int32_t ReadCnt = 0;
        // The last state read: reported position and tilt, movement.
        uint8_t StatePos = 0, StateIncl = 0;
        bool Moving = false, MovingUp = false;
        QString Counters;
    };

    TRollSetupModel(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    int32_t VerzeMaster() const { return verze_; }
    bool ExtendedObjRoll() const { return extended_; }
    int32_t FamilyCode() const;

    // ---- Channels ----
    // The channel index of each tab, in tab order.
    const std::vector<int32_t> &Tabs() const { return tabs_; }
    // The tab's caption with "*" in front while its channel has changes.
    QString TabCaption(int32_t tab, const QString &channelWord) const;
    int32_t Shown() const { return shown_; }
    // Shows the channel of tab t (-1: none).
    void ShowTab(int32_t t);
    const TChannel &Channel(int32_t index) const { return ch_[size_t(index & 7)]; }
    const TChannel *ShownChannel() const { return shown_ >= 0 ? &ch_[size_t(shown_)] : nullptr; }

    // The edits' texts of the shown channel.
    QString CfgText(int32_t tag) const;
    // A typed configuration value: the fewest steps reaching it, 1..maximum (the step count
    // stored + 1); false (the byte unchanged) when the text does not parse. note (when given)
    // gets what is told of a value outside 1..maximum (what was typed, what was set), else empty.
    bool CommitCfg(int32_t tag, const QString &text, QString *note = nullptr);
    // The caption of the edit of a configuration or movement tag.
    QString FieldName(int32_t tag) const;
    // The spin buttons: one step within the same range as the edit.
    void StepCfg(int32_t tag, bool up);
    bool ReverseVisible() const { return extended_; }
    bool Reverse() const;
    void SetReverse(bool on);

    // ---- Power-on ----
    bool PowerOnVisible() const;
    // Byte 2 bits 5-4 (0x00, 0x20, 0x30; 0x10 selects nothing: -1).
    int32_t PowerOnAction() const;
    // The priority modes offered: four after a run at power-on, else two.
    int32_t PriorityModes() const;
    // Byte 9 bits 7-6 as a mode 0..3, -1 when that mode is not offered.
    int32_t PriorityMode() const;
    bool PriorityValueVisible() const { return PriorityMode() > 0; }
    int32_t PriorityValue() const;
    // Power-on action, priority mode and value (as the combos hold them; -1 where a combo shows
    // nothing); a stop at power-on falls back from modes 2 and 3 to mode 0.
    void SetPowerOn(int32_t action, int32_t mode, int32_t value);

    // ---- Names, byte 27, retransmission ----
    QString DeviceName;
    void SetDeviceName(const QString &name);
    void SetChannelName(const QString &name);
    // Byte 27 and retransmission, shown by the shared group of controls.
    TBaseSetupChoices Base;
    bool ManControlVisible() const { return FamilyCode() == 0x3C; }

    // ---- Movement ----
    QString ActText(int32_t tag) const;
    // A typed run time (0.5..597 s), position or tilt (0..127.5 %): the fewest steps reaching
    // the entry less 0.4 of a step; false (unchanged) when it does not parse. note as CommitCfg's.
    bool CommitAct(int32_t tag, const QString &text, QString *note = nullptr);
    void StepAct(int32_t tag, bool up);
    void SetActFromBar(int32_t tag, int32_t halfPercent);
    // The command of a movement button to the shown channel (online, not while polling).
    bool Move(TMove m);
    void ReadState();
    void ReadAllStates();
    // One tick of the polling timer, elapsedMs since the last; true when the shown channel's
    // targets took the position it reached.
    bool Poll(int32_t elapsedMs);

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeObjConfig = false;

    // OK: names, changed channel configurations, byte 27 and retransmission.
    void Apply();

private:
    TChannel *shownCh() { return shown_ >= 0 ? &ch_[size_t(shown_)] : nullptr; }
    void markObj(TChannel &c);

    TZRF8Element *prvek_;
    bool online_;
    int32_t verze_ = -1;
    bool extended_ = false;
    std::array<TChannel, MaxChannels> ch_{};
    std::vector<int32_t> tabs_;
    int32_t shown_ = -1;
    int32_t pollMs_ = 0;
    bool stateInit_ = false;
};
