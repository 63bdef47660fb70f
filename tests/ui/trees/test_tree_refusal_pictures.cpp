// The project tree's picture of a device that refused a read or a write, on the program's own
// road: the main window as the start-up makes it, connected to the simulated building, whose relay
// can refuse the reads of its names memory or hold it read only, refuse a link record, a link's
// deletion, a state command or a priority. Whatever road read or wrote the relay (the search tab's
// add, Ctrl+R, the popup's Read, Read all, Write changes), the tree shows the refusal until the
// relay is read or written again with its acceptance, never "read, in order" over it; the read-back
// the engine makes of a refused write is part of that write. The reason stands beside the picture
// (the row's tip, the info grid's note) for as long as the picture does.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/actuators/RelaySetupModel.h"
#include "model/AppSetup.h"
#include "model/DeviceRefusals.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/DeviceWork.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "search/SearchGrid.h"
#include "search/ui/SearchTab.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/InfoGrid.h"
#include "trees/ui/TreePictures.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int32_t kRelay = 0x201B2C;

class TreeRefusalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        sim::SimOptions o;
        o.tcp = false;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*sim_);
        sim::Building building;
        ASSERT_TRUE(sim::LoadBuilding(FENDRAL_SOURCE_DIR "/tests/sim/building.xml", building, &error)) << error;
        sim::Populate(*air_, building);

        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
        k_ = std::make_unique<TAppKernels>();
        k_->StartTimers();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        form_ = std::make_unique<TMainForm>(*k_, *c_);
        form_->Start({});
        c_->TickCount = 20; // the start's new project at the first tick
        form_->resize(1300, 700);
        form_->show();
        k_->Kom().SetSetupString(QString::fromStdString(sim_->ComSetupString()));
        form_->findChild<QAction *>("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return c_->Connected() && k_->Kom().IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
    }
    void TearDown() override
    {
        form_.reset();
        c_.reset();
        k_.reset();
        air_.reset();
        if (sim_)
            sim_->Stop();
        sim_.reset();
        SetPrompt(nullptr);
        AppSetup.Language = 0;
    }

    sim::SimSessionDevice &Sim(int32_t id)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(air_->Device(uint32_t(id)));
        EXPECT_NE(d, nullptr);
        return *d;
    }
    static TZRF8Element *Element(int32_t id)
    {
        TZRF8Elements *list = ProjectElements();
        return list ? list->SearchElementID(id, ElementList::All, true) : nullptr;
    }
    // The project tree's row of a device or channel item.
    QModelIndex Row(const TEIOClass *item) const
    {
        for (const TTreeNode *n : c_->Trees.ProjectTreeSetup.NodesInOrder())
            if (!n->Info && n->Data == item)
                return form_->TreeModel(0)->IndexOf(n);
        return {};
    }
    // The state picture the project tree shows on the row (after the window's refresh), checked
    // against the icon it draws.
    int32_t Picture(const TEIOClass *item)
    {
        form_->RefreshTimerTimer();
        const QModelIndex row = Row(item);
        if (!row.isValid())
            return -100;
        const int32_t state = row.data(TTreeModel::StateRole).toInt();
        const auto icon = row.data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(icon.cacheKey(), TreePicture(row.data(TTreeModel::ImageRole).toInt(), state).cacheKey());
        return state;
    }
    // The project tree's tip of the row and the info grid's note beside it (after the window's
    // refresh).
    QString Tip(const TEIOClass *item)
    {
        form_->TreeView(0)->scrollTo(Row(item)); // its branches open: the row is shown
        form_->RefreshTimerTimer();
        return Row(item).data(Qt::ToolTipRole).toString();
    }
    QString Note(const TEIOClass *item)
    {
        form_->TreeView(0)->scrollTo(Row(item));
        form_->RefreshTimerTimer();
        return Row(item).siblingAtColumn(1 + InfoCol::Note).data().toString();
    }
    // The tip of the row shown over the window, and the screen saved (with FENDRAL_SCREENSHOTS set,
    // on a real display).
    void SaveTipShot(const TEIOClass *item, const char *file)
    {
        if (qEnvironmentVariable("FENDRAL_SCREENSHOTS").isEmpty() || !QGuiApplication::primaryScreen())
            return;
        QTreeView *view = form_->TreeView(0);
        const QRect r = view->visualRect(Row(item));
        QToolTip::showText(view->viewport()->mapToGlobal(r.center()), Tip(item), view);
        QApplication::processEvents();
        QTest::qWait(200);
        const QRect at = form_->frameGeometry();
        EXPECT_TRUE(QGuiApplication::primaryScreen()
                        ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                        .save(qEnvironmentVariable("FENDRAL_SCREENSHOTS") + QLatin1Char('/') + QLatin1String(file)));
        QToolTip::hideText();
    }
    // The engine has let the device go and none of its memories waits to be read or written.
    bool Done(const TZRF8Element *e) const
    {
        if (k_->Engine().GetLastPrvek() || k_->ReadAllRunning() || k_->WriteRunning())
            return false;
        for (int32_t m = 0; m < MemID::DiagLog; ++m)
            if (const TZRF8Mem *mem = e->GetMemP(m);
                mem && (mem->State & (MemState::ReadRequested | MemState::Reading | MemState::ToWrite |
                                      MemState::Write | MemState::Writing)))
                return false;
        return true;
    }
    // Runs a road on the relay until it is done (and until, besides, the road's own end came);
    // what the prompt told meanwhile.
    QString Run(const std::function<void()> &road, const std::function<bool()> &ended = {})
    {
        prompt_.Clear();
        road();
        EXPECT_TRUE(WaitFor([&] { return (!ended || ended()) && Done(Element(kRelay)); }, kWaitHangGuardMs));
        QStringList texts;
        for (const TScriptedPrompt::Call &call : prompt_.Calls())
            texts << call.text;
        prompt_.Clear();
        return texts.join(QStringLiteral(" | "));
    }
    // The search tab finds the building; its add takes the relay into the project.
    void AddFromSearch()
    {
        auto *pages = form_->findChild<QTabWidget *>("MiddlePageControl");
        pages->setCurrentWidget(form_->SearchTab());
        auto *find = form_->SearchTab()->findChild<QPushButton *>("SearchFindButton");
        ASSERT_TRUE(WaitFor([&] { return find->isEnabled(); }, kWaitHangGuardMs));
        find->click();
        const TTreeNode *found = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const TTreeNode *n : c_->Trees.SearchTreeSetup.NodesInOrder())
                    if (!n->Info && n->Data && n->Data->EIOCode == EIOKind::Element &&
                        static_cast<TZRF8Element *>(n->Data)->ID == kRelay)
                        found = n;
                return found != nullptr;
            },
            kWaitHangGuardMs));
        form_->SearchTab()->findChild<QPushButton *>("SearchStopButton")->click();
        ASSERT_TRUE(WaitFor([&] { return find->isVisible(); }, kWaitHangGuardMs));
        form_->SearchTab()->TreeView()->setCurrentIndex(form_->SearchTab()->GridModel()->IndexOf(found, 0));
        form_->RefreshTimerTimer();
        auto *add = form_->SearchTab()->findChild<QToolButton *>("SearchTreeToolAddBtn");
        ASSERT_TRUE(add->isEnabled());
        add->click();
        ASSERT_TRUE(WaitFor([&] { return Element(kRelay) && Row(Element(kRelay)).isValid(); }, kWaitHangGuardMs));
        pages->setCurrentIndex(0);
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
};

} // namespace

