// The lock and the scans of the DALI bus: each state of the machine a step of its own. Every step
// that sends waits for the answer of the previous command: one command is in flight at a time.
#include "devices/dali/DaliScanMachine.h"

#include "devices/dali/DaliSearch.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"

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

bool TDaliScanMachine::Step(uint32_t delta)
{
    switch (dali.AState) {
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
        if (dali.Volny())
            dali.SendDaliCmd(0xFF00001Fu, false);
        break;
    default:
        break;
    }
    return true;
}

void TDaliScanMachine::StartShortScan(bool newOnly)
{
    dali.SetLampScanState();
    // A new-gear scan lets the driver address what it finds without an address.
    if (newOnly)
        dali.SearchINITSA = 0xFF;
    dali.SearchCFG = newOnly ? 0x46 : 0;
    dali.SearchSHORT = 1;
    dali.SearchINDEX = 0;
    dali.SetSearchState(4);
}

void TDaliScanMachine::StartRandomSearch(bool clearTable)
{
    if (clearTable) {
        // The controller forgets every gear of its table: the installer confirms first.
        if (Prompt().Ask(TPromptKind::Question, LngText(QStringLiteral("DALIConfig/Title")),
                         LngText(QStringLiteral("DALIConfig/AskClearGearTable")),
                         TPromptAnswer::No) != TPromptAnswer::Yes)
            return;
        for (int32_t i = 0; i < DaliSlot::Group0; ++i)
            dali.Lamps[size_t(i)].clear();
        for (int32_t i = 0; i < DaliSlot::Group0; ++i)
            dali.DaliACMB2.AddCGConfigData(DaliMem6::CGC, i, 0);
        dali.DaliACMB2.OptimalizationMem6(true);
        dali.MB2ToLamps();
    }
    dali.SetLampScanState();
    dali.SearchSHORT = dali.SearchINDEX = dali.SearchINITSA = 0;
    dali.SearchCFG = clearTable ? 0x4647 : 0x4646;
    dali.SetSearchState(16);
}

// The bus is free: the driver is told so once, then the dimmer objects are read on request.
void TDaliScanMachine::stepUnlocked(uint32_t delta)
{
    if (dali.Volny() && dali.Online) {
        if (dali.SearchAState != 0) {
            dali.SendDaliCmd(drv(0x40, 0, 0), true);
        } else {
            dali.StateAge += delta;
            if (dali.ReadDimmObjRq)
                dali.ReadDimmObjects();
        }
    }
    dali.SetProgress(100, 0, 100, QStringLiteral("DALIConfig/Ready"));
}

// The bus is locked for the program: kept so by a keep-alive every 20 s.
void TDaliScanMachine::stepLocked(uint32_t delta)
{
    if (dali.Volny()) {
        if (dali.SearchAState != 0xC1) {
            dali.StateAge = 0;
            dali.SendDaliCmd(drv(0x41, dali.SearchINDEX, dali.SearchSHORT), true);
        } else {
            if (dali.ReadDimmObjRq)
                dali.ReadDimmObjects();
            dali.StateAge += delta;
            if (dali.StateAge > 20000) {
                dali.SendDaliCmd(drv(0x41, 0, 0), true); // keep-alive
                dali.StateAge = 0;
            }
        }
    }
    dali.SetProgress(100, 0, 100, QStringLiteral("DALIConfig/Ready"));
}

void TDaliScanMachine::stepRelock()
{
    if (!dali.Volny())
        return;
    dali.ResetLastCmd(0);
    dali.SendDaliCmd(drv(0x41, dali.SearchINDEX, dali.SearchSHORT), true);
    dali.StateAge = 0;
    dali.AState = 1;
    dali.LampsChanged = true;
}

// The end of a scan: on to the addressing run when one was asked for, else back to the lock.
void TDaliScanMachine::scanDone(bool writeTable)
{
    dali.SetProgress(64, 0, 64, stepText(dali.SearchINDEX));
    if (dali.SearchCFG > 0) {
        dali.SearchSHORT = dali.SearchINDEX = 0;
        dali.AState = 35;
        return;
    }
    dali.SetLampScanFin();
    if (writeTable) {
        dali.DaliACMB2.AnalyseMem6();
        if (dali.DaliACMB2.Mem6Status == 3)
            dali.DaliACMB2.WriteToDevice();
    }
    dali.SearchFinish(false);
}

