// The transmitters' setup windows: one window class for the seven forms (TSingleTxSetupForm,
// TTk4x8SetupForm, TuDavenRFSetupForm, TTKBDSetupForm, TTqMSetupForm, TUniSensSetupForm,
// TTR2AccSetupForm), each showing the controls its kind has; a TDeviceDialog over TTxSetupModel.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/sensors/TxSetupModel.h"

#include <memory>

namespace Ui {
class TTxSetupForm;
}

class TTxSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTxSetupForm(TTxSetupKind kind, TZRF8Element *Prvek, QWidget *parent = nullptr);
    ~TTxSetupForm() override;
    TTxSetupModel &Model() { return *model_; }

    static int32_t ShowModal(TTxSetupKind kind, TZRF8Element &Prvek, QWidget *parent);

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;

private:
    std::unique_ptr<Ui::TTxSetupForm> ui_;
    std::unique_ptr<TTxSetupModel> model_;
};

// Installs the openers of the seven forms and of the pulse counter's TTCntSetupForm; their
// windows are shown modally over the owner.
void InstallSensorWindows(QWidget *owner);
void RemoveSensorWindows();
