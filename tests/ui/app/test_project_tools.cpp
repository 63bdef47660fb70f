// The project tools of the main window on the program's own road: the device copy tab against
// corvane-sim (one relay's configuration copied onto a second relay of the same kind, written,
// and read back from the simulator after a restart; a wall button replaced by another, the
// relay's link pointed at the new one, written and read back), the project settings window from
// the Project menu, and the place setup window from the project tree's place tool.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppSetupModel.h"
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "app/ui/AppSetupForm.h"
#include "app/ui/CommSetupForm.h"
#include "app/ui/MainForm.h"
#include "app/ui/PlaceSetupForm.h"
#include "app/ui/ProjectSetupForm.h"
#include "app/ui/WindowServices.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devcopy/DeviceCopy.h"
#include "devcopy/ui/DevCopyTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowCatcher.h"
#include "tests/unit/radio_keys_fixture.h"
#include "links/ui/LinksTab.h"
#include "trees/ui/TreeToolPanel.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelayA = 0x201B2C, kRelayB = 0x201B40, kButtonA = 0xBF1234, kButtonB = 0xBF1235;
// A relay of the device copy building that obeys wall button kButtonA (slot 0 of its table).
constexpr int32_t kHall = 0x201C10;

// The dialogs as an installer fills them: the communication setup chooses the simulator over
// TCP; the project and place windows are driven by the test's function.
class TToolDialogs final : public TQueuedDialogs {
public:
    bool ProjectSetup(TProjectSetupModel &model) override
    {
        TProjectSetupForm form(model);
        texts << VisibleTexts(&form) << ListTexts(form);
        if (onProjectSetup)
            onProjectSetup(form);
        return form.result() == QDialog::Accepted;
    }
    bool PlaceSetup(TPlaceSetupModel &model) override
    {
        TPlaceSetupForm form(model);
        texts << VisibleTexts(&form) << ListTexts(form);
        for (QAction *a : form.GenLabPopupMenu()->actions())
            texts << a->text();
        if (onPlaceSetup)
            onPlaceSetup(form, model);
        return form.result() == QDialog::Accepted;
    }
    static QStringList ListTexts(const QWidget &form)
    {
        QStringList out;
        for (const QListWidget *l : form.findChildren<QListWidget *>())
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->text();
        for (const QComboBox *c : form.findChildren<QComboBox *>())
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        return out;
    }
    // File > Application settings: the language of the name given, then OK.
    bool AppSetup(TAppSetupModel &model) override
    {
        TAppSetupForm form(model);
        form.show();
        auto *lang = form.findChild<QComboBox *>("LanguageCombo");
        lang->setCurrentIndex(lang->findText(language));
        form.findChild<QPushButton *>("OKButton")->click();
        return form.result() == QDialog::Accepted;
    }
    std::function<void(TProjectSetupForm &)> onProjectSetup;
    std::function<void(TPlaceSetupForm &, TPlaceSetupModel &)> onPlaceSetup;
    QString language;
    QStringList texts;
};

class ProjectTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        dialogs_.CommSetupAnswer = [this](TComSetupChoice &choice) {
            TComDrvSerialSetupForm form;
            form.LoadChoice(choice);
            if (auto *more = form.findChild<QPushButton *>("AdvanceBitBtn"); more && more->isVisible())
                more->click();
            form.findChild<QRadioButton *>("IpDeviceRadioButton")->click();
            form.findChild<QLineEdit *>("TCPPortEdit")->clear();
            form.findChild<QLineEdit *>("TCPAddrEdit")->setText("127.0.0.1");
            form.findChild<QLineEdit *>("TCPPortEdit")->setText(sim_.TcpPort());
            form.findChild<QPushButton *>("OKButton")->click();
            if (form.result() != QDialog::Accepted)
                return false;
            form.StoreChoice(choice);
            return true;
        };
    }
    void TearDown() override
    {
        Quit();
        sim_.Stop();
        SetPrompt(nullptr);
        AppSetup.Language = 0;
    }
    void Start(const QString &language = QStringLiteral("EN"))
    {
        run_ = std::make_unique<TAppRun>(QStringList{"language=" + language}, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        // The start's own new project (opened by a tick about 2 s later) must not replace the
        // project a test works in.
        C().AutoOpenProjectFile.clear();
        Form().resize(1280, 720);
        Form().show();
    }
    void Quit()
    {
        if (!run_)
            return;
        prompt_.Queue(TPromptAnswer::No); // do not save the project
        Form().close();
        run_.reset();
    }
    void StartSim(const char *building = FENDRAL_FIXTURES "/devcopy_building.xml")
    {
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", building, "--keys", keys.toStdString()});
        ASSERT_FALSE(sim_.TcpPort().isEmpty()) << sim_.Printed();
    }
    void Connect()
    {
        Action("ToolSetup")->trigger();
        Action("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, kWaitHangGuardMs));
        // The write and read tools come on at the window's next look at the link, once its
        // opening has ended; one triggered before does nothing, as a greyed button does.
        ASSERT_TRUE(WaitFor([&] { return Action("ToolWrite")->isEnabled() && Action("ToolRead")->isEnabled(); },
                            kWaitHangGuardMs));
    }
    // The simulator's devices join the project.
    void Add(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids) {
            TZRF8Element *e = K().Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
            ASSERT_NE(e, nullptr);
            e->ArrayIdent = ElementList::Real;
            TZRF8ProjectFile::SendMessageDataChange(e);
        }
    }
    // The simulator's devices join the project and are read.
    void AddAndReadAll(std::initializer_list<int32_t> ids)
    {
        ASSERT_NO_FATAL_FAILURE(Add(ids));
        ASSERT_GE(K().ReadAll(), 1);
        ASSERT_TRUE(WaitFor(
            [&] {
                if (K().Engine().GetLastPrvek())
                    return false;
                for (int32_t id : ids) {
                    TZRF8Element *e = Device(id);
                    if (!e || e->MemBase.State != MemState::Read || e->MemOBJName.State != MemState::Read)
                        return false;
                }
                return true;
            },
            60000));
    }
    TZRF8Element *Device(int32_t id) const
    {
        TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
        for (int32_t i = 0; p && i < p->Elements->Size(); ++i)
            if (p->Elements->At(i)->ID == id)
                return p->Elements->At(i);
        return nullptr;
    }
    // Selects a device in the project tree as the user clicks it.
    void SelectInProjectTree(TEIOClass *item) { SelectInTree(0, item); }
    // Selects a device or channel in a tree (0 the project's, 1 left, 2 right) as the user clicks it.
    void SelectInTree(int tree, TEIOClass *item)
    {
        TZRF8TreeSetup *setup = C().Trees.TreeSetupOf(tree);
        TTreeNode *node = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                node = setup->SearchNodeByEIO(item, false);
                return node != nullptr;
            },
            kWaitHangGuardMs));
        Form().TreeView(tree)->setCurrentIndex(Form().TreeModel(tree)->IndexOf(node));
        ASSERT_TRUE(WaitFor([&] { return !setup->DeferredOnChange(false); }, kWaitHangGuardMs));
    }
    template <typename T>
    T *Child(const char *name) const
    {
        return Form().findChild<T *>(QLatin1String(name));
    }
    QAction *Action(const char *name) const { return Child<QAction>(name); }
    TMainForm &Form() const { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }
    TAppKernels &K() { return run_->Kernels(); }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TToolDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
};

} // namespace

