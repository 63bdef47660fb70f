// The DALI application-controller model without a window: memory 6 images analysed, edited and
// re-encoded, assignments of groups and gear to dimming channels, the configuration bytes with
// their maps, the shadow copy and the control-gear error scan.
#include "devices/dali/DaliAC.h"
#include "model/Element.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A memory-6 image under construction: directory entries and 16-bit entries.
struct Mem6Image {
    // Starts zero-filled, so a table that is never added keeps a directory start of 0, which the
    // model takes as "no table".
    TBytes b;
    explicit Mem6Image(size_t size) : b(size, 0) {}
    // Writes one directory pair and its entries, then returns the image so that calls can be
    // chained. Nothing is checked here: the list must not be empty, the start must fit in a byte
    // and the entries must end inside the image. For example, start 16 with {0x80, 0x85, 0xA1}
    // gives the directory bytes 16 and 2 and fills bytes 16 to 21.
    Mem6Image &table(int32_t dir, int32_t start, const std::vector<uint16_t> &entries)
    {
        b[size_t(dir)] = uint8_t(start);
        // The directory holds the count less one, so a table of one entry stores 0 here; a start
        // of 0, not a count of 0, marks an absent table.
        b[size_t(dir) + 1] = uint8_t(entries.size() - 1);
        for (size_t i = 0; i < entries.size(); ++i) {
            // Entries are stored low byte first, which is also how wordAt puts them together
            // again.
            b[size_t(start) + 2 * i] = uint8_t(entries[i] & 0xFF);
            b[size_t(start) + 2 * i + 1] = uint8_t(entries[i] >> 8);
        }
        return *this;
    }
};

uint16_t wordAt(const TZRF8Element &e, int32_t a) { return uint16_t(e.MemType6.Mem[a] | e.MemType6.Mem[a + 1] << 8); }

// A DALI dimmer: `apps` application objects (type 4) followed by the controller object (type 8)
// with a 10-byte configuration, memory 6 from the image in the given state.
std::unique_ptr<TZRF8Element> DaliDimmer(const TBytes &mem6, int32_t memState = MemState::Read, int32_t apps = 4,
                                         int32_t id = 0x3A1200, int32_t fw = 0x0516, bool controller = true)
{
    // The counts have to be set before CheckObjectCount, because the loop below walks the object
    // list it prepares. The controller is the last object, so its index equals the number of
    // application objects: 4 with the default arguments.
    auto e = std::make_unique<TZRF8Element>();
    e->ID = id;
    e->FWVer = fw;
    e->IDNum = e->ObjNum = uint8_t(apps + (controller ? 1 : 0));
    e->CheckObjectCount(true, true, false);
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        o->MemConfig = HexBytes("0480");
    // This replaces the type 4 configuration the loop has just given the last object. The tests
    // change bytes of this block directly: byte 5 holds the instance count in its low bits, byte 6
    // the mask of active channels, byte 7 the channel count in the low nibble and the map index in
    // bits 7-6, and bytes 8-9 the power-on word, low byte first.
    if (controller) {
        TZRF8Object *ac = e->ObjectOfIndex(apps);
        ac->MemConfig = HexBytes("0880000000C0000F0000");
        ac->MemConfigState = MemState::Read;
    }
    e->MemType6.Mem = mem6;
    e->MemType6.Length = int32_t(mem6.size());
    e->MemType6.State = memState;
    return e;
}

