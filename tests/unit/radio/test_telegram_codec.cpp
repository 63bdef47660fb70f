// Compiling and decoding telegrams of every family: security modes, retransmission bytes,
// routes of 0-4 repeaters, padding across 0xFF, and broken input refused with its code.
#include "radio/Aes.h"
#include "radio/PacketSecurity.h"
#include "radio/Telegram.h"
#include "unit/radio_keys_fixture.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A device telegram as a device sends it: bytes from the type byte on.
TZRF8Message DeviceMsg(const Bytes &telegram, uint8_t cntH = 0, uint8_t cntL = 0, Bytes retr = {})
{
    TZRF8Message m;
    // Byte 0 holds the number of bytes after it, so the type byte lands at index 1 and a telegram
    // of 6 bytes fills indexes 1 to 6.
    m.MsgData[0] = uint8_t(telegram.size());
    std::copy(telegram.begin(), telegram.end(), m.MsgData + 1);
    m.MsgType = telegram[0] & 0x0F;
    m.CntH = cntH;
    m.CntL = cntL;
    // The retransmission bytes are kept apart from the telegram. How many of them are sent is
    // decided by the low two bits of the flags byte, not by the size of this list.
    std::copy(retr.begin(), retr.end(), m.RetrData);
    m.DecodeState = ZRF8_MSG_RQ;
    return m;
}

// A remote command: type, device, command bytes from byte 7 on (CMDI and data).
TZRF8Message CommandMsg(uint8_t type, uint32_t devID, const Bytes &fromByte7, TPassBytes pass = {})
{
    TZRF8Message m;
    m.MsgType = type;
    m.DevID = devID;
    // Six header bytes come before byte 7. Bytes 1 to 6 stay zero here, since the compile step
    // fills them from MsgType, DevID and the context.
    m.MsgData[0] = uint8_t(6 + fromByte7.size());
    std::copy(fromByte7.begin(), fromByte7.end(), m.MsgData + 7);
    std::copy(pass.begin(), pass.end(), m.PassData);
    m.DecodeState = ZRF8_MSG_RQ;
    return m;
}

// Leaves out the length byte, so the result compares directly with the bytes given to DeviceMsg.
Bytes Telegram(const TZRF8Message &m) { return Bytes(m.MsgData + 1, m.MsgData + 1 + m.MsgData[0]); }

// Collects the codec's error reports so that tests can check both their text and their number. The
// context's callback holds a pointer to this object, so the log has to outlive each context taken
// from it.
struct TBugLog {
    std::vector<std::pair<int32_t, QString>> calls;
    TZRF8CodecContext ctx()
    {
        TZRF8CodecContext c;
        // The low byte of this value, 0x21, appears as byte 2 of a compiled command and as its
        // DevID2.
        c.CFGI = 0x121;
        c.OnBug = [this](int32_t type, TZRF8Message *, const QString &text) { calls.emplace_back(type, text); };
        return c;
    }
};

TZRF8Message Received(const QByteArray &raw, const TZRF8CodecContext &ctx)
{
    // A new record for each decode keeps results of an earlier telegram out of the comparison. The
    // return value can be dropped because the same code is left in DecodeState.
    TZRF8Message r;
    r.RAWData = raw;
    DecodeRAWData(&r, ctx);
    return r;
}

// What the device telegram's hash must be, computed straight from the cipher and the fixture
// keys rather than through the codec.
std::pair<uint8_t, uint8_t> ExpectedHash(uint8_t cntH, uint8_t cntL, const Bytes &telegram)
{
    // The block holds both counter bytes, the type byte, and then the telegram from its third byte
    // on. The flags byte telegram[1] is not part of it. A telegram of 8 bytes fills the block up
    // to index 8 and the rest stays zero; anything beyond telegram[14] is cut off.
    std::vector<uint8_t> block(16, 0);
    block[0] = cntH;
    block[1] = cntL;
    block[2] = telegram[0];
    for (size_t i = 3; i <= std::min<size_t>(telegram.size(), 15); ++i)
        block[i] = telegram[i - 1];
    // Needs the fixture keys loaded beforehand: without them the range is empty and the loop below
    // would index past its end.
    const auto white = RadioKeys().Bytes(TRadioKey::Whitening);
    for (size_t i = 0; i < 16; ++i)
        block[i] ^= white[i];
    TAesKey key{};
    const auto sys = RadioKeys().Bytes(TRadioKey::SystemKey);
    std::copy(sys.begin(), sys.end(), key.begin());
    TAes128Cipher aes;
    // Encrypts in place; the first two bytes of the result are the high and low hash bytes.
    aes.encrypt(key, block, block);
    return {block[0], block[1]};
}

Bytes Iota(uint8_t first, int count)
{
    Bytes b;
    // The cast makes the sequence wrap, so 0xFF is followed by 0x00, as in the codec's padding.
    for (int i = 0; i < count; ++i)
        b.push_back(uint8_t(first + i));
    return b;
}

} // namespace

TEST(TelegramCodec, DeviceTelegramWithoutSecurity)
{
    TBugLog log;
    TZRF8Message m = DeviceMsg({0x31, 0x00, 0x9A, 0x3F, 0x45, 0x12});
    ASSERT_EQ(CompileZRF8Message(&m, log.ctx()), ZRF8_MSG_COMP);
    EXPECT_EQ(m.RAWData, QByteArray("0631009A3F4512"));
    EXPECT_EQ(m.DecodeState, ZRF8_MSG_COMP);

    // The four extra characters are the reception trailer. They lie behind the 6 announced bytes
    // and must not end up in the telegram.
    const TZRF8Message r = Received("0631009A3F4512C85A", log.ctx());
    EXPECT_EQ(r.DecodeState, 0);
    EXPECT_EQ(r.MsgType, 1);
    EXPECT_EQ(r.DevID, 0x9A3F45u);
    EXPECT_EQ(r.DevID2, 0u);
    // A telegram without security carries no counter, and both fields then read 0xFF.
    EXPECT_EQ(r.CntH, 0xFF);
    EXPECT_EQ(r.CntL, 0xFF);
    EXPECT_TRUE(log.calls.empty());
}

