// The DALI bus behind one radio device as the DALI windows see it: 81 slots (short addresses
// A0-A63, groups G0-G15, broadcast), each a TDaliLamp, kept in the element's extra store and
// compared with the controller's control-gear table in memory 6; and the channel to the device's
// DALI driver: frames and driver commands written into the controller object's command buffer,
// the 4-bit frame sequence, the hold times and the matching of the driver's replies. TDALISEARCH
// is made by a DALI window and freed with it; it never sends anything itself, the command engine
// carries the buffer out and brings the reply back into the object.
#pragma once

#include "base/DateTime.h"
#include "devices/dali/DaliAC.h"

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>
#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Element;
class TZRF8Object;

// Slot states of a bus slot.
namespace DaliSlot {
constexpr int32_t Count = 81;
constexpr int32_t Group0 = 64;
constexpr int32_t Broadcast = 80;
constexpr uint8_t Moved = 0xFF; // ShortAddr of a slot whose gear moved away, not yet written
} // namespace DaliSlot

// Bits of a slot's Values word.
namespace DaliValue {
constexpr uint32_t Valid = 0x10000;
constexpr uint32_t NoAnswer = 0x20000;
constexpr uint32_t Error = 0x40000;
constexpr uint32_t ToRead = 0x100000;
constexpr uint32_t ToWrite = 0x200000;
} // namespace DaliValue

// One cell of the window's panel of the 64 short addresses: fill, outline, ellipse or rectangle,
// hint. Colours in the TDaliColor form of the controller's gear panel.
struct TDaliAddrCell {
    TDaliColor brush, pen;
    bool ellipse = false;
    QString hint;
    bool operator==(const TDaliAddrCell &) const = default;
};

// One decoded row of the driver's diagnostics: the block it came from, its data bytes, the value's
// name, value text, raw value and description.
struct TDaliDiagRow {
    QString recId, recData, name, value, raw, desc;
};

// One record of the reply-cache copy.
struct DaliRCRecord {
    uint32_t low = 0, high = 0;
};

// A grid of the developer pages as text: the header row, then one row of cells per line.
struct TDaliGrid {
    QStringList header;
    std::vector<QStringList> rows;
};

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

class TDaliLamp {
public:
    int32_t index = 0;
    uint8_t ShortAddr = 0;
    uint8_t OldShortAddr = 0;
    bool LockShort = false;
    uint8_t ConfigState = 0;
    int32_t BWDCollCount = 0;
    bool NewLamp = false;
    uint32_t GroupsRead = 0;
    uint32_t Groups = 0;
    bool ACHasMB2 = false;
    uint16_t MB2CGConfig = 0;
    QString Name;
    std::array<uint32_t, 256> Values{};

    explicit TDaliLamp(int32_t aIndex = 0);

    static bool IsShortAddrByte(int32_t b) { return (b & 0x81) == 1; }
    // The byte of the two hex digits at i of a record's text; -1 for anything else (a sign or a
    // blank too, which a number reading would take, naming a code outside the value table).
    static int32_t HexByteAt(const QString &text, qsizetype i);
    static int32_t Groups2Index(uint32_t mask, bool FirstIndex);
    // The group mask (1 << group) of a controller record that assigns the gear to a group.
    static uint32_t MB2CGC2Groups(uint16_t record);

    int32_t State() const;
    void clear();
    void LampReset();
    void LampDataMove(TDaliLamp *dstLamp, bool moveName, bool moveGroup, bool clearSrc);
    void MB2Sync(uint16_t nMB2CGConfig, bool deviceHasMB2);
    uint16_t MB2CGCNewData() const;
    void ScanStarted();
    void ScanPresent();
    void ScanGroups(int32_t GrMask0700, int32_t GrMask1508);
    void ScanFin();
    int32_t StateAnalyse(bool wrNewState);
    uint8_t GetActiveShortAddress() const;
    int32_t GetDeviceType() const;
    uint32_t GetGroups(bool aRead) const { return (aRead ? GroupsRead : Groups) >> 8; }
    void SetName(const QString &nName);
    QString GetName(bool withAddr, bool defName) const;
    // The slot state's hint ("Present", ...) and its code in the slot grid ("3-VALID", ...).
    static QString StateHintText(int32_t state);
    static QString StateGridText(int32_t state);
    // Mode bits: 4 the name, 1 the address, 2 the state, 8 a status line, 0x20 the groups, 0x40
    // the controller's group; lines after the first are joined by the separator.
    void GetHintString(int32_t aMode, const QString &separator, QString &text) const;
    int32_t LoadDataFromElement(TZRF8Element *Prvek);
    int32_t SaveDataToElement(TZRF8Element *Prvek) const;
};

