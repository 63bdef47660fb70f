// Compiling and decoding radio telegrams (the layout is described in radio/Telegram.h and model/Message.h).
#include "radio/PacketSecurity.h"
#include "radio/RadioKeys.h"
#include "radio/Telegram.h"
#include "base/Codings.h"
#include "base/Services.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Work room for compiling: the longest telegram plus what the steps append before the final
// length check refuses it.
constexpr int kWork = 80;
using TWork = std::array<uint8_t, kWork>;

int HexNibble(char c) { return kHexDigitValue[uint8_t(c)]; }

QString Hex2(uint8_t b) { return QString::asprintf("%02X", b); }

int32_t MaxLen(int32_t txMsgMaxLen) { return std::clamp(txMsgMaxLen, 0, ZRF8_MSGDATA_SIZE - 1); }

// The route of RID behind a telegram of length L in d: byte 1 := the route state, byte L+1 :=
// the unrouted type byte, then the n repeater IDs. Returns the new length, or -1 when it
// would exceed maxLen or the route state is not one.
int InsertRoute(TWork &d, int L, uint8_t routeState, const TZRF8ROUTEIDS &rid, int maxLen)
{
    if ((routeState & 0xC0) != 0xC0 || routeState == 0xC0)
        return -1;
    const int n = ((routeState >> 4) & 3) + 1;
    const int routed = L + 3 * n + 1;
    if (routed > maxLen)
        return -1;
    d[size_t(L) + 1] = d[1];
    d[1] = routeState;
    for (int i = 0; i < n; ++i) {
        // The repeater 0x010000 travels as 00 00 00.
        const uint32_t id = rid.RouteID[i] == 0x010000 ? 0u : uint32_t(rid.RouteID[i]);
        uint8_t *p = &d[size_t(L) + 2 + size_t(3 * i)];
        p[0] = uint8_t(id >> 16);
        p[1] = uint8_t(id >> 8);
        p[2] = uint8_t(id);
    }
    d[0] = uint8_t(routed);
    return routed;
}

// The hash of a device telegram: the first two bytes of the system-key encryption of CntH,
// CntL, the type byte and bytes 3..min(L,15), zero-filled. Returns 0 or RADIO_NO_KEY.
int DeviceHash(const uint8_t *d, int L, uint8_t cntH, uint8_t cntL, uint8_t &hashH, uint8_t &hashL)
{
    std::array<uint8_t, 16> block{};
    block[0] = cntH;
    block[1] = cntL;
    block[2] = d[1];
    for (int i = 3; i <= std::min(L, 15); ++i)
        block[size_t(i)] = d[i];
    if (SetSystemKey() < 0)
        return RADIO_NO_KEY;
    if (EncryptBlocks(block, 0, 15) < 0)
        return RADIO_NO_KEY;
    hashH = block[0];
    hashL = block[1];
    return 0;
}

bool HashMasks(uint8_t &m1, uint8_t &m2)
{
    const int a = RadioKeys().Value(TRadioKey::HashMask1);
    const int b = RadioKeys().Value(TRadioKey::HashMask2);
    if (a < 0 || b < 0)
        return false;
    m1 = uint8_t(a);
    m2 = uint8_t(b);
    return true;
}

uint32_t Id24(const uint8_t *p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

} // namespace

// --- compile --------------------------------------------------------------------------------

int32_t CompileZRF8MessageRoute(TZRF8Message *msg, int32_t txMsgMaxLen)
{
    if (!msg || msg->RouteState == 0)
        return 0;
    TWork d{};
    std::memcpy(d.data(), msg->MsgData, ZRF8_MSGDATA_SIZE);
    const int L = d[0];
    if (InsertRoute(d, L, msg->RouteState, msg->RID, MaxLen(txMsgMaxLen)) < 0)
        return -1;
    std::memcpy(msg->MsgData, d.data(), ZRF8_MSGDATA_SIZE);
    return 1;
}

