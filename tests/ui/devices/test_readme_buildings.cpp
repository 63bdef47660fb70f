// The simulated buildings the README sends an installer to (read from the README itself, so that a
// building it names later is covered too) hold devices as a device of each kind really is: each
// device, read by the program as Read all reads it, keeps the numbers of IDs and channels of its
// type, its channels' configurations have the lengths a device of its type holds, its base byte 27
// holds a search mode and both manual options (as a device always reports them), and its setup
// window, opened from the device popup's road, shows no "other" entry for a byte it does not know
// and no message about invalid or missing data.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "engine/CommandEngine.h"
#include "links/ui/LinksTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "trees/DeviceTrees.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowCatcher.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The building files the README names, in the order it names them.
std::vector<std::string> ReadmeBuildingFiles()
{
    std::vector<std::string> files;
    QFile f(QStringLiteral(FENDRAL_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return files;
    const QString text = QString::fromUtf8(f.readAll());
    auto it = QRegularExpression(QStringLiteral("tests/[A-Za-z0-9_/-]+\\.xml")).globalMatch(text);
    while (it.hasNext()) {
        const std::string path = it.next().captured(0).toStdString();
        if (std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    return files;
}

// The program as it starts, connected to the simulator serving a building.
class TBuildingRun {
protected:
    void Start(const std::string &building)
    {
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        saved_ = AppSetup;
        ASSERT_FALSE(program_.InstallRadioKeys().isEmpty());

        sim::SimOptions o;
        o.pty = false;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*sim_);
        ASSERT_TRUE(sim::LoadBuilding(std::string(FENDRAL_SOURCE_DIR "/") + building, building_, &error)) << error;
        sim::Populate(*air_, building_);

        run_ = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        run_->Form().show();
        ASSERT_TRUE(WaitFor([&] { return run_->Controller().AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));
        // The README installs the catalogue file with the floor-heating thermostat.
        ASSERT_GT(TZRF8InitElement::FillInitElementsFromFile(
                      QStringLiteral(FENDRAL_SOURCE_DIR "/tests/fixtures/catalogue/thermostat.Inits")),
                  0);
        run_->Kernels().Kom().SetSetupString(QString::fromStdString(sim_->TcpSetupString()));
        run_->Form().findChild<QAction *>("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return run_->Controller().Connected(); }, kWaitHangGuardMs));
    }
    void Stop()
    {
        if (run_) {
            prompt_.Queue(TPromptAnswer::No); // the close may ask to save the project
            run_->Form().close();
        }
        run_.reset();
        air_.reset();
        sim_.reset();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        AppSetup = saved_;
    }

    // Every device of the building in the project, reached as the building places it (a device
    // out of the transceiver's range through the device that hears it), and read as Read all
    // reads it: done when its base, names, link table and configuration memories and its
    // channels' configurations are in.
    std::vector<TZRF8Element *> AddAndReadAll()
    {
        TZRF8Kernel &engine = run_->Kernels().Engine();
        std::vector<TZRF8Element *> devices;
        for (const sim::BuildingDevice &d : building_.devices) {
            TZRF8Element *e = engine.NewIDProcess(nullptr, int32_t(d.spec.id), 0, nullptr, -1);
            EXPECT_NE(e, nullptr) << std::hex << d.spec.id;
            if (!e)
                continue;
            e->ArrayIdent = ElementList::Real;
            if (d.rssi == 0)
                for (const sim::BuildingLink &l : building_.links)
                    if (l.b == d.spec.id)
                        e->RID.SetRouteIDs(int32_t(l.a), 0, 0, 0);
            if (!d.spec.password.empty())
                e->Heslo = QStringLiteral("Kitch1"); // the README tells the installer to type it
            TZRF8ProjectFile::SendMessageDataChange(e);
            devices.push_back(e);
        }
        for (TZRF8Element *e : devices)
            if (!e->IsTxOnly())
                engine.SetElementState(e, 1, true);
        auto settled = [](const TZRF8Element *e) { return e->IsTxOnly() || DeviceMemoriesRead(e); };
        const bool read =
            WaitFor([&] { return !engine.GetLastPrvek() && std::all_of(devices.begin(), devices.end(), settled); },
                    kWaitHangGuardMs);
        EXPECT_TRUE(read);
        for (const TZRF8Element *e : devices)
            EXPECT_TRUE(settled(e)) << std::hex << e->ID << " was not read: base " << e->MemBase.State << ", names "
                                    << e->MemOBJName.State << ", links " << e->MemTx.State << ", configuration "
                                    << e->MemConfig.State;
        for (TZRF8Element *e : devices)
            e->GetFWParams(true);
        return devices;
    }

    // The device of the building the program knows by that ID.
    static TZRF8Element *Device(const std::vector<TZRF8Element *> &devices, int32_t id)
    {
        for (TZRF8Element *e : devices)
            if ((e->ID & 0xFFFFFF) == id)
                return e;
        return nullptr;
    }

    sim::Building building_;
    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TWindowDialogs dialogs_;
    TAppSetup saved_;
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppRun> run_;
};

class ReadmeBuildings : public TBuildingRun, public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { Start(GetParam()); }
    void TearDown() override { Stop(); }
};

TEST(ReadmeBuildingList, TheReadmeNamesItsBuildings)
{
    const std::vector<std::string> files = ReadmeBuildingFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), "tests/sim/every-kind.xml"), files.end());
    for (const std::string &f : files)
        EXPECT_TRUE(QFile::exists(QString::fromStdString(std::string(FENDRAL_SOURCE_DIR "/") + f))) << f;
}

TEST_P(ReadmeBuildings, EveryDeviceIsOneOfItsKindAndOpensInItsWindowWithoutAStrangeValue)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    ASSERT_EQ(devices.size(), building_.devices.size());

    // The entry a search mode the device does not hold adds to a setup window's list.
    const QString other = LngText(QStringLiteral("Config/SearchModeOther")).section(QStringLiteral("%1"), 0, 0);
    ASSERT_FALSE(other.isEmpty());

    TZRF8Element *current = nullptr;
    std::map<int32_t, int> windows;
    TWindowCatcher catcher([&](QDialog &d) {
        if (!current)
            return;
        QApplication::processEvents();
        ++windows[current->ID & 0xFFFFFF];
        SCOPED_TRACE(d.metaObject()->className());
        for (QComboBox *c : d.findChildren<QComboBox *>())
            for (int i = 0; i < c->count(); ++i)
                EXPECT_FALSE(c->itemText(i).startsWith(other))
                    << c->objectName().toStdString() << " offers \"" << c->itemText(i).toStdString() << "\"";
    });

    for (TZRF8Element *e : devices) {
        SCOPED_TRACE(QString::number(e->ID & 0xFFFFFF, 16).toUpper().toStdString() + " " +
                     e->Nazev(63, true).toStdString());
        // What a device of this kind holds.
        EXPECT_EQ(e->IDNum, e->TypeIDNum) << "IDs of the device and of its type";
        EXPECT_EQ(e->ObjNum, e->TypeObjNum) << "channels of the device and of its type";
        EXPECT_FALSE(e->BaseCountsRefused);
        if (!e->IsTxOnly()) {
            ASSERT_GT(e->MemBase.Usable(), 27);
            const uint8_t b27 = e->MemBase.Mem[27];
            EXPECT_NE(b27 & 0xC0, 0) << "byte 27 " << std::hex << int(b27) << ": no search mode";
            EXPECT_TRUE((b27 & 0x0C) == 0x04 || (b27 & 0x0C) == 0x08) << "byte 27 " << std::hex << int(b27);
            EXPECT_TRUE((b27 & 0x03) == 0x01 || (b27 & 0x03) == 0x02) << "byte 27 " << std::hex << int(b27);
            const uint32_t word =
                (uint32_t(e->MemBase.Mem[13]) << 16) | (uint32_t(e->MemBase.Mem[14]) << 8) | e->MemBase.Mem[15];
            const std::unique_ptr<TZRF8Element> type = TZRF8InitElement::NewElement(e->ID, word);
            ASSERT_NE(type, nullptr);
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
                const TZRF8Object *t = type->ObjectOfIndex(o->Index);
                if (t && !t->MemConfig.empty()) {
                    EXPECT_EQ(o->MemConfig.size(), t->MemConfig.size())
                        << "configuration of channel " << o->Index << " as its type has it";
                }
            }
        }
        // Its setup window, as the popup opens it with the port open; no message of data that
        // is invalid, too short or missing comes up.
        current = e;
        prompt_.Clear();
        OpenDeviceSetup(e, true, -1);
        current = nullptr;
        EXPECT_EQ(windows[e->ID & 0xFFFFFF], 1) << "its setup window did not open";
        for (const TScriptedPrompt::Call &c : prompt_.Calls())
            EXPECT_TRUE(c.kind != TPromptKind::Warning && c.kind != TPromptKind::Error)
                << "the window said: " << c.caption.toStdString() << ": " << c.text.toStdString();
    }
}

