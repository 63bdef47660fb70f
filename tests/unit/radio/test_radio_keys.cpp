// Loading the radio key file: good file, missing file, a file others may read, malformed lines.
#include "radio/RadioKeys.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "unit/radio_keys_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Exercises the radio key reader through real files with chosen permissions and through text
// handed straight to a TRadioKeys object. LoadRadioKeys fills one key set for the whole process,
// read back through RadioKeys(), while ParseText fills just the object it is called on. The shared
// set outlives a test, so a test that ends with keys loaded clears it again. A refused load has to
// leave the set empty, and malformed text also yields its line number, counted from 1.
QString WriteKeyFile(const QTemporaryDir &dir, const QByteArray &text, mode_t mode, const char *name = "radio.keys")
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    // The mode a new file gets depends on the umask, so it is set explicitly; the permission cases
    // need exact bits such as 0604.
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return path;
}

QString MakeFifo(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("pipe.keys");
    // Mode 0600 keeps group and others out, so a refusal comes from the file type and not from the
    // permissions. Nobody opens the writing end, so a plain blocking open for reading would hang
    // here.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

QByteArray FixtureText()
{
    QFile f(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(RadioKeys, GoodFileLoadsEveryNamedKey)
{
    QTemporaryDir dir;
    const QString path = WriteKeyFile(dir, FixtureText(), 0600);
    // Starting at -1 shows that a successful load really writes 0.
    int line = -1;
    ASSERT_EQ(LoadRadioKeys(path, &line), RADIOKEYS_OK);
    EXPECT_EQ(line, 0);
    const TRadioKeys &k = RadioKeys();
    const std::vector<uint8_t> sys(k.Bytes(TRadioKey::SystemKey).begin(), k.Bytes(TRadioKey::SystemKey).end());
    EXPECT_EQ(sys, (std::vector<uint8_t>{0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96, 0xa5, 0xb4, 0xc3,
                                         0xd2, 0xe1, 0xf0}));
    EXPECT_EQ(k.Bytes(TRadioKey::SessionTail).size(), 6u);
    EXPECT_EQ(k.Bytes(TRadioKey::Whitening).size(), 16u);
    EXPECT_EQ(k.Value(TRadioKey::HashMask1), 0x5c);
    EXPECT_EQ(k.Value(TRadioKey::LetterOffset), 0x41);
    EXPECT_EQ(k.Value(TRadioKey::EraseGuard), 0x5ac3);
    EXPECT_EQ(k.Value(TRadioKey::ProjectPassMask), 0x4b1d);
    EXPECT_EQ(k.Value(TRadioKey::ProjectPassAddend), 0x1f2e);
    ClearRadioKeys();
    EXPECT_TRUE(RadioKeys().IsEmpty());
    EXPECT_EQ(RadioKeys().Value(TRadioKey::HashMask1), RADIO_NO_KEY);
}

TEST(RadioKeys, RefusedFilesLeaveNoKeys)
{
    QTemporaryDir dir;
    const QString good = WriteKeyFile(dir, FixtureText(), 0600, "good.keys");
    // 0604 and 0640 each add a single read bit to the accepted 0600, so others and group are
    // checked separately.
    struct Case {
        const char *name;
        QString path;
        int expected;
    } cases[] = {
        {"missing", dir.filePath("nothing-here.keys"), RADIOKEYS_NO_FILE},
        {"world readable", WriteKeyFile(dir, FixtureText(), 0604, "world.keys"), RADIOKEYS_OPEN_TO_OTHERS},
        {"group readable", WriteKeyFile(dir, FixtureText(), 0640, "group.keys"), RADIOKEYS_OPEN_TO_OTHERS},
        {"a folder", dir.path(), RADIOKEYS_UNREADABLE},
        {"a named pipe", MakeFifo(dir), RADIOKEYS_UNREADABLE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Keys must be in force before each refusal, otherwise the IsEmpty check below would pass
        // without proving anything.
        ASSERT_EQ(LoadRadioKeys(good), RADIOKEYS_OK);
        EXPECT_EQ(LoadRadioKeys(c.path), c.expected);
        EXPECT_TRUE(RadioKeys().IsEmpty()) << "a refused file must not leave the earlier keys in force";
        EXPECT_FALSE(RadioKeysResultTextPath(c.expected).isEmpty());
    }
}

TEST(RadioKeys, MalformedLinesAreRefusedWithTheirLineNumber)
{
    // Blank and comment lines count towards the line number, and a repeated name is reported at
    // its second occurrence, even when the case differs.
    struct Case {
        const char *name;
        const char *text;
        int line;
    } cases[] = {
        {"too short", "# keys\nsystem_key = 0f1e2d3c\n", 2},
        {"too long", "hash_mask1 = 5c5c\n", 1},
        {"odd digit count", "hash_mask1 = 5\n", 1},
        {"not hex", "\n\nhash_mask1 = zz\n", 3},
        {"blank inside a pair", "hash_mask1 = 5 c\n", 1},
        {"unknown name", "hash_mask3 = 5c\n", 1},
        {"no equals sign", "hash_mask1 5c\n", 1},
        {"empty name", " = 5c\n", 1},
        {"twice the same name", "hash_mask1 = 5c\nHASH_MASK1 = 5d\n", 2},
        {"trailing comment", "hash_mask1 = 5c # mask\n", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRadioKeys k;
        int line = -1;
        EXPECT_EQ(k.ParseText(QByteArray(c.text), &line), RADIOKEYS_MALFORMED);
        EXPECT_EQ(line, c.line);
        // One bad line discards the whole text: in the duplicate case the valid first line is
        // dropped too.
        EXPECT_TRUE(k.IsEmpty());
    }

    QTemporaryDir dir;
    int line = -1;
    EXPECT_EQ(LoadRadioKeys(WriteKeyFile(dir, "[Keys]\r\nhash_mask1 = 5c\r\nsystem_key = 00\r\n", 0600), &line),
              RADIOKEYS_MALFORMED);
    EXPECT_EQ(line, 3);
    EXPECT_TRUE(RadioKeys().IsEmpty());
}

TEST(RadioKeys, APartialFileLoadsWhatItHas)
{
    TRadioKeys k;
    // Names match in either case, and blanks or a tab around name and value are ignored.
    ASSERT_EQ(k.ParseText("; only the hash masks\n[Security]\nHash_Mask1=01\n\thash_mask2 = FF \n"), RADIOKEYS_OK);
    EXPECT_EQ(k.Value(TRadioKey::HashMask1), 0x01);
    EXPECT_EQ(k.Value(TRadioKey::HashMask2), 0xFF);
    EXPECT_FALSE(k.Has(TRadioKey::SystemKey));
    EXPECT_TRUE(k.Bytes(TRadioKey::SystemKey).empty());
}

TEST(RadioKeys, KeyFilePathComesFromTheSettingsElseTheDataFolder)
{
    QTemporaryDir dir;
    AppPaths::SetDataFolder(dir.path());
    TIniFile ini(dir.filePath("Fendral.ini"));
    EXPECT_EQ(RadioKeyFilePath(ini), dir.path() + "/radio.keys");
    // No radio.keys was written to this folder, so the fallback path leads to a missing file.
    EXPECT_EQ(LoadRadioKeysFromSettings(ini), RADIOKEYS_NO_FILE);

    const QString elsewhere = WriteKeyFile(dir, FixtureText(), 0600, "elsewhere.keys");
    ini.WriteString("security", "keyfile", elsewhere);
    EXPECT_EQ(RadioKeyFilePath(ini), elsewhere);
    EXPECT_EQ(LoadRadioKeysFromSettings(ini), RADIOKEYS_OK);
    EXPECT_TRUE(RadioKeys().Has(TRadioKey::SystemKey));
    ClearRadioKeys();
    // The data folder setting is process-wide, and the temporary folder it names disappears when
    // this test ends.
    AppPaths::SetDataFolder(QString());
}
