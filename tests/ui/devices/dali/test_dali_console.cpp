// The DALI window's raw console: the command word of each choice (address byte into addressed
// commands, the direct arc power and DTR values, the search address's bytes), the sequence and its
// double step for application extended commands, nothing sent while a command is pending; and in
// the window (debug mode) against corvane-sim: RECALL MAX LEVEL to group 0 and a direct arc power
// reach the simulated gear (its level then read back), every frame in the console log.
#include "devices/dali/DaliConsole.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "devices/dali/ui/DaliConsoleTab.h"
#include "model/AppSetup.h"
#include "tests/support/SimWindowFixture.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr int32_t kBus12 = 0x3A3456;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_commissioning.xml";

QString Row(const QStringList &rows, const QString &start)
{
    for (const QString &r : rows)
        if (r.startsWith(start))
            return r;
    return QString();
}

TEST(DaliConsole, CommandWordsAndSequence)
{
    const QStringList a = TDaliConsole::AddressRows(), c = TDaliConsole::CommandRows();
    ASSERT_EQ(a.size(), 81);
    EXPECT_EQ(a[1], QStringLiteral("80 - Group 0"));
    EXPECT_EQ(a[80], QStringLiteral("7E - Address 126"));
    EXPECT_EQ(Row(c, "0105"), QStringLiteral("0105 - RECALL MAX LEVEL"));
    EXPECT_EQ(Row(c, "01E0"), QStringLiteral("01E0 - AEC"));
    TDaliConsole k;
    k.ArcValue = 128;
    k.DtrValue = 0x33;
    k.SearchAddr = 0x123456;
    const QString g0 = a[1], broadcast = a[0], a3 = Row(a, "06");
    const struct {
        QString addr, cmd;
        int action;
        uint16_t word;
    } cases[] = {
        {g0, Row(c, "0105"), 1, 0x8105},                          // group 0: the command form 0x81
        {g0, Row(c, "0105"), 2, 0x8080},                          // direct arc power 128 to group 0
        {broadcast, Row(c, "0105"), 3, 0xA333},                   // DTR0 carries the value, no address
        {a3, Row(c, "B300"), 1, 0xB334},                          // SEARCHADDRM: the middle byte
        {a3, Row(c, "B100"), 1, 0xB112},                          // SEARCHADDRH
        {QStringLiteral("zz"), QStringLiteral("xyz"), 1, 0xFF00}, // not hex: broadcast, 0x0100
    };
    for (const auto &t : cases)
        EXPECT_EQ(k.Word(t.addr, t.cmd, t.action), t.word) << qPrintable(t.addr) << " " << qPrintable(t.cmd);
    EXPECT_TRUE(TDaliConsole::UsesSearchAddr(0xB534));
    EXPECT_FALSE(TDaliConsole::UsesSearchAddr(0x8105));

    TZRF8Object o;
    o.MemStateState = MemState::Read;
    k.Sequence = 31;
    ASSERT_TRUE(k.Send(&o, g0, Row(c, "0105"), 1));
    EXPECT_EQ(o.CMD, (TBytes{4, 0xFE, 0x20, 0x81, 0x05}));
    EXPECT_EQ(k.Log.last(), QStringLiteral(">> 20 81 05 ( RECALL MAX LEVEL)"));
    // Pending: nothing is sent and nothing logged.
    EXPECT_FALSE(k.Send(&o, g0, Row(c, "0105"), 1));
    EXPECT_EQ(k.Log.size(), 1);
    // An application extended command to an address uses two sequence numbers.
    o.MemStateState = MemState::Read;
    ASSERT_TRUE(k.Send(&o, a3, Row(c, "01E0"), 1));
    EXPECT_EQ(o.CMD, (TBytes{4, 0xFE, 0x21, 0x07, 0xE0}));
    EXPECT_EQ(k.Sequence, 2);
}

