// The pulse counter without a window: typed multipliers and counts (zero terms and counts beyond
// 32 bits refused, quantities converted in double precision), the set command, the presets with
// their locks and names, the configuration controls on the shadow, the state page's values and
// what OK writes.
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devices/sensors/CounterSetupModel.h"
#include "devices/sensors/TCntElement.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/SensPanelModel.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

class CounterTest : public ElementTextsTest {
protected:
    void SetUp() override
    {
        ElementTextsTest::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        ElementTextsTest::TearDown();
    }

    // A counter with both inputs configured as the factory preset leaves them (object 0 counts
    // its own input, object 1 is a contact), read, online.
    static std::unique_ptr<TZRF8ElementCounter> MakeCounter()
    {
        auto e = std::make_unique<TZRF8ElementCounter>();
        e->ID = 0x8D0010;
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->IDNum = 2;
        e->ObjNum = 2;
        e->CheckObjectCount(true, true, false);
        e->ObjectOfIndex(0)->MemConfig = HexBytes("55D4D10000803F000C");
        e->ObjectOfIndex(1)->MemConfig = HexBytes("55D4C50000803F000C");
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            o->ObjType = 0x55;
            o->MemConfigState = MemState::Read;
            o->MemStateState = MemState::Read;
        }
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        e->MemOBJName.Mem.assign(96, 0);
        e->MemOBJName.Length = 96;
        e->MemOBJName.State = MemState::Read;
        return e;
    }
    static uint32_t Bits(float f)
    {
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }
};

TEST_F(CounterTest, TypedMultipliersAndTheirTexts)
{
    const struct {
        const char *typed;
        std::optional<float> m;
        const char *shown;
    } cases[] = {
        {"1000:1", -1000.0f, "1000 : 1"}, {"0.5", 2.0f, "1 : 2"},    {"2:3", 1.5f, "1 : 1.5"},
        {" 4 : 1 ", -4.0f, "4 : 1"},      {"1", 1.0f, "1 : 1"},      {"10,5:21", 2.0f, "1 : 2"},
        {"0", std::nullopt, ""},          {"0:5", std::nullopt, ""}, {"5:0", std::nullopt, ""},
        {"-2:1", std::nullopt, ""},       {"", std::nullopt, ""},
    };
    for (const auto &c : cases) {
        const std::optional<float> m = Counter::ParseMultiplier(QString::fromLatin1(c.typed));
        ASSERT_EQ(m.has_value(), c.m.has_value()) << c.typed;
        if (m) {
            EXPECT_FLOAT_EQ(*m, *c.m) << c.typed;
            EXPECT_EQ(Counter::MultiplierText(*m).toStdString(), c.shown) << c.typed;
        }
    }
}

TEST_F(CounterTest, CountsFromTypedQuantitiesAndCounts)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char *typed;
        float m;
        std::optional<uint32_t> count;
    } quantities[] = {
        {"5", -1000.0f, 5000u},        // quantity = count / 1000
        {"3", 1.5f, 2u},               // quantity = count x 1.5
        {"16777217", 1.0f, 16777217u}, // 2^24 + 1: exact, not the float's 2^24
        {"4294967295", 1.0f, 4294967295u},
        {"4294967296", 1.0f, std::nullopt}, // 2^32 does not fit the counter
        {"2.5", 1.0f, 2u},                  // halves to even
        {"3.5", 1.0f, 4u},
        {"-1", 1.0f, std::nullopt},
        {"x", 1.0f, std::nullopt},
        {"5", 0.0f, std::nullopt},
        {"5", inf, std::nullopt},
        {"5", nan, std::nullopt},
    };
    for (const auto &c : quantities) {
        const std::optional<uint32_t> n = Counter::QuantityToCount(QString::fromLatin1(c.typed), c.m);
        ASSERT_EQ(n.has_value(), c.count.has_value()) << c.typed << " m=" << c.m;
        if (n) {
            EXPECT_EQ(*n, *c.count) << c.typed;
        }
    }
    const struct {
        const char *typed;
        std::optional<uint32_t> count;
    } counts[] = {
        {"0", 0u},
        {"305419896", 305419896u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"-3", std::nullopt},
        {"12.5", 12u},
        {"abc", std::nullopt},
    };
    for (const auto &c : counts) {
        const std::optional<uint32_t> n = Counter::ParseCount(QString::fromLatin1(c.typed));
        ASSERT_EQ(n.has_value(), c.count.has_value()) << c.typed;
        if (n) {
            EXPECT_EQ(*n, *c.count) << c.typed;
        }
    }
}

