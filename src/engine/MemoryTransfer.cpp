// Command engine: memory transfer (telegram family 0x98) and transmitter records.
#include "engine/CommandEngine.h"

#include "radio/RadioKeys.h"
#include "base/Services.h"
#include "model/DeviceRefusals.h"
#include "model/LinkRecord.h"
#include "model/LinkTableAnswers.h"
#include "model/DiagnosticLog.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t OP_STATE = 0x00, OP_READ = 0x40, OP_READ_USED = 0x60, OP_ERASE_REC = 0x80, OP_ERASE = 0xA0,
                  OP_WRITE = 0xE0;

// Reply code handed to the transmitter table: operation with memory 7, and the error status.
int32_t TxReplyCode(uint8_t op, int32_t status)
{
    return ((op | MemID::Tx) << 8) | ((status & 0x80) ? (status & 0xFF) : 0);
}

bool TxRecBusy(const TZRF8TxRec *r) { return r && (r->State == TXREC_TOWR || r->State == TXREC_TOER); }

// The device answered over bytes [from, to) of its link table: it read them out, took them or
// erased them. What the project kept of those slots from before is the device's now.
void NoteTxAnswer(const TZRF8Element *e, int32_t memID, int32_t from, int32_t to)
{
    if (memID == MemID::Tx && to > from)
        NoteLinkTableAnswer(e, from, to);
}

// The device refused the write or read of a memory (the diagnostic log is not the element's).
void NoteMemRefusal(TZRF8Element *e, int32_t memID, int32_t status, bool write)
{
    if (memID != MemID::DiagLog)
        NoteDeviceRefusal(e, {RefusalOf::Memory, memID, status, write});
}

// The device refused a segment read: the memory stays unread, and what the image holds from the
// segment on is not known to be the device's (a link table may hold links there that the project
// shows as free slots).
void SegmentReadRefused(TZRF8Element *e, TZRF8Mem *mem, int32_t status)
{
    mem->State = MemState::None;
    mem->UnreadFrom = std::clamp(mem->AAddr, 0, std::max(mem->Length, 0));
    NoteMemRefusal(e, mem->MemType, status, false);
}

// The device refused the write or erasure of a link record (a record to be erased holds the
// deleted slot's bytes, no sender).
void NoteRecRefusal(TZRF8Element *e, const TZRF8TxRec *rec, int32_t status)
{
    const bool erase = rec->State == TXREC_TOER;
    NoteDeviceRefusal(e, {RefusalOf::Link, rec->Adresa, status, true, erase ? 0 : rec->GetID(), 0, erase});
}

} // namespace

TZRF8Mem *TZRF8Kernel::GetMemPtr(TZRF8Element *APrvek, int32_t MemID)
{
    if (!APrvek)
        return nullptr;
    if (MemID == MemID::DiagLog)
        return DiagLogRegistry() ? DiagLogRegistry()->GetMemPtr(APrvek) : nullptr;
    return APrvek->GetMemP(MemID);
}

int32_t TZRF8Kernel::MemTransferSize(TZRF8Mem *AMem)
{
    if (!AMem)
        return 0;
    return std::clamp(MemUsageSize(AMem), 0, AMem->Length);
}

bool TZRF8Kernel::MemRequestGate(TZRF8Element *APrvek, int32_t MemID)
{
    if (!APrvek)
        return false;
    if (LastPrvek != APrvek && SetLastPrvek(APrvek) < 0)
        return false;
    if (RqMsgType != 0)
        return false;
    return LastMemActive == -1 || LastMemActive == MemID;
}

int32_t TZRF8Kernel::ReadMemState(TZRF8Element *APrvek, int32_t MemID)
{
    TZRF8Mem *mem = GetMemPtr(APrvek, MemID);
    if (!mem || !MemRequestGate(APrvek, MemID))
        return -1;
    const uint8_t data[3] = {uint8_t(OP_STATE | (MemID & 0x0F)), 0, 0};
    QueueRequest(KernelCmd::Memory, data, 3);
    LastMemActive = MemID;
    return 0;
}

