// The write run and the saving of persistent variables: the steps of a slot's write, the choice
// of the next step over the slots and passes, and the report of the gear that refused.
#include "devices/dali/DaliWriteMachine.h"

#include "devices/dali/DaliSearch.h"

#include "base/LanguageTexts.h"

namespace {

constexpr uint32_t FwdDone = 0xFF000000u;

} // namespace

void TDaliWriteMachine::Start()
{
    dali.SearchSHORT = 1;
    dali.SearchINDEX = dali.SearchCFG = dali.NewRqDaliCmd = 0;
    WriteTries.fill(0);
    WriteRefused = 0;
    dali.SetSearchState(0x10000);
    dali.DaliACMB2.AnalyseMem6();
    if (dali.DaliACMB2.Mem6Status == 3)
        dali.DaliACMB2.WriteToDevice();
}

void TDaliWriteMachine::Step()
{
    if (dali.AState >= 0x2200 && dali.AState <= 0x22FF)
        stepSave();
    else
        stepWrite();
}

void TDaliWriteMachine::reportRefused()
{
    if (!WriteRefused)
        return;
    QStringList addrs;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (WriteRefused >> i & 1)
            addrs << QStringLiteral("A%1").arg(i);
    dali.logLine(QStringLiteral("Write refused: ") + addrs.join(QStringLiteral(", ")));
    dali.DoShowReport(false, LngText(QStringLiteral("DALIConfig/WriteRefused")) + addrs.join(QStringLiteral(", ")),
                      LngText(QStringLiteral("DALIConfig/Title")), QString(), QString(),
                      LngText(QStringLiteral("DALIConfig/BtnCancel")));
}

void TDaliWriteMachine::keepWanted(int32_t slot)
{
    // Reading the groups back makes the gear's groups the wanted ones; a group the gear did not
    // take must stay wanted, so the slot still shows the change and the run tries it again.
    TDaliLamp &l = dali.Lamps[size_t(slot)];
    if (l.GroupsRead != WriteWanted[size_t(slot)]) {
        l.Groups = WriteWanted[size_t(slot)];
        l.StateAnalyse(true);
        dali.LampsChanged = true;
    }
}

// With forward batches (steps 0x20-0x3F): the slot's move or group change as one macro batch,
// then the slot looked at again. Without them, the step only picks the frame-by-frame path.
bool TDaliWriteMachine::batchStep(int32_t &slot, int32_t &step)
{
    if (!dali.HasRCType(3)) {
        const int32_t st = dali.GetLampSAState(slot);
        step = st == 1 ? 0x5F : st == 2 ? 0x10 : 0;
        if (step == 0)
            ++slot;
        return step != 0x10;
    }
    if (step == 0x20) {
        const int32_t st = dali.GetLampSAState(slot);
        if (st == 1 || st == 2) {
            dali.RCFWDCreateMakro(slot, st == 1 ? 4 : 5, 0);
            dali.RCFWDProcess(true);
            step = 0x21;
            return false;
        }
        ++slot;
        step = 0;
        return true;
    }
    if (dali.RCFWDProcess(true) != FwdDone)
        return false;
    // The batch is done: the slot is looked at again from step 0.
    keepWanted(slot);
    step = 0;
    return true;
}

