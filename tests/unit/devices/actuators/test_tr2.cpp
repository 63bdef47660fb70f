// The two-channel relay with inputs: its element operations, the pair records NewSens makes and
// refuses, the pair window's analysis and the two records its OK writes, and the signal-loss time.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/TR2Element.h"
#include "devices/actuators/TR2PairModel.h"
#include "devices/actuators/TR2SetupModel.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using TAction = TTR2PairModel::TAction;

class TR2Test : public CatalogueTextsTest {
protected:
    TZRF8Elements project;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        CatalogueTextsTest::SetUp();
        SetProjectElements(&project);
    }
    void TearDown() override
    {
        SetProjectElements(nullptr);
        project.Clear(TACType::acForce);
        CatalogueTextsTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    // A relay with inputs of the catalogue in the project: base memory with the firmware version
    // in bytes 14-15, a link table of four empty slots.
    TZRF8Element *Add(int32_t id, int32_t version = 0x0300)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        EXPECT_NE(dynamic_cast<TZRF8ElementTR2 *>(e.get()), nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->MemBase.Mem.assign(32, 0);
        e->MemBase.Mem[14] = uint8_t(version >> 8);
        e->MemBase.Mem[15] = uint8_t(version);
        e->MemBase.Length = 32;
        e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
        e->UpdateTxRecMem(-2, -1);
        return project.Add(std::move(e), false);
    }
    static std::string Hex(const TZRF8TxRec *r)
    {
        if (!r)
            return "null";
        std::string s;
        for (int32_t i = 0; i < TXREC_SLOT; ++i)
            s += QStringLiteral("%1").arg(r->GetRecData(i, 0xFF), 2, 16, QLatin1Char('0')).toUpper().toStdString();
        return s;
    }
    static int32_t LiveRecords(const TZRF8Element *e)
    {
        int32_t n = 0;
        for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
            n += r->State != TXREC_FREE && r->State != TXREC_DELE;
        return n;
    }
};

TEST_F(TR2Test, ChannelsAreTwoInputsAndTwoRelays)
{
    // The catalogue's rows of both families: four channels configured as inputs and relays.
    for (int32_t id : {0x840002, 0x850002}) {
        auto e = TZRF8InitElement::NewElement(id, 0);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->ObjNum, 4) << std::hex << id;
        const TBytes want[4] = {{0x41, 0xDC}, {0x41, 0xDC}, {0x01, 0x80}, {0x01, 0x80}};
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(e->ObjectOfIndex(i)->MemConfig, want[i]) << std::hex << id << " " << i;
        // Its base memory: two IDs, four channels; byte 27 search always with manual programming,
        // bits 1-0 01; repeating off and automatic (29-31).
        ASSERT_GE(e->MemBase.Mem.size(), 32u);
        EXPECT_EQ(TBytes(e->MemBase.Mem.begin() + 24, e->MemBase.Mem.begin() + 32),
                  (TBytes{0x02, 0x04, 0x00, 0x45, 0x00, 0x82, 0x00, 0x00}));
        TTR2SetupModel m(e.get(), false);
        EXPECT_TRUE(m.Base.ManProg && m.Base.RetrAuto && !m.Base.RetrActive);
        EXPECT_EQ(m.Base.SearchIndex, 0);
    }
    TZRF8Element *a = Add(0x840002);
    ASSERT_EQ(a->ObjNum, 4);
    const int32_t want[4][2] = {{0x41, 2}, {0x41, 2}, {1, 15}, {1, 15}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a->DejTypIndex(i, true), want[i][0]) << i;
        EXPECT_EQ(a->DejTypIndex(i, false), want[i][1]) << i;
    }
    EXPECT_EQ(a->DejTyp(nullptr, true), -1);
    // Unnamed channels show their kind's name; a stored name wins.
    EXPECT_EQ(a->Nazev(2, true), QStringLiteral("???"));
    a->NastavNazev(2, QStringLiteral("Pump"));
    EXPECT_EQ(a->Nazev(2, true), QStringLiteral("Pump"));
}

