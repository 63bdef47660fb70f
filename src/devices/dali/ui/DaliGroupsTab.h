// The groups tab of the DALI window (`tsGroups`): the gear no dimming channel drives on the left,
// one column per valid channel 0-3 with the gear its group holds, ">>" and "<<" to move the
// selected gear into or out of a channel's group, the small switch panel over the selected row
// (OFF, ON, "...", flash) and the lamp and group menus. A view over TDaliGroupsModel; its lists
// and buttons are laid out in DaliGroupsTab.ui, the switch panel and the menus are made here.
#pragma once

#include "devices/dali/DaliGroups.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TDaliGroupsTab;
}
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QToolButton;
class TDaliGroupListModel;

class TDaliGroupsTab : public QWidget {
    Q_OBJECT
public:
    TDaliGroupsTab(TDALISEARCH &search, bool online, QWidget *parent = nullptr);
    ~TDaliGroupsTab() override;

    TDaliGroupsModel &Model() { return model_; }
    // Opens the lamp edit window for a slot with the lamp command that asks for it.
    std::function<void(int32_t slot, uint32_t cmd)> OpenLampEdit;
    // Runs after every change the tab made to the slots or the controller (the window refreshes
    // all its views).
    std::function<void()> Changed;

    void ApplyTexts();
    // Re-reads the channels and refills the lists, keeping each list's selection.
    void ListsUpdate();
    // The group buttons and the switch panel for the machine's state.
    void ControlsUpdate();
    // The lamp menu of slot s at a global position (shown without blocking; the menu object is
    // LampPopupMenu) and the group menu of group g (GroupPopupMenu).
    void LampPopupAt(int32_t slot, const QPoint &global);
    void GroupPopupAt(int32_t g, const QPoint &global);
    QMenu *LampPopupMenu() const { return lampMenu_; }
    QMenu *GroupPopupMenu() const { return groupMenu_; }
    // The selected slot of a list (TDaliGroupsModel::Unassigned or a channel), -1 none.
    int32_t SelectedSlot(int32_t list) const;
    void SelectSlot(int32_t list, int32_t slot);

    // Small by default: the lists scroll, and the window keeps room for the search report.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TColumn {
        QWidget *box = nullptr;
        QLabel *label = nullptr;
        QListView *view = nullptr;
        TDaliGroupListModel *rows = nullptr;
        QToolButton *add = nullptr, *del = nullptr;
    };
    TColumn &column(int32_t list) { return list == TDaliGroupsModel::Unassigned ? x_ : cols_[size_t(list)]; }
    const TColumn &column(int32_t list) const
    {
        return list == TDaliGroupsModel::Unassigned ? x_ : cols_[size_t(list)];
    }
    // The list's rows and what a click, a double click and a right click on it do.
    void connectList(TColumn &c);
    void buildShortPanel();
    int32_t focusedList() const;
    void shortBtnClick(QToolButton *b);
    void lampCommand(int32_t slot, uint32_t cmd);
    void serviceAssignOpen();
    void afterChange();

    std::unique_ptr<Ui::TDaliGroupsTab> ui_;
    TDALISEARCH &search_;
    TDaliGroupsModel model_;
    bool online_;
    bool filling_ = false; // the lists are being refilled: their selection changes are not the user's
    TColumn x_;
    std::array<TColumn, TDaliGroupsModel::Columns> cols_;
    QFrame *shortPanel_ = nullptr;
    QToolButton *shortOff_ = nullptr, *shortOn_ = nullptr, *shortPopup_ = nullptr, *shortBlink_ = nullptr;
    QComboBox *assignCombo_ = nullptr;
    QMenu *lampMenu_ = nullptr;
    QMenu *groupMenu_ = nullptr;
};
