// The tree builder: layouts, the structures they build from a small building, the incremental
// refresh (what it touches and what it leaves alone), the INI layout, shortcuts and tool panel.
#include "TestPrint.h"
#include "base/IniFile.h"
#include "tests/unit/trees/tree_world.h"
#include "trees/TreeFilter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Records the row notices an item model would get.
struct TNoticeLog : TTreeNodeListener {
    QStringList log;
    void NodesAboutToBeInserted(TTreeNode *, int first, int) override { log << QStringLiteral("ins %1").arg(first); }
    void NodesInserted() override {}
    void NodesAboutToBeRemoved(TTreeNode *, int first, int) override { log << QStringLiteral("rem %1").arg(first); }
    void NodesRemoved() override {}
    void NodeAboutToBeMoved(TTreeNode *, int from, int to) override
    {
        log << QStringLiteral("mov %1 %2").arg(from).arg(to);
    }
    void NodeMoved() override {}
    void NodeChanged(TTreeNode *n) override { log << QStringLiteral("chg ") + n->Text; }
    void AboutToBeReset() override { log << QStringLiteral("reset"); }
    void ResetDone() override {}
};

std::vector<int> Levels(const TZRF8TreeSetup &s)
{
    std::vector<int> out;
    for (uint8_t m : s.LevelMask) {
        if (!m)
            break; // the first empty level ends the layout
        out.push_back(m);
    }
    return out;
}

TEST(TreeSetupLayout, HexMaskLevelsAndBack)
{
    struct Case {
        uint32_t hex;
        std::vector<int> levels;
        bool deviceBranch;
        uint32_t normalised; // HexMask() after setting
    } cases[] = {
        {0x00000010, {0x02}, true, 0x00000010},
        {0x01100000, {0x60}, false, 0x01100000},            // section and floor merged
        {0x10001110, {0x80, 0x0C, 0x02}, true, 0x10002230}, // group, types merged, device
        {0x00001010, {0x08, 0x02}, true, 0x00001020},       // the main window's default
        {0x11111112, {0xF0, 0x0C, 0x02}, true, 0x11112232}, // everything at level 1, place mode 2
        {0x00000000, {}, false, 0x00000000},                // channels only
        {0x00000300, {}, false, 0x00000000},                // a gap ends the layout at once
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.hex);
        TZRF8TreeSetup s(0, c.hex);
        EXPECT_EQ(Levels(s), c.levels);
        EXPECT_EQ(s.DeviceBranch, c.deviceBranch);
        EXPECT_EQ(s.HexMask(), c.normalised);
    }
}

TEST(TreeSetupLayout, CheckBoxesFloorNeedsSectionRoomNeedsFloor)
{
    TZRF8TreeSetup s(0, 0x10);
    s.LoadFromCheckBoxes(false, false, true, false, false, true, true, 3); // room and floor without section
    EXPECT_EQ(Levels(s), std::vector<int>{0x02});
    EXPECT_EQ(s.LevelPlaceDynamic, 3);
    s.LoadFromCheckBoxes(true, true, true, true, true, true, true, 1);
    EXPECT_EQ(Levels(s), (std::vector<int>{0xF0, 0x0C, 0x02}));
    EXPECT_TRUE(s.DeviceGroup() && s.Section() && s.Floor() && s.Room() && s.FC() && s.ObjectType());
    s.LoadFromCheckBoxes(false, true, false, false, false, true, false, 0); // room without floor
    EXPECT_EQ(Levels(s), std::vector<int>{0x40});
    EXPECT_FALSE(s.Room());
}