TEST_F(CounterTest, SetCommandGoesIntoTheObject)
{
    auto e = MakeCounter();
    TTCntSetupModel m(e.get(), true);
    EXPECT_EQ(Counter::SetCountCommand(0x12345678), HexBytes("0AC00012345678EDCBA987"));
    ASSERT_TRUE(m.SetCount(1, 305419896));
    EXPECT_EQ(e->ObjectOfIndex(1)->CMD, HexBytes("0AC00012345678EDCBA987"));
    EXPECT_EQ(e->ObjectOfIndex(1)->MemStateState, 64);
}

TEST_F(CounterTest, SensorTypeWordAndMessageTypeByMode)
{
    const struct {
        const char *config;
        uint32_t word;
        int32_t msgType;
    } cases[] = {
        {"55D4C50000803F000C", 0x02020C02, 2},  // contact
        {"55D4D10000803F000C", 0x02020C05, 5},  // counter, sends the count
        {"55D4E500007AC43403", 0x02020306, 6},  // counter, sends the quantity
        {"55D4C10000803F000C", 0x00000C00, -1}, // off
        {"55D4C9", 0, 0},                       // mode 2, too short for the word
        {"56D4D10000803F000C", 0, -1},          // another object type
    };
    auto e = MakeCounter();
    for (const auto &c : cases) {
        const TBytes cfg = HexBytes(c.config);
        EXPECT_EQ(Counter::SensorTypeWord(cfg), c.word) << c.config;
        e->ObjectOfIndex(0)->MemConfig = cfg;
        EXPECT_EQ(e->DejTyp(e->ObjectOfIndex(0), false), c.msgType) << c.config;
    }
}

TEST_F(CounterTest, TwoTariffPresetNamesEmptyChannelsLocksAllAndIsWrittenOnOk)
{
    auto e = MakeCounter();
    TTCntSetupModel m(e.get(), true);
    ASSERT_TRUE(m.DefLabel[0]);
    ASSERT_TRUE(m.ApplyPreset(0xFF31));
    EXPECT_EQ(m.ChannelNames[0], QStringLiteral("T1"));
    EXPECT_EQ(m.ChannelNames[1], QStringLiteral("T2"));
    EXPECT_EQ(m.Locks(0), 0xF);
    EXPECT_EQ(m.Locks(1), 0xF);
    EXPECT_EQ(m.Mode(0), 9);
    EXPECT_EQ(m.Mode(1), 15);
    EXPECT_FLOAT_EQ(m.Multiplier(0), -1000.0f);
    EXPECT_EQ(m.PrefixValue(0), 0x20);
    EXPECT_EQ(m.UnitValue(0), 20); // kWh
    m.Apply();
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, HexBytes("55D4E500007AC43403"));
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, HexBytes("55D4FD00007AC4340C"));
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->MemBase.Mem[38], 0x31);
    EXPECT_EQ(e->MemBase.Mem[39], 0xFF);
    EXPECT_EQ(e->Nazev(0, false), QStringLiteral("T1"));

    // A channel the user named keeps its name; the factory preset clears both names and unlocks.
    TTCntSetupModel named(e.get(), true);
    named.SetChannelName(0, QStringLiteral("Meter"));
    ASSERT_TRUE(named.ApplyPreset(0x0F40));
    EXPECT_EQ(named.ChannelNames[0], QStringLiteral("Meter"));
    EXPECT_EQ(named.Locks(0), 0xF);
    EXPECT_EQ(named.Locks(1), 0x0);
    ASSERT_TRUE(named.ApplyPreset(255));
    EXPECT_TRUE(named.ChannelNames[0].isEmpty());
    EXPECT_EQ(named.ShadowWizard, 0);
    EXPECT_FALSE(named.ApplyPreset(0x1234));
}

