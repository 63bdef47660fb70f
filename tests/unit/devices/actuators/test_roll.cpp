// The roller drives without a window: the roller coding of link bytes 8-15 for every action in
// time and position mode, the actions each sender input kind is offered, new links and their
// descriptions, the device type of the one-channel drive's variants, the movement commands and
// state bytes, the setup window's channel bytes with their limits and what its OK writes, and
// the design roller's channel bytes and local button records after each kind of change.
#include "tests/unit/devices/catalogue_test_util.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/Roll6Element.h"
#include "devices/actuators/RollCoding.h"
#include "model/AppSetup.h"
#include "devices/actuators/RollDesignElement.h"
#include "devices/actuators/RollDesignSetupModel.h"
#include "devices/actuators/RollLinkModel.h"
#include "devices/actuators/RollSetupModel.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace RollCoding;

namespace {

// Renders bytes as upper-case hex with no separators, two characters a byte. QByteArray::toHex
// gives lower case, so toUpper is what lets the results match the expected strings written in
// capitals below.
std::string Hex(const uint8_t *p, size_t n)
{
    return QByteArray(reinterpret_cast<const char *>(p), qsizetype(n)).toHex().toUpper().toStdString();
}
// Both overloads pass the container's own length, so a byte too many or too few also fails a
// comparison. Checks on part of a memory call the pointer form with an explicit count instead.
std::string Hex(const TLinkBytes &b) { return Hex(b.data(), b.size()); }
std::string Hex(const TBytes &b) { return Hex(b.data(), b.size()); }

// Fixture for the tests that need real elements from the catalogue. Drive gives the receiver under
// test and Button the sender to link with it. Both return a new element that the calling test
// owns, so bytes changed in one test do not reach the next.
class RollTest : public CatalogueTextsTest {
protected:
    // A roller drive as the catalogue makes it, read, firmware `version`, an empty link table.
    static std::unique_ptr<TZRF8Element> Drive(int32_t id, int32_t version = 0x0220)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        // The version is stored high byte first in base memory bytes 14 and 15: 0x0220 becomes
        // 0x02 and 0x20. It has to be in place before a setup model is made, because the power-on
        // controls depend on it.
        e->MemBase.Mem[14] = uint8_t(version >> 8);
        e->MemBase.Mem[15] = uint8_t(version);
        // The memories start as Read, which gives the tests a known state to compare with: after
        // an OK, Changed marks what was written and Read what was left alone.
        e->MemBase.State = MemState::Read;
        e->MemConfig.State = MemState::Read;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            o->MemConfigState = MemState::Read;
            o->MemStateState = MemState::Read;
        }
        // 128 hex digits are 64 bytes, room for four link records of 16 bytes, filled with FF as
        // free space. The tests that call NewSens take their record from this table, so it is
        // filled before UpdateTxRecMem runs.
        e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
        e->UpdateTxRecMem(-2, -1);
        return e;
    }
    // The sender side of a link. Its memory states stay as the catalogue makes them, because the
    // tests use just its object list when they create or describe a link.
    static std::unique_ptr<TZRF8Element> Button()
    {
        auto e = TZRF8InitElement::NewElement(0xBF1234, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        return e;
    }
    // Gives the record from byte `first` to byte 15. Starting at 7 shows the output mask and the
    // roller coding, starting at 8 the coding alone, which keeps the bytes before them out of the
    // expected strings.
    static std::string RecHex(const TZRF8TxRec &rec, int32_t first = 0)
    {
        std::string s;
        // The width of 2 with a '0' fill keeps the leading zero of small bytes; without it 0x05
        // would print as one digit and shift the rest of the string.
        for (int32_t i = first; i < 16; ++i)
            s += QStringLiteral("%1").arg(rec.GetRecData(i, 0xFF), 2, 16, QLatin1Char('0')).toUpper().toStdString();
        return s;
    }
};

// Turns a hex literal into the eight coding bytes. A shorter literal leaves the remaining bytes 0
// and a longer one is cut, so the copy stays inside the array.
TLinkBytes Bytes(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    TLinkBytes r{};
    for (size_t i = 0; i < r.size() && i < size_t(b.size()); ++i)
        r[i] = uint8_t(b[qsizetype(i)]);
    return r;
}

// ---- Link coding ----

TEST(RollCodingTest, EveryActionInTimeAndPositionModeAndBack)
{
    // Parameters that differ from every default, so that a byte taken from the wrong field shows.
    TLinkParams in;
    // Stepping is on for the whole table, which shows as 0x20 in the second byte. The actions that
    // carry no stepping, 0x30 and 0x3E, must drop it.
    in.StartStep = true;
    in.Delay = 0x0102;
    in.Travel = 0x0304;
    in.Reverse = 0x05;
    in.OpenPos = 0x11;
    in.OpenIncl = 0x22;
    in.ClosePos = 0x33;
    in.CloseIncl = 0x44;
    // In "3125010203040500" 31 is the action, 25 is stepping 0x20 plus time mode 5, 0102 the
    // delay, 0304 the travel and 05 the reversal pause. By position the low digit becomes 7 with
    // four positions, or 9 where one end is used: 0x38 clears the closed pair, 0x39 fills the open
    // pair with C8. 0x33 has no position form, so both columns are equal.
    const struct {
        int32_t fnc;
        const char *byTime, *byPosition;
    } cases[] = {
        {0x31, "3125010203040500", "3127010211223344"}, {0x32, "3225010203040500", "3227010211223344"},
        {0x33, "3325010203040500", "3325010203040500"}, {0x34, "3425010203040500", "3427010211223344"},
        {0x35, "3525010203040500", "3527010211223344"}, {0x38, "3825010203040500", "3829010211220000"},
        {0x39, "3925010203040500", "39290102C8C83344"}, {0x30, "3000000000000000", "3000000000000000"},
        {0x3A, "3A25010203040500", "3A27010211223344"}, {0x3B, "3B25010203040500", "3B27010211223344"},
        {0x3C, "3C25010203040500", "3C29010211220000"}, {0x3D, "3D25010203040500", "3D290102C8C83344"},
        {0x3E, "3E090102C8C80000", "3E090102C8C80000"},
    };
    // Ties the cases to the action table: an action added there without a row here stops the test
    // before the loop.
    ASSERT_EQ(std::size(cases), ActionTable().size());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fnc);
        for (bool byPos : {false, true}) {
            TLinkParams p = in;
            p.Fnc = c.fnc;
            p.ByPosition = byPos;
            const TLinkBytes b = EncodeLink(p);
            EXPECT_EQ(Hex(b), byPos ? c.byPosition : c.byTime) << byPos;
            // Read back: what was written comes back, in the mode it was written.
            const TLinkParams back = DecodeLink(b);
            // The bytes are compared after a second encoding, not the fields with `in`, because an
            // action drops the parameters it does not use. Stop writes zeros after its code, so
            // its travel time cannot come back.
            EXPECT_EQ(Hex(EncodeLink(back)), Hex(b));
            // The mode is the low digit of the second byte: 0x25 gives 5 and reads as time, 0x27
            // and 0x29 give 7 and 9 and read as position. For 0x33 asked by position the stored
            // digit is 5, so it reads back as time.
            EXPECT_EQ(back.ByPosition, (b[1] & 0x0F) > ModeTime);
        }
    }
}

