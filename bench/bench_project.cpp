// Opening and saving a large project through the road the program takes, against the floor
// pugixml alone needs to parse and to write the same file.
//
// The set-up is the program's own start: the language file lang/EN.lng, the radio key file
// (the test fixture's made-up keys), the device catalogue with its built-in table and files,
// the element factory and the project-file reader, and the main project. The projects are real
// ones (bench/ProjectMaker.h, realProject): catalogue devices of every kind the catalogue knows,
// in rooms and groups, with names, passwords, read memories, sub-channels, extra values, link
// records in every state and a message log.
//
// Verdicts, per project size, each with the load of the machine during its rounds:
// - open ÷ parse on the clock: the time the installer waits for the open against the time
//   pugixml's parse of the same file takes, the median of rounds that parse and open the same
//   file one after the other, so both meet the same load: at most three with the run pinned to
//   two cores (taskset -c 2,3 build/bin/bench_project), on a busy machine too (the open's
//   helpers then share the two cores with the machine's other work, and a helper that takes
//   processor time it does not need takes it from the thread the installer waits on). Beside it
//   the processor time of the measuring thread and of all the threads (the whole work);
// - the peak of the heap during the open ÷ the peak during pugixml's parse of the same file: at
//   most 1.5 (bench/HeapPeak.h counts every allocation of the process; not under ASan);
// - the same for the resident memory of a fresh copy of this program that starts as the
//   program does and then opens or parses the file (the allocator's arenas included);
// - save ÷ write on the clock, the median of rounds that write the document and save the project
//   one after the other: at most three. The write is pugixml's as an atomic write (a temporary
//   file flushed to the disk and renamed), as the save writes.
// Beside them, without a goal: the first read of the message log, which the open leaves as its
// text until the log is first used.
#include "app/AppStart.h"
#include "bench/BenchMedians.h"
#include "bench/HeapPeak.h"
#include "bench/ProjectMaker.h"
#include "messages/MessageLog.h"
#include "project/ProjectFile.h"
#include "radio/RadioKeys.h"
#include "base/AppPaths.h"
#include "base/Services.h"
#include "model/Element.h"
#include "model/Object.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

// The folder of the projects and copies the runs write; main removes it at the end, and a run
// stopped by Ctrl+C or kill removes it too.
std::unique_ptr<QTemporaryDir> g_tempDir;
std::string g_tempPath;

QTemporaryDir &tempDir()
{
    if (!g_tempDir) {
        g_tempDir = std::make_unique<QTemporaryDir>();
        g_tempPath = QFile::encodeName(g_tempDir->path()).toStdString();
    }
    return *g_tempDir;
}

void removeTempDir()
{
    if (g_tempDir && !g_tempDir->remove())
        std::fprintf(stderr, "could not remove %s\n", g_tempPath.c_str());
    g_tempDir.reset();
}

