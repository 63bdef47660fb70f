// Windows listening to the kernels and the open project through the signal objects that the
// start-up's kernels install: any number of windows hear an event, and a window that has been
// destroyed hears nothing more (no call into freed memory; this suite also runs under ASan).
// The program's own run (TAppRun, as main() starts it) shows the same with its real windows: two
// communication status windows on the kernel's status monitor, the kernel's own signal still
// firing while the status window is open, and the main window following the project's change
// of hands.
#include "app/ui/AppRun.h"
#include "app/ui/CommStatusForm.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/TreeSetup.h"
#include "trees/ui/TreeViewModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kRelay = 0x201B2C;

// A window that follows the engine and the project.
class TListenerWindow : public QWidget {
public:
    TListenerWindow(TAppKernels &k)
    {
        QObject::connect(&k.EngineSignals(), &TEngineSignals::changed, this, &TListenerWindow::EngineChanged);
        QObject::connect(&k.ProjectSignals(), &TProjectSignals::changed, this, &TListenerWindow::ProjectChanged);
    }
    void EngineChanged(int32_t type, TZRF8Element *e)
    {
        engine.push_back(type);
        elements.push_back(e);
    }
    void ProjectChanged(int32_t id) { project.push_back(id); }

    std::vector<int32_t> engine, project;
    std::vector<TZRF8Element *> elements;
};

using WindowSignals = TAppKernelsTest;

} // namespace

TEST_F(WindowSignals, ADestroyedWindowIsDisconnectedAndTheOtherStillHears)
{
    auto *first = new TListenerWindow(*k_);
    auto second = std::make_unique<TListenerWindow>(*k_);
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);

    // Both windows hear the engine log in to the device that joins the project, and the
    // project's change.
    k_->ElementAddToProject(relay);
    for (TListenerWindow *w : {first, second.get()}) {
        EXPECT_EQ(w->engine, std::vector<int32_t>{KernelChange::Session});
        EXPECT_EQ(w->elements, std::vector<TZRF8Element *>{relay});
        EXPECT_EQ(w->project, std::vector<int32_t>{kRelay});
    }

    // One window closes; the next events come through the kernels' own events.
    QPointer<TListenerWindow> gone(first);
    delete first;
    ASSERT_TRUE(gone.isNull());
    k_->Engine().ClearLastPrvek(stCMDIOff); // the session ends
    TZRF8ProjectFile::GetMainProject()->SendDataChange(relay);
    EXPECT_EQ(second->engine, (std::vector<int32_t>{KernelChange::Session, KernelChange::Session}));
    EXPECT_EQ(second->project, (std::vector<int32_t>{kRelay, kRelay}));
    EXPECT_FALSE(TZRF8ProjectFile::GetMainProject()->iSaved);
}

TEST_F(WindowSignals, WindowsMayOutliveTheKernels)
{
    // A window still open when the kernels go: the signal objects go first, and the window
    // neither hears the teardown nor holds anything that points into it.
    auto window = std::make_unique<TListenerWindow>(*k_);
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    k_->ElementAddToProject(relay);
    const auto heard = window->engine.size();
    k_.reset();
    TZRF8ProjectFile::SendMessageDataChange(nullptr); // nobody takes it any more
    EXPECT_EQ(window->engine.size(), heard);
    EXPECT_EQ(window->project, std::vector<int32_t>{kRelay});
}

namespace {

// Whether a tree model shows a node of the item (compared by address only: the item may be gone).
bool Shows(const TTreeViewModel &m, const TEIOClass *item, const QModelIndex &parent = QModelIndex())
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        const TTreeNode *n = m.Node(i);
        if ((n && n->Data == item) || Shows(m, item, i))
            return true;
    }
    return false;
}

// The program as main() starts it (no link open), offscreen.
class ProgramWindowSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        run_ = std::make_unique<TAppRun>(QStringList(), QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        run_->Form().show();
    }
    void TearDown() override
    {
        if (run_)
            run_->Form().close();
        run_.reset();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
    }
    TAppKernels &K() { return run_->Kernels(); }
    TRF868ComKernel &Kom() { return run_->Kernels().Kom(); }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<TAppRun> run_;
};

} // namespace

