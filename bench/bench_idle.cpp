// The program at rest: how much of a core it uses with a project open and nothing happening, on
// the road the program takes: TAppRun (as main() runs it) with the real language file,
// catalogue, element factory, settings and key files, the main window shown (offscreen unless
// QT_QPA_PLATFORM or a display says otherwise), the project of N generated devices named on the
// command line and opened by the window's own tick, and, when connected, the link to
// corvane-sim over TCP (the simulator's example building on air).
//
// The projects are made like real ones (bench/ProjectMaker.h): places, groups and link tables
// with records in every state, every tenth device with records not yet written (to write, new,
// to erase), those with records to write having ended their last session unanswered.
//
// Measured: the process's CPU time (every thread: the window thread, the driver thread, the
// project readers' pool, Qt's own) over an idle interval of the event loop, as a share of the
// interval, and its wake-ups (voluntary context switches of every thread) per second; the
// simulator is another process and is not counted. Each case waits a few seconds after the
// opening and the connection before its interval. The floor is the program with an empty
// project, offline or connected alike, measured in the same run. Target: under 1 % of a core, at
// any project size, connected or not.
//
// FENDRAL_IDLE_SECONDS sets the interval (30 by default). "bench_idle --make-projects DIR" only
// writes the projects of 1,000 and 10,000 devices into DIR (to try the program itself on them).
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/AppPaths.h"
#include "bench/BenchMedians.h"
#include "bench/ProjectMaker.h"
#include "catalogue/Catalogue.h"
#include "project/ProjectFile.h"
#include "support/SimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <vector>

namespace {

QTemporaryDir &dataDir()
{
    static QTemporaryDir dir;
    return dir;
}

int idleSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("FENDRAL_IDLE_SECONDS", &ok);
    return ok && s > 0 ? s : 30;
}

// The program's files where it looks for them, and the project of that many devices (0: none,
// the program starts with an empty project).
QString projectPath(int devices)
{
    static bool laid = false;
    if (!laid) {
        laid = true;
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
        AppPaths::SetDataFolder(dataDir().path());
        const QString keys = dataDir().filePath(QStringLiteral("radio.keys"));
        QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys);
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    if (devices == 0)
        return QString();
    static std::map<int, QString> made;
    if (auto it = made.find(devices); it != made.end())
        return it->second;
    // Made with the program's catalogue and keys, which the measured start loads anew.
    StartProgram({});
    const QString file = dataDir().filePath(QStringLiteral("building-%1.k5c").arg(devices));
    if (!bench::makeProject(file, devices, bench::realProject()))
        return QString();
    TZRF8InitElement::ClearInitElements();
    made[devices] = file;
    return file;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times a thread of the process gave up the processor to wait (its wake-ups).
long wakeUps()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

// Runs the event loop for that long, as the program does when nothing happens.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Done>
bool runUntil(Done done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        runFor(20);
    return done();
}

// The share of a core per case ("devices/connected"), one per repetition.
std::map<std::string, std::vector<double>> g_share;
std::map<std::string, std::vector<double>> g_wakes;

void BM_Idle(benchmark::State &state)
{
    const int devices = int(state.range(0));
    const bool connected = state.range(1) != 0;
    const QString path = projectPath(devices);
    if (devices && path.isEmpty()) {
        state.SkipWithError("the project was not made");
        return;
    }
    TSimProcess sim;
    if (connected) {
        sim.Start(
            {FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml"});
        if (sim.TcpSetup().isEmpty()) {
            state.SkipWithError("corvane-sim did not start");
            return;
        }
    }
    for (auto _ : state) {
        auto run = std::make_unique<TAppRun>(path.isEmpty() ? QStringList() : QStringList{path},
                                             QCoreApplication::applicationFilePath());
        if (run->ExitCode() != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        TMainForm &form = run->Form();
        TAppController &c = run->Controller();
        form.show();
        runUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, 5000);
        // The project opens at the window's own tick, about two seconds after the show.
        const bool opened = runUntil(
            [&] {
                TZRF8ProjectFile *p = TAppController::Project();
                return c.AutoOpenProjectFile.isEmpty() && p && p->Elements->Size() == devices;
            },
            30000);
        if (!opened) {
            state.SkipWithError("the project did not open");
            break;
        }
        if (connected) {
            run->Kernels().Kom().SetSetupString(sim.TcpSetup());
            c.ConnectToggle();
            if (!runUntil([&] { return c.LinkOpen(); }, 10000)) {
                state.SkipWithError("the link did not open");
                break;
            }
        }
        // Settled: the ticks after an opening and a connection may still find work.
        runFor(3000);
        const int ms = idleSeconds() * 1000;
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds();
        const long wake0 = wakeUps();
        runFor(ms);
        const double cpu = cpuSeconds() - cpu0;
        const double interval = double(wall.nsecsElapsed()) / 1e9;
        const double wakes = double(wakeUps() - wake0) / interval;
        state.SetIterationTime(interval);
        const double share = cpu / interval;
        const std::string key = std::to_string(devices) + (connected ? "/connected" : "/offline");
        g_share[key].push_back(share);
        g_wakes[key].push_back(wakes);
        state.counters["cpu_percent"] = 100.0 * share;
        state.counters["wakeups_per_s"] = wakes;
        form.close();
        run.reset();
    }
    sim.Stop();
}

} // namespace

BENCHMARK(BM_Idle)
    ->ArgNames({"devices", "connected"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppPaths::kAppName));
    if (argc == 3 && std::string(argv[1]) == "--make-projects") {
        for (int devices : {1000, 10000}) {
            const QString made = projectPath(devices);
            const QString to = QDir(QString::fromLocal8Bit(argv[2])).filePath(QFileInfo(made).fileName());
            QFile::remove(to);
            if (made.isEmpty() || !QFile::copy(made, to))
                return 1;
            std::printf("%s\n", qPrintable(to));
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The verdict reads the median of the repetitions of each case.
    for (const auto &[name, shares] : g_share) {
        const double percent = 100.0 * bench::Median(shares);
        const std::string floorKey = "0" + name.substr(name.find('/'));
        const auto floor = g_share.find(floorKey);
        const double floorPercent = floor == g_share.end() ? -1 : 100.0 * bench::Median(floor->second);
        std::printf("idle, %s: %.2f %% of a core, %.0f wake-ups/s over %d s; floor (empty project, %s) %.2f %%, %.0f "
                    "wake-ups/s (target < 1 %%): %s\n",
                    name.c_str(), percent, bench::Median(g_wakes[name]), idleSeconds(), floorKey.c_str(), floorPercent,
                    floor == g_share.end() ? -1.0 : bench::Median(g_wakes[floorKey]), percent < 1.0 ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
