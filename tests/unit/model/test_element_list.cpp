/*
 * Checks the device element list and the elements in it: insertion order, search by ID and list
 * mask, removal, ID replacement, and the change notices a view would follow. Helpers build
 * elements in memory and hand them over by unique_ptr; the tests keep the raw pointers Add returns
 * to compare later results by identity. Every call of ids() also walks the list and checks its
 * links and indexes, so comparing the ID order tests the structure too. Some tests register a
 * local list, prompt or name lookup globally, and their closing lines set it back to null.
 */
#include "base/Services.h"
#include "model/Model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Platny is set because the searches and counts below pass over elements where it is false. With
// idNum above 1 the element owns the block id to id + idNum - 1.
std::unique_ptr<TZRF8Element> NewElement(int32_t id, int32_t arrayIdent = ElementList::Real, uint8_t idNum = 1)
{
    auto e = std::make_unique<TZRF8Element>(nullptr, 1);
    e->ID = id;
    e->Platny = true;
    e->ArrayIdent = arrayIdent;
    e->IDNum = idNum;
    return e;
}

// Besides collecting the IDs, this checks the list against itself: both link directions, At and
// IndexOf, the size and the last element. Before each push_back, v.size() is the index of the
// element being visited.
std::vector<int32_t> ids(const TZRF8Elements &list)
{
    std::vector<int32_t> v;
    const TZRF8Element *prev = nullptr;
    for (const TZRF8Element *e : list) {
        EXPECT_EQ(e->Predchozi(), prev);
        EXPECT_EQ(list.At(int32_t(v.size())), e);
        EXPECT_EQ(list.IndexOf(e), int32_t(v.size()));
        // The first element has no predecessor whose forward link could be checked.
        if (prev) {
            EXPECT_EQ(prev->Dalsi(), e);
        }
        prev = e;
        v.push_back(e->ID);
    }
    EXPECT_EQ(list.Size(), int32_t(v.size()));
    // For an empty list prev is still null, so LastElement must be null as well.
    EXPECT_EQ(list.LastElement(), prev);
    return v;
}

// Element whose link rewrites are recorded, to see which elements ReplaceElement visits.
class TRecordingElement : public TZRF8Element {
public:
    using TZRF8Element::TZRF8Element;
    // Pairs pile up over all calls, so a second visit would show as duplicates when compared with
    // the expected pairs.
    std::vector<std::pair<int32_t, int32_t>> seen;
    int32_t ReplaceIDinLink(TZRF8ReplaceIDSetup *s) override
    {
        for (int32_t i = 0; i < s->IDCount(); ++i)
            seen.push_back({s->GetOriginID(i), s->GetNewID(i)});
        // Checked during the visit itself, since the setup has to be active and in replace mode
        // while the elements are asked.
        EXPECT_EQ(s->Mode, eridsREPLACE);
        EXPECT_TRUE(s->Active);
        return 0;
    }
};
} // namespace

TEST(TridyElements, SortedAndAppendedInsert)
{
    TZRF8Elements sorted;
    for (int32_t id : {5, 3, 4})
        sorted.Add(NewElement(id), false);
    EXPECT_EQ(ids(sorted), (std::vector<int32_t>{3, 4, 5}));
    // Covers a value above the last (9), one below the first (1), a duplicate (4) that must be
    // kept, and one in the middle (7).
    for (int32_t id : {9, 1, 4, 7})
        sorted.Add(NewElement(id), false);
    EXPECT_EQ(ids(sorted), (std::vector<int32_t>{1, 3, 4, 4, 5, 7, 9}));
    EXPECT_EQ(sorted.LastElement()->ID, 9);
    TZRF8Element *again = sorted.FirstElement();
    // This unique_ptr wraps an element the list already owns. Add must let go of it without
    // deleting, or the walk below would run over a destroyed element.
    EXPECT_EQ(sorted.Add(std::unique_ptr<TZRF8Element>(again), true), again); // already there
    EXPECT_EQ(ids(sorted).size(), 7u);
    EXPECT_EQ(sorted.FirstElement(), again);
    // A normal insert after the repeated Add shows that the links around the existing elements are
    // still whole.
    sorted.Add(NewElement(8), false);
    EXPECT_EQ(ids(sorted), (std::vector<int32_t>{1, 3, 4, 4, 5, 7, 8, 9}));
    sorted.Add(nullptr, true);

    TZRF8Elements appended;
    // With AddOnEnd the IDs no longer decide the place, so the order of the Add calls is kept.
    appended.AddOnEnd = true;
    for (int32_t id : {5, 3, 4})
        appended.Add(NewElement(id), false);
    EXPECT_EQ(ids(appended), (std::vector<int32_t>{5, 3, 4}));
}

