// The floor-heating thermostat's element: object names of both variants, links only to the relay
// and their texts, the senders it accepts, its objects as senders (types and state texts of short
// and full telegrams), the windows it opens and the catalogue-file row that makes it.
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devices/heating/JvRegElement.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// The tests drive a thermostat element that exists only in memory. The fixture loads the small
// language document below and registers window openers that note which form was asked for.
// Thermostat() then builds an element whose memory blocks are filled by hand and marked as read,
// and a stub sender supplies the other end of a link. Names, links and state texts are checked
// against those bytes. Language document, openers and catalogue hooks are global state, so they
// are set before use and removed afterwards. The last test skips the fixture and gets its element
// through the catalogue and the factory.
const char kDoc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language Code="EN">
  <JVREG><Info><Relay>Relay</Relay><AmbientTemp>Room</AmbientTemp><AmbientRH>Humidity</AmbientRH>
    <FloorTemp>Floor</FloorTemp><FloorProtectLimit>Limit</FloorProtectLimit>
    <OfflineWantedTemp>Offline temp</OfflineWantedTemp><OfflineTime>Offline time</OfflineTime>
    <Load>Load</Load></Info></JVREG>
  <TTempRH><Info><ObjTypeTemp>Temperature</ObjTypeTemp><ObjTypeRH>Humidity type</ObjTypeRH></Info></TTempRH>
</Language>)";

// A sender whose channels send telegrams of one message type; it fills bytes 0-6 of a link.
class SenderOfType : public TZRF8Element {
public:
    explicit SenderOfType(int32_t msgType) : TZRF8Element(nullptr, 1), type_(msgType)
    {
        ID = 0xBF2001;
        // One object is enough: the tests link from index 0 only. Both counts are set before
        // CheckObjectCount, the same order Thermostat() follows.
        IDNum = ObjNum = 1;
        CheckObjectCount(true, true, false);
    }
    // Object and flag are ignored, so whichever way the type is asked for, the answer is the
    // constructor's value. That lets a test vary the message type alone.
    int32_t DejTyp(TZRF8Object *, bool) override { return type_; }
    int32_t ZapisSnimacData(TZRF8Object *, TZRF8TxRec *rec) override
    {
        // The first three bytes repeat ID 0xBF2001, high byte first. The rest are arbitrary
        // distinct values, so a shifted or swapped byte shows up in the comparison of the link's
        // bytes.
        const uint8_t head[7] = {0xBF, 0x20, 0x01, 0x81, 0x11, 0x22, 0x33};
        // Stops before byte 7: that byte belongs to the receiving side, and the link test checks
        // what the thermostat puts there.
        for (int32_t i = 0; i < 7; ++i)
            rec->SetRecData(i, head[i]);
        return 0;
    }

private:
    int32_t type_;
};

class JvRegElementTest : public ::testing::Test {
protected:
    // Both stay empty until an opener runs, so a form name found here proves that the element
    // reached the registered opener.
    QString setupForm, linkForm;

    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        // A failed load ends SetUp here, and the test body does not run. TearDown still does, so
        // it must cope with openers that were not registered.
        ASSERT_TRUE(doc->load_string(kDoc));
        LngSetDocument(std::move(doc));
        // The lambda captures the fixture, which lives for one test only; TearDown has to
        // unregister it or a later call would use a dead pointer. The returned 1 is the value the
        // window test expects back from Nastaveni.
        SetSetupWindowOpener(TZRF8ElementJVReg::SetupFormName, [this](TZRF8Element &, bool, int32_t) {
            setupForm = TZRF8ElementJVReg::SetupFormName;
            return 1;
        });
        SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), [this](TZRF8Element &, TZRF8TxRec &, TZRF8Object &) {
            linkForm = QStringLiteral("TRelaySensForm");
            return 1;
        });
    }
    void TearDown() override
    {
        SetSetupWindowOpener(TZRF8ElementJVReg::SetupFormName, nullptr);
        SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), nullptr);
        LngSetDocument(nullptr);
    }

    // A readable thermostat: the full variant (firmware 0x0010) has relay, room temperature,
    // humidity and floor temperature; the light one (0x0101) relay and floor temperature.
    static std::unique_ptr<TZRF8ElementJVReg> Thermostat(bool light)
    {
        auto e = std::make_unique<TZRF8ElementJVReg>();
        e->ID = 0x4C0010;
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        // The position in the list is the object index. Type 80 therefore stands at index 1 in the
        // light variant, but at 1 (room) and 3 (floor) in the full one.
        const std::vector<int32_t> types = light ? std::vector<int32_t>{17, 80} : std::vector<int32_t>{17, 80, 81, 80};
        e->IDNum = e->ObjNum = uint8_t(types.size());
        // Must come after the counts and before the loop, which dereferences the object at each
        // index without a null check.
        e->CheckObjectCount(true, true, false);
        for (size_t i = 0; i < types.size(); ++i) {
            TZRF8Object *o = e->ObjectOfIndex(int32_t(i));
            o->ObjType = types[i];
            // The first configuration byte repeats the object type, so the stored configuration
            // and ObjType agree.
            o->MemConfig = TBytes{uint8_t(types[i]), 0x80, 0};
            o->MemConfigState = MemState::Read;
        }
        // The block must have its size before bytes 14 and 15 are written by index. They hold the
        // firmware high byte first: 0x01, 0x01 gives 0x0101, the light variant.
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Mem[14] = light ? 0x01 : 0x00; // firmware 1.01 or 0.10
        e->MemBase.Mem[15] = light ? 0x01 : 0x10;
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        // The 0xFF fill goes with the FreeFF allocation type set below: the link memory starts out
        // unused, leaving room for the links the tests add.
        e->MemTx.Mem.assign(64, 0xFF);
        e->MemTx.Length = 64;
        e->MemTx.DataAllocType = MemAlloc::FreeFF;
        e->MemTx.State = MemState::Read;
        e->MemOBJName.Mem.assign(32 * 5, 0);
        e->MemOBJName.Length = 32 * 5;
        e->MemOBJName.State = MemState::Read;
        return e;
    }
};

