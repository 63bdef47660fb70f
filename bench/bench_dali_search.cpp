// Commissioning a DALI bus of 64 control gear on the program's road: the real language file and
// radio key file, the app kernels and command engine connected over TCP to corvane-sim, whose
// building holds a DALI dimmer (catalogue kind with controller, driver with reply cache) and 64
// gear without short addresses. The program's timers run on the event loop as the main window
// runs them (the link, the element pass, the command engine) and the DALI window itself steps
// its commissioning machine: it locks the bus, runs the driver's random-address search, reads
// its records, shows the report, and on "Next" lets the driver address every gear and reads the
// short-address cache.
//
// Reported: the radio commands the machine sent (each one telegram out and one back), their
// simulated air time (each telegram heard by the program with 8 bytes of preamble, sync and check
// at 38.4 kbit/s), the wall time of the whole run, and its floor: the simulator's own delays per
// command (the transceiver's send delay and the device's answer delay), which no program can
// beat. The verdict: the wall time within 1.5 times the floor. The process's CPU time shows that
// the wall time is waiting, and the load of the machine is printed beside the verdict.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/Services.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "engine/CommandEngine.h"
#include "messages/SnifferSignals.h"
#include "model/Element.h"
#include "model/DeviceWork.h"
#include "model/Message.h"
#include "model/Object.h"
#include "sim/SimDevice.h"
#include "sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "bench/BenchTiny.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kId = 0x3A5678;
// Gear on the bus (a tiny run: three).
const int kGear = bench::Tiny() ? 3 : 64;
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
    int commands = 0, telegrams = 0, found = 0;
    double airMs = 0, wallMs = 0, cpuMs = 0;
};

double ProcessCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Runs the event loop until pred holds or ms pass (the deadline only guards a hang); pred is
// looked at every 5 ms, which the run's phases (three of them) barely feel.
template <typename P>
bool WaitFor(P pred, int ms)
{
    if (pred())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    look.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return pred();
}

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
        k.StartTimers(true);
        c.CommSetup();
        c.ConnectToggle();
        WaitFor([&] { return c.Connected(); }, 5000);
        TZRF8Element *e = k.Engine().NewIDProcess(nullptr, kId, 0, nullptr, -1);
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        TZRF8Object *o = e->ObjectOfIndex(4);
        o->MemStateState = MemState::ReadRequested;
        DeviceWork::Left();
        WaitFor([&] { return !k.Engine().GetLastPrvek() && o->MemStateState == MemState::Read; }, 10000);

        QObject counter;
        QObject::connect(&k.SnifferSignals(), &TSnifferSignals::newMessage, &counter, [&](const TZRF8Message *m, bool) {
            ++out.telegrams;
            out.airMs += (m->MsgData[0] + 1 + kOverheadBytes) * 8 / kBitsPerMs;
        });
        TDaliCfgForm form(e, true, TDaliCfgLink{[&] { return c.Connected(); }, nullptr});
        form.show();
        TDALISEARCH &s = form.Search();
        s.LogEnabled = true;
        out.telegrams = 0;
        out.airMs = 0;
        const double cpu0 = ProcessCpuMs();
        const auto w0 = std::chrono::steady_clock::now();
        // The installer's clicks: lock, search for new gear, "Next" in the report.
        auto click = [&](const char *name) {
            if (auto *b = form.findChild<QAbstractButton *>(QLatin1String(name)))
                b->click();
        };
        click("SearchLockBtn");
        WaitFor([&] { return s.AState == 1 && s.SearchAState == 0xC1 && s.Volny(); }, 20000);
        click("SearchNewBtn");
        WaitFor([&] { return s.AState == 18; }, 120000);
        click("SearchMsgBtn1");
        WaitFor([&] { return s.AState == 1 && s.SearchAState == 0xC1 && s.Volny(); }, 240000);
        out.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
        out.cpuMs = ProcessCpuMs() - cpu0;
        // FENDRAL_DALI_LOG names a file for the machine's log (to compare what went to the device).
        QFile log(qEnvironmentVariable("FENDRAL_DALI_LOG"));
        const bool keep = !log.fileName().isEmpty() && log.open(QIODevice::WriteOnly);
        for (const QString &line : s.Log) {
            if (line.startsWith(QStringLiteral(">>")))
                ++out.commands;
            if (keep)
                log.write(line.toUtf8() + '\n');
        }
        for (int i = 0; i < 64; ++i)
            if (s.Lamps[size_t(i)].ConfigState >= 3)
                ++out.found;
    }
    sim.Stop();
    SetDialogs(nullptr);
    SetPrompt(nullptr);
    return out;
}

std::string LoadText()
{
    double l[3] = {0, 0, 0};
    if (getloadavg(l, 3) != 3)
        return "load unknown";
    char b[96];
    std::snprintf(b, sizeof b, "load %.2f %.2f %.2f on %ld cores", l[0], l[1], l[2], sysconf(_SC_NPROCESSORS_ONLN));
    return b;
}

void BM_SearchAndAddress64(benchmark::State &state)
{
    Run r;
    for (auto _ : state)
        r = SearchAndAddress();
    // What the simulator itself spends on each command: the transceiver sends the telegram
    // txDelayMs after taking it, the device answers AnswerDelayMs after hearing it.
    const double perCommandMs = sim::SimOptions{}.txDelayMs + sim::SimDevice(sim::DeviceSpec{}).AnswerDelayMs;
    const double floorMs = r.commands * perCommandMs;
    const double ratio = floorMs > 0 ? r.wallMs / floorMs : 0;
    state.counters["gear_addressed"] = r.found;
    state.counters["radio_commands"] = r.commands;
    state.counters["telegrams"] = r.telegrams;
    state.counters["air_ms"] = r.airMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["wall_ms"] = r.wallMs;
    state.counters["cpu_ms"] = r.cpuMs;
    state.counters["x_floor"] = ratio;
    if (bench::Tiny())
        return;
    std::printf("64 gear: %d addressed, %d radio commands, %d telegrams, %.0f ms air time\n"
                "wall %.0f ms (CPU %.0f ms); floor: the simulator's delays %.0f ms (%.0f ms per command): "
                "%.2fx floor, %.2fx air time; goal <= 1.50x floor: %s (%s)\n",
                r.found, r.commands, r.telegrams, r.airMs, r.wallMs, r.cpuMs, floorMs, perCommandMs, ratio,
                r.airMs > 0 ? r.wallMs / r.airMs : 0, r.found == kGear && ratio <= 1.5 ? "MET" : "NOT MET",
                LoadText().c_str());
}
BENCHMARK(BM_SearchAndAddress64)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