TEST_F(CounterTest, ControlsChangeOnlyTheirBits)
{
    auto e = MakeCounter();
    TTCntSetupModel m(e.get(), true);
    EXPECT_EQ(m.ModeValue(0), 4);
    EXPECT_EQ(m.ModeValue(1), 1);
    EXPECT_EQ(m.ConditionValue(1), -1);
    EXPECT_EQ(m.TransmissionValue(0), 0xC0 + 16);
    // Contact to counting the other input: mode 4 first, then bit 1.
    m.SetModeValue(1, 6);
    EXPECT_EQ(m.Mode(1), 6);
    EXPECT_EQ(m.ConditionInput(1), 2);
    m.SetConditionValue(1, 8);
    m.SetSendValue(1, 1);
    EXPECT_EQ(m.Mode(1), 11);
    EXPECT_TRUE(m.MultiplierVisible(1));
    EXPECT_TRUE(m.SetTypedMultiplier(1, QStringLiteral("4000:1")));
    EXPECT_FALSE(m.SetTypedMultiplier(1, QStringLiteral("0:5")));
    EXPECT_FLOAT_EQ(m.Multiplier(1), -4000.0f);
    m.SetPrefixValue(1, 0x20);
    m.SetUnitValue(1, 22);
    m.SetTransmissionValue(1, 80);
    m.SetRepeat(1, false);
    m.SetAck(1, true);
    EXPECT_TRUE(m.ChangeObjConfig);
    m.Apply();
    // Byte 1: bits 7-5 and 1-0 kept, 4 on, 3 ack, 2 repeat off; byte 2 bits 1-0 kept.
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, HexBytes("55D86D00007AC5360C"));
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, HexBytes("55D4D10000803F000C"));
    // Transmission off clears bit 4 only; the combo then shows it off.
    TTCntSetupModel again(e.get(), true);
    again.SetTransmissionValue(1, 0);
    EXPECT_EQ(again.TransmissionValue(1), 0);
    EXPECT_EQ(again.Row(1).At(1), 0xC8);
}

TEST_F(CounterTest, StatePageAndSetButtons)
{
    auto e = MakeCounter();
    TZRF8Object *o0 = e->ObjectOfIndex(0);
    o0->MemState = HexBytes("44000004D2150000 04D2"); // passive, counting, quantity = count 1234
    e->ObjectOfIndex(1)->MemState = HexBytes("08");   // too short
    TTCntSetupModel m(e.get(), true);
    TTCntSetupModel::TStateView v = m.StateView(0);
    ASSERT_TRUE(v.HasState);
    EXPECT_EQ(v.Input, TTCntSetupModel::TInputState::Passive);
    EXPECT_TRUE(v.Counting);
    EXPECT_EQ(v.Count, 1234u);
    EXPECT_EQ(v.Quantity, QStringLiteral("1234"));
    EXPECT_TRUE(v.SetCountEnabled);
    EXPECT_TRUE(v.SetQuantityEnabled);
    EXPECT_FALSE(m.StateView(1).HasState);

    // A quantity that is not the count is the float's value.
    const uint32_t q = Bits(1.234f);
    o0->MemState = {0x48, uint8_t(q >> 24), uint8_t(q >> 16), uint8_t(q >> 8), uint8_t(q), 0x34, 0, 0, 4, 0xD2};
    v = m.StateView(0);
    EXPECT_EQ(v.Input, TTCntSetupModel::TInputState::Active);
    EXPECT_EQ(v.Quantity, QStringLiteral("1.234"));

    // A changed configuration blocks setting the quantity, not the count; offline blocks both.
    m.SetRepeat(0, false);
    EXPECT_TRUE(m.StateView(0).SetCountEnabled);
    EXPECT_FALSE(m.StateView(0).SetQuantityEnabled);
    EXPECT_FALSE(m.StateView(1).SetQuantityEnabled);
    TTCntSetupModel offline(e.get(), false);
    EXPECT_FALSE(offline.StateView(0).SetCountEnabled);

    // In quantity mode a multiplier of 0 cannot convert a quantity.
    o0->MemConfig = HexBytes("55D4D50000000000 0C");
    TTCntSetupModel zero(e.get(), true);
    EXPECT_TRUE(zero.StateView(0).SetCountEnabled);
    EXPECT_FALSE(zero.StateView(0).SetQuantityEnabled);
    EXPECT_FALSE(zero.CountForQuantity(0, QStringLiteral("5")).has_value());
}

