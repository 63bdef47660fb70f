// Opening and saving a large project through the road the program takes, against the floor
// pugixml alone needs to parse and to write the same file.
//
// The set-up is the program's own start: the language file lang/EN.lng, the radio key file
// (the test fixture's made-up keys), the device catalogue with its built-in table and files,
// the element factory and the project-file reader, and the main project. The projects hold
// real catalogue devices of every kind the catalogue knows, with names, passwords, read
// memories, sub-channels, extra values and a message log.
//
// After the runs the ratios open ÷ parse and save ÷ write are printed per project size; both
// should stay within three. The open's comes from rounds that parse and open the same file one
// after the other (medians of each).
#include "app/AppStart.h"
#include "bench/BenchMedians.h"
#include "bench/ProjectMaker.h"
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
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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
    bench::makeProject(path, devices);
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
        // Closing the project that was open is not part of opening the next one.
        state.PauseTiming();
        TZRF8ProjectFile::FreeMainProject();
        TZRF8ProjectFile::InitMainProject();
        state.ResumeTiming();
        if (TZRF8ProjectFile::OpenAsMainProject(path) != 1)
            state.SkipWithError("open failed");
    }
}

// A parse and an open of the same file, one after the other in each round, so both meet the
// same load of the machine; the ratio of their medians is the one reported. (On a shared
// machine the separate runs above can meet a different load each and give a ratio that says
// more about the neighbours than about the program.) One ratio per repetition; the verdict
// reads their median.
std::map<int, std::vector<double>> g_openOverParse;

void BM_OpenAgainstParse(benchmark::State &state)
{
    const QString path = projectPath(int(state.range(0)));
    const QByteArray name = QFile::encodeName(path);
    std::vector<double> parse, open;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        TZRF8ProjectFile::FreeMainProject();
        TZRF8ProjectFile::InitMainProject();
        const auto a = clock::now();
        {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_file(name.constData()));
        }
        const auto b = clock::now();
        if (TZRF8ProjectFile::OpenAsMainProject(path) != 1)
            state.SkipWithError("open failed");
        const auto c = clock::now();
        parse.push_back(std::chrono::duration<double>(b - a).count());
        open.push_back(std::chrono::duration<double>(c - b).count());
        state.SetIterationTime(open.back());
    }
    if (!parse.empty() && bench::Median(parse) > 0) {
        const double ratio = bench::Median(open) / bench::Median(parse);
        g_openOverParse[int(state.range(0))].push_back(ratio);
        state.counters["open/parse"] = ratio;
    }
}

void BM_PugixmlWrite(benchmark::State &state)
{
    pugi::xml_document doc;
    doc.load_file(QFile::encodeName(projectPath(int(state.range(0)))).constData());
    const QByteArray out = QFile::encodeName(tempDir().filePath(QStringLiteral("pugixml.k5c")));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.save_file(out.constData(), "", pugi::format_raw));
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

// Collects the time of every run (the median of its repetitions) and prints the ratios at the end.
class TRatioReporter : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &times) override
    {
        for (int n : {1000, 10000}) {
            const std::string s = "/" + std::to_string(n);
            auto ratio = [&](const char *a, const char *b) {
                const double x = times.Time(a + s), y = times.Time(b + s);
                return x >= 0 && y > 0 ? x / y : -1.0;
            };
            // The open from the rounds of a parse and an open; the separate runs when those
            // rounds were not run.
            const auto paired = g_openOverParse.find(n);
            const double open = paired != g_openOverParse.end() ? bench::Median(paired->second)
                                                                : ratio("BM_ProjectOpen", "BM_PugixmlParse");
            const double save = ratio("BM_ProjectSave", "BM_PugixmlWrite");
            // Each ratio is judged against its goal of three; one that did not run says so.
            auto verdict = [](double r) { return r < 0 ? "not run" : r < 3 ? "met" : "MISSED"; };
            if (open >= 0 || save >= 0)
                std::printf("%6d devices: open / parse = %.2f (target < 3): %s, save / write = %.2f (target < 3): %s\n",
                            n, open, verdict(open), save, verdict(save));
        }
    }
};

} // namespace

// The saves run first: a thousand opens and closes before them leave the allocator's heap in
// pieces, and a save after them measures that more than the save (no session of the program
// opens projects by the thousand).
BENCHMARK(BM_PugixmlWrite)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectOpen)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAgainstParse)->Arg(1000)->Arg(10000)->MinTime(3.0)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