// The frame of a frame-by-frame step: the move (0x10-0x13: DTR0, remove the old address, the
// new one through DTR0, check), the status query after it (0x14-0x17), a group change
// (0x60-0x7F) and the groups read back (0xC0, 0xC1); -1 for a step that sends nothing.
int32_t TDaliWriteMachine::frameOf(int32_t slot, int32_t step) const
{
    const TDaliLamp &l = dali.Lamps[size_t(slot)];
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
bool TDaliWriteMachine::frameStep(int32_t slot, int32_t &step)
{
    const int32_t rq = frameOf(slot, step);
    if (rq < 0)
        return false;
    dali.NewRqDaliCmd = rq;
    if (dali.sendIfNew() || !dali.lastHasResult())
        return false;
    if (step >= 0x10 && step <= 0x12) {
        ++step;
        return false;
    }
    if (step == 0x13) {
        dali.LampWriteSAFin(slot);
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
int32_t TDaliWriteMachine::nextSlot() const
{
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        const int32_t st = dali.GetLampSAState(i);
        if ((st == 1 || st == 2) && dali.Lamps[size_t(i)].BWDCollCount <= 0 && !(WriteRefused >> i & 1))
            return i;
    }
    return -1;
}

// A slot's write begins: its first step (0 when the slot has nothing to write or is given up).
int32_t TDaliWriteMachine::beginSlot(int32_t slot)
{
    const int32_t st = dali.GetLampSAState(slot);
    if (st != 1 && st != 2)
        return 0;
    // A gear that answers but keeps refusing the change is given up after a few passes and
    // reported, instead of being written for ever.
    if (++WriteTries[size_t(slot)] > WriteTriesMax) {
        WriteRefused |= uint64_t(1) << slot;
        return 0;
    }
    if (st == 1)
        dali.SetClearPerVarChanged(slot, 1);
    WriteWanted[size_t(slot)] = dali.Lamps[size_t(slot)].Groups;
    return dali.HasRCType(3) ? 0x20 : st == 1 ? 0x5F : 0x10;
}

// The next group whose membership differs after the step's group (0x5F: from group 0): add
// (0x60 + g) or remove (0x70 + g); 0xC0 (read the groups back) when none is left.
int32_t TDaliWriteMachine::nextGroupStep(int32_t slot, int32_t step) const
{
    const TDaliLamp &l = dali.Lamps[size_t(slot)];
    const int32_t from = step == 0x5F ? 0 : (step & 0x0F) + 1;
    const uint32_t diff = (l.Groups ^ l.GroupsRead) >> 8;
    int32_t g = from;
    while (g < 16 && !(diff >> g & 1))
        ++g;
    return g < 16 ? ((l.Groups >> (8 + g) & 1) ? 0x60 + g : 0x70 + g) : 0xC0;
}

// The step after a finished one, over the slots and passes; false when the run is over.
bool TDaliWriteMachine::nextStep(int32_t &slot, int32_t &step)
{
    for (int32_t guard = 0; guard < 200; ++guard) {
        if (slot > 63) {
            slot = nextSlot();
            if (slot < 0) {
                dali.SearchFinish(true);
                reportRefused();
                return false;
            }
            step = 0;
        }
        if (dali.Lamps[size_t(slot)].ShortAddr == 0) {
            ++slot;
            step = 0;
            continue;
        }
        if (step == 0) {
            step = beginSlot(slot);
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

void TDaliWriteMachine::stepWrite()
{
    int32_t slot = dali.AState >> 8 & 0xFF, step = dali.AState & 0xFF;
    bool advance = step == 0 || step == 0x5F || slot > 63;
    if (dali.Volny() && slot <= 63 && !advance)
        advance = (step >= 0x20 && step <= 0x3F) ? batchStep(slot, step) : frameStep(slot, step);
    if (advance && !nextStep(slot, step))
        return;
    dali.AState = 0x10000 | slot << 8 | step;
}

void TDaliWriteMachine::stepSave()
{
    if (!dali.Volny())
        return;
    if (dali.AState == 0x2200) {
        const int32_t i = dali.GetFirstPerVarChanged();
        dali.AState = i >= 0 ? 0x2280 + i : 0x22FF;
    }
    if (dali.AState >= 0x2280 && dali.AState <= 0x22BF) {
        const int32_t i = dali.AState & 0x7F;
        dali.NewRqDaliCmd = (2 * i + 1) * 256 + 0x22;
        if (dali.sendIfNew() || !dali.lastHasResult())
            return;
        int32_t next = -1;
        for (int32_t k = i + 1; k < DaliSlot::Group0 && next < 0; ++k)
            if (dali.SearchPerVarChanged >> k & 1)
                next = k;
        dali.AState = next >= 0 ? 0x2280 + next : 0x22C0;
        return;
    }
    if (dali.AState > 0x22BF)
        dali.SearchFinish(false);
}
