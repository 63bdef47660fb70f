// The DALI window's machine: the bus model, the driver channel and the reply-cache copy of one
// radio device's DALI bus (TDaliReplyCache and its bases), with one machine per job over them
// (lock and scans, addressing, requests and values, the write run, flashing, diagnostics).
// TDALISEARCH is made by a DALI window and freed with it; it steps the machine its state belongs
// to, carries out the window's buttons and brings the driver's replies in. It never sends
// anything itself: the command engine carries the controller object's buffer out and brings the
// reply back into the object.
#pragma once

#include "devices/dali/DaliAddressMachine.h"
#include "devices/dali/DaliDiagMachine.h"
#include "devices/dali/DaliFlashMachine.h"
#include "devices/dali/DaliReplyCache.h"
#include "devices/dali/DaliRequestMachine.h"
#include "devices/dali/DaliScanMachine.h"
#include "devices/dali/DaliWriteMachine.h"
#include "model/Memory.h"

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Element;

// What the commissioning machine tells the windows: the search report to show (an empty text
// hides it; modal: the rest of the window is disabled meanwhile).
class TDaliSearchSignals : public QObject {
    Q_OBJECT
public:
    bool Listened() const { return isSignalConnected(QMetaMethod::fromSignal(&TDaliSearchSignals::Report)); }
signals:
    void Report(bool modal, const QString &text, const QString &caption, const QString &button1, const QString &button2,
                const QString &button3);
};

// Bits of the DALI window's search-panel word: bit n shows control n, bit n + 16 enables it.
namespace DaliCtl {
constexpr int32_t Lock = 0, Stop = 1, Unlock = 2, ShortScan = 3, New = 4, All = 5, ShortRead = 6, Scan = 7,
                  ClearAll = 8, Advance = 9, EraseLost = 10, Write = 11, Discard = 12, Repair = 13;
constexpr uint32_t Lost = 0x80000000u; // the connection or the device is lost
} // namespace DaliCtl

class TDALISEARCH : public TDaliReplyCache {
public:
    // The jobs, each stepped while the machine's state is one of its own.
    TDaliScanMachine Scan;
    TDaliAddressMachine Addressing;
    TDaliRequestMachine Requests;
    TDaliWriteMachine Write;
    TDaliFlashMachine Flash;
    TDaliDiagMachine Diag;

    // The window's report: modal, text, caption, buttons 1-3 (an empty text hides the report).
    std::function<void(bool aModal, const QString &sText, const QString &sCaption, const QString &sButton1,
                       const QString &sButton2, const QString &sButton3)>
        OnShowReport;
    // How the window colours the address panel after this step: 0 by slot state, 2 by the
    // random-address cache (kept while the search report is shown).
    int32_t AddrPanelMode = 0;
    TDaliSearchSignals Signals;

    TDALISEARCH(TZRF8Element *element, bool online);

    // The driver's reply in the controller object taken in (newReply: a reply to a command, else
    // only the state bytes read).
    void ReceiveProcess(bool newReply);
    // The search panel's word (DaliCtl): which buttons are shown and enabled for the link state,
    // the machine's state and the lamps' states.
    uint32_t ControlsWord(bool comOpened) const;
    // The Tags of the scan, new and all buttons: 6, 7, 8 with the reply cache, else 3, 4, 5.
    std::array<int32_t, 3> SearchButtonTags() const;
    // One step of the machine; delta is the time since the last call in milliseconds.
    void TimeProcess(uint32_t delta);
    int32_t SetSearchState(int32_t nState);
    int32_t SetSearchStateWithCmd(int32_t nState, int32_t NewCmd);
    // The actions of the window's buttons and menu items by their Tag.
    void ControlAction(int32_t ControlTag);
    int32_t GetControlAvailable(int32_t ControlTag, bool EnabledNotVisible, bool update);
    void DoShowReport(bool aModal, const QString &sText, const QString &sCaption, const QString &sButton1,
                      const QString &sButton2, const QString &sButton3);
    void ShowSearchReport() { Scan.ShowSearchReport(); }
    void SearchReportAction(int32_t type);
    void ShowReportOnClick(int32_t aBtnTag);
    QString SearchReportText() const { return Scan.SearchReportText(); }
    // A lamp command of the DALI window: the slot commands of the bus model, or a level or flash
    // of the lamp through the flashing machine.
    int32_t LampConfigCmd(int32_t recIndex, uint32_t cmd);
    // The address panel's cell of short address i: mode 0 by the slot's state, 1 by the
    // short-address cache, 2 by the random-address cache.
    TDaliAddrCell AddrUsedPanelCell(int32_t i, int32_t mode) const;

