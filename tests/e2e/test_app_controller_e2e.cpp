// The main window's communication commands without a window, against corvane-sim over TCP:
// the communication setup (through the dialog service) chooses the simulator, connect opens the
// link, read all (after the user's yes) reads a device, the project is saved and opened again,
// disconnect closes the link, and the settings file keeps the setup.
#include "app/AppController.h"
#include "app/AppStart.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Memory.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int32_t kRelay2 = 0x201B2C;

class AppControllerE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        // The setup window as a user fills it for a remote transceiver: the simulator's port.
        dialogs_.CommSetupAnswer = [this](TComSetupChoice &c) {
            shownHistory_ = c.History;
            c.Interface = 2;
            c.Address = QStringLiteral("127.0.0.1");
            c.TcpPort = port_;
            c.Note.clear();
            return true;
        };

        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building",
                    FENDRAL_SOURCE_DIR "/tests/sim/building.xml", "--keys", keys.toStdString()});
        port_ = sim_.TcpPort();
        ASSERT_FALSE(port_.isEmpty()) << sim_.Printed();

        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        // The link's states as a window hears them (the controller has taken each first).
        QObject::connect(&k_->KomSignals(), &TComKernelSignals::status, [this](int32_t state, int32_t) {
            if (state == LINK_OPENED || state == LINK_CLOSED || state == LINK_ERROR)
                statuses_.push_back(state);
        });
    }
    void TearDown() override
    {
        c_.reset();
        k_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
    }

    // The program's timers, as the window runs them, until pred holds or the deadline passes.
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    static TZRF8ProjectFile *P() { return TZRF8ProjectFile::GetMainProject(); }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    QString port_;
    QStringList shownHistory_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::vector<int32_t> statuses_;
};

TEST_F(AppControllerE2E, SetupConnectReadSaveOpenDisconnect)
{
    // The setup window chooses the simulator's TCP port; the old setup was offered as history.
    k_->Kom().SetSetupString("COM 99");
    ASSERT_EQ(c_->CommSetup(), 1);
    EXPECT_EQ(shownHistory_.value(0), "COM 99");
    EXPECT_EQ(c_->SetupText(), "TCP 127.0.0.1:" + port_);

    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
    EXPECT_EQ(statuses_.back(), LINK_OPENED);
    EXPECT_NE(c_->ConnectionText(), LngText("StatusBar/Disconnected"));

    // A device of the project that has not been read yet.
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay2, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;

    // What the catalogue made of it: no names yet.
    EXPECT_NE(relay->Nazev(-1, true, false, false), QStringLiteral("Kuchyň"));
    const int32_t namesState = relay->MemOBJName.State;

    // What a window of the device hears while it is read: its session, and each memory read.
    int sessions = 0, memories = 0;
    QObject window;
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::sessionChanged, &window, [&](TZRF8Element *e) {
        EXPECT_EQ(e, relay);
        ++sessions;
    });
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::memoryChanged, &window, [&](TZRF8Element *e) {
        EXPECT_EQ(e, relay);
        ++memories;
    });

    // Read all asks first; "no" marks nothing.
    prompt_.Queue(TPromptAnswer::No);
    EXPECT_EQ(c_->ReadAll(), -1);
    EXPECT_EQ(relay->MemOBJName.State, namesState);
    prompt_.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(c_->ReadAll(), 1);
    EXPECT_NE(relay->MemOBJName.State, namesState);
    ASSERT_TRUE(Pump(
        [&] {
            return !k_->Engine().GetLastPrvek() && relay->MemOBJName.State == MemState::Read &&
                   relay->MemBase.State == MemState::Read;
        },
        60000));
    EXPECT_EQ(relay->Nazev(-1, true, false, false), QStringLiteral("Kuchyň"));
    EXPECT_FALSE(P()->iSaved); // the replies marked the project changed
    EXPECT_GE(sessions, 2);    // logged in, and out again
    EXPECT_GE(memories, 2);    // the base memory and the names at least

    // Write changes with nothing changed: no device has anything to write, and no session starts.
    EXPECT_EQ(c_->WriteChanges(), 0);
    ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek() && relay->CMDIState == stCMDIOff; }, kWaitHangGuardMs));

    const QString file = program_.FilePath("house.k5c");
    dialogs_.Files.push_back(file);
    ASSERT_EQ(c_->SaveAs(), SAVE_QUERY_SAVED);
    ASSERT_EQ(c_->New(), 1);
    EXPECT_EQ(P()->Elements->Count(ElementList::Real), 0);
    ASSERT_EQ(c_->OpenRecent(1), 1);
    TZRF8Element *opened = P()->Elements->SearchElementID(kRelay2, ElementList::Real, true);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Nazev(-1, true, false, false), QStringLiteral("Kuchyň"));

    // Disconnect: the status event tells the window.
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return !c_->LinkOpen() && statuses_.back() == LINK_CLOSED; }, kWaitHangGuardMs));
    EXPECT_FALSE(c_->Connected());

    ASSERT_TRUE(c_->SaveSettings());
    TIniFile ini(c_->IniPath());
    EXPECT_EQ(ini.ReadString("Setup", "ComDrvSetup", ""), "TCP 127.0.0.1:" + port_);
    EXPECT_EQ(ini.ReadString("RecentFiles", "RecFile01", ""), file);
}

