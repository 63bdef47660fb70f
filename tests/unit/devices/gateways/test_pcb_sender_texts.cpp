// The IP gateway's channels as senders, as the catalogue makes the gateway: the texts of a link's
// sender side and of a received message name the emulator's sub-channel (button code, percent
// channel, data object), the sender panel offers the sub-channels as codes, and a new link gets
// the channel's defaults.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "devices/gateways/PCBElement.h"
#include "model/LinkRecord.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"
#include "model/SubChannel.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kGateway = 0xE00040;

class PCBSenderTest : public CatalogueTextsTest {
protected:
    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        gw = TZRF8InitElement::NewElement(kGateway, 0);
        ASSERT_NE(gw, nullptr);
        gw->Platny = true;
        gw->ArrayIdent = ElementList::Real;
        for (TZRF8Object *o = gw->Objects; o; o = o->Dalsi)
            if (o->Index >= 0 && o->Index < 4)
                ch[o->Index] = o;
        for (TZRF8Object *o : ch)
            ASSERT_NE(o, nullptr);
    }
    void TearDown() override
    {
        gw.reset();
        CatalogueTextsTest::TearDown();
    }

    std::unique_ptr<TZRF8Element> gw;
    TZRF8Object *ch[4] = {};
};

// A link record from a channel over its own 16-byte image: bytes 4 (condition) and 5-6 (code).
struct TRecord {
    TZRF8Mem mem;
    TZRF8TxRec rec;
    TRecord(const TZRF8Object &from, int32_t msgType, uint8_t b4, uint16_t code)
    {
        mem = MemFromHex("00000000000000000000000000000000", MemAlloc::FreeFF);
        rec.TxMem = &mem;
        rec.Delka = 16;
        const uint32_t id = uint32_t(from.ID) & 0xFFFFFF;
        const uint8_t bytes[7] = {uint8_t(id >> 16),  uint8_t(id >> 8), uint8_t(id), uint8_t(0xB0 | msgType), b4,
                                  uint8_t(code >> 8), uint8_t(code)};
        for (int i = 0; i < 7; ++i)
            rec.SetRecData(i, bytes[i]);
    }
};

} // namespace

TEST_F(PCBSenderTest, CatalogueMakesTheFourSenderChannels)
{
    EXPECT_NE(dynamic_cast<TZRF8ElementPCB *>(gw.get()), nullptr);
    const int32_t types[4] = {77, 104, 92, 25};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ch[i]->ObjType, types[i]) << i;
}

// The percent emulator and the transmitted-data object are link senders only while their
// configuration byte 1 has both bits 0x90 (the window sets them when the application has such
// objects); the destination and the keyboard always are.
TEST_F(PCBSenderTest, EmulatorsAreSendersOnlyWhileSwitchedOn)
{
    struct Case {
        int ch;
        std::vector<uint8_t> cfg;
        int32_t objType, msgType;
    } const cases[] = {
        {2, {92, 0xD8}, 92, 7},  {2, {92, 0x90}, 92, 7},   {2, {92, 0x80}, 0, -1},  {2, {92, 0x10}, 0, -1},
        {2, {92, 0x00}, 0, -1},  {2, {92}, 0, -1},         {3, {25, 0xD0}, 25, 14}, {3, {25, 0x00}, 0, -1},
        {0, {77, 0x00}, 77, 13}, {1, {104, 0x00}, 104, 1},
    };
    for (const Case &c : cases) {
        ch[c.ch]->MemConfig = c.cfg;
        EXPECT_EQ(gw->DejTyp(ch[c.ch], true), c.objType) << c.ch << " " << c.cfg.size();
        EXPECT_EQ(gw->DejTyp(ch[c.ch], false), c.msgType) << c.ch << " " << c.cfg.size();
    }
}