TEST_F(TR2Test, NewSensMakesSourceAndDestinationRecords)
{
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
    // Input 1 of A drives output 2 of B: A holds the source record, B the destination record.
    TZRF8TxRec *src = a->NewSens(a->ObjectOfIndex(1), b->ObjectOfIndex(3));
    EXPECT_EQ(Hex(src), "850004BF0381014E3C00000000000000");
    EXPECT_EQ(src->State, TXREC_NEWx);
    TZRF8TxRec *dst = b->NewSens(b->ObjectOfIndex(3), a->ObjectOfIndex(1));
    EXPECT_EQ(Hex(dst), "840002BF0103414E3C00000000000000");

    // Input to input and output to output make nothing.
    EXPECT_EQ(a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(0)), nullptr);
    EXPECT_EQ(a->NewSens(a->ObjectOfIndex(2), b->ObjectOfIndex(2)), nullptr);
    EXPECT_EQ(a->NewSens(nullptr, b->ObjectOfIndex(2)), nullptr);
}

TEST_F(TR2Test, NewSensRefusesChannelsAlreadyPaired)
{
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004), *c = Add(0x840006);
    TZRF8TxRec *dst = b->NewSens(b->ObjectOfIndex(2), a->ObjectOfIndex(0));
    ASSERT_NE(dst, nullptr);
    // A second pair on output 1 of B is refused, whoever the input.
    EXPECT_EQ(b->NewSens(b->ObjectOfIndex(2), c->ObjectOfIndex(0)), nullptr);
    // The source record of another input towards that output is refused too; of the same input
    // it is the missing half and allowed.
    EXPECT_EQ(c->NewSens(c->ObjectOfIndex(0), b->ObjectOfIndex(2)), nullptr);
    TZRF8TxRec *src = a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(2));
    ASSERT_NE(src, nullptr);
    // Input 0 of A is paired now: refused for any other output.
    EXPECT_EQ(a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(3)), nullptr);
    // A deleted record does not count.
    dst->State = TXREC_DELE;
    EXPECT_NE(b->NewSens(b->ObjectOfIndex(2), c->ObjectOfIndex(0)), nullptr);
}

TEST_F(TR2Test, PairSourcesByFamilyAndKind)
{
    TZRF8Element *a = Add(0x840002);
    struct Case {
        int32_t id;
        int32_t want;
    };
    const Case cases[] = {{0x83FFFF, 0}, {0x840000, 1}, {0x86FFFF, 1}, {0x870000, 0}};
    for (const Case &c : cases) {
        TZRF8ElementTR2 sender;
        sender.ID = c.id;
        sender.Platny = true;
        sender.ObjNum = sender.IDNum = 4;
        sender.CheckObjectCount(true, true, false);
        EXPECT_EQ(a->KompatibilniTyp(a->ObjectOfIndex(2), sender.ObjectOfIndex(0)), c.want) << std::hex << c.id;
        // A relay output is never a pair source.
        EXPECT_EQ(a->KompatibilniTyp(a->ObjectOfIndex(2), sender.ObjectOfIndex(2)), 0);
    }
    // The contact module's inputs: it makes no pair records, so it is no pair source.
    auto contact = TZRF8InitElement::NewElement(0x860010, 0);
    ASSERT_NE(contact, nullptr);
    ASSERT_EQ(contact->ElementClassType, ectTRnVEK);
    ASSERT_NE(contact->ObjectOfIndex(0), nullptr);
    EXPECT_EQ(a->KompatibilniTyp(a->ObjectOfIndex(2), contact->ObjectOfIndex(0)), 0);
}

