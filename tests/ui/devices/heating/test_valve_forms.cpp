// The valve drive's setup window: every text found in both languages, the window fits a 1366 x 768
// screen with no text cut (FENDRAL_SCREENSHOTS: valve-setup.png); against corvane-sim it reads the
// drive, changes the period, the minimum and the power-failure box through its widgets, sends a
// level that the drive reports back with its PWM timing, and OK writes only the channel, which the
// drive then holds and the program reads back after a restart. A typed level waits for the typing
// to pause (or Enter, which sends it and never presses OK); the limit sliders show their ranges;
// two channels open on the page of all channels; a developer's diagnostics and the read-all button
// fetch the drive's state and diagnostic words from corvane-sim.
#include "app/AppStart.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "devices/heating/ValveElement.h"
#include "devices/heating/ui/ValveSetupForm.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/FormsTest.h"
#include "tests/support/WaitFor.h"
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
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int32_t kValve = 0x3D0B40;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/valve_building.xml";

class ValveFormsTest : public TFormsTest {
protected:
    // A valve drive with `channels` valve outputs; channel 0 stands at 50 %.
    static std::unique_ptr<TZRF8Element> Valve(int32_t channels, const char *cfg = "0780208A00C8C8")
    {
        auto e = Make(kValve, "Floor");
        e->IDNum = e->ObjNum = uint8_t(channels);
        e->CheckObjectCount(true, true, false);
        e->MemOBJName.Mem.assign(size_t(32 * (1 + channels)), 0);
        e->MemOBJName.Length = int32_t(e->MemOBJName.Mem.size());
        for (int32_t c = 0; c < channels; ++c) {
            TZRF8Object *o = e->ObjectOfIndex(c);
            o->MemConfig = HexBytes(cfg);
            o->ObjType = 7;
            o->MemConfigState = MemState::Read;
            o->MemStateState = MemState::Read;
        }
        e->ObjectOfIndex(0)->MemState = HexBytes("0064000000");
        e->NastavNazev(0, QStringLiteral("Radiator"));
        return e;
    }
};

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
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "valve-setup.png");
        W<QPushButton>(form, "CancelButton")->click();
        EXPECT_EQ(o->MemConfigState, MemState::Read);
    }
}

QString Range(int32_t from, int32_t to) { return LevelToStr(from) + QStringLiteral(" \u2013 ") + LevelToStr(to); }

