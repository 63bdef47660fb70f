// The design relay's, pulse relay's and pulse counter's windows against corvane-sim through the
// program's real kernels and command engine: what a window changes through its widgets is
// written to the simulated device and read back the same after the program starts again.
#include "devices/actuators/ui/RPulseSetupForm.h"
#include "devices/actuators/ui/RelayDesignSetupForm.h"
#include "devices/sensors/ui/TCntSetupForm.h"
#include "tests/support/SimWindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kDesignRelay = 0x300A10;
constexpr int32_t kPulseRelay = 0x2C0A20;
constexpr int32_t kCounter = 0x8D0A30;

class SwitchingWindowsSim : public TSimWindowTest {
protected:
    SwitchingWindowsSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/switching_building.xml") {}
    bool WaitsForLateReplies() const override { return true; }
};

TEST_F(SwitchingWindowsSim, DesignRelayButtonFunctionWrittenToConfigurationMemory)
{
    TZRF8Element *relay = ConnectAndRead(kDesignRelay);
    ASSERT_NE(relay, nullptr);
    ASSERT_GE(relay->MemConfig.Usable(), 32);
    const TBytes before(relay->MemConfig.Mem.begin(), relay->MemConfig.Mem.begin() + 32);
    {
        TRelayDesignSetupForm form(relay, true);
        form.show();
        ASSERT_TRUE(W<QWidget>(form, "TxButtonGroup")->isVisible());
        EXPECT_TRUE(form.Choice(1)->isChecked()); // ON+OFF as read
        // Only the ON button: the two-button functions go; choose the timer and type its time.
        W<QCheckBox>(form, "BSOff1Box")->click();
        EXPECT_FALSE(form.Choice(1)->isEnabled());
        ASSERT_TRUE(form.Choice(7)->isEnabled());
        form.Choice(7)->click(); // TIMER/OFF
        auto *time = W<QLineEdit>(form, "TimeEdit");
        ASSERT_TRUE(time->isEnabled());
        time->setText(QStringLiteral("1:30"));
        emit time->editingFinished();
        // The second function: made active with the OFF button switching off.
        W<QTabBar>(form, "TxButtonTabControl")->setCurrentIndex(1);
        ASSERT_EQ(form.Model().TxI(), 1);
        W<QCheckBox>(form, "TxButtonEnableBox")->click();
        EXPECT_FALSE(form.OkButton()->isEnabled()); // active without a button: not valid
        EXPECT_FALSE(form.HintText().isEmpty());
        W<QCheckBox>(form, "BSOff1Box")->click();
        form.Choice(4)->click(); // OFF
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    const TBytes record1 = {0x01, 0x00, 0x00, 0xC0, 0x0A, 0xFF, 0xFF, 0x01,
                            0x27, 0x00, 0x03, 0x84, 0x00, 0x00, 0x00, 0x00};
    const TBytes record2 = {0x00, 0x00, 0x00, 0xC0, 0x05, 0x00, 0x00, 0x01,
                            0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(TBytes(relay->MemConfig.Mem.begin(), relay->MemConfig.Mem.begin() + 16), record1);
    EXPECT_EQ(relay->MemConfig.State, MemState::Changed);
    ASSERT_TRUE(WriteAndWait(relay));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kDesignRelay);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin(), again->MemConfig.Mem.begin() + 16), record1);
    EXPECT_EQ(TBytes(again->MemConfig.Mem.begin() + 16, again->MemConfig.Mem.begin() + 32), record2);
    EXPECT_NE(TBytes(again->MemConfig.Mem.begin(), again->MemConfig.Mem.begin() + 32), before);
}

// An output switched, then the link to the radio interface lost before the device answered (the
// simulated transceiver stops): the box goes back to the state the device gave last and the hint
// line says why, instead of keeping the click.
TEST_F(SwitchingWindowsSim, DesignRelayOutputSwitchedWithTheLinkLostGoesBackAndSaysWhy)
{
    TZRF8Element *relay = ConnectAndRead(kDesignRelay);
    ASSERT_NE(relay, nullptr);
    TRelayDesignSetupForm form(relay, true);
    form.show();
    ASSERT_TRUE(PumpWindow(
        form, [&] { return !form.ObjReadTimer()->isActive(); }, kWaitHangGuardMs));
    auto *box = W<QCheckBox>(form, "CurReleBox1");
    const bool was = box->isChecked();

    box->click();
    EXPECT_EQ(box->isChecked(), !was); // as clicked while the command is on its way
    ASSERT_TRUE(CutLink());
    form.ObjReadTimerTimer();
    EXPECT_EQ(box->isChecked(), was);
    EXPECT_EQ(
        form.HintText(),
        QStringLiteral("The link to the radio interface was lost: the states shown are those the device gave last."));
}

