/*
 * Checks the state a newly constructed TZRF8Element starts in: one memory image already has its 32
 * bytes, another is still empty, and no objects hang on it yet.
 */
#include "core/Tridy.h"

#include <gtest/gtest.h>

TEST(TridyElement, CreateGivesDefaultImagesAndNoObjects)
{
    TZRF8Element e(nullptr, 1);
    EXPECT_EQ(e.EIOCode, EIOKind::Element);
    EXPECT_EQ(e.MemBase.Length, 32);
    EXPECT_EQ(e.MemBase.DataSize, 3);
    EXPECT_EQ(e.MemBase.Mem.size(), 32u);
    EXPECT_EQ(e.MemTx.DataAllocType, MemAlloc::FreeFF);
    EXPECT_EQ(e.MemType6.DataAllocType, MemAlloc::Header);
    EXPECT_TRUE(e.MemTx.Mem.empty());
    EXPECT_EQ(e.CMDIMode, -1);
    EXPECT_EQ(e.GetMemP(9), nullptr);
    EXPECT_EQ(e.Objects, nullptr);
    ASSERT_NE(e.CfgPlus, nullptr);
}
