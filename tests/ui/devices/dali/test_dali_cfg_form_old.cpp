// The older DALI configuration window against the older-driver variant of corvane-sim through the
// program's real kernels and command engine: "Short" and Start scan the bus address by address and
// the gear land in the lists of the channels their groups belong to; ">>" moves a gear into a
// channel's group (marked, OK blocked, nothing sent) until Write sends it; OK keeps the records in
// the project and the window opened again shows them unchanged; closing releases the bus without
// blocking. Without a radio: the test-lamp fill needs developer functions and a confirmation, the
// window fits the screen in both languages, and the program's start installs it behind the dimmer
// setup window's "Old" button.
#include "app/ui/AppRun.h"
#include "base/DateTime.h"
#include "devices/dali/DaliOldMachine.h"
#include "devices/dali/ui/DaliBusTreeTab.h"
#include "devices/dali/ui/DaliCfgFormOld.h"
#include "devices/dali/ui/DaliGroupsTab.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "model/AppSetup.h"
#include "model/SubChannel.h"
#include "tests/support/SimWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QImage>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <array>
#include <functional>

namespace {

constexpr int32_t kOlder = 0x3A4567;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_commissioning.xml";

// The texts of a list's rows.
QStringList Rows(QWidget &w, const char *list)
{
    QStringList out;
    auto *v = W<QListView>(w, QLatin1String(list));
    for (int r = 0; v && r < v->model()->rowCount(); ++r)
        out << v->model()->index(r, 0).data().toString();
    return out;
}

class DaliCfgFormOldSim : public TSimWindowTest {
protected:
    DaliCfgFormOldSim() : TSimWindowTest(kBuilding) {}
    // The kind keeps no channel names: the rest is as the device has it.
    bool Settled(const TZRF8Element *e) const override
    {
        if (k_->Engine().GetLastPrvek() || e->MemBase.State != MemState::Read || e->MemConfig.State != MemState::Read)
            return false;
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->MemConfigState != MemState::Read)
                return false;
        return true;
    }
    TZRF8Element *ReadDali(int32_t id)
    {
        if (TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1))
            e->CMDIMode = CMDIModes::Normal;
        return ConnectAndRead(id);
    }
    // Ticks of the window's 400 ms timer (run here one after another), each followed by the
    // program until what it sent is carried out, until pred holds.
    template <typename P>
    bool Ticks(TDaliCfgFormOld &f, P pred, int maxTicks)
    {
        TZRF8Object *o = f.Machine().Channel;
        for (int i = 0; i < maxTicks; ++i) {
            if (pred())
                return true;
            f.AutomatTimerTimer();
            if (!o->CMD.empty() || o->MemStateState != MemState::Read)
                Pump([&] { return o->CMD.empty() && o->MemStateState == MemState::Read; }, 10000);
            else
                Pump([] { return false; }, 2);
        }
        return pred();
    }
    // The window's machine back in the held state with nothing in flight.
    bool Idle(TDaliCfgFormOld &f, int maxTicks)
    {
        TDaliOldMachine &m = f.Machine();
        return Ticks(
            f, [&] { return m.Bus.AState == 1 && m.Bus.SearchAState == 0xC1 && m.Channel->CMD.empty(); }, maxTicks);
    }
};

