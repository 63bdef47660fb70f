// The program's start as a person meets it, measured from outside the process: from the exec to
// the main window shown (its first paint on the screen), the kernel's loading, the dynamic
// loader's relocations and symbol look-ups, static initialisers, Qt's plug-ins and the program's
// start-up steps all counted. bench_startup measures the start-up steps from inside a running
// process and cannot see the rest.
//
// The program is startup_probe: main()'s own road (RunProgram) with the program's language file,
// catalogue, pictures and radio keys, linked like the program, its main window shown. The floor
// is text_window_probe: a window that shows a line of text, the least a real window costs (its
// font found and loaded, the style set up, as for any window). Each probe tells the moment its
// window first painted (bench/probes/FirstPaint.h) with its processor time up to then, and is
// timed to that moment: what it does after (the exit, which costs the program more than the
// floor) is no part of the start a person waits for. Both start in a fresh data folder (no last
// project to open). The rounds run the two in turn so that the machine's load falls on both
// alike; each measure is the median of the rounds.
//
// Platforms, both in one run: a person starts the program on a display, so the verdict is
// measured there: on the display the benchmark runs on, or else on a virtual X server of its own
// (Xvfb, when installed), where the window system's client work (the connection, the keyboard
// map, the window's creation) falls on both probes as on a desktop. The offscreen platform, which
// has no window system, is measured beside it for reference: without that shared work it weighs
// the program's own start more.
//
// Verdict: the program's start within twice the floor's, in processor time (user+system of the
// child up to its window shown, which the machine's other work does not stretch) and in wall time.
#include "bench/BenchMedians.h"
#include "bench/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const int kRounds = int(bench::Count(15));
constexpr double kGoal = 2.0;

struct TStart {
    double wall = 0; // seconds from the spawn to the window shown
    double cpu = 0;  // user + system seconds of the child up to then
    bool ok = false;
};

// The descriptor a probe writes its report on (FENDRAL_PROBE_FD).
constexpr int kReportFd = 3;

// Starts a probe and waits for its report of the window shown, then for its clean exit.
TStart RunProbe(const std::string &path)
{
    TStart s;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return s;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, report[1], kReportFd);
    char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
    setenv("FENDRAL_PROBE_FD", std::to_string(kReportFd).c_str(), 1);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    unsetenv("FENDRAL_PROBE_FD");
    close(report[1]);
    if (spawned != 0) {
        close(report[0]);
        return s;
    }
    // The report, or the end of the pipe when the probe ended without one.
    std::string text;
    char buf[64];
    ssize_t n = 0;
    while (text.find('\n') == std::string::npos && (n = read(report[0], buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        text.append(buf, size_t(n));
    }
    const auto shown = std::chrono::steady_clock::now();
    close(report[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return s;
    char *end = nullptr;
    const long long cpuUs = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\n')
        return s;
    s.wall = std::chrono::duration<double>(shown - t0).count();
    s.cpu = double(cpuUs) / 1e6;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

struct TResult {
    std::string platform;
    bool display = false; // a window system: the verdict's platform
    double floorWall = 0, floorCpu = 0, progWall = 0, progCpu = 0;
    bool ok = false;
};
std::vector<TResult> gResults;

TResult Measure(const std::string &platform, bool display)
{
    const std::string bin = FENDRAL_BIN_DIR;
    const std::string prog = bin + "/startup_probe", textWindow = bin + "/text_window_probe";
    TResult r;
    r.platform = platform;
    r.display = display;
    std::vector<double> fw, fc, pw, pc;
    // One start of each first, unmeasured: the files come into the page cache.
    bool ok = RunProbe(textWindow).ok && RunProbe(prog).ok;
    for (int i = 0; ok && i < kRounds; ++i) {
        const TStart f = RunProbe(textWindow), p = RunProbe(prog);
        ok = f.ok && p.ok;
        fw.push_back(f.wall);
        fc.push_back(f.cpu);
        pw.push_back(p.wall);
        pc.push_back(p.cpu);
    }
    if (ok) {
        r.floorWall = bench::Median(fw);
        r.floorCpu = bench::Median(fc);
        r.progWall = bench::Median(pw);
        r.progCpu = bench::Median(pc);
        r.ok = true;
    }
    return r;
}

void BM_StartToWindowShown(benchmark::State &state)
{
    // A fresh data and settings folder with the program's radio keys, readable by their owner.
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/Ostrane_Fendral"));
    const QString keys = data + QStringLiteral("/Ostrane_Fendral/radio.keys");
    QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys);
    QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    setenv("XDG_DATA_HOME", QFile::encodeName(data).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))).constData(), 1);
    const char *platformSet = getenv("QT_QPA_PLATFORM");
    const std::string asked = platformSet ? platformSet : "";

    for (auto _ : state) {
        gResults.clear();
        if (!asked.empty()) {
            // A platform named by the caller: that one alone.
            gResults.push_back(Measure(asked, asked != "offscreen" && asked != "minimal"));
        } else {
            bench::TVirtualDisplay virtualDisplay;
            std::string display;
            if (getenv("WAYLAND_DISPLAY"))
                display = "wayland";
            else if (const char *d = getenv("DISPLAY"))
                display = std::string("xcb, display ") + d;
            else if (const std::string name = virtualDisplay.Start(); !name.empty()) {
                setenv("DISPLAY", name.c_str(), 1);
                display = "xcb, virtual display " + name;
            }
            if (!display.empty())
                gResults.push_back(Measure(display, true));
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            gResults.push_back(Measure("offscreen", false));
            unsetenv("QT_QPA_PLATFORM");
        }
        for (const TResult &r : gResults)
            if (!r.ok) {
                state.SkipWithError("a probe did not show its window and end cleanly");
                return;
            }
    }
    const TResult &first = gResults.front();
    state.counters["floor_ms"] = first.floorWall * 1e3;
    state.counters["program_ms"] = first.progWall * 1e3;
    state.counters["floor_cpu_ms"] = first.floorCpu * 1e3;
    state.counters["program_cpu_ms"] = first.progCpu * 1e3;
}
BENCHMARK(BM_StartToWindowShown)->Iterations(1)->Unit(benchmark::kMillisecond);

class TStartReporter final : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &) override
    {
        if (gResults.empty() || !gResults.front().ok)
            return;
        double load[1] = {0};
        getloadavg(load, 1);
        // The verdict stands on a display where one was measured, else on what was.
        const bool anyDisplay = gResults.front().display;
        for (const TResult &r : gResults) {
            const bool verdict = r.display || !anyDisplay;
            const double cpuRatio = r.progCpu / r.floorCpu, wallRatio = r.progWall / r.floorWall;
            std::printf("\nStart to the window shown, medians of %d rounds (load %.1f on %ld cores, platform %s%s):\n",
                        kRounds, load[0], sysconf(_SC_NPROCESSORS_ONLN), r.platform.c_str(),
                        verdict ? "" : ", no window system: for reference, not the goal's measure");
            auto line = [&](const char *what, double prog, double low, double ratio) {
                std::printf("  %s program %.1f ms, window with a line of text %.1f ms: %.2fx (goal <= %.1fx)%s\n", what,
                            prog * 1e3, low * 1e3, ratio, kGoal,
                            verdict ? (ratio <= kGoal ? ": met" : ": MISSED") : "");
            };
            line("processor time:", r.progCpu, r.floorCpu, cpuRatio);
            line("wall time:     ", r.progWall, r.floorWall, wallRatio);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TStartReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
