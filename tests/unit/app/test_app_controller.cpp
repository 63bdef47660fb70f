// The main window's project commands without a window: the save query that guards every change
// of the project, open and save through the dialog service, the recent files, a file that
// cannot be read, the automatic opening of the start and the settings handed to their owners.
// The radio commands against the simulator are tests/e2e/test_app_controller_e2e.cpp.
#include "app/AppController.h"
#include "app/AppStart.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/LngCount.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/unit/radio_keys_fixture.h"
#include "devices/dali/DaliFlashCfg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay = 0x201B2C;

class AppControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        QObject::connect(&k_->ProjectSignals(), &TProjectSignals::opened, [this] { ++replaced_; });
    }
    void TearDown() override
    {
        c_.reset();
        k_.reset();
        SetPrompt(nullptr);
    }
    // A device in the project, as the search and "add to project" leave it.
    TZRF8Element *AddRelay()
    {
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
        if (e)
            k_->ElementAddToProject(e);
        return e;
    }
    static TZRF8ProjectFile *P() { return TZRF8ProjectFile::GetMainProject(); }
    static int Devices() { return P()->Elements->Count(ElementList::Real); }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    int replaced_ = 0;
};

TEST_F(AppControllerTest, SaveAsOpenAndNewGoThroughTheSaveQuery)
{
    ASSERT_NE(AddRelay(), nullptr);
    EXPECT_FALSE(P()->iSaved);
    const QString file = program_.FilePath("house.k5c");

    // Save as: the save dialog names the file; it is written and becomes the newest recent file.
    dialogs_.Files.push_back(file);
    EXPECT_EQ(c_->SaveAs(), SAVE_QUERY_SAVED);
    ASSERT_EQ(dialogs_.Requests.size(), 1u);
    EXPECT_TRUE(dialogs_.Requests[0].save);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(P()->iSaved);
    EXPECT_EQ(c_->Settings.RecentFiles[0], file);
    EXPECT_TRUE(c_->TitleText().startsWith("house - "));

    // New on a saved project asks nothing.
    EXPECT_EQ(c_->New(), 1);
    EXPECT_TRUE(prompt_.Calls().empty());
    EXPECT_EQ(Devices(), 0);
    EXPECT_TRUE(P()->IsNewProject());

    // A change, then open: the user cancels the save question and nothing happens.
    ASSERT_NE(AddRelay(), nullptr);
    prompt_.Queue(TPromptAnswer::Cancel);
    EXPECT_EQ(c_->Open(), -1);
    EXPECT_EQ(Devices(), 1);
    // Now "do not save", then the open dialog's cancel: still the same project.
    prompt_.Queue(TPromptAnswer::No);
    EXPECT_EQ(c_->Open(), 0);
    EXPECT_EQ(Devices(), 1);
    // "Do not save", and the file: the saved project with its device comes back.
    prompt_.Queue(TPromptAnswer::No);
    dialogs_.Files.push_back(file);
    const int before = replaced_;
    EXPECT_EQ(c_->Open(), 1);
    EXPECT_EQ(replaced_, before + 1);
    EXPECT_EQ(P()->iProjectFileName, file);
    ASSERT_NE(P()->Elements->SearchElementID(kRelay, ElementList::Real, true), nullptr);
    EXPECT_TRUE(P()->iSaved);
}

// A file that cannot be read is reported and leaves the open project in place, with its name,
// so that a save does not replace the good file with an empty project.
TEST_F(AppControllerTest, UnreadableFileKeepsTheOpenProject)
{
    const QString good = program_.FilePath("good.k5c");
    ASSERT_NE(AddRelay(), nullptr);
    dialogs_.Files.push_back(good);
    ASSERT_EQ(c_->SaveAs(), SAVE_QUERY_SAVED);
    TZRF8ProjectFile *open = P();

    const QString broken = program_.FilePath("broken.k5c");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Data><ProgramInfo>");
    }
    prompt_.Clear();
    EXPECT_LT(c_->ProjectOpen(broken, false, false), -1);
    EXPECT_EQ(P(), open);
    EXPECT_EQ(P()->iProjectFileName, good);
    EXPECT_EQ(Devices(), 1);
    EXPECT_FALSE(prompt_.Calls().empty()); // the reason was shown
    EXPECT_EQ(c_->Settings.RecentFiles[0], good);
}

