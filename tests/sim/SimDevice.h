// Simulated radio devices and the air between them and the simulated transceiver.
//
// Written from the wire format alone: the telegram bytes (routes, search answers, device
// telegrams with counter, hash and encryption, the signal-strength detection) are built here;
// only the AES primitive (radio/Aes.h) and the key-file constants (radio/RadioKeys.h) are shared
// with the program. What a device does where the protocol leaves it open is fixed in
// tests/sim/README.md.
//
// Threads: the air runs its own thread. Devices hear and answer on it; every public action of a
// device or of the air may be called from any thread (actions are posted to the air's thread).
#pragma once

#include "tests/sim/SimWire.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class SimTransceiver;
class SimAir;

// The air's name for the transceiver.
constexpr uint32_t kTransceiverNode = 0;

// What a device is: its ID, a catalogue kind (a label; the catalogue itself goes by the ID and
// the base memory), its password text and its memory images (memory 0 is the base memory).
struct DeviceSpec {
    uint32_t id = 0;
    std::string kind;
    std::string password;
    std::map<int, Bytes> memories;
    // A battery transmitter: it sleeps between its own telegrams, so no remote command (login,
    // memory or object command) ever gets an answer; it answers searches from its base memory.
    bool battery = false;
};

// One telegram as a device received it: the payload with the route taken out.
struct Received {
    Bytes payload;               // from the length byte on, unrouted
    int8_t rssi = 0;             // at which this device heard it
    std::vector<uint32_t> route; // repeaters of a routed telegram (empty: direct)
    uint32_t from = 0;           // the air node that sent this copy
};

// A device's own telegram (what listening hears).
struct OwnTelegram {
    uint8_t msgType = 1;   // 0-15
    int security = 0;      // 0 none, 1 counter, 2 hash, 3 encrypted
    Bytes data{0};         // byte 6 (state flags) and the data bytes after it (1-19 bytes)
    bool identify = false; // the identify flag of byte 2
    Bytes retr;            // 0-3 retransmission bytes
    int repeats = 1;       // how often the same telegram goes out
    int repeatGapMs = 30;
};

class SimDevice {
public:
    explicit SimDevice(DeviceSpec spec);
    virtual ~SimDevice() = default;
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    uint32_t Id() const { return spec_.id; }
    const DeviceSpec &Spec() const { return spec_; }
    // Memory image (a copy; empty when the device has none).
    Bytes Memory(int memId) const;

    // --- actions (any thread) ---
    // Sends an own telegram (repeats included); the 16-bit counter advances once per call.
    void SendOwn(const OwnTelegram &t);
    // Sends the identification a device sends after a reset (0x85 with CFGI 0).
    void SendReset();
    uint16_t Counter() const;
    void SetCounter(uint16_t c);
    // Answers to the program's remote commands (even types 0x90-0xBE): the reply payload from
    // the length byte on, or nothing for no answer. The later command engine replaces this by
    // sessions in OnCommand.
    using CommandAnswer = std::function<Bytes(const Bytes &command)>;
    void SetCommandAnswer(CommandAnswer answer);
    int AnswerDelayMs = 20;

    // --- called by the air on its thread ---
    // A telegram this device heard: routes are followed here, the rest goes to Dispatch.
    void Heard(const Bytes &telegram, int8_t rssi, uint32_t from);
    void Attach(SimAir *air) { air_ = air; }

protected:
    // Per-telegram dispatch of a telegram meant for this device (unrouted, or at the end of its
    // route), by type: 0x84 OnSearch, 0x90-0xBF with bit 0 clear OnCommand, anything else
    // OnOther. A subclass adds behaviour by overriding these.
    virtual void Dispatch(const Received &r);
    virtual void OnSearch(const Received &r);
    virtual void OnCommand(const Received &r);
    virtual void OnOther(const Received &) {}
    // Sends a reply payload back the way r came (routed back through r's route) after delayMs.
    void Reply(const Received &r, const Bytes &payload, int delayMs);
    // Sends a telegram on air from this device after delayMs.
    void Transmit(const Bytes &telegram, int delayMs);
    // The search answer (0x85) of this device for a CFGI, with the strength it heard.
    Bytes SearchAnswer(uint8_t cfgi, int8_t heardRssi) const;

