// The main window offscreen, on the program's own road (the start-up main() runs, TAppRun): it
// starts in both languages with every text found, and an installer's session against
// corvane-sim goes through its controls by name: the communication setup window (the program's
// own window-backed dialog) chooses the simulator on a pseudo-terminal or over TCP, connect,
// read all, save, close as at shutdown; then the program starts again, reads its settings back
// from the file the close wrote, opens the saved project (from the recent files or the command
// line) and shows the device with its name.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "app/ui/CommStatusForm.h"
#include "app/ui/MainForm.h"
#include "commlog/ui/CommLogTab.h"
#include "links/ui/LinksTab.h"
#include "search/ui/SearchTab.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/DeferredIcons.h"
#include "base/ui/PictureList.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/PartnerModes.h"
#include "project/ProjectFile.h"
#include "search/ui/IdentForm.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/ui/TreeFilterForm.h"
#include "trees/ui/TreeLayoutForm.h"
#include "trees/ui/TreeToolPanel.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay2 = 0x201B2C;

// Every node text of a tree model, depth first, as " > "-joined paths.
QStringList TreePaths(const QAbstractItemModel *m, const QModelIndex &parent = QModelIndex(),
                      const QString &prefix = {})
{
    QStringList out;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        const QString path = prefix.isEmpty() ? i.data().toString() : prefix + " > " + i.data().toString();
        out << path << TreePaths(m, i, path);
    }
    return out;
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        // The radio key file where the program looks for it, readable by its owner only.
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        run_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
    }
    // The program starts as main() starts it, with this command line.
    void Start(const QStringList &args)
    {
        run_ = std::make_unique<TAppRun>(args, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        Form().show();
    }
    // The window is closed as the user closes it, then the program ends.
    void Quit()
    {
        EXPECT_TRUE(Form().close());
        run_.reset();
    }
    TMainForm &Form() { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }
    QAction *Action(const char *name) { return Form().findChild<QAction *>(name); }
    QString IniPath() const { return program_.FilePath("Fendral.ini"); }

    TFixtureKeysScope keys_;
    // The program's data (languages, pictures) as the build lays them out beside the program;
    // the settings and key files in a temporary data folder.
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
};

TEST_F(MainFormTest, StartWiresTheWindowToTheKernels)
{
    Start({});
    // The element pass runs on the window's timer alone, not a second time on the kernels'.
    EXPECT_TRUE(Form().ElementsProcessTimer->isActive());
    EXPECT_FALSE(run_->Kernels().ElementsTimerActive());
    EXPECT_TRUE(Form().RefreshTimer->isActive());
    // The style's icons are loaded when first drawn.
    EXPECT_NE(qobject_cast<TDeferredIconStyle *>(QApplication::style()), nullptr);
    // Qt's painting gets two threads of the global pool, not one per core.
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), std::min(2, QThread::idealThreadCount()));
    // The project's open dialog reaches the dialog service (cancelled there: nothing opens).
    EXPECT_EQ(C().ProjectOpen(QString(), true, false), 0);
    ASSERT_EQ(dialogs_.Requests.size(), 1u);
    EXPECT_FALSE(dialogs_.Requests[0].save);
    Quit();
}

// The trees' tool buttons show the pictures shipped beside the program, not the style's icons
// (whose theme look-up and decoding at every size once cost more than the rest of the first
// paint), and every button's picture is drawn from its file, not the missing-picture placeholder.
TEST_F(MainFormTest, TreeToolButtonsShowTheProgramsOwnPictures)
{
    Start({});
    const TPictureList &pics = TreeToolPictures();
    const int tags[] = {TreeTool::State,  TreeTool::Settings, TreeTool::Place, TreeTool::Filter,
                        TreeTool::Layout, TreeTool::Search,   TreeTool::Listen};
    ASSERT_EQ(pics.Count(), int(std::size(tags)));
    for (int i = 0; i < pics.Count(); ++i) {
        SCOPED_TRACE(pics.FilePath(i).toStdString());
        EXPECT_TRUE(pics.Loaded(i));
        // The left panel carries every tool, the right one all but listening.
        for (bool right : {false, true}) {
            QToolButton *b = Form().ToolPanel(right)->Button(tags[i]);
            if (right && tags[i] == TreeTool::Listen) {
                EXPECT_EQ(b, nullptr);
                continue;
            }
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->icon().cacheKey(), pics.Icon(i).cacheKey());
        }
    }
    Quit();
}

