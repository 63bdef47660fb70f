// The device trees in the main window, on the program's own road (TAppRun): a project's
// devices in the project tree, the layout and filter dialogs (through the dialog service, as an
// installer fills them) changing the tree, the general tree menu, select by ID, and the layout
// kept in the settings file.
#include "app/AppController.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/ui/TreeFilterForm.h"
#include "trees/ui/TreeLayoutForm.h"
#include "trees/ui/TreeToolPanel.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Every node text of a tree model, depth first, as " > "-joined paths.
QStringList TreePaths(const QAbstractItemModel *m, const QModelIndex &parent = QModelIndex(),
                      const QString &prefix = {})
{
    QStringList out;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        const QString path = prefix.isEmpty() ? i.data().toString() : prefix + " > " + i.data().toString();
        out << path << TreePaths(m, i, path);
    }
    return out;
}

// The tree dialogs as an installer fills them: the layout dialog with these boxes checked and
// every other one cleared, the filter dialog with the device types of these texts checked.
class TTreeDialogs final : public TQueuedDialogs {
public:
    bool TreeLayout(TZRF8TreeSetup &setup) override
    {
        TTreeViewsetupForm form(setup);
        texts = VisibleTexts(&form);
        for (QCheckBox *b : form.findChildren<QCheckBox *>())
            b->setChecked(layoutBoxes.contains(b->objectName()));
        form.findChild<QPushButton *>("OKButton")->click();
        return form.result() == QDialog::Accepted;
    }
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
    QStringList texts;
};

class MainFormTrees : public ::testing::Test {
protected:
    void SetUp() override { SetPrompt(&prompt_); }
    void TearDown() override
    {
        run_.reset();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.Language = 0;
    }
    void Start(const QStringList &args)
    {
        run_ = std::make_unique<TAppRun>(args, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        Form().show();
    }
    void Quit()
    {
        EXPECT_TRUE(Form().close());
        run_.reset();
    }
    TMainForm &Form() { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }
    QString IniPath() const { return program_.FilePath("Fendral.ini"); }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TTreeDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    std::unique_ptr<TAppRun> run_;
};

TEST_F(MainFormTrees, ProjectDevicesInTheTreesLayoutAndFilterChangeThem)
{
    Start({QStringLiteral("language=EN")});
    const QString file = program_.FilePath("building.k5c");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), file));
    C().ProjectOpen(file, false, true);
    TTreeViewModel *tree = Form().TreeModel(0);
    QTreeView *view = Form().TreeView(0);
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(WaitFor([&] { return tree->rowCount() > 0; }, kWaitHangGuardMs));
    // The first start's layout: device type, then the device, then its channels.
    QStringList paths = TreePaths(tree);
    EXPECT_TRUE(paths.contains("Relay module, 2 outputs > Kuchyň")) << paths.join("\n").toStdString();
    const int types = tree->rowCount();

    // The layout dialog through the tool button: devices straight at the top.
    dialogs_.layoutBoxes = {"DeviceBox"};
    Form().ToolPanel(false)->Button(TreeTool::Layout)->click();
    for (const QString &t : dialogs_.texts)
        EXPECT_FALSE(t.contains("???")) << t.toStdString();
    paths = TreePaths(tree);
    EXPECT_TRUE(paths.contains("Kuchyň")) << paths.join("\n").toStdString();
    EXPECT_EQ(C().Trees.ProjectTreeSetup.HexMask(), 0x10u);
    EXPECT_GE(tree->rowCount(), types);

    // The filter dialog: only the 2-output relay modules; the filter button shows it is on.
    dialogs_.filterTypes = {LngText("FCS/FC20")};
    Form().ToolPanel(false)->Button(TreeTool::Filter)->click();
    for (const QString &t : dialogs_.texts)
        EXPECT_FALSE(t.contains("???")) << t.toStdString();
    EXPECT_TRUE(dialogs_.texts.contains(LngText("FCS/FC22"))) << "the project's device types are offered";
    paths = TreePaths(tree);
    EXPECT_EQ(tree->rowCount(), 1) << paths.join("\n").toStdString();
    EXPECT_TRUE(paths.contains("Kuchyň"));
    EXPECT_TRUE(Form().ToolPanel(false)->Button(TreeTool::Filter)->isChecked());

    // The general tree menu opens every branch; the info grid beside the tree follows.
    auto *expand = Form().findChild<QAction *>("TGPopupExpand");
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(expand->text(), LngText("TreePanel/TreeExpand"));
    expand->trigger();
    EXPECT_TRUE(view->isExpanded(tree->index(0, 0)));
    EXPECT_TRUE(Form().findChild<QTreeView *>("InfoGrid")->isExpanded(tree->index(0, 0)));
    Form().findChild<QAction *>("TGPopupCollapse")->trigger();
    EXPECT_FALSE(view->isExpanded(tree->index(0, 0)));

    // Select by ID and the info grid beside the tree.
    EXPECT_GE(Form().LeftTreeSearchAndSelectID(0x201B2C, nullptr), 0);
    EXPECT_EQ(tree->Node(view->currentIndex())->Kind(), EIOKind::Object);
    EXPECT_EQ(Form().LeftTreeSearchAndSelectID(0x222D3E, nullptr), -1) << "filtered out";

    // The layout is kept in the settings file at close.
    prompt_.Queue(TPromptAnswer::No); // in case the close asks to save the project
    Quit();
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("ProjectTreeSetup", "Device", -1), 1);
    EXPECT_EQ(ini.ReadInteger("ProjectTreeSetup", "FC", -1), 0);
}

} // namespace