TEST_F(DaliCfgFormOldSim, ScansTheOlderDriverVariantWritesAGroupAndKeepsTheRecords)
{
    TZRF8Element *e = ReadDali(kOlder);
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->MemConfig.Mem.size(), 16u);
    {
        TDaliCfgFormOld f(e, true);
        f.show();
        EXPECT_EQ(f.Machine().DriverVersion(), 0x0106);
        ASSERT_TRUE(Idle(f, 20));
        W<QRadioButton>(f, "SearchShortRadio")->click();
        W<QPushButton>(f, "SearchStartBtn")->click();
        EXPECT_TRUE(W<QPushButton>(f, "SearchStopBtn")->isVisible());
        EXPECT_FALSE(W<QPushButton>(f, "SearchStartBtn")->isVisible());
        ASSERT_TRUE(Idle(f, 600)) << std::hex << f.Machine().Bus.AState;
        f.AutomatTimerTimer();
        EXPECT_TRUE(W<QPushButton>(f, "SearchStartBtn")->isVisible());
        // A0 in G0 (channel 1), A2 in G1 (channel 2), A5 in no group.
        EXPECT_EQ(Rows(f, "Group0List"), QStringList{"   Lamp 0 ( G0 )"});
        EXPECT_EQ(Rows(f, "Group1List"), QStringList{"   Lamp 2 ( G1 )"});
        EXPECT_EQ(Rows(f, "GroupXList"), QStringList{"   Lamp 5 ( )"});
        EXPECT_TRUE(Rows(f, "Group2List").isEmpty());
        EXPECT_TRUE(W<QWidget>(f, "Group2List")->isVisible());
        // With FENDRAL_SCREENSHOTS set (scripts/screenshots) the window after its scan is saved.
        if (const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS"); !shots.isEmpty()) {
            QApplication::processEvents();
            EXPECT_TRUE(f.grab().save(shots + QStringLiteral("/dali-config-old.png")));
        }
        // Channel 4 has no DALI address: shown empty, as on every device but family 0x380000.
        EXPECT_TRUE(W<QWidget>(f, "Group3List")->isVisible());
        EXPECT_TRUE(Rows(f, "Group3List").isEmpty());

        // ">>" of channel 3 (G2) on A5: only the wanted groups change; nothing is sent.
        TDaliGroupsTab *tab = f.GroupsTab();
        tab->SelectSlot(TDaliGroupsModel::Unassigned, 5);
        tab->ControlsUpdate();
        const qsizetype sent = f.Machine().Log.size();
        f.Machine().LogEnabled = true;
        W<QToolButton>(f, "Group2AddButton")->click();
        EXPECT_EQ(Rows(f, "Group2List"), QStringList{"*   Lamp 5 ( G2 )"});
        EXPECT_EQ(f.Machine().Bus.Lamps[5].GroupsRead, 0u);
        EXPECT_FALSE(f.OkButton()->isEnabled());
        EXPECT_FALSE(W<QPushButton>(f, "SearchStartBtn")->isVisible());
        ASSERT_TRUE(W<QPushButton>(f, "WritechangesBtn")->isVisible());
        f.AutomatTimerTimer();
        EXPECT_EQ(f.Machine().Log.size(), sent); // held: no keep-alive due yet, and no frame

        W<QPushButton>(f, "WritechangesBtn")->click();
        ASSERT_TRUE(Idle(f, 200)) << std::hex << f.Machine().Bus.AState;
        EXPECT_TRUE(f.Machine().Log.join(QLatin1Char('|')).contains(QStringLiteral("CMD: 2")));
        EXPECT_EQ(f.Machine().Bus.Lamps[5].GroupsRead, 0x400u);
        f.AutomatTimerTimer();
        EXPECT_EQ(Rows(f, "Group2List"), QStringList{"   Lamp 5 ( G2 )"});
        ASSERT_TRUE(f.OkButton()->isEnabled());
        f.OkButton()->click();
        // The bus is released before the window closes; it does not wait in a nested loop.
        EXPECT_TRUE(f.isVisible());
        ASSERT_TRUE(Ticks(
            f, [&] { return !f.isVisible(); }, 40));
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(f.Machine().Bus.SearchProgress.label, QStringLiteral("......"));
    }
    EXPECT_EQ(e->CfgPlus->GetValue(-105), 0x0300040B); // A5, G2, present

    // The window opened again (offline) shows the records as they were kept.
    TDaliCfgFormOld again(e, false);
    again.show();
    EXPECT_FALSE(W<QWidget>(again, "SensPanel")->isVisible());
    EXPECT_EQ(Rows(again, "Group2List"), QStringList{"   Lamp 5 ( G2 )"});
    EXPECT_EQ(Rows(again, "Group0List"), QStringList{"   Lamp 0 ( G0 )"});
    again.reject();
    EXPECT_FALSE(again.isVisible()); // offline: nothing to release
}

