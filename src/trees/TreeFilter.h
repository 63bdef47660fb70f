// The filter of one device tree: decides, channel by channel, whether a channel (and with it
// its device and branch nodes) is shown. A fixed part, chosen when the tree is made, limits the
// tree to device lists and to input or output channels; the user part, edited in the tree filter
// dialog, selects by device group, device type, channel type, place and groups.
#pragma once

#include <array>
#include <cstdint>

class TZRF8Element;
class TZRF8Object;

class TZRF8TreeFilter {
public:
    // Fixed part.
    int32_t ArrayIdent = 0;
    bool Inputs = false;
    bool Outputs = false;
    bool DisableObjects = false;
    // The one device whose local-function channels the tree shows (set before each refresh).
    TZRF8Element *LFBPrvek = nullptr;

    // User part. Table words: bit 0 the value passes, bit 7 the dialog's "present" mark.
    bool Enabled = false;
    bool WithPlaceEnabled = false;
    bool WithoutPlaceEnabled = false;
    uint32_t PlaceID = 0;
    uint32_t PlaceMask = 0;
    uint32_t GroupsMask = 0;
    bool DevicegroupEnabled = false;
    bool FCEnabled = false;
    bool ObjectTypeEnabled = false;
    std::array<uint32_t, 256> DeviceGroup{};
    std::array<uint32_t, 512> FC{};
    std::array<uint32_t, 256> ObjectType{};

    TZRF8TreeFilter(int32_t nArrayIdent, bool nInputs, bool nOutputs, bool nDisableObjects);

    // The user part off; the fixed part and LFBPrvek stay.
    void Clear();

    bool operator==(const TZRF8TreeFilter &) const = default;

    uint32_t Section() const { return (PlaceID >> 16) & 0xFF; }
    uint32_t Floor() const { return (PlaceID >> 8) & 0xFF; }
    uint32_t Room() const { return PlaceID & 0xFF; } // with the cabinet bit 7

    bool ViewFilterPass(const TZRF8Object *AObj) const;

    // Device-type table index of a device: its family byte, + 256 for the sub-family bit.
    static int32_t FCIndex(const TZRF8Element *e);
};
