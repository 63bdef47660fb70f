// One device tree's builder: the layout (which grouping levels stand above the channels, in
// which order), the incremental refresh of the node structure from the element list and the
// tree's filter, the tool panel's state, keyboard shortcuts and the layout in the INI file.
//
// The nodes are plain structures owned here, built without any window; a view shows them
// through an item model (TTreeModel) that listens to the changes through TTreeNodeListener.
// Nodes copy the text and pictures of their items, so a view never reads an item; items are
// read only by the refresh, which walks the live element list first.
#pragma once

#include "model/TreeItem.h"
#include "model/ViewChange.h"
#include "trees/TreeFilter.h"

#include <QString>
#include <array>
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

class TIniFile;
class TZRF8Element;
class TZRF8Object;
class TZRF8TreeMultiSelect;
struct TTreeNode;

// A branch node's item: the level kind it stands for and the place, group and type values of
// the channels under it.
class TZRF8ObjectInfo : public TEIOClass {
public:
    TTreeNode *TreeNode = nullptr;
    bool TreeCacheUpdate(int32_t nMode) override;
    QString TreeCacheGetString(uint32_t nMask, const QString &sSep) const override
    {
        return TEIOClass::TreeCacheGetString(nMask, sSep);
    }
};

struct TTreeNode {
    TEIOClass *Data = nullptr;             // channel, device or the branch node's own info
    std::unique_ptr<TZRF8ObjectInfo> Info; // owned item of a branch node
    TTreeNode *Parent = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> Children;
    int32_t Row = 0; // index among the parent's children
    QString Text;
    int32_t Image = -1;
    int32_t State = -1;
    int32_t Overlay = -1;
    uint32_t Alive = 0;    // refresh round in which the node's item was last seen in the list
    bool Unsorted = false; // a rebuild added children out of order: they are sorted at its end
    // The item's kind, taken when the node is made: a node whose device has left the project
    // (its item deleted) is told by its round and pruned without reading the item.
    int32_t DataKind = -1;
    int32_t Kind() const { return DataKind; }
};

// The order of sibling nodes: by text without regard to case, then with it.
bool TreeTextLess(const QString &a, const QString &b);
// Sorts sibling nodes in that order; nodes of one text keep their order.
void SortTreeNodes(std::vector<std::unique_ptr<TTreeNode>> &nodes);

// Row changes of a tree, for an item model. Rows are numbered within their parent.
class TTreeNodeListener {
public:
    virtual ~TTreeNodeListener() = default;
    virtual void NodesAboutToBeInserted(TTreeNode *parent, int first, int last) = 0;
    virtual void NodesInserted() = 0;
    virtual void NodesAboutToBeRemoved(TTreeNode *parent, int first, int last) = 0;
    virtual void NodesRemoved() = 0;
    // A node moves among its siblings from row `from` to stand before the row `to` of the
    // present numbering (Qt's move convention).
    virtual void NodeAboutToBeMoved(TTreeNode *parent, int from, int to) = 0;
    virtual void NodeMoved() = 0;
    virtual void NodeChanged(TTreeNode *node) = 0;
    virtual void AboutToBeReset() = 0;
    virtual void ResetDone() = 0;
};

// What the last refresh did (tests and benchmarks read it).
struct TTreeRefreshStats {
    bool rebuilt = false;
    int inserted = 0;
    int removed = 0;
    int changed = 0;
    int moved = 0;
    int vanished = 0;
    int devices = -1; // devices whose channels were marked (-1: no walk at all)
};

// Tool commands of a tree's tool panel (button tags).
namespace TreeTool {
constexpr int32_t Master = 10, State = 21, Settings = 22, Place = 23, Filter = 31, Layout = 32, Search = 33,
                  Listen = 34, Read = 40, Write = 41;
// Button state bits of ttpSetToolButton.
constexpr int32_t Visible = 1, Enabled = 2, Down = 4;
} // namespace TreeTool

class TZRF8TreeSetup {
public:
    bool iDeferredOnChange = false;
    uint8_t LevelPlaceDynamic = 0;
    std::array<uint8_t, 9> LevelMask{};
    bool DeviceBranch = false;
    int32_t TreeIndex = 0;
    TZRF8TreeFilter *Filter = nullptr;
    bool ClearTreeBeforeRefresh = true;
    TTreeNodeListener *Listener = nullptr;
    TTreeRefreshStats LastStats;
    // Tool panel: its tag (owner or 100) and the state bits of its buttons by tag; the
    // window maps them to its buttons. Trees without a panel have HasPanel false.
    bool HasPanel = true;
    int32_t PanelTag = 100;
    std::unordered_map<int32_t, int32_t> ToolState;
    // The commands that need the program (the settings window of a device, the place editor,
    // the command engine); the owner installs them.
    std::function<int32_t(TZRF8Element *, int32_t page)> OnSettings;
    std::function<int32_t(TEIOClass *)> OnEditPlace;
    std::function<void(TZRF8Element *, int32_t newState)> OnSetElementState;
    std::function<void(int32_t tag)> OnToolClick; // buttons without a command here (31-34)
    std::function<void()> OnProjectChanged;
    bool Online = false; // the transceiver link is open (kept by the owner)
    // The multi-selection of the branch the popup last opened on (at most one per tree).
    std::unique_ptr<TZRF8TreeMultiSelect> TreeMultiSelect;

