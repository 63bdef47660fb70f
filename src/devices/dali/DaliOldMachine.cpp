/*
 * Configures DALI lamps through one device channel with a state machine that is polled rather than
 * blocking. Each call of Step first digests a reply into Bus, then lets the handler for Bus.AState
 * pick a command if the channel is free, and finally hands that command to the channel. The
 * actions that start bus work only set AState and the search fields, so the work itself happens
 * over later steps and ends in the idle state 1. Lamp records are loaded from the element's
 * configuration at construction and go back there through SaveRecords. Closing has its own
 * sequence, BeginClose followed by repeated CloseStep calls, during which the normal states stand
 * still.
 */
#include "devices/dali/DaliOldMachine.h"

#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/SubChannel.h"

namespace {

// Separates the lamp name from the stored values inside one record text, so SaveRecords and
// LoadRecords must use the same string.
const QString StateTag = QStringLiteral("\t #STATE=");
// Lamp slot i is stored under code -100 - i, so slot 5 has code -105.
constexpr int32_t FirstRecordCode = -100;

// Keeps only the low byte, so flag bits above a lamp value are dropped when it is printed or
// saved.
QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

QString stepText(int32_t index) { return QStringLiteral("%1 / 64").arg(index); }

// The slot a frame's address byte stands for: a short address, a group, broadcast; -1 none.
int32_t slotOfAddr(int32_t a)
{
    // Odd bytes below 0x80 are short addresses: 0x0B gives slot 5.
    if ((a & 0x81) == 1)
        return a >> 1;
    // Odd bytes from 0x81 to 0x9F are groups: 0x83 >> 1 is 0x41, whose low four bits give group 1.
    if (a >= 0x81 && a <= 0x9F && (a & 1))
        return DaliSlot::Group0 + (a >> 1 & 0x0F);
    if (a == 0xFF)
        return DaliSlot::Broadcast;
    return -1;
}

// Inverse of slotOfAddr for groups and broadcast, so the third group slot gives 0x85. A lamp slot
// returns its stored address byte, which is 0 for an empty record; stepValues takes that 0 as a
// reason to finish.
int32_t addrOfSlot(const TDaliLamp &l, int32_t slot)
{
    if (slot >= DaliSlot::Broadcast)
        return 0xFF;
    if (slot >= DaliSlot::Group0)
        return 0x81 + 2 * (slot - DaliSlot::Group0);
    return l.ShortAddr;
}

} // namespace

TDaliOldMachine::TDaliOldMachine(TZRF8Element *element, bool online)
    : Bus(element, false), Prvek(element), Online(online)
{
    // The older window knows nothing of the driver's reply cache or batches.
    Bus.SetDrvParams(0, 0);
    // The first object of the element is the channel used for all commands and replies. Without an
    // element it stays null, and Step then returns at once.
    Channel = element ? element->Objects : nullptr;
    Bus.DaliACObject = Channel;
    Bus.AState = 1;
    // Starts the silence clock now, so the 30 and 120 second limits in Step count from
    // construction.
    Bus.LastRxTime = Now();
    Bus.SearchPerVarChanged = 0;
    LoadRecords();
    ReadChannelDA();
}

// ---------------------------------------------------------------------------------------------
// Records

void TDaliOldMachine::LampRecordClearOld(TDaliLamp &l, int32_t slot)
{
    // A ShortAddr of 0 marks the slot as empty throughout the class. Group memberships sit in bits
    // 8 to 23, which is why a group slot gets its own bit by subtracting 56 (slot 65 gives bit 9)
    // and broadcast gets all sixteen.
    l.clear();
    l.index = slot;
    l.ShortAddr = 0;
    l.ConfigState = 0;
    l.Name.clear();
    l.Values.fill(0);
    l.Groups = l.GroupsRead = 0;
    if (slot == DaliSlot::Broadcast)
        l.Groups = l.GroupsRead = 0xFFFF00;
    else if (slot >= DaliSlot::Group0)
        l.Groups = l.GroupsRead = 1u << (slot - 56);
}

void TDaliOldMachine::LoadRecords()
{
    // All slots are reset first, so a slot without a stored record, or an element without
    // configuration, still has a defined empty state.
    for (int32_t i = 0; i < DaliSlot::Count; ++i)
        LampRecordClearOld(Bus.Lamps[size_t(i)], i);
    if (!Prvek || !Prvek->CfgPlus)
        return;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        const int32_t code = FirstRecordCode - i;
        if (!Prvek->CfgPlus->CodeExists(code))
            continue;
        TDaliLamp &l = Bus.Lamps[size_t(i)];
        const uint32_t v = uint32_t(Prvek->CfgPlus->GetValue(code));
        const QString text = Prvek->CfgPlus->GetText(code);
        // The record number packs the address byte in bits 0 to 7, the groups in bits 8 to 23 and
        // ConfigState from bit 24. Wanted and read groups start out equal, so nothing counts as
        // changed after loading.
        l.ShortAddr = uint8_t(v & 0xFF);
        l.ConfigState = uint8_t(v >> 24 & 0x0F);
        l.Groups = l.GroupsRead = v & 0xFFFF00;
        const qsizetype tag = text.indexOf(StateTag);
        l.Name = tag < 0 ? text : text.left(tag);
        if (tag < 0)
            continue;
        const QString pairs = text.mid(tag + StateTag.size());
        // Each value takes four hex digits, opcode then value: "9906" sets Values[0x99] to 6 with
        // the Valid flag. An incomplete tail is ignored, and the first pair that does not parse
        // ends the list while earlier pairs stay.
        for (qsizetype k = 0; k + 4 <= pairs.size(); k += 4) {
            const int32_t op = TDaliLamp::HexByteAt(pairs, k);
            const int32_t value = TDaliLamp::HexByteAt(pairs, k + 2);
            if (op < 0 || value < 0)
                break;
            l.Values[size_t(op)] = uint32_t(value) + DaliValue::Valid;
        }
    }
}

