// What the tree filter dialog edits, without the dialog: the device-type, channel-type and
// device-group choices, "without place", and the place being edited (section, floor, room or
// cabinet, groups), with the rules between them and the mapping onto the filter at OK.
#pragma once

#include "model/Place.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8TreeFilter;

class TTreeFilterEdit {
public:
    struct TItem {
        int index = 0; // device-type index (0-511) or channel type (0-255)
        bool checked = false;
    };
    std::vector<TItem> FCItems;      // device types present in the project, ascending
    std::vector<TItem> ObjTypeItems; // channel types present in the project, ascending
    std::array<bool, 256> DeviceGroups{};
    bool WithoutPlace = false;
    TZRF8Place EditPlace; // Enabled: the with-place filter is on

    // The show step: the present marks (bit 7) of the filter's tables are renewed from the
    // element list, and the choices taken from the filter (all off without one).
    void Load(TZRF8TreeFilter *filter, TZRF8Element *first);
    // The OK step.
    void Apply(TZRF8TreeFilter &filter) const;

    void SetWithPlace(bool on);
    void SetSection(int section); // another section resets floor and room
    void SetFloor(int floor);     // another floor resets the room
    void SetRoom(int room);
    void SetCabinet(bool cabinet); // switching room and cabinet resets the number
    void SetGroups(uint8_t defGroups, uint16_t userGroups);
    // Clears by the clear buttons' tag bits: 1 device types, 2 channel types, 4 device groups,
    // 8 the place part.
    void Clear(int tagBits);
    // Whether the clear button can do anything (something checked, or a place box on).
    bool ClearEnabled() const;

    // List texts of a device-type index and a channel type.
    static QString FCItemText(int index);
    static QString ObjTypeItemText(int type);
};