// The try-it road of the README on its building of every kind.
class TryItBuilding : public TBuildingRun, public ::testing::Test {
protected:
    void SetUp() override { Start("tests/sim/every-kind.xml"); }
    void TearDown() override { Stop(); }
    // What the installer sees in a tree of the main window's current view.
    bool InTree(TZRF8TreeSetup &tree, const TEIOClass *item)
    {
        return WaitFor([&] { return tree.SearchNodeByEIO(item, false) != nullptr; }, kWaitHangGuardMs);
    }
};

// The README names the data transceiver among the transmitters to drag onto a receiver: its
// transmitting channels stand in the Links tab's transmitter tree.
TEST_F(TryItBuilding, TheDataTransceiverIsASenderOfTheLinksTab)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TZRF8Element *trx = Device(devices, 0xAE0010);
    ASSERT_NE(trx, nullptr);
    TMainForm &form = run_->Form();
    form.findChild<QTabWidget *>(QStringLiteral("MiddlePageControl"))->setCurrentWidget(form.LinksTab());
    TDeviceTrees &trees = run_->Controller().Trees;
    ASSERT_EQ(trees.ViewMode, 2);
    EXPECT_TRUE(InTree(trees.LeftTreeSetup, trx->ObjectOfIndex(0))) << "the DATA channel";
    EXPECT_TRUE(InTree(trees.LeftTreeSetup, trx->ObjectOfIndex(1))) << "DATA-Tx 1";
    // A sender the receivers' side offers too: the wall button, for comparison.
    EXPECT_TRUE(InTree(trees.LeftTreeSetup, Device(devices, 0xBF1234)->Objects));
}

