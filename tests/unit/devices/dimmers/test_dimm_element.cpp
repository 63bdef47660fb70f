// The dimmer element: which definition a device is, which windows it gets, the new link, the
// link texts, the senders it accepts, its feature word and names; and the shared dimmer routines
// (ramp and fade lists, the ramp byte of a choice, the log curve, the voltage texts).
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devices/dimmers/DimmCoding.h"
#include "devices/dimmers/DimmElement.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// The texts the tests compare with. The two entries for code 4E differ on purpose, "DIRECT" and
// "Direct set", so that a link text shows which layout it was read as. "ON+OFF" comes from the
// relay's texts, which the dimmer uses for a link without a timer.
const char kDoc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language Code="EN">
  <ObjDimm><TxFnc><TxFnc40>DIMM</TxFnc40><TxFnc45>ON</TxFnc45><TxFnc4A>ON+OFF timer</TxFnc4A>
    <TxFnc4E>DIRECT</TxFnc4E><TxFnc4E2>Direct set</TxFnc4E2></TxFnc></ObjDimm>
  <ObjRelay><TxFnc><TxFnc21>ON+OFF</TxFnc21></TxFnc></ObjRelay>
  <Control><FncDirect><SetValue1>Value 1</SetValue1><SetValue2>Value 2</SetValue2>
    <SetValue3>Value 3</SetValue3></FncDirect></Control>
  <OBJTypes><OBJType08name>DALI controller</OBJType08name></OBJTypes>
  <Base><Config><Channel>Channel</Channel></Config></Base>
</Language>)";

// A sender whose channels send telegrams of one message type.
class SenderOfType : public TZRF8Element {
public:
    // The given type is returned for whichever object is asked about, so a test can present a
    // sender of a chosen message type without building a real device.
    explicit SenderOfType(int32_t msgType) : TZRF8Element(nullptr, 1), type_(msgType) {}
    int32_t DejTyp(TZRF8Object *, bool) override { return type_; }
    int32_t ZapisSnimacData(TZRF8Object *, TZRF8TxRec *rec) override
    {
        // These four bytes are the sender part of a new link. NewSens must bring them into bytes 0
        // to 3 of the record, where DefinitionAndWindowsByFamilyFirmwareAndDeveloperFunctions
        // looks for them.
        rec->SetRecData(0, 0xBF);
        rec->SetRecData(1, 0x20);
        rec->SetRecData(2, 0x01);
        rec->SetRecData(3, 0x81);
        return 0;
    }

private:
    int32_t type_;
};

