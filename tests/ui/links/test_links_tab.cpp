// The links tab in the main window, on the program's own road against corvane-sim: an installer
// links the simulated wall button to the simulated relay in the tab, writes it into the device,
// and after a restart of the program reads it back from the device. Also: the tab's wiring (a
// lock change marks the project changed, so closing asks to save) and its bar and tools; and a
// priority link made in the program's own priority editor, written and read back. A receiver
// that has no link table: its waiting link told at the end of the write and of Read all, and no
// new link made onto it, with the reason.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/DevicePopup.h"
#include "app/ui/CommSetupForm.h"
#include "app/ui/MainForm.h"
#include "trees/ui/TreeViewModel.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "engine/CommandEngine.h"
#include "links/LinkEditors.h"
#include "links/ui/LinkRecordForm.h"
#include "links/ui/LinksTab.h"
#include "links/ui/SensPriorityForm.h"
#include "links/ui/SensRetrForm.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QDropEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int32_t kRelay = 0x201B2C, kButton = 0xBF1234, kButton2 = 0xBF1235;

// The setup window chooses the simulator over TCP.
class TSimDialogs final : public TAppDialogs {
public:
    bool CommSetup(TComSetupChoice &choice) override
    {
        TComDrvSerialSetupForm form;
        form.LoadChoice(choice);
        if (auto *more = form.findChild<QPushButton *>("AdvanceBitBtn"); more && more->isVisible())
            more->click();
        form.findChild<QRadioButton *>("IpDeviceRadioButton")->click();
        form.findChild<QLineEdit *>("TCPPortEdit")->clear();
        form.findChild<QLineEdit *>("TCPAddrEdit")->setText("127.0.0.1");
        form.findChild<QLineEdit *>("TCPPortEdit")->setText(tcpPort);
        form.findChild<QPushButton *>("OKButton")->click();
        if (form.result() != QDialog::Accepted)
            return false;
        form.StoreChoice(choice);
        return true;
    }
    QString ProjectFile(const TFileDialogRequest &) override { return QString(); }
    QString tcpPort;
};

// The link editor windows as the installer fills them: enabled and locked, then OK.
class TFormLinkEditors final : public TLinkEditors {
public:
    int32_t Edit(TLinkEditorKind kind, TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj) override
    {
        kinds.push_back(kind);
        if (kind == TLinkEditorKind::Retr) {
            // The retransmission editor: enabled, automatic group, OK.
            TSensRetrForm form(Prvek, TxRec, SensObj);
            form.findChild<QCheckBox *>("EnableBox")->setChecked(true);
            form.findChild<QCheckBox *>("LockBox")->setChecked(lock);
            form.findChild<QPushButton *>("OKButton")->click();
            return form.result() == QDialog::Accepted ? LINK_EDITOR_OK : LINK_EDITOR_CANCEL;
        }
        TLinkRecordForm form(Prvek, TxRec, SensObj);
        form.findChild<QCheckBox *>("EnableBox")->setChecked(true);
        form.findChild<QCheckBox *>("LockBox")->setChecked(lock);
        form.findChild<QPushButton *>("OKButton")->click();
        return form.result() == QDialog::Accepted ? LINK_EDITOR_OK : LINK_EDITOR_CANCEL;
    }
    bool lock = false;
    std::vector<TLinkEditorKind> kinds;
};

class LinksTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        InstallProjectFileReader();
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        SetLinkEditors(&editors_);
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        sim_.Start(
            {FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", Building(), "--keys", keys.toStdString()});
        dialogs_.tcpPort = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.tcpPort.isEmpty()) << sim_.Printed();
    }
    virtual std::string Building() const { return FENDRAL_FIXTURES "/links_building.xml"; }
    void TearDown() override
    {
        Close();
        sim_.Stop();
        SetLinkEditors(nullptr);
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        AppSetup.Language = 0;
    }
    // The program as it starts: a new project, the window, connected to the simulator.
    void Start()
    {
        TZRF8ProjectFile::InitMainProject();
        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
        k_ = std::make_unique<TAppKernels>();
        k_->StartTimers();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        form_ = std::make_unique<TMainForm>(*k_, *c_);
        form_->Start({});
        // The start's new project at the first tick, not two seconds after the show.
        c_->TickCount = 20;
        form_->resize(1280, 720);
        form_->show();
        Action("ToolSetup")->trigger();
        Action("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return c_->Connected(); }, kWaitHangGuardMs));
        // The write and read tools come on at the window's next look at the link, once its
        // opening has ended; one triggered before does nothing, as a greyed button does.
        ASSERT_TRUE(WaitFor([&] { return Action("ToolWrite")->isEnabled() && Action("ToolRead")->isEnabled(); },
                            kWaitHangGuardMs));
        tab_ = form_->LinksTab();
        ASSERT_NE(tab_, nullptr);
    }
    void Close()
    {
        if (form_) {
            prompt_.Queue(TPromptAnswer::No); // do not save the project
            form_->close();
        }
        form_.reset();
        c_.reset();
        k_.reset();
        tab_ = nullptr;
        TZRF8ProjectFile::FreeMainProject();
    }
    // A device of the simulator joins the project and is read.
    TZRF8Element *AddAndRead(int32_t id)
    {
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        TZRF8ProjectFile::SendMessageDataChange(e);
        return e;
    }
    // Read all, as the tool button does once the user said yes (the question itself is the
    // main window's test), until the relay's link table is the device's: eight slots.
    bool ReadAll(TZRF8Element *relay)
    {
        if (k_->ReadAll() < 1)
            return false;
        return WaitFor(
            [&] {
                return !k_->Engine().GetLastPrvek() && relay->MemBase.State == MemState::Read &&
                       relay->MemTx.State == MemState::Read && relay->MemTx.Length == 128;
            },
            60000);
    }
    // Selects a device or channel in a tree (1 left, 2 right) as the user clicks it; the tree
    // takes a new device at the next refresh tick, the links view follows one tick later.
    void SelectInTree(int tree, TEIOClass *item)
    {
        TZRF8TreeSetup *setup = c_->Trees.TreeSetupOf(tree);
        TTreeNode *node = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                node = setup->SearchNodeByEIO(item, false);
                return node != nullptr;
            },
            kWaitHangGuardMs));
        form_->TreeView(tree)->setCurrentIndex(form_->TreeModel(tree)->IndexOf(node));
        ASSERT_TRUE(WaitFor([&] { return !setup->DeferredOnChange(false); }, kWaitHangGuardMs));
    }
    void ShowLinks() { form_->findChild<QTabWidget *>("MiddlePageControl")->setCurrentWidget(tab_); }
    QAction *Action(const char *name) const { return form_->findChild<QAction *>(name); }
    QPushButton *Button(const char *name) const { return tab_->findChild<QPushButton *>(name); }

    TFixtureKeysScope keys_;
    // The language files from the sources, the settings and key files in a temporary folder.
    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/lang")};
    TScriptedPrompt prompt_;
    TSimDialogs dialogs_;
    TFormLinkEditors editors_;
    TSimProcess sim_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
    TLinksTab *tab_ = nullptr;
};

} // namespace