TEST(TelegramCodec, DeviceTelegramLengthLimits)
{
    TBugLog log;
    // 24 bytes is the longest device telegram accepted, and counter security adds one more. With
    // CntH at 0 this also covers the replacement of a zero counter.
    TZRF8Message counter = DeviceMsg(Bytes(24, 0x10), 0);
    counter.MsgData[2] = 0x10; // counter security
    ASSERT_EQ(CompileZRF8Message(&counter, log.ctx()), ZRF8_MSG_COMP);
    EXPECT_EQ(counter.MsgData[0], 25);
    EXPECT_EQ(counter.MsgData[25], 1) << "a counter of 0 is sent as 1";

    TFixtureKeysScope keys;
    TZRF8Message hash = DeviceMsg(Bytes(24, 0x20), 3, 4);
    hash.MsgData[2] = 0x20;
    ASSERT_EQ(CompileZRF8Message(&hash, log.ctx()), ZRF8_MSG_COMP);
    // The hash tail takes four bytes: 24 + 4 = 28.
    EXPECT_EQ(hash.MsgData[0], 28);

    // Both lengths lie one step outside the accepted range of 6 to 24. A refused record keeps its
    // old RAWData and length, so a caller finds it as it was.
    for (int len : {5, 25}) {
        TZRF8Message bad = DeviceMsg(Bytes(size_t(len), 0x01));
        bad.RAWData = "untouched";
        EXPECT_EQ(CompileZRF8Message(&bad, log.ctx()), ZRF8_MSG_INVALID) << len;
        EXPECT_EQ(bad.RAWData, QByteArray("untouched"));
        EXPECT_EQ(bad.MsgData[0], len);
    }
}

TEST(TelegramCodec, SecurityModesRoundTrip)
{
    TFixtureKeysScope keys;
    TBugLog log;
    const Bytes base = {0x52, 0x00, 0x9A, 0x3F, 0x45, 0x80, 0x11, 0x22, 0x33};
    // Encryption appends three trailer bytes and fills up to at least 22. The 9 bytes here would
    // need just 12, so padding makes up the rest and 13 are added in total.
    struct Case {
        const char *name;
        uint8_t flags;
        int addedBytes;
    } cases[] = {{"none", 0x00, 0}, {"counter", 0x10, 1}, {"hash", 0x20, 4}, {"encrypted", 0x30, 22 - 9}};
    for (const auto &c : cases) {
        for (int retr = 0; retr <= 3; ++retr) {
            SCOPED_TRACE(std::string(c.name) + " with retransmission bytes " + std::to_string(retr));
            Bytes t = base;
            // Security mode and retransmission count share this byte: 0x20 with 3 gives 0x23, a
            // hashed telegram with three extra bytes.
            t[1] = uint8_t(c.flags | retr);
            TZRF8Message m = DeviceMsg(t, 0x5B, 0xC7, {0xA1, 0xA2, 0xA3});
            ASSERT_EQ(CompileZRF8Message(&m, log.ctx()), ZRF8_MSG_COMP);
            EXPECT_EQ(m.MsgData[0], 9 + c.addedBytes + retr);
            // The retransmission bytes stand behind byte 2, before the device ID.
            for (int i = 0; i < retr; ++i)
                EXPECT_EQ(m.MsgData[3 + i], 0xA1 + i);

            // Decoding has to undo each layer, taking out both the security bytes and the
            // retransmission bytes. The flags byte keeps its bits, so the result equals t itself
            // and not base.
            const TZRF8Message r = Received(m.RAWData + "C85A", log.ctx());
            ASSERT_EQ(r.DecodeState, 0) << (log.calls.empty() ? QString() : log.calls.back().second).toStdString();
            EXPECT_EQ(Telegram(r), t);
            EXPECT_EQ(r.MsgType, 2);
            EXPECT_EQ(r.DevID, 0x9A3F45u);
            for (int i = 0; i < retr; ++i)
                EXPECT_EQ(r.RetrData[i], 0xA1 + i);
            // These two modes carry both counter bytes, so the pair can be compared in full and
            // HashOK is expected.
            if (c.flags == 0x20 || c.flags == 0x30) {
                EXPECT_EQ(r.CntH, 0x5B);
                EXPECT_EQ(r.CntL, 0xC7);
                EXPECT_TRUE(r.HashOK);
            }
        }
    }
    EXPECT_TRUE(log.calls.empty());
}

