// The device popup of the main window's trees on the program's own road (TAppRun) against
// corvane-sim over TCP: a right click on a device of the project tree opens the menu, and its
// real actions read a device, write a changed name to it, remove it from the project, set a
// password on it through the password window and log in with that password after a wrong one
// was refused. Without a link the same menu offers reading disabled, and on a branch node only
// the branch commands. The keys the captions name work: Ctrl+R and Ctrl+W on the tree and in the
// open menu, Ctrl+F on the tree; Alt with a menu's marked letter and F10 open the main menus,
// whose items carry accelerators in both languages.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppSetupModel.h"
#include "app/ui/AppRun.h"
#include "app/ui/DevicePopupMenu.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/MenuText.h"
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
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QAbstractButton>
#include <QTest>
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
    void Start(const QString &language = QStringLiteral("EN"))
    {
        run_ = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=") + language}, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        Form().show();
        // The start's new project comes about two seconds after the start.
        ASSERT_TRUE(WaitFor([&] { return C().AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));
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
    // The end of a write as the program tells it (the popup's write of one device as the main
    // window's), once it is told; the prompt's record is cleared.
    QString WriteEnd()
    {
        QString report;
        EXPECT_TRUE(WaitFor(
            [&] {
                for (const TScriptedPrompt::Call &c : prompt_.Calls())
                    if (c.text.startsWith(QStringLiteral("Write changes:")))
                        report = c.text;
                return !report.isEmpty() && !K().WriteRunning();
            },
            kWaitHangGuardMs));
        prompt_.Clear();
        return report;
    }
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
        ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, kWaitHangGuardMs));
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
    EXPECT_EQ(StripMnemonic(Item(TPopupItem::TreePopupReadAll)->text()), LngText("PopupMenu/Read") + "     (Ctrl+R)");
    EXPECT_TRUE(Item(TPopupItem::TreePopupReadAll)->isVisible());
    EXPECT_FALSE(Item(TPopupItem::TreePopupReadAll)->isEnabled()) << "no link";
    EXPECT_TRUE(StripMnemonic(Item(TPopupItem::TreePopupDeviceId)->text()).startsWith("201B2C (dec. "));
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
    EXPECT_EQ(StripMnemonic(Item(TPopupItem::TreePopupDeviceId)->text()), "1x");
    Form().TreePopupMenu()->close();
}

