// The valve drive's setup window (TValveSetupForm) without a window: the 7-byte configuration of
// each valve channel (objects 0-3), the device and channel names, base bytes 27 and 29-31; the
// state of channel 0 with its PWM timing, its level command and state read. Nothing is written
// before OK (Apply); level commands and reads go out at once.
//
// Valve channel configuration:
//   0  channel kind, 7 = valve output (the valve controls exist only for it)
//   1  bit 7 enabled (read only here), bit 5 keep the state after a power failure, bits 1-0 the
//      command watchdog: 0 off, 1 go to the level of byte 6, 2 go to 0 %, 3 go to 100 %
//   2  bit 7 kept, bit 6 output mode (low level PWM), bit 5 slow PWM period of byte 3 used,
//      bits 3-2 below minimum: 00 substitute 0, 10 0 allowed, 11 neither (01 reads as 00),
//      bits 1-0 above maximum: 11 substitute 100 %, 10 100 % allowed, 00 neither (01 reads as 00)
//   3  PWM period code: 0 the fast PWM (16 kHz), 1-128 seconds, 128 + n n minutes
//   4  minimum level, 5 maximum level, 6 active level (the watchdog level in watchdog mode 1),
//      each 0-200 in 0.5 %
//
// State of channel 0 (at least 5 bytes): byte 0 bits 1-0 status (bit 1 error), bit 6 PWM output
// on; byte 1 the level; byte 5 the time already run in the current period in 1/200 of it.
//
// Tabs as in the older dimmer window (TDimmSetupModel::BuildTabs): one per existing channel and,
// with two or more, the page of all channels, chosen at the start; that page shows channel 0's
// state, the read-all button and, for developers (the service flag), the drive's diagnostic words
// from the element's configuration memory (the 4-word grid of the older power stage).
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/ReceiverState.h"
#include "devices/dimmers/DimmDiag.h"
#include "devices/dimmers/DimmSetupModel.h"
#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class TValveSetupModel {
public:
    static constexpr int32_t MaxChannels = 4;
    static constexpr int32_t ValveKind = 7;
    static constexpr int32_t CfgSize = 7;

    TValveSetupModel(TZRF8Element *Prvek, bool Online);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    // The channels the device has (objects 0-3), in order.
    const std::vector<int32_t> &Channels() const { return channels_; }
    bool HasChannel(int32_t c) const;
    // The window's service view: service functions or the debug mode.
    static bool ServiceView();

    // ---- Tabs ----
    static constexpr int32_t AllStates = TDimmSetupModel::AllStates;
    // A channel with a kind that is enabled has a tab.
    bool Exists(int32_t c) const { return HasChannel(c) && Kind(c) != 0 && Enabled(c); }
    // The tab values in order: channels, then AllStates.
    const std::vector<int32_t> &Tabs() const { return tabs_; }
    // The page shown: a channel 0-3 or AllStates.
    int32_t Page() const { return selected_; }
    void SelectTab(int32_t value);
    // The developer's diagnostics: channel 0 a valve output and the service flag set.
    bool DiagAvailable() const { return IsValve(0) && TDimmSetupModel::ServiceFlag(); }
    bool DiagVisible() const { return DiagAvailable() && Page() == AllStates; }
    bool AdvanceVisible() const { return !advanced_ && DiagAvailable(); }
    // Every object gets a tab, and the page of all channels with the diagnostics is chosen.
    void Advance();
    const TDimmDiagGrid &Diag() const { return diag_; }
    bool ReadAllVisible() const { return online_ && Page() == AllStates; }
    // The page of all channels shows channel 0's state while the channel exists.
    bool StateGroupVisible() const { return Page() == AllStates ? Exists(0) : Page() == 0 && HasChannel(0); }

    // ---- Names ----
    QString DeviceName;
    void SetDeviceName(const QString &name);
    QString ChannelName(int32_t c) const;
    void SetChannelName(int32_t c, const QString &name);

    // ---- The channel configuration shadows ----
    const TBytes &Cfg(int32_t c) const { return cfg_[size_t(c & 3)]; }
    bool ChannelChanged(int32_t c) const { return changedObj_[size_t(c & 3)]; }
    int32_t Kind(int32_t c) const { return Byte(c, 0); }
    bool IsValve(int32_t c) const { return Kind(c) == ValveKind; }
    bool Enabled(int32_t c) const { return Byte(c, 1) & 0x80; }

    int32_t MinLevel(int32_t c) const { return Byte(c, 4); }
    int32_t MaxLevel(int32_t c) const { return Byte(c, 5); }
    int32_t ActiveLevel(int32_t c) const { return Byte(c, 6); }
    // The levels each limit may take: the minimum 0 .. maximum - 1, the maximum minimum + 1 .. 200.
    std::pair<int32_t, int32_t> MinLevelRange(int32_t c) const { return {0, std::max(MaxLevel(c) - 1, 0)}; }
    std::pair<int32_t, int32_t> MaxLevelRange(int32_t c) const { return {std::min(MinLevel(c) + 1, 200), 200}; }
    // A minimum at or above the maximum becomes maximum - 1 (never below 0).
    void SetMinLevel(int32_t c, int32_t level);
    // A maximum at or below the minimum becomes minimum + 1 (never above 200).
    void SetMaxLevel(int32_t c, int32_t level);
    void SetActiveLevel(int32_t c, int32_t level);

    // Below-minimum boxes: shown while the minimum is not 0.
    bool MinBoxesVisible(int32_t c) const { return MinLevel(c) != 0; }
    bool MinUsedZero(int32_t c) const { return !(Byte(c, 2) & 0x08); }
    bool MinZeroEnabled(int32_t c) const { return (Byte(c, 2) & 0x0C) != 0x0C; }
    bool MinZeroBoxEnabled(int32_t c) const;
    void SetMinBoxes(int32_t c, bool usedZero, bool zeroEnabled);
    // Above-maximum boxes: shown while the maximum is not 200.
    bool MaxBoxesVisible(int32_t c) const { return MaxLevel(c) != 200; }
    bool MaxUsedFull(int32_t c) const { return (Byte(c, 2) & 0x03) == 0x03; }
    bool Max100Enabled(int32_t c) const { return Byte(c, 2) & 0x02; }
    bool Max100BoxEnabled(int32_t c) const { return (Byte(c, 2) & 0x03) != 0x03; }
    void SetMaxBoxes(int32_t c, bool usedFull, bool fullEnabled);

    // PWM period: the code in use (byte 3 while byte 2 bit 5 is set, else 0).
    int32_t PeriodCode(int32_t c) const { return (Byte(c, 2) & 0x20) ? Byte(c, 3) : 0; }
    // A code above 0 is taken into byte 3 with bit 5; code 0 clears bits 5 and 6 (byte 3 kept).
    void SetPeriodCode(int32_t c, int32_t code);
    // The period of a code in seconds: 1-128 seconds, 129-255 minutes; 0 (fast PWM) gives 0.
    static int32_t PeriodSeconds(int32_t code);
    // The text of a code: "(16 kHz)", "n s" or "n min".
    static QString PeriodText(int32_t code);
    // The codes the period list offers: the usual ones, the current one and, in the service
    // view, every code.
    std::vector<int32_t> PeriodCodes(int32_t c) const;

    // Output mode (byte 2 bit 6): offered while the slow period is used and either the service
    // view is on or the mode is already set.
    bool OutputModeVisible(int32_t c) const;
    bool OutputModeLow(int32_t c) const { return Byte(c, 2) & 0x40; }
    void SetOutputModeLow(int32_t c, bool low);

    bool PwrOn(int32_t c) const { return Byte(c, 1) & 0x20; }
    void SetPwrOn(int32_t c, bool on);

    // The command watchdog: mode 0-3 of byte 1 bits 1-0.
    int32_t WatchdogMode(int32_t c) const { return Byte(c, 1) & 0x03; }
    bool WatchdogBoxVisible(int32_t c) const { return WatchdogMode(c) != 0 || ServiceView(); }
    // Off, or on with mode 1 (the user's level), 2 (0 %) or 3 (100 %).
    void SetWatchdog(int32_t c, bool on, int32_t mode);
    // The active-level group: the watchdog level in mode 1, else the active level while the
    // output mode is set.
    bool ActiveLevelIsWatchdog(int32_t c) const { return WatchdogMode(c) == 1; }
    bool ActiveLevelVisible(int32_t c) const { return ActiveLevelIsWatchdog(c) || OutputModeLow(c); }

    // ---- Byte 27 and retransmission ----
    TBaseSetupChoices Base;
    bool ChangeLabels = false;

    // ---- State of channel 0 ----
    struct TStateView {
        bool Known = false;  // five state bytes or more
        int32_t Level = 0;   // 0-200
        QString LevelText;   // "50,0 %" or "? %"
        QString LevelHint;   // the PWM timing
        int32_t Status = -1; // 0-3; -1 no status (unknown or not a valve)
        bool StatusError = false;
        bool PwmOn = false;
        bool ControlsEnabled = false;
    };
    TStateView State() const;
    // The level the user set for the command (slider, edit).
    int32_t NewLevel() const { return newLevel_; }
    void SetNewLevel(int32_t level);
    // The typed percentage; false (unchanged) when it is not a number. note (when given) gets
    // what is told of a percentage outside 0-100 (what was typed, what was set), else empty.
    bool TypedLevel(const QString &text, QString *note = nullptr);
    // The level command of channel 0; false offline or without the channel.
    bool SendLevel();
    // Asks for channel 0's state and reloads the diagnostics.
    bool ReadState();
    // The read-all button and a double click on the state group: channel 0's read, when its
    // controls are enabled.
    bool ReadAll();
    // Reads the configuration memory (the diagnostic words) again and refills the grid.
    bool DimmReload();
    // One tick of the 200 ms timer; true when the level control follows the device now. It never
    // asks the device by itself: the first completed read or command settles the channel.
    bool Tick();

    // OK: names, changed channel configurations (state 16) and bytes 27-31; the redraw flag.
    void Apply();

private:
    int32_t Byte(int32_t c, int32_t i) const;
    void SetByte(int32_t c, int32_t i, int32_t v);
    TZRF8Object *Obj(int32_t c) const;
    void buildTabs(bool all);
    void refreshDiag();

    TZRF8Element *prvek_;
    bool online_;
    std::vector<int32_t> channels_;
    std::array<TBytes, MaxChannels> cfg_{};
    std::array<bool, MaxChannels> changedObj_{};
    std::array<QString, MaxChannels> names_{};
    int32_t newLevel_ = 0;
    TReceiverStateFollow follow_;
    std::vector<int32_t> tabs_;
    int32_t selected_ = AllStates;
    bool advanced_ = false;
    TDimmDiagGrid diag_;
};
