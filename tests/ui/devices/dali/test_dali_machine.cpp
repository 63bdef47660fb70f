// The DALI commissioning machine stepped by its timer against corvane-sim, through the program's
// real kernels and command engine: lock, search with its report (the machine waits for the
// installer), addressing, scans, the write run with its retry limit, saving persistent
// variables, flashing by the driver and timed by the program, and the driver diagnostics.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/Services.h"
#include "devices/dali/DaliFlashCfg.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "devices/dali/ui/DaliDiagTab.h"
#include "model/AppSetup.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/Object.h"
#include "tests/ui/devices/dali/DaliSimFixture.h"
#include "tests/support/AppFixtures.h"
#include "tests/TestPrint.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QTableWidget>
#include <QTabWidget>
#include <QPushButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kBus12 = 0x3A3456;    // driver with reply cache; 12 gear
constexpr int32_t kOlder = 0x3A4567;    // older driver without reply cache; A0, A2, A5
constexpr int32_t kOlderTop = 0x3A5678; // the same driver; A0, A62, A63

struct Report {
    bool shown = false, modal = false;
    QString text, caption, b1, b2, b3;
};

class DaliMachineSim : public TDaliSimTest {
protected:
    DaliMachineSim() : TDaliSimTest("dali_commissioning.xml") {}
    void SetUp() override
    {
        TDaliSimTest::SetUp();
        savedFlash_ = DaliFlashingCfg();
    }
    void TearDown() override
    {
        DaliFlashingCfg() = savedFlash_;
        m_.reset();
        TDaliSimTest::TearDown();
    }

    // The element connected, its controller state (driver version and features) read, and the
    // machine made for it as the window makes it, with the report event captured.
    TDALISEARCH *Open(int32_t id)
    {
        TZRF8Element *e = ConnectDevice(id);
        if (!e || !ReadObjectState(e, 4))
            return nullptr;
        e_ = e;
        m_ = std::make_unique<TDALISEARCH>(e, true);
        m_->LogEnabled = true;
        // The report is heard as the window hears it, through the machine's signal object.
        QObject::connect(&m_->Signals, &TDaliSearchSignals::Report,
                         [this](bool modal, const QString &text, const QString &caption, const QString &b1,
                                const QString &b2, const QString &b3) {
                             report_ = {!text.isEmpty(), modal, text, caption, b1, b2, b3};
                             ++reports_;
                         });
        return m_.get();
    }

    // One timer step of the machine, then the program runs until what it sent is carried out.
    void Step()
    {
        m_->TimeProcess(200);
        CarryOut(m_->DaliACObject, 5);
    }
    template <typename P>
    bool RunUntil(P pred, int maxSteps)
    {
        return StepUntil([this] { Step(); }, pred, maxSteps);
    }
    bool Lock()
    {
        m_->ControlAction(0);
        return RunUntil([&] { return m_->AState == 1 && m_->SearchAState == 0xC1 && m_->Volny(); }, 40);
    }
    // Back in the locked state with nothing in flight.
    bool Idle(int maxSteps)
    {
        return RunUntil([&] { return m_->AState == 1 && m_->SearchAState == 0xC1 && m_->Volny(); }, maxSteps);
    }
    // The log lines of commands sent from line `from` on.
    QStringList Sent(qsizetype from = 0) const
    {
        QStringList out;
        for (qsizetype i = from; i < m_->Log.size(); ++i)
            if (m_->Log[i].startsWith(QStringLiteral(">>:")))
                out << m_->Log[i].mid(5);
        return out;
    }
    // The frames (address byte, opcode) sent from line `from` on.
    QStringList Frames(qsizetype from = 0) const
    {
        QStringList out;
        for (const QString &s : Sent(from))
            if (s.size() >= 8 && s[0] == QLatin1Char('2'))
                out << s.mid(3, 5);
        return out;
    }
    const TDaliLamp &Lamp(int32_t i) const { return m_->Lamps[size_t(i)]; }

    std::unique_ptr<TDALISEARCH> m_;
    TZRF8Element *e_ = nullptr;
    Report report_;
    int reports_ = 0;
    TDaliFlashingCfg savedFlash_;
};

