// The multi-selection of a branch node: which channels it collects, how it classifies their
// devices, the counters the popup reads and the walk a branch command takes.
#include "tests/unit/trees/tree_world.h"
#include "trees/TreeFilter.h"
#include "trees/TreeMultiSelect.h"
#include "trees/TreeSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class TreeMultiSelect : public ::testing::Test {
protected:
    TTreeWorld w;
    TZRF8TreeFilter filter{ElementList::Project, true, true, false};
    TZRF8Element *kitchen = nullptr, *hall = nullptr, *sw = nullptr, *blind = nullptr;

    void SetUp() override
    {
        kitchen = w.Add(kRelay2, "Kitchen lights", 1, 1, 1, 1);
        hall = w.Add(kRelay8, "Hall relays", 1, 1, 2, 1);
        sw = w.Add(kSwitch, "Switch", 1, 1, 0, 0);
        blind = w.Add(kRoller, "Blind", 1, 2, 1, 2);
    }
    static int Channels(const TZRF8Element *e)
    {
        int n = 0;
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            ++n;
        return n;
    }
    // The branch node of the text at the top level of a tree built with the layout.
    static const TTreeNode *Branch(const TZRF8TreeSetup &s, const QString &text)
    {
        for (const auto &n : s.Root()->Children)
            if (n->Text == text)
                return n.get();
        return nullptr;
    }
};

TEST_F(TreeMultiSelect, BranchCountsChannelsDevicesAndWhatCanBeDone)
{
    // Section and floor as one level straight above the channels: the ground floor holds the
    // kitchen's, the hall's and the switch's channels.
    TZRF8TreeSetup s(0, 0x01100000, &filter);
    s.TreeRefresh(nullptr, w.list.FirstElement());
    const TTreeNode *ground = Branch(s, "House/Ground floor");
    ASSERT_NE(ground, nullptr);
    kitchen->LastElementState = 0x10; // changes not yet written

    TZRF8TreeMultiSelect *ms = s.tmsAnalyse(ground);
    ASSERT_NE(ms, nullptr);
    const int relays = Channels(kitchen) + Channels(hall);
    const int all = relays + Channels(sw);
    ASSERT_GT(Channels(sw), 0);
    EXPECT_EQ(ms->Count, all);
    EXPECT_EQ(ms->GetCounter(TreeMultiCounter::Object), all);
    EXPECT_EQ(ms->GetCounter(TreeMultiCounter::Element), 3) << "one per device";
    EXPECT_EQ(ms->GetCounter(TreeMultiCounter::ToErase), all);
    // The switch only sends: it can be removed but neither read nor written.
    EXPECT_EQ(ms->GetCounter(TreeMultiCounter::ToRead), relays);
    EXPECT_EQ(ms->GetCounter(TreeMultiCounter::ToWrite), relays);
    EXPECT_EQ(ms->GetCounter(TreeMultiCounter::Changed), Channels(kitchen));
    for (int other : {2, 3, 8, -1})
        EXPECT_EQ(ms->GetCounter(other), 0) << other;

    // A command walks each qualifying device once (its first channel), or every channel.
    auto walk = [&](int cmd, bool noDuplicates) {
        std::vector<TZRF8Element *> seen;
        for (int i = 0; i < ms->Count; ++i)
            if (TZRF8Object *c = ms->GetProcessZrf8Object(i, cmd, noDuplicates))
                seen.push_back(c->Parent);
        return seen;
    };
    std::vector<TZRF8Element *> writes = walk(TreeMultiCounter::ToWrite, true);
    std::sort(writes.begin(), writes.end());
    std::vector<TZRF8Element *> relaysOnly{kitchen, hall};
    std::sort(relaysOnly.begin(), relaysOnly.end());
    EXPECT_EQ(writes, relaysOnly);
    EXPECT_EQ(walk(TreeMultiCounter::ToErase, true).size(), 3u);
    EXPECT_EQ(walk(TreeMultiCounter::ToErase, false).size(), size_t(all));
    EXPECT_EQ(ms->GetProcessZrf8Object(ms->Count, TreeMultiCounter::ToErase, false), nullptr);
    EXPECT_EQ(ms->GetProcessZrf8Object(-1, TreeMultiCounter::ToErase, false), nullptr);

    // Only a branch has a selection; a new analysis replaces the old one, and a cleared tree
    // drops it with its nodes.
    const TTreeNode *channel = ground->Children.front().get();
    EXPECT_EQ(s.tmsAnalyse(channel), nullptr);
    EXPECT_EQ(s.TreeMultiSelect, nullptr);
    ASSERT_NE(s.tmsAnalyse(ground), nullptr);
    s.TreeClear();
    EXPECT_EQ(s.TreeMultiSelect, nullptr);
}

TEST_F(TreeMultiSelect, VirtualDevicesCanBeRemovedButNotReadOrWritten)
{
    for (TZRF8Element *e : {kitchen, hall, sw, blind})
        e->ArrayIdent = ElementList::Virtual;
    TZRF8TreeSetup s(0, 0x01100000, &filter);
    s.TreeRefresh(nullptr, w.list.FirstElement());
    const TTreeNode *ground = Branch(s, "House/Ground floor");
    ASSERT_NE(ground, nullptr);
    const TZRF8TreeMultiSelect *ms = s.tmsAnalyse(ground);
    ASSERT_NE(ms, nullptr);
    EXPECT_GT(ms->GetCounter(TreeMultiCounter::ToErase), 0);
    EXPECT_EQ(ms->GetCounter(TreeMultiCounter::ToRead), 0);
    EXPECT_EQ(ms->GetCounter(TreeMultiCounter::ToWrite), 0);
    EXPECT_FALSE(IsCounter(nullptr, TreeMultiCounter::ToErase));
    EXPECT_EQ(GetCounter(nullptr, TreeMultiCounter::Element), 0);
}

TEST_F(TreeMultiSelect, GrowsPastItsCapacityAndMarksLaterChannelsOfADeviceDuplicates)
{
    TZRF8TreeMultiSelect ms;
    ms.Init(1000);
    TZRF8Object *first = hall->Objects;
    TZRF8Object *second = first->Dalsi;
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 1003; ++i)
        ms.AddItem(i % 2 ? second : first, false);
    ms.AddItem(kitchen->Objects, true);
    ms.AddItem(kitchen, false); // a device item: no channel, no flags
    EXPECT_EQ(ms.Count, 1005);
    EXPECT_EQ(ms.Items.size(), 1005u);
    EXPECT_FALSE(ms.Items[0].DuplicateElement);
    EXPECT_TRUE(ms.Items[1].DuplicateElement) << "another channel of the same device";
    EXPECT_FALSE(ms.Items[1003].DuplicateElement) << "the kitchen's first channel";
    EXPECT_TRUE(ms.Items[1003].Selected);
    EXPECT_EQ(ms.Items[1004].Flags, 0u);
    EXPECT_EQ(ms.GetCounter(TreeMultiCounter::Object), 1004);
    // Without a node only the counters are cleared.
    ms.TreeBranchAnalyse(nullptr, 0);
    EXPECT_EQ(ms.GetCounter(TreeMultiCounter::Object), 0);
}

} // namespace
