// The light-sensor element classes of both generations, made by the real catalogue: new links
// and which window opens them, the senders they accept, their objects as senders, feature word
// and names, the device-tree commands and the developer view of the information record.
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/TrVzElement.h"
#include "devices/lightreg/VZHXElement.h"
#include "devices/lightreg/LightRegCoding.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"
#include "unit/devices/catalogue_test_util.h"

#include <pugixml.hpp>

namespace {

// Fixture for device elements made by the catalogue. Its link window openers record a window's
// name instead of showing it, so a test can call SensEdit and then compare linkForm. Tests also
// change global switches, which TearDown puts back.
class LightRegElementTest : public CatalogueTextsTest {
protected:
    // Name of the link window opened last. Tests clear it before SensEdit, so a name left by an
    // earlier case cannot pass for a new one.
    QString linkForm;
    const QStringList forms = {TZRF8ElementTRVZ2::RegliLinkForm, TZRF8ElementTRVZ2::PirLinkForm,
                               TZRF8ElementTRVZ::RegliLinkForm, TZRF8ElementTRVZ::PirLinkForm};

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        auto doc = std::make_unique<pugi::xml_document>();
        // A fatal failure here ends SetUp before any opener is registered; gtest then skips the
        // test body but still runs TearDown.
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        // The opener copies the form name and keeps a pointer to the fixture. Its return value 1
        // is what the tests expect back from SensEdit when a window opens.
        for (const QString &f : forms)
            SetLinkWindowOpener(f, [this, f](TZRF8Element &, TZRF8TxRec &, TZRF8Object &) {
                linkForm = f;
                return 1;
            });
    }
    void TearDown() override
    {
        // The openers hold a pointer to this fixture, so they must be gone before it is destroyed;
        // the registry outlives a single test.
        for (const QString &f : forms)
            SetLinkWindowOpener(f, nullptr);
        // Both switches are global. Resetting them here also covers a test that ended early on a
        // failed ASSERT.
        TransceiverLinkOpen = false;
        AppSetup.DbgFcnEn = 0;
        CatalogueTextsTest::TearDown();
    }

    // A device as the catalogue makes it, with a firmware version, protocol generation and a
    // link table; the configuration memory as given (empty: the catalogue's).
    static std::unique_ptr<TZRF8Element> Device(int32_t id, int32_t fwVer = 0x130, uint8_t protocol = 10)
    {
        // An id that yields no element gives a null pointer, which is passed on for the caller to
        // check.
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, 0);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.resize(40, 0);
        // The firmware version is stored high byte first: 0x130 becomes 0x01 in byte 14 and 0x30
        // in byte 15. The protocol generation follows in byte 16.
        e->MemBase.Mem[14] = uint8_t(fwVer >> 8);
        e->MemBase.Mem[15] = uint8_t(fwVer);
        e->MemBase.Mem[16] = protocol;
        // Length is a field of its own beside the byte vector, so each memory filled by hand needs
        // both set to the same size.
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        // A link table of 512 bytes of 0xFF with FreeFF allocation holds no links yet, so NewSens
        // starts from an empty table.
        e->MemTx.Mem.assign(512, 0xFF);
        e->MemTx.Length = 512;
        e->MemTx.DataAllocType = MemAlloc::FreeFF;
        e->MemTx.State = MemState::Read;
        // Must come last: the feature word depends on the protocol byte and the other memory
        // contents set above.
        e->GetFWParams(true);
        return e;
    }
};

// Reads whole record bytes with both ends included: 0 to 2 gives three values, 8 to 15 gives
// eight. If from is above to, the result is empty.
std::vector<int32_t> Bytes(const TZRF8TxRec &rec, int32_t from, int32_t to)
{
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; ++i)
        v.push_back(rec.GetRecData(i, 0xFF));
    return v;
}

} // namespace