void TDaliOldMachine::SaveRecords() const
{
    if (!Prvek || !Prvek->CfgPlus)
        return;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        const TDaliLamp &l = Bus.Lamps[size_t(i)];
        const int32_t code = FirstRecordCode - i;
        // An empty slot deletes its stored record, so lamps removed by EraseLostLamps or a
        // readdressing also vanish from the configuration on the next save.
        if (l.ShortAddr == 0) {
            Prvek->CfgPlus->Delete(code);
            continue;
        }
        // GroupsRead is stored rather than Groups, so group changes that were not yet written to
        // the lamps are not kept.
        const uint32_t v = l.ShortAddr | (l.GroupsRead & 0xFFFF00) | uint32_t(l.ConfigState & 0x7F) << 24;
        QString text = l.Name, pairs;
        // Only values flagged Valid are saved; pending reads, missing answers and errors are left
        // out.
        for (int32_t op = 0; op < 256; ++op)
            if (l.Values[size_t(op)] & DaliValue::Valid)
                pairs += hex2(uint32_t(op)) + hex2(l.Values[size_t(op)]);
        if (!pairs.isEmpty())
            text += StateTag + pairs;
        Prvek->CfgPlus->SetValue(code, int32_t(v), text);
    }
}

void TDaliOldMachine::ReadChannelDA()
{
    ChannelDA.fill(0);
    // The loop below reads bytes 9, 11, 13 and 15, hence the minimum of 16.
    if (!Prvek || Prvek->MemConfig.Mem.size() < 16)
        return;
    const TBytes &cfg = Prvek->MemConfig.Mem;
    for (int32_t i = 0; i < 4; ++i) {
        const TZRF8Object *o = Prvek->ObjectOfIndex(i);
        if (!o || o->MemConfig.size() < 3 || !(o->MemConfig[1] & 0x80))
            continue;
        const int32_t a = cfg[size_t(9 + 2 * i)];
        // For bytes 0x80 to 0xBF a group bit is added above the address byte, in the same layout
        // as the Groups field: 0x83 gives index 1, so 0x200 is added and the result is 0x283.
        ChannelDA[size_t(i)] = (a & 0xC0) == 0x80 ? a | (0x100 << ((a >> 1) & 0x1F)) : a;
    }
}

int32_t TDaliOldMachine::ChangedCount() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        const TDaliLamp &l = Bus.Lamps[size_t(i)];
        // The XOR leaves a bit for each group whose wanted and read membership differ; a lamp
        // counts once however many of its groups changed.
        if (l.ShortAddr && ((l.Groups ^ l.GroupsRead) & 0xFFFF00))
            ++n;
    }
    return n;
}

int32_t TDaliOldMachine::LostCount() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (Bus.Lamps[size_t(i)].ShortAddr && Bus.Lamps[size_t(i)].ConfigState == 1)
            ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// User actions

void TDaliOldMachine::StartScan(TScan kind, bool withdraw)
{
    // Readdressing forgets the lamp records and goes straight to state 35. The other kinds keep
    // them and search from state 4 first; for a New scan the nonzero SearchCFG makes stepScan
    // continue into addressing when the driver reports 0xC7.
    TDALISEARCH &s = Bus;
    if (kind == TScan::Readdress) {
        for (int32_t i = 0; i < DaliSlot::Group0; ++i)
            LampRecordClearOld(s.Lamps[size_t(i)], i);
        s.SearchSHORT = s.SearchINDEX = s.SearchINITSA = 0;
        // SearchCFG steers stepAddressing later. 0x57 has bit 0x10 set, so no free address is
        // chosen there, while the 0x46 of a New scan has it clear. Withdraw adds bit 0x08, which
        // selects the other branch on reply 0xFB.
        s.SearchCFG = 0x57 + (withdraw ? 8 : 0);
        s.AState = 35;
        s.LampsChanged = true;
        return;
    }
    // Known lamps are marked 1 up front and turn to 3 when the search finds them. Those still at 1
    // afterwards are the ones LostCount and EraseLostLamps act on.
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (s.Lamps[size_t(i)].ShortAddr)
            s.Lamps[size_t(i)].ConfigState = 1;
    s.LampsChanged = true;
    if (kind == TScan::New) {
        s.SearchINITSA = 0xFF;
        s.SearchCFG = 0x46 + (withdraw ? 8 : 0);
    } else {
        s.SearchCFG = 0;
    }
    s.SearchSHORT = 1;
    s.SearchINDEX = 0;
    s.AState = 4;
}

