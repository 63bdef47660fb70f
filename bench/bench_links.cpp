// The links tab's fills on the program's road: devices made by the element factory from the
// real catalogue, the English language file, and the tab itself (an offscreen window) filling
// its grid. Forward: a relay module whose 512-byte link table is full (32 records of 32
// different button channels). Back: a button channel obeyed by 500 relay modules. Each should
// take well under 50 ms.
//
// The back fill at scale: generated projects of 1,000, 3,000 and 10,000 catalogue devices
// (bench/ProjectMaker.h: places, groups, link tables with records in every state), the left
// tree's selection a branch holding an eighth of the project's channels. Its floor, measured in
// the same run: one walk over every link record of the project reading the transmitter it
// obeys, the least a fill that keeps no index between fills must do. Goal: the branch's back
// fill at 10,000 devices within 100 ms, and from 1,000 to 10,000 devices at most 30 times
// (about linear: within three times of ten).
#include "app/AppStart.h"
#include "bench/BenchMedians.h"
#include "bench/ProjectMaker.h"
#include "links/LinkAnalysis.h"
#include "project/ProjectFile.h"
#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "links/ui/LinksTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kRelayBase = 0x201000, kButtonBase = 0xBF1000;

TZRF8Element *Add(TZRF8Elements &list, int32_t id)
{
    std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, 0);
    if (!e)
        return nullptr;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->CMDIMode = CMDIModes::Normal;
    if (e->ObjNum == 0) {
        e->IDNum = e->ObjNum = 2;
        e->CheckObjectCount(true, true, false);
    }
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        o->ID = o->ComputeID();
    return list.Add(std::move(e), false);
}

// A link table (slotCount slots) whose first records name the given transmitter IDs.
void SetTable(TZRF8Element *e, int slotCount, const std::vector<int32_t> &ids)
{
    e->MemTx.MemType = 7;
    e->MemTx.Mem.assign(size_t(slotCount) * 16, 0xFF);
    e->MemTx.Length = slotCount * 16;
    for (size_t i = 0; i < ids.size() && int(i) < slotCount; ++i) {
        uint8_t *s = e->MemTx.Mem.data() + i * 16;
        s[0] = uint8_t(ids[i] >> 16);
        s[1] = uint8_t(ids[i] >> 8);
        s[2] = uint8_t(ids[i]);
        s[3] = 0x81;
        s[4] = s[5] = s[6] = 0;
        s[7] = 0x03;
        s[8] = i % 2 ? 5 : 0; // plain links and priorities
        for (int k = 9; k < 16; ++k)
            s[k] = 0;
    }
    e->UpdateTxRecMem(-2, 0x4700);
}

struct TWorld {
    TZRF8Elements list;
    TZRF8Element *fullRelay = nullptr;
    TZRF8Element *popularButton = nullptr;
    std::unique_ptr<TLinksTab> tab;
    // The selections of the window's left and right trees.
    TEIOClass *left = nullptr;
    TEIOClass *right = nullptr;

    TWorld()
    {
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_SOURCE_DIR "/lang"));
        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        SetProjectElements(&list);
        std::vector<int32_t> buttons;
        for (int i = 0; i < 32; ++i) {
            TZRF8Element *b = Add(list, kButtonBase + 0x10 * i);
            if (i == 0)
                popularButton = b;
            buttons.push_back(b ? b->ID : kButtonBase + 0x10 * i);
        }
        fullRelay = Add(list, kRelayBase);
        SetTable(fullRelay, 32, buttons);
        for (int i = 1; i <= 500; ++i)
            if (TZRF8Element *r = Add(list, kRelayBase + 0x10 * i))
                SetTable(r, 8, {popularButton->ID, kButtonBase + 0x10 * (1 + i % 31)});
        tab = std::make_unique<TLinksTab>();
        tab->TreeSelection = [this](int tree) { return tree == 1 ? left : tree == 2 ? right : nullptr; };
        tab->resize(1000, 600);
        tab->LngApplyTexts();
        tab->show();
    }
    ~TWorld()
    {
        tab.reset();
        SetProjectElements(nullptr);
    }
};

// Made at the first use and freed by main() while the application object still lives (its
// widgets may not outlive it).
std::unique_ptr<TWorld> g_world;

TWorld &World()
{
    if (!g_world)
        g_world = std::make_unique<TWorld>();
    SetProjectElements(&g_world->list);
    return *g_world;
}

// A generated project of that many devices as the project's list, and a branch of the left
// tree holding the channels of its first eighth of devices.
struct TScaleWorld {
    TZRF8ProjectFile project;
    TLinksGroupNode branch;
    int records = 0;
};

std::map<int, std::unique_ptr<TScaleWorld>> g_scale;

