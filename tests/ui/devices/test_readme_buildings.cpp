// The simulated buildings the README sends an installer to (read from the README itself, so that a
// building it names later is covered too) hold devices as a device of each kind really is: each
// device, read by the program as Read all reads it, keeps the numbers of IDs and channels of its
// type, its channels' configurations have the lengths a device of its type holds, its base byte 27
// holds a search mode and both manual options (as a device always reports them), and its setup
// window, opened from the device popup's road, shows no "other" entry for a byte it does not know
// and no message about invalid or missing data. On the try-it building, the windows over its
// devices and links mark the project changed only when they changed it, and a link deleted
// before a write the link cut off comes back and stays in its device.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/DevicePopup.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/ui/DeviceDialog.h"
#include "devices/ElementFactory.h"
#include "devices/actuators/RollSetupModel.h"
#include "devices/actuators/ui/PriorityForm.h"
#include "devices/actuators/ui/RollSetupForm.h"
#include "engine/CommandEngine.h"
#include "links/LinkActions.h"
#include "links/LinkAnalysis.h"
#include "links/ui/LinksTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementClass.h"
#include "model/ElementContent.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "trees/DeviceTrees.h"
#include "trees/ui/TreeViewModel.h"
#include "trees/TreeSetup.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimWindowFixture.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowCatcher.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QLocale>
#include <QTest>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The README as an installer reads it; empty when it cannot be read.
QString ReadmeText()
{
    QFile f(QStringLiteral(FENDRAL_SOURCE_DIR "/README.md"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The building files the README names, in the order it names them.
std::vector<std::string> ReadmeBuildingFiles()
{
    std::vector<std::string> files;
    const QString text = ReadmeText();
    if (text.isEmpty())
        return files;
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

    // The Links tab as the installer opens it.
    TLinksTab &ShowLinks()
    {
        TMainForm &form = run_->Form();
        form.findChild<QTabWidget *>(QStringLiteral("MiddlePageControl"))->setCurrentWidget(form.LinksTab());
        EXPECT_EQ(run_->Controller().Trees.ViewMode, 2);
        return *form.LinksTab();
    }
    // The text of an item's node in a tree (1 the transmitters, 2 the receivers) as it stands;
    // empty when the tree does not show it.
    QString TreeText(int tree, TEIOClass *item)
    {
        TTreeNode *node = run_->Controller().Trees.TreeSetupOf(tree)->SearchNodeByEIO(item, false);
        return node ? run_->Form().TreeModel(tree)->IndexOf(node).data().toString() : QString();
    }
    // The channel of a device whose node in the tree reads as the text, once the tree shows the
    // device.
    TZRF8Object *ChannelShownAs(int tree, TZRF8Element *device, const QString &text)
    {
        if (!device || !InTree(*run_->Controller().Trees.TreeSetupOf(tree), device))
            return nullptr;
        for (TZRF8Object *o = device->Objects; o; o = o->Dalsi)
            if (TreeText(tree, o) == text)
                return o;
        return nullptr;
    }
    void Select(int tree, TEIOClass *item)
    {
        TZRF8TreeSetup *setup = run_->Controller().Trees.TreeSetupOf(tree);
        ASSERT_TRUE(InTree(*setup, item));
        run_->Form().TreeView(tree)->setCurrentIndex(
            run_->Form().TreeModel(tree)->IndexOf(setup->SearchNodeByEIO(item, false)));
        ASSERT_TRUE(WaitFor([&] { return !setup->DeferredOnChange(false); }, kWaitHangGuardMs));
    }
    // The transmitter chosen in the left tree dropped onto the grid's empty part; the window the
    // drop opens (its class name, empty when none opened) is filled by `fill`, which ends it.
    QString DropOntoTheList(TLinksTab &tab, const std::function<void(QDialog &)> &fill)
    {
        QString opened;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !opened.isEmpty() || qobject_cast<QMessageBox *>(d))
                return;
            opened = QString::fromLatin1(d->metaObject()->className());
            QApplication::processEvents();
            fill(*d);
            if (d->isVisible())
                d->reject();
        });
        poll.start();
        tab.VazbyGridDragDrop(tab.Grid(), 1, QPoint(10, tab.Grid()->viewport()->height() - 10), false);
        return opened;
    }
    // The rows of the links list as shown, each cell under its column's title.
    std::vector<std::map<QString, QString>> Rows(TLinksTab &tab)
    {
        QApplication::processEvents();
        std::vector<std::map<QString, QString>> rows;
        const QAbstractItemModel *m = tab.Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::map<QString, QString> row;
            for (int c = 0; c < m->columnCount(); ++c)
                row[m->headerData(c, Qt::Horizontal).toString()] = m->index(r, c).data().toString();
            rows.push_back(row);
        }
        return rows;
    }
    static QString Col(const char *n) { return LngText(QStringLiteral("ControlTab/Col") + QLatin1String(n)); }
};

// A button of a window by its name.
QAbstractButton *Button(QDialog &d, const char *name) { return d.findChild<QAbstractButton *>(QLatin1String(name)); }

