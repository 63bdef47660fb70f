// Drag and drop between the trees without widgets: which drags each tree takes and what a drop
// does (by source, items and modifier keys), the replacement of links (never losing a link when
// the target's table is too small), the copy of a channel's configuration, the move of a virtual
// device onto a real one, and the family comparison of TZRF8DevSimilar.
#include "TestPrint.h"
#include "base/Services.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "tests/unit/trees/tree_world.h"
#include "trees/TreeDrop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int32_t kRelay2b = 0x201B40; // a second relay of the same family

// An empty transmitter table of the given size (in bytes, 16 a record slot), as read.
void EmptyTable(TZRF8Element *e, int32_t bytes)
{
    while (e->PrvniTx)
        e->DeleteTxRec(e->PrvniTx, false);
    e->MemTx.Length = bytes;
    e->MemTx.Mem.assign(size_t(bytes), 0xFF);
    e->MemTx.State = MemState::Read;
}

// A link of the transmitter ID in the table, of the given length and state; its byte 7 tells
// the records apart.
TZRF8TxRec *AddLink(TZRF8Element *e, int32_t txID, int32_t length, int32_t state, uint8_t tag)
{
    TZRF8TxRec *r = e->NewTxRec(length, txID);
    EXPECT_NE(r, nullptr);
    if (r) {
        r->SetRecData(7, tag);
        r->State = state;
    }
    return r;
}

struct TLinkView {
    int32_t id, length, state, tag;
    bool operator==(const TLinkView &) const = default;
};
void PrintTo(const TLinkView &v, std::ostream *os)
{
    *os << std::hex << v.id << std::dec << "/" << v.length << "/s" << v.state << "/t" << v.tag;
}

std::vector<TLinkView> Links(const TZRF8Element *e)
{
    std::vector<TLinkView> out;
    for (const TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
        out.push_back({r->GetID(), r->Delka, r->State, r->GetRecData(7, 0xFF)});
    return out;
}

class TreeDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt);
        relay = w.Add(kRelay2, "Kitchen relay");
        relay2 = w.Add(kRelay2b, "Hall relay");
        roller = w.Add(kRoller, "Blind");
        button = w.Add(kSwitch, "Wall switch");
        found = w.Add(kRelay2 + 0x10, "Found relay");
        found->ArrayIdent = ElementList::NewFromCatalogue; // heard, not in the project
        TZRF8InitElement *entry = TZRF8InitElement::SearchInitFull(kRelay2, 0x000401);
        ASSERT_NE(entry, nullptr);
        std::unique_ptr<TZRF8Element> v =
            TZRF8InitElement::NewElementVirtual(entry->IDbits, entry->TempVarVerBuild(), -1);
        ASSERT_NE(v, nullptr);
        virt = w.list.Add(std::move(v), false);
        virt->NastavNazev(-1, QStringLiteral("Planned relay"));
        ASSERT_TRUE(virt->IsInArray(ElementList::Virtual));
        for (TZRF8Element *e : {relay, relay2, roller, button, found, virt})
            ASSERT_NE(e->Objects, nullptr);
    }
    void TearDown() override { SetPrompt(nullptr); }

    TTreeWorld w;
    TScriptedPrompt prompt;
    TZRF8Element *relay = nullptr, *relay2 = nullptr, *roller = nullptr, *button = nullptr, *found = nullptr,
                 *virt = nullptr;
};

