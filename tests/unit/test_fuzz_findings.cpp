// Inputs that fuzzing found to break a decoder, kept as fixtures under tests/fuzz/regressions
// (the fuzz targets replay them too). Each test states the sound behaviour for its input.
#include "TestPrint.h"
#include "core/IniFile.h"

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
