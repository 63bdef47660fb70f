// The groups tab of the DALI configuration window: the lists follow the slots through the
// window's own timer, the switch panel and the ">>" buttons carry the gear's words, the lamp menu
// opens from the address panel, the service assignment needs developer functions and a yes; and,
// against corvane-sim, an installer moves a gear into the second channel's group, flashes it,
// writes the change and OK keeps it in the project, where a new window shows it again.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dali/DaliBusModel.h"
#include "devices/dali/DaliFlashCfg.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliBusTreeTab.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "devices/dali/ui/DaliGroupsTab.h"
#include "engine/CommandEngine.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QListView>
#include <QTableView>
#include <QTreeView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kDaliKind = 0x3A1234; // the catalogue's DALI dimmer with controller
constexpr int32_t kBus12 = 0x3A3456;     // corvane-sim: driver with reply cache, 12 gear

// The catalogue's DALI dimmer, its controller's group table: G0 by channel 0, G1 by channel 1.
std::unique_ptr<TZRF8Element> DaliDimmer()
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = int32_t(kDaliKind);
    e->IDNum = e->ObjNum = 5;
    e->CheckObjectCount(true, true, false);
    for (int i = 0; i < 4; ++i)
        e->ObjectOfIndex(i)->MemConfig = {0x04, 0x80};
    e->ObjectOfIndex(4)->MemConfig = {0x08, 0x80, 0, 0, 0xFF, 0xC0, 0x0F, 0x04, 0xF5, 0x00};
    e->MemType6.Mem.assign(176, 0);
    e->MemType6.Mem[8] = 16; // group table: 4 entries
    e->MemType6.Mem[9] = 3;
    e->MemType6.Mem[10] = 24; // gear table: 64 entries
    e->MemType6.Mem[11] = 63;
    e->MemType6.Mem[16] = 0xA0;
    e->MemType6.Mem[18] = 0xA1;
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    return e;
}

// A present gear in the given groups, which the controller's table knows in the first of them
// (as a scan leaves it).
void Gear(TDALISEARCH &s, int32_t a, uint32_t groups)
{
    TDaliLamp &l = s.Lamps[size_t(a)];
    l.ShortAddr = uint8_t(2 * a + 1);
    l.ConfigState = 3;
    l.Groups = l.GroupsRead = groups << 8;
    const int32_t g = TDaliLamp::Groups2Index(groups, true);
    s.DaliACMB2.AddCGConfigData(DaliMem6::CGC, a, uint16_t(g >= 0 ? 0x81 + 2 * g : 0x80));
}

QStringList Rows(TDaliCfgForm &f, const char *list)
{
    QStringList out;
    auto *v = f.findChild<QListView *>(list);
    for (int r = 0; r < v->model()->rowCount(); ++r)
        out << v->model()->index(r, 0).data().toString().trimmed();
    return out;
}

class DaliGroupsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        SetPrompt(&prompt_);
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
    }
    TScriptedPrompt prompt_;
};

// What the machine changes in the slots reaches the lists on the next timer tick; the selected
// gear's switch panel and ">>" carry its words, and ">>" moves it into the channel's list.
TEST_F(DaliGroupsTabTest, ListsFollowTheSlotsAndButtonsMoveTheGear)
{
    auto e = DaliDimmer();
    TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
    f.show();
    f.AutomatTimer()->stop();
    TDALISEARCH &s = f.Search();
    auto *tabs = f.findChild<QTabWidget *>("PageControl");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->widget(0)->objectName(), QStringLiteral("tsGroups"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Groups"));
    EXPECT_TRUE(f.findChild<QWidget *>("Group0List")->isVisible());
    EXPECT_TRUE(f.findChild<QWidget *>("Group1List")->isVisible());
    EXPECT_TRUE(f.findChild<QLabel *>("Group1Label")->text().startsWith(QStringLiteral("G1 << AC1")));

    // The machine found gear (as a scan does) and said so: the tick refreshes the lists.
    Gear(s, 0, 0x0001);
    Gear(s, 3, 0x0000);
    Gear(s, 5, 0x0002);
    s.LampsChanged = true;
    f.AutomatTimerTimer();
    f.AutomatTimer()->stop();
    EXPECT_EQ(Rows(f, "Group0List"), QStringList{"A0 : (A0) ( G0 )"});
    EXPECT_EQ(Rows(f, "Group1List"), QStringList{"A5 : (A5) ( G1 )"});
    EXPECT_EQ(Rows(f, "GroupXList"), QStringList{"A3 : (A3) ( )"});

    // A3 selected in the unassigned list: the switch panel over its row, ">>" of both channels.
    auto *x = f.findChild<QListView *>("GroupXList");
    QTest::mouseClick(x->viewport(), Qt::LeftButton, {}, x->visualRect(x->model()->index(0, 0)).center());
    auto *panel = f.findChild<QWidget *>("ShortPanel");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(f.findChild<QAbstractButton *>("ShortOnBtn")->property("tag").toUInt(),
              0x03u << 16 | 0x40000000u | 0x07u << 8 | 0x105);
    EXPECT_EQ(f.findChild<QAbstractButton *>("ShortBlinkBtn")->property("tag").toUInt(),
              0x03u << 16 | 0x41000000u | 0x07u << 8 | 0x105);
    auto *add1 = f.findChild<QAbstractButton *>("Group1AddButton");
    EXPECT_TRUE(add1->isEnabled());
    EXPECT_FALSE(f.findChild<QAbstractButton *>("Group1DelButton")->isEnabled() && Rows(f, "Group1List").isEmpty());
    add1->click();
    EXPECT_EQ(s.Lamps[3].Groups, 0x0200u);
    EXPECT_TRUE(Rows(f, "GroupXList").isEmpty());
    EXPECT_EQ(Rows(f, "Group1List"), (QStringList{"* A3 : (A3) ( G1 )", "A5 : (A5) ( G1 )"}))
        << qPrintable(Rows(f, "Group1List").join('|'));

    // The keyboard moves the selection and the switch panel follows it.
    auto *list1 = f.findChild<QListView *>("Group1List");
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualRect(list1->model()->index(0, 0)).center());
    QTest::keyClick(list1, Qt::Key_Down);
    EXPECT_EQ(f.GroupsTab()->SelectedSlot(1), 5);
    EXPECT_EQ(f.findChild<QAbstractButton *>("ShortOnBtn")->property("tag").toUInt() >> 16 & 0x7F, 5u);
    EXPECT_TRUE(f.findChild<QAbstractButton *>("Group1DelButton")->isEnabled());

    // While a job runs the switch panel and the group buttons are off.
    s.AState = 4;
    f.AutomatTimerTimer();
    f.AutomatTimer()->stop();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(add1->isEnabled());
    s.AState = 0;
}

