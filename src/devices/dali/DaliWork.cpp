// The work the installer prepares in the DALI window, as states of the commissioning machine:
// one command or query, reading and writing a slot's values (frame by frame or in forward
// batches), writing the changed addresses and groups of all lamps, saving persistent variables,
// and flashing a lamp (by the driver or timed here).
#include "devices/dali/DaliFlashCfg.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/DaliTexts.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Object.h"

namespace {

constexpr uint32_t FwdDone = 0xFF000000u;

double msSince(TDateTime t) { return (Now() - t) * 86400000.0; }

} // namespace

bool TDALISEARCH::sendIfNew()
{
    const uint32_t last = uint32_t(DaliCmd[1] & 0xFF) << 8 | uint32_t(DaliCmd[2] & 0xFF);
    if (((last ^ uint32_t(NewRqDaliCmd)) & 0xFFFF) == 0)
        return false;
    SetProgress(25, 0, 100, QStringLiteral("DALIConfig/Working"));
    SendDaliCmd((uint32_t(NewRqDaliCmd) & 0xFFFF) | 0x1000000, true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// One command or query (state 256)

void TDALISEARCH::stepRequest()
{
    if (!Volny() || NewRqDaliCmd < 0)
        return;
    if (sendIfNew())
        return;
    if (!lastHasResult()) {
        SendDaliCmd((uint32_t(NewRqDaliCmd) & 0xFFFF) | 0x1000000, true);
        return;
    }
    const uint32_t rq = uint32_t(NewRqDaliCmd);
    auto resend = [&](uint32_t next, int32_t progress) {
        NewRqDaliCmd = int32_t(next);
        SetProgress(progress, 0, 100, QStringLiteral("DALIConfig/Working"));
        SendDaliCmd((next & 0xFFFF) | 0x1000000, true);
    };
    if ((rq & 0x81E0) == 0x0160) {
        // A group change is followed by the query of the groups it touched.
        resend((rq & 0xFFFFFF00u) | ((rq & 0x08) ? 0xC1 : 0xC0), 50);
    } else if ((rq & 0x010081FE) == 0x010001C0) {
        resend((rq & 0xFFFF0000u) | 0xA300, 70);
    } else if ((rq & 0x0100FFFF) == 0x0100A300) {
        const int32_t slot = int32_t(rq >> 16 & 0x3F);
        resend((rq & 0xFEFF0000u) + uint32_t(Lamps[size_t(slot)].ShortAddr) * 256 + 0x2D, 80);
    } else if (SearchCFG > 0) {
        SearchSHORT = SearchINDEX = SearchINITSA = NewRqDaliCmd = 0;
        AState = 35;
    } else {
        SetProgress(100, 0, 100, QStringLiteral(" "));
        NewRqDaliCmd = -1;
        DaliCmd[2] = 0xFF;
        SearchFinish(true);
    }
}

// ---------------------------------------------------------------------------------------------
// A slot's values (states 0x20000-0x5FFFF frame by frame, 0x60000-0x6FFFF in forward batches,
// 0x70000-0x7FFFF a batch the window prepared)

namespace {

int32_t slotAddrByte(const TDaliLamp &l, int32_t slot, bool active)
{
    if (slot >= DaliSlot::Broadcast)
        return 0xFF;
    if (slot >= DaliSlot::Group0)
        return 0x81 + 2 * (slot - DaliSlot::Group0);
    return active ? l.GetActiveShortAddress() : l.ShortAddr;
}

} // namespace

void TDALISEARCH::stepValues()
{
    const int32_t kind = AState >> 16 & 0xFF, slot = AState >> 8 & 0x7F, op = AState & 0xFF;
    if (!Volny())
        return;
    const bool slotOk = slot <= DaliSlot::Broadcast;
    TDaliLamp &l = Lamps[size_t(std::min(slot, DaliSlot::Broadcast))];
    const int32_t addr = slotOk ? slotAddrByte(l, slot, false) : 0;
    if (op != 0) {
        int32_t dt = int32_t(l.Values[0x99] & 0xFF);
        if (dt < 1 && (op == 0xE3 || op == 0xEE))
            dt = 6;
        const int32_t v = int32_t(l.Values[size_t(op)] & 0xFF);
        NewRqDaliCmd = kind >= 4 ? 0xA300 + v : kind == 3 ? 0xC100 + dt : addr * 256 + op;
        if (sendIfNew())
            return;
        if (!lastHasResult())
            return;
        if (kind >= 4) {
            AState -= 0x20000; // DTR0 is set: on to the frame (kind 2) or the device type first (3)
            return;
        }
        if (kind == 3) {
            AState -= 0x10000;
            return;
        }
    }
    if (!slotOk || addr == 0) {
        SearchFinish(true);
        return;
    }
    ResetLastCmd(0);
    int32_t next = -1;
    for (int32_t o = op + 1; o <= 0xFF && next < 0; ++o)
        if (l.Values[size_t(o)] & (DaliValue::ToRead | DaliValue::ToWrite))
            next = o;
    if (next < 0) {
        SearchFinish(true);
        return;
    }
    SetProgress(next * 100 / 255, 0, 100, QStringLiteral("DALIConfig/Reading"));
    NewRqDaliCmd = 0;
    const bool ext = next >= 0xE0 && next <= 0xFE;
    int32_t k = ext ? 3 : 2;
    if (l.Values[size_t(next)] & DaliValue::ToWrite) {
        SetClearPerVarChanged(slot, 1);
        if (next >= 0x2A && next <= 0x4F)
            k = 4;
        else if (next == 0xE3 || next == 0xE4)
            k = 5;
    }
    AState = k << 16 | slot << 8 | next;
}

void TDALISEARCH::stepValuesFwd()
{
    if (!Volny())
        return;
    if (AState & 0xFF) {
        if (RCFWDProcess(true) != FwdDone)
            return;
        AState &= ~0xFF;
    }
    const int32_t slot = AState >> 8 & 0x7F;
    if (slot > DaliSlot::Broadcast) {
        SearchFinish(true);
        return;
    }
    TDaliLamp &l = Lamps[size_t(slot)];
    const int32_t addr = slotAddrByte(l, slot, true);
    const int32_t dt = slot < DaliSlot::Group0 ? l.GetDeviceType() : -1;
    if (addr == 0) {
        SearchFinish(true);
        return;
    }
    // Writes first: one value that is carried by DTR0 per batch.
    for (int32_t o = 1; o <= 0xFF; ++o) {
        if (!(l.Values[size_t(o)] & DaliValue::ToWrite))
            continue;
        const int32_t d = (o == 0xE3 && dt < 1) ? 6 : dt;
        const uint32_t attr = DaliCmdAttributes(uint32_t(addr) << 8 | uint32_t(o) | uint32_t(std::max(d, 0)) << 16, d);
        if (!(attr & DaliAttr::UsesDtr))
            continue;
        const uint32_t cmd = (attr & 0x0E000000u) + uint32_t(o) + (d > 0 ? uint32_t(d) * 65536 : 0);
        const uint32_t data = (l.Values[size_t(o)] & 0xFF) * 65536 + (attr & DaliAttr::QueryMask) * 16777216;
        // The mark goes with the batch: the read-back brings the value in again.
        l.Values[size_t(o)] &= ~DaliValue::ToWrite;
        RCFWDCreate(slot, 0, cmd, data);
        RCFWDProcess(true);
        AState = (AState & ~0xFF) | o;
        SetProgress(o * 100 / 255, 0, 100, QStringLiteral("DALIConfig/Writing"));
        return;
    }
    // Then reads: a standard read set when it covers most of them, else up to 4 queries.
    std::vector<int32_t> list, extra;
    int32_t inStandard = 0;
    for (int32_t o = 1; o <= 0xFF; ++o) {
        if (!(l.Values[size_t(o)] & DaliValue::ToRead))
            continue;
        if (!(DaliCmdAttributes(uint32_t(addr) << 8 | uint32_t(o), dt) & DaliAttr::Query))
            continue;
        if (list.size() < 4)
            list.push_back(o);
        if (RCFWDMakroReadTableIndex(o) >= 0)
            ++inStandard;
        else if (extra.size() < 4)
            extra.push_back(o);
    }
    if (list.empty()) {
        SearchFinish(true);
        return;
    }
    auto pack = [](const std::vector<int32_t> &ops) {
        uint32_t w = 0;
        for (size_t k = 0; k < ops.size(); ++k)
            w |= uint32_t(ops[k]) << (8 * k);
        return w;
    };
    // The marks of the queries put into the batch are taken off now, so that a query whose
    // answer collides is not asked again and again.
    auto unmark = [&](const std::vector<int32_t> &ops) {
        for (int32_t o : ops)
            l.Values[size_t(o)] &= ~DaliValue::ToRead;
    };
    if (inStandard > 4) {
        RCFWDCreateMakro(slot, 3 | uint32_t(extra.size()) << 28, pack(extra));
        for (int32_t i = 0; i < 12; ++i)
            l.Values[size_t(RCFWDMakroReadTable(i))] &= ~DaliValue::ToRead;
        unmark(extra);
        RCFWDProcess(true);
        AState = (AState & ~0xFF) | 0x97;
        SetProgress(int32_t(extra.size()) * 100 / 255, 0, 100, QStringLiteral("DALIConfig/Writing"));
    } else {
        RCFWDCreateMakro(slot, uint32_t(list.size()) << 28, pack(list));
        unmark(list);
        RCFWDProcess(true);
        AState = (AState & ~0xFF) | list.front();
        SetProgress(int32_t(extra.size()) * 100 / 255, 0, 100, QStringLiteral("DALIConfig/Reading"));
    }
}

void TDALISEARCH::stepBatch()
{
    if (!Volny())
        return;
    if (AState & 0xFF) {
        if (RCFWDProcess(true) != FwdDone)
            return;
        AState &= ~0xFF;
    }
    SearchFinish(true);
}

// ---------------------------------------------------------------------------------------------
// Writing the changed addresses and groups of all lamps (state 0x10000: bits 8-15 slot, 0-7 step)

void TDALISEARCH::reportRefused()
{
    if (!WriteRefused)
        return;
    QStringList addrs;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (WriteRefused >> i & 1)
            addrs << QStringLiteral("A%1").arg(i);
    logLine(QStringLiteral("Write refused: ") + addrs.join(QStringLiteral(", ")));
    DoShowReport(false, LngText(QStringLiteral("DALIConfig/WriteRefused")) + addrs.join(QStringLiteral(", ")),
                 LngText(QStringLiteral("DALIConfig/Title")), QString(), QString(),
                 LngText(QStringLiteral("DALIConfig/BtnCancel")));
}

void TDALISEARCH::keepWanted(int32_t slot)
{
    // Reading the groups back makes the gear's groups the wanted ones; a group the gear did not
    // take must stay wanted, so the slot still shows the change and the run tries it again.
    TDaliLamp &l = Lamps[size_t(slot)];
    if (l.GroupsRead != WriteWanted[size_t(slot)]) {
        l.Groups = WriteWanted[size_t(slot)];
        l.StateAnalyse(true);
        LampsChanged = true;
    }
}

// With forward batches (steps 0x20-0x3F): the slot's move or group change as one macro batch,
// then the slot looked at again. Without them, the step only picks the frame-by-frame path.
bool TDALISEARCH::writeBatchStep(int32_t &slot, int32_t &step)
{
    if (!HasRCType(3)) {
        const int32_t st = GetLampSAState(slot);
        step = st == 1 ? 0x5F : st == 2 ? 0x10 : 0;
        if (step == 0)
            ++slot;
        return step != 0x10;
    }
    if (step == 0x20) {
        const int32_t st = GetLampSAState(slot);
        if (st == 1 || st == 2) {
            RCFWDCreateMakro(slot, st == 1 ? 4 : 5, 0);
            RCFWDProcess(true);
            step = 0x21;
            return false;
        }
        ++slot;
        step = 0;
        return true;
    }
    if (RCFWDProcess(true) != FwdDone)
        return false;
    // The batch is done: the slot is looked at again from step 0.
    keepWanted(slot);
    step = 0;
    return true;
}

// The frame of a frame-by-frame step: the move (0x10-0x13: DTR0, remove the old address, the
// new one through DTR0, check), the status query after it (0x14-0x17), a group change
// (0x60-0x7F) and the groups read back (0xC0, 0xC1); -1 for a step that sends nothing.
int32_t TDALISEARCH::writeFrame(int32_t slot, int32_t step) const
{
    const TDaliLamp &l = Lamps[size_t(slot)];
    if (step == 0x10)
        return 0xA3FF;
    if (step == 0x11)
        return l.ShortAddr * 256 + 0x80;
    if (step == 0x12)
        return 0xA300 + l.ShortAddr;
    if (step == 0x13)
        return l.OldShortAddr * 256 + 0x80;
    if (step >= 0x14 && step <= 0x17)
        return l.ShortAddr * 256 + 0x90;
    if ((step >= 0x60 && step <= 0x7F) || step == 0xC0 || step == 0xC1)
        return l.GetActiveShortAddress() * 256 + step;
    return -1;
}

// One frame-by-frame step: its frame sent, and once answered the step after it; true when the
// slot's next step is to be chosen.
bool TDALISEARCH::writeFrameStep(int32_t slot, int32_t &step)
{
    const int32_t rq = writeFrame(slot, step);
    if (rq < 0)
        return false;
    NewRqDaliCmd = rq;
    if (sendIfNew() || !lastHasResult())
        return false;
    if (step >= 0x10 && step <= 0x12) {
        ++step;
        return false;
    }
    if (step == 0x13) {
        LampWriteSAFin(slot);
        step = 0x14;
        return false;
    }
    if (step >= 0x14 && step <= 0x17) {
        step = 0x5F;
        return true;
    }
    if (step == 0xC1)
        keepWanted(slot);
    return true;
}

// A new pass over the lamps whose change has not taken yet: the first of them, -1 none.
int32_t TDALISEARCH::nextWriteSlot() const
{
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        const int32_t st = GetLampSAState(i);
        if ((st == 1 || st == 2) && Lamps[size_t(i)].BWDCollCount <= 0 && !(WriteRefused >> i & 1))
            return i;
    }
    return -1;
}

// A slot's write begins: its first step (0 when the slot has nothing to write or is given up).
int32_t TDALISEARCH::writeBegin(int32_t slot)
{
    const int32_t st = GetLampSAState(slot);
    if (st != 1 && st != 2)
        return 0;
    // A gear that answers but keeps refusing the change is given up after a few passes and
    // reported, instead of being written for ever.
    if (++WriteTries[size_t(slot)] > WriteTriesMax) {
        WriteRefused |= uint64_t(1) << slot;
        return 0;
    }
    if (st == 1)
        SetClearPerVarChanged(slot, 1);
    WriteWanted[size_t(slot)] = Lamps[size_t(slot)].Groups;
    return HasRCType(3) ? 0x20 : st == 1 ? 0x5F : 0x10;
}

// The next group whose membership differs after the step's group (0x5F: from group 0): add
// (0x60 + g) or remove (0x70 + g); 0xC0 (read the groups back) when none is left.
int32_t TDALISEARCH::nextGroupStep(int32_t slot, int32_t step) const
{
    const TDaliLamp &l = Lamps[size_t(slot)];
    const int32_t from = step == 0x5F ? 0 : (step & 0x0F) + 1;
    const uint32_t diff = (l.Groups ^ l.GroupsRead) >> 8;
    int32_t g = from;
    while (g < 16 && !(diff >> g & 1))
        ++g;
    return g < 16 ? ((l.Groups >> (8 + g) & 1) ? 0x60 + g : 0x70 + g) : 0xC0;
}

// The step after a finished one, over the slots and passes; false when the run is over.
bool TDALISEARCH::writeAdvance(int32_t &slot, int32_t &step)
{
    for (int32_t guard = 0; guard < 200; ++guard) {
        if (slot > 63) {
            slot = nextWriteSlot();
            if (slot < 0) {
                SearchFinish(true);
                reportRefused();
                return false;
            }
            step = 0;
        }
        if (Lamps[size_t(slot)].ShortAddr == 0) {
            ++slot;
            step = 0;
            continue;
        }
        if (step == 0) {
            step = writeBegin(slot);
            if (step == 0) {
                ++slot;
                continue;
            }
            if (step != 0x5F)
                break;
        }
        if (step >= 0x10 && step <= 0x3F)
            break;
        if (step <= 0x7F) {
            step = nextGroupStep(slot, step);
            break;
        }
        if (step == 0xC0) {
            step = 0xC1;
            break;
        }
        ++slot;
        step = 0;
    }
    return true;
}

void TDALISEARCH::stepWrite()
{
    int32_t slot = AState >> 8 & 0xFF, step = AState & 0xFF;
    bool advance = step == 0 || step == 0x5F || slot > 63;
    if (Volny() && slot <= 63 && !advance)
        advance = (step >= 0x20 && step <= 0x3F) ? writeBatchStep(slot, step) : writeFrameStep(slot, step);
    if (advance && !writeAdvance(slot, step))
        return;
    AState = 0x10000 | slot << 8 | step;
}

// ---------------------------------------------------------------------------------------------
// Saving persistent variables (state 0x2200; 0x2280 + i for lamp i)

void TDALISEARCH::stepSave()
{
    if (!Volny())
        return;
    if (AState == 0x2200) {
        const int32_t i = GetFirstPerVarChanged();
        AState = i >= 0 ? 0x2280 + i : 0x22FF;
    }
    if (AState >= 0x2280 && AState <= 0x22BF) {
        const int32_t i = AState & 0x7F;
        NewRqDaliCmd = (2 * i + 1) * 256 + 0x22;
        if (sendIfNew() || !lastHasResult())
            return;
        int32_t next = -1;
        for (int32_t k = i + 1; k < DaliSlot::Group0 && next < 0; ++k)
            if (SearchPerVarChanged >> k & 1)
                next = k;
        AState = next >= 0 ? 0x2280 + next : 0x22C0;
        return;
    }
    if (AState > 0x22BF)
        SearchFinish(false);
}

// ---------------------------------------------------------------------------------------------
// Flashing (states 0x400-0x4FF)

uint16_t TDALISEARCH::ConvertARCtoFWD(int32_t code, uint32_t addressWord)
{
    const uint32_t addr = (addressWord >> 9 & 0x7F) * 2;
    switch (code) {
    case 1:
        return uint16_t((addr + 1) << 8 | 0x00);
    case 2:
        return uint16_t((addr + 1) << 8 | 0x06);
    case 3:
        return uint16_t((addr + 1) << 8 | 0x05);
    default:
        return uint16_t(addr << 8 | uint32_t(code & 0xFF));
    }
}

void TDALISEARCH::RCFLASHClear()
{
    RCFlash_FlashingState = 0;
    RCFlashData = {0, 0, 0};
}

int32_t TDALISEARCH::RCFLASHCmd(int32_t nFlashCmd, int32_t nAdvance)
{
    // A zero frame is DIRECT ARC POWER 0 to A0: valid when the marker comes separately.
    if (nFlashCmd < 0 || (nFlashCmd == 0 && nAdvance <= 0))
        return AState;
    const uint32_t frame = uint32_t(nFlashCmd | (nAdvance > 0 ? nAdvance : 0)) & 0xFFFF;
    const uint32_t marker = uint32_t(nAdvance > 0 ? nAdvance : nFlashCmd);
    int32_t code = 256;
    if (!(frame & 0x100))
        code = int32_t(frame & 0xFF);
    else if ((frame & 0xFF) == 0x00)
        code = 1;
    else if ((frame & 0xFF) == 0x05)
        code = 3;
    else if ((frame & 0xFF) == 0x06)
        code = 2;
    if (!(marker & 0x40000000)) {
        SetSearchStateWithCmd(256, int32_t(frame));
        return AState;
    }
    uint32_t w0 = (DaliFlashCfgWord0() & ~0xFF00u) | (frame & 0xFE00) | 0xC00000;
    uint32_t w1 = DaliFlashCfgWord1();
    const uint32_t kind = marker >> 24 & 0x7F;
    if (kind == 0x40) {
        w0 = uint32_t(code & 0xFF) + (frame & 0xFE00) + 0xC00000;
        w1 = uint32_t(code & 0xFF) * 257;
    } else if (kind == 0x42) {
        w0 = (w0 & ~0xFFu) | uint32_t(code & 0xFF);
    }
    RCFlashData[1] = w0;
    RCFlashData[2] = w1;
    RCFlashTime = Now();
    SetSearchStateWithCmd(0x400, 0);
    return AState;
}

void TDALISEARCH::RCFLASHReceive(uint8_t selector, uint32_t low, uint32_t high)
{
    if (selector != 0 || RCType != 4)
        return;
    RCFlashTime = Now();
    if ((RCFlashData[0] & 0xFFE0) == 0x84E0) {
        RCFlashData[0] &= ~0xE0u;
        RCFlashTime = Now() - 10.0 / 86400.0; // the first status request goes out at once
    }
    RCFlashData[1] = low;
    RCFlashData[2] = high;
    RCFlash_FlashingState = low;
}

void TDALISEARCH::stepFlash()
{
    if (AState == 0x400) {
        if (isDaliDrvWithRCFLASH()) {
            RCSetType(0x84, 0);
            RCFlashData[0] = RCFWDNewSendIndex(0xC084E0, true);
            RCFlash_FlashingState = RCFlashData[1];
            RCFlashTime = Now();
            AState = 0x401;
        } else {
            if (RCFlash_FlashingState == 0)
                RCFlash_FlashingState = RCFlashData[1];
            AState = 0x480;
        }
        return;
    }
    if (!Volny())
        return;
    if (AState == 0x401) {
        if ((RCFlashData[0] & 0xFFE0) == 0x84E0) {
            SendCmdExt(-1, RCFlashData);
        } else if (RCFlash_FlashingState != 0) {
            if (msSince(RCFlashTime) > 4000.0) {
                RCFlashData[0] = 0xDE;
                SendCmdExt(-1, RCFlashData);
            }
        } else {
            SearchFinish(false);
        }
    } else if (AState == 0x480) {
        FlashingTmsAction();
        if (RCFlash_FlashingState == 0)
            SearchFinish(false);
    }
}

void TDALISEARCH::FlashingTmsAction()
{
    const uint32_t s = RCFlash_FlashingState, w = RCFlashData[1], w1 = RCFlashData[2];
    if (s == 0)
        return;
    auto level = [&](int32_t code, int32_t progress) {
        NewRqDaliCmd = ConvertARCtoFWD(code, s);
        return DaliRqStep(0x17, progress) > 0;
    };
    if ((s ^ w) & 0xFE00) {
        // A flash for another address replaces the running one, which ends at its final level.
        if (level(int32_t(s & 0xFF), 10))
            RCFlash_FlashingState = w;
        return;
    }
    uint32_t next = 0;
    if (w < 0x1000000) {
        if (!level(int32_t(s & 0xFF), 90))
            return;
        next = 0;
    } else if (w & 0x400000) {
        const bool first = w & 0x800000;
        if (!level(int32_t(first ? w1 & 0xFF : w1 >> 8 & 0xFF), first ? 20 : 50))
            return;
        next = w - 0x400000;
    } else {
        if (msSince(RCFlashTime) <= double(w1 >> 16 & 0x3FFF))
            return;
        next = w - 0x400000;
    }
    RCFlashData[1] = next;
    RCFlash_FlashingState = next;
    RCFlashTime = Now();
}
