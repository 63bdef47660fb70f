// IP gateway: a full configuration read and a full configuration write (day plans included) of
// the gateway application with every object type (variant 99 of the variants file that ships with
// the program), by the gateway window's own model and Modbus client against Debian's pymodbus
// server on 127.0.0.1. Counted: the Modbus requests, the pauses the sequences ask for, and the
// time beyond them (our overhead and the server's answers), as a share of the pauses. The
// processor time per sequence is ours alone (the server is a process of its own).
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "support/GwModbusPeer.h"
#include "bench/BenchTiny.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <numeric>

namespace {

// The window's own Modbus client, with every request counted on its way.
class TCountingTransport final : public TGwTransport {
public:
    explicit TCountingTransport(int64_t &count) : count_(count) {}
    void SetTarget(const QString &host, int port, int unitID) override { real_->SetTarget(host, port, unitID); }
    void Send(const TGwRequest &req, std::function<void(const TGwReply &)> done) override
    {
        ++count_;
        real_->Send(req, std::move(done));
    }

private:
    std::unique_ptr<TGwTransport> real_ = MakeGwModbusTcpTransport();
    int64_t &count_;
};

TGwModbusPeer &Peer()
{
    static TGwModbusPeer peer;
    return peer;
}

std::unique_ptr<TZRF8Element> &Gateway()
{
    static std::unique_ptr<TZRF8Element> gw;
    return gw;
}

void RunSequence(benchmark::State &state, bool write)
{
    int64_t requests = 0, pausesMs = 0;
    double seconds = 0;
    for (auto _ : state) {
        TPCBSetupModel m(*Gateway(), nullptr);
        m.SetTransport(std::make_unique<TCountingTransport>(requests));
        m.IPAddressText = QStringLiteral("127.0.0.1:") + QString::number(Peer().Port());
        m.DayPlanReadWrite = true;
        // The sequence runs in an event loop as the program's, which waits for events, not time.
        QEventLoop loop;
        QObject::connect(&m, &TPCBSetupModel::sequenceFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        const auto t0 = std::chrono::steady_clock::now();
        const bool started = write ? m.StartWrite() : m.StartRead();
        if (started)
            loop.exec();
        if (!started || m.Busy() || m.LastResult != 1) {
            state.SkipWithError("the sequence failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        pausesMs += std::accumulate(m.PausesAsked.begin(), m.PausesAsked.end(), int64_t(0));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const double n = double(state.iterations());
    const double pauses = double(pausesMs) / 1000.0 / n;
    state.counters["requests"] = double(requests) / n;
    state.counters["pauses_s"] = pauses;
    state.counters["overhead_pct"] = pauses > 0 ? 100.0 * (seconds / n - pauses) / pauses : 0;
}

void BM_GatewayFullRead(benchmark::State &state) { RunSequence(state, false); }
void BM_GatewayFullWrite(benchmark::State &state) { RunSequence(state, true); }

} // namespace

BENCHMARK(BM_GatewayFullRead)->UseManualTime()->Iterations(bench::Count(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatewayFullWrite)->UseManualTime()->Iterations(bench::Count(2))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!TGwModbusPeer::Available()) {
        std::fprintf(stderr, "python3-pymodbus is not installed (scripts/setup installs it)\n");
        return 1;
    }
    // The program's installed data: its catalogue, language file and gateway maps.
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    auto doc = std::make_unique<pugi::xml_document>();
    doc->load_file(FENDRAL_BIN_DIR "/EN.lng");
    LngSetDocument(std::move(doc));
    Gateway() = TZRF8InitElement::NewElement(0xE00040, 0);
    if (!Gateway()) {
        std::fprintf(stderr, "the catalogue's gateway could not be made\n");
        return 1;
    }
    // The gateway of variant 99, version 1.9, with this element's radio ID, running.
    if (!Peer().Start({{90, 99}, {92, 19}, {88, 0xE0}, {89, 0x40}, {98, 0x0B}, {94, 1}, {96, 1}})) {
        std::fprintf(stderr, "the Modbus server did not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    Gateway().reset();
    Peer().Stop();
    benchmark::Shutdown();
    return 0;
}
