/*
 * Checks the in-memory image of a device memory: its bytes, length, segment, fill type and state.
 * The tests build images with Init or from hex text, act on them through the ZRF8MEM wrapper or
 * the free Mem functions, and then compare the struct itself, since the wrapper writes straight
 * into the image it points to. Out-of-range offsets and null images must yield zeros or false and
 * leave the image's size alone. The expected sizes for used and free space depend on the fill
 * type, which decides how the end of the data is found.
 */
#include "model/Memory.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>

TEST(TridyMem, SizeCodeGivesLengthSegmentAndFill)
{
    struct Case {
        int32_t memID, code, alloc;
        int32_t length, segment, type;
        uint8_t fill;
    };
    // The low bits of the code are the segment and the rest is the length: 35 = 32 + 3, 0x407 =
    // 0x400 + 7. With alloc -1 the type follows from the memory ID (7 gives 1, 6 gives 6);
    // otherwise alloc is taken as it is. Types 1 and 0x1FF fill with 0xFF.
    const Case cases[] = {
        {0, 35, -1, 32, 3, 0, 0x00},       // base memory: 32 bytes, blocks of 32
        {1, 0, -1, 0, 0, 0, 0x00},         // empty
        {7, 0x407, -1, 0x400, 7, 1, 0xFF}, // transmitter table filled with 0xFF
        {6, 64, -1, 64, 0, 6, 0x00},       {3, 0x41, 0x1FF, 64, 1, 0x1FF, 0xFF}, {3, 0x41, 0x100, 64, 1, 0x100, 0x00},
    };
    for (const Case &c : cases) {
        TZRF8Mem m;
        // A leftover state, so that the check for 2 below proves Init replaces it.
        m.State = 0x55;
        ZRF8MEM(&m).Init(c.memID, c.code, c.alloc, 2);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(m.MemType, c.memID);
        EXPECT_EQ(m.Length, c.length);
        EXPECT_EQ(m.DataSize, c.segment);
        EXPECT_EQ(m.DataAllocType, c.type);
        EXPECT_EQ(m.Mem.size(), size_t(c.length));
        EXPECT_EQ(m.FreeSize, c.length);
        EXPECT_EQ(m.MemChange, 0xFFFF);
        EXPECT_EQ(m.State, 2);
        for (uint8_t b : m.Mem)
            ASSERT_EQ(b, c.fill);
    }
}

TEST(TridyMem, StateTextsFollowFlagOrder)
{
    EXPECT_EQ(MemStateString(0), "[NONE]");
    EXPECT_EQ(MemStateString(-5), "[NONE]");
    EXPECT_EQ(MemStateString(1), "[Present]");
    EXPECT_EQ(MemStateString(0x18), "[Read][Change]");
    EXPECT_EQ(MemStateString(0xFF), "[Present][Known][Reading][Read][Change][ToWrite][Write][Writing]");
    // Only the eight low flags have texts, so a combined state shows just those of its bits that
    // are among them.
    EXPECT_EQ(MemStateString(MemState::EraseRequested), "[ToWrite]");
}

TEST(TridyMem, StateMovesThroughReadAndWriteSteps)
{
    // The steps the engine drives: request, reading, read; edit, write request, writing, read.
    TZRF8Mem m;
    ZRF8MEM a(&m);
    a.Init(1, 16, -1, 0);
    const struct {
        int32_t set;
        int32_t expect;
        const char *text;
    } steps[] = {
        {MemState::ReadRequested, 1, "[Present]"},
        {MemState::Reading, 4, "[Reading]"},
        {MemState::Read, 8, "[Read]"},
        {-1, 8, "[Read]"},
        {MemState::Changed, 0x10, "[Change]"},
        {MemState::ToWrite, 0x20, "[ToWrite]"},
        {MemState::Writing, 0x80, "[Writing]"},
        {MemState::Read, 8, "[Read]"},
    };
    // All steps run on one memory, so their order matters: each new state replaces the old one
    // (0x10 becomes 0x20, not 0x30), and -1 only returns the current state.
    for (const auto &s : steps) {
        EXPECT_EQ(a.SetState(s.set), s.expect);
        EXPECT_EQ(MemStateString(m.State), s.text);
    }
    EXPECT_TRUE(a.SetByte(3, 0x42, MemState::Changed));
    EXPECT_EQ(m.State, MemState::Changed);
    EXPECT_FALSE(a.SetByte(16, 0x42, MemState::Read)); // outside: nothing written, state kept
    EXPECT_EQ(m.State, MemState::Changed);
}