TEST_F(LightRegElementTest, CatalogueMakesBothGenerations)
{
    struct Case {
        int32_t id;
        bool second;
        // Object types in chain order, so a position here is the index the other tests pass to
        // ObjectOfIndex. In 0x9E0010, for example, index 6 is the object of type 8.
        std::vector<int32_t> types;
    } cases[] = {
        {0x940010, false, {67, 83, 19}},
        {0x970010, false, {67, 83, 19}},
        {0x980010, true, {67, 83, 20, 20, 20, 20}},
        {0xDA0010, true, {67, 83, 20, 20, 20, 20}},
        {0x990010, true, {67, 83, 19, 19, 19, 19}},
        {0x9E3010, true, {67, 83, 20, 20}},
        {0x9E0010, true, {67, 83, 20, 20, 20, 20, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.id, 16).toStdString());
        auto e = Device(c.id);
        ASSERT_NE(e, nullptr);
        // The two checks use opposite conditions, so a device must be of exactly one of the two
        // classes.
        EXPECT_EQ(dynamic_cast<TZRF8ElementTRVZ2 *>(e.get()) != nullptr, c.second);
        EXPECT_EQ(dynamic_cast<TZRF8ElementTRVZ *>(e.get()) != nullptr, !c.second);
        std::vector<int32_t> types;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            types.push_back(o->ObjType);
        EXPECT_EQ(types, c.types);
    }
}

TEST_F(LightRegElementTest, NewLinksGetTheDefaultsOfTheirTargetAndOpenInItsWindow)
{
    // The regulator defaults differ in the second and fourth value, which are record bytes 9 and
    // 11. They follow the object type, not the element class: 0x990010 is a second-generation
    // element with type 19 regulators, so it gets regli1 but opens the second-generation window.
    const std::vector<int32_t> regli1 = {0x71, 0x00, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41};
    const std::vector<int32_t> regli2 = {0x71, 0xC0, 0xB9, 0x00, 0x04, 0x02, 0x4B, 0x41};
    const std::vector<int32_t> pir = {0x60, 0xC0, 0, 0, 0, 0, 0, 0};
    struct Case {
        int32_t id, target;
        std::vector<int32_t> params; // empty: no link
        QString form;
    } cases[] = {
        {0x940010, 0, pir, TZRF8ElementTRVZ::PirLinkForm},
        {0x940010, 1, {}, {}}, // the light object has no link window: no record of this kind
        {0x940010, 2, regli1, TZRF8ElementTRVZ::RegliLinkForm},
        {0x980010, 0, pir, TZRF8ElementTRVZ2::PirLinkForm},
        {0x980010, 1, {}, {}},
        {0x980010, 5, regli2, TZRF8ElementTRVZ2::RegliLinkForm},
        {0x990010, 2, regli1, TZRF8ElementTRVZ2::RegliLinkForm},
        {0x9E0010, 6, {}, {}}, // the DALI controller neither
    };
    auto sender = Device(0x9B0020);
    ASSERT_NE(sender, nullptr);
    TZRF8Object *pirSender = sender->ObjectOfIndex(0);
    ASSERT_NE(pirSender, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.id, 16).toStdString() + " object " + std::to_string(c.target));
        auto e = Device(c.id);
        ASSERT_NE(e, nullptr);
        TZRF8Object *target = e->ObjectOfIndex(c.target);
        ASSERT_NE(target, nullptr);
        TZRF8TxRec *rec = e->NewSens(target, pirSender);
        // Refusal has to show in both calls: NewSens makes no record and KompatibilniTyp returns
        // 0. The case ends here because the checks below dereference the record.
        if (c.params.empty()) {
            EXPECT_EQ(rec, nullptr);
            EXPECT_EQ(e->KompatibilniTyp(target, pirSender), 0);
            continue;
        }
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(e->KompatibilniTyp(target, pirSender), 1);
        // The sender's id opens the record, high byte first: 0x9B0020 becomes 9B, 00, 20.
        EXPECT_EQ(Bytes(*rec, 0, 2), (std::vector<int32_t>{0x9B, 0x00, 0x20}));
        EXPECT_EQ(rec->GetRecData(3, 0x8F), 0x82); // enabled, message type 2 (motion)
        EXPECT_EQ(rec->GetRecData(4, 0xFF), 0);    // a PIR sender starts with no state chosen
        // Byte 7 is a bit mask of the addressed objects, one bit per object index: target 5 gives
        // 0x20.
        EXPECT_EQ(rec->GetRecData(7, 0xFF), 1 << c.target);
        EXPECT_EQ(Bytes(*rec, 8, 15), c.params);
        EXPECT_EQ(rec->State, TXREC_NEWx);
        linkForm.clear();
        EXPECT_EQ(e->SensEdit(rec, pirSender), 1);
        EXPECT_EQ(linkForm, c.form);
    }
}

