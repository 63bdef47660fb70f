// The light page of the second-generation light sensor's setup window without a window: the light
// object's configuration bytes to the page's controls and back, its correction multipliers, and
// the light balance that splits the measured light into its parts.
//
// Over the DALI light sensor's model (DaliSensor) the page keeps no light balance and offers no
// LCORR3 tool; LCORR3 is loaded and edited wherever the device has the 16-bit light input, its
// label never names the device value, and "Def." leaves a default LCORR3 alone; LCORR2 is edited
// under the same rule as the second-generation window's but without the colour and firmware
// rules; the developers' own-light item needs the debug mode alone.
//
// Configuration byte n of the light object is shadow byte n + 1 of NastaveniLight:
//   1: bit 7 enabled (not edited), bit 4 transmit, bit 3 with acknowledgement, bit 2 repeat,
//      bits 1-0 the light sensor used (0 the device's default, 1-3 sensor 0-2);
//   2: bits 5-4 the state transmit period, bits 3-0 the own-light source (0 none, 1 the
//      developers' item, n + 1 the luminaire of regulator n; or, without the correction-mode list,
//      2 indoor and 1 outdoor);
//   3-4: LCORR / LCORR1 (the influence of the own luminaire); 5-6: LCORR2 (side light);
//   7-8: LCORR3 (environment).
// A multiplier is the upper half of an IEEE single, most significant byte first: 0x3F80 is 1.0,
// 0x3E00 0.125, 0x4200 32.0. Writing truncates the single to its upper half.
#pragma once

#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVz2SetupModel.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace pugi {
class xml_document;
}

namespace TrVz2Light {
constexpr uint32_t FeatLightCorr1 = 0x800;   // the influence multiplier LCORR1, light group shown
constexpr uint32_t FeatLight2 = 0x1000;      // 16-bit light input: own-light source and LCORR3
constexpr uint32_t FeatCorrTable = 0x2000;   // own-light correction by regulator and its table
constexpr uint32_t FeatLCorr = 0x4000;       // the older multiplier LCORR
constexpr uint32_t FeatSideLight = 0x8000;   // side-light correction LCORR2
constexpr uint32_t FeatBalanceLS1 = 0x20000; // the light balance starts from sensor 1
// Multiplier track: position 384 is 1.0 and every 128 positions double the value.
constexpr int32_t MulTrackMax = 1024;
constexpr int32_t Mul2TrackMax = 1000;   // LCORR2 in thousandths
constexpr uint16_t MulDefault = 0x3F80;  // 1.0
constexpr uint16_t Mul2Default = 0x3D85; // 0.065
} // namespace TrVz2Light

// A multiplier's two bytes as a single, and a single truncated to its upper half.
float HalfSingleToFloat(uint16_t half);
uint16_t FloatToHalfSingle(float value);
// Multiplier track position for a half single (0..1024), and the half single of a position.
int32_t MulTrackPosition(uint16_t half);
uint16_t MulTrackHalf(int32_t position);
// The reference light (lux) of the LCORR3 tool's track position (100..1100 covers 50..5000 lx).
float LightRefFromTrack(int32_t position);

// The light balance of the light page: sixteen singles the state page fills and Compute splits.
//   0-2 LS0-LS2, 3 actual light, 4 LCORR, 5 LCORR2, 6 LCORR3, 7 KKP (environment light),
//   8 KKPOVS (own luminaire), 9 KKBP (side light), 10 LSm (the sensor value used),
//   11 reference light, 12 LCORR3 from the reference, 13 reference / actual, 14 KKPOVS %,
//   15 KKBP % (absolute).
class TLIGHTCORRREC {
public:
    std::array<float, 16> LightSingle{};

    // Every value 1.0.
    void Clear();
    // index: the sensor to start from (negative: 0 with side light, else 1).
    void Compute(bool withSideLight, int32_t index);
    // "?" outside 0..15; else the value with " lx", " x" or " %" by index when withUnit.
    QString GetString(int32_t index, bool withUnit) const;
};

// One multiplier row of the page.
struct TLightMulRow {
    bool Visible = false, Enabled = false;
    bool LabelVisible = false; // as Visible but for LCORR2 in the DALI light sensor's window
    float Value = 0;
    QString Text;
    int32_t Position = 0;
    bool Red = false; // LCORR2 only: set while a side sensor is missing
};

