// The search tab and the listening window on the program's own road: the main window as the
// start-up makes it, connected to the simulator. A search from the tab finds the simulated
// building (the shutter drive only through the first relay, through the search area) and
// "add to project" takes the found devices into the project tree; the listening window fills
// while a simulated button sends, and its row dragged onto the project tree adds the button.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "project/ProjectFile.h"
#include "search/SearchGrid.h"
#include "trees/ui/TreeViewModel.h"
#include "commlog/CommLogModel.h"
#include "commlog/ui/CommLogTab.h"
#include "search/ui/IdentForm.h"
#include "search/ui/SearchTab.h"
#include "links/LinkActions.h"
#include "links/TxRecGridSetup.h"
#include "links/ui/LinksTab.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int32_t kBuilding[] = {0x140020, 0x201B2C, 0x222D3E, 0x241000, 0xBF1234, 0xE00040};

class SearchTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
    }
    void TearDown() override
    {
        form_.reset();
        c_.reset();
        k_.reset();
        sim_.Stop();
        air_.reset();
        if (inproc_)
            inproc_->Stop();
        inproc_.reset();
        SetPrompt(nullptr);
        AppSetup.Language = 0;
        AppSetup.DbgFcnEn = 0;
    }
    void Open(const QString &setup)
    {
        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
        k_ = std::make_unique<TAppKernels>();
        k_->StartTimers();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        form_ = std::make_unique<TMainForm>(*k_, *c_);
        form_->Start({});
        // The start's new project at the first tick, not two seconds after the show.
        c_->TickCount = 20;
        form_->resize(1300, 700);
        form_->show();
        k_->Kom().SetSetupString(setup);
        form_->findChild<QAction *>("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return c_->Connected(); }, kWaitHangGuardMs));
    }
    void ShowSearchTab()
    {
        auto *pages = form_->findChild<QTabWidget *>("MiddlePageControl");
        pages->setCurrentWidget(form_->SearchTab());
        ASSERT_EQ(c_->Trees.ViewMode, 8);
    }
    template <typename T>
    T *Tab(const char *name) const
    {
        return form_->SearchTab()->findChild<T *>(QLatin1String(name));
    }
    static TZRF8Element *Element(int32_t id)
    {
        TZRF8Elements *list = ProjectElements();
        return list ? list->SearchElementID(id, ElementList::All, true) : nullptr;
    }
    // The IDs the search tree shows as devices.
    QStringList FoundIds() const
    {
        QStringList ids;
        for (const TTreeNode *n : c_->Trees.SearchTreeSetup.NodesInOrder())
            if (!n->Info && n->Data && n->Data->EIOCode == EIOKind::Element)
                ids << QString::asprintf("%06X", unsigned(static_cast<TZRF8Element *>(n->Data)->ID));
        ids.sort();
        return ids;
    }
    // The device node of an ID in the search tree (its first channel has the same ID).
    const TTreeNode *FoundNode(int32_t id) const
    {
        for (const TTreeNode *n : c_->Trees.SearchTreeSetup.NodesInOrder())
            if (!n->Info && n->Data && n->Data->EIOCode == EIOKind::Element &&
                static_cast<TZRF8Element *>(n->Data)->ID == id)
                return n;
        return nullptr;
    }
    bool InProjectTree(int32_t id) const
    {
        const TTreeNode *n = c_->Trees.ProjectTreeSetup.SearchNodeByID(id, true);
        return n && form_->TreeModel(0)->IndexOf(n).isValid();
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    TSimProcess sim_;
    std::unique_ptr<sim::SimTransceiver> inproc_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
};

} // namespace

