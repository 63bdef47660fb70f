// The DALI controller model against corvane-sim through the program's real kernels and command
// engine: the catalogue's DALI dimmer with controller is read, its memory 6 (the controller's
// group and control-gear tables) arrives from the simulated device, one gear is assigned to a
// dimming channel, written, and read back from the device equal.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/Services.h"
#include "devices/dimmers/DaliAC.h"
#include "devices/dimmers/DaliSearch.h"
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

    TZRF8Element *Connect()
    {
        EXPECT_EQ(c_->CommSetup(), 1);
        EXPECT_GT(c_->ConnectToggle(), 0);
        EXPECT_TRUE(Pump([&] { return c_->Connected(); }, 5000));
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, kDaliDimmer, 0, nullptr, -1);
        if (e) {
            e->ArrayIdent = ElementList::Real;
            e->CMDIMode = CMDIModes::Normal;
        }
        return e;
    }
    // One command through the controller object and the simulated driver; the reply processed.
    bool Exchange(TDALISEARCH &s, uint32_t cmd, bool pack)
    {
        TZRF8Object *o = s.DaliACObject;
        if (!s.SendDaliCmd(cmd, pack))
            return false;
        const bool answered = Pump(
            [&] { return o->MemSlaveState.size() > 2 && o->CMD.empty() && o->MemStateState == MemState::Read; }, 10000);
        s.ReceiveProcess(true);
        return answered;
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
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);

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
    EXPECT_EQ(ac.GetLocalIDbyAddr(2, false, false), 1);            // A1 is in G1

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

// The driver channel on the simulated bus: the bus is locked, gear A1 is set to a level by direct
// arc power and its level and groups are queried; each result matches its frame's sequence and
// lands in the gear's slot.
TEST_F(DaliSim, FramesReachTheSimulatedGearAndTheirResultsTheSlots)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    TDALISEARCH s(e, true);
    ASSERT_EQ(s.GetDaliACObject(true), e->ObjectOfIndex(4));
    s.DaliACObject->MemStateState = MemState::Read;
    ASSERT_TRUE(Exchange(s, 0x410000, true));
    EXPECT_EQ(s.SearchAState, 0xC1);
    s.AState = 4;
    ASSERT_TRUE(Exchange(s, 0x010002C8, true)); // A1: direct arc power 200
    EXPECT_EQ(s.DaliCmd[3], 0x10);
    ASSERT_TRUE(Exchange(s, 0x010003A0, true)); // A1: QUERY ACTUAL LEVEL
    EXPECT_EQ(s.DaliCmd[3], 0x20);
    EXPECT_EQ(s.Lamps[1].Values[0xA0], 200u | DaliValue::Valid);
    ASSERT_TRUE(Exchange(s, 0x010003C0, true)); // A1: QUERY GROUPS 0-7
    EXPECT_EQ(s.Lamps[1].GroupsRead, 0x200u);
    ASSERT_TRUE(Exchange(s, 0x01000991, true)); // A4: no gear there
    EXPECT_EQ(s.DaliCmd[3], 0x10);
    EXPECT_EQ(s.Lamps[4].Values[0x91], DaliValue::NoAnswer);
    ASSERT_TRUE(Exchange(s, 0x0100FFA0, true)); // broadcast: four gear answer at once
    EXPECT_EQ(s.DaliCmd[3], 0x40);
    EXPECT_EQ(s.Lamps[80].Values[0xA0] & 0xFF0000u, DaliValue::Error);
}

} // namespace
