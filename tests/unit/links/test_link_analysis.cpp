// The links cross analysis over a small project: which context bits and actions it gives for
// receivers and senders whose firmware, memory lengths and records the tests set.
#include "base/LanguageTexts.h"
#include "links/LinkAnalysis.h"
#include "links_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <pugixml.hpp>

using namespace linktest;

namespace {

// The program's English texts.
std::unique_ptr<pugi::xml_document> EnglishTexts()
{
    auto d = std::make_unique<pugi::xml_document>();
    d->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
    return d;
}
constexpr int32_t kR = 0x1A0010, kR2 = 0x1A0020, kS = 0x8A0100, kD = 0x8B0200;

} // namespace

TEST(LinkAnalysis, ContextsGiveTheirBitSets)
{
    struct TCase {
        const char *what;
        std::string table; // the receiver's memory 7
        int recordSlot;    // the selected record, -1 none
        char input;        // '0' / '1' sender channel, 'D' destination sender, 'G' group of S0, S1, D0
        char output;       // '0' / '1' receiver channel, 'R' receiver device
        bool back;
        uint32_t expect;
    };
    const std::string s0 = "8A0100", s1 = "8A0101";
    const TCase cases[] = {
        {"empty table", Free(8), -1, '0', '0', false, 0x06100206},
        {"full table",
         Rec("8A0101") + Rec("8A0101") + Rec("8A0101") + Rec("8A0101") + Rec("8A0101") + Rec("8A0101") + Rec("8A0101") +
             Rec("8A0101"),
         0, '0', '0', false, 0x29C01206},
        {"no transmitter memory", "FFFFFFFFFFFFFFFF", -1, '0', '0', false, 0x00000206},
        {"locked record", Rec("8A0100", "C1") + Free(7), 0, '0', '0', false, 0x06B01216},
        {"first record of a sender", Rec("8A0100") + Rec("8A0101") + Rec("8A0100") + Free(5), 0, '0', '0', false,
         0x2FB01216},
        {"last record of a sender", Rec("8A0100") + Rec("8A0101") + Rec("8A0100") + Free(5), 2, '0', '0', false,
         0x1FB01216},
        {"destination sender onto a device", Free(8), -1, 'D', 'R', false, 0x0610010A},
        {"group node", Rec("8A0100") + Free(7), 0, 'G', '0', false, 0x09A01280},
        {"back: another output of the record's own receiver", Rec("8A0100") + Free(7), 0, '0', '1', true, 0x0F9E1276},
    };
    for (const TCase &c : cases) {
        TProject p;
        TZRF8Element *r = p.Receiver(kR, c.table);
        TSenderElement *s = p.Sender(kS, {1, 1});
        TSenderElement *d = p.Sender(kD, {13});
        TLinksGroupNode group;
        group.Objects = {s->ObjectOfIndex(0), s->ObjectOfIndex(1), d->ObjectOfIndex(0)};
        TEIOClass *input = c.input == 'G'   ? static_cast<TEIOClass *>(&group)
                           : c.input == 'D' ? static_cast<TEIOClass *>(d->ObjectOfIndex(0))
                                            : s->ObjectOfIndex(c.input - '0');
        TEIOClass *output =
            c.output == 'R' ? static_cast<TEIOClass *>(r) : static_cast<TEIOClass *>(r->ObjectOfIndex(c.output - '0'));
        TZRF8TxRec *rec = c.recordSlot >= 0 ? r->GetTxRecByAddr(c.recordSlot * 16, false, nullptr) : nullptr;
        if (c.recordSlot >= 0) {
            ASSERT_NE(rec, nullptr) << c.what;
        }
        const uint32_t got = VazbyCrossAnalyse(input, output, rec, c.back);
        EXPECT_EQ(got, c.expect) << c.what << ": " << VazbyFlagsToStr(got).toStdString() << " instead of "
                                 << VazbyFlagsToStr(c.expect).toStdString();
    }
}

TEST(LinkAnalysis, ReceiverWithAutoOutputTakesItAsTheOutputChannel)
{
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Free(4));
    TSenderElement *s = p.Sender(kS, {1});
    // One auto object: new links go to it from the device.
    r->ObjectOfIndex(1)->MemConfig[1] = 0x80;
    uint32_t got = VazbyCrossAnalyse(s->ObjectOfIndex(0), r, nullptr, false);
    EXPECT_EQ(got & (Vazby::OutElement | Vazby::OutObjAuto | Vazby::NewTx),
              Vazby::OutElement | Vazby::OutObjAuto | Vazby::NewTx);
    // Two: no output channel, no new link.
    r->ObjectOfIndex(2)->MemConfig[1] = 0x80;
    got = VazbyCrossAnalyse(s->ObjectOfIndex(0), r, nullptr, false);
    EXPECT_EQ(got & (Vazby::OutObjAuto | Vazby::NewTx), 0u);
}

