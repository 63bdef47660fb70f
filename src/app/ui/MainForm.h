// The program's main window: menus, tool bar with the work panel, the device trees, the middle
// page control and the status bar, over the application controller. The window maps
// its controls to the controller's commands, follows the kernels, the project and the controller
// through their signal objects, and derives every enabled and visible state in UpdateControls().
//
// Two timers drive it: RefreshTimer (the controller's refresh tick: automatic opening,
// auto-save, transceiver check, device refresh; then the status bar, title and work panel) and
// ElementsProcessTimer (the kernels' element pass, whose interval the kernels set: 100 ms while
// devices have work, ten seconds at rest, back at once on the user's input). RefreshTimer ticks every 100 ms while the tick has
// work (RefreshWanted) and for two seconds after the user, the link, the engine or the model
// did something; otherwise it rests at one tick a second, which only watches the clock.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTreeView;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class TBusyBar;
class TPictureList;
class TAppController;
class TAppKernels;
class TComDrvStatusForm;
class TDevicePopupMenu;
class TDevFunctions;
class TEIOClass;
class TLinksTab;
class TRfRangeTab;
class TIdentForm;
class TSearchTab;
class TZRF8Object;
class TDevCopyTab;
class TCommLogTab;
class TTreeToolPanel;
class TTreeViewModel;
class TZRF8Element;
class TZRF8TreeSetup;
class TLinksGroupNode;
struct TZRF8Message;
namespace Ui {
class TMainForm;
}

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(TAppKernels &kernels, TAppController &controller, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The start as FormShow does it: texts, settings, the disconnected look, the project of the
    // command line (opened by the refresh tick about 2 s later), then the refresh timer.
    void Start(const QStringList &args);

    // Every text of the window from the current language file.
    void LngApplyTexts();
    // Enabled, visible and checked states from the link, the project and the settings.
    void UpdateControls();
    // One tick of the refresh timer (also called directly after the link opened).
    void RefreshTimerTimer();

    QTimer *RefreshTimer = nullptr;
    QTimer *ElementsProcessTimer = nullptr;
    // The communication status window, made when it is first to be shown or asked for.
    TComDrvStatusForm *StatusForm();
    // The links, search, RF range, device copy and communication log pages are built when they
    // are first shown or asked for (a blank page holds their place and title until then).
    TLinksTab *LinksTab();
    TRfRangeTab *RfRangeTab();
    // The search tab, and the listening window while it is open (null otherwise).
    TSearchTab *SearchTab();
    TIdentForm *IdentForm() const;
    // Opens the listening window (or brings the open one up to date) with the opening options
    // (0x01 close first, 0x02 reset slot 16, 0x04/0x08 compact or full, 0x10 filter none, 0x20
    // project devices, 0x40 new devices, 0x100 arm the tree selection); an object is added to
    // its table at once.
    TIdentForm *ShowIdentForm(TZRF8Object *object, uint32_t options);
    void CloseIdentForm();
    // A heard device (by ID) dropped on the project tree: it joins the project and is selected.
    void HeardDeviceDrop(int32_t id);
    // The Develop menu, the developer panel and the developer popup items.
    TDevFunctions *DevFunctions() const { return devFunctions_; }
    TDevCopyTab *DevCopyTab();
    TCommLogTab *CommLogTab();
    // The four device trees (0 project, 1 left, 2 right, 3 search): their views and models.
    QTreeView *TreeView(int treeIndex) const;
    TTreeViewModel *TreeModel(int treeIndex) const;
    TTreeToolPanel *ToolPanel(bool right) const { return right ? rightTools_ : leftTools_; }
    // The device popup of the project, left and right trees.
    TDevicePopupMenu *TreePopupMenu() const { return treePopupMenu_; }
    // A right click on a tree's node (as the mouse gives it): the node is selected and the
    // device popup opens for it at the position.
    void TreeViewPopup(int treeIndex, const QModelIndex &index, const QPoint &globalPos);
    // Switches the view mode (info 1, links 2, communication log 7, ...) and its trees.
    void ViewModeSet(int mode, int direction);
    // Selects a project device or channel by ID in the tree (default: the view's input tree);
    // the node's index in display order, -1 when none.
    int LeftTreeSearchAndSelectID(int32_t id, QTreeView *tree);
    // The quick search over a tree: opened at the tree's top, filtered as the user types.
    void TreeSearchOpen(QTreeView *tree);
    void TreeSearchFilter();
    void TreeSearchChoose();
    // Refills the info columns of the visible nodes of the project tree.
    void InfoGridRefresh();
    // The status bar's five panels (0 setup text, 1 connection, 2 last message, 3 log data,
    // 4 project).
    QLabel *StatusPanel(int index) const;
    // The help documents found at the last LngApplyTexts (full paths, the manual first).
    QStringList HelpFiles;

    // The pictures of the tool bar, by the index the tool buttons use.
    enum TToolPicture {
        ToolPicNew,
        ToolPicOpen,
        ToolPicSave,
        ToolPicSaveAs,
        ToolPicSetup,
        ToolPicRead,
        ToolPicWrite,
        ToolPicWriteAll,
        ToolPicDisconnect,
        ToolPicConnect,
    };
    const TPictureList &ToolPictures() const { return *toolPictures_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The steps of the constructor, in its order.
    void BuildRuntimeControls();
    void BuildToolBar();
    void BuildWorkPanel();
    void BuildStatusPanels();
    void BuildRecentAndHelpItems();
    void BuildShortcuts();
    void BuildTreeDrops();
    void BuildProjectMenuItems();
    void ListenToKernels();
    void ListenToController();
    void ConnectCommands();
    void ConnectExampleProjects();
    void BuildTimers();
    void BuildDevFunctions();
    void Connect();
    void KomStatusChange(int state, int errCode);
    void ProjectReplaced();
    void RecentFilesRefresh();
    void HelpFilesUpdate();
    void ShowSelectedInfo();
    void BuildLinksTab();
    void MakeLinksTab();
    void BuildRfRangeTab();
    void MakeRfRangeTab();
    void MakeDevCopyTab();
    // A blank page of a page control (at index, or last) that holds a page's place until it is
    // made.
    QWidget *AddPageHolder(QTabWidget *pages, const char *name, int index = -1);
    // The made page takes the holder's place and title (and its being shown, when it is).
    void PutPage(QTabWidget *pages, QWidget *&holder, QWidget *page);
    // The page a holder stands for, made when the holder is chosen; false for any other page.
    bool MakeHeldPage(const QWidget *chosen);
    void BuildSearchTab();
    void MakeSearchTab();
    TZRF8Object *HeardObject(int32_t id) const;
    void ProjectAddFound(TZRF8Element *device);
    void BuildProjectTools();
    void ProjectToolsApplyTexts();
    void BuildCommLogTab();
    void MakeCommLogTab();
    void BuildDiagLogMenu();
    void BuildMoreMenus();
    void MoreMenusApplyTexts();
    void StoreWindowPlacement();
    void ApplyWindowPlacement();
    void SetIfDifferent(QLabel *label, const QString &text);
    void FitConnectionPanel();
    void QueueRefreshTick();
    // Something happened that the next ticks may show: the refresh timer leaves its rest.
    void RefreshSoon();
    // The tick has work every 100 ms (see the header).
    bool RefreshWanted();
    void FileProgressChanged();
    void TcpNoticeUpdate();
    void SnifferNewMessage(const TZRF8Message *msg, bool kept);
    void BuildTrees();
    void BuildTreeSearchPanel();
    void TreeDeferredChangeProcess(TZRF8TreeSetup *setup, bool force);
    TEIOClass *SelectedItem(int treeIndex) const;
    // The selection of the left (1) or right (2) tree as the links see it: a level node stands
    // for the channels below it.
    TEIOClass *LinksSelectedItem(int treeIndex);
    void TreeToolsSync();
    void TreeToolClick(int treeIndex, int tag);
    // Ctrl with F (tree search), R (read) or W (write): on the tree that has the focus, else on
    // the tree of the left panel.
    void TreeCtrlKey(int key);
    void TreeGeneralPopupMenuItemClick(int command);
    void BuildTreePopup();

    std::unique_ptr<Ui::TMainForm> ui_;
    TAppKernels &k_;
    TAppController &c_;
    TTreeViewModel *models_[4] = {};
    QTreeView *views_[4] = {};
    // What the installer opened and chose in each tree, by the nodes' texts from the top, kept
    // across the refreshes that build a tree anew or take nodes out and bring them back (a read,
    // a reconnect, a visit of the links view): a node opened stays so until it is closed; the
    // chosen node is chosen again once it is back, unless another was chosen meanwhile.
    std::array<QSet<QString>, 4> expanded_;
    std::array<QString, 4> chosen_;
    std::array<QString, 4> chosenLeft_; // what a refresh left chosen when the chosen node was gone
    std::array<bool, 4> chosenLost_{};
    void KeepExpansion(int treeIndex);
    void RestoreExpansion(int treeIndex);
    TTreeToolPanel *leftTools_ = nullptr;
    TTreeToolPanel *rightTools_ = nullptr;
    QWidget *TreeSearchPanel = nullptr;
    QLineEdit *TreeSearchEdit = nullptr;
    QListWidget *TreeSearchList = nullptr;
    QLabel *TreeSearchStatusBar = nullptr;
    QTreeView *TreeSearchSourceTree = nullptr;
    QMenu *TreeGeneralPopupMenu = nullptr;
    TComDrvStatusForm *statusForm_ = nullptr;
    TDevicePopupMenu *treePopupMenu_ = nullptr;
    TLinksTab *linksTab_ = nullptr;
    QWidget *linksHolder_ = nullptr;
    TRfRangeTab *rfRangeTab_ = nullptr;
    QWidget *rfRangeHolder_ = nullptr;
    TSearchTab *searchTab_ = nullptr;
    QWidget *searchHolder_ = nullptr;
    QPointer<TIdentForm> identForm_;
    // The device copy tab and the project menu (project settings).
    TDevCopyTab *devCopyTab_ = nullptr;
    QWidget *devCopyHolder_ = nullptr;
    QMenu *MenuProject = nullptr;
    QAction *MenuProjectSetup = nullptr;
    TCommLogTab *commLogTab_ = nullptr;
    QWidget *commLogHolder_ = nullptr;
    QAction *MenuDiagLog = nullptr;
    QMenu *MenuFileImport = nullptr;
    QAction *MenuFileImportJVCsv = nullptr;
    QAction *MenuIdentifikace = nullptr;
    QAction *MenuKomReadServis = nullptr;
    QLabel *statusPanels_[5] = {};
    QWidget *WorkPanel = nullptr;
    QAction *workAction_ = nullptr;
    QLabel *WorkLabel = nullptr;
    TBusyBar *WorkProgress = nullptr;
    QPushButton *WorkTCPActiveBtn = nullptr;
    QFrame *FileProcessPanel = nullptr;
    QLabel *FileProcessLabel = nullptr;
    QLabel *FileProcessBottonLabel = nullptr;
    std::unique_ptr<TPictureList> toolPictures_;
    QMenu *WritePopupMenu = nullptr;
    QAction *pmnuWriteAll = nullptr;
    QList<QAction *> recentActions_;
    QList<QAction *> helpActions_;
    TDevFunctions *devFunctions_ = nullptr;
    QAction *MenuNapAbout = nullptr;
    bool closing_ = false;
    int busyDepth_ = 0;
    bool tickQueued_ = false;
    bool refreshWasActive_ = false;
    // Since the last RefreshSoon (invalid: never), and since the last tick.
    QElapsedTimer lastActivity_;
    QElapsedTimer lastTick_;
    // The right tree's item the links view last took (a new one asks for a full refresh).
    TEIOClass *vazbyOutputSelected_ = nullptr;
    // The level node of the left and right trees as the links see it (by tree index).
    std::unique_ptr<TLinksGroupNode> linksGroups_[3];
};