TEST(RollCodingTest, ReadingTakesOnlyTheFieldsTheActionHas)
{
    // Roller with one button stored in position mode: its bytes 12-13 are not a time, the
    // default 180 s stays.
    TLinkParams p = DecodeLink(Bytes("3307000064C80000"));
    // The low digit 7 alone makes this a position record, though action 0x33 has no positions to
    // read. Bytes 64C8 would be 25800 units if they were taken as a travel time.
    EXPECT_TRUE(p.ByPosition);
    EXPECT_EQ(p.Travel, DefaultTravel);
    EXPECT_EQ(p.OpenPos, PosMax); // 0x33 has no position parameters
    // Open: the closed preset is not read.
    p = DecodeLink(Bytes("3809000050603344"));
    EXPECT_EQ(p.OpenPos, 0x50);
    // The record carries 33 and 44 in the closed pair. ClosePos staying 0 shows that the stored
    // bytes did not leak into a field the action does not have.
    EXPECT_EQ(p.ClosePos, 0);
    // An unknown code takes everything.
    p = DecodeLink(Bytes("3605001234560000"));
    // Both times are stored high byte first: 0012 is the delay and 3456 the travel.
    EXPECT_EQ(p.Travel, 0x3456u);
    EXPECT_EQ(p.Delay, 0x12u);
}

TEST(RollCodingTest, ActionsOfferedByTheSendersInputKind)
{
    // The numbers are positions in the action table, not action codes. The link window tests below
    // show a few of them: position 5 writes 0x38, 7 writes 0x30 and 12 writes 0x3E.
    const struct {
        uint32_t inputType;
        std::vector<int32_t> enabled;
    } cases[] = {
        {0x01, {2, 5, 6, 7, 10, 11}}, // one button
        {0x10, {2, 5, 6, 7, 10, 11}}, // one state
        {0x02, {0, 3, 8}},            // a pair
        {0x04, {0, 1, 3, 4, 8, 9}},   // three or four events
        {0x100, {12}},                // level transfer
        {0x7F00FFFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0x1000000, {}},
    };
    for (const auto &c : cases) {
        std::vector<int32_t> got;
        // The table has 13 actions, so index 13 lies one past its end. It must come back as not
        // enabled; otherwise it would appear in the row that lists 0 to 12.
        for (int32_t i = 0; i < 14; ++i)
            if (SensSetChoiceEnabled(ActionTable(), i, c.inputType))
                got.push_back(i);
        EXPECT_EQ(got, c.enabled) << std::hex << c.inputType;
    }
}

TEST(RollCodingTest, MovementCommandsAndStateBytes)
{
    // The first byte carries the kind of movement, with 0x10 added for up. Run times follow as two
    // bytes in 50 ms steps, high byte first: 3600 is 0E10, or 180 s, and 150 is 0096, or 7.5 s. A
    // go-to carries position and tilt in half percents, so 64 C8 is 50 % and 100 %.
    EXPECT_EQ(Hex(CmdStop()), "00");
    EXPECT_EQ(Hex(CmdStep(false)), "01");
    EXPECT_EQ(Hex(CmdStep(true)), "11");
    EXPECT_EQ(Hex(CmdRun(false, 3600)), "020E10");
    EXPECT_EQ(Hex(CmdRun(true, 150)), "120096");
    EXPECT_EQ(Hex(CmdGoTo(100, 200)), "0864C8");

    // 0x50 is moving (0x40) plus up (0x10), followed by position 100 and tilt 50. The counters are
    // in 50 ms steps, and the position count has its low byte first, unlike the link times: 10 01
    // is 0x0110, or 272 steps, which is 13600 ms. The last two bytes, 3 and 2, give 150 and 100
    // ms.
    TChannelState s = ReadState(TBytes{0x50, 0x64, 0x32, 0, 0, 0x10, 0x01, 0x03, 0x02});
    EXPECT_TRUE(s.Moving);
    EXPECT_TRUE(s.Up);
    EXPECT_EQ(s.Pos, 100);
    EXPECT_EQ(s.Incl, 50);
    EXPECT_EQ(CountersLine(s).toStdString(), "Pos/Incl/Hyst[ms]=13600/150/100");
    // Three bytes are enough for the movement and the place. The counters are absent here, so
    // their line must be empty and not show values from beyond the end.
    s = ReadState(TBytes{0x40, 0x00, 0x00});
    EXPECT_TRUE(s.Moving);
    EXPECT_FALSE(s.Up);
    EXPECT_TRUE(CountersLine(s).isEmpty());

    TZRF8Object o;
    o.MemStateState = 64; // a command waiting: no read over it
    RequestState(o);
    EXPECT_EQ(o.MemStateState, 64);
    // With 8 in place of 64 no command is pending, so the request goes through and sets 1. The
    // Poll tests below also use 8 after they put a drive's answer into the state bytes.
    o.MemStateState = 8;
    RequestState(o);
    EXPECT_EQ(o.MemStateState, 1);
}

