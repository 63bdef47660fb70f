// Test entry for headless suites that draw on images: a QGuiApplication (offscreen) provides the
// fonts; no widgets. The run has a temporary folder of its own, which its tests must leave empty
// (TempFolderCheck.h).
#include <QGuiApplication>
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
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale::c());
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TTempFolderCheck(g_tempFolder));
    return RUN_ALL_TESTS();
}