TEST(DaliACMem6, AnalysesImagesOfEveryShape)
{
    // The eight bytes at the end are start and count pairs for the four tables, 0 and 0 where a
    // table is absent. The used size is the end of the last table: three entries from 16 end at 16
    // + 3 x 2 = 22, and a bare directory counts as 16.
    struct Case {
        const char *name;
        TBytes image;
        int32_t status, used;
        uint8_t gc, gcN, cgc, cgcN, xx, xxN, yy, yyN;
    };
    const Case cases[] = {
        {"16 bytes only", TBytes(16, 0), -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"empty directory", TBytes(176, 0), 0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"one table", Mem6Image(176).table(DaliMem6::CGC, 16, {0x80, 0x85, 0xA1}).b, 0, 22, 0, 0, 16, 3, 0, 0, 0, 0},
        {"all four",
         Mem6Image(176)
             .table(DaliMem6::GC, 16, std::vector<uint16_t>(16, 0xA0))
             .table(DaliMem6::CGC, 48, std::vector<uint16_t>(64, 0x80))
             .table(DaliMem6::XX, 176 - 48, std::vector<uint16_t>(20, 0x11))
             .table(DaliMem6::YY, 176 - 8, {1, 2, 3, 4})
             .b,
         0, 176, 16, 16, 48, 64, 128, 20, 168, 4},
        // A table whose start lies beyond a short image does not exist.
        {"shorter than 176", Mem6Image(40).table(DaliMem6::GC, 16, {0xA0, 0xA1}).table(DaliMem6::CGC, 20, {0x85}).b, 0,
         22, 16, 2, 20, 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBytes image = c.image;
        // The start is patched by hand because Mem6Image::table would write the entries too, and
        // byte 60 lies outside this 40-byte image.
        if (std::string(c.name) == "shorter than 176")
            image[DaliMem6::XX] = 60;
        auto e = DaliDimmer(image);
        TDALIAC ac(e.get());
        EXPECT_EQ(ac.Mem6Status, c.status);
        EXPECT_EQ(ac.HasMem6(), c.status >= 0);
        EXPECT_EQ(ac.Mem6Used, c.used);
        // Comparing the four pairs as one vector shows the whole layout when a case fails, not
        // just the first wrong number.
        EXPECT_EQ(std::vector<int>(
                      {ac.GCAddr, ac.GCCount, ac.CGCAddr, ac.CGCCount, ac.xxAddr, ac.xxCount, ac.yyAddr, ac.yyCount}),
                  std::vector<int>({c.gc, c.gcN, c.cgc, c.cgcN, c.xx, c.xxN, c.yy, c.yyN}));
        // Without a table area the calls must still be harmless: adding returns 0, as no entry
        // address can be 0, packing reports nothing removed, and the address lookup gives the "no
        // address" value.
        if (c.status < 0) {
            EXPECT_EQ(ac.AddCGConfigData(DaliMem6::CGC, 0, 0x80), 0);
            EXPECT_EQ(ac.OptimalizationMem6(false), 0);
            EXPECT_EQ(ac.GetAssignedCmdAddr(0, 0xA0, false), DaliNoCmdAddr);
        }
    }
}

// The test plays the part of the communication engine by setting State itself and calling
// AnalyseMem6. The status runs 0 as saved, 1 being read, 2 read, 3 changed, 4 waiting to be
// written. The same MemState::Read gives 0 in the constructor but 2 later, so the result depends
// on whether an analysis has already been made.
TEST(DaliACMem6, StatusFollowsTheMemoryStateAfterTheFirstAnalysis)
{
    auto e = DaliDimmer(Mem6Image(176).table(DaliMem6::CGC, 16, {0x80}).b, MemState::Read);
    TDALIAC ac(e.get());
    EXPECT_EQ(ac.Mem6Status, 0); // already read when the model was made: as saved
    // A mark set before the read shows that a completed read drops it: the image is then the
    // device's own, and no edit is pending.
    ac.SetCGChanged(3);
    ac.ReadFromDevice();
    EXPECT_EQ(e->MemType6.State, MemState::Known);
    EXPECT_EQ(ac.Mem6Status, 1);
    e->MemType6.State = MemState::Read;
    ac.AnalyseMem6();
    EXPECT_EQ(ac.Mem6Status, 2);
    EXPECT_FALSE(ac.CGChanged.any());
    ac.WriteToDevice();
    EXPECT_EQ(e->MemType6.State, MemState::ToWrite);
    EXPECT_EQ(ac.Mem6Status, 4);
}

// A memory 6 write the device refused part-way (what it holds read back): the marks of the gear
// whose entry the device holds as written go, the others stay, and the refusal is handed out
// once. A write the device takes clears every mark and hands out nothing.
TEST(DaliACMem6, RefusedWriteKeepsTheMarksOfTheEntriesTheDeviceLacks)
{
    // Three known gear without a controller. Entries 0 and 2 are edited below while entry 1 stays
    // equal, so a mark can be traced to its own entry.
    const TBytes held = Mem6Image(176).table(DaliMem6::CGC, 16, {0x80, 0x80, 0x80}).b;
    auto e = DaliDimmer(held, MemState::Read);
    TDALIAC ac(e.get());
    ac.AddCGConfigData(DaliMem6::CGC, 0, 0x81);
    ac.AddCGConfigData(DaliMem6::CGC, 2, 0x83);
    ASSERT_EQ(ac.CGChanged.count(), 2u);
    ac.WriteToDevice();
    ASSERT_EQ(ac.Mem6Status, 4);
    // The device took A0's entry (its first segment), refused the rest; the engine reads back.
    NoteDeviceRefusal(e.get(), {RefusalOf::Memory, MemID::Type6, MemReply::Locked, true});
    // Known followed by Read is the read-back that comes after a refusal. The analysis between the
    // two steps lets the model see the read start before the new image arrives.
    e->MemType6.State = MemState::Known;
    ac.AnalyseMem6();
    // The device's answer holds 0x81 in entry 0, as written, but still 0x80 in entry 2 where 0x83
    // was wanted. Comparing entries therefore clears mark 0 and keeps mark 2.
    e->MemType6.Mem = Mem6Image(176).table(DaliMem6::CGC, 16, {0x81, 0x80, 0x80}).b;
    e->MemType6.State = MemState::Read;
    ac.AnalyseMem6();
    EXPECT_EQ(ac.Mem6Status, 2);
    EXPECT_FALSE(ac.CGChanged.test(0));
    EXPECT_TRUE(ac.CGChanged.test(2));
    EXPECT_EQ(ac.CGChanged.count(), 1u);
    // Taking the refusals also empties the list, so a caller that needs them must keep the
    // returned vector.
    const std::vector<TDeviceRefusal> told = ac.TakeMem6Refusals();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].status, MemReply::Locked);
    EXPECT_TRUE(ac.TakeMem6Refusals().empty());

    // Written again and taken: no mark, nothing to tell (the earlier note is not this write's).
    ac.AddCGConfigData(DaliMem6::CGC, 2, 0x83);
    // This time the state goes from ToWrite straight to Read with no read-back between, which is
    // how the model sees an accepted write.
    ac.WriteToDevice();
    e->MemType6.State = MemState::Read;
    ac.AnalyseMem6();
    EXPECT_FALSE(ac.CGChanged.any());
    EXPECT_TRUE(ac.TakeMem6Refusals().empty());
    // The refusal was noted against the element, not in the model, so it is removed before the
    // element is destroyed.
    ClearDeviceRefusal(e.get(), RefusalOf::Memory, MemID::Type6, true);
}