TEST(TridyElements, SearchesByIDBlockAndList)
{
    // The second search argument is a mask of lists: here 15 takes in Real but not Search1, 0x700
    // takes in Search1 but not Real, and 0x7FFF covers both.
    TZRF8Elements list;
    TZRF8Element *relay = list.Add(NewElement(0x8A0010, ElementList::Real, 4), false);
    relay->ObjNum = 4;
    // The SearchID checks below compare with the relay's channel objects, so these are brought in
    // line with ObjNum = 4 first.
    relay->CheckObjectCount(true, true, false);
    TZRF8Element *button = list.Add(NewElement(0x1A2B3C, ElementList::Search1, 0), false); // no channels: one ID
    TZRF8Element *invalid = list.Add(NewElement(0x500000), false);
    invalid->Platny = false;

    // The relay's four IDs are 0x8A0010 to 0x8A0013. So 0x8A0012 matches only while the last
    // argument does not insist on the base ID, and 0x8A0014 is just outside.
    EXPECT_EQ(list.SearchElementID(0x8A0012, 15, false), relay);
    EXPECT_EQ(list.SearchElementID(0x8A0012, 15, true), nullptr);
    EXPECT_EQ(list.SearchElementID(0x8A0010, 15, true), relay);
    EXPECT_EQ(list.SearchElementID(0x8A0014, 15, false), nullptr);
    EXPECT_EQ(list.SearchElementID(0x8A0012, 0x700, false), nullptr);
    EXPECT_EQ(list.SearchElementID(0x1A2B3C, 0x700, false), button);
    // An element with this ID is in the list, but Platny is false, so even the widest mask does
    // not find it.
    EXPECT_EQ(list.SearchElementID(0x500000, 0x7FFF, false), nullptr);
    // Zero and negative numbers are not IDs and must match nothing.
    EXPECT_EQ(list.SearchElementID(0, 0x7FFF, false), nullptr);
    EXPECT_EQ(list.SearchElementID(-5, 0x7FFF, false), nullptr);

    // A channel can be named in two ways. 0x8A0013 is base + 3, hence index 3; 0x438A0010 carries
    // the base ID in its low 24 bits and 0x40 + 3 in the top byte, hence index 3 again.
    EXPECT_EQ(list.SearchID(0x8A0013, 15), relay->ObjectOfIndex(3));
    EXPECT_EQ(list.SearchID(0x438A0010, 15), relay->ObjectOfIndex(3));
    EXPECT_EQ(list.SearchID(0x448A0010, 15), nullptr);   // index beyond the ID count
    EXPECT_EQ(list.SearchID(0x418A0011, 15), nullptr);   // not the base ID
    EXPECT_EQ(list.SearchID(0x1A2B3C, 0x7FFF), nullptr); // no channel with that ID
    EXPECT_EQ(list.SearchID(0, 15), nullptr);

    // The element at 0x500000 is in the Real list too, but invalid elements are not counted.
    EXPECT_EQ(list.Count(15), 1);
    EXPECT_EQ(list.Count(0x7FFF), 2);
    // Sorting by ID puts the elements in the order 0x1A2B3C, 0x500000, 0x8A0010, whatever the
    // order of the Add calls.
    EXPECT_EQ(button->NextElement(0x7FFF), relay); // the invalid element between is skipped
    EXPECT_EQ(button->NextElement(0x700), nullptr);
    EXPECT_EQ(relay->NextElement(0x7FFF), nullptr);

    // This deletes the element behind the pointer named invalid, which must not be used from here
    // on.
    list.Clear(acInvalid);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{0x1A2B3C, 0x8A0010}));
    // The lock is what spares the relay from acUnlock, while the unlocked button is deleted.
    // acForce afterwards removes locked elements as well.
    relay->Lockup();
    list.Clear(acUnlock);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{0x8A0010}));
    list.Clear(acForce);
    EXPECT_EQ(list.FirstElement(), nullptr);
}

