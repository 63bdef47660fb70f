// The device popup's items that open other areas' windows, on the program's own road (TAppRun
// with the window-backed dialog service) against corvane-sim: for the relay module, the wall
// button and the dimmer with a diagnostic log, each item is offered where it should be and its
// command opens its window (found among the top-level widgets, then closed), and the RF range
// items place the device on the RF range page.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/DevicePopupMenu.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "rfrange/ui/RfRangeTab.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/ui/TreeViewModel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRelay = 0x201B2C, kButton = 0xBF1234, kDimmer = 0x251234;

class PopupWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        saved_ = AppSetup;
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        if (run_) {
            prompt_.Queue(TPromptAnswer::No); // the close may ask to save the project
            run_->Form().close();
        }
        run_.reset();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup.DbgFcnEn = saved_.DbgFcnEn;
        AppSetup.DbgMode = saved_.DbgMode;
        AppSetup.Language = 0;
    }
    // The simulated building, the program started and connected to it, developer functions on.
    void Start(const char *building)
    {
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", building, "--keys",
                    program_.FilePath("radio.keys").toStdString()});
        ASSERT_FALSE(sim_.TcpSetup().isEmpty()) << sim_.Printed();
        run_ = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        Form().show();
        ASSERT_TRUE(WaitFor([&] { return C().AutoOpenProjectFile.isEmpty(); }, 5000));
        AppSetup.DbgFcnEn = 1;
        AppSetup.DbgMode = true;
        K().Kom().SetSetupString(sim_.TcpSetup());
        Form().findChild<QAction *>("ToolConnect")->trigger();
        ASSERT_TRUE(WaitFor([&] { return C().Connected(); }, 8000));
    }
    TMainForm &Form() { return run_->Form(); }
    TAppController &C() { return run_->Controller(); }
    TAppKernels &K() { return run_->Kernels(); }

    // A device of the building joins the project; with read, its memories are read from the
    // simulated device (a device that has no name memory: its base memory).
    enum TRead { NoRead, ReadAll, ReadBase };
    TZRF8Element *AddDevice(int32_t id, TRead read)
    {
        TZRF8Element *e = K().Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        if (read == ReadBase)
            e->MemBase.State = MemState::ReadRequested;
        TZRF8ProjectFile::SendMessageDataChange(e);
        if (read == ReadAll)
            K().Engine().SetElementState(e, 1, true);
        if (read != NoRead) {
            EXPECT_TRUE(WaitFor(
                [&] {
                    return !K().Engine().GetLastPrvek() && e->MemBase.State == MemState::Read &&
                           (read == ReadBase || e->MemOBJName.State == MemState::Read);
                },
                60000))
                << int(e->CMDIState);
            e->GetFWParams(true);
        }
        return e;
    }
    // A right click on the device in the project tree, as the tree view reports it.
    void RightClick(TZRF8Element *e)
    {
        TTreeNode *node = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                node = C().Trees.ProjectTreeSetup.SearchNodeByEIO(e, false);
                return node != nullptr;
            },
            3000));
        QTreeView *view = Form().TreeView(0);
        const QModelIndex index = Form().TreeModel(0)->IndexOf(node);
        view->scrollTo(index);
        emit view->customContextMenuRequested(view->visualRect(index).center());
        ASSERT_TRUE(Form().TreePopupMenu()->isVisible());
    }
    QAction *Item(TPopupItem item) { return Form().TreePopupMenu()->Item(item); }
    // An item of a submenu the start-up filled, by its object name.
    QAction *SubItem(TPopupItem submenu, const char *name)
    {
        for (QAction *a : Form().TreePopupMenu()->SubMenu(submenu)->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }
    // Triggers the item and gives the class of the window it opened (closed again from inside
    // a modal window's loop, or after a modeless one came up); empty when none opened.
    static QString WindowOpenedBy(QAction *a)
    {
        QList<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before << w;
        QString found;
        auto closeNew = [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || before.contains(w) || qobject_cast<QMenu *>(w))
                    continue;
                found = QLatin1String(w->metaObject()->className());
                w->close();
                return true;
            }
            return false;
        };
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (closeNew())
                poll.stop();
        });
        poll.start();
        a->trigger();
        poll.stop();
        if (found.isEmpty())
            closeNew();
        return found;
    }

    struct TWindowRow {
        int32_t device;
        TPopupItem submenu; // Count: an item of the menu itself
        TPopupItem item;
        const char *subItem; // the submenu item's name
        const char *window;  // the class of the window it opens
    };
    // Each row: a right click on the device, the item (and its submenu) shown and enabled, and
    // its command opens the window.
    void RunTable(const std::vector<TWindowRow> &rows, const std::map<int32_t, TZRF8Element *> &devices)
    {
        for (const TWindowRow &r : rows) {
            const QString what = QStringLiteral("%1 %2")
                                     .arg(r.device, 6, 16)
                                     .arg(QLatin1String(r.subItem ? r.subItem : PopupItemName(r.item)));
            SCOPED_TRACE(what.toStdString());
            RightClick(devices.at(r.device));
            QAction *a = r.subItem ? SubItem(r.submenu, r.subItem) : Item(r.item);
            ASSERT_NE(a, nullptr);
            if (r.submenu != TPopupItem::Count) {
                EXPECT_TRUE(Item(r.submenu)->isVisible());
            }
            EXPECT_TRUE(a->isVisible());
            EXPECT_TRUE(a->isEnabled());
            Form().TreePopupMenu()->close();
            EXPECT_EQ(WindowOpenedBy(a), QLatin1String(r.window));
        }
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TWindowDialogs dialogs_;
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
    TAppSetup saved_;
};