int32_t TZRF8Kernel::ReadMem(TZRF8Element *APrvek, int32_t MemID)
{
    TZRF8Mem *mem = GetMemPtr(APrvek, MemID);
    if (!mem)
        return -1;
    mem->State = MemState::ReadRequested;
    return ReadMemState(APrvek, MemID);
}

int32_t TZRF8Kernel::SegmentCode(TZRF8Element *APrvek, TZRF8Mem *mem, int32_t addr, int32_t k) const
{
    if (k < 0 || k > 3)
        k = 0;
    if (mem->MemType == MemID::Tx)
        k = 1; // the link table moves in 16-byte segments, whatever the device names
    while (k > 0 && addr + (k + 1) * 8 > mem->Length)
        --k;
    const int32_t maxLen = GetMaxMessageLen(APrvek);
    while (k > 0 && 8 * k + 19 >= maxLen)
        --k;
    return k;
}

int32_t TZRF8Kernel::ReadMemSegment(TZRF8Element *APrvek, int32_t MemID, int32_t SAddr, int32_t DataSize)
{
    TZRF8Mem *mem = GetMemPtr(APrvek, MemID);
    if (!mem)
        return -1;
    SAddr &= ~7;
    if (SAddr < 0 || SAddr >= mem->Length || !MemRequestGate(APrvek, MemID))
        return -1;
    const int32_t k = SegmentCode(APrvek, mem, SAddr, DataSize);
    mem->State = MemState::Reading;
    const uint8_t op = MemID == MemID::Tx ? OP_READ_USED : OP_READ;
    const uint8_t data[3] = {uint8_t(op | (MemID & 0x0F)), uint8_t(SAddr >> 8), uint8_t((SAddr & 0xF8) | k)};
    QueueRequest(KernelCmd::Memory, data, 3);
    LastMemActive = MemID;
    return 0;
}

int32_t TZRF8Kernel::WriteMem(TZRF8Element *APrvek, int32_t MemID)
{
    TZRF8Mem *mem = GetMemPtr(APrvek, MemID);
    if (!mem)
        return -1;
    if (mem->State != MemState::Read && mem->State != MemState::Changed && mem->State != MemState::ToWrite &&
        mem->State != MemState::Write)
        return -1;
    if (mem->Length <= 0) {
        // A memory of no length has nothing to write: left marked, every session would find it
        // again and end without a transfer, and the devices after it would never get their turn.
        mem->State = MemState::Read;
        APrvek->ZmenaZobrazeni = true;
        return -1;
    }
    if (!MemRequestGate(APrvek, MemID))
        return -1;
    mem->AAddr = 0;
    mem->AEndAddr = MemTransferSize(mem);
    mem->State = MemState::Write;
    return WriteMemSegment(APrvek, MemID, 0, mem->DataSize);
}

// True when the 16-byte slot at addr of the transmitter image holds a record in use.
static bool TxSlotInUse(TZRF8Element *e, int32_t addr)
{
    for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi) {
        if (addr >= r->Adresa && addr < r->Adresa + std::max(r->Delka, TXREC_SLOT))
            return r->State >= TXREC_NEWx;
        if (r->Adresa > addr)
            break;
    }
    const int32_t code = e->AnalyseTxRecMem(addr, -2);
    if (code == 0xFF0 || (code & 0xFF0) == 0x800)
        return false; // nothing there, or a free slot
    const int32_t kind = code & 0xF0;
    return kind == 0x30 || kind == 0x80; // a record or the continuation of one
}