// The search buttons follow the lamp counts as the tab's last change left them: a group change
// brings "Write" and "Discard" at once, erasing the last lost gear takes "erase lost" away, and a
// timer tick keeps it so.
TEST_F(DaliGroupsTabTest, SearchButtonsFollowTheTabsChangesAtOnce)
{
    auto e = DaliDimmer();
    TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
    f.show();
    f.AutomatTimer()->stop();
    TDALISEARCH &s = f.Search();
    Gear(s, 3, 0x0000);
    s.Lamps[9].ShortAddr = 0x13; // known, not found by the last scan
    s.Lamps[9].ConfigState = 1;
    s.LampsChanged = true;
    f.AutomatTimerTimer();
    f.AutomatTimer()->stop();
    auto shown = [&](const char *n) { return f.findChild<QAbstractButton *>(n)->isVisible(); };
    ASSERT_TRUE(shown("SearchEraseLostLampsBtn"));
    ASSERT_FALSE(shown("SearchEraseChangesBtn"));

    auto *x = f.findChild<QListView *>("GroupXList");
    for (int r = 0; r < x->model()->rowCount(); ++r)
        if (x->model()->index(r, 0).data(Qt::UserRole).toInt() == 3)
            QTest::mouseClick(x->viewport(), Qt::LeftButton, {}, x->visualRect(x->model()->index(r, 0)).center());
    f.findChild<QAbstractButton *>("Group0AddButton")->click();
    ASSERT_EQ(s.Lamps[3].Groups, 0x0100u);
    EXPECT_TRUE(shown("searchWritechangesBtn"));
    EXPECT_TRUE(shown("SearchEraseChangesBtn"));

    // The lost gear erased through its lamp menu: nothing lost is left to erase.
    f.GroupsTab()->LampPopupAt(9, f.mapToGlobal(QPoint(10, 10)));
    QMenu *menu = f.GroupsTab()->LampPopupMenu();
    QAction *erase = menu->findChild<QAction *>("LampPopupEraseLost");
    ASSERT_TRUE(erase && erase->isVisible());
    menu->hide();
    erase->trigger();
    EXPECT_EQ(s.Lamps[9].ConfigState, 0);
    EXPECT_FALSE(shown("SearchEraseLostLampsBtn"));
    f.AutomatTimerTimer();
    f.AutomatTimer()->stop();
    EXPECT_FALSE(shown("SearchEraseLostLampsBtn"));
    EXPECT_TRUE(shown("SearchEraseChangesBtn"));
}

