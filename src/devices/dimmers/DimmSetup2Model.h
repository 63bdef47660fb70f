// The newer dimmer setup window (TDimmSetup2Form) without a window: what it edits for the V2 and V3
// dimmers and their DALI variants, and how it reads levels and sends commands.
//
// Editing (written only on OK):
//   - up to four output channels (objects 0-3): the 11-byte channel configuration NastaveniKanalu
//     (V2 devices hold 7 of the bytes; only as many as the object has are written back):
//       0  channel kind (masked with 0x7F): 0 none, 3 dimmer output, 4 DALI output, 5 power dimmer
//       1  bit 7 output enabled (bit 6 goes with it), bit 5 keep the level after a power failure
//       2  bits 3-0 manual ramp code, bit 4 power-on level given, bit 5 / 6 / 7 the three options
//          of the channel kind (bit 7 also: logarithmic curve, or a DALI colour channel)
//       3  ramp byte: rise code in bits 7-4, decay in 3-0; with a DALI controller a value below
//          16 is a DALI fade-time code
//       4  minimum level; 5-6 V3: maximum level and the low-level time code, V2: the low-level
//          time as a big-endian count of 0.1 s; 7 V3: power-on level; 8-10 kept
//   - the device and channel names, base bytes 27 and 29-31 (TBaseSetupChoices) and 39 (power-on
//     test in bits 3-2, or on family 0x2D the PWM change time code);
//   - the element's configuration memory: a 32-byte image, or on V3 devices its dynamic records
//     (dimming curves: record type 1, index channel + 1);
//   - on DALI dimmers the device map (chosen through Dali()): which application channels are level
//     or colour channels.
//
// Two parts hold the rest, each in its own class:
//   - Control() (TDimmSetup2Control), state and control (online only): each channel's level
//     command, the read-back after a command or a read until two readings a second apart agree
//     (the receivers' shared TReceiverStateFollow), what the state groups show;
//   - Dali() (TDimmSetup2Dali), the DALI side: the controller with the device map, which it
//     changes at once and Cancel puts back as the window found it (memory 6 included), so that
//     only OK keeps what the window did; DALI short-address assignment with its poll; the
//     control-gear error scan; the DALI configuration windows' buttons.
// Tick() is the window's 200 ms timer for both.
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/CfgRecord.h"
#include "devices/dimmers/DimmSetup2Control.h"
#include "devices/dimmers/DimmSetup2Dali.h"
#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;

namespace DimmKind {
constexpr int32_t None = 0;
constexpr int32_t Dimmer = 3;
constexpr int32_t Dali = 4;
constexpr int32_t Power = 5;
} // namespace DimmKind

// Tab values besides the channels 0-3.
namespace DimmTab {
constexpr int32_t AllStates = -1;
constexpr int32_t DaliController = -2;
} // namespace DimmTab

class TDimmSetup2Model {
public:
    static constexpr int32_t Channels = 4;
    static constexpr int32_t CfgLen = 11;
    static constexpr int32_t CfgMemLen = 32;
    static constexpr int32_t TimerMs = 200; // the state timer's interval

    using TCfg = std::array<uint8_t, CfgLen>;

    // Online: states may be read and commands sent. DefV3 as the element says; a channel
    // configuration longer than 7 bytes also makes it V3.
    TDimmSetup2Model(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, bool DefV3);
    ~TDimmSetup2Model();
    TDimmSetup2Model(const TDimmSetup2Model &) = delete;
    TDimmSetup2Model &operator=(const TDimmSetup2Model &) = delete;

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    int32_t StartObjIndex() const { return startObjIndex_; }
    bool DefV2 = true;
    bool DefV3 = false;
    int32_t Family() const;
    int32_t FWVer() const;
    // The channels' states, level commands and read-back.
    TDimmSetup2Control &Control() { return control_; }
    const TDimmSetup2Control &Control() const { return control_; }
    // The DALI controller, device map, addressing and gear-error scan.
    TDimmSetup2Dali &Dali() { return dali_; }
    const TDimmSetup2Dali &Dali() const { return dali_; }
    // The channel object 0-3 (null when the element has none or it is the DALI controller).
    TZRF8Object *Object(int32_t c) const;

