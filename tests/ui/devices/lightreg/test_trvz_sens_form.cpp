// The motion (PIR) link windows of the light sensors on the screen, with a wall button as the
// sender: both languages fit with every text found; the PIR box cannot be unticked; the second
// generation's timer, LongOff and lock-time lists and the first generation's typed time with its
// buttons write their bytes on OK; the LED item swaps the timer for the LED lists. The start-up
// installs both windows. Against corvane-sim: a PIR link on the first-generation sensor made
// through the window, written, read back after the program starts again and shown as written. With FENDRAL_SCREENSHOTS set (under a real X server) the second
// generation's window is saved there.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "base/Codings.h"
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVzElement.h"
#include "devices/lightreg/ui/TrVzSensForm.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/unit/radio_keys_fixture.h"
#include "tests/ui/devices/lightreg/lightreg_link_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int32_t kButton = 0xBF2002;

class TrVzSensFormTest : public TFormsTest {
protected:
    std::unique_ptr<TZRF8Element> sensor, button;
    TZRF8TxRec *rec = nullptr;

    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        AppSetup.VazbyDebug = false;
        TFormsTest::TearDown();
    }
    // A light sensor with its firmware read and a PIR link from a wall button.
    void MakeDevices(int32_t id, int32_t fwVer)
    {
        sensor = Make(id, "Corridor");
        sensor->MemBase.Mem.resize(40, 0);
        sensor->MemBase.Mem[14] = uint8_t(fwVer >> 8);
        sensor->MemBase.Mem[15] = uint8_t(fwVer);
        sensor->MemBase.Mem[16] = 10;
        sensor->MemBase.Length = 40;
        sensor->GetFWParams(true);
        GiveEmptyLinkTable(*sensor);
        button = Make(kButton, "Hall");
        rec = sensor->NewSens(sensor->ObjectOfIndex(0), button->Objects);
        ASSERT_NE(rec, nullptr);
    }
};

TEST_F(TrVzSensFormTest, SecondGenerationFitsAndWritesTheTimerThroughItsLists)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        MakeDevices(0x980010, 0x0130);
        TTrVz2SensForm form(sensor.get(), rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        EXPECT_TRUE(form.Choice(0)->isChecked());
        EXPECT_EQ(form.Choice(4), nullptr); // no LED item on this firmware
        auto *target = W<QCheckBox>(form, "CurReleBox1");
        EXPECT_TRUE(target->isChecked());
        target->click();
        EXPECT_TRUE(target->isChecked());
        auto *time = W<QComboBox>(form, "PirTimeCombo");
        auto *lock = W<QComboBox>(form, "PirOffTimeCombo");
        EXPECT_FALSE(time->isEnabled());
        EXPECT_FALSE(lock->isVisible());
        EXPECT_FALSE(W<QWidget>(form, "PirRegDisabledGroup")->isVisible());
        // The timer item for a button: LongOff brings the lock time.
        form.Choice(2)->click();
        ASSERT_TRUE(time->isEnabled());
        EXPECT_EQ(time->currentData().toInt(), 75);
        auto *longOff = W<QCheckBox>(form, "LongOffBox");
        ASSERT_TRUE(longOff->isEnabled());
        longOff->click();
        ASSERT_TRUE(lock->isVisible());
        Choose(time, 20);
        Choose(lock, 3);
        Check(form, "PIR link window");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "pir-link.png");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
        EXPECT_EQ(Bytes(*rec, 7, 11), (std::vector<int32_t>{0x01, 0x63, 0xE0, (3 << 2) | 2, 20}));
    }
}

TEST_F(TrVzSensFormTest, LedItemSwapsTheTimerForTheLedLists)
{
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    MakeDevices(0x980010, 0x0202);
    TTrVz2SensForm form(sensor.get(), rec, button->Objects);
    form.show();
    W<QAbstractButton>(form, "BSOn1Box")->click();
    ASSERT_NE(form.Choice(4), nullptr);
    EXPECT_EQ(form.Choice(4)->text().trimmed(), QStringLiteral("PIRLED"));
    auto *ledTime = W<QComboBox>(form, "PirLedTimerCombo");
    EXPECT_FALSE(ledTime->isVisible());
    form.Choice(4)->click();
    ASSERT_TRUE(ledTime->isVisible());
    EXPECT_FALSE(W<QComboBox>(form, "PirTimeCombo")->isVisible());
    Choose(ledTime, 0xFFFF);
    Choose(W<QComboBox>(form, "PirLedMaskCombo"), 0x190F40);
    Check(form, "LED");
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    EXPECT_EQ(Bytes(*rec, 8, 15), (std::vector<int32_t>{0x6F, 0xFB, 0xFF, 0xFF, 0x40, 0x0F, 0x19, 0x00}));
}

