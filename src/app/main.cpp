// Entry of the program. The main window is not built yet: the program runs the start-up
// steps that exist and says so.
#include "app/AppKernels.h"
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
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

// Until the window layer installs its message boxes, messages of the start go to stderr.
class TStderrPrompt final : public TPrompt {
public:
    TPromptAnswer Ask(TPromptKind, const QString &caption, const QString &text,
                      TPromptAnswer defaultAnswer) override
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
    TStderrPrompt prompt;
    SetPrompt(&prompt);

    AppPaths::PrepareDataFolder();
    const TLngStart lng = StartLanguage(app.arguments().mid(1), AppPaths::IniPath(), DefaultLngFolders());
    if (lng.exitCode != 0) {
        SetPrompt(nullptr);
        return lng.exitCode;
    }

    // Settings, radio keys, the device catalogue and the project file reader.
    {
        TIniFile ini(AppPaths::IniPath());
        LoadAnsiCodePageSetting(ini);
        const int keys = LoadRadioKeysFromSettings(ini);
        if (keys != RADIOKEYS_OK)
            std::fprintf(stderr, "Fendral: radio key file %s not loaded (%d); secured devices and device "
                                 "passwords are not available.\n",
                         RadioKeyFilePath(ini).toLocal8Bit().constData(), keys);
    }
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    InstallProjectFileReader();
    TZRF8ProjectFile::InitMainProject();
    // The transceiver link, the message layer and the command engine, wired to each other and
    // to the project; the main window will own them and follow their hooks.
    auto kernels = std::make_unique<TAppKernels>(QApplication::applicationFilePath());

    // The first argument that names an existing file is the project to open.
    for (const QString &arg : app.arguments().mid(1)) {
        if (!QFileInfo(arg).isFile())
            continue;
        const int32_t r = TZRF8ProjectFile::OpenAsMainProject(arg);
        TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
        if (r == 1)
            std::fprintf(stdout, "Fendral: project %s opened: %d devices, %d logged telegrams.\n",
                         arg.toLocal8Bit().constData(), p->Elements->Count(15), p->Log->Count());
        else
            std::fprintf(stdout, "Fendral: project %s could not be opened (%d).\n", arg.toLocal8Bit().constData(),
                         r);
        break;
    }

    std::fprintf(stdout, "Fendral: the main window is not built yet.\n");
    kernels.reset();
    TZRF8ProjectFile::FreeMainProject();
    SetPrompt(nullptr);
    return 0;
}
