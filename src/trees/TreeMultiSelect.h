// The multi-selection of a tree's branch node: when the device popup opens on a place, group or
// type branch instead of a device, the channels below the branch are collected and classified by
// what can be done with their devices (remove, read, write, unwritten changes), with counters so
// that the popup offers a branch command only when some device qualifies, and the command walks
// each qualifying device once.
//
// A selection is a snapshot taken when the popup opens: it holds the tree's items and is valid
// only until the tree is rebuilt or a device is removed; the popup's commands walk it at once.
#pragma once

#include "model/AppSetup.h"

#include <cstdint>
#include <vector>

class TZRF8Object;
struct TTreeNode;

// Item flags; a command index n selects flag bit 1 << n, and the same numbers index the
// counters.
namespace TreeMultiFlag {
constexpr uint32_t Object = 0x01;    // the item is a channel
constexpr uint32_t Duplicate = 0x08; // an earlier item has a channel of the same device
constexpr uint32_t Erase = 0x10;     // the device may be removed from the project
constexpr uint32_t Read = 0x20;      // the device may be read
constexpr uint32_t Write = 0x40;     // the device may be written
constexpr uint32_t Changed = 0x80;   // the device has changes not yet written
} // namespace TreeMultiFlag

namespace TreeMultiCounter {
constexpr int32_t Object = 0, Element = 1, ToErase = 4, ToRead = 5, ToWrite = 6, Changed = 7;
}

class TZRF8TreeMultiSelect {
public:
    // Items; its length is the capacity, Count the items in use.
    std::vector<TZRF8TreeMultiSelectItem> Items;
    int32_t Count = 0;
    int32_t cntObject = 0;
    int32_t cntElement = 0; // items that are not duplicates: distinct devices
    int32_t cntElementToErase = 0;
    int32_t cntElementChanged = 0;
    int32_t cntElementToWrite = 0;
    int32_t cntElementToRead = 0;

    TZRF8TreeMultiSelect() { Clear(); }

    void Clear()
    {
        Init(0);
        Count = 0;
    }
    // Capacity nCapacity, no items, counters cleared; the first item (if any) re-initialised.
    void Init(int32_t nCapacity);
    void ClearCnt();
    // Appends a tree item (a channel is classified; anything else gets no flags); its index.
    int32_t AddItem(TEIOClass *item, bool nSelected);
    // Classifies item index with the channel (null: the item's own channel) and counts it.
    void ItemAnalyse(int32_t index, TZRF8Object *channel);
    void IncCnt(uint32_t flags);
    // The counter of an index (0 object, 1 element, 4 erase, 5 read, 6 write, 7 changed); 0 for
    // any other index.
    int32_t GetCounter(int32_t index) const;
    bool IsCounter(int32_t index) const { return GetCounter(index) > 0; }
    // The channel of item index when its flags allow command nCmd (bit 1 << nCmd) and, with
    // noDuplicateElement, it is the first item of its device; else null.
    TZRF8Object *GetProcessZrf8Object(int32_t index, int32_t nCmd, bool noDuplicateElement) const;
    // Collects the channels below a branch node (its descendants in tree order); without a node
    // only the counters are cleared. isSelected tells a node's selection (null: none selected).
    // Returns 0.
    int32_t TreeBranchAnalyse(const TTreeNode *branch, int32_t nMode, bool (*isSelected)(const TTreeNode *) = nullptr);
};

// Counter and test over a selection that may be null (no selection: 0, false).
int32_t GetCounter(const TZRF8TreeMultiSelect *ms, int32_t index);
bool IsCounter(const TZRF8TreeMultiSelect *ms, int32_t index);
