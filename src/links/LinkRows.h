// The rows of the two links grids, built without a window: the forward grid lists the records of
// one receiver, the back grid every record in the project that obeys a transmitter channel of a
// scope. Each row keeps the texts of its cells and the values the grid keeps with them (the
// record, the transmitter channel's ID, the tint and icons, the address and the receiver's ID).
#pragma once

#include "model/TreeItem.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

struct TLinksRow {
    std::array<QString, 6> Cells;
    TZRF8TxRec *Record = nullptr; // column 0
    int32_t ChannelID = 0;        // column 1 (back grid): the transmitter channel's ID
    int32_t Tint = 0;             // column 2: row colour (0 none, 0xBBGGRR)
    int32_t Icons = 0;            // column 3: up to four link-icon indexes, lowest byte first
    int32_t Address = 0;          // column 4 (back grid): address & ~15, plus the output index
    int32_t ReceiverID = 0;       // column 5 (back grid): the receiver's device ID
};

// Used-slot bar states.
enum class TLinksBarState { Normal, Warning, Error };

struct TLinksForwardFill {
    bool GridVisible = false;
    std::vector<TLinksRow> Rows;
    int32_t CurrentRow = -1; // index into Rows, -1 none
    bool UsedVisible = false;
    int32_t Used = 0;
    int32_t Maximum = 0;
    TLinksBarState BarState = TLinksBarState::Normal;
    QString UsedText;
};

struct TLinksBackFill {
    bool GridVisible = false;
    std::vector<TLinksRow> Rows;
    int32_t Channels = 0;
    int32_t Devices = 0;
    bool ShowCol1 = true;
    bool ShowCol2 = true;
};

// The forward grid's rows for an output item (receiver channel or device); indexSelected is the
// slot whose row becomes current; prefix goes before each description.
TLinksForwardFill VazbyForwardRows(TEIOClass *output, int32_t indexSelected, const QString &prefix);

// The back grid's rows for a scope: the left tree's selected node and every node below it, in
// tree order. deviceBranch: the left tree has a device level (one channel then shows no
// columns 1 and 2). separate: one row per driven output.
TLinksBackFill LinksBackRows(const std::vector<TEIOClass *> &scope, bool separate, bool deviceBranch,
                             const QString &prefix);

// The row to make current after a back fill (0-based index into rows, -1 when there are none):
// the last row of that receiver at that address; else, from the given row upwards, the first
// row of that channel; else the given row when it exists; else the first.
int32_t VazbyZpetReselect(const std::vector<TLinksRow> &rows, int32_t channelID, int32_t receiverID, int32_t row,
                          int32_t address);

// The device-list scope of a device: the device and its channels, as a tree's device branch
// lists them.
std::vector<TEIOClass *> LinksDeviceScope(TZRF8Element *device);
