// The start-up steps that choose and load the language document, kept apart from the main
// window so that they run and are tested headless.
//
// A language is a packed number: up to four characters '0'..'Z', one byte each, the last in the
// lowest byte ("CZ" is 0x435A). Bit 0x1000000 marks the developer variant of a language, whose
// file "<code>.lngfe" lies in the developer folder instead of "<code>.lng" in the program folder.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

inline constexpr uint32_t LNG_CODE_CZ = 0x435A;
inline constexpr uint32_t LNG_CODE_EN = 0x454E;
inline constexpr uint32_t LNG_DEV_VARIANT = 0x1000000;

// Shown when no language file can be loaded; the program then stops with a non-zero code.
extern const char *const LNG_FATAL_TEXT;
inline constexpr int LNG_FATAL_EXIT_CODE = 1;

// Upper-cased; characters taken from the start while they lie in '0'..'Z', at most four; the
// developer bit when the text holds "*" at its 3rd character or later.
uint32_t LngCodeFromText(const QString &text);
// The characters of the code (the developer bit and zero bytes vanish); "" for 0.
QString LngCodeToText(uint32_t code);

struct TLngFolders {
    QString programFolder;   // "<code>.lng"
    QString developerFolder; // "<code>.lngfe" of the developer variant
};
// The program folder, and "LngDev" in the data folder for the developer variant.
TLngFolders DefaultLngFolders();

// The language file of the code when it exists, else "".
QString LngFileName(uint32_t code, const TLngFolders &folders);
// [AppSetup] Language of the settings file, 0 when the path is empty or the key missing.
uint32_t LngCodeFromIni(const QString &iniPath);
// The first argument (the scan stops at an empty one) that contains "language=" decides: the
// code of the text after it. found tells whether such an argument was there.
uint32_t LngCodeFromArgs(const QStringList &args, bool &found);
// Loads the language file of the code, else of EN, else of CZ, and makes it the current language
// document. Returns the code loaded, or 0. A file that is not valid XML is reported through the
// prompt service, no other file is tried, and no document is left current.
uint32_t LngLoad(uint32_t code, const TLngFolders &folders);

// Qt's own texts (the standard buttons of the message boxes, the file dialogs) follow the
// language of the program's texts: LngLoad installs Qt's translation of the language it loaded
// (from Qt's translations folder) and removes the one of the language before. English, and a
// language Qt has no translation of, keep Qt's own English. Nothing happens before the
// application object exists.
void LngQtTranslationsApply(uint32_t code);
// Qt's name of the language of a code: "cs" for CZ, the code in lower case otherwise.
QString LngQtLanguageName(uint32_t code);
// The Qt translation in force ("" when none): the file it was loaded from.
QString LngQtTranslationFile();

struct TLngStart {
    uint32_t language = 0; // the language loaded (0: none)
    int exitCode = 0;      // not 0: the program must stop with this code
};
// The language choice of the start: the settings file, then the arguments, else EN when its file
// exists, else CZ; then the load. Without a loaded language it reports LNG_FATAL_TEXT through
// the prompt service and answers the fatal exit code.
TLngStart StartLanguage(const QStringList &args, const QString &iniPath, const TLngFolders &folders);

// The start-up steps before any window, in the program's order: the data folder, the language
// (StartLanguage), the code page and the radio keys named by the settings file (a key file that
// does not load is told on stderr: secured devices are then out of reach), the device catalogue
// with the element factory, the project-file reader and the empty main project. With a non-zero
// exit code nothing after the language was done.
TLngStart StartProgram(const QStringList &args);

// The command line's "--help" (or "-h") and "--version": the text to print (the usage, or the
// program's name and version) and true when one of them was given; the program then prints it
// and ends, before anything that needs a display.
bool CommandLineInfo(const QStringList &args, QString &text);