// Analysing the bus: the driver's random-address search is read, the report counts the gear and
// the machine waits in state 18 (only polling) until "Next"; then the driver gives the missing
// and duplicate addresses, the short-address cache is read and the bus is locked again.
TEST_F(DaliMachineSim, SearchReportWaitsForNextThenAddressesAreGiven)
{
    ASSERT_NE(Open(kBus12), nullptr);
    ASSERT_TRUE(Lock());
    m_->ControlAction(7);
    ASSERT_TRUE(RunUntil([&] { return m_->AState == 18; }, 200)) << m_->AState;

    // Eleven answers: two gear share one random address. A1 twice; 170000, 180000, 190000 without.
    ASSERT_TRUE(report_.shown);
    EXPECT_TRUE(report_.modal);
    EXPECT_EQ(report_.caption, QStringLiteral("Dali search"));
    EXPECT_TRUE(report_.text.contains(QStringLiteral("With a valid address: 7"))) << report_.text.toStdString();
    EXPECT_TRUE(report_.text.contains(QStringLiteral("Without an address: 3"))) << report_.text.toStdString();
    EXPECT_TRUE(report_.text.contains(QStringLiteral("With a duplicate address: 1"))) << report_.text.toStdString();
    EXPECT_TRUE(report_.text.contains(QStringLiteral("Found in total: 11"))) << report_.text.toStdString();
    EXPECT_EQ(report_.b1, QStringLiteral("Next"));
    EXPECT_EQ(report_.b2, QStringLiteral("Read"));
    EXPECT_EQ(report_.b3, QStringLiteral("Cancel"));
    EXPECT_EQ(m_->AddrPanelMode, 2);

    // Waiting: nothing but the state poll goes out, however long the installer takes.
    const qsizetype mark = m_->Log.size();
    for (int i = 0; i < 15; ++i)
        Step();
    EXPECT_EQ(m_->AState, 18);
    const QStringList waiting = Sent(mark);
    ASSERT_FALSE(waiting.isEmpty());
    for (const QString &s : waiting)
        EXPECT_EQ(s, QStringLiteral("1F 00 00")) << s.toStdString();
    for (int32_t i = 7; i <= 10; ++i)
        EXPECT_EQ(Lamp(i).ConfigState, 0) << i;

    m_->ShowReportOnClick(1);
    EXPECT_FALSE(report_.shown);
    EXPECT_EQ(m_->SearchCFG, 0x1254);
    ASSERT_TRUE(Idle(400)) << m_->AState << m_->Log.mid(m_->Log.size() - 12).join('\n').toStdString();
    // The driver addressed 170000 -> A7, 180000 -> A8, the pair 190000 -> A9 (both), the second A1
    // -> A10; the cached scan brought all of them into the slots.
    for (int32_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10})
        EXPECT_GE(Lamp(i).ConfigState, 3) << i;
    EXPECT_EQ(Lamp(7).ShortAddr, 0x0F);
    EXPECT_EQ(Lamp(10).ShortAddr, 0x15);
    EXPECT_EQ(Lamp(0).GroupsRead, 0x0100u);
    EXPECT_EQ(Lamp(1).GroupsRead, 0x0200u);
}

// Cancel on the report locks the bus again without writing anything, and a report with nothing
// to address offers no "Next".
TEST_F(DaliMachineSim, SearchReportCancelWritesNothing)
{
    ASSERT_NE(Open(kBus12), nullptr);
    ASSERT_TRUE(Lock());
    m_->ControlAction(7);
    ASSERT_TRUE(RunUntil([&] { return m_->AState == 18; }, 200));
    const qsizetype mark = m_->Log.size();
    m_->ShowReportOnClick(3);
    EXPECT_EQ(m_->AState, 1);
    ASSERT_TRUE(Idle(20));
    for (const QString &s : Sent(mark))
        EXPECT_FALSE(s.startsWith(QStringLiteral("62")) || s.startsWith(QStringLiteral("63"))) << s.toStdString();
}

// Scan, then the addressing run for the gear without address: the program names the first free
// slot for each gear the driver selects, reads its groups, and the run ends with SAVE PERSISTENT
// VARIABLES to the new addresses. Address-everything-anew asks first and does nothing on "No".
TEST_F(DaliMachineSim, ScanThenAddressingRunGivesFreeAddressesAndSavesThem)
{
    ASSERT_NE(Open(kBus12), nullptr);
    ASSERT_TRUE(Lock());

    prompt_.Queue(TPromptAnswer::No);
    m_->ControlAction(5);
    EXPECT_EQ(m_->AState, 1);
    EXPECT_EQ(m_->SearchCFG, 0);

    const qsizetype mark = m_->Log.size();
    m_->ControlAction(4);
    EXPECT_EQ(m_->AState, 7); // the driver offers the short-address cache
    ASSERT_TRUE(RunUntil([&] { return m_->AState == 35; }, 300)) << m_->AState;
    ASSERT_TRUE(Idle(400)) << m_->AState;

    const QStringList sent = Sent(mark);
    EXPECT_TRUE(sent.contains(QStringLiteral("63 46 FF")));
    // Three gear were selected without address (the pair with one random address is one).
    EXPECT_TRUE(sent.contains(QStringLiteral("79 00 0F"))) << sent.join('\n').toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("79 01 11")));
    EXPECT_TRUE(sent.contains(QStringLiteral("79 02 13")));
    for (int32_t i : {7, 8, 9}) {
        EXPECT_GE(Lamp(i).ConfigState, 3) << i;
        EXPECT_EQ(Lamp(i).ShortAddr, 2 * i + 1) << i;
    }
    const QStringList frames = Frames(mark);
    for (const char *save : {"0F 22", "11 22", "13 22"})
        EXPECT_TRUE(frames.contains(QLatin1String(save))) << save;
    EXPECT_EQ(m_->SearchPerVarChanged, 0u);
}

