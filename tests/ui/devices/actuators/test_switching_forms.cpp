// The windows of the design relay, the pulse relay and the pulse counter on the screen: every
// text found in both languages, each window as a user fills it fits a 1366 x 768 screen with no
// text cut, and the start-up installs them so that the device popup opens them. With
// FENDRAL_SCREENSHOTS set (scripts/screenshots, under a real X server) the windows are saved
// there.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/ui/RPulseSensForm.h"
#include "devices/actuators/ui/RPulseSetupForm.h"
#include "devices/actuators/ui/RelayDesignSetupForm.h"
#include "devices/sensors/ui/TCntSetupForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// Turns spaced hex text into bytes. The blanks only group digits for the reader and are taken out
// before decoding, so "44000004D21500 0004D2" gives ten bytes, seven and three.
TBytes HexState(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return TBytes(b.begin(), b.end());
}

// Adds nothing to TFormsTest; it gives the tests below a suite name of their own.
class SwitchingFormsTest : public TFormsTest {};

// Each pass sets the language first and then makes a new device and window, so nothing built under
// the other language is measured. The device is declared before the form and so outlives it, which
// matters because the form holds a plain pointer to it.
TEST_F(SwitchingFormsTest, DesignRelaySetupFitsInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        // Names the language in the message of a failure inside the loop, which would otherwise
        // look the same for both passes.
        SCOPED_TRACE(language);
        Language(language);
        auto relay = Make(0x300A10, "Hall switch");
        relay->NastavNazev(0, QStringLiteral("Light"));
        TRelayDesignSetupForm form(relay.get(), true);
        form.show();
        // The first function with its timer, as a user leaves it.
        W<QCheckBox>(form, "BSOff1Box")->click();
        form.Choice(6)->click(); // TIMER
        auto *time = W<QLineEdit>(form, "TimeEdit");
        time->setText(QStringLiteral("5:00"));
        // setText() does not emit editingFinished, so the test sends the signal itself to make the
        // form take the time over.
        emit time->editingFinished();
        EXPECT_EQ(time->text(), QStringLiteral("5:00"));
        EXPECT_TRUE(form.OkButton()->isEnabled());
        // Checked only after the fields are filled, so that the typed time and the chosen function
        // count in the search for cut texts.
        Check(form, "design relay setup");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "design-relay-setup.png");
    }
}

// An invalid record must not be left by changing the tab. The form puts the tab bar back to 0,
// keeps the model on record 0 and loads the stored record again, and that makes OK available once
// more.
TEST_F(SwitchingFormsTest, DesignRelayInvalidRecordKeepsItsTabAndSaysWhy)
{
    auto relay = Make(0x300A10, "Hall switch");
    TRelayDesignSetupForm form(relay.get(), false);
    form.show();
    EXPECT_FALSE(W<QWidget>(form, "StateBox")->isEnabled()); // offline
    // The stored record has this box ticked, as the check after the refused tab change shows, so
    // the click takes the tick away.
    W<QCheckBox>(form, "BSOn1Box")->click();
    W<QCheckBox>(form, "BSOff1Box")->click();
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.HintText(), TRelayDesignSetupForm::InvalidButtonsText());
    auto *tabs = W<QTabBar>(form, "TxButtonTabControl");
    // The refusal happens inside this call, through the tab bar's change signal, so the next lines
    // can look at the result without running the event loop.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(form.Model().TxI(), 0);
    // The stored record came back: the window can be confirmed, and Esc cancels.
    EXPECT_TRUE(W<QCheckBox>(form, "BSOn1Box")->isChecked());
    EXPECT_TRUE(form.OkButton()->isEnabled());
    // Copied after the refused tab change, so the comparison below covers what Cancel does and
    // nothing earlier.
    const TBytes before = relay->MemConfig.Mem;
    W<QPushButton>(form, "CancelButton")->click();
    EXPECT_EQ(relay->MemConfig.Mem, before);
}

