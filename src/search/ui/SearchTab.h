// The search tab of the main window: find, stop and listen, the manual device ID, the search
// area with its repeaters (a drop target for devices of the project and search trees), the
// search tree with the search grid's columns beside its nodes, and the tree's tool bar (add to
// project, device-group and device-type levels, clear). The rules are TSearchCommands and
// SearchTabState (search/); the owner (the main window) sets the hooks to its own roads.
#pragma once

#include "search/SearchRules.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TSearchTab;
}
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeView;
class TEIOClass;
class TSearchGridModel;
class TTreeModel;
class TZRF8TreeSetup;

class TSearchTab : public QWidget {
    Q_OBJECT
public:
    // The search tree's view is taken onto the tab and shows the search grid over the tree's model.
    TSearchTab(TRF868SnifferKernel &sniffer, TZRF8Kernel &engine, TZRF8TreeSetup &searchSetup, TTreeModel &treeModel,
               QTreeView *searchTreeView, QWidget *parent = nullptr);
    ~TSearchTab() override;

    TSearchCommands &Commands() { return commands_; }
    TSearchGridModel *GridModel() const { return grid_; }
    QTreeView *TreeView() const { return tree_; }

    // --- hooks of the owner ---
    // A modal text query (caption, prompt, text in and out); true on OK.
    std::function<bool(const QString &caption, const QString &prompt, QString &text)> InputQuery;
    std::function<bool()> Connected;
    std::function<bool()> IdentOpen;
    // The selected item of the tree a drag comes from (project or search tree), else null.
    std::function<TEIOClass *(const QObject *dragSource)> DragSourceItem;
    // A found device joins the project.
    std::function<void(TZRF8Element *device)> AddToProject;
    // Rebuilds the search tree (its layout changed), and refreshes every view (before found
    // devices are freed).
    std::function<void()> TreeRebuild;
    std::function<void()> ViewRefresh;

    void LngApplyTexts();
    // The refresh tick's part: the area text, progress, stop, listen and the tool states.
    void RefreshTick();
    // The grid's cells of the visible nodes and the found count, after the tree changed.
    void SearchGridRefresh();
    // Before a project change: tree and grid emptied (hidden unless show), a search stopped.
    void SearchClear(bool hide, bool show);

    // The buttons' commands (the buttons call these; tests may too).
    void SearchFindButtonClick();
    void SearchStopButtonClick();
    void SearchListenButtonClick();
    void SearchAddIDButtonClick();
    void SearchRouteEditDblClick();
    void SearchTreeToolAddBtnClick();
    void SearchTreeToolLevelClick(bool deviceGroup);
    void SearchCleanButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TEIOClass *SelectedItem() const;

    std::unique_ptr<Ui::TSearchTab> ui_;
    TSearchCommands commands_;
    TZRF8TreeSetup &setup_;
    TSearchGridModel *grid_ = nullptr;
    QTreeView *tree_ = nullptr;
    QPushButton *SearchFindButton = nullptr;
    QProgressBar *SearchProgress = nullptr;
    QPushButton *SearchStopButton = nullptr;
    QCheckBox *SearchListenAllCheckBox = nullptr;
    QPushButton *SearchAddIDButton = nullptr;
    QLabel *SearchRouteLabel = nullptr;
    QLineEdit *SearchRouteEdit = nullptr;
    QPushButton *SearchRouteBtn = nullptr;
    QPushButton *SearchListenButton = nullptr;
    QToolButton *SearchTreeToolAddBtn = nullptr;
    QToolButton *SearchTreeToolDGBtn = nullptr;
    QToolButton *SearchTreeToolFCBtn = nullptr;
    QToolButton *SearchTreeToolCleanBtn = nullptr;
    QLabel *SearchFoundLabel = nullptr;
    QLabel *SearchFoundCount = nullptr;
    QLabel *SearchUnknownLabel = nullptr;   // devices that answered with a type the catalogue lacks
    QLabel *SearchInProjectLabel = nullptr; // devices heard or answering that the project holds
};