TEST(TreeSetupLayout, IniKeysReplaceDigitsOfTheDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    {
        TIniFile ini(path);
        ini.WriteInteger("LeftTreeSetup", "Section", 1);
        ini.WriteInteger("LeftTreeSetup", "Floor", 1);
        ini.WriteInteger("LeftTreeSetup", "FC", 0); // removes the default's type level
        ini.WriteInteger("LeftTreeSetup", "PlaceDynamic", 1);
        ini.WriteInteger("LeftTreeSetup", "Room", 99); // out of range: the default digit stays
        ASSERT_TRUE(ini.UpdateFile());
    }
    TZRF8TreeSetup s(1, 0x10);
    TIniFile ini(path);
    EXPECT_TRUE(s.LoadFromIniFile(ini, "LeftTreeSetup", 0x1010));
    EXPECT_EQ(Levels(s), (std::vector<int>{0x60, 0x02}));
    EXPECT_EQ(s.LevelPlaceDynamic, 1);
    EXPECT_TRUE(s.ClearTreeBeforeRefresh);

    s.SaveToIniFile(ini, "Saved");
    TZRF8TreeSetup back(1, 0x10);
    back.LoadFromIniFile(ini, "Saved", 0);
    EXPECT_EQ(back.HexMask(), s.HexMask());
    EXPECT_EQ(ini.ReadInteger("Saved", "Device", -1), 2);
    EXPECT_EQ(ini.ReadInteger("Saved", "DeviceGroup", -1), 0);

    TZRF8TreeSetup empty(0, 0x10);
    EXPECT_TRUE(empty.LoadFromIniFile(ini, "NoSuchSection", 0x1010));
    EXPECT_EQ(Levels(empty), (std::vector<int>{0x08, 0x02}));
}

class TreeBuild : public ::testing::Test {
protected:
    TTreeWorld w;
    TZRF8TreeFilter filter{ElementList::Project, true, true, false};
    TZRF8Element *kitchen = nullptr, *hall = nullptr, *blind = nullptr, *sw = nullptr;

    void SetUp() override
    {
        kitchen = w.Add(kRelay2, "Kitchen lights", 1, 1, 1, 1);
        hall = w.Add(kRelay8, "Hall relays", 1, 1, 2, 1);
        blind = w.Add(kRoller, "Blind", 1, 2, 1, 2);
        sw = w.Add(kSwitch, "Switch", 1, 1, 0, 0); // a floor, no room
    }
    QStringList Build(uint32_t hex)
    {
        TZRF8TreeSetup s(0, hex, &filter);
        s.TreeRefresh(nullptr, w.list.FirstElement());
        return LeafPaths(s);
    }
};

TEST_F(TreeBuild, LayoutsGiveTheirNodePaths)
{
    struct Case {
        uint32_t hex;
        QStringList paths; // the first leaves, in display order
        int leaves;
    } cases[] = {
        {0x10, {"Blind > Channel 1", "Hall relays > Channel 1", "Hall relays > Channel 2"}, 12},
        // Section and floor merged into one level straight above the channels.
        {0x01100000, {"House/First floor > Channel 1", "House/Ground floor > Button"}, 12},
        // Device group, the merged device-type / channel-type level, the device.
        {0x10001110,
         {"Blinds > Roller drive, 1 channel / Roller drive output > Blind > Channel 1",
          "Lights > Relay module, 2 outputs / Relay output > Kitchen lights > Channel 1"},
         12},
        // Section/floor/room at one level, then the device; place mode 1 hides the unknown room.
        {0x01110021,
         {"House/First floor/Bedroom > Blind > Channel 1", "House/Ground floor > Switch > Button",
          "House/Ground floor/Kitchen > Kitchen lights > Channel 1"},
         12},
        // The same in place mode 0: the unknown room shows as "-".
        {0x01110020, {"House/First floor/Bedroom > Blind > Channel 1", "House/Ground floor/- > Switch > Button"}, 12},
        // Place mode 2: only the most specific known level.
        {0x01110022,
         {"Bedroom > Blind > Channel 1", "Ground floor > Switch > Button", "Kitchen > Kitchen lights > Channel 1"},
         12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.hex);
        const QStringList paths = Build(c.hex);
        EXPECT_EQ(paths.size(), c.leaves) << paths.join("\n").toStdString();
        EXPECT_EQ(paths.mid(0, c.paths.size()), c.paths) << paths.join("\n").toStdString();
    }
}

TEST_F(TreeBuild, RoomsOfOneNumberOnDifferentFloorsStayApartInDynamicMode)
{
    // Kitchen (1/1/1) and Bedroom (1/2/1) are both room 1: each keeps its own branch.
    const QStringList paths = Build(0x00010022); // room level, device, place mode 2
    EXPECT_TRUE(paths.contains("Bedroom > Blind > Channel 1")) << paths.join("\n").toStdString();
    EXPECT_TRUE(paths.contains("Kitchen > Kitchen lights > Channel 1"));
}

