// The older dimmer link window and the valve link window on the screen: every text found in both
// languages, the window as a user fills it fits a 1366 x 768 screen with no text cut
// (FENDRAL_SCREENSHOTS: valve-link.png, dimmer-link-old.png), a time that is not a time and a link
// without an output are refused, and OK writes the bytes chosen. Against corvane-sim a wall button
// linked to the valve drive and to the older dimmer is written, read back after the program
// starts again and shown as it was chosen; the start-up installs both windows.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/DeviceWindows.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/heating/ValveElement.h"
#include "devices/dimmers/ui/DimmSensForm.h"
#include "devices/heating/ui/ValveSensForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/unit/model_test_util.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kValve = 0x3D0B40, kOlderDimmer = 0x250202, kButton = 0xBF2001;

TBytes Bytes7to15(const TZRF8TxRec &rec)
{
    TBytes b;
    for (int32_t i = 7; i < 16; ++i)
        b.push_back(uint8_t(rec.GetRecData(i, 0xFF)));
    return b;
}

// Types a text into an edit as a user does (the validation timer starts).
void Type(QLineEdit *edit, const char *text)
{
    edit->setText(QString::fromUtf8(text));
    emit edit->textEdited(edit->text());
}

void Choose(QComboBox *c, int index)
{
    c->setCurrentIndex(index);
    emit c->activated(index);
}

std::unique_ptr<TZRF8Element> Button()
{
    auto b = TZRF8InitElement::NewElement(kButton, 0);
    b->Platny = true;
    b->ArrayIdent = ElementList::Real;
    b->CMDIMode = CMDIModes::Normal;
    return b;
}

class LevelSensFormsTest : public TFormsTest {
protected:
    // A read catalogue device with one named channel of that configuration and an empty link table.
    static std::unique_ptr<TZRF8Element> Receiver(int32_t id, const char *name, const char *channel, const char *config)
    {
        auto e = Make(id, name);
        e->NastavNazev(0, QString::fromUtf8(channel));
        e->ObjectOfIndex(0)->MemConfig = HexBytes(config);
        e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
        e->UpdateTxRecMem(-2, -1);
        return e;
    }
};

TEST_F(LevelSensFormsTest, ValveLinkFitsInBothLanguagesAndRefusesWhatItCannotWrite)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto valve = Receiver(kValve, "Floor", "Radiator", "0780208A14B4C8"); // limits 10 % - 90 %
        ASSERT_NE(dynamic_cast<TZRF8ElementValve *>(valve.get()), nullptr);
        auto button = Button();
        TZRF8TxRec *rec = valve->NewSens(valve->ObjectOfIndex(0), button->Objects);
        ASSERT_NE(rec, nullptr);
        const TBytes fresh = Bytes7to15(*rec);
        TValveSensForm form(valve.get(), rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        EXPECT_FALSE(form.OkButton()->isEnabled());
        EXPECT_EQ(form.HintText(), LngText("Relay/Control/NeedAction"));
        ASSERT_TRUE(form.Choice(5)->isEnabled());
        form.Choice(5)->click(); // timer
        EXPECT_EQ(W<QSlider>(form, "Level1TrackBar")->value(), 200);
        EXPECT_EQ(W<QLabel>(form, "Level1MinLabel")->text(), LevelToStr(20));
        EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), QStringLiteral("10:00"));
        EXPECT_TRUE(W<QLineEdit>(form, "DelayEdit")->isEnabled());
        EXPECT_FALSE(W<QWidget>(form, "Level2Panel")->isVisible());
        W<QCheckBox>(form, "Level2CheckBox")->click();
        EXPECT_TRUE(W<QWidget>(form, "Level2Panel")->isVisible());
        EXPECT_FALSE(W<QLineEdit>(form, "DelayEdit")->isEnabled()) << "the reduced level takes the delay's bytes";
        EXPECT_TRUE(W<QCheckBox>(form, "Level2notimeCheckBox")->isVisible());
        auto *time2 = W<QLineEdit>(form, "Timer2Edit");
        ASSERT_TRUE(time2->isEnabled());
        W<QSlider>(form, "Level2TrackBar")->setValue(60);
        Type(time2, "45");
        EXPECT_TRUE(form.Timer1()->isActive());
        Check(form, "valve link, timer with a reduced level");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "valve-link.png");

        // A timer that is not a time: OK writes nothing, says why and selects the text.
        auto *timer = W<QLineEdit>(form, "TimeEdit");
        Type(timer, "1:3x");
        W<QPushButton>(form, "OKButton")->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.HintText(), LngText("Relay/Control/BadTime"));
        EXPECT_EQ(timer->selectedText(), QStringLiteral("1:3x"));
        EXPECT_EQ(Bytes7to15(*rec), fresh);
        // No output ticked: the valve's link may still be written (byte 7 = 0).
        W<QCheckBox>(form, "CurReleBox1")->click();
        EXPECT_TRUE(form.OkButton()->isEnabled());
        EXPECT_TRUE(form.HintText().isEmpty()) << form.HintText().toStdString();
        W<QCheckBox>(form, "CurReleBox1")->click();

        Type(timer, "1:30");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
        // Output 1, timer 90 s at 100 %, then 30 % for 45 s.
        EXPECT_EQ(Bytes7to15(*rec), HexBytes("01 58 C8 3C 80 03 84 01 C2"));
        EXPECT_EQ(rec->State, TXREC_EDIT);
    }
}

