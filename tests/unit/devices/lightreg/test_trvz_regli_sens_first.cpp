// The regulator link editor of the first-generation light sensor without a window: the bytes 8-15
// OK writes for each of its twelve actions, read back by a new editor that writes them again
// (coupling and offset kept beside every action, also the allowed commands; the older 0x79 with
// its eight plain bits); the rewrite box's mark; the typed normal-level and low-level times; the
// single regulator box; the coupling and offset lists by sensor module and value.
#include "devices/lightreg/LightRegCoding.h"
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

// Input kinds are separate bits, passed one at a time to SensInputChanged before an action is
// picked.
constexpr uint32_t kOneButton = 0x01, kTwoButtons = 0x02, kState = 0x10, kPercent = 0x100, kAnalog = 0x400;
constexpr int32_t kSensor = 0x940010;

// Both ends are included, so Get(rec, 8, 15) yields eight values and compares directly with a
// bytes8to15 row.
Bytes Get(const TZRF8TxRec &rec, int32_t from, int32_t to)
{
    Bytes v;
    for (int32_t i = from; i <= to; ++i)
        v.push_back(rec.GetRecData(i, 0xFF));
    return v;
}

class TrVzRegliFirstTest : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> sender, sensor;

    // Link creation dereferences sender without a check, so the assertion here ends the setup
    // before a test body could use a null one. The English texts are loaded before any element or
    // editor is built.
    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        sender = TZRF8InitElement::NewElement(0x9B0020, 0);
        ASSERT_NE(sender, nullptr);
        sensor = Sensor(0x200, 67);
        ASSERT_NE(sensor, nullptr);
    }

    // The first-generation sensor with its radio firmware and sensor-module version (configuration
    // byte 30).
    static std::unique_ptr<TZRF8Element> Sensor(int32_t fwVer, uint8_t module)
    {
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(kSensor, 0);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.assign(40, 0);
        // The firmware version is stored high byte first: 0x200 becomes 0x02 in byte 14 and 0x00
        // in byte 15.
        e->MemBase.Mem[14] = uint8_t(fwVer >> 8);
        e->MemBase.Mem[15] = uint8_t(fwVer);
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        e->MemConfig.Mem.assign(40, 0);
        e->MemConfig.Mem[30] = module;
        e->MemConfig.Length = 40;
        // The link memory starts as 512 bytes of 0xFF and is declared as free-when-FF, so a new
        // link finds room in it.
        e->MemTx.Mem.assign(512, 0xFF);
        e->MemTx.Length = 512;
        e->MemTx.DataAllocType = MemAlloc::FreeFF;
        e->MemTx.State = MemState::Read;
        return e;
    }
    // Searches the first eight objects for the first-generation regulator and links it to the
    // sender's first object. Returns null when the sensor has no such object. The caller does not
    // own the record and must keep the element alive while using it.
    TZRF8TxRec *NewLink(TZRF8Element &e)
    {
        for (int32_t i = 0; i < 8; ++i)
            if (TZRF8Object *o = e.ObjectOfIndex(i); o && o->ObjType == LightRegObj::RegliGen1)
                return e.NewSens(o, sender->ObjectOfIndex(0));
        return nullptr;
    }
    // Every call builds a fresh editor over the given record and hands it its own special part, so
    // two editors on one record share nothing but that record and the element.
    static std::unique_ptr<TTrVz2RegliSensModel> Model(TZRF8Element &e, TZRF8TxRec *rec)
    {
        return std::make_unique<TTrVz2RegliSensModel>(TGeneration::First, &e, rec,
                                                      std::make_unique<TTrVzRegliSpecialPart>());
    }
    // The unchecked cast holds only because Model() always installs a TTrVzRegliSpecialPart; an
    // editor built with another part must not be passed here.
    static TTrVzRegliSpecial &Special(TTrVz2RegliSensModel &m)
    {
        return static_cast<TTrVzRegliSpecialPart *>(m.Special())->Special();
    }
};

} // namespace