void TDaliOldMachine::Stop()
{
    Bus.SearchCFG = 0;
    Bus.AState = 1;
    ResetLastCmd(1);
}

// State 0x10000 means slot 0, step 0 for stepWrite, which then walks through the lamp slots.
void TDaliOldMachine::WriteChanges()
{
    Bus.SearchSHORT = 1;
    Bus.SearchINDEX = Bus.SearchCFG = Bus.NewRqDaliCmd = 0;
    Bus.AState = 0x10000;
}

// Drops wanted group changes by falling back to the last memberships read; nothing is sent to the
// bus.
void TDaliOldMachine::EraseChanges()
{
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        Bus.Lamps[size_t(i)].Groups = Bus.Lamps[size_t(i)].GroupsRead;
    Bus.LampsChanged = true;
}

void TDaliOldMachine::EraseLostLamps()
{
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        TDaliLamp &l = Bus.Lamps[size_t(i)];
        if (l.ShortAddr && l.ConfigState == 1)
            LampRecordClearOld(l, i);
    }
    Bus.LampsChanged = true;
}

void TDaliOldMachine::SingleCommand(uint32_t tag, int32_t selectedAddrByte)
{
    // A tag below 512 carries no address of its own. Its bit 8 becomes the low bit of the address
    // byte: tag 0x190 with selected byte 0x07 gives 0x0600 | 0x190 = 0x0790, that is address 0x07
    // and opcode 0x90.
    if (tag < 512)
        tag |= uint32_t(selectedAddrByte & 0xFE) << 8;
    if (tag == 0)
        return;
    Bus.SearchCFG = 0;
    Bus.NewRqDaliCmd = int32_t(tag);
    Bus.AState = 256;
}

void TDaliOldMachine::FillTestLamps()
{
    // Fills slots 0 to 32 without touching the bus. Slot 5 gets address byte 11 and groups 0x500,
    // the bits of groups 0 and 2.
    for (int32_t i = 0; i <= 32; ++i) {
        TDaliLamp &l = Bus.Lamps[size_t(i)];
        l.ShortAddr = uint8_t(2 * i + 1);
        l.Groups = l.GroupsRead = uint32_t(i) << 8;
    }
    Bus.LampsChanged = true;
}

// ---------------------------------------------------------------------------------------------
// The machine

bool TDaliOldMachine::free() const
{
    // A new command may go out only when the last one has left the channel, its state is read
    // back, and takeReply has not already claimed this step for its own query.
    return Channel && Channel->MemStateState == MemState::Read && Channel->CMD.empty() && !replyCommand_;
}

void TDaliOldMachine::log(const QString &line)
{
    if (LogEnabled)
        Log << line;
}

// Now() counts in days, so the difference is scaled by 86400 to seconds.
double TDaliOldMachine::secondsSinceReply() const { return (Now() - Bus.LastRxTime) * 86400.0; }

void TDaliOldMachine::SetProgress(int32_t position, int32_t minimum, const QString &text, int32_t maximum)
{
    // The argument order differs here: Bus takes the maximum before the text.
    Bus.SetProgress(position, minimum, maximum, text);
    // Old replies show as an error whether a job runs or not.
    TDALISEARCH::Progress &p = Bus.SearchProgress;
    if (p.visible && secondsSinceReply() > 30.0) {
        p.error = true;
        p.paused = false;
    }
}

void TDaliOldMachine::ReturnToLockState(bool checkSavePersistentVariables)
{
    Bus.NewRqDaliCmd = 0;
    // Jobs that may have altered lamp settings pass true, which inserts the save states before
    // idling. stepSave itself passes false, so a lamp whose flag stays set cannot send the machine
    // round in circles.
    if (checkSavePersistentVariables && Bus.IsPerVarChanged()) {
        SetProgress(99, 0, QStringLiteral("Save Persistent Variables"), 100);
        Bus.AState = 0x2200;
        return;
    }
    SetProgress(100, 0, QStringLiteral(" "), 100);
    Bus.AState = 1;
}

void TDaliOldMachine::Step()
{
    if (!Channel)
        return;
    // The order matters: the reply must be taken before the states look at its result, and the
    // choice of the previous step must be gone before a new one is made. While closing, replies
    // are still taken but no state chooses a command.
    chosen_.reset();
    replyCommand_ = false;
    takeReply();
    if (!closePhase_)
        stepState();
    send();
    if (Online) {
        const double quiet = secondsSinceReply();
        if (quiet > 30.0) {
            if (Prvek && (Prvek->CMDIState == stCMDILost || Prvek->CMDIState == stCMDIActiveMenu))
                Prvek->CMDIState = stCMDIOff;
            SetProgress(-1, -1, QString(), -1);
        }
        if (quiet > 120.0) {
            // Restarting the clock makes CmdError fire once per 120 seconds of silence instead of
            // on each step.
            Bus.LastRxTime = Now();
            emit Signals.CmdError();
        }
    }
}

