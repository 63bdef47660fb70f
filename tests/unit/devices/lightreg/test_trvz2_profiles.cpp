// Device profiles of the light-sensor setup window: the profile words computed from the shadows,
// the item chosen for them, and the bytes each choice writes into the motion-sensor and regulator
// shadows (configuration byte n is shadow byte n + 1), with the number of regulators in use.
#include "base/LanguageTexts.h"
#include "devices/dali/DaliAC.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/TrVz2Profiles.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

#include <pugixml.hpp>

namespace {

using namespace TrVz2Profiles;
using M = TTrVz2SetupModel;

// The four-regulator sensor with its DALI controller as the catalogue makes it.
class TrVz2ProfilesTest : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> e;
    std::unique_ptr<M> m;

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        e = TZRF8InitElement::NewElement(0x9E0030, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.assign(32, 0);
        e->MemBase.Mem[14] = 0x01;
        e->MemBase.Mem[15] = 0x28;
        e->MemBase.Length = 32;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            o->MemConfigState = MemState::Read;
        m = std::make_unique<M>(e.get(), false, 0);
        ASSERT_EQ(m->PocetRegli, 4);
        ASSERT_TRUE(m->Regli2Used);
        ASSERT_TRUE(m->HasDaliACObj());
    }
    uint8_t &Pir(size_t n) { return m->NastaveniPIR[n + 1]; }
    uint8_t &Reg(size_t r, size_t n) { return m->NastaveniRegLi[r][n + 1]; }
    // Regulator r's bytes 1, 3, 4, 5 and 6.
    void SetReg(size_t r, uint8_t b1, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6)
    {
        Reg(r, 1) = b1;
        Reg(r, 3) = b3;
        Reg(r, 4) = b4;
        Reg(r, 5) = b5;
        Reg(r, 6) = b6;
    }
    void ClearFlags()
    {
        m->ChangeObjPIR = false;
        m->ChangeObjRegLiX = {};
        m->ChangeObjDaliAC = false;
    }
    std::vector<uint32_t> Values(const std::vector<TItem> &items)
    {
        std::vector<uint32_t> v;
        for (const TItem &i : items)
            v.push_back(i.Value);
        return v;
    }
};

TEST_F(TrVz2ProfilesTest, MotionSensorWordSelectsItsItem)
{
    ASSERT_EQ(m->NastaveniPIR[0], 8);
    ASSERT_EQ(m->NastaveniRegLi[0][0], 22);
    const std::vector<TItem> items = PirProfileItems(*m);
    // The trimmer items only with the time and light trimmers (feature 16).
    EXPECT_EQ(Values(items).size(), m->HasFeature(16) ? 11u : 9u);

    struct Case {
        uint8_t b1, b2;
        uint32_t word, selected; // selected: the chosen item's value, or 0xFFFFFFFF for none
    } cases[] = {
        {0x90, 0x60, 0x6300, 0x6300},     // on and off, power-up, transmitting
        {0x80, 0x20, 0x2100, 0x2500},     // on and off alone: "other setting"
        {0x80, 0x00, 0x0100, 0xFFFFFFFF}, // on only without power-up: no item
        {0x10, 0x60, 0, 0},               // disabled: the "off" item
    };
    Reg(0, 19) = 0x0B;
    Reg(0, 20) = 0xFF;
    Reg(0, 21) = 0xFF;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        Pir(1) = c.b1;
        Pir(2) = c.b2;
        const uint32_t w = PirProfileWord(*m);
        // The coupling of regulator 1 rides along; in the on-only mode only bits 23-16.
        const uint32_t coupling = (c.word & 0x2000) ? 0xF7F7000B : (c.word ? 0x00F70008 : 0);
        EXPECT_EQ(w, c.word | coupling);
        const int32_t sel = PirProfileSelection(items, w);
        if (c.selected == 0xFFFFFFFF) {
            EXPECT_EQ(sel, -1);
            continue;
        }
        ASSERT_GE(sel, 0);
        EXPECT_EQ(items[size_t(sel)].Value, c.selected);
    }
    // A shadow too short to hold the motion-sensor bytes: the word is 0.
    Pir(1) = 0x90;
    m->NastaveniPIR[0] = 4;
    EXPECT_EQ(PirProfileWord(*m), 0u);
    EXPECT_FALSE(ChoosePirProfile(*m, 0x6100));
    EXPECT_FALSE(m->ChangeObjPIR);
}

