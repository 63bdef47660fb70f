/*
 * Exercises the replaceable clock, prompt and shell opener that the program reaches through global
 * accessors. The clock and prompt tests install a local object and pass nullptr before it goes out
 * of scope, so the global never keeps a dangling pointer.
 */
#include "base/Services.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(Services, ManualClockMovesBothClocksTogether)
{
    TManualClock c(100, 1.0);
    SetClock(&c);
    // Half a day is 43200000 ms, so the day count goes from 1.0 to 1.5.
    c.advance(86400000u / 2);
    EXPECT_EQ(Clock().msec(), 100u + 43200000u);
    EXPECT_DOUBLE_EQ(Clock().now(), 1.5);
    SetClock(nullptr);
    EXPECT_NE(&Clock(), static_cast<TClock *>(&c));
}

TEST(Services, ScriptedPromptAnswersFromQueueThenDefault)
{
    TScriptedPrompt p;
    SetPrompt(&p);
    p.Queue(TPromptAnswer::No);
    EXPECT_EQ(Prompt().Ask(TPromptKind::Question, "Fendral", "Save?", TPromptAnswer::Yes), TPromptAnswer::No);
    EXPECT_EQ(Prompt().Ask(TPromptKind::Question, "Fendral", "Again?", TPromptAnswer::Yes), TPromptAnswer::Yes);
    ASSERT_EQ(p.Calls().size(), 2u);
    EXPECT_EQ(p.Calls()[0].text, "Save?");
    SetPrompt(nullptr);
}

TEST(Services, ShellOpenRefusesWithoutOpener)
{
    SetShellOpener(nullptr);
    EXPECT_FALSE(ShellOpen("https://example.invalid/"));
}

TEST(Services, SystemClockGivesLocalWallClockDays)
{
    TSystemClock c;
    for (int i = 0; i < 3; ++i) {
        const QDateTime local = QDateTime::currentDateTime();
        // Day 0 is 1899-12-30 and the fraction is the local time of day, so noon adds 0.5.
        const double expected =
            double(QDate(1899, 12, 30).daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
        EXPECT_NEAR(c.now(), expected, 2.0 / 86400.0);
    }
}
