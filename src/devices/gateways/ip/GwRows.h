// One row per Modbus object of the gateway for the pages that keep object records (curves,
// zones, day plans, emulators, transmitted data): which object it is, where its registers lie
// and its configuration words. The rows form one doubly linked list per window; its owner
// (TTRIPElementList) frees them.
#pragma once

#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwRegMap.h"

#include <QString>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class TTRIPElement {
public:
    TTRIPElement *Next = nullptr;
    TTRIPElement *Prev = nullptr;
    TZRF8Element *Prvek = nullptr;
    TZRF8Object *Kanal = nullptr;
    int32_t MBType = -1;
    int32_t MBIndex = -1;
    int32_t MBAddr = 0;
    int32_t MBCfgAddr = 0;
    int32_t MBCfgSize = 0;
    std::vector<uint16_t> MBConfigArray;
    int32_t RowIndex = 0;
    QString Popis;

    // Words 0 and 1 (MBConfigDef) and 2 and 3 (MBConfigExtDef) as one 32-bit value, word 0 high.
    uint32_t MBConfigDef() const { return GetMBConfigReg(0, 4); }
    void SetMBConfigDef(uint32_t v) { SetMBConfigReg(0, 4, v); }
    uint32_t MBConfigExtDef() const { return GetMBConfigReg(2, 4); }
    void SetMBConfigExtDef(uint32_t v) { SetMBConfigReg(2, 4, v); }

    // List operations; every walk stops after kMaxRows rows.
    static constexpr int32_t kMaxRows = 10000;
    static TTRIPElement *FindRow(TTRIPElement *first, int32_t nMBType, int32_t nRowIndex);
    static TTRIPElement *FindIndex(TTRIPElement *first, int32_t nMBType, int32_t nMBIndex);
    static int32_t Count(TTRIPElement *first, int32_t nMBType);
    static int32_t Sort(TTRIPElement *first, int32_t nMBType, int32_t nSortType);
    static int32_t ClearAll(TTRIPElement *&first, int32_t nMBType);
    TTRIPElement *FindNext(int32_t nMBType) const;
    void Delete(TTRIPElement *&first);
    void Insert(TTRIPElement *&first, int32_t nRowIndex);
    int32_t Move(TTRIPElement *&first, int32_t nRowIndex);

    int32_t InitElement(TZRF8Element *nPrvek, int32_t nMBType, uint32_t nMBConfigDef, uint32_t nMBConfigExtDef,
                        const QString &nPopis);
    int32_t VirtualSetValue(uint32_t nMBConfigDef, uint32_t nMBConfigExtDef, const QString &nPopis);
    int32_t UpdateMBData(const TK5TRIPCfgRegMap &nMBCM, bool resultStateAddr);
    int32_t ReadMBConfig(const TK5TRIPCfgRegMap &nMBCM, const TGwRegImage &nModbusTemp, bool clearUnknown);
    int32_t WriteMBConfig(const TK5TRIPCfgRegMap &nMBCM, TGwRegImage &nModbusTemp);
    // Size code 2: the word RegIndex; 4: the pair RegIndex, RegIndex + 1 (high first); any other
    // code v: byte |v| counted from the high byte of word RegIndex.
    uint32_t GetMBConfigReg(int32_t RegIndex, int32_t ResultSize) const;
    uint32_t SetMBConfigReg(int32_t RegIndex, int32_t ValueSize, uint32_t newValue);
};

// The owner of one list of rows: frees them all when it goes.
class TTRIPElementList {
public:
    TTRIPElement *First = nullptr;
    TTRIPElementList() = default;
    ~TTRIPElementList() { TTRIPElement::ClearAll(First, 0); }
    TTRIPElementList(const TTRIPElementList &) = delete;
    TTRIPElementList &operator=(const TTRIPElementList &) = delete;
};