void TDaliOldMachine::takeReply()
{
    TBytes &r = Channel->MemSlaveState;
    // A reply needs three bytes; a shorter buffer is left in place for a later step.
    if (r.size() <= 2)
        return;
    TDALISEARCH &s = Bus;
    s.LastRxTime = Now();
    s.LastRxSlaveState.clear();
    for (size_t i = 0; i < 3; ++i)
        s.LastRxSlaveState += hex2(r[i]) + QStringLiteral(" ");
    const uint8_t b0 = r[0];
    if (b0 >= 0x40 && b0 <= 0x7F) {
        // Driver states arrive as 0x40 to 0x7F and are kept with both top bits set, so 0x44
        // becomes 0xC4 and 0x7F becomes 0xFF. The state handlers compare against these raised
        // values.
        s.SearchAState = b0 | 0xC0;
        // Index and address are taken over only while a search or addressing waits for them; in
        // other states they would overwrite the position of the running job.
        if (s.AState == 4 || s.AState == 48) {
            s.SearchINDEX = r[1];
            s.SearchSHORT = r[2];
        }
        log(QStringLiteral("Reply: ") + s.LastRxSlaveState);
    } else if (b0 <= 0x1F) {
        // The low five bits carry the sequence number. A result for an earlier command does not
        // match DaliCmd[0] and is dropped, so it cannot be stored under the wrong address or
        // opcode.
        if (((b0 ^ s.DaliCmd[0]) & 0x1F) == 0) {
            s.DaliCmd[3] = r[1];
            s.DaliCmd[4] = r[2];
            storeResult(r[1], r[2]);
            QString line = QStringLiteral("Reply:");
            for (int32_t v : s.DaliCmd)
                line += QStringLiteral(" ") + hex2(uint32_t(v));
            log(line);
        }
    } else if (b0 >= 0x20 && b0 <= 0x3F) {
        // The result is not there yet: ask for it at once.
        if (((b0 ^ s.DaliCmd[0]) & 0x1F) == 0) {
            driver(s.DaliCmd[0] & 0x1F, 0, 0);
            // Makes free() false for the rest of this step, so that no state handler replaces the
            // query just chosen.
            replyCommand_ = true;
        }
    } else if (b0 >= 0xA0 && b0 <= 0xBF) {
        s.SearchAState = 0;
    }
    // Emptying the buffer marks the reply as consumed; otherwise the next step would handle it
    // again and keep resetting the silence clock.
    r.clear();
}

void TDaliOldMachine::storeResult(int32_t status, int32_t value)
{
    TDALISEARCH &s = Bus;
    const int32_t a = s.DaliCmd[1], op = s.DaliCmd[2] & 0xFF;
    const int32_t slot = slotOfAddr(a);
    if (slot < 0)
        return;
    TDaliLamp &l = s.Lamps[size_t(slot)];
    uint32_t &w = l.Values[size_t(op)];
    // Status 0x20 stores an answer and 0x10 a missing answer, both replacing the whole word
    // including any ToRead or ToWrite flag. An error status keeps the low byte and replaces only
    // the flags in bits 16 to 23.
    if (status == 0x20)
        w = uint32_t(value & 0xFF) + DaliValue::Valid;
    else if (status == 0x10)
        w = uint32_t(value & 0xFF) + DaliValue::NoAnswer;
    else if (status & 0xC0)
        w = (w & 0xFF00FFFFu) | DaliValue::Error;
    s.LampsChanged = true;
    if (slot >= DaliSlot::Group0)
        return;
    // A lamp whose device type is not 6 loses its queued reads of 0xE0 to 0xFE. The comparison is
    // exact, so entries that carry anything besides the ToRead flag stay.
    if (op == 0x99 && status == 0x20 && value != 6)
        for (int32_t k = 0xE0; k <= 0xFE; ++k)
            if (l.Values[size_t(k)] == DaliValue::ToRead)
                l.Values[size_t(k)] = 0;
    // The save command has been answered, whatever its status, so the lamp no longer needs one.
    if (op == 0x22)
        s.SetClearPerVarChanged(slot, 0);
    // 0xC0 returns groups 0 to 7 for bits 8 to 15, and 0xC1 groups 8 to 15 for bits 16 to 23. The
    // wanted set is overwritten by the read one, so a group query discards changes of that lamp
    // that were not sent yet.
    if ((op == 0xC0 || op == 0xC1) && status == 0x20) {
        const int32_t shift = op == 0xC0 ? 8 : 16;
        l.GroupsRead = (l.GroupsRead & ~(0xFFu << shift)) | uint32_t(value & 0xFF) << shift;
        l.Groups = l.GroupsRead;
    }
}

