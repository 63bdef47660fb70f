// The main window offscreen, on the program's own road: it starts in both languages with every
// text found, and an installer's session against corvane-sim over TCP goes through its controls
// by name: the communication setup window (through the dialog service) chooses the simulator,
// connect, read all, save, close.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/CommSetupForm.h"
#include "app/ui/CommStatusForm.h"
#include "app/ui/MainForm.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/ui/TreeFilterForm.h"
#include "trees/ui/TreeLayoutForm.h"
#include "trees/ui/TreeToolPanel.h"
#include "trees/ui/TreeViewModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <deque>

namespace {

constexpr int32_t kRelay2 = 0x201B2C;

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

// Every text a person can read in the window and its children.
QStringList VisibleTexts(const QWidget *root)
{
    QStringList texts{root->windowTitle()};
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<const QLabel *>(w))
            texts << l->text() << l->toolTip();
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << b->text() << b->toolTip();
        if (auto *g = qobject_cast<const QGroupBox *>(w))
            texts << g->title();
        if (auto *t = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        if (auto *v = qobject_cast<const QTreeView *>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
    }
    for (const QAction *a : root->findChildren<QAction *>())
        if (!a->isSeparator())
            texts << a->text() << a->toolTip();
    return texts;
}

// Every node text of a tree model, depth first, as " > "-joined paths.
QStringList TreePaths(const QAbstractItemModel *m, const QModelIndex &parent = QModelIndex(), const QString &prefix = {})
{
    QStringList out;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        const QString path = prefix.isEmpty() ? i.data().toString() : prefix + " > " + i.data().toString();
        out << path << TreePaths(m, i, path);
    }
    return out;
}

bool AnyEndsWith(const QStringList &paths, const QString &tail)
{
    return std::any_of(paths.begin(), paths.end(), [&](const QString &p) { return p.endsWith(tail); });
}

// The setup window as an installer fills it: "more", the remote radio, the simulator's address.
class TFormDialogs final : public TAppDialogs {
public:
    bool CommSetup(TComSetupChoice &choice) override
    {
        TComDrvSerialSetupForm form;
        form.LoadChoice(choice);
        texts = VisibleTexts(&form);
        if (auto *more = form.findChild<QPushButton *>("AdvanceBitBtn"); more && more->isVisible())
            more->click();
        form.findChild<QRadioButton *>("IpDeviceRadioButton")->click();
        auto *addr = form.findChild<QLineEdit *>("TCPAddrEdit");
        auto *port = form.findChild<QLineEdit *>("TCPPortEdit");
        if (!addr->isEnabled())
            return false;
        port->clear();
        addr->setText("127.0.0.1");
        port->setText(tcpPort);
        form.findChild<QPushButton *>("OKButton")->click();
        if (form.result() != QDialog::Accepted)
            return false;
        form.StoreChoice(choice);
        return true;
    }
    QString ProjectFile(const TFileDialogRequest &) override
    {
        if (files.empty())
            return QString();
        const QString f = files.front();
        files.pop_front();
        return f;
    }
    // The layout dialog with these boxes checked and every other one cleared.
    bool TreeLayout(TZRF8TreeSetup &setup) override
    {
        TTreeViewsetupForm form(setup);
        texts = VisibleTexts(&form);
        for (QCheckBox *b : form.findChildren<QCheckBox *>())
            b->setChecked(layoutBoxes.contains(b->objectName()));
        form.findChild<QPushButton *>("OKButton")->click();
        return form.result() == QDialog::Accepted;
    }
    // The filter dialog with the device-type items of these texts checked.
    bool TreeFilter(TZRF8TreeFilter &filter, TZRF8Element *first, const QString &caption) override
    {
        TTreeViewFilterSetupForm form(filter, first, nullptr);
        form.setWindowTitle(caption);
        texts = VisibleTexts(&form);
        auto *list = form.findChild<QListWidget *>("FCList");
        for (int i = 0; i < list->count(); ++i) {
            texts << list->item(i)->text();
            list->item(i)->setCheckState(filterTypes.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
        }
        form.findChild<QPushButton *>("OKButton")->click();
        return form.result() == QDialog::Accepted;
    }
    QStringList layoutBoxes;
    QStringList filterTypes;
    QString tcpPort;
    QStringList texts;
    std::deque<QString> files;
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_SOURCE_DIR "/lang"));
        AppPaths::SetDataFolder(dir_.path());
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        InstallProjectFileReader();
        TZRF8ProjectFile::InitMainProject();
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
    }
    void TearDown() override
    {
        form_.reset();
        c_.reset();
        k_.reset();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        TZRF8ProjectFile::FreeMainProject();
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
    void Open(uint32_t language)
    {
        AppSetup.Language = int32_t(LngLoad(language, DefaultLngFolders()));
        ASSERT_EQ(uint32_t(AppSetup.Language), language);
        k_ = std::make_unique<TAppKernels>();
        k_->StartTimers();
        c_ = std::make_unique<TAppController>(*k_, dir_.filePath("Fendral.ini"));
        form_ = std::make_unique<TMainForm>(*k_, *c_);
        form_->Start({});
        form_->show();
    }
    QAction *Action(const char *name) const { return form_->findChild<QAction *>(name); }

    TFixtureKeysScope keys_;
    QTemporaryDir dir_;
    TScriptedPrompt prompt_;
    TFormDialogs dialogs_;
    TSimProcess sim_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::unique_ptr<TMainForm> form_;
};