TEST(TridyElements, FamilyCompatibility)
{
    std::unique_ptr<TZRF8Element> e = NewElement(0x981234);
    // 0x98 and 0xD8 differ only in bit 22, which is tolerated; 0x99 differs in bit 16, which is
    // not. The low 16 bits play no part for this family.
    EXPECT_TRUE(e->IsFCCompatible(0xD85678, false));
    EXPECT_FALSE(e->IsFCCompatible(0x995678, false));
    // An identical ID counts as compatible only when the second argument allows it.
    EXPECT_FALSE(e->IsFCCompatible(0x981234, false));
    EXPECT_TRUE(e->IsFCCompatible(0x981234, true));
    e->ID = 0xB01234;
    // 0xB0 and 0xB8 differ only in bit 19, which this family ignores; 0xB1 differs in bit 16 and
    // is refused.
    EXPECT_TRUE(e->IsFCCompatible(0xB85678, false));
    EXPECT_FALSE(e->IsFCCompatible(0xB15678, false));
    e->ID = 0x9E1234; // bit 12 set: bits 14 and 16 may differ
    // 0x9E1 against 0x9F5 differs in bits 16 and 14 only. The next ID, 0x9E2234, has bit 12 clear
    // and bit 13 set, so it fails.
    EXPECT_TRUE(e->IsFCCompatible(0x9F5234, false));
    EXPECT_FALSE(e->IsFCCompatible(0x9E2234, false));
    e->ID = 0x9E0234; // bit 12 clear: bits 12-23 equal
    EXPECT_TRUE(e->IsFCCompatible(0x9E0FFF, false));
    EXPECT_FALSE(e->IsFCCompatible(0x9F0234, false));
    e->ID = 0x8A1234;
    // Dropping the leading C of 0xC8A034 leaves 8A and 034; with F between them this is 0x8AF034,
    // whose top byte 8A equals that of 0x8A1234.
    EXPECT_TRUE(e->IsFCCompatible(0xC8A034, false)); // virtual form of 0x8AF034
    EXPECT_FALSE(e->IsFCCompatible(0x8B1234, false));
    TZRF8Object *none = nullptr;
    EXPECT_FALSE(e->IsFCCompatibleE(none, true));
    EXPECT_TRUE(e->IsFCCompatibleE(e.get(), true));
}

TEST(TridyElements, VirtualDeviceAssignmentAndIDTexts)
{
    TZRF8Elements list;
    // The registered list is a local variable, so it has to be unregistered before the test ends,
    // or the global pointer would outlive it.
    SetProjectElements(&list);
    TZRF8Element *real = list.Add(NewElement(0x8A0010, ElementList::Real, 4), false);
    TZRF8Element *virt = list.Add(NewElement(0xC8A010, ElementList::Virtual, 4), false);
    TZRF8Element *found = list.Add(NewElement(0x123456, ElementList::Search1), false);
    EXPECT_EQ(virt->RealID(), 0);
    // The link is stored on the virtual element alone; the real one is matched to it by search, as
    // the lookups in both directions show.
    virt->RealIDSet(0x8A0010);
    EXPECT_EQ(virt->RealID(), 0x8A0010);
    EXPECT_EQ(virt->RealIDStr(), "8A0010");
    EXPECT_EQ(real->RealID(), 0); // only a virtual element has one
    EXPECT_EQ(virt->SearchAssignedRealElement(), real);
    EXPECT_EQ(real->SearchAssignedVirtualElement(), virt);
    EXPECT_EQ(list.SearchVirtualByRealID(0x8A0010, false), virt);

    EXPECT_EQ(virt->IDhexStr(1), "C8A010");
    // The argument is a set of flags: 2 adds the real ID assigned to a virtual element, 4 the
    // virtual element that points at a real one, and 0x10 the name from the device lookup.
    EXPECT_EQ(virt->IDhexStr(3), "C8A010  (>>8A0010)");
    EXPECT_EQ(real->IDhexStr(5), "8A0010 (<<C8A010)");
    virt->TreeCacheText = "Kitchen";
    EXPECT_EQ(real->IDhexStr(5), "8A0010 (<<C8A010=Kitchen)");
    EXPECT_EQ(real->IDhexStr(9), "8A0010"); // bit 8 asks for search results only
    SetDeviceNameLookup([](int32_t id) { return id == 0x123456 ? QStringLiteral("Button") : QString(); });
    EXPECT_EQ(found->IDhexStr(0x11), "123456  (=Button)");
    EXPECT_EQ(real->IDhexStr(0x15), "8A0010 (<<C8A010=Kitchen)"); // the name only when nothing else
    SetDeviceNameLookup(nullptr);

    virt->RealDeviceNameSet("Relay");
    EXPECT_EQ(virt->RealDeviceName(), "Relay");
    // The real ID and the device name share the settings entry with code -2. Clearing one must not
    // lose the other, and the entry goes away only once both are empty.
    virt->RealIDSet(0);
    EXPECT_TRUE(virt->CfgPlus->CodeExists(-2, true)); // the name keeps the entry
    virt->RealDeviceNameSet("");
    EXPECT_FALSE(virt->CfgPlus->CodeExists(-2, true));
    SetProjectElements(nullptr);
}

