// The device trees on the road the program takes: the program's start (lang/EN.lng, the device
// catalogue with its built-in table, the element factory, the main project), a project of
// 1,000 real catalogue devices with names and places in a building of sections, floors and
// rooms, and the four trees of the main window (TDeviceTrees) with the project tree's item
// model and its info columns.
//
// Measured: a refresh with nothing changed (it must touch no row), one changed device (it must
// touch that device's rows only), a full rebuild, and a quick search over every node. The rows
// signalled to the model are reported as the counter "rows".
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "project/ProjectFile.h"
#include "trees/DeviceTrees.h"
#include "trees/TreeModel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

struct TWorld {
    TDeviceTrees trees;
    std::unique_ptr<TTreeModel> model;
    int channels = 0;
    std::vector<TZRF8Element *> devices;
};

TWorld &World()
{
    static TWorld *w = [] {
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
        LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()});
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        InstallProjectFileReader();
        TZRF8ProjectFile::InitMainProject();
        TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
        for (int s = 1; s <= 4; ++s) {
            p->AddPlaceElement(uint32_t(s) << 16, QStringLiteral("Building %1").arg(s));
            for (int f = 1; f <= 5; ++f)
                p->AddPlaceElement((uint32_t(s) << 16) | (uint32_t(f) << 8), QStringLiteral("Floor %1").arg(f));
        }
        auto *world = new TWorld;
        // Relay modules with 8 outputs, and every tenth device a wall switch: about seven and a
        // half thousand channels.
        const int32_t blocks[] = {0x220000, 0x210000, 0x220000, 0x210000, 0x220000,
                                  0x210000, 0x220000, 0x210000, 0x220000, 0xBF0000};
        std::vector<std::unique_ptr<TZRF8Element>> made;
        for (int i = 0; int(made.size()) < 1000; ++i) {
            const int32_t id = blocks[i % 10] | ((i + 1) << 4);
            std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, 0x000401);
            if (!e)
                continue;
            e->ArrayIdent = ElementList::Real;
            e->Platny = true;
            made.push_back(std::move(e));
        }
        p->Elements->AddBatch(std::move(made));
        int n = 0;
        for (TZRF8Element *e : *p->Elements) {
            e->NastavNazev(-1, QStringLiteral("Device %1 kitchen").arg(n));
            TZRF8Place place;
            place.Enabled = true;
            place.Section = 1 + n % 4;
            place.Floor = 1 + (n / 4) % 5;
            place.Room = 1 + (n / 20) % 12;
            e->NastavUmisteni(-1, place);
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
                e->NastavUmisteni(o->Index, place);
                ++world->channels;
            }
            e->ZmenaZobrazeni = true;
            world->devices.push_back(e);
            ++n;
        }
        world->trees.ProjectTreeSetup.SetByHexMask(0x01110020); // building/floor/room, device, channels
        world->model = std::make_unique<TTreeModel>(world->trees.ProjectTreeSetup);
        world->model->SetInfoColumns(true);
        world->trees.ViewModeSet(ViewModes::Info, 0);
        world->trees.ViewRefresh();
        std::printf("%zu devices, %d channels\n", world->devices.size(), world->channels);
        return world;
    }();
    return *w;
}

void BM_RefreshNothingChanged(benchmark::State &state)
{
    TWorld &w = World();
    TZRF8TreeSetup &s = w.trees.ProjectTreeSetup;
    w.model->touchedRows = 0;
    for (auto _ : state)
        w.trees.TreeRefresh(s, w.trees.FirstElement());
    state.counters["rows"] = double(w.model->touchedRows + s.LastStats.inserted + s.LastStats.removed);
}

void BM_RefreshOneChangedDevice(benchmark::State &state)
{
    TWorld &w = World();
    TZRF8TreeSetup &s = w.trees.ProjectTreeSetup;
    TZRF8Element *e = w.devices[500];
    int flip = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e->NastavNazev(-1, QStringLiteral("Device 500 %1").arg(flip++ & 1 ? "attic" : "cellar"));
        e->ZmenaZobrazeni = true;
        w.model->touchedRows = 0;
        state.ResumeTiming();
        w.trees.TreeRefresh(s, w.trees.FirstElement());
        state.PauseTiming();
        e->ZmenaZobrazeni = false;
        rows = w.model->touchedRows + s.LastStats.inserted + s.LastStats.removed;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_FullRebuild(benchmark::State &state)
{
    TWorld &w = World();
    TZRF8TreeSetup &s = w.trees.ProjectTreeSetup;
    for (auto _ : state) {
        s.ClearTreeBeforeRefresh = true;
        w.trees.TreeRefresh(s, w.trees.FirstElement());
    }
    state.counters["nodes"] = double(s.NodesInOrder().size());
}

void BM_QuickSearch(benchmark::State &state)
{
    TWorld &w = World();
    w.trees.Search.Open(w.trees.ProjectTreeSetup);
    int flip = 0;
    for (auto _ : state) {
        w.trees.Search.Filter(flip++ & 1 ? QStringLiteral("device 77 kitchen") : QStringLiteral("\"channel 3\" 22"));
        benchmark::DoNotOptimize(w.trees.Search.results.size());
    }
    state.counters["entries"] = double(w.trees.Search.all.size());
}

} // namespace

BENCHMARK(BM_RefreshNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshOneChangedDevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearch)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    World();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