int32_t TZRF8Kernel::WriteMemSegment(TZRF8Element *APrvek, int32_t MemID, int32_t SAddr, int32_t DataSize,
                                     int32_t FillByte)
{
    TZRF8Mem *mem = GetMemPtr(APrvek, MemID);
    if (!mem)
        return -1;
    SAddr &= ~7;
    if (SAddr < 0 || SAddr >= mem->Length || !MemRequestGate(APrvek, MemID))
        return -1;
    const int32_t k = SegmentCode(APrvek, mem, SAddr, DataSize);
    const int32_t n = (k + 1) * 8;
    int32_t fill = FillByte;
    if (fill < 0 && MemID == MemID::Tx) {
        bool used = false;
        for (int32_t a = SAddr & ~(TXREC_SLOT - 1); a < SAddr + n && !used; a += TXREC_SLOT)
            used = TxSlotInUse(APrvek, a);
        if (!used)
            fill = 0xFF;
    }
    uint8_t data[3 + 32] = {};
    data[0] = uint8_t(OP_WRITE | (MemID & 0x0F));
    data[1] = uint8_t(SAddr >> 8);
    data[2] = uint8_t((SAddr & 0xF8) | k);
    const uint8_t memFill = MemFillByte(mem->DataAllocType);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t a = SAddr + i;
        uint8_t b;
        if (fill >= 0)
            b = uint8_t(fill);
        else if (MemID == MemID::DiagLog)
            b = DiagLogRegistry() ? DiagLogRegistry()->GetCmdByte(APrvek, a) : 0;
        else
            b = (a < int32_t(mem->Mem.size())) ? mem->Mem[size_t(a)] : memFill;
        data[3 + i] = b;
    }
    mem->State = MemState::Writing;
    QueueRequest(KernelCmd::Memory, data, 3 + n);
    LastMemActive = MemID;
    return 0;
}

int32_t TZRF8Kernel::EraseMem(TZRF8Element *APrvek, int32_t MemID)
{
    TZRF8Mem *mem = GetMemPtr(APrvek, MemID);
    if (!mem)
        return -1;
    const int32_t guard = RadioKeys().Value(TRadioKey::EraseGuard);
    if (guard < 0)
        return RADIO_NO_KEY;
    if (!MemRequestGate(APrvek, MemID))
        return -1;
    const uint8_t data[7] = {uint8_t(OP_ERASE | (MemID & 0x0F)), 0, 0, uint8_t(guard >> 8), uint8_t(guard), 0, 0};
    QueueRequest(KernelCmd::Memory, data, 7);
    LastMemActive = MemID;
    return 0;
}

void TZRF8Kernel::NoteTxChangeSent(const TZRF8Element *APrvek) const
{
    if (!APrvek || RqMsgType != KernelCmd::Memory || RqDataLength < 3 || (RqData[0] & 0x0F) != MemID::Tx)
        return;
    const int32_t addr = RqData[1] * 256 + (RqData[2] & 0xF8);
    switch (RqData[0] & 0xE0) {
    case OP_WRITE: {
        const int32_t k = RqData[2] & 7;
        NoteLinkTableChangeSent(APrvek, addr, addr + (k <= 3 ? (k + 1) * 8 : 8));
        break;
    }
    case OP_ERASE_REC: {
        // The device erases the whole record that begins there.
        int32_t end = addr + TXREC_SLOT;
        for (const TZRF8TxRec *r = APrvek->PrvniTx; r; r = r->Dalsi)
            if (r->Adresa == addr)
                end = std::max(end, r->Adresa + r->Delka);
        NoteLinkTableChangeSent(APrvek, addr, end);
        break;
    }
    case OP_ERASE:
        NoteLinkTableChangeSent(APrvek, 0, -1);
        break;
    default:
        break;
    }
}

int32_t TZRF8Kernel::WriteTxRec(TZRF8Element *APrvek, TZRF8TxRec *TxRec, int32_t AOffset)
{
    if (!APrvek || !TxRec || TxRec->Prvek != APrvek)
        return -1;
    if (!MemRequestGate(APrvek, MemID::Tx))
        return -1;
    if (TxRec->State != TXREC_TOER)
        TxRec->State = TXREC_TOWR;
    LastRec = TxRec;
    const int32_t id = TxRec->GetID();
    const int32_t fill = (TxRec->State == TXREC_TOER || id == 0 || id == TXREC_DELETED_ID) ? 0xFF : -1;
    return WriteMemSegment(APrvek, MemID::Tx, TxRec->Adresa + AOffset, APrvek->MemTx.DataSize, fill);
}

