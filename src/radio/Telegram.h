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
// session key (radio/PacketSecurity.h). Without the key file compile gives ZRF8_MSG_NOKEY and
// decode ZRF8_DEC_NOKEY; everything else works.
//
// The packet security's current key is one per thread: a record is decoded on one thread from
// start to end, and a worker (the project file's log) never disturbs the radio road's key. None
// throws.
#pragma once

#include "model/Message.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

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
