/*
 * Picks the language of the program's texts, loads its XML document and runs the start-up steps
 * that come before a window. StartProgram lets StartLanguage choose a code from the settings file
 * or the arguments and goes on only when LngLoad has made a document current. LngLoad then has
 * Qt's own translation swapped to match the file it really loaded. The translator in force sits in
 * one static holder, which LngQtTranslationsApply fills and LngQtTranslationFile reads.
 * CommandLineInfo stands apart and touches nothing but the arguments.
 */
#include "app/AppStart.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/LogCategories.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "project/ProjectFile.h"
#include "radio/RadioKeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

// In both languages, because it is shown when no language document could be loaded to take a text
// from.
const char *const LNG_FATAL_TEXT = "Chyba v souboru s lokalizací textů! Aplikaci nelze spustit.\r"
                                   "Invalid language file! Start application aborted!";

namespace {

const QString kCaption = QStringLiteral("Fendral");

// Besides digits and capitals this admits the ASCII signs between '9' and 'A'. Lower-case letters
// and '*' lie outside.
bool InCodeRange(uint32_t c) { return c >= '0' && c <= 'Z'; }

// Qt's translation installed for the language in force.
std::unique_ptr<QTranslator> &QtTranslator()
{
    // Built at the first call, so it does not depend on the order of static initialisation; null
    // while no Qt translation is installed.
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

uint32_t LngCodeFromText(const QString &text)
{
    const QString upper = text.toUpper();
    uint32_t code = 0;
    // "CZ" goes 0x43, then 0x435A. "EN*" stops at the asterisk with 0x454E and gets the developer
    // bit below: 0x100454E.
    for (int i = 0; i < upper.size() && i < 4; ++i) {
        const uint32_t c = upper[i].unicode();
        if (!InCodeRange(c))
            break;
        code = (code << 8) | c;
    }
    if (upper.indexOf('*', 2) >= 0)
        code |= LNG_DEV_VARIANT;
    return code;
}

QString LngCodeToText(uint32_t code)
{
    QString text;
    // Highest byte first restores the text order; the developer bit, read here as a byte of value
    // 1, fails the range test and drops out.
    for (int shift = 24; shift >= 0; shift -= 8) {
        uint32_t c = (code >> shift) & 0xFF;
        // A lower-case byte is folded before the range test, so 0x637A also gives "CZ".
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (InCodeRange(c))
            text += QChar(char16_t(c));
    }
    return text;
}

TLngFolders DefaultLngFolders()
{
    return {AppPaths::ProgramFolder(), AppPaths::DataFolder() + QStringLiteral("/LngDev")};
}

QString LngFileName(uint32_t code, const TLngFolders &folders)
{
    const QString name = LngCodeToText(code);
    if (name.isEmpty())
        return QString();
    // The top byte is exactly 1 for a developer code of up to three characters: 0x100435A leads to
    // "CZ.lngfe".
    const QString path = (code >> 24) == 1 ? folders.developerFolder + '/' + name + QStringLiteral(".lngfe")
                                           : folders.programFolder + '/' + name + QStringLiteral(".lng");
    return QFileInfo(path).isFile() ? path : QString();
}

uint32_t LngCodeFromIni(const QString &iniPath)
{
    if (iniPath.isEmpty())
        return 0;
    const TIniFile ini(iniPath);
    return LngCodeFromText(ini.ReadString(QStringLiteral("AppSetup"), QStringLiteral("Language"), QString()));
}

uint32_t LngCodeFromArgs(const QStringList &args, bool &found)
{
    static const QString key = QStringLiteral("language=");
    found = false;
    for (const QString &arg : args) {
        if (arg.isEmpty())
            break;
        // The key may stand anywhere in the argument, so "--language=EN" works like "language=EN";
        // the match is case-sensitive.
        const int at = int(arg.indexOf(key));
        if (at >= 0) {
            // Told apart from the code, since "language=" with nothing after it gives 0 and still
            // overrides the settings file.
            found = true;
            return LngCodeFromText(arg.mid(at + key.size()));
        }
    }
    return 0;
}

uint32_t LngLoad(uint32_t code, const TLngFolders &folders)
{
    QString path = LngFileName(code, folders);
    if (path.isEmpty()) {
        // The code changes along with the path, so that the caller and Qt's translation follow the
        // file loaded, not the one asked for.
        code = LNG_CODE_EN;
        path = LngFileName(code, folders);
    }
    if (path.isEmpty()) {
        code = LNG_CODE_CZ;
        path = LngFileName(code, folders);
    }
    if (path.isEmpty())
        return 0;

    // Dropped before the parse, so the failure path below ends with no document instead of the
    // previous language's.
    LngSetDocument(nullptr);
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result loaded = doc->load_file(QFile::encodeName(path).constData());
    if (!loaded || !doc->document_element()) {
        const QString name = QFileInfo(path).fileName();
        Prompt().Ask(TPromptKind::Error, kCaption,
                     QStringLiteral("Neplatný obsah souboru \"%1\"!\rInvalid file \"%1\"!").arg(name),
                     TPromptAnswer::Ok);
        return 0;
    }
    LngSetDocument(std::move(doc));
    LngQtTranslationsApply(code);
    return code;
}

QString LngQtLanguageName(uint32_t code)
{
    const QString text = LngCodeToText(code & ~LNG_DEV_VARIANT);
    if (text == QLatin1String("CZ"))
        return QStringLiteral("cs");
    return text.toLower();
}

void LngQtTranslationsApply(uint32_t code)
{
    if (!QCoreApplication::instance())
        return;
    std::unique_ptr<QTranslator> &current = QtTranslator();
    // Taken out even when the new language needs no translator: a switch to English brings back
    // Qt's built-in texts this way.
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    const QString language = LngQtLanguageName(code);
    if (language.isEmpty() || language == QLatin1String("en"))
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCWarning(lcApp).noquote() << QStringLiteral(
                                          "Qt's own texts stay in English: no translation \"qtbase_%1\" in %2")
                                          .arg(language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        return;
    }
    // The application does not take ownership, so the static holder must keep the object alive;
    // the move changes the owner, not the address.
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
}

QString LngQtTranslationFile()
{
    const std::unique_ptr<QTranslator> &current = QtTranslator();
    return current ? current->filePath() : QString();
}

TLngStart StartLanguage(const QStringList &args, const QString &iniPath, const TLngFolders &folders)
{
    uint32_t code = LngCodeFromIni(iniPath);
    bool fromArgs = false;
    const uint32_t argCode = LngCodeFromArgs(args, fromArgs);
    if (fromArgs)
        code = argCode;
    // Only a missing or unreadable choice is settled here. A code whose file does not exist passes
    // on and gets its substitute in LngLoad.
    if (code == 0) {
        if (!LngFileName(LNG_CODE_EN, folders).isEmpty())
            code = LNG_CODE_EN;
        else if (!LngFileName(LNG_CODE_CZ, folders).isEmpty())
            code = LNG_CODE_CZ;
    }
    TLngStart result;
    result.language = LngLoad(code, folders);
    if (result.language == 0) {
        Prompt().Ask(TPromptKind::Error, kCaption, QString::fromUtf8(LNG_FATAL_TEXT), TPromptAnswer::Ok);
        result.exitCode = LNG_FATAL_EXIT_CODE;
    }
    return result;
}

TLngStart StartProgram(const QStringList &args)
{
    AppPaths::PrepareDataFolder();
    const TLngStart lng = StartLanguage(args, AppPaths::IniPath(), DefaultLngFolders());
    if (lng.exitCode != 0)
        return lng;
    // The settings take the code that was loaded, which may be a substitute for the one they
    // named.
    AppSetup.Language = int32_t(lng.language);
    {
        TIniFile ini(AppPaths::IniPath());
        // First, so that the start's own steps log as the settings say.
        ApplyLogRules(ini.ReadString(QStringLiteral("Log"), QStringLiteral("Rules"), QString()));
        LoadAnsiCodePageSetting(ini);
        const int keys = LoadRadioKeysFromSettings(ini);
        if (keys != RADIOKEYS_OK)
            qCWarning(lcApp).noquote() << QStringLiteral("radio key file %1 not loaded (%2); secured devices and "
                                                         "device passwords are not available.")
                                              .arg(RadioKeyFilePath(ini))
                                              .arg(keys);
    }
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    InstallProjectFileReader();
    TZRF8ProjectFile::InitMainProject();
    return lng;
}

bool CommandLineInfo(const QStringList &args, QString &text)
{
    for (const QString &arg : args) {
        // An empty argument ends the scan, as in LngCodeFromArgs. Of several known options the
        // first decides; text stays untouched when the answer is false.
        if (arg.isEmpty())
            break;
        if (arg == QLatin1String("--version")) {
            text = QStringLiteral("Fendral %1\n").arg(QStringLiteral(FENDRAL_VERSION));
            return true;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            text = QStringLiteral("Usage: fendral [PROJECT.k5c] [language=CODE]\n"
                                  "Configuration and commissioning of Corvane radio devices.\n"
                                  "\n"
                                  "  PROJECT.k5c     the project to open (about two seconds after the start)\n"
                                  "  language=CODE   the language of the texts, e.g. language=EN or language=CZ\n"
                                  "  -h, --help      show this text and end\n"
                                  "      --version   show the version and end\n");
            return true;
        }
    }
    return false;
}
