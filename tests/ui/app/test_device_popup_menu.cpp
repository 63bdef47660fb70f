// The device popup of the main window's trees on the program's own road (TAppRun) against
// corvane-sim over TCP: a right click on a device of the project tree opens the menu, and its
// real actions read a device, write a changed name to it, remove it from the project, set a
// password on it through the password window and log in with that password after a wrong one
// was refused. Without a link the same menu offers reading disabled, and on a branch node only
// the branch commands.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppSetupModel.h"
#include "app/ui/AppRun.h"
#include "app/ui/DevicePopupMenu.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QMenu>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay2 = 0x201B2C;

// The password window as a person fills it: the one text in every field it shows.
class TPopupDialogs final : public TQueuedDialogs {
public:
    bool PassSetup(const TPassSetupRules &rules, TPassSetupFields &fields) override
    {
        ++asked;
        options = rules.Options;
        fields.Current = rules.CurrentVisible() ? typed : QString();
        fields.New = rules.NewVisible() ? typed : QString();
        fields.Repeat = rules.RepeatVisible() ? typed : QString();
        return rules.OkCheck(fields.Current, fields.New, fields.Repeat) == TPassOkCheck::Accept;
    }
    QString typed;
    int asked = 0;
    TPassOptions options = 0;
};

class DevicePopupMenuTest : public ::testing::Test {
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
        if (run_) {
            prompt_.Queue(TPromptAnswer::No); // the close may ask to save the project
            Form().close();
        }
        run_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
    }
    void Start()
    {
        run_ = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        Form().show();
        // The start's new project comes about two seconds after the start.
        ASSERT_TRUE(WaitFor([&] { return C().AutoOpenProjectFile.isEmpty(); }, 5000));
    }
    TMainForm &Form() { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }
    TAppKernels &K() { return run_->Kernels(); }
    QAction *Item(TPopupItem item) { return Form().TreePopupMenu()->Item(item); }

    // A device of the simulated building joins the project (as a found device does).
    TZRF8Element *AddDevice(int32_t id)
    {
        TZRF8Element *e = K().Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        TZRF8ProjectFile::SendMessageDataChange(e);
        return e;
    }
    // The project tree's index of the device (once the tree shows it).
    QModelIndex IndexOf(TZRF8Element *e)
    {
        TTreeNode *node = nullptr;
        if (WaitFor(
                [&] {
                    node = C().Trees.ProjectTreeSetup.SearchNodeByEIO(e, false);
                    return node != nullptr;
                },
                3000))
            return Form().TreeModel(0)->IndexOf(node);
        return {};
    }
    // A right click on the node, as the tree view reports it: the menu opens over the tree.
    void RightClick(const QModelIndex &index)
    {
        QTreeView *view = Form().TreeView(0);
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        emit view->customContextMenuRequested(view->visualRect(index).center());
        ASSERT_TRUE(Form().TreePopupMenu()->isVisible());
    }
    // Chooses an item of the open menu (as a click on it does) and lets the menu close.
    void Choose(TPopupItem item)
    {
        QAction *a = Item(item);
        ASSERT_TRUE(a->isVisible()) << PopupItemName(item);
        ASSERT_TRUE(a->isEnabled()) << PopupItemName(item);
        a->trigger();
        Form().TreePopupMenu()->close();
    }
    bool Idle() { return !K().Engine().GetLastPrvek(); }
    // The device's memories read completely and its session over.
    bool ReadDone(TZRF8Element *e)
    {
        return Idle() && e->MemBase.State == MemState::Read && e->MemOBJName.State == MemState::Read;
    }
    // "Read" of the device's popup: every memory is asked for at once, then read from the device.
    void ReadThroughMenu(TZRF8Element *e)
    {
        RightClick(IndexOf(e));
        Choose(TPopupItem::TreePopupReadAll);
        EXPECT_EQ(e->MemBase.State, MemState::ReadRequested);
        EXPECT_EQ(e->MemOBJName.State, MemState::ReadRequested);
        ASSERT_TRUE(WaitFor([&] { return ReadDone(e); }, 60000)) << int(e->CMDIState);
    }
    void Connect()
    {
        K().Kom().SetSetupString(sim_.TcpSetup());
        Form().findChild<QAction *>("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, 8000));
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TPopupDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
};

TEST_F(DevicePopupMenuTest, OfflineReadIsOfferedDisabledAndABranchOffersBranchCommands)
{
    Start();
    TZRF8Element *relay = AddDevice(kRelay2);
    ASSERT_NE(relay, nullptr);
    RightClick(IndexOf(relay));
    EXPECT_EQ(Item(TPopupItem::TreePopupReadAll)->text(), LngText("PopupMenu/Read") + "     (Ctrl+R)");
    EXPECT_TRUE(Item(TPopupItem::TreePopupReadAll)->isVisible());
    EXPECT_FALSE(Item(TPopupItem::TreePopupReadAll)->isEnabled()) << "no link";
    EXPECT_TRUE(Item(TPopupItem::TreePopupDeviceId)->text().startsWith("201B2C (dec. "));
    // The copy tools put the device's ID on the clipboard the window installed.
    Choose(TPopupItem::TreePopupCopyIDtoCbd);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "201B2C");

    // A layout with a device-group level above the devices: its branch offers the branch commands.
    C().Trees.ProjectTreeSetup.SetByHexMask(0x10000010);
    C().Trees.TreeSetupRefresh(C().Trees.ProjectTreeSetup);
    TTreeViewModel *m = Form().TreeModel(0);
    ASSERT_GT(m->rowCount(), 0);
    RightClick(m->index(0, 0));
    EXPECT_TRUE(Item(TPopupItem::TreePopupMultiRemove)->isVisible());
    EXPECT_TRUE(Item(TPopupItem::TreePopupMultiWriteDirect)->isVisible());
    EXPECT_FALSE(Item(TPopupItem::TreePopupCopy)->isVisible());
    EXPECT_EQ(Item(TPopupItem::TreePopupDeviceId)->text(), "1x");
    Form().TreePopupMenu()->close();
}

