#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Clears the capabilities that let root pass file permissions (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) from the calling thread's effective set and restores them when it goes;
// for other users there is nothing to drop.
struct TDacOverrideDropped {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
    bool ok = true;
    TDacOverrideDropped()
    {
        if (::syscall(SYS_capget, &header, saved) != 0)
            return; // without the call there are no capabilities to pass permissions with
        __user_cap_data_struct less[2] = {saved[0], saved[1]};
        less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (less[0].effective == saved[0].effective)
            return;
        dropped = ::syscall(SYS_capset, &header, less) == 0;
        ok = dropped;
    }
    ~TDacOverrideDropped()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
    }
    TDacOverrideDropped(const TDacOverrideDropped &) = delete;
    TDacOverrideDropped &operator=(const TDacOverrideDropped &) = delete;
};

} // namespace

TEST(IniFile, ReadsClassicFileWithCaseInsensitiveNamesAndFirstEquals)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    WriteAll(path, "\xEF\xBB\xBF; settings\r\n"
                   "[AppSetup]\r\n"
                   "  Language = EN * \r\n"
                   "Template=DTemp=a=b\r\n"
                   "Empty=\r\n"
                   "no equals here\r\n"
                   "Language=second copy\r\n"
                   "[Okno]\n"
                   "Název=Žluťoučký kůň\n"
                   "[appsetup]\n"
                   "Late=1\n");
    TIniFile ini(path);
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"AppSetup", "Language", "EN *"},      // blanks around key and value dropped
        {"APPSETUP", "language", "EN *"},      // names compare without case
        {"AppSetup", "Template", "DTemp=a=b"}, // split at the first "="
        {"AppSetup", "Empty", ""},
        {"Okno", "Název", "Žluťoučký kůň"}, // UTF-8
        {"AppSetup", "Late", "1"},          // a repeated section adds to the first
        {"AppSetup", "no equals here", "-"},
        {"Missing", "Language", "-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
    EXPECT_EQ(ini.ReadSections(), QStringList({"AppSetup", "Okno"}));
    // Every key line in file order, the first copy of a key winning on reads.
    EXPECT_EQ(ini.ReadSection("appsetup"), QStringList({"Language", "Template", "Empty", "Language", "Late"}));
    EXPECT_EQ(ini.ReadSectionValues("AppSetup"),
              QStringList({"Language=EN *", "Template=DTemp=a=b", "Empty=", "Language=second copy", "Late=1"}));
    EXPECT_TRUE(ini.SectionExists("OKNO"));
    EXPECT_TRUE(ini.ValueExists("okno", "NÁZEV"));
    EXPECT_FALSE(ini.ValueExists("Okno", "Nothing"));
    EXPECT_FALSE(ini.Modified());
}

