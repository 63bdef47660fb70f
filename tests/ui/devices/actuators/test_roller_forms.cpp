// The roller drive's link and setup windows and the design roller's setup window on the screen:
// every text found in both languages, the window
// as a user fills it fits a 1366 x 768 screen with no text cut, the step count's spin buttons
// keep to the range the edit stores, and offline the movement controls are disabled. With
// FENDRAL_SCREENSHOTS set (scripts/screenshots, under a real X server) the window is saved
// there.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/ui/RollDesignSetupForm.h"
#include "devices/actuators/ui/RollSensForm.h"
#include "devices/actuators/ui/RollSetupForm.h"
#include "model/LinkRecord.h"
#include "tests/unit/model_test_util.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

TBytes HexState(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return TBytes(b.begin(), b.end());
}

class RollerFormsTest : public TFormsTest {};

TEST_F(RollerFormsTest, SetupFitsInBothLanguages)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto roller = Make(0x3C0A40, "Living room");
        roller->MemBase.Mem[14] = 0x01; // firmware 1.00: power-on and reverse controls
        roller->MemBase.Mem[15] = 0x00;
        roller->NastavNazev(1, QStringLiteral("South window"));
        for (TZRF8Object *o = roller->Objects; o; o = o->Dalsi)
            o->MemState = HexState("40 64 32 00 00 10 01 03 02");
        TRollSetupForm form(roller.get(), true, 1);
        form.show();
        auto *tabs = W<QTabBar>(form, "KanalTabControl");
        ASSERT_EQ(tabs->count(), 4);
        EXPECT_EQ(tabs->currentIndex(), 1);
        // A run at power-on, then the travel time typed as a user leaves it.
        auto *poc = W<QComboBox>(form, "POnPOCCombo");
        poc->setCurrentIndex(2);
        emit poc->activated(2);
        EXPECT_EQ(W<QComboBox>(form, "POnPrCombo")->count(), 4);
        auto *travel = W<QLineEdit>(form, "PosScaleEdit");
        travel->setText(QStringLiteral("1:30"));
        emit travel->textEdited(travel->text());
        emit travel->editingFinished();
        EXPECT_EQ(travel->text(), QStringLiteral("1:30"));
        EXPECT_TRUE(tabs->tabText(1).startsWith(QLatin1Char('*')));
        form.ObjReadTimerTimer();
        Check(form, "roller setup");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "roller-setup.png");
        W<QPushButton>(form, "CancelButton")->click();
    }
}

TEST_F(RollerFormsTest, StepCountSpinsWithinTheStoredRangeAndOfflineDisablesMovement)
{
    auto roller = Make(0x240A50, "Kitchen");
    roller->Objects->MemConfig[8] = 3; // two steps
    TRollSetupForm form(roller.get(), false, 0);
    form.show();
    auto *steps = W<QLineEdit>(form, "StepMaxEdit");
    EXPECT_EQ(steps->text(), QStringLiteral("2"));
    for (int i = 0; i < 3; ++i)
        W<QToolButton>(form, "StepMaxSpinButtonDown")->click();
    EXPECT_EQ(steps->text(), QStringLiteral("1"));
    EXPECT_EQ(form.Model().Channel(0).Cfg[8], 2);
    EXPECT_FALSE(W<QGroupBox>(form, "StateControlGroup")->isEnabled());
    W<QPushButton>(form, "GoDownButton")->click();
    EXPECT_TRUE(roller->Objects->MemCMD.empty());
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(roller->Objects->MemConfig[8], 2);
    EXPECT_EQ(roller->Objects->MemConfigState, MemState::Changed);
}

