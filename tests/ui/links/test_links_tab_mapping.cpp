// The links tab's mapping of the analysis and the rows onto its widgets, offscreen over a small
// project: which tools are enabled, what the used-slot bar shows, which menu items a drop
// offers, and the back grid's columns.
#include "links/ui/LinksTab.h"
#include "unit/links/links_fixture.h"

#include "base/Services.h"
#include "model/AppSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace linktest;

namespace {

constexpr int32_t kR = 0x1A0010, kS = 0x8A0100;

QPushButton *Button(const TLinksTab &tab, const char *name) { return tab.findChild<QPushButton *>(name); }

} // namespace

TEST(LinksTabMapping, ToolsFollowTheAnalysis)
{
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Rec("8A0100", "C1") + Free(3));
    TSenderElement *s = p.Sender(kS, {1, 1});
    TLinksTab tab;
    tab.LngApplyTexts();
    tab.show();
    tab.SetMaster(r);
    tab.SetMasterChannel(r->ObjectOfIndex(0));
    tab.SetOther(s->ObjectOfIndex(1));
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
    tab.SetMasterChannel(nullptr);
    ASSERT_EQ(tab.Grid()->model()->rowCount(), 1);
    tab.Grid()->setCurrentIndex(tab.Grid()->model()->index(0, 0));
    EXPECT_EQ(tab.VazbySelectedTxRec(), r->PrvniTx);
    EXPECT_TRUE(Button(tab, "VazbyEditButton")->isEnabled());
    EXPECT_FALSE(Button(tab, "VazbyDeleteButton")->isEnabled());

    // A drop onto a row offers only what the drop mask lets through.
    QMenu *menu = tab.PrepareMenu(tab.CurrentSet() & Vazby::DropMask);
    for (const char *name : {"mnuVazbyEdit", "mnuVazbySmazat", "mnuVazbyNovaRetr", "mnuVazbyNovaPri"})
        EXPECT_FALSE(menu->findChild<QAction *>(name)->isVisible()) << name;
    EXPECT_TRUE(menu->findChild<QAction *>("mnuVazbyNahradit")->isVisible());
    EXPECT_EQ(menu->findChild<QAction *>("mnuVazbyNahradit")->property("tag").toUInt(), Vazby::Replace);
}

TEST(LinksTabMapping, UsedSlotBarAndBackColumns)
{
    TProject p;
    TZRF8Element *r = p.Receiver(kR, Rec("8A0100") + Rec("8A0101") + Rec("8A0100") + Free(1));
    TSenderElement *s = p.Sender(kS, {1, 1});
    TLinksTab tab;
    tab.LngApplyTexts();
    tab.show();
    tab.SetMaster(r);
    EXPECT_TRUE(tab.UsedProgress()->isVisible());
    EXPECT_EQ(tab.UsedProgress()->value(), 3);
    EXPECT_EQ(tab.UsedProgress()->maximum(), 4);
    EXPECT_EQ(tab.UsedProgress()->property("barState").toInt(), int(TVazbyBarState::Warning));

    // Back: the sender's links in every receiver; its two channels show both sender columns.
    AppSetup.DbgMode = false;
    tab.SetDirection(true);
    tab.SetMaster(s);
    EXPECT_FALSE(tab.Grid()->isVisible());
    EXPECT_TRUE(tab.BackGrid()->isVisible());
    EXPECT_EQ(tab.BackGrid()->model()->rowCount(), 3);
    EXPECT_FALSE(tab.BackGrid()->isColumnHidden(1));
    EXPECT_FALSE(tab.findChild<QCheckBox *>("VazbyZpetSeparateOutputBox")->isVisible());
    EXPECT_FALSE(tab.UsedProgress()->isVisible());
    // One channel: the device list has a device level, so neither sender column.
    tab.SetMasterChannel(s->ObjectOfIndex(1));
    EXPECT_EQ(tab.BackGrid()->model()->rowCount(), 1);
    EXPECT_TRUE(tab.BackGrid()->isColumnHidden(1));
    EXPECT_TRUE(tab.BackGrid()->isColumnHidden(2));
    tab.VazbyClear(true, false);
    EXPECT_FALSE(tab.BackGrid()->isVisible());
    EXPECT_FALSE(Button(tab, "VazbyNewButton")->isEnabled());
}
