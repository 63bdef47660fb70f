// The commissioning machine: one state machine stepped by the DALI window's timer that locks the
// bus, scans the short addresses, runs the driver's random-address search and addressing run,
// shows the search report and waits there for the installer's choice, and dispatches the value,
// write, save, flashing and diagnostics work (DaliWork.cpp, DaliDiag.cpp). Every step that sends
// waits for the answer of the previous command: one command is in flight at a time.
#include "devices/dali/DaliSearch.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

namespace {

// A packed driver command: code with its two data bytes.
uint32_t drv(int32_t code, int32_t b1, int32_t b2)
{
    return uint32_t(code & 0xFF) << 16 | uint32_t(b1 & 0xFF) << 8 | uint32_t(b2 & 0xFF);
}

// The state poll with a fourth byte: a record (0-0x3F), a pair (0x40-0x7F) or a bitmap of the
// reply cache.
uint32_t readRecord(int32_t selector) { return uint32_t(selector & 0xFF) << 24 | 0x1F; }

QString stepText(int32_t index) { return QStringLiteral("%1 / 64").arg(index); }

} // namespace

int32_t TDALISEARCH::SetSearchState(int32_t nState)
{
    if (nState == 4 && HasRCType(2)) {
        nState = 7;
        RCSetType(0x82, 0);
        RCSpecClear();
    } else if (nState == 16 && HasRCType(1)) {
        RCSetType(0x81, 0);
        RCSpecClear();
        RCRAFullRead = 0;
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

namespace {

bool confirmed(const QString &key)
{
    return Prompt().Ask(TPromptKind::Question, LngText(QStringLiteral("DALIConfig/Title")), LngText(key),
                        TPromptAnswer::No) == TPromptAnswer::Yes;
}

} // namespace

void TDALISEARCH::clearAddressSlots()
{
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        Lamps[size_t(i)].clear();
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

void TDALISEARCH::startReaddressAll()
{
    // Every gear loses its address: the installer confirms first.
    if (!confirmed(QStringLiteral("DALIConfig/AskReaddressAll")))
        return;
    clearAddressSlots();
    SearchSHORT = SearchINDEX = SearchINITSA = 0;
    SearchCFG = 0x57;
    SetSearchState(35);
}

// The random-address search; with clearTable the controller's table is emptied first.
void TDALISEARCH::startRandomSearch(bool clearTable)
{
    if (clearTable) {
        // The controller forgets every gear of its table: the installer confirms first.
        if (!confirmed(QStringLiteral("DALIConfig/AskClearGearTable")))
            return;
        clearAddressSlots();
        for (int32_t i = 0; i < DaliSlot::Group0; ++i)
            DaliACMB2.AddCGConfigData(DaliMem6::CGC, i, 0);
        DaliACMB2.OptimalizationMem6(true);
        MB2ToLamps();
    }
    SetLampScanState();
    SearchSHORT = SearchINDEX = SearchINITSA = 0;
    SearchCFG = clearTable ? 0x4647 : 0x4646;
    SetSearchState(16);
}

void TDALISEARCH::startWrite()
{
    SearchSHORT = 1;
    SearchINDEX = SearchCFG = NewRqDaliCmd = 0;
    WriteTries.fill(0);
    WriteRefused = 0;
    SetSearchState(0x10000);
    DaliACMB2.AnalyseMem6();
    if (DaliACMB2.Mem6Status == 3)
        DaliACMB2.WriteToDevice();
}

// The commands the lamp slots take one by one (erase lost, repair collisions), then the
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
        SetLampScanState();
        SearchSHORT = 1;
        SearchINDEX = 0;
        SearchCFG = 0;
        SetSearchState(4);
        break;
    case 4:
        SetLampScanState();
        SearchINITSA = 0xFF;
        SearchCFG = 0x46;
        SearchSHORT = 1;
        SearchINDEX = 0;
        SetSearchState(4);
        break;
    case 5:
        startReaddressAll();
        break;
    case 7:
    case 8:
        startRandomSearch(ControlTag == 8);
        break;
    case 10:
        forEachSlotCommand(-1, 0x01000000);
        break;
    case 11:
        startWrite();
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
        dDiagRead();
        break;
    default:
        break;
    }
}

void TDALISEARCH::DoShowReport(bool aModal, const QString &sText, const QString &sCaption, const QString &sButton1,
                               const QString &sButton2, const QString &sButton3)
{
    const bool listened = Signals.Listened();
    if (listened)
        emit Signals.Report(aModal, sText, sCaption, sButton1, sButton2, sButton3);
    if (OnShowReport)
        OnShowReport(aModal, sText, sCaption, sButton1, sButton2, sButton3);
    else if (!listened && !sText.isEmpty())
        Prompt().Ask(TPromptKind::Information, sCaption, sText, TPromptAnswer::Ok);
}

QString TDALISEARCH::SearchReportText() const
{
    const uint32_t s = uint32_t(RCRAGetScanStatus(9));
    const uint32_t all = s & 0xFF, fine = s >> 8 & 0xFF, without = s >> 16 & 0xFF, dup = s >> 24;
    if (all == 0)
        return LngText(QStringLiteral("DALIConfig/Report/NoneFound"));
    QString t = LngText(QStringLiteral("DALIConfig/Report/Found"));
    if (fine)
        t += QStringLiteral("\r\n") + LngText(QStringLiteral("DALIConfig/Report/Valid")) + QString::number(fine);
    if (without)
        t += QStringLiteral("\r\n") + LngText(QStringLiteral("DALIConfig/Report/Without")) + QString::number(without);
    if (dup)
        t += QStringLiteral("\r\n") + LngText(QStringLiteral("DALIConfig/Report/Duplicate")) + QString::number(dup);
    t += QStringLiteral("\r\n\r\n") + LngText(QStringLiteral("DALIConfig/Report/Total")) + QString::number(all);
    if (without || dup)
        t += QStringLiteral("\r\n\r\n") +
             LngText(QStringLiteral("DALIConfig/Report/NextHint"))
                 .replace(QStringLiteral("%1"), LngText(QStringLiteral("DALIConfig/BtnNext")));
    return t;
}

void TDALISEARCH::ShowSearchReport()
{
    const uint32_t s = uint32_t(RCRAGetScanStatus(9));
    const QString caption = LngText(QStringLiteral("DALIConfig/Report/Caption"));
    const QString cancel = LngText(QStringLiteral("DALIConfig/BtnCancel"));
    AState = 18;
    // The machine waits in state 18 until the installer chooses: "Next" writes addresses into
    // the gear, so it must never start by itself.
    if ((s & 0xFF) == 0) {
        ReportButton1Action = 3;
        DoShowReport(true, SearchReportText(), caption, cancel, QString(), QString());
        return;
    }
    const bool next = (s >> 16 & 0xFF) || (s >> 24);
    ReportButton1Action = next ? 1 : 3;
    DoShowReport(true, SearchReportText(), caption, next ? LngText(QStringLiteral("DALIConfig/BtnNext")) : QString(),
                 LngText(QStringLiteral("DALIConfig/BtnRead")), cancel);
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
        SearchReportAction(aBtnTag == 1 ? ReportButton1Action : aBtnTag);
        return;
    }
    SetSearchState(1);
}

