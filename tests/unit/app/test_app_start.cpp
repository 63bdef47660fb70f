#include "app/AppStart.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {

void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray LanguageFile(const char *code)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language Code=\"") + code + "\"><Which>" + code +
           "</Which></Language>\n";
}

// A program folder with the given language files, a developer folder and a settings file path.
class StartLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders_.programFolder = dir_.filePath("prog");
        folders_.developerFolder = dir_.filePath("dev");
        QDir().mkpath(folders_.programFolder);
        QDir().mkpath(folders_.developerFolder);
        QDir().mkpath(dir_.filePath("data"));
        ini_ = dir_.filePath("data/Fendral.ini");
        SetPrompt(&prompt_);
    }
    void TearDown() override
    {
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
    }
    void AddLanguage(const char *code, const char *ext = ".lng")
    {
        const QString folder = QString(ext) == ".lng" ? folders_.programFolder : folders_.developerFolder;
        WriteFile(folder + '/' + code + ext, LanguageFile(code));
    }
    void SetIniLanguage(const QString &value)
    {
        TIniFile ini(ini_);
        ini.WriteString("AppSetup", "Language", value);
        ASSERT_TRUE(ini.UpdateFile());
    }
    QString Loaded() const { return LngText("Which"); }

    QTemporaryDir dir_;
    TLngFolders folders_;
    QString ini_;
    TScriptedPrompt prompt_;
};

} // namespace

TEST(LngCode, TextAndNumber)
{
    struct Case {
        const char *text;
        uint32_t code;
        const char *back;
    } cases[] = {
        {"CZ", 0x435A, "CZ"},     {"en", 0x454E, "EN"},    {"EN *", 0x100454E, "EN"}, // as the settings file writes the developer variant
        {"EN*", 0x100454E, "EN"}, {"*EN", 0, ""}, // "*" before the 3rd character does not count
        {"E*", 0x45, "E"},        {"DE-AT", 0x4445, "DE"}, {"ABCDE", 0x41424344, "ABCD"}, {"", 0, ""}, {" EN", 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LngCodeFromText(c.text), c.code) << c.text;
        EXPECT_EQ(LngCodeToText(c.code), c.back) << c.text;
    }
    EXPECT_EQ(LngCodeToText(0x656E), "EN"); // lower-case bytes come back upper-cased
}

TEST(LngCode, ArgumentContainingLanguage)
{
    struct Case {
        QStringList args;
        bool found;
        uint32_t code;
    } cases[] = {
        {{"project.k5c", "language=CZ"}, true, LNG_CODE_CZ},
        {{"--language=en"}, true, LNG_CODE_EN},             // the text after "language="
        {{"language=EN*", "language=CZ"}, true, 0x100454E}, // the first one decides
        {{"language="}, true, 0},
        {{"", "language=CZ"}, false, 0}, // the scan stops at an empty argument
        {{"lang=CZ"}, false, 0},
        {{}, false, 0},
    };
    for (const Case &c : cases) {
        bool found = !c.found;
        EXPECT_EQ(LngCodeFromArgs(c.args, found), c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(found, c.found) << c.args.join(' ').toStdString();
    }
}

TEST_F(StartLanguageTest, ChoiceTable)
{
    AddLanguage("CZ");
    AddLanguage("EN");
    AddLanguage("DE");
    AddLanguage("EN", ".lngfe");
    struct Case {
        const char *ini;
        QStringList args;
        uint32_t code;
        const char *which;
    } cases[] = {
        {nullptr, {}, LNG_CODE_EN, "EN"}, // nothing chosen: English
        {"CZ", {}, LNG_CODE_CZ, "CZ"},    // the settings file
        {"de", {}, 0x4445, "DE"},
        {"CZ", {"language=DE"}, 0x4445, "DE"}, // the argument wins
        {"CZ", {"file.k5c", "--language=en"}, LNG_CODE_EN, "EN"},
        {"CZ", {"language="}, LNG_CODE_EN, "EN"},      // an empty code also replaces
        {nullptr, {"language=FR"}, LNG_CODE_EN, "EN"}, // no FR file: English
        {"EN *", {}, 0x100454E, "EN"},                 // developer variant
        {nullptr, {"", "language=CZ"}, LNG_CODE_EN, "EN"},
    };
    for (const Case &c : cases) {
        QFile::remove(ini_);
        if (c.ini)
            SetIniLanguage(c.ini);
        const TLngStart r = StartLanguage(c.args, ini_, folders_);
        EXPECT_EQ(r.language, c.code) << c.ini << " " << c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(Loaded(), c.which) << c.ini << " " << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(prompt_.Calls().empty());
    // Without a settings path the settings file is not asked.
    EXPECT_EQ(StartLanguage({}, QString(), folders_).language, LNG_CODE_EN);
}

TEST_F(StartLanguageTest, FallsBackToCzechThenStops)
{
    AddLanguage("CZ");
    EXPECT_EQ(StartLanguage({}, ini_, folders_).language, LNG_CODE_CZ);
    EXPECT_EQ(StartLanguage({"language=EN*"}, ini_, folders_).language, LNG_CODE_CZ);
    EXPECT_EQ(Loaded(), "CZ");

    QFile::remove(folders_.programFolder + "/CZ.lng");
    const TLngStart r = StartLanguage({"language=CZ"}, ini_, folders_);
    EXPECT_EQ(r.language, 0u);
    EXPECT_NE(r.exitCode, 0);
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt_.Calls()[0].text,
              QString::fromUtf8("Chyba v souboru s lokalizací textů! Aplikaci nelze "
                                "spustit.\rInvalid language file! Start application aborted!"));
}

TEST_F(StartLanguageTest, BrokenFileIsReportedAndNothingElseTried)
{
    AddLanguage("CZ");
    WriteFile(folders_.programFolder + "/EN.lng", "<Language><Which>EN</Which>"); // not closed
    ASSERT_EQ(StartLanguage({"language=CZ"}, ini_, folders_).language, LNG_CODE_CZ);
    ASSERT_NE(lngSoubor(), nullptr);

    const TLngStart r = StartLanguage({}, ini_, folders_);
    EXPECT_EQ(r.language, 0u);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(lngSoubor(), nullptr); // the old document is gone too
    ASSERT_EQ(prompt_.Calls().size(), 2u);
    EXPECT_EQ(prompt_.Calls()[0].text,
              QString::fromUtf8("Neplatný obsah souboru \"EN.lng\"!\rInvalid file \"EN.lng\"!"));
    EXPECT_EQ(prompt_.Calls()[1].text, QString::fromUtf8(LNG_FATAL_TEXT));

    // Other broken contents: each is reported, none leaves a document.
    const QByteArray broken[] = {
        "", // empty: no document element
        "just text",
        "<Language><A>x</B></Language>",    // mismatched tags
        QByteArray("\xFF\xFE\x00\x01<", 5), // binary junk
        "<Language attr=\"unclosed></Language>",
    };
    for (const QByteArray &content : broken) {
        prompt_.Clear();
        LngSetDocument(nullptr);
        WriteFile(folders_.programFolder + "/EN.lng", content);
        EXPECT_EQ(LngLoad(LNG_CODE_EN, folders_), 0u) << content.toHex().toStdString();
        EXPECT_EQ(lngSoubor(), nullptr);
        EXPECT_EQ(prompt_.Calls().size(), 1u);
    }
}

TEST(LngFilesOfProgram, BothRealLanguagesLoad)
{
    TLngFolders folders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()};
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        EXPECT_EQ(LngLoad(code, folders), code);
        ASSERT_NE(lngSoubor(), nullptr);
        EXPECT_EQ(QString::fromUtf8(lngSoubor()->document_element().attribute("Code").value()), LngCodeToText(code));
    }
    LngSetDocument(nullptr);
}