// The device popup's movement items: the object command that carries each short state command,
// a run lasting the channel's travel time (the longest while it is not known), none while the
// link is closed.
TEST(RollCodingTest, PopupMovementsCarryTheStateCommands)
{
    // The flag is global and shared with other tests, so its old value is put back at the end. The
    // checks between are EXPECT, which carries on after a failure; an ASSERT would return from the
    // test before the flag is restored.
    const bool wasOpen = TransceiverLinkOpen;
    TZRF8Object o;
    o.MemConfig = {0x02, 0xA0, 0x00, 0x02, 0x00, 0x03, 0x06, 0x05, 0x10, 0x20}; // 3 s travel
    TZRF8PopupObjCmd poc;
    TransceiverLinkOpen = false;
    EXPECT_EQ(AddPopupMovements(&poc, &o, nullptr), -1);
    EXPECT_EQ(poc.CmdCount, 0);
    TransceiverLinkOpen = true;
    EXPECT_EQ(AddPopupMovements(&poc, nullptr, nullptr), -1);
    // The result is 4 although five commands are checked below, and it is -1 when nothing was
    // added, so it must not be read as a count of commands.
    EXPECT_EQ(AddPopupMovements(&poc, &o, nullptr), 4);
    // The first byte is the number of command bytes that follow: 03 before 12 003C, 01 before 00.
    // The travel of 3 s in configuration byte 5 becomes 60 steps of 50 ms, which is 003C.
    const char *commands[] = {"0312003C", "0302003C", "0100", "0111", "0101"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(poc.Cmd[size_t(i)].toStdString(), commands[i]) << i;
    poc.Clear();
    // Four bytes end before byte 5, the travel time, so the run falls back to the longest one: 255
    // s times 20 is 5100, or 13EC. Clear comes first so that Cmd[0] is the new entry and not the
    // old one.
    o.MemConfig.resize(4); // not read yet
    AddPopupMovements(&poc, &o, nullptr);
    EXPECT_EQ(poc.Cmd[0].toStdString(), "031213EC"); // 255 s
    TransceiverLinkOpen = wasOpen;
}

// ---- Elements ----

TEST_F(RollTest, CatalogueMakesBothKindsWithTheirChannels)
{
    // The one-channel and the four-channel drive share one class, and the two design families
    // share the other. Both casts are checked, so an element that fits neither class, or both,
    // fails as well.
    const struct {
        int32_t id;
        bool design;
        int32_t channels;
    } cases[] = {{0x240010, false, 1}, {0x3C0010, false, 4}, {0x340010, true, 1}, {0x350010, true, 1}};
    for (const auto &c : cases) {
        auto e = Drive(c.id);
        EXPECT_EQ(dynamic_cast<TZRF8ElementRollDesign *>(e.get()) != nullptr, c.design) << std::hex << c.id;
        EXPECT_EQ(dynamic_cast<TZRF8ElementRoll6 *>(e.get()) != nullptr, !c.design) << std::hex << c.id;
        // The channel count is asserted before the loop, because a drive without objects would
        // pass the loop below with nothing checked.
        ASSERT_EQ(e->ObjNum, c.channels);
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            EXPECT_EQ(o->MemConfig, HexBytes("02A0000200B406051020"));
    }
}

TEST_F(RollTest, NewLinkAndItsDescription)
{
    for (int32_t id : {0x3C0010, 0x340010}) {
        SCOPED_TRACE(id);
        auto e = Drive(id);
        auto button = Button();
        // On the four-channel drive the link goes to index 2, not 0, so that a mask fixed to the
        // first output would be noticed. Byte 7 is then 04, and 01 on the one-channel drive.
        TZRF8Object *target = e->ObjectOfIndex(e->ObjNum > 1 ? 2 : 0);
        TZRF8TxRec *rec = e->NewSens(target, button->Objects);
        ASSERT_NE(rec, nullptr);
        // A new link is action 0x31 in time mode 5 without delay. Its travel of 0E10 is 3600 steps
        // of 50 ms, the 3:00 that the description shows, and the reversal pause is 0.
        EXPECT_EQ(RecHex(*rec, 7), std::string(e->ObjNum > 1 ? "04" : "01") + "31050000"
                                                                              "0E100000");
        EXPECT_EQ(rec->State, TXREC_NEWx);
        QString text;
        // The result is the channel number counted from 1, so index 2 gives 3. Zero delay leaves
        // out the "D=" part of the text.
        EXPECT_EQ(e->DejSnimac(rec, button->Objects, target, text), target->Index + 1);
        EXPECT_TRUE(text.endsWith(QStringLiteral("  (T= 3:00 )"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("D= ")));
        // A minute is the border of the two forms.
        SetRecBigEndian(*rec, 10, 2, 1199);
        // 1199 steps are 59.95 s and keep the form with "s"; 1200 are exactly 60 s and change to
        // minutes. Delay and travel take one side of the border each, so one description shows
        // both forms.
        SetRecBigEndian(*rec, 12, 2, 1200);
        e->DejSnimac(rec, button->Objects, nullptr, text);
        EXPECT_TRUE(text.endsWith(QStringLiteral("  (D= 59.95s T= 1:00 )"))) << text.toStdString();
    }
}

TEST_F(RollTest, DirectPositionInTimeModeIsMarkedOnTheRollerDriveOnly)
{
    for (int32_t id : {0x240010, 0x340010}) {
        auto e = Drive(id);
        auto button = Button();
        TZRF8TxRec *rec = e->NewSens(e->Objects, button->Objects);
        // Just the action code is changed. Byte 9 still holds time mode 5 from the new link, a
        // pair that does not fit 0x3E, whose own coding uses mode 9.
        rec->SetRecData(8, 0x3E);
        QString text;
        e->DejSnimac(rec, button->Objects, nullptr, text);
        EXPECT_EQ(text.contains(QStringLiteral("!!!Invalid settings!!!")), id == 0x240010) << text.toStdString();
        // With mode 9 the record matches its action, and the mark must disappear on both kinds of
        // drive.
        rec->SetRecData(9, 9);
        e->DejSnimac(rec, button->Objects, nullptr, text);
        EXPECT_FALSE(text.contains(QStringLiteral("!!!Invalid settings!!!")));
    }
}

TEST_F(RollTest, LinkDrivesTheChannelsOfByte7)
{
    auto e = Drive(0x3C0010);
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    // 0x05 sets bits 0 and 2, so the link drives the first and third channel. The second lies
    // between them, which tells a real mask test from a range check.
    rec->SetRecData(7, 0x05);
    QString text;
    // The qualified call skips the roller's override and takes the base class answer for the same
    // record and channel. The override has to give that answer for a channel outside the mask, and
    // it is negative, so it cannot be taken for a channel number.
    const int32_t none = e->TZRF8Element::DejSnimac(rec, button->Objects, e->ObjectOfIndex(1), text);
    EXPECT_EQ(e->DejSnimac(rec, button->Objects, e->ObjectOfIndex(0), text), 1);
    EXPECT_EQ(e->DejSnimac(rec, button->Objects, e->ObjectOfIndex(2), text), 3);
    EXPECT_EQ(e->DejSnimac(rec, button->Objects, e->ObjectOfIndex(1), text), none);
    EXPECT_LT(none, 0);
}

TEST_F(RollTest, DeviceTypeOfTheOneChannelDriveByVariant)
{
    auto doc = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(doc->load_string("<Language><FCS><FC24>Roll</FC24><FC24VF0>std</FC24VF0><FC24V12>v12</FC24V12>"
                                 "<FC248>Roll8</FC248><FC248VF0>std8</FC248VF0></FCS></Language>"));
    // The document is moved into the language texts, so `doc` is empty from here on.
    LngSetDocument(std::move(doc));
    // 0x240010 takes its texts from FC24 and 0x248010 from the longer FC248. Variant 0xF1 is 241,
    // above 200, and uses the VF0 text alone; 0x33 has no text, so the type name is joined with
    // VF0. Variant 0 gives the joined form for FC24 but the bare name for FC248.
    const struct {
        int32_t id;
        uint8_t variant;
        const char *name;
    } cases[] = {
        {0x240010, 0xF1, "std"}, // above 200 counts as F0
        {0x240010, 0x12, "v12"}, // its own text
        {0x240010, 0x00, "Roll, std"},   {0x248010, 0x00, "Roll8"},
        {0x248010, 0x33, "Roll8, std8"}, // no text for the variant
    };
    for (const auto &c : cases) {
        auto e = Drive(c.id);
        // The variant is base memory byte 13. It is set after the drive is made, and the name must
        // follow it, so Nazev has to read the byte when it is called.
        e->MemBase.Mem[13] = c.variant;
        EXPECT_EQ(e->Nazev(63, false).toStdString(), c.name) << std::hex << c.id << " " << int(c.variant);
    }
}

// ---- Link window ----

TEST_F(RollTest, LinkWindowNewLinkAndItsParameters)
{
    auto e = Drive(0x3C0010);
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    TRollSensModel m(e.get(), rec);
    ASSERT_EQ(TRollSensModel::Choices().size(), 13u);
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_EQ(m.Tabs(), TRollSensModel::TTabs::Both);
    EXPECT_FALSE(m.ByPosition());
    EXPECT_EQ(UnitsText(m.Params().Travel).toStdString(), "3:00");
    EXPECT_TRUE(m.TravelShown() && m.ReverseShown() && m.DelayShown());

    // Typed times: the nearest 50 ms (a half to the even unit), limited.
    const struct {
        const char *text;
        uint32_t travel, reverse, delay;
    } typed[] = {
        {"0", 1, 0, 0},     {"5000", 65535, 255, 65535}, {"20", 400, 255, 400},
        {"0.025", 1, 0, 0}, {"0.075", 2, 2, 2},          {"1:00.5", 1210, 255, 1210},
    };
    for (const auto &t : typed) {
        ASSERT_TRUE(m.TypeTravel(QString::fromLatin1(t.text)));
        ASSERT_TRUE(m.TypeReverse(QString::fromLatin1(t.text)));
        ASSERT_TRUE(m.TypeDelay(QString::fromLatin1(t.text)));
        EXPECT_EQ(m.Params().Travel, t.travel) << t.text;
        EXPECT_EQ(m.Params().Reverse, t.reverse) << t.text;
        EXPECT_EQ(m.Params().Delay, t.delay) << t.text;
    }
    EXPECT_FALSE(m.TypeTravel(QStringLiteral("abc")));
    // A text that is no time is refused and leaves the last accepted value, 1210 steps from
    // "1:00.5".
    EXPECT_EQ(m.Params().Travel, 1210u);

    // Position mode of "Open": one position, byte 9 = 9, the closed bytes 0.
    m.Select(5);
    m.SetByPosition(true);
    EXPECT_TRUE(m.OpenShown());
    EXPECT_FALSE(m.CloseShown());
    ASSERT_TRUE(m.TypePosition(0, QStringLiteral("40")));
    ASSERT_TRUE(m.TypePosition(1, QStringLiteral("12.5")));
    ASSERT_TRUE(m.Apply(*rec));
    // After output mask 01 come action 38 and mode 09, the delay 04BA, which is the 1210 typed
    // above, and the position in half percents: 40 % is 80, or 50 in hex, and 12.5 % is 25, or 19.
    // The travel and reversal typed earlier are not stored in this form.
    EXPECT_EQ(RecHex(*rec, 7), "01380904BA50190000");
    EXPECT_EQ(rec->State, TXREC_EDIT);
}

TEST_F(RollTest, LinkWindowActionsRestrictTheirTabs)
{
    auto e = Drive(0x3C0010);
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), button->Objects);
    TRollSensModel m(e.get(), rec);
    // Position mode is switched on while the first action, which has both tabs, is still selected.
    // Selecting an action with time alone must switch it off again.
    m.SetByPosition(true);
    m.Select(2); // roller, one button: time only
    EXPECT_EQ(m.Tabs(), TRollSensModel::TTabs::TimeOnly);
    EXPECT_FALSE(m.ByPosition());
    m.Select(12); // direct: position only, no positions but the delay
    EXPECT_EQ(m.Tabs(), TRollSensModel::TTabs::PositionOnly);
    EXPECT_FALSE(m.OpenShown() || m.CloseShown() || m.TravelShown());
    EXPECT_TRUE(m.DelayShown());
    ASSERT_TRUE(m.Apply(*rec));
    // The positions are hidden for this action but still written, as C8 C8, which is 100 % each.
    // The closed pair is 0.
    EXPECT_EQ(RecHex(*rec, 8), "3E090000C8C80000");
    m.Select(7); // stop: no parameters
    EXPECT_EQ(m.Tabs(), TRollSensModel::TTabs::None);
    // The same record is written a second time, so the mode and the C8 bytes left by the direct
    // action must be cleared, not just the code replaced.
    ASSERT_TRUE(m.Apply(*rec));
    EXPECT_EQ(RecHex(*rec, 8), "3000000000000000");
}

