// The program's main window.
#include "app/ui/MainForm.h"
#include "app/ui/AboutForm.h"
#include "app/ui/DevFunctions.h"
#include "ui_MainForm.h"

#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/CommStatusForm.h"
#include "app/ui/DevicePopupMenu.h"
#include "devcopy/DeviceCopy.h"
#include "devcopy/ui/DevCopyTab.h"
#include "base/AppPaths.h"
#include "base/EventChain.h"
#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/BusyBar.h"
#include "base/ui/PictureList.h"
#include "commlog/ui/CommLogTab.h"
#include "devconfig/DiagLogPanel.h"
#include "devconfig/ui/DiagLogForm.h"
#include "links/ui/LinksTab.h"
#include "rfrange/ui/RfRangeTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "model/Message.h"
#include "project/ProjectFile.h"
#include "search/SearchGrid.h"
#include "search/ui/IdentForm.h"
#include "search/ui/SearchTab.h"
#include "trees/InfoGrid.h"
#include "trees/ui/TreeDropFilter.h"
#include "trees/ui/TreeToolPanel.h"
#include "trees/ui/TreeViewModel.h"
#include "virtualdev/VirtualDevices.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QUrl>

namespace {

constexpr int kTimerMs = 100;
// The refresh timer's interval at rest, and how long it keeps to kTimerMs after something
// happened (what a user's action or a change brings may show a few ticks later).
constexpr int kRestTimerMs = 1000;
constexpr int kAfterActivityMs = 2000;

// Tells of the user's input anywhere in the program, so that the refresh timer leaves its rest
// before the selection or the key's command is to be shown.
class TInputActivity : public QObject {
public:
    TInputActivity(QObject *parent, std::function<void()> onInput) : QObject(parent), onInput_(std::move(onInput))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Drop:
            onInput_();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> onInput_;
};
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

    BuildTrees();
    BuildLinksTab();
    BuildRfRangeTab();
    BuildTreePopup();
    BuildSearchTab();
    BuildProjectTools();
    BuildMoreMenus();
    BuildTreeDrops();
    BuildProjectMenuItems();
    ui_->MainSplitter->setStretchFactor(0, 0);
    ui_->MainSplitter->setStretchFactor(1, 1);

    ListenToKernels();
    ListenToController();
    ConnectCommands();
    BuildCommLogTab();
    BuildDiagLogMenu();
    ConnectExampleProjects();

    // The communication status window follows the kernel while it is to be shown; it is made
    // when the kernel first wants it shown, and then follows the kernel's signal itself.
    connect(&k_.KomSignals(), &TComKernelSignals::statusMonitor, this, [this] {
        if (!statusForm_ && k_.Kom().ComDrvStatusVisible)
            StatusForm()->StatusMonitor();
    });

    BuildTimers();
    BuildDevFunctions();
}

TMainForm::~TMainForm()
{
    RefreshTimer->stop();
    k_.SetPassTimer(nullptr);
    ElementsProcessTimer->stop();
}

void TMainForm::BuildTreeDrops()
{
    // Drag and drop between the trees: the project, left and right trees take the drags of the
    // four trees (rules and actions in trees/TreeDrop.h).
    auto *drops = new TTreeDropFilter(this);
    drops->setObjectName(QStringLiteral("TreeDropFilter"));
    drops->SourceTree = [this](const QObject *source) {
        for (int i = 0; i < 4; ++i)
            if (source && (source == views_[i] || source == views_[i]->viewport()))
                return i;
        return TreeDrop::FromNowhere;
    };
    drops->SelectedItem = [this](int treeIndex) { return SelectedItem(treeIndex); };
    drops->PassOn = [](const QMimeData *mime) { return mime->hasFormat(QLatin1String(kHeardDeviceMime)); };
    TTreeDropHooks &h = drops->Hooks;
    h.caption = QStringLiteral("Fendral");
    h.addToProject = [this](TZRF8Element *e) {
        k_.ElementAddToProject(e);
        // The tree it was dropped on shows it at once (its ID may be selected next); the
        // others take it at the tick.
        if (TZRF8TreeSetup *input = c_.Trees.InputTreeOfView())
            c_.Trees.TreeSetupRefresh(*input);
        c_.TickCount = 10000;
        QueueRefreshTick();
    };
    h.selectID = [this](int treeIndex, int32_t id) { LeftTreeSearchAndSelectID(id, views_[treeIndex]); };
    h.projectChanged = [this](int32_t id) { k_.DataChange(id); };
    h.kernelChange = [this](TZRF8Element *e) { k_.RFKernelChange(0, e); };
    h.rebuildTree = [this](int treeIndex) {
        if (TZRF8TreeSetup *setup = c_.Trees.TreeSetupOf(treeIndex))
            c_.Trees.TreeSetupRefresh(*setup);
    };
    h.noRoom = [](const QString &caption, const QString &text) { Dialogs().DropNotice(caption, text); };
    for (int i : {0, 1, 2})
        drops->Watch(views_[i], models_[i], i);
}

void TMainForm::BuildProjectMenuItems()
{
    // The Project menu: the virtual devices window, and for developers the device presets of
    // the device selected in the project tree (both through the dialog service).
    QMenu *project = MenuProject; // made by BuildMoreMenus with the project settings
    QAction *addVirtual = project->addAction(QString());
    addVirtual->setObjectName(QStringLiteral("MenuProjectAddVirtual"));
    addVirtual->setProperty("lngPath", QStringLiteral("MainMenu/Project/AddVirtual"));
    connect(addVirtual, &QAction::triggered, this, [this] {
        if (!TAppController::Project())
            return;
        TVirtualDeviceModel model;
        Dialogs().VirtualDevices(model);
        c_.TickCount = 10000; // the views take the new devices at once
        QueueRefreshTick();
    });
    QAction *preset = project->addAction(QString());
    preset->setObjectName(QStringLiteral("TreePopupDevicePreset"));
    preset->setProperty("lngPath", QStringLiteral("MainMenu/Project/DevicePreset"));
    connect(preset, &QAction::triggered, this, [this] {
        TDevicePresetModel model;
        model.Prvek = TEIOClass::asTZRF8Element(SelectedItem(0), true);
        if (model.Prvek)
            Dialogs().DevicePreset(model);
    });
    connect(project, &QMenu::aboutToShow, this, [this, preset] {
        preset->setVisible(IsDbgFcnEnabled());
        preset->setEnabled(TEIOClass::asTZRF8Element(SelectedItem(0), true) != nullptr);
    });
}

void TMainForm::ListenToKernels()
{
    // The kernels' events, through their signal objects: the link's state (the program has
    // taken it first), the communication text log, the engine's changes and the project's.
    const TComKernelSignals &kom = k_.KomSignals();
    connect(&kom, &TComKernelSignals::status, this, [this](int32_t state, int32_t err) {
        if (state == LINK_OPENED || state == LINK_CLOSED || state == LINK_ERROR)
            KomStatusChange(state, err);
    });
    connect(&kom, &TComKernelSignals::tx, this,
            [this](const QString &text) { ui_->Memo2->appendPlainText(QStringLiteral("FromPC ") + text); });
    connect(&kom, &TComKernelSignals::rx, this,
            [this](const QString &text) { ui_->Memo2->appendPlainText(QStringLiteral("ToPC ") + text); });
    connect(&k_.EngineSignals(), &TEngineSignals::changed, this, [this](int32_t, TZRF8Element *e) {
        if (!e)
            c_.TickCount = 10000; // the device list changed: the trees follow at the tick
        QueueRefreshTick();
    });
    const TProjectSignals &project = k_.ProjectSignals();
    connect(&project, &TProjectSignals::changed, this, [this](int32_t) {
        c_.TickCount = 10000;
        QueueRefreshTick();
        if (linksTab_)
            linksTab_->RefreshAll();
        if (TZRF8ProjectFile *p = TAppController::Project())
            SetIfDifferent(statusPanels_[4], QStringLiteral("* ") + p->iProjectFileName);
    });
    connect(&project, &TProjectSignals::opened, this, &TMainForm::ProjectReplaced);
    // Every received telegram; the ones the project's log kept are counted in the status bar.
    connect(&k_.SnifferSignals(), &TSnifferSignals::newMessage, this, &TMainForm::SnifferNewMessage);
}

void TMainForm::ListenToController()
{
    // The controller's signals.
    const TAppSignals &app = c_.Signals();
    connect(&app, &TAppSignals::recentFilesChanged, this, &TMainForm::RecentFilesRefresh);
    connect(&app, &TAppSignals::appSetupApplied, this, [this](bool languageChanged) {
        if (languageChanged)
            LngApplyTexts();
        UpdateControls();
    });
    connect(&app, &TAppSignals::notice, this, [this](const QString &text) {
        // Shown once the timer step or event that raised it has returned.
        QTimer::singleShot(
            0, this, [text] { Prompt().Ask(TPromptKind::Error, QStringLiteral("Fendral"), text, TPromptAnswer::Ok); });
    });
    connect(&app, &TAppSignals::later, this,
            [this](const std::function<void()> &action) { QTimer::singleShot(0, this, action); });
    connect(&app, &TAppSignals::fileProgressChanged, this, &TMainForm::FileProgressChanged);
    connect(&app, &TAppSignals::busy, this, [this](bool busy) {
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
            // The refresh the file work asks for (an opened project's views and tools, the title
            // after a save) runs at once, not at the next tick 100 ms later with the window
            // showing the state from before. File work inside a tick (the project of the start)
            // had the timer stopped by the tick, which goes on to refresh itself.
            if (refreshWasActive_ && !closing_) {
                RefreshTimer->start(kTimerMs);
                QueueRefreshTick();
            }
            RefreshSoon();
        }
    });
}