int32_t TZRF8Kernel::EraseTxRec(TZRF8Element *APrvek, TZRF8TxRec *TxRec)
{
    if (!APrvek || !TxRec || TxRec->Prvek != APrvek)
        return -1;
    if (TxRec->IsLockInDevice()) {
        TxRec->State = TXREC_TOER;
        WriteTxRec(APrvek, TxRec, 0);
        return -1;
    }
    if (!MemRequestGate(APrvek, MemID::Tx))
        return -1;
    const int32_t a = TxRec->Adresa & ~7;
    const uint8_t data[3] = {uint8_t(OP_ERASE_REC | MemID::Tx), uint8_t(a >> 8), uint8_t(a & 0xF8)};
    QueueRequest(KernelCmd::Memory, data, 3);
    TxRec->State = TXREC_TOER;
    LastRec = TxRec;
    APrvek->MemTx.State = MemState::Writing;
    LastMemActive = MemID::Tx;
    return 1;
}

TOnNextResult TZRF8Kernel::ProcessNextCmdTxRec(TZRF8Element *APrvek, TZRF8TxRec *ATxRec)
{
    for (TZRF8TxRec *r = ATxRec; r; r = r->Dalsi) {
        if (r->State == TXREC_TOWR)
            WriteTxRec(APrvek, r, 0);
        else if (r->State == TXREC_TOER)
            EraseTxRec(APrvek, r);
        else
            continue;
        return RqMsgType != 0 ? oncNewCmd : oncAuto;
    }
    return oncAuto;
}

void TZRF8Kernel::ProcessOnMemDataNextTx(TZRF8Element *APrvek, TZRF8TxRec *ATxRec)
{
    if (!APrvek)
        return;
    if (ProcessNextCmdTxRec(APrvek, ATxRec) == oncNewCmd)
        return;
    LastRec = nullptr;
    TZRF8Mem &m7 = APrvek->MemTx;
    if (APrvek->TxMemStrategy == tmsS2RecWrite || APrvek->TxMemStrategy == tmsS2AllRead) {
        APrvek->TxMemStrategy = tmsS2AllRead;
        m7.State = MemState::Known;
    } else {
        APrvek->TxMemStrategy = tmsNone;
        m7.AEndAddr = 0;
        m7.AAddr = m7.Length;
    }
    LastMemActive = -1;
    ReadMemState(APrvek, MemID::Tx);
}

// Copies the segment a reply carries into the image: only the bytes the reply holds, cut to
// the memory's length. Returns the number of bytes copied; AAddr moves to their end.
int32_t TZRF8Kernel::SegmentStore(TZRF8Element *APrvek, TZRF8Mem *mem, const uint8_t *AData, int32_t ALength)
{
    if (ALength < 3)
        return 0;
    const int32_t addr = AData[1] * 256 + (AData[2] & 0xF8);
    const int32_t k = AData[2] & 7;
    int32_t count = (AData[2] & 0x04) ? 8 : (k + 1) * 8;
    count = std::min(count, ALength - 3);
    count = std::min(count, mem->Length - addr);
    if (int32_t(mem->Mem.size()) < mem->Length)
        mem->Mem.resize(size_t(mem->Length), MemFillByte(mem->DataAllocType));
    if (count <= 0) {
        if (addr >= mem->Length)
            mem->AAddr = mem->Length;
        return 0;
    }
    std::memcpy(mem->Mem.data() + addr, AData + 3, size_t(count));
    mem->AAddr = addr + count;
    if (mem->MemType == MemID::DiagLog && DiagLogRegistry())
        DiagLogRegistry()->OnMemDataRead(APrvek, mem);
    return count;
}

// A read reply's segment: stored, and the transfer goes on from the end of whole 8-byte
// blocks it carried. A reply that carries less than one block of what it names is a failed
// read (the memory stays unread), so a device answering short cannot hold the session in a loop.
bool TZRF8Kernel::StoreReadSegment(TZRF8Element *APrvek, TZRF8Mem *mem, const uint8_t *AData, int32_t ALength,
                                   int32_t addr)
{
    if (addr >= mem->Length) {
        mem->AAddr = mem->Length;
        return true;
    }
    const int32_t copied = SegmentStore(APrvek, mem, AData, ALength);
    const int32_t end = addr + copied;
    if (end < mem->Length && (end & ~7) <= addr) {
        LastMemActive = -1;
        SegmentReadRefused(APrvek, mem, kRefusalShortAnswer);
        return false;
    }
    if (end < mem->Length)
        mem->AAddr = end & ~7;
    return true;
}