TEST(TridyElements, ReplaceElementAsksMovesAndRetires)
{
    TZRF8Elements list;
    // NewElement makes plain elements, so the recording type needs its own builder. It also makes
    // the downcasts of Add's result below valid.
    auto owned = [](int32_t id, int32_t arrayIdent, uint8_t idNum) {
        auto e = std::make_unique<TRecordingElement>(nullptr, 1);
        e->ID = id;
        e->Platny = true;
        e->ArrayIdent = arrayIdent;
        e->IDNum = idNum;
        return e;
    };
    auto *virt = static_cast<TRecordingElement *>(list.Add(owned(0xC8A010, ElementList::Virtual, 2), false));
    auto *real = static_cast<TRecordingElement *>(list.Add(owned(0x8A0010, ElementList::Real, 2), false));
    // This element has no tie to either ID. It is here to show that ReplaceElement asks unrelated
    // elements too, search results included.
    auto *other = static_cast<TRecordingElement *>(list.Add(owned(0x123456, ElementList::Search2, 0), false));
    // A setting that exists only on the virtual element, so finding it on the real one later
    // proves that it was carried over.
    virt->CfgPlus->SetValue(-9, 4, "collection");

    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    // Answers are queued before the call that asks. After No the call returns -1, and neither the
    // elements nor their settings may have changed.
    prompt.Queue(TPromptAnswer::No);
    EXPECT_EQ(list.ReplaceElement(virt, real, true), -1);
    EXPECT_TRUE(virt->Platny);
    EXPECT_FALSE(real->CfgPlus->CodeExists(-9, true));
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Question);

    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(list.ReplaceElement(virt, real, true), 0);
    EXPECT_EQ(real->CfgPlus->GetValue(-9), 4);
    // Both elements have two IDs, so the block is replaced ID by ID: base to base and base + 1 to
    // base + 1. Exact equality also means each element was visited just once.
    const std::vector<std::pair<int32_t, int32_t>> pairs{{0xC8A010, 0x8A0010}, {0xC8A011, 0x8A0011}};
    EXPECT_EQ(virt->seen, pairs); // the first element is always visited
    EXPECT_EQ(real->seen, pairs);
    EXPECT_EQ(other->seen, pairs);
    // The replaced element is not deleted: it moves to the Removed list and becomes invalid, which
    // is why virt can still be read here.
    EXPECT_EQ(virt->ArrayIdent, ElementList::Removed);
    EXPECT_FALSE(virt->Platny);
    EXPECT_TRUE(virt->ZmenaZobrazeni);

    // Replacing an element by itself or starting from null is refused before any question, so the
    // prompt count stays at 2.
    EXPECT_EQ(list.ReplaceElement(real, real, true), -1);
    EXPECT_EQ(list.ReplaceElement(nullptr, real, true), -1);
    EXPECT_EQ(prompt.Calls().size(), 2u);
    SetPrompt(nullptr);
}

