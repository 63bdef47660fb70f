/*
 * Builds the device popup once, as a tree of actions and submenus, and afterwards only changes how
 * these look. Opening it on a node has the controller's popup compute a state, which Show copies
 * onto the actions; choosing an action hands its item back to that same popup object and then
 * emits commandDone. The item's number ties this together: it indexes the action, submenu and text
 * arrays and is stored on each action as a property.
 */
#include "app/ui/DevicePopupMenu.h"

#include "app/AppController.h"
#include "base/MenuText.h"

#include <QGuiApplication>
#include <QKeyEvent>

TDevicePopupMenu::TDevicePopupMenu(TAppController &controller, QWidget *parent) : QMenu(parent), c_(controller)
{
    setObjectName(QStringLiteral("TreePopupMenu"));
    for (int i = 0; i < kPopupItemCount; ++i) {
        const auto item = TPopupItem(i);
        const TPopupItem parentItem = PopupItemParent(item);
        // A submenu needs a lower item number than the items in it: its menus_ entry is filled
        // when the loop reaches it, and an item coming earlier would find a null owner.
        QMenu *owner = parentItem == TPopupItem::Count ? this : menus_[size_t(parentItem)];
        QAction *a = nullptr;
        if (PopupItemIsSubmenu(item)) {
            auto *sub = new QMenu(owner);
            sub->setObjectName(QLatin1String(PopupItemName(item)) + QStringLiteral("Menu"));
            menus_[size_t(item)] = sub;
            a = owner->addMenu(sub);
        } else {
            a = owner->addAction(QString());
            connect(a, &QAction::triggered, this, [this, item] {
                // Shift is read at the moment of choosing and holds for this one Run; it is
                // cleared before commandDone goes out.
                c_.Popup.ShiftDown = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
                c_.Popup.Run(item);
                c_.Popup.ShiftDown = false;
                emit commandDone(item);
            });
        }
        a->setObjectName(QLatin1String(PopupItemName(item)));
        // Marks the menu's own actions; Show knows separators and items added by others by its
        // absence.
        a->setProperty("popupItem", i);
        actions_[size_t(item)] = a;
        // The groups of the menu, as the items stand in it.
        if (item == TPopupItem::TreePopupObjCmd || item == TPopupItem::TreePopupCMDIState ||
            item == TPopupItem::TreePopupCopy || item == TPopupItem::TreePServiceEdit ||
            item == TPopupItem::TreePopupDeviceId)
            owner->insertSeparator(a);
    }
    for (TPopupItem checkable : {TPopupItem::TreePopupRouteMenu, TPopupItem::TreePopupPassMenu,
                                 TPopupItem::TreePopupRetrMenu, TPopupItem::TreePopupATSO})
        actions_[size_t(checkable)]->setCheckable(true);
}

void TDevicePopupMenu::keyPressEvent(QKeyEvent *event)
{
    // The keys the read and write items name in their captions work while the menu is open, as
    // they do on the tree (a menu shown over a tree takes the keyboard).
    const bool ctrl = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // Ctrl must be the only modifier, the keypad flag aside: Ctrl+R picks reading, while
    // Ctrl+Shift+R goes on to QMenu.
    const TPopupItem item = !ctrl                       ? TPopupItem::Count
                            : event->key() == Qt::Key_R ? TPopupItem::TreePopupReadAll
                            : event->key() == Qt::Key_W ? TPopupItem::TreePopupWriteDirect
                                                        : TPopupItem::Count;
    if (item == TPopupItem::Count) {
        QMenu::keyPressEvent(event);
        return;
    }
    event->accept();
    QAction *a = actions_[size_t(item)];
    // The key is already accepted, so for a hidden or disabled item nothing happens and the menu
    // stays open.
    if (!a->isVisible() || !a->isEnabled())
        return;
    close();
    a->trigger();
}

void TDevicePopupMenu::ApplyTexts() { Show(TDevicePopupState::Evaluate(TPopupTerms())); }

void TDevicePopupMenu::Show(const TDevicePopupState &state)
{
    // Each menu's shown items get letters of their own, so an item is chosen by its letter from
    // the keyboard; the items its owners add to a submenu keep theirs.
    std::array<QString, kPopupItemCount> texts;
    auto mark = [&](QMenu *menu) {
        QString taken;
        // Letters of the added items are gathered first, wherever they stand in the menu, so that
        // the second pass can avoid them.
        for (QAction *a : menu->actions()) {
            const int item = a->property("popupItem").isValid() ? a->property("popupItem").toInt() : -1;
            if (item < 0 && !a->isSeparator())
                taken += MnemonicOf(a->text());
        }
        for (QAction *a : menu->actions()) {
            const QVariant item = a->property("popupItem");
            if (!item.isValid())
                continue;
            const TPopupItemState &s = state[TPopupItem(item.toInt())];
            // A hidden item keeps its plain caption and is given no letter.
            texts[size_t(item.toInt())] = s.Visible ? WithMnemonic(s.Caption, taken) : s.Caption;
        }
    };
    mark(this);
    for (QMenu *m : menus_)
        if (m)
            mark(m);
    for (int i = 0; i < kPopupItemCount; ++i) {
        const TPopupItemState &s = state[TPopupItem(i)];
        QAction *a = actions_[size_t(i)];
        if (a->text() != texts[size_t(i)])
            a->setText(texts[size_t(i)]);
        a->setVisible(s.Visible);
        a->setEnabled(s.Enabled);
        if (a->isCheckable())
            a->setChecked(s.Checked);
        a->setProperty("tag", s.Tag);
        a->setProperty("image", s.Image);
    }
}

void TDevicePopupMenu::Prepare(TZRF8TreeSetup *setup, TTreeNode *node) { Show(c_.Popup.Open(setup, node)); }

void TDevicePopupMenu::PopupAt(TZRF8TreeSetup *setup, TTreeNode *node, const QPoint &globalPos)
{
    // The state comes first, because popup sizes and places the menu by the actions visible at
    // that moment.
    Prepare(setup, node);
    popup(globalPos);
}
