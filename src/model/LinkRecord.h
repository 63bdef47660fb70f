// Transmitter table of a receiving device: the records of memory 7 ("links"), each one a
// view into the element's image of that memory plus the record's editing state.
//
// Image layout: 16-byte slots. A record takes 1 to 4 slots; its further slots begin with
// 0x01. A slot beginning with 0xFF is free; a deleted record begins 02 00 00 and keeps its
// bytes 3 and 8 as they were in the device (the in-device marker).
//
// The list of records is held by the element (`PrvniTx`, ascending addresses, no overlap)
// and is edited only through the element's table operations (ElementLinkTable.cpp).
#pragma once

#include <QString>
#include <cstdint>

class TZRF8Element;
class TZRF8Object;
struct TZRF8Mem;

// Record states.
enum : int32_t {
    TXREC_FREE = 0, // free, or deleted as the device itself holds it: nothing to write
    TXREC_DELE = 1, // deleted (02 00 00 in the image), the erasure still to be written
    TXREC_NEWx = 2, // new, not yet in the device
    TXREC_READ = 3, // equal to the device
    TXREC_EDIT = 4, // edited
    TXREC_TOWR = 5, // to be written record-wise
    TXREC_TOER = 6, // to be erased record-wise
};

// Size of one slot of the table and the longest record.
constexpr int32_t TXREC_SLOT = 16;
constexpr int32_t TXREC_MAXLEN = 64;
// Transmitter ID written into a deleted record and into a free slot.
constexpr int32_t TXREC_DELETED_ID = 0x020000;
constexpr int32_t TXREC_FREE_ID = 0xFFFFFF;

class TZRF8TxRec {
public:
    TZRF8TxRec() { Init(); }
    TZRF8TxRec(const TZRF8TxRec &) = delete;
    TZRF8TxRec &operator=(const TZRF8TxRec &) = delete;

    TZRF8TxRec *Dalsi = nullptr;
    TZRF8TxRec *Predchozi = nullptr;
    TZRF8Element *Prvek = nullptr;
    TZRF8Mem *TxMem = nullptr;
    int32_t Adresa = 0;
    int32_t Delka = 0;
    int32_t State = TXREC_FREE;
    int32_t InDevice = -1;

    void Init();

    // The record's first byte in the image; nullptr when the record has no image or its
    // address lies outside it. Every byte access below is bound-checked on its own, so a
    // record cut by the end of a short image reads 0 and writes nothing past the end.
    const uint8_t *Data() const;

    // Properties over the record's bytes (0, or -1 where noted, without data).
    int32_t GetID() const;
    void SetID(int32_t id);
    int32_t GetIDwithFC() const;
    int32_t GetFlags() const;
    void SetFlags(int32_t flags);
    bool GetEnabled() const;
    void SetEnabled(bool v);
    bool GetLocked() const;
    void SetLocked(bool v);
    bool GetSecurity() const;
    void SetSecurity(bool v);
    bool GetAck() const;
    void SetAck(bool v);
    int32_t GetMsgType() const; // -1 without data
    void SetMsgType(int32_t t);
    int32_t GetMaskAndConvert() const; // MsgType in bits 24-27, bytes 4-6 below
    void SetMaskAndConvert(int32_t v); // writes bytes 4-6 only
    int32_t GetFnc() const;            // 512 for an object pair, -1 without data
    void SetFnc(int32_t f);
    int32_t GetObjIndex() const; // -2 without data
    void SetObjIndex(int32_t index);
    int32_t NextAddres() const;

    int32_t GetRecData(int32_t aByteIndex, int32_t ResultMask) const;
    uint32_t GetRecDataLongWord(int32_t aFirstByteIndex, bool LittleEndian, uint32_t ResultMask) const;
    void SetRecData(int32_t aByteIndex, int32_t aValue);
    int32_t GetRecIndex() const { return Adresa / TXREC_SLOT; }

    TZRF8Object *GetObject(int32_t aIndex) const;
    int32_t GetObjectType(int32_t aIndex) const;
    int32_t GetOutputDeviceID() const;
    int32_t CheckOutIndex(int32_t aOutIndex) const;
    int32_t CheckParam(int32_t aSensID, int32_t aOutIndex, int32_t aMode) const;
    int32_t CheckParamObj(const TZRF8Object *aSensObj, const TZRF8Object *aOutObj, int32_t aMode) const;
    QString GetOutputsName(int32_t aOutIndex, bool useTreeCacheText) const;
    QString GetFunctionName(TZRF8Object *aSensObj, bool withSensState, bool withParam) const;
    int32_t GetFcnImageIndex(int32_t &BackgroundColor) const;
    int32_t CompareRec(const TZRF8TxRec *CompRec, int32_t ResultMask) const;

    // In-device marker over an image: byte 3 + 256 x byte 8 of the slot at aAddress.
    static int32_t CreateInDeviceValue(const TZRF8Mem *aData, int32_t aAddress);
    static void RestoreInDeviceValue(TZRF8Mem *aData, int32_t aAddress, int32_t nInDevice);
    void SetInDevice(int32_t nInDevice);
    void ClearInDevice() { InDevice = -1; }
    bool ExistInDevice() const { return InDevice >= 0 || State == TXREC_READ; }
    bool IsLockInDevice() const { return InDevice >= 0 && (InDevice & 0x40) != 0; }
    int32_t GetStateAsMemState() const;
    // The slot holds no link: deleted, whether the erasure is still to be written or the
    // device holds it deleted already.
    bool HoldsNoLink() const { return State == TXREC_FREE || State == TXREC_DELE; }

    // Debug text of a record state ("[FREE]" … "[TOER]").
    static QString StateText(int32_t aState);

private:
    int32_t ByteAt(int32_t i) const; // record byte i, -1 when outside the image
    void PutByte(int32_t i, uint8_t v);
};