TEST(TridyMem, AccessorsStayInsideImagesOfAnyLength)
{
    const TZRF8Mem images[] = {MemFromHex("", 0), MemFromHex("A1", 0), MemFromHex("A1B2C3", 0),
                               MemFromHex("0102030405", 0, 64)};
    // Taken by value because SetByte below overwrites bytes of the image.
    for (TZRF8Mem m : images) {
        ZRF8MEM a(&m);
        const int32_t n = int32_t(m.Mem.size());
        SCOPED_TRACE(n);
        // Offsets on both sides of each edge; 0x7FFFFFFF catches a bounds check that adds the
        // access width in 32 bits and overflows, which is why the sums below use int64_t.
        for (int32_t i : {-4, -1, n - 4, n - 2, n - 1, n, n + 1, 0x7FFFFFFF}) {
            if (i >= 0 && i < n) {
                EXPECT_EQ(a.GetByte(i), m.Mem[size_t(i)]);
            } else {
                EXPECT_EQ(a.GetByte(i), 0);
            }
            // A word that is only partly inside reads as 0, not as its existing byte: with 3
            // bytes, offset 2 needs 4.
            if (i < 0 || int64_t(i) + 2 > n) {
                EXPECT_EQ(a.GetWord(i), 0);
            }
            if (i < 0 || int64_t(i) + 4 > n) {
                EXPECT_EQ(a.GetLongWord(i), 0u);
            }
            const bool inside = i >= 0 && i < n;
            EXPECT_EQ(a.SetByte(i, 0x99, -1), inside);
        }
        EXPECT_EQ(m.Mem.size(), size_t(n));
        // Used size never exceeds the image, even when Length claims more.
        EXPECT_LE(MemUsageSize(&m), n);
    }
    TZRF8Mem m = MemFromHex("A1B2C3D4E5", 0);
    ZRF8MEM a(&m);
    // Words are read with the high byte first, and odd offsets are allowed; offset 3 is the last
    // whole word of 5 bytes.
    EXPECT_EQ(a.GetWord(0), 0xA1B2);
    EXPECT_EQ(a.GetWord(3), 0xD4E5);
    EXPECT_EQ(a.GetLongWord(1), 0xB2C3D4E5u);
    ZRF8MEM none(nullptr);
    EXPECT_EQ(none.GetByte(0), 0);
    EXPECT_EQ(none.SetState(8), 0);
    EXPECT_FALSE(none.SetByte(0, 1, 8));
    // These calls have no result to compare; they only have to return without touching the null
    // image.
    none.Init(1, 16, 0, 0);
    none.FillData(0, 1, 0);
    EXPECT_EQ(MemUsageSize(nullptr), 0);
    EXPECT_EQ(MemCleanUnusedData(nullptr), 0);
}