TEST_F(TrVz2ProfilesTest, ChoosingAMotionSensorProfileWritesItsBits)
{
    struct Case {
        uint8_t b1, b2;
        uint32_t v;
        uint8_t b1After, b2After;
    } cases[] = {
        // Time mode kept, trimmers cleared, power-up and on-and-off set, transmission off.
        {0x90, 0x98, 0x6100, 0x80, 0x68},
        {0x00, 0x00, 0x7300, 0x90, 0x70},
        // "Other setting" leaves bits 7, 6 and 4 of byte 2.
        {0x80, 0xD0, 0x2500, 0x80, 0xF0},
        {0x80, 0x30, 0x4500, 0x80, 0x10},
        // Off clears enabled and transmit only.
        {0x97, 0x68, 0, 0x07, 0x68},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        ClearFlags();
        Pir(1) = c.b1;
        Pir(2) = c.b2;
        EXPECT_TRUE(ChoosePirProfile(*m, c.v));
        EXPECT_EQ(Pir(1), c.b1After);
        EXPECT_EQ(Pir(2), c.b2After);
        EXPECT_TRUE(m->ChangeObjPIR);
        EXPECT_EQ(m->ChangeObjRegLiX, (std::array<bool, 4>{}));
    }
}

TEST_F(TrVz2ProfilesTest, MotionCouplingOfARegulator)
{
    Pir(1) = 0x80;
    Pir(2) = 0x20; // on and off
    SetReg(1, 0x94, 0, 0x84, 0, 0);
    uint32_t c = PirControlWord(*m, 1);
    std::vector<TItem> items = PirRegItems(*m, 1, c);
    EXPECT_EQ(Values(items).front(), 0x2100u);
    EXPECT_EQ(Values(items).back(), 0x2500u);

    // "Normal on motion, low after" for regulator 2: its bytes 19-21, the motion object marked.
    ClearFlags();
    Reg(1, 19) = 0xA0;
    EXPECT_TRUE(ChoosePirRegProfile(*m, 1, 0x3042100));
    EXPECT_EQ(Reg(1, 19), 0xA0);
    EXPECT_EQ(Reg(1, 20), 0x04);
    EXPECT_EQ(Reg(1, 21), 0x03);
    EXPECT_TRUE(m->ChangeObjPIR);
    EXPECT_TRUE(m->ChangeObjRegLiX[1]);
    c = PirControlWord(*m, 1);
    EXPECT_EQ(items[size_t(PirRegSelection(items, c))].Value, 0x3042100u);

    // The time mode chosen for regulator 1 is kept in the motion object's byte 2 bit 3; the
    // other regulators then offer only the time mode.
    EXPECT_TRUE(ChoosePirRegProfile(*m, 0, 0x2900));
    EXPECT_EQ(Pir(2), 0x28);
    items = PirRegItems(*m, 1, PirControlWord(*m, 1));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Value, 0x2900u);

    // "Other setting" changes no bytes but marks the motion object.
    ClearFlags();
    const auto before = m->NastaveniRegLi;
    EXPECT_TRUE(ChoosePirRegProfile(*m, 1, 0x2500));
    EXPECT_EQ(m->NastaveniRegLi, before);
    EXPECT_EQ(Pir(2), 0x28);
    EXPECT_TRUE(m->ChangeObjPIR);
    EXPECT_FALSE(m->ChangeObjRegLiX[1]);

    // The motion sensor off: no coupling items.
    Pir(1) = 0;
    EXPECT_TRUE(PirRegItems(*m, 1, PirControlWord(*m, 1)).empty());
}

TEST_F(TrVz2ProfilesTest, RegulatorProfileItemsAndTheirTexts)
{
    // The program's English texts.
    auto doc = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(doc));
    SetReg(0, 0x94, 0x00, 0x84, 0xA0, 0xB0);
    SetReg(1, 0x94, 0x50, 0x84, 0x03, 0x02);
    SetReg(2, 0x00, 0x00, 0x00, 0x00, 0x00);
    EXPECT_EQ(RegliProfileWord(*m, 0), 0x30B0A0F4u);
    EXPECT_EQ(RegliProfileWord(*m, 1), 0x350203F4u);
    EXPECT_EQ(RegliProfileWord(*m, 2), 0u);

    // Regulator 1 locked: no lock item, the unlock item only in debug mode.
    const std::vector<uint32_t> first = {0x30B0A0F4, 0,          0xF4,       0x30B0A0F4, 0x30A094F4,
                                         0x32B03CF4, 0x3AC83CF4, 0x350001F5, 0x350001F4, 0x350203F5,
                                         0x350203F4, 0x350405F5, 0x350405F4, 0x350607F5, 0x350607F4};
    EXPECT_EQ(RegliProfileWords(*m, 0, false), first);
    EXPECT_EQ(RegliProfileWords(*m, 0, true)[1], 0xB0B0A074u);
    // Regulator 2 unlocked: the lock item; the first regulator's own profiles are not offered.
    Reg(1, 4) = 0x04;
    const std::vector<uint32_t> second = RegliProfileWords(*m, 1, false);
    ASSERT_GE(second.size(), 4u);
    EXPECT_EQ(second[0], 0x35020374u);
    EXPECT_EQ(second[1], 0x350203F4u | 0x80000000u);
    EXPECT_EQ(second[2], 0u);
    EXPECT_EQ(second[3], 0x3AC83CF4u);

    struct Case {
        uint32_t word;
        bool templateFirst;
        const char *text;
        uint32_t value;
    } cases[] = {
        {0x30B0A0F4, false, "Light regulation (512 lx; 256 lx)", 0x30B0A0F4},
        {0xF4, false, "Light regulation", 0xF4},
        {0x32B03CF4, false, "Regulation, fixed low level (512 lx; 30.0 %)", 0x32B03CF4},
        {0x3AC83CF4, false, "Fixed outputs (100 %; 30.0 %)", 0x3AC83CF4},
        {0x350203F4, false, "Curves 2N/2L; own light sensor", 0x350203F4},
        {0x350001F5, false, "Curves 1N/1L; light sensor over radio", 0x350001F5},
        {0x350203F4, true, "Curves; own light sensor", 0x050203F4},
        {0x80000000u | 0xF4, false, "Lock the profile", 0xF4},
        {0x80000000u | 0x74, false, "Unlock the profile", 0x74},
        {0, false, "Disabled", 0},
        {0x30B0A0D4, false, "Other setting", 0x30B0A0D4}, // transmitting without repeating
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TItem item = RegliProfileItem(*m, c.word, c.templateFirst);
        EXPECT_EQ(item.Text, QString::fromUtf8(c.text));
        EXPECT_EQ(item.Value, c.value);
    }
}