TEST(DaliACMem6, AddingCreatesAndGrowsTablesAndMovesLaterOnes)
{
    // The control-gear table is created behind a full group table, the gap before the entry zeroed,
    // and the third and fourth tables move up.
    auto e = DaliDimmer(Mem6Image(176)
                            .table(DaliMem6::GC, 16, std::vector<uint16_t>(16, 0xA1))
                            .table(DaliMem6::XX, 48, {0x1111, 0x2222})
                            .table(DaliMem6::YY, 52, {0x3333})
                            .b);
    TDALIAC ac(e.get());
    // The return value is the byte address of the entry. Sixteen groups fill bytes 16 to 47, so
    // the new table starts at 48 and entry 2 lies at 48 + 2 x 2 = 52. Three entries take 6 bytes,
    // which moves the third table from 48 to 54 and the fourth from 52 to 58.
    EXPECT_EQ(ac.AddCGConfigData(DaliMem6::CGC, 2, 0x0085), 52);
    EXPECT_EQ(e->MemType6.Mem[DaliMem6::CGC], 48);
    EXPECT_EQ(e->MemType6.Mem[DaliMem6::CGC + 1], 2);
    EXPECT_EQ(wordAt(*e, 48), 0);
    EXPECT_EQ(wordAt(*e, 50), 0);
    EXPECT_EQ(wordAt(*e, 52), 0x0085);
    EXPECT_EQ(ac.xxAddr, 54);
    EXPECT_EQ(wordAt(*e, 54), 0x1111);
    EXPECT_EQ(wordAt(*e, 56), 0x2222);
    EXPECT_EQ(ac.yyAddr, 58);
    EXPECT_EQ(wordAt(*e, 58), 0x3333);
    EXPECT_EQ(e->MemType6.State, MemState::Changed);
    EXPECT_EQ(ac.Mem6Status, 3);
    EXPECT_TRUE(ac.CGChanged.test(2));

    // Growing the table by three entries pushes the fourth table to 176: it leaves the directory.
    auto f = DaliDimmer(Mem6Image(176)
                            .table(DaliMem6::CGC, 16, {0x80, 0x81, 0x82})
                            .table(DaliMem6::XX, 22, {0x4444})
                            .table(DaliMem6::YY, 172, {0x5555})
                            .b);
    TDALIAC bc(f.get());
    // Entry 5 lies at 16 + 5 x 2 = 26. The table grows from three entries to six, 6 bytes more, so
    // the third table moves from 22 to 28. The table that no longer fits is dropped by zeroing its
    // directory start, and its entries are lost.
    EXPECT_EQ(bc.AddCGConfigData(DaliMem6::CGC, 5, 0x80), 26);
    EXPECT_EQ(bc.CGCCount, 6);
    EXPECT_EQ(bc.xxAddr, 28);
    EXPECT_EQ(wordAt(*f, 28), 0x4444);
    EXPECT_EQ(f->MemType6.Mem[DaliMem6::YY], 0);
    EXPECT_EQ(bc.yyAddr, 0);
}

TEST(DaliACMem6, WritesThatDoNotFitOrChangeNothingLeaveTheImage)
{
    // The two entries end at byte 20 of a 24-byte image, leaving room for entries 2 and 3. Entry 4
    // would start at 16 + 4 x 2 = 24, the first byte past the end.
    const TBytes image = Mem6Image(24).table(DaliMem6::GC, 16, {0xA0, 0xA1}).b;
    auto e = DaliDimmer(image);
    TDALIAC ac(e.get());
    // An equal value still returns the entry's address, so the result tells whether the entry is
    // in place, not whether something changed. A return of 0 means refusal and cannot be confused
    // with an address, because the directory occupies the first 16 bytes.
    EXPECT_EQ(ac.AddCGConfigData(DaliMem6::GC, 1, 0xA1), 18); // equal value
    EXPECT_EQ(ac.AddCGConfigData(DaliMem6::GC, 4, 0xA2), 0);  // beyond the 24-byte image
    EXPECT_EQ(ac.AddCGConfigData(DaliMem6::GC, 16, 0xA2), 0); // there are 16 DALI groups
    EXPECT_EQ(ac.AddCGConfigData(DaliMem6::CGC, 64, 0x80), 0);
    EXPECT_EQ(e->MemType6.Mem, image);
    // The state must stay Read; a refused or equal write that marked the image as changed would
    // cause a needless transfer to the device.
    EXPECT_EQ(e->MemType6.State, MemState::Read);
}

TEST(DaliACMem6, OptimalizationDropsTrailingEmptyEntries)
{
    const TBytes image = Mem6Image(176).table(DaliMem6::GC, 16, {0xA0, 0, 0}).table(DaliMem6::CGC, 22, {0x80}).b;
    auto e = DaliDimmer(image, MemState::Read);
    TDALIAC ac(e.get());
    // The result is the number of entries removed, as a negative number: the two trailing zeros of
    // the group table give -2. With the argument true an image that is not already changed is left
    // alone; the test with a Changed image shows that the same argument then does pack it.
    EXPECT_EQ(ac.OptimalizationMem6(true), -2); // read, not changed: only counted
    EXPECT_EQ(e->MemType6.Mem, image);
    EXPECT_EQ(ac.OptimalizationMem6(false), -2);
    EXPECT_EQ(ac.GCCount, 1);
    // One group entry remains, so the group table ends at 18 and the next table moves there from
    // 22. A second pass finds nothing more to drop and returns 0.
    EXPECT_EQ(ac.CGCAddr, 18);
    EXPECT_EQ(wordAt(*e, 18), 0x80);
    EXPECT_EQ(e->MemType6.State, MemState::Changed);
    EXPECT_EQ(ac.OptimalizationMem6(false), 0);
}

