// One command or query and a slot's values: each kind of work a step of its own.
#include "devices/dali/DaliRequestMachine.h"

#include "devices/dali/DaliSearch.h"
#include "devices/dali/DaliTexts.h"

namespace {

// The result of RCFWDProcess that ends a batch; on any other value the batch states keep their low
// byte and come back on a later step.
constexpr uint32_t FwdDone = 0xFF000000u;

// The byte that goes in front of an opcode. Groups take the odd bytes from 0x81 on, so group 3
// gives 0x81 + 2 * 3 = 0x87. For a gear slot 0 means no address, and the callers end the run on
// it.
int32_t slotAddrByte(const TDaliLamp &l, int32_t slot, bool active)
{
    if (slot >= DaliSlot::Broadcast)
        return 0xFF;
    if (slot >= DaliSlot::Group0)
        return 0x81 + 2 * (slot - DaliSlot::Group0);
    return active ? l.GetActiveShortAddress() : l.ShortAddr;
}

} // namespace

void TDaliRequestMachine::Step()
{
    const int32_t a = dali.AState;
    if (a == 256)
        stepRequest();
    else if (a >= 0x20000 && a <= 0x5FFFF)
        stepValues();
    else if (a >= 0x60000 && a <= 0x6FFFF)
        stepValuesFwd();
    else if (a >= 0x70000 && a <= 0x7FFFF)
        stepBatch();
}

void TDaliRequestMachine::stepRequest()
{
    if (!dali.Volny() || dali.NewRqDaliCmd < 0)
        return;
    if (dali.sendIfNew())
        return;
    // Without a result the same 16-bit frame goes out again and the sequence does not move on.
    if (!dali.lastHasResult()) {
        dali.SendDaliCmd((uint32_t(dali.NewRqDaliCmd) & 0xFFFF) | 0x1000000, true);
        return;
    }
    // Bits 0-15 hold the frame, 16-21 the slot, and bit 24 asks for the checks after a move. Only
    // the low half goes on the bus, but the whole word is stored, so slot and flag survive from
    // frame to frame.
    const uint32_t rq = uint32_t(dali.NewRqDaliCmd);
    auto resend = [&](uint32_t next, int32_t progress) {
        dali.NewRqDaliCmd = int32_t(next);
        dali.SetProgress(progress, 0, 100, QStringLiteral("DALIConfig/Working"));
        dali.SendDaliCmd((next & 0xFFFF) | 0x1000000, true);
    };
    // Matches opcodes 0x60-0x7F sent to a short address; bit 3 picks the upper or lower eight
    // groups. 0x0565 is followed by 0x05C0, 0x056A by 0x05C1.
    if ((rq & 0x81E0) == 0x0160) {
        // A group change is followed by the query of the groups it touched.
        resend((rq & 0xFFFFFF00u) | ((rq & 0x08) ? 0xC1 : 0xC0), 50);
    } else if ((rq & 0x010081FE) == 0x010001C0) {
        // Puts 0 into DTR0 for the frame that follows. This frame carries no gear address, so the
        // kept upper half is what still names the slot.
        resend((rq & 0xFFFF0000u) | 0xA300, 70);
    } else if ((rq & 0x0100FFFF) == 0x0100A300) {
        // The address is taken from the slot's lamp because 0xA3 now stands in its place. Clearing
        // bit 24 ends the chain: slot 5 with address byte 0x0B turns 0x0105A300 into 0x00050B2D,
        // which matches none of these cases.
        const int32_t slot = int32_t(rq >> 16 & 0x3F);
        resend((rq & 0xFEFF0000u) + uint32_t(dali.Lamps[size_t(slot)].ShortAddr) * 256 + 0x2D, 80);
    } else if (dali.SearchCFG > 0) {
        // State 35 lies outside this machine's states, so the addressing run goes on elsewhere.
        dali.SearchSHORT = dali.SearchINDEX = dali.SearchINITSA = dali.NewRqDaliCmd = 0;
        dali.AState = 35;
    } else {
        dali.SetProgress(100, 0, 100, QStringLiteral(" "));
        dali.NewRqDaliCmd = -1;
        dali.DaliCmd[2] = 0xFF;
        dali.SearchFinish(true);
    }
}

