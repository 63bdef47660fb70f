// The window-free rules of the settings window and the password windows: the service prompt's
// password and code words (read from the settings file, never built in), the languages offered,
// what OK stores, and the password setup dialog's modes, checks and result.
#include "app/AppDialogs.h"
#include "app/AppSettings.h"
#include "app/AppSetupModel.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Made-up secrets: the rules must take whatever the settings file says.
constexpr const char *kServiceIni = "[Service]\n"
                                    "Password=Xq4r\n"
                                    "FWViewOnly=fwo\n"
                                    "Developer=DEVW\n"
                                    "DaliBeta=DALW\n"
                                    "RfChart=RFW\n"
                                    "Partner=PARW\n"
                                    "NoService=NOSW\n"
                                    "ShowFolders=FOLW\n"
                                    "ShowPangrams=PANW\n";

class AppSetupModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QFile f(dir_.filePath("Fendral.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kServiceIni);
        f.close();
        TIniFile ini(dir_.filePath("Fendral.ini"));
        ServiceSettingsLoad(ini);
        savedMode_ = TZRF8ProjectFile::AutoSaveMode;
        savedPeriod_ = TZRF8ProjectFile::AutoSavePeriod;
        SetPrompt(&prompt_);
    }
    void TearDown() override
    {
        ServiceSecrets = TServiceSecrets();
        TZRF8ProjectFile::AutoSaveMode = savedMode_;
        TZRF8ProjectFile::AutoSavePeriod = savedPeriod_;
        SetPrompt(nullptr);
    }
    void Touch(const QString &name)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
    TAUTOSAVESETUP savedMode_ = EPFASNone;
    int32_t savedPeriod_ = 10;
    TScriptedPrompt prompt_;
};

// A working copy with service on, some bits and the boxes in a known state.
TAppSetup ServiceOn()
{
    TAppSetup s;
    s.Service = true;
    s.BetaFcn = false;
    s.VazbyDebug = true;
    s.FWView = false;
    s.DbgMode = true;
    s.DbgFcnEn = 0x3;
    return s;
}

struct TLoginCase {
    const char *typed;
    bool okPressed; // the prompt closed with its OK button
    bool service, beta, vazby;
    uint32_t dbgFcnEn;
    bool fwBox, dbgBox;
    bool accepted, notice, folders, pangrams, partner;
};

TEST_F(AppSetupModelTest, ServiceLoginFollowsThePasswordAndTheCodeWordTable)
{
    const TLoginCase cases[] = {
        // The password, exactly as configured.
        {"Xq4r", true, true, true, false, 0x80, true, true, true, false, false, false, false},
        // Letter case counts for the password: treated as any other text.
        {"xq4r", true, false, false, false, 0, false, false, false, false, false, false, false},
        // Code words, compared upper-cased; the boxes start as FW off, debug on.
        {"fwo", false, true, false, false, 0x3, true, false, false, false, false, false, false},
        {"devw", false, true, true, false, 0x103, false, true, false, true, false, false, false},
        {"DALW", false, true, false, false, 0x103, false, true, false, false, false, false, false},
        {"rfw", false, true, false, false, 0x83, false, true, false, false, false, false, false},
        {"parw", false, true, true, true, 0xFFFFF, true, true, false, false, false, false, true},
        {"NOSW", false, false, false, false, 0x40, true, false, false, false, false, false, false},
        // The show words show, then switch everything off as any other text.
        {"folw", false, false, false, false, 0, false, false, false, false, true, false, false},
        {"PANW", false, false, false, false, 0, false, false, false, false, false, true, false},
        // Cancel with nothing typed, and an unknown word: everything off.
        {"", false, false, false, false, 0, false, false, false, false, false, false, false},
        {"nothing", false, false, false, false, 0, false, false, false, false, false, false, false},
    };
    for (const TLoginCase &c : cases) {
        SCOPED_TRACE(c.typed);
        TAppSetupModel m(ServiceOn(), dir_.path());
        const bool accepted = c.okPressed && TAppSetupModel::IsServicePassword(QLatin1String(c.typed));
        const TServiceOutcome out = m.ServiceLogin(QLatin1String(c.typed), accepted);
        EXPECT_EQ(m.Temp.Service, c.service);
        EXPECT_EQ(m.Temp.BetaFcn, c.beta);
        EXPECT_EQ(m.Temp.VazbyDebug, c.vazby);
        EXPECT_EQ(m.Temp.DbgFcnEn, c.dbgFcnEn);
        EXPECT_EQ(m.FWBox, c.fwBox);
        EXPECT_EQ(m.DbgBox, c.dbgBox);
        EXPECT_EQ(out.Accepted, c.accepted);
        EXPECT_EQ(out.DeveloperNotice, c.notice);
        EXPECT_EQ(out.ShowFolders, c.folders);
        EXPECT_EQ(out.ShowPangrams, c.pangrams);
        EXPECT_EQ(out.PartnerMode, c.partner);
        EXPECT_EQ(m.ServicePageVisible(), c.service);
    }
}