void TMainForm::ConnectCommands()
{
    // Commands.
    connect(ui_->MenuFileNew, &QAction::triggered, this, [this] { c_.New(); });
    connect(ui_->MenuFileOpen, &QAction::triggered, this, [this] { c_.Open(); });
    connect(ui_->ToolOpen, &QAction::triggered, this, [this] { c_.Open(); });
    connect(ui_->MenuFileSave, &QAction::triggered, this, [this] { c_.Save(); });
    connect(ui_->ToolSave, &QAction::triggered, this, [this] { c_.Save(); });
    connect(ui_->MenuFileSaveAs, &QAction::triggered, this, [this] { c_.SaveAs(); });
    connect(ui_->MenuFileClose, &QAction::triggered, this, &QWidget::close);
    connect(ui_->MenuFileAppSetup, &QAction::triggered, this, [this] { c_.AppSetupCmd(); });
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
}

// The Help menu's example projects, opened when they lie beside the program.
void TMainForm::ConnectExampleProjects()
{
    auto example = [this](const char *file) {
        const QString path = QDir(AppPaths::ProgramFolder()).filePath(QLatin1String(file));
        if (QFileInfo::exists(path))
            c_.ProjectOpen(path, false, true);
    };
    connect(ui_->MenuNapVzor, &QAction::triggered, this, [example] { example("Vzor.k5c"); });
    connect(ui_->MenuNapVzorKufr, &QAction::triggered, this, [example] { example("Vzor_Kufr_CZ.k5c"); });
}

void TMainForm::BuildTimers()
{
    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    RefreshTimer->setInterval(kTimerMs);
    connect(RefreshTimer, &QTimer::timeout, this, &TMainForm::RefreshTimerTimer);
    ElementsProcessTimer = new QTimer(this);
    ElementsProcessTimer->setObjectName(QStringLiteral("ElementsProcessTimer"));
    ElementsProcessTimer->setInterval(kTimerMs);
    connect(ElementsProcessTimer, &QTimer::timeout, this, [this] { k_.PassTimerTimer(); });
    // Started by the kernels, which set its interval as the devices' work asks.
    k_.SetPassTimer(ElementsProcessTimer);
    // What brings the refresh timer out of its rest: the user's input, and a change of
    // something a view shows (the other kernel and project events queue a tick themselves).
    // The input also brings the element pass back: what the user did may have given devices
    // work, which the pass then finds within two seconds.
    new TInputActivity(this, [this] {
        RefreshSoon();
        k_.PassSoon();
    });
    connect(&k_.ProjectSignals(), &TProjectSignals::viewChanged, this, &TMainForm::RefreshSoon);
}

void TMainForm::BuildDevFunctions()
{
    // Developer and service functions (shown with the developer functions on) and the About
    // window of the Help menu.
    devFunctions_ = new TDevFunctions(*this, k_, c_, [this] { LngApplyTexts(); });
    menuBar()->insertMenu(ui_->MenuNapoveda->menuAction(), devFunctions_->Menu());
    ui_->CentralLayout->addWidget(devFunctions_->Panel());
    connect(RefreshTimer, &QTimer::timeout, devFunctions_, &TDevFunctions::Update);
    MenuNapAbout = ui_->MenuNapoveda->addAction(QString());
    MenuNapAbout->setObjectName(QStringLiteral("MenuNapAbout"));
    connect(MenuNapAbout, &QAction::triggered, this, [this] { ShowAboutForm(this); });
}

void TMainForm::BuildRuntimeControls()
{
    BuildToolBar();
    BuildWorkPanel();
    BuildStatusPanels();
    BuildRecentAndHelpItems();
    BuildShortcuts();
}

void TMainForm::BuildToolBar()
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
}

void TMainForm::BuildWorkPanel()
{
    // The work panel: the device the engine works with.
    WorkPanel = new QWidget(this);
    WorkPanel->setObjectName(QStringLiteral("WorkPanel"));
    auto *wl = new QHBoxLayout(WorkPanel);
    wl->setContentsMargins(12, 0, 4, 0);
    WorkLabel = new QLabel(WorkPanel);
    WorkLabel->setObjectName(QStringLiteral("WorkLabel"));
    WorkLabel->setMinimumWidth(180);
    // Shown while a device is logged in, which may last many minutes (devices out of reach).
    WorkProgress = new TBusyBar(WorkPanel);
    WorkProgress->setObjectName(QStringLiteral("WorkProgress"));
    WorkProgress->setMaximumWidth(120);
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
}

// The status bar's five panels and the file progress panel.
void TMainForm::BuildStatusPanels()
{
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setMinimumWidth(kStatusWidths[i]);
        statusPanels_[i] = l;
        ui_->StatusBar->addWidget(l, i == 4 ? 1 : 0);
    }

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
}

// The recent files of the File menu and the documents of the Help menu.
void TMainForm::BuildRecentAndHelpItems()
{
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
}

void TMainForm::BuildShortcuts()
{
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
    // Ctrl+F, Ctrl+R and Ctrl+W, which the tree search button and the device popup name, work
    // wherever the focus is in the window (the open popup takes them itself).
    const struct {
        const char *name;
        Qt::Key key;
    } treeKeys[] = {{"ActionTreeSearch", Qt::Key_F}, {"ActionTreeRead", Qt::Key_R}, {"ActionTreeWrite", Qt::Key_W}};
    for (const auto &k : treeKeys) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(k.name));
        a->setShortcut(QKeySequence(Qt::CTRL | k.key));
        const int key = k.key;
        connect(a, &QAction::triggered, this, [this, key] { TreeCtrlKey(key); });
        addAction(a);
    }
    // F10 opens the menu bar at its first menu (Alt with a menu's marked letter opens that one).
    auto *menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("ActionMenuBar"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this, [this] { menuBar()->setActiveAction(ui_->MenuFile->menuAction()); });
    addAction(menuKey);
}

TComDrvStatusForm *TMainForm::StatusForm()
{
    if (!statusForm_)
        statusForm_ = new TComDrvStatusForm(k_.KomSignals(), this);
    return statusForm_;
}

// The connection panel shows the link's clock, a new text every second for as long as the link
// is open. A field of fixed size takes it without the status bar laying itself out again and
// measuring every panel's text; the field is made wide enough for its widest text: the clock with
// hours of three digits and a count of radio locks, or the disconnected state.
void TMainForm::FitConnectionPanel()
{
    QLabel *panel = statusPanels_[1];
    const QFontMetrics fm = panel->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    const QString clock = QStringLiteral("%1%1%1:%1%1:%1%1 (%1%1)").arg(widest);
    const QString kept = panel->text();
    panel->setMinimumSize(0, 0);
    panel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize need(kStatusWidths[1], 0);
    for (const QString &text : {clock, LngText("StatusBar/Disconnected")}) {
        panel->setText(text);
        need = need.expandedTo(panel->sizeHint());
    }
    panel->setText(kept);
    panel->setFixedSize(need);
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
    if (linksTab_)
        linksTab_->SetColumnWidths(c_.Settings.VazbyGrid, c_.Settings.VazbyZpetGrid);
    SetIfDifferent(statusPanels_[0], c_.SetupText());
    KomStatusChange(LINK_CLOSED, 0);
    c_.SetAutoOpenFromArgs(args);
    ViewModeSet(ViewModes::Info, 0);
    RefreshTimer->start(kTimerMs);
    RefreshSoon();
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
    k_.SetPassTimer(nullptr);
    ElementsProcessTimer->stop();
    StoreWindowPlacement();
    // A links tab never made leaves the widths as they were read.
    if (linksTab_)
        linksTab_->ColumnWidths(c_.Settings.VazbyGrid, c_.Settings.VazbyZpetGrid);
    if (!c_.SaveSettings())
        Prompt().Ask(TPromptKind::Error, QStringLiteral("Fendral"), c_.SettingsSaveFailureText(), TPromptAnswer::Ok);
    if (statusForm_)
        statusForm_->hide();
    CloseIdentForm();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A full refresh about a second later. While the project of the start waits for its opening
    // (two seconds after the show) the count is left alone: the window's first resizes come
    // with its show, and the opening refreshes every view itself.
    if (c_.AutoOpenProjectFile.isEmpty())
        c_.TickCount = 90;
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
        {ui_->MenuFileAppSetup, "MainMenu/File/ApplicationSetup", nullptr},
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
    pages->setTabText(pages->indexOf(linksTab_ ? static_cast<QWidget *>(linksTab_) : linksHolder_),
                      LngText("ControlTab/Title"));
    if (linksTab_)
        linksTab_->LngApplyTexts();
    pages->setTabText(pages->indexOf(rfRangeTab_ ? static_cast<QWidget *>(rfRangeTab_) : rfRangeHolder_),
                      LngText("RFRange/Title"));
    if (rfRangeTab_)
        rfRangeTab_->LngApplyTexts();
    if (searchTab_)
        searchTab_->LngApplyTexts();
    pages->setTabText(pages->indexOf(searchTab_ ? static_cast<QWidget *>(searchTab_) : searchHolder_),
                      LngText("SearchTab/Title"));
    if (identForm_)
        identForm_->LngApplyTexts();
    ProjectToolsApplyTexts();
    MoreMenusApplyTexts();
    ui_->KomPageControl->setTabText(ui_->KomPageControl->indexOf(ui_->TxtLogTab), LngText("LogTab/TextLog"));
    ui_->KomPageControl->setTabText(
        ui_->KomPageControl->indexOf(commLogTab_ ? static_cast<QWidget *>(commLogTab_) : commLogHolder_),
        LngText("CommLog/Title"));
    if (commLogTab_)
        commLogTab_->LngApplyTexts();
    ui_->LeftTreeTitle->setText(LngText("TreePanel/ProjectDevices"));
    FitConnectionPanel();
    for (TTreeViewModel *m : models_)
        m->ApplyTexts();
    const QList<QAction *> general = TreeGeneralPopupMenu->actions();
    const char *const generalTexts[] = {"TreePanel/TreeCollapse", "TreePanel/TreeExpand",
                                        "TreePanel/TreeExpandOnlySelected"};
    for (int k = 0; k < general.size() && k < 3; ++k)
        SetText(general[k], LngText(QLatin1String(generalTexts[k])));
    leftTools_->ApplyTexts();
    rightTools_->ApplyTexts();
    treePopupMenu_->ApplyTexts();

    // Help menu: example projects beside the program, the documents found.
    const QDir program(AppPaths::ProgramFolder());
    ui_->MenuNapVzor->setVisible(QFileInfo(program.filePath("Vzor.k5c")).isFile());
    ui_->MenuNapVzorKufr->setVisible(QFileInfo(program.filePath("Vzor_Kufr_CZ.k5c")).isFile());
    HelpFilesUpdate();
    RecentFilesRefresh();
    if (statusForm_)
        statusForm_->ApplyTexts();
    if (devFunctions_) {
        devFunctions_->ApplyTexts();
        SetText(MenuNapAbout, LngText("MainMenu/Help/About"));
    }
    // The Project menu (virtual devices, device presets).
    if (MenuProject) {
        for (QAction *a : MenuProject->actions())
            if (const QVariant path = a->property("lngPath"); path.isValid()) {
                SetText(a, LngText(path.toString()));
                a->setToolTip(LngText(path.toString() + QStringLiteral("Hint")));
            }
    }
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
    if (commLogTab_)
        commLogTab_->UpdateControls();
    MenuDiagLog->setVisible(AppSetup.DbgFcnEn & 1);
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
    // The communication log page is a tool for finding faults. Set only when it changes: the
    // tab widget lays itself out and repaints whole at every call, changed or not.
    QTabWidget *pages = ui_->MiddlePageControl;
    const int komTab = pages->indexOf(ui_->KomTab);
    if (pages->isTabVisible(komTab) != AppSetup.DbgMode)
        pages->setTabVisible(komTab, AppSetup.DbgMode);
}