// The README's data transceiver road, in its own words: the channels it names stand in the
// transmitter tree under those names, the receiver it names in the receiver tree; each dropped
// onto the receiver's list opens the data transceiver's link window with the sender's panel and
// actions to choose, and OK makes a link whose row names its transmitter. "Write changes" puts
// both links into the receiver's link table, a new read brings them back as written, and the
// first transceiver's DATA telegram makes the second send its message on its serial line. The
// other pairs the README's links paragraph names stand under its names and may be linked too.
TEST_F(TryItBuilding, TheReadmesDataTransceiverRoadLinksWritesAndReadsBack)
{
    const QString readme = ReadmeText();
    ASSERT_FALSE(readme.isEmpty());
    const auto road = QRegularExpression(QStringLiteral("data transceiver ([0-9A-F]{6})'s \"([^\"]+)\" or \"([^\"]+)\""
                                                        "\\s+onto\\s+\"([^\"]+)\", the DATA channel of the second data"
                                                        "\\s+transceiver ([0-9A-F]{6})"))
                          .match(readme);
    ASSERT_TRUE(road.hasMatch()) << "the README names no data transceiver road";
    const int32_t senderId = road.captured(1).toInt(nullptr, 16), receiverId = road.captured(5).toInt(nullptr, 16);

    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TZRF8Element *sender = Device(devices, senderId), *receiver = Device(devices, receiverId);
    ASSERT_TRUE(sender && receiver);
    TLinksTab &tab = ShowLinks();
    TZRF8Object *screen = ChannelShownAs(2, receiver, road.captured(4));
    ASSERT_NE(screen, nullptr) << "no receiver channel \"" << road.captured(4).toStdString() << "\"";
    Select(2, screen);

    std::vector<TZRF8TxRec *> links;
    for (const QString &name : {road.captured(2), road.captured(3)}) {
        SCOPED_TRACE(name.toStdString());
        TZRF8Object *channel = ChannelShownAs(1, sender, name);
        ASSERT_NE(channel, nullptr) << "no transmitter channel of that name";
        Select(1, channel);
        QString panel;
        bool finishable = false;
        const QString window = DropOntoTheList(tab, [&](QDialog &d) {
            panel = d.findChild<QLabel *>(QStringLiteral("SensLabel"))->text();
            ASSERT_TRUE(Button(d, "ActionChoice0")->isEnabled()) << "the sender offers no action";
            Button(d, "ActionChoice0")->click(); // send a message
            auto *msg = d.findChild<QComboBox *>(QStringLiteral("Msg1Combo"));
            msg->setCurrentIndex(msg->findData(1));
            ASSERT_GE(msg->currentIndex(), 0);
            emit msg->activated(msg->currentIndex());
            finishable = Button(d, "OKButton")->isEnabled();
            Button(d, "OKButton")->click();
        });
        EXPECT_EQ(window.toStdString(), "TTrDataSensForm");
        EXPECT_EQ(panel.toStdString(), name.toStdString()) << "the sender's panel";
        EXPECT_TRUE(finishable);
        ASSERT_FALSE(Rows(tab).empty());
        const std::map<QString, QString> row = Rows(tab).back();
        EXPECT_EQ(row.at(Col("1")).toStdString(), name.toStdString()) << "the Transmitter column";
        EXPECT_EQ(row.at(Col("2")).toStdString(), sender->Nazev(-1, false).toStdString());
        EXPECT_EQ(row.at(Col("4")).toStdString(), road.captured(4).toStdString());
        TZRF8TxRec *rec = nullptr;
        for (TZRF8TxRec *r = receiver->PrvniTx; r; r = r->Dalsi)
            if (r->GetID() == (channel->ID & 0xFFFFFF) && r->State == TXREC_EDIT)
                rec = r;
        ASSERT_NE(rec, nullptr) << "no link made";
        EXPECT_EQ(rec->GetRecData(8, 0xFF), 0x80);
        EXPECT_EQ(rec->GetRecData(9, 0xFF), 1);
        links.push_back(rec);
    }
    EXPECT_NE(links[0]->GetID(), links[1]->GetID()) << "both channels send under one ID";

    // Written into the receiver, then read from it again.
    std::vector<std::pair<int32_t, TBytes>> written;
    for (TZRF8TxRec *rec : links)
        written.emplace_back(rec->Adresa, TBytes(receiver->MemTx.Mem.begin() + rec->Adresa,
                                                 receiver->MemTx.Mem.begin() + rec->Adresa + TXREC_SLOT));
    ASSERT_GE(run_->Controller().WriteChanges(), 1);
    TZRF8Kernel &engine = run_->Kernels().Engine();
    ASSERT_TRUE(WaitFor(
        [&] {
            return !engine.GetLastPrvek() &&
                   std::all_of(links.begin(), links.end(), [](TZRF8TxRec *r) { return r->State == TXREC_READ; });
        },
        kWaitHangGuardMs));
    auto *device = dynamic_cast<sim::SimSessionDevice *>(air_->Device(uint32_t(receiverId)));
    ASSERT_NE(device, nullptr);
    for (const auto &[addr, bytes] : written) {
        const sim::Bytes table = device->MemoryImage(7);
        ASSERT_GE(table.size(), size_t(addr + TXREC_SLOT));
        EXPECT_EQ(TBytes(table.begin() + addr, table.begin() + addr + TXREC_SLOT), bytes) << "slot at " << addr;
    }
    // What is shown next comes from the device: the program's table is emptied first (with the
    // list showing another receiver, so that no row stands for a record that goes).
    Select(2, Device(devices, 0x201B2C)->Objects);
    receiver->MemTx.Mem.assign(receiver->MemTx.Mem.size(), 0xFF);
    receiver->UpdateTxRecMem(-2, -1);
    ASSERT_EQ(receiver->PrvniTx, nullptr);
    engine.SetElementState(receiver, 1, true);
    ASSERT_TRUE(WaitFor([&] { return !engine.GetLastPrvek() && DeviceMemoriesRead(receiver); }, kWaitHangGuardMs));
    for (const auto &[addr, bytes] : written)
        EXPECT_EQ(TBytes(receiver->MemTx.Mem.begin() + addr, receiver->MemTx.Mem.begin() + addr + TXREC_SLOT), bytes);
    Select(2, screen);
    std::vector<std::string> transmitters;
    for (const auto &row : Rows(tab))
        transmitters.push_back(row.at(Col("1")).toStdString());
    EXPECT_EQ(transmitters, (std::vector<std::string>{road.captured(2).toStdString(), road.captured(3).toStdString()}));

    // On air: the first transceiver's DATA telegram, and the second sends its message 1.
    sim::OwnTelegram t;
    t.msgType = 9;
    t.data = {0x00, 0x01, 0x02};
    air_->Device(uint32_t(senderId))->SendOwn(t);
    const sim::Bytes frame{0x02, 'V', 'A', 'L', '=', '%', ':', '1', 'd', 0x03};
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<sim::Bytes> log = device->LineLog();
            return !log.empty() && log.back() == frame;
        },
        kWaitHangGuardMs));

    // The button and the light sensors onto the relay's output.
    const auto pairs = QRegularExpression(QStringLiteral("the wall button ([0-9A-F]{6})'s \"([^\"]+)\" or a light"
                                                         "\\s+sensor's\\s+\"([^\"]+)\" onto \"([^\"]+)\" of relay"
                                                         "\\s+([0-9A-F]{6})"))
                           .match(readme);
    ASSERT_TRUE(pairs.hasMatch()) << "the README names no button and light sensor road";
    TZRF8Object *out = ChannelShownAs(2, Device(devices, pairs.captured(5).toInt(nullptr, 16)), pairs.captured(4));
    ASSERT_NE(out, nullptr) << pairs.captured(4).toStdString();
    Select(2, out);
    TZRF8Object *button = ChannelShownAs(1, Device(devices, pairs.captured(1).toInt(nullptr, 16)), pairs.captured(2));
    ASSERT_NE(button, nullptr) << pairs.captured(2).toStdString();
    Select(1, button);
    EXPECT_NE(tab.CurrentSet() & Vazby::NewTx, 0u);
    int sensors = 0;
    for (TZRF8Element *e : devices) {
        if (e->ElementClassType != ectTRVZ && e->ElementClassType != ectTRVZ2)
            continue;
        TZRF8Object *motion = ChannelShownAs(1, e, pairs.captured(3));
        ASSERT_NE(motion, nullptr) << std::hex << e->ID;
        Select(1, motion);
        EXPECT_NE(tab.CurrentSet() & Vazby::NewTx, 0u) << std::hex << e->ID;
        ++sensors;
    }
    EXPECT_GT(sensors, 0);
}