// The popup from the keyboard: Shift+F10 opens it on the tree's current node as the Menu key
// does, and every shown item of the menu and of its submenus has a letter of its own there.
TEST_F(DevicePopupMenuTest, ShiftF10OpensThePopupWhoseItemsHaveLettersOfTheirOwn)
{
    Start();
    TZRF8Element *relay = AddDevice(kRelay2);
    ASSERT_NE(relay, nullptr);
    relay->NastavNazev(-1, QStringLiteral("Hall & stairs")); // an "&" of a name shows as it is
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    QTreeView *view = Form().TreeView(0);
    const QModelIndex at = IndexOf(relay);
    ASSERT_TRUE(at.isValid());
    view->setFocus();
    view->setCurrentIndex(at);
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return Form().TreePopupMenu()->isVisible(); }, kWaitHangGuardMs));
    EXPECT_TRUE(Item(TPopupItem::TreePopupSetup)->isVisible());
    auto checkLetters = [](QMenu *menu) {
        QString letters;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->text().isEmpty())
                continue;
            const QChar l = MnemonicOf(a->text());
            EXPECT_FALSE(l.isNull()) << a->text().toStdString() << " " << a->objectName().toStdString();
            EXPECT_FALSE(!l.isNull() && letters.contains(l)) << a->text().toStdString();
            letters += l;
        }
    };
    checkLetters(Form().TreePopupMenu());
    for (int i = 0; i < kPopupItemCount; ++i)
        if (QMenu *sub = Form().TreePopupMenu()->SubMenu(TPopupItem(i)); sub && Item(TPopupItem(i))->isVisible())
            checkLetters(sub);
    EXPECT_TRUE(StripMnemonic(Item(TPopupItem::TreePopupCopyNametoCbd)->text()).contains("Hall & stairs"))
        << Item(TPopupItem::TreePopupCopyNametoCbd)->text().toStdString();
    // The letter of the remove item chooses it (its question answered No: the device stays).
    QAction *remove = Item(TPopupItem::TreePopupRemove);
    ASSERT_TRUE(remove->isVisible());
    const QChar letter = MnemonicOf(remove->text());
    ASSERT_FALSE(letter.isNull());
    bool chosen = false;
    QObject::connect(remove, &QAction::triggered, [&] { chosen = true; });
    prompt_.Queue(TPromptAnswer::No);
    QTest::keyClick(Form().TreePopupMenu(), Qt::Key(letter.toUpper().unicode()));
    EXPECT_TRUE(WaitFor([&] { return chosen; }, kWaitHangGuardMs));
    EXPECT_FALSE(Form().TreePopupMenu()->isVisible());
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
    EXPECT_EQ(WriteEnd(), QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\nPantry (201B2C)"));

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

// "Read all" from the main window's tool bar replaces the unwritten changes of the devices it
// reads with what the devices hold: its question says how many devices hold such changes, and
// says nothing of them when none does.
TEST_F(DevicePopupMenuTest, ReadAllsQuestionCountsTheUnwrittenChangesItReplaces)
{
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", program_.FilePath("radio.keys").toStdString()});
    ASSERT_FALSE(sim_.TcpSetup().isEmpty()) << sim_.Printed();
    Start();
    Connect();
    TZRF8Element *relay = AddDevice(kRelay2);
    ASSERT_NE(relay, nullptr);
    ReadThroughMenu(relay);
    ASSERT_EQ(relay->Nazev(-1, false), "Kuchyň");
    QAction *readAll = Form().findChild<QAction *>("ToolRead");
    ASSERT_TRUE(readAll && readAll->isEnabled());
    const QString plain = QStringLiteral("Read the configuration of all devices of the project?");
    auto asked = [&] {
        EXPECT_EQ(prompt_.Calls().size(), 1u);
        return prompt_.Calls().empty() ? QString() : prompt_.Calls()[0].text;
    };

    // Nothing unwritten: the question as it was.
    prompt_.Clear();
    prompt_.Queue(TPromptAnswer::Cancel);
    readAll->trigger();
    EXPECT_EQ(asked(), plain);

    // A new name not yet written: the question counts the device, and Cancel keeps the name.
    relay->NastavNazev(-1, QStringLiteral("Pantry"));
    ASSERT_TRUE(relay->MemOBJName.State & MemState::Changed);
    const QString replaced = plain + QStringLiteral("\n\n1 of these devices holds changes not yet written: the read "
                                                    "replaces them with what the device holds.");
    prompt_.Clear();
    prompt_.Queue(TPromptAnswer::Cancel);
    readAll->trigger();
    EXPECT_EQ(asked(), replaced);
    EXPECT_FALSE(K().ReadAllRunning());
    EXPECT_EQ(relay->Nazev(-1, false), "Pantry");

    // Yes: the read takes what the device holds, as the question said.
    prompt_.Clear();
    prompt_.Queue(TPromptAnswer::Yes);
    readAll->trigger();
    EXPECT_EQ(asked(), replaced);
    ASSERT_TRUE(WaitFor([&] { return !K().ReadAllRunning() && Idle(); }, 60000));
    EXPECT_EQ(relay->Nazev(-1, false), "Kuchyň");
    EXPECT_FALSE(relay->MemOBJName.State & MemState::Changed);
}

// In Czech the program's message boxes answer with Czech buttons: the start-up road installs Qt's
// own translation of the language chosen, and a language chosen later swaps it.
TEST_F(DevicePopupMenuTest, MessageBoxButtonsSpeakTheLanguageOfTheProgram)
{
    Start(QStringLiteral("CZ"));
    TMessageBoxPrompt boxes;
    SetPrompt(&boxes);
    // The buttons of the question the program asks (Read all's), read while it is open.
    auto buttons = [&] {
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton *b : box->buttons())
                texts << b->text();
            if (QAbstractButton *cancel = box->button(QMessageBox::Cancel))
                cancel->click();
        });
        EXPECT_EQ(C().ReadAll(), -1);
        texts.sort();
        return texts;
    };
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("&Ano"), QStringLiteral("&Ne"), QStringLiteral("Zrušit")}));
    // English chosen while the program runs: Qt's texts follow.
    ASSERT_EQ(LngLoad(LNG_CODE_EN, DefaultLngFolders()), LNG_CODE_EN);
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
    ASSERT_EQ(LngLoad(LNG_CODE_CZ, DefaultLngFolders()), LNG_CODE_CZ);
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("&Ano"), QStringLiteral("&Ne"), QStringLiteral("Zrušit")}));
    SetPrompt(&prompt_);
}

