// Modules loaded on first use: a symbol found once is found again without a second load; a file
// that is not there or a symbol the module lacks gives nothing and the loader's reason.
#include "base/OnDemandModule.h"

#include <QLibraryInfo>

#include <gtest/gtest.h>

TEST(OnDemandModule, FoundOnceAndAgainOrToldWhyNot)
{
    // Qt's core library stands for a module: it is where every machine with the program has it.
    const QString core = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    QString error;
    const QFunctionPointer first = OnDemandSymbol(core, "qVersion", error);
    ASSERT_NE(first, nullptr) << error.toStdString();
    EXPECT_EQ(OnDemandSymbol(core, "qVersion", error), first);

    error.clear();
    EXPECT_EQ(OnDemandSymbol(core, "FendralNoSuchSymbol", error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("FendralNoSuchSymbol")) && error.contains(core)) << error.toStdString();

    const QString missing = QStringLiteral("/nonexistent/fendral_nothing.so");
    error.clear();
    EXPECT_EQ(OnDemandSymbol(missing, "anything", error), nullptr);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
}
