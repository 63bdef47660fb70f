// The main window's trees without widgets: the view-mode plan, select by ID, the quick search
// and the copy source.
#include "TestPrint.h"
#include "base/IniFile.h"
#include "tests/unit/trees/tree_world.h"
#include "trees/DeviceTrees.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// PlanViewMode is a pure function of the mode and two flags, so each row can state the whole plan.
// The flags do not always matter: mode 2 gives the same plan with and without back, while mode 10
// becomes mode 1 unless devCopy is set.
TEST(ViewModePlan, TreesAndRefreshesPerMode)
{
    struct Case {
        int mode;
        bool back, devCopy;
        int planned;
        bool project, left, right;
        // Tree indexes in the order expected of the plan: 0 is the project tree, 1 the left, 2 the
        // right and 3 the search tree. An empty list means that the mode rebuilds nothing.
        std::vector<int> rebuilt;
        int search;
        bool info;
    } cases[] = {
        {0, false, false, 1, true, false, false, {0}, 1, true},
        {1, false, false, 1, true, false, false, {0}, 1, true},
        {2, false, false, 2, false, true, true, {1, 2}, 0, false},
        {2, true, false, 2, false, true, true, {1, 2}, 0, false},
        {7, false, false, 7, true, false, false, {0}, 1, true},
        {8, false, false, 8, true, false, false, {0, 3}, 2, false},
        {9, false, false, 9, true, false, false, {0}, 1, false},
        {10, false, false, 1, true, false, false, {0}, 1, true}, // device copy hidden: info view
        {10, false, true, 10, true, false, false, {0}, 0, false},
        {5, false, false, 5, false, false, false, {}, 0, false}, // no tree
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " back " << c.back << " copy " << c.devCopy);
        const TViewPlan p = PlanViewMode(c.mode, c.back, c.devCopy);
        EXPECT_EQ(p.mode, c.planned);
        EXPECT_EQ(p.projectTree, c.project);
        EXPECT_EQ(p.leftTree, c.left);
        EXPECT_EQ(p.rightTree, c.right);
        // The project tree and the left tree share the left panel, so the panel is expected
        // whenever either of them is shown.
        EXPECT_EQ(p.leftSide, c.project || c.left);
        EXPECT_EQ(p.rightSide, c.right);
        EXPECT_EQ(p.rebuilt, c.rebuilt);
        EXPECT_EQ(p.searchTree, c.search);
        EXPECT_EQ(p.infoGrid, c.info);
    }
}

// The world is declared before the trees, so it is built first and destroyed last: tree nodes keep
// plain pointers to its devices in Data.
class DeviceTreesTest : public ::testing::Test {
protected:
    TTreeWorld w;
    TDeviceTrees trees;
    TZRF8Element *kitchen = nullptr, *hall = nullptr, *found = nullptr;
    void SetUp() override
    {
        kitchen = w.Add(kRelay2, "Kitchen lights", 1, 1, 1, 1);
        hall = w.Add(kRelay8, "Hall relays", 1, 1, 2, 1);
        found = w.Add(kRoller, "Found roller");
        found->ArrayIdent = ElementList::Search1; // found by a search, not in the project
    }
};

// ViewModeSet returns true only when it really switches. The refresh counter shows that a repeated
// call stops early instead of doing the same work again.
TEST_F(DeviceTreesTest, SwitchingToTheActiveModeDoesNothing)
{
    int infoRefreshes = 0;
    trees.OnInfoGridRefresh = [&] { ++infoRefreshes; };
    EXPECT_TRUE(trees.ViewModeSet(ViewModes::Info, 0));
    EXPECT_EQ(infoRefreshes, 1);
    EXPECT_TRUE(trees.ProjectTreeSetup.HasNodes());
    EXPECT_TRUE(trees.ProjectTreeSetup.ttpIsActive());
    EXPECT_FALSE(trees.ViewModeSet(ViewModes::Info, 0));
    EXPECT_EQ(infoRefreshes, 1) << "not even a refresh";
    EXPECT_TRUE(trees.ViewModeSet(ViewModes::Links, 1));
    EXPECT_TRUE(trees.LeftTreeSetup.ttpIsActive());
    EXPECT_FALSE(trees.ProjectTreeSetup.ttpIsActive()) << "the shared panel now belongs to the left tree";
    // TreeSetupOfSenderTag takes the tag by reference, picks the tree from its offset and leaves
    // the rest: 1131 selects the left tree and comes back as 31.
    int32_t tag = 1100 + 31;
    EXPECT_EQ(trees.TreeSetupOfSenderTag(tag), &trees.LeftTreeSetup);
    EXPECT_EQ(tag, 31);
    EXPECT_EQ(trees.InputTreeOfView(), &trees.LeftTreeSetup);
    EXPECT_EQ(trees.OutputTreeOfView(), &trees.RightTreeSetup);
}

