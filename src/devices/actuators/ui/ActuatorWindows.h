// The actuators' windows as the device window service opens them (devconfig/DeviceWindows.h):
// the start-up installs them, the shutdown removes them.
#pragma once

class QWidget;

// Installs the openers of the relay module's windows (TRelaySensForm, TRelaySetupForm), the
// two-channel relay's (TTR2SensPairForm, TTR2SetupForm), the design relay's
// (TRelayDesignSetupForm) and the pulse relay's (TRPulseSensForm, TRPulseSetupForm); they are shown modally over
// the owner (the main window). The priority window is opened by the device popup
// (ShowPriorityForm).
void InstallActuatorWindows(QWidget *owner);
void RemoveActuatorWindows();
