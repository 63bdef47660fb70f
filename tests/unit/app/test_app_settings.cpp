// The settings file of the program: its defaults on a first start, the round trip of every
// value, the lists that shrink, the window kept on the desktop and the recent-files order.
#include "app/AppSettings.h"
#include "base/IniFile.h"
#include "base/SecretHash.h"
#include "model/AppSetup.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("Fendral.ini");
        TAppSettings::RandomCFGI = [] { return -77; };
    }
    void TearDown() override
    {
        TAppSettings::RandomCFGI = [] { return -1; };
    }
    void Write(const QByteArray &text)
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TAppSettings Load()
    {
        TIniFile ini(path_);
        TAppSettings s;
        s.Load(ini);
        return s;
    }

    QTemporaryDir dir_;
    QString path_;
};

TEST_F(AppSettingsTest, FirstStartGivesTheDefaults)
{
    const TAppSettings s = Load();
    EXPECT_EQ(s.WindowState, WINDOW_STATE_NORMAL);
    EXPECT_EQ(s.WindowRect, QRect(20, 20, 1000, 520));
    EXPECT_EQ(s.ComDrvSetup, QStringLiteral("COM 99"));
    EXPECT_TRUE(s.ComDrvSetupHistory.isEmpty());
    EXPECT_EQ(s.CFGI, -77); // drawn, and kept by the next save
    EXPECT_EQ(s.InfoGrid, (std::array<int, 12>{70, 54, 59, 141, 260, 179, 80, 44, 44, 110, 58, 245}));
    EXPECT_EQ(s.SearchGrid, (std::array<int, 6>{70, 54, 100, 280, 260, 80}));
    EXPECT_EQ(s.LogGrid, (std::array<int, 9>{30, 60, 60, 50, 60, 160, 30, 30, 120}));
    EXPECT_EQ(s.ProjectTreeWidth, 210);
    EXPECT_EQ(s.RightTreeWidth, 210);
    EXPECT_TRUE(s.Language.isEmpty());
    EXPECT_TRUE(s.DeviceTemplates.isEmpty());
    for (const QString &r : s.RecentFiles)
        EXPECT_TRUE(r.isEmpty());

    TIniFile ini(path_);
    s.Save(ini);
    ASSERT_TRUE(ini.UpdateFile());
    TAppSettings::RandomCFGI = [] { return -5; };
    EXPECT_EQ(Load().CFGI, -77);
}