TEST_F(TreeDropTest, AcceptanceByTargetSourceItemsAndModifiers)
{
    using K = TTreeDropKind;
    TZRF8Object *r1 = relay->Objects, *r2 = relay2->Objects, *rollerCh = roller->Objects;
    TZRF8Object *r2other = relay2->Objects->Dalsi; // the second output, same type
    ASSERT_NE(r2other, nullptr);
    const int grid = TreeDrop::FromIdentGrid, none = TreeDrop::FromNowhere;
    struct Case {
        const char *what;
        int target, source;
        TEIOClass *src, *dst;
        bool ctrl, shift;
        TZRF8Object *ident;
        bool accepted;
        K kind;
    } cases[] = {
        // Project and left tree: devices join the project from the search tree and the listening grid.
        {"search result device", 0, 3, found, nullptr, false, false, nullptr, true, K::AddToProject},
        {"search result channel", 0, 3, found->Objects, relay, false, false, nullptr, true, K::AddToProject},
        {"search: nothing selected", 0, 3, nullptr, relay, false, false, nullptr, false, K::Refused},
        {"search onto left tree", 1, 3, found, nullptr, false, false, nullptr, true, K::AddToProject},
        {"listening grid, ID found", 0, grid, nullptr, nullptr, false, false, found->Objects, true, K::AddToProject},
        {"listening grid, ID unknown", 0, grid, nullptr, nullptr, false, false, nullptr, false, K::Refused},
        // Inside the tree: only a virtual device onto a compatible real one.
        {"virtual onto real", 0, 0, virt, relay, false, false, nullptr, true, K::VirtualToReal},
        {"virtual onto real's channel", 1, 1, virt->Objects, r1, false, false, nullptr, true, K::VirtualToReal},
        {"virtual onto other family", 0, 0, virt, roller, false, false, nullptr, false, K::Refused},
        {"real onto real", 0, 0, relay2, relay, false, false, nullptr, false, K::Refused},
        {"virtual onto itself", 0, 0, virt, virt, false, false, nullptr, false, K::Refused},
        {"virtual onto search result", 0, 0, virt, found, false, false, nullptr, false, K::Refused},
        {"virtual from another tree", 0, 1, virt, relay, false, false, nullptr, false, K::Refused},
        {"from nowhere", 0, none, relay2, relay, false, false, nullptr, false, K::Refused},
        // Right tree: compatible, distinct devices from any tree.
        {"device onto device", 2, 1, relay2, relay, false, false, nullptr, true, K::ReplaceLinks},
        {"channel onto device", 2, 0, r2, relay, false, false, nullptr, true, K::ReplaceLinks},
        {"other family", 2, 1, roller, relay, false, false, nullptr, false, K::Refused},
        {"same device", 2, 2, r2, r2other, false, false, nullptr, false, K::Refused},
        {"onto a branch node", 2, 1, relay2, nullptr, false, false, nullptr, false, K::Refused},
        {"from outside the trees", 2, none, relay2, relay, false, false, nullptr, false, K::Refused},
        {"Ctrl: device onto device", 2, 1, relay2, relay, true, false, nullptr, true, K::NoAction},
        {"Ctrl: channel onto device", 2, 1, r2, relay, true, false, nullptr, false, K::Refused},
        {"Ctrl before Shift", 2, 1, relay2, relay, true, true, nullptr, true, K::NoAction},
        {"Shift: channel onto same type", 2, 1, r2, r1, false, true, nullptr, true, K::CopyChannelConfig},
        {"Shift: device onto device", 2, 1, relay2, relay, false, true, nullptr, false, K::Refused},
        {"Shift: other family channel", 2, 1, rollerCh, r1, false, true, nullptr, false, K::Refused},
        {"search tree is no target", 3, 0, relay2, relay, false, false, nullptr, false, K::Refused},
    };
    r2->MemConfigState = MemState::Read;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TTreeDropQuery q{c.target, c.source, c.src, c.dst, c.ctrl, c.shift, c.ident};
        EXPECT_EQ(TreeDragAccepted(q), c.accepted);
        EXPECT_EQ(int(TreeDropPlan(q).kind), int(c.kind));
    }

    // What the drops take: the search result's device (a channel gives its parent), not added
    // again when already in the project; the listening grid's channel is selected after.
    TTreeDropPlan p = TreeDropPlan({0, 3, found->Objects, nullptr, false, false, nullptr});
    EXPECT_EQ(p.addElement, found);
    p = TreeDropPlan({0, 3, relay, nullptr, false, false, nullptr});
    EXPECT_EQ(p.kind, K::AddToProject);
    EXPECT_EQ(p.addElement, nullptr) << "already in the project";
    p = TreeDropPlan({0, grid, nullptr, nullptr, false, false, found->Objects->Dalsi});
    EXPECT_EQ(p.addElement, found);
    EXPECT_EQ(p.selectID, found->Objects->Dalsi->GetObjID());
    // A Shift drop of a channel whose configuration was never read is taken but does nothing.
    r2->MemConfigState = MemState::ReadRequested;
    p = TreeDropPlan({2, 1, r2, r1, false, true, nullptr});
    EXPECT_EQ(p.kind, K::NoAction);
    EXPECT_TRUE(TreeDragAccepted({2, 1, r2, r1, false, true, nullptr}));
}