TEST_F(LinksTabTest, ButtonLinkedToRelayIsWrittenAndReadBackAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TZRF8Element *relay = AddAndRead(kRelay);
    TZRF8Element *button = AddAndRead(kButton);
    ASSERT_NE(relay, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ReadAll(relay)) << relay->MemTx.Length << " state " << relay->MemTx.State;
    ASSERT_NE(button->Objects, nullptr) << "the button has no channel";

    // The relay is the receiver, chosen in the right tree: its links, none yet, 0 of 8 slots.
    ShowLinks();
    SelectInTree(2, relay);
    EXPECT_EQ(tab_->ForwardFill().UsedText, QStringLiteral("0 / 8"));
    EXPECT_TRUE(tab_->UsedProgress()->isVisible());
    EXPECT_EQ(tab_->Grid()->model()->rowCount(), 0);

    // The button's channel is the transmitter; the relay repeats it, through the "V" menu.
    SelectInTree(1, button->Objects);
    EXPECT_TRUE(Button("VazbyAdvanceButton")->isEnabled());
    Button("VazbyAdvanceButton")->click();
    QAction *retr = tab_->Menu()->findChild<QAction *>("mnuVazbyNovaRetr");
    ASSERT_NE(retr, nullptr);
    ASSERT_TRUE(retr->isVisible()) << VazbyFlagsToStr(tab_->CurrentSet()).toStdString();
    tab_->Menu()->hide();
    // The relay's own repeater is off (base memory byte 29 = 0): the editor asks to switch it on.
    prompt_.Queue(TPromptAnswer::Yes);
    const size_t askedBefore = prompt_.Calls().size();
    retr->trigger();
    ASSERT_EQ(prompt_.Calls().size(), askedBefore + 1);
    EXPECT_EQ(relay->MemBase.Mem[29], 0x42);
    ASSERT_EQ(editors_.kinds.size(), 1u);
    EXPECT_EQ(editors_.kinds[0], TLinkEditorKind::Retr);
    ASSERT_EQ(tab_->Grid()->model()->rowCount(), 1);
    EXPECT_EQ(tab_->Grid()->model()->index(0, 1).data().toString(), button->Nazev(0, false));
    EXPECT_EQ(tab_->ForwardFill().UsedText, QStringLiteral("1 / 8"));
    ASSERT_NE(relay->PrvniTx, nullptr);
    EXPECT_EQ(relay->PrvniTx->GetID(), kButton);
    EXPECT_EQ(relay->PrvniTx->State, TXREC_EDIT);
    // The change is the project's: the title marks it.
    EXPECT_TRUE(WaitFor([&] { return form_->windowTitle().startsWith("*"); }, kWaitHangGuardMs));

    // Write the changes into the device.
    Action("ToolWrite")->trigger();
    ASSERT_TRUE(WaitFor(
        [&] {
            return relay->PrvniTx && relay->PrvniTx->State == TXREC_READ && relay->MemBase.State == MemState::Read &&
                   !k_->Engine().GetLastPrvek();
        },
        60000))
        << TZRF8TxRec::StateText(relay->PrvniTx ? relay->PrvniTx->State : -1).toStdString();
    QByteArray written;
    for (int i = 0; i < 16; ++i)
        written.append(char(relay->PrvniTx->GetRecData(i, 0xFF)));

    // A restart: a new program with a new project reads the relay again.
    Close();
    ASSERT_NO_FATAL_FAILURE(Start());
    relay = AddAndRead(kRelay);
    button = AddAndRead(kButton);
    ASSERT_TRUE(ReadAll(relay)) << relay->MemTx.Length << " state " << relay->MemTx.State;
    ASSERT_NE(relay->PrvniTx, nullptr);
    ShowLinks();
    QByteArray read;
    for (int i = 0; i < 16; ++i)
        read.append(char(relay->PrvniTx->GetRecData(i, 0xFF)));
    EXPECT_EQ(read.toHex().toStdString(), written.toHex().toStdString());
    EXPECT_EQ(relay->PrvniTx->GetFnc(), 1);
    EXPECT_EQ(relay->PrvniTx->GetRecData(9, 0xFF), 0x42);
    EXPECT_EQ(relay->PrvniTx->State, TXREC_READ);
    // The repeater switched on in the same OK came back from the device too.
    EXPECT_EQ(relay->MemBase.Mem[29], 0x42);
    SelectInTree(2, relay);
    ASSERT_EQ(tab_->Grid()->model()->rowCount(), 1);
    EXPECT_EQ(tab_->Grid()->model()->index(0, 1).data().toString(), button->Nazev(0, false));

    // Locking the link through the menu is a change of the project: closing asks to save it.
    TZRF8ProjectFile::GetMainProject()->iSaved = true;
    ASSERT_TRUE(WaitFor([&] { return !form_->windowTitle().startsWith("*"); }, kWaitHangGuardMs));
    SelectInTree(1, button->Objects);
    tab_->Grid()->setCurrentIndex(tab_->Grid()->model()->index(0, 0));
    Button("VazbyAdvanceButton")->click();
    QAction *lock = tab_->Menu()->findChild<QAction *>("mnuVazbyLock");
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->isChecked());
    tab_->Menu()->hide();
    lock->trigger();
    EXPECT_TRUE(relay->PrvniTx->GetLocked());
    EXPECT_EQ(relay->PrvniTx->State, TXREC_EDIT);
    EXPECT_TRUE(WaitFor([&] { return form_->windowTitle().startsWith("*"); }, kWaitHangGuardMs));
    const size_t asked = prompt_.Calls().size();
    Close();
    ASSERT_GT(prompt_.Calls().size(), asked);
}

