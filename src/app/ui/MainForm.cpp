// The program's main window.
#include "app/ui/MainForm.h"
#include "ui_MainForm.h"

#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/CommStatusForm.h"
#include "app/ui/KernelEvents.h"
#include "app/ui/ProjectDevicesModel.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/PictureList.h"
#include "links/ui/LinksTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Message.h"
#include "project/ProjectFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kTimerMs = 100;
constexpr int kStatusWidths[5] = {140, 100, 100, 300, 50};
constexpr int kDeviceListMinWidth = 360;

// Runs at the end of a scope whatever happens in it.
template <typename F>
struct TScopeExit {
    F f;
    ~TScopeExit() { f(); }
};
template <typename F>
TScopeExit(F) -> TScopeExit<F>;

void SetText(QAction *a, const QString &text)
{
    if (a && a->text() != text)
        a->setText(text);
}

} // namespace

TMainForm::TMainForm(TAppKernels &kernels, TAppController &controller, QWidget *parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TMainForm>()), k_(kernels), c_(controller)
{
    ui_->setupUi(this);
    BuildRuntimeControls();

    devices_ = new TProjectDevicesModel(this);
    ui_->ProjectTreeView->setModel(devices_);
    QHeaderView *header = ui_->ProjectTreeView->header();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(TProjectDevicesModel::ColID, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TProjectDevicesModel::ColName, QHeaderView::ResizeToContents);
    // Columns fit the rows in view: measuring every row of a large project (Qt's default is the
    // first 1,000) took most of the start-up and of every full refresh.
    header->setResizeContentsPrecision(0);
    connect(ui_->ProjectTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TMainForm::ShowSelectedInfo);
    BuildLinksTab();
    ui_->MainSplitter->setStretchFactor(0, 0);
    ui_->MainSplitter->setStretchFactor(1, 1);

    // The kernels' events, through the one adapter.
    events_ = new TKernelEvents(k_, this);
    connect(events_, &TKernelEvents::linkStatus, this, &TMainForm::KomStatusChange);
    connect(events_, &TKernelEvents::textLog, this, [this](const QString &line) { ui_->Memo2->appendPlainText(line); });
    connect(events_, &TKernelEvents::engineChange, this, [this](int, TZRF8Element *e) {
        if (!e)
            devices_->Sync(true);
        QueueRefreshTick();
    });
    connect(events_, &TKernelEvents::projectChanged, this, [this](int) {
        devices_->Sync(false);
        linksTab_->RefreshAll();
        if (TZRF8ProjectFile *p = TAppController::Project())
            SetIfDifferent(statusPanels_[4], QStringLiteral("* ") + p->iProjectFileName);
    });

    // The controller's hooks.
    c_.OnProjectReplaced = [this] { ProjectReplaced(); };
    c_.OnRecentFilesChanged = [this] { RecentFilesRefresh(); };
    c_.OnNotice = [this](const QString &text) {
        // Shown once the timer step or event that raised it has returned.
        QTimer::singleShot(
            0, this, [text] { Prompt().Ask(TPromptKind::Error, QStringLiteral("Fendral"), text, TPromptAnswer::Ok); });
    };
    c_.FileProgress.OnChange = [this] { FileProgressChanged(); };
    // Every received telegram; the ones the project's log kept are counted in the status bar.
    connect(&k_.SnifferSignals(), &TSnifferSignals::newMessage, this, &TMainForm::SnifferNewMessage);
    c_.OnBusy = [this](bool busy) {
        // File work may nest (a save inside an open): only the outermost call switches.
        if (busy) {
            if (busyDepth_++ > 0)
                return;
            refreshWasActive_ = RefreshTimer->isActive();
            RefreshTimer->stop();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            setEnabled(false);
        } else {
            if (busyDepth_ == 0 || --busyDepth_ > 0)
                return;
            setEnabled(true);
            QApplication::restoreOverrideCursor();
            if (refreshWasActive_ && !closing_)
                RefreshTimer->start();
        }
    };

    // Commands.
    connect(ui_->MenuFileNew, &QAction::triggered, this, [this] { c_.New(); });
    connect(ui_->MenuFileOpen, &QAction::triggered, this, [this] { c_.Open(); });
    connect(ui_->ToolOpen, &QAction::triggered, this, [this] { c_.Open(); });
    connect(ui_->MenuFileSave, &QAction::triggered, this, [this] { c_.Save(); });
    connect(ui_->ToolSave, &QAction::triggered, this, [this] { c_.Save(); });
    connect(ui_->MenuFileSaveAs, &QAction::triggered, this, [this] { c_.SaveAs(); });
    connect(ui_->MenuFileClose, &QAction::triggered, this, &QWidget::close);
    connect(ui_->ToolConnect, &QAction::triggered, this, &TMainForm::Connect);
    auto setup = [this] {
        if (c_.CommSetup() == 1)
            SetIfDifferent(statusPanels_[0], c_.SetupText());
        UpdateControls();
    };
    connect(ui_->MenuKomSetup, &QAction::triggered, this, setup);
    connect(ui_->ToolSetup, &QAction::triggered, this, setup);
    connect(ui_->MenuKomDownload, &QAction::triggered, this, [this] { c_.ReadAll(); });
    connect(ui_->ToolRead, &QAction::triggered, this, [this] { c_.ReadAll(); });
    connect(ui_->MenuKomUpload, &QAction::triggered, this, [this] { c_.WriteChanges(); });
    connect(ui_->ToolWrite, &QAction::triggered, this, [this] { c_.WriteChanges(); });
    connect(pmnuWriteAll, &QAction::triggered, this, [this] { c_.WriteAll(); });
    connect(ui_->ClearLogButton, &QPushButton::clicked, ui_->Memo2, &QPlainTextEdit::clear);
    auto example = [this](const char *file) {
        const QString path = QDir(AppPaths::ProgramFolder()).filePath(QLatin1String(file));
        if (QFileInfo::exists(path))
            c_.ProjectOpen(path, false, true);
    };
    connect(ui_->MenuNapVzor, &QAction::triggered, this, [example] { example("Vzor.k5c"); });
    connect(ui_->MenuNapVzorKufr, &QAction::triggered, this, [example] { example("Vzor_Kufr_CZ.k5c"); });

    // The communication status window follows the kernel while it is to be shown.
    statusForm_ = new TComDrvStatusForm(k_.Kom(), this);

    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    RefreshTimer->setInterval(kTimerMs);
    connect(RefreshTimer, &QTimer::timeout, this, &TMainForm::RefreshTimerTimer);
    ElementsProcessTimer = new QTimer(this);
    ElementsProcessTimer->setObjectName(QStringLiteral("ElementsProcessTimer"));
    ElementsProcessTimer->setInterval(kTimerMs);
    connect(ElementsProcessTimer, &QTimer::timeout, this, [this] { k_.ElementsProcessTimerTimer(); });
    ElementsProcessTimer->start();
}