TEST_F(TR2Test, PairWindowOkWritesBothRecordsFromEitherSide)
{
    struct Case {
        const char *name;
        bool openSource;
        int32_t r1, r2;
        const char *source, *dest;
    };
    const Case cases[] = {
        {"direct, opened at the input", true, 0, 0, "850004BF0381014E3C00000000000000",
         "840002BF0103414E3C00000000000000"},
        {"direct, opened at the output", false, 0, 0, "850004BF0381014E3C00000000000000",
         "840002BF0103414E3C00000000000000"},
        // Only the second route choice: both records carry it as their first repeater.
        {"second repeater only", true, 0, 0x222D3E, "850004BF0381014E3C00222D3E000000",
         "840002BF0103414E3C00222D3E000000"},
        // Both: the destination record holds them in reverse order.
        {"two repeaters", false, 0x201B2C, 0x222D3E, "850004BF0381014E3C00201B2C222D3E",
         "840002BF0103414E3C00222D3E201B2C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        project.Clear(TACType::acForce);
        TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
        TZRF8TxRec *opened = c.openSource ? a->NewSens(a->ObjectOfIndex(1), b->ObjectOfIndex(3))
                                          : b->NewSens(b->ObjectOfIndex(3), a->ObjectOfIndex(1));
        ASSERT_NE(opened, nullptr);
        TTR2PairModel m(opened->Prvek, opened, a->ObjectOfIndex(1));
        EXPECT_EQ(m.Analysis(), c.openSource ? 0x07 : 0x0D);
        EXPECT_EQ(m.SourceObj(), a->ObjectOfIndex(1));
        EXPECT_EQ(m.DestObj(), b->ObjectOfIndex(3));
        m.Route[0] = c.r1;
        m.Route[1] = c.r2;
        ASSERT_TRUE(m.Apply());
        ASSERT_NE(m.SourceTxRec(), nullptr);
        ASSERT_NE(m.DestTxRec(), nullptr);
        EXPECT_EQ(m.SourceTxRec()->Prvek, a);
        EXPECT_EQ(m.DestTxRec()->Prvek, b);
        EXPECT_EQ(Hex(m.SourceTxRec()), c.source);
        EXPECT_EQ(Hex(m.DestTxRec()), c.dest);
        EXPECT_EQ(m.SourceTxRec()->State, TXREC_EDIT);
        EXPECT_EQ(m.DestTxRec()->State, TXREC_EDIT);
        EXPECT_TRUE(a->ZmenaZobrazeni && b->ZmenaZobrazeni);
        // Opened again, the pair is whole and its halves agree, routes reversed included.
        TTR2PairModel again(a, m.SourceTxRec(), a->ObjectOfIndex(1));
        EXPECT_EQ(again.Analysis(), 0x1F);
        EXPECT_EQ(again.Route[0], c.r1 ? c.r1 : c.r2);
        EXPECT_EQ(again.Route[1], c.r1 ? c.r2 : 0);
    }
}

TEST_F(TR2Test, PairOpenedFromTheDestinationRecordAloneKeepsItsRouteOrder)
{
    // Only the output's device holds its half, with the route of two repeaters as a destination
    // record holds it: the second repeater first. The window shows the route from the input, and
    // OK writes the source half in that order and the destination half as it was.
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
    TZRF8TxRec *dest = b->NewSens(b->ObjectOfIndex(3), a->ObjectOfIndex(1));
    ASSERT_NE(dest, nullptr);
    const uint8_t route[] = {0x22, 0x2D, 0x3E, 0x20, 0x1B, 0x2C};
    for (int32_t i = 0; i < 6; ++i)
        dest->SetRecData(10 + i, route[i]);
    TTR2PairModel m(b, dest, a->ObjectOfIndex(1));
    EXPECT_EQ(m.Analysis(), 0x0D);
    EXPECT_EQ(m.SourceTxRec(), nullptr);
    EXPECT_EQ(m.Route[0], 0x201B2C);
    EXPECT_EQ(m.Route[1], 0x222D3E);
    ASSERT_TRUE(m.Apply());
    ASSERT_NE(m.SourceTxRec(), nullptr);
    EXPECT_EQ(Hex(m.SourceTxRec()).substr(20), "201B2C222D3E");
    EXPECT_EQ(Hex(m.DestTxRec()).substr(20), "222D3E201B2C");
}

// The repeaters offered for the route: each by its name, or an unnamed one by its kind, with its
// ID once.
TEST_F(TR2Test, RouteRepeatersAreNamedWithTheirIdOnce)
{
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
    TZRF8Element *unnamed = Add(0x840010), *named = Add(0x840020);
    ASSERT_EQ(named->NastavNazev(-1, "Stairs"), 32);
    TZRF8TxRec *src = a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(2));
    TTR2PairModel m(a, src, a->ObjectOfIndex(0));
    QStringList texts;
    for (const TTR2PairModel::TRouteChoice &c : m.RouteChoices(0))
        if (c.ID == 0x840010 || c.ID == 0x840020)
            texts << c.Text;
    const QString kind = unnamed->Nazev(63, true).trimmed();
    ASSERT_FALSE(kind.isEmpty());
    QStringList expected{QStringLiteral("Stairs [840020]"), kind + QStringLiteral(" [840010]")};
    texts.sort();
    expected.sort();
    EXPECT_EQ(texts.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
}

TEST_F(TR2Test, PairWindowEditsFlagsActionAndTime)
{
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
    TZRF8TxRec *src = a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(2));
    TTR2PairModel m(a, src, a->ObjectOfIndex(0));
    EXPECT_TRUE(m.Enabled && m.Security && m.Ack && !m.Locked);
    EXPECT_TRUE(m.DTXQAR && m.DTXQ && m.STXChange && !m.STXRepeat);
    EXPECT_EQ(m.Action, TAction::Off);
    EXPECT_EQ(m.TimeText(), QStringLiteral("5:07.20"));
    EXPECT_TRUE(m.OnOffered());
    m.Locked = true;
    m.Ack = false;
    m.STXChange = false;
    m.STXRepeat = true;
    m.Action = TAction::On;
    ASSERT_TRUE(m.SetTimeText(QStringLiteral("20")));
    EXPECT_EQ(m.TimeIndex, 4);
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(Hex(m.SourceTxRec()), "850004EF0280012E0415000000000000");
    EXPECT_EQ(Hex(m.DestTxRec()), "840002EF0002412E0415000000000000");
    // No action: bits 1-0 of byte 7 and byte 9 clear.
    TTR2PairModel none(a, src, a->ObjectOfIndex(0));
    EXPECT_EQ(none.Action, TAction::On);
    none.Action = TAction::Dash;
    ASSERT_TRUE(none.Apply());
    EXPECT_EQ(Hex(none.DestTxRec()), "840002EF0002412C0400000000000000");
}

