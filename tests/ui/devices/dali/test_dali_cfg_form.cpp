// The DALI configuration window without a bus: its search buttons follow the machine's state
// word, the reply-cache driver's buttons and Tags, the lost link, every text in both languages,
// and the program's start installs it behind the device popup's DALI item.
#include "app/AppStart.h"
#include "app/DevicePopup.h"
#include "app/ui/AppRun.h"
#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "model/Element.h"
#include "tests/support/AppFixtures.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kDaliKind = 0x3A1234; // the catalogue's DALI dimmer with controller

// A DALI dimmer with its controller object (object 4, type 8) and the controller's tables.
std::unique_ptr<TZRF8Element> DaliDimmer()
{
    auto e = std::make_unique<TZRF8Element>();
    e->ID = int32_t(kDaliKind);
    e->IDNum = e->ObjNum = 5;
    e->CheckObjectCount(true, true, false);
    for (int i = 0; i < 4; ++i)
        e->ObjectOfIndex(i)->MemConfig = {0x04, 0x80};
    e->ObjectOfIndex(4)->MemConfig = {0x08, 0x80, 0, 0, 0xFF, 0xC0, 0x03, 0x04, 0xF5, 0x00};
    e->MemType6.Mem.assign(176, 0);
    e->MemType6.Mem[10] = 16;
    e->MemType6.Mem[11] = 2;
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    return e;
}

// Pixels of the widget as drawn that are plainly red.
int RedPixels(QWidget &w)
{
    const QImage img = w.grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
        }
    return n;
}

TEST(DaliCfgForm, ButtonsFollowTheMachineAndTheLink)
{
    auto e = DaliDimmer();
    ASSERT_TRUE(e);
    bool connected = true;
    TDaliCfgForm f(e.get(), true, TDaliCfgLink{[&] { return connected; }, nullptr});
    f.show();
    TDALISEARCH &s = f.Search();
    auto shown = [&](const char *n) { return f.findChild<QAbstractButton *>(n)->isVisible(); };
    // No driver state read: taken as a version 4 driver with the reply cache.
    EXPECT_EQ(f.findChild<QAbstractButton *>("SearchSABtn")->property("tag").toInt(), 6);
    EXPECT_EQ(f.findChild<QAbstractButton *>("SearchAllBtn")->property("tag").toInt(), 8);

    const struct {
        int32_t state;
        uint8_t lost, collision, change;
        std::vector<const char *> visible, hidden;
    } cases[] = {
        {0, 0, 0, 0, {"SearchLockBtn", "SearchSABtn", "SearchNewBtn"}, {"SearchStopBtn", "SearchUnlockBtn"}},
        // Locked: Unlock and "All" are both wanted, so "..." stands for "All".
        {1, 0, 0, 0, {"SearchUnlockBtn", "SearchAdvanceBtn"}, {"SearchLockBtn", "SearchAllBtn"}},
        {4, 0, 0, 0, {"SearchStopBtn"}, {"SearchLockBtn", "SearchSABtn", "SearchUnlockBtn", "SearchAdvanceBtn"}},
        // Repair, erase lost, Unlock and Lock share one place: repair comes first.
        {1, 1, 1, 0, {"SearchRepareGroupBtn"}, {"SearchEraseLostLampsBtn", "SearchUnlockBtn", "SearchLockBtn"}},
        {1, 0, 0, 1, {"searchWritechangesBtn", "SearchEraseChangesBtn"}, {"SearchSABtn", "SearchUnlockBtn"}},
    };
    // The counts come from the slots and the controller's table: A0 lost, A1 in G0 while the
    // table has it without a group (a collision), A2 with a group change waiting.
    auto bus = [&](bool lost, bool collision, bool change) {
        for (int32_t a = 0; a < 3; ++a)
            s.Lamps[size_t(a)].clear();
        s.DaliACMB2.AddCGConfigData(DaliMem6::CGC, 0, lost ? 0x80 : 0);
        s.DaliACMB2.AddCGConfigData(DaliMem6::CGC, 1, collision ? 0x80 : 0);
        s.DaliACMB2.AddCGConfigData(DaliMem6::CGC, 2, change ? 0x81 : 0);
        if (lost) {
            s.Lamps[0].ShortAddr = 0x01;
            s.Lamps[0].ConfigState = 1;
        }
        if (collision) {
            s.Lamps[1].ShortAddr = 0x03;
            s.Lamps[1].ConfigState = 3;
            s.Lamps[1].Groups = s.Lamps[1].GroupsRead = 0x100;
        }
        if (change) {
            s.Lamps[2].ShortAddr = 0x05;
            s.Lamps[2].ConfigState = 3;
            s.Lamps[2].Groups = 0x100;
        }
    };
    for (const auto &c : cases) {
        s.AState = c.state;
        bus(c.lost, c.collision, c.change);
        f.AutomatTimerTimer();
        EXPECT_EQ(s.LampsLost, c.lost);
        EXPECT_EQ(s.LampsColission, c.collision);
        EXPECT_EQ(s.LampsChange, c.change);
        for (const char *n : c.visible)
            EXPECT_TRUE(shown(n)) << c.state << " " << n;
        for (const char *n : c.hidden)
            EXPECT_FALSE(shown(n)) << c.state << " " << n;
        EXPECT_FALSE(f.findChild<QFrame *>("DrvReopenPanel")->isVisible());
    }

    // The transceiver is gone: the panel offers the reconnect and no search button shows.
    connected = false;
    s.AState = 1;
    f.AutomatTimerTimer();
    EXPECT_TRUE(f.findChild<QFrame *>("DrvReopenPanel")->isVisible());
    EXPECT_FALSE(shown("SearchUnlockBtn"));
    EXPECT_EQ(f.ControlsState(), DaliCtl::Lost);
    f.AutomatTimer()->stop();
    s.AState = 0;
}

