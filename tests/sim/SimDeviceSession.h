// A simulated radio device that answers the program's remote commands the way a device does:
// sessions (login with or without a password, master-key login, keep-alive, logout, password
// change) with the command counter rules, refusals, the memory commands over its memory images
// (state, segment read and write, used-segment read of the link table, record erase, memory
// erase with the guard bytes) and the object commands (configuration, state, scenes, priority,
// and the multi-object exchange answered in chunks).
//
// Written from the wire format: the telegram bytes and the session encryption are built here;
// only the AES primitive (radio/Aes.h) and the key-file constants (radio/RadioKeys.h) are shared
// with the program. The rules it fixes are listed in tests/sim/README.md.
//
// Settings and observations may be used from any thread; commands are answered on the air's
// thread.
#pragma once

#include "tests/sim/SimDevice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

// The time the simulated devices' own processes run on (dimmer ramps, roller travels, test
// pulses, counters, scripted inputs, measurements, valve periods, data variables), in ms: the
// steady clock, or the source a test sets, which then decides alone how far a process has got
// when a device is asked (an empty source: the steady clock again). Any thread.
void SetDeviceClock(std::function<int64_t()> nowMs);
int64_t DeviceNowMs();

// One object (channel) of a simulated device.
struct SimObject {
    Bytes config;                 // configuration record (byte 0 = object type)
    Bytes state;                  // state record
    int sceneSize = 0;            // bytes per scene value (0: no scenes)
    std::array<Bytes, 16> scenes; // scene values, sceneSize bytes each
    int priority = -1;            // priority value, -1: none
    // A pulse relay channel's test pulse (steady-clock ms; -1 none): on from pulseOn to pulseOff.
    int64_t pulseOn = -1, pulseOff = -1;
    // A pulse counter object's count and when it was last set (steady-clock ms; -1 not yet).
    uint32_t count = 0;
    int64_t countSince = -1;
    // A roller channel's travel (half percent, steady-clock ms): from rollFrom at rollStart to
    // rollTo at rollEnd; the tilt reaches rollIncl at the end. rollStart -1: standing at rollFrom.
    int rollFrom = 0, rollTo = 0, rollIncl = 0;
    int64_t rollStart = -1, rollEnd = -1;
    bool rollInit = false;
    // A dimmer channel's ramp (half percent, steady-clock ms): from dimFrom at dimStart to dimTo
    // at dimEnd. dimStart -1: standing at dimFrom.
    int dimFrom = 0, dimTo = 0;
    int64_t dimStart = -1, dimEnd = -1;
    bool dimInit = false;
    // The addressing of an older DALI output's bus (steady-clock ms): running from addrStart to
    // addrEnd, reported as ended after that until a level command. addrStart -1: none.
    int64_t addrStart = -1, addrEnd = -1;
    // A scripted input (a contact module's): the states it runs through in a loop, each held for
    // its time (ms), from the first time its state is asked; empty: the state stays as set.
    std::vector<std::pair<int, Bytes>> script;
    int64_t scriptSince = -1;
    // An analog input's measuring memory (object type 0x54): 256 bytes, made on first use; the
    // raw words (Uhi, Ulo, Uin, word 3) a measurement gives; when a started measurement is done.
    Bytes slave;
    std::array<uint16_t, 4> measRaw{};
    int64_t measDoneAt = -1;
    // A light object (type 83) that sees the device's own luminaires: lux per half percent of the
    // output 1 of each second-generation regulator (type 20), added to the light it reports. 0:
    // the light stays as set.
    double luminaire = 0;
    // The device holds the configuration read only: a configuration write is answered 0x8E and
    // changes nothing.
    bool configReadOnly = false;
    // Not 0: a state command whose first data byte is refusedStateCommand (any state command
    // with data when it is -1) is answered with this error status and changes nothing, as a
    // channel answers what it cannot take; state reads are answered as ever.
    uint8_t stateRefusal = 0;
    int refusedStateCommand = -1;
    // Not 0: every scene command (read, write, carrying out) is answered with this error status.
    uint8_t sceneRefusal = 0;
    // Not 0: every priority command (read or set) is answered with this error status.
    uint8_t priorityRefusal = 0;
    // An analog input that holds its calibration coefficients (measuring memory bytes 64-79,
    // blocks 8 and 9) read only: a block write there is answered 0x8E and changes nothing.
    bool coefficientsReadOnly = false;
    // Only block 9 of the coefficients is read only: a write of block 8 is taken, one of block 9
    // answered 0x8E and kept.
    bool coefficientBlock9ReadOnly = false;
    // Not 0: an analog input's write of block 16 that starts a measurement (byte 128 bit 7) is
    // answered with this error status and starts nothing; its other commands as ever.
    uint8_t measurementStartRefusal = 0;
    // The priority is read only: a set is answered 0x8E and changes nothing; a read as ever.
    bool priorityReadOnly = false;
};

