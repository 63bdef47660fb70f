// A setup window's OK end to end, without the window: the setup editing model edits a device
// read from corvane-sim, its OK writes the shadows into the element, the program's "write
// changes" carries them to the simulated device through the real kernels and command engine,
// and a fresh read brings the same bytes back from the device.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "base/AppPaths.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devconfig/ElementSetup.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/RelaySetupModel.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The two-channel relay of the example building: a base memory of 32 bytes, so the setup bytes
// it has are 27-31.
constexpr int32_t kRelay2 = 0x201B2C;

class ElementSetupE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);

        const QString keys = program_.InstallRadioKeys();
        ASSERT_FALSE(keys.isEmpty());
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building",
                    FENDRAL_SOURCE_DIR "/tests/sim/building.xml", "--keys", keys.toStdString()});
        dialogs_.port = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.port.isEmpty()) << sim_.Printed();

        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
    }
    void TearDown() override
    {
        c_.reset();
        k_.reset();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
    }

    // The program's timers, as the main window runs them, until pred holds or the deadline passes.
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    // Read all (the user answers yes) and wait until the relay's base and names memories are in.
    bool ReadAll(TZRF8Element *relay)
    {
        prompt_.Queue(TPromptAnswer::Yes);
        if (c_->ReadAll() != 1)
            return false;
        return Pump(
            [&] {
                return !k_->Engine().GetLastPrvek() && relay->MemOBJName.State == MemState::Read &&
                       relay->MemBase.State == MemState::Read;
            },
            60000);
    }

    // Connects to the simulator, takes the relay module into the project and reads it.
    void ConnectAndReadRelay(TZRF8Element *&relay)
    {
        ASSERT_EQ(c_->CommSetup(), 1);
        ASSERT_GT(c_->ConnectToggle(), 0);
        ASSERT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
        relay = k_->Engine().NewIDProcess(nullptr, kRelay2, 0, nullptr, -1);
        ASSERT_NE(relay, nullptr);
        relay->ArrayIdent = ElementList::Real;
        ASSERT_TRUE(ReadAll(relay));
    }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TSimTcpDialogs dialogs_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
};

TEST_F(ElementSetupE2E, OkBytesReachTheDeviceAndReadBack)
{
    TZRF8Element *relay = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectAndReadRelay(relay));
    ASSERT_EQ(relay->MemBase.Mem.size(), 32u);
    ASSERT_EQ(relay->MemBase.Mem[27], 0x45); // as it left the factory: answers a search, manual use allowed
    const TBytes readOnly(relay->MemBase.Mem.begin(), relay->MemBase.Mem.begin() + 27);

    {
        // The window: shadows from the element, the user's choices, OK.
        TZRF8ElementSetup s;
        s.SetElementExt(relay, true, -1);
        EXPECT_EQ(s.ShadowNameOf(-1), QStringLiteral("Kuchyň"));
        s.BaseEnCombo(BaseEnTag::SearchMode, 1);    // invisible
        s.BaseEnCheck(BaseEnTag::ManProg, false);   // no manual programming
        s.BaseEnCheck(BaseEnTag::ManControl, true); // manual control allowed
        s.RetrActiveClick(true);                    // repeats ...
        s.RetrComboChoose(RetrItemValue(1, 1));     // ... in group 1 as its second repeater
        s.SetBM38Wizart(0x55);                      // the device has no byte 38
        s.SetShadowName(-1, QStringLiteral("Spíž"));
        ASSERT_EQ(s.ApplyShadow(), SetupApply::Ok);
    }
    EXPECT_EQ(relay->MemBase.State, MemState::Changed);
    EXPECT_EQ(relay->MemOBJName.State, MemState::Changed);
    const TBytes written{0x89, 0x00, 0x42, 0x00, 0x2A};
    EXPECT_EQ(TBytes(relay->MemBase.Mem.begin() + 27, relay->MemBase.Mem.end()), written);

    // "Write changes" carries both memories to the device.
    ASSERT_EQ(c_->WriteChanges(), 1);
    ASSERT_TRUE(Pump(
        [&] {
            return !k_->Engine().GetLastPrvek() && relay->MemBase.State == MemState::Read &&
                   relay->MemOBJName.State == MemState::Read;
        },
        kWaitHangGuardMs))
        << relay->MemBase.State << " " << relay->MemOBJName.State;

    // Forget what the program holds, and read the device again.
    std::fill(relay->MemBase.Mem.begin(), relay->MemBase.Mem.end(), uint8_t(0));
    std::fill(relay->MemOBJName.Mem.begin(), relay->MemOBJName.Mem.end(), uint8_t(0));
    ASSERT_TRUE(ReadAll(relay));
    EXPECT_EQ(TBytes(relay->MemBase.Mem.begin() + 27, relay->MemBase.Mem.end()), written);
    EXPECT_EQ(TBytes(relay->MemBase.Mem.begin(), relay->MemBase.Mem.begin() + 27), readOnly);
    EXPECT_EQ(relay->Nazev(-1, false), QStringLiteral("Spíž"));
}

