// The fixture of the window tests that run against a simulated building through the program's
// real kernels and command engine: the program's data installed, English texts, the tests'
// radio keys, the simulator started on the building (as its own process, or inside the test with
// InProcess() when a test makes its devices act), the kernels and controller made as the program
// makes them, connected over TCP; helpers to read devices, write what changed and start the
// program again.
#pragma once

#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/HeldClock.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A control of a window by its name; a missing one fails the test.
template <typename T>
T *W(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// The device's base, names, link table and configuration memories and its channels'
// configurations are as the device has them (read, nothing waiting).
inline bool DeviceMemoriesRead(const TZRF8Element *e)
{
    if (e->MemBase.State != MemState::Read || e->MemOBJName.State != MemState::Read)
        return false;
    for (const TZRF8Mem *m : {&e->MemTx, &e->MemConfig})
        if (m->Length > 0 && m->State != MemState::Read)
            return false;
    for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        if (o->MemConfigState != MemState::Read)
            return false;
    return true;
}

class TSimWindowTest : public ::testing::Test {
protected:
    // building: the simulator's building file.
    explicit TSimWindowTest(std::string building) : building_(std::move(building)) {}

    void SetUp() override
    {
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        const QString keys = program_.InstallRadioKeys();
        ASSERT_FALSE(keys.isEmpty());
        if (InProcess()) {
            sim::SimOptions o;
            o.pty = false;
            inproc_ = std::make_unique<sim::SimTransceiver>(o);
            std::string error;
            ASSERT_TRUE(inproc_->Start(&error)) << error;
            air_ = std::make_unique<sim::SimAir>(*inproc_);
            sim::Building building;
            ASSERT_TRUE(sim::LoadBuilding(building_, building, &error)) << error;
            sim::Populate(*air_, building);
            const auto m =
                QRegularExpression(QStringLiteral(":(\\d+)")).match(QString::fromStdString(inproc_->TcpSetupString()));
            dialogs_.port = m.hasMatch() ? m.captured(1) : QString();
        } else {
            sim_.Start(
                {FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", building_, "--keys", keys.toStdString()});
            dialogs_.port = sim_.TcpPort();
        }
        ASSERT_FALSE(dialogs_.port.isEmpty()) << sim_.Printed();
        if (WaitsForLateReplies())
            clock_ = std::make_unique<THeldClockScope>();
        StartProgram();
    }
    void TearDown() override
    {
        StopProgram();
        clock_.reset();
        air_.reset();
        inproc_.reset();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
    }
    // True: the simulator runs inside the test, and Air() reaches its devices.
    virtual bool InProcess() const { return false; }
    // True: Pump holds the program's clock while a command waits for its reply, so a reply a
    // loaded machine delays is waited for rather than taken for a lost one (whose command then
    // goes again or is given up). Not for tests of a device that does not answer.
    virtual bool WaitsForLateReplies() const { return false; }
    sim::SimAir *Air() { return air_.get(); }

    // The program as it starts: its kernels and controller, no port open yet.
    void StartProgram()
    {
        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
    }
    void StopProgram()
    {
        c_.reset();
        k_.reset();
    }
    // The program's timers, as the main window runs them, until pred holds or ms passed.
    template <typename P>
    bool Pump(P pred, int ms)
    {
        if (!clock_)
            return PumpProgram(*k_, *c_, pred, ms);
        const bool held = PumpProgram(
            *k_, *c_,
            [&] {
                if (k_->Engine().LastCMDReplyTime > 0)
                    clock_->Clock().Hold();
                else
                    clock_->Clock().Release();
                return pred();
            },
            ms);
        clock_->Clock().Release();
        return held;
    }
    // The same, with the window's state poll run each time, as its own timer would.
    template <typename F, typename P>
    bool PumpWindow(F &form, P pred, int ms)
    {
        return Pump(
            [&] {
                form.ObjReadTimerTimer();
                return pred();
            },
            ms);
    }
    // Nothing of the device is waiting: the engine is idle and its base, names, link table and
    // configuration memories and its channels' configurations are as the device has them.
    virtual bool Settled(const TZRF8Element *e) const { return !k_->Engine().GetLastPrvek() && DeviceMemoriesRead(e); }
    // Connects (when not yet) and reads the devices as the program's Read all does; empty when a
    // device could not be made or read.
    std::vector<TZRF8Element *> ConnectAndRead(std::initializer_list<int32_t> ids)
    {
        if (!c_->Connected()) {
            EXPECT_EQ(c_->CommSetup(), 1);
            EXPECT_GT(c_->ConnectToggle(), 0);
            EXPECT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
        }
        std::vector<TZRF8Element *> devices;
        for (int32_t id : ids) {
            TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
            if (!e)
                return {};
            e->ArrayIdent = ElementList::Real;
            devices.push_back(e);
        }
        prompt_.Queue(TPromptAnswer::Yes);
        EXPECT_GE(c_->ReadAll(), int32_t(devices.size()));
        const bool read = Pump([&] { return AllSettled(devices); }, 60000);
        for (const TZRF8Element *e : devices)
            EXPECT_TRUE(read) << std::hex << e->ID << std::dec << ": " << e->MemBase.State << " " << e->MemOBJName.State
                              << " " << e->MemTx.State << " " << e->MemConfig.State;
        return read ? devices : std::vector<TZRF8Element *>{};
    }
    TZRF8Element *ConnectAndRead(int32_t id)
    {
        const std::vector<TZRF8Element *> d = ConnectAndRead({id});
        return d.empty() ? nullptr : d.front();
    }
    // Reads the configurations of the device's first count channels again from the device.
    bool ReadChannelConfigs(TZRF8Element *e, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            e->ObjectOfIndex(i)->MemConfigState = MemState::ReadRequested;
        return Pump(
            [&] {
                for (int32_t i = 0; i < count; ++i)
                    if (e->ObjectOfIndex(i)->MemConfigState != MemState::Read)
                        return false;
                return true;
            },
            kWaitHangGuardMs);
    }
    // Writes what changed in the project and waits until the devices are settled again.
    bool WriteAndWait(const std::vector<TZRF8Element *> &devices)
    {
        if (c_->WriteChanges() < 1)
            return false;
        return Pump([&] { return AllSettled(devices); }, kWaitHangGuardMs);
    }
    bool WriteAndWait(TZRF8Element *e) { return WriteAndWait(std::vector<TZRF8Element *>{e}); }
    // Writes what changed in the device, starts the program again and reads the device anew: the
    // device as the new program knows it, or null (the test failed) when a step failed.
    TZRF8Element *WriteRestartAndRead(TZRF8Element *e, int32_t id)
    {
        if (!WriteAndWait(e)) {
            ADD_FAILURE() << "the device was not written";
            return nullptr;
        }
        StopProgram();
        StartProgram();
        return ConnectAndRead(id);
    }
    // The link to the radio interface goes as an installer meets it: the simulated transceiver
    // stops (in the test, or its process), and its connection with it. True once the program has
    // taken the loss.
    bool CutLink()
    {
        if (inproc_)
            inproc_->Stop();
        else
            sim_.Stop();
        return Pump([&] { return !c_->Connected(); }, kWaitHangGuardMs);
    }
    // The device's link record at the address of its link table; null when there is none.
    static TZRF8TxRec *LinkAt(const TZRF8Element *e, int32_t addr)
    {
        for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
            if (r->Adresa == addr)
                return r;
        return nullptr;
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TSimTcpDialogs dialogs_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;

private:
    bool AllSettled(const std::vector<TZRF8Element *> &d) const
    {
        return std::all_of(d.begin(), d.end(), [this](const TZRF8Element *e) { return Settled(e); });
    }

    std::string building_;
    std::unique_ptr<THeldClockScope> clock_; // made before the kernels, which read it
    std::unique_ptr<sim::SimTransceiver> inproc_;
    std::unique_ptr<sim::SimAir> air_;
};