void TDaliOldMachine::send()
{
    if (!chosen_ || !Online || !Prvek || !Prvek->Objects)
        return;
    TDALISEARCH &s = Bus;
    const uint32_t cmd = *chosen_;
    uint8_t b0, b1, b2;
    // Bit 0x1000000 marks a bus frame with address and opcode; anything else is a three-byte
    // driver command sent as it is.
    if (cmd & 0x1000000) {
        const int32_t addr = int32_t(cmd >> 8 & 0xFF), op = int32_t(cmd & 0xFF);
        const int32_t seq = (s.DaliCmd[0] + 1) % 16;
        // The sequence runs from 0 to 15 and the two result fields are cleared for takeReply to
        // fill. Storing address and opcode here is what lets sendIfNew recognise a request that is
        // already under way.
        s.DaliCmd = {seq, addr, op, 0, 0};
        // Older firmware sends these extended commands twice, each with its own sequence.
        if (Prvek->FW2Ver < 514 && (addr & 1) && (addr == 0xFF || addr < 0xA0) && op >= 0xE0 && op <= 0xEB)
            s.DaliCmd[0] = (s.DaliCmd[0] + 1) % 16;
        b0 = uint8_t(0x20 + seq);
        b1 = uint8_t(addr);
        b2 = uint8_t(op);
    } else {
        b0 = uint8_t(cmd >> 16);
        b1 = uint8_t(cmd >> 8);
        b2 = uint8_t(cmd);
    }
    Channel->CMD = {4, 0xFE, b0, b1, b2};
    Channel->MemStateState = MemState::ToWrite;
    log(QStringLiteral("CMD: ") + hex2(b0) + hex2(b1) + hex2(b2));
    if (b0 == 0x41 && b1 == 0 && b2 == 0) {
        // The keep-alive of a held bus also reads the states of the other channels.
        for (TZRF8Object *o = Prvek->Objects; o; o = o->Dalsi)
            if (o != Channel)
                o->MemStateState = MemState::ReadRequested;
        Prvek->SetCMDIHoldTime(1000);
    } else {
        Prvek->SetCMDIHoldTime(5000);
    }
    DeviceWork::Left();
}

bool TDaliOldMachine::sendIfNew()
{
    const TDALISEARCH &s = Bus;
    // Only address and opcode are compared, so flags in the upper half of a request do not count.
    // False means the request was already sent and the caller should look at its result.
    const uint32_t last = uint32_t(s.DaliCmd[1] & 0xFF) << 8 | uint32_t(s.DaliCmd[2] & 0xFF);
    if (((last ^ uint32_t(s.NewRqDaliCmd)) & 0xFFFF) == 0)
        return false;
    SetProgress(25, 0, QStringLiteral("DALIConfig/Working"), 100);
    frame(s.NewRqDaliCmd >> 8 & 0xFF, s.NewRqDaliCmd & 0xFF);
    return true;
}

void TDaliOldMachine::stepState()
{
    TDALISEARCH &s = Bus;
    const int32_t a = s.AState;
    const bool isFree = free();
    // State 0 gives the bus up: command 0x40 is repeated until a reply from 0xA0 to 0xBF clears
    // SearchAState, after which a slow poll remains.
    if (a == 0) {
        if (isFree && Online) {
            if (s.SearchAState != 0) {
                driver(0x40, 0, 0);
            } else if (++IdleTicks % 10 == 0) {
                driver(0x1F, 0, 0);
            }
        }
    } else if (a == 1) {
        if (isFree) {
            // 0xC1 means the driver holds the bus for us, and a keep-alive then goes out only
            // after a long run of free steps. In any other driver state the hold is requested
            // again on each free step.
            if (s.SearchAState == 0xC1) {
                if (++IdleTicks % (10 * (1000 / TickMs)) == 0)
                    driver(0x41, 0, 0);
                SetProgress(100, 0, QStringLiteral("DALIConfig/Ready"), 100);
            } else {
                IdleTicks = 0;
                driver(0x41, s.SearchINDEX, s.SearchSHORT);
            }
        }
    } else if (a >= 4 && a <= 6) {
        stepScan();
    } else if (a == 35 || a == 48 || a == 50 || a == 51) {
        stepAddressing();
    } else if (a == 256) {
        stepRequest();
    } else if (a >= 0x2200 && a <= 0x22FF) {
        stepSave();
    } else if (a >= 0x10000 && a <= 0x1FFFF) {
        stepWrite();
    } else if (a >= 0x20000 && a <= 0x5FFFF) {
        stepValues();
    }
    // State 62 waits for Stop; other states do nothing.
}

void TDaliOldMachine::stepScan()
{
    TDALISEARCH &s = Bus;
    if (!free())
        return;
    switch (s.AState) {
    case 4:
        SetProgress(s.SearchINDEX + 1, 0, stepText(s.SearchINDEX), 64);
        switch (s.SearchAState) {
        case 0xC4:
        case 0xC5:
            driver(0x1F, 0, 0);
            break;
        case 0xC6:
            // The driver reported a lamp: it is entered under its address and marked present, then
            // its groups are read in states 5 and 6 before the search goes on.
            if (TDaliLamp::IsShortAddrByte(s.SearchSHORT)) {
                TDaliLamp &l = s.Lamps[size_t(s.SearchSHORT >> 1)];
                l.ShortAddr = uint8_t(s.SearchSHORT);
                l.ConfigState = 3;
            }
            frame(s.SearchSHORT, 0xC0);
            s.AState = 5;
            s.LampsChanged = true;
            break;
        case 0xC7:
            SetProgress(64, 0, stepText(s.SearchINDEX), 64);
            if (s.SearchCFG > 0) {
                s.SearchSHORT = s.SearchINDEX = 0;
                s.AState = 35;
            } else {
                ReturnToLockState(false);
            }
            break;
        default:
            driver(0x44, s.SearchINDEX, s.SearchSHORT);
            break;
        }
        break;
    case 5:
        if (lastHasResult()) {
            frame(s.SearchSHORT, 0xC1);
            s.AState = 6;
        }
        break;
    case 6:
        if (lastHasResult()) {
            s.LampsChanged = true;
            // Address bytes are odd, so the next lamp is two further; after 0x7F the sum is 0x81
            // and the search ends.
            s.SearchSHORT += 2;
            s.SearchINDEX += 1;
            SetProgress(s.SearchINDEX + 1, 0, stepText(s.SearchINDEX), 64);
            if (s.SearchSHORT > 0x7F) {
                ReturnToLockState(false);
            } else {
                driver(0x44, s.SearchINDEX, s.SearchSHORT);
                s.AState = 4;
            }
        }
        break;
    default:
        break;
    }
}

