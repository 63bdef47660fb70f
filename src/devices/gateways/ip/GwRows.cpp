/*
 * Keeps the gateway's object rows in a doubly linked list and moves their configuration words to
 * and from the register image. Link order and RowIndex are separate: RowIndex numbers the rows
 * within one MBType, while rows of different types share the same chain, so inserting and deleting
 * must update both. ReadMBConfig and WriteMBConfig first call UpdateMBData, which works out a
 * row's addresses and array size from the register map. The 32-bit accessors and byte edits all go
 * through GetMBConfigReg and SetMBConfigReg, which check the bounds of the array.
 */
#include "devices/gateways/ip/GwRows.h"

#include <cstdlib>

// A row index of zero or less matches the first row of the type in link order.
TTRIPElement *TTRIPElement::FindRow(TTRIPElement *first, int32_t nMBType, int32_t nRowIndex)
{
    int32_t n = 0;
    for (TTRIPElement *r = first; r && n < kMaxRows; r = r->Next, ++n)
        if (r->MBType == nMBType && (nRowIndex <= 0 || r->RowIndex == nRowIndex))
            return r;
    return nullptr;
}

TTRIPElement *TTRIPElement::FindIndex(TTRIPElement *first, int32_t nMBType, int32_t nMBIndex)
{
    int32_t n = 0;
    for (TTRIPElement *r = first; r && n < kMaxRows; r = r->Next, ++n)
        if (r->MBType == nMBType && (nMBIndex <= 0 || r->MBIndex == nMBIndex))
            return r;
    return nullptr;
}

int32_t TTRIPElement::Count(TTRIPElement *first, int32_t nMBType)
{
    int32_t n = 0, c = 0;
    for (TTRIPElement *r = first; r && n < kMaxRows; r = r->Next, ++n)
        if (nMBType <= 0 || r->MBType == nMBType)
            ++c;
    return c;
}

// Renumbers the rows of one type 1, 2, 3 in link order and returns how many there are; no link
// changes. A type of zero or less is refused, since one shared count would mix the types'
// numbering.
int32_t TTRIPElement::Sort(TTRIPElement *first, int32_t nMBType, int32_t)
{
    if (nMBType <= 0)
        return 0;
    int32_t n = 0, c = 0;
    for (TTRIPElement *r = first; r && n < kMaxRows; r = r->Next, ++n)
        if (r->MBType == nMBType)
            r->RowIndex = ++c;
    return c;
}

// A type of zero or less frees the whole list. Surviving rows keep their old RowIndex, so gaps can
// remain.
int32_t TTRIPElement::ClearAll(TTRIPElement *&first, int32_t nMBType)
{
    TTRIPElement *r = first;
    int32_t n = 0;
    while (r && n < kMaxRows) {
        // The successor is taken before the row is freed, as r->Next can't be read afterwards.
        TTRIPElement *next = r->Next;
        if (nMBType <= 0 || r->MBType == nMBType) {
            if (r->Prev)
                r->Prev->Next = r->Next;
            else
                first = r->Next;
            if (r->Next)
                r->Next->Prev = r->Prev;
            delete r;
        }
        r = next;
        ++n;
    }
    return 0;
}

TTRIPElement *TTRIPElement::FindNext(int32_t nMBType) const
{
    int32_t n = 0;
    for (TTRIPElement *r = Next; r && n < kMaxRows; r = r->Next, ++n)
        if (r->MBType == nMBType)
            return r;
    return nullptr;
}

// Unlinks the row without freeing it, so the caller holds it until it is inserted again or
// deleted.
void TTRIPElement::Delete(TTRIPElement *&first)
{
    TTRIPElement *after = Next;
    if (Prev)
        Prev->Next = Next;
    else if (first == this)
        first = Next;
    if (Next)
        Next->Prev = Prev;
    Next = Prev = nullptr;
    int32_t n = 0;
    // Closes the gap in the numbering: with rows 1, 2, 3 linked in that order, removing 2 turns 3
    // into 2.
    for (TTRIPElement *r = after; r && n < kMaxRows; r = r->Next, ++n)
        if (r->MBType == MBType && r->RowIndex >= RowIndex)
            --r->RowIndex;
}

