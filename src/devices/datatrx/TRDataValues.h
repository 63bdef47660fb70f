// Values of the data transceiver's variables: the defaults and preset buttons of each type, the
// type names, values as text in both directions, range tests, the texts of record references
// and of the transmit-message parameters. Every window of the data transceiver shows and parses
// values through these, so a value reads the same in the setup window, the editors and the
// tester.
//
// Variable types: 1-19 byte strings of that length, 28 UINT32, 29 MSGID (a transmit-message
// index), 30 INT32, 31 FLOAT (IEEE single). Multi-byte values are most significant byte first.
#pragma once

#include <QString>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

class TZRF8CfgRecList;

namespace TrDataVarType {
constexpr int32_t StringMax = 19;
constexpr int32_t UInt32 = 28;
constexpr int32_t MsgId = 29;
constexpr int32_t Int32 = 30;
constexpr int32_t Float = 31;
constexpr int32_t Message = 20; // a transmit message as a transmit source (not a variable type)
} // namespace TrDataVarType

// Kinds of TrDataVarLimit: the defaults of the initial value, the minimum and the maximum, and
// the four preset buttons of each (11-14, 21-24, 31-34).
namespace TrDataLimitKind {
constexpr int32_t Initial = 10;
constexpr int32_t Minimum = 20;
constexpr int32_t Maximum = 30;
} // namespace TrDataLimitKind

bool TrDataIsNumericType(int32_t type);
bool TrDataIsStringType(int32_t type);
// The bytes a value of the type takes in a record: the length of a string type, 4 for UINT32,
// INT32 and FLOAT, 1 for MSGID; 0 for types that are not offered.
int32_t TrDataVarTypeLength(int32_t type);

// The variable types a device offers, in the order the type lists show them (INT32, FLOAT, MSGID,
// UINT32, then the strings 1-19): those whose value fits maxVarLen bytes and that have a name in
// the language file.
std::vector<int32_t> TrDataOfferedVarTypes(const pugi::xml_document *doc, int32_t maxVarLen);

// A default or preset value of a numeric type as a 32-bit word (FLOAT as its IEEE bits); 0 for
// every pair of type and kind without one.
uint32_t TrDataVarLimit(int32_t type, int32_t kind);

// "ObjData/Variables/VarType" + type, else "ObjData/Variables/VarTypeStringN" with the length
// for the string types 2-19, else "?".
QString TrDataVarTypeName(const pugi::xml_document *doc, int32_t type);

// The text of a value given as bytes, most significant first: "?" when fewer bytes are given than
// the type needs; with hex every given byte as two hex digits separated by blanks; else unsigned
// decimal (UINT32, MSGID), signed decimal (INT32), the float's text (FLOAT) or the characters of a
// string type with a zero byte shown as "!".
QString TrDataValueToText(int32_t type, const uint8_t *bytes, int32_t count, bool hex);
// The same of a 32-bit value (its four bytes, most significant first).
QString TrDataValue32ToText(uint32_t value, int32_t type, bool hex);

// Parses a typed value of a numeric type into value and returns true; other types return false
// and leave value. A text starting "#" is hexadecimal. Out-of-range numbers are clamped to the
// type (MSGID 0-255, UINT32 up to 4294967295, INT32 its range); a text that is no number (and a
// negative UINT32) gives the type's TrDataVarLimit of kind. parsed, when given, tells whether the
// text was a number, so an editor can say that the default was taken instead.
bool TrDataTextToValue(uint32_t &value, int32_t type, const QString &text, int32_t kind, bool *parsed = nullptr);

// With maxOnly: max >= min; else min <= value <= max; compared as the type's numbers (unsigned
// for UINT32 and MSGID, signed for INT32, floats for FLOAT); false for other types.
bool TrDataValueInRange(int32_t type, uint32_t value, uint32_t min, bool maxOnly, uint32_t max);

// The text of a reference to variable |index| in the record chain: kind 1 (transmit settings)
// "n - name (type)", kind 2 (macros) ":n - name (type)", other kinds "n - name"; a missing record
// names "ObjData/Control/ValueIndexNoDef"; index 0 reads "ObjData/Config/TxSourceNone",
// "ObjData/Msgs/MakroDefault" or "-" by kind.
QString TrDataRecordRefText(const pugi::xml_document *doc, const TZRF8CfgRecList &records, int32_t index, int32_t kind);

// The text of transmit-message parameter H0-H5 of value (0-255); value -1 gives the column
// title. control: the texts of the test page's send commands, where 255 of H2-H4 means "as the
// message's configuration says".
QString TrDataTxParamText(const pugi::xml_document *doc, int32_t param, int32_t value, bool control);