// Sets the global state the dimmer code reads: language document, clock, default locale and window
// openers. The openers open nothing; they note which form was asked for. Everything set here is
// global, so TearDown has to undo it for the tests that follow.
class DimmElementTest : public ::testing::Test {
protected:
    // The global clock points at this member, so SetClock(nullptr) must run before the fixture is
    // destroyed.
    TManualClock clock{1000, 46000.5};
    QString setupForm, linkForm;

    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_string(kDoc));
        LngSetDocument(std::move(doc));
        SetClock(&clock);
        // The expected texts have a decimal comma, as in "50,0 %", which the Czech locale
        // supplies.
        QLocale::setDefault(QLocale(QLocale::Czech));
        for (const QString &f : {TZRF8ElementDimm1::SetupFormNew, TZRF8ElementDimm1::SetupFormOld})
            SetSetupWindowOpener(f, [this, f](TZRF8Element &, bool, int32_t) {
                setupForm = f;
                // Nastaveni and SensEdit hand this result on, so a 1 in a test shows that the
                // opener was reached.
                return 1;
            });
        for (const QString &f : {TZRF8ElementDimm1::LinkFormNew, TZRF8ElementDimm1::LinkFormOld})
            SetLinkWindowOpener(f, [this, f](TZRF8Element &, TZRF8TxRec &, TZRF8Object &) {
                linkForm = f;
                return 1;
            });
    }
    void TearDown() override
    {
        // The openers hold a pointer to this fixture and would call into a destroyed object if
        // they stayed registered.
        for (const QString &f : {TZRF8ElementDimm1::SetupFormNew, TZRF8ElementDimm1::SetupFormOld})
            SetSetupWindowOpener(f, nullptr);
        for (const QString &f : {TZRF8ElementDimm1::LinkFormNew, TZRF8ElementDimm1::LinkFormOld})
            SetLinkWindowOpener(f, nullptr);
        // The definition test switches developer functions on; left set, they would change which
        // setup window a later test gets.
        AppSetup.DbgFcnEn = 0;
        LngSetDocument(nullptr);
        SetClock(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // A real, readable dimmer: ID, firmware word (base bytes 14-15), protocol generation (byte
    // 16), channel configurations (byte 0 each the object type), a link table of four records.
    static std::unique_ptr<TZRF8ElementDimm1> Dimmer(int32_t id, int32_t firmware, uint8_t protocol,
                                                     std::initializer_list<const char *> channels)
    {
        auto e = std::make_unique<TZRF8ElementDimm1>();
        e->ID = id;
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->IDNum = e->ObjNum = uint8_t(channels.size());
        // The objects are created from the counts set just before, so this must come ahead of the
        // ObjectOfIndex calls below.
        e->CheckObjectCount(true, true, false);
        int32_t i = 0;
        for (const char *cfg : channels) {
            TZRF8Object *o = e->ObjectOfIndex(i++);
            o->MemConfig = HexBytes(cfg);
            // The type is taken from byte 0 of the configuration, so each configuration text needs
            // at least one byte.
            o->ObjType = o->MemConfig[0];
            o->MemConfigState = MemState::Read;
            o->MemState = {0, 0, 0, 0, 0};
            o->MemStateState = MemState::Read;
        }
        e->MemBase.Mem.assign(40, 0);
        // The firmware word is stored high byte first: 0x516 puts 0x05 in byte 14 and 0x16 in byte
        // 15.
        e->MemBase.Mem[14] = uint8_t(firmware >> 8);
        e->MemBase.Mem[15] = uint8_t(firmware);
        e->MemBase.Mem[16] = protocol;
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        // Four records of 16 bytes, filled with 0xFF, which the FreeFF allocation takes as free.
        e->MemTx.Mem.assign(64, 0xFF);
        e->MemTx.Length = 64;
        e->MemTx.DataAllocType = MemAlloc::FreeFF;
        e->MemTx.State = MemState::Read;
        // The feature word is worked out from the memories, so this comes last. A test that
        // changes a memory afterwards has to call it again to see the effect.
        e->GetFWParams(true);
        return e;
    }
};

// Each case is one device: its family and firmware decide whether it is V3, and that decides the
// link window. The setup window follows V3 too, but two further cases get the newer one without
// being V3: family 0x3F without bit 15, and developer functions.
TEST_F(DimmElementTest, DefinitionAndWindowsByFamilyFirmwareAndDeveloperFunctions)
{
    struct Case {
        // The family is in the upper bits of the ID, 0x32 for 0x320010. The first two cases differ
        // only in firmware and stand on either side of the V3 border, 0x4FF and 0x500.
        int32_t id, firmware;
        bool developer, v3;
        const char *setup, *link;
    } cases[] = {
        {0x320010, 0x4FF, false, false, "TDimmSetupForm", "TDimmSensForm"},
        {0x320010, 0x500, false, true, "TDimmSetup2Form", "TDimmSens2Form"},
        {0x3A8010, 0x516, false, true, "TDimmSetup2Form", "TDimmSens2Form"}, // bit 15 does not matter
        {0x3F0010, 0x600, false, false, "TDimmSetup2Form", "TDimmSensForm"}, // newer setup, never V3
        {0x3F8010, 0x600, false, false, "TDimmSetupForm", "TDimmSensForm"},  // 0x3F with bit 15 set
        {0x280010, 0x600, false, false, "TDimmSetupForm", "TDimmSensForm"},  // DALI, but not a V3 family
        {0x2A0010, 0x400, true, false, "TDimmSetup2Form", "TDimmSensForm"},  // developer functions
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.id, 16).toStdString());
        // Written in every case, so that the developer setting of one case does not carry over to
        // the next.
        AppSetup.DbgFcnEn = c.developer ? DBGFCN_DEVELOPER : 0;
        auto d = Dimmer(c.id, c.firmware, 9, {"03800233000000"});
        SenderOfType sender(1);
        // This ID agrees with the bytes BF 20 01 that the sender writes into a link.
        sender.ID = 0xBF2001;
        sender.IDNum = sender.ObjNum = 1;
        sender.CheckObjectCount(true, true, false);
        EXPECT_EQ(d->isDimmDefineV3(), c.v3);
        // Cleared so that a form name left by the previous case cannot pass for this one's.
        setupForm.clear();
        linkForm.clear();
        EXPECT_EQ(d->Nastaveni(false, 0), 1);
        EXPECT_EQ(setupForm, QString::fromLatin1(c.setup));
        TZRF8TxRec *rec = d->NewSens(d->ObjectOfIndex(0), sender.ObjectOfIndex(0));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(d->SensEdit(rec, sender.ObjectOfIndex(0)), 1);
        EXPECT_EQ(linkForm, QString::fromLatin1(c.link));
        // Without a sender object there is nothing to edit the link against, and the call reports
        // -1 instead of opening a window.
        EXPECT_EQ(d->SensEdit(rec, nullptr), -1);
        // The new link: sender part, the channel, level 100 %, no action, the V3 marker on V3.
        TBytes bytes;
        for (int32_t i = 0; i < 16; ++i)
            bytes.push_back(uint8_t(rec->GetRecData(i, 0xFF)));
        // Byte 7 is the channel mask, bit 0 for channel 1. Byte 9 is the level in half percents,
        // so 200 is 100 %. Byte 12 carries 0xC0 on V3 and is the one byte that differs between the
        // two definitions.
        const TBytes want = {0xBF, 0x20, 0x01, 0x81, 0, 0, 0, 1, 0, 200, 0, 0, uint8_t(c.v3 ? 0xC0 : 0), 0, 0, 0};
        EXPECT_EQ(bytes, want);
        EXPECT_EQ(rec->State, TXREC_NEWx);
    }
}

