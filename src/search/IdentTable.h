// The listening window's table without a window: 16 slots of transmitters heard on air, which
// telegrams it takes (the filter), which slot a new transmitter takes (a free one, else the
// least recently heard one without an identification message, else the least recently heard),
// the rows the slots stand in, and the texts and signal paths of each slot. The window
// (search/ui) shows it and feeds it every received telegram.
#pragma once

#include <QString>

class TIniFile;

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TRF868SnifferKernel;
class TZRF8Element;
class TZRF8Object;
struct TZRF8Message;

// Options of the window's option menu, as the settings file keeps them.
namespace IdentConfig {
constexpr uint32_t IniTop = 1, Sort = 2, AutoSetLeftTree = 4, AutoClose = 8, AddNonIni = 16, AutoErase = 32;
constexpr uint32_t Default = IniTop | AutoErase;
} // namespace IdentConfig
namespace IdentMode {
constexpr uint32_t InfoShow = 1, RssiShow = 2, dBm = 4;
constexpr uint32_t Default = 0;
} // namespace IdentMode
// The grid's height in rows as chosen in the option menu; none chosen: as many as are used.
namespace IdentRows {
constexpr uint32_t Sizes[] = {1, 4, 8, 16};
constexpr uint32_t Default = 4;
// The chosen size of a "RowCount" bit set (the largest size whose bit is set), 0 for none.
uint32_t Chosen(uint32_t bits);
} // namespace IdentRows
// Tabs of the filter: which devices a new slot is given to.
namespace IdentFilter {
constexpr int Project = 0, New = 1, All = 2, None = 3;
}

// The window's section of the settings file: its width, the grid's column widths and the
// option menu's bit sets. Read at every opening and written at closing; a missing or unusable
// value takes its default.
struct TIdentSettings {
    static constexpr int kColumns = 8;
    static constexpr int kDefaultFormWidth = 620;
    static const std::array<int, kColumns> DefaultColWidths;
    static const char *const ColWidthKeys[kColumns];

    int FormWidth = kDefaultFormWidth;
    std::array<int, kColumns> ColWidths = DefaultColWidths;
    uint32_t Config = IdentConfig::Default;
    uint32_t Mode = IdentMode::Default;
    uint32_t RowCount = IdentRows::Default;

    void Load(const TIniFile &ini);
    void Save(TIniFile &ini) const;
};

struct TIdentRec {
    int32_t Row = 0;   // grid row 1-16
    int32_t DevID = 0; // 0: free
    int32_t TxArrayIdent = -1;
    QString TxName, TxType;
    double LastMsgTime = 0, LastNewMsgTime = 0, LastIniMsgTime = 0;
    bool ACKUsed = false;
    bool TreeNotFound = false;
    bool InitLock = false;
    std::array<uint32_t, 8> B12RT{}; // per path: data byte 1 (31-24), byte 2 (23-16), retransmission word
    std::array<int32_t, 8> Rssi{};   // per path: dBm
    std::array<uint8_t, 51> StateData{};
    QString State = QStringLiteral("?");
    bool Change = false;
};

// One column of the signal-strength grid of the selected row: the reception path it shows,
// its title ("Tx", "ACK", "[1]".."[3]", the repeaters' group in front; empty when nothing came
// that way) and the path's signal strength (0: none).
struct TIdentRssiColumn {
    int Path = 0;
    QString Title;
    int32_t Rssi = 0;
    int TitleIcon = 0; // TIdentTable::Icon...
};

class TIdentTable {
public:
    static constexpr int kSlots = 16;

    TIdentTable();

    std::array<TIdentRec, kSlots> Slots;
    int FilterTab = IdentFilter::None;
    uint32_t Config = IdentConfig::Default;
    uint32_t Mode = 0;
    bool Ready = false;

    // The present time (day count); the program's clock unless a test sets it.
    std::function<double()> Now;
    // The device of an ID as the window looks it up: a project device or one found by listening.
    std::function<TZRF8Object *(int32_t id)> FindObject;
    // Selects a project device by ID in the tree; true when found.
    std::function<bool(int32_t id)> SelectInTree;
    // Arming by the tree's tool button: the next identification of a project device selects it;
    // close is asked when the window was opened by that call.
    bool TreeSelectArmed = false;
    bool CloseAfterTreeSelect = false;
    std::function<void()> OnCloseRequest;
    // The row the grid scrolls to and selects (1 after a slot moved to the top), 0 none.
    int32_t SelectRow = 0;

    // Takes a received telegram (or, without one, the object the user adds): the slot index
    // taken, -1 when nothing was taken.
    int32_t AddMessage(const TZRF8Message *msg, TZRF8Object *object, bool add);
    // Clears a slot (fully: also its ID, names and times); with renumbering the rows below it
    // move up and the free slots get the rows after the used ones.
    void ClearSlot(int index, bool fully, bool renumber);
    // Every slot cleared fully, rows 1-16.
    void ClearAll();
    // Names, types and list marks of the used slots from the project (each refresh).
    void RenewNames();

    // The slot shown in a grid row (1-16), null for none or a free slot.
    TIdentRec *SlotOfRow(int32_t row);
    const TIdentRec *SlotOfRow(int32_t row) const;
    int32_t SlotIndexOfRow(int32_t row) const;
    // The highest row holding a used slot, 0 for none.
    int32_t LastUsedRow() const;
    int32_t UsedCount() const;

    // Reception path 0-7 of a telegram and the retransmission word of that path.
    static int PathIndex(const TZRF8Message &msg);
    static uint32_t PathWord(const TZRF8Message &msg);
    // The message layer's listen switches by the filter tab while connected (off otherwise).
    void ApplyListenMode(TRF868SnifferKernel &sniffer, bool connected) const;
    // The header's status text index 0-6 ("Disconnected", waiting per tab, one or more heard).
    int32_t HeaderStatus(bool connected) const;

    // Indexes of the window's icons.
    enum Icon {
        IconNone = 0,
        IconBatteryGood = 1,
        IconBatteryLow = 2,
        IconBatteryHeader = 3,
        IconLevel1 = 4, // strongest; 5, 6, 7 weaker
        IconNotInProject = 8,
        IconInProject = 9,
        IconNotInTree = 10,
        IconTransmitter = 12,
        IconAck = 13,
        IconRetransmitted = 14,
        IconRetrHeader = 15,
    };
    // The level icon of a signal strength in dBm (IconNone outside -127..-1).
    static int RssiLevelIcon(int32_t dbm);
    // The signal-strength grid of a slot: eight columns when acknowledgements were seen (the
    // telegram's paths, then the acknowledgement's), else four.
    static std::vector<TIdentRssiColumn> RssiColumns(const TIdentRec &r);

    // Texts of a slot for the grid's columns.
    QString RetrText(const TIdentRec &r) const;
    int32_t ShownRssi(const TIdentRec &r) const { return r.ACKUsed ? r.Rssi[3] : r.Rssi[7]; }

private:
    double now() const;
    void RenewSlot(TIdentRec &r, TZRF8Object *object, bool withObjectType);
    void MoveToTop(TIdentRec &r);
    // The steps of AddMessage.
    bool AdmitsNewDevice(TZRF8Element *e, bool initial) const;
    int SlotForNewDevice() const;
    void TakeMessage(TIdentRec &r, const TZRF8Message &msg, TZRF8Object *object, bool initial, double t);
    void SelectInitialInTree(TIdentRec &r, int32_t id);
};