// The node of an address byte in the bus tree (the first in tree order), selected as a click does.
bool SelectNode(QWidget &w, int addr)
{
    auto *tree = W<QTreeView>(w, QStringLiteral("LampEditTree"));
    QAbstractItemModel *m = tree->model();
    std::function<QModelIndex(const QModelIndex &)> find = [&](const QModelIndex &parent) -> QModelIndex {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            if (i.data(Qt::UserRole).toInt() == addr)
                return i;
            if (const QModelIndex c = find(i); c.isValid())
                return c;
        }
        return {};
    };
    const QModelIndex i = find({});
    if (!i.isValid())
        return false;
    tree->setCurrentIndex(i);
    return true;
}

// The grid's value and description of an opcode's row.
std::pair<QString, QString> GridValue(QWidget &w, int opcode)
{
    auto *grid = W<QTableView>(w, QStringLiteral("LampEditStateGrid"));
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data(Qt::UserRole).toInt() == opcode)
            return {grid->model()->index(r, 1).data().toString(), grid->model()->index(r, 2).data().toString()};
    return {QStringLiteral("-"), QString()};
}

// The bus tab of the older window against the older-driver variant: shown in debug mode, it reads
// every parameter of a gear, stores a preset level in it and reads it back, switches a group's
// dimming curve as an LED gear's, and OK keeps the answers with the records.
TEST_F(DaliCfgFormOldSim, BusTabReadsStoresAndKeepsTheGearsParameters)
{
    TZRF8Element *e = ReadDali(kOlder);
    ASSERT_NE(e, nullptr);
    const bool debug = AppSetup.DbgMode;
    AppSetup.DbgMode = true;
    {
        TDaliCfgFormOld f(e, true);
        f.show();
        auto *pages = W<QTabWidget>(f, "PageControl");
        ASSERT_TRUE(pages->isTabVisible(pages->indexOf(f.BusTab())));
        ASSERT_TRUE(Idle(f, 20));
        W<QPushButton>(f, "SearchStartBtn")->click();
        ASSERT_TRUE(Idle(f, 600)) << std::hex << f.Machine().Bus.AState;
        f.AutomatTimerTimer();
        pages->setCurrentWidget(f.BusTab());

        // A2 answered G1, which channel 2 drives: the group is named by the channel.
        ASSERT_TRUE(SelectNode(f, 0x05));
        W<QToolButton>(f, "LampEditReadAllToolButton")->click();
        EXPECT_EQ(f.Machine().Bus.AState, 2 << 8 | 0x20000);
        ASSERT_TRUE(Idle(f, 200)) << std::hex << f.Machine().Bus.AState;
        f.AutomatTimerTimer();
        EXPECT_EQ(GridValue(f, 153), std::make_pair(QStringLiteral("6"), QStringLiteral("LED modules (EN 62386-207)")));
        EXPECT_EQ(GridValue(f, 161).first, QStringLiteral("254"));
        EXPECT_EQ(GridValue(f, 238), std::make_pair(QStringLiteral("0"), QStringLiteral("logarithmic")));

        // MAX LEVEL's second preset (245) is stored and read back.
        auto *grid = W<QTableView>(f, "LampEditStateGrid");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data(Qt::UserRole).toInt() == 161)
                grid->setCurrentIndex(grid->model()->index(r, 0));
        auto *preset = W<QToolButton>(f, "LampEditUniButton3");
        ASSERT_TRUE(preset->isVisible());
        preset->click();
        ASSERT_TRUE(Idle(f, 200)) << std::hex << f.Machine().Bus.AState;
        f.AutomatTimerTimer();
        EXPECT_EQ(GridValue(f, 161).first, QStringLiteral("245"));
        QApplication::processEvents(); // the layout takes the buttons' new texts
        for (int i = 2; i < 6; ++i) {
            auto *b = W<QToolButton>(f, QStringLiteral("LampEditUniButton%1").arg(i));
            EXPECT_GE(b->width(), b->sizeHint().width()) << qPrintable(b->text()); // no cut texts
        }
        EXPECT_LE(f.width(), 1366);
        if (const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS"); !shots.isEmpty()) {
            QApplication::processEvents();
            f.grab().save(shots + QStringLiteral("/bus-old.png"));
        }

        // The linear curve for G1: sent as to LED gear, the gear in it answers it.
        ASSERT_TRUE(SelectNode(f, 0x83));
        f.BusTab()->ToolMenu()->findChild<QAction *>(QStringLiteral("LampEditSetCurveLinPMNU"))->trigger();
        ASSERT_TRUE(Idle(f, 200)) << std::hex << f.Machine().Bus.AState;
        ASSERT_TRUE(SelectNode(f, 0x05));
        W<QToolButton>(f, "LampEditReadAllToolButton")->click();
        ASSERT_TRUE(Idle(f, 200)) << std::hex << f.Machine().Bus.AState;
        f.AutomatTimerTimer();
        EXPECT_EQ(GridValue(f, 238), std::make_pair(QStringLiteral("1"), QStringLiteral("linear")));

        f.OkButton()->click();
        ASSERT_TRUE(Ticks(
            f, [&] { return !f.isVisible(); }, 40));
    }
    // Opened again offline, the answers are still there.
    TDaliCfgFormOld again(e, false);
    again.show();
    again.AutomatTimer()->stop();
    ASSERT_TRUE(SelectNode(again, 0x05));
    EXPECT_EQ(GridValue(again, 161).first, QStringLiteral("245"));
    EXPECT_EQ(GridValue(again, 238).first, QStringLiteral("1"));
    again.reject();
    AppSetup.DbgMode = debug;
}