TEST_F(MainFormTest, EveryTextIsFoundInBothLanguages)
{
    for (uint32_t language : {LNG_CODE_EN, LNG_CODE_CZ}) {
        SCOPED_TRACE(LngCodeToText(language).toStdString());
        Open(language);
        QStringList texts = VisibleTexts(form_.get());
        texts << VisibleTexts(form_->StatusForm());
        // The tree dialogs over the project tree, and the trees' tool buttons.
        TTreeViewsetupForm layout(c_->Trees.ProjectTreeSetup);
        texts << VisibleTexts(&layout);
        TTreeViewFilterSetupForm filter(c_->Trees.ProjectTreeFilter, nullptr, nullptr);
        filter.setWindowTitle(LngText("TreeViewFilterSetup/Title"));
        texts << VisibleTexts(&filter);
        texts << VisibleTexts(form_->ToolPanel(true));
        TComDrvSerialSetupForm setup;
        texts << VisibleTexts(&setup);
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains("???")) << t.toStdString();
        // The parts a user sees at start carry their texts.
        EXPECT_EQ(Action("ToolConnect")->text(), LngText("MainMenu/Communication/Connect"));
        EXPECT_EQ(form_->StatusPanel(1)->text(), LngText("StatusBar/Disconnected"));
        EXPECT_FALSE(Action("ToolRead")->isEnabled());
        EXPECT_TRUE(Action("ToolSetup")->isEnabled());
        form_->close();
        form_.reset();
        c_.reset();
        k_.reset();
    }
}