void TMainForm::Connect()
{
    ui_->ToolConnect->setEnabled(false);
    c_.ConnectToggle();
    UpdateControls();
}

// The controller has taken the new state already.
void TMainForm::KomStatusChange(int state, int)
{
    RefreshSoon();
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
    RefreshSoon();
    if (tickQueued_)
        return;
    tickQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        tickQueued_ = false;
        if (!closing_)
            RefreshTimerTimer();
    });
}

void TMainForm::RefreshSoon()
{
    lastActivity_.start();
    if (RefreshTimer && RefreshTimer->isActive() && RefreshTimer->interval() != kTimerMs)
        RefreshTimer->start(kTimerMs);
}

bool TMainForm::RefreshWanted()
{
    const TDeviceTrees &trees = c_.Trees;
    if (c_.TickHasWork() || trees.TreeEventLocked > 0 || TreeSearchPanel->isVisible() || IsDbgFcnEnabled() ||
        (lastActivity_.isValid() && lastActivity_.elapsed() < kAfterActivityMs))
        return true;
    // The search, RF range and device copy pages follow every tick while they are shown.
    if (trees.ViewMode == ViewModes::Search || trees.ViewMode == ViewModes::RfRange ||
        trees.ViewMode == ViewModes::DevCopy)
        return true;
    for (TZRF8TreeSetup *s : c_.Trees.Setups())
        if (s->DeferredOnChange(false))
            return true;
    // Resting: the next change of something a view shows brings the timer back; one counted
    // before the watch began is seen by the controller's look at the count.
    k_.WatchViewChanges();
    return c_.TickHasWork();
}