// The local function of the data transceiver (its own button, which the transmitter tree lists
// for the device chosen on the right) dropped onto its relay: the relay's link window shows the
// one button with its actions, OK makes the link, and its row names the local function and the
// relay it drives.
TEST_F(TryItBuilding, TheDataTransceiversLocalFunctionLinksToItsRelay)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TZRF8Element *trx = Device(devices, 0xAE0010);
    ASSERT_NE(trx, nullptr);
    TLinksTab &tab = ShowLinks();
    TZRF8Object *relay = ChannelShownAs(2, trx, QStringLiteral("Relay"));
    ASSERT_NE(relay, nullptr);
    Select(2, relay);
    TZRF8Object *local = trx->GetLFBObject(0x040000, false);
    ASSERT_NE(local, nullptr);
    const QString localName = LngText(QStringLiteral("Base/SensLFB/LFB0000/Name"));
    ASSERT_TRUE(InTree(run_->Controller().Trees.LeftTreeSetup, local));
    EXPECT_EQ(TreeText(1, local).toStdString(), localName.toStdString());
    Select(1, local);
    bool button = false, finishable = false;
    const QString window = DropOntoTheList(tab, [&](QDialog &d) {
        QAbstractButton *box = Button(d, "BSOn1Box");
        button = box && box->isVisible() && box->isChecked();
        ASSERT_TRUE(Button(d, "ActionChoice0")->isEnabled()) << "the local function offers no action";
        Button(d, "ActionChoice0")->click();
        finishable = Button(d, "OKButton")->isEnabled();
        Button(d, "OKButton")->click();
    });
    EXPECT_EQ(window.toStdString(), "TRelaySensForm");
    EXPECT_TRUE(button) << "the sender panel shows no button";
    EXPECT_TRUE(finishable);
    const auto rows = Rows(tab);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(Col("1")).toStdString(), localName.toStdString());
    EXPECT_EQ(rows[0].at(Col("4")).toStdString(), "Relay");
}

// A pulse counter's input sends measured values, which relay "Fan" takes by its kind but its
// firmware does not: the drop refuses the pair with the reason in its menu, opening no link window
// and no message box, and makes no link.
TEST_F(TryItBuilding, APulseCounterInputDroppedOnTheFanIsRefusedWithoutAWindow)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TZRF8Element *relay = Device(devices, 0x201B2C), *counter = Device(devices, 0x8D0A30);
    ASSERT_TRUE(relay && counter);
    TLinksTab &tab = ShowLinks();
    TZRF8Object *fan = ChannelShownAs(2, relay, QStringLiteral("Fan"));
    TZRF8Object *input = ChannelShownAs(1, counter, QStringLiteral("Input 1"));
    ASSERT_TRUE(fan && input);
    Select(2, fan);
    Select(1, input);
    prompt_.Clear();
    const QString window = DropOntoTheList(tab, [](QDialog &) {});
    EXPECT_TRUE(window.isEmpty()) << window.toStdString() << " opened";
    EXPECT_TRUE(prompt_.Calls().empty()) << prompt_.Calls().front().text.toStdString();
    EXPECT_EQ(relay->PrvniTx, nullptr);
    ASSERT_TRUE(tab.Menu()->isVisible());
    QAction *why = tab.Menu()->findChild<QAction *>(QStringLiteral("mnuVazbyNoLink"));
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->text().toStdString(), LngText(QStringLiteral("ControlTab/NotCompatible"))
                                             .replace(QLatin1String("%o"), QStringLiteral("Fan"))
                                             .replace(QLatin1String("%i"), QStringLiteral("Input 1"))
                                             .toStdString());
    EXPECT_FALSE(tab.Menu()->findChild<QAction *>(QStringLiteral("mnuVazbyNova"))->isVisible());
    tab.Menu()->hide();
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

namespace {

// How a test leaves a window: Cancel, or OK over what it shows.
enum class TClose { Cancel, Ok };

// A window caught as it shows is left with Cancel or with OK as its button does it (a device
// window's OK writes and closes only when it can).
void Leave(QDialog &d, TClose how)
{
    if (how == TClose::Cancel)
        d.reject();
    else if (auto *device = qobject_cast<TDeviceDialog *>(&d))
        EXPECT_TRUE(device->Confirm()) << "OK did not close it: " << device->HintText().toStdString();
    else if (auto *ok = d.findChild<QAbstractButton *>(QStringLiteral("OKButton")))
        ok->click();
    else
        d.accept();
}

const char *CloseName(TClose how) { return how == TClose::Cancel ? "Cancel" : "OK"; }

// A new link's window filled as an installer would at least: the sender's first button, a
// channel and the first action OK takes, where none is chosen yet.
void FillNewLink(QDialog &d)
{
    auto *ok = d.findChild<QAbstractButton *>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    auto shown = [](QGroupBox *g, bool radios) {
        QList<QAbstractButton *> out;
        for (QAbstractButton *b : g->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            if (b->isVisible() && b->isEnabled() && (qobject_cast<QRadioButton *>(b) != nullptr) == radios)
                out << b;
        return out;
    };
    auto noneChecked = [](const QList<QAbstractButton *> &buttons) {
        return std::none_of(buttons.begin(), buttons.end(), [](QAbstractButton *b) { return b->isChecked(); });
    };
    if (auto *on1 = d.findChild<QAbstractButton *>(QStringLiteral("BSOn1Box")); on1 && !on1->isChecked())
        on1->click();
    if (auto *channels = d.findChild<QGroupBox *>(QStringLiteral("StateBox")))
        if (const QList<QAbstractButton *> boxes = shown(channels, false); !boxes.isEmpty() && noneChecked(boxes))
            boxes.front()->click();
    for (QGroupBox *g : d.findChildren<QGroupBox *>())
        if (g->isVisible() && g->objectName().contains(QLatin1String("Act")))
            for (QAbstractButton *r : shown(g, true))
                if (!ok->isEnabled())
                    r->click();
}

} // namespace

// The main window's changed mark follows what the project keeps: Cancel in a window over an
// existing link, and OK over the link as it was, leave the project unchanged (no "*", no save
// question at the close, nothing to write), in every receiver's link window of the building; OK
// over a changed link marks it.
TEST_F(TryItBuilding, CancelOrOkOverAnExistingLinkLeavesTheProjectUnchanged)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TZRF8Element *button = Device(devices, 0xBF1234);
    ASSERT_TRUE(button && button->Objects);
    TMainForm &form = run_->Form();
    form.findChild<QTabWidget *>(QStringLiteral("MiddlePageControl"))->setCurrentWidget(form.LinksTab());
    TLinksActions &actions = form.LinksTab()->Actions();
    // A link from the wall button in every device that takes one, made by the links tab's New
    // and its window, and written into the devices: the links the devices hold.
    struct TLink {
        TZRF8Element *device;
        TZRF8Object *output;
        TZRF8TxRec *rec;
        QString window;
    };
    std::vector<TLink> links;
    for (TZRF8Element *e : devices)
        for (TZRF8Object *o = e->IsTxOnly() ? nullptr : e->Objects; o; o = o->Dalsi)
            if (e->KompatibilniTyp(o, button->Objects)) {
                TLink l{e, o, nullptr, QString()};
                TWindowCatcher catcher([&](QDialog &d) {
                    l.window = QLatin1String(d.metaObject()->className());
                    FillNewLink(d);
                    Leave(d, TClose::Ok);
                });
                actions.VazbyAkce(Vazby::NewTx, button->Objects, nullptr, o);
                l.rec = actions.LastRecord;
                EXPECT_NE(l.rec, nullptr) << std::hex << e->ID << " " << l.window.toStdString();
                if (l.rec)
                    links.push_back(l);
                break;
            }
    ASSERT_GE(links.size(), 20u) << "receivers of the building that take the button's link";
    ASSERT_GE(run_->Controller().WriteChanges(), 1);
    TZRF8Kernel &engine = run_->Kernels().Engine();
    ASSERT_TRUE(WaitFor(
        [&] {
            return !engine.GetLastPrvek() &&
                   std::all_of(links.begin(), links.end(), [](const TLink &l) { return l.rec->State == TXREC_READ; });
        },
        kWaitHangGuardMs));

