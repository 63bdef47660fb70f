// A virtual relay dragged onto the real relay in the project tree, on the program's own road: the
// main window as the start-up makes it, connected to the simulated building, whose relay holds a
// shorter link table than the virtual one, or refuses the read of its table part-way. The links
// the real table will not take are named in the question before anything moves; answered No,
// nothing moves, answered Yes, the real relay holds the others.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "engine/CommandEngine.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/WindowTitle.h"
#include "project/ProjectFile.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/TreeDrop.h"
#include "trees/ui/TreeDropFilter.h"
#include "trees/ui/TreeViewModel.h"
#include "virtualdev/ui/VirtualDeviceForm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRelay = 0x201B2C, kButton = 0xBF1234, kButton2 = 0xBF1235;

// The virtual devices window filled as the installer fills it: the filter text, then "Create".
class TVirtualDialogs final : public TQueuedDialogs {
public:
    bool VirtualDevices(TVirtualDeviceModel &model) override
    {
        TVirtualDeviceForm form(model);
        form.findChild<QLineEdit *>("TypeNameFiltrEdit")->setText(filter);
        form.TypeNameTimerTimer();
        form.findChild<QPushButton *>("DeviceAddBtn")->click();
        form.findChild<QPushButton *>("CloseBtn")->click();
        return true;
    }
    QString filter;
};

// The links a device holds: address and sender of every record in use.
std::vector<std::string> HeldLinks(const TZRF8Element *e)
{
    std::vector<std::string> held;
    for (const TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
        if (!r->HoldsNoLink())
            held.push_back(std::to_string(r->Adresa) + ": " + IDToHexStr(r->GetID()).toStdString());
    return held;
}

class VirtualDropLinksTest : public ::testing::Test {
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
        ASSERT_TRUE(sim::LoadBuilding(FENDRAL_FIXTURES "/links_building.xml", building, &error)) << error;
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
    bool Idle() { return !k_->Engine().GetLastPrvek() && !k_->ReadAllRunning() && !k_->WriteRunning(); }
    // The device is taken into the project (and so read) and its read has ended.
    TZRF8Element *AddAndRead(int32_t id)
    {
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        k_->ElementAddToProject(e);
        EXPECT_TRUE(WaitFor([&] { return Idle() && e->MemBase.State == MemState::Read; }, kWaitHangGuardMs));
        return e;
    }
    QPoint NodePoint(TEIOClass *item)
    {
        TTreeNode *node = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] {
                form_->RefreshTimerTimer();
                node = c_->Trees.TreeSetupOf(0)->SearchNodeByEIO(item, false);
                return node != nullptr;
            },
            kWaitHangGuardMs));
        if (!node)
            return {};
        const QModelIndex mi = form_->TreeModel(0)->IndexOf(node);
        form_->TreeView(0)->scrollTo(mi);
        return form_->TreeView(0)->visualRect(mi).center();
    }
    // Project > Add virtual devices: a relay of the real relay's block, with links from the
    // buttons given, as the links tab leaves them.
    TZRF8Element *VirtualRelay(const QString &name, const std::vector<int32_t> &senders)
    {
        std::vector<TZRF8Element *> before;
        for (TZRF8Element *e : *TZRF8ProjectFile::GetMainProject()->Elements)
            before.push_back(e);
        dialogs_.filter = QStringLiteral("#201B2C=") + name;
        form_->findChild<QAction *>("MenuProjectAddVirtual")->trigger();
        TZRF8Element *virt = nullptr;
        for (TZRF8Element *e : *TZRF8ProjectFile::GetMainProject()->Elements)
            if (e->IsInArray(ElementList::Virtual) && std::find(before.begin(), before.end(), e) == before.end())
                virt = e;
        EXPECT_NE(virt, nullptr);
        if (!virt)
            return nullptr;
        for (int32_t sender : senders) {
            TZRF8TxRec *link = virt->NewTxRec(TXREC_SLOT, sender);
            EXPECT_NE(link, nullptr);
            if (!link)
                return nullptr;
            link->SetEnabled(true);
            link->SetRecData(7, 1);
            link->State = TXREC_EDIT;
        }
        virt->MemTx.State = MemState::Changed;
        return virt;
    }
    // The virtual device dragged onto the real one in the project tree, the question answered;
    // what the drop did and what the question said.
    TTreeDropKind Drop(TZRF8Element *virt, TZRF8Element *real, TPromptAnswer answer, QString &asked)
    {
        const QPoint from = NodePoint(virt);
        form_->TreeView(0)->setCurrentIndex(form_->TreeView(0)->indexAt(from));
        const QPoint onto = NodePoint(real);
        EXPECT_TRUE(drops_->DragOver(0, 0, onto, Qt::NoModifier));
        prompt_.Clear();
        prompt_.Queue(answer);
        const TTreeDropKind done = drops_->DragDrop(0, 0, onto, Qt::NoModifier);
        asked = prompt_.Calls().empty() ? QString() : prompt_.Calls().front().text;
        EXPECT_EQ(prompt_.Calls().size(), 1u) << "one question, nothing told after it";
        return done;
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TVirtualDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
    TTreeDropFilter *drops_ = nullptr;
};

} // namespace

