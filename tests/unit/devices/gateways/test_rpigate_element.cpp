// The single-board gateway's element as the catalogue makes it: its channels' names and kinds, the
// name kept in the project, the sender texts of its emulators' codes, and the two sender families
// that borrow the class without a window.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devices/gateways/RPIGateElement.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixture keeps no gateway of its own: the tests need elements of three different IDs, and a
// fresh one each time stops names and sub-channels from leaking between them.
class RPIGateElementTest : public CatalogueTextsTest {
protected:
    // Returns null when the factory makes nothing for the ID. The channels that ObjectOfIndex
    // hands out belong to the element, so they must not be used once the returned pointer is gone.
    static std::unique_ptr<TZRF8Element> Make(int32_t id)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        if (e) {
            e->Platny = true;
            e->ArrayIdent = ElementList::Real;
        }
        return e;
    }
};

// A link record of a receiver whose sender is the channel, with the code in bytes 5 and 6.
struct TLink {
    // rec points at mem inside the same struct, so a TLink must stay where it was built: the rec
    // of a copy would still write into the first one's bytes.
    TZRF8Mem mem;
    TZRF8TxRec rec;
    TLink(const TZRF8Object *sender, int32_t code)
    {
        mem = MemFromHex("00000000000000000000000000000000", MemAlloc::FreeFF);
        rec.TxMem = &mem;
        rec.Delka = 16;
        const uint32_t id = uint32_t(sender->ID);
        // The ID goes in high byte first. For an ID of 0x140021 the second call passes 0x1400, so
        // SetRecData has to keep just the low eight bits.
        rec.SetRecData(0, int32_t(id >> 16));
        rec.SetRecData(1, int32_t(id >> 8));
        rec.SetRecData(2, int32_t(id));
        // The low four bits are the message type. It is 1 here even for the percent emulator,
        // whose own type is 7; the expected texts are built from the same record, so the
        // difference cancels out.
        rec.SetRecData(3, 0x80 | 1);
        rec.SetRecData(5, code >> 8);
        rec.SetRecData(6, code & 0xFF);
    }
};

} // namespace

TEST_F(RPIGateElementTest, CatalogueMakesTheGatewayWithItsThreeSenders)
{
    for (int32_t id : {0x140020, 0x100030, 0xED0040}) {
        auto e = Make(id);
        ASSERT_TRUE(e) << std::hex << id;
        EXPECT_EQ(e->ElementClassType, ectRPIGate);
        EXPECT_NE(dynamic_cast<TZRF8ElementRPIGate *>(e.get()), nullptr);
        EXPECT_TRUE(e->IsTxOnly()) << std::hex << id;
        ASSERT_EQ(e->ObjNum, 3);
        // The later tests rely on this order when they take channel 0 as the destination, 1 as the
        // keyboard and 2 as the percent emulator.
        const int32_t types[3] = {77, 104, 92};
        for (int32_t i = 0; i < 3; ++i) {
            TZRF8Object *o = e->ObjectOfIndex(i);
            ASSERT_TRUE(o);
            EXPECT_EQ(o->ObjType, types[i]);
        }
    }
}

