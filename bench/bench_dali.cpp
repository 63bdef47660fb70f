// DALI models on the window's 200 ms tick: the controller model analysing and compacting a full
// memory-6 image (all four tables, 176 bytes) of a catalogue DALI dimmer made by the program's
// factory, and the names of all 65,536 forward frames as the command log and lamp tree ask for them.
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "devices/dali/DaliAC.h"
#include "devices/dali/DaliTexts.h"
#include "model/Element.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TZRF8Element> &Dimmer()
{
    static std::unique_ptr<TZRF8Element> e;
    return e;
}

// All four tables: 16 groups, 40 gear with the last 8 empty, a third table of 12 entries with 4
// empty ones and a fourth of 4 entries with 2 empty: the optimisation has work in every table.
TBytes FullImage()
{
    TBytes b(176, 0);
    auto table = [&](int32_t dir, int32_t start, int32_t count, int32_t used, uint16_t value) {
        b[size_t(dir)] = uint8_t(start);
        b[size_t(dir) + 1] = uint8_t(count - 1);
        for (int32_t i = 0; i < used; ++i) {
            b[size_t(start + 2 * i)] = uint8_t(value + i);
            b[size_t(start + 2 * i + 1)] = uint8_t(i & 1);
        }
    };
    table(DaliMem6::GC, 16, 16, 16, 0xA0);
    table(DaliMem6::CGC, 48, 40, 32, 0x80);
    table(DaliMem6::XX, 128, 12, 8, 0x21);
    table(DaliMem6::YY, 152, 4, 2, 0x31);
    return b;
}

void BM_AnalyseMem6(benchmark::State &state)
{
    TZRF8Element *e = Dimmer().get();
    e->MemType6.Mem = FullImage();
    e->MemType6.Length = 176;
    TDALIAC ac(e);
    for (auto _ : state)
        benchmark::DoNotOptimize(ac.AnalyseMem6());
}

void BM_OptimalizationMem6(benchmark::State &state)
{
    TZRF8Element *e = Dimmer().get();
    const TBytes image = FullImage();
    TDALIAC ac(e);
    for (auto _ : state) {
        e->MemType6.Mem = image;
        e->MemType6.State = MemState::Changed;
        benchmark::DoNotOptimize(ac.OptimalizationMem6(false));
    }
}

void BM_DaliCmdToStrAllFrames(benchmark::State &state)
{
    QString text;
    for (auto _ : state)
        for (uint32_t f = 0; f < 0x10000; ++f)
            benchmark::DoNotOptimize(DaliCmdToStr(text, 0, f));
}

} // namespace

BENCHMARK(BM_AnalyseMem6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OptimalizationMem6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DaliCmdToStrAllFrames)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    Dimmer() = TZRF8InitElement::NewElement(0x3A1234, 0x00010500);
    if (!Dimmer() || !TDALIAC::HasDaliACObj(std::make_unique<TDALIAC>(Dimmer().get()).get())) {
        std::fprintf(stderr, "the catalogue's DALI dimmer with controller could not be made\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    Dimmer().reset();
    benchmark::Shutdown();
    return 0;
}
