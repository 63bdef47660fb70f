// The copy of the DALI driver's reply cache: 64 records of two words, the record replies stored
// into it, the short-address scan records entered into the bus slots, and the special bitmaps.
#include "devices/dali/DaliReplyCache.h"

#include "devices/dali/DaliTexts.h"
#include "model/Object.h"

// Keeps 64 two-word records whose meaning follows RCType: 1 for the random-address search, 2 for
// the short-address scan, 3 for forward batches, 4 for flashing. RCRecStore takes the driver's
// replies, raises RCRecRead to one past the highest record touched and hands the reply on to the
// slots in Lamps, the batch or the flashing. The scan methods look no further than RCRecRead, so
// clearing records must lower it too. A batch starts in RCFWDCreate; RCFWDProcess then picks the
// next word to send from the header and three progress masks, and RCFWDReceive fills those masks
// until nothing is open. For macros the records are computed here, so they need not be read back
// from the driver.
void TDaliReplyCache::RCSetType(int32_t type, int32_t from)
{
    // Bit 7 forces a clear even when the type stays the same, and lets the caller keep the records
    // below from. Without it an unchanged type is left alone and a new type clears the whole
    // cache, whatever from says.
    if (type & 0x80) {
        type &= 0x7F;
    } else {
        if (type == RCType)
            return;
        from = 0;
    }
    RCType = type;
    from = std::clamp(from, 0, 64);
    // In the random-address search a record is empty when its low 24 bits are 0xFFFFFF, so type 1
    // must be cleared to ones; zeros would count there as found gear.
    const DaliRCRecord empty = type == 1 ? DaliRCRecord{0xFFFFFFFFu, 0xFFFFFFFFu} : DaliRCRecord{0, 0};
    for (int32_t i = from; i < 64; ++i)
        RCache[size_t(i)] = empty;
    // Records from this index on are empty now, so the count of records read may not reach past
    // it.
    RCRecRead = uint8_t(std::min<int32_t>(RCRecRead, from));
}

uint32_t TDaliReplyCache::RCGetDataLow(int32_t index) const
{
    return RCIndexValid(index) ? RCache[size_t(index)].low : 0;
}
uint32_t TDaliReplyCache::RCGetDataHigh(int32_t index) const
{
    return RCIndexValid(index) ? RCache[size_t(index)].high : 0;
}

// Bytes 0-3 are the low word and 4-7 the high word, least significant first: byte 5 is bits 8-15
// of the high word. An index or byte out of range reads as 0.
uint8_t TDaliReplyCache::RCGetDataByte(int32_t index, int32_t byte) const
{
    if (!RCIndexValid(index) || byte < 0 || byte > 7)
        return 0;
    const uint32_t w = byte < 4 ? RCache[size_t(index)].low : RCache[size_t(index)].high;
    return uint8_t(w >> (8 * (byte % 4)));
}

void TDaliReplyCache::RCSetData(int32_t index, uint32_t low, uint32_t high)
{
    if (RCIndexValid(index))
        RCache[size_t(index)] = {low, high};
}

void TDaliReplyCache::RCSetDataByte(int32_t index, int32_t byte, uint8_t value)
{
    if (!RCIndexValid(index) || byte < 0 || byte > 7)
        return;
    uint32_t &w = byte < 4 ? RCache[size_t(index)].low : RCache[size_t(index)].high;
    const int32_t shift = 8 * (byte % 4);
    w = (w & ~(0xFFu << shift)) | uint32_t(value) << shift;
}

void TDaliReplyCache::RCSetDataByteArray(int32_t index, const uint8_t *bytes, int32_t count)
{
    for (int32_t k = 0; bytes && k < count && k < 8; ++k)
        RCSetDataByte(index, k, bytes[k]);
}

// The bitmap answers only for the selector it arrived under, and a time of 0 means none is held.
// Index 33 is bit 1 of the second word.
int32_t TDaliReplyCache::RCSpecCheckBit(int32_t type, int32_t index) const
{
    if (RCSpecType != type || RCSpecTime == 0 || index < 0 || index > 63)
        return 0;
    const uint32_t w = index < 32 ? RCSpecData[0] : RCSpecData[1];
    return (w >> (index % 32)) & 1;
}

void TDaliReplyCache::RCSpecClear()
{
    RCSpecType = 0;
    RCSpecData = {0, 0};
    RCSpecTime = 0;
}

// ---------------------------------------------------------------------------------------------
// Short-address scan (type 2)

int32_t TDaliReplyCache::RCSAUsed(bool fullRead) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < RCRecRead && i < 64; ++i) {
        const DaliRCRecord &r = RCache[size_t(i)];
        if (!(r.low & 0x800000))
            continue;
        if (!fullRead || (r.low & 0x400000) || (r.high & 0x80000000u))
            ++n;
    }
    return n;
}

