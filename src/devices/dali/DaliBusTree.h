// The bus tab of the DALI window without its widgets: the bus as a tree (interface, the sixteen
// groups, the gear under the groups they answered, the rest under the interface), the selected
// bus element and the grid of its parameters as the gear last answered them, and the actions on
// it: query or store one value, a preset, read all, arc power, save persistent variables, reset to
// factory, the dimming curve and the colour temperature. The values live in the slots; the
// commissioning machine reads and writes them.
#pragma once

#include "devices/dali/DaliAC.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TDALISEARCH;

class TDaliBusTreeModel {
public:
    explicit TDaliBusTreeModel(TDALISEARCH &search);
    TDALISEARCH &Search;

    // The older window's variant: no controller, so its four channel words (the channel's address
    // byte, for a group with the group's bit 0x100 << g) and the channels' names name the groups;
    // its own vocabulary and rows, device types as the gear answered them, no panel colour, no
    // colour temperature; arc power and reset are single commands of its machine.
    bool Older = false;
    std::array<int32_t, 4> OlderChannelDA{};
    std::array<QString, 4> OlderChannelName;

    // ---- tree ----
    struct TNode {
        int32_t addr = 0;    // 0xFF the interface, 0x81 + 2g group g, 2n + 1 gear n
        int32_t parent = -1; // index of the parent node, -1 for the interface
        QString text;
        int32_t picture = 0; // 0 interface, 2 driven group, 3 free group, 4 gear, 5 absent gear
        std::vector<int32_t> children;
        bool operator==(const TNode &o) const
        {
            return addr == o.addr && parent == o.parent && text == o.text && picture == o.picture &&
                   children == o.children;
        }
    };
    // The tree as the slots and the controller make it now: node 0 is the interface.
    std::vector<TNode> BuildTree();
    // The node of an address byte (first in tree order, under the given group's node when group
    // >= 0, else directly under the interface); -1 none.
    static int32_t FindNode(const std::vector<TNode> &tree, int32_t addr, int32_t group);

    // ---- selection ----
    // The selected address byte: 0xFF, a group byte or a short-address byte; -1 nothing.
    int32_t SelectedAddr = 0xFF;
    // Only the interface, group bytes and short-address bytes are taken.
    static bool Selectable(int32_t addr);
    void LampSelect(int32_t addr);
    // Without group: the selected short address 0-63, else -1; with: the selected group 0-15, 16
    // for the interface, else -1.
    int32_t SelectedLampIndex(bool group) const;
    // The short address, 64 + group, 80 for the interface, else -1.
    int32_t SelectedSlotIndex() const;
    // The colour of the dimming channel that drives the selected element ({-1, -1, -1}: none).
    TDaliColor PanelColor();
    // The slot of an address byte (gear n, 64 + g, 80), -1 none.
    static int32_t SlotOfAddr(int32_t addr);

    // ---- parameter grid ----
    struct TGridRow {
        int32_t opcode = 0;
        QString name, value, desc;
        bool operator==(const TGridRow &) const = default;
    };
    std::vector<TGridRow> GridRows() const;
    bool ReadAllEnabled() const { return SelectedLampIndex(false) >= 0; }
    bool CurveItemsVisible() const { return SelectedSlotIndex() >= 0; }
    // The value buttons of a grid row: "Query" and "Store" words (opcode << 8, -1 hidden) and the
    // four presets (value | set opcode << 8, -1 hidden) with their captions.
    struct TValueButtons {
        int32_t query = -1, store = -1;
        std::array<int32_t, 4> preset{-1, -1, -1, -1};
        std::array<QString, 4> presetText;
    };
    TValueButtons ButtonsFor(int32_t opcode) const;

    // ---- actions ----
    enum class TSender { Grid, Query, Store, Preset, CurveLog, CurveLin };
    // Asks for a value: the dialog's caption; the typed text, or nothing when cancelled.
    using TAskValue = std::function<std::optional<QString>(const QString &caption)>;
    // The value action on the selection: sender with its word (the button's Tag) and the grid
    // row's opcode. True when the machine's value job started.
    bool ValueEdit(TSender sender, int32_t tag, int32_t opcode, const TAskValue &ask);
    // Every parameter of the selected gear read anew; false without a selected gear.
    bool ReadAll();
    // Arc power (Tag 256 OFF, 262 MIN, 64, 128, 192, 261 MAX) or 290 save persistent variables.
    void ArcPower(int32_t tag);
    // Resetting the whole bus (the interface) is asked first.
    bool ResetAsks() const { return SelectedAddr == 0xFF; }
    void Reset();
    bool ColourAvailable() const;
    void Colour(int32_t mirek);
    // The colour temperatures the menu offers (Mirek).
    static const std::array<int32_t, 12> &MirekValues();

private:
    TDALIAC &ac();
    void startValueJob(int32_t slot);
};
