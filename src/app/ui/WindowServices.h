// The window-backed services the program installs at start: message boxes for the prompt
// service and the real modal windows for the dialog service.
#pragma once

#include "app/AppDialogs.h"
#include "base/Services.h"

class QWidget;

// Message boxes over the active window. Questions with cancel offer Yes, No and Cancel.
class TMessageBoxPrompt final : public TPrompt {
public:
    TPromptAnswer Ask(TPromptKind kind, const QString &caption, const QString &text,
                      TPromptAnswer defaultAnswer) override;
};

// The communication setup window and the project file dialogs, shown modally.
class TWindowDialogs final : public TAppDialogs {
public:
    bool CommSetup(TComSetupChoice &choice) override;
    QString ProjectFile(const TFileDialogRequest &request) override;
    bool TreeLayout(TZRF8TreeSetup &setup) override;
    bool TreeFilter(TZRF8TreeFilter &filter, TZRF8Element *first, const QString &caption) override;
    bool AppSetup(TAppSetupModel &model) override;
    bool ServicePassword(QString &typed) override;
    bool PassSetup(const TPassSetupRules &rules, TPassSetupFields &fields) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &text) override;
    bool ProjectSetup(TProjectSetupModel &model) override;
    bool PlaceSetup(TPlaceSetupModel &model) override;
    bool LogFilter(TZRF8Filter &filter) override;
    bool VirtualDevices(TVirtualDeviceModel &model) override;
    bool DevicePreset(TDevicePresetModel &model) override;
};

// "Text|*.ext|Other|*.*" as a file dialog's name filter ("Text (*.ext);;Other (*.*)").
QString FileDialogFilter(const QString &filter);
