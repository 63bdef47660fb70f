// The links tab's fills on the program's road: devices made by the element factory from the
// real catalogue, the English language file, and the tab itself (an offscreen window) filling
// its grid. Forward: a relay module whose 512-byte link table is full (32 records of 32
// different button channels). Back: a button channel obeyed by 500 relay modules. Each should
// take well under 50 ms.
#include "app/AppStart.h"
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

#include <memory>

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
    return *g_world;
}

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_world.reset();
    benchmark::Shutdown();
    return 0;
}
