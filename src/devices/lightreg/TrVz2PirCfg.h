// The motion-sensor page of the second-generation light sensor's setup window without a window:
// the motion object's configuration bytes to the page's controls and back, and the three bytes of
// each second-layout regulator that say how the regulator reacts when motion starts and ends.
//
// Configuration byte n of the motion object is shadow byte n + 1 of NastaveniPIR:
//   1: bit 7 enabled (not edited), bit 4 transmit, bit 3 with acknowledgement, bit 2 repeat;
//   2: bit 7 sensitivity set on the device, bit 6 always on after power-up, bit 5 mode (1 on and
//      off, 0 on only), bit 4 time and light set on the device, bit 3 the reactions follow the
//      device's MODE value, bits 2-0 PIR_EN2..PIR_EN0;
//   3: bits 6-0 follow-up time code (bit 7 written 0); 4: light threshold code (8-bit float);
//   5: insensitivity 8..128 (the sensitivity shown is 145 - value);
//   6, 7: on and off reaction words of devices without the second-layout regulators.
// Reaction words of a second-layout regulator (configuration bytes 19-21): on = byte 20 with
// byte 19 bits 1-0 as bits 9-8, off = byte 21 with byte 19 bits 3-2 as bits 9-8. A word holds the
// reaction in bits 2-0, the low-level time item in bits 5-4, the normal-level time item in bits
// 7-6 and the dimming time item in bits 9-8 (bit 3 is left as it is).
#pragma once

#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVz2SetupModel.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace TrVz2Pir {
constexpr uint32_t FeatTMode = 0x8;         // reactions may follow the device's MODE value
constexpr uint32_t FeatTrim = 0x10;         // time and light threshold set on the device
constexpr uint32_t FeatOnOnly = 0x20;       // the on-only mode
constexpr uint32_t FeatPowerOn = 0x40;      // always on after power-up
constexpr uint32_t FeatSensTrim = 0x80;     // sensitivity set on the device
constexpr uint32_t FeatPowerOnFw = 0x100;   // power-up option only from certain firmware on
constexpr uint32_t FeatSensPresets = 0x200; // the finer sensitivity presets
constexpr uint32_t FeatBM39 = 0x400;        // base-memory byte 39 (developer panel)
// The family whose device has neither the sensitivity trimmer nor MODE reactions.
constexpr int32_t FamilyWithoutTrim = 0x970000;
// Sensitivity shown = SensBase - stored insensitivity.
constexpr int32_t SensBase = 145;
} // namespace TrVz2Pir

// A sensitivity preset button: the insensitivity it writes, the sensitivity in its caption and
// the language path of its text (its hint is the path + "Hint").
struct TPirSensPreset {
    int32_t Tag = 0;
    int32_t Number = 0;
    QString Path;
};

// The sensitivity track: its selection (the recommended range) and its full range.
struct TPirSensRange {
    int32_t SelMin = 0, SelMax = 0, Min = 0, Max = 0;
};

enum class TPirReactField { Reaction, LowTime, HighTime, DimmTime };

// One reaction (motion starts or ends) as its lists show it; -1: no selection (the regulators
// shown differ, or there is nothing to show).
struct TPirReaction {
    int32_t Reaction = -1, LowTime = -1, HighTime = -1, DimmTime = -1;
    int32_t Get(TPirReactField f) const;
    bool operator==(const TPirReaction &) const = default;
};

// Everything the page's refresh puts into its controls.
struct TTrVz2PirView {
    bool SheetVisible = false; // the motion object exists and is enabled
    QString DebugCfg;          // "PirCfg:" and the shadow in hex
    // Time and light threshold.
    bool Trim = false;
    int32_t TimeCode = -1, LightCode = -1; // -1: none (set on the device, no state)
    QString TimeText, LightText;           // the hidden typed-value fields
    // The DALI light sensor's window shows the time and threshold set on the device instead:
    // "?" and "? lx" while the state holds fewer than 4 bytes.
    QString TrimTimeText, TrimLightText;
    bool TimeLightEnabled = false;
    QString TimeLabelPath;
    // Sensitivity.
    bool SensTrim = false, SensTrimVisible = false, SensEnabled = false;
    int32_t SensValue = 0, SensPosition = 0;
    bool SensOutsideSelection = false;
    // Mode and options.
    int32_t ModeItem = 0; // 0 on and off, 1 on only
    bool ModeEnabled = false;
    bool PowerOn = false, PowerOnVisible = false;
    std::array<bool, 3> PirEn{};
    // Transmission.
    bool TxVisible = false, Tx = false, TxEnabled = false;
    bool TxRepeat = false, TxAck = false, TxFlagsEnabled = false, TxRepeatVisible = false;
    // Regulator reactions.
    int32_t ActiveRegli = 0;
    bool RegControlVisible = false;
    bool TMode = false, TModeVisible = false;
    int32_t Mode = -1; // the device's MODE value, -1 without a state
    QString TModeHint;
    int32_t TabCount = 1, SelectedTab = 0;
    bool Tab0All = false; // tab 0 stands for all regulators
    TPirReaction On, Off;
    bool ActOnEnabled = false, ActOffVisible = false, ActOffEnabled = false;