TEST_F(SwitchingWindowsSim, PulseRelayWidthWrittenAndTestPulseSeenInTheState)
{
    TZRF8Element *pulse = ConnectAndRead(kPulseRelay);
    ASSERT_NE(pulse, nullptr);
    ASSERT_EQ(pulse->ObjectOfIndex(0)->MemConfig, (TBytes{0x01, 0x80, 0x0A, 0x00}));
    {
        TRPulseSetupForm form(pulse, true);
        form.show();
        auto *width = W<QLineEdit>(form, "Ch1TimeEdit");
        width->setText(QStringLiteral("2.5"));
        emit width->textEdited(width->text());
        emit width->editingFinished();
        ASSERT_EQ(form.Model().Width(0), 25);
        // The test pulse with the width shown (not yet saved): the channel is seen on.
        W<QPushButton>(form, "StateCh1TestBtn")->click();
        EXPECT_EQ(pulse->ObjectOfIndex(0)->CMD, (TBytes{0x06, 0xC7, 0x00, 0x00, 25, 0x00, 0x00}));
        auto *state = W<QLabel>(form, "StateCh1StateLabel");
        EXPECT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                return state->text() == QStringLiteral("ON");
            },
            kWaitHangGuardMs));
        // And off again once the 2.5 s are over.
        EXPECT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                return state->text() == QStringLiteral("OFF");
            },
            kWaitHangGuardMs));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(pulse->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    ASSERT_TRUE(WriteAndWait(pulse));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kPulseRelay);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, (TBytes{0x01, 0x80, 25, 0x00}));
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig, (TBytes{0x01, 0x80, 0x0A, 0x00}));
}

TEST_F(SwitchingWindowsSim, CounterSetAndReadBack)
{
    TZRF8Element *counter = ConnectAndRead(kCounter);
    ASSERT_NE(counter, nullptr);
    TTCntSetupForm form(counter, true);
    form.show();
    W<QTabWidget>(form, "PageControl")->setCurrentIndex(1);
    W<QPushButton>(form, "ReadAllStateButton")->click();
    TZRF8Object *input = counter->ObjectOfIndex(0);
    ASSERT_TRUE(Pump(
        [&] {
            form.ObjReadTimerTimer();
            return input->MemStateState == MemState::Read && input->MemState.size() >= 10;
        },
        kWaitHangGuardMs));
    auto count = [&] {
        const TBytes &s = input->MemState;
        return (uint32_t(s[6]) << 24) | (uint32_t(s[7]) << 16) | (uint32_t(s[8]) << 8) | s[9];
    };
    EXPECT_GE(count(), 1234u); // it counts on
    form.InputQuery = [](const QString &, const QString &, QString &text) {
        text = QStringLiteral("305419896");
        return true;
    };
    auto *set = W<QPushButton>(form, "Obj0SetCountButton");
    ASSERT_TRUE(Pump(
        [&] {
            form.ObjReadTimerTimer();
            return set->isEnabled();
        },
        kWaitHangGuardMs));
    set->click();
    ASSERT_TRUE(Pump(
        [&] {
            form.ObjReadTimerTimer();
            return input->MemStateState == MemState::Read;
        },
        kWaitHangGuardMs));
    W<QPushButton>(form, "ReadAllStateButton")->click();
    // The window shows the count at one of its polls after the state came in: wait until it shows
    // the count read (which goes on counting), not only for the state.
    auto *edit = W<QLineEdit>(form, "Obj0CountEdit");
    ASSERT_TRUE(Pump(
        [&] {
            form.ObjReadTimerTimer();
            return input->MemStateState == MemState::Read && edit->text().contains(QString::number(count()));
        },
        kWaitHangGuardMs))
        << edit->text().toStdString();
    EXPECT_GE(count(), 305419896u);
    EXPECT_LE(count(), 305419896u + 10);
}

} // namespace