    TZRF8ProjectFile *project = TZRF8ProjectFile::GetMainProject();
    project->iSaved = true; // as a save leaves it
    std::set<QString> kinds;
    for (const TLink &l : links) {
        kinds.insert(l.window);
        for (TClose how : {TClose::Cancel, TClose::Ok}) {
            SCOPED_TRACE(QString::number(l.device->ID & 0xFFFFFF, 16).toUpper().toStdString() + " " +
                         l.window.toStdString() + " " + CloseName(how));
            const TElementContentWatch content(*l.device);
            QString window;
            TWindowCatcher catcher([&](QDialog &d) {
                window = QLatin1String(d.metaObject()->className());
                Leave(d, how);
            });
            // The links tab's Edit over the link, as its button asks for it.
            actions.VazbyAkce(Vazby::Edit, button->Objects, l.rec, l.output);
            EXPECT_EQ(window, l.window);
            EXPECT_TRUE(project->iSaved) << "the project is marked changed";
            EXPECT_EQ(l.rec->State, TXREC_READ) << "the link is to be written again";
            EXPECT_FALSE(content.Changed());
        }
    }
    EXPECT_GE(kinds.size(), 8u) << "kinds of link window";
    // The main window shows no change, and closing it asks nothing.
    ASSERT_TRUE(WaitFor([&] { return form.windowTitle() == run_->Controller().TitleText(); }, kWaitHangGuardMs));
    EXPECT_FALSE(form.windowTitle().startsWith(QLatin1Char('*'))) << form.windowTitle().toStdString();
    const size_t asked = prompt_.Calls().size();
    EXPECT_EQ(project->FileSaveQuery(true, false), 7) << "going on without saving";
    EXPECT_EQ(prompt_.Calls().size(), asked) << "the save question was asked";

    // OK over a changed link still marks the project: the relay's link takes the next action.
    const TLink &relay = links.front();
    ASSERT_EQ(relay.device->ID & 0xFFFFFF, 0x201B2C);
    TWindowCatcher catcher([&](QDialog &d) {
        auto *group = d.findChild<QGroupBox *>(QStringLiteral("ActionGroup"));
        ASSERT_NE(group, nullptr);
        QRadioButton *other = nullptr;
        for (QRadioButton *r : group->findChildren<QRadioButton *>())
            if (!other && r->isVisible() && r->isEnabled() && !r->isChecked())
                other = r;
        ASSERT_NE(other, nullptr) << "no other action to choose";
        other->click();
        Leave(d, TClose::Ok);
    });
    actions.VazbyAkce(Vazby::Edit, button->Objects, relay.rec, relay.output);
    EXPECT_FALSE(project->iSaved);
    EXPECT_EQ(relay.rec->State, TXREC_EDIT);
    EXPECT_TRUE(WaitFor([&] { return form.windowTitle().startsWith(QLatin1Char('*')); }, kWaitHangGuardMs));
}