// SensEdit picks the window from the object mask in byte 7 and the record's state, and returns -1
// when it opens none. One record per generation is reused, with both values rewritten for each
// case.
TEST_F(LightRegElementTest, RecordsNoWindowCanOpen)
{
    auto sender = Device(0x9B0020);
    TZRF8Object *pirSender = sender->ObjectOfIndex(0);
    auto first = Device(0x950010);
    auto second = Device(0x9C0010);
    TZRF8TxRec *a = first->NewSens(first->ObjectOfIndex(2), pirSender);
    TZRF8TxRec *b = second->NewSens(second->ObjectOfIndex(2), pirSender);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    struct Case {
        bool second;
        // Mask 0x06 addresses objects 1 and 2; the lowest is the light object, so the second
        // generation refuses it. Mask 0x0C addresses objects 2 and 3, both regulators, and opens.
        // The first generation refuses 0x03 because two bits are set.
        int32_t mask, state, result;
    } cases[] = {
        {false, 0x03, TXREC_NEWx, -1},                                // the first generation wants exactly one object
        {false, 0x00, TXREC_NEWx, -1}, {false, 0x02, TXREC_NEWx, -1}, // the light object
        {false, 0x04, TXREC_DELE, -1}, {false, 0x04, TXREC_TOER, -1}, {false, 0x04, TXREC_EDIT, 1},
        {true, 0x06, TXREC_NEWx, -1}, // the first object addressed decides: light
        {true, 0x0C, TXREC_NEWx, 1},   {true, 0x00, TXREC_NEWx, -1},  {true, 0x04, TXREC_TOER, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + " state " + std::to_string(c.state));
        TZRF8TxRec *rec = c.second ? b : a;
        TZRF8Element *e = c.second ? second.get() : first.get();
        rec->SetRecData(7, c.mask);
        rec->State = c.state;
        EXPECT_EQ(e->SensEdit(rec, pirSender), c.result);
    }
    EXPECT_EQ(first->SensEdit(nullptr, pirSender), -1);
    EXPECT_EQ(second->SensEdit(b, nullptr), -1);
}

