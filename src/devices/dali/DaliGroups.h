// The groups tab of the DALI window without its widgets: which control gear each of the first four
// dimming channels drives (the gear whose wanted groups hold the channel's group) and which none
// does, the texts of the list rows, the command words the ">>", "<<" and switch buttons carry,
// the lamp menu's items and the group menu's channel assignment. Every change goes through the
// commissioning machine's lamp commands or the controller model; the lists are only views of the
// bus slots.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TDALISEARCH;
class TDALIAC;

// One item of the lamp or group menu: its control name, caption, command word and states.
struct TDaliMenuItem {
    QString name;
    QString parent; // the item it hangs under (empty: the menu itself)
    QString caption;
    uint32_t tag = 0;
    bool visible = false, enabled = false, checkable = false, checked = false;
};

// What a lamp command needs besides the machine.
enum class TDaliLampCmdWindow {
    None,     // carried out (or nothing to do)
    LampEdit, // the lamp edit window for the slot, with the command
    Flashing, // the flashing configuration window
};

class TDaliGroupsModel {
public:
    // The lists: the unassigned gear and the columns of dimming channels 0-3.
    static constexpr int32_t Unassigned = -1;
    static constexpr int32_t Columns = 4;

    explicit TDaliGroupsModel(TDALISEARCH &search);

    TDALISEARCH &Search;
    TDALIAC &AC();
    // Per dimming channel 0-7: the packed channel description when the channel is active and its
    // application object enabled (at or above 0xC0000000), else 0; and the channel's caption.
    std::array<uint32_t, 8> ChannelDA{};
    std::array<QString, 8> ChannelText;
    // The older window's variant: its four channel words (the channel's address byte, for a group
    // with the group's bit 0x100 << g) and captions take the controller's place; ">>" and "<<"
    // change only the wanted groups (its Write button sends them), the switch panel has OFF and ON
    // alone and a row shows "?" until a scan confirms the gear and "*" while a change waits.
    bool Older = false;
    std::array<int32_t, 4> OlderChannelDA{};
    std::array<QString, 4> OlderChannelText;
    // Family 0x380000 has channels 3 and 4 only where they have a DALI address: without one the
    // older window shows neither their lists nor their buttons (other devices show all four).
    bool OlderHidesUnaddressed = false;

    // Re-reads the channels from the controller model.
    void Layout();
    bool ColumnValid(int32_t channel) const { return channel >= 0 && channel < 8 && ChannelDA[size_t(channel)] != 0; }
    // Whether a column shows at all: a valid channel; in the older window every channel of
    // channels 1 and 2 and, but on family 0x380000, of channels 3 and 4 too (empty without a
    // DALI address).
    bool ColumnShown(int32_t channel) const;
    // The group a column's channel drives (0-15), or -1 when it drives no group.
    int32_t ColumnGroup(int32_t channel) const;

    struct TRow {
        int32_t slot = 0;
        QString text;
        bool operator==(const TRow &) const = default;
    };
    // The rows a list should show, sorted by slot.
    std::vector<TRow> ListRows(int32_t list) const;
    QString RowText(int32_t slot) const;
    // Brings rows to wanted (both sorted by slot) as the list widget does, keeping the selection
    // on its place: a removed row at or above the selection keeps the same row position (the last
    // row when the list got shorter), an inserted row above it moves it down, and with nothing
    // selected the first row is selected. -1: no selection.
    static void MergeRows(std::vector<TRow> &rows, int32_t &selected, const std::vector<TRow> &wanted);

    // The switch panel's command words for slot s (its address byte from the slot).
    struct TShortTags {
        uint32_t blink = 0, on = 0, off = 0;
        int32_t popup = -1;
    };
    TShortTags ShortTags(int32_t slot) const;
    // The ">>" word of a channel for a gear selected in the unassigned list and the "<<" word for
    // a gear selected in the channel's own list; 0 when the button stays disabled.
    uint32_t AddTag(int32_t channel, int32_t slot) const;
    uint32_t DelTag(int32_t channel, int32_t slot) const;
    // ">>" or "<<" with its word: the gear's wanted groups change; false when the word names no
    // valid short address.
    bool GroupButton(uint32_t tag);

    // The lamp menu of slot s; developer functions show the items without a command and the
    // command words in the captions.
    std::vector<TDaliMenuItem> LampMenu(int32_t slot, bool developer) const;
    // A lamp command for slot s as a menu item or button gives it: carried out through the
    // machine, or the window it needs (ctrl: the Ctrl key was held).
    TDaliLampCmdWindow LampCommand(int32_t slot, uint32_t cmd, bool ctrl);

    // The group menu of group g: one item per active dimming channel the device lets a group be
    // reassigned to.
    std::vector<TDaliMenuItem> GroupMenu(int32_t g);
    // Whether assigning g to channel d asks to give the following channels the following groups,
    // and the question.
    bool GroupAssignAsks(int32_t d);
    QString GroupAssignQuestion(int32_t g);
    // Channel d drives group g; with following, channel i (1 and up) gets group g + i where such
    // a group exists (past G15 the channel is left as it is).
    void GroupAssign(int32_t g, int32_t d, bool following);

    // The service assignment: the controller's channels 0-3 drive groups 4(k-1) to 4(k-1)+3
    // (k = 1-4), every other group entry of those channels cleared.
    void ServiceAssign(int32_t k);
};
