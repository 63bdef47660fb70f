// The DALI bus behind one radio device as the DALI windows see it: 81 slots (short addresses
// A0-A63, groups G0-G15, broadcast), each a TDaliLamp, kept in the element's extra store and
// compared with the controller's control-gear table in memory 6. The model sends nothing: the
// driver channel and the commissioning machines fill it from the driver's replies, and the
// windows read and edit it.
#pragma once

#include "devices/dali/DaliAC.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TZRF8Element;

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

// A grid of the developer pages as text: the header row, then one row of cells per line.
struct TDaliGrid {
    QStringList header;
    std::vector<QStringList> rows;
};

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

// The slots with the controller's table they are compared with.
class TDaliBusModel {
public:
    TZRF8Element *Prvek = nullptr;
    std::vector<TDaliLamp> Lamps;
    bool LampsChanged = false;
    uint8_t LampsValid = 0, LampsLost = 0, LampsChange = 0, LampsColission = 0;
    uint64_t SearchPerVarChanged = 0; // slots whose persistent variables are to be saved
    TDALIAC DaliACMB2;

    // The 81 slots from the element's records; a short address without a record of its own
    // takes what the controller's table knows of it.
    explicit TDaliBusModel(TZRF8Element *element);

    void MB2ToLamps();
    void SetLampScanState();
    void SetLampScanFin();
    void LampQueryResult(int32_t slot, int32_t opcode, int32_t status, int32_t value);
    bool SetClearPerVarChanged(int32_t index, int32_t nBoolState);
    int32_t GetFirstPerVarChanged() const;
    bool IsPerVarChanged() const { return SearchPerVarChanged != 0; }
    int32_t GetFreeLampIndex(int32_t recommendedSA, int32_t ignoreSA) const;
    int32_t GetLampSAState(int32_t slot) const;
    // The control gears whose groups or address were changed and are not yet on the bus (their
    // rows marked "*"): only the DALI window's write run carries them to the gear.
    int32_t PendingBusChanges() const;
    void LampDataMove(int32_t srcLampIndex, int32_t dstLampIndex, bool moveName, bool moveGroup, bool clearSrc);
    void LampWriteSAFin(int32_t slot);
    // The slot commands of the DALI window that only change the model (command kinds 1 erase,
    // 2 and 3 groups, 4 and 5 move); false for a kind it does not know.
    bool SlotCommand(int32_t recIndex, uint32_t cmd);
    // The place of cell i of the address panel: cell i of `columns` (<= 0: 10) after the template
    // cell at (left, top) of the given size.
    static std::pair<int32_t, int32_t> AddrUsedPanelPos(int32_t i, int32_t columns, int32_t left, int32_t top,
                                                        int32_t width, int32_t height);
    void SaveLampsToElement();
    // The 81 slots as the DebugLamps page shows them; the controller table's state in the MB2
    // column's header (memory 6 analysed again first).
    TDaliGrid LampsToGrid();

protected:
    void syncLamp(int32_t slot);
};

// The control gears of the element's DALI bus whose changed groups or address were kept with OK
// of the DALI window and are not yet on the bus; 0 for an element without a DALI controller.
// The device's memory write does not carry them: only the DALI window's write run does.
int32_t DaliPendingBusChanges(TZRF8Element *element);
