/*
 * Ties one menu action to a command slot: a stored command lends its title, any other index hides
 * it.
 */
#include "model/ui/PopupMenuItems.h"

#include "model/AppSetup.h"

#include <QAction>

void MenuItemUpdate(const TZRF8PopupObjCmd &cmds, QAction *item, int32_t n)
{
    if (!item)
        return;
    if (n >= 0 && n < TZRF8PopupObjCmd::MAX_CMDS && n < cmds.CmdCount) {
        item->setText(cmds.CmdTitle[size_t(n)]);
        item->setVisible(true);
    } else {
        item->setVisible(false);
    }
}