TEST(TelegramCodec, HashIsTheSystemKeyEncryptionOfTheCounterAndHeader)
{
    TFixtureKeysScope keys;
    TBugLog log;
    const Bytes t = {0x03, 0x20, 0x9A, 0x3F, 0x45, 0x00, 0x64, 0x01};
    TZRF8Message m = DeviceMsg(t, 0x12, 0x34);
    ASSERT_EQ(CompileZRF8Message(&m, log.ctx()), ZRF8_MSG_COMP);
    // The expected value comes from the cipher directly, so an error shared by the compile and
    // decode steps cannot hide itself as it could in a round trip.
    const auto [h, l] = ExpectedHash(0x12, 0x34, t);
    // The telegram fills bytes 1 to 8, so the four hash bytes start at 9.
    const uint8_t *tail = m.MsgData + 9;
    // The counter is folded into the first two tail bytes. A receiver recovers it from the last
    // two: tail[0] ^ tail[3] ^ 0x5c gives 0x12 back, and tail[1] ^ tail[2] ^ 0xa3 gives 0x34.
    EXPECT_EQ(tail[0], uint8_t(l ^ 0x12 ^ 0x5c));
    EXPECT_EQ(tail[1], uint8_t(h ^ 0x34 ^ 0xa3));
    EXPECT_EQ(tail[2], h);
    EXPECT_EQ(tail[3], l);

    // Any changed byte under the hash is caught.
    for (int pos : {1, 3, 5, 6, 8}) {
        // Start from the good telegram each time so that exactly one bit differs. Byte 2 is not in
        // the list: its lowest bit belongs to the retransmission count, and flipping that would
        // change how the telegram is taken apart.
        TZRF8Message bad = m;
        bad.MsgData[pos] ^= 0x01;
        // The added 1 covers the length byte, which MsgData[0] does not count. toHex gives
        // lowercase digits, which the decoder has to accept as well.
        const QByteArray raw = QByteArray(reinterpret_cast<const char *>(bad.MsgData), bad.MsgData[0] + 1).toHex();
        const TZRF8Message r = Received(raw, log.ctx());
        EXPECT_EQ(r.DecodeState, ZRF8_DEC_HASH) << pos;
        EXPECT_FALSE(r.HashOK);
    }
    EXPECT_EQ(log.calls.back(), std::make_pair(1, QString("DecodeRaw: Neplatna HASH")));
}

TEST(TelegramCodec, EncryptedDeviceTelegramLayoutAndPaddingAcross0xFF)
{
    TFixtureKeysScope keys;
    TBugLog log;
    // Data end at byte 10 with 0xFC, so the padding runs FD FE FF 00 01 ... 05.
    const Bytes t = {0x07, 0x30, 0x9A, 0x3F, 0x45, 0x01, 0x02, 0x03, 0x04, 0xFC};
    TZRF8Message m = DeviceMsg(t, 0xAB, 0xCD);
    ASSERT_EQ(CompileZRF8Message(&m, log.ctx()), ZRF8_MSG_COMP);
    // 10 data bytes and 3 trailer bytes make 13, which is raised to the minimum of 22.
    ASSERT_EQ(m.MsgData[0], 22);
    EXPECT_TRUE(std::equal(t.begin(), t.begin() + 5, m.MsgData + 1)) << "bytes 1-5 stay plain";

    Bytes plain(m.MsgData, m.MsgData + 23);
    // DecryptBlocks takes no key argument and works with the key set last, so this call must come
    // first.
    ASSERT_EQ(SetSystemKey(), 0);
    // Bytes 6 to 22 are 17 bytes, one more than a cipher block.
    ASSERT_EQ(DecryptBlocks(plain, 6, 22), 17);
    // After the padding, byte 20 holds the plain length 0x0A and bytes 21 and 22 hold the counter.
    // The receiver needs that length to tell data from padding.
    const Bytes expectedPlain = {22,   0x07, 0x30, 0x9A, 0x3F, 0x45, 0x01, 0x02, 0x03, 0x04, 0xFC, 0xFD,
                                 0xFE, 0xFF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x0A, 0xAB, 0xCD};
    EXPECT_EQ(plain, expectedPlain);

    const TZRF8Message r = Received(m.RAWData, log.ctx());
    EXPECT_EQ(r.DecodeState, 0);
    // The decoder cuts the telegram back to its plain length, dropping padding and trailer.
    EXPECT_EQ(r.MsgData[0], 10);
    EXPECT_EQ(r.CntH, 0xAB);
    EXPECT_EQ(r.CntL, 0xCD);
    EXPECT_TRUE(r.HashOK);
}