TEST_F(DeviceTreesTest, ARebuildOfATreeBeingRebuiltIsSkipped)
{
    bool inner = true;
    trees.OnTreeRebuilt = [&](int index) {
        if (index == 0 && inner) {
            inner = false;
            EXPECT_TRUE(trees.TreeRefresh(trees.ProjectTreeSetup, w.list.FirstElement())); // after: allowed
        }
    };
    // A nonzero lock refuses a refresh from outside any rebuild. It must be back at 0 before the
    // next part, or that refresh would be refused for the wrong reason.
    trees.TreeUpdateLocked = 1;
    EXPECT_FALSE(trees.TreeRefresh(trees.ProjectTreeSetup, w.list.FirstElement()));
    trees.TreeUpdateLocked = 0;
    // During the builder's own run the tree is marked: a nested request is refused.
    trees.SelectedItem = [&](int) -> TEIOClass * {
        EXPECT_FALSE(trees.TreeRefresh(trees.LeftTreeSetup, w.list.FirstElement()));
        return nullptr;
    };
    // Set as a plain field and not through ViewModeSet, which would rebuild the trees itself; this
    // way the refresh on the next line is the one being tested.
    trees.ViewMode = ViewModes::Links;
    EXPECT_TRUE(trees.TreeRefresh(trees.LeftTreeSetup, w.list.FirstElement()));
}

