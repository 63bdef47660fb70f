// Windows listening to the kernels and the open project through the signal objects that the
// start-up's kernels install: any number of windows hear an event, and a window that has been
// destroyed hears nothing more (no call into freed memory; this suite also runs under ASan).
#include "tests/support/AppFixtures.h"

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
