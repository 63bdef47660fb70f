// The journal of view changes: a view that finds the change count moved reads which devices and
// channels were told of since its last look, each once, at its own pace beside other views, and
// looks at everything when the journal cannot name them.
#include "model/Element.h"
#include "model/Object.h"
#include "model/ViewChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using TItems = std::vector<const TEIOClass *>;

TItems Told(const ViewChange::TToldReader &r)
{
    TItems out;
    EXPECT_TRUE(r.Told(out));
    std::sort(out.begin(), out.end());
    return out;
}

TItems Sorted(TItems v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Each told item once per look, however often it was told; the fields the views read tell
// their owner: a redraw flag whenever it is set, validity and list membership when they change.
TEST(ViewChangeJournal, AReaderFindsEachToldItemOnceSinceItsMark)
{
    TZRF8Element device;
    TZRF8Object channel(&device, 0);
    ViewChange::TToldReader reader;
    TItems out;
    EXPECT_FALSE(reader.Told(out)) << "a reader that never looked must look at everything";
    reader.Mark();
    EXPECT_TRUE(Told(reader).empty());

    device.ZmenaZobrazeni = true;
    channel.ZmenaZobrazeni = true;
    device.ZmenaZobrazeni = true; // set again: still one entry
    EXPECT_EQ(Told(reader), Sorted({&device, &channel}));
    reader.Mark();
    EXPECT_TRUE(Told(reader).empty());

    const bool valid = device.Platny;
    device.ZmenaZobrazeni = false; // clearing tells nothing
    device.Platny = valid;         // unchanged: nothing
    EXPECT_TRUE(Told(reader).empty());
    device.Platny = !valid;
    EXPECT_EQ(Told(reader), TItems{&device});
    reader.Mark();
    device.ArrayIdent = ElementList::Project;
    EXPECT_EQ(Told(reader), TItems{&device});
}

// Two readers at their own pace: one that looked and marked does not take the item from the
// other, and the item told again after the first one's look is found by both, once each.
TEST(ViewChangeJournal, ReadersLookAtTheirOwnPace)
{
    TZRF8Element a, b;
    ViewChange::TToldReader fast, slow;
    fast.Mark();
    slow.Mark();
    a.ZmenaZobrazeni = true;
    EXPECT_EQ(Told(fast), TItems{&a});
    fast.Mark();
    a.ZmenaZobrazeni = true;
    b.ZmenaZobrazeni = true;
    EXPECT_EQ(Told(fast), Sorted({&a, &b}));
    EXPECT_EQ(Told(slow), Sorted({&a, &b}));
    slow.Mark();
    EXPECT_TRUE(Told(slow).empty());
    EXPECT_EQ(Told(fast), Sorted({&a, &b}));
}

// What the journal cannot name makes the readers look at everything: a change of no item (the
// element list changed) and a reader without a mark. A destroyed item is not handed out.
TEST(ViewChangeJournal, WhatCannotBeNamedIsLookedAtInFull)
{
    ViewChange::TToldReader reader;
    reader.Mark();
    auto doomed = std::make_unique<TZRF8Element>();
    TZRF8Element kept;
    doomed->ZmenaZobrazeni = true;
    kept.ZmenaZobrazeni = true;
    doomed.reset();
    EXPECT_EQ(Told(reader), TItems{&kept});

    TItems out;
    ViewChange::Note();
    EXPECT_FALSE(reader.Told(out));
    reader.Mark();
    EXPECT_TRUE(reader.Told(out));
    reader.Unmark();
    EXPECT_FALSE(reader.Told(out));
}

// A reader that stays behind while another looks at every change keeps all it has not seen
// (the journal drops only what no reader needs), and the journal stays small once it looked.
TEST(ViewChangeJournal, AReaderBehindKeepsWhatItHasNotSeen)
{
    constexpr int kItems = 20000; // more than the journal drops at once
    std::vector<std::unique_ptr<TZRF8Object>> items;
    ViewChange::TToldReader behind, ahead;
    behind.Mark();
    ahead.Mark();
    for (int i = 0; i < kItems; ++i) {
        items.push_back(std::make_unique<TZRF8Object>());
        items.back()->ZmenaZobrazeni = true;
        if (i % 100 == 0) {
            TItems out;
            ASSERT_TRUE(ahead.Told(out));
            ahead.Mark();
        }
    }
    TItems out;
    ASSERT_TRUE(behind.Told(out));
    EXPECT_EQ(out.size(), size_t(kItems));
    behind.Mark();
    ASSERT_TRUE(ahead.Told(out));
    EXPECT_EQ(out.size(), size_t(99)); // told after its last look (at the 19,901st)
    items.front()->ZmenaZobrazeni = true;
    EXPECT_EQ(Told(behind), TItems{items.front().get()});
}

} // namespace