// The sender side of a link: a sub-channel whose code the link carries (bytes 5 and 6, high byte
// first) is named before the sensor text, and the sensor text's kind follows whether it is known.
TEST_F(PCBSenderTest, LinkTextsNameTheEmulatorsSubChannel)
{
    ch[1]->SetSubChannel(0x0103, 104, QStringLiteral("Hall"));
    ch[2]->SetSubChannel(5, 92, QStringLiteral("Scene"));
    ch[3]->MemConfig = {25, 0x90};
    ch[3]->SetSubChannel(0, 25, QStringLiteral("Meter"));
    const QString kbd = QStringLiteral("TRIP/KBEmulator/Sens/");
    const QString perc = QStringLiteral("TRIP/PercEmulator/Sens/");

    TRecord known(*ch[1], 1, 0x08, 0x0103), unknown(*ch[1], 1, 0x08, 0x0301);
    const QString knownText = gw->DejVstupPopis(ch[1], &known.rec);
    EXPECT_EQ(knownText, QStringLiteral("[Hall] ") + TUniSensDesc::DejVstupPopis(ch[1], &known.rec, 0x03024F01, kbd));
    EXPECT_FALSE(TUniSensDesc::DejVstupPopis(ch[1], &known.rec, 0x03024F01, kbd).isEmpty());
    // A code without a sub-channel (the bytes the other way round) gets no name and the other kind.
    EXPECT_EQ(gw->DejVstupPopis(ch[1], &unknown.rec),
              TUniSensDesc::DejVstupPopis(ch[1], &unknown.rec, 0x03424F01, kbd));

    TRecord p(*ch[2], 7, 0x00, 5), q(*ch[2], 7, 0x00, 6);
    EXPECT_EQ(gw->DejVstupPopis(ch[2], &p.rec),
              QStringLiteral("[Scene] ") + TUniSensDesc::DejVstupPopis(ch[2], &p.rec, 0x03008F07, perc));
    EXPECT_EQ(gw->DejVstupPopis(ch[2], &q.rec), TUniSensDesc::DejVstupPopis(ch[2], &q.rec, 0x03408F07, perc));

    // Transmitted data: always sub-channel 0, whatever code the link carries.
    TRecord d(*ch[3], 14, 0x00, 9);
    EXPECT_TRUE(gw->DejVstupPopis(ch[3], &d.rec).startsWith(QStringLiteral("[Meter] ")));
    ch[3]->DeleteSubChannel(0);
    EXPECT_EQ(gw->DejVstupPopis(ch[3], &d.rec), TUniSensDesc::DejVstupPopis(ch[3], &d.rec, 0x0313130E, QString()));

    TRecord dest(*ch[0], 0xD, 0, 0);
    EXPECT_EQ(gw->DejVstupPopis(ch[0], &dest.rec), QStringLiteral("<DestMsg>"));
    EXPECT_EQ(gw->DejVstupPopis(nullptr, &dest.rec), QStringLiteral("?"));
    TZRF8Object other(gw.get(), 9);
    other.ObjType = 1;
    EXPECT_EQ(gw->DejVstupPopis(&other, &dest.rec), QStringLiteral("?"));
}

