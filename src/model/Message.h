// One radio telegram as the message layer, the message log, the command engine and the
// element's signal history see it: the raw bytes, the decoded fields, the route and the signal
// strength. The codec that fills it from the air and compiles it for the air is the radio
// layer's (radio/Telegram.h); this record is plain data every layer above the model shares.
#pragma once

#include "model/Route.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// --- DecodeState of an outgoing telegram (texts from ZRF8MessageStateText) ------------------
constexpr int32_t ZRF8_MSG_FREE = -1;     // "FREE": initialised, nothing to send
constexpr int32_t ZRF8_MSG_EDIT = 0;      // "EDIT": being filled
constexpr int32_t ZRF8_MSG_RQ = 10;       // "RQ": filled, to be compiled
constexpr int32_t ZRF8_MSG_COMP = 11;     // "COMP": compiled, RAWData ready
constexpr int32_t ZRF8_MSG_TOSEND = 20;   // "TOSEND": transceiver slot busy, sent again later
constexpr int32_t ZRF8_MSG_TRANSF = 21;   // "TRANSF": handed to the transceiver
constexpr int32_t ZRF8_MSG_PROCESS = 22;  // "PROCESS"
constexpr int32_t ZRF8_MSG_SENDED = 30;   // "SENDED": heard on air
constexpr int32_t ZRF8_MSG_REPLIED = 40;  // "REPLIED": the answer has arrived
constexpr int32_t ZRF8_MSG_NOREPLY = -30; // "NOREPLY!"
constexpr int32_t ZRF8_MSG_TXLOST = -22;  // "TXLOST!"
constexpr int32_t ZRF8_MSG_DRVERR = -21;  // "DRVERR!"
constexpr int32_t ZRF8_MSG_DRVOFF = -20;  // "DRVOFF!": the transceiver link refused the frame
constexpr int32_t ZRF8_MSG_NOKEY = -12;   // "NOKEY!": a key the telegram needs is not loaded
constexpr int32_t ZRF8_MSG_INVALID = -11; // "INVALID!": compile refused the telegram (length)
constexpr int32_t ZRF8_MSG_BUSY = -10;    // "BUSY!": another command is outstanding
constexpr int32_t ZRF8_MSG_ERR = -2;      // "ERR": nothing to send

// --- DecodeState of a received telegram: 0 valid, 30/40 matched to our command, or -------------
constexpr int32_t ZRF8_DEC_OK = 0;
constexpr int32_t ZRF8_DEC_RAW_LENGTH = -1;     // RAWData not 6-100 characters, or fewer bytes than L says
constexpr int32_t ZRF8_DEC_LENGTH_BYTE = -2;    // length byte not 2-47
constexpr int32_t ZRF8_DEC_NOT_HEX = -3;        // a pair that is not hex (stored as 0xFF)
constexpr int32_t ZRF8_DEC_ROUTE_LENGTH = -4;   // routed telegram too short for its route
constexpr int32_t ZRF8_DEC_RETR_LENGTH = -5;    // too short for its retransmission bytes
constexpr int32_t ZRF8_DEC_STATE_LENGTH = -6;   // device telegram not 5-26 bytes (type 13: 10-26)
constexpr int32_t ZRF8_DEC_HASH = -7;           // hash does not match
constexpr int32_t ZRF8_DEC_ENC_LENGTH = -8;     // encrypted device telegram shorter than 21 (one block)
constexpr int32_t ZRF8_DEC_ENC_PLAIN = -9;      // its plain length leaves no room for the trailer
constexpr int32_t ZRF8_DEC_PADDING = -10;       // its padding does not count up
constexpr int32_t ZRF8_DEC_NOKEY = -12;         // a key it needs is not loaded
constexpr int32_t ZRF8_DEC_SYS_LENGTH = -20;    // 0x84-0x87 not 5-47 bytes
constexpr int32_t ZRF8_DEC_OBJ_LENGTH = -30;    // 0x88-0x8F not 7-47 bytes
constexpr int32_t ZRF8_DEC_RC_LENGTH = -40;     // 0x90-0xBF not 8-47 bytes
constexpr int32_t ZRF8_DEC_RC_ENC_LENGTH = -41; // encrypted command shorter than 22 bytes
constexpr int32_t ZRF8_DEC_RSSI_LENGTH = -44;   // 0xC0 not 4-28 bytes

// Longest telegram (L) when no transceiver tells otherwise, and the size of MsgData.
constexpr int32_t ZRF8_DEFAULT_TX_MAX_LEN = 47;
constexpr int32_t ZRF8_MSGDATA_SIZE = 51;

