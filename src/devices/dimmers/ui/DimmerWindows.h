// The dimmers' windows as their services open them: the start-up installs them, the shutdown
// removes them.
#pragma once

class QWidget;

// Installs the opener of the DALI flashing configuration window (shown modally over owner).
void InstallDimmerWindows(QWidget *owner);
void RemoveDimmerWindows();