// A small older dimmer without a radio: four channels on G0-G3 (or the channels' given DALI
// address bytes).
std::unique_ptr<TZRF8Element> OlderDimmer(int32_t id = kOlder, std::array<uint8_t, 4> da = {0x81, 0x83, 0x85, 0x87})
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = id;
    e->IDNum = e->ObjNum = 4;
    e->CheckObjectCount(true, true, false);
    for (int i = 0; i < 4; ++i)
        e->ObjectOfIndex(i)->MemConfig = {0x04, 0x80, 0x02};
    e->MemConfig.Mem.assign(32, 0);
    for (int i = 0; i < 4; ++i)
        e->MemConfig.Mem[size_t(9 + 2 * i)] = da[size_t(i)];
    e->MemConfig.Length = 32;
    return e;
}

// Family 0x380000 shows channels 3 and 4 only with a DALI address; other devices show all four
// channels, their ">>" and "<<" online (enabled only for a channel that drives a group).
TEST(DaliCfgFormOld, ChannelColumnsFollowTheFamilyRule)
{
    const struct {
        int32_t id;
        std::array<uint8_t, 4> da;
        bool online;
        std::array<bool, 4> list, buttons;
    } cases[] = {
        {0x380120, {0x81, 0x83, 0x85, 0x00}, true, {true, true, true, false}, {true, true, true, false}},
        {0x380120, {0x00, 0x00, 0x00, 0x07}, true, {true, true, false, true}, {true, true, false, true}},
        {0x380120, {0x81, 0x83, 0x85, 0x00}, false, {true, true, true, false}, {false, false, false, false}},
        {0x3A4567, {0x81, 0x83, 0x00, 0x00}, true, {true, true, true, true}, {true, true, true, true}},
        {0x3A4567, {0x81, 0x83, 0x00, 0x00}, false, {true, true, true, true}, {false, false, false, false}},
    };
    for (const auto &c : cases) {
        auto e = OlderDimmer(c.id, c.da);
        TDaliCfgFormOld f(e.get(), c.online);
        f.show();
        f.AutomatTimer()->stop();
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(
                QStringLiteral("%1 online %2 channel %3").arg(c.id, 0, 16).arg(c.online).arg(ch).toStdString());
            EXPECT_EQ(W<QWidget>(f, QStringLiteral("Group%1List").arg(ch))->isVisible(), c.list[size_t(ch)]);
            EXPECT_EQ(W<QWidget>(f, QStringLiteral("Group%1Label").arg(ch))->isVisible(), c.list[size_t(ch)]);
            EXPECT_EQ(W<QWidget>(f, QStringLiteral("Group%1AddButton").arg(ch))->isVisible(), c.buttons[size_t(ch)]);
            EXPECT_EQ(W<QWidget>(f, QStringLiteral("Group%1DelButton").arg(ch))->isVisible(), c.buttons[size_t(ch)]);
        }
        f.Machine().Online = false; // nothing to release on close
        f.reject();
    }
}