TEST_F(MainFormTest, EveryTextIsFoundInBothLanguages)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        Start({QStringLiteral("language=") + QLatin1String(language)});
        EXPECT_EQ(LngCodeToText(uint32_t(AppSetup.Language)), QLatin1String(language));
        QStringList texts = VisibleTexts(&Form());
        // The pages and the window made when first wanted.
        texts << VisibleTexts(Form().LinksTab()) << VisibleTexts(Form().SearchTab())
              << VisibleTexts(Form().CommLogTab()) << VisibleTexts(Form().StatusForm());
        TComDrvSerialSetupForm setup;
        texts << VisibleTexts(&setup);
        // The tree dialogs over the project tree, and the trees' tool buttons.
        TTreeViewsetupForm layout(C().Trees.ProjectTreeSetup);
        texts << VisibleTexts(&layout);
        TTreeViewFilterSetupForm filter(C().Trees.ProjectTreeFilter, nullptr, nullptr);
        filter.setWindowTitle(LngText("TreeViewFilterSetup/Title"));
        texts << VisibleTexts(&filter);
        texts << VisibleTexts(Form().ToolPanel(true));
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains("???")) << t.toStdString();
        // The parts a user sees at start carry their texts.
        EXPECT_EQ(Action("ToolConnect")->text(), LngText("MainMenu/Communication/Connect"));
        EXPECT_EQ(Form().StatusPanel(1)->text(), LngText("StatusBar/Disconnected"));
        EXPECT_FALSE(Action("ToolRead")->isEnabled());
        EXPECT_TRUE(Action("ToolSetup")->isEnabled());
        Quit();
    }
}

// The menu items the window adds to its form: the listening window in the Project menu, the
// partner import in the File menu only in the partner mode, Connect in the Communication menu,
// "Read service data" there only with the developer functions and an open link.
TEST_F(MainFormTest, ProjectFileAndCommunicationMenusCarryTheirCommands)
{
    Start({});
    auto *project = Form().findChild<QMenu *>("MenuProject");
    auto *file = Form().findChild<QMenu *>("MenuFile");
    auto *comm = Form().findChild<QMenu *>("MenuKomunikace");
    ASSERT_TRUE(project && file && comm);

    QAction *listening = Action("MenuIdentifikace");
    ASSERT_NE(listening, nullptr);
    EXPECT_TRUE(project->actions().contains(listening));
    EXPECT_EQ(listening->text(), LngText("Listening/MenuListening"));
    EXPECT_EQ(Form().findChild<TIdentForm *>(), nullptr);
    listening->trigger();
    auto *ident = Form().findChild<TIdentForm *>();
    ASSERT_NE(ident, nullptr);
    EXPECT_TRUE(ident->isVisible());
    ident->close();

    auto *import = Form().findChild<QMenu *>("MenuFileImport");
    ASSERT_NE(import, nullptr);
    emit file->aboutToShow();
    EXPECT_FALSE(import->menuAction()->isVisible());
    JuvessaMode = true;
    emit file->aboutToShow();
    EXPECT_TRUE(import->menuAction()->isVisible());
    // The import starts a new, unnamed project.
    const TZRF8ProjectFile *before = TZRF8ProjectFile::GetMainProject();
    Action("MenuFileImportJVCsv")->trigger();
    EXPECT_NE(TZRF8ProjectFile::GetMainProject(), before);
    EXPECT_TRUE(TZRF8ProjectFile::GetMainProject()->IsNewProject());
    JuvessaMode = false;

    // Connect is reached from the menu (and so from the keyboard) as from the tool bar: the same
    // action, so its text and state follow the link alike.
    QAction *connectItem = Action("ToolConnect");
    ASSERT_NE(connectItem, nullptr);
    EXPECT_TRUE(comm->actions().contains(connectItem));
    EXPECT_EQ(connectItem->text(), LngText("MainMenu/Communication/Connect"));

    QAction *service = Action("MenuKomReadServis");
    ASSERT_NE(service, nullptr);
    emit comm->aboutToShow();
    EXPECT_FALSE(service->isVisible());
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    emit comm->aboutToShow();
    EXPECT_TRUE(service->isVisible());
    EXPECT_FALSE(service->isEnabled()); // no link to read through
    EXPECT_EQ(service->text(), LngText("MainMenu/Communication/ReadService"));
    AppSetup.DbgFcnEn = 0;
    Quit();
}

// How the session reaches the simulator, in which language, and how the saved project comes
// back after the restart.
struct TSessionCase {
    const char *name;
    bool serial; // the simulator's pseudo-terminal, else its TCP port
    const char *language;
    bool byCommandLine; // the restarted program is given the file, else it is opened from the recent files
};

class MainFormSession : public MainFormTest, public ::testing::WithParamInterface<TSessionCase> {};

