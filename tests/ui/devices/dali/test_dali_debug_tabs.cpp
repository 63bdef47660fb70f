// The DALI window's Debug and DebugLamps pages (developer functions only) against corvane-sim's
// twelve-gear bus, the window's own timer stepping the machine while the program runs: memory 6
// written into and read back from the simulated device, the reply cache shown after a cached
// scan, the communication log beside the pages, a typed driver command and a typed forward batch
// reaching the simulated driver and gear; on DebugLamps a gear moved into a group through the
// command list, written by the window and found there by a new window's scan.
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "devices/dali/ui/DaliDebugLampsTab.h"
#include "devices/dali/ui/DaliDebugTab.h"
#include "model/AppSetup.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QAbstractButton>
#include <QMenu>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

constexpr int32_t kBus12 = 0x3A3456;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_commissioning.xml";

// The developer pages' texts are found in both languages and no button text is cut.
TEST(DaliDebugTabs, TextsInBothLanguagesFit)
{
    TZRF8Element e;
    e.ID = 0x3A1234; // the catalogue's DALI dimmer with controller
    e.IDNum = e.ObjNum = 5;
    e.CheckObjectCount(true, true, false);
    e.ObjectOfIndex(4)->MemConfig = {0x08, 0x80, 0, 0, 0xFF, 0xC0, 0x03, 0x04, 0xF5, 0x00};
    const uint32_t saved = AppSetup.DbgFcnEn;
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        ASSERT_EQ(LngLoad(code, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
        AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
        TDaliCfgForm f(&e, false, TDaliCfgLink{});
        AppSetup.DbgFcnEn = saved;
        f.show();
        auto *pages = W<QTabWidget>(f, "PageControl");
        QStringList texts;
        for (QWidget *tab : {static_cast<QWidget *>(f.DebugTab()), static_cast<QWidget *>(f.DebugLampsTab())}) {
            ASSERT_NE(tab, nullptr);
            pages->setCurrentWidget(tab);
            texts << pages->tabText(pages->indexOf(tab));
            for (QPushButton *b : tab->findChildren<QPushButton *>()) {
                b->click(); // the Debug page's views shown
                texts << b->text();
                if (!b->toolTip().isEmpty())
                    texts << b->toolTip();
            }
            QApplication::processEvents();
            for (QPushButton *b : tab->findChildren<QPushButton *>())
                if (b->isVisible()) {
                    EXPECT_GE(b->width(), b->sizeHint().width()) << qPrintable(b->objectName()) << " " << f.width();
                }
            for (QComboBox *c : tab->findChildren<QComboBox *>())
                if (c->count() > 0)
                    texts << c->itemText(0);
        }
        texts << f.findChild<QGroupBox *>("dbgCmdGroup")->title();
        for (const QString &t : texts) {
            EXPECT_FALSE(t.trimmed().isEmpty());
            EXPECT_FALSE(t.contains("???")) << qPrintable(t);
        }
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 740);
    }
    LngSetDocument(nullptr);
}