TMainForm::~TMainForm()
{
    RefreshTimer->stop();
    ElementsProcessTimer->stop();
    c_.OnProjectReplaced = nullptr;
    c_.OnRecentFilesChanged = nullptr;
    c_.OnNotice = nullptr;
    c_.OnBusy = nullptr;
    c_.FileProgress.OnChange = nullptr;
    k_.Kom().OnStatusMonitor = nullptr;
}

void TMainForm::BuildRuntimeControls()
{
    // The tool bar's pictures, shared with the menu items of the same commands.
    toolPictures_ = std::make_unique<TPictureList>(
        PictureListFolder(QStringLiteral("Tool")),
        QStringList{"new", "open", "save", "saveas", "setup", "read", "write", "writeall", "disconnect", "connect"},
        QSize(24, 24));
    const TPictureList &pics = *toolPictures_;
    ui_->ToolBar1->setIconSize(pics.Size());
    ui_->ToolOpen->setIcon(pics.Icon(ToolPicOpen));
    ui_->ToolSave->setIcon(pics.Icon(ToolPicSave));
    ui_->ToolSetup->setIcon(pics.Icon(ToolPicSetup));
    ui_->ToolConnect->setIcon(pics.Icon(ToolPicConnect));
    ui_->ToolRead->setIcon(pics.Icon(ToolPicRead));
    ui_->ToolWrite->setIcon(pics.Icon(ToolPicWrite));
    ui_->MenuFileNew->setIcon(pics.Icon(ToolPicNew));
    ui_->MenuFileOpen->setIcon(pics.Icon(ToolPicOpen));
    ui_->MenuFileSave->setIcon(pics.Icon(ToolPicSave));
    ui_->MenuFileSaveAs->setIcon(pics.Icon(ToolPicSaveAs));
    ui_->MenuKomSetup->setIcon(pics.Icon(ToolPicSetup));
    ui_->MenuKomDownload->setIcon(pics.Icon(ToolPicRead));
    ui_->MenuKomUpload->setIcon(pics.Icon(ToolPicWrite));
    // A double click on the bar opens the communication status window for those who may see it.
    ui_->ToolBar1->installEventFilter(this);

    // "Write changes" with its drop-down: "write all".
    WritePopupMenu = new QMenu(this);
    WritePopupMenu->setObjectName(QStringLiteral("WritePopupMenu"));
    pmnuWriteAll = WritePopupMenu->addAction(QString());
    pmnuWriteAll->setObjectName(QStringLiteral("pmnuWriteAll"));
    pmnuWriteAll->setIcon(pics.Icon(ToolPicWriteAll));
    ui_->ToolWrite->setMenu(WritePopupMenu);
    if (auto *b = qobject_cast<QToolButton *>(ui_->ToolBar1->widgetForAction(ui_->ToolWrite)))
        b->setPopupMode(QToolButton::MenuButtonPopup);

    // The work panel: the device the engine works with.
    WorkPanel = new QWidget(this);
    WorkPanel->setObjectName(QStringLiteral("WorkPanel"));
    auto *wl = new QHBoxLayout(WorkPanel);
    wl->setContentsMargins(12, 0, 4, 0);
    WorkLabel = new QLabel(WorkPanel);
    WorkLabel->setObjectName(QStringLiteral("WorkLabel"));
    WorkLabel->setMinimumWidth(180);
    WorkProgress = new QProgressBar(WorkPanel);
    WorkProgress->setObjectName(QStringLiteral("WorkProgress"));
    WorkProgress->setRange(0, 0); // marquee while a device is logged in
    WorkProgress->setMaximumWidth(120);
    WorkProgress->setTextVisible(false);
    WorkProgress->hide();
    // While the link holds a transceiver over TCP and no device is worked with: which one.
    WorkTCPActiveBtn = new QPushButton(WorkPanel);
    WorkTCPActiveBtn->setObjectName(QStringLiteral("WorkTCPActiveBtn"));
    WorkTCPActiveBtn->setFlat(true);
    WorkTCPActiveBtn->hide();
    connect(WorkTCPActiveBtn, &QPushButton::clicked, this, [this] {
        Prompt().Ask(TPromptKind::Warning, WorkTCPActiveBtn->text(), WorkTCPActiveBtn->toolTip(), TPromptAnswer::Ok);
    });
    wl->addWidget(WorkLabel);
    wl->addWidget(WorkProgress);
    wl->addWidget(WorkTCPActiveBtn);
    ui_->ToolBar1->addSeparator();
    // A widget on a tool bar is shown and hidden through its action.
    workAction_ = ui_->ToolBar1->addWidget(WorkPanel);
    workAction_->setObjectName(QStringLiteral("WorkPanelAction"));
    workAction_->setVisible(false);

    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setMinimumWidth(kStatusWidths[i]);
        statusPanels_[i] = l;
        ui_->StatusBar->addWidget(l, i == 4 ? 1 : 0);
    }
    statusPanels_[3]->hide(); // the raw data of the log view's row: the log view comes later

    // The load and save progress, centred over the window while a long file operation runs.
    FileProcessPanel = new QFrame(this);
    FileProcessPanel->setObjectName(QStringLiteral("FileProcessPanel"));
    FileProcessPanel->setFrameShape(QFrame::Panel);
    FileProcessPanel->setFrameShadow(QFrame::Raised);
    FileProcessPanel->setLineWidth(2);
    FileProcessPanel->setAutoFillBackground(true);
    // The window is disabled while the file work runs; the panel reads as usual all the same.
    QPalette readable = FileProcessPanel->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Window, QPalette::Text})
        readable.setColor(QPalette::Disabled, role, readable.color(QPalette::Active, role));
    FileProcessPanel->setPalette(readable);
    auto *fl = new QVBoxLayout(FileProcessPanel);
    fl->setContentsMargins(24, 12, 24, 12);
    FileProcessLabel = new QLabel(FileProcessPanel);
    FileProcessLabel->setObjectName(QStringLiteral("FileProcessLabel"));
    FileProcessLabel->setAlignment(Qt::AlignCenter);
    QFont big = FileProcessLabel->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    FileProcessLabel->setFont(big);
    FileProcessBottonLabel = new QLabel(FileProcessPanel);
    FileProcessBottonLabel->setObjectName(QStringLiteral("FileProcessBottonLabel"));
    FileProcessBottonLabel->setAlignment(Qt::AlignCenter);
    FileProcessBottonLabel->hide();
    fl->addWidget(FileProcessLabel);
    fl->addWidget(FileProcessBottonLabel);
    FileProcessPanel->hide();

    for (int k = 1; k <= 10; ++k) {
        QAction *a = ui_->MenuFileOpenRecentFiles->addAction(QString());
        a->setObjectName(QStringLiteral("MenuFileOpenRecentFile%1").arg(k));
        a->setProperty("tag", k);
        connect(a, &QAction::triggered, this, [this, k] { c_.OpenRecent(k); });
        recentActions_ << a;
    }
    for (int k = 1; k <= 6; ++k) {
        QAction *a = ui_->MenuNapNap->addAction(QString());
        a->setObjectName(QStringLiteral("MenuNapDoc%1").arg(k));
        a->setProperty("tag", k);
        if (k == 1)
            a->setShortcut(QKeySequence(Qt::Key_F1));
        connect(a, &QAction::triggered, this, [this, k] {
            const QString file = HelpFiles.value(k - 1);
            if (QFileInfo(file).isFile())
                QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        });
        helpActions_ << a;
    }
    ui_->MenuNapNap->menuAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    // F2, F3 and Ctrl+L open the File menu at Save, at Open and at the recent files, each only
    // while that item can be used.
    auto openFileMenuAt = [this](QAction *item) {
        if (!item->isEnabled() || !item->isVisible())
            return;
        QMenuBar *bar = menuBar();
        ui_->MenuFile->popup(bar->mapToGlobal(bar->actionGeometry(ui_->MenuFile->menuAction()).bottomLeft()), item);
        ui_->MenuFile->setActiveAction(item);
    };
    const struct {
        const char *name;
        QKeySequence key;
        QAction *item;
    } keys[] = {
        {"ActionSaveMenu", QKeySequence(Qt::Key_F2), ui_->MenuFileSave},
        {"ActionOpenMenu", QKeySequence(Qt::Key_F3), ui_->MenuFileOpen},
        {"ActionRecentMenu", QKeySequence(Qt::CTRL | Qt::Key_L), ui_->MenuFileOpenRecentFiles->menuAction()},
    };
    for (const auto &k : keys) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(k.name));
        a->setShortcut(k.key);
        QAction *item = k.item;
        connect(a, &QAction::triggered, this, [openFileMenuAt, item] { openFileMenuAt(item); });
        addAction(a);
    }
}