void TZRF8Kernel::FinishRead(TZRF8Element *APrvek, TZRF8Mem *mem)
{
    mem->AEndAddr = 0;
    mem->AAddr = mem->Length;
    mem->State = MemState::Read;
    mem->UnreadFrom = -1;
    LastMemActive = -1;
    MemReadDone(APrvek, mem, 0);
    if (OnChange)
        OnChange(this, KernelChange::Memory, APrvek);
}

void TZRF8Kernel::ContinueRead(TZRF8Element *APrvek, TZRF8Mem *mem)
{
    const int32_t used = MemTransferSize(mem);
    if (mem->AAddr >= used && used < mem->AEndAddr) {
        mem->AEndAddr = used;
        MemCleanUnusedData(mem);
    }
    if (mem->AAddr < mem->AEndAddr && ReadMemSegment(APrvek, mem->MemType, mem->AAddr, mem->DataSize) >= 0)
        return;
    FinishRead(APrvek, mem);
}

void TZRF8Kernel::MemReplyProcess(TZRF8Element *APrvek, int32_t, const uint8_t *AData, int32_t ALength, int32_t AStatus)
{
    RqMsgType = 0;
    RqDataLength = 0;
    if (!APrvek || !AData || ALength < 1) {
        LastMemActive = -1;
        return;
    }
    const int32_t memID = AData[0] & 0x0F;
    TZRF8Mem *mem = GetMemPtr(APrvek, memID);
    if (!mem) {
        // A memory this element does not have: nothing to wait for.
        LastMemActive = -1;
        return;
    }
    int32_t addr, k;
    if (ALength >= 3) {
        addr = AData[1] * 256 + (AData[2] & 0xF8);
        k = AData[2] & 7;
    } else {
        addr = mem->AAddr;
        k = mem->DataSize;
    }
    int32_t segLen = k <= 3 ? (k + 1) * 8 : 8;
    segLen = std::max(0, std::min(segLen, mem->Length - addr));
    const bool err = (AStatus & 0x80) != 0;
    const uint8_t op = AData[0] & 0xE0;
    TZRF8TxRec *rec = (LastRec && LastRec->Prvek == APrvek) ? LastRec : nullptr;

    switch (op) {
    case OP_STATE:
        // "Not found" to a state read: the device has no such memory. It stays unread as any
        // memory whose state read failed; the mark lets the rest of the program know (no link
        // is made onto a device without a link table, and the links waiting for it are told).
        if (AStatus == MemReply::NotFound)
            mem->Missing = true;
        else if (!err && ALength >= 3)
            mem->Missing = false;
        // Any other error, or too short an answer, leaves the memory unread: the device refused.
        if (AStatus != MemReply::NotFound && (err || ALength < 3))
            NoteMemRefusal(APrvek, memID, err ? AStatus : kRefusalShortAnswer, false);
        else if (!err)
            ClearDeviceRefusal(APrvek, RefusalOf::Memory, memID, false);
        MemStateReply(APrvek, mem, memID, AData, ALength, err);
        break;
    case OP_READ:
        if (err) {
            LastMemActive = -1;
            SegmentReadRefused(APrvek, mem, AStatus);
            break;
        }
        if (!StoreReadSegment(APrvek, mem, AData, ALength, addr))
            break;
        NoteTxAnswer(APrvek, memID, addr, mem->AAddr);
        if (memID == MemID::Tx)
            APrvek->UpdateTxRec(addr, mem->AAddr, false, TxReplyCode(OP_READ, 0), nullptr);
        ContinueRead(APrvek, mem);
        break;
    case OP_READ_USED:
        MemReadUsedReply(APrvek, mem, memID, AData, ALength, AStatus, addr);
        break;
    case OP_ERASE_REC:
        MemEraseRecReply(APrvek, rec, memID, AStatus, addr);
        break;
    case OP_ERASE:
        if (!err)
            NoteTxAnswer(APrvek, memID, 0, mem->Length);
        mem->State = MemState::Known;
        LastMemActive = -1;
        break;
    case OP_WRITE:
        MemWriteReply(APrvek, mem, memID, rec, AData, ALength, AStatus, addr + segLen);
        break;
    default:
        LastMemActive = -1;
        break;
    }
}