TEST_F(DimmElementTest, NewLinkNeedsRoomInTheLinkTable)
{
    auto d = Dimmer(0x3A0010, 0x516, 9, {"04800233000000"});
    // The table shrinks to 16 bytes, room for exactly one record. The first new link takes it and
    // the second gets a null pointer.
    d->MemTx.Mem.assign(16, 0xFF);
    d->MemTx.Length = 16;
    SenderOfType sender(1);
    sender.IDNum = sender.ObjNum = 1;
    sender.CheckObjectCount(true, true, false);
    ASSERT_NE(d->NewSens(d->ObjectOfIndex(0), sender.ObjectOfIndex(0)), nullptr);
    EXPECT_EQ(d->NewSens(d->ObjectOfIndex(0), sender.ObjectOfIndex(0)), nullptr);
}

// The text depends on the function in byte 8, the level in byte 9, the layout in byte 12 and the
// timer in byte 14. A level of 0x64 is 100 half percents, shown as "50,0 %"; a zero in byte 14
// turns "ON+OFF timer" into "ON+OFF".
TEST_F(DimmElementTest, LinkTextsByFunctionLayoutAndChannel)
{
    auto d = Dimmer(0x3A0010, 0x516, 9, {"04800233000000", "04800233000000"});
    struct Case {
        // Byte 12 is the fifth of these. 0xC0 marks V3, and for a direct set the two bits below
        // choose the value source: D0 is Value 1, F0 is Value 3, and C0 alone names no source and
        // gives "?".
        const char *bytes8to15;
        const char *text; // after " -> "
    } cases[] = {
        {"4A C8 00 00 C0 00 00 FF", "ON+OFF (V: 100 %)"},        // V3 without a timer
        {"4A C8 00 00 C0 00 05 FF", "ON+OFF timer (V: 100 %)"},  // V3 with a timer
        {"4A 64 00 00 00 00 00 00", "ON+OFF (V: 50,0 %)"},       // V2 without a timer
        {"4A 64 00 00 00 00 01 00", "ON+OFF timer (V: 50,0 %)"}, // V2 timer in byte 14
        {"45 01 00 00 C0 00 00 FF", "ON (V: 0,5 %)"},
        {"4E C8 00 00 D0 00 00 FF", "Direct set (Value 1)"}, // V3 direct set by value source
        {"4E C8 00 00 F0 00 00 FF", "Direct set (Value 3)"},
        {"4E C8 00 00 C0 00 00 FF", "Direct set (?)"},
        {"4E C8 00 00 00 00 00 00", "DIRECT"}, // V2 direct row: no parameter text
    };
    // One record serves all cases. Its 16 bytes are rewritten each time, so nothing of the
    // previous case remains.
    TZRF8TxRec *slot = d->NewTxRec(TXREC_SLOT, 0xBF2001);
    ASSERT_NE(slot, nullptr);
    TZRF8TxRec &rec = *slot;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes8to15);
        // The last byte, 02, is the channel mask with bit 1 set. The link therefore belongs to
        // channel 2, which is ObjectOfIndex(1).
        const TBytes head = HexBytes("BF2001 81 00 00 00 02");
        const TBytes tail = HexBytes(c.bytes8to15);
        for (int32_t i = 0; i < 8; ++i)
            rec.SetRecData(i, head[size_t(i)]);
        for (int32_t i = 0; i < 8; ++i)
            rec.SetRecData(8 + i, tail[size_t(i)]);
        QString text;
        EXPECT_EQ(d->DejSnimac(&rec, nullptr, d->ObjectOfIndex(1), text), 2);
        // Just the end is compared, because the text before the arrow describes the sender.
        EXPECT_TRUE(text.endsWith(QStringLiteral(" -> ") + QString::fromUtf8(c.text))) << text.toStdString();
        // Without a channel object the call returns 0; with a channel that is not in the mask it
        // returns a negative number.
        EXPECT_EQ(d->DejSnimac(&rec, nullptr, nullptr, text), 0);
        EXPECT_LT(d->DejSnimac(&rec, nullptr, d->ObjectOfIndex(0), text), 0) << "channel 1 is not in byte 7";
    }
}

