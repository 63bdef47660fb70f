// The element's transmitter table: analysis of the memory-7 image, the record list in
// address order, first-fit allocation, deletion, updates from the device's reply codes and
// the choice of write strategy for the command engine.
//
// Every address used here is a slot address (a multiple of 16), and every read or write of
// the image is bound-checked against the part of the image that exists (`Usable`), so a
// short or cut image never leads outside its bytes.
#include "model/ElementLinkTable.h"

#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "model/ModelShape.h"
#include "model/LinkRecord.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t ImageSize(const TZRF8Mem &mem) { return mem.Usable(); }

int32_t ImageByte(const TZRF8Mem &mem, int32_t addr)
{
    if (addr < 0 || addr >= ImageSize(mem))
        return -1;
    return mem.Mem[size_t(addr)];
}

void ImagePut(TZRF8Mem &mem, int32_t addr, uint8_t v)
{
    if (addr >= 0 && addr < ImageSize(mem))
        mem.Mem[size_t(addr)] = v;
}

int32_t SlotOf(int32_t addr) { return addr & ~(TXREC_SLOT - 1); }

// Reply codes of the command engine for memory 7 (operation and error bits, see UpdateTxRec).
constexpr int32_t RC_READ = 0x4700;
constexpr int32_t RC_READ_USED = 0x6700;
constexpr int32_t RC_WRITE = 0xE700;
constexpr int32_t RC_ERASE = 0x8700;
constexpr int32_t RC_ERASE_ERR = 0x8780;
constexpr int32_t RC_WRITE_ERR = 0xE780;
constexpr int32_t RC_ERASE_LOCKED = 0x878D;

} // namespace

bool TElementLinkTable::TxMemAble() const
{
    return E.Platny && !E.IsTxOnly() && !E.MemTx.Mem.empty() && E.MemTx.Length > 0;
}

int32_t TElementLinkTable::LinksWithoutTable() const
{
    if (!E.MemTx.Missing)
        return 0;
    int32_t n = 0;
    for (const TZRF8TxRec *r = E.PrvniTx; r; r = r->Dalsi)
        if (r->GetStateAsMemState() >= MemState::Changed)
            ++n;
    return n;
}

