// The roller drives' windows against corvane-sim through the program's real kernels and command
// engine: the setup window runs a drive down and follows it until it stands, OK writes the
// changed run time alone and Cancel nothing; on the four-channel drive the tab of the third
// channel moves that channel alone; the design roller's second local button set to "up" through
// its window is written to the configuration memory and read back after the program starts
// again; a wall button linked to the drive with "open to 50 %" in the link window is written,
// read back, and when the button sends, the simulated drive travels to 50 %.
#include "app/ui/AppRun.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/RollCoding.h"
#include "devices/actuators/ui/RollDesignSetupForm.h"
#include "devices/actuators/ui/RollSensForm.h"
#include "devices/actuators/ui/RollSetupForm.h"
#include "model/LinkRecord.h"
#include "tests/support/SimWindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

namespace {

constexpr int32_t kRoller = 0x240B10, kDesignRoller = 0x340B30, kFourChannel = 0x3C0B20, kButton = 0xBF2001;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/roller_building.xml";

// Types into an edit as a user does and leaves it.
void Type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    emit e->textEdited(text);
    emit e->editingFinished();
}

class RollerWindowsSim : public TSimWindowTest {
protected:
    RollerWindowsSim() : TSimWindowTest(kBuilding) {}

    // The channel's state read through the engine, again and again, until pred holds for it.
    template <typename P>
    bool StateUntil(TZRF8Object *o, P pred, int ms)
    {
        return Pump(
            [&] {
                // A new read once the last one is in (asking again meanwhile starts it over).
                if (o->MemStateState == MemState::Read) {
                    if (pred(RollCoding::ReadState(o->MemState)))
                        return true;
                    RollCoding::RequestState(*o);
                } else if (o->MemStateState == MemState::None) {
                    RollCoding::RequestState(*o);
                }
                return false;
            },
            ms);
    }
};

TEST_F(RollerWindowsSim, SetupRunsDownFollowsTheDriveAndWritesTheChangedRunTimeOnly)
{
    TZRF8Element *roller = ConnectAndRead(kRoller);
    ASSERT_NE(roller, nullptr);
    const TBytes cfg = {0x02, 0xA0, 0x00, 0x02, 0x00, 0x03, 0x06, 0x05, 0x10, 0x20};
    ASSERT_EQ(roller->Objects->MemConfig, cfg);
    {
        TRollSetupForm form(roller, true, 0);
        form.show();
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                return form.Model().Channel(0).StatePos == 200;
            },
            kWaitHangGuardMs));
        EXPECT_EQ(W<QLineEdit>(form, "GoTimeEdit")->text(), QStringLiteral("3.00"));
        W<QPushButton>(form, "GoDownButton")->click();
        EXPECT_EQ(roller->Objects->MemCMD, (TBytes{0x02, 0x00, 0x3C})); // 3 s down
        // Seen moving down, then standing closed: the targets take the reached place.
        bool sawMoving = false;
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                const auto &c = form.Model().Channel(0);
                sawMoving |= c.Moving && !c.MovingUp;
                return sawMoving && !c.Moving && c.ActPos == 0 && c.ReadCnt == 0;
            },
            kWaitHangGuardMs));
        EXPECT_EQ(W<QLineEdit>(form, "ActPosEdit")->text(), QStringLiteral("0.0"));
        EXPECT_EQ(W<QSlider>(form, "ActPosBar")->value(), 0);
        // The run time: 5 s typed, taken over when the edit is left.
        Type(W<QLineEdit>(form, "PosScaleEdit"), QStringLiteral("5"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    TBytes changed = cfg;
    changed[5] = 5;
    EXPECT_EQ(roller->Objects->MemConfig, changed);
    EXPECT_EQ(roller->Objects->MemConfigState, MemState::Changed);
    EXPECT_EQ(roller->MemBase.State, MemState::Read); // nothing else to write
    ASSERT_TRUE(WriteAndWait(roller));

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
    const TBytes cfg = roller->Objects->MemConfig;
    {
        TRollSetupForm form(roller, true, 0);
        form.show();
        Type(W<QLineEdit>(form, "StepMaxEdit"), QStringLiteral("40"));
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

// The channel a tab stands for is the one the movement reaches: the third channel of the
// four-channel drive runs down from 25 % to 0, the others keep their places.
TEST_F(RollerWindowsSim, FourChannelDriveMovesTheChannelOfTheChosenTab)
{
    TZRF8Element *drive = ConnectAndRead(kFourChannel);
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(drive->ObjNum, 4);
    {
        TRollSetupForm form(drive, true, 0);
        form.show();
        auto *tabs = W<QTabBar>(form, "KanalTabControl");
        ASSERT_EQ(tabs->count(), 4);
        tabs->setCurrentIndex(2);
        ASSERT_EQ(form.Model().Shown(), 2);
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                return form.Model().Channel(2).StatePos == 0x32 && form.Model().Channel(0).StatePos == 200;
            },
            kWaitHangGuardMs));
        W<QPushButton>(form, "GoDownButton")->click();
        EXPECT_FALSE(drive->ObjectOfIndex(2)->MemCMD.empty());
        EXPECT_TRUE(drive->ObjectOfIndex(0)->MemCMD.empty());
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                const auto &c = form.Model().Channel(2);
                return !c.Moving && c.ActPos == 0 && c.ReadCnt == 0;
            },
            kWaitHangGuardMs));
        W<QPushButton>(form, "CancelButton")->click();
    }
    const uint8_t expected[] = {200, 100, 0, 0};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TZRF8Object *o = drive->ObjectOfIndex(i);
        ASSERT_TRUE(StateUntil(
            o, [](const RollCoding::TChannelState &) { return true; }, 10000));
        EXPECT_EQ(RollCoding::ReadState(o->MemState).Pos, expected[i]);
    }
}