TEST_F(TreeDropTest, ReplacingLinksCopiesTheSourcesAndMarksTheTargetsDeleted)
{
    EmptyTable(relay2, 128);
    AddLink(relay2, kSwitch, 16, TXREC_READ, 1);
    AddLink(relay2, kSwitch + 1, 32, TXREC_EDIT, 2);
    AddLink(relay2, kSwitch + 2, 16, TXREC_NEWx, 3);
    AddLink(relay2, kSwitch + 3, 16, TXREC_TOWR, 4);
    AddLink(relay2, kSwitch + 4, 16, TXREC_DELE, 5); // deleted: not copied
    EmptyTable(relay, 128);
    AddLink(relay, 0xBF9999, 16, TXREC_READ, 9);
    AddLink(relay, 0xBF9998, 16, TXREC_READ, 8);

    const TLinksReplaceResult r = ReplaceLinks(relay, relay2);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.needed, 4);
    EXPECT_EQ(r.placed, 4);
    std::vector<TLinkView> copied, deleted;
    for (const TLinkView &v : Links(relay))
        (v.state == TXREC_EDIT ? copied : deleted).push_back(v);
    // The table keeps address order (first fit); by their tags the copies are the source's.
    std::sort(copied.begin(), copied.end(), [](const TLinkView &a, const TLinkView &b) { return a.tag < b.tag; });
    const std::vector<TLinkView> expected = {{kSwitch, 16, TXREC_EDIT, 1},
                                             {kSwitch + 1, 32, TXREC_EDIT, 2},
                                             {kSwitch + 2, 16, TXREC_EDIT, 3},
                                             {kSwitch + 3, 16, TXREC_EDIT, 4}};
    EXPECT_EQ(copied, expected);
    for (const TLinkView &v : deleted)
        EXPECT_EQ(v.state, TXREC_DELE);
    EXPECT_EQ(relay->MemTx.State, MemState::Changed);
    // Every byte of a copied record is the source's.
    const TZRF8TxRec *src = relay2->PrvniTx->Dalsi, *dst = nullptr;
    for (const TZRF8TxRec *t = relay->PrvniTx; t; t = t->Dalsi)
        if (t->GetID() == kSwitch + 1)
            dst = t;
    ASSERT_NE(dst, nullptr);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(dst->GetRecData(i, 0xFF), src->GetRecData(i, 0xFF)) << i;

    // A source without links leaves the target with none: every old record is deleted.
    EmptyTable(relay2, 128);
    const TLinksReplaceResult none = ReplaceLinks(relay, relay2);
    EXPECT_TRUE(none.done);
    EXPECT_EQ(none.needed, 0);
    for (const TLinkView &v : Links(relay))
        EXPECT_EQ(v.state, TXREC_DELE);
}

