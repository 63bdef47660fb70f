// The application settings window and the password windows offscreen: every text found in both
// languages, passwords echoed as dots, and the program's own road from the File menu through the
// dialog service to the settings file, the new language's texts and the log page.
#include "app/AppController.h"
#include "app/AppSetupModel.h"
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "app/ui/AppSetupForm.h"
#include "app/ui/MainForm.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

template <typename T>
T *Child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QStringList ComboTexts(QWidget &w)
{
    QStringList out;
    for (const QComboBox *c : w.findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    return out;
}

// The dialog service of these tests: the settings window and the password prompts are the real
// windows, driven through their controls by the test's functions.
class TSettingsDialogs : public TQueuedDialogs {
public:
    bool AppSetup(TAppSetupModel &model) override
    {
        TAppSetupForm form(model);
        form.show();
        return AppSetupAnswer && AppSetupAnswer(form);
    }
    bool ServicePassword(QString &typed) override
    {
        TPassForm form;
        form.show();
        Child<QLineEdit>(form, "PassEdit")->setText(Typed);
        Child<QPushButton>(form, "OKButton")->click();
        typed = form.PassString;
        return form.result() == QDialog::Accepted;
    }
    std::function<bool(TAppSetupForm &)> AppSetupAnswer;
    QString Typed;
};

class AppSetupFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        run_.reset();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup = TAppSetup();
        ServiceSecrets = TServiceSecrets();
    }
    void Start(const char *language)
    {
        run_ = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=") + QLatin1String(language)}, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        run_->Form().show();
    }
    QString IniPath() const { return program_.FilePath("Fendral.ini"); }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TSettingsDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<TAppRun> run_;
};

TEST_F(AppSetupFormTest, EveryTextIsFoundInBothLanguagesAndPasswordsEchoAsDots)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        Start(language);
        TAppSetup all = AppSetup;
        all.Service = true;
        all.DbgFcnEn = DBGFCN_DEVELOPER;
        TAppSetupModel model(all, AppPaths::ProgramFolder());
        model.AutoSaveModeIndex = 1;
        TAppSetupForm form(model);
        form.show();
        // Both languages of the build are offered by their own names, the running one selected.
        auto *lang = Child<QComboBox>(form, "LanguageCombo");
        EXPECT_EQ(lang->itemText(lang->findData("CZ")), QStringLiteral("Čeština"));
        EXPECT_EQ(lang->itemText(lang->findData("EN")), QStringLiteral("English"));
        EXPECT_EQ(lang->currentData().toString(), QLatin1String(language));
        auto *pages = Child<QTabWidget>(form, "SetupPageControl");
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(Child<QWidget>(form, "tsService"))));
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(Child<QWidget>(form, "tsDebug"))));
        EXPECT_TRUE(Child<QComboBox>(form, "AutoSaveTimeCombo")->isVisible());

        TPassForm pass;
        const TPassSetupRules rules("Caption", "", "", poCurrentPass | poNewPass | poRepeatNewPass | poLabels);
        TPassSetupForm setup(rules);
        const TPassSetupRules changeRules("Caption", "", "", poDeviceChangePassword);
        TPassSetupForm change(changeRules);
        QStringList texts = VisibleTexts(&form) + ComboTexts(form) + VisibleTexts(&pass) + VisibleTexts(&setup) +
                            VisibleTexts(&change) + VisibleTexts(&run_->Form());
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains("???")) << t.toStdString();
        for (QLineEdit *e : pass.findChildren<QLineEdit *>() + setup.findChildren<QLineEdit *>())
            EXPECT_EQ(e->echoMode(), QLineEdit::Password) << e->objectName().toStdString();
        run_.reset();
    }
}