// A save that fails answers "cancel" to whoever asked (the close, the open) and leaves the
// recent files alone.
TEST_F(AppControllerTest, FailedSaveCancelsTheCloseAndKeepsTheRecentFiles)
{
    ASSERT_NE(AddRelay(), nullptr);
    prompt_.Queue(TPromptAnswer::Yes); // save the changes?
    dialogs_.Files.push_back(program_.FilePath("no/such/folder/x.k5c"));
    EXPECT_FALSE(c_->CloseQuery());
    EXPECT_TRUE(c_->Settings.RecentFiles[0].isEmpty());
    EXPECT_FALSE(P()->iSaved);
    // Without a change the close goes ahead at once.
    P()->iSaved = true;
    EXPECT_TRUE(c_->CloseQuery());
}

TEST_F(AppControllerTest, RecentFileAndExampleOpenings)
{
    const QString a = program_.FilePath("a.k5c"), b = program_.FilePath("b.k5c");
    dialogs_.Files = {a};
    ASSERT_EQ(c_->SaveAs(), SAVE_QUERY_SAVED);
    ASSERT_NE(AddRelay(), nullptr);
    dialogs_.Files = {b};
    ASSERT_EQ(c_->SaveAs(), SAVE_QUERY_SAVED);
    EXPECT_EQ(c_->Settings.RecentFiles[0], b);
    EXPECT_EQ(c_->Settings.RecentFiles[1], a);

    // Entry 2 opens without a dialog and becomes entry 1.
    EXPECT_EQ(c_->OpenRecent(2), 1);
    EXPECT_TRUE(dialogs_.Requests.size() == 2u);
    EXPECT_EQ(P()->iProjectFileName, a);
    EXPECT_EQ(c_->Settings.RecentFiles[0], a);
    EXPECT_EQ(c_->Settings.RecentFiles[1], b);
    EXPECT_EQ(c_->OpenRecent(0), 0);
    EXPECT_EQ(c_->OpenRecent(5), 0);

    // An example opens unnamed: the next save asks for a name.
    EXPECT_EQ(c_->ProjectOpen(b, false, true), 1);
    EXPECT_TRUE(P()->IsNewProject());
    EXPECT_EQ(Devices(), 1);
    dialogs_.Files.clear();
    EXPECT_EQ(c_->Save(), SAVE_QUERY_CANCEL);
    EXPECT_EQ(dialogs_.Requests.size(), 3u);
}

// The project of the command line opens after about two seconds of refresh ticks; without one a
// new project is started then.
TEST_F(AppControllerTest, AutomaticOpeningAtStart)
{
    const QString file = program_.FilePath("start.k5c");
    ASSERT_NE(AddRelay(), nullptr);
    dialogs_.Files = {file};
    ASSERT_EQ(c_->SaveAs(), SAVE_QUERY_SAVED);
    ASSERT_EQ(c_->New(), 1);

    c_->SetAutoOpenFromArgs({"language=EN", program_.FilePath("missing.k5c"), file});
    EXPECT_EQ(c_->AutoOpenProjectFile, file);
    for (int i = 0; i < 20; ++i)
        c_->RefreshTick();
    EXPECT_TRUE(P()->IsNewProject());
    c_->RefreshTick();
    EXPECT_EQ(P()->iProjectFileName, file);
    EXPECT_TRUE(c_->AutoOpenProjectFile.isEmpty());

    c_->SetAutoOpenFromArgs({"", file}); // the scan stops at an empty argument
    EXPECT_EQ(c_->AutoOpenProjectFile, "new");
}