class TDALISEARCH {
public:
    // ---- channel ----
    TZRF8Element *Prvek = nullptr;
    TZRF8Object *DaliACObject = nullptr;
    uint16_t DaliDrvVersion = 0;
    int32_t AState = 0;
    uint32_t StateAge = 0;
    bool ReadDimmObjRq = false;
    QString LastRxSlaveState;
    TDateTime LastRxTime = 0;
    int32_t NewRqDaliCmd = -1;
    std::array<int32_t, 5> DaliCmd{0, 0, 0xFF, 0xF0, 0};
    uint16_t RCacheAvailable = 0;
    uint8_t RCFWDMaxCount = 0;
    bool Online = false;
    int32_t AttemptsToCon = 0;
    int32_t SearchAState = 0;
    int32_t SearchINDEX = 0;
    int32_t SearchSHORT = 0;
    int32_t SearchCFG = 0;
    int32_t RCType = 0; // current reply-cache type the driver reported
    uint32_t RCFlash_FlashingState = 0;
    QStringList Log; // command log lines (the window shows them)
    bool LogEnabled = false;
    // What the window's progress bar and its label show; the window only copies it.
    struct Progress {
        int32_t position = 0, minimum = 0, maximum = 100;
        QString text;  // the language path asked for (empty: the percentage)
        QString label; // what the label shows
        bool visible = false;
        bool error = false;  // a negative position: the bar in its error state
        bool paused = false; // not yet at the maximum
    } SearchProgress;

    // ---- reply cache ----
    std::array<DaliRCRecord, 64> RCache{};
    uint8_t RCRecRead = 0;
    uint8_t RCLastRec = 0;
    TDateTime RCLastRecTime = 0;
    int32_t RCSpecType = 0;
    std::array<uint32_t, 2> RCSpecData{};
    TDateTime RCSpecTime = 0;
    std::array<uint32_t, 3> RCFWDWriteData{}; // header, target, data word of the batch
    uint8_t RCFWDcount = 0;
    uint32_t RCFWDsetMask = 0, RCFWDfinMask = 0, RCFWDreadBWDmask = 0;

    // ---- bus ----
    std::vector<TDaliLamp> Lamps;
    bool LampsChanged = false;
    uint8_t LampsValid = 0, LampsLost = 0, LampsChange = 0, LampsColission = 0;
    uint64_t SearchPerVarChanged = 0;
    TDALIAC DaliACMB2;

    TDALISEARCH(TZRF8Element *element, bool online);

    TZRF8Object *GetDaliACObject(bool onlyTypeDaliAC) const;
    uint32_t SendDaliCmd(uint32_t cmd, bool pack);
    uint32_t SendCmdExt(int32_t CmdLen, const std::array<uint32_t, 3> &Cmd);
    void ResetLastCmd(int32_t n);
    bool IsCmdFree() const;
    bool Volny() const { return IsCmdFree(); }
    void ReadDimmObjects();
    void CheckCMDIState(bool clearAttempts);
    void SetDrvParams(uint16_t version, uint16_t features);
    void ReceiveProcess(bool newReply);
    // One step of sending NewRqDaliCmd (address byte << 8 | opcode) and waiting for its result.
    // Flags: 1 send a request the last frame is not, 2 send again while no result came, 4 show
    // progressPos on the way, 0x10 forget the request with the result, 0x20 show the end, 0x40
    // finish the work. -3 busy with another frame, 0 busy with this one, -2 just sent, -1 no
    // result yet, else backward byte + 256 x status.
    int32_t DaliRqStep(int32_t flags, int32_t progressPos);
    // A negative minimum hides the bar; all three -1 repeat the last display. The label shows the
    // text (a language path) or the percentage.
    void SetProgress(int32_t position, int32_t minimum, int32_t maximum, const QString &text);
    // The work is over: save persistent variables first when asked and some lamp needs it, else
    // lock the bus again.
    void SearchFinish(bool savePersistent);
    // The driver offers this reply-cache type (1 random-address search, 2 short-address scan,
    // 3 forward batches, 4 flashing, 5 special records).
    bool HasRCType(int32_t type) const;