// File menu -> settings window -> service prompt -> OK: the settings file holds the choice, the
// main window takes the new language's texts and shows the log page for the debug mode.
TEST_F(AppSetupFormTest, MenuCommandAppliesAndStoresTheSettings)
{
    Start("EN");
    ASSERT_FALSE(ServiceSecrets.Password.isEmpty()); // read from the settings file at start
    // The file keeps only its hash; a person types the installation's password.
    const QString password =
        TIniFile(QStringLiteral(FENDRAL_FIXTURES "/service.ini")).ReadString("Service", "Password", "");
    ASSERT_FALSE(password.isEmpty());
    EXPECT_NE(ServiceSecrets.Password, password);
    TMainForm &main = run_->Form();
    auto *pages = main.findChild<QTabWidget *>("MiddlePageControl");
    QWidget *komTab = main.findChild<QWidget *>("KomTab");
    ASSERT_TRUE(pages && komTab);
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(komTab)));

    dialogs_.Typed = password;
    bool serviceShown = false;
    dialogs_.AppSetupAnswer = [&](TAppSetupForm &form) {
        auto *tabs = Child<QTabWidget>(form, "SetupPageControl");
        const int service = tabs->indexOf(Child<QWidget>(form, "tsService"));
        EXPECT_FALSE(tabs->isTabVisible(service)); // opening asks for no password
        Child<QPushButton>(form, "ServisBtn")->click();
        serviceShown = tabs->isTabVisible(service);
        EXPECT_TRUE(Child<QCheckBox>(form, "DbgBox")->isChecked());
        auto *lang = Child<QComboBox>(form, "LanguageCombo");
        lang->setCurrentIndex(lang->findText(QStringLiteral("Čeština")));
        Child<QComboBox>(form, "InternetAccessCombo")->setCurrentIndex(2); // no
        Child<QPushButton>(form, "OKButton")->click();
        return form.result() == QDialog::Accepted;
    };
    // The restart notice is told in the language of the moment.
    const QString restartNotice = LngText("LanguageRestartRequired");
    main.findChild<QAction *>("MenuFileAppSetup")->trigger();
    EXPECT_TRUE(serviceShown);

    EXPECT_EQ(AppSetup.Language, int32_t(LNG_CODE_CZ));
    EXPECT_TRUE(AppSetup.Service);
    EXPECT_TRUE(AppSetup.DbgMode);
    EXPECT_EQ(AppSetup.AccessToInternet, "NO");
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_EQ(prompt_.Calls().back().text, restartNotice);
    // The new language is in force and the window shows it.
    EXPECT_EQ(main.findChild<QAction *>("MenuFileAppSetup")->text(), "Nastavení &aplikace");
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(komTab)));

    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("AppSetup", "Language", ""), "CZ");
    EXPECT_EQ(ini.ReadString("AppSetup", "AccessToInternet", ""), "NO");

    // Cancel changes nothing, even after a word that switches everything off.
    dialogs_.Typed = "something";
    dialogs_.AppSetupAnswer = [&](TAppSetupForm &form) {
        Child<QPushButton>(form, "ServisBtn")->click();
        EXPECT_FALSE(Child<QCheckBox>(form, "DbgBox")->isChecked());
        Child<QPushButton>(form, "CancelButton")->click();
        return form.result() == QDialog::Accepted;
    };
    main.findChild<QAction *>("MenuFileAppSetup")->trigger();
    EXPECT_TRUE(AppSetup.Service);
    EXPECT_TRUE(AppSetup.DbgMode);
}

// OK whose settings cannot be written is told at OK, with the file and the reason, not first
// when the program closes; the settings are in force all the same.
TEST_F(AppSetupFormTest, SettingsThatCannotBeWrittenAreToldAtOK)
{
    Start("EN");
    // A folder where the settings file belongs: the file can be neither read nor replaced.
    QFile::remove(IniPath());
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    dialogs_.AppSetupAnswer = [&](TAppSetupForm &form) {
        Child<QComboBox>(form, "InternetAccessCombo")->setCurrentIndex(2); // no
        Child<QPushButton>(form, "OKButton")->click();
        return form.result() == QDialog::Accepted;
    };
    prompt_.Clear();
    run_->Form().findChild<QAction *>("MenuFileAppSetup")->trigger();
    EXPECT_EQ(AppSetup.AccessToInternet, "NO");
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt_.Calls()[0].text,
              QStringLiteral("The settings cannot be saved to %1: the file could not be read when it was opened: %1. "
                             "They are in force until the program closes.")
                  .arg(IniPath()));
    run_.reset();
    QDir(IniPath()).removeRecursively();
}

TEST_F(AppSetupFormTest, PasswordSetupWindowKeepsAWrongRepeatOpen)
{
    Start("EN");
    const TPassSetupRules rules("Password", "", "", poDeviceChangePassword);
    TPassSetupForm form(rules);
    form.show();
    EXPECT_TRUE(Child<QLineEdit>(form, "CurrentPassEdit")->isHidden());
    EXPECT_FALSE(Child<QLabel>(form, "PromptLabel")->isHidden());
    Child<QLineEdit>(form, "NewPassEdit")->setText("abc");
    Child<QLineEdit>(form, "RepPassEdit")->setText("abd");
    EXPECT_EQ(Child<QLineEdit>(form, "RepPassEdit")->property("face").toInt(), int(TRepeatFace::Mismatch));
    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Child<QLineEdit>(form, "RepPassEdit")->property("face").toInt(), int(TRepeatFace::Wrong));
    Child<QLineEdit>(form, "RepPassEdit")->setText("abc");
    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Fields().New, "abc");

    // With the repeat check OK is disabled while they differ; a wrong current password keeps it open.
    const TPassSetupRules strict("Password", "", "old",
                                 poCurrentPass | poCurrentCheck | poNewPass | poRepeatNewPass | poRepeatNewCheck);
    TPassSetupForm s(strict);
    s.show();
    Child<QLineEdit>(s, "NewPassEdit")->setText("x");
    EXPECT_FALSE(Child<QPushButton>(s, "OKButton")->isEnabled());
    Child<QLineEdit>(s, "RepPassEdit")->setText("x");
    EXPECT_TRUE(Child<QPushButton>(s, "OKButton")->isEnabled());
    Child<QLineEdit>(s, "CurrentPassEdit")->setText("bad");
    Child<QPushButton>(s, "OKButton")->click();
    EXPECT_TRUE(s.isVisible());
    Child<QLineEdit>(s, "CurrentPassEdit")->setText("old");
    Child<QPushButton>(s, "OKButton")->click();
    EXPECT_EQ(s.result(), QDialog::Accepted);
}

} // namespace