class DaliDebugTabsSim : public TSimWindowTest {
protected:
    DaliDebugTabsSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }
    bool Settled(const TZRF8Element *e) const override
    {
        if (k_->Engine().GetLastPrvek() || e->MemBase.State != MemState::Read)
            return false;
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->MemConfigState != MemState::Read)
                return false;
        return true;
    }
    void TearDown() override
    {
        AppSetup.DbgFcnEn = savedDbg_;
        TSimWindowTest::TearDown();
    }
    sim::SimSessionDevice *Device() { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kBus12)); }
    const sim::DaliGearSpec *Gear(int shortAddr)
    {
        gear_ = Device()->DaliBus();
        for (const sim::DaliGearSpec &g : gear_)
            if (g.shortAddr == shortAddr)
                return &g;
        return nullptr;
    }
    // The device read as the popup finds it: its controller state and memory 6 too.
    TZRF8Element *Open()
    {
        if (TZRF8Element *made = k_->Engine().NewIDProcess(nullptr, kBus12, 0, nullptr, -1))
            made->CMDIMode = CMDIModes::Normal;
        TZRF8Element *e = ConnectAndRead(kBus12);
        if (!e)
            return nullptr;
        TZRF8Object *o = e->ObjectOfIndex(4);
        o->MemStateState = MemState::ReadRequested;
        e->MemType6.State = MemState::Known;
        if (!Pump(
                [&] { return Settled(e) && o->MemStateState == MemState::Read && e->MemType6.State == MemState::Read; },
                30000))
            return nullptr;
        return e;
    }
    std::unique_ptr<TDaliCfgForm> Window(TZRF8Element *e, uint32_t dbgFcn)
    {
        AppSetup.DbgFcnEn = dbgFcn;
        auto f = std::make_unique<TDaliCfgForm>(e, true, TDaliCfgLink{[this] { return c_->Connected(); }, nullptr});
        AppSetup.DbgFcnEn = savedDbg_;
        f->show();
        return f;
    }
    // The program's timers and the window's own, its events processed on every round.
    template <typename P>
    bool Run(P pred, int ms)
    {
        return Pump(
            [&] {
                QCoreApplication::processEvents();
                return pred();
            },
            ms);
    }
    // Locked by the window's button, or by its twin in the "..." menu when a group collision
    // puts "Repair" in the button's place (byButton false: as the button does); then the
    // addressed gear read through the reply cache.
    bool LockAndScan(TDaliCfgForm &f, bool byButton = true)
    {
        TDALISEARCH &s = f.Search();
        auto *lock = f.findChild<QAbstractButton *>("SearchLockBtn");
        auto *more = f.findChild<QAbstractButton *>("SearchAdvanceBtn");
        auto *scan = f.findChild<QAbstractButton *>("SearchSABtn");
        if (!byButton) {
            s.ControlAction(0);
        } else if (Run(
                       [&] {
                           return (lock->isVisible() && lock->isEnabled()) || (more->isVisible() && more->isEnabled());
                       },
                       5000)) {
            if (lock->isVisible()) {
                lock->click();
            } else {
                more->click();
                QAction *twin = f.SearchAdvancePopupMenu()->findChild<QAction *>("SearchLockMenu");
                if (!twin->isVisible() || !twin->isEnabled()) {
                    ADD_FAILURE() << "no lock in the menu";
                    return false;
                }
                f.SearchAdvancePopupMenu()->hide();
                twin->trigger();
            }
        } else {
            ADD_FAILURE() << "no lock button";
            return false;
        }
        if (!Run([&] { return s.AState == 1 && s.SearchAState == 0xC1 && scan->isVisible(); }, 10000)) {
            ADD_FAILURE() << "not locked: " << std::hex << s.AState << " " << s.SearchAState;
            return false;
        }
        scan->click();
        return Run([&] { return s.AState == 1 && s.Volny() && s.Lamps[5].ConfigState >= 3; }, 60000);
    }
    bool Idle(TDALISEARCH &s, int ms)
    {
        return Run([&] { return s.AState == 1 && s.SearchAState == 0xC1 && s.Volny(); }, ms);
    }

    uint32_t savedDbg_ = AppSetup.DbgFcnEn;
    std::vector<sim::DaliGearSpec> gear_;
};

