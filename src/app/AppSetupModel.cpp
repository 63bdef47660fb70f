// The window-free rules of the application settings dialog and the password dialogs.
#include "app/AppSetupModel.h"

#include "app/AppDialogs.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/MenuText.h"
#include "base/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Makes the decisions behind the settings and password dialogs, leaving the display to Dialogs()
// and Prompt(). TAppSetupModel edits Temp, a copy of the settings: its constructor turns values
// into lists and selected indexes, ServiceLogin changes rights in Temp and the two boxes, and
// Accept turns the selections back into values. The auto-save mode and period bypass Temp, as they
// are read from and written to static members of TZRF8ProjectFile. TPassSetupRules reduces the
// caller's options to one set and judges the typed texts by it, and PassSetupDialog connects it to
// the dialog.
constexpr int kDefaultPeriods[] = {60, 30, 10};

} // namespace

// ---------------------------------------------------------------------------------------------
// Application settings dialog

TAppSetupModel::TAppSetupModel(const TAppSetup &current, const QString &programFolder) : Temp(current)
{
    Languages = LanguagesIn(programFolder);
    for (const QString &code : Languages) {
        const QString name = LanguageNameIn(QDir(programFolder).filePath(code + QStringLiteral(".lng")));
        // Adds one name per code, so both lists share an index. A file without a readable name is
        // listed under its two-letter code.
        LanguageNames << (name.isEmpty() ? code : name);
    }
    LanguageIndex = int(Languages.indexOf(LanguageCode(Temp.Language)));
    // If CZ is not among the files either, the index stays -1 and Accept leaves the language
    // alone.
    if (LanguageIndex < 0)
        LanguageIndex = int(Languages.indexOf(QStringLiteral("CZ")));

    const int access = Temp.GetAccessToWeb();
    for (int k = 0; k < 3; ++k)
        if (AccessValues[k] == access)
            AccessIndex = k;

    // The project's automatic save: the two prompting modes and the two saving modes name the
    // command they stand for.
    const QString save = "\"" + StripMnemonic(LngText("MainMenu/File/Save")) + "\"";
    const QString saveAs = "\"" + StripMnemonic(LngText("MainMenu/File/SaveAs")) + "\"";
    const QString prompt = LngText("ApplicationSetup/PFAutoSavePromptToSave");
    const QString doSave = LngText("ApplicationSetup/PFAutoSaveDoSave");
    AutoSaveModes = {{LngText("ApplicationSetup/PFAutoSaveNone"), EPFASNone},
                     {QString(prompt).replace(QLatin1String("%s"), save), EPFASWarn},
                     {QString(prompt).replace(QLatin1String("%s"), saveAs), EPFASWarnSA},
                     {QString(doSave).replace(QLatin1String("%s"), save), EPFASSave},
                     {QString(doSave).replace(QLatin1String("%s"), saveAs), EPFASSaveAs}};
    for (size_t k = 0; k < AutoSaveModes.size(); ++k)
        if (AutoSaveModes[k].second == TZRF8ProjectFile::AutoSaveMode)
            AutoSaveModeIndex = int(k);
    AutoSavePeriods.assign(std::begin(kDefaultPeriods), std::end(kDefaultPeriods));
    const int period = TZRF8ProjectFile::AutoSavePeriod;
    // A period outside the standard three is appended so that the dialog can show it: 45 gives 60,
    // 30, 10, 45 and index 3. The search below therefore always finds its value.
    if (std::find(AutoSavePeriods.begin(), AutoSavePeriods.end(), period) == AutoSavePeriods.end())
        AutoSavePeriods.push_back(period);
    AutoSavePeriodIndex =
        int(std::find(AutoSavePeriods.begin(), AutoSavePeriods.end(), period) - AutoSavePeriods.begin());

    // From here on the boxes carry these two flags. ServiceLogin changes the boxes only, and Temp
    // gets them back in Accept.
    FWBox = Temp.FWView;
    DbgBox = Temp.DbgMode;
}