// The device popup's windows mark the project changed only when they changed it: Cancel, and OK
// over what a window shows, in every device's settings window (opened with the port open, as the
// popup opens them: the windows that read the device again on opening read what the project
// holds), the place window and the thermostat's priority window after a read, leave the project
// as it was saved; a priority set marks it.
TEST_F(TryItBuilding, ThePopupsWindowsLeaveTheProjectUnchangedByCancelOrAnUnchangedOk)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TZRF8Kernel &engine = run_->Kernels().Engine();
    TDevicePopup &popup = run_->Controller().Popup;
    TZRF8ProjectFile *project = TZRF8ProjectFile::GetMainProject();
    // The devices' sessions at rest and no read of theirs under way: every reply is in.
    auto atRest = [&] {
        return WaitFor(
            [&] {
                if (engine.GetLastPrvek())
                    return false;
                for (const TZRF8Element *e : devices) {
                    for (int32_t m = 0; m < MemID::DiagLog; ++m)
                        if (const TZRF8Mem *mem = e->GetMemP(m);
                            mem && (mem->State == MemState::ReadRequested || mem->State == MemState::Known ||
                                    mem->State == MemState::Reading))
                            return false;
                    for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                        if (o->MemConfigState == MemState::ReadRequested || o->MemConfigState == MemState::Reading ||
                            o->MemStateState == MemState::ReadRequested || o->MemStateState == MemState::Reading)
                            return false;
                }
                return true;
            },
            kWaitHangGuardMs);
    };
    // The IP gateway's OK keeps its window's state in the project (its status, the channels of
    // its emulators) even when nothing was read from the gateway: its content changes, and the
    // project says so.
    const std::set<int32_t> okKeepsState{0xE00040};
    int windows = 0;
    // The window a command opens over the device, left with Cancel or OK.
    auto open = [&](TZRF8Element *e, const char *what, TClose how, const std::function<void()> &command,
                    const std::function<void(QDialog &)> &inside) {
        SCOPED_TRACE(QString::number(e->ID & 0xFFFFFF, 16).toUpper().toStdString() + " " + what + " " + CloseName(how));
        ASSERT_TRUE(atRest());
        project->iSaved = true; // as a save leaves it
        const TElementContentWatch content(*e);
        QString window;
        TWindowCatcher catcher([&](QDialog &d) {
            window = QLatin1String(d.metaObject()->className());
            if (inside)
                inside(d);
            Leave(d, how);
        });
        command();
        ASSERT_FALSE(window.isEmpty()) << "no window opened";
        ++windows;
        ASSERT_TRUE(atRest());
        const bool changed = how == TClose::Ok && okKeepsState.count(e->ID & 0xFFFFFF) != 0;
        EXPECT_EQ(content.Changed(), changed) << window.toStdString();
        EXPECT_EQ(project->iSaved, !changed) << window.toStdString() << " marked the project changed";
    };
    // The device popup's item over the device.
    auto item = [&](TZRF8Element *e, TPopupItem i) {
        return [&popup, e, i] {
            popup.PopupElement = e;
            popup.PopupObject = nullptr;
            popup.Run(i);
        };
    };
    for (TZRF8Element *e : devices)
        for (TClose how : {TClose::Cancel, TClose::Ok})
            if (HasDeviceSetupWindow(e))
                open(e, "settings", how, item(e, TPopupItem::TreePopupSetup), nullptr);
    EXPECT_GE(windows, 50);
    // The place window, and the settings through the project tree's tool.
    TZRF8Element *relay = Device(devices, 0x201B2C);
    TZRF8TreeSetup &tree = run_->Controller().Trees.ProjectTreeSetup;
    for (TClose how : {TClose::Cancel, TClose::Ok}) {
        open(relay, "place", how, item(relay, TPopupItem::TreePopupPlace), nullptr);
        open(
            relay, "tree tool settings", how, [&] { tree.ttpEIOCmd(TreeTool::Settings, relay); }, nullptr);
    }

    // The thermostat's priority window: its levels read, then OK (the window has no Cancel).
    TZRF8Element *thermostat = Device(devices, 0x4C0B40);
    ASSERT_NE(thermostat, nullptr);
    ASSERT_GT(thermostat->PriorityAble(-1), 1);
    auto readLevels = [&](QDialog &d) {
        auto *form = qobject_cast<TPriorityForm *>(&d);
        ASSERT_NE(form, nullptr);
        form->ReadStateButtonClick();
        ASSERT_TRUE(WaitFor(
            [&] {
                const TPriorityModel::TChannelView v = form->Model().Channel(0);
                return v.Level >= 0 || v.Refused;
            },
            kWaitHangGuardMs))
            << "the device did not answer";
    };
    for (int round = 0; round < 2; ++round) // the second reads what the first read
        open(thermostat, "priority", TClose::Ok, item(thermostat, TPopupItem::TreePopupPriority), readLevels);
    ASSERT_TRUE(
        WaitFor([&] { return run_->Form().windowTitle() == run_->Controller().TitleText(); }, kWaitHangGuardMs));
    EXPECT_FALSE(run_->Form().windowTitle().startsWith(QLatin1Char('*')));

    // A level set in the window changes the device: the project is marked.
    const auto settable = std::find_if(devices.begin(), devices.end(), [](TZRF8Element *e) {
        return !e->IsTxOnly() && e->ObjectOfIndex(0) && e->PriorityAble(0) > 2;
    });
    ASSERT_NE(settable, devices.end()) << "no device of the building takes a priority";
    ASSERT_TRUE(atRest());
    project->iSaved = true;
    TWindowCatcher catcher([&](QDialog &d) {
        auto *form = qobject_cast<TPriorityForm *>(&d);
        ASSERT_NE(form, nullptr);
        auto *level = qobject_cast<QSpinBox *>(form->FindChannelControl(1, 6));
        auto *set = qobject_cast<QAbstractButton *>(form->FindChannelControl(1, 7));
        ASSERT_TRUE(level && set);
        level->setValue(level->value() == 1 ? 2 : 1);
        ASSERT_TRUE(set->isEnabled());
        set->click();
        Leave(d, TClose::Ok);
    });
    item(*settable, TPopupItem::TreePopupPriority)();
    EXPECT_FALSE(project->iSaved) << std::hex << (*settable)->ID;
}

namespace {

// The number fields of a window as it shows now: visible, enabled, editable line edits that show
// a number or a time (names and free texts left out).
QList<QLineEdit *> NumberFields(QDialog &d)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9][0-9 .,:]*\\s*$"));
    QList<QLineEdit *> fields;
    for (QLineEdit *e : d.findChildren<QLineEdit *>())
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && number.match(e->text()).hasMatch() &&
            !e->objectName().contains(QLatin1String("Name")) && !e->objectName().contains(QLatin1String("Label")))
            fields << e;
    return fields;
}

// Types into a field as an installer does and leaves it: the field takes what was typed.
void TypeAndLeave(QDialog &d, QLineEdit *field, const QString &typed)
{
    d.activateWindow();
    QApplication::setActiveWindow(&d);
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, typed);
    // Leaving it: the focus goes elsewhere (a window not active gets the edit's own signal).
    auto *cancel = d.findChild<QWidget *>(QStringLiteral("CancelButton"));
    if (field->hasFocus() && cancel && cancel->isVisible())
        cancel->setFocus(Qt::TabFocusReason);
    if (field->hasFocus() || QApplication::focusWidget() != cancel)
        emit field->editingFinished();
    QApplication::processEvents();
}

// Whether the window took the typed number as typed or told what it did with it: the field shows
// the number typed (the same number, in the field's own format), or the hint line names it.
bool TakenOrTold(QDialog &d, QLineEdit *field, const QString &typed)
{
    auto *device = qobject_cast<TDeviceDialog *>(&d);
    if (device && device->HintText().contains(typed))
        return true;
    bool okShown = false, okTyped = false;
    const double shown = QLocale::c().toDouble(field->text().trimmed(), &okShown);
    const double want = QLocale::c().toDouble(typed, &okTyped);
    // A 32-bit float field shows the float nearest to what was typed.
    return okShown && okTyped && std::abs(shown - want) <= std::abs(want) * 1e-7;
}

} // namespace

