// The window-free rules of the application settings dialog, its service prompt and the password
// setup dialog. The windows (app/ui) map their controls to these classes; tests drive them
// without a screen.
#pragma once

#include "model/AppSetup.h"
#include "project/ProjectFile.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Application settings dialog

// What a service-button press asks the caller to show or do besides the working copy's changes.
struct TServiceOutcome {
    bool Accepted = false;        // the service password was typed
    bool DeveloperNotice = false; // the developer functions were announced
    bool ShowFolders = false;     // the program's folders are to be shown
    bool ShowPangrams = false;    // the pangrams of the language file are to be shown
    bool PartnerMode = false;     // the partner mode is to be switched on at once
};

class TAppSetupModel {
public:
    // The working copy starts as the given settings; the languages offered are the two-letter
    // "XY.lng" files of the folder.
    TAppSetupModel(const TAppSetup &current, const QString &programFolder);

    // The working copy that OK hands back.
    TAppSetup Temp;

    // Language list (sorted two-letter codes) and the selected entry (-1: none); what the list
    // shows of each: the language's own name from its file (its code where the file names none).
    QStringList Languages;
    QStringList LanguageNames;
    int LanguageIndex = -1;

    // Internet access entries in list order: yes (2), ask (1), no (0).
    static constexpr int AccessValues[3] = {WEB_ACCESS_YES, WEB_ACCESS_ASK, WEB_ACCESS_NO};
    int AccessIndex = 1;

    // Automatic save of the project: the modes with their texts and the periods in minutes.
    std::vector<std::pair<QString, TAUTOSAVESETUP>> AutoSaveModes;
    std::vector<int> AutoSavePeriods;
    int AutoSaveModeIndex = 0;
    int AutoSavePeriodIndex = 0;

    // The service page's boxes.
    bool FWBox = false;
    bool DbgBox = false;

    // Layout rules.
    bool PeriodVisible() const;
    bool ServicePageVisible() const { return Temp.Service; }
    bool DebugPageVisible() const { return (Temp.DbgFcnEn & DBGFCN_DEVELOPER) != 0; }

    // The service prompt's OK: true when the text is the service password.
    static bool IsServicePassword(const QString &typed);
    // The service button after the prompt closed: accepted tells whether it closed with OK, typed
    // is the text it held. Changes the working copy and the boxes; returns what else is to be done.
    TServiceOutcome ServiceLogin(const QString &typed, bool accepted);

    // OK: the working copy takes the language, the boxes and the internet access; the automatic
    // save settings of the project take the selected mode and period. Without any language in the
    // list the current language stays.
    void Accept();

    // The two-letter code of a packed language number's two low bytes ("EN" for 0x454E).
    static QString LanguageCode(int32_t language);
    // Two-letter codes XY (in alphabetical order) whose "XY.lng" exists in the folder.
    static QStringList LanguagesIn(const QString &folder);
    // The name a language file gives its language (the Name of its root element), or empty.
    static QString LanguageNameIn(const QString &file);
};

// The settings window's service button: the service prompt through the dialog service, then the
// effect of what was typed on the model, with the messages it asks for (prompt service).
TServiceOutcome AppSetupServiceButton(TAppSetupModel &model);

// The program's folders as the service prompt's "VOKRU" word shows them.
QString AppPathsText(const QString &projectFile);
// The pangrams of the language file, one per line.
QString PangramsText();
// The developer functions' notice.
QString DeveloperNoticeText();

// ---------------------------------------------------------------------------------------------
// Password setup dialog

enum TPassOption : uint16_t {
    poCurrentPass = 1 << 0,          // the current-password field is shown
    poCurrentCheck = 1 << 1,         // OK requires the current field to equal the old password
    poNewPass = 1 << 2,              // the new-password field is shown; the result is taken from it
    poRepeatNewPass = 1 << 3,        // the repeat field is shown; OK requires new = repeat
    poRepeatNewCheck = 1 << 4,       // OK is enabled only while new and repeat match
    poLabels = 1 << 5,               // the field labels are shown
    poDeviceSetPassword = 1 << 6,    // mode: enter the password of a device
    poDeviceChangePassword = 1 << 7, // mode: change the password of a device
    poDefault = 1 << 8,              // mode: one new password
};
using TPassOptions = uint16_t;

// The face of the repeat field while typing.
enum class TRepeatFace { Window, Mismatch, Empty, Wrong };
// What OK does.
enum class TPassOkCheck { Accept, WrongCurrent, RepeatDiffers };

class TPassSetupRules {
public:
    // Resolves the modes into field options and fills an empty prompt of a device mode.
    TPassSetupRules(const QString &caption, const QString &prompt, const QString &oldPass, TPassOptions options);

    QString Caption;
    QString Prompt; // shown only when not empty
    TPassOptions Options = 0;

    bool CurrentVisible() const { return Options & poCurrentPass; }
    bool NewVisible() const { return Options & poNewPass; }
    bool RepeatVisible() const { return (Options & poNewPass) && (Options & poRepeatNewPass); }
    bool LabelsVisible() const { return Options & poLabels; }

    // The repeat field's face and OK's enabled state while the new and repeat fields hold these.
    TRepeatFace RepeatFaceWhileTyping(const QString &newPass, const QString &repeat) const;
    bool OkEnabled(const QString &newPass, const QString &repeat) const;
    // OK pressed with the fields as given.
    TPassOkCheck OkCheck(const QString &current, const QString &newPass, const QString &repeat) const;
    // The password the dialog gives back after OK.
    QString Result(const QString &current, const QString &newPass) const;

private:
    QString oldPass_;
};

// The fields of the password setup window as the user left them.
struct TPassSetupFields {
    QString Current;
    QString New;
    QString Repeat;
};

// Enters or changes a device password through the dialog service: on OK the password holds the
// dialog's result and the answer is true; on cancel the password is emptied and the answer false.
bool PassSetupDialog(const QString &caption, const QString &prompt, QString &password, TPassOptions options);