TEST(DaliACMem6, TwoTablesShrinkingInOnePassKeepTheirEntries)
{
    auto e = DaliDimmer(Mem6Image(176)
                            .table(DaliMem6::GC, 16, {0xA0, 0, 0, 0})
                            .table(DaliMem6::CGC, 24, {0x85, 0x80, 0, 0})
                            .table(DaliMem6::XX, 32, {0x1111, 0x2222})
                            .table(DaliMem6::YY, 36, {0x3333})
                            .b,
                        MemState::Changed);
    TDALIAC ac(e.get());
    // Three entries go from the first table and two from the second, hence -5. The second table
    // moves by 6 bytes but the third and fourth by 10, from 32 to 22 and from 36 to 26, so offsets
    // taken before the first shrink are stale for the second. The 0x80 in the gear table stays: it
    // is a known gear without a controller, not an empty entry.
    EXPECT_EQ(ac.OptimalizationMem6(true), -5);
    Mem6Image want(176);
    want.table(DaliMem6::GC, 16, {0xA0})
        .table(DaliMem6::CGC, 18, {0x85, 0x80})
        .table(DaliMem6::XX, 22, {0x1111, 0x2222})
        .table(DaliMem6::YY, 26, {0x3333});
    // Comparing the whole image also checks that the bytes freed behind the last table are zeroed,
    // since the expected image is zero there.
    EXPECT_EQ(e->MemType6.Mem, want.b);
}

TEST(DaliACMem6, ShrinkingNeverTouchesBytesBeyondTheTableArea)
{
    Mem6Image image(200);
    image.table(DaliMem6::GC, 16, {0xA0, 0, 0}).table(DaliMem6::YY, 170, {0x7777, 0x8888, 0x9999});
    // The table area ends at 176 even in a longer image. The fill value makes a move that reads or
    // clears past that end visible.
    std::fill(image.b.begin() + 176, image.b.end(), uint8_t(0xEE));
    auto e = DaliDimmer(image.b, MemState::Changed);
    TDALIAC ac(e.get());
    EXPECT_EQ(ac.OptimalizationMem6(false), -2);
    // Dropping two group entries frees 4 bytes, so the table moves from 170 to 166 and ends at
    // 172. Bytes 172 to 175 must be cleared, while 176 to 199 keep their fill.
    EXPECT_EQ(ac.yyAddr, 166);
    EXPECT_EQ(wordAt(*e, 166), 0x7777);
    EXPECT_EQ(wordAt(*e, 170), 0x9999);
    EXPECT_EQ(wordAt(*e, 172), 0);
    EXPECT_EQ(wordAt(*e, 174), 0);
    EXPECT_EQ(TBytes(e->MemType6.Mem.begin() + 176, e->MemType6.Mem.end()), TBytes(24, 0xEE));
}

TEST(DaliACAssign, AssignedAddressesAndLocalChannels)
{
    // Channel 1 (0xA1) drives groups 2 and 5 and short address 7; gear 9 is a member of group 2.
    std::vector<uint16_t> groups(16, 0), gear(10, 0);
    // A channel is written into a table entry as 0xA0 plus its number, so 0xA1 is channel 1. Gear
    // 9 has no channel of its own and must be resolved in two steps: its entry leads to group 2,
    // whose entry names the channel.
    groups[2] = groups[5] = 0xA1;
    gear[7] = 0xA1;
    gear[9] = 0x85;
    auto e = DaliDimmer(Mem6Image(176).table(DaliMem6::GC, 16, groups).table(DaliMem6::CGC, 48, gear).b);
    e->ObjectOfIndex(4)->MemConfig[6] = 0x02; // channel 1 active
    TDALIAC ac(e.get());
    // A packed address has one address per byte from the lowest up, with 0xFF in unused bytes. A
    // group is 0x80 + 2 x group and a short address 2 x address, so groups 2 and 5 and address 7
    // give 0x84, 0x8A and 0x0E. With the last argument true the first one alone is returned.
    EXPECT_EQ(ac.GetAssignedCmdAddr(0, 0xA1, false), 0xFF0E8A84u);
    EXPECT_EQ(ac.GetAssignedCmdAddr(0, 0xA1, true), 0xFFFFFF84u);
    EXPECT_EQ(ac.GetAssignedCmdAddr(0, 0xA2, false), DaliNoCmdAddr);
    // The argument is an address byte, not a gear number: 18 is gear 9 and 14 is gear 7. The
    // second argument selects the form of the answer, channel number 1 or code 0xA1, and with it
    // the "not found" value, -1 or 0.
    EXPECT_EQ(ac.GetLocalIDbyAddr(18, false, false), 1);
    EXPECT_EQ(ac.GetLocalIDbyAddr(18, true, false), 0xA1);
    EXPECT_EQ(ac.GetLocalIDbyAddr(14, false, true), 1);
    EXPECT_EQ(ac.GetLocalIDbyAddr(16, false, false), -1); // unknown gear
    EXPECT_EQ(ac.GetLocalIDbyAddr(16, true, false), 0);
    EXPECT_EQ(ac.GetNumOfKnownCG(false), 2);
    EXPECT_EQ(ac.GetNumOfKnownCG(true), 2);
    // Mask 0x01 leaves channel 0 active. The tables are untouched, so the lookups limited to
    // active channels lose the gear although its assignment is still stored.
    e->ObjectOfIndex(4)->MemConfig[6] = 0x01; // channel 1 inactive
    EXPECT_EQ(ac.GetLocalIDbyAddr(14, false, true), -1);
    EXPECT_EQ(ac.GetNumOfKnownCG(true), 0);
}

