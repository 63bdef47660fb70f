// What the device refuses of the DALI controller's writes, told in the windows that made them,
// against corvane-sim run inside the test (so that a test makes the simulated device hold a
// memory or a configuration read only): the controller's table of groups and control gear
// (memory 6) written at the end of the DALI window's write run, and the controller's
// configuration written from its own window.
#include "devices/dali/DaliACSetup.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliACConfigForm.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "app/ui/PopupWindows.h"
#include "model/AppSetup.h"
#include "model/DeviceRefusals.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int32_t kBus12 = 0x3A3456;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_commissioning.xml";
// Set in the process a case is run again in (InOwnProcess).
constexpr const char *kOwnProcess = "FENDRAL_TEST_OWN_PROCESS";

// What the program knows from its start only (the refusal notes' counter, program-wide, at 0
// until the first refusal or taken write) is met in a process that has run nothing else: the
// case runs again in the test binary started for it alone. True in that process (the case goes
// on there); here it waits for that run and fails with its output when the case failed there.
bool InOwnProcess()
{
    if (qEnvironmentVariableIsSet(kOwnProcess))
        return true;
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kOwnProcess), QStringLiteral("1"));
    env.remove(QStringLiteral("GTEST_OUTPUT")); // the results file is this run's
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(t->test_suite_name()), QLatin1String(t->name()))});
    const bool ended = run.waitForFinished(5 * kWaitHangGuardMs);
    const QString printed = QString::fromLocal8Bit(run.readAll());
    EXPECT_TRUE(ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                printed.contains(QLatin1String("[  PASSED  ] 1 test.")))
        << printed.toStdString();
    return false;
}

class DaliRefusalsSim : public TSimWindowTest {
protected:
    DaliRefusalsSim() : TSimWindowTest(kBuilding) {}
    bool InProcess() const override { return true; }
    void SetUp() override
    {
        savedDbg_ = AppSetup.DbgMode;
        TSimWindowTest::SetUp();
    }
    void TearDown() override
    {
        TSimWindowTest::TearDown();
        AppSetup.DbgMode = savedDbg_;
    }
    // The kind keeps no channel names: the rest is as the device has it.
    bool Settled(const TZRF8Element *e) const override
    {
        if (k_->Engine().GetLastPrvek() || e->MemBase.State != MemState::Read)
            return false;
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->MemConfigState != MemState::Read)
                return false;
        return true;
    }
    sim::SimSessionDevice *Device() { return dynamic_cast<sim::SimSessionDevice *>(Air()->Device(kBus12)); }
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
    // The program's timers and the windows' own, their events processed on every round.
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
    // The DALI window over the device, the bus locked and its addressed gear read.
    std::unique_ptr<TDaliCfgForm> OpenAndRead(TZRF8Element *e)
    {
        auto f = std::make_unique<TDaliCfgForm>(e, true, TDaliCfgLink{[this] { return c_->Connected(); }, nullptr});
        f->show();
        TDALISEARCH &s = f->Search();
        auto *lock = f->findChild<QAbstractButton *>("SearchLockBtn");
        EXPECT_TRUE(Run([&] { return lock->isVisible() && lock->isEnabled(); }, 5000));
        lock->click();
        auto *read = f->findChild<QAbstractButton *>("SearchSABtn");
        EXPECT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && read->isVisible() && read->isEnabled(); }, 10000));
        read->click();
        EXPECT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && s.Lamps[5].ConfigState >= 3; }, 30000)) << s.AState;
        return f;
    }
    // The slot chosen in a group list as the installer clicks it.
    static void Pick(QListView *v, int32_t slot)
    {
        for (int r = 0; r < v->model()->rowCount(); ++r)
            if (v->model()->index(r, 0).data(Qt::UserRole).toInt() == slot)
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(r, 0)).center());
    }
    static void Choose(QComboBox *c, int row)
    {
        c->setCurrentIndex(row);
        emit c->activated(row);
    }

    bool savedDbg_ = false;
};