int32_t TElementLinkTable::AnalyseTxRecMem(int32_t AAddr, int32_t AEndAddr)
{
    if (AAddr < 0)
        return 0xFF0;
    const int32_t a = SlotOf(AAddr) & 0xFFF0;
    const int32_t size = ImageSize(E.MemTx);
    int32_t end;
    if (AEndAddr == -2)
        end = std::min(a + TXREC_SLOT, size);
    else if (AEndAddr < 0 || AEndAddr > size)
        end = size;
    else
        end = AEndAddr;
    if (a >= end)
        return 0xFF0;
    // The image does not change during the analysis: its usable size is taken once.
    const uint8_t *image = E.MemTx.Mem.data();
    auto byteAt = [size, image](int32_t addr) -> int32_t { return addr < 0 || addr >= size ? -1 : image[addr]; };

    // The bytes a record of this slot may span (end never lies past the image).
    const int32_t limit = std::min(TXREC_MAXLEN, end - a);
    const int32_t b0 = byteAt(a);
    if (b0 == 0xFF) {
        // The run of free bytes, eight at a time while it lasts.
        static const uint8_t kFree[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        int32_t n = 0;
        while (n + 8 <= limit && std::memcmp(image + a + n, kFree, 8) == 0)
            n += 8;
        while (n < limit && byteAt(a + n) == 0xFF)
            ++n;
        if (n < 16)
            return 0x801;
        return n / 16;
    }

    // A record runs on over every following slot that begins with 0x01.
    int32_t n = std::max(limit, 1);
    for (int32_t k = 16; k < TXREC_MAXLEN; k += 16) {
        if (k < limit && byteAt(a + k) != 0x01) {
            n = k;
            break;
        }
    }
    const int32_t nSlots = n / 16;
    if (b0 == 0x01)
        return 0x880 | nSlots;
    if (b0 == 0x02 && byteAt(a + 1) == 0 && byteAt(a + 2) == 0)
        return 0x10 | nSlots;
    if (b0 == 0x00) {
        int32_t code = 0x20 | nSlots;
        for (int32_t i = 1; i < n; ++i) {
            if (byteAt(a + i) > 0) {
                code |= 0x800;
                break;
            }
        }
        return code;
    }
    return 0x30 | nSlots;
}

static void DropTxRecCoveredBy(TZRF8Element &e, TZRF8TxRec *rec)
{
    // Records never overlap: one that now starts inside this record's slots is a stale view
    // of bytes that belong to this record and leaves the list (the image stays as it is).
    const int32_t end = rec->NextAddres();
    while (rec->Dalsi && rec->Dalsi->Adresa < end)
        e.DeleteTxRec(rec->Dalsi, false);
}

TZRF8TxRec *TElementLinkTable::AddTxRec(int32_t AAddr, int32_t nRecLen, int32_t nState, TZRF8TxRec *nPrevTxRec)
{
    const int32_t limit = ImageSize(E.MemTx);
    if (AAddr < 0 || AAddr >= E.MemTx.Length || AAddr >= limit)
        return nullptr;
    const int32_t a = SlotOf(AAddr);

    TZRF8TxRec *cur = E.PrvniTx;
    TZRF8TxRec *prev = nullptr;
    if (nPrevTxRec && nPrevTxRec->Prvek == &E && nPrevTxRec->Adresa < a) {
        prev = nPrevTxRec;
        cur = nPrevTxRec->Dalsi;
    }
    while (cur && cur->Adresa < a) {
        prev = cur;
        cur = cur->Dalsi;
    }
    if (prev && prev->NextAddres() > a) {
        // The slot belongs to the record before: only a slot that does not continue it may
        // be split off.
        if (ImageByte(E.MemTx, a) == 0x01)
            return nullptr;
        prev->Delka = a - prev->Adresa;
    }

    TZRF8TxRec *rec;
    const bool reused = cur && cur->Adresa == a;
    if (reused) {
        rec = cur;
    } else {
        rec = E.TxRecs.InsertAfter(prev, std::make_unique<TZRF8TxRec>());
        ModelShape::Changed();
        rec->Delka = TXREC_SLOT;
        rec->State = TXREC_FREE;
    }
    rec->Prvek = &E;
    rec->TxMem = &E.MemTx;
    rec->Adresa = a;

    if (nRecLen < 0 || nState < 0) {
        const int32_t code = E.AnalyseTxRecMem(a, -1);
        nRecLen = (code & 0x0F) * TXREC_SLOT;
        if (nRecLen == 0)
            nRecLen = TXREC_SLOT;
        switch (code & 0xFF0) {
        case 0x000:
        case 0x800:
            nState = TXREC_FREE;
            nRecLen = TXREC_SLOT;
            break;
        case 0x010:
        case 0x810:
            nState = TXREC_DELE;
            break;
        case 0x030:
        case 0x040:
        case 0x080:
        case 0x830:
        case 0x840:
        case 0x880:
            nState = TXREC_READ;
            break;
        default:
            nState = TXREC_FREE;
            break;
        }
    }
    rec->Delka = (nRecLen < TXREC_SLOT || a + nRecLen > limit) ? TXREC_SLOT : nRecLen;
    rec->State = nState;
    DropTxRecCoveredBy(E, rec);
    return rec;
}

void TElementLinkTable::FillTxRecMem(int32_t AAddr, int32_t nRecLen, int32_t nFillID, int32_t nInDevice)
{
    if (nRecLen < TXREC_SLOT || AAddr < 0)
        return;
    const int32_t a = SlotOf(AAddr);
    const int32_t len = std::min(nRecLen & ~(TXREC_SLOT - 1), ImageSize(E.MemTx) - a);
    if (len <= 0)
        return;
    const bool freeSlot = (nFillID & 0xFFFFFF) == TXREC_FREE_ID;
    for (int32_t i = 0; i < len; ++i) {
        uint8_t v;
        if (i < 3)
            v = uint8_t(nFillID >> (8 * (2 - i)));
        else if (freeSlot)
            v = 0xFF;
        else
            v = (i % TXREC_SLOT) == 0 ? 0x01 : 0x00;
        ImagePut(E.MemTx, a + i, v);
    }
    if (nInDevice > 0)
        TZRF8TxRec::RestoreInDeviceValue(&E.MemTx, a, nInDevice);
}

TZRF8TxRec *TElementLinkTable::DeleteTxRec(TZRF8TxRec *TxRec, bool DataDelete)
{
    if (!TxRec || TxRec->Prvek != &E)
        return nullptr;
    if (DataDelete) {
        const int32_t end = TxRec->NextAddres();
        for (int32_t p = TxRec->Adresa; p < end; ++p)
            ImagePut(E.MemTx, p, 0xFF);
    }
    ModelShape::Changed();
    return E.TxRecs.Erase(TxRec);
}

TZRF8TxRec *TElementLinkTable::FixDeleteTxRec(TZRF8TxRec *TxRec, int32_t nRecLen)
{
    if (!TxRec || TxRec->Prvek != &E)
        return TxRec;
    if (TxRec->State == TXREC_TOER)
        TxRec->State = TXREC_DELE;
    if (TxRec->State != TXREC_DELE)
        return TxRec;
    if (nRecLen < 0)
        nRecLen = TxRec->Delka;
    else if (nRecLen < TXREC_SLOT)
        nRecLen = TXREC_SLOT;
    if (TxRec->InDevice == -1)
        TxRec->InDevice = std::max(0, TZRF8TxRec::CreateInDeviceValue(&E.MemTx, TxRec->Adresa));

    const int32_t kept = std::min(TxRec->Delka, nRecLen) & ~(TXREC_SLOT - 1);
    if (kept >= TxRec->Delka) {
        E.FillTxRecMem(TxRec->Adresa, TxRec->Delka, TXREC_DELETED_ID, TxRec->InDevice);
        TxRec->State = TXREC_DELE;
        return TxRec;
    }
    const int32_t oldEnd = TxRec->NextAddres();
    TxRec->Delka = kept;
    E.FillTxRecMem(TxRec->Adresa, kept, TXREC_DELETED_ID, TxRec->InDevice);
    TZRF8TxRec *prev = TxRec;
    for (int32_t s = TxRec->Adresa + kept; s < oldEnd; s += TXREC_SLOT) {
        E.FillTxRecMem(s, TXREC_SLOT, TXREC_DELETED_ID, -1);
        if (TZRF8TxRec *piece = E.AddTxRec(s, TXREC_SLOT, TXREC_DELE, prev))
            prev = piece;
    }
    return TxRec;
}

TZRF8TxRec *TElementLinkTable::NewTxRec(int32_t ALength, int32_t nSensID)
{
    // Every road that makes a link record comes here (a kind's own links, clones, copies,
    // retransmissions and priorities): a device that answered that it has no link table takes
    // none, as it could never be written into it. Its records that already wait stay editable.
    if (!E.TxMemAble() || E.MemTx.Missing)
        return nullptr;
    // Records are whole slots, one to four of them.
    ALength = std::max(ALength, TXREC_SLOT);
    ALength = (ALength + TXREC_SLOT - 1) & ~(TXREC_SLOT - 1);
    if (ALength > TXREC_MAXLEN)
        return nullptr;

    // Only the slots the device gave: past a read it refused, a slot the project shows free may
    // hold a link in the device.
    const int32_t known = std::min(E.MemTx.KnownLength(), ImageSize(E.MemTx));
    int32_t addr = -1;
    TZRF8TxRec *reuse = nullptr;
    if (!E.PrvniTx || E.PrvniTx->Adresa >= ALength) {
        addr = 0;
    } else {
        for (TZRF8TxRec *r = E.PrvniTx; r; r = r->Dalsi) {
            if (r->HoldsNoLink() && r->Delka >= ALength && r->Adresa + ALength <= known) {
                reuse = r;
                break;
            }
            if (r->Dalsi) {
                if (r->Dalsi->Adresa - r->NextAddres() >= ALength) {
                    addr = r->NextAddres();
                    break;
                }
            } else {
                addr = r->NextAddres();
            }
        }
    }

    if (reuse) {
        // Slots of a longer deleted record left over stay deleted records of their own; the
        // device may still hold them as the old record's continuation, so they are erased too.
        if (reuse->State == TXREC_FREE)
            reuse->State = TXREC_DELE;
        E.FixDeleteTxRec(reuse, ALength);
        E.FillTxRecMem(reuse->Adresa, ALength, nSensID, -1);
        reuse->State = TXREC_NEWx;
        return reuse;
    }
    if (addr < 0 || addr + ALength > E.MemTx.Length || addr + ALength > known)
        return nullptr;
    E.FillTxRecMem(addr, ALength, nSensID, -1);
    return E.AddTxRec(addr, ALength, TXREC_NEWx, nullptr);
}

TZRF8TxRec *TElementLinkTable::GetTxRecBeforeAddr(int32_t AAddr)
{
    TZRF8TxRec *before = nullptr;
    for (TZRF8TxRec *r = E.PrvniTx; r && r->Adresa < AAddr; r = r->Dalsi)
        before = r;
    return before;
}

TZRF8TxRec *TElementLinkTable::GetTxRecByAddr(int32_t AAddr, bool bNext, TZRF8TxRec *aPrevTxRec)
{
    TZRF8TxRec *r = E.PrvniTx;
    if (aPrevTxRec && aPrevTxRec->Prvek == &E && aPrevTxRec->Adresa <= AAddr)
        r = aPrevTxRec;
    while (r && r->Adresa < AAddr)
        r = r->Dalsi;
    if (r && r->Adresa == AAddr)
        return r;
    return bNext ? r : nullptr;
}

// The answer of a command whose reply carries no image (an erasure, a refusal) decides the
// record at slot a; the reading and writing answers leave it to the image. True when decided,
// with the record to return in out.
bool TElementLinkTable::RecordByReply(TZRF8TxRec *rec, int32_t a, int32_t rRCM, bool bNext, TZRF8TxRec *&out)
{
    if (rRCM <= 0 || ((rRCM >> 8) & 0x0F) != 7)
        return false;
    auto result = [bNext](TZRF8TxRec *r) { return (r && bNext) ? r->Dalsi : r; };
    switch (rRCM & 0xEF80) {
    case RC_READ:
    case RC_READ_USED:
    case RC_WRITE:
        return false;
    case RC_ERASE:
        // The device erased the record: its slots are free now.
        if (rec) {
            out = bNext ? E.DeleteTxRec(rec, true) : (E.DeleteTxRec(rec, true), nullptr);
            return true;
        }
        E.FillTxRecMem(a, TXREC_SLOT, TXREC_FREE_ID, -1);
        out = bNext ? E.GetTxRecByAddr(a, true, nullptr) : nullptr;
        return true;
    case RC_ERASE_ERR:
        if (!rec) {
            out = bNext ? E.GetTxRecByAddr(a, true, nullptr) : nullptr;
            return true;
        }
        if ((rRCM & 0xEFFF) == RC_ERASE_LOCKED) {
            // Refused because the record is locked in the device: it stays there, marked.
            ImagePut(E.MemTx, a + 3, uint8_t(std::max(0, ImageByte(E.MemTx, a + 3)) | 0x40));
            rec->SetInDevice(-2);
            if (rec->InDevice < 0)
                rec->InDevice = 0x40;
            rec->InDevice |= 0x40;
            E.FillTxRecMem(a, rec->Delka, TXREC_DELETED_ID, rec->InDevice);
            rec->State = TXREC_TOER;
        } else {
            if (rec->InDevice < 0)
                rec->InDevice = 0x40;
            E.FillTxRecMem(a, rec->Delka, TXREC_DELETED_ID, rec->InDevice);
            rec->State = TXREC_DELE;
        }
        out = result(rec);
        return true;
    case RC_WRITE_ERR:
        if (rec)
            rec->State = (rec->State == TXREC_DELE || rec->State == TXREC_TOER) ? TXREC_DELE : TXREC_EDIT;
        out = result(rec);
        return true;
    default:
        out = result(rec);
        return true;
    }
}

TZRF8TxRec *TElementLinkTable::UpdateTxRec(int32_t AAddr, int32_t AEndAddr, bool bNext, int32_t rRCM,
                                           TZRF8TxRec *ATxRec)
{
    if (!E.TxMemAble() || AAddr < 0)
        return nullptr;
    const int32_t a = SlotOf(AAddr);
    const int32_t size = ImageSize(E.MemTx);
    if (AEndAddr == -1 || AEndAddr > size)
        AEndAddr = size;

    TZRF8TxRec *rec = E.GetTxRecByAddr(a, false, ATxRec);
    const int32_t code = E.AnalyseTxRecMem(a, AEndAddr);
    const int32_t L = (code & 0x0F) * TXREC_SLOT;
    auto result = [bNext](TZRF8TxRec *r) { return (r && bNext) ? r->Dalsi : r; };
    auto add = [&](int32_t state) {
        TZRF8TxRec *r = E.AddTxRec(a, L, state, nullptr);
        if (r)
            r->SetInDevice(-2);
        return r;
    };
    auto drop = [&]() -> TZRF8TxRec * {
        if (!rec)
            return bNext ? E.GetTxRecByAddr(a, true, nullptr) : nullptr;
        TZRF8TxRec *next = E.DeleteTxRec(rec, false);
        return bNext ? next : nullptr;
    };

    TZRF8TxRec *byReply = nullptr;
    if (RecordByReply(rec, a, rRCM, bNext, byReply))
        return byReply;

    // A deleted slot the device itself answered with (read out, or the echo of what it took)
    // is the device's: nothing to write. In an image of other origin (the project file, a copy,
    // init data) it still has to be erased in a device that holds a record there; a record
    // already known as the device's deleted slot stays so while the image keeps it unchanged.
    const bool fromDevice =
        rRCM > 0 && ((rRCM & 0xEF80) == RC_READ || (rRCM & 0xEF80) == RC_READ_USED || (rRCM & 0xEF80) == RC_WRITE);
    switch (code & 0x7F0) {
    case 0x010: {
        const int32_t len = std::max(L, TXREC_SLOT);
        const bool held = fromDevice || (rec && rec->State == TXREC_FREE && rec->Delka == len);
        const int32_t state = held ? TXREC_FREE : TXREC_DELE;
        if (rec) {
            // The length follows the image too, so that the deleted record's further slots
            // are not taken for a continuation of something else.
            rec->State = state;
            rec->Delka = len;
            DropTxRecCoveredBy(E, rec);
            return result(rec);
        }
        return result(add(state));
    }
    case 0x030:
    case 0x040:
        if (rec) {
            rec->State = TXREC_READ;
            rec->Delka = std::max(L, TXREC_SLOT);
            rec->SetInDevice(-2);
            DropTxRecCoveredBy(E, rec);
            return result(rec);
        }
        return result(add(TXREC_READ));
    case 0x080: {
        if (rec)
            E.DeleteTxRec(rec, false);
        TZRF8TxRec *before = E.GetTxRecBeforeAddr(a);
        if (before && before->NextAddres() >= a) {
            // A continuation slot right after a record: it is part of that record.
            before->Delka = a + std::max(L, TXREC_SLOT) - before->Adresa;
            before->State = TXREC_READ;
            before->SetInDevice(-2);
            DropTxRecCoveredBy(E, before);
            return result(before);
        }
        return result(add(TXREC_READ));
    }
    default:
        return drop();
    }
}

int32_t TElementLinkTable::UpdateTxRecMem(int32_t AEndAddr, int32_t rRCM)
{
    if (!E.TxMemAble())
        return 0;
    int32_t end = std::min(E.MemTx.Length, ImageSize(E.MemTx));
    if (AEndAddr != -2 && AEndAddr >= 0 && AEndAddr < end)
        end = AEndAddr;
    int32_t count = 0;
    TZRF8TxRec *prev = nullptr;
    int32_t addr = 0;
    while (addr < end) {
        TZRF8TxRec *rec = E.UpdateTxRec(addr, end, false, rRCM, prev);
        if (rec) {
            ++count;
            prev = rec;
            addr = std::max(rec->NextAddres(), addr + TXREC_SLOT);
        } else {
            addr += TXREC_SLOT;
        }
    }
    return count;
}

static int32_t TxRecMemStateOr(const TZRF8Element &e)
{
    int32_t r = 0;
    for (TZRF8TxRec *rec = e.PrvniTx; rec; rec = rec->Dalsi)
        r |= rec->GetStateAsMemState();
    return r;
}

static void ApplyTxMemStrategy(TZRF8Element &e, TTxMemStrategy strategy)
{
    // A table the device did not give whole is written record by record: written whole, the
    // slots it did not give would be written as the project shows them, over the links the
    // device may hold there.
    if (strategy == tmsS4AllWrite && e.MemTx.UnreadFrom >= 0)
        strategy = tmsS2RecWrite;
    for (TZRF8TxRec *rec = e.PrvniTx; rec; rec = rec->Dalsi) {
        switch (rec->State) {
        case TXREC_DELE:
        case TXREC_TOER:
            e.FixDeleteTxRec(rec, -1);
            rec->State = strategy == tmsS2RecWrite ? TXREC_TOER : TXREC_DELE;
            break;
        case TXREC_NEWx:
        case TXREC_EDIT:
            if (strategy == tmsS2RecWrite)
                rec->State = TXREC_TOWR;
            break;
        case TXREC_TOWR:
            rec->State = strategy == tmsS2RecWrite ? TXREC_TOWR : TXREC_EDIT;
            break;
        default:
            break;
        }
    }
    e.TxMemStrategy = strategy;
    if (strategy == tmsS4AllWrite) {
        e.MemTx.AAddr = 0;
        e.MemTx.AEndAddr = e.MemTx.Length;
        e.MemTx.State = MemState::ToWrite;
    }
}

int32_t TElementLinkTable::SetTxRecMemState(int32_t NewState, int32_t APrefered)
{
    if (!E.TxMemAble())
        return 0;
    if (NewState < 0)
        return TxRecMemStateOr(E);

    switch (NewState) {
    case 0x01:
        for (TZRF8TxRec *rec = E.PrvniTx; rec; rec = rec->Dalsi) {
            if (rec->State == TXREC_TOWR)
                rec->State = TXREC_EDIT;
            else if (rec->State == TXREC_TOER)
                rec->State = TXREC_DELE;
        }
        E.TxMemStrategy = tmsS2AllRead;
        E.MemTx.AAddr = 0;
        E.MemTx.AEndAddr = E.MemTx.Length;
        E.MemTx.State = MemState::ReadRequested;
        break;
    case 0x10:
        for (TZRF8TxRec *rec = E.PrvniTx; rec; rec = rec->Dalsi) {
            if (rec->State == TXREC_NEWx || rec->State == TXREC_READ || rec->State == TXREC_TOWR)
                rec->State = TXREC_EDIT;
            else if (rec->State == TXREC_TOER)
                rec->State = TXREC_DELE;
        }
        E.TxMemStrategy = tmsNone;
        E.MemTx.AAddr = E.MemTx.AEndAddr;
        E.MemTx.AEndAddr = E.MemTx.Length;
        E.MemTx.State = MemState::Changed;
        break;
    case 0x20: {
        int32_t pending = 0;
        for (TZRF8TxRec *rec = E.PrvniTx; rec; rec = rec->Dalsi) {
            switch (rec->State) {
            case TXREC_DELE:
            case TXREC_TOER:
            case TXREC_NEWx:
            case TXREC_EDIT:
            case TXREC_TOWR:
                ++pending;
                break;
            default:
                break;
            }
        }
        if (pending == 0)
            break;
        if (APrefered == tmsS2RecWrite || APrefered == tmsS4AllWrite) {
            ApplyTxMemStrategy(E, TTxMemStrategy(APrefered));
        } else if (APrefered == tmsS2AllRead) {
            E.TxMemStrategy = tmsS2AllRead;
        } else {
            // Many pending records are cheaper as one whole-memory write: more than half of
            // the table's slots.
            const int32_t threshold = E.MemTx.Length / (2 * TXREC_SLOT);
            if (E.TxMemStrategy == tmsS4AllWrite || pending > threshold)
                ApplyTxMemStrategy(E, tmsS4AllWrite);
            else
                ApplyTxMemStrategy(E, tmsS2RecWrite);
        }
        break;
    }
    case 0x40:
        ApplyTxMemStrategy(E, tmsS4AllWrite);
        break;
    case 0xFFFF:
        if (E.MemTx.State == MemState::Writing)
            E.MemTx.State = MemState::ToWrite;
        else if (E.MemTx.State == MemState::Reading)
            E.MemTx.State = MemState::ReadRequested;
        break;
    default:
        break;
    }
    return TxRecMemStateOr(E);
}

TZRF8TxRec *TElementLinkTable::NewCloneSens(TZRF8TxRec *srcTxRec, int32_t nSensID, int32_t nState)
{
    if (!E.TxMemAble() || (!srcTxRec && nSensID <= 0))
        return nullptr;
    // The source may lie in this very table and its slots may be reused below: copy first.
    TBytes bytes;
    if (srcTxRec) {
        for (int32_t i = 0; i < srcTxRec->Delka && i < TXREC_MAXLEN; ++i)
            bytes.push_back(uint8_t(srcTxRec->GetRecData(i, 0xFF)));
    }
    const int32_t len = srcTxRec ? std::max<int32_t>(int32_t(bytes.size()), TXREC_SLOT) : TXREC_SLOT;
    const int32_t id = nSensID > 0 ? nSensID : (srcTxRec ? srcTxRec->GetID() : 0);
    TZRF8TxRec *rec = E.NewTxRec(len, id);
    if (!rec)
        return nullptr;
    if (srcTxRec) {
        for (int32_t i = 3; i < int32_t(bytes.size()) && i < rec->Delka; ++i)
            rec->SetRecData(i, bytes[size_t(i)]);
    } else {
        rec->SetFlags(0x80);
    }
    rec->State = (nState >= TXREC_FREE && nState <= TXREC_TOER) ? nState : TXREC_EDIT;
    return rec;
}

static TZRF8TxRec *NewRetrPri(TZRF8Element &e, TZRF8Object *Vstup, bool priority)
{
    if (!Vstup || !Vstup->Parent)
        return nullptr;
    TZRF8TxRec *rec = e.NewTxRec(TXREC_SLOT, Vstup->ID);
    if (!rec)
        return nullptr;
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    rec->SetEnabled(true);
    rec->SetAck(false);
    rec->SetSecurity(false);
    rec->SetRecData(7, priority ? 0xFF : 0x00);
    rec->SetFnc(priority ? 7 : 1);
    for (int32_t i = 9; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    rec->State = TXREC_NEWx;
    return rec;
}

TZRF8TxRec *TElementLinkTable::NewRetr(TZRF8Object *Vstup) { return NewRetrPri(E, Vstup, false); }

TZRF8TxRec *TElementLinkTable::NewPri(TZRF8Object *Vstup) { return NewRetrPri(E, Vstup, true); }

// The other half of an object pair: the record in the sender object's device that links
// back to this device with the two object bytes crossed.
static void DeletePairedTxRec(TZRF8Element &e, TZRF8TxRec *rec, bool bDeleteLocked, bool bConfirmLocked)
{
    TZRF8Elements *list = ProjectElements();
    if (!list)
        return;
    TZRF8Object *obj = list->SearchID(rec->GetID(), ElementList::All);
    TZRF8Element *pe = obj ? obj->Parent : nullptr;
    if (!pe)
        return;
    const int32_t b4 = rec->GetRecData(4, 0xFF), b5 = rec->GetRecData(5, 0xFF);
    for (TZRF8TxRec *r = pe->PrvniTx; r; r = r->Dalsi) {
        if (r == rec || r->GetMsgType() != 0x0F || r->GetID() != e.ID)
            continue;
        if (r->GetRecData(5, 0xFF) == b4 && r->GetRecData(4, 0x3F) == (b5 & 0x3F)) {
            pe->DeleteSens(r, bDeleteLocked, bConfirmLocked, false);
            return;
        }
    }
}

int32_t TElementLinkTable::DeleteSens(TZRF8TxRec *delTxRec, bool bDeleteLocked, bool bConfirmLocked, bool bDelPair)
{
    if (!delTxRec || delTxRec->Prvek != &E)
        return 254;
    // Deleted in the device already: nothing more to erase.
    if (delTxRec->State == TXREC_FREE)
        return 1;
    if (delTxRec->GetLocked()) {
        bool allowed = bDeleteLocked;
        if (!bDeleteLocked && bConfirmLocked)
            allowed = Prompt().Ask(TPromptKind::Question, LngText("ControlTab/DeleteButton"),
                                   LngText("Messages/DelLockSens"), TPromptAnswer::No) == TPromptAnswer::Yes;
        if (!allowed)
            return 255;
    }
    if (bDelPair && delTxRec->GetMsgType() == 0x0F)
        DeletePairedTxRec(E, delTxRec, bDeleteLocked, bConfirmLocked);

    if (!delTxRec->ExistInDevice() && delTxRec->State == TXREC_NEWx) {
        E.DeleteTxRec(delTxRec, true);
        return 0;
    }
    // Keep the bytes the device had in 3 and 8 so that a locked record is still recognised.
    if (delTxRec->InDevice < 0 && delTxRec->State == TXREC_READ)
        delTxRec->SetInDevice(-2);
    E.FillTxRecMem(delTxRec->Adresa, delTxRec->Delka, TXREC_DELETED_ID, delTxRec->InDevice);
    delTxRec->State = TXREC_DELE;
    return 1;
}