TEST_F(LevelSensFormsTest, OlderDimmerLinkFitsInBothLanguagesAndWritesAnOwnRamp)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        // Ramps 2 s up, 1 s down; a low-level time of 30 s.
        auto dimmer = Receiver(kOlderDimmer, "Hall", "Lamp", "0180C8320001 2C");
        auto *d = dynamic_cast<TZRF8ElementDimm1 *>(dimmer.get());
        ASSERT_NE(d, nullptr);
        ASSERT_FALSE(d->isDimmDefineV3());
        auto button = Button();
        TZRF8TxRec *rec = dimmer->NewSens(dimmer->ObjectOfIndex(0), button->Objects);
        ASSERT_NE(rec, nullptr);
        TDimmSensForm form(dimmer.get(), rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        ASSERT_TRUE(form.Choice(5)->isEnabled());
        form.Choice(5)->click(); // timer
        EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), QStringLiteral("3:00"));
        EXPECT_EQ(W<QComboBox>(form, "RiseComboBox")->currentText(), QStringLiteral("2"));
        EXPECT_FALSE(W<QComboBox>(form, "RiseComboBox")->isEnabled());
        // The reduced level greys the own ramp; without it the own ramp may be chosen.
        W<QCheckBox>(form, "VAL2CheckBox")->click();
        EXPECT_FALSE(W<QRadioButton>(form, "UserRampRadioButton")->isEnabled());
        EXPECT_TRUE(W<QSlider>(form, "Level2TrackBar")->isEnabled());
        EXPECT_EQ(W<QLineEdit>(form, "Time2Edit")->text(),
                  QStringLiteral("30") + DecimalSeparator() + QLatin1Char('0'));
        Check(form, "older dimmer link, reduced level");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "dimmer-link-old.png");
        W<QCheckBox>(form, "VAL2CheckBox")->click();
        W<QRadioButton>(form, "UserRampRadioButton")->click();
        ASSERT_TRUE(W<QComboBox>(form, "RiseComboBox")->isEnabled());
        Choose(W<QComboBox>(form, "RiseComboBox"), 4);  // 5 s
        Choose(W<QComboBox>(form, "DecayComboBox"), 1); // 0.5 s
        W<QSlider>(form, "Level1TrackBar")->setValue(150);
        Type(W<QLineEdit>(form, "DelayEdit"), "1,5");
        // A spin button reads the pending text first, then steps.
        W<QAbstractButton>(form, "TimeSpinButtonUp")->click();
        EXPECT_EQ(W<QLineEdit>(form, "DelayEdit")->text(), QStringLiteral("1") + DecimalSeparator() + QLatin1Char('5'));
        EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), QStringLiteral("3:05"));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
        // Channel 1, timer at 75 %, delay 1.5 s, own ramp 5 s / 0.5 s, 185 s.
        EXPECT_EQ(Bytes7to15(*rec), HexBytes("01 48 96 00 0F 80 07 3A 41"));
    }
}

// ---- Against the simulated building ----

class LevelSensSim : public TSimWindowTest {
protected:
    explicit LevelSensSim(const char *building) : TSimWindowTest(building) {}
};

class ValveLinkSim : public LevelSensSim {
protected:
    ValveLinkSim() : LevelSensSim(FENDRAL_SOURCE_DIR "/tests/fixtures/valve_building.xml") {}
};

