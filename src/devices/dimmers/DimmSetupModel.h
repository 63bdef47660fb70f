// The setup window of the dimmers of the older definition (TDimmSetupForm) without a window: what
// it edits for up to four channels and how it reads levels and sends commands.
//
// Editing (written only on OK):
//   - the 7-byte channel configuration NastaveniKanalu of objects 0-3 (only as many bytes as the
//     object has are read and written back):
//       0  channel kind (bits 6-0): 0 none, 3 dimmer output, 4 DALI output, 5 power dimmer
//       1  bit 7 channel enabled (bit 6 goes with it), bit 5 keep the state after a power failure
//       2  bit 7 curve option, bit 6 output mode, bit 5 PWM period set by the user (family 0x2D)
//          or the load type (kind 5); bits 3-0 the manual ramp time index
//       3  rise time index in bits 7-4, decay time index in bits 3-0
//       4  minimum level 0-200; 5-6 the low-level time in tenths of a second, big-endian
//     A channel exists for the window (it has a tab and a state group) when byte 0 is not 0 and
//     it is enabled.
//   - the device and channel names, base bytes 27 and 29-31 (TBaseSetupChoices) and 39: on family
//     0x38 from DALI driver 2.01 the power-on action of the DALI bus in bits 3-2, on family 0x2D
//     the PWM change time code;
//   - the element's configuration memory (32 bytes): per DALI channel c byte 8 + 2c (bits 7-6
//     follow the channel's enable bit) and byte 9 + 2c (its DALI group target, 0x80 + 2 x group).
//
// The channel a page edits is the tab's value, never taken from the tab's caption.
//
// State and control (online only): each channel's level command, the read-back after a command
// or a read until two readings a second apart agree (TReceiverStateFollow), the DALI addressing
// of a channel with its progress poll, and the power stages' diagnostic words. Tick() is the
// window's 200 ms timer.
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/ReceiverState.h"
#include "devices/dimmers/DimmDiag.h"
#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class TDimmSetupModel {
public:
    static constexpr int32_t Channels = 4;
    static constexpr int32_t CfgLen = 7;
    static constexpr int32_t CfgMemLen = 32;
    static constexpr int32_t TimerMs = 200;
    // The tab value of the page of all channels' states.
    static constexpr int32_t AllStates = -1;

    using TCfg = std::array<uint8_t, CfgLen>;

    TDimmSetupModel(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    int32_t Family() const;
    int32_t FW2Ver() const;
    // The channel object 0-3 (null when the element has none).
    TZRF8Object *Object(int32_t c) const;
    // The service view of the setup windows (advanced options).
    static bool ServiceFlag();

    // ---- Shadows and change flags ----
    std::array<TCfg, Channels> NastaveniKanalu{};
    std::array<QString, Channels> JmenoKanalu;
    QString DeviceName;
    std::array<uint8_t, CfgMemLen> CfgMem{};
    TBaseSetupChoices Base;
    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeCfgMem = false;
    std::array<bool, Channels> ChangeObjConfig{};

    const TCfg &Cfg(int32_t c) const { return NastaveniKanalu[size_t(c & 3)]; }
    int32_t Kind(int32_t c) const { return Cfg(c)[0] & 0x7F; }
    bool ChannelOn(int32_t c) const { return (Cfg(c)[1] & 0x80) != 0; }
    bool Exists(int32_t c) const { return Cfg(c)[0] != 0 && ChannelOn(c); }

    // ---- Tabs ----
    // The tab values in order: channels 0-3, then AllStates when there are two tabs or more.
    const std::vector<int32_t> &Tabs() const { return tabs_; }
    // The tab rule the older dimmer and valve windows share: the channels `shown` names, then
    // AllStates when there are two tabs or more (with `all`, the advanced tabs, already with one).
    // `selected` becomes startObjIndex's tab; AllStates when it is below 0 or with `all`; the
    // first tab when there is only one or startObjIndex has none.
    static std::vector<int32_t> BuildTabs(const std::array<bool, Channels> &shown, bool all, int32_t startObjIndex,
                                          int32_t &selected);
    int32_t SelectedTab() const { return selected_; }
    // The page of the selected tab: a channel 0-3 or AllStates.
    int32_t Page() const { return selected_; }
    void SelectTab(int32_t value);
    bool AdvanceVisible() const;
    bool Advanced() const { return advanced_; }
    // Every object of the element gets a tab (so a disabled channel can be enabled again), and the
    // page of all states is chosen.
    void Advance();
    // The diagnostics of a power stage (channel 0 of kind 5, or of kind 3 on family 0x2D) with the
    // service flag; shown on the page of all states.
    bool DiagAvailable() const;
    bool DiagVisible() const { return DiagAvailable() && Page() == AllStates; }
    bool DiagFamily4() const { return Kind(0) == 3 && Family() == 0x2D; }
    const TDimmDiagGrid &Diag() const { return diag_; }

    // ---- The channel page ----
    struct TModeGroup {
        bool Visible = false;
        QString Caption;              // language path
        std::array<QString, 2> Items; // language paths
        int32_t Item = 0;
    };
    // The option groups of byte 2 bits 7, 6 and 5.
    TModeGroup Mode27(int32_t c) const;
    TModeGroup Mode26(int32_t c) const;
    TModeGroup Mode25(int32_t c) const;
    // Family 0x2D: the text item 1 of the period group adds for the chosen change time.
    QString Mode25ItemSuffix() const;
    bool Mode25ComboVisible(int32_t c) const;
    std::vector<std::pair<QString, int32_t>> Mode25ComboItems() const;
    // The change time code (-1: the base memory has no byte 39).
    int32_t Mode25Code() const { return mode25Code_; }
    void SetMode25Code(int32_t code);
    // The disabled box: shown for channels 1-3, and for channel 0 only while ticked. The page's
    // settings are enabled while the channel is.
    bool DisabledVisible(int32_t c) const { return c > 0 || !ChannelOn(c); }
    int32_t ManualTime(int32_t c) const { return Cfg(c)[2] & 0x0F; }
    int32_t RiseTime(int32_t c) const { return Cfg(c)[3] >> 4; }
    int32_t DecayTime(int32_t c) const { return Cfg(c)[3] & 0x0F; }
    int32_t MinLevel(int32_t c) const { return Cfg(c)[4]; }
    bool PwrOn(int32_t c) const { return (Cfg(c)[1] & 0x20) != 0; }
    // The low-level time in tenths of a second (bytes 5-6) and its text.
    int32_t Delay2Index(int32_t c) const { return Cfg(c)[5] << 8 | Cfg(c)[6]; }
    static QString Delay2Text(int32_t tenths);
    // The texts of the 16 ramp time indexes ("<0,5" .. "5:00").
    static QString TimeText(int32_t index);

    // ---- Edits of channel c (each marks the channel changed) ----
    void SetChannelName(int32_t c, const QString &name);
    void SetDeviceName(const QString &name);
    // Byte 2 from the three option groups (item 1 sets the bit) and the manual index, byte 3 from
    // the rise and decay indexes, byte 1 bit 5 from the power box.
    void SetRateOrMode(int32_t c, bool mode27, bool mode26, bool mode25, int32_t manual, int32_t rise, int32_t decay,
                       bool pwrOn);
    void SetMinLevel(int32_t c, int32_t level);
    // A typed low-level time (seconds, m:s or h:m:s); false (nothing changed) when it does not
    // parse. The smallest count of tenths not more than 0.04 s below the time, at most 65535.
    // note (when given) gets what is told of a time beyond what the field holds (what was typed,
    // what was set), else empty.
    bool SetDelay2Text(int32_t c, const QString &text, QString *note = nullptr);
    void StepDelay2(int32_t c, bool up);
    // Ticked: the channel is switched off (byte 1 bits 7-6 cleared); a DALI channel's flags in
    // the configuration memory follow.
    void SetDisabled(int32_t c, bool ticked);

    // ---- DALI channels (kind 4) ----
    // (text, value) of the group targets: value 0x80 + 2 x group.
    std::vector<std::pair<QString, int32_t>> DaliGroupItems() const;
    int32_t DaliGroup(int32_t c) const { return CfgMem[size_t(9 + 2 * (c & 3))]; }
    bool DaliGroupEnabled(int32_t c) const { return Family() == 0x29 && ChannelOn(c); }
    void SetDaliGroup(int32_t c, int32_t value);
    // The DALI driver's version (configuration bytes 2-3) offers addressing from 1.04 on.
    bool DaliAddrButtonVisible(int32_t c) const;
    bool DaliAddrButtonEnabled(int32_t c) const;
    // The progress code of a running addressing as two hex digits (empty when none).
    QString DaliAddrHint() const;
    // Starts the addressing of channel c's DALI bus (after the user agreed).
    bool AssignDaliAddress(int32_t c);
    int32_t DaliAdresace = -1;
    int32_t DaliAdresaceState = 0;
    int32_t DaliAdresaceIndex = 0;
    // The older DALI configuration window's button on the page of all states (channel 0 a DALI
    // output) or on a DALI channel's page; from DALI driver 1.05 on.
    bool DaliCfgBtnVisible() const;
    bool DaliCfgBtnEnabled() const;

    // ---- Base byte 39 ----
    // The DALI bus's power-on action (family 0x38 from DALI driver 2.01).
    bool POnTestAvailable() const;
    // (language path, value) of the items.
    static std::vector<std::pair<QString, int32_t>> POnTestItems();
    // The chosen value (0, 8, 12), -1 when the stored bits match no item.
    int32_t POnTest() const { return pOnTest_; }
    void SetPOnTest(int32_t value);
    // Byte 27 and the repeating were changed through Base.
    void BaseChanged() { ChangeConfig = true; }

    // ---- OK ----
    // Writes what was changed into the element.
    void Apply();

    // ---- State and control ----
    struct TStateView {
        QString Level;      // "? %" or the level read
        int32_t SelEnd = 0; // the device's level
        bool StatusVisible = false;
        QString Status;
        bool StatusError = false;
        bool ControlsEnabled = false;
        bool GroupVisible = false; // on the page of all states
    };
    const TStateView &View(int32_t c) const { return view_[size_t(c & 3)]; }
    // The level the channel's slider holds (0-200).
    int32_t NewLevel(int32_t c) const { return newLevel_[size_t(c & 3)]; }
    const TReceiverStateFollow::TChannel &Follow(int32_t c) const { return follow_.Channel(c & 3); }
    // The slider moved: it is the user's until the next read or command.
    void SetNewLevel(int32_t c, int32_t level);
    // The typed percentage: the smallest level whose percentage is not below it, at most 200;
    // false (unchanged) when the text is not a number. note as TDimmSetup2Control::TypedLevel's.
    bool TypedLevel(int32_t c, const QString &text, QString *note = nullptr);
    static QString LevelEditText(int32_t level);
    // The level command; false offline or without the channel.
    bool SendLevel(int32_t c, int32_t level);
    void ReadState(int32_t c);
    bool ReadEnabled(int32_t c) const;
    void ReadAllStates();
    // Reads the configuration memory again (the power stage's diagnostic words).
    void DimmReload();
    void ShowChannelState(int32_t c);
    // One tick of the 200 ms state timer.
    void Tick();

private:
    void markChanged(int32_t c) { ChangeObjConfig[size_t(c & 3)] = true; }
    void buildTabs(bool all);
    void watchAddressing(int32_t c);
    void refreshDiag();

    TZRF8Element *prvek_;
    bool online_;
    int32_t startObjIndex_;
    std::vector<int32_t> tabs_;
    int32_t selected_ = 0;
    bool advanced_ = false;
    int32_t pOnTest_ = -1;
    int32_t mode25Code_ = -1;
    TReceiverStateFollow follow_;
    std::array<int32_t, Channels> newLevel_{};
    std::array<TStateView, Channels> view_{};
    TDimmDiagGrid diag_;
};