TEST_F(TrVz2ProfilesTest, ApplyingARegulatorProfileWritesItsBytes)
{
    struct Case {
        const char *what;
        size_t n;
        uint8_t b1, b3, b4, b5, b6; // before
        uint32_t word;
        uint8_t a1, a3, a4, a5, a6; // after
    } cases[] = {
        {"curve item of regulator 2 on curves", 1, 0x00, 0x50, 0x40, 0x07, 0x09, 0x350203F4, 0x94, 0x50, 0xC4, 0x03,
         0x02},
        {"unlock clears only the lock", 0, 0x94, 0x00, 0x84, 0xA0, 0xB0, 0x30B0A074, 0x94, 0x00, 0x04, 0xA0, 0xB0},
        {"disable is locked and off", 0, 0x94, 0x00, 0x04, 0xA0, 0xB0, 0, 0x00, 0x00, 0x84, 0xA0, 0xB0},
        {"fixed outputs from regulation", 0, 0x94, 0x00, 0x84, 0xA0, 0xB0, 0x3AC83CF4, 0x94, 0xA0, 0x84, 0x3C, 0xC8},
        {"a new type without values takes its defaults", 0, 0x94, 0x00, 0x84, 0xA0, 0xB0, 0x0A0000F4, 0x94, 0xA0, 0x84,
         0x3C, 0xC8},
        {"the same type keeps its value", 0, 0x94, 0xA0, 0x84, 0x11, 0x22, 0x0A0000F4, 0x94, 0xA0, 0x84, 0x11, 0x22},
        // Regulation to a light value of its own is the first regulator's: for the others the normal
        // level becomes a curve, the low level's value and type bit 1 are dropped.
        {"regulation asked of regulator 2", 1, 0x94, 0xA0, 0x84, 0x3C, 0xC8, 0x30B0A0F4, 0x94, 0x40, 0x84, 0x00, 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearFlags();
        SetReg(c.n, c.b1, c.b3, c.b4, c.b5, c.b6);
        EXPECT_TRUE(ApplyRegliProfile(*m, int32_t(c.n), c.word));
        EXPECT_EQ(Reg(c.n, 1), c.a1);
        EXPECT_EQ(Reg(c.n, 3), c.a3);
        EXPECT_EQ(Reg(c.n, 4), c.a4);
        EXPECT_EQ(Reg(c.n, 5), c.a5);
        EXPECT_EQ(Reg(c.n, 6), c.a6);
        std::array<bool, 4> flags{};
        flags[c.n] = true;
        EXPECT_EQ(m->ChangeObjRegLiX, flags);
    }
    EXPECT_FALSE(ApplyRegliProfile(*m, 4, 0xF4));
    EXPECT_FALSE(ApplyRegliProfile(*m, -1, 0xF4));

    // First-layout regulators only: the shadow stays, the regulator is still marked.
    m->Regli2Used = false;
    ClearFlags();
    const auto before = m->NastaveniRegLi;
    EXPECT_TRUE(ApplyRegliProfile(*m, 0, 0x3AC83CF4));
    EXPECT_EQ(m->NastaveniRegLi, before);
    EXPECT_TRUE(m->ChangeObjRegLiX[0]);
}

TEST_F(TrVz2ProfilesTest, NumberOfRegulatorsInUse)
{
    // The controller starts with no DALI output active.
    e->ObjectOfIndex(6)->MemConfig[6] = 0;
    m = std::make_unique<M>(e.get(), false, 0);
    for (size_t r = 0; r < 4; ++r)
        SetReg(r, 0x00, 0x00, 0x00, 0x00, 0x00);
    ASSERT_EQ(m->ActiveRegliCount(), 0);
    const TBytes daliBefore = m->DaliAC()->DaliACObject->MemConfig;

    // From 0 to 3: regulator 1 on curves 0 / 1, locked; 2 and 3 copy it with their own curves.
    EXPECT_TRUE(SetRegliCount(*m, 3));
    EXPECT_EQ(m->ActiveRegliCount(), 3);
    EXPECT_EQ(Reg(0, 1), 0x94);
    EXPECT_EQ(Reg(0, 3), 0x50);
    EXPECT_EQ(Reg(0, 4), 0x80);
    for (size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Reg(r, 6), 2 * r);
        EXPECT_EQ(Reg(r, 5), 2 * r + 1);
        EXPECT_EQ(Reg(r, 1), 0x94);
        EXPECT_TRUE(m->ChangeObjRegLiX[r]);
    }
    EXPECT_FALSE(m->ChangeObjRegLiX[3]);
    // The DALI controller drives the outputs of the regulators in use; Cancel undoes it.
    EXPECT_NE(m->DaliAC()->DaliACObject->MemConfig, daliBefore);
    EXPECT_TRUE(m->ChangeObjDaliAC);
    m->Close();
    EXPECT_EQ(m->DaliAC()->DaliACObject->MemConfig, daliBefore);

    // From 3 to 1: the others are disabled, their other bytes stay.
    ClearFlags();
    Reg(2, 19) = 0x0C;
    EXPECT_TRUE(SetRegliCount(*m, 1));
    EXPECT_EQ(m->ActiveRegliCount(), 1);
    EXPECT_EQ(Reg(1, 1), 0x14);
    EXPECT_EQ(Reg(2, 1), 0x14);
    EXPECT_EQ(Reg(2, 6), 4);
    EXPECT_EQ(Reg(2, 19), 0x0C);
    EXPECT_EQ(m->ChangeObjRegLiX, (std::array<bool, 4>{false, true, true, true}));

    // From 1 on regulation to 2: regulator 2 copies bytes 1-18 and both its levels become fixed.
    SetReg(0, 0x94, 0x00, 0x84, 0xA0, 0xB0);
    Reg(0, 10) = 0x5A;
    ClearFlags();
    EXPECT_TRUE(SetRegliCount(*m, 2));
    EXPECT_EQ(Reg(1, 1), 0x94);
    EXPECT_EQ(Reg(1, 3), 0xA0);
    EXPECT_EQ(Reg(1, 6), 200);
    EXPECT_EQ(Reg(1, 5), 60);
    EXPECT_EQ(Reg(1, 10), 0x5A);
    EXPECT_EQ(m->ChangeObjRegLiX, (std::array<bool, 4>{false, true, false, false}));

    // Out of range or unchanged: nothing happens.
    ClearFlags();
    const auto before = m->NastaveniRegLi;
    for (int32_t n : {-1, 5, 2}) {
        EXPECT_FALSE(SetRegliCount(*m, n)) << n;
        EXPECT_EQ(m->NastaveniRegLi, before);
        EXPECT_EQ(m->ChangeObjRegLiX, (std::array<bool, 4>{}));
    }
}

