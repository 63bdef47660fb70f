// The program's start as a person meets it, measured from outside the process: from the exec to
// the main window's first paint, the kernel's loading, the dynamic loader's relocations and symbol
// look-ups, static initialisers, Qt's plug-ins and the program's start-up steps all counted.
// bench_startup measures the start-up steps from inside a running process and cannot see the
// rest.
//
// The program is startup_probe: main()'s own road (RunProgram) with the program's language file,
// catalogue, pictures and radio keys, linked like the program, ended at the first paint of its
// main window. The floor is bare_window_probe: a QMainWindow shown and ended the same way. Both
// start in a fresh data folder (no last project to open) and on the same platform plug-in
// (offscreen unless a display is set). A person starts the program on a display, where the window
// system's own work falls on both probes alike; offscreen leaves that out and weighs the
// program's own work more, so the line names its platform. The rounds run the two in turn so that
// the machine's load falls on both alike; each measure is the median of the rounds.
//
// Verdict: the program's start within twice the bare window's, in processor time (user+system of
// the child, which the machine's other work does not stretch) and in wall time.
#include "bench/BenchMedians.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kRounds = 15;
constexpr double kGoal = 2.0;

struct TStart {
    double wall = 0; // seconds from the spawn to the exit
    double cpu = 0;  // user + system seconds of the child
    bool ok = false;
};

TStart RunProbe(const std::string &path)
{
    TStart s;
    char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return s;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid)
        return s;
    s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

struct TResult {
    double bareWall = 0, bareCpu = 0, progWall = 0, progCpu = 0;
    bool ok = false;
};
TResult gResult;

void BM_StartToFirstPaint(benchmark::State &state)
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
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string bin = FENDRAL_BIN_DIR;
    const std::string prog = bin + "/startup_probe", bare = bin + "/bare_window_probe";

    for (auto _ : state) {
        std::vector<double> bw, bc, pw, pc;
        bool ok = true;
        // One start of each first, unmeasured: the files come into the page cache.
        ok = RunProbe(bare).ok && RunProbe(prog).ok;
        for (int i = 0; ok && i < kRounds; ++i) {
            const TStart b = RunProbe(bare), p = RunProbe(prog);
            ok = b.ok && p.ok;
            bw.push_back(b.wall);
            bc.push_back(b.cpu);
            pw.push_back(p.wall);
            pc.push_back(p.cpu);
        }
        if (!ok) {
            state.SkipWithError("a probe did not start and end cleanly");
            return;
        }
        gResult = {bench::Median(bw), bench::Median(bc), bench::Median(pw), bench::Median(pc), true};
    }
    state.counters["bare_ms"] = gResult.bareWall * 1e3;
    state.counters["program_ms"] = gResult.progWall * 1e3;
    state.counters["bare_cpu_ms"] = gResult.bareCpu * 1e3;
    state.counters["program_cpu_ms"] = gResult.progCpu * 1e3;
}
BENCHMARK(BM_StartToFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

class TStartReporter final : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &) override
    {
        if (!gResult.ok)
            return;
        double load[1] = {0};
        getloadavg(load, 1);
        const double cpuRatio = gResult.progCpu / gResult.bareCpu, wallRatio = gResult.progWall / gResult.bareWall;
        const char *platform = getenv("QT_QPA_PLATFORM");
        const std::string where = platform                    ? std::string(platform)
                                  : getenv("WAYLAND_DISPLAY") ? std::string("wayland")
                                                              : std::string("xcb, display ") + getenv("DISPLAY");
        std::printf("\nStart to the first paint, medians of %d rounds (load %.1f on %ld cores, platform %s):\n",
                    kRounds, load[0], sysconf(_SC_NPROCESSORS_ONLN), where.c_str());
        std::printf("  processor time: program %.1f ms, bare window %.1f ms: %.2fx (goal <= %.1fx): %s\n",
                    gResult.progCpu * 1e3, gResult.bareCpu * 1e3, cpuRatio, kGoal,
                    cpuRatio <= kGoal ? "met" : "MISSED");
        std::printf("  wall time:      program %.1f ms, bare window %.1f ms: %.2fx (goal <= %.1fx): %s\n",
                    gResult.progWall * 1e3, gResult.bareWall * 1e3, wallRatio, kGoal,
                    wallRatio <= kGoal ? "met" : "MISSED");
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
