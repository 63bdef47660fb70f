// The regulator link editor of the light sensors without a window, on catalogue devices and records
// made by NewSens: the bytes 8-15 OK writes for every action in both parameter layouts, each read
// back by a new editor that writes the same bytes again; which of bytes 10 and 11 hold the set-point,
// the initial level and the dimm time; the dimm-fixed actions' clean-up; the special actions'
// part; records the editor only shows; typed and stepped values.
#include "base/Codings.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVzRegliSensModel.h"
#include "devices/lightreg/TrVzRegliAction79.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

#include <pugixml.hpp>

#include <functional>

namespace {

using TrVzRegli::TGeneration;
using TrVzRegli::TimeItem;
using TrVzRegli::TTimer;
using Bytes = std::vector<int32_t>;

// These bits tell SensInputChanged what the sender transmits, and ChoiceEnabled then accepts or
// refuses an action by them: the tables pair kAnalog with position 8, kPercent with position 9 and
// kValue with position 13. They are flags, so one call may carry several, as the 0xFFF further
// down does.
constexpr uint32_t kOneButton = 0x01, kTwoButtons = 0x02, kState = 0x10, kAnyButton = 0x20, kPercent = 0x100,
                   kAnalog = 0x400, kValue = 0x800;
// A fresh link to a regulator of the second kind starts in the second layout and one to the first
// kind in the first layout, although the tests open both with TGeneration::Second. The choice of
// device therefore selects the layout under test.
constexpr int32_t kSecondKind = 0x9E1020; // two regulators of the second kind (type 20)
constexpr int32_t kFirstKind = 0x990010;  // four regulators of the first kind (type 19)
constexpr int32_t kFirstGeneration = 0x940010;

// Both ends are included, so 8 to 15 gives eight values. They are widened to int32_t to compare
// directly with the byte lists in the case tables.
Bytes Get(const TZRF8TxRec &rec, int32_t from, int32_t to)
{
    Bytes v;
    for (int32_t i = from; i <= to; ++i)
        v.push_back(rec.GetRecData(i, 0xFF));
    return v;
}
// Takes bytes 8-15 of an editor's 16-byte result, the same range as Get(rec, 8, 15), so the result
// and the stored record can be checked against one expected list.
Bytes Tail(const std::array<uint8_t, 16> &b) { return Bytes(b.begin() + 8, b.end()); }

// The sender is a member so that the object handed to NewSens outlives the devices, records and
// editors, which are locals of the test bodies. The devices are built anew inside each test
// because the editors write into their records.
class TrVzRegliSensTest : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> sender;

    void SetUp() override
    {
        // The base class is set up first, so the English texts loaded below are the ones set last;
        // the caption checks depend on them. A failed ASSERT in SetUp makes gtest skip the test
        // body, so no test runs without texts or sender.
        CatalogueTextsTest::SetUp();
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        sender = Device(0x9B0020);
        ASSERT_NE(sender, nullptr);
    }

    // Builds a catalogue device and fills its memory images by hand, as if it had been read out,
    // before GetFWParams is called on them. An id the catalogue doesn't know gives nullptr, which
    // callers have to check.
    static std::unique_ptr<TZRF8Element> Device(int32_t id, int32_t fwVer = 0x130)
    {
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, 0);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.resize(40, 0);
        // The firmware version is stored high byte first: 0x130 becomes 0x01 in byte 14 and 0x30
        // in byte 15. The editor reports the same number through VerzeMaster.
        e->MemBase.Mem[14] = uint8_t(fwVer >> 8);
        e->MemBase.Mem[15] = uint8_t(fwVer);
        e->MemBase.Mem[16] = 10;
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        e->MemConfig.Mem.resize(40, 0);
        e->MemConfig.Length = 40;
        // The link memory is filled with 0xFF to go with the FreeFF allocation set below, so a new
        // device starts with no link written.
        e->MemTx.Mem.assign(512, 0xFF);
        e->MemTx.Length = 512;
        e->MemTx.DataAllocType = MemAlloc::FreeFF;
        e->MemTx.State = MemState::Read;
        e->GetFWParams(true);
        return e;
    }
    // Finds the nth regulator of either generation, counted from 0, among the first eight object
    // indexes. The count goes down just on a match, because the && evaluates nth-- last: with nth
    // 1 the first regulator lowers it to 0 and the second is returned. Too few regulators give
    // nullptr.
    static TZRF8Object *Regulator(TZRF8Element &e, int32_t nth = 0)
    {
        for (int32_t i = 0; i < 8; ++i) {
            TZRF8Object *o = e.ObjectOfIndex(i);
            if (o && (o->ObjType == LightRegObj::RegliGen1 || o->ObjType == LightRegObj::RegliGen2) && nth-- == 0)
                return o;
        }
        return nullptr;
    }
    // A new link from the sender's PIR to the device's first regulator, as NewSens makes it.
    TZRF8TxRec *NewRegliLink(TZRF8Element &e)
    {
        // EXPECT is used because gtest's ASSERT macros need a function returning void. A failure
        // here yields nullptr, so each caller asserts on the result before using it.
        TZRF8Object *r = Regulator(e);
        EXPECT_NE(r, nullptr);
        TZRF8TxRec *rec = r ? e.NewSens(r, sender->ObjectOfIndex(0)) : nullptr;
        EXPECT_NE(rec, nullptr);
        return rec;
    }
    // Writes raw bytes past the editor, so a test can open records the editor would not have
    // produced itself.
    static void SetBytes(TZRF8TxRec &rec, int32_t from, const Bytes &bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            rec.SetRecData(from + int32_t(i), bytes[i]);
    }
};

