// The first-generation light sensor's setup window (TTRVZSetupForm) without a window: the
// shadows of its three objects (PIR 0, light 1, regulator 2), what each configuration page shows
// from them, what each control writes back, and OK.
//
// Shadows: byte 0 holds the object's configuration length as loaded, byte k configuration byte
// k - 1 (at most 15 bytes). Light levels are 8-bit light codes (Float8ToDouble lux), times 7-bit
// codes of the light-regulation time table, output levels half percent (0-200).
//
// PIR configuration (cfg byte: bits): 1: 7 enabled, 4 send, 2 repeat, 3 acknowledge; 2: 7 SENS
// set on the device, 6 switch on after power-up, 5 sends ON and OFF, 4 TIME and LIGHT set on the
// device, 3 reactions follow the device's MODE trimmer, 2-0 sensor enables; 3: follow-up time
// code; 4: light threshold; 5: insensitivity (at least 8); 6 / 7: the reaction when motion
// starts / ends (bits 2-0 regulator mode, 5-4 low-level time action, 7-6 normal-level time
// action).
// Light configuration: only byte 1's transmission bits are edited.
// Regulator configuration: 1: bits as the PIR's, 5 restore after power-up; 2: hysteresis 7-6,
// step 5-4, repeat period 3-2, power-up state 1-0; 3 low, 4 normal, 6 switch-off light level;
// 5 initial output level; 7 off time code; 8 minimum output level; 9: 7 flag B, 6-0 low time;
// 10 normal time; 11: 7 flag A, 6-0 low time preload; 12 rise 3-0, decay 7-4; 13 output-2 offset
// (bit 7 negative, 6-0 half percent).
#pragma once

#include "devconfig/BaseSetupChoices.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TZRF8Element;
class TZRF8Object;

namespace TrVzSetup {
// The first light code, counted up from 0, whose lux value is not below lux; maxCode when none
// up to it is.
int32_t LuxToCode(double lux, int32_t maxCode = 255);
// A time code as "h:mm:ss" with the decimals given.
QString TimeCodeText(int32_t code, int32_t decimals);
// Half percent as percent with one decimal ("50,5").
QString HalfPercentText(int32_t halfPercent);
// A typed percentage as half percent: 0 for a negative number, 200 above 100, else the number
// times two rounded to the nearest integer (a half to the even neighbour). -1 when unreadable.
int32_t PercentTextToHalf(const QString &text);
} // namespace TrVzSetup

class TTrVzSetupModel {
public:
    static constexpr int32_t ShadowLen = 16;
    static constexpr int32_t ChangeTimerMs = 1500; // typed values are taken after this pause
    using TShadow = std::array<uint8_t, ShadowLen>;

    // Loads the shadows, name, byte 27 and versions from the element. Online: states may be read
    // and commands sent.
    TTrVzSetupModel(TZRF8Element *Prvek, bool Online);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    // Object 0-2 (null when the device lacks it).
    TZRF8Object *Obj(int32_t index) const;
    // Family 0x97 hides the SENS and MODE boxes.
    bool Family97() const;
    // The messages of loading (configurations too long for their object), as the window shows them.
    const QStringList &LoadMessages() const { return messages_; }
    // Configuration-memory byte 30 (-1 when the memories are too short); taken again by the
    // state display.
    void UpdateVerzeSlave();

    TShadow NastaveniPIR{};
    TShadow NastaveniLight{};
    TShadow NastaveniRegLi{};
    QString DeviceName;
    TBaseSetupChoices Base;
    int32_t VerzeSlave = -1;
    int32_t VerzeMaster = -1;
    bool ShowCfgMem = false;

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeObjPIR = false;
    bool ChangeObjLight = false;
    bool ChangeObjRegLi = false;

    // Configuration byte n of a shadow.
    static uint8_t Cfg(const TShadow &s, int32_t n) { return s[size_t(n + 1)]; }
    static void SetCfg(TShadow &s, int32_t n, int32_t v) { s[size_t(n + 1)] = uint8_t(v); }