// "Keep the state after a power loss" is bit 5 of an output's configuration byte: switched on
// and then off again in the relay module's window, it reaches the device and reads back with
// that bit alone changed. Every other bit of the byte stays as the device had it: set (output 1,
// as an installer left it: enabled, watchdog type 3 and the bits the window does not show) and
// clear (output 2, as it left the factory).
TEST_F(ElementSetupE2E, KeepingTheStateAfterAPowerLossChangesItsBitAlone)
{
    TZRF8Element *relay = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectAndReadRelay(relay));
    TZRF8Object *out1 = relay->ObjectOfIndex(0);
    TZRF8Object *out2 = relay->ObjectOfIndex(1);
    ASSERT_TRUE(out1 && out2);
    ASSERT_TRUE(Pump([&] { return out1->MemConfigState == MemState::Read && out2->MemConfigState == MemState::Read; },
                     kWaitHangGuardMs));
    ASSERT_EQ(out1->MemConfig, (TBytes{0x01, 0x80}));
    ASSERT_EQ(out2->MemConfig, (TBytes{0x01, 0x80}));

    // Written, then forgotten and read from the device again.
    auto writeAndReadBack = [&] {
        ASSERT_EQ(c_->WriteChanges(), 1);
        ASSERT_TRUE(Pump(
            [&] {
                return !k_->Engine().GetLastPrvek() && out1->MemConfigState == MemState::Read &&
                       out2->MemConfigState == MemState::Read;
            },
            kWaitHangGuardMs))
            << out1->MemConfigState << " " << out2->MemConfigState;
        for (TZRF8Object *o : {out1, out2}) {
            o->MemConfig.assign(o->MemConfig.size(), 0);
            o->MemConfigState = MemState::None;
        }
        ASSERT_TRUE(ReadAll(relay));
        ASSERT_TRUE(
            Pump([&] { return out1->MemConfigState == MemState::Read && out2->MemConfigState == MemState::Read; },
                 kWaitHangGuardMs))
            << out1->MemConfigState << " " << out2->MemConfigState;
    };
    out1->MemConfig[1] = 0xDF;
    out1->MemConfigState = MemState::Changed;
    ASSERT_NO_FATAL_FAILURE(writeAndReadBack());
    ASSERT_EQ(out1->MemConfig, (TBytes{0x01, 0xDF}));

    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "switched on" : "switched off");
        {
            TRelaySetupModel window(relay, true, -1);
            ASSERT_EQ(window.Output(0)->PwrOn, !keep);
            ASSERT_EQ(window.Output(1)->PwrOn, !keep);
            window.SetPwrOn(0, keep);
            window.SetPwrOn(1, keep);
            window.Apply();
        }
        ASSERT_NO_FATAL_FAILURE(writeAndReadBack());
        EXPECT_EQ(out1->MemConfig, (TBytes{0x01, uint8_t(keep ? 0xFF : 0xDF)}));
        EXPECT_EQ(out2->MemConfig, (TBytes{0x01, uint8_t(keep ? 0xA0 : 0x80)}));
    }
}

} // namespace