TEST_F(RollTest, LinkWindowOkNeedsAnActionForTheSenderAndAnOutput)
{
    auto e = Drive(0x3C0010);
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(1), button->Objects);
    // Sets the two flags on top of what byte 3 already holds. They are the 0x30 checked at the end
    // of the test.
    rec->SetRecData(3, rec->GetRecData(3, 0xFF) | LinkFlag::Ack | LinkFlag::Security);
    const std::string before = RecHex(*rec);
    TRollSensModel m(e.get(), rec);
    EXPECT_TRUE(m.CanApply());
    // Input kind 0x01 offers the actions 2, 5, 6, 7, 10 and 11. The new link stands at 0, so OK is
    // blocked until another action is picked.
    m.SensInputChanged(0x01, 1); // one button: the blind pair does not suit it
    EXPECT_FALSE(m.CanApply());
    EXPECT_FALSE(m.Apply(*rec));
    // A refused Apply must leave the whole record as it was. All 16 bytes are compared, not just
    // the coding, so a partial write would show.
    EXPECT_EQ(RecHex(*rec), before);
    m.Select(5);
    EXPECT_TRUE(m.CanApply());
    // The link was made for channel index 1, so this clears its single output. Turning on output 3
    // then gives mask 0x08 and allows OK again.
    m.SetOutput(1, false);
    EXPECT_FALSE(m.CanApply()); // no output
    m.SetOutput(3, true);
    // The sender reports neither security nor acknowledgement: both stored bits stay.
    ASSERT_TRUE(m.Apply(*rec));
    EXPECT_EQ(rec->GetRecData(7, 0xFF), 0x08);
    EXPECT_EQ(rec->GetRecData(3, 0xFF) & 0x30, 0x30);
}

TEST_F(RollTest, OneChannelReceiverKeepsItsOutput)
{
    auto e = Drive(0x240010);
    auto button = Button();
    TZRF8TxRec *rec = e->NewSens(e->Objects, button->Objects);
    TRollSensModel m(e.get(), rec);
    // With one channel there is no other output to choose, so the uncheck is ignored. If it were
    // taken, the link would have no output and OK would be blocked.
    m.SetOutput(0, false);
    EXPECT_TRUE(m.OutputChecked(0));
    EXPECT_TRUE(m.CanApply());
}

// ---- Setup window ----

TEST_F(RollTest, SetupShowsTheDefaultChannel)
{
    // The texts come from the default bytes 02 A0 00 02 00 B4 06 05 10 20: B4 is 180 s, and 02, 06
    // and 05 are 50 ms steps, giving 0.10, 0.30 and 0.25. The step count is stored one higher than
    // shown, 0x10 for 15. The last byte, 0x20, is the priority value 32.
    auto e = Drive(0x240010, 0x0220);
    TRollSetupModel m(e.get(), false, 0);
    ASSERT_EQ(m.Tabs(), std::vector<int32_t>{0});
    using T = TRollSetupModel;
    EXPECT_EQ(m.CfgText(T::TagPosScale).toStdString(), "3:00");
    EXPECT_EQ(m.CfgText(T::TagInclScale).toStdString(), "0");
    EXPECT_EQ(m.CfgText(T::TagHyst).toStdString(), "0.10");
    EXPECT_EQ(m.CfgText(T::TagStepOn).toStdString(), "0.30");
    EXPECT_EQ(m.CfgText(T::TagStepOff).toStdString(), "0.25");
    EXPECT_EQ(m.CfgText(T::TagStepMax).toStdString(), "15");
    EXPECT_TRUE(m.ExtendedObjRoll());
    EXPECT_TRUE(m.PowerOnVisible());
    EXPECT_FALSE(m.Reverse());
    EXPECT_EQ(m.PowerOnAction(), 0);
    EXPECT_EQ(m.PriorityModes(), 2);
    EXPECT_EQ(m.PriorityMode(), 0);
    EXPECT_FALSE(m.PriorityValueVisible());
    EXPECT_EQ(m.PriorityValue(), 32);
}

TEST_F(RollTest, SetupConfigurationBytesAndTheirLimits)
{
    using T = TRollSetupModel;
    // Entries between two steps go up: 2.5 s is stored as 3, and 1.01 s is 20.2 steps and becomes
    // 21. Values out of range are held at the nearest limit. Hysteresis keeps its bit 7, so 10 s
    // over 0x82 gives 0xFF, which is 127 plus that bit. The step count is stored plus one and not
    // below 2.
    const struct {
        int32_t tag;
        const char *typed;
        uint8_t before, stored;
    } cases[] = {
        {T::TagPosScale, "2.5", 0xB4, 3},  {T::TagPosScale, "0", 0xB4, 1},   {T::TagPosScale, "5:00", 0xB4, 255},
        {T::TagInclScale, "1.01", 0, 21},  {T::TagStepOn, "0.3", 6, 6},      {T::TagStepOff, "20", 5, 255},
        {T::TagHyst, "10", 0x82, 0xFF},    {T::TagHyst, "0.1", 0x82, 0x82},  {T::TagHyst, "0", 0x05, 0x01},
        {T::TagStepMax, "300", 0x10, 255}, {T::TagStepMax, "0", 0x10, 2},    {T::TagStepMax, "1", 0x10, 2},
        {T::TagStepMax, "254", 0x10, 255}, {T::TagStepMax, "x", 0x10, 0x10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.typed);
        auto e = Drive(0x240010);
        // The tag is also the index of the byte in the channel's configuration, which is why it
        // serves both here and in the check. Tags and byte order must therefore change together.
        e->Objects->MemConfig[size_t(c.tag)] = c.before;
        T m(e.get(), false, 0);
        EXPECT_EQ(m.CommitCfg(c.tag, QString::fromLatin1(c.typed)), std::string(c.typed) != "x");
        EXPECT_EQ(m.Channel(0).Cfg[size_t(c.tag)], c.stored);
    }
}