// A link to the shutter drive, which the installer reaches through the first relay, is written
// into the drive's link table by "Write changes" and lands there: nothing stays pending.
TEST_F(TryItBuilding, ALinkToTheShutterDriveLandsInItsLinkTable)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TZRF8Element *drive = Device(devices, 0x241000);
    TZRF8Element *button = Device(devices, 0xBF1234);
    ASSERT_TRUE(drive && button && drive->Objects && button->Objects);
    TZRF8TxRec *rec = drive->NewSens(drive->Objects, button->Objects);
    ASSERT_NE(rec, nullptr) << "the drive takes no link";
    const int32_t addr = rec->Adresa;
    const TBytes want(drive->MemTx.Mem.begin() + addr, drive->MemTx.Mem.begin() + addr + TXREC_SLOT);
    TZRF8ProjectFile::SendMessageDataChange(drive);

    ASSERT_GE(run_->Controller().WriteChanges(), 1);
    TZRF8Kernel &engine = run_->Kernels().Engine();
    EXPECT_TRUE(WaitFor([&] { return !engine.GetLastPrvek() && rec->State == TXREC_READ; }, kWaitHangGuardMs))
        << "the link's state " << rec->State;
    auto *sim = dynamic_cast<sim::SimSessionDevice *>(air_->Device(0x241000));
    ASSERT_NE(sim, nullptr);
    const sim::Bytes table = sim->MemoryImage(7);
    ASSERT_GE(table.size(), size_t(addr + TXREC_SLOT));
    EXPECT_EQ(TBytes(table.begin() + addr, table.begin() + addr + TXREC_SLOT), want);
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeBuildings, ::testing::ValuesIn(ReadmeBuildingFiles()),
                         [](const ::testing::TestParamInfo<std::string> &file) {
                             std::string name = file.param.substr(file.param.rfind('/') + 1);
                             name = name.substr(0, name.find('.'));
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
