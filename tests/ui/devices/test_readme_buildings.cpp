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
#include "links/LinkAnalysis.h"
#include "links/ui/LinksTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementClass.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "trees/DeviceTrees.h"
#include "trees/ui/TreeViewModel.h"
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
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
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