QLabel *TMainForm::StatusPanel(int index) const { return index >= 0 && index < 5 ? statusPanels_[index] : nullptr; }

void TMainForm::SetIfDifferent(QLabel *label, const QString &text)
{
    if (label && label->text() != text)
        label->setText(text);
}

// ---------------------------------------------------------------------------------------------
// Start and end

void TMainForm::Start(const QStringList &args)
{
    setWindowTitle(c_.TitleText());
    LngApplyTexts();
    c_.LoadSettings();
    ApplyWindowPlacement();
    linksTab_->SetColumnWidths(c_.Settings.VazbyGrid, c_.Settings.VazbyZpetGrid);
    SetIfDifferent(statusPanels_[0], c_.SetupText());
    KomStatusChange(LINK_CLOSED, 0);
    c_.SetAutoOpenFromArgs(args);
    devices_->Sync(false);
    RefreshTimer->start();
}

void TMainForm::ApplyWindowPlacement()
{
    const TAppSettings &s = c_.Settings;
    if (s.WindowState == WINDOW_STATE_NORMAL) {
        QRect desktop, primary;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            primary = screen->availableGeometry();
            desktop = screen->availableVirtualGeometry();
        }
        const QRect r = primary.isValid() ? KeepWindowOnScreen(s.WindowRect, desktop, primary) : s.WindowRect;
        resize(r.size());
        move(r.topLeft());
    } else if (s.WindowState == WINDOW_STATE_MAXIMIZED) {
        setWindowState(Qt::WindowMaximized);
    }
    // The device list shows ID, name and type side by side: narrower than that it only scrolls.
    const int left = std::max(s.ProjectTreeWidth, kDeviceListMinWidth);
    ui_->MainSplitter->setSizes({left, std::max(width() - left, 200)});
}