// The main menus open from the keyboard as their captions say, in both languages: Alt with the
// marked letter of a menu's title opens that menu, F10 the first one; in each menu every item
// has its own marked letter.
TEST_F(DevicePopupMenuTest, MainMenusOpenFromTheKeyboardAndTheirItemsHaveAccelerators)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        Start(QLatin1String(language));
        Form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
        QMenuBar *bar = Form().menuBar();
        QList<QChar> titles;
        for (QAction *title : bar->actions()) {
            if (!title->isVisible() || !title->menu())
                continue;
            const QString text = title->text();
            const qsizetype amp = text.indexOf('&');
            ASSERT_GE(amp, 0) << text.toStdString();
            const QChar letter = text.at(amp + 1).toLower();
            EXPECT_FALSE(titles.contains(letter)) << text.toStdString();
            titles << letter;
            QTest::keyClick(&Form(), Qt::Key(letter.toUpper().unicode()), Qt::AltModifier);
            EXPECT_TRUE(WaitFor([&] { return title->menu()->isVisible(); }, kWaitHangGuardMs)) << text.toStdString();
            // Escape closes the menu and leaves the bar.
            QTest::keyClick(title->menu(), Qt::Key_Escape);
            if (bar->activeAction())
                QTest::keyClick(bar, Qt::Key_Escape);
            EXPECT_TRUE(WaitFor([&] { return !title->menu()->isVisible() && !bar->activeAction(); }, kWaitHangGuardMs));
            Form().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
            // The menu's items: each with its own letter.
            QList<QChar> letters;
            for (QAction *a : title->menu()->actions()) {
                if (a->isSeparator() || a->text().isEmpty() || a->objectName().startsWith("MenuFileOpenRecentFile") ||
                    a->objectName().startsWith("MenuNapDoc"))
                    continue;
                const qsizetype at = a->text().indexOf('&');
                ASSERT_GE(at, 0) << a->text().toStdString() << " " << a->objectName().toStdString();
                const QChar l = a->text().at(at + 1).toLower();
                EXPECT_FALSE(letters.contains(l)) << a->text().toStdString();
                letters << l;
            }
        }
        EXPECT_GE(titles.size(), 4);
        QTest::keyClick(&Form(), Qt::Key_F10);
        auto *file = Form().findChild<QMenu *>("MenuFile");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(WaitFor([&] { return file->isVisible(); }, kWaitHangGuardMs));
        file->close();
        // Texts that name a menu's command show it without the mark.
        EXPECT_FALSE(Form().windowTitle().contains('&'));
        prompt_.Queue(TPromptAnswer::No);
        Form().close();
        run_.reset();
        LngSetDocument(nullptr);
    }
}