TEST_F(ValveFormsTest, TypedLevelWaitsForThePauseAndEnterSendsIt)
{
    auto e = Valve(1, "0780208A14B4C8"); // limits 10 % - 90 %
    TZRF8Object *o = e->ObjectOfIndex(0);
    TValveSetupForm form(e.get(), true);
    form.show();
    auto *bar = W<QSlider>(form, "NewLevelBar");
    auto *edit = W<QLineEdit>(form, "NewLevelEdit");
    ASSERT_EQ(bar->value(), 100);
    ASSERT_EQ(form.EditNewLevelTimer()->interval(), 1500);

    // "4" on the way to "40" is no level yet: only the pause takes the typed text.
    edit->setText(QStringLiteral("4"));
    emit edit->textEdited(edit->text());
    edit->setText(QStringLiteral("40"));
    emit edit->textEdited(edit->text());
    EXPECT_TRUE(form.EditNewLevelTimer()->isActive());
    EXPECT_EQ(bar->value(), 100);
    ASSERT_TRUE(WaitFor([&] { return !form.EditNewLevelTimer()->isActive(); }, kWaitHangGuardMs));
    EXPECT_EQ(bar->value(), 80);

    // Text that is no number changes nothing and the edit shows the level again.
    edit->setText(QStringLiteral("abc"));
    emit edit->textEdited(edit->text());
    form.EditNewLevelTimerTimer();
    EXPECT_EQ(bar->value(), 80);
    EXPECT_EQ(edit->text(), TDimmSetupModel::LevelEditText(80));

    // The spin buttons step by half a per cent, after taking what is being typed.
    edit->setText(QStringLiteral("30"));
    emit edit->textEdited(edit->text());
    W<QToolButton>(form, "NewLevelSpinButtonUp")->click();
    EXPECT_EQ(bar->value(), 61);
    W<QToolButton>(form, "NewLevelSpinButtonDown")->click();
    W<QToolButton>(form, "NewLevelSpinButtonDown")->click();
    EXPECT_EQ(bar->value(), 59);
    EXPECT_EQ(edit->text(), TDimmSetupModel::LevelEditText(59));
    EXPECT_TRUE(o->CMD.empty()) << "nothing sent yet";

    // Enter in the edit sends the typed level at once and leaves the window open.
    edit->setFocus();
    edit->setText(QStringLiteral("25"));
    emit edit->textEdited(edit->text());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(o->CMD, (TBytes{3, 1, 50, 0}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);

    // The limit sliders show the range each may take, and it follows the other limit.
    EXPECT_EQ(W<QSlider>(form, "MinLevelBar")->toolTip(), Range(0, 179));
    EXPECT_EQ(W<QSlider>(form, "MaxLevelBar")->toolTip(), Range(21, 200));
    W<QSlider>(form, "MaxLevelBar")->setValue(100);
    EXPECT_EQ(W<QSlider>(form, "MinLevelBar")->toolTip(), Range(0, 99));
    EXPECT_EQ(W<QLabel>(form, "MinLevelRange")->text(), QLatin1Char('(') + Range(0, 99) + QLatin1Char(')'));
    W<QPushButton>(form, "CancelButton")->click();
}

TEST_F(ValveFormsTest, TwoChannelsOpenOnThePageOfAllChannels)
{
    auto e = Valve(2);
    TValveSetupForm form(e.get(), true);
    form.show();
    auto *tabs = W<QTabBar>(form, "KanalTabControl");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), LngText("Dimm/Config/AllState"));
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_FALSE(W<QGroupBox>(form, "ChannelGroup")->isVisible());
    auto *state = W<QGroupBox>(form, "StateGroup");
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(state->title(),
              LngText("Config/Channel") + QStringLiteral(" 1 \"Radiator\" - ") + LngText("Config/StateControl"));
    EXPECT_TRUE(W<QPushButton>(form, "ReadAllStateButton")->isVisible());
    EXPECT_FALSE(W<QPushButton>(form, "AdvanceBitBtn")->isVisible()) << "for developers only";
    EXPECT_FALSE(W<QGroupBox>(form, "DimmGroupBox")->isVisible());
    Check(form, "page of all channels");

    // The second channel's page edits the second channel and has no state group.
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(W<QGroupBox>(form, "ChannelGroup")->isVisible());
    EXPECT_FALSE(state->isVisible());
    EXPECT_FALSE(W<QPushButton>(form, "ReadAllStateButton")->isVisible());
    W<QSlider>(form, "MinLevelBar")->setValue(40);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(state->title(), LngText("Config/StateControl"));
    EXPECT_EQ(W<QSlider>(form, "MinLevelBar")->value(), 0);

    // A double click on the state group reads the state, as the read-all button does.
    TZRF8Object *o = e->ObjectOfIndex(0);
    QTest::mouseDClick(state, Qt::LeftButton);
    EXPECT_EQ(o->MemStateState, MemState::ReadRequested);
    EXPECT_EQ(e->MemConfig.State, MemState::ReadRequested);

    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, HexBytes("0780208A28C8C8"));
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Changed);
    EXPECT_EQ(o->MemConfigState, MemState::Read);

    // A developer sees the drive's diagnostics on the page of all channels at once.
    struct Restore {
        ~Restore() { AppSetup.DbgFcnEn = 0; }
    } restore;
    AppSetup.DbgFcnEn = DBGFCN_ADVANCED;
    e->MemConfig.Mem.assign(32, 0);
    e->MemConfig.Length = 32;
    TValveSetupForm dev(e.get(), true);
    dev.show();
    EXPECT_TRUE(W<QGroupBox>(dev, "DimmGroupBox")->isVisible());
    EXPECT_FALSE(W<QWidget>(dev, "DimmCheckListBox")->isVisible()) << "the 4-word grid has no status bits";
    EXPECT_EQ(W<QTableWidget>(dev, "DimmStringGrid")->item(1, 2)->text(), QStringLiteral("VDD"));
    Check(dev, "diagnostics");
}