TEST_F(ProjectTools, DeviceCopyOntoASecondRelayIsWrittenAndReadBack)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(AddAndReadAll({kRelayA, kRelayB}));
    TZRF8Element *a = Device(kRelayA);
    TZRF8Element *b = Device(kRelayB);
    ASSERT_EQ(a->Nazev(-1, false), QString::fromUtf8("Kuchyň"));
    ASSERT_EQ(a->MemBase.Mem[28], 7);
    ASSERT_EQ(b->Nazev(-1, false), "");

    // The tab is the device copy view, over the project tree.
    auto *pages = Child<QTabWidget>("MiddlePageControl");
    TDevCopyTab *tab = Form().DevCopyTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(pages->tabText(pages->indexOf(tab)), LngText("DeviceCopyTab/Title"));
    pages->setCurrentWidget(tab);
    EXPECT_EQ(C().Trees.ViewMode, 10);
    ASSERT_TRUE(WaitFor([&] { return tab->DeviceCopy() != nullptr; }, kWaitHangGuardMs))
        << "made at the view's first refresh";
    EXPECT_TRUE(Form().TreeView(0)->isVisible());

    // Source: relay A; destination: relay B, each taken from the project tree's selection.
    auto *start = tab->findChild<QPushButton *>("DevCopyStartBtn");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isVisible()) << "information mode";
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(a));
    tab->findChild<QPushButton *>("DevCopySrcAddBtn")->click();
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(b));
    tab->findChild<QPushButton *>("DevCopyDstAddBtn")->click();
    EXPECT_EQ(tab->DeviceCopy()->iSource, a);
    EXPECT_EQ(tab->DeviceCopy()->iDest, b);
    // The items in words, under headings of the language, without the raw records.
    auto *items = tab->findChild<QTableWidget *>("StringGrid1");
    ASSERT_EQ(items->columnCount(), 3);
    EXPECT_EQ(items->horizontalHeaderItem(0)->text(), LngText("DeviceCopyTab/ColItem"));
    QStringList captions;
    for (int r = 0; r < items->rowCount(); ++r)
        for (int c = 0; c < items->columnCount(); ++c)
            captions << items->item(r, c)->text().trimmed();
    EXPECT_TRUE(captions.contains("Basic settings (base memory)") &&
                captions.contains("Names of the device and its channels"))
        << captions.join(",").toStdString();
    for (const QString &t : captions)
        EXPECT_FALSE(t.startsWith(";") || t.startsWith("MEM") || t.contains(">L")) << t.toStdString();

    // Copy mode: the start is offered; the copy takes A's settings into B.
    auto *modes = tab->findChild<QTabBar *>("DevCopyModeTabControl");
    ASSERT_EQ(modes->count(), 4);
    modes->setCurrentIndex(1);
    EXPECT_EQ(tab->DeviceCopy()->iCopyMode, CopyMode::Copy);
    EXPECT_TRUE(start->isVisible());
    ASSERT_TRUE(start->isEnabled());
    TZRF8ProjectFile::GetMainProject()->iSaved = true;
    start->click();
    // The settings, but the destination keeps its own name (it has none).
    EXPECT_EQ(b->Nazev(-1, false), "");
    EXPECT_EQ(b->Nazev(1, false), "Fan");
    EXPECT_EQ(b->MemBase.Mem[28], 7);
    EXPECT_EQ(b->MemOBJName.State, MemState::Changed);
    auto *result = tab->findChild<QLabel *>("DevCopyResultLabel");
    EXPECT_TRUE(result->text().contains("201B40")) << result->text().toStdString();
    EXPECT_FALSE(result->text().contains(QString::fromUtf8("Kuchyň"))) << result->text().toStdString();
    EXPECT_TRUE(WaitFor([&] { return Form().windowTitle().startsWith("*"); }, kWaitHangGuardMs))
        << "the project changed";

    // Write the changes into the device.
    Action("ToolWrite")->trigger();
    ASSERT_TRUE(WaitFor(
        [&] {
            return !K().Engine().GetLastPrvek() && b->MemBase.State == MemState::Read &&
                   b->MemOBJName.State == MemState::Read;
        },
        60000))
        << b->MemBase.State << " " << b->MemOBJName.State;
    const std::vector<uint8_t> names = b->MemOBJName.Mem;
    // The tab's result follows: the changes are written now.
    EXPECT_TRUE(WaitFor([&] { return result->text().contains("written to the device"); }, kWaitHangGuardMs))
        << result->text().toStdString();

    // A restart: a new program with a new project reads relay B from the simulator.
    Quit();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(AddAndReadAll({kRelayB}));
    b = Device(kRelayB);
    EXPECT_EQ(b->Nazev(-1, false), "");
    EXPECT_EQ(b->Nazev(1, false), "Fan");
    const TZRF8Place place = *b->GetUmisteni(-1, true);
    EXPECT_TRUE(place.Enabled);
    EXPECT_EQ(place.Section, 1);
    EXPECT_EQ(place.Floor, 2);
    EXPECT_EQ(place.Room, 5);
    EXPECT_EQ(b->MemBase.Mem[28], 7) << "the device group";
    EXPECT_EQ(b->MemOBJName.Mem, names);
}

