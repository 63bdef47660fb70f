// The valve drive's setup window: every text found in both languages, the window fits a 1366 x 768
// screen with no text cut (FENDRAL_SCREENSHOTS: valve-setup.png); against corvane-sim it reads the
// drive, changes the period, the minimum and the power-failure box through its widgets, sends a
// level that the drive reports back with its PWM timing, and OK writes only the channel, which the
// drive then holds and the program reads back after a restart.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "devices/dimmers/ValveElement.h"
#include "devices/dimmers/ui/ValveSetupForm.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/unit/model_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

namespace {

constexpr int32_t kValve = 0x3D0B40;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/valve_building.xml";

class ValveFormsTest : public TFormsTest {};

TEST_F(ValveFormsTest, WindowFitsInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto e = Make(kValve, "Floor");
        ASSERT_NE(dynamic_cast<TZRF8ElementValve *>(e.get()), nullptr);
        TZRF8Object *o = e->ObjectOfIndex(0);
        // Limits 10 % - 90 %, the watchdog to the user's level, low-level PWM: every group shows.
        o->MemConfig = HexBytes("0781608A14B464");
        // Levels run from 0 to 200. Byte 1, 0x64 = 100, is half of the 10 min period, giving ON
        // 5:00 and OFF 5:00; the last byte, 0x32 = 50, is a quarter of it, giving the actual time
        // 2:30 in the tooltip.
        o->MemState = HexBytes("406400000032");
        e->NastavNazev(0, QStringLiteral("Radiator"));
        TValveSetupForm form(e.get(), true);
        form.show();
        EXPECT_EQ(W<QTabBar>(form, "KanalTabControl")->count(), 1);
        for (const char *name : {"MinLevelUsedZeroCheckBox", "MaxLevelUsedFullCheckBox", "Mode26RadioGroup",
                                 "OWDTCheckBox", "ActiveLevelGroupBox", "StateGroup", "PwmLed"})
            EXPECT_TRUE(W<QWidget>(form, name)->isVisible()) << name;
        EXPECT_EQ(W<QGroupBox>(form, "ActiveLevelGroupBox")->title(), LngText("Valve/Config/OWDTLevel"));
        EXPECT_EQ(W<QComboBox>(form, "PWMPeriodCombo")->currentText(), QStringLiteral("10 min"));
        EXPECT_EQ(W<QLabel>(form, "ActLevelLabel")->toolTip(),
                  QStringLiteral("ON (5:00) / OFF (5:00) ActualTime: 2:30/ MaxTime: 10:00"));
        Check(form, "valve page");
        // Compared as text, since comparing the two char pointers would compare addresses.
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "valve-setup.png");
        W<QPushButton>(form, "CancelButton")->click();
        // Opening, filling and cancelling the window must not mark the channel as changed, or the
        // next write would send it.
        EXPECT_EQ(o->MemConfigState, MemState::Read);
    }
}

// The simulator runs inside the test process, so a test can look at the simulated device's own
// memory as well as at what the program believes it holds.
class ValveSetupSim : public TSimWindowTest {
protected:
    ValveSetupSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }

    sim::SimObject SimObj(int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kValve));
        EXPECT_NE(d, nullptr);
        // A missing device is reported and yields an empty object, so the comparison fails instead
        // of dereferencing null.
        return d ? d->Object(index) : sim::SimObject{};
    }
};

TEST_F(ValveSetupSim, PeriodMinimumAndPowerFailureThroughTheWidgetsWrittenAndReadBack)
{
    TZRF8Element *e = ConnectAndRead(kValve);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(dynamic_cast<TZRF8ElementValve *>(e), nullptr);
    ASSERT_EQ(e->ObjectOfIndex(0)->MemConfig, HexBytes("0780208A00C8C8"));
    // Three bytes differ from what was read: byte 1 gains bit 0x20 for the power-failure box (0x80
    // to 0xA0), byte 3 goes from 0x8A to 0x85 as the period drops from 10 to 5 min, and byte 4
    // becomes 0x14 = 20, which is 10 % in half-percent steps.
    const TBytes want = HexBytes("07A0208514C8C8"); // power-failure state kept, 5 min, minimum 10 %
    {
        TValveSetupForm form(e, true);
        form.show();
        EXPECT_EQ(W<QLineEdit>(form, "ChannelNameEdit")->text(), QStringLiteral("Radiator"));
        auto *period = W<QComboBox>(form, "PWMPeriodCombo");
        const int i = period->findText(QStringLiteral("5 min"));
        // findText gives -1 when the entry is missing, and selecting that would merely clear the
        // combo.
        ASSERT_GE(i, 0);
        period->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
        // sends it.
        emit period->activated(i);
        // The slider counts half percents, so 20 is the 10 % minimum. Unlike the combo and the
        // edits, setValue emits valueChanged by itself.
        W<QSlider>(form, "MinLevelBar")->setValue(20);
        EXPECT_TRUE(W<QCheckBox>(form, "MinLevelUsedZeroCheckBox")->isVisible()) << "a minimum is set now";
        W<QCheckBox>(form, "PwrOnBox")->click();
        EXPECT_EQ(W<QGroupBox>(form, "ChannelGroup")->title(), LngText("Config/SettingChange"));

        // 75 % typed and sent; the drive takes it and its state follows into the window.
        auto *edit = W<QLineEdit>(form, "NewLevelEdit");
        edit->setText(QStringLiteral("75"));
        emit edit->textEdited(edit->text());
        W<QPushButton>(form, "GoUpButton")->click();
        // The level travels in half percents as well: 75 % * 2 = 150.
        EXPECT_EQ(e->ObjectOfIndex(0)->CMD, (TBytes{3, 1, 150, 0}));
        ASSERT_TRUE(Pump(
            [&] {
                form.StateGrafikaTimerTimer();
                const TZRF8Object *o = e->ObjectOfIndex(0);
                // The size is checked before byte 1 is read, because the state may still be short
                // or empty. The wait ends only when the drive itself reports 150, not when the
                // command was merely queued.
                return o->MemStateState == MemState::Read && o->MemState.size() >= 6 && o->MemState[1] == 150;
            },
            15000));
        EXPECT_EQ(W<QLabel>(form, "ActLevelLabel")->text(), LevelToStr(150));
        EXPECT_EQ(W<QLabel>(form, "StatusText")->text(), LngText("Valve/State/StatusOK"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, want);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    // The base memory stays as read, so the write that follows carries the channel's change and
    // not the base.
    EXPECT_EQ(e->MemBase.State, MemState::Read);
    ASSERT_TRUE(WriteAndWait(e));
    // Read from the simulated drive directly, so a program that only updated its own copy would
    // fail here.
    EXPECT_EQ(SimObj(0).config, want);

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kValve);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, want);
    // This window is never shown: the constructor already fills the widgets from the element, so
    // their values can be checked at once. Visibility could not be tested this way.
    TValveSetupForm form(again, false);
    EXPECT_EQ(W<QComboBox>(form, "PWMPeriodCombo")->currentText(), QStringLiteral("5 min"));
    EXPECT_EQ(W<QSlider>(form, "MinLevelBar")->value(), 20);
    EXPECT_TRUE(W<QCheckBox>(form, "PwrOnBox")->isChecked());
}

} // namespace