TEST_F(DaliDebugTabsSim, DebugPageMemory6ReplyCacheLogAndDriverCommands)
{
    TZRF8Element *e = Open();
    ASSERT_NE(e, nullptr);
    {
        auto plain = Window(e, 0);
        EXPECT_EQ(plain->DebugTab(), nullptr); // developers only
        EXPECT_EQ(plain->DebugLampsTab(), nullptr);
        EXPECT_EQ(plain->findChild<QWidget *>("dbgLogPanel"), nullptr);
        plain->AutomatTimer()->stop();
    }
    auto f = Window(e, DBGFCN_DEVELOPER);
    TDaliDebugTab *tab = f->DebugTab();
    ASSERT_NE(tab, nullptr);
    auto *pages = W<QTabWidget>(*f, "PageControl");
    EXPECT_EQ(pages->tabText(pages->indexOf(tab)), QStringLiteral("Debug"));
    EXPECT_EQ(pages->tabText(pages->indexOf(f->DebugLampsTab())), QStringLiteral("DebugLamps"));
    pages->setCurrentWidget(tab);
    TDALISEARCH &s = f->Search();

    // Memory 6: A5 joins G1 in the program's image, "M6Wr" puts it into the device; an image
    // spoilt in the program comes back whole with "M6Rd".
    TBytes &m6 = e->MemType6.Mem;
    const auto tables = [&] { return TBytes(m6.begin(), m6.begin() + 32); }; // directory, G and CG tables
    m6[24 + 2 * 2] = 0x83;                                                   // A2 from G0 to G1
    const TBytes written = tables();
    auto mem6Done = [&] { return !k_->Engine().GetLastPrvek() && e->MemType6.State == MemState::Read; };
    W<QPushButton>(*tab, "dbgMem6WriteBtn")->click();
    EXPECT_EQ(e->MemType6.State, MemState::ToWrite);
    ASSERT_TRUE(Run(mem6Done, 30000)) << e->MemType6.State;
    EXPECT_EQ(Device()->MemoryImage(6).at(28), 0x83);
    std::fill(m6.begin() + 16, m6.begin() + 32, uint8_t(0xEE));
    W<QPushButton>(*tab, "dbgMem6ReadBtn")->click();
    ASSERT_TRUE(Run(mem6Done, 30000)) << e->MemType6.State;
    EXPECT_EQ(tables(), written);

    // The reply cache shown, then filled by a cached scan as the timer goes.
    auto *grid = W<QTableWidget>(*tab, "dbgRCacheGrid");
    EXPECT_FALSE(grid->isVisible());
    auto *showCache = W<QPushButton>(*tab, "dbgRCacheRefreshBtn");
    showCache->click();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(showCache->isChecked());
    showCache->click(); // stays down: the grid stays
    EXPECT_TRUE(showCache->isChecked());
    EXPECT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rowCount(), 67);

    // The log beside the pages: the window grows, the machine's lines appear as they are sent.
    QWidget *logPanel = tab->LogPanel();
    EXPECT_FALSE(logPanel->isVisible());
    const int narrow = f->width();
    W<QPushButton>(*tab, "dbgShowLogBtn")->click();
    EXPECT_TRUE(logPanel->isVisible());
    EXPECT_GT(f->width(), narrow);
    EXPECT_LE(f->width(), 1366);
    auto *memo = W<QPlainTextEdit>(*f, "logMemo");
    ASSERT_TRUE(LockAndScan(*f)) << s.AState;
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral(">>:  41 00 00"))) << memo->toPlainText().toStdString();
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral(">>:  64 00 01")));
    EXPECT_TRUE(W<QLabel>(*f, "DbgPerVarChangedLabel")->text().startsWith(QStringLiteral("PerVarChanged: 0x")));
    // Record 0 is A0's: in G0, read completely.
    EXPECT_TRUE(Run([&] { return grid->item(2, 1) && grid->item(2, 1)->text() == QStringLiteral("RCType: 2"); }, 2000));
    EXPECT_EQ(grid->item(3, 3)->text(), QStringLiteral("[Used][Rd]DT6,Gr:0001,"));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &dbl);
    EXPECT_TRUE(memo->toPlainText().isEmpty());

    // A typed driver command: the special record of the scan read back through "send".
    auto *top = W<QWidget>(*tab, "dbgTopPanel");
    EXPECT_FALSE(top->isVisible());
    W<QPushButton>(*tab, "dbgShowCmdBtn")->click();
    EXPECT_TRUE(top->isVisible());
    auto *hex = W<QLineEdit>(*tab, "dbgCmdHEXEdit");
    EXPECT_EQ(hex->text(), QStringLiteral("E3832000E701080200012302"));
    auto *presets = W<QComboBox>(*tab, "dbgCmdHEXPresetCombo");
    const int f1 = presets->findText(QStringLiteral("1F0000F1"), Qt::MatchStartsWith);
    ASSERT_GE(f1, 0);
    presets->setCurrentIndex(f1);
    emit presets->activated(f1);
    EXPECT_EQ(hex->text(), QStringLiteral("1F0000F1"));
    EXPECT_EQ(presets->currentIndex(), -1);
    EXPECT_EQ(s.Diag.dbgCmd[0], 0xF100001Fu);
    s.RCSpecClear();
    W<QPushButton>(*tab, "dbgCmdButton")->click();
    ASSERT_TRUE(Run([&] { return !s.Diag.dbgCmdWait && s.RCSpecType == 0xF1 && s.Volny(); }, 10000));
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral(">>:  1F 00 00 | F1")));
    EXPECT_EQ(s.RCSpecData[0] & 0x3F, 0x3Fu); // A0-A5 were found

    // A typed forward batch: RECALL MAX LEVEL to A3, carried out by the simulated driver.
    ASSERT_TRUE(Idle(s, 10000));
    ASSERT_NE(Gear(3), nullptr);
    ASSERT_EQ(Gear(3)->level, 0);
    hex->setText(QStringLiteral("E38300000507000000000000"));
    W<QPushButton>(*tab, "dbgWrRCacheBtn")->click();
    EXPECT_EQ(s.AState & 0xFFFF00, 0x70200);
    ASSERT_TRUE(Run([&] { return s.AState == 1 && s.Volny(); }, 20000)) << std::hex << s.AState;
    ASSERT_NE(Gear(3), nullptr);
    EXPECT_EQ(Gear(3)->level, 254);
    EXPECT_TRUE(Run([&] { return grid->item(3, 3)->text().contains(QStringLiteral("[A3]")); }, 2000))
        << grid->item(3, 3)->text().toStdString();
    EXPECT_TRUE(grid->item(3, 3)->text().contains(QStringLiteral("FWD=0x0705;")));
    // A half-typed batch is not sent.
    hex->setText(QStringLiteral("E3830000"));
    W<QPushButton>(*tab, "dbgWrRCacheBtn")->click();
    EXPECT_EQ(s.AState, 1);

    const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(f->grab().save(shots + QStringLiteral("/dali-debug.png")));
    }
    EXPECT_LE(f->height(), 740);
    f->reject();
    Run([&] { return !f->isVisible(); }, 10000);
}

