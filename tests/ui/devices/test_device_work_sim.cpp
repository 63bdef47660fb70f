// Work a window leaves for a device reaches it without any other nudge: the program's pass over
// the devices rests while no device has work, and a command or read that a window's model leaves
// brings it back, so that the command engine carries the work out at once. Against corvane-sim,
// through the program's kernels with their own timers; the windows are the DALI configuration
// window's machine and the newer dimmer setup window's model.
#include "devices/dali/DaliSearch.h"
#include "devices/dimmers/DimmSetup2Model.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/Object.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kDaliDimmer = 0x3A1234;

class DeviceWorkSim : public TSimWindowTest {
protected:
    DeviceWorkSim() : TSimWindowTest(FENDRAL_FIXTURES "/dali_building.xml") {}
    // The dimmer in the project, the link open.
    TZRF8Element *Connect()
    {
        EXPECT_EQ(c_->CommSetup(), 1);
        EXPECT_GT(c_->ConnectToggle(), 0);
        EXPECT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, kDaliDimmer, 0, nullptr, -1);
        if (e) {
            e->ArrayIdent = ElementList::Real;
            e->CMDIMode = CMDIModes::Normal;
        }
        return e;
    }
    // No session and the pass found no work at its last walk.
    bool Quiet() const { return !k_->Engine().GetLastPrvek(); }
};

// A window over the dimmer: opened, then leaving its work (the object that carries it).
struct TWindow {
    virtual ~TWindow() = default;
    virtual TZRF8Object *Leave() = 0;
};

struct TDaliWindow : TWindow {
    explicit TDaliWindow(TZRF8Element *e) : machine(e, true) {}
    TZRF8Object *Leave() override { return machine.SendDaliCmd(0x410000, true) ? machine.DaliACObject : nullptr; }
    TDALISEARCH machine;
};

struct TDimmerWindow : TWindow {
    explicit TDimmerWindow(TZRF8Element *e) : e_(e), model(e, true, 0, false) {}
    TZRF8Object *Leave() override { return model.Control().SendLevel(0, 100) ? e_->ObjectOfIndex(0) : nullptr; }
    TZRF8Element *e_;
    TDimmSetup2Model model;
};

struct TCase {
    const char *window;
    std::function<std::unique_ptr<TWindow>(TZRF8Element *)> open;
};

const TCase kWindows[] = {
    {"DALI configuration window: the lock command to the driver",
     [](TZRF8Element *e) { return std::unique_ptr<TWindow>(new TDaliWindow(e)); }},
    {"newer dimmer setup window: a level command to channel 1",
     [](TZRF8Element *e) { return std::unique_ptr<TWindow>(new TDimmerWindow(e)); }},
};

// The pass has walked the devices and found no work: at its next steps it does not walk them
// again unless something changed. Work a window leaves makes the very next step walk and log in.
TEST_F(DeviceWorkSim, TheNextPassStepTakesTheDeviceAWindowLeftWorkFor)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    for (const TCase &w : kWindows) {
        SCOPED_TRACE(w.window);
        const std::unique_ptr<TWindow> window = w.open(e);
        ASSERT_TRUE(Pump([&] { return Quiet(); }, kWaitHangGuardMs));
        for (int i = 0; i < 3; ++i)
            k_->ElementsProcessTimerTimer(); // walks that find nothing to do, then rest
        ASSERT_EQ(k_->Engine().GetLastPrvek(), nullptr);
        TZRF8Object *o = window->Leave();
        ASSERT_NE(o, nullptr);
        k_->ElementsProcessTimerTimer();
        EXPECT_EQ(k_->Engine().GetLastPrvek(), e);
        EXPECT_TRUE(Pump([&] { return o->CMD.empty() && o->MemStateState == MemState::Read; }, kWaitHangGuardMs));
    }
}

// With the program's own timers: once the pass rests (its timer at ten seconds), a window's work
// brings it back at once, and the work is carried out with nothing else done meanwhile.
TEST_F(DeviceWorkSim, AWindowsWorkWakesTheRestingPass)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    k_->StartTimers(true);
    for (const TCase &w : kWindows) {
        SCOPED_TRACE(w.window);
        const std::unique_ptr<TWindow> window = w.open(e);
        ASSERT_TRUE(WaitFor([&] { return Quiet() && k_->PassResting(); }, kWaitHangGuardMs));
        TZRF8Object *o = window->Leave();
        ASSERT_NE(o, nullptr);
        QCoreApplication::processEvents(); // what was posted: no timer has run
        EXPECT_FALSE(k_->PassResting());
        EXPECT_TRUE(WaitFor([&] { return o->CMD.empty() && o->MemStateState == MemState::Read; }, kWaitHangGuardMs));
    }
    k_->StopTimers();
}

} // namespace
