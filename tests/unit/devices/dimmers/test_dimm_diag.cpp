// The power dimmers' diagnostic grid filled from the configuration memory: which word lands in
// which row, the status check list, the "not read" mark, the set-up of the first refresh and a
// refresh that writes only what changed.
#include "devices/dimmers/DimmDiag.h"
#include "devices/dimmers/DimmElement.h"
#include "model/Memory.h"

#include <gtest/gtest.h>

namespace {

// A dimmer whose configuration memory holds the given little- or big-endian words.
std::unique_ptr<TZRF8ElementDimm1> WithWords(const std::vector<uint16_t> &words, bool littleEndian, int32_t state)
{
    auto e = std::make_unique<TZRF8ElementDimm1>();
    for (uint16_t w : words) {
        const uint8_t lo = uint8_t(w), hi = uint8_t(w >> 8);
        e->MemConfig.Mem.push_back(littleEndian ? lo : hi);
        e->MemConfig.Mem.push_back(littleEndian ? hi : lo);
    }
    e->MemConfig.Length = int32_t(e->MemConfig.Mem.size());
    e->MemConfig.State = state;
    return e;
}

TEST(DimmDiag, SixteenWordsFillRowsAndTheStatusListOnce)
{
    std::vector<uint16_t> words(16, 0);
    words[4] = 2482;   // chip temperature: 2482 x 10000 / 24823 - 224 = 775 °C
    words[5] = 0x8011; // status: OVERHEAT1, ZKRAT, ERR
    words[15] = 0x2A3; // firmware 42,3
    auto e = WithWords(words, true, MemState::Read);
    TDimmDiagGrid grid;
    DimmDiagGridUpdate16(e.get(), grid);
    EXPECT_EQ(grid.Tag, TDimmDiagGrid::SetUpTag);
    EXPECT_EQ(grid.ColWidths, (std::array<int32_t, 5>{50, 50, 120, 120, 300}));
    EXPECT_TRUE(grid.CheckListVisible);
    // Word n in row n + 1: its byte offset, the raw word, the name and value.
    EXPECT_EQ(grid.Cells[5][0], QStringLiteral("0x08"));
    EXPECT_EQ(grid.Cells[5][1], QStringLiteral("0x09B2"));
    EXPECT_EQ(grid.Cells[5][2], QStringLiteral("TMP_CHIP"));
    EXPECT_EQ(grid.Cells[5][3], QStringLiteral("775 \u00B0C"));
    EXPECT_EQ(grid.Cells[16][2], QStringLiteral("Verze FW"));
    EXPECT_EQ(grid.Cells[16][3], QStringLiteral("42,3"));
    for (int32_t j = 0; j < 16; ++j)
        EXPECT_EQ(grid.Checks[size_t(j)], j == 0 || j == 4 || j == 15) << j;
    EXPECT_EQ(DimmDiagCheckItems().size(), 16);

    // Nothing new: no cell written. One word changed: its raw and value cells only.
    DimmDiagGridUpdate16(e.get(), grid);
    EXPECT_EQ(grid.Written, 0);
    e->MemConfig.Mem[8] = 0x00; // word 4 = 0x0900
    DimmDiagGridUpdate16(e.get(), grid);
    EXPECT_EQ(grid.Written, 2);
    EXPECT_EQ(grid.Cells[5][3], QStringLiteral("704 \u00B0C"));
    // A memory asked for again marks every address as not read.
    e->MemConfig.State = MemState::ReadRequested;
    DimmDiagGridUpdate16(e.get(), grid);
    EXPECT_EQ(grid.Written, 16);
    EXPECT_EQ(grid.Cells[1][0], QStringLiteral("0x00 ?"));
}

TEST(DimmDiag, FourWordsHideTheStatusListAndShortMemoriesFillNothing)
{
    auto e = WithWords({0x0FFF, 0, 0, 0}, false, MemState::Read);
    TDimmDiagGrid grid;
    DimmDiagGridUpdate4(e.get(), grid);
    EXPECT_EQ(grid.ColWidths, (std::array<int32_t, 5>{50, 50, 120, 200, 300}));
    EXPECT_FALSE(grid.CheckListVisible);
    EXPECT_EQ(grid.Cells[1][2], QStringLiteral("VDD"));
    EXPECT_EQ(grid.Cells[1][3], QStringLiteral("3,7 V")); // 4095 x 3750 / 4095 mV
    EXPECT_TRUE(grid.Cells[5][0].isEmpty());

    TDimmDiagGrid none;
    DimmDiagGridUpdate16(e.get(), none); // 8 bytes are too few for 16 words
    EXPECT_NE(none.Tag, TDimmDiagGrid::SetUpTag);
    EXPECT_TRUE(none.Cells[1][0].isEmpty());
    DimmDiagGridUpdate4(nullptr, none);
    EXPECT_EQ(none.Written, 0);
    auto shortMem = WithWords({1, 2, 3}, false, MemState::Read);
    DimmDiagGridUpdate4(shortMem.get(), none);
    EXPECT_TRUE(none.Cells[1][0].isEmpty());
}

} // namespace