TEST(LinkAnalysis, BackGroupCloneNeedsATargetWithRoom)
{
    TProject p;
    TZRF8Element *owner = p.Receiver(kR, Rec("8A0100") + Free(3));
    TZRF8Element *full = p.Receiver(kR2, Rec("8A0105") + Rec("8A0106"), 2);
    TSenderElement *s = p.Sender(kS, {1});
    TLinksGroupNode group;
    group.Objects = {full->ObjectOfIndex(0)};
    TZRF8TxRec *rec = owner->PrvniTx;
    // The only other receiver of the group is full.
    EXPECT_EQ(VazbyCrossAnalyse(s->ObjectOfIndex(0), &group, rec, true) & Vazby::InOutMulti, 0u);
    // A record there that matches the selected one would be reused: room enough.
    full->PrvniTx->SetID(0x8A0100);
    EXPECT_EQ(VazbyCrossAnalyse(s->ObjectOfIndex(0), &group, rec, true) & (Vazby::InOutMulti | Vazby::Clone),
              Vazby::InOutMulti | Vazby::Clone);
}

TEST(LinkAnalysis, FlagsText)
{
    EXPECT_EQ(VazbyFlagsToStr(0).toStdString(), "0x00000000 ()");
    EXPECT_EQ(VazbyFlagsToStr(0x06B01216).toStdString(),
              "0x06B01216 (InObj,InTxState,OutObj,RecSameID,RecFcn,[NewTx][Clone][Edit][Retr][PR])");
    EXPECT_EQ(VazbyFlagsToStr(0x8000080).toStdString(), "0x08000080 (InOutMulti,)");
}

// A transmitter channel whose messages the receiver's channel does not take (a counter's values
// on a roller, say) gives no new link: why is said, where a link of another kind is offered
// instead. A pair that may be linked, or one that is no such pair, gives no reason.
TEST(LinkAnalysis, ANewLinkRefusedForTheMessagesSaysWhy)
{
    LngSetDocument(EnglishTexts());
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Free(8));
    TSenderElement *s = p.Sender(kS, {9, 1});
    const uint32_t refused = VazbyCrossAnalyse(s->ObjectOfIndex(0), r->ObjectOfIndex(0), nullptr, false);
    EXPECT_EQ(refused & (Vazby::NewTx | Vazby::Retr), Vazby::Retr) << VazbyFlagsToStr(refused).toStdString();
    const QString why = VazbyNewTxRefusal(s->ObjectOfIndex(0), r->ObjectOfIndex(0));
    EXPECT_TRUE(why.startsWith(QStringLiteral("No link: "))) << why.toStdString();
    EXPECT_EQ(why, LngText(QStringLiteral("ControlTab/NotCompatible"))
                       .replace(QLatin1String("%o"), r->Nazev(0, true))
                       .replace(QLatin1String("%i"), s->Nazev(0, true)));
    EXPECT_TRUE(VazbyNewTxRefusal(s->ObjectOfIndex(1), r->ObjectOfIndex(0)).isEmpty());
    EXPECT_TRUE(VazbyNewTxRefusal(r->ObjectOfIndex(0), s->ObjectOfIndex(0)).isEmpty());
    LngSetDocument(nullptr);
}

// A receiver that answered that it has no link table takes no new link of any kind (its links
// would never be written): why is said, naming the device; a link waiting there may still be
// edited or deleted.
TEST(LinkAnalysis, AReceiverWithoutALinkTableTakesNoNewLinkAndSaysWhy)
{
    LngSetDocument(EnglishTexts());
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Rec("8A0100") + Free(7));
    TSenderElement *s = p.Sender(kS, {1, 1});
    const uint32_t before = VazbyCrossAnalyse(s->ObjectOfIndex(0), r->ObjectOfIndex(0), r->PrvniTx, false);
    ASSERT_NE(before & Vazby::NewTx, 0u) << VazbyFlagsToStr(before).toStdString();
    EXPECT_TRUE(VazbyNewTxRefusal(s->ObjectOfIndex(0), r->ObjectOfIndex(0)).isEmpty());

    r->MemTx.Missing = true;
    const uint32_t set = VazbyCrossAnalyse(s->ObjectOfIndex(0), r->ObjectOfIndex(0), r->PrvniTx, false);
    EXPECT_EQ(set & (Vazby::NewTx | Vazby::Clone | Vazby::Copy | Vazby::Move | Vazby::Retr | Vazby::PR), 0u)
        << VazbyFlagsToStr(set).toStdString();
    EXPECT_EQ(set & (Vazby::Edit | Vazby::Del), Vazby::Edit | Vazby::Del);
    EXPECT_EQ(VazbyNewTxRefusal(s->ObjectOfIndex(0), r->ObjectOfIndex(0)),
              LngText(QStringLiteral("ControlTab/NoLinkTable")).replace(QLatin1String("%o"), r->Nazev(-1, true)));
    EXPECT_TRUE(VazbyNewTxRefusal(s->ObjectOfIndex(0), r->ObjectOfIndex(0)).startsWith(QStringLiteral("No link: ")));
    // Onto the whole device too.
    EXPECT_FALSE(VazbyNewTxRefusal(s->ObjectOfIndex(0), r).isEmpty());
    LngSetDocument(nullptr);
}