void TMainForm::StoreWindowPlacement()
{
    TAppSettings &s = c_.Settings;
    if (isMaximized())
        s.WindowState = WINDOW_STATE_MAXIMIZED;
    else if (isMinimized())
        s.WindowState = WINDOW_STATE_MINIMIZED;
    else
        s.WindowState = WINDOW_STATE_NORMAL;
    if (s.WindowState == WINDOW_STATE_NORMAL)
        s.WindowRect = QRect(pos(), size());
    const QList<int> sizes = ui_->MainSplitter->sizes();
    if (!sizes.isEmpty() && sizes.first() > 0)
        s.ProjectTreeWidth = sizes.first();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The save question may be cancelled: then the window, and the link, stay.
    if (!c_.CloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    RefreshTimer->stop();
    ElementsProcessTimer->stop();
    StoreWindowPlacement();
    linksTab_->ColumnWidths(c_.Settings.VazbyGrid, c_.Settings.VazbyZpetGrid);
    if (!c_.SaveSettings())
        Prompt().Ask(TPromptKind::Error, QStringLiteral("Fendral"),
                     LngText("Messages/SettingsSaveError").replace(QLatin1String("%f"), c_.IniPath()),
                     TPromptAnswer::Ok);
    statusForm_->hide();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    c_.TickCount = 90; // a full refresh about a second later
}

// ---------------------------------------------------------------------------------------------
// Texts

void TMainForm::LngApplyTexts()
{
    struct TTextRow {
        QAction *action;
        const char *path;
        const char *alt;
    };
    const TTextRow rows[] = {
        {ui_->MenuFile->menuAction(), "MainMenu/File/Title", nullptr},
        {ui_->MenuFileNew, "MainMenu/File/New", nullptr},
        {ui_->MenuFileOpen, "MainMenu/File/Open", nullptr},
        {ui_->MenuFileOpenRecentFiles->menuAction(), "MainMenu/File/Recent", nullptr},
        {ui_->MenuFileSave, "MainMenu/File/Save", nullptr},
        {ui_->MenuFileSaveAs, "MainMenu/File/SaveAs", nullptr},
        {ui_->MenuFileClose, "MainMenu/File/Close", nullptr},
        {ui_->MenuKomunikace->menuAction(), "MainMenu/Communication/Title", nullptr},
        {ui_->MenuKomSetup, "MainMenu/Communication/Setup", nullptr},
        {ui_->MenuKomDownload, "MainMenu/Communication/Read", nullptr},
        {ui_->MenuKomUpload, "MainMenu/Communication/Write", nullptr},
        {ui_->MenuNapoveda->menuAction(), "MainMenu/Help/Title", nullptr},
        {ui_->MenuNapNap->menuAction(), "MainMenu/Help/HelpIndex", nullptr},
        {ui_->MenuNapVzor, "MainMenu/Help/ExampleProject", nullptr},
        {ui_->MenuNapVzorKufr, "MainMenu/Help/DemoCaseProject", nullptr},
        {ui_->ToolOpen, "MainMenu/File/Open", nullptr},
        {ui_->ToolSave, "MainMenu/File/Save", nullptr},
        {ui_->ToolRead, "MainMenu/Communication/ReadAll", nullptr},
        {ui_->ToolWrite, "MainMenu/Communication/WriteChanges", "MainMenu/Communication/Write"},
        {pmnuWriteAll, "MainMenu/Communication/WriteAll", "MainMenu/Communication/Write"},
        {ui_->ToolSetup, "MainMenu/Communication/Setup", nullptr},
    };
    for (const TTextRow &r : rows)
        SetText(r.action,
                r.alt ? LngTextAlt(QLatin1String(r.path), QLatin1String(r.alt)) : LngText(QLatin1String(r.path)));
    ui_->ToolOpen->setToolTip(LngText("MainMenu/File/OpenHint"));
    ui_->ToolSave->setToolTip(LngText("MainMenu/File/SaveHint"));
    ui_->ToolSetup->setToolTip(LngText("MainMenu/Communication/SetupHint"));
    SetText(ui_->ToolConnect,
            LngText(c_.LinkOpen() ? "MainMenu/Communication/Disconnect" : "MainMenu/Communication/Connect"));

    QTabWidget *pages = ui_->MiddlePageControl;
    pages->setTabText(pages->indexOf(ui_->InfoTab), LngText("InfoTab/Title"));
    pages->setTabText(pages->indexOf(ui_->KomTab), LngText("CommTab/Title"));
    pages->setTabText(pages->indexOf(linksTab_), LngText("ControlTab/Title"));
    linksTab_->LngApplyTexts();
    ui_->KomPageControl->setTabText(0, LngText("LogTab/TextLog"));
    ui_->ClearLogButton->setText(LngText("Buttons/Clear"));
    ui_->LeftTreeTitle->setText(LngText("TreePanel/ProjectDevices"));
    devices_->ApplyTexts();

    // Help menu: example projects beside the program, the documents found.
    const QDir program(AppPaths::ProgramFolder());
    ui_->MenuNapVzor->setVisible(QFileInfo(program.filePath("Vzor.k5c")).isFile());
    ui_->MenuNapVzorKufr->setVisible(QFileInfo(program.filePath("Vzor_Kufr_CZ.k5c")).isFile());
    HelpFilesUpdate();
    RecentFilesRefresh();
    statusForm_->ApplyTexts();
}

void TMainForm::HelpFilesUpdate()
{
    const QString program = AppPaths::ProgramFolder();
    HelpFiles = HelpFilesFind({program, QDir(program).filePath("Doc"), QDir(AppPaths::DataFolder()).filePath("Doc")},
                              LngCodeToText(uint32_t(AppSetup.Language)));
    for (int k = 0; k < helpActions_.size(); ++k) {
        QAction *a = helpActions_[k];
        const bool there = k < HelpFiles.size();
        a->setVisible(there);
        a->setEnabled(there);
        if (there) {
            const QString name = QFileInfo(HelpFiles[k]).fileName();
            a->setText(name.left(name.size() - 4));
        }
    }
    ui_->MenuNapNap->menuAction()->setVisible(!HelpFiles.isEmpty());
}

void TMainForm::RecentFilesRefresh()
{
    bool any = false;
    for (int k = 0; k < recentActions_.size(); ++k) {
        const QString &file = c_.Settings.RecentFiles[size_t(k)];
        recentActions_[k]->setText(file);
        recentActions_[k]->setVisible(!file.isEmpty());
        any = any || !file.isEmpty();
    }
    ui_->MenuFileOpenRecentFiles->setEnabled(any);
}

// ---------------------------------------------------------------------------------------------
// State

void TMainForm::UpdateControls()
{
    const bool open = c_.LinkOpen();
    const bool busy = k_.Kom().Busy();
    const bool idle = !open && !busy;
    ui_->MenuKomSetup->setEnabled(idle);
    ui_->ToolSetup->setEnabled(idle);
    for (QAction *a : {ui_->MenuKomDownload, ui_->MenuKomUpload, ui_->ToolRead, ui_->ToolWrite, pmnuWriteAll})
        a->setEnabled(open && !busy);
    ui_->ToolConnect->setEnabled(!busy);
    SetText(ui_->ToolConnect, LngText(open ? "MainMenu/Communication/Disconnect" : "MainMenu/Communication/Connect"));
    if (ui_->ToolConnect->property("picture").toInt() != (open ? ToolPicDisconnect : ToolPicConnect)) {
        ui_->ToolConnect->setProperty("picture", open ? ToolPicDisconnect : ToolPicConnect);
        ui_->ToolConnect->setIcon(toolPictures_->Icon(open ? ToolPicDisconnect : ToolPicConnect));
    }
    if (workAction_->isVisible() != open)
        workAction_->setVisible(open);
    WorkProgress->setVisible(c_.WorkActive);
    if (WorkLabel->text() != c_.WorkText)
        WorkLabel->setText(c_.WorkText);
    WorkLabel->setEnabled(c_.WorkActive);
    TcpNoticeUpdate();
    // The communication log page is a tool for finding faults.
    const QTabWidget *pages = ui_->MiddlePageControl;
    ui_->MiddlePageControl->setTabVisible(pages->indexOf(ui_->KomTab), AppSetup.DbgMode);
}

void TMainForm::Connect()
{
    ui_->ToolConnect->setEnabled(false);
    c_.ConnectToggle();
    UpdateControls();
}

void TMainForm::KomStatusChange(int state, int errCode)
{
    c_.LinkStatusChanged(state, errCode);
    switch (state) {
    case LINK_OPENED:
        QueueRefreshTick();
        break;
    case LINK_CLOSED:
    case LINK_ERROR:
        SetIfDifferent(statusPanels_[1], LngText("StatusBar/Disconnected"));
        break;
    default:
        break;
    }
    UpdateControls();
}

// A refresh tick asked for by a kernel event runs once that event's timer step has returned, so
// a question the tick may ask never opens inside a kernel's step; requests meanwhile coalesce.
void TMainForm::QueueRefreshTick()
{
    if (tickQueued_)
        return;
    tickQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        tickQueued_ = false;
        if (!closing_)
            RefreshTimerTimer();
    });
}

