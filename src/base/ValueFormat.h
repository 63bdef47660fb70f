// Formatting of log times, sensor values, unit codes and raw measurement words, and the rows
// of the dimmer and valve diagnostic grids. Pure functions: no element, no widget.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// Elapsed milliseconds as "[h:]m:ss,mmm" for the log view; hours only above one hour.
QString MsToTimeStr(int64_t ms);

// Type 5: the value as a signed integer; type 6: the bits as an IEEE single with 2 decimals
// (negative or below 10), 1 decimal (below 100) or none. Other types give the empty text.
QString SensValueToStr(uint32_t value, int type);

// Bits 7-5 select a prefix, bits 4-0 a unit; flags bit 1 writes the prefix, bit 0 the unit.
QString UnitCodeToStr(uint8_t code, int flags);

// Converts a raw 16-bit measurement word; the kind is the high nibble of `kind` (0x8000..0xF000).
// value and text start as 0 and "???" and stay so for an unknown kind or an out-of-table NTC value.
void SensorRawToTempStr(uint16_t kind, uint16_t raw, double &value, QString &text, bool withRaw);

// One row of a diagnostic grid: address, raw word, name, value, description.
struct TDiagGridRow {
    QString addr, raw, name, value, desc;
};

struct TDiagGridData {
    std::vector<TDiagGridRow> rows;
    bool hasStatusBits = false; // the 16-word form fills a check list from word 5
    uint16_t statusBits = 0;
};

// Rows of the 16-word form (little-endian words); empty when mem holds fewer than 32 bytes.
// `read` is false when the memory has not been read (the address cell then ends with " ?").
TDiagGridData DimmDiagRows16(const QByteArray &mem, bool read);
// Rows of the 4-word form (big-endian words); empty when mem holds fewer than 8 bytes.
TDiagGridData DimmDiagRows4(const QByteArray &mem, bool read);
