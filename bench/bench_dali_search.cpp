// Commissioning a DALI bus of 64 control gear on the program's road: the real language file and
// radio key file, the app kernels and command engine connected over TCP to corvane-sim, whose
// building holds a DALI dimmer (catalogue kind with controller, driver with reply cache) and 64
// gear without short addresses. The commissioning machine, stepped as the window's 200 ms timer
// steps it, locks the bus, runs the driver's random-address search, reads its records, shows the
// report, and on "Next" lets the driver address every gear and reads the short-address cache.
//
// Reported: the radio commands the machine sent (each one telegram out and one back), their
// simulated air time (each telegram heard by the program with 8 bytes of preamble, sync and check
// at 38.4 kbit/s), and the machine's CPU time per tick.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/Services.h"
#include "devices/dimmers/DaliSearch.h"
#include "engine/CommandEngine.h"
#include "messages/SnifferSignals.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/Message.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int32_t kId = 0x3A5678;
constexpr int kGear = 64;
constexpr double kBitsPerMs = 38.4;
constexpr int kOverheadBytes = 8;

QString Building()
{
    QString b = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<building>\n"
        "  <device id=\"3A5678\" kind=\"DALI dimmer, 4 channels and controller\" password=\"\" rssi=\"-58\">\n"
        "    <memory id=\"0\">00000000 00000000 00000000 00000516 00000000 00000000 01055A00 00000000</memory>\n"
        "    <object index=\"0\" config=\"04800233000000\" state=\"00000000\"/>\n"
        "    <object index=\"1\" config=\"04800233000000\" state=\"00000000\"/>\n"
        "    <object index=\"2\" config=\"04800233000000\" state=\"00000000\"/>\n"
        "    <object index=\"3\" config=\"04800233000000\" state=\"00000000\"/>\n"
        "    <object index=\"4\" config=\"08800000FFC00F040000\" state=\"0E00061B03C10000000000000000\"/>\n");
    for (int i = 0; i < kGear; ++i)
        b += QStringLiteral("    <dali-gear random=\"%1\"/>\n").arg(0x100000 + i * 0x2345, 6, 16, QLatin1Char('0'));
    b += QStringLiteral("  </device>\n</building>\n");
    return b;
}

struct Run {
    int commands = 0, telegrams = 0, ticks = 0, found = 0;
    double airMs = 0, tickCpuUs = 0, wallMs = 0;
};

Run SearchAndAddress()
{
    Run out;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    program.Install();
    LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()});
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    TSimTcpDialogs dialogs;
    SetDialogs(&dialogs);
    QTemporaryDir dir;
    const QString building = dir.filePath(QStringLiteral("dali64.xml"));
    {
        QFile f(building);
        f.open(QIODevice::WriteOnly);
        f.write(Building().toUtf8());
    }
    TSimProcess sim;
    sim.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", building.toStdString(), "--keys",
               program.InstallRadioKeys().toStdString()});
    dialogs.port = sim.TcpPort();
    {
        TAppKernels k;
        TAppController c(k, program.FilePath("Fendral.ini"));
        auto pump = [&](auto pred, int ms) { return PumpProgram(k, c, pred, ms); };
        c.CommSetup();
        c.ConnectToggle();
        pump([&] { return c.Connected(); }, 5000);
        TZRF8Element *e = k.Engine().NewIDProcess(nullptr, kId, 0, nullptr, -1);
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        TZRF8Object *o = e->ObjectOfIndex(4);
        o->MemStateState = MemState::ReadRequested;
        pump([&] { return !k.Engine().GetLastPrvek() && o->MemStateState == MemState::Read; }, 10000);

        QObject counter;
        QObject::connect(&k.SnifferSignals(), &TSnifferSignals::newMessage, &counter, [&](const TZRF8Message *m, bool) {
            ++out.telegrams;
            out.airMs += (m->MsgData[0] + 1 + kOverheadBytes) * 8 / kBitsPerMs;
        });
        TDALISEARCH s(e, true);
        s.LogEnabled = true;
        double cpuUs = 0;
        auto step = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            s.TimeProcess(200);
            cpuUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            ++out.ticks;
            if (!o->CMD.empty() || o->MemStateState != MemState::Read)
                pump([&] { return o->CMD.empty() && o->MemStateState == MemState::Read; }, 10000);
        };
        auto until = [&](auto pred, int maxSteps) {
            for (int i = 0; i < maxSteps && !pred(); ++i)
                step();
            return pred();
        };
        out.telegrams = 0;
        out.airMs = 0;
        const auto w0 = std::chrono::steady_clock::now();
        s.ControlAction(0);
        until([&] { return s.AState == 1 && s.SearchAState == 0xC1 && s.Volny(); }, 50);
        s.ControlAction(7);
        until([&] { return s.AState == 18; }, 1000);
        s.ShowReportOnClick(1);
        until([&] { return s.AState == 1 && s.SearchAState == 0xC1 && s.Volny(); }, 2000);
        out.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
        for (const QString &line : s.Log)
            if (line.startsWith(QStringLiteral(">>")))
                ++out.commands;
        for (int i = 0; i < 64; ++i)
            if (s.Lamps[size_t(i)].ConfigState >= 3)
                ++out.found;
        out.tickCpuUs = out.ticks ? cpuUs / out.ticks : 0;
    }
    sim.Stop();
    SetDialogs(nullptr);
    SetPrompt(nullptr);
    return out;
}

void BM_SearchAndAddress64(benchmark::State &state)
{
    Run r;
    for (auto _ : state)
        r = SearchAndAddress();
    state.counters["gear_addressed"] = r.found;
    state.counters["radio_commands"] = r.commands;
    state.counters["telegrams"] = r.telegrams;
    state.counters["air_ms"] = r.airMs;
    state.counters["ticks"] = r.ticks;
    state.counters["cpu_us_per_tick"] = r.tickCpuUs;
    state.counters["wall_ms"] = r.wallMs;
    std::printf("64 gear: %d addressed, %d radio commands, %d telegrams, %.0f ms air time, %d ticks, "
                "%.1f us CPU per tick, %.0f ms wall time\n",
                r.found, r.commands, r.telegrams, r.airMs, r.ticks, r.tickCpuUs, r.wallMs);
}
BENCHMARK(BM_SearchAndAddress64)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