// A project named on the command line that does not exist: the empty project opens in its place,
// and the user is told which file was not found (arguments that name no project are no such file).
TEST_F(AppControllerTest, AProjectOfTheCommandLineThatIsNotThereIsToldAsNotFound)
{
    ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
    const QString missing = program_.FilePath("missing.k5c");
    c_->SetAutoOpenFromArgs({"language=EN", "-style", missing, program_.FilePath("other.k5c")});
    EXPECT_EQ(c_->AutoOpenProjectFile, "new");
    for (int i = 0; i < 21; ++i)
        c_->RefreshTick();
    EXPECT_TRUE(P()->IsNewProject());
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].text,
              "The project file " + missing + " was not found; an empty project has been opened instead.");

    // No project asked for: nothing to tell.
    prompt_.Clear();
    c_->SetAutoOpenFromArgs({"language=CZ"});
    for (int i = 0; i < 21; ++i)
        c_->RefreshTick();
    EXPECT_TRUE(prompt_.Calls().empty());
}

// The link's failure notice names the interface's address and why it could not be reached.
TEST_F(AppControllerTest, ALinkFailureNamesTheAddressAndTheReason)
{
    ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
    struct Case {
        int32_t errCode, openFailure;
        const char *reason;
    };
    const Case cases[] = {
        {ERR_CREATE, ECONNREFUSED, "the connection was refused (nothing listens on that port)"},
        {ERR_CREATE, EHOSTUNREACH, "the address cannot be reached"},
        {ERR_CREATE, ENETUNREACH, "the address cannot be reached"},
        {ERR_CREATE, ETIMEDOUT, "no answer within the time allowed"},
        {ERR_CREATE, LINK_OS_NO_ADDRESS, "the address is not known"},
        {ERR_CREATE, LINK_OS_BAD_PORT, "the TCP port must be a number from 1 to 65535"},
        {ERR_SETUP, 0, "the communication setup is not valid"},
        {ERR_NOIDENT, 0, "no radio interface answers there"},
        {ERR_LOST, ECONNREFUSED, "it stopped answering"},
        {ERR_OPEN_TIMEOUT, 0, "error -1002"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(TAppController::LinkFailureReason(c.errCode, c.openFailure), QString::fromUtf8(c.reason));
    }
    k_->Kom().SetSetupString("TCP 127.0.0.1:9600,office");
    EXPECT_EQ(c_->LinkFailureText(ERR_SETUP),
              "The connection with the radio interface at 127.0.0.1:9600 cannot be established: the communication "
              "setup is not valid.");
    EXPECT_EQ(c_->LinkFailureText(ERR_LOST), "The link to the radio interface at 127.0.0.1:9600 was lost: it stopped "
                                             "answering.");
}

// Every count of the run reports reads right for its number, in both languages: the noun
// agrees with the number of devices ("1 of 1 device", "z 1 přístroje", "ze 3 přístrojů") and the
// Czech preposition takes the form the spoken number asks for ("ze 2", "z 5", "ze 100").
TEST_F(AppControllerTest, RunReportCountsReadRightForEveryNumberInBothLanguages)
{
    struct Case {
        int32_t part, devices;
        const char *en, *cz; // the count as the report gives it
    };
    const Case cases[] = {
        {1, 1, "1 of 1 device", "1 z 1 přístroje"},
        {0, 1, "0 of 1 device", "0 z 1 přístroje"},
        {2, 2, "2 of 2 devices", "2 ze 2 přístrojů"},
        {3, 3, "3 of 3 devices", "3 ze 3 přístrojů"},
        {1, 4, "1 of 4 devices", "1 ze 4 přístrojů"},
        {5, 5, "5 of 5 devices", "5 z 5 přístrojů"},
        {6, 6, "6 of 6 devices", "6 ze 6 přístrojů"},
        {7, 7, "7 of 7 devices", "7 ze 7 přístrojů"},
        {8, 9, "8 of 9 devices", "8 z 9 přístrojů"},
        {10, 10, "10 of 10 devices", "10 z 10 přístrojů"},
        {11, 11, "11 of 11 devices", "11 z 11 přístrojů"},
        {12, 12, "12 of 12 devices", "12 ze 12 přístrojů"},
        {15, 15, "15 of 15 devices", "15 z 15 přístrojů"},
        {17, 17, "17 of 17 devices", "17 ze 17 přístrojů"},
        {19, 19, "19 of 19 devices", "19 z 19 přístrojů"},
        {20, 21, "20 of 21 devices", "20 ze 21 přístrojů"},
        {22, 22, "22 of 22 devices", "22 ze 22 přístrojů"},
        {50, 51, "50 of 51 devices", "50 z 51 přístrojů"},
        {64, 64, "64 of 64 devices", "64 ze 64 přístrojů"},
        {80, 88, "80 of 88 devices", "80 z 88 přístrojů"},
        {99, 100, "99 of 100 devices", "99 ze 100 přístrojů"},
        {1, 101, "1 of 101 devices", "1 ze 101 přístrojů"},
        {1, 500, "1 of 500 devices", "1 z 500 přístrojů"},
        {1, 1000, "1 of 1000 devices", "1 z 1000 přístrojů"},
        {2, 2000, "2 of 2000 devices", "2 ze 2000 přístrojů"},
        {9, 10000, "9 of 10000 devices", "9 z 10000 přístrojů"},
        {9, 300000, "9 of 300000 devices", "9 ze 300000 přístrojů"},
    };
    const TLngFolders folders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()};
    for (const uint32_t language : {LNG_CODE_EN, LNG_CODE_CZ}) {
        ASSERT_EQ(LngLoad(language, folders), language);
        const bool cz = language == LNG_CODE_CZ;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.part) + " of " + std::to_string(c.devices) + (cz ? " CZ" : " EN"));
            const QString count = QString::fromUtf8(cz ? c.cz : c.en);
            TReadAllReport read;
            read.devices = c.devices;
            read.read = c.part;
            EXPECT_EQ(
                TAppController::ReadAllReportText(read),
                (cz ? QStringLiteral("Načíst vše: načteno %1.") : QStringLiteral("Read all: %1 read.")).arg(count));
            read.linkLost = true;
            EXPECT_EQ(TAppController::ReadAllReportText(read),
                      (cz ? QStringLiteral("Během načítání všech přístrojů bylo ztraceno spojení s rádiovým rozhraním; "
                                           "načteno %1.")
                          : QStringLiteral("The link to the radio interface was lost during Read all; %1 read."))
                          .arg(count));
            TWriteReport write;
            write.devices = c.devices;
            write.written.assign(size_t(c.part), kRelay);
            write.all = true;
            const QString first = TAppController::WriteReportText(write).section(QLatin1Char('\n'), 0, 0);
            EXPECT_EQ(
                first,
                (cz ? QStringLiteral("Zapsat vše: zapsáno %1.") : QStringLiteral("Write all: %1 written.")).arg(count));
            write.all = false;
            write.linkClosed = true;
            EXPECT_EQ(TAppController::WriteReportText(write).section(QLatin1Char('\n'), 0, 0),
                      (cz ? QStringLiteral("Během zápisu bylo spojení s rádiovým rozhraním ukončeno; zapsáno %1.")
                          : QStringLiteral("The link to the radio interface was closed during the write; %1 written."))
                          .arg(count));
        }
        // The devices written past the first twelve are counted, in the form of their number.
        const std::pair<size_t, const char *> more[] = {
            {13, cz ? "a 1 další" : "and 1 more"},
            {15, cz ? "a 3 další" : "and 3 more"},
            {17, cz ? "a 5 dalších" : "and 5 more"},
            {33, cz ? "a 21 dalších" : "and 21 more"},
        };
        for (const auto &[written, text] : more) {
            TWriteReport write;
            write.devices = int32_t(written);
            write.written.assign(written, kRelay);
            EXPECT_EQ(TAppController::WriteReportText(write).section(QLatin1Char('\n'), -1), QString::fromUtf8(text));
        }
        // The gears whose bus changes wait with a device, told before a write.
        const std::pair<int32_t, const char *> gears[] = {
            {1, cz ? "Hall (1 ovládací zařízení)" : "Hall (1 control gear)"},
            {3, cz ? "Hall (3 ovládací zařízení)" : "Hall (3 control gears)"},
            {5, cz ? "Hall (5 ovládacích zařízení)" : "Hall (5 control gears)"},
        };
        for (const auto &[n, text] : gears)
            EXPECT_EQ(LngCountText(QStringLiteral("Messages/DaliPendingDevice"), n).arg(QStringLiteral("Hall")),
                      QString::fromUtf8(text));
        // Read all's question counts the devices whose unwritten changes the read replaces.
        EXPECT_EQ(TAppController::ReadAllQuestionText(0), LngText("Messages/ReadAllSure"));
        const std::pair<int32_t, const char *> unwritten[] = {
            {1, cz ? "1 z těchto přístrojů má nezapsané změny: načtení je nahradí tím, co je uloženo v přístroji."
                   : "1 of these devices holds changes not yet written: the read replaces them with what the device "
                     "holds."},
            {3, cz ? "3 z těchto přístrojů mají nezapsané změny: načtení je nahradí tím, co je uloženo v přístrojích."
                   : "3 of these devices hold changes not yet written: the read replaces them with what the devices "
                     "hold."},
            {5, cz ? "5 z těchto přístrojů má nezapsané změny: načtení je nahradí tím, co je uloženo v přístrojích."
                   : "5 of these devices hold changes not yet written: the read replaces them with what the devices "
                     "hold."},
        };
        for (const auto &[n, text] : unwritten)
            EXPECT_EQ(TAppController::ReadAllQuestionText(n),
                      LngText("Messages/ReadAllSure") + QStringLiteral("\n\n") + QString::fromUtf8(text));
    }
}