TEST_F(TR2Test, ActionOnNeedsFirmware300OnEveryKnownSide)
{
    TZRF8Element *a = Add(0x840002, 0x0300), *b = Add(0x850004, 0x0205);
    TZRF8TxRec *src = a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(2));
    src->SetRecData(9, TR2Pair::ActionOnCode);
    TTR2PairModel m(a, src, a->ObjectOfIndex(0));
    EXPECT_FALSE(m.OnOffered());
    // "ON" is stored but not offered: nothing is selected, and OK saves "-".
    EXPECT_EQ(m.Action, TAction::None);
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(src->GetRecData(7, 0x03), 0);
    EXPECT_EQ(src->GetRecData(9, 0xFF), 0);
}

TEST_F(TR2Test, PartnerOutsideTheProjectCannotBeWritten)
{
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
    TZRF8TxRec *src = a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(2));
    const std::string before = Hex(src);
    b->ArrayIdent = ElementList::Search1; // found by a search, not in the project
    TTR2PairModel m(a, src, a->ObjectOfIndex(0));
    EXPECT_EQ(m.Analysis(), 0x03);
    EXPECT_EQ(m.DestID(), 0x850004);
    EXPECT_EQ(m.DestIndex(), 2);
    EXPECT_EQ(m.ApplyBlock(), TTR2PairModel::TApplyBlock::NoDest);
    EXPECT_FALSE(m.Apply());
    EXPECT_EQ(Hex(src), before);
    EXPECT_EQ(LiveRecords(b), 0);

    // A record that is no pair record opens nothing.
    TZRF8TxRec *other = a->NewTxRec(16, 0x201B2C);
    other->SetRecData(3, 0xA2);
    TTR2PairModel none(a, other, a->ObjectOfIndex(0));
    EXPECT_EQ(none.Analysis(), -1);
    EXPECT_EQ(none.ApplyBlock(), TTR2PairModel::TApplyBlock::NoRecord);
}

TEST_F(TR2Test, MissingHalfRefusedWritesNothing)
{
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004), *c = Add(0x840006);
    // B's output 0 is already driven by C; A's source record towards it was made before.
    ASSERT_NE(b->NewSens(b->ObjectOfIndex(2), c->ObjectOfIndex(0)), nullptr);
    TZRF8TxRec *src = a->NewTxRec(16, 0x850004);
    for (int32_t i = 0; i < 16; ++i)
        src->SetRecData(i, QByteArray::fromHex("850004BF0280014E3C00000000000000")[i] & 0xFF);
    const std::string before = Hex(src);
    TTR2PairModel m(a, src, a->ObjectOfIndex(0));
    ASSERT_EQ(m.ApplyBlock(), TTR2PairModel::TApplyBlock::None);
    EXPECT_FALSE(m.Apply());
    EXPECT_EQ(m.ApplyBlock(), TTR2PairModel::TApplyBlock::Refused);
    EXPECT_EQ(Hex(src), before);
    EXPECT_EQ(LiveRecords(b), 1);
}