// The links view over the trees: the left and right trees stand beside the tab, the receiver
// chosen in the right tree fills the grid, and a transmitter channel dragged from the left tree
// onto the grid's empty part becomes a new link of that receiver. Back, the left tree is the
// master and the grid lists every link that obeys the chosen transmitter.
TEST_F(LinksTabTest, TreesDriveTheLinksViewAndADropMakesTheLink)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TZRF8Element *relay = AddAndRead(kRelay);
    TZRF8Element *button = AddAndRead(kButton);
    ASSERT_NE(relay, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ReadAll(relay)) << relay->MemTx.Length << " state " << relay->MemTx.State;
    ASSERT_NE(button->Objects, nullptr);

    // The project tree as the installer left it: the relay's branch opened.
    QTreeView *project = form_->TreeView(0);
    const auto projectIndex = [&](TEIOClass *item) {
        TTreeNode *node = c_->Trees.TreeSetupOf(0)->SearchNodeByEIO(item, false);
        return node ? form_->TreeModel(0)->IndexOf(node) : QModelIndex();
    };
    ASSERT_TRUE(WaitFor([&] { return projectIndex(relay).isValid(); }, kWaitHangGuardMs));
    project->expand(projectIndex(relay).parent());
    project->expand(projectIndex(relay));
    ASSERT_TRUE(project->isExpanded(projectIndex(relay)));

    // Switching to the tab is the links view: the left and right trees, not the project tree.
    ShowLinks();
    EXPECT_EQ(c_->Trees.ViewMode, 2);
    EXPECT_FALSE(form_->TreeView(0)->isVisible());
    EXPECT_TRUE(form_->TreeView(1)->isVisible());
    EXPECT_TRUE(form_->TreeView(2)->isVisible());
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay));
    EXPECT_TRUE(tab_->Grid()->isVisible());
    // The receivers' tree stands in a narrow panel: its names are shown whole (it scrolls),
    // not cut to the panel's width.
    {
        QTreeView *v = form_->TreeView(2);
        v->setMaximumWidth(120);
        QApplication::processEvents();
        const QAbstractItemModel *m = v->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, 0);
            const int needed = v->fontMetrics().horizontalAdvance(i.data().toString()) + v->iconSize().width();
            EXPECT_GE(v->visualRect(i).width(), needed) << i.data().toString().toStdString();
        }
        v->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    EXPECT_EQ(tab_->ForwardFill().UsedText, QStringLiteral("0 / 8"));
    EXPECT_EQ(tab_->findChild<QLabel *>("VazbyMainLabel")->text(), relay->Nazev(-1, false));
    ASSERT_NO_FATAL_FAILURE(SelectInTree(1, button->Objects));
    EXPECT_EQ(tab_->VazbyInputSelected(), button->Objects);
    EXPECT_EQ(tab_->VazbyOutputSelected(), relay);

    // With link debugging on (the developer mode) the long debug caption of every action does
    // not widen the tab, and so the window: it is cut, and whole in the tool tip.
    const int narrowest = tab_->minimumSizeHint().width();
    AppSetup.VazbyDebug = true;
    tab_->VazbyToolRefresh();
    AppSetup.VazbyDebug = false;
    auto *sensGroup = tab_->findChild<QGroupBox *>("VazbySensGroup");
    ASSERT_NE(sensGroup, nullptr);
    const QString debugCaption = LngText("LinksDebug/Refresh").section(QStringLiteral("%s"), 0, 0);
    EXPECT_TRUE(sensGroup->toolTip().startsWith(debugCaption)) << sensGroup->toolTip().toStdString();
    EXPECT_LE(tab_->minimumSizeHint().width(), narrowest) << sensGroup->title().toStdString();

    // The window tells the tab which tree a drag comes from; only the left tree's are taken
    // forward, and a drop from outside the trees (a file) is refused without a link.
    ASSERT_TRUE(tab_->TreeOfDragSource);
    EXPECT_EQ(tab_->TreeOfDragSource(form_->TreeView(1)), 1);
    EXPECT_EQ(tab_->TreeOfDragSource(form_->TreeView(2)->viewport()), 2);
    EXPECT_EQ(tab_->TreeOfDragSource(form_->TreeView(0)), 0);
    EXPECT_EQ(tab_->TreeOfDragSource(nullptr), 0);
    EXPECT_TRUE(tab_->VazbyGridDragOver(1));
    EXPECT_FALSE(tab_->VazbyGridDragOver(2));
    QWidget *viewport = tab_->Grid()->viewport();
    const QPoint empty(10, viewport->height() - 10);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(program_.FilePath("x.k5c"))});
    QDropEvent outside(QPointF(empty), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &outside);
    EXPECT_FALSE(outside.isAccepted());
    EXPECT_EQ(relay->PrvniTx, nullptr);
    EXPECT_TRUE(editors_.kinds.empty());

    // Onto the whole relay a button may only be repeated: the drop offers that in the menu
    // (as with Shift) and makes nothing by itself.
    tab_->VazbyGridDragDrop(tab_->Grid(), 1, empty, false);
    EXPECT_TRUE(tab_->Menu()->isVisible());
    EXPECT_TRUE(tab_->Menu()->findChild<QAction *>("mnuVazbyNovaRetr")->isVisible());
    EXPECT_FALSE(tab_->Menu()->findChild<QAction *>("mnuVazbyEdit")->isVisible());
    tab_->Menu()->hide();
    EXPECT_TRUE(editors_.kinds.empty());
    EXPECT_EQ(relay->PrvniTx, nullptr);

    // Onto one of the relay's outputs, chosen in the right tree: the drop makes the link at
    // once, through its editor.
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay->Objects));
    EXPECT_EQ(tab_->findChild<QLabel *>("VazbyMainLabel")->text(), relay->Nazev(relay->Objects->Index, false));
    {
        // A channel the installer has not named heads the list as the trees show it, not as an
        // empty line.
        const int32_t index = relay->Objects->Index;
        const QString named = relay->Nazev(index, false);
        relay->NastavNazev(index, QString());
        tab_->VazbyHeadRefresh();
        const QString shown = tab_->findChild<QLabel *>("VazbyMainLabel")->text();
        EXPECT_FALSE(shown.trimmed().isEmpty());
        EXPECT_EQ(shown, relay->Nazev(index, true));
        relay->NastavNazev(index, named);
        tab_->VazbyHeadRefresh();
    }
    EXPECT_EQ(tab_->ForwardFill().UsedText, QStringLiteral("0 / 8"));
    tab_->VazbyGridDragDrop(tab_->Grid(), 1, empty, false);
    EXPECT_FALSE(tab_->Menu()->isVisible());
    ASSERT_EQ(editors_.kinds.size(), 1u);
    ASSERT_NE(relay->PrvniTx, nullptr);
    EXPECT_EQ(relay->PrvniTx->GetID(), kButton);
    EXPECT_EQ(relay->PrvniTx->GetRecData(7, 0xFF), 1 << relay->Objects->Index); // that output
    EXPECT_EQ(tab_->ForwardFill().UsedText, QStringLiteral("1 / 8"));
    // The whole relay lists it (this receiver kind does not describe a link per output).
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay));
    ASSERT_EQ(tab_->Grid()->model()->rowCount(), 1);
    EXPECT_EQ(tab_->Grid()->model()->index(0, 1).data().toString(), button->Nazev(0, false));

    // Back (">>>"): the left tree is the master; the button's links, in the relay.
    tab_->findChild<QPushButton *>("LeftTreeMasterPanel")->click();
    EXPECT_TRUE(c_->Trees.VazbyZpet);
    EXPECT_TRUE(form_->TreeView(1)->isVisible());
    ASSERT_NO_FATAL_FAILURE(SelectInTree(1, button->Objects));
    EXPECT_FALSE(tab_->Grid()->isVisible());
    ASSERT_TRUE(tab_->BackGrid()->isVisible());
    ASSERT_EQ(tab_->BackGrid()->model()->rowCount(), 1);
    EXPECT_EQ(tab_->BackGrid()->model()->index(0, 5).data().toString(), relay->Nazev(-1, false));
    // Back, drags come from the right tree (the receivers), not from the left one.
    EXPECT_FALSE(tab_->VazbyGridDragOver(1));
    // Another page leaves the links view: the project tree again.
    QTreeView *left = form_->TreeView(1);
    const auto buttonIndex = [&] {
        TTreeNode *node = c_->Trees.TreeSetupOf(1)->SearchNodeByEIO(button, false);
        return node ? form_->TreeModel(1)->IndexOf(node) : QModelIndex();
    };
    ASSERT_TRUE(buttonIndex().isValid());
    left->expand(buttonIndex());
    left->expand(buttonIndex().parent());
    // Each tree built from scratch at the visit, as a new layout (or a change of many channels)
    // makes it: its nodes are all new.
    for (int i : {0, 1})
        c_->Trees.TreeSetupOf(i)->ClearTreeBeforeRefresh = true;
    form_->findChild<QTabWidget *>("MiddlePageControl")->setCurrentWidget(form_->findChild<QWidget *>("InfoTab"));
    EXPECT_EQ(c_->Trees.ViewMode, 1);
    EXPECT_TRUE(form_->TreeView(0)->isVisible());
    EXPECT_FALSE(form_->TreeView(1)->isVisible());
    EXPECT_FALSE(form_->TreeView(2)->isVisible());
    // The project tree is built anew for the view and keeps what was open in it.
    ASSERT_TRUE(projectIndex(relay).isValid());
    EXPECT_TRUE(project->isExpanded(projectIndex(relay)));
    EXPECT_TRUE(project->isExpanded(projectIndex(relay).parent()));

    // Back on the tab the trees are built anew, and what the installer opened stays open.
    ShowLinks();
    EXPECT_EQ(c_->Trees.ViewMode, 2);
    ASSERT_TRUE(buttonIndex().isValid());
    EXPECT_TRUE(left->isExpanded(buttonIndex()));
    EXPECT_TRUE(!buttonIndex().parent().isValid() || left->isExpanded(buttonIndex().parent()));
}

