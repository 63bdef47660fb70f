// The DALI flashing window offscreen: its combos show and edit the current pair, "Set" puts it
// first in the history; on the program's own road (TAppRun) the window is installed as a service,
// and what it set reaches the settings file when the program closes.
#include "app/AppController.h"
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dali/DaliFlashCfg.h"
#include "devices/dali/ui/DaliFlashCfgForm.h"
#include "model/AppSetup.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Chooses the row carrying value in a combo as the user would.
void choose(QComboBox *c, int value)
{
    // ASSERT_ leaves only the function it stands in, so a missing combo or row ends this call and
    // the caller goes on with its next line.
    ASSERT_NE(c, nullptr);
    const int row = c->findData(value);
    ASSERT_GE(row, 0) << qPrintable(c->objectName()) << " " << value;
    // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so the
    // signal is emitted by hand after the index has moved.
    c->setCurrentIndex(row);
    emit c->activated(row);
}

// Edits the open window: 3 x [MIN, 2 s, DAPC 200, 2 s], then OFF; then "Set".
void editAndSet(TDALIFlashCfgForm *f)
{
    choose(f->findChild<QComboBox *>("CfgCountCombo"), 3);
    choose(f->findChild<QComboBox *>("CfgL0Combo"), 2);
    choose(f->findChild<QComboBox *>("CfgL1Combo"), 200);
    choose(f->findChild<QComboBox *>("CfgTimer0Combo"), 2000);
    choose(f->findChild<QComboBox *>("CfgL2Combo"), 1);
    // The second time is never chosen here: it follows the first, so 2000 set in CfgTimer0Combo
    // must show in CfgTimer1Combo too.
    EXPECT_EQ(f->findChild<QComboBox *>("CfgTimer1Combo")->currentData().toInt(), 2000);
    f->findChild<QPushButton *>("OKButton")->click();
}

// The flashing configuration and the debug mask are process-wide, reached through free functions
// and AppSetup, so they are put back both before and after each test.
class DaliFlashForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSetup.DbgFcnEn = 0;
        DaliFlashCfgLoadStr(QString());
        DaliFlashCfgSetCurrent(DaliFlashStartDefault.w0, DaliFlashStartDefault.w1);
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        DaliFlashCfgLoadStr(QString());
    }
};

TEST_F(DaliFlashForm, EditsTheCurrentPairAndSetPutsItFirst)
{
    TDALIFlashCfgForm f;
    auto *count = f.findChild<QComboBox *>("CfgCountCombo");
    EXPECT_EQ(count->currentText(), "10 x");
    EXPECT_EQ(f.findChild<QComboBox *>("CfgTimer0Combo")->currentText(), "1,5 s");
    EXPECT_FALSE(f.findChild<QComboBox *>("CfgTimer1Combo")->isEnabled());
    EXPECT_TRUE(f.findChild<QComboBox *>("CfgFlagsCombo")->isHidden());
    auto *presets = f.findChild<QComboBox *>("CfgPresetCombo");
    // Row 0 is the restore row, so row 4 is the fourth entry, the 200 x one.
    ASSERT_EQ(presets->count(), 5); // the restore row and four entries
    EXPECT_EQ(presets->itemText(4), "200 x [MIN >> 5,0 s >> MAX >> 5,0 s ] >> OFF");

    // A history entry chosen as the start, then edited and set.
    presets->setCurrentIndex(4);
    emit presets->activated(4);
    // The combo works as a menu: once an entry is taken it returns to row 0, and the choice is
    // seen in the other combos.
    EXPECT_EQ(presets->currentIndex(), 0);
    EXPECT_EQ(count->currentText(), "200 x");
    editAndSet(&f);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The top byte is the count, 0x03 for 3 x, and the lowest byte the closing level, 1 for OFF.
    EXPECT_EQ(DaliFlashCfgWord0(), 0x03C10001u);
    // Read from the top: 0x07D0 is 2000 ms, 0xC8 is DAPC 200 and 0x02 is MIN, the first level.
    EXPECT_EQ(DaliFlashCfgWord1(), 0x07D0C802u);
    EXPECT_EQ(DaliFlashCfgToStr(0, false), "3 x [MIN >> 2,0 s >> DAPC(200) >> 2,0 s ] >> OFF");
    // The default pair was first until "Set" and has moved down one place.
    EXPECT_EQ(DaliFlashingCfg().history[1], DaliFlashStartDefault); // nothing lost
}

TEST_F(DaliFlashForm, ClosingWithoutSetKeepsTheHistory)
{
    TDALIFlashCfgForm f;
    choose(f.findChild<QComboBox *>("CfgCountCombo"), 7);
    f.reject();
    // Word0 gives the first history entry, which only "Set" replaces, while the combos edit the
    // current pair at once. After reject the two differ: the current pair's top byte is already 7.
    EXPECT_EQ(DaliFlashCfgWord0(), DaliFlashStartDefault.w0);
    EXPECT_EQ(DaliFlashingCfg().current.w0 >> 24, 7u);
}