// Every number field of every window of the try-it building's devices and links takes a number
// beyond every device's range as typed or tells what it set: none holds it to its bound in
// silence (a roller's number of steps, a dimmer's time at the minimum level, a valve's new level,
// a link's lux threshold once did). Each window is left with Cancel.
TEST_F(TryItBuilding, NoNumberFieldOfAWindowHoldsATypedValueToItsBoundInSilence)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TDevicePopup &popup = run_->Controller().Popup;
    TLinksActions &actions = run_->Form().LinksTab()->Actions();
    const QString typed = QStringLiteral("99999999");
    std::set<QString> silent;
    int fields = 0;
    std::set<QString> windows;
    auto probe = [&](QDialog &d, const QString &where) {
        // Each page of the window as the installer goes through them.
        QList<QTabBar *> bars = d.findChildren<QTabBar *>();
        std::set<QLineEdit *> seen;
        auto fieldsNow = [&] {
            for (QLineEdit *f : NumberFields(d)) {
                if (!seen.insert(f).second)
                    continue;
                const QString name = where + QStringLiteral(" ") + f->objectName();
                TypeAndLeave(d, f, typed);
                ++fields;
                if (!TakenOrTold(d, f, typed))
                    silent.insert(name + QStringLiteral(" shows ") + f->text());
            }
        };
        windows.insert(QLatin1String(d.metaObject()->className()));
        fieldsNow();
        // A link's fields of each action it offers.
        for (QGroupBox *g : d.findChildren<QGroupBox *>())
            if (g->isVisible() && g->objectName().contains(QLatin1String("Act")))
                for (QRadioButton *r : g->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
                    if (r->isVisible() && r->isEnabled()) {
                        r->click();
                        QApplication::processEvents();
                        fieldsNow();
                    }
        for (QTabBar *bar : bars)
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isVisible() || !bar->isTabEnabled(i))
                    continue;
                bar->setCurrentIndex(i);
                QApplication::processEvents();
                fieldsNow();
            }
    };
    auto atRest = [&] { return WaitFor([&] { return !run_->Kernels().Engine().GetLastPrvek(); }, kWaitHangGuardMs); };
    for (TZRF8Element *e : devices) {
        if (!HasDeviceSetupWindow(e))
            continue;
        ASSERT_TRUE(atRest());
        const QString where = QString::number(e->ID & 0xFFFFFF, 16).toUpper();
        TWindowCatcher catcher([&](QDialog &d) { probe(d, where + QStringLiteral(" settings")); });
        popup.PopupElement = e;
        popup.PopupObject = nullptr;
        popup.Run(TPopupItem::TreePopupSetup);
    }
    // The link windows, from the wall button and from the analog input (a threshold in the
    // sender's panel), filled so that OK could be pressed.
    std::set<QString> linkKinds;
    for (const int32_t senderId : {0xBF1234, 0x8C0104, 0x9E1020}) {
        TZRF8Element *sender = Device(devices, senderId);
        ASSERT_NE(sender, nullptr);
        for (TZRF8Object *in = sender->Objects; in; in = in->Dalsi)
            for (TZRF8Element *e : devices)
                for (TZRF8Object *o = e->IsTxOnly() || e == sender ? nullptr : e->Objects; o; o = o->Dalsi) {
                    if (!e->KompatibilniTyp(o, in))
                        continue;
                    const QString where = QString::number(e->ID & 0xFFFFFF, 16).toUpper() +
                                          QStringLiteral(" link from ") + QString::number(senderId, 16).toUpper() +
                                          QLatin1Char('/') + QString::number(in->Index);
                    // Each kind of link window of the receiver once for the sender.
                    TWindowCatcher catcher([&](QDialog &d) {
                        const QString kind = QString::number(e->ID, 16) + QLatin1String(d.metaObject()->className());
                        if (!linkKinds.insert(kind).second)
                            return;
                        FillNewLink(d);
                        probe(d, where);
                    });
                    actions.VazbyAkce(Vazby::NewTx, in, nullptr, o);
                }
        linkKinds.clear();
    }
    EXPECT_GE(fields, 80) << "number fields typed into";
    EXPECT_GE(windows.size(), 20u) << "kinds of window";
    QStringList found;
    for (const QString &f : silent)
        found << f;
    EXPECT_TRUE(silent.empty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The values the installer met set without a word are told on the hint line, as the pulse relay
// window tells its times: the field, what was typed, what was set, both far past a bound and at
// the first value past it. The roller's number of steps, the dimmer's time at the minimum level
// and the valve's new level; the dimmer link's lux threshold keeps all the digits typed (it once
// kept the last three) and shows the value set once the field is left. A value typed into the
// roller's window and left alone is taken when its pause ends.
TEST_F(TryItBuilding, ValuesSetToTheNearestTheDeviceAllowsAreTold)
{
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TDevicePopup &popup = run_->Controller().Popup;
    auto settings = [&](int32_t id, const std::function<void(TDeviceDialog &)> &inside) {
        ASSERT_TRUE(WaitFor([&] { return !run_->Kernels().Engine().GetLastPrvek(); }, kWaitHangGuardMs));
        bool shown = false;
        TWindowCatcher catcher([&](QDialog &d) {
            auto *w = qobject_cast<TDeviceDialog *>(&d);
            ASSERT_NE(w, nullptr);
            shown = true;
            inside(*w);
        });
        popup.PopupElement = Device(devices, id);
        popup.PopupObject = nullptr;
        popup.Run(TPopupItem::TreePopupSetup);
        EXPECT_TRUE(shown) << std::hex << id;
    };
    auto field = [](QDialog &d, const char *name) {
        auto *f = d.findChild<QLineEdit *>(QLatin1String(name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    };

    // Far past each bound, and the first value past it in the field's own steps (a bound taken
    // from the wrong limit lets that one through in silence): the field shows the value set, and
    // the hint line tells what was typed and what was set.
    struct TTold {
        int32_t device;
        const char *field, *typed, *shown, *hint;
    };
    const TTold told[] = {
        {0x240B10, "StepMaxEdit", "999", "254", "Number of steps: 999 is more than the device allows; 254 was set."},
        {0x240B10, "StepMaxEdit", "255", "254", "Number of steps: 255 is more than the device allows; 254 was set."},
        {0x240B10, "StepMaxEdit", "0", "1", "Number of steps: 0 is less than the device allows; 1 was set."},
        {0x250202, "Delay2Edit", "99999", "1:49:13.5",
         "Time at the minimum level: 99999 is more than the device allows; 1:49:13.5 was set."},
        {0x250202, "Delay2Edit", "6553.6", "1:49:13.5",
         "Time at the minimum level: 6553.6 is more than the device allows; 1:49:13.5 was set."},
        {0x3D0B40, "NewLevelEdit", "999", "100.0", "New level: 999 is more than the device allows; 100.0 was set."},
        {0x3D0B40, "NewLevelEdit", "100.5", "100.0", "New level: 100.5 is more than the device allows; 100.0 was set."},
        {0x3D0B40, "NewLevelEdit", "-0.5", "0.0", "New level: -0.5 is less than the device allows; 0.0 was set."},
    };
    for (const int32_t id : {0x240B10, 0x250202, 0x3D0B40})
        settings(id, [&](TDeviceDialog &d) {
            for (const TTold &t : told) {
                if (t.device != id)
                    continue;
                QLineEdit *f = field(d, t.field);
                ASSERT_TRUE(f);
                TypeAndLeave(d, f, QLatin1String(t.typed));
                EXPECT_EQ(f->text().toStdString(), t.shown) << t.field << " " << t.typed;
                EXPECT_EQ(d.HintText().toStdString(), t.hint) << t.field << " " << t.typed;
            }
            if (id != 0x240B10)
                return;
            // The roller's number of steps typed and left alone: taken when the pause ends.
            QLineEdit *steps = field(d, "StepMaxEdit");
            ASSERT_TRUE(steps);
            auto *pause = d.findChild<QTimer *>(QStringLiteral("ProcessTimer"));
            ASSERT_NE(pause, nullptr);
            steps->setFocus();
            steps->selectAll();
            QTest::keyClicks(steps, QStringLiteral("300"));
            ASSERT_TRUE(pause->isActive());
            ASSERT_TRUE(WaitFor([&] { return !pause->isActive(); }, kWaitHangGuardMs));
            QApplication::processEvents();
            EXPECT_EQ(
                static_cast<TRollSetupForm &>(static_cast<QDialog &>(d)).Model().CfgText(TRollSetupModel::TagStepMax),
                QStringLiteral("254"));
            EXPECT_EQ(d.HintText(),
                      QStringLiteral("Number of steps: 300 is more than the device allows; 254 was set."));
        });

    // The dimmer's link from the light sensor's light channel: a threshold in lux.
    TZRF8Element *dimmer = Device(devices, 0x250202);
    TZRF8Element *sensor = Device(devices, 0x9E1020);
    ASSERT_TRUE(dimmer && sensor && sensor->ObjectOfIndex(1));
    ASSERT_TRUE(dimmer->KompatibilniTyp(dimmer->Objects, sensor->ObjectOfIndex(1)));
    bool shown = false;
    TWindowCatcher catcher([&](QDialog &d) {
        shown = true;
        auto *w = qobject_cast<TDeviceDialog *>(&d);
        ASSERT_NE(w, nullptr);
        auto *when = d.findChild<QComboBox *>(QStringLiteral("P0ConvertCombo"));
        ASSERT_NE(when, nullptr);
        when->setCurrentIndex(1); // above a threshold
        emit when->activated(1);
        QLineEdit *lux = field(d, "AVValEdit");
        ASSERT_TRUE(lux && lux->isVisible());
        // Far past the upper bound, the first whole value past it, and past the lower bound.
        struct TPast {
            const char *typed, *side, *set;
        };
        for (const TPast &p :
             {TPast{"99999999", "more", "13000"}, TPast{"13001", "more", "13000"}, TPast{"0.2", "less", "0.250"}}) {
            const QString typed = QLatin1String(p.typed);
            lux->setFocus();
            lux->selectAll();
            QTest::keyClicks(lux, typed);
            EXPECT_EQ(lux->text(), typed) << "every digit typed stays while typing";
            const QString note = QStringLiteral("Value: %1 is %2 than the device allows; %3 was set.")
                                     .arg(typed, QLatin1String(p.side), QLatin1String(p.set));
            EXPECT_TRUE(w->HintText().contains(note)) << w->HintText().toStdString();
            emit lux->editingFinished();
            EXPECT_EQ(lux->text().toStdString(), p.set);
        }
    });
    run_->Form().LinksTab()->Actions().VazbyAkce(Vazby::NewTx, sensor->ObjectOfIndex(1), nullptr, dimmer->Objects);
    EXPECT_TRUE(shown);
}

namespace {

// The IDs of the devices a telegram sent on air was for (bytes from the length byte on; a routed
// one carries its type after the payload), and whether it wrote or erased memory 7 (-1: not a
// memory command in clear).
struct TSentTo {
    int32_t id = 0;
    int32_t linkTableChange = -1;
};
std::vector<TSentTo> SentOnAir(const std::vector<sim::Bytes> &telegrams)
{
    std::vector<TSentTo> out;
    for (const sim::Bytes &t : telegrams) {
        const auto b = [&t](size_t i) { return i < t.size() ? t[i] : uint8_t(0); };
        if (t.size() < 10)
            continue;
        int32_t type = b(1);
        if (type > 0xC0)
            type = b(size_t(b(0)) - 3 * (((type >> 4) & 3) + 1));
        TSentTo s;
        s.id = int32_t(b(3)) << 16 | int32_t(b(4)) << 8 | b(5);
        if ((type & 0xF9) == 0x98 && !(type & 2))
            s.linkTableChange = ((b(9) & 0x0F) == MemID::Tx && (b(9) & 0xE0) >= 0x80) ? 1 : 0;
        out.push_back(s);
    }
    return out;
}

} // namespace

// The README's road of the links' deletion with a write the link cut off: four devices renamed,
// the second of the design relay's three links deleted, "Write changes", and the link lost while
// the first renamed devices are written, before the relay's turn. Nothing went to the relay, so
// the deletion is still the installer's alone: the links list's menu offers "Restore", and Ctrl+Z
// on the list brings the link back as it was, with nothing of it left to write. Connected again,
// the write that was cut off goes on for the renamed devices, sends the relay nothing, and the
// relay still holds the link.
TEST_F(TryItBuilding, ALinkDeletedBeforeAWriteTheLinkCutOffComesBackAndStaysInTheDevice)
{
    constexpr int32_t kRelay = 0x300A10;
    const std::vector<TZRF8Element *> devices = AddAndReadAll();
    TZRF8Element *relay = Device(devices, kRelay);
    ASSERT_TRUE(relay && relay->Objects);
    TZRF8Kernel &engine = run_->Kernels().Engine();
    TAppKernels &kernels = run_->Kernels();
    constexpr int32_t kWriteWork = MemState::ToWrite | MemState::Write | MemState::Writing;
    const auto idle = [&] {
        if (kernels.WriteRunning() || engine.GetLastPrvek())
            return false;
        for (TZRF8Element *e : devices)
            if (engine.GetElementState(e, false) & kWriteWork)
                return false;
        return true;
    };

    // Three links of the wall button onto the relay's channel, made with the links tab's New and
    // its window, and written.
    TZRF8Element *button = Device(devices, 0xBF1234);
    ASSERT_TRUE(button && button->Objects);
    TLinksTab &tab = ShowLinks();
    std::vector<TZRF8TxRec *> links;
    for (int i = 0; i < 3; ++i) {
        TWindowCatcher catcher([&](QDialog &d) {
            FillNewLink(d);
            Leave(d, TClose::Ok);
        });
        ASSERT_EQ(tab.Actions().VazbyAkce(Vazby::NewTx, button->Objects, nullptr, relay->Objects), TLinksResult::Done);
        ASSERT_NE(tab.Actions().LastRecord, nullptr);
        links.push_back(tab.Actions().LastRecord);
    }
    ASSERT_EQ(run_->Controller().WriteChanges(), 1);
    ASSERT_TRUE(WaitFor(
        [&] {
            return idle() &&
                   std::all_of(links.begin(), links.end(), [](const TZRF8TxRec *r) { return r->State == TXREC_READ; });
        },
        kWaitHangGuardMs));
    TZRF8TxRec *second = links[1];
    const int32_t slot = second->Adresa;
    const TBytes held(relay->MemTx.Mem.begin() + slot, relay->MemTx.Mem.begin() + slot + TXREC_SLOT);
    auto *simRelay = dynamic_cast<sim::SimSessionDevice *>(air_->Device(kRelay));
    ASSERT_NE(simRelay, nullptr);
    const auto inTheDevice = [&] {
        const sim::Bytes table = simRelay->MemoryImage(7);
        return table.size() >= size_t(slot + TXREC_SLOT) &&
               TBytes(table.begin() + slot, table.begin() + slot + TXREC_SLOT) == held;
    };
    ASSERT_TRUE(inTheDevice());

    // Four devices renamed, the relay's second link deleted in the links tab.
    for (int32_t id : {0x250202, 0x2C0A20, 0x201C3D, 0x222D3E}) {
        TZRF8Element *e = Device(devices, id);
        ASSERT_NE(e, nullptr) << std::hex << id;
        ASSERT_GE(e->NastavNazev(-1, QStringLiteral("Renamed %1").arg(id, 0, 16)), 0);
    }
    QApplication::setActiveWindow(&run_->Form());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run_->Form()));
    ASSERT_NO_FATAL_FAILURE(Select(2, relay->Objects));
    ASSERT_TRUE(WaitFor([&] { return tab.Grid()->model()->rowCount() == 3; }, kWaitHangGuardMs));
    TZRF8Object *sender = TLinksActions::TransmitterOf(second);
    ASSERT_NE(sender, nullptr);
    ASSERT_EQ(tab.Actions().VazbyAkce(Vazby::Del, sender, second, relay->Objects), TLinksResult::Done);
    ASSERT_TRUE(WaitFor([&] { return tab.Grid()->model()->rowCount() == 2; }, kWaitHangGuardMs));
    const auto restoreOffered = [&] {
        QAction *restore = tab.PrepareMenu(tab.CurrentSet())->findChild<QAction *>("mnuVazbyRestore");
        return restore && restore->isVisible();
    };
    ASSERT_TRUE(restoreOffered());

    // "Write changes"; the link goes while the first renamed device is written.
    sim_->ClearTransmitted();
    prompt_.Clear();
    run_->Form().findChild<QAction *>("ToolWrite")->trigger();
    ASSERT_TRUE(kernels.WriteRunning());
    ASSERT_TRUE(WaitFor(
        [&] {
            const TZRF8Element *e = engine.GetLastPrvek();
            return e && e != relay && (e->MemOBJName.State & MemState::Writing);
        },
        kWaitHangGuardMs));
    sim_->Stop();
    ASSERT_TRUE(WaitFor([&] { return !run_->Controller().Connected() && !kernels.WriteRunning(); }, kWaitHangGuardMs));
    for (const TSentTo &t : SentOnAir(sim_->Transmitted()))
        ASSERT_NE(t.id, kRelay) << "the write reached the relay before the link went";
    // The loss names the relay among the devices not written.
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TScriptedPrompt::Call &c : prompt_.Calls())
                if (c.text.contains(QLatin1String("(300A10)")))
                    return true;
            return false;
        },
        kWaitHangGuardMs));
    EXPECT_NE(engine.GetElementState(relay, false) & kWriteWork, 0) << "the deletion no longer waits";

    // The deletion never reached the relay: it is offered, and Ctrl+Z brings the link back as it
    // was, with nothing of it left to write.
    EXPECT_TRUE(restoreOffered());
    tab.Grid()->setFocus();
    QTest::keyClick(tab.Grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return tab.Grid()->model()->rowCount() == 3; }, kWaitHangGuardMs));
    // The state of the relay's record at the slot, as the project holds it now.
    const auto slotState = [&] {
        for (const TZRF8TxRec *r = relay->PrvniTx; r; r = r->Dalsi)
            if (r->Adresa == slot)
                return TZRF8TxRec::StateText(r->State).toStdString();
        return std::string("(no record)");
    };
    EXPECT_EQ(slotState(), "[READ]");
    EXPECT_EQ(TBytes(relay->MemTx.Mem.begin() + slot, relay->MemTx.Mem.begin() + slot + TXREC_SLOT), held);
    EXPECT_EQ(engine.GetElementState(relay, false) & (kWriteWork | MemState::Changed), 0)
        << "the relay is left with something to write";
    EXPECT_FALSE(restoreOffered());

    // Connected again: the write that was cut off goes on for the renamed devices alone, and
    // the relay keeps the link.
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    prompt_.Clear();
    // The user connects once the tool offers it again (the lost link has been closed).
    QAction *connectTool = run_->Form().findChild<QAction *>("ToolConnect");
    ASSERT_TRUE(WaitFor([&] { return connectTool->isEnabled() && !run_->Kernels().Kom().Busy(); }, kWaitHangGuardMs));
    connectTool->trigger();
    ASSERT_TRUE(WaitFor([&] { return run_->Controller().Connected(); }, kWaitHangGuardMs));
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TScriptedPrompt::Call &c : prompt_.Calls())
                if (c.text.startsWith(QLatin1String("Write changes:")))
                    return idle();
            return false;
        },
        kWaitHangGuardMs));
    for (int32_t id : {0x250202, 0x2C0A20, 0x201C3D, 0x222D3E})
        EXPECT_EQ(Device(devices, id)->MemOBJName.State, MemState::Read) << std::hex << id;
    for (const TSentTo &t : SentOnAir(sim_->Transmitted()))
        EXPECT_FALSE(t.id == kRelay && t.linkTableChange == 1) << "the relay's links were written or erased";
    EXPECT_TRUE(inTheDevice());
    EXPECT_EQ(slotState(), "[READ]");
    EXPECT_EQ(tab.Grid()->model()->rowCount(), 3);
}