// The device copy tab in replace mode, from one wall button onto another of its kind: the link
// the relay holds for the first is pointed at the second, marked to write, written by "Write
// changes" (the tab's result saying so only once the relay took it), and after a restart the relay read from the simulator obeys the second button in the
// same slot, with the same settings, and no longer the first.
TEST_F(ProjectTools, DeviceCopyReplacePointsTheLinksAtTheNewDeviceAndWritesThem)
{
    ASSERT_NO_FATAL_FAILURE(StartSim(FENDRAL_FIXTURES "/devcopy_links_building.xml"));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(AddAndReadAll({kRelayA}));
    TZRF8Element *relay = Device(kRelayA);
    ASSERT_TRUE(WaitFor([&] { return relay->MemTx.State == MemState::Read; }, kWaitHangGuardMs));
    ASSERT_NO_FATAL_FAILURE(Add({kButtonA, kButtonB}));
    TZRF8Element *a = Device(kButtonA);
    TZRF8Element *b = Device(kButtonB);
    ASSERT_TRUE(a && b && a->Objects && b->Objects);
    // The links the relay holds: address, the transmitter and the rest of the record's bytes.
    auto held = [](const TZRF8Element *e) {
        std::vector<std::string> out;
        for (const TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi) {
            if (r->HoldsNoLink())
                continue;
            QByteArray rest;
            for (int i = 3; i < r->Delka; ++i)
                rest.append(char(r->GetRecData(i, 0xFF)));
            out.push_back(std::to_string(r->Adresa) + ": " +
                          QByteArray::number(r->GetID(), 16).toUpper().toStdString() + " " +
                          rest.toHex().toUpper().toStdString());
        }
        return out;
    };
    const std::string settings = "81000000010000000000000000";
    ASSERT_EQ(held(relay), std::vector<std::string>{"0: BF1234 " + settings});

    auto *pages = Child<QTabWidget>("MiddlePageControl");
    TDevCopyTab *tab = Form().DevCopyTab();
    ASSERT_NE(tab, nullptr);
    pages->setCurrentWidget(tab);
    ASSERT_TRUE(WaitFor([&] { return tab->DeviceCopy() != nullptr; }, kWaitHangGuardMs));
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(a));
    tab->findChild<QPushButton *>("DevCopySrcAddBtn")->click();
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(b));
    tab->findChild<QPushButton *>("DevCopyDstAddBtn")->click();
    ASSERT_EQ(tab->DeviceCopy()->iSource, a);
    ASSERT_EQ(tab->DeviceCopy()->iDest, b);
    auto *modes = tab->findChild<QTabBar *>("DevCopyModeTabControl");
    modes->setCurrentIndex(3);
    ASSERT_EQ(tab->DeviceCopy()->iCopyMode, CopyMode::Replace);
    auto *start = tab->findChild<QPushButton *>("DevCopyStartBtn");
    ASSERT_TRUE(start->isVisible() && start->isEnabled());
    TZRF8ProjectFile::GetMainProject()->iSaved = true;
    start->click();

    // The relay's link obeys the second button now, and waits to be written; the tab says so.
    EXPECT_EQ(held(relay), std::vector<std::string>{"0: BF1235 " + settings});
    auto *result = tab->findChild<QLabel *>("DevCopyResultLabel");
    const QString waiting =
        QString::fromUtf8("The links for BF1235 are still to be written into Kuchyň (201B2C). Write "
                          "the changes to carry them into the devices.");
    EXPECT_TRUE(result->text().endsWith(waiting)) << result->text().toStdString();
    ASSERT_NE(relay->PrvniTx, nullptr);
    EXPECT_EQ(TZRF8TxRec::StateText(relay->PrvniTx->State).toStdString(),
              TZRF8TxRec::StateText(TXREC_EDIT).toStdString());
    EXPECT_TRUE(WaitFor([&] { return Form().windowTitle().startsWith("*"); }, kWaitHangGuardMs))
        << "the project changed";

    // "Write changes" writes it into the relay.
    prompt_.Clear();
    Action("ToolWrite")->trigger();
    QString report;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TScriptedPrompt::Call &c : prompt_.Calls())
                if (c.text.startsWith(QStringLiteral("Write changes:")))
                    report = c.text.section(QLatin1Char('\n'), 0, 0);
            return !report.isEmpty() && !K().WriteRunning() && !K().Engine().GetLastPrvek();
        },
        kWaitHangGuardMs));
    EXPECT_EQ(report.toStdString(), "Write changes: 1 of 1 device written.");
    EXPECT_EQ(TZRF8TxRec::StateText(relay->PrvniTx->State).toStdString(),
              TZRF8TxRec::StateText(TXREC_READ).toStdString());
    // The tab's result follows: the relay took the link.
    const QString written = QString::fromUtf8("The links for BF1235 were written into Kuchyň (201B2C).");
    EXPECT_TRUE(WaitFor([&] { return result->text().endsWith(written); }, kWaitHangGuardMs))
        << result->text().toStdString();

    // A restart: the relay read from the simulator obeys the second button alone.
    Quit();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(AddAndReadAll({kRelayA}));
    relay = Device(kRelayA);
    ASSERT_TRUE(WaitFor([&] { return relay->MemTx.State == MemState::Read; }, kWaitHangGuardMs));
    EXPECT_EQ(held(relay), std::vector<std::string>{"0: BF1235 " + settings});
}

