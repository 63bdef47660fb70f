// The links tab's mapping of the analysis and the rows onto its widgets, offscreen over a small
// project: which tools are enabled, what the used-slot bar shows, which menu items a drop
// offers, and the back grid's columns.
#include "links/ui/LinksTab.h"
#include "unit/links/links_fixture.h"

#include "base/Services.h"
#include "model/AppSetup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace linktest;

namespace {

constexpr int32_t kR = 0x1A0010, kS = 0x8A0100;

QPushButton *Button(const TLinksTab &tab, const char *name) { return tab.findChild<QPushButton *>(name); }

// The selections of the left and right trees as the window hands them to the tab; a change
// refills the tab as the window's tree handling does.
struct TTrees {
    TEIOClass *left = nullptr;
    TEIOClass *right = nullptr;
    TLinksTab &tab;
    explicit TTrees(TLinksTab &t) : tab(t)
    {
        tab.TreeSelection = [this](int tree) { return tree == 1 ? left : tree == 2 ? right : nullptr; };
    }
    void Select(TEIOClass *l, TEIOClass *r)
    {
        left = l;
        right = r;
        tab.RefreshAll();
    }
};

} // namespace

TEST(LinksTabMapping, ToolsFollowTheAnalysis)
{
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Rec("8A0100", "C1") + Free(3));
    TSenderElement *s = p.Sender(kS, {1, 1});
    TLinksTab tab;
    tab.LngApplyTexts();
    tab.show();
    TTrees trees(tab);
    trees.Select(s->ObjectOfIndex(1), r->ObjectOfIndex(0));
    EXPECT_EQ(tab.VazbyInputSelected(), s->ObjectOfIndex(1));
    EXPECT_EQ(tab.VazbyOutputSelected(), r->ObjectOfIndex(0));
    // No row chosen: a new link, nothing to edit or delete.
    tab.Grid()->setCurrentIndex(QModelIndex());
    tab.VazbyToolRefresh();
    EXPECT_TRUE(Button(tab, "VazbyNewButton")->isEnabled());
    EXPECT_FALSE(Button(tab, "VazbyEditButton")->isEnabled());
    EXPECT_FALSE(Button(tab, "VazbyDeleteButton")->isEnabled());
    EXPECT_FALSE(Button(tab, "VazbyAddToProjectButton")->isVisible());
    // The locked record's row: edit, not delete.
    ASSERT_EQ(tab.Grid()->model()->rowCount(), 0); // a plain link the base receiver does not describe per output
    trees.Select(s->ObjectOfIndex(1), r);
    ASSERT_EQ(tab.Grid()->model()->rowCount(), 1);
    tab.Grid()->setCurrentIndex(tab.Grid()->model()->index(0, 0));
    EXPECT_EQ(tab.VazbySelectedTxRec(), r->PrvniTx);
    EXPECT_TRUE(Button(tab, "VazbyEditButton")->isEnabled());
    EXPECT_FALSE(Button(tab, "VazbyDeleteButton")->isEnabled());

    // A drop of the left tree's channel onto the row opens the menu limited to the drop
    // actions, never edit or delete, and makes no link by itself. This transmitter already
    // has its link here: no new one, but a repeat may be made, so the drop acts as with Shift
    // and also offers the repeat and priority links.
    const QPoint onRow = tab.Grid()->visualRect(tab.Grid()->model()->index(0, 1)).center();
    tab.Grid()->setCurrentIndex(QModelIndex());
    const uint32_t set = VazbyCrossAnalyse(s->ObjectOfIndex(1), r, r->PrvniTx, false);
    ASSERT_FALSE(set & Vazby::NewTx) << VazbyFlagsToStr(set).toStdString();
    ASSERT_TRUE(set & Vazby::Retr) << VazbyFlagsToStr(set).toStdString();
    tab.VazbyGridDragDrop(tab.Grid(), 1, onRow, false);
    QMenu *menu = tab.Menu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(tab.Grid()->currentIndex().row(), 0); // the row under the drop is chosen
    for (const char *name : {"mnuVazbyEdit", "mnuVazbySmazat"})
        EXPECT_FALSE(menu->findChild<QAction *>(name)->isVisible()) << name;
    for (const char *name : {"mnuVazbyNahradit", "mnuVazbyNovaRetr"})
        EXPECT_TRUE(menu->findChild<QAction *>(name)->isVisible()) << name;
    EXPECT_EQ(menu->findChild<QAction *>("mnuVazbyNahradit")->property("tag").toUInt(), Vazby::Replace);
    menu->hide();
    EXPECT_EQ(r->PrvniTx->Dalsi, nullptr);
    // Forward, the receivers' tree is not a drag source, nor is a device of several channels.
    EXPECT_FALSE(tab.VazbyGridDragOver(2));
    trees.Select(s, r);
    EXPECT_FALSE(tab.VazbyGridDragOver(1));
}