TEST_F(DimmElementTest, SendersAcceptedByMessageTypeAndAnalogFeature)
{
    for (int32_t t = 0; t < 16; ++t) {
        SCOPED_TRACE(t);
        SenderOfType sender(t);
        sender.IDNum = sender.ObjNum = 1;
        sender.CheckObjectCount(true, true, false);
        // The two dimmers differ only in the protocol generation, 8 and 9, so a different answer
        // can come from nothing else.
        auto old = Dimmer(0x3A0010, 0x516, 8, {"04800233000000"});
        auto now = Dimmer(0x3A0010, 0x516, 9, {"04800233000000"});
        // These types are accepted by both generations. Types 5 and 6 need the analog links that
        // start with protocol 9, and the remaining ones are refused by both.
        const bool plain = t <= 4 || t == 7 || t == 13;
        EXPECT_EQ(old->KompatibilniTyp(old->ObjectOfIndex(0), sender.ObjectOfIndex(0)), plain ? 1 : 0);
        EXPECT_EQ(now->KompatibilniTyp(now->ObjectOfIndex(0), sender.ObjectOfIndex(0)),
                  plain || t == 5 || t == 6 ? 1 : 0);
        EXPECT_EQ(now->KompatibilniTyp(nullptr, sender.ObjectOfIndex(0)), 0);
    }
}