    // ---- reply cache ----
    bool RCAvailable(int32_t type) const { return HasRCType(type); }
    bool RCAvailableMask(uint16_t mask) const;
    bool isDaliDrvWithRCache() const { return RCacheAvailable != 0; }
    bool isDaliDrvWithRCFLASH() const { return RCacheAvailable & 0x10; }
    // Bit 7 of type: set it and clear records from `from` on; else only a different type is set
    // (from record 0). Cleared records are all ones for type 1, zero otherwise.
    void RCSetType(int32_t type, int32_t from);
    static bool RCIndexValid(int32_t index) { return index >= 0 && index < 64; }
    uint32_t RCGetDataLow(int32_t index) const;
    uint32_t RCGetDataHigh(int32_t index) const;
    uint8_t RCGetDataByte(int32_t index, int32_t byte) const;
    void RCSetData(int32_t index, uint32_t low, uint32_t high);
    void RCSetDataByte(int32_t index, int32_t byte, uint8_t value);
    void RCSetDataByteArray(int32_t index, const uint8_t *bytes, int32_t count);
    int32_t RCSpecCheckBit(int32_t type, int32_t index) const;
    void RCSpecClear();
    int32_t RCSAUsed(bool fullRead) const;
    int32_t RCSAGetRecIndex(int32_t n) const;
    int32_t RCSAGetStatus(int32_t i) const;
    // Byte 0 records with a random address, byte 1 those with a valid short address (marked
    // present in their slots), byte 2 those without one.
    uint32_t RCRAUsed();
    int32_t RCRAGetStatus(int32_t i) const;
    // Random-address records: mode 9 byte 0 all, 1 fine, 2 without address, 3 duplicates; mode 3
    // the first record needing an address with a free one (-1 none); modes 0, 1, 2, 4 the records
    // without address, needing one, needing one with a free one, needing one given or available.
    int32_t RCRAGetScanStatus(int32_t mode) const;
    // Each random-address record's high word: the controller's table record of its address and
    // that address byte in bits 16-23; 0xFF0000 without a valid address.
    void RCRAAnalyseSA(bool rewrite);
    // The lowest short-address byte no record holds; wrMode 1 also free in the bus model, 2 and 3
    // known to the controller's table; 0 when none.
    int32_t RCRASearchNewSA(int32_t wrMode) const;
    // Gives each record needing an address a new one in its high top byte; how many were treated.
    int32_t RCRAAssignSA(int32_t wrMode);
    // Forward batches (type 3): a list of DALI frames the driver sends by itself.
    uint32_t RCFWDNewSendIndex(uint32_t nCmd, bool applyIndex);
    uint32_t RCFWDCreate(int32_t aLampIndex, uint32_t nCmd, uint32_t nWrDataL, uint32_t nWrDataH);
    uint32_t RCFWDCreateByStr(int32_t aLampIndex, const QString &text);
    // A batch the driver builds from a macro: descriptor bits 0-7 the macro, 8-15 the target's
    // address byte (the opcode for macros 9 and 10), 16-23 its device type, 24-27 frame flags,
    // 28-30 a count; data as the macro reads it. For a slot 0-63 an empty target is the slot's,
    // and macros 4 and 5 take the slot's pending group change (5 also its pending move).
    uint32_t RCFWDCreateMakro(int32_t aLampIndex, uint32_t descriptor, uint32_t data);
    // The records a macro stands for, as the driver writes them into its cache: at most `room`.
    static std::vector<DaliRCRecord> RCFWDMakroRecords(uint32_t descriptor, uint32_t data, int32_t room);
    // After the driver accepted the header: a macro's records mirrored into the copy from record
    // `first` on (record 0 is the driver's own reply), all counted as written.
    void RCFWDAfterWriteMakro(int32_t first);
    // One forward record into the copy, counted as written.
    void RCFWDSetRecData(int32_t index, uint32_t low, uint32_t high);
    // The next command of the batch (sent with aSend); 0xFF000000 when nothing is left.
    uint32_t RCFWDProcess(bool aSend);
    void RCFWDReceive(uint8_t selector, uint32_t low, uint32_t high);
    void RCFWDReceiveFin(int32_t record, int32_t result, int32_t backward);
    int32_t RCFWDGetMaskSize() const { return std::min<int32_t>(RCFWDMaxCount, 32); }
    static int32_t RCFWDMakroReadTable(int32_t index);
    static int32_t RCFWDMakroReadTableIndex(int32_t opcode);
    static int32_t RCFWDMakro8Table(int32_t index);
    // A record reply: selector (byte 3 of a 12-byte reply) and its two words.
    void RCRecStore(uint8_t selector, uint32_t low, uint32_t high);

