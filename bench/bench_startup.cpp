// The program's start-up with a large project, and the main window's 100 ms refresh, on the road
// the program takes: TAppRun (as main() runs it) with the real language file, catalogue, element
// factory, settings and radio key files, the main window shown offscreen and the project named
// on the command line opened by the refresh tick.
//
// Measured:
// - BM_StartupToShownWindow: from nothing to the shown window with the project's 1,000 devices
//   in its device list. The automatic opening waits about two seconds after the start by design
//   (the window is usable meanwhile); that wait is skipped (the tick count is set to the mark),
//   the opening tick itself is measured. Target: under 1.5 s.
//   The project's part of each start (the opening tick: the open, the trees and views filled and
//   painted) is set against the same project opened by the controller's open command without a
//   window right after it, under the same load: it should stay within three times that (the
//   median of the pairs). The rest of the start (the start-up steps, the window made, shown and
//   painted) does not depend on the project and is judged by the 1.5 s and by
//   bench_startup_process against a bare window.
// - BM_OpenProjectHeadless: the headless open alone, for scale.
// - BM_RefreshTimerIdle, BM_ElementsPassIdle: one tick of each of the window's two 100 ms timers
//   with the project open and nothing changed. Together they should stay under 1 ms.
// - BM_RefreshTimerFull: the refresh tick that redraws every view (every 101st tick), for scale.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "bench/BenchMedians.h"
#include "bench/ProjectMaker.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "project/ProjectFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

const int kDevices = int(bench::Size(1000));

QTemporaryDir &dataDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The program's files where it looks for them: languages and pictures beside the built program,
// the key file (readable by its owner only) in the data folder; and the project to open.
const QString &projectPath()
{
    static const QString path = [] {
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
        AppPaths::SetDataFolder(dataDir().path());
        const QString keys = dataDir().filePath(QStringLiteral("radio.keys"));
        QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys);
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        // The project is made with the program's catalogue and keys (its device passwords are
        // coded with them), which the measured starts load anew.
        StartProgram({});
        const QString file = dataDir().filePath(QStringLiteral("building-%1.k5c").arg(kDevices));
        if (!bench::makeProject(file, kDevices))
            return QString();
        TZRF8InitElement::ClearInitElements();
        return file;
    }();
    return path;
}

