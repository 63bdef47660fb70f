// The copy of the DALI driver's reply cache: 64 records of two words, the record replies stored
// into it, the short-address scan records entered into the bus slots, and the special bitmaps.
#include "devices/dimmers/DaliSearch.h"

#include "model/Object.h"

// True when at least one bit of the mask is available, not necessarily all of them.
bool TDALISEARCH::RCAvailableMask(uint16_t mask) const { return (RCacheAvailable & mask) != 0; }

void TDALISEARCH::RCSetType(int32_t type, int32_t from)
{
    // Bit 0x80 forces the clearing and makes from count. Type 0x82 with from 10 sets type 2, keeps
    // records 0-9 and empties 10-63. Without the bit, an unchanged type keeps everything and a new
    // type empties all 64 records.
    if (type & 0x80) {
        type &= 0x7F;
    } else {
        if (type == RCType)
            return;
        from = 0;
    }
    RCType = type;
    from = std::clamp(from, 0, 64);
    // In type 1 an empty record is all ones, because the random-address functions skip records
    // whose lower 24 bits are 0xFFFFFF. Zeros would be counted as found devices.
    const DaliRCRecord empty = type == 1 ? DaliRCRecord{0xFFFFFFFFu, 0xFFFFFFFFu} : DaliRCRecord{0, 0};
    for (int32_t i = from; i < 64; ++i)
        RCache[size_t(i)] = empty;
    // The read count can only shrink here: it must not cover records just emptied.
    RCRecRead = uint8_t(std::min<int32_t>(RCRecRead, from));
}

uint32_t TDALISEARCH::RCGetDataLow(int32_t index) const { return RCIndexValid(index) ? RCache[size_t(index)].low : 0; }
uint32_t TDALISEARCH::RCGetDataHigh(int32_t index) const
{
    return RCIndexValid(index) ? RCache[size_t(index)].high : 0;
}

uint8_t TDALISEARCH::RCGetDataByte(int32_t index, int32_t byte) const
{
    if (!RCIndexValid(index) || byte < 0 || byte > 7)
        return 0;
    // Bytes 0-3 come from the low word and 4-7 from the high word, lowest bits first; byte 5 is
    // bits 8-15 of high.
    const uint32_t w = byte < 4 ? RCache[size_t(index)].low : RCache[size_t(index)].high;
    return uint8_t(w >> (8 * (byte % 4)));
}

void TDALISEARCH::RCSetData(int32_t index, uint32_t low, uint32_t high)
{
    if (RCIndexValid(index))
        RCache[size_t(index)] = {low, high};
}

void TDALISEARCH::RCSetDataByte(int32_t index, int32_t byte, uint8_t value)
{
    if (!RCIndexValid(index) || byte < 0 || byte > 7)
        return;
    uint32_t &w = byte < 4 ? RCache[size_t(index)].low : RCache[size_t(index)].high;
    const int32_t shift = 8 * (byte % 4);
    // The old byte is masked out first, so the other three bytes of the word survive.
    w = (w & ~(0xFFu << shift)) | uint32_t(value) << shift;
}

int32_t TDALISEARCH::RCSpecCheckBit(int32_t type, int32_t index) const
{
    // A zero time means that no bitmap is held. Index 40 is bit 8 of the second word.
    if (RCSpecType != type || RCSpecTime == 0 || index < 0 || index > 63)
        return 0;
    const uint32_t w = index < 32 ? RCSpecData[0] : RCSpecData[1];
    return (w >> (index % 32)) & 1;
}

void TDALISEARCH::RCSpecClear()
{
    RCSpecType = 0;
    RCSpecData = {0, 0};
    RCSpecTime = 0;
}

// ---------------------------------------------------------------------------------------------
// Short-address scan (type 2)

int32_t TDALISEARCH::RCSAUsed(bool fullRead) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < RCRecRead && i < 64; ++i) {
        const DaliRCRecord &r = RCache[size_t(i)];
        if (!(r.low & 0x800000))
            continue;
        // Bit 0x800000 marks a used record. With fullRead it must also have bit 0x400000 or the
        // top bit of high, which RCSAEnterRecord treats as a complete and a stopped read.
        if (!fullRead || (r.low & 0x400000) || (r.high & 0x80000000u))
            ++n;
    }
    return n;
}