// One user session and the bytes it must leave. The position is a row of the action list, not the
// action's code, and the two orders differ: row 0 is 0x72, row 1 is 0x71, row 2 is 0x78 and row 3
// is 0x77. The first expected byte is the code.
struct ActionCase {
    const char *what;
    uint32_t input;
    uint32_t buttons;
    int32_t position;
    std::function<void(TTrVz2RegliSensModel &)> edit;
    Bytes bytes8to15;
};

// Writes each case into a fresh record of the device, then reads it back with a new editor that
// must show the same action and write the same bytes again.
void RunCases(const std::function<std::unique_ptr<TZRF8Element>()> &device,
              const std::function<TZRF8TxRec *(TZRF8Element &)> &newLink, const std::vector<ActionCase> &cases,
              bool expectFirstLayout)
{
    // Each case gets its own device and record, so bytes left by one case can't make the next one
    // pass. A failed ASSERT leaves the whole function, and the remaining cases are then not run.
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto e = device();
        ASSERT_NE(e, nullptr);
        TZRF8TxRec *rec = newLink(*e);
        ASSERT_NE(rec, nullptr);
        // Byte 7 holds the addressed regulators. It is noted before editing because choosing an
        // action and its parameters must leave it alone.
        const int32_t outputs = rec->GetRecData(7, 0xFF);
        TTrVz2RegliSensModel m(TGeneration::Second, e.get(), rec);
        EXPECT_EQ(m.Regli1Mode(), expectFirstLayout);
        // The sender's input comes before the action, since it decides which rows are enabled. A
        // case with the wrong input stops at the ChoiceEnabled check instead of comparing
        // meaningless bytes.
        m.SensInputChanged(c.input, c.buttons);
        m.SelectAction(c.position);
        ASSERT_TRUE(m.ChoiceEnabled(c.position));
        c.edit(m);
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), c.bytes8to15);
        EXPECT_EQ(rec->GetRecData(7, 0xFF), outputs);
        // A successful Apply leaves the record in state 4. RecordsOnlyShown checks the opposite,
        // that a refused Apply leaves the state as it was.
        EXPECT_EQ(rec->State, 4);

        // The second editor gets the same input but no SelectAction and no edits, so its position
        // and bytes come from the record alone. Result gives the bytes it would write, and a
        // difference here means that opening and confirming a link would change it.
        TTrVz2RegliSensModel back(TGeneration::Second, e.get(), rec);
        back.SensInputChanged(c.input, c.buttons);
        EXPECT_FALSE(back.ReadOnly());
        EXPECT_EQ(back.SelectedPosition(), c.position);
        EXPECT_TRUE(back.IsLinkValid());
        EXPECT_EQ(Tail(back.Result()), c.bytes8to15);
    }
}