TEST_F(RollTest, SetupStepCountSpinsWithinTheRangeTheEditStores)
{
    // The edit stores 2..255 (1..254 steps); the spin buttons must not leave that range: a stored
    // 1 would mean no step at all, which the edit can never give.
    using T = TRollSetupModel;
    // A stored 0 or 1 is outside the range and lands on 2, whichever way the spin goes. At 2 and
    // 255 a further step outwards changes nothing.
    const struct {
        uint8_t stored;
        bool up;
        uint8_t after;
    } cases[] = {{2, false, 2}, {3, false, 2}, {254, true, 255}, {255, true, 255}, {0, true, 2}, {1, false, 2}};
    for (const auto &c : cases) {
        auto e = Drive(0x240010);
        e->Objects->MemConfig[8] = c.stored;
        T m(e.get(), false, 0);
        m.StepCfg(T::TagStepMax, c.up);
        EXPECT_EQ(m.Channel(0).Cfg[8], c.after) << int(c.stored) << c.up;
    }
    // The hysteresis spins within 1..127 and keeps bit 7.
    auto e = Drive(0x240010);
    // 0xFF is bit 7 with the full 127 steps. One step up must not carry over into another value,
    // and one step down gives 126 steps, stored as 0xFE and shown as 6.30 s.
    e->Objects->MemConfig[3] = 0xFF;
    T m(e.get(), false, 0);
    m.StepCfg(T::TagHyst, true);
    EXPECT_EQ(m.Channel(0).Cfg[3], 0xFF);
    m.StepCfg(T::TagHyst, false);
    EXPECT_EQ(m.Channel(0).Cfg[3], 0xFE);
    EXPECT_EQ(m.CfgText(T::TagHyst).toStdString(), "6.30");
}