TEST_F(TreeBuild, RefreshWithNothingChangedTouchesNoRow)
{
    TZRF8TreeSetup s(0, 0x01100020, &filter);
    TNoticeLog notices;
    s.Listener = &notices;
    s.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_TRUE(s.LastStats.rebuilt);
    ClearRedraw(w.list);
    notices.log.clear();
    s.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_FALSE(s.LastStats.rebuilt);
    EXPECT_TRUE(notices.log.isEmpty()) << notices.log.join(", ").toStdString();
    EXPECT_EQ(s.LastStats.changed + s.LastStats.inserted + s.LastStats.removed + s.LastStats.moved, 0);
}

TEST_F(TreeBuild, ChannelMovedToAnotherRoomLeavesItsEmptiedRoom)
{
    TZRF8TreeSetup s(0, 0x01110000, &filter); // section/floor/room right above the channels
    TNoticeLog notices;
    s.Listener = &notices;
    s.TreeRefresh(nullptr, w.list.FirstElement());
    ASSERT_TRUE(LeafPaths(s).contains("House/First floor/Bedroom > Channel 1"));
    ClearRedraw(w.list);
    notices.log.clear();

    TTreeWorld::SetPlace(blind, 1, 1, 2); // the blind moves into the living room
    s.TreeRefresh(nullptr, w.list.FirstElement());
    const QStringList paths = LeafPaths(s);
    EXPECT_FALSE(s.LastStats.rebuilt);
    EXPECT_FALSE(paths.join("\n").contains("Bedroom")) << paths.join("\n").toStdString();
    EXPECT_EQ(paths.count("House/Ground floor/Living room > Channel 1"), 2) << "hall's and the blind's";
    EXPECT_FALSE(notices.log.contains("reset"));
    EXPECT_EQ(s.LastStats.removed, 2) << "the channel and its emptied room";
    EXPECT_EQ(s.LastStats.inserted, 1);
}

TEST_F(TreeBuild, RenamedDeviceChangesItsRowOnlyAndKeepsTheOrder)
{
    TZRF8TreeSetup s(0, 0x10, &filter);
    TNoticeLog notices;
    s.Listener = &notices;
    s.TreeRefresh(nullptr, w.list.FirstElement());
    ClearRedraw(w.list);
    notices.log.clear();
    kitchen->NastavNazev(-1, "Attic lights");
    kitchen->ZmenaZobrazeni = true;
    s.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_EQ(notices.log, QStringList({"chg Attic lights", "mov 2 0"}));
    EXPECT_EQ(s.Root()->Children.front()->Text, "Attic lights");
    EXPECT_EQ(s.Root()->Children.front()->Row, 0);
    EXPECT_EQ(s.LastStats.changed, 1);
}

TEST_F(TreeBuild, ManyVanishedChannelsRebuildAndFilterChangesPrune)
{
    // 120 channels that vanish at once make the refresh start again from an empty tree.
    TZRF8TreeSetup s(0, 0x10, &filter);
    std::vector<TZRF8Element *> many;
    for (int i = 0; i < 15; ++i)
        many.push_back(w.Add(kRelay8 + 0x10 + i, QStringLiteral("R%1").arg(i)));
    s.TreeRefresh(nullptr, w.list.FirstElement());
    ClearRedraw(w.list);
    filter.Enabled = true;
    filter.FCEnabled = true;
    filter.FC[0x24] = 1; // only roller drives
    s.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_GT(s.LastStats.vanished, 100);
    EXPECT_TRUE(s.LastStats.rebuilt);
    EXPECT_EQ(LeafPaths(s), QStringList{"Blind > Channel 1"});

    // A few vanish: pruned in place.
    filter.FC[0x20] = 1;
    s.TreeRefresh(nullptr, w.list.FirstElement());
    filter.FC[0x20] = 0;
    s.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_FALSE(s.LastStats.rebuilt);
    EXPECT_EQ(s.LastStats.removed, 3) << "two channels and their device";
    EXPECT_EQ(LeafPaths(s), QStringList{"Blind > Channel 1"});

    // No first element empties the tree.
    s.TreeRefresh(nullptr, nullptr);
    EXPECT_FALSE(s.HasNodes());
}