// The state of a memory: its length, change counter and free room; a memory newly known is
// read from its start.
void TZRF8Kernel::MemStateReply(TZRF8Element *APrvek, TZRF8Mem *mem, int32_t memID, const uint8_t *AData,
                                int32_t ALength, bool err)
{
    if (err || ALength < 3) {
        // The memory stays unread, and the next memory may go on.
        mem->State = MemState::None;
        LastMemActive = -1;
        return;
    }
    const int32_t newLen = ((AData[1] << 8) | AData[2]) & 0xFFF8;
    if (newLen != mem->Length) {
        mem->Length = newLen;
        mem->Mem.resize(size_t(newLen), MemFillByte(mem->DataAllocType));
        mem->State = MemState::Known;
    }
    mem->DataSize = AData[2] & 7;
    if (ALength >= 5) {
        const int32_t chg = (AData[3] << 8) | AData[4];
        if (chg != mem->MemChange || chg == 0xFFFF) {
            mem->MemChange = chg;
            if (mem->State != MemState::Writing)
                mem->State = MemState::Known;
        }
    }
    if (ALength >= 7)
        mem->FreeSize = (AData[5] << 8) | AData[6];
    if (mem->State == MemState::Writing)
        mem->State = MemState::Read;
    else if (mem->State == MemState::ReadRequested)
        mem->State = MemState::Known;
    if (mem->State == MemState::Known) {
        mem->AAddr = 0;
        // The whole memory at first: how much of it is in use is known only once its
        // first bytes are in (the diagnostic log's header tells the size of its ring), and
        // ContinueRead stops at the used size as soon as the reading reaches it.
        mem->AEndAddr = mem->Length;
        if (mem->AEndAddr <= 0 || ReadMemSegment(APrvek, memID, 0, mem->DataSize) < 0)
            FinishRead(APrvek, mem);
    } else {
        if (OnChange)
            OnChange(this, KernelChange::Memory, APrvek);
        LastMemActive = -1;
    }
}

// A segment of the used part of a memory. The bytes the device skipped (up to the segment, or
// to the end when it has nothing more) are unused: free transmitter slots, zeros elsewhere.
void TZRF8Kernel::MemReadUsedReply(TZRF8Element *APrvek, TZRF8Mem *mem, int32_t memID, const uint8_t *AData,
                                   int32_t ALength, int32_t AStatus, int32_t addr)
{
    if (AStatus & 0x80) {
        if (AStatus == MemReply::NotFound) {
            const int32_t from = std::clamp(mem->AAddr, 0, mem->Length);
            if (int32_t(mem->Mem.size()) < mem->Length)
                mem->Mem.resize(size_t(mem->Length), 0);
            NoteTxAnswer(APrvek, memID, from, mem->Length);
            if (memID == MemID::Tx) {
                std::fill(mem->Mem.begin() + from, mem->Mem.begin() + mem->Length, uint8_t(0xFF));
                APrvek->UpdateTxRec(from, mem->Length, false, TxReplyCode(OP_READ, 0), nullptr);
            } else {
                std::fill(mem->Mem.begin() + from, mem->Mem.begin() + mem->Length, uint8_t(0));
            }
            FinishRead(APrvek, mem);
        } else {
            LastMemActive = -1;
            SegmentReadRefused(APrvek, mem, AStatus);
        }
        return;
    }
    if (addr > mem->AAddr) {
        const int32_t from = std::clamp(mem->AAddr, 0, mem->Length);
        const int32_t to = std::min(addr, mem->Length);
        if (int32_t(mem->Mem.size()) < mem->Length)
            mem->Mem.resize(size_t(mem->Length), 0);
        NoteTxAnswer(APrvek, memID, from, to);
        if (memID == MemID::Tx) {
            for (int32_t a = from; a < to; a += TXREC_SLOT)
                APrvek->FillTxRecMem(a, std::min(TXREC_SLOT, to - a), TXREC_FREE_ID, -1);
            APrvek->UpdateTxRec(from, to, false, TxReplyCode(OP_READ, 0), nullptr);
        } else {
            std::fill(mem->Mem.begin() + from, mem->Mem.begin() + to, uint8_t(0));
        }
    }
    if (!StoreReadSegment(APrvek, mem, AData, ALength, addr))
        return;
    NoteTxAnswer(APrvek, memID, addr, mem->AAddr);
    if (memID == MemID::Tx)
        APrvek->UpdateTxRec(addr, mem->AAddr, false, TxReplyCode(OP_READ_USED, 0), nullptr);
    ContinueRead(APrvek, mem);
}