TEST(DaliACAssign, ChangeAssignedGroupMovesTheChannel)
{
    std::vector<uint16_t> gear(8, 0x80);
    gear[3] = 0x00E2; // locked flag, driven directly by channel 2
    auto e = DaliDimmer(Mem6Image(176).table(DaliMem6::GC, 16, {0, 0, 0xA2}).table(DaliMem6::CGC, 22, gear).b);
    TDALIAC ac(e.get());
    // The channel's code moves from group entry 2 to entry 7, and the result is group 7 as a
    // packed address, 0x80 + 7 x 2 = 0x8E. The group table grows from three entries to eight,
    // which pushes the gear table from 22 to 32.
    EXPECT_EQ(ac.ChangeAssignedGroup(2, 7, false), 0xFFFFFF8Eu);
    EXPECT_EQ(ac.GetCGConfigData(DaliMem6::GC, 2, 0xFFFF), 0);
    EXPECT_EQ(ac.GetCGConfigData(DaliMem6::GC, 7, 0xFFFF), 0xA2);
    // Moving to a group also ends the direct drive of gear 3: 0xE2 is the lock bit 0x40 with code
    // 0xA2, and what is left is 0x80 for known plus 0x40 for locked.
    EXPECT_EQ(ac.GetCGConfigData(DaliMem6::CGC, 3, 0xFFFF), 0xC0); // known, locked, no controller
    EXPECT_EQ(ac.GetCGConfigData(DaliMem6::CGC, 4, 0xFFFF), 0x80); // neighbours survive the move
    // A short address given as a packed address is driven directly; 0xA0-0xBE name no group.
    EXPECT_EQ(ac.ChangeAssignedCmdAddr(0xA2, 0xFFFFA40A, false), 0xFFFFFF0Au);
    // Still the eight entries made by the move to group 7. By the group rule 0xA4 would be index
    // (0xA4 - 0x80) / 2 = 18, beyond the last group 15, so it must not add an entry.
    EXPECT_EQ(ac.GCCount, 8);
}

TEST(DaliACAssign, OlderDimmerWithoutControllerUsesTheConfigurationMemory)
{
    auto e = DaliDimmer(TBytes(), MemState::None, 2, 0x280000, 0x100, false);
    // From byte 8 on each channel has a flag byte and an address byte: 0x80, 0x10 make channel 0
    // active on address byte 0x10, and 0x00, 0x12 leave channel 1 inactive, so its address is not
    // reported.
    e->MemConfig.Mem = HexBytes("00000000000000008010001200000000");
    e->MemConfig.Length = 16;
    TDALIAC ac(e.get());
    EXPECT_FALSE(ac.HasDaliACObj());
    EXPECT_TRUE(TDALIAC::IsDaliDevice(&ac, 1));
    EXPECT_FALSE(TDALIAC::IsDaliDevice(&ac, 2));
    EXPECT_FALSE(TDALIAC::IsDaliDevice(nullptr, 0));
    EXPECT_EQ(ac.GetAssignedCmdAddr(0, 0xA0, false), 0xFFFFFF10u);
    EXPECT_EQ(ac.GetAssignedCmdAddr(0, 0xA1, false), DaliNoCmdAddr); // channel 1 not active
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x10, false, true), 0);
    EXPECT_EQ(ac.GetLocalIDbyAddr(0x12, false, true), -1);
    EXPECT_EQ(ac.GetNumOfDDimm(), 2);
    EXPECT_EQ(ac.GetDimmAppCh(1, 0), 0x81);
}

// Each test gets a new dimmer whose controller is object 4, behind the four application objects.
// The tests also alter its bytes after the model is made, and the getters show the new values.
class DaliACConfig : public ::testing::Test {
protected:
    std::unique_ptr<TZRF8Element> e = DaliDimmer(Mem6Image(176).b);
    TZRF8Object *obj() { return e->ObjectOfIndex(4); }
};

TEST_F(DaliACConfig, ChannelCountMapAndActiveMask)
{
    // 0x43 is map 1 in bits 7-6 and three channels in the low nibble. The map field has two bits,
    // so a request for 5 is limited to 3, and the byte becomes 0xC0 + 3 with the channel count
    // kept.
    obj()->MemConfig[7] = 0x43;
    TDALIAC ac(e.get());
    EXPECT_EQ(ac.GetNumOfDDimm(), 3);
    EXPECT_EQ(ac.GetDDMapIndex(), 1);
    ac.SetDDMap(5);
    EXPECT_EQ(ac.GetDDMapIndex(), 3);
    EXPECT_EQ(obj()->MemConfig[7], 0xC3);
    EXPECT_EQ(obj()->MemConfigState, MemState::Changed);

    // Mask 0x05 has channels 0 and 2 on, yet the count is 1: it runs from channel 0 up to the
    // first inactive one. Switching on channel 1 closes the gap and the count becomes 3.
    obj()->MemConfig[6] = 0x05;
    EXPECT_EQ(ac.GetNumOfDDActive(), 1);
    EXPECT_TRUE(ac.SetDDActive(1, true));
    EXPECT_EQ(ac.GetNumOfDDActive(), 3);
    EXPECT_FALSE(ac.SetDDActive(3, true)); // beyond the channel count
    ac.SetNumOfDDActive(1);
    EXPECT_EQ(obj()->MemConfig[6], 0x01);

    // A device reporting 15 channels is bounded to the eight map entries.
    obj()->MemConfig[7] = 0x0F;
    EXPECT_EQ(ac.GetNumOfDDimm(), 8);
    EXPECT_FALSE(ac.SetDDActive(8, true));
    EXPECT_EQ(ac.GetDimmAppCh(12, 0), 0);
    EXPECT_EQ(ac.GetDimmConfig(9, 0), 0u);
}