// Devices told changed whose channels leave the tree in numbers hand over to a rebuild; the
// statistic still reports the channels that went (the rebuild's own marking finds them gone
// already), and the tree shows what remains.
TEST_F(TreeBuild, ManyVanishedChannelsOfToldDevicesAreCountedThroughTheRebuild)
{
    std::vector<TZRF8Element *> many;
    for (int i = 0; i < 15; ++i)
        many.push_back(w.Add(kRelay8 + 0x10 + i, QStringLiteral("R%1").arg(i), 1, 1, 1, 1));
    filter.Enabled = true;
    filter.WithPlaceEnabled = true;
    filter.PlaceID = 0x010101; // the kitchen
    filter.PlaceMask = 0xFFFFFF;
    TZRF8TreeSetup s(0, 0x10, &filter);
    s.TreeRefresh(nullptr, w.list.FirstElement());
    ClearRedraw(w.list);
    ASSERT_EQ(LeafPaths(s).size(), 2 + 15 * 8);
    s.TreeRefresh(nullptr, w.list.FirstElement());
    ASSERT_EQ(s.LastStats.devices, -1) << "settled: nothing to walk";

    for (TZRF8Element *e : many)
        TTreeWorld::SetPlace(e, 1, 2, 1); // to the bedroom, told
    s.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_TRUE(s.LastStats.rebuilt);
    EXPECT_EQ(s.LastStats.vanished, 15 * 8);
    EXPECT_EQ(LeafPaths(s), (QStringList{"Kitchen lights > Channel 1", "Kitchen lights > Channel 2"}));

    // A few told devices' channels vanishing are pruned in place and counted as well.
    ClearRedraw(w.list);
    for (int i = 0; i < 2; ++i)
        TTreeWorld::SetPlace(many[size_t(i)], 1, 1, 1);
    s.TreeRefresh(nullptr, w.list.FirstElement());
    ClearRedraw(w.list);
    for (int i = 0; i < 2; ++i)
        TTreeWorld::SetPlace(many[size_t(i)], 1, 2, 1);
    s.TreeRefresh(nullptr, w.list.FirstElement());
    EXPECT_FALSE(s.LastStats.rebuilt);
    EXPECT_EQ(s.LastStats.devices, 2);
    EXPECT_EQ(s.LastStats.vanished, 2 * 8);
}

