// What the roller drives (TZRF8ElementRoll6, TZRF8ElementRollDesign) and their three windows
// share: the action table of a roller link, the coding of link bytes 8-15, the channel state
// bytes and the movement commands a setup window puts into a channel's MemCMD.
//
// Positions and tilts count in half percent (0..200, 200 = 100 %); times in link records and
// movement commands in 50 ms units.
//
// Link record bytes 8-15 of a roller link:
//   8      action code 0x30..0x3E
//   9      bits 3-0 parameter mode: 5 times, 7 open and closed positions, 9 one position;
//          bit 5 initial stepping
//   10-11  delay, big-endian (both modes)
//   12-13  time mode: travel time, big-endian; position modes: open position, open tilt
//   14     time mode: reverse time (at most 255); position modes: closed position
//   15     time mode: 0; position modes: closed tilt
#pragma once

#include "devconfig/LinkWindow.h"
#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Object;

struct TZRF8PopupObjCmd;
namespace pugi {
class xml_document;
}

namespace RollCoding {

// Parameters an action takes (TSensSet::Param).
namespace Param {
constexpr uint32_t Delay = 0x01;
constexpr uint32_t StartStep = 0x02;
constexpr uint32_t TimeMode = 0x04;
constexpr uint32_t Travel = 0x08;
constexpr uint32_t Reverse = 0x10;
constexpr uint32_t PosMode = 0x20;
constexpr uint32_t OpenPos = 0x40;
constexpr uint32_t ClosePos = 0x80;
} // namespace Param

constexpr uint8_t ModeTime = 5;
constexpr uint8_t ModeOpenClose = 7;
constexpr uint8_t ModeOnePos = 9;
constexpr uint8_t StartStepBit = 0x20;
constexpr int32_t FncStop = 0x30;
constexpr int32_t FncDirect = 0x3E;
constexpr int32_t PosMax = 200;       // 100 %
constexpr double UnitsPerSecond = 20; // 50 ms units
constexpr uint32_t DefaultTravel = 3600;

// The 13 actions in the order of their choices.
const std::vector<TSensSet> &ActionTable();
// "ObjRoll/TxFnc/TxFnc" + the code as two upper-case hex digits.
QString ActionTextPath(int32_t fnc);
// Codes 0x31-0x35, 0x3A and 0x3B give an open and a closed position (mode 7), the others one.
bool TwoPositions(int32_t fnc);

// Link bytes 8-15 as the link window reads and writes them.
struct TLinkParams {
    int32_t Fnc = 0;
    bool ByPosition = false; // parameter mode above 5
    bool StartStep = false;
    uint32_t Delay = 0;              // 0..65535
    uint32_t Travel = DefaultTravel; // 1..65535
    uint32_t Reverse = 0;            // 0..255
    uint8_t OpenPos = PosMax, OpenIncl = PosMax, ClosePos = 0, CloseIncl = 0;
};
using TLinkBytes = std::array<uint8_t, 8>; // bytes 8-15

// Reads bytes 8-15: the delay and the initial-stepping bit always; by the parameter mode either
// the positions or the times, each only when the action takes it (an unknown code takes all);
// what is not read keeps its default.
TLinkParams DecodeLink(const TLinkBytes &b);
// Writes bytes 8-15 for the action: everything the action does not take is 0; time mode when
// the action allows only times or ByPosition is false, position mode otherwise (the positions
// the action does not take as 100 % open and 0 % closed).
TLinkBytes EncodeLink(const TLinkParams &p);
TLinkBytes LinkBytesOf(const TZRF8TxRec &rec);
void SetLinkBytes(TZRF8TxRec &rec, const TLinkBytes &b);

// ---- Channel state (MemState) ----
struct TChannelState {
    bool Moving = false;                                       // byte 0 bit 6
    bool Up = false;                                           // byte 0 bit 4
    uint8_t Pos = 0;                                           // byte 1
    uint8_t Incl = 0;                                          // byte 2
    bool HasCounters = false;                                  // bytes 5-8 present
    uint32_t PosCounter = 0, InclCounter = 0, HystCounter = 0; // 50 ms units
};
TChannelState ReadState(const TBytes &state);
// "Pos/Incl/Hyst[ms]=a/b/c" from the counters; empty without them.
QString CountersLine(const TChannelState &s);

// ---- Movement commands ----
TBytes CmdStop();
TBytes CmdStep(bool up);
TBytes CmdRun(bool up, uint32_t units);
TBytes CmdGoTo(uint8_t pos, uint8_t incl);
// Puts a command into the channel's MemCMD and marks it waiting (state 64).
void SendCommand(TZRF8Object &o, const TBytes &cmd);
// Asks for a state read unless a command is waiting or on its way.
void RequestState(TZRF8Object &o);

// The movement commands the device popup offers for a channel (its direct-command items): up,
// down, stop, a step up and a step down. A run lasts the channel's travel time (configuration
// byte 5, seconds; the longest one, 255 s, while that is not known), so the drive reaches its
// end. Each goes out as the object command that carries the same short state command the
// setup windows send. Nothing while the link is closed or without a channel; the index of the
// last item added, else -1.
int32_t AddPopupMovements(TZRF8PopupObjCmd *poc, const TZRF8Object *channel, const pugi::xml_document *doc);
// A short state command as the object command text of the popup: its length, then its bytes, in
// hexadecimal ("0302003C" for a run down of 3 s).
QString ObjectCommandText(const TBytes &stateCmd);

// Half percent as shown: value × 0.5 with one decimal.
QString HalfPercentText(int32_t v);
// 50 ms units as seconds with two decimals (the time formatter, no suffix).
QString UnitsText(uint32_t units);

} // namespace RollCoding