void ShowAndPaint(QWidget &w)
{
    w.show();
    QElapsedTimer t;
    t.start();
    while ((!w.windowHandle() || !w.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Seconds of the start's phases: the run made (start-up steps and window), the window shown
// and painted, the project opened by the tick and painted.
struct TStartPhases {
    double made = 0, shown = 0, opened = 0;
    double total() const { return made + shown + opened; }
};

// The start up to the window showing the opened project.
std::unique_ptr<TAppRun> StartWithProject(const QString &path, TStartPhases *phases = nullptr)
{
    TStartPhases p;
    QElapsedTimer t;
    t.start();
    auto run = std::make_unique<TAppRun>(QStringList{path}, QCoreApplication::applicationFilePath());
    if (run->ExitCode() != 0)
        return nullptr;
    p.made = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    ShowAndPaint(run->Form());
    p.shown = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    // The opening tick (the designed wait of about two seconds before it is skipped).
    run->Controller().TickCount = 20;
    run->Form().RefreshTimerTimer();
    QCoreApplication::processEvents();
    p.opened = double(t.nsecsElapsed()) / 1e9;
    if (phases)
        *phases = p;
    // Every device of the file reached the project tree.
    TZRF8ProjectFile *project = TAppController::Project();
    if (!project || project->Elements->Size() != kDevices)
        return nullptr;
    for (int32_t i = 0; i < kDevices; ++i)
        if (!run->Controller().Trees.ProjectTreeSetup.SearchNodeByEIO(project->Elements->At(i), false))
            return nullptr;
    return run;
}

void Quit(std::unique_ptr<TAppRun> &run)
{
    if (run)
        run->Form().close();
    run.reset();
}

// The project opened by the controller's open command without a window, after the program's
// start without it (not timed); seconds, or -1 when it failed.
double HeadlessOpen(const QString &path)
{
    StartProgram({});
    double seconds = -1;
    {
        TAppKernels kernels;
        TAppController controller(kernels, dataDir().filePath(QStringLiteral("headless.ini")));
        controller.New();
        QElapsedTimer t;
        t.start();
        const int32_t r = controller.ProjectOpen(path, false, false);
        if (r == 1 && TZRF8ProjectFile::GetMainProject()->Elements->Count(ElementList::Real) == kDevices)
            seconds = double(t.nsecsElapsed()) / 1e9;
    }
    TZRF8ProjectFile::FreeMainProject();
    return seconds;
}

// Each start's opening phase against a headless open of the same project right after it, under
// the same load of the machine.
std::vector<double> g_openedRatios;

void BM_StartupToShownWindow(benchmark::State &state)
{
    const QString path = projectPath();
    TStartPhases sum;
    for (auto _ : state) {
        TStartPhases p;
        std::unique_ptr<TAppRun> run = StartWithProject(path, &p);
        if (!run) {
            state.SkipWithError("the project did not open in the window");
            break;
        }
        state.SetIterationTime(p.total());
        sum.made += p.made;
        sum.shown += p.shown;
        sum.opened += p.opened;
        Quit(run);
        state.PauseTiming();
        const double headless = HeadlessOpen(path);
        state.ResumeTiming();
        if (headless <= 0) {
            state.SkipWithError("the headless open failed");
            break;
        }
        g_openedRatios.push_back(p.opened / headless);
    }
    const double n = double(state.iterations()) / 1000.0; // milliseconds per start
    if (n > 0) {
        state.counters["made_ms"] = sum.made / n;
        state.counters["shown_ms"] = sum.shown / n;
        state.counters["opened_ms"] = sum.opened / n;
    }
}

void BM_OpenProjectHeadless(benchmark::State &state)
{
    const QString path = projectPath();
    // The program's start without its window.
    StartProgram({});
    {
        TAppKernels kernels;
        TAppController controller(kernels, dataDir().filePath(QStringLiteral("headless.ini")));
        for (auto _ : state) {
            controller.New();
            QElapsedTimer t;
            t.start();
            const int32_t r = controller.ProjectOpen(path, false, false);
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            if (r != 1 || TZRF8ProjectFile::GetMainProject()->Elements->Count(ElementList::Real) != kDevices) {
                state.SkipWithError("open failed");
                break;
            }
        }
    }
    TZRF8ProjectFile::FreeMainProject();
}

// One tick of a timer's handler at a time, with the project open and settled.
template <typename Tick>
void IdleTicks(benchmark::State &state, bool full, Tick tick)
{
    std::unique_ptr<TAppRun> run = StartWithProject(projectPath());
    if (!run) {
        state.SkipWithError("the project did not open in the window");
        return;
    }
    // Let the window settle: the first ticks after an opening may find changed devices.
    for (int i = 0; i < 5; ++i) {
        run->Form().RefreshTimerTimer();
        run->Kernels().ElementsProcessTimerTimer();
    }
    TAppController &c = run->Controller();
    for (auto _ : state) {
        // Every 101st tick redraws every view: the idle ticks stay below that mark, the full one
        // is forced.
        c.TickCount = full ? 100 : 1;
        QElapsedTimer t;
        t.start();
        tick(*run);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    Quit(run);
}

void BM_RefreshTimerIdle(benchmark::State &state)
{
    IdleTicks(state, false, [](TAppRun &r) { r.Form().RefreshTimerTimer(); });
}

void BM_ElementsPassIdle(benchmark::State &state)
{
    IdleTicks(state, false, [](TAppRun &r) { r.Kernels().ElementsProcessTimerTimer(); });
}

void BM_RefreshTimerFull(benchmark::State &state)
{
    IdleTicks(state, true, [](TAppRun &r) { r.Form().RefreshTimerTimer(); });
}

// Prints the figures against their targets at the end.
class TTargetReporter : public bench::TVerdictReporter {
protected:
    // The times are in milliseconds (the unit below).
    void Verdicts(const bench::TMedianTimes &msTimes) override
    {
        auto ms = [&](const char *name) { return msTimes.Time(name); };
        const double start = ms("BM_StartupToShownWindow"), open = ms("BM_OpenProjectHeadless");
        const double tick = ms("BM_RefreshTimerIdle") + ms("BM_ElementsPassIdle");
        if (start >= 0)
            std::printf("start-up to the shown window, %d devices: %.1f ms (target < 1500 ms): %s\n", kDevices, start,
                        start < 1500 ? "met" : "MISSED");
        if (!g_openedRatios.empty()) {
            const double ratio = bench::Median(g_openedRatios);
            std::printf("the start's opening of the project / a headless open right after it (median of %zu pairs) = "
                        "%.2f (target < 3): %s\n",
                        g_openedRatios.size(), ratio, ratio < 3 ? "met" : "MISSED");
        }
        if (start >= 0 && open > 0)
            std::printf("for scale: the headless open measured apart %.1f ms, the start %.2f times it\n", open,
                        start / open);
        if (ms("BM_RefreshTimerIdle") >= 0 && ms("BM_ElementsPassIdle") >= 0)
            std::printf("idle refresh tick, both timers: %.3f ms (target < 1 ms): %s\n", tick,
                        tick < 1 ? "met" : "MISSED");
    }
};

} // namespace

BENCHMARK(BM_StartupToShownWindow)->UseManualTime()->MinTime(bench::MinTime(5.0))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProjectHeadless)->UseManualTime()->MinTime(bench::MinTime(3.0))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshTimerIdle)->UseManualTime()->MinTime(bench::MinTime(2.0))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementsPassIdle)->UseManualTime()->MinTime(bench::MinTime(2.0))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshTimerFull)->UseManualTime()->MinTime(bench::MinTime(2.0))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The window is shown offscreen unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppPaths::kAppName));
    benchmark::Initialize(&argc, argv);
    TTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
