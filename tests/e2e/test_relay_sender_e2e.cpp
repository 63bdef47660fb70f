// Senders and the relay module against corvane-sim through the program's real kernels and command
// engine, without windows: the program reads the relay module and the analog sender of the
// senders' building, a link from the two-channel transmitter's button pair to the relay is made
// through the relay link window's model with the sender panel's model reporting the buttons, and
// the link is written to the simulated relay and read back with the same 16 bytes after the
// program starts again.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "base/Services.h"
#include "devices/actuators/RelayLinkModel.h"
#include "engine/CommandEngine.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SensPanelModel.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>

namespace {

constexpr int32_t kRelay2 = 0x201B2C;
constexpr int32_t kTwoChannel = 0x880020;
constexpr int32_t kAnalog = 0x8C0030;

class RelaySenderE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        const QString keys = program_.InstallRadioKeys();
        ASSERT_FALSE(keys.isEmpty());
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_FIXTURES "/senders_building.xml",
                    "--keys", keys.toStdString()});
        dialogs_.port = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.port.isEmpty()) << sim_.Printed();
        StartProgram();
    }
    void TearDown() override
    {
        StopProgram();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
    }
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

    // The program's timers, as the main window runs them, until pred holds or the deadline passes.
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    static bool BaseAndNamesRead(const TZRF8Element *e)
    {
        return e->MemBase.State == MemState::Read && e->MemOBJName.State == MemState::Read;
    }
    // Connects, takes the relay and the analog sender into the project and reads them all.
    bool ConnectAndRead(TZRF8Element *&relay, TZRF8Element *&analog)
    {
        EXPECT_EQ(c_->CommSetup(), 1);
        EXPECT_GT(c_->ConnectToggle(), 0);
        if (!Pump([&] { return c_->Connected(); }, 5000))
            return false;
        relay = k_->Engine().NewIDProcess(nullptr, kRelay2, 0, nullptr, -1);
        analog = k_->Engine().NewIDProcess(nullptr, kAnalog, 0, nullptr, -1);
        EXPECT_NE(relay, nullptr);
        EXPECT_NE(analog, nullptr);
        if (!relay || !analog)
            return false;
        relay->ArrayIdent = ElementList::Real;
        analog->ArrayIdent = ElementList::Real;
        prompt_.Queue(TPromptAnswer::Yes);
        EXPECT_EQ(c_->ReadAll(), 2); // both devices marked
        const bool read = Pump(
            [&] {
                return !k_->Engine().GetLastPrvek() && BaseAndNamesRead(relay) &&
                       relay->MemTx.State == MemState::Read && BaseAndNamesRead(analog);
            },
            60000);
        EXPECT_TRUE(read) << relay->MemBase.State << relay->MemOBJName.State << relay->MemTx.State << " "
                          << analog->MemBase.State << analog->MemOBJName.State;
        return read;
    }
    static TBytes RecordBytes(const TZRF8Element &relay, int32_t addr)
    {
        return TBytes(relay.MemTx.Mem.begin() + addr, relay.MemTx.Mem.begin() + addr + TXREC_SLOT);
    }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TSimTcpDialogs dialogs_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
};

TEST_F(RelaySenderE2E, LinkFromTheTwoChannelTransmitterIsWrittenAndReadBack)
{
    TZRF8Element *relay = nullptr;
    TZRF8Element *analog = nullptr;
    ASSERT_TRUE(ConnectAndRead(relay, analog));
    // What the devices hold reached the program: the counts of their base memories, the labels.
    EXPECT_EQ(relay->Nazev(-1, false), QStringLiteral("Kuchyň"));
    EXPECT_EQ(analog->Nazev(-1, false), QStringLiteral("Meter"));
    ASSERT_GE(analog->MemBase.Mem.size(), 26u);
    EXPECT_EQ(analog->MemBase.Mem[24], 4);
    EXPECT_EQ(analog->ObjNum, 4);
    ASSERT_EQ(relay->MemTx.Mem.size(), 64u);

    auto sender = TZRF8InitElement::NewElement(kTwoChannel, 0);
    ASSERT_NE(sender, nullptr);
    sender->Platny = true;
    sender->ArrayIdent = ElementList::Real;
    TZRF8Object *pair = sender->ObjectOfIndex(0); // the button pair
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(relay->KompatibilniTyp(relay->ObjectOfIndex(1), pair), 1);
    TZRF8TxRec *rec = relay->NewSens(relay->ObjectOfIndex(1), pair);
    ASSERT_NE(rec, nullptr);
    const int32_t addr = rec->Adresa;
    {
        // The link window: its model, and the sender panel's model reporting the sender's input.
        TRelaySensModel link(relay, rec);
        sender->SensOnChange = [&](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            link.SensInputChanged(uint32_t(type), uint32_t(btns));
        };
        TSensPanelModel panel(pair, rec);
        TSensPanelSetup setup;
        ASSERT_EQ(sender->SnimacPanelSetup(pair, setup), 1);
        ASSERT_GE(panel.SetSensType(setup.SensType, setup.LngPath), 0);
        panel.Show();
        panel.Tick(scOn1, true);
        panel.Tick(scOff1, true);                              // both buttons of the pair
        ASSERT_TRUE(link.ChoiceEnabled(1)) << link.SensBtns(); // ON+OFF needs the pair
        EXPECT_FALSE(link.ChoiceEnabled(5));                   // PUSH does not take a pair
        link.Select(1);
        link.SetOutput(0, true); // "Light" too
        ASSERT_TRUE(link.CanApply());
        ASSERT_EQ(sender->ZapisSnimacData(pair, rec), 1);
        ASSERT_TRUE(link.Apply(*rec));
        sender->SensOnChange = nullptr;
    }
    const TBytes made = RecordBytes(*relay, addr);
    EXPECT_EQ(TBytes(made.begin(), made.begin() + 3), (TBytes{0x88, 0x00, 0x20}));
    EXPECT_EQ(made[7], 0x03);
    EXPECT_EQ(made[8], 0x21);
    relay->SetTxRecMemState(0x10, 0);
    ASSERT_EQ(c_->WriteChanges(), 1); // the relay has the link to write, the transmitter nothing
    ASSERT_TRUE(
        Pump([&] { return !k_->Engine().GetLastPrvek() && relay->MemTx.State == MemState::Read; }, kWaitHangGuardMs));

    // The program starts again and reads the devices: the same 16 bytes.
    StopProgram();
    StartProgram();
    TZRF8Element *again = nullptr;
    TZRF8Element *analogAgain = nullptr;
    ASSERT_TRUE(ConnectAndRead(again, analogAgain));
    EXPECT_EQ(RecordBytes(*again, addr), made);
}

} // namespace