void TDALISEARCH::TimeProcess(uint32_t delta)
{
    if (!DaliACObject)
        return;
    DaliACMB2.AnalyseMem6();
    if (DaliACObject->MemSlaveState.size() > 2)
        ReceiveProcess(true);
    else if (DaliACObject->MemStateState == MemState::Read)
        ReceiveProcess(false);
    if (Online && (Now() - LastRxTime) * 86400.0 > 5.0) {
        if (AttemptsToCon < 2)
            CheckCMDIState(false);
        else
            AttemptsToCon = 100;
    }
    AddrPanelMode = 0;
    bool refresh = true;
    const int32_t a = AState;
    if (a < 256)
        refresh = stepSearch(delta);
    else if (a == 256)
        stepRequest();
    else if (a >= 0x400 && a <= 0x4FF)
        stepFlash();
    else if (a >= 0x500 && a <= 0x5FF)
        stepDiag();
    else if (a >= 0x2200 && a <= 0x22FF)
        stepSave();
    else if (a >= 0x10000 && a <= 0x1FFFF)
        stepWrite();
    else if (a >= 0x20000 && a <= 0x5FFFF)
        stepValues();
    else if (a >= 0x60000 && a <= 0x6FFFF)
        stepValuesFwd();
    else if (a >= 0x70000 && a <= 0x7FFFF)
        stepBatch();
    if (!refresh)
        return;
    // In the report the panel keeps the colours of the random-address cache.
    if (AState == 18)
        AddrPanelMode = 2;
    dbgProcess(false);
}