    TZRF8TreeSetup(int32_t nTreeIndex, uint32_t initHexmask, TZRF8TreeFilter *nFilter = nullptr);
    ~TZRF8TreeSetup();
    TZRF8TreeSetup(const TZRF8TreeSetup &) = delete;
    TZRF8TreeSetup &operator=(const TZRF8TreeSetup &) = delete;

    // ---- layout
    void Clear();
    void SetByHexMask(uint32_t hexMask);
    void SetLevelMask(int32_t mask, int32_t aLevel, bool clearBefore);
    int32_t GetLevelByMask(int32_t aMask, int32_t aOffset) const;
    // The hex mask of the present layout (1-based level per kind, place mode in digit 0).
    uint32_t HexMask() const;
    bool DeviceGroup() const { return GetLevelByMask(0x80, 0) >= 0; }
    bool Section() const { return GetLevelByMask(0x40, 0) >= 0; }
    bool Floor() const { return GetLevelByMask(0x20, 0) >= 0; }
    bool Room() const { return GetLevelByMask(0x10, 0) >= 0; }
    bool FC() const { return GetLevelByMask(0x08, 0) >= 0; }
    bool ObjectType() const { return GetLevelByMask(0x04, 0) >= 0; }
    bool PlaceBranch() const { return GetLevelByMask(0xF0, 0) >= 0; }
    bool TypeBranch() const { return GetLevelByMask(0x0C, 0) >= 0; }
    // From the layout dialog's seven boxes and the chosen place mode.
    void LoadFromCheckBoxes(bool DGBox, bool SectionBox, bool DeviceBox, bool ObjTypeBox, bool FCBox, bool RoomBox,
                            bool FloorBox, int32_t placeMode);
    bool LoadFromIniFile(const TIniFile &Ini, const QString &IniSection, uint32_t defaultHexMask);
    void SaveToIniFile(TIniFile &Ini, const QString &IniSection) const;

    // ---- nodes
    const TTreeNode *Root() const { return &root_; }
    TTreeNode *Root() { return &root_; }
    bool HasNodes() const { return !root_.Children.empty(); }
    // The incremental rebuild from the list starting at APrvniPrvek (null empties the tree);
    // a null filter keeps the present one.
    void TreeRefresh(TZRF8TreeFilter *AFilter, TZRF8Element *APrvniPrvek);
    void TreeClear();
    static TEIOClass *GetNodeEIO(const TTreeNode *node) { return node ? node->Data : nullptr; }
    static int32_t GetNodeEIOType(const TTreeNode *node) { return node ? node->Kind() : -1; }
    // The node of a channel or device; with altElementToo a channel not shown falls back to its
    // device's node.
    TTreeNode *SearchNodeByEIO(const TEIOClass *item, bool altElementToo) const;
    // By RF or tree ID: a channel first, else a device (tree IDs 0x40000000..0x4FFFFFFF are
    // reduced to their device ID), through the project's element list.
    TTreeNode *SearchNodeByID(int32_t nID, bool altElementToo) const;
    // Nodes in display order (depth first), and the index of a node in it.
    std::vector<TTreeNode *> NodesInOrder() const;
    // Frees the previous multi-selection and, for a branch node, collects a new one of the
    // channels below it; null (and no selection) for a device, a channel or no node.
    TZRF8TreeMultiSelect *tmsAnalyse(const TTreeNode *branch);

    bool DeferredOnChange(bool clear)
    {
        const bool r = iDeferredOnChange;
        if (clear)
            iDeferredOnChange = false;
        return r;
    }
    void DeferredOnChangeSet() { iDeferredOnChange = true; }

