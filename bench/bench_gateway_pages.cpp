// The gateway window's day-plan page on the program's road: the catalogue's gateway, the installed
// English language file and register maps, the window's model and the page (an offscreen widget)
// over it. The lighting application is widened to 32 plans of 19 stamps a day (the most a day
// shows in the editor) with a send period each, the plans filled with distinct stamps. Measured:
// one refresh of the grid in which every stamp cell changed (the plans alternate between two sets
// of stamps, as after a read of another gateway), with the columns sized again; it has to fit in
// one tick of the window's 100 ms state timer.
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "devices/gateways/ip/GwLightPages.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwDayPlanPage.h"
#include "bench/BenchTiny.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

constexpr int32_t kPlans = 32;
constexpr int32_t kStamps = 19;

struct TBench {
    std::unique_ptr<TZRF8Element> gateway;
    std::unique_ptr<TPCBSetupModel> model;
    std::unique_ptr<TGwDayPlanPage> page;
};

TBench &Bench()
{
    static TBench b;
    return b;
}

// Plan p's block: 19 stamps a day from 00:00 in steps of 75 min (shifted by the set), values
// running through levels, 100 %, automatic.
std::vector<uint16_t> PlanWords(int32_t p, int32_t set)
{
    std::vector<uint16_t> w(size_t(4 * kStamps), 0);
    for (int32_t d = 0; d < 2; ++d)
        for (int32_t i = 0; i < kStamps; ++i) {
            const int32_t minutes = i == 0 ? 0 : i * 75 + set * 5 + p % 7;
            w[size_t(d * kStamps + i)] = uint16_t(minutes * 12 + (set ? 1 : 0) * (i > 0 ? 1 : 0));
            w[size_t(2 * kStamps + d * kStamps + i)] = uint16_t((i * 23 + p + set * 3) % 202);
        }
    return w;
}

void BM_DayPlanGridRefresh(benchmark::State &state)
{
    TBench &b = Bench();
    TTRIPElement *first = b.model->Grids.OtherRows().First;
    int32_t set = 0;
    int64_t cells = 0;
    for (auto _ : state) {
        set ^= 1;
        for (int32_t p = 0; p < kPlans; ++p)
            GwRowOfIndex(first, 13, p)->MBConfigArray = PlanWords(p, set);
        const auto t0 = std::chrono::steady_clock::now();
        b.page->Refresh();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cells += b.page->GridModel()->LastWrites();
    }
    state.counters["cells_changed"] = double(cells) / double(state.iterations());
    state.counters["tick_ms"] = 100;
}

} // namespace

BENCHMARK(BM_DayPlanGridRefresh)
    ->UseManualTime()
    ->Iterations(bench::Count(40))
    ->Repetitions(static_cast<int>(bench::Count(3)))
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The program's installed data: its catalogue, language file and gateway maps.
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    auto doc = std::make_unique<pugi::xml_document>();
    doc->load_file(FENDRAL_BIN_DIR "/EN.lng");
    LngSetDocument(std::move(doc));
    TBench &b = Bench();
    b.gateway = TZRF8InitElement::NewElement(0xE00040, 0);
    if (!b.gateway) {
        std::fprintf(stderr, "the catalogue's gateway could not be made\n");
        return 1;
    }
    b.model = std::make_unique<TPCBSetupModel>(*b.gateway, nullptr);
    TPCBSetupModel &m = *b.model;
    m.FormShow();
    m.SetGwAppVariant(8, 13);
    if (!m.MapFits()) {
        std::fprintf(stderr, "the lighting application's map was not found\n");
        return 1;
    }
    // The widened application: the plans from 100 on, their periods after them.
    TK5TRIPMBECfg &plans = m.Map.MBObj(13);
    plans.Count = kPlans;
    plans.ConfigOffset = 100;
    plans.ConfigStep = 4 * kStamps;
    plans.DataOffset = 4000;
    plans.DataStep = 2;
    TK5TRIPMBECfg &periods = m.Map.MBObj(15);
    periods.Count = kPlans;
    periods.ConfigOffset = 100 + kPlans * 4 * kStamps;
    for (int32_t p = 0; p < kPlans; ++p) {
        const std::vector<uint16_t> w = PlanWords(p, 0);
        for (size_t i = 0; i < w.size(); ++i)
            m.ModbusTemp[plans.ConfigOffset + p * plans.ConfigStep + int32_t(i)] = w[i];
        m.ModbusTemp.SetImageLong(periods.ConfigOffset + 2 * p, uint32_t(60000 + 500 * p));
    }
    BuildDayPlanRows(m.Grids.OtherRows().First, m.Map, m.ModbusTemp);
    b.page = std::make_unique<TGwDayPlanPage>(m);
    b.page->resize(1200, 500);
    b.page->show();
    QApplication::processEvents();
    benchmark::RunSpecifiedBenchmarks();
    b.page.reset();
    b.model.reset();
    b.gateway.reset();
    benchmark::Shutdown();
    return 0;
}
