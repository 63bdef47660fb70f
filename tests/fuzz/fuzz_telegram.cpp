// Received telegrams: whatever a radio device or a stranger on the band sends reaches the
// decoder as the payload of a "*" frame (telegram, RSSI, LQI and the time byte as hex pairs).
//
// Input: one flag byte, then the payload. Flags: 0x01 the payload is taken as the frame's text
// as it stands (else its bytes are written as hex pairs), 0x02 lower-case hex, 0x04 no keys
// loaded, 0x08 the transceiver's shorter telegram limit. Besides not crashing, a decoded
// telegram must report every refusal, and a valid device telegram written again by the
// compiler must decode to the same telegram.
#include "FuzzSupport.h"
#include "radio/PacketSecurity.h"
#include "radio/RadioKeys.h"
#include "radio/Telegram.h"

#include <QFile>

#include <cstring>
#include <set>

namespace {

const TRadioKeys &FixtureKeys()
{
    static const TRadioKeys keys = [] {
        TRadioKeys k;
        QFile f(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
        FUZZ_CHECK(f.open(QIODevice::ReadOnly));
        FUZZ_CHECK(k.ParseText(f.readAll()) == RADIOKEYS_OK);
        return k;
    }();
    return keys;
}

const std::set<int32_t> kDecodeStates = {
    ZRF8_DEC_OK,           ZRF8_DEC_RAW_LENGTH,  ZRF8_DEC_LENGTH_BYTE,  ZRF8_DEC_NOT_HEX,
    ZRF8_DEC_ROUTE_LENGTH, ZRF8_DEC_RETR_LENGTH, ZRF8_DEC_STATE_LENGTH, ZRF8_DEC_HASH,
    ZRF8_DEC_ENC_LENGTH,   ZRF8_DEC_ENC_PLAIN,   ZRF8_DEC_PADDING,      ZRF8_DEC_NOKEY,
    ZRF8_DEC_SYS_LENGTH,   ZRF8_DEC_OBJ_LENGTH,  ZRF8_DEC_RC_LENGTH,    ZRF8_DEC_RC_ENC_LENGTH,
    ZRF8_DEC_RSSI_LENGTH,
};

struct TDecoded {
    TZRF8Message msg;
    int bugs = 0;
};

void Decode(TDecoded &out, const TZRF8CodecContext &base)
{
    TZRF8CodecContext ctx = base;
    ctx.OnBug = [&out](int32_t type, TZRF8Message *m, const QString &text) {
        FUZZ_CHECK(type == 1 && m == &out.msg && !text.isEmpty());
        ++out.bugs;
    };
    const int32_t state = DecodeRAWData(&out.msg, ctx);
    FUZZ_CHECK(state == out.msg.DecodeState);
    FUZZ_CHECK(kDecodeStates.count(state) == 1);
    // Every refusal is reported once; a valid telegram reports nothing.
    FUZZ_CHECK(out.bugs == (state < 0 ? 1 : 0));
    // A refused record may keep the length byte it received (up to 255); a valid one fits.
    if (state == ZRF8_DEC_OK)
        FUZZ_CHECK(out.msg.MsgData[0] <= ZRF8_DEFAULT_TX_MAX_LEN);
    else
        FUZZ_CHECK(out.msg.MsgLenB0() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray body = fuzz::Rest(data + 1, size - 1);
    QByteArray packet = (flags & 0x01) ? body : body.toHex();
    if (!(flags & 0x01) && !(flags & 0x02))
        packet = packet.toUpper();

    if (flags & 0x04)
        ClearRadioKeys();
    else
        SetRadioKeys(FixtureKeys());
    TZRF8CodecContext ctx;
    ctx.CFGI = 0x21;
    ctx.TxMsgMaxLen = (flags & 0x08) ? 45 : ZRF8_DEFAULT_TX_MAX_LEN;

    TDecoded rx;
    if (SplitReceivedPacket(packet, &rx.msg) < 0) {
        FUZZ_CHECK(packet.size() < 8);
        return 0;
    }
    FUZZ_CHECK(rx.msg.RAWData == packet.left(packet.size() - 2));
    Decode(rx, ctx);
    const TZRF8Message &m = rx.msg;
    m.GetRouteJMPS();
    m.GetLastIDinRoute();
    m.RouteTxIndex();
    m.RouteTxID();
    m.GetRouteStepAct();
    m.RxCPP_RssiTabSize();
    m.RxCPP_MaxRowRxIndex();

    // A reply to our own outstanding command is decrypted with that command's password bytes.
    if (m.MsgType >= 0x90 && m.MsgType <= 0xBF) {
        TZRF8Message cmd;
        cmd.MsgType = uint8_t(m.MsgType ^ 1);
        cmd.DevID = m.DevID;
        cmd.DevID2 = m.DevID2;
        cmd.DecodeState = ZRF8_MSG_SENDED;
        for (int i = 0; i < 6; ++i)
            cmd.PassData[i] = uint8_t(0x31 + i);
        TZRF8CodecContext withCmd = ctx;
        withCmd.PendingCmd = &cmd;
        TDecoded reply;
        reply.msg.RAWData = m.RAWData;
        Decode(reply, withCmd);
        if (reply.msg.DecodeState == ZRF8_DEC_OK)
            FUZZ_CHECK(std::memcmp(reply.msg.PassData, cmd.PassData, 6) == 0);
    }

    // A valid, unrouted device telegram compiled again decodes to the same telegram.
    if (m.DecodeState == ZRF8_DEC_OK && m.MsgType < 16 && m.RouteState == 0) {
        TZRF8Message again = m;
        again.DecodeState = ZRF8_MSG_RQ;
        if (CompileZRF8Message(&again, ctx) == ZRF8_MSG_COMP) {
            TDecoded back;
            back.msg.RAWData = again.RAWData;
            Decode(back, ctx);
            const TZRF8Message &b = back.msg;
            FUZZ_CHECK(b.DecodeState == ZRF8_DEC_OK);
            FUZZ_CHECK(b.MsgType == m.MsgType && b.DevID == m.DevID && b.DevID2 == m.DevID2);
            FUZZ_CHECK(std::memcmp(b.MsgData, m.MsgData, size_t(m.MsgData[0]) + 1) == 0);
            FUZZ_CHECK(std::memcmp(b.RetrData, m.RetrData, size_t(m.MsgData[2] & 3)) == 0);
            const int security = (m.MsgData[2] >> 4) & 3;
            if (security >= 2) {
                FUZZ_CHECK(b.CntH == m.CntH && b.CntL == m.CntL);
                FUZZ_CHECK(b.HashOK);
            }
        }
    }
    ClearCurrentKey();
    return 0;
}