// On SIGINT or SIGTERM: the folder's files go (only calls a signal handler may make), then the
// folder, and the signal ends the run as it would have.
extern "C" void removeTempDirOnSignal(int sig)
{
    if (!g_tempPath.empty()) {
        // The folder is read with the system call itself: the library's directory functions
        // allocate, which a signal handler must not.
        const int fd = ::open(g_tempPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            alignas(8) char buf[4096];
            for (long n; (n = ::syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0;) {
                for (long at = 0; at < n;) {
                    const auto *entry = reinterpret_cast<const dirent64 *>(buf + at);
                    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                        ::unlinkat(fd, entry->d_name, 0);
                    at += entry->d_reclen;
                }
            }
            ::close(fd);
        }
        ::rmdir(g_tempPath.c_str());
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The program's start-up steps, in its order.
void startLikeTheProgram()
{
    QFile keys(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
    keys.open(QIODevice::ReadOnly);
    TRadioKeys k;
    k.ParseText(keys.readAll());
    SetRadioKeys(k);
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
    const uint32_t lng = LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()});
    if (lng != LNG_CODE_EN)
        std::fprintf(stderr, "lang/EN.lng did not load\n");
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    InstallProjectFileReader();
    TZRF8ProjectFile::InitMainProject();
}

QString makeProject(int devices)
{
    const QString path = tempDir().filePath(QStringLiteral("project-%1.k5c").arg(devices));
    bench::makeProject(path, devices, bench::realProject());
    return path;
}

const QString &projectPath(int devices)
{
    static std::map<int, QString> paths;
    auto it = paths.find(devices);
    if (it == paths.end())
        it = paths.emplace(devices, makeProject(devices)).first;
    return it->second;
}

// Processor time of every thread of the process, in seconds: the open reads on several threads,
// and their work counts, not only the measuring thread's.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor time of the calling thread, in seconds: what the user waits for when the machine is
// not shared (the helpers' share runs beside it; its wait for them at the end is not counted).
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The cores the process may run on (taskset's choice).
int coresAllowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// The load of the machine as uptime prints it.
std::string loadNow()
{
    double l[3] = {-1, -1, -1};
    if (getloadavg(l, 3) != 3)
        return "load unknown";
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f, %.2f, %.2f", l[0], l[1], l[2]);
    return text;
}

// The project open with nothing open before it: closing the project that was open is not part
// of opening the next one.
void closeMainProject()
{
    TZRF8ProjectFile::FreeMainProject();
    TZRF8ProjectFile::InitMainProject();
}

void BM_PugixmlParse(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(projectPath(int(state.range(0))));
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(path.constData()));
    }
}

void BM_ProjectOpen(benchmark::State &state)
{
    const QString path = projectPath(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        closeMainProject();
        state.ResumeTiming();
        if (TZRF8ProjectFile::OpenAsMainProject(path) != 1)
            state.SkipWithError("open failed");
    }
}

// What the paired rounds of one size measured: per round the processor time and the time on the
// clock of the parse and of the open, and the load seen at the end of each run.
struct TPairedRounds {
    std::vector<double> ratio, allRatio, wallRatio;
    std::vector<double> parseCpu, openCpu, openAllCpu, parseWall, openWall;
    std::string load;
};
std::map<int, TPairedRounds> g_paired;

// A parse and an open of the same file, one after the other in each round, so both meet the
// same load of the machine (on a shared machine separate runs can meet a different load each and
// give a ratio that says more about the neighbours than about the program). Every round counts,
// the benchmark's first sizing run's too: each is a whole pair.
void BM_OpenAgainstParse(benchmark::State &state)
{
    const QString path = projectPath(int(state.range(0)));
    const QByteArray name = QFile::encodeName(path);
    TPairedRounds &rounds = g_paired[int(state.range(0))];
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        closeMainProject();
        const double t0 = threadSeconds();
        const auto w0 = clock::now();
        {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_file(name.constData()));
        }
        const double t1 = threadSeconds(), c1 = processSeconds();
        const auto w1 = clock::now();
        if (TZRF8ProjectFile::OpenAsMainProject(path) != 1)
            state.SkipWithError("open failed");
        const double t2 = threadSeconds(), c2 = processSeconds();
        const auto w2 = clock::now();
        rounds.parseCpu.push_back(t1 - t0);
        rounds.openCpu.push_back(t2 - t1);
        rounds.openAllCpu.push_back(c2 - c1);
        rounds.parseWall.push_back(std::chrono::duration<double>(w1 - w0).count());
        rounds.openWall.push_back(std::chrono::duration<double>(w2 - w1).count());
        if (t1 > t0) {
            rounds.ratio.push_back((t2 - t1) / (t1 - t0));
            rounds.allRatio.push_back((c2 - c1) / (t1 - t0));
        }
        if (w1 > w0)
            rounds.wallRatio.push_back(rounds.openWall.back() / rounds.parseWall.back());
        state.SetIterationTime(rounds.openWall.back());
    }
    rounds.load = loadNow();
    state.counters["open/parse"] = bench::Median(rounds.wallRatio);
}