// The loop checks the layout of both pages in each language. The part after it uses a new counter
// and window to set a count through the replaced input query, and then to try a refused and an
// accepted ratio.
TEST_F(SwitchingFormsTest, CounterSetupFitsInBothLanguagesAndSetsTheCount)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto counter = Make(0x8D0010, "Meter room");
        // Input 1 counts, 1234 pulses so far; input 2 is a contact, passive.
        counter->ObjectOfIndex(0)->MemState = HexState("44000004D21500 0004D2");
        counter->ObjectOfIndex(1)->MemState = HexState("04000000000000 000000");
        TTCntSetupForm form(counter.get(), true);
        form.show();
        // The two-tariff preset: both channels named and every control locked.
        auto *presets = W<QComboBox>(form, "TemplateCombo");
        // The preset is looked up by its data, so its place in the list may change. findData()
        // gives -1 for a missing entry, and the assertion below stops the test before that is used
        // as an index.
        const int tariffs = presets->findData(0xFF31);
        ASSERT_GE(tariffs, 0);
        presets->setCurrentIndex(tariffs);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so it
        // is sent by hand. Its argument is the index in the list, not the item's data.
        emit presets->activated(tariffs);
        EXPECT_EQ(W<QLineEdit>(form, "Obj0NameEdit")->text(), QStringLiteral("T1"));
        EXPECT_FALSE(W<QComboBox>(form, "Obj1ModeCombo")->isEnabled());
        EXPECT_TRUE(W<QComboBox>(form, "Obj0MultiplierCombo")->isVisible());
        Check(form, "counter settings page");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "counter-setup.png");
        // Widgets on a tab page that is not in front report isVisible() as false, so the checks of
        // the settings page have to come before this switch.
        W<QTabWidget>(form, "PageControl")->setCurrentIndex(1);
        EXPECT_TRUE(W<QLineEdit>(form, "Obj0CountEdit")->text().contains(QStringLiteral("1234")));
        Check(form, "counter state page");
    }
    // Set again so that the rest does not depend on which language the loop ended with.
    Language("EN");
    auto counter = Make(0x8D0010, "Meter room");
    // 0x04D2 is 4 * 256 + 210 = 1234, the count that the query must offer further down.
    counter->ObjectOfIndex(0)->MemState = HexState("44000004D21500 0004D2");
    TTCntSetupForm form(counter.get(), true);
    form.show();
    W<QTabWidget>(form, "PageControl")->setCurrentIndex(1);
    QString asked;
    // Takes the place of the input dialog, so the click below returns without waiting for a user.
    // The text goes both ways: it arrives with the present count and leaves with the new one, and
    // true means the entry was confirmed.
    form.InputQuery = [&](const QString &, const QString &, QString &text) {
        asked = text;
        text = QStringLiteral("305419896");
        return true;
    };
    auto *set = W<QPushButton>(form, "Obj0SetCountButton");
    ASSERT_TRUE(set->isEnabled());
    set->click();
    EXPECT_EQ(asked, QStringLiteral("1234"));
    // 305419896 is 0x12345678. The command carries it high byte first, followed by the same four
    // bytes with every bit inverted: 0x12 gives 0xED, 0x78 gives 0x87.
    EXPECT_EQ(counter->ObjectOfIndex(0)->CMD, HexState("0AC00012345678EDCBA987"));
    EXPECT_EQ(counter->ObjectOfIndex(0)->MemStateState, 64);
    // A typed ratio with a zero term is refused and keeps OK from writing.
    W<QTabWidget>(form, "PageControl")->setCurrentIndex(0);
    // In spite of the variable's name this is the mode box; the ratio itself is typed into the
    // multiplier box below.
    auto *ratio = W<QComboBox>(form, "Obj0ModeCombo");
    ratio->setCurrentIndex(ratio->findData(4));
    auto *send = W<QComboBox>(form, "Obj0SendCombo");
    send->setCurrentIndex(1);
    emit send->activated(1);
    auto *mult = W<QComboBox>(form, "Obj0MultiplierCombo");
    // This needs the settings page in front again, since the box would not count as visible behind
    // the state page.
    ASSERT_TRUE(mult->isVisible());
    mult->lineEdit()->setText(QStringLiteral("5:0"));
    emit mult->lineEdit()->textEdited(mult->lineEdit()->text());
    EXPECT_TRUE(form.EditTimer()->isActive());
    // OK is clicked while the edit timer is still running and no events are handled in between, so
    // the refusal cannot come from the timer; OK has to check the pending text itself.
    W<QPushButton>(form, "OKButton")->click();
    // A dialog's result starts as Rejected, so this holds as long as the click has not accepted
    // the window.
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.HintText().isEmpty());
    mult->lineEdit()->setText(QStringLiteral("1000:1"));
    emit mult->lineEdit()->textEdited(mult->lineEdit()->text());
    W<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(counter->ObjectOfIndex(0)->MemConfig, HexState("55D4D500007AC4000C"));
}

