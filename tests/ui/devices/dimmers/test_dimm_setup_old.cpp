// The older dimmers' setup window: every text found in both languages and the window fits a
// 1366 x 768 screen on a DALI channel's page, on the page of all states and with a PWM dimmer's
// diagnostics (FENDRAL_SCREENSHOTS: dimmer-setup-old.png); against corvane-sim the tab "2" of the
// two-channel DALI dimmer edits channel 2 through its widgets, sends a level that the window
// follows, addresses the channel's DALI bus to its end, and OK writes only that channel and the
// power-on action, which the device then holds and the program reads back after a restart.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/ui/DimmSetupForm.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/FormsTest.h"
#include "tests/support/WaitFor.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/support/SteppedDeviceClock.h"
#include "tests/unit/model_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QTableWidget>
#include <QToolButton>

namespace {

constexpr int32_t kDali = 0x380A02, kSingle = 0x250A01;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dimmer_old_building.xml";

// Selects the tab of that caption through the tab bar, as a click does.
bool ClickTab(QWidget &form, const QString &caption)
{
    auto *bar = form.findChild<QTabBar *>(QStringLiteral("KanalTabControl"));
    for (int i = 0; bar && i < bar->count(); ++i)
        if (bar->tabText(i) == caption) {
            bar->setCurrentIndex(i);
            return true;
        }
    return false;
}

class DimmSetupOldFormTest : public TFormsTest {
protected:
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        TFormsTest::TearDown();
    }
};

TEST_F(DimmSetupOldFormTest, WindowFitsInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto e = Make(kDali, "Hall");
        auto *dimmer = dynamic_cast<TZRF8ElementDimm1 *>(e.get());
        ASSERT_NE(dimmer, nullptr);
        EXPECT_EQ(dimmer->SetupForm(), TZRF8ElementDimm1::SetupFormOld);
        e->MemConfig.Mem[2] = 0x02; // DALI driver 2.01: power-on action, addressing, DALI window
        e->MemConfig.Mem[3] = 0x01;
        e->MemBase.Mem[39] = 0x0C;
        e->MemConfig.Mem[11] = 0x82; // channel 2 drives DALI group 1
        e->NastavNazev(1, QStringLiteral("Wall"));
        e->ObjectOfIndex(1)->MemState = HexBytes("0064000000");
        {
            TDimmSetupForm form(e.get(), true, 1);
            form.show();
            EXPECT_EQ(form.Model().Page(), 1);
            EXPECT_EQ(W<QLineEdit>(form, "ChannelLabelEdit")->text(), QStringLiteral("Wall"));
            for (const char *name : {"DaliAdresaGroup", "DaliAdresaButton", "POnTestCombo", "Mode26RadioGroup",
                                     "StateControl2Group", "StatusText2"})
                EXPECT_TRUE(W<QWidget>(form, name)->isVisible()) << name;
            EXPECT_FALSE(W<QWidget>(form, "Mode27RadioGroup")->isVisible());
            EXPECT_FALSE(W<QWidget>(form, "StateControl1Group")->isVisible());
            EXPECT_EQ(W<QComboBox>(form, "POnTestCombo")->currentText(), LngText("Dimm/Config/DALI2NPONC"));
            EXPECT_EQ(W<QComboBox>(form, "DaliAdresaCombo")->count(), 16);
            EXPECT_EQ(W<QComboBox>(form, "DaliAdresaCombo")->currentData().toInt(), 0x82);
            EXPECT_EQ(W<QLabel>(form, "ActLevelLabel2")->text(), LevelToStr(100));
            Check(form, "DALI channel page");
            if (QLatin1String(language) == QLatin1String("EN"))
                Shot(form, "dimmer-setup-old.png");
            ASSERT_TRUE(ClickTab(form, LngText("Dimm/Config/AllState")));
            EXPECT_EQ(form.Model().Page(), TDimmSetupModel::AllStates);
            EXPECT_FALSE(W<QWidget>(form, "ChannelGroup")->isVisible());
            for (const char *name : {"StateControl1Group", "StateControl2Group", "ReadAllStateButton"})
                EXPECT_TRUE(W<QWidget>(form, name)->isVisible()) << name;
            Check(form, "page of all states");
            // Looking at every page changes nothing: OK then writes nothing.
            ASSERT_TRUE(ClickTab(form, LngText("Config/Channel") + QStringLiteral(" 1")));
            ASSERT_TRUE(ClickTab(form, LngText("Config/Channel") + QStringLiteral(" 2")));
            W<QPushButton>(form, "OKButton")->click();
            EXPECT_EQ(form.result(), QDialog::Accepted);
        }
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(e->ObjectOfIndex(c)->MemConfigState, MemState::Read) << c;
        EXPECT_EQ(e->MemBase.State, MemState::Read);
        EXPECT_EQ(e->MemConfig.State, MemState::Read);

        // A PWM dimmer in the service view: its period options and, after More, its diagnostics.
        AppSetup.DbgFcnEn = DBGFCN_ADVANCED;
        auto pwm = Make(0x2D0A03, "Strip");
        pwm->ObjectOfIndex(0)->MemConfig = HexBytes("03806233000000");
        TDimmSetupForm form(pwm.get(), false, 0);
        form.show();
        for (const char *name : {"Mode25RadioGroup", "Mode25Combo", "Mode26RadioGroup", "AdvanceBitBtn"})
            EXPECT_TRUE(W<QWidget>(form, name)->isVisible()) << name;
        W<QPushButton>(form, "AdvanceBitBtn")->click();
        EXPECT_TRUE(W<QWidget>(form, "DimmGroupBox")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "AdvanceBitBtn")->isVisible());
        Check(form, "PWM diagnostics");
        AppSetup.DbgFcnEn = 0;
    }
}

