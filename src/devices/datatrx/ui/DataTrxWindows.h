// The data transceiver's windows as their services open them: the start-up installs them, the
// shutdown removes them.
#pragma once

class QWidget;

// Installs the opener of the transmit-configuration dialog and that of the setup window
// (TTRDataSetupForm, through the device window service), both shown modally over owner.
void InstallDataTrxWindows(QWidget *owner);
void RemoveDataTrxWindows();