    bool operator==(const TTrVz2PirView &) const = default;
};

class TTrVz2PirCfg {
public:
    explicit TTrVz2PirCfg(TTrVz2SetupModel &model);

    // ---- The motion object's state as last read ----
    // The device's MODE value, -1 while the state holds fewer than 5 bytes.
    int32_t Mode() const;
    // Time and light codes set on the device's own controls, -1 without a state of 5 bytes.
    int32_t DeviceTimeCode() const;
    int32_t DeviceLightCode() const;

    // ---- Preparation at showing ----
    std::array<TPirSensPreset, 4> Presets() const;
    // wide: the raw insensitivity edit is shown; the full range also in service mode. The DALI
    // light sensor's window widens it in service mode only.
    TPirSensRange SensTrackRange(bool wide) const;
    bool TrimBoxVisible() const;
    bool SensTrimBoxVisible() const;
    bool TModeAllowed() const; // the family offers MODE reactions
    bool BM39PanelVisible() const;
    bool DimmTimeVisible() const { return m_.Regli2Used; }
    // Time list items (text, code): codes 127 down to 12, with dbgMode also 11 down to 5 in
    // parentheses. Light list: codes 255 down to 0.
    static TRegliItems TimeItems(bool dbgMode);
    static TRegliItems LightItems();
    // The item added for a stored time code the list does not offer.
    static QString ExtraTimeText(int32_t code);
    // Items of the developers' list of base-memory byte 39 bits 5-0 (index = code): the two
    // special codes in this window's order, then codes 2-31 as 1,0 s to 15,5 s.
    QStringList BM39OffTimeItems() const;
    // Base-memory byte 39 after the developer controls: item (-1: none, the stored time kept) and
    // the LED box; bit 6 kept.
    int32_t BM39FromControls(int32_t offTimeItem, bool ledHide) const;

    // ---- Refresh ----
    // selectedTab: the reaction tab shown before; wideRange as for SensTrackRange.
    TTrVz2PirView View(int32_t selectedTab, bool wideRange) const;

    // ---- Edits (each marks what it changed) ----
    void SetModeItem(int32_t item);
    void SetTimeCode(int32_t code);
    void SetLightCode(int32_t code);
    void SetSensTrack(int32_t position);
    void SetSensPreset(int32_t tag);
    enum class TBit { Tx, TxRepeat, TxAck, En0, En1, En2, Trim, SensTrim, PowerOn };
    void SetBit(TBit bit, bool on);
    void SetTMode(bool on);
    // A reaction list on the given tab (off: the motion-ends lists).
    void SetReaction(int32_t tab, bool off, TPirReactField field, int32_t value);

    // Typed values (time and light texts as the hidden fields hold them, the raw insensitivity).
    // False when the light text is not a number: nothing is stored then.
    bool ApplyTyped(const QString &lightText, const QString &timeText, int32_t insensitivity);

    // Developer texts: "RegCfg[k]: " and the shadow of regulator k + 1 in hex (k = 1..3).
    QStringList RegDebugTexts() const;

    // Regulators the reaction lists write on the tab (indexes 0..).
    std::vector<int32_t> AffectedRegli(int32_t tab) const;

private:
    // The steps of View(): time and threshold, sensitivity, options, transmission, reactions.
    void ViewTimeAndLight(TTrVz2PirView &v) const;
    void ViewSensitivity(TTrVz2PirView &v, int32_t mode, bool wideRange) const;
    void ViewOptions(TTrVz2PirView &v, bool onAndOff) const;
    void ViewTx(TTrVz2PirView &v, bool onAndOff) const;
    void ViewReactions(TTrVz2PirView &v, int32_t mode, int32_t selectedTab) const;
    uint8_t Cfg(int32_t n) const { return m_.NastaveniPIR[size_t(n + 1)]; }
    void SetCfg(int32_t n, uint8_t v) { m_.NastaveniPIR[size_t(n + 1)] = v; }
    bool Bit(int32_t n, int32_t bit) const { return (Cfg(n) >> bit) & 1; }
    void PutBit(int32_t n, int32_t bit, bool on);
    // The regulator has the reaction bytes 19-21.
    bool HasReactionBytes(int32_t r) const;
    uint16_t Word(int32_t r, bool off) const;
    void PutWord(int32_t r, bool off, uint16_t word);
    bool TabIsAll(int32_t tab, int32_t n) const;

    TTrVz2SetupModel &m_;
};