// "..." opens the menu of the rarely used search buttons. With a lost gear and a group collision
// on the locked bus, "Repair groups" takes the place Unlock shares with it; Unlock is reached
// through the menu, and releases the bus. The "beta" part is the developer's. With
// FENDRAL_SCREENSHOTS set the window is saved there with its menu open.
TEST_F(DaliGroupsTabTest, AdvanceMenuReachesTheButtonsOfASharedPlace)
{
    auto e = DaliDimmer();
    TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
    f.resize(900, 600);
    f.show();
    f.AutomatTimer()->stop();
    TDALISEARCH &s = f.Search();
    Gear(s, 0, 0x0001);
    Gear(s, 1, 0x0001);
    Gear(s, 3, 0x0000);
    Gear(s, 5, 0x0002);
    Gear(s, 6, 0x0002);
    s.Lamps[4].ShortAddr = 0x09; // lost: known, not found by the last scan
    s.Lamps[4].ConfigState = 1;
    s.DaliACMB2.AddCGConfigData(DaliMem6::CGC, 4, 0x80);
    s.DaliACMB2.AddCGConfigData(DaliMem6::CGC, 6, 0x81); // the table has A6 in G0: a collision
    e->MemType6.State = MemState::Read;
    s.AState = 1; // locked
    s.SearchAState = 0xC1;
    s.LampsChanged = true;
    f.AutomatTimerTimer();
    f.AutomatTimer()->stop();
    auto shown = [&](const char *n) { return f.findChild<QAbstractButton *>(n)->isVisible(); };
    ASSERT_EQ(s.LampsLost, 1);
    ASSERT_EQ(s.LampsColission, 1);
    // The collision the refresh found is marked in the list at once.
    EXPECT_EQ(Rows(f, "Group1List"), (QStringList{"A5 : (A5) ( G1 )", "@ A6 : (A6) ( G1 )"}))
        << qPrintable(Rows(f, "Group1List").join('|'));
    EXPECT_TRUE(shown("SearchRepareGroupBtn"));
    EXPECT_FALSE(shown("SearchEraseLostLampsBtn"));
    EXPECT_FALSE(shown("SearchUnlockBtn"));
    EXPECT_FALSE(shown("SearchAllBtn"));
    ASSERT_TRUE(shown("SearchAdvanceBtn"));

    auto *more = f.findChild<QAbstractButton *>("SearchAdvanceBtn");
    EXPECT_FALSE(more->toolTip().isEmpty());
    more->click();
    QMenu *menu = f.SearchAdvancePopupMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(s.AState, 1);               // opening the menu does nothing by itself: no gear forgotten,
    EXPECT_TRUE(prompt_.Calls().empty()); // no question asked
    auto item = [&](const char *n) { return menu->findChild<QAction *>(n); };
    QStringList offered;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            offered << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral("(off)"));
    EXPECT_EQ(offered, (QStringList{"SearchUnlockMenu", "searchSAmenu", "searchNewMenu", "SearchAllMenu",
                                    "SearchEraseLostMenu", "searchRepareGroupMenu"}))
        << qPrintable(offered.join(' '));
    // Each twin wears its button's caption and Tag.
    EXPECT_EQ(item("SearchUnlockMenu")->text(), f.findChild<QAbstractButton *>("SearchUnlockBtn")->text());
    EXPECT_EQ(item("SearchAllMenu")->property("tag").toInt(), 8);
    EXPECT_EQ(item("SearchAllMenu")->text(), QStringLiteral("Clear all, scan"));
    EXPECT_FALSE(menu->findChild<QMenu *>("SearchBetaSubMenu")->menuAction()->isVisible());
    if (!qEnvironmentVariable("FENDRAL_SCREENSHOTS").isEmpty()) {
        // The menu is a window of its own: drawn into the picture where it stands.
        QApplication::processEvents();
        QPixmap shot = f.grab();
        QPainter p(&shot);
        p.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) - f.mapToGlobal(QPoint(0, 0)), menu->grab());
        p.end();
        EXPECT_TRUE(shot.save(qEnvironmentVariable("FENDRAL_SCREENSHOTS") + QStringLiteral("/dali-config-menu.png")));
    }
    // The keyboard reaches Unlock: the first item, Enter.
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), item("SearchUnlockMenu"));
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(s.AState, 0);
    EXPECT_TRUE(shown("SearchRepareGroupBtn"));

    // Esc closes the menu and does nothing; developers with a diagnosing driver see "beta".
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    more->click();
    ASSERT_TRUE(menu->isVisible());
    QMenu *beta = menu->findChild<QMenu *>("SearchBetaSubMenu");
    EXPECT_TRUE(beta->menuAction()->isVisible());
    EXPECT_EQ(beta->menuAction()->text(), QStringLiteral("beta"));
    EXPECT_EQ(beta->findChild<QAction *>("SearchReadDiagMenu")->text(), QStringLiteral("Download diagnostic data"));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(s.AState, 0);
}

// A click on a cell of the address panel opens that gear's lamp menu; its items change the slot.
TEST_F(DaliGroupsTabTest, AddressPanelOpensTheLampMenu)
{
    auto e = DaliDimmer();
    TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
    f.show();
    f.AutomatTimer()->stop();
    Gear(f.Search(), 17, 0x0001);
    f.GroupListsUpdate();
    auto *panel = f.findChild<QWidget *>("SearchAddrUsedPanel");
    // Cell 17: row 1, column 1 of sixteen 14 px cells with 3 px gaps.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3 + 17 + 7, 3 + 17 + 7));
    QMenu *menu = f.GroupsTab()->LampPopupMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->property("tag").toInt(), 17);
    QAction *g5 = menu->findChild<QAction *>("LampPopupGroupSetG5");
    ASSERT_NE(g5, nullptr);
    menu->hide();
    g5->trigger();
    EXPECT_EQ(f.Search().Lamps[17].Groups, 0x2000u);
    EXPECT_TRUE(Rows(f, "Group0List").isEmpty());
    EXPECT_EQ(Rows(f, "GroupXList").size(), 1);
}