TEST(TridyReplaceIDSetup, PairsAndLookups)
{
    TZRF8ReplaceIDSetup s;
    EXPECT_EQ(s.Mode, eridsDELETE);
    // An origin of 0 yields no pairs at all, so even the valid new ID cannot be looked up.
    s.Setup(eridsREPLACE, true, 0, 0x8A0010, 4);
    EXPECT_EQ(s.IDCount(), 0);
    EXPECT_EQ(s.IndexOfOriginID(0), -1);
    EXPECT_EQ(s.IndexOfOriginID(0x8A0010), -1);
    s.Setup(eridsCLONE, true, 0xC8A010, 0x8A0010, 3);
    EXPECT_EQ(s.Mode, eridsCLONE);
    EXPECT_EQ(s.IDCount(), 3);
    EXPECT_EQ(s.GetOriginID(2), 0xC8A012);
    EXPECT_EQ(s.GetNewID(2), 0x8A0012);
    // Valid indexes are 0 to 2; outside them the getters answer 0, which is no ID.
    EXPECT_EQ(s.GetNewID(3), 0);
    EXPECT_EQ(s.GetOriginID(-1), 0);
    EXPECT_EQ(s.IndexOfOriginID(0xC8A011), 1);
    // Looks for the first pair whose origin lies in a device's block. The block 0xC8A011 to
    // 0xC8A014 meets the pair at index 1, while one starting at 0xC8A013 begins past the last
    // origin, 0xC8A012.
    EXPECT_EQ(s.FirstIndexOfDeviceID(0xC8A011, 4), 1);
    EXPECT_EQ(s.FirstIndexOfDeviceID(0xC8A013, 4), -1);
    // Two pairs join the three present, at indexes 3 and 4. A new ID of 0 means none, so it stays
    // 0 for the second pair and does not count up to 1.
    EXPECT_EQ(s.AddDeviceIDs(0x111110, 0, 2), 4);
    EXPECT_EQ(s.GetNewID(4), 0);
    EXPECT_EQ(s.AddResult("text", 4), 0);
    EXPECT_EQ(s.Results[0].Obj, 4);
    s.Reset();
    EXPECT_EQ(s.IDCount(), 0);
    EXPECT_TRUE(s.Results.empty());
    EXPECT_FALSE(s.Active);
}

namespace {
// A receiving device whose memory 7 holds these 16-byte slotHex, analysed into records.
std::unique_ptr<TZRF8Element> NewReceiver(int32_t id, const std::vector<const char *> &slotHex,
                                          int32_t arrayIdent = ElementList::Real)
{
    std::unique_ptr<TZRF8Element> e = NewElement(id, arrayIdent);
    e->CMDIMode = CMDIModes::Normal;
    // Makes room for four slots, so slotHex may hold at most four strings of 32 hex digits each.
    ZRF8MEM(&e->MemTx).Init(7, 16 * 4, -1, 8);
    for (size_t i = 0; i < slotHex.size(); ++i) {
        const QByteArray b = QByteArray::fromHex(slotHex[i]);
        std::copy(b.begin(), b.end(), e->MemTx.Mem.begin() + 16 * i);
    }
    // The records are built from the memory bytes, so this must come after the slots are filled.
    e->UpdateTxRecMem(-2, -1);
    return e;
}
// The searches below find kRecA under ID 0x111111 and kRecB under 0x222222, while kDel is treated
// as a deleted record.
constexpr const char *kRecA = "11111180000000010000000000000000";
constexpr const char *kRecB = "22222280000000010000000000000000";
constexpr const char *kDel = "02000080000000000000000000000000";
} // namespace

TEST(TridyElements, TransmitterRecordSearchAcrossElements)
{
    TZRF8Elements list;
    TZRF8Element *r1 = list.Add(NewReceiver(0x100000, {kRecA, kRecB}), false);
    TZRF8Element *r2 = list.Add(NewReceiver(0x200000, {kDel, kRecA}), false);
    TZRF8Element *r3 = list.Add(NewReceiver(0x300000, {kRecA}, ElementList::Search1), false);
    // A null start searches from the first element; passing the previous hit continues behind it,
    // so repeated calls step through all matches across elements.
    TZRF8TxRec *first = list.SearchTxRecWithID(0x111111, nullptr, 15);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Prvek, r1);
    EXPECT_EQ(first->Adresa, 0);
    TZRF8TxRec *second = list.SearchTxRecWithID(0x111111, first, 15);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Prvek, r2);
    // Adresa is a byte offset in the memory: the match is in slot 1, and 1 * 16 = 16.
    EXPECT_EQ(second->Adresa, 16);                                    // the deleted record is passed over
    EXPECT_EQ(list.SearchTxRecWithID(0x111111, second, 15), nullptr); // r3 is not in the project lists
    EXPECT_EQ(list.SearchTxRecWithID(0x111111, second, 0x7FFF)->Prvek, r3);
    EXPECT_EQ(list.SearchTxRecWithID(0x222222, nullptr, 15)->Prvek, r1);
    EXPECT_EQ(list.SearchTxRecWithID(0x333333, nullptr, 0x7FFF), nullptr);
    r1->Platny = false; // an invalid first element is ignored
    EXPECT_EQ(list.SearchTxRecWithID(0x111111, nullptr, 15)->Prvek, r2);
}