// Every text found in both languages, the window fits the screen with no button text cut.
TEST(DaliCfgForm, FitsTheScreenInBothLanguages)
{
    auto e = DaliDimmer();
    ASSERT_TRUE(e);
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        ASSERT_EQ(LngLoad(code, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        bool connected = true;
        TDaliCfgForm f(e.get(), true, TDaliCfgLink{[&] { return connected; }, nullptr});
        f.show();
        QStringList texts{f.windowTitle()};
        TDALISEARCH &s = f.Search();
        for (int32_t state : {0, 1}) {
            s.AState = state;
            // Idle with a group change waiting (A2 into G0), then locked without one.
            TDaliLamp &a2 = s.Lamps[2];
            a2.ShortAddr = 0x05;
            a2.ConfigState = 3;
            a2.Groups = state == 0 ? 0x100 : 0;
            s.DaliACMB2.AddCGConfigData(DaliMem6::CGC, 2, state == 0 ? 0x81 : 0x80);
            f.AutomatTimerTimer();
            EXPECT_EQ(s.LampsChange, 1 - state);
            for (QAbstractButton *b : f.findChildren<QAbstractButton *>())
                if (b->isVisible()) {
                    texts << b->text();
                    EXPECT_GE(b->width(), b->sizeHint().width()) << qPrintable(b->objectName());
                }
        }
        connected = false;
        f.AutomatTimerTimer();
        for (QLabel *l : f.findChildren<QLabel *>())
            if (l->isVisible() && l->objectName() != "HintLabel" && l->objectName() != "DbgDaliACState")
                texts << l->text();
        texts << f.findChild<QGroupBox *>("SearchGroup")->title();
        f.AutomatTimer()->stop();
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 740);
        for (const QString &t : texts) {
            EXPECT_FALSE(t.trimmed().isEmpty());
            EXPECT_FALSE(t.contains("???")) << qPrintable(t);
        }
    }
    LngSetDocument(nullptr);
}

