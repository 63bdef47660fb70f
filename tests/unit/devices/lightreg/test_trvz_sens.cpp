// The motion (PIR) link editor of both light-sensor generations without a window, on catalogue
// devices and records made by NewSens: the bytes OK writes for every action (button and other
// senders, LongOff ticked or not, the LED action with its time and pattern), the remembered timer
// and flags when the action changes, the lock time kept only where the device keeps it, typed
// times and steps of the first generation, and records that open with no action.
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVzSensModel.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

#include <pugixml.hpp>

#include <functional>

namespace {

using TrVzSens::TGeneration;
using Bytes = std::vector<int32_t>;

constexpr uint32_t kButton = 0x01; // a push-button sender
constexpr uint32_t kState = 0x10;  // a sender with a state input, no buttons

class TrVzSensTest : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> sender;

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        sender = Device(0x9B0020);
        ASSERT_NE(sender, nullptr);
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        CatalogueTextsTest::TearDown();
    }

    static std::unique_ptr<TZRF8Element> Device(int32_t id, int32_t fwVer = 0x130)
    {
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, 0);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.resize(40, 0);
        e->MemBase.Mem[14] = uint8_t(fwVer >> 8);
        e->MemBase.Mem[15] = uint8_t(fwVer);
        e->MemBase.Mem[16] = 10;
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        e->MemTx.Mem.assign(512, 0xFF);
        e->MemTx.Length = 512;
        e->MemTx.DataAllocType = MemAlloc::FreeFF;
        e->MemTx.State = MemState::Read;
        e->GetFWParams(true);
        return e;
    }
    // A new link from the sender's PIR to the device's PIR, as NewSens makes it.
    TZRF8TxRec *NewPirLink(TZRF8Element &e)
    {
        TZRF8TxRec *rec = e.NewSens(e.ObjectOfIndex(0), sender->ObjectOfIndex(0));
        EXPECT_NE(rec, nullptr);
        return rec;
    }
    static void SetBytes(TZRF8TxRec &rec, int32_t from, const Bytes &bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            rec.SetRecData(from + int32_t(i), bytes[i]);
    }
    static Bytes Get(const TZRF8TxRec &rec, int32_t from, int32_t to)
    {
        Bytes v;
        for (int32_t i = from; i <= to; ++i)
            v.push_back(rec.GetRecData(i, 0xFF));
        return v;
    }
};

struct ActionCase {
    const char *what;
    uint32_t input;
    int32_t position;
    std::function<void(TTrVzSensModel &)> edit;
    Bytes bytes8to15;
};

