// The newer dimmer setup window's 200 ms state tick with four channels, on the program's road:
// the catalogue's four-channel DALI dimmer with its controller made by the program's factory, the
// English language file, the window shown (offscreen) online on the page of all states, where the
// four state groups show. Each tick runs as the window's timer runs it (the model's settling
// check for the four channels, then every control mapped again) while the channels' levels ramp,
// so each tick has new readings to show and new reads to ask for. Target: under 1 ms per tick.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "model/Element.h"
#include "model/Object.h"

#include "BenchMedians.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kDimmer = 0x3A1234;

std::unique_ptr<TZRF8Element> &Dimmer()
{
    static std::unique_ptr<TZRF8Element> e;
    return e;
}

// The dimmer as a read shows it: firmware 5.16, four enabled DALI channels of 11 bytes with
// seven state bytes each, the controller's configuration.
bool ReadDimmer(TZRF8Element &e)
{
    if (e.MemBase.Mem.size() < 48) {
        e.MemBase.Mem.resize(48, 0);
        e.MemBase.Length = 48;
    }
    e.MemBase.Mem[14] = 0x05;
    e.MemBase.Mem[15] = 0x16;
    e.MemBase.State = MemState::Read;
    e.CMDIMode = CMDIModes::Normal;
    e.Platny = true;
    e.ArrayIdent = ElementList::Real;
    int channels = 0;
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi) {
        if (o->Index < 4) {
            o->MemConfig = {0x04, 0x80, 0x02, 0x33, 0x00, 0xC8, 0x00, 0xC8, 0x00, 0x00, 0x00};
            o->MemState = {0x00, uint8_t(40 * o->Index), 0x00, 0x00, 0x00, 0x00, 0xC8};
            ++channels;
        } else {
            o->MemConfig = {0x08, 0x80, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x04, 0x00, 0x00};
            o->MemState = {0x0E, 0x00, 0x06, 0x1B, 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
        }
        o->ObjType = o->MemConfig[0];
        o->MemConfigState = MemState::Read;
        o->MemStateState = MemState::Read;
    }
    return channels == 4;
}

void BM_StateTickFourChannels(benchmark::State &state)
{
    TZRF8Element *e = Dimmer().get();
    TDimmSetup2Form form(e, true, -1, true);
    form.show();
    QApplication::processEvents();
    TManualClock clock;
    SetClock(&clock);
    form.Model().Control().ReadAllStates(); // every channel follows its state from now on
    uint8_t step = 0;
    for (auto _ : state) {
        // A second later the engine has brought new readings: each channel a step further on its
        // ramp, so each tick compares, asks for the next read and shows new texts.
        state.PauseTiming();
        clock.advance(1100);
        ++step;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->Index < 4)
                o->MemState[1] = uint8_t((step + 50 * o->Index) % 201);
            o->MemStateState = MemState::Read;
        }
        state.ResumeTiming();
        form.ObjReadTimerTimer();
    }
    form.reject();
    SetClock(nullptr);
}

class TTargetReporter : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &times) override
    {
        const double us = times.Time("BM_StateTickFourChannels");
        if (us >= 0)
            std::printf("dimmer setup window, 200 ms state tick with four channels: %.1f us (target < 1000 us): %s\n",
                        us, us < 1000.0 ? "met" : "MISSED");
    }
};

} // namespace

BENCHMARK(BM_StateTickFourChannels)->Unit(benchmark::kMicrosecond);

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
    Dimmer() = TZRF8InitElement::NewElement(kDimmer, 0x00010516);
    if (!Dimmer() || !ReadDimmer(*Dimmer())) {
        std::fprintf(stderr, "the catalogue's four-channel DALI dimmer could not be made\n");
        return 1;
    }
    TTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Dimmer().reset();
    benchmark::Shutdown();
    return 0;
}