// A level node of a tree stands for the channels below it. With a level of channel types above
// the devices in the left tree, the right click on the buttons' type node offers (only) to clone
// the selected link of one button to the other button below it; back (">>>"), that node as the
// master lists the links of every button below it; "<<<" goes forward again.
TEST_F(LinksTabTest, LevelNodeOfTheLeftTreeClonesALinkAndListsTheLinksBelowIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TZRF8Element *relay = AddAndRead(kRelay);
    TZRF8Element *button = AddAndRead(kButton);
    TZRF8Element *button2 = AddAndRead(kButton2);
    ASSERT_TRUE(relay && button && button2);
    ASSERT_TRUE(ReadAll(relay)) << relay->MemTx.Length << " state " << relay->MemTx.State;
    ASSERT_TRUE(button->Objects && button2->Objects);
    TZRF8TreeSetup &left = c_->Trees.LeftTreeSetup;
    left.SetByHexMask(0x110); // channel type, then the device
    ShowLinks();
    c_->Trees.TreeSetupRefresh(left);

    // The first button's link to the relay's first output, made by a drop.
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay->Objects));
    ASSERT_NO_FATAL_FAILURE(SelectInTree(1, button->Objects));
    const QPoint empty(10, tab_->Grid()->viewport()->height() - 10);
    tab_->VazbyGridDragDrop(tab_->Grid(), 1, empty, false);
    ASSERT_NE(relay->PrvniTx, nullptr);
    // The whole relay lists it (this receiver kind does not describe a link per output).
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay));
    ASSERT_EQ(tab_->Grid()->model()->rowCount(), 1);
    tab_->Grid()->setCurrentIndex(tab_->Grid()->model()->index(0, 0));

    // The level node above both buttons' devices.
    TTreeNode *group = left.SearchNodeByEIO(button->Objects, false);
    while (group && !(group->Data && group->Data->IsTypeObjectInfo()))
        group = group->Parent;
    ASSERT_NE(group, nullptr);
    QTreeView *leftView = form_->TreeView(1);
    const QModelIndex groupIndex = form_->TreeModel(1)->IndexOf(group);
    ASSERT_TRUE(groupIndex.isValid());
    leftView->scrollTo(groupIndex);
    const auto rightClick = [&] {
        emit leftView->customContextMenuRequested(leftView->visualRect(groupIndex).center());
    };

    rightClick();
    EXPECT_EQ(leftView->currentIndex(), groupIndex);
    ASSERT_TRUE(tab_->Menu()->isVisible());
    QStringList shown;
    for (QAction *a : tab_->Menu()->actions())
        if (a->isVisible())
            shown << a->objectName();
    EXPECT_EQ(shown, QStringList{"mnuVazbyKlonovat"});
    QAction *clone = tab_->Menu()->findChild<QAction *>("mnuVazbyKlonovat");
    EXPECT_EQ(clone->text(), LngText("ControlTab/GroupCloneButton"));
    tab_->Menu()->hide();
    prompt_.Queue(TPromptAnswer::Yes);
    clone->trigger();
    int toSecond = 0;
    for (TZRF8TxRec *t = relay->PrvniTx; t; t = t->Dalsi)
        toSecond += t->GetID() == kButton2 && t->State != TXREC_DELE;
    EXPECT_EQ(toSecond, 1);
    EXPECT_EQ(tab_->Grid()->model()->rowCount(), 2);

    // Back: the type node is the master; its two buttons' links, each with its channel's name.
    tab_->findChild<QPushButton *>("LeftTreeMasterPanel")->click();
    ASSERT_TRUE(c_->Trees.VazbyZpet);
    leftView->setCurrentIndex(form_->TreeModel(1)->IndexOf(group));
    ASSERT_TRUE(WaitFor([&] { return !left.DeferredOnChange(false); }, kWaitHangGuardMs));
    ASSERT_TRUE(tab_->BackGrid()->isVisible());
    const QAbstractItemModel *back = tab_->BackGrid()->model();
    ASSERT_EQ(back->rowCount(), 2);
    EXPECT_FALSE(tab_->BackGrid()->isColumnHidden(1));
    QStringList senders;
    for (int r = 0; r < 2; ++r) {
        senders << back->index(r, 1).data().toString();
        EXPECT_EQ(back->index(r, 5).data().toString(), relay->Nazev(-1, false));
    }
    EXPECT_TRUE(senders.contains(button->Nazev(button->Objects->Index, false)));
    EXPECT_TRUE(senders.contains(button2->Nazev(button2->Objects->Index, false)));
    // Back, with a single output chosen on the right, the node offers no clone: no menu.
    rightClick();
    EXPECT_FALSE(tab_->Menu()->isVisible());

    // "<<<": forward again, the right tree's receiver fills the forward grid.
    tab_->findChild<QPushButton *>("RightTreeMasterPanel")->click();
    EXPECT_FALSE(c_->Trees.VazbyZpet);
    EXPECT_TRUE(tab_->Grid()->isVisible());
    EXPECT_FALSE(tab_->BackGrid()->isVisible());
}

namespace {

// The priority editor on the program's own road: the program's link editor service shows the
// editor as it shows it to an installer (a modal window), the test fills it through its widgets
// as a person would, the link is written into the simulated relay and comes back with the same
// bytes after the program starts again.
// A relay whose firmware keeps priorities.
// A receiver that has no link table: the shutter drive of this building answers "not found" for
// its link table. A link that waits for it (the project held its table and a link was made) is
// not taken for written at the end of "Write changes": the device is named as not written, and
// why. From then on the links tab makes no new link onto it and says why: the "New" button's tip,
// and the menu a drop opens instead of doing nothing.
class NoLinkTableTest : public LinksTabTest {
protected:
    std::string Building() const override { return FENDRAL_FIXTURES "/no_link_table_building.xml"; }
};

TEST_F(NoLinkTableTest, ALinkThatCannotBeWrittenIsToldAtTheWriteAndNoNewOneIsMade)
{
    constexpr int32_t kDrive = 0x241000;
    ASSERT_NO_FATAL_FAILURE(Start());
    TZRF8Element *drive = AddAndRead(kDrive);
    TZRF8Element *button = AddAndRead(kButton);
    ASSERT_TRUE(drive && button && drive->Objects && button->Objects);
    // The link table as a project file holds it for a device of this type: two free records.
    ZRF8MEM(&drive->MemTx).Init(MemID::Tx, 32 | 1, -1, MemState::Read);
    drive->UpdateTxRecMem(-2, -1);
    ASSERT_TRUE(drive->TxMemAble());
    TZRF8TxRec *rec = drive->NewSens(drive->Objects, button->Objects);
    ASSERT_NE(rec, nullptr);
    TZRF8ProjectFile::SendMessageDataChange(drive);

    // Write changes: the device says it has no link table; the link is not written and the end
    // of the write says so, by the device's name.
    prompt_.Clear();
    Action("ToolWrite")->trigger();
    ASSERT_TRUE(WaitFor([&] { return !k_->WriteRunning() && !k_->Engine().GetLastPrvek(); }, kWaitHangGuardMs));
    QString report;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TScriptedPrompt::Call &c : prompt_.Calls())
                if (c.text.startsWith(QStringLiteral("Write changes:")))
                    report = c.text;
            return !report.isEmpty();
        },
        kWaitHangGuardMs));
    // The drive has no name of its own: the report names it by its kind and its ID.
    EXPECT_EQ(report, QStringLiteral("Write changes: 0 of 1 device written.\nNot written:\nRoller drive, 1 channel, "
                                     "standard (241000): its links cannot be written: the device has no link table"))
        << report.toStdString();
    EXPECT_TRUE(drive->MemTx.Missing);
    EXPECT_NE(drive->MemTx.State, MemState::Read) << "the table is left unread";
    ASSERT_NE(drive->PrvniTx, nullptr);
    EXPECT_NE(drive->PrvniTx->State, TXREC_READ);
    EXPECT_EQ(drive->LinksWithoutTable(), 1);

    // Read all reads what the device has, and says that its links cannot be written.
    prompt_.Clear();
    const int32_t devices = k_->ReadAll();
    ASSERT_GE(devices, 1);
    ASSERT_TRUE(WaitFor([&] { return !k_->ReadAllRunning() && !k_->Engine().GetLastPrvek(); }, kWaitHangGuardMs));
    report.clear();
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TScriptedPrompt::Call &c : prompt_.Calls())
                if (c.text.startsWith(QStringLiteral("Read all:")))
                    report = c.text;
            return !report.isEmpty();
        },
        kWaitHangGuardMs));
    EXPECT_EQ(drive->MemOBJName.State, MemState::Read);
    EXPECT_TRUE(drive->MemTx.Missing);
    EXPECT_EQ(report, QStringLiteral("Read all: %1 of %1 %2 read.\nLinks that cannot be written:\n")
                              .arg(devices)
                              .arg(devices == 1 ? "device" : "devices") +
                          QStringLiteral("Blind (241000): its links cannot be written: the device has no link table"))
        << report.toStdString();

    // The links tab: the waiting link is listed, and no new one is made.
    ShowLinks();
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, drive->Objects));
    ASSERT_NO_FATAL_FAILURE(SelectInTree(1, button->Objects));
    EXPECT_EQ(tab_->Grid()->model()->rowCount(), 1);
    const QString why = QStringLiteral("No link: ") + drive->Nazev(-1, true) +
                        QStringLiteral(" has no link table, so no link can be written into it.");
    EXPECT_FALSE(Button("VazbyNewButton")->isEnabled());
    EXPECT_EQ(Button("VazbyNewButton")->toolTip(), why);
    EXPECT_EQ(tab_->CurrentSet() & (Vazby::NewTx | Vazby::Retr | Vazby::PR | Vazby::Clone | Vazby::Copy), 0u)
        << VazbyFlagsToStr(tab_->CurrentSet()).toStdString();
    // A drop onto the grid's empty part makes nothing, and its menu says why.
    QWidget *viewport = tab_->Grid()->viewport();
    tab_->VazbyGridDragDrop(tab_->Grid(), 1, QPoint(10, viewport->height() - 10), false);
    ASSERT_TRUE(tab_->Menu()->isVisible());
    QAction *noLink = tab_->Menu()->findChild<QAction *>("mnuVazbyNoLink");
    ASSERT_NE(noLink, nullptr);
    EXPECT_EQ(noLink->text(), why);
    EXPECT_FALSE(noLink->isEnabled());
    tab_->Menu()->hide();
    int records = 0;
    for (const TZRF8TxRec *r = drive->PrvniTx; r; r = r->Dalsi)
        records += r->State != TXREC_FREE ? 1 : 0;
    EXPECT_EQ(records, 1);
    EXPECT_TRUE(editors_.kinds.empty());
}