// An input that is a contact shows no counting condition, send choice or unit (they mean nothing
// for it) instead of empty choices, and keeps their room: the page stands still when the input
// becomes a counter, which shows them with their texts.
TEST_F(SwitchingFormsTest, CounterContactInputShowsNoEmptyCounterChoices)
{
    auto counter = Make(0x8D0010, "Meter room");
    // Set before the window is made, so that it opens with the input already a contact. Objects
    // count from 0, hence index 1 here and "Obj1" in the widget names for input 2.
    counter->ObjectOfIndex(1)->MemConfig = HexState("55D4C50000803F000C"); // input 2 a contact
    TTCntSetupForm form(counter.get(), false);
    form.show();
    // Lets the pending layout work finish, so that the height taken below is the settled one. The
    // same is done after the mode change, before the heights are compared.
    QApplication::processEvents();
    const char *const counterOnly[] = {"ConditionCombo", "SendCombo", "PrefixCombo", "UnitCombo"};
    auto *group = W<QGroupBox>(form, "Obj1CfgGroup");
    const int height = group->height();
    // A contact's counter choices stay in place, disabled with no selection, and say so.
    for (const char *name : counterOnly) {
        SCOPED_TRACE(name);
        // The temporary byte array lives until the end of this full statement, so the pointer from
        // constData() is good for the lookup; it must not be stored for later use.
        auto *combo = W<QComboBox>(form, (QStringLiteral("Obj1") + QLatin1String(name)).toUtf8().constData());
        EXPECT_TRUE(combo->isVisible());
        EXPECT_FALSE(combo->isEnabled());
        // QComboBox shows its placeholder text only while no item is selected, so the "-" depends
        // on the index being -1.
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(combo->placeholderText(), QStringLiteral("-"));
    }
    auto *mode = W<QComboBox>(form, "Obj1ModeCombo");
    const int counting = mode->findData(4);
    mode->setCurrentIndex(counting);
    emit mode->activated(counting);
    QApplication::processEvents();
    for (const char *name : counterOnly) {
        SCOPED_TRACE(name);
        auto *combo = W<QComboBox>(form, (QStringLiteral("Obj1") + QLatin1String(name)).toUtf8().constData());
        EXPECT_TRUE(combo->isVisible());
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_FALSE(combo->currentText().trimmed().isEmpty());
    }
    EXPECT_EQ(group->height(), height);
}

// The loop covers typing, stepping and layout with the device online. The part after it opens the
// window offline, where the test pulse and the reading must be off.
TEST_F(SwitchingFormsTest, PulseRelaySetupFitsInBothLanguagesAndTakesTypedWidths)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto pulse = Make(0x2C0A20, "Gate");
        TRPulseSetupForm form(pulse.get(), true);
        form.show();
        auto *width = W<QLineEdit>(form, "Ch1TimeEdit");
        EXPECT_EQ(width->text(), QStringLiteral("1.0"));
        width->setText(QStringLiteral("0.55"));
        emit width->textEdited(width->text());
        EXPECT_TRUE(form.ProcessTimer()->isActive());
        // Leaving the edit takes the value at once, without waiting for the timer that the typing
        // started; the next line already expects the rounded text.
        emit width->editingFinished();
        EXPECT_EQ(width->text(), QStringLiteral("0.6"));
        // The model counts the width in tenths of a second: 0.55 s is 5.5 tenths, rounded to 6 and
        // shown as 0.6.
        EXPECT_EQ(form.Model().Width(0), 6);
        W<QToolButton>(form, "Ch2DelaySpinUp")->click();
        EXPECT_EQ(W<QLineEdit>(form, "Ch2DelayEdit")->text(), QStringLiteral("0.1"));
        EXPECT_TRUE(W<QPushButton>(form, "StateCh1TestBtn")->isEnabled());
        Check(form, "pulse relay setup");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "pulse-relay-setup.png");
    }
    // Offline: no test pulse and no reading.
    auto pulse = Make(0x2C0A20, "Gate");
    TRPulseSetupForm offline(pulse.get(), false);
    offline.show();
    EXPECT_FALSE(W<QPushButton>(offline, "StateCh1TestBtn")->isEnabled());
    EXPECT_FALSE(W<QPushButton>(offline, "ReadAllStateButton")->isEnabled());
    W<QPushButton>(offline, "CancelButton")->click();
    // Looked at after Cancel, so it covers the window's whole life: a state still Read shows that
    // no new reading of the channel was left pending.
    EXPECT_EQ(pulse->ObjectOfIndex(0)->MemStateState, MemState::Read);
}