// The replaced links are deleted in the target's image as well: a rebuild of its list from the
// image (as after a load or a device copy) finds them deleted, the device's bytes 3 and 8 kept,
// and only the copied link live.
TEST_F(TreeDropTest, ReplacedLinksStayDeletedWhenTheListIsRebuiltFromTheImage)
{
    EmptyTable(relay, 128);
    AddLink(relay, 0xBF9999, 16, TXREC_READ, 9);
    AddLink(relay, 0xBF9998, 32, TXREC_READ, 8);
    AddLink(relay, 0xBF9997, 16, TXREC_READ, 7);
    EmptyTable(relay2, 128);
    AddLink(relay2, kSwitch, 16, TXREC_READ, 1);

    const TLinksReplaceResult r = ReplaceLinks(relay, relay2);
    ASSERT_TRUE(r.done);
    // The copy took the first deleted slot; the other two stay deleted, also in the image.
    const TBytes &img = relay->MemTx.Mem;
    for (int32_t addr : {16, 48}) {
        SCOPED_TRACE(addr);
        EXPECT_EQ(img[size_t(addr)], 0x02);
        EXPECT_EQ(img[size_t(addr) + 1], 0x00);
        EXPECT_EQ(img[size_t(addr) + 2], 0x00);
    }
    EXPECT_EQ(img[32], 0x01) << "the second slot of the deleted 32-byte record";

    relay->UpdateTxRecMem(-2, -1);
    std::vector<TLinkView> live;
    int32_t deleted = 0;
    for (const TLinkView &v : Links(relay))
        v.state == TXREC_DELE ? ++deleted : (live.push_back(v), 0);
    EXPECT_EQ(live, (std::vector<TLinkView>{{kSwitch, 16, TXREC_READ, 1}}));
    EXPECT_EQ(deleted, 2);

    // A deleted record keeps what the device had in bytes 3 and 8 (its in-device marker).
    EmptyTable(relay, 32);
    TZRF8TxRec *locked = AddLink(relay, 0xBF9999, 16, TXREC_READ, 9);
    ASSERT_NE(locked, nullptr);
    locked->SetRecData(3, 0xCC);
    locked->SetRecData(8, 0x06);
    EmptyTable(relay2, 32);
    ASSERT_TRUE(ReplaceLinks(relay, relay2).done);
    EXPECT_EQ(relay->MemTx.Mem[0], 0x02);
    EXPECT_EQ(relay->MemTx.Mem[3], 0xCC);
    EXPECT_EQ(relay->MemTx.Mem[8], 0x06);
    EXPECT_EQ(relay->MemTx.Mem[7], 0x00);
}

// A target table too small for the source's links: refused before anything changes, with the
// counts for the notice. Table cases: too few slots, room enough but cut into pieces too short,
// and a table never read.
TEST_F(TreeDropTest, ReplacingLinksIntoATooSmallTableChangesNothing)
{
    struct Case {
        const char *what;
        int32_t tableBytes;
        std::vector<int32_t> targetLengths; // records already in the target, all read
        std::vector<int32_t> sourceLengths;
        int32_t placed;
    } cases[] = {
        {"three links, two slots", 32, {16}, {16, 16, 16}, 2},
        {"a long link, only short pieces", 48, {16, 16, 16}, {32}, 0},
        {"a table never read", 0, {}, {16}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EmptyTable(relay, c.tableBytes);
        uint8_t tag = 0x40;
        for (int32_t len : c.targetLengths) {
            AddLink(relay, 0xBF5000 + tag, len, TXREC_READ, tag);
            ++tag;
        }
        EmptyTable(relay2, 128);
        for (int32_t len : c.sourceLengths) {
            AddLink(relay2, 0xBF6000 + tag, len, TXREC_READ, tag);
            ++tag;
        }
        const std::vector<TLinkView> before = Links(relay);
        const TBytes image = relay->MemTx.Mem;
        const int32_t state = relay->MemTx.State;

        const TLinksReplaceResult r = ReplaceLinks(relay, relay2);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.needed, int32_t(c.sourceLengths.size()));
        EXPECT_EQ(r.placed, c.placed);
        EXPECT_EQ(Links(relay), before);
        EXPECT_EQ(relay->MemTx.Mem, image);
        EXPECT_EQ(relay->MemTx.State, state);
    }
}

// A target device that answered that it has no link table: no links are copied there (they could
// never be written), nothing is asked, and the user is told why.
TEST_F(TreeDropTest, DropOnADeviceWithoutALinkTableReplacesNothingAndSaysWhy)
{
    TTreeDropHooks hooks;
    hooks.caption = QStringLiteral("Fendral");
    QString notice;
    hooks.noRoom = [&](const QString &, const QString &text) { notice = text; };
    EmptyTable(relay, 128);
    EmptyTable(relay2, 128);
    AddLink(relay2, kSwitch, 16, TXREC_READ, 0);
    relay->MemTx.Missing = true;
    const TBytes image = relay->MemTx.Mem;

    EXPECT_EQ(TreeDropExecute({2, 1, relay2, relay, false, false, nullptr}, hooks), TTreeDropKind::NoAction);
    EXPECT_TRUE(prompt.Calls().empty());
    EXPECT_EQ(notice,
              LngText(QStringLiteral("ControlTab/NoLinkTable")).replace(QLatin1String("%o"), relay->Nazev(-1, true)));
    EXPECT_TRUE(notice.contains(QStringLiteral("has no link table"))) << notice.toStdString();
    EXPECT_TRUE(Links(relay).empty());
    EXPECT_EQ(relay->MemTx.Mem, image);
}

