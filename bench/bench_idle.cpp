// The program at rest: how much of a core it uses with a project open and nothing happening, on
// the road the program takes: TAppRun (as main() runs it) with the real language file,
// catalogue, element factory, settings and key files, the main window shown at the size the
// program opens it on a display (QT_QPA_PLATFORM, the display the benchmark runs on, or a
// virtual X server of its own; offscreen without any), the project of N generated devices named on the
// command line and opened by the window's own tick, and, when connected, the link to
// corvane-sim over TCP (the simulator's example building on air).
//
// The projects are made like real ones (bench/ProjectMaker.h): places, groups and link tables
// with records in every state, every tenth device with records not yet written (to write, new,
// to erase). None of the project's devices is in the simulator's building: on air they stay out
// of reach.
//
// The cases, by devices and link:
// - offline: no link;
// - connected: those with records to write ended their last session unanswered, so the link
//   has nothing to do without the user (the program at rest);
// - working: their records were never tried, so the element pass works toward each of them in
//   turn, waiting for answers that never come (about ten seconds a device), with "Communicating
//   with ..." and its busy bar in the window; the case is void if the pass rests before the end
//   of its interval.
//
// Measured: the process's CPU time (every thread: the window thread, the driver thread, the
// project readers' pool, Qt's own) over an idle interval of the event loop, as a share of the
// interval, and its wake-ups (voluntary context switches of every thread) per second; the
// simulator is another process and is not counted. Each case waits a few seconds after the
// opening and the connection before its interval. The floor is the program with an empty
// project, offline or connected, measured in the same run. Targets: under 1 % of a core at rest,
// at any project size, connected or not; under 2 % while the pass works.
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
#include "bench/VirtualDisplay.h"
#include "catalogue/Catalogue.h"
#include "project/ProjectFile.h"
#include "support/SimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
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
    return ok && s > 0 ? s : bench::Tiny() ? 1 : 30;
}

// The link of a case.
enum TLinkCase { Offline = 0, Connected = 1, Working = 2 };

const char *linkCaseName(int link) { return link == Working ? "working" : link == Connected ? "connected" : "offline"; }

// The program's files where it looks for them, and the project of that many devices (0: none,
// the program starts with an empty project), its records to write tried or not.
QString projectPath(int devices, bool tried = true)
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
    static std::map<std::pair<int, bool>, QString> made;
    if (auto it = made.find({devices, tried}); it != made.end())
        return it->second;
    // Made with the program's catalogue and keys, which the measured start loads anew.
    StartProgram({});
    const QString file = dataDir().filePath(
        QStringLiteral("building-%1%2.k5c").arg(devices).arg(QLatin1String(tried ? "" : "-untried")));
    if (!bench::makeProject(file, devices, tried ? bench::realProject() : bench::untriedProject()))
        return QString();
    TZRF8InitElement::ClearInitElements();
    made[{devices, tried}] = file;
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
    const int link = int(state.range(1));
    const bool connected = link != Offline;
    const QString path = projectPath(devices, link != Working);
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
        // The window over the whole screen, as a person has it at work on a site: at the
        // program's first size the tool bar's work panel ("Communicating with ..." and its busy
        // bar) stands in the bar's overflow menu, unseen.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            form.setGeometry(screen->availableGeometry());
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
        runFor(bench::Tiny() ? 200 : 3000);
        const int ms = idleSeconds() * 1000;
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds();
        const long wake0 = wakeUps();
        runFor(ms);
        const double cpu = cpuSeconds() - cpu0;
        const double interval = double(wall.nsecsElapsed()) / 1e9;
        const double wakes = double(wakeUps() - wake0) / interval;
        // (A tiny run's few devices may have no records to write: nothing is judged there.)
        if (link == Working && !bench::Tiny() && (run->Kernels().PassResting() || !c.WorkActive)) {
            state.SkipWithError("the element pass was not working at the end of the interval");
            break;
        }
        state.SetIterationTime(interval);
        const double share = cpu / interval;
        const std::string key = std::to_string(devices) + "/" + linkCaseName(link);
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
    ->ArgNames({"devices", "link"})
    ->Args({0, Offline})
    ->Args({0, Connected})
    ->Args({bench::Size(1000), Offline})
    ->Args({bench::Size(1000), Connected})
    ->Args({bench::Size(1000), Working})
    ->Args({bench::Size(10000), Offline})
    ->Args({bench::Size(10000), Connected})
    ->Args({bench::Size(10000), Working})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // A person has the program on a display, its window at the size it opens at: the platform
    // the caller names, else the display the benchmark runs on, else a virtual X server of its
    // own (where the tool bar shows the work panel and its busy bar as on a desktop); offscreen
    // only without any of them. The server outlives the application.
    bench::TVirtualDisplay virtualDisplay;
    std::string platform;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        platform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    } else if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        platform = "xcb, display " + qEnvironmentVariable("DISPLAY").toStdString();
    } else if (const std::string name = bench::Tiny() ? std::string() : virtualDisplay.Start(); !name.empty()) {
        qputenv("DISPLAY", name.c_str());
        platform = "xcb, virtual display " + name;
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        platform = "offscreen";
    }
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
        if (bench::Tiny())
            break;
        const double percent = 100.0 * bench::Median(shares);
        const bool working = name.ends_with("/working");
        // The floor of a working case is the empty project connected (it has no work).
        const std::string floorKey = "0" + (working ? std::string("/connected") : name.substr(name.find('/')));
        const auto floor = g_share.find(floorKey);
        const double floorPercent = floor == g_share.end() ? -1 : 100.0 * bench::Median(floor->second);
        const double target = working ? 2.0 : 1.0;
        std::printf("idle, %s (%s): %.2f %% of a core, %.0f wake-ups/s over %d s; floor (empty project, %s) %.2f %%, "
                    "%.0f wake-ups/s (target < %.0f %%): %s\n",
                    name.c_str(), platform.c_str(), percent, bench::Median(g_wakes[name]), idleSeconds(),
                    floorKey.c_str(), floorPercent, floor == g_share.end() ? -1.0 : bench::Median(g_wakes[floorKey]),
                    target, percent < target ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
