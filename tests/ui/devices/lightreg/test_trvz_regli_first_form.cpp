// The regulator link window of the first-generation light sensor on the screen, with a wall button
// as the sender: both languages fit with every text found; the timers' actions in lists with the
// normal-level time typed beside them, the typed initial level and the coupling beside the action
// write their bytes on OK; the single regulator box cannot be cleared; the older 0x79 shows the
// transmit requests and, for developers, the six plain bits; a record in the second layout is only
// shown. The start-up installs the window, and the element's SensEdit on a regulator opens it.
// Against corvane-sim: a link made in the window on the first-generation sensor, written, read
// back after the program starts again and shown as written, and the regulator follows a press.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVzElement.h"
#include "devices/lightreg/ui/TrVz2RegliSensForm.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/unit/radio_keys_fixture.h"
#include "tests/ui/devices/lightreg/lightreg_link_test_util.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int32_t kButton = 0xBF2002;
constexpr int32_t kSensor = 0x950010;

TZRF8Object *Regulator(TZRF8Element &e)
{
    for (int32_t i = 0; i < 8; ++i)
        if (TZRF8Object *o = e.ObjectOfIndex(i); o && o->ObjType == LightRegObj::RegliGen1)
            return o;
    return nullptr;
}

class TrVzRegliFirstFormTest : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> sensor, button;
    TZRF8TxRec *rec = nullptr;

    void TearDown() override
    {
        AppSetup.DbgMode = false;
        AppSetup.VazbyDebug = false;
        TFormsTest::TearDown();
    }
    // The first-generation sensor (radio firmware 2.00, sensor module 67) and a new link from a
    // wall button to its regulator.
    void MakeDevices()
    {
        sensor = Make(kSensor, "Corridor");
        sensor->MemBase.Mem.assign(40, 0);
        sensor->MemBase.Mem[14] = 0x02;
        sensor->MemBase.Mem[15] = 0x00;
        sensor->MemBase.Length = 40;
        sensor->MemConfig.Mem.assign(40, 0);
        sensor->MemConfig.Mem[30] = 67;
        sensor->MemConfig.Length = 40;
        GiveEmptyLinkTable(*sensor);
        button = Make(kButton, "Hall");
        TZRF8Object *regulator = Regulator(*sensor);
        ASSERT_NE(regulator, nullptr);
        rec = sensor->NewSens(regulator, button->Objects);
        ASSERT_NE(rec, nullptr);
    }
};

} // namespace

TEST_F(TrVzRegliFirstFormTest, TimersLevelsAndCouplingThroughTheWidgetsInBothLanguages)
{
    MakeDevices();
    for (const char *lang : {"CZ", "EN"}) {
        SCOPED_TRACE(lang);
        Language(lang);
        TTrVzRegliSensForm form(sensor.get(), rec, button->Objects);
        form.show();
        ChooseButtonPair(form);
        ASSERT_TRUE(form.Choice(1)->isChecked()); // 0x71, as the new link has it
        EXPECT_FALSE(W<QWidget>(form, "DimmTimeOnCombo")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "InitLevelCombo")->isVisible());
        EXPECT_TRUE(W<QWidget>(form, "InitLevelEdit")->isVisible());
        EXPECT_TRUE(W<QWidget>(form, "PirRegDisabledGroup")->isVisible());
        EXPECT_EQ(W<QComboBox>(form, "HighTimeOffCombo")->count(), 4);
        auto *highTime = W<QLineEdit>(form, "HighTimeEdit");
        EXPECT_FALSE(highTime->isEnabled());
        QApplication::processEvents();
        Check(form, "first-generation regulator link");
        if (QString::fromLatin1(lang) == QLatin1String("EN"))
            Shot(form, "regulator-link-first.png");
    }
    TTrVzRegliSensForm form(sensor.get(), rec, button->Objects);
    form.show();
    ChooseButtonPair(form);
    // On: automatic with the normal-level timer started with a new time of one minute; the
    // initial level typed; the motion coupling enabled.
    Choose(W<QComboBox>(form, "PIROnCombo"), 1);
    Choose(W<QComboBox>(form, "HighTimeOnCombo"), 3);
    auto *highTime = W<QLineEdit>(form, "HighTimeEdit");
    ASSERT_TRUE(highTime->isEnabled());
    highTime->setText(QStringLiteral("1:00"));
    emit highTime->textEdited(highTime->text());
    emit highTime->editingFinished();
    W<QToolButton>(form, "HighTimeSpinUp")->click(); // one code longer: 65 s
    W<QCheckBox>(form, "PIROnNewLevel")->click();
    auto *init = W<QLineEdit>(form, "InitLevelEdit");
    ASSERT_TRUE(init->isEnabled());
    init->setText(QStringLiteral("40"));
    emit init->textEdited(init->text());
    Choose(W<QComboBox>(form, "PirRegDisabledCombo"), 1);
    // The only regulator stays ticked.
    W<QCheckBox>(form, "CurReleBox1")->click();
    EXPECT_TRUE(W<QCheckBox>(form, "CurReleBox1")->isChecked());
    // With link debugging on, OK tells the written record.
    AppSetup.VazbyDebug = true;
    prompt_.Clear();
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    EXPECT_EQ(Bytes(*rec, 7, 15),
              (std::vector<int32_t>{1 << Regulator(*sensor)->Index, 0x71, 0x04, 0xB9, 80, 0xC9, 0x02, 0x4B, 22}));
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_TRUE(prompt_.Calls()[0].text.startsWith(QStringLiteral("TxRec[]= ")));
    EXPECT_TRUE(prompt_.Calls()[0].text.contains(QStringLiteral(" 71 04 B9 50 C9 02 4B 16 ")))
        << prompt_.Calls()[0].text.toStdString();
}