TEST(TridyElements, TakingOverReplacesTheLinks)
{
    std::unique_ptr<TZRF8Element> dst = NewReceiver(0x8A0010, {kRecB});
    TZRF8TxRec *fresh = dst->NewTxRec(16, 0x444444); // never in the device
    ASSERT_NE(fresh, nullptr);
    // The source holds A, a deleted record and B, and the target already has its own B. The result
    // must be A and B once each, both as edits.
    std::unique_ptr<TZRF8Element> src = NewReceiver(0xC8A010, {kRecA, kDel, kRecB}, ElementList::Virtual);
    EXPECT_EQ(dst->ReplaceConfig(src.get(), true), 0);
    std::vector<std::pair<int32_t, int32_t>> recs; // (ID, state) in address order
    for (TZRF8TxRec *r = dst->PrvniTx; r; r = r->Dalsi)
        recs.push_back({r->GetID(), r->State});
    // The old record is marked deleted and its slot taken again by the first copy (first fit);
    // the never-written record is dropped; the source's deleted record is not copied.
    const std::vector<std::pair<int32_t, int32_t>> expect{{0x111111, TXREC_EDIT}, {0x222222, TXREC_EDIT}};
    EXPECT_EQ(recs, expect);
    EXPECT_EQ(dst->MemTx.State, MemState::Changed);
    // The source keeps its links.
    EXPECT_EQ(src->PrvniTx->GetID(), 0x111111);
}

namespace {
// Every notice of a list, in order, with the list's size when it came.
struct TNoticeLog {
    struct TEntry {
        bool before;
        TListChange change;
        int32_t size;
    };
    std::vector<TEntry> entries;

    void Watch(TZRF8Elements &list)
    {
        // The size is read inside the callback, so a Before entry holds the old row count and an
        // After entry the new one.
        list.OnChange.Before = [this, &list](const TListChange &c) { entries.push_back({true, c, list.Size()}); };
        list.OnChange.After = [this, &list](const TListChange &c) { entries.push_back({false, c, list.Size()}); };
    }
    // Exactly one before/after pair of this change, seen at these sizes.
    void ExpectOne(const TListChange &c, int32_t sizeBefore, int32_t sizeAfter)
    {
        // A failed ASSERT leaves only this helper, not the calling test. It guards the two indexed
        // reads below.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(entries[0].before);
        EXPECT_FALSE(entries[1].before);
        EXPECT_EQ(entries[0].change, c);
        EXPECT_EQ(entries[1].change, c);
        EXPECT_EQ(entries[0].size, sizeBefore);
        EXPECT_EQ(entries[1].size, sizeAfter);
        // Emptied so that the next check sees only the notices of its own change.
        entries.clear();
    }
};
} // namespace

