// The roller drive's setup window against corvane-sim through the program's real kernels and
// command engine: a run down followed on the window until the drive stands, the run time
// changed and written alone, Cancel writing nothing; the design roller's second local button
// record written to its configuration memory and read back after the program starts again.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/RollDesignSetupModel.h"
#include "devices/actuators/ui/RollSetupForm.h"
#include "engine/CommandEngine.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kRoller = 0x240B10;
constexpr int32_t kDesignRoller = 0x340B30;

// Looks a child up by object name and by type, so a widget of that name but another class also
// gives null. A miss is only recorded as a failure here, because an ASSERT cannot leave a function
// that returns a value; a caller that then dereferences the result crashes the test.
template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Each test talks to its own simulator process, which outlives StopProgram. That is what makes a
// restart meaningful: the kernels and controller are rebuilt while the simulated devices keep what
// was written to them.
class RollerWindowsSim : public ::testing::Test {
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
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building",
                    FENDRAL_SOURCE_DIR "/tests/fixtures/roller_building.xml", "--keys", keys.toStdString()});
        // The port is known only once the simulator runs, so it is handed to the dialogs after
        // Start and before the program is built.
        dialogs_.port = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.port.isEmpty()) << sim_.Printed();
        StartProgram();
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended SetUp early; StopProgram copes with that, since
        // resetting an empty unique_ptr does nothing. The globals are cleared last, before the
        // prompt and dialogs they point to are destroyed with the fixture.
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
        // The controller was built on the kernels, so it goes first.
        c_.reset();
        k_.reset();
    }
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    // One test for "done" after both a read and a write: the engine holds no current element, and
    // the base memory, the names and each object's configuration are in state Read. Configuration
    // memory counts only when the element has some, otherwise the wait could hang on a block of
    // length 0.
    bool Settled(TZRF8Element *e) const
    {
        if (k_->Engine().GetLastPrvek() || e->MemBase.State != MemState::Read || e->MemOBJName.State != MemState::Read)
            return false;
        if (e->MemConfig.Length > 0 && e->MemConfig.State != MemState::Read)
            return false;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->MemConfigState != MemState::Read)
                return false;
        return true;
    }
    // Connects, registers the element by its ID and reads it completely. Returns null when the
    // element cannot be made or the read does not settle within 60 s, so callers must check before
    // using it. The pointer is fetched anew after each restart.
    TZRF8Element *ConnectAndRead(int32_t id)
    {
        EXPECT_EQ(c_->CommSetup(), 1);
        EXPECT_GT(c_->ConnectToggle(), 0);
        EXPECT_TRUE(Pump([&] { return c_->Connected(); }, 5000));
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        // The answer is queued before ReadAll, so that it is ready should the call ask for
        // confirmation.
        prompt_.Queue(TPromptAnswer::Yes);
        EXPECT_EQ(c_->ReadAll(), 1);
        const bool read = Pump([&] { return Settled(e); }, 60000);
        EXPECT_TRUE(read) << e->MemBase.State << " " << e->MemConfig.State << " " << e->MemOBJName.State;
        return read ? e : nullptr;
    }
    // Any result of WriteChanges other than 1 counts as a failure at once, without waiting for the
    // 30 s limit.
    bool WriteAndWait(TZRF8Element *e)
    {
        if (c_->WriteChanges() != 1)
            return false;
        return Pump([&] { return Settled(e); }, 30000);
    }

    // Declaration order matters: members are destroyed in reverse, so the controller and kernels
    // go before the dialogs, prompt, simulator and program folder, and the keys go last.
    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TSimTcpDialogs dialogs_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
};

TEST_F(RollerWindowsSim, SetupRunsDownFollowsTheDriveAndWritesTheChangedRunTimeOnly)
{
    TZRF8Element *roller = ConnectAndRead(kRoller);
    ASSERT_NE(roller, nullptr);
    // Byte 5 is the run time in seconds: 0x03 here shows as 3.00 in the window, and the 5 typed
    // later must change this byte alone.
    const TBytes cfg = {0x02, 0xA0, 0x00, 0x02, 0x00, 0x03, 0x06, 0x05, 0x10, 0x20};
    ASSERT_EQ(roller->Objects->MemConfig, cfg);
    {
        TRollSetupForm form(roller, true, 0);
        form.show();
        ASSERT_TRUE(Pump(
            [&] {
                // The test calls the timer handler itself on each pass, so the window follows the
                // drive without depending on real timer ticks. The run starts from position 200
                // and ends at 0.
                form.ObjReadTimerTimer();
                return form.Model().Channel(0).StatePos == 200;
            },
            10000));
        EXPECT_EQ(W<QLineEdit>(form, "GoTimeEdit")->text(), QStringLiteral("3.00"));
        W<QPushButton>(form, "GoDownButton")->click();
        // The time is sent in twentieths of a second: 3 s * 20 = 60 = 0x3C.
        EXPECT_EQ(roller->Objects->MemCMD, (TBytes{0x02, 0x00, 0x3C})); // 3 s down
        // Seen moving down, then standing closed: the targets take the reached place.
        bool sawMoving = false;
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                const auto &c = form.Model().Channel(0);
                // The flag latches, so the wait ends only if the movement was really observed
                // before the drive stood at 0.
                sawMoving |= c.Moving && !c.MovingUp;
                return sawMoving && !c.Moving && c.ActPos == 0 && c.ReadCnt == 0;
            },
            20000));
        EXPECT_EQ(W<QLineEdit>(form, "ActPosEdit")->text(), QStringLiteral("0.0"));
        EXPECT_EQ(W<QSlider>(form, "ActPosBar")->value(), 0);
        // The run time: 5 s typed, taken over when the edit is left.
        auto *runTime = W<QLineEdit>(form, "PosScaleEdit");
        runTime->setText(QStringLiteral("5"));
        // QLineEdit emits neither signal from setText, so the test sends both to act as a user
        // typing and leaving the field.
        emit runTime->textEdited(runTime->text());
        emit runTime->editingFinished();
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    TBytes changed = cfg;
    changed[5] = 5;
    EXPECT_EQ(roller->Objects->MemConfig, changed);
    EXPECT_EQ(roller->Objects->MemConfigState, MemState::Changed);
    EXPECT_EQ(roller->MemBase.State, MemState::Read); // nothing else to write
    ASSERT_TRUE(WriteAndWait(roller));

    // A new program holds nothing from the old one's memory, so the bytes compared below must come
    // from the simulated drive.
    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kRoller);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Objects->MemConfig, changed);
}

