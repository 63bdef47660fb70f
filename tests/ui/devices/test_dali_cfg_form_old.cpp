// The older DALI configuration window against the older-driver variant of corvane-sim through the
// program's real kernels and command engine: "Short" and Start scan the bus address by address and
// the gear land in the lists of the channels their groups belong to; ">>" moves a gear into a
// channel's group (marked, OK blocked, nothing sent) until Write sends it; OK keeps the records in
// the project and the window opened again shows them unchanged; closing releases the bus without
// blocking. Without a radio: the test-lamp fill needs developer functions and a confirmation, the
// window fits the screen in both languages, and the program's start installs it behind the dimmer
// setup window's "Old" button.
#include "app/ui/AppRun.h"
#include "devices/dimmers/DaliOldMachine.h"
#include "devices/dimmers/ui/DaliCfgFormOld.h"
#include "devices/dimmers/ui/DaliGroupsTab.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "model/AppSetup.h"
#include "model/SubChannel.h"
#include "tests/support/SimWindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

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
        EXPECT_FALSE(W<QWidget>(f, "Group3List")->isVisible()); // channel 4 has no DALI address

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

// A small older dimmer without a radio: four channels on G0-G3.
std::unique_ptr<TZRF8Element> OlderDimmer()
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = kOlder;
    e->IDNum = e->ObjNum = 4;
    e->CheckObjectCount(true, true, false);
    for (int i = 0; i < 4; ++i)
        e->ObjectOfIndex(i)->MemConfig = {0x04, 0x80, 0x02};
    e->MemConfig.Mem.assign(32, 0);
    for (int i = 0; i < 4; ++i)
        e->MemConfig.Mem[size_t(9 + 2 * i)] = uint8_t(0x81 + 2 * i);
    e->MemConfig.Length = 32;
    return e;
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
        EXPECT_TRUE(HasDimmDaliCfgOldOpener());
    }
    EXPECT_FALSE(HasDimmDaliCfgOldOpener());
    SetPrompt(nullptr);
}

} // namespace