    // ---- PIR page ----
    struct TPirPage {
        bool Trim = false;           // TrimBox: time and light from the trimmers
        QString TimeText, LightText; // the follow-up time and the light threshold
        bool TimeLightEnabled = true;
        bool TCMode = false, TCModeVisible = true;
        bool SensEnabled = true;
        int32_t Sens = 8;
        int32_t ModeItem = 0;   // 0 ON and OFF, 1 ON only
        QString TimeSetupLabel; // language path
        bool PON = false, PONVisible = false;
        std::array<bool, 3> Enables{}; // sensors 0-2
        bool Tx = false, Repeat = false, Ack = false;
        bool TxEnabled = false, RepeatAckEnabled = false;
        bool TMode = false, TModeVisible = false;
        QString TModeHint;
        // Activation and deactivation: regulator mode, low-time and normal-time items (-1 none).
        std::array<int32_t, 3> On{}, Off{};
        bool ActOnEnabled = true, ActOffVisible = true, ActOffEnabled = true;
    };
    TPirPage PirPage() const;
    // The typed light threshold, time and insensitivity (after the pause or on leaving an edit).
    // False when the light threshold is unreadable: nothing is stored then.
    bool ApplyPirEdits(const QString &light, const QString &time, const QString &sens);
    // What is told of the values the last ApplyPirEdits or ApplyRegliEdits took: each one held
    // to what its field allows, with what was typed and what was set; empty when none was.
    QString TypedNote;
    void SetTrimBoxes(bool trim, bool tcMode, bool pon);
    struct TPirBoxes {
        int32_t ModeItem = 0;
        std::array<int32_t, 3> On{}, Off{}; // mode, low time, normal time items
        bool TMode = false;
        std::array<bool, 3> Enables{};
        bool Tx = false, Repeat = false, Ack = false;
    };
    void PirBoxClick(TPirBoxes b);
    void StepPirTime(int32_t dir);
    void StepPirLight(int32_t dir);

    // ---- Light page ----
    struct TTxBoxes {
        bool Tx = false, Repeat = false, Ack = false;
        bool TxEnabled = false, RepeatAckEnabled = false;
    };
    TTxBoxes LightPage() const;
    // Ticking send also ticks repeat.
    void LightBoxClick(bool tx, bool repeat, bool ack);

    // ---- Regulator page ----
    struct TRegliPage {
        TTxBoxes Tx;
        bool PeriodVisible = false;
        int32_t Hyst = 0, Step = 0, Period = 0;
        bool PONEnabled = false;
        int32_t PON = 0; // 0 off, 1 auto, 2 low, 3 normal, 4 restore
        int32_t MinLevel = 0;
        QString MinLevelText;
        QString InitLevelText;
        int32_t OffsetBar = 100;
        QString OffsetText;
        int32_t Rise = 0, Decay = 0;
        int32_t LowLeave = -1; // 0 full, 1 leave, 2 off; -1 none
        bool PreloadEnabled = false;
        QString PreloadText;
        int32_t Normal = 0, Low = 0, Off = 0; // light codes of the bars
        QString NormalText, LowText, OffText;
        QString OffTimeText, LowTimeText, NormalTimeText;
        bool OffControlsVisible = false;
    };
    TRegliPage RegliPage() const;
    // The items of the hysteresis list (lux below sensor-module version 81, else percent) and its
    // unit; the automatic-mode list (with "switch off" from version 67).
    QStringList HysteresisItems() const;
    QString HysteresisUnit() const;
    int32_t LowLeaveItemCount() const { return VerzeSlave > 66 ? 3 : 2; }
    bool PeriodListShown() const { return VerzeSlave >= 68; }
    struct TRegliEdits {
        QString InitLevel, Normal, Low, Off, Preload, OffTime, NormalTime, LowTime;
    };
    // Unreadable values leave their byte as it is.
    void ApplyRegliEdits(const TRegliEdits &e);
    struct TRegliBoxes {
        int32_t Hyst = 0, Step = 0, Period = 0;
        int32_t PON = -1; // -1 none
        int32_t MinLevel = 0;
        int32_t OffsetBar = 100;
        int32_t Rise = 0, Decay = 0;
        int32_t LowLeave = -1;
        bool Tx = false, Repeat = false, Ack = false;
    };
    void RegliBoxClick(const TRegliBoxes &b);
    // A light bar moved: configuration byte 4 (normal), 3 (low) or 6 (switch-off).
    void RegliLightTrack(int32_t cfgByte, int32_t code);
    // One light code down or up (16-248); the normal level never goes below the low level.
    void StepRegliLight(int32_t cfgByte, int32_t dir);
    // One time code down or up (0-127, bit 7 kept): byte 10 normal, 9 low, 7 off, 11 preload.
    void StepRegliTime(int32_t cfgByte, int32_t dir);
    void StepInitLevel(int32_t dir);

    // ---- OK ----
    // The name, the changed objects' configuration (as many bytes as each object has) and byte 27
    // into the element; the retransmission bytes are not written.
    void Apply();

private:
    // A text of the element's language.
    QString Text(const char *key) const;

    TZRF8Element *prvek_ = nullptr;
    bool online_ = false;
    QStringList messages_;
};