void TDaliRequestMachine::stepValues()
{
    // The kind tells which frame is due: 5 and 4 load DTR0, 3 announces the device type, 2 sends
    // the opcode. Writing 0xE3 passes through 5, 3, 2 and writing 0x2D through 4, 2. Opcode 0
    // means that no value has been chosen yet.
    const int32_t kind = dali.AState >> 16 & 0xFF, slot = dali.AState >> 8 & 0x7F, op = dali.AState & 0xFF;
    if (!dali.Volny())
        return;
    const bool slotOk = slot <= DaliSlot::Broadcast;
    TDaliLamp &l = dali.Lamps[size_t(std::min(slot, DaliSlot::Broadcast))];
    const int32_t addr = slotOk ? slotAddrByte(l, slot, false) : 0;
    if (op != 0) {
        // These two opcodes fall back to device type 6 while the type kept under 0x99 reads 0.
        int32_t dt = int32_t(l.Values[0x99] & 0xFF);
        if (dt < 1 && (op == 0xE3 || op == 0xEE))
            dt = 6;
        const int32_t v = int32_t(l.Values[size_t(op)] & 0xFF);
        dali.NewRqDaliCmd = kind >= 4 ? 0xA300 + v : kind == 3 ? 0xC100 + dt : addr * 256 + op;
        if (dali.sendIfNew())
            return;
        if (!dali.lastHasResult())
            return;
        if (kind >= 4) {
            dali.AState -= 0x20000; // DTR0 is set: on to the frame (kind 2) or the device type first (3)
            return;
        }
        if (kind == 3) {
            dali.AState -= 0x10000;
            return;
        }
    }
    if (!slotOk || addr == 0) {
        dali.SearchFinish(true);
        return;
    }
    dali.ResetLastCmd(0);
    int32_t next = -1;
    // The search only moves upward from the opcode just done, so a mark that is still set cannot
    // make the run loop.
    for (int32_t o = op + 1; o <= 0xFF && next < 0; ++o)
        if (l.Values[size_t(o)] & (DaliValue::ToRead | DaliValue::ToWrite))
            next = o;
    if (next < 0) {
        dali.SearchFinish(true);
        return;
    }
    dali.SetProgress(next * 100 / 255, 0, 100, QStringLiteral("DALIConfig/Reading"));
    dali.NewRqDaliCmd = 0;
    const bool ext = next >= 0xE0 && next <= 0xFE;
    int32_t k = ext ? 3 : 2;
    if (l.Values[size_t(next)] & DaliValue::ToWrite) {
        dali.SetClearPerVarChanged(slot, 1);
        if (next >= 0x2A && next <= 0x4F)
            k = 4;
        else if (next == 0xE3 || next == 0xE4)
            k = 5;
    }
    // Only the state is set here; the frame follows on a later step. Writing 0x2D for slot 5 gives
    // 0x4052D.
    dali.AState = k << 16 | slot << 8 | next;
}

// Writes come first: one value that is carried by DTR0 per batch; true when a batch was started.
bool TDaliRequestMachine::writeValueFwd(int32_t slot, int32_t addr, int32_t dt)
{
    TDaliLamp &l = dali.Lamps[size_t(slot)];
    for (int32_t o = 1; o <= 0xFF; ++o) {
        if (!(l.Values[size_t(o)] & DaliValue::ToWrite))
            continue;
        const int32_t d = (o == 0xE3 && dt < 1) ? 6 : dt;
        // Group and broadcast slots come with dt -1; the max keeps the sign out of the upper bits.
        const uint32_t attr = DaliCmdAttributes(uint32_t(addr) << 8 | uint32_t(o) | uint32_t(std::max(d, 0)) << 16, d);
        if (!(attr & DaliAttr::UsesDtr))
            continue;
        // Device type in bits 16-23 over the opcode, the value in bits 16-23 of the data word:
        // 0xE3 with type 6 and value 2 gives 0x0600E3 plus attribute bits, and 0x020000 plus the
        // query from bit 24 up.
        const uint32_t cmd = (attr & 0x0E000000u) + uint32_t(o) + (d > 0 ? uint32_t(d) * 65536 : 0);
        const uint32_t data = (l.Values[size_t(o)] & 0xFF) * 65536 + (attr & DaliAttr::QueryMask) * 16777216;
        // The mark goes with the batch: the read-back brings the value in again.
        l.Values[size_t(o)] &= ~DaliValue::ToWrite;
        dali.RCFWDCreate(slot, 0, cmd, data);
        dali.RCFWDProcess(true);
        dali.AState = (dali.AState & ~0xFF) | o;
        dali.SetProgress(o * 100 / 255, 0, 100, QStringLiteral("DALIConfig/Writing"));
        return true;
    }
    return false;
}