// One memory of a simulated device.
struct SimMemory {
    Bytes image;
    int segCode = 3;     // segments of (segCode + 1) x 8 bytes
    uint16_t change = 1; // change counter, advanced by every write and erase
    bool readOnly = false;
    // Not 0: every segment read (0x40, 0x60) of the bytes from readRefusalFrom on is answered with
    // this error status; the state read, and the reads before that address, are answered as ever.
    uint8_t readRefusal = 0;
    int readRefusalFrom = 0;
    // Not 0: every record erasure (0x80) is answered with this error status and erases nothing.
    uint8_t eraseRefusal = 0;
};

enum class SimRefusal { None, Busy, Locked, Menu, NoBaseId };

class SimSessionDevice : public SimDevice {
public:
    // spec.password: empty, or 12 hex digits (the 6 password bytes); spec.memories become the
    // device's memories with segment code 3.
    explicit SimSessionDevice(DeviceSpec spec);

    // --- settings ---
    void SetMemory(int id, const Bytes &image, int segCode = 3, bool readOnly = false);
    // The memory's segment reads are answered with the error status from now on (0: answered):
    // those of its bytes from `from` on (a read of used slots: also one that would answer a slot
    // there), the reads before that address as ever.
    void SetMemoryReadRefusal(int id, uint8_t status, int from = 0);
    // The memory's record erasures are answered with the error status from now on (0: carried out).
    void SetRecordEraseRefusal(int id, uint8_t status);
    void SetObject(int index, const SimObject &obj);
    // A master key of 16 bytes accepted by the master-key login; empty: none.
    void SetMasterKey(const Bytes &key);
    // Refuses the next `count` logins (-1: every login) in the given way.
    void SetRefusal(SimRefusal r, int count = -1, uint16_t lockCfgi = 0x1234, uint32_t proposal = 0);
    // Silent: hears everything and answers nothing.
    void SetSilent(bool silent);
    // The device answers until it has answered a command with an error status (0x80-0xBF: a
    // refused write or read; not "not found", its answer for a memory it lacks), and is silent
    // from then on (SetSilent(false) ends it): the link
    // can then be cut right after a refusal, before anything else reaches the device.
    void SetSilentAfterRefusal(bool on);
    // Largest chunk of a multi-object answer (bytes after the two address bytes).
    void SetChunkSize(int n);
    // Not 0: every multi-object request (not its continuation) is answered with this error
    // status as a whole, and none of its commands is carried out.
    void SetMultiRefusal(uint8_t status);
    // The gear on the DALI bus behind the controller object (replaces the gear memory 6 knows).
    void SetDaliGear(const std::vector<DaliGearSpec> &gear);

    // Answers one command as it would heard on air, without the air (benchmarks): the reply
    // payload from the length byte on, or empty when the device stays silent.
    Bytes Handle(const Bytes &command);