// The service list behind a double click on the first channel's label rewrites the controller's
// group table: without developer functions nothing opens, with them only after a yes.
TEST_F(DaliGroupsTabTest, ServiceAssignmentNeedsDeveloperFunctionsAndAYes)
{
    auto e = DaliDimmer();
    TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
    f.show();
    f.AutomatTimer()->stop();
    auto *label = f.findChild<QLabel *>("Group0Label");
    auto *combo = f.findChild<QComboBox *>("DebugAssignGtoDevCombo");
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_TRUE(prompt_.Calls().empty());

    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    prompt_.Queue(TPromptAnswer::No);
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_FALSE(combo->isVisible());
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Question);

    prompt_.Queue(TPromptAnswer::Yes);
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(combo->isVisible());
    combo->setCurrentIndex(2);
    emit combo->activated(2); // G4-G7
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(e->MemType6.Mem[16], 0); // G0 no longer driven
    EXPECT_TRUE(f.findChild<QLabel *>("Group0Label")->text().startsWith(QStringLiteral("G4 << AC0")))
        << qPrintable(f.findChild<QLabel *>("Group0Label")->text());
}

// A double click on a row opens the lamp edit window through the window's dialog runner: typed
// name and a group button reach the slot on "Set"; Esc changes nothing. The lamp menu's address
// change opens it with the address list, and a taken address moves the gear there aside.
TEST_F(DaliGroupsTabTest, LampEditOpensFromTheListAndTheMenu)
{
    auto e = DaliDimmer();
    TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
    f.show();
    f.AutomatTimer()->stop();
    TDALISEARCH &s = f.Search();
    Gear(s, 2, 0x0001);
    Gear(s, 6, 0x0002);
    f.GroupListsUpdate();

    int opened = 0;
    std::function<void(QDialog &)> work;
    f.RunDialog = [&](QDialog &d) {
        ++opened;
        d.show();
        work(d);
        return d.result();
    };
    auto *list0 = f.findChild<QListView *>("Group0List");
    const QRect row = list0->visualRect(list0->model()->index(0, 0));
    // A double click as the mouse gives it: press and release, then the second press.
    auto doubleClick = [&] {
        QTest::mouseClick(list0->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list0->viewport(), Qt::LeftButton, {}, row.center());
    };

    // Esc: the typed name and group stay in the dialog.
    work = [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Setup for control gear A2"));
        EXPECT_FALSE(d.findChild<QWidget *>("GroupsToolBar")->isVisible()); // the name only
        auto *name = d.findChild<QLineEdit *>("ActLampNameEdit");
        QTest::keyClicks(name, "Porch");
        QTest::keyClick(&d, Qt::Key_Escape);
    };
    doubleClick();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(s.Lamps[2].Name.isEmpty());

    // Enter is "Set".
    work = [](QDialog &d) {
        QTest::keyClicks(d.findChild<QLineEdit *>("ActLampNameEdit"), "Porch");
        QTest::keyClick(d.findChild<QLineEdit *>("ActLampNameEdit"), Qt::Key_Return);
    };
    doubleClick();
    EXPECT_EQ(s.Lamps[2].Name, QStringLiteral("Porch"));
    EXPECT_EQ(Rows(f, "Group0List"), QStringList{"A2 : Porch ( G0 )"});

    // The setup from the menu: G1 chosen, set with the flag.
    f.GroupsTab()->LampPopupAt(2, f.mapToGlobal(QPoint(10, 10)));
    f.GroupsTab()->LampPopupMenu()->hide();
    work = [](QDialog &d) {
        auto *g1 = d.findChild<QAbstractButton *>("ToolButton2");
        ASSERT_TRUE(g1->isVisible());
        EXPECT_TRUE(g1->property("driven").toBool()); // channel 1 drives G1
        g1->click();
        d.findChild<QAbstractButton *>("OkFlagButton")->click();
    };
    f.GroupsTab()->LampPopupMenu()->findChild<QAction *>("LampPopupSetup")->trigger();
    EXPECT_EQ(s.Lamps[2].Groups, 0x0200u);
    EXPECT_TRUE(s.Lamps[2].LockShort);
    EXPECT_EQ(Rows(f, "Group1List").size(), 2);

    // The address change from the menu: A6 is taken, so the gear there moves aside to A0.
    f.GroupsTab()->LampPopupAt(2, f.mapToGlobal(QPoint(10, 10)));
    f.GroupsTab()->LampPopupMenu()->hide();
    work = [](QDialog &d) {
        auto *combo = d.findChild<QComboBox *>("ChangeSACombo");
        ASSERT_TRUE(combo->isVisible());
        EXPECT_TRUE(combo->hasFocus() || !d.isActiveWindow());
        const int i = combo->findData(6);
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        EXPECT_EQ(d.findChild<QLabel *>("ChangeSAWarningLabel")->text(), QStringLiteral("CG A6 >> A0  "));
        EXPECT_LE(d.width(), 1366);
        d.findChild<QAbstractButton *>("OKButton")->click();
    };
    f.GroupsTab()->LampPopupMenu()->findChild<QAction *>("LampPopupShortSet")->trigger();
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(s.Lamps[6].Name, QStringLiteral("Porch"));
    EXPECT_EQ(s.Lamps[6].OldShortAddr, 0x05);
    EXPECT_EQ(s.Lamps[0].OldShortAddr, 0x0D);
}