namespace {

// A receiver whose channels take every state and value kind (0-7), as a relay's do.
class TKindsReceiver : public TZRF8Element {
public:
    int32_t KompatibilniTyp(TZRF8Object *, TZRF8Object *InKanal) override
    {
        const int32_t kind = InKanal && InKanal->Parent ? InKanal->Parent->DejTyp(InKanal, false) : -1;
        return kind >= 0 && kind <= 7 ? 1 : 0;
    }
};

} // namespace

// A measured value (analog value AV0 or AV1) drives a receiver whose channels take its kind only
// when the receiver's firmware takes such links: the transmitter's panel would offer no action in
// the link window otherwise. So no new link is made and why is said. Other kinds are the
// channels' business, whatever the firmware says of them.
TEST(LinkAnalysis, AMeasuredValueNeedsAReceiverWhoseFirmwareTakesIt)
{
    LngSetDocument(EnglishTexts());
    struct TCase {
        int32_t kind;
        uint32_t fw;
        bool linked;
    };
    constexpr uint32_t kValues = 0x40000; // with 0x10100: links of measured values
    const TCase cases[] = {
        {5, kReceiverFW, false},          {6, kReceiverFW, false}, {5, kReceiverFW | kValues, true},
        {6, kReceiverFW | kValues, true}, {2, kReceiverFW, true},  {7, kReceiverFW, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", firmware " + std::to_string(c.fw));
        TProject p;
        auto owned = std::make_unique<TKindsReceiver>();
        linktest::Setup(*owned, kR, 2, 1, c.fw);
        owned->MemTx.MemType = 7;
        owned->MemTx.Mem = FromHex(Free(4));
        owned->MemTx.Length = int32_t(owned->MemTx.Mem.size());
        owned->UpdateTxRecMem(-2, 0x4700);
        TZRF8Element *r = p.list.Add(std::move(owned), false);
        TSenderElement *s = p.Sender(kS, {c.kind});
        TZRF8Object *in = s->ObjectOfIndex(0), *out = r->ObjectOfIndex(0);

        EXPECT_EQ(VazbyReceiverTakes(out, in), c.linked);
        const uint32_t set = VazbyCrossAnalyse(in, out, nullptr, false);
        EXPECT_EQ((set & Vazby::NewTx) != 0, c.linked) << VazbyFlagsToStr(set).toStdString();
        const QString why = VazbyNewTxRefusal(in, out);
        if (c.linked)
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        else
            EXPECT_EQ(why.toStdString(), LngText(QStringLiteral("ControlTab/NotCompatible"))
                                             .replace(QLatin1String("%o"), r->Nazev(0, true))
                                             .replace(QLatin1String("%i"), s->Nazev(0, true))
                                             .toStdString());
    }
    LngSetDocument(nullptr);
}

// A full table but for one slot the device itself holds as deleted (read out as 02 00 00): that
// slot is the device's free room, which a new record takes. So a new link, a copy and a move onto
// the receiver are still offered, wherever in the table the slot lies; the same table with a link
// in that slot has no room for them.
TEST(LinkAnalysis, AFullTableWithASlotTheDeviceHoldsDeletedStillHasRoom)
{
    const std::string deleted = Rec("020000", "81", "00");
    using namespace Vazby;
    for (int at : {0, 3, 7}) {
        for (bool held : {true, false}) {
            SCOPED_TRACE("slot " + std::to_string(at) + (held ? ", deleted in the device" : ", a link"));
            std::string table;
            for (int slot = 0; slot < 8; ++slot)
                table += slot != at ? Rec("8A0101") : held ? deleted : Rec("8A0105");
            TProject p;
            TZRF8Element *r = p.Receiver(kR, table);
            TSenderElement *s = p.Sender(kS, {1, 1});
            TZRF8TxRec *slotRec = r->GetTxRecByAddr(at * 16, false, nullptr);
            ASSERT_NE(slotRec, nullptr);
            ASSERT_EQ(TZRF8TxRec::StateText(slotRec->State).toStdString(),
                      TZRF8TxRec::StateText(held ? TXREC_FREE : TXREC_READ).toStdString());
            // A new link from the button's channel onto the first output.
            const uint32_t forward = VazbyCrossAnalyse(s->ObjectOfIndex(0), r->ObjectOfIndex(0), nullptr, false);
            EXPECT_EQ(forward & (NewTx | Retr | PR), held ? (NewTx | Retr | PR) : 0u)
                << VazbyFlagsToStr(forward).toStdString();
            // A link of the first output copied or moved onto the second.
            TZRF8TxRec *rec = r->GetTxRecByAddr((at == 0 ? 1 : 0) * 16, false, nullptr);
            ASSERT_NE(rec, nullptr);
            const uint32_t back = VazbyCrossAnalyse(s->ObjectOfIndex(1), r->ObjectOfIndex(1), rec, true);
            EXPECT_EQ(back & (Copy | Move | NewTx), held ? (Copy | Move | NewTx) : 0u)
                << VazbyFlagsToStr(back).toStdString();
            // Editing and deleting the link need no room.
            EXPECT_EQ(back & (Edit | Del), Edit | Del) << VazbyFlagsToStr(back).toStdString();
        }
    }
}
