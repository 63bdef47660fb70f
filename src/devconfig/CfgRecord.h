// Dynamic configuration records: a chain of length-prefixed records that some device kinds keep
// in their configuration memory (memory 1): curves, message templates, variable definitions.
//
// One record in the memory:
//   byte 0       length L, the whole record including this byte (0 or 0xFF ends the chain)
//   byte 1       header byte H: bit 7 disabled, bits 6-4 type 0-7, bits 3-0 header length h
//   2 .. h       h - 1 header data bytes
//   h+1 .. L-1   data
// Writing the chain regenerates two type-7 framing records around the others: an address record
// (06 73 E-low E-high R-low R-high) after the type-0 records and an end record (04 71 R-low
// R-high) at the end, where E is the offset behind the end record and R a random word shared by
// both.
//
// The memory comes from the device or from a project file, so the reader trusts none of it: a
// record that would run past the memory, or whose header does not fit in its length, ends the
// chain there. The writer changes the memory only when every record fits.
#pragma once

#include "model/TreeItem.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TZRF8Element;
struct TZRF8Mem;

// The text forms of a record's data.
enum TZRF8CFGRECSTYPE : int32_t { ZRF8crsASCII, ZRF8crsASCIIwithESCAPE, ZRF8crsHEX, ZRF8crsAUTO };

// Record types with a fixed meaning for every device kind.
namespace CfgRecType {
constexpr int32_t Define = 0;     // the device's compile-time definitions, read only
constexpr int32_t TxTemplate = 1; // templates of messages sent to the serial line
constexpr int32_t RxTemplate = 2; // templates of messages received from it
constexpr int32_t Variables = 3;  // definitions of internal variables
constexpr int32_t Reserved4 = 4;  // not counted by Analyse
constexpr int32_t MemConsist = 7; // the framing records, regenerated on every write
} // namespace CfgRecType

class TZRF8CfgRecList;

class TZRF8CfgRecord : public TEIOClass {
public:
    uint8_t iRecLen = 0;    // L
    uint8_t iHeader = 0x80; // H
    std::vector<uint8_t> iHeaderData;
    std::vector<uint8_t> iData;
    int32_t Index = 0; // number among the records of its type in the list, from 1
    bool Change = false;
    int32_t MemAddr = -1; // offset in the memory it was read from, -1 otherwise
    QString Note;
    TZRF8Element *Parent = nullptr;

    TZRF8CfgRecord() = default;

    // The next record of the list; null at the end.
    TZRF8CfgRecord *Dalsi() const { return next_.get(); }

    int32_t GetRecType() const { return (iHeader >> 4) & 7; }
    int32_t GetHeaderLen() const { return iHeader & 0x0F; }
    bool IsDisabled() const { return (iHeader & 0x80) != 0 || iRecLen < 2; }
    void SetRecDisable(int32_t nDisable);
    void SetRecType(int32_t nRecType, bool nRecDisable, int32_t nHeaderLen, int32_t nDataLen);
    void SetHeaderLen(int32_t nHeaderLen);
    int32_t GetDataLen() const;
    void SetDataLen(int32_t nDataLen);

    int32_t GetHeaderData(int32_t hindex, int32_t DefaultResult) const;
    void SetHeaderData(int32_t hindex, int32_t nHValue);
    int32_t GetData(int32_t nDataIndex, int32_t DefaultResult) const;
    void SetData(int32_t nDataIndex, int32_t nValue);
    int32_t GetDataInt(int32_t nDataIndex, bool FirstMSB, int32_t DefaultResult) const;
    void SetDataInt(int32_t nDataIndex, bool FirstMSB, int32_t nValue);
    int32_t GetHeaderDataInt(int32_t hindex, bool FirstMSB, int32_t DefaultResult) const;
    void SetHeaderDataInt(int32_t hindex, bool FirstMSB, int32_t nValue);
    float GetHeaderDataFloat32(int32_t hindex, bool FirstMSB, float DefaultResult) const;
    void SetHeaderDataFloat32(int32_t hindex, bool FirstMSB, float nValue);

    // The data becomes the first nDataLen bytes of the array (at most 255 - h - 1 fit a record).
    void WriteData(const uint8_t *nDataArray, int32_t nDataLen);
    // The data becomes offset + the text's length long; the text's 8-bit bytes from offset on.
    void WriteString(const QByteArray &nString, int32_t offset);
    // The data from offset to the end as 8-bit text, a 0 byte as "\0"; a negative offset -n
    // reads field n of a table whose field size stands in data byte 0 (1-31; else from 0).
    QString ReadString(int32_t offset) const;
    QString ReadStringEx(TZRF8CFGRECSTYPE OutFormat, bool withMakro) const;
    // Copies length, header byte, header data and data; L, or -1 without a source.
    int32_t CloneFrom(const TZRF8CfgRecord *sRec);
    TZRF8CfgRecord *GetNextSameTypeRec() const;

    // The record's bytes as they stand in the memory (L, H, header data, data).
    std::vector<uint8_t> Bytes() const;

private:
    friend class TZRF8CfgRecList;
    void syncLen();
    std::unique_ptr<TZRF8CfgRecord> next_;
};