    // ---- bus operations ----
    void MB2ToLamps();
    void SetLampScanState();
    void SetLampScanFin();
    void LampQueryResult(int32_t slot, int32_t opcode, int32_t status, int32_t value);
    bool SetClearPerVarChanged(int32_t index, int32_t nBoolState);
    int32_t GetFirstPerVarChanged() const;
    bool IsPerVarChanged() const { return SearchPerVarChanged != 0; }
    int32_t GetFreeLampIndex(int32_t recommendedSA, int32_t ignoreSA) const;
    int32_t GetLampSAState(int32_t slot) const;
    void LampDataMove(int32_t srcLampIndex, int32_t dstLampIndex, bool moveName, bool moveGroup, bool clearSrc);
    void LampWriteSAFin(int32_t slot);
    int32_t LampConfigCmd(int32_t recIndex, uint32_t cmd);
    // The address panel's cell of short address i: mode 0 by the slot's state, 1 by the
    // short-address cache, 2 by the random-address cache. Its place: cell i of `columns` (<= 0:
    // 10) after the template cell at (left, top) of the given size.
    TDaliAddrCell AddrUsedPanelCell(int32_t i, int32_t mode) const;
    static std::pair<int32_t, int32_t> AddrUsedPanelPos(int32_t i, int32_t columns, int32_t left, int32_t top,
                                                        int32_t width, int32_t height);
    void SaveLampsToElement();

    // ---- commissioning machine ----
    int32_t SearchINITSA = 0;
    // The window's report: modal, text, caption, buttons 1-3 (an empty text hides the report).
    std::function<void(bool aModal, const QString &sText, const QString &sCaption, const QString &sButton1,
                       const QString &sButton2, const QString &sButton3)>
        OnShowReport;
    // What a click on the report's button 1 does: SearchReportAction 1 (addressing) when the
    // report offered "Next", 3 (back to the lock) when it only offered "Cancel".
    int32_t ReportButton1Action = 3;
    // How the window colours the address panel after this step: 0 by slot state, 2 by the
    // random-address cache (kept while the search report is shown).
    int32_t AddrPanelMode = 0;
    uint64_t RCRAFullRead = 0; // random-address records already read in full for the report
    // The write run gives up a slot whose change the gear does not take after this many passes;
    // such slots are collected in WriteRefused and reported when the run ends.
    static constexpr int32_t WriteTriesMax = 3;
    std::array<uint8_t, 64> WriteTries{};
    std::array<uint32_t, 64> WriteWanted{}; // the groups a slot should have when its write began
    uint64_t WriteRefused = 0;
    TDaliSearchSignals Signals;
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
    void ShowSearchReport();
    void SearchReportAction(int32_t type);
    void ShowReportOnClick(int32_t aBtnTag);
    // The text of the search report by the counts of the random-address records.
    QString SearchReportText() const;