// The window with its frame fits a 1366 x 768 screen in both languages and every state: the
// search report shown (the tallest), with a developer's state lines, the link lost.
TEST(DaliCfgForm, FitsTheScreenWithItsFrameInEveryState)
{
    constexpr int Frame = 40; // a title bar and the borders a window manager adds
    auto e = DaliDimmer();
    // Four dimming channels, two of them on groups: four columns on the groups page.
    e->ObjectOfIndex(4)->MemConfig[6] = 0x0F;
    e->MemType6.Mem[8] = 16; // group table: 4 entries, gear table from 24
    e->MemType6.Mem[9] = 3;
    e->MemType6.Mem[10] = 24;
    e->MemType6.Mem[16] = 0xA0;
    e->MemType6.Mem[18] = 0xA1;
    const TAppSetup saved = AppSetup;
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN})
        for (bool developer : {false, true}) {
            ASSERT_EQ(LngLoad(code, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
            AppSetup.DbgMode = developer;
            AppSetup.DbgFcnEn = developer ? DBGFCN_DEVELOPER | DBGFCN_DALI_BETA : 0;
            bool connected = true;
            TDaliCfgForm f(e.get(), true, TDaliCfgLink{[&] { return connected; }, nullptr});
            f.show();
            f.AutomatTimer()->stop();
            TDALISEARCH &s = f.Search();
            if (developer)
                QTest::mouseDClick(f.findChild<QFrame *>("BtnsPanel"), Qt::LeftButton);
            const QString where = QStringLiteral("%1 %2").arg(code, 0, 16).arg(developer);
            auto fits = [&](const char *state) {
                QApplication::processEvents();
                EXPECT_LE(f.width() + 2 * 8, 1366) << qPrintable(where) << " " << state;
                EXPECT_LE(f.height() + Frame, 768) << qPrintable(where) << " " << state << ": " << f.height();
            };
            s.AState = 7; // scanning: the progress bar shows
            s.SetProgress(20, 0, 64, QString());
            f.AutomatTimerTimer();
            f.AutomatTimer()->stop();
            fits("scanning");
            s.DoShowReport(true, s.SearchReportText() + QStringLiteral("\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"),
                           QStringLiteral("Dali search"), QStringLiteral("Next"), QStringLiteral("Read"),
                           QStringLiteral("Cancel"));
            f.AutomatTimerTimer();
            f.AutomatTimer()->stop();
            ASSERT_TRUE(f.findChild<QFrame *>("SearchMsgPanel")->isVisible());
            fits("report");
            s.DoShowReport(false, QString(), QString(), QString(), QString(), QString());
            s.AState = 1;
            connected = false;
            f.AutomatTimerTimer();
            f.AutomatTimer()->stop();
            fits("link lost");
            s.AState = 0;
        }
    AppSetup = saved;
    LngSetDocument(nullptr);
}

// The machine's first step shows the progress row ("Ready") and fills the state lines. When it
// comes depends on how busy the computer is: the 200 ms tick, the controller's answer, either
// may fall before or after the window shows. The window has their room from the start and keeps
// its size when they come, for the installer and with the developer's pages.
TEST(DaliCfgForm, KeepsItsSizeWhenTheMachineFirstSteps)
{
    auto e = DaliDimmer();
    ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
    const TAppSetup saved = AppSetup;
    for (bool developer : {false, true}) {
        AppSetup.DbgMode = developer;
        AppSetup.DbgFcnEn = developer ? DBGFCN_DEVELOPER | DBGFCN_DALI_BETA : 0;
        TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
        f.AutomatTimer()->stop(); // the test takes the machine's step
        f.show();
        QApplication::processEvents();
        // As small as it goes, as an installer may leave it (or a busy building makes it).
        f.resize(f.minimumSizeHint());
        QApplication::processEvents();
        const QSize opened = f.size();
        auto *progress = f.findChild<QProgressBar *>("SearchProgress");
        ASSERT_FALSE(progress->isVisible()) << developer;
        f.AutomatTimerTimer();
        f.AutomatTimer()->stop();
        QApplication::processEvents();
        ASSERT_TRUE(progress->isVisible()) << developer;
        EXPECT_TRUE(f.size() == opened) << (developer ? "developer: " : "installer: ") << "opened " << opened.width()
                                        << "x" << opened.height() << ", after the step " << f.width() << "x"
                                        << f.height();
    }
    AppSetup = saved;
    LngSetDocument(nullptr);
}

// The controller's state line stands under the search panel for every installer online (and
// goes with the panel offline). The other raw lines are the developer's: the machine's state
// line, the console page and the 900 px width after a double click on the button panel with the
// advanced or DALI beta functions; the Debug page's group carries the machine's state.
TEST(DaliCfgForm, DeveloperLinesOnlyForDevelopers)
{
    auto e = DaliDimmer();
    ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
    const TAppSetup saved = AppSetup;
    auto tabShown = [](TDaliCfgForm &f, const char *name) {
        auto *tabs = f.findChild<QTabWidget *>("PageControl");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == QLatin1String(name))
                return tabs->isTabVisible(i);
        return false;
    };
    {
        TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
        f.resize(700, 500);
        f.show();
        f.Search().AState = 1;
        f.AutomatTimerTimer();
        f.AutomatTimer()->stop();
        EXPECT_TRUE(f.findChild<QLabel *>("DbgDaliACState")->isVisible());
        EXPECT_TRUE(f.findChild<QLabel *>("DbgDaliACState")->text().startsWith(QStringLiteral("DaliAc.State")));
        EXPECT_FALSE(tabShown(f, "tsDaliCmd"));
        // Without the functions the double click only refreshes.
        const int width = f.width();
        QTest::mouseDClick(f.findChild<QFrame *>("BtnsPanel"), Qt::LeftButton);
        EXPECT_FALSE(f.findChild<QLabel *>("DebugStateLabel")->isVisible());
        EXPECT_FALSE(tabShown(f, "tsDaliCmd"));
        EXPECT_EQ(f.width(), width);
        for (QLabel *l : f.findChildren<QLabel *>()) {
            if (l->isVisible() && l->objectName() != QLatin1String("DbgDaliACState")) {
                EXPECT_FALSE(l->text().contains(QStringLiteral("DaliAc.State"))) << qPrintable(l->objectName());
            }
        }
    }
    {
        TDaliCfgForm f(e.get(), false, TDaliCfgLink{[] { return true; }, nullptr});
        f.show();
        f.AutomatTimer()->stop();
        EXPECT_FALSE(f.findChild<QFrame *>("SensPanel")->isVisible());
        EXPECT_FALSE(f.findChild<QLabel *>("DbgDaliACState")->isVisible());
    }
    AppSetup.DbgMode = true;
    {
        TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
        f.show();
        f.AutomatTimerTimer();
        f.AutomatTimer()->stop();
        EXPECT_TRUE(f.findChild<QLabel *>("DbgDaliACState")->isVisible());
        EXPECT_TRUE(f.findChild<QLabel *>("DbgDaliACState")->text().startsWith(QStringLiteral("DaliAc.State")));
        EXPECT_TRUE(tabShown(f, "tsDaliCmd"));
    }
    AppSetup.DbgMode = false;
    AppSetup.DbgFcnEn = DBGFCN_DALI_BETA | DBGFCN_DEVELOPER;
    {
        TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
        f.resize(700, 500);
        f.show();
        f.AutomatTimer()->stop();
        EXPECT_FALSE(tabShown(f, "tsDaliCmd"));
        QTest::mouseDClick(f.findChild<QFrame *>("BtnsPanel"), Qt::LeftButton);
        EXPECT_GE(f.width(), 900);
        EXPECT_TRUE(tabShown(f, "tsDaliCmd"));
        auto *state = f.findChild<QLabel *>("DebugStateLabel");
        ASSERT_TRUE(state->isVisible());
        f.Search().AState = 1;
        f.Search().SearchAState = 0xC1;
        f.Search().SearchINDEX = 3;
        f.Search().SearchSHORT = 1;
        f.AutomatTimerTimer();
        f.AutomatTimer()->stop();
        f.Search().AState = 0;
        EXPECT_EQ(state->text(),
                  QStringLiteral("AState/SearchAState/SearchIndex/ShortA/LastRx:  0001 / C1 / 03 / 01 / "));
        const QString group = f.findChild<QGroupBox *>("dbgStateGroup")->toolTip();
        EXPECT_TRUE(group.startsWith(QStringLiteral("AS: 01 ("))) << qPrintable(group);
        EXPECT_TRUE(group.contains(QStringLiteral("SAState: C1 ShortAddr: 1 Index: 3"))) << qPrintable(group);
    }
    AppSetup = saved;
    LngSetDocument(nullptr);
}