// With false, DejTyp gives the message type an object sends, or -1 if it sends none; with true it
// gives the object's own type, as in 6 and 83 for the light object.
TEST_F(LightRegElementTest, MessageTypesAndAcceptedSenders)
{
    auto e = Device(0x9E0010);
    TZRF8Object *pir = e->ObjectOfIndex(0);
    TZRF8Object *light = e->ObjectOfIndex(1);
    TZRF8Object *regli = e->ObjectOfIndex(2);
    TZRF8Object *dali = e->ObjectOfIndex(6);
    EXPECT_EQ(e->DejTyp(pir, false), 2);
    EXPECT_EQ(e->DejTyp(light, false), 6);
    EXPECT_EQ(e->DejTyp(regli, false), 4);
    EXPECT_EQ(e->DejTyp(dali, false), -1);
    EXPECT_EQ(e->DejTyp(dali, true), 8);
    EXPECT_EQ(e->DejTyp(light, true), 83);
    EXPECT_EQ(e->DejTyp(nullptr, false), -1);
    // A disabled object sends nothing.
    pir->MemConfig[1] &= 0x7F;
    // Bit 7 of configuration byte 1 enables the object. The check for type 2 above has to run
    // before that bit is cleared.
    EXPECT_EQ(e->DejTyp(pir, false), -1);

    auto first = Device(0x960010);
    EXPECT_EQ(first->DejTyp(first->ObjectOfIndex(2), false), 4);
    EXPECT_EQ(first->DejTyp(first->ObjectOfIndex(2), true), 19);
    EXPECT_EQ(first->DejTyp(first->ObjectOfIndex(1), false), 6);

    // A regulator takes another sensor's regulator telegrams (type 4); the light object none.
    auto other = Device(0x9B0020);
    TZRF8Object *otherRegli = other->ObjectOfIndex(2);
    EXPECT_EQ(e->KompatibilniTyp(regli, otherRegli), 1);
    // The PIR object is still disabled at this point: that stops it as a sender but not as the
    // target of a link.
    EXPECT_EQ(e->KompatibilniTyp(pir, otherRegli), 1);
    EXPECT_EQ(e->KompatibilniTyp(light, otherRegli), 0);
    EXPECT_EQ(first->KompatibilniTyp(first->ObjectOfIndex(1), otherRegli), 0);
    EXPECT_EQ(e->KompatibilniTyp(nullptr, otherRegli), 0);
}

TEST_F(LightRegElementTest, FirmwareWordsAndTheSensorModuleVersion)
{
    // Second generation: repeater always, multi-command from protocol 10.
    auto newer = Device(0x980010, 0x130, 10);
    // The mask covers bits 24, 23 and 9. Protocol 10 sets all three, while protocol 9 below leaves
    // only bit 9, the repeater.
    EXPECT_EQ(newer->GetFWParams(true) & 0x1800200u, 0x1800200u);
    auto older = Device(0xDA0010, 0x130, 9);
    EXPECT_EQ(older->GetFWParams(true) & 0x1800200u, 0x200u);
    EXPECT_EQ(newer->FWAblePNEdit, 0u);

    // First generation: never the repeater; the module version only from a 31-byte memory.
    auto first = Device(0x950010);
    // All bytes hold the same value, so only the length differs between the two readings. With 30
    // bytes, index 30, where the module version lies, does not exist: bit 6 stays clear and FW2Ver
    // stays 0.
    first->MemConfig.Mem.assign(30, 0x43);
    first->MemConfig.Length = 30;
    EXPECT_EQ(first->GetFWParams(true) & 0x240u, 0u);
    EXPECT_EQ(first->FW2Ver, 0);
    first->MemConfig.Mem.assign(31, 0x43);
    first->MemConfig.Length = 31;
    EXPECT_EQ(first->GetFWParams(true) & 0x240u, 0x40u);
    // The version byte is moved up one hex digit: 0x43 becomes 0x430, for version 4.3.
    EXPECT_EQ(first->FW2Ver, 0x43 * 16);

    // Devices with configuration records read them as a record chain.
    newer->MemConfig.DataAllocType = MemAlloc::FreeFF;
    newer->CheckAdvanceFnc(0, 0);
    EXPECT_EQ(newer->MemConfig.DataAllocType, MemAlloc::ChainFirst);

    // Related devices share one tree type with the lower digits cleared: 0xDA goes under 0x98 and
    // 0x9F1 under 0x9E, while 0x9C keeps its own.
    EXPECT_EQ(Device(0xDA0010)->GetTreeDeviceType(), 0x980000);
    EXPECT_EQ(Device(0x9F1010)->GetTreeDeviceType(), 0x9E0000);
    EXPECT_EQ(Device(0x9C0010)->GetTreeDeviceType(), 0x9C0000);
}