TEST_F(SearchTabTest, SearchFindsTheBuildingThroughTheAreaAndAddTakesItIntoTheProject)
{
    const QString keys = program_.FilePath("radio.keys");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
    QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", keys.toStdString()});
    ASSERT_FALSE(sim_.TcpSetup().isEmpty()) << sim_.Printed();
    Open(sim_.TcpSetup());
    ShowSearchTab();
    auto *find = Tab<QPushButton>("SearchFindButton");
    auto *stop = Tab<QPushButton>("SearchStopButton");
    auto *area = Tab<QLineEdit>("SearchRouteEdit");
    ASSERT_TRUE(WaitFor([&] { return find->isEnabled(); }, kWaitHangGuardMs));
    EXPECT_EQ(area->text(), LngText("RFRange/RFInterface") + " > ?");

    // The search in the transceiver's own range: the devices it hears directly.
    find->click();
    ASSERT_TRUE(WaitFor([&] { return stop->isVisible(); }, kWaitHangGuardMs));
    EXPECT_FALSE(find->isVisible());
    const QStringList direct = {"140020", "201B2C", "222D3E", "BF1234", "E00040"};
    ASSERT_TRUE(WaitFor([&] { return FoundIds() == direct; }, kWaitHangGuardMs)) << FoundIds().join(' ').toStdString();
    stop->click();
    ASSERT_TRUE(WaitFor([&] { return find->isVisible() && !stop->isVisible(); }, kWaitHangGuardMs));
    EXPECT_EQ(Tab<QLabel>("SearchFoundCount")->text(), "5");

    // The area through the first relay (typed in its query): the shutter drive answers through it.
    dialogs_.Answers.push_back("201B2C");
    Tab<QPushButton>("SearchRouteBtn")->click();
    ASSERT_EQ(dialogs_.Queries.size(), 1u);
    EXPECT_EQ(dialogs_.Queries[0].caption,
              LngText("PopupMenu/RouteChangeTitle") + " [" + LngText("SearchTab/SearchAreaRoute") + "]");
    EXPECT_EQ(area->text(), LngText("RFRange/RFInterface") + " > 201B2C > ?");
    EXPECT_EQ(Tab<QPushButton>("SearchRouteBtn")->text(), "-");
    find->click();
    const QStringList all = {"140020", "201B2C", "222D3E", "241000", "BF1234", "E00040"};
    ASSERT_TRUE(WaitFor([&] { return FoundIds() == all; }, kWaitHangGuardMs)) << FoundIds().join(' ').toStdString();
    stop->click();
    ASSERT_TRUE(WaitFor([&] { return find->isVisible(); }, kWaitHangGuardMs));
    // The shutter drive keeps the way it answered.
    EXPECT_EQ(Element(0x241000)->GetRouteString(0), "201B2C");

    // The grid beside the tree: the device row's ID and type columns.
    QTreeView *view = form_->SearchTab()->TreeView();
    TSearchGridModel *grid = form_->SearchTab()->GridModel();
    const TTreeNode *relayNode = FoundNode(0x201B2C);
    ASSERT_NE(relayNode, nullptr);
    EXPECT_TRUE(grid->IndexOf(relayNode, 1 + SearchCol::ID).data().toString().startsWith("201B2C"));
    EXPECT_FALSE(grid->IndexOf(relayNode, 1 + SearchCol::Type).data().toString().isEmpty());
    // Its channels stand collapsed under it: no cells until the branch is opened.
    const TTreeNode *channel = relayNode->Children.front().get();
    EXPECT_TRUE(grid->IndexOf(channel, 1 + SearchCol::ID).data().toString().isEmpty());
    view->expand(grid->IndexOf(relayNode, 0));
    EXPECT_TRUE(grid->IndexOf(channel, 1 + SearchCol::ID).data().toString().startsWith("201B2C/"))
        << grid->IndexOf(channel, 1 + SearchCol::ID).data().toString().toStdString();
    EXPECT_EQ(Tab<QLabel>("SearchFoundCount")->text(), "6");
    // A cell its column may cut shows its whole text as a hint: the shutter drive's signal
    // strengths with the way it answered; the relay's flags, in words.
    const TTreeNode *shutterNode = FoundNode(0x241000);
    ASSERT_NE(shutterNode, nullptr);
    const QModelIndex rssi = grid->IndexOf(shutterNode, 1 + SearchCol::Rssi);
    EXPECT_TRUE(rssi.data().toString().contains("201B2C")) << rssi.data().toString().toStdString();
    EXPECT_EQ(rssi.data(Qt::ToolTipRole).toString(), rssi.data().toString().trimmed());
    const QModelIndex note = grid->IndexOf(relayNode, 1 + SearchCol::Note);
    EXPECT_TRUE(note.data().toString().contains(LngText("SearchTab/DeviceFlags/Empty")))
        << note.data().toString().toStdString();
    EXPECT_FALSE(note.data().toString().contains("#Empty"));
    EXPECT_EQ(note.data(Qt::ToolTipRole).toString(), note.data().toString().trimmed());
    // The type and the note are not cut: their columns are as wide as their longest text.
    for (int column : {1 + SearchCol::Type, 1 + SearchCol::Note}) {
        int widest = 0;
        for (const TTreeNode *n : c_->Trees.SearchTreeSetup.NodesInOrder())
            if (const QModelIndex i = grid->IndexOf(n, column); i.isValid())
                widest = std::max(widest, view->fontMetrics().horizontalAdvance(i.data().toString()));
        EXPECT_GE(view->columnWidth(column), widest) << column;
    }

    // The device-type level: devices stand under collapsed type nodes; the count still holds
    // them all, the grid has no cells for them until their branch opens.
    auto *fcBtn = Tab<QToolButton>("SearchTreeToolFCBtn");
    fcBtn->click();
    EXPECT_TRUE(fcBtn->isChecked());
    EXPECT_GE(c_->Trees.SearchTreeSetup.GetLevelByMask(0x08, 0), 0);
    EXPECT_EQ(FoundIds(), all);
    const TTreeNode *typeNode = c_->Trees.SearchTreeSetup.Root()->Children.front().get();
    ASSERT_TRUE(typeNode->Info != nullptr);
    EXPECT_EQ(Tab<QLabel>("SearchFoundCount")->text(), "6");
    EXPECT_TRUE(grid->IndexOf(FoundNode(0x201B2C), 1 + SearchCol::ID).data().toString().isEmpty());
    fcBtn->click();
    EXPECT_FALSE(fcBtn->isChecked());
    EXPECT_LT(c_->Trees.SearchTreeSetup.GetLevelByMask(0x08, 0), 0);

    // Add to project, device by device: each lands in the project tree, the search tree lets go.
    auto *add = Tab<QToolButton>("SearchTreeToolAddBtn");
    for (int32_t id : kBuilding) {
        const TTreeNode *n = FoundNode(id);
        ASSERT_NE(n, nullptr) << std::hex << id;
        view->setCurrentIndex(grid->IndexOf(n, 0));
        form_->RefreshTimerTimer();
        ASSERT_TRUE(add->isEnabled());
        add->click();
        ASSERT_TRUE(WaitFor([&] { return InProjectTree(id); }, kWaitHangGuardMs)) << std::hex << id;
        EXPECT_TRUE(Element(id)->IsInArray(ElementList::Real));
    }
    EXPECT_TRUE(WaitFor([&] { return FoundIds().isEmpty(); }, kWaitHangGuardMs));
    EXPECT_FALSE(TZRF8ProjectFile::GetMainProject()->iSaved);
}

