// The menu items of the device-specific commands of the device pop-up menu.
#pragma once

#include <cstdint>

class QAction;
struct TZRF8PopupObjCmd;

// Shows the item with caption CmdTitle[n] for a stored command n, else hides it.
void MenuItemUpdate(const TZRF8PopupObjCmd &cmds, QAction *item, int32_t n);
