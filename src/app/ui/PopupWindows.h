// The device popup's way to the windows of other areas: the popup operations (settings, place,
// listening, device preset and RF range page) and the developer and memory-editor submenus.
// The start-up installs them once the main window exists and removes the operations again
// before the window goes, so no operation outlives the window it opens.
#pragma once

class TAppController;
class TMainForm;

// Installs the operations over the window and fills the popup's developer and memory-editor
// submenus (their items are owned by the popup and go with it).
void InstallPopupWindows(TMainForm &form, TAppController &controller);
// Removes the operations InstallPopupWindows installed.
void RemovePopupWindows();
