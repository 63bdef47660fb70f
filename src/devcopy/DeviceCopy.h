// Device copy: a source device of the project, a destination (another project device of the same
// family, or a new virtual device made from the source's catalogue entry) and a mode
// (information, copy, clone, replace). The model analyses the source into a tree of copy items
// (memory images, object configurations, sub-channel texts, extra values, the links the source
// receives and the links in other devices that it sends to), marks which items the destination
// supports, compiles the chosen items into one init-data text, and carries the copy out.
//
// The tab that shows it reads the model (ItemRows, the link chains, the texts and states) and
// feeds it the user's choices; nothing here needs a window.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TZRF8Element;
class TZRF8Elements;
class TZRF8TxRec;
class TZRF8TxRecDisplay;
class TZRF8InitData;

namespace CopyState {
constexpr uint16_t Default = 0x0010; // chosen by default
constexpr uint16_t Exclude = 0x1000; // the item and everything below it are left out
constexpr uint16_t Include = 0x2000; // the item and everything below it are taken
constexpr uint16_t HighNibble = 0xF000;
} // namespace CopyState

// The copy modes (the values the mode tabs carry).
namespace CopyMode {
constexpr int32_t Info = 0, Copy = 2, Clone = 4, Replace = 8;
} // namespace CopyMode

// Item kinds by GetItemType.
namespace CopyItemKind {
constexpr int32_t NoRecord = 0, Record = 1, ReceivedLink = 2, SentLink = 3;
} // namespace CopyItemKind

class TZRF8CopyItem {
public:
    TZRF8CopyItem(TZRF8CopyItem *aParent, uint16_t aState, uint16_t aAvailable, const QString &aNote,
                  const QString &aCaption, const QString &aRecStr);
    ~TZRF8CopyItem();
    TZRF8CopyItem(const TZRF8CopyItem &) = delete;
    TZRF8CopyItem &operator=(const TZRF8CopyItem &) = delete;

    TZRF8CopyItem *parent = nullptr;
    TZRF8CopyItem *subItems = nullptr;    // first child; owned
    TZRF8CopyItem *nextSibling = nullptr; // owned by the parent's chain
    int32_t absIndex = 0;
    int32_t subIndex = 0;
    bool updated = false;
    QString recStr;
    QString caption;
    QString note;
    std::unique_ptr<TZRF8TxRecDisplay> txRecData; // the link row of a link item
    TZRF8TxRec *txRec = nullptr;                  // the link record it shows
    uint16_t stateAvailable = 0;
    uint16_t state = 0;
    uint8_t destSupport = 0; // 0 not analysed, 1 not supported, 2 supported
    // Not supported because the link would go into a device that answered that it has no link
    // table: that device's name, for the row's words. Empty otherwise.
    QString noLinkTable;

    TZRF8CopyItem *AddItem(const QString &aRecStr, const QString &aCaption, uint16_t aState, uint16_t aAvailable,
                           const QString &aNote);
    // A link item for the record, with the receiver's ID in its record when asked.
    TZRF8CopyItem *AddTxRecItem(TZRF8TxRec *record, bool withReceiverID, uint16_t aState, uint16_t aAvailable);
    // Unlinks and frees the child; its next sibling.
    TZRF8CopyItem *DeleteItem(TZRF8CopyItem *item);
    // Direct children (not updated ones only, when asked) with their subtrees; the number of
    // items deleted.
    int32_t DeleteSubItems(bool onlyNotUpdated);
    void Clear() { DeleteSubItems(false); }
    // Pre-order successor (only the next sibling when asked).
    TZRF8CopyItem *GetNextItem(bool onlySibling) const;
    TZRF8CopyItem *GetPrevSibling() const;
    TZRF8CopyItem *GetLastSubItem() const;
    TZRF8CopyItem *GetRootItem();
    int32_t Level() const;
    // The effective state for a mask: own state and available bits and the mask; with
    // inheritance the highest ancestor with a high nibble decides that nibble.
    uint16_t GetState(uint16_t mask, bool inherit) const;
    bool IsChecked(bool withSupport) const;
    // Sets destSupport / updated on the item and everything below it; the number of items set.
    // noLinkTableOf: the device without a link table that makes the item unsupported.
    int32_t SetItemDestSupported(uint8_t value, bool alsoBelow, const QString &noLinkTableOf = QString());
    int32_t SetUpdated(bool value, bool alsoBelow);
    void SetState(uint16_t value) { state = value & stateAvailable; }
    int32_t GetItemType(int32_t sourceID) const;
    // absIndex and subIndex over the whole tree from the root.
    void Renumber();
};

class TZRF8DeviceCopy {
public:
    TZRF8DeviceCopy();
    ~TZRF8DeviceCopy();
    TZRF8DeviceCopy(const TZRF8DeviceCopy &) = delete;
    TZRF8DeviceCopy &operator=(const TZRF8DeviceCopy &) = delete;

    int32_t iLastShowMode = -1;
    bool LngInit = true;
    int32_t iCopyMode = CopyMode::Info;
    TZRF8Element *iSource = nullptr;
    bool iDestNewVirtual = true;
    TZRF8Element *iDest = nullptr;
    QStringList iDestList;
    std::unique_ptr<TZRF8CopyItem> iCopyItems;
    QString compiledText; // the init-data text of the last CompileDataStr
    bool gChange = true;
    bool gNowUpdate = false;

    // The devices whose links are searched for the sent links (the project's); the main
    // project's when not set.
    std::function<TZRF8Elements *()> Elements;
    // The owner's hooks: a new virtual destination joins the project; a device or link record
    // was changed by a copy (the project is changed).
    std::function<void(std::unique_ptr<TZRF8Element>)> OnElementAddToProject;
    std::function<void(TZRF8Element *)> OnProjectChanged;