void TDaliOldMachine::stepAddressing()
{
    TDALISEARCH &s = Bus;
    if (!free())
        return;
    // Enters a lamp as present in the slot of its address byte; a byte that is no short address
    // leaves the records alone.
    auto present = [&](int32_t sa) {
        if (!TDaliLamp::IsShortAddrByte(sa))
            return;
        TDaliLamp &l = s.Lamps[size_t(sa >> 1)];
        l.ShortAddr = uint8_t(sa);
        l.ConfigState = 3;
        s.LampsChanged = true;
    };
    switch (s.AState) {
    case 35:
        SetProgress(1, 0, QString(), 100);
        // The start command is repeated on free steps until the driver reports that addressing is
        // running.
        if (s.SearchAState == 0xE3 || s.SearchAState >= 0xE8)
            s.AState = 48;
        else
            driver(0x63, s.SearchCFG, s.SearchINITSA);
        break;
    case 48:
        switch (s.SearchAState) {
        case 0xF8:
            if (s.SearchCFG & 0x10) {
                driver(0x1F, 0, 0);
                break;
            }
            SetProgress(s.SearchINDEX + 10, 0, QString(), 100);
            // Offers the lowest unused address: with slots 0 and 1 taken it is 2 * 2 + 1 = 5. With
            // no free slot 0xFF is sent. The slot is flagged so that its new address gets saved at
            // the end.
            s.SearchSHORT = 0xFF;
            for (int32_t i = 0; i < DaliSlot::Group0; ++i)
                if (s.Lamps[size_t(i)].ShortAddr == 0) {
                    s.SearchSHORT = 2 * i + 1;
                    s.SetClearPerVarChanged(i, 1);
                    break;
                }
            driver(0x79, s.SearchINDEX, s.SearchSHORT);
            s.LampsChanged = true;
            break;
        case 0xFB:
            if ((s.SearchCFG & 0x28) == 8) {
                present(s.SearchSHORT);
                SetProgress(s.SearchINDEX + 10, 0, QString(), 100);
                frame(s.SearchSHORT, 0xC0);
                s.AState = 50;
            } else if ((s.SearchCFG & 0x28) == 0) {
                if (TDaliLamp::IsShortAddrByte(s.SearchSHORT))
                    s.SetClearPerVarChanged(s.SearchSHORT >> 1, 1);
                driver(0x56, s.SearchINDEX, s.SearchSHORT);
            } else {
                driver(0x1F, 0, 0);
            }
            break;
        case 0xD7:
            present(s.SearchSHORT);
            SetProgress(s.SearchINDEX + 10, 0, QString(), 100);
            frame(s.SearchSHORT, 0xC0);
            s.AState = 50;
            break;
        case 0xFC:
            if (!(s.SearchCFG & 0x40)) {
                SetProgress(90, 0, QString(), 100);
                driver(0x7E, 0, 0);
                s.AState = 62;
            } else {
                driver(0x1F, 0, 0);
            }
            break;
        case 0xFF:
            s.SearchCFG = 0;
            SetProgress(100, 0, QStringLiteral(" "), 100);
            ReturnToLockState(true);
            break;
        default:
            driver(0x1F, 0, 0);
            break;
        }
        break;
    case 50:
        if (lastHasResult()) {
            frame(s.SearchSHORT, 0xC1);
            s.AState = 51;
        }
        break;
    case 51:
        if (lastHasResult()) {
            s.LampsChanged = true;
            // Both group bytes are in, so the driver is told to go on with the next lamp and state
            // 48 waits for its report.
            s.SearchINDEX += 1;
            driver(0x70, s.SearchINDEX, s.SearchSHORT);
            s.AState = 48;
        }
        break;
    default:
        break;
    }
}

void TDaliOldMachine::stepRequest()
{
    TDALISEARCH &s = Bus;
    if (!free() || s.NewRqDaliCmd < 0)
        return;
    if (sendIfNew())
        return;
    const uint32_t rq = uint32_t(s.NewRqDaliCmd);
    if (!lastHasResult()) {
        // Only a single command repeats its request while no result came.
        frame(int32_t(rq >> 8 & 0xFF), int32_t(rq & 0xFF));
        return;
    }
    auto next = [&](uint32_t n, int32_t progress) {
        s.NewRqDaliCmd = int32_t(n);
        SetProgress(progress, 0, QStringLiteral("DALIConfig/Working"), 100);
        frame(int32_t(n >> 8 & 0xFF), int32_t(n & 0xFF));
    };
    // Matches opcodes 0x60 to 0x7F sent to a short address. Bit 3 of the opcode tells which half
    // to read back: request 0x0769 touches group 9 and is followed by 0x07C1.
    if ((rq & 0x81E0) == 0x0160) {
        // A group change is followed by the query of the groups it touched.
        next((rq & 0xFFFFFF00u) | ((rq & 0x08) ? 0xC1 : 0xC0), 50);
    } else if ((rq & 0x010081FE) == 0x010001C0) {
        next((rq & 0xFFFF0000u) | 0xA300, 70);
    } else if ((rq & 0x0100FFFF) == 0x0100A300) {
        const int32_t slot = int32_t(rq >> 16 & 0x3F);
        next((rq & 0xFEFF0000u) + uint32_t(s.Lamps[size_t(slot)].ShortAddr) * 256 + 0x2D, 80);
    } else if (s.SearchCFG > 0) {
        s.SearchSHORT = s.SearchINDEX = s.SearchINITSA = s.NewRqDaliCmd = 0;
        s.AState = 35;
    } else {
        SetProgress(100, 0, QStringLiteral(" "), 100);
        // Changes the remembered opcode so that the same single command, given again, is seen as
        // new by sendIfNew and really sent.
        s.DaliCmd[2] = 0xFF;
        ReturnToLockState(true);
    }
}

