// The link actions: what each does to the records, what a cancelled editor takes back, and that
// every change reaches the project-changed message.
#include "links/LinkActions.h"
#include "links_fixture.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/LinkTableAnswers.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {

constexpr int32_t kR = 0x1A0010, kS = 0x8A0100;

struct TActionRig {
    TProject p;
    TScriptedEditors editors;
    TScriptedPrompt prompt;
    TLinksActions a;
    std::vector<int32_t> changed;
    int refreshes = 0;
    TActionRig()
    {
        SetLinkEditors(&editors);
        SetPrompt(&prompt);
        a.OnProjectChanged = [this](int32_t id) { changed.push_back(id); };
        a.OnRefresh = [this](TZRF8TxRec *) { ++refreshes; };
    }
    ~TActionRig()
    {
        SetLinkEditors(nullptr);
        SetPrompt(nullptr);
    }
};

} // namespace

TEST(LinkActions, NewLinkKeptOnOkAndTakenBackOnCancel)
{
    for (const bool ok : {true, false}) {
        TActionRig rig;
        TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0109") + Free(3));
        TSenderElement *s = rig.p.Sender(kS, {1, 1});
        const TBytes before = r->MemTx.Mem;
        rig.editors.Answer = ok ? LINK_EDITOR_OK : LINK_EDITOR_CANCEL;

        const TLinksResult res = rig.a.VazbyAkce(Vazby::NewTx, s->ObjectOfIndex(1), nullptr, r->ObjectOfIndex(2));
        EXPECT_EQ(res, TLinksResult::Done);
        ASSERT_EQ(rig.editors.Calls.size(), 1u);
        EXPECT_EQ(rig.editors.Calls[0].kind, TLinkEditorKind::Record);
        EXPECT_EQ(rig.editors.Calls[0].sensObj, s->ObjectOfIndex(1));
        EXPECT_EQ(rig.changed, std::vector<int32_t>{kR});
        EXPECT_EQ(rig.refreshes, 1);
        if (ok) {
            ASSERT_EQ(Records(r).size(), 2u);
            TZRF8TxRec *made = Records(r)[1];
            EXPECT_EQ(made->State, TXREC_EDIT);
            // Sender ID, enabled with the sender's message type, output 2's bit, function 0.
            EXPECT_EQ(Slot(r, 16).substr(0, 18), "8A010181000000"
                                                 "0400");
            EXPECT_EQ(rig.a.LastRecord, made);
        } else {
            EXPECT_EQ(r->MemTx.Mem, before);
            EXPECT_EQ(Records(r).size(), 1u);
            EXPECT_EQ(rig.a.LastRecord, nullptr);
        }
    }
}

TEST(LinkActions, RequestNotAllowedDoesNothingSilently)
{
    TActionRig rig;
    TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100") + Rec("8A0101"));
    TSenderElement *s = rig.p.Sender(kS, {1});
    // Full table: no new link; first record of its sender: no move up.
    EXPECT_EQ(rig.a.VazbyAkce(Vazby::NewTx, s->ObjectOfIndex(0), nullptr, r->ObjectOfIndex(0)),
              TLinksResult::NotAllowed);
    EXPECT_EQ(rig.a.VazbyAkce(Vazby::MoveUp, s->ObjectOfIndex(0), r->PrvniTx, r->ObjectOfIndex(0)),
              TLinksResult::NotAllowed);
    EXPECT_TRUE(rig.prompt.Calls().empty());
    EXPECT_TRUE(rig.changed.empty());
    EXPECT_EQ(rig.refreshes, 0);
}

