// The first-generation light sensor's setup window on the screen: both languages fit with every
// text found, the developer panel widens it within the screen, the regulator page's controls
// write their bytes, the PIR page and the developer panel make one motion-sensor choice, and the
// start-up installs it. Against corvane-sim: the PIR time typed on the
// PIR page is written and read back after the program starts again; the state page's control
// command turns the regulator to its low level once the states are confirmed, and the page shows
// it. With FENDRAL_SCREENSHOTS set (under a real X server) the window is saved there.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "base/LanguageTexts.h"
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVzElement.h"
#include "devices/lightreg/ui/TrVzSetupForm.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr int32_t kFirst = 0x950010;

class TrVzSetupFormTest : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> sensor;

    void TearDown() override
    {
        AppSetup.DbgMode = 0;
        TFormsTest::TearDown();
    }
    void MakeSensor()
    {
        sensor = Make(kFirst, "Corridor");
        sensor->MemBase.Mem.resize(40, 0);
        sensor->MemBase.Mem[14] = 0x01;
        sensor->MemBase.Mem[15] = 0x09;
        sensor->MemBase.Length = 40;
        sensor->MemConfig.Mem.assign(32, 0);
        sensor->MemConfig.Mem[30] = 0x43;
        sensor->MemConfig.Length = 32;
        sensor->ObjectOfIndex(0)->MemConfig = {67, 0x90, 0x20, 75, 100, 20, 0x41, 0x02};
        sensor->ObjectOfIndex(1)->MemConfig = {83, 0x80, 0, 0, 0};
        sensor->ObjectOfIndex(2)->MemConfig = {19, 0x94, 0x00, 100, 185, 160, 50, 10, 20, 60, 70, 0x85, 0x21, 0};
        sensor->ObjectOfIndex(2)->MemState = {0x06, 100, 80, 0, 0, 0, 0x45, 0x80, 0, 185};
    }
};

TEST_F(TrVzSetupFormTest, FitsInBothLanguagesAndWidensForDevelopers)
{
    AppSetup.DbgMode = 1;
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        MakeSensor();
        TTRVZSetupForm form(sensor.get(), false, 100);
        form.show();
        auto *pages = W<QTabWidget>(form, "PageControl");
        for (int i = pages->count() - 1; i >= 0; --i) {
            pages->setCurrentIndex(i);
            Check(form, qPrintable(pages->tabText(i)));
        }
        // The developer's function-code list names an unknown code "??? SCENE" itself.
        for (QComboBox *c : form.findChildren<QComboBox *>())
            for (int i = 0; i < c->count() && c->objectName() != QLatin1String("ControlFcCombo"); ++i)
                EXPECT_FALSE(c->itemText(i).contains(QStringLiteral("???"))) << c->objectName().toStdString() << i;
        W<QPushButton>(form, "AdvanceBitBtn")->click();
        ASSERT_TRUE(form.Wide());
        Check(form, "wide");
        if (QLatin1String(language) == QLatin1String("EN")) {
            // The state page's "RxPir/Config/PIRMode" row text must not answer the shorter path.
            EXPECT_EQ(W<QLabel>(form, "PirModeLabel")->text(), QStringLiteral("Mode"));
            W<QPushButton>(form, "AdvanceBitBtn")->click();
            pages->setCurrentIndex(3);
            form.adjustSize();
            Shot(form, "light-sensor-gen1-regulator.png");
            pages->setCurrentIndex(0);
            Shot(form, "light-sensor-gen1.png");
        }
        // Offline the state page only shows.
        EXPECT_FALSE(W<QWidget>(form, "ControlGroup")->isEnabled());
        EXPECT_FALSE(W<QPushButton>(form, "ReadStateButton")->isEnabled());
        W<QPushButton>(form, "CancelButton")->click();
    }
}

TEST_F(TrVzSetupFormTest, RegulatorControlsWriteTheirBytesOnOk)
{
    MakeSensor();
    TTRVZSetupForm form(sensor.get(), false, 100);
    form.show();
    W<QTabWidget>(form, "PageControl")->setCurrentIndex(3);
    W<QSlider>(form, "OffsetLevelBar")->setValue(60);
    auto *init = W<QLineEdit>(form, "InitLevelEdit");
    init->setText(QStringLiteral("55.5"));
    emit init->textEdited(init->text());
    ASSERT_TRUE(form.RegliChangeTimer()->isActive());
    auto *low = W<QComboBox>(form, "LowLeaveBox");
    low->setCurrentIndex(2); // switch off: offered from module version 67
    emit low->activated(2);
    EXPECT_FALSE(form.RegliChangeTimer()->isActive()); // the typed level was taken first
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    const TBytes &cfg = sensor->ObjectOfIndex(2)->MemConfig;
    EXPECT_EQ(cfg[13], 0xA8);
    EXPECT_EQ(cfg[5], 111);
    EXPECT_EQ(cfg[9] & 0x80, 0x80);
    EXPECT_EQ(cfg[11] & 0x80, 0x80);
    EXPECT_EQ(sensor->ObjectOfIndex(2)->MemConfigState, MemState::Changed);
    EXPECT_EQ(sensor->ObjectOfIndex(0)->MemConfigState, MemState::Read); // the PIR was not touched
}

