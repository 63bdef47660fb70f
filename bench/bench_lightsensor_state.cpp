// The second-generation light sensor's state page, its 200 ms tick, on the program's road: the
// catalogue's four-regulator sensor with its DALI controller made by the program's factory, the
// English language file, the page shown (offscreen) online after a Read. Each tick runs as the
// window's timer runs it (the whole page redrawn from the objects' states, then the settling
// check of objects 0-5 and the buttons) while the device reports new values every tick: the
// motion sensor's switch-off time counting down, the light changing and each regulator's
// outputs ramping. Target: under 2 ms per tick.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devconfig/ReceiverState.h"
#include "devices/ElementFactory.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2StatePage.h"
#include "model/Element.h"
#include "model/Object.h"

#include "BenchMedians.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kSensor = 0x9E0020;

std::unique_ptr<TZRF8Element> &Sensor()
{
    static std::unique_ptr<TZRF8Element> e;
    return e;
}

// The sensor as a read shows it: firmware 1.30, the motion and light objects, four enabled
// second-layout regulators of 24 bytes, the DALI controller, every state as long as the device
// sends it.
bool ReadSensor(TZRF8Element &e)
{
    e.MemBase.Mem.assign(48, 0);
    e.MemBase.Length = 48;
    e.MemBase.Mem[14] = 0x01;
    e.MemBase.Mem[15] = 0x30;
    e.MemBase.State = MemState::Read;
    e.MemConfig.State = MemState::Read;
    e.MemTx.State = MemState::Read;
    e.CMDIMode = CMDIModes::Normal;
    e.Platny = true;
    e.ArrayIdent = ElementList::Real;
    int regulators = 0;
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi) {
        switch (e.DejTyp(o, true)) {
        case 67:
            o->MemConfig = {67, 0x80, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
            o->MemState = {0x08, 0x18, 60, 120, 3, 100, 0, 0x0A, 0, 0};
            break;
        case 83:
            o->MemConfig = {83, 0x81, 0x02, 0x3F, 0x80, 0x3D, 0x85, 0x3F, 0x80, 0, 0, 0};
            o->MemState = {0x70, 0x00, 0x01, 0x2C, 0, 0x00, 0x01, 0x20, 0x00, 0x01, 0x30, 0x00, 0x01, 0x28};
            break;
        case 20:
            o->MemConfig.assign(24, 0);
            o->MemConfig[0] = 20;
            o->MemConfig[1] = 0x80;
            o->MemConfig[3] = 0x40;
            o->MemState = {0x06, 100, 50, 160, 21, 40, 0x00, 0x01, 0x2C, 0x80, 30, 0x00};
            ++regulators;
            break;
        case 8:
            o->MemConfig = {0x08, 0x80, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x04, 0x00, 0x00};
            o->MemState = {0x0E, 0x00, 0x06, 0x1B, 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
            break;
        default:
            continue;
        }
        o->ObjType = o->MemConfig[0];
        o->MemConfigState = MemState::Read;
        o->MemStateState = MemState::Read;
    }
    return regulators == 4;
}

void BM_StateTickFourRegulators(benchmark::State &state)
{
    TZRF8Element *e = Sensor().get();
    TTrVz2SetupModel m(e, true, 100);
    TTrVz2StatePage page(m);
    page.resize(1000, 700);
    page.show();
    page.Prepare();
    QApplication::processEvents();
    TManualClock clock;
    SetClock(&clock);
    page.ReadStateButtonClick();
    // Every regulator has its column: the tick draws all four.
    const auto *grid = page.findChild<QTableWidget *>(QStringLiteral("StateRegGrid"));
    if (!grid || grid->columnCount() != 5) {
        state.SkipWithError("the state page does not show four regulator columns");
        return;
    }
    uint8_t step = 0;
    for (auto _ : state) {
        // 200 ms later the engine has brought new readings: each tick shows new texts.
        state.PauseTiming();
        clock.advance(200);
        ++step;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->MemState.empty())
                continue;
            switch (o->ObjType) {
            case 67:
                o->MemState[5] = uint8_t(254 - step % 250);
                break;
            case 83:
                o->MemState[3] = step;
                break;
            case 20:
                o->MemState[1] = uint8_t((step + 50 * o->Index) % 201);
                o->MemState[2] = uint8_t((step * 2) % 201);
                break;
            default:
                break;
            }
            o->MemStateState = ObjRequest::StateRead;
        }
        state.ResumeTiming();
        page.StateGrafikaTimerTimer();
    }
    SetClock(nullptr);
}

class TTargetReporter : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &times) override
    {
        const double us = times.Time("BM_StateTickFourRegulators");
        if (us >= 0)
            std::printf("light sensor state page, 200 ms tick with four regulators: %.1f us (target < 2000 us): %s\n",
                        us, us < 2000.0 ? "met" : "MISSED");
    }
};

} // namespace

BENCHMARK(BM_StateTickFourRegulators)->Unit(benchmark::kMicrosecond);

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
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    Sensor() = TZRF8InitElement::NewElement(kSensor, 0x00010130);
    if (!Sensor() || !ReadSensor(*Sensor())) {
        std::fprintf(stderr, "the catalogue's four-regulator light sensor could not be made\n");
        return 1;
    }
    TTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Sensor().reset();
    benchmark::Shutdown();
    return 0;
}