// The short-address scan frame by frame: the driver steps through the addresses (state 4), the
// groups of each gear it finds are asked (states 5 and 6).
void TDaliScanMachine::stepShortScan()
{
    if (!dali.Volny())
        return;
    dali.SetProgress(dali.SearchINDEX + 1, 0, 64, stepText(dali.SearchINDEX));
    switch (dali.SearchAState) {
    case 0xC4:
    case 0xC5:
        dali.SendDaliCmd(drv(0x1F, 0, 0), true);
        break;
    case 0xC6:
        if (TDaliLamp::IsShortAddrByte(dali.SearchSHORT))
            dali.Lamps[size_t(dali.SearchSHORT >> 1)].ScanPresent();
        dali.SendDaliCmd(uint32_t(dali.SearchSHORT & 0xFF) << 8 | 0xC0 | 0x1000000, true);
        dali.AState = 5;
        dali.LampsChanged = true;
        break;
    case 0xC7:
        scanDone(false);
        break;
    default:
        dali.SendDaliCmd(drv(0x44, dali.SearchINDEX, dali.SearchSHORT), true);
        break;
    }
}

void TDaliScanMachine::stepShortScanGroups()
{
    if (!dali.Volny() || !dali.lastHasResult())
        return;
    if (dali.AState == 5) {
        dali.SendDaliCmd(uint32_t(dali.SearchSHORT & 0xFF) << 8 | 0xC1 | 0x1000000, true);
        dali.AState = 6;
        return;
    }
    dali.LampsChanged = true;
    dali.SearchSHORT += 2;
    dali.SearchINDEX += 1;
    dali.SetProgress(dali.SearchINDEX + 1, 0, 64, stepText(dali.SearchINDEX));
    if (dali.SearchSHORT > 0x7F) {
        dali.SetLampScanFin();
        dali.SearchFinish(false);
    } else {
        dali.SendDaliCmd(drv(0x44, dali.SearchINDEX, dali.SearchSHORT), true);
        dali.AState = 4;
    }
}

// The first short-address record marked in the special bitmap that is neither read nor failed;
// 0xF1 (the bitmap itself) when none is left.
int32_t TDaliScanMachine::nextScanRecord() const
{
    for (int32_t i = 0; i < 64; ++i) {
        const uint32_t low = dali.RCGetDataLow(i), high = dali.RCGetDataHigh(i);
        const bool read = (low & 0xC00000) == 0xC00000;
        const bool failed = (low & 0x800000) && (high & 0x80000000u);
        if (dali.RCSpecCheckBit(0xF1, i) && !read && !failed)
            return i;
    }
    return 0xF1;
}

// The short-address scan the driver runs by itself into its reply cache (state 7): started,
// then its records read until all it found are in.
void TDaliScanMachine::stepShortScanCache()
{
    if (!dali.Volny())
        return;
    const int32_t n = dali.RCSAUsed(true);
    dali.SetProgress(dali.SearchINDEX + 1, 0, 64, stepText(dali.SearchINDEX));
    const int32_t sa = dali.SearchAState;
    if (sa == 0xC4 || sa == 0xC5 || sa == 0xC6) {
        dali.SendDaliCmd(drv(0x1F, 0, 0), true);
    } else if ((sa >= 0xE4 && sa <= 0xE7) || sa == 0xC7) {
        if (dali.DaliACMB2.Mem6Status == 0)
            dali.DaliACMB2.ReadFromDevice();
        const int32_t b3 = nextScanRecord();
        if ((sa == 0xC7 || sa == 0xE7) && n == dali.SearchINDEX)
            scanDone(true);
        else
            dali.SendDaliCmd(readRecord(b3), false);
    } else {
        dali.SendDaliCmd(drv(0x64, 0x00, 0x01), true);
        if (dali.DaliACMB2.Mem6Status == 3)
            dali.DaliACMB2.WriteToDevice();
    }
}

