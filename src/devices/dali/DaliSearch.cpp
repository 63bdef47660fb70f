// The DALI window's machine: the jobs composed over the bus model, the channel and the reply
// cache, the window's buttons, the search report's buttons, the replies taken in and the state
// each step goes to the job it belongs to.
#include "devices/dali/DaliSearch.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/DeviceRefusals.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

namespace {

QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

QString hx(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TDALISEARCH::TDALISEARCH(TZRF8Element *element, bool online)
    : TDaliReplyCache(element, online), Scan(*this), Addressing(*this), Requests(*this), Write(*this), Flash(*this),
      Diag(*this)
{
}

int32_t TDALISEARCH::SetSearchState(int32_t nState)
{
    if (nState == 4 && HasRCType(2)) {
        nState = 7;
        RCSetType(0x82, 0);
        RCSpecClear();
    } else if (nState == 16 && HasRCType(1)) {
        RCSetType(0x81, 0);
        RCSpecClear();
        Scan.RCRAFullRead = 0;
    } else if ((nState >> 16 & 0xFF) == 2 && (nState >> 8 & 0xFF) <= 0x3F && HasRCType(3)) {
        nState = (nState & ~0xFF0000) | 0x60000;
    }
    AState = nState;
    return AState;
}

int32_t TDALISEARCH::SetSearchStateWithCmd(int32_t nState, int32_t NewCmd)
{
    SearchCFG = 0;
    NewRqDaliCmd = std::max(NewCmd, 0);
    return SetSearchState(nState);
}

int32_t TDALISEARCH::GetControlAvailable(int32_t, bool, bool update)
{
    if (update)
        MB2ToLamps();
    return 0;
}

// Stop: whatever the driver was asked is dropped and its state read again; back to the lock.
void TDALISEARCH::stopWork()
{
    if (DaliACObject) {
        DaliACObject->CMD.clear();
        DaliACObject->MemStateState = MemState::ReadRequested;
        DeviceWork::Left();
    }
    ResetLastCmd(1);
    SearchCFG = 0;
    SetSearchState(1);
}

// A command the lamp slots take one by one (all of them, or those in the given state), then the
// slots compared with the controller's table again.
void TDALISEARCH::forEachSlotCommand(int32_t state, uint32_t cmd)
{
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (state < 0 || Lamps[size_t(i)].ConfigState == state)
            LampConfigCmd(i, cmd);
    MB2ToLamps();
}

void TDALISEARCH::ControlAction(int32_t ControlTag)
{
    switch (ControlTag) {
    case 0:
        SearchCFG = 0;
        SetSearchState(2);
        break;
    case 1:
        stopWork();
        break;
    case 2:
        SearchCFG = 0;
        SetSearchState(0);
        break;
    case 3:
    case 6:
        Scan.StartShortScan(false);
        break;
    case 4:
        Scan.StartShortScan(true);
        break;
    case 5:
        Addressing.StartReaddressAll();
        break;
    case 7:
    case 8:
        Scan.StartRandomSearch(ControlTag == 8);
        break;
    case 10:
        forEachSlotCommand(-1, 0x01000000);
        break;
    case 11:
        Write.Start();
        break;
    case 12:
        for (int32_t i = 0; i < DaliSlot::Group0; ++i)
            Lamps[size_t(i)].Groups = Lamps[size_t(i)].GroupsRead;
        MB2ToLamps();
        break;
    case 13:
        forEachSlotCommand(5, 0x03000082);
        break;
    case 50:
        Diag.Read();
        break;
    default:
        break;
    }
}

void TDALISEARCH::DoShowReport(bool aModal, const QString &sText, const QString &sCaption, const QString &sButton1,
                               const QString &sButton2, const QString &sButton3)
{
    reportText_ = sText;
    if (sText.isEmpty())
        mem6BarHeld_ = cmdRefusedHeld_ = false;
    const bool listened = Signals.Listened();
    if (listened)
        emit Signals.Report(aModal, sText, sCaption, sButton1, sButton2, sButton3);
    if (OnShowReport)
        OnShowReport(aModal, sText, sCaption, sButton1, sButton2, sButton3);
    else if (!listened && !sText.isEmpty())
        Prompt().Ask(TPromptKind::Information, sCaption, sText, TPromptAnswer::Ok);
}

void TDALISEARCH::SearchReportAction(int32_t type)
{
    DoShowReport(false, QString(), QString(), QString(), QString(), QString());
    if (type == 1) {
        SearchSHORT = SearchINDEX = SearchINITSA = 0;
        SearchCFG = 0x1254;
        SetSearchState(16);
    } else if (type == 2) {
        SearchSHORT = 1;
        SearchINDEX = SearchINITSA = SearchCFG = 0;
        SetSearchState(4);
    } else {
        SetSearchState(1);
    }
}

void TDALISEARCH::ShowReportOnClick(int32_t aBtnTag)
{
    DoShowReport(false, QString(), QString(), QString(), QString(), QString());
    if (AState == 18 && aBtnTag < 16) {
        SearchReportAction(aBtnTag == 1 ? Scan.ReportButton1Action : aBtnTag);
        return;
    }
    // With the bus released (a report told after the run, a memory 6 refusal) the report only
    // goes: state 1 would claim a lock the driver does not hold.
    if (AState != 0)
        SetSearchState(1);
}

void TDALISEARCH::TimeProcess(uint32_t delta)
{
    if (!DaliACObject)
        return;
    DaliACMB2.AnalyseMem6();
    if (AState == 0 || AState == 1)
        reportMem6Refused();
    if (DaliACObject->MemSlaveState.size() > 2)
        ReceiveProcess(true);
    else if (DaliACObject->MemStateState == MemState::Read)
        ReceiveProcess(false);
    if (const std::vector<TDeviceRefusal> refused = TakeCmdRefusals(); !refused.empty())
        stopOnCmdRefused(refused);
    if (Online && (Now() - LastRxTime) * 86400.0 > 5.0) {
        if (AttemptsToCon < 2)
            CheckCMDIState(false);
        else
            AttemptsToCon = 100;
    }
    AddrPanelMode = 0;
    bool refresh = true;
    const int32_t a = AState;
    // While the refusal's report stands the idle steps send nothing: a lock or keep-alive the
    // device refuses would only be refused again.
    if (cmdRefusedHeld_ && (a == 0 || a == 1)) {
        // held: the bar below keeps the refusal
    } else if (TDaliScanMachine::Owns(a)) {
        refresh = Scan.Step(delta);
    } else if (TDaliAddressMachine::Owns(a)) {
        Addressing.Step();
    } else if (TDaliRequestMachine::Owns(a)) {
        Requests.Step();
    } else if (TDaliFlashMachine::Owns(a)) {
        Flash.Step();
    } else if (TDaliDiagMachine::Owns(a)) {
        Diag.Step();
    } else if (TDaliWriteMachine::Owns(a)) {
        Write.Step();
    }
    // The idle steps show "ready"; while the refusal's report stands, the bar keeps its error.
    if (mem6BarHeld_ || cmdRefusedHeld_) {
        if (AState == 0 || AState == 1)
            SetProgress(-100, 0, 100,
                        cmdRefusedHeld_ ? QStringLiteral("DALIConfig/CmdNotTaken")
                                        : QStringLiteral("DALIConfig/Mem6NotWritten"));
        else
            mem6BarHeld_ = cmdRefusedHeld_ = false;
    }
    if (!refresh)
        return;
    // In the report the panel keeps the colours of the random-address cache.
    if (AState == 18)
        AddrPanelMode = 2;
    dbgProcess(false);
}

void TDALISEARCH::reportMem6Refused()
{
    const std::vector<TDeviceRefusal> refused = DaliACMB2.TakeMem6Refusals();
    if (refused.empty() || !Prvek)
        return;
    QString text = LngText(QStringLiteral("DALIConfig/Mem6Refused"))
                       .replace(QLatin1String("%r"), DeviceRefusalsText(*Prvek, refused));
    QStringList kept;
    for (int32_t a = 0; a < DaliMem6::MaxGear; ++a)
        if (DaliACMB2.CGChanged.test(size_t(a)))
            kept << QStringLiteral("A%1").arg(a);
    if (!kept.isEmpty())
        text += QLatin1Char(' ') + LngText(QStringLiteral("DALIConfig/Mem6GearKept")) + kept.join(QStringLiteral(", "));
    logLine(QStringLiteral("Memory 6 refused: ") + DeviceRefusalsText(*Prvek, refused));
    const QString shown = reportText_.isEmpty() ? text : reportText_ + QLatin1Char('\n') + text;
    DoShowReport(false, shown, LngText(QStringLiteral("DALIConfig/Title")), QString(), QString(),
                 LngText(QStringLiteral("DALIConfig/BtnCancel")));
    // The bar ends in the error, not at a plain 100 %.
    SetProgress(-100, 0, 100, QStringLiteral("DALIConfig/Mem6NotWritten"));
    mem6BarHeld_ = true;
}

void TDALISEARCH::stopOnCmdRefused(const std::vector<TDeviceRefusal> &refused)
{
    if (!Prvek)
        return;
    // The device answered: no lost connection. The work stops where it is, its request
    // forgotten, the driver's state read again; the machine goes to the lock it holds (or the
    // unlocked bus) and sends nothing while the report stands.
    LastRxTime = Now();
    AttemptsToCon = 0;
    NewRqDaliCmd = -1;
    stopWork();
    if (SearchAState != 0xC1)
        SetSearchState(0);
    const QString reason = DeviceRefusalsText(*Prvek, refused);
    logLine(QStringLiteral("Command refused: ") + reason);
    const QString text = LngText(QStringLiteral("DALIConfig/CmdRefused")).replace(QLatin1String("%r"), reason);
    const QString shown = reportText_.isEmpty() ? text : reportText_ + QLatin1Char('\n') + text;
    DoShowReport(false, shown, LngText(QStringLiteral("DALIConfig/Title")), QString(), QString(),
                 LngText(QStringLiteral("DALIConfig/BtnCancel")));
    SetProgress(-100, 0, 100, QStringLiteral("DALIConfig/CmdNotTaken"));
    cmdRefusedHeld_ = true;
}

uint16_t TDALISEARCH::ConfigDriverVersion() const
{
    if (!Prvek || Prvek->MemConfig.Mem.size() < 4)
        return 0;
    return uint16_t(Prvek->MemConfig.Mem[2] * 256 + Prvek->MemConfig.Mem[3]);
}

bool TDALISEARCH::BeginClose()
{
    closePhase_ = ClosePhase::None;
    SetProgress(0, 0, 100, QStringLiteral("."));
    if (!Online || !DaliACObject || (AState <= 0 && SearchAState <= 0))
        return false;
    ControlAction(2);
    closePhase_ = ClosePhase::MachineRelease;
    closeStart_ = 0;
    return true;
}

void TDALISEARCH::writeDirectRelease()
{
    DaliACObject->CMD = {4, 0xFE, 0x40, 0x00, 0x00};
    DaliACObject->MemSlaveIndex = -1;
    DaliACObject->MemStateState = MemState::ToWrite;
    DeviceWork::Left();
    logLine(QStringLiteral(">>:  40 00 00"));
}

bool TDALISEARCH::closeDone()
{
    closePhase_ = ClosePhase::None;
    SetProgress(100, 0, 100, QStringLiteral("......"));
    return true;
}

bool TDALISEARCH::closeAfterDirectRelease(int32_t elapsedMs)
{
    // The newer drivers without the reply cache finish their own work after a release.
    if (closeVersion_ >= 0x107 && !isDaliDrvWithRCache() && SearchAState > 0) {
        closePhase_ = ClosePhase::DriverFinish;
        closeStart_ = elapsedMs;
        return false;
    }
    return closeDone();
}

bool TDALISEARCH::CloseStep(int32_t elapsedMs, uint32_t deltaMs)
{
    switch (closePhase_) {
    case ClosePhase::None:
        return true;
    case ClosePhase::MachineRelease: {
        TimeProcess(deltaMs);
        const bool released = Volny() && AState <= 0 && SearchAState <= 0;
        if (!released && elapsedMs - closeStart_ < 5000)
            return false;
        if (released)
            return closeDone();
        // Not confirmed, and the machine stops.
        SetProgress(-1, 0, 100, QStringLiteral(".."));
        closeVersion_ = ConfigDriverVersion();
        SetProgress(0, 0, 100, QStringLiteral("."));
        // Neither the machine nor the driver holds the bus: there is nothing to release.
        if (AState <= 0 && SearchAState <= 0)
            return closeDone();
        // The release goes straight to the driver.
        writeDirectRelease();
        closePhase_ = ClosePhase::DirectRelease;
        closeStart_ = elapsedMs;
        return false;
    }
    case ClosePhase::DirectRelease:
    case ClosePhase::DriverFinish:
        break;
    }
    // The machine no longer steps; the driver's replies are still taken in.
    if (DaliACObject->MemSlaveState.size() > 2)
        ReceiveProcess(true);
    else if (DaliACObject->MemStateState == MemState::Read)
        ReceiveProcess(false);
    const int32_t waited = elapsedMs - closeStart_;
    if (closePhase_ == ClosePhase::DirectRelease) {
        const bool answered = Volny();
        if (!answered && waited < 4000)
            return false;
        SetProgress(answered ? 10 : -1, 0, 100, QStringLiteral(".."));
        return closeAfterDirectRelease(elapsedMs);
    }
    // Up to four seconds, one at a time, while the driver still reports its search state.
    const int32_t n = waited / 1000;
    if (SearchAState <= 0 || n >= 4)
        return closeDone();
    if (n >= 1)
        SetProgress(10 + 20 * n, 0, 100, QString(qsizetype(n) + 2, QLatin1Char('.')));
    return false;
}

// The reply as the command log shows it: "| " before byte 3, " | " after byte 7.
void TDALISEARCH::logReply(const TBytes &r)
{
    LastRxSlaveState.clear();
    for (size_t i = 0; i < r.size(); ++i) {
        if (i == 3)
            LastRxSlaveState += QStringLiteral("| ") + hex2(r[i]) + QStringLiteral(" <");
        else if (i == 7)
            LastRxSlaveState += hex2(r[i]) + QStringLiteral(" | ");
        else
            LastRxSlaveState += hex2(r[i]) + QStringLiteral(" ");
    }
}

// A driver state (0x40-0x7F): the search state, and in the scans and runs the driver's counters.
void TDALISEARCH::receiveSearchState(const TBytes &r)
{
    SearchAState = r[0] | 0xC0;
    if (AState == 4 || AState == 7 || AState == 17 || AState == 48) {
        SearchINDEX = r[1];
        SearchSHORT = r[2];
    }
    logLine(QStringLiteral("<<: ") + LastRxSlaveState);
    LastRxSlaveState.clear();
}

// The result of the last frame (its sequence in byte 0): into the slot of its target.
void TDALISEARCH::receiveFrameResult(const TBytes &r)
{
    if (((r[0] ^ DaliCmd[0]) & 0x1F) != 0)
        return;
    DaliCmd[3] = r[1];
    DaliCmd[4] = r[2];
    const int32_t a = DaliCmd[1];
    const int32_t status = r[1], value = r[2];
    if ((a & 0x81) == 1) {
        LampQueryResult((a >> 1) & 0x3F, DaliCmd[2], status, value);
    } else if ((a & 0xE1) == 0x81 || a == 0xFF) {
        TDaliLamp &l = Lamps[size_t(a == 0xFF ? DaliSlot::Broadcast : DaliSlot::Group0 + ((a >> 1) & 0x0F))];
        uint32_t &w = l.Values[size_t(DaliCmd[2] & 0xFF)];
        if (status == 0x20)
            w = uint32_t(value) + DaliValue::Valid;
        else if (status == 0x10)
            w = uint32_t(value) + DaliValue::NoAnswer;
        else if (status & 0xC0)
            w = (w & 0xFF) | DaliValue::Error;
        LampsChanged = true;
    }
    QString line = QStringLiteral("<<: ");
    for (int32_t i = 0; i < 5; ++i)
        line += hex2(uint32_t(DaliCmd[size_t(i)])) + (i < 4 ? QStringLiteral(" ") : QString());
    logLine(line);
    LastRxSlaveState.clear();
}

// The driver's flashing status (0xDE): repetitions left in byte 2, the cache type in byte 1.
void TDALISEARCH::receiveFlashStatus(const TBytes &r)
{
    if (!HasRCType(4))
        return;
    Flash.RCFlash_FlashingState = (Flash.RCFlash_FlashingState & 0x00FFFFFF) | uint32_t(r[2]) << 24;
    // No repetitions left: the driver's flash is over (the working word would otherwise keep its
    // address and level bits and never reach 0).
    if (r[2] == 0 && AState == 0x401)
        Flash.RCFlash_FlashingState = 0;
    if (r[1] != RCType)
        RCSetType(r[1], 0);
}

// The controller's state bytes read: the driver's search state, version and features.
void TDALISEARCH::receiveStateBytes(bool lockedReply)
{
    const TBytes &s = DaliACObject->MemState;
    const int32_t type = DaliACObject->DejTyp(true);
    if (type == 8 && s.size() >= 6) {
        SearchAState = s[1];
        if (!(s[0] & 0x10))
            SetDrvParams(uint16_t(s[2] * 256), s[3]);
        if (lockedReply && Prvek)
            Prvek->CmdForObject(DaliACObject->Index, QStringLiteral("00"), 0);
    } else if (type == 4 && lockedReply && Prvek) {
        Prvek->SetCMDIHoldTime(0);
    }
}

void TDALISEARCH::ReceiveProcess(bool newReply)
{
    if (!DaliACObject)
        return;
    bool lockedReply = false;
    TBytes &r = DaliACObject->MemSlaveState;
    if (newReply && r.size() > 2) {
        LastRxTime = Now();
        AttemptsToCon = 0;
        logReply(r);
        if (r.size() >= 12) {
            auto word = [&](size_t i) {
                return uint32_t(r[i]) | uint32_t(r[i + 1]) << 8 | uint32_t(r[i + 2]) << 16 | uint32_t(r[i + 3]) << 24;
            };
            // A diagnostics block goes into the buffer a diagnostics read prepared.
            if (r[3] >= 0xD0 && r[3] <= 0xDF && DaliACObject->MemSlaveData.size() >= 256)
                Diag.StoreBlock(r[3], word(4), word(8));
            else
                RCRecStore(r[3], word(4), word(8));
        }
        const uint8_t b0 = r[0];
        if (b0 >= 0x40 && b0 <= 0x7F) {
            receiveSearchState(r);
            lockedReply = SearchAState == 0xC1;
        } else if (b0 <= 0x1F) {
            receiveFrameResult(r);
        } else if (b0 >= 0x20 && b0 <= 0x3F) {
            // Pending: ask for the result of the same frame at once.
            if (((b0 ^ DaliCmd[0]) & 0x1F) == 0) {
                r.clear();
                DaliACObject->CMD.clear();
                SendDaliCmd(0xFF010000u | uint32_t(DaliCmd[0] & 0x1F), false);
            }
        } else if (b0 == 0xDE && r.size() > 2) {
            receiveFlashStatus(r);
        } else if (b0 >= 0xA0 && b0 <= 0xBF) {
            SearchAState = 0;
        }
        if (!LastRxSlaveState.isEmpty())
            logLine(QStringLiteral("<<: ") + LastRxSlaveState);
        LastRxSlaveState.clear();
        r.clear();
    }
    if (DaliACObject->MemStateState == MemState::Read)
        receiveStateBytes(lockedReply);
}

std::array<int32_t, 3> TDALISEARCH::SearchButtonTags() const
{
    return isDaliDrvWithRCache() ? std::array<int32_t, 3>{6, 7, 8} : std::array<int32_t, 3>{3, 4, 5};
}

uint32_t TDALISEARCH::ControlsWord(bool comOpened) const
{
    if (!comOpened)
        return DaliCtl::Lost;
    const int32_t cmdi = Prvek ? int32_t(Prvek->CMDIState) : 0;
    if (cmdi >= 4 && AttemptsToCon >= 100)
        return DaliCtl::Lost;
    auto both = [](int32_t bit) { return (1u << bit) | (1u << (bit + 16)); };
    if (AState >= 2 || DaliACMB2.Mem6Status >= 4)
        return both(DaliCtl::Stop);
    uint32_t f = LampsLost ? both(DaliCtl::EraseLost) : 0;
    if (LampsColission)
        f |= both(DaliCtl::Repair);
    if (LampsChange) {
        f |= both(DaliCtl::Write) | both(DaliCtl::Discard);
    } else if (DaliACMB2.Mem6Status > 2) {
        f |= both(DaliCtl::Write);
    } else {
        if (AState == 1)
            f |= both(DaliCtl::Unlock);
        if (AState == 0)
            f |= both(DaliCtl::Lock);
        f |= 0x01F801F8u; // the three search buttons in both forms and their menu items
    }
    // More than one of the rarely used buttons wanted: the "..." button instead of "All".
    int32_t many = 0;
    for (uint32_t m : {both(DaliCtl::All) | both(DaliCtl::ClearAll), both(DaliCtl::Unlock), both(DaliCtl::Lock),
                       both(DaliCtl::EraseLost)})
        if (f & m & 0xFFFF)
            ++many;
    if (many > 1)
        f |= both(DaliCtl::Advance);
    return f;
}

// ---------------------------------------------------------------------------------------------
// The lamp commands

int32_t TDALISEARCH::LampConfigCmd(int32_t recIndex, uint32_t cmd)
{
    if (recIndex < 0 || recIndex >= DaliSlot::Group0 || SlotCommand(recIndex, cmd))
        return -1;
    const TDaliLamp &l = Lamps[size_t(recIndex)];
    const uint32_t kind = cmd >> 24 & 0x7F;
    const int32_t low = int32_t(cmd & 0xFF);
    if (kind == 0x20 || kind == 0x24) {
        // A level set on the gear through the flash mechanism (one step, no repetitions).
        SearchCFG = 0;
        const int32_t a = kind == 0x20 ? (l.GetActiveShortAddress() & 0xFE) : (l.GetActiveShortAddress() | 1);
        NewRqDaliCmd = a * 256 + low;
        RCFLASHCmd(NewRqDaliCmd, 0x40000000);
    } else if (kind == 0x26) {
        SearchCFG = 0;
    } else if (kind >= 0x40 && kind <= 0x4F) {
        NewRqDaliCmd = (l.GetActiveShortAddress() & 0xFE) * 256 + low;
        RCFLASHCmd(NewRqDaliCmd, int32_t(cmd));
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The address panel

namespace {

constexpr TDaliColor Silver{0xC0, 0xC0, 0xC0}, Black{0, 0, 0}, Red{0xFF, 0, 0}, Maroon{0x80, 0, 0}, Lime{0, 0xFF, 0},
    Yellow{0xFF, 0xFF, 0}, Fuchsia{0xFF, 0, 0xFF}, Aqua{0, 0xFF, 0xFF}, Green{0, 0x80, 0}, White{0xFF, 0xFF, 0xFF},
    Blue{0, 0, 0xFF};

} // namespace

TDaliAddrCell TDALISEARCH::AddrUsedPanelCell(int32_t i, int32_t mode) const
{
    TDaliAddrCell c;
    if (i < 0 || i >= DaliSlot::Group0)
        return c;
    const TDaliLamp &l = Lamps[size_t(i)];
    if (mode == 1 || mode == 2) {
        const int32_t status = mode == 1 ? RCSAGetStatus(i) : RCRAGetStatus(i);
        switch (status) {
        case 0:
            c.brush = Silver;
            break;
        case 1:
            c.brush = White;
            break;
        case 2:
            c.brush = Yellow;
            break;
        case 3:
            c.brush = Blue;
            c.ellipse = true;
            break;
        case 4:
            c.brush = Lime;
            c.ellipse = true;
            break;
        default:
            c.brush = status < 0 ? Red : Black;
            break;
        }
        c.pen = Black;
        c.hint = QStringLiteral("A%1\r").arg(i);
        return c;
    }
    static const TDaliColor byState[] = {Silver, Red, Maroon, Lime, Yellow, Fuchsia, Aqua, Green};
    c.brush = l.ConfigState == 0 && l.ShortAddr == DaliSlot::Moved ? Black : byState[l.ConfigState & 7];
    c.pen = l.BWDCollCount > 0 ? Red : Black;
    c.ellipse = l.LockShort;
    l.GetHintString(0xFFF7, QStringLiteral("\r"), c.hint);
    return c;
}

void TDALISEARCH::GetDbgStateStr(int32_t, QString &text) const
{
    text = QStringLiteral("AS: ") + hx(uint32_t(AState), 2) + QStringLiteral(" (") +
           QString::number((int64_t(StateAge) + 999) / 1000) + QStringLiteral("s) ") + QStringLiteral(" SAState: ") +
           QString::number(SearchAState, 16).toUpper() + QStringLiteral(" ShortAddr: ") +
           QString::number(SearchSHORT, 16).toUpper() + QStringLiteral(" Index: ") + QString::number(SearchINDEX) +
           QStringLiteral("   Rx:") + LastRxSlaveState;
    if (Prvek) {
        const double left = (Prvek->CMDIHoldTime - Now()) * 86400.0;
        if (left > 0)
            text += QStringLiteral("(HoldTime:") + QString::number(left, 'f', 1) + QStringLiteral("s)");
    }
}