    // --- observations ---
    Bytes MemoryImage(int id) const;
    uint16_t MemoryChange(int id) const;
    SimObject Object(int index) const;
    // The raw words the analog input's channel `index` measures from now on (as the applied
    // reference gives them).
    void SetAnalogRaw(int index, const std::array<uint16_t, 4> &raw);
    // The light a light sensor measures from now on (lux): its light objects (type 83) report it
    // as the measured light and as sensor 0's (valid), its regulators (19, 20) as their measured
    // light, each as the devices' 24-bit float.
    void SetLux(double lux);
    Bytes PasswordBytes() const;
    bool LoggedIn() const;
    int Logins() const;                  // accepted logins
    int Commands() const;                // commands heard (duplicates included)
    int Executed() const;                // commands carried out (duplicates not)
    std::vector<Bytes> Requests() const; // decrypted request data (from byte 9) in order
    // The last command word written to the diagnostic log (memory 9), 0 before any.
    uint32_t LastDiagLogCommand() const;
    // The DALI gear as the bus has it now (short address -1: none).
    std::vector<DaliGearSpec> DaliBus() const;
    // What a data transceiver's DATA object sent on its serial line, one frame per entry, oldest
    // first (SimDataTrx.cpp).
    std::vector<Bytes> LineLog() const;
    // The value bytes a DATA object's variable holds (empty: never set and no initial value).
    Bytes DataVariable(int index) const;

protected:
    void OnCommand(const Received &r) override;
    // A transmitter's telegram: the links of the link table (memory 7) that name it move the
    // roller channels of their byte 7 (tests/sim/README.md).
    void OnOther(const Received &r) override;

private:
    Bytes Answer(const Bytes &cmd, bool &reply);
    Bytes Session(uint8_t code, const Bytes &data, uint8_t &status, bool &endSession);
    Bytes MemoryCommand(const Bytes &data, uint8_t &status);
    Bytes ObjectCommand(const Bytes &data, uint8_t &status);
    Bytes ObjectAnswer(uint8_t obj, const Bytes &cmd, uint8_t &status);
    Bytes MultiChunk(int offset, uint8_t &status);
    // Where object obj's scene i lives in the scene memory (4): the memory and the offset of the
    // value's first byte, size its bytes. Null when the device has no scene memory or its header
    // gives the object no scenes (then the object's own scenes serve).
    SimMemory *SceneInMemory(int obj, int i, int &at, int &size);
    void DiagLogCommand(SimMemory &m);
    Bytes Build(const Bytes &cmd, uint8_t status, uint16_t cmdi, const Bytes &data, bool encrypt,
                const std::array<uint8_t, 6> &pass) const;