// A3 moved into channel 1's group and written with "Write changes" while the controller holds its
// table (memory 6) read only: the gear takes its group, the controller's table does not. The
// window tells it with the device's reason and the gear whose change the controller lacks, the
// bar ends in the error, and A3 keeps its change mark; the device's table is untouched. Once the
// device takes the table again, a write clears the mark and tells nothing.
TEST_F(DaliRefusalsSim, RefusedControllerTableIsToldAndTheGearKeepsItsMark)
{
    TZRF8Element *e = Open();
    ASSERT_NE(e, nullptr);
    sim::SimSessionDevice *d = Device();
    ASSERT_NE(d, nullptr);

    auto f = OpenAndRead(e);
    ASSERT_FALSE(HasFatalFailure());
    TDALISEARCH &s = f->Search();
    // The scan's new gear written into the controller's table (which it takes), then the table
    // held read only.
    ASSERT_TRUE(Run(
        [&] {
            return e->MemType6.State == MemState::Read && !k_->Engine().GetLastPrvek() && s.DaliACMB2.Mem6Status == 2;
        },
        30000));
    EXPECT_FALSE(s.DaliACMB2.CGChanged.any());
    const sim::Bytes table = d->MemoryImage(6);
    d->SetMemory(6, table, 3, true);
    ASSERT_TRUE(Run([&] { return f->findChild<QListView *>("GroupXList")->model()->rowCount() > 0; }, 2000));
    Pick(f->findChild<QListView *>("GroupXList"), 3);
    auto *add = f->findChild<QAbstractButton *>("Group1AddButton");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    ASSERT_EQ(s.Lamps[3].Groups, 0x0200u);
    EXPECT_TRUE(s.DaliACMB2.CGChanged.test(3));
    EXPECT_EQ(s.DaliACMB2.Mem6Status, 3);

    auto *write = f->findChild<QAbstractButton *>("searchWritechangesBtn");
    ASSERT_TRUE(Run([&] { return write->isVisible() && write->isEnabled(); }, 2000));
    write->click();
    auto *panel = f->findChild<QFrame *>("SearchMsgPanel");
    auto *memo = f->findChild<QPlainTextEdit *>("SearchMsgMemo");
    // Over: the gear read back in its group, memory 6 read back from the device, the bus locked.
    ASSERT_TRUE(Run(
        [&] {
            return s.AState == 1 && s.Volny() && s.Lamps[3].GroupsRead == 0x0200u &&
                   e->MemType6.State == MemState::Read && !k_->Engine().GetLastPrvek() && s.DaliACMB2.Mem6Status == 2;
        },
        60000))
        << std::hex << s.AState << " " << e->MemType6.State;
    Run([&] { return panel->isVisible(); }, 2000);
    EXPECT_EQ(memo->toPlainText().toStdString(),
              "The controller did not take its table of groups and control gear: memory 6 is read only (the project "
              "now shows what the device holds). The controller does not hold the change of these control gear: A3");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(s.SearchProgress.error);
    EXPECT_EQ(f->findChild<QLabel *>("SearchProgressLAbel")->text(), QStringLiteral("Controller table not written"));
    EXPECT_TRUE(s.DaliACMB2.CGChanged.test(3));
    EXPECT_EQ(s.DaliACMB2.CGChanged.count(), 1u);
    EXPECT_EQ(d->MemoryImage(6), table);
    EXPECT_EQ(s.DaliACMB2.GetCGConfigData(DaliMem6::CGC, 3, 0xFFFF), 0x80); // as the device holds it

    if (const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS"); !shots.isEmpty()) {
        EXPECT_TRUE(f->grab().save(shots + QStringLiteral("/dali-table-refused.png")));
    }
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 740);

    // The report's button puts it away; the window stays locked and says it once.
    f->findChild<QAbstractButton *>("SearchMsgBtn3")->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(s.AState, 1);
    Run([&] { return false; }, 600);
    EXPECT_FALSE(panel->isVisible());

    // The device takes its table again: A3's entry written anew, the mark cleared, no word.
    d->SetMemory(6, table, 3, false);
    s.DaliACMB2.AddCGConfigData(DaliMem6::CGC, 3, 0x83);
    ASSERT_TRUE(Run([&] { return write->isVisible() && write->isEnabled(); }, 5000));
    write->click();
    ASSERT_TRUE(Run(
        [&] {
            return s.AState == 1 && s.Volny() && e->MemType6.State == MemState::Read && !k_->Engine().GetLastPrvek() &&
                   s.DaliACMB2.Mem6Status == 2;
        },
        60000));
    Run([&] { return false; }, 600);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(s.SearchProgress.error);
    EXPECT_FALSE(s.DaliACMB2.CGChanged.any());
    const sim::Bytes held = d->MemoryImage(6);
    EXPECT_EQ(TBytes(held.begin(), held.end()), e->MemType6.Mem);
    EXPECT_EQ(s.DaliACMB2.GetCGConfigData(DaliMem6::CGC, 3, 0xFFFF), 0x83);

    f->OkButton()->click();
    Run([&] { return !f->isVisible(); }, 10000);
}