// The driver's random-address search (state 16): started until the driver reports it running.
void TDaliScanMachine::stepRandomStart()
{
    if (!dali.Volny())
        return;
    dali.SetProgress(1, 0, 100, QString());
    const int32_t sa = dali.SearchAState;
    if (sa == 0xE2 || sa == 0xE3 || (sa >= 0xE8 && sa != 0xFD)) {
        dali.AState = 17;
    } else {
        dali.SendDaliCmd(drv(0x62, dali.SearchCFG & 0xFF, dali.SearchCFG >> 8 & 0xFF), true);
        if (sa != 0xDD && sa != 0xFD && dali.DaliACMB2.Mem6Status == 3)
            dali.DaliACMB2.WriteToDevice();
    }
}

// The random-address search is over and its records are in: each record that needs an address
// is read once in full (its second word carries what the driver knows of it), then the report.
// False when the report was shown (the window keeps the report's panel colours).
bool TDaliScanMachine::searchFound()
{
    if (!(dali.SearchCFG & 0x10)) {
        int32_t r = -1;
        for (int32_t k = 0; k < dali.RCRecRead && k < 64 && r < 0; ++k)
            if ((dali.RCache[size_t(k)].low & 0xFFFFFF) != 0xFFFFFF && dali.rcraNeeds(k) && !(RCRAFullRead >> k & 1))
                r = k;
        if (r >= 0) {
            RCRAFullRead |= uint64_t(1) << r;
            dali.SendDaliCmd(readRecord(r), false);
            return true;
        }
        dali.SetLampScanFin();
        ShowSearchReport();
        dali.AddrPanelMode = 2;
        return false;
    }
    if (!(dali.SearchCFG & 0x1000)) {
        dali.SetLampScanFin();
        dali.AState = 2;
        dali.StateAge = 400000;
    }
    return true;
}

// The random-address search running (state 17): its records read pairwise as the driver finds
// them; a driver that only scanned short addresses goes on as the cache scan (state 7).
bool TDaliScanMachine::stepRandomRead()
{
    if (!dali.Volny())
        return true;
    if (dali.DaliACMB2.Mem6Status == 0)
        dali.DaliACMB2.ReadFromDevice();
    const int32_t used = int32_t(dali.RCRAUsed() & 0xFF);
    dali.SetProgress(dali.SearchINDEX + 1, 0, 64, stepText(dali.SearchINDEX));
    const bool allRead = used == dali.SearchINDEX;
    const uint32_t request = readRecord(allRead ? 0xF8 : 0x40 + used);
    const int32_t sa = dali.SearchAState;
    if (sa == 0xDD || sa == 0xFD) {
        if (!allRead)
            dali.SendDaliCmd(request, false);
        else
            return searchFound();
    } else if (sa == 0xE2 || sa == 0xE3 || (sa & 0x1F) >= 8) {
        dali.SendDaliCmd(request, false);
    } else if ((sa & 0x1F) >= 4) {
        dali.AState = 7;
        dali.RCSetType(0x82, 0);
        dali.RCSpecClear();
        dali.SearchCFG = 0;
        dali.SendDaliCmd(drv(0x1F, 0, 0), true);
    } else {
        dali.SendDaliCmd(drv(0x62, dali.SearchCFG & 0xFF, dali.SearchCFG >> 8 & 0xFF), true);
    }
    return true;
}

QString TDaliScanMachine::SearchReportText() const
{
    const uint32_t s = uint32_t(dali.RCRAGetScanStatus(9));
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

void TDaliScanMachine::ShowSearchReport()
{
    const uint32_t s = uint32_t(dali.RCRAGetScanStatus(9));
    const QString caption = LngText(QStringLiteral("DALIConfig/Report/Caption"));
    const QString cancel = LngText(QStringLiteral("DALIConfig/BtnCancel"));
    dali.AState = 18;
    // The machine waits in state 18 until the installer chooses: "Next" writes addresses into
    // the gear, so it must never start by itself.
    if ((s & 0xFF) == 0) {
        ReportButton1Action = 3;
        dali.DoShowReport(true, SearchReportText(), caption, cancel, QString(), QString());
        return;
    }
    const bool next = (s >> 16 & 0xFF) || (s >> 24);
    ReportButton1Action = next ? 1 : 3;
    dali.DoShowReport(true, SearchReportText(), caption,
                      next ? LngText(QStringLiteral("DALIConfig/BtnNext")) : QString(),
                      LngText(QStringLiteral("DALIConfig/BtnRead")), cancel);
}