// The road that lost the wall switch: searched in the example building, taken into the project
// from the search tab (a battery transmitter: never read, it answers no command), linked to a
// relay, saved and opened again. The window shows after the reopen what it showed before: the
// switch with its channel in the project tree and the relay's link naming it. A link whose
// transmitter is not in the project offers to add it, and the answer Yes adds it.
TEST_F(SearchTabTest, AWallSwitchFromTheSearchKeepsItsChannelAndLinksAcrossSaveAndReopen)
{
    const QString keys = program_.FilePath("radio.keys");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
    QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", keys.toStdString()});
    ASSERT_FALSE(sim_.TcpSetup().isEmpty()) << sim_.Printed();
    Open(sim_.TcpSetup());
    ShowSearchTab();
    auto *find = Tab<QPushButton>("SearchFindButton");
    auto *stop = Tab<QPushButton>("SearchStopButton");
    ASSERT_TRUE(WaitFor([&] { return find->isEnabled(); }, kWaitHangGuardMs));
    find->click();
    const QStringList direct = {"140020", "201B2C", "222D3E", "BF1234", "E00040"};
    ASSERT_TRUE(WaitFor([&] { return FoundIds() == direct; }, kWaitHangGuardMs)) << FoundIds().join(' ').toStdString();
    stop->click();
    ASSERT_TRUE(WaitFor([&] { return find->isVisible(); }, kWaitHangGuardMs));

    // The switch as the search made it: one channel, as its type has.
    constexpr int32_t kSwitch = 0xBF1234, kRelay = 0x201B2C;
    ASSERT_NE(Element(kSwitch), nullptr);
    EXPECT_EQ(Element(kSwitch)->ObjNum, 1);
    QTreeView *view = form_->SearchTab()->TreeView();
    TSearchGridModel *grid = form_->SearchTab()->GridModel();
    auto *add = Tab<QToolButton>("SearchTreeToolAddBtn");
    for (int32_t id : {kSwitch, kRelay}) {
        const TTreeNode *n = FoundNode(id);
        ASSERT_NE(n, nullptr) << std::hex << id;
        view->setCurrentIndex(grid->IndexOf(n, 0));
        form_->RefreshTimerTimer();
        ASSERT_TRUE(add->isEnabled());
        add->click();
        ASSERT_TRUE(WaitFor([&] { return InProjectTree(id); }, kWaitHangGuardMs)) << std::hex << id;
    }
    TZRF8Element *sw = Element(kSwitch);
    TZRF8Element *relay = Element(kRelay);
    ASSERT_TRUE(sw && relay);
    // The relay is read as it joins; the switch, a transmitter, is not.
    ASSERT_TRUE(WaitFor(
        [&] {
            return relay->MemTx.State == MemState::Read && relay->MemOBJName.State == MemState::Read &&
                   !k_->Engine().GetLastPrvek();
        },
        60000));
    EXPECT_NE(sw->MemBase.State, MemState::Read);
    ASSERT_NE(sw->Objects, nullptr);
    EXPECT_EQ(sw->NastavNazev(-1, QStringLiteral("Door switch")) >= 0, true);

    // A link of the switch's channel to the relay's first output.
    TZRF8TxRec *link = relay->NewTxRec(16, kSwitch);
    ASSERT_NE(link, nullptr);
    sw->ZapisSnimacData(sw->Objects, link);
    link->SetRecData(3, link->GetRecData(3, 0xFF) | 0x80);
    link->SetRecData(7, 0x01);
    link->State = TXREC_EDIT;
    relay->MemTx.State = MemState::Changed;
    TZRF8ProjectFile::SendMessageDataChange(relay);
    auto linkSender = [&] {
        TZRF8Element *r = Element(kRelay);
        for (TZRF8TxRec *t = r ? r->PrvniTx : nullptr; t; t = t->Dalsi)
            if (t->GetID() == kSwitch && t->State != TXREC_DELE) {
                TZRF8TxRecDisplay d(t, nullptr);
                return d.InDevName;
            }
        return QStringLiteral("no link");
    };
    EXPECT_EQ(linkSender(), "Door switch");
    // The project tree as the window shows it, each node with its branch.
    auto projectTree = [&] {
        c_->TickCount = 10000;
        form_->RefreshTimerTimer();
        QStringList texts;
        for (const TTreeNode *n : c_->Trees.ProjectTreeSetup.NodesInOrder()) {
            QString path = n->Text;
            for (const TTreeNode *p = n->Parent; p && p->Parent; p = p->Parent)
                path = p->Text + " > " + path;
            texts << path;
        }
        return texts;
    };
    const QStringList before = projectTree();
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const QString &t) { return t.contains("Door switch"); }))
        << before.join(" | ").toStdString();

    // Save, and open the file again.
    const QString file = program_.FilePath("found.k5c");
    dialogs_.Files.push_back(file);
    form_->findChild<QAction *>("ToolSave")->trigger();
    ASSERT_TRUE(QFile::exists(file));
    const size_t promptsBefore = prompt_.Calls().size();
    ASSERT_EQ(c_->ProjectOpen(file, false, false), 1);
    EXPECT_EQ(prompt_.Calls().size(), promptsBefore) << "nothing to tell about the switch";
    sw = Element(kSwitch);
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->IsInArray(ElementList::Real));
    EXPECT_EQ(sw->ObjNum, 1);
    ASSERT_NE(sw->Objects, nullptr);
    EXPECT_EQ(projectTree().join(" | ").toStdString(), before.join(" | ").toStdString());
    EXPECT_TRUE(InProjectTree(kSwitch));
    EXPECT_EQ(linkSender(), "Door switch");

    // Taken out of the project, the switch leaves its link without a sender; editing the link
    // offers to add it, and Yes brings it back with its channel.
    c_->Popup.ElementRemoveFromProject(sw, true);
    ASSERT_EQ(sw, nullptr);
    EXPECT_EQ(linkSender(), "?");
    relay = Element(kRelay);
    TZRF8TxRec *orphan = nullptr;
    for (TZRF8TxRec *t = relay->PrvniTx; t; t = t->Dalsi)
        if (t->GetID() == kSwitch)
            orphan = t;
    ASSERT_NE(orphan, nullptr);
    prompt_.Queue(TPromptAnswer::Yes);
    form_->LinksTab()->Actions().VazbyAkce(Vazby::Edit, nullptr, orphan, relay->Objects);
    ASSERT_NE(Element(kSwitch), nullptr);
    EXPECT_TRUE(Element(kSwitch)->IsInArray(ElementList::Real));
    EXPECT_NE(linkSender(), "?");
    EXPECT_TRUE(WaitFor([&] { return InProjectTree(kSwitch); }, kWaitHangGuardMs));
}

