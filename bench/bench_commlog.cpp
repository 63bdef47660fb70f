// The communication log view on the program's road: 100,000 telegrams as the transceiver hands
// them over (raw text with RSSI and LQI) decoded by the codec, given their texts by the log's
// text decoder under the English language file, and appended to the project's message log that
// the log page (an offscreen window) shows. Measured: one append with the view following, the
// view filter's test per message, and refiltering the whole log (target under 200 ms) with the
// repeat test and device IDs with masks switched on.
#include "app/AppStart.h"
#include "bench/BenchMedians.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "commlog/ui/CommLogTab.h"
#include "model/AppSetup.h"
#include "radio/RadioKeys.h"
#include "radio/Telegram.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kMessages = 100000;

// The raw text of the i-th telegram heard: device telegrams of 200 devices (plain and with
// counter, every telegram repeated once by a repeater) and search answers.
QByteArray RawOf(int i)
{
    TZRF8Message m;
    const uint32_t id = 0x200000 + uint32_t(i % 200) * 0x111 + (i % 3 == 0 ? 0x400000 : 0);
    const uint16_t counter = uint16_t(i / 2);
    if (i % 10 == 9) {
        const uint8_t t[] = {0x85, 0x21, uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), 0x98, 0x01, 0x02, 0x03};
        m.MsgData[0] = sizeof t;
        std::copy(std::begin(t), std::end(t), m.MsgData + 1);
        return QByteArray(reinterpret_cast<const char *>(m.MsgData), sizeof t + 1).toHex().toUpper();
    }
    const uint8_t flags = i % 4 == 1 ? 0x10 : 0x00;
    const uint8_t t[] = {uint8_t(0x01 + (i % 3)),
                         uint8_t(flags | 0x08),
                         uint8_t(id >> 16),
                         uint8_t(id >> 8),
                         uint8_t(id),
                         0x00,
                         uint8_t(i),
                         uint8_t(i >> 8)};
    m.MsgData[0] = sizeof t;
    std::copy(std::begin(t), std::end(t), m.MsgData + 1);
    m.MsgType = t[0] & 0x0F;
    m.CntH = uint8_t(counter >> 8);
    m.CntL = uint8_t(counter);
    m.DecodeState = ZRF8_MSG_RQ;
    TZRF8CodecContext ctx;
    if (CompileZRF8Message(&m, ctx) != ZRF8_MSG_COMP)
        return QByteArray();
    return m.RAWData;
}

struct TWorld {
    std::vector<QByteArray> raws;
    TZRF8MessageLogger log;
    std::unique_ptr<TCommLogTab> tab;

    TWorld()
    {
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_SOURCE_DIR "/lang"));
        AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
        QFile f(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
        TRadioKeys keys;
        if (f.open(QIODevice::ReadOnly) && keys.ParseText(f.readAll()) == RADIOKEYS_OK)
            SetRadioKeys(keys);
        for (int i = 0; i < kMessages; ++i) {
            const QByteArray raw = RawOf(i);
            raws.push_back(raw + "C85A");
            if (i % 10 != 9)
                raws.push_back(raw + "B05A"); // the repeater's copy
            if (int(raws.size()) >= kMessages)
                break;
        }
        ZRF8Filter.Clear();
        tab = std::make_unique<TCommLogTab>(ZRF8Filter);
        tab->resize(1000, 600);
        tab->show();
        tab->SetLog(&log);
    }
    // The i-th heard telegram decoded as the message layer decodes it.
    std::unique_ptr<TZRF8Message> Heard(size_t i) const
    {
        auto m = std::make_unique<TZRF8Message>();
        m->RAWData = raws[i % raws.size()];
        m->Time = uint32_t(i * 37);
        DecodeRAWData(m.get(), TZRF8CodecContext());
        return m;
    }
    void Fill()
    {
        if (log.Count() >= kMessages)
            return;
        log.ArrayClear();
        for (size_t i = 0; i < size_t(kMessages); ++i)
            log.AddMessageGD(Heard(i));
    }
    void SetFilter(bool on)
    {
        ZRF8Filter.Clear();
        ZRF8Filter.RefreshFilter = on;
        ZRF8Filter.DevID_Enabled = on;
        ZRF8Filter.DevID = {0x600000, 0x200000};
        ZRF8Filter.DevIDMask = {0xF00000, 0xF0000F};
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

// One telegram heard while logging: decoded, described and appended, the view following.
void BM_AppendToLogView(benchmark::State &state)
{
    TWorld &w = World();
    w.SetFilter(false);
    w.log.ArrayClear();
    size_t i = 0;
    for (auto _ : state) {
        if (w.log.Count() >= kMessages) {
            state.PauseTiming();
            w.log.ArrayClear();
            state.ResumeTiming();
        }
        w.log.AddMessageGD(w.Heard(i++));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = w.tab->Model().rowCount();
}

// The view filter's test of one message of the log (repeats and IDs with masks on).
void BM_FilterPassPerMessage(benchmark::State &state)
{
    TWorld &w = World();
    w.Fill();
    w.SetFilter(true);
    TLogFilterPass pass(ZRF8Filter);
    int32_t i = 0, passed = 0;
    for (auto _ : state) {
        if (i == w.log.Count()) {
            pass.Reset();
            i = 0;
        }
        passed += pass.Pass(*w.log.At(i++));
    }
    benchmark::DoNotOptimize(passed);
    state.SetItemsProcessed(state.iterations());
}

// The whole log of 100,000 messages through the filter again, as after the filter dialog's OK.
void BM_RefilterWholeLog(benchmark::State &state)
{
    TWorld &w = World();
    w.Fill();
    bool on = true;
    for (auto _ : state) {
        w.SetFilter(on);
        w.tab->Model().Refilter();
        on = !on;
    }
    state.counters["messages"] = w.log.Count();
    state.counters["rows"] = w.tab->Model().rowCount();
}

} // namespace

// Prints the refilter's time against its target at the end.
class TTargetReporter : public bench::TVerdictReporter {
protected:
    // The times are in milliseconds (the unit below).
    void Verdicts(const bench::TMedianTimes &msTimes) override
    {
        const double ms = msTimes.Time("BM_RefilterWholeLog");
        if (ms >= 0)
            std::printf("refiltering the whole log of %d messages: %.1f ms (target < 200 ms): %s\n", int(kMessages), ms,
                        ms < 200 ? "met" : "MISSED");
    }
};

BENCHMARK(BM_AppendToLogView);
BENCHMARK(BM_FilterPassPerMessage);
BENCHMARK(BM_RefilterWholeLog)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_world.reset();
    benchmark::Shutdown();
    return 0;
}