TEST_F(RollerWindowsSim, SetupCancelWritesNothing)
{
    TZRF8Element *roller = ConnectAndRead(kRoller);
    ASSERT_NE(roller, nullptr);
    // A copy, so that it stays as read whatever the window does to the object.
    const TBytes cfg = roller->Objects->MemConfig;
    {
        TRollSetupForm form(roller, true, 0);
        form.show();
        auto *steps = W<QLineEdit>(form, "StepMaxEdit");
        steps->setText(QStringLiteral("40"));
        // As with the name below, the signal makes the window see a user's edit; without it Cancel
        // might have nothing to drop and the test would prove little.
        emit steps->textEdited(steps->text());
        emit steps->editingFinished();
        W<QLineEdit>(form, "LabelEdit0")->setText(QStringLiteral("Other"));
        emit W<QLineEdit>(form, "LabelEdit0")->textEdited(QStringLiteral("Other"));
        W<QPushButton>(form, "CancelButton")->click();
        ASSERT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(roller->Objects->MemConfig, cfg);
    EXPECT_EQ(roller->Objects->MemConfigState, MemState::Read);
    EXPECT_EQ(roller->Nazev(-1, false), QStringLiteral("Blinds"));
    EXPECT_EQ(roller->MemOBJName.State, MemState::Read);
}

TEST_F(RollerWindowsSim, DesignRollerSecondButtonWrittenToConfigurationMemory)
{
    TZRF8Element *design = ConnectAndRead(kDesignRoller);
    ASSERT_NE(design, nullptr);
    // Records are 16 bytes long, so the second one ends at byte 32; a shorter memory would send
    // the iterators below past its end.
    ASSERT_GE(design->MemConfig.Usable(), 32);
    TRollDesignSetupModel m(design, true);
    // Records count from 0, so 1 is the second button.
    ASSERT_TRUE(m.ShowRecord(1));
    m.SetActive(true);
    m.SetOnButton(true);
    m.SelectItem(3); // "Open" (up) with one button, for 90 s
    m.SetByPosition(false);
    ASSERT_TRUE(m.TypeTime(QStringLiteral("90")));
    ASSERT_TRUE(m.Apply());
    // Bytes 12 and 13 hold the time, high byte first, in twentieths of a second: 90 s * 20 = 1800
    // = 0x0708. The first record's 0x0E10 is 3600, thus 180 s.
    const TBytes record2 = {0x00, 0x00, 0x00, 0xC0, 0x0A, 0x00, 0x00, 0x01,
                            0x38, 0x05, 0x00, 0x00, 0x07, 0x08, 0x00, 0x00};
    ASSERT_TRUE(WriteAndWait(design));
    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kDesignRoller);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin() + 16, again->MemConfig.Mem.begin() + 32), record2);
    // The first record must come back untouched by the edit of its neighbour.
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin(), again->MemConfig.Mem.begin() + 16),
              (TBytes{0x02, 0x00, 0x00, 0xC0, 0x0F, 0xFF, 0xFF, 0x01, 0x31, 0x05, 0x00, 0x00, 0x0E, 0x10, 0x00, 0x00}));
}

// Runs without the fixture or a simulator, so it sets up its own keys, program folder and prompt.
TEST(RollerWindowsWiring, StartUpInstallsTheRollerWindows)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        // The openers are registered for as long as this object lives; the inner scope ends it so
        // that the checks after the block can see them removed.
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TRollSetupForm")));
        EXPECT_TRUE(HasLinkWindowOpener(QStringLiteral("TRollSensForm")));
    }
    EXPECT_FALSE(HasSetupWindowOpener(QStringLiteral("TRollSetupForm")));
    EXPECT_FALSE(HasLinkWindowOpener(QStringLiteral("TRollSensForm")));
    SetPrompt(nullptr);
}

} // namespace
