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
// should stay within three.
#include "app/AppStart.h"
#include "project/ProjectFile.h"
#include "project/ElementXml.h"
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

// One ID per device: the entries of the catalogue in turn, each with a serial in the bits its
// mask leaves free.
std::vector<std::pair<int32_t, uint32_t>> deviceIds(int count)
{
    std::vector<const TZRF8InitElement *> entries;
    for (const TZRF8InitElement *e = TZRF8InitElement::FirstInitElement(); e; e = e->Dalsi)
        if (!e->IsFallback() && e->IDMask != 0)
            entries.push_back(e);
    std::vector<std::pair<int32_t, uint32_t>> ids;
    QSet<int32_t> used;
    for (int serial = 1; int(ids.size()) < count && serial < 0x10000; ++serial) {
        for (const TZRF8InitElement *e : entries) {
            if (int(ids.size()) >= count)
                break;
            const int32_t free = ~e->IDMask & 0xFFFFFF;
            // Spread the serial over the free bits above the copy slots of the device.
            const int32_t id = (e->IDbits & e->IDMask & 0xFFFFFF) | ((serial << 8) & free);
            if (((serial << 8) & free) == 0 || used.contains(id))
                continue;
            used.insert(id);
            ids.push_back({id, e->TempVarVerBuild()});
        }
    }
    return ids;
}

QString makeProject(int devices)
{
    const QString path = tempDir().filePath(QStringLiteral("project-%1.k5c").arg(devices));
    TZRF8ProjectFile p;
    p.Elements->AddOnEnd = true;
    p.Config.ProjName = QStringLiteral("Benchmark %1").arg(devices);
    p.Config.DefPass = QStringLiteral("default");
    for (int s = 1; s <= 8; ++s)
        for (int f = 1; f <= 4; ++f)
            for (int r = 1; r <= 8; ++r)
                p.AddPlaceElement(uint32_t(s << 16 | f << 8 | r), QStringLiteral("Room %1/%2/%3").arg(s).arg(f).arg(r));
    int made = 0;
    for (const auto &[id, word] : deviceIds(devices)) {
        std::unique_ptr<TZRF8Element> owned = TZRF8InitElement::NewElement(id, word);
        if (!owned)
            continue;
        TZRF8Element *e = p.Elements->Add(std::move(owned), false);
        e->ArrayIdent = ElementList::Real;
        for (int m = 0; m <= 8; ++m) {
            TZRF8Mem *mem = e->GetMemP(m);
            if (!mem || mem->Mem.empty())
                continue;
            if (m != MemID::Base && m != MemID::Tx && m != MemID::OBJName)
                for (size_t b = 0; b < mem->Mem.size(); ++b)
                    mem->Mem[b] = uint8_t(b * 7 + made);
            mem->State = MemState::Read;
            mem->ReadDate = 46000.5 + made;
        }
        e->NastavNazev(-1, QStringLiteral("Device %1").arg(made));
        for (int32_t i = 0; i < e->ObjNum; ++i)
            e->NastavNazev(i, QStringLiteral("Channel %1").arg(i + 1));
        e->Heslo = QStringLiteral("pass%1").arg(made % 97);
        if (TZRF8Object *o = e->Objects) {
            o->SetSubChannel(0, 3, QStringLiteral("Sub one"));
            o->SetSubChannel(1, 0x1234, QStringLiteral("Sub two"));
        }
        e->COLLECTIONSet(-1, 0x10000 + made, QStringLiteral("Collection"));
        ++made;
    }
    for (int i = 0; i < 10 * made; ++i) {
        std::unique_ptr<TZRF8Message> m(NewZRF8Message(uint32_t(i)));
        m->RAWData = "08010012345628000500C4";
        p.Log->AddMessage(std::move(m));
    }
    if (made != devices || p.SaveToFile(path) != 0)
        std::fprintf(stderr, "project of %d devices not made (%d)\n", devices, made);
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

// Collects the mean time of every run and prints the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (!r.error_occurred && r.iterations > 0)
                times_[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (int n : {1000, 10000}) {
            const std::string s = "/" + std::to_string(n);
            auto ratio = [&](const char *a, const char *b) {
                const auto x = times_.find(a + s), y = times_.find(b + s);
                return x != times_.end() && y != times_.end() && y->second > 0 ? x->second / y->second : -1.0;
            };
            const double open = ratio("BM_ProjectOpen", "BM_PugixmlParse");
            const double save = ratio("BM_ProjectSave", "BM_PugixmlWrite");
            if (open >= 0 || save >= 0)
                std::printf("%6d devices: open / parse = %.2f, save / write = %.2f\n", n, open, save);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

BENCHMARK(BM_PugixmlParse)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectOpen)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlWrite)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);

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
