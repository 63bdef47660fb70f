// The DALI diagnostics tab's command word: a power reset alone, or the test, timer and clearing
// choices combined with the "something set" bit; the lists' rows parse to their leading digits.
#include "devices/dali/DaliDiagCmd.h"

#include <gtest/gtest.h>

TEST(DaliDiagCmd, WordsOfTheChoices)
{
    struct Case {
        uint32_t reset, test, tim, clear, word;
    };
    const Case cases[] = {
        {0, 0xB, 0xF, 0xFF, 0xD1FBFFB1u}, // the lists' defaults
        {0, 0, 0, 0, 0xD10000B0u},        // nothing set: no added bit
        {0, 0, 0, 0x01, 0xD10001B1u},        {0, 0, 0x1, 0, 0xD11000B1u},
        {0x0100, 0xB, 0xF, 0xFF, 0x0100B2u}, // a reset takes the word alone
        {0xFF00, 0, 0, 0, 0xFF00B2u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DaliDiagCmdWord(c.reset, c.test, c.tim, c.clear), c.word) << std::hex << c.word;
}

TEST(DaliDiagCmd, RowsAndDefaults)
{
    const auto &reset = DaliDiagChoices(TDaliDiagList::PowerReset);
    EXPECT_EQ(reset[size_t(DaliDiagDefaultRow(TDaliDiagList::PowerReset))].Text, QStringLiteral("0000 No Reset"));
    EXPECT_EQ(reset.back().Value, 0xFF00u);
    EXPECT_EQ(DaliDiagChoices(TDaliDiagList::Test)[size_t(DaliDiagDefaultRow(TDaliDiagList::Test))].Value, 0xBu);
    EXPECT_EQ(DaliDiagChoices(TDaliDiagList::Tim9Pa2)[size_t(DaliDiagDefaultRow(TDaliDiagList::Tim9Pa2))].Text,
              QStringLiteral("F SetPA2+Meas"));
    EXPECT_EQ(DaliDiagChoices(TDaliDiagList::Clear)[size_t(DaliDiagDefaultRow(TDaliDiagList::Clear))].Value, 0xFFu);
    EXPECT_EQ(DaliDiagRowValue(QStringLiteral("zz -"), 2), 0u);
}
