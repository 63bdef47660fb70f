// How other families' windows open the DALI configuration windows: the program installs an
// opener for each at start-up; a dimmer's or light sensor's setup window asks whether one is
// there to show its DALI button, and opens the window through it. The DALI family's own
// installer puts up the flashing window behind its service.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;
class TZRF8Element;

// Opens the DALI configuration window for the element over owner (its modal result). Without it
// a setup window hides the button that opens that window.
using TDaliCfgOpener = std::function<int32_t(TZRF8Element *element, bool online, QWidget *owner)>;
void SetDaliCfgOpener(TDaliCfgOpener opener);
bool HasDaliCfgOpener();
// The same for the older DALI configuration window (devices of the older definition).
void SetDaliCfgOldOpener(TDaliCfgOpener opener);
bool HasDaliCfgOldOpener();
// Opens the older DALI configuration window through the installed opener; -1 without one.
int32_t OpenDaliCfgOld(TZRF8Element *element, bool online, QWidget *owner);
// Opens the DALI configuration window through the installed opener (other kinds' windows with a
// DALI controller open it too); -1 without one.
int32_t OpenDaliCfg(TZRF8Element *element, bool online, QWidget *owner);

// Installs the DALI flashing configuration window (shown modally over owner) as the service
// ShowDaliFlashCfgForm opens; the remover takes it away again.
void InstallDaliWindows(QWidget *owner);
void RemoveDaliWindows();