    // ---- the jobs' entries the windows use ----
    int32_t RCFLASHCmd(int32_t nFlashCmd, int32_t nAdvance) { return Flash.Command(nFlashCmd, nAdvance); }
    void RCFLASHInit() { Flash.Clear(); }
    static uint16_t ConvertARCtoFWD(int32_t code, uint32_t addressWord)
    {
        return TDaliFlashMachine::ConvertARCtoFWD(code, addressWord);
    }
    void dDiagRead() { Diag.Read(); }
    void dDiagClear() { Diag.Clear(); }
    std::vector<TDaliDiagRow> dDiagRows() const { return Diag.Rows(); }
    uint32_t dbgSetCmd(int32_t index, uint32_t bitmask, uint32_t nValue)
    {
        return Diag.dbgSetCmd(index, bitmask, nValue);
    }
    uint32_t dbgSetCmdByte(int32_t index, uint32_t bitmask, uint32_t nValue)
    {
        return Diag.dbgSetCmdByte(index, bitmask, nValue);
    }
    uint32_t dbgGetCmdByte(int32_t index, uint32_t bitmask) const { return Diag.dbgGetCmdByte(index, bitmask); }
    void dbgCmdEdit(int32_t pindex, int32_t nValue, const QString &sValue) { Diag.dbgCmdEdit(pindex, nValue, sValue); }
    void dbgProcess(bool newCmdSend) { Diag.dbgProcess(newCmdSend); }

    // ---- closing the window without blocking ----
    // The bus held when the window closes is released in three steps, each with its own limit:
    // the machine's own release (5 s, the machine stepped); when the machine or the driver still
    // holds the bus, the release command written straight into the controller's buffer (4 s; the
    // machine no longer steps, its replies are only taken in); and for a driver of version
    // 0x107 or later without the reply cache up to four more seconds, one at a time, while it
    // still reports its search state. BeginClose answers false when nothing is held (nothing is
    // sent then); CloseStep, called at every step of the window with the time since BeginClose
    // and since its last call, answers true once the window may close. A driver that never
    // confirms is left as it is: the bar then shows the error.
    bool BeginClose();
    bool CloseStep(int32_t elapsedMs, uint32_t deltaMs);
    bool Closing() const { return closePhase_ != ClosePhase::None; }
    // The driver's version as the element's configuration memory holds it (bytes 2-3, most
    // significant first; 0 when the image is shorter).
    uint16_t ConfigDriverVersion() const;

    // ---- developer pages ----
    void GetDbgStateStr(int32_t aMode, QString &text) const;
    // The reply-cache copy as the Debug page shows it: the flashing, special and cache rows, then
    // the 64 records, each described by the cache type it holds.
    TDaliGrid RCShowInGrid() const;
    // The Debug page's "WrRCacheFWD": the 24 hex digits (header, target and data word, least
    // significant byte first) become a forward batch the machine writes into the driver's cache.
    bool RCFWDWriteByStr(const QString &text);

protected:
    void FlashRecord(uint8_t selector, uint32_t low, uint32_t high) override { Flash.Receive(selector, low, high); }

private:
    enum class ClosePhase { None, MachineRelease, DirectRelease, DriverFinish };
    ClosePhase closePhase_ = ClosePhase::None;
    int32_t closeStart_ = 0; // when the current phase began (ms since BeginClose)
    uint16_t closeVersion_ = 0;
    // Writes the release command straight into the controller's buffer (whatever it held).
    void writeDirectRelease();
    // The driver's finishing seconds when it needs them, else the end.
    bool closeAfterDirectRelease(int32_t elapsedMs);
    bool closeDone();

    // The report shown now (empty: none).
    QString reportText_;
    // The bar shows the memory 6 refusal while its report stands.
    bool mem6BarHeld_ = false;
    // A memory 6 write the device refused, told once the machine is idle (beside a report
    // shown then).
    void reportMem6Refused();
    // The bar shows the refusal of a driver command while its report stands, and the idle
    // machine sends nothing meanwhile.
    bool cmdRefusedHeld_ = false;
    // The device refused a command the machine sent its driver: the work stops and the window
    // tells the device's reason.
    void stopOnCmdRefused(const std::vector<TDeviceRefusal> &refused);

    void stopWork();
    void forEachSlotCommand(int32_t state, uint32_t cmd);
    void receiveSearchState(const TBytes &r);
    void receiveFrameResult(const TBytes &r);
    void receiveFlashStatus(const TBytes &r);
    void receiveStateBytes(bool lockedReply);
    void logReply(const TBytes &r);
};