class PriorityLinkTest : public LinksTabTest {
protected:
    std::string Building() const override { return FENDRAL_FIXTURES "/priority_building.xml"; }
    TWindowLinkEditors windows_; // the program's own editor service
};

TEST_F(PriorityLinkTest, LinkMadeInItsEditorIsWrittenAndReadBackAfterARestart)
{
    SetLinkEditors(&windows_);
    ASSERT_NO_FATAL_FAILURE(Start());
    TZRF8Element *relay = AddAndRead(kRelay);
    TZRF8Element *button = AddAndRead(kButton);
    ASSERT_NE(relay, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ReadAll(relay)) << relay->MemTx.Length << " state " << relay->MemTx.State;
    ASSERT_NE(button->Objects, nullptr);

    ShowLinks();
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay));
    ASSERT_NO_FATAL_FAILURE(SelectInTree(1, button->Objects));
    Button("VazbyAdvanceButton")->click();
    QAction *priority = tab_->Menu()->findChild<QAction *>("mnuVazbyNovaPri");
    ASSERT_NE(priority, nullptr);
    ASSERT_TRUE(priority->isVisible()) << VazbyFlagsToStr(tab_->CurrentSet()).toStdString();
    tab_->Menu()->hide();

    // The editor, once it shows: transmitter priority 4, the device priority set to 3 for the
    // first channel, enabled; then OK.
    bool filled = false;
    QString problem;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TSensPriorityForm *>(QApplication::activeModalWidget());
        if (!form) {
            problem = QStringLiteral("no priority editor shown");
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        // The button the link answers, ticked in the sender's panel: one button sets or clears
        // the device priority.
        form->findChild<QAbstractButton *>("BSOn1Box")->click();
        auto *set = form->findChild<QCheckBox *>("RxPrioritySetBox");
        if (!set->isEnabled() || form->findChild<QCheckBox *>("RxPrioritySetClrBox")->isEnabled())
            problem = QStringLiteral("one button must offer Set and not Set+Clear");
        set->click();
        form->findChild<QSpinBox *>("RxPriorityEdit")->setValue(3);
        form->findChild<QSpinBox *>("TxPriorityEdit")->setValue(4);
        form->findChild<QCheckBox *>("CurReleBox1")->setChecked(true);
        form->findChild<QCheckBox *>("EnableBox")->setChecked(true);
        auto *ok = form->findChild<QPushButton *>("OKButton");
        if (!ok->isEnabled())
            problem = QStringLiteral("OK is disabled");
        ok->click();
        filled = true;
    });
    priority->trigger();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(filled);
    ASSERT_NE(relay->PrvniTx, nullptr);
    EXPECT_EQ(relay->PrvniTx->GetID(), kButton);
    EXPECT_EQ(relay->PrvniTx->GetFnc(), 5);
    EXPECT_EQ(relay->PrvniTx->GetRecData(9, 0xFF), 4);
    EXPECT_EQ(relay->PrvniTx->GetRecData(10, 0xFF), 3);
    EXPECT_EQ(relay->PrvniTx->GetRecData(7, 0xFF) & 0x01, 0x01);
    EXPECT_EQ(relay->PrvniTx->State, TXREC_EDIT);

    Action("ToolWrite")->trigger();
    ASSERT_TRUE(WaitFor(
        [&] { return relay->PrvniTx && relay->PrvniTx->State == TXREC_READ && !k_->Engine().GetLastPrvek(); }, 60000))
        << TZRF8TxRec::StateText(relay->PrvniTx ? relay->PrvniTx->State : -1).toStdString();
    QByteArray written;
    for (int i = 0; i < 16; ++i)
        written.append(char(relay->PrvniTx->GetRecData(i, 0xFF)));

    Close();
    ASSERT_NO_FATAL_FAILURE(Start());
    relay = AddAndRead(kRelay);
    button = AddAndRead(kButton);
    ASSERT_TRUE(ReadAll(relay)) << relay->MemTx.Length << " state " << relay->MemTx.State;
    ASSERT_NE(relay->PrvniTx, nullptr);
    QByteArray read;
    for (int i = 0; i < 16; ++i)
        read.append(char(relay->PrvniTx->GetRecData(i, 0xFF)));
    EXPECT_EQ(read.toHex().toStdString(), written.toHex().toStdString());
    EXPECT_EQ(relay->PrvniTx->GetFnc(), 5);

    // Opened again from the grid, the editor shows what the device holds.
    ShowLinks();
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay));
    ASSERT_TRUE(WaitFor([&] { return tab_->Grid()->model()->rowCount() == 1; }, kWaitHangGuardMs));
    tab_->Grid()->setCurrentIndex(tab_->Grid()->model()->index(0, 0));
    int shownTx = -1, shownRx = -1;
    bool shownSet = false;
    QTimer::singleShot(0, [&] {
        if (auto *form = qobject_cast<TSensPriorityForm *>(QApplication::activeModalWidget())) {
            shownTx = form->findChild<QSpinBox *>("TxPriorityEdit")->value();
            shownRx = form->findChild<QSpinBox *>("RxPriorityEdit")->value();
            shownSet = form->findChild<QCheckBox *>("RxPrioritySetBox")->isChecked();
            form->reject();
        } else if (QWidget *w = QApplication::activeModalWidget()) {
            w->close();
        }
    });
    ASSERT_TRUE(WaitFor([&] { return Button("VazbyEditButton")->isEnabled(); }, kWaitHangGuardMs));
    Button("VazbyEditButton")->click();
    EXPECT_EQ(shownTx, 4);
    EXPECT_EQ(shownRx, 3);
    EXPECT_TRUE(shownSet);
}

} // namespace

