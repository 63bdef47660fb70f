// corvane-sim: a simulated transceiver to connect the program to without hardware.
// Prints the pseudo-terminal and the TCP port, then runs until interrupted. With --building the
// simulated radio devices of a building description answer on air (tests/sim/README.md).
#include "radio/RadioKeys.h"
#include "tests/sim/SimControl.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Written by the signal handler and polled by main; volatile std::sig_atomic_t is a type the
// language lets a handler write.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// Why the key file was not loaded and what to do, in the words the program uses for it.
std::string KeyFileProblem(const QString &path, int result, int line)
{
    const std::string p = path.toStdString();
    switch (result) {
    case RADIOKEYS_NO_FILE:
        return "the radio key file " + p + " was not found. Secured devices cannot be simulated without it.";
    case RADIOKEYS_UNREADABLE:
        return "the radio key file " + p + " cannot be read (is it a plain file the user may read?).";
    case RADIOKEYS_OPEN_TO_OTHERS:
        return "Other users may read the radio key file " + p +
               ", so it was not loaded. Allow reading to its owner only: chmod 600 " + p;
    case RADIOKEYS_MALFORMED:
        return "the radio key file " + p + " has a malformed line (line " + std::to_string(line) +
               "), so it was not loaded. Each line is \"name = hex\" with a known name.";
    // A result without a text of its own is still reported by its number.
    default:
        return "the radio key file " + p + " was not loaded (" + std::to_string(result) + ").";
    }
}