TEST(TelegramCodec, EncryptedDeviceTelegramFaultsAreRefused)
{
    TFixtureKeysScope keys;
    TBugLog log;
    // Plain bytes 6..22 as a device would encrypt them, with one thing wrong each.
    auto encrypted = [](Bytes plain) {
        // The length is the size before the insertion. Afterwards each index equals the byte
        // number on air, which the range 6 to size - 1 relies on.
        plain.insert(plain.begin(), uint8_t(plain.size()));
        SetSystemKey();
        EncryptBlocks(plain, 6, int(plain.size()) - 1);
        return QByteArray(reinterpret_cast<const char *>(plain.data()), qsizetype(plain.size())).toHex();
    };
    const Bytes head = {0x07, 0x30, 0x9A, 0x3F, 0x45, 0x01, 0x02, 0x03, 0x04, 0x10};
    // Joins head, padding and trailer. Ten head bytes, nine of padding and three of trailer give
    // 22, so the trailer sits at bytes 20 to 22.
    auto with = [&](Bytes padding, uint8_t plainLen) {
        Bytes b = head;
        b.insert(b.end(), padding.begin(), padding.end());
        b.insert(b.end(), {plainLen, 0x01, 0x02});
        return b;
    };
    // The last data byte is 0x10, so correct padding runs from 0x11 to 0x19.
    const Bytes goodPad = Iota(0x11, 9);
    Bytes badPad = goodPad;
    // Breaks one byte in the middle, telegram byte 15, while the bytes after it still follow the
    // original count.
    badPad[4] = 0x00;
    // Plain length 4: the padding runs from byte 5 on, counting up from byte 4.
    Bytes shortPlain = {0x07, 0x30, 0x9A, 0x3F};
    // Fifteen bytes from 0x40 to 0x4E continue the count from 0x3F at byte 4. The padding is
    // therefore correct, and the refusal has to come from the plain length of 4.
    for (uint8_t b : Iota(0x40, 15))
        shortPlain.push_back(b);
    shortPlain.insert(shortPlain.end(), {4, 0x01, 0x02});
    // Plain length 20 would reach into the trailer, which starts at byte 20. A raw length of 20
    // leaves bytes 6 to 20 for the cipher, 15 in all and one short of a block. Both limits get
    // their own code.
    struct Case {
        const char *name;
        QByteArray raw;
        int32_t state;
        const char *text;
    } cases[] = {
        {"valid", encrypted(with(goodPad, 10)), 0, nullptr},
        {"padding that does not count up", encrypted(with(badPad, 10)), ZRF8_DEC_PADDING,
         "DecodeRaw: Neplatna vypln sifrovaneho paketu."},
        {"plain length past the trailer", encrypted(with(goodPad, 20)), ZRF8_DEC_ENC_PLAIN,
         "DecodeRaw: Neplatna puvodni delka sifrovaneho paketu (20 B)"},
        {"plain length too short for a device telegram", encrypted(shortPlain), ZRF8_DEC_STATE_LENGTH,
         "DecodeRaw: Neplatna delka stavoveho paketu (4 B)"},
        {"shorter than 20",
         "130730"
         "9A3F45"
         "0102030405060708091011121314",
         ZRF8_DEC_ENC_LENGTH, "DecodeRaw: Neplatna delka sifrovaneho paketu (19 B)"},
        {"20 bytes leave less than a cipher block",
         "140730"
         "9A3F45"
         "010203040506070809101112131415",
         ZRF8_DEC_ENC_LENGTH, "DecodeRaw: Neplatna delka sifrovaneho paketu (20 B)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        const TZRF8Message r = Received(c.raw, log.ctx());
        EXPECT_EQ(r.DecodeState, c.state);
        if (c.text) {
            // The log was emptied for this case, so a count of 1 means that the fault was reported
            // exactly once.
            ASSERT_EQ(log.calls.size(), 1u);
            EXPECT_EQ(log.calls[0].second, QString(c.text));
        }
    }
}

TEST(TelegramCodec, RoutesOfZeroToFourRepeaters)
{
    TBugLog log;
    const Bytes t = {0x31, 0x00, 0x9A, 0x3F, 0x45, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    // 0x010000 is positive, so AddRouteData keeps it as a hop, although its three bytes on air are
    // all zero. It decodes as 0, which is why the loop at the end treats index 1 differently.
    const int32_t ids[4] = {0x111111, 0x010000, 0x333333, 0x444444};
    for (int n = 0; n <= 4; ++n) {
        SCOPED_TRACE(n);
        TZRF8Message m = DeviceMsg(t);
        AddRouteData(&m, n > 0 ? ids[0] : 0, n > 1 ? ids[1] : 0, n > 2 ? ids[2] : 0, n > 3 ? ids[3] : 0);
        ASSERT_EQ(CompileZRF8Message(&m, log.ctx()), ZRF8_MSG_COMP);
        // A route adds three bytes per repeater and one for the moved type byte: two repeaters
        // give 12 + 7 = 19, four give 25.
        const int L = 12 + (n ? 3 * n + 1 : 0);
        ASSERT_EQ(m.MsgData[0], L);
        if (n > 0) {
            // The route state takes the place of the type byte: three repeaters give 0xC1 + 32 =
            // 0xE1.
            EXPECT_EQ(m.MsgData[1], 0xC1 + 16 * (n - 1));
            EXPECT_EQ(m.MsgData[13], 0x31) << "the unrouted type byte follows the payload";
            EXPECT_EQ(Bytes(m.MsgData + 14, m.MsgData + 17), (Bytes{0x11, 0x11, 0x11}));
        }
        if (n > 1) {
            EXPECT_EQ(Bytes(m.MsgData + 17, m.MsgData + 20), (Bytes{0, 0, 0})) << "0x010000 travels as 00 00 00";
        }

        const TZRF8Message r = Received(m.RAWData, log.ctx());
        ASSERT_EQ(r.DecodeState, 0);
        // Decoding moves the type byte back and shortens the telegram, so the payload is the same
        // for each number of hops.
        EXPECT_EQ(Telegram(r), t);
        EXPECT_EQ(r.RouteState, n ? 0xC1 + 16 * (n - 1) : 0);
        EXPECT_EQ(r.GetRouteJMPS(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(r.RID.RouteID[i], i == 1 ? 0 : ids[i]);
        EXPECT_EQ(r.DevID, 0x9A3F45u);
    }
}

TEST(TelegramCodec, RouteStatesOnTheWayBack)
{
    TBugLog log;
    // Two repeaters, unrouted length 12: 19 bytes on air with route state 0xD1.
    TZRF8Message m = CommandMsg(0x98, 0x9A3F45, {0x00, 0x07, 0x03, 0x00, 0x10, 0x00});
    AddRouteData(&m, 0x111111, 0x222222, 0, 0);
    ASSERT_EQ(CompileZRF8Message(&m, log.ctx()), ZRF8_MSG_COMP);
    ASSERT_EQ(m.MsgData[0], 19);
    ASSERT_EQ(m.MsgData[1], 0xD1);

    QByteArray back = m.RAWData;
    // Characters 2 and 3 are byte 1, since the length byte takes the first two. 0xDA has the
    // return bit 8 set, with position 2 of two hops.
    back.replace(2, 2, "DA"); // position 2 on the way back
    const TZRF8Message r = Received(back, log.ctx());
    EXPECT_EQ(r.DecodeState, 0);
    EXPECT_EQ(r.RouteState, 0xDA);
    EXPECT_EQ(r.MsgData[0], 12);
    EXPECT_EQ(r.MsgType, 0x98);
    EXPECT_EQ(r.RID.RouteID[0], 0x111111);
    EXPECT_EQ(r.RID.RouteID[1], 0x222222);

    QByteArray notRouted = m.RAWData;
    // 0xDB would be position 3 on the way back, past the two hops. It is therefore not a route
    // state but is read as a telegram type, and since no device ID is extracted for that type,
    // DevID stays 0.
    notRouted.replace(2, 2, "DB");
    const TZRF8Message u = Received(notRouted, log.ctx());
    EXPECT_EQ(u.DecodeState, 0);
    EXPECT_EQ(u.RouteState, 0);
    EXPECT_EQ(u.MsgType, 0xDB);
    EXPECT_EQ(u.DevID, 0u);
}

TEST(TelegramCodec, RouteThatWouldBeTooLongIsRefused)
{
    TBugLog log;
    TZRF8CodecContext ctx = log.ctx();
    ctx.TxMsgMaxLen = 45;
    // A 33-byte command with four repeaters needs 46 bytes.
    TZRF8Message m = CommandMsg(0x98, 0x9A3F45, Bytes(27, 0x44));
    AddRouteData(&m, 1, 2, 3, 4);
    // Taken after the route was added, so the comparison below shows that a refusal leaves no
    // half-inserted route behind.
    const Bytes before(m.MsgData, m.MsgData + ZRF8_MSGDATA_SIZE);
    EXPECT_EQ(CompileZRF8Message(&m, ctx), ZRF8_MSG_INVALID);
    EXPECT_EQ(Bytes(m.MsgData, m.MsgData + ZRF8_MSGDATA_SIZE), before);
    EXPECT_TRUE(m.RAWData.isEmpty());
    // The three results of this function are -1 when the limit is exceeded, 1 when a route was
    // inserted and 0 when there is none. The refused record still has its route, so the same call
    // succeeds once the limit allows 46 bytes.
    EXPECT_EQ(CompileZRF8MessageRoute(&m, 45), -1);
    EXPECT_EQ(CompileZRF8MessageRoute(&m, 47), 1);
    EXPECT_EQ(m.MsgData[0], 46);
    ctx.TxMsgMaxLen = 47;
    TZRF8Message ok = CommandMsg(0x98, 0x9A3F45, Bytes(27, 0x44));
    AddRouteData(&ok, 1, 2, 3, 4);
    EXPECT_EQ(CompileZRF8Message(&ok, ctx), ZRF8_MSG_COMP);
    TZRF8Message none = CommandMsg(0x98, 0x9A3F45, Bytes(2, 0));
    EXPECT_EQ(CompileZRF8MessageRoute(&none, 47), 0);
}

TEST(TelegramCodec, PlainCommandFillsItsHeader)
{
    TBugLog log;
    // Five bytes from byte 7 on give length 11, or 0x0B. The compile step adds the type, the
    // sender 0x21, the device ID and 0xFF in byte 6.
    TZRF8Message m = CommandMsg(0x98, 0x9A3F45, {0x01, 0x02, 0x40, 0x00, 0x10});
    ASSERT_EQ(CompileZRF8Message(&m, log.ctx()), ZRF8_MSG_COMP);
    EXPECT_EQ(m.RAWData, QByteArray("0B9821"
                                    "9A3F45"
                                    "FF"
                                    "0102400010"));
    EXPECT_EQ(m.DevID2, 0x21u);

    // A reply has the same layout, with its type one above the command's, and is accepted with
    // 0x00 in byte 6.
    const TZRF8Message r = Received("0B9921"
                                    "9A3F45"
                                    "00"
                                    "0102400010",
                                    log.ctx());
    EXPECT_EQ(r.DecodeState, 0);
    EXPECT_EQ(r.MsgType, 0x99);
    EXPECT_EQ(r.DevID, 0x9A3F45u);
    EXPECT_EQ(r.DevID2, 0x21u);
}

TEST(TelegramCodec, EncryptedCommandAndItsReply)
{
    TFixtureKeysScope keys;
    TBugLog log;
    TPassBytes pass;
    PassDataFromText("secret", pass);
    // CMDI 0x12F8: the padding after byte 10 starts at 0xF9 and runs across 0xFF.
    TZRF8Message cmd = CommandMsg(0x9A, 0x9A3F45, {0x12, 0xF8, 0x40, 0x00}, pass);
    ASSERT_EQ(CompileZRF8Message(&cmd, log.ctx()), ZRF8_MSG_COMP);
    ASSERT_EQ(cmd.MsgData[0], 22);

    Bytes plain(cmd.MsgData, cmd.MsgData + 23);
    // The session key depends on the sender, the device ID and the password bytes, so all three
    // must match those the command was compiled with.
    ASSERT_EQ(SetSessionKey(0x21, 0x9A3F45, pass), 0);
    // Bytes 7 to 22 are exactly one cipher block; the header up to byte 6 stays readable.
    ASSERT_EQ(DecryptBlocks(plain, 7, 22), 16);
    EXPECT_EQ(Bytes(plain.begin() + 7, plain.end()),
              (Bytes{0x12, 0xF8, 0x40, 0x00, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0x00, 0x01, 0x02, 0x03, 0x04}));

    // The device answers under the same key; the reply takes the command's password bytes.
    Bytes reply = {22, 0x9B, 0x21, 0x9A, 0x3F, 0x45, 0x00, 0x12, 0xF8, 0x40, 0x00, 0xAA};
    // The filler 0x5A does not count up, and the reply still decodes: the padding rule checked for
    // device telegrams is not applied here.
    reply.resize(23, 0x5A);
    SetSessionKey(0x21, 0x9A3F45, pass);
    EncryptBlocks(reply, 7, 22);
    const QByteArray raw = QByteArray(reinterpret_cast<const char *>(reply.data()), 23).toHex().toUpper();

    // A command counts as outstanding once it has been sent. In the compiled state, as variant 0
    // shows, it is not matched to a reply.
    cmd.DecodeState = ZRF8_MSG_SENDED;
    TZRF8CodecContext ctx = log.ctx();
    // The context keeps a plain pointer, so the command record must stay alive while decoding.
    ctx.PendingCmd = &cmd;
    const TZRF8Message r = Received(raw, ctx);
    ASSERT_EQ(r.DecodeState, 0);
    EXPECT_EQ(Bytes(r.PassData, r.PassData + 6), Bytes(pass.begin(), pass.end()));
    EXPECT_EQ(Bytes(r.MsgData + 7, r.MsgData + 12), (Bytes{0x12, 0xF8, 0x40, 0x00, 0xAA}));

    // Without a matching outstanding command the reply keeps its own (empty) password bytes
    // and does not decrypt to the device's data.
    for (int variant = 0; variant < 3; ++variant) {
        // Each variant spoils one condition for a match: the state, the device ID or the type.
        // Reply 0x9B belongs to command 0x9A, not to 0x96.
        TZRF8Message other = cmd;
        if (variant == 0)
            other.DecodeState = ZRF8_MSG_COMP; // not sent yet
        if (variant == 1)
            other.DevID = 0x9A3F46;
        if (variant == 2)
            other.MsgType = 0x96;
        ctx.PendingCmd = &other;
        const TZRF8Message x = Received(raw, ctx);
        // The code is 0 even though the key does not fit, so here it speaks for the form of the
        // reply and not for its content.
        EXPECT_EQ(x.DecodeState, 0);
        EXPECT_EQ(Bytes(x.PassData, x.PassData + 6), Bytes(6, 0)) << variant;
        EXPECT_NE(Bytes(x.MsgData + 7, x.MsgData + 12), (Bytes{0x12, 0xF8, 0x40, 0x00, 0xAA})) << variant;
    }

    // A reply of 21 bytes cannot be an encrypted one.
    ctx.PendingCmd = &cmd;
    log.calls.clear();
    // 44 characters are the length byte and 21 more bytes. The length byte is rewritten to 0x15,
    // which is 21, so the text is consistent and the encrypted length is what gets refused.
    const TZRF8Message shortReply = Received(raw.left(44).replace(0, 2, "15"), ctx);
    EXPECT_EQ(shortReply.DecodeState, ZRF8_DEC_RC_ENC_LENGTH);
    EXPECT_EQ(log.calls.at(0).second, QString("DecodeRaw(RCxx): Neplatna delka sifrovane zpravy (21 B)"));
}

TEST(TelegramCodec, SearchObjectAndDetectionTelegrams)
{
    TBugLog log;
    // A search gives each ID byte behind its mask, lowest byte first: FF 45, FF 3F, FF 9A make
    // 0x9A3F45. One mask other than FF, or a missing third pair, means that no single device is
    // named, and DevID is 0. The answer has the ID at bytes 3 to 5, the object telegram at bytes 2
    // to 4.
    struct Case {
        const char *name;
        QByteArray raw;
        int32_t state;
        uint8_t type;
        uint32_t devID;
        uint32_t devID2;
    } cases[] = {
        {"search for one ID",
         "0B8421"
         "0000"
         "FF45FF3FFF9A00",
         0, 0x84, 0x9A3F45, 0x21},
        {"search with a mask",
         "0B8421"
         "0000"
         "FF45FE3FFF9A00",
         0, 0x84, 0, 0x21},
        {"short search",
         "098421"
         "0000"
         "FF45FF3FFF",
         0, 0x84, 0, 0x21},
        {"search answer", "0785009A3F45AABB", 0, 0x85, 0x9A3F45, 0},
        {"object telegram", "07889A3F45010203", 0, 0x88, 0x9A3F45, 0},
        {"detection", "04C02101AA", 0, 0xC0, 0, 0},
        {"system telegram 0x81", "0481000000", 0, 0x81, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TZRF8Message r = Received(c.raw, log.ctx());
        EXPECT_EQ(r.DecodeState, c.state);
        EXPECT_EQ(r.MsgType, c.type);
        EXPECT_EQ(r.DevID, c.devID);
        EXPECT_EQ(r.DevID2, c.devID2);
    }
    EXPECT_TRUE(log.calls.empty());
}

TEST(TelegramCodec, DestinationTelegramCarriesItsTarget)
{
    TBugLog log;
    // The low nibble of 0x3D makes this type 13. Its target ID is in bytes 6 to 8, AB 12 34, and
    // the telegram needs at least 10 bytes, so the 9 below are too few.
    const TZRF8Message r = Received("0A3D009A3F45AB12345678", log.ctx());
    EXPECT_EQ(r.DecodeState, 0);
    EXPECT_EQ(r.MsgType, 13);
    EXPECT_EQ(r.DevID2, 0xAB1234u);
    const TZRF8Message s = Received("093D009A3F45AB123456", log.ctx());
    EXPECT_EQ(s.DecodeState, ZRF8_DEC_STATE_LENGTH);
    EXPECT_EQ(log.calls.back().second, QString("DecodeRaw: Neplatna delka stavoveho paketu DEST (9 B)"));
}

TEST(TelegramCodec, MalformedTelegramsAreRefusedWithTheirCode)
{
    TBugLog log;
    // Several texts give the length left after removing layers, not the length byte: 6 - 13 = -7
    // for four repeaters, 4 - 3 = 1 for three retransmission bytes, 5 - 1 = 4 for a counter and 6
    // - 4 = 2 for a hash. Where a layer and the telegram are both too short, the order of the
    // checks decides which code is returned.
    struct Case {
        const char *name;
        QByteArray raw;
        int32_t state;
        const char *text;
    } cases[] = {
        {"5 characters", "05310", ZRF8_DEC_RAW_LENGTH, "DecodeRaw: neplatna delka RAW (5)"},
        {"101 characters", QByteArray(101, '0'), ZRF8_DEC_RAW_LENGTH, "DecodeRaw: neplatna delka RAW (101)"},
        {"length byte 1", "0131009A3F45", ZRF8_DEC_LENGTH_BYTE, "DecodeRaw: neplatna hodnota B0 (0x01)"},
        {"length byte 48", "3031009A3F45", ZRF8_DEC_LENGTH_BYTE, "DecodeRaw: neplatna hodnota B0 (0x30)"},
        {"not hex", "06310G9A3F4512", ZRF8_DEC_NOT_HEX, "DecodeRaw: neplatny obsah RAW (0G)"},
        {"length byte not hex", "X631009A3F4512", ZRF8_DEC_NOT_HEX, "DecodeRaw: neplatny obsah RAW (X6)"},
        {"fewer bytes than announced", "0A31009A3F4512", ZRF8_DEC_RAW_LENGTH, "DecodeRaw: neplatna delka RAW (14)"},
        {"odd text one character short", "0631009A3F451", ZRF8_DEC_RAW_LENGTH, "DecodeRaw: neplatna delka RAW (13)"},
        {"route longer than the telegram", "06F1009A3F4512", ZRF8_DEC_ROUTE_LENGTH,
         "DecodeRaw: Neplatna delka trasovanych dat (-7 B)"},
        {"retransmission bytes past the end", "0433039A3F", ZRF8_DEC_RETR_LENGTH,
         "DecodeRaw: Neplatna delka retranslovaneho paketu (1 B)"},
        {"device telegram of 4 bytes", "0431009A3F", ZRF8_DEC_STATE_LENGTH,
         "DecodeRaw: Neplatna delka stavoveho paketu (4 B)"},
        {"counter telegram of 5 bytes", "0531109A3F45", ZRF8_DEC_STATE_LENGTH,
         "DecodeRaw: Neplatna delka stavoveho paketu (4 B)"},
        {"hash telegram too short to hold a hash", "0631209A3F4512", ZRF8_DEC_STATE_LENGTH,
         "DecodeRaw: Neplatna delka stavoveho paketu (2 B)"},
        {"device telegram of 27 bytes", "1B31009A3F45" + QByteArray(44, '1'), ZRF8_DEC_STATE_LENGTH,
         "DecodeRaw: Neplatna delka stavoveho paketu (27 B)"},
        {"object telegram of 6 bytes", "06889A3F450102", ZRF8_DEC_OBJ_LENGTH,
         "DecodeRaw(OBJxx): Neplatna delka  (6 B)"},
        {"command of 7 bytes", "0798219A3F45FF00", ZRF8_DEC_RC_LENGTH, "DecodeRaw(RCxx): Neplatna delka  (7 B)"},
        {"search of 4 bytes", "0484210000", ZRF8_DEC_SYS_LENGTH, "DecodeRaw(Sxx): Neplatna delka  (4 B)"},
        {"detection of 3 bytes", "03C02101", ZRF8_DEC_RSSI_LENGTH,
         "DecodeRaw(0xC0): Neplatna delka detekce RSSI (3 B)"},
        {"detection of 29 bytes", "1DC02101" + QByteArray(52, 'A'), ZRF8_DEC_RSSI_LENGTH,
         "DecodeRaw(0xC0): Neplatna delka detekce RSSI (29 B)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        const TZRF8Message r = Received(c.raw, log.ctx());
        EXPECT_EQ(r.DecodeState, c.state);
        // Decoding has to stop at the first fault; a second report would mean that it went on with
        // a refused telegram.
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0].first, 1);
        EXPECT_EQ(log.calls[0].second, QString(c.text));
    }
}

TEST(TelegramCodec, ATruncatedTelegramNeverUsesBytesOfAnEarlierOne)
{
    TBugLog log;
    TZRF8Message r;
    // This first decode leaves a target ID and 11 telegram bytes in the record, giving the second
    // one something stale to pick up.
    r.RAWData = "0B3D009A3F45AB123456778899";
    ASSERT_EQ(DecodeRAWData(&r, log.ctx()), 0);
    ASSERT_EQ(r.DevID2, 0xAB1234u);
    // Same record, a telegram announcing 11 bytes of which 5 arrived.
    r.RAWData = "0B3D009A3F45";
    EXPECT_EQ(DecodeRAWData(&r, log.ctx()), ZRF8_DEC_RAW_LENGTH);
    // The record is cleared before the new text is judged, so even a refused telegram leaves no
    // target or payload from before.
    EXPECT_EQ(r.DevID2, 0u);
    EXPECT_EQ(Bytes(r.MsgData + 6, r.MsgData + 12), Bytes(6, 0));
}

TEST(TelegramCodec, WithoutKeysSecuredTelegramsFailClearlyAndTheRestWorks)
{
    // The key set is shared by the whole process and an earlier test may have filled it.
    ClearRadioKeys();
    TBugLog log;
    Bytes t = {0x31, 0x20, 0x9A, 0x3F, 0x45, 0x12, 0x00};
    TZRF8Message hash = DeviceMsg(t, 1, 2);
    EXPECT_EQ(CompileZRF8Message(&hash, log.ctx()), ZRF8_MSG_NOKEY);
    // The length is still 7, not 11: the missing key is noticed before a hash tail is counted in.
    EXPECT_EQ(hash.MsgData[0], 7);
    EXPECT_TRUE(hash.RAWData.isEmpty());
    t[1] = 0x30;
    TZRF8Message enc = DeviceMsg(t, 1, 2);
    EXPECT_EQ(CompileZRF8Message(&enc, log.ctx()), ZRF8_MSG_NOKEY);
    // Encrypted commands need a loaded key as well, since their session key cannot be made without
    // one.
    TZRF8Message cmd = CommandMsg(0x92, 0x9A3F45, {0x00, 0x01});
    EXPECT_EQ(CompileZRF8Message(&cmd, log.ctx()), ZRF8_MSG_NOKEY);
    EXPECT_EQ(ZRF8MessageStateText(cmd.DecodeState), "NOKEY!");

    // 0x16 is 22, a valid encrypted length. The decoder thus gets as far as needing the key
    // instead of stopping at the length check.
    const QByteArray encryptedRaw = "16"
                                    "37309A3F45" +
                                    QByteArray(34, 'A');
    EXPECT_EQ(Received(encryptedRaw, log.ctx()).DecodeState, ZRF8_DEC_NOKEY);
    EXPECT_EQ(Received("0B37209A3F45120000AABBCCDD", log.ctx()).DecodeState, ZRF8_DEC_NOKEY);
    EXPECT_EQ(Received("1693219A3F45" + QByteArray(34, 'A'), log.ctx()).DecodeState, ZRF8_DEC_NOKEY);
    EXPECT_EQ(log.calls.back().second, QString("DecodeRaw: chybi radiovy klic"));

    // Counter security uses no key, so this telegram compiles and decodes with the key set empty.
    TZRF8Message plain = DeviceMsg({0x31, 0x10, 0x9A, 0x3F, 0x45, 0x12}, 9);
    EXPECT_EQ(CompileZRF8Message(&plain, log.ctx()), ZRF8_MSG_COMP);
    EXPECT_EQ(Received(plain.RAWData, log.ctx()).DecodeState, 0);
}

TEST(TelegramCodec, RandomTelegramsRoundTrip)
{
    TFixtureKeysScope keys;
    TBugLog log;
    // The fixed seed makes a failing round repeat with the same data; the index in the messages
    // tells which round it was.
    QRandomGenerator rng(20261214);
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is exclusive, so lengths run from 6 to 24, the range that device
        // telegrams allow.
        const int len = rng.bounded(6, 25);
        Bytes t(static_cast<size_t>(len));
        for (auto &b : t)
            b = uint8_t(rng.bounded(256));
        // With the top bit set, the type byte could be taken for a command, a system telegram or a
        // route state.
        t[0] &= 0x7F;
        if ((t[0] & 0x0F) == 13 && len < 10)
            t[0] &= 0x7C;
        t[1] &= 0xB3; // identify flag, security mode, retransmission count
        const int retr = t[1] & 3;
        TZRF8Message m = DeviceMsg(t, uint8_t(rng.bounded(256)), uint8_t(rng.bounded(256)),
                                   {uint8_t(rng.bounded(256)), uint8_t(rng.bounded(256)), uint8_t(rng.bounded(256))});
        const int hops = rng.bounded(5);
        AddRouteData(&m, hops > 0 ? 0x100001 : 0, hops > 1 ? 0x200002 : 0, hops > 2 ? 0x300003 : 0,
                     hops > 3 ? 0x400004 : 0);
        const int32_t c = CompileZRF8Message(&m, log.ctx());
        // The security mode in bits 4 and 5 selects the added bytes. Encryption yields the larger
        // of 22 and len + 3: 9 bytes grow to 22, while 24 bytes grow to 27.
        const int expectedLen = len + std::array<int, 4>{0, 1, 4, std::max(22, len + 3) - len}[(t[1] >> 4) & 3] + retr +
                                (hops ? 3 * hops + 1 : 0);
        if (expectedLen > 47) {
            EXPECT_EQ(c, ZRF8_MSG_INVALID);
            continue;
        }
        ASSERT_EQ(c, ZRF8_MSG_COMP) << i;
        // The appended trailer also checks that bytes behind the announced length do not disturb
        // the result.
        const TZRF8Message r = Received(m.RAWData + "C85A", log.ctx());
        ASSERT_EQ(r.DecodeState, 0) << i << " " << m.RAWData.toStdString();
        EXPECT_EQ(Telegram(r), t) << i;
        EXPECT_EQ(r.GetRouteJMPS(), hops);
    }
}

TEST(TelegramCodec, RandomTextNeverBreaksTheDecoder)
{
    TFixtureKeysScope keys;
    TBugLog log;
    QRandomGenerator rng(77);
    static const char hexDigits[] = "0123456789ABCDEF";
    // The complete list of results the decoder may return; a new decode code has to be added here
    // too.
    const std::set<int32_t> codes = {0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -20, -30, -40, -41, -44};
    for (int i = 0; i < 5000; ++i) {
        QByteArray raw;
        // Between 1 and 51 bytes, chosen independently of the length byte, so the text is often
        // shorter or longer than announced and at times over the 100-character limit.
        const int pairs = rng.bounded(1, 52);
        // A plausible length byte most of the time, so the decoder gets past its first checks.
        raw += QByteArray::number(rng.bounded(2, 48), 16).rightJustified(2, '0').toUpper();
        for (int p = 1; p < pairs; ++p) {
            raw += hexDigits[rng.bounded(16)];
            raw += hexDigits[rng.bounded(16)];
        }
        if (rng.bounded(10) == 0)
            raw[rng.bounded(int(raw.size()))] = 'Z';
        if (rng.bounded(4) == 0)
            raw.truncate(rng.bounded(int(raw.size()) + 1));
        TZRF8Message r;
        r.RAWData = raw;
        const int32_t s = DecodeRAWData(&r, log.ctx());
        EXPECT_TRUE(codes.count(s)) << raw.toStdString() << " -> " << s;
        // The return value and the record must agree, because callers such as Received look at the
        // record alone.
        EXPECT_EQ(s, r.DecodeState);
        if (s == 0) {
            // An accepted telegram stays within the largest length byte, 47, after the layers have
            // been removed.
            EXPECT_LE(r.MsgData[0], 47);
        }
    }
}