// The device copy tab shows the links of the source as they stand, and never a link record the
// project has freed: its source's link is deleted on the links tab, the deletion written and the
// device read again while another page shows, and the window's texts are set anew in the other
// language (which redraws the tab there and then), as an installer goes. Before, the tab kept
// the analysis made before: it listed the deleted link, and the redraw read the freed record.
TEST_F(ProjectTools, DeviceCopyTabFollowsALinkDeletedWrittenAndReadAndANewLanguage)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(AddAndReadAll({kHall, kRelayB}));
    TZRF8Element *hall = Device(kHall);
    TZRF8Element *b = Device(kRelayB);
    ASSERT_TRUE(WaitFor([&] { return hall->MemTx.State == MemState::Read && hall->PrvniTx; }, kWaitHangGuardMs));
    ASSERT_EQ(hall->PrvniTx->GetID(), kButtonA);

    // Device copy: Hall onto the second relay, copied.
    auto *pages = Child<QTabWidget>("MiddlePageControl");
    TDevCopyTab *tab = Form().DevCopyTab();
    pages->setCurrentWidget(tab);
    ASSERT_TRUE(WaitFor([&] { return tab->DeviceCopy() != nullptr; }, kWaitHangGuardMs));
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(hall));
    tab->findChild<QPushButton *>("DevCopySrcAddBtn")->click();
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(b));
    tab->findChild<QPushButton *>("DevCopyDstAddBtn")->click();
    tab->findChild<QTabBar *>("DevCopyModeTabControl")->setCurrentIndex(1);
    auto *start = tab->findChild<QPushButton *>("DevCopyStartBtn");
    ASSERT_TRUE(start->isEnabled());
    start->click();
    auto *items = tab->findChild<QTableWidget *>("StringGrid1");
    auto *linksIn = tab->findChild<QTableWidget *>("DevCopyLinksInGrid");
    // The item rows that name a link the source receives, as the tab shows them.
    const auto linkRows = [&] {
        QStringList rows;
        const QString from = LngText("DeviceCopyTab/ItemLinkFrom").section(QLatin1Char('%'), 0, 0);
        for (int r = 0; r < items->rowCount(); ++r)
            if (items->item(r, 0) && items->item(r, 0)->text().trimmed().startsWith(from))
                rows << items->item(r, 0)->text().trimmed();
        return rows;
    };
    ASSERT_EQ(linkRows().size(), 1) << "the link from the button";
    ASSERT_EQ(linksIn->rowCount(), 1);

    // The links tab: Hall's link deleted (Delete, yes), the deletion written.
    TLinksTab *links = Form().LinksTab();
    pages->setCurrentWidget(links);
    ASSERT_NO_FATAL_FAILURE(SelectInTree(2, hall));
    ASSERT_TRUE(WaitFor([&] { return links->Grid()->model()->rowCount() == 1; }, kWaitHangGuardMs));
    links->Grid()->setFocus();
    links->Grid()->setCurrentIndex(links->Grid()->model()->index(0, 0));
    prompt_.Queue(TPromptAnswer::Yes);
    QTest::keyClick(links->Grid(), Qt::Key_Delete);
    ASSERT_EQ(hall->PrvniTx->State, TXREC_DELE);
    prompt_.Clear();
    Action("ToolWrite")->trigger();
    QString report;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TScriptedPrompt::Call &c : prompt_.Calls())
                if (c.text.startsWith(QStringLiteral("Write changes:")))
                    report = c.text.section(QLatin1Char('\n'), 0, 0);
            return !report.isEmpty() && !K().WriteRunning() && !K().Engine().GetLastPrvek();
        },
        kWaitHangGuardMs));
    EXPECT_EQ(report.toStdString(), "Write changes: 2 of 2 devices written.");
    // The popup's Read on Hall: its link table read again from the device.
    C().Popup.PopupElement = hall;
    C().Popup.PopupObject = nullptr;
    ASSERT_TRUE(C().Popup.Run(TPopupItem::TreePopupReadAll));
    ASSERT_TRUE(
        WaitFor([&] { return !K().Engine().GetLastPrvek() && hall->MemTx.State == MemState::Read; }, kWaitHangGuardMs));
    for (const TZRF8TxRec *r = hall->PrvniTx; r; r = r->Dalsi)
        ASSERT_TRUE(r->HoldsNoLink()) << "Hall holds no link now";

    // File > Application settings, the other language, OK; OK on the notice.
    dialogs_.language = QString::fromUtf8("Čeština");
    Action("MenuFileAppSetup")->trigger();
    ASSERT_EQ(AppSetup.Language, int32_t(LNG_CODE_CZ));

    // The tab, in Czech, lists no link into the source.
    pages->setCurrentWidget(tab);
    EXPECT_TRUE(WaitFor([&] { return linkRows().isEmpty(); }, kWaitHangGuardMs)) << linkRows().join(", ").toStdString();
    EXPECT_FALSE(tab->findChild<QWidget *>("DevCopyLinksInGroup")->isVisible());
    EXPECT_EQ(tab->findChild<QPushButton *>("DevCopySrcAddBtn")->text(), ">> " + LngText("DeviceCopyTab/DCSetBtn"));
    SaveShot(Form(), "device-copy-followed.png");
}

// The program's own dialog service for a while: the windows open as the program opens them.
class TProgramDialogsScope {
public:
    explicit TProgramDialogsScope(TAppDialogs &back) : back_(back) { SetDialogs(&program_); }
    ~TProgramDialogsScope() { SetDialogs(&back_); }
    TProgramDialogsScope(const TProgramDialogsScope &) = delete;
    TProgramDialogsScope &operator=(const TProgramDialogsScope &) = delete;

private:
    TWindowDialogs program_;
    TAppDialogs &back_;
};