// A port where nothing listens: the failure names the address and says the connection was
// refused (not the same words for every failure).
TEST_F(AppControllerE2E, ARefusedConnectionIsToldWithItsAddressAndReason)
{
    ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
    sim_.Stop(); // its port is free now: nothing listens there
    k_->Kom().SetSetupString("TCP 127.0.0.1:" + port_);
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return !statuses_.empty() && statuses_.back() == LINK_ERROR; }, kWaitHangGuardMs))
        << ::testing::PrintToString(statuses_);
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_EQ(prompt_.Calls().back().kind, TPromptKind::Error);
    EXPECT_EQ(prompt_.Calls().back().text, "The connection with the radio interface at 127.0.0.1:" + port_ +
                                               " cannot be established: the connection was refused (nothing listens "
                                               "on that port).");
}

// The close query on a changed project: cancelling keeps the window and the link open.
TEST_F(AppControllerE2E, CancelledCloseKeepsTheLinkOpen)
{
    k_->Kom().SetSetupString("TCP 127.0.0.1:" + port_);
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
    P()->SetChanged();
    prompt_.Queue(TPromptAnswer::Cancel);
    EXPECT_FALSE(c_->CloseQuery());
    EXPECT_TRUE(c_->LinkOpen());
    prompt_.Queue(TPromptAnswer::No);
    EXPECT_TRUE(c_->CloseQuery());
    EXPECT_FALSE(c_->LinkOpen());
}

// A transceiver whose own ID lies outside the radio system is let go at the next refresh tick,
// and the user is told.
TEST_F(AppControllerE2E, ForeignTransceiverIsDisconnected)
{
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--id", "F01234"});
    port_ = sim_.TcpPort();
    ASSERT_FALSE(port_.isEmpty()) << sim_.Printed();
    ASSERT_EQ(c_->CommSetup(), 1);
    ASSERT_GT(c_->ConnectToggle(), 0);
    // The link opens, and is closed again once the transceiver's ID is known.
    auto openedThenClosed = [&] {
        const auto opened = std::find(statuses_.begin(), statuses_.end(), LINK_OPENED);
        return opened != statuses_.end() && std::find(opened, statuses_.end(), LINK_CLOSED) != statuses_.end();
    };
    ASSERT_TRUE(Pump(openedThenClosed, kWaitHangGuardMs)) << ::testing::PrintToString(statuses_);
    EXPECT_FALSE(c_->Connected());
    EXPECT_FALSE(c_->LinkOpen());
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_EQ(prompt_.Calls().back().kind, TPromptKind::Error);
    EXPECT_EQ(prompt_.Calls().back().text, LngText("Messages/NoConnect"));
}

} // namespace