TEST_F(DevicePopupMenuTest, ReadWriteRemoveAndPasswordThroughTheMenuAgainstTheSimulator)
{
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", program_.FilePath("radio.keys").toStdString()});
    ASSERT_FALSE(sim_.TcpSetup().isEmpty()) << sim_.Printed();
    Start();
    Connect();

    // Read: the device's memories come from the simulated device.
    TZRF8Element *relay = AddDevice(kRelay2);
    ASSERT_NE(relay, nullptr);
    ReadThroughMenu(relay);
    EXPECT_EQ(relay->Nazev(-1, false), "Kuchyň");

    // Write: a new name goes to the device.
    relay->NastavNazev(-1, QStringLiteral("Pantry"));
    ASSERT_TRUE(relay->MemOBJName.State & MemState::Changed);
    RightClick(IndexOf(relay));
    Choose(TPopupItem::TreePopupWriteDirect);
    ASSERT_TRUE(WaitFor([&] { return Idle() && !(relay->MemOBJName.State & MemState::Changed); }, 60000));

    // Remove (with the user's yes), then the device joins anew: its name is read back from the
    // device, so the write reached it.
    prompt_.Queue(TPromptAnswer::Yes);
    RightClick(IndexOf(relay));
    Choose(TPopupItem::TreePopupRemove);
    EXPECT_EQ(K().Engine().HledejElementID(kRelay2), nullptr);
    relay = AddDevice(kRelay2);
    ASSERT_NE(relay, nullptr);
    ReadThroughMenu(relay);
    EXPECT_EQ(relay->Nazev(-1, false), "Pantry");

    // Password: created through the password window (new and repeat fields) and changed on the
    // device by the engine.
    dialogs_.typed = QStringLiteral("Pw4571");
    RightClick(IndexOf(relay));
    ASSERT_TRUE(Item(TPopupItem::TreePopupPassMenu)->isVisible());
    Choose(TPopupItem::TreePopupPassCreate);
    EXPECT_EQ(dialogs_.asked, 1);
    EXPECT_EQ(dialogs_.options, TPassOptions(poNewPass | poRepeatNewPass | poLabels));
    ASSERT_TRUE(WaitFor([&] { return Idle() && !relay->HesloRqSet; }, 60000));
    EXPECT_FALSE(relay->Heslo.isEmpty());

    // The project forgets it: the device refuses the login, the popup offers to enter it.
    relay->Heslo.clear();
    relay->HesloNew.clear();
    RightClick(IndexOf(relay));
    Choose(TPopupItem::TreePopupReadAll);
    ASSERT_TRUE(WaitFor([&] { return Idle() && relay->CMDIState == stCMDIBadPass; }, 60000)) << int(relay->CMDIState);
    RightClick(IndexOf(relay));
    EXPECT_TRUE(Item(TPopupItem::TreePopupCMDIState)->isVisible());
    EXPECT_FALSE(Item(TPopupItem::TreePopupCMDIState)->isEnabled());
    Choose(TPopupItem::TreePopupSetPass);
    EXPECT_EQ(dialogs_.options, TPassOptions(poCurrentPass));
    EXPECT_EQ(relay->CMDIState, stCMDIOff);

    // With the password entered the device logs in and is read.
    ReadThroughMenu(relay);
    EXPECT_EQ(relay->CMDIState, stCMDIOff);
}

} // namespace
