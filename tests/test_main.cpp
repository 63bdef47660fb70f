// Test entry for headless suites: a QCoreApplication exists for code that needs an event loop.
// The run has a temporary folder of its own, which its tests must leave empty (TempFolderCheck.h).
#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "TempFolderCheck.h"

namespace {

// Made before the binary's other static objects: what one of them makes in the temporary folder
// lands in the run's own as well.
TTestTempFolder g_tempFolder __attribute__((init_priority(101)));

} // namespace

int main(int argc, char **argv)
{
    QLocale::setDefault(QLocale::c());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TTempFolderCheck(g_tempFolder));
    return RUN_ALL_TESTS();
}