TEST(LinkActions, CopyMoveAndAddOutputMarkTheProjectChanged)
{
    struct TCase {
        uint32_t request;
        const char *oldState; // state of the selected record afterwards
        size_t records;       // records of the receiver afterwards (deleted ones included)
        const char *mask0;    // channel mask of slot 0 afterwards
    };
    const TCase cases[] = {
        {Vazby::AddCh, "[EDIT]", 1, "03"},
        {Vazby::Copy, "[READ]", 2, "01"},
        {Vazby::Move, "[DELE]", 2, "00"},
    };
    for (const TCase &c : cases) {
        TActionRig rig;
        rig.a.VazbyZpet = true;
        TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100") + Free(3));
        TSenderElement *s = rig.p.Sender(kS, {1});
        TZRF8TxRec *rec = r->PrvniTx;
        ASSERT_EQ(rig.a.VazbyAkce(c.request, s->ObjectOfIndex(0), rec, r->ObjectOfIndex(1)), TLinksResult::Done)
            << VazbyFlagsToStr(c.request).toStdString();
        EXPECT_EQ(TZRF8TxRec::StateText(rec->State).toStdString(), c.oldState);
        EXPECT_EQ(Records(r).size(), c.records);
        EXPECT_EQ(Slot(r, 0).substr(14, 2), c.mask0);
        if (c.records == 2) {
            // The copy drives output 1 only and waits to be written.
            EXPECT_EQ(Records(r)[1]->State, TXREC_EDIT);
            EXPECT_EQ(Slot(r, 16).substr(0, 16), "8A01008100000002");
        }
        EXPECT_FALSE(rig.changed.empty()) << VazbyFlagsToStr(c.request).toStdString();
        EXPECT_TRUE(rig.editors.Calls.empty());
    }
}

// A full link table: a link of one output of the receiver may still be given another output of
// it ("add this output" in the back direction), which changes the link's own record and needs no
// new slot; a copy or move onto that output (a new record) is not offered. The link then drives
// both outputs and waits to be written, and the table holds as many records as before.
TEST(LinkActions, AFullTableStillTakesAnotherOutputOnALink)
{
    TActionRig rig;
    rig.a.VazbyZpet = true;
    TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100") + Rec("8A0101") + Rec("8A0102") + Rec("8A0103"));
    TSenderElement *s = rig.p.Sender(kS, {1});
    TZRF8TxRec *rec = r->PrvniTx;
    const uint32_t offered = VazbyCrossAnalyse(s->ObjectOfIndex(0), r->ObjectOfIndex(1), rec, true);
    EXPECT_EQ(offered & (Vazby::AddCh | Vazby::Copy | Vazby::Move | Vazby::NewTx), Vazby::AddCh)
        << VazbyFlagsToStr(offered).toStdString();

    ASSERT_EQ(rig.a.VazbyAkce(Vazby::AddCh, s->ObjectOfIndex(0), rec, r->ObjectOfIndex(1)), TLinksResult::Done);
    EXPECT_TRUE(rig.prompt.Calls().empty()) << "told it could not be done";
    EXPECT_EQ(Slot(r, 0).substr(0, 16), "8A01008100000003");
    EXPECT_EQ(rec->State, TXREC_EDIT);
    EXPECT_EQ(Records(r).size(), 4u);
    EXPECT_EQ(rig.changed, std::vector<int32_t>{kR});
}

TEST(LinkActions, DeleteAllSkipsLockedRecords)
{
    for (const bool yes : {true, false}) {
        TActionRig rig;
        TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100", "C1") + Rec("8A0101") + Rec("8A0102") + Free(1));
        TSenderElement *s = rig.p.Sender(kS, {1});
        rig.prompt.Queue(yes ? TPromptAnswer::Yes : TPromptAnswer::No);
        EXPECT_EQ(rig.a.VazbyAkce(Vazby::DelAll, s->ObjectOfIndex(0), nullptr, r), TLinksResult::Done);
        const auto recs = Records(r);
        ASSERT_EQ(recs.size(), 3u);
        EXPECT_EQ(recs[0]->State, TXREC_READ);
        EXPECT_EQ(recs[1]->State, yes ? TXREC_DELE : TXREC_READ);
        EXPECT_EQ(recs[2]->State, yes ? TXREC_DELE : TXREC_READ);
        ASSERT_EQ(rig.prompt.Calls().size(), 1u);
        EXPECT_EQ(rig.changed, std::vector<int32_t>{kR});
    }
}