TEST_F(DaliACConfig, PowerOnWordAndInstances)
{
    TDALIAC ac(e.get());
    obj()->MemConfig[5] = 0xC3;
    EXPECT_EQ(ac.GetNumOfInst(), 3);
    ac.SetPOnConfig(0x8163);
    EXPECT_EQ(obj()->MemConfig[8], 0x63);
    EXPECT_EQ(obj()->MemConfig[9], 0x81);
    EXPECT_EQ(ac.GetPOnConfig(), 0x8163);
}

TEST_F(DaliACConfig, MapsByDeviceKind)
{
    auto colour = DaliDimmer(Mem6Image(176).b, MemState::Read, 4, 0x3B1000, 0x516);
    colour->ObjectOfIndex(4)->MemConfig[7] = 0x44;
    TDALIAC ac(colour.get());
    EXPECT_TRUE(ac.IsDeviceWithDT8);
    EXPECT_EQ(ac.GetDimmOfAppCh(0xC1, false), 0);
    EXPECT_EQ(ac.GetDimmOfAppCh(0x82, false), 1);
    EXPECT_EQ(ac.GetDimmOfAppCh(0x92, true), 1);
    EXPECT_EQ(ac.GetDimmOfAppCh(0x84, false), -1);
    EXPECT_EQ(ac.GetDimmAppCh(1, 2), 0xC3);

    // The same ID with firmware one step lower, 0x515 instead of 0x516, is no DT8 device, so the
    // ID alone does not decide. Its map then takes one application object per channel and 0 for
    // the channels without one.
    auto old = DaliDimmer(Mem6Image(176).b, MemState::Read, 3, 0x3B1000, 0x515);
    TDALIAC bc(old.get());
    EXPECT_FALSE(bc.IsDeviceWithDT8);
    EXPECT_EQ(bc.DaliACDDMap[2], (std::array<uint16_t, 8>{0x80, 0x81, 0x82, 0, 0, 0, 0, 0}));
}

TEST_F(DaliACConfig, CheckAssignedGivesAnUnaddressedChannelTheNextGroup)
{
    // A light sensor: two objects before the regulators, one of type 20.
    auto qw = DaliDimmer(Mem6Image(176).table(DaliMem6::GC, 16, {0, 0, 0, 0, 0xA0}).b, MemState::Read, 6);
    qw->ObjectOfIndex(0)->MemConfig = HexBytes("1480");
    TZRF8Object *o = qw->ObjectOfIndex(6);
    o->MemConfig[7] = 0x04;
    o->MemConfig[6] = 0x01;
    TDALIAC ac(qw.get());
    EXPECT_TRUE(ac.IsDeviceQW);
    // Application code 0x83 is object 3. Two objects precede the regulators, so it feeds channel 3
    // - 2 = 1. Channel 0 is on group 4, and channel 1 gets the group at the same distance, 4 + 1 =
    // 5, and is switched on as well. Address byte 0x8A in the configuration word is that group 5.
    EXPECT_EQ(ac.CheckAssignedCmdAddr(AppChToMask(0x83), false), -1);
    EXPECT_TRUE(ac.IsDDActive(1));
    EXPECT_EQ(ac.GetCGConfigData(DaliMem6::GC, 5, 0xFFFF), 0xA1);
    EXPECT_EQ(ac.GetDimmConfig(1, 0) & 0xFFFF, 0x208Au);

    // Channel 0 on group 14: channel 3 would need group 17 and stays without address.
    auto high = DaliDimmer(Mem6Image(176).table(DaliMem6::GC, 16, std::vector<uint16_t>(15, 0)).b, MemState::Read);
    high->ObjectOfIndex(4)->MemConfig[7] = 0x04;
    TDALIAC bc(high.get());
    bc.AddCGConfigData(DaliMem6::GC, 14, 0xA0);
    // Taken after the group entry is added, so the comparison at the end covers the address check
    // alone: the channel becomes active, but no entry is written for it.
    const TBytes before = high->MemType6.Mem;
    bc.CheckAssignedCmdAddr(AppChToMask(0x83), true);
    EXPECT_TRUE(bc.IsDDActive(3));
    EXPECT_EQ(bc.GetAssignedCmdAddr(0, 0xA3, true), DaliNoCmdAddr);
    EXPECT_EQ(high->MemType6.Mem, before);
}

TEST_F(DaliACConfig, ShadowCopyRestoresBytesAndState)
{
    TDALIAC ac(e.get());
    const TBytes cfg = obj()->MemConfig;
    ac.ShadowDaliAcCfgRestore(); // no copy: nothing
    EXPECT_EQ(obj()->MemConfigState, MemState::Read);
    // The copy includes the state as well as the bytes. Restoring bytes alone would leave the
    // object marked Changed although it matches the device again.
    ac.ShadowDaliAcCfgCreate();
    ac.SetPOnConfig(0x1234);
    ac.SetDDMap(2);
    EXPECT_EQ(obj()->MemConfigState, MemState::Changed);
    ac.ShadowDaliAcCfgRestore();
    EXPECT_EQ(obj()->MemConfig, cfg);
    EXPECT_EQ(obj()->MemConfigState, MemState::Read);
    // Once the copy is cleared, a restore must do nothing, so the map set next survives it.
    ac.ShadowDaliAcCfgClear();
    ac.SetDDMap(1);
    ac.ShadowDaliAcCfgRestore();
    EXPECT_EQ(ac.GetDDMapIndex(), 1);
}