namespace {

// A deleted link comes back ("Restore" in the menu, Ctrl+Z on the list) only while the deletion
// is the project's alone. Once the device took it (a write) or its links were read again, the
// project's table is the device's: bringing the link back then would show a link the device
// does not hold, with nothing left to write. The relay of this building holds one link of the
// button, made and written in the tab first, as an installer does.
class DeletedLinkTest : public LinksTabTest {
protected:
    void StartWithTheLinkHeld()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        relay_ = AddAndRead(kRelay);
        button_ = AddAndRead(kButton);
        ASSERT_TRUE(relay_ && button_);
        ASSERT_TRUE(ReadAll(relay_)) << relay_->MemTx.Length << " state " << relay_->MemTx.State;
        ASSERT_NE(button_->Objects, nullptr);
        ShowLinks();
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        ASSERT_NO_FATAL_FAILURE(MakeTheLink());
    }
    // The button's link onto the relay's first output, written into the device.
    void MakeTheLink()
    {
        ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay_->Objects));
        ASSERT_NO_FATAL_FAILURE(SelectInTree(1, button_->Objects));
        tab_->VazbyGridDragDrop(tab_->Grid(), 1, QPoint(10, tab_->Grid()->viewport()->height() - 10), false);
        ASSERT_EQ(Held(relay_).size(), 1u);
        ASSERT_EQ(Write(), "Write changes: 1 of 1 device written.");
        ASSERT_NE(relay_->PrvniTx, nullptr);
        ASSERT_EQ(relay_->PrvniTx->State, TXREC_READ);
        ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay_));
        ASSERT_TRUE(WaitFor([&] { return tab_->Grid()->model()->rowCount() == 1; }, kWaitHangGuardMs));
    }
    // The links the project holds in a device: address and bytes of every record in use.
    static std::vector<std::string> Held(TZRF8Element *e)
    {
        std::vector<std::string> held;
        for (const TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi) {
            if (r->State == TXREC_FREE || r->State == TXREC_DELE)
                continue;
            QByteArray bytes;
            for (int i = 0; i < r->Delka; ++i)
                bytes.append(char(r->GetRecData(i, 0xFF)));
            held.push_back(std::to_string(r->Adresa) + ": " + bytes.toHex(' ').toStdString() + " " +
                           TZRF8TxRec::StateText(r->State).toStdString());
        }
        return held;
    }
    // "Write changes" (or "Write all", asked first) to its end; the first line of what its end told.
    std::string Write(bool all = false)
    {
        prompt_.Clear();
        if (all) {
            prompt_.Queue(TPromptAnswer::Yes);
            Action("pmnuWriteAll")->trigger();
        } else {
            Action("ToolWrite")->trigger();
        }
        QString report;
        const bool ended = WaitFor(
            [&] {
                // The end's report, not the question "Write all" asks first.
                for (const TScriptedPrompt::Call &c : prompt_.Calls())
                    if (c.text.startsWith(QStringLiteral("Write changes:")) ||
                        c.text.startsWith(QStringLiteral("Write all:")))
                        report = c.text.section(QLatin1Char('\n'), 0, 0);
                return !report.isEmpty() && !k_->WriteRunning() && !k_->Engine().GetLastPrvek();
            },
            kWaitHangGuardMs);
        return ended ? report.toStdString() : std::string("(no end of the write)");
    }
    // The device popup's "Read": its memories and links read again from the device.
    bool ReadAgain()
    {
        k_->Engine().SetElementState(relay_, ElementRq::Read, true);
        return WaitFor(
            [&] {
                return relay_->MemTx.State == MemState::Read && relay_->MemBase.State == MemState::Read &&
                       !k_->Engine().GetLastPrvek();
            },
            kWaitHangGuardMs);
    }
    // The row of a sender's link chosen in the list (the first one without a sender).
    void SelectRowOf(TZRF8Element *sender)
    {
        QTableView *grid = tab_->Grid();
        const QString name = sender ? sender->Nazev(0, false) : QString();
        int row = -1;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
                    if (!sender || grid->model()->index(r, 1).data().toString() == name)
                        row = r;
                return row >= 0;
            },
            kWaitHangGuardMs));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    // A link deleted with the Delete key, as the list asks.
    void DeleteTheRow(TZRF8Element *sender = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(SelectRowOf(sender));
        const size_t before = Held(relay_).size();
        prompt_.Queue(TPromptAnswer::Yes);
        QTest::keyClick(tab_->Grid(), Qt::Key_Delete);
        ASSERT_EQ(Held(relay_).size(), before - 1);
    }
    // The links menu as it opens over the list: does it offer "Restore"?
    bool RestoreOffered()
    {
        QAction *restore = tab_->PrepareMenu(tab_->CurrentSet())->findChild<QAction *>("mnuVazbyRestore");
        return restore && restore->isVisible();
    }
    void CtrlZ()
    {
        tab_->Grid()->setFocus();
        QTest::keyClick(tab_->Grid(), Qt::Key_Z, Qt::ControlModifier);
    }

    TZRF8Element *relay_ = nullptr;
    TZRF8Element *button_ = nullptr;
};

} // namespace

// Before the write the deletion comes back, as it was read from the device, with nothing to
// write. Written, by "Write changes" (the record erased on its own) or by "Write all" (the
// whole table written), it is not offered, Ctrl+Z brings nothing back, nothing is left to
// write (no link in the project), and a read of the device finds the table the project holds.
TEST_F(DeletedLinkTest, ComesBackBeforeTheWriteAndNeverAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheLinkHeld());
    const std::vector<std::string> held = Held(relay_);

    // Not written yet: Ctrl+Z brings it back, bytes and state; nothing is left to write.
    EXPECT_FALSE(RestoreOffered());
    ASSERT_NO_FATAL_FAILURE(DeleteTheRow());
    EXPECT_TRUE(RestoreOffered());
    CtrlZ();
    EXPECT_EQ(Held(relay_), held);
    EXPECT_EQ(tab_->Grid()->model()->rowCount(), 1);
    EXPECT_EQ(Write(), "Write changes: no device of the project has changes to write.");

    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "Write all" : "Write changes");
        if (Held(relay_).empty()) {
            ASSERT_NO_FATAL_FAILURE(MakeTheLink());
        }
        ASSERT_NO_FATAL_FAILURE(DeleteTheRow());
        ASSERT_TRUE(RestoreOffered());
        EXPECT_EQ(Write(all), all ? "Write all: 1 of 1 device written." : "Write changes: 1 of 1 device written.");

        EXPECT_FALSE(RestoreOffered());
        CtrlZ();
        tab_->RestoreDeletedLink(); // the menu's item, had it been there
        // No link, and so none waiting to be written.
        EXPECT_TRUE(Held(relay_).empty());
        EXPECT_EQ(tab_->Grid()->model()->rowCount(), 0);
        EXPECT_EQ(Write(), "Write changes: no device of the project has changes to write.");
        // The device holds what the project does.
        ASSERT_TRUE(ReadAgain());
        EXPECT_TRUE(Held(relay_).empty());
        EXPECT_FALSE(RestoreOffered());
    }
}

