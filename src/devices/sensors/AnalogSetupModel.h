// What the analog input's setup window edits, without widgets: per channel c (0, 1) the analog
// object c and its percentage object c + 2 (shadows of their configuration bytes), the
// configuration memory's first 152 bytes (tables and parameter blocks), the names, and the rules
// of input types, presets, transformations, units, transmit modes and periods. OK writes what
// changed into the element and marks it for writing; base bytes 27-31 go through the common
// setup model (devconfig/ElementSetup.h).
//
// Analog object (object c): byte 1 bit 7 enabled, bits 4 and 2 the transmit mode's high part;
// byte 2 the input type's low byte (bit 3 the compare output inverted); byte 3 bits 7-4 the
// transmit period, 3-0 the transformation (for PT1000 and NI1000 the input type's high nibble);
// byte 4 bits 3-2 the transmit mode's low part; 5-8 the output correction (float32 LE); byte 9
// the unit (bits 7-5 prefix, 4-0 unit). Percentage object (c + 2): byte 1 bits 4 and 2 and byte 2
// bits 3-2 its transmit mode, byte 2 bits 7-4 its period, 4-7 and 8-11 the inputs of 0 % and 100 %.
// Parameter block of channel c at 0x38 + 72 x c: A, B, hysteresis, lower and upper compare level
// and a sixth value that is kept (float32 LE each).
#pragma once

#include "devconfig/ElementSetup.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;

namespace AnalogInput {
// Input type codes: (byte 3 low nibble) x 256 + byte 2 without bit 3.
constexpr int32_t TypeNone = 0x000, TypeTest = 0x0E1, TypeU10V = 0x021, TypeU3V = 0x031, TypeI20mA = 0x092,
                  TypeR10k = 0x043, TypeR2k = 0x054, TypePT1000 = 0x154, TypeNI1000 = 0x254;
// Transformations.
constexpr int32_t TrNone = 0, TrPT1000 = 1, TrNI1000 = 2, TrFcn = 3, TrTable1 = 4, TrTable2 = 5;
// Transmit modes: (mode-high bits of byte 1) x 256 + mode-low bits.
constexpr int32_t TxNone = 0x0008, TxAsync = 0x1400, TxSync = 0x1408, TxStatic = 0x1404;
// Parameter values of a channel's block.
// Object types of a channel's value and its percentage.
constexpr int32_t ValueObjType = 0x54, PercentObjType = 0x58;
constexpr int32_t ParamA = 0, ParamB = 1, ParamHyst = 2, ParamLow = 3, ParamHigh = 4;
} // namespace AnalogInput

struct TAnalogPreset {
    int32_t Code;
    const char *Value;   // analog object bytes 0-9 ("x" keeps a nibble)
    const char *Percent; // percentage object bytes 0-11
    const char *Params;  // parameter block, 24 bytes
};

class TAnalogSetupModel {
public:
    static constexpr int32_t ObjBytes = 17;
    static constexpr int32_t CfgBytes = 152;

    TZRF8ElementSetup Base; // names, byte 27 and the retransmission word
    std::array<std::array<uint8_t, ObjBytes>, 4> NastaveniKanalu{};
    std::array<int32_t, 4> ObjLength{};
    std::array<uint8_t, CfgBytes> CfgMem{};
    bool ChangeCfgMem = false;
    std::array<bool, 4> ChangeObjConfig{};
    bool Online = false;

    TAnalogSetupModel(TZRF8Element *element, bool online);
    TZRF8Element *Prvek() const { return element_; }

    bool Present(int32_t c) const;
    std::vector<int32_t> Channels() const;

    // ---- Input type and transformation ----
    int32_t InputTypeCode(int32_t c) const;
    // The type as the list knows it: the code, or without its high part when that is a
    // transformation (a table or a function on a plain input).
    int32_t KnownInputType(int32_t c) const;
    // Writes the type (a voltage or current input drops a thermometer transformation).
    void SetInputType(int32_t c, int32_t code);
    static const TAnalogPreset *PresetOf(int32_t code);
    // Writes the preset of the channel's current type over both objects and the parameter block.
    bool ApplyInputPreset(int32_t c);
    int32_t Transformation(int32_t c) const { return NastaveniKanalu[size_t(c)][3] & 0x0F; }
    void SetTransformation(int32_t c, int32_t t);
    // The transformations offered: PT1000 and NI1000 only for the 2 kOhm input, table 2 only
    // while table 1 holds 8 points or fewer.
    std::vector<int32_t> TransformItems(int32_t c) const;
    // The transformation is fixed by a thermometer type.
    bool TransformFixed(int32_t c) const { return (KnownInputType(c) >> 8) != 0; }

    // ---- Output, transmission, compare, percentage ----
    uint8_t UnitByte(int32_t c) const { return NastaveniKanalu[size_t(c)][9]; }
    void SetUnitPrefix(int32_t c, int32_t prefix);
    void SetUnit(int32_t c, int32_t unit);
    int32_t TxMode(int32_t c) const;
    void SetTxMode(int32_t c, int32_t code);
    int32_t TxPeriod(int32_t c) const { return NastaveniKanalu[size_t(c)][3] >> 4; }
    void SetTxPeriod(int32_t c, int32_t index);
    int32_t PercTxMode(int32_t c) const;
    void SetPercTxMode(int32_t c, int32_t code);
    int32_t PercTxPeriod(int32_t c) const { return NastaveniKanalu[size_t(c + 2)][2] >> 4; }
    void SetPercTxPeriod(int32_t c, int32_t index);
    bool CompareInverted(int32_t c) const { return (NastaveniKanalu[size_t(c)][2] & 0x08) != 0; }
    void SetCompareInverted(int32_t c, bool on);

    // Float values: true when the stored value changed.
    float Correction(int32_t c) const;
    bool SetCorrection(int32_t c, float v);
    float Param(int32_t c, int32_t k) const;
    bool SetParam(int32_t c, int32_t k, float v);
    float PercLevel(int32_t c, bool top) const;
    bool SetPercLevel(int32_t c, bool top, float v);

    // Two hex digits a byte over dest; "x" keeps that nibble; bytes beyond size are left out.
    static void WriteMaskBytes(uint8_t *dest, int32_t size, const char *mask);

    // The table a channel uses (0 table 1, 1 table 2, -1 none).
    int32_t TableUsed(int32_t c) const;
    // The table editor's result: the configuration shadow changed.
    TBytes CfgBytesCopy() const { return TBytes(CfgMem.begin(), CfgMem.end()); }
    void SetCfgBytes(const TBytes &cfg);

    // Developer view of a channel: the analog object's bytes 0-9 ("OA:"), the percentage object's
    // bytes 0-11 ("OP:") and configuration bytes 0-8 ("CFG:", the channel's own table count and
    // table type in brackets) on the first line, the 8 table points at the channel's table block
    // (input bytes ":" output bytes, as stored) on the second, its six parameter values on the third.
    QString DebugText(int32_t c) const;
    // The line that makes a preset of what the channel holds now: which = 0 the analog object's
    // bytes 1-9, 1 the percentage object's bytes 1-11, 2 the 24 parameter bytes.
    QString DebugPresetLine(int32_t c, int32_t which) const;

    // OK: names and base bytes through the common model, then the objects and the configuration
    // memory that changed; false without an element.
    bool Apply();

private:
    uint8_t &B(int32_t obj, int32_t i) { return NastaveniKanalu[size_t(obj)][size_t(i)]; }
    TZRF8Element *element_ = nullptr;
};