// The lamp edit window's texts in both languages, none cut.
TEST_F(DaliGroupsTabTest, LampEditFitsInBothLanguages)
{
    auto e = DaliDimmer();
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        ASSERT_EQ(LngLoad(code, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
        f.AutomatTimer()->stop();
        Gear(f.Search(), 2, 0x0001);
        Gear(f.Search(), 4, 0x0001);
        bool seen = false;
        f.RunDialog = [&](QDialog &d) {
            d.show();
            auto *combo = d.findChild<QComboBox *>("ChangeSACombo");
            const int i = combo->findData(4);
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            d.findChild<QAbstractButton *>("ChangeSABtn")->click();
            QStringList texts{d.windowTitle()};
            for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
                if (b->isVisible()) {
                    texts << b->text();
                    EXPECT_GE(b->width(), b->sizeHint().width()) << qPrintable(b->objectName());
                }
            for (QLabel *l : d.findChildren<QLabel *>())
                if (l->isVisible()) {
                    texts << l->text();
                    EXPECT_GE(l->width(), l->sizeHint().width()) << qPrintable(l->objectName());
                }
            for (const QString &t : texts) {
                EXPECT_FALSE(t.trimmed().isEmpty());
                EXPECT_FALSE(t.contains("???")) << qPrintable(t);
            }
            EXPECT_TRUE(d.findChild<QLabel *>("ChangeSAWarningLabel")->text().startsWith("CG A4 >> A"));
            EXPECT_LE(d.width(), 1366);
            EXPECT_LE(d.height(), 740);
            const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
            if (!shots.isEmpty() && code == LNG_CODE_EN) {
                EXPECT_TRUE(d.grab().save(shots + QStringLiteral("/dali-lamp-edit.png")));
            }
            seen = true;
            return int(QDialog::Rejected);
        };
        f.OpenLampEdit(2, 0x05000000);
        EXPECT_TRUE(seen);
    }
}

// Both tabs, the lamp menu and the bus tab's menu in both languages: every text found, no button
// cut, the window within a small screen with either tab shown.
TEST_F(DaliGroupsTabTest, TabsAndMenusInBothLanguages)
{
    auto e = DaliDimmer();
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        ASSERT_EQ(LngLoad(code, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
        TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
        f.show();
        f.AutomatTimer()->stop();
        TDALISEARCH &s = f.Search();
        Gear(s, 2, 0x0001);
        s.Lamps[2].Values[153] = 6 | DaliValue::Valid;
        s.Lamps[2].ConfigState = 5; // a collision: the repair items too
        f.GroupListsUpdate();
        QStringList texts;
        auto collect = [&](QWidget *w) {
            QCoreApplication::processEvents(); // the layouts follow what was shown
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (b->isVisible()) {
                    texts << b->text();
                    if (!b->toolTip().isEmpty())
                        texts << b->toolTip();
                    EXPECT_GE(b->width(), b->sizeHint().width()) << qPrintable(b->objectName());
                }
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible() && !l->text().isEmpty() && l->objectName() != "DbgDaliACState")
                    texts << l->text();
            for (QGroupBox *g : w->findChildren<QGroupBox *>())
                if (g->isVisible())
                    texts << g->title();
        };
        auto *tabs = f.findChild<QTabWidget *>("PageControl");
        texts << tabs->tabText(0) << tabs->tabText(1);
        auto *list = f.findChild<QListView *>("Group0List");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        collect(tabs->widget(0));
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 740);

        f.GroupsTab()->LampPopupAt(2, f.mapToGlobal(QPoint(5, 5)));
        for (QAction *a : f.GroupsTab()->LampPopupMenu()->findChildren<QAction *>())
            if (a->isVisible() && !a->objectName().isEmpty())
                texts << a->text();
        f.GroupsTab()->LampPopupMenu()->hide();

        tabs->setCurrentIndex(1);
        f.BusTreeTab()->LampSelect(0x05, 0);
        auto *grid = f.findChild<QTableView *>("LampEditStateGrid");
        EXPECT_EQ(grid->model()->rowCount(), 14);
        for (int c = 0; c < 3; ++c)
            texts << grid->model()->headerData(c, Qt::Horizontal).toString();
        grid->setCurrentIndex(grid->model()->index(7, 0)); // SYSTEM FAILURE LEVEL
        collect(tabs->widget(1));
        for (QAction *a : f.BusTreeTab()->ToolMenu()->findChildren<QAction *>())
            if (!a->objectName().isEmpty())
                texts << a->text();
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 740);
        for (const QString &t : texts) {
            EXPECT_FALSE(t.trimmed().isEmpty());
            EXPECT_FALSE(t.contains("???")) << qPrintable(t);
        }
        EXPECT_GT(texts.size(), 60);
    }
}

// ---- against the simulated bus ----

class DaliGroupsSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        const QString keys = program_.InstallRadioKeys();
        ASSERT_FALSE(keys.isEmpty());
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building",
                    FENDRAL_FIXTURES "/dali_commissioning.xml", "--keys", keys.toStdString()});
        dialogs_.port = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.port.isEmpty()) << sim_.Printed();
        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        savedFlash_ = DaliFlashingCfg();
    }
    void TearDown() override
    {
        DaliFlashingCfg() = savedFlash_;
        c_.reset();
        k_.reset();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
    }
    // The device connected with its controller state and memory 6 read, as the device popup finds it.
    TZRF8Element *Connect(int32_t id)
    {
        EXPECT_EQ(c_->CommSetup(), 1);
        EXPECT_GT(c_->ConnectToggle(), 0);
        EXPECT_TRUE(Run([&] { return c_->Connected(); }, 5000));
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        TZRF8Object *o = e->ObjectOfIndex(4);
        o->MemStateState = MemState::ReadRequested;
        if (!Run([&] { return !k_->Engine().GetLastPrvek() && o->MemStateState == MemState::Read; }, 10000))
            return nullptr;
        TDALIAC ac(e);
        ac.ReadFromDevice();
        if (!Run([&] { return !k_->Engine().GetLastPrvek() && e->MemType6.State == MemState::Read; }, 30000))
            return nullptr;
        return e;
    }
    // The window over the device, the bus locked and its addressed gear read.
    std::unique_ptr<TDaliCfgForm> OpenAndRead(TZRF8Element *e)
    {
        TDaliCfgLink link{[this] { return c_->Connected(); }, nullptr};
        auto f = std::make_unique<TDaliCfgForm>(e, true, link);
        f->show();
        TDALISEARCH &s = f->Search();
        s.LogEnabled = true;
        auto *lock = f->findChild<QAbstractButton *>("SearchLockBtn");
        EXPECT_TRUE(Run([&] { return lock->isVisible() && lock->isEnabled(); }, 5000));
        lock->click();
        auto *read = f->findChild<QAbstractButton *>("SearchSABtn");
        EXPECT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && read->isVisible() && read->isEnabled(); }, 10000));
        read->click();
        EXPECT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && s.Lamps[5].ConfigState >= 3; }, 30000)) << s.AState;
        return f;
    }
    // The program's timers and the window's own, its events processed on every round.
    template <typename P>
    bool Run(P pred, int ms)
    {
        return PumpProgram(
            *k_, *c_,
            [&] {
                QCoreApplication::processEvents();
                return pred();
            },
            ms);
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TSimTcpDialogs dialogs_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    TDaliFlashingCfg savedFlash_;
};

// As an installer does it: lock, read the addressed gear, pick A3 among the unassigned, ">>" into
// the second channel's group (G1), flash it from the switch panel, write the change, OK; the
// gear took the group and a new window shows it in that channel's list.
TEST_F(DaliGroupsSim, GearMovedToTheSecondChannelFlashedWrittenAndKept)
{
    // One repetition, final level MAX; L0 OFF, L1 254, 150 ms per level.
    DaliFlashingCfg().history[0] = {0x01C10003, 0x0096FE01};
    TZRF8Element *e = Connect(kBus12);
    ASSERT_NE(e, nullptr);
    TDaliCfgLink link{[this] { return c_->Connected(); }, nullptr};
    auto f = OpenAndRead(e);
    ASSERT_FALSE(HasFatalFailure());
    TDALISEARCH &s = f->Search();
    ASSERT_TRUE(Run([&] { return Rows(*f, "GroupXList").size() >= 1; }, 2000));
    EXPECT_TRUE(Rows(*f, "Group1List").join('|').contains(QStringLiteral("A1 :")));
    const QStringList unassigned = Rows(*f, "GroupXList");
    ASSERT_TRUE(unassigned.join('|').contains(QStringLiteral("A3 :"))) << qPrintable(unassigned.join('|'));

    // A3 chosen in the unassigned list and moved into channel 1's group.
    auto pick = [](QListView *v, int32_t slot) {
        for (int r = 0; r < v->model()->rowCount(); ++r)
            if (v->model()->index(r, 0).data(Qt::UserRole).toInt() == slot)
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(r, 0)).center());
    };
    pick(f->findChild<QListView *>("GroupXList"), 3);
    auto *add = f->findChild<QAbstractButton *>("Group1AddButton");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(s.Lamps[3].Groups, 0x0200u);
    EXPECT_TRUE(Rows(*f, "Group1List").join('|').contains(QStringLiteral("A3 :")));

    // Flashed from the switch panel over its row in the channel's list.
    pick(f->findChild<QListView *>("Group1List"), 3);
    auto *blink = f->findChild<QAbstractButton *>("ShortBlinkBtn");
    ASSERT_TRUE(blink->isVisible());
    const qsizetype mark = s.Log.size();
    blink->click();
    EXPECT_GE(s.AState, 0x400);
    ASSERT_TRUE(Run([&] { return s.AState == 1 && s.Volny(); }, 20000)) << s.AState;
    // The flashing record names A3 (address byte 6 in word 0), final level MAX, one repetition.
    const QString flashed = s.Log.mid(mark).join('\n');
    EXPECT_TRUE(flashed.contains(QStringLiteral("03 06 C1 01"))) << qPrintable(flashed);

    // Written: the gear takes G1.
    auto *write = f->findChild<QAbstractButton *>("searchWritechangesBtn");
    ASSERT_TRUE(Run([&] { return write->isVisible() && write->isEnabled(); }, 2000));
    write->click();
    ASSERT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && s.Lamps[3].GroupsRead == 0x0200u; }, 30000)) << s.AState;
    EXPECT_EQ(s.GetLampSAState(3), 0);

    f->OkButton()->click();
    ASSERT_TRUE(Run([&] { return !f->isVisible(); }, 10000));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    f.reset();

    // Reopened: the slots come from the project, A3 stands in channel 1's list, unchanged.
    TDaliCfgForm again(e, false, link);
    again.show();
    EXPECT_EQ(again.Search().Lamps[3].Groups, 0x0200u);
    EXPECT_EQ(again.Search().Lamps[3].GroupsRead, 0x0200u);
    const QStringList rows = Rows(again, "Group1List");
    EXPECT_TRUE(rows.join('|').contains(QStringLiteral("A3 : (A3) ( G1 )"))) << qPrintable(rows.join('|'));
    EXPECT_FALSE(Rows(again, "GroupXList").join('|').contains(QStringLiteral("A3 :")));
}