class ValveSetupSim : public TSimWindowTest {
protected:
    ValveSetupSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }

    sim::SimObject SimObj(int index)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kValve));
        EXPECT_NE(d, nullptr);
        return d ? d->Object(index) : sim::SimObject{};
    }
};

TEST_F(ValveSetupSim, PeriodMinimumAndPowerFailureThroughTheWidgetsWrittenAndReadBack)
{
    TZRF8Element *e = ConnectAndRead(kValve);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(dynamic_cast<TZRF8ElementValve *>(e), nullptr);
    ASSERT_EQ(e->ObjectOfIndex(0)->MemConfig, HexBytes("0780208A00C8C8"));
    const TBytes want = HexBytes("07A0208514C8C8"); // power-failure state kept, 5 min, minimum 10 %
    {
        TValveSetupForm form(e, true);
        form.show();
        EXPECT_EQ(W<QLineEdit>(form, "ChannelNameEdit")->text(), QStringLiteral("Radiator"));
        auto *period = W<QComboBox>(form, "PWMPeriodCombo");
        const int i = period->findText(QStringLiteral("5 min"));
        ASSERT_GE(i, 0);
        period->setCurrentIndex(i);
        emit period->activated(i);
        W<QSlider>(form, "MinLevelBar")->setValue(20);
        EXPECT_TRUE(W<QCheckBox>(form, "MinLevelUsedZeroCheckBox")->isVisible()) << "a minimum is set now";
        W<QCheckBox>(form, "PwrOnBox")->click();
        EXPECT_EQ(W<QGroupBox>(form, "ChannelGroup")->title(), LngText("Config/SettingChange"));

        // 75 % typed and sent; the drive takes it and its state follows into the window.
        auto *edit = W<QLineEdit>(form, "NewLevelEdit");
        edit->setText(QStringLiteral("75"));
        emit edit->textEdited(edit->text());
        W<QPushButton>(form, "GoUpButton")->click();
        EXPECT_EQ(e->ObjectOfIndex(0)->CMD, (TBytes{3, 1, 150, 0}));
        ASSERT_TRUE(Pump(
            [&] {
                form.StateGrafikaTimerTimer();
                const TZRF8Object *o = e->ObjectOfIndex(0);
                return o->MemStateState == MemState::Read && o->MemState.size() >= 6 && o->MemState[1] == 150;
            },
            kWaitHangGuardMs));
        EXPECT_EQ(W<QLabel>(form, "ActLevelLabel")->text(), LevelToStr(150));
        EXPECT_EQ(W<QLabel>(form, "StatusText")->text(), LngText("Valve/State/StatusOK"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, want);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->MemBase.State, MemState::Read);
    ASSERT_TRUE(WriteAndWait(e));
    EXPECT_EQ(SimObj(0).config, want);

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kValve);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, want);
    TValveSetupForm form(again, false);
    EXPECT_EQ(W<QComboBox>(form, "PWMPeriodCombo")->currentText(), QStringLiteral("5 min"));
    EXPECT_EQ(W<QSlider>(form, "MinLevelBar")->value(), 20);
    EXPECT_TRUE(W<QCheckBox>(form, "PwrOnBox")->isChecked());
}