// The peaks of the heap: pugixml's parse of the file, then the program's open of it, each
// from an empty main project, one round after the other.
struct TPeaks {
    std::vector<double> parse, open, kept;
    std::string load;
};
std::map<int, TPeaks> g_peaks;

void BM_OpenPeakMemory(benchmark::State &state)
{
    if (!bench::heap::Measured()) {
        state.SkipWithError("the heap is not counted in this build (AddressSanitizer)");
        return;
    }
    const QString path = projectPath(int(state.range(0)));
    const QByteArray name = QFile::encodeName(path);
    TPeaks &peaks = g_peaks[int(state.range(0))];
    for (auto _ : state) {
        closeMainProject();
        bench::heap::Start();
        {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_file(name.constData()));
        }
        peaks.parse.push_back(double(bench::heap::Stop()));
        closeMainProject();
        bench::heap::Start();
        if (TZRF8ProjectFile::OpenAsMainProject(path) != 1)
            state.SkipWithError("open failed");
        peaks.open.push_back(double(bench::heap::Stop()));
        peaks.kept.push_back(double(bench::heap::Kept()));
    }
    peaks.load = loadNow();
    const double parse = bench::Median(peaks.parse);
    state.counters["parse MB"] = parse / 1e6;
    state.counters["open MB"] = bench::Median(peaks.open) / 1e6;
    state.counters["open/parse"] = parse > 0 ? bench::Median(peaks.open) / parse : -1;
}

// The peak of the resident memory of a fresh program that starts as the program does and then
// parses or opens the file (bench_project --peak-rss parse|open FILE): what the machine gives,
// the allocator's arenas and pieces included, above its level after the start. Printed in bytes.
int64_t statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int peakRssChild(const char *what, const char *file)
{
    startLikeTheProgram();
    // The high-water mark starts again from what the start left resident.
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    const int64_t before = statusKiB("VmRSS");
    if (std::strcmp(what, "parse") == 0) {
        pugi::xml_document doc;
        if (!doc.load_file(file))
            return 1;
    } else if (TZRF8ProjectFile::OpenAsMainProject(QFile::decodeName(file)) != 1) {
        return 1;
    }
    const int64_t peak = statusKiB("VmHWM");
    if (before < 0 || peak < 0)
        return 1;
    std::printf("%lld\n", static_cast<long long>((peak - before) * 1024));
    return 0;
}

// Runs a fresh copy of this program that measures one peak; -1 when it failed.
double peakRssOf(const char *what, const QString &file)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak-rss"), QString::fromLatin1(what), file});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double bytes = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? bytes : -1;
}

std::map<int, TPeaks> g_rssPeaks;

void BM_OpenPeakResident(benchmark::State &state)
{
    const QString path = projectPath(int(state.range(0)));
    TPeaks &peaks = g_rssPeaks[int(state.range(0))];
    for (auto _ : state) {
        const double parse = peakRssOf("parse", path), open = peakRssOf("open", path);
        if (parse <= 0 || open <= 0) {
            state.SkipWithError("the measuring program failed");
            return;
        }
        peaks.parse.push_back(parse);
        peaks.open.push_back(open);
    }
    peaks.load = loadNow();
    state.counters["open/parse"] = bench::Median(peaks.open) / bench::Median(peaks.parse);
}

// The log an open leaves as its text is read when it is first used (its page, a save, a new
// record): the time of that read on its own, after an open. No goal: it is work of the open put
// off to when the installer wants the log, and not done when the log is never looked at.
struct TLogReads {
    std::vector<double> read;
    std::string load;
};
std::map<int, TLogReads> g_logReads;

