// The pair window (TTR2SensPairForm) of the two-channel relays with inputs, without a window: the
// analysis of an opened pair record (which of the two mirrored records and channels exist), the
// fields the window edits, and what OK writes into both records.
//
// A pair link is two 16-byte records of message type 0xF: the source record in the input's
// device, the destination record in the output's device. In both, byte 5 names the holder's own
// channel (bit 7 set in the source record) and byte 4 the partner's channel.
//
//   byte  0-2   the partner device's ID
//         3     bit 7 enabled, 6 locked, 5 security, 4 acknowledge; low nibble 0xF
//         4     the partner's channel
//         5     the own channel (| 0x80 in the source record)
//         6     the partner channel's object type (1 relay, 0x41 input)
//         7     pair flags: bits 1-0 = 2 with a signal-loss action; bits 2, 3, 5, 6 the device's
//               transfer flags (DTXQAR, DTXQ, STXRepeat, STXChange); bits 4 and 7 zero
//         8     signal-loss time in 5.12 s units, 1-255
//         9     signal-loss action: 0 OFF, 21 ON
//         10-15 first and second repeater of the route from the holder to its partner
//
// Bytes 3 and 7-9 are the same in both records; the routes are each other's reverse.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

namespace TR2Pair {
constexpr uint8_t NewFlags = 0xBF;     // enabled, security, acknowledge; type 0xF
constexpr uint8_t NewPairFlags = 0x4E; // loss action OFF; flags DTXQAR, DTXQ, STXChange
constexpr uint8_t NewTimeIndex = 0x3C; // 60 x 5.12 s = 307.2 s
constexpr uint8_t ActionOnCode = 21;
constexpr int32_t TimeIndexMax = 255;
constexpr int32_t FirmwareForOn = 0x300;

// Analysis bits.
constexpr int32_t SourceObjFound = 0x01;
constexpr int32_t SourceRecFound = 0x02;
constexpr int32_t DestObjFound = 0x04;
constexpr int32_t DestRecFound = 0x08;
constexpr int32_t RecordsAgree = 0x10;

// The signal-loss time as the time edit shows it: [h:]mm:ss.ss with the parts that are needed
// ("5:07.20" for 60, "5.12" for 1, "0" for 0).
QString TimeText(int32_t timeIndex);
// The index of typed seconds: the smallest whose time is at least the typed time less one second,
// within 1..255.
int32_t TimeIndexOfSeconds(double seconds);
// A record's 3-byte big-endian value at `first`.
int32_t Rec24(const TZRF8TxRec &rec, int32_t first);
} // namespace TR2Pair

class TTR2PairModel {
public:
    enum class TAction { None = -1, Dash = 0, Off = 1, On = 2 };
    struct TRouteChoice {
        QString Text;
        int32_t ID = 0;
    };
    // Why OK cannot write both records.
    // NoLinkTable: the side whose record is missing answered that it has no link table
    // (NoLinkTableDevice), so the record can never be made there.
    enum class TApplyBlock { None, NoRecord, NoSource, NoDest, NoLinkTable, Refused };

    // Analyses the record opened in Prvek (its holder).
    TTR2PairModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj);

    // The analysis bits (TR2Pair::...), -1 when the record is no pair record.
    int32_t Analysis() const { return analysis_; }

    TZRF8Element *Prvek() const { return prvek_; }
    TZRF8TxRec *TxRec() const { return txRec_; }
    TZRF8Object *SensObj() const { return sensObj_; }
    TZRF8Object *SourceObj() const { return sourceObj_; }
    TZRF8Object *DestObj() const { return destObj_; }
    TZRF8TxRec *SourceTxRec() const { return sourceTxRec_; }
    TZRF8TxRec *DestTxRec() const { return destTxRec_; }
    // The devices and channels of both sides as the records name them, also when a side is not in
    // the project (-1 when nothing names it).
    int32_t SourceID() const { return sourceId_; }
    int32_t DestID() const { return destId_; }
    int32_t SourceIndex() const { return sourceIndex_; }
    int32_t DestIndex() const { return destIndex_; }

    // ---- Edited fields ----
    bool Enabled = false, Locked = false, Security = false, Ack = false;
    // The device's transfer flags (developer functions only).
    bool DTXQAR = false, DTXQ = false, STXRepeat = false, STXChange = false;
    int32_t TimeIndex = TR2Pair::NewTimeIndex;
    TAction Action = TAction::Dash;
    // "ON" is offered only when every known side's firmware knows it.
    bool OnOffered() const { return onOffered_; }

    QString TimeText() const { return TR2Pair::TimeText(TimeIndex); }
    // A typed time; false (nothing taken) when it does not read. note (when given) gets what is
    // told of a time held to 1..255 units, named by field (what was typed, what was set).
    bool SetTimeText(const QString &text, const QString &field = QString(), QString *note = nullptr);
    void StepTime(int32_t delta);

    // ---- Route ----
    // The choices of route combo 0 or 1: "---- Directly ----" (ID 0), the project's devices that
    // can be configured over the air now except the two paired ones, sorted by text, and a
    // repeater the records name that is none of them ("? [ID]", second).
    const std::vector<TRouteChoice> &RouteChoices(int32_t which) const { return routes_[which ? 1 : 0]; }
    int32_t Route[2] = {0, 0};

    // ---- OK ----
    TApplyBlock ApplyBlock() const;
    // The device of NoLinkTable; null otherwise.
    TZRF8Element *NoLinkTableDevice() const;
    // Creates the missing record through its device's NewSens, writes both records (state
    // edited) and marks both devices for redraw. False, and nothing written, when it cannot.
    bool Apply();

private:
    void Analyse();
    void LoadFields();
    void BuildRoutes();

    TZRF8Element *prvek_;
    TZRF8TxRec *txRec_;
    TZRF8Object *sensObj_;
    int32_t analysis_ = -1;
    TZRF8Object *sourceObj_ = nullptr;
    TZRF8Object *destObj_ = nullptr;
    TZRF8TxRec *sourceTxRec_ = nullptr;
    TZRF8TxRec *destTxRec_ = nullptr;
    int32_t sourceId_ = -1, destId_ = -1;
    int32_t sourceIndex_ = -1, destIndex_ = -1;
    bool onOffered_ = false;
    std::vector<TRouteChoice> routes_[2];
    mutable TApplyBlock refused_ = TApplyBlock::None;
};