TEST_P(MainFormSession, SetupConnectReadSaveThenRestartAndReopen)
{
    const TSessionCase &row = GetParam();
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", row.serial ? "--no-tcp" : "--no-pty", "--building",
                FENDRAL_SOURCE_DIR "/tests/sim/building.xml", "--keys", program_.FilePath("radio.keys").toStdString()});
    TSetupWindowEntry entry;
    if (row.serial)
        entry.comPort = sim_.ComSetup(); // "COM /dev/pts/N"
    else
        entry = {QString(), QStringLiteral("127.0.0.1"), sim_.TcpPort()};
    const QString setup = row.serial ? entry.comPort : "TCP 127.0.0.1:" + entry.tcpPort;
    ASSERT_FALSE(row.serial ? entry.comPort.isEmpty() : entry.tcpPort.isEmpty()) << sim_.Printed();
    QStringList setupTexts;
    dialogs_.CommSetupAnswer = SetupThroughWindow(entry, &setupTexts);
    Start({QStringLiteral("language=") + QLatin1String(row.language)});
    // The start's new project comes about two seconds after the start; the session works in it.
    ASSERT_TRUE(WaitFor([&] { return C().AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));

    // The setup window, reached through the tool button.
    Action("ToolSetup")->trigger();
    EXPECT_FALSE(setupTexts.isEmpty());
    for (const QString &t : setupTexts)
        EXPECT_FALSE(t.contains("???")) << t.toStdString();
    EXPECT_EQ(Form().StatusPanel(0)->text(), setup);

    Action("ToolConnect")->trigger();
    ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, kWaitHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return Action("ToolRead")->isEnabled(); }, kWaitHangGuardMs));
    EXPECT_EQ(Action("ToolConnect")->text(), LngText("MainMenu/Communication/Disconnect"));
    EXPECT_FALSE(Action("ToolSetup")->isEnabled());
    // The work panel is on the tool bar (shown through its action; on a narrow screen it may sit
    // in the bar's overflow).
    EXPECT_TRUE(Action("WorkPanelAction")->isVisible());

    // A device of the project, not read yet; read all after the user's yes.
    TAppKernels &k = run_->Kernels();
    TZRF8Element *relay = k.Engine().NewIDProcess(nullptr, kRelay2, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;
    TZRF8ProjectFile::SendMessageDataChange(relay);
    // The link is busy now and then (register reads): "read all" is offered only when it is not.
    ASSERT_TRUE(WaitFor([&] { return Action("ToolRead")->isEnabled(); }, kWaitHangGuardMs));
    prompt_.Queue(TPromptAnswer::Yes);
    Action("ToolRead")->trigger();
    ASSERT_TRUE(WaitFor(
        [&] {
            return !k.Engine().GetLastPrvek() && relay->MemOBJName.State == MemState::Read &&
                   relay->MemBase.State == MemState::Read;
        },
        60000));
    // The project tree shows the device by the name it holds; select by ID finds it.
    auto showsKitchen = [&] {
        const QStringList paths = TreePaths(Form().TreeModel(0));
        return std::any_of(paths.begin(), paths.end(), [](const QString &p) { return p.endsWith(" > Kuchyň"); }) &&
               Form().LeftTreeSearchAndSelectID(kRelay2, nullptr) >= 0;
    };
    ASSERT_TRUE(WaitFor(showsKitchen, kWaitHangGuardMs));
    EXPECT_TRUE(Form().windowTitle().startsWith("*"));

    // Save: the project has no name yet, so the save dialog names it.
    const QString file = program_.FilePath("kitchen.k5c");
    dialogs_.Files.push_back(file);
    Action("ToolSave")->trigger();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(WaitFor([&] { return Form().windowTitle() == "kitchen - Fendral"; }, kWaitHangGuardMs))
        << Form().windowTitle().toStdString();

    // Close as at shutdown: nothing to save, the link goes and the settings keep the setup, the
    // file and the language.
    EXPECT_TRUE(Form().close());
    EXPECT_FALSE(C().LinkOpen());
    run_.reset();
    {
        TIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadString("Setup", "ComDrvSetup", ""), setup);
        EXPECT_EQ(ini.ReadString("RecentFiles", "RecFile01", ""), file);
        EXPECT_EQ(ini.ReadString("AppSetup", "Language", ""), QLatin1String(row.language));
    }
    LngSetDocument(nullptr);
    AppSetup.Language = 0;

    // The restart: new kernels and window, the language and the settings from the file alone.
    Start(row.byCommandLine ? QStringList{file} : QStringList{});
    EXPECT_EQ(LngCodeToText(uint32_t(AppSetup.Language)), QLatin1String(row.language));
    EXPECT_EQ(Action("ToolConnect")->text(), LngText("MainMenu/Communication/Connect"));
    EXPECT_EQ(Form().StatusPanel(0)->text(), setup);
    QAction *recent = Action("MenuFileOpenRecentFile1");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), file);
    EXPECT_TRUE(recent->isVisible());
    // The automatic opening of the start comes about two seconds after it: the file of the
    // command line, or a new project.
    ASSERT_TRUE(WaitFor([&] { return C().AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));
    if (!row.byCommandLine) {
        EXPECT_EQ(Form().TreeModel(0)->rowCount(), 0);
        recent->trigger();
    }
    EXPECT_TRUE(WaitFor(showsKitchen, kWaitHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return Form().windowTitle() == "kitchen - Fendral"; }, kWaitHangGuardMs))
        << Form().windowTitle().toStdString();
    Quit();
}

INSTANTIATE_TEST_SUITE_P(Roads, MainFormSession,
                         ::testing::Values(TSessionCase{"SerialEnRecentFiles", true, "EN", false},
                                           TSessionCase{"SerialCzCommandLine", true, "CZ", true},
                                           TSessionCase{"TcpEnRecentFiles", false, "EN", false}),
                         [](const ::testing::TestParamInfo<TSessionCase> &i) { return std::string(i.param.name); });

} // namespace