TEST_F(CounterTest, OkWritesByte27RetransmissionAndPresetWord)
{
    auto e = MakeCounter();
    e->MemBase.Mem[27] = 0x49; // visible, manual programming off, manual control on
    e->MemBase.Mem[29] = 0x82;
    TTCntSetupModel m(e.get(), true);
    EXPECT_FALSE(m.Base.ManProg);
    EXPECT_TRUE(m.Base.ManControl);
    EXPECT_FALSE(m.RetrActive());
    m.SetManProg(true);
    m.SetSearchIndex(2);
    m.SetRetrActive(true);
    m.SetRetrItem(0x20000 | (5 << 5) | (1 << 3) | 2); // group 5, second retransmitter
    m.Apply();
    EXPECT_EQ(e->MemBase.Mem[27], 0xC5);
    EXPECT_EQ(e->MemBase.Mem[29], 0x42);
    EXPECT_EQ(e->MemBase.Mem[30], 0x00);
    EXPECT_EQ(e->MemBase.Mem[31], 0xAA);
    EXPECT_EQ(e->MemBase.State, MemState::Changed);
    // Nothing of the objects changed: their configurations stay as read.
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);
}

TEST_F(CounterTest, SetupOpensThroughTheWindowService)
{
    auto e = MakeCounter();
    bool shown = false;
    SetSetupWindowOpener(QStringLiteral("TTCntSetupForm"), [&](TZRF8Element &p, bool, int32_t) {
        shown = &p == e.get();
        return 1;
    });
    EXPECT_EQ(OpenDeviceSetup(e.get(), false, -1), 1);
    EXPECT_TRUE(shown);
    SetSetupWindowOpener(QStringLiteral("TTCntSetupForm"), nullptr);
}

TEST_F(CounterTest, CatalogueRowGivesTwoInputsAsTheFactoryPresetLeavesThem)
{
    QTemporaryDir empty;
    InstallDeviceCatalogue();
    AppPaths::SetProgramFolder(empty.path());
    AppPaths::SetDataFolder(empty.path());
    TZRF8InitElement::FillInitElements();
    {
        auto e = TZRF8InitElement::NewElement(0x8D0010, 0);
        ASSERT_NE(dynamic_cast<TZRF8ElementCounter *>(e.get()), nullptr);
        ASSERT_EQ(e->ObjNum, 2);
        EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, HexBytes("55D4D10000803F000C"));
        EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, HexBytes("55D4C50000803F000C"));
        EXPECT_EQ(e->DejTyp(e->ObjectOfIndex(0), false), 5);
        EXPECT_EQ(e->DejTyp(e->ObjectOfIndex(1), false), 2);
        EXPECT_GE(e->MemBase.Usable(), 40);
    }
    TZRF8InitElement::ClearInitElements();
    TZRF8InitElement::SetBuiltInFiller(nullptr);
    TZRF8InitElement::SetFallbackRowFinder(nullptr);
    TZRF8InitElement::SetElementFactory(nullptr);
    TZRF8InitElement::SetTypeNameMaker(nullptr);
    TZRF8InitElement::SetAfterFill(nullptr);
    SetDeviceNameLookup(nullptr);
    ClearDeviceNames();
    AppPaths::SetProgramFolder(QString());
    AppPaths::SetDataFolder(QString());
}

} // namespace

