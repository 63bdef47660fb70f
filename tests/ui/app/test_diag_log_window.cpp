// The diagnostic-log window against corvane-sim: a dimmer whose logger has finished is found in
// the project tree, its window opens from the main window's menu item (developer functions, a
// firmware with the logger), the whole log is read over the air into the table and the chart,
// and the configuration and commands go back to the device through the command buffer.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/Services.h"
#include "base/ui/LineChartView.h"
#include "devconfig/DiagLogPanel.h"
#include "devconfig/ui/DiagLogForm.h"
#include "model/AppSetup.h"
#include "model/DiagnosticLog.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kDimmer = 0x251234;

class DiagLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        savedDbg_ = AppSetup.DbgFcnEn;
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        run_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
        AppSetup.DbgFcnEn = savedDbg_;
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TQueuedDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
    uint32_t savedDbg_ = 0;
};

TEST_F(DiagLogWindowTest, ReadsAndChartsTheDimmersLogAndWritesItsConfiguration)
{
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_FIXTURES "/diaglog_dimmer.xml"});
    ASSERT_FALSE(sim_.TcpPort().isEmpty()) << sim_.Printed();
    dialogs_.CommSetupAnswer = SetupThroughWindow({QString(), QStringLiteral("127.0.0.1"), sim_.TcpPort()});
    run_ = std::make_unique<TAppRun>(QStringList{}, QString());
    ASSERT_EQ(run_->ExitCode(), 0);
    TMainForm &form = run_->Form();
    form.show();
    TAppController &c = run_->Controller();
    TAppKernels &k = run_->Kernels();
    ASSERT_TRUE(WaitFor([&] { return c.AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));
    form.findChild<QAction *>("ToolSetup")->trigger();
    form.findChild<QAction *>("ToolConnect")->trigger();
    ASSERT_TRUE(WaitFor([&] { return c.Connected(); }, kWaitHangGuardMs));

    // The dimmer joins the project and its base memory is read: its firmware has the logger.
    TZRF8Element *dimmer = k.Engine().NewIDProcess(nullptr, kDimmer, 0, nullptr, -1);
    ASSERT_NE(dimmer, nullptr);
    dimmer->ArrayIdent = ElementList::Real;
    dimmer->MemBase.State = MemState::ReadRequested;
    TZRF8ProjectFile::SendMessageDataChange(dimmer);
    ASSERT_TRUE(WaitFor([&] { return dimmer->MemBase.State == MemState::Read && !k.Engine().GetLastPrvek(); },
                        kWaitHangGuardMs));
    dimmer->GetFWParams(true);

    // The menu item: hidden without developer functions, then offered for the selected dimmer.
    QAction *item = form.findChild<QAction *>("MenuDiagLog");
    ASSERT_TRUE(item);
    AppSetup.DbgFcnEn = 0;
    form.UpdateControls();
    EXPECT_FALSE(item->isVisible());
    AppSetup.DbgFcnEn = 1;
    form.UpdateControls();
    EXPECT_TRUE(item->isVisible());
    ASSERT_TRUE(WaitFor([&] { return form.LeftTreeSearchAndSelectID(kDimmer, nullptr) >= 0; }, kWaitHangGuardMs));
    auto *menu = form.findChild<QMenu *>("MenuKomunikace");
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    auto *win = form.findChild<TDiagLogForm *>();
    ASSERT_TRUE(win);
    EXPECT_TRUE(win->isVisible());
    TZrf8DiagLog *reg = DiagLogRegistry();
    ASSERT_TRUE(reg && reg->DLD);
    TZrf8DiagLogData *log = reg->DLD;
    EXPECT_EQ(log->Element, dimmer);

    // The whole log over the air: the table and the chart fill at the window's timer step.
    win->findChild<QPushButton *>("ReadDataButton")->click();
    auto *grid = win->findChild<QTableWidget *>("ValueGrid");
    ASSERT_TRUE(WaitFor(
        [&] {
            win->RefreshTimerTimer();
            return log->AState == DiagLog::ActDone && grid->rowCount() == 100;
        },
        kWaitHangGuardMs))
        << log->GetStateString(true).toStdString() << " rows " << grid->rowCount();
    EXPECT_TRUE(log->WholeRingRead());
    // Sample k holds 20 + k mod 10 and 200 + k mod 50; ten samples lie before the trigger.
    EXPECT_EQ(grid->item(0, 0)->text(), "-1000");
    EXPECT_EQ(grid->item(0, 1)->text(), "20");
    EXPECT_EQ(grid->item(0, 2)->text(), "3.20"); // 200 x 16 mV, two decimals below 10
    EXPECT_EQ(grid->item(57, 3)->text(), "27");
    EXPECT_EQ(grid->item(57, 4)->text(), "207");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "TEMP1 (Cpu) [stC]");
    TLineChartView *chart = win->Chart();
    ASSERT_EQ(chart->LineCount(), 2);
    EXPECT_EQ(chart->LineTitle(1), "VDD [16 mV]");
    const std::vector<QPointF> vdd = chart->LinePoints(1);
    ASSERT_EQ(vdd.size(), 100u);
    EXPECT_EQ(vdd[99], QPointF(8900, 200 + 99 % 50));
    EXPECT_EQ(chart->XMin(), -1000);
    EXPECT_EQ(chart->XMax(), 13800);
    EXPECT_EQ(win->findChild<QLabel *>("ResultLabel")->text(), "100/148 ==> 100");

    // A new trigger condition through its combo and the configuration's send button: the
    // device keeps it, as a header read shows.
    auto *trigger = win->findChild<QComboBox *>("TriggerTypeCombo");
    const int at = trigger->findData(QVariant::fromValue(uint(0x31)));
    ASSERT_GE(at, 0);
    trigger->setCurrentIndex(at);
    emit trigger->activated(at);
    EXPECT_EQ(log->DiagLogCmd[15], 0x31);
    win->findChild<QPushButton *>("ConfigSendButton")->click();
    EXPECT_EQ(log->CommandWord(), DiagLog::CmdSendConfig);
    ASSERT_TRUE(WaitFor(
        [&] {
            win->RefreshTimerTimer();
            return log->AState == DiagLog::ActDone;
        },
        kWaitHangGuardMs));
    // Stop, then the header again.
    win->findChild<QPushButton *>("StopButton")->click();
    ASSERT_TRUE(WaitFor(
        [&] {
            win->RefreshTimerTimer();
            return log->AState == DiagLog::ActDone;
        },
        kWaitHangGuardMs));
    win->findChild<QPushButton *>("ReadStateButton")->click();
    ASSERT_TRUE(WaitFor(
        [&] {
            win->RefreshTimerTimer();
            return log->AState == DiagLog::ActDone;
        },
        kWaitHangGuardMs));
    EXPECT_EQ(log->TriggerType(), 0x31);
    EXPECT_EQ(log->StateByte(), 2); // stopped
    EXPECT_EQ(trigger->currentData().toUInt(), 0x31u);
    EXPECT_TRUE(win->findChild<QLabel *>("StateLabel")->text().startsWith("STOP"));
}

} // namespace
