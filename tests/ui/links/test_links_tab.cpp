// The links tab in the main window, on the program's own road against corvane-sim: an installer
// links the simulated wall button to the simulated relay in the tab, writes it into the device,
// and after a restart of the program reads it back from the device. Also: the tab's wiring (a
// lock change marks the project changed, so closing asks to save) and its bar and tools.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/CommSetupForm.h"
#include "app/ui/MainForm.h"
#include "trees/ui/TreeViewModel.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "links/LinkEditors.h"
#include "links/ui/LinkRecordForm.h"
#include "links/ui/LinksTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay = 0x201B2C, kButton = 0xBF1234;

template <typename P>
bool WaitFor(P pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return pred();
}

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

// The link editor window as the installer fills it: enabled and locked, then OK.
class TFormLinkEditors final : public TLinkEditors {
public:
    int32_t Edit(TLinkEditorKind kind, TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj) override
    {
        kinds.push_back(kind);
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
        ASSERT_TRUE(dir_.isValid());
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_SOURCE_DIR "/lang"));
        AppPaths::SetDataFolder(dir_.path());
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        InstallProjectFileReader();
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        SetLinkEditors(&editors_);
        const QString keys = dir_.filePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_FIXTURES "/links_building.xml",
                    "--keys", keys.toStdString()});
        dialogs_.tcpPort = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.tcpPort.isEmpty()) << sim_.Printed();
    }
    void TearDown() override
    {
        Close();
        sim_.Stop();
        SetLinkEditors(nullptr);
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementCreator(nullptr);
        SetXmlElementReader(nullptr);
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
    }
    // The program as it starts: a new project, the window, connected to the simulator.
    void Start()
    {
        TZRF8ProjectFile::InitMainProject();
        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
        k_ = std::make_unique<TAppKernels>();
        k_->StartTimers();
        c_ = std::make_unique<TAppController>(*k_, dir_.filePath("Fendral.ini"));
        form_ = std::make_unique<TMainForm>(*k_, *c_);
        form_->Start({});
        form_->resize(1280, 720);
        form_->show();
        Action("ToolSetup")->trigger();
        Action("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return c_->Connected(); }, 8000));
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
    void SelectDevice(TZRF8Element *e)
    {
        // The project tree takes a new device at the next refresh tick.
        TTreeNode *node = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                node = c_->Trees.ProjectTreeSetup.SearchNodeByEIO(e, false);
                return node != nullptr;
            },
            3000));
        form_->TreeView(0)->setCurrentIndex(form_->TreeModel(0)->IndexOf(node));
    }
    QAction *Action(const char *name) const { return form_->findChild<QAction *>(name); }
    QPushButton *Button(const char *name) const { return tab_->findChild<QPushButton *>(name); }

    TFixtureKeysScope keys_;
    QTemporaryDir dir_;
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

    // The relay is the receiver: its links, none yet, 0 of 8 slots used.
    SelectDevice(relay);
    auto *pages = form_->findChild<QTabWidget *>("MiddlePageControl");
    pages->setCurrentWidget(tab_);
    EXPECT_EQ(tab_->ForwardFill().UsedText, QStringLiteral("0 / 8"));
    EXPECT_TRUE(tab_->UsedProgress()->isVisible());
    EXPECT_EQ(tab_->Grid()->model()->rowCount(), 0);

    // The button's channel is the transmitter; the relay repeats it, through the "V" menu.
    tab_->SetOther(button->Objects);
    EXPECT_TRUE(Button("VazbyAdvanceButton")->isEnabled());
    Button("VazbyAdvanceButton")->click();
    QAction *retr = tab_->Menu()->findChild<QAction *>("mnuVazbyNovaRetr");
    ASSERT_NE(retr, nullptr);
    ASSERT_TRUE(retr->isVisible()) << VazbyFlagsToStr(tab_->CurrentSet()).toStdString();
    tab_->Menu()->hide();
    retr->trigger();
    ASSERT_EQ(editors_.kinds.size(), 1u);
    EXPECT_EQ(editors_.kinds[0], TLinkEditorKind::Retr);
    ASSERT_EQ(tab_->Grid()->model()->rowCount(), 1);
    EXPECT_EQ(tab_->Grid()->model()->index(0, 1).data().toString(), button->Nazev(0, false));
    EXPECT_EQ(tab_->ForwardFill().UsedText, QStringLiteral("1 / 8"));
    ASSERT_NE(relay->PrvniTx, nullptr);
    EXPECT_EQ(relay->PrvniTx->GetID(), kButton);
    EXPECT_EQ(relay->PrvniTx->State, TXREC_EDIT);
    // The change is the project's: the title marks it.
    EXPECT_TRUE(WaitFor([&] { return form_->windowTitle().startsWith("*"); }, 2000));

    // Write the changes into the device.
    Action("ToolWrite")->trigger();
    ASSERT_TRUE(WaitFor(
        [&] { return relay->PrvniTx && relay->PrvniTx->State == TXREC_READ && !k_->Engine().GetLastPrvek(); }, 60000))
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
    form_->findChild<QTabWidget *>("MiddlePageControl")->setCurrentWidget(tab_);
    QByteArray read;
    for (int i = 0; i < 16; ++i)
        read.append(char(relay->PrvniTx->GetRecData(i, 0xFF)));
    EXPECT_EQ(read.toHex().toStdString(), written.toHex().toStdString());
    EXPECT_EQ(relay->PrvniTx->GetFnc(), 1);
    EXPECT_EQ(relay->PrvniTx->State, TXREC_READ);
    SelectDevice(relay);
    ASSERT_EQ(tab_->Grid()->model()->rowCount(), 1);
    EXPECT_EQ(tab_->Grid()->model()->index(0, 1).data().toString(), button->Nazev(0, false));

    // Locking the link through the menu is a change of the project: closing asks to save it.
    TZRF8ProjectFile::GetMainProject()->iSaved = true;
    ASSERT_TRUE(WaitFor([&] { return !form_->windowTitle().startsWith("*"); }, 2000));
    tab_->SetOther(button->Objects);
    tab_->Grid()->setCurrentIndex(tab_->Grid()->model()->index(0, 0));
    Button("VazbyAdvanceButton")->click();
    QAction *lock = tab_->Menu()->findChild<QAction *>("mnuVazbyLock");
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->isChecked());
    tab_->Menu()->hide();
    lock->trigger();
    EXPECT_TRUE(relay->PrvniTx->GetLocked());
    EXPECT_EQ(relay->PrvniTx->State, TXREC_EDIT);
    EXPECT_TRUE(WaitFor([&] { return form_->windowTitle().startsWith("*"); }, 2000));
    const size_t asked = prompt_.Calls().size();
    Close();
    ASSERT_GT(prompt_.Calls().size(), asked);
}