TEST_F(TrVzSensTest, SecondGenerationBytesOfEveryAction)
{
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER; // the LED item is offered to developers
    const ActionCase cases[] = {
        {"excite with PirLig, coupling allowed, offset forbidden",
         kButton,
         0,
         [](TTrVzSensModel &m) {
             m.SetPirLig(true);
             m.SetCoupling(1);
             m.SetOffset(2);
         },
         {0x60, 0xC6, 0x01, 0, 0, 0, 0, 0}},
        {"off keeps its lock time",
         kButton,
         1,
         [](TTrVzSensModel &m) {
             m.SetOffTimeCode(10);
             m.SetCoupling(2);
         },
         {0x61, 0xD8, 10 << 2, 0, 0, 0, 0, 0}},
        {"timer without LongOff is the plain timer and drops the lock time",
         kButton,
         2,
         [](TTrVzSensModel &m) { m.SetTimeCode(20); },
         {0x62, 0xE0, 0, 20, 0, 0, 0, 0}},
        {"timer with LongOff keeps it and the lock time",
         kButton,
         2,
         [](TTrVzSensModel &m) {
             m.SetLongOff(true);
             m.SetOffTimeCode(3);
             m.SetTimeCode(20);
         },
         {0x63, 0xE0, (3 << 2) | 2, 20, 0, 0, 0, 0}},
        {"timer for a state sender",
         kState,
         2,
         [](TTrVzSensModel &m) { m.SetLongOff(true); },
         {0x62, 0xE0, 0, 75, 0, 0, 0, 0}},
        {"added time with LongOff",
         kButton,
         3,
         [](TTrVzSensModel &m) { m.SetLongOff(true); },
         {0x65, 0xF0, 0x02, 75, 0, 0, 0, 0}},
        {"added time for a state sender", kState, 3, [](TTrVzSensModel &) {}, {0x64, 0xF0, 0, 75, 0, 0, 0, 0}},
        {"LED for ten minutes with a pattern",
         kButton,
         4,
         [](TTrVzSensModel &m) {
             m.SetLedTime(600);
             m.SetLedPattern(0x190A05);
         },
         {0x6F, 0xFB, 0x58, 0x02, 0x05, 0x0A, 0x19, 0x00}},
        {"LED off stores no pattern",
         kButton,
         4,
         [](TTrVzSensModel &m) {
             m.SetLedTime(0);
             m.SetLedPattern(0x190A05);
         },
         {0x6F, 0xFB, 0, 0, 0, 0, 0, 0}},
    };
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Device(0x980010, 0x202);
        TZRF8TxRec *rec = NewPirLink(*e);
        ASSERT_NE(rec, nullptr);
        TTrVzSensModel m(TGeneration::Second, e.get(), rec);
        ASSERT_EQ(m.ChoiceCount(), 5);
        m.SensInputChanged(c.input, 0xF);
        m.SelectAction(c.position);
        c.edit(m);
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), c.bytes8to15);
        EXPECT_EQ(rec->GetRecData(7, 0xFF), 1); // the PIR object
        EXPECT_EQ(rec->State, 4);
    }
}

TEST_F(TrVzSensTest, FirstGenerationBytesOfEveryAction)
{
    const ActionCase cases[] = {
        {"excite keeps PirLig, loses LongOff",
         kButton,
         0,
         [](TTrVzSensModel &m) {
             m.SetPirLig(true);
             m.SetOffset(1);
         },
         {0x60, 0xC1, 0x01, 0, 0, 0, 0, 0}},
        {"off clears both flags and the timer",
         kButton,
         1,
         [](TTrVzSensModel &m) { m.SetCoupling(1); },
         {0x61, 0xD4, 0, 0, 0, 0, 0, 0}},
        {"timer without LongOff", kButton, 2, [](TTrVzSensModel &) {}, {0x62, 0xE0, 0, 75, 0, 0, 0, 0}},
        {"timer with LongOff",
         kButton,
         2,
         [](TTrVzSensModel &m) {
             m.SetLongOff(true);
             EXPECT_TRUE(m.SetTypedTime(QStringLiteral("2")));
         },
         {0x63, 0xE0, 0x02, 5, 0, 0, 0, 0}},
        {"timer for a state sender",
         kState,
         2,
         [](TTrVzSensModel &m) { m.StepTime(1); },
         {0x62, 0xE0, 0, 76, 0, 0, 0, 0}},
        {"added time with LongOff",
         kButton,
         3,
         [](TTrVzSensModel &m) { m.SetLongOff(true); },
         {0x65, 0xF0, 0x02, 75, 0, 0, 0, 0}},
        {"added time for a state sender", kState, 3, [](TTrVzSensModel &) {}, {0x64, 0xF0, 0, 75, 0, 0, 0, 0}},
    };
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto e = Device(0x940010, 0x202);
        TZRF8TxRec *rec = NewPirLink(*e);
        ASSERT_NE(rec, nullptr);
        TTrVzSensModel m(TGeneration::First, e.get(), rec);
        EXPECT_EQ(m.ChoiceCount(), 4);
        m.SensInputChanged(c.input, 0xF);
        m.SelectAction(c.position);
        EXPECT_FALSE(m.OffTimeShown());
        c.edit(m);
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), c.bytes8to15);
    }
}