TEST_F(DimmElementTest, FeatureWordByFamily)
{
    auto dali = Dimmer(0x3A0010, 0x502, 10, {"04800233000000"});
    // The last two bytes are the driver version, high byte first: 06 05 is read as 0x605.
    dali->MemConfig.Mem = HexBytes("00000605");
    dali->MemConfig.Length = 4;
    // Dimmer already worked out the feature word while the configuration memory was empty, so it
    // has to be computed again to take in the driver version.
    const uint32_t f = dali->GetFWParams(true);
    EXPECT_EQ(dali->FW2Ver, 0x605);
    EXPECT_TRUE(f & 0x40);
    EXPECT_TRUE(f & 0x8000);
    EXPECT_TRUE(f & 0x800000);
    EXPECT_TRUE(f & 0x1000000) << "multi-object commands from protocol 10";
    // The result is also kept in the element, and the two must agree.
    EXPECT_EQ(dali->FWAbleFnc, f);

    auto oldDali = Dimmer(0x3A0010, 0x500, 8, {"04800233000000"});
    const uint32_t g = oldDali->GetFWParams(true);
    EXPECT_FALSE(g & (0x40000 | 0x80000)) << "protocol 8 has no analog links";
    EXPECT_FALSE(g & 0x800000);
    EXPECT_FALSE(g & 0x1000000);
    EXPECT_FALSE(g & 0x40) << "no driver version without configuration bytes";

    // For family 0x25 this feature starts at firmware 0x408, so 0x407 just misses it, while the
    // 0x3F device below has it even at 0x100.
    EXPECT_FALSE(Dimmer(0x250010, 0x407, 9, {"03800233000000"})->GetFWParams(true) & 0x800000);
    EXPECT_TRUE(Dimmer(0x250010, 0x408, 9, {"03800233000000"})->GetFWParams(true) & 0x800000);
    EXPECT_TRUE(Dimmer(0x3F0010, 0x100, 9, {"03800233000000"})->GetFWParams(true) & 0x800000);
    auto v10 = Dimmer(0x2A0010, 0x400, 9, {"03800233000000"});
    v10->MemConfig.Mem.assign(32, 0);
    // This family keeps its driver version in a single byte at offset 30, which is moved up by
    // four bits: 0x12 becomes 0x120.
    v10->MemConfig.Mem[30] = 0x12;
    v10->MemConfig.Length = 32;
    EXPECT_TRUE(v10->GetFWParams(true) & 0x40);
    EXPECT_EQ(v10->FW2Ver, 0x120);
}

TEST_F(DimmElementTest, V3ConfigurationMemoryBecomesARecordChain)
{
    auto v3 = Dimmer(0x330010, 0x500, 9, {"04800233000000"});
    auto v2 = Dimmer(0x330010, 0x4FF, 9, {"04800233000000"});
    // The call also changes how the configuration memory is allocated: a chain of records from
    // firmware 0x500, plain bytes at 0x4FF. Two dimmers differing only in firmware show that
    // border.
    EXPECT_EQ(v3->CheckAdvanceFnc(0, 0), 0);
    EXPECT_EQ(v3->MemConfig.DataAllocType, MemAlloc::ChainFirst);
    v2->CheckAdvanceFnc(0, 0);
    EXPECT_EQ(v2->MemConfig.DataAllocType, MemAlloc::Plain);
}

TEST_F(DimmElementTest, NamesOfDaliChannels)
{
    // The third channel has type 08, whose name comes from the OBJType08name text; the other two
    // are of type 04.
    auto d = Dimmer(0x390010, 0x516, 9, {"04800233000000", "04800233000000", "08800000FFC00F040000"});
    EXPECT_EQ(d->Nazev(2, true), QStringLiteral("DALI controller"));
    // The third argument puts something in front of the type name, and only the ending is checked
    // here.
    EXPECT_TRUE(d->Nazev(2, true, true).endsWith(QStringLiteral(" - DALI controller")));
    EXPECT_TRUE(d->Nazev(300, true).isEmpty());
    EXPECT_TRUE(d->Nazev(264, true).isEmpty());
    // With 32 configuration bytes the dimmer counts as having a driver, and an unnamed channel
    // gets a substitute made of "Channel" and its index plus one. The substitute appears only when
    // the second argument is true.
    d->MemConfig.Mem.assign(32, 0);
    d->MemConfig.Length = 32;
    EXPECT_EQ(d->Nazev(1, true), QStringLiteral("Channel 2")) << "an unnamed channel of a driver-equipped dimmer";
    EXPECT_TRUE(d->Nazev(1, false).isEmpty());
}

// ---- The shared routines ----

std::vector<int32_t> Values(const TRampList &l)
{
    std::vector<int32_t> v;
    for (const auto &i : l.Items)
        v.push_back(i.Value);
    return v;
}