    int32_t SetSourceElement(TZRF8Element *device);
    int32_t AddDestElement(TZRF8Element *device);
    int32_t SetDestElementVirtual();
    void SetCopyMode(int32_t mode);
    void AnalyseSource(bool memories, bool receivedLinks, bool sentLinks);
    void AnalyseDest(int32_t index);
    void Clear(bool destination, bool items, bool source);
    bool IsDestVirtualAvailable() const;
    bool IsStartAvailable() const;
    int32_t CompileDataStr();
    TZRF8TxRecDisplay *SearchFirstLink(bool full, bool sent);
    // Forgets a device that leaves the project (source or destination).
    void ElementRemoved(const TZRF8Element *device);
    // Forgets the source and destination when they are no longer in the project's list (or the
    // place of one holds another device now: another project opened).
    void CheckElements();
    // Brings the analysis up to the project as it stands; called before anything reads the items.
    // The items point at link records, channels and devices of the project: when a record was
    // made or freed, or a device or channel freed since the analysis (a deletion written, a read
    // that rebuilt a link table, a device removed, another project opened), or the links the
    // analysis shows changed, it analyses anew, keeping each item's choice. True when the items
    // were made anew.
    bool FollowProject();

    // What the tab shows.
    struct TItemRow {
        std::array<QString, 5> Cells; // number, state, caption, note, record
        TZRF8CopyItem *Item = nullptr;
    };
    std::vector<TItemRow> ItemRows() const;
    // An item as the installer reads it: what it is, in words and with the names of the devices
    // and channels it concerns; and whether a start takes it (taken, left out, or not supported
    // by the destination).
    QString ItemText(const TZRF8CopyItem &item) const;
    QString ItemTaken(const TZRF8CopyItem &item) const;
    // What the last start did, as it stands now: the destination's name as it is now, what of it
    // and of the receivers' links is still to be written, what the devices took ("written" only
    // of that), what they refused or a read replaced before a write, and the links a clone could
    // not make; empty when nothing was started since the source, destination or mode last changed.
    QString ResultText() const;
    QString SourceName() const;
    QString DestName() const;
    bool StartVisible() const { return iCopyMode != CopyMode::Info; }

    // Carries out the copy in the chosen mode (see the .cpp); the number of records applied and
    // links made or moved, or a negative code: -1 not available, -2 the destination could not be
    // made, -3 the records were refused by the destination.
    int32_t StartCopy();
    // The destination the last copy wrote into (a new virtual device included), and what that
    // copy took over (-1: no copy since the last change of source, destination or mode; -2 the
    // last start failed).
    TZRF8Element *LastCopyDest = nullptr;
    int32_t LastCopyCount = -1;
    // The refusals of the destination that concern the last copy are those noted after this
    // mark (model/DeviceRefusals.h): what the device refused of its write was not written, and
    // what it took after it was.
    uint64_t LastCopyRefusalMark = 0;
    // What the last copy changed that a write is to carry into a device: a memory or a channel's
    // configuration of the destination, a link record of a receiver (Of: a RefusalOf kind; Index:
    // the memory ID, the channel's index or the record's address; Sender: the ID the link obeys).
    struct TCopyPart {
        TZRF8Element *Device = nullptr;
        int32_t Of = 0;
        int32_t Index = 0;
        int32_t Sender = 0;
    };
    std::vector<TCopyPart> LastCopyParts;
    // The receivers in which a clone made no link: their link table full, or not known.
    struct TCopyDropped {
        TZRF8Element *Receiver = nullptr;
        bool TableUnknown = false;
    };
    std::vector<TCopyDropped> LastCopyDropped;
    // The settings records the destination took, and whether some of them are the project's
    // alone (sub-channel texts, extra values).
    int32_t LastCopySettings = 0;
    bool LastCopyProjectOnly = false;

private:
    // What the analysis showed of a link: its record, where that stood and what it held.
    struct TLinkPrint {
        const TZRF8TxRec *Record = nullptr;
        int32_t Address = 0;
        int32_t State = 0;
        std::array<uint8_t, 16> Data{};
        bool operator==(const TLinkPrint &) const = default;
    };
    // The link records the analysis lists: those the source receives, then those in other
    // devices that it sends to.
    std::vector<TZRF8TxRec *> ReceivedLinks() const;
    std::vector<TZRF8TxRec *> SentLinks() const;
    std::vector<TLinkPrint> LinkPrints() const;
    // The items' choices by their keys; source and destination analysed anew, each new item
    // taking the choice of the old item of its key.
    std::map<QString, uint16_t> ItemStates() const;
    void Reanalyse(const std::map<QString, uint16_t> &states);
    // Notes the devices held with their IDs (CheckElements).
    void NoteHeld();

    uint64_t seenShape_ = 0;             // ModelShape's count at the analysis
    uint32_t seenView_ = 0;              // ViewChange's count at the last look
    std::vector<TLinkPrint> linkPrints_; // the links as the analysis found them
    std::vector<std::pair<const TZRF8Element *, int32_t>> heldIDs_;

    TZRF8Elements *elements() const;
    bool SameFamily(const TZRF8Element *a, const TZRF8Element *b) const;
    void ApplyLinks(TZRF8Element *dest, int32_t &count);
    // The receivers' sentences of the result: their links waiting, taken, not written, not made.
    QStringList LinkResults(const QString &dest, bool destWaits) const;
    // Leaves out the links the start would make in a device without a link table.
    void LeaveOutLinksWithoutTable();
    // A name for a new virtual copy of the source that no device of the project has.
    QString NewCopyName() const;
};