// Expects a row that is in no list, because Next and Prev are overwritten without detaching old
// neighbours. An index of zero or less appends.
void TTRIPElement::Insert(TTRIPElement *&first, int32_t nRowIndex)
{
    TTRIPElement *last = nullptr;
    int32_t n = 0;
    if (nRowIndex > 0) {
        TTRIPElement *before = nullptr;
        for (TTRIPElement *r = first; r && n < kMaxRows; r = r->Next, ++n) {
            last = r;
            if (r != this && r->MBType == MBType && r->RowIndex >= nRowIndex) {
                // Only the first match becomes the link position, but the walk goes on so that
                // later rows shift too. Inserting at 2 among 1, 2, 3 makes the old 2 and 3 into 3
                // and 4.
                if (!before)
                    before = r;
                ++r->RowIndex;
            }
        }
        RowIndex = nRowIndex;
        if (before) {
            Prev = before->Prev;
            Next = before;
            if (before->Prev)
                before->Prev->Next = this;
            else
                first = this;
            before->Prev = this;
            return;
        }
    } else {
        int32_t highest = 0;
        for (TTRIPElement *r = first; r && n < kMaxRows; r = r->Next, ++n) {
            last = r;
            if (r->MBType == MBType && r->RowIndex > highest)
                highest = r->RowIndex;
        }
        RowIndex = highest + 1;
    }
    // Reached when appending, or when no row of the type has the wanted index or a higher one; the
    // row then goes to the end of the whole chain.
    Next = nullptr;
    Prev = last;
    if (last)
        last->Next = this;
    else
        first = this;
}

int32_t TTRIPElement::Move(TTRIPElement *&first, int32_t nRowIndex)
{
    const int32_t from = RowIndex;
    Delete(first);
    // The target is the number before removal, and Delete has already shifted the later rows down.
    // Moving row 1 to 4 among three rows inserts at 3, the end; moving 3 to 1 needs no correction.
    Insert(first, from < nRowIndex ? nRowIndex - 1 : nRowIndex);
    return 1;
}

int32_t TTRIPElement::InitElement(TZRF8Element *nPrvek, int32_t nMBType, uint32_t nMBConfigDef,
                                  uint32_t nMBConfigExtDef, const QString &nPopis)
{
    if (!nPrvek) {
        MBType = nMBType;
        SetMBConfigDef(nMBConfigDef);
        SetMBConfigExtDef(nMBConfigExtDef);
        Popis = nPopis;
    }
    return -1;
}

int32_t TTRIPElement::VirtualSetValue(uint32_t nMBConfigDef, uint32_t nMBConfigExtDef, const QString &nPopis)
{
    Popis = nPopis;
    if (MBConfigArray.size() < 4)
        MBConfigArray.resize(4, 0);
    SetMBConfigDef(nMBConfigDef);
    SetMBConfigExtDef(nMBConfigExtDef);
    return 0;
}

// Returns the data address or the configuration address, with 0 meaning there is none. For
// example, ConfigOffset 200, ConfigStep 4 and MBIndex 3 give 212.
int32_t TTRIPElement::UpdateMBData(const TK5TRIPCfgRegMap &nMBCM, bool resultStateAddr)
{
    MBAddr = MBCfgAddr = 0;
    if (MBType < 1 || MBType > GwObjTypeMax)
        return 0;
    const TK5TRIPMBECfg &b = nMBCM.MBObj(MBType);
    MBCfgSize = b.ConfigStep;
    // A growing array gets at least four words, so both 32-bit configuration values have room even
    // when the step is smaller.
    const size_t want = size_t(std::max(MBCfgSize, 4));
    if (MBConfigArray.size() < size_t(std::max(MBCfgSize, 0)))
        MBConfigArray.resize(want, 0);
    else if (MBCfgSize > 3 && MBConfigArray.size() > size_t(MBCfgSize))
        MBConfigArray.resize(size_t(MBCfgSize));
    if (MBIndex < 0 || MBIndex >= b.Count)
        return 0;
    if (MBCfgSize > 0)
        MBCfgAddr = b.ConfigOffset + MBIndex * b.ConfigStep;
    if (b.DataStep > 0)
        MBAddr = b.DataOffset + MBIndex * b.DataStep;
    return resultStateAddr ? MBAddr : MBCfgAddr;
}