TEST_F(LightRegElementTest, ObjectNamesAreTypeNames)
{
    auto e = Device(0x9E0010);
    const QString regli = LngText(QStringLiteral("TRVZ/Info/ObjTypeRegli"));
    struct Case {
        // Labels below 63 are object indexes, 63 names the device kind, and 256 plus an index
        // gives the bare type name. Regulators after the first get a number, index minus 1, so
        // label 5 ends in 4, while 260, which is index 4, has no number. An index past the last
        // object gives a question mark.
        int32_t label;
        QString text;
    } cases[] = {
        {0, LngText(QStringLiteral("TRVZ/Info/ObjTypePir"))},
        {1, LngText(QStringLiteral("TRVZ/Info/ObjTypeLight"))},
        {2, regli},
        {3, regli + QStringLiteral(" 2")},
        {5, regli + QStringLiteral(" 4")},
        {6, LngText(QStringLiteral("OBJTypes/OBJType08name"))},
        {7, QStringLiteral("?")},
        {63, LngText(QStringLiteral("FCS/FC9E0"))},
        {257, LngText(QStringLiteral("TRVZ/Info/ObjTypeLight"))},
        {260, regli},
        {263, QStringLiteral("?")},
    };
    for (const Case &c : cases) {
        // Expected and actual text come from the same language file, so a placeholder for a
        // missing text would match itself; this check catches that.
        EXPECT_FALSE(c.text.contains(QStringLiteral("???"))) << c.label;
        EXPECT_EQ(e->Nazev(c.label, true), c.text) << c.label;
    }
    // The third argument puts the device's own name, which label -1 returns alone, in front of the
    // object name.
    EXPECT_EQ(e->Nazev(0, true, true), e->Nazev(-1, true) + QStringLiteral(" - ") + cases[0].text);
    // The kind is the catalogue's name, never the model designation it is known by inside.
    EXPECT_EQ(Device(0x9F3010)->Nazev(63, true), LngText(QStringLiteral("FCS/FC9E1")));
    EXPECT_FALSE(Device(0x9E1020)->Nazev(63, true).startsWith(QLatin1Char('(')));

    auto first = Device(0x940010);
    EXPECT_EQ(first->Nazev(2, true), regli);
    // This device has three objects, so index 3, and likewise 259, is already past the end.
    EXPECT_EQ(first->Nazev(3, true), QStringLiteral("?"));
    EXPECT_EQ(first->Nazev(258, true), regli);
    EXPECT_EQ(first->Nazev(259, true), QStringLiteral("?"));
}

// GetPopupCmdForObj fills the command list and returns the index of the last command, not the
// count: 4 means five commands, 0 means one, and -1 means none.
TEST_F(LightRegElementTest, DeviceTreeCommandsOfPirAndRegulator)
{
    auto e = Device(0x980010, 0x202);
    TZRF8PopupObjCmd poc;
    EXPECT_EQ(e->GetPopupCmdForObj(&poc, e->ObjectOfIndex(0)), -1); // only with the link open
    TransceiverLinkOpen = true;
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    EXPECT_EQ(e->GetPopupCmdForObj(&poc, e->ObjectOfIndex(0)), 4);
    // Each command is hex text whose first byte counts the bytes after it: 02FD0A has two,
    // 06FB58020F8019 has six. In the latter, 58 02 read low byte first is 600, the ten minutes of
    // its title in seconds.
    const std::array<QString, 5> pirCmds = {QStringLiteral("02FD0A"), QStringLiteral("06FB58020F8019"),
                                            QStringLiteral("06FBFFFF0F8019"), QStringLiteral("03FB0000"),
                                            QStringLiteral("04FD0002FF")};
    EXPECT_EQ(poc.Cmd, pirCmds);
    EXPECT_EQ(poc.CmdTitle[1], LngText(QStringLiteral("RxPir/State/PirLedTest")) + QStringLiteral("(10 min.)"));

    TZRF8PopupObjCmd regli;
    EXPECT_EQ(e->GetPopupCmdForObj(&regli, e->ObjectOfIndex(2)), 0);
    EXPECT_EQ(regli.CmdCount, 1);
    EXPECT_EQ(regli.Cmd[0], QStringLiteral("02FD0A"));
    TZRF8PopupObjCmd light;
    EXPECT_EQ(e->GetPopupCmdForObj(&light, e->ObjectOfIndex(1)), -1);

    // Older PIR firmware: identification only; without developer functions no diagnostics.
    auto old = Device(0x980010, 0x201);
    // Turned off before the call, because the command list depends on the developer switch at the
    // time it is built.
    AppSetup.DbgFcnEn = 0;
    TZRF8PopupObjCmd oldPir;
    EXPECT_EQ(old->GetPopupCmdForObj(&oldPir, old->ObjectOfIndex(0)), 0);
    EXPECT_EQ(oldPir.CmdCount, 1);
}