class DimmSetupOldSim : public TSimWindowTest {
protected:
    DimmSetupOldSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }

    sim::SimObject SimObj(int32_t id, int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(id));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
};

TEST_F(DimmSetupOldSim, TabTwoEditsChannelTwoWrittenAndReadBack)
{
    // The device's time moves on 500 ms with each look at its clock: the 2 s of the bus
    // addressing are seen through in steps, so a progress read falls while it runs.
    TSteppedDeviceClock deviceClock(500);
    TZRF8Element *e = ConnectAndRead(kDali);
    ASSERT_NE(e, nullptr);
    auto *dimmer = dynamic_cast<TZRF8ElementDimm1 *>(e);
    ASSERT_NE(dimmer, nullptr);
    ASSERT_EQ(dimmer->SetupForm(), TZRF8ElementDimm1::SetupFormOld);
    const TBytes ch1 = e->ObjectOfIndex(0)->MemConfig;
    ASSERT_EQ(e->ObjectOfIndex(1)->MemConfig, HexBytes("04800233000000"));
    // Power-failure state kept, rise 5 s, minimum 10 %, 12.3 s at the minimum.
    const TBytes want = HexBytes("04A0024314007B");
    {
        TDimmSetupForm form(e, true, 0);
        form.show();
        const QString tab2 = LngText("Config/Channel") + QStringLiteral(" 2");
        ASSERT_TRUE(ClickTab(form, tab2));
        EXPECT_EQ(form.Model().Page(), 1);
        EXPECT_EQ(W<QLineEdit>(form, "ChannelLabelEdit")->text(), QStringLiteral("Wall"));
        EXPECT_EQ(W<QComboBox>(form, "DaliAdresaCombo")->currentData().toInt(), 0x82);
        W<QSlider>(form, "MinLevelBar")->setValue(20);
        EXPECT_EQ(W<QLabel>(form, "MinLevelLabel")->text(), LevelToStr(20));
        auto *rise = W<QComboBox>(form, "RiseTimeCombo");
        rise->setCurrentIndex(4);
        emit rise->activated(4);
        W<QCheckBox>(form, "PwrOnBox")->click();
        // A time still being typed when the page changes stays with its channel.
        auto *delay = W<QLineEdit>(form, "Delay2Edit");
        delay->setText(QStringLiteral("12.34"));
        emit delay->textEdited(delay->text());
        ASSERT_TRUE(form.ProcessTimer()->isActive());
        ASSERT_TRUE(ClickTab(form, LngText("Config/Channel") + QStringLiteral(" 1")));
        EXPECT_EQ(form.Model().Page(), 0);
        EXPECT_EQ(form.Model().Delay2Index(1), 123);
        EXPECT_EQ(form.Model().Delay2Index(0), 0);
        ASSERT_TRUE(ClickTab(form, tab2));
        EXPECT_EQ(delay->text(), TDimmSetupModel::Delay2Text(123));
        // A time typed and left alone is taken when the pause ends.
        for (const int32_t typed : {50, 123}) {
            delay->setText(TDimmSetupModel::Delay2Text(typed));
            emit delay->textEdited(delay->text());
            ASSERT_TRUE(form.ProcessTimer()->isActive());
            ASSERT_TRUE(WaitFor([&] { return !form.ProcessTimer()->isActive(); }, kWaitHangGuardMs));
            EXPECT_EQ(form.Model().Delay2Index(1), typed);
        }
        auto *pon = W<QComboBox>(form, "POnTestCombo");
        const int flash = pon->findData(12);
        ASSERT_GE(flash, 0);
        pon->setCurrentIndex(flash);
        emit pon->activated(flash);

        // 75 % typed and sent; the channel ramps there and the slider follows once it settles.
        auto *edit = W<QLineEdit>(form, "NewLevelEdit2");
        edit->setText(QStringLiteral("75"));
        emit edit->textEdited(edit->text());
        W<QToolButton>(form, "GoUpButton2")->click();
        EXPECT_EQ(e->ObjectOfIndex(1)->CMD, (TBytes{0x03, 0x21, 150, 0x33}));
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                const TReceiverStateFollow::TChannel &f = form.Model().Follow(1);
                return f.ReadStateStable >= 2 && f.StateInit < 0 && e->ObjectOfIndex(1)->MemState[1] == 150;
            },
            kWaitHangGuardMs));
        EXPECT_EQ(W<QSlider>(form, "ActLevelBar2")->value(), 150);
        EXPECT_EQ(W<QLabel>(form, "ActLevelLabel2")->text(), LevelToStr(150));

        // The channel's DALI bus addressed: the button waits while the progress comes in.
        prompt_.Queue(TPromptAnswer::Yes);
        auto *address = W<QPushButton>(form, "DaliAdresaButton");
        ASSERT_TRUE(address->isEnabled());
        address->click();
        EXPECT_EQ(e->ObjectOfIndex(1)->CMD, (TBytes{0x04, 0xFE, 0x92, 0xB2, 0x80}));
        EXPECT_FALSE(address->isEnabled());
        bool progress = false;
        ASSERT_TRUE(Pump(
            [&] {
                form.ObjReadTimerTimer();
                progress = progress || !form.Model().DaliAddrHint().isEmpty();
                return form.Model().DaliAdresace < 0;
            },
            kWaitHangGuardMs));
        EXPECT_TRUE(progress) << "a progress code on the way";
        EXPECT_TRUE(address->isEnabled());

        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, want);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);
    EXPECT_EQ(e->MemBase.Mem[39], 0x0C);
    ASSERT_TRUE(WriteAndWait(e));
    EXPECT_EQ(SimObj(kDali, 1).config, want);
    EXPECT_EQ(SimObj(kDali, 0).config, ch1);

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kDali);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(1)->MemConfig, want);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, ch1);
    EXPECT_EQ(again->MemBase.Mem[39], 0x0C);
    TDimmSetupForm form(again, false, 1);
    EXPECT_EQ(form.Model().Page(), 1);
    EXPECT_EQ(W<QSlider>(form, "MinLevelBar")->value(), 20);
    EXPECT_EQ(W<QComboBox>(form, "RiseTimeCombo")->currentIndex(), 4);
    EXPECT_TRUE(W<QCheckBox>(form, "PwrOnBox")->isChecked());
    EXPECT_EQ(W<QLineEdit>(form, "Delay2Edit")->text(), TDimmSetupModel::Delay2Text(123));
    EXPECT_EQ(W<QComboBox>(form, "POnTestCombo")->currentData().toInt(), 12);
}