TEST_F(TrVzRegliSensTest, SecondLayoutBytesOfEveryActionReadBack)
{
    // In this layout byte 9 has both top bits set. Byte 10 holds the set-point or the initial
    // level, byte 11 the dimm time, bytes 12 and 13 the on and off sides, and bytes 14 and 15 the
    // low and normal times. A side byte has the mode in its low bits, 0x08 for the link's level,
    // the low timer in bits 4-5 and the normal timer in bits 6-7.
    const std::vector<ActionCase> cases = {
        {"dimming to the link's level with a new dimm time; off resets the normal timer; rewrite refused",
         kTwoButtons,
         0xF,
         1,
         [](TTrVz2RegliSensModel &m) {
             // Byte 9 is 0xC0 + 0x10 for the refused rewrite + 3 for the dimm timer, giving 0xD3.
             // The on side is mode 5 + 0x08 = 0x0D. Timer item 1 on the off side is 1 << 6, which
             // with mode 2 gives 0x42; it carries no time code, so byte 15 keeps 0x41.
             m.SetMode(true, TrVzRegli::ModeDimm);
             m.SetLevelFromLink(true, true);
             m.SetInitLevel(120);
             m.SetTime(true, TTimer::Dimm, TimeItem(3, 30));
             m.SetTime(false, TTimer::Normal, TimeItem(1, 0));
             m.SetRewrite(false);
         },
         {0x71, 0xD3, 120, 30, 0x0D, 0x42, 0x4B, 0x41}},
        {"toggle: automatic, else low level with a new low time",
         kOneButton,
         0xF,
         0,
         [](TTrVz2RegliSensModel &m) {
             // The low timer's item 3 is 3 << 4 = 0x30, and with mode 3 the off side becomes 0x33.
             // The time code 90 replaces the default 0x4B in byte 14.
             m.SetMode(true, TrVzRegli::ModeAuto);
             m.SetMode(false, TrVzRegli::ModeLow);
             m.SetTime(false, TTimer::Low, TimeItem(3, 90));
         },
         {0x72, 0xC0, 0xB9, 0, 0x01, 0x33, 90, 0x41}},
        {"dimm-fixed with two buttons",
         kTwoButtons,
         0xF,
         3,
         [](TTrVz2RegliSensModel &m) { m.SetInitLevel(60); },
         {0x77, 0xC0, 60, 0, 0x0D, 0x0D, 0x4B, 0x41}},
        {"dimm-fixed with one button",
         kOneButton,
         0xF,
         2,
         [](TTrVz2RegliSensModel &) {},
         {0x78, 0xC0, 200, 0, 0x0D, 0x0D, 0x4B, 0x41}},
        {"normal level with a new normal time",
         kAnyButton,
         0xF,
         4,
         [](TTrVz2RegliSensModel &m) {
             // The normal timer's item 3 is 3 << 6 = 0xC0, and with mode 4 the on side becomes
             // 0xC4. The time code 100 goes to byte 15, while the low time in byte 14 stays at its
             // default.
             m.SetMode(true, TrVzRegli::ModeNormal);
             m.SetTime(true, TTimer::Normal, TimeItem(3, 100));
         },
         {0x73, 0xC0, 0xB9, 0, 0xC4, 0x02, 0x4B, 100}},
        {"one mode for every telegram",
         kState,
         0xF,
         5,
         [](TTrVz2RegliSensModel &m) { m.SetMode(true, TrVzRegli::ModeLow); },
         {0x74, 0xC0, 0xB9, 0, 0x03, 0x02, 0x4B, 0x41}},
        {"off side dims to the link's level: byte 10 is the initial level",
         kState,
         0xF,
         6,
         [](TTrVz2RegliSensModel &m) {
             // The on side stays at normal level without the link's level (0x04), so byte 10 is
             // free for the off side's initial level, 40. With 0x0C on the on side it would be the
             // set-point instead.
             m.SetMode(false, TrVzRegli::ModeDimm);
             m.SetLevelFromLink(false, true);
             m.SetInitLevel(40);
         },
         {0x75, 0xC0, 40, 0, 0x04, 0x0D, 0x4B, 0x41}},
        {"toggle for a state sender",
         kOneButton,
         0xF,
         7,
         [](TTrVz2RegliSensModel &m) {
             // ModeNone writes 0x00 as the off side, which differs from ModeOff, written as 0x02
             // in the other rows.
             m.SetMode(true, TrVzRegli::ModeAuto);
             m.SetMode(false, TrVzRegli::ModeNone);
         },
         {0x76, 0xC0, 0xB9, 0, 0x01, 0x00, 0x4B, 0x41}},
        {"light value decoded from the sent value",
         kAnalog,
         0xF,
         8,
         [](TTrVz2RegliSensModel &m) { m.SetUseLCV(true); },
         {0x7E, 0xD0, 0xB9, 0, 0x0C, 0x02, 0x4B, 0x41}},
        {"output level from the sent percent",
         kPercent,
         0xF,
         9,
         [](TTrVz2RegliSensModel &) {},
         {0x7F, 0xC0, 200, 0, 0x5D, 0x02, 0x4B, 0x41}},
        {"all four buttons allow every mode: second layout",
         kOneButton,
         0xF,
         10,
         [](TTrVz2RegliSensModel &m) { m.SetLevelFromLink(true, true); },
         {0x70, 0xF0, 0xB9, 0, 0x0C, 0x02, 0x4B, 0x41}},
        {"one button allows only off: first layout, levels read back",
         kOneButton,
         0x1,
         10,
         [](TTrVz2RegliSensModel &) {},
         {0x70, 0x00, 0xB9, 200, 0x04, 0x02, 0x4B, 0x41}},
        {"no parameters", kValue, 0xF, 13, [](TTrVz2RegliSensModel &) {}, {0x7D, 0xC0, 0, 0, 0, 0, 0, 0}},
    };
    // The expected layout is checked on the fresh record, before an action is chosen. That is why
    // the 0x70 case with one allowed button fits this table: its byte 9 becomes 0x00, without the
    // two top bits, and it ends up in the first layout with the initial level in byte 11.
    RunCases([] { return Device(kSecondKind); }, [this](TZRF8Element &e) { return NewRegliLink(e); }, cases, false);
}

