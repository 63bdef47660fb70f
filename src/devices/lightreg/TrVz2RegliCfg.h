// The regulator page of the second-generation light sensor's setup window without a window: how a
// regulator's configuration bytes become the values, lists and visibility of the page's controls,
// and how each control's change is written back into the regulator's shadow. Also the 24-bit
// retransmitter word of the settings page, whose handler belongs to the same window.
//
// A regulator object comes in two configuration layouts: type 20 (the second, 22 or 23 bytes,
// Regli2Used) and type 19 (the first, up to 14 bytes). Configuration byte k of regulator n is
// shadow byte k + 1 of NastaveniRegLi[n]; byte 0 (the object type) is never written.
//
// Second layout, byte by byte: 1 bit 7 enabled (read only), bit 5 power-on restore, bit 4
// transmit, bit 3 acknowledge, bit 2 repeat; 2 bits 7-6 hysteresis, 5-4 step interval, 3-0
// power-on mode (0 off, 1 low, 2 normal, 3 dimm, 8-15 automatic plus the dimm/normal/low times in
// bits 2-0); 3 bits 7-6 normal-level type, 5-4 low-level type (0 lux set value, 1 curve, 2 fixed
// level), 2-0 automatic-mode code; 4 bit 7 locked by a profile (read only), bit 6 smart start,
// 5-4 dimmer minimum, bit 2 set whenever the light source is chosen, 1-0 light source; 5 low
// value; 6 normal value; 7 dimm level; 8 minimum level; 9 bits 6-0 maximum level - 73; 10 offset
// of output 2 (bit 7 minus, bits 6-0 size; 254 and 255 fixed); 11 ramps (3-0 rise and fall, 7-4
// manual dimming); 12 start level; 13 dimm time; 14 low time; 15 normal time; 16 low-time
// preload; 17 bits 6-0 insensitivity time; 18 switch-off threshold (lux code); 19-21 belong to
// the motion-sensor page.
//
// The DALI light sensor's window (model DaliSensor) shows the same bytes with its own lists: plain
// levels 200-0 for every fixed level, time lists in ascending code order, hysteresis, step
// interval and ramps chosen by item index (ascending, so the index is the code), no dimmer
// minimum and no smart start level.
//
// First layout: 2 bits 7-4 as above and 3-2 the transmit period, 1-0 power-on (0 off,
// 1 automatic, 2 low, 3 normal); 3 low lux value; 4 normal lux value; 5 dimm level (also shown as
// the start level); 6 switch-off threshold; 7 bits 6-0 insensitivity time; 8 minimum level; 9 bit
// 7 automatic flag A, 6-0 low time; 10 bits 6-0 normal time; 11 bit 7 automatic flag B, 6-0
// low-time preload; 12 ramps; 13 offset of output 2.
#pragma once

#include "devices/lightreg/LightRegCoding.h"

#include <QString>
#include <cstdint>
#include <pugixml.hpp>

class TTrVz2SetupModel;

// The single-value controls of the page, as the change handler tells them apart.
enum class TRegliCtl {
    TypeNormal,
    TypeLow,
    SetPointDimm, // combo and bar
    SetPointNormal,
    SetPointNormalBar,
    SetPointLow,
    SetPointLowBar,
    TimeDimm,
    TimeNormal,
    TimeLow,
    TimeLowPreload,
    AutoMode,
    LightSens,
    OutMinLevel, // combo and bar
    OutDMinLevel,
    SmartStartLevel, // v: the box's tag when ticked, -1 when not
    OffTime,
    OffLight,
    OutMaxLevel, // combo and bar
    OutOffset,
    OutOffsetBar,
    StartLevel, // combo and bar
};

// The power-on radio buttons; the value of each is its tag.
namespace RegliPon {
constexpr int32_t Off = 0;
constexpr int32_t Low = 1;
constexpr int32_t Normal = 2;
constexpr int32_t Dimm = 3;
constexpr int32_t Auto = 8;
constexpr int32_t Restore = 16;
constexpr int32_t None = -1; // no button ticked
} // namespace RegliPon

// The five time lists of the page.
enum class TRegliTimeList { Dimm, Normal, Low, Preload, Off };

