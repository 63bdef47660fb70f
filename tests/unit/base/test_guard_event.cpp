// The one exception guard: a failing call is logged under its caller's category with the event's
// name and the exception's text, reported as false, and does not keep the next call from running.
#include "base/GuardEvent.h"
#include "LogCapture.h"
#include "TestPrint.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcGuardTest, "fendral.test.guard")

} // namespace

TEST(GuardEvent, LogsWhatFailedAndLetsTheNextCallRun)
{
    struct Case {
        const char *name;
        std::function<void()> fn;
        bool clean;
        QString logged; // empty: nothing logged
    };
    const Case cases[] = {
        {"OnChange", [] {}, true, QString()},
        {"OnChange", [] { throw std::runtime_error("handler failed"); }, false, "OnChange failed: handler failed"},
        {"DrvRxProcess", [] { throw std::bad_alloc(); }, false, "DrvRxProcess failed: std::bad_alloc"},
        {"engine tick", [] { throw 42; }, false, "engine tick failed: unknown exception"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged.toStdString());
        TLogCapture log;
        int calls = 0;
        EXPECT_EQ(GuardEvent(lcGuardTest(), c.name,
                             [&] {
                                 ++calls;
                                 c.fn();
                             }),
                  c.clean);
        // The same guard runs the next call as usual.
        EXPECT_TRUE(GuardEvent(lcGuardTest(), c.name, [&] { ++calls; }));
        EXPECT_EQ(calls, 2);
        const auto lines = log.Lines();
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].type, QtWarningMsg);
            EXPECT_EQ(lines[0].category, QStringLiteral("fendral.test.guard"));
            EXPECT_EQ(lines[0].text, c.logged);
        }
    }
}

TEST(GuardEvent, ASwitchedOffCategoryStaysQuietButStillGuards)
{
    QLoggingCategory::setFilterRules(QStringLiteral("fendral.test.guard.warning=false"));
    TLogCapture log;
    EXPECT_FALSE(GuardEvent(lcGuardTest(), "OnData", [] { throw std::runtime_error("x"); }));
    EXPECT_TRUE(log.Lines().empty());
    QLoggingCategory::setFilterRules(QString());
}
