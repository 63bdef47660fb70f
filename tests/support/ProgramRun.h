// The program as a user starts it, against corvane-sim: the window tests that drive the main
// window and its popups start it this way.
#pragma once

#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"

#include <QAction>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// corvane-sim on the building (with the radio key file keys), the program in English with its
// main window shown and its automatic project opening done, connected through the tool bar's
// Connect; beforeConnect runs just before the connect. False (the test has failed) when a step
// failed.
inline bool StartProgramConnected(TSimProcess &sim, const QString &keys, std::unique_ptr<TAppRun> &run,
                                  const char *building, const std::function<void()> &beforeConnect = nullptr)
{
    sim.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", building, "--keys", keys.toStdString()});
    if (sim.TcpSetup().isEmpty()) {
        ADD_FAILURE() << "the simulator did not start: " << sim.Printed();
        return false;
    }
    run = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=EN")}, QString());
    if (run->ExitCode() != 0) {
        ADD_FAILURE() << "the program did not start: " << run->ExitCode();
        return false;
    }
    run->Form().show();
    if (!WaitFor([&] { return run->Controller().AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs)) {
        ADD_FAILURE() << "the program's automatic project opening did not end";
        return false;
    }
    if (beforeConnect)
        beforeConnect();
    run->Kernels().Kom().SetSetupString(sim.TcpSetup());
    run->Form().findChild<QAction *>("ToolConnect")->trigger();
    const bool connected = WaitFor([&] { return run->Controller().Connected(); }, kWaitHangGuardMs);
    EXPECT_TRUE(connected) << "the program did not connect to the simulator";
    return connected;
}