    // ---- Shadows and change flags ----
    std::array<TCfg, Channels> NastaveniKanalu{};
    std::array<QString, 8> JmenoKanalu;
    QString DeviceName;
    std::array<uint8_t, CfgMemLen> CfgMem{};
    bool HasCfgRec = false;
    TZRF8CfgRecList CfgRec;
    TBaseSetupChoices Base;
    bool ChangeLabels = false;
    bool ChangeConfig = false;
    std::array<bool, Channels> ChangeObjConfig{};
    bool ChangeCfgMem = false;

    const TCfg &Cfg(int32_t c) const { return NastaveniKanalu[size_t(c & 3)]; }
    int32_t Kind(int32_t c) const { return Cfg(c)[0] & 0x7F; }
    bool ChannelOn(int32_t c) const { return (Cfg(c)[1] & 0x80) != 0; }

    // ---- Tabs and pages ----
    // The tab values in order: channels 0-3, then DimmTab::AllStates and DimmTab::DaliController.
    const std::vector<int32_t> &Tabs() const { return tabs_; }
    int32_t SelectedTab() const { return selected_; }
    // The page of the selected tab: a channel 0-3, AllStates or DaliController; -3 without tabs.
    int32_t Page() const;
    void SelectTab(int32_t value);
    // Mode 0 at showing, 1 after Advance (every defined channel gets a tab), 2 after a device-map
    // change.
    void ShowChannelTabs(int32_t mode);
    bool AdvanceVisible() const;
    bool Advanced() const { return advanced_; }
    void Advance();
    // The diagnostics group (power dimmers, and the PWM dimmers of family 0x2D) with the service
    // flag: over the channel page after Advance, under the states on the all-states page.
    bool DiagAvailable() const;
    bool DiagOpen() const { return diagOpen_; }

    // ---- Channel page of channel c ----
    struct TModeGroup {
        bool Visible = false;
        QString Caption;              // language path
        std::array<QString, 2> Items; // language paths (item 1 may carry a suffix, see ModeItemSuffix)
        int32_t Item = 0;
        bool Tall = false; // the DALI colour coding's group (two lines per item)
    };
    // The groups of byte 2 bits 7, 6 and 5.
    TModeGroup Mode27(int32_t c) const;
    TModeGroup Mode26(int32_t c) const;
    TModeGroup Mode25(int32_t c) const;
    // Text after item 1 of the bit-5 group on family 0x2D: the chosen PWM change time.
    QString Mode25ItemSuffix() const;
    bool Mode25ComboVisible(int32_t c) const;
    bool DaliAddrGroupVisible(int32_t c) const { return Kind(c) == DimmKind::Dali; }
    // Minimum-level handling (DALI channels of V3 devices): hidden below a minimum of 2.
    bool MinLevelForcedVisible(int32_t c) const { return Cfg(c)[4] >= 2; }
    bool MinLevelForcedEnabled(int32_t c) const;
    int32_t MinLevelForcedItem(int32_t c) const;
    // The item texts with %0-%3 replaced by the levels 0, 1, minimum - 1 and minimum.
    QString MinLevelForcedText(int32_t c, const QString &text) const;
    bool CurveEditVisible() const { return DefV3; }
    // The ramp lists' flag word (offer code 0, rise and decay, the DALI fade list, enabled).
    int32_t RampFlags() const;
    // The power-on level list: its flag word and the value to select (0x200: the level before
    // the power failure, the list hidden).
    int32_t PwrOnFlags(int32_t c) const;
    int32_t PwrOnValue(int32_t c) const;
    bool PwrOnComboVisible(int32_t c) const { return (PwrOnValue(c) & 0x200) == 0; }
    bool PwrOnComboEnabled(int32_t c) const { return ChannelOn(c) && PwrOnFlags(c) != 0x8000; }
    // The disabled box: shown for channels 1-3, and for channel 0 only while ticked.
    bool DisabledVisible(int32_t c) const { return c > 0 || !ChannelOn(c); }
    // The low-level time: V3 a time code, V2 tenths of a second.
    int32_t Timer2Value(int32_t c) const;
    // "CFG[]=" with the first 8 shadow bytes and the refresh counter.
    QString DebugText(int32_t c, int32_t counter) const;
    // The output voltages of a 0-10 V channel at 100 %, 50 %, the lowest level and 0 (beta
    // functions); empty where the channel has none.
    QString VoltageText(int32_t c) const;
    // The channel's type word (DimmChannelTypeWord) with the shadow's mode bits in byte 1.
    uint32_t TypeWord(int32_t c, uint32_t flags) const;

