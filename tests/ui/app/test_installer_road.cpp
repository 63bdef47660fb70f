// What an installer meets on the program's own road (TAppRun, the start-up as main() runs it)
// against corvane-sim:
// - the floor-heating thermostat, a type only a catalogue file knows: with the file in the
//   program folder the search names it by the file's type, its window shows the states the
//   simulated device holds; without the file the search says that a device of a type the
//   program does not know answered, instead of leaving it out without a word;
// - base-memory counts of IDs and channels that differ from the device type's: a device's own
//   counts are taken (its channels follow them), counts that cannot be a device's answer are
//   refused and told once per device, in the log and the info grid, never in a message box,
//   across the search, reads and a reopened project.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/DevicePopupMenu.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "engine/CommandEngine.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementClass.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "search/ui/SearchTab.h"
#include "tests/LogCapture.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/InfoGrid.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kThermostat = 0x4C0B40;
constexpr int32_t kOwnCounts = 0x201B2C, kZeroChannels = 0x201B40;

class InstallerRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        // The program folder as an installation has it: the language files and pictures of the
        // build, and whatever catalogue file a test puts there.
        for (const char *name : {"CZ.lng", "EN.lng", "Img", "K5_TR_IP"})
            QFile::link(QStringLiteral(FENDRAL_BIN_DIR "/") + QLatin1String(name), programDir_.filePath(name));
        ASSERT_FALSE(program_.InstallRadioKeys().isEmpty());
    }
    void TearDown() override
    {
        if (run_) {
            prompt_.Queue(TPromptAnswer::No);
            run_->Form().close();
        }
        run_.reset();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
    }
    void Start(const char *building)
    {
        ASSERT_TRUE(StartProgramConnected(sim_, program_.FilePath("radio.keys"), run_, building));
    }
    TMainForm &Form() { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }
    TAppKernels &K() { return run_->Kernels(); }
    static TZRF8Element *Element(int32_t id)
    {
        TZRF8Elements *list = ProjectElements();
        return list ? list->SearchElementID(id, ElementList::All, true) : nullptr;
    }
    // A search from the search tab's button, until the devices are found (or it ended).
    void Search(const std::vector<int32_t> &expected)
    {
        auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
        pages->setCurrentWidget(Form().SearchTab());
        auto *find = Form().SearchTab()->findChild<QPushButton *>("SearchFindButton");
        ASSERT_TRUE(WaitFor([&] { return find->isEnabled() && find->isVisible(); }, kWaitHangGuardMs));
        find->click();
        EXPECT_TRUE(WaitFor(
            [&] { return std::all_of(expected.begin(), expected.end(), [](int32_t id) { return Element(id); }); },
            kWaitHangGuardMs));
        ASSERT_TRUE(WaitFor([&] { return K().Sniffer().SearchSetup.State == 0; }, kWaitHangGuardMs));
    }
    void ReadAll(TZRF8Element *e)
    {
        K().Engine().SetElementState(e, 1, true);
        ASSERT_TRUE(WaitFor(
            [&] {
                return !K().Engine().GetLastPrvek() && e->MemBase.State == MemState::Read &&
                       e->MemOBJName.State == MemState::Read;
            },
            60000))
            << int(e->CMDIState);
    }
    // The project tree's node text and the info grid's note of a device, as the window shows them.
    QModelIndex ProjectIndex(const TZRF8Element *e)
    {
        TTreeNode *node = C().Trees.ProjectTreeSetup.SearchNodeByEIO(const_cast<TZRF8Element *>(e), false);
        return node ? Form().TreeModel(0)->IndexOf(node) : QModelIndex();
    }
    void ShowInfo()
    {
        auto *pages = Form().findChild<QTabWidget *>("MiddlePageControl");
        pages->setCurrentWidget(Form().findChild<QWidget *>("InfoTab"));
        Form().TreeView(0)->expandAll(); // the grid fills the rows the tree shows
        C().TickCount = 10000;
    }
    QString RowTexts(const TZRF8Element *e)
    {
        const QModelIndex i = ProjectIndex(e);
        QStringList t;
        for (int c = 0; c < i.model()->columnCount(i.parent()); ++c)
            t << i.siblingAtColumn(c).data().toString();
        return t.join(" ; ");
    }
    QString InfoNote(const TZRF8Element *e)
    {
        const QModelIndex i = ProjectIndex(e);
        return i.isValid() ? i.siblingAtColumn(1 + InfoCol::Note).data().toString() : QStringLiteral("(no row)");
    }
    // Message boxes the program raised (not the questions a test answered).
    std::vector<TScriptedPrompt::Call> Boxes() const
    {
        std::vector<TScriptedPrompt::Call> boxes;
        for (const auto &c : prompt_.Calls())
            if (c.kind == TPromptKind::Error || c.kind == TPromptKind::Warning || c.kind == TPromptKind::Information)
                boxes.push_back(c);
        return boxes;
    }

    TFixtureKeysScope keys_;
    QTemporaryDir programDir_;
    TProgramScope program_{programDir_.path()};
    TScriptedPrompt prompt_;
    TWindowDialogs dialogs_;
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
};