// The write run: a group change the gear takes is written and read back; the gear at A4 refuses
// group 2 and is worked only a limited number of times, then left out and reported.
TEST_F(DaliMachineSim, WriteRunWritesGroupsAndGivesUpOnAGearThatRefuses)
{
    ASSERT_NE(Open(kBus12), nullptr);
    ASSERT_TRUE(Lock());
    m_->ControlAction(6);
    ASSERT_TRUE(Idle(300));
    ASSERT_GE(Lamp(3).ConfigState, 3);
    ASSERT_GE(Lamp(4).ConfigState, 3);

    m_->LampConfigCmd(3, 0x03000001); // A3 into group 1
    m_->LampConfigCmd(4, 0x03000002); // A4 from group 1 into group 2, which it refuses
    EXPECT_EQ(m_->GetLampSAState(3), 1);
    EXPECT_EQ(m_->GetLampSAState(4), 1);
    reports_ = 0;
    m_->ControlAction(11);
    ASSERT_TRUE(Idle(300)) << m_->AState;

    EXPECT_EQ(Lamp(3).GroupsRead, 0x0200u);
    EXPECT_EQ(m_->GetLampSAState(3), 0);
    // A4 left group 1 but never joined group 2.
    EXPECT_EQ(Lamp(4).GroupsRead, 0u);
    EXPECT_EQ(m_->GetLampSAState(4), 1);
    EXPECT_EQ(m_->Write.WriteRefused, uint64_t(1) << 4);
    EXPECT_EQ(m_->Write.WriteTries[4], TDaliWriteMachine::WriteTriesMax + 1);
    ASSERT_GE(reports_, 1);
    EXPECT_TRUE(report_.text.contains(QStringLiteral("A4"))) << report_.text.toStdString();
    EXPECT_FALSE(report_.text.contains(QStringLiteral("A3")));
    EXPECT_EQ(m_->SearchPerVarChanged, 0u); // A3 (and A4) saved after the run
}

// The older driver has no reply cache: the scan asks address by address (driver 0x44) and reads
// each found gear's groups frame by frame; the diagnostics read ends at once.
TEST_F(DaliMachineSim, OlderDriverScansAddressByAddress)
{
    ASSERT_NE(Open(kOlder), nullptr);
    EXPECT_EQ(m_->DaliDrvVersion, 0x0400);
    EXPECT_FALSE(m_->isDaliDrvWithRCache());
    ASSERT_TRUE(Lock());
    const qsizetype mark = m_->Log.size();
    m_->ControlAction(6);
    EXPECT_EQ(m_->AState, 4);
    ASSERT_TRUE(Idle(400)) << m_->AState;
    EXPECT_TRUE(Sent(mark).contains(QStringLiteral("44 00 01")));
    const QStringList frames = Frames(mark);
    EXPECT_TRUE(frames.contains(QStringLiteral("05 C0")));
    EXPECT_TRUE(frames.contains(QStringLiteral("05 C1")));
    EXPECT_EQ(Lamp(0).GroupsRead, 0x0100u);
    EXPECT_EQ(Lamp(2).GroupsRead, 0x0200u);
    EXPECT_GE(Lamp(5).ConfigState, 3);
    for (int32_t i : {1, 3, 4, 6})
        EXPECT_LT(Lamp(i).ConfigState, 3) << i;

    const qsizetype diag = m_->Log.size();
    m_->ControlAction(50);
    ASSERT_TRUE(Idle(20));
    for (const QString &s : Sent(diag))
        EXPECT_FALSE(s.startsWith(QStringLiteral("1E"))) << s.toStdString();
}

