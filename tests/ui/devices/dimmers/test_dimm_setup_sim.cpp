// The newer dimmer setup window against corvane-sim through the program's real kernels and
// command engine: on the two-channel DALI dimmer of the third definition the window sets channel
// 1's minimum level, sends 40 % and follows the ramp until the level settles; OK writes only
// channel 1's configuration, which the simulated device then holds and the program reads back
// after a restart. A device-map change acts on the DALI controller at once; Cancel puts the
// controller's bytes back and nothing is written.
#include "base/Codings.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "devconfig/ReceiverState.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/HeldClock.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/support/SteppedDeviceClock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int32_t kDimmerV3 = 0x390101;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dimmer_building.xml";

class DimmSetupSim : public TSimWindowTest {
protected:
    DimmSetupSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }

    THeldClockScope clock_; // outlives the kernels, which read it

    // The simulated device's object as the device holds it now.
    sim::SimObject SimObj(int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kDimmerV3));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
};

TEST_F(DimmSetupSim, MinimumLevelAndFortyPercentFollowedToSettledThenOkWritesOnlyChannelOne)
{
    // 40 % from 0 takes 800 ms of the device's time: four looks at its clock.
    TSteppedDeviceClock deviceClock(200); // before the device first looks at its clock
    TZRF8Element *e = ConnectAndRead(kDimmerV3);
    ASSERT_NE(e, nullptr);
    auto *dimmer = dynamic_cast<TZRF8ElementDimm1 *>(e);
    ASSERT_TRUE(dimmer && dimmer->isDimmDefineV3());
    const TBytes ch2 = e->ObjectOfIndex(1)->MemConfig;
    const TBytes controller = e->ObjectOfIndex(2)->MemConfig;
    TBytes ch1 = e->ObjectOfIndex(0)->MemConfig;
    ASSERT_EQ(ch1.size(), 11u);
    {
        TDimmSetup2Form form(e, true, 0, true);
        form.show();
        // The minimum level 5 % through its list.
        auto *min = W<QComboBox>(form, "MinLevelCombo");
        const int i = min->findData(10);
        ASSERT_GE(i, 0);
        min->setCurrentIndex(i);
        emit min->activated(i);
        // 40 % typed and sent with the apply button.
        auto *edit = W<QLineEdit>(form, "NewLevelEdit");
        edit->setText(QStringLiteral("40"));
        emit edit->textEdited(edit->text());
        clock_.Clock().Hold();
        W<QToolButton>(form, "GoLevelButton")->click();
        EXPECT_EQ(e->ObjectOfIndex(0)->CMD, (TBytes{0x03, 0x03, 80, 0x33}));
        // Read back while it ramps, a second apart until two readings agree; the device's time
        // moves on with each reading, so one falls on the way up. The program's clock stands
        // still meanwhile and moves on by the window's pause once a reading is in, so the
        // readings are as many however slowly the machine runs, and each is taken before the
        // window's poll asks for the next.
        std::vector<int32_t> seen;
        bool taken = false;
        ASSERT_TRUE(Pump(
            [&] {
                const TZRF8Object *o = e->ObjectOfIndex(0);
                if (o->MemStateState != MemState::Read) {
                    taken = false;
                } else if (!taken) {
                    taken = true;
                    if (o->MemState.size() >= 7 && (seen.empty() || seen.back() != o->MemState[1]))
                        seen.push_back(o->MemState[1]);
                    clock_.Clock().Advance(TReceiverStateFollow::SettleAfterMs + 1);
                }
                form.ObjReadTimerTimer();
                return form.Model().Control().State(0).ReadStateStable >= 2 &&
                       form.Model().Control().State(0).StateInit < 0;
            },
            kWaitHangGuardMs));
        clock_.Clock().Release();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 80);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int32_t v) { return v > 0 && v < 80; }))
            << "a reading on the way up" << ::testing::PrintToString(seen);
        EXPECT_EQ(W<QSlider>(form, "ActLevelBar")->value(), 80);
        EXPECT_EQ(W<QLabel>(form, "ActLevelLabel")->text(),
                  LevelToStr(80) + QStringLiteral(" (") + LevelToStr(80) + QLatin1Char(')'));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    ch1[4] = 10;
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, ch1);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Read);
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfigState, MemState::Read);
    EXPECT_EQ(e->MemBase.State, MemState::Read);
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
    ASSERT_TRUE(WriteAndWait(e));
    EXPECT_EQ(SimObj(0).config, ch1);
    EXPECT_EQ(SimObj(1).config, ch2);
    EXPECT_EQ(SimObj(2).config, controller);

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kDimmerV3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, ch1);
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig, ch2);
}

