// The analog input's calibration without windows: the channel's measuring memory (a 256-byte
// slave image in the analog object), the evaluation of the three raw converter words into six
// quantities with six 16-bit coefficients, reference measurements ("test points") from which new
// coefficients are derived and averaged, and the test points' storage in the project.
//
// Slave image: bytes 0-7 raw words Uhi, Ulo, Uin and word 3 (16-bit little-endian); 64-79
// coefficients C0-C7; 128 measurement control (bit 7 START, 6 LOCK, 4 DATAREADY, 3-0 state); 129
// measurement setup (bit 7 SwLoad, 6 SwUp, 5 SwDown, 2-0 the type); 130-135 trigger delay, lock
// delay and timer. Block j (8 bytes) is read with [2, 0xFE, code] and written with [10, 0xFE,
// code + 0x20, 8 bytes], code = (j div 8) x 64 + (j mod 8).
//
// Quantities: 0 Uin (1/4096 V), 1 Iin (1/2048 mA), 2 Uhi (1/4096 V), 3 Ulo (1/16384 V), 4 R
// (1/4 ohm), 5 Rt (1/16 ohm); coefficient Cn belongs to quantity n. C6 and C7 are the device's own:
// no calibration computes them, so a coefficient write sends them back as the device has them.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class TZRF8Object;

namespace AnalogCal {
constexpr int32_t SlaveSize = 256;
constexpr int32_t CoeffOffset = 64;
constexpr int32_t MeasControl = 128;
constexpr int32_t MeasSetup = 129;
constexpr int32_t Slots = 16;
// Reference kinds: low nibble the reference (1 voltage, 2 current, 3 resistance), 0x10 a
// voltmeter reading at the input as well.
constexpr int32_t KindVoltage = 1, KindCurrent = 2, KindResist = 3, KindCurrentVolt = 0x12, KindResistVolt = 0x13;
} // namespace AnalogCal

using TAnalogCoeffs = std::array<uint16_t, 8>;
using TAnalogQuantities = std::array<uint32_t, 6>;

// One test point: 39 signed values (see the indices).
struct TAnalogTestPoint {
    enum : int32_t {
        Kind = 0,
        RefFloat = 1, // the reference as entered (float bits)
        RefRaw = 2,   // in raw units of its quantity: V x 4096, mA x 2048, ohm x 4
        VoltRaw = 3,  // the voltmeter reading x 16384, 0 without
        Setup = 4,    // measurement setup byte at the time
        RawUhi = 5,
        RawUlo = 6,
        RawUin = 7,
        Raw3 = 8,
        // The voltmeter reading as entered (float bits), 0 when not known. The raw units above
        // stop below 4 V while the voltmeter kinds take readings up to 10 V; this one is what the
        // grids show. Like the entered reference it is not kept in the project.
        VoltFloat = 9,
        QNew = 15, // quantities 0-5 with the new coefficients
        QDev = 21, // ... with the device's
        Cand = 27, // coefficient candidates C0-C5 (0 none)
        RefQ = 33, // reference value of quantities 0-5 (-1 none)
        Count = 39
    };
    std::array<int32_t, Count> v{};

    bool Used() const { return v[Kind] >= 1; }
    void Clear()
    {
        v.fill(0);
        v[Kind] = -1;
    }
};

class TAnalogCalibration {
public:
    // "Ulow je na vstupu": the current is measured on the low range word (checked at start).
    bool UlowAtInput = true;
    TAnalogCoeffs Device{}; // as read from the slave image
    TAnalogCoeffs New{};    // C0-C5 computed; C6, C7 stay 0
    std::array<uint16_t, 3> LiveRaw{};
    TAnalogQuantities LiveDevice{}, LiveNew{};
    std::array<TAnalogTestPoint, AnalogCal::Slots> Points;

    TAnalogCalibration();

    // Quantity 0; the quantities of raw words 0-2 with coefficients C0-C5.
    static uint32_t EvaluateRaw(const std::array<uint16_t, 3> &raw, const TAnalogCoeffs &c, bool ulowAtInput,
                                TAnalogQuantities &q);
    // Fills the point's candidates and reference values with set s: 1 when a voltage, voltmeter
    // or current step's conditions held, else -1.
    int32_t DeriveCoefficients(TAnalogTestPoint &p, const TAnalogCoeffs &s) const;
    void RecomputeCalibration();
    // -1 when the image is shorter than 256 bytes; else the device set and the live values.
    int32_t ReadCalibData(const TBytes &slave);
    // The slot number used (1-16), or -1 when all are used.
    int32_t AddTestPoint(int32_t kind, int32_t setupByte, const std::array<uint16_t, 4> &raw, double voltmeter,
                         double reference);
    void ClearTestPoint(int32_t slot);
    int32_t UsedPoints() const;

    // The slots to and from the object's sub-channels (code -n for slot n, text "REF," and eight
    // fields "$0" + four hex digits + ","). A text that is not exactly that is refused: the slot
    // stays empty. LoadTestPoints returns how many texts were refused.
    void SaveTestPoints(TZRF8Object &object) const;
    int32_t LoadTestPoints(const TZRF8Object &object);
    static QString RefText(const TAnalogTestPoint &p);
    // False for a text that is not a well-formed "REF," record; p is then left cleared.
    static bool ParseRefText(const QString &text, TAnalogTestPoint &p);

    // 1 to 4 little-endian bytes (size 4 signed), the length for size 0; -1 outside the image or
    // for an image shorter than 256 bytes.
    static int64_t SlaveValue(const TBytes &slave, int32_t offset, int32_t size);
    // The factory coefficients into the image (sent only by a coefficient write).
    static void FactoryPreset(TBytes &slave);
    // The two block writes of a coefficient write: block 8 C0-C3 and block 9 C4, C5 of the new set
    // with C6, C7 as the device has them (slave bytes 76-79).
    static std::array<TBytes, 2> CoefficientWrite(const TAnalogCoeffs &newSet, const TBytes &slave);

    // The reference as entered; for a point loaded from the project (which keeps no entered
    // value) the reference of its raw units.
    static double ReferenceValue(const TAnalogTestPoint &p);
    // The voltmeter reading of a voltmeter kind as entered, else of its raw units below their
    // ceiling; none for other kinds or when neither is known.
    static std::optional<double> VoltmeterValue(const TAnalogTestPoint &p);

    // "0x" + 4 hex digits and/or the value raw x scale (5 significant digits); "over" for 0xFFFF.
    static QString FormatRawValue(uint32_t raw, bool hex, bool value, bool noPrefix, double scale, const QString &over);
    // The change from old to new in hundredths of a percent: "   ?   ", "   =   " or "-0,50%".
    static QString CorrectionText(uint16_t oldC, uint16_t newC);
    // The deviation of a value from its reference in tenths of a percent: "+0,4" style without
    // plus ("0,4", "-1,2"); empty when either is not above 0.
    static QString DeviationText(double value, double reference);
};