void TMainForm::RefreshTimerTimer()
{
    // The tick may ask a question (auto-save): the timer waits meanwhile and runs again after.
    const bool wasActive = RefreshTimer->isActive();
    const bool rested = RefreshTimer->interval() != kTimerMs;
    RefreshTimer->stop();
    TScopeExit restart{[&] {
        if (wasActive && !closing_)
            RefreshTimer->start(RefreshWanted() ? kTimerMs : kRestTimerMs);
    }};
    // A tick after a rest counts the 100 ms periods it let pass.
    const int32_t ticks = rested && lastTick_.isValid()
                              ? int32_t(std::max<qint64>(1, (lastTick_.elapsed() + kTimerMs / 2) / kTimerMs))
                              : 1;
    lastTick_.start();
    TDeviceTrees &trees = c_.Trees;
    trees.TreeEventLocked = std::clamp(trees.TreeEventLocked, 0, 10);
    if (trees.TreeEventLocked > 0)
        --trees.TreeEventLocked;
    const TAppController::TTick t = c_.RefreshTick(ticks); // rebuilds the view's trees when asked
    // Selection and expansion changes reach the views one tick later.
    TreeDeferredChangeProcess(&trees.SearchTreeSetup, false);
    TreeDeferredChangeProcess(&trees.ProjectTreeSetup, false);
    TreeDeferredChangeProcess(&trees.RightTreeSetup, false);
    TreeDeferredChangeProcess(&trees.LeftTreeSetup, false);
    if (t.refresh()) {
        if (trees.ViewMode == ViewModes::Search)
            SearchTab()->SearchGridRefresh();
        InfoGridRefresh();
        ShowSelectedInfo();
        // The links tab follows a full refresh and a change of the device it shows (one never
        // made shows nothing yet).
        if (linksTab_ &&
            (t.fullRefresh || (t.changed && t.changed == TEIOClass::asTZRF8Element(linksTab_->MasterSelected(), true))))
            linksTab_->RefreshAll();
    }
    // The RF range page is rebuilt on every tick while it is shown.
    if (trees.ViewMode == ViewModes::RfRange)
        RfRangeTab()->Refresh();
    TreeToolsSync();
    if (trees.ViewMode == ViewModes::Search)
        SearchTab()->RefreshTick();
    if (trees.ViewMode == ViewModes::DevCopy)
        DevCopyTab()->DevCopyRefresh(IsDbgFcnEnabled());
    // The quick search closes once neither of its controls has had the focus for a while.
    if (TreeSearchPanel->isVisible() && !TreeSearchEdit->hasFocus() && !TreeSearchList->hasFocus()) {
        const int tag = TreeSearchPanel->property("tag").toInt();
        if (tag <= 0)
            TreeSearchPanel->hide();
        else
            TreeSearchPanel->setProperty("tag", tag - 1);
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
    if (TZRF8DeviceCopy *copy = devCopyTab_ ? devCopyTab_->DeviceCopy() : nullptr) {
        // The old project's devices are gone.
        copy->Clear(true, true, true);
        copy->SetDestElementVirtual();
    }
    if (commLogTab_)
        commLogTab_->SetLog(TAppController::Project() ? TAppController::Project()->Log.get() : nullptr);
    if (linksTab_)
        linksTab_->VazbyClear(true, false);
    vazbyOutputSelected_ = nullptr;
    if (rfRangeTab_)
        rfRangeTab_->Reset();
    // The old project's devices are gone: the trees drop their nodes without reading them.
    for (TZRF8TreeSetup *s : c_.Trees.Setups())
        s->TreeClear();
    TreeSearchPanel->hide();
    CloseIdentForm();
    if (searchTab_) {
        searchTab_->SearchClear(true, false);
    } else {
        // The same without the page: a running search stopped, the search tree emptied.
        k_.SearchStop();
        c_.Trees.SearchTreeSetup.TreeClear();
    }
    c_.Trees.ViewRefresh();
    InfoGridRefresh();
    ui_->InfoMemo->clear();
    SetIfDifferent(statusPanels_[4], c_.StatusText());
    setWindowTitle(c_.TitleText());
}

// The device copy tab (view 10) over the project tree's selection, and the project menu with the
// project settings.
void TMainForm::BuildProjectTools()
{
    devCopyHolder_ = AddPageHolder(ui_->MiddlePageControl, "DevCopyTabHolder");
    c_.Trees.DevCopyVisible = true;

    MenuProject = new QMenu(this);
    MenuProject->setObjectName(QStringLiteral("MenuProject"));
    menuBar()->insertMenu(ui_->MenuKomunikace->menuAction(), MenuProject);
    MenuProjectSetup = MenuProject->addAction(QString());
    MenuProjectSetup->setObjectName(QStringLiteral("MenuProjectSetup"));
    connect(MenuProjectSetup, &QAction::triggered, this, [this] {
        c_.ProjectSetupCmd();
        UpdateControls();
    });
}

void TMainForm::MakeDevCopyTab()
{
    auto *tab = new TDevCopyTab(ui_->MiddlePageControl);
    auto selectedDevice = [this] { return TEIOClass::asTZRF8Element(SelectedItem(0), true); };
    tab->SelectedDevice = selectedDevice;
    tab->DragDevice = [this, selectedDevice](const QObject *source) -> TZRF8Element * {
        QTreeView *tree = ui_->ProjectTreeView;
        return source && (source == tree || source == tree->viewport()) ? selectedDevice() : nullptr;
    };
    connect(tab, &TDevCopyTab::modelMade, this, [this](TZRF8DeviceCopy *m) { c_.BindDeviceCopy(*m); });
    devCopyTab_ = tab;
    PutPage(ui_->MiddlePageControl, devCopyHolder_, tab);
    tab->LngApplyTexts();
}

TDevCopyTab *TMainForm::DevCopyTab()
{
    if (!devCopyTab_)
        MakeDevCopyTab();
    return devCopyTab_;
}

QWidget *TMainForm::AddPageHolder(QTabWidget *pages, const char *name, int index)
{
    auto *holder = new QWidget(pages);
    holder->setObjectName(QLatin1String(name));
    pages->insertTab(index, holder, QString());
    return holder;
}

void TMainForm::PutPage(QTabWidget *pages, QWidget *&holder, QWidget *page)
{
    const int index = pages->indexOf(holder);
    const bool current = pages->currentIndex() == index;
    {
        // The page takes the holder's place without the page control telling of the moves.
        const QSignalBlocker quiet(pages);
        pages->insertTab(index, page, pages->tabText(index));
        pages->removeTab(index + 1);
        if (current)
            pages->setCurrentIndex(index);
    }
    holder->hide();
    holder->deleteLater();
    holder = nullptr;
}

void TMainForm::ProjectToolsApplyTexts()
{
    QTabWidget *pages = ui_->MiddlePageControl;
    pages->setTabText(pages->indexOf(devCopyTab_ ? static_cast<QWidget *>(devCopyTab_) : devCopyHolder_),
                      LngText("DeviceCopyTab/Title"));
    if (devCopyTab_)
        devCopyTab_->LngApplyTexts();
    MenuProject->setTitle(LngText("MainMenu/Project/Title"));
    SetText(MenuProjectSetup, LngText("MainMenu/Project/Setup"));
}

// The communication log page: the project's message log through the view filter. The log keeps
// the messages whether the page is made or not; the page is made when the communication page is
// first shown or the page is first asked for, and shows the log from its start.
void TMainForm::BuildCommLogTab()
{
    commLogHolder_ = AddPageHolder(ui_->KomPageControl, "CommLogTabHolder", 0);
    ui_->KomPageControl->setCurrentIndex(0);
    TCommLogTab::ClearOnDoubleClick(ui_->Memo2);
}

TCommLogTab *TMainForm::CommLogTab()
{
    if (!commLogTab_)
        MakeCommLogTab();
    return commLogTab_;
}

void TMainForm::MakeCommLogTab()
{
    commLogTab_ = new TCommLogTab(ZRF8Filter, ui_->KomPageControl);
    commLogTab_->LinkOpen = [this] { return k_.Kom().Opened(); };
    commLogTab_->OpenLink = [this] { Connect(); };
    commLogTab_->LogEnabled = [this] { return k_.LogEnabled; };
    commLogTab_->SetLogEnabled = [this](bool on) { k_.LogEnabled = on; };
    commLogTab_->ShowLogFilterForm = [](TZRF8Filter &filter) { return Dialogs().LogFilter(filter); };
    connect(commLogTab_, &TCommLogTab::projectChanged, this, [] { TZRF8ProjectFile::SendMessageDataChange(nullptr); });
    connect(commLogTab_, &TCommLogTab::textLogCleared, ui_->Memo2, &QPlainTextEdit::clear);
    // The listening window's rows stand for messages of the log: clearing the log closes it.
    connect(commLogTab_, &TCommLogTab::textLogCleared, this, [this] { CloseIdentForm(); });
    connect(commLogTab_, &TCommLogTab::rawData, this,
            [this](const QString &raw) { SetIfDifferent(statusPanels_[3], raw); });
    commLogTab_->SetLog(TAppController::Project() ? TAppController::Project()->Log.get() : nullptr);
    PutPage(ui_->KomPageControl, commLogHolder_, commLogTab_);
    commLogTab_->LngApplyTexts();
    commLogTab_->UpdateControls();
}

// The diagnostic-log window for the device selected in the project tree (developer functions,
// firmware with the logger); made once, shown without waiting.
void TMainForm::BuildDiagLogMenu()
{
    MenuDiagLog = new QAction(QStringLiteral("Show &DIAGLOG"), this);
    MenuDiagLog->setObjectName(QStringLiteral("MenuDiagLog"));
    ui_->MenuKomunikace->addSeparator();
    ui_->MenuKomunikace->addAction(MenuDiagLog);
    connect(ui_->MenuKomunikace, &QMenu::aboutToShow, this,
            [this] { MenuDiagLog->setEnabled(DiagLogOffered(TEIOClass::asTZRF8Element(SelectedItem(0), true))); });
    connect(MenuDiagLog, &QAction::triggered, this, [this] {
        TZRF8Element *e = TEIOClass::asTZRF8Element(SelectedItem(0), true);
        if (DiagLogOffered(e))
            ShowDiagLogForm(e, this);
    });
}

// The links tab: the device selected in the project tree is the master side of the links. Made
// when its tab is first chosen or the tab is first asked for (the links view).
void TMainForm::BuildLinksTab()
{
    linksHolder_ = AddPageHolder(ui_->MiddlePageControl, "LinksTabHolder", 1);
    // A page chosen by the user switches the view mode (and with it the trees beside it).
    connect(ui_->MiddlePageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // A page chosen for the first time is made first.
        MakeHeldPage(ui_->MiddlePageControl->widget(index));
        const QWidget *page = ui_->MiddlePageControl->widget(index);
        if (page && page == searchTab_) {
            ViewModeSet(ViewModes::Search, 0);
            return;
        }
        const int mode = page == ui_->InfoTab          ? ViewModes::Info
                         : page && page == linksTab_   ? ViewModes::Links
                         : page == ui_->KomTab         ? ViewModes::CommLog
                         : page && page == rfRangeTab_ ? ViewModes::RfRange
                         : page && page == devCopyTab_ ? ViewModes::DevCopy
                                                       : 0;
        if (mode)
            ViewModeSet(mode, c_.Trees.VazbyZpet ? 1 : 0);
    });
}

bool TMainForm::MakeHeldPage(const QWidget *chosen)
{
    if (!chosen)
        return false;
    if (chosen == linksHolder_)
        MakeLinksTab();
    else if (chosen == searchHolder_)
        MakeSearchTab();
    else if (chosen == rfRangeHolder_)
        MakeRfRangeTab();
    else if (chosen == devCopyHolder_)
        MakeDevCopyTab();
    else if (chosen == ui_->KomTab && !commLogTab_)
        MakeCommLogTab();
    else
        return false;
    return true;
}

TLinksTab *TMainForm::LinksTab()
{
    if (!linksTab_)
        MakeLinksTab();
    return linksTab_;
}

void TMainForm::MakeLinksTab()
{
    auto *tab = new TLinksTab(ui_->MiddlePageControl);
    linksTab_ = tab;
    // The link actions report to the kernels; the window hears the project's change (a device
    // that joins the project among them) through the project's signals.
    k_.BindLinkActions(tab->Actions());
    // The tab works over the left (transmitters) and right (receivers) trees.
    tab->TreeSelection = [this](int treeIndex) { return LinksSelectedItem(treeIndex); };
    tab->TreeSelect = [this](int treeIndex, TEIOClass *item) {
        TZRF8TreeSetup *setup = c_.Trees.TreeSetupOf(treeIndex);
        TTreeNode *node = setup ? setup->SearchNodeByEIO(item, false) : nullptr;
        if (!node)
            return;
        const QModelIndex mi = models_[treeIndex]->IndexOf(node);
        views_[treeIndex]->setCurrentIndex(mi);
        views_[treeIndex]->scrollTo(mi);
    };
    tab->TreeOfDragSource = [this](const QObject *source) {
        for (int i : {1, 2})
            if (source && (source == views_[i] || source == views_[i]->viewport()))
                return i;
        return 0;
    };
    connect(tab, &TLinksTab::directionChanged, this,
            [this](bool back) { ViewModeSet(ViewModes::Links, back ? 1 : 0); });
    tab->SetDirection(false);
    tab->SetColumnWidths(c_.Settings.VazbyGrid, c_.Settings.VazbyZpetGrid);
    PutPage(ui_->MiddlePageControl, linksHolder_, tab);
    tab->LngApplyTexts();
}

// The RF range page: devices come from the project tree, the scan runs in the message layer.
void TMainForm::BuildRfRangeTab() { rfRangeHolder_ = AddPageHolder(ui_->MiddlePageControl, "RfRangeTabHolder"); }

TRfRangeTab *TMainForm::RfRangeTab()
{
    if (!rfRangeTab_)
        MakeRfRangeTab();
    return rfRangeTab_;
}

void TMainForm::MakeRfRangeTab()
{
    auto *tab = new TRfRangeTab(ui_->MiddlePageControl);
    TRfRangeModel &m = tab->Model();
    m.Sniffer = &k_.Sniffer();
    m.FirstElement = [this] { return k_.Engine().PrvniPrvek(); };
    tab->TreeSelectedElement = [this] { return TEIOClass::asTZRF8Element(SelectedItem(0), true); };
    tab->TreeDragElement = [this](const QObject *source) -> TZRF8Element * {
        if (!source || (source != views_[0] && source != views_[0]->viewport()))
            return nullptr;
        return TEIOClass::asTZRF8Element(SelectedItem(0), true);
    };
    connect(tab, &TRfRangeTab::rowMenuRequested, this,
            [this](int32_t id, const QPoint &) { LeftTreeSearchAndSelectID(id, views_[0]); });
    rfRangeTab_ = tab;
    PutPage(ui_->MiddlePageControl, rfRangeHolder_, tab);
    tab->LngApplyTexts();
}

