// The analog input's conversion tables without windows: up to 16 (input, output) points in the
// configuration memory, the output of the first point applying at and below it and that of the
// last at and above it.
//
// Configuration memory: byte 0 table 1's point count (bits 5-0), byte 1 table 2's count, or 0x80 +
// (table 1's count - 8) while table 1 holds more than 8 points; bytes 4 and 5 the input type byte
// of the channel each table was made for (byte 5 table 1's again while it holds more than 8);
// point i of table t at 8 + 72 x (t + i div 8) + 6 x (i mod 8): the raw input as 16-bit
// little-endian, then the output as float32 little-endian. Table 1's points 9-16 take the place
// of table 2's points 1-8, so table 1 holds 16 points only while no channel uses table 2.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>

// Raw units of a measuring kind (the low three bits of the input type byte).
struct TAnalogInputUnit {
    double RawPerUnit = 0; // 0: the kind has no unit (raw 0)
    uint32_t FullScaleRaw = 0xFFFF;
    double MaxTyped = 65535;
    const char *Unit = ""; // "V", "mA", "ohm" as shown by the caller
    static TAnalogInputUnit OfKind(int32_t kind);
};

class TAnalogTableModel {
public:
    static constexpr int32_t MaxPoints = 16;
    static constexpr int32_t CfgSize = 152;

    int32_t TableIndex = 0;     // 0 table 1, 1 table 2
    int32_t ValuesMaxCount = 8; // 8, or 16 for table 1 while no channel uses table 2
    int32_t ValuesCount = 0;
    uint8_t ValuesType = 0; // the input type byte of the channel the table is made for
    std::array<uint16_t, MaxPoints> XValues{};
    std::array<float, MaxPoints> YValues{};
    int32_t Selected = -1; // point index, -1 none

    // Loads table tableIndex from the configuration shadow for a channel of that input type byte;
    // table2InUse: a channel uses table 2 (table 1 then keeps to 8 points).
    void Load(const TBytes &cfg, int32_t tableIndex, uint8_t channelType, bool table2InUse);
    // Writes the table into the configuration shadow (the window's OK).
    void Write(TBytes &cfg) const;

    TAnalogInputUnit Unit() const { return TAnalogInputUnit::OfKind(ValuesType & 7); }
    double InputInUnits(int32_t i) const;
    // A typed input in units, limited to 0..the kind's largest input; false when it was limited.
    bool SetInput(int32_t i, double value);
    // A typed output, limited to +-10,000,000; false when it was limited.
    bool SetOutput(int32_t i, double value);
    bool CanAdd() const { return ValuesCount < ValuesMaxCount; }
    // Adds a point after the selected one (see the implementation); the new point is selected.
    void Add();
    void Delete();
    void ClearAll();
    // Sorts by raw input; equal inputs keep their order; the selected point stays selected.
    void Sort();
};