int32_t TDALISEARCH::RCSAGetRecIndex(int32_t n) const
{
    // Finds used record n, counted from 0, or the last one for a negative n. With records 3, 7 and
    // 12 used, n = 1 gives 7, n = -1 gives 12 and n = 3 gives -1.
    int32_t last = -1, k = 0;
    for (int32_t i = 0; i < RCRecRead && i < 64; ++i) {
        if (!(RCache[size_t(i)].low & 0x800000))
            continue;
        if (k++ == n)
            return i;
        last = i;
    }
    return n < 0 ? last : -1;
}

int32_t TDALISEARCH::RCSAGetStatus(int32_t i) const
{
    if (!RCIndexValid(i))
        return 0;
    const uint32_t low = RCache[size_t(i)].low;
    // A used record decides the status: 1 while bit 0x400000 is missing, otherwise 2, or 3 and 4
    // for type nibble 6. For example, low 0x00D60000 has 1 in bits 20-21 and gives 4; 0x00E60000
    // has 2 there and gives 3.
    if (RCType == 2 && i < RCRecRead && (low & 0x800000)) {
        if (!(low & 0x400000))
            return 1;
        if (((low >> 16) & 0x0F) == 6)
            return ((low >> 20) & 3) == 1 ? 4 : 3;
        return 2;
    }
    // Without a used record the special bitmaps can still report the address. After that, -1 marks
    // a lamp whose configuration state is 1 or 2 but which the scan did not show.
    if (RCSpecCheckBit(0xF1, i) || RCSpecCheckBit(0xF0, i))
        return 1;
    const int32_t s = Lamps[size_t(i)].ConfigState;
    return (s == 1 || s == 2) ? -1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Random-address search (type 1)

uint32_t TDALISEARCH::RCRAUsed()
{
    // Counts the found records and also marks lamps as present, so calling it changes state.
    uint32_t all = 0, withSA = 0, without = 0;
    for (int32_t i = 0; i < RCRecRead && i < 64; ++i) {
        const DaliRCRecord &r = RCache[size_t(i)];
        if ((r.low & 0xFFFFFF) == 0xFFFFFF)
            continue;
        ++all;
        const uint32_t sa = r.low >> 24;
        if (TDaliLamp::IsShortAddrByte(int32_t(sa))) {
            ++withSA;
            // The address byte is twice the lamp index plus one: 11 belongs to lamp 5.
            Lamps[size_t(sa >> 1)].ScanPresent();
        } else if (sa == 0xFF) {
            ++without;
        }
    }
    // Three counts share one word: 10 records, 6 with a short address and 3 with 0xFF, give
    // 0x03060A. A record with another address byte counts in the total alone.
    return std::min(all, 255u) | std::min(withSA, 255u) << 8 | std::min(without, 255u) << 16;
}

int32_t TDALISEARCH::RCRAGetStatus(int32_t i) const
{
    if (!RCIndexValid(i))
        return 0;
    // A found record carrying the lamp's address byte comes first, then bitmap 0xF8, then the
    // configured state.
    for (int32_t k = 0; k < RCRecRead && k < 64; ++k) {
        const DaliRCRecord &r = RCache[size_t(k)];
        if ((r.low & 0xFFFFFF) != 0xFFFFFF && (r.low >> 24) == uint32_t(2 * i + 1))
            return 1;
    }
    if (RCSpecCheckBit(0xF8, i))
        return 1;
    const int32_t s = Lamps[size_t(i)].ConfigState;
    return (s == 1 || s == 2) ? -1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Record replies

void TDALISEARCH::RCRecStore(uint8_t selector, uint32_t low, uint32_t high)
{
    // The top two bits of the selector choose the layout of the two words, and in the first three
    // layouts the lower six bits name the first record.
    RCLastRec = selector;
    RCLastRecTime = Now();
    if (selector <= 0x3F) {
        const int32_t r = selector & 0x3F;
        RCache[size_t(r)] = {low, high};
        // The count is the highest stored record plus one, so records skipped below it count as
        // read too.
        RCRecRead = uint8_t(std::max<int32_t>(RCRecRead, r + 1));
        if (RCType == 2 && AState == 7)
            RCSAEnterRecord(r);
    } else if (selector <= 0x7F) {
        // The reply holds the low words of two neighbouring records: selector 0x45 fills records 5
        // and 6 and raises the count to at least 7. Their high words stay unchanged.
        const int32_t r = selector & 0x3F;
        RCache[size_t(r)].low = low;
        // A pair starting at record 63 would name a record 64: the second word is dropped.
        if (r < 63)
            RCache[size_t(r + 1)].low = high;
        RCRecRead = uint8_t(std::max<int32_t>(RCRecRead, std::min(r + 2, 64)));
    } else if (selector <= 0xBF) {
        const int32_t r = selector & 0x3F;
        // Eight bytes go into the top bytes of eight low words, leaving the lower 24 bits alone.
        // Selector 0xBC starts at record 60, so four bytes are stored and the rest dropped.
        for (int32_t k = 0; k < 8 && r + k < 64; ++k) {
            const uint32_t b = k < 4 ? (low >> (8 * k)) & 0xFF : (high >> (8 * (k - 4))) & 0xFF;
            RCache[size_t(r + k)].low = (RCache[size_t(r + k)].low & 0x00FFFFFFu) | b << 24;
            RCRecRead = uint8_t(std::max<int32_t>(RCRecRead, r + k + 1));
        }
    } else {
        // The whole selector becomes the bitmap's type, which RCSpecCheckBit compares; a new
        // bitmap replaces the previous one.
        RCSpecType = selector;
        RCSpecData = {low, high};
        RCSpecTime = Now();
    }
}

void TDALISEARCH::RCSAEnterRecord(int32_t r)
{
    const DaliRCRecord &rec = RCache[size_t(r)];
    int32_t dt = int32_t((rec.low >> 16) & 0x0F);
    // The four-bit type keeps 0-11 as they are and maps 12-15 to 252-255.
    if (dt >= 12)
        dt += 0xF0;
    if ((rec.low & 0x800000) && (rec.high & 0x80000000u)) {
        // The driver stopped at step s: only what it reached is entered.
        const int32_t step = int32_t((rec.high >> 24) & 0x7F);
        if (step > 3)
            LampQueryResult(r, 0x90, 0x20, int32_t(rec.low >> 24));
        else
            Lamps[size_t(r)].ScanPresent();
        // Each answer is entered once the step has passed its mark. Step 0x12 enters 0xC0 and 0xC1
        // but not 0x99, whose mark it has reached and not passed.
        const struct {
            int32_t after, opcode, value;
        } reached[] = {{0x10, 0xC0, int32_t(rec.low & 0xFF)},
                       {0x11, 0xC1, int32_t((rec.low >> 8) & 0xFF)},
                       {0x12, 0x99, dt},
                       {0x24, 0x9A, int32_t(rec.high & 0xFF)},
                       {0x25, 0xA2, int32_t((rec.high >> 8) & 0xFF)},
                       {0x26, 0xA1, int32_t((rec.high >> 16) & 0xFF)},
                       {0x62, 0xEE, int32_t((rec.low >> 20) & 3)},
                       {0x77, 0xA3, int32_t((rec.high >> 24) & 0xFF)}};
        for (const auto &q : reached)
            if (step > q.after)
                LampQueryResult(r, q.opcode, 0x20, q.value);
        // A stopped read adds 10 to the count, while a complete one below sets it back to 0.
        Lamps[size_t(r)].BWDCollCount += 10;
        LampsChanged = true;
        return;
    }
    // Both bits are needed for a complete record; otherwise the lamp is left untouched.
    if ((rec.low & 0xC00000) != 0xC00000)
        return;
    LampQueryResult(r, 0x99, 0x20, dt);
    LampQueryResult(r, 0xC0, 0x20, int32_t(rec.low & 0xFF));
    LampQueryResult(r, 0xC1, 0x20, int32_t((rec.low >> 8) & 0xFF));
    LampQueryResult(r, 0x90, 0x20, int32_t(rec.low >> 24));
    // Values 2 and 3 are not entered as an answer to 0xEE.
    if (((rec.low >> 20) & 3) < 2)
        LampQueryResult(r, 0xEE, 0x20, int32_t((rec.low >> 20) & 3));
    LampQueryResult(r, 0x9A, 0x20, int32_t(rec.high & 0xFF));
    LampQueryResult(r, 0xA2, 0x20, int32_t((rec.high >> 8) & 0xFF));
    LampQueryResult(r, 0xA1, 0x20, int32_t((rec.high >> 16) & 0xFF));
    LampQueryResult(r, 0xA3, 0x20, int32_t(rec.high >> 24));
    Lamps[size_t(r)].BWDCollCount = 0;
    LampsChanged = true;
}