int32_t TTRIPElement::ReadMBConfig(const TK5TRIPCfgRegMap &nMBCM, const TGwRegImage &nModbusTemp, bool)
{
    const int32_t reg = UpdateMBData(nMBCM, false);
    // Stops at the end of the register image; words beyond it keep their old values.
    if (reg > 0)
        for (int32_t i = 0; i < MBCfgSize && size_t(i) < MBConfigArray.size() && reg + i < TGwRegImage::kSize; ++i)
            MBConfigArray[size_t(i)] = nModbusTemp[reg + i];
    return reg;
}

int32_t TTRIPElement::WriteMBConfig(const TK5TRIPCfgRegMap &nMBCM, TGwRegImage &nModbusTemp)
{
    const int32_t reg = UpdateMBData(nMBCM, false);
    if (reg > 0)
        for (int32_t i = 0; i < MBCfgSize && reg + i < TGwRegImage::kSize; ++i)
            nModbusTemp[reg + i] = size_t(i) < MBConfigArray.size() ? MBConfigArray[size_t(i)] : 0;
    return reg;
}

uint32_t TTRIPElement::GetMBConfigReg(int32_t RegIndex, int32_t ResultSize) const
{
    if (RegIndex < 0 || ResultSize > 4)
        return 0;
    const size_t n = MBConfigArray.size();
    const size_t i = size_t(RegIndex);
    if (ResultSize == 2)
        return i < n ? MBConfigArray[i] : 0;
    // If the second word is missing the result is 0, not half a value.
    if (ResultSize == 4)
        return i + 1 < n ? (uint32_t(MBConfigArray[i]) << 16) | MBConfigArray[i + 1] : 0;
    // Negative codes reach the bytes that codes 2 and 4 can't name: RegIndex 1 with code -3 gives
    // byte 5, the low byte of word 2.
    const size_t byte = i * 2 + size_t(std::abs(ResultSize));
    const size_t w = byte / 2;
    if (w >= n)
        return 0;
    return (byte % 2 == 0) ? uint32_t(MBConfigArray[w] >> 8) : uint32_t(MBConfigArray[w] & 0xFF);
}

// The array grows to four words but never to RegIndex, so a write past its end is dropped;
// newValue is returned either way.
uint32_t TTRIPElement::SetMBConfigReg(int32_t RegIndex, int32_t ValueSize, uint32_t newValue)
{
    if (RegIndex < 0)
        return newValue;
    if (MBConfigArray.size() < 4)
        MBConfigArray.resize(4, 0);
    const size_t n = MBConfigArray.size();
    const size_t i = size_t(RegIndex);
    if (ValueSize == 2) {
        if (i < n)
            MBConfigArray[i] = uint16_t(newValue);
    } else if (ValueSize == 4) {
        if (i + 1 < n) {
            MBConfigArray[i] = uint16_t(newValue >> 16);
            MBConfigArray[i + 1] = uint16_t(newValue);
        }
    } else {
        const size_t byte = i * 2 + size_t(std::abs(ValueSize));
        const size_t w = byte / 2;
        if (w < n) {
            // The other byte of the word is kept: 0x1234 with code 1 and value 0xAB becomes
            // 0x12AB.
            if (byte % 2 == 0)
                MBConfigArray[w] = uint16_t((MBConfigArray[w] & 0x00FF) | ((newValue & 0xFF) << 8));
            else
                MBConfigArray[w] = uint16_t((MBConfigArray[w] & 0xFF00) | (newValue & 0xFF));
        }
    }
    return newValue;
}