// The LCORR3 tool's panels after a light balance.
struct TLightToolView {
    QString Reference, Device, Light, Result, Ratio;
    bool ApplyVisible = false; // ">>", the result and the ratio
};

// Everything the page's refresh puts into its controls.
struct TTrVz2LightView {
    QString DebugCfg; // "LigCfg:" and the shadow in hex
    int32_t StateFlags = 0x10;
    bool Tx = false, TxEnabled = false, TxRepeat = false, TxAck = false, TxFlagsEnabled = false;
    bool PeriodVisible = false;
    int32_t Period = 0;                 // byte 2 and 0x30
    TLightMulRow Mul, Mul1, Mul2, Mul3; // LCORR, LCORR1, LCORR2, LCORR3
    bool SourceEnabled = false;
    int32_t Source = -1; // byte 2 bits 3-0 while the device has the own-light source
    bool TableApplies = false;
    bool TableShown = false, ToolVisible = false, CalibBtnVisible = false, HexPanelVisible = false;
    bool AlsVisible = false;
    int32_t AlsItem = 0;
    struct TDebugRow {
        int32_t Row;
        QString Name, Value;
    };
    std::vector<TDebugRow> DebugRows;
};

// What the page shows from its first preparation on (captions as language paths).
struct TTrVz2LightInit {
    QString SourceLabelPath; // "-" when the device has no own-light source
    // Items of the own-light source list: (text, value); texts already resolved.
    TRegliItems SourceItems;
    bool SourceShown = false, GroupVisible = false;
    QString PeriodLabelPath;
    TRegliItems PeriodItems;
    bool TxGroupVisible = false;
    // Row labels (texts) and their hints (language paths, empty for none).
    std::array<QString, 4> MulLabels; // LCORR, LCORR1, LCORR2, LCORR3
    std::array<QString, 4> MulHintPaths;
    bool GeneratorVisible = false;
};

class TTrVz2LightCfg {
public:
    explicit TTrVz2LightCfg(TTrVz2SetupModel &model);

    TLIGHTCORRREC LightCorr;
    double LastLightValue = 0; // the last actual light the state page showed

    // Captions, items and first visibility (doc: the element's language file).
    TTrVz2LightInit Init(const pugi::xml_document *doc) const;
    // Loads the view from the shadow and keeps the multipliers shown in LightCorr (4-6).
    TTrVz2LightView Update();
    // The state page's light values: stores them and runs the balance with the device's options
    // (nothing in the DALI light sensor's window).
    void StoreLightState(float ls0, float ls1, float ls2, float actual);
    // The balance again over the values held (after a new reference).
    void Recompute();
    TLightToolView ToolView() const;

    // ---- Edits (each marks the light shadow changed) ----
    void SetSource(int32_t value);
    void SetMulTrack(int32_t position); // LCORR and LCORR1 share bytes 3-4
    void SetMulDefault();
    void SetMul2Track(int32_t position);
    void SetMul2Default();
    void SetMul3Track(int32_t position);
    void SetMul3Default();
    // "Def." of LCORR3 changes anything (the DALI light sensor's window ignores it while LCORR3
    // is 1.0 already).
    bool Mul3DefaultChanges() const;
    void SetMul3FromReference(); // ">>": LCORR3 computed by the tool
    // The transmit boxes after a click; txClicked: the transmit box itself was clicked.
    void SetTx(bool tx, bool repeat, bool ack, bool txClicked);
    void SetPeriod(int32_t value);
    void SetAls(int32_t item);
    // The reference light of the LCORR3 tool.
    void SetReference(float lux) { LightCorr.LightSingle[11] = lux; }

    int32_t ShadowLen() const { return m_.NastaveniLight[0]; }
    // Light state byte 0 (which sensors deliver), 0x10 while the state holds fewer than 5 bytes.
    int32_t StateFlags() const;

private:
    uint8_t Cfg(int32_t n) const { return m_.NastaveniLight[size_t(n + 1)]; }
    void SetCfg(int32_t n, uint8_t v) { m_.NastaveniLight[size_t(n + 1)] = v; }
    uint16_t Half(int32_t n) const { return uint16_t((Cfg(n) << 8) | Cfg(n + 1)); }
    void SetHalf(int32_t n, uint16_t v);

    TTrVz2SetupModel &m_;
};