TEST(LinkActions, MoveUpSwapsTheRecordsOfOneSender)
{
    TActionRig rig;
    TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100", "81", "01", "00", "11111111111111") + Rec("8A0101") +
                                             Rec("8A0100", "81", "02", "00", "22222222222222") + Free(1));
    TSenderElement *s = rig.p.Sender(kS, {1, 1});
    const std::string first = Slot(r, 0), last = Slot(r, 32);
    TZRF8TxRec *rec = Records(r)[2];
    EXPECT_EQ(rig.a.VazbyAkce(Vazby::MoveUp, s->ObjectOfIndex(0), rec, r), TLinksResult::Done);
    EXPECT_EQ(Slot(r, 0), last);
    EXPECT_EQ(Slot(r, 32), first);
    EXPECT_EQ(Slot(r, 16).substr(0, 6), "8A0101");
    EXPECT_EQ(rig.a.VazbyIndexSelected, 0);
    EXPECT_EQ(Records(r)[0]->State, TXREC_EDIT);
    EXPECT_EQ(Records(r)[2]->State, TXREC_EDIT);
    EXPECT_EQ(rig.changed, std::vector<int32_t>{kR});
}

TEST(LinkActions, ForwardGroupCloneIntoAFullTableReportsTheFailures)
{
    TActionRig rig;
    TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100") + Rec("8A0109", "C1") + Free(1));
    TSenderElement *s = rig.p.Sender(kS, {1, 1, 1});
    TLinksGroupNode group;
    group.Objects = {s->ObjectOfIndex(0), s->ObjectOfIndex(1), s->ObjectOfIndex(2)};
    rig.prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(rig.a.VazbyAkce(Vazby::Clone, &group, r->PrvniTx, r->ObjectOfIndex(0)), TLinksResult::Done);
    // Channel 1 found the last free slot, channel 2 none.
    EXPECT_EQ(Slot(r, 32).substr(0, 8), "8A010181");
    EXPECT_EQ(Records(r)[2]->State, TXREC_EDIT);
    EXPECT_EQ(rig.a.LastCloneFailures, 1);
    ASSERT_EQ(rig.prompt.Calls().size(), 2u);
    EXPECT_EQ(rig.prompt.Calls()[1].kind, TPromptKind::Warning);
    EXPECT_TRUE(rig.prompt.Calls()[1].text.endsWith(QStringLiteral(" ( 1x )")));
    EXPECT_FALSE(rig.changed.empty());
}

TEST(LinkActions, EditGoesToTheSpecialEditorsByRecordKind)
{
    struct TCase {
        const char *flags;
        const char *fnc;
        TLinkEditorKind kind;
    };
    const TCase cases[] = {
        {"81", "01", TLinkEditorKind::Retr},
        {"9D", "00", TLinkEditorKind::Dest},
        {"81", "05", TLinkEditorKind::Priority},
        {"81", "00", TLinkEditorKind::Record},
    };
    for (const TCase &c : cases) {
        TActionRig rig;
        TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100", c.flags, "01", c.fnc) + Free(1));
        TSenderElement *s = rig.p.Sender(kS, {1});
        rig.editors.Answer = LINK_EDITOR_CANCEL;
        EXPECT_EQ(rig.a.VazbyAkce(Vazby::Edit, s->ObjectOfIndex(0), r->PrvniTx, r), TLinksResult::Done);
        ASSERT_EQ(rig.editors.Calls.size(), 1u);
        EXPECT_EQ(rig.editors.Calls[0].kind, c.kind);
        // A cancelled edit of a record the device has keeps it.
        EXPECT_EQ(r->PrvniTx->State, TXREC_READ);
    }
}