// The built-in values of an earlier version are no password once the file says otherwise, and an
// empty configured password opens nothing.
TEST_F(AppSetupModelTest, OnlyTheConfiguredPasswordOpensTheService)
{
    EXPECT_TRUE(TAppSetupModel::IsServicePassword("Xq4r"));
    EXPECT_FALSE(TAppSetupModel::IsServicePassword("QZJ7"));
    EXPECT_FALSE(TAppSetupModel::IsServicePassword(""));
    QFile f(dir_.filePath("Empty.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Service]\nPassword=\n");
    f.close();
    TIniFile ini(dir_.filePath("Empty.ini"));
    ServiceSecrets.LoadFromIni(ini);
    EXPECT_FALSE(TAppSetupModel::IsServicePassword(""));
}

// The service button goes through the dialog service and shows what the word asks for.
TEST_F(AppSetupModelTest, ServiceButtonAsksThroughTheDialogServiceAndShowsMessages)
{
    struct TTyping : TAppDialogs {
        bool CommSetup(TComSetupChoice &) override { return false; }
        QString ProjectFile(const TFileDialogRequest &) override { return {}; }
        bool ServicePassword(QString &typed) override
        {
            typed = Typed;
            return TAppSetupModel::IsServicePassword(Typed);
        }
        QString Typed;
    } dialogs;
    SetDialogs(&dialogs);
    TAppSetupModel m(TAppSetup(), dir_.path());
    dialogs.Typed = "Xq4r";
    EXPECT_TRUE(AppSetupServiceButton(m).Accepted);
    EXPECT_TRUE(m.Temp.Service);
    EXPECT_TRUE(prompt_.Calls().empty());

    // The developer notice in the program's language only.
    auto english = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(english->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(english));
    dialogs.Typed = "DevW";
    AppSetupServiceButton(m);
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Warning);
    EXPECT_EQ(prompt_.Calls()[0].text, "Development application functions are temporarily made available.");
    LngSetDocument(nullptr);

    dialogs.Typed = "folw";
    AppSetupServiceButton(m);
    ASSERT_EQ(prompt_.Calls().size(), 2u);
    EXPECT_TRUE(prompt_.Calls()[1].text.contains("IniFilaName=\"Fendral.ini\""));
    EXPECT_FALSE(m.Temp.Service);
    // The typed secrets appear in no message.
    for (const auto &call : prompt_.Calls())
        EXPECT_FALSE(call.text.contains("Xq4r"));
    SetDialogs(nullptr);

    // Headless: the prompt is cancelled with nothing typed, which turns the service off.
    TAppSetupModel h(ServiceOn(), dir_.path());
    EXPECT_FALSE(AppSetupServiceButton(h).Accepted);
    EXPECT_FALSE(h.Temp.Service);
    EXPECT_EQ(h.Temp.DbgFcnEn, 0u);
}