// Finds the n-th present record, counting from 0 and skipping empty ones. A negative n gives the
// last present record, and -1 means there is no such record.
int32_t TDaliReplyCache::RCSAGetRecIndex(int32_t n) const
{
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

// Answers 1 for gear present but not completely read, 2 for read completely, 3 or 4 for type 6
// gear by its answer to opcode 0xEE (4 when it is 1). Without a usable record the bitmaps 0xF1 and
// 0xF0 can still give 1; after that -1 stands for a slot with ConfigState 1 or 2 that the scan has
// not found, and 0 for the rest.
int32_t TDaliReplyCache::RCSAGetStatus(int32_t i) const
{
    if (!RCIndexValid(i))
        return 0;
    const uint32_t low = RCache[size_t(i)].low;
    if (RCType == 2 && i < RCRecRead && (low & 0x800000)) {
        if (!(low & 0x400000))
            return 1;
        if (((low >> 16) & 0x0F) == 6)
            return ((low >> 20) & 3) == 1 ? 4 : 3;
        return 2;
    }
    if (RCSpecCheckBit(0xF1, i) || RCSpecCheckBit(0xF0, i))
        return 1;
    const int32_t s = Lamps[size_t(i)].ConfigState;
    return (s == 1 || s == 2) ? -1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Random-address search (type 1)

uint32_t TDaliReplyCache::RCRAUsed()
{
    uint32_t all = 0, withSA = 0, without = 0;
    for (int32_t i = 0; i < RCRecRead && i < 64; ++i) {
        const DaliRCRecord &r = RCache[size_t(i)];
        if ((r.low & 0xFFFFFF) == 0xFFFFFF)
            continue;
        ++all;
        const uint32_t sa = r.low >> 24;
        if (TDaliLamp::IsShortAddrByte(int32_t(sa))) {
            ++withSA;
            Lamps[size_t(sa >> 1)].ScanPresent();
        } else if (sa == 0xFF) {
            ++without;
        }
    }
    return std::min(all, 255u) | std::min(withSA, 255u) << 8 | std::min(without, 255u) << 16;
}

int32_t TDaliReplyCache::RCRAGetStatus(int32_t i) const
{
    if (!RCIndexValid(i))
        return 0;
    for (int32_t k = 0; k < RCRecRead && k < 64; ++k) {
        const DaliRCRecord &r = RCache[size_t(k)];
        // The top byte of the low word is the short address in command form, 2 * i + 1, so slot 5
        // is looked up as 0x0B.
        if ((r.low & 0xFFFFFF) != 0xFFFFFF && (r.low >> 24) == uint32_t(2 * i + 1))
            return 1;
    }
    if (RCSpecCheckBit(0xF8, i))
        return 1;
    const int32_t s = Lamps[size_t(i)].ConfigState;
    return (s == 1 || s == 2) ? -1 : 0;
}

// An address is taken when a record was found with it or has just been given it (top byte of the
// high word). Looking at both keeps RCRAAssignSA from handing one address to two records.
bool TDaliReplyCache::rcraHeld(int32_t b) const
{
    for (int32_t k = 0; k < RCRecRead && k < 64; ++k) {
        const DaliRCRecord &r = RCache[size_t(k)];
        if ((r.low & 0xFFFFFF) != 0xFFFFFF && (int32_t(r.low >> 24) == b || int32_t(r.high >> 24) == b))
            return true;
    }
    return false;
}

// A record needs a new address when it has no valid one or when an earlier record holds the same
// one. The first holder keeps it: with records 2 and 5 both at 0x07, only record 5 needs another.
bool TDaliReplyCache::rcraNeeds(int32_t r) const
{
    const int32_t sa = int32_t(RCache[size_t(r)].low >> 24);
    if (!TDaliLamp::IsShortAddrByte(sa))
        return true;
    for (int32_t k = 0; k < r; ++k) {
        const DaliRCRecord &o = RCache[size_t(k)];
        if ((o.low & 0xFFFFFF) != 0xFFFFFF && (int32_t(o.low >> 24) == sa || int32_t(o.high >> 24) == sa))
            return true;
    }
    return false;
}

// Returns the lowest unheld address as an odd byte from 0x01 to 0x7F, or 0 when there is none; 0
// cannot be mistaken for an address, as those are odd. Mode 1 admits slots with ConfigState 0,
// modes 2 and 3 those with bit 7 of MB2CGConfig set, other modes any slot.
int32_t TDaliReplyCache::RCRASearchNewSA(int32_t wrMode) const
{
    for (int32_t b = 0x01; b <= 0x7F; b += 2) {
        if (rcraHeld(b))
            continue;
        const int32_t i = b >> 1;
        if (wrMode == 1 && Lamps[size_t(i)].ConfigState != 0)
            continue;
        if ((wrMode == 2 || wrMode == 3) && !(Lamps[size_t(i)].MB2CGConfig & 0x80))
            continue;
        return b;
    }
    return 0;
}

int32_t TDaliReplyCache::RCRAGetScanStatus(int32_t mode) const
{
    int32_t all = 0, fine = 0, without = 0, dup = 0, needs = 0, withFree = 0, givenOrFree = 0;
    // Asked once before the loop and only as yes or no, so the counts for modes 2 and 4 say
    // nothing of how many addresses are free: three waiting records and one free address still
    // count as three.
    const bool freeExists = RCRASearchNewSA(0) != 0;
    for (int32_t r = 0; r < RCRecRead && r < 64; ++r) {
        const DaliRCRecord &rec = RCache[size_t(r)];
        if ((rec.low & 0xFFFFFF) == 0xFFFFFF)
            continue;
        ++all;
        const bool none = !TDaliLamp::IsShortAddrByte(int32_t(rec.low >> 24));
        if (!rcraNeeds(r)) {
            ++fine;
            continue;
        }
        ++needs;
        none ? ++without : ++dup;
        const bool given = TDaliLamp::IsShortAddrByte(int32_t(rec.high >> 24));
        // Mode 3 leaves the loop here with the index of the first record still waiting for an
        // address, so the counts are incomplete at that point; -1 after the loop means none is
        // waiting.
        if (!given && freeExists) {
            ++withFree;
            if (mode == 3)
                return r;
        }
        if (given || freeExists)
            ++givenOrFree;
    }
    switch (mode) {
    case 9:
        // Packed by byte from the lowest: found, in order, without address, duplicates. With at
        // most 64 records no count reaches the limit of 255.
        return std::min(all, 255) | std::min(fine, 255) << 8 | std::min(without, 255) << 16 | std::min(dup, 255) << 24;
    case 3:
        return -1;
    case 0:
        return without;
    case 1:
        return needs;
    case 2:
        return withFree;
    case 4:
        return givenOrFree;
    default:
        return 0;
    }
}

// Rebuilds the high word of each found record: the address given to it in the top byte, the
// address it was found with below that (0xFF for none), and the slot's MB2CGConfig in the low
// part. With rewrite the addresses given earlier are dropped; without it they are kept.
void TDaliReplyCache::RCRAAnalyseSA(bool rewrite)
{
    MB2ToLamps();
    for (int32_t r = 0; r < RCRecRead && r < 64; ++r) {
        DaliRCRecord &rec = RCache[size_t(r)];
        if ((rec.low & 0xFFFFFF) == 0xFFFFFF)
            continue;
        const int32_t sa = int32_t(rec.low >> 24);
        const uint32_t given = rewrite ? 0 : rec.high & 0xFF000000u;
        if (TDaliLamp::IsShortAddrByte(sa))
            rec.high = given | uint32_t(sa) << 16 | Lamps[size_t(sa >> 1)].MB2CGConfig;
        else
            rec.high = given | 0xFF0000u;
    }
}

// Starts afresh, then gives each record that needs one an address, which enters the record at once
// so that the next search sees it as held. Records found with 0x01, 0x01 and none in mode 0 end
// with the first unchanged, the second given 0x03 and the third 0x05. Returns how many were given
// one.
int32_t TDaliReplyCache::RCRAAssignSA(int32_t wrMode)
{
    RCRAAnalyseSA(true);
    int32_t treated = 0;
    for (int32_t r = 0; r < RCRecRead && r < 64; ++r) {
        DaliRCRecord &rec = RCache[size_t(r)];
        if ((rec.low & 0xFFFFFF) == 0xFFFFFF || !rcraNeeds(r) || TDaliLamp::IsShortAddrByte(int32_t(rec.high >> 24)))
            continue;
        int32_t b = RCRASearchNewSA(wrMode);
        // When the mode admits no further slot, any free address will do; the loop ends only when
        // none is left at all.
        if (!b)
            b = RCRASearchNewSA(0);
        if (!b)
            break;
        rec.high = (rec.high & 0x00FFFFFFu) | uint32_t(b) << 24;
        ++treated;
    }
    return treated;
}

// ---------------------------------------------------------------------------------------------
// Record replies

void TDaliReplyCache::RCRecStore(uint8_t selector, uint32_t low, uint32_t high)
{
    RCLastRec = selector;
    RCLastRecTime = Now();
    if (selector <= 0x3F) {
        const int32_t r = selector & 0x3F;
        RCache[size_t(r)] = {low, high};
        RCRecRead = uint8_t(std::max<int32_t>(RCRecRead, r + 1));
        // Scan records reach the bus slots only while the machine is in state 7; in other states
        // they are just cached.
        if (RCType == 2 && AState == 7)
            RCSAEnterRecord(r);
        else if (RCType == 3)
            RCFWDReceive(selector, low, high);
        else if (RCType == 4)
            FlashRecord(selector, low, high);
    } else if (selector <= 0x7F) {
        const int32_t r = selector & 0x3F;
        RCache[size_t(r)].low = low;
        // A pair starting at record 63 would name a record 64: the second word is dropped.
        if (r < 63)
            RCache[size_t(r + 1)].low = high;
        RCRecRead = uint8_t(std::max<int32_t>(RCRecRead, std::min(r + 2, 64)));
        if (RCType == 3)
            RCFWDReceive(selector, low, high);
    } else if (selector <= 0xBF) {
        const int32_t r = selector & 0x3F;
        // Byte k belongs to record r + k and replaces only bits 24-31 of its low word. Bytes that
        // would fall past record 63 are dropped.
        for (int32_t k = 0; k < 8 && r + k < 64; ++k) {
            const uint32_t b = k < 4 ? (low >> (8 * k)) & 0xFF : (high >> (8 * (k - 4))) & 0xFF;
            RCache[size_t(r + k)].low = (RCache[size_t(r + k)].low & 0x00FFFFFFu) | b << 24;
            RCRecRead = uint8_t(std::max<int32_t>(RCRecRead, r + k + 1));
        }
        if (RCType == 3)
            RCFWDReceive(selector, low, high);
    } else {
        RCSpecType = selector;
        RCSpecData = {low, high};
        RCSpecTime = Now();
    }
}

void TDaliReplyCache::RCSAEnterRecord(int32_t r)
{
    const DaliRCRecord &rec = RCache[size_t(r)];
    int32_t dt = int32_t((rec.low >> 16) & 0x0F);
    // The record has four bits for the device type, and 12-15 stand for the top of the byte range:
    // 15 becomes 0xFF, 12 becomes 0xFC.
    if (dt >= 12)
        dt += 0xF0;
    // A record read completely is taken first: its high word's top byte is then the POWER ON
    // LEVEL answer (254 by default), whose bit 7 is no error mark.
    if ((rec.low & 0xC00000) == 0xC00000) {
        LampQueryResult(r, 0x99, 0x20, dt);
        LampQueryResult(r, 0xC0, 0x20, int32_t(rec.low & 0xFF));
        LampQueryResult(r, 0xC1, 0x20, int32_t((rec.low >> 8) & 0xFF));
        LampQueryResult(r, 0x90, 0x20, int32_t(rec.low >> 24));
        // Two bits are kept for the answer to opcode 0xEE, and values 2 and 3 are not entered as
        // an answer.
        if (((rec.low >> 20) & 3) < 2)
            LampQueryResult(r, 0xEE, 0x20, int32_t((rec.low >> 20) & 3));
        LampQueryResult(r, 0x9A, 0x20, int32_t(rec.high & 0xFF));
        LampQueryResult(r, 0xA2, 0x20, int32_t((rec.high >> 8) & 0xFF));
        LampQueryResult(r, 0xA1, 0x20, int32_t((rec.high >> 16) & 0xFF));
        LampQueryResult(r, 0xA3, 0x20, int32_t(rec.high >> 24));
        Lamps[size_t(r)].BWDCollCount = 0;
        LampsChanged = true;
        return;
    }
    // A record that is neither complete nor marked as stopped is still being read, so nothing is
    // entered from it yet.
    if (!(rec.low & 0x800000) || !(rec.high & 0x80000000u))
        return;
    // The driver stopped at step s: only what it reached is entered.
    const int32_t step = int32_t((rec.high >> 24) & 0x7F);
    // The status byte counts only when the driver got past step 3; before that all that is known
    // is that the gear is there.
    if (step > 3)
        LampQueryResult(r, 0x90, 0x20, int32_t(rec.low >> 24));
    else
        Lamps[size_t(r)].ScanPresent();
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
    // A field is entered when the step lies beyond the one that read it. A top byte of 0x93 means
    // step 0x13, so 0xC0, 0xC1 and 0x99 are entered and 0x9A and the later ones are not.
    for (const auto &q : reached)
        if (step > q.after)
            LampQueryResult(r, q.opcode, 0x20, q.value);
    Lamps[size_t(r)].BWDCollCount += 10;
    LampsChanged = true;
}

// ---------------------------------------------------------------------------------------------
// Forward batches (type 3)

uint32_t TDaliReplyCache::RCFWDNewSendIndex(uint32_t nCmd, bool applyIndex)
{
    const uint32_t next = 0x10 | ((RCFWDWriteData[0] + 1) & 0x0F);
    RCFWDWriteData[0] = (RCFWDWriteData[0] & ~0x1Fu) | next;
    return applyIndex ? (nCmd & ~0x1Fu) | next : nCmd;
}

uint32_t TDaliReplyCache::RCFWDCreate(int32_t aLampIndex, uint32_t nCmd, uint32_t nWrDataL, uint32_t nWrDataH)
{
    if (nCmd == 0)
        nCmd = 0x83E0;
    // Bits 5-9 must be set and bits 10-13 clear for the word to be a batch header; anything else
    // is refused with 0 and the current batch stays untouched.
    if ((nCmd & 0x3FE0) != 0x3E0)
        return 0;
    // An address or device type left at 0 is taken from the slot. Headers with bit 22 or 23 set
    // are passed by, because there the second word is a macro descriptor that RCFWDCreateMakro has
    // already filled.
    if (aLampIndex >= 0 && aLampIndex < DaliSlot::Group0 && !(nCmd & 0xC00000)) {
        const TDaliLamp &l = Lamps[size_t(aLampIndex)];
        if (!(nWrDataL & 0xFF00))
            nWrDataL |= uint32_t(l.GetActiveShortAddress()) << 8;
        if (!(nWrDataL & 0xFF0000))
            nWrDataL |= uint32_t(l.GetDeviceType() & 0xFF) << 16;
    }
    // A header that already has bit 4 keeps its own index, as MacroHeader does with 0x1F.
    if ((nCmd & 0x1F) < 0x10)
        nCmd = RCFWDNewSendIndex(nCmd, true);
    RCFWDWriteData = {nCmd, nWrDataL, nWrDataH};
    RCFWDcount = 0;
    RCFWDsetMask = RCFWDfinMask = RCFWDreadBWDmask = 0;
    // Bit 7 of 0x83 forces the clear even when a batch is already held. Without bit 15 in the
    // header, the records before the starting one in bits 16-21 are kept.
    RCSetType(0x83, (nCmd & 0x8000) ? 0 : int32_t((nCmd >> 16) & 0x3F));
    return nCmd;
}

// Takes three words as 24 hex digits, two per byte with the lowest byte first: E0830000 reads as
// 0x000083E0. Short text or a bad digit gives 0 and no batch; digits after the 24th are ignored.
uint32_t TDaliReplyCache::RCFWDCreateByStr(int32_t aLampIndex, const QString &text)
{
    if (text.size() < 24)
        return 0;
    uint32_t w[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t k = 0; k < 4; ++k) {
            bool ok = false;
            const uint32_t b = text.mid(8 * i + 2 * k, 2).toUInt(&ok, 16);
            if (!ok)
                return 0;
            w[i] |= b << (8 * k);
        }
    return RCFWDCreate(aLampIndex, w[0], w[1], w[2]);
}

uint32_t TDaliReplyCache::RCFWDProcess(bool aSend)
{
    if (RCType != 3)
        return 0xFF000000u;
    const uint32_t header = RCFWDWriteData[0];
    // Bits 5-7 stay set until the driver has answered the header, so until then each sending call
    // sends the three words again and no record is asked for.
    if ((header & 0xE0) == 0xE0) {
        if (aSend)
            SendCmdExt(12, RCFWDWriteData);
        return header;
    }
    // One bit for each record of the batch. 32 is handled apart because shifting a 32-bit one by
    // 32 is undefined.
    const uint32_t m = RCFWDcount >= 32 ? 0xFFFFFFFFu : (1u << RCFWDcount) - 1;
    auto first = [&](uint32_t done) {
        const uint32_t open = m & ~done;
        if (!open)
            return -1;
        int32_t i = 0;
        while (!(open >> i & 1))
            ++i;
        return i;
    };
    int32_t b3 = -1;
    // The contents of the records come first, one at a time. Only when they are all known are
    // results and backward frames asked for.
    if (const int32_t w = first(RCFWDsetMask); w >= 0) {
        b3 = w;
    } else {
        const int32_t f = first(RCFWDfinMask), r = first(RCFWDreadBWDmask);
        // Results (0x80 and up) and backward frames (0x38 and up) come in blocks of eight, the
        // lowest open block first and results before frames within it. With results 0-7 in and no
        // frames read, block 0 still lacks its frames, so 0x38 goes out before 0x88. A batch of
        // one record asks for record 0 itself, which brings both.
        for (int32_t block = 0; block < 4 && b3 < 0; ++block) {
            if (f >= 0 && f / 8 == block)
                b3 = RCFWDcount == 1 ? 0 : 0x80 + 8 * block;
            else if (r >= 0 && r / 8 == block)
                b3 = RCFWDcount == 1 ? 0 : 0x38 + block;
        }
    }
    if (b3 < 0)
        return 0xFF000000u;
    const uint32_t word = (header & 0x1F) | uint32_t(b3) << 24;
    if (aSend)
        SendDaliCmd(word, false);
    return word;
}

void TDaliReplyCache::RCFWDReceive(uint8_t selector, uint32_t low, uint32_t high)
{
    uint32_t &header = RCFWDWriteData[0];
    // The reply whose selector equals the header's top byte acknowledges the header. Clearing bits
    // 5-7 lets RCFWDProcess move on, and the macro's records can now be built.
    if ((header & 0xE0) == 0xE0 && selector == (header >> 24)) {
        header &= ~0xE0u;
        RCFWDAfterWriteMakro(selector & 0x3F);
        return;
    }
    auto byteOf = [&](int32_t k) { return int32_t(k < 4 ? (low >> (8 * k)) & 0xFF : (high >> (8 * (k - 4))) & 0xFF); };
    if (selector <= 0x37) {
        const int32_t rec = selector;
        // An empty record marks the end of a batch whose length was not known: the count shrinks
        // to its index, though only while it is still above the mask size, so a length once
        // settled is not changed here.
        if (low || high) {
            RCFWDsetMask |= 1u << (rec % 32);
            if (high & 0xF000)
                RCFWDReceiveFin(rec, int32_t((high >> 8) & 0xFF), int32_t(high & 0xFF));
        } else if (rec < RCFWDGetMaskSize() && RCFWDcount > RCFWDGetMaskSize()) {
            RCFWDcount = uint8_t(rec);
        }
    } else if (selector <= 0x3F) {
        const int32_t j = selector - 0x38;
        for (int32_t k = 0; k < 8; ++k)
            RCFWDReceiveFin(8 * j + k, -1, byteOf(k));
    } else if (selector >= 0x80 && selector <= 0xB7) {
        const int32_t r = selector & 0x3F;
        for (int32_t k = 0; k < 8; ++k)
            RCFWDReceiveFin(r + k, byteOf(k) & 0xF0, -1);
    }
}

// Takes a result, a backward frame or both for one record, with -1 for the part not brought.
// Records from 56 on are refused, because that part of the cache holds the backward frames, one
// byte per record.
void TDaliReplyCache::RCFWDReceiveFin(int32_t record, int32_t result, int32_t backward)
{
    if (record < 0 || record > 55)
        return;
    DaliRCRecord &rec = RCache[size_t(record)];
    const uint32_t bit = 1u << (record % 32);
    if (result > 15) {
        rec.high = (rec.high & ~0xFF00u) | uint32_t(result & 0xF0) << 8;
        RCFWDfinMask |= bit;
        const int32_t nibble = (result >> 4) & 0x0F;
        // After results 1 and 8 no backward frame is waited for: the record counts as read with 0,
        // so RCFWDProcess does not ask for its frame.
        if (backward < 0 && (nibble == 1 || nibble == 8) && !(RCFWDreadBWDmask & bit))
            backward = 0;
    }
    if (backward < 0)
        return;
    const bool firstRead = !(RCFWDreadBWDmask & bit);
    RCFWDreadBWDmask |= bit;
    if (!(rec.high & 0xFF))
        rec.high |= uint32_t(backward & 0xFF);
    // Record 10 has its frame in byte 2 of cache record 57.
    RCSetDataByte(56 + record / 8, record % 8, uint8_t(backward));
    // The slots learn of a record once, at its first backward frame; a repeated reply only
    // refreshes the stored byte.
    if (!firstRead)
        return;
    const int32_t addr = int32_t((rec.low >> 8) & 0xFF);
    // Matches opcode 0x80 sent to a single short address with a preset value, the record makroMove
    // builds: 0x06000780 moves the gear at 0x07. The slot is told only if the preset is a valid
    // address and that slot was waiting for gear from the old one.
    if ((rec.low & 0x030081FF) == 0x02000180) {
        const int32_t target = int32_t((rec.high >> 16) & 0xFF);
        if (TDaliLamp::IsShortAddrByte(target) && Lamps[size_t(target >> 1)].OldShortAddr == addr)
            LampWriteSAFin(target >> 1);
    }
    // A top byte other than 0 names the opcode under which the answer is entered, in place of the
    // one that was sent. Targets that are not a single short address are reported with slot -1.
    const int32_t readBack = int32_t(rec.high >> 24);
    const int32_t slot = TDaliLamp::IsShortAddrByte(addr) ? addr >> 1 : -1;
    LampQueryResult(slot, readBack ? readBack : int32_t(rec.low & 0xFF), int32_t((rec.high >> 8) & 0xF0),
                    int32_t(rec.high & 0xFF));
}

// The order matters: macros 1, 2 and 3 ask the first 4, 8 or 12 entries.
int32_t TDaliReplyCache::RCFWDMakroReadTable(int32_t index)
{
    static const int32_t table[] = {0x97, 0xA4, 0x99, 0x90, 0x9A, 0xA2, 0xA1, 0xA3, 0xA0, 0xA5, 0xA8, 0x9F};
    return (index >= 0 && index < 12) ? table[index] : 0;
}

int32_t TDaliReplyCache::RCFWDMakroReadTableIndex(int32_t opcode)
{
    for (int32_t i = 0; i < 12; ++i)
        if (RCFWDMakroReadTable(i) == opcode)
            return i;
    return -1;
}

int32_t TDaliReplyCache::RCFWDMakro8Table(int32_t index)
{
    static const int32_t table[] = {0xA0, 0x80, 0xA1, 0x81, 0xA7, 0x87, 0x2A, 0x0A, 0x2B, 0x0B, 0x2C,
                                    0x0C, 0xED, 0xCD, 0x30, 0x32, 0xFA, 0xFF, 0xF9, 0xF8, 0xF7, 0x02,
                                    0x80, 0x81, 0x82, 0x83, 0xC2, 0xE2, 0x0C, 0x0D, 0xEC, 0xED};
    return (index >= 0 && index < 32) ? table[index] : 0;
}

// ---------------------------------------------------------------------------------------------
// Forward macros: a header whose records the driver builds itself from a descriptor and a data word

namespace {

constexpr uint32_t FwdPreset = 0x02000000; // DTR preset with the high word's value first
constexpr uint32_t FwdTwice = 0x04000000;  // configuration command: sent twice
constexpr uint32_t FwdQuery = 0x08000000;  // a backward frame is expected
constexpr uint32_t MacroHeader = 0x00E083FF;

bool isQuery(uint32_t opcode, uint32_t addr, uint32_t dt)
{
    return DaliCmdAttributes(addr << 8 | opcode, int32_t(dt)) & DaliAttr::Query;
}

} // namespace

uint32_t TDaliReplyCache::RCFWDCreateMakro(int32_t aLampIndex, uint32_t descriptor, uint32_t data)
{
    const uint32_t macro = descriptor & 0xFF;
    if (aLampIndex >= 0 && aLampIndex < DaliSlot::Group0) {
        const TDaliLamp &l = Lamps[size_t(aLampIndex)];
        // Macros 9 and 10 carry their opcode where the others carry the target's address.
        if (!(descriptor & 0xFF00) && macro != 9 && macro != 10)
            descriptor |= uint32_t(macro == 5 ? 2 * aLampIndex + 1 : l.GetActiveShortAddress()) << 8;
        if (!(descriptor & 0xFF0000))
            descriptor |= uint32_t(l.GetDeviceType() & 0xFF) << 16;
        const uint32_t wanted = l.GetGroups(false) & 0xFFFF, read = l.GetGroups(true) & 0xFFFF;
        if (macro == 4) {
            // The high half marks the groups that change and the low half those to join. Wanted
            // 0x0006 against read 0x0003 gives 0x00050004: group 0 is left and group 2 joined.
            const uint32_t changed = wanted ^ read;
            data = changed << 16 | (wanted & changed);
            descriptor &= 0x01FFFFFF;
        } else if (macro == 5) {
            // The gear moving here joins one group: the one given (bits 8-12 not 0: bits 8-11),
            // else the first the slot wants.
            const int32_t g = (data >> 8) & 0x1F ? int32_t((data >> 8) & 0x0F) : TDaliLamp::Groups2Index(wanted, true);
            // Only the old address and bit 15 survive; the group part is rebuilt in the form
            // makroMove reads. Group 3 adds 0x00081300. Bit 12 is what lets a caller name group 0,
            // whose number alone would look like no group given.
            data &= 0x80FF;
            if (!(data & 0xFF) && TDaliLamp::IsShortAddrByte(l.OldShortAddr))
                data |= l.OldShortAddr;
            if (g >= 0)
                data |= uint32_t(g) << 8 | 0x1000 | 1u << (16 + g);
            descriptor &= 0x01FFFFFF;
        }
    }
    return RCFWDCreate(aLampIndex, MacroHeader, descriptor, data);
}

namespace {

// The records of one macro as they are built: at most `room` of them.
struct TMakroRecords {
    std::vector<DaliRCRecord> out;
    int32_t room;
    uint32_t addr, dt; // the target's command-form address byte and its device type

    // Packs the opcode, address, device type and flags into the low word; the high word carries
    // the preset value in its upper half. Records beyond the room are dropped silently, so the
    // builders need not check it.
    void add(uint32_t opcode, uint32_t a, uint32_t t, uint32_t flags, uint32_t high)
    {
        if (int32_t(out.size()) < room)
            out.push_back({(opcode & 0xFF) | (a & 0xFF) << 8 | (t & 0xFF) << 16 | flags, high});
    }
    void query(uint32_t opcode, uint32_t t) { add(opcode, addr, t, FwdQuery, 0); }
    // Up to four opcodes of the data word, each a query or a command as it is.
    void extras(uint32_t data, int32_t count)
    {
        // The count field can reach 7, but the data word has space for four opcodes.
        for (int32_t k = 0; k < std::min(count, 4); ++k) {
            const uint32_t op = (data >> (8 * k)) & 0xFF;
            add(op, addr, dt, isQuery(op, addr, dt) ? FwdQuery : 0, 0);
        }
    }
    // The groups read back after a change, when there is room for both queries and the reply.
    void groupQueries()
    {
        if (room - int32_t(out.size()) >= 3) {
            query(0xC0, dt);
            query(0xC1, dt);
        }
    }
};

// Macro 5: the gear at the old address (data bits 0-7) moves here (bit 15: the gear holding this
// address is moved away first), its status asked, and it joins group g (bits 8-11) when bit
// 16 + g asks so.
void makroMove(TMakroRecords &m, uint32_t data)
{
    const uint32_t old = data & 0xFF;
    if (TDaliLamp::IsShortAddrByte(int32_t(old))) {
        // This must come before the move, or two gears would share the address. For slot 5 with
        // data 0x00089307 the records are: 0x0B loses its address, 0x07 becomes 0x0B, 0x0B is
        // asked for its status and joins group 3, then both group queries follow.
        if (data & 0x8000)
            m.add(0x80, m.addr, 0, FwdPreset | FwdTwice, 0xFFu << 16);
        m.add(0x80, old, 0, FwdPreset | FwdTwice, m.addr << 16);
    }
    m.query(0x90, m.dt);
    const uint32_t g = (data >> 8) & 0x0F;
    if (data >> (16 + g) & 1) {
        m.add(0x60 + g, m.addr, m.dt, FwdTwice, 0);
        m.groupQueries();
    }
}

// Macro 7: the device type, the next ones for a gear of several, and the extended versions of
// the types the data word's bits name.
void makroTypes(TMakroRecords &m, uint32_t data, int32_t count)
{
    m.query(0x99, 0);
    // The first query counts as one, so a count of 3 gives one 0x99 and two 0xA7; counts 0 and 1
    // give just the first.
    for (int32_t k = 1; k < count; ++k)
        m.query(0xA7, 0);
    for (uint32_t t = 0; t < 32; ++t)
        if (data >> t & 1)
            m.query(0xFF, t);
}

// Macro 8: colour control (device type 8); an entry below 16 sets a value and activates it, an
// entry 16-31 queries that many values.
void makroColour(TMakroRecords &m, uint32_t data, uint32_t arcAddr)
{
    const uint32_t e = data & 0x3F, level = (data >> 8) & 0xFF;
    if (e < 16) {
        const uint32_t v = uint32_t(TDaliReplyCache::RCFWDMakro8Table(int32_t(e)));
        if (v < 0x80)
            m.add(level, 0xC5, 0, 0, 0); // DTR2 := the byte value
        // The low five bits of the entry choose the opcode above 0xE0. Bit 7 means the level
        // follows as arc power, bit 5 holds ACTIVATE back: 0xA0 sends 0xE0 and a level other than
        // 0, 0x80 the same and then ACTIVATE. Without bit 7 the level byte has already gone to
        // DTR2.
        m.add(0xE0 + (v & 0x1F), m.addr, 8, FwdPreset, data & 0xFFFF0000u);
        if ((v & 0x80) && level)
            m.add(level, arcAddr, 0, 0, 0);
        if (!(v & 0x20))
            m.add(0xE2, m.addr, 8, 0, 0); // ACTIVATE
        return;
    }
    if (e >= 32)
        return;
    std::vector<uint32_t> asked;
    if (e == 16)
        asked.push_back(data >> 24);
    // Entry 21 asks table entries 17-21: four are opcodes from 0xF4 up and become single queries,
    // while the last, 0x02, is a value number and takes two records.
    for (uint32_t i = 17; i <= e; ++i) // e - 16 of them
        asked.push_back(uint32_t(TDaliReplyCache::RCFWDMakro8Table(int32_t(i))));
    for (uint32_t q : asked) {
        if (q >= 0xF4) {
            m.query(q, 8);
        } else {
            m.add(0xFA, m.addr, 8, FwdQuery | FwdPreset, q << 16); // QUERY COLOUR VALUE, DTR0 := q
            m.query(0x98, 0);                                      // QUERY CONTENT DTR0
        }
    }
}

// Macros 9 and 10: one opcode (descriptor bits 8-15) to each address of a block of 32 (9) or 16
// (10) the data word's bits mark; 10 presets each with the high half of the data word.
void makroPerAddress(TMakroRecords &m, uint32_t macro, uint32_t descriptor, uint32_t data, int32_t count)
{
    for (uint32_t k = 0; k < (macro == 9 ? 32u : 16u); ++k) {
        // The block offset goes in steps of eight addresses, whatever the block's size. Count 4
        // with data 0x5 reaches addresses 32 and 34, sent as 0x41 and 0x45.
        const uint32_t a = 8 * uint32_t(count) + k;
        if ((data >> k & 1) && a < 64)
            m.add((descriptor >> 8) & 0xFF, 2 * a + 1, m.dt, descriptor & 0x0F000000u,
                  macro == 10 ? data & 0xFFFF0000u : 0);
    }
}

} // namespace

std::vector<DaliRCRecord> TDaliReplyCache::RCFWDMakroRecords(uint32_t descriptor, uint32_t data, int32_t room)
{
    const uint32_t macro = descriptor & 0xFF, dt = (descriptor >> 16) & 0xFF;
    // Commands and queries go to the command form of the target; a level to its arc power form.
    const uint32_t addr = ((descriptor >> 8) & 0xFF) | 1, arcAddr = addr & 0xFE;
    // What the count means depends on the macro: extra opcodes for 0-3, the number of device types
    // for 7, the block offset for 9 and 10.
    const int32_t count = int32_t((descriptor >> 28) & 7);
    TMakroRecords m{{}, room, addr, dt};
    switch (macro) {
    case 0:
        m.extras(data, count);
        break;
    case 1:
    case 2:
    case 3:
        for (int32_t i = 0; i < 4 * int32_t(macro); ++i)
            m.query(uint32_t(RCFWDMakroReadTable(i)), dt);
        m.extras(data, count);
        break;
    case 4:
        for (int32_t g = 0; g < 16; ++g)
            if (data >> (16 + g) & 1)
                m.add((data >> g & 1) ? 0x60u + g : 0x70u + g, addr, dt, FwdTwice, 0);
        m.groupQueries();
        break;
    case 5:
        makroMove(m, data);
        break;
    case 6:
        // Only the first read carries the preset, because the gear advances DTR0 by itself after
        // each memory read; a preset on later ones would go back to the start.
        for (uint32_t k = 0; k < (data & 0x3F); ++k)
            m.add(0xC5, addr, dt, FwdQuery | (k == 0 ? FwdPreset : 0), k == 0 ? data & 0xFFFF0000u : 0);
        break;
    case 7:
        makroTypes(m, data, count);
        break;
    case 8:
        makroColour(m, data, arcAddr);
        break;
    case 9:
    case 10:
        makroPerAddress(m, macro, descriptor, data, count);
        break;
    default:
        break;
    }
    // The move is needed because out is a member of m; a plain return would copy the vector.
    return std::move(m.out);
}

void TDaliReplyCache::RCFWDSetRecData(int32_t index, uint32_t low, uint32_t high)
{
    if (!RCIndexValid(index))
        return;
    RCSetData(index, low, high);
    // Marks the contents as known, so RCFWDProcess will not ask the driver for this record.
    RCFWDsetMask |= 1u << (index % 32);
}

void TDaliReplyCache::RCFWDAfterWriteMakro(int32_t first)
{
    const uint32_t header = RCFWDWriteData[0], descriptor = RCFWDWriteData[1];
    // Only a macro header without bit 24 in the descriptor lets the records be computed here.
    // Otherwise the length is unknown, so the count starts at its maximum and the records are read
    // until an empty one ends the list.
    if ((header & 0xC03F00) != 0xC00300 || (descriptor & 0x01000000)) {
        RCFWDcount = RCFWDMaxCount;
        return;
    }
    first = std::clamp(first, 0, 63);
    const std::vector<DaliRCRecord> recs =
        RCFWDMakroRecords(descriptor, RCFWDWriteData[2], std::max(0, RCFWDGetMaskSize() - first));
    for (size_t k = 0; k < recs.size(); ++k) {
        const int32_t index = first + int32_t(k);
        if (index == 0)
            RCFWDsetMask |= 1u; // the driver's reply already brought it
        else
            RCFWDSetRecData(index, recs[k].low, recs[k].high);
    }
    // From here on RCFWDProcess has just the results and backward frames to ask for, up to this
    // count.
    RCFWDcount = uint8_t(first + int32_t(recs.size()));
}