TEST_F(DaliDebugTabsSim, DebugLampsMovesAGearIntoAGroupThatANewWindowFindsThere)
{
    TZRF8Element *e = Open();
    ASSERT_NE(e, nullptr);
    auto f = Window(e, DBGFCN_DEVELOPER);
    TDaliDebugLampsTab *tab = f->DebugLampsTab();
    ASSERT_NE(tab, nullptr);
    W<QTabWidget>(*f, "PageControl")->setCurrentWidget(tab);
    TDALISEARCH &s = f->Search();
    ASSERT_TRUE(LockAndScan(*f)) << s.AState;
    auto *grid = W<QTableWidget>(*tab, "dbgLampsGrid");
    ASSERT_EQ(grid->rowCount(), 81);
    W<QPushButton>(*tab, "dbgLampsRefreshBtn")->click();
    EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("0x07 A3"));
    EXPECT_TRUE(grid->item(3, 2)->text().startsWith(QStringLiteral("3-VALID")));
    EXPECT_EQ(grid->item(3, 3)->text(), QStringLiteral("0000 -- / 0000 --"));

    // A3 into G3 through the group list: the slot's change shows and the window offers the write.
    grid->setCurrentCell(3, 1);
    auto *groups = W<QComboBox>(*tab, "dbgLampsCmdCombo");
    const int setG3 = groups->findText(QStringLiteral("03000003 - Set G3"));
    ASSERT_GT(setG3, 0);
    groups->setCurrentIndex(setG3);
    emit groups->activated(setG3);
    EXPECT_EQ(groups->currentIndex(), 0);
    EXPECT_EQ(s.Lamps[3].Groups, 0x0800u);
    EXPECT_TRUE(grid->item(3, 2)->text().startsWith(QStringLiteral("4-CHANGE")));
    EXPECT_EQ(grid->item(3, 3)->text(), QStringLiteral("0008 G3 / 0000 --"));
    EXPECT_TRUE(grid->item(3, 4)->text().startsWith(QStringLiteral("0087 [K][-][Group G3]")))
        << grid->item(3, 4)->text().toStdString();
    auto *write = f->findChild<QAbstractButton *>("searchWritechangesBtn");
    ASSERT_TRUE(Run([&] { return write->isVisible() && write->isEnabled(); }, 2000));
    // The naming row does nothing.
    auto *moves = W<QComboBox>(*tab, "dbgLampsCmd2Combo");
    emit moves->activated(0);
    EXPECT_EQ(s.Lamps[3].ShortAddr, 0x07);

    const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(f->grab().save(shots + QStringLiteral("/dali-debug-lamps.png")));
    }
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 740);

    write->click();
    ASSERT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && s.GetLampSAState(3) == 0; }, 60000)) << s.AState;
    ASSERT_NE(Gear(3), nullptr);
    EXPECT_EQ(Gear(3)->groups, 0x0008);
    W<QPushButton>(*tab, "dbgLampsRefreshBtn")->click();
    EXPECT_EQ(grid->item(3, 3)->text(), QStringLiteral("0008 G3 / 0008 G3"));

    // OK keeps the slots; a new window's scan reads A3 in G3 from the gear.
    f->OkButton()->click();
    ASSERT_TRUE(Run([&] { return !f->isVisible(); }, 10000));
    f.reset();
    auto again = Window(e, DBGFCN_DEVELOPER);
    TDALISEARCH &s2 = again->Search();
    s2.Lamps[3].Groups = s2.Lamps[3].GroupsRead = 0;
    ASSERT_TRUE(LockAndScan(*again, false)) << s2.AState;
    EXPECT_EQ(s2.Lamps[3].GroupsRead, 0x0800u);
    again->reject();
    Run([&] { return !again->isVisible(); }, 10000);
}

} // namespace