TEST_F(RPIGateElementTest, NamesAndChannelKinds)
{
    auto gw = Make(0x140020);
    ASSERT_TRUE(gw);
    gw->NastavNazev(-1, QStringLiteral("Gate"));
    // Labels 0 to 2 are channels, and adding 256 asks for the same channel without the device name
    // in front: 1 gives "Gate - " and the kind, 257 = 256 + 1 the kind alone. 259 would be channel
    // 3, which does not exist, so it yields a question mark. -1 is the device's own name, and 63
    // gives what the base class returns.
    struct Case {
        int32_t label;
        bool preAuto;
        QString expected;
    } const cases[] = {
        {0, false, LngText(QStringLiteral("TRIP/Info/ObjTypeDest"))},
        {1, true, QStringLiteral("Gate - ") + LngText(QStringLiteral("TRIP/Info/ObjTypeKB"))},
        {257, true, LngText(QStringLiteral("TRIP/Info/ObjTypeKB"))},
        {258, false, LngText(QStringLiteral("TRIP/Info/ObjTypeEPercent"))},
        {64, false, QStringLiteral("?")},
        {254, false, QStringLiteral("?")},
        {259, false, QStringLiteral("?")},
        {-1, false, QStringLiteral("Gate")},
        {63, false, gw->TZRF8Element::Nazev(63, false)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gw->Nazev(c.label, false, false, c.preAuto), c.expected) << c.label;

    // The name stays in the project: a later upload does not write it.
    gw->MemOBJName.State = MemState::Changed;
    // A channel label is refused with -1 and leaves the state alone, while the device label -1
    // below moves it to Read.
    EXPECT_EQ(gw->NastavNazev(0, QStringLiteral("x")), -1);
    EXPECT_EQ(gw->MemOBJName.State, MemState::Changed);
    gw->NastavNazev(-1, QStringLiteral("Gate 2"));
    EXPECT_EQ(gw->MemOBJName.State, MemState::Read);
    EXPECT_EQ(gw->Nazev(-1, false), QStringLiteral("Gate 2"));
    TZRF8Place place;
    place.Enabled = true;
    place.Room = 4;
    // Set back to Changed so that the Read checked below can come just from NastavUmisteni.
    gw->MemOBJName.State = MemState::Changed;
    gw->NastavUmisteni(2, place);
    EXPECT_EQ(gw->MemOBJName.State, MemState::Read);
    EXPECT_EQ(gw->GetUmisteni(1, true)->Room, 4); // every label reads the device's place

    TZRF8Object *dest = gw->ObjectOfIndex(0), *kb = gw->ObjectOfIndex(1), *perc = gw->ObjectOfIndex(2);
    EXPECT_EQ(gw->DejTyp(nullptr, true), -1);
    EXPECT_EQ(gw->DejTyp(dest, true), 77);
    EXPECT_EQ(gw->DejTyp(dest, false), 13);
    EXPECT_EQ(gw->DejTyp(kb, true), 104);
    EXPECT_EQ(gw->DejTyp(kb, false), 1);
    // Byte 1 needs both bits of 0x90. 0x80 lacks 0x10, so the emulator then reports object type 0
    // and message type -1 instead of 92 and 7.
    perc->MemConfig = {92, 0x90};
    EXPECT_EQ(gw->DejTyp(perc, true), 92);
    EXPECT_EQ(gw->DejTyp(perc, false), 7);
    perc->MemConfig = {92, 0x80};
    EXPECT_EQ(gw->DejTyp(perc, true), 0);
    EXPECT_EQ(gw->DejTyp(perc, false), -1);
}

TEST_F(RPIGateElementTest, SenderTextsNameTheEmulatorsCodes)
{
    auto gw = Make(0x140020);
    ASSERT_TRUE(gw);
    TZRF8Object *dest = gw->ObjectOfIndex(0), *kb = gw->ObjectOfIndex(1), *perc = gw->ObjectOfIndex(2);
    kb->SetSubChannel(0x0102, 1, QStringLiteral("Scene"));
    perc->SetSubChannel(0x0007, 2, QStringLiteral("Blinds"));
    const QString kbPath = QStringLiteral("TRIP/KBEmulator/Sens/");
    const QString percPath = QStringLiteral("TRIP/PercEmulator/Sens/");

    TLink known(kb, 0x0102), unknown(kb, 0x0103);
    // The expected text comes from TUniSensDesc on the same record, so what is tested is the
    // bracketed name, the path and the kind word. The word for an unknown code differs by the bit
    // 0x00400000: 0x03424F01 against 0x03024F01.
    EXPECT_EQ(gw->DejVstupPopis(kb, &known.rec),
              QStringLiteral("[Scene] ") + TUniSensDesc::DejVstupPopis(kb, &known.rec, 0x03024F01, kbPath));
    EXPECT_EQ(gw->DejVstupPopis(kb, &unknown.rec), TUniSensDesc::DejVstupPopis(kb, &unknown.rec, 0x03424F01, kbPath));
    TLink pKnown(perc, 7), pUnknown(perc, 8);
    EXPECT_EQ(gw->DejVstupPopis(perc, &pKnown.rec),
              QStringLiteral("[Blinds] ") + TUniSensDesc::DejVstupPopis(perc, &pKnown.rec, 0x03008F07, percPath));
    EXPECT_EQ(gw->DejVstupPopis(perc, &pUnknown.rec),
              TUniSensDesc::DejVstupPopis(perc, &pUnknown.rec, 0x03408F07, percPath));
    TLink d(dest, 0);
    EXPECT_EQ(gw->DejVstupPopis(dest, &d.rec), QStringLiteral("<DestMsg>"));

    // A received state: the keyboard's code in data bytes 7-8, the percent emulator's in 10-11.
    TBytes kbMsg(12, 0);
    kbMsg[7] = 0x01;
    kbMsg[8] = 0x02;
    EXPECT_EQ(gw->DejPopisStavuKanalu(kb, kbMsg, 12),
              QStringLiteral("[Scene] ") + TUniSensDesc::DejPopisStavuKanalu(kb, kbMsg, 12, 0x03024F01, kbPath));
    TBytes pMsg(12, 0);
    pMsg[11] = 7;
    // Unlike the link text, the state text uses 0x03408F07 for a known code too, so with code 9
    // below just the bracketed name disappears.
    EXPECT_EQ(gw->DejPopisStavuKanalu(perc, pMsg, 12),
              QStringLiteral("[Blinds] ") + TUniSensDesc::DejPopisStavuKanalu(perc, pMsg, 12, 0x03408F07, percPath));
    pMsg[11] = 9;
    EXPECT_EQ(gw->DejPopisStavuKanalu(perc, pMsg, 12),
              TUniSensDesc::DejPopisStavuKanalu(perc, pMsg, 12, 0x03408F07, percPath));

    // The link editor's sender panel lists the emulator's codes with their kinds.
    TSensPanelSetup setup;
    EXPECT_EQ(gw->SnimacPanelSetup(kb, setup), 1);
    EXPECT_EQ(setup.SensType, 0x03420F01u);
    EXPECT_EQ(setup.LngPath, kbPath);
    ASSERT_EQ(setup.CodeItems.size(), 1u);
    EXPECT_EQ(setup.CodeItems[0].first, QStringLiteral("Scene"));
    // This is (1 << 16) + 0x0102: the sub-channel's type 1 sits above its 16-bit code.
    EXPECT_EQ(setup.CodeItems[0].second, 0x10102);
    EXPECT_EQ(setup.Aspect100, 100);
    TSensPanelSetup none;
    TZRF8Object other(gw.get(), 5);
    other.ObjType = 1;
    EXPECT_EQ(gw->SnimacPanelSetup(&other, none), -1);

    // Without a panel a new link gets the sender's defaults.
    TLink fresh(kb, 0);
    EXPECT_EQ(gw->ZapisSnimacData(kb, &fresh.rec), 1);
    TLink expected(kb, 0);
    TUniSensDesc::TxRecNew(kb, &expected.rec);
    EXPECT_EQ(fresh.mem.Mem, expected.mem.Mem);
}

// The sender families 0x10 and 0xED never open the window; the gateway asks the window service.
TEST_F(RPIGateElementTest, OnlyTheGatewayOpensItsWindow)
{
    int32_t opened = 0;
    // The opener captures the local counter by reference, so it has to be unregistered before this
    // test returns.
    SetSetupWindowOpener(QStringLiteral("TRPiGateSetupForm"), [&](TZRF8Element &, bool, int32_t) {
        ++opened;
        return 1;
    });
    for (int32_t id : {0x100030, 0xED0040}) {
        auto e = Make(id);
        // 2 comes back without the opener being called, although it is registered by then. For the
        // gateway the result is the opener's own 1, or 0 when none is registered.
        EXPECT_EQ(e->Nastaveni(false, -1), 2);
        EXPECT_FALSE(HasDeviceSetupWindow(e.get()));
    }
    EXPECT_EQ(opened, 0);
    auto gw = Make(0x140020);
    EXPECT_TRUE(HasDeviceSetupWindow(gw.get()));
    EXPECT_EQ(gw->Nastaveni(false, -1), 1);
    EXPECT_EQ(opened, 1);
    SetSetupWindowOpener(QStringLiteral("TRPiGateSetupForm"), nullptr);
    EXPECT_FALSE(HasDeviceSetupWindow(gw.get()));
    EXPECT_EQ(gw->Nastaveni(false, -1), 0);
}