// A few hundred devices of four IDs each, added in a scrambled order: the list sorts them and
// the searches find every ID of a block, and nothing between the blocks.
TEST(TridyElements, SortedInsertAndSearchByIDOverHundredsOfElements)
{
    constexpr int32_t kDevices = 300;
    std::vector<int32_t> order(kDevices);
    for (int32_t k = 0; k < kDevices; ++k)
        order[size_t(k)] = (k * 7919) % kDevices; // a permutation: 7919 is prime to 300
    TZRF8Elements list;
    for (int32_t k : order)
        list.Add(NewElement(0x100000 + 8 * k, k % 5 == 0 ? ElementList::Search1 : ElementList::Real, 4), false);
    const std::vector<int32_t> got = ids(list);
    ASSERT_EQ(got.size(), size_t(kDevices));
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));

    const struct {
        int32_t id;
        int32_t lists;
        bool onlyBase;
        int32_t device; // expected block number, -1 for none
    } cases[] = {
        {0x100000, ElementList::All, false, 0},
        {0x100000, ElementList::Real, false, -1},   // device 0 is a search result
        {0x100003, ElementList::Search1, false, 0}, // last ID of the block
        {0x100004, ElementList::All, false, -1},    // between the blocks
        {0x100008 + 2, ElementList::Real, false, 1},
        {0x100008 + 2, ElementList::Real, true, -1}, // not the base ID
        {0x100000 + 8 * 150, ElementList::All, true, 150},
        {0x100000 + 8 * 151 + 3, ElementList::Project, false, 151},
        {0x100000 + 8 * 299 + 3, ElementList::All, false, 299},
        {0x100000 + 8 * 299 + 4, ElementList::All, false, -1}, // past the last block
        {0x0FFFFF, ElementList::All, false, -1},               // below the first
        {0x100000 + 8 * 155, ElementList::Real, true, -1},     // 155 is a search result
    };
    for (const auto &c : cases) {
        TZRF8Element *e = list.SearchElementID(c.id, c.lists, c.onlyBase);
        if (c.device < 0) {
            EXPECT_EQ(e, nullptr) << std::hex << c.id;
        } else {
            ASSERT_NE(e, nullptr) << std::hex << c.id;
            EXPECT_EQ(e->ID, 0x100000 + 8 * c.device) << std::hex << c.id;
            // The block number is also the list index, because the sorted base IDs rise with k.
            EXPECT_EQ(list.IndexOf(e), c.device);
        }
    }

    // A wide block over later base IDs: the first element in list order holding the ID wins.
    TZRF8Element *wide = list.Add(NewElement(0x100011, ElementList::Real, 0xFF), false);
    EXPECT_EQ(list.SearchElementID(0x100000 + 8 * 11, ElementList::Real, false), wide);
    EXPECT_EQ(list.SearchElementID(0x100000 + 8 * 11, ElementList::Real, true)->ID, 0x100000 + 8 * 11);
    EXPECT_EQ(list.SearchElementID(0x100011 + 0xFE, ElementList::Real, false), wide);
    // 0x100110 is one past the wide block and is the base ID of device 34.
    EXPECT_NE(list.SearchElementID(0x100011 + 0xFF, ElementList::Real, false), wide);

    // Appended out of order, then sorted inserts: each goes before the first ID not below it.
    TZRF8Elements mixed;
    mixed.AddOnEnd = true;
    for (int32_t id : {50, 10, 40, 20})
        mixed.Add(NewElement(id), false);
    mixed.AddOnEnd = false;
    // The comparison is with the last element, 20, so 30 goes to the end although 40 and 50 stand
    // before it. 15 and then 25 go in front of 50, the first ID not below them.
    mixed.Add(NewElement(30), false); // above the last: appended
    mixed.Add(NewElement(15), false);
    mixed.Add(NewElement(25), false);
    EXPECT_EQ(ids(mixed), (std::vector<int32_t>{15, 25, 50, 10, 40, 20, 30}));
    // The list is out of order here, so a search that relied on sorted IDs would miss some of
    // these.
    for (int32_t id : {10, 15, 20, 25, 30, 40, 50})
        EXPECT_EQ(mixed.SearchElementID(id, ElementList::All, true)->ID, id);
    EXPECT_EQ(mixed.SearchElementID(45, ElementList::All, true), nullptr);
}

