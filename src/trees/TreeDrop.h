// Drag and drop between the device trees without their widgets: which drags a tree takes (a
// pure function of where the drag comes from, the items under it and the modifier keys), what a
// drop does, the two drop operations on device data (copy of a channel's configuration, the
// replacement of a device's links by another one's) and the holder of a drag's source and
// destination with its family comparison (TZRF8DevSimilar).
//
// Targets: the project tree and the left tree take devices into the project (from the search
// tree or the listening window's grid) or move a virtual device's settings onto a real one
// (dragged inside the tree); the right tree copies links or channel settings between devices of
// a compatible family.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QObject;
class TEIOClass;
struct TTreeNode;
class TZRF8Element;
class TZRF8Object;

namespace TreeDrop {
// Where a drag comes from besides the four trees (0 project, 1 left, 2 right, 3 search).
constexpr int FromNowhere = -1;
constexpr int FromIdentGrid = 10; // the listening window's grid ("IdentGrid")
} // namespace TreeDrop

// One drag over a tree, as the window sees it.
struct TTreeDropQuery {
    int targetTree = -1; // 0 project, 1 left, 2 right
    int sourceTree = TreeDrop::FromNowhere;
    TEIOClass *sourceItem = nullptr; // the source tree's selected item
    TEIOClass *targetItem = nullptr; // the item under the mouse (none over a branch node)
    bool ctrl = false;
    bool shift = false;
    TZRF8Object *identChannel = nullptr; // the listening grid's selected ID as found in the project lists
};

enum class TTreeDropKind : uint8_t {
    Refused,           // the drag is not taken
    AddToProject,      // a device joins the project (or, already in it, only its ID is selected)
    VirtualToReal,     // a virtual device's settings and links move to a real device
    NoAction,          // taken, but nothing happens (Ctrl onto the right tree, a Shift drop that does not qualify)
    CopyChannelConfig, // a channel's configuration memory onto another channel of the same type
    ReplaceLinks       // the target device's links become copies of the source device's
};

struct TTreeDropPlan {
    TTreeDropKind kind = TTreeDropKind::Refused;
    TZRF8Element *sourceElement = nullptr;
    TZRF8Object *sourceObject = nullptr;
    TZRF8Element *targetElement = nullptr;
    TZRF8Object *targetObject = nullptr;
    // AddToProject: the device to add (none when it already belongs to the project) and the ID
    // to select after it (the listening grid's channel; 0 none).
    TZRF8Element *addElement = nullptr;
    int32_t selectID = 0;
    bool operator==(const TTreeDropPlan &) const = default;
};

// Whether the tree takes the drag (drag-over).
bool TreeDragAccepted(const TTreeDropQuery &q);
// What a drop does; Refused when the tree does not take it.
TTreeDropPlan TreeDropPlan(const TTreeDropQuery &q);

// The configuration memory of the source channel copied byte by byte onto the target's, as far
// as the target's reaches; the target's configuration is then marked changed. False (nothing
// done) unless both are channels of the same object type and the source's configuration has
// been read (state 8 or above).
bool CopyChannelConfig(TZRF8Object *target, const TZRF8Object *source);

// The outcome of a replacement of links.
struct TLinksReplaceResult {
    int32_t needed = 0; // the source's records that are to be copied (new, read, edited, to write)
    int32_t placed = 0; // of these, how many the target's table takes
    bool done = false;  // the target's table was changed
};

// Replaces the target device's links by copies of the source's: every record of the target is
// marked deleted and each record of the source in state new, read, edited or to-write is copied
// into a free place of the same length, marked edited. The target's table is tried first: when
// it cannot take every record, nothing changes (result.done false, result.placed tells how many
// would fit), so no link is lost without the user knowing.
TLinksReplaceResult ReplaceLinks(TZRF8Element *target, const TZRF8Element *source);

// What a drop needs of its owner: questions and the notices go through the prompt service (the
// caption is the main window's), the rest through these hooks (each optional).
struct TTreeDropHooks {
    QString caption;
    std::function<void(TZRF8Element *device)> addToProject; // the device joins the project
    std::function<void(int treeIndex, int32_t id)> selectID;
    std::function<void(int32_t elementID)> projectChanged;  // the project-changed message
    std::function<void(TZRF8Element *device)> kernelChange; // the refresh of a changed device
    std::function<void()> selectDropNode;                   // the node under the drop point becomes the selected one
    std::function<void(int treeIndex)> rebuildTree;
    // The replacement of links did not fit (or the target device has no link table): the user is
    // told that nothing changed.
    std::function<void(const QString &caption, const QString &text)> noRoom;
};

// Carries out a drop: asks where the plan asks, then changes the project. Returns the kind of
// what was done (NoAction when the user said no or the drop did not qualify).
TTreeDropKind TreeDropExecute(const TTreeDropQuery &q, const TTreeDropHooks &hooks);

// The text of the notice when the replacement of links did not fit.
QString ReplaceLinksNoRoomText(const TZRF8Element *target, const TZRF8Element *source,
                               const TLinksReplaceResult &result);

// The holder of a drag's source and destination, split into device and channel, with the
// family comparison of the two devices.
class TZRF8DevSimilar {
public:
    const QObject *ddDest = nullptr;   // the drop target control
    const QObject *ddSource = nullptr; // the drag source control
    TTreeNode *ddDestNode = nullptr;   // the tree node under the drop point
    TEIOClass *SourceEIO = nullptr;
    TEIOClass *DestEIO = nullptr;
    TZRF8Element *SourceElement = nullptr;
    TZRF8Object *SourceObj = nullptr;
    TZRF8Element *DestElement = nullptr;
    TZRF8Object *DestObj = nullptr;
    uint32_t lastResult = 0;

    void Init();
    void SetSource(TEIOClass *item);
    void SetDest(TEIOClass *item);
    // The window's part of a drag: the source control and its selected item, the target control,
    // the item and the tree node under the drop point (the node only when the target is a tree).
    // True when both items were found.
    bool SetByDragAndDrop(const QObject *sender, const QObject *source, TEIOClass *sourceItem, TEIOClass *destItem,
                          TTreeNode *destNode);
    // Takes the given (non-null) items; the analysis compares nothing yet and answers 0.
    int32_t Analyse(TEIOClass *source, TEIOClass *dest);
    // Both devices present and of the same family (ID bits 0xFF8000).
    bool IsFCCompatible() const;
};
