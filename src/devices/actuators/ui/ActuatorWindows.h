// The actuators' windows as the device window service opens them (devconfig/DeviceWindows.h):
// the start-up installs them, the shutdown removes them.
#pragma once

class QWidget;

// Installs the openers of TRelaySensForm and TRelaySetupForm; their windows are shown modally
// over the owner (the main window).
void InstallActuatorWindows(QWidget *owner);
void RemoveActuatorWindows();