TEST_F(TreeBuild, SearchByItemAndByID)
{
    TZRF8TreeSetup s(0, 0x10, &filter);
    s.TreeRefresh(nullptr, w.list.FirstElement());
    TZRF8Object *ch2 = hall->Objects->Dalsi;
    struct Case {
        int32_t id;
        bool alt;
        const TEIOClass *item; // the node's item; null for none
    } cases[] = {
        {kRelay8, false, hall->Objects}, // the RF ID of the device is its first channel's
        {0x40000000 | kRelay8, false, hall->Objects},
        {ch2->GetObjID(), false, ch2}, // a channel without an RF ID of its own
        {0x123456, false, nullptr},
        {0, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        TTreeNode *n = s.SearchNodeByID(c.id, c.alt);
        EXPECT_EQ(n ? n->Data : nullptr, c.item);
    }
    // A channel filtered out falls back to its device only when asked.
    filter.Enabled = true;
    filter.ObjectTypeEnabled = true;
    filter.ObjectType[1] = 1;
    filter.ObjectType[2] = 1;
    filter.ObjectType[0x60] = 0;
    s.TreeRefresh(nullptr, w.list.FirstElement());
    TZRF8Object *button = sw->Objects;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(s.SearchNodeByEIO(button, true), nullptr) << "the switch has no shown channel";
    EXPECT_NE(s.SearchNodeByEIO(ch2, false), nullptr);
}

TEST_F(TreeBuild, ShortcutsMapToToolCommands)
{
    struct Case {
        int key;
        bool shift, ctrl;
        int32_t tag;
    } cases[] = {
        {Qt::Key_Space, false, false, 21}, {Qt::Key_Space, false, true, 22}, {Qt::Key_Space, true, true, 23},
        {Qt::Key_F5, false, false, 21},    {Qt::Key_F6, false, false, 22},   {Qt::Key_F7, false, false, 23},
        {Qt::Key_F8, false, false, 31},    {Qt::Key_F, false, true, 33},     {Qt::Key_F, false, false, 0},
        {Qt::Key_R, false, true, 40},      {Qt::Key_W, false, true, 41},     {Qt::Key_A, false, true, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TZRF8TreeSetup::ShortcutTag(c.key, c.shift, c.ctrl), c.tag) << c.key;
    EXPECT_TRUE(TZRF8TreeSetup::ttpShortcutCheck(0, QLatin1Char(' ')));
    EXPECT_FALSE(TZRF8TreeSetup::ttpShortcutCheck(0, QLatin1Char('a')));

    // Ctrl+R on a device that cannot be configured now only refreshes the tool buttons.
    TZRF8TreeSetup s(0, 0x10, &filter);
    int asked = 0;
    s.OnSetElementState = [&](TZRF8Element *, int32_t) { ++asked; };
    s.Online = true;
    sw->CMDIMode = CMDIModes::TxOnly;
    EXPECT_TRUE(s.ttpShortcut(Qt::Key_R, false, true, sw));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(s.ToolState[TreeTool::State], TreeTool::Visible);
    kitchen->CMDIMode = CMDIModes::Normal;
    kitchen->Objects->MemConfigState = 8;
    EXPECT_TRUE(s.ttpShortcut(Qt::Key_R, false, true, kitchen->Objects));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(kitchen->Objects->MemConfigState, 1) << "the channel's configuration is read again";
    s.Online = false;
    s.ttpShortcut(Qt::Key_W, false, true, kitchen);
    EXPECT_EQ(asked, 1) << "offline";
}

TEST(TreeSetupPanel, SharedPanelActsForTheActiveTreeOnly)
{
    TZRF8TreeFilter f(ElementList::Project, true, true, false);
    TZRF8TreeSetup project(0, 0x10, &f), left(1, 0x10, &f);
    EXPECT_TRUE(project.ttpSetActive(true, true));
    EXPECT_EQ(project.PanelTag, 1000);
    EXPECT_EQ(TZRF8TreeSetup::ttpTagToTreeIndex(1100 + 31), 1);
    project.ttpAllUpdate(nullptr);
    EXPECT_EQ(project.ToolState[TreeTool::Filter], TreeTool::Visible | TreeTool::Enabled);
    f.Enabled = true;
    project.ttpTreeToolUpdate();
    EXPECT_EQ(project.ToolState[TreeTool::Filter], TreeTool::Visible | TreeTool::Enabled | TreeTool::Down);
    EXPECT_EQ(project.ToolState[TreeTool::Search], TreeTool::Visible) << "no nodes to search";
    EXPECT_TRUE(project.ttpSetActive(false, true));
    EXPECT_EQ(project.PanelTag, 100);
    EXPECT_FALSE(project.ttpIsActive());
    EXPECT_EQ(project.ttpGetToolButton(TreeTool::Filter), -1) << "the buttons act on neither tree";
    EXPECT_FALSE(project.ToolState[TreeTool::Filter] & TreeTool::Enabled) << "blocked";
    int clicks = 0;
    project.OnToolClick = [&](int32_t) { ++clicks; };
    EXPECT_FALSE(project.ttpClickOnToolButton(TreeTool::Filter, true, true, nullptr));
    EXPECT_EQ(clicks, 0);
}

} // namespace

namespace {

TEST_F(TreeBuild, RepeaterChannelStandsUnderItsDevicesTypeAndPlace)
{
    // A device whose repeater channel exists: in a tree grouped by device type and place, the
    // repeater channel is under the device's own branches, not an empty one.
    TZRF8Object *retr = kitchen->VirtObjectChain.Append(std::make_unique<TZRF8Object>(kitchen, 128));
    retr->ObjType = 15;
    retr->MemConfig = {15, 0x80};
    kitchen->ZmenaZobrazeni = true;
    TZRF8TreeSetup s(0, 0x01111020, &filter); // place, device type, device, channels
    s.TreeRefresh(nullptr, w.list.FirstElement());
    for (const QString &p : LeafPaths(s))
        EXPECT_FALSE(p.startsWith("G0") || p.contains(" > G0")) << p.toStdString();
    TTreeNode *n = s.SearchNodeByEIO(retr, false);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Parent->Text, "Kitchen lights");
    EXPECT_EQ(n->Parent->Parent->Text, "Relay module, 2 outputs");
    EXPECT_EQ(n->Parent->Parent->Parent->Text, "House/Ground floor/Kitchen");
}

} // namespace