// The Project menu's settings window as the program opens it. It has no Cancel: a look at it
// closed with OK or with the title bar's close, and edits undone before OK, leave a saved project
// as it was (no "*", no save question at the close); a place or group name changed marks it
// however the window closes, the version changed alone with OK too.
TEST_F(ProjectTools, ProjectSettingsMarkTheProjectOnlyWhenTheyChanged)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QString file = program_.FilePath("building.k5c");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), file));
    ASSERT_EQ(C().ProjectOpen(file, false, true), 1);
    TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
    // The settings a project of an installer holds (a version above the window's spin box, which
    // the window must not pull in by an OK over nothing).
    p->Config.ProjName = "Villa";
    p->Config.Version = 1234567;
    p->Config.Desc = QStringList{"line 1", "", "line 3"};
    p->Config.DeviceGroupName[3] = "Kitchen";
    p->iSaved = true; // as a save leaves it
    TProgramDialogsScope programDialogs(dialogs_);
    QAction *menu = Action("MenuProjectSetup");
    ASSERT_NE(menu, nullptr);
    // The window opened from the menu, driven inside its own loop by `inside`, which closes it.
    auto open = [&](const std::function<void(TProjectSetupForm &)> &inside) {
        bool shown = false;
        TWindowCatcher catcher([&](QDialog &d) {
            auto *form = qobject_cast<TProjectSetupForm *>(&d);
            ASSERT_NE(form, nullptr) << d.metaObject()->className();
            shown = true;
            inside(*form);
        });
        menu->trigger();
        EXPECT_TRUE(shown) << "the window did not open";
    };
    auto ok = [](QDialog &d) { d.findChild<QPushButton *>("OKButton")->click(); };
    auto renameGroup = [](TProjectSetupForm &form, int row, const QString &typed, int erased) {
        form.findChild<QListWidget *>("DeviceGroupListBox")->setCurrentRow(row);
        auto *edit = form.findChild<QLineEdit *>("DeviceGroupEdit");
        ASSERT_TRUE(edit->isEnabled());
        for (int i = 0; i < erased; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
    };

    const struct {
        const char *name;
        std::function<void(TProjectSetupForm &)> inside;
    } unchanged[] = {
        {"looked at, OK", ok},
        {"looked at, closed", [](TProjectSetupForm &form) { form.close(); }},
        {"a section added and deleted, a group renamed and back, OK",
         [&](TProjectSetupForm &form) {
             const uint32_t before = form.SelectedPlace();
             form.findChild<QToolButton *>("AddSectionButton")->click();
             EXPECT_NE(form.SelectedPlace(), before);
             form.findChild<QToolButton *>("DeleteButton")->click();
             renameGroup(form, 3, QStringLiteral(" 2"), 0);
             renameGroup(form, 3, QString(), 2);
             EXPECT_EQ(form.findChild<QListWidget *>("DeviceGroupListBox")->item(3)->text(), "3 Kitchen");
             ok(form);
         }},
    };
    for (const auto &c : unchanged) {
        SCOPED_TRACE(c.name);
        open(c.inside);
        EXPECT_TRUE(p->iSaved) << "the project is marked changed";
    }
    EXPECT_EQ(p->Config.Version, 1234567);
    EXPECT_EQ(p->Config.Desc, QStringList({"line 1", "", "line 3"}));
    EXPECT_EQ(p->Config.DeviceGroupName[3], "Kitchen");
    // The main window shows no change, and closing the project asks nothing.
    ASSERT_TRUE(WaitFor([&] { return Form().windowTitle() == C().TitleText(); }, kWaitHangGuardMs));
    EXPECT_FALSE(Form().windowTitle().startsWith(QLatin1Char('*'))) << Form().windowTitle().toStdString();
    const size_t asked = prompt_.Calls().size();
    EXPECT_EQ(p->FileSaveQuery(true, false), 7) << "going on without saving";
    EXPECT_EQ(prompt_.Calls().size(), asked) << "the save question was asked";

    // A group renamed, and the window closed without OK: the project is marked.
    open([&](TProjectSetupForm &form) {
        renameGroup(form, 5, QStringLiteral("Hall"), 0);
        form.close();
    });
    EXPECT_EQ(p->Config.DeviceGroupName[5], "Hall");
    EXPECT_FALSE(p->iSaved);
    EXPECT_TRUE(WaitFor([&] { return Form().windowTitle().startsWith(QLatin1Char('*')); }, kWaitHangGuardMs));

    // Saved again, then the version alone typed over, OK: the project takes it and is marked.
    p->iSaved = true;
    ASSERT_TRUE(WaitFor([&] { return !Form().windowTitle().startsWith(QLatin1Char('*')); }, kWaitHangGuardMs));
    open([&](TProjectSetupForm &form) {
        auto *version = form.findChild<QSpinBox *>("ProjVersionEdit");
        QTest::keyClick(version, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(version, QStringLiteral("42"));
        EXPECT_EQ(version->value(), 42);
        ok(form);
    });
    EXPECT_EQ(p->Config.Version, 42);
    EXPECT_EQ(p->Config.ProjName, "Villa");
    EXPECT_EQ(p->Config.Desc, QStringList({"line 1", "", "line 3"}));
    EXPECT_FALSE(p->iSaved) << "the version changed alone";
    EXPECT_TRUE(WaitFor([&] { return Form().windowTitle().startsWith(QLatin1Char('*')); }, kWaitHangGuardMs));
}

// The Project menu's settings window: places and group names change at once and mark the project
// changed even when the window is closed without OK; the project's name waits for OK.
TEST_F(ProjectTools, ProjectSettingsFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QAction *menu = Action("MenuProjectSetup");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->text(), LngText("MainMenu/Project/Setup"));
    TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
    p->iSaved = true;

    dialogs_.onProjectSetup = [](TProjectSetupForm &form) {
        auto *tree = form.findChild<QTreeWidget *>("PlaceTreeView");
        EXPECT_FALSE(form.findChild<QToolButton *>("AddFloorButton")->isEnabled()) << "the root is selected";
        form.findChild<QToolButton *>("AddSectionButton")->click();
        EXPECT_EQ(form.SelectedPlace(), 0x010000u);
        form.findChild<QToolButton *>("AddFloorButton")->click();
        EXPECT_EQ(form.SelectedPlace(), 0x010100u);
        tree->currentItem()->setText(0, "Ground");
        form.findChild<QToolButton *>("AddCabinetButton")->click();
        EXPECT_EQ(form.SelectedPlace(), 0x010181u);
        auto *groups = form.findChild<QListWidget *>("DeviceGroupListBox");
        auto *edit = form.findChild<QLineEdit *>("DeviceGroupEdit");
        groups->setCurrentRow(0);
        EXPECT_FALSE(edit->isEnabled()) << "group 0 cannot be renamed";
        groups->setCurrentRow(3);
        ASSERT_TRUE(edit->isEnabled());
        edit->setText("Kitchen");
        emit edit->textEdited("Kitchen");
        EXPECT_EQ(groups->item(3)->text(), "3 Kitchen");
        form.findChild<QLineEdit *>("ProjNameEdit")->setText("Villa");
        form.reject(); // the title bar's close
    };
    menu->trigger();
    EXPECT_EQ(p->GetProjectPlaceName(0x010100, 0xFFFF00, false), "Ground");
    EXPECT_FALSE(p->GetProjectPlaceName(0x010181, 0xFFFFFF, false).isEmpty());
    EXPECT_EQ(p->Config.DeviceGroupName[3], "Kitchen");
    EXPECT_TRUE(p->Config.ProjName.isEmpty()) << "the name waits for OK";
    EXPECT_FALSE(p->iSaved) << "the place and group edits changed the project";
    EXPECT_TRUE(WaitFor([&] { return Form().windowTitle().startsWith("*"); }, kWaitHangGuardMs));

    dialogs_.onProjectSetup = [](TProjectSetupForm &form) {
        EXPECT_EQ(form.findChild<QTreeWidget *>("PlaceTreeView")->topLevelItem(0)->childCount(), 1);
        form.findChild<QLineEdit *>("ProjNameEdit")->setText("Villa");
        form.findChild<QSpinBox *>("ProjVersionEdit")->setValue(3);
        form.findChild<QPlainTextEdit *>("ProjDescMemo")->setPlainText("line 1\nline 2");
        form.findChild<QPushButton *>("OKButton")->click();
    };
    menu->trigger();
    EXPECT_EQ(p->Config.ProjName, "Villa");
    EXPECT_EQ(p->Config.Version, 3);
    EXPECT_EQ(p->Config.Desc, QStringList({"line 1", "line 2"}));
    for (const QString &t : dialogs_.texts)
        EXPECT_FALSE(t.contains("???")) << t.toStdString();
}