// A search by ID has two results that must agree: the returned position in NodesInOrder and the
// node handed out through the last argument. When nothing is found they are -1 and null.
TEST_F(DeviceTreesTest, SelectByID)
{
    trees.ViewModeSet(ViewModes::Info, 0);
    // Channel indexes start at 0, so index 2 is the third channel.
    TZRF8Object *hall3 = hall->ObjectOfIndex(2);
    ASSERT_NE(hall3, nullptr);
    struct Case {
        int32_t id;
        const TEIOClass *selected; // null: -1
    } cases[] = {
        {0, nullptr},
        {kRelay2, kitchen->Objects}, // the device's RF ID is its first channel's
        {hall3->GetObjID(), hall3},  // a channel by tree ID
        {kRoller, nullptr},          // found by search only: not a project device
        {0x123456, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        TTreeNode *node = nullptr;
        const int i = trees.LeftTreeSearchAndSelectID(c.id, nullptr, &node);
        if (!c.selected) {
            EXPECT_EQ(i, -1);
            EXPECT_EQ(node, nullptr);
        } else {
            ASSERT_GE(i, 0);
            EXPECT_EQ(trees.ProjectTreeSetup.NodesInOrder()[size_t(i)], node);
            EXPECT_EQ(node->Data, c.selected);
        }
    }
    // The ID is one that was found above, so -1 can only come from the view: mode 5 shows no tree
    // to search.
    trees.ViewMode = 5;
    EXPECT_EQ(trees.LeftTreeSearchAndSelectID(kRelay2, nullptr), -1) << "a view without trees";
}

TEST(TreeSearchWords, SplitAndMatch)
{
    // Spaces separate words and repeated ones count once. Quotes keep a phrase together, an
    // unclosed quote runs to the end of the text, and an empty pair gives no word. Words after the
    // fourth are dropped.
    struct Case {
        const char *text;
        QStringList words;
    } cases[] = {
        {"kitchen light", {"kitchen", "light"}}, {"\"kitchen light\"", {"kitchen light"}}, {"  a   b ", {"a", "b"}},
        {"a b c d e f", {"a", "b", "c", "d"}},   {"\"open quote", {"open quote"}},         {"\"\" x", {"x"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TTreeSearch::SplitWords(c.text), c.words) << c.text;

    TTreeSearch s;
    s.all = {{"Kitchen light  [201B2C]", 0}, {"Light kitchen  [222D3E]", 1}, {">Channel 1  [201B2C]", 2}};
    // Results are positions in s.all, and an entry must contain every word, in any order and
    // letter case. "KITCHEN 222" gives {1}: entries 0 and 1 contain kitchen, but only entry 1 has
    // 222 in its ID. The quoted phrase needs its words side by side, which rules out "Light
    // kitchen". An empty text keeps all entries.
    struct Match {
        const char *text;
        std::vector<int> results;
    } matches[] = {
        {"kitchen light", {0, 1}}, {"\"kitchen light\"", {0}}, {"201b2c", {0, 2}},
        {"KITCHEN 222", {1}},      {"k l i t zzz", {0, 1}}, // the fifth word is ignored
        {"", {0, 1, 2}},
    };
    for (const Match &m : matches) {
        // No case uses this text, so Filter always starts from a stored word that differs from the
        // new one, also for the empty text.
        s.keyWord = QStringLiteral("-");
        s.Filter(m.text);
        EXPECT_EQ(s.results, m.results) << m.text;
    }
}

TEST_F(DeviceTreesTest, QuickSearchListsDevicesAndChannelsWithTheirIDs)
{
    trees.ViewModeSet(ViewModes::Info, 0);
    // Open collects its entries from the nodes of the given tree, so the view mode has to be set
    // first to have that tree built.
    trees.Search.Open(trees.ProjectTreeSetup);
    QStringList texts;
    for (const auto &e : trees.Search.all)
        texts << e.text;
    EXPECT_TRUE(texts.contains("Kitchen lights  [201B2C]")) << texts.join("\n").toStdString();
    // The number after the slash is the channel's index from 0, while its name counts from 1:
    // Channel 2 is shown as 222D3E/1.
    EXPECT_TRUE(texts.contains(">Channel 2  [222D3E/1]")) << "a channel without its own ID";
    trees.Search.Filter("hall");
    ASSERT_EQ(trees.Search.results.size(), 1u);
    // Two steps lead back to the tree: a result is a position in Search.all, and that entry's
    // nodeIndex is a position in NodesInOrder.
    const int node = trees.Search.all[size_t(trees.Search.results[0])].nodeIndex;
    EXPECT_EQ(trees.ProjectTreeSetup.NodesInOrder()[size_t(node)]->Data, hall);
}

TEST_F(DeviceTreesTest, CopySource)
{
    // A channel chosen in the tree stores its device's ID.
    trees.TreeCopySourceSet(0, hall->ObjectOfIndex(1));
    EXPECT_EQ(trees.TreeCopySourceText(true, false, false, false), "222D3E");
    EXPECT_EQ(trees.iTreeCopySourceObject, hall->ObjectOfIndex(1));
    // The extended ID of channel 3 shows the device, a slash and the channel.
    trees.TreeCopySourceSet(0x40000000 | (3 << 24) | kRelay8, nullptr);
    // The ID passed in is 0x43222D3E: 0x40000000 marks the extended form, 3 << 24 carries the
    // channel index and the low 24 bits are the device's ID.
    EXPECT_EQ(trees.TreeCopySourceText(true, false, false, false), "222D3E/3");
    EXPECT_EQ(trees.iTreeCopySourceElement, hall);
    EXPECT_EQ(trees.iTreeCopySourceObject, hall->ObjectOfIndex(3));
    // The second flag appends the name, here the channel's, since the source is a channel and not
    // the whole device.
    EXPECT_EQ(trees.TreeCopySourceText(true, true, false, false), "222D3E/3 " + hall->ObjectOfIndex(3)->Nazev(true));
    // The device leaves the project: the next check clears the source.
    trees.TreeCopySourceSet(kRelay2, nullptr);
    EXPECT_EQ(trees.iTreeCopySourceElement, kitchen);
    w.list.Clear(acForce);
    // Asking for the text is what notices that the device has gone. This call resets the stored
    // source, so the two checks after it already see none.
    EXPECT_EQ(trees.TreeCopySourceText(true, true, true, false), "");
    // With the last flag set, a missing source is shown as a dash instead of an empty text.
    EXPECT_EQ(trees.TreeCopySourceText(true, true, false, true), "-");
    EXPECT_EQ(trees.iTreeCopySourceID, 0);
}

TEST_F(DeviceTreesTest, LayoutsLiveInTheSettingsFile)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("f.ini"));
    trees.LoadFromIni(ini); // nothing stored: device type, then the device
    EXPECT_EQ(trees.ProjectTreeSetup.HexMask(), 0x1020u);
    trees.RightTreeSetup.SetByHexMask(0x01100010);
    trees.SaveToIni(ini);
    TDeviceTrees other;
    other.LoadFromIni(ini);
    // The mask does not come back as it was given: 0x01100010 is read as 0x01100020 after being
    // set, saved and loaded. Compare with this form, not with the input.
    EXPECT_EQ(other.RightTreeSetup.HexMask(), 0x01100020u);
    // Changing the right tree's layout must leave the project tree's stored default alone.
    EXPECT_EQ(other.ProjectTreeSetup.HexMask(), 0x1020u);
}

} // namespace
