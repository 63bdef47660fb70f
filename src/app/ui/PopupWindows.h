// The device popup's way to the windows of other areas: the popup operations (settings, place,
// listening, device preset and RF range page) and the developer and memory-editor submenus.
// The start-up installs them once the main window exists and removes the operations again
// before the window goes, so no operation outlives the window it opens.
#pragma once

#include "devices/dali/ui/DaliCfgForm.h"

class TAppController;
class TMainForm;

// The DALI windows' way to the program: the link's state, connecting again, and a write a
// window leaves under way as it closes, which the program's write follow takes over and tells
// at its end (TAppKernels::WriteFollowLeft).
TDaliCfgLink ProgramDaliCfgLink(TAppController &controller);

// Installs the operations over the window and fills the popup's developer and memory-editor
// submenus (their items are owned by the popup and go with it).
void InstallPopupWindows(TMainForm &form, TAppController &controller);
// Removes the operations InstallPopupWindows installed.
void RemovePopupWindows();
