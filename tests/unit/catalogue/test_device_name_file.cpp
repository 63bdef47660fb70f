/*
 * Checks the list of device names kept by ID: reading a text file, writing it sorted, merging it
 * with a second file and finding the default file. The list and the path of the loaded file are
 * shared by all calls, so a test clears the names before loading and again at its end.
 */
#include "catalogue/DeviceNameFile.h"
#include "base/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestPrint.h"

TEST(DeviceNames, LoadMergesSeparatorsSkipsBadLinesAndCutsLongNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("names.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12ABCD:Kitchen relay\n"
            "12abcd Kitchen relay\n"
            "000000=Zero\n"
            "XYZ123=Bad hex\n"
            "123456-Bad separator\n"
            "short\n"
            "0A0B0C\tOb\xc3\xbdvac\xc3\xad pokoj\n");
    f.write("0A0B0D=" + QByteArray(120, 'x') + "\n");
    // Closing writes the buffered text out, so the loader sees the whole file.
    f.close();
    ClearDeviceNames();
    // Eight lines give three names: 12ABCD occurs twice and counts once, and ID 0, bad hex, the
    // "-" separator and the short line are skipped.
    EXPECT_EQ(LoadDeviceNameFile(path), 3);
    EXPECT_EQ(GetDeviceNameOfID(0x12ABCD), "Kitchen relay");
    EXPECT_EQ(GetDeviceNameOfID(0x0A0B0C), QStringLiteral("Obývací pokoj"));
    EXPECT_EQ(GetDeviceNameOfID(0x0A0B0D).size(), 100);
    EXPECT_EQ(GetDeviceNameOfID(0), "");
    EXPECT_EQ(DeviceNameFilePath(), path);

    const QString out = dir.filePath("out.txt");
    EXPECT_EQ(SaveDeviceNameFile(out), 3);
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_TRUE(o.readAll().startsWith("0A0B0C=Ob\xc3\xbdvac\xc3\xad pokoj\n0A0B0D=xxx"));

    EXPECT_EQ(LoadDeviceNameFile(dir.filePath("missing.txt")), -1);
    // A failed load also forgets the path, so saving without a name has no target and returns -1.
    // A target that cannot be opened gives -2.
    EXPECT_EQ(DeviceNameFilePath(), "");
    EXPECT_EQ(SaveDeviceNameFile(), -1);
    EXPECT_EQ(SaveDeviceNameFile(dir.filePath("no/such/folder/x.txt")), -2);
    ClearDeviceNames();
}

TEST(DeviceNames, SyncLetsTheChosenSideWinAndWritesBoth)
{
    QTemporaryDir dir;
    const QString local = dir.filePath("local.txt"), ext = dir.filePath("ext.txt");
    auto write = [](const QString &p, const QByteArray &b) {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(b);
    };
    write(local, "000001=Local one\n000002=Only local\n");
    write(ext, "000001=External one\n000003=Only external\n");
    ClearDeviceNames();
    ASSERT_EQ(LoadDeviceNameFile(local), 2);
    // True lets the external file win for an ID that both have; names found on one side only are
    // kept.
    EXPECT_EQ(SyncDeviceNameFiles(ext, true), 1);
    EXPECT_EQ(GetDeviceNameOfID(1), "External one");
    EXPECT_EQ(GetDeviceNameOfID(2), "Only local");
    EXPECT_EQ(GetDeviceNameOfID(3), "Only external");
    QFile l(local);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(l.readAll(), "000001=External one\n000002=Only local\n000003=Only external\n");
    write(local, "000001=Local again\n");
    EXPECT_EQ(SyncDeviceNameFiles(ext, false), 1);
    // The list in memory still said "External one", so the sync must have read the local file
    // again.
    EXPECT_EQ(GetDeviceNameOfID(1), "Local again");
    EXPECT_EQ(SyncDeviceNameFiles(dir.filePath("none.txt"), true), 255);
    ClearDeviceNames();
}

TEST(DeviceNames, LocalMeansTheDataFolderFile)
{
    QTemporaryDir dir;
    AppPaths::SetDataFolder(dir.path());
    QFile f(dir.filePath("NameOfDeviceID.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ABCDEF=Hall\n");
    f.close();
    ClearDeviceNames();
    EXPECT_EQ(LoadDeviceNameFile("local"), 1);
    EXPECT_EQ(GetDeviceNameOfID(0xABCDEF), "Hall");
    EXPECT_EQ(DeviceNameFilePath(), dir.filePath("NameOfDeviceID.txt"));
    // The data folder is global and would otherwise point to a deleted directory.
    AppPaths::SetDataFolder(QString());
    ClearDeviceNames();
}