    DeviceSpec spec_;
    SimAir *air_ = nullptr;
    mutable std::mutex mutex_;

private:
    void Repeat(const Bytes &t, uint8_t routeState, int hops, const std::vector<uint32_t> &route, const Bytes &payload,
                int8_t rssi, int senderIndex, int myIndex, bool back);

    uint16_t counter_ = 0;
    bool hidden_ = false;
    CommandAnswer commandAnswer_;
    std::mt19937 rng_;
};

// Builds the bytes of a device's own telegram (security, retransmission bytes); empty when the
// telegram cannot be built (length, or a key the security mode needs is not loaded).
Bytes BuildOwnTelegram(uint32_t id, const OwnTelegram &t, uint16_t counter);

class SimAir {
public:
    // Listens to what the transceiver sends and hands what devices send to it.
    explicit SimAir(SimTransceiver &transceiver);
    ~SimAir();
    SimAir(const SimAir &) = delete;
    SimAir &operator=(const SimAir &) = delete;

    // Adds a device, in range of the transceiver with rssi (both ways) unless rssi is 0.
    SimDevice &AddDevice(std::unique_ptr<SimDevice> device, int8_t rssiToTransceiver = -60);
    SimDevice *Device(uint32_t id);
    // Link strengths: b hears a at rssi (SetLink sets both directions). Nodes: device IDs and
    // kTransceiverNode. No link: out of range.
    void SetLink(uint32_t a, uint32_t b, int8_t rssi);
    void SetLinkOneWay(uint32_t from, uint32_t to, int8_t rssi);
    void RemoveLink(uint32_t a, uint32_t b);
    // Sends a telegram on air from a node after delayMs (any thread).
    void Transmit(uint32_t from, const Bytes &telegram, int delayMs);
    // Runs an action on the air's thread after delayMs.
    void Post(int delayMs, std::function<void()> action);
    // Every telegram sent by a device so far: (sender, bytes).
    std::vector<std::pair<uint32_t, Bytes>> DeviceTraffic() const;

    // Time a repeater takes to pass a telegram on.
    int HopDelayMs = 15;

private:
    using Clock = std::chrono::steady_clock;
    void Run();
    void Deliver(uint32_t from, const Bytes &telegram);

    SimTransceiver &transceiver_;
    int listenerId_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::multimap<Clock::time_point, std::function<void()>> timers_;
    std::map<uint32_t, std::unique_ptr<SimDevice>> devices_;
    std::map<std::pair<uint32_t, uint32_t>, int8_t> links_;
    std::vector<std::pair<uint32_t, Bytes>> traffic_;
    std::thread thread_;
};

// Reads a building description (tests/sim/README.md) into device specs and links. False with a
// reason in *error for a file that cannot be read or is not valid.
// One DALI control gear on the bus behind a DALI controller object.
struct DaliGearSpec {
    int shortAddr = -1;         // 0-63, -1: no short address
    uint32_t random = 0xFFFFFF; // 24-bit random address
    uint16_t groups = 0;        // bit g: member of group g
    uint8_t level = 0;          // actual level
    uint8_t type = 6;           // device type
    bool failure = false;       // lamp failure
    uint16_t refuses = 0;       // bit g: ADD TO GROUP g is not taken
};
struct BuildingLink {
    uint32_t a = 0, b = 0;
    int8_t rssi = 0;
};
// One object (channel) of a building's device: its configuration record (byte 0 the object
// type), its state record and its priority level (-1: the object has no priority); a light object
// may see the device's own luminaires (attribute luminaire).
struct BuildingObject {
    Bytes config;
    Bytes state;
    int priority = -1;
    std::vector<std::pair<int, Bytes>> script; // states a scripted input runs through (ms, state)
    double luminaire = 0;                      // a light object's lux per half percent of its regulators' output 1
};
struct BuildingDevice {
    DeviceSpec spec;
    int8_t rssi = -60; // to the transceiver; 0 out of its range
    std::map<int, BuildingObject> objects;
    std::vector<DaliGearSpec> daliGear; // the DALI bus behind its controller object
};
struct Building {
    std::vector<BuildingDevice> devices;
    std::vector<BuildingLink> links;
};
bool LoadBuilding(const std::string &path, Building &out, std::string *error);
// Adds the building's devices and links to the air.
void Populate(SimAir &air, const Building &b);

} // namespace sim