TEST_F(TrVz2ProfilesTest, NumberOfRegulatorsInTheDaliSensorsWindowLeavesTheControllerAlone)
{
    // The same device and start as above, in the DALI light sensor's window: the regulators are
    // set up alike, and the controller's configuration is neither changed nor marked.
    e->ObjectOfIndex(6)->MemConfig[6] = 0;
    const TBytes controller = e->ObjectOfIndex(6)->MemConfig;
    M dali(e.get(), false, 0, true);
    ASSERT_EQ(dali.DaliAcObj, e->ObjectOfIndex(6));
    for (auto &s : dali.NastaveniRegLi)
        s[2] = 0x00;
    ASSERT_EQ(dali.ActiveRegliCount(), 0);
    const auto shadow = dali.NastaveniDaliAc;
    EXPECT_TRUE(SetRegliCount(dali, 3));
    EXPECT_EQ(dali.ActiveRegliCount(), 3);
    EXPECT_EQ(dali.NastaveniRegLi[2][7], 4); // regulator 3's own normal curve
    EXPECT_EQ(dali.ChangeObjRegLiX, (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(e->ObjectOfIndex(6)->MemConfig, controller);
    EXPECT_EQ(dali.NastaveniDaliAc, shadow);
    EXPECT_FALSE(dali.ChangeObjDaliAC);
}

} // namespace