TEST_F(AppSettingsTest, OlderFilesAndOddValues)
{
    struct Case {
        const char *text;
        QString setup;
        int32_t cfgi;
        int state;
        QRect rect;
    };
    const Case cases[] = {
        // The port number of old files, the CFGI of its old place.
        {"[Setup]\nComPort=4\n[LogCFG]\nCFGI=33\n", "COM 4", 33, 0, QRect(20, 20, 1000, 520)},
        // The new key wins over both.
        {"[Setup]\nComDrvSetup=TCP 10.0.0.5:9600\nComPort=4\nCFGI=-12\n[LogCFG]\nCFGI=33\n", "TCP 10.0.0.5:9600", -12,
         0, QRect(20, 20, 1000, 520)},
        // Text where numbers belong gives the defaults.
        {"[Window]\nState=x\nWidth=wide\nLeft=5\n", "COM 99", -77, 0, QRect(5, 20, 1000, 520)},
        // A minimized window keeps the size saved before; an unknown state is normal.
        {"[Window]\nState=2\nWidth=800\n", "COM 99", -77, 2, QRect(20, 20, 1000, 520)},
        {"[Window]\nState=7\nWidth=800\nHeight=600\n", "COM 99", -77, 0, QRect(20, 20, 800, 600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        const TAppSettings s = Load();
        EXPECT_EQ(s.ComDrvSetup, c.setup);
        EXPECT_EQ(s.CFGI, c.cfgi);
        EXPECT_EQ(s.WindowState, c.state);
        EXPECT_EQ(s.WindowRect, c.rect);
    }
}

TEST_F(AppSettingsTest, EveryValueSurvivesTheRoundTrip)
{
    TAppSettings a;
    a.Language = "EN *";
    a.AccessToInternet = "NO";
    a.WindowRect = QRect(11, 12, 913, 614);
    a.RecentFiles[0] = "/home/a/Dům.k5c";
    a.RecentFiles[9] = "/home/a/old.k5c";
    a.InfoGrid[11] = 99;
    a.SearchGrid[2] = 98;
    a.VazbyGrid[4] = 97;
    a.VazbyZpetGrid[5] = 96;
    a.LogGrid[8] = 95;
    a.ProjectTreeWidth = 250;
    a.RightTreeWidth = 260;
    a.ComDrvSetup = "TCP 127.0.0.1:9500";
    a.ComDrvSetupHistory = QStringList{"TCP 127.0.0.1:9500", "COM /dev/ttyUSB0"};
    a.CFGI = 42;
    a.FlashingCfg = "0AC10003,05DC0301";
    a.DeviceTemplates = QStringList{"T1=DM0S3$2B", "second"};
    {
        TIniFile ini(path_);
        a.Save(ini);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const TAppSettings b = Load();
    EXPECT_EQ(b.Language, a.Language);
    EXPECT_EQ(b.AccessToInternet, a.AccessToInternet);
    EXPECT_EQ(b.WindowRect, a.WindowRect);
    EXPECT_EQ(b.RecentFiles, a.RecentFiles);
    EXPECT_EQ(b.InfoGrid, a.InfoGrid);
    EXPECT_EQ(b.SearchGrid, a.SearchGrid);
    EXPECT_EQ(b.VazbyGrid, a.VazbyGrid);
    EXPECT_EQ(b.VazbyZpetGrid, a.VazbyZpetGrid);
    EXPECT_EQ(b.LogGrid, a.LogGrid);
    EXPECT_EQ(b.ProjectTreeWidth, 250);
    EXPECT_EQ(b.RightTreeWidth, 260);
    EXPECT_EQ(b.ComDrvSetup, a.ComDrvSetup);
    EXPECT_EQ(b.ComDrvSetupHistory, a.ComDrvSetupHistory);
    EXPECT_EQ(b.CFGI, 42);
    EXPECT_EQ(b.FlashingCfg, a.FlashingCfg);
    // A template whose text holds "=" keeps all of it.
    EXPECT_EQ(b.DeviceTemplates, a.DeviceTemplates);
}

// Deleted templates must not come back: the section is written anew each time, and every line
// of it counts, whatever its key.
TEST_F(AppSettingsTest, DeviceTemplatesThatWereDeletedStayDeleted)
{
    Write("[DeviceTemplates]\nMine=hand written\n");
    TAppSettings s = Load();
    ASSERT_EQ(s.DeviceTemplates, QStringList{"hand written"});
    s.DeviceTemplates = QStringList{"a", "b", "c"};
    {
        TIniFile ini(path_);
        s.Save(ini);
    }
    s.DeviceTemplates.removeAt(1);
    {
        TIniFile ini(path_);
        s.Save(ini);
    }
    EXPECT_EQ(Load().DeviceTemplates, (QStringList{"a", "c"}));
}

TEST(KeepWindowOnScreen, Table)
{
    const QRect desktop(0, 0, 1366, 768), screen(0, 0, 1366, 768);
    struct Case {
        QRect in, out;
    };
    const Case cases[] = {
        {{20, 20, 1000, 520}, {20, 20, 1000, 520}},
        // Beyond the right edge: centred horizontally.
        {{2000, 20, 1000, 520}, {183, 20, 1000, 520}},
        // Wider and taller than the screen: cut and centred.
        {{0, 0, 1600, 900}, {0, 0, 1366, 768}},
        // Bottom edge beyond the desktop only.
        {{10, 500, 1000, 520}, {10, 124, 1000, 520}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeepWindowOnScreen(c.in, desktop, screen), c.out);
}

TEST(RecentFiles, NewestFirstOldestDropped)
{
    TAppSettings s;
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(s.RecentFilesUpdate(QStringLiteral("/p/%1.k5c").arg(i)));
    EXPECT_EQ(s.RecentFiles[0], "/p/3.k5c");
    EXPECT_EQ(s.RecentFiles[2], "/p/1.k5c");
    // The file at position 3 moves to the front in its new letter case; the others shift down.
    EXPECT_TRUE(s.RecentFilesUpdate("/P/1.K5C"));
    EXPECT_EQ(s.RecentFiles[0], "/P/1.K5C");
    EXPECT_EQ(s.RecentFiles[1], "/p/3.k5c");
    EXPECT_EQ(s.RecentFiles[2], "/p/2.k5c");
    EXPECT_TRUE(s.RecentFiles[3].isEmpty());
    // The newest again: nothing changes.
    EXPECT_FALSE(s.RecentFilesUpdate("/p/1.k5c"));
    EXPECT_FALSE(s.RecentFilesUpdate(QString()));
    // An eleventh file drops the oldest.
    for (int i = 4; i <= 11; ++i)
        s.RecentFilesUpdate(QStringLiteral("/p/%1.k5c").arg(i));
    EXPECT_EQ(s.RecentFiles[0], "/p/11.k5c");
    EXPECT_EQ(s.RecentFiles[9], "/p/3.k5c");
    for (const QString &r : s.RecentFiles)
        EXPECT_NE(r, "/p/2.k5c");
}

TEST(ServiceSettings, FreshInstallationGetsItsValuesIntoTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Fendral.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A changed password stays; the missing keys get the installation's values.
        f.write("[Service]\nPassword=Other1\n");
    }
    {
        TIniFile ini(path);
        ServiceSettingsLoad(ini);
        EXPECT_TRUE(ServiceSecrets.IsServicePassword("Other1"));
        EXPECT_FALSE(ServiceSecrets.IsServicePassword("QZJ7"));
        EXPECT_EQ(ServiceSecrets.CodeOf("jq"), TServiceCode::FWViewOnly);
        EXPECT_EQ(ServiceSecrets.CodeOf("zephodantix"), TServiceCode::NoService);
    }
    // The file holds the values the program starts with (those of the installation's fixture)
    // and the changed password, none of them in the clear: each is a salted hash of its word.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(raw.readAll());
    TIniFile written(path);
    TIniFile fixture(QStringLiteral(FENDRAL_FIXTURES "/service.ini"));
    const QStringList keys = fixture.ReadSection("Service");
    ASSERT_EQ(keys.size(), 9);
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QString clear = key == "Password" ? QStringLiteral("Other1") : fixture.ReadString("Service", key, "");
        const QString stored = written.ReadString("Service", key, "");
        EXPECT_TRUE(IsSecretHash(stored));
        EXPECT_FALSE(content.contains("=" + clear, Qt::CaseInsensitive));
        EXPECT_TRUE(SecretMatches(stored, key == "Password" ? clear : clear.toUpper()));
    }
    // Read again, the file stays as it is and answers the same.
    {
        TIniFile again(path);
        ServiceSettingsLoad(again);
        EXPECT_FALSE(again.Modified());
    }
    EXPECT_TRUE(ServiceSecrets.IsServicePassword("Other1"));
    EXPECT_FALSE(ServiceSecrets.IsServicePassword("other1"));
    EXPECT_EQ(ServiceSecrets.CodeOf("Jq"), TServiceCode::FWViewOnly);
}

// A settings file of an earlier version holds the password and the code words in the clear: it
// goes on working, and its values are replaced by their hashes when it is read.
TEST(ServiceSettings, AnOlderFileWithClearValuesWorksAndIsMigrated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Fendral.ini");
    const QByteArray older = "[AppSetup]\nLanguage=EN\n[Service]\nPassword=Xq4r\nFWViewOnly=fwo\nDeveloper=DEVW\n"
                             "DaliBeta=DALW\nRfChart=RFW\nPartner=PARW\nNoService=NOSW\nShowFolders=FOLW\n"
                             "ShowPangrams=PANW\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    // Read as it stands (no migration), the clear values still answer.
    {
        TIniFile ini(path);
        TServiceSecrets s;
        s.LoadFromIni(ini);
        EXPECT_TRUE(s.IsServicePassword("Xq4r"));
        EXPECT_FALSE(s.IsServicePassword("xq4r"));
        EXPECT_EQ(s.CodeOf("devw"), TServiceCode::Developer);
        EXPECT_EQ(s.CodeOf("FWO"), TServiceCode::FWViewOnly);
    }
    {
        TIniFile ini(path);
        ServiceSettingsLoad(ini);
        EXPECT_TRUE(ServiceSecrets.IsServicePassword("Xq4r"));
        EXPECT_FALSE(ServiceSecrets.IsServicePassword("QZJ7"));
        EXPECT_EQ(ServiceSecrets.CodeOf("devw"), TServiceCode::Developer);
        EXPECT_EQ(ServiceSecrets.CodeOf("panw"), TServiceCode::ShowPangrams);
        EXPECT_EQ(ServiceSecrets.CodeOf("Xq4r"), TServiceCode::None);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(content.contains("Language=EN")); // the rest of the file stays
    for (const char *clear : {"Xq4r", "fwo", "DEVW", "DALW", "RFW", "PARW", "NOSW", "FOLW", "PANW"})
        EXPECT_FALSE(content.contains(QStringLiteral("=") + QLatin1String(clear), Qt::CaseInsensitive)) << clear;
    TIniFile migrated(path);
    EXPECT_TRUE(IsSecretHash(migrated.ReadString("Service", "Password", "")));
    // Two hashes of one word differ by their salt.
    EXPECT_NE(SecretHash("Xq4r"), SecretHash("Xq4r"));
    EXPECT_FALSE(SecretMatches(migrated.ReadString("Service", "Password", ""), ""));
}

} // namespace