TEST_F(DaliFlashForm, DeveloperFunctionsShowTheLockFlagsAndTheWords)
{
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    TDALIFlashCfgForm f;
    auto *flags = f.findChild<QComboBox *>("CfgFlagsCombo");
    EXPECT_FALSE(flags->isHidden());
    choose(flags, 5);
    // 0x0A is the count 10, the 5 in C5 is the flag choice just made, and 03 is MAX as the closing
    // level.
    EXPECT_EQ(f.findChild<QLabel *>("DbgLabel")->text(), "0x0AC50003: 10 x [OFF >> 1,5 s >> MAX >> 1,5 s ] >> MAX");
    // findData returns -1 for a missing value, so this asks that a 700 ms row is offered.
    EXPECT_GE(f.findChild<QComboBox *>("CfgTimer0Combo")->findData(700), 0);
}

// Every text found in both languages, the window fits the screen with no text cut; with
// FENDRAL_SCREENSHOTS set (scripts/screenshots) it is saved there, edited, in English.
TEST_F(DaliFlashForm, FitsTheScreenInBothLanguages)
{
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        ASSERT_EQ(LngLoad(code, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        TDALIFlashCfgForm f;
        choose(f.findChild<QComboBox *>("CfgCountCombo"), 5);
        choose(f.findChild<QComboBox *>("CfgL1Combo"), 180);
        f.show();
        // Lets the pending layout and show events run, so that the widths below are the final
        // ones.
        QApplication::processEvents();
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 740);
        QStringList texts{f.windowTitle(), f.findChild<QComboBox *>("CfgPresetCombo")->itemText(0)};
        for (QAbstractButton *b : f.findChildren<QAbstractButton *>())
            texts << b->text();
        for (QGroupBox *g : f.findChildren<QGroupBox *>())
            texts << g->title();
        for (QLabel *l : f.findChildren<QLabel *>()) {
            if (!l->isVisibleTo(&f))
                continue;
            texts << l->text();
            // The size hint is the width the text needs; a narrower label would cut it.
            EXPECT_GE(l->width(), l->sizeHint().width()) << qPrintable(l->objectName());
        }
        for (QComboBox *c : f.findChildren<QComboBox *>())
            if (c->isVisibleTo(&f) && c->objectName() != "CfgPresetCombo") {
                EXPECT_GE(c->width(), c->sizeHint().width()) << qPrintable(c->objectName());
            }
        for (const QString &t : texts) {
            EXPECT_FALSE(t.isEmpty());
            EXPECT_FALSE(t.contains("???")) << qPrintable(t);
        }
        const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
        if (code == LNG_CODE_EN && !shots.isEmpty()) {
            EXPECT_TRUE(f.grab().save(shots + QStringLiteral("/dali-flash-config.png")));
        }
    }
    LngSetDocument(nullptr);
}

// The program's start installs the window; its "Set" reaches the settings file at the close.
class DaliFlashProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        const QString keys = program_.FilePath("radio.keys");
        // The copy takes over the source's permissions, so a read-only fixture would give a
        // read-only key file without the next call.
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        // The program goes first, while the prompt is still installed. After an early ASSERT exit
        // it is still alive here; otherwise this does nothing.
        run_.reset();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
        DaliFlashCfgLoadStr(QString());
    }
    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    // Holds a reference to dialogs_, so it must be declared after it. Members are destroyed in
    // reverse order, which also puts run_ before everything it uses.
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<TAppRun> run_;
};

TEST_F(DaliFlashProgram, StartInstallsTheWindowAndTheCloseStoresWhatItSet)
{
    run_ = std::make_unique<TAppRun>(QStringList{}, QString());
    ASSERT_EQ(run_->ExitCode(), 0);
    run_->Form().show();
    ASSERT_TRUE(HasDaliFlashCfgFormOpener());
    EXPECT_EQ(DaliFlashCfgWord0(), DaliFlashStartDefault.w0);
    // Queued before the window opens, because ShowDaliFlashCfgForm returns only when the dialog is
    // finished; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TDALIFlashCfgForm *>(w); f && f->isVisible())
                editAndSet(f);
    });
    EXPECT_EQ(ShowDaliFlashCfgForm(), QDialog::Accepted);
    EXPECT_TRUE(run_->Form().close());
    run_.reset();
    // The opener lives no longer than the program run that installed it.
    EXPECT_FALSE(HasDaliFlashCfgFormOpener());
    TIniFile ini(program_.FilePath("Fendral.ini"));
    // Both words are stored as eight hex digits each, 03C10001 then 07D0C802. Only the start is
    // compared, as the rest of the history may follow.
    EXPECT_TRUE(ini.ReadString("DALIConfig", "FlashingCfg", "").startsWith("03C1000107D0C802"))
        << qPrintable(ini.ReadString("DALIConfig", "FlashingCfg", ""));
}

} // namespace