TEST(TridyElements, IndexAccessAfterRemovals)
{
    TZRF8Elements list;
    std::vector<TZRF8Element *> kept;
    for (int32_t i = 0; i < 40; ++i) {
        TZRF8Element *e = list.Add(NewElement(0x200000 + i), false);
        // Drops 1, 4, 7 up to 37, which is 13 of the 40, so 27 are kept.
        if (i % 3 == 1)
            e->Platny = false; // scattered
        else
            kept.push_back(e);
    }
    TNoticeLog notices;
    notices.Watch(list);
    list.Clear(acInvalid);
    // The removed rows are not adjacent, so one Reset with the empty range 0 to -1 stands for them
    // all.
    notices.ExpectOne({TListChangeKind::Reset, 0, -1}, 40, int32_t(kept.size()));
    ASSERT_EQ(list.Size(), int32_t(kept.size()));
    for (int32_t i = 0; i < list.Size(); ++i) {
        EXPECT_EQ(list.At(i), kept[size_t(i)]);
        EXPECT_EQ(list.IndexOf(kept[size_t(i)]), i);
        // At both ends the neighbour is null, and so is At for an index just outside the list, so
        // the loop needs no special case.
        EXPECT_EQ(kept[size_t(i)]->NextElement(ElementList::All), list.At(i + 1));
        EXPECT_EQ(kept[size_t(i)]->Predchozi(), list.At(i - 1));
    }
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_EQ(list.At(list.Size()), nullptr);
    EXPECT_EQ(list.SearchElementID(0x200001, ElementList::All, false), nullptr);
    // Of the first IDs 0, 2 and 3 survive, so 0x200003 is now at index 2.
    EXPECT_EQ(list.SearchElementID(0x200003, ElementList::All, false), kept[2]);

    // A run of unlocked elements in the middle goes as one block of rows.
    for (TZRF8Element *e : list)
        e->Lockup();
    for (int32_t i = 5; i <= 9; ++i)
        list.At(i)->Unlock();
    // Fetched before the removal, because this element moves from index 10 to index 5.
    TZRF8Element *after = list.At(10);
    list.Clear(acUnlock);
    // The range is inclusive: rows 5 to 9 are five elements, taking the size from 27 to 22.
    notices.ExpectOne({TListChangeKind::Removed, 5, 9}, int32_t(kept.size()), int32_t(kept.size()) - 5);
    EXPECT_EQ(list.At(5), after);
    EXPECT_EQ(list.IndexOf(after), 5);
    EXPECT_EQ(list.At(4)->Dalsi(), after);

    // Nothing removed, nothing told; the rest goes as one block.
    list.Clear(acInvalid);
    EXPECT_TRUE(notices.entries.empty());
    // The size is needed for the expected range, and after the forced clear it would be 0. The
    // remaining elements are all locked, which acForce ignores.
    const int32_t n = list.Size();
    list.Clear(acForce);
    notices.ExpectOne({TListChangeKind::Removed, 0, n - 1}, n, 0);
    EXPECT_EQ(list.FirstElement(), nullptr);

    // An element of another list has no place in this one.
    TZRF8Elements other;
    TZRF8Element *stranger = other.Add(NewElement(0x200000), false);
    EXPECT_EQ(list.IndexOf(stranger), -1);
    EXPECT_EQ(list.Next(stranger), nullptr);
}

TEST(TridyElements, OneChangeNoticePerBatch)
{
    TZRF8Elements list;
    TNoticeLog notices;
    notices.Watch(list);
    list.Add(NewElement(20), false);
    notices.ExpectOne({TListChangeKind::Inserted, 0, 0}, 0, 1);
    list.Add(NewElement(10), false);
    notices.ExpectOne({TListChangeKind::Inserted, 0, 0}, 1, 2);
    list.Add(NewElement(15), false);
    // 15 belongs between 10 and 20, so it becomes row 1; the notice gives the row where the
    // element landed, not the order of adding.
    notices.ExpectOne({TListChangeKind::Inserted, 1, 1}, 2, 3);
    list.Add(nullptr, true);
    EXPECT_TRUE(notices.entries.empty());

    // A batch that lands behind the last element: one block of new rows.
    std::vector<std::unique_ptr<TZRF8Element>> tail;
    for (int32_t id : {30, 40, 50, 60})
        tail.push_back(NewElement(id));
    // A null entry in a batch is skipped: five entries make four new rows, 3 to 6.
    tail.push_back(nullptr);
    list.AddBatch(std::move(tail));
    notices.ExpectOne({TListChangeKind::Inserted, 3, 6}, 3, 7);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{10, 15, 20, 30, 40, 50, 60}));

    // A batch that lands at scattered places: one notice to read the list again.
    std::vector<std::unique_ptr<TZRF8Element>> spread;
    // Once sorted in, 5, 35 and 70 sit at rows 0, 5 and 9, which no single inserted range can
    // describe.
    for (int32_t id : {70, 5, 35})
        spread.push_back(NewElement(id));
    list.AddBatch(std::move(spread));
    notices.ExpectOne({TListChangeKind::Reset, 0, -1}, 7, 10);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{5, 10, 15, 20, 30, 35, 40, 50, 60, 70}));

    // Appending out of order is still one block at the end.
    list.AddOnEnd = true;
    std::vector<std::unique_ptr<TZRF8Element>> appended;
    // With AddOnEnd these keep the order 3, 2 and take rows 10 and 11, although both IDs are below
    // every other in the list.
    for (int32_t id : {3, 2})
        appended.push_back(NewElement(id));
    list.AddBatch(std::move(appended));
    notices.ExpectOne({TListChangeKind::Inserted, 10, 11}, 10, 12);
    // An empty batch changes nothing and so must send neither a before nor an after notice.
    list.AddBatch({});
    EXPECT_TRUE(notices.entries.empty());
}