TEST_F(TrVzSensTest, NewLinkAndActionChanges)
{
    auto e = Device(0x980010);
    TZRF8TxRec *rec = NewPirLink(*e);
    ASSERT_NE(rec, nullptr);
    TTrVzSensModel m(TGeneration::Second, e.get(), rec);
    // No LED item below firmware 2.02 unless the record has the LED action.
    EXPECT_EQ(m.ChoiceCount(), 4);
    EXPECT_EQ(m.SelectedPosition(), 0);
    EXPECT_TRUE(m.IsLinkValid());
    EXPECT_FALSE(m.CouplingShown());
    EXPECT_FALSE(m.OffsetShown());
    EXPECT_FALSE(m.TimeEnabled());
    EXPECT_EQ(m.TimeCode(), -1);
    EXPECT_FALSE(m.OffTimeShown());
    EXPECT_TRUE(m.PirLigEnabled());
    EXPECT_FALSE(m.PirLigChecked());
    // The timer item takes 15 min; a chosen time survives a visit to OFF only in memory.
    m.SelectAction(2);
    EXPECT_EQ(m.Shadow(11), 75);
    EXPECT_EQ(m.TimeLabelPath(), QStringLiteral("RxPir/Control/Time"));
    m.SetTimeCode(30);
    m.SelectAction(1);
    EXPECT_EQ(m.Shadow(11), 0);
    EXPECT_FALSE(m.TimeEnabled());
    EXPECT_FALSE(m.PirLigEnabled()); // shown ticked, not editable
    EXPECT_TRUE(m.PirLigChecked());
    m.SelectAction(3);
    EXPECT_EQ(m.Shadow(11), 30);
    EXPECT_EQ(m.TimeLabelPath(), QStringLiteral("RxPir/Control/AddTime"));
    // The lock time appears with LongOff ticked on the timer action.
    m.SelectAction(2);
    EXPECT_FALSE(m.OffTimeShown());
    m.SetLongOff(true);
    EXPECT_TRUE(m.OffTimeShown());
    // Back to the first item: byte 9 as a new link has it.
    m.SelectAction(0);
    ASSERT_TRUE(m.Apply(*rec));
    EXPECT_EQ(rec->GetRecData(9, 0xFF), 0xC0);
}

TEST_F(TrVzSensTest, StoredRecordsOpenAsTheyWere)
{
    // An LED record on a device without the LED item opens with no action and cannot be written.
    {
        auto e = Device(0x980010, 0x130);
        TZRF8TxRec *rec = NewPirLink(*e);
        ASSERT_NE(rec, nullptr);
        SetBytes(*rec, 8, {0x6F, 0xFB, 0x2C, 0x01, 0x0F, 0x80, 0x19, 0});
        TTrVzSensModel m(TGeneration::Second, e.get(), rec);
        EXPECT_EQ(m.SelectedPosition(), -1);
        EXPECT_FALSE(m.IsLinkValid());
        EXPECT_FALSE(m.Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), (Bytes{0x6F, 0xFB, 0x2C, 0x01, 0x0F, 0x80, 0x19, 0}));
    }
    // The same record on a device with it: the 300 s time is added to the list and kept.
    {
        auto e = Device(0x980010, 0x202);
        TZRF8TxRec *rec = NewPirLink(*e);
        ASSERT_NE(rec, nullptr);
        SetBytes(*rec, 8, {0x6F, 0xFB, 0x2C, 0x01, 0x0F, 0x80, 0x19, 0});
        TTrVzSensModel m(TGeneration::Second, e.get(), rec);
        EXPECT_EQ(m.SelectedPosition(), 4);
        EXPECT_TRUE(m.LedShown());
        EXPECT_EQ(m.LedTimeList().back(), (TrVzSens::TListItem{QStringLiteral("300 s"), 300}));
        EXPECT_EQ(m.LedPatternList().size(), TrVzSens::LedPatternItems().size());
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), (Bytes{0x6F, 0xFB, 0x2C, 0x01, 0x0F, 0x80, 0x19, 0}));
    }
    // A timer record whose time is below code 5 shows none and keeps it; a stored coupling shows
    // its list whatever the version; bytes 12-15 and bit 7 of byte 11 stay as loaded.
    for (TGeneration g : {TGeneration::First, TGeneration::Second}) {
        auto e = Device(g == TGeneration::First ? 0x940010 : 0x980010);
        TZRF8TxRec *rec = NewPirLink(*e);
        ASSERT_NE(rec, nullptr);
        SetBytes(*rec, 8, {0x62, 0xE8, 0x00, 0x83, 1, 2, 3, 4});
        TTrVzSensModel m(g, e.get(), rec);
        m.SensInputChanged(kState, 0xF);
        EXPECT_EQ(m.SelectedPosition(), 2);
        EXPECT_EQ(m.TimeCode(), 3);
        EXPECT_EQ(m.Coupling(), 2);
        EXPECT_TRUE(m.CouplingShown());
        EXPECT_FALSE(m.OffsetShown());
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(Get(*rec, 8, 15), (Bytes{0x62, 0xE8, 0x00, 0x83, 1, 2, 3, 4}));
        // A chosen time keeps bit 7.
        m.SetTimeCode(100);
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(rec->GetRecData(11, 0xFF), 0x80 | 100);
    }
}