// The scan without the reply cache goes on to the last short address: gear at A62 and A63 are both
// found and their groups read, and only then does the scan end.
TEST_F(DaliMachineSim, OlderDriverScanReachesTheLastShortAddress)
{
    ASSERT_NE(Open(kOlderTop), nullptr);
    EXPECT_FALSE(m_->isDaliDrvWithRCache());
    ASSERT_TRUE(Lock());
    const qsizetype mark = m_->Log.size();
    m_->ControlAction(6);
    EXPECT_EQ(m_->AState, 4);
    ASSERT_TRUE(Idle(400)) << m_->AState;
    const QStringList sent = Sent(mark);
    EXPECT_TRUE(sent.contains(QStringLiteral("44 3F 7F"))) << sent.join('\n').toStdString();
    const QStringList frames = Frames(mark);
    for (const char *f : {"7D C0", "7D C1", "7F C0", "7F C1"})
        EXPECT_TRUE(frames.contains(QLatin1String(f))) << f;
    EXPECT_GE(Lamp(62).ConfigState, 3);
    EXPECT_GE(Lamp(63).ConfigState, 3);
    EXPECT_EQ(Lamp(62).GroupsRead, 0x0200u);
    EXPECT_EQ(Lamp(63).GroupsRead, 0x0400u);
    EXPECT_EQ(Lamp(0).GroupsRead, 0x0100u);
}

// A flash by the driver: one 12-byte flash batch, status requests until the driver reports no
// repetitions left, then the lock state.
TEST_F(DaliMachineSim, FlashByTheDriver)
{
    // One repetition, final level MAX; L0 OFF, L1 254, 150 ms per level.
    DaliFlashingCfg().history[0] = {0x01C10003, 0x0096FE01};
    ASSERT_NE(Open(kBus12), nullptr);
    ASSERT_TRUE(Lock());
    m_->ControlAction(6);
    ASSERT_TRUE(Idle(300));
    ASSERT_EQ(Lamp(2).ShortAddr, 0x05);
    const qsizetype mark = m_->Log.size();
    m_->LampConfigCmd(2, 0x41000000);
    EXPECT_EQ(m_->AState, 0x400);
    ASSERT_TRUE(RunUntil([&] { return m_->AState == 0x401; }, 5));
    ASSERT_TRUE(Idle(100)) << m_->AState;
    const QStringList sent = Sent(mark);
    ASSERT_GE(sent.size(), 2);
    // Header 0xE0 + send index with type 4, then word 0: address A2, final MAX, one repetition.
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("F"))) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains(QStringLiteral("84 C0 | 00 >03 04 C1 01"))) << sent[0].toStdString();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString &s) { return s.startsWith("DE"); }));
    EXPECT_EQ(m_->Flash.RCFlash_FlashingState, 0u);
}

// A flash timed by the program (the older driver cannot flash): L0, L1, L0, L1 and the final
// level, each level held the configured time.
TEST_F(DaliMachineSim, FlashTimedByTheProgram)
{
    DaliFlashingCfg().history[0] = {0x02C10003, 0x0096FE01};
    ASSERT_NE(Open(kOlder), nullptr);
    ASSERT_TRUE(Lock());
    const qsizetype mark = m_->Log.size();
    QElapsedTimer t;
    t.start();
    m_->LampConfigCmd(0, 0x41000000);
    ASSERT_TRUE(RunUntil([&] { return m_->AState == 0x480; }, 5));
    ASSERT_TRUE(Idle(400)) << m_->AState;
    EXPECT_GE(t.elapsed(), 4 * 150);
    EXPECT_EQ(Frames(mark), QStringList({"01 00", "00 FE", "01 00", "00 FE", "01 05"}));
}

// Without forward batches a move is written frame by frame: the new address is freed, the gear
// takes it, its status and groups are read there, and the old slot becomes free.
TEST_F(DaliMachineSim, OlderDriverWritesAMoveFrameByFrame)
{
    ASSERT_NE(Open(kOlder), nullptr);
    ASSERT_TRUE(Lock());
    m_->ControlAction(6);
    ASSERT_TRUE(Idle(400));
    m_->LampConfigCmd(5, 0x0400000F); // A5 -> A7
    ASSERT_EQ(m_->GetLampSAState(7), 2);
    const qsizetype mark = m_->Log.size();
    m_->ControlAction(11);
    ASSERT_TRUE(Idle(200)) << m_->AState;
    const QStringList frames = Frames(mark);
    ASSERT_GE(frames.size(), 7) << frames.join(' ').toStdString();
    EXPECT_EQ(frames.mid(0, 7), QStringList({"A3 FF", "0F 80", "A3 0F", "0B 80", "0F 90", "0F C0", "0F C1"}))
        << frames.join(' ').toStdString();
    EXPECT_TRUE(frames.contains(QStringLiteral("0F 22"))); // saved at its new address
    EXPECT_EQ(Lamp(5).ShortAddr, 0);
    EXPECT_EQ(Lamp(7).ShortAddr, 0x0F);
    EXPECT_EQ(m_->GetLampSAState(7), 0);
    EXPECT_EQ(m_->Write.WriteRefused, 0u);
}