// A drive whose slow-PWM channel runs in the low output mode, with a minimum of 10 % below which
// 0 is allowed (bits 3-2 = 10) and a maximum of 90 % above which 100 % is allowed (bits 1-0 = 10):
// the installer switches it to the full output. Only the output-mode bit changes: the limit
// handling's bits, the period and the levels reach the drive as they were.
TEST_F(ValveSetupSim, SlowChannelSwitchedFromLowToFullOutputReachesTheDriveWithItsLimitHandlingKept)
{
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kValve));
        ASSERT_NE(d, nullptr);
        sim::SimObject obj = d->Object(0);
        obj.config = HexBytes("07806A8A14B4C8");
        d->SetObject(0, obj);
    }
    TZRF8Element *e = ConnectAndRead(kValve);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ObjectOfIndex(0)->MemConfig, HexBytes("07806A8A14B4C8"));
    {
        TValveSetupForm form(e, true);
        form.show();
        auto *mode = W<QGroupBox>(form, "Mode26RadioGroup");
        ASSERT_TRUE(mode->isVisible()) << "the low output mode is set, so its group shows";
        EXPECT_TRUE(W<QRadioButton>(form, "Mode26LowRadio")->isChecked());
        EXPECT_FALSE(W<QCheckBox>(form, "MinLevelUsedZeroCheckBox")->isChecked());
        EXPECT_TRUE(W<QCheckBox>(form, "MinLevelZeroENCheckBox")->isChecked());
        EXPECT_FALSE(W<QCheckBox>(form, "MaxLevelUsedFullCheckBox")->isChecked());
        EXPECT_TRUE(W<QCheckBox>(form, "MaxLevel100ENCheckBox")->isChecked());
        W<QRadioButton>(form, "Mode26FullRadio")->click();
        EXPECT_EQ(W<QGroupBox>(form, "ChannelGroup")->title(), LngText("Config/SettingChange"));
        // The limit boxes show what they showed.
        EXPECT_FALSE(W<QCheckBox>(form, "MinLevelUsedZeroCheckBox")->isChecked());
        EXPECT_TRUE(W<QCheckBox>(form, "MinLevelZeroENCheckBox")->isChecked());
        EXPECT_TRUE(W<QCheckBox>(form, "MaxLevel100ENCheckBox")->isChecked());
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    const TBytes want = HexBytes("07802A8A14B4C8");
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, want);
    ASSERT_TRUE(WriteAndWait(e));
    EXPECT_EQ(SimObj(0).config, want);
}

TEST_F(ValveSetupSim, DeveloperDiagnosticsAndReadAllFromTheDrive)
{
    TZRF8Element *e = ConnectAndRead(kValve);
    ASSERT_NE(e, nullptr);
    struct Restore {
        ~Restore() { AppSetup.DbgFcnEn = 0; }
    } restore;
    AppSetup.DbgFcnEn = DBGFCN_ADVANCED;
    TValveSetupForm form(e, true);
    form.show();
    auto *advance = W<QPushButton>(form, "AdvanceBitBtn");
    ASSERT_TRUE(advance->isVisible());
    EXPECT_FALSE(W<QPushButton>(form, "ReadAllStateButton")->isVisible()) << "one channel: its own page";
    advance->click();
    EXPECT_FALSE(advance->isVisible());
    auto *tabs = W<QTabBar>(form, "KanalTabControl");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabData(tabs->currentIndex()).toInt(), TValveSetupModel::AllStates);
    EXPECT_TRUE(W<QGroupBox>(form, "DimmGroupBox")->isVisible());
    EXPECT_FALSE(W<QGroupBox>(form, "ChannelGroup")->isVisible());

    // The drive's diagnostic words change and its level moves; reading all fetches both.
    auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kValve));
    ASSERT_NE(d, nullptr);
    sim::Bytes words(32, 0);
    words[0] = 0x0F;
    words[1] = 0xFF;
    d->SetMemory(1, words);
    sim::SimObject obj = d->Object(0);
    obj.state[1] = 30;
    d->SetObject(0, obj);
    auto *grid = W<QTableWidget>(form, "DimmStringGrid");
    W<QPushButton>(form, "ReadAllStateButton")->click();
    ASSERT_TRUE(Pump(
        [&] {
            form.StateGrafikaTimerTimer();
            const QTableWidgetItem *raw = grid->item(1, 1);
            return e->MemConfig.State == MemState::Read && raw && raw->text() == QStringLiteral("0x0FFF") &&
                   e->ObjectOfIndex(0)->MemStateState == MemState::Read && e->ObjectOfIndex(0)->MemState[1] == 30;
        },
        kWaitHangGuardMs));
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("VDD"));
    EXPECT_EQ(W<QLabel>(form, "ActLevelLabel")->text(), LevelToStr(30));
    // The slider follows the level read once the read has settled.
    ASSERT_TRUE(Pump(
        [&] {
            form.StateGrafikaTimerTimer();
            return W<QSlider>(form, "NewLevelBar")->value() == 30;
        },
        kWaitHangGuardMs));
    W<QPushButton>(form, "CancelButton")->click();
}

} // namespace
