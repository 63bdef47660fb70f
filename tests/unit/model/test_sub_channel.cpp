/*
 * Checks the sorted linked list of sub-channels and the classes built on it. The static
 * TZRF8SubChannel operations work through a TZRF8SubChannelList bound to a head pointer, so the
 * tests change the list through the handle and read it back through the head. TZRF8Object keeps
 * such a list for its channel, and TZRF8SubChannelCache adds remembered lookups and
 * separator-delimited text lists. The element's COLLECTION methods in turn store their data in
 * that cache under codes derived from the channel number.
 */
#include "model/Model.h"
#include "model/ElementClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Collects the codes in link order, so one comparison proves both the contents and the ascending
// sort.
std::vector<int32_t> codes(const TZRF8SubChannel *first)
{
    std::vector<int32_t> v;
    for (; first; first = first->Dalsi)
        v.push_back(first->Code);
    return v;
}
} // namespace

TEST(TridySubChannel, SortedListOperations)
{
    TZRF8SubChannel *first = nullptr;
    // The handle refers to the variable first, so each insertion or deletion at the front is
    // visible through it.
    TZRF8SubChannelList list(first);
    EXPECT_EQ(TZRF8SubChannel::SetValue(list, 5, "five", 50), 1);
    EXPECT_EQ(TZRF8SubChannel::SetValue(list, 2, "two", 20), 1);
    EXPECT_EQ(TZRF8SubChannel::SetValue(list, 9, "nine", 90), 1);
    EXPECT_EQ(codes(first), (std::vector<int32_t>{2, 5, 9}));
    // SetValue returns 1 for a new entry and 0 when it overwrites an existing code, leaving the
    // length unchanged.
    EXPECT_EQ(TZRF8SubChannel::SetValue(list, 5, "FIVE", 55), 0);
    ASSERT_NE(TZRF8SubChannel::Find(first, 5), nullptr);
    EXPECT_EQ(TZRF8SubChannel::Find(first, 5)->Popis, "FIVE");
    EXPECT_EQ(TZRF8SubChannel::Find(first, 5)->ObjType, 55);
    EXPECT_EQ(TZRF8SubChannel::Find(first, 4), nullptr);
    EXPECT_EQ(TZRF8SubChannel::Delete(list, 4), 0);
    EXPECT_EQ(TZRF8SubChannel::Delete(list, 2), 1);
    EXPECT_EQ(codes(first), (std::vector<int32_t>{5, 9}));
    // Renumbering must also relink: 9 becomes 1 and moves ahead of 5, keeping its text and
    // ObjType.
    TZRF8SubChannel::ChangeCode(list, 9, 1);
    EXPECT_EQ(codes(first), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(TZRF8SubChannel::Find(first, 1)->Popis, "nine");
    TZRF8SubChannel::ChangeCode(list, 1, 5); // overwrites the entry holding the new code
    EXPECT_EQ(codes(first), (std::vector<int32_t>{5}));
    // The 90 shows that the moved entry survived and the former holder of code 5, with 55, is
    // gone.
    EXPECT_EQ(TZRF8SubChannel::Find(first, 5)->ObjType, 90);
    TZRF8SubChannel *copyFirst = nullptr;
    TZRF8SubChannelList copy(copyFirst);
    TZRF8SubChannel::SetValue(list, -3, "m", 1);
    EXPECT_EQ(TZRF8SubChannel::ReplaceAll(copy, first), 2);
    EXPECT_EQ(codes(copyFirst), (std::vector<int32_t>{-3, 5}));
    EXPECT_NE(copyFirst, first);
    TZRF8SubChannel::SetValue(copy, 7, "", 0);
    TZRF8SubChannel::SetValue(copy, 8, "", 0);
    // The upper bound is inclusive: 5 and 7 go, while -3 and 8 lie outside and stay.
    TZRF8SubChannel::DeleteRange(copy, 0, 7);
    EXPECT_EQ(codes(copyFirst), (std::vector<int32_t>{-3, 8}));
    // The result is not a count, as two entries were still in the list.
    EXPECT_EQ(TZRF8SubChannel::Clear(copy), 1);
    EXPECT_EQ(copyFirst, nullptr);
    EXPECT_EQ(copy.Size(), 0u);
    TZRF8SubChannel::Clear(list);
}

// Sub-channels copied from another channel are the copy's own: they outlive their source, and a
// list replaced by a part of itself keeps that part (run under the address sanitizer too).
TEST(TridySubChannel, CopiesOwnTheirEntries)
{
    TZRF8Object target;
    target.SetSubChannel(1, 7, "old");
    {
        // The source lives only inside this block, so the checks after it read freed memory if
        // ReplaceConfig shared entries instead of copying them.
        TZRF8Object source;
        source.MemConfig = {0x21, 0};
        source.SetSubChannel(2, 20, "two");
        source.SetSubChannel(3, 30, "three");
        target.MemConfig = {0x21, 0};
        EXPECT_EQ(target.ReplaceConfig(&source, 0), 0);
    }
    EXPECT_EQ(codes(target.SubChannel), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(target.SubChannel->Dalsi->Popis, "three");

    // The new contents are an entry of the very list being replaced, so they must be copied before
    // the old entries are released. The call below repeats this with the head itself.
    EXPECT_EQ(TZRF8SubChannel::ReplaceAll(target.SubChannels, target.SubChannel->Dalsi), 1);
    EXPECT_EQ(codes(target.SubChannel), (std::vector<int32_t>{3}));
    EXPECT_EQ(target.SubChannel->ObjType, 30);
    EXPECT_EQ(TZRF8SubChannel::ReplaceAll(target.SubChannels, target.SubChannel), 1);
    EXPECT_EQ(target.SubChannels.Size(), 1u);

    target.ReInit(false, false, false, false, false, true); // the sub-channels go
    EXPECT_EQ(target.SubChannel, nullptr);
    EXPECT_EQ(target.SubChannels.Size(), 0u);
}

TEST(TridySubChannel, ObjectSubChannelsCapCodes)
{
    TZRF8Object o;
    o.SetSubChannel(0x12345, 3, "big");
    o.SetSubChannel(4, 1, "four");
    // A code above 16 bits is limited to 0xFFFF, not cut to its low bits; 0x2345 would have been
    // the truncated result.
    EXPECT_EQ(codes(o.SubChannel), (std::vector<int32_t>{4, 0xFFFF}));
    o.DeleteSubChannel(4);
    EXPECT_EQ(codes(o.SubChannel), (std::vector<int32_t>{0xFFFF}));
    o.ClearSubChannel();
    EXPECT_EQ(o.SubChannel, nullptr);
}

TEST(TridyCfgPlus, ListTextItems)
{
    TZRF8SubChannelCache store;
    // Index -1 appends, and the return value is the index the item received. GetValue then holds
    // the item count.
    EXPECT_EQ(store.SetTextItem(-3, "x", -1), 0);
    EXPECT_EQ(store.GetText(-3), ";x;");
    EXPECT_EQ(store.GetValue(-3), 1);
    // Writing past the end pads with empty items: index 3 in a one-item list creates empty items 1
    // and 2, making four.
    EXPECT_EQ(store.SetTextItem(-3, "y", 3), 3);
    EXPECT_EQ(store.GetText(-3), ";x;;;y;");
    EXPECT_EQ(store.GetValue(-3), 4);
    EXPECT_EQ(store.GetTextItemCount(-3), 4);
    EXPECT_EQ(store.SetTextItem(-3, ";z;", 1), 1); // separators around an item are dropped
    EXPECT_EQ(store.GetText(-3), ";x;z;;y;");

    store.SetValue(-4, 2, ";a;b;");
    EXPECT_EQ(store.GetTextItem(-4, 1), "b");
    EXPECT_EQ(store.GetTextItem(-4, 1, true), ";b;");
    EXPECT_EQ(store.GetTextItem(-4, 2), "");
    EXPECT_EQ(store.GetTextItem(-4, -1), "");
    store.SetValue(-5, 2, ";ab;ac;");
    // The search begins after the given index, so -1 covers the whole list, and it matches the
    // start of an item: "a" finds "ab" and "ac", but "b" finds nothing.
    EXPECT_EQ(store.GetTextItemIndex(-5, "a", 0), 1);
    EXPECT_EQ(store.GetTextItemIndex(-5, "a", -1), 0);
    EXPECT_EQ(store.GetTextItemIndex(-5, ";ac", -1), 1);
    EXPECT_EQ(store.GetTextItemIndex(-5, "b", -1), -1);
    EXPECT_EQ(store.GetTextItemIndex(-99, "a", -1), -1);

    // An item counts only when separators enclose it, so the count is the number of separators
    // minus one, and never below 0. ";a;b" has two separators and one item; ";;;" has two empty
    // ones.
    const struct {
        const char *text;
        int32_t count;
    } counts[] = {{"", 0}, {"abc", 0}, {";", 0}, {";a", 0}, {";a;", 1}, {";a;b", 1}, {";;;", 2}};
    for (const auto &c : counts)
        EXPECT_EQ(TZRF8SubChannelCache::SubTextCount(c.text, ';'), c.count) << c.text;
    QString r;
    TZRF8SubChannelCache::SubTextSet("garbage", "n", r, ';', -1); // malformed: a new list
    EXPECT_EQ(r, ";n;");
    TZRF8SubChannelCache::SubTextSet(";a;tail", "n", r, ';', -1); // text after the last item kept
    EXPECT_EQ(r, ";a;n;tail");
}

TEST(TridyCfgPlus, SearchCacheSeesEveryChange)
{
    TZRF8SubChannelCache store;
    // This miss comes before the insertion on purpose: a remembered "not found" must not hide the
    // entry added next.
    EXPECT_FALSE(store.CodeExists(-2));
    EXPECT_EQ(store.SetValue(-2, 0x123456, "real"), 1);
    EXPECT_TRUE(store.CodeExists(-2));
    EXPECT_EQ(store.GetValue(-2), 0x123456);
    store.SetValue(-1, 1, "other");
    EXPECT_EQ(store.GetValue(-2), 0x123456);
    EXPECT_EQ(store.GetText(-2), "real");
    store.Delete(-2);
    EXPECT_FALSE(store.CodeExists(-2));
    EXPECT_EQ(store.GetValueDef(-2, -7), -7);
    EXPECT_EQ(store.GetText(-2), "");
    store.SetValue(-2, 5, "again");
    EXPECT_EQ(store.GetValue(-2), 5);
    // After renumbering, the new code must be found and the old one must not, even though -2 was
    // the last code looked up.
    store.ChangeCode(-2, -8);
    EXPECT_EQ(store.GetValue(-8), 5);
    EXPECT_FALSE(store.CodeExists(-2));
    // Only -8 and -1 remain here, and both fall in the range, so the head must become null and the
    // lookups that follow must not return a freed entry.
    store.DeleteRange(-10, -1);
    EXPECT_EQ(store.F, nullptr);
    EXPECT_EQ(store.Find(-1), nullptr);
    EXPECT_EQ(store.GetValueDefNC(-1, 3), 3);
}

TEST(TridyCfgPlus, GatewayDataUnderChannelZeroCodeSurvivesCollections)
{
    // Gateway kinds keep their data under code -10, which is also channel 0's collection code.
    for (int32_t classType : {int32_t(ectPCB), int32_t(ectRPIGate)}) {
        TZRF8Element gw(nullptr, classType);
        gw.ObjNum = 2;
        gw.Platny = true;
        gw.CfgPlus->SetValue(-10, 0x5A5A, "gateway data");
        // A collection is stored under code -10 minus the channel, with channel -1 standing for
        // the whole device: -9 for the device, -10 for channel 0, -11 for channel 1.
        gw.COLLECTIONSet(-1, 7, "house");
        gw.COLLECTIONSet(1, 8, "hall");
        gw.COLLECTIONSet(0, 9, "kitchen"); // refused on a gateway
        EXPECT_EQ(gw.CfgPlus->GetText(-10), "gateway data");
        EXPECT_EQ(gw.COLLECTIONGetID(0, false), 0);
        // With the second argument true, a channel without its own collection takes the device's,
        // here 7.
        EXPECT_EQ(gw.COLLECTIONGetID(0, true), 7);
        gw.COLLECTIONClear(0);
        // Channel -2 clears the device's and the channels' collections together, yet must leave
        // -10 alone on a gateway.
        gw.COLLECTIONClear(-2);
        ASSERT_TRUE(gw.CfgPlus->CodeExists(-10, true));
        EXPECT_EQ(gw.CfgPlus->GetValue(-10), 0x5A5A);
        EXPECT_FALSE(gw.CfgPlus->CodeExists(-9, true));
        EXPECT_FALSE(gw.CfgPlus->CodeExists(-11, true));
    }
    // Any other kind uses -10 as channel 0's collection.
    TZRF8Element e(nullptr, ectRelay8);
    e.ObjNum = 4;
    e.COLLECTIONSet(-1, 7, "house");
    e.COLLECTIONSet(0, 9, "kitchen");
    e.COLLECTIONSet(3, 0, "");
    EXPECT_EQ(e.COLLECTIONGetID(0, false), 9);
    EXPECT_EQ(e.COLLECTIONGetID(3, true), 7);
    EXPECT_EQ(e.COLLECTIONGetID(3, false), 0);
    // ObjNum is 4, so the channels are 0 to 3; an index outside them gets 0 and does not inherit
    // the device's 7.
    EXPECT_EQ(e.COLLECTIONGetID(4, true), 0); // no such channel
    EXPECT_EQ(e.COLLECTIONGetID(-1, false), 7);
    // ID 0 removes the entry instead of storing a zero.
    e.COLLECTIONSet(0, 0, ""); // clears
    EXPECT_FALSE(e.CfgPlus->CodeExists(-10, true));
    e.COLLECTIONSet(2, 4, "x");
    e.COLLECTIONClear(-2);
    EXPECT_EQ(e.CfgPlus->F, nullptr);
}