TEST_F(TrVzSensTest, FirstGenerationTypedTimesAndSteps)
{
    auto e = Device(0x940010);
    TZRF8TxRec *rec = NewPirLink(*e);
    ASSERT_NE(rec, nullptr);
    TTrVzSensModel m(TGeneration::First, e.get(), rec);
    EXPECT_EQ(m.TimeText(), QString());
    EXPECT_FALSE(m.SetTypedTime(QStringLiteral("1:00"))); // no timer on EXCITE
    m.SelectAction(2);
    EXPECT_EQ(m.TimeText(), QStringLiteral("15:00"));
    struct Case {
        const char *typed;
        bool ok;
        int32_t code;
    } cases[] = {{"2", true, 5},       {"15:00", true, 75}, {"901", true, 76}, {"7000", true, 127},
                 {"1:02:03", true, 0}, {"abc", false, 0},   {"-5", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        m.SetTimeCode(40);
        EXPECT_EQ(m.SetTypedTime(QString::fromLatin1(c.typed)), c.ok);
        if (!c.ok)
            EXPECT_EQ(m.TimeCode(), 40);
        else if (c.code)
            EXPECT_EQ(m.TimeCode(), c.code);
        else
            EXPECT_GE(RegliTimeSeconds(m.TimeCode()), 3723.0);
    }
    m.SetTimeCode(5);
    m.StepTime(-1);
    EXPECT_EQ(m.TimeCode(), 5);
    m.SetTimeCode(127);
    m.StepTime(1);
    EXPECT_EQ(m.TimeCode(), 127);
}

TEST_F(TrVzSensTest, TimeListsAndVersions)
{
    const std::vector<TrVzSens::TListItem> timer = TrVzSens::TimerItems();
    ASSERT_EQ(timer.size(), 123u);
    EXPECT_EQ(timer.front().Value, 127);
    EXPECT_EQ(timer.back().Value, 5);
    const std::vector<TrVzSens::TListItem> lock = TrVzSens::OffTimeItems();
    ASSERT_EQ(lock.size(), 64u);
    EXPECT_EQ(lock.back(), (TrVzSens::TListItem{QStringLiteral("-"), 0}));
    // A first-generation device with its configuration read gives the sensor module's version
    // (byte 30); coupling lists show above 66.
    auto e = Device(0x940010);
    e->MemConfig.Mem.resize(40, 0);
    e->MemConfig.Length = 40;
    e->MemConfig.Mem[30] = 67;
    TZRF8TxRec *rec = NewPirLink(*e);
    ASSERT_NE(rec, nullptr);
    TTrVzSensModel m(TGeneration::First, e.get(), rec);
    EXPECT_EQ(m.VerzeSlave(), 67);
    EXPECT_TRUE(m.CouplingShown());
    EXPECT_TRUE(m.OffsetShown());
}

} // namespace