// The Czech preposition before a number, by the number's spoken first word, over the orders of
// magnitude a count can reach.
TEST(LngCount, CzechPrepositionFollowsTheSpokenNumber)
{
    const std::pair<int64_t, const char *> cases[] = {
        {0, "z"},      {1, "z"},       {2, "ze"},       {3, "ze"},       {4, "ze"},         {5, "z"},
        {6, "ze"},     {7, "ze"},      {8, "z"},        {9, "z"},        {10, "z"},         {11, "z"},
        {12, "ze"},    {13, "ze"},     {14, "ze"},      {15, "z"},       {16, "ze"},        {17, "ze"},
        {18, "z"},     {19, "z"},      {20, "ze"},      {21, "ze"},      {30, "ze"},        {40, "ze"},
        {45, "ze"},    {50, "z"},      {60, "ze"},      {70, "ze"},      {80, "z"},         {90, "z"},
        {99, "z"},     {100, "ze"},    {150, "ze"},     {200, "ze"},     {300, "ze"},       {400, "ze"},
        {500, "z"},    {600, "ze"},    {700, "ze"},     {800, "z"},      {900, "z"},        {1000, "z"},
        {1999, "z"},   {2000, "ze"},   {5000, "z"},     {12000, "ze"},   {21000, "ze"},     {100000, "ze"},
        {500000, "z"}, {1000000, "z"}, {2000000, "ze"}, {7500000, "ze"}, {1000000000, "z"},
    };
    for (const auto &[n, preposition] : cases)
        EXPECT_EQ(LngCzechOfPreposition(n), QLatin1String(preposition)) << n;
}

