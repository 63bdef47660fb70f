// The channel to a device's DALI driver: frames and driver commands in the controller object's
// command buffer, the frame sequence, hold times, the progress shown, and the controller state
// text.
#include "devices/dali/DaliChannel.h"

#include "base/LanguageTexts.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

namespace {

// Second byte of each command put into CMD, after the length byte.
constexpr uint8_t DriverObjectCommand = 0xFE;
constexpr int32_t HoldIdleMs = 1000;
constexpr int32_t HoldBusyMs = 5000;

QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// A frame byte: 0x20 + the 4-bit sequence.
bool isFrame(uint32_t b0) { return b0 >= 0x20 && b0 <= 0x2F; }

} // namespace

TDaliChannel::TDaliChannel(TZRF8Element *element, bool online) : TDaliBusModel(element), Online(online)
{
    TZRF8Object *dimmer = nullptr;
    if (Prvek) {
        // An object of type 8 wins wherever it stands in the list and ends the search; the first
        // one of type 4 is only the fallback.
        for (TZRF8Object *o = Prvek->Objects; o; o = o->Dalsi) {
            const int32_t t = o->DejTyp(true);
            if (t == 8) {
                DaliACObject = o;
                break;
            }
            if (t == 4 && !dimmer)
                dimmer = o;
        }
    }
    if (!DaliACObject)
        DaliACObject = dimmer;
    // Without a type 8 object these zeros remain, so HasRCType denies every type and RCFWDMaxCount
    // is 0.
    SetDrvParams(0, 0);
    if (DaliACObject && DaliACObject->DejTyp(true) == 8) {
        const TBytes &s = DaliACObject->MemState;
        // The driver bytes count only in a state that was read, is long enough and has bit 0x10
        // clear. A version byte of 5 becomes 0x0500; otherwise 0x0400 with feature bit 1 is
        // assumed, which allows types 1 and 2 only.
        if (DaliACObject->MemStateState == MemState::Read && s.size() >= 6 && !(s[0] & 0x10))
            SetDrvParams(uint16_t(s[2] * 256), s[3]);
        else
            SetDrvParams(0x0400, 1);
    }
}

TZRF8Object *TDaliChannel::GetDaliACObject(bool onlyTypeDaliAC) const
{
    if (onlyTypeDaliAC && DaliACObject && DaliACObject->DejTyp(true) != 8)
        return nullptr;
    return DaliACObject;
}

void TDaliChannel::logLine(const QString &line)
{
    if (LogEnabled)
        Log << line;
}

void TDaliChannel::recordFrame(int32_t seq, int32_t addr, int32_t opcode)
{
    // The last two fields hold the reply's status and value. Zeroing them keeps DaliRqStep from
    // taking the previous frame's reply for this one.
    DaliCmd = {seq & 0x0F, addr & 0xFF, opcode & 0xFF, 0, 0};
    // Older dimmer firmware sends these extended commands twice, each with its own sequence.
    if (Prvek && Prvek->FW2Ver < 514 && DaliACObject && DaliACObject->DejTyp(true) == 4 && (addr & 1) &&
        (addr == 0xFF || addr < 0xA0) && opcode >= 0xE0 && opcode <= 0xEB)
        DaliCmd[0] = (DaliCmd[0] + 1) % 16;
}

