// The program's run around its main window.
#include "app/ui/AppRun.h"

#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/MainForm.h"
#include "app/ui/PopupWindows.h"
#include "devconfig/DeviceWindows.h"
#include "base/AppPaths.h"
#include "base/ui/DeferredIcons.h"
#include "devices/actuators/ui/ActuatorWindows.h"
#include "devices/dali/ui/DaliCfgOpeners.h"
#include "devices/datatrx/ui/DataTrxWindows.h"
#include "devices/dimmers/ui/DimmerWindows.h"
#include "devices/gateways/ui/GatewayKindWindows.h"
#include "devices/heating/ui/HeatingWindows.h"
#include "devices/lightreg/ui/LightRegWindows.h"
#include "devices/lightreg/ui/TrVz2CorrTableGroup.h"
#include "devices/sensors/ui/TAnalogCalibForm.h"
#include "devices/sensors/ui/TxSetupForm.h"
#include "devtools/ui/CfgRecSetupForm.h"
#include "devtools/ui/MemEditForm.h"
#include "model/AppSetup.h"
#include "devices/gateways/ip/ui/GatewayWindows.h"
#include "project/ProjectFile.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

TAppRun::TAppRun(const QStringList &args, const QString &exeName)
{
    const TLngStart start = StartProgram(args);
    if (start.exitCode != 0) {
        exitCode_ = start.exitCode;
        return;
    }
    // The windows' pages ask the style for icons that are mostly not on screen at first.
    UseDeferredStyleIcons();
    // The program runs nothing of its own on Qt's global thread pool; Qt's painting splits large
    // fills over it and starts a thread per core at the first paint, more than the program's
    // small windows gain from.
    QThreadPool::globalInstance()->setMaxThreadCount(std::min(2, QThread::idealThreadCount()));

    // The transceiver link, the message layer and the command engine, wired to each other and
    // to the project; the main window follows them and runs the element pass on its own timer.
    kernels_ = std::make_unique<TAppKernels>(exeName);
    kernels_->StartTimers(false);
    controller_ = std::make_unique<TAppController>(*kernels_, AppPaths::IniPath());
    form_ = std::make_unique<TMainForm>(*kernels_, *controller_);
    // The device kinds' setup and link windows open over the main window.
    InstallActuatorWindows(form_.get());
    InstallDimmerWindows(form_.get());
    InstallDaliWindows(form_.get());
    InstallHeatingWindows(form_.get());
    InstallDataTrxWindows(form_.get());
    InstallLightRegWindows(form_.get());
    InstallSensorWindows(form_.get());
    InstallGatewayWindows(form_.get());
    InstallRPiGateWindows(form_.get());
    // The analog calibration window's developer mode edits the measuring memory in the memory editor.
    SetCalibHexEditOpener([](QWidget *parent, std::vector<uint8_t> &bytes, int32_t baseAddr) {
        TPametEditForm editor(parent);
        editor.SetData(bytes, baseAddr, IsDbgFcnEnabled());
        if (editor.exec() != QDialog::Accepted)
            return false;
        bytes = editor.HexData();
        return true;
    });
    // The setup windows' developer panels show device memories in the same editor, read only.
    SetMemoryViewer([owner = form_.get()](const std::vector<uint8_t> &bytes, int32_t baseAddr) {
        TPametEditForm viewer(owner);
        viewer.SetData(bytes, baseAddr, IsDbgFcnEnabled());
        viewer.exec();
    });
    // A light sensor's correction table that does not fit the configuration memory offers the
    // record manager to free space.
    SetCorrTabRecordAdder(CfgRecGetOrAdd);
    // The device popup's items that open the main window's pages and other areas' windows.
    InstallPopupWindows(*form_, *controller_);
    form_->Start(args);
}

TAppRun::~TAppRun()
{
    if (form_) {
        RemoveActuatorWindows();
        RemoveDimmerWindows();
        RemoveDaliWindows();
        RemoveHeatingWindows();
        RemoveDataTrxWindows();
        RemoveLightRegWindows();
        RemoveSensorWindows();
        RemoveGatewayWindows();
        RemoveRPiGateWindows();
        SetCalibHexEditOpener(nullptr);
        SetMemoryViewer(nullptr);
        SetCorrTabRecordAdder(nullptr);
        RemovePopupWindows();
    }
    form_.reset();
    controller_.reset();
    // The kernels go next, which ends the driver thread and waits for it.
    kernels_.reset();
    if (exitCode_ == 0)
        TZRF8ProjectFile::FreeMainProject();
}