void BM_LogFirstRead(benchmark::State &state)
{
    const QString path = projectPath(int(state.range(0)));
    TLogReads &reads = g_logReads[int(state.range(0))];
    for (auto _ : state) {
        state.PauseTiming();
        closeMainProject();
        if (TZRF8ProjectFile::OpenAsMainProject(path) != 1) {
            state.SkipWithError("open failed");
            return;
        }
        TZRF8MessageLogger *log = TZRF8ProjectFile::GetMainProject()->Log.get();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(log->Count());
        reads.read.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    reads.load = loadNow();
}

// pugixml's write of a document as an atomic write, as the program's save writes a project: to
// a temporary file beside the target, flushed to the disk, renamed over the target.
bool atomicWrite(const pugi::xml_document &doc, const QByteArray &path)
{
    const QByteArray temporary = path + ".new";
    if (!doc.save_file(temporary.constData(), "", pugi::format_raw))
        return false;
    const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed && ::rename(temporary.constData(), path.constData()) == 0;
}

void BM_PugixmlWrite(benchmark::State &state)
{
    pugi::xml_document doc;
    doc.load_file(QFile::encodeName(projectPath(int(state.range(0)))).constData());
    const QByteArray out = QFile::encodeName(tempDir().filePath(QStringLiteral("pugixml.k5c")));
    for (auto _ : state)
        if (!atomicWrite(doc, out))
            state.SkipWithError("write failed");
}

void BM_ProjectSave(benchmark::State &state)
{
    if (TZRF8ProjectFile::OpenAsMainProject(projectPath(int(state.range(0)))) != 1) {
        state.SkipWithError("open failed");
        return;
    }
    TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
    const QString out = tempDir().filePath(QStringLiteral("saved.k5c"));
    for (auto _ : state)
        if (p->SaveToFile(out) != 0)
            state.SkipWithError("save failed");
}

// pugixml's atomic write of the file's document and the program's save of the project opened
// from it, one after the other in each round, on the clock (both write a file and wait for the
// disk), so that both meet the same moment of a shared machine, as the open and the parse do.
struct TSavePairs {
    std::vector<double> ratio, save, write;
    std::string load;
};
std::map<int, TSavePairs> g_savePairs;

void BM_SaveAgainstWrite(benchmark::State &state)
{
    const QString path = projectPath(int(state.range(0)));
    if (TZRF8ProjectFile::OpenAsMainProject(path) != 1) {
        state.SkipWithError("open failed");
        return;
    }
    TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
    pugi::xml_document doc;
    doc.load_file(QFile::encodeName(path).constData());
    const QByteArray written = QFile::encodeName(tempDir().filePath(QStringLiteral("pugixml.k5c")));
    const QString saved = tempDir().filePath(QStringLiteral("saved.k5c"));
    TSavePairs &pairs = g_savePairs[int(state.range(0))];
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = clock::now();
        if (!atomicWrite(doc, written))
            state.SkipWithError("write failed");
        const auto t1 = clock::now();
        if (p->SaveToFile(saved) != 0)
            state.SkipWithError("save failed");
        const auto t2 = clock::now();
        const double write = std::chrono::duration<double>(t1 - t0).count();
        const double save = std::chrono::duration<double>(t2 - t1).count();
        pairs.write.push_back(write);
        pairs.save.push_back(save);
        if (write > 0)
            pairs.ratio.push_back(save / write);
        state.SetIterationTime(save);
    }
    pairs.load = loadNow();
    state.counters["save/write"] = bench::Median(pairs.ratio);
}