// The diagnostics read asks the blocks the driver's mask names (0xD0-0xD2) and decodes them.
TEST_F(DaliMachineSim, DiagnosticsBlocksAreReadAndDecodedToRows)
{
    ASSERT_NE(Open(kBus12), nullptr);
    ASSERT_TRUE(Lock());
    const qsizetype mark = m_->Log.size();
    m_->ControlAction(50);
    ASSERT_TRUE(Idle(40)) << m_->AState;
    const QStringList sent = Sent(mark);
    EXPECT_TRUE(sent.contains(QStringLiteral("1E 00 01 | D0")));
    EXPECT_TRUE(sent.contains(QStringLiteral("1E 00 01 | D2")));
    EXPECT_FALSE(sent.contains(QStringLiteral("1E 00 01 | D3")));

    const std::vector<TDaliDiagRow> rows = m_->dDiagRows();
    auto find = [&](const QString &name) {
        for (const TDaliDiagRow &r : rows)
            if (r.name == name)
                return r;
        return TDaliDiagRow{};
    };
    EXPECT_EQ(find("DaliDrv_Ver").value, QStringLiteral("06,02"));
    EXPECT_EQ(find("Diag. mask").value, QStringLiteral("00000007"));
    EXPECT_EQ(find("TempCPU [st.C]").value, QStringLiteral("38"));
    EXPECT_EQ(find("TempDaliPwr [st.C]").desc, QStringLiteral("ADC16b: 0x1234"));
    EXPECT_EQ(find("BusPowerDownTime [ms]").value, QStringLiteral("300"));
    EXPECT_EQ(find("VDD: [mV]").value, QStringLiteral("3200"));
    EXPECT_EQ(find("UDPWR: 8bitADC [mV]").value, QStringLiteral("1600"));
    EXPECT_EQ(find("UDPWR: ADCMulti (delic napeti):").value, QStringLiteral("10"));
    EXPECT_EQ(find("UDPWR: vypocet [mV]").value, QStringLiteral("16000"));
    EXPECT_TRUE(find("VDD: [mV]").recId.startsWith(QStringLiteral("D2: new  ")));
    // Blocks 0xD3-0xDF never came: one empty row each.
    int empty = 0;
    for (const TDaliDiagRow &r : rows)
        if (r.recId.contains(QStringLiteral(": ---   ------------ "))) {
            EXPECT_TRUE(r.name.isEmpty());
            ++empty;
        }
    EXPECT_EQ(empty, 13);
}

// The configuration window on the program's road: its own timer steps the machine while the
// program runs; the window locks, analyses the bus, shows the report and waits for "Next", the
// addresses are given, OK releases the bus without blocking and keeps the slots in the project,
// where a new window finds them unchanged. With FENDRAL_SCREENSHOTS set (scripts/screenshots)
// the window is saved there with its report.
TEST_F(DaliMachineSim, WindowSearchesWaitsForNextAndOkKeepsTheSlots)
{
    ASSERT_NE(Open(kBus12), nullptr);
    m_.reset();
    // The program's timers and the window's own (its events processed on every round).
    auto run = [this](auto pred, int ms) {
        return Pump(
            [&] {
                QCoreApplication::processEvents();
                return pred();
            },
            ms);
    };
    TDaliCfgLink link{[this] { return c_->Connected(); }, nullptr};
    auto f = std::make_unique<TDaliCfgForm>(e_, true, link);
    f->show();
    TDALISEARCH &s = f->Search();
    s.LogEnabled = true;
    auto *lock = f->findChild<QAbstractButton *>("SearchLockBtn");
    auto *scan = f->findChild<QAbstractButton *>("SearchNewBtn");
    ASSERT_TRUE(run([&] { return lock->isVisible() && lock->isEnabled(); }, 5000));
    EXPECT_EQ(scan->property("tag").toInt(), 7); // the driver has the reply cache
    lock->click();
    ASSERT_TRUE(run([&] { return s.AState == 1 && s.SearchAState == 0xC1 && scan->isVisible(); }, 10000)) << s.AState;
    scan->click();
    auto *msg = f->findChild<QFrame *>("SearchMsgPanel");
    ASSERT_TRUE(run([&] { return msg->isVisible(); }, 30000)) << s.AState;
    EXPECT_TRUE(f->findChild<QPlainTextEdit *>("SearchMsgMemo")->toPlainText().contains("Without an address: 3"));
    auto *next = f->findChild<QAbstractButton *>("SearchMsgBtn1");
    EXPECT_EQ(next->text(), QStringLiteral("Next"));
    EXPECT_FALSE(f->findChild<QFrame *>("SensPanel")->isEnabled()); // the report is modal
    run([] { return false; }, 1500);
    EXPECT_EQ(s.AState, 18); // still waiting for the installer
    const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(f->grab().save(shots + QStringLiteral("/dali-config.png")));
    }
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 740);

    next->click();
    EXPECT_FALSE(msg->isVisible());
    ASSERT_TRUE(run([&] { return s.AState == 1 && s.Volny() && s.Lamps[7].ConfigState >= 3; }, 60000)) << s.AState;
    EXPECT_EQ(s.Lamps[7].ShortAddr, 0x0F);
    EXPECT_EQ(s.Lamps[10].ShortAddr, 0x15);

    // OK: the bus is released first (the window stays responsive), then the slots are kept.
    f->OkButton()->click();
    EXPECT_TRUE(f->Releasing());
    ASSERT_TRUE(run([&] { return !f->isVisible(); }, 10000));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(s.SearchAState, 0);
    f.reset();

    TDALISEARCH again(e_, false);
    EXPECT_EQ(again.Lamps[7].ShortAddr, 0x0F);
    EXPECT_EQ(again.Lamps[10].ShortAddr, 0x15);
    EXPECT_GE(again.Lamps[8].ConfigState, 3);
}

