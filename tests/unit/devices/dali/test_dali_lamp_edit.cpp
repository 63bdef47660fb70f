// The lamp edit window's working copies without its widgets: the address change to a free or a
// taken address, taking over the place of the gear there, the one group a gear gets here, the user
// flag, and a pending move that blocks another address change.
#include "base/LanguageTexts.h"
#include "devices/dali/DaliLampEdit.h"
#include "devices/dali/DaliSearch.h"
#include "model/Element.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>

namespace {

// A DALI dimmer with the controller (object 2) and a 64-entry gear table.
std::unique_ptr<TZRF8Element> Dimmer()
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = 0x3A1200;
    e->IDNum = e->ObjNum = 3;
    e->CheckObjectCount(true, true, false);
    e->ObjectOfIndex(0)->MemConfig = HexBytes("0480");
    e->ObjectOfIndex(1)->MemConfig = HexBytes("0480");
    TZRF8Object *ac = e->ObjectOfIndex(2);
    ac->MemConfig = HexBytes("0880000000C0030200");
    ac->MemState = TBytes{0x0E, 0x00, 0x06, 0x1B, 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
    ac->MemStateState = MemState::Read;
    e->MemType6.Mem = TBytes(176, 0);
    e->MemType6.Mem[DaliMem6::CGC] = 48;
    e->MemType6.Mem[DaliMem6::CGC + 1] = 63;
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    return e;
}

class DaliLampEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        e_ = Dimmer();
        s_ = std::make_unique<TDALISEARCH>(e_.get(), true);
        Gear(2, 0x0002, "Desk");
        Gear(5, 0x0010, "Hall");
        Gear(0, 0x0001, "Door");
    }
    void TearDown() override { LngSetDocument(nullptr); }
    void Gear(int32_t a, uint32_t groups, const char *name)
    {
        TDaliLamp &l = s_->Lamps[size_t(a)];
        l.ShortAddr = uint8_t(2 * a + 1);
        l.ConfigState = 3;
        l.Groups = l.GroupsRead = groups << 8;
        l.Name = QString::fromLatin1(name);
    }
    std::unique_ptr<TZRF8Element> e_;
    std::unique_ptr<TDALISEARCH> s_;
};

TEST_F(DaliLampEdit, PreparationFollowsTheOpeningCommand)
{
    const struct {
        uint32_t cmd;
        bool groups, address, panel;
    } cases[] = {
        {0x06000000, false, false, false},
        {0x07000000, true, false, false},
        {0x04000000, true, true, true},
        {0x05000000, true, true, true},
    };
    for (const auto &c : cases) {
        TDaliLampEditModel m(*s_, 2, c.cmd);
        EXPECT_EQ(m.showGroups, c.groups) << std::hex << c.cmd;
        EXPECT_EQ(m.focusAddress, c.address) << std::hex << c.cmd;
        EXPECT_EQ(m.ChangePanelVisible(), c.panel) << std::hex << c.cmd;
        EXPECT_EQ(m.shadowName, QStringLiteral("Desk"));
        EXPECT_EQ(m.shadowGroup, 0x0002);
        EXPECT_EQ(m.AddressText(), QStringLiteral("A2"));
        EXPECT_EQ(m.Caption(), QStringLiteral("Setup for control gear A2"));
        EXPECT_TRUE(m.EditSAAble);
    }
    // The list offers every address but the gear's own.
    TDaliLampEditModel m(*s_, 2, 0x04000000);
    const auto targets = m.Targets();
    ASSERT_EQ(targets.size(), 63u);
    EXPECT_EQ(targets[0], (std::pair<int32_t, QString>{0, QStringLiteral("A0 : Door")}));
    EXPECT_EQ(targets[2].first, 3);
}