TEST_F(CounterTest, InputsDescribeThemselvesAsLinkSources)
{
    // Each input's own language prefix names its side of a link (the document's common texts
    // stand in for what an input's prefix lacks); a received state is told with the common
    // texts and the input flags the message carries, the input itself first.
    auto owned = std::make_unique<pugi::xml_document>();
    pugi::xml_document &doc = *owned;
    ASSERT_TRUE(doc.load_string(kElementTextsDoc));
    pugi::xml_node cnt = doc.document_element().append_child("T2CNT");
    for (const char *in : {"SensIn1", "SensIn2"})
        cnt.append_child(in).append_child("BS").append_child("CSOn1").text().set(
            (std::string("<") + in + "On>").c_str());
    pugi::xml_node types = doc.document_element().child("OBJTypes");
    types.append_child("OBJType41info").text().set("<Contact input>");
    types.append_child("OBJType55info").text().set("<Counter input>");
    LngSetDocument(std::move(owned));
    auto e = MakeCounter(); // input 1 counts, input 2 is a contact
    EXPECT_EQ(e->Nazev(256, true), QStringLiteral("<Counter input>"));
    EXPECT_EQ(e->Nazev(257, true), QStringLiteral("<Contact input>"));

    TZRF8Mem mem = MemFromHex("00000000000000000000000000000000", MemAlloc::FreeFF);
    TZRF8TxRec rec;
    rec.TxMem = &mem;
    rec.Delka = 16;
    const struct {
        int32_t input;
        const char *sender, *state;
    } cases[] = {
        {0, "<SensIn1On>,<On2>,<Off1>,<Off2>", " {IN1=short,IN2=OFF,}"},
        {1, "<SensIn2On>,<On2>,<Off1>,<Off2>", " {IN2=short,IN1=OFF,}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        TZRF8Object *in = e->ObjectOfIndex(c.input);
        in->MemConfig = HexBytes("55D4C50000803F000C"); // a contact
        mem.Mem.assign(16, 0);
        mem.Mem[3] = 0x10; // the acknowledge flag a new link must not keep
        ASSERT_EQ(e->ZapisSnimacData(in, &rec), 1);
        EXPECT_EQ(rec.GetMsgType(), 2);
        EXPECT_EQ(rec.GetRecData(3, 0xFF) & 0x10, 0);
        EXPECT_EQ(e->DejVstupPopis(in, &rec), QString::fromLatin1(c.sender));
        TBytes msg(20, 0);
        msg[0] = 7;
        msg[1] = 2;
        msg[6] = 0x09; // short circuit on the own input, the other one off
        EXPECT_TRUE(e->DejPopisStavuKanalu(in, msg, 7).endsWith(QString::fromLatin1(c.state)))
            << e->DejPopisStavuKanalu(in, msg, 7).toStdString();
    }
    EXPECT_EQ(e->DejPopisStavuKanalu(e->ObjectOfIndex(0), TBytes{7, 2, 0, 0, 0, 0, 0x08, 0, 0, 0}, 7),
              QStringLiteral("<On1> {IN1=short,}"));
    // The sender panel shows the unit of the input's configuration.
    TZRF8Object *in1 = e->ObjectOfIndex(0);
    in1->MemConfig = HexBytes("55D4E500007AC43403"); // kWh, the quantity sent
    TSensPanelSetup setup;
    ASSERT_EQ(e->SnimacPanelSetup(in1, setup), 1);
    EXPECT_EQ(setup.SensType, 0x02020306u);
    EXPECT_EQ(setup.LngPath, QStringLiteral("T2CNT/SensIn1/"));
    EXPECT_EQ(setup.UnitCaption, QStringLiteral("kWh"));
    // Objects of another type are not the kind's inputs.
    in1->MemConfig = HexBytes("56D4D10000803F000C");
    EXPECT_EQ(e->DejVstupPopis(in1, &rec), QStringLiteral("?"));
    EXPECT_EQ(e->DejPopisStavuKanalu(in1, TBytes(20, 0), 7), QStringLiteral("?"));
    EXPECT_EQ(e->SnimacPanelSetup(in1, setup), -1);
}