    // ---- flashing ----
    std::array<uint32_t, 3> RCFlashData{};
    TDateTime RCFlashTime = 0;
    int32_t RCFLASHCmd(int32_t nFlashCmd, int32_t nAdvance);
    void RCFLASHInit() { RCFLASHClear(); }
    void RCFLASHClear();
    void RCFLASHReceive(uint8_t selector, uint32_t low, uint32_t high);
    void FlashingTmsAction();
    static uint16_t ConvertARCtoFWD(int32_t code, uint32_t addressWord);

    // ---- diagnostics and debug command ----
    std::array<uint32_t, 3> dbgCmd{};
    bool dbgCmdWait = false;
    void dDiagRead();
    void dDiagClear();
    // The diagnostics buffer decoded: one row per value, a block never received one empty row.
    std::vector<TDaliDiagRow> dDiagRows() const;
    uint32_t dbgSetCmd(int32_t index, uint32_t bitmask, uint32_t nValue);
    uint32_t dbgSetCmdByte(int32_t index, uint32_t bitmask, uint32_t nValue);
    uint32_t dbgGetCmdByte(int32_t index, uint32_t bitmask) const;
    void dbgCmdEdit(int32_t pindex, int32_t nValue, const QString &sValue);
    void dbgProcess(bool newCmdSend);
    void GetDbgStateStr(int32_t aMode, QString &text) const;
    // The reply-cache copy as the Debug page shows it: the flashing, special and cache rows, then
    // the 64 records, each described by the cache type it holds.
    TDaliGrid RCShowInGrid() const;
    // The 81 slots as the DebugLamps page shows them; the controller table's state in the MB2
    // column's header (memory 6 analysed again first).
    TDaliGrid LampsToGrid();
    // The Debug page's "WrRCacheFWD": the 24 hex digits (header, target and data word, least
    // significant byte first) become a forward batch the machine writes into the driver's cache.
    bool RCFWDWriteByStr(const QString &text);

private:
    bool stepSearch(uint32_t delta);
    void stepUnlocked(uint32_t delta);
    void stepLocked(uint32_t delta);
    void stepRelock();
    void stepShortScan();
    void stepShortScanGroups();
    void stepShortScanCache();
    int32_t nextScanRecord() const;
    void scanDone(bool writeTable);
    void stepRandomStart();
    bool stepRandomRead();
    bool searchFound();
    void stepAddressStart();
    void stepAddressing();
    void addressOffer();
    void addressQueryGroups(bool markChanged);
    void stepAddressGroups();
    void clearAddressSlots();
    void stopWork();
    void startReaddressAll();
    void startRandomSearch(bool clearTable);
    void startWrite();
    void forEachSlotCommand(int32_t state, uint32_t cmd);
    bool writeBatchStep(int32_t &slot, int32_t &step);
    int32_t writeFrame(int32_t slot, int32_t step) const;
    bool writeFrameStep(int32_t slot, int32_t &step);
    int32_t nextWriteSlot() const;
    int32_t writeBegin(int32_t slot);
    int32_t nextGroupStep(int32_t slot, int32_t step) const;
    bool writeAdvance(int32_t &slot, int32_t &step);
    void stepRequest();
    void stepValues();
    void stepValuesFwd();
    void stepBatch();
    void stepWrite();
    void stepSave();
    void stepFlash();
    void stepDiag();
    // A request (NewRqDaliCmd) sent when it differs from the last frame; true when sent.
    bool sendIfNew();
    bool lastHasResult() const { return DaliCmd[3] > 0; }
    void storeDiagBlock(uint8_t block, uint32_t low, uint32_t high);
    void reportRefused();
    void keepWanted(int32_t slot);
    void logLine(const QString &line);
    void recordFrame(int32_t seq, int32_t addr, int32_t opcode);
    void syncLamp(int32_t slot);
    void RCSAEnterRecord(int32_t r);
    bool rcraHeld(int32_t b) const;
    // Whether random-address record r needs a short address (none, or one an earlier record holds).
    bool rcraNeeds(int32_t r) const;
};

// The text of the controller state bytes (flags 95 in the DALI and setup windows).
void DaliAcStateToStr(const TZRF8Object *obj, int32_t flags, QString &text);
