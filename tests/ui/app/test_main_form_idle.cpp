// The main window at rest and at its start, on the program's own road (TAppRun, offscreen): the
// project named on the command line opens about two seconds after the window shows, the refresh
// ticks of a window where nothing happens leave its widgets alone, the hidden RF range page
// builds its contents only when it is first shown, the pages of the middle tabs are made when
// first wanted (a search and the log before that reach them), and a program at rest, connected to
// corvane-sim or not, runs its timers and its driver thread only for the work there is, while
// the user's input and a change of a device bring them back at once.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "commlog/ui/CommLogTab.h"
#include "devcopy/ui/DevCopyTab.h"
#include "links/ui/LinksTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "project/ElementReaders.h"
#include "project/ProjectFile.h"
#include "rfrange/ui/RfRangeTab.h"
#include "search/SearchGrid.h"
#include "search/ui/SearchTab.h"
#include "trees/DeviceTrees.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/HeldClock.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SimProcess.h"
#include "base/ui/BusyBar.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Counts the events of the kinds asked for that reach a widget.
class TEventCounter : public QObject {
public:
    TEventCounter(QObject *watched, std::initializer_list<QEvent::Type> kinds) : kinds_(kinds)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (std::find(kinds_.begin(), kinds_.end(), event->type()) != kinds_.end())
            ++count;
        return false;
    }

private:
    std::vector<QEvent::Type> kinds_;
};

class MainFormIdle : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        run_.reset();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
        AppSetup.DbgMode = false;
    }
    void Start(const QStringList &args)
    {
        run_ = std::make_unique<TAppRun>(args, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        Form().show();
        // The window's show and its first resize.
        QCoreApplication::processEvents();
    }
    void Quit()
    {
        EXPECT_TRUE(Form().close());
        run_.reset();
    }
    TMainForm &Form() { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<TAppRun> run_;
};

TEST_F(MainFormIdle, ACommandLineProjectOpensAboutTwoSecondsAfterTheShow)
{
    const QString file = program_.FilePath("house.k5c");
    Start({});
    ASSERT_EQ(C().ProjectSaveToFile(file), 1);
    Quit();

    Start({file});
    ASSERT_FALSE(C().AutoOpenProjectFile.isEmpty());
    // The window's show and resize did not move the count past the opening mark: twenty ticks
    // (two seconds) go by with the project waiting, the next one opens it.
    EXPECT_LT(C().TickCount, 20);
    C().TickCount = 0;
    for (int tick = 1; tick <= 20; ++tick) {
        Form().RefreshTimerTimer();
        ASSERT_FALSE(C().AutoOpenProjectFile.isEmpty()) << "opened at tick " << tick;
    }
    Form().RefreshTimerTimer();
    EXPECT_TRUE(C().AutoOpenProjectFile.isEmpty());
    ASSERT_NE(TAppController::Project(), nullptr);
    EXPECT_TRUE(TAppController::Project()->iProjectFileName.endsWith(QStringLiteral("house.k5c")));

    // Once it is open, a resize brings the full refresh about a second later, as before.
    C().TickCount = 0;
    Form().resize(Form().size() + QSize(20, 10));
    QCoreApplication::processEvents();
    EXPECT_GE(C().TickCount, 90);
    Quit();
}

// An opened project is shown as the refresh tick leaves it as soon as the file work is over: the
// project named on the command line opens in the tick, which refreshes the views there; one opened
// from the File menu (outside the tick, as the recent files and the Help menu's examples are) has
// its refresh run at once, not at the next tick 100 ms later with the window showing the tools
// as they were for the project before (the tree's quick search offered for none of its devices).
TEST_F(MainFormIdle, AnOpenedProjectIsShownWithoutWaitingForTheNextTick)
{
    const QString file = program_.FilePath("house.k5c");
    Start({});
    for (uint32_t id : {0x201B2Cu, 0x201B2Du, 0x201B2Eu}) {
        TZRF8Element *relay = run_->Kernels().Engine().NewIDProcess(nullptr, int32_t(id), 0, nullptr, -1);
        ASSERT_NE(relay, nullptr);
        relay->ArrayIdent = ElementList::Real;
    }
    ASSERT_EQ(C().ProjectSaveToFile(file), 1);
    Quit();

    for (bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "opened from the File menu" : "named on the command line");
        Start(fromMenu ? QStringList{} : QStringList{file});
        auto *tools = Form().findChild<QWidget *>(QStringLiteral("LeftTreeTools"));
        ASSERT_NE(tools, nullptr);
        auto *search = tools->findChild<QWidget *>(QStringLiteral("TreeToolSearch"));
        ASSERT_NE(search, nullptr);
        C().TickCount = 20;
        Form().RefreshTimerTimer(); // opens the project of the start
        ASSERT_TRUE(C().AutoOpenProjectFile.isEmpty());
        if (fromMenu) {
            for (int tick = 0; tick < 3; ++tick) {
                Form().RefreshTimerTimer();
                QCoreApplication::processEvents();
            }
            EXPECT_FALSE(search->isEnabled()) << "nothing to search for in the empty project";
            dialogs_.Files.push_back(file);
            Form().findChild<QAction *>(QStringLiteral("MenuFileOpen"))->trigger();
        }
        ASSERT_NE(TAppController::Project(), nullptr);
        ASSERT_TRUE(TAppController::Project()->iProjectFileName.endsWith(QStringLiteral("house.k5c")));
        // The event loop's passes after the command, no tick of the timer between.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(search->isEnabled());
        // The next tick finds nothing left to show.
        TEventCounter painted(qApp, {QEvent::Paint});
        Form().RefreshTimerTimer();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(painted.count, 0);
        Quit();
    }
}