TEST_F(TrVzSensFormTest, FirstGenerationTypedTimeAndButtons)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        MakeDevices(0x940010, 0x0130);
        TTrVzSensForm form(sensor.get(), rec, button->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        EXPECT_EQ(form.findChild<QComboBox *>(QStringLiteral("PirTimeCombo")), nullptr);
        auto *edit = W<QLineEdit>(form, "TimeEdit");
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_TRUE(edit->text().isEmpty());
        form.Choice(3)->click();
        ASSERT_TRUE(edit->isEnabled());
        EXPECT_EQ(edit->text(), QStringLiteral("15:00"));
        W<QCheckBox>(form, "LongOffBox")->click();
        // Typing 2 s takes the shortest timer; the up button one code more.
        edit->setText(QStringLiteral("2"));
        emit edit->textEdited(edit->text());
        EXPECT_TRUE(form.ParamTimer()->isActive());
        W<QToolButton>(form, "TimeUpButton")->click();
        EXPECT_EQ(form.Model().TimeCode(), 6);
        // A text that is no time changes nothing.
        edit->setText(QStringLiteral("soon"));
        emit edit->textEdited(edit->text());
        emit edit->editingFinished();
        EXPECT_EQ(form.Model().TimeCode(), 6);
        edit->setText(QStringLiteral("6"));
        emit edit->textEdited(edit->text());
        Check(form, "first-generation PIR link window");
        // With link debugging on, OK shows the written record.
        AppSetup.VazbyDebug = true;
        prompt_.Clear();
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
        EXPECT_EQ(Bytes(*rec, 8, 11), (std::vector<int32_t>{0x65, 0xF0, 0x02, form.Model().TimeCode()}));
        ASSERT_EQ(prompt_.Calls().size(), 1u);
        EXPECT_TRUE(prompt_.Calls()[0].text.startsWith(QStringLiteral("TxRec[]= BF 20 02 ")))
            << prompt_.Calls()[0].text.toStdString();
        EXPECT_TRUE(prompt_.Calls()[0].text.contains(QStringLiteral(" 01 65 F0 02 ")));
        EXPECT_GE(RegliTimeSeconds(form.Model().TimeCode()), 6.0);
        EXPECT_LT(RegliTimeSeconds(form.Model().TimeCode() - 1), 6.0);
    }
}

class TrVzSensSim : public TSimWindowTest {
protected:
    TrVzSensSim() : TSimWindowTest(FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml") {}
    bool InProcess() const override { return true; }
};

TEST_F(TrVzSensSim, FirstGenerationPirLinkIsWrittenAndReadBack)
{
    constexpr int32_t kFirst = 0x950010, kWallButton = 0xBF3003;
    TZRF8Element *e = ConnectAndRead(kFirst);
    ASSERT_NE(e, nullptr);
    auto wall = NewWallButton(kWallButton);
    ASSERT_NE(wall, nullptr);
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(0), wall->Objects);
    ASSERT_NE(rec, nullptr);
    {
        TTrVzSensForm form(e, rec, wall->Objects);
        form.show();
        W<QAbstractButton>(form, "BSOn1Box")->click();
        form.Choice(2)->click();
        W<QCheckBox>(form, "LongOffBox")->click();
        W<QToolButton>(form, "TimeUpButton")->click(); // 15:00 -> the next code
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    const std::vector<int32_t> written = Bytes(*rec, 0, 15);
    EXPECT_EQ(std::vector<int32_t>(written.begin() + 7, written.begin() + 12),
              (std::vector<int32_t>{0x01, 0x63, 0xE0, 0x02, 76}));
    const int32_t addr = rec->Adresa;
    TZRF8Element *again = WriteRestartAndRead(e, kFirst);
    ASSERT_NE(again, nullptr);
    TZRF8TxRec *back = LinkAt(again, addr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes(*back, 0, 15), written);
    {
        TTrVzSensForm form(again, back, wall->Objects);
        form.show();
        EXPECT_TRUE(form.Choice(2)->isChecked());
        EXPECT_TRUE(W<QCheckBox>(form, "LongOffBox")->isChecked());
        EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), SecondsToTimeStr(1, false, RegliTimeSeconds(76)));
        W<QPushButton>(form, "CancelButton")->click();
    }
}

TEST(TrVzSensWiring, StartUpInstallsBothPirLinkWindows)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasLinkWindowOpener(TZRF8ElementTRVZ2::PirLinkForm));
        EXPECT_TRUE(HasLinkWindowOpener(TZRF8ElementTRVZ::PirLinkForm));
    }
    EXPECT_FALSE(HasLinkWindowOpener(TZRF8ElementTRVZ2::PirLinkForm));
    EXPECT_FALSE(HasLinkWindowOpener(TZRF8ElementTRVZ::PirLinkForm));
    SetPrompt(nullptr);
}

} // namespace
