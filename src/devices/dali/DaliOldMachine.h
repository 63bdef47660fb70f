// The commissioning machine of the older DALI window: the same driver commands and DALI frames as
// the newer machine, but stepped every 400 ms, sending through the element's first object in the
// 3-byte form, and without reply cache, forward batches, flashing, diagnostics, address moves or
// controller tables. Its records and machine fields are held in a TDALISEARCH used only as the
// store of the 81 slots (the window's groups tab works on it as on the newer window's), never
// stepped itself. Window-free: the older window steps it, maps it and hands it the user's actions.
#pragma once

#include "base/DateTime.h"
#include "devices/dali/DaliSearch.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class TZRF8Element;
class TZRF8Object;

// What the older machine tells its window: no reply for two minutes.
class TDaliOldSignals : public QObject {
    Q_OBJECT
signals:
    void CmdError();
};

class TDaliOldMachine {
public:
    static constexpr int32_t TickMs = 400;

    TDaliOldMachine(TZRF8Element *element, bool online);

    // The slots and the machine fields (AState, SearchAState, SearchSHORT, SearchINDEX, SearchCFG,
    // SearchINITSA, SearchPerVarChanged, LastRxSlaveState, LastRxTime, NewRqDaliCmd, DaliCmd).
    TDALISEARCH Bus;
    TZRF8Element *Prvek = nullptr;
    TZRF8Object *Channel = nullptr; // the element's first object, whatever its type
    bool Online = false;
    int32_t IdleTicks = 0;
    // Per channel 0-3: the channel's DALI address byte, with its group's bit (0x100 << g) for a group.
    std::array<int32_t, 4> ChannelDA{};
    bool LogEnabled = false;
    QStringList Log;
    TDaliOldSignals Signals;

    // ---- records ----
    static void LampRecordClearOld(TDaliLamp &l, int32_t slot);
    // Records 0-63 from the element's extra store (all 81 cleared first) and back; a record
    // without gear removes its entry.
    void LoadRecords();
    void SaveRecords() const;
    void ReadChannelDA();
    // Gear whose wanted groups differ from those read, and gear known but not confirmed by a scan.
    int32_t ChangedCount() const;
    int32_t LostCount() const;
    bool Busy() const { return Bus.AState > 1; }

    // ---- user actions ----
    enum class TScan { Short, New, Readdress };
    void StartScan(TScan kind, bool withdraw);
    void Stop();
    void WriteChanges();
    void EraseChanges();
    void EraseLostLamps();
    // A command word as the switch, arc power and save buttons carry it (Tag < 512 takes the
    // selected address byte, bit 0 cleared, into bits 8-15): one request, then back to the lock.
    void SingleCommand(uint32_t tag, int32_t selectedAddrByte);
    // The test lamps in records 0-32 (a developer's function: the window asks first).
    void FillTestLamps();

    // ---- the machine ----
    // One 400 ms step: the reply taken, the current state's step, the chosen command sent, the
    // link watched.
    void Step();
    void ReturnToLockState(bool checkSavePersistentVariables);
    void ResetLastCmd(int32_t n) { Bus.ResetLastCmd(n); }
    // As the newer machine's, but the bar shows its error whenever the last reply is over 30 s old.
    void SetProgress(int32_t position, int32_t minimum, const QString &text, int32_t maximum);
    QString DebugStateText() const;

    // ---- closing without blocking ----
    // Releases the bus; CloseStep (every tick, with the time since BeginClose) answers true once
    // the window may close: the release answered or 4 s passed, and for a driver of version
    // 0x107 or later four more seconds for the driver to finish.
    void BeginClose();
    bool CloseStep(int32_t elapsedMs);
    bool Closing() const { return closePhase_ > 0; }
    uint16_t DriverVersion() const;

private:
    void takeReply();
    void storeResult(int32_t status, int32_t value);
    void stepState();
    void stepScan();
    void stepAddressing();
    void stepRequest();
    void stepSave();
    void stepWrite();
    void stepValues();
    void send();
    void choose(uint32_t cmd) { chosen_ = cmd; }
    void driver(int32_t code, int32_t b1, int32_t b2)
    {
        chosen_ = uint32_t(code & 0xFF) << 16 | uint32_t(b1 & 0xFF) << 8 | uint32_t(b2 & 0xFF);
    }
    void frame(int32_t addr, int32_t opcode)
    {
        chosen_ = 0x1000000u | uint32_t(addr & 0xFF) << 8 | uint32_t(opcode & 0xFF);
    }
    bool sendIfNew();
    bool lastHasResult() const { return Bus.DaliCmd[3] > 0; }
    bool free() const;
    void log(const QString &line);
    double secondsSinceReply() const;

    std::optional<uint32_t> chosen_;
    bool replyCommand_ = false;
    int32_t closePhase_ = 0;
    int32_t closeStart_ = 0;
    uint16_t closeVersion_ = 0;
};