TEST(IniFile, NumbersAndBooleansReadLikeTheClassicReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("n.ini");
    WriteAll(path, "[N]\nDec=42\nNeg=-17\nHex=$1A\nHex0x=0x1a\nAllBits=$FFFFFFFF\nBig=4294967296\n"
                   "Text=abc\nTrue=true\nFloatDot=2.5\nFloatComma=2,5\nFloatBad=2.5x\nPlus=+8\nMin=-2147483648\n");
    TIniFile ini(path);
    struct Case {
        const char *key;
        int expected;
    } ints[] = {
        {"Dec", 42},  {"Neg", -17},    {"Hex", 26},      {"Hex0x", 26}, {"AllBits", -1},    {"Big", 99},
        {"Text", 99}, {"Missing", 99}, {"FloatDot", 99}, {"Plus", 8},   {"Min", INT32_MIN},
    };
    for (const Case &c : ints)
        EXPECT_EQ(ini.ReadInteger("N", c.key, 99), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("N", "Dec", false));
    EXPECT_FALSE(ini.ReadBool("N", "Missing", false));
    EXPECT_TRUE(ini.ReadBool("N", "True", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("N", "True", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "FloatDot", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "FloatComma", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "FloatBad", -1), -1);
}

TEST(IniFile, WritesKeepFirstWriteOrderAndSurviveReload)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.ini");
    {
        TIniFile ini(path);
        ini.WriteString("Window", "State", "0");
        ini.WriteInteger("Setup", "CFGI", -12);
        ini.WriteString("Window", "Width", "1000");
        ini.WriteString("WINDOW", "STATE", "1"); // same key: replaced in place, first spelling kept
        ini.WriteBool("Setup", "Flag", true);
        ini.WriteFloat("Setup", "Ratio", 0.1);
        ini.WriteString("Setup", "Line", "a\nb");    // stays on one line
        ini.WriteString(" Setup ", " Padded ", "p"); // names as they read back
        EXPECT_TRUE(ini.Modified());
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(ReadAll(path), QByteArray("[Window]\nState=1\nWidth=1000\n\n"
                                        "[Setup]\nCFGI=-12\nFlag=1\nRatio=0.1\nLine=a b\nPadded=p\n"));
    TIniFile again(path);
    EXPECT_EQ(again.ReadInteger("setup", "cfgi", 0), -12);
    EXPECT_TRUE(again.ReadBool("Setup", "Flag", false));
    EXPECT_DOUBLE_EQ(again.ReadFloat("Setup", "Ratio", 0), 0.1);
    EXPECT_EQ(again.ReadString("Setup", "Padded", "-"), "p");
}

TEST(IniFile, DeleteAndEraseAndCommentsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    WriteAll(path, "top line\n[A]\n; keep me\nx=1\ny=2\n[DeviceTemplates]\nDTemp0=a\nDTemp1=b\nDTemp2=c\n[B]\nz=3\n");
    {
        TIniFile ini(path);
        ini.DeleteKey("a", "X");
        ini.DeleteKey("A", "absent");
        ini.EraseSection("devicetemplates");
        ini.WriteString("DeviceTemplates", "DTemp0", "a");
        ini.WriteString("DeviceTemplates", "DTemp1", "c");
        // Dropped without UpdateFile: the destructor stores the changes.
    }
    EXPECT_EQ(ReadAll(path), QByteArray("top line\n[A]\n; keep me\ny=2\n\n[B]\nz=3\n\n"
                                        "[DeviceTemplates]\nDTemp0=a\nDTemp1=c\n"));
    TIniFile again(path);
    EXPECT_EQ(again.ReadSectionValues("DeviceTemplates"), QStringList({"DTemp0=a", "DTemp1=c"}));
}

TEST(IniFile, SaveReplacesAtomicallyAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    WriteAll(path, "[A]\nx=1\n");
    {
        // A folder that does not exist: the save fails and says so.
        TIniFile ini(dir.filePath("missing/folder/s.ini"));
        ini.WriteString("A", "x", "2");
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_FALSE(ini.LastError().isEmpty());
        EXPECT_TRUE(ini.Modified());
    }
    {
        // A read-only folder: nothing can be written beside the file, the old file stays whole.
        TIniFile ini(path);
        ini.WriteString("A", "x", "2");
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        bool saved = true;
        {
            TDacOverrideDropped asUser; // else root passes the folder's permissions
            ASSERT_TRUE(asUser.ok);
            saved = ini.UpdateFile();
        }
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadAll(path), QByteArray("[A]\nx=1\n"));
        EXPECT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(ReadAll(path), QByteArray("[A]\nx=2\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"s.ini"}));
}

TEST(IniFile, UnreadableFileIsNotOverwritten)
{
    // Root reads a file without read permission through its capabilities; this thread gives
    // them up while it works (capabilities are per thread), so the file is unreadable for it
    // as for anyone else, and takes them back at the end.
    TDacOverrideDropped asUser;
    ASSERT_TRUE(asUser.ok) << "the file-permission capabilities could not be dropped";
    QTemporaryDir dir;
    const QString path = dir.filePath("u.ini");
    WriteAll(path, "[A]\nx=1\n");
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("A", "x", "-"), "-");
        ini.WriteString("A", "y", "2");
        EXPECT_FALSE(ini.UpdateFile());
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadAll(path), QByteArray("[A]\nx=1\n"));
}