// Add time per press with a 2 h maximum, 10 min per press and a reduced level of 25 %, made
// through the widgets, written to the drive and read back as it was chosen.
TEST_F(ValveLinkSim, ButtonLinkWithAddedTimeIsWrittenAndReadBack)
{
    TZRF8Element *valve = ConnectAndRead(kValve);
    ASSERT_NE(valve, nullptr);
    auto button = Button();
    TZRF8TxRec *rec = valve->NewSens(valve->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TValveSensForm form(valve, rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        ASSERT_TRUE(form.Choice(8)->isEnabled());
        form.Choice(8)->click();
        EXPECT_EQ(W<QLabel>(form, "TimeLabel")->text(), LngText("Control/TimeSettings/TimerMax"));
        EXPECT_EQ(W<QLabel>(form, "DelayLabel")->text(), LngText("Control/TimeSettings/AddTime"));
        Type(W<QLineEdit>(form, "TimeEdit"), "2:00:00");
        Type(W<QLineEdit>(form, "DelayEdit"), "10:00");
        W<QCheckBox>(form, "Level2CheckBox")->click();
        EXPECT_FALSE(W<QCheckBox>(form, "Level2notimeCheckBox")->isEnabled());
        W<QSlider>(form, "Level2TrackBar")->setValue(50);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const int32_t addr = rec->Adresa;
    const TBytes written = Bytes7to15(*rec);
    EXPECT_EQ(written, HexBytes("01 5B C8 32 81 19 40 17 70"));
    ASSERT_TRUE(WriteAndWait(valve));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kValve);
    ASSERT_NE(again, nullptr);
    TZRF8TxRec *back = LinkAt(again, addr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes7to15(*back), written);
    auto button2 = Button();
    TValveSensForm form(again, back, button2->Objects);
    form.show();
    EXPECT_TRUE(form.Choice(8)->isChecked());
    EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), QStringLiteral("2:00:00"));
    EXPECT_EQ(W<QLineEdit>(form, "DelayEdit")->text(), QStringLiteral("10:00"));
    EXPECT_TRUE(W<QCheckBox>(form, "Level2CheckBox")->isChecked());
    EXPECT_EQ(W<QSlider>(form, "Level2TrackBar")->value(), 50);
}

class OlderDimmerLinkSim : public LevelSensSim {
protected:
    OlderDimmerLinkSim() : LevelSensSim(FENDRAL_SOURCE_DIR "/tests/fixtures/dimmer_building.xml") {}
};

// Switch on at 50 % after 2 s with an own ramp, written to the older dimmer and read back.
TEST_F(OlderDimmerLinkSim, ButtonLinkWithOwnRampIsWrittenAndReadBack)
{
    TZRF8Element *dimmer = ConnectAndRead(kOlderDimmer);
    ASSERT_NE(dimmer, nullptr);
    ASSERT_FALSE(static_cast<TZRF8ElementDimm1 *>(dimmer)->isDimmDefineV3());
    auto button = Button();
    TZRF8TxRec *rec = dimmer->NewSens(dimmer->ObjectOfIndex(0), button->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TDimmSensForm form(dimmer, rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        form.Choice(2)->click(); // switch on
        W<QSlider>(form, "Level1TrackBar")->setValue(100);
        Type(W<QLineEdit>(form, "DelayEdit"), "2");
        W<QRadioButton>(form, "UserRampRadioButton")->click();
        Choose(W<QComboBox>(form, "RiseComboBox"), 5);  // 10 s
        Choose(W<QComboBox>(form, "DecayComboBox"), 3); // 2 s
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const int32_t addr = rec->Adresa;
    const TBytes written = Bytes7to15(*rec);
    EXPECT_EQ(written, HexBytes("01 45 64 00 14 80 00 00 53"));
    ASSERT_TRUE(WriteAndWait(dimmer));

    StopProgram();
    StartProgram();
    TZRF8Element *again = ConnectAndRead(kOlderDimmer);
    ASSERT_NE(again, nullptr);
    TZRF8TxRec *back = LinkAt(again, addr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes7to15(*back), written);
    auto button2 = Button();
    TDimmSensForm form(again, back, button2->Objects);
    form.show();
    EXPECT_TRUE(form.Choice(2)->isChecked());
    EXPECT_EQ(W<QSlider>(form, "Level1TrackBar")->value(), 100);
    EXPECT_EQ(W<QLineEdit>(form, "DelayEdit")->text(), QStringLiteral("2") + DecimalSeparator() + QLatin1Char('0'));
    EXPECT_TRUE(W<QRadioButton>(form, "UserRampRadioButton")->isChecked());
    EXPECT_EQ(W<QComboBox>(form, "RiseComboBox")->currentIndex(), 5);
    EXPECT_EQ(W<QComboBox>(form, "DecayComboBox")->currentIndex(), 3);
}

TEST(LevelSensWindowsWiring, StartUpInstallsTheOlderDimmerAndValveLinkWindows)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasLinkWindowOpener(TZRF8ElementDimm1::LinkFormOld));
        EXPECT_TRUE(HasLinkWindowOpener(TZRF8ElementValve::LinkFormName));
    }
    EXPECT_FALSE(HasLinkWindowOpener(TZRF8ElementDimm1::LinkFormOld));
    EXPECT_FALSE(HasLinkWindowOpener(TZRF8ElementValve::LinkFormName));
    SetPrompt(nullptr);
}

} // namespace