TEST_F(DaliLampEdit, MoveToAFreeOrATakenAddress)
{
    // A free target: no free address needed, no warning; Set moves the gear with its name.
    {
        TDaliLampEditModel m(*s_, 2, 0x04000000);
        m.ChooseTarget(9);
        EXPECT_EQ(m.shadowNewSAType, 1);
        EXPECT_EQ(m.shadowNewSAIndex2, -1);
        EXPECT_EQ(m.Warning(), QStringLiteral("  "));
        EXPECT_FALSE(m.ReplaceVisible()); // nothing there to replace
        EXPECT_EQ(m.AddressCommand(), 0x04000000u | 0x13);
        m.Apply(false);
        EXPECT_EQ(s_->Lamps[9].Name, QStringLiteral("Desk"));
        EXPECT_EQ(s_->Lamps[9].OldShortAddr, 0x05);
        EXPECT_EQ(s_->Lamps[9].Groups, 0x0200u);
    }
    // A taken target: the gear there goes to the first free address (A1).
    TDaliLampEditModel m(*s_, 9, 0x04000000);
    ASSERT_FALSE(m.EditSAAble); // its move to A9 is not written yet
    EXPECT_EQ(m.shadowNewSAType, 1);
    EXPECT_EQ(m.shadowNewSAIndex, 9);
    EXPECT_EQ(m.AddressText(), QStringLiteral("A2"));
    EXPECT_EQ(m.AddressCommand(), 0u);

    Gear(3, 0x0004, "Lamp");
    TDaliLampEditModel t(*s_, 3, 0x04000000);
    t.ChooseTarget(5);
    EXPECT_EQ(t.shadowNewSAIndex2, 1);
    EXPECT_EQ(t.Warning(), QStringLiteral("CG A5 >> A1  "));
    EXPECT_EQ(t.AddressCommand(), 0x04000000u | 0x100 | 1u << 9 | 0x0B);
    EXPECT_TRUE(t.ReplaceVisible());
}

TEST_F(DaliLampEdit, ReplaceTakesOverNameAndGroupOfTheGearThere)
{
    TDaliLampEditModel m(*s_, 2, 0x05000000);
    m.ChooseTarget(5);
    ASSERT_TRUE(m.ReplaceVisible());
    m.Replace();
    EXPECT_EQ(m.shadowName, QStringLiteral("Hall"));
    EXPECT_EQ(m.shadowGroup, 0x0010);
    EXPECT_EQ(m.shadowNewSAType, 2);
    EXPECT_EQ(m.Warning(), QStringLiteral("CG A5 >> A1 and clear name  "));
    EXPECT_EQ(m.AddressCommand(), 0x05000000u | 0x100 | 1u << 9 | 0x0B);
    m.Apply(false);
    // The gear at A5 moved aside to A1 with its groups; the edited gear stands at A5 under the
    // name it took over.
    EXPECT_EQ(s_->Lamps[5].OldShortAddr, 0x05);
    EXPECT_EQ(s_->Lamps[5].Name, QStringLiteral("Hall"));
    EXPECT_EQ(s_->Lamps[5].Groups, 0x1000u);
    EXPECT_EQ(s_->Lamps[1].OldShortAddr, 0x0B);

    // A0 can be a new address, but it is never offered for replacing.
    TDaliLampEditModel z(*s_, 3, 0x04000000);
    z.ChooseTarget(0);
    EXPECT_EQ(z.shadowNewSAIndex, 0);
    EXPECT_FALSE(z.ReplaceVisible());
}

TEST_F(DaliLampEdit, GroupNameAndFlagReachTheSlotOnlyOnSet)
{
    TDaliLampEditModel m(*s_, 2, 0x07000000);
    m.SetGroup(1);
    m.SetGroup(3);
    EXPECT_EQ(m.shadowGroup, 0x0008); // G3 only
    m.SetName(QStringLiteral("Window"));
    EXPECT_TRUE(m.SetWithFlagVisible());
    m.ToggleLock();
    EXPECT_FALSE(m.SetWithFlagVisible());
    m.ToggleLock();
    // Nothing yet in the slot.
    EXPECT_EQ(s_->Lamps[2].Name, QStringLiteral("Desk"));
    EXPECT_EQ(s_->Lamps[2].Groups, 0x0200u);
    s_->LampsChanged = false;
    m.Apply(true);
    EXPECT_EQ(s_->Lamps[2].Name, QStringLiteral("Window"));
    EXPECT_EQ(s_->Lamps[2].Groups, 0x0800u);
    EXPECT_TRUE(s_->Lamps[2].LockShort);
    EXPECT_TRUE(s_->LampsChanged);
}

} // namespace