TEST_F(AppSetupModelTest, LanguagesOfferedAreTheTwoLetterFilesOfTheFolder)
{
    for (const char *name : {"EN.lng", "CZ.lng", "DE.lng", "de.lng", "ABC.lng", "FR.txt", "E1.lng"})
        Touch(QLatin1String(name));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("PL.lng")); // a folder is no language file
    EXPECT_EQ(TAppSetupModel::LanguagesIn(dir_.path()), QStringList({"CZ", "DE", "EN"}));

    struct TRow {
        int32_t language;
        const char *selected;
    } rows[] = {
        {0x454E, "EN"},
        {0x1000000 | 0x4445, "DE"}, // the developer variant selects its plain code
        {0x534B, "CZ"},             // not offered: CZ
        {0, "CZ"},
    };
    for (const TRow &r : rows) {
        TAppSetup s;
        s.Language = r.language;
        TAppSetupModel m(s, dir_.path());
        ASSERT_GE(m.LanguageIndex, 0);
        EXPECT_EQ(m.Languages[m.LanguageIndex], QLatin1String(r.selected)) << r.language;
    }
}

TEST_F(AppSetupModelTest, OkStoresTheChoiceAndTheAutoSave)
{
    Touch("CZ.lng");
    Touch("EN.lng");
    TZRF8ProjectFile::AutoSaveMode = EPFASNone;
    TZRF8ProjectFile::AutoSavePeriod = 45;
    TAppSetup s;
    s.Language = 0x435A;
    s.AccessToInternet = "ASK";
    TAppSetupModel m(s, dir_.path());
    // A period that is not on the list is offered too, and selected.
    EXPECT_EQ(m.AutoSavePeriods, (std::vector<int>{60, 30, 10, 45}));
    EXPECT_EQ(m.AutoSavePeriodIndex, 3);
    EXPECT_FALSE(m.PeriodVisible());
    EXPECT_EQ(m.AccessIndex, 1);
    EXPECT_EQ(m.AutoSaveModes.size(), 5u);

    m.LanguageIndex = int(m.Languages.indexOf("EN"));
    m.AccessIndex = 2; // no
    m.FWBox = true;
    m.DbgBox = true;
    m.AutoSaveModeIndex = 3; // save
    EXPECT_TRUE(m.PeriodVisible());
    m.AutoSavePeriodIndex = 1; // 30 min
    m.Accept();
    EXPECT_EQ(m.Temp.Language, 0x454E);
    EXPECT_EQ(m.Temp.AccessToInternet, "NO");
    EXPECT_TRUE(m.Temp.FWView);
    EXPECT_TRUE(m.Temp.DbgMode);
    EXPECT_EQ(TZRF8ProjectFile::AutoSaveMode, EPFASSave);
    EXPECT_EQ(TZRF8ProjectFile::AutoSavePeriod, 30);

    // Mode off keeps the period; the access entries map to their stored words.
    TAppSetupModel off(m.Temp, dir_.path());
    EXPECT_EQ(off.AutoSaveModeIndex, 3);
    off.AutoSaveModeIndex = 0;
    off.AutoSavePeriodIndex = 0;
    off.AccessIndex = 0;
    off.Accept();
    EXPECT_EQ(TZRF8ProjectFile::AutoSaveMode, EPFASNone);
    EXPECT_EQ(TZRF8ProjectFile::AutoSavePeriod, 30);
    EXPECT_EQ(off.Temp.AccessToInternet, "YES");
}

TEST_F(AppSetupModelTest, OkWithoutAnyLanguageFileKeepsTheCurrentLanguage)
{
    TAppSetup s;
    s.Language = 0x1000000 | 0x454E; // a developer variant, loaded from elsewhere
    TAppSetupModel m(s, dir_.path());
    EXPECT_TRUE(m.Languages.isEmpty());
    EXPECT_EQ(m.LanguageIndex, -1);
    m.Accept();
    EXPECT_EQ(m.Temp.Language, 0x1000000 | 0x454E);
}

// ---------------------------------------------------------------------------------------------
// Password setup