uint32_t TDaliChannel::SendDaliCmd(uint32_t cmd, bool pack)
{
    // One command at a time: while CMD is filled nothing is sent and 0 is returned, so the caller
    // has to try again later.
    if (!DaliACObject || cmd == 0 || !DaliACObject->CMD.empty())
        return 0;
    uint32_t word = cmd;
    if (pack) {
        // With this bit the command becomes a frame with the next sequence. After sequence 3,
        // 0x1000720 gives 0xFF200724, sent as 24 07 20.
        if (cmd & 0x1000000) {
            const int32_t addr = int32_t(cmd >> 8 & 0xFF), op = int32_t(cmd & 0xFF);
            const int32_t seq = (DaliCmd[0] + 1) % 16;
            recordFrame(seq, addr, op);
            word = 0xFF000000u + uint32_t(op) * 65536 + uint32_t(addr) * 256 + uint32_t(0x20 + seq);
        } else {
            // A plain driver command only has its bytes reversed, 0x400102 going out as 40 01 02;
            // it uses up no sequence and leaves DaliCmd alone.
            word = 0xFF000000u + (cmd & 0xFF) * 65536 + (cmd >> 8 & 0xFF) * 256 + (cmd >> 16 & 0xFF);
        }
    }
    const uint8_t b0 = uint8_t(word), b1 = uint8_t(word >> 8), b2 = uint8_t(word >> 16), b3 = uint8_t(word >> 24);
    // A top byte of 0xFF means that there is no fourth byte. The leading length counts the bytes
    // after itself.
    if (b3 == 0xFF)
        DaliACObject->CMD = {4, DriverObjectCommand, b0, b1, b2};
    else
        DaliACObject->CMD = {5, DriverObjectCommand, b0, b1, b2, b3};
    // The mark is taken before the command is released for writing, so that its refusal comes
    // after the mark.
    watchCmdRefusal();
    DaliACObject->MemSlaveIndex = isFrame(b0) ? (b0 & 0x0F) : -1;
    DaliACObject->MemStateState = MemState::ToWrite;
    // After these commands, or when no job is running, the dimmer objects are to be read again and
    // the short hold time is enough.
    if (b0 == 0x40 || b0 == 0x41 || AState == 0) {
        ReadDimmObjRq = true;
        if (Prvek)
            Prvek->SetCMDIHoldTime(HoldIdleMs);
    } else if (Prvek) {
        Prvek->SetCMDIHoldTime(HoldBusyMs);
    }
    DeviceWork::Left();
    QString line = QStringLiteral(">>:  ") + hex2(b0) + " " + hex2(b1) + " " + hex2(b2);
    if (b3 != 0xFF)
        line += QStringLiteral(" | ") + hex2(b3);
    logLine(line);
    return word;
}

uint32_t TDaliChannel::SendCmdExt(int32_t CmdLen, const std::array<uint32_t, 3> &Cmd)
{
    if (!DaliACObject || Cmd[0] == 0 || !DaliACObject->CMD.empty())
        return 0;
    uint8_t b[12];
    // Lowest byte first: 0x44332211 gives b[0] = 0x11 and b[3] = 0x44.
    for (int32_t i = 0; i < 12; ++i)
        b[i] = uint8_t(Cmd[size_t(i / 4)] >> (8 * (i % 4)));
    // A negative length lets the driver's features decide: 12 bytes need type 3 and the top three
    // bits of the first byte set, 4 bytes need type 2 and a fourth byte other than 0xFF.
    if (CmdLen < 0) {
        if (HasRCType(3) && (b[0] & 0xE0) == 0xE0)
            CmdLen = 12;
        else if (HasRCType(2) && b[3] != 0xFF)
            CmdLen = 4;
        else
            CmdLen = 3;
    }
    if (CmdLen < 3)
        return 0;
    CmdLen = std::min(CmdLen, 12);
    // The sequence is the caller's own here and is not advanced. recordFrame keeps four bits of
    // it, so 0x35 is recorded as 5.
    if (b[0] >= 0x20 && b[0] <= 0x3F)
        recordFrame(b[0] & 0x1F, b[1], b[2]);
    TBytes c(size_t(CmdLen) + 2, 0);
    c[0] = uint8_t(CmdLen + 1);
    c[1] = DriverObjectCommand;
    // Only the 12-byte form carries bytes 4 and up; lengths from 5 to 11 are filled with zeros.
    for (int32_t i = 0; i < CmdLen; ++i)
        c[size_t(i) + 2] = (i < 4 || CmdLen == 12) ? b[i] : 0;
    watchCmdRefusal();
    DaliACObject->CMD = c;
    DaliACObject->MemStateState = MemState::ToWrite;
    if (Prvek)
        Prvek->SetCMDIHoldTime(HoldBusyMs);
    DeviceWork::Left();
    QString line = QStringLiteral(">>:  ") + hex2(b[0]) + " " + hex2(b[1]) + " " + hex2(b[2]);
    if (CmdLen >= 4)
        line += QStringLiteral(" | ") + hex2(b[3]);
    if (CmdLen == 12) {
        line += QStringLiteral(" >");
        for (int32_t i = 4; i < 12; ++i)
            line += hex2(b[i]) + (i == 7 ? QStringLiteral(" | ") : QStringLiteral(" "));
    }
    logLine(line);
    return Cmd[0];
}

