// The groups tab's logic without its widgets: which list a gear belongs to and how its row reads,
// how a list keeps its selection while rows come and go, what ">>" and "<<" change in the slots,
// the lamp menu's items by the gear's state, and the group menu's channel assignment.
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dali/DaliGroups.h"
#include "devices/dali/DaliSearch.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>

namespace {

// A DALI dimmer with two dimming channels and the controller (object 2); memory 6 with a 16-entry
// group table at 16 (channel 0 drives G1, channel 1 G2) and a 64-entry gear table at 48.
std::unique_ptr<TZRF8Element> Dimmer(int32_t id = 0x3A1200)
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = id;
    e->IDNum = e->ObjNum = 3;
    e->CheckObjectCount(true, true, false);
    e->ObjectOfIndex(0)->MemConfig = HexBytes("0480");
    e->ObjectOfIndex(1)->MemConfig = HexBytes("0480");
    TZRF8Object *ac = e->ObjectOfIndex(2);
    ac->MemConfig = HexBytes("0880000000C0030200");
    ac->MemState = TBytes{0x0E, 0x00, 0x06, 0x1B, 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
    ac->MemStateState = MemState::Read;
    e->MemType6.Mem = TBytes(176, 0);
    e->MemType6.Mem[DaliMem6::GC] = 16;
    e->MemType6.Mem[DaliMem6::GC + 1] = 15; // entries - 1
    e->MemType6.Mem[DaliMem6::CGC] = 48;
    e->MemType6.Mem[DaliMem6::CGC + 1] = 63;
    e->MemType6.Mem[16 + 2] = 0xA0; // G1 <- channel 0
    e->MemType6.Mem[16 + 4] = 0xA1; // G2 <- channel 1
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    return e;
}

void Gear(TDALISEARCH &s, int32_t a, uint32_t groups, uint8_t state = 3)
{
    TDaliLamp &l = s.Lamps[size_t(a)];
    l.ShortAddr = uint8_t(2 * a + 1);
    l.ConfigState = state;
    l.Groups = l.GroupsRead = groups << 8;
}

std::vector<int32_t> Slots(const std::vector<TDaliGroupsModel::TRow> &rows)
{
    std::vector<int32_t> v;
    for (const auto &r : rows)
        v.push_back(r.slot);
    return v;
}

class DaliGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
        LngSetDocument(std::move(doc));
        e_ = Dimmer();
        s_ = std::make_unique<TDALISEARCH>(e_.get(), true);
        m_ = std::make_unique<TDaliGroupsModel>(*s_);
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        LngSetDocument(nullptr);
    }
    std::unique_ptr<TZRF8Element> e_;
    std::unique_ptr<TDALISEARCH> s_;
    std::unique_ptr<TDaliGroupsModel> m_;
};