TEST(LinkActions, EditOfATransmitterOutsideTheProjectOffersToAddIt)
{
    TActionRig rig;
    TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0177") + Free(1));
    TSenderElement *s = rig.p.Sender(kS, {1});
    TZRF8Element *added = nullptr;
    TSenderElement found;
    rig.a.OnNewIDProcess = [&](int32_t id, int32_t) {
        EXPECT_EQ(id, 0x8A0177);
        return &found;
    };
    rig.a.OnElementAddToProject = [&](TZRF8Element *e) { added = e; };
    rig.prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(rig.a.VazbyAkce(Vazby::Edit, s->ObjectOfIndex(0), r->PrvniTx, r), TLinksResult::Ended);
    EXPECT_EQ(added, &found);
    EXPECT_TRUE(rig.editors.Calls.empty());
    EXPECT_EQ(rig.refreshes, 0);

    // A transmitter in the project that lost its channels (a file saved with wrong numbers):
    // the answer Yes gives it the channels of its type, and the link finds its sender again.
    TActionRig again;
    TZRF8Element *r2 = again.p.Receiver(kR, Rec("8A0177") + Free(1));
    TSenderElement *s2 = again.p.Sender(kS, {1});
    TSenderElement lost;
    linktest::Setup(lost, 0x8A0177, 1, 0x60, 0);
    lost.TypeIDNum = 1;
    lost.TypeObjNum = 1;
    lost.ObjNum = 0;
    lost.CheckObjectCount(true, false, false);
    ASSERT_EQ(lost.Objects, nullptr);
    again.a.OnNewIDProcess = [&](int32_t, int32_t) { return &lost; };
    again.a.OnElementAddToProject = [&](TZRF8Element *e) { ADD_FAILURE() << "already in the project " << e; };
    again.prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(again.a.VazbyAkce(Vazby::Edit, s2->ObjectOfIndex(0), r2->PrvniTx, r2), TLinksResult::Ended);
    ASSERT_NE(lost.ObjectOfTxID(0x8A0177, false), nullptr);
    EXPECT_EQ(lost.ObjNum, 1);
    EXPECT_EQ(again.changed, std::vector<int32_t>{0x8A0177});
    EXPECT_EQ(again.prompt.Calls().size(), 1u) << "the question alone, no refusal";
}

// Delete takes a link away at once, without a question: the installer gets it back, bytes and
// state, until the deletion is written into its device, the last deleted first; one that was
// never in the device comes back as the new link it was.
TEST(LinkActions, ADeletedLinkComesBackUntilItsDeviceIsWritten)
{
    TActionRig rig;
    TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100", "81", "03", "05") + Rec("8A0101") + Free(2));
    TSenderElement *s = rig.p.Sender(kS, {1, 1});
    const std::string first = Slot(r, 0);
    EXPECT_FALSE(rig.a.CanRestoreDeleted());

    // A record read from the device: marked for erasing, and back as it was read.
    ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(0), r->PrvniTx, r->ObjectOfIndex(0)), TLinksResult::Done);
    EXPECT_TRUE(rig.prompt.Calls().empty()) << "deleted at once";
    EXPECT_EQ(r->PrvniTx->State, TXREC_DELE);
    EXPECT_NE(Slot(r, 0), first);
    ASSERT_TRUE(rig.a.CanRestoreDeleted());
    TZRF8TxRec *back = rig.a.RestoreDeleted();
    ASSERT_EQ(back, r->PrvniTx);
    EXPECT_EQ(back->State, TXREC_READ);
    EXPECT_EQ(Slot(r, 0), first);
    EXPECT_FALSE(rig.a.CanRestoreDeleted());

    // A new link, never in the device: removed, and back as a new link of the same bytes.
    rig.editors.Answer = LINK_EDITOR_OK;
    ASSERT_EQ(rig.a.VazbyAkce(Vazby::NewTx, s->ObjectOfIndex(1), nullptr, r->ObjectOfIndex(2)), TLinksResult::Done);
    TZRF8TxRec *made = rig.a.LastRecord;
    ASSERT_NE(made, nullptr);
    made->State = TXREC_NEWx;
    const int32_t madeAt = made->Adresa;
    const std::string madeBytes = Slot(r, madeAt);
    const size_t count = Records(r).size();
    ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(1), made, r->ObjectOfIndex(2)), TLinksResult::Done);
    EXPECT_EQ(Records(r).size(), count - 1);
    back = rig.a.RestoreDeleted();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->State, TXREC_NEWx);
    EXPECT_EQ(Slot(r, back->Adresa), madeBytes);
    EXPECT_EQ(Records(r).size(), count);

    // Once the device was written (the erased slot is free again) nothing comes back.
    ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(0), r->PrvniTx, r->ObjectOfIndex(0)), TLinksResult::Done);
    ASSERT_TRUE(rig.a.CanRestoreDeleted());
    r->PrvniTx->State = TXREC_FREE;
    EXPECT_FALSE(rig.a.CanRestoreDeleted());
    EXPECT_EQ(rig.a.RestoreDeleted(), nullptr);
}