TEST_F(RollTest, SetupTabsCarryTheirChannel)
{
    auto e = Drive(0x3C0010, 0x0100);
    // The default 0xA0 becomes 0x20, which clears bit 7 and takes the channel out of the tabs.
    // With channels 1 and 3 off, tab 1 is channel 2, so a tab number cannot be used as a channel
    // index.
    e->ObjectOfIndex(1)->MemConfig[1] = 0x20;
    e->ObjectOfIndex(3)->MemConfig[1] = 0x20;
    TRollSetupModel m(e.get(), false, 1); // a disabled channel: the first tab
    EXPECT_EQ(m.Tabs(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(m.Shown(), 0);
    // A caption whose translation carries a digit of its own does not change the channel.
    EXPECT_EQ(m.TabCaption(1, QStringLiteral("K4nal")).toStdString(), "K4nal 3");
    m.ShowTab(1);
    EXPECT_EQ(m.Shown(), 2);
    ASSERT_TRUE(m.CommitCfg(TRollSetupModel::TagPosScale, QStringLiteral("60")));
    // The star marks a channel with a changed value. It appears on the tab of channel 3 alone,
    // which shows that the edit went to the channel behind the tab and not to the one with the
    // tab's own number.
    EXPECT_EQ(m.TabCaption(1, QStringLiteral("Channel")).toStdString(), "*Channel 3");
    EXPECT_EQ(m.TabCaption(0, QStringLiteral("Channel")).toStdString(), "Channel 1");
    TRollSetupModel start(e.get(), false, 2);
    EXPECT_EQ(start.Shown(), 2);
}

TEST_F(RollTest, SetupPowerOnControlsByFirmwareAndChoice)
{
    // Each pair sits directly below and at the first version that offers the controls: 0x0220 for
    // the one-channel drive and 0x0100 for the four-channel one. The limit depends on the device,
    // so one version number cannot serve both.
    for (const auto &[id, version, extended] : {std::tuple{0x240010, 0x021F, false},
                                                {0x240010, 0x0220, true},
                                                {0x3C0010, 0x00FF, false},
                                                {0x3C0010, 0x0100, true}}) {
        auto e = Drive(id, version);
        TRollSetupModel m(e.get(), false, 0);
        EXPECT_EQ(m.ExtendedObjRoll(), extended) << std::hex << id << " " << version;
        EXPECT_EQ(m.PowerOnVisible(), extended);
        EXPECT_EQ(m.ReverseVisible(), extended);
    }
    auto e = Drive(0x240010);
    TRollSetupModel m(e.get(), false, 0);
    // Byte 2 takes the action and byte 9 packs the mode into its top two bits above the value:
    // mode 3 is 0xC0, with 7 it makes 0xC7. Modes 2 and 3 belong to a run, so four modes are
    // offered here and two with a stop.
    m.SetPowerOn(0x30, 3, 7); // run down, temporarily then clear, 7
    EXPECT_EQ(m.PriorityModes(), 4);
    EXPECT_EQ(m.PriorityMode(), 3);
    EXPECT_EQ(m.Channel(0).Cfg[2], 0x30);
    EXPECT_EQ(m.Channel(0).Cfg[9], 0xC7);
    m.SetPowerOn(0x00, 3, 7); // back to stop: the mode falls back to 0
    EXPECT_EQ(m.PriorityModes(), 2);
    EXPECT_EQ(m.PriorityMode(), 0);
    // The fallback clears the mode bits and keeps the value 7. Keeping 0xC0 would store a mode
    // that the list for a stop does not have.
    EXPECT_EQ(m.Channel(0).Cfg[9], 0x07);
    m.SetPowerOn(0x20, 2, 7); // run up, temporarily then restore
    EXPECT_EQ(m.Channel(0).Cfg[9], 0x87);
    m.SetPowerOn(0x00, 2, 7); // back to stop: mode 2 falls back too
    EXPECT_EQ(m.PriorityMode(), 0);
    EXPECT_EQ(m.Channel(0).Cfg[9], 0x07);
    m.SetPowerOn(0x20, 1, 7); // mode 1 stays with a stop
    m.SetPowerOn(0x00, 1, 7);
    EXPECT_EQ(m.PriorityMode(), 1);
    EXPECT_EQ(m.Channel(0).Cfg[9], 0x47);
    // A run's mode stored beside an action no item names: no mode is shown (none passed), and
    // the stop falls back all the same.
    auto odd = Drive(0x240010);
    // Action 0x10 is none of the listed ones, and 0xC7 carries mode 3 with value 7. The model is
    // made after these bytes are set because it takes its values from the element then.
    odd->Objects->MemConfig[2] = 0x10;
    odd->Objects->MemConfig[9] = 0xC7;
    TRollSetupModel n(odd.get(), false, 0);
    EXPECT_EQ(n.PriorityMode(), -1);
    n.SetPowerOn(0x00, -1, 7);
    EXPECT_EQ(n.Channel(0).Cfg[9], 0x07);
    m.SetReverse(true);
    // Reversal is bit 7 of byte 2, the same byte as the power-on action. The action is 0 at this
    // point, so the byte is 0x80 alone.
    EXPECT_EQ(m.Channel(0).Cfg[2], 0x80);
}

TEST_F(RollTest, SetupOkWritesWhatChangedAndCancelNothing)
{
    auto e = Drive(0x3C0010, 0x0100);
    const TBytes cfg1 = e->ObjectOfIndex(1)->MemConfig;
    {
        // Leaving the block without Apply is the cancel. Edits are made to channel, name and base
        // settings, so a setter that wrote straight to the element would show in the checks after
        // it.
        TRollSetupModel cancel(e.get(), false, 0);
        cancel.CommitCfg(TRollSetupModel::TagPosScale, QStringLiteral("60"));
        cancel.SetDeviceName(QStringLiteral("X"));
        cancel.Base.SetRetrManual(100, 2);
    }
    EXPECT_EQ(e->Objects->MemConfig, HexBytes("02A0000200B406051020"));
    EXPECT_EQ(e->Objects->MemConfigState, MemState::Read);
    EXPECT_EQ(e->MemBase.State, MemState::Read);

    TRollSetupModel m(e.get(), false, 0);
    ASSERT_TRUE(m.CommitCfg(TRollSetupModel::TagPosScale, QStringLiteral("60")));
    m.Base.SetRetrAuto(false);
    m.Base.SetRetrManual(100, 2);
    m.Apply();
    // 60 s is 3C in byte 5, and the other nine bytes stay as they were. Channel 1 was not edited,
    // so its bytes and its Read state must not change.
    EXPECT_EQ(e->Objects->MemConfig, HexBytes("02A00002003C06051020"));
    EXPECT_EQ(e->Objects->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, cfg1);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Read);
    // Bytes 30 and 31 together are 0x0C8A. Group 100 times 32 is 0x0C80, and the 2 stands in the
    // lowest bits, so the group number crosses the border between the two bytes.
    EXPECT_EQ(e->MemBase.Mem[30], 12);
    EXPECT_EQ(e->MemBase.Mem[31], 0x8A);
    // A new model on the same element reads the settings back from the memory, which checks
    // reading and writing against each other.
    TRollSetupModel again(e.get(), false, 0);
    EXPECT_FALSE(again.Base.RetrAuto);
    EXPECT_EQ(again.Base.RetrGroupID, 100);
    EXPECT_EQ(again.Base.RetrID, 2);
}

TEST_F(RollTest, SetupMovesTheShownChannelAndFollowsItUntilItStands)
{
    auto e = Drive(0x3C0010, 0x0100);
    // The second argument is the online state. Offline, Move returns false and leaves MemCMD
    // empty, so no command waits for a later connection.
    TRollSetupModel off(e.get(), false, 0);
    EXPECT_FALSE(off.Move(TRollSetupModel::TMove::RunDown)); // offline: nothing sent
    EXPECT_TRUE(e->Objects->MemCMD.empty());

    TRollSetupModel m(e.get(), true, 1);
    EXPECT_EQ(m.ActText(TRollSetupModel::TagGoTime).toStdString(), "3:00");
    ASSERT_TRUE(m.Move(TRollSetupModel::TMove::RunDown));
    // The model was opened on channel 1, so the command must land on that object. 64 marks it as
    // waiting, the value that RequestState does not overwrite.
    TZRF8Object *o = e->ObjectOfIndex(1);
    EXPECT_EQ(Hex(o->MemCMD), "020E10");
    EXPECT_EQ(o->MemStateState, 64);
    ASSERT_TRUE(m.CommitAct(TRollSetupModel::TagActPos, QStringLiteral("50")));
    ASSERT_TRUE(m.CommitAct(TRollSetupModel::TagActIncl, QStringLiteral("100")));
    ASSERT_TRUE(m.Move(TRollSetupModel::TMove::GoTo));
    EXPECT_EQ(Hex(o->MemCMD), "0864C8");

    // Typed targets: the entry less 0.4 of a step, within the ranges.
    const struct {
        int32_t tag;
        const char *text;
        int32_t value;
    } typed[] = {{TRollSetupModel::TagGoTime, "0.2", 10},
                 {TRollSetupModel::TagGoTime, "700", 11940},
                 {TRollSetupModel::TagActPos, "50.3", 101},
                 {TRollSetupModel::TagActPos, "50.1", 100},
                 {TRollSetupModel::TagActIncl, "200", 255}};
    for (const auto &t : typed) {
        ASSERT_TRUE(m.CommitAct(t.tag, QString::fromLatin1(t.text)));
        const auto &c = m.Channel(1);
        const int32_t v = t.tag == TRollSetupModel::TagGoTime   ? int32_t(c.GoTimer)
                          : t.tag == TRollSetupModel::TagActPos ? c.ActPos
                                                                : c.ActIncl;
        EXPECT_EQ(v, t.value) << t.text;
    }

    // The drive reports moving, then standing at 30 %: the targets take the reached place only
    // after the movement ends.
    o->MemState = TBytes{0x40, 40, 0};
    o->MemStateState = 8;
    EXPECT_FALSE(m.Poll(150));
    EXPECT_TRUE(m.Channel(1).Moving);
    EXPECT_EQ(m.Channel(1).StatePos, 40);
    EXPECT_FALSE(m.Poll(2000)); // moving: read again
    EXPECT_EQ(o->MemStateState, 1);
    o->MemState = TBytes{0x00, 60, 10};
    o->MemStateState = 8;
    // A first byte of 0 means the drive stands, so Poll returns true and the targets take the
    // reached 60 and 10 in place of those typed before.
    EXPECT_TRUE(m.Poll(2100));
    EXPECT_EQ(m.Channel(1).ActPos, 60);
    EXPECT_EQ(m.Channel(1).ActIncl, 10);
    EXPECT_FALSE(m.Channel(1).Moving);
}

// ---- Design roller drive ----

TEST_F(RollTest, DesignDefaultRecordOpensAndStoresUnchanged)
{
    auto e = Drive(0x340010);
    // Two button records of 16 bytes need 32 usable bytes. Asserting it first keeps the reads
    // below inside the memory.
    ASSERT_GE(e->MemConfig.Usable(), 32);
    // In a button record byte 3 is C0 for an active one, byte 4 the buttons, 0F for both, and byte
    // 7 the output. Bytes 8 to 15 use the same coding as a link: 31 05, no delay, travel 0E10.
    EXPECT_EQ(Hex(e->MemConfig.Mem.data(), 16), "020000C00FFFFF0131050000"
                                                "0E100000");
    TRollDesignSetupModel m(e.get(), false);
    ASSERT_TRUE(m.ButtonsAvailable());
    EXPECT_TRUE(m.Input().Active && m.Input().OnButton && m.Input().OffButton);
    EXPECT_EQ(m.Item(), 0);
    EXPECT_FALSE(m.ByPosition());
    EXPECT_EQ(TRollDesignSetupModel::ClockText(m.TimeIndex / 20.0).toStdString(), "3:00");
    EXPECT_EQ(m.ReversTimeIndex, 0u);
    // Storing untouched settings must give the same bytes, or opening the window and pressing OK
    // would alter the device.
    ASSERT_TRUE(m.StoreShown());
    EXPECT_EQ(Hex(m.Buttons().Record(0).data(), 16), "020000C00FFFFF0131050000"
                                                     "0E100000");
    EXPECT_EQ(m.GoTimer, 150u);
}

TEST_F(RollTest, DesignEachKindOfButtonChangeIsWrittenOnOk)
{
    using M = TRollDesignSetupModel;
    struct Case {
        const char *what;
        std::function<void(M &)> change;
        const char *record1;
    };
    // Byte 4 is 0F for both buttons, 0A for on alone and 05 for off alone; byte 3 turns to 00 when
    // inactive. The buttons are set before the action because they decide which actions are
    // offered. In "close by position" 25 % is 0x32 and 10.2 % is 20.4, stored as 0x15. In "times"
    // 2000 s is 40000 steps, 9C40, and 1.01 s goes up to 21, or 15.
    const Case cases[] = {
        {"roll with both", [](M &m) { m.SelectItem(1); }, "020000C00FFFFF01340500000E100000"},
        {"roll with one button and stepping",
         [](M &m) {
             m.SetOffButton(false);
             EXPECT_EQ(m.Item(), -1); // "Jal" needs both
             m.SelectItem(1);
             m.SetStartStep(true);
         },
         "020000C00AFFFF01332500000E100000"},
        {"open by position with stepping",
         [](M &m) {
             m.SetOnButton(false);
             m.SelectItem(3);
             m.SetByPosition(true);
             m.SetStartStep(true);
             ASSERT_TRUE(m.TypeParam(M::OpenPos, QStringLiteral("50")));
         },
         "020000C005FFFF013829000064C80000"},
        {"close by position",
         [](M &m) {
             m.SetOnButton(false);
             m.SelectItem(4);
             m.SetByPosition(true);
             ASSERT_TRUE(m.TypeParam(M::ClosePos, QStringLiteral("25")));
             ASSERT_TRUE(m.TypeParam(M::CloseIncl, QStringLiteral("10.2")));
         },
         "020000C005FFFF013909000000003215"},
        {"jal by position never steps",
         [](M &m) {
             m.SetByPosition(true);
             m.SetStartStep(true);
         },
         "020000C00FFFFF0131070000C8C8C8C8"},
        {"stop",
         [](M &m) {
             m.SetOffButton(false);
             m.SelectItem(2);
         },
         "020000C00AFFFF013000000000000000"},
        {"inactive", [](M &m) { m.SetActive(false); },
         "02000000"
         "0FFFFF01310500000E100000"},
        {"times",
         [](M &m) {
             ASSERT_TRUE(m.TypeTime(QStringLiteral("2000")));
             ASSERT_TRUE(m.TypeReversTime(QStringLiteral("1.01")));
         },
         "020000C00FFFFF01310500009C401500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Drive(0x340010);
        M m(e.get(), false);
        c.change(m);
        EXPECT_TRUE(m.ChangeConfig);
        ASSERT_TRUE(m.Apply());
        EXPECT_EQ(Hex(e->MemConfig.Mem.data(), 16), c.record1);
        // The second record starts as zeros and has to stay so, whichever change was made to the
        // first one.
        EXPECT_EQ(Hex(e->MemConfig.Mem.data() + 16, 16), std::string(32, '0'));
        EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    }
}

// The reversal pause is one byte of 50 ms steps, 12.75 s at most: a pause typed at the bound is
// written as it is, one typed above it (by a step, by the byte's whole range and more, or far
// beyond) is held to the bound and told, never written as what is left of it past a byte.
TEST_F(RollTest, DesignReversalPauseTypedAtAndAboveItsBoundWritesTheBound)
{
    using M = TRollDesignSetupModel;
    // The high entries are picked for what a cut would leave: 25.6 s is 512 steps, whose low byte
    // is 0, 25.65 s is 513 and would leave 1, and 3276.8 s is 65536, which is 0 even in 16 bits.
    // 12.76 s is a fraction above 255 and must already be reported.
    const struct {
        const char *typed;
        uint8_t written;
        bool told;
    } cases[] = {
        {"12.7", 0xFE, false}, {"12.75", 0xFF, false}, {"12.76", 0xFF, true},  {"12.8", 0xFF, true},
        {"25.6", 0xFF, true},  {"25.65", 0xFF, true},  {"3276.8", 0xFF, true}, {"99999999", 0xFF, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto e = Drive(0x340010);
        M m(e.get(), false);
        ASSERT_TRUE(m.TypeReversTime(QString::fromLatin1(c.typed)));
        EXPECT_EQ(m.ReversTimeIndex, uint32_t(c.written));
        // The box shows the value that is stored, not the typed one: 12.76 turns into the text for
        // 255 steps.
        EXPECT_EQ(m.ReversTimeText().toStdString(), M::ClockText(c.written / 20.0).toStdString());
        EXPECT_EQ(!m.TypedNote().isEmpty(), c.told) << m.TypedNote().toStdString();
        ASSERT_TRUE(m.Apply());
        EXPECT_EQ(int(e->MemConfig.Mem[14]), int(c.written));
        // The 14 bytes in front of the pause are unchanged, including the travel 0E10, so a pause
        // that is too long does not spill into its neighbour.
        EXPECT_EQ(Hex(e->MemConfig.Mem.data(), 14), "020000C00FFFFF0131050000"
                                                    "0E10");
    }
}

// "Start with steps" is taken only where OK writes it: for every action and button choice the
// ticked box shows what the device then reads back, and a tick where it has no effect ("Blind"
// with both buttons writes 0x31, "Stop" 0x30) is not taken. The installer's choice returns with
// an action that has it.
TEST_F(RollTest, DesignStartWithStepsShowsWhatOkWrites)
{
    using M = TRollDesignSetupModel;
    struct Case {
        bool on, off;
        int32_t item;
        bool steps;
    };
    const Case cases[] = {
        {true, true, 0, false},  // "Blind", 0x31
        {true, true, 1, true},   // "Roller", 0x34
        {true, true, 5, true},   // "Open + Close", 0x3A
        {true, false, 1, true},  // "Roller", 0x33
        {true, false, 2, false}, // "Stop", 0x30
        {false, true, 3, true},  // "Open", 0x38
        {false, true, 4, true},  // "Close", 0x39
        {true, false, 6, true},  // "Open / Stop", 0x3C
        {false, true, 7, true},  // "Close / Stop", 0x3D
    };
    for (const bool byPosition : {false, true}) {
        // Both modes are run for each choice, because stepping can depend on the mode as well as
        // on the action. "Blind" has none in either mode.
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "item " << c.item << " on " << c.on << " off " << c.off << " position " << byPosition);
            auto e = Drive(0x340010);
            {
                // The block ends the first model before the second is made, so `back` can know the
                // tick just from the element's memory.
                M m(e.get(), false);
                m.SetOnButton(c.on);
                m.SetOffButton(c.off);
                m.SelectItem(c.item);
                // An action that the buttons do not offer would not be selected, and the checks
                // after it would then test some other action.
                ASSERT_EQ(m.Item(), c.item);
                m.SetByPosition(byPosition);
                m.SetStartStep(true);
                EXPECT_EQ(m.StartStep(), c.steps) << "the box shows what OK writes";
                ASSERT_TRUE(m.Apply());
            }
            // Byte 9 holds the mode in its low digit and stepping as 0x20.
            EXPECT_EQ((e->MemConfig.Mem[9] & 0x20) != 0, c.steps);
            M back(e.get(), false);
            EXPECT_EQ(back.StartStep(), c.steps) << "read back as it was shown";
        }
    }

    // A tick survives a change to an action without it and back, and is cleared only by the
    // installer.
    auto e = Drive(0x340010);
    M m(e.get(), false);
    m.SelectItem(1);
    m.SetStartStep(true);
    m.SelectItem(0);
    EXPECT_FALSE(m.StartStep());
    // The box is already clear here because the action has no stepping. Taking this as the
    // installer's choice would lose the tick that has to return with "Roller".
    m.SetStartStep(false); // not offered: not taken
    m.SelectItem(1);
    EXPECT_TRUE(m.StartStep());
    m.SetStartStep(false);
    EXPECT_FALSE(m.StartStep());
}

TEST_F(RollTest, DesignHysteresisIsSevenBitsAndKeepsBitSeven)
{
    // A stored bit 7 is no part of the hysteresis: shown without it, limited to 127 when typed,
    // and written back as read.
    auto e = Drive(0x340010);
    // 0x82 is bit 7 plus 2 steps of 50 ms, shown as 0.1. If the bit were counted, the text would
    // be 6.5.
    e->Objects->MemConfig[3] = 0x82;
    using M = TRollDesignSetupModel;
    M m(e.get(), false);
    EXPECT_EQ(m.CfgText(M::TagHyst).toStdString(), "0.1");
    ASSERT_TRUE(m.TypeCfg(M::TagHyst, QStringLiteral("10")));
    EXPECT_EQ(m.Cfg(M::TagHyst), 127);
    m.StepCfg(M::TagHyst, true);
    EXPECT_EQ(m.Cfg(M::TagHyst), 127);
    ASSERT_TRUE(m.TypeCfg(M::TagPosScale, QStringLiteral("12.3")));
    // The travel time is stored in whole seconds and goes up, so 12.3 s becomes 13 and not 12.
    EXPECT_EQ(m.Cfg(M::TagPosScale), 13);
    ASSERT_TRUE(m.TypeCfg(M::TagStepMax, QStringLiteral("0")));
    ASSERT_TRUE(m.Apply());
    // Byte 3 is FF, bit 7 with 127 steps. Byte 5 is 0D for 13 s and byte 8 is 00 from the typed 0.
    // The other bytes are as read.
    EXPECT_EQ(e->Objects->MemConfig, HexBytes("02A000FF000D06050020"));
    EXPECT_EQ(e->Objects->MemConfigState, MemState::Changed);
}

TEST_F(RollTest, DesignShortMemoriesAreNeitherReadNorWrittenPastTheirEnd)
{
    auto e = Drive(0x340010);
    // Eight of the ten configuration bytes, and 24 of the 32 bytes that two button records need.
    // Each memory is long enough for a part of its fields, so a check for an empty memory would
    // not be enough.
    e->Objects->MemConfig = HexBytes("02A0000200B40605"); // 8 bytes
    e->MemConfig.Length = 24;
    e->MemConfig.Mem.resize(24);
    const auto before = e->MemConfig.Mem;
    using M = TRollDesignSetupModel;
    M m(e.get(), false);
    EXPECT_FALSE(m.CfgAvailable());
    EXPECT_FALSE(m.ButtonsAvailable());
    EXPECT_FALSE(m.TypeCfg(M::TagPosScale, QStringLiteral("10")));
    // A base setting can still be changed, and Apply succeeds with both short memories left as
    // they were, in length and in content.
    m.Base.SetSearchIndex(0);
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(e->Objects->MemConfig, HexBytes("02A0000200B40605"));
    EXPECT_EQ(e->MemConfig.Mem, before);
}

TEST_F(RollTest, DesignInvalidRecordBlocksTabChangeAndOk)
{
    auto e = Drive(0x340010);
    using M = TRollDesignSetupModel;
    M m(e.get(), false);
    m.SetOffButton(false); // "Jal" needs both buttons: no action left
    // Removing a button deselects an action that needs both, and no other is picked in its place.
    // With the record active and without an action, the tab change and OK are both refused.
    EXPECT_EQ(m.Item(), -1);
    EXPECT_FALSE(m.ShownValid());
    EXPECT_FALSE(m.ShowRecord(1));
    EXPECT_EQ(m.TxI(), 0);
    EXPECT_FALSE(m.Apply());
    EXPECT_EQ(Hex(e->MemConfig.Mem.data(), 16), "020000C00FFFFF01310500000E100000");
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
    // Items by buttons: both 0, 1, 5; one 1-4, 6, 7; none nothing.
    for (const auto &[on, off, enabled] : {std::tuple{true, true, "0,1,5"},
                                           {true, false, "1,2,3,4,6,7"},
                                           {false, true, "1,2,3,4,6,7"},
                                           {false, false, ""}}) {
        // The same model runs through the button pairs, so what is offered must follow the current
        // buttons and not what was set in the row before.
        m.SetOnButton(on);
        m.SetOffButton(off);
        std::string got;
        for (int32_t i = 0; i < M::Items; ++i)
            if (m.ItemEnabled(i))
                got += (got.empty() ? "" : ",") + std::to_string(i);
        EXPECT_EQ(got, enabled) << on << off;
    }
}

TEST_F(RollTest, DesignSecondButtonRecordReadsTheRollerCodes)
{
    auto e = Drive(0x340010);
    // An active record for the on button with code 0x37 in position mode 9. Its last two bytes are
    // the closed position 50, which is 40 %, and the tilt A0, which is 80 %.
    const QByteArray rec2 = QByteArray::fromHex("000000C00AFFFF0137090000000050A0");
    // Record 2 starts at byte 16. The bytes are copied before the model is made, which reads its
    // records from the element.
    std::copy(rec2.begin(), rec2.end(), e->MemConfig.Mem.begin() + 16);
    using M = TRollDesignSetupModel;
    M m(e.get(), false);
    ASSERT_TRUE(m.ShowRecord(1));
    EXPECT_EQ(m.Item(), 4); // 0x37, the device's own close code, shows as "Close"
    EXPECT_TRUE(m.ByPosition());
    EXPECT_EQ(m.Param(M::ClosePos), 0x50);
    // A position record stores no travel time, so a default of 1800 steps, 90 s, stands in the
    // box.
    EXPECT_EQ(m.TimeIndex, 1800u);
    m.SelectItem(3); // "Open"
    ASSERT_TRUE(m.TypeParam(M::OpenPos, QStringLiteral("100")));
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(Hex(e->MemConfig.Mem.data() + 16, 16), "000000C00AFFFF0138090000C8000000" /* open 100 %, tilt 0 */);
}

TEST(RollDesignClockTextTest, SecondsAsTheWindowWritesThem)
{
    // Hours and minutes appear when they are reached, minutes and seconds after a colon have two
    // digits, and zeros at the end of a fraction are dropped: 65.5 is "1:05.5". 7200.05 keeps both
    // empty pairs, "2:00:00.05".
    const struct {
        double seconds;
        const char *text;
    } cases[] = {{0, "0"},      {0.1, "0.1"},      {12.75, "12.75"},  {60, "1:00"},           {65.5, "1:05.5"},
                 {180, "3:00"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {7200.05, "2:00:00.05"}};
    for (const auto &c : cases)
        EXPECT_EQ(TRollDesignSetupModel::ClockText(c.seconds).toStdString(), c.text) << c.seconds;
}

TEST_F(RollTest, DesignMovesItsChannelAndTakesTheReachedPlace)
{
    auto e = Drive(0x340010);
    using M = TRollDesignSetupModel;
    M m(e.get(), true);
    TZRF8Object *o = e->Objects;
    ASSERT_TRUE(m.Move(M::TMove::RunUp));
    // The run uses GoTimer, 150 steps by default, and not the travel time of the button record.
    EXPECT_EQ(Hex(o->MemCMD), "120096"); // 7.5 s
    EXPECT_TRUE(m.LaterReadWanted());
    ASSERT_TRUE(m.TypeAct(0, QStringLiteral("25")));
    ASSERT_TRUE(m.Move(M::TMove::GoTo));
    // 25 % is 50 half percents, or 32 in hex. The tilt was not typed and is sent as 0.
    EXPECT_EQ(Hex(o->MemCMD), "083200");
    // Standing after a go-to: two more reads before the targets follow the drive.
    o->MemState = TBytes{0x00, 50, 0};
    o->MemStateState = 8;
    ASSERT_TRUE(m.Poll());
    EXPECT_EQ(m.ActPos, 50);
    // The target typed before was also 50, so it is set to 0 here; otherwise nothing would show
    // when the reached place is taken. The state bytes still say standing at 50.
    m.ActPos = 0;
    ASSERT_TRUE(m.Move(M::TMove::GoTo));
    o->MemStateState = 8;
    // Two polls pass without touching the target, and the third takes the place. A state read
    // right after the command may still show the drive standing where it started, and taking it at
    // once would replace the target just sent.
    m.Poll();
    m.Poll();
    EXPECT_EQ(m.ActPos, 0);
    m.Poll();
    EXPECT_EQ(m.ActPos, 50);
}

} // namespace
