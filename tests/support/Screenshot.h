// Saving a window's picture for the documentation from the test that drew it.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// With FENDRAL_SCREENSHOTS set the window is saved there under that file name.
inline void SaveShot(QWidget &w, const char *file)
{
    const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
    if (shots.isEmpty())
        return;
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(shots + QLatin1Char('/') + QLatin1String(file)));
}
