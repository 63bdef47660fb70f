// The radio telegram record and its codec.
//
// Every telegram the program hears or sends is one TZRF8Message. MsgData holds the telegram:
// byte 0 is its length L (the number of bytes that follow), bytes 1..L the telegram itself.
// RAWData is the same telegram as upper-case hex pairs (for a received one followed by the
// RSSI and LQI pairs). CompileZRF8Message turns a filled record into RAWData for the
// transceiver; DecodeRAWData turns received hex text back into the record and checks length,
// route, retransmission bytes, counter, hash and encryption.
//
// Telegram layout (indexes into MsgData; IDs are 24 bit, most significant byte first):
//
//   byte  device telegram      system 0x84-0x87     object 0x88-0x8F   remote command 0x90-0xBF
//   0     L                    L                    L                  L
//   1     type byte            type                 type               type
//   2     flags (below)        CFGI                 device ID high     CFGI
//   3-5   device ID            device ID (0x85-87)  ID middle, low     device ID
//   6     state flags                                                  status (0xFF from us)
//   7-8   data                                                         CMDI, high byte first
//   9..   data                                                         command data
//
// Device telegram (type byte below 0x80): bits 3-0 of the type byte are MsgType 0-15, bits
// 6-4 three counter bits. Byte 2: bit 7 identify flag, bits 5-4 the security mode, bits 1-0
// the number n of retransmission bytes that stand behind byte 2 (moved to RetrData).
// Security modes:
//   0 none;
//   1 counter: one check byte appended (CntH, or 1 when CntH is 0);
//   2 hash: four bytes appended - HashL^CntH^hash_mask1, HashH^CntL^hash_mask2, HashH, HashL -
//     where HashH, HashL are the first two bytes of the system-key encryption of the block
//     CntH, CntL, byte 1, bytes 3..min(L,15), zero-filled to 16 bytes;
//   3 encrypted: bytes L+1..19 are padding that counts up from the last data byte modulo 256,
//     then the plain length L, CntH and CntL; bytes 6..end are encrypted with the system key.
// Remote commands (0x90-0xBF): bit 0 of the type is 0 for our command and 1 for the device's
// reply; with bit 1 set bytes 7..L (L at least 22) are encrypted with the session key built
// from byte 2, the device ID and PassData. A shorter encrypted command is padded from byte
// L+1 to 22 with the value of byte 8 plus 1, plus 2, ... modulo 256.
// 0xC0 is the signal-strength detection telegram; 0xC1-0xFF in byte 1 is a route state.
//
// Routes: a telegram through n = 1-4 repeaters becomes L + 3n + 1 bytes long: byte 1 holds the
// route state (bits 7-6 = 11, bits 5-4 = n - 1, bit 3 = on the way back, bits 2-0 =
// position), bytes 2..L are unchanged, byte L+1 is the unrouted type byte and the n repeater
// IDs follow, 3 bytes each (0x010000 is written as 00 00 00). We send with position 1.
//
// Keys: hash and encrypted device telegrams need the system key, encrypted commands the
// session key (comm/PacketSecurity.h). Without the key file compile gives ZRF8_MSG_NOKEY and
// decode ZRF8_DEC_NOKEY; everything else works.
//
// All functions run on the radio road's one thread (they share the packet security's current
// key). None throws.
#pragma once