TEST_F(MainFormIdle, RefreshTicksOfAWindowAtRestLeaveItsWidgetsAlone)
{
    Start({});
    ASSERT_TRUE(WaitFor([&] { return C().AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));
    auto *pages = Form().findChild<QTabWidget *>(QStringLiteral("MiddlePageControl"));
    ASSERT_NE(pages, nullptr);
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "log page shown" : "log page hidden");
        AppSetup.DbgMode = debug;
        // The tick that follows the change shows or hides the page; then the window is at rest.
        Form().RefreshTimerTimer();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        TEventCounter counter(pages, {QEvent::LayoutRequest, QEvent::Paint, QEvent::Resize});
        for (int tick = 0; tick < 10; ++tick) {
            Form().RefreshTimerTimer();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(counter.count, 0);
    }
    Quit();
}

// The RF range page is hidden at the start: its rows and drawing are made when it first shows,
// and a device placed on it before that (the popup's "RF range" on a window not shown) stays.
TEST_F(MainFormIdle, TheHiddenRfRangePageIsBuiltWhenItFirstShows)
{
    Start({});
    TRfRangeTab *page = Form().RfRangeTab();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isVisible());
    EXPECT_FALSE(page->Model().SetUp);
    EXPECT_EQ(page->Model().Location, nullptr);
    Form().ViewModeSet(ViewModes::RfRange, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->Model().SetUp);
    EXPECT_NE(page->Model().Location, nullptr);
    Quit();

    Start({});
    TZRF8Element *relay = run_->Kernels().Engine().NewIDProcess(nullptr, 0x201B2C, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;
    Form().RfRangeTab()->PlaceWithRoute(relay);
    Form().ViewModeSet(ViewModes::RfRange, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().RfRangeTab()->Model().Rows[4].DeviceID, 0x201B2C);
    Quit();
}

