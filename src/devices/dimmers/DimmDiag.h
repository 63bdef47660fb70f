// The power dimmers' diagnostic grid without a widget: what a setup window's five-column grid
// (address, raw word, name, value, description) and its 16-bit status check list show, filled
// from the element's configuration memory, where the dimmer's second processor leaves its
// diagnostic words. The 16-word form (little-endian words) belongs to the power stage of channel
// kind 5, the 4-word form (big-endian) to the older power stage of family 0x2D. A cell keeps its
// text unless the new text differs, so a refresh that finds nothing new touches no cell.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;

struct TDimmDiagGrid {
    static constexpr int32_t Rows = 17; // a heading row, then one row per word
    static constexpr int32_t Columns = 5;
    static constexpr int32_t SetUpTag = 100;

    int32_t Tag = 0; // SetUpTag once the column widths are set
    std::array<int32_t, Columns> ColWidths{};
    std::array<std::array<QString, Columns>, Rows> Cells{};
    bool CheckListVisible = true;
    std::array<bool, 16> Checks{};
    // Cells the last refresh wrote (their text changed).
    int32_t Written = 0;
};

// The 16 items of the status check list, one per bit of the power stage's status word.
QStringList DimmDiagCheckItems();
// Refresh from 16 words of the configuration memory (at least 32 bytes, else nothing changes).
void DimmDiagGridUpdate16(const TZRF8Element *element, TDimmDiagGrid &grid);
// Refresh from 4 words of the configuration memory (at least 8 bytes); the check list is hidden.
void DimmDiagGridUpdate4(const TZRF8Element *element, TDimmDiagGrid &grid);