TEST_F(DaliACConfig, ErrorScanCommandAndDuration)
{
    std::vector<uint16_t> gear(8, 0);
    for (int i = 0; i < 5; ++i)
        gear[size_t(i)] = uint16_t(0xA0 + i % 3);
    auto d = DaliDimmer(Mem6Image(176).table(DaliMem6::CGC, 16, gear).b, MemState::Read, 3);
    TZRF8Object *o = d->ObjectOfIndex(3);
    o->MemConfig[6] = 0x07;
    o->MemConfig[7] = 0x03;
    // Bytes 2 and 3 are the driver version, here 6.05, the lowest that accepts the scan; 6.04
    // below is refused.
    d->MemConfig.Mem = HexBytes("0000060500");
    d->MemConfig.Length = 5;
    TDALIAC ac(d.get());
    o->MemStateState = MemState::Known;
    // The result is the expected duration, with 0 meaning that no command was started. An exchange
    // in progress must not be overwritten by a new command.
    EXPECT_EQ(ac.cmdCGErrStart(-1, 0), 0); // busy
    o->MemStateState = MemState::Read;
    EXPECT_EQ(ac.cmdCGErrStart(-1, 0), 6400);
    EXPECT_EQ(o->CMD, HexBytes("088007000000000000"));
    EXPECT_EQ(o->MemStateState, 0x40);
    // Starting a scan leaves the object in state 0x40, so it has to be set back to Read before the
    // next start, which would otherwise count as busy.
    o->MemStateState = MemState::Read;
    EXPECT_EQ(ac.cmdCGErrStart(0, 64), 30000);
    d->MemConfig.Mem = HexBytes("0000060400");
    o->MemStateState = MemState::Read;
    EXPECT_EQ(ac.cmdCGErrStart(-1, 0), 0); // driver older than 6.05

    // Six header bytes come first, then one bit per gear, lowest bit first. Gear 8 is bit 0 of
    // byte 6 + 1 = 7, which is 0x01. Gear 40 would be in byte 11, past the end of this reply, and
    // counts as no error.
    o->MemState = HexBytes("0E0006000000"
                           "0001");
    EXPECT_EQ(ac.stCGErr(8), 1);
    EXPECT_EQ(ac.stCGErr(9), 0);
    EXPECT_EQ(ac.stCGErr(40), 0);
    // A reply whose first byte is not 0x0E is no scan result, so the answer is -1 for unknown, not
    // 0 for no error.
    o->MemState[0] = 0x10;
    EXPECT_EQ(ac.stCGErr(8), -1);
}

} // namespace