// The short-address scan started while the controller refuses every command to its DALI driver
// (the controller channel's state commands with data): the machine sees the refusal of its own
// command, stops the scan without sending it again and tells the device's reason in the report
// and on the bar; the window stays locked and is not taken for a lost connection. Once the
// device takes commands again, the scan runs to its end.
TEST_F(DaliRefusalsSim, RefusedDriverCommandStopsTheRunAndIsTold)
{
    TZRF8Element *e = Open();
    ASSERT_NE(e, nullptr);
    sim::SimSessionDevice *d = Device();
    ASSERT_NE(d, nullptr);
    auto f = OpenAndRead(e);
    ASSERT_FALSE(HasFatalFailure());
    TDALISEARCH &s = f->Search();
    TZRF8Object *ac = s.GetDaliACObject(true);
    ASSERT_NE(ac, nullptr);
    ASSERT_TRUE(Run([&] { return !k_->Engine().GetLastPrvek() && s.AState == 1 && s.Volny(); }, 30000));
    const sim::SimObject plain = d->Object(ac->Index);
    sim::SimObject refusing = plain;
    refusing.stateRefusal = MemReply::NotSupported;
    d->SetObject(ac->Index, refusing);
    // The driver commands the device was sent (the controller channel's state writes).
    auto driverCommands = [&] {
        size_t n = 0;
        for (const sim::Bytes &rq : d->Requests())
            if (rq.size() > 2 && rq[0] == uint8_t(ac->Index) && rq[2] == 0xFE)
                ++n;
        return n;
    };
    const size_t before = driverCommands();

    auto *scan = f->findChild<QAbstractButton *>("SearchSABtn");
    ASSERT_TRUE(Run([&] { return scan->isVisible() && scan->isEnabled(); }, 5000));
    scan->click();
    auto *panel = f->findChild<QFrame *>("SearchMsgPanel");
    auto *memo = f->findChild<QPlainTextEdit *>("SearchMsgMemo");
    Run([&] { return panel->isVisible() || (s.ControlsWord(true) & DaliCtl::Lost); }, 20000);
    EXPECT_EQ(memo->toPlainText().toStdString(),
              "The controller did not take a command for its DALI driver (the state of channel 5: the device "
              "does not support the command); the work was stopped.");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(s.SearchProgress.error);
    EXPECT_EQ(f->findChild<QLabel *>("SearchProgressLAbel")->text(), QStringLiteral("Command refused"));
    EXPECT_EQ(s.AState, 1);
    EXPECT_EQ(driverCommands(), before + 1);
    if (const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS"); !shots.isEmpty()) {
        EXPECT_TRUE(f->grab().save(shots + QStringLiteral("/dali-command-refused.png")));
    }

    // Long past the wait for a reply: nothing sent again, the connection not taken for lost.
    Run([&] { return false; }, 7000);
    EXPECT_EQ(driverCommands(), before + 1);
    EXPECT_EQ(s.ControlsWord(true) & DaliCtl::Lost, 0u);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(s.SearchProgress.error);

    // The device takes commands again: the report put away, the scan runs to its end, no word.
    d->SetObject(ac->Index, plain);
    f->findChild<QAbstractButton *>("SearchMsgBtn3")->click();
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(Run([&] { return scan->isVisible() && scan->isEnabled() && s.AState == 1 && s.Volny(); }, 10000));
    scan->click();
    ASSERT_TRUE(Run([&] { return s.AState != 1; }, 5000));
    ASSERT_TRUE(Run([&] { return s.AState == 1 && s.Volny() && !k_->Engine().GetLastPrvek(); }, 60000)) << s.AState;
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(s.SearchProgress.error);
    EXPECT_GE(s.Lamps[5].ConfigState, 3);
}