void TDaliOldMachine::stepSave()
{
    TDALISEARCH &s = Bus;
    if (!free())
        return;
    if (s.AState == 0x2200) {
        const int32_t i = s.GetFirstPerVarChanged();
        // The slot is kept in the state number: lamp 5 is 0x2285, and its request becomes 0x0B22.
        // 0x22FF stands for nothing to save.
        s.AState = i >= 0 ? 0x2280 + i : 0x22FF;
    }
    if (s.AState >= 0x2280 && s.AState <= 0x22BF) {
        const int32_t i = s.AState & 0x7F;
        s.NewRqDaliCmd = (2 * i + 1) * 256 + 0x22;
        if (sendIfNew() || !lastHasResult())
            return;
        int32_t next = -1;
        // Looks only above the current slot, so each flagged lamp is tried once per pass.
        for (int32_t k = i + 1; k < DaliSlot::Group0 && next < 0; ++k)
            if (s.SearchPerVarChanged >> k & 1)
                next = k;
        s.AState = next >= 0 ? 0x2280 + next : 0x22C0;
        return;
    }
    if (s.AState > 0x22BF)
        ReturnToLockState(false);
}

void TDaliOldMachine::stepWrite()
{
    TDALISEARCH &s = Bus;
    if (!free())
        return;
    // The whole position lives in AState as 0x10000 | slot << 8 | step, where step is the opcode
    // in progress. 0x10563 means slot 5 with opcode 0x63.
    int32_t slot = s.AState >> 8 & 0xFF, step = s.AState & 0xFF;
    auto store = [&] { s.AState = 0x10000 | slot << 8 | step; };
    // The next group from g on whose wanted and read memberships differ: its ADD or REMOVE.
    auto nextGroup = [&](const TDaliLamp &l, int32_t g) {
        // If group 3 is wanted but not read, bit 11 differs and the result is 0x63; the opposite
        // case gives 0x73. With no difference left it returns 0xC0, so the queries follow after
        // all changes. An earlier query would overwrite the wanted set and lose the rest.
        for (; g < 16; ++g) {
            const uint32_t bit = 1u << (8 + g);
            if ((l.Groups ^ l.GroupsRead) & bit) {
                s.SetClearPerVarChanged(slot, 1);
                return ((l.Groups & bit) ? 0x60 : 0x70) + g;
            }
        }
        return 0xC0;
    };
    // Records without change are passed over in the same step; one frame goes out per step.
    for (;;) {
        if (slot > 63) {
            SetProgress(100, 0, QStringLiteral(" "), 100);
            s.NewRqDaliCmd = 0;
            ReturnToLockState(true);
            return;
        }
        TDaliLamp &l = s.Lamps[size_t(slot)];
        // The comparison counts only at step 0. Once a lamp is begun, the answer to 0xC0 can make
        // both sets equal while 0xC1 still has to be read.
        if (l.ShortAddr == 0 || (step == 0 && !((l.Groups ^ l.GroupsRead) & 0xFFFF00))) {
            ++slot;
            step = 0;
            continue;
        }
        if (step == 0 || step == 1) {
            step = nextGroup(l, 0);
            SetProgress(slot * 100 / 64, 0, QStringLiteral("DALIConfig/Writing"), 100);
        }
        s.NewRqDaliCmd = l.ShortAddr << 8 | step;
        if (sendIfNew() || !lastHasResult()) {
            store();
            return;
        }
        if (step >= 0x60 && step <= 0x7F)
            step = nextGroup(l, (step & 0x0F) + 1);
        else if (step == 0xC0)
            step = 0xC1;
        else {
            ++slot;
            step = 0;
        }
        store();
        return;
    }
}

