// Channels and process identifiers (PIDs) of the single-board gateway. The gateway's software
// publishes values of radio channels under numbered PIDs; the installer picks channels of the
// project, each channel makes up to six PIDs from the template of its message type, and a PID may
// carry an item of the home-automation server, a logging flag and an export option. Every record
// has a TAB line of the gateway's configuration file ("k5ch", "PID", "k5logd", "zoxmle").
//
// PID numbers are grouped by value type: 10000-19999 Int32, 20000-29999 Float, 30000-39999 Bool,
// 40000-49999 String. A number up to 10 is never a PID: in a channel's slot it is the value type
// of a PID not yet made.
#pragma once

#include "devices/gateways/OpenHABRecords.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TZRF8Element;
class TZRF8Object;

namespace RPIGate {
enum TValueType : uint8_t { vtUnknown = 0, vtInt32 = 1, vtFloat = 2, vtBool = 3, vtString = 4 };
constexpr uint16_t kDrvChannel = 0x0003; // owner field a: the channel driver
constexpr int32_t kMaxSmallValue = 10;   // slot values up to this are value types, not PIDs
} // namespace RPIGate

// Export option of a PID.
struct TZOXMLE {
    bool Enabled = false;
    int32_t EID = 0; // element ID in the receiving system
    QString EType;   // "SW", "ACT", "ROLL", "DIMM", "TMPSET", "SIG", "TEMP", "HUMI"
    QString Range;
    QString Name;
    void ZoXmlEClear() { *this = TZOXMLE(); }
    static const std::vector<QString> &ETypes();
};

class TRPIGATEPID {
public:
    TRPIGATEPID() { Init(-1, -1); }

    bool Defined = false;
    uint16_t PID = 0;
    uint8_t ValueType = 0;
    uint16_t OwnerMask = 0;  // eight 2-bit driver fields a..h
    uint16_t ChangeMask = 0; // drivers told of changes, same fields
    QString MinValue, MaxValue, Step, Resolution, Scale;
    QString PrefixName;  // the PID's name ("Status", "Level 1")
    QString PostFixName; // unit ("%", "°C")
    QString RW;          // "", "R", "W", "RW"
    bool LogEnabled = false;
    std::unique_ptr<TOPENHABITEM> OHItem;
    TZOXMLE ZoXml;

    // 1..4 for the four PID ranges, 0 for any other number.
    static int32_t TypeFromPID(int32_t pid);

    void Init(int32_t nPID, int32_t nValueType);
    void NewSetting(int32_t nValueType, uint16_t nOwnerMask, uint16_t nChangeMask, const QString &nPrefixName,
                    const QString &nPostFixName, const QString &nRW);
    void NewDistance(const QString &nMinValue, const QString &nMaxValue, const QString &nStep,
                     const QString &nResolution, const QString &nScale);
    // Replaces the item by the given one (a new empty one for none) and points its PIDs at this
    // PID as its RW text allows.
    TOPENHABITEM *AddOHItem(std::unique_ptr<TOPENHABITEM> item = nullptr);
    void DeleteOHItem() { OHItem.reset(); }

    // Kinds "PID", "k5logd", "zoxmle": the line and its field count; another kind: empty, -1.
    int32_t EncodeTSVLine(QString &line, const QString &kind) const;
    // A "PID" line: the value type, or -1 for another kind, a missing PID or a value type of 0.
    int32_t DecodeTSVLine(const QString &line);
};

// The PIDs, sorted by number (equal numbers after the existing ones). Owns its records.
class TRPIGatePIDList {
public:
    int32_t Count() const { return int32_t(list_.size()); }
    TRPIGATEPID *At(int32_t i) const { return list_[size_t(i)].get(); }
    TRPIGATEPID *Search(int32_t pid) const;
    // The lowest free number of a type's range; the type itself (≤ 10) when the range is full or
    // the type has no range.
    int32_t SearchFreePID(int32_t type) const;
    // With PIDindex > 10 the record of that number (re-initialised) or a new one; with PIDindex ≤ 10
    // a new record of the next free number of the type. nullptr when none is free.
    TRPIGATEPID *InsertNewPID(int32_t nPIDType, int32_t PIDindex);
    TRPIGATEPID *Insert(std::unique_ptr<TRPIGATEPID> pid);
    // Unlinks and frees the record; false when it is not in the list.
    bool Delete(const TRPIGATEPID *pid);
    void Clear() { list_.clear(); }

private:
    std::vector<std::unique_ptr<TRPIGATEPID>> list_;
};

// One radio channel of the project published by the gateway.
class TRPIGATEK5CH {
public:
    TZRF8Element *Prvek = nullptr;
    TZRF8Object *Kanal = nullptr;
    // 0: device ID (bits 0-23), channel index (24-27). 1: for a transmitting channel the channel
    // object ID (0-23), message type (24-27) and bit 28. 2: extra code (low 16 bits extend item
    // names). 3: object type in bits 24-30, low bits 0x858F.
    uint32_t Cfg[4] = {0, 0, 0, 0};
    uint16_t PIDs[6] = {0, 0, 0, 0, 0, 0};
    int32_t RowIndex = -1;
    QString Popis;

    // The channel key of the window's lists: word 0 with bit 0x40000000.
    uint32_t Key() const { return (Cfg[0] & 0x0FFFFFFF) | 0x40000000; }
    int32_t MsgType() const { return int32_t((Cfg[1] >> 24) & 15); }

    void UpdateDataFromObj(TZRF8Object *aKanal);
    // Slot i := Pid_i when it is ≥ 0.
    void SetPIDsType(int32_t Pid0, int32_t Pid1, int32_t Pid2, int32_t Pid3, int32_t Pid4, int32_t Pid5);
    // Makes the channel's PIDs from the template of its message type. A message type without a
    // template leaves no PID behind.
    int32_t PIDsDefine(TRPIGatePIDList &PIDarray, uint16_t DrvMask);
    // Frees the channel's PIDs; the slots keep the value types with TypeStore, else become 0.
    void PIDsFree(TRPIGatePIDList &PIDarray, bool TypeStore);
    // "RF" + device ID + "t"/"r" + channel + slot letter (+ extra code): "RF2013A0t1c".
    QString GetUnicatePIDName(int32_t PidIndex) const;

    int32_t EncodeTSVLine(QString &line) const;
    // The low 28 bits of Cfg word 0, or -1 when the line is not a channel line.
    int32_t DecodeTSVLine(const QString &line);
};

// The channels in row order (rows from 1). Owns its records.
class TRPIGateChannelList {
public:
    int32_t Count() const { return int32_t(list_.size()); }
    TRPIGATEK5CH *At(int32_t i) const { return list_[size_t(i)].get(); }
    // nRowIndex > 0: at that row, the rows behind move down; else appended after the last row.
    TRPIGATEK5CH *Insert(std::unique_ptr<TRPIGATEK5CH> ch, int32_t nRowIndex);
    // Unlinks the record (the rows behind move up) and hands it back.
    std::unique_ptr<TRPIGATEK5CH> Delete(const TRPIGATEK5CH *ch);
    void Move(const TRPIGATEK5CH *ch, int32_t row);
    // The first record that passes the key test (nExpID ≤ 0 all; with bit 0x40000000 the low 28
    // bits of Cfg word 0 equal; else none) and the row test (nRowIndex ≤ 0 all).
    TRPIGATEK5CH *Find(int32_t nExpID, int32_t nRowIndex) const;
    void ClearAll() { list_.clear(); }

private:
    std::vector<std::unique_ptr<TRPIGATEK5CH>> list_;
};