// A refresh changes only the rows that changed: the list keeps the user's selection and where
// the user scrolled to, also when rows are replaced, removed or inserted.
TEST(DaliCfgFormOld, ListRefreshKeepsSelectionAndScroll)
{
    auto e = OlderDimmer();
    TDaliCfgFormOld f(e.get(), false);
    f.show();
    f.AutomatTimer()->stop();
    TDALISEARCH &bus = f.Machine().Bus;
    for (int32_t a = 0; a < 40; ++a) {
        bus.Lamps[size_t(a)].ShortAddr = uint8_t(2 * a + 1);
        bus.Lamps[size_t(a)].ConfigState = 3;
    }
    TDaliGroupsTab *tab = f.GroupsTab();
    tab->ListsUpdate();
    auto *list = W<QListView>(f, "GroupXList");
    ASSERT_EQ(list->model()->rowCount(), 40);
    tab->SelectSlot(TDaliGroupsModel::Unassigned, 3);
    QScrollBar *bar = list->verticalScrollBar();
    // Scrolled down past the selection, above the rows that change.
    ASSERT_GT(bar->maximum(), 16);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(list->indexAt(QPoint(2, 2)).row(), 3);
    const struct {
        const char *what;
        std::function<void()> change;
        int rows;
    } changes[] = {
        {"renamed", [&] { bus.Lamps[30].Name = QStringLiteral("Desk"); }, 40},
        {"moved away", [&] { bus.Lamps[35].Groups = 0x100; }, 39},
        {"came back", [&] { bus.Lamps[35].Groups = 0; }, 40},
        {"new gear", [&] { bus.Lamps[50].ShortAddr = 101; }, 41},
    };
    for (const auto &c : changes) {
        c.change();
        tab->ListsUpdate();
        EXPECT_EQ(list->model()->rowCount(), c.rows) << c.what;
        EXPECT_EQ(tab->SelectedSlot(TDaliGroupsModel::Unassigned), 3) << c.what;
        EXPECT_TRUE(list->selectionModel()->isSelected(list->currentIndex())) << c.what;
        EXPECT_EQ(bar->value(), scrolled) << c.what;
    }
    EXPECT_EQ(list->model()->index(30, 0).data().toString(), QStringLiteral("   Desk ( )"));
    f.reject();
}

void DoubleClick(QWidget *w)
{
    QMouseEvent ev(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// The test lamps overwrite the records: only with developer functions, and only when confirmed.
TEST(DaliCfgFormOld, TestLampFillNeedsDeveloperFunctionsAndAConfirmation)
{
    auto e = OlderDimmer();
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    const uint32_t saved = AppSetup.DbgFcnEn;
    TDaliCfgFormOld f(e.get(), false);
    f.show();
    auto *label = W<QLabel>(f, "GroupXLabel");
    const struct {
        uint32_t dbg;
        std::vector<TPromptAnswer> answers;
        bool filled;
    } cases[] = {
        {0, {}, false}, {DBGFCN_DEVELOPER, {TPromptAnswer::No}, false}, {DBGFCN_DEVELOPER, {TPromptAnswer::Yes}, true}};
    for (const auto &c : cases) {
        AppSetup.DbgFcnEn = c.dbg;
        const size_t asked = prompt.Calls().size();
        for (TPromptAnswer a : c.answers)
            prompt.Queue(a);
        DoubleClick(label);
        EXPECT_EQ(prompt.Calls().size() - asked, c.answers.size());
        EXPECT_EQ(f.Machine().Bus.Lamps[32].ShortAddr, c.filled ? 65 : 0) << c.dbg;
    }
    AppSetup.DbgFcnEn = saved;
    f.reject();
    SetPrompt(nullptr);
}

// The button panel's double click: with the advanced or DALI beta functions the window widens to
// 900 px and shows the machine's state line, the withdraw box and the (empty) command page;
// without them it only refreshes the lists.
TEST(DaliCfgFormOld, ButtonPanelDoubleClickShowsTheDeveloperParts)
{
    auto e = OlderDimmer();
    ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
    const uint32_t saved = AppSetup.DbgFcnEn;
    for (uint32_t dbg : {0u, uint32_t(DBGFCN_ADVANCED), uint32_t(DBGFCN_DALI_BETA)}) {
        AppSetup.DbgFcnEn = dbg;
        TDaliCfgFormOld f(e.get(), true);
        f.resize(700, 500);
        f.show();
        f.AutomatTimer()->stop();
        auto *pages = W<QTabWidget>(f, "PageControl");
        QWidget *cmd = f.findChild<QWidget *>("tsDaliCmd");
        ASSERT_NE(cmd, nullptr);
        const int index = pages->indexOf(cmd);
        EXPECT_EQ(pages->tabText(index), QStringLiteral("DALI commands"));
        EXPECT_FALSE(pages->isTabVisible(index));
        const int width = f.width();
        DoubleClick(W<QFrame>(f, "BtnsPanel"));
        const bool developer = dbg != 0;
        EXPECT_EQ(pages->isTabVisible(index), developer) << dbg;
        EXPECT_EQ(W<QLabel>(f, "DebugStateLabel")->isVisible(), developer) << dbg;
        EXPECT_EQ(f.findChild<QWidget *>("SearchWithDrawBox")->isVisible(), developer) << dbg;
        EXPECT_EQ(f.width(), developer ? std::max(width, 900) : width) << dbg;
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(f.GroupsTab())));
        f.Machine().Online = false; // nothing to release on close
    }
    AppSetup.DbgFcnEn = saved;
    LngSetDocument(nullptr);
}