// For types 0x100 and 0x1FF the first byte of each record is its length, and the walk ends at 0,
// 0xFF or the image's end. Type 6 finds its end from the header descriptors. Types 0 and 1 count
// as fully used, even when every byte is 0xFF.
TEST(TridyMem, UsedSizeAndCleaningByFreeSpaceType)
{
    struct Case {
        const char *name;
        TZRF8Mem mem;
        int32_t used;
        int32_t cleaned;
        // Null when the bytes after cleaning are not compared in the loop.
        const char *after;
    };
    TZRF8Mem chain256(MemFromHex("", 0x100));
    // 0x77 differs from the fill byte 0, so kept and cleaned bytes can be told apart. Length is
    // set by hand because assigning the array does not change it.
    chain256.Mem.assign(256, 0x77);
    chain256.Length = 256;
    chain256.Mem[0] = 5;
    chain256.Mem[5] = 0;
    const Case cases[] = {
        // First record of 5 bytes, chain ends at byte 5: used 5 + 3 rounded to 16.
        {"chain 256", chain256, 16, 256 - 5 - 3, nullptr},
        // Records 3 and 4 then 0xFF: end at 7; bytes 9.. get the fill byte 0xFF.
        {"chain FF", MemFromHex("03AAAA04BBBBBBFF 1122334455667788 99", 0x1FF), 16, 17 - 7 - 3,
         "03AAAA04BBBBBBFF 11FFFFFFFFFFFFFF FF"},
        // Chain running to the end: nothing free.
        {"chain full", MemFromHex("04000000 04000000", 0x100), 8, 0, "04000000 04000000"},
        {"plain", MemFromHex("0102030405", 0), 5, 0, "0102030405"},
        {"table", MemFromHex("FFFFFFFF", 1), 4, 0, "FFFFFFFF"},
        // Header type: descriptors at 8/9 .. 14/15; (0x14, 2) ends at 0x14 + 4 + 2 = 26.
        {"header",
         MemFromHex("0000000000000000 1402 0000 0000 0000 "
                    "0000000000000000 0000 99 99 99 99 99 99 "
                    "9999999999999999",
                    6),
         32, 40 - 26 - 1, nullptr},
        {"header short", MemFromHex("01020304", 6), 4, 0, "01020304"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleaning changes the image, so each case works on a copy and its used size is taken
        // first.
        TZRF8Mem m = c.mem;
        EXPECT_EQ(MemUsageSize(&m), c.used);
        EXPECT_EQ(MemCleanUnusedData(&m), c.cleaned);
        if (c.after) {
            EXPECT_EQ(m.Mem, HexBytes(c.after));
        }
    }
    TZRF8Mem m = chain256;
    MemCleanUnusedData(&m);
    EXPECT_EQ(m.Mem[6], 0x77); // the byte after the terminator is kept
    EXPECT_EQ(m.Mem[7], 0x00); // free space of type 0x100 is filled with 0
    EXPECT_EQ(m.Mem[255], 0x00);
}

TEST(TridyMem, HeaderSizeTakesLargestDescriptor)
{
    // Descriptors (s, c): (0x10, 0x41) ends 0x10 + 2*1 + 2 = 20; (0x30, 3) ends 0x38 = 56,
    // cut to the image (48); (0x0F, 9) does not count.
    TZRF8Mem m = MemFromHex("", 6);
    m.Mem.assign(48, 0);
    m.Length = 48;
    m.Mem[8] = 0x10;
    m.Mem[9] = 0x41;
    // Counted, this descriptor would end at 0x0F + 2*9 + 2 = 35 and beat 20, so the result 20
    // proves it is skipped.
    m.Mem[10] = 0x0F;
    m.Mem[11] = 9;
    EXPECT_EQ(MemHeaderSize(&m), 20);
    m.Mem[12] = 0x30;
    m.Mem[13] = 3;
    EXPECT_EQ(MemHeaderSize(&m), 48);
    m.Length = 20; // Length below the array limits the header
    EXPECT_EQ(MemHeaderSize(&m), 20);
}

TEST(TridyMem, CopyFromFollowsItsFlags)
{
    TZRF8Mem src = MemFromHex("0102030405060708", 0x100);
    src.MemType = 3;
    src.DataSize = 2;
    src.State = 8;
    src.ReadDate = 4.5;
    TZRF8Mem dst = MemFromHex("AAAA", 0);
    // With both flags off the target keeps its size and type, and only as many bytes as it holds
    // are copied: 2 of 8.
    ZRF8MEM(&dst).CopyFrom(&src, false, false);
    EXPECT_EQ(dst.Mem, HexBytes("0102"));
    EXPECT_EQ(dst.Length, 2);
    EXPECT_EQ(dst.DataAllocType, 0);
    // The last flag lets the target grow to the source's size, but the source's state 8 is still
    // not taken over.
    ZRF8MEM(&dst).CopyFrom(&src, false, true);
    EXPECT_EQ(dst.Mem, src.Mem);
    EXPECT_EQ(dst.State, 0);
    TZRF8Mem all;
    // The first flag copies the description along with the bytes, so an empty target needs no
    // resize flag.
    ZRF8MEM(&all).CopyFrom(&src, true, false);
    EXPECT_EQ(all.Mem, src.Mem);
    EXPECT_EQ(all.MemType, 3);
    EXPECT_EQ(all.DataSize, 2);
    EXPECT_EQ(all.DataAllocType, 0x100);
    EXPECT_EQ(all.State, 8);
    EXPECT_DOUBLE_EQ(all.ReadDate, 4.5);
    EXPECT_EQ(all.Length, 8);
}

TEST(TridyMem, FillDataUsesTypeFillOrCleansFreeSpace)
{
    TZRF8Mem m = MemFromHex("0102030405", 1);
    ZRF8MEM a(&m);
    // Fill value -1 means the type's own fill, 0xFF for type 1; bytes before the start offset
    // stay.
    a.FillData(3, -1, 0x10);
    EXPECT_EQ(m.Mem, HexBytes("010203FFFF"));
    EXPECT_EQ(m.State, 0x10);
    a.FillData(1, 0x20, -1);
    EXPECT_EQ(m.Mem, HexBytes("0120202020"));
    a.FillData(99, 0x20, -1); // beyond the end: nothing
    EXPECT_EQ(m.Mem.size(), 5u);
    TZRF8Mem c = MemFromHex("02AA00 9999999999", 0x1FF);
    // Start -1 cleans the free space instead: the chain ends at byte 2, byte 3 is kept, and the
    // rest gets the type's 0xFF rather than the 0 passed in.
    ZRF8MEM(&c).FillData(-1, 0, 8);
    EXPECT_EQ(c.Mem, HexBytes("02AA00 99FFFFFFFF"));
    EXPECT_EQ(c.State, 8);
}