TEST_F(SearchTabTest, ManualIdAndClearAndListenButton)
{
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty"});
    Open(sim_.TcpSetup());
    AppSetup.DbgFcnEn = DBGFCN_ADD_ID | DBGFCN_LISTEN_ALL;
    ShowSearchTab();
    form_->RefreshTimerTimer();
    auto *addId = Tab<QPushButton>("SearchAddIDButton");
    ASSERT_TRUE(addId->isVisible());
    // A wrong answer, the unchanged default and a cancel add nothing; a good one is found.
    dialogs_.Answers = {"40123", "??????"};
    addId->click();
    addId->click();
    addId->click();
    EXPECT_TRUE(FoundIds().isEmpty());
    ASSERT_EQ(dialogs_.Queries.size(), 3u);
    EXPECT_EQ(dialogs_.Queries[0].offered, "??????");
    dialogs_.Answers = {"401234"};
    addId->click();
    EXPECT_EQ(FoundIds(), QStringList{"401234"});
    form_->RefreshTimerTimer();
    EXPECT_EQ(Tab<QLabel>("SearchFoundCount")->text(), "1");

    // Clear frees the found device; the tree is empty and nothing dangles.
    auto *clean = Tab<QToolButton>("SearchTreeToolCleanBtn");
    ASSERT_TRUE(clean->isEnabled());
    clean->click();
    EXPECT_TRUE(FoundIds().isEmpty());
    EXPECT_EQ(Element(0x401234), nullptr);
    form_->RefreshTimerTimer();
    EXPECT_FALSE(clean->isEnabled());

    // Listen, with listen-all ticked; pressing it again switches both off.
    auto *listen = Tab<QPushButton>("SearchListenButton");
    Tab<QCheckBox>("SearchListenAllCheckBox")->setChecked(true);
    listen->click();
    EXPECT_TRUE(k_->Sniffer().SearchListenMode);
    EXPECT_TRUE(k_->Sniffer().SearchListenAll);
    EXPECT_EQ(listen->text(), LngText("SearchTab/ListenStop"));
    listen->click();
    EXPECT_FALSE(k_->Sniffer().SearchListenMode);
    EXPECT_FALSE(k_->Sniffer().SearchListenAll);
}

