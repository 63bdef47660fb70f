// The info grid beside the project tree and the status columns it shares with the search
// grid: the device's repeater setting, its received signal strengths with their pictures, a
// note, and the place columns. Cells are plain values (text and an image word of up to four
// picture indexes, lowest byte first, 0 = none), computed without a window.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class TEIOClass;
class TZRF8Element;
struct TZRF8Place;
struct TZRF8Project;

struct TGridCell {
    QString Text;
    uint32_t Images = 0;
    bool operator==(const TGridCell &) const = default;
};

// Info grid columns (the tree's column 0 is the node text; the grid's columns follow it).
namespace InfoCol {
constexpr int ID = 0, Retr = 1, Rssi = 2, Type = 3, Desc = 4, Note = 5, DeviceGroup = 6, Section = 7, Floor = 8,
              Room = 9, RowCol = 10, Groups = 11, Count = 12;
}

// What the status columns depend on besides the device.
struct TGridOptions {
    bool infoGrid = true;     // false: the search grid
    bool deviceBranch = true; // the project tree's layout has a device level
    bool developer = false;   // developer functions
    bool partner = false;     // partner mode (signal strengths in dBm, diagnostic data)
    bool fwView = false;      // firmware view
    double now = 0;           // present time (day count)
};

struct TGridStatus {
    TGridCell Retr, Rssi, Note;
};

// The status columns of a device or channel row (empty for other items and for channels whose
// device the row does not stand for).
TGridStatus GridStatusCells(TEIOClass *item, const TGridOptions &options);

// Section, floor, room or cabinet, row and column, and groups of a place (all empty without
// one); names come from the project's place list and group names.
std::array<QString, 5> GridPlaceCells(const TZRF8Place *place, const TZRF8Project *project);

// What stands refused of the row's device or channel (the reason of its red picture, see
// model/DeviceRefusals.h), a line of what was not written and one of what was not read; empty for
// other items and where nothing stands. The row's note tells it, and the project tree's tip.
QString GridRefusalText(TEIOClass *item);

// The twelve cells of an info grid row for a node's item.
std::array<TGridCell, InfoCol::Count> InfoGridRow(TEIOClass *item, const TGridOptions &options,
                                                  const TZRF8Project *project);

// Header texts of the info grid (language texts).
std::array<QString, InfoCol::Count> InfoGridHeaders();