    // ---- Edits of channel c (each marks the channel changed) ----
    void SetPwrOnBox(int32_t c, bool keep);
    void SetPwrOnValue(int32_t c, int32_t value);
    void SetMinLevelForced(int32_t c, int32_t value);
    void SetManualTime(int32_t c, int32_t code);
    void SetModeBit(int32_t c, int32_t bit, bool on); // bit 5, 6 or 7 of byte 2
    // A ramp list's item value (see the ramp lists: 0xF00 + rise x 16, 0xF000 + decay, a fade
    // code, 16 for the rise and decay ramps).
    void SetRampItem(int32_t c, int32_t value);
    void SetMinLevel(int32_t c, int32_t level);
    void SetMaxLevel(int32_t c, int32_t level);
    // V3: tenths of a second turned into a time code; V2: tenths of a second (0xFFFF at most).
    void SetTimer2(int32_t c, int32_t tenths);
    void SetDisabled(int32_t c, bool ticked);
    void SetChannelName(int32_t c, const QString &name);
    void SetDeviceName(const QString &name);

    // ---- Base byte 39 ----
    // The power-on test (bits 3-2) on the families and firmware that have it.
    bool POnTestAvailable() const { return pOnTestFamily_ != 0; }
    // (language path, value) of the items in order.
    std::vector<std::pair<QString, int32_t>> POnTestItems() const;
    QString POnTestLabel() const;
    int32_t POnTest() const { return pOnTest_; }
    void SetPOnTest(int32_t value);
    // The PWM change time code of family 0x2D (-1: the base memory has no byte 39).
    int32_t Mode25Code() const { return mode25Code_; }
    // (text, value) of the change-time list; the first item is its title.
    std::vector<std::pair<QString, int32_t>> Mode25ComboItems() const;
    void SetMode25Code(int32_t code);
    // Byte 27 and the repeating were changed through Base.
    void BaseChanged() { ChangeConfig = true; }

    // ---- Curves (V3) ----
    // The curve selector of channel c (record type 1, index channel + 1), its editor mode and the
    // output limits; -1 when the channel has no curve.
    int32_t CurveSelector(int32_t c) const { return c >= 0 && c < Channels ? c * 2 : -1; }
    uint32_t CurveMode() const;
    std::pair<int32_t, int32_t> CurveLimits(int32_t c) const;
    // The curve editor wrote into CfgRec.
    void CurveWritten() { ChangeCfgMem = true; }

    // ---- OK and Cancel ----
    // Writes what was changed into the element; empty when done, else why nothing was written.
    QString Apply();
    // Puts the DALI controller's configuration and memory 6 back as they were at opening (or as
    // the DALI configuration window left them, see TDimmSetup2Dali::KeepDaliChanges).
    void Cancel() { dali_.Restore(); }

    // ---- State timer ----
    // One tick of the 200 ms state timer: the channels' states and the gear-error scan.
    void Tick();

private:
    void markChanged(int32_t c) { ChangeObjConfig[size_t(c)] = true; }

    TZRF8Element *prvek_;
    bool online_;
    int32_t startObjIndex_;
    std::vector<int32_t> tabs_;
    int32_t selected_ = 0;
    bool advanced_ = false;
    bool diagOpen_ = false;
    int32_t pOnTestFamily_ = 0;
    int32_t pOnTest_ = 0;
    int32_t mode25Code_ = -1;
    TDimmSetup2Control control_;
    TDimmSetup2Dali dali_; // after control_, whose state follow its addressing poll uses
};
