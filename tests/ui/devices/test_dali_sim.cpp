// The DALI controller model against corvane-sim through the program's real kernels and command
// engine: the catalogue's DALI dimmer with controller is read, its memory 6 (the controller's
// group and control-gear tables) arrives from the simulated device, one gear is assigned to a
// dimming channel, written, and read back from the device equal.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/Services.h"
#include "devices/dimmers/DaliAC.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kDaliDimmer = 0x3A1234;

class DaliSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        const QString keys = program_.InstallRadioKeys();
        ASSERT_FALSE(keys.isEmpty());
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_FIXTURES "/dali_building.xml",
                    "--keys", keys.toStdString()});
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
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    // Memory 6 read from the device, the engine done with it.
    bool ReadMem6(TZRF8Element *e, TDALIAC &ac)
    {
        ac.ReadFromDevice();
        return Pump([&] { return !k_->Engine().GetLastPrvek() && e->MemType6.State == MemState::Read; }, 30000);
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TSimTcpDialogs dialogs_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
};

TEST_F(DaliSim, GearAssignedToAChannelIsWrittenAndReadBackEqual)
{
    ASSERT_EQ(c_->CommSetup(), 1);
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return c_->Connected(); }, 5000));
    TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, kDaliDimmer, 0, nullptr, -1);
    ASSERT_NE(e, nullptr);
    e->ArrayIdent = ElementList::Real;
    e->CMDIMode = CMDIModes::Normal;

    // The catalogue's kind has the controller object and a 176-byte memory 6.
    TDALIAC ac(e);
    ASSERT_TRUE(ac.HasDaliACObj());
    ASSERT_EQ(ac.DaliACObject->Index, 4);
    ASSERT_EQ(ac.Mem6Size, 176);
    ASSERT_TRUE(ReadMem6(e, ac)) << e->MemType6.State;
    ac.AnalyseMem6();
    EXPECT_EQ(ac.Mem6Status, 2);
    EXPECT_EQ(ac.GCAddr, 16);
    EXPECT_EQ(ac.CGCAddr, 24);
    EXPECT_EQ(ac.CGCCount, 4);
    EXPECT_EQ(ac.GetAssignedCmdAddr(0, 0xA1, false), 0xFFFFFF82u); // channel 1 drives G1
    EXPECT_EQ(ac.GetLocalIDbyAddr(2, false, false), 1);           // A1 is in G1

    // A5 joins G1, driven by channel 1: the gear table grows and the tables are written.
    EXPECT_EQ(ac.AddCGConfigData(DaliMem6::CGC, 5, 0x83), 34);
    EXPECT_EQ(ac.GetLocalIDbyAddr(10, false, false), 1);
    const TBytes written = e->MemType6.Mem;
    ac.WriteToDevice();
    ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek() && e->MemType6.State == MemState::Read; }, 30000))
        << e->MemType6.State;

    // Forget the image and read it back from the device.
    std::fill(e->MemType6.Mem.begin(), e->MemType6.Mem.end(), uint8_t(0xEE));
    TDALIAC again(e);
    ASSERT_TRUE(ReadMem6(e, again));
    EXPECT_EQ(e->MemType6.Mem, written);
    again.AnalyseMem6();
    EXPECT_EQ(again.Mem6Status, 2);
    EXPECT_EQ(again.CGCCount, 6);
    EXPECT_EQ(again.GetLocalIDbyAddr(10, false, false), 1);
    EXPECT_EQ(again.GetAssignedCmdAddr(0, 0xA1, false), 0xFFFFFF82u);
}

} // namespace