TEST_F(LightRegElementTest, InformationRecordInTheDeveloperView)
{
    auto e = Device(0x9C0010);
    TBytes m(32, 0);
    // The first byte is the record's own length and matches the vector's 32 bytes.
    m[0] = 32;
    m[1] = 4;
    m[24] = 0x01; // PIREN0
    m[27] = 0x20; // R2
    m[28] = 0x80;
    m[29] = 0xFF;
    // The last four bytes supply the numbers in the text: 0x80 is SENS 128, 0xFF is REF 255 or
    // 100%, 0x43 is read digit by digit as FW2 4.3, and 8 stands in the brackets after PIRPLC.
    m[30] = 0x43;
    m[31] = 8;
    e->MemConfig.Mem = m;
    e->MemConfig.Length = 32;
    const QString text = e->GetDebugCFGMEMString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("PIRPLC(8) FW2:4.3; REF:255(100%); SENS:128(~103mV);\n >> Features:[PIREN0][R2]")))
        << text.toStdString();

    // A record cut short shows no values it does not hold.
    m.resize(20);
    // Byte 0 still claims 32 bytes while only 20 are present, so the view has to go by the real
    // length and leave the whole line out.
    e->MemConfig.Mem = m;
    e->MemConfig.Length = 20;
    EXPECT_FALSE(e->GetDebugCFGMEMString().contains(QStringLiteral("PIRPLC")));
}

TEST_F(LightRegElementTest, ObjectsAsSenders)
{
    auto e = Device(0x970010);
    TZRF8Object *pir = e->ObjectOfIndex(0);
    TZRF8Object *light = e->ObjectOfIndex(1);
    auto receiver = Device(0x9C0010);
    TZRF8TxRec *rec = receiver->NewSens(receiver->ObjectOfIndex(2), light);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetRecData(3, 0x0F), 6);
    // The element's description must equal the shared one built with the same sensor word that the
    // panel setup below reports for the light object.
    EXPECT_EQ(e->DejVstupPopis(light, rec),
              TUniSensDesc::DejVstupPopis(light, rec, 0x03010006, QStringLiteral("Light/Sens/")));
    EXPECT_EQ(e->DejVstupPopis(nullptr, rec), QStringLiteral("?"));

    TSensPanelSetup setup;
    ASSERT_EQ(e->SnimacPanelSetup(light, setup), 1);
    EXPECT_EQ(setup.SensType, 0x03010006u);
    EXPECT_EQ(setup.Aspect100, 129); // the 0x97 picture is wider
    EXPECT_EQ(setup.UnitCaption, QStringLiteral("lux"));

    // The PIR panel offers ON and OFF when the sensor sends both or the link waits for OFF.
    struct Case {
        uint8_t cfg2, byte4;
        // Either bit alone gives the ON and OFF word: 0x20 in the sensor's configuration byte 2,
        // or 0x04 in byte 4 of the link record. With both clear the panel gets the first word.
        uint32_t word;
    } cases[] = {{0x00, 0x00, 0x03010802}, {0x20, 0x00, 0x03014C02}, {0x00, 0x04, 0x03014C02}};
    TZRF8TxRec *pirRec = receiver->NewSens(receiver->ObjectOfIndex(0), pir);
    ASSERT_NE(pirRec, nullptr);
    for (const Case &c : cases) {
        // Makes sure that byte 2 exists before it is written.
        pir->MemConfig.resize(3);
        pir->MemConfig[2] = c.cfg2;
        pirRec->SetRecData(4, c.byte4);
        TSensPanelSetup s;
        // The panel setup sees the link's byte 4 through this pointer, so it must be set before
        // the call.
        s.TxRec = pirRec;
        ASSERT_EQ(e->SnimacPanelSetup(pir, s), 1);
        EXPECT_EQ(s.SensType, c.word) << int(c.cfg2) << " " << int(c.byte4);
    }
    auto withDali = Device(0x9E0010);
    TSensPanelSetup none;
    // The DALI controller sends no messages, so it has no sender panel either.
    EXPECT_EQ(withDali->SnimacPanelSetup(withDali->ObjectOfIndex(6), none), -1);
}