// Closing while the driver does not confirm the machine's release: after 5 s (the window's
// clock, handed in by the test) the release goes straight into the controller's buffer and the
// machine stops stepping; the driver's answer to it ends the close. The clock never moves by
// itself here, so nothing is carried out until the test lets the program run.
TEST_F(DaliMachineSim, CloseWritesTheReleaseDirectlyWhenTheMachineGetsNoAnswer)
{
    ASSERT_NE(Open(kBus12), nullptr);
    ASSERT_TRUE(Lock());
    const qsizetype mark = m_->Log.size();
    ASSERT_TRUE(m_->BeginClose());
    EXPECT_FALSE(m_->CloseStep(0, 200)); // the machine's own release, not yet carried out
    EXPECT_EQ(Sent(mark).join(" | ").toStdString(), "40 00 00");
    EXPECT_FALSE(m_->CloseStep(4800, 200));
    EXPECT_EQ(Sent(mark).size(), 1);
    EXPECT_FALSE(m_->CloseStep(5000, 200));
    EXPECT_EQ(Sent(mark).join(" | ").toStdString(), "40 00 00 | 40 00 00");
    EXPECT_EQ(m_->DaliACObject->CMD, (TBytes{4, 0xFE, 0x40, 0x00, 0x00}));
    EXPECT_EQ(m_->DaliACObject->MemStateState, MemState::ToWrite);
    EXPECT_EQ(m_->SearchProgress.label.toStdString(), ".");
    EXPECT_EQ(m_->SearchAState, 0xC1);

    CarryOut(m_->DaliACObject, 5);
    EXPECT_TRUE(m_->CloseStep(5200, 200));
    EXPECT_EQ(m_->SearchAState, 0);
    EXPECT_EQ(m_->SearchProgress.label.toStdString(), "......");
    EXPECT_FALSE(m_->SearchProgress.error);
    // The machine sent nothing of its own after the direct release.
    EXPECT_EQ(Sent(mark).size(), 2);
    EXPECT_FALSE(m_->Closing());
}

// Closing while neither the machine nor the driver holds the bus (both states at 0), with a query
// still on its way after 5 s: there is nothing to release, so no release goes straight to the
// driver and the close ends; what was on its way is left as it was.
TEST_F(DaliMachineSim, CloseWritesNoDirectReleaseWhenNeitherStateHoldsTheBus)
{
    ASSERT_NE(Open(kBus12), nullptr);
    ASSERT_EQ(m_->SearchAState, 0);         // the driver is not locked
    m_->SetSearchStateWithCmd(256, 0x03A0); // A1: QUERY ACTUAL LEVEL
    m_->TimeProcess(200);
    const TBytes query = m_->DaliACObject->CMD;
    ASSERT_FALSE(query.empty());
    const qsizetype mark = m_->Log.size();
    ASSERT_TRUE(m_->BeginClose());
    EXPECT_FALSE(m_->CloseStep(0, 200));
    EXPECT_EQ(m_->AState, 0);
    EXPECT_FALSE(m_->CloseStep(4800, 200));
    EXPECT_TRUE(m_->CloseStep(5000, 200));
    EXPECT_TRUE(Sent(mark).isEmpty()) << Sent(mark).join(" | ").toStdString();
    EXPECT_EQ(m_->DaliACObject->CMD, query);
    EXPECT_EQ(m_->SearchProgress.label.toStdString(), "......");
    EXPECT_FALSE(m_->Closing());
}