// The kind of list a set-value combo holds: its type, or -1 for none.
namespace RegliList {
constexpr int32_t Lux = 0;
constexpr int32_t Curve = 1;
constexpr int32_t Level = 2;
constexpr int32_t None = -1;
} // namespace RegliList

// One set-value row (normal or low level) as the page shows it.
struct TRegliValueRow {
    int32_t Type = 0;          // 0 lux, 1 curve, 2 fixed level, 3 unused
    bool TypeEnabled = false;  // second layout and not locked
    int32_t List = 0;          // the list the combo must hold (RegliList)
    int32_t Select = 0;        // the item value to select
    bool AddLuxItem = false;   // a lux value the list lacks: an item "(x lx)" is added
    bool AddLuxItemTop = true; // at the top (128 and above), else at the end
    int32_t BarMin = 0, BarMax = 0;
    int32_t BarPos = 0;
    bool BarVisible = false;
    bool CurveBtnVisible = false;
    bool CurveExists = false; // the curve's record holds points: edit, else create
    int32_t Time = 0;         // the level's time code
};

// Everything the page shows of one regulator.
struct TRegliPageState {
    int32_t Regli = 0;
    bool GroupsVisible = false; // enabled with a full configuration; otherwise only the profile
    bool Locked = false;
    // Dimm row (always a fixed level).
    int32_t DimmValue = 0;
    int32_t DimmTime = 0;
    bool DimmTimeVisible = false;
    TRegliValueRow Normal, Low;
    // Automatic mode: -1 selects nothing.
    int32_t AutoMode = 0;
    int32_t Preload = 0;
    bool PreloadVisible = false;
    int32_t Hysteresis = 0;   // the code: item value (the DALI sensor's window: item index)
    int32_t StepIndex = 0;    // item index: 3 - code (the DALI sensor's window: the code)
    int32_t PeriodIndex = -1; // item index; -1 in the second layout (not shown)
    bool PeriodVisible = false;
    int32_t LightSens = 0;
    bool LightSensEnabled = false;
    // Power-on group.
    int32_t PonMode = 0;
    bool PonEnabled = true;
    int32_t PonTicked = RegliPon::None;
    bool PonDimmVisible = false;
    bool PonAutoBoxesVisible = false;
    bool PonAutoDimm = false, PonAutoNormal = false, PonAutoLow = false;
    // Outputs.
    int32_t MinLevel = 0; // shown as at most 200
    bool MinSet = false;
    int32_t DMinLevel = 0;
    bool DMinVisible = false;
    int32_t OffTime = 0;
    int32_t OffLight = 0;
    bool OffVisible = false; // also enabled
    int32_t MaxLevel = 127;
    bool MaxEnabled = false; // combo and label enabled, bar visible
    int32_t Offset = 0;
    int32_t OffsetBar = 101;
    int32_t StartLevel = 0;
    bool StartEnabled = false; // combo and label enabled, bar visible
    bool SmartStart = false;
    bool SmartStartVisible = false;
    int32_t Rise = 0, Decay = 0;
    // Transmission.
    bool Tx = false, TxEnabled = false;
    bool Repeat = false, Ack = false, RepeatAckEnabled = false;
};

class TTrVz2RegliCfg {
public:
    // Texts come from doc (the element's language document; null: the program's).
    explicit TTrVz2RegliCfg(TTrVz2SetupModel &model, const pugi::xml_document *doc = nullptr);

    TTrVz2SetupModel &Model() { return m_; }
    bool L2() const;

    // Configuration byte k of regulator n (0 for bytes beyond the shadow).
    int32_t Byte(int32_t n, int32_t k) const;

    // The page refresh's values for regulator n. Remembers each row's value for its type in
    // RegLiPomocneH, so that switching a type back restores what was shown.
    TRegliPageState Read(int32_t n);