// The DALI light sensor: only its PIR object takes links and is offered as a sender, its
// repeater function follows the developer functions, and its setup window may hand the device
// over to the second-generation window.
TEST_F(LightRegElementTest, DaliSensorLinksOnlyItsPir)
{
    auto e = Device(0x1C0010);
    ASSERT_NE(dynamic_cast<TZRF8ElementVZHX *>(e.get()), nullptr);
    TZRF8Object *pir = e->ObjectOfIndex(0);
    TZRF8Object *light = e->ObjectOfIndex(1);
    TZRF8Object *dali = e->ObjectOfIndex(2);
    ASSERT_NE(pir, nullptr);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(dali, nullptr);
    // The object has a type of its own although it sends nothing, which the call with false below
    // shows as -1.
    EXPECT_EQ(e->DejTyp(dali, true), 8);
    auto sender = Device(0x9B0020);
    TZRF8Object *pirSender = sender->ObjectOfIndex(0);

    // No link to the light object is made, so none exists that its window could not open.
    EXPECT_EQ(e->NewSens(light, pirSender), nullptr);
    EXPECT_EQ(e->KompatibilniTyp(light, pirSender), 0);
    EXPECT_EQ(e->NewSens(dali, pirSender), nullptr);
    EXPECT_EQ(e->DejTyp(dali, false), -1);
    TZRF8TxRec *rec = e->NewSens(pir, pirSender);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(e->KompatibilniTyp(pir, pirSender), 1);
    EXPECT_EQ(Bytes(*rec, 8, 15), (std::vector<int32_t>{0x60, 0xC0, 0, 0, 0, 0, 0, 0}));
    linkForm.clear();
    EXPECT_EQ(e->SensEdit(rec, pirSender), 1);
    // SetUp registers openers for four names only, so this comparison also shows that the window's
    // name is one of those four.
    EXPECT_EQ(linkForm, TZRF8ElementVZHX::PirLinkForm);
    // A record that addresses the light object first (as another program may have made it).
    rec->SetRecData(7, 0x02);
    EXPECT_EQ(e->SensEdit(rec, pirSender), -1);
    // The mask goes back to the PIR object, so the refusal that follows can only come from the
    // deleted state.
    rec->SetRecData(7, 0x01);
    rec->State = TXREC_DELE;
    EXPECT_EQ(e->SensEdit(rec, pirSender), -1);

    // Sender message types: the PIR only while enabled and sending (bits 7 and 4).
    pir->MemConfig[1] = 0x90;
    // 0x90 has bits 7 and 4 set and gives type 2. 0x80 keeps the object enabled but no longer
    // sending, and gives -1.
    EXPECT_EQ(e->DejTyp(pir, false), 2);
    pir->MemConfig[1] = 0x80;
    EXPECT_EQ(e->DejTyp(pir, false), -1);
    light->MemConfig[1] = 0x90;
    // The light object has the same two bits set and still sends nothing, unlike the light object
    // of 0x9E0010, which sends type 6.
    EXPECT_EQ(e->DejTyp(light, false), -1);
    EXPECT_EQ(e->DejTyp(light, true), 83);
    EXPECT_EQ(e->Nazev(0, true), LngText(QStringLiteral("TRVZ/Info/ObjTypePir")));
    EXPECT_EQ(e->Nazev(300, true), QStringLiteral("?"));
}

