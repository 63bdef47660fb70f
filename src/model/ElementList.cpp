/*
 * Keeps the program's elements in one owning list, normally ordered by ID, and finds elements,
 * objects and link records by ID. Insertions and removals both announce the change, alter the
 * items, renumber them and announce again, because lookups trust the index stored in each element.
 * While the list is in order, ID searches start with a binary search; otherwise they walk all of
 * it. On top of this, ReplaceElement moves a virtual device's configuration to a real one, then
 * uses a TZRF8ReplaceIDSetup, a table of old and new IDs, to redirect the links held by the
 * elements.
 */
#include "model/ElementList.h"
#include "model/ViewChange.h"

#include "base/LanguageTexts.h"
#include "base/LngCount.h"
#include "base/Services.h"

#include "model/LinkRecord.h"
#include "model/WindowTitle.h"

#include <algorithm>
#include <vector>

namespace {
// A plain pointer that owns nothing; the list's destructor resets it when the list registered here
// goes away.
TZRF8Elements *gProjectElements = nullptr;
TDeviceNameLookup gDeviceNameLookup;

// Only the low 24 bits are shown, padded with zeros: 0x0100ABCD gives "00ABCD".
QString hex6(int32_t v) { return QStringLiteral("%1").arg(uint32_t(v) & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

// An element occupies at least its own ID, even when its count says 0.
int32_t idSpan(const TZRF8Element *e) { return e->IDNum > 0 ? e->IDNum : 1; }
} // namespace

TZRF8Elements *ProjectElements() { return gProjectElements; }
void SetProjectElements(TZRF8Elements *elements) { gProjectElements = elements; }

void SetDeviceNameLookup(TDeviceNameLookup lookup) { gDeviceNameLookup = std::move(lookup); }

namespace {
TCatalogueTypeNameLookup gCatalogueTypeName;
}

void SetCatalogueTypeNameLookup(TCatalogueTypeNameLookup lookup) { gCatalogueTypeName = std::move(lookup); }
QString CatalogueTypeName(int32_t fullID, uint32_t varVerBuild)
{
    // Calling an empty std::function would throw, so without a lookup the answer is an empty
    // string.
    return gCatalogueTypeName ? gCatalogueTypeName(fullID, varVerBuild) : QString();
}
QString DeviceNameForID(int32_t id) { return gDeviceNameLookup ? gDeviceNameLookup(id) : QString(); }

// ---- The list ----

namespace {
// The widest ID block an element can have: SearchElementID looks that far below an ID.
constexpr int32_t kMaxIDSpan = 255;

// Decides what a clear removes: acForce takes every element, acInvalid those with Platny false,
// acUnlock those whose Lock is zero or below. Any other value removes nothing.
bool dropped(const TZRF8Element *e, TACType acType)
{
    return acType == acForce || (acType == acInvalid && !e->Platny) || (acType == acUnlock && e->Lock <= 0);
}
} // namespace

TZRF8Elements::~TZRF8Elements()
{
    // Going away with the list is no change anybody watches.
    OnChange = {};
    Clear(acForce);
    // Another list going away, such as a temporary one, leaves the registered list in place.
    if (gProjectElements == this)
        gProjectElements = nullptr;
}

TZRF8Element *TZRF8Elements::Next(const TZRF8Element *e) const
{
    const int32_t i = IndexOf(e);
    // The test for -1 is needed: without it an element of no list would give index 0 and so the
    // first element.
    return i < 0 ? nullptr : At(i + 1);
}

TZRF8Element *TZRF8Elements::Prev(const TZRF8Element *e) const
{
    const int32_t i = IndexOf(e);
    return i < 0 ? nullptr : At(i - 1);
}

// Needs no search: it reads the index kept in the element and checks that this slot really holds
// it. That works only if Renumber follows every shift of the items.
int32_t TZRF8Elements::IndexOf(const TZRF8Element *e) const
{
    if (!e || e->OwnerList != this || At(e->ListIndex) != e)
        return -1;
    return e->ListIndex;
}

// A binary search, so it is valid only while sorted_ holds. The 64-bit argument lets a caller
// subtract from an ID without overflow.
size_t TZRF8Elements::LowerBound(int64_t id) const
{
    return size_t(std::lower_bound(items_.begin(), items_.end(), id,
                                   [](const std::unique_ptr<TZRF8Element> &e, int64_t v) { return e->ID < v; }) -
                  items_.begin());
}

// With AddOnEnd the new element goes last whatever its ID. Otherwise an equal ID goes in front of
// the one already there: in 10, 20, 30 a second 20 gets index 1.
size_t TZRF8Elements::InsertPosition(int32_t id) const
{
    if (items_.empty() || AddOnEnd || items_.back()->ID < id)
        return items_.size();
    if (sorted_)
        return LowerBound(id);
    // Out of order (appended before): the first element whose ID is not below.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->ID >= id)
            return i;
    return items_.size();
}

size_t TZRF8Elements::InsertQuiet(std::unique_ptr<TZRF8Element> e)
{
    const size_t at = InsertPosition(e->ID);
    // Only an append can break the order, as when 20 is put after 30. Equal IDs do not break it.
    // The flag is not raised again here; ArrayClear works it out afresh.
    if (at == items_.size() && !items_.empty() && items_.back()->ID > e->ID)
        sorted_ = false;
    // The owner is set and the ID read before the move, which leaves e empty.
    e->OwnerList = this;
    items_.insert(items_.begin() + std::ptrdiff_t(at), std::move(e));
    Renumber(at);
    return at;
}

// Elements before the given position have not moved, so their indexes stay right.
void TZRF8Elements::Renumber(size_t from)
{
    for (size_t i = from; i < items_.size(); ++i)
        items_[i]->ListIndex = int32_t(i);
}

TZRF8Element *TZRF8Elements::Add(std::unique_ptr<TZRF8Element> aElement, bool aCheckDuplicity)
{
    if (!aElement)
        return nullptr;
    if (IndexOf(aElement.get()) >= 0) {
        // Already ours: the list keeps owning it, in its place. This holds without the
        // duplicate check too: an element cannot stand twice in the list.
        (void)aCheckDuplicity;
        // Without the release, aElement would free an element that the list still owns.
        return aElement.release();
    }
    TZRF8Element *e = aElement.get();
    // The position is worked out before the insertion because observers are told the index in
    // advance. InsertQuiet works it out again and gets the same one only if no observer alters the
    // list in between.
    const int32_t at = int32_t(InsertPosition(e->ID));
    const TListChange change{TListChangeKind::Inserted, at, at};
    OnChange.NotifyBefore(change);
    InsertQuiet(std::move(aElement));
    ViewChange::Note();
    OnChange.NotifyAfter(change);
    return e;
}

// Announces the whole batch once instead of once per element. Null entries and elements already in
// the list are dropped first, and if nothing is left nobody is notified.
void TZRF8Elements::AddBatch(std::vector<std::unique_ptr<TZRF8Element>> aElements)
{
    std::erase_if(aElements, [this](std::unique_ptr<TZRF8Element> &e) {
        if (!e)
            return true;
        if (IndexOf(e.get()) >= 0) {
            (void)e.release(); // already ours
            return true;
        }
        return false;
    });
    if (aElements.empty())
        return;
    // One block at the end when each would be appended in turn; scattered otherwise.
    bool appends = true;
    // Follows the batch as if each element were appended after the one before. With a list ending
    // at 20, the batch 21, 25 appends; 25, 21 does not, because 21 goes in front of 25. An equal
    // ID also counts as not appending.
    const TZRF8Element *last = LastElement();
    for (const auto &e : aElements) {
        if (last && !AddOnEnd && !(last->ID < e->ID)) {
            appends = false;
            break;
        }
        last = e.get();
    }
    const int32_t added = int32_t(aElements.size());
    // Size() is still the old size here: 5 elements plus 3 new ones give the range 5 to 7. The
    // scattered case has no single range, so it is announced as a Reset.
    const TListChange change = appends ? TListChange{TListChangeKind::Inserted, Size(), Size() + added - 1}
                                       : TListChange{TListChangeKind::Reset, 0, -1};
    OnChange.NotifyBefore(change);
    items_.reserve(items_.size() + aElements.size());
    for (auto &e : aElements)
        InsertQuiet(std::move(e));
    ViewChange::Note();
    OnChange.NotifyAfter(change);
}

// Removes the elements that dropped() picks, in two passes: the first finds the range to announce,
// the second moves the elements out. When none is picked, no one is notified.
void TZRF8Elements::ArrayClear(TACType acType)
{
    int32_t first = -1, last = -1, n = 0;
    for (int32_t i = 0; i < Size(); ++i)
        if (dropped(items_[size_t(i)].get(), acType)) {
            if (first < 0)
                first = i;
            last = i;
            ++n;
        }
    if (n == 0)
        return;
    // The count equals the width of the range only if the removed elements are neighbours. Indexes
    // 2, 3, 4 give 3 = 4 - 2 + 1, so Removed; 2 and 4 give 2 against 3, so Reset.
    const TListChange change = n == last - first + 1 ? TListChange{TListChangeKind::Removed, first, last}
                                                     : TListChange{TListChangeKind::Reset, 0, -1};
    OnChange.NotifyBefore(change);
    // Taken out of the list first, then freed: an element's destructor never meets a list
    // that still counts it.
    TStore gone;
    gone.reserve(size_t(n));
    size_t keep = 0;
    // Closes the gaps in place and keeps the order of those that stay. Before the first removal
    // keep equals i, and a unique_ptr moved onto itself still holds its element.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (dropped(items_[i].get(), acType))
            gone.push_back(std::move(items_[i]));
        else
            items_[keep++] = std::move(items_[i]);
    }
    // The slots cut off are already empty, so this frees no element.
    items_.resize(keep);
    Renumber(size_t(first));
    // Removing elements can restore the order: 10, 30, 20 without the 30 is sorted again, and the
    // quick searches come back into use.
    sorted_ = std::is_sorted(items_.begin(), items_.end(), [](const auto &a, const auto &b) { return a->ID < b->ID; });
    for (auto &e : gone) {
        // Cleared before the reset, so IndexOf no longer finds the element in a list while its
        // destructor runs.
        e->OwnerList = nullptr;
        e->ListIndex = -1;
        e->Lock = 0;
        e->Platny = false;
        e.reset();
    }
    ViewChange::Note();
    OnChange.NotifyAfter(change);
}

int32_t TZRF8Elements::Count(int32_t aArrayIdent) const
{
    int32_t n = 0;
    for (const auto &e : items_)
        if (e->IsInArray(aArrayIdent))
            ++n;
    return n;
}

// Finds the element whose ID block holds AID, or, with aOnlyBaseID, the one whose own ID equals
// it. An element with ID 100 and IDNum 4 answers to 100 up to 103. Where blocks overlap, the
// element that stands first in the list wins.
TZRF8Element *TZRF8Elements::SearchElementID(int32_t AID, int32_t aArrayIdent, bool aOnlyBaseID) const
{
    if (AID <= 0)
        return nullptr;
    auto matches = [&](const TZRF8Element *e) {
        if (!e->IsInArray(aArrayIdent))
            return false;
        const int64_t d = int64_t(AID) - e->ID;
        return aOnlyBaseID ? d == 0 : (d >= 0 && d < idSpan(e));
    };
    // In a sorted list only the elements from AID - 254 up to AID can hold it; the first of
    // them that does is the one the whole walk would find.
    size_t i = 0;
    if (sorted_)
        i = LowerBound(aOnlyBaseID ? int64_t(AID) : int64_t(AID) - (kMaxIDSpan - 1));
    for (; i < items_.size(); ++i) {
        TZRF8Element *e = items_[i].get();
        if (sorted_ && e->ID > AID)
            break;
        if (matches(e))
            return e;
    }
    return nullptr;
}

// Accepts two forms of ID. In the index form the low 24 bits are the device and bits 24 to 27 the
// object's index, so a 3 there above 0x001234 asks for object 3 of device 0x001234. Any other ID
// is looked up in the elements' ID blocks, and the element found picks the object.
TZRF8Object *TZRF8Elements::SearchID(int32_t AID, int32_t aArrayIdent) const
{
    if (AID <= 0)
        return nullptr;
    if (IsObjectIndexID(AID)) {
        const int32_t dev = AID & 0xFFFFFF;
        const int32_t index = (AID >> 24) & 0xF;
        for (size_t i = sorted_ ? LowerBound(dev) : 0; i < items_.size(); ++i) {
            TZRF8Element *e = items_[i].get();
            if (sorted_ && e->ID > dev)
                break;
            // The index is checked against IDNum itself, not idSpan, so an element whose count is
            // 0 yields no object here. The walk then goes on to the next element with the same ID.
            if (e->IsInArray(aArrayIdent) && e->ID == dev && index < e->IDNum)
                return e->ObjectOfIndex(index);
        }
        return nullptr;
    }
    TZRF8Element *e = SearchElementID(AID, aArrayIdent, false);
    return e ? e->ObjectOfTxID(AID, false) : nullptr;
}

// Finds link records one at a time: pass null to start, then the last result to go on behind it in
// the same chain and after that in the following elements. The previous record must still exist,
// since its Dalsi is read.
TZRF8TxRec *TZRF8Elements::SearchTxRecWithID(int32_t AID, TZRF8TxRec *prevTxRec, int32_t aArrayIdent) const
{
    // Bounded walk: a damaged chain must not hang the caller.
    constexpr int32_t kMaxSteps = 10000;
    TZRF8Element *e;
    TZRF8TxRec *r;
    if (prevTxRec && prevTxRec->Prvek) {
        e = prevTxRec->Prvek;
        r = prevTxRec->Dalsi;
    } else {
        e = FirstElement();
        if (e && !e->IsInArray(aArrayIdent))
            e = e->NextElement(aArrayIdent);
        r = e ? e->PrvniTx : nullptr;
    }
    // A step is one record or one move to another element, so the limit covers both together. Each
    // call starts counting anew.
    for (int32_t step = 0; e && step < kMaxSteps; ++step) {
        if (!r) {
            e = e->NextElement(aArrayIdent);
            r = e ? e->PrvniTx : nullptr;
            continue;
        }
        if (r->GetID() == AID && !r->HoldsNoLink())
            return r;
        r = r->Dalsi;
    }
    return nullptr;
}

TZRF8Element *TZRF8Elements::SearchVirtualByRealID(int32_t AID, bool) const
{
    if (AID <= 0)
        return nullptr;
    // The real ID has no part in the list's order, so every element is tried. RealID gives 0 for
    // an element that is not virtual, which cannot match because AID is above 0 here.
    for (const auto &e : items_)
        if (e->RealID() == AID)
            return e.get();
    return nullptr;
}

namespace {
// The source's links that ReplaceConfig would not take into the destination's link table: each
// finds no free slot there once the destination's own links are deleted (its table holds fewer
// slots, or the device did not give the whole table). None for a device that answered that it has
// no link table: ReplaceConfig keeps its table whole, and ReplaceElement tells that apart.
std::vector<const TZRF8TxRec *> LinksReplaceConfigLeaves(const TZRF8Element &dest, const TZRF8Element *srcElement)
{
    std::vector<const TZRF8TxRec *> left;
    if (!srcElement || srcElement == &dest || dest.MemTx.Missing || srcElement->MemTx.Mem.empty())
        return left;
    // ReplaceConfig's own steps on a scratch copy of the table: the records deleted as
    // DeleteSens deletes them, then each link of the source cloned as it clones it.
    TZRF8Element scratch;
    scratch.Platny = dest.Platny;
    scratch.CMDIMode = dest.CMDIMode;
    scratch.MemTx = dest.MemTx;
    TZRF8TxRec *prev = nullptr;
    for (const TZRF8TxRec *r = dest.PrvniTx; r; r = r->Dalsi) {
        if (!r->ExistInDevice() && r->State == TXREC_NEWx)
            continue; // a link the device never had goes at once
        // Free records stay free; the others are marked as deleted but keep their address and
        // length, so the scratch table is laid out like the real one.
        TZRF8TxRec *copy =
            scratch.AddTxRec(r->Adresa, r->Delka, r->State == TXREC_FREE ? TXREC_FREE : TXREC_DELE, prev);
        // prev stays at the last record that was accepted, so the next one is chained behind that.
        if (!copy)
            continue;
        copy->InDevice = r->InDevice;
        if (copy->State == TXREC_DELE) {
            // InDevice must be settled before FillTxRecMem, which is given its value.
            if (copy->InDevice < 0 && r->State == TXREC_READ)
                copy->SetInDevice(-2);
            scratch.FillTxRecMem(copy->Adresa, copy->Delka, TXREC_DELETED_ID, copy->InDevice);
        }
        prev = copy;
    }
    // The clones go into the same scratch table one after another, so the order of the source's
    // chain can decide which links are left over. The cast is needed because NewCloneSens takes a
    // non-const record.
    for (const TZRF8TxRec *r = srcElement->PrvniTx; r; r = r->Dalsi)
        if (!r->HoldsNoLink() && !scratch.NewCloneSens(const_cast<TZRF8TxRec *>(r), 0, TXREC_EDIT))
            left.push_back(r);
    return left;
}

// The links a virtual device's move leaves behind, in words: how many, where, why, and each by
// its sender (the names last: they may hold anything).
QString LinksLeftText(TZRF8Element &dest, const std::vector<const TZRF8TxRec *> &left)
{
    const QString target = dest.Nazev(-1, true);
    QString text = LngCountText(QStringLiteral("VirtualDevice/MoveLinksNoRoom"), int64_t(left.size()))
                       .replace(QLatin1String("%t"), target);
    for (const TZRF8TxRec *r : left) {
        // The top byte is cut off so that SearchID gets a plain device ID.
        const int32_t id = r->GetID() & 0xFFFFFF;
        const TZRF8Object *o = dest.OwnerList ? dest.OwnerList->SearchID(id, 0x7FFF) : nullptr;
        const QString name = o && o->Parent ? DeviceNameOrKind(*o->Parent) : QString();
        // A known sender reads as "Name (00ABCD)", an unknown one as "00ABCD" alone.
        const QString sender = name.isEmpty() ? hex6(id) : name + QStringLiteral(" (") + hex6(id) + QLatin1Char(')');
        text += QStringLiteral("\n- ") +
                LngText(QStringLiteral("VirtualDevice/MoveLinkFrom")).replace(QLatin1String("%d"), sender);
    }
    if (dest.MemTx.UnreadFrom >= 0)
        text += QStringLiteral("\n\n") +
                LngText(QStringLiteral("VirtualDevice/MoveLinksUnread")).replace(QLatin1String("%t"), target);
    return text;
}
} // namespace

// Returns 0 when the move was done, and -1 when an argument is null, both are the same element, or
// the user did not agree.
int32_t TZRF8Elements::ReplaceElement(TZRF8Element *srcElement, TZRF8Element *destElement, bool bSrcDelete)
{
    if (!srcElement || !destElement || srcElement == destElement)
        return -1;
    // The question names the links the real device's table will not take (fewer slots, or a
    // table the device did not give whole): moved without them, they would be gone with the
    // virtual device.
    QString question, caption;
    srcElement->LngMakroText(nullptr, QStringLiteral("VirtualDevice/MoveAllToRealQuery"), question, destElement);
    srcElement->LngMakroText(nullptr, QStringLiteral("VirtualDevice/MoveAllToRealTitle"), caption, destElement);
    // Must come before ReplaceConfig, which changes the destination's table that this forecast
    // starts from.
    const std::vector<const TZRF8TxRec *> left = LinksReplaceConfigLeaves(*destElement, srcElement);
    if (!left.empty())
        question += QStringLiteral("\n\n") + LinksLeftText(*destElement, left);
    // Neither element has been altered up to this point, so any answer but Yes leaves both as they
    // were.
    if (Prompt().Ask(TPromptKind::Question, caption, question, TPromptAnswer::Yes) != TPromptAnswer::Yes)
        return -1;
    int32_t links = 0;
    // Counted before ReplaceConfig runs; the number decides whether a destination without a link
    // table calls for the warning.
    for (const TZRF8TxRec *r = srcElement->PrvniTx; r; r = r->Dalsi)
        links += !r->HoldsNoLink();
    destElement->ReplaceConfig(srcElement, true);
    if (links > 0 && destElement->MemTx.Missing)
        Prompt().Ask(TPromptKind::Warning, LngText(QStringLiteral("VirtualDevice/MoveAllToRealTitle")),
                     LngText(QStringLiteral("VirtualDevice/MoveLinksNoTable"))
                         .replace(QLatin1String("%s"), srcElement->Nazev(-1, true))
                         .replace(QLatin1String("%d"), destElement->Nazev(-1, true)),
                     TPromptAnswer::Ok);
    TZRF8ReplaceIDSetup setup;
    // Pairs the IDs one by one over the destination's count: source 0x100, destination 0x500 and a
    // count of 2 give 0x100 to 0x500 and 0x101 to 0x501.
    setup.Setup(eridsREPLACE, true, srcElement->ID, destElement->ID, destElement->IDNum);
    for (TZRF8Element *e = FirstElement(); e; e = e->NextElement(ElementList::All))
        e->ReplaceIDinLink(&setup);
    // The source is only marked, not freed, so the caller's pointer stays valid. With Platny
    // false, a later clear with acInvalid removes it.
    if (bSrcDelete) {
        srcElement->ArrayIdent = ElementList::Removed;
        srcElement->Platny = false;
        srcElement->ZmenaZobrazeni = true;
    }
    return 0;
}

// ---- Element identity ----

TZRF8Element *TZRF8Element::NextElement(int32_t bmArray) const
{
    // An element that is in no list, or that its list does not recognise, has no next one; its
    // ListIndex is not used then.
    if (!OwnerList || OwnerList->IndexOf(this) < 0)
        return nullptr;
    for (int32_t i = ListIndex + 1; i < OwnerList->Size(); ++i) {
        TZRF8Element *e = OwnerList->At(i);
        if (e->IsInArray(bmArray))
            return e;
    }
    return nullptr;
}

TZRF8Element *TZRF8Element::Dalsi() const { return OwnerList ? OwnerList->Next(this) : nullptr; }

TZRF8Element *TZRF8Element::Predchozi() const { return OwnerList ? OwnerList->Prev(this) : nullptr; }

int32_t TZRF8Element::GetFC(int32_t mask) const { return ConvertVirtualIDtoFull(ID) & mask; }

// XOR leaves the bits in which the two full IDs differ, and each mask names the bits that must
// agree. Identical IDs are decided by bSameID alone.
bool TZRF8Element::IsFCCompatible(int32_t compareID, bool bSameID) const
{
    const uint32_t other = uint32_t(ConvertVirtualIDtoFull(compareID));
    const uint32_t own = uint32_t(IDwithFC());
    if (other == own)
        return bSameID;
    const uint32_t x = other ^ own;
    switch ((own >> 16) & 0xFF) {
    case 0x98:
    case 0xD8:
        // The mask leaves out bit 0x40, the only difference between 0x98 and 0xD8, so these two
        // match each other. In the next case 0xF7 does the same with bit 0x08 for 0xB0 and 0xB8.
        return (x & 0xBF0000u) == 0;
    case 0xB0:
    case 0xB8:
        return (x & 0xF70000u) == 0;
    case 0x9E:
    case 0x9F:
        // With bit 0x1000 set, 0x9E and 0x9F are interchangeable and bit 0x4000 is ignored:
        // 0x9E1000 against 0x9F5000 differs by 0x014000, which the mask clears. Without it the top
        // twelve of the 24 bits must all agree.
        return (own & 0x1000u) ? (x & 0xFEB000u) == 0 : (x & 0xFFF000u) == 0;
    default:
        return (x & 0xFF0000u) == 0;
    }
}

bool TZRF8Element::IsFCCompatibleE(const TEIOClass *compareClass, bool bSameID) const
{
    const TZRF8Element *e = TEIOClass::asTZRF8Element(const_cast<TEIOClass *>(compareClass), true);
    return e && IsFCCompatible(e->ID, bSameID);
}

// Builds the text from the bits of aMode: 1 the ID, 2 a virtual element's real device, 4 and 8 the
// virtual element assigned to one in the project or the search results, 0x10 the device name. Mode
// 3 on virtual 123456 assigned to ABCDEF gives "123456  (>>ABCDEF)".
QString TZRF8Element::IDhexStr(int32_t aMode) const
{
    QString s = ((aMode & 1) && ID > 0) ? hex6(ID) : QString();
    if (aMode <= 1)
        return s;
    bool appended = false;
    if (ArrayIdent & ElementList::Virtual) {
        if ((aMode & 2) && RealID() != 0) {
            s += QStringLiteral("  (>>") + hex6(RealID()) + QLatin1Char(')');
            appended = true;
        }
    } else if (aMode & (4 | 8)) {
        const TZRF8Element *v = SearchAssignedVirtualElement();
        if (v && (((aMode & 8) && IsInArray(ElementList::SearchResults)) ||
                  ((aMode & 4) && IsInArray(ElementList::Project)))) {
            s += QStringLiteral(" (<<") + hex6(v->ID);
            if (!v->TreeCacheText.isEmpty())
                s += QLatin1Char('=') + v->TreeCacheText;
            s += QLatin1Char(')');
            appended = true;
        }
    }
    // The name is added only when no assignment was written.
    if ((aMode & 0x10) && !appended) {
        const QString name = DeviceNameForID(ID);
        if (!name.isEmpty())
            s += QStringLiteral("  (=") + name + QLatin1Char(')');
    }
    return s;
}

int32_t TZRF8Element::RealID() const
{
    if (!(ArrayIdent & ElementList::Virtual) || !CfgPlus)
        return 0;
    return CfgPlus->GetValueDefNC(CfgPlusCode::RealDevice, 0);
}

// The number and the name of the real device share one entry, so the name is read first and
// written back. Clearing the number deletes the entry only if there is no name to keep.
void TZRF8Element::RealIDSet(int32_t nRealID)
{
    if (!CfgPlus)
        return;
    const QString text = CfgPlus->GetTextNC(CfgPlusCode::RealDevice);
    if (nRealID > 0)
        CfgPlus->SetValue(CfgPlusCode::RealDevice, nRealID, text);
    else if (text.isEmpty())
        CfgPlus->Delete(CfgPlusCode::RealDevice);
    else
        CfgPlus->SetValue(CfgPlusCode::RealDevice, 0, text);
}

QString TZRF8Element::RealIDStr() const
{
    const int32_t r = RealID();
    return r > 0 ? hex6(r) : QString();
}

QString TZRF8Element::RealDeviceName() const
{
    return CfgPlus ? CfgPlus->GetTextNC(CfgPlusCode::RealDevice) : QString();
}

void TZRF8Element::RealDeviceNameSet(const QString &nRealName)
{
    if (!CfgPlus)
        return;
    const int32_t value = CfgPlus->GetValueDefNC(CfgPlusCode::RealDevice, 0);
    // The counterpart of RealIDSet: the entry goes only when both name and number are empty. An
    // empty name with a number stored clears just the name.
    if (nRealName.isEmpty() && value == 0)
        CfgPlus->Delete(CfgPlusCode::RealDevice);
    else if (!nRealName.isEmpty() || CfgPlus->GetValueDefNC(CfgPlusCode::RealDevice, -1) != -1)
        CfgPlus->SetValue(CfgPlusCode::RealDevice, value, nRealName);
}

TZRF8Element *TZRF8Element::SearchAssignedRealElement() const
{
    const int32_t r = RealID();
    if (r <= 0 || !ProjectElements())
        return nullptr;
    // Searches the registered project list, not the element's own list, and by base ID only, so an
    // ID inside a device's block does not count.
    return ProjectElements()->SearchElementID(r, ElementList::All, true);
}

TZRF8Element *TZRF8Element::SearchAssignedVirtualElement() const
{
    if ((ArrayIdent & ElementList::Virtual) || !ProjectElements())
        return nullptr;
    return ProjectElements()->SearchVirtualByRealID(ID, false);
}

// ---- ID replacement setup ----

void TZRF8ReplaceIDSetup::Reset()
{
    ClearIDs();
    Mode = eridsDELETE;
    Active = false;
    Results.clear();
}

void TZRF8ReplaceIDSetup::Setup(TZRF8RIDSMODE nMode, bool nActive, int32_t nOriginDevice, int32_t nNewDevice,
                                uint8_t nIDNum)
{
    // Pairs and results from an earlier use are dropped first, so the table describes this
    // replacement alone.
    Reset();
    Mode = nMode;
    Active = nActive;
    AddDeviceIDs(nOriginDevice, nNewDevice, nIDNum);
}

int32_t TZRF8ReplaceIDSetup::AddDeviceIDs(int32_t nOriginDevice, int32_t nNewDevice, uint8_t nIDNum)
{
    if (nOriginDevice == 0)
        return nIDNum;
    int32_t last = IDCount() - 1;
    // A new device of 0 gives 0 for each of its IDs instead of counting up 0, 1, 2.
    for (int32_t i = 0; i < nIDNum; ++i)
        last = AddID(nOriginDevice + i, nNewDevice == 0 ? 0 : nNewDevice + i);
    return last;
}

// The two vectors run in parallel: one index names an old ID and its replacement, so they must
// always grow and be cleared together.
int32_t TZRF8ReplaceIDSetup::AddID(int32_t nOrigin, int32_t nNew)
{
    OriginIDs.push_back(nOrigin);
    NewIDs.push_back(nNew);
    return IDCount() - 1;
}

void TZRF8ReplaceIDSetup::ClearIDs()
{
    OriginIDs.clear();
    NewIDs.clear();
}

int32_t TZRF8ReplaceIDSetup::GetOriginID(int32_t index) const
{
    return (index >= 0 && index < IDCount()) ? OriginIDs[size_t(index)] : 0;
}

int32_t TZRF8ReplaceIDSetup::GetNewID(int32_t index) const
{
    // 0 stands both for an index out of range and for an ID stored without a replacement; the
    // caller must check the index to tell them apart.
    return (index >= 0 && index < IDCount()) ? NewIDs[size_t(index)] : 0;
}

// If an ID was added twice, the earlier pair is the one found.
int32_t TZRF8ReplaceIDSetup::IndexOfOriginID(int32_t nSearchID) const
{
    for (int32_t i = 0; i < IDCount(); ++i)
        if (OriginIDs[size_t(i)] == nSearchID)
            return i;
    return -1;
}

int32_t TZRF8ReplaceIDSetup::FirstIndexOfDeviceID(int32_t nOriginDevice, int32_t nIDNum) const
{
    for (int32_t i = 0; i < IDCount(); ++i) {
        // Taken in 64 bits so the difference cannot overflow. For device 0x100 with 4 IDs, stored
        // IDs 0x100 to 0x103 match; the first in storage order is returned, not the lowest.
        const int64_t d = int64_t(OriginIDs[size_t(i)]) - nOriginDevice;
        if (d >= 0 && d < nIDNum)
            return i;
    }
    return -1;
}

int32_t TZRF8ReplaceIDSetup::AddResult(const QString &nResStr, int32_t nObj)
{
    Results.push_back({nResStr, nObj});
    return int32_t(Results.size()) - 1;
}