// Two new links made in the tab and not yet written, the second in the slot right after the
// first: the first, deleted, comes back into its own slot by Ctrl+Z, and deleted again by the
// menu's "Restore", each time with its bytes and state; the second stays as it was. Written, the
// device holds both.
TEST_F(DeletedLinkTest, ANewLinkWithALinkRightAfterItComesBackByCtrlZAndByRestore)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    relay_ = AddAndRead(kRelay);
    button_ = AddAndRead(kButton);
    TZRF8Element *button2 = AddAndRead(kButton2);
    ASSERT_TRUE(relay_ && button_ && button2);
    ASSERT_TRUE(ReadAll(relay_));
    ASSERT_TRUE(button_->Objects && button2->Objects);
    ShowLinks();
    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    for (TZRF8Element *sender : {button_, button2}) {
        ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay_->Objects));
        ASSERT_NO_FATAL_FAILURE(SelectInTree(1, sender->Objects));
        tab_->VazbyGridDragDrop(tab_->Grid(), 1, QPoint(10, tab_->Grid()->viewport()->height() - 10), false);
    }
    const std::vector<std::string> held = Held(relay_);
    ASSERT_EQ(held.size(), 2u);
    ASSERT_EQ(held[0].rfind("0: bf 12 34", 0), 0u) << held[0];
    ASSERT_EQ(held[1].rfind("16: bf 12 35", 0), 0u) << held[1];
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay_));
    ASSERT_TRUE(WaitFor([&] { return tab_->Grid()->model()->rowCount() == 2; }, kWaitHangGuardMs));

    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "Restore" : "Ctrl+Z");
        // The first row: the link in the first slot.
        ASSERT_NO_FATAL_FAILURE(DeleteTheRow());
        ASSERT_EQ(Held(relay_), std::vector<std::string>{held[1]});
        ASSERT_TRUE(RestoreOffered());
        if (byMenu)
            tab_->PrepareMenu(tab_->CurrentSet())->findChild<QAction *>("mnuVazbyRestore")->trigger();
        else
            CtrlZ();
        EXPECT_EQ(Held(relay_), held);
        EXPECT_EQ(tab_->Grid()->model()->rowCount(), 2);
        EXPECT_FALSE(RestoreOffered());
    }

    EXPECT_EQ(Write(), "Write changes: 1 of 1 device written.");
    ASSERT_TRUE(ReadAgain());
    std::vector<std::string> read = held;
    for (std::string &link : read)
        link.replace(link.rfind(" [EDIT]"), 7, " [READ]");
    EXPECT_EQ(Held(relay_), read);
}

// The device's links read again after a deletion: the project holds what the device does, and
// the deletion from before is not offered any more. Not written, the link is read back as the
// device holds it; written and then read (the device's deleted slot read back into the project),
// nothing comes back and the device still holds no link.
TEST_F(DeletedLinkTest, ReadAgainTheDeletionFromBeforeIsGone)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheLinkHeld());
    const std::vector<std::string> held = Held(relay_);
    ASSERT_NO_FATAL_FAILURE(DeleteTheRow());
    ASSERT_TRUE(RestoreOffered());
    ASSERT_TRUE(ReadAgain());
    EXPECT_EQ(Held(relay_), held);
    EXPECT_FALSE(RestoreOffered());

    ASSERT_NO_FATAL_FAILURE(DeleteTheRow());
    ASSERT_EQ(Write(), "Write changes: 1 of 1 device written.");
    ASSERT_TRUE(ReadAgain());
    EXPECT_FALSE(RestoreOffered());
    CtrlZ();
    EXPECT_TRUE(Held(relay_).empty());
    ASSERT_TRUE(ReadAgain());
    EXPECT_TRUE(Held(relay_).empty());
}

// Written, the deletion is the device's: it holds the slot as deleted, and reading it back into
// the project leaves nothing to write. A second "Write changes" finds no change and sends the
// device nothing (its change counter stays), also after the project was saved and opened again;
// a new link takes the slot and is written as the first one was.
TEST_F(DeletedLinkTest, WrittenDeletionLeavesNothingToWrite)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheLinkHeld());
    const std::vector<std::string> held = Held(relay_);
    ASSERT_EQ(held.size(), 1u);
    const int32_t slot = relay_->PrvniTx->Adresa;
    ASSERT_NO_FATAL_FAILURE(DeleteTheRow());
    ASSERT_EQ(Write(), "Write changes: 1 of 1 device written.");
    ASSERT_TRUE(ReadAgain());
    const int32_t change = relay_->MemTx.MemChange;
    const auto slotState = [&] {
        for (const TZRF8TxRec *r = relay_->PrvniTx; r; r = r->Dalsi)
            if (r->Adresa == slot)
                return TZRF8TxRec::StateText(r->State).toStdString();
        return std::string("(no record)");
    };
    // The slot as the device holds it: deleted, nothing to erase.
    EXPECT_EQ(slotState(), "[FREE]");
    EXPECT_EQ(relay_->MemTx.Mem[size_t(slot)], 0x02);

    EXPECT_EQ(Write(), "Write changes: no device of the project has changes to write.");
    ASSERT_TRUE(ReadAgain());
    EXPECT_EQ(relay_->MemTx.MemChange, change) << "the device took a write or an erasure";
    EXPECT_TRUE(Held(relay_).empty());
    EXPECT_EQ(slotState(), "[FREE]");

    // Saved and opened again: still nothing to write.
    const QString file = program_.FilePath("deleted.k5c");
    ASSERT_EQ(c_->ProjectSaveToFile(file), 1);
    ASSERT_EQ(c_->ProjectOpen(file, false, false), 1);
    relay_ = ProjectElements()->SearchElementID(kRelay, ElementList::All, false);
    button_ = ProjectElements()->SearchElementID(kButton, ElementList::All, false);
    ASSERT_TRUE(relay_ && button_);
    EXPECT_EQ(slotState(), "[FREE]");
    EXPECT_EQ(Write(), "Write changes: no device of the project has changes to write.");
    ASSERT_TRUE(ReadAgain());
    EXPECT_EQ(relay_->MemTx.MemChange, change) << "the device took a write or an erasure";

    // A new link takes the slot and is written: the device holds it as it held the first.
    ShowLinks();
    ASSERT_NO_FATAL_FAILURE(MakeTheLink());
    EXPECT_EQ(relay_->PrvniTx->Adresa, slot);
    ASSERT_TRUE(ReadAgain());
    EXPECT_EQ(Held(relay_), held);
    EXPECT_EQ(Write(), "Write changes: no device of the project has changes to write.");
}

// A destination sender: the Raspberry Pi gateway's first channel sends destination telegrams
// (message type 13), which a receiver obeys on all its outputs. Its link in one relay, copied or
// moved in the back direction onto a channel of another relay, drives every output there as well
// (channel mask 0xFF), not only the channel chosen in the right tree.
class DestLinkTest : public LinksTabTest {
protected:
    std::string Building() const override { return FENDRAL_FIXTURES "/dest_links_building.xml"; }
};