// A new link, never written, in a slot between two links (the slot right after it holds one):
// deleted, it comes back into its own slot with its bytes and state, whether the deletion took the
// record away (a new record the editor has not yet confirmed) or left its slot marked as deleted
// (one confirmed); the link after it stays as it was. A link in the slot after is no reason to
// refuse, nor to place it elsewhere.
TEST(LinkActions, ANewLinkWithALinkInTheSlotAfterItComesBackIntoItsSlot)
{
    for (const int32_t state : {TXREC_NEWx, TXREC_EDIT}) {
        SCOPED_TRACE(TZRF8TxRec::StateText(state).toStdString());
        TActionRig rig;
        TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100") + Free(1) + Rec("8A0102", "81", "04") + Free(1));
        TSenderElement *s = rig.p.Sender(kS, {1, 1});
        const std::string after = Slot(r, 32);
        rig.editors.Answer = LINK_EDITOR_OK;
        ASSERT_EQ(rig.a.VazbyAkce(Vazby::NewTx, s->ObjectOfIndex(1), nullptr, r->ObjectOfIndex(1)), TLinksResult::Done);
        TZRF8TxRec *made = rig.a.LastRecord;
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->Adresa, 16);
        ASSERT_NE(made->Dalsi, nullptr);
        ASSERT_EQ(made->Dalsi->Adresa, 32) << "no link in the slot right after";
        made->State = state;
        const std::string bytes = Slot(r, 16);

        ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(1), made, r->ObjectOfIndex(1)), TLinksResult::Done);
        ASSERT_NE(Slot(r, 16), bytes);
        ASSERT_TRUE(rig.a.CanRestoreDeleted());
        TZRF8TxRec *back = rig.a.RestoreDeleted();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Adresa, 16);
        EXPECT_EQ(TZRF8TxRec::StateText(back->State).toStdString(), TZRF8TxRec::StateText(state).toStdString());
        EXPECT_EQ(Slot(r, 16), bytes);
        EXPECT_EQ(Slot(r, 32), after);
        std::vector<std::string> held;
        for (const TZRF8TxRec *t : Records(r))
            held.push_back(std::to_string(t->Adresa) + " " + TZRF8TxRec::StateText(t->State).toStdString());
        EXPECT_EQ(held, (std::vector<std::string>{"0 [READ]", "16 " + TZRF8TxRec::StateText(state).toStdString(),
                                                  "32 [READ]"}));
        EXPECT_FALSE(rig.a.CanRestoreDeleted());
    }
}

// A new link, never in the device, deleted after a link read from the device was deleted before
// it: each comes back, the last first, into its own slot. The new one does not take the earlier
// deletion's slot (the first slot holding no link), which would leave that link unable to come
// back and write the new link over it in the device.
TEST(LinkActions, DeletedLinksComeBackEachIntoItsOwnSlot)
{
    TActionRig rig;
    TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100") + Rec("8A0101") + Free(2));
    TSenderElement *s = rig.p.Sender(kS, {1, 1});
    const std::string first = Slot(r, 0);
    rig.editors.Answer = LINK_EDITOR_OK;
    ASSERT_EQ(rig.a.VazbyAkce(Vazby::NewTx, s->ObjectOfIndex(1), nullptr, r->ObjectOfIndex(2)), TLinksResult::Done);
    TZRF8TxRec *made = rig.a.LastRecord;
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->Adresa, 32);
    made->State = TXREC_NEWx;
    const std::string madeBytes = Slot(r, 32);

    ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(0), r->PrvniTx, r->ObjectOfIndex(0)), TLinksResult::Done);
    ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(1), made, r->ObjectOfIndex(2)), TLinksResult::Done);
    TZRF8TxRec *back = rig.a.RestoreDeleted();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Adresa, 32);
    EXPECT_EQ(Slot(r, 32), madeBytes);
    EXPECT_EQ(back->State, TXREC_NEWx);
    ASSERT_TRUE(rig.a.CanRestoreDeleted()) << "the link read from the device cannot come back";
    back = rig.a.RestoreDeleted();
    ASSERT_EQ(back, r->PrvniTx);
    EXPECT_EQ(back->State, TXREC_READ);
    EXPECT_EQ(Slot(r, 0), first);
}