// The same refusal as the program's very first driver command, in a program just started: the
// refusal notes' counter still stands at 0, the mark the command is watched from. It is seen
// all the same: the work stops at once with the device's reason, and nothing is sent again.
TEST_F(DaliRefusalsSim, RefusedFirstDriverCommandOfAFreshProgramIsSeen)
{
    if (!InOwnProcess())
        return;
    TZRF8Element *e = Open();
    ASSERT_NE(e, nullptr);
    sim::SimSessionDevice *d = Device();
    ASSERT_NE(d, nullptr);
    TZRF8Object *ac = e->ObjectOfIndex(4);
    ASSERT_NE(ac, nullptr);
    sim::SimObject refusing = d->Object(ac->Index);
    refusing.stateRefusal = MemReply::NotSupported;
    d->SetObject(ac->Index, refusing);
    auto driverCommands = [&] {
        size_t n = 0;
        for (const sim::Bytes &rq : d->Requests())
            if (rq.size() > 2 && rq[0] == uint8_t(ac->Index) && rq[2] == 0xFE)
                ++n;
        return n;
    };
    ASSERT_EQ(driverCommands(), 0u);
    // Read only so far: nothing has moved the counter.
    ASSERT_EQ(DeviceRefusalMark(), 0u);

    TDaliCfgForm f(e, true, TDaliCfgLink{[this] { return c_->Connected(); }, nullptr});
    f.show();
    TDALISEARCH &s = f.Search();
    auto *lock = f.findChild<QAbstractButton *>("SearchLockBtn");
    auto *panel = f.findChild<QFrame *>("SearchMsgPanel");
    auto *memo = f.findChild<QPlainTextEdit *>("SearchMsgMemo");
    Run(
        [&] {
            if (driverCommands() == 0 && lock->isVisible() && lock->isEnabled())
                lock->click();
            return panel->isVisible() || (s.ControlsWord(true) & DaliCtl::Lost) || driverCommands() > 3;
        },
        20000);
    EXPECT_EQ(memo->toPlainText().toStdString(),
              "The controller did not take a command for its DALI driver (the state of channel 5: the device "
              "does not support the command); the work was stopped.");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(s.SearchProgress.error);
    EXPECT_EQ(driverCommands(), 1u);
    // Long past the wait for a reply: nothing sent again, the connection not taken for lost.
    Run([&] { return false; }, 7000);
    EXPECT_EQ(driverCommands(), 1u);
    EXPECT_EQ(s.ControlsWord(true) & DaliCtl::Lost, 0u);
    f.reject();
}

// The controller's configuration written from its window while the device holds it read only:
// the window says so with the reason and shows what the device holds; a cancel after another
// edit goes back to the device's bytes, not to the refused edit waiting to be written again.
TEST_F(DaliRefusalsSim, RefusedControllerConfigurationIsToldInItsWindow)
{
    AppSetup.DbgMode = true;
    TZRF8Element *e = Open();
    ASSERT_NE(e, nullptr);
    sim::SimSessionDevice *d = Device();
    ASSERT_NE(d, nullptr);
    sim::SimObject controller = d->Object(4);
    controller.configReadOnly = true;
    d->SetObject(4, controller);
    TZRF8Object *ac = e->ObjectOfIndex(4);
    const TBytes before = ac->MemConfig;
    ASSERT_EQ(before.at(7), 0x04);

    TDALIACConfigForm f(e, true, TDaliCfgLink{[this] { return c_->Connected(); }, nullptr});
    f.show();
    W<QPushButton>(f, "AdvanceBitBtn")->click();
    Choose(W<QComboBox>(f, "DaliACcfgDDMapCombo"), 2);
    ASSERT_EQ(ac->MemConfig[7], 0x84);
    auto *write = W<QPushButton>(f, "WriteButton");
    ASSERT_TRUE(write->isVisible());
    write->click();
    ASSERT_TRUE(PumpWindow(
        f,
        [&] { return !k_->Engine().GetLastPrvek() && ac->MemConfigState == MemState::Read && !f.HintText().isEmpty(); },
        kWaitHangGuardMs))
        << ac->MemConfigState << " " << f.HintText().toStdString();
    EXPECT_EQ(f.HintText().toStdString(), "The controller's configuration was not written: the configuration of "
                                          "channel 5 is read only (the project now shows what the device holds).");
    EXPECT_EQ(ac->MemConfig, before);
    EXPECT_EQ(W<QComboBox>(f, "DaliACcfgDDMapCombo")->currentIndex(), 0);
    EXPECT_EQ(d->Object(4).config, sim::Bytes(before.begin(), before.end()));
    if (const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS"); !shots.isEmpty()) {
        EXPECT_TRUE(f.grab().save(shots + QStringLiteral("/daliac-config-refused.png")));
    }
    // Another edit, then Cancel: back to what the device holds, nothing left to be written.
    W<QCheckBox>(f, "DaliACcfgDDActiveBox3")->click();
    ASSERT_NE(ac->MemConfig, before);
    f.reject();
    EXPECT_EQ(ac->MemConfig, before);
    EXPECT_EQ(ac->MemConfigState, MemState::Read);
}

