// The heating family's windows as their services open them: the start-up installs them, the
// shutdown removes them.
#pragma once

class QWidget;

// Installs the openers of the valve drive's setup and link windows and the floor-heating
// thermostat's setup window (each shown modally over owner).
void InstallHeatingWindows(QWidget *owner);
void RemoveHeatingWindows();