namespace {

// The check trailer of a device telegram (counter byte, hash or encryption) and its
// retransmission bytes, added to the work copy d of length L as the device sends them.
// Returns 0, or the state the telegram is refused with.
int32_t CompileDeviceTelegram(const TZRF8Message *msg, TWork &d, int &L, uint8_t &hashH, uint8_t &hashL)
{
    if (L < 6 || L > 24)
        return ZRF8_MSG_INVALID;
    int keyResult = 0;
    switch ((d[2] >> 4) & 3) {
    case 1: // counter: one check byte
        d[size_t(++L)] = msg->CntH ? msg->CntH : 1;
        break;
    case 2: { // hash
        uint8_t m1 = 0, m2 = 0;
        if (!HashMasks(m1, m2) || DeviceHash(d.data(), L, msg->CntH, msg->CntL, hashH, hashL) < 0)
            return ZRF8_MSG_NOKEY;
        d[size_t(L) + 1] = hashL ^ msg->CntH ^ m1;
        d[size_t(L) + 2] = hashH ^ msg->CntL ^ m2;
        d[size_t(L) + 3] = hashH;
        d[size_t(L) + 4] = hashL;
        L += 4;
        break;
    }
    case 3: { // encrypted: padding counting up modulo 256, plain length, counter
        const int plainLen = L;
        for (int i = L + 1; i <= 19; ++i)
            d[size_t(i)] = uint8_t(d[size_t(i) - 1] + 1);
        L = std::max(L, 19);
        d[size_t(L) + 1] = uint8_t(plainLen);
        d[size_t(L) + 2] = msg->CntH;
        d[size_t(L) + 3] = msg->CntL;
        L += 3;
        if (SetSystemKey() < 0 || EncryptBlocks(d, 6, L) < 0)
            keyResult = RADIO_NO_KEY;
        break;
    }
    default:
        break;
    }
    if (keyResult < 0)
        return ZRF8_MSG_NOKEY;
    const int n = d[2] & 3;
    if (n > 0) {
        std::memmove(&d[3 + size_t(n)], &d[3], size_t(L - 2));
        for (int i = 0; i < n; ++i)
            d[3 + size_t(i)] = msg->RetrData[i];
        L += n;
    }
    return 0;
}

// The head of a remote command of the program (type, configurator, device ID) and, for an
// encrypted one, its padding and the session-key encryption. Returns 0, or the refusal state.
int32_t CompileCommand(const TZRF8Message *msg, const TZRF8CodecContext &ctx, int maxLen, TWork &d, int &L,
                       uint32_t &devID2)
{
    if (L < 6 || L > maxLen)
        return ZRF8_MSG_INVALID;
    devID2 = uint32_t(ctx.CFGI) & 0xFF;
    d[1] = msg->MsgType;
    d[2] = uint8_t(devID2);
    d[3] = uint8_t(msg->DevID >> 16);
    d[4] = uint8_t(msg->DevID >> 8);
    d[5] = uint8_t(msg->DevID);
    d[6] = 0xFF;
    if (!(msg->MsgType & 0x02))
        return 0;
    TPassBytes pass;
    std::copy(std::begin(msg->PassData), std::end(msg->PassData), pass.begin());
    const int keyResult = SetSessionKey(d[2], msg->DevID, pass);
    OPENSSL_cleanse(pass.data(), pass.size());
    if (keyResult < 0)
        return ZRF8_MSG_NOKEY;
    if (L < 22) {
        // Padding: the value of byte 8 plus 1, plus 2, ... modulo 256.
        const uint8_t base = d[8];
        for (int i = L + 1; i <= 22; ++i)
            d[size_t(i)] = uint8_t(base + (i - L));
        L = 22;
    }
    if (L > maxLen || EncryptBlocks(d, 7, L) < 0)
        return L > maxLen ? ZRF8_MSG_INVALID : ZRF8_MSG_NOKEY;
    return 0;
}

} // namespace