void TMainForm::RefreshTimerTimer()
{
    // The tick may ask a question (auto-save): the timer waits meanwhile and runs again after.
    const bool wasActive = RefreshTimer->isActive();
    RefreshTimer->stop();
    TScopeExit restart{[&] {
        if (wasActive && !closing_)
            RefreshTimer->start();
    }};
    const TAppController::TTick t = c_.RefreshTick();
    if (t.fullRefresh) {
        devices_->Sync(true);
        ShowSelectedInfo();
        linksTab_->RefreshAll();
    } else if (t.changed) {
        devices_->RefreshDevice(t.changed);
        if (devices_->Device(ui_->ProjectTreeView->currentIndex()) == t.changed) {
            ShowSelectedInfo();
            linksTab_->RefreshAll();
        }
    }
    if (c_.LinkOpen())
        SetIfDifferent(statusPanels_[1], c_.ConnectionText());
    SetIfDifferent(statusPanels_[4], c_.StatusText());
    const QString title = c_.TitleText();
    if (windowTitle() != title)
        setWindowTitle(title);
    UpdateControls();
}

void TMainForm::ProjectReplaced()
{
    linksTab_->VazbyClear(true, false);
    linksTab_->SetMaster(nullptr);
    devices_->Clear();
    devices_->Sync(false);
    ui_->InfoMemo->clear();
    SetIfDifferent(statusPanels_[4], c_.StatusText());
    setWindowTitle(c_.TitleText());
}

