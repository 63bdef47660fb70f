// The links tab of the main window: the forward grid (the records of the selected receiver),
// the back grid (every record that obeys the selected transmitter), the header, the used-slot
// bar, the tool buttons, the links menu, mouse, keys and drops. Every action goes through the
// link actions (links/LinkActions.h); the grids are filled again after each.
//
// The tab reads the selections of the main window's left tree (transmitters, inputs) and right
// tree (receivers, outputs) through TreeSelection. Forward, the right tree is the master: its
// receiver's records fill the grid and the left tree gives the transmitter of new links. Back,
// the left tree is the master and the right tree gives the receiver. Nodes of the other side's
// tree are dropped onto the grids to make links.
#pragma once

#include "links/LinkActions.h"
#include "links/LinkRows.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TLinksTab;
}
class QAbstractItemModel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class TLinksRowsModel;

class TLinksTab : public QWidget {
    Q_OBJECT
public:
    explicit TLinksTab(QWidget *parent = nullptr);
    ~TLinksTab() override;

    TLinksActions &Actions() { return actions_; }
    bool VazbyZpet() const { return actions_.VazbyZpet; }

    // The window's part. The selected item of the left (1) or right (2) tree; selecting an
    // item's node in one of them (the jump from a row to its other side); which of the two trees
    // a drag comes from (0: neither, such a drag is refused).
    std::function<TEIOClass *(int treeIndex)> TreeSelection;
    std::function<void(int treeIndex, TEIOClass *item)> TreeSelect;
    std::function<int(const QObject *source)> TreeOfDragSource;

    void SetDirection(bool back);
    // The two sides as the links see them: the left tree's and the right tree's selections.
    TEIOClass *VazbyInputSelected() const;
    TEIOClass *VazbyOutputSelected() const;
    // The tree of the direction: the right one forward, the left one back.
    TEIOClass *MasterSelected() const;

    void LngApplyTexts();
    // Column widths of both grids ([VazbyGrid], [VazbyZpetGrid]).
    void SetColumnWidths(const std::array<int, 5> &forward, const std::array<int, 6> &back);
    void ColumnWidths(std::array<int, 5> &forward, std::array<int, 6> &back) const;

    // The record of the current row of the shown grid, looked up again in its owner's list.
    TZRF8TxRec *VazbySelectedTxRec() const;
    void VazbyRefresh();
    void VazbyZpetRefresh();
    void VazbyHeadRefresh();
    void VazbyToolRefresh(bool clear = false);
    // Brings back the link deleted last, while its device has been neither written nor read since.
    void RestoreDeletedLink();
    void VazbyClear(bool hide, bool show);
    // Fills the grid of the current direction again; while the tab is hidden, once it shows.
    void RefreshAll();
    // The analysis set of the current context (what the tools offer).
    uint32_t CurrentSet() const;
    // The links menu for a set of actions, as it opens (not shown).
    QMenu *PrepareMenu(uint32_t set);

    QTableView *Grid() const { return VazbyGrid; }
    QTableView *BackGrid() const { return VazbyZpetGrid; }
    QMenu *Menu() const { return VazbyPopupMenu; }
    QProgressBar *UsedProgress() const { return VazbyUsedProgress; }
    const TLinksForwardFill &ForwardFill() const { return forward_; }
    const TLinksBackFill &BackFill() const { return back_; }

    // The right click on a level node of the left or right tree: the links menu limited to the
    // group clone, opened only when the channels below the node allow it. Returns whether it
    // opened.
    bool TreeGroupPopup(const QPoint &globalPos);

    // Drag and drop of tree nodes onto a grid. A drag is taken only from the tree of the other
    // side (forward the left tree, back the right one) whose selected item is a channel or a
    // device with exactly one channel. A drop onto a row, or with Shift, opens the links menu
    // limited to the drop actions; a drop elsewhere makes a new link when one may be made.
    bool VazbyGridDragOver(int sourceTree) const;
    void VazbyGridDragDrop(QTableView *grid, int sourceTree, const QPoint &pos, bool shift);
    // The record of the row under a point of a grid's viewport; with select, that row becomes
    // current.
    TZRF8TxRec *VazbyTxRecAtPoint(QTableView *grid, bool select, const QPoint &pos);

signals:
    // The user switched the direction with the ">>>" and "<<<" panels.
    void directionChanged(bool back);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void Akce(uint32_t request, TEIOClass *input, TZRF8TxRec *rec, TEIOClass *output);
    void ButtonAction(uint32_t request);
    void OpenMenu(uint32_t set, const QPoint &globalPos, TZRF8TxRec *rec);
    void MenuAction(uint32_t tag);
    bool PopupStillStands();
    TZRF8TxRec *RecordOfRow(const TLinksRow *row) const;
    void LockEnableClick(bool lock);
    void JumpToOtherSide();
    QTableView *ShownGrid() const;
    TLinksRowsModel *ShownModel() const;
    int32_t CurrentRow() const;
    void SetCurrentRow(int32_t row);
    void DebugCaption(const QString &caption);

    std::unique_ptr<Ui::TLinksTab> ui_;
    TLinksActions actions_;
    TLinksForwardFill forward_;
    TLinksBackFill back_;
    QString VazbyPrefixString;
    std::array<int, 6> VazbyZpetGridWidth{25, 120, 120, 300, 120, 120};
    // A fill asked for while the tab was hidden waits until it shows.
    bool refreshPending_ = false;
    // The frozen context of the menu. The engine goes on while the menu is open: a deletion
    // written or a device removed meanwhile frees what these point at, so the menu's actions
    // look them up again (`PopupStillStands`) when the model's shape moved since it opened.
    TEIOClass *VazbyPopupInputSelected = nullptr;
    TEIOClass *VazbyPopupOutputSelected = nullptr;
    TZRF8TxRec *VazbyPopupTxRecSelected = nullptr;
    uint64_t popupShape_ = 0;
    int32_t popupRecOwner_ = 0;
    int32_t popupRecAddress_ = 0;

    QWidget *VazbyHeadPanel = nullptr;
    QLabel *VazbyMainLabel = nullptr;
    QLabel *VazbySubLabel = nullptr;
    QGroupBox *VazbySensGroup = nullptr;
    QPushButton *LeftTreeMasterPanel = nullptr;
    QPushButton *RightTreeMasterPanel = nullptr;
    QPushButton *VazbyNewButton = nullptr;
    QPushButton *VazbyNewRetrButton = nullptr;
    QPushButton *VazbyNewPriorityButton = nullptr;
    QPushButton *VazbyEditButton = nullptr;
    QPushButton *VazbyDeleteButton = nullptr;
    QPushButton *VazbyAddToProjectButton = nullptr;
    QPushButton *VazbyAdvanceButton = nullptr;
    QCheckBox *VazbyZpetSeparateOutputBox = nullptr;
    QTableView *VazbyGrid = nullptr;
    QTableView *VazbyZpetGrid = nullptr;
    TLinksRowsModel *forwardModel_ = nullptr;
    TLinksRowsModel *backModel_ = nullptr;
    QWidget *VazbyUsedPanel = nullptr;
    QProgressBar *VazbyUsedProgress = nullptr;
    QLabel *VazbyUsedLabel = nullptr;
    QMenu *VazbyPopupMenu = nullptr;
};