#include "core/Tridy_Route.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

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
constexpr int32_t ZRF8_DEC_RAW_LENGTH = -1;    // RAWData not 6-100 characters, or fewer bytes than L says
constexpr int32_t ZRF8_DEC_LENGTH_BYTE = -2;   // length byte not 2-47
constexpr int32_t ZRF8_DEC_NOT_HEX = -3;       // a pair that is not hex (stored as 0xFF)
constexpr int32_t ZRF8_DEC_ROUTE_LENGTH = -4;  // routed telegram too short for its route
constexpr int32_t ZRF8_DEC_RETR_LENGTH = -5;   // too short for its retransmission bytes
constexpr int32_t ZRF8_DEC_STATE_LENGTH = -6;  // device telegram not 5-26 bytes (type 13: 10-26)
constexpr int32_t ZRF8_DEC_HASH = -7;          // hash does not match
constexpr int32_t ZRF8_DEC_ENC_LENGTH = -8;    // encrypted device telegram shorter than 21 (one block)
constexpr int32_t ZRF8_DEC_ENC_PLAIN = -9;     // its plain length leaves no room for the trailer
constexpr int32_t ZRF8_DEC_PADDING = -10;      // its padding does not count up
constexpr int32_t ZRF8_DEC_NOKEY = -12;        // a key it needs is not loaded
constexpr int32_t ZRF8_DEC_SYS_LENGTH = -20;   // 0x84-0x87 not 5-47 bytes
constexpr int32_t ZRF8_DEC_OBJ_LENGTH = -30;   // 0x88-0x8F not 7-47 bytes
constexpr int32_t ZRF8_DEC_RC_LENGTH = -40;    // 0x90-0xBF not 8-47 bytes
constexpr int32_t ZRF8_DEC_RC_ENC_LENGTH = -41; // encrypted command shorter than 22 bytes
constexpr int32_t ZRF8_DEC_RSSI_LENGTH = -44;  // 0xC0 not 4-28 bytes

// Longest telegram (L) when no transceiver tells otherwise, and the size of MsgData.
constexpr int32_t ZRF8_DEFAULT_TX_MAX_LEN = 47;
constexpr int32_t ZRF8_MSGDATA_SIZE = 51;

struct TZRF8Message;
using PZRF8Message = TZRF8Message *;

