// Writes and reads that do not end where they began, against corvane-sim running inside the test
// (so that a device can refuse something and then fall silent, and the link can be cut at that
// moment), through the program's kernels and controller, with the example building's project:
// - a device that refused part of a write before the link cut it off, or before its session
//   failed: the write that goes on with it (on Connect, or after the popup's Reconnect) tells the
//   refusal at its end, once, and never "written";
// - a device whose read was cut off after it refused part of it: told with the cut;
// - a link cut before a device answered anything (nothing sent, or only its login, unanswered):
//   its write or read "had not begun", never "was cut off";
// - a device written in a running write and written again from the popup before the run ends:
//   the run is told once its second write has ended;
// - a device saved with its password refused: opened again it keeps that state, and connecting
//   does not log in to it with the same password unasked.
#include "app/AppController.h"
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/DeviceRefusals.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/HeldClock.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int32_t kRelay2 = 0x201B2C, kRelay8 = 0x222D3E, kShutter = 0x241000;

class WriteCutE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
        program_.Install();
        SetPrompt(&prompt_);
        sim::SimOptions o;
        o.pty = false;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*sim_);
        sim::Building building;
        ASSERT_TRUE(sim::LoadBuilding(FENDRAL_SOURCE_DIR "/tests/sim/building.xml", building, &error)) << error;
        sim::Populate(*air_, building);

        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        QObject::connect(&k_->KomSignals(), &TComKernelSignals::status, [this](int32_t state, int32_t) {
            if (state == LINK_ERROR)
                ++linkErrors_;
        });
        const QString project = program_.FilePath("project.k5c");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(c_->ProjectOpen(project, false, false), 1);
        Connect();
        ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    }
    void TearDown() override
    {
        c_.reset();
        k_.reset();
        air_.reset();
        sim_.reset();
        SetPrompt(nullptr);
    }

    void Connect()
    {
        ASSERT_GT(k_->Kom().SetSetupString(QString::fromStdString(sim_->TcpSetupString())), 0);
        ASSERT_GT(c_->ConnectToggle(), 0);
        ASSERT_TRUE(Pump([&] { return c_->Connected() && k_->Kom().IsSnifferMode() > 0; }, kWaitHangGuardMs));
    }
    // The transceiver goes (its connection with it); once the program has taken the loss, what it
    // told of it.
    std::string Cut()
    {
        const int before = linkErrors_;
        sim_->Stop();
        EXPECT_TRUE(Pump([&] { return linkErrors_ > before && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
        return Told();
    }
    // The transceiver back on the same port, and the program connected to it again.
    void Reconnect()
    {
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        Connect();
    }
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    static TZRF8Element *Find(int32_t id) { return ProjectElements()->SearchElementID(id, ElementList::Real, true); }
    sim::SimSessionDevice &Sim(int32_t id)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(air_->Device(uint32_t(id)));
        EXPECT_NE(d, nullptr) << std::hex << id;
        return *d;
    }
    // What the prompt showed since the last look, one text after the other.
    std::string Told()
    {
        QStringList texts;
        for (const TScriptedPrompt::Call &call : prompt_.Calls())
            texts << call.text;
        prompt_.Clear();
        return texts.join(QStringLiteral(" | ")).toStdString();
    }
    // Read all after the user's yes, until its end is told; what it told.
    std::string ReadAll()
    {
        Told();
        prompt_.Queue(TPromptAnswer::Yes);
        EXPECT_GT(c_->ReadAll(), 0);
        EXPECT_TRUE(Pump([&] { return !k_->ReadAllRunning() && prompt_.Calls().size() >= 2; }, 60000));
        const QStringList shown = QString::fromStdString(Told()).split(QStringLiteral(" | "));
        return shown.size() == 2 ? shown[1].toStdString() : shown.join(QStringLiteral(" | ")).toStdString();
    }
    // Until the write followed has ended and was told; what it told.
    std::string WriteEnd()
    {
        EXPECT_TRUE(Pump([&] { return !k_->WriteRunning() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
        return Told();
    }
    // The engine is idle and nothing of any device waits to be written.
    bool NothingWaits()
    {
        if (k_->WriteRunning() || k_->Engine().GetLastPrvek())
            return false;
        constexpr int32_t kWriteWork = MemState::ToWrite | MemState::Write | MemState::Writing;
        TZRF8Elements *list = ProjectElements();
        for (int32_t i = 0; list && i < list->Size(); ++i)
            if (k_->Engine().GetElementState(list->At(i), false) & kWriteWork)
                return false;
        return true;
    }
    // A telegram of the session family went on air for the device.
    bool SentTo(int32_t id) const
    {
        for (const sim::Bytes &t : sim_->Transmitted())
            if (t.size() > 5 && (t[1] & 0xF0) == 0x90 && (int32_t(t[3]) << 16 | int32_t(t[4]) << 8 | t[5]) == id)
                return true;
        return false;
    }
    void PopupRun(int32_t id, TPopupItem item)
    {
        c_->Popup.PopupElement = Find(id);
        c_->Popup.PopupObject = nullptr;
        EXPECT_TRUE(c_->Popup.Run(item));
    }

    // Installed before the kernels: a test holds it to let the engine's reply times pass at once.
    THeldClockScope clock_;
    TFixtureKeysScope keys_;
    TProgramScope program_;
    TScriptedPrompt prompt_;
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    int linkErrors_ = 0;
};

} // namespace

// The relay holds its names read only. "Write changes" with a new name and a changed channel
// setting: the device refuses the names (the engine reads back what it holds over the edit) and
// answers nothing more, so the channel setting is left. The run ends without the write's end: the
// link is lost, or the device's session fails. The write that goes on with it (on Connect, or
// after the popup's Reconnect) writes the channel setting and tells at its end that the device
// was not written, with the refusal, which the first report did not tell: told once, never
// "written".
TEST_F(WriteCutE2E, ARefusalBeforeTheWriteWasLeftIsToldOnceByTheWriteThatGoesOn)
{
    TZRF8Element *e = Find(kRelay2);
    sim::SimSessionDevice &d = Sim(kRelay2);
    const sim::Bytes names = d.MemoryImage(MemID::OBJName);
    d.SetMemory(MemID::OBJName, names, 3, true);
    const std::string refused = "Write changes: 0 of 1 device written.\nNot written:\nKuchyň (201B2C): memory 3 is "
                                "read only (the project now shows what the device holds)";
    struct Case {
        const char *name;
        uint8_t setting;
        // Ends the run while the device is silent; what it told.
        std::function<std::string()> leave;
        std::string left;
        // Lets the device be tried again.
        std::function<void()> again;
    };
    const Case cases[] = {
        {"the link lost, then connected again", 0x81, [&] { return Cut(); },
         "The link to the radio interface was lost during the write; 0 of 1 device written. The writes cut off or not "
         "begun are made as soon as the link is open again, and told when done.\nNot written:\nSpíž (201B2C): its "
         "write was cut off",
         [&] { Reconnect(); }},
        {"its session failed, then the popup's Reconnect", 0x80,
         [&] {
             // The engine's reply times pass at once: the session fails as it would after them.
             clock_.Clock().Hold();
             EXPECT_TRUE(Pump(
                 [&] {
                     clock_.Clock().Advance(500);
                     return !k_->WriteRunning() && !prompt_.Calls().empty();
                 },
                 kWaitHangGuardMs));
             clock_.Clock().Release();
             return Told();
         },
         "Write changes: 0 of 1 device written.\nNot written:\nSpíž (201B2C): the device does not answer",
         [&] { PopupRun(kRelay2, TPopupItem::TreePopupReconnect); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t mark = DeviceRefusalMark();
        d.SetSilentAfterRefusal(true);
        ASSERT_GE(e->NastavNazev(-1, QStringLiteral("Spíž")), 0);
        e->MemOBJName.State = MemState::Changed;
        e->ObjectOfIndex(0)->MemConfig = {0x01, c.setting};
        e->ObjectOfIndex(0)->MemConfigState = MemState::Changed;
        Told();
        ASSERT_EQ(c_->WriteChanges(), 1);
        ASSERT_TRUE(Pump([&] { return !DeviceRefusalsSince(*e, mark, true).empty(); }, kWaitHangGuardMs));
        EXPECT_EQ(c.leave(), c.left);
        // The channel setting was left unwritten.
        ASSERT_NE(e->ObjectOfIndex(0)->MemConfigState & (MemState::ToWrite | MemState::Writing), 0);

        d.SetSilent(false);
        c.again();
        EXPECT_EQ(WriteEnd(), refused);
        ASSERT_TRUE(Pump([&] { return NothingWaits(); }, kWaitHangGuardMs));
        // The channel setting went in; the names are the device's, in the device and the project.
        EXPECT_EQ(d.Object(0).config, (sim::Bytes{0x01, c.setting}));
        EXPECT_EQ(d.MemoryImage(MemID::OBJName), names);
        EXPECT_EQ(e->Nazev(-1, false).toStdString(), "Kuchyň");
        // Told once: a later write of the device does not tell it again.
        e->ObjectOfIndex(0)->MemConfig = {0x01, uint8_t(c.setting ^ 1)};
        e->ObjectOfIndex(0)->MemConfigState = MemState::Changed;
        ASSERT_EQ(c_->WriteChanges(), 1);
        EXPECT_EQ(WriteEnd(), "Write changes: 1 of 1 device written.\nWritten:\nKuchyň (201B2C)");
        ASSERT_TRUE(Pump([&] { return NothingWaits(); }, kWaitHangGuardMs));
    }
}

// The relay holds its names read only; "Write changes" with a new name and a changed channel
// setting: it refuses the names and falls silent, and its session fails with the setting left
// waiting. A read of the relay (the popup's Read, or Read all) then replaces that waiting write:
// what the relay refused of it belongs to no write that goes on, and the relay's next write, of
// something else, is told as written, not as refused.
TEST_F(WriteCutE2E, ARefusalOfAWriteThatAReadReplacedIsNotToldByTheNextWrite)
{
    TZRF8Element *e = Find(kRelay2);
    sim::SimSessionDevice &d = Sim(kRelay2);
    const sim::Bytes names = d.MemoryImage(MemID::OBJName);
    d.SetMemory(MemID::OBJName, names, 3, true);
    struct Case {
        const char *name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"the popup's Read",
         [&] {
             PopupRun(kRelay2, TPopupItem::TreePopupReadAll);
             ASSERT_TRUE(
                 Pump([&] { return NothingWaits() && e->MemOBJName.State == MemState::Read; }, kWaitHangGuardMs));
         }},
        {"Read all", [&] { EXPECT_EQ(ReadAll(), "Read all: 3 of 3 devices read."); }},
    };
    uint8_t setting = 0x81;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t mark = DeviceRefusalMark();
        d.SetSilentAfterRefusal(true);
        ASSERT_GE(e->NastavNazev(-1, QStringLiteral("Spíž")), 0);
        e->MemOBJName.State = MemState::Changed;
        e->ObjectOfIndex(0)->MemConfig = {0x01, setting};
        e->ObjectOfIndex(0)->MemConfigState = MemState::Changed;
        Told();
        ASSERT_EQ(c_->WriteChanges(), 1);
        ASSERT_TRUE(Pump([&] { return !DeviceRefusalsSince(*e, mark, true).empty(); }, kWaitHangGuardMs));
        // The engine's reply times pass at once: the session fails as it would after them.
        clock_.Clock().Hold();
        EXPECT_TRUE(Pump(
            [&] {
                clock_.Clock().Advance(500);
                return !k_->WriteRunning() && !prompt_.Calls().empty();
            },
            kWaitHangGuardMs));
        clock_.Clock().Release();
        EXPECT_EQ(Told(), "Write changes: 0 of 1 device written.\nNot written:\nSpíž (201B2C): the device does not "
                          "answer");
        ASSERT_NE(e->ObjectOfIndex(0)->MemConfigState & (MemState::ToWrite | MemState::Writing), 0);

        // The read replaces the waiting write: the project shows what the relay holds.
        d.SetSilent(false);
        c.read();
        EXPECT_EQ(e->Nazev(-1, false).toStdString(), "Kuchyň");
        EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);

        // Another setting written: taken, and told so.
        setting ^= 1;
        e->ObjectOfIndex(0)->MemConfig = {0x01, setting};
        e->ObjectOfIndex(0)->MemConfigState = MemState::Changed;
        ASSERT_EQ(c_->WriteChanges(), 1);
        EXPECT_EQ(WriteEnd(), "Write changes: 1 of 1 device written.\nWritten:\nKuchyň (201B2C)");
        ASSERT_TRUE(Pump([&] { return NothingWaits(); }, kWaitHangGuardMs));
        EXPECT_EQ(d.Object(0).config, (sim::Bytes{0x01, setting}));
    }
}

// "Read all" cut off, or ended by a device that stops answering, after the relay refused to be
// read a memory: the device is named with the cut or the failure and with the refusal (nothing
// reads it later by itself, so this is the only report that can tell it).
TEST_F(WriteCutE2E, ARefusalBeforeAReadWasCutOffIsToldWithTheCut)
{
    sim::SimSessionDevice &d = Sim(kRelay2);
    struct Case {
        const char *name;
        std::function<std::string()> leave;
        std::string told;
    };
    const Case cases[] = {
        {"the link lost", [&] { return Cut(); },
         "The link to the radio interface was lost during Read all; 0 of 3 devices read.\nNot read:\nKuchyň (201B2C): "
         "its "
         "read was cut off; memory 3: the device does not support the command\nHall (222D3E): its read had not "
         "begun\nBlind (241000): its read had not begun"},
        {"its session failed",
         [&] {
             clock_.Clock().Hold();
             EXPECT_TRUE(Pump(
                 [&] {
                     clock_.Clock().Advance(500);
                     return Find(kRelay2)->CMDIState == stCMDILost;
                 },
                 kWaitHangGuardMs));
             clock_.Clock().Release();
             EXPECT_TRUE(Pump([&] { return !k_->ReadAllRunning() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
             return Told();
         },
         "Read all: 2 of 3 devices read.\nNot read:\nKuchyň (201B2C): the device does not answer; memory 3: the device "
         "does not support the command"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t mark = DeviceRefusalMark();
        d.SetMemoryReadRefusal(MemID::OBJName, 0xB0);
        d.SetSilentAfterRefusal(true);
        Told();
        prompt_.Queue(TPromptAnswer::Yes);
        ASSERT_EQ(c_->ReadAll(), 3);
        ASSERT_TRUE(Pump([&] { return !DeviceRefusalsSince(*Find(kRelay2), mark, false).empty(); }, kWaitHangGuardMs));
        prompt_.Clear(); // the question
        EXPECT_EQ(c.leave(), c.told);

        d.SetSilent(false);
        d.SetMemoryReadRefusal(MemID::OBJName, 0);
        if (!sim_->Running())
            Reconnect();
        ASSERT_TRUE(Pump([&] { return NothingWaits(); }, kWaitHangGuardMs));
        EXPECT_EQ(Told(), "");
    }
}

// The link cut before a device answered anything: the transceiver gone before the click (nothing
// reaches the device), or after the device heard its login and left it unanswered. Its write or
// read had not begun, and is said so; a write then goes on when the link is back, and is told.
TEST_F(WriteCutE2E, ALinkCutBeforeADeviceAnsweredLeavesItsWriteOrReadNotBegun)
{
    sim::SimSessionDevice &relay = Sim(kRelay2);
    struct Road {
        const char *name;
        std::function<void()> start;
        std::string told;
        std::string resumed; // empty: nothing goes on
    };
    // The names the write road gives (%1: its count), which the read road finds in the devices.
    int n = 0;
    const Road roads[] = {
        {"Write changes",
         [&] {
             ++n;
             Find(kRelay2)->NastavNazev(-1, QStringLiteral("Pantry%1").arg(n));
             Find(kShutter)->NastavNazev(-1, QStringLiteral("Shade%1").arg(n));
             EXPECT_EQ(c_->WriteChanges(), 2);
         },
         "The link to the radio interface was lost during the write; 0 of 2 devices written. The writes cut off or not "
         "begun are made as soon as the link is open again, and told when done.\nNot written:\nPantry%1 (201B2C): "
         "its write had not begun\nShade%1 (241000): its write had not begun",
         "Write changes: 2 of 2 devices written.\nWritten:\nPantry%1 (201B2C)\nShade%1 (241000)"},
        {"Read all",
         [&] {
             prompt_.Queue(TPromptAnswer::Yes);
             EXPECT_EQ(c_->ReadAll(), 3);
             prompt_.Clear(); // the question
         },
         "The link to the radio interface was lost during Read all; 0 of 3 devices read.\nNot read:\nPantry%1 "
         "(201B2C): "
         "its read had not begun\nHall (222D3E): its read had not begun\nShade%1 (241000): its read had not begun",
         ""},
    };
    for (const Road &road : roads) {
        for (const bool loginSent : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (loginSent ? ", only the login sent" : ", nothing sent"));
            Told();
            sim_->ClearTransmitted();
            std::string told;
            if (!loginSent) {
                // The transceiver goes; the program has not yet seen it when the user clicks.
                const int before = linkErrors_;
                sim_->Stop();
                road.start();
                ASSERT_TRUE(Pump([&] { return linkErrors_ > before && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
                told = Told();
            } else {
                relay.SetSilent(true);
                road.start();
                ASSERT_TRUE(Pump([&] { return SentTo(kRelay2); }, kWaitHangGuardMs));
                told = Cut();
                relay.SetSilent(false);
            }
            const auto named = [&](const std::string &text) {
                return QString::fromStdString(text).arg(n).toStdString();
            };
            EXPECT_EQ(told, named(road.told));
            if (!loginSent) {
                EXPECT_FALSE(SentTo(kRelay2));
            }

            Reconnect();
            if (!road.resumed.empty()) {
                EXPECT_EQ(WriteEnd(), named(road.resumed));
            }
            ASSERT_TRUE(Pump([&] { return NothingWaits(); }, kWaitHangGuardMs));
            EXPECT_EQ(Told(), "");
        }
    }
}

// "Write changes" of two devices; the relay is written, the blind's session has begun and waits
// for its answer. The relay gets a new name and the popup's Write: the write followed takes it in
// again, and its end is told once the relay's second write has ended too, naming it written once.
TEST_F(WriteCutE2E, ADeviceWrittenAgainFromThePopupWhileTheWriteRunsIsToldAtTheEndOfItsSecondWrite)
{
    TZRF8Element *relay = Find(kRelay2);
    sim::SimSessionDevice &blind = Sim(kShutter);
    relay->NastavNazev(-1, QStringLiteral("Pantry"));
    Find(kShutter)->NastavNazev(-1, QStringLiteral("Shade"));
    blind.SetSilent(true);
    Told();
    ASSERT_EQ(c_->WriteChanges(), 2);
    ASSERT_TRUE(Pump([&] { return k_->Engine().GetLastPrvek() == Find(kShutter); }, kWaitHangGuardMs));
    // The blind's login stays unanswered while the clock is held.
    clock_.Clock().Hold();
    ASSERT_EQ(relay->MemOBJName.State, MemState::Read);
    ASSERT_TRUE(k_->WriteRunning());
    const sim::Bytes firstNames = Sim(kRelay2).MemoryImage(MemID::OBJName);

    relay->NastavNazev(-1, QStringLiteral("Larder"));
    PopupRun(kRelay2, TPopupItem::TreePopupWriteDirect);
    EXPECT_TRUE(prompt_.Calls().empty());
    blind.SetSilent(false);
    clock_.Clock().Advance(6000); // the blind's login goes again
    clock_.Clock().Release();
    EXPECT_EQ(WriteEnd(), "Write changes: 2 of 2 devices written.\nWritten:\nShade (241000)\nLarder (201B2C)");
    // Told after the second write: the relay holds the second name.
    EXPECT_EQ(relay->MemOBJName.State, MemState::Read);
    EXPECT_NE(Sim(kRelay2).MemoryImage(MemID::OBJName), firstNames);
    ASSERT_TRUE(Pump([&] { return NothingWaits(); }, kWaitHangGuardMs));
    EXPECT_EQ(Told(), "");
    EXPECT_EQ(relay->Nazev(-1, false).toStdString(), "Larder");
}

// A device whose password was refused, saved so, and opened again: it keeps the state, and
// connecting does not try it again with the same password (nothing goes to it) until the user
// asks; asked, it is tried again.
TEST_F(WriteCutE2E, ADeviceSavedWithItsPasswordRefusedKeepsThatStateAndIsNotLoggedInToUnasked)
{
    TZRF8Element *hall = Find(kRelay8);
    hall->Heslo = QStringLiteral("112233445566");
    hall->NastavNazev(-1, QStringLiteral("Lobby"));
    Told();
    ASSERT_EQ(c_->WriteChanges(), 1);
    EXPECT_EQ(WriteEnd(), "Write changes: 0 of 1 device written.\nNot written:\nLobby (222D3E): the password was "
                          "refused");
    ASSERT_EQ(hall->CMDIState, stCMDIBadPass);

    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return !c_->Connected(); }, kWaitHangGuardMs));
    const QString file = program_.FilePath("badpass.k5c");
    ASSERT_EQ(c_->ProjectSaveToFile(file), 1);
    ASSERT_EQ(c_->ProjectOpen(file, false, false), 1);
    hall = Find(kRelay8);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->CMDIState, stCMDIBadPass);
    EXPECT_EQ(hall->Heslo.toStdString(), "112233445566");
    EXPECT_NE(k_->Engine().GetElementState(hall, false) & MemState::ToWrite, 0);

    sim_->ClearTransmitted();
    int sessions = 0;
    QObject listener;
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::sessionChanged, &listener,
                     [&](TZRF8Element *) { ++sessions; });
    Connect();
    EXPECT_FALSE(Pump([&] { return sessions > 0 || k_->Engine().GetLastPrvek() || SentTo(kRelay8); }, 2000));
    EXPECT_EQ(hall->CMDIState, stCMDIBadPass);
    EXPECT_EQ(Told(), "");

    // Asked: its password entered, the write goes on and is told.
    hall->Heslo = QStringLiteral("Kitch1");
    PopupRun(kRelay8, TPopupItem::TreePopupReconnect);
    EXPECT_EQ(WriteEnd(), "Write changes: 1 of 1 device written.\nWritten:\nLobby (222D3E)");
}