// The deletion is the project's alone until the device answers over its slot: a write there
// (the device holds the deletion) or a read (the project holds what the device does) ends it,
// and so does a write or erasure of the slot sent without its answer (the device may hold it),
// and another device of the ID in the project's place; an answer over another slot does not,
// nor a write asked for that never reached the device (the device marked for writing, record
// by record or its whole table, as "Write changes" and a write the link cut off leave it): the
// link comes back as it was, no erasure of it left waiting (a whole table marked for writing is
// written as it then stands, the link in it).
TEST(LinkActions, ADeletedLinkLapsesOnceTheDeviceAnsweredOverItsSlot)
{
    const struct {
        const char *name;
        int32_t from, to; // the device's answer over these bytes of its table (0, -1: the whole
                          // table, its bytes untold; 0, 0: none)
        bool sent;        // a write or erasure of those bytes sent, its answer never heard
        int32_t marked;   // the device marked for writing: 0x20 record by record, 0x40 whole
        bool replaced;    // the project opened again with the device
        bool back;
    } cases[] = {
        {"no answer", 0, 0, false, 0, false, true},
        {"another slot written", 16, 32, false, 0, false, true},
        {"its slot read or written", 0, 16, false, 0, false, false},
        {"a part of its slot", 8, 16, false, 0, false, false},
        {"the whole table, the bytes untold", 0, -1, false, 0, false, false},
        {"another project with the device", 0, 0, false, 0, true, false},
        {"marked for writing record by record", 0, 0, false, 0x20, false, true},
        {"marked for writing its whole table", 0, 0, false, 0x40, false, true},
        {"marked, another slot's write sent", 16, 32, true, 0x20, false, true},
        {"marked, its slot's erasure sent", 0, 16, true, 0x20, false, false},
        {"marked, the whole table's erasure sent", 0, -1, true, 0x40, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TActionRig rig;
        TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100") + Rec("8A0101") + Free(2));
        TSenderElement *s = rig.p.Sender(kS, {1, 1});
        const std::string first = Slot(r, 0);
        ASSERT_EQ(r->PrvniTx->State, TXREC_READ);
        ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(0), r->PrvniTx, r->ObjectOfIndex(0)),
                  TLinksResult::Done);
        ASSERT_TRUE(rig.a.CanRestoreDeleted());
        if (c.marked) {
            r->SetTxRecMemState(c.marked, c.marked == 0x40 ? tmsS4AllWrite : tmsS2RecWrite);
            ASSERT_EQ(r->PrvniTx->State, c.marked == 0x40 ? TXREC_DELE : TXREC_TOER);
        }
        if (c.to != 0 && c.sent)
            NoteLinkTableChangeSent(r, c.from, c.to);
        else if (c.to != 0)
            NoteLinkTableAnswer(r, c.from, c.to);
        // The same table, its first slot deleted, in a device of the same ID opened anew.
        std::unique_ptr<TProject> other;
        if (c.replaced) {
            const std::string table = Slot(r, 0) + Rec("8A0101") + Free(2);
            other = std::make_unique<TProject>();
            other->Receiver(kR, table);
        }
        EXPECT_EQ(rig.a.CanRestoreDeleted(), c.back);
        TZRF8TxRec *back = rig.a.RestoreDeleted();
        EXPECT_EQ(back != nullptr, c.back);
        if (!c.back) {
            // Nothing came back: the slot still holds no link.
            TZRF8Element *now = ProjectElements()->SearchElementID(kR, ElementList::All, false);
            EXPECT_TRUE(now->PrvniTx->HoldsNoLink() || now->PrvniTx->State == TXREC_TOER);
        } else {
            // Back as it was read from the device: the same bytes, nothing of it to write (no
            // erasure waits: a record marked for erasing would show as to be written).
            ASSERT_EQ(back, r->PrvniTx);
            EXPECT_EQ(back->State, TXREC_READ);
            EXPECT_EQ(Slot(r, 0), first);
            EXPECT_EQ(back->GetStateAsMemState(), 0x08);
        }
    }
}

