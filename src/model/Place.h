// The decoded place of a device or channel: section, floor, room and the further levels kept
// in the place bytes of a name label.
#pragma once

#include <cstdint>

struct TZRF8Place {
    bool Channel = false; // the place belongs to an object
    bool Enabled = false; // the place is set
    int32_t Section = 0;
    int32_t Floor = 0;
    int32_t Room = 0;
    bool Cabinet = false;
    int32_t Col = 0;
    int32_t Row = 0;
    uint8_t DefGroup = 0;
    uint16_t UserGroup = 0;
};