TEST(PassSetupRules, ModesResolveToFieldsAndPrompts)
{
    struct TRow {
        TPassOptions given;
        const char *prompt;
        bool current, newField, repeat, labels, promptFilled;
    } rows[] = {
        {poDeviceSetPassword, "", true, false, false, false, true},
        {poDeviceSetPassword | poDeviceChangePassword, "", true, false, false, false, true},
        {poDeviceChangePassword, "", false, true, true, true, true},
        {poDefault, "", false, true, false, true, false},
        {poDefault, "Type it", false, true, false, false, true},
        {poCurrentPass | poNewPass | poRepeatNewPass, "", true, true, true, false, false},
        {poRepeatNewPass, "", false, false, false, false, false}, // no repeat without the new field
    };
    for (const TRow &r : rows) {
        SCOPED_TRACE(r.given);
        const TPassSetupRules rules("Caption", QLatin1String(r.prompt), "old", r.given);
        EXPECT_EQ(rules.CurrentVisible(), r.current);
        EXPECT_EQ(rules.NewVisible(), r.newField);
        EXPECT_EQ(rules.RepeatVisible(), r.repeat);
        EXPECT_EQ(rules.LabelsVisible(), r.labels);
        EXPECT_EQ(!rules.Prompt.isEmpty(), r.promptFilled);
    }
}

TEST(PassSetupRules, ChecksAndResult)
{
    const TPassSetupRules change("", "", "", poDeviceChangePassword);
    EXPECT_EQ(change.OkCheck("", "abc", "abd"), TPassOkCheck::RepeatDiffers);
    EXPECT_EQ(change.OkCheck("", "abc", "abc"), TPassOkCheck::Accept);
    EXPECT_TRUE(change.OkEnabled("abc", "abd")); // without the repeat check OK stays enabled
    EXPECT_EQ(change.Result("", "abc"), "abc");

    const TPassSetupRules checked("", "", "secret",
                                  poCurrentPass | poCurrentCheck | poNewPass | poRepeatNewPass | poRepeatNewCheck);
    EXPECT_EQ(checked.OkCheck("wrong", "n", "n"), TPassOkCheck::WrongCurrent);
    EXPECT_EQ(checked.OkCheck("secret", "n", "m"), TPassOkCheck::RepeatDiffers);
    EXPECT_EQ(checked.OkCheck("secret", "n", "n"), TPassOkCheck::Accept);
    EXPECT_FALSE(checked.OkEnabled("n", "m"));
    EXPECT_TRUE(checked.OkEnabled("n", "n"));
    EXPECT_EQ(checked.RepeatFaceWhileTyping("n", "m"), TRepeatFace::Mismatch);
    EXPECT_EQ(checked.RepeatFaceWhileTyping("n", "n"), TRepeatFace::Window);
    EXPECT_EQ(checked.RepeatFaceWhileTyping("", ""), TRepeatFace::Empty);

    // The set mode gives back the current field, even empty.
    const TPassSetupRules set("", "", "old", poDeviceSetPassword);
    EXPECT_EQ(set.OkCheck("", "", ""), TPassOkCheck::Accept);
    EXPECT_EQ(set.Result("", "ignored"), "");
}

TEST(PassSetupDialog, GoesThroughTheDialogServiceAndEmptiesThePasswordOnCancel)
{
    struct TFilling : TAppDialogs {
        bool CommSetup(TComSetupChoice &) override { return false; }
        QString ProjectFile(const TFileDialogRequest &) override { return {}; }
        bool PassSetup(const TPassSetupRules &rules, TPassSetupFields &fields) override
        {
            Seen = rules.Options;
            fields = {"cur", "new1", "new1"};
            return Ok;
        }
        TPassOptions Seen = 0;
        bool Ok = true;
    } dialogs;
    SetDialogs(&dialogs);
    QString password = "old";
    EXPECT_TRUE(PassSetupDialog("C", "", password, poDeviceChangePassword));
    EXPECT_EQ(password, "new1");
    EXPECT_EQ(dialogs.Seen, TPassOptions(poNewPass | poRepeatNewPass | poLabels));
    password = "old";
    EXPECT_TRUE(PassSetupDialog("C", "", password, poDeviceSetPassword));
    EXPECT_EQ(password, "cur");
    dialogs.Ok = false;
    password = "old";
    EXPECT_FALSE(PassSetupDialog("C", "", password, poDeviceSetPassword));
    EXPECT_TRUE(password.isEmpty());
    SetDialogs(nullptr);
    // Headless: cancelled.
    password = "old";
    EXPECT_FALSE(PassSetupDialog("C", "", password, poDefault));
}

} // namespace