// The random word of the framing records; tests install a fixed one. Null restores the default.
using TCfgRecRandom = std::function<uint16_t()>;
void SetCfgRecRandom(TCfgRecRandom random);

// A list of records, owned. The class operations of the records work on it; the list is passed
// by reference because adding to an empty list or deleting the first record changes its head.
class TZRF8CfgRecList {
public:
    TZRF8CfgRecList() = default;
    ~TZRF8CfgRecList() { Clear(); }
    TZRF8CfgRecList(const TZRF8CfgRecList &) = delete;
    TZRF8CfgRecList &operator=(const TZRF8CfgRecList &) = delete;
    TZRF8CfgRecList(TZRF8CfgRecList &&other) noexcept : first_(std::move(other.first_)) {}
    TZRF8CfgRecList &operator=(TZRF8CfgRecList &&other) noexcept;

    TZRF8CfgRecord *First() const { return first_.get(); }
    bool IsEmpty() const { return !first_; }
    int32_t Count() const;
    void Clear();
    // Appends a record the list then owns; returns it.
    TZRF8CfgRecord *Append(std::unique_ptr<TZRF8CfgRecord> rec);
    // A copy of every record (bytes, index, address and note).
    void CopyFrom(const TZRF8CfgRecList &src);

    // Reads the chain of the element's configuration memory from nBaseAddr; the number read.
    static int32_t DeCodeCfgMem(TZRF8CfgRecList &nFirstRec, TZRF8Element *nPrvek, int32_t nBaseAddr);
    // The same on a memory image.
    static int32_t DeCodeMem(TZRF8CfgRecList &nFirstRec, const TZRF8Mem &mem, int32_t nBaseAddr);
    // Writes the list into the element's configuration memory: the end offset E, or -1 (memory
    // untouched) when the records and the framing records do not fit with a byte to spare.
    static int32_t EnCodeCfgMem(TZRF8CfgRecList &nFirstRec, TZRF8Element *nPrvek, int32_t nBaseAddr);
    static int32_t EnCodeMem(TZRF8CfgRecList &nFirstRec, TZRF8Mem &mem, int32_t nBaseAddr);
    static int32_t Analyse(TZRF8CfgRecList &nFirstRec, const TZRF8Element *nPrvek, int32_t nBaseAddr,
                           int32_t nResultType);
    // A one-record list with a copy of the nRecIndex-th record (from 1) of the type read
    // straight from the memory; empty when absent.
    static TZRF8CfgRecList SearchCfgRec(TZRF8Element *nPrvek, int32_t nBaseAddr, int32_t nRecType, int32_t nRecIndex);
    static int32_t SearchCfgRecAndReadHeaderByte(TZRF8Element *nPrvek, int32_t nBaseAddr, int32_t nRecType,
                                                 int32_t nRecIndex, int32_t nByteIndex, int32_t nDefault);
    static int32_t SearchCfgRecAndReadByte(TZRF8Element *nPrvek, int32_t nBaseAddr, int32_t nRecType, int32_t nRecIndex,
                                           int32_t nByteIndex, int32_t nDefault);
    // The nRecIndex-th record of the type (0 or 1 gives the first); null when fewer.
    static TZRF8CfgRecord *GetRecOfIndex(const TZRF8CfgRecList &nFirstRec, int32_t nRecType, int32_t nRecIndex);
    static TZRF8CfgRecord *AddRec(TZRF8CfgRecList &nFirstRec, int32_t nRecType, int32_t maxIndex);
    static TZRF8CfgRecord *AddRecIndex(TZRF8CfgRecList &nFirstRec, int32_t nRecType, int32_t nRecIndex,
                                       int32_t maxIndex);
    // nRecTypeIndexSize: bits 0-7 type, 8-15 index, 16-23 size, 24-31 header length.
    static TZRF8CfgRecord *TryAddRec(TZRF8CfgRecList &nFirstRec, uint32_t nRecTypeIndexSize, int32_t aCfgMemSize);
    static int32_t GetUnusedBytes(const TZRF8CfgRecList &nFirstRec, int32_t aCfgMemSize);
    // What the encoder still takes in a memory of aCfgMemSize bytes: the memory less the two
    // framing records, the byte it keeps to spare and every record it writes (records of type
    // 7 and of length 1 or less are not written); except, when given, is not counted (a record
    // about to be rewritten). May be negative.
    static int32_t GetWritableBytes(const TZRF8CfgRecList &nFirstRec, int32_t aCfgMemSize,
                                    const TZRF8CfgRecord *except = nullptr);
    // The bytes a new record of the type at that index costs beyond its own length: the filler
    // records (disabled, two bytes each) that AddRecIndex appends for the indexes below it.
    static int32_t FillerBytesBefore(const TZRF8CfgRecList &nFirstRec, int32_t nRecType, int32_t nRecIndex);
    // Unlinks and frees the record, sets the pointer to null and closes the gap in the numbering
    // of its type.
    static void DeleteRec(TZRF8CfgRecList &nFirstRec, TZRF8CfgRecord *&nDelRec);

private:
    std::unique_ptr<TZRF8CfgRecord> first_;
};