TEST_F(TrVzRegliFirstFormTest, OlderSpecialFunctionAndTheSecondLayoutOnlyShown)
{
    MakeDevices();
    AppSetup.DbgMode = true;
    {
        TTrVzRegliSensForm form(sensor.get(), rec, button->Objects);
        form.show();
        ChooseButtonPair(form);
        ASSERT_TRUE(form.Choice(11)->isEnabled());
        form.Choice(11)->click(); // 0x79
        EXPECT_TRUE(W<QWidget>(form, "SpecialGroup")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "SOnPirRegDisabledCombo")->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "SpecialConfigParamNameCombo")->isVisible());
        EXPECT_TRUE(W<QWidget>(form, "SpecialOlderBit0Box")->isVisible());
        W<QCheckBox>(form, "SpecialBit7RqTxRegBox")->click();
        W<QCheckBox>(form, "SpecialOlderBit1Box")->click();
        // The coupling stays beside the action.
        ASSERT_TRUE(W<QWidget>(form, "OffsetDisabledGroup")->isVisible());
        Choose(W<QComboBox>(form, "OffsetDisabledCombo"), 2);
        QApplication::processEvents();
        Check(form, "older special function");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    EXPECT_EQ(Bytes(*rec, 8, 15), (std::vector<int32_t>{0x79, 0xA2, 0x82, 0, 0, 0, 0, 0}));

    // A record in the second layout: the first generation cannot write it back.
    const std::vector<int32_t> stored{0x71, 0xC0, 0xB9, 0x00, 0x04, 0x02, 0x4B, 0x41};
    for (size_t i = 0; i < stored.size(); ++i)
        rec->SetRecData(8 + int32_t(i), stored[i]);
    TTrVzRegliSensForm form(sensor.get(), rec, button->Objects);
    form.show();
    ChooseButtonPair(form);
    EXPECT_TRUE(W<QLabel>(form, "ReadOnlyLabel")->isVisible());
    EXPECT_FALSE(W<QPushButton>(form, "OKButton")->isEnabled());
}

// The start-up installs the window: the element's SensEdit on a regulator link opens it.
TEST(TrVzRegliFirstWiring, StartUpInstallsTheFirstGenerationRegulatorLinkWindow)
{
    ExpectStartUpOpensLinkWindow(TZRF8ElementTRVZ::RegliLinkForm, kSensor, kButton, Regulator,
                                 QStringLiteral("TTrVzRegliSensForm"));
}

namespace {

class TrVzRegliFirstSim : public TSimWindowTest {
protected:
    TrVzRegliFirstSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml") {}
    bool InProcess() const override { return true; }
};

} // namespace

// Against corvane-sim: the first-generation sensor's regulator linked to the wall button with
// "on: automatic, off: low level" and the motion coupling enabled, made in the window, written,
// read back after the program starts again and shown as written; the regulator follows a press.
TEST_F(TrVzRegliFirstSim, LinkMadeInTheWindowIsWrittenReadBackAndFollowed)
{
    constexpr int32_t kWallButton = 0xBF3003;
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    auto wall = NewWallButton(kWallButton);
    ASSERT_NE(wall, nullptr);
    TZRF8Object *regulator = Regulator(*e);
    ASSERT_NE(regulator, nullptr);
    const int regIndex = regulator->Index;
    TZRF8TxRec *rec = e->NewSens(regulator, wall->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TTrVzRegliSensForm form(e, rec, wall->Objects);
        form.show();
        ChooseButtonPair(form);
        ASSERT_TRUE(form.Choice(1)->isChecked());
        Choose(W<QComboBox>(form, "PIROnCombo"), 1);
        Choose(W<QComboBox>(form, "PIROffCombo"), 3);
        ASSERT_TRUE(W<QWidget>(form, "PirRegDisabledGroup")->isVisible());
        Choose(W<QComboBox>(form, "PirRegDisabledCombo"), 1);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const std::vector<int32_t> written = Bytes(*rec, 0, 15);
    EXPECT_EQ(std::vector<int32_t>(written.begin() + 7, written.end()),
              (std::vector<int32_t>{1 << regIndex, 0x71, 0x04, 0xB9, 0xA0, 0x01, 0x03, 0x4B, 0x41}));
    const int32_t addr = rec->Adresa;
    TZRF8Element *again = WriteRestartAndRead(e, kSensor);
    ASSERT_NE(again, nullptr);
    TZRF8TxRec *back = LinkAt(again, addr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes(*back, 0, 15), written);
    {
        TTrVzRegliSensForm form(again, back, wall->Objects);
        form.show();
        EXPECT_TRUE(form.Choice(1)->isChecked());
        EXPECT_EQ(W<QComboBox>(form, "PIROnCombo")->currentData().toInt(), 1);
        EXPECT_EQ(W<QComboBox>(form, "PIROffCombo")->currentData().toInt(), 3);
        EXPECT_EQ(W<QComboBox>(form, "PirRegDisabledCombo")->currentIndex(), 1);
        W<QPushButton>(form, "CancelButton")->click();
    }

    // The lower button sends the regulator to the low level.
    sim::OwnTelegram t;
    t.msgType = uint8_t(written[3] & 0x0F);
    t.data = {0x00, 0x01};
    Air()->Device(uint32_t(kWallButton))->SendOwn(t);
    auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(uint32_t(kSensor)));
    ASSERT_NE(d, nullptr);
    int32_t b0 = -1;
    WaitFor(
        [&] {
            const sim::SimObject o = d->Object(regIndex);
            b0 = o.state.empty() ? -1 : o.state[0];
            return b0 >= 0 && (b0 & 0x07) == 0x01;
        },
        kWaitHangGuardMs);
    EXPECT_EQ(b0 & 0x07, 0x01) << b0;
}
