// Characteristic curves (input level to output level, up to 16 points) that dimmers,
// light-regulation sensors and the IP gateway keep as dynamic configuration records: loading a
// curve from its record, the point editing of the curve editor and writing it back, without
// the window. Two curves share one record: per point one input and a "normal" and a "low" output.
//
// Curve record: header data byte 0 is the curve header byte (bits 3-0 the divider of light
// inputs: 5 = stored divided by 4, 9 = divided by 2); per point 4 data bytes: input X (16 bits,
// least significant byte first), then either the normal and the low output in half percent or
// one 16-bit output.
#pragma once

#include "devconfig/CfgRecord.h"

#include <array>
#include <cstdint>

class TZRF8Element;

// Edit mode: a set of these bits.
enum TCurveEditModeBit : uint32_t {
    cemOnlyExist = 1u << 0,           // loading fails when the record is missing
    cemReadOnly = 1u << 1,            // (no effect in the editor)
    cemWriteChanges = 1u << 2,        // (no effect in the editor)
    cemInLight16 = 1u << 3,           // input may be a light code
    cemInPercent = 1u << 4,           // input may be in percent
    cemInLux16 = 1u << 5,             // input in whole lux
    cemInSelect = 1u << 6,            // the user chooses the input kind (percent or light)
    cemOutPercentNormalLow = 1u << 7, // two outputs per point in half percent
    cemOutPercent = 1u << 8,          // outputs in half percent
    cemShowBoth = 1u << 9,            // show and edit both curves
    cemInLight16DIV = 1u << 10,       // light inputs may be stored divided by 2 or 4
};
using TCurveEditMode = uint32_t;

enum class TCurveValuesType { Percent, Light, Lux };

constexpr int32_t CURVE_MAX_POINTS = 16;
// The record number a curve index lies in: curves 2n and 2n+1 share record n + 1.
constexpr int32_t CurveRecIndex(int32_t crvIndex) { return crvIndex / 2 + 1; }
// At most this many curve records of one type.
constexpr int32_t CURVE_MAX_RECORDS = 7;

// Conversions between percent (half percent, 0-200) and light codes.
uint16_t CurvePercentToLight(int32_t halfPercent);
int32_t CurveLightToPercent(uint16_t code);
// Rounding of typed values: to the nearest integer, halves to even.
int32_t CurveRound(double v);

class TCurveEditModel {
public:
    TZRF8Element *Prvek = nullptr;
    int32_t CrvIndex = 0;
    int32_t CrvRecType = 1;
    TCurveEditMode EditMode = cemOnlyExist | cemInLight16 | cemOutPercentNormalLow | cemShowBoth;
    TCurveValuesType ValuesType = TCurveValuesType::Light;
    uint8_t CrvH0 = 0;
    int32_t ValuesCount = 0;
    int32_t ValuesCountMin = 2; // not enforced
    int32_t ValuesCountMax = 0;
    std::array<uint16_t, CURVE_MAX_POINTS> XValues{};
    std::array<uint16_t, CURVE_MAX_POINTS> Y1Values{};
    std::array<uint16_t, CURVE_MAX_POINTS> Y2Values{};
    int32_t XValueMin = 0x8000;
    int32_t XValueMax = 0xFC00;
    int32_t YValueMin = 0;
    int32_t YValueMax = 200;
    int32_t YMinLevel = 0;
    int32_t YMaxLevel = 200;
    int32_t Selected = -1; // the selected point, -1 none

    // nCrvIndex: bits 3-0 the curve index, bits 7-4 the record type (0 = 1). The record comes
    // from the list (its record number CurveRecIndex of the type) or, with an empty or no list,
    // straight from the element's configuration memory. The number of points, or -1: with
    // cemOnlyExist and no record, and for curve indexes 14 and 15, whose record number 8 no
    // list can hold (the editor would accept changes it can never write).
    int32_t SetAndLoadCrv(TZRF8Element *nPrvek, TZRF8CfgRecList *nCfgRec, int32_t nCrvIndex, TCurveEditMode nMode);
    // A curve that does not live in a configuration record (the IP gateway keeps its curves in
    // registers): the first count of the given points, up to countMax of them; the input kind
    // follows the mode as when loading.
    void SetPoints(TCurveEditMode nMode, const std::array<uint16_t, CURVE_MAX_POINTS> &x,
                   const std::array<uint16_t, CURVE_MAX_POINTS> &y, int32_t count, int32_t countMin, int32_t countMax);
    // Writes the points into the list's record, adding it when missing; false (nothing
    // written) with an empty list or when the record cannot be added.
    bool WriteCrv(TZRF8CfgRecList &nCfgRec) const;

    // Divider of stored light inputs (1, 2 or 4) from the header byte.
    int32_t Divider() const;
    // Switches the divider between 1 and 2, moving every stored input code with it.
    void SetDivider(int32_t divider);
    // The input as shown (percent, lux), and its upper limit for typing.
    double InputValue(int32_t i) const;
    double InputLimit() const;
    // Applies a typed input / output (percent) to the selected point; false when out of range.
    bool ApplyInput(double value);
    bool ApplyOutput(double percent, bool lowCurve);
    // The input range of the kind.
    void RefreshRange();
    void SetInputKind(TCurveValuesType kind);

    bool CanAdd() const { return ValuesCount < ValuesCountMax; }
    bool CanNext() const { return Selected >= 0 && Selected + 1 < ValuesCount; }
    void Next();
    void Add();
    void Delete();
    void ClearAll();
    // Selection sort by input, ascending, the first of equal inputs first; the selection follows.
    void Sort();

private:
    bool twoOutputs() const { return EditMode & cemOutPercentNormalLow; }
};