bool TDALISEARCH::stepSearch(uint32_t delta)
{
    switch (AState) {
    case 0:
        stepUnlocked(delta);
        break;
    case 1:
        stepLocked(delta);
        break;
    case 2:
        stepRelock();
        break;
    case 4:
        stepShortScan();
        break;
    case 5:
    case 6:
        stepShortScanGroups();
        break;
    case 7:
        stepShortScanCache();
        break;
    case 16:
        stepRandomStart();
        break;
    case 17:
        return stepRandomRead();
    case 18:
        if (Volny())
            SendDaliCmd(0xFF00001Fu, false);
        break;
    case 35:
        stepAddressStart();
        break;
    case 48:
        stepAddressing();
        break;
    case 50:
    case 51:
        stepAddressGroups();
        break;
    default:
        break;
    }
    return true;
}

// The bus is free: the driver is told so once, then the dimmer objects are read on request.
void TDALISEARCH::stepUnlocked(uint32_t delta)
{
    if (Volny() && Online) {
        if (SearchAState != 0) {
            SendDaliCmd(drv(0x40, 0, 0), true);
        } else {
            StateAge += delta;
            if (ReadDimmObjRq)
                ReadDimmObjects();
        }
    }
    SetProgress(100, 0, 100, QStringLiteral("DALIConfig/Ready"));
}

// The bus is locked for the program: kept so by a keep-alive every 20 s.
void TDALISEARCH::stepLocked(uint32_t delta)
{
    if (Volny()) {
        if (SearchAState != 0xC1) {
            StateAge = 0;
            SendDaliCmd(drv(0x41, SearchINDEX, SearchSHORT), true);
        } else {
            if (ReadDimmObjRq)
                ReadDimmObjects();
            StateAge += delta;
            if (StateAge > 20000) {
                SendDaliCmd(drv(0x41, 0, 0), true); // keep-alive
                StateAge = 0;
            }
        }
    }
    SetProgress(100, 0, 100, QStringLiteral("DALIConfig/Ready"));
}

void TDALISEARCH::stepRelock()
{
    if (!Volny())
        return;
    ResetLastCmd(0);
    SendDaliCmd(drv(0x41, SearchINDEX, SearchSHORT), true);
    StateAge = 0;
    AState = 1;
    LampsChanged = true;
}

// The end of a scan: on to the addressing run when one was asked for, else back to the lock.
void TDALISEARCH::scanDone(bool writeTable)
{
    SetProgress(64, 0, 64, stepText(SearchINDEX));
    if (SearchCFG > 0) {
        SearchSHORT = SearchINDEX = 0;
        AState = 35;
        return;
    }
    SetLampScanFin();
    if (writeTable) {
        DaliACMB2.AnalyseMem6();
        if (DaliACMB2.Mem6Status == 3)
            DaliACMB2.WriteToDevice();
    }
    SearchFinish(false);
}

// The short-address scan frame by frame: the driver steps through the addresses (state 4), the
// groups of each gear it finds are asked (states 5 and 6).
void TDALISEARCH::stepShortScan()
{
    if (!Volny())
        return;
    SetProgress(SearchINDEX + 1, 0, 64, stepText(SearchINDEX));
    switch (SearchAState) {
    case 0xC4:
    case 0xC5:
        SendDaliCmd(drv(0x1F, 0, 0), true);
        break;
    case 0xC6:
        if (TDaliLamp::IsShortAddrByte(SearchSHORT))
            Lamps[size_t(SearchSHORT >> 1)].ScanPresent();
        SendDaliCmd(uint32_t(SearchSHORT & 0xFF) << 8 | 0xC0 | 0x1000000, true);
        AState = 5;
        LampsChanged = true;
        break;
    case 0xC7:
        scanDone(false);
        break;
    default:
        SendDaliCmd(drv(0x44, SearchINDEX, SearchSHORT), true);
        break;
    }
}

void TDALISEARCH::stepShortScanGroups()
{
    if (!Volny() || !lastHasResult())
        return;
    if (AState == 5) {
        SendDaliCmd(uint32_t(SearchSHORT & 0xFF) << 8 | 0xC1 | 0x1000000, true);
        AState = 6;
        return;
    }
    LampsChanged = true;
    SearchSHORT += 2;
    SearchINDEX += 1;
    SetProgress(SearchINDEX + 1, 0, 64, stepText(SearchINDEX));
    if (SearchSHORT > 0x7F) {
        SetLampScanFin();
        SearchFinish(false);
    } else {
        SendDaliCmd(drv(0x44, SearchINDEX, SearchSHORT), true);
        AState = 4;
    }
}

