// The dimmers' windows as their services open them: the start-up installs them, the shutdown
// removes them.
#pragma once

class QWidget;

// Installs the openers of the dimmers' setup and link windows (each shown modally over owner).
void InstallDimmerWindows(QWidget *owner);
void RemoveDimmerWindows();