void TDaliChannel::ResetLastCmd(int32_t n)
{
    // From 80 on, n sets the sequence itself (83 gives 3); from 1 to 79 it advances it modulo 8 (7
    // and 3 give 2); zero or less keeps it.
    if (n >= 80)
        DaliCmd[0] = n % 16;
    else if (n <= 0)
        DaliCmd[0] = DaliCmd[0] % 16;
    else
        DaliCmd[0] = (DaliCmd[0] + n) % 8;
    DaliCmd[1] = 0;
    // No request but 0x00FF matches address 0 with opcode 0xFF, so the next one counts as new in
    // DaliRqStep.
    DaliCmd[2] = 0xFF;
    DaliCmd[3] = 0xF0;
    DaliCmd[4] = 0;
}

bool TDaliChannel::IsCmdFree() const
{
    // Both are needed: an empty buffer alone does not show that the object's state has been read
    // back since the command.
    return DaliACObject && DaliACObject->MemStateState == MemState::Read && DaliACObject->CMD.empty();
}

void TDaliChannel::watchCmdRefusal()
{
    // While a watch is running the earlier mark stays, so refusals not yet collected are not
    // skipped by a further command.
    if (!cmdWatched_) {
        cmdRefusalFrom_ = DeviceRefusalMark();
        cmdWatched_ = true;
    }
}

std::vector<TDeviceRefusal> TDaliChannel::TakeCmdRefusals()
{
    std::vector<TDeviceRefusal> refused;
    if (!cmdWatched_ || !Prvek || !DaliACObject)
        return refused;
    // The element's list also holds refusals of other objects; only those for the state of this
    // channel's object concern its commands.
    for (const TDeviceRefusal &r : DeviceRefusalsSince(*Prvek, cmdRefusalFrom_, true))
        if (r.of == RefusalOf::ChannelState && r.index == DaliACObject->Index)
            refused.push_back(r);
    // The buffer free again: the command sent was answered or refused, and the next one sent
    // takes a new mark. Still waiting: later refusals are looked for from the same mark.
    if (!refused.empty())
        cmdRefusalFrom_ = refused.back().mark;
    if (IsCmdFree())
        cmdWatched_ = false;
    return refused;
}

void TDaliChannel::ReadDimmObjects()
{
    // The channel's own object is left out even if it is a dimmer, because its MemStateState tells
    // whether a command is still waiting.
    if (Prvek)
        for (TZRF8Object *o = Prvek->Objects; o; o = o->Dalsi)
            if (o != DaliACObject && o->DejTyp(true) == 4)
                o->MemStateState = MemState::ReadRequested;
    ReadDimmObjRq = false;
    DeviceWork::Left();
}

void TDaliChannel::CheckCMDIState(bool clearAttempts)
{
    if (!Prvek || !(Prvek->CMDIState == stCMDILost || Prvek->CMDIState == stCMDIDeviceLock ||
                    Prvek->CMDIState == stCMDIActiveMenu || Prvek->CMDIState == stCMDIBadPass))
        return;
    // The waiting command is dropped, not repeated. The requested read brings the object back to
    // Read, which IsCmdFree waits for.
    Prvek->CMDIState = stCMDIOff;
    if (DaliACObject) {
        DaliACObject->CMD.clear();
        DaliACObject->MemStateState = MemState::ReadRequested;
        DeviceWork::Left();
    }
    AttemptsToCon = clearAttempts ? 0 : AttemptsToCon + 1;
    // Restarts the 30 seconds after which SetProgress shows an error.
    LastRxTime = Now();
}

void TDaliChannel::SetDrvParams(uint16_t version, uint16_t features)
{
    DaliDrvVersion = version;
    RCacheAvailable = features;
    RCFWDMaxCount = version >= 0x0500 ? 56 : version >= 0x0400 ? 32 : 0;
}

