// The device trees on the road the program takes: the program's start (lang/EN.lng, the device
// catalogue with its built-in table, the element factory, the main project), a generated project
// of real catalogue devices (bench/ProjectMaker.h: every kind the catalogue knows, with places,
// collections, sub-channels and names) of 1,000 and 10,000 devices, saved and opened as the
// program opens it, and the four trees of the main window (TDeviceTrees, the program's layout)
// with the project tree's item model and its info columns.
//
// Measured, at each size:
// - BM_WalkRedrawFlags: one look at every device's and channel's redraw flag, the least a
//   refresh tick can do to find out that nothing changed (the floor);
// - BM_RefreshNothingChanged: the refresh of the view's trees that the tick runs, with nothing
//   changed (it must touch no row, and stay within twice the floor);
// - BM_RefreshOneChangedDevice: one renamed device (it must touch that device's rows only);
// - BM_FullRebuild: the tree built anew (a layout change, an opening);
// - BM_FullRebuildPaired: the same at both sizes in turn, the small project open beside the
//   large one (each round rebuilds the tree of 1,000 devices, then the one of 10,000, and
//   walks the redraw flags of each), so both sizes are measured under the same load of the
//   machine: the rebuild's growth verdict reads these, the rounds' medians of each size;
// - BM_QuickSearchOpen: the quick search's list of every node made (the search box opened),
//   and BM_QuickSearch: a search over it.
// The rows signalled to the model are reported as the counter "rows".
//
// Verdicts (processor time of the measuring thread, medians), from 1,000 to 10,000 devices in
// the same run: the full rebuild (in pairs; measured apart it is only printed), the renamed device and the
// search's opening each grow at most 30 times (within three times of linear); the cost
// of one renamed device beyond the refresh with nothing changed grows at most three times (it is
// that device's, not the project's). The walk over the redraw flags is printed beside them: on a
// machine whose caches hold the small project and not the large one even that floor grows more
// than ten times.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "bench/BenchMedians.h"
#include "bench/ProjectMaker.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "trees/DeviceTrees.h"
#include "trees/TreeModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TWorld {
    int devices = 0;
    TDeviceTrees trees;
    std::unique_ptr<TTreeModel> model;
};

// The small project opened beside the main one (not as the main project), with its own trees.
struct TSideWorld {
    TZRF8ProjectFile project;
    TDeviceTrees trees;
    std::unique_ptr<TTreeModel> model;
};

// Made at their first use and freed by main() while the program's language texts and the
// application still live: a project's and a tree's destructors reach them, and statics are freed
// after both are gone.
std::unique_ptr<TWorld> g_world;
std::map<int, std::unique_ptr<TSideWorld>> g_sideWorlds;

QTemporaryDir &dataDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The project of that many devices open as the main project, with the trees built on it.
TWorld &World(int devices)
{
    std::unique_ptr<TWorld> &w = g_world;
    static std::map<int, QString> files;
    if (w && w->devices == devices)
        return *w;
    w.reset();
    if (files.empty()) {
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
        AppPaths::SetDataFolder(dataDir().path());
        // The key file where the program looks for it (the devices' passwords are coded with it).
        const QString keys = dataDir().filePath(QStringLiteral("radio.keys"));
        QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys);
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        StartProgram({});
    }
    if (!files.count(devices)) {
        const QString file = dataDir().filePath(QStringLiteral("building-%1.k5c").arg(devices));
        if (!bench::makeProject(file, devices, bench::realProject()))
            std::abort();
        files[devices] = file;
    }
    TZRF8ProjectFile::FreeMainProject();
    TZRF8ProjectFile::InitMainProject();
    if (TZRF8ProjectFile::OpenAsMainProject(files[devices]) != 1)
        std::abort();
    w = std::make_unique<TWorld>();
    w->devices = devices;
    w->model = std::make_unique<TTreeModel>(w->trees.ProjectTreeSetup);
    w->model->SetInfoColumns(true);
    w->trees.ViewModeSet(ViewModes::Info, 0);
    // The first refreshes after the opening (as the window's ticks after it).
    for (int i = 0; i < 3; ++i) {
        w->trees.ViewRefresh();
        for (TZRF8Element *e : *ProjectElements()) {
            e->ZmenaZobrazeni = false;
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                o->ZmenaZobrazeni = false;
        }
    }
    int channels = 0;
    for (TZRF8Element *e : *ProjectElements())
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            ++channels;
    std::printf("%d devices, %d channels, %zu nodes in the project tree\n", devices, channels,
                w->trees.ProjectTreeSetup.NodesInOrder().size());
    return *w;
}