// The virtual relay obeys three links; the real relay's table takes two of them: it holds two
// slots, or the relay refused the read of its table from its third slot on (the slots past it may
// hold links made with another project). The question names the third link, and the refused
// read; No moves nothing, Yes moves the settings and the two links that find a slot.
TEST_F(VirtualDropLinksTest, TheLinksTheRealTableWillNotTakeAreNamedBeforeTheMove)
{
    sim::SimSessionDevice &d = Sim(kRelay);
    // The buttons join the project as the search tab's add makes them.
    TZRF8Element *button = k_->Engine().NewIDProcess(nullptr, kButton, 0, nullptr, -1);
    TZRF8Element *button2 = k_->Engine().NewIDProcess(nullptr, kButton2, 0, nullptr, -1);
    ASSERT_TRUE(button && button2);
    k_->ElementAddToProject(button);
    k_->ElementAddToProject(button2);
    ASSERT_TRUE(button && button2);
    const QString second = DeviceNameOrKind(*button2);
    const QString unread = QStringLiteral("\n\nKuchyň did not give its whole link table: read it again to "
                                          "find its free slots.");
    const struct {
        const char *name;
        int tableSlots;  // the relay's table
        int refusedFrom; // the read refused from this address on (-1: answered whole)
        QString after;   // what the question says after the named link
    } cases[] = {
        {"a table of two slots", 2, -1, QString()},
        {"a table of eight slots whose read is refused from the third on", 8, 32, unread},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim::Bytes table(size_t(16 * c.tableSlots), 0xFF);
        if (c.refusedFrom >= 0) {
            // Links made with another project: two before the refused address, which the read
            // gives, and one past it, where the read of the used slots comes and is refused.
            const sim::Bytes link{0xBF, 0x12, 0x34, 0x81, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
            for (int slot : {0, 1, c.tableSlots - 1})
                std::copy(link.begin(), link.end(), table.begin() + 16 * slot);
        }
        d.SetMemory(7, table);
        d.SetMemoryReadRefusal(7, c.refusedFrom >= 0 ? 0xA0 : 0, std::max(c.refusedFrom, 0));
        TZRF8Element *relay = nullptr;
        if (round++ == 0) {
            relay = AddAndRead(kRelay);
        } else {
            relay = ProjectElements()->SearchElementID(kRelay, ElementList::All, false);
            ASSERT_NE(relay, nullptr);
            k_->Engine().SetElementState(relay, ElementRq::Read, true);
        }
        ASSERT_NE(relay, nullptr);
        ASSERT_TRUE(WaitFor([&] { return Idle() && relay->MemBase.State == MemState::Read; }, kWaitHangGuardMs));
        ASSERT_EQ(relay->MemTx.Length, 16 * c.tableSlots);
        ASSERT_EQ(relay->MemTx.UnreadFrom, c.refusedFrom);
        const std::vector<std::string> held =
            c.refusedFrom >= 0 ? std::vector<std::string>{"0: BF1234", "16: BF1234"} : std::vector<std::string>{};
        ASSERT_EQ(HeldLinks(relay), held);
        TZRF8Element *virt = VirtualRelay(QStringLiteral("Planned %1").arg(round), {kButton, kButton, kButton2});
        ASSERT_NE(virt, nullptr);
        const std::vector<std::string> planned{"0: BF1234", "16: BF1234", "32: BF1235"};
        ASSERT_EQ(HeldLinks(virt), planned);

        const QString question = QStringLiteral("\n\n1 link of the virtual device finds no free slot in the link table "
                                                "of Kuchyň and will not be moved:\n- the link from ") +
                                 second + QStringLiteral(" (BF1235)") + c.after;
        QString asked;
        EXPECT_EQ(Drop(virt, relay, TPromptAnswer::No, asked), TTreeDropKind::NoAction);
        EXPECT_TRUE(asked.endsWith(question)) << asked.toStdString();
        EXPECT_TRUE(virt->IsInArray(ElementList::Virtual));
        EXPECT_EQ(HeldLinks(virt), planned);
        EXPECT_EQ(HeldLinks(relay), held);

        EXPECT_EQ(Drop(virt, relay, TPromptAnswer::Yes, asked), TTreeDropKind::VirtualToReal);
        EXPECT_TRUE(asked.endsWith(question)) << asked.toStdString();
        EXPECT_FALSE(virt->IsInArray(ElementList::Project));
        EXPECT_EQ(HeldLinks(relay), (std::vector<std::string>{"0: BF1234", "16: BF1234"}));
    }

    // The question as the program's message box shows it, in English and in Czech.
    TMessageBoxPrompt boxes;
    SetPrompt(&boxes);
    TZRF8Element *relay = ProjectElements()->SearchElementID(kRelay, ElementList::All, false);
    for (const auto &[code, file, words] :
         {std::tuple{LNG_CODE_EN, "virtual-drop-links.png", "1 link of the virtual device finds no free slot"},
          std::tuple{LNG_CODE_CZ, "virtual-drop-links-cz.png",
                     "1 vazba virtuálního přístroje nenajde v tabulce vazeb"}}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(LngLoad(code, DefaultLngFolders()), code);
        TZRF8Element *virt = VirtualRelay(QStringLiteral("Planned %1").arg(++round), {kButton, kButton, kButton2});
        ASSERT_NE(virt, nullptr);
        QString shown;
        QTimer::singleShot(0, [&, file = file] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            SaveShot(*box, file);
            box->button(QMessageBox::No)->click();
        });
        const QPoint from = NodePoint(virt);
        form_->TreeView(0)->setCurrentIndex(form_->TreeView(0)->indexAt(from));
        EXPECT_EQ(drops_->DragDrop(0, 0, NodePoint(relay), Qt::NoModifier), TTreeDropKind::NoAction);
        EXPECT_TRUE(shown.contains(QString::fromUtf8(words))) << shown.toStdString();
        EXPECT_TRUE(virt->IsInArray(ElementList::Virtual));
    }
    SetPrompt(&prompt_);
}
