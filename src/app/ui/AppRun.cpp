// The program's run around its main window.
#include "app/ui/AppRun.h"

#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/MainForm.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "project/ProjectFile.h"
#include "radio/RadioKeys.h"

#include <cstdio>

TAppRun::TAppRun(const QStringList &args, const QString &exeName)
{
    AppPaths::PrepareDataFolder();
    const TLngStart lng = StartLanguage(args, AppPaths::IniPath(), DefaultLngFolders());
    if (lng.exitCode != 0) {
        exitCode_ = lng.exitCode;
        return;
    }
    AppSetup.Language = int32_t(lng.language);

    // Settings the radio road needs before anything is made: the code page and the radio keys.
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

    // The transceiver link, the message layer and the command engine, wired to each other and
    // to the project; the main window follows them and runs the element pass on its own timer.
    kernels_ = std::make_unique<TAppKernels>(exeName);
    kernels_->StartTimers(false);
    controller_ = std::make_unique<TAppController>(*kernels_, AppPaths::IniPath());
    form_ = std::make_unique<TMainForm>(*kernels_, *controller_);
    form_->Start(args);
}

TAppRun::~TAppRun()
{
    form_.reset();
    controller_.reset();
    // The kernels go next, which ends the driver thread and waits for it.
    kernels_.reset();
    if (exitCode_ == 0)
        TZRF8ProjectFile::FreeMainProject();
}