class DaliConsoleSim : public TSimWindowTest {
protected:
    DaliConsoleSim() : TSimWindowTest(kBuilding) {}
    bool Settled(const TZRF8Element *e) const override
    {
        if (k_->Engine().GetLastPrvek() || e->MemBase.State != MemState::Read)
            return false;
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->MemConfigState != MemState::Read)
                return false;
        return true;
    }
};

TEST_F(DaliConsoleSim, FramesFromTheConsoleReachTheGear)
{
    const bool dbg = AppSetup.DbgMode;
    if (TZRF8Element *made = k_->Engine().NewIDProcess(nullptr, kBus12, 0, nullptr, -1))
        made->CMDIMode = CMDIModes::Normal;
    TZRF8Element *e = ConnectAndRead(kBus12);
    ASSERT_NE(e, nullptr);
    {
        AppSetup.DbgMode = false;
        TDaliCfgForm plain(e, true, TDaliCfgLink{});
        plain.AutomatTimer()->stop();
        auto *pages = plain.findChild<QTabWidget *>("PageControl");
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(plain.ConsoleTab()))); // debug mode only
        plain.Search().AState = 0;
    }
    AppSetup.DbgMode = true;
    TDaliCfgForm f(e, true, TDaliCfgLink{});
    f.show();
    f.AutomatTimer()->stop(); // the console alone talks to the driver here
    f.Search().AState = 0;
    auto *tab = f.findChild<TDaliConsoleTab *>();
    ASSERT_NE(tab, nullptr);
    auto *pages = W<QTabWidget>(f, "PageControl");
    pages->setCurrentWidget(tab);
    TZRF8Object *ac = e->ObjectOfIndex(4);
    auto carried = [&] {
        return Pump([&] { return ac->CMD.empty() && ac->MemStateState == MemState::Read; }, kWaitHangGuardMs);
    };
    auto *addresses = W<QListWidget>(f, "RcmDaliAddressListBox");
    auto *commands = W<QListWidget>(f, "RcmDaliCmdListBox");
    auto choose = [](QListWidget *l, const QString &start) {
        const auto found = l->findItems(start, Qt::MatchStartsWith);
        if (!found.isEmpty())
            l->setCurrentItem(found.first());
    };

    choose(addresses, "80 - Group 0");
    choose(commands, "0105");
    W<QPushButton>(f, "RcmDaliSendButton")->click();
    EXPECT_EQ(ac->CMD, (TBytes{4, 0xFE, 0x21, 0x81, 0x05}));
    ASSERT_TRUE(carried());
    W<QSpinBox>(f, "RcmDaliARCSpinEdit")->setValue(128);
    W<QPushButton>(f, "RcmDaliARCButton")->click();
    EXPECT_EQ(ac->CMD, (TBytes{4, 0xFE, 0x22, 0x80, 0x80}));
    ASSERT_TRUE(carried());
    EXPECT_EQ(W<QPlainTextEdit>(f, "RcmDaliLogMemo")->toPlainText().split(QLatin1Char('\n')),
              (QStringList{">> 21 81 05 ( RECALL MAX LEVEL)", ">> 22 80 80 ( DIRECT ARC POWER CONTROL [128])"}));
    // The console shows no replies: A0 (in G0) is asked for its level through the machine.
    TDALISEARCH &m = f.Search();
    m.NewRqDaliCmd = 0x01A0;
    int32_t r = -100;
    for (int i = 0; i < 20 && r <= 0; ++i) {
        r = m.DaliRqStep(0x17, 50);
        if (r == -2 || r == -1) {
            ASSERT_TRUE(Pump(
                [&] { return ac->MemSlaveState.size() > 2 && ac->CMD.empty() && ac->MemStateState == MemState::Read; },
                kWaitHangGuardMs));
            m.ReceiveProcess(true);
            ASSERT_TRUE(Pump([&] { return m.IsCmdFree(); }, kWaitHangGuardMs));
        }
    }
    EXPECT_EQ(r, 0x2080); // answered: level 128
    AppSetup.DbgMode = dbg;
}

} // namespace