// The motion sensors' enables stand on the developer panel, the rest of the motion sensor's
// choice on the PIR page: a choice on either keeps what the other shows.
TEST_F(TrVzSetupFormTest, PirChoiceJoinsThePageAndTheDeveloperPanel)
{
    AppSetup.DbgMode = 1;
    MakeSensor();
    TTRVZSetupForm form(sensor.get(), false, 100);
    form.show();
    W<QPushButton>(form, "AdvanceBitBtn")->click();
    const std::array<bool, 3> before = form.Model().PirPage().Enables;
    W<QCheckBox>(form, "PirEnabled1Box")->click();
    EXPECT_EQ(form.Model().PirPage().Enables[1], !before[1]);
    EXPECT_EQ(form.Model().PirPage().Enables[0], before[0]);

    W<QTabWidget>(form, "PageControl")->setCurrentIndex(1);
    auto *mode = W<QComboBox>(form, "PirModeCombo");
    const int other = 1 - form.Model().PirPage().ModeItem;
    mode->setCurrentIndex(other);
    emit mode->activated(other);
    EXPECT_EQ(form.Model().PirPage().ModeItem, other);
    EXPECT_EQ(form.Model().PirPage().Enables[1], !before[1]); // the panel's enable stays
    EXPECT_EQ(W<QCheckBox>(form, "PirEnabled1Box")->isChecked(), !before[1]);

    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    EXPECT_EQ(sensor->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(sensor->ObjectOfIndex(2)->MemConfigState, MemState::Read); // the regulator was not touched
}

TEST(TrVzSetupWiring, StartUpInstallsTheFirstGenerationWindow)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasSetupWindowOpener(TZRF8ElementTRVZ::SetupForm));
    }
    EXPECT_FALSE(HasSetupWindowOpener(TZRF8ElementTRVZ::SetupForm));
    SetPrompt(nullptr);
}

class TrVzSetupSim : public TSimWindowTest {
protected:
    TrVzSetupSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml") {}
    bool InProcess() const override { return true; }
};

TEST_F(TrVzSetupSim, PirTimeIsWrittenAndTheRegulatorCommanded)
{
    TZRF8Element *e = ConnectAndRead(kFirst);
    ASSERT_NE(e, nullptr);
    const int32_t code = RegliSecondsToCode(600, 0);
    {
        TTRVZSetupForm form(e, true, 100);
        form.show();
        W<QTabWidget>(form, "PageControl")->setCurrentIndex(1);
        auto *time = W<QLineEdit>(form, "TimeEdit");
        time->setText(QStringLiteral("10:00"));
        emit time->textEdited(time->text());
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    ASSERT_EQ(e->ObjectOfIndex(0)->MemConfig[3] & 0x7F, code);
    ASSERT_TRUE(WriteAndWait(e));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kFirst);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig[3] & 0x7F, code);

    TTRVZSetupForm form(again, true, 100);
    form.show();
    EXPECT_EQ(form.Model().PirPage().TimeText, TrVzSetup::TimeCodeText(code, 1));
    // The states are confirmed by two reads 3 s apart before the command buttons come back (the
    // window's clock runs faster than the program's here).
    int64_t t = 0;
    auto *go = W<QPushButton>(form, "ControlGoButton");
    ASSERT_TRUE(Pump(
        [&] {
            form.StateTick(t += 250);
            return go->isEnabled();
        },
        kWaitHangGuardMs));
    auto *mode = W<QComboBox>(form, "ControlRegModeCombo");
    mode->setCurrentIndex(3); // low
    emit mode->activated(3);
    go->click();
    auto *lowRadio = W<QRadioButton>(form, "StateLevel1Radio");
    EXPECT_TRUE(Pump(
        [&] {
            form.StateTick(t += 250);
            const TBytes &st = again->ObjectOfIndex(2)->MemState;
            return st.size() >= 10 && (st[0] & 7) == 1 && lowRadio->isChecked();
        },
        kWaitHangGuardMs));
    EXPECT_TRUE(W<QRadioButton>(form, "StateMode1Radio")->isChecked()); // manual
    W<QPushButton>(form, "CancelButton")->click();
}

} // namespace