TEST_F(TreeDropTest, DropOnTheRightTreeAsksThenReplacesOrTellsThatNothingFits)
{
    std::vector<std::string> calls;
    TTreeDropHooks hooks;
    hooks.caption = QStringLiteral("Fendral");
    hooks.projectChanged = [&](int32_t id) { calls.push_back("changed " + QString::number(id, 16).toStdString()); };
    hooks.kernelChange = [&](TZRF8Element *e) {
        calls.push_back("kernel " + QString::number(e->ID, 16).toStdString());
    };
    hooks.selectDropNode = [&] { calls.push_back("select"); };
    hooks.rebuildTree = [&](int tree) { calls.push_back("rebuild " + std::to_string(tree)); };
    QString noRoom;
    hooks.noRoom = [&](const QString &, const QString &text) { noRoom = text; };
    const TTreeDropQuery q{2, 1, relay2, relay, false, false, nullptr};

    EmptyTable(relay, 32);
    AddLink(relay, 0xBF7001, 16, TXREC_READ, 1);
    EmptyTable(relay2, 128);
    for (uint8_t t = 0; t < 3; ++t)
        AddLink(relay2, kSwitch + t, 16, TXREC_READ, t);

    // No: nothing happens.
    prompt.Queue(TPromptAnswer::No);
    EXPECT_EQ(TreeDropExecute(q, hooks), TTreeDropKind::NoAction);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].caption, QStringLiteral("Fendral"));
    EXPECT_TRUE(prompt.Calls()[0].text.startsWith(QStringLiteral("Replace all links of the device Kitchen relay")))
        << prompt.Calls()[0].text.toStdString();
    EXPECT_TRUE(prompt.Calls()[0].text.contains(QStringLiteral("\nwith the links of the device Hall relay")));
    // Yes, but three links do not fit into two slots: the user is told, the table stays.
    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(TreeDropExecute(q, hooks), TTreeDropKind::NoAction);
    EXPECT_TRUE(noRoom.contains(QStringLiteral("only 2 of 3 links"))) << noRoom.toStdString();
    EXPECT_FALSE(noRoom.contains(QLatin1Char('%')));
    ASSERT_EQ(Links(relay).size(), 1u);
    EXPECT_EQ(Links(relay)[0].state, TXREC_READ);
    EXPECT_TRUE(calls.empty());

    // With room: replaced, the project and the views told.
    EmptyTable(relay, 128);
    AddLink(relay, 0xBF7001, 16, TXREC_READ, 1);
    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(TreeDropExecute(q, hooks), TTreeDropKind::ReplaceLinks);
    int edited = 0;
    for (const TLinkView &v : Links(relay))
        edited += v.state == TXREC_EDIT;
    EXPECT_EQ(edited, 3);
    const std::vector<std::string> expected = {"changed 201b2c", "kernel 201b2c", "select", "rebuild 2"};
    EXPECT_EQ(calls, expected);
}