TEST_F(RollerWindowsSim, DesignRollerSecondButtonSetToUpIsWrittenAndReadBack)
{
    TZRF8Element *design = ConnectAndRead(kDesignRoller);
    ASSERT_NE(design, nullptr);
    ASSERT_GE(design->MemConfig.Usable(), 32);
    const TBytes record1(design->MemConfig.Mem.begin(), design->MemConfig.Mem.begin() + 16);
    {
        TRollDesignSetupForm form(design, true);
        form.show();
        ASSERT_TRUE(W<QWidget>(form, "TxButtonGroup")->isVisible());
        W<QTabBar>(form, "TxButtonTabControl")->setCurrentIndex(1);
        ASSERT_EQ(form.Model().TxI(), 1);
        W<QCheckBox>(form, "TxButtonEnableBox")->click();
        W<QCheckBox>(form, "BSOn1Box")->click();
        ASSERT_TRUE(form.Choice(3)->isEnabled());
        form.Choice(3)->click(); // "Open": up, for 90 s
        W<QTabBar>(form, "ControlTab")->setCurrentIndex(0);
        Type(W<QLineEdit>(form, "TimeEdit"), QStringLiteral("90"));
        EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), QStringLiteral("1:30"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const TBytes record2 = {0x00, 0x00, 0x00, 0xC0, 0x0A, 0x00, 0x00, 0x01,
                            0x38, 0x05, 0x00, 0x00, 0x07, 0x08, 0x00, 0x00};
    EXPECT_EQ(design->MemConfig.State, MemState::Changed);
    EXPECT_EQ(design->Objects->MemConfigState, MemState::Read); // the channel was not touched
    ASSERT_TRUE(WriteAndWait(design));
    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kDesignRoller);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin() + 16, again->MemConfig.Mem.begin() + 32), record2);
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin(), again->MemConfig.Mem.begin() + 16), record1);
}