// The bar's error state is seen: while a job runs with no reply for more than 30 s the bar is
// filled in red; once idle it is not.
TEST(DaliCfgForm, ProgressErrorStateShowsInRed)
{
    auto e = DaliDimmer();
    TDaliCfgForm f(e.get(), true, TDaliCfgLink{[] { return true; }, nullptr});
    f.show();
    f.AutomatTimer()->stop();
    TDALISEARCH &s = f.Search();
    auto *bar = f.findChild<QProgressBar *>("SearchProgress");
    ASSERT_NE(bar, nullptr);
    for (const bool busy : {true, false, true}) {
        SCOPED_TRACE(busy);
        s.AState = busy ? 4 : 0;
        s.LastRxTime = Now() - 60.0 / 86400.0;
        s.SetProgress(busy ? 32 : 100, 0, 64, QStringLiteral("x"));
        f.AutomatTimerTimer();
        f.AutomatTimer()->stop();
        EXPECT_EQ(s.SearchProgress.error, busy);
        EXPECT_EQ(RedPixels(*bar) > 0, busy);
    }
    s.AState = 0;
}

// The program's start installs the window behind the device popup's DALI item.
TEST(DaliCfgForm, StartUpInstallsTheWindowBehindThePopup)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    auto e = DaliDimmer();
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(PopupOperations().Has(TPopupOp::ShowDaliCfgForm, e.get()));
    }
    EXPECT_FALSE(PopupOperations().Has(TPopupOp::ShowDaliCfgForm, e.get()));
    SetPrompt(nullptr);
}

} // namespace