void TMainForm::ShowSelectedInfo()
{
    TZRF8Element *e = TEIOClass::asTZRF8Element(SelectedItem(0), true);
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
    // Placed each time it comes into view: the window may have been resized (or not yet shown)
    // since the last time.
    if (!FileProcessPanel->isVisible()) {
        // A pending layout may still resize the window (to its minimum size): settle it first.
        if (layout())
            layout()->activate();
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
    // The work label is empty while the notice shows (no device is worked with): the notice
    // takes its room, so that it stays on the tool bar of a narrow window.
    const bool label = !show || !WorkLabel->text().isEmpty();
    if (WorkLabel->isVisibleTo(WorkPanel) != label)
        WorkLabel->setVisible(label);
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

// ---------------------------------------------------------------------------------------------
// Device trees

namespace {
// A node's place in its tree, by the texts from the top: the same node of a tree built anew.
QString NodePath(const QModelIndex &index)
{
    QStringList texts;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        texts.prepend(i.data().toString());
    return texts.join(QChar(0x1F));
}

// The node of a tree at a place NodePath gave; none when the tree has no such node now.
QModelIndex IndexOfPath(const QAbstractItemModel &m, const QString &path)
{
    QModelIndex at;
    for (const QString &text : path.split(QChar(0x1F))) {
        QModelIndex next;
        for (int r = 0; r < m.rowCount(at) && !next.isValid(); ++r)
            if (m.index(r, 0, at).data().toString() == text)
                next = m.index(r, 0, at);
        if (!next.isValid())
            return {};
        at = next;
    }
    return at;
}

// Walks a tree's nodes from the top, going below a node only where `descend` says so.
template <typename F>
void WalkNodes(const QAbstractItemModel &m, F descend)
{
    std::vector<QModelIndex> open{QModelIndex()};
    while (!open.empty()) {
        const QModelIndex parent = open.back();
        open.pop_back();
        for (int r = 0; r < m.rowCount(parent); ++r) {
            const QModelIndex i = m.index(r, 0, parent);
            if (descend(i))
                open.push_back(i);
        }
    }
}
} // namespace

void TMainForm::BuildTrees()
{
    TDeviceTrees &trees = c_.Trees;
    QTreeView *views[4] = {ui_->ProjectTreeView, ui_->LeftTreeView, ui_->RightTreeView, ui_->SearchTreeView};
    for (int i = 0; i < 4; ++i) {
        views_[i] = views[i];
        models_[i] = new TTreeViewModel(*trees.TreeSetupOf(i), this);
        QTreeView *v = views_[i];
        v->setModel(models_[i]);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setDragEnabled(true);
        v->installEventFilter(this);
        TZRF8TreeSetup *setup = trees.TreeSetupOf(i);
        // Selection and expansion only mark the tree; the views follow at the next tick.
        connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [setup] { setup->DeferredOnChangeSet(); });
        connect(v, &QTreeView::expanded, this, [setup] { setup->DeferredOnChangeSet(); });
        connect(v, &QTreeView::collapsed, this, [setup] { setup->DeferredOnChangeSet(); });
        // Only a node closed stops being open: one a refresh takes out is opened when it is back.
        connect(v, &QTreeView::expanded, this,
                [this, i](const QModelIndex &index) { expanded_[size_t(i)].insert(NodePath(index)); });
        connect(v, &QTreeView::collapsed, this,
                [this, i](const QModelIndex &index) { expanded_[size_t(i)].remove(NodePath(index)); });
        connect(v, &QTreeView::doubleClicked, this, [this, i, setup] {
            TEIOClass *item = SelectedItem(i);
            if (TEIOClass::GetEIOType(item) == EIOKind::Object) {
                setup->ttpEIOToolUpdate(item);
                setup->ttpClickOnToolButton(TreeTool::Settings, true, true, item);
            }
        });
    }

    // The links view's receiver tree stands in a narrow panel: its names keep their whole width
    // and the tree scrolls sideways, instead of the column cutting them to the panel's width.
    ui_->RightTreeView->header()->setStretchLastSection(false);
    ui_->RightTreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    // The info grid is the project tree's model with its info columns, beside the tree: the
    // same rows, the same selection, the same expansion.
    TTreeViewModel *project = models_[0];
    project->SetInfoColumns(true);
    for (int c = 1; c < project->columnCount(); ++c)
        ui_->ProjectTreeView->setColumnHidden(c, true);
    ui_->InfoGrid->setModel(project);
    ui_->InfoGrid->setSelectionModel(ui_->ProjectTreeView->selectionModel());
    ui_->InfoGrid->header()->setSectionResizeMode(QHeaderView::Interactive);
    ui_->InfoGrid->setColumnWidth(0, 240);
    // The signal cell holds a bar per measured direction beside the percentages (two for a device
    // heard directly), the type cell a whole type name.
    ui_->InfoGrid->setColumnWidth(1 + InfoCol::Rssi, 150);
    ui_->InfoGrid->setColumnWidth(1 + InfoCol::Type, 190);
    connect(ui_->ProjectTreeView, &QTreeView::expanded, ui_->InfoGrid, &QTreeView::expand);
    connect(ui_->ProjectTreeView, &QTreeView::collapsed, ui_->InfoGrid, &QTreeView::collapse);
    connect(ui_->InfoGrid, &QTreeView::expanded, ui_->ProjectTreeView, &QTreeView::expand);
    connect(ui_->InfoGrid, &QTreeView::collapsed, ui_->ProjectTreeView, &QTreeView::collapse);
    connect(ui_->InfoGrid, &QTreeView::expanded, this, [this] { InfoGridRefresh(); });
    ui_->InfoSplitter->setStretchFactor(0, 3);
    ui_->InfoSplitter->setStretchFactor(1, 1);

    // Tool panels: the project and the left tree share one.
    leftTools_ = new TTreeToolPanel(true, ui_->LeftTreeTopPanel);
    leftTools_->setObjectName(QStringLiteral("LeftTreeTools"));
    ui_->LeftTreeTopLayout->addWidget(leftTools_, 1);
    rightTools_ = new TTreeToolPanel(false, ui_->RightTreeTopPanel);
    rightTools_->setObjectName(QStringLiteral("RightTreeTools"));
    ui_->RightTreeTopLayout->addWidget(rightTools_, 1);
    connect(leftTools_, &TTreeToolPanel::toolClicked, this,
            [this](int tag) { TreeToolClick(c_.Trees.LeftTreeSetup.ttpIsActive() ? 1 : 0, tag); });
    connect(rightTools_, &TTreeToolPanel::toolClicked, this, [this](int tag) { TreeToolClick(2, tag); });

    // The general tree menu: the context menu of the tree layout buttons.
    TreeGeneralPopupMenu = new QMenu(this);
    TreeGeneralPopupMenu->setObjectName(QStringLiteral("TreeGeneralPopupMenu"));
    const char *const items[] = {"TGPopupCollapse", "TGPopupExpand", "TGPopupExpandSelected"};
    for (int k = 0; k < 3; ++k) {
        QAction *a = TreeGeneralPopupMenu->addAction(QString());
        a->setObjectName(QLatin1String(items[k]));
        connect(a, &QAction::triggered, this, [this, k] { TreeGeneralPopupMenuItemClick(k); });
    }
    for (TTreeToolPanel *panel : {leftTools_, rightTools_}) {
        QToolButton *b = panel->Button(TreeTool::Layout);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this, [this, b, panel](const QPoint &pt) {
            TreeGeneralPopupMenu->setProperty("tag", panel == rightTools_ ? 1 : 0);
            TreeGeneralPopupMenu->popup(b->mapToGlobal(pt));
        });
    }

    trees.SelectedItem = [this](int index) { return SelectedItem(index); };
    ListenEvent(trees.OnInfoGridRefresh, this, [this] { InfoGridRefresh(); });
    // A tree refreshed or built anew (the links view builds its trees at each visit, a read or a
    // reconnect takes nodes out and brings them back) opens again what the installer had opened
    // in it and chooses again what was chosen, instead of collapsing.
    ListenEvent(trees.OnTreeAboutToRebuild, this, [this](int i) { KeepExpansion(i); });
    ListenEvent(trees.OnTreeRebuilt, this, [this](int i) { RestoreExpansion(i); });
    for (int i = 0; i < 4; ++i) {
        // Emptied outside a refresh too (another view, another project).
        connect(models_[i], &QAbstractItemModel::modelAboutToBeReset, this, [this, i] { KeepExpansion(i); });
        connect(models_[i], &QAbstractItemModel::modelReset, this, [this, i] {
            // A view over a proxy of this model (the search grid) hears of the reset only after
            // this: until then its indexes still lead to the nodes the reset freed.
            if (views_[i] && views_[i]->model() != models_[i])
                QTimer::singleShot(0, this, [this, i] { RestoreExpansion(i); });
            else
                RestoreExpansion(i);
        });
    }
    BuildTreeSearchPanel();
}

void TMainForm::KeepExpansion(int treeIndex)
{
    if (treeIndex < 0 || treeIndex > 3 || !views_[treeIndex])
        return;
    const size_t t = size_t(treeIndex);
    QTreeView *v = views_[treeIndex];
    // Added to what is kept (opened without a signal too: "open all"); a node the refresh will
    // take out stays kept.
    QSet<QString> &kept = expanded_[t];
    WalkNodes(*v->model(), [&](const QModelIndex &i) {
        if (!v->isExpanded(i))
            return false;
        kept.insert(NodePath(i));
        return true;
    });
    // The chosen node, unless a refresh lost it and nothing else was chosen since.
    const QString now = v->currentIndex().isValid() ? NodePath(v->currentIndex()) : QString();
    if (!chosenLost_[t] || now != chosenLeft_[t]) {
        chosen_[t] = now;
        chosenLost_[t] = false;
    }
}

