// The data transceiver's programme: the records of its configuration memory (memory 1, a chain of
// TZRF8CfgRecord) and the configuration bytes of its objects. This is the one place that knows
// their layouts; the setup window, the transmit configuration, the commands, the editors and the
// preset files read and write them through these functions.
//
// Records (numbered per type from 1 in chain order; every reference uses that number):
//   type 0 header, read only: header data MaxTxMsg, MaxRxMsg, MaxVar, MaxFrameLen, MaxParam,
//          MaxVarLen; a missing record or byte reads 255
//   type 1 transmit message: header data H0-H6 (trailing zeros not stored), data the frame
//   type 2 receive message: header data two transmit-message indices (reply filter), data the
//          frame pattern
//   type 3 variable: header data byte 0 = type (bits 4-0) with presence flags initial 0x80,
//          minimum 0x40, maximum 0x20, then the present values (4 bytes each, MSB first); data
//          an optional enumeration (count 1-31, then the values) followed by the name
// Objects: 0 the DATA object (type 24, 15 or 16 configuration bytes), 1-3 DATA-Tx objects (type
// 25, 8 bytes), then relays (type 1, at most 7 bytes).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

class TZRF8CfgRecList;
class TZRF8CfgRecord;
class TZRF8Element;
class TZRF8Object;
struct TZRF8Mem;

namespace TrDataRecType {
constexpr int32_t Header = 0;
constexpr int32_t TxMsg = 1;
constexpr int32_t RxMsg = 2;
constexpr int32_t Variable = 3;
constexpr int32_t MemConsist = 7;
} // namespace TrDataRecType

namespace TrDataObjType {
constexpr int32_t Relay = 1;
constexpr int32_t Data = 24;
constexpr int32_t DataTx = 25;
} // namespace TrDataObjType

// Sizes of the record data the device takes.
constexpr int32_t TrDataMaxFrameBytes = 230; // a message frame
constexpr int32_t TrDataMaxRecordData = 253; // any record's data

// ---- header record: the device's limits ----

struct TTrDataLimits {
    uint8_t MaxTxMsg = 255;
    uint8_t MaxRxMsg = 255;
    uint8_t MaxVar = 255;
    uint8_t MaxFrameLen = 255;
    uint8_t MaxParam = 255;
    uint8_t MaxVarLen = 255;
};

// The limits of the first type-0 record of a chain, 255 where the record or a byte is missing.
TTrDataLimits TrDataReadLimits(const TZRF8CfgRecList &records);
// The same read straight from the element's configuration memory.
TTrDataLimits TrDataReadLimits(TZRF8Element *element);
// True when the chain or memory holds a header record at all.
bool TrDataHasHeader(const TZRF8CfgRecList &records);

// ---- records by index ----

// Record n (from 1) of the type in chain order; null for n < 1 or when there are fewer.
TZRF8CfgRecord *TrDataRecOfIndex(const TZRF8CfgRecList &records, int32_t type, int32_t n);
// Renumbers the records of every type (Index) in chain order.
void TrDataRenumber(TZRF8CfgRecList &records);

// ---- variable records ----

// Type bits of the type byte (bits 4-0).
int32_t TrDataVarTypeOf(const TZRF8CfgRecord &rec);
// The initial value (which 0), minimum (1) or maximum (2): the stored value, else the type's default.
uint32_t TrDataVarValue(const TZRF8CfgRecord &rec, int32_t which);
// The enumerated values (empty without an enumeration: a count byte of 0 or 32 and above).
std::vector<uint32_t> TrDataVarEnum(const TZRF8CfgRecord &rec);
// The name: the data after the enumeration, one character per byte.
QString TrDataVarName(const TZRF8CfgRecord &rec);

// A variable as its editor builds it.
struct TTrDataVariable {
    int32_t Type = 30;
    uint32_t Initial = 0;
    uint32_t Minimum = 0;
    uint32_t Maximum = 2147483647; // INT32's default
    std::vector<uint32_t> Enum;    // written only for numeric types (and firmware above 0x0101)
    QString Name;
};
// The record's contents as a variable.
TTrDataVariable TrDataReadVariable(const TZRF8CfgRecord &rec);
// Writes the variable into the record (enabled, type 3): only values that differ from the type's
// default are stored; with an enumeration neither minimum nor maximum. The name is cut so that
// the record data stays within TrDataMaxRecordData.
void TrDataWriteVariable(TZRF8CfgRecord &rec, const TTrDataVariable &var);
// The type of variable n (from 1) as the element's configuration memory holds it; -1 when there
// is no such record.
int32_t TrDataMemVarType(TZRF8Element *element, int32_t n);
// The minimum and maximum of numeric variable n as the element's configuration memory holds it
// (one not stored is the type's default); false when there is no such numeric variable or it
// stores neither, so that only its type bounds its values.
bool TrDataMemVarRange(TZRF8Element *element, int32_t n, uint32_t &minimum, uint32_t &maximum);