// The first short-address record marked in the special bitmap that is neither read nor failed;
// 0xF1 (the bitmap itself) when none is left.
int32_t TDALISEARCH::nextScanRecord() const
{
    for (int32_t i = 0; i < 64; ++i) {
        const uint32_t low = RCGetDataLow(i), high = RCGetDataHigh(i);
        const bool read = (low & 0xC00000) == 0xC00000;
        const bool failed = (low & 0x800000) && (high & 0x80000000u);
        if (RCSpecCheckBit(0xF1, i) && !read && !failed)
            return i;
    }
    return 0xF1;
}

// The short-address scan the driver runs by itself into its reply cache (state 7): started,
// then its records read until all it found are in.
void TDALISEARCH::stepShortScanCache()
{
    if (!Volny())
        return;
    const int32_t n = RCSAUsed(true);
    SetProgress(SearchINDEX + 1, 0, 64, stepText(SearchINDEX));
    const int32_t sa = SearchAState;
    if (sa == 0xC4 || sa == 0xC5 || sa == 0xC6) {
        SendDaliCmd(drv(0x1F, 0, 0), true);
    } else if ((sa >= 0xE4 && sa <= 0xE7) || sa == 0xC7) {
        if (DaliACMB2.Mem6Status == 0)
            DaliACMB2.ReadFromDevice();
        const int32_t b3 = nextScanRecord();
        if ((sa == 0xC7 || sa == 0xE7) && n == SearchINDEX)
            scanDone(true);
        else
            SendDaliCmd(readRecord(b3), false);
    } else {
        SendDaliCmd(drv(0x64, 0x00, 0x01), true);
        if (DaliACMB2.Mem6Status == 3)
            DaliACMB2.WriteToDevice();
    }
}

// The driver's random-address search (state 16): started until the driver reports it running.
void TDALISEARCH::stepRandomStart()
{
    if (!Volny())
        return;
    SetProgress(1, 0, 100, QString());
    const int32_t sa = SearchAState;
    if (sa == 0xE2 || sa == 0xE3 || (sa >= 0xE8 && sa != 0xFD)) {
        AState = 17;
    } else {
        SendDaliCmd(drv(0x62, SearchCFG & 0xFF, SearchCFG >> 8 & 0xFF), true);
        if (sa != 0xDD && sa != 0xFD && DaliACMB2.Mem6Status == 3)
            DaliACMB2.WriteToDevice();
    }
}

// The random-address search is over and its records are in: each record that needs an address
// is read once in full (its second word carries what the driver knows of it), then the report.
// False when the report was shown (the window keeps the report's panel colours).
bool TDALISEARCH::searchFound()
{
    if (!(SearchCFG & 0x10)) {
        int32_t r = -1;
        for (int32_t k = 0; k < RCRecRead && k < 64 && r < 0; ++k)
            if ((RCache[size_t(k)].low & 0xFFFFFF) != 0xFFFFFF && rcraNeeds(k) && !(RCRAFullRead >> k & 1))
                r = k;
        if (r >= 0) {
            RCRAFullRead |= uint64_t(1) << r;
            SendDaliCmd(readRecord(r), false);
            return true;
        }
        SetLampScanFin();
        ShowSearchReport();
        AddrPanelMode = 2;
        return false;
    }
    if (!(SearchCFG & 0x1000)) {
        SetLampScanFin();
        AState = 2;
        StateAge = 400000;
    }
    return true;
}