// A rebuild sorts each parent's children once it has them all: the same order and row numbers
// as inserting them one by one at their sorted places (names compared without case first, equal
// names in the order of the list).
TEST(TreeBuildOrder, RebuildOrdersSiblingsAsInsertsOneByOne)
{
    TTreeWorld w;
    TZRF8TreeFilter filter{ElementList::Project, true, true, false};
    const char *names[] = {"delta", "Alpha", "alpha", "Beta", "alpha", "ALPHA", "charlie", "beta"};
    TZRF8TreeSetup rebuilt(0, 0x10, &filter), oneByOne(0, 0x10, &filter);
    int32_t id = kRelay2;
    for (const char *n : names) {
        w.Add(id, QString::fromLatin1(n));
        id += 0x10;
        oneByOne.TreeRefresh(nullptr, w.list.FirstElement()); // the first builds, the others insert
    }
    EXPECT_TRUE(oneByOne.LastStats.inserted > 0 && !oneByOne.LastStats.rebuilt);
    rebuilt.TreeRefresh(nullptr, w.list.FirstElement());
    ASSERT_TRUE(rebuilt.LastStats.rebuilt);

    const std::vector<TTreeNode *> a = rebuilt.NodesInOrder(), b = oneByOne.NodesInOrder();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->Data, b[i]->Data) << i << " " << a[i]->Text.toStdString();
        EXPECT_EQ(a[i]->Row, b[i]->Row) << i;
    }
    QStringList top;
    for (const auto &n : rebuilt.Root()->Children) {
        EXPECT_EQ(n->Row, int(top.size()));
        top << n->Text;
    }
    EXPECT_EQ(top, QStringList({"ALPHA", "Alpha", "alpha", "alpha", "Beta", "beta", "charlie", "delta"}));
}

// A refresh after changes told of a few devices does the work for those devices alone, and
// leaves the tree as a rebuild over the whole list would make it; a change it cannot see
// device by device (the list, a device's validity or lists) walks them all.
TEST_F(TreeBuild, RefreshOfToldDevicesBuildsWhatARebuildBuilds)
{
    for (const uint32_t hex : {0x10u, 0x01110020u, 0x10001110u}) {
        SCOPED_TRACE(testing::Message() << std::hex << hex);
        TZRF8TreeSetup s(0, hex, &filter);
        TNoticeLog notices;
        s.Listener = &notices;
        s.TreeRefresh(nullptr, w.list.FirstElement());
        ClearRedraw(w.list);
        const auto sameAsRebuild = [&] {
            TZRF8TreeSetup fresh(3, hex, &filter); // another tree: its own marks on the items
            fresh.TreeRefresh(nullptr, w.list.FirstElement());
            const std::vector<TTreeNode *> a = s.NodesInOrder(), b = fresh.NodesInOrder();
            if (a.size() != b.size())
                return testing::AssertionFailure() << a.size() << " nodes, a rebuild makes " << b.size();
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i]->Text != b[i]->Text || a[i]->Row != b[i]->Row || (!a[i]->Info && a[i]->Data != b[i]->Data))
                    return testing::AssertionFailure()
                           << "node " << i << ": " << a[i]->Text.toStdString() << " row " << a[i]->Row
                           << ", a rebuild has " << b[i]->Text.toStdString() << " row " << b[i]->Row;
            return testing::AssertionSuccess();
        };
        const auto refresh = [&] {
            s.TreeRefresh(nullptr, w.list.FirstElement());
            ClearRedraw(w.list);
        };

        // A renamed device: its work only.
        hall->NastavNazev(-1, "Attic relays");
        hall->ZmenaZobrazeni = true;
        refresh();
        EXPECT_EQ(s.LastStats.devices, 1);
        EXPECT_TRUE(sameAsRebuild());

        // A device moved to another room and one renamed to sort first, told together.
        TTreeWorld::SetPlace(blind, 1, 1, 1);
        kitchen->NastavNazev(-1, "Aardvark lights");
        kitchen->ZmenaZobrazeni = true;
        refresh();
        EXPECT_EQ(s.LastStats.devices, 2);
        EXPECT_FALSE(s.LastStats.rebuilt);
        EXPECT_TRUE(sameAsRebuild());

        // A channel's own redraw flag and a changed tree cache tell of its device.
        blind->Objects->ZmenaZobrazeni = true;
        refresh();
        EXPECT_EQ(s.LastStats.devices, 1);
        EXPECT_TRUE(sameAsRebuild());

        // Out of the project's lists without a redraw flag: every device is walked again.
        sw->ArrayIdent = ElementList::Search1;
        refresh();
        EXPECT_EQ(s.LastStats.devices, 4);
        EXPECT_TRUE(sameAsRebuild());
        sw->ArrayIdent = ElementList::Real;
        refresh();
        EXPECT_TRUE(sameAsRebuild());

        // A device added to the list: every device is walked again.
        TZRF8Element *added = w.Add(kRelay2 + 0x100, "Cellar lights", 1, 1, 1, 1);
        ASSERT_NE(added, nullptr);
        refresh();
        EXPECT_EQ(s.LastStats.devices, 5);
        EXPECT_TRUE(sameAsRebuild());

        // Nothing told: nothing walked (the first refresh takes in the view changes that the
        // rebuilds of the comparisons counted, with no device to work for).
        refresh();
        EXPECT_LE(s.LastStats.devices, 0);
        notices.log.clear();
        refresh();
        EXPECT_EQ(s.LastStats.devices, -1);
        EXPECT_TRUE(notices.log.isEmpty());

        // Back as the fixture made them, for the next layout.
        hall->NastavNazev(-1, "Hall relays");
        kitchen->NastavNazev(-1, "Kitchen lights");
        TTreeWorld::SetPlace(blind, 1, 2, 1);
        hall->ZmenaZobrazeni = kitchen->ZmenaZobrazeni = true;
        added->Platny = false;
        w.list.ArrayClear(acInvalid);
        refresh();
        EXPECT_TRUE(sameAsRebuild());
    }
}