// Nor are the links, search, RF range and device copy pages made before they are wanted: a blank
// page keeps each one's place and title among the tabs, and the user's first choice of the tab
// makes the page in that place, shows it and switches the view mode, the tabs' order and titles
// as they were. The communication status window is not made either until it is wanted.
TEST_F(MainFormIdle, TheMiddlePagesAreMadeWhenTheirTabsAreFirstChosen)
{
    Start({});
    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    ASSERT_NE(pages, nullptr);
    auto titles = [&] {
        QStringList out;
        for (int i = 0; i < pages->count(); ++i)
            out << pages->tabText(i);
        return out;
    };
    auto made = [&](const char *className) {
        QList<QWidget *> out;
        for (QWidget *w : Form().findChildren<QWidget *>())
            if (w->inherits(className))
                out << w;
        return out;
    };
    const QStringList before = titles();
    const struct {
        const char *title;
        const char *className;
        int mode;
    } cases[] = {{"ControlTab/Title", "TLinksTab", ViewModes::Links},
                 {"SearchTab/Title", "TSearchTab", ViewModes::Search},
                 {"RFRange/Title", "TRfRangeTab", ViewModes::RfRange},
                 {"DeviceCopyTab/Title", "TDevCopyTab", ViewModes::DevCopy}};
    for (const auto &c : cases)
        EXPECT_TRUE(made(c.className).isEmpty()) << c.className;
    EXPECT_TRUE(made("TComDrvStatusForm").isEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        const int index = int(before.indexOf(LngText(QLatin1String(c.title))));
        ASSERT_GE(index, 0);
        pages->setCurrentIndex(index); // what a click on the tab does
        const QList<QWidget *> page = made(c.className);
        ASSERT_EQ(page.size(), 1);
        EXPECT_EQ(pages->widget(index), page[0]);
        EXPECT_EQ(pages->currentWidget(), page[0]);
        EXPECT_EQ(C().Trees.ViewMode, c.mode);
        EXPECT_EQ(titles(), before);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page[0]->isVisible());
        // Back on the first page and again on this one: the same page.
        pages->setCurrentIndex(0);
        EXPECT_EQ(C().Trees.ViewMode, ViewModes::Info);
        pages->setCurrentIndex(index);
        EXPECT_EQ(made(c.className), page);
        EXPECT_EQ(C().Trees.ViewMode, c.mode);
    }
    EXPECT_EQ(static_cast<QWidget *>(Form().RfRangeTab()), made("TRfRangeTab").value(0));
    EXPECT_TRUE(Form().RfRangeTab()->Model().SetUp);
    EXPECT_EQ(static_cast<QWidget *>(Form().DevCopyTab()), made("TDevCopyTab").value(0));
    EXPECT_EQ(static_cast<QWidget *>(Form().LinksTab()), made("TLinksTab").value(0));
    EXPECT_EQ(static_cast<QWidget *>(Form().SearchTab()), made("TSearchTab").value(0));
    Quit();
}