// Going back to "stop" at power-on from a run with priority mode 2 or 3 (only offered with a
// run) falls back to mode 0: the list offers the first two modes again with the first chosen,
// and OK writes byte 9 with the value alone. Modes 0 and 1 stay as they are.
TEST_F(RollerFormsTest, StopAtPowerOnFallsBackFromTheModesOfARun)
{
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        auto roller = Make(0x3C0A40, "Living room");
        roller->MemBase.Mem[14] = 0x01; // firmware 1.00: the power-on controls
        roller->MemBase.Mem[15] = 0x00;
        roller->Objects->MemConfig[2] = 0x20;                      // run up at power-on
        roller->Objects->MemConfig[9] = uint8_t(mode << 6 | 0x05); // priority mode, value 5
        TRollSetupForm form(roller.get(), false, 0);
        form.show();
        auto *poc = W<QComboBox>(form, "POnPOCCombo");
        auto *pr = W<QComboBox>(form, "POnPrCombo");
        ASSERT_EQ(pr->count(), 4);
        EXPECT_EQ(pr->currentIndex(), mode);
        poc->setCurrentIndex(poc->findData(0x00));
        emit poc->activated(poc->currentIndex());
        const int kept = mode > 1 ? 0 : mode;
        EXPECT_EQ(pr->count(), 2);
        EXPECT_EQ(pr->currentIndex(), kept);
        EXPECT_EQ(W<QComboBox>(form, "POnPrValue")->isVisible(), kept > 0);
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(roller->Objects->MemConfig[2] & 0x30, 0x00);
        EXPECT_EQ(roller->Objects->MemConfig[9], uint8_t(kept << 6 | 0x05));
    }
    // A run's mode stored beside an action the list does not name: neither list shows a choice,
    // and "stop" falls back all the same.
    auto roller = Make(0x3C0A40, "Living room");
    roller->MemBase.Mem[14] = 0x01;
    roller->MemBase.Mem[15] = 0x00;
    roller->Objects->MemConfig[2] = 0x10;
    roller->Objects->MemConfig[9] = 0x80 | 0x05;
    TRollSetupForm form(roller.get(), false, 0);
    form.show();
    auto *poc = W<QComboBox>(form, "POnPOCCombo");
    auto *pr = W<QComboBox>(form, "POnPrCombo");
    EXPECT_EQ(poc->currentIndex(), -1);
    EXPECT_EQ(pr->currentIndex(), -1);
    poc->setCurrentIndex(poc->findData(0x00));
    emit poc->activated(poc->currentIndex());
    EXPECT_EQ(pr->currentIndex(), 0);
    W<QPushButton>(form, "OKButton")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(roller->Objects->MemConfig[2] & 0x30, 0x00);
    EXPECT_EQ(roller->Objects->MemConfig[9], 0x05);
}

// The keyboard in a window with the channels' tab bar below the device name: Tab from the name
// goes to the channel's name (the next field), not to the bar; Shift+Tab from there reaches the
// bar, and the name again.
TEST_F(RollerFormsTest, TabFromTheDeviceNameGoesToTheChannelsFirstField)
{
    auto roller = Make(0x3C0A40, "Living room");
    TRollSetupForm form(roller.get(), false, 0);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto *name = W<QLineEdit>(form, "LabelEdit0");
    name->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), name);
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), W<QLineEdit>(form, "ChannelLabelEdit"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), W<QTabBar>(form, "KanalTabControl"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), name);
    // A key without Shift, so the application does not take Shift as held for the next test.
    QTest::keyClick(name, Qt::Key_End);
}

TEST_F(RollerFormsTest, LinkFitsInBothLanguagesAndWritesAnOpenPosition)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto roller = Make(0x3C0A40, "Living room");
        roller->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
        roller->UpdateTxRecMem(-2, -1);
        auto button = TZRF8InitElement::NewElement(0xBF1234, 0); // a wall button pair, as the catalogue makes it
        button->Platny = true;
        button->ArrayIdent = ElementList::Real;
        button->CMDIMode = CMDIModes::Normal;
        TZRF8TxRec *rec = roller->NewSens(roller->ObjectOfIndex(1), button->Objects);
        ASSERT_NE(rec, nullptr);
        TRollSensForm form(roller.get(), rec, button->Objects, nullptr);
        form.show();
        EXPECT_TRUE(form.Choice(0)->isChecked()); // a new link: blind, two buttons, 3:00
        EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), QStringLiteral("3:00"));
        // The button pair's "Open + Close" given by position: open at 50 %, the tilts and the
        // closed place as they were.
        // Until a button is chosen in the sender's panel no action is offered; then the pair.
        EXPECT_FALSE(form.Choice(8)->isEnabled());
        W<QAbstractButton>(form, "BSOn1Box")->click();
        W<QAbstractButton>(form, "BSOff1Box")->click();
        EXPECT_FALSE(form.Choice(5)->isEnabled()); // "Open" needs a single button
        ASSERT_TRUE(form.Choice(8)->isEnabled());
        form.Choice(8)->click();
        auto *tabs = W<QTabBar>(form, "ParamTabControl");
        ASSERT_EQ(tabs->count(), 2);
        // The window keeps its size over the times' and the places' tabs, there and back.
        QApplication::processEvents();
        const QSize shape = form.size();
        for (int tab : {1, 0, 1, 0}) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            EXPECT_EQ(form.size(), shape) << "tab " << tab;
        }
        tabs->setCurrentIndex(1);
        auto *open = W<QLineEdit>(form, "OpenPosEdit");
        ASSERT_TRUE(open->isVisible());
        EXPECT_TRUE(W<QWidget>(form, "CloseGroup")->isVisible());
        open->setText(QStringLiteral("50"));
        emit open->textEdited(open->text());
        emit open->editingFinished();
        EXPECT_EQ(open->text(), QStringLiteral("50.0"));
        Check(form, "roller link");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "roller-link.png");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        std::string bytes;
        for (int32_t i = 7; i < 16; ++i)
            bytes +=
                QStringLiteral("%1").arg(rec->GetRecData(i, 0xFF), 2, 16, QLatin1Char('0')).toUpper().toStdString();
        EXPECT_EQ(bytes, "023A070000"
                         "64C80000");
    }
}