// The partner answered that it has no link table: its half of the pair can never be made. OK
// waits with the reason (which device, and why), nothing is written, and no record is made there.
TEST_F(TR2Test, PartnerWithoutALinkTableBlocksThePairWithTheReason)
{
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
    TZRF8TxRec *src = a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(2));
    ASSERT_NE(src, nullptr);
    const std::string before = Hex(src);
    b->MemTx.Missing = true;
    TTR2PairModel m(a, src, a->ObjectOfIndex(0));
    EXPECT_EQ(m.ApplyBlock(), TTR2PairModel::TApplyBlock::NoLinkTable);
    EXPECT_EQ(m.NoLinkTableDevice(), b);
    EXPECT_FALSE(m.Apply());
    EXPECT_EQ(Hex(src), before);
    EXPECT_EQ(LiveRecords(b), 0);
    // Its link table known again: the pair can be made.
    b->MemTx.Missing = false;
    TTR2PairModel again(a, src, a->ObjectOfIndex(0));
    EXPECT_EQ(again.ApplyBlock(), TTR2PairModel::TApplyBlock::None);
    EXPECT_TRUE(again.Apply());
    EXPECT_EQ(LiveRecords(b), 1);
}

TEST_F(TR2Test, SignalLossTimeTable)
{
    struct Case {
        double typed;
        int32_t index;
        const char *shown;
    };
    const Case cases[] = {
        {0, 1, "5.12"},          {5.12, 1, "5.12"},       {6.12, 1, "5.12"},
        {6.13, 2, "10.24"},      {307.2, 60, "5:07.20"},  {60, 12, "1:01.44"},
        {1920, 255, "21:45.60"}, {2000, 255, "21:45.60"}, {1e12, 255, "21:45.60"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TR2Pair::TimeIndexOfSeconds(c.typed), c.index) << c.typed;
        EXPECT_EQ(TR2Pair::TimeText(c.index), QLatin1String(c.shown)) << c.typed;
    }
    EXPECT_EQ(TR2Pair::TimeText(0), QStringLiteral("0"));
    EXPECT_EQ(TR2Pair::TimeText(375), QStringLiteral("32:00"));
    EXPECT_EQ(TR2Pair::TimeText(704), QStringLiteral("1:00:04.48"));

    TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
    TTR2PairModel m(a, a->NewSens(a->ObjectOfIndex(0), b->ObjectOfIndex(2)), a->ObjectOfIndex(0));
    ASSERT_TRUE(m.SetTimeText(QStringLiteral("5:07.2")));
    EXPECT_EQ(m.TimeIndex, 60);
    EXPECT_FALSE(m.SetTimeText(QStringLiteral("5 min")));
    EXPECT_EQ(m.TimeIndex, 60);
    m.TimeIndex = 1;
    m.StepTime(-1);
    EXPECT_EQ(m.TimeIndex, 1);
    m.TimeIndex = 255;
    m.StepTime(+1);
    EXPECT_EQ(m.TimeIndex, 255);
}

TEST_F(TR2Test, PairRecordTextAndSenderBytes)
{
    TZRF8Element *a = Add(0x840002), *b = Add(0x850004);
    TZRF8TxRec *src = a->NewSens(a->ObjectOfIndex(1), b->ObjectOfIndex(3));
    src->SetRecData(10, 0x20);
    src->SetRecData(11, 0x1B);
    src->SetRecData(12, 0x2C);
    QString text;
    EXPECT_EQ(a->DejSnimac(src, nullptr, a->ObjectOfIndex(1), text), 2);
    EXPECT_TRUE(text.endsWith(QStringLiteral(")   Route: 201B2C"))) << text.toStdString();
    EXPECT_EQ(a->DejSnimac(src, nullptr, a->ObjectOfIndex(0), text), -1);
    EXPECT_EQ(a->DejSnimac(src, nullptr, nullptr, text), 0);
    EXPECT_EQ(a->DejSnimac(nullptr, nullptr, nullptr, text), -1);

    // The sender part of another receiver's link: the channel's ID, 0xA2, 0x0F; a pair record is
    // left alone.
    TZRF8Element *relay = project.Add(TZRF8InitElement::NewElement(0x201B2C, 0), false);
    relay->MemTx = MemFromHex(std::string(64, 'F').c_str(), MemAlloc::FreeFF);
    relay->UpdateTxRecMem(-2, -1);
    TZRF8TxRec *link = relay->NewTxRec(16, 0);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(a->ZapisSnimacData(a->ObjectOfIndex(0), link), 1);
    const int32_t id = a->ObjectOfIndex(0)->ID & 0xFFFFFF;
    EXPECT_EQ(TR2Pair::Rec24(*link, 0), id);
    EXPECT_EQ(link->GetRecData(3, 0xFF), 0xA2);
    EXPECT_EQ(link->GetRecData(4, 0xFF), 0x0F);
    const std::string pair = Hex(src);
    EXPECT_EQ(a->ZapisSnimacData(a->ObjectOfIndex(1), src), 1);
    EXPECT_EQ(Hex(src), pair);
}