TEST(LinksTabMapping, UsedSlotBarAndBackColumns)
{
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Rec("8A0100") + Rec("8A0101") + Rec("8A0100") + Free(1));
    TSenderElement *s = p.Sender(kS, {1, 1});
    TLinksTab tab;
    tab.LngApplyTexts();
    tab.show();
    TTrees trees(tab);
    trees.Select(nullptr, r);
    EXPECT_TRUE(tab.UsedProgress()->isVisible());
    EXPECT_EQ(tab.UsedProgress()->value(), 3);
    EXPECT_EQ(tab.UsedProgress()->maximum(), 4);
    EXPECT_EQ(tab.UsedProgress()->property("barState").toInt(), int(TLinksBarState::Warning));

    // Back: the sender's links in every receiver; its two channels show both sender columns.
    AppSetup.DbgMode = false;
    trees.left = s;
    tab.SetDirection(true);
    EXPECT_FALSE(tab.Grid()->isVisible());
    EXPECT_TRUE(tab.BackGrid()->isVisible());
    EXPECT_EQ(tab.BackGrid()->model()->rowCount(), 3);
    EXPECT_FALSE(tab.BackGrid()->isColumnHidden(1));
    EXPECT_FALSE(tab.findChild<QCheckBox *>("VazbyZpetSeparateOutputBox")->isVisible());
    EXPECT_FALSE(tab.UsedProgress()->isVisible());
    // One channel: the device list has a device level, so neither sender column.
    trees.Select(s->ObjectOfIndex(1), r);
    EXPECT_EQ(tab.BackGrid()->model()->rowCount(), 1);
    EXPECT_TRUE(tab.BackGrid()->isColumnHidden(1));
    EXPECT_TRUE(tab.BackGrid()->isColumnHidden(2));
    tab.VazbyClear(true, false);
    EXPECT_FALSE(tab.BackGrid()->isVisible());
    EXPECT_FALSE(Button(tab, "VazbyNewButton")->isEnabled());
}

// Ctrl+Z on the list brings the last deleted link back on the key's press, as an undo does,
// whichever key a person lets go first; Z alone does nothing, and one Ctrl+Z brings one link.
TEST(LinksTabMapping, CtrlZOnTheListBringsTheDeletedLinkBackAsPeopleTypeIt)
{
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Rec("8A0100") + Rec("8A0101") + Free(2));
    TSenderElement *s = p.Sender(kS, {1, 1});
    TLinksTab tab;
    tab.LngApplyTexts();
    tab.show();
    TTrees trees(tab);
    trees.Select(s->ObjectOfIndex(1), r);
    QTableView *grid = tab.Grid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    QApplication::setActiveWindow(&tab);
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
    ASSERT_TRUE(grid->hasFocus());
    // No key held: a key press an earlier test sent may have left the application taking Shift
    // for held (Delete with Shift deletes all).
    QTest::keyClick(grid, Qt::Key_Escape);
    const auto kept = [&] {
        int n = 0;
        for (const TZRF8TxRec *t : Records(r))
            n += t->State == TXREC_READ;
        return n;
    };
    const auto deleteRow = [&] {
        grid->setCurrentIndex(grid->model()->index(0, 0));
        ASSERT_TRUE(Button(tab, "VazbyDeleteButton")->isEnabled());
        Button(tab, "VazbyDeleteButton")->click();
        grid->setFocus();
    };
    // What a person's fingers do, press and release in order.
    struct TKey {
        bool press;
        Qt::Key key;
        Qt::KeyboardModifiers held; // the modifiers the event carries
    };
    using Keys = std::vector<TKey>;
    const struct {
        const char *name;
        Keys keys;
    } typed[] = {
        {"Ctrl let go last", Keys{{true, Qt::Key_Control, Qt::NoModifier},
                                  {true, Qt::Key_Z, Qt::ControlModifier},
                                  {false, Qt::Key_Z, Qt::ControlModifier},
                                  {false, Qt::Key_Control, Qt::ControlModifier}}},
        {"Ctrl let go first", Keys{{true, Qt::Key_Control, Qt::NoModifier},
                                   {true, Qt::Key_Z, Qt::ControlModifier},
                                   {false, Qt::Key_Control, Qt::ControlModifier},
                                   {false, Qt::Key_Z, Qt::NoModifier}}},
    };
    const auto type = [&](const Keys &keys) {
        for (const TKey &k : keys) {
            if (k.press)
                QTest::keyPress(grid, k.key, k.held);
            else
                QTest::keyRelease(grid, k.key, k.held);
        }
    };

    // Both links deleted; Z alone brings nothing back.
    ASSERT_NO_FATAL_FAILURE(deleteRow());
    ASSERT_NO_FATAL_FAILURE(deleteRow());
    ASSERT_EQ(kept(), 0);
    QTest::keyClick(grid, Qt::Key_Z);
    EXPECT_EQ(kept(), 0);
    // Each way of typing it brings back one link, the last deleted first.
    int back = 0;
    for (const auto &t : typed) {
        SCOPED_TRACE(t.name);
        type(t.keys);
        EXPECT_EQ(kept(), ++back);
    }
    EXPECT_EQ(grid->model()->rowCount(), 2);
}