TEST_F(LightRegElementTest, DaliSensorFirmwareWordFollowsTheDeveloperFunctions)
{
    // Set before the device is made, because Device already computes the firmware word.
    AppSetup.DbgFcnEn = 0;
    auto e = Device(0x1C4010, 0x130, 10);
    // Of bits 24, 23, 11 and 9, only 24 and 11 are set without developer functions; with them 23
    // and 9 join. The same element is asked twice, so the word must be computed anew on each call.
    EXPECT_EQ(e->GetFWParams(true) & 0x1800A00u, 0x1000800u);
    EXPECT_EQ(e->FWAbleSetup & 0xE0E9u, 0u);
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    EXPECT_EQ(e->GetFWParams(true) & 0x1800A00u, 0x1800A00u);
    auto older = Device(0x1C4010, 0x130, 9);
    // Protocol 9 leaves bits 24 and 23 clear even though the developer functions are still on.
    EXPECT_EQ(older->GetFWParams(true) & 0x1800000u, 0u);
    EXPECT_EQ(LightRegFeatures(e.get()), 0x21E57u);
}

// Nastaveni opens the element's own setup window first. If that returns HandOverResult, the
// second-generation window opens with the same arguments and its result is returned; any other
// result, such as 1 here, is returned directly.
TEST_F(LightRegElementTest, DaliSensorWindowHandsOverToTheSecondGenerationWindow)
{
    auto e = Device(0x1C0010);
    std::vector<QString> opened;
    // The first opener reads this variable by reference, so changing it below changes the window's
    // answer without registering it again.
    int32_t firstResult = TZRF8ElementVZHX::HandOverResult;
    SetSetupWindowOpener(TZRF8ElementVZHX::SetupForm, [&](TZRF8Element &, bool, int32_t) {
        opened.push_back(TZRF8ElementVZHX::SetupForm);
        return firstResult;
    });
    SetSetupWindowOpener(TZRF8ElementTRVZ2::SetupForm, [&](TZRF8Element &, bool online, int32_t start) {
        // The arguments are appended to the name: false and 3 give 03, which shows that both reach
        // the second window unchanged.
        opened.push_back(TZRF8ElementTRVZ2::SetupForm + QString::number(online) + QString::number(start));
        return 2;
    });
    EXPECT_EQ(e->Nastaveni(false, 3), 2);
    EXPECT_EQ(opened, (std::vector<QString>{TZRF8ElementVZHX::SetupForm, TZRF8ElementTRVZ2::SetupForm + "03"}));
    opened.clear();
    firstResult = 1;
    EXPECT_EQ(e->Nastaveni(false, 3), 1);
    EXPECT_EQ(opened, (std::vector<QString>{TZRF8ElementVZHX::SetupForm}));
    // The openers refer to local variables of this test, and TearDown removes only the link window
    // openers, so these two must be removed here.
    SetSetupWindowOpener(TZRF8ElementVZHX::SetupForm, nullptr);
    SetSetupWindowOpener(TZRF8ElementTRVZ2::SetupForm, nullptr);
}