// The erasure of the transmitter record being worked on: done (or refused for good), the
// record takes the answer and the next record goes on.
void TZRF8Kernel::MemEraseRecReply(TZRF8Element *APrvek, TZRF8TxRec *rec, int32_t memID, int32_t AStatus, int32_t addr)
{
    const bool err = (AStatus & 0x80) != 0;
    if (rec && memID == MemID::Tx &&
        ((err && (AStatus == MemReply::Locked || (rec->State == TXREC_TOER && (rec->Adresa & ~7) == addr))) ||
         (!err && (rec->Adresa & ~7) == addr))) {
        if (!err)
            NoteTxAnswer(APrvek, memID, rec->Adresa, rec->Adresa + std::max(rec->Delka, TXREC_SLOT));
        // A locked record is overwritten instead (the table marks it so): not refused for good.
        if (!err)
            ClearDeviceRefusal(APrvek, RefusalOf::Link, rec->Adresa, true);
        else if (AStatus != MemReply::Locked)
            NoteRecRefusal(APrvek, rec, AStatus);
        APrvek->UpdateTxRec(rec->Adresa, rec->Adresa + std::max(rec->Delka, TXREC_SLOT), false,
                            TxReplyCode(OP_ERASE_REC, AStatus), rec);
        LastRec = nullptr;
        ProcessOnMemDataNextTx(APrvek, APrvek->PrvniTx);
    } else {
        LastMemActive = -1;
    }
}

// A written segment: the next segment of the record or memory goes out, or the writing ends
// (a memory is then read back from its state). segEnd is where the segment ends when the device
// acknowledged it without the echo.
void TZRF8Kernel::MemWriteReply(TZRF8Element *APrvek, TZRF8Mem *mem, int32_t memID, TZRF8TxRec *rec,
                                const uint8_t *AData, int32_t ALength, int32_t AStatus, int32_t segEnd)
{
    if (AStatus & 0x80) {
        if (memID == MemID::Tx && TxRecBusy(rec)) {
            NoteRecRefusal(APrvek, rec, AStatus);
            APrvek->UpdateTxRec(rec->Adresa, std::max(mem->AAddr, rec->Adresa + TXREC_SLOT), false,
                                TxReplyCode(OP_WRITE, AStatus), rec);
            LastRec = nullptr;
            ProcessOnMemDataNextTx(APrvek, APrvek->PrvniTx);
        } else {
            NoteMemRefusal(APrvek, memID, AStatus, true);
            mem->State = MemState::Known;
            ReadMemState(APrvek, memID);
        }
        return;
    }
    if (mem->State != MemState::Writing) {
        LastMemActive = -1;
        return;
    }
    if (SegmentStore(APrvek, mem, AData, ALength) <= 0) {
        mem->AAddr = std::min(segEnd, mem->Length); // acknowledged without the echo
        // Which bytes it took is not told: taken as the whole memory.
        NoteTxAnswer(APrvek, memID, 0, mem->Length);
    } else {
        NoteTxAnswer(APrvek, memID, AData[1] * 256 + (AData[2] & 0xF8), mem->AAddr);
    }
    if (memID == MemID::Tx && TxRecBusy(rec)) {
        const int32_t recEnd = rec->Adresa + std::max(rec->Delka, TXREC_SLOT);
        if (mem->AAddr < recEnd && WriteTxRec(APrvek, rec, mem->AAddr - rec->Adresa) >= 0)
            return;
        ClearDeviceRefusal(APrvek, RefusalOf::Link, rec->Adresa, true);
        APrvek->UpdateTxRec(rec->Adresa, recEnd, false, TxReplyCode(OP_WRITE, 0), rec);
        LastRec = nullptr;
        ProcessOnMemDataNextTx(APrvek, APrvek->PrvniTx);
        return;
    }
    if (mem->AAddr < mem->AEndAddr && WriteMemSegment(APrvek, memID, mem->AAddr, mem->DataSize) >= 0)
        return;
    mem->AEndAddr = 0;
    mem->AAddr = mem->Length;
    ClearDeviceRefusal(APrvek, RefusalOf::Memory, memID, true);
    MemReadDone(APrvek, mem, 1);
    mem->State = MemState::Writing;
    ReadMemState(APrvek, memID);
}

