// The links tab of the main window: the forward grid (the records of the selected receiver),
// the back grid (every record that obeys the selected transmitter), the header, the used-slot
// bar, the tool buttons, the links menu, mouse, keys and drops. Every action goes through the
// link actions (links/LinkActions.h); the grids are filled again after each.
//
// The tab is told the two selections of the main window (SetInput: the transmitter side,
// SetOutput: the receiver side) and the direction. Until the device trees exist, the main
// window's device list is the master side and the tab's own input list stands for the other
// tree (VazbyOtherCombo: every channel of the project).
#pragma once

#include "links/LinkActions.h"
#include "links/LinkRows.h"

#include <QWidget>
#include <array>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class TVazbyRowsModel;

class TLinksTab : public QWidget {
    Q_OBJECT
public:
    explicit TLinksTab(QWidget *parent = nullptr);
    ~TLinksTab() override;

    TVazbyActions &Actions() { return actions_; }
    bool VazbyZpet() const { return actions_.VazbyZpet; }

    // The master selection (the main window's device list) and the direction.
    void SetMaster(TEIOClass *item);
    void SetDirection(bool back);
    // The two sides as the links see them.
    TEIOClass *VazbyInputSelected() const;
    TEIOClass *VazbyOutputSelected() const;
    // The other side from the tab's list (null: none chosen).
    TEIOClass *OtherSelected() const;
    void SetOther(TEIOClass *item);
    // The master narrowed to one of its channels (null: the device itself).
    void SetMasterChannel(TEIOClass *channel);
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
    void VazbyClear(bool hide, bool show);
    // Fills the grid of the current direction again (and the other side's list); while the
    // tab is hidden, once it shows.
    void RefreshAll();
    // The analysis set of the current context (what the tools offer).
    uint32_t CurrentSet() const;
    // The links menu for a set of actions, as it opens (not shown).
    QMenu *PrepareMenu(uint32_t set);

    QTableView *Grid() const { return VazbyGrid; }
    QTableView *BackGrid() const { return VazbyZpetGrid; }
    QMenu *Menu() const { return VazbyPopupMenu; }
    QProgressBar *UsedProgress() const { return VazbyUsedProgress; }
    const TVazbyForwardFill &ForwardFill() const { return forward_; }
    const TVazbyBackFill &BackFill() const { return back_; }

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
    void LockEnableClick(bool lock);
    void JumpToOtherSide();
    void FillOtherCombo();
    void FillMasterChannelCombo();
    QTableView *ShownGrid() const;
    TVazbyRowsModel *ShownModel() const;
    int32_t CurrentRow() const;
    void SetCurrentRow(int32_t row);
    void DebugCaption(const QString &caption);

    TVazbyActions actions_;
    TEIOClass *master_ = nullptr;
    TVazbyForwardFill forward_;
    TVazbyBackFill back_;
    QString VazbyPrefixString;
    std::array<int, 6> VazbyZpetGridWidth{25, 120, 120, 300, 120, 120};
    bool fillingCombo_ = false;
    // A fill asked for while the tab was hidden waits until it shows.
    bool refreshPending_ = false;
    // The frozen context of the menu.
    TEIOClass *VazbyPopupInputSelected = nullptr;
    TEIOClass *VazbyPopupOutputSelected = nullptr;
    TZRF8TxRec *VazbyPopupTxRecSelected = nullptr;

    QWidget *VazbyHeadPanel = nullptr;
    QLabel *VazbyMainLabel = nullptr;
    QLabel *VazbySubLabel = nullptr;
    QGroupBox *VazbySensGroup = nullptr;
    QComboBox *VazbyOtherCombo = nullptr;
    QComboBox *VazbyMasterChannelCombo = nullptr;
    QLabel *VazbyOtherLabel = nullptr;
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
    TVazbyRowsModel *forwardModel_ = nullptr;
    TVazbyRowsModel *backModel_ = nullptr;
    QWidget *VazbyUsedPanel = nullptr;
    QProgressBar *VazbyUsedProgress = nullptr;
    QLabel *VazbyUsedLabel = nullptr;
    QMenu *VazbyPopupMenu = nullptr;
};