TEST_F(TR2Test, SetupWritesByte27AndRetransmission)
{
    struct Case {
        const char *name;
        int32_t search;
        bool manProg, active, autoRetr;
        int32_t group, retrID;
        uint8_t b27, b29, b30, b31;
    };
    const Case cases[] = {
        {"search 0, manual off", 0, false, false, true, 0, 1, 0x49, 0x82, 0, 0},
        {"search 2, manual on", 2, true, true, true, 0, 1, 0xC5, 0x42, 0, 0},
        {"group 100, second retransmitter", 1, true, true, false, 100, 2, 0x85, 0x42, 12, 0x8A},
        {"group 2047, third retransmitter", 0, false, false, false, 2047, 4, 0x49, 0x82, 0xFF, 0xF4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        project.Clear(TACType::acForce);
        TZRF8Element *a = Add(0x840002);
        a->MemBase.State = MemState::Read;
        {
            TTR2SetupModel m(a, false);
            m.SetSearchIndex(c.search);
            m.SetManProg(c.manProg);
            m.SetRetrActive(c.active);
            m.SetRetrAuto(c.autoRetr);
            if (!c.autoRetr)
                m.SetRetrManual(c.group, c.retrID);
            m.Apply();
        }
        const TBytes &b = a->MemBase.Mem;
        EXPECT_EQ(b[27], c.b27);
        EXPECT_EQ(b[28], 0);
        EXPECT_EQ(b[29], c.b29);
        EXPECT_EQ(b[30], c.b30);
        EXPECT_EQ(b[31], c.b31);
        EXPECT_EQ(a->MemBase.State, MemState::Changed);
        // Read back as written.
        TTR2SetupModel back(a, false);
        EXPECT_EQ(back.Base.SearchIndex, c.search);
        EXPECT_EQ(back.Base.ManProg, c.manProg);
        EXPECT_EQ(back.Base.RetrActive, c.active);
        EXPECT_EQ(back.Base.RetrAuto, c.autoRetr);
        if (!c.autoRetr) {
            EXPECT_EQ(back.Base.RetrGroupID, c.group);
            EXPECT_EQ(back.Base.RetrID, c.retrID);
        }
    }
}

// Only byte 27 changed: a retransmission word the controls cannot express stays as read.
TEST_F(TR2Test, SetupKeepsAnUntouchedRetransmissionWord)
{
    for (const uint32_t word : {0x427D00u, 0x800123u, 0x000000u}) {
        SCOPED_TRACE(word);
        project.Clear(TACType::acForce);
        TZRF8Element *a = Add(0x840002);
        a->MemBase.State = MemState::Read;
        a->MemBase.Mem[29] = uint8_t(word >> 16);
        a->MemBase.Mem[30] = uint8_t(word >> 8);
        a->MemBase.Mem[31] = uint8_t(word);
        TTR2SetupModel m(a, false);
        m.SetSearchIndex(2);
        m.Apply();
        const TBytes &b = a->MemBase.Mem;
        EXPECT_EQ(b[27] & 0xC0, 0xC0);
        EXPECT_EQ((uint32_t(b[29]) << 16) | (b[30] << 8) | b[31], word);
    }
}

TEST_F(TR2Test, SetupAutoRetransmissionFollowsTheIdAndKeepsTheManualChoice)
{
    TZRF8Element *a = Add(0x850106); // group 0x06 x 8 + 5, bits 20-19 = 0
    EXPECT_EQ(a->ID, 0x850106);
    TTR2SetupModel m(a, false);
    EXPECT_TRUE(m.Base.RetrAuto);
    EXPECT_EQ(m.FactoryGroup(), 6 * 8 + 5);
    EXPECT_EQ(m.FactoryRetrID(), 1);
    // Retransmitter 2 loaded from memory; Auto on and off again gives it back.
    a->MemBase.Mem[30] = 12;
    a->MemBase.Mem[31] = 0x8A;
    TTR2SetupModel loaded(a, false);
    EXPECT_FALSE(loaded.Base.RetrAuto);
    loaded.SetRetrAuto(true);
    loaded.SetRetrAuto(false);
    EXPECT_EQ(loaded.Base.RetrGroupID, 100);
    EXPECT_EQ(loaded.Base.RetrID, 2);
    // Nothing changed, nothing marked.
    TTR2SetupModel untouched(a, false);
    untouched.Apply();
    EXPECT_NE(a->MemBase.State, MemState::Changed);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NE(a->ObjectOfIndex(i)->MemConfigState, 16) << i;
}

TEST_F(TR2Test, SetupChannelBitsKeepWhatTheWindowDoesNotEdit)
{
    TZRF8Element *a = Add(0x840002);
    const uint8_t loaded[4] = {0xDC, 0x80, 0xB0, 0xC1};
    for (int32_t i = 0; i < 4; ++i)
        a->ObjectOfIndex(i)->MemConfig = {uint8_t(i < 2 ? 0x41 : 0x01), loaded[i]};
    TTR2SetupModel m(a, false);
    EXPECT_TRUE(m.Channel(0).Tx && m.Channel(0).Ack && m.Channel(0).Repeat);
    EXPECT_TRUE(m.Channel(2).PwrOn && m.Channel(2).Tx);
    m.SetAck(0, false);
    m.SetRepeat(1, true);
    m.SetTx(1, true);
    m.SetPwrOn(2, false);
    m.SetPwrOn(3, true);
    // Acknowledge and repeat are the inputs', power loss the relays'.
    m.SetAck(2, true);
    m.SetPwrOn(0, false);
    m.Apply();
    const uint8_t want[4] = {0xD4, 0x94, 0x90, 0xE1};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a->ObjectOfIndex(i)->MemConfig[1], want[i]) << i;
        EXPECT_EQ(a->ObjectOfIndex(i)->MemConfigState, 16) << i;
    }
    EXPECT_NE(a->MemBase.State, MemState::Changed);
}