int32_t CompileZRF8Message(TZRF8Message *msg, const TZRF8CodecContext &ctx)
{
    if (!msg)
        return ZRF8_MSG_ERR;
    const int maxLen = MaxLen(ctx.TxMsgMaxLen);
    auto refuse = [&](int32_t state) {
        msg->DecodeState = state;
        return state;
    };

    // Work on a copy so that a refused telegram leaves the record as it was.
    TWork d{};
    std::memcpy(d.data(), msg->MsgData, ZRF8_MSGDATA_SIZE);
    int L = d[0];
    uint8_t hashH = msg->HashH, hashL = msg->HashL;
    uint32_t devID2 = msg->DevID2;

    int32_t refused = 0;
    if (msg->MsgType < 16)
        refused = CompileDeviceTelegram(msg, d, L, hashH, hashL);
    else if (msg->MsgType >= 0x90 && msg->MsgType <= 0x9F)
        refused = CompileCommand(msg, ctx, maxLen, d, L, devID2);
    if (refused != 0)
        return refuse(refused);
    // Other types (search, detection) are taken as built.
    d[0] = uint8_t(L);

    if (msg->RouteState != 0) {
        const int routed = InsertRoute(d, L, msg->RouteState, msg->RID, maxLen);
        if (routed < 0)
            return refuse(ZRF8_MSG_INVALID);
        L = routed;
    }
    if (L < 6 || L > maxLen)
        return refuse(ZRF8_MSG_INVALID);
    d[0] = uint8_t(L);

    std::memcpy(msg->MsgData, d.data(), ZRF8_MSGDATA_SIZE);
    OPENSSL_cleanse(d.data(), d.size());
    msg->HashH = hashH;
    msg->HashL = hashL;
    msg->DevID2 = devID2;
    msg->RAWData = QByteArray(reinterpret_cast<const char *>(msg->MsgData), L + 1).toHex().toUpper();
    msg->DecodeState = ZRF8_MSG_COMP;
    return ZRF8_MSG_COMP;
}

// --- decode ---------------------------------------------------------------------------------

namespace {

QString ByteCount(int n) { return QStringLiteral(" (%1 B)").arg(n); }

// One decode of a received telegram. The steps share the record, its decoded bytes and the
// running length L; each returns ZRF8_DEC_OK to go on or the refusal it reported.
class TRawDecoder {
public:
    TRawDecoder(TZRF8Message *msg, const TZRF8CodecContext &ctx) : msg_(msg), ctx_(ctx), d_(msg->MsgData) {}

    int32_t Run()
    {
        msg_->DecodeState = ZRF8_DEC_OK;
        const QByteArray &raw = msg_->RAWData;
        if (raw.size() < 6 || raw.size() > 100)
            return Fail(ZRF8_DEC_RAW_LENGTH, QStringLiteral("DecodeRaw: neplatna delka RAW (%1)").arg(raw.size()));
        ClearDecodedFields();
        if (const int32_t r = ParseHex(); r != ZRF8_DEC_OK)
            return r;
        if (const int32_t r = Unroute(); r != ZRF8_DEC_OK)
            return r;
        if (const int32_t r = DecodeKind(); r != ZRF8_DEC_OK)
            return r;
        return msg_->DecodeState;
    }

private:
    int32_t Fail(int32_t state, const QString &text)
    {
        msg_->DecodeState = state;
        if (ctx_.OnBug)
            ctx_.OnBug(1, msg_, text);
        return state;
    }

    int32_t NoKey() { return Fail(ZRF8_DEC_NOKEY, QStringLiteral("DecodeRaw: chybi radiovy klic")); }

    int32_t StateLength(int len)
    {
        return Fail(ZRF8_DEC_STATE_LENGTH, "DecodeRaw: Neplatna delka stavoveho paketu" + ByteCount(len));
    }

    // Fresh decoded fields: nothing of an earlier decode may stand in for a byte not received.
    void ClearDecodedFields()
    {
        std::memset(d_, 0, ZRF8_MSGDATA_SIZE);
        msg_->MsgType = 0;
        msg_->DevID = 0;
        msg_->DevID2 = 0;
        msg_->RouteState = 0;
        msg_->HashOK = false;
        std::memset(msg_->RetrData, 0, sizeof(msg_->RetrData));
    }