TEST_F(DimmElementTest, RampListsByFlags)
{
    using namespace DimmRamp;
    // Ramps only (no fade list), code 0 offered, enabled.
    TRampCombos r = FillRampCombos(0x25, OfferZero | OfferRamps | Enabled | ApplyEnabled, false);
    // Sixteen entries are codes 15 down to 0. A rise entry's value is 0xF00 plus the code times
    // 16, so the first is 0xFF0; a decay entry's value is 0xF000 plus the code.
    ASSERT_EQ(r.Rise.Items.size(), 16u);
    EXPECT_EQ(r.Rise.Items.front().Text, QStringLiteral("5:00"));
    EXPECT_EQ(r.Rise.Items.front().Value, 0xFF0);
    EXPECT_EQ(r.Rise.Items.back().Text, QStringLiteral("<0,5 s"));
    EXPECT_EQ(r.Decay.Items.back().Value, 0xF000);
    EXPECT_TRUE(r.Rise.Visible && r.Decay.Visible && r.Rise.Enabled);
    EXPECT_FALSE(r.Fade.Visible || r.Fade.Enabled);
    // The ramp byte 0x25 holds the rise code 2 in its upper half and the decay code 5 in its lower
    // half, giving 0xF20 and 0xF005.
    EXPECT_EQ(r.Rise.Select, 0xF20);
    EXPECT_EQ(r.Decay.Select, 0xF005);
    EXPECT_EQ(Values(r.Fade).front(), FadeRamps);
    EXPECT_EQ(Values(r.Fade).back(), 0);
    EXPECT_EQ(r.Fade.Items.front().Text, QStringLiteral("_/~~\\_"));

    // A DALI fade code in use hides the ramp lists; the lowest ramp code is 2 (1 for developers).
    r = FillRampCombos(0x04, ShowFade | OfferRamps | ApplyEnabled, false);
    // An upper half of zero, as in 0x04, means that the lower half is a fade code and not a decay.
    EXPECT_TRUE(r.Fade.Visible);
    EXPECT_EQ(r.Fade.Select, 4);
    EXPECT_FALSE(r.Rise.Visible);
    EXPECT_FALSE(r.Fade.Enabled) << "not enabled without the enabled flag";
    EXPECT_EQ(r.Rise.Items.back().Value, 0xF00 + 2 * 16);
    EXPECT_EQ(FillRampCombos(0x04, ShowFade, true).Rise.Items.back().Value, 0xF00 + 16);
    EXPECT_EQ(r.Fade.Items.size(), 16u) << "ramps item and codes 15-1, no '-' without code 0";
    // Entry 0 is the ramps item and the codes count down from 15 behind it, so entry 12 is code 4.
    EXPECT_EQ(r.Fade.Items[12].Text, QStringLiteral("2 s"));

    // Ramps in use on a DALI channel: the fade list shows the ramps item, the ramp lists show.
    r = FillRampCombos(0x33, ShowFade | OfferRamps | Enabled | ApplyEnabled, false);
    // In 0x33 the upper half is not zero, so ramps are in use and the fade list stands on its
    // ramps item.
    EXPECT_EQ(r.Fade.Select, FadeRamps);
    EXPECT_TRUE(r.Rise.Visible && r.Rise.Enabled && r.Fade.Enabled);
    EXPECT_FALSE(FillRampCombos(0x33, ShowFade | OfferRamps | Enabled, false).SetEnabled);
}

// The size of an item value tells which list it came from: 0xF000 and up is a decay, 0xF00 and up
// a rise, smaller ones are from the fade list. A ramp choice replaces one half of the old byte, so
// 0x23 with rise code 4 becomes 0x43; a fade code replaces the whole byte.
TEST_F(DimmElementTest, RampByteOfAListChoice)
{
    struct Case {
        int32_t old, item, want;
    } cases[] = {
        {0x23, 0xF007, 0x27}, // decay code 7
        {0x23, 0xF40, 0x43},  // rise code 4
        {0x23, 16, 0x33},     // the ramps item
        {0x23, 5, 0x05},      // fade code 5
        {0x05, 0xF000, 0x00}, // decay code 0
        {0x23, -1, -1},       // nothing chosen
    };
    for (const Case &c : cases)
        EXPECT_EQ(RampComboValue(c.old, c.item), c.want) << std::hex << c.old << " " << c.item;
}