// Two deletions on two devices, and the later one lapses (its device was written or read over
// the slot, or left the project): Restore is still offered for the earlier one and brings back
// that one alone; the lapsed one is never acted on (its device or slot may be gone) and nothing
// more comes back.
TEST(LinkActions, OnlyADeletionThatHasNotLapsedComesBack)
{
    constexpr int32_t kR2 = 0x1A0020;
    const struct {
        const char *name;
        int how; // 0 the later device's slot written, 1 its table read whole, 2 it left the project
    } cases[] = {{"written", 0}, {"read", 1}, {"left the project", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TActionRig rig;
        TZRF8Element *first = rig.p.Receiver(kR, Rec("8A0100") + Free(3));
        TZRF8Element *second = rig.p.Receiver(kR2, Rec("8A0101") + Free(3));
        TSenderElement *s = rig.p.Sender(kS, {1, 1});
        const std::string firstSlot = Slot(first, 0);
        ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(0), first->PrvniTx, first->ObjectOfIndex(0)),
                  TLinksResult::Done);
        ASSERT_EQ(rig.a.VazbyAkce(Vazby::Del, s->ObjectOfIndex(1), second->PrvniTx, second->ObjectOfIndex(0)),
                  TLinksResult::Done);
        const std::string secondDeleted = Slot(second, 0);
        if (c.how == 0)
            NoteLinkTableAnswer(second, 0, 16);
        else if (c.how == 1)
            NoteLinkTableAnswer(second, 0, -1);
        else {
            second->Platny = false;
            rig.p.list.ArrayClear(acInvalid);
            ASSERT_EQ(ProjectElements()->SearchElementID(kR2, ElementList::All, false), nullptr);
        }

        EXPECT_TRUE(rig.a.CanRestoreDeleted()) << "the earlier deletion is not offered";
        TZRF8TxRec *back = rig.a.RestoreDeleted();
        ASSERT_EQ(back, first->PrvniTx);
        EXPECT_EQ(back->State, TXREC_READ);
        EXPECT_EQ(Slot(first, 0), firstSlot);
        if (c.how != 2) {
            EXPECT_EQ(Slot(second, 0), secondDeleted) << "the lapsed deletion came back";
            EXPECT_TRUE(second->PrvniTx->HoldsNoLink());
        }
        EXPECT_FALSE(rig.a.CanRestoreDeleted());
        EXPECT_EQ(rig.a.RestoreDeleted(), nullptr);
    }
}

// A clone back onto a group of receivers: one of them answered that it has no link table. It
// gets no record (it could never be written into it), and the installer is told which device
// was left out and why; the others get theirs.
TEST(LinkActions, BackGroupCloneLeavesOutADeviceWithoutALinkTableAndSaysSo)
{
    constexpr int32_t kR2 = 0x1A0020, kR3 = 0x1A0030;
    TActionRig rig;
    rig.a.VazbyZpet = true;
    TZRF8Element *r = rig.p.Receiver(kR, Rec("8A0100") + Free(1));
    TZRF8Element *noTable = rig.p.Receiver(kR2, Free(2));
    TZRF8Element *other = rig.p.Receiver(kR3, Free(2));
    TSenderElement *s = rig.p.Sender(kS, {1});
    noTable->MemTx.Missing = true;
    TLinksGroupNode group;
    group.Objects = {r->ObjectOfIndex(0), noTable->ObjectOfIndex(0), other->ObjectOfIndex(0)};
    rig.prompt.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(rig.a.VazbyAkce(Vazby::Clone, s->ObjectOfIndex(0), r->PrvniTx, &group), TLinksResult::Done);
    auto made = [](const TZRF8Element *e) {
        int n = 0;
        for (const TZRF8TxRec *t : Records(e))
            n += t->State != TXREC_FREE && t->State != TXREC_DELE;
        return n;
    };
    EXPECT_EQ(made(other), 1);
    EXPECT_EQ(Slot(other, 0).substr(0, 6), "8A0100");
    EXPECT_EQ(made(noTable), 0);
    ASSERT_EQ(rig.prompt.Calls().size(), 2u);
    EXPECT_EQ(rig.prompt.Calls()[1].kind, TPromptKind::Warning);
    EXPECT_EQ(rig.prompt.Calls()[1].text,
              LngText(QStringLiteral("ControlTab/NoLinkTable")).replace(QLatin1String("%o"), noTable->Nazev(-1, true)));
}
