// The data transceiver's windows as their services open them: the start-up installs them, the
// shutdown removes them.
#pragma once

class QWidget;

// Installs the opener of the transmit-configuration dialog (shown modally over owner).
void InstallDataTrxWindows(QWidget *owner);
void RemoveDataTrxWindows();
