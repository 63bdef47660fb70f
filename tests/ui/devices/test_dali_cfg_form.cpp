// The DALI configuration window without a bus: its search buttons follow the machine's state
// word, the reply-cache driver's buttons and Tags, the lost link, every text in both languages,
// and the program's start installs it behind the device popup's DALI item.
#include "app/AppStart.h"
#include "app/DevicePopup.h"
#include "app/ui/AppRun.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "devices/dimmers/DaliSearch.h"
#include "devices/dimmers/ui/DaliCfgForm.h"
#include "model/Element.h"
#include "tests/support/AppFixtures.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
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
    for (const auto &c : cases) {
        s.AState = c.state;
        s.LampsLost = c.lost;
        s.LampsColission = c.collision;
        s.LampsChange = c.change;
        f.AutomatTimerTimer();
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
        for (int32_t state : {0, 1}) {
            f.Search().AState = state;
            f.Search().LampsChange = uint8_t(1 - state);
            f.AutomatTimerTimer();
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
