// Opening the second-generation light sensor's setup window on the program's road: the
// catalogue's sensor with four regulators and a DALI controller made by the program's factory,
// read as the fixture building's "Hall" is (regulators 1 and 2 in use, the others present), the
// English language file, the window made, every page prepared and refreshed in the showing's
// order, shown offscreen and laid out. Target: under 150 ms per opening.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "model/Element.h"
#include "model/Object.h"

#include "BenchMedians.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {

constexpr int32_t kSensor = 0x9E0030;

std::unique_ptr<TZRF8Element> &Sensor()
{
    static std::unique_ptr<TZRF8Element> e;
    return e;
}

// The sensor as a read shows it: firmware 1.28, the motion and light objects, four second-layout
// regulators of 22 bytes (1 regulating to B0 / A0, 2 on its curves 2 / 3, 3 and 4 disabled) with
// their states, the DALI controller, its name.
bool ReadSensor(TZRF8Element &e)
{
    if (e.MemBase.Mem.size() < 32) {
        e.MemBase.Mem.resize(32, 0);
        e.MemBase.Length = 32;
    }
    e.MemBase.Mem[14] = 0x01;
    e.MemBase.Mem[15] = 0x28;
    e.MemBase.State = MemState::Read;
    e.MemConfig.State = MemState::Read;
    e.MemTx.State = MemState::Read;
    e.CMDIMode = CMDIModes::Normal;
    e.Platny = true;
    e.ArrayIdent = ElementList::Real;
    if (e.MemOBJName.Mem.empty()) {
        e.MemOBJName.Mem.assign(size_t(32 * (1 + e.ObjNum)), 0);
        e.MemOBJName.Length = int32_t(e.MemOBJName.Mem.size());
    }
    e.NastavNazev(-1, QStringLiteral("Hall"));
    int regulators = 0;
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi) {
        if (o->Index >= 2 && o->Index <= 5) {
            TBytes cfg(22, 0);
            cfg[0] = 0x14;
            cfg[2] = 0x04;
            cfg[20] = 0x13;
            static const uint8_t regulating[] = {0x94, 0x04, 0x00, 0x84, 0xA0, 0xB0};
            static const uint8_t curves[] = {0x94, 0x04, 0x50, 0x84, 0x03, 0x02};
            if (o->Index == 2)
                std::copy(std::begin(regulating), std::end(regulating), cfg.begin() + 1);
            if (o->Index == 3)
                std::copy(std::begin(curves), std::end(curves), cfg.begin() + 1);
            o->MemConfig = cfg;
            o->MemState = {0x06, 0xA0, 0x00, 0xA0, 0x00, 0x00, 0x43, 0x7A, 0x00, 0xB0, 0x00, 0x00};
            ++regulators;
        }
        o->ObjType = o->MemConfig.empty() ? 0 : o->MemConfig[0];
        o->MemConfigState = MemState::Read;
        o->MemStateState = MemState::Read;
    }
    return regulators == 4;
}

void BM_OpenSetupWindow(benchmark::State &state)
{
    TZRF8Element *e = Sensor().get();
    for (auto _ : state) {
        auto form = std::make_unique<TTRVZ2SetupForm>(e, false, 7);
        form->show();
        QApplication::processEvents();
        state.PauseTiming();
        form->reject();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

class TTargetReporter : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &times) override
    {
        const double us = times.Time("BM_OpenSetupWindow");
        if (us >= 0)
            std::printf("light sensor setup window, opening with four regulators: %.1f ms (target < 150 ms): %s\n",
                        us / 1000.0, us < 150000.0 ? "met" : "MISSED");
    }
};

} // namespace

BENCHMARK(BM_OpenSetupWindow)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
    if (LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_BIN_DIR), QString()}) != LNG_CODE_EN) {
        std::fprintf(stderr, "the English language file could not be loaded\n");
        return 1;
    }
    // Message boxes answer at once (a load warning would otherwise wait for a click).
    THeadlessPrompt prompt;
    SetPrompt(&prompt);
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    Sensor() = TZRF8InitElement::NewElement(kSensor, 0x00010128);
    if (!Sensor() || !ReadSensor(*Sensor())) {
        std::fprintf(stderr, "the catalogue's four-regulator light sensor could not be made\n");
        return 1;
    }
    TTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Sensor().reset();
    SetPrompt(nullptr);
    benchmark::Shutdown();
    return 0;
}