// With the catalogue file in the program folder: the search names the thermostat by the file's
// type, the read takes its name, and its window shows the floor at the 25.0 °C the simulated
// device holds and the relay off.
TEST_F(InstallerRoadTest, ThermostatFromTheCatalogueFileIsNamedAndShowsItsStates)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/catalogue/thermostat.Inits"),
                            programDir_.filePath("RFDevices.Inits")));
    ASSERT_NO_FATAL_FAILURE(Start(FENDRAL_FIXTURES "/thermostat_building.xml"));
    ASSERT_NO_FATAL_FAILURE(Search({kThermostat}));
    TZRF8Element *e = Element(kThermostat);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ElementClassType, ectJVReg);
    EXPECT_EQ(e->Nazev(63, false), QStringLiteral("Floor-heating thermostat"));
    EXPECT_TRUE(Form().SearchTab()->findChild<QLabel *>("SearchUnknownLabel")->isHidden());

    K().ElementAddToProject(e);
    ASSERT_NO_FATAL_FAILURE(ReadAll(e));
    ShowInfo();
    ASSERT_TRUE(WaitFor([&] { return ProjectIndex(e).isValid(); }, kWaitHangGuardMs));
    EXPECT_TRUE(
        WaitFor([&] { return ProjectIndex(e).data().toString() == QLatin1String("Bathroom"); }, kWaitHangGuardMs))
        << ProjectIndex(e).data().toString().toStdString();
    const auto type = [&] { return ProjectIndex(e).siblingAtColumn(1 + InfoCol::Type).data().toString(); };
    EXPECT_TRUE(WaitFor([&] { return type() == QLatin1String("Floor-heating thermostat"); }, kWaitHangGuardMs))
        << type().toStdString() << " | " << RowTexts(e).toStdString();

    // The setup window (the device popup's settings item, as installed at start-up) reads the
    // states at once: the floor temperature and the relay as the device holds them.
    QString floor, relay;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || QLatin1String(w->metaObject()->className()) != QLatin1String("TJvRegSetupForm"))
                continue;
            auto *list = w->findChild<QTableWidget *>("StateValueList");
            auto cell = [list](int row) {
                const QTableWidgetItem *i = list ? list->item(row, 1) : nullptr;
                return i ? i->text() : QString();
            };
            floor = cell(2);
            relay = cell(1);
            if (floor != QLatin1String("?") && !floor.isEmpty())
                w->close();
        }
    });
    QTimer guard; // only against a hang: the window closes itself once the states came
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("TJvRegSetupForm"))
                w->close();
    });
    poll.start();
    guard.start(30000);
    OpenDeviceSetup(e, true, -1);
    poll.stop();
    EXPECT_EQ(floor, QStringLiteral("25.0 °C"));
    EXPECT_EQ(relay, LngText("State/RelayOff"));
}

