// The bus tab of the DALI window (`tsSvetlo`): the bus tree (interface, groups, gear) over an
// item model, the parameter grid of the selected element with its value buttons, the arc power
// tool bar and the "*" menu (save persistent variables, reset to factory, dimming curve, colour
// temperature). A view over TDaliBusTreeModel; the lamp and group menus are the groups tab's.
// Its fixed layout is DaliBusTreeTab.ui; the item models, the connections and the "*" menu are
// made here.
#pragma once

#include "devices/dali/DaliBusTree.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TDaliBusTreeTab;
}
class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QTableView;
class QToolButton;
class QTreeView;
class TDaliBusItemModel;
class TDaliGridModel;
class TDaliGroupsTab;

class TDaliBusTreeTab : public QWidget {
    Q_OBJECT
public:
    // menus: the tab whose lamp and group menus a right click opens.
    TDaliBusTreeTab(TDALISEARCH &search, TDaliGroupsTab *menus, QWidget *parent = nullptr);
    ~TDaliBusTreeTab() override;

    TDaliBusTreeModel &Model() { return model_; }
    // Runs after every action (the window refreshes its views and controls).
    std::function<void()> Changed;
    // Asks for a value (caption, prompt); nothing when cancelled. The window shows an input box.
    std::function<std::optional<QString>(const QString &caption, const QString &prompt)> AskValue;

    void ApplyTexts();
    // Rebuilds the tree from the slots, keeping the selected element.
    void LampTreeUpdate();
    // Refills the parameter grid and the value buttons.
    void LampStateGridUpdate();
    // Selects the node of an address byte (under the group's node when group >= 0).
    void LampSelect(int32_t addr, int32_t group = -1);
    QMenu *ToolMenu() const { return toolMenu_; }

private:
    void setUpGrid();
    void connectValueButtons();
    void buildToolMenu();
    void treeContextMenu(const QPoint &pos);
    void valueAction(TDaliBusTreeModel::TSender sender, int32_t tag);
    void rowSelected();
    void afterAction();
    int32_t selectedOpcode() const;

    std::unique_ptr<Ui::TDaliBusTreeTab> ui_;
    TDALISEARCH &search_;
    TDaliBusTreeModel model_;
    TDaliGroupsTab *menus_;
    QTreeView *tree_ = nullptr;
    TDaliBusItemModel *treeModel_ = nullptr;
    QGroupBox *stateGroup_ = nullptr;
    QGroupBox *treeGroup_ = nullptr;
    QFrame *statePanel_ = nullptr;
    QTableView *grid_ = nullptr;
    TDaliGridModel *gridModel_ = nullptr;
    QToolButton *query_ = nullptr, *store_ = nullptr;
    std::array<QToolButton *, 4> presets_{};
    QToolButton *readState_ = nullptr;
    QToolButton *readAll_ = nullptr;
    QToolButton *advance_ = nullptr;
    QMenu *toolMenu_ = nullptr;
    QAction *curveItem_ = nullptr, *colourItem_ = nullptr;
    bool selecting_ = false;
};