TEST_F(TrVzRegliSensTest, FirstLayoutBytesOfEveryActionReadBack)
{
    // First-kind regulators on a device that has second-generation regulation: their records stay
    // in the first layout.
    const std::vector<ActionCase> cases = {
        {"rewrite box enabled and unticked, coupling enabled, offset disabled",
         kTwoButtons,
         0xF,
         1,
         [](TTrVz2RegliSensModel &m) {
             // In the first layout the low half of byte 9 holds the coupling in bits 2-3 and the
             // offset in bits 0-1: 0x10 for the refused rewrite + (1 << 2) + 2 = 0x16.
             m.SetRewrite(false);
             m.SetCoupling(1);
             m.SetOffset(2);
         },
         {0x71, 0x16, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"rewrite box disabled writes no rewrite bit",
         kTwoButtons,
         0xF,
         1,
         [](TTrVz2RegliSensModel &m) {
             // The same untick as in the case above, but with the on side set to off. Byte 9 stays
             // 0x00 where the normal level gave 0x10, so the order matters: the mode decides
             // whether the box counts.
             m.SetMode(true, TrVzRegli::ModeOff);
             m.SetRewrite(false);
         },
         {0x71, 0x00, 0xB9, 0xA0, 0x02, 0x02, 0x4B, 0x41}},
        {"toggle",
         kOneButton,
         0xF,
         0,
         [](TTrVz2RegliSensModel &m) { m.SetOffset(1); },
         {0x72, 0x21, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"dimm-fixed: initial level in byte 11",
         kTwoButtons,
         0xF,
         3,
         [](TTrVz2RegliSensModel &m) { m.SetInitLevel(30); },
         {0x77, 0x00, 0xB9, 30, 0x0D, 0x0D, 0x4B, 0x41}},
        {"dimm-fixed, one button",
         kOneButton,
         0xF,
         2,
         [](TTrVz2RegliSensModel &) {},
         {0x78, 0x20, 0xB9, 0xA0, 0x0D, 0x0D, 0x4B, 0x41}},
        {"0x73", kAnyButton, 0xF, 4, [](TTrVz2RegliSensModel &) {}, {0x73, 0x30, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"0x74", kState, 0xF, 5, [](TTrVz2RegliSensModel &) {}, {0x74, 0x40, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"0x75 with the coupling disabled",
         kState,
         0xF,
         6,
         [](TTrVz2RegliSensModel &m) { m.SetCoupling(2); },
         {0x75, 0x58, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"0x76", kOneButton, 0xF, 7, [](TTrVz2RegliSensModel &) {}, {0x76, 0x60, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"light value taken as sent",
         kAnalog,
         0xF,
         8,
         [](TTrVz2RegliSensModel &) {},
         {0x7E, 0x00, 0xB9, 0xA0, 0x0C, 0x02, 0x4B, 0x41}},
        {"output level from the sent percent",
         kPercent,
         0xF,
         9,
         [](TTrVz2RegliSensModel &) {},
         {0x7F, 0x00, 0xB9, 0xA0, 0x5D, 0x02, 0x4B, 0x41}},
        {"normal and low buttons: no layout mark",
         kOneButton,
         0xA,
         10,
         [](TTrVz2RegliSensModel &) {},
         {0x70, 0x70, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
    };
    RunCases([] { return Device(kFirstKind); }, [this](TZRF8Element &e) { return NewRegliLink(e); }, cases, true);
}

TEST_F(TrVzRegliSensTest, LayoutAndByteTenOnLoading)
{
    // The last four values are the set-point, the initial level, the dimm time and the dimm timer
    // bits as loaded. Where byte 10 serves as one of the two levels, the other shows its starting
    // value: 0 for the set-point and 200 for the initial level.
    struct Case {
        const char *what;
        Bytes bytes8to15;
        bool firstLayout;
        int32_t lcv, dosv, tmdv, stdx;
    } cases[] = {
        {"on dims to the link's level: byte 10 is the initial level",
         {0x71, 0xC6, 0x50, 0x20, 0x0D, 0x02, 1, 2},
         false,
         0,
         0x50,
         0x20,
         6},
        {"on without the link's level, off dims to it",
         {0x71, 0xC0, 0x50, 0x20, 0x04, 0x0D, 1, 2},
         false,
         0,
         0x50,
         0x20,
         0},
        {"on normal with the link's level: set-point",
         {0x71, 0xC0, 0x50, 0x20, 0x0C, 0x0D, 1, 2},
         false,
         0x50,
         200,
         0x20,
         0},
        {"first layout: set-point and initial level",
         {0x73, 0x34, 0x50, 0x20, 0x0D, 0x0D, 1, 2},
         true,
         0x50,
         0x20,
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The device is the same for each case, so the layout found must come from the record's
        // byte 9 and not from the kind of regulator.
        auto e = Device(kSecondKind);
        TZRF8TxRec *rec = NewRegliLink(*e);
        ASSERT_NE(rec, nullptr);
        SetBytes(*rec, 8, c.bytes8to15);
        TTrVz2RegliSensModel m(TGeneration::Second, e.get(), rec);
        EXPECT_EQ(m.Regli1Mode(), c.firstLayout);
        EXPECT_EQ(m.LCV(), c.lcv);
        EXPECT_EQ(m.DOSV(), c.dosv);
        EXPECT_EQ(m.TMDV(), c.tmdv);
        EXPECT_EQ(m.STDx(), c.stdx);
        // The low half of byte 9 changes its meaning with the layout. 0x34 in the first layout
        // passes 4 on as coupling bits, while 0xC6 in the second is read as dimm timer bits and
        // leaves the special side at 0.
        EXPECT_EQ(m.SpecialOn(), c.firstLayout ? 4 : 0);
    }
}

TEST_F(TrVzRegliSensTest, DevicesAndTheirRegulators)
{
    auto second = Device(kSecondKind);
    TZRF8TxRec *rec = NewRegliLink(*second);
    ASSERT_NE(rec, nullptr);
    TTrVz2RegliSensModel m(TGeneration::Second, second.get(), rec);
    EXPECT_TRUE(m.Regli2Used());
    EXPECT_EQ(m.SpecialVersion(), 2);
    ASSERT_EQ(m.Outputs().size(), 2u);
    EXPECT_TRUE(m.Outputs()[0].Checked);
    EXPECT_FALSE(m.Outputs()[1].Checked);
    EXPECT_EQ(m.Outputs()[1].Caption, QStringLiteral("2"));
    EXPECT_FALSE(m.Regli1Mode()); // a type-20 record starts in the second layout
    // Both regulators addressed; none addressed refuses OK.
    m.SensInputChanged(kTwoButtons, 0xF);
    m.SetOutput(1, true);
    ASSERT_TRUE(m.Apply(*rec));
    // Byte 7 is a mask by object index, not by position in the list: outputs with indexes 2 and 3
    // would give 0x04 | 0x08 = 0x0C.
    EXPECT_EQ(rec->GetRecData(7, 0xFF), (1 << m.Outputs()[0].ObjIndex) | (1 << m.Outputs()[1].ObjIndex));
    m.SetOutput(0, false);
    m.SetOutput(1, false);
    EXPECT_FALSE(m.IsLinkValid());
    EXPECT_FALSE(m.Apply(*rec));

    // Firmware below 0x113 runs only the first version of the special functions.
    auto older = Device(kSecondKind, 0x112);
    TZRF8TxRec *rec2 = NewRegliLink(*older);
    ASSERT_NE(rec2, nullptr);
    EXPECT_EQ(TTrVz2RegliSensModel(TGeneration::Second, older.get(), rec2).SpecialVersion(), 1);

    // Regulators of the first kind: second-generation regulation comes from the feature word alone.
    auto firstKind = Device(kFirstKind);
    TZRF8TxRec *rec3 = NewRegliLink(*firstKind);
    ASSERT_NE(rec3, nullptr);
    TTrVz2RegliSensModel f(TGeneration::Second, firstKind.get(), rec3);
    EXPECT_TRUE(f.Regli2Used());
    EXPECT_EQ(f.SpecialVersion(), 0);
    EXPECT_TRUE(f.Regli1Mode());
    EXPECT_EQ(f.Outputs().size(), 4u);
}

TEST_F(TrVzRegliSensTest, LeavingADimmFixedActionDropsItsDimming)
{
    auto e = Device(kSecondKind);
    TZRF8TxRec *rec = NewRegliLink(*e);
    ASSERT_NE(rec, nullptr);
    // Both sides dim to the link's level (0x0D) and the low half of byte 9 is 5, so a dimm timer
    // is set on the record before the action is left.
    SetBytes(*rec, 8, {0x77, 0xC5, 0, 0x30, 0x0D, 0x0D, 0x4B, 0x41});
    TTrVz2RegliSensModel m(TGeneration::Second, e.get(), rec);
    m.SensInputChanged(kTwoButtons, 0xF);
    ASSERT_EQ(m.SelectedPosition(), 3);
    EXPECT_EQ(m.STDx(), 5);
    m.SelectAction(1); // 0x71
    EXPECT_EQ(m.Shadow(12), 0x04);
    EXPECT_EQ(m.Shadow(13), 0x02);
    EXPECT_EQ(m.STDx(), 0);
    // Another action keeps the bytes as the user left them.
    m.SetMode(true, TrVzRegli::ModeDimm);
    // The dimm mode now comes from the user and the action left is 0x71, so no clean-up applies.
    // The value is 0x05 and not 0x0D because the earlier clean-up had already dropped the link's
    // level bit.
    m.SelectAction(4);
    EXPECT_EQ(m.Shadow(12), 0x05);
}

TEST_F(TrVzRegliSensTest, ActionsOfferedByFirmware)
{
    // A first-generation device on firmware 1.05: the dimm-fixed and special actions are "-" and
    // cannot be chosen; from 2.00 on they can (the special action with its part).
    auto e = Device(kFirstGeneration, 0x105);
    TZRF8Object *r = Regulator(*e);
    ASSERT_NE(r, nullptr);
    TZRF8TxRec *rec = e->NewSens(r, sender->ObjectOfIndex(0));
    ASSERT_NE(rec, nullptr);
    TTrVz2RegliSensModel m(TGeneration::First, e.get(), rec);
    EXPECT_EQ(m.VerzeMaster(), 0x105);
    EXPECT_FALSE(m.Regli2Used());
    const std::vector<TSensSetChoice> choices = m.Choices();
    ASSERT_EQ(choices.size(), 12u);
    for (int32_t pos : {2, 3, 11}) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(choices[size_t(pos)].Caption, QStringLiteral("      -"));
        EXPECT_EQ(choices[size_t(pos)].IconIndex, -1);
        EXPECT_FALSE(m.ChoiceEnabled(pos));
    }
    EXPECT_TRUE(m.ChoiceEnabled(1));
    EXPECT_EQ(m.Outputs().size(), 1u);
    // The single regulator cannot be left out.
    m.SetOutput(0, false);
    // Unticking is ignored here, unlike on the device with two regulators, where both can be
    // cleared and the link then becomes invalid.
    EXPECT_TRUE(m.Outputs()[0].Checked);

    // The second generation lists fourteen actions with their captions and pictures.
    auto second = Device(kSecondKind);
    TZRF8TxRec *rec2 = NewRegliLink(*second);
    ASSERT_NE(rec2, nullptr);
    TTrVz2RegliSensModel s(TGeneration::Second, second.get(), rec2);
    const std::vector<TSensSetChoice> all = s.Choices();
    ASSERT_EQ(all.size(), 14u);
    EXPECT_TRUE(all[1].Caption.startsWith(QStringLiteral("    ")));
    EXPECT_NE(all[1].Caption.trimmed(), QStringLiteral("-"));
    EXPECT_FALSE(all[1].Caption.contains(QStringLiteral("???")));
    EXPECT_EQ(all[8].IconIndex, 4);
    s.SensInputChanged(kValue, 0xF);
    EXPECT_TRUE(s.ChoiceEnabled(13));
    // Without the special part the special actions are not offered.
    s.SensInputChanged(0xFFF, 0xF);
    EXPECT_FALSE(s.ChoiceEnabled(11));
    EXPECT_FALSE(s.ChoiceEnabled(12));
}

// Records the editor cannot write back faithfully are shown and never written.
TEST_F(TrVzRegliSensTest, RecordsOnlyShown)
{
    struct Case {
        const char *what;
        int32_t device;
        TGeneration generation;
        Bytes bytes8to15;
    } cases[] = {
        {"second layout on a regulator that reads only the first",
         kFirstGeneration,
         TGeneration::First,
         {0x71, 0xC0, 0x50, 0x20, 0x0D, 0x02, 1, 2}},
        {"special action without its part",
         kSecondKind,
         TGeneration::Second,
         {0x79, 0xC0, 0x10, 0x01, 0x02, 0x03, 0x04, 0x05}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Device(c.device, 0x200);
        TZRF8Object *r = Regulator(*e);
        ASSERT_NE(r, nullptr);
        TZRF8TxRec *rec = e->NewSens(r, sender->ObjectOfIndex(0));
        ASSERT_NE(rec, nullptr);
        SetBytes(*rec, 8, c.bytes8to15);
        // The state is cleared after the bytes are set, so any write by the editor would show up
        // as a change from 0.
        rec->State = 0;
        const Bytes before = Get(*rec, 0, 15);
        TTrVz2RegliSensModel m(c.generation, e.get(), rec);
        m.SensInputChanged(kTwoButtons, 0xF);
        EXPECT_TRUE(m.ReadOnly());
        EXPECT_FALSE(m.ChoiceEnabled(1));
        // These calls must have no effect on a read-only link. The row is refused by
        // ChoiceEnabled, yet SelectAction is still called, as are the mode and output setters, to
        // show that the record stays the same even then.
        m.SelectAction(1);
        m.SetMode(true, TrVzRegli::ModeOff);
        m.SetOutput(0, false);
        EXPECT_FALSE(m.IsLinkValid());
        EXPECT_FALSE(m.Apply(*rec));
        EXPECT_EQ(Get(*rec, 0, 15), before);
        EXPECT_EQ(rec->State, 0);
    }
}

// The special part owns bytes 9-15 of the special actions; the editor adds nothing to them.
class EchoSpecial : public TRegliSpecialPart {
public:
    // Keeps a copy of what Load received, so the test can tell that the constructor passed the
    // record on and with which bytes.
    std::array<uint8_t, 16> loaded{};
    bool wasLoaded = false;
    void Load(TTrVz2RegliSensModel &model, const std::array<uint8_t, 16> &record) override
    {
        loaded = record;
        wasLoaded = true;
        model.SetSpecialOn(record[10]);
        model.SetSpecialOff(record[11]);
    }
    void Store(const TTrVz2RegliSensModel &model, std::array<uint8_t, 16> &b) const override
    {
        // Byte 9 is written whole, without the low half of the loaded byte. Bytes 12-15 get their
        // own index as a recognisable pattern, so anything the editor put over them would be
        // noticed.
        b[9] = uint8_t(model.SecondLayout() ? 0xC0 : 0xA0);
        b[10] = model.SpecialOn();
        b[11] = model.Fnc() == TrVzRegli::FncSpecialOnOff ? model.SpecialOff() : 0;
        for (int32_t i = 12; i <= 15; ++i)
            b[size_t(i)] = uint8_t(i);
    }
};

TEST_F(TrVzRegliSensTest, SpecialActionsHandTheirBytesToTheirPart)
{
    auto e = Device(kSecondKind);
    TZRF8TxRec *rec = NewRegliLink(*e);
    ASSERT_NE(rec, nullptr);
    SetBytes(*rec, 8, {0x7A, 0xC5, 0x84, 0x48, 0, 0, 0, 0});
    auto part = std::make_unique<EchoSpecial>();
    // The editor takes ownership of the part; this plain pointer is valid just as long as the
    // editor m exists.
    EchoSpecial *echo = part.get();
    TTrVz2RegliSensModel m(TGeneration::Second, e.get(), rec, std::move(part));
    ASSERT_TRUE(echo->wasLoaded);
    EXPECT_EQ(echo->loaded[10], 0x84);
    EXPECT_FALSE(m.ReadOnly());
    m.SensInputChanged(kTwoButtons, 0xF);
    EXPECT_EQ(m.SelectedPosition(), 12);
    EXPECT_TRUE(m.Page().SpecialOffVisible);
    EXPECT_FALSE(m.Page().Off.Visible);
    ASSERT_TRUE(m.Apply(*rec));
    // Byte 9 was loaded as 0xC5 and comes back as 0xC0, which is the part's value; the editor must
    // not merge its own timer bits into it.
    EXPECT_EQ(Get(*rec, 8, 15), (Bytes{0x7A, 0xC0, 0x84, 0x48, 12, 13, 14, 15}));
    // 0x79 in the same way; it has no off side.
    m.SelectAction(11);
    ASSERT_TRUE(m.Apply(*rec));
    // The off side still holds 0x48 in the editor, but the part stores 0 in byte 11 because the
    // action is no longer 0x7A.
    EXPECT_EQ(Get(*rec, 8, 15), (Bytes{0x79, 0xC0, 0x84, 0, 12, 13, 14, 15}));
    EXPECT_TRUE(m.Page().SpecialVisible);
    EXPECT_FALSE(m.Page().SpecialOffVisible);
    // A sender value kind needs the full special functions.
    auto older = Device(kSecondKind, 0x112);
    TZRF8TxRec *rec2 = NewRegliLink(*older);
    ASSERT_NE(rec2, nullptr);
    TTrVz2RegliSensModel o(TGeneration::Second, older.get(), rec2, std::make_unique<EchoSpecial>());
    o.SensInputChanged(kPercent, 0xF);
    EXPECT_FALSE(o.ChoiceEnabled(11));
    o.SensInputChanged(kOneButton, 0xF);
    EXPECT_TRUE(o.ChoiceEnabled(11));
}

// The program's part: the special functions' editor writes the special actions' bytes, and a new
// editor reads them back.
TEST_F(TrVzRegliSensTest, SpecialFunctionsThroughTheirEditor)
{
    struct Case {
        const char *what;
        int32_t device;
        int32_t position;
        std::function<void(TTrVzRegliSpecial &)> edit;
        Bytes bytes8to15;
    } cases[] = {
        {"second layout: the dimm time written with its default",
         kSecondKind,
         11,
         [](TTrVzRegliSpecial &s) { s.ChooseParam(0x200E0000); },
         {0x79, 0xC0, 0x20, 0x0E, 47, 0, 0, 0}},
        {"second layout: both sides of 0x7A",
         kSecondKind,
         12,
         [](TTrVzRegliSpecial &s) {
             // The off side's PIR choice sits in bits 2-3, so 2 gives 2 << 2 = 0x08 in byte 11,
             // while the on side's 0x80 goes to byte 10.
             s.SetOnBit(0x80, true);
             s.SetOffPir(2);
         },
         {0x7A, 0xC0, 0x80, 0x08, 0, 0, 0, 0}},
        {"first layout: the transmit request and the coupling",
         kFirstKind,
         11,
         [](TTrVzRegliSpecial &s) {
             // The on side is 0x40 + (1 << 2) = 0x44 in byte 10. Byte 9 is 0xA0 for this action in
             // the first layout plus the low half of the on side, giving 0xA4.
             s.SetOnBit(0x40, true);
             s.SetOnPir(1);
         },
         {0x79, 0xA4, 0x44, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Device(c.device);
        TZRF8TxRec *rec = NewRegliLink(*e);
        ASSERT_NE(rec, nullptr);
        auto part = std::make_unique<TTrVzRegliSpecialPart>();
        TTrVzRegliSpecialPart *p = part.get();
        TTrVz2RegliSensModel m(TGeneration::Second, e.get(), rec, std::move(part));
        m.SensInputChanged(kTwoButtons, 0xF);
        m.SelectAction(c.position);
        ASSERT_TRUE(m.ChoiceEnabled(c.position));
        // The edit goes straight to the special functions, past the editor, after the action is
        // chosen. Apply then collects the bytes from the part.
        c.edit(p->Special());
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), c.bytes8to15);

        // The reading editor needs a part of its own; without one a special action would open
        // read-only, as RecordsOnlyShown checks.
        TTrVz2RegliSensModel back(TGeneration::Second, e.get(), rec, std::make_unique<TTrVzRegliSpecialPart>());
        back.SensInputChanged(kTwoButtons, 0xF);
        EXPECT_FALSE(back.ReadOnly());
        EXPECT_EQ(back.SelectedPosition(), c.position);
        EXPECT_EQ(Tail(back.Result()), c.bytes8to15);
    }
}

TEST_F(TrVzRegliSensTest, PageFollowsTheAction)
{
    auto e = Device(kSecondKind);
    TZRF8TxRec *rec = NewRegliLink(*e);
    ASSERT_NE(rec, nullptr);
    TTrVz2RegliSensModel m(TGeneration::Second, e.get(), rec);
    m.SensInputChanged(kOneButton, 0xA); // low and normal buttons
    // The allowed-commands action: the buttons stand for the modes, in the off group's place.
    m.SelectAction(10);
    // Page returns the state at the time of the call, so it is fetched again after each change
    // below. Reusing the old value would test the page before the change.
    TRegliPage g = m.Page();
    EXPECT_TRUE(g.AllowedVisible);
    EXPECT_EQ(g.Allowed, (std::array<bool, 5>{true, false, true, true, false}));
    EXPECT_FALSE(g.Off.Visible);
    EXPECT_EQ(g.On.Mode, -1);
    EXPECT_FALSE(g.On.ModeEnabled);
    EXPECT_TRUE(g.On.Level.Enabled);
    // The toggle: its captions name the on mode.
    m.SelectAction(0);
    g = m.Page();
    EXPECT_EQ(g.On.CaptionPath, QStringLiteral("Regli/Control/SetOnOff4"));
    EXPECT_EQ(g.Off.CaptionPath, QStringLiteral("Regli/Control/SetOnOffElse"));
    EXPECT_TRUE(g.DimmRowsVisible);
    EXPECT_FALSE(g.CouplingVisible);
    // Both sides dimming to the link's level: the off box means level zero.
    m.SetMode(true, TrVzRegli::ModeDimm);
    m.SetMode(false, TrVzRegli::ModeDimm);
    g = m.Page();
    EXPECT_EQ(g.Off.LevelPath, QStringLiteral("Regli/Control/UseZeroLevel"));
    EXPECT_TRUE(g.Off.Level.Checked);
    EXPECT_FALSE(g.Off.Level.Enabled);
    // Here just the off side uses a level, and that level is fixed at zero, so the initial level
    // isn't in use until the on side takes the link's level below.
    EXPECT_FALSE(g.InitInUse);
    m.SetLevelFromLink(true, true);
    g = m.Page();
    EXPECT_TRUE(g.InitInUse);
    // The second layout has one byte for both levels, so with the on side dimming to the link's
    // level the initial level takes the set-point's row. Its code counts half percents: 200 is
    // shown as 100.0.
    EXPECT_FALSE(g.LightInUse);
    EXPECT_TRUE(g.InitInLightRow);
    EXPECT_EQ(g.InitText, QStringLiteral("100.0"));
    // Light value: radios instead of the level rows.
    m.SensInputChanged(kAnalog, 0xF);
    m.SelectAction(8);
    g = m.Page();
    EXPECT_TRUE(g.RadiosVisible);
    EXPECT_FALSE(g.LightVisible);
    EXPECT_EQ(g.On.CaptionPath, QStringLiteral("Regli/Control/SetLightPos"));
    EXPECT_EQ(g.Off.Mode, TrVzRegli::ModeOff);
    // No parameters: neither group nor levels.
    m.SensInputChanged(kValue, 0xF);
    m.SelectAction(13);
    g = m.Page();
    EXPECT_FALSE(g.On.Visible);
    EXPECT_FALSE(g.Off.Visible);
    EXPECT_FALSE(g.LevelGroupVisible);
}

TEST_F(TrVzRegliSensTest, TypedAndSteppedLevels)
{
    auto e = Device(kSecondKind);
    TZRF8TxRec *rec = NewRegliLink(*e);
    ASSERT_NE(rec, nullptr);
    TTrVz2RegliSensModel m(TGeneration::Second, e.get(), rec);
    m.SensInputChanged(kTwoButtons, 0xF);
    // Nothing is in use yet: typed values are refused.
    EXPECT_FALSE(m.SetTypedLight(QStringLiteral("500")));
    m.SetMode(true, TrVzRegli::ModeDimm);
    m.SetLevelFromLink(true, true);
    // Typed percents become half-percent codes. 33.3 is doubled to 66.6 and rounded to 67, 100.4
    // is limited to 200 and -3 to 0. Text that isn't a number, including an empty one, is refused
    // and leaves the level unchanged.
    struct Level {
        const char *typed;
        bool ok;
        int32_t dosv;
    } levels[] = {{"100.4", true, 200}, {"33.3", true, 67}, {"-3", true, 0}, {"abc", false, 67}, {"", false, 67}};
    for (const Level &c : levels) {
        SCOPED_TRACE(c.typed);
        // The case before left the level at 0, so a known value is set first; otherwise an
        // unchanged level could not be told from one reset to 0.
        if (!c.ok)
            m.SetInitLevel(67);
        EXPECT_EQ(m.SetTypedInitLevel(QString::fromLatin1(c.typed)), c.ok);
        EXPECT_EQ(m.DOSV(), c.dosv);
    }
    m.SetInitLevel(100);
    // The button steps through 50, 10, 0, 100 and 80 percent and then starts again. A level
    // outside these steps, such as 77 below, goes to 200.
    for (int32_t want : {20, 0, 200, 160, 100}) {
        m.NextInitLevel();
        EXPECT_EQ(m.DOSV(), want);
    }
    m.SetInitLevel(77);
    m.NextInitLevel();
    EXPECT_EQ(m.DOSV(), 200);
    m.StepInitLevel(1);
    EXPECT_EQ(m.DOSV(), 200);

    // The set-point: an on side at normal level with the link's level, in the first layout.
    auto f = Device(kFirstGeneration, 0x200);
    TZRF8Object *r = Regulator(*f);
    ASSERT_NE(r, nullptr);
    TZRF8TxRec *rec2 = f->NewSens(r, sender->ObjectOfIndex(0));
    ASSERT_NE(rec2, nullptr);
    TTrVz2RegliSensModel l(TGeneration::First, f.get(), rec2);
    l.SensInputChanged(kTwoButtons, 0xF);
    // A new link has its on side at normal level, so the link's level makes the set-point the
    // value in use and typing is accepted.
    l.SetLevelFromLink(true, true);
    ASSERT_TRUE(l.Page().LightInUse);
    EXPECT_TRUE(l.SetTypedLight(QStringLiteral("0")));
    EXPECT_EQ(l.LCV(), 0);
    EXPECT_TRUE(l.SetTypedLight(QStringLiteral("20000")));
    EXPECT_EQ(l.LCV(), 248);
    l.StepLight(1);
    EXPECT_EQ(l.LCV(), 248);
    EXPECT_TRUE(l.SetTypedLight(QStringLiteral("800")));
    // A typed light value is rounded up to the next code: the chosen code reaches at least 800 and
    // the code one below it does not.
    EXPECT_GE(Float8ToDouble(l.LCV()), 800.0);
    EXPECT_LT(Float8ToDouble(uint8_t(l.LCV() - 1)), 800.0);
    EXPECT_EQ(l.Page().LightText, Float8ToStr(l.LCV()));
    EXPECT_TRUE(l.SetTypedLight(QStringLiteral("0")));
    // Typing accepts 0 as a value of its own, but stepping works within codes 16 to 248. A step
    // down from 0 therefore lands on 16, and a step up from 248 stays there.
    l.StepLight(-1);
    EXPECT_EQ(l.LCV(), 16);
    EXPECT_FALSE(l.SetTypedLight(QStringLiteral("x")));
    EXPECT_EQ(l.LCV(), 16);
}

} // namespace