// A driver of version 0x107 or later without the reply cache gets up to four more seconds, one
// at a time, to finish after an unanswered direct release; an older driver, or one with the
// reply cache, none. A driver that never answers is left, and the bar shows the failure.
TEST_F(DaliMachineSim, CloseGivesANewerDriverWithoutTheCacheFourMoreSeconds)
{
    ASSERT_NE(Open(kOlder), nullptr);
    ASSERT_FALSE(m_->isDaliDrvWithRCache());
    struct Case {
        uint8_t hi, lo;
        bool waits;
    };
    for (const Case &c : {Case{0x01, 0x06, false}, Case{0x01, 0x07, true}, Case{0x02, 0x00, true}}) {
        SCOPED_TRACE(c.hi * 256 + c.lo);
        // The configuration memory as the program read it: bytes 2-3 the driver's version.
        e_->MemConfig.Mem = {0x00, 0x00, c.hi, c.lo, 0x00, 0x00, 0x00, 0x00};
        ASSERT_TRUE(Lock());
        ASSERT_TRUE(m_->BeginClose());
        EXPECT_FALSE(m_->CloseStep(0, 200));
        EXPECT_FALSE(m_->CloseStep(5000, 200)); // the direct release written
        EXPECT_EQ(m_->CloseStep(9000, 200), !c.waits);
        EXPECT_EQ(m_->SearchProgress.label.toStdString(), c.waits ? ".." : "......");
        if (c.waits) { // the release unanswered: the error display, the bar at 1
            EXPECT_TRUE(m_->SearchProgress.error);
            EXPECT_EQ(m_->SearchProgress.position, 1);
        }
        if (c.waits) {
            const char *labels[] = {"..", "...", "....", "....."};
            for (int k = 1; k <= 3; ++k) {
                EXPECT_FALSE(m_->CloseStep(9000 + 1000 * k - 1, 200)) << k;
                EXPECT_EQ(m_->SearchProgress.label.toStdString(), labels[k - 1]) << k;
                EXPECT_FALSE(m_->CloseStep(9000 + 1000 * k, 200)) << k;
                EXPECT_EQ(m_->SearchProgress.label.toStdString(), labels[k]) << k;
            }
            EXPECT_TRUE(m_->CloseStep(13000, 200));
            EXPECT_EQ(m_->SearchProgress.label.toStdString(), "......");
        }
        EXPECT_EQ(m_->SearchAState, 0xC1); // never answered
        // The driver hears the release at last; the next case locks again.
        CarryOut(m_->DaliACObject, 5);
        m_->ReceiveProcess(true);
        EXPECT_EQ(m_->SearchAState, 0);
    }
}

// The same wait ends as soon as the driver reports that it left its search state.
TEST_F(DaliMachineSim, CloseEndsTheDriversSecondsOnItsAnswer)
{
    ASSERT_NE(Open(kOlder), nullptr);
    e_->MemConfig.Mem = {0x00, 0x00, 0x01, 0x07};
    ASSERT_TRUE(Lock());
    ASSERT_TRUE(m_->BeginClose());
    EXPECT_FALSE(m_->CloseStep(0, 200));
    EXPECT_FALSE(m_->CloseStep(5000, 200));
    EXPECT_FALSE(m_->CloseStep(9000, 200));
    EXPECT_FALSE(m_->CloseStep(10000, 200));
    EXPECT_EQ(m_->SearchProgress.label.toStdString(), "...");
    CarryOut(m_->DaliACObject, 5);
    EXPECT_TRUE(m_->CloseStep(10200, 200));
    EXPECT_EQ(m_->SearchAState, 0);
    EXPECT_EQ(m_->SearchProgress.label.toStdString(), "......");
}