TEST_F(JvRegElementTest, ObjectNamesOfBothVariants)
{
    auto full = Thermostat(false);
    auto light = Thermostat(true);
    // Eight names for four objects: indices 4 to 7 have no object behind them, yet the element
    // still names them from the language document.
    const char *fullNames[8] = {"Relay", "Room", "Humidity", "Floor", "Limit", "Offline temp", "Offline time", "Load"};
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(full->Nazev(i, true), QString::fromUtf8(fullNames[i]));
    }
    // The light variant has its floor temperature at index 1 and nothing from 2 on.
    EXPECT_EQ(light->Nazev(0, true), QStringLiteral("Relay"));
    EXPECT_EQ(light->Nazev(1, true), QStringLiteral("Floor"));
    EXPECT_EQ(light->Nazev(2, true), QStringLiteral("???"));
    // Indices 257 and 258 name a kind of value rather than an object; their texts come from the
    // TTempRH section, not from JVREG.
    EXPECT_EQ(light->Nazev(257, false), QStringLiteral("Temperature"));
    EXPECT_EQ(light->Nazev(258, false), QStringLiteral("Humidity type"));

    // Renaming an object stores nothing: the object keeps its language name; the device's is stored.
    const TBytes names = light->MemOBJName.Mem;
    // The result is 0 although nothing is stored, so a caller cannot tell from it that the name
    // was ignored.
    EXPECT_EQ(light->NastavNazev(1, QStringLiteral("Kitchen floor")), 0);
    EXPECT_EQ(light->MemOBJName.Mem, names);
    EXPECT_EQ(light->Nazev(1, true), QStringLiteral("Floor"));
    // Index -1 addresses the device itself.
    light->NastavNazev(-1, QStringLiteral("Bath"));
    EXPECT_EQ(light->Nazev(-1, false), QStringLiteral("Bath"));
    // Either of the last two flags alone is enough to put the device name in front, as this line
    // and the next show.
    EXPECT_EQ(light->Nazev(2, true, false, true), QStringLiteral("Bath - ???"));
    EXPECT_EQ(light->Nazev(1, true, true, false), QStringLiteral("Bath - Floor"));
}

TEST_F(JvRegElementTest, OnlyTheRelayTakesLinksWithItsActionTexts)
{
    auto t = Thermostat(false);
    SenderOfType sender(1);
    EXPECT_EQ(t->NewSens(t->ObjectOfIndex(1), sender.ObjectOfIndex(0)), nullptr) << "a temperature takes no link";
    TZRF8TxRec *rec = t->NewSens(t->ObjectOfIndex(0), sender.ObjectOfIndex(0));
    ASSERT_NE(rec, nullptr);
    TBytes b;
    for (int32_t i = 0; i < 16; ++i)
        b.push_back(uint8_t(rec->GetRecData(i, 0xFF)));
    // Bytes 0 to 6 come from the sender. Byte 7 is 01 for the relay at index 0, and the remaining
    // eight bytes start at zero.
    EXPECT_EQ(b, HexBytes("BF2001 81 112233 01 0000000000000000"));
    EXPECT_EQ(rec->State, TXREC_NEWx);

    struct Case {
        int32_t fnc;
        const char *action;
    } cases[] = {{0x20, "ON/OFF"},       {0x23, "ON"}, {0x26, "TIMER"}, {0x2A, "ADDTIMER/LTOFF"},
                 {0x2B, "ADDTIMER/OFF"}, {0x2C, ""},   {0x2F, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fnc);
        // The same link is reused and only byte 8, the function, changes. Codes without a known
        // action, such as 0x2C, still end in the arrow with nothing after it.
        rec->SetRecData(8, c.fnc);
        QString text;
        EXPECT_EQ(t->DejSnimac(rec, nullptr, t->ObjectOfIndex(0), text), 1);
        const QString tail = QStringLiteral(" -> ") + QLatin1String(c.action);
        EXPECT_TRUE(text.endsWith(tail)) << text.toStdString();
        // With no object given the result is 0, and with an object the link does not address it is
        // negative; only the addressed relay gives 1.
        EXPECT_EQ(t->DejSnimac(rec, nullptr, nullptr, text), 0);
        EXPECT_LT(t->DejSnimac(rec, nullptr, t->ObjectOfIndex(3), text), 0) << "the floor is not in byte 7";
    }
}

