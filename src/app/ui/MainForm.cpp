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
#include "links/ui/LinksTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "project/ProjectFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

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
    k_.Kom().OnStatusMonitor = nullptr;
}

void TMainForm::BuildRuntimeControls()
{
    // Tool pictures from the style, so that the bar reads at a glance.
    QStyle *st = style();
    ui_->ToolOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    ui_->ToolSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    ui_->ToolSetup->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui_->ToolConnect->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
    ui_->ToolRead->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
    ui_->ToolWrite->setIcon(st->standardIcon(QStyle::SP_ArrowUp));
    ui_->MenuFileOpen->setIcon(ui_->ToolOpen->icon());
    ui_->MenuFileSave->setIcon(ui_->ToolSave->icon());

    // "Write changes" with its drop-down: "write all".
    WritePopupMenu = new QMenu(this);
    WritePopupMenu->setObjectName(QStringLiteral("WritePopupMenu"));
    pmnuWriteAll = WritePopupMenu->addAction(QString());
    pmnuWriteAll->setObjectName(QStringLiteral("pmnuWriteAll"));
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
    wl->addWidget(WorkLabel);
    wl->addWidget(WorkProgress);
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
    statusPanels_[2]->hide(); // the message log view comes with its own window
    statusPanels_[3]->hide();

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
    ui_->ToolConnect->setIcon(style()->standardIcon(open ? QStyle::SP_BrowserStop : QStyle::SP_DriveNetIcon));
    if (workAction_->isVisible() != open)
        workAction_->setVisible(open);
    WorkProgress->setVisible(c_.WorkActive);
    if (WorkLabel->text() != c_.WorkText)
        WorkLabel->setText(c_.WorkText);
    WorkLabel->setEnabled(c_.WorkActive);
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