TEST_F(DimmElementTest, LogCurveAtItsSegmentBordersAndScaled)
{
    // Levels outside 0 to 200 are held at the ends: -5 gives 0 and 250 gives the full value.
    // Scaled results round up: 773 of 800 at a full value of 1000 is 966.25 and gives 967. So
    // level 1 still gives 1 at a full value of 200.
    struct Case {
        int32_t level, full, want;
    } cases[] = {{0, 800, 0},      {1, 800, 1},   {17, 800, 1},    {18, 800, 2},    {71, 800, 9},
                 {72, 800, 10},    {75, 800, 11}, {199, 800, 773}, {200, 800, 800}, {250, 800, 800},
                 {199, 1000, 967}, {1, 200, 1},   {100, 100, 4},   {-5, 800, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(DimmLogCurveValue(c.level, c.full), c.want) << c.level << "/" << c.full;
}

TEST_F(DimmElementTest, VoltageTextsByFamilyAndModeBits)
{
    // Packs a word as DimmChannelTypeWord does: object type, device family, a byte of mode bits
    // and the display flags, from the highest byte down.
    auto word = [](uint32_t type, uint32_t family, uint32_t byte2, uint32_t flags) {
        return (type << 24) | (family << 16) | (byte2 << 8) | flags;
    };
    // Flag 1 shows the level, flag 2 the voltage and flag 8 puts ">>" between them. In the mode
    // byte 0x40 starts the range at 1 V and 0x80 selects the log curve. Level 100 with 0x40 on
    // family 0x25 is 1 + 9 x 100 / 200 = 5.5 V.
    struct Case {
        int32_t level;
        uint32_t word;
        const char *text;
    } cases[] = {
        {100, word(3, 0x25, 0x00, 2), "~5,0 V"},
        {100, word(3, 0x3F, 0x00, 2), "~5,5 V"},
        {0, word(3, 0x3F, 0x00, 2), "<0,5 V"},
        {0, word(3, 0x25, 0x00, 2), "~0,0 V"},
        {1, word(3, 0x3F, 0x40, 2), "1,0 V"},
        {200, word(3, 0x3F, 0x40, 2), "10,5 V"},
        {230, word(3, 0x3F, 0x00, 2), "10,0 V"},
        {100, word(3, 0x25, 0x40, 2), "~5,5 V"},         // 1-10 V
        {100, word(3, 0x25, 0x80, 2), "~0,3 V"},         // log curve: 26/800 x 10
        {100, word(3, 0x3F, 0xC0, 2), "~1,3 V"},         // log curve, 1-10.5 V: 26/800 x 9.5 + 1
        {100, word(3, 0x25, 0x00, 3), "50,0 %  ~5,0 V"}, // level first
        {100, word(3, 0x25, 0x00, 3 | 8), "50,0 %  >>   ~5,0 V"},
        {100, word(3, 0x2A, 0x00, 3), "50,0 %  "}, // other families: no voltage
        {100, word(4, 0x3A, 0x00, 1), "50,0 %"},   // DALI level channel: level only
        {100, word(3, 0x25, 0x00, 0), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DimmVoltageText(c.level, c.word), QString::fromUtf8(c.text)) << c.level << " " << std::hex << c.word;
}

TEST_F(DimmElementTest, ChannelTypeWordFromTheObject)
{
    auto d = Dimmer(0x3F8010, 0x600, 9, {"03800233000000"});
    // Type 03 from the configuration's byte 0, family 3F from the ID without its bit 15, 02 from
    // the configuration's byte 2, and the flags 3 as passed in.
    EXPECT_EQ(DimmChannelTypeWord(d->ObjectOfIndex(0), 3), 0x033F0203u);
    // Without an object only the flags remain, so the word carries no type and no family.
    EXPECT_EQ(DimmChannelTypeWord(nullptr, 3), 3u);
}

} // namespace