bool TAppSetupModel::PeriodVisible() const
{
    // The range test covers an index with no selection. A period has a meaning only when some
    // automatic mode is chosen.
    return AutoSaveModeIndex >= 0 && AutoSaveModeIndex < int(AutoSaveModes.size()) &&
           AutoSaveModes[size_t(AutoSaveModeIndex)].second != EPFASNone;
}

bool TAppSetupModel::IsServicePassword(const QString &typed) { return ServiceSecrets.IsServicePassword(typed); }

// The service password is tried first and needs accepted to be true. Anything else is looked up as
// a code word, and a text that matches none switches the service rights off.
TServiceOutcome TAppSetupModel::ServiceLogin(const QString &typed, bool accepted)
{
    TServiceOutcome out;
    // Cleared ahead of every outcome; only the Partner branch sets it again.
    Temp.VazbyDebug = false;
    if (accepted && IsServicePassword(typed)) {
        out.Accepted = true;
        Temp.Service = true;
        FWBox = DbgBox = true;
        Temp.BetaFcn = true;
        // Assigned, not or-ed, so function bits gained earlier are dropped. The Developer,
        // DaliBeta and RfChart branches add their bit and keep the others.
        Temp.DbgFcnEn = DBGFCN_RF_CHART;
        return out;
    }
    // Shared by the two display words and the unmatched case: showing folders or pangrams also
    // ends a service session.
    const auto switchAllOff = [this] {
        Temp.Service = Temp.BetaFcn = Temp.VazbyDebug = false;
        FWBox = DbgBox = false;
        Temp.DbgFcnEn = 0;
    };
    switch (ServiceSecrets.CodeOf(typed)) {
    case TServiceCode::FWViewOnly:
        // Touches the boxes only; Service, BetaFcn and the function bits stay as they were.
        FWBox = true;
        DbgBox = false;
        break;
    case TServiceCode::Developer:
        out.DeveloperNotice = true;
        Temp.BetaFcn = true;
        Temp.DbgFcnEn |= DBGFCN_DALI_BETA;
        break;
    case TServiceCode::DaliBeta:
        Temp.DbgFcnEn |= DBGFCN_DALI_BETA;
        break;
    case TServiceCode::RfChart:
        Temp.DbgFcnEn |= DBGFCN_RF_CHART;
        break;
    case TServiceCode::Partner:
        Temp.Service = Temp.BetaFcn = Temp.VazbyDebug = true;
        FWBox = DbgBox = true;
        Temp.DbgFcnEn = 0xFFFFF;
        out.PartnerMode = true;
        break;
    case TServiceCode::NoService:
        Temp.Service = false;
        FWBox = true;
        DbgBox = false;
        Temp.VazbyDebug = false;
        Temp.DbgFcnEn = 0x40;
        break;
    case TServiceCode::ShowFolders:
        out.ShowFolders = true;
        switchAllOff();
        break;
    case TServiceCode::ShowPangrams:
        out.ShowPangrams = true;
        switchAllOff();
        break;
    case TServiceCode::None:
        switchAllOff();
        break;
    }
    return out;
}

void TAppSetupModel::Accept()
{
    if (LanguageIndex >= 0 && LanguageIndex < Languages.size()) {
        const QString code = Languages[LanguageIndex];
        // Packs the two letters into one number, the first in the higher byte: "EN" gives 69 * 256
        // + 78 = 17742. LanguageCode reverses this. Both characters exist because LanguagesIn
        // lists two-letter codes only.
        Temp.Language = int32_t(code[0].unicode()) * 256 + int32_t(code[1].unicode());
    }
    Temp.FWView = FWBox;
    Temp.DbgMode = DbgBox;
    if (AccessIndex >= 0 && AccessIndex < 3)
        Temp.SetAccessToWeb(AccessValues[AccessIndex]);
    if (AutoSaveModeIndex >= 0 && AutoSaveModeIndex < int(AutoSaveModes.size())) {
        const TAUTOSAVESETUP mode = AutoSaveModes[size_t(AutoSaveModeIndex)].second;
        TZRF8ProjectFile::AutoSaveMode = mode;
        // With no automatic mode the stored period is left untouched, so it is still there when a
        // mode is chosen later. A period of 9 or less is not written back.
        if (mode != EPFASNone && AutoSavePeriodIndex >= 0 && AutoSavePeriodIndex < int(AutoSavePeriods.size()) &&
            AutoSavePeriods[size_t(AutoSavePeriodIndex)] > 9)
            TZRF8ProjectFile::AutoSavePeriod = AutoSavePeriods[size_t(AutoSavePeriodIndex)];
    }
}