TEST_F(PopupWindowsTest, RelayAndWallButtonItemsOpenTheirWindowsAndTheRfRangePage)
{
    Start(FENDRAL_SOURCE_DIR "/tests/sim/building.xml");
    TZRF8Element *relay = AddDevice(kRelay, ReadAll);
    TZRF8Element *button = AddDevice(kButton, NoRead);
    ASSERT_TRUE(relay && button);
    const std::map<int32_t, TZRF8Element *> devices{{kRelay, relay}, {kButton, button}};
    using P = TPopupItem;
    RunTable(
        {
            {kRelay, P::Count, P::TreePopupSetup, nullptr, "TRelaySetupForm"},
            {kRelay, P::Count, P::TreePopupState, nullptr, "TRelaySetupForm"},
            {kRelay, P::Count, P::TreePopupPlace, nullptr, "TPlaceSetupForm"},
            {kRelay, P::TreePopupCopy, P::TreePopupDevicePreset, nullptr, "TZrf8DevicePresetForm"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopGetTreeCachePopup", "TZRF8DebugShowMessage"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopGetElementStatusPopup", "TZRF8DebugShowMessage"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopGetElementServisPopup", "TZRF8DebugShowMessage"},
            {kRelay, P::DevelopPopup, P::Count, "DevelopCreateInitElementPopup", "TDeviceCreaterForm"},
            {kRelay, P::TreePServiceEdit, P::Count, "TreePServiceEdit0", "TPametEditForm"},
            {kButton, P::Count, P::TreePopupSetup, nullptr, "TTxSetupForm"},
            {kButton, P::Count, P::TreePopupIdent, nullptr, "TIdentForm"},
        },
        devices);

    // The relay has no diagnostic log: its developer submenu does not offer the window; the
    // firmware parameters come as a message.
    RightClick(relay);
    ASSERT_NE(SubItem(P::DevelopPopup, "DevelopDiagLogShowPopup"), nullptr);
    ASSERT_NE(SubItem(P::TreePServiceEdit, "TreePServiceEditObj"), nullptr);
    EXPECT_FALSE(SubItem(P::DevelopPopup, "DevelopDiagLogShowPopup")->isVisible());
    // Memories without data offer no editor; the channel item needs a clicked channel.
    EXPECT_FALSE(SubItem(P::TreePServiceEdit, "TreePServiceEditObj")->isVisible());
    const size_t asked = prompt_.Calls().size();
    prompt_.Queue(TPromptAnswer::Ok);
    SubItem(P::DevelopPopup, "DevelopGetFWParamsPopup")->trigger();
    ASSERT_EQ(prompt_.Calls().size(), asked + 1);
    Form().TreePopupMenu()->close();

    // RF range: the page comes up with the relay on row 4; the popup then knows the relay's row
    // and offers the route from the rows.
    RightClick(relay);
    ASSERT_TRUE(Item(P::TreePopupGoToRFRange)->isEnabled());
    Item(P::TreePopupGoToRFRange)->trigger();
    Form().TreePopupMenu()->close();
    TRfRangeTab *page = Form().RfRangeTab();
    EXPECT_EQ(Form().findChild<QTabWidget *>("MiddlePageControl")->currentWidget(), page);
    EXPECT_EQ(page->Model().Rows[4].DeviceID, kRelay);
    RightClick(relay);
    EXPECT_EQ(C().Popup.Terms.rfRangeRow, 4);
    EXPECT_TRUE(Item(P::TreePopupRouteSet)->isVisible());
    ASSERT_TRUE(Item(P::TreePopupRouteToRange)->isEnabled());
    Form().TreePopupMenu()->close();
}

TEST_F(PopupWindowsTest, DimmerWithALogOffersAndOpensTheDiagnosticLogWindow)
{
    Start(FENDRAL_FIXTURES "/diaglog_dimmer.xml");
    TZRF8Element *dimmer = AddDevice(kDimmer, ReadBase);
    ASSERT_TRUE(dimmer);
    RunTable({{kDimmer, TPopupItem::DevelopPopup, TPopupItem::Count, "DevelopDiagLogShowPopup", "TDiagLogForm"}},
             {{kDimmer, dimmer}});
    // Without developer functions neither the developer submenu nor the memory editor shows.
    AppSetup.DbgFcnEn = 0;
    AppSetup.DbgMode = false;
    RightClick(dimmer);
    EXPECT_FALSE(Item(TPopupItem::DevelopPopup)->isVisible());
    EXPECT_FALSE(Item(TPopupItem::TreePServiceEdit)->isVisible());
    Form().TreePopupMenu()->close();
}

} // namespace
