// Entry of the program: the start-up steps, then the main window until the user closes it.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "links/ui/LinkRecordForm.h"
#include "app/AppStart.h"
#include "project/ProjectFile.h"
#include "radio/RadioKeys.h"
#include "catalogue/DeviceNameFile.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <cstdio>

namespace {

// Messages without a screen to show them on go to stderr.
class TStderrPrompt final : public TPrompt {
public:
    TPromptAnswer Ask(TPromptKind, const QString &caption, const QString &text, TPromptAnswer defaultAnswer) override
    {
        QString shown = text;
        shown.replace('\r', '\n');
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), shown.toLocal8Bit().constData());
        return defaultAnswer;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppPaths::kAppName));
    // Messages of the start go to stderr until the window's message boxes can be shown.
    TStderrPrompt stderrPrompt;
    TMessageBoxPrompt boxPrompt;
    SetPrompt(QGuiApplication::platformName() == QLatin1String("offscreen") ? static_cast<TPrompt *>(&stderrPrompt)
                                                                            : &boxPrompt);

    AppPaths::PrepareDataFolder();
    const TLngStart lng = StartLanguage(app.arguments().mid(1), AppPaths::IniPath(), DefaultLngFolders());
    if (lng.exitCode != 0) {
        SetPrompt(nullptr);
        return lng.exitCode;
    }
    AppSetup.Language = int32_t(lng.language);

    // Settings, radio keys, the device catalogue and the project file reader.
    {
        TIniFile ini(AppPaths::IniPath());
        LoadAnsiCodePageSetting(ini);
        const int keys = LoadRadioKeysFromSettings(ini);
        if (keys != RADIOKEYS_OK)
            std::fprintf(stderr,
                         "Fendral: radio key file %s not loaded (%d); secured devices and device "
                         "passwords are not available.\n",
                         RadioKeyFilePath(ini).toLocal8Bit().constData(), keys);
    }
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    InstallProjectFileReader();
    TZRF8ProjectFile::InitMainProject();
    SetShellOpener([](const QString &url) { return QDesktopServices::openUrl(QUrl(url)); });
    TWindowDialogs dialogs;
    SetDialogs(&dialogs);
    TWindowLinkEditors linkEditors;
    SetLinkEditors(&linkEditors);

    int result = 0;
    {
        // The transceiver link, the message layer and the command engine, wired to each other
        // and to the project; the main window follows them.
        TAppKernels kernels(QApplication::applicationFilePath());
        kernels.StartTimers();
        TAppController controller(kernels, AppPaths::IniPath());
        {
            TMainForm form(kernels, controller);
            form.Start(app.arguments().mid(1));
            form.show();
            result = app.exec();
        }
        // The window is gone (its close saved the settings and closed the link); the kernels
        // go next, which ends the driver thread and waits for it.
    }
    TZRF8ProjectFile::FreeMainProject();
    SetDialogs(nullptr);
    SetLinkEditors(nullptr);
    SetShellOpener(nullptr);
    SetPrompt(nullptr);
    return result;
}