// ---- message records ----

// Header byte H0-H6 of a transmit message, 0 where not stored.
int32_t TrDataTxParam(const TZRF8CfgRecord &rec, int32_t param);
// Sets the header bytes and cuts the header after the last non-zero byte (receive messages too).
void TrDataSetMsgHeader(TZRF8CfgRecord &rec, const std::vector<uint8_t> &header);
// Deletes a message: a message that is not the last of its type becomes a disabled empty record
// (so later messages keep their indices), the last one leaves the chain.
void TrDataDeleteMsg(TZRF8CfgRecList &records, TZRF8CfgRecord *&rec);
// A copy of the message as the next one: reuses the first disabled empty record of the type,
// else appends one within maxIndex; null when there is no room.
TZRF8CfgRecord *TrDataCloneMsg(TZRF8CfgRecList &records, const TZRF8CfgRecord &source, int32_t maxIndex);
// The text a list shows for transmit message n: "n - note [frame]", or "n - " and
// "ObjData/Control/MsgUnknownIndex" when the record is missing.
QString TrDataTxMsgText(const pugi::xml_document *doc, const TZRF8CfgRecList &records, int32_t n);

// ---- notes kept in the project ----

// Sub-channel codes of the notes on the DATA object.
int32_t TrDataNoteCode(int32_t type, int32_t n);
// Takes the notes of every message and variable record from the DATA object's sub-channels.
void TrDataLoadNotes(TZRF8CfgRecList &records, const TZRF8Object &dataObject);
// Writes the notes of every index up to the limits (a missing record or empty note removes it).
void TrDataSaveNotes(const TZRF8CfgRecList &records, TZRF8Object &dataObject, const TTrDataLimits &limits);

// ---- writing the chain ----

// What the chain takes of the configuration memory: Used bytes (the records and the framing the
// encoder writes) of Size, and Result, the encoder's end offset or -1 when it did not fit and the
// memory was left as it was.
struct TTrDataMemUse {
    int32_t Result = -1;
    int32_t Used = 0;
    int32_t Size = 0;
    bool Fits() const { return Result >= 0; }
};
// The use of the memory without writing it.
TTrDataMemUse TrDataMemUse(const TZRF8CfgRecList &records, const TZRF8Mem &mem);
// Writes the chain into the element's configuration memory from address 0 (memory state 16) when
// it fits; otherwise nothing is written and the use says by how much it failed.
TTrDataMemUse TrDataEncodeRecords(TZRF8CfgRecList &records, TZRF8Element &element);

// ---- object configurations ----

// Byte offsets of the DATA configuration.
namespace TrDataCfg {
constexpr int32_t ObjType = 0, TxFlags = 1, Line = 2, Frame = 3, Timing = 4, CheckSum = 5, TxSource = 6, TxTiming = 7,
                  StartChar = 8, EndChar = 9, Poly = 10, Init = 12, Protocol = 14;
constexpr int32_t DataLen = 15, DataLenLong = 16, DataTxLen = 8, RelayMaxLen = 7;
} // namespace TrDataCfg

// Whether an object's configuration length is one the window may edit.
bool TrDataValidDataCfgLen(int32_t len);
bool TrDataValidDataTxCfgLen(int32_t len);
bool TrDataValidRelayCfgLen(int32_t len);
// The type of an object by its configuration (byte 0), or its object type without one.
int32_t TrDataObjTypeOf(const TZRF8Object &o);

// The line's baud rate of index 0-13, 0 for 14, 15.
int32_t TrDataBaudRate(int32_t index);
// Idle-time and transmit-break tables, index 0-15: bit times or percent up to 5000, above that
// microseconds.
int32_t TrDataIdleTime(int32_t index);
int32_t TrDataTxBreak(int32_t index);

// The DATA presets of protocol codes 128, 129 and 130: bytes 0-13 of the configuration.
bool TrDataIsPresetProtocol(int32_t code);
// Applies a preset to a DATA configuration of at least 15 bytes: bytes 0-13 from the preset and
// byte 14 the preset's protocol code. False (nothing changed) for other codes or shorter data.
bool TrDataApplyPreset(std::vector<uint8_t> &config, int32_t code);