    // ---- tool panel (tags: panel (TreeIndex + 10) x 100 while active, else 100)
    int32_t ttpTag(bool div100) const { return div100 ? TreeIndex + 10 : (TreeIndex + 10) * 100; }
    static int32_t ttpTagToTreeIndex(int32_t aTag) { return aTag / 100 - 10; }
    bool ttpIsActive() const { return HasPanel && PanelTag == ttpTag(false); }
    // Returns true when the panel's tag changed.
    bool ttpSetActive(bool nActive, bool nBlock);
    int32_t ttpGetToolButton(int32_t tag) const;
    void ttpSetToolButton(int32_t tag, int32_t nState, int32_t nMask);
    TEIOClass *ttpEIOToolUpdate(TEIOClass *SelEIO);
    void ttpTreeToolUpdate();
    TEIOClass *ttpAllUpdate(TEIOClass *SelEIO);
    // Runs the command of a button when it is visible and enabled as asked; tags 40 and 41 run
    // directly (and answer false).
    bool ttpClickOnToolButton(int32_t tag, bool rqVisible, bool rqEnabled, TEIOClass *item);
    void ttpEIOCmd(int32_t tag, TEIOClass *item);
    // The command of a key (Qt key code, modifiers), 0 for none.
    static int32_t ShortcutTag(int key, bool shift, bool ctrl);
    // Runs the key's command on the item; true when the key is one of the table.
    bool ttpShortcut(int key, bool shift, bool ctrl, TEIOClass *item);
    // True for key 0 with the character blank, and for the keys of the table.
    static bool ttpShortcutCheck(int key, QChar keyChar);

private:
    struct TLevelKey {
        int32_t kind = 0;
        uint8_t acc = 0;
        uint32_t place = 0;
        uint32_t type = 0;
        const TEIOClass *item = nullptr; // device or channel levels
    };
    int ChannelPath(const TZRF8Object *c, TLevelKey *out) const;
    bool NodeMatches(const TTreeNode *node, const TLevelKey &key) const;
    bool PathMatches(const TTreeNode *channelNode, const TZRF8Object *c) const;
    void WalkAndPrune(TTreeNode *node);
    void Insert(TZRF8Object *c);
    TTreeNode *InsertChild(TTreeNode *parent, std::unique_ptr<TTreeNode> node);
    void SortRebuilt();
    // A rebuild: the tree emptied (the view told of a reset), then the sorted tree done.
    void BeginRebuild();
    void EndRebuild(TZRF8Element *first);
    void RemoveChild(TTreeNode *parent, int row);
    void ForgetNode(TTreeNode *node);
    bool SyncNode(TTreeNode *node);
    void Reposition(TTreeNode *node);
    void Renumber(TTreeNode *parent, int from);
    int SortedRow(const TTreeNode *parent, const QString &text) const;

    TTreeNode root_;
    // The look-ups' entries come from one pool: a rebuild of tens of thousands of nodes
    // neither asks the heap for each entry nor chases entries spread over it to free them.
    std::pmr::unsynchronized_pool_resource lookupPool_;
    std::pmr::unordered_map<const TEIOClass *, TTreeNode *> byItem_{&lookupPool_};
    // Every device node by its device (a device stands under each branch its channels need).
    std::pmr::unordered_multimap<const TEIOClass *, TTreeNode *> elementNodes_{&lookupPool_};
    std::array<TTreeNode *, 10> history_{};
    uint32_t round_ = 0;
    bool quiet_ = false;   // inside a reset: no row notices
    bool walking_ = false; // moves wait until the walk over the nodes is done
    std::vector<TTreeNode *> pendingMoves_;
    std::vector<TTreeNode *> unsorted_; // parents whose children a rebuild added out of order
    bool first_ = true;
    // What the last walk over the list saw: a refresh that finds all of it the same (and no
    // view change counted since) has nothing to do.
    struct TWalked {
        uint32_t viewChanges = 0;
        const TZRF8Element *first = nullptr;
        const TZRF8TreeFilter *filterAt = nullptr;
        std::optional<TZRF8TreeFilter> filter;
        uint32_t layout = 0;
        bool developer = false;
    };
    std::optional<TWalked> walked_;
    bool UnchangedSinceWalk(const TZRF8Element *first) const;
    // The list as the last full walk saw it: each device with its ID, validity and lists.
    struct TSeen {
        const TZRF8Element *element = nullptr;
        int32_t id = 0;
        bool valid = false;
        int32_t lists = 0;
    };
    std::vector<TSeen> seen_;
    // The items told of since the last walk (the journal of view changes).
    ViewChange::TToldReader told_;
    // Something was told of the device or one of its channels since the last walk.
    bool DeviceTold(TZRF8Element *e) const;
    // The refresh over the told devices alone; false when it cannot stand for the full walk.
    bool RefreshToldDevices(TZRF8Element *first);
    void RemoveWithEmptied(TTreeNode *node);
    // A shown device's channels marked to pass (mark 1) inserted at their sorted place; the
    // device is then marked shown (2).
    void InsertPassing(TZRF8Element *e, size_t ti);
};