TEST_F(TR2Test, SetupStatesAreReadOnlyOnlineAndSwitchedAtOnce)
{
    TZRF8Element *a = Add(0x840002);
    TTR2SetupModel offline(a, false);
    offline.RequestStates();
    offline.SwitchState(2, true);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a->ObjectOfIndex(i)->MemStateState, 0) << i;
        EXPECT_TRUE(a->ObjectOfIndex(i)->MemCMD.empty()) << i;
    }
    TTR2SetupModel m(a, true);
    a->ObjectOfIndex(3)->MemStateState = 32; // busy with a command: left alone
    m.RequestStates();
    EXPECT_EQ(a->ObjectOfIndex(0)->MemStateState, 1);
    EXPECT_EQ(a->ObjectOfIndex(3)->MemStateState, 32);
    EXPECT_FALSE(m.PollStates());
    for (int32_t i = 0; i < 4; ++i) {
        a->ObjectOfIndex(i)->MemState = {uint8_t(i == 1)};
        a->ObjectOfIndex(i)->MemStateState = 8;
    }
    EXPECT_TRUE(m.PollStates());
    EXPECT_TRUE(m.Channel(1).On);
    EXPECT_FALSE(m.Channel(2).On);
    m.SwitchState(2, true);
    EXPECT_EQ(a->ObjectOfIndex(2)->MemCMD, (TBytes{0x1F}));
    EXPECT_EQ(a->ObjectOfIndex(2)->MemStateState, 64);
    m.SwitchState(1, false);
    EXPECT_EQ(a->ObjectOfIndex(1)->MemCMD, (TBytes{0x0F}));
    // As clicked while the commands are on their way (a cut link: the window tests).
    EXPECT_FALSE(m.PollStates());
    EXPECT_TRUE(m.Channel(2).On);
    EXPECT_FALSE(m.Channel(1).On);
}

} // namespace
