// Transceiver link: frames scanned and filed per second by the driver (in-memory line, driver
// steps run back to back), and the processor time of the worker thread while a link is open
// and idle. Over the simulator's pseudo-terminal, through the communication kernel, the idle
// worker sleeps until the transceiver sends a byte, the window side wakes it or a time it waits
// for comes; over an in-memory line, which has no descriptor to wait on, it still wakes every
// 5 ms, so that figure is set against a bare thread that does the same.
#include "link/CommunicationKernel.h"
#include "unit/link_rig.h"

#include <benchmark/benchmark.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <QDir>
#include <QFile>
#include <set>
#include <vector>
#include <thread>

#if __has_include("sim/SimTransceiver.h")
#include "sim/SimTransceiver.h"
#define FENDRAL_BENCH_SIM 1
#endif

namespace {

std::set<int> Tasks()
{
    std::set<int> ids;
    for (const QString &n : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(n.toInt());
    return ids;
}

// The threads started since `before` (the worker thread, found by its task ID).
std::vector<int> NewTasks(const std::set<int> &before)
{
    std::vector<int> ids;
    for (int id : Tasks())
        if (!before.count(id))
            ids.push_back(id);
    return ids;
}

// Time the thread has run on a processor, in seconds (scheduler statistics, nanoseconds).
double TaskCpuSeconds(int tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(0).toDouble() / 1e9;
}

// Measures the processor share of the given threads over two seconds of wall time.
void MeasureThreads(benchmark::State &state, const std::vector<int> &tids)
{
    for (auto _ : state) {
        double cpu0 = 0;
        for (int t : tids)
            cpu0 += TaskCpuSeconds(t);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double cpu1 = 0;
        for (int t : tids)
            cpu1 += TaskCpuSeconds(t);
        state.counters["cpu_%_of_core"] = 100.0 * (cpu1 - cpu0) / wall;
    }
}

// An identified serial link on an in-memory line (virtual time), firmware 9.
void Identify(TSerialRig &rig)
{
    rig.regs = {{6, 9}, {7, 0x40}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 4}, {23, 0}, {4, 'T'}};
    rig.data.GoSnifferMode = true;
    rig.OpenAndIdentify();
    rig.RunUntil([] { return false; }, 50);
    rig.Written();
}

void BM_FramesScanned(benchmark::State &state)
{
    TSerialRig rig("COM /dev/fake");
    Identify(rig);
    // Radio frames of a typical telegram (20 bytes, RSSI, LQI, time byte), with junk between
    // some of them; sniffer mode T, so they are filed without answers.
    QByteArray frame = Fr('*', QByteArray("1301020304050607080910111213141516171819C97F05"));
    QByteArray batch;
    for (int i = 0; i < 4; ++i)
        batch += frame;
    batch += "zz\r";
    int64_t frames = 0;
    QByteArray msg;
    uint32_t t = 0;
    for (auto _ : state) {
        rig.Feed(batch);
        rig.Cycle();
        while (rig.drv->GetPacket(FT_RADIO, msg, t) > 0)
            ++frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramesScanned);

// The steps of one cycle of an open, idle link without its sleep: what the worker itself
// costs per wake-up (200 wake-ups a second at most, on a line without a descriptor to wait on).
void BM_IdleCycleSteps(benchmark::State &state)
{
    TSerialRig rig("COM /dev/fake");
    Identify(rig);
    SetClock(nullptr); // the system clock, as in the program
    uint32_t last = 5;
    for (auto _ : state)
        last = TRF868ComDrvThread::RunDriverCycle(*rig.drv, last, 5, [](uint32_t) {});
}
BENCHMARK(BM_IdleCycleSteps);

// A thread that only sleeps 5 ms at a time, as the worker does on the in-memory line: the
// machine's own cost of the wake-ups, to set the figures below against.
void BM_BareWakeUpsCpu(benchmark::State &state)
{
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> stop{false};
    const std::set<int> before = Tasks();
    std::thread t([&] {
        while (!stop) {
            std::unique_lock<std::mutex> l(m);
            cv.wait_for(l, std::chrono::milliseconds(5), [&] { return stop.load(); });
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MeasureThreads(state, NewTasks(before));
    stop = true;
    cv.notify_all();
    t.join();
}
BENCHMARK(BM_BareWakeUpsCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleWorkerCpuInMemory(benchmark::State &state)
{
    TSerialRig rig("COM /dev/fake");
    Identify(rig);
    const std::set<int> before = Tasks();
    TRF868ComDrvThread thread;
    thread.SetDriver(rig.drv.get());
    const uint32_t c0 = thread.ThreadStep() >> 8;
    const auto t0 = std::chrono::steady_clock::now();
    MeasureThreads(state, NewTasks(before));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cycles/s"] = double((thread.ThreadStep() >> 8) - c0) / wall;
    thread.ClearDriver();
}
BENCHMARK(BM_IdleWorkerCpuInMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef FENDRAL_BENCH_SIM
void BM_IdleWorkerCpuOverPty(benchmark::State &state)
{
    sim::SimOptions o;
    o.tcp = false;
    sim::SimTransceiver sim(o);
    if (!sim.Start()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    const std::set<int> before = Tasks();
    TRF868ComKernel k;
    const std::vector<int> worker = NewTasks(before);
    k.SetSetupString(QString::fromStdString(sim.ComSetupString()));
    if (k.Open(false) <= 0) {
        state.SkipWithError("link did not open");
        return;
    }
    // The kernel's timer is not stepped meanwhile: only the worker is measured.
    MeasureThreads(state, worker);
    k.Close();
    sim.Stop();
}
BENCHMARK(BM_IdleWorkerCpuOverPty)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