// Ctrl+R and Ctrl+W, which the popup's captions name, read and write the device from the tree
// and from the open popup (a write told at its end either way); Ctrl+F, which the search button
// names, opens the tree's quick search.
TEST_F(DevicePopupMenuTest, TheKeysTheCaptionsNameWorkOnTheTreeAndInTheOpenPopup)
{
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", program_.FilePath("radio.keys").toStdString()});
    ASSERT_FALSE(sim_.TcpSetup().isEmpty()) << sim_.Printed();
    Start();
    Connect();
    TZRF8Element *relay = AddDevice(kRelay2);
    ASSERT_NE(relay, nullptr);
    QTreeView *view = Form().TreeView(0);
    const QModelIndex index = IndexOf(relay);
    ASSERT_TRUE(index.isValid());
    QApplication::setActiveWindow(&Form());
    view->setCurrentIndex(index);
    view->setFocus();

    // Ctrl+R on the tree reads the device.
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(relay->MemBase.State, MemState::ReadRequested);
    ASSERT_TRUE(WaitFor([&] { return ReadDone(relay); }, 60000)) << int(relay->CMDIState);

    // Ctrl+W in the open popup writes a changed name and closes the menu.
    relay->NastavNazev(-1, QStringLiteral("Pantry"));
    ASSERT_TRUE(relay->MemOBJName.State & MemState::Changed);
    RightClick(IndexOf(relay));
    ASSERT_TRUE(Item(TPopupItem::TreePopupWriteDirect)->isEnabled());
    QTest::keyClick(Form().TreePopupMenu(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(Form().TreePopupMenu()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return Idle() && !(relay->MemOBJName.State & MemState::Changed); }, 60000))
        << int(relay->MemOBJName.State) << " " << int(relay->CMDIState) << " " << int(relay->LastElementState);
    EXPECT_EQ(WriteEnd(), QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\nPantry (201B2C)"));

    // Ctrl+R in the open popup reads it again.
    RightClick(IndexOf(relay));
    QTest::keyClick(Form().TreePopupMenu(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(relay->MemBase.State, MemState::ReadRequested);
    ASSERT_TRUE(WaitFor([&] { return ReadDone(relay); }, 60000));
    EXPECT_EQ(relay->Nazev(-1, false), "Pantry");

    // Ctrl+W on the tree writes the next change, and its end is told as the popup's is.
    relay->NastavNazev(-1, QStringLiteral("Larder"));
    QApplication::setActiveWindow(&Form());
    view->setCurrentIndex(IndexOf(relay));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return Idle() && !(relay->MemOBJName.State & MemState::Changed); }, 60000));
    EXPECT_EQ(WriteEnd(), QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\nLarder (201B2C)"));
    // Again, with nothing left to write: said so, as the popup says it.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(WriteEnd(), QStringLiteral("Write changes: Larder (201B2C) has no changes to write."));

    // Ctrl+F on the tree opens the quick search.
    auto *search = Form().findChild<QWidget *>("TreeSearchPanel");
    ASSERT_NE(search, nullptr);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return search->isVisible(); }, kWaitHangGuardMs));
}

// Ctrl+W's write of the device is cut off by the link's loss: the loss is told with the device
// left unwritten by name (not only as a lost link), and that it is written when the link is back.
// Connecting again is all it takes: the write goes on and tells its end, once, with the device
// written.
TEST_F(DevicePopupMenuTest, ALinkLostDuringCtrlWsWriteNamesTheDeviceLeftUnwritten)
{
    const std::vector<std::string> simArgs{FENDRAL_BIN_DIR "/corvane-sim",
                                           "--no-pty",
                                           "--building",
                                           FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                                           "--keys",
                                           program_.FilePath("radio.keys").toStdString()};
    sim_.Start(simArgs);
    const std::string port = sim_.TcpPort().toStdString();
    ASSERT_FALSE(port.empty()) << sim_.Printed();
    Start();
    Connect();
    TZRF8Element *relay = AddDevice(kRelay2);
    ASSERT_NE(relay, nullptr);
    QTreeView *view = Form().TreeView(0);
    QApplication::setActiveWindow(&Form());
    view->setCurrentIndex(IndexOf(relay));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return ReadDone(relay); }, 60000)) << int(relay->CMDIState);
    prompt_.Clear();
    const auto shown = [&] {
        QStringList texts;
        for (const TScriptedPrompt::Call &c : prompt_.Calls())
            texts << c.text;
        prompt_.Clear();
        return texts;
    };

    // The link goes while the new name is being written.
    relay->NastavNazev(-1, QStringLiteral("Pantry"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor(
        [&] { return K().Engine().GetLastPrvek() == relay && (relay->MemOBJName.State & MemState::Writing); }, 60000));
    sim_.Stop();
    ASSERT_TRUE(WaitFor([&] { return !C().Connected() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
    WaitFor([] { return false; }, 300); // a second notice of the same loss would come now
    QStringList texts = shown();
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texts[0],
              QStringLiteral("The link to the radio interface was lost during the write; 0 of 1 device written. "
                             "The writes cut off or not begun are made as soon as the link is open again, "
                             "and told when done.\nNot written:\nPantry (201B2C): its write was cut off"))
        << texts[0].toStdString();

    // Connected again: the write goes on by itself and tells its end alone.
    std::vector<std::string> again = simArgs;
    again.insert(again.end(), {"--port", port});
    sim_.Start(again);
    ASSERT_EQ(sim_.TcpPort().toStdString(), port) << sim_.Printed();
    Connect();
    ASSERT_TRUE(WaitFor([&] { return !K().WriteRunning() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
    WaitFor([] { return false; }, 300);
    texts = shown();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\nPantry (201B2C)")});
    EXPECT_EQ(relay->MemOBJName.State, MemState::Read);
}

} // namespace