TEST_F(JvRegElementTest, SendersAcceptedAndTypesItSends)
{
    auto t = Thermostat(false);
    // Target object type -> accepted sender message types.
    struct Target {
        int32_t objType;
        bool (*accepts)(int32_t);
    } targets[] = {
        {17, [](int32_t m) { return m <= 7 || m == 13; }},
        {48, [](int32_t m) { return m == 13; }},
        {63, [](int32_t m) { return m == 13; }},
        {80, [](int32_t) { return false; }},
    };
    // One object is retyped for each case, because the check depends on the target's type. It is
    // set back to 80 after the loop.
    TZRF8Object *target = t->ObjectOfIndex(3);
    for (const Target &g : targets) {
        target->ObjType = g.objType;
        // For type 17, message types 0 to 7 and 13 must give 1, while 8 to 12, 14 and 15 must give
        // 0.
        for (int32_t m = 0; m < 16; ++m) {
            SCOPED_TRACE(testing::Message() << g.objType << "/" << m);
            SenderOfType sender(m);
            EXPECT_EQ(t->KompatibilniTyp(target, sender.ObjectOfIndex(0)), g.accepts(m) ? 1 : 0);
        }
    }
    target->ObjType = 80;

    // Object type -> (message type sent, object type told).
    struct Type {
        int32_t objType, msgType, told;
    } types[] = {{80, 6, 80},  {81, 6, 81},  {17, -1, 0},  {0, -1, 17},
                 {48, -1, 48}, {53, -1, 53}, {63, -1, 63}, {68, -1, 0}};
    TZRF8Object *o = t->ObjectOfIndex(2);
    for (const Type &c : types) {
        SCOPED_TRACE(c.objType);
        o->ObjType = c.objType;
        // The flag selects the question: false asks for the message type sent, with -1 for none,
        // and true for the object type told to others. Types 80 and 81 both send 6 and differ only
        // in the second answer.
        EXPECT_EQ(t->DejTyp(o, false), c.msgType);
        EXPECT_EQ(t->DejTyp(o, true), c.told);
    }
    EXPECT_EQ(t->DejTyp(nullptr, true), -1);
    EXPECT_EQ(JVRegSensTypeWord(80), 0x02020F06u);
    EXPECT_EQ(JVRegSensTypeWord(81), 0x02030F06u);
    EXPECT_EQ(JVRegSensTypeWord(17), 0u);
}

// State telegrams: byte 0 the length - 1, byte 1 the message type, byte 6 the regulator's flags,
// bytes 7-10 the value (an IEEE single, 21.5 with a low byte of 0x0F = 1500 W), byte 11 the unit.
TEST_F(JvRegElementTest, StateTextsOfShortAndFullTelegrams)
{
    auto full = Thermostat(false);
    auto light = Thermostat(true);
    // Byte 0 is 0x0B, 11, for twelve bytes. Flags 0x09 set bits 0 and 3, giving ON and REG-ON; the
    // case with 0x06 sets bits 1 and 2, giving OFFLINE and F-OVER. Byte 10 does double duty: 0x0F
    // is 15 steps of 100 W, yet as the lowest byte of the single it shifts 21.5 by less than
    // 0.0001.
    const TBytes telegram = HexBytes("0B 06 4C0011 00 09 41AC000F 04");
    struct Case {
        TZRF8ElementJVReg *element;
        int32_t index;
        TBytes data;
        // -1 leaves the size of the data as the only limit. A length of 10 covers bytes 0 to 9, so
        // the load in byte 10 is unknown while the temperature is still shown; a length of 6 loses
        // the flags, and the whole text becomes "?".
        int32_t length;
        const char *flagsPart; // what follows the value text; null: the whole text is "?"
    } cases[] = {
        {light.get(), 1, telegram, -1, " {ON,-,-,REG-ON, 1500W}"},
        {full.get(), 3, telegram, -1, " {ON,-,-,REG-ON,}"}, // no load but on index 1
        {full.get(), 3, HexBytes("0B 06 4C0011 00 06 41AC000F 04"), -1, " {OFF,OFFLINE,F-OVER,REG-OFF,}"},
        {light.get(), 1, telegram, 10, " {ON,-,-,REG-ON, ?W}"}, // ends before byte 10
        {light.get(), 1, TBytes(telegram.begin(), telegram.begin() + 10), -1, " {ON,-,-,REG-ON, ?W}"}, // data cut
        {light.get(), 1, telegram, 6, nullptr}, // ends before byte 6
        {light.get(), 1, TBytes(telegram.begin(), telegram.begin() + 6), -1, nullptr},
        {light.get(), 1, TBytes{}, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " length " << c.length << " size " << c.data.size());
        const QString text = c.element->DejPopisStavuKanalu(c.element->ObjectOfIndex(c.index), c.data, c.length);
        if (!c.flagsPart) {
            EXPECT_EQ(text, QStringLiteral("?"));
            continue;
        }
        // Only the two ends of the text are compared, which leaves the decimals and the unit
        // between them open.
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.flagsPart))) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("21.5"))) << text.toStdString();
    }
    // A humidity telegram has no flags; the relay sends nothing.
    TZRF8Object *rh = full->ObjectOfIndex(2);
    // 0x42480000 is 50.0 as a single. The missing brace shows that no flags part was added.
    EXPECT_FALSE(full->DejPopisStavuKanalu(rh, HexBytes("0B 06 4C0012 00 00 42480000 02"), -1).contains('{'));
    EXPECT_EQ(full->DejPopisStavuKanalu(full->ObjectOfIndex(0), telegram, -1), QStringLiteral("?"));
}

