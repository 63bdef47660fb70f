// The data transceiver's commands and state, as the test page of its setup window offers them:
// variables read and written, transmit messages and direct frames sent on the serial line, the
// byte counters reset, sending stopped, the relays switched, and the DATA object's state decoded.
//
// Nothing here sends a radio message: a command fills an object's command buffer `CMD` and marks
// it for writing (MemStateState 0x40); the command engine carries it out. Replies come back in
// the DATA object's state (`MemState`) and, for a variable read or a direct frame, in its second
// state (`MemSlaveState`: byte 1 the variable index or 255 for a frame, byte 2 bits 4-0 the type,
// bytes 3-4 the age in tenths of a second, then the value).
//
// Command buffers (byte 0 is the state command with its data length):
//   read variable v             02 FE v
//   write variable v            n+6 t 00 FF FF FF v value (t the type for numeric types, else n)
//   send transmit message m     05 20 m delay count repeat (255 each: as the message says)
//   direct frame, older fw      n+1 80+n frame
//   direct frame, fw 0x0112     n+6 A0+n 40 64 00 05 f frame (f 0x00 data or text, 0x40 with
//                               macros, 0x60 test)
//   counters / stop / flush     06 A0 k 00 00 00 00 (k 0C, 20, 10)
//   state query                 00
//   relay on / off              01 1F / 01 0F
#pragma once

#include "devices/datatrx/TRDataRecords.h"
#include "model/Memory.h"

#include <QString>
#include <cstdint>
#include <pugixml.hpp>
#include <utility>
#include <vector>

class TZRF8CfgRecList;
class TZRF8Element;
class TZRF8Object;

// Entries of the message list that are direct frames instead of transmit messages.
namespace TrDataDirect {
constexpr int32_t OldText = 1000, OldData = 1001;     // older firmware
constexpr int32_t Text = 2000, Data = 2001;           // firmware 0x0112
constexpr int32_t TextMacro = 2004, TestMacro = 2006; // firmware 0x0112
} // namespace TrDataDirect

// Codes of the DATA object's control command.
namespace TrDataControl {
constexpr uint8_t ResetCounters = 0x0C, StopAllSending = 0x20, Flush = 0x10;
} // namespace TrDataControl

constexpr int32_t TrDataMaxDirectFrame = 19; // bytes of a direct frame
constexpr uint8_t TrDataByCfg = 255;         // delay, count or repeat time as the message says

// ---- command buffers (empty: nothing to send) ----
TBytes TrDataReadVarCmd(int32_t index);
// value: 1-19 bytes; type: the variable's type (28-31 numeric, 1-19 a byte string).
TBytes TrDataWriteVarCmd(int32_t index, int32_t type, const TBytes &value);
TBytes TrDataSendMsgCmd(int32_t msg, int32_t delay, int32_t count, int32_t repeat);
// entry: one of TrDataDirect; the frame is cut to TrDataMaxDirectFrame bytes.
TBytes TrDataDirectFrameCmd(int32_t entry, const TBytes &frame);
TBytes TrDataControlCmd(uint8_t code);
TBytes TrDataRelayCmd(bool on);
TBytes TrDataStateQueryCmd();

// ---- what the user types ----
// The bytes of a direct-frame edit: hexadecimal for the data entries (odd), escaped text for the
// text entries (even); at most TrDataMaxDirectFrame bytes.
TBytes TrDataFrameFromEdit(int32_t entry, const QString &text);
// The value bytes of a new-value edit: a byte string's text unescaped and cut to its length; a
// numeric type's text parsed as the value helpers do (kind 0) into 4 bytes, most significant
// first. Empty for an unknown type.
TBytes TrDataValueFromEdit(int32_t type, const QString &text);
// Bytes as "01 02 03", cut to maxChars characters (0: no cut).
QString TrDataHexText(const TBytes &bytes, int32_t maxChars = 0);

// ---- the DATA object's state ----
struct TTrDataStateView {
    bool Known = false; // long enough and not a second state
    QString Valid, DataObjState, TxBufferFree, LastTx, LastRx, TxCounter, RxCounter, TxLockTime;
    // Older firmware: bytes 3-6 as they stand.
    QString LastTxId, LastRxId, TxTimer, RxTimer;
};
TTrDataStateView TrDataDecodeState(const TBytes &state, bool fw0112);

struct TTrDataSlaveReply {
    int32_t Index = -1; // variable index, 255 for a direct frame's reply, -1 none
    int32_t Type = 0;
    int32_t Age = 0; // tenths of a second
    TBytes Value;
};
TTrDataSlaveReply TrDataDecodeSlave(const TBytes &slave);

// The commands and state of one data transceiver while its setup window is open.
class TTrDataCommands {
public:
    // element: the device; its object 0 must be the DATA object (type 24); relays are found by type.
    TTrDataCommands(TZRF8Element *element, const pugi::xml_document *doc, bool fw0112, bool devFunctions);

    // The window's record chain and limits, for the texts of the variable and message lists.
    void SetRecords(const TZRF8CfgRecList *records, const TTrDataLimits &limits);
    void SetOnline(bool online) { online_ = online; }
    bool Online() const { return online_; }
    bool Fw0112() const { return fw0112_; }
    TZRF8Object *DataObject() const { return data_; }
    const std::vector<TZRF8Object *> &Relays() const { return relays_; }