// The window's close on its own ticks: with nothing carried out for 5 s of ticks, the window
// does not give up but writes the release directly and stays open; once the program carries it
// out and the driver confirms, it closes.
TEST_F(DaliMachineSim, WindowCloseWritesTheReleaseDirectlyAfterFiveSeconds)
{
    ASSERT_NE(Open(kBus12), nullptr);
    m_.reset();
    auto run = [this](auto pred, int ms) {
        return Pump(
            [&] {
                QCoreApplication::processEvents();
                return pred();
            },
            ms);
    };
    TDaliCfgLink link{[this] { return c_->Connected(); }, nullptr};
    auto f = std::make_unique<TDaliCfgForm>(e_, true, link);
    f->show();
    TDALISEARCH &s = f->Search();
    s.LogEnabled = true;
    auto *lock = f->findChild<QAbstractButton *>("SearchLockBtn");
    ASSERT_TRUE(run([&] { return lock->isVisible() && lock->isEnabled(); }, 5000));
    lock->click();
    ASSERT_TRUE(run([&] { return s.AState == 1 && s.SearchAState == 0xC1 && s.Volny(); }, 10000)) << s.AState;
    const qsizetype mark = s.Log.size();
    f->reject();
    EXPECT_TRUE(f->Releasing());
    // 5 s of ticks, run by hand, with nothing carried out meanwhile.
    for (int i = 0; i < 26; ++i)
        f->AutomatTimerTimer();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->Releasing());
    QStringList sent;
    for (qsizetype i = mark; i < s.Log.size(); ++i)
        if (s.Log[i].startsWith(QStringLiteral(">>:")))
            sent << s.Log[i].mid(5);
    EXPECT_EQ(sent.join(" | ").toStdString(), "40 00 00 | 40 00 00");
    EXPECT_EQ(s.DaliACObject->CMD, (TBytes{4, 0xFE, 0x40, 0x00, 0x00}));

    ASSERT_TRUE(Pump(
        [&] {
            QCoreApplication::processEvents();
            return !f->isVisible();
        },
        kWaitHangGuardMs));
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_EQ(s.SearchAState, 0);
    EXPECT_EQ(s.SearchProgress.label.toStdString(), "......");
}

// The diagnostics tab, for developers only: "ReadData" fills the grid with the driver's decoded
// blocks as the window refreshes; a power reset hides the other command lists, "No Reset" brings
// them back; "DiagCmd" hands the word the lists make to the machine's debug command.
TEST_F(DaliMachineSim, DiagnosticsTabReadsTheDriverAndSendsTheChosenCommand)
{
    ASSERT_NE(Open(kBus12), nullptr);
    m_.reset();
    auto run = [this](auto pred, int ms) {
        return Pump(
            [&] {
                QCoreApplication::processEvents();
                return pred();
            },
            ms);
    };
    TDaliCfgLink link{[this] { return c_->Connected(); }, nullptr};
    {
        TDaliCfgForm plain(e_, true, link);
        EXPECT_EQ(plain.DiagTab(), nullptr);
    }
    const uint32_t savedDbg = AppSetup.DbgFcnEn;
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    auto f = std::make_unique<TDaliCfgForm>(e_, true, link);
    AppSetup.DbgFcnEn = savedDbg;
    f->show();
    TDaliDiagTab *tab = f->DiagTab();
    ASSERT_NE(tab, nullptr);
    auto *pages = f->findChild<QTabWidget *>("PageControl");
    pages->setCurrentWidget(tab);
    TDALISEARCH &s = f->Search();
    auto *lock = f->findChild<QAbstractButton *>("SearchLockBtn");
    ASSERT_TRUE(run([&] { return lock->isVisible() && lock->isEnabled(); }, 5000));
    lock->click();
    ASSERT_TRUE(run([&] { return s.AState == 1 && s.SearchAState == 0xC1; }, 10000)) << s.AState;
    tab->findChild<QPushButton *>("DDiagReadDrvDataBtn")->click();
    auto *grid = tab->findChild<QTableWidget *>("DDiagDataGrid");
    const auto valueOf = [&](const QString &name) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 2) && grid->item(r, 2)->text() == name)
                return grid->item(r, 3)->text();
        return QString();
    };
    ASSERT_TRUE(run(
        [&] {
            return valueOf(QStringLiteral("DaliDrv_Ver")) == QStringLiteral("06,02") &&
                   valueOf(QStringLiteral("TempCPU [st.C]")) == QStringLiteral("38");
        },
        30000))
        << s.AState;

    auto *reset = tab->findChild<QComboBox *>("DDiagCmdRstPwrCombo");
    auto *test = tab->findChild<QComboBox *>("DDiagCmdTestCombo");
    EXPECT_FALSE(test->isVisible());
    reset->setCurrentIndex(0);
    emit reset->activated(0);
    EXPECT_TRUE(test->isVisible());
    EXPECT_EQ(tab->CommandWord(), 0xD1FBFFB1u); // no reset, "B AllTest", "F SetPA2+Meas", "FF clrALL"
    reset->setCurrentIndex(1);
    emit reset->activated(1);
    EXPECT_FALSE(test->isVisible());
    EXPECT_EQ(tab->CommandWord(), 0x0100B2u);
    ASSERT_TRUE(run([&] { return s.Volny(); }, 10000)) << s.AState;
    tab->findChild<QPushButton *>("DDiagCmd1Btn")->click();
    EXPECT_EQ(s.Diag.dbgCmd[0], 0x0100B2u);
    f->reject();
}

} // namespace
