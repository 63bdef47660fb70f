// The device popup of the trees as a menu: one action per item (its object name the item's
// name), submenus for the item groups. Each time it opens on a tree node, the controller's popup
// computes the state and the menu shows it; a chosen item runs its command there.
#pragma once

#include "app/DevicePopup.h"

#include <QMenu>
#include <array>

class TAppController;

class TDevicePopupMenu : public QMenu {
    Q_OBJECT
public:
    TDevicePopupMenu(TAppController &controller, QWidget *parent = nullptr);

    // The popup on a tree's node (null: no node): the state is computed and shown; the menu is
    // not opened (Popup() does both).
    void Prepare(TZRF8TreeSetup *setup, TTreeNode *node);
    void PopupAt(TZRF8TreeSetup *setup, TTreeNode *node, const QPoint &globalPos);
    // The captions of the language in force (the start shows them before any popup).
    void ApplyTexts();
    QAction *Item(TPopupItem item) const { return actions_[size_t(item)]; }
    // The submenu of a submenu item (the memory editor and developer items are added to theirs
    // by their owners); null for other items.
    QMenu *SubMenu(TPopupItem item) const { return menus_[size_t(item)]; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // An item's command ran (the window refreshes what it shows).
    void commandDone(TPopupItem item);

private:
    void Show(const TDevicePopupState &state);

    TAppController &c_;
    std::array<QAction *, kPopupItemCount> actions_{};
    std::array<QMenu *, kPopupItemCount> menus_{};
};