// The program itself: with the language files beside it, it starts and shows its window until
// the user closes it; without any, it stops with the fatal message and a code that is not zero.
TEST(ProgramStart, ExitCodes)
{
    const QString exe = QStringLiteral(FENDRAL_BIN_DIR "/fendral");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    QTemporaryDir empty, data;
    auto environment = [&](const QString &home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FENDRAL_HOME", home);
        env.insert("XDG_DATA_HOME", data.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    };
    {
        QProcess p;
        p.setProcessEnvironment(environment(QStringLiteral(FENDRAL_SOURCE_DIR "/lang")));
        p.start(exe, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Its data folder made and still running: the main window is up, waiting for the user.
        // (A loaded machine, or a sanitizer build, may need many seconds for the start-up.)
        const QString folder = data.path() + "/Ostrane_Fendral";
        for (int waited = 0; waited < 30000 && !QDir(folder).exists() && p.state() != QProcess::NotRunning;
             waited += 100)
            p.waitForFinished(100);
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_FALSE(p.waitForFinished(1000)) << p.readAllStandardError().toStdString();
        p.kill();
        p.waitForFinished(10000);
    }
    QProcess p;
    p.setProcessEnvironment(environment(empty.path()));
    p.start(exe, {});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QByteArray err = p.readAllStandardError();
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1000;
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1000); // a clean stop, not a crash
    EXPECT_TRUE(err.contains("Invalid language file! Start application aborted!")) << err.toStdString();
}

// "--help" and "--version" print and end, without a window and without needing a display (here
// none can be reached: the program would abort if it tried to open one).
TEST(ProgramStart, HelpAndVersionNeedNoDisplay)
{
    const QString exe = QStringLiteral(FENDRAL_BIN_DIR "/fendral");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("FENDRAL_HOME", QStringLiteral(FENDRAL_SOURCE_DIR "/lang"));
    env.insert("XDG_DATA_HOME", data.path());
    struct Case {
        QStringList args;
        const char *printed;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: fendral [PROJECT.k5c] [language=CODE]"},
        {{"-h"}, "Usage: fendral"},
        {{"language=EN", "--version"}, "Fendral "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(exe, c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(c.printed)) << out.toStdString();
    }
    QString text;
    ASSERT_TRUE(CommandLineInfo({"--version"}, text));
    EXPECT_TRUE(QRegularExpression("^Fendral \\d+\\.\\d+\\.\\d+").match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(CommandLineInfo({"house.k5c", "language=CZ"}, text));
    EXPECT_FALSE(CommandLineInfo({"", "--help"}, text)); // the scan stops at an empty argument
}