TEST_F(TreeDropTest, ShiftDropCopiesAReadChannelConfigurationAfterYes)
{
    TZRF8Object *src = relay2->Objects, *dst = relay->Objects;
    ASSERT_EQ(src->ObjType, dst->ObjType);
    src->MemConfig.assign(src->MemConfig.size() + 2, 0x5A); // longer than the target's
    dst->MemConfig.assign(dst->MemConfig.size() ? dst->MemConfig.size() : 4, 0x00);
    const size_t targetSize = dst->MemConfig.size();
    dst->MemConfigState = MemState::Read;
    const TTreeDropQuery q{2, 1, src, dst, false, true, nullptr};
    TTreeDropHooks hooks;

    // Never read: nothing, not even a question.
    src->MemConfigState = MemState::ReadRequested;
    EXPECT_EQ(TreeDropExecute(q, hooks), TTreeDropKind::NoAction);
    EXPECT_TRUE(prompt.Calls().empty());
    src->MemConfigState = MemState::Read;
    for (TPromptAnswer a : {TPromptAnswer::No, TPromptAnswer::Cancel}) {
        prompt.Queue(a);
        EXPECT_EQ(TreeDropExecute(q, hooks), TTreeDropKind::NoAction);
        EXPECT_EQ(dst->MemConfigState, MemState::Read);
    }
    ASSERT_EQ(prompt.Calls().size(), 2u);
    const QStringList lines = prompt.Calls()[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << prompt.Calls()[0].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Copy the settings into the channel"));
    EXPECT_EQ(lines[1], dst->Nazev(true, true));
    EXPECT_EQ(lines[3], src->Nazev(true, true) + "?");
    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(TreeDropExecute(q, hooks), TTreeDropKind::CopyChannelConfig);
    EXPECT_EQ(dst->MemConfigState, MemState::Changed);
    EXPECT_EQ(dst->MemConfig, TBytes(targetSize, 0x5A)) << "copied as far as the target reaches";

    // Channels of different types are never copied.
    EXPECT_FALSE(CopyChannelConfig(relay->Objects, roller->Objects));
}

TEST_F(TreeDropTest, VirtualDeviceDroppedOnARealOneMovesItsLinksAfterTheQuestion)
{
    // The virtual relay obeys the wall switch; once moved, the real relay does.
    EmptyTable(virt, 128);
    AddLink(virt, kSwitch, 16, TXREC_NEWx, 7);
    EmptyTable(relay, 128);
    int changed = 0;
    TTreeDropHooks hooks;
    hooks.projectChanged = [&](int32_t) { ++changed; };
    const TTreeDropQuery q{0, 0, virt, relay, false, false, nullptr};

    prompt.Queue(TPromptAnswer::No);
    EXPECT_EQ(TreeDropExecute(q, hooks), TTreeDropKind::NoAction);
    EXPECT_TRUE(virt->IsInArray(ElementList::Virtual));
    EXPECT_EQ(relay->PrvniTx, nullptr);
    prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(TreeDropExecute(q, hooks), TTreeDropKind::VirtualToReal);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(virt->IsInArray(ElementList::Project)) << "the virtual device is retired";
    ASSERT_NE(relay->PrvniTx, nullptr);
    EXPECT_EQ(relay->PrvniTx->GetID(), kSwitch);
}

// The drop's source and destination: items split into device and channel, and the family
// comparison (ID bits 0xFF8000, virtual IDs taken as full ones).
TEST_F(TreeDropTest, DevSimilarComparesFamilies)
{
    struct Case {
        const char *what;
        TEIOClass *a, *b;
        bool same;
    } cases[] = {
        {"two relays", relay, relay2, true},
        {"relay and its channel", relay, relay->Objects, true},
        {"virtual relay and real relay", virt, relay->Objects, true},
        {"relay and roller", relay, roller, false},
        {"relay and switch", relay2, button, false},
        {"missing destination", relay, nullptr, false},
    };
    TZRF8DevSimilar s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s.Init();
        EXPECT_EQ(s.SetByDragAndDrop(nullptr, nullptr, c.a, c.b, nullptr), c.b != nullptr);
        EXPECT_EQ(s.IsFCCompatible(), c.same);
    }
    s.Init();
    s.Analyse(relay2->Objects, relay);
    EXPECT_EQ(s.SourceElement, relay2);
    EXPECT_EQ(s.SourceObj, relay2->Objects);
    EXPECT_EQ(s.DestElement, relay);
    EXPECT_EQ(s.DestObj, nullptr);
    // The same item again keeps the last result; another one clears it.
    s.lastResult = 7;
    s.SetDest(relay);
    EXPECT_EQ(s.lastResult, 7u);
    s.SetDest(roller);
    EXPECT_EQ(s.lastResult, 0u);
    EXPECT_EQ(s.DestElement, roller);
}

} // namespace