    mutable std::mutex smx_;
    static constexpr int kDiagLogMem = 9;
    std::array<uint8_t, 4> diagCmd_{};
    uint32_t lastDiagCommand_ = 0;
    std::array<uint8_t, 6> pass_{};
    bool hasPass_ = false;
    std::map<int, SimMemory> mems_;
    std::map<int, SimObject> objs_;
    // The DALI bus behind a DALI controller object (type 8) and the controller's driver: the gear
    // given by SetDaliGear, else the gear the controller's table in memory 6 knows, made when
    // the driver first gets a command; the driver's search state, its reply cache and the
    // forward batch or flash it runs (SimDali.cpp).
    struct DaliGear {
        int shortAddr = -1; // 0-63, -1 none
        uint32_t random = 0xFFFFFF;
        uint16_t groups = 0;
        uint8_t level = 0, minLevel = 1, maxLevel = 254, physMin = 1, powerOn = 254, sysFail = 254;
        uint8_t type = 6, curve = 0;
        bool failure = false;
        uint16_t refuses = 0; // groups the gear does not join
    };
    struct DaliRecord {
        uint32_t low = 0, high = 0;
    };
    std::vector<DaliGear> daliGear_;
    bool daliBusMade_ = false;
    uint8_t daliSearch_ = 0; // driver search state 0xC0-0xFF, 0 released
    uint8_t daliIndex_ = 0, daliSA_ = 0;
    int daliPending_ = 0; // work finished at the next driver command: 0x44, 0x62, 0x64
    uint8_t daliScanFrom_ = 0;
    uint16_t daliCfg_ = 0;
    std::vector<int> daliRun_; // addressing run: the gear still to address
    uint8_t daliDtr0_ = 0, daliDtr1_ = 0, daliDtr2_ = 0, daliEnabledType_ = 0;
    int daliCacheType_ = 0;
    std::array<DaliRecord, 64> daliCache_{};
    uint8_t daliSpecialType_ = 0;
    uint64_t daliSpecial_ = 0;
    Bytes daliLastHeader_;
    uint8_t daliFlashing_ = 0;
    std::array<Bytes, 16> daliResults_{};
    Bytes daliLast_;
    Bytes DaliDriver(SimObject &o, const Bytes &cmd);
    Bytes DaliErrorScan(SimObject &o);
    Bytes DaliDiagBlock(const SimObject &o, uint8_t block) const;
    // All gear that share the random address of gear i (a search cannot tell them apart).
    std::vector<DaliGear *> DaliSameRandom(const DaliGear &g);
    void DaliRunDrop(uint32_t random); // the addressing run is done with the gear of this random address
    void DaliMakeBus();
    Bytes DaliFrame(uint8_t addr, uint8_t op);
    Bytes DaliStateReply() const;
    Bytes DaliRecordReply(uint8_t selector) const;
    void DaliFinishPending();
    void DaliCachedScan();
    void DaliRandomSearch();
    void DaliRunNext();
    void DaliBatch(const Bytes &cmd);
    void DaliRunRecord(DaliRecord &r);
    // The DATA object of a data transceiver (object type 24): its variables, by index, with the
    // time each was set; the frames it sent on its serial line; its counters and the last sent
    // message (SimDataTrx.cpp).
    struct DataTrx {
        std::map<int, Bytes> values;
        std::map<int, int64_t> setAt;
        std::vector<Bytes> line;
        uint16_t sent = 0, received = 0;
        uint8_t lastTx = 0;
        int64_t lastTxAt = -1;
        uint8_t validity = 0; // state byte 0 bits 5-4
    };
    DataTrx data_;
    // The device has a data transceiver's DATA object (object type 24).
    bool HasDataObject() const;
    Bytes DataCommand(SimObject &o, const Bytes &p);
    Bytes DataState() const;
    void DataSend(const Bytes &frame, bool macros);
    Bytes DataExpand(const Bytes &frame);
    bool DataVarType(int index, int &type) const;
    Bytes DataValue(int index, int type);
    // A link record (memory 7) whose byte 7 names the DATA object: its action carried out.
    void DataLink(const uint8_t *rec);
    void DataSendMessage(int m);
    Bytes masterKey_;
    SimRefusal refusal_ = SimRefusal::None;
    int refusalCount_ = 0;
    uint16_t lockCfgi_ = 0;
    uint32_t proposal_ = 0;
    bool silent_ = false;
    bool silentAfterRefusal_ = false;
    int chunkSize_ = 24;
    uint8_t multiRefusal_ = 0;

    bool session_ = false;
    uint16_t expected_ = 0; // CMDI of the next new command
    Bytes lastReply_;       // the reply to the last command, sent again for a duplicate
    uint16_t lastCmdi_ = 0;
    bool haveLast_ = false;
    int logins_ = 0, commands_ = 0, executed_ = 0;
    uint16_t sessionBase_ = 0x0100;
    std::vector<Bytes> requests_;
    Bytes multiAnswer_;
    int multiSession_ = 0;
};

// Whitened AES-128 of the session key over bytes first..last in 16-byte blocks (the last one
// overlapping its predecessor). False without keys or for a range shorter than 16.
bool SimSessionCrypt(bool encrypt, uint8_t *buf, int first, int last, uint8_t cfgi, uint32_t id,
                     const std::array<uint8_t, 6> &pass);

} // namespace sim