TEST_F(TrVzRegliFirstTest, EveryActionWritesItsBytesAndReadsThemBack)
{
    struct Case {
        const char *what;
        uint32_t input;
        // Index of the choice in the editor, not the action code: 0x72 sits at position 0 and 0x71
        // at position 1.
        int32_t position;
        std::function<void(TTrVz2RegliSensModel &)> edit;
        Bytes bytes8to15;
    };
    // In most rows byte 12 describes the on side and byte 13 the off side. The low four bits hold
    // the mode, bits 4-5 the low-level timer choice and bits 6-7 the normal-level one. Low choice
    // 1 on mode 4 thus gives 0x14, and normal choice 3 gives 0xC4.
    const std::vector<Case> cases = {
        {"0x71 with coupling, offset and the rewrite box cleared",
         kTwoButtons,
         1,
         [](TTrVz2RegliSensModel &m) {
             // Byte 9 combines three parts: coupling 1 gives 0x04, offset 2 gives 0x02 and the
             // cleared rewrite box gives 0x10, together 0x16.
             m.SetCoupling(1);
             m.SetOffset(2);
             m.SetRewrite(false);
         },
         {0x71, 0x16, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"0x72 on low",
         kOneButton,
         0,
         [](TTrVz2RegliSensModel &m) { m.SetMode(true, 3); },
         {0x72, 0x20, 0xB9, 0xA0, 0x03, 0x02, 0x4B, 0x41}},
        {"0x77 dims to the link's level",
         kTwoButtons,
         3,
         [](TTrVz2RegliSensModel &) {},
         {0x77, 0x00, 0xB9, 0xA0, 0x0D, 0x0D, 0x4B, 0x41}},
        {"0x78", kOneButton, 2, [](TTrVz2RegliSensModel &) {}, {0x78, 0x20, 0xB9, 0xA0, 0x0D, 0x0D, 0x4B, 0x41}},
        {"0x73 with a typed normal-level time",
         kTwoButtons,
         4,
         [](TTrVz2RegliSensModel &m) {
             // Choice 3 makes the timer take the link's own time. It has to come first, because a
             // typed time is refused while neither side uses it.
             m.SetTime(true, TTimer::Normal, TimeItem(3, m.Shadow(15)));
             EXPECT_TRUE(m.SetTypedTime(TTimer::Normal, QStringLiteral("1:00")));
         },
         {0x73, 0x30, 0xB9, 0xA0, 0xC4, 0x02, 0x4B, 0x15}},
        {"0x74 resets the low-level timer",
         kOneButton,
         5,
         [](TTrVz2RegliSensModel &m) { m.SetTime(true, TTimer::Low, TimeItem(1, 0)); },
         {0x74, 0x40, 0xB9, 0xA0, 0x14, 0x02, 0x4B, 0x41}},
        {"0x75 off side automatic",
         kOneButton,
         6,
         [](TTrVz2RegliSensModel &m) { m.SetMode(false, 1); },
         {0x75, 0x50, 0xB9, 0xA0, 0x04, 0x01, 0x4B, 0x41}},
        {"0x76", kState, 7, [](TTrVz2RegliSensModel &) {}, {0x76, 0x60, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"0x7E decodes the set-point",
         kAnalog,
         8,
         [](TTrVz2RegliSensModel &m) { m.SetUseLCV(true); },
         {0x7E, 0x10, 0xB9, 0xA0, 0x0C, 0x02, 0x4B, 0x41}},
        {"0x7F with a typed initial level",
         kPercent,
         9,
         [](TTrVz2RegliSensModel &m) {
             // This action offers an initial level in place of the light level. The typed 50
             // percent is stored in byte 11 as 0x64, that is 100 half-percent steps.
             EXPECT_TRUE(m.Page().InitVisible);
             EXPECT_FALSE(m.Page().LightVisible);
             EXPECT_TRUE(m.SetTypedInitLevel(QStringLiteral("50")));
         },
         {0x7F, 0x00, 0xB9, 0x64, 0x5D, 0x02, 0x4B, 0x41}},
        {"0x70 keeps the coupling beside the allowed commands",
         kTwoButtons,
         10,
         [](TTrVz2RegliSensModel &m) { m.SetCoupling(2); },
         {0x70, 0xF8, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41}},
        {"0x79: eight plain bits and the coupling",
         kTwoButtons,
         11,
         [](TTrVz2RegliSensModel &m) {
             // The plain bits land in byte 10, 0x80 | 0x01 = 0x81, while coupling 1 adds 0x04 to
             // byte 9 and makes it 0xA4.
             Special(m).SetOnBit(0x80, true);
             Special(m).SetOnBit(0x01, true);
             m.SetCoupling(1);
         },
         {0x79, 0xA4, 0x81, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new sensor for each row keeps the bytes of one action from leaking into the next.
        auto e = Sensor(0x200, 67);
        TZRF8TxRec *rec = NewLink(*e);
        ASSERT_NE(rec, nullptr);
        auto m = Model(*e, rec);
        m->SensInputChanged(c.input, 0xF);
        m->SelectAction(c.position);
        ASSERT_TRUE(m->ChoiceEnabled(c.position));
        c.edit(*m);
        ASSERT_TRUE(m->Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), c.bytes8to15);
        EXPECT_EQ(rec->GetRecData(7, 0xFF), 1 << 2);

        // The second editor gets no edit and no SelectAction, so its position can come only from
        // the stored bytes. Applying it again must change nothing, which catches a field that is
        // written but not read back.
        auto back = Model(*e, rec);
        back->SensInputChanged(c.input, 0xF);
        EXPECT_FALSE(back->ReadOnly());
        EXPECT_EQ(back->SelectedPosition(), c.position);
        ASSERT_TRUE(back->Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), c.bytes8to15);
    }
}

TEST_F(TrVzRegliFirstTest, RewriteMarkCouplingAndTheSingleRegulator)
{
    TZRF8TxRec *rec = NewLink(*sensor);
    ASSERT_NE(rec, nullptr);
    // Set before the editor is built, so the values below come from the record and not from edits.
    rec->SetRecData(9, 0x16);
    auto m = Model(*sensor, rec);
    m->SensInputChanged(kTwoButtons, 0xF);
    TRegliPage g = m->Page();
    EXPECT_TRUE(g.Rewrite.Enabled);
    EXPECT_FALSE(g.Rewrite.Checked);
    EXPECT_EQ(g.Coupling, 1);
    EXPECT_EQ(g.Offset, 2);
    EXPECT_EQ(m->Result()[9], 0x16);

    // An on mode without the rewrite box writes no mark, the coupling and offset stay.
    m->SetMode(true, 2);
    EXPECT_FALSE(m->Page().Rewrite.Enabled);
    // Only the mark 0x10 goes: 0x16 becomes 0x06, still coupling 1 and offset 2.
    EXPECT_EQ(m->Result()[9], 0x06);

    // The only regulator cannot be left out.
    m->SetOutput(0, false);
    ASSERT_EQ(m->Outputs().size(), 1u);
    EXPECT_TRUE(m->Outputs()[0].Checked);
    EXPECT_TRUE(m->IsLinkValid());

    // The lists: from the newer sensor module on, or while they hold a value.
    for (uint8_t module : {uint8_t(66), uint8_t(67)}) {
        // 66 and 67 are the two sides of the version limit.
        auto e = Sensor(0x200, module);
        TZRF8TxRec *r = NewLink(*e);
        auto plain = Model(*e, r);
        EXPECT_EQ(plain->Page().CouplingVisible, module == 67) << int(module);
        EXPECT_EQ(plain->Page().OffsetVisible, module == 67) << int(module);
        plain->SetCoupling(1);
        // A coupling of 1 brings up its list even on module 66, while the offset, still without a
        // value, stays hidden there. Each list is judged by its own value.
        EXPECT_TRUE(plain->Page().CouplingVisible);
        EXPECT_EQ(plain->Page().OffsetVisible, module == 67);
    }
}

TEST_F(TrVzRegliFirstTest, TypedTimesKeepBitSeven)
{
    TZRF8TxRec *rec = NewLink(*sensor);
    ASSERT_NE(rec, nullptr);
    // 0x95 is bit 7 plus time code 0x15, so a lost top bit would show in the checks below.
    rec->SetRecData(15, 0x95);
    auto m = Model(*sensor, rec);
    m->SensInputChanged(kTwoButtons, 0xF);
    // Not in use while no side starts the timer with the link's time.
    EXPECT_FALSE(m->Page().NormalTimeInUse);
    EXPECT_TRUE(m->Page().NormalTimeText.isEmpty());
    EXPECT_FALSE(m->SetTypedTime(TTimer::Normal, QStringLiteral("30")));

    m->SetTime(false, TTimer::Normal, TimeItem(3, m->Shadow(15)));
    TRegliPage g = m->Page();
    ASSERT_TRUE(g.NormalTimeInUse);
    EXPECT_FALSE(g.LowTimeInUse);
    // The text is made from the code without bit 7, 0x15 and not 0x95.
    EXPECT_EQ(g.NormalTimeText, SecondsToTimeStr(1, false, RegliTimeSeconds(0x15)));
    EXPECT_EQ(m->Shadow(15), 0x95);

    struct Case {
        const char *text;
        bool ok;
        int32_t code;
    } cases[] = {{"30", true, 15}, {"1:00", true, 21}, {"2:00:00", true, 127}, {"0", true, 0}, {"1:xx", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const uint8_t before = m->Shadow(15);
        EXPECT_EQ(m->SetTypedTime(TTimer::Normal, QString::fromLatin1(c.text)), c.ok);
        // Accepted texts replace the low seven bits only: "30" gives 0x8F and "2:00:00" gives
        // 0xFF. A refused text leaves the byte as it was, so the code in that row is not used.
        EXPECT_EQ(m->Shadow(15), c.ok ? 0x80 | c.code : before);
    }
    // The loop ends with code 0, since "0" was accepted and "1:xx" refused. Stepping down must
    // stop there and not borrow from bit 7.
    m->StepTime(TTimer::Normal, -1);
    EXPECT_EQ(m->Shadow(15), 0x80);
    // Three hours lies beyond the top code 127, yet has to be taken: had it been refused, one step
    // up from 0x80 could not reach 0xFF. The step must not wrap past the top either.
    m->SetTypedTime(TTimer::Normal, QStringLiteral("3:00:00"));
    m->StepTime(TTimer::Normal, 1);
    EXPECT_EQ(m->Shadow(15), 0xFF);
    ASSERT_TRUE(m->Apply(*rec));
    EXPECT_EQ(rec->GetRecData(15, 0xFF), 0xFF);
    // 0xC2 is time choice 3 in bits 6-7 beside the off side's mode 2.
    EXPECT_EQ(rec->GetRecData(13, 0xFF), 0xC2);
}