// The random-address search running (state 17): its records read pairwise as the driver finds
// them; a driver that only scanned short addresses goes on as the cache scan (state 7).
bool TDALISEARCH::stepRandomRead()
{
    if (!Volny())
        return true;
    if (DaliACMB2.Mem6Status == 0)
        DaliACMB2.ReadFromDevice();
    const int32_t used = int32_t(RCRAUsed() & 0xFF);
    SetProgress(SearchINDEX + 1, 0, 64, stepText(SearchINDEX));
    const bool allRead = used == SearchINDEX;
    const uint32_t request = readRecord(allRead ? 0xF8 : 0x40 + used);
    const int32_t sa = SearchAState;
    if (sa == 0xDD || sa == 0xFD) {
        if (!allRead)
            SendDaliCmd(request, false);
        else
            return searchFound();
    } else if (sa == 0xE2 || sa == 0xE3 || (sa & 0x1F) >= 8) {
        SendDaliCmd(request, false);
    } else if ((sa & 0x1F) >= 4) {
        AState = 7;
        RCSetType(0x82, 0);
        RCSpecClear();
        SearchCFG = 0;
        SendDaliCmd(drv(0x1F, 0, 0), true);
    } else {
        SendDaliCmd(drv(0x62, SearchCFG & 0xFF, SearchCFG >> 8 & 0xFF), true);
    }
    return true;
}

// The driver's addressing run (state 35): started until the driver reports it running.
void TDALISEARCH::stepAddressStart()
{
    if (!Volny())
        return;
    SetProgress(1, 0, 100, QString());
    if (SearchAState == 0xE3 || SearchAState >= 0xE8)
        AState = 48;
    else
        SendDaliCmd(drv(0x63, SearchCFG, SearchINITSA), true);
}

// The driver asks for an address for the gear it found: the first free slot.
void TDALISEARCH::addressOffer()
{
    SetProgress(SearchINDEX + 10, 0, 100, QString());
    SearchSHORT = 0xFF;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (Lamps[size_t(i)].ShortAddr == 0) {
            SearchSHORT = 2 * i + 1;
            SetClearPerVarChanged(i, 1);
            break;
        }
    SendDaliCmd(drv(0x79, SearchINDEX, SearchSHORT), true);
    LampsChanged = true;
}

// A gear has its address: its groups are asked (states 50 and 51) before the run goes on.
void TDALISEARCH::addressQueryGroups(bool markChanged)
{
    SetProgress(SearchINDEX + 10, 0, 100, QString());
    if (TDaliLamp::IsShortAddrByte(SearchSHORT)) {
        Lamps[size_t(SearchSHORT >> 1)].ScanPresent();
        if (markChanged)
            SetClearPerVarChanged(SearchSHORT >> 1, 1);
    }
    SendDaliCmd(uint32_t(SearchSHORT & 0xFF) << 8 | 0xC0 | 0x1000000, true);
    AState = 50;
    LampsChanged = true;
}

// The addressing run (state 48): each driver state answered by the run's configuration bits.
void TDALISEARCH::stepAddressing()
{
    if (!Volny())
        return;
    switch (SearchAState) {
    case 0xF8:
        if (SearchCFG & 0x10)
            SendDaliCmd(drv(0x1F, 0, 0), true);
        else
            addressOffer();
        break;
    case 0xFB:
        if ((SearchCFG & 0x28) == 8) {
            addressQueryGroups(true);
        } else if ((SearchCFG & 0x28) == 0) {
            if (TDaliLamp::IsShortAddrByte(SearchSHORT))
                SetClearPerVarChanged(SearchSHORT >> 1, 1);
            SendDaliCmd(drv(0x56, SearchINDEX, SearchSHORT), true);
        } else {
            SendDaliCmd(drv(0x1F, 0, 0), true);
        }
        break;
    case 0xD7:
        if ((SearchCFG & 0x28) == 0)
            addressQueryGroups(false);
        else
            SendDaliCmd(drv(0x1F, 0, 0), true);
        break;
    case 0xFC:
        if (!(SearchCFG & 0x40)) {
            SetProgress(90, 0, 100, QString());
            SendDaliCmd(drv(0x7E, 0, 0), true);
            AState = 62;
        } else {
            SendDaliCmd(drv(0x1F, 0, 0), true);
        }
        break;
    case 0xFF:
        SetLampScanFin();
        SearchCFG = 0;
        SearchFinish(true);
        break;
    default:
        SendDaliCmd(drv(0x1F, 0, 0), true);
        break;
    }
}

void TDALISEARCH::stepAddressGroups()
{
    if (!Volny() || !lastHasResult())
        return;
    if (AState == 50) {
        SendDaliCmd(uint32_t(SearchSHORT & 0xFF) << 8 | 0xC1 | 0x1000000, true);
        AState = 51;
        return;
    }
    LampsChanged = true;
    SearchINDEX += 1;
    SendDaliCmd(drv(0x70, SearchINDEX, SearchSHORT), true);
    AState = 48;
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
