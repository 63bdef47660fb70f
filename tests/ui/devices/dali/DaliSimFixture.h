// The DALI tests against corvane-sim: the simulated-building fixture on a DALI building, with the
// device as the command engine finds it on the air (a real device in normal command mode, nothing
// of it read yet), the state bytes of one of its objects read (the controller object's carry the
// driver's version and features), and a machine's steps, each carried out by the program.
#pragma once

#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/Object.h"
#include "tests/support/SimWindowFixture.h"

#include <cstdint>
#include <string>

class TDaliSimTest : public TSimWindowTest {
protected:
    // building: a building file of the test fixtures.
    explicit TDaliSimTest(const char *building) : TSimWindowTest(std::string(FENDRAL_FIXTURES "/") + building) {}

    // Connected (the program's communication set up and opened) and the device found.
    TZRF8Element *ConnectDevice(int32_t id)
    {
        EXPECT_EQ(c_->CommSetup(), 1);
        EXPECT_GT(c_->ConnectToggle(), 0);
        EXPECT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        if (e) {
            e->ArrayIdent = ElementList::Real;
            e->CMDIMode = CMDIModes::Normal;
        }
        return e;
    }
    // The state bytes of the device's object of that index read, the engine done with it.
    bool ReadObjectState(TZRF8Element *e, int32_t index)
    {
        TZRF8Object *o = e->ObjectOfIndex(index);
        o->MemStateState = MemState::ReadRequested;
        return Pump([&] { return !k_->Engine().GetLastPrvek() && o->MemStateState == MemState::Read; },
                    kWaitHangGuardMs);
    }
    // What the program left in the object's command buffer carried out and the object's state
    // read since; with nothing left to carry out, the program runs for idleMs.
    void CarryOut(TZRF8Object *o, int idleMs)
    {
        if (!o->CMD.empty() || o->MemStateState != MemState::Read)
            Pump([&] { return o->CMD.empty() && o->MemStateState == MemState::Read; }, 10000);
        else
            Pump([] { return false; }, idleMs);
    }
    // step taken until pred holds, at most maxSteps times.
    template <typename S, typename P>
    static bool StepUntil(S step, P pred, int maxSteps)
    {
        for (int i = 0; i < maxSteps; ++i) {
            if (pred())
                return true;
            step();
        }
        return pred();
    }
};