TScaleWorld &ScaleWorld(int devices)
{
    World(); // the catalogue, the factory and the language
    std::unique_ptr<TScaleWorld> &w = g_scale[devices];
    if (!w) {
        w = std::make_unique<TScaleWorld>();
        if (bench::fillProject(w->project, devices, bench::realProject()) != devices)
            std::abort();
        int d = 0;
        for (TZRF8Element *e : *w->project.Elements) {
            if (d++ < devices / 8)
                for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                    w->branch.Objects.push_back(o);
            for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
                ++w->records;
        }
    }
    SetProjectElements(w->project.Elements.get());
    return *w;
}

// The floor: one walk over every record of the project, reading the transmitter it obeys.
void BM_WalkLinkRecords(benchmark::State &state)
{
    TScaleWorld &w = ScaleWorld(int(state.range(0)));
    for (auto _ : state) {
        int32_t sum = 0;
        for (TZRF8Element *e : *w.project.Elements)
            for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
                sum += r->GetID();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["records"] = w.records;
    SetProjectElements(&World().list);
}

void BM_LinksBackBranchOfAnEighth(benchmark::State &state)
{
    TScaleWorld &w = ScaleWorld(int(state.range(0)));
    TWorld &tab = *g_world;
    tab.tab->SetDirection(true);
    for (auto _ : state) {
        tab.left = &w.branch;
        tab.tab->RefreshAll();
        benchmark::DoNotOptimize(tab.tab->BackGrid()->model()->rowCount());
    }
    state.counters["channels"] = double(w.branch.Objects.size());
    state.counters["rows"] = double(tab.tab->BackFill().Rows.size());
    tab.left = nullptr;
    tab.tab->SetDirection(false);
    SetProjectElements(&tab.list);
}

// Prints the back fill of the branch beside its floor and the verdicts.
class TTargetReporter : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &times) override
    {
        for (int n : {1000, 3000, 10000}) {
            const std::string s = "/" + std::to_string(n);
            const double fill = times.CpuTime("BM_LinksBackBranchOfAnEighth" + s);
            const double walk = times.CpuTime("BM_WalkLinkRecords" + s);
            if (fill >= 0 && walk > 0)
                std::printf("%6d devices: back fill of a branch of an eighth %.2f ms, floor (a walk over every link "
                            "record) %.3f ms, %.1f x the floor\n",
                            n, fill, walk, fill / walk);
        }
        const double small = times.CpuTime("BM_LinksBackBranchOfAnEighth/1000");
        const double big = times.CpuTime("BM_LinksBackBranchOfAnEighth/10000");
        if (small > 0 && big >= 0)
            std::printf("back fill at 10,000 devices %.2f ms (target <= 100 ms), %.1f x the fill at 1,000 (target <= "
                        "30): %s\n",
                        big, big / small, big <= 100 && big / small <= 30 ? "met" : "MISSED");
        // The tab's two fills of the small world, each against its 50 ms.
        const std::pair<const char *, const char *> fills[] = {
            {"BM_LinksForwardFullTable", "links of a relay module with a full link table"},
            {"BM_LinksBackSenderOf500", "receivers of a button channel obeyed by 500 relay modules"}};
        for (const auto &[name, what] : fills) {
            const double ms = times.Time(name);
            if (ms >= 0)
                std::printf("%s: %.1f ms (target < 50 ms): %s\n", what, ms, ms < 50 ? "met" : "MISSED");
        }
    }
};

void BM_LinksForwardFullTable(benchmark::State &state)
{
    TWorld &w = World();
    w.tab->SetDirection(false);
    for (auto _ : state) {
        w.right = w.fullRelay; // chosen in the right tree: the window refills the tab
        w.tab->RefreshAll();
        benchmark::DoNotOptimize(w.tab->Grid()->model()->rowCount());
    }
    state.counters["rows"] = double(w.tab->ForwardFill().Rows.size());
}
BENCHMARK(BM_LinksForwardFullTable)->Unit(benchmark::kMillisecond);

void BM_LinksBackSenderOf500(benchmark::State &state)
{
    TWorld &w = World();
    w.tab->SetDirection(true);
    for (auto _ : state) {
        w.left = w.popularButton; // chosen in the left tree
        w.tab->RefreshAll();
        benchmark::DoNotOptimize(w.tab->BackGrid()->model()->rowCount());
    }
    state.counters["rows"] = double(w.tab->BackFill().Rows.size());
    w.tab->SetDirection(false);
}
BENCHMARK(BM_LinksBackSenderOf500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkLinkRecords)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(3000))
    ->Arg(bench::Size(10000))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinksBackBranchOfAnEighth)
    ->Arg(bench::Size(1000))
    ->Arg(bench::Size(3000))
    ->Arg(bench::Size(10000))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetProjectElements(nullptr);
    g_scale.clear();
    g_world.reset();
    benchmark::Shutdown();
    return 0;
}
