// Drag and drop between the trees in the main window, on the program's own road against
// corvane-sim: a device the radio heard, dragged from the search tree into the project, joins it
// and is read; a virtual relay made in the virtual devices window (from the Project menu) gets a
// link, is dropped onto the real relay, and the link is written into the simulated device and
// read back from it. Drags from outside the trees are refused.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/CommSetupForm.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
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
#include "trees/ui/TreeDropFilter.h"
#include "trees/ui/TreeViewModel.h"
#include "virtualdev/ui/VirtualDeviceForm.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay = 0x201B2C, kButton = 0xBF1234;

// The communication setup chooses the simulator over TCP; the virtual devices window is filled
// as a user does: the filter text, then one click on "Create".
class TDropDialogs final : public TAppDialogs {
public:
    bool CommSetup(TComSetupChoice &choice) override
    {
        TComDrvSerialSetupForm form;
        form.LoadChoice(choice);
        if (auto *more = form.findChild<QPushButton *>("AdvanceBitBtn"); more && more->isVisible())
            more->click();
        form.findChild<QRadioButton *>("IpDeviceRadioButton")->click();
        form.findChild<QLineEdit *>("TCPAddrEdit")->setText("127.0.0.1");
        form.findChild<QLineEdit *>("TCPPortEdit")->setText(tcpPort);
        form.findChild<QPushButton *>("OKButton")->click();
        if (form.result() != QDialog::Accepted)
            return false;
        form.StoreChoice(choice);
        return true;
    }
    QString ProjectFile(const TFileDialogRequest &) override { return QString(); }
    bool VirtualDevices(TVirtualDeviceModel &model) override
    {
        TVirtualDeviceForm form(model);
        form.findChild<QLineEdit *>("TypeNameFiltrEdit")->setText(virtualFilter);
        form.TypeNameTimerTimer();
        shownName = form.findChild<QLineEdit *>("DevicePresetNameEdit")->text();
        form.findChild<QPushButton *>("DeviceAddBtn")->click();
        form.findChild<QPushButton *>("CloseBtn")->click();
        return true;
    }
    void DropNotice(const QString &, const QString &text) override { notices << text; }
    QString tcpPort;
    QString virtualFilter;
    QString shownName;
    QStringList notices;
};

class TreeDropsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        InstallProjectFileReader();
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_FIXTURES "/links_building.xml",
                    "--keys", keys.toStdString()});
        dialogs_.tcpPort = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.tcpPort.isEmpty()) << sim_.Printed();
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
        drops_ = form_->findChild<TTreeDropFilter *>("TreeDropFilter");
        ASSERT_NE(drops_, nullptr);
    }
    void TearDown() override
    {
        if (form_) {
            prompt_.Queue(TPromptAnswer::No); // do not save the project
            form_->close();
        }
        form_.reset();
        c_.reset();
        k_.reset();
        TZRF8ProjectFile::FreeMainProject();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        AppSetup.Language = 0;
    }
    QAction *Action(const char *name) const { return form_->findChild<QAction *>(name); }
    // The centre of an item's node in a tree view (the tree takes a new item at the next tick).
    QPoint NodePoint(int tree, TEIOClass *item)
    {
        TZRF8TreeSetup *setup = c_->Trees.TreeSetupOf(tree);
        TTreeNode *node = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] {
                node = setup->SearchNodeByEIO(item, false);
                return node != nullptr;
            },
            kWaitHangGuardMs));
        if (!node)
            return {};
        const QModelIndex mi = form_->TreeModel(tree)->IndexOf(node);
        form_->TreeView(tree)->scrollTo(mi);
        return form_->TreeView(tree)->visualRect(mi).center();
    }
    void Select(int tree, TEIOClass *item)
    {
        const QPoint p = NodePoint(tree, item);
        form_->TreeView(tree)->setCurrentIndex(form_->TreeView(tree)->indexAt(p));
        ASSERT_EQ(
            TEIOClass::asTZRF8Element(form_->TreeModel(tree)->Node(form_->TreeView(tree)->currentIndex())->Data, true),
            TEIOClass::asTZRF8Element(item, true));
    }
    bool Idle() { return !k_->Engine().GetLastPrvek(); }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/lang")};
    TScriptedPrompt prompt_;
    TDropDialogs dialogs_;
    TSimProcess sim_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
    TTreeDropFilter *drops_ = nullptr;
};

} // namespace