TEST_F(SwitchingFormsTest, PulseLinkWindowWritesItsOwnTimeOrTheChannels)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto pulse = Make(0x2C0A20, "Gate");
        // The link memory gets 64 bytes, room for four records of 16, and its length is set to
        // match before the records are updated and NewSens is asked for one.
        pulse->MemTx.Mem.assign(64, 0xFF);
        pulse->MemTx.Length = 64;
        pulse->UpdateTxRecMem(-2, -1);
        auto button = Make(0xBF1234, "Button");
        TZRF8TxRec *rec = pulse->NewSens(pulse->ObjectOfIndex(0), button->Objects);
        ASSERT_NE(rec, nullptr);
        TRPulseSensForm form(pulse.get(), rec, button->Objects);
        form.show();
        // The button's top key, then the pulse: a new link takes the channel's width and delay,
        // both presets checked, the channel's 1.0 s shown and not editable.
        EXPECT_FALSE(form.OkButton()->isEnabled());
        W<QAbstractButton>(form, "BSOn1Box")->click();
        // An assertion, because click() does nothing on a disabled button and the checks after it
        // would then fail without showing the cause.
        ASSERT_TRUE(form.Choice()->isEnabled());
        form.Choice()->click();
        EXPECT_TRUE(form.Choice()->isChecked());
        EXPECT_TRUE(W<QCheckBox>(form, "TimePresetBox")->isChecked());
        EXPECT_FALSE(W<QLineEdit>(form, "TimeEdit")->isEnabled());
        EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), QStringLiteral("1.0"));
        // Only the time preset is switched off; the delay preset stays checked, and the record
        // bytes at the end show the difference.
        W<QCheckBox>(form, "TimePresetBox")->click();
        auto *time = W<QLineEdit>(form, "TimeEdit");
        ASSERT_TRUE(time->isEnabled());
        time->setText(QStringLiteral("2.35"));
        emit time->textEdited(time->text());
        emit time->editingFinished();
        EXPECT_EQ(time->text(), QStringLiteral("2.4")); // the nearest tenth, halves to even
        Check(form, "pulse link");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "pulse-relay-link.png");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(rec->GetRecData(8, 0xFF), 0x2C);
        // The link's own time in tenths of a second, high byte first: 2.35 s is 23.5 tenths, which
        // becomes 24.
        EXPECT_EQ(RecBigEndian(*rec, 9, 3), 24u);
        // The delay still follows the channel, so these two bytes hold 0xFFFF and not a time.
        EXPECT_EQ(RecBigEndian(*rec, 12, 2), 0xFFFFu);
        EXPECT_EQ(rec->State, TXREC_EDIT);
    }
}

// The openers exist only while the program run does: they must be there inside the inner block and
// gone once its TAppRun is destroyed. Setup and link windows are registered apart and so are asked
// for by different functions.
TEST(SwitchingWindowsWiring, StartUpInstallsTheWindows)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    const char *setups[] = {"TRelayDesignSetupForm", "TTCntSetupForm", "TRPulseSetupForm"};
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        // Stops here if the start-up failed, since the checks for the openers would then say
        // nothing about the wiring.
        ASSERT_EQ(run.ExitCode(), 0);
        for (const char *s : setups)
            EXPECT_TRUE(HasSetupWindowOpener(QLatin1String(s))) << s;
        EXPECT_TRUE(HasLinkWindowOpener(QStringLiteral("TRPulseSensForm")));
    }
    EXPECT_FALSE(HasLinkWindowOpener(QStringLiteral("TRPulseSensForm")));
    for (const char *s : setups)
        EXPECT_FALSE(HasSetupWindowOpener(QLatin1String(s))) << s;
    // The prompt is a local object, so its address is withdrawn before it goes out of scope.
    SetPrompt(nullptr);
}

} // namespace
