// Inputs that fuzzing found to break a decoder, kept as fixtures under tests/fuzz/regressions
// (the fuzz targets replay them too). Each test states the sound behaviour for its input.
#include "TestPrint.h"
#include "base/IniFile.h"
#include "model/InitRecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

namespace {

QString Finding(const char *target, const char *name)
{
    return QStringLiteral(FENDRAL_SOURCE_DIR "/tests/fuzz/regressions/") + target + '/' + name;
}

} // namespace

// A negative number beyond 64 bits of magnitude was negated before its range was checked.
TEST(FuzzFindings, IniIntegerOutOfRangeGivesTheDefault)
{
    {
        TIniFile ini(Finding("inifile", "negated-int64-min"));
        EXPECT_EQ(ini.ReadInteger("N", "v", 42), 42);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("n.ini");
    TIniFile ini(path);
    const struct {
        const char *text;
        int expected;
    } cases[] = {
        {"-9223372036854775808", 42}, {"-9223372036854775809", 42}, {"-18446744073709551615", 42},
        {"18446744073709551616", 42}, {"-2147483649", 42},          {"2147483648", 42},
        {"-2147483648", INT_MIN},     {"2147483647", INT_MAX},      {"-$80000000", INT_MIN},
    };
    for (const auto &c : cases) {
        ini.WriteString("N", "v", c.text);
        EXPECT_EQ(ini.ReadInteger("N", "v", 42), c.expected) << c.text;
    }
}

// A line before the first section that begins with U+FEFF (here after a blank line) came to
// stand first in the stored file, where it was taken for a byte-order mark: the line then read
// as a section.
TEST(FuzzFindings, IniLineBeginningWithByteOrderMarkStaysWhatItWas)
{
    QTemporaryDir dir;
    for (const char *name : {"mark-after-blank-line", "mark-after-blank-line-readable"}) {
        const QString path = dir.filePath(name);
        QFile::copy(Finding("inifile", name), path);
        QStringList sections, values;
        {
            TIniFile ini(path);
            sections = ini.ReadSections();
            for (const QString &s : sections)
                values << ini.ReadSectionValues(s);
            ASSERT_TRUE(ini.UpdateFile());
        }
        TIniFile again(path);
        EXPECT_EQ(again.ReadSections(), sections) << name;
        QStringList valuesAgain;
        for (const QString &s : sections)
            valuesAgain << again.ReadSectionValues(s);
        EXPECT_EQ(valuesAgain, values) << name;
    }
    TIniFile readable(dir.filePath("mark-after-blank-line-readable"));
    EXPECT_EQ(readable.ReadSections(), QStringList{"Real"});
    EXPECT_EQ(readable.ReadString("Real", "k", ""), "v");
}

// A record type of characters outside printable ASCII (their low bytes form ";" or control
// characters) was written back as another type or as a separator.
TEST(FuzzFindings, InitRecordTypesArePrintableAscii)
{
    TZRF8InitRec r;
    EXPECT_EQ(r.DecodeRec(QStringLiteral(";\u013B\u00B2S3;")), 0);
    EXPECT_EQ(r.DecodeRec(QStringLiteral(";D\u0001S3;")), 0);
    EXPECT_NE(r.DecodeRec(QStringLiteral(";DMS3=01;")), 0);
    QFile f(Finding("initrec", "type-of-wide-characters"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TZRF8InitRec text;
    text.InitDataStr = QString::fromUtf8(f.readAll());
    QString rec;
    for (int32_t i = 0; i < text.RecCount(); ++i) {
        ASSERT_TRUE(text.SearchRec(i, true, rec));
        if (text.recType == 0)
            continue;
        TZRF8InitRec again, back;
        ASSERT_NE(again.DecodeRec(rec), 0);
        ASSERT_NE(back.DecodeRec(again.EncodeRec(0)), 0);
        EXPECT_EQ(back.recType, again.recType);
    }
}