// The project tree's place tool opens the place window for the selected device (the start-up
// installs it); OK writes the label, group and place into the device and changes the project.
TEST_F(ProjectTools, PlaceToolOfTheProjectTreeEditsTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QString file = program_.FilePath("building.k5c");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), file));
    C().AutoOpenProjectFile.clear(); // the start's own new project must not replace this one
    ASSERT_EQ(C().ProjectOpen(file, false, true), 1);
    TZRF8Element *relay = Device(kRelayA);
    ASSERT_NE(relay, nullptr);
    TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
    p->Config.DeviceGroupName[4] = "Kitchen";
    p->iSaved = true;
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(relay));

    dialogs_.onPlaceSetup = [](TPlaceSetupForm &form, TPlaceSetupModel &m) {
        EXPECT_EQ(m.AElement->ID, kRelayA);
        EXPECT_TRUE(form.findChild<QRadioButton *>("SetButton")->isChecked());
        auto *section = form.findChild<QComboBox *>("SectionCombo");
        EXPECT_TRUE(section->isEnabled());
        EXPECT_EQ(section->currentData().toInt(), 1);
        auto *group = form.findChild<QComboBox *>("DeviceGroupCombo");
        group->setCurrentIndex(4);
        emit group->activated(4);
        auto *room = form.findChild<QComboBox *>("RoomCombo");
        const int at = room->findData(0);
        ASSERT_GE(at, 0);
        room->setCurrentIndex(at);
        emit room->activated(at);
        form.findChild<QPushButton *>("GenLabelBtn")->click();
        EXPECT_TRUE(form.findChild<QLineEdit *>("LabelEdit")->text().startsWith("Kitchen "))
            << form.findChild<QLineEdit *>("LabelEdit")->text().toStdString();
        form.findChild<QPushButton *>("OKButton")->click();
    };
    QToolButton *place = Form().ToolPanel(false)->Button(TreeTool::Place);
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place->isEnabled());
    place->click();
    ASSERT_FALSE(dialogs_.texts.isEmpty()) << "the place window opened";
    EXPECT_EQ(relay->DeviceGroup(), 4);
    EXPECT_TRUE(relay->Nazev(-1, false).startsWith("Kitchen "));
    EXPECT_EQ(relay->GetUmisteni(-1, true)->Room, 0);
    EXPECT_FALSE(p->iSaved);
}