void TDaliOldMachine::stepValues()
{
    TDALISEARCH &s = Bus;
    if (!free())
        return;
    // AState holds kind, slot and opcode. Writing 0xE3 to slot 5 starts as 0x505E3 and sends DTR0,
    // drops to 0x305E3 for the device type, then to 0x205E3 for the frame itself.
    const int32_t kind = s.AState >> 16 & 0xFF, slot = s.AState >> 8 & 0x7F, op = s.AState & 0xFF;
    const bool slotOk = slot <= DaliSlot::Broadcast;
    // Seven bits can name a slot past the last record, so the index is clamped to keep the
    // reference valid; slotOk then leads to finish.
    TDaliLamp &l = s.Lamps[size_t(std::min(slot, DaliSlot::Broadcast))];
    const int32_t addr = slotOk ? addrOfSlot(l, slot) : 0;
    auto finish = [&] {
        SetProgress(100, 0, QStringLiteral(" "), 100);
        s.NewRqDaliCmd = 0;
        ReturnToLockState(true);
    };
    if (op != 0) {
        int32_t dt = int32_t(l.Values[0x99] & 0xFF);
        if (dt < 1 && (op == 0xE3 || op == 0xEE))
            dt = 6;
        const int32_t v = int32_t(l.Values[size_t(op)] & 0xFF);
        s.NewRqDaliCmd = kind >= 4 ? 0xA300 + v : kind == 3 ? 0xC100 + dt : addr * 256 + op;
        if (sendIfNew() || !lastHasResult())
            return;
        if (kind >= 4) {
            s.AState -= 0x20000; // DTR0 is set: on to the frame (kind 2) or the device type first (3)
            return;
        }
        if (kind == 3) {
            s.AState -= 0x10000;
            return;
        }
    }
    if (!slotOk || addr == 0) {
        finish();
        return;
    }
    ResetLastCmd(0);
    int32_t next = -1;
    // The search starts above the current opcode, so an entry that failed is not tried again in
    // this run.
    for (int32_t o = op + 1; o <= 0xFF && next < 0; ++o)
        if (l.Values[size_t(o)] & (DaliValue::ToRead | DaliValue::ToWrite))
            next = o;
    if (next < 0) {
        finish();
        return;
    }
    SetProgress(next * 100 / 255, 0, QStringLiteral("DALIConfig/Reading"), 100);
    s.NewRqDaliCmd = 0;
    // Opcodes 0xE0 to 0xFE need the device type frame first. A write additionally needs DTR0 for
    // 0x2A to 0x4F (kind 4) and for 0xE3 and 0xE4 (kind 5).
    int32_t k = next >= 0xE0 && next <= 0xFE ? 3 : 2;
    if (l.Values[size_t(next)] & DaliValue::ToWrite) {
        s.SetClearPerVarChanged(slot, 1);
        if (next >= 0x2A && next <= 0x4F)
            k = 4;
        else if (next == 0xE3 || next == 0xE4)
            k = 5;
    }
    s.AState = k << 16 | slot << 8 | next;
}

QString TDaliOldMachine::DebugStateText() const
{
    // Shows only the low 16 bits of AState, so 0x205E3 appears as 05E3 without its kind.
    const TDALISEARCH &s = Bus;
    return QStringLiteral("AState/SearchAState/SearchIndex/ShortA/LastRx:  ") +
           QStringLiteral("%1").arg(s.AState & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral(" / ") +
           hex2(uint32_t(s.SearchAState)) + QStringLiteral(" / ") + hex2(uint32_t(s.SearchINDEX)) +
           QStringLiteral(" / ") + hex2(uint32_t(s.SearchSHORT)) + QStringLiteral(" / ") + s.LastRxSlaveState;
}

// ---------------------------------------------------------------------------------------------
// Closing

uint16_t TDaliOldMachine::DriverVersion() const { return Bus.ConfigDriverVersion(); }

void TDaliOldMachine::BeginClose()
{
    // The version decides in CloseStep whether to wait for the driver. A nonzero closePhase_ keeps
    // Step from choosing commands, so the release command is written to the channel directly.
    closeVersion_ = DriverVersion();
    closePhase_ = 1;
    SetProgress(0, 0, QStringLiteral("."), 100);
    if (!Online || !Channel) {
        closePhase_ = 3;
        return;
    }
    Channel->CMD = {4, 0xFE, 0x40, 0x00, 0x00};
    Channel->MemStateState = MemState::ToWrite;
    DeviceWork::Left();
    log(QStringLiteral("CMD: 400000"));
}

bool TDaliOldMachine::CloseStep(int32_t elapsedMs)
{
    // Call it repeatedly with the running time until it returns true. Phase 1 ends when the
    // release command has left the channel, or after 4000 ms without that.
    if (closePhase_ == 1) {
        const bool answered = Channel && Channel->MemStateState == MemState::Read && Channel->CMD.empty();
        if (!answered && elapsedMs < 4000)
            return false;
        SetProgress(answered ? 10 : -10, 0, QStringLiteral(".."), 100);
        if (closeVersion_ < 0x107) {
            closePhase_ = 3;
        } else {
            closePhase_ = 2;
            closeStart_ = elapsedMs;
        }
    }
    if (closePhase_ == 2) {
        // The newer drivers finish their own work after a release: four seconds for it.
        const int32_t waited = elapsedMs - closeStart_;
        // Shows one stage per full second: with closeStart_ 600 and a call at 2700, 2100 ms have
        // passed, n is 2, and the display gets 50 percent and four dots.
        const int32_t n = waited / 1000;
        if (n >= 1 && n <= 3)
            SetProgress(10 + 20 * n, 0, QString(qsizetype(n) + 2, QLatin1Char('.')), 100);
        if (waited < 4000)
            return false;
        closePhase_ = 3;
    }
    SetProgress(100, 0, QStringLiteral("......"), 100);
    return true;
}