    // ---- lists (value, text) ----
    std::vector<std::pair<int32_t, QString>> VarEntries() const;
    std::vector<std::pair<int32_t, QString>> MsgEntries() const;
    std::vector<std::pair<int32_t, QString>> DelayEntries() const;
    std::vector<std::pair<int32_t, QString>> CountEntries() const;
    std::vector<std::pair<int32_t, QString>> RepeatEntries() const;

    // ---- variable group ----
    // Chooses a variable: its type from the configuration memory (255 when undefined); the read
    // and new values are cleared.
    void SelectVar(int32_t index);
    int32_t SelectedVar() const { return var_; }
    int32_t SelectedVarType() const { return varType_; }
    bool VarDefined() const { return varType_ != 255; }
    // A numeric value outside the variable's minimum..maximum (as the device holds them) gives no
    // bytes, so nothing is written, and RangeError says why.
    void SetNewValueText(const QString &text);
    // Why the typed value is not written (empty when it is, or nothing is typed).
    const QString &RangeError() const { return rangeError_; }
    const QString &NewValueText() const { return newText_; }
    const TBytes &NewValue() const { return newValue_; }
    QString NewValueHex() const { return TrDataHexText(newValue_); }
    const QString &ReadValueText() const { return readText_; }
    bool ReadVar();
    // The write, then a read of the same variable once the device is idle again.
    bool WriteVar();

    // ---- message group ----
    void SelectMsg(int32_t entry);
    int32_t SelectedMsg() const { return msg_; }
    bool IsDirectEntry() const { return msg_ >= TrDataDirect::OldText; }
    void SetSendParams(int32_t delay, int32_t count, int32_t repeat);
    int32_t Delay() const { return delay_; }
    int32_t Count() const { return count_; }
    int32_t Repeat() const { return repeat_; }
    void SetFrameText(const QString &text);
    const QString &FrameText() const { return frameText_; }
    const TBytes &Frame() const { return frame_; }
    QString FrameHex() const { return TrDataHexText(frame_, 56); }
    // What a direct frame's hex edit left out of the typed text (empty for the text entries).
    const QString &FrameSkipped() const { return frameSkipped_; }
    const QString &FrameReplyText() const { return frameReply_; }
    bool SendMsg();

    // ---- statistics and relays ----
    bool Control(uint8_t code);
    // State queries of the test page's state buttons: the DATA object's, the relays'.
    bool QueryDataState();
    bool QueryRelayStates();
    // which: 0 the first relay, 1 the second.
    bool SwitchRelay(int32_t which, bool on);
    // -1 unknown, 0 off, 1 on.
    int32_t RelayState(int32_t which) const;

    // ---- refresh and the state timer ----
    // Decodes the states; sends the read that follows a write once the device is idle.
    void Refresh();
    const TTrDataStateView &State() const { return state_; }
    QString StateDebugText() const; // "Data.State[]= ..." with " ?" while not read
    QString CmdDebugText() const;   // "Data.Cmd[]= ..." with " ?" until the command state is 32
    // The first relay's state ("Relay1.State[]= ...") or command buffer ("Relay.Cmd[]= ...").
    QString RelayDebugText(bool cmd) const;
    // One tick of the 200 ms state timer: the refresh and the idle count; the read-all run takes
    // a step on the first idle tick. True when the command buttons may be enabled (idle).
    bool Tick();
    bool Idle() const;
    bool WaitingForReadBack() const { return readBack_; }

    // ---- read all (developer functions) ----
    struct TReadAllRow {
        int32_t Index = 0;
        QString Key, Value;
    };
    const std::vector<TReadAllRow> &ReadAllRows() const { return rows_; }
    void StartReadAll();
    void StopReadAll() { readAll_ = 0; }
    int32_t ReadAllState() const { return readAll_; }
    int32_t ReadAllRow() const { return readAll_ > 100 ? readAll_ - 101 : -1; }

private:
    bool Send(TZRF8Object *o, const TBytes &cmd);
    void FillRows();
    void ReadAllStep();
    QString VarEntryText(int32_t index) const;

    TZRF8Element *element_ = nullptr;
    const pugi::xml_document *doc_ = nullptr;
    const TZRF8CfgRecList *records_ = nullptr;
    TTrDataLimits limits_;
    bool fw0112_ = false;
    bool dev_ = false;
    bool online_ = false;
    TZRF8Object *data_ = nullptr;
    std::vector<TZRF8Object *> relays_;

    int32_t var_ = 0;
    int32_t varType_ = 255;
    bool varRanged_ = false; // a numeric variable with its range read from the memory
    uint32_t varMin_ = 0, varMax_ = 0;
    QString rangeError_;
    QString frameSkipped_;
    QString newText_, readText_;
    TBytes newValue_;
    bool readBack_ = false;

    int32_t msg_ = 0;
    int32_t delay_ = TrDataByCfg, count_ = TrDataByCfg, repeat_ = TrDataByCfg;
    QString frameText_, frameReply_;
    TBytes frame_;

    TTrDataStateView state_;
    int32_t idleTicks_ = 0;
    int32_t readAll_ = 0;
    std::vector<TReadAllRow> rows_;
};