QString TAppSetupModel::LanguageCode(int32_t language)
{
    // The cast to unsigned keeps the shift free of sign bits, and the masks keep one byte per
    // letter: 17742 gives 69 and 78, which is "EN".
    const auto hi = char16_t((uint32_t(language) >> 8) & 0xFF);
    const auto lo = char16_t(uint32_t(language) & 0xFF);
    return QString(QChar(hi)) + QChar(lo);
}

// Tries each pair from AA to ZZ instead of listing the folder, so the result is in alphabetical
// order without sorting and holds nothing but two-letter codes.
QStringList TAppSetupModel::LanguagesIn(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    for (char x = 'A'; x <= 'Z'; ++x)
        for (char y = 'A'; y <= 'Z'; ++y) {
            const QString code = QString(QLatin1Char(x)) + QLatin1Char(y);
            if (QFileInfo(dir.filePath(code + QStringLiteral(".lng"))).isFile())
                out << code;
        }
    return out;
}

QString TAppSetupModel::LanguageNameIn(const QString &file)
{
    // Only the root element's start is wanted: the head of the file, not the whole text.
    QFile f(file);
    // A file that cannot be opened gives an empty name, which the constructor replaces with the
    // code.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A Name attribute beyond the first 2048 bytes is not found. A multi-byte character cut at
    // that limit spoils only the end of the text.
    const QString head = QString::fromUtf8(f.read(2048));
    // [^>]* keeps the search inside the start tag, so a Name in a later element does not match.
    // The value must stand in double quotes, and the spaces around it are trimmed below.
    static const QRegularExpression root(QStringLiteral(R"re(<Language\b[^>]*\bName\s*=\s*"([^"]*)")re"));
    const QRegularExpressionMatch m = root.match(head);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

TServiceOutcome AppSetupServiceButton(TAppSetupModel &model)
{
    const QString caption = QString::fromLatin1(AppPaths::kAppName);
    QString typed;
    const bool ok = Dialogs().ServicePassword(typed);
    // The typed text is passed on even when the dialog was not confirmed; the second argument only
    // decides whether the password branch is open. The model is already changed when the messages
    // below appear.
    const TServiceOutcome out = model.ServiceLogin(typed, ok && TAppSetupModel::IsServicePassword(typed));
    if (out.DeveloperNotice)
        Prompt().Ask(TPromptKind::Warning, caption, DeveloperNoticeText(), TPromptAnswer::Ok);
    if (out.ShowFolders) {
        const TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
        // Without a main project the path is empty, and AppPathsText then leaves out the
        // ProjectFile line.
        Prompt().Ask(TPromptKind::Warning, caption, AppPathsText(p ? p->iProjectFileName : QString()),
                     TPromptAnswer::Ok);
    }
    if (out.ShowPangrams)
        Prompt().Ask(TPromptKind::Information, caption, PangramsText(), TPromptAnswer::Ok);
    return out;
}

QString AppPathsText(const QString &projectFile)
{
    QString text =
        LngTextDef(QStringLiteral("Messages/AppPaths"), QStringLiteral("Working folders of the application:"));
    const auto line = [&text](const char *key, const QString &value) {
        // The break goes before each line, so the heading needs none and the text does not end
        // with one.
        text += QStringLiteral("\r") + QLatin1String(key) + QStringLiteral("=\"") + value + QStringLiteral("\"");
    };
    const QString exe = QCoreApplication::applicationFilePath();
    line("ExeFilePath", AppPaths::ProgramFolder());
    line("ExeFileName", QFileInfo(exe).fileName());
    line("AppFileName", QString::fromLatin1(AppPaths::kAppName));
    line("IniFilePath", AppPaths::DataFolder());
    line("IniFilaName", QFileInfo(AppPaths::IniPath()).fileName());
    if (!projectFile.isEmpty())
        line("ProjectFile", projectFile);
    return text;
}

QString PangramsText()
{
    QString text;
    // Each code completes a text key, such as PangramCZ, and the list sets the order shown. A
    // language added here needs a text under its key.
    for (const char *lang : {"CZ", "SK", "EN", "FR", "DE", "FI", "HU", "PL", "RU"})
        text += QStringLiteral("\r") + LngText(QStringLiteral("Pangram") + QLatin1String(lang));
    return text;
}

QString DeveloperNoticeText() { return LngText(QStringLiteral("DevTools/DevNotice")); }

// ---------------------------------------------------------------------------------------------
// Password setup dialog

TPassSetupRules::TPassSetupRules(const QString &caption, const QString &prompt, const QString &oldPass,
                                 TPassOptions options)
    : Caption(caption), Prompt(prompt), oldPass_(oldPass)
{
    // The first matching preset wins, in the order set, change, default. A preset replaces the
    // caller's options as a whole, so other flags passed with it are lost; only the last branch
    // takes them as given. The two device presets fill in a prompt only when the caller gave none.
    if (options & poDeviceSetPassword) {
        Options = poCurrentPass;
        if (Prompt.isEmpty())
            Prompt = LngText("PopupMenu/PassSetQuery");
    } else if (options & poDeviceChangePassword) {
        Options = poNewPass | poRepeatNewPass | poLabels;
        if (Prompt.isEmpty())
            Prompt = LngText("PopupMenu/PassChangeQuery");
    } else if (options & poDefault) {
        // Field labels are added only when there is no prompt text.
        Options = Prompt.isEmpty() ? TPassOptions(poNewPass | poLabels) : TPassOptions(poNewPass);
    } else {
        Options = options;
    }
}

TRepeatFace TPassSetupRules::RepeatFaceWhileTyping(const QString &newPass, const QString &repeat) const
{
    // A difference is reported first, so Empty means that both fields are empty and Window that
    // they hold the same text.
    if (newPass != repeat)
        return TRepeatFace::Mismatch;
    return newPass.isEmpty() ? TRepeatFace::Empty : TRepeatFace::Window;
}

bool TPassSetupRules::OkEnabled(const QString &newPass, const QString &repeat) const
{
    // Both flags are needed to hold the button back. With poRepeatNewPass alone OK stays enabled,
    // and OkCheck finds the difference when it is pressed.
    if (!(Options & poRepeatNewPass) || !(Options & poRepeatNewCheck))
        return true;
    return newPass == repeat;
}

TPassOkCheck TPassSetupRules::OkCheck(const QString &current, const QString &newPass, const QString &repeat) const
{
    // The current password is checked first, so when both entries are wrong, WrongCurrent is
    // reported. The comparison respects case.
    if ((Options & poCurrentCheck) && current != oldPass_)
        return TPassOkCheck::WrongCurrent;
    if ((Options & poRepeatNewPass) && newPass != repeat)
        return TPassOkCheck::RepeatDiffers;
    return TPassOkCheck::Accept;
}

QString TPassSetupRules::Result(const QString &current, const QString &newPass) const
{
    // A form without a new-password field, such as the device set preset, returns what was typed
    // as the current password.
    return (Options & poNewPass) ? newPass : current;
}

bool PassSetupDialog(const QString &caption, const QString &prompt, QString &password, TPassOptions options)
{
    // password brings in the old password and takes out the new one, so the rules have to be built
    // before it is cleared. After a cancel it is empty, not the old text, so callers must go by
    // the return value.
    const TPassSetupRules rules(caption, prompt, password, options);
    password.clear();
    TPassSetupFields fields;
    if (!Dialogs().PassSetup(rules, fields))
        return false;
    password = rules.Result(fields.Current, fields.New);
    return true;
}
