// The transmitter element classes as the catalogue makes them: object and message types, the
// sender part of a new link, the sender texts, names and places.
#include "tests/unit/devices/catalogue_test_util.h"
#include "TestPrint.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/sensors/ButtonElement.h"
#include "devices/sensors/TKeyboardElement.h"
#include "devices/sensors/TRJVBBElement.h"
#include "devices/sensors/Tk4x8Element.h"
#include "model/LinkRecord.h"
#include "model/SensPanelModel.h"
#include "unit/element_texts_util.h"
#include "model/SubChannel.h"
#include "unit/model_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The real catalogue with its built-in table and the test language document.
class TransmitterTest : public CatalogueTextsTest {
protected:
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

// A link record over its own 16-byte image, owned by receiver (may be null).
struct TRecord {
    TZRF8Mem mem;
    TZRF8TxRec rec;
    explicit TRecord(TZRF8Element *receiver = nullptr)
    {
        mem = MemFromHex("00000000000000000000000000000000", MemAlloc::FreeFF);
        rec.TxMem = &mem;
        rec.Delka = 16;
        rec.Prvek = receiver;
    }
    QString Sender() const
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mem.Mem.data()), 7).toHex().toUpper());
    }
};

QString IdHex(int32_t id) { return QStringLiteral("%1").arg(id & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

} // namespace

// Every transmitter kind of the built-in catalogue: the types of a channel, the sender part of a
// new link without a panel (after the kind's own adjustments) and the text of that link.
TEST_F(TransmitterTest, ChannelTypesNewLinksAndTextsOfEveryKind)
{
    const struct {
        int32_t id;
        int32_t index;
        int32_t objType;
        int32_t msgType;
        const char *bytes36; // bytes 3 to 6 of the new link
        const char *text;
    } cases[] = {
        // buttons: no acknowledge without bit 24, an empty state mask
        {0x400010, 0, 96, 0, "A0 00 FF FF", "<None>"},
        {0x410010, 0, 98, 0, "A0 00 FF FF", "<None>"},
        {0x600010, 0, 96, 0, "B0 00 FF FF", "<None>"}, // word 0x03.. keeps the acknowledge flag
        {0x6D0010, 2, 98, 0, "A0 00 FF FF", "<None>"},
        {0x737010, 0, 99, 0, "A0 00 FF FF", "<None>"},
        // four-group transmitter: the group code of the channel in byte 6
        {0x740010, 0, 106, 1, "B1 00 00 A1", "[A1] <None>"},
        {0x740012, 2, 106, 1, "B1 00 00 C1", "[C1] <None>"},
        // glass panel of variant 0: byte 4 keeps bits 7-2
        {0xB40000, 0, 98, 0, "A0 0C FF FF", "<Both>"},
        // keypad in multi-button mode (the catalogue's 6A)
        {0x750010, 0, 0x6A, 1, "B1 00 00 00", "[0] + <None>"},
        // two-channel transmitter: both channels, then a channel's switch states
        {0x880010, 0, 98, 0, "A0 00 FF FF", "<None>"},
        {0x880010, 1, 65, 2, "A2 00 FF FF", ""},
        // motion
        {0x900010, 0, 66, 2, "A2 00 FF FF", ""},
        // temperature, humidity, humidity regulator
        {0x800010, 0, 80, 6, "A6 00 00 00", "<Value>"},
        {0x800010, 1, 81, 6, "A6 00 00 00", "<Value>"},
        {0x800010, 2, 68, 2, "A2 00 FF FF", ""},
        // flood and its temperature
        {0x890010, 0, 65, 2, "A2 00 FF FF", ""},
        {0x890010, 1, 80, 6, "A6 00 00 00", "<Value>"},
        // CO2, CO2 regulator, temperature, humidity
        {0x8A0010, 0, 82, 6, "A6 00 00 00", "<Value>"},
        {0x8A0010, 1, 69, 2, "A2 00 FF FF", ""},
        {0x8A0010, 3, 81, 6, "A6 00 00 00", "<Value>"},
        // access module
        {0xAC0010, 1, 97, 0, "A0 00 FF FF", "<None>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((IdHex(c.id) + QStringLiteral("/%1").arg(c.index)).toStdString());
        auto e = Make(c.id);
        ASSERT_TRUE(e);
        TZRF8Object *o = e->ObjectOfIndex(c.index);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(e->DejTyp(o, true), c.objType);
        EXPECT_EQ(e->DejTyp(o, false), c.msgType);
        EXPECT_EQ(o->DejTyp(false), c.msgType);
        TRecord r;
        ASSERT_EQ(e->ZapisSnimacData(o, &r.rec), 1);
        EXPECT_EQ(r.Sender(), IdHex(o->ID) + QString::fromLatin1(c.bytes36).remove(QLatin1Char(' ')));
        EXPECT_EQ(e->DejVstupPopis(o, &r.rec), QString::fromUtf8(c.text));
        // What the panel of the channel shows.
        TSensPanelSetup setup;
        EXPECT_EQ(e->SnimacPanelSetup(o, setup), 1);
        EXPECT_EQ(int32_t(setup.SensType & 0xF), c.msgType);
    }
}

// Before this the transmitter kinds gave no message type, so no link could be made from them.
TEST_F(TransmitterTest, AReceiverMakesALinkFromATransmitterChannel)
{
    auto button = Make(0x610020);
    auto relay = MakeDevice(0x200100, {1, 1});
    relay->MemTx.Mem.assign(512, 0xFF);
    relay->MemTx.Length = 512;
    relay->MemTx.DataSize = 512;
    TZRF8Object *sender = button->ObjectOfIndex(0);
    ASSERT_EQ(sender->DejTyp(false), 0);
    TRecord r(relay.get());
    ASSERT_EQ(button->ZapisSnimacData(sender, &r.rec), 1);
    // FC 0x61 keeps the acknowledge flag; the state mask starts empty.
    EXPECT_EQ(r.Sender(), QStringLiteral("610020B000FFFF"));
}

TEST_F(TransmitterTest, ChannelsWithoutALinkSourceAnswerAsNone)
{
    auto temp = Make(0x810010); // one temperature channel
    EXPECT_EQ(temp->DejTyp(nullptr, false), -1);
    auto flood = Make(0x890010);
    TZRF8Object stray(flood.get(), 3);
    EXPECT_EQ(flood->DejTyp(&stray, true), 0);
    EXPECT_EQ(flood->DejTyp(&stray, false), -1);
    TSensPanelSetup setup;
    EXPECT_EQ(flood->SnimacPanelSetup(&stray, setup), -1);
    EXPECT_EQ(flood->DejVstupPopis(&stray, nullptr), QStringLiteral("?"));
    TRecord r;
    EXPECT_EQ(flood->ZapisSnimacData(&stray, &r.rec), -1);
    EXPECT_EQ(r.Sender(), QStringLiteral("00000000000000")); // nothing written
    // The four-group transmitter and the motion sensor answer as for any channel.
    EXPECT_EQ(Make(0x740010)->DejTyp(nullptr, false), 1);
    EXPECT_EQ(Make(0x900010)->DejTyp(nullptr, true), 66);
}

TEST_F(TransmitterTest, ButtonWordsAndObjectTypesByFamily)
{
    const struct {
        int32_t id;
        uint32_t word;
    } words[] = {{0x400010, 0x02000F00}, {0x420010, 0x02001A00}, {0x500010, 0x02040C00}, {0x532010, 0x02060800},
                 {0x534010, 0x02060C00}, {0x56A010, 0x02081A00}, {0x630010, 0x03000F00}, {0x700010, 0x03060F00},
                 {0x734010, 0x02000800}, {0x737010, 0x020A1A00}, {0xB70010, 0x02060F00}, {0xC01234, 0x02000F00}};
    for (const auto &w : words) {
        SCOPED_TRACE(IdHex(w.id).toStdString());
        EXPECT_EQ(ButtonSensType(w.id), w.word);
    }
    // Without configuration bytes the object type follows the family; with them, byte 0.
    TZRF8ElementButton4 b;
    b.ID = 0x400010;
    TZRF8Object o(&b, 0);
    EXPECT_EQ(b.DejTyp(&o, true), 96);
    o.MemConfig = {0x62, 0xD0, 0x00, 0x0C};
    EXPECT_EQ(b.DejTyp(&o, true), 98);
    o.MemConfig.clear();
    b.ID = 0x736010;
    EXPECT_EQ(b.DejTyp(&o, true), 97);
}

TEST_F(TransmitterTest, KeypadModeFollowsItsFirstConfigurationByte)
{
    TZRF8ElementTKBD keypad;
    keypad.ID = 0x750010;
    TZRF8Object o(&keypad, 0);
    o.ID = 0x750010;
    EXPECT_EQ(keypad.DejTyp(&o, true), 0x69);
    EXPECT_EQ(o.MemConfig, (TBytes{0x69, 0xD0}));
    TRecord r;
    r.mem.Mem[0] = 0x75, r.mem.Mem[1] = 0x00, r.mem.Mem[2] = 0x10, r.mem.Mem[3] = 0xB1;
    r.mem.Mem[4] = 0x08, r.mem.Mem[6] = 11;
    EXPECT_EQ(keypad.DejVstupPopis(&o, &r.rec), QStringLiteral("\"OFF\""));
    r.mem.Mem[4] = 0x04;
    EXPECT_EQ(keypad.DejVstupPopis(&o, &r.rec), QStringLiteral("!"));
    TSensPanelSetup single;
    keypad.SnimacPanelSetup(&o, single);
    EXPECT_EQ(single.SensType, 0x03420801u);
    EXPECT_EQ(single.CodeItems.size(), 13u);
    o.MemConfig[0] = 0x6A;
    TSensPanelSetup multi;
    keypad.SnimacPanelSetup(&o, multi);
    EXPECT_EQ(multi.LngPath, QStringLiteral("TKEYBOARD/Sens/"));
    EXPECT_EQ(multi.CodeItems.size(), 10000u);
    r.mem.Mem[5] = 0x12, r.mem.Mem[6] = 0x34;
    EXPECT_TRUE(keypad.DejVstupPopis(&o, &r.rec).startsWith(QStringLiteral("[4660] + ")));
}

TEST_F(TransmitterTest, FourGroupChannelsGetTheirCodesAsSubChannels)
{
    auto tk = Make(0x740010);
    tk->Nazev(1, true);
    TZRF8Object *b = tk->ObjectOfIndex(1);
    ASSERT_NE(b->SubChannel, nullptr);
    for (int32_t code : {0xB1, 0xB2, 0xB3, 0xB4}) {
        TZRF8SubChannel *s = TZRF8SubChannel::Find(b->SubChannel, code);
        ASSERT_NE(s, nullptr) << code;
        EXPECT_EQ(s->Popis, QStringLiteral("%1").arg(code, 2, 16).toUpper());
    }
    TSensPanelSetup setup;
    tk->SnimacPanelSetup(tk->ObjectOfIndex(3), setup);
    ASSERT_EQ(setup.CodeRadios.size(), 4u);
    EXPECT_EQ(setup.CodeRadios[0], std::make_pair(0xD1, QStringLiteral("D1")));
    EXPECT_EQ(setup.CodeRadios[3], std::make_pair(0xD4, QStringLiteral("D4")));
}

// Transmit-only devices are never written: names and places stay in the project.
TEST_F(TransmitterTest, NamesOfTransmitOnlyKindsStayWithTheElement)
{
    auto button = Make(0x400010);
    button->MemOBJName.Mem.assign(64, 0);
    button->MemOBJName.Length = 64;
    button->MemOBJName.State = MemState::Changed;
    EXPECT_GE(button->NastavNazev(2, QStringLiteral("Hall")), 0);
    EXPECT_EQ(button->Nazev(-1, false), QStringLiteral("Hall"));
    EXPECT_EQ(button->MemOBJName.State, MemState::Read);

    // Kinds that refuse object labels change nothing.
    auto flood = Make(0x890010);
    flood->MemOBJName.Mem.assign(96, 0);
    flood->MemOBJName.Length = 96;
    const TBytes before = flood->MemOBJName.Mem;
    EXPECT_EQ(flood->NastavNazev(0, QStringLiteral("x")), -1);
    EXPECT_EQ(flood->MemOBJName.Mem, before);
    auto glass = Make(0xB40000);
    EXPECT_EQ(glass->NastavNazev(1, QStringLiteral("x")), -1);
    auto access = Make(0xAC0010);
    EXPECT_EQ(access->NastavNazev(2, QStringLiteral("x")), -1);
}

TEST_F(TransmitterTest, ChannelTextsOfTheButtonFamilies)
{
    auto doc = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(doc->load_string(R"(<Language><Base><Info><MsgType00>Tlačítko</MsgType00></Info></Base>
      <TuDaven><Info><ChName7>Kanál</ChName7><ChName9>Devátý</ChName9></Info></TuDaven></Language>)"));
    LngSetDocument(std::move(doc));
    auto two = Make(0x736010); // FC 0x73, sub-kind 6: two channels
    ASSERT_EQ(two->ObjNum, 2);
    EXPECT_EQ(two->Nazev(0, true), QStringLiteral("Kanál 1"));
    EXPECT_EQ(two->Nazev(1, true), QStringLiteral("Kanál 2"));
    auto b7 = Make(0xB70010);
    EXPECT_EQ(b7->Nazev(1, true), QStringLiteral("Devátý"));
    EXPECT_EQ(b7->Nazev(0, true), QStringLiteral("0")); // no text: the label's number
    EXPECT_EQ(b7->Nazev(1, true, true), b7->Nazev(-1, true) + QStringLiteral(" - Devátý"));
    auto plain = Make(0x400010);
    EXPECT_EQ(plain->Nazev(0, true), QStringLiteral("Tlačítko"));
    EXPECT_EQ(plain->Nazev(0, true, true), plain->Nazev(-1, true));
}

// The keyboard emulator comes from catalogue files only: its key codes are named by sub-channels.
TEST_F(TransmitterTest, KeyboardEmulatorNamesItsCodesFromItsSubChannels)
{
    TZRF8ElementTRJVBB e;
    e.ID = 0xE00010;
    e.IDNum = 2;
    e.ObjNum = 2;
    e.CheckObjectCount(true, true, false);
    TZRF8Object *dest = e.ObjectOfIndex(0), *keys = e.ObjectOfIndex(1);
    ASSERT_TRUE(dest && keys);
    EXPECT_EQ(e.DejTyp(dest, false), 13);
    EXPECT_EQ(e.DejTyp(keys, true), 104);
    EXPECT_EQ(e.DejTyp(keys, false), 1);
    EXPECT_EQ(e.DejVstupPopis(dest, nullptr), QStringLiteral("DEST"));
    keys->SetSubChannel(0x0102, 5, QStringLiteral("Enter"));
    TSensPanelSetup setup;
    ASSERT_EQ(e.SnimacPanelSetup(keys, setup), 1);
    ASSERT_EQ(setup.CodeItems.size(), 1u);
    EXPECT_EQ(setup.CodeItems[0], std::make_pair(QStringLiteral("Enter"), 5 * 65536 + 0x0102));
    EXPECT_EQ(setup.Aspect100, 151);
    TSensPanelSetup none;
    EXPECT_EQ(e.SnimacPanelSetup(dest, none), -1);
    TRecord r;
    ASSERT_EQ(e.ZapisSnimacData(keys, &r.rec), 1);
    EXPECT_EQ(r.Sender(), IdHex(keys->ID) + QStringLiteral("B10F0000")); // the defaults stay
    r.mem.Mem[5] = 0x01;
    r.mem.Mem[6] = 0x02;
    EXPECT_TRUE(e.DejVstupPopis(keys, &r.rec).startsWith(QStringLiteral("[Enter] ")));
}

// Button pictures: the device's own files first, then the sub-kind files of the 0x73 and 0x53
// families, then the picture of the 0x40 family for the 0x60 family.
TEST_F(TransmitterTest, ButtonPicturesFallBackByFamily)
{
    ASSERT_TRUE(QDir(empty.path()).mkpath(QStringLiteral("Img")));
    for (const char *f : {"Img/K5_731.bmp", "Img/K5_534.bmp", "Img/K5_41.bmp", "Img/K5_61.bmp"}) {
        QFile file(QDir(empty.path()).filePath(QLatin1String(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        int32_t id;
        const char *file; // "" for none
    } cases[] = {{0x736010, "K5_731.bmp"}, {0x73E010, "K5_731.bmp"}, {0x731010, "K5_731.bmp"}, {0x732010, ""},
                 {0x534010, "K5_534.bmp"}, {0x530010, ""},           {0x650010, ""},           {0x610010, "K5_61.bmp"},
                 {0x630010, ""},           {0x410010, "K5_41.bmp"}};
    for (const auto &c : cases) {
        TZRF8ElementButton4 b;
        b.ID = c.id;
        const QString file = b.PictureFile();
        if (*c.file)
            EXPECT_TRUE(file.endsWith(QStringLiteral("/Img/") + QLatin1String(c.file))) << IdHex(c.id).toStdString();
        else
            EXPECT_TRUE(file.isEmpty()) << IdHex(c.id).toStdString() << " " << file.toStdString();
    }
    // The 0x60 family without a file of its own takes the 0x40 family's.
    TZRF8ElementButton4 b;
    b.ID = 0x650010;
    QFile k45(QDir(empty.path()).filePath(QStringLiteral("Img/K5_45.bmp")));
    ASSERT_TRUE(k45.open(QIODevice::WriteOnly));
    EXPECT_TRUE(b.PictureFile().endsWith(QStringLiteral("/Img/K5_45.bmp")));
}