// A large project's message log is mostly never looked at: the program opens the project named on
// its command line and rests with the log's lines still unread, and the communication page's first
// show reads them, every line a row.
TEST_F(MainFormIdle, ALargeProjectsLogIsReadWhenTheLogPageFirstShows)
{
    const QString file = program_.FilePath("logged.k5c");
    constexpr int kLines = 15000; // well over the size from which a file is read in pieces
    Start({});
    for (uint32_t id : {0x201B2Cu, 0x201B2Du, 0x201B2Eu}) {
        TZRF8Element *relay = run_->Kernels().Engine().NewIDProcess(nullptr, int32_t(id), 0, nullptr, -1);
        ASSERT_NE(relay, nullptr);
        relay->ArrayIdent = ElementList::Real;
    }
    for (int i = 0; i < kLines; ++i) {
        std::unique_ptr<TZRF8Message> m(NewZRF8Message(uint32_t(i)));
        m->RAWData = "08010012345628000500C4";
        TAppController::Project()->Log->AddMessage(std::move(m));
    }
    ASSERT_EQ(C().ProjectSaveToFile(file), 1);
    ASSERT_GT(QFileInfo(file).size(), 512 * 1024);
    Quit();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(saved.readAll().contains("<Element "));

    AppSetup.DbgMode = true; // the communication page's tab is offered
    Start({file});
    C().TickCount = 0;
    for (int tick = 0; tick <= 20 && !C().AutoOpenProjectFile.isEmpty(); ++tick)
        Form().RefreshTimerTimer();
    ASSERT_TRUE(C().AutoOpenProjectFile.isEmpty());
    TZRF8MessageLogger *log = TAppController::Project()->Log.get();
    for (int tick = 0; tick < 20; ++tick) {
        Form().RefreshTimerTimer();
        QCoreApplication::processEvents();
    }
    // On a single core the file is read whole, and its log with it.
    EXPECT_EQ(log->HasUnreadText(), TElementReaders::ThreadsFor(kLines) > 1);

    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    ASSERT_NE(pages, nullptr);
    pages->setCurrentWidget(Form().findChild<QWidget *>("KomTab"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(log->HasUnreadText());
    EXPECT_EQ(log->Count(), kLines);
    EXPECT_EQ(Form().CommLogTab()->Model().rowCount(), kLines);
    EXPECT_EQ(Form().CommLogTab()->Model().MessageAt(kLines - 1)->Index, uint32_t(kLines));
    Quit();
}

// Nor are the links, search and communication log pages made with the window. A search started
// elsewhere than on the search page (as the device popup starts one) with logging on, before
// either page was ever made: the project's log keeps every message and the log page, made when
// the communication page is first shown, lists them all with logging shown on; the search page,
// made when its tab is first chosen, lists the devices found, and its add button takes one into
// the project.
TEST_F(MainFormIdle, ASearchBeforeItsPageAndTheLogPageWereMadeReachesThemAndTheProject)
{
    THeldClockScope clock; // before the program, which reads it
    TSimProcess sim;
    sim.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
               "--keys", program_.FilePath("radio.keys").toStdString()});
    ASSERT_FALSE(sim.TcpSetup().isEmpty()) << sim.Printed();
    Start({});
    ASSERT_TRUE(
        WaitFor([&] { return C().AutoOpenProjectFile.isEmpty() && TAppController::Project(); }, kWaitHangGuardMs));
    AppSetup.DbgMode = true; // the communication page is offered
    Form().UpdateControls();
    auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
    ASSERT_NE(pages, nullptr);
    const auto made = [&](const char *className) {
        int n = 0;
        for (QWidget *w : Form().findChildren<QWidget *>())
            n += w->inherits(className);
        return n;
    };
    const char *const lazyPages[] = {"TLinksTab", "TSearchTab", "TCommLogTab"};

    TAppKernels &k = run_->Kernels();
    k.LogEnabled = true;
    k.Kom().SetSetupString(sim.TcpSetup());
    C().ConnectToggle();
    ASSERT_TRUE(WaitFor([&] { return C().LinkOpen(); }, kWaitHangGuardMs));
    // The transceiver in listening mode, as the main window asks it once the link is open: that
    // exchange runs on the program's clock, and held in its middle it would never end.
    ASSERT_TRUE(WaitFor([&] { return k.Kom().IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
    TRF868SnifferKernel &sniffer = k.Sniffer();
    sniffer.SearchInit(-1, -1, 1, 0);
    // The program's clock stands still until the relay has answered: on a loaded machine its
    // answer comes late, and the round's answer window, counted on that clock, stays open for it.
    clock.Clock().Hold();
    ASSERT_GT(sniffer.SearchStart(), 0);
    const auto relayFound = [] { return ProjectElements()->SearchElementID(0x201B2C, ElementList::All, true); };
    ASSERT_TRUE(WaitFor([&] { return relayFound() != nullptr; }, kWaitHangGuardMs));
    clock.Clock().Release();
    ASSERT_TRUE(WaitFor([&] { return !sniffer.SearchRunning(); }, kWaitHangGuardMs));
    TZRF8Element *relay = relayFound();
    ASSERT_NE(relay, nullptr);
    EXPECT_FALSE(relay->IsInArray(ElementList::Real));
    for (const char *c : lazyPages)
        EXPECT_EQ(made(c), 0) << c;

    // The log page, over the project's log from its first message.
    TZRF8MessageLogger *log = TAppController::Project()->Log.get();
    ASSERT_GT(log->Count(), 0);
    pages->setCurrentWidget(Form().findChild<QWidget *>("KomTab"));
    EXPECT_EQ(C().Trees.ViewMode, ViewModes::CommLog);
    ASSERT_EQ(made("TCommLogTab"), 1);
    TCommLogTab *logPage = Form().CommLogTab();
    EXPECT_TRUE(logPage->isVisible());
    EXPECT_EQ(logPage->Model().Log(), log);
    EXPECT_TRUE(WaitFor([&] { return logPage->Model().rowCount() == log->Count(); }, kWaitHangGuardMs))
        << logPage->Model().rowCount() << " of " << log->Count();
    EXPECT_TRUE(logPage->findChild<QPushButton *>("LogButton")->isChecked());
    EXPECT_EQ(Form().findChild<QTabWidget *>("KomPageControl")->currentWidget(), logPage);

    // The search page, over what the search found.
    const int searchIndex = [&] {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == LngText("SearchTab/Title"))
                return i;
        return -1;
    }();
    ASSERT_GE(searchIndex, 0);
    pages->setCurrentIndex(searchIndex);
    ASSERT_EQ(made("TSearchTab"), 1);
    TSearchTab *searchPage = Form().SearchTab();
    EXPECT_EQ(pages->currentWidget(), searchPage);
    EXPECT_EQ(C().Trees.ViewMode, ViewModes::Search);
    const TTreeNode *found = C().Trees.SearchTreeSetup.SearchNodeByEIO(relay, false);
    ASSERT_NE(found, nullptr);
    QTreeView *view = searchPage->TreeView();
    EXPECT_TRUE(view->isVisible());
    view->setCurrentIndex(searchPage->GridModel()->IndexOf(found, 0));
    Form().RefreshTimerTimer();
    auto *add = searchPage->findChild<QToolButton *>("SearchTreeToolAddBtn");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    EXPECT_TRUE(WaitFor([&] { return relay->IsInArray(ElementList::Real); }, kWaitHangGuardMs));
    EXPECT_EQ(made("TLinksTab"), 0);
    prompt_.Queue(TPromptAnswer::No); // the project is not saved
    Quit();
}

// The program connected to corvane-sim (its example building on air, a time tick every 100 ms)
// and then not: once it has settled, the refresh tick and the element pass rest, the message
// layer's and the engine's ticks are stopped, and the driver thread runs a cycle only for what
// the transceiver sends (two per frame: the frame, then its acknowledgement), not every 5 ms;
// with the link closed the communication kernel's step stops and the thread sleeps. A key press
// and a device's changed state bring the timers back to their 100 ms at once.
TEST_F(MainFormIdle, AtRestTheTimersAndTheDriverThreadWaitForWork)
{
    TSimProcess sim;
    sim.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml"});
    ASSERT_FALSE(sim.TcpSetup().isEmpty()) << sim.Printed();
    Start({});
    ASSERT_TRUE(
        WaitFor([&] { return C().AutoOpenProjectFile.isEmpty() && TAppController::Project(); }, kWaitHangGuardMs));
    TAppKernels &k = run_->Kernels();
    TZRF8Element *relay = k.Engine().NewIDProcess(nullptr, 0x201B2C, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;
    const auto resting = [&] {
        return Form().RefreshTimer->isActive() && Form().RefreshTimer->interval() > 100 && k.PassResting() &&
               !k.Sniffer().TimerActive() && !k.Engine().TimerActive();
    };
    const auto cyclesIn = [&](int ms) {
        const uint32_t c0 = k.Kom().Thread()->Cycles();
        WaitFor([] { return false; }, ms);
        return k.Kom().Thread()->Cycles() - c0;
    };

    k.Kom().SetSetupString(sim.TcpSetup());
    C().ConnectToggle();
    ASSERT_TRUE(WaitFor([&] { return C().LinkOpen(); }, kWaitHangGuardMs));
    ASSERT_TRUE(WaitFor(resting, kWaitHangGuardMs));
    EXPECT_LT(cyclesIn(1000), 60u);
    EXPECT_TRUE(C().LinkOpen());

    // A key press anywhere in the program: the refresh timer and the element pass leave their rest.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(&Form(), &press);
    EXPECT_EQ(Form().RefreshTimer->interval(), 100);
    EXPECT_FALSE(k.PassResting());
    ASSERT_TRUE(WaitFor(resting, kWaitHangGuardMs));
    // A device's state changed: the element pass and the refresh tick look at once.
    relay->ZmenaZobrazeni = true;
    ASSERT_TRUE(WaitFor([&] { return !k.PassResting() && Form().RefreshTimer->interval() == 100; }, kWaitHangGuardMs));

    C().ConnectToggle();
    ASSERT_TRUE(WaitFor([&] { return !C().LinkOpen() && !k.Kom().Busy(); }, kWaitHangGuardMs));
    ASSERT_TRUE(WaitFor(resting, kWaitHangGuardMs));
    EXPECT_EQ(k.Kom().TickDueMs(), -1);
    EXPECT_FALSE(k.Kom().TimerActive());
    EXPECT_EQ(k.Kom().Thread()->GetThreadState(), TRF868ComDrvThread::stIdle);
    EXPECT_LE(cyclesIn(500), 1u);
    Quit();
}

// Connected, the status bar's clock shows a new time every second for as long as the link is
// open: its field keeps its size, so the status bar is not laid out again and its panels' texts
// are not measured anew at each second. The field holds its widest texts whole.
TEST_F(MainFormIdle, TheConnectionClockTicksWithoutLayingOutTheStatusBar)
{
    TSimProcess sim;
    sim.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml"});
    ASSERT_FALSE(sim.TcpSetup().isEmpty()) << sim.Printed();
    Start({});
    ASSERT_TRUE(
        WaitFor([&] { return C().AutoOpenProjectFile.isEmpty() && TAppController::Project(); }, kWaitHangGuardMs));
    TAppKernels &k = run_->Kernels();
    k.Kom().SetSetupString(sim.TcpSetup());
    C().ConnectToggle();
    ASSERT_TRUE(WaitFor([&] { return C().LinkOpen(); }, kWaitHangGuardMs));
    QLabel *clock = Form().StatusPanel(1);
    auto *bar = Form().findChild<QStatusBar *>(QStringLiteral("StatusBar"));
    ASSERT_NE(bar, nullptr);
    Form().RefreshTimerTimer();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const auto whole = [&](const QString &text) {
        return clock->fontMetrics().horizontalAdvance(text) <= clock->contentsRect().width();
    };
    EXPECT_TRUE(whole(QStringLiteral("100:00:00 (2)")));

    TEventCounter layouts(bar, {QEvent::LayoutRequest});
    TEventCounter resizes(clock, {QEvent::Resize});
    QStringList times;
    for (int second = 0; second < 10; ++second) {
        // A second of the link passes.
        k.StartTime -= 1.0 / 86400.0;
        Form().RefreshTimerTimer();
        QCoreApplication::processEvents();
        times << clock->text();
    }
    EXPECT_EQ(times.removeDuplicates(), 0) << times.join(' ').toStdString();
    EXPECT_EQ(layouts.count, 0);
    EXPECT_EQ(resizes.count, 0);

    C().ConnectToggle();
    ASSERT_TRUE(WaitFor([&] { return !C().LinkOpen() && !k.Kom().Busy(); }, kWaitHangGuardMs));
    Form().RefreshTimerTimer();
    EXPECT_EQ(clock->text(), LngText("StatusBar/Disconnected"));
    EXPECT_TRUE(whole(clock->text()));
    Quit();
}

// While the element pass works toward a device out of reach (it waits for answers that never
// come, for many minutes over a large project's devices), the window shows the work with a busy
// bar that moves a few times a second: a person sees no more in a bar repainted at the display's
// rate, and the window thread would wake for it hundreds of times a second.
TEST_F(MainFormIdle, WorkTowardADeviceOutOfReachRepaintsTheBusyBarAFewTimesASecond)
{
    TSimProcess sim;
    sim.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml"});
    ASSERT_FALSE(sim.TcpSetup().isEmpty()) << sim.Printed();
    Start({});
    ASSERT_TRUE(
        WaitFor([&] { return C().AutoOpenProjectFile.isEmpty() && TAppController::Project(); }, kWaitHangGuardMs));
    TAppKernels &k = run_->Kernels();
    // Relay modules that are not on air: the engine gives each up after a few seconds.
    for (int32_t id : {0x201B71, 0x201B72, 0x201B73}) {
        TZRF8Element *absent = k.Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        ASSERT_NE(absent, nullptr);
        absent->ArrayIdent = ElementList::Real;
    }
    // Wide enough for the work panel to stand on the tool bar, not in its overflow.
    Form().resize(1300, 700);
    k.Kom().SetSetupString(sim.TcpSetup());
    C().ConnectToggle();
    ASSERT_TRUE(WaitFor([&] { return C().LinkOpen(); }, kWaitHangGuardMs));
    ASSERT_GT(k.ReadAll(), 0);

    auto *busy = Form().findChild<TBusyBar *>(QStringLiteral("WorkProgress"));
    ASSERT_NE(busy, nullptr);
    ASSERT_TRUE(WaitFor([&] { return busy->isVisible(); }, kWaitHangGuardMs));
    {
        // The bar moves.
        TEventCounter moves(busy, {QEvent::Paint});
        ASSERT_TRUE(WaitFor([&] { return moves.count >= 2; }, kWaitHangGuardMs));
    }

    // Watched over steps of the bar's own timer, not over the wall clock: the bar paints once a
    // step (a step every TBusyBar::kStepMs, a few a second), never at the display's rate.
    TEventCounter paints(busy, {QEvent::Paint});
    const int first = busy->Step();
    constexpr int kSteps = 4;
    ASSERT_TRUE(WaitFor([&] { return busy->Step() - first >= kSteps; }, kWaitHangGuardMs));
    const int steps = busy->Step() - first;
    // Still working toward the devices.
    EXPECT_TRUE(busy->isVisible());
    EXPECT_TRUE(C().WorkActive);
    EXPECT_GE(TBusyBar::kStepMs, 200);
    EXPECT_LE(paints.count, steps + 1) << paints.count << " paints in " << steps << " steps";
    Quit();
}

} // namespace