struct TZRF8Message;
using PZRF8Message = TZRF8Message *;

struct TZRF8Message {
    intptr_t Tag = 0;          // caller's tag, handed to the transceiver; a reply copies its command's
    QByteArray RAWData;        // upper-case hex pairs, length byte first (+ RSSI, LQI when received)
    int8_t RSSI = 1;           // dBm reported by the transceiver
    uint8_t LQI = 0;           // link quality reported by the transceiver
    uint32_t Time = 0;         // transceiver ms of reception or of the last state change
    double RealTime = 0;       // wall-clock time (TDateTime) of the same moment
    uint32_t ReplyTimeout = 0; // ms to wait for the echo and the answer of a sent telegram
    int32_t DecodeState = ZRF8_MSG_FREE;
    uint8_t MsgData[ZRF8_MSGDATA_SIZE] = {};
    uint8_t MsgType = 0;           // decoded type (device telegrams: 0-15)
    uint32_t DevID = 0;            // the 24-bit device the telegram is about, 0 when none
    uint32_t DevID2 = 0;           // CFGI of a command or search, destination of type 13, else 0
    uint8_t PassData[6] = {};      // password bytes the command is or was encrypted under
    uint8_t RouteState = 0;        // route state of a routed telegram, 0 when not routed
    TZRF8ROUTEIDS RID;             // repeaters of the route
    uint8_t RetrData[3] = {};      // retransmission bytes of a device telegram
    uint8_t CntH = 0, CntL = 0;    // message counter (0xFF, 0xFF when the telegram has none)
    uint8_t HashH = 0, HashL = 0;  // hash, or the check byte of a counter-secured telegram
    bool HashOK = false;           // the hash, or the padding of an encrypted telegram, was valid
    uint32_t Index = 0;            // 1-based position in the message log (the log keeps it)
    bool TimeRef = false;          // the record is a time reference in the log
    uint32_t FilterIndex = 0;      // 1-based position among the log entries the view filter passes
    QString Description;           // human-readable decoding (message-to-text decoder)
    QString Route;                 // route text
    QString CsvLine;               // semicolon line
    uint32_t LineColor = 0xFFFFFF; // 0x00BBGGRR colour in the log view

    // --- routing helpers ---
    // Hops of the route: 0 below route state 0xC0, else bits 5-4 + 1.
    int32_t GetRouteJMPS() const;
    // -1 -> DevID2; 0 <= index < hops -> that repeater; else 0.
    int32_t GetRouteID(int32_t rIDindex) const;
    // No route -> DevID2, else the last repeater.
    int32_t GetLastIDinRoute() const;
    // Route steps as a bit set: low byte forward, high byte return.
    int32_t GetRouteSteps() const;
    // The current step as one bit (0x8000 for a return step past the route).
    int32_t GetRouteStepAct() const;
    // Position of the hop that sent this copy, -1 when not routed or out of the route.
    int32_t RouteTxIndex() const;
    // ID of the hop that sent this copy (by RouteTxIndex).
    int32_t RouteTxID() const;
    // Sets RouteState for aJMPS hops at position 1 (0 for none) and returns it.
    uint8_t SetRouteState(int32_t aJMPS);
    // MsgData byte 0 / byte 1, 0 while DecodeState is negative.
    uint8_t MsgLenB0() const;
    uint8_t MsgTypeB1() const;
    QString RAWDataWide() const { return QString::fromLatin1(RAWData); }
    // Signal-strength detection telegram (0xC0): size of its table, index of its last row.
    int32_t RxCPP_RssiTabSize() const;
    int32_t RxCPP_MaxRowRxIndex() const;
};

// Resets every field to its initial value (RealTime := now).
void InitZRF8Message(TZRF8Message &msg);
// A new initialised record, the caller's; a non-zero time (transceiver ms) becomes Time. Null
// when allocation fails.
std::unique_ptr<TZRF8Message> NewZRF8Message(uint32_t time);
// The same with the wall-clock time given (a log read from a file stamps all its records with
// the one moment of reading).
std::unique_ptr<TZRF8Message> NewZRF8Message(uint32_t time, double realTime);

// Text of a DecodeState of an outgoing telegram ("COMP", "NOREPLY!", ...); empty when unknown.
QString ZRF8MessageStateText(int32_t state);

// True for the route states a received telegram may carry (outward positions up to hops + 1,
// return positions up to hops; 0xC0 is the detection telegram, not a route).
bool IsRoutedState(uint8_t routeState);