// Every text of the two windows and of the device copy tab is found in both languages.
TEST_F(ProjectTools, EveryTextIsFoundInBothLanguages)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(Start(QLatin1String(language)));
        const QString file = program_.FilePath(QStringLiteral("building-%1.k5c").arg(QLatin1String(language)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), file));
        ASSERT_EQ(C().ProjectOpen(file, false, true), 1);
        TZRF8Element *relay = Device(kRelayA);
        ASSERT_NE(relay, nullptr);
        dialogs_.texts.clear();
        dialogs_.onProjectSetup = [](TProjectSetupForm &form) { form.reject(); };
        dialogs_.onPlaceSetup = [](TPlaceSetupForm &form, TPlaceSetupModel &) { form.reject(); };
        Action("MenuProjectSetup")->trigger();
        AppSetup.DbgMode = true; // the generator's menu is offered
        C().EditPlace(relay);
        C().EditPlace(relay->Objects);
        AppSetup.DbgMode = false;
        TDevCopyTab *tab = Form().DevCopyTab();
        Child<QTabWidget>("MiddlePageControl")->setCurrentWidget(tab);
        ASSERT_TRUE(WaitFor([&] { return tab->DeviceCopy() != nullptr; }, kWaitHangGuardMs));
        tab->DeviceCopy()->SetSourceElement(relay);
        tab->Show();
        QStringList texts = dialogs_.texts + VisibleTexts(tab) + VisibleTexts(&Form());
        for (const QTabBar *bar : tab->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                texts << bar->tabText(i);
        EXPECT_GT(texts.size(), 60);
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains("???")) << t.toStdString();
        Quit();
    }
}

// The device copy tab takes its devices from the project tree: a channel dropped on the source
// panel stands for its device, a drag from another tree is refused, and the set buttons do
// nothing while no device is selected.
TEST_F(ProjectTools, DevCopyTakesTheProjectTreesDevice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QString file = program_.FilePath("building.k5c");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), file));
    ASSERT_EQ(C().ProjectOpen(file, false, true), 1);
    TZRF8Element *relay = Device(kRelayA);
    TZRF8Element *other = Device(0x222D3E);
    ASSERT_TRUE(relay && other && relay->Objects);
    TDevCopyTab *tab = Form().DevCopyTab();
    Child<QTabWidget>("MiddlePageControl")->setCurrentWidget(tab);
    ASSERT_TRUE(WaitFor([&] { return tab->DeviceCopy() != nullptr; }, kWaitHangGuardMs));
    TZRF8DeviceCopy &m = *tab->DeviceCopy();

    // The other relay as the destination, then no selection: the virtual button does nothing.
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(other));
    tab->findChild<QPushButton *>("DevCopyDstAddBtn")->click();
    ASSERT_EQ(m.iDest, other);
    Form().TreeView(0)->setCurrentIndex(QModelIndex());
    Form().TreeView(0)->selectionModel()->clear();
    auto *virtualBtn = tab->findChild<QPushButton *>("DevCopyDstVirtualBtn");
    ASSERT_TRUE(virtualBtn->isEnabled());
    virtualBtn->click();
    EXPECT_EQ(m.iDest, other);
    EXPECT_FALSE(m.iDestNewVirtual);

    // A channel of the project tree dragged onto the source panel: its device is the source.
    ASSERT_NO_FATAL_FAILURE(SelectInProjectTree(relay->Objects));
    ASSERT_TRUE(tab->DragDevice);
    EXPECT_EQ(tab->DragDevice(Form().TreeView(0)->viewport()), relay);
    EXPECT_EQ(tab->DragDevice(Form().TreeView(1)), nullptr) << "only the project tree's drags";
    EXPECT_EQ(tab->DragDevice(nullptr), nullptr);
    auto *srcPanel = tab->findChild<QWidget *>("DevCopySrcPanel");
    EXPECT_TRUE(srcPanel->acceptDrops());
    ASSERT_TRUE(tab->DevCopyDrop(srcPanel->property("tag").toInt(), tab->DragDevice(Form().TreeView(0))));
    EXPECT_EQ(m.iSource, relay);
    EXPECT_EQ(tab->findChild<QLabel *>("DevCopySrcNameLabel")->text(), m.SourceName());
    EXPECT_FALSE(tab->DevCopyDrop(302, relay)) << "the item grid takes no drop";

    // Another family: nothing is supported, the copy is not offered.
    tab->findChild<QTabBar *>("DevCopyModeTabControl")->setCurrentIndex(1);
    EXPECT_FALSE(tab->findChild<QPushButton *>("DevCopyStartBtn")->isEnabled());
    // A new project forgets the devices of the old one.
    prompt_.Queue(TPromptAnswer::No); // in case the new project asks to save this one
    ASSERT_EQ(C().New(), 1);
    EXPECT_EQ(m.iSource, nullptr);
    EXPECT_EQ(m.iDest, nullptr);
    EXPECT_TRUE(m.iDestNewVirtual);
}