// A received message: the keyboard's code is in bytes 7 and 8, the percent channel's in 10 and
// 11; a message too short to hold the code names nothing and reads nothing past its end.
TEST_F(PCBSenderTest, StateTextsNameTheSubChannelOfTheMessage)
{
    ch[1]->SetSubChannel(0x0203, 104, QStringLiteral("Hall"));
    ch[2]->SetSubChannel(0x0A0B, 92, QStringLiteral("Scene"));
    const QString kbd = QStringLiteral("TRIP/KBEmulator/Sens/");
    const QString perc = QStringLiteral("TRIP/PercEmulator/Sens/");
    const TBytes kbdMsg = {0x00, 0x01, 0x00, 0xE0, 0x00, 0x41, 0x08, 0x02, 0x03, 0x00, 0x00, 0x00};
    const TBytes percMsg = {0x00, 0x07, 0x00, 0xE0, 0x00, 0x42, 0x64, 0x00, 0x00, 0x00, 0x0A, 0x0B};

    EXPECT_EQ(gw->DejPopisStavuKanalu(ch[1], kbdMsg, int32_t(kbdMsg.size())),
              QStringLiteral("[Hall] ") +
                  TUniSensDesc::DejPopisStavuKanalu(ch[1], kbdMsg, int32_t(kbdMsg.size()), 0x03024F01, kbd));
    EXPECT_EQ(gw->DejPopisStavuKanalu(ch[2], percMsg, int32_t(percMsg.size())),
              QStringLiteral("[Scene] ") +
                  TUniSensDesc::DejPopisStavuKanalu(ch[2], percMsg, int32_t(percMsg.size()), 0x03408F07, perc));
    // The percent code is not read from the keyboard's bytes, nor the other way round.
    EXPECT_FALSE(gw->DejPopisStavuKanalu(ch[2], kbdMsg, int32_t(kbdMsg.size())).startsWith(QLatin1Char('[')));
    EXPECT_FALSE(gw->DejPopisStavuKanalu(ch[1], percMsg, int32_t(percMsg.size())).startsWith(QLatin1Char('[')));
    const TBytes shortMsg(kbdMsg.begin(), kbdMsg.begin() + 8);
    EXPECT_FALSE(gw->DejPopisStavuKanalu(ch[1], shortMsg, 8).startsWith(QLatin1Char('[')));
    EXPECT_FALSE(gw->DejPopisStavuKanalu(ch[1], kbdMsg, 8).startsWith(QLatin1Char('[')));
    EXPECT_EQ(gw->DejPopisStavuKanalu(ch[3], kbdMsg, 12), QStringLiteral("?"));
    EXPECT_EQ(gw->DejPopisStavuKanalu(nullptr, kbdMsg, 12), QStringLiteral("?"));
}

TEST_F(PCBSenderTest, SenderPanelSetupAndNewLinkDefaults)
{
    ch[1]->SetSubChannel(2, 105, QStringLiteral("Door"));
    ch[1]->SetSubChannel(19, 104, QStringLiteral("Gate"));
    struct Case {
        int ch;
        uint32_t word;
        const char *path;
    } const cases[] = {{0, 13, "xxTRIP/KBEmulator/Sens/"},
                       {1, 0x03420F01, "TRIP/KBEmulator/Sens/"},
                       {2, 0x03408F07, "TRIP/PercEmulator/Sens/"},
                       {3, 0x0313130E, ""}};
    for (const Case &c : cases) {
        TSensPanelSetup s;
        EXPECT_EQ(gw->SnimacPanelSetup(ch[c.ch], s), 1) << c.ch;
        EXPECT_EQ(s.SensType, c.word) << c.ch;
        EXPECT_EQ(s.LngPath, QString::fromLatin1(c.path)) << c.ch;
        EXPECT_EQ(s.Aspect100, 151);
    }
    // The keyboard's sub-channels are its codes: (sub-channel type << 16) + code, in code order.
    TSensPanelSetup kbd;
    gw->SnimacPanelSetup(ch[1], kbd);
    const std::vector<std::pair<QString, int32_t>> codes = {{QStringLiteral("Door"), (105 << 16) + 2},
                                                            {QStringLiteral("Gate"), (104 << 16) + 19}};
    EXPECT_EQ(kbd.CodeItems, codes);
    TZRF8Object other(gw.get(), 9);
    other.ObjType = 1;
    TSensPanelSetup none;
    EXPECT_EQ(gw->SnimacPanelSetup(&other, none), -1);
    EXPECT_EQ(gw->SnimacPanelSetup(nullptr, none), -1);

    // Without a panel a new link takes the channel's defaults: its ID and message type.
    TRecord r(*ch[1], 0, 0xFF, 0xFFFF);
    EXPECT_EQ(gw->ZapisSnimacData(ch[1], &r.rec), 1);
    EXPECT_EQ(r.rec.GetID(), ch[1]->ID & 0xFFFFFF);
    EXPECT_EQ(r.rec.GetMsgType(), 1);
    // Nothing to write is not reported as written.
    EXPECT_EQ(gw->ZapisSnimacData(ch[1], nullptr), -1);
}