// Without the catalogue file the thermostat cannot be listed: the search tab names it as a device
// of a type the program does not know, and the log says so once.
TEST_F(InstallerRoadTest, WithoutTheCatalogueFileTheSearchTellsOfTheUnknownType)
{
    TLogCapture log;
    ASSERT_NO_FATAL_FAILURE(Start(FENDRAL_FIXTURES "/thermostat_building.xml"));
    ASSERT_NO_FATAL_FAILURE(Search({0xBF2001}));
    EXPECT_EQ(Element(kThermostat), nullptr);
    auto *unknown = Form().SearchTab()->findChild<QLabel *>("SearchUnknownLabel");
    ASSERT_NE(unknown, nullptr);
    ASSERT_TRUE(WaitFor([&] { return unknown->isVisible(); }, kWaitHangGuardMs));
    EXPECT_EQ(unknown->text(), LngText("SearchTab/UnknownType").arg("4C0B40"));
    SaveShot(Form(), "search-unknown-type.png");
    int logged = 0;
    for (const auto &l : log.Lines())
        logged += l.text.contains("4C0B40") && l.text.contains("no type");
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(Boxes().empty());
}

// Counts from the base memory: one relay answers one channel (taken: its channel 2 goes), the
// other no channel (refused: it keeps its type's two). Search, add, reads and a reopened project
// raise no message box; the refusal is logged once and the info grid notes it for that device.
TEST_F(InstallerRoadTest, BaseMemoryCountsAreTakenOrToldOnceWithoutABox)
{
    TLogCapture log;
    ASSERT_NO_FATAL_FAILURE(Start(FENDRAL_FIXTURES "/base_counts_building.xml"));
    ASSERT_NO_FATAL_FAILURE(Search({kOwnCounts, kZeroChannels}));
    for (int32_t id : {kOwnCounts, kZeroChannels}) {
        TZRF8Element *e = Element(id);
        ASSERT_NE(e, nullptr);
        K().ElementAddToProject(e);
    }
    for (int round = 0; round < 2; ++round)
        for (int32_t id : {kOwnCounts, kZeroChannels})
            ASSERT_NO_FATAL_FAILURE(ReadAll(Element(id)));
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        TZRF8Element *own = Element(kOwnCounts), *zero = Element(kZeroChannels);
        ASSERT_TRUE(own && zero);
        EXPECT_EQ(own->ObjNum, 1);
        EXPECT_EQ(own->ObjectOfIndex(1), nullptr);
        EXPECT_FALSE(own->BaseCountsRefused);
        EXPECT_EQ(zero->ObjNum, 2);
        EXPECT_NE(zero->ObjectOfIndex(1), nullptr);
        EXPECT_TRUE(zero->BaseCountsRefused);
        ShowInfo();
        const QString refused = LngText("InfoTab/BaseCountsRefused");
        EXPECT_TRUE(WaitFor([&] { return InfoNote(zero).contains(refused); }, kWaitHangGuardMs))
            << InfoNote(zero).toStdString();
        EXPECT_FALSE(InfoNote(own).contains(refused)) << InfoNote(own).toStdString();
        EXPECT_TRUE(Boxes().empty()) << Boxes().front().text.toStdString();
    };
    check("after the search and two reads");

    const QString file = program_.FilePath("counts.k5c");
    ASSERT_EQ(C().ProjectSaveToFile(file), 1);
    ASSERT_EQ(C().ProjectOpen(file, false, false), 1);
    check("after the project was opened again");

    int logged = 0;
    for (const auto &l : log.Lines())
        logged += l.text.contains("cannot be its own");
    EXPECT_EQ(logged, 1) << "told once for the one device";
}

} // namespace