TEST_F(TreeRefusalTest, ARefusedReadOrWriteShowsInTheTreeUntilTheDeviceAcceptsItAgain)
{
    constexpr int32_t kRead = 2, kRefused = kRefusedStateImage;
    sim::SimSessionDevice &d = Sim(kRelay);
    const sim::Bytes names = d.MemoryImage(3);

    // The search's add reads the relay, which refuses the reads of its names.
    d.SetMemoryReadRefusal(3, 0xB0);
    AddFromSearch();
    TZRF8Element *relay = Element(kRelay);
    ASSERT_TRUE(WaitFor([&] { return Done(relay) && relay->MemBase.State == MemState::Read; }, kWaitHangGuardMs));
    EXPECT_EQ(relay->MemOBJName.State, MemState::None);
    EXPECT_EQ(Picture(relay), kRefused);
    SaveShot(*form_, "tree-refused-read.png");

    QTreeView *view = form_->TreeView(0);
    const auto readRelay = [&] {
        QApplication::setActiveWindow(form_.get());
        view->setCurrentIndex(Row(relay));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    };
    const auto popupRead = [&] {
        c_->Popup.PopupElement = relay;
        c_->Popup.PopupObject = nullptr;
        EXPECT_TRUE(c_->Popup.Run(TPopupItem::TreePopupReadAll));
    };
    const auto readAll = [&] {
        prompt_.Queue(TPromptAnswer::Yes);
        EXPECT_GT(c_->ReadAll(), 0);
    };
    const QString notRead = QStringLiteral("Read all: 0 of 1 device read.\nNot read:\nKuchyň (201B2C): memory 3: the "
                                           "device does not support the command");

    struct Case {
        const char *name;
        uint8_t refusal;
        std::function<void()> road;
        int32_t picture;
        QString told; // the end of what the road told, where it tells
    };
    const Case cases[] = {
        {"Ctrl+R, answered", 0, readRelay, kRead, {}},
        {"Ctrl+R, refused", 0xB0, readRelay, kRefused, {}},
        {"the popup's Read, answered", 0, popupRead, kRead, {}},
        {"the popup's Read, refused", 0xB0, popupRead, kRefused, {}},
        {"Read all, answered", 0, readAll, kRead, QStringLiteral("Read all: 1 of 1 device read.")},
        {"Read all, refused", 0xB0, readAll, kRefused, notRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        d.SetMemoryReadRefusal(3, c.refusal);
        const QString told = Run(c.road);
        EXPECT_TRUE(told.endsWith(c.told)) << told.toStdString();
        EXPECT_EQ(Picture(relay), c.picture);
        // The channels were read: they keep their own picture.
        EXPECT_EQ(Picture(relay->ObjectOfIndex(0)), kRead);
    }

    // A write the relay refuses (its names held read only) is read back: still refused, until
    // a write it takes.
    d.SetMemoryReadRefusal(3, 0);
    Run(readRelay);
    ASSERT_EQ(Picture(relay), kRead);
    d.SetMemory(3, names, 3, true);
    ASSERT_GE(relay->NastavNazev(-1, QStringLiteral("Spíž")), 0);
    relay->MemOBJName.State = MemState::Changed;
    EXPECT_TRUE(Run([&] { c_->WriteChanges(); }).contains(QStringLiteral("memory 3 is read only")));
    EXPECT_EQ(relay->MemOBJName.State, MemState::Read);
    EXPECT_EQ(Picture(relay), kRefused);
    d.SetMemory(3, names, 3, false);
    ASSERT_GE(relay->NastavNazev(-1, QStringLiteral("Spíž")), 0);
    relay->MemOBJName.State = MemState::Changed;
    EXPECT_TRUE(Run([&] { c_->WriteChanges(); }).contains(QStringLiteral("1 of 1 device written")));
    EXPECT_EQ(Picture(relay), kRead);

    // A channel whose configuration the relay holds read only: the channel and its device.
    sim::SimObject o = d.Object(1);
    o.configReadOnly = true;
    d.SetObject(1, o);
    relay->ObjectOfIndex(1)->MemConfig[1] ^= 0x01;
    relay->ObjectOfIndex(1)->MemConfigState = MemState::Changed;
    EXPECT_TRUE(Run([&] { c_->WriteChanges(); }).contains(QStringLiteral("channel 2 is read only")));
    EXPECT_EQ(Picture(relay), kRefused);
    EXPECT_EQ(Picture(relay->ObjectOfIndex(0)), kRead);
    EXPECT_EQ(Picture(relay->ObjectOfIndex(1)), kRefused);
    view->expand(Row(relay));
    view->clearSelection();
    SaveShot(*form_, "tree-refused-channel.png");
}

// A link record or a link's deletion that the relay refuses. Once every record has the device's
// answer the engine reads the link table back, to show it as the device holds it: that read is
// part of the refused write, and the tree keeps the refusal over it, with its reason in the row's
// tip and the info grid's note, until the table is next read with the relay's acceptance.
TEST_F(TreeRefusalTest, ARefusedLinkRecordOrDeletionStaysRefusedOverTheTablesReadBack)
{
    constexpr int32_t kRead = 2, kRefused = kRefusedStateImage;
    constexpr int32_t kButton = 0xBF1234;
    sim::SimSessionDevice &d = Sim(kRelay);
    const sim::Bytes empty = d.MemoryImage(7);
    AddFromSearch();
    TZRF8Element *relay = Element(kRelay);
    ASSERT_TRUE(WaitFor([&] { return Done(relay) && relay->MemTx.State == MemState::Read; }, kWaitHangGuardMs));
    ASSERT_EQ(Picture(relay), kRead);
    const QString name = Row(relay).data().toString();
    ASSERT_EQ(Tip(relay).toStdString(), name.toStdString());
    QTreeView *view = form_->TreeView(0);
    const auto readRelay = [&] {
        QApplication::setActiveWindow(form_.get());
        view->setCurrentIndex(Row(relay));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    };
    // The table was read back: its state was asked after the last record's answer.
    const auto tableReadBack = [&] { return relay->MemTx.State == MemState::Read; };

    struct Case {
        const char *name;
        std::function<void()> refuse, edit, accept;
        QString refused; // the reason, as the write's report and the tip tell it
    };
    sim::Bytes held = empty;
    const sim::Bytes rec{0xBF, 0x12, 0x34, 0x81, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(rec.begin(), rec.end(), held.begin());
    const Case cases[] = {
        {"a new link, the link table held read only", [&] { d.SetMemory(7, empty, 3, true); },
         [&] { ASSERT_NE(relay->NewTxRec(16, kButton), nullptr); }, [&] { d.SetMemory(7, empty, 3, false); },
         QStringLiteral("the link from Wall switch, 1 button (BF1234) was not taken: the link table is read only (the "
                        "project now shows what "
                        "the device holds)")},
        {"a link deleted, its erasure refused",
         [&] {
             d.SetMemory(7, held);
             Run(readRelay);
             ASSERT_EQ(Picture(relay), kRead);
             d.SetRecordEraseRefusal(7, 0xA0);
         },
         [&] {
             TZRF8TxRec *link = relay->GetTxRecByAddr(0, false, nullptr);
             ASSERT_NE(link, nullptr);
             ASSERT_EQ(relay->DeleteSens(link, false, false, true), 1);
         },
         [&] { d.SetRecordEraseRefusal(7, 0); },
         QStringLiteral("the deletion of the link from Wall switch, 1 button (BF1234) was not taken: the link table: "
                        "the address is invalid "
                        "(the project now shows what the device holds)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.refuse();
        c.edit();
        relay->MemTx.State = MemState::Changed;
        const QString told = Run([&] { c_->WriteChanges(); }, tableReadBack);
        EXPECT_TRUE(told.endsWith(c.refused)) << told.toStdString();
        EXPECT_EQ(Picture(relay), kRefused);
        EXPECT_EQ(Tip(relay).toStdString(), (name + QStringLiteral("\nNot written: ") + c.refused).toStdString());
        EXPECT_TRUE(Note(relay).endsWith(QStringLiteral("Not written: ") + c.refused)) << Note(relay).toStdString();
        // The channels were not refused anything.
        EXPECT_EQ(Picture(relay->ObjectOfIndex(0)), kRead);
        if (c.refused.startsWith(QStringLiteral("the link"))) {
            view->clearSelection();
            SaveTipShot(relay, "tree-refused-link-tip.png");
        }

        // The table read again with the relay's acceptance: the project shows what it holds.
        c.accept();
        Run(readRelay);
        EXPECT_EQ(Picture(relay), kRead);
        EXPECT_EQ(Tip(relay).toStdString(), name.toStdString());
        EXPECT_FALSE(Note(relay).contains(QStringLiteral("Not written"))) << Note(relay).toStdString();
    }
}

// A state command to a channel that the relay refuses: the engine reads the channel's state back
// after it, and that read is part of the refused command; the channel stays refused until its
// state is next read. A priority set that the relay refuses leaves the project without a priority
// for the channel, which Read all does not read: the channel stays refused after "Read all: 1 of 1
// device read", its reason beside the picture, until the priority is read with the relay's answer.
TEST_F(TreeRefusalTest, ARefusedStateCommandOrPriorityStaysRefusedUntilItsReadIsAnswered)
{
    constexpr int32_t kRead = 2, kRefused = kRefusedStateImage;
    sim::SimSessionDevice &d = Sim(kRelay);
    AddFromSearch();
    TZRF8Element *relay = Element(kRelay);
    ASSERT_TRUE(WaitFor([&] { return Done(relay) && relay->MemBase.State == MemState::Read; }, kWaitHangGuardMs));
    TZRF8Object *channel = relay->ObjectOfIndex(0);
    ASSERT_EQ(Picture(channel), kRead);
    const QString name = Row(channel).data().toString();
    QTreeView *view = form_->TreeView(0);
    view->expand(Row(relay));
    // The channel has a priority, 3.
    sim::SimObject plain = d.Object(0);
    plain.priority = 3;
    d.SetObject(0, plain);
    const auto refused = [&](const uint64_t mark) {
        return [relay, mark] { return !DeviceRefusalsSince(*relay, mark, true).empty(); };
    };

    // The output switched on in the relay's setup window; the relay refuses the command.
    sim::SimObject refusing = plain;
    refusing.stateRefusal = MemReply::NotSupported;
    d.SetObject(0, refusing);
    uint64_t mark = DeviceRefusalMark();
    TRelaySetupModel setup(relay, true, 0);
    Run([&] { setup.SwitchOutput(0, true); }, refused(mark));
    // The state was read back from the relay.
    EXPECT_EQ(channel->MemStateState, MemState::Read);
    EXPECT_EQ(Picture(channel), kRefused);
    EXPECT_EQ(Picture(relay), kRefused);
    EXPECT_EQ(Tip(channel).toStdString(),
              (name + QStringLiteral("\nNot written: the state of channel 1: the device does not support "
                                     "the command (the project now shows what the device holds)"))
                  .toStdString());
    // Read again, answered.
    d.SetObject(0, plain);
    Run([&] {
        c_->Popup.PopupElement = relay;
        c_->Popup.PopupObject = nullptr;
        EXPECT_TRUE(c_->Popup.Run(TPopupItem::TreePopupReadAll));
    });
    EXPECT_EQ(Picture(channel), kRead);
    EXPECT_EQ(Picture(relay), kRead);
    EXPECT_EQ(Tip(channel).toStdString(), name.toStdString());

    // A priority level set, which the relay holds read only.
    refusing = plain;
    refusing.priorityRefusal = MemReply::ReadOnly;
    d.SetObject(0, refusing);
    const QString noPriority =
        QStringLiteral("the priority of channel 1 is read only (the project now shows no priority for the channel)");
    mark = DeviceRefusalMark();
    channel->Priority = 0x2005FF03;
    EXPECT_TRUE(Run([&] { c_->WriteChanges(); }, refused(mark)).endsWith(noPriority));
    EXPECT_EQ(channel->Priority, 0xFFFFu);
    EXPECT_EQ(Picture(channel), kRefused);
    // Read all reads the relay; the priority the project no longer holds is not read.
    d.SetObject(0, plain);
    EXPECT_EQ(Run([&] {
                  prompt_.Queue(TPromptAnswer::Yes);
                  EXPECT_GT(c_->ReadAll(), 0);
              }).section(QStringLiteral(" | "), -1),
              QStringLiteral("Read all: 1 of 1 device read."));
    EXPECT_EQ(Picture(channel), kRefused);
    EXPECT_EQ(Tip(channel).toStdString(), (name + QStringLiteral("\nNot written: ") + noPriority).toStdString());
    EXPECT_EQ(Tip(relay).toStdString(),
              (Row(relay).data().toString() + QStringLiteral("\nNot written: ") + noPriority).toStdString());
    EXPECT_TRUE(Note(channel).endsWith(QStringLiteral("Not written: ") + noPriority)) << Note(channel).toStdString();
    view->clearSelection();
    SaveTipShot(channel, "tree-refused-priority-tip.png");
    if (!qEnvironmentVariable("FENDRAL_SCREENSHOTS").isEmpty()) {
        // The trees drawn again in Czech, as after a change of language.
        LngLoad(LNG_CODE_CZ, DefaultLngFolders());
        form_->LngApplyTexts();
        relay->ZmenaZobrazeni = true;
        c_->Trees.ViewRefresh();
        SaveTipShot(channel, "tree-refused-priority-tip-cz.png");
        LngLoad(LNG_CODE_EN, DefaultLngFolders());
        form_->LngApplyTexts();
    }

    // The priority read as the priority window reads it, answered.
    Run(
        [&] {
            channel->Priority = (channel->Priority & 0xFFFFFF) | 0x01000000u;
            DeviceWork::Left();
        },
        [&] { return (channel->Priority >> 24) == uint32_t(MemState::Read); });
    EXPECT_EQ(channel->Priority & 0xFF, 3u);
    EXPECT_EQ(Picture(channel), kRead);
    EXPECT_EQ(Picture(relay), kRead);
    EXPECT_EQ(Tip(channel).toStdString(), name.toStdString());
}
