// "Read all" against corvane-sim, on the road the program takes: TAppRun (as main() runs it) with
// the real language file, catalogue, element factory and radio key file, the main window shown
// offscreen with its timers, the example building's project (tests/fixtures/example-building.k5c:
// two relay modules, one with a password, a shutter drive behind the first relay and a wall
// button that only sends) opened by the controller, the link opened over TCP to corvane-sim
// serving the same building, and "Read all" confirmed. The event loop runs until every device
// has been read and its session has ended.
//
// The floor is the simulator's fixed delays: each command is sent on air 10 ms after the
// transceiver took it, the device answers 20 ms after hearing it, and a repeater passes a
// telegram on 15 ms after it heard it (both ways). The commands the engine sends are counted
// on their way out, with their route. Target: the whole read within 1.5 times the sum of those
// delays.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/AppPaths.h"
#include "base/Services.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "project/ProjectFile.h"
#include "tests/support/SimProcess.h"
#include "bench/BenchTiny.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The simulator's fixed delays (tests/sim: transmission delay, device answer delay, hop delay).
constexpr double kTxDelayMs = 10, kAnswerDelayMs = 20, kHopDelayMs = 15;
constexpr int32_t kReadable[] = {0x201B2C, 0x222D3E, 0x241000};

QTemporaryDir &dataDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs the event loop until pred holds or ms pass.
template <typename P>
bool RunUntil(P pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct TReadFigures {
    double ms = 0;      // the whole read, from "Read all" to the last session's end
    double floorMs = 0; // the simulator's fixed delays of the commands sent
    int commands = 0;   // commands sent by the engine
    int devices = 0;
};

class TReadAllRig {
public:
    bool Start(QString &error)
    {
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
        AppPaths::SetDataFolder(dataDir().path());
        const QString keys = dataDir().filePath(QStringLiteral("radio.keys"));
        QFile::remove(keys);
        QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys);
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        project_ = dataDir().filePath(QStringLiteral("example-building.k5c"));
        QFile::remove(project_);
        QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), project_);
        QFile::setPermissions(project_, QFile::ReadOwner | QFile::WriteOwner);

        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building",
                    FENDRAL_SOURCE_DIR "/tests/sim/building.xml", "--keys", keys.toStdString()});
        if (sim_.TcpSetup().isEmpty()) {
            error = QStringLiteral("corvane-sim did not start");
            return false;
        }
        run_ = std::make_unique<TAppRun>(QStringList{project_}, QCoreApplication::applicationFilePath());
        if (run_->ExitCode() != 0) {
            error = QStringLiteral("the program did not start");
            return false;
        }
        SetPrompt(&prompt_);
        run_->Form().show();
        // The project named on the command line opens at the refresh tick about two seconds after
        // the start; that wait is skipped.
        run_->Controller().TickCount = 20;
        run_->Form().RefreshTimerTimer();
        if (!ProjectElements() || !ProjectElements()->SearchElementID(kReadable[0], ElementList::Real, true)) {
            error = QStringLiteral("the example building's project did not open");
            return false;
        }
        TAppKernels &k = run_->Kernels();
        if (k.Kom().SetSetupString(sim_.TcpSetup()) <= 0 || run_->Controller().ConnectToggle() <= 0 ||
            !RunUntil([&] { return run_->Controller().Connected() && k.Kom().IsSnifferMode() > 0; }, 10000)) {
            error = QStringLiteral("the link to corvane-sim did not open");
            return false;
        }
        // Every command on its way out, with the route it takes.
        send_ = k.Engine().RMSendCmd;
        k.Engine().RMSendCmd = [this](PZRF8Message m) {
            ++figures_.commands;
            const int hops = m->RouteState ? ((m->RouteState >> 4) & 3) + 1 : 0;
            figures_.floorMs += kTxDelayMs + kAnswerDelayMs + 2 * kHopDelayMs * hops;
            return send_(m);
        };
        return true;
    }
    void Stop()
    {
        SetPrompt(nullptr);
        if (run_) {
            run_->Kernels().Engine().RMSendCmd = send_;
            run_->Form().close();
        }
        run_.reset();
        sim_.Stop();
    }

    // One "Read all" as the user gives it, until every device has been read and let go.
    bool ReadAll(TReadFigures &f)
    {
        figures_ = {};
        TAppKernels &k = run_->Kernels();
        prompt_.Queue(TPromptAnswer::Yes);
        QElapsedTimer t;
        t.start();
        f.devices = run_->Controller().ReadAll();
        const bool done = RunUntil(
            [&] {
                if (k.Engine().GetLastPrvek())
                    return false;
                for (int32_t id : kReadable) {
                    TZRF8Element *e = ProjectElements()->SearchElementID(id, ElementList::Real, true);
                    if (!e || e->MemBase.State != MemState::Read || e->MemOBJName.State != MemState::Read ||
                        e->CMDIState != stCMDIOff)
                        return false;
                }
                return true;
            },
            60000);
        f.ms = double(t.nsecsElapsed()) / 1e6;
        if (!done)
            for (int32_t id : kReadable) {
                TZRF8Element *e = ProjectElements()->SearchElementID(id, ElementList::Real, true);
                std::fprintf(stderr, "%06X: %s session %d base %d names %d\n", unsigned(id), e ? "" : "missing",
                             e ? int(e->CMDIState) : -1, e ? e->MemBase.State : -1, e ? e->MemOBJName.State : -1);
            }
        f.floorMs = figures_.floorMs;
        f.commands = figures_.commands;
        return done && f.devices == int(std::size(kReadable));
    }

private:
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    std::unique_ptr<TAppRun> run_;
    QString project_;
    TKernelSend send_;
    TReadFigures figures_;
};

TReadFigures g_last;
std::vector<double> g_ratios;

void BM_ReadAllExampleBuilding(benchmark::State &state)
{
    TReadAllRig rig;
    QString error;
    if (!rig.Start(error)) {
        state.SkipWithError(error.toStdString().c_str());
        rig.Stop();
        return;
    }
    for (auto _ : state) {
        TReadFigures f;
        if (!rig.ReadAll(f)) {
            state.SkipWithError("read all did not finish");
            break;
        }
        state.SetIterationTime(f.ms / 1000.0);
        state.counters["floor_ms"] = f.floorMs;
        state.counters["commands"] = f.commands;
        state.counters["ratio"] = f.ms / f.floorMs;
        state.counters["ms_per_command"] = f.ms / f.commands;
        g_last = f;
        g_ratios.push_back(f.ms / f.floorMs);
    }
    rig.Stop();
}

} // namespace

BENCHMARK(BM_ReadAllExampleBuilding)->UseManualTime()->Iterations(bench::Count(5))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The window is shown offscreen unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppPaths::kAppName));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_ratios.empty() && !bench::Tiny()) {
        std::sort(g_ratios.begin(), g_ratios.end());
        const double ratio = g_ratios[g_ratios.size() / 2];
        std::printf("read all of the example building: %d devices, %d commands, %.0f ms against %.0f ms of the "
                    "simulator's delays (last read); median ratio of %zu reads %.2f (target < 1.5): %s\n",
                    g_last.devices, g_last.commands, g_last.ms, g_last.floorMs, g_ratios.size(), ratio,
                    ratio < 1.5 ? "met" : "MISSED");
    }
    return 0;
}