// Ignores case and leaves mode untouched when the text is unknown. "none" makes the pipe commands
// go unanswered, whereas "off" and "disabled" still answer them with a state.
bool ParsePipeMode(const QString &text, sim::PipeMode &mode)
{
    const QString t = text.toLower();
    if (t == "normal")
        mode = sim::PipeMode::Normal;
    else if (t == "run")
        mode = sim::PipeMode::Run;
    else if (t == "wait")
        mode = sim::PipeMode::WaitThenRun;
    else if (t == "off")
        mode = sim::PipeMode::Off;
    else if (t == "disabled")
        mode = sim::PipeMode::Disabled;
    else if (t == "unknown")
        mode = sim::PipeMode::Unknown;
    else if (t == "none")
        mode = sim::PipeMode::NoAnswer;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before parser.process, which takes the arguments from it. Its event loop is never
    // entered; main waits in a loop of its own further down.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("corvane-sim");

    QCommandLineParser parser;
    parser.setApplicationDescription("Simulated Corvane transceiver on a pseudo-terminal and a TCP port.");
    parser.addHelpOption();
    const QCommandLineOption fwOpt("firmware", "Firmware version (register 6), default 9.", "n", "9");
    const QCommandLineOption idOpt("id", "Own device ID, six hex digits, default 123456.", "hex", "123456");
    const QCommandLineOption idNumOpt("idnum", "Number of device IDs (register 22), default 4.", "n", "4");
    const QCommandLineOption kindOpt("kind", "usb or ip (register 7), default usb.", "kind", "usb");
    const QCommandLineOption portOpt("port", "TCP port on 127.0.0.1, default any free one.", "port", "0");
    const QCommandLineOption linkOpt("link", "Keep a symbolic link at this path pointing at the pty.", "path");
    const QCommandLineOption pipeOpt("pipe", "Pipe answers: normal, run, wait, off, disabled, unknown, none.", "mode",
                                     "normal");
    const QCommandLineOption pipeWaitOpt("pipe-wait", "Milliseconds in WAIT for --pipe wait, default 300.", "ms",
                                         "300");
    const QCommandLineOption noPtyOpt("no-pty", "Do not open a pseudo-terminal.");
    const QCommandLineOption noTcpOpt("no-tcp", "Do not listen on TCP.");
    const QCommandLineOption verboseOpt(QStringList{"v", "verbose"}, "Print every telegram sent on air.");
    const QCommandLineOption buildingOpt("building", "Simulated radio devices from this building file (XML).", "file");
    const QCommandLineOption keysOpt("keys", "Radio key file for secured devices (readable by its owner only).",
                                     "file");
    const QCommandLineOption busyOpt(
        "busy", "Answer the data frames of these types busy (\"@\") and drop them; \"*\": every telegram.", "types");
    parser.addOptions({fwOpt, idOpt, idNumOpt, kindOpt, portOpt, linkOpt, pipeOpt, pipeWaitOpt, noPtyOpt, noTcpOpt,
                       verboseOpt, buildingOpt, keysOpt, busyOpt});
    // Ends the program by itself on --help or an unknown option, so the code below sees only
    // options that were parsed.
    parser.process(app);

    sim::SimOptions options;
    // Each conversion overwrites ok, so it has to be tested before the next value is read.
    bool ok = true;
    options.firmware = parser.value(fwOpt).toInt(&ok);
    if (!ok || options.firmware < 0 || options.firmware > 255) {
        std::fprintf(stderr, "bad firmware version\n");
        return 2;
    }
    // Read as hexadecimal and limited to three bytes: FFFFFF passes, 1000000 is refused.
    options.deviceId = parser.value(idOpt).toUInt(&ok, 16);
    if (!ok || options.deviceId > 0xFFFFFF) {
        std::fprintf(stderr, "bad device ID\n");
        return 2;
    }
    // The count is kept in a one-byte register, hence the upper limit of 255.
    options.idNum = parser.value(idNumOpt).toInt(&ok);
    if (!ok || options.idNum < 0 || options.idNum > 255) {
        std::fprintf(stderr, "bad ID count\n");
        return 2;
    }
    const QString kind = parser.value(kindOpt).toLower();
    if (kind == "usb")
        options.kind = sim::TransceiverKind::Usb;
    else if (kind == "ip")
        options.kind = sim::TransceiverKind::Ip;
    else {
        std::fprintf(stderr, "kind must be usb or ip\n");
        return 2;
    }
    // Checked as an int before it is narrowed to 16 bits; otherwise 65536 would turn into 0 and
    // silently ask for an ephemeral port.
    const int port = parser.value(portOpt).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "bad port\n");
        return 2;
    }
    options.tcpPort = uint16_t(port);
    options.ptyLink = parser.value(linkOpt).toStdString();
    options.pty = !parser.isSet(noPtyOpt);
    options.tcp = !parser.isSet(noTcpOpt);

    // The pipe and busy options are fault settings rather than SimOptions, so they are gathered
    // here and handed over with SetFaults.
    sim::Faults faults;
    if (!ParsePipeMode(parser.value(pipeOpt), faults.pipeMode)) {
        std::fprintf(stderr, "unknown pipe mode\n");
        return 2;
    }
    // 0 is allowed; the value matters only in the "wait" mode.
    faults.pipeWaitMs = parser.value(pipeWaitOpt).toInt(&ok);
    if (!ok || faults.pipeWaitMs < 0) {
        std::fprintf(stderr, "bad pipe wait\n");
        return 2;
    }
    // A transceiver that takes no telegram: each is answered busy and never goes on air.
    faults.busyTypes = parser.value(busyOpt).toStdString();

    // Done before any endpoint is opened, so a key file that cannot be loaded ends the program
    // without a client ever seeing a port.
    if (parser.isSet(keysOpt)) {
        int line = 0;
        const int r = LoadRadioKeys(parser.value(keysOpt), &line);
        if (r != RADIOKEYS_OK) {
            const std::string why = KeyFileProblem(parser.value(keysOpt), r, line);
            std::fprintf(stderr, "corvane-sim: %s\n", why.c_str());
            return 2;
        }
    }

    // Without --building this keeps its default content, and the code below uses it in the same
    // way.
    sim::Building building;
    if (parser.isSet(buildingOpt)) {
        std::string why;
        if (!sim::LoadBuilding(parser.value(buildingOpt).toStdString(), building, &why)) {
            std::fprintf(stderr, "corvane-sim: building file: %s\n", why.c_str());
            return 2;
        }
    }

    // Declared before air, which is built on it: locals are destroyed in reverse order, so the
    // transceiver outlives air.
    sim::SimTransceiver transceiver(options);
    // Set before Start so that the very first client already meets the chosen pipe mode and busy
    // types.
    transceiver.SetFaults(faults);
    sim::SimAir air(transceiver);
    sim::Populate(air, building);
    if (parser.isSet(verboseOpt)) {
        // Runs on the simulator's thread, not on main's. The flush makes each telegram show at
        // once even when the output goes to a pipe or a file.
        transceiver.AddRadioListener([](const sim::Bytes &telegram) {
            std::printf("on air: %s\n", sim::ToHex(telegram).c_str());
            std::fflush(stdout);
        });
    }
    std::string error;
    // An endpoint that cannot be opened gives exit status 1; bad options and unusable input files
    // give 2.
    if (!transceiver.Start(&error)) {
        std::fprintf(stderr, "corvane-sim: %s\n", error.c_str());
        return 1;
    }
    // The addresses are asked for only after Start, because the pseudo-terminal's path and, with
    // port 0, the TCP port number are not known earlier.
    if (options.pty)
        std::printf("pty: %s\nsetup: %s\n", transceiver.PortPath().c_str(), transceiver.ComSetupString().c_str());
    if (options.tcp)
        std::printf("tcp: 127.0.0.1:%u\nsetup: %s\n", unsigned(transceiver.TcpPort()),
                    transceiver.TcpSetupString().c_str());
    for (const sim::BuildingDevice &d : building.devices)
        std::printf("device %06X %s\n", unsigned(d.spec.id), d.spec.kind.c_str());
    std::printf("commands on this terminal: press <ID>, reset <ID>, devices, help\n");
    std::printf("firmware %d, device ID %06X; Ctrl+C ends\n", options.firmware, unsigned(options.deviceId));
    std::fflush(stdout);

    // Commands typed while it runs (tests/sim/SimControl.h). Started in the background of a
    // terminal, a read would stop the whole simulator (SIGTTIN): such a read fails instead, and
    // the simulator runs on without commands. The reader ends with the input (end of file).
    std::signal(SIGTTIN, SIG_IGN);
    // The reader thread gets its own copy of the IDs, so it does not depend on building, a local
    // of main.
    std::vector<unsigned> ids;
    for (const sim::BuildingDevice &d : building.devices)
        ids.push_back(unsigned(d.spec.id));
    // Static because the detached reader may still be waiting in getline when main's locals are
    // gone, and it needs the mutex and the flag after that wait.
    static std::mutex commandMutex; // a command runs whole before the air goes at the end
    static bool closing = false;
    // Detached because a blocked getline cannot be called off: joining the thread would hold up
    // the exit until another line or the end of the input came. It holds air by reference, so it
    // may use it only while closing is false.
    std::thread([&air, ids] {
        std::string line;
        while (std::getline(std::cin, line)) {
            // Taken after the line has been read, not around the wait for input; otherwise main
            // could not get the mutex at the end while the reader sits idle.
            std::lock_guard<std::mutex> lock(commandMutex);
            // Tested under the mutex and before air is touched, since air may no longer exist once
            // closing is set.
            if (closing)
                return;
            const std::string answer = sim::RunSimCommand(air, ids, line);
            if (!answer.empty()) {
                std::printf("%s\n", answer.c_str());
                std::fflush(stdout);
            }
        }
    }).detach();

    // Installed only after startup has succeeded; until then the signals keep the handling they
    // had, so Ctrl+C is not held back by a slow start.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The handler only sets a flag, so the end is noticed at the next check, up to about 100 ms
    // later.
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        // Waits for a command that is being carried out. The block then releases the mutex, so a
        // reader that gets a line later can take it, see closing and return.
        std::lock_guard<std::mutex> lock(commandMutex);
        closing = true;
    }
    // Stopped explicitly while air and its devices still exist; their destructors run only after
    // main returns.
    transceiver.Stop();
    return 0;
}