void TZRF8Kernel::MemReadDone(TZRF8Element *APrvek, TZRF8Mem *AMem, int32_t)
{
    if (!APrvek || !AMem)
        return;
    AMem->ReadDate = Clock().now();
    APrvek->CheckAdvanceFnc(21, AMem->MemType);
    const TBytes &img = AMem->Mem;
    const int32_t size = std::min(int32_t(img.size()), AMem->Length);
    const int32_t objNum = APrvek->ObjNum;
    switch (AMem->MemType) {
    case MemID::Base:
        APrvek->BaseMemNumbersUpdate();
        APrvek->GetFWParams(true);
        break;
    case MemID::OBJ: {
        if (size < objNum)
            break;
        int32_t total = objNum;
        for (int32_t i = 0; i < objNum; ++i)
            total += img[size_t(i)];
        if (total > size)
            break;
        int32_t off = objNum;
        for (int32_t i = 0; i < objNum; ++i) {
            const int32_t recLen = img[size_t(i)];
            TZRF8Object *o = APrvek->ObjectOfIndex(i);
            if (o && recLen > 0) {
                const int32_t n = std::min(int32_t(img[size_t(off)]), recLen - 1);
                // A configuration edited and not yet written (16 and above: changed, to be
                // written, being written, to be erased) keeps the edit; the image is older.
                if (o->MemConfigState < MemState::Changed && n > 0) {
                    o->MemConfig.assign(img.begin() + off + 1, img.begin() + off + 1 + n);
                    o->ObjType = o->MemConfig[0];
                    o->MemConfigState = MemState::Read;
                }
            }
            off += recLen;
        }
        if (OnChange)
            OnChange(this, KernelChange::Objects, APrvek);
        break;
    }
    case MemID::OBJName:
        // The names and places of the device and its channels come from this memory.
        APrvek->UpdateUmisteni();
        break;
    case MemID::Scene: {
        if (size < objNum)
            break;
        int32_t width = 0;
        for (int32_t i = 0; i < objNum; ++i)
            width += img[size_t(i)];
        if (width == 0 || objNum + 16 * width > size)
            break;
        int32_t col = 0;
        for (int32_t i = 0; i < objNum; ++i) {
            const int32_t s = img[size_t(i)];
            TZRF8Object *o = APrvek->ObjectOfIndex(i);
            if (o && s > 0) {
                if (o->Scene.size() != 16 || o->SceneRecSize != s) {
                    o->Scene.assign(16, 0x01FFFFFFu);
                    o->SceneRecSize = s;
                    o->SceneNum = 16;
                }
                for (int32_t j = 0; j < 16; ++j) {
                    const uint32_t cur = o->Scene[size_t(j)];
                    const uint32_t st = cur >> 24;
                    if (st == 16 || st == 32 || st == 64 || (cur >= 0x80000000u && cur <= 0x80FFFFFFu))
                        continue;
                    uint32_t v = 0xFFFFFF;
                    const int32_t base = objNum + j * width + col;
                    for (int32_t b = 0; b < s; ++b)
                        v = ((v << 8) | img[size_t(base + b)]) & 0xFFFFFF;
                    o->Scene[size_t(j)] = 0x08000000u | v;
                }
            }
            col += s;
        }
        if (OnChange)
            OnChange(this, KernelChange::Objects, APrvek);
        break;
    }
    case MemID::Tx:
        APrvek->UpdateTxRecMem(-2, TxReplyCode(OP_READ, 0));
        APrvek->TxMemStrategy = tmsNone;
        break;
    default:
        break;
    }
    APrvek->GetFWParams(true);
}