// Siblings sorted as TreeTextLess orders their texts, nodes of one text in the order they came,
// for a parent of a few children and of thousands (whose sort compares a case-folded copy of
// the texts): every unit of the basic plane as a one-letter text, and names that differ only in
// case, in accents, in length, in case foldings of several letters, or in surrogate pairs.
TEST(TreeNodeOrder, SortedSiblingsFollowTheTextOrder)
{
    std::vector<QString> texts;
    for (char32_t u = 1; u < 0x10000; ++u)
        if (!QChar::isSurrogate(u))
            texts.push_back(QString(QChar(char16_t(u))));
    const char16_t *names[] = {u"Light kitchen",
                               u"light Kitchen",
                               u"LIGHT KITCHEN",
                               u"Light kitchen 2",
                               u"Light",
                               u"",
                               u"Stra\u00dfe",
                               u"STRASSE",
                               u"strasse",
                               u"\u03a3\u03af\u03c3\u03c5\u03c6\u03bf\u03c2",
                               u"\u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3",
                               u"\u0130stanbul",
                               u"istanbul",
                               u"\ufb01le",
                               u"file",
                               u"\u01c4",
                               u"\u01c5",
                               u"\u01c6",
                               u"\U0001F600 lamp",
                               u"\U0001F601 lamp",
                               u"a\U0001F600",
                               u"A\U0001F600",
                               u"a",
                               u"A",
                               u"Zebra",
                               u"zebra",
                               u"\u00c4pfel",
                               u"apfel",
                               u"\u00e4pfel",
                               u"\U00010400 deseret",
                               u"\U00010428 deseret"};
    for (int copy = 0; copy < 2; ++copy)
        for (const char16_t *n : names)
            texts.push_back(QString::fromUtf16(n));
    std::mt19937 shuffle(7);
    std::shuffle(texts.begin(), texts.end(), shuffle);
    for (size_t count : {size_t(20), texts.size()}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<TTreeNode>> nodes;
        for (size_t i = 0; i < count; ++i) {
            nodes.push_back(std::make_unique<TTreeNode>());
            nodes.back()->Text = texts[i];
            nodes.back()->Row = int(i); // the order they came in
        }
        SortTreeNodes(nodes);
        ASSERT_EQ(nodes.size(), count);
        for (size_t i = 1; i < nodes.size(); ++i) {
            const TTreeNode &a = *nodes[i - 1];
            const TTreeNode &b = *nodes[i];
            ASSERT_FALSE(TreeTextLess(b.Text, a.Text)) << a.Text.toStdString() << " before " << b.Text.toStdString();
            if (!TreeTextLess(a.Text, b.Text)) {
                ASSERT_LT(a.Row, b.Row) << "equal texts out of their order: " << a.Text.toStdString();
            }
        }
    }
}