TEST_F(AppControllerTest, SettingsReachTheirOwnersAndComeBack)
{
    {
        TIniFile ini(c_->IniPath());
        ini.WriteString("Setup", "ComDrvSetup", "TCP 127.0.0.1:9600");
        ini.WriteString("Setup", "ComDrvSetupHistory0", "TCP 127.0.0.1:9600");
        ini.WriteString("Setup", "ComDrvSetupHistory1", "COM /dev/ttyUSB0");
        ini.WriteInteger("Setup", "CFGI", 23);
        ini.WriteString("AppSetup", "AccessToInternet", "NO");
        ini.WriteString("RecentFiles", "RecFile01", "/p/x.k5c");
        ini.WriteString("DALIConfig", "FlashingCfg", "05C1000213880302");
        ini.WriteString("DeviceTemplates", "X", "Template9801;(A);OC0=43;");
    }
    c_->LoadSettings();
    // Setup windows read and change the program's template list while the program runs.
    EXPECT_EQ(DeviceTemplateList(), QStringList{"Template9801;(A);OC0=43;"});
    // The stored flashing history, behind the start default that every start puts first.
    EXPECT_EQ(DaliFlashCfgWord0(), 0x0AC10003u);
    EXPECT_EQ(DaliFlashingCfg().history[1].w0, 0x05C10002u);
    DaliFlashCfgSetCurrent(0x03C10001, 0x07D00302);
    EXPECT_EQ(k_->Kom().GetSetupString(), "TCP 127.0.0.1:9600");
    EXPECT_EQ(k_->Kom().DrvSetupHistory, (QStringList{"TCP 127.0.0.1:9600", "COM /dev/ttyUSB0"}));
    EXPECT_EQ(k_->Sniffer().StoredCFGI(), 23);
    EXPECT_EQ(AppSetup.AccessToInternet, "NO");
    EXPECT_EQ(c_->Settings.RecentFiles[0], "/p/x.k5c");
    EXPECT_FALSE(ServiceSecrets.Password.isEmpty());

    k_->Kom().SetSetupString("COM /dev/ttyACM0");
    k_->Sniffer().SetCFGI(-9);
    AppSetup.Language = 0x454E | 0x1000000;
    DeviceTemplateList().prepend("Template9801;(B);OC0=44;");
    ASSERT_TRUE(c_->SaveSettings());
    TIniFile ini(c_->IniPath());
    EXPECT_EQ(ini.ReadString("Setup", "ComDrvSetup", ""), "COM /dev/ttyACM0");
    EXPECT_EQ(ini.ReadInteger("Setup", "CFGI", 0), -9);
    EXPECT_EQ(ini.ReadString("AppSetup", "Language", ""), "EN *");
    EXPECT_EQ(ini.ReadString("RecentFiles", "RecFile01", ""), "/p/x.k5c");
    EXPECT_FALSE(ini.ReadString("Service", "Password", "").isEmpty());
    EXPECT_TRUE(ini.ReadString("DALIConfig", "FlashingCfg", "").startsWith("03C1000107D003020AC1000305DC0301"));
    EXPECT_EQ(ini.ReadString("DeviceTemplates", "DTemp0", ""), "Template9801;(B);OC0=44;");
    EXPECT_EQ(ini.ReadString("DeviceTemplates", "DTemp1", ""), "Template9801;(A);OC0=43;");
    DeviceTemplateList().clear();
    AppSetup.Language = 0;
    AppSetup.AccessToInternet.clear();
}

} // namespace