TEST_F(SearchTabTest, ListeningWindowFillsAndItsRowDraggedOntoTheProjectTreeJoinsTheProject)
{
    sim::SimOptions o;
    o.tcp = false;
    inproc_ = std::make_unique<sim::SimTransceiver>(o);
    std::string error;
    ASSERT_TRUE(inproc_->Start(&error)) << error;
    air_ = std::make_unique<sim::SimAir>(*inproc_);
    sim::Building building;
    ASSERT_TRUE(sim::LoadBuilding(FENDRAL_SOURCE_DIR "/tests/sim/building.xml", building, &error)) << error;
    sim::Populate(*air_, building);
    Open(QString::fromStdString(inproc_->ComSetupString()));
    // Telegrams on air reach the program once the transceiver is in sniffer mode.
    ASSERT_TRUE(WaitFor([&] { return k_->Kom().IsSnifferMode() == 'T'; }, kWaitHangGuardMs));

    // Opened to take new devices: the message layer listens.
    TIdentForm *ident = form_->ShowIdentForm(nullptr, 0x40);
    ASSERT_NE(ident, nullptr);
    EXPECT_TRUE(ident->isVisible());
    EXPECT_EQ(ident->Table().FilterTab, IdentFilter::New);
    EXPECT_TRUE(k_->Sniffer().SearchListenMode);
    // A second call brings up the same window.
    EXPECT_EQ(form_->ShowIdentForm(nullptr, 0), ident);

    // The wall button identifies itself: heard, made a found device, shown in row 1.
    sim::OwnTelegram t;
    t.msgType = 1;
    t.identify = true;
    t.data = {0x10, 0x01};
    // The communication log is switched on (its page's button), so what is heard is logged too.
    form_->CommLogTab()->findChild<QPushButton *>("LogButton")->click();
    ASSERT_TRUE(k_->LogEnabled);
    air_->Device(0xBF1234)->SendOwn(t);
    ASSERT_TRUE(WaitFor([&] { return ident->Model()->rowCount() == 1; }, kWaitHangGuardMs));
    const QModelIndex idCell = ident->Model()->index(0, TIdentGridModel::ColID);
    EXPECT_EQ(idCell.data().toString().trimmed(), "BF1234");
    EXPECT_EQ(ident->Model()->index(0, TIdentGridModel::ColName).data().toString().trimmed(), "[BF1234]");
    // The communication log page shows what was heard while listening: the switch's own telegram.
    {
        const TCommLogModel &log = form_->CommLogTab()->Model();
        EXPECT_TRUE(WaitFor(
            [&] {
                for (int r = 0; r < log.rowCount(); ++r)
                    if (const TZRF8Message *m = log.MessageAt(r); m && m->DevID == 0xBF1234u)
                        return true;
                return false;
            },
            kWaitHangGuardMs));
    }
    ASSERT_NE(Element(0xBF1234), nullptr);
    EXPECT_FALSE(Element(0xBF1234)->IsInArray(ElementList::Project));

    // The row dragged onto the project tree: the drag carries the heard device's ID.
    ident->Grid()->selectRow(0);
    std::unique_ptr<QMimeData> mime(ident->Model()->mimeData({idCell}));
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat(kHeardDeviceMime));
    QWidget *target = form_->TreeView(0)->viewport();
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(Element(0xBF1234)->IsInArray(ElementList::Real));
    EXPECT_TRUE(WaitFor([&] { return InProjectTree(0xBF1234); }, kWaitHangGuardMs));
    // Once in the project, the heard row goes (the erase option is on by default).
    EXPECT_TRUE(WaitFor([&] { return ident->Model()->rowCount() == 0; }, kWaitHangGuardMs));

    // A transmitter of the project dropped on the window joins its table whatever the filter.
    ident->ApplyOptions(0x10);
    EXPECT_EQ(ident->Table().FilterTab, IdentFilter::None);
    TZRF8Object *channel = Element(0xBF1234)->Objects;
    ASSERT_NE(channel, nullptr);
    EXPECT_GE(ident->ObjectDropped(channel), 0);
    ASSERT_EQ(ident->Model()->rowCount(), 1);
    EXPECT_EQ(ident->Model()->index(0, TIdentGridModel::ColState).data().toString(), "");
    // Its row selects the device in the project tree.
    ident->Grid()->selectRow(0);
    form_->TreeView(0)->setCurrentIndex(QModelIndex());
    auto *toTree = ident->findChild<QPushButton *>("IdentInfoLeftButton");
    ASSERT_TRUE(WaitFor([&] { return toTree->isEnabled(); }, kWaitHangGuardMs));
    toTree->click();
    const TTreeNode *selected = form_->TreeModel(0)->Node(form_->TreeView(0)->currentIndex());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(TEIOClass::asTZRF8Element(selected->Data, true), Element(0xBF1234));

    // Another drag format is left to the tree.
    QMimeData other;
    other.setText("BF1234");
    QDragEnterEvent foreign(at.toPoint(), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &foreign);
    EXPECT_FALSE(foreign.isAccepted());

    // Every text of the window comes from the language file.
    QStringList texts = {ident->windowTitle()};
    for (const QAbstractButton *b : ident->findChildren<QAbstractButton *>())
        texts << b->text() << b->toolTip();
    for (const QLabel *l : ident->findChildren<QLabel *>())
        texts << l->text();
    for (const QAction *a : ident->findChildren<QAction *>())
        texts << a->text();
    for (int c = 0; c < TIdentGridModel::ColCount; ++c)
        texts << ident->Model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains("???")) << text.toStdString();

    // Closing stops listening.
    ident->close();
    EXPECT_TRUE(WaitFor([&] { return form_->IdentForm() == nullptr; }, kWaitHangGuardMs));
    EXPECT_FALSE(k_->Sniffer().SearchListenMode);
}