// The links tab: until the device trees exist, the device list is the master side of the links.
void TMainForm::BuildLinksTab()
{
    linksTab_ = new TLinksTab(ui_->MiddlePageControl);
    ui_->MiddlePageControl->insertTab(1, linksTab_, QString());
    TVazbyActions &a = linksTab_->Actions();
    a.OnProjectChanged = [this](int32_t id) { k_.DataChange(id); };
    a.OnRFKernelChange = [this](TZRF8Element *e) { k_.RFKernelChange(0, e); };
    a.OnElementAddToProject = [this](TZRF8Element *e) {
        k_.ElementAddToProject(e);
        devices_->Sync(false);
    };
    a.OnNewIDProcess = [this](int32_t id, int32_t msgType) {
        return k_.Engine().NewIDProcess(nullptr, id, 128, nullptr, msgType);
    };
    connect(ui_->ProjectTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { linksTab_->SetMaster(devices_->Device(ui_->ProjectTreeView->currentIndex())); });
    linksTab_->SetDirection(false);
}

void TMainForm::ShowSelectedInfo()
{
    TZRF8Element *e = devices_->Device(ui_->ProjectTreeView->currentIndex());
    QStringList lines;
    if (e)
        k_.Engine().GetElementInfo(e, lines);
    const QString text = lines.join(QLatin1Char('\n'));
    if (ui_->InfoMemo->toPlainText() != text)
        ui_->InfoMemo->setPlainText(text);
}