bool TDaliChannel::HasRCType(int32_t type) const
{
    switch (type) {
    // Types 1 and 2 share one feature bit and so come and go together.
    case 1:
    case 2:
        return RCacheAvailable & 0x01;
    case 3:
        return RCacheAvailable & 0x02;
    case 4:
        return RCacheAvailable & 0x10;
    case 5:
        return RCacheAvailable & 0x08;
    default:
        return false;
    }
}

// Called repeatedly until the result is positive. -3 means no request or a buffer taken by another
// frame, 0 the requested frame still in the buffer, -2 a request not yet sent before this call, -1
// no reply yet.
int32_t TDaliChannel::DaliRqStep(int32_t flags, int32_t progressPos)
{
    if (NewRqDaliCmd < 0)
        return -3; // nothing asked: nothing to send
    const uint32_t request = uint32_t(NewRqDaliCmd) & 0xFFFF;
    const bool sameFrame = (uint32_t(DaliCmd[1] & 0xFF) << 8 | uint32_t(DaliCmd[2] & 0xFF)) == request;
    if (!IsCmdFree())
        return sameFrame ? 0 : -3;
    // Sending records the frame in DaliCmd, so the next call finds it to be the same and goes on
    // to wait for its reply.
    if (!sameFrame) {
        if (flags & 1)
            SendDaliCmd(request | 0x1000000, true);
        if (flags & 4)
            SetProgress(progressPos, 0, 100, QStringLiteral("DALIConfig/Working"));
        return -2;
    }
    // The buffer is free but no status has come: flag 2 sends the request again under a new
    // sequence.
    if (DaliCmd[3] <= 0) {
        if (flags & 2)
            SendDaliCmd(request | 0x1000000, true);
        return -1;
    }
    // Status 1 with value 254 gives 510. It is computed before the flags below change DaliCmd or
    // finish the search.
    const int32_t result = DaliCmd[4] + 256 * DaliCmd[3];
    // Uses the request up; the changed opcode lets the same request be sent anew later.
    if (flags & 0x10) {
        NewRqDaliCmd = -1;
        DaliCmd[2] = 0xFF;
    }
    if (flags & 0x20)
        SetProgress(100, 0, 100, QStringLiteral(" "));
    if (flags & 0x40)
        SearchFinish(true);
    return result;
}

bool TDaliChannel::sendIfNew()
{
    // Compares address and opcode only, so repeated calls do not send a request again that is
    // already recorded as the last frame.
    const uint32_t last = uint32_t(DaliCmd[1] & 0xFF) << 8 | uint32_t(DaliCmd[2] & 0xFF);
    if (((last ^ uint32_t(NewRqDaliCmd)) & 0xFFFF) == 0)
        return false;
    SetProgress(25, 0, 100, QStringLiteral("DALIConfig/Working"));
    SendDaliCmd((uint32_t(NewRqDaliCmd) & 0xFFFF) | 0x1000000, true);
    return true;
}

void TDaliChannel::SetProgress(int32_t position, int32_t minimum, int32_t maximum, const QString &text)
{
    Progress &p = SearchProgress;
    // Three times -1 refreshes the bar with its stored values and text. The error travels as a
    // negative position, so a refresh does not lose it.
    if (position == -1 && minimum == -1 && maximum == -1) {
        position = p.error ? -p.position : p.position;
        minimum = p.minimum;
        maximum = p.maximum;
    } else {
        p.text = text;
    }
    if (minimum < 0) {
        p.visible = false;
        return;
    }
    p.minimum = minimum;
    p.maximum = maximum;
    p.position = std::abs(position);
    // Busy and no reply for 30 s: the bar shows the error.
    if (AState > 0 && (Now() - LastRxTime) * 86400.0 > 30.0)
        position = -p.position;
    // A language path is looked up; a text that is none (a step count, a blank) shows as it is.
    if (p.text.isEmpty())
        p.label = QStringLiteral("%1 %").arg(maximum > 0 ? p.position * 100 / maximum : 0);
    else
        p.label = LngIsSafePath(p.text) ? LngText(p.text) : p.text;
    p.error = position < 0;
    p.paused = !p.error && p.position != maximum;
    p.visible = true;
}