TSideWorld &SideWorld(int devices)
{
    std::unique_ptr<TSideWorld> &w = g_sideWorlds[devices];
    if (w)
        return *w;
    const QString file = dataDir().filePath(QStringLiteral("beside-%1.k5c").arg(devices));
    if (!bench::makeProject(file, devices, bench::realProject()))
        std::abort();
    w = std::make_unique<TSideWorld>();
    if (w->project.LoadFromFile(file) != 1)
        std::abort();
    TZRF8Elements *list = w->project.Elements.get();
    w->trees.FirstElement = [list] { return list->FirstElement(); };
    w->model = std::make_unique<TTreeModel>(w->trees.ProjectTreeSetup);
    w->model->SetInfoColumns(true);
    w->trees.ViewModeSet(ViewModes::Info, 0);
    for (int i = 0; i < 3; ++i)
        w->trees.ViewRefresh();
    std::printf("beside: %d devices, %zu nodes in the project tree\n", devices,
                w->trees.ProjectTreeSetup.NodesInOrder().size());
    return *w;
}

int WalkRedrawFlags(TZRF8Element *first)
{
    int flagged = 0;
    for (TZRF8Element *e = first; e; e = e->Dalsi()) {
        bool f = e->ZmenaZobrazeni;
        for (const TZRF8Object *o = e->Objects; o && !f; o = o->Dalsi)
            f = o->ZmenaZobrazeni;
        flagged += f;
    }
    return flagged;
}

void BM_WalkRedrawFlags(benchmark::State &state)
{
    World(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(WalkRedrawFlags(ProjectElements()->FirstElement()));
}

// Processor time of this thread, in milliseconds.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The rounds of the paired measurement, over all its repetitions.
struct TPairedRounds {
    std::vector<double> rebuild[2];
    std::vector<double> walk[2];
};
TPairedRounds &Paired()
{
    static TPairedRounds rounds;
    return rounds;
}

void BM_RefreshNothingChanged(benchmark::State &state)
{
    TWorld &w = World(int(state.range(0)));
    TZRF8TreeSetup &s = w.trees.ProjectTreeSetup;
    w.model->touchedRows = 0;
    int rows = 0;
    for (auto _ : state) {
        w.trees.ViewRefresh();
        rows += s.LastStats.inserted + s.LastStats.removed + s.LastStats.moved + s.LastStats.changed;
    }
    state.counters["rows"] = double(w.model->touchedRows + rows);
}

void BM_RefreshOneChangedDevice(benchmark::State &state)
{
    TWorld &w = World(int(state.range(0)));
    TZRF8TreeSetup &s = w.trees.ProjectTreeSetup;
    TZRF8Element *e = ProjectElements()->At(ProjectElements()->Size() / 2);
    int flip = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e->NastavNazev(-1, QStringLiteral("Device half %1").arg(flip++ & 1 ? "attic" : "cellar"));
        e->ZmenaZobrazeni = true;
        w.model->touchedRows = 0;
        state.ResumeTiming();
        w.trees.ViewRefresh();
        state.PauseTiming();
        e->ZmenaZobrazeni = false;
        rows = w.model->touchedRows + s.LastStats.inserted + s.LastStats.removed;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_FullRebuild(benchmark::State &state)
{
    TWorld &w = World(int(state.range(0)));
    TZRF8TreeSetup &s = w.trees.ProjectTreeSetup;
    for (auto _ : state) {
        s.ClearTreeBeforeRefresh = true;
        w.trees.ViewRefresh();
    }
    state.counters["nodes"] = double(s.NodesInOrder().size());
}

void BM_FullRebuildPaired(benchmark::State &state)
{
    TWorld &big = World(int(bench::Size(10000)));
    TSideWorld &small = SideWorld(int(bench::Size(1000)));
    TZRF8TreeSetup *trees[2] = {&small.trees.ProjectTreeSetup, &big.trees.ProjectTreeSetup};
    TDeviceTrees *views[2] = {&small.trees, &big.trees};
    TZRF8Element *firsts[2] = {small.project.Elements->FirstElement(), ProjectElements()->FirstElement()};
    TPairedRounds &rounds = Paired();
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            double t = ThreadCpuMs();
            trees[i]->ClearTreeBeforeRefresh = true;
            views[i]->ViewRefresh();
            rounds.rebuild[i].push_back(ThreadCpuMs() - t);
            t = ThreadCpuMs();
            benchmark::DoNotOptimize(WalkRedrawFlags(firsts[i]));
            rounds.walk[i].push_back(ThreadCpuMs() - t);
        }
    }
    state.counters["nodes"] = double(trees[1]->NodesInOrder().size());
}