// Listening that hears only devices the project holds lists nothing ("Found: 0"), and the tab
// says why: the devices heard are named as already in the project. A new listening starts the
// account again.
TEST_F(SearchTabTest, ListenHearingOnlyProjectDevicesSaysTheyAreAlreadyInTheProject)
{
    sim::SimOptions o;
    o.tcp = false;
    inproc_ = std::make_unique<sim::SimTransceiver>(o);
    std::string error;
    ASSERT_TRUE(inproc_->Start(&error)) << error;
    air_ = std::make_unique<sim::SimAir>(*inproc_);
    sim::Building building;
    ASSERT_TRUE(sim::LoadBuilding(FENDRAL_SOURCE_DIR "/tests/sim/building.xml", building, &error)) << error;
    sim::Populate(*air_, building);
    Open(QString::fromStdString(inproc_->ComSetupString()));
    ASSERT_TRUE(WaitFor([&] { return k_->Kom().IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
    // The wall button is a device of the project.
    TZRF8Element *button = k_->Engine().NewIDProcess(nullptr, 0xBF1234, 0, nullptr, -1);
    ASSERT_NE(button, nullptr);
    button->ArrayIdent = ElementList::Real;
    TZRF8ProjectFile::SendMessageDataChange(button);
    ShowSearchTab();
    form_->RefreshTimerTimer();
    auto *note = Tab<QLabel>("SearchInProjectLabel");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());

    Tab<QPushButton>("SearchListenButton")->click();
    ASSERT_TRUE(k_->Sniffer().SearchListenMode);
    sim::OwnTelegram t;
    t.msgType = 1;
    t.identify = true;
    t.data = {0x10, 0x01};
    air_->Device(0xBF1234)->SendOwn(t);
    ASSERT_TRUE(WaitFor(
        [&] {
            form_->RefreshTimerTimer();
            return note->isVisible();
        },
        kWaitHangGuardMs));
    EXPECT_TRUE(FoundIds().isEmpty());
    EXPECT_EQ(Tab<QLabel>("SearchFoundCount")->text(), "0");
    EXPECT_EQ(note->text(), LngText("SearchTab/InProject").arg("BF1234"));
    EXPECT_TRUE(button->IsInArray(ElementList::Project));

    // Stopped and started again: nothing heard yet, nothing told.
    Tab<QPushButton>("SearchListenButton")->click();
    Tab<QPushButton>("SearchListenButton")->click();
    form_->RefreshTimerTimer();
    EXPECT_FALSE(note->isVisible());
}