namespace {

// Read service data: after a Yes, a device's base and service memories that were read are to be
// read again; other memories and devices that cannot be configured over the air stay.
TEST_F(AppControllerTest, ReadServiceDataAsksAndRereadsBaseAndServiceMemories)
{
    TZRF8Element *relay = AddRelay();
    ASSERT_NE(relay, nullptr);
    relay->CMDIMode = CMDIModes::Normal;
    ASSERT_TRUE(relay->IsRCAvailable());
    relay->MemBase.State = MemState::Read;
    relay->MemServis.State = MemState::Read;
    relay->MemOBJName.State = MemState::Read;

    prompt_.Queue(TPromptAnswer::No);
    EXPECT_EQ(c_->ReadServiceData(), -1);
    EXPECT_EQ(relay->MemBase.State, MemState::Read);

    prompt_.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(c_->ReadServiceData(), 1);
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_EQ(prompt_.Calls().back().text, LngText("Messages/ReadServiceSure"));
    EXPECT_EQ(relay->MemBase.State, MemState::Known);
    EXPECT_EQ(relay->MemServis.State, MemState::Known);
    EXPECT_EQ(relay->MemOBJName.State, MemState::Read);

    // Nothing read any more: nothing to do, and a device outside the air's reach is left alone.
    prompt_.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(c_->ReadServiceData(), 0);
    relay->MemBase.State = MemState::Read;
    relay->CMDIMode = CMDIModes::TxOnly;
    prompt_.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(c_->ReadServiceData(), 0);
    EXPECT_EQ(relay->MemBase.State, MemState::Read);
}

// At rest a tick finds no device to redraw (and does not look for one); a redraw flag set
// between two ticks, a channel's as a device's, is found by the next tick, which clears it.
TEST_F(AppControllerTest, RefreshTickFindsTheRedrawFlagsSetSinceTheLastTick)
{
    TZRF8Element *relay = AddRelay();
    ASSERT_NE(relay, nullptr);
    ASSERT_NE(relay->Objects, nullptr);
    c_->Trees.ViewModeSet(ViewModes::Info, 0);
    c_->TickCount = 10000;
    auto settle = [&] {
        for (int i = 0; i < 5; ++i)
            if (!c_->RefreshTick().refresh())
                return true;
        return false;
    };
    ASSERT_TRUE(settle());
    for (TZRF8Object *flagged : {static_cast<TZRF8Object *>(nullptr), relay->Objects}) {
        SCOPED_TRACE(flagged ? "channel" : "device");
        if (flagged)
            flagged->ZmenaZobrazeni = true;
        else
            relay->ZmenaZobrazeni = true;
        const TAppController::TTick t = c_->RefreshTick();
        EXPECT_EQ(t.changed, relay);
        EXPECT_FALSE(relay->ZmenaZobrazeni);
        EXPECT_FALSE(relay->Objects->ZmenaZobrazeni);
        EXPECT_TRUE(settle());
    }
}

// The tick's road for a told device: the tick finds the device told of (the first in the list
// when several are), the project tree follows it looking at the told devices only, and the
// refresh leaves every redraw flag clear.
TEST_F(AppControllerTest, RefreshTickTakesTheToldDevicesToTheTree)
{
    TZRF8Element *first = AddRelay();
    TZRF8Element *second = k_->Engine().NewIDProcess(nullptr, kRelay + 0x100, 0, nullptr, -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    k_->ElementAddToProject(second);
    ASSERT_LT(first->ListIndex, second->ListIndex);
    c_->Trees.ViewModeSet(ViewModes::Info, 0);
    c_->TickCount = 10000;
    for (int i = 0; i < 5 && c_->RefreshTick().refresh(); ++i) {
    }
    ASSERT_FALSE(c_->RefreshTick().refresh());
    TZRF8TreeSetup &tree = c_->Trees.ProjectTreeSetup;

    second->NastavNazev(-1, QStringLiteral("Porch light"));
    second->ZmenaZobrazeni = true;
    TAppController::TTick t = c_->RefreshTick();
    EXPECT_EQ(t.changed, second);
    EXPECT_FALSE(tree.LastStats.rebuilt);
    EXPECT_EQ(tree.LastStats.devices, 1);
    const TTreeNode *node = tree.SearchNodeByEIO(second, false);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Text.contains(QStringLiteral("Porch light"))) << node->Text.toStdString();
    EXPECT_FALSE(second->ZmenaZobrazeni);

    second->Objects->ZmenaZobrazeni = true;
    first->ZmenaZobrazeni = true;
    t = c_->RefreshTick();
    EXPECT_EQ(t.changed, first);
    EXPECT_FALSE(first->ZmenaZobrazeni);
    EXPECT_FALSE(second->Objects->ZmenaZobrazeni);
    EXPECT_FALSE(c_->RefreshTick().refresh());
}

// The trees are the controller's: a device added to the project reaches the project tree at the
// next full refresh, and the tree's read command reaches the command engine.
TEST_F(AppControllerTest, ProjectDevicesReachTheTreesAndTheTreeCommandsTheEngine)
{
    TZRF8Element *relay = AddRelay();
    ASSERT_NE(relay, nullptr);
    relay->CMDIMode = CMDIModes::Normal;
    c_->Trees.ViewModeSet(ViewModes::Info, 0);
    c_->TickCount = 10000;
    c_->RefreshTick();
    TZRF8TreeSetup &tree = c_->Trees.ProjectTreeSetup;
    TTreeNode *node = tree.SearchNodeByEIO(relay, false);
    ASSERT_NE(node, nullptr) << "the device is not in the project tree";
    EXPECT_EQ(node->Text, relay->TreeCacheText);

    // Ctrl+R on the device while the link is up: the engine is asked to read it.
    relay->MemBase.State = MemState::Read;
    tree.Online = true;
    EXPECT_TRUE(tree.ttpShortcut(Qt::Key_R, false, true, relay));
    EXPECT_EQ(relay->MemBase.State & MemState::ReadRequested, MemState::ReadRequested);

    // The filter command goes through the dialog service (cancelled here: nothing changes).
    EXPECT_TRUE(c_->TreeToolCmd(tree, TreeTool::Filter));
    EXPECT_FALSE(tree.Filter->Enabled);
}

} // namespace