TEST_F(JvRegElementTest, WindowsItOpens)
{
    auto t = Thermostat(true);
    SenderOfType sender(1);
    TZRF8TxRec *rec = t->NewSens(t->ObjectOfIndex(0), sender.ObjectOfIndex(0));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(t->SensEdit(rec, sender.ObjectOfIndex(0)), 1);
    EXPECT_EQ(linkForm, QStringLiteral("TRelaySensForm"));
    EXPECT_EQ(t->SensEdit(rec, nullptr), -1);
    EXPECT_EQ(t->SensEdit(nullptr, sender.ObjectOfIndex(0)), -1);
    EXPECT_EQ(t->Nastaveni(false, 1), 1);
    EXPECT_EQ(setupForm, TZRF8ElementJVReg::SetupFormName);
    // The class must map to the same name under which SetUp registered the opener, or the window
    // would not be found.
    EXPECT_EQ(SetupFormOfClass(ectJVReg), TZRF8ElementJVReg::SetupFormName);
}

// The built-in table has no thermostat: the catalogue file in the program folder adds its row,
// and the factory makes the thermostat's element with the row's objects and firmware.
TEST(JvRegCatalogue, TheCatalogueFileRowMakesTheThermostat)
{
    QTemporaryDir folder;
    // The fixture is copied under the name the catalogue looks for in the program folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_SOURCE_DIR "/tests/fixtures/catalogue/thermostat.Inits"),
                            folder.filePath(QStringLiteral("RFDevices.Inits"))));
    InstallDeviceCatalogue();
    AppPaths::SetProgramFolder(folder.path());
    AppPaths::SetDataFolder(folder.path());
    // Runs after the hooks are installed and the folders set, since filling reads the row from the
    // program folder.
    TZRF8InitElement::FillInitElements();
    std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(0x4C0010, 0x000101));
    ASSERT_NE(e, nullptr);
    // The cast gives null if the factory made a plain element, so the test stops before using
    // thermostat members. Ownership stays with e.
    auto *t = dynamic_cast<TZRF8ElementJVReg *>(e.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ElementClassType, ectJVReg);
    EXPECT_TRUE(t->IsLight());
    ASSERT_EQ(t->ObjNum, 2);
    EXPECT_EQ(t->ObjectOfIndex(0)->ObjType, 17);
    // The first byte, 0x11, is 17, the object type checked above.
    EXPECT_EQ(t->ObjectOfIndex(0)->MemConfig, HexBytes("11800007080A8C07D0320F0E101E00"));
    EXPECT_EQ(t->ObjectOfIndex(1)->ObjType, 80);
    // The table and its hooks are global; left in place, they would carry over into tests that run
    // later in the same process.
    TZRF8InitElement::ClearInitElements();
    TZRF8InitElement::SetBuiltInFiller(nullptr);
    TZRF8InitElement::SetFallbackRowFinder(nullptr);
    TZRF8InitElement::SetElementFactory(nullptr);
    TZRF8InitElement::SetTypeNameMaker(nullptr);
    TZRF8InitElement::SetAfterFill(nullptr);
    SetDeviceNameLookup(nullptr);
    ClearDeviceNames();
    AppPaths::SetProgramFolder(QString());
}

} // namespace