void TDaliRequestMachine::stepValuesFwd()
{
    if (!dali.Volny())
        return;
    // A nonzero low byte means a batch is under way. Once it is done the same step looks for the
    // next work, so writes and reads follow in rounds until no usable mark is left.
    if (dali.AState & 0xFF) {
        if (dali.RCFWDProcess(true) != FwdDone)
            return;
        dali.AState &= ~0xFF;
    }
    const int32_t slot = dali.AState >> 8 & 0x7F;
    if (slot > DaliSlot::Broadcast) {
        dali.SearchFinish(true);
        return;
    }
    TDaliLamp &l = dali.Lamps[size_t(slot)];
    const int32_t addr = slotAddrByte(l, slot, true);
    const int32_t dt = slot < DaliSlot::Group0 ? l.GetDeviceType() : -1;
    if (addr == 0) {
        dali.SearchFinish(true);
        return;
    }
    if (writeValueFwd(slot, addr, dt))
        return;
    // Then reads: a standard read set when it covers most of them, else up to 4 queries.
    std::vector<int32_t> list, extra;
    int32_t inStandard = 0;
    for (int32_t o = 1; o <= 0xFF; ++o) {
        if (!(l.Values[size_t(o)] & DaliValue::ToRead))
            continue;
        if (!(DaliCmdAttributes(uint32_t(addr) << 8 | uint32_t(o), dt) & DaliAttr::Query))
            continue;
        // Four opcodes are the limit because they travel as the bytes of one 32-bit word, the
        // first in the lowest byte.
        if (list.size() < 4)
            list.push_back(o);
        if (dali.RCFWDMakroReadTableIndex(o) >= 0)
            ++inStandard;
        else if (extra.size() < 4)
            extra.push_back(o);
    }
    if (list.empty()) {
        dali.SearchFinish(true);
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
    // A plain list carries four queries, so the standard set pays off from five on. With two
    // extras the descriptor is 0x20000003.
    if (inStandard > 4) {
        dali.RCFWDCreateMakro(slot, 3 | uint32_t(extra.size()) << 28, pack(extra));
        for (int32_t i = 0; i < 12; ++i)
            l.Values[size_t(dali.RCFWDMakroReadTable(i))] &= ~DaliValue::ToRead;
        unmark(extra);
        dali.RCFWDProcess(true);
        // Here the low byte is only tested against zero; 0x97 just marks the batch as running.
        dali.AState = (dali.AState & ~0xFF) | 0x97;
        dali.SetProgress(int32_t(extra.size()) * 100 / 255, 0, 100, QStringLiteral("DALIConfig/Writing"));
    } else {
        // Queries beyond the first four keep their marks and go into a later batch.
        dali.RCFWDCreateMakro(slot, uint32_t(list.size()) << 28, pack(list));
        unmark(list);
        dali.RCFWDProcess(true);
        dali.AState = (dali.AState & ~0xFF) | list.front();
        dali.SetProgress(int32_t(extra.size()) * 100 / 255, 0, 100, QStringLiteral("DALIConfig/Reading"));
    }
}

void TDaliRequestMachine::stepBatch()
{
    if (!dali.Volny())
        return;
    // Unlike the value states, this one looks for no further work: when the batch is done, or the
    // low byte is already 0, the run ends.
    if (dali.AState & 0xFF) {
        if (dali.RCFWDProcess(true) != FwdDone)
            return;
        dali.AState &= ~0xFF;
    }
    dali.SearchFinish(true);
}
