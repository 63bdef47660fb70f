/*
 * Collects the channels below a tree branch and works out which commands apply to their devices.
 * TreeBranchAnalyse walks the branch and hands each channel to AddItem, which marks repeated
 * devices; ItemAnalyse then sets the flags and IncCnt adds them to the counters. Afterwards
 * GetCounter tells whether a command has anything to do, and GetProcessZrf8Object yields the
 * channels to run it on. Items hold plain pointers to the channels and do not own them.
 */
#include "trees/TreeMultiSelect.h"

#include "model/Element.h"
#include "model/Object.h"
#include "trees/TreeSetup.h"

#include <algorithm>
#include <functional>

void TZRF8TreeMultiSelect::Init(int32_t nCapacity)
{
    // A negative capacity counts as none. Earlier items are overwritten, so nothing of a previous
    // selection remains.
    Items.assign(size_t(std::max(nCapacity, 0)), TZRF8TreeMultiSelectItem());
    Count = 0;
    ClearCnt();
    if (nCapacity > 0)
        Items[0].ReInit(false, nullptr);
}

void TZRF8TreeMultiSelect::ClearCnt()
{
    cntObject = cntElement = cntElementToErase = cntElementChanged = cntElementToWrite = cntElementToRead = 0;
}

int32_t TZRF8TreeMultiSelect::AddItem(TEIOClass *item, bool nSelected)
{
    const int32_t index = Count++;
    if (Items.size() < size_t(Count))
        Items.resize(size_t(Count));
    // The reference is taken after the resize, which may move the items.
    TZRF8TreeMultiSelectItem &it = Items[size_t(index)];
    it.ReInit(nSelected, item);
    TZRF8Object *channel = TEIOClass::GetEIOType(item) == EIOKind::Object ? static_cast<TZRF8Object *>(item) : nullptr;
    if (channel) {
        it.SelExtID = channel->GetObjID();
        const uint32_t device = uint32_t(it.SelExtID) & 0xFFFFFFu;
        // The low 24 bits of the ID name the device: 0x41000005 and 0x42000005 are two channels of
        // device 5, and the second becomes the duplicate. Entries with ID 0 are not matched.
        for (int32_t i = 0; i < index; ++i) {
            if ((uint32_t(Items[size_t(i)].SelExtID) & 0xFFFFFFu) == device && Items[size_t(i)].SelExtID != 0) {
                it.DuplicateElement = true;
                break;
            }
        }
    }
    // The duplicate mark must be set by now, because the analysis turns it into a flag and a
    // count.
    ItemAnalyse(index, channel);
    return index;
}

// Adds to the counters without taking back an earlier result, so analysing the same item twice
// counts it twice.
void TZRF8TreeMultiSelect::ItemAnalyse(int32_t index, TZRF8Object *channel)
{
    if (index < 0 || index >= Count)
        return;
    TZRF8TreeMultiSelectItem &it = Items[size_t(index)];
    if (!channel && TEIOClass::GetEIOType(it.SelEIOClass) == EIOKind::Object)
        channel = static_cast<TZRF8Object *>(it.SelEIOClass);
    uint32_t flags = 0;
    if (channel) {
        flags = TreeMultiFlag::Object | TreeMultiFlag::Erase;
        const TZRF8Element *device = channel->Parent;
        // Changed is set only inside this test, so an item with that flag can also be read and
        // written. Erase needs no available device.
        if (device && device->IsRCAvailable()) {
            flags |= TreeMultiFlag::Read | TreeMultiFlag::Write;
            if (device->LastElementState & 0x10)
                flags |= TreeMultiFlag::Changed;
        }
        if (it.DuplicateElement)
            flags |= TreeMultiFlag::Duplicate;
    }
    it.Flags = flags;
    IncCnt(flags);
}

void TZRF8TreeMultiSelect::IncCnt(uint32_t flags)
{
    if (flags & TreeMultiFlag::Object)
        ++cntObject;
    // Two channels of one device give cntObject 2 and cntElement 1, while cntElementToErase
    // becomes 2: the command counters include duplicates.
    if (!(flags & TreeMultiFlag::Duplicate))
        ++cntElement;
    if (flags & TreeMultiFlag::Erase)
        ++cntElementToErase;
    if (flags & TreeMultiFlag::Read)
        ++cntElementToRead;
    if (flags & TreeMultiFlag::Write)
        ++cntElementToWrite;
    if (flags & TreeMultiFlag::Changed)
        ++cntElementChanged;
}

int32_t TZRF8TreeMultiSelect::GetCounter(int32_t index) const
{
    switch (index) {
    case TreeMultiCounter::Object:
        return cntObject;
    case TreeMultiCounter::Element:
        return cntElement;
    case TreeMultiCounter::ToErase:
        return cntElementToErase;
    case TreeMultiCounter::ToRead:
        return cntElementToRead;
    case TreeMultiCounter::ToWrite:
        return cntElementToWrite;
    case TreeMultiCounter::Changed:
        return cntElementChanged;
    default:
        return 0;
    }
}

TZRF8Object *TZRF8TreeMultiSelect::GetProcessZrf8Object(int32_t index, int32_t nCmd, bool noDuplicateElement) const
{
    // The limit of 31 keeps the shift below within 32 bits. Command 5 tests 0x20, the read flag.
    if (index < 0 || index >= Count || nCmd < 0 || nCmd > 31)
        return nullptr;
    const TZRF8TreeMultiSelectItem &it = Items[size_t(index)];
    // With this switch a device with three channels is returned once, for its first item; the
    // other two give null and the caller goes on.
    if (noDuplicateElement && it.DuplicateElement)
        return nullptr;
    if (!(it.Flags & (1u << nCmd)))
        return nullptr;
    return TEIOClass::GetEIOType(it.SelEIOClass) == EIOKind::Object ? static_cast<TZRF8Object *>(it.SelEIOClass)
                                                                    : nullptr;
}

int32_t TZRF8TreeMultiSelect::TreeBranchAnalyse(const TTreeNode *branch, int32_t, bool (*isSelected)(const TTreeNode *))
{
    // Without a branch the items and Count stay as they were; only the counters become zero.
    if (!branch) {
        ClearCnt();
        return 0;
    }
    // 1000 is just the starting room; AddItem enlarges the list when a branch holds more.
    Init(1000);
    // The branch's descendants in tree order; a device stands in the selection by its channels.
    std::function<void(const TTreeNode *)> walk = [&](const TTreeNode *node) {
        for (const auto &child : node->Children) {
            if (child->Kind() == EIOKind::Object)
                AddItem(child->Data, isSelected && isSelected(child.get()));
            // The walk goes on below every child, so channels are found at any depth, each node
            // before its descendants. The first channel met of a device is thus the one not marked
            // as duplicate.
            walk(child.get());
        }
    };
    walk(branch);
    return 0;
}

int32_t GetCounter(const TZRF8TreeMultiSelect *ms, int32_t index) { return ms ? ms->GetCounter(index) : 0; }

bool IsCounter(const TZRF8TreeMultiSelect *ms, int32_t index) { return ms && ms->IsCounter(index); }