// The design roller's window as an installer fills it: the second local button set to "Close"
// by position, a record that cannot be stored keeps its tab and blocks OK with the reason on
// the hint line; the window fits and shows every text in both languages.
TEST_F(RollerFormsTest, DesignSetupFitsInBothLanguagesAndMapsTheButtonRecords)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto design = Make(0x340A60, "Bedroom");
        design->NastavNazev(0, QStringLiteral("Window"));
        design->Objects->MemState = HexState("50 64 32");
        TRollDesignSetupForm form(design.get(), true, nullptr);
        form.show();
        // The window keeps its size over the times' and the places' tabs, there and back.
        QApplication::processEvents();
        const QSize shape = form.size();
        for (int tab : {1, 0}) {
            W<QTabBar>(form, "ControlTab")->setCurrentIndex(tab);
            QApplication::processEvents();
            EXPECT_EQ(form.size(), shape) << "tab " << tab;
        }
        auto *tabs = W<QTabBar>(form, "TxButtonTabControl");
        ASSERT_EQ(tabs->count(), 2);
        ASSERT_TRUE(W<QGroupBox>(form, "TxButtonGroup")->isVisible());
        // The catalogue's first record: active, both buttons, "Jal" by time, 3:00.
        EXPECT_TRUE(W<QCheckBox>(form, "TxButtonEnableBox")->isChecked());
        EXPECT_TRUE(form.Choice(0)->isChecked());
        EXPECT_EQ(W<QLineEdit>(form, "TimeEdit")->text(), QStringLiteral("3:00"));
        EXPECT_FALSE(form.Choice(2)->isEnabled()); // "Stop" takes one button
        EXPECT_FALSE(W<QCheckBox>(form, "ManControlBox")->isVisibleTo(&form));
        // "Blind" never starts with steps: the box is shown, clear and not offered, and says why.
        auto *steps = W<QCheckBox>(form, "StartStepBox");
        EXPECT_TRUE(steps->isVisible());
        EXPECT_FALSE(steps->isEnabled());
        EXPECT_FALSE(steps->isChecked());
        EXPECT_EQ(steps->toolTip(), LngText(QStringLiteral("Roll/Control/InitialStepsNoEffect")));
        {
            // The reason shows over the disabled box as over any other.
            QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), steps->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(steps, &help);
            EXPECT_EQ(QToolTip::text(), steps->toolTip());
            QToolTip::hideText();
        }
        form.Choice(1)->click(); // "Roller"
        ASSERT_TRUE(steps->isEnabled());
        EXPECT_TRUE(steps->toolTip().isEmpty());
        steps->click();
        EXPECT_TRUE(steps->isChecked());
        form.Choice(0)->click();
        EXPECT_FALSE(steps->isEnabled());
        EXPECT_FALSE(steps->isChecked());
        form.Choice(1)->click();
        EXPECT_TRUE(steps->isChecked());
        steps->click();
        form.Choice(0)->click();

        tabs->setCurrentIndex(1);
        EXPECT_EQ(form.Model().TxI(), 1);
        W<QCheckBox>(form, "TxButtonEnableBox")->click();
        W<QCheckBox>(form, "BSOff1Box")->click();
        // Active with a button but no action: the tab stays and OK waits.
        tabs->setCurrentIndex(0);
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_FALSE(W<QPushButton>(form, "OKButton")->isEnabled());
        EXPECT_FALSE(form.HintText().isEmpty());
        form.Choice(4)->click(); // "Close"
        EXPECT_TRUE(W<QPushButton>(form, "OKButton")->isEnabled());
        W<QTabBar>(form, "ControlTab")->setCurrentIndex(1);
        EXPECT_FALSE(W<QGroupBox>(form, "TimeGroup")->isVisible());
        auto *closed = W<QLineEdit>(form, "ClosePosEdit");
        ASSERT_TRUE(closed->isVisible());
        closed->setText(QStringLiteral("12.3"));
        emit closed->textEdited(closed->text());
        emit closed->editingFinished();
        EXPECT_EQ(closed->text(), QStringLiteral("12.5")); // the next half percent up
        W<QToolButton>(form, "CloseInclSpinButtonUp")->click();
        form.ObjReadTimerTimer();
        Check(form, "design roller setup");
        if (QLatin1String(language) == QLatin1String("EN"))
            Shot(form, "roller-design-setup.png");
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        const TBytes record2(design->MemConfig.Mem.begin() + 16, design->MemConfig.Mem.begin() + 32);
        // Close (0x39), one position: the open place cleared, closed 12.5 % with the tilt one up.
        EXPECT_EQ(record2, HexState("000000C0 05000001 39090000 00001901"));
        EXPECT_EQ(design->MemConfig.State, MemState::Changed);
    }
}

} // namespace