TEST_F(MainFormTest, ConnectThroughTheSetupWindowReadADeviceAndSave)
{
    const QString keys = dir_.filePath("radio.keys");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
    QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", keys.toStdString()});
    dialogs_.tcpPort = sim_.TcpPort();
    ASSERT_FALSE(dialogs_.tcpPort.isEmpty()) << sim_.Printed();
    Open(LNG_CODE_EN);

    // The setup window, reached through the tool button.
    Action("ToolSetup")->trigger();
    for (const QString &t : dialogs_.texts)
        EXPECT_FALSE(t.contains("???")) << t.toStdString();
    const QString setup = "TCP 127.0.0.1:" + dialogs_.tcpPort;
    EXPECT_EQ(form_->StatusPanel(0)->text(), setup);

    Action("ToolConnect")->trigger();
    ASSERT_TRUE(WaitFor([&] { return c_->Connected(); }, 8000));
    EXPECT_TRUE(WaitFor([&] { return Action("ToolRead")->isEnabled(); }, 2000));
    EXPECT_EQ(Action("ToolConnect")->text(), LngText("MainMenu/Communication/Disconnect"));
    EXPECT_FALSE(Action("ToolSetup")->isEnabled());
    // The work panel is on the tool bar (shown through its action; on a narrow screen it may sit
    // in the bar's overflow).
    EXPECT_TRUE(Action("WorkPanelAction")->isVisible());

    // A device of the project, not read yet; read all after the user's yes.
    TZRF8Element *relay = k_->Engine().NewIDProcess(nullptr, kRelay2, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;
    TZRF8ProjectFile::SendMessageDataChange(relay);
    prompt_.Queue(TPromptAnswer::Yes);
    Action("ToolRead")->trigger();
    ASSERT_TRUE(WaitFor(
        [&] {
            return !k_->Engine().GetLastPrvek() && relay->MemOBJName.State == MemState::Read &&
                   relay->MemBase.State == MemState::Read;
        },
        60000));
    // The project tree shows the device by the name it holds, with its ID in the info grid.
    TTreeViewModel *tree = form_->TreeModel(0);
    ASSERT_TRUE(WaitFor([&] { return AnyEndsWith(TreePaths(tree), QStringLiteral(" > Kuchyň")); }, 3000))
        << TreePaths(tree).join("\n").toStdString();
    TTreeNode *node = c_->Trees.ProjectTreeSetup.SearchNodeByEIO(relay, false);
    ASSERT_NE(node, nullptr);
    form_->TreeView(0)->expandAll(); // the info grid fills the rows a person can see
    form_->InfoGridRefresh();
    EXPECT_EQ(tree->IndexOf(node, 1 + InfoCol::ID).data().toString(), "201B2C");
    EXPECT_TRUE(form_->windowTitle().startsWith("*"));

    // Save: the project has no name yet, so the save dialog names it.
    const QString file = dir_.filePath("kitchen.k5c");
    dialogs_.files.push_back(file);
    Action("ToolSave")->trigger();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(WaitFor([&] { return form_->windowTitle() == "kitchen - Fendral"; }, 2000))
        << form_->windowTitle().toStdString();

    // Close: nothing to save, the link goes and the settings keep the setup and the file.
    EXPECT_TRUE(form_->close());
    EXPECT_FALSE(c_->LinkOpen());
    TIniFile ini(dir_.filePath("Fendral.ini"));
    EXPECT_EQ(ini.ReadString("Setup", "ComDrvSetup", ""), setup);
    EXPECT_EQ(ini.ReadString("RecentFiles", "RecFile01", ""), file);
}

TEST_F(MainFormTest, ProjectDevicesInTheTreesLayoutAndFilterChangeThem)
{
    Open(LNG_CODE_EN);
    const QString file = dir_.filePath("building.k5c");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), file));
    c_->ProjectOpen(file, false, true);
    TTreeViewModel *tree = form_->TreeModel(0);
    QTreeView *view = form_->TreeView(0);
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(WaitFor([&] { return tree->rowCount() > 0; }, 3000));
    // The first start's layout: device type, then the device, then its channels.
    QStringList paths = TreePaths(tree);
    EXPECT_TRUE(paths.contains("Relay module, 2 outputs > Kuchyň")) << paths.join("\n").toStdString();
    const int types = tree->rowCount();

    // The layout dialog through the tool button: devices straight at the top.
    dialogs_.layoutBoxes = {"DeviceBox"};
    form_->ToolPanel(false)->Button(TreeTool::Layout)->click();
    for (const QString &t : dialogs_.texts)
        EXPECT_FALSE(t.contains("???")) << t.toStdString();
    paths = TreePaths(tree);
    EXPECT_TRUE(paths.contains("Kuchyň")) << paths.join("\n").toStdString();
    EXPECT_EQ(c_->Trees.ProjectTreeSetup.HexMask(), 0x10u);
    EXPECT_GE(tree->rowCount(), types);

    // The filter dialog: only the 2-output relay modules; the filter button shows it is on.
    dialogs_.filterTypes = {LngText("FCS/FC20")};
    form_->ToolPanel(false)->Button(TreeTool::Filter)->click();
    for (const QString &t : dialogs_.texts)
        EXPECT_FALSE(t.contains("???")) << t.toStdString();
    EXPECT_TRUE(dialogs_.texts.contains(LngText("FCS/FC22"))) << "the project's device types are offered";
    paths = TreePaths(tree);
    EXPECT_EQ(tree->rowCount(), 1) << paths.join("\n").toStdString();
    EXPECT_TRUE(paths.contains("Kuchyň"));
    EXPECT_TRUE(form_->ToolPanel(false)->Button(TreeTool::Filter)->isChecked());

    // The general tree menu opens every branch; the info grid beside the tree follows.
    auto *expand = form_->findChild<QAction *>("TGPopupExpand");
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(expand->text(), LngText("TreePanel/TreeExpand"));
    expand->trigger();
    EXPECT_TRUE(view->isExpanded(tree->index(0, 0)));
    EXPECT_TRUE(form_->findChild<QTreeView *>("InfoGrid")->isExpanded(tree->index(0, 0)));
    form_->findChild<QAction *>("TGPopupCollapse")->trigger();
    EXPECT_FALSE(view->isExpanded(tree->index(0, 0)));

    // Select by ID and the info grid beside the tree.
    EXPECT_GE(form_->LeftTreeSearchAndSelectID(0x201B2C, nullptr), 0);
    EXPECT_EQ(tree->Node(view->currentIndex())->Kind(), EIOKind::Object);
    EXPECT_EQ(form_->LeftTreeSearchAndSelectID(0x222D3E, nullptr), -1) << "filtered out";

    // The layout is kept in the settings file at close.
    prompt_.Queue(TPromptAnswer::No); // in case the close asks to save the project
    EXPECT_TRUE(form_->close());
    TIniFile ini(dir_.filePath("Fendral.ini"));
    EXPECT_EQ(ini.ReadInteger("ProjectTreeSetup", "Device", -1), 1);
    EXPECT_EQ(ini.ReadInteger("ProjectTreeSetup", "FC", -1), 0);
}

} // namespace