void TDaliChannel::SearchFinish(bool savePersistent)
{
    // With persistent variables still to be saved, the job goes on in state 0x2200 at 99 percent;
    // the final state 2 is not set in this call.
    NewRqDaliCmd = 0;
    if (savePersistent && IsPerVarChanged()) {
        SetProgress(99, 0, 100, QStringLiteral("DALIConfig/SavePerVar"));
        AState = 0x2200;
        return;
    }
    SetProgress(100, 0, 100, QStringLiteral(" "));
    AState = 2;
    StateAge = 400000;
}

void DaliAcStateToStr(const TZRF8Object *obj, int32_t flags, QString &text)
{
    text = (flags & 1) ? QStringLiteral("DaliAc.State[]:\r\n") : QString();
    // Checks for five bytes only, so the parts that read further test the size again.
    if (!obj || obj->MemConfig.empty() || obj->MemConfig[0] != 8 || obj->MemState.size() < 5)
        return;
    const TBytes &s = obj->MemState;
    if (flags & 2) {
        for (uint8_t b : s)
            text += QStringLiteral(" ") + hex2(b);
        text += QStringLiteral("\r\n");
    }
    if (flags & 4) {
        if (s[0] & 0x08)
            text += QStringLiteral("[DaliOn]");
        if (s[0] & 0x04)
            text += QStringLiteral("[DaliReady]");
        if (s[0] & 0x02)
            text += QStringLiteral("[DaliPwr]");
        text += (s[0] & 0x01) ? QStringLiteral("[Overload] ") : QStringLiteral(" ");
        if (s[0] & 0x80)
            text += QStringLiteral("bAState,");
        if (s[0] & 0x40)
            text += QStringLiteral("Initialise,");
        if (s[0] & 0x20)
            text += QStringLiteral("Quiescent");
        if (s[1] != 0)
            text += QStringLiteral(" AState=0x") + hex2(s[1]);
    }
    // With this bit set the following bytes are not shown as driver data; the constructor of
    // TDaliChannel rejects them by the same bit.
    if (s[0] & 0x10)
        return;
    if (flags & 8)
        text += QStringLiteral("Drv:") + QString::number(s[2], 16).toUpper() + QStringLiteral(",xx; DSA:0x") +
                hex2(s[3]) + QStringLiteral("\r\n");
    if ((flags & 0x10) && s.size() >= 6) {
        text += QStringLiteral("DevSA:0x") + hex2(s[4]);
        // Only a short-address byte gets the readable form: 0x07 adds (A3).
        if ((s[4] & 0x81) == 1)
            text += QStringLiteral("(A%1)").arg(s[4] >> 1);
        if (s[5] & 0x80)
            text += QStringLiteral(" [ACPresent]");
        if (s[5] & 0x40)
            text += QStringLiteral(" [ACActive]");
        if (s[5] & 0x20)
            text += QStringLiteral(" [PwrCclNtf]");
        text += QStringLiteral("NoI:%1\r\n").arg(s[5] & 0x0F);
    }
    // Bytes 6 to 13 hold one bit for each of the 64 short addresses, lowest bit first: A13 is bit
    // 5 of byte 7.
    if (s.size() < 14)
        return;
    // Three forms of the same bits, of which one is written: 0x20 goes before 0x40, and 0x40
    // before 0x80.
    if (flags & 0x20) {
        for (int32_t i = 6; i <= 13; ++i) {
            const int32_t first = 8 * (i - 6);
            text += QStringLiteral("CGERR%1-%2>> ").arg(first).arg(first + 7);
            for (int32_t k = 0; k < 8; ++k)
                text += (s[size_t(i)] >> k & 1) ? QStringLiteral("1,") : QStringLiteral("0,");
            text += QStringLiteral("\r\n");
        }
    } else if (flags & 0x40) {
        text += QStringLiteral("CGERR: ");
        for (int32_t n = 0; n < 64; ++n)
            if (s[size_t(6 + n / 8)] >> (n % 8) & 1)
                text += QStringLiteral("A%1, ").arg(n);
        text += QStringLiteral("\r\n");
    } else if (flags & 0x80) {
        text += QStringLiteral("CGERR=0x");
        // Highest byte first, so the digits read as one number with A0 in its lowest bit.
        for (int32_t i = 13; i >= 6; --i)
            text += hex2(s[size_t(i)]);
    }
}
