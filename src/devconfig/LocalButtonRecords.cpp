/*
 * Copies the two 16-byte button records out of a device's configuration memory, decodes and
 * rebuilds their input bytes and multi-byte numbers, and copies them back. Edits touch only the
 * copy in records_ until WriteTo is called.
 */
#include "devconfig/LocalButtonRecords.h"

#include "model/Element.h"

TLocalButtonRecords::TLocalButtonRecords(const TZRF8Element *element)
{
    if (!element || element->MemConfig.Usable() < MemoryBytes)
        return;
    available_ = true;
    for (int32_t r = 0; r < Count; ++r)
        for (int32_t i = 0; i < RecordSize; ++i)
            records_[size_t(r)][size_t(i)] = element->MemConfig.Mem[size_t(r * RecordSize + i)];
}

TLocalButtonRecords::TInput TLocalButtonRecords::ReadInput(const TRecord &rec)
{
    TInput in;
    in.Active = rec[3] & 0x80;
    in.OffButton = rec[4] & 0x04;
    in.OnButton = rec[4] & 0x08;
    in.Conversion = (rec[4] >> 4) & 3;
    return in;
}

void TLocalButtonRecords::WriteInput(TRecord &rec, const TInput &in)
{
    // Both bytes are rebuilt whole, so no earlier bits of them survive. The ON button with
    // conversion 2 gives 0x20 | 0x0A = 0x2A, which ReadInput decodes to the same choice.
    rec[3] = in.Active ? 0xC0 : 0x00;
    rec[4] = uint8_t(((in.Conversion & 3) << 4) | (in.OffButton ? 0x05 : 0) | (in.OnButton ? 0x0A : 0));
}

uint32_t TLocalButtonRecords::BigEndian(const TRecord &rec, int32_t first, int32_t count)
{
    uint32_t v = 0;
    for (int32_t i = first; i < first + count && i < RecordSize; ++i)
        v = (v << 8) | rec[size_t(i)];
    return v;
}

void TLocalButtonRecords::SetBigEndian(TRecord &rec, int32_t first, int32_t count, uint32_t value)
{
    // Fills from the last byte backwards: 0x1234 at first 9, count 2 puts 0x34 in byte 10, then
    // 0x12 in byte 9.
    for (int32_t i = first + count - 1; i >= first; --i) {
        if (i < RecordSize)
            rec[size_t(i)] = uint8_t(value & 0xFF);
        value >>= 8;
    }
}

bool TLocalButtonRecords::WriteTo(TZRF8Element &element) const
{
    TZRF8Mem &mem = element.MemConfig;
    if (mem.Usable() < MemoryBytes)
        return false;
    bool changed = false;
    for (int32_t r = 0; r < Count; ++r)
        for (int32_t i = 0; i < RecordSize; ++i) {
            uint8_t &b = mem.Mem[size_t(r * RecordSize + i)];
            // The comparison must come before the byte is overwritten.
            changed |= b != records_[size_t(r)][size_t(i)];
            b = records_[size_t(r)][size_t(i)];
        }
    if (changed)
        mem.State = MemState::Changed;
    return true;
}