void TMainForm::RestoreExpansion(int treeIndex)
{
    if (treeIndex < 0 || treeIndex > 3 || !views_[treeIndex])
        return;
    const size_t t = size_t(treeIndex);
    QTreeView *v = views_[treeIndex];
    const QSet<QString> &kept = expanded_[t];
    if (!kept.isEmpty())
        WalkNodes(*v->model(), [&](const QModelIndex &i) {
            if (!kept.contains(NodePath(i)))
                return false;
            if (!v->isExpanded(i))
                v->expand(i);
            return true;
        });
    if (chosen_[t].isEmpty())
        return;
    const QString now = v->currentIndex().isValid() ? NodePath(v->currentIndex()) : QString();
    if (now == chosen_[t]) {
        chosenLost_[t] = false;
        return;
    }
    const QModelIndex found = IndexOfPath(*v->model(), chosen_[t]);
    if (found.isValid()) {
        v->setCurrentIndex(found);
        chosenLost_[t] = false;
    } else {
        // Gone for now: chosen again when it is back, unless the installer chooses another.
        chosenLost_[t] = true;
        chosenLeft_[t] = now;
    }
}

// The quick tree search, over the tree it searches.
void TMainForm::BuildTreeSearchPanel()
{
    TreeSearchPanel = new QFrame(ui_->CentralPanel);
    TreeSearchPanel->setObjectName(QStringLiteral("TreeSearchPanel"));
    static_cast<QFrame *>(TreeSearchPanel)->setFrameShape(QFrame::StyledPanel);
    TreeSearchPanel->setAutoFillBackground(true);
    auto *sl = new QVBoxLayout(TreeSearchPanel);
    sl->setContentsMargins(2, 2, 2, 2);
    sl->setSpacing(2);
    TreeSearchEdit = new QLineEdit(TreeSearchPanel);
    TreeSearchEdit->setObjectName(QStringLiteral("TreeSearchEdit"));
    TreeSearchList = new QListWidget(TreeSearchPanel);
    TreeSearchList->setObjectName(QStringLiteral("TreeSearchList"));
    TreeSearchStatusBar = new QLabel(TreeSearchPanel);
    TreeSearchStatusBar->setObjectName(QStringLiteral("TreeSearchStatusBar"));
    sl->addWidget(TreeSearchEdit);
    sl->addWidget(TreeSearchList);
    sl->addWidget(TreeSearchStatusBar);
    TreeSearchPanel->hide();
    TreeSearchEdit->installEventFilter(this);
    TreeSearchList->installEventFilter(this);
    connect(TreeSearchEdit, &QLineEdit::textChanged, this, [this] { TreeSearchFilter(); });
    connect(TreeSearchEdit, &QLineEdit::returnPressed, this, [this] { TreeSearchChoose(); });
    connect(TreeSearchList, &QListWidget::itemDoubleClicked, this, [this] { TreeSearchChoose(); });
}

void TMainForm::TreeGeneralPopupMenuItemClick(int command)
{
    // The right tree when asked from its panel, else the left tree in the links view, else the
    // project tree.
    QTreeView *v = TreeGeneralPopupMenu->property("tag").toInt() == 1 ? ui_->RightTreeView
                   : c_.Trees.ViewMode == ViewModes::Links            ? ui_->LeftTreeView
                                                                      : ui_->ProjectTreeView;
    const QModelIndex selected = v->currentIndex();
    if (command == 0) {
        v->collapseAll();
    } else if (command == 1) {
        v->expandAll();
    } else {
        v->collapseAll();
        if (selected.isValid()) {
            v->expandRecursively(selected);
            for (QModelIndex p = selected.parent(); p.isValid(); p = p.parent())
                v->expand(p);
        }
    }
    if (selected.isValid()) {
        v->setCurrentIndex(selected);
        v->scrollTo(selected);
    }
    // What stays open is what the command left open.
    for (int i = 0; i < 4; ++i)
        if (views_[i] == v) {
            expanded_[size_t(i)].clear();
            KeepExpansion(i);
        }
    if (v == ui_->ProjectTreeView)
        InfoGridRefresh();
}

QTreeView *TMainForm::TreeView(int treeIndex) const
{
    return treeIndex >= 0 && treeIndex < 4 ? views_[treeIndex] : nullptr;
}

TTreeViewModel *TMainForm::TreeModel(int treeIndex) const
{
    return treeIndex >= 0 && treeIndex < 4 ? models_[treeIndex] : nullptr;
}

TEIOClass *TMainForm::SelectedItem(int treeIndex) const
{
    const QTreeView *v = TreeView(treeIndex);
    if (!v || !v->model())
        return nullptr;
    const TTreeNode *n = models_[treeIndex]->Node(v->currentIndex());
    return n ? n->Data : nullptr;
}

namespace {

// The channels of the nodes below a tree node, in tree order.
void ChannelsBelow(const TTreeNode *node, std::vector<TZRF8Object *> &out)
{
    for (const auto &child : node->Children) {
        if (child->Data && child->Data->IsTypeObject())
            out.push_back(static_cast<TZRF8Object *>(child->Data));
        ChannelsBelow(child.get(), out);
    }
}

} // namespace

TEIOClass *TMainForm::LinksSelectedItem(int treeIndex)
{
    const QTreeView *v = TreeView(treeIndex);
    if (!v || !v->model() || treeIndex < 0 || treeIndex > 2)
        return nullptr;
    const TTreeNode *n = models_[treeIndex]->Node(v->currentIndex());
    if (!n || !n->Data || !n->Data->IsTypeObjectInfo())
        return n ? n->Data : nullptr;
    // A place, group or type node: the links take the channels below it. The node object stays
    // the same while the selection does, and its list is replaced only when the tree below it
    // changed, so a caller going through the list meanwhile keeps a valid one.
    std::unique_ptr<TLinksGroupNode> &group = linksGroups_[treeIndex];
    if (!group)
        group = std::make_unique<TLinksGroupNode>();
    std::vector<TZRF8Object *> channels;
    ChannelsBelow(n, channels);
    if (channels != group->Objects)
        group->Objects = std::move(channels);
    return group.get();
}

void TMainForm::ViewModeSet(int mode, int direction)
{
    TDeviceTrees &trees = c_.Trees;
    trees.Online = c_.Connected();
    if (!trees.ViewModeSet(mode, direction))
        return;
    const TViewPlan &p = trees.Plan();
    QTabWidget *pages = ui_->MiddlePageControl;
    if (p.mode == ViewModes::Info)
        pages->setCurrentWidget(ui_->InfoTab);
    else if (p.mode == ViewModes::CommLog)
        pages->setCurrentWidget(ui_->KomTab);
    else if (p.mode == ViewModes::Links)
        pages->setCurrentWidget(LinksTab());
    else if (p.mode == ViewModes::RfRange)
        pages->setCurrentWidget(RfRangeTab());
    else if (p.mode == ViewModes::Search)
        pages->setCurrentWidget(SearchTab());
    else if (p.mode == ViewModes::DevCopy)
        pages->setCurrentWidget(DevCopyTab());
    ui_->ProjectTreeView->setVisible(p.projectTree);
    ui_->LeftTreeView->setVisible(p.leftTree);
    ui_->RightTreesPanel->setVisible(p.rightSide);
    ui_->LeftTreesPanel->setVisible(p.leftSide);
    leftTools_->MasterLabel()->setVisible(p.leftTree && trees.VazbyZpet);
    leftTools_->MasterLabel()->setText(QStringLiteral(">>>"));
    rightTools_->MasterLabel()->setVisible(p.rightTree && !trees.VazbyZpet);
    rightTools_->MasterLabel()->setText(QStringLiteral("<<<"));
    TreeToolsSync();
    if (p.links) {
        // The grid of the direction, over the trees just rebuilt.
        vazbyOutputSelected_ = SelectedItem(2);
        LinksTab()->SetDirection(trees.VazbyZpet);
    }
}

void TMainForm::TreeDeferredChangeProcess(TZRF8TreeSetup *setup, bool force)
{
    if (!setup)
        return;
    if (!setup->DeferredOnChange(true) && !force)
        return;
    TDeviceTrees &trees = c_.Trees;
    if (setup == &trees.ProjectTreeSetup &&
        (trees.ViewMode == ViewModes::Info || trees.ViewMode == ViewModes::RfRange)) {
        InfoGridRefresh();
        ShowSelectedInfo();
    }
    setup->Online = c_.Connected();
    setup->ttpAllUpdate(SelectedItem(setup->TreeIndex));
    if (trees.ViewMode != ViewModes::Links)
        return;
    // The master tree fills the grid; the other one only changes what the tools offer.
    TLinksTab *links = LinksTab();
    if (setup == &trees.LeftTreeSetup) {
        if (trees.VazbyZpet) {
            links->VazbyZpetRefresh();
            links->VazbyHeadRefresh();
        } else {
            links->VazbyToolRefresh();
        }
    } else if (setup == &trees.RightTreeSetup) {
        if (trees.VazbyZpet) {
            links->VazbyToolRefresh();
            return;
        }
        // Another receiver: a full refresh follows within a few ticks, so that the left tree
        // lists the receiver's local functions.
        if (TEIOClass *out = SelectedItem(2); out != vazbyOutputSelected_) {
            vazbyOutputSelected_ = out;
            c_.TickCount = 98;
        }
        links->VazbyHeadRefresh();
        links->VazbyRefresh();
    }
}