// A group change confirmed with OK and not yet written stays: OK says where it waits and how it
// is written, the main window's write names the device it waits with; reopened, the gear stands
// in the channel's list marked as changed (not as a collision with the controller's table),
// "Write changes" is offered, and the write run gives the simulated gear that group.
TEST_F(DaliGroupsSim, GroupChangeConfirmedWithOkIsKeptForTheWriteRun)
{
    TZRF8Element *e = Connect(kBus12);
    ASSERT_NE(e, nullptr);
    TDaliCfgLink link{[this] { return c_->Connected(); }, nullptr};
    auto f = OpenAndRead(e);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Run([&] { return Rows(*f, "GroupXList").join('|').contains(QStringLiteral("A3 :")); }, 2000));
    auto pick = [](QListView *v, int32_t slot) {
        for (int r = 0; r < v->model()->rowCount(); ++r)
            if (v->model()->index(r, 0).data(Qt::UserRole).toInt() == slot)
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(r, 0)).center());
    };
    pick(f->findChild<QListView *>("GroupXList"), 3);
    auto *add = f->findChild<QAbstractButton *>("Group0AddButton");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    ASSERT_EQ(f->Search().Lamps[3].Groups, 0x0100u);
    // OK tells where the change waits and how it is written; answered no, the window stays
    // with the same words on its hint line.
    const QString writeText = LngText("DALIConfig/WriteGroupChangesBtn");
    prompt_.Clear();
    prompt_.Queue(TPromptAnswer::No);
    f->OkButton()->click();
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Question);
    EXPECT_EQ(prompt_.Calls()[0].text, LngText("DALIConfig/PendingOnOk").arg(1).arg(writeText));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->HintText(), LngText("DALIConfig/PendingHint").arg(writeText));
    // Answered yes: kept with the device for a later run.
    prompt_.Queue(TPromptAnswer::Yes);
    f->OkButton()->click();
    ASSERT_TRUE(Run([&] { return !f->isVisible(); }, 10000));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(prompt_.Calls().size(), 2u);
    f.reset();

    // The main window's write carries the device's memories, not the bus: it says so, names the
    // device and how its change is written.
    EXPECT_EQ(DaliPendingBusChanges(e), 1);
    prompt_.Clear();
    c_->WriteChanges();
    // The write's own end report may follow; the first word is the waiting DALI change.
    ASSERT_GE(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Information);
    EXPECT_TRUE(prompt_.Calls()[0].text.contains(QStringLiteral("%1").arg(kBus12, 6, 16, QLatin1Char('0')).toUpper()))
        << prompt_.Calls()[0].text.toStdString();
    EXPECT_TRUE(prompt_.Calls()[0].text.contains(writeText));
    EXPECT_TRUE(prompt_.Calls()[0].text.contains(LngText("Dimm/Config/D2SearchBtn")));

    TDaliCfgForm again(e, true, link);
    again.show();
    TDALISEARCH &s = again.Search();
    EXPECT_EQ(s.Lamps[3].Groups, 0x0100u);
    EXPECT_EQ(s.Lamps[3].GroupsRead, 0u);
    EXPECT_EQ(s.Lamps[3].ConfigState, 4);
    const QString a3 = QStringLiteral("* A3 : (A3) ( G0 )");
    EXPECT_TRUE(Rows(again, "Group0List").contains(a3)) << qPrintable(Rows(again, "Group0List").join('|'));
    EXPECT_FALSE(Rows(again, "GroupXList").join('|').contains(QStringLiteral("A3 :")));
    auto *write = again.findChild<QAbstractButton *>("searchWritechangesBtn");
    ASSERT_TRUE(Run([&] { return write->isVisible() && write->isEnabled(); }, 5000));
    write->click();
    // The run ends with the gear's groups queried: what it reports is what it holds.
    ASSERT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && s.Lamps[3].GroupsRead == 0x0100u; }, 30000)) << s.AState;
    EXPECT_EQ(s.GetLampSAState(3), 0);
    EXPECT_TRUE(Rows(again, "Group0List").contains(QStringLiteral("A3 : (A3) ( G0 )")));
    // Written: nothing waits, OK asks nothing and the main window's write no longer speaks of
    // the bus (its own end report may still come).
    prompt_.Clear();
    again.OkButton()->click();
    ASSERT_TRUE(Run([&] { return !again.isVisible(); }, 10000));
    EXPECT_TRUE(prompt_.Calls().empty());
    EXPECT_EQ(DaliPendingBusChanges(e), 0);
    c_->WriteChanges();
    for (const auto &call : prompt_.Calls())
        EXPECT_FALSE(call.text.contains(LngText("Dimm/Config/D2SearchBtn"))) << call.text.toStdString();
}