// The bar's error state is seen: with no reply for more than 30 s the bar is filled in red;
// after a fresh reply it is not.
TEST(DaliCfgFormOld, ProgressErrorStateShowsInRed)
{
    auto e = OlderDimmer();
    TDaliCfgFormOld f(e.get(), true);
    f.show();
    f.AutomatTimer()->stop();
    TDaliOldMachine &m = f.Machine();
    auto *bar = f.findChild<QProgressBar *>("SearchProgress");
    ASSERT_NE(bar, nullptr);
    for (const bool old : {true, false, true}) {
        SCOPED_TRACE(old);
        m.Bus.LastRxTime = Now() - (old ? 60.0 : 1.0) / 86400.0;
        m.SetProgress(32, 0, QStringLiteral("x"), 64);
        f.AutomatTimerTimer();
        f.AutomatTimer()->stop();
        EXPECT_EQ(m.Bus.SearchProgress.error, old);
        const QImage img = bar->grab().toImage();
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                red += qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 60 && qBlue(img.pixel(x, y)) < 60;
        EXPECT_EQ(red > 0, old);
    }
    m.Online = false; // nothing to release on close
}

// Every text found in both languages, and the window fits the screen online.
TEST(DaliCfgFormOld, FitsTheScreenInBothLanguages)
{
    auto e = OlderDimmer();
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        ASSERT_EQ(LngLoad(code, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        TDaliCfgFormOld f(e.get(), true);
        f.show();
        f.Machine().Bus.Lamps[3].ShortAddr = 7;
        f.Machine().Bus.Lamps[3].ConfigState = 1; // lost: its button shows
        f.AutomatTimer()->stop();
        f.AutomatTimerTimer();
        f.AutomatTimer()->stop();
        QStringList texts{f.windowTitle()};
        for (QAbstractButton *b : f.findChildren<QAbstractButton *>())
            if (b->isVisible()) {
                texts << b->text();
                EXPECT_GE(b->width(), b->sizeHint().width()) << qPrintable(b->objectName());
            }
        for (QLabel *l : f.findChildren<QLabel *>())
            if (l->isVisible() && l->objectName() != "HintLabel" && l->objectName() != "SearchProgressLAbel")
                texts << l->text();
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 740);
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains("???")) << qPrintable(t);
        f.Machine().Online = false; // nothing to release on close
    }
    LngSetDocument(nullptr);
}

// The program's start installs the older window behind the dimmer setup window's "Old" button.
TEST(DaliCfgFormOld, StartUpInstallsTheWindowBehindTheDimmerSetup)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasDaliCfgOldOpener());
    }
    EXPECT_FALSE(HasDaliCfgOldOpener());
    SetPrompt(nullptr);
}

} // namespace
