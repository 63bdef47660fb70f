// The dialog service: every modal window the commands of the main window open goes through one
// object, as messages go through the prompt service. The window layer installs one that shows
// the real windows (run from a user action, never from a timer tick); tests install one that
// fills the windows or their records and answers OK or Cancel.
#pragma once

#include "link/CommunicationKernel.h"
#include "base/Services.h"
#include "project/ProjectFile.h"

#include <QString>

class TAppSetupModel;
class TDevicePresetModel;
class TVirtualDeviceModel;
class TPassSetupRules;
class TPlaceSetupModel;
class TProjectSetupModel;
struct TPassSetupFields;
class TZRF8Element;
class TZRF8TreeFilter;
class TZRF8TreeSetup;
struct TZRF8Filter;

class TAppDialogs {
public:
    virtual ~TAppDialogs() = default;
    // The communication setup window over the choice; true on OK (the choice then holds the
    // fields as the user left them).
    virtual bool CommSetup(TComSetupChoice &choice) = 0;
    // The project file's open or save dialog; the chosen path, or empty on cancel.
    virtual QString ProjectFile(const TFileDialogRequest &request) = 0;
    // The tree layout dialog over a tree setup; true on OK (the setup then holds the layout).
    virtual bool TreeLayout(TZRF8TreeSetup &) { return false; }
    // The tree filter dialog over a filter, offering the device and channel types of the list
    // from first; true on OK (the filter then holds the choice).
    virtual bool TreeFilter(TZRF8TreeFilter &, TZRF8Element * /*first*/, const QString & /*caption*/) { return false; }
    // The application settings window over the model; true on OK (the model's fields then hold
    // the user's choice, not yet accepted).
    virtual bool AppSetup(TAppSetupModel &) { return false; }
    // The service password prompt; true on OK. typed holds the text in the field either way.
    virtual bool ServicePassword(QString &typed)
    {
        typed.clear();
        return false;
    }
    // The password setup window by the rules; true on OK (fields then hold what was typed).
    virtual bool PassSetup(const TPassSetupRules &, TPassSetupFields &) { return false; }
    // A one-line text query (caption, prompt, the text shown first and, on OK, the text typed);
    // true on OK.
    virtual bool InputQuery(const QString & /*caption*/, const QString & /*prompt*/, QString & /*text*/)
    {
        return false;
    }
    // The project settings window over the model; true on OK (the model then holds the four
    // project texts; places and group names changed in the project as they were edited).
    virtual bool ProjectSetup(TProjectSetupModel &) { return false; }
    // The place setup window of a device or channel; true on OK (the model has then written
    // the device).
    virtual bool PlaceSetup(TPlaceSetupModel &) { return false; }
    // The communication log's filter dialog over the filter; true on OK (the filter then holds
    // the choice).
    virtual bool LogFilter(TZRF8Filter &) { return false; }
    // The virtual devices window over the model (it creates the devices itself); true when it
    // was shown.
    virtual bool VirtualDevices(TVirtualDeviceModel &) { return false; }
    // The device preset window over the model of one device; its result is not used.
    virtual bool DevicePreset(TDevicePresetModel &) { return false; }
    // A drop between the device trees that changed nothing for a reason the user must know (the
    // links of one device do not fit into another's table); shown as a warning.
    virtual void DropNotice(const QString &caption, const QString &text)
    {
        Prompt().Ask(TPromptKind::Warning, caption, text, TPromptAnswer::Ok);
    }
};

// Without a window every dialog is cancelled.
class THeadlessDialogs final : public TAppDialogs {
public:
    bool CommSetup(TComSetupChoice &) override { return false; }
    QString ProjectFile(const TFileDialogRequest &) override { return QString(); }
};

// The service in force; never null. SetDialogs(nullptr) restores the headless one.
TAppDialogs &Dialogs();
void SetDialogs(TAppDialogs *dialogs);