// The help documents: PDF files of the program folder and the two "Doc" folders, in text order
// without regard to case, the manual of the current language first, else the English one.
TEST(HelpFiles, ManualOfTheLanguageComesFirst)
{
    QTemporaryDir program, docs;
    ASSERT_TRUE(program.isValid() && docs.isValid());
    auto touch = [](const QTemporaryDir &dir, const char *name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(program, "A.pdf");
    touch(program, "manual_EN.pdf");
    touch(docs, "manual_CZ.pdf");
    touch(program, "notes.txt");
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("folder.pdf"))); // not a file

    auto names = [](const QStringList &files) {
        QStringList out;
        for (const QString &f : files)
            out << QFileInfo(f).fileName();
        return out;
    };
    const QStringList folders = {program.path(), docs.path(), program.filePath(QStringLiteral("missing"))};
    struct Case {
        const char *language;
        QStringList expected;
    };
    const QStringList byPath = names(HelpFilesFind(folders, QStringLiteral("XX")));
    // No manual of that language: the English one moves to the front; other files, folders and a
    // missing folder give nothing.
    ASSERT_EQ(byPath.size(), 3) << byPath.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(byPath.first(), QStringLiteral("manual_EN.pdf"));

    const QStringList cz = names(HelpFilesFind({program.path(), docs.path()}, QStringLiteral("CZ")));
    ASSERT_EQ(cz.size(), 3);
    EXPECT_EQ(cz[0], QStringLiteral("manual_CZ.pdf"));
    EXPECT_TRUE(cz.contains(QStringLiteral("A.pdf")) && cz.contains(QStringLiteral("manual_EN.pdf")));

    // One folder, three documents: the order is exact.
    QTemporaryDir one;
    touch(one, "A.pdf");
    touch(one, "manual_EN.pdf");
    touch(one, "manual_CZ.pdf");
    const Case cases[] = {
        {"CZ", {QStringLiteral("manual_CZ.pdf"), QStringLiteral("A.pdf"), QStringLiteral("manual_EN.pdf")}},
        {"DE", {QStringLiteral("manual_EN.pdf"), QStringLiteral("A.pdf"), QStringLiteral("manual_CZ.pdf")}},
        {"EN", {QStringLiteral("manual_EN.pdf"), QStringLiteral("A.pdf"), QStringLiteral("manual_CZ.pdf")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(HelpFilesFind({one.path()}, QString::fromLatin1(c.language))), c.expected) << c.language;
}