namespace {

TEST(DaliACTexts, PackedAddresses)
{
    struct Case {
        uint32_t addr;
        int32_t mode;
        QString text;
    };
    // Read from the lowest byte: 0x04 is short address 2 and 0x8A is group (0x8A - 0x80) / 2 = 5.
    // Mode 0 lists the addresses, mode 1 stops after the first, and modes 2 and 3 add wording.
    // 0xFE fits neither form and is shown as hex.
    const Case cases[] = {
        {0xFFFF8A04, 0, "A2,G5"},
        {0xFFFF8A04, 1, "A2"},
        {0xFFFF8A04, 3, "DALI address: A2,G5"},
        {0xFFFFFF8A, 3, "DALI group G5"},
        {0xFFFFFF8A, 2, TDALIAC::GroupToStr(5)},
        {0xFFFFFF0E, 2, "Short address A7"},
        {0xFFFFFF0E, 3, "DALI short address A7"},
        {0xFFFFFFFE, 0, "0xFE"},
        {0xFFFF0E05, 0, ""}, // the lowest byte empty: nothing
        {0xFFFFFFFF, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDALIAC::CmdAddrToStr(c.addr, c.mode), c.text) << std::hex << c.addr << " " << c.mode;
    EXPECT_TRUE(TDALIAC::GroupToStr(5).endsWith(" 5"));
    EXPECT_EQ(TDALIAC::GroupToStr(16), "");
}

TEST(DaliACTexts, ChannelTextsNameTheFeedingObject)
{
    std::vector<uint16_t> groups(16, 0);
    groups[3] = 0xA1;
    auto e = DaliDimmer(Mem6Image(176).table(DaliMem6::GC, 16, groups).b, MemState::Read, 4, 0x3A1200, 0x100);
    e->NastavNazev(1, QStringLiteral("Kitchen"));
    TZRF8Object *o = e->ObjectOfIndex(4);
    o->MemConfig[7] = 0x04;
    o->MemConfig[6] = 0x02;
    TDALIAC ac(e.get());
    // An assertion, because the texts expected below are built from this name: code 0x81 stands
    // for application object 1.
    ASSERT_EQ(ac.GetDimmAppChName(0x81), e->Nazev(1, false));
    const QString name = ac.GetDimmAppChName(0x81);
    EXPECT_EQ(ac.GetAssignedDDString(1, 4), "AC1 <- " + name);
    EXPECT_EQ(ac.GetAssignedDDString(0xA1, 6), "G3 <- AC1 <- " + name);
    EXPECT_EQ(ac.GetAssignedDDString(1, 1), TDALIAC::GroupToStr(3));
    EXPECT_EQ(ac.GetDAbyAppCh(1, 0), "G3");
    EXPECT_EQ(ac.GetDAbyAppCh(2, 0), "");
    // With the channel switched off the feeding chain is empty, but the stored group is still
    // shown, in brackets, so an assignment without effect remains visible.
    o->MemConfig[6] = 0x00;
    EXPECT_EQ(ac.GetAssignedDDString(1, 4), "");
    EXPECT_EQ(ac.GetAssignedDDString(1, 1), "(" + TDALIAC::GroupToStr(3) + ")");
    EXPECT_EQ(ac.GetAssignedDDString(9, 3), "");
    EXPECT_EQ(ac.GetDimmAppChName(0x7F), "");
}

TEST(DaliACTexts, PowerOnControlRules)
{
    const std::vector<int32_t> values = DaliPOnLevelValues();
    EXPECT_EQ(values.size(), 64u);
    for (int32_t never : {0, 15, 32, 39, 64, 231})
        EXPECT_EQ(std::count(values.begin(), values.end(), never), 0) << never;
    // The byte splits into three fields. 0xF5 is 111 10 101: the top three bits give 7 x 32 = 224,
    // the middle two select 60 s, and the low three give the final level 0. In the same way 0x2B
    // is 001 01 011: 32, 15 s and 32.
    EXPECT_EQ(DaliPOnLevelText(0xF5), " 60 s / 224 ->   0");
    EXPECT_EQ(DaliPOnLevelText(0x2B), " 15 s /  32 ->  32");
    EXPECT_EQ(DaliPOnLevelText(0xFF), "120 s / 224 -> 254");
    EXPECT_EQ(DaliPOnLevelText(0x10), "  0 s /   0 ->   0");
    EXPECT_EQ(DaliPOnLevelText(0x20), "  0 s /  32 -> -");
    struct Case {
        int32_t word, tag, value, want;
    };
    // Each control replaces its own part of the word: the level and timer the low byte, the mode
    // bits 9-8, and the smart flag bit 15, set by any non-zero value such as 97. So 0x8312 with
    // mode 0x100 becomes 0x8112. A value of -1 or the heading tag gives -1, meaning no change.
    const Case cases[] = {
        {0x8312, DaliPOnTag::LevelTimer, 0xF5, 0x83F5}, {0x8312, DaliPOnTag::Mode, 0x100, 0x8112},
        {0x0312, DaliPOnTag::Smart, 97, 0x8312},        {0x8312, DaliPOnTag::Smart, 0, 0x0312},
        {0x8312, DaliPOnTag::LevelTimer, -1, -1},       {0x8312, DaliPOnTag::Heading, 1, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DaliPOnApply(c.word, c.tag, c.value), c.want) << c.tag << " " << c.value;

    auto e = DaliDimmer(Mem6Image(176).b);
    TDALIAC ac(e.get());
    EXPECT_TRUE(ac.POnConfigChange(DaliPOnTag::Mode, 0x200));
    EXPECT_EQ(ac.GetPOnConfig(), 0x200);
    EXPECT_FALSE(ac.POnConfigChange(DaliPOnTag::Heading, 1));
}

TEST(DaliACTexts, GearPanelColoursColumnsAndCells)
{
    EXPECT_EQ(GrGetDimmChColor(0), (TDaliColor{0xA6, 0xCA, 0xF0}));
    EXPECT_EQ(GrGetDimmChColor(5), (TDaliColor{0xFF, 0xC0, 0xFF}));
    EXPECT_EQ(GrGetDimmChColor(8), (TDaliColor{0xA8, 0xC0, 0xC0}));
    EXPECT_EQ(GrGetDimmChColor(-1), (TDaliColor{-1, -1, -1}));
    EXPECT_EQ(DaliGearPanelColumns(400), 5);
    EXPECT_EQ(DaliGearPanelColumns(60), 1);
    EXPECT_EQ(DaliGearPanelColumns(800), 10);
    EXPECT_EQ(DaliGearPanelColumns(17), 0);

    // Bitmap byte 0x0A in the reply below sets bits 1 and 3, so gear 1 and gear 3 report errors.
    // Gear 1 is driven by channel 0 and gear 3 by none, which separates the error state from the
    // channel handed back in dd.
    std::vector<uint16_t> gear(4, 0x80);
    gear[1] = 0xA0; // driven by channel 0
    auto e = DaliDimmer(Mem6Image(176).table(DaliMem6::CGC, 16, gear).b);
    TZRF8Object *o = e->ObjectOfIndex(4);
    o->MemConfig[6] = 0x01;
    o->MemState = HexBytes("0E0006000000"
                           "0A00000000000000");
    o->MemStateState = MemState::Read;
    TDALIAC ac(e.get());
    int32_t dd = 0;
    EXPECT_EQ(ac.GearCellState(1, false, dd), DaliGearCell::Error);
    EXPECT_EQ(dd, 0);
    EXPECT_EQ(ac.GearCellState(3, false, dd), DaliGearCell::Error); // known gear, not driven
    EXPECT_EQ(dd, -1);
    EXPECT_EQ(ac.GearCellState(1, true, dd), DaliGearCell::Unknown);
    // Gear 0 is known but has neither a channel nor an error, so its cell is None and not Ok; Ok
    // is for gear that is driven, as gear 1 shows once its error bit is cleared.
    EXPECT_EQ(ac.GearCellState(0, false, dd), DaliGearCell::None);
    o->MemState[6] = 0x08; // only A3 reports an error now
    EXPECT_EQ(ac.GearCellState(1, false, dd), DaliGearCell::Ok);
    // The old reply is still in memory, but while the state is not Read it must not be shown as
    // current.
    o->MemStateState = MemState::ToWrite;
    EXPECT_EQ(ac.GearCellState(1, false, dd), DaliGearCell::Unknown);
}

} // namespace
