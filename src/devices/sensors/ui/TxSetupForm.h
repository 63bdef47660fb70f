// The transmitters' setup windows: one window class for the seven forms (TSingleTxSetupForm,
// TTk4x8SetupForm, TuDavenRFSetupForm, TTKBDSetupForm, TTqMSetupForm, TUniSensSetupForm,
// TTR2AccSetupForm), each showing the controls its kind has, over TTxSetupModel.
#pragma once

#include "devices/sensors/TxSetupModel.h"

#include <QDialog>
#include <memory>

class QWidget;

class TTxSetupForm : public QDialog {
    Q_OBJECT
public:
    TTxSetupForm(TTxSetupKind kind, TZRF8Element *Prvek, QWidget *parent = nullptr);
    TTxSetupModel &Model() { return *model_; }

    static int32_t ShowModal(TTxSetupKind kind, TZRF8Element &Prvek, QWidget *parent);

private:
    std::unique_ptr<TTxSetupModel> model_;
};

// Installs the openers of the seven forms; their windows are shown modally over the owner.
void InstallSensorWindows(QWidget *owner);
void RemoveSensorWindows();