struct TZRF8Message {
    PZRF8Message Dalsi = nullptr;     // next record in the message log
    PZRF8Message Predchozi = nullptr; // previous record in the message log
    intptr_t Tag = 0;                 // caller's tag, handed to the transceiver; a reply copies its command's
    QByteArray RAWData;               // upper-case hex pairs, length byte first (+ RSSI, LQI when received)
    int8_t RSSI = 1;                  // dBm reported by the transceiver
    uint8_t LQI = 0;                  // link quality reported by the transceiver
    uint32_t Time = 0;                // transceiver ms of reception or of the last state change
    double RealTime = 0;              // wall-clock time (TDateTime) of the same moment
    uint32_t ReplyTimeout = 0;        // ms to wait for the echo and the answer of a sent telegram
    int32_t DecodeState = ZRF8_MSG_FREE;
    uint8_t MsgData[ZRF8_MSGDATA_SIZE] = {};
    uint8_t MsgType = 0;      // decoded type (device telegrams: 0-15)
    uint32_t DevID = 0;       // the 24-bit device the telegram is about, 0 when none
    uint32_t DevID2 = 0;      // CFGI of a command or search, destination of type 13, else 0
    uint8_t PassData[6] = {}; // password bytes the command is or was encrypted under
    uint8_t RouteState = 0;   // route state of a routed telegram, 0 when not routed
    TZRF8ROUTEIDS RID;        // repeaters of the route
    uint8_t RetrData[3] = {}; // retransmission bytes of a device telegram
    uint8_t CntH = 0, CntL = 0;   // message counter (0xFF, 0xFF when the telegram has none)
    uint8_t HashH = 0, HashL = 0; // hash, or the check byte of a counter-secured telegram
    bool HashOK = false;      // the hash, or the padding of an encrypted telegram, was valid
    uint32_t Index = 0;       // 1-based position in the message log
    bool TimeRef = false;     // the record is a time reference in the log
    uint32_t FilterIndex = 0; // 1-based position among the log entries the view filter passes
    QString Description;      // human-readable decoding (message-to-text decoder)
    QString Route;            // route text
    QString CsvLine;          // semicolon line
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
// A new initialised record; a non-zero time (transceiver ms) becomes Time. nullptr when
// allocation fails. The caller owns it (delete).
PZRF8Message NewZRF8Message(uint32_t time);

// Text of a DecodeState of an outgoing telegram ("COMP", "NOREPLY!", ...); empty when unknown.
QString ZRF8MessageStateText(int32_t state);

// True for the route states a received telegram may carry (outward positions up to hops + 1,
// return positions up to hops; 0xC0 is the detection telegram, not a route).
bool IsRoutedState(uint8_t routeState);

// What the codec needs from the message layer.
struct TZRF8CodecContext {
    // Longest telegram the transceiver accepts (at most 50, the room of MsgData).
    int32_t TxMsgMaxLen = ZRF8_DEFAULT_TX_MAX_LEN;
    // The effective CFGI; commands carry its low byte.
    int32_t CFGI = 0;
    // The outstanding command: a reply to it (same DevID and CFGI, type differing only in bits
    // 0-1, command state 20 or higher) is decrypted with the command's PassData.
    const TZRF8Message *PendingCmd = nullptr;
    // Decode errors: type 1, the record and the text.
    std::function<void(int32_t bugType, TZRF8Message *msg, const QString &text)> OnBug;
};

// Builds MsgData (security, retransmission bytes, route) and RAWData from a filled record and
// returns the new DecodeState: ZRF8_MSG_COMP, or ZRF8_MSG_INVALID (length), ZRF8_MSG_NOKEY or
// ZRF8_MSG_ERR (no record). On failure MsgData and RAWData are left as they were.
//   Device telegram (MsgType below 16): MsgData filled as a device sends it (L 6-24, byte 1
//   the type byte with counter bits, byte 2 the flags); CntH, CntL and RetrData as needed.
//   Remote command (MsgType 0x90-0x9F): L 6..TxMsgMaxLen, DevID, PassData and the data from
//   byte 7; bytes 1-6 are filled here (type, CFGI, DevID, 0xFF) and DevID2 := CFGI.
//   Other types are taken as built. A non-zero RouteState (0xC1 + 16 x (n - 1)) with n places
//   in RID inserts the route.
int32_t CompileZRF8Message(TZRF8Message *msg, const TZRF8CodecContext &ctx);

// Inserts the route of the record into its MsgData: 0 without a route, 1 done, -1 when the
// telegram would exceed txMsgMaxLen or the route state is not one (MsgData unchanged).
int32_t CompileZRF8MessageRoute(TZRF8Message *msg, int32_t txMsgMaxLen);

// Fills the record from RAWData and returns DecodeState (0 when valid, else a ZRF8_DEC_ code,
// reported through ctx.OnBug with its text). Reads never go beyond the bytes received: a
// RAWData shorter than its length byte says is refused with ZRF8_DEC_RAW_LENGTH. Dispatch of
// the decoded telegram (reply matching, search, detection) is the message layer's.
int32_t DecodeRAWData(TZRF8Message *msg, const TZRF8CodecContext &ctx);

// Sets DecodeState; with setTimes also RealTime := now and Time := sniffTime. Returns the new
// state, ZRF8_MSG_ERR for no record.
int32_t SetZRF8MessageState(TZRF8Message *msg, int32_t nState, bool setTimes, uint32_t sniffTime);

// Puts the positive IDs, in order and without gaps, into RID and sets RouteState to
// 0xC1 + 16 x (count - 1); with no positive ID RouteState 0 and result 0, else 1.
int32_t AddRouteData(TZRF8Message *msg, int32_t rID1, int32_t rID2, int32_t rID3, int32_t rID4);

// Takes a received "*" packet (telegram, RSSI, LQI and the time-increment byte as hex pairs)
// apart: RAWData := the text without its last pair, RSSI := the third-last pair (signed),
// LQI := the second-last. Returns 0, or -1 for a packet shorter than 8 characters (record
// unchanged).
int32_t SplitReceivedPacket(const QByteArray &packet, TZRF8Message *msg);