// The bus tab against the simulated gear: A2 chosen in the tree under its group, "Read All"
// fills the grid from the gear's answers, the POWER ON preset MASK (255) is stored and read back,
// and a reset of the whole bus sends nothing while the question is answered no.
TEST_F(DaliGroupsSim, BusTreeReadsTheGearAndStoresPowerOnMask)
{
    TZRF8Element *e = Connect(kBus12);
    ASSERT_NE(e, nullptr);
    auto f = OpenAndRead(e);
    ASSERT_FALSE(HasFatalFailure());
    TDALISEARCH &s = f->Search();
    auto *tabs = f->findChild<QTabWidget *>("PageControl");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Bus"));
    auto *tree = f->findChild<QTreeView *>("LampEditTree");
    ASSERT_NE(tree, nullptr);
    // A2 answered G0: its node hangs under G0's node.
    QModelIndex a2;
    const QModelIndex root = tree->model()->index(0, 0);
    for (int g = 0; g < tree->model()->rowCount(root) && !a2.isValid(); ++g) {
        const QModelIndex gi = tree->model()->index(g, 0, root);
        for (int r = 0; r < tree->model()->rowCount(gi); ++r)
            if (tree->model()->index(r, 0, gi).data(Qt::UserRole).toInt() == 0x05) {
                EXPECT_EQ(gi.data(Qt::UserRole).toInt(), 0x81);
                a2 = tree->model()->index(r, 0, gi);
                break;
            }
    }
    ASSERT_TRUE(a2.isValid());
    tree->scrollTo(a2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(a2).center());
    auto *state = f->findChild<QGroupBox *>("LampEditStateGroup");
    EXPECT_TRUE(state->title().startsWith(QStringLiteral("A2 :"))) << qPrintable(state->title());
    auto *grid = f->findChild<QTableView *>("LampEditStateGrid");
    // The scan read its device type: an LED gear shows its four LED rows as well.
    ASSERT_EQ(s.Lamps[2].GetDeviceType(), 6);
    ASSERT_EQ(grid->model()->rowCount(), 14);

    auto *readAll = f->findChild<QAbstractButton *>("LampEditReadAllToolButton");
    ASSERT_TRUE(readAll->isEnabled());
    readAll->click();
    ASSERT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && (s.Lamps[2].Values[161] & DaliValue::Valid); }, 30000))
        << s.AState;
    ASSERT_TRUE(Run([&] { return (s.Lamps[2].Values[163] & 0xF00000) == 0; }, 2000));
    auto cell = [&](int32_t op, int col) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data(Qt::UserRole).toInt() == op)
                return grid->model()->index(r, col).data().toString();
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(cell(161, 1), QString::number(s.Lamps[2].Values[161] & 0xFF));
    EXPECT_FALSE(cell(161, 2).isEmpty());
    EXPECT_NE(cell(151, 1), QStringLiteral("?"));

    // POWER ON LEVEL: the fourth preset is MASK, stored and read back from the gear.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data(Qt::UserRole).toInt() == 163)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(r, 1)).center());
    auto *mask = f->findChild<QAbstractButton *>("LampEditUniButton5");
    ASSERT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->property("tag").toInt(), 255 | 45 << 8);
    QCoreApplication::processEvents(); // the layouts follow the buttons just shown
    EXPECT_GE(mask->width(), mask->sizeHint().width());
    const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(f->grab().save(shots + QStringLiteral("/dali-bus-tree.png")));
    }
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 740);
    mask->click();
    ASSERT_TRUE(
        Run([&] { return s.AState == 1 && s.Volny() && s.Lamps[2].Values[163] == (255 | DaliValue::Valid); }, 30000))
        << s.AState << " " << std::hex << s.Lamps[2].Values[163];
    EXPECT_EQ(cell(163, 1), QStringLiteral("255"));

    // Reset to factory on the interface: asked; "No" sends nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(root).center());
    EXPECT_EQ(f->BusTreeTab()->Model().SelectedAddr, 0xFF);
    const qsizetype mark = s.Log.size();
    prompt_.Queue(TPromptAnswer::No);
    f->BusTreeTab()->ToolMenu()->findChild<QAction *>("LampEditResetPMNU")->trigger();
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_TRUE(prompt_.Calls()[0].text.contains(QStringLiteral("factory")));
    Run([] { return false; }, 600);
    EXPECT_EQ(s.AState, 1);
    EXPECT_FALSE(s.Log.mid(mark).join('\n').contains(QStringLiteral("FF 20")));
    EXPECT_NE(s.Lamps[2].Values[163], 0u);
    // "Yes": the broadcast RESET goes out and the slots forget their values.
    prompt_.Queue(TPromptAnswer::Yes);
    f->BusTreeTab()->ToolMenu()->findChild<QAction *>("LampEditResetPMNU")->trigger();
    ASSERT_TRUE(Run([&] { return s.AState == 1 && s.Volny(); }, 20000)) << s.AState;
    EXPECT_TRUE(s.Log.mid(mark).join('\n').contains(QStringLiteral("FF 20"))) << qPrintable(s.Log.mid(mark).join('\n'));
    EXPECT_EQ(s.Lamps[2].Values[163], 0u);

    f->OkButton()->click();
    ASSERT_TRUE(Run([&] { return !f->isVisible(); }, 10000));
}

} // namespace
