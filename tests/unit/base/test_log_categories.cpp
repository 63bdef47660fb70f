// The program's log categories: one registry, debug off until a rule switches it on.
#include "base/LogCategories.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Order matters here. Filter rules are process-wide, so the loop has to see the categories before
// the test applies its own rules.
TEST(LogCategories, EveryLayerIsRegisteredWithDebugOffAndRulesSwitchItOn)
{
    std::set<std::string> names;
    for (const TLogCategoryEntry &c : LogCategories()) {
        const QLoggingCategory &cat = c.category();
        const std::string name = cat.categoryName();
        // Searching backwards from position 0 can only match at index 0, so this is a starts-with
        // test.
        EXPECT_EQ(name.rfind("fendral.", 0), 0u) << name;
        EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
        EXPECT_FALSE(cat.isDebugEnabled()) << name;
        EXPECT_TRUE(cat.isInfoEnabled() && cat.isWarningEnabled()) << name;
    }
    for (const char *layer : {"model", "catalogue", "link", "radio", "messages", "engine", "project", "app", "ui"})
        EXPECT_TRUE(names.count(std::string("fendral.") + layer)) << layer;

    // Both separators of the settings' one-line form; an empty text changes nothing.
    ApplyLogRules(QStringLiteral("fendral.link.debug=true;fendral.ui.info=false\nfendral.radio.debug=true"));
    EXPECT_TRUE(lcLink().isDebugEnabled());
    EXPECT_TRUE(lcRadio().isDebugEnabled());
    EXPECT_FALSE(lcUi().isInfoEnabled());
    EXPECT_FALSE(lcEngine().isDebugEnabled());
    ApplyLogRules(QString());
    EXPECT_TRUE(lcLink().isDebugEnabled());
    // Unlike the empty text above, this replaces the rules with none, so link debug falls back to
    // off and ui info to on. Without it the rules would leak into later tests in the process.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(lcLink().isDebugEnabled());
    EXPECT_TRUE(lcUi().isInfoEnabled());
}