void BM_QuickSearch(benchmark::State &state)
{
    TWorld &w = World(int(state.range(0)));
    w.trees.Search.Open(w.trees.ProjectTreeSetup);
    int flip = 0;
    for (auto _ : state) {
        w.trees.Search.Filter(flip++ & 1 ? QStringLiteral("device 77") : QStringLiteral("\"channel 3\" 22"));
        benchmark::DoNotOptimize(w.trees.Search.results.size());
    }
    state.counters["entries"] = double(w.trees.Search.all.size());
}

void BM_QuickSearchOpen(benchmark::State &state)
{
    TWorld &w = World(int(state.range(0)));
    for (auto _ : state) {
        w.trees.Search.Open(w.trees.ProjectTreeSetup);
        benchmark::DoNotOptimize(w.trees.Search.all.size());
    }
    state.counters["entries"] = double(w.trees.Search.all.size());
}

// Prints the refresh with nothing changed against the walk over the redraw flags at the end.
class TTargetReporter : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &times) override
    {
        for (int n : {1000, 10000}) {
            const std::string s = "/" + std::to_string(n);
            const double refresh = times.CpuTime("BM_RefreshNothingChanged" + s);
            const double walk = times.CpuTime("BM_WalkRedrawFlags" + s);
            if (refresh >= 0 && walk > 0)
                std::printf("%6d devices: refresh with nothing changed %.1f us = %.2f x the walk over the redraw "
                            "flags (%.1f us) (target <= 2): %s\n",
                            n, refresh, refresh / walk, walk, refresh / walk <= 2 ? "met" : "MISSED");
        }
        const double walkSmall = times.CpuTime("BM_WalkRedrawFlags/1000");
        const double walkBig = times.CpuTime("BM_WalkRedrawFlags/10000");
        const auto growth = [&](const std::string &name, const char *what, double unit) {
            const double small = times.CpuTime(name + "/1000");
            const double big = times.CpuTime(name + "/10000");
            if (small <= 0 || big < 0)
                return;
            std::printf("%s: %.3f ms at 1,000 devices, %.3f ms at 10,000: %.1f x, %.2f x the floor's growth (target "
                        "<= 30 x): %s\n",
                        what, small * unit, big * unit, big / small,
                        walkSmall > 0 ? (big / small) / (walkBig / walkSmall) : -1.0,
                        big / small <= 30 ? "met" : "MISSED");
        };
        if (walkSmall > 0 && walkBig >= 0)
            std::printf("floor, the walk over the redraw flags: %.3f ms at 1,000 devices, %.3f ms at 10,000: %.1f x\n",
                        walkSmall / 1000, walkBig / 1000, walkBig / walkSmall);
        const TPairedRounds &rounds = Paired();
        if (!rounds.rebuild[0].empty()) {
            const double small = bench::Median(rounds.rebuild[0]);
            const double big = bench::Median(rounds.rebuild[1]);
            const double floorSmall = bench::Median(rounds.walk[0]);
            const double floorBig = bench::Median(rounds.walk[1]);
            std::printf("full rebuild, measured in pairs (%zu rounds): %.3f ms at 1,000 devices, %.3f ms at 10,000: "
                        "%.1f x; the floor in the same rounds, the walk over the redraw flags: %.3f ms, %.3f ms: "
                        "%.1f x (target <= 30 x): %s\n",
                        rounds.rebuild[0].size(), small, big, big / small, floorSmall, floorBig,
                        floorSmall > 0 ? floorBig / floorSmall : -1.0, big / small <= 30 ? "met" : "MISSED");
        }
        // Measured apart, the small project's rebuild runs with its nodes and devices in the
        // caches and the large one's does not, so its growth is the caches' as much as the
        // rebuild's (even the floor grows more than ten times there): it is printed for comparison
        // and judged in pairs above, where both sizes start from caches the other size filled.
        if (const double small = times.CpuTime("BM_FullRebuild/1000"), big = times.CpuTime("BM_FullRebuild/10000");
            small > 0 && big >= 0)
            std::printf("full rebuild, measured apart: %.3f ms at 1,000 devices, %.3f ms at 10,000: %.1f x, %.2f x the "
                        "floor's growth (no verdict: the caches favour the small project)\n",
                        small, big, big / small, walkSmall > 0 ? (big / small) / (walkBig / walkSmall) : -1.0);
        growth("BM_RefreshOneChangedDevice", "one renamed device", 0.001);
        growth("BM_QuickSearchOpen", "the quick search's opening", 1);
        double extra[2] = {-1, -1};
        int i = 0;
        for (int n : {1000, 10000}) {
            const std::string s = "/" + std::to_string(n);
            const double one = times.CpuTime("BM_RefreshOneChangedDevice" + s);
            const double none = times.CpuTime("BM_RefreshNothingChanged" + s);
            if (one >= 0 && none >= 0) {
                extra[i] = std::max(one - none, 0.1);
                std::printf(
                    "%6d devices: one renamed device %.1f us = the refresh with nothing changed (%.1f us) + %.1f "
                    "us\n",
                    n, one, none, one - none);
            }
            ++i;
        }
        if (extra[0] > 0 && extra[1] > 0)
            std::printf("one renamed device beyond the refresh with nothing changed: %.1f x from 1,000 to 10,000 "
                        "devices (target <= 3): %s\n",
                        extra[1] / extra[0], extra[1] / extra[0] <= 3 ? "met" : "MISSED");
    }
};

} // namespace

BENCHMARK(BM_WalkRedrawFlags)->Arg(bench::Size(1000))->Arg(bench::Size(10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshNothingChanged)->Arg(bench::Size(1000))->Arg(bench::Size(10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshOneChangedDevice)->Arg(bench::Size(1000))->Arg(bench::Size(10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRebuild)->Arg(bench::Size(1000))->Arg(bench::Size(10000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRebuildPaired)->Unit(benchmark::kMillisecond)->Iterations(bench::Count(40));
BENCHMARK(BM_QuickSearchOpen)->Arg(bench::Size(1000))->Arg(bench::Size(10000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearch)->Arg(bench::Size(1000))->Arg(bench::Size(10000))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_sideWorlds.clear();
    g_world.reset();
    TZRF8ProjectFile::FreeMainProject();
    benchmark::Shutdown();
    return 0;
}
