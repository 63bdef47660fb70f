// The program's main window: menus, tool bar with the work panel, the project's device list,
// the middle page control and the status bar, over the application controller. The window maps
// its controls to the controller's commands, follows the kernels through one adapter object,
// and derives every enabled and visible state in UpdateControls().
//
// Two 100 ms timers drive it: RefreshTimer (the controller's refresh tick: automatic opening,
// auto-save, transceiver check, device refresh; then the status bar, title and work panel) and
// ElementsProcessTimer (the kernels' element pass).
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class TPictureList;
class TAppController;
class TAppKernels;
class TComDrvStatusForm;
class TKernelEvents;
class TLinksTab;
class TProjectDevicesModel;
class TZRF8Element;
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
    TComDrvStatusForm *StatusForm() const { return statusForm_; }
    TProjectDevicesModel *DevicesModel() const { return devices_; }
    TLinksTab *LinksTab() const { return linksTab_; }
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
    void BuildRuntimeControls();
    void Connect();
    void KomStatusChange(int state, int errCode);
    void ProjectReplaced();
    void RecentFilesRefresh();
    void HelpFilesUpdate();
    void ShowSelectedInfo();
    void BuildLinksTab();
    void StoreWindowPlacement();
    void ApplyWindowPlacement();
    void SetIfDifferent(QLabel *label, const QString &text);
    void QueueRefreshTick();
    void FileProgressChanged();
    void TcpNoticeUpdate();
    void SnifferNewMessage(const TZRF8Message *msg, bool kept);

    std::unique_ptr<Ui::TMainForm> ui_;
    TAppKernels &k_;
    TAppController &c_;
    TKernelEvents *events_ = nullptr;
    TProjectDevicesModel *devices_ = nullptr;
    TComDrvStatusForm *statusForm_ = nullptr;
    TLinksTab *linksTab_ = nullptr;
    QLabel *statusPanels_[5] = {};
    QWidget *WorkPanel = nullptr;
    QAction *workAction_ = nullptr;
    QLabel *WorkLabel = nullptr;
    QProgressBar *WorkProgress = nullptr;
    QPushButton *WorkTCPActiveBtn = nullptr;
    QFrame *FileProcessPanel = nullptr;
    QLabel *FileProcessLabel = nullptr;
    QLabel *FileProcessBottonLabel = nullptr;
    std::unique_ptr<TPictureList> toolPictures_;
    QMenu *WritePopupMenu = nullptr;
    QAction *pmnuWriteAll = nullptr;
    QList<QAction *> recentActions_;
    QList<QAction *> helpActions_;
    bool closing_ = false;
    int busyDepth_ = 0;
    bool tickQueued_ = false;
    bool refreshWasActive_ = false;
};