// Written from the controller's window, then OK before the device answered: the window is gone
// when the device refuses, and the program tells it as the end of a write (the DALI windows'
// link as the program makes it), with the device's reason and that the project shows what the
// device holds. A write the device takes is told as written the same way.
TEST_F(DaliRefusalsSim, ConfigurationWrittenThenOkIsToldWhenTheDeviceAnswers)
{
    AppSetup.DbgMode = true;
    TZRF8Element *e = Open();
    ASSERT_NE(e, nullptr);
    sim::SimSessionDevice *d = Device();
    ASSERT_NE(d, nullptr);
    sim::SimObject controller = d->Object(4);
    controller.configReadOnly = true;
    d->SetObject(4, controller);
    TZRF8Object *ac = e->ObjectOfIndex(4);
    const TBytes before = ac->MemConfig;
    ASSERT_EQ(before.at(7), 0x04);
    // The write reports told (the read's report of Open may come meanwhile).
    const auto told = [&] {
        QStringList texts;
        for (const auto &call : prompt_.Calls())
            if (call.text.startsWith(QLatin1String("Write changes:")))
                texts << call.text;
        return texts;
    };
    // Written, and OK at once: the window closes with the write under way.
    const auto writeThenOk = [&](int mapRow) {
        TDALIACConfigForm f(e, true, ProgramDaliCfgLink(*c_));
        f.show();
        W<QPushButton>(f, "AdvanceBitBtn")->click();
        Choose(W<QComboBox>(f, "DaliACcfgDDMapCombo"), mapRow);
        auto *write = W<QPushButton>(f, "WriteButton");
        ASSERT_TRUE(write->isVisible());
        write->click();
        ASSERT_EQ(ac->MemConfigState, MemState::ToWrite);
        prompt_.Clear();
        ASSERT_TRUE(f.Confirm());
        EXPECT_TRUE(f.HintText().isEmpty());
    };

    writeThenOk(2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Pump([&] { return !told().isEmpty(); }, kWaitHangGuardMs)) << "nothing told";
    EXPECT_EQ(told().join(QStringLiteral(" | ")).toStdString(),
              "Write changes: 0 of 1 device written.\nNot written:\nDALI dimmer, 4 channels and controller "
              "(3A3456): the configuration of channel 5 is read only (the project now shows what the device holds)");
    EXPECT_EQ(ac->MemConfig, before);
    EXPECT_EQ(ac->MemConfigState, MemState::Read);
    EXPECT_EQ(d->Object(4).config, sim::Bytes(before.begin(), before.end()));

    // The device takes its configuration again: the same road tells it written.
    controller.configReadOnly = false;
    d->SetObject(4, controller);
    writeThenOk(2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Pump([&] { return !told().isEmpty(); }, kWaitHangGuardMs)) << "nothing told";
    EXPECT_EQ(told().join(QStringLiteral(" | ")).toStdString(),
              "Write changes: 1 of 1 device written.\nWritten:\nDALI dimmer, 4 channels and controller (3A3456)");
    EXPECT_EQ(ac->MemConfig.at(7), 0x84);
    EXPECT_EQ(d->Object(4).config.at(7), 0x84);
}

} // namespace