TEST_F(RollerWindowsSim, DesignRollerCancelWritesNothing)
{
    TZRF8Element *design = ConnectAndRead(kDesignRoller);
    ASSERT_NE(design, nullptr);
    const TBytes memory = design->MemConfig.Mem;
    const TBytes channel = design->Objects->MemConfig;
    {
        TRollDesignSetupForm form(design, true);
        form.show();
        Type(W<QLineEdit>(form, "PosScaleEdit"), QStringLiteral("20"));
        W<QCheckBox>(form, "BSOff1Box")->click();
        form.Choice(2)->click(); // "Stop" with the ON button alone
        W<QPushButton>(form, "CancelButton")->click();
        ASSERT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(design->MemConfig.Mem, memory);
    EXPECT_EQ(design->MemConfig.State, MemState::Read);
    EXPECT_EQ(design->Objects->MemConfig, channel);
    EXPECT_EQ(design->Objects->MemConfigState, MemState::Read);
    EXPECT_EQ(design->MemBase.State, MemState::Read);
}

// The simulator inside the test, so that the wall button can send.
class RollerLinkSim : public RollerWindowsSim {
protected:
    bool InProcess() const override { return true; }
};

TEST_F(RollerLinkSim, ButtonLinkedToOpenAtFiftyPercentMovesTheDriveThere)
{
    TZRF8Element *roller = ConnectAndRead(kRoller);
    ASSERT_NE(roller, nullptr);
    auto button = TZRF8InitElement::NewElement(kButton, 0);
    ASSERT_NE(button, nullptr);
    button->Platny = true;
    button->ArrayIdent = ElementList::Real;
    TZRF8TxRec *rec = roller->NewSens(roller->Objects, button->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TRollSensForm form(roller, rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click(); // one button of the wall button
        ASSERT_TRUE(form.Choice(5)->isEnabled());
        form.Choice(5)->click(); // "Open"
        W<QTabBar>(form, "ParamTabControl")->setCurrentIndex(1);
        Type(W<QLineEdit>(form, "OpenPosEdit"), QStringLiteral("50"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    auto linkBytes = [](const TZRF8TxRec &r) {
        TBytes b;
        for (int32_t i = 0; i < 16; ++i)
            b.push_back(uint8_t(r.GetRecData(i, 0xFF)));
        return b;
    };
    const TBytes written = linkBytes(*rec);
    const int32_t addr = rec->Adresa;
    // Open, one position: 50 % (100 half percent), the tilt open, nothing closed.
    EXPECT_EQ(TBytes(written.begin() + 7, written.end()),
              (TBytes{0x01, 0x38, 0x09, 0x00, 0x00, 0x64, 0xC8, 0x00, 0x00}));
    ASSERT_TRUE(WriteAndWait(roller));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kRoller);
    ASSERT_NE(again, nullptr);
    ASSERT_GE(again->MemTx.Usable(), addr + 16);
    EXPECT_EQ(TBytes(again->MemTx.Mem.begin() + addr, again->MemTx.Mem.begin() + addr + 16), written);

    // The drive stands open; the button sends and the drive goes to 50 %.
    TZRF8Object *channel = again->Objects;
    ASSERT_TRUE(StateUntil(
        channel, [](const RollCoding::TChannelState &s) { return s.Pos == 200; }, 10000));
    sim::OwnTelegram t;
    t.msgType = uint8_t(written[3] & 0x0F);
    t.data = {0x00, 0x01};
    Air()->Device(uint32_t(kButton))->SendOwn(t);
    std::vector<int> seen;
    EXPECT_TRUE(StateUntil(
        channel,
        [&](const RollCoding::TChannelState &s) {
            seen.push_back(s.Pos);
            return !s.Moving && s.Pos == 100;
        },
        15000))
        << ::testing::PrintToString(seen);
}

TEST(RollerWindowsWiring, StartUpInstallsTheRollerWindows)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    const QString names[] = {QStringLiteral("TRollSetupForm"), QStringLiteral("TRollDesignSetupForm")};
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        for (const QString &n : names)
            EXPECT_TRUE(HasSetupWindowOpener(n)) << n.toStdString();
        EXPECT_TRUE(HasLinkWindowOpener(QStringLiteral("TRollSensForm")));
    }
    for (const QString &n : names)
        EXPECT_FALSE(HasSetupWindowOpener(n)) << n.toStdString();
    EXPECT_FALSE(HasLinkWindowOpener(QStringLiteral("TRollSensForm")));
    SetPrompt(nullptr);
}

} // namespace