    // The change handler for the regulator the page shows (VybranaRegli): writes the control's
    // value v into the shadow and marks the regulator changed. False (nothing written or marked)
    // for an unticked radio button and where the control has nothing to do.
    bool Set(TRegliCtl ctl, int32_t v);
    // Hysteresis (its code), step interval and transmit period (item indexes) written together.
    bool SetParams(int32_t hysteresis, int32_t stepIndex, int32_t periodIndex);
    // Ramps: rise and manual-dimming codes.
    bool SetRamps(int32_t rise, int32_t decay);
    // A power-on radio button: v its tag when ticked, -1 when it was unticked (nothing happens);
    // the automatic mode adds the three boxes.
    bool SetPowerOn(int32_t v, bool autoDimm, bool autoNormal, bool autoLow);
    // One of the automatic mode's boxes: only while the automatic mode is ticked.
    bool SetPowerOnAutoTimes(bool autoTicked, bool autoDimm, bool autoNormal, bool autoLow);
    // The transmission boxes, all three every time.
    bool SetTx(bool tx, bool repeat, bool ack);

    // The curve editor's argument for the normal (or low) row's curve: the curve code, the minimum
    // level in bits 15-8 and, with second-layout configuration, the maximum level in bits 23-16;
    // -1 when the code names no curve of this device.
    int32_t CurveArgument(bool low) const;
    // The curve's record holds points (more than three bytes of data).
    bool CurveExists(int32_t code) const;
    // The DALI sensor's window opens the curve editor in its own value format: light inputs may
    // be stored divided on second-layout regulators of firmware above 274.
    uint32_t DaliCurveEditMode() const;

    // "RegCfg[i]: " and the shadow from its length byte on as hex pairs (developer panel).
    QString DebugText(int32_t i) const;

    // ---- The page's lists, as showing prepares them ----
    TRegliItems TypeItems() const;
    TRegliItems LuxItems() const;
    TRegliItems CurveItems() const;
    TRegliItems LevelItems(int32_t flags) const; // the level list of the device's feature word
    // The fixed-level set values (dimm row, and the normal and low rows of type 2) and the start
    // level: the level lists of the feature word; plain levels 200-0 in the DALI sensor's window.
    TRegliItems SetPointLevelItems() const;
    TRegliItems StartLevelItems() const;
    // Items (value = time code) of one of the five time lists.
    TRegliItems TimeItems(TRegliTimeList list) const;
    // "(x lx)" for a lux value the lux list lacks.
    static QString LuxItemText(int32_t value);
    TRegliItems AutoModeItems() const;
    TRegliItems HysteresisItems() const;
    // The unit the DALI sensor's window shows beside its hysteresis numbers: "%" or "lx".
    QString HysteresisUnit() const;
    TRegliItems StepIntervalItems() const;
    TRegliItems TransmitPeriodItems() const;
    TRegliItems LightSensItems() const;
    TRegliItems RampItems() const;
    TRegliItems MinLevelItems() const;
    TRegliItems DMinLevelItems() const;
    TRegliItems MaxLevelItems() const;
    TRegliItems OffsetItems() const;
    TRegliItems OffLightItems() const;
    // Captions that depend on the device.
    QString RiseCaption() const;
    QString DecayCaption() const;
    QString DMinCaption() const;
    QString DMinHint() const;
    QString SmartStartCaption() const;
    // The transmit-period row exists (first layout on a sensor module of version 68 or later).
    bool TransmitPeriodShown() const;
    bool LightSensShown() const { return L2(); }
    bool MaxLevelShown() const { return L2(); }

    // ---- The 24-bit retransmitter word (settings page; its rules are TBaseSetupChoices') ----
    // The text of an item inserted for a word whose group part no item has; the DALI sensor's
    // window marks the unknown group part as "??" + five hex digits + "??"; a word without a
    // group part is "?".
    static QString RetrInsertedText(int32_t word, bool daliSensor = false);

    QString T(const char *path) const;
    // A hint: empty when the language file has no text for it.
    QString Hint(const char *path) const;

private:
    uint8_t &At(int32_t n, int32_t k);
    void Put(int32_t k, uint8_t v, uint8_t mask = 0xFF);
    TRegliValueRow ReadRow(int32_t n, bool low, bool locked);
    int32_t BarSetPoint(bool low, int32_t v) const;
    // Hysteresis in percent (else in lux on older first-layout sensor modules).
    bool HysteresisInPercent() const;
    bool Dali() const;

    TTrVz2SetupModel &m_;
    const pugi::xml_document *doc_ = nullptr;
};