// ---------------------------------------------------------------------------------------------
// Progress, notices and events

void TMainForm::FileProgressChanged()
{
    const TFileProgress &fp = c_.FileProgress;
    if (!fp.Visible) {
        FileProcessPanel->hide();
        return;
    }
    FileProcessLabel->setText(fp.Caption);
    FileProcessBottonLabel->setText(fp.Detail);
    FileProcessBottonLabel->setVisible(fp.DetailVisible);
    if (FileProcessPanel->isHidden()) {
        // Room for "100 %" and the developer line, centred in the window.
        FileProcessPanel->adjustSize();
        QSize size = FileProcessPanel->sizeHint().expandedTo(QSize(220, 0));
        if (fp.DetailVisible)
            size.setWidth(std::max(size.width(), FileProcessBottonLabel->fontMetrics().horizontalAdvance(
                                                     QStringLiteral("000000  00000 / 00000   000000")) +
                                                     48));
        FileProcessPanel->resize(size);
        FileProcessPanel->move((width() - size.width()) / 2, (height() - size.height()) / 2);
        FileProcessPanel->raise();
        FileProcessPanel->show();
    }
    // The file work holds the window thread: paint now, not when it returns.
    FileProcessPanel->repaint();
}

void TMainForm::TcpNoticeUpdate()
{
    const TAppController::TTcpNotice &n = c_.TcpNotice;
    const bool show = n.Visible && !WorkProgress->isVisibleTo(WorkPanel);
    if (show) {
        if (WorkTCPActiveBtn->text() != n.Caption)
            WorkTCPActiveBtn->setText(n.Caption);
        if (WorkTCPActiveBtn->toolTip() != n.Hint)
            WorkTCPActiveBtn->setToolTip(n.Hint);
    }
    if (WorkTCPActiveBtn->isVisibleTo(WorkPanel) != show)
        WorkTCPActiveBtn->setVisible(show);
    const TAppController::TNoticeFace face = show ? n.Face : TAppController::TNoticeFace::Normal;
    if (WorkPanel->property("face").toInt() != int(face)) {
        WorkPanel->setProperty("face", int(face));
        QPalette pal = palette();
        if (face == TAppController::TNoticeFace::Info)
            pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
        else if (face == TAppController::TNoticeFace::Warning)
            pal.setColor(QPalette::Window, QColor(Qt::yellow));
        WorkPanel->setPalette(pal);
        WorkPanel->setAutoFillBackground(face != TAppController::TNoticeFace::Normal);
    }
}

void TMainForm::SnifferNewMessage(const TZRF8Message *msg, bool kept)
{
    // Only the telegrams the project's log keeps are counted; the next refresh tick puts the
    // project's title back.
    if (!msg || !kept)
        return;
    const QString index = QString::number(msg->Index);
    SetIfDifferent(statusPanels_[2], index);
    setWindowTitle(QStringLiteral("ZRF8 Sniffer (") + index + QLatin1Char(')'));
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->ToolBar1 && event->type() == QEvent::MouseButtonDblClick &&
        (AppSetup.DbgFcnEn & DBGFCN_COMM_STATUS)) {
        k_.Kom().ComDrvStatusVisible = true;
        statusForm_->StatusMonitor();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