TEST_F(TreeDropsTest, AHeardDeviceDraggedIntoTheProjectJoinsItAndIsRead)
{
    // The radio heard the relay: it stands in the search tree, not in the project.
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    ASSERT_FALSE(relay->IsInArray(ElementList::Project));
    form_->ViewModeSet(ViewModes::Search, 0);
    Select(3, relay);
    QTreeView *project = form_->TreeView(0);
    const QPoint empty(20, project->viewport()->height() - 10);

    // Files from outside the program are refused and change nothing.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(program_.FilePath("x.k5c"))});
    QDropEvent outside(QPointF(empty), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(project->viewport(), &outside);
    EXPECT_FALSE(outside.isAccepted());
    EXPECT_FALSE(relay->IsInArray(ElementList::Project));

    // From the search tree onto the project tree: it joins the project and is read.
    EXPECT_TRUE(drops_->DragOver(0, 3, empty, Qt::NoModifier));
    EXPECT_EQ(drops_->DragDrop(0, 3, empty, Qt::NoModifier), TTreeDropKind::AddToProject);
    EXPECT_TRUE(relay->IsInArray(ElementList::Real));
    EXPECT_GE(form_->LeftTreeSearchAndSelectID(kRelay, project), 0);
    EXPECT_TRUE(WaitFor([&] { return form_->windowTitle().startsWith("*"); }, kWaitHangGuardMs));
    ASSERT_TRUE(WaitFor(
        [&] { return Idle() && relay->MemBase.State == MemState::Read && relay->MemTx.State == MemState::Read; },
        60000))
        << MemStateString(relay->MemBase.State).toStdString();
    EXPECT_EQ(relay->MemTx.Length, 128);
    // A project device has left the search tree: nothing is left there to drag.
    EXPECT_TRUE(WaitFor([&] { return !c_->Trees.SearchTreeSetup.SearchNodeByEIO(relay, false); }, kWaitHangGuardMs));
    EXPECT_FALSE(drops_->DragOver(0, 3, empty, Qt::NoModifier));
}

TEST_F(TreeDropsTest, AVirtualRelayWithALinkDroppedOnTheRealOneWritesTheLink)
{
    // The real relay and the button are in the project and read.
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    TZRF8Element *button = k_->Engine().NewIDProcess(nullptr, kButton, 0, nullptr, -1);
    ASSERT_TRUE(relay && button);
    k_->ElementAddToProject(relay);
    k_->ElementAddToProject(button);
    ASSERT_TRUE(WaitFor([&] { return Idle() && relay->MemTx.State == MemState::Read; }, 60000));
    ASSERT_EQ(relay->PrvniTx, nullptr);

    // Project > Add virtual devices: one relay of the relay's block, named "Planned".
    dialogs_.virtualFilter = QStringLiteral("#201B2C=Planned");
    Action("MenuProjectAddVirtual")->trigger();
    EXPECT_EQ(dialogs_.shownName, QStringLiteral("Planned"));
    TZRF8Element *virt = nullptr;
    for (TZRF8Element *e : *TZRF8ProjectFile::GetMainProject()->Elements)
        if (e->IsInArray(ElementList::Virtual))
            virt = e;
    ASSERT_NE(virt, nullptr);
    EXPECT_EQ(virt->Nazev(-1, false), QStringLiteral("Planned"));
    EXPECT_EQ(virt->RealID(), kRelay);
    EXPECT_TRUE(virt->IsFCCompatible(kRelay, true));

    // It obeys the button on its first output.
    ASSERT_TRUE(virt->TxMemAble()) << virt->MemTx.Length;
    TZRF8TxRec *link = virt->NewTxRec(16, kButton);
    ASSERT_NE(link, nullptr);
    link->SetEnabled(true);
    link->SetRecData(7, 1);
    link->State = TXREC_EDIT;
    virt->MemTx.State = MemState::Changed;

    // Dragged onto the real relay in the project tree: after the question, the relay has it.
    Select(0, virt);
    const QPoint onRelay = NodePoint(0, relay);
    EXPECT_TRUE(drops_->DragOver(0, 0, onRelay, Qt::NoModifier));
    EXPECT_FALSE(drops_->DragOver(0, 0, NodePoint(0, button), Qt::NoModifier)) << "another family";
    prompt_.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(drops_->DragDrop(0, 0, onRelay, Qt::NoModifier), TTreeDropKind::VirtualToReal);
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_TRUE(prompt_.Calls().back().text.contains(QStringLiteral("201B2C")))
        << prompt_.Calls().back().text.toStdString();
    EXPECT_FALSE(virt->IsInArray(ElementList::Project));
    ASSERT_NE(relay->PrvniTx, nullptr);
    EXPECT_EQ(relay->PrvniTx->GetID(), kButton);

    // Written into the device, then read back from it.
    Action("ToolWrite")->trigger();
    ASSERT_TRUE(WaitFor([&] { return Idle() && relay->PrvniTx && relay->PrvniTx->State == TXREC_READ; }, 60000))
        << TZRF8TxRec::StateText(relay->PrvniTx ? relay->PrvniTx->State : -1).toStdString();
    while (relay->PrvniTx)
        relay->DeleteTxRec(relay->PrvniTx, true);
    k_->Engine().SetElementState(relay, ElementRq::Read, true);
    ASSERT_TRUE(WaitFor([&] { return Idle() && relay->MemTx.State == MemState::Read && relay->PrvniTx; }, 60000));
    EXPECT_EQ(relay->PrvniTx->GetID(), kButton);
    EXPECT_EQ(relay->PrvniTx->GetRecData(7, 0xFF), 1);
    EXPECT_TRUE(relay->PrvniTx->GetEnabled());

    // In the links view the right tree copies links: the relay's two links onto a relay whose
    // table holds one do not fit, so after the question the user is told and nothing changes.
    TZRF8TxRec *second = relay->NewTxRec(16, kButton);
    ASSERT_NE(second, nullptr);
    second->State = TXREC_EDIT;
    TZRF8Element *other = k_->Engine().NewIDProcess(nullptr, kRelay + 0x14, 0, nullptr, -1);
    ASSERT_NE(other, nullptr);
    other->ArrayIdent = ElementList::Real;
    while (other->PrvniTx)
        other->DeleteTxRec(other->PrvniTx, false);
    other->MemTx.Mem.assign(16, 0xFF);
    other->MemTx.Length = 16;
    other->MemTx.State = MemState::Read;
    TZRF8ProjectFile::SendMessageDataChange(other);
    form_->ViewModeSet(ViewModes::Links, 0);
    Select(2, relay);
    const QPoint onOther = NodePoint(2, other);
    EXPECT_TRUE(drops_->DragOver(2, 2, onOther, Qt::NoModifier));
    prompt_.Queue(TPromptAnswer::Yes);
    EXPECT_EQ(drops_->DragDrop(2, 2, onOther, Qt::NoModifier), TTreeDropKind::NoAction);
    ASSERT_EQ(dialogs_.notices.size(), 1);
    EXPECT_TRUE(dialogs_.notices[0].contains(QStringLiteral("only 1 of 2 links"))) << dialogs_.notices[0].toStdString();
    EXPECT_EQ(other->PrvniTx, nullptr);
    EXPECT_EQ(relay->PrvniTx->State, TXREC_READ) << "the source keeps its link";
}