void TMainForm::TreeToolsSync()
{
    TDeviceTrees &trees = c_.Trees;
    trees.Online = c_.Connected();
    TZRF8TreeSetup &left = trees.LeftTreeSetup.ttpIsActive() ? trees.LeftTreeSetup : trees.ProjectTreeSetup;
    left.Online = trees.Online;
    left.ttpAllUpdate(SelectedItem(left.TreeIndex));
    leftTools_->Sync(left);
    trees.RightTreeSetup.ttpAllUpdate(SelectedItem(2));
    rightTools_->Sync(trees.RightTreeSetup);
}

void TMainForm::TreeToolClick(int treeIndex, int tag)
{
    TZRF8TreeSetup *setup = c_.Trees.TreeSetupOf(treeIndex);
    if (!setup)
        return;
    TEIOClass *item = SelectedItem(treeIndex);
    if (tag == TreeTool::Search) {
        TreeSearchOpen(TreeView(treeIndex));
    } else if (tag == TreeTool::Filter || tag == TreeTool::Layout) {
        c_.TreeToolCmd(*setup, tag);
        InfoGridRefresh();
    } else if (tag != TreeTool::Listen) {
        setup->ttpEIOToolUpdate(item);
        setup->ttpClickOnToolButton(tag, true, true, item);
    }
    TreeToolsSync();
}

void TMainForm::TreeCtrlKey(int key)
{
    if (c_.Trees.TreeEventLocked > 0 || views_[3]->hasFocus()) // the search tree has no such commands
        return;
    int tree = -1;
    for (int i = 0; i < 3; ++i)
        if (views_[i]->isVisible() && views_[i]->hasFocus())
            tree = i;
    if (tree < 0)
        tree = c_.Trees.LeftTreeSetup.ttpIsActive() ? 1 : 0;
    TZRF8TreeSetup *setup = c_.Trees.TreeSetupOf(tree);
    if (!setup)
        return;
    if (key == Qt::Key_F) {
        TreeToolClick(tree, TreeTool::Search);
        return;
    }
    setup->ttpShortcut(key, false, true, SelectedItem(tree));
    TreeToolsSync();
}

void TMainForm::InfoGridRefresh()
{
    if (c_.Trees.TreeUpdateLocked > 0)
        return;
    // The nodes a person can see: every node whose parents are all expanded.
    std::vector<TTreeNode *> visible;
    TTreeViewModel *m = models_[0];
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            visible.push_back(m->Node(i));
            if (ui_->InfoGrid->isExpanded(i))
                walk(i);
        }
    };
    walk(QModelIndex());
    TGridOptions o;
    o.infoGrid = true;
    o.deviceBranch = c_.Trees.ProjectTreeSetup.DeviceBranch;
    o.developer = IsDbgFcnEnabled();
    o.fwView = AppSetup.FWView;
    o.now = Now();
    TZRF8ProjectFile *p = TAppController::Project();
    m->RefreshInfo(visible, o, p ? &p->Config : nullptr);
}

int TMainForm::LeftTreeSearchAndSelectID(int32_t id, QTreeView *tree)
{
    TZRF8TreeSetup *setup = nullptr;
    for (int i = 0; i < 4 && tree; ++i)
        if (views_[i] == tree)
            setup = c_.Trees.TreeSetupOf(i);
    TTreeNode *node = nullptr;
    const int index = c_.Trees.LeftTreeSearchAndSelectID(id, setup, &node);
    if (index >= 0 && node) {
        const int treeIndex = (setup ? setup : c_.Trees.InputTreeOfView())->TreeIndex;
        const QModelIndex mi = models_[treeIndex]->IndexOf(node);
        views_[treeIndex]->setCurrentIndex(mi);
        views_[treeIndex]->scrollTo(mi);
    }
    return index;
}

void TMainForm::TreeSearchOpen(QTreeView *tree)
{
    if (!tree)
        return;
    TreeSearchSourceTree = tree;
    for (int i = 0; i < 4; ++i)
        if (views_[i] == tree)
            c_.Trees.Search.Open(*c_.Trees.TreeSetupOf(i));
    TreeSearchEdit->clear();
    const QPoint at = tree->mapTo(ui_->CentralPanel, QPoint(0, 0));
    TreeSearchPanel->setGeometry(at.x(), at.y(), tree->width(), 60);
    TreeSearchPanel->show();
    TreeSearchPanel->raise();
    TreeSearchEdit->setFocus();
    TreeSearchEdit->selectAll();
    c_.Trees.Search.keyWord = QStringLiteral("\n"); // the first run always fills the list
    TreeSearchFilter();
}

void TMainForm::TreeSearchFilter()
{
    TTreeSearch &s = c_.Trees.Search;
    if (s.Filter(TreeSearchEdit->text())) {
        TreeSearchList->clear();
        for (int r : s.results) {
            auto *item = new QListWidgetItem(s.all[size_t(r)].text, TreeSearchList);
            item->setData(Qt::UserRole, r);
        }
    }
    TreeSearchStatusBar->setText(s.StatusText());
    const int n = int(s.results.size());
    int listHeight = 0;
    if (n > 0) {
        TreeSearchList->setCurrentRow(0);
        listHeight = std::min(n, 10) * std::max(TreeSearchList->sizeHintForRow(0), 14) + 10;
        TreeSearchList->setFixedHeight(listHeight);
        TreeSearchList->show();
    } else {
        TreeSearchList->hide();
    }
    TreeSearchPanel->resize(TreeSearchPanel->width(), TreeSearchEdit->sizeHint().height() + listHeight +
                                                          TreeSearchStatusBar->sizeHint().height() + 12);
}

void TMainForm::TreeSearchChoose()
{
    TTreeSearch &s = c_.Trees.Search;
    const QListWidgetItem *item = TreeSearchList->currentItem();
    const int r = item ? item->data(Qt::UserRole).toInt() : -1;
    if (r < 0 || size_t(r) >= s.all.size() || !TreeSearchSourceTree)
        return;
    c_.Trees.TreeEventLocked = 2; // the key release must not reach the tree
    for (int i = 0; i < 4; ++i) {
        if (views_[i] != TreeSearchSourceTree)
            continue;
        const std::vector<TTreeNode *> nodes = c_.Trees.TreeSetupOf(i)->NodesInOrder();
        const int nodeIndex = s.all[size_t(r)].nodeIndex;
        if (nodeIndex >= 0 && size_t(nodeIndex) < nodes.size()) {
            const QModelIndex mi = models_[i]->IndexOf(nodes[size_t(nodeIndex)]);
            views_[i]->setCurrentIndex(mi);
            views_[i]->scrollTo(mi);
        }
    }
    TreeSearchPanel->hide();
    TreeSearchSourceTree->setFocus();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->ToolBar1 && event->type() == QEvent::MouseButtonDblClick &&
        (AppSetup.DbgFcnEn & DBGFCN_COMM_STATUS)) {
        k_.Kom().ComDrvStatusVisible = true;
        k_.Kom().KeepTicking(); // the status window follows every step while it shows
        StatusForm()->StatusMonitor();
        return true;
    }
    const QEvent::Type type = event->type();
    if (watched == TreeSearchEdit || watched == TreeSearchList) {
        if (type == QEvent::FocusIn)
            TreeSearchPanel->setProperty("tag", 2);
        if (type == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Escape) {
                TreeSearchPanel->hide();
                if (TreeSearchSourceTree)
                    TreeSearchSourceTree->setFocus();
                return true;
            }
            if (watched == TreeSearchEdit && k->key() == Qt::Key_Down && TreeSearchList->count() > 0) {
                TreeSearchList->setFocus();
                TreeSearchList->setCurrentRow(TreeSearchList->count() > 1 ? 1 : 0);
                return true;
            }
            if (watched == TreeSearchList && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                TreeSearchChoose();
                return true;
            }
            if (watched == TreeSearchList &&
                (k->key() == Qt::Key_Tab || (k->key() == Qt::Key_Up && TreeSearchList->currentRow() == 0))) {
                TreeSearchEdit->setFocus();
                return true;
            }
        }
        return QMainWindow::eventFilter(watched, event);
    }
    for (int i = 0; i < 4; ++i) {
        if (watched != views_[i] || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
            continue;
        auto *k = static_cast<QKeyEvent *>(event);
        TZRF8TreeSetup *setup = c_.Trees.TreeSetupOf(i);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        const bool shift = k->modifiers() & Qt::ShiftModifier;
        const int tag = TZRF8TreeSetup::ShortcutTag(k->key(), shift, ctrl);
        // Ctrl+F, Ctrl+R and Ctrl+W are the window's shortcuts (TreeCtrlKey); a press that
        // reaches the tree (the shortcut did not take it) runs the same command.
        const bool windowKey = tag == TreeTool::Search || tag == TreeTool::Read || tag == TreeTool::Write;
        if (windowKey && i != 3 && type == QEvent::KeyPress && !k->isAutoRepeat()) {
            TreeCtrlKey(k->key());
            return true;
        }
        if (!tag || i == 3 || windowKey)
            return QMainWindow::eventFilter(watched, event);
        if (type == QEvent::KeyPress)
            return true; // the command runs on the key's release
        if (k->isAutoRepeat() || c_.Trees.TreeEventLocked > 0)
            return true;
        if (tag == TreeTool::Filter)
            TreeToolClick(i, tag);
        else
            setup->ttpShortcut(k->key(), shift, ctrl, SelectedItem(i));
        TreeToolsSync();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Device popup

void TMainForm::BuildTreePopup()
{
    treePopupMenu_ = new TDevicePopupMenu(c_, this);
    TDevicePopup &popup = c_.Popup;
    ListenEvent(popup.OnViewMode, this, [this](int mode) { ViewModeSet(mode, c_.Trees.VazbyZpet ? 1 : 0); });
    ListenEvent(popup.OnSelectID, this,
                [this](int32_t id, int treeIndex) { LeftTreeSearchAndSelectID(id, TreeView(treeIndex)); });
    ListenEvent(popup.OnClipboard, this, [](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    connect(treePopupMenu_, &TDevicePopupMenu::commandDone, this, [this] {
        QueueRefreshTick();
        UpdateControls();
    });
    for (int i = 0; i < 3; ++i) {
        QTreeView *v = views_[i];
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, i, v](const QPoint &pt) { TreeViewPopup(i, v->indexAt(pt), v->viewport()->mapToGlobal(pt)); });
        // Shift+F10 opens the popup as the Menu key does, on the current node (the X server
        // makes no context-menu event of it).
        auto *menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), v, nullptr, nullptr, Qt::WidgetShortcut);
        connect(menuKey, &QShortcut::activated, this, [this, i, v] {
            const QModelIndex current = v->currentIndex();
            if (!current.isValid())
                return;
            v->scrollTo(current);
            const QRect r = v->visualRect(current);
            TreeViewPopup(i, current, v->viewport()->mapToGlobal(QPoint(r.left() + r.height(), r.bottom())));
        });
    }
}