    // Byte i from its two hex characters; a pair that is not hex leaves 0xFF.
    bool ParsePair(int i)
    {
        // Through the text's bytes: the callers keep 2 * i + 1 within its size.
        const char *raw = msg_->RAWData.constData();
        const int hi = HexNibble(raw[2 * i]);
        const int lo = HexNibble(raw[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            d_[i] = 0xFF;
            return false;
        }
        d_[i] = uint8_t(hi << 4 | lo);
        return true;
    }

    int32_t NotHex(int i)
    {
        return Fail(
            ZRF8_DEC_NOT_HEX,
            QStringLiteral("DecodeRaw: neplatny obsah RAW (%1)").arg(QString::fromLatin1(msg_->RAWData.mid(2 * i, 2))));
    }

    int32_t ParseHex()
    {
        if (!ParsePair(0))
            return NotHex(0);
        L_ = d_[0];
        if (L_ < 2 || L_ > 47)
            return Fail(ZRF8_DEC_LENGTH_BYTE, QStringLiteral("DecodeRaw: neplatna hodnota B0 (0x%1)").arg(Hex2(d_[0])));
        // Every byte the length byte announces must have been received.
        const QByteArray &raw = msg_->RAWData;
        if (raw.size() / 2 < L_ + 1)
            return Fail(ZRF8_DEC_RAW_LENGTH, QStringLiteral("DecodeRaw: neplatna delka RAW (%1)").arg(raw.size()));
        for (int i = 1; i <= L_; ++i)
            if (!ParsePair(i))
                return NotHex(i);
        return ZRF8_DEC_OK;
    }

    // A routed telegram: the repeaters' IDs go to RID and the bytes become the unrouted telegram.
    int32_t Unroute()
    {
        msg_->MsgType = d_[1];
        if (msg_->MsgType <= 0xC0)
            return ZRF8_DEC_OK;
        msg_->RID.Clear();
        if (!IsRoutedState(msg_->MsgType))
            return ZRF8_DEC_OK;
        msg_->RouteState = msg_->MsgType;
        const int n = ((msg_->RouteState >> 4) & 3) + 1;
        const int U = L_ - 3 * n - 1;
        if (U < 2)
            return Fail(ZRF8_DEC_ROUTE_LENGTH, "DecodeRaw: Neplatna delka trasovanych dat" + ByteCount(U));
        for (int i = 0; i < n; ++i)
            msg_->RID.RouteID[i] = int32_t(Id24(&d_[U + 2 + 3 * i]));
        d_[0] = uint8_t(U);
        d_[1] = d_[U + 1];
        msg_->MsgType = d_[1];
        L_ = U;
        return ZRF8_DEC_OK;
    }

    int32_t DecodeKind()
    {
        const uint8_t type = msg_->MsgType;
        if (type >= 0x88 && type <= 0x8F)
            return DecodeObject();
        if (type >= 0x90 && type <= 0xBF)
            return DecodeCommand(type);
        if (type == 0xC0) {
            if (L_ < 4 || L_ > 28)
                return Fail(ZRF8_DEC_RSSI_LENGTH, "DecodeRaw(0xC0): Neplatna delka detekce RSSI" + ByteCount(L_));
            return ZRF8_DEC_OK;
        }
        if (type > 0xC0) {
            msg_->DevID = 0; // a route state that is not one
            return ZRF8_DEC_OK;
        }
        if (type >= 0x84 && type <= 0x87)
            return DecodeSystem(type);
        if (type >= 0x80) {
            msg_->DevID = 0;
            return ZRF8_DEC_OK;
        }
        return DecodeDeviceTelegram(type);
    }

    int32_t DecodeObject()
    {
        if (L_ < 7 || L_ > 47)
            return Fail(ZRF8_DEC_OBJ_LENGTH, "DecodeRaw(OBJxx): Neplatna delka  " + ByteCount(L_).trimmed());
        msg_->DevID = Id24(&d_[2]);
        return ZRF8_DEC_OK;
    }

    // A command's reply; an encrypted one is opened with the session key of the command it answers.
    int32_t DecodeCommand(uint8_t type)
    {
        if (L_ < 8 || L_ > 47)
            return Fail(ZRF8_DEC_RC_LENGTH, "DecodeRaw(RCxx): Neplatna delka  " + ByteCount(L_).trimmed());
        msg_->DevID = Id24(&d_[3]);
        msg_->DevID2 = d_[2];
        const TZRF8Message *cmd = ctx_.PendingCmd;
        if (cmd && cmd != msg_ && cmd->DecodeState >= ZRF8_MSG_TOSEND && cmd->DevID == msg_->DevID &&
            cmd->DevID2 == msg_->DevID2 && ((cmd->MsgType ^ type) & 0xFC) == 0)
            std::memcpy(msg_->PassData, cmd->PassData, sizeof(msg_->PassData));
        if (!(type & 0x02))
            return ZRF8_DEC_OK;
        if (L_ < 22)
            return Fail(ZRF8_DEC_RC_ENC_LENGTH, "DecodeRaw(RCxx): Neplatna delka sifrovane zpravy" + ByteCount(L_));
        TPassBytes pass;
        std::copy(std::begin(msg_->PassData), std::end(msg_->PassData), pass.begin());
        const int k = SetSessionKey(d_[2], msg_->DevID, pass);
        OPENSSL_cleanse(pass.data(), pass.size());
        if (k < 0 || DecryptBlocks(std::span<uint8_t>(d_, ZRF8_MSGDATA_SIZE), 7, L_) < 0)
            return NoKey();
        return ZRF8_DEC_OK;
    }

    int32_t DecodeSystem(uint8_t type)
    {
        if (L_ < 5 || L_ > 47)
            return Fail(ZRF8_DEC_SYS_LENGTH, "DecodeRaw(Sxx): Neplatna delka  " + ByteCount(L_).trimmed());
        msg_->DevID2 = d_[2];
        if (type != 0x84)
            msg_->DevID = Id24(&d_[3]);
        else if (L_ >= 10 && d_[5] == 0xFF && d_[7] == 0xFF && d_[9] == 0xFF)
            msg_->DevID = uint32_t(d_[10]) << 16 | uint32_t(d_[8]) << 8 | d_[6]; // the searched ID
        return ZRF8_DEC_OK;
    }

    int32_t DecodeDeviceTelegram(uint8_t type)
    {
        msg_->MsgType = type & 0x0F;
        if (const int32_t r = TakeRetransmission(); r != ZRF8_DEC_OK)
            return r;
        if (L_ >= 5)
            msg_->DevID = Id24(&d_[3]);
        msg_->DevID2 = 0;
        msg_->CntH = msg_->CntL = 0xFF;
        msg_->HashH = msg_->HashL = 0;
        int32_t r = ZRF8_DEC_OK;
        switch ((d_[2] >> 4) & 3) {
        case 1:
            r = TakeCounter();
            break;
        case 2:
            r = CheckHash();
            break;
        case 3:
            r = Decrypt();
            break;
        default:
            break;
        }
        if (r != ZRF8_DEC_OK)
            return r;
        d_[0] = uint8_t(L_);
        if (L_ < 5 || L_ > 26)
            return StateLength(L_);
        if (msg_->MsgType == 13) {
            if (L_ < 10)
                return Fail(ZRF8_DEC_STATE_LENGTH, "DecodeRaw: Neplatna delka stavoveho paketu DEST" + ByteCount(L_));
            msg_->DevID2 = Id24(&d_[6]);
        }
        return ZRF8_DEC_OK;
    }

    // The retransmission bytes behind byte 2 go to RetrData and out of the telegram.
    int32_t TakeRetransmission()
    {
        const int n = d_[2] & 3;
        if (L_ - 2 < n)
            return Fail(ZRF8_DEC_RETR_LENGTH, "DecodeRaw: Neplatna delka retranslovaneho paketu" + ByteCount(L_ - n));
        if (n > 0) {
            std::memcpy(msg_->RetrData, &d_[3], size_t(n));
            std::memmove(&d_[3], &d_[3 + n], size_t(L_ - 2 - n));
            std::memset(&d_[L_ + 1 - n], 0, size_t(n));
            L_ -= n;
            d_[0] = uint8_t(L_);
        }
        return ZRF8_DEC_OK;
    }

    int32_t TakeCounter()
    {
        if (L_ - 1 < 5)
            return StateLength(L_ - 1);
        msg_->HashL = d_[L_];
        --L_;
        return ZRF8_DEC_OK;
    }

    int32_t CheckHash()
    {
        if (L_ - 4 < 5)
            return StateLength(L_ - 4);
        uint8_t m1 = 0, m2 = 0;
        if (!HashMasks(m1, m2))
            return NoKey();
        msg_->HashL = d_[L_];
        msg_->HashH = d_[L_ - 1];
        msg_->CntH = msg_->HashL ^ m1 ^ d_[L_ - 3];
        msg_->CntL = msg_->HashH ^ m2 ^ d_[L_ - 2];
        L_ -= 4;
        d_[0] = uint8_t(L_);
        uint8_t h = 0, l = 0;
        if (DeviceHash(d_, L_, msg_->CntH, msg_->CntL, h, l) < 0)
            return NoKey();
        msg_->HashOK = h == msg_->HashH && l == msg_->HashL;
        if (!msg_->HashOK)
            return Fail(ZRF8_DEC_HASH, QStringLiteral("DecodeRaw: Neplatna HASH"));
        return ZRF8_DEC_OK;
    }

    int32_t Decrypt()
    {
        // Bytes 6..L must hold at least one cipher block: 20 bytes (the lower limit as
        // such) would leave 15, which cannot have been encrypted.
        if (L_ < 21)
            return Fail(ZRF8_DEC_ENC_LENGTH, "DecodeRaw: Neplatna delka sifrovaneho paketu" + ByteCount(L_));
        if (SetSystemKey() < 0 || DecryptBlocks(std::span<uint8_t>(d_, ZRF8_MSGDATA_SIZE), 6, L_) < 0)
            return NoKey();
        const int c = d_[L_ - 2];
        msg_->CntH = d_[L_ - 1];
        msg_->CntL = d_[L_];
        if (L_ - c < 3)
            return Fail(ZRF8_DEC_ENC_PLAIN, "DecodeRaw: Neplatna puvodni delka sifrovaneho paketu" + ByteCount(c));
        for (int i = std::max(c + 1, 1); i <= L_ - 3; ++i)
            if (d_[i] != uint8_t(d_[i - 1] + 1))
                return Fail(ZRF8_DEC_PADDING, QStringLiteral("DecodeRaw: Neplatna vypln sifrovaneho paketu."));
        L_ = c;
        msg_->HashOK = true;
        return ZRF8_DEC_OK;
    }

    TZRF8Message *msg_;
    const TZRF8CodecContext &ctx_;
    uint8_t *d_;
    int L_ = 0;
};

} // namespace

int32_t DecodeRAWData(TZRF8Message *msg, const TZRF8CodecContext &ctx)
{
    if (!msg)
        return ZRF8_MSG_ERR;
    return TRawDecoder(msg, ctx).Run();
}

// --- state, route data, received packets ---------------------------------------------------------

int32_t SetZRF8MessageState(TZRF8Message *msg, int32_t nState, bool setTimes, uint32_t sniffTime)
{
    if (!msg)
        return ZRF8_MSG_ERR;
    msg->DecodeState = nState;
    if (setTimes) {
        msg->RealTime = Clock().now();
        msg->Time = sniffTime;
    }
    return nState;
}

int32_t AddRouteData(TZRF8Message *msg, int32_t rID1, int32_t rID2, int32_t rID3, int32_t rID4)
{
    if (!msg)
        return 0;
    msg->RID.Clear();
    int count = 0;
    for (int32_t id : {rID1, rID2, rID3, rID4})
        if (id > 0)
            msg->RID.RouteID[count++] = id;
    if (count == 0) {
        msg->RouteState = 0;
        return 0;
    }
    msg->RouteState = uint8_t(0xC1 + 16 * (count - 1));
    return 1;
}

int32_t SplitReceivedPacket(const QByteArray &packet, TZRF8Message *msg)
{
    if (!msg || packet.size() < 8)
        return -1;
    auto pairAt = [&](qsizetype pos) {
        const int hi = HexNibble(packet[pos]);
        const int lo = HexNibble(packet[pos + 1]);
        return hi < 0 || lo < 0 ? 0 : hi << 4 | lo;
    };
    const qsizetype n = packet.size();
    msg->RSSI = int8_t(uint8_t(pairAt(n - 6)));
    msg->LQI = uint8_t(pairAt(n - 4));
    msg->RAWData = packet.left(n - 2);
    return 0;
}