TEST_F(DimmSetupSim, CancelAfterADeviceMapChangeRestoresTheControllerBytes)
{
    TZRF8Element *e = ConnectAndRead(kDimmerV3);
    ASSERT_NE(e, nullptr);
    TZRF8Object *ac = e->ObjectOfIndex(2);
    const TBytes controller = ac->MemConfig;
    const TBytes mem6 = e->MemType6.Mem;
    {
        TDimmSetup2Form form(e, true, 0, true);
        form.show();
        W<QPushButton>(form, "AdvanceBitBtn")->click();
        auto *map = W<QComboBox>(form, "DeviceMapCombo");
        ASSERT_TRUE(map->isVisible());
        // The first map the device does not have now.
        const int other = map->currentIndex() == 0 ? 1 : 0;
        ASSERT_LT(other, map->count());
        map->setCurrentIndex(other);
        emit map->activated(other);
        EXPECT_NE(ac->MemConfig, controller) << "the controller changes at once";
        W<QPushButton>(form, "CancelButton")->click();
        ASSERT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ac->MemConfig, controller);
    EXPECT_EQ(ac->MemConfigState, MemState::Read);
    EXPECT_EQ(e->MemType6.Mem, mem6);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Read);
    EXPECT_LT(c_->WriteChanges(), 1) << "nothing to write";
    EXPECT_EQ(SimObj(2).config, controller);
}

// The DALI channel's choice for levels below its minimum (channel 2, minimum 5 %) is byte 2 bit 5
// of its configuration: chosen in the window and written, the device holds that bit and nothing
// else of the channel, the other channel or the controller moves; after a restart the window shows
// the choice read back, and choosing the other item clears the bit alone again.
TEST_F(DimmSetupSim, BelowMinimumChoiceOfTheDaliChannelIsItsOwnBitWrittenAndReadBack)
{
    TZRF8Element *e = ConnectAndRead(kDimmerV3);
    ASSERT_NE(e, nullptr);
    const TBytes ch1 = e->ObjectOfIndex(0)->MemConfig;
    const TBytes ch2 = e->ObjectOfIndex(1)->MemConfig;
    const TBytes controller = e->ObjectOfIndex(2)->MemConfig;
    ASSERT_EQ(ch2.size(), 11u);
    ASSERT_EQ(ch2[4], 10);       // minimum 5 %: the choice is offered
    ASSERT_EQ(ch2[2] & 0x20, 0); // raise to the minimum
    // The item of the window's channel page chosen (value 0 or 1), then OK and the write.
    auto choose = [&](TZRF8Element *el, int value) {
        TDimmSetup2Form form(el, true, 1, true);
        form.show();
        auto *combo = W<QComboBox>(form, "MinLevelForcedCombo");
        EXPECT_TRUE(combo->isVisible());
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_EQ(combo->currentIndex(), 1 - value) << "the other item is shown before";
        const int i = combo->findData(value);
        EXPECT_GE(i, 0);
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        W<QPushButton>(form, "OKButton")->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    };
    TBytes forced = ch2;
    forced[2] |= 0x20; // switch off below the minimum
    choose(e, 1);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, forced);
    ASSERT_TRUE(WriteAndWait(e));
    EXPECT_EQ(SimObj(1).config, forced);
    EXPECT_EQ(SimObj(0).config, ch1);
    EXPECT_EQ(SimObj(2).config, controller);

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kDimmerV3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig, forced);
    choose(again, 0);
    ASSERT_TRUE(WriteAndWait(again));
    EXPECT_EQ(SimObj(1).config, ch2);
    EXPECT_EQ(SimObj(0).config, ch1);
    EXPECT_EQ(SimObj(2).config, controller);
}

} // namespace