// The one-channel dimmer: one tab, no page of all states; a level command ramps the channel.
TEST_F(DimmSetupOldSim, SingleChannelDimmerTakesALevel)
{
    TZRF8Element *e = ConnectAndRead(kSingle);
    ASSERT_NE(e, nullptr);
    TDimmSetupForm form(e, true, -1);
    form.show();
    EXPECT_EQ(W<QTabBar>(form, "KanalTabControl")->count(), 1);
    EXPECT_EQ(form.Model().Page(), 0);
    EXPECT_FALSE(W<QWidget>(form, "ChannelDisabledBox")->isVisible());
    auto *bar = W<QSlider>(form, "ActLevelBar1");
    bar->setValue(20);
    W<QToolButton>(form, "GoUpButton1")->click();
    EXPECT_EQ(e->ObjectOfIndex(0)->CMD, (TBytes{0x03, 0x21, 20, 0x33}));
    ASSERT_TRUE(Pump(
        [&] {
            form.ObjReadTimerTimer();
            const TReceiverStateFollow::TChannel &f = form.Model().Follow(0);
            return f.ReadStateStable >= 2 && e->ObjectOfIndex(0)->MemState[1] == 20;
        },
        kWaitHangGuardMs));
    EXPECT_EQ(W<QLabel>(form, "ActLevelLabel1")->text(), LevelToStr(20));
    W<QPushButton>(form, "CancelButton")->click();
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);
}

} // namespace