void TMainForm::TreeViewPopup(int treeIndex, const QModelIndex &index, const QPoint &globalPos)
{
    TZRF8TreeSetup *setup = c_.Trees.TreeSetupOf(treeIndex);
    TTreeNode *node = index.isValid() ? models_[treeIndex]->Node(index) : nullptr;
    if (!setup || !node || c_.Trees.TreeEventLocked > 0)
        return;
    views_[treeIndex]->setCurrentIndex(index);
    TreeDeferredChangeProcess(setup, false);
    // A level node of the left or right tree belongs to the links view: it offers cloning a link
    // to the channels below it, when that may be done; the project tree offers the commands for
    // the devices below it.
    if (!TEIOClass::asTZRF8Element(node->Data, true) && treeIndex != 0) {
        if (c_.Trees.ViewMode == ViewModes::Links)
            LinksTab()->TreeGroupPopup(globalPos);
        return;
    }
    treePopupMenu_->PopupAt(setup, node, globalPos);
}

// ---------------------------------------------------------------------------------------------
// Search tab and listening window

void TMainForm::BuildSearchTab()
{
    // The page is made when its tab is first chosen or it is first asked for (the search view);
    // a search started meanwhile (the device popup's search for a device) fills the search tree,
    // which the page shows once made.
    searchHolder_ = AddPageHolder(ui_->MiddlePageControl, "SearchTabHolder", 2);
    ListenEvent(c_.Trees.OnSearchGridRefresh, this, [this] {
        if (searchTab_)
            searchTab_->SearchGridRefresh();
    });

    // A heard device dragged from the listening window onto the project (or left) tree joins
    // the project.
    new THeardDeviceDropTarget(ui_->ProjectTreeView->viewport(), [this](int32_t id) { HeardDeviceDrop(id); });
    new THeardDeviceDropTarget(ui_->LeftTreeView->viewport(), [this](int32_t id) { HeardDeviceDrop(id); });
    // The listening window hears every telegram of a transmitter while it is open.
    connect(&k_.SnifferSignals(), &TSnifferSignals::newMessage, this, [this](const TZRF8Message *msg, bool) {
        if (identForm_ && msg && msg->MsgType < 15)
            identForm_->AddMessage(msg, HeardObject(int32_t(msg->DevID)));
    });
    // The tree tool button opens it armed: the next identification of a project device selects it.
    connect(leftTools_, &TTreeToolPanel::toolClicked, this, [this](int tag) {
        if (tag == TreeTool::Listen)
            ShowIdentForm(nullptr, 0x124);
    });
}

TSearchTab *TMainForm::SearchTab()
{
    if (!searchTab_)
        MakeSearchTab();
    return searchTab_;
}

void TMainForm::MakeSearchTab()
{
    TDeviceTrees &trees = c_.Trees;
    QTreeView *view = ui_->SearchTreeView;
    auto *tab =
        new TSearchTab(k_.Sniffer(), k_.Engine(), trees.SearchTreeSetup, *models_[3], view, ui_->MiddlePageControl);
    searchTab_ = tab;
    // The view took the search grid's model: its selection is followed as the other trees' is.
    TZRF8TreeSetup *setup = &trees.SearchTreeSetup;
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [setup] { setup->DeferredOnChangeSet(); });
    tab->InputQuery = [](const QString &caption, const QString &prompt, QString &text) {
        return Dialogs().InputQuery(caption, prompt, text);
    };
    tab->Connected = [this] { return c_.Connected(); };
    tab->IdentOpen = [this] { return !identForm_.isNull(); };
    tab->DragSourceItem = [this](const QObject *source) -> TEIOClass * {
        for (int i : {0, 3})
            if (source && (source == views_[i] || source == views_[i]->viewport()))
                return SelectedItem(i);
        return nullptr;
    };
    tab->AddToProject = [this](TZRF8Element *e) { ProjectAddFound(e); };
    tab->TreeRebuild = [this] {
        c_.Trees.TreeRefresh(c_.Trees.SearchTreeSetup, c_.Trees.ViewMode == ViewModes::Search && ProjectElements()
                                                           ? ProjectElements()->FirstElement()
                                                           : nullptr);
        searchTab_->SearchGridRefresh();
    };
    tab->ViewRefresh = [this] {
        c_.Trees.ViewRefresh();
        InfoGridRefresh();
    };
    PutPage(ui_->MiddlePageControl, searchHolder_, tab);
    // What was found before the page was made.
    tab->SearchGridRefresh();
}

TIdentForm *TMainForm::IdentForm() const { return identForm_; }

TZRF8Object *TMainForm::HeardObject(int32_t id) const
{
    const TZRF8Elements *list = ProjectElements();
    return list && id > 0 ? list->SearchID(id, ElementList::Project | ElementList::Search2) : nullptr;
}

void TMainForm::ProjectAddFound(TZRF8Element *device)
{
    if (!device || device->IsInArray(ElementList::Project))
        return;
    k_.ElementAddToProject(device);
    c_.TickCount = 10000; // the trees take the new device at the tick
    QueueRefreshTick();
}

void TMainForm::HeardDeviceDrop(int32_t id)
{
    TZRF8Object *o = HeardObject(id);
    if (!o || !o->Parent)
        return;
    TZRF8Element *e = o->Parent;
    if (!e->IsInArray(ElementList::Project)) {
        ProjectAddFound(e);
        c_.TickCount = 10000;
        RefreshTimerTimer(); // the tree shows it now, so that it can be selected
    }
    if (e->IsInArray(ElementList::Project))
        LeftTreeSearchAndSelectID(o->ID, nullptr);
}

TIdentForm *TMainForm::ShowIdentForm(TZRF8Object *object, uint32_t options)
{
    if (identForm_ && (options & 0x01))
        CloseIdentForm();
    const bool created = identForm_.isNull();
    if (created) {
        identForm_ = new TIdentForm(k_.Sniffer(), this);
        identForm_->Connected = [this] { return c_.Connected(); };
        identForm_->SelectInTree = [this](int32_t id) { return LeftTreeSearchAndSelectID(id, nullptr) >= 0; };
        identForm_->AddToProject = [this](int32_t id) { HeardDeviceDrop(id); };
        identForm_->Table().FindObject = [this](int32_t id) { return HeardObject(id); };
        identForm_->IniFileName = c_.IniPath();
        identForm_->InputQuery = [](const QString &caption, const QString &prompt, QString &text) {
            return Dialogs().InputQuery(caption, prompt, text);
        };
        // A transmitter named in the window's developer item joins it as if heard on air.
        identForm_->HeardTxForID = [this](int32_t id) -> TZRF8Object * {
            if (!k_.Engine().HeardIDProcess(id))
                return nullptr;
            QueueRefreshTick();
            return HeardObject(id);
        };
        // A transmitter channel (or a device's first one) dragged from the project or left tree.
        identForm_->DragSourceObject = [this](const QObject *source) -> TZRF8Object * {
            for (int i : {0, 1}) {
                if (!source || (source != views_[i] && source != views_[i]->viewport()))
                    continue;
                TZRF8Element *e = nullptr;
                TZRF8Object *o = nullptr;
                const int32_t kind = TEIOClass::EIOtoZRF8(SelectedItem(i), e, o);
                if (kind == EIOKind::Object && o && e && e->DejTyp(o, false) >= 0)
                    return o;
                if (kind == EIOKind::Element && e)
                    for (TZRF8Object *c = e->Objects; c; c = c->Dalsi)
                        if (e->DejTyp(c, false) >= 0)
                            return c;
            }
            return nullptr;
        };
        identForm_->IdentLoadSettings();
        identForm_->show();
        options |= 0x02;
    }
    identForm_->ApplyOptions(options);
    if (object)
        identForm_->Table().AddMessage(nullptr, object, true);
    if (options & 0x100) {
        identForm_->Table().TreeSelectArmed = true;
        identForm_->Table().CloseAfterTreeSelect = created;
    }
    identForm_->raise();
    return identForm_;
}

void TMainForm::CloseIdentForm()
{
    if (identForm_)
        identForm_->close();
}