// Prints the verdicts at the end: each measure beside its floor from the same run.
class TRatioReporter : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &) override
    {
        const int cores = coresAllowed();
        const auto verdict = [](double r, double goal) { return r <= goal ? "met" : "MISSED"; };
        for (int n : {1000, 10000}) {
            const std::string s = "/" + std::to_string(n);
            if (const auto p = g_paired.find(n); p != g_paired.end() && !p->second.ratio.empty()) {
                const TPairedRounds &r = p->second;
                const double ratio = bench::Median(r.wallRatio);
                std::printf(
                    "%6d devices: open %.1f ms / parse %.1f ms on the clock, the wait = %.2f (goal <= 3 on 2 "
                    "cores; %d cores here): %s; in processor time the measuring thread's %.1f / %.1f ms = %.2f, "
                    "all threads' %.1f ms = %.2f x the parse; %zu rounds, %s\n",
                    n, bench::Median(r.openWall) * 1e3, bench::Median(r.parseWall) * 1e3, ratio, cores,
                    cores == 2 ? verdict(ratio, 3) : "no verdict, not pinned to 2 cores",
                    bench::Median(r.openCpu) * 1e3, bench::Median(r.parseCpu) * 1e3, bench::Median(r.ratio),
                    bench::Median(r.openAllCpu) * 1e3, bench::Median(r.allRatio), r.wallRatio.size(), r.load.c_str());
            }
            if (const auto p = g_peaks.find(n); p != g_peaks.end() && !p->second.open.empty()) {
                const TPeaks &m = p->second;
                const double open = bench::Median(m.open), parse = bench::Median(m.parse);
                const double ratio = parse > 0 ? open / parse : -1;
                std::printf(
                    "%6d devices: open's heap peak %.1f MB / parse's %.1f MB = %.2f (goal <= 1.5): %s; the open "
                    "keeps %.1f MB; %s\n",
                    n, open / 1e6, parse / 1e6, ratio, verdict(ratio, 1.5), bench::Median(m.kept) / 1e6,
                    m.load.c_str());
            }
            if (const auto p = g_rssPeaks.find(n); p != g_rssPeaks.end() && !p->second.open.empty()) {
                const TPeaks &m = p->second;
                const double open = bench::Median(m.open), parse = bench::Median(m.parse);
                const double ratio = parse > 0 ? open / parse : -1;
                std::printf(
                    "%6d devices: a fresh program's resident peak, open %.1f MB / parse %.1f MB = %.2f (goal <= "
                    "1.5; %d cores): %s; %s\n",
                    n, open / 1e6, parse / 1e6, ratio, cores, verdict(ratio, 1.5), m.load.c_str());
            }
            if (const auto p = g_logReads.find(n); p != g_logReads.end() && !p->second.read.empty())
                std::printf("%6d devices: the log's first read after the open (its page, a save or a new record), "
                            "not part of the open: %.1f ms, the median of %zu rounds; %s\n",
                            n, bench::Median(p->second.read) * 1e3, p->second.read.size(), p->second.load.c_str());
            if (const auto p = g_savePairs.find(n); p != g_savePairs.end() && !p->second.ratio.empty()) {
                const TSavePairs &r = p->second;
                const double ratio = bench::Median(r.ratio);
                std::printf("%6d devices: save %.1f ms / write %.1f ms = %.2f, the median of %zu paired rounds "
                            "(goal <= 3): %s; %s\n",
                            n, bench::Median(r.save) * 1e3, bench::Median(r.write) * 1e3, ratio, r.ratio.size(),
                            verdict(ratio, 3), r.load.c_str());
            }
        }
    }
};

} // namespace

// The saves run first: a thousand opens and closes before them leave the allocator's heap in
// pieces, and a save after them measures that more than the save (no session of the program
// opens projects by the thousand).
BENCHMARK(BM_PugixmlWrite)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->MinTime(bench::MinTime(3.0))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->MinTime(bench::MinTime(3.0))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAgainstWrite)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->MinTime(bench::MinTime(3.0))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->MinTime(bench::MinTime(3.0))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectOpen)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->MinTime(bench::MinTime(3.0))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAgainstParse)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->MinTime(bench::MinTime(3.0))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPeakMemory)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->Iterations(bench::Count(5))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPeakResident)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->Iterations(bench::Count(3))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogFirstRead)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(10000))
    ->Iterations(bench::Count(10))
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--peak-rss") == 0)
        return peakRssChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    tempDir();
    std::signal(SIGINT, removeTempDirOnSignal);
    std::signal(SIGTERM, removeTempDirOnSignal);
    startLikeTheProgram();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    TZRF8ProjectFile::FreeMainProject();
    benchmark::Shutdown();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    removeTempDir();
    return 0;
}