TEST_F(ProgramWindowSignals, TwoStatusWindowsFollowTheKernelAndTheOneLeftStillHearsWhenOneCloses)
{
    // The main window's own status window and a second one on the same kernel signal.
    TComDrvStatusForm *own = run_->Form().StatusForm();
    ASSERT_NE(own, nullptr);
    auto *second = new TComDrvStatusForm(K().KomSignals(), &run_->Form());
    second->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TComDrvStatusForm> secondAlive(second);

    // The kernel wants its status shown: at its next step both windows come up with its values.
    Kom().ComDrvStatusVisible = true;
    Kom().MonitorPeriod = 1234;
    Kom().ProcessTimer(10);
    for (TComDrvStatusForm *w : {own, second}) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->Value(QStringLiteral("Drv-MonitorPeriod")), QStringLiteral("1234"));
    }

    // The second one is closed (and so destroyed); the main window's one still follows.
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(secondAlive.isNull());
    Kom().MonitorPeriod = 4321;
    Kom().ProcessTimer(10);
    EXPECT_TRUE(own->isVisible());
    EXPECT_EQ(own->Value(QStringLiteral("Drv-MonitorPeriod")), QStringLiteral("4321"));
}

TEST_F(ProgramWindowSignals, TheStatusMonitorSignalStillFiresWithTheStatusWindowOpen)
{
    // Anything that follows the kernel's status monitor besides the status window (a second
    // window, a tool) hears it while the window is open, and after it was closed.
    int monitor = 0;
    QObject tool;
    QObject::connect(&K().KomSignals(), &TComKernelSignals::statusMonitor, &tool, [&] { ++monitor; });
    Kom().ComDrvStatusVisible = true;
    Kom().ProcessTimer(10);
    TComDrvStatusForm *form = run_->Form().StatusForm();
    ASSERT_TRUE(form->isVisible());
    const int heard = monitor;
    EXPECT_GT(heard, 0);
    Kom().ProcessTimer(10);
    EXPECT_GT(monitor, heard);

    // OK hides it at the next step; the signal goes on.
    Kom().ComDrvStatusVisible = false;
    Kom().ProcessTimer(10);
    EXPECT_FALSE(form->isVisible());
    const int hidden = monitor;
    Kom().ProcessTimer(10);
    EXPECT_GT(monitor, hidden);
}

TEST_F(ProgramWindowSignals, TheMainWindowFollowsTheProjectChangingHands)
{
    // A device in the open project, shown by the main window's project tree.
    TZRF8Element *relay = K().Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    K().ElementAddToProject(relay);
    run_->Form().RefreshTimerTimer();
    const TEIOClass *shown = relay;
    const TTreeViewModel &tree = *run_->Form().TreeModel(0);
    ASSERT_TRUE(Shows(tree, shown));

    // A new project: the old one is told closing while still whole, then closed, then the new
    // one opened; the main window has let go of the old devices by then.
    std::vector<QString> steps;
    TZRF8ProjectFile *old = TZRF8ProjectFile::GetMainProject();
    QObject::connect(&K().ProjectSignals(), &TProjectSignals::closing, [&](TZRF8ProjectFile *p) {
        EXPECT_EQ(p, old);
        EXPECT_EQ(p->Elements->SearchElementID(kRelay, ElementList::All, true), relay);
        steps.push_back(QStringLiteral("closing"));
    });
    QObject::connect(&K().ProjectSignals(), &TProjectSignals::closed, [&] {
        EXPECT_EQ(TZRF8ProjectFile::GetMainProject(), nullptr);
        steps.push_back(QStringLiteral("closed"));
    });
    QObject::connect(&K().ProjectSignals(), &TProjectSignals::opened, [&](TZRF8ProjectFile *p) {
        EXPECT_EQ(p, TZRF8ProjectFile::GetMainProject());
        // The main window heard it first (it connected at its construction).
        EXPECT_FALSE(Shows(tree, shown));
        steps.push_back(QStringLiteral("opened"));
    });
    TZRF8ProjectFile::GetMainProject()->iSaved = true; // nothing to ask about
    ASSERT_EQ(run_->Controller().New(), 1);
    EXPECT_EQ(steps, (std::vector<QString>{"closing", "closed", "opened"}));
}