TEST_F(DaliGroups, GearIsListedUnderTheChannelWhoseGroupItHolds)
{
    Gear(*s_, 0, 0x0002);         // G1: channel 0
    Gear(*s_, 3, 0x000A);         // G1 and G3: channel 0, marked as in two groups
    Gear(*s_, 5, 0x0080);         // G7: driven by no channel
    Gear(*s_, 6, 0x0004, 4);      // G2: channel 1, changed
    Gear(*s_, 8, 0x0000, 5);      // no group, collision
    s_->Lamps[9].ConfigState = 3; // present but without a short address: nowhere
    m_->Layout();
    ASSERT_TRUE(m_->ColumnValid(0));
    ASSERT_TRUE(m_->ColumnValid(1));
    EXPECT_FALSE(m_->ColumnValid(2));
    EXPECT_EQ(m_->ColumnGroup(0), 1);
    EXPECT_EQ(m_->ColumnGroup(1), 2);
    EXPECT_EQ(Slots(m_->ListRows(0)), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(Slots(m_->ListRows(1)), (std::vector<int32_t>{6}));
    EXPECT_EQ(Slots(m_->ListRows(TDaliGroupsModel::Unassigned)), (std::vector<int32_t>{5, 8}));
    EXPECT_TRUE(m_->ListRows(2).empty());

    EXPECT_EQ(m_->RowText(3), QStringLiteral("!  A3 : (A3) ( G1 G3 )"));
    EXPECT_EQ(m_->RowText(0), QStringLiteral("   A0 : (A0) ( G1 )"));
    EXPECT_EQ(m_->RowText(6), QStringLiteral(" * A6 : (A6) ( G2 )"));
    EXPECT_EQ(m_->RowText(8), QStringLiteral(" @ A8 : (A8) ( )"));
    s_->Lamps[5].SetName(QStringLiteral("Hall"));
    EXPECT_EQ(m_->RowText(5), QStringLiteral("   A5 : Hall ( G7 )"));
}

TEST_F(DaliGroups, ListKeepsItsSelectionWhileRowsComeAndGo)
{
    using R = TDaliGroupsModel::TRow;
    auto rows = [](std::initializer_list<int32_t> list) {
        std::vector<R> v;
        for (int32_t s : list)
            v.push_back({s, QString::number(s)});
        return v;
    };
    const struct {
        std::vector<R> before;
        int32_t selected;
        std::vector<R> wanted;
        int32_t expected;
    } cases[] = {
        {rows({1, 2, 3}), 1, rows({1, 3}), 1}, // the selected row goes: the next takes its place
        {rows({1, 2, 3}), 2, rows({1, 2}), 1}, // the last goes: the new last row
        {rows({1, 2, 3}), 1, rows({2, 3}), 1}, // a row above goes: the same row position
        {rows({1, 2, 3}), 0, rows({1, 2}), 0}, // a row below goes: unchanged
        {rows({2, 4}), 1, rows({1, 2, 4}), 2}, // a row inserted above moves the selection down
        {rows({2, 4}), 0, rows({2, 3, 4}), 0}, // inserted below: unchanged
        {rows({}), -1, rows({5, 7}), 0},       // nothing selected: the first row
        {rows({5}), 0, rows({}), -1},          // the list empties
    };
    for (const auto &c : cases) {
        std::vector<R> r = c.before;
        int32_t sel = c.selected;
        TDaliGroupsModel::MergeRows(r, sel, c.wanted);
        EXPECT_EQ(r, c.wanted);
        EXPECT_EQ(sel, c.expected) << Slots(c.before).size() << " " << c.selected;
    }
}

TEST_F(DaliGroups, GroupButtonsMoveTheGearBetweenGroups)
{
    Gear(*s_, 4, 0x0080); // G7: unassigned
    Gear(*s_, 6, 0x0006); // G1 and G2
    m_->Layout();
    // ">>" of channel 1 for A4: slot, add flag, address byte 9, 0x60 + G2.
    const uint32_t add = m_->AddTag(1, 4);
    EXPECT_EQ(add, 0x04 << 16 | 0x01000000u | 0x09 << 8 | 0x62);
    // With a controller the gear is in that one group afterwards.
    ASSERT_TRUE(m_->GroupButton(add));
    EXPECT_EQ(s_->Lamps[4].Groups, 0x0004u << 8);
    EXPECT_EQ(Slots(m_->ListRows(1)), (std::vector<int32_t>{4, 6}));
    EXPECT_TRUE(s_->LampsChanged);
    // "<<" of channel 0 for A6 takes only G1 away.
    const uint32_t del = m_->DelTag(0, 6);
    EXPECT_EQ(del, 0x06 << 16 | 0x0D << 8 | 0x71);
    ASSERT_TRUE(m_->GroupButton(del));
    EXPECT_EQ(s_->Lamps[6].Groups, 0x0004u << 8);
    // A word without a short address does nothing; a channel without a group gives no word.
    EXPECT_FALSE(m_->GroupButton(0x01000062));
    EXPECT_EQ(m_->AddTag(2, 4), 0u);
    EXPECT_EQ(m_->ShortTags(4).on, 0x04 << 16 | 0x40000000u | 0x09 << 8 | 0x105);
    EXPECT_EQ(m_->ShortTags(4).off, 0x04 << 16 | 0x40000000u | 0x08 << 8 | 0x100);
    EXPECT_EQ(m_->ShortTags(4).blink, 0x04 << 16 | 0x41000000u | 0x09 << 8 | 0x105);
}

TEST_F(DaliGroups, WithoutControllerTheGroupIsAdded)
{
    // The same dimmer without the controller object: the channels' addresses come from the
    // element's own configuration, and ">>" adds the group to the gear's groups.
    auto e = std::make_unique<TZRF8Element>();
    e->ID = 0x3A1200;
    e->IDNum = e->ObjNum = 1;
    e->CheckObjectCount(true, true, false);
    e->ObjectOfIndex(0)->MemConfig = HexBytes("0480");
    TDALISEARCH s(e.get(), true);
    TDaliGroupsModel m(s);
    ASSERT_FALSE(TDALIAC::HasDaliACObj(&m.AC()));
    Gear(s, 2, 0x0001);
    ASSERT_TRUE(m.GroupButton(0x02 << 16 | 0x01000000u | 0x05 << 8 | 0x63));
    EXPECT_EQ(s.Lamps[2].Groups, 0x0009u << 8);
}

TEST_F(DaliGroups, LampMenuFollowsTheGearState)
{
    auto item = [](const std::vector<TDaliMenuItem> &items, const char *name) {
        for (const auto &i : items)
            if (i.name == QLatin1String(name))
                return i;
        ADD_FAILURE() << name;
        return TDaliMenuItem{};
    };
    Gear(*s_, 2, 0x0002);
    auto menu = m_->LampMenu(2, false);
    EXPECT_EQ(item(menu, "LampPopupTitle").caption, QStringLiteral("A2 : (A2)"));
    EXPECT_FALSE(item(menu, "LampPopupTitle").enabled);
    EXPECT_TRUE(item(menu, "LampPopupOn").visible);
    EXPECT_EQ(item(menu, "LampPopupOn").caption, QStringLiteral("Switch on"));
    EXPECT_FALSE(item(menu, "LampPopupEraseLost").visible);
    EXPECT_EQ(item(menu, "LampPopupGroupSet").caption, QStringLiteral(" Groups (G1)"));
    EXPECT_TRUE(item(menu, "LampPopupGroupSetG1").checked);
    EXPECT_FALSE(item(menu, "LampPopupGroupSetG0").checked);
    EXPECT_TRUE(item(menu, "LampPopupShortSet").visible);   // a reply-cache driver
    EXPECT_FALSE(item(menu, "LampPopupGroupRead").visible); // no command: developers only

    // A lost gear offers its removal; a collision its repairs, whose parent only developers see.
    Gear(*s_, 3, 0x0002, 1);
    EXPECT_TRUE(item(m_->LampMenu(3, false), "LampPopupEraseLost").visible);
    EXPECT_EQ(item(m_->LampMenu(3, false), "LampPopupEraseLost").caption, QStringLiteral("Remove lamp"));
    Gear(*s_, 4, 0x0002, 5);
    menu = m_->LampMenu(4, false);
    EXPECT_TRUE(item(menu, "LampPopupGroupFromRead").visible);
    EXPECT_FALSE(item(menu, "LampPopupGroupCollision").visible);
    menu = m_->LampMenu(4, true);
    EXPECT_TRUE(item(menu, "LampPopupGroupCollision").visible);
    EXPECT_TRUE(item(menu, "LampPopupGroupFromRead").caption.endsWith(QStringLiteral(" [03:82]")))
        << qPrintable(item(menu, "LampPopupGroupFromRead").caption);

    // A gear whose address is being moved is not editable.
    s_->Lamps[2].OldShortAddr = 0x0B;
    menu = m_->LampMenu(2, false);
    EXPECT_TRUE(item(menu, "LampPopupOn").enabled);
    EXPECT_FALSE(item(menu, "LampPopupGroupClear").enabled);
    EXPECT_FALSE(item(menu, "LampPopupNameChange").enabled);
}

TEST_F(DaliGroups, LampCommandsReachTheSlotsOrAskForAWindow)
{
    Gear(*s_, 2, 0x0002);
    const struct {
        uint32_t cmd;
        bool ctrl;
        TDaliLampCmdWindow window;
    } cases[] = {
        {0x06000000, false, TDaliLampCmdWindow::LampEdit}, {0x07000000, false, TDaliLampCmdWindow::LampEdit},
        {0x04000000, false, TDaliLampCmdWindow::LampEdit}, {0x41000105, true, TDaliLampCmdWindow::Flashing},
        {0x00000001, false, TDaliLampCmdWindow::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m_->LampCommand(2, c.cmd, c.ctrl), c.window) << std::hex << c.cmd;
    EXPECT_EQ(s_->Lamps[2].Groups, 0x0002u << 8);
    EXPECT_EQ(m_->LampCommand(2, 0x03000005, false), TDaliLampCmdWindow::None);
    EXPECT_EQ(s_->Lamps[2].Groups, 0x0020u << 8);
    EXPECT_EQ(m_->LampCommand(2, 0x02000000, false), TDaliLampCmdWindow::None);
    EXPECT_EQ(s_->Lamps[2].Groups, 0u);
}

TEST_F(DaliGroups, GroupMenuAssignsChannelsAndStopsAtG15)
{
    // Only a family that allows reassigning groups offers the items.
    EXPECT_FALSE(m_->GroupMenu(3)[0].visible);
    e_ = Dimmer(0x321200);
    s_ = std::make_unique<TDALISEARCH>(e_.get(), true);
    m_ = std::make_unique<TDaliGroupsModel>(*s_);
    TDALIAC &ac = m_->AC();
    ac.AnalyseMem6();
    ASSERT_TRUE(ac.HasMem6());
    const auto menu = m_->GroupMenu(3);
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_TRUE(menu[0].visible);
    EXPECT_TRUE(menu[1].visible);
    EXPECT_FALSE(menu[2].visible);
    EXPECT_TRUE(menu[0].caption.startsWith(QStringLiteral("G3: drive by AC0"))) << qPrintable(menu[0].caption);
    EXPECT_TRUE(m_->GroupAssignAsks(0));
    EXPECT_FALSE(m_->GroupAssignAsks(1));
    EXPECT_TRUE(m_->GroupAssignQuestion(3).contains(QStringLiteral("G3")));

    m_->GroupAssign(3, 0, true);
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x86, false, false), 0);
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x88, false, false), 1);
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x82, false, false), -1); // G1 no longer driven

    // G15 for channel 0 with the following channels: channel 1 has no G16 and keeps G4.
    m_->GroupAssign(15, 0, true);
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x9E, false, false), 0);
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x88, false, false), 1);
    for (int32_t a = 0; a < 64; ++a)
        EXPECT_EQ(ac.GetCGConfigData(DaliMem6::CGC, a, 0xFFFF), 0) << a;
}

TEST_F(DaliGroups, ServiceAssignmentRewritesTheChannelsGroups)
{
    m_->ServiceAssign(3); // G8-G11
    TDALIAC &ac = m_->AC();
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x82, false, false), -1);
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x84, false, false), -1);
    EXPECT_EQ(ac.GetCGConfigData(DaliMem6::GC, 8, 0xFFFF), 0xA0);
    EXPECT_EQ(ac.GetCGConfigData(DaliMem6::GC, 9, 0xFFFF), 0xA1);
    EXPECT_EQ(ac.GetCGConfigData(DaliMem6::GC, 11, 0xFFFF), 0xA3);
    m_->Layout();
    EXPECT_EQ(m_->ColumnGroup(0), 8);
}

} // namespace