TEST_F(DestLinkTest, ADestinationLinkCopiedOrMovedOntoAnotherReceiverDrivesEveryOutput)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TZRF8Element *hall = AddAndRead(0x201B2C), *porch = AddAndRead(0x201B40), *attic = AddAndRead(0x201B60);
    TZRF8Element *gate = AddAndRead(0x140020);
    ASSERT_TRUE(hall && porch && attic && gate);
    ASSERT_TRUE(ReadAll(hall));
    ASSERT_TRUE(WaitFor(
        [&] {
            return !k_->Engine().GetLastPrvek() && porch->MemTx.State == MemState::Read &&
                   attic->MemTx.State == MemState::Read;
        },
        60000));
    TZRF8Object *dest = gate->ObjectOfIndex(0);
    ASSERT_NE(dest, nullptr);
    ASSERT_EQ(gate->DejTyp(dest, false), 13);

    // Forward: the gateway's destination channel linked to the hall's relay.
    ShowLinks();
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, hall->ObjectOfIndex(0)));
    ASSERT_NO_FATAL_FAILURE(SelectInTree(1, dest));
    ASSERT_TRUE(Button("VazbyNewButton")->isEnabled()) << VazbyFlagsToStr(tab_->CurrentSet()).toStdString();
    Button("VazbyNewButton")->click();
    TZRF8TxRec *link = hall->PrvniTx;
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->GetMsgType(), 13);
    ASSERT_EQ(link->GetRecData(7, 0xFF), 0xFF);

    // Back: the gateway's channel is the master; its link in the hall is the row, the other
    // relay's second output the receiver.
    Button("LeftTreeMasterPanel")->click();
    ASSERT_NO_FATAL_FAILURE(SelectInTree(1, dest));
    const struct {
        const char *name;
        const char *item;
        TZRF8Element *onto;
        int32_t hallAfter; // the hall's link afterwards
    } cases[] = {
        {"copied onto the porch", "mnuVazbyKopirovat", porch, TXREC_EDIT},
        {"moved onto the attic", "mnuVazbyPresunout", attic, TXREC_DELE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SelectInTree(2, c.onto->ObjectOfIndex(1)));
        const QAbstractItemModel *rows = tab_->BackGrid()->model();
        int hallRow = -1;
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->index(r, 5).data().toString() == hall->Nazev(-1, false))
                hallRow = r;
        ASSERT_GE(hallRow, 0);
        tab_->BackGrid()->setCurrentIndex(rows->index(hallRow, 0));
        ASSERT_EQ(tab_->VazbySelectedTxRec(), link);
        Button("VazbyAdvanceButton")->click();
        QAction *action = tab_->Menu()->findChild<QAction *>(c.item);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isVisible()) << VazbyFlagsToStr(tab_->CurrentSet()).toStdString();
        tab_->Menu()->hide();
        action->trigger();
        const TZRF8TxRec *made = c.onto->PrvniTx;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetID(), dest->ID & 0xFFFFFF);
        EXPECT_EQ(made->GetMsgType(), 13);
        EXPECT_EQ(made->GetRecData(7, 0xFF), 0xFF) << "every output of the relay";
        EXPECT_EQ(made->State, TXREC_EDIT);
        EXPECT_EQ(link->State, c.hallAfter);
    }
}

// What the installer opened and chose in the links view's two trees stays so across the roads
// that fill the trees again: a read of the receiver (the popup's Read, as Ctrl+R), Read all, and
// the link to the radio interface closed and opened again, each in the links view and from the
// project tree's page (where the links view's trees are let go). The grid goes on listing the
// chosen receiver's links.
TEST_F(LinksTabTest, AReadAndAReconnectKeepWhatIsOpenAndChosenInTheTrees)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TZRF8Element *relay = AddAndRead(kRelay);
    TZRF8Element *button = AddAndRead(kButton);
    ASSERT_TRUE(relay && button);
    ASSERT_TRUE(ReadAll(relay));
    ASSERT_NE(button->Objects, nullptr);
    ShowLinks();
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay->ObjectOfIndex(1)));
    ASSERT_NO_FATAL_FAILURE(SelectInTree(1, button->Objects));
    // The link the grid lists.
    ASSERT_TRUE(Button("VazbyNewButton")->isEnabled()) << VazbyFlagsToStr(tab_->CurrentSet()).toStdString();
    Button("VazbyNewButton")->click();
    ASSERT_NE(relay->PrvniTx, nullptr);
    // The whole relay lists it (this receiver kind does not describe a link per output).
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, relay));
    ASSERT_EQ(tab_->Grid()->model()->rowCount(), 1);
    Action("ToolWrite")->trigger();
    ASSERT_TRUE(WaitFor(
        [&] { return !k_->Engine().GetLastPrvek() && relay->PrvniTx && relay->PrvniTx->State == TXREC_READ; }, 60000));

    // Where each tree stands: the chosen item, and every node open above it.
    const auto state = [&](int tree) {
        QTreeView *v = form_->TreeView(tree);
        const TTreeNode *n = form_->TreeModel(tree)->Node(v->currentIndex());
        std::string s = n && n->Data ? n->Data->TreeCacheText.toStdString() : std::string("(nothing chosen)");
        for (QModelIndex i = v->currentIndex().parent(); i.isValid(); i = i.parent())
            s += v->isExpanded(i) ? " < open " : " < closed ";
        return s;
    };
    for (int tree : {1, 2})
        for (QModelIndex i = form_->TreeView(tree)->currentIndex().parent(); i.isValid(); i = i.parent())
            form_->TreeView(tree)->expand(i);
    const std::string left = state(1), right = state(2);
    ASSERT_EQ(form_->TreeModel(1)->Node(form_->TreeView(1)->currentIndex())->Data, button->Objects);
    ASSERT_EQ(form_->TreeModel(2)->Node(form_->TreeView(2)->currentIndex())->Data, relay);

    const struct {
        const char *name;
        std::function<void()> road;
    } cases[] = {
        {"the popup's Read",
         [&] {
             c_->Popup.PopupElement = relay;
             c_->Popup.PopupObject = nullptr;
             ASSERT_TRUE(c_->Popup.Run(TPopupItem::TreePopupReadAll));
         }},
        {"Read all", [&] { ASSERT_GT(k_->ReadAll(), 0); }},
        {"the link closed and opened again",
         [&] {
             Action("ToolConnect")->trigger();
             ASSERT_TRUE(
                 WaitFor([&] { return !c_->Connected() && Action("ToolConnect")->isEnabled(); }, kWaitHangGuardMs));
             Action("ToolConnect")->trigger();
             ASSERT_TRUE(WaitFor([&] { return c_->Connected(); }, kWaitHangGuardMs));
             ASSERT_TRUE(WaitFor([&] { return Action("ToolRead")->isEnabled(); }, kWaitHangGuardMs));
         }},
    };
    auto *pages = form_->findChild<QTabWidget *>("MiddlePageControl");
    for (const bool elsewhere : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(elsewhere ? "from the project tree's page" : "in the links view");
            // The window's ticks that follow the project's change.
            const auto ticks = [&] {
                for (int tick = 0; tick < 5; ++tick) {
                    form_->RefreshTimerTimer();
                    QApplication::processEvents();
                }
            };
            if (elsewhere)
                pages->setCurrentWidget(form_->findChild<QWidget *>("InfoTab"));
            prompt_.Clear();
            prompt_.Queue(TPromptAnswer::Yes); // Read all's question
            ASSERT_NO_FATAL_FAILURE(c.road());
            ASSERT_TRUE(WaitFor(
                [&] {
                    return !k_->Engine().GetLastPrvek() && !k_->ReadAllRunning() &&
                           relay->MemTx.State == MemState::Read;
                },
                60000));
            ticks();
            if (elsewhere) {
                ShowLinks();
                ticks();
            }
            EXPECT_EQ(state(1), left);
            EXPECT_EQ(state(2), right);
            EXPECT_TRUE(tab_->Grid()->isVisible());
            EXPECT_EQ(tab_->VazbyOutputSelected(), relay);
            EXPECT_EQ(tab_->VazbyInputSelected(), button->Objects);
            EXPECT_EQ(tab_->Grid()->model()->rowCount(), 1);
        }
}
