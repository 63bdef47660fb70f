// Search, listening and detection rules of the message layer, over the kernel's slot record
// without a port (the test plays the transceiver side) and a manual clock.
#include "link/CommunicationKernel.h"
#include "messages/MessageLayer.h"
#include "model/ElementList.h"
#include "unit/link_rig.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const std::vector<int> &bytes)
{
    QByteArray b;
    for (int v : bytes)
        b += char(uint8_t(v));
    return b.toHex().toUpper();
}

std::vector<int> FromHex(const QByteArray &hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    return std::vector<int>(reinterpret_cast<const uint8_t *>(b.constData()),
                            reinterpret_cast<const uint8_t *>(b.constData()) + b.size());
}

constexpr uint8_t kCfgi = 0x15;

class TSearchRig {
public:
    TSearchRig()
    {
        SetClock(&clock);
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        TRF868ComDrvData &d = k.Data();
        for (auto [r, v] : std::map<int, int>{{6, 9}, {7, 0x40}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 4}})
            d.Reg(r) = v;
        d.DrvState = dstOpened;
        s.OnSearchFound = [this](TRF868SnifferKernel *sender, int32_t id, uint8_t rssi, PZRF8Message m,
                                 int32_t type) -> TZRF8Element * {
            if (!sender) {
                ++ends;
                EXPECT_EQ(m, nullptr);
                EXPECT_EQ(type, -1);
            } else {
                found.push_back({id, rssi, type});
            }
            return nullptr;
        };
    }
    ~TSearchRig()
    {
        {
            std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
            k.Data().DrvState = dstNone;
        }
        SetClock(nullptr);
    }
    QByteArray TakeSent()
    {
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        K5Frame &f = k.Data().FramesBuff[FT_RADIO];
        if (f.OutFrameState != OUT_WAIT)
            return {};
        f.OutFrameState = OUT_FREE;
        return f.OutFrameData;
    }
    void Receive(const QByteArray &telegramHex, int8_t rssi = -60)
    {
        const QByteArray payload = telegramHex + Hex({uint8_t(rssi), 0x40, 10});
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        K5Frame &f = k.Data().FramesBuff[FT_RADIO];
        if (f.InFrameState == IN_FREE && f.InFrameNextData.isEmpty()) {
            f.InFrameData = payload;
            f.InFrameState = IN_RX;
        } else {
            f.InFrameNextData += Fr('*', payload);
        }
    }
    void Tick(uint32_t ms = 10)
    {
        clock.advance(ms);
        s.RxTimerTimer();
    }
    // A search answer of a device for a CFGI.
    static QByteArray Answer(int32_t id, int cfgi = kCfgi, int heard = 0xC4)
    {
        return Hex({18, 0x85, cfgi, (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF, heard, 1, 2, 0x5A, 4, 5, 6, 7, 8,
                    0x11, 0x22, 0x33, 0x44});
    }

    struct Found {
        int32_t id;
        uint8_t rssi;
        int32_t type;
    };
    TManualClock clock;
    TRF868ComKernel k;
    TRF868SnifferKernel s{&k};
    std::vector<Found> found;
    int ends = 0;
};

} // namespace

TEST(SnifferSearch, CommandBytesAndAnswerWindows)
{
    TSearchRig rig;
    rig.s.SearchInit(-1, -1, 0, 0);
    EXPECT_EQ(rig.s.SearchSetup.SearchRoundCount, 1);
    ASSERT_EQ(rig.s.SearchStart(), ZRF8_MSG_TRANSF);
    // RSIB 6, start 20, random slot and clear-hide, RSTIME 10, mask 0, bits 0xFF.
    EXPECT_EQ(FromHex(rig.TakeSent()),
              (std::vector<int>{11, 0x84, kCfgi, 6 * 32 + 20, 10 + 0x40 + 0x80, 0, 0xFF, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rig.s.SearchCommand().ReplyTimeout, 1300u);
    EXPECT_EQ(rig.s.SearchStart(), -1);

    // An answer before the search's own command was heard on air does not count.
    rig.Receive(TSearchRig::Answer(0x0A1B2C));
    rig.Tick();
    EXPECT_TRUE(rig.found.empty());
    EXPECT_EQ(rig.s.SearchSetup.State, 1);
    rig.Receive(Hex(FromHex(rig.s.SearchCommand().RAWData)), -30);
    rig.Tick();
    EXPECT_EQ(rig.s.SearchSetup.State, 2);
    rig.Receive(TSearchRig::Answer(0x0A1B2C, kCfgi, 0xC4), -70);
    rig.Receive(TSearchRig::Answer(0x0A2D3E, 0x33), -70); // another program's search
    rig.Receive(TSearchRig::Answer(0xF01234), -70);       // not of this radio system
    rig.Tick();
    ASSERT_EQ(rig.found.size(), 1u);
    EXPECT_EQ(rig.found[0].id, 0x0A1B2C);
    EXPECT_EQ(int8_t(rig.found[0].rssi), -60); // byte 6: what the device heard
    EXPECT_EQ(rig.found[0].type, 0x85);
    // The window lasts ReplyTimeout from the echo; then the end notice, once.
    rig.Tick(1290);
    EXPECT_EQ(rig.ends, 0);
    rig.Tick(20);
    EXPECT_EQ(rig.ends, 1);
    EXPECT_FALSE(rig.s.SearchRunning());
    rig.Tick(2000);
    EXPECT_EQ(rig.ends, 1);

    // Through a route the slots are longer; the route rides in the command.
    rig.s.SearchInit(0xFFFFFF, 0x0A1B2C, 2, 2);
    TZRF8ROUTEIDS route;
    route.SetRouteIDs(0x0B1000, 0x0B2000, 0, 0);
    EXPECT_EQ(rig.s.SearchSetRoute(route), 2);
    ASSERT_EQ(rig.s.SearchStart(), ZRF8_MSG_TRANSF);
    EXPECT_EQ(rig.s.SearchCommand().ReplyTimeout, 3988u);
    const std::vector<int> routed = FromHex(rig.TakeSent());
    ASSERT_EQ(routed.size(), 19u);
    EXPECT_EQ(routed[1], 0xD1);
    EXPECT_EQ(std::vector<int>(routed.begin() + 5, routed.begin() + 11),
              (std::vector<int>{0xFF, 0x2C, 0xFF, 0x1B, 0xFF, 0x0A}));
}

TEST(SnifferSearch, RoundsEndEarlyForTheOneDeviceAndResetsAreNoAnswers)
{
    TSearchRig rig;
    int32_t resetId = 0;
    rig.s.OnResetFound = [&](TRF868SnifferKernel *, int32_t id, uint8_t, PZRF8Message m, int32_t) -> TZRF8Element * {
        resetId = id;
        EXPECT_EQ(m->MsgData[1 + 26], 0x5A); // base-memory byte 26 from answer byte 9
        EXPECT_EQ(m->MsgData[1 + 13], 0x11);
        return nullptr;
    };
    rig.s.SearchInit(0xFFFFFF, 0x0A1B2C, 3, 2);
    ASSERT_GT(rig.s.SearchStart(), 0);
    rig.Receive(Hex(FromHex(rig.TakeSent())));
    rig.Tick();
    rig.Receive(TSearchRig::Answer(0x0A1B2C, 0)); // a reset identification
    rig.Tick();
    EXPECT_EQ(resetId, 0x0A1B2C);
    EXPECT_TRUE(rig.found.empty());
    rig.Receive(TSearchRig::Answer(0x0A1B2C));
    rig.Tick();
    ASSERT_EQ(rig.found.size(), 1u);
    rig.Tick(1400);
    EXPECT_EQ(rig.ends, 1);
    EXPECT_TRUE(rig.TakeSent().isEmpty()); // no second round

    // Rounds without an answer: each round is sent; an unheard round moves on after 500 ms.
    rig.s.SearchInit(-1, -1, 0, 1);
    EXPECT_EQ(rig.s.SearchSetup.SearchRoundCount, 5);
    ASSERT_GT(rig.s.SearchStart(), 0);
    int rounds = rig.TakeSent().isEmpty() ? 0 : 1;
    for (int i = 0; i < 400 && rig.ends == 1; ++i) {
        rig.Tick();
        rounds += rig.TakeSent().isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(rounds, 5);
    EXPECT_EQ(rig.ends, 2);
}

TEST(SnifferSearch, ListeningReportsByFlagAllOrRepeat)
{
    TSearchRig rig;
    auto telegram = [](int32_t id, int typeByte, int flags, int state) {
        return Hex({6, typeByte, flags, (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF, state});
    };
    struct Case {
        const char *name;
        bool all;
        QByteArray hex;
        bool reported;
    };
    const Case cases[] = {
        {"identify flag", false, telegram(0x0A1B2C, 0x11, 0x80, 0), true},
        {"plain, not listening to all", false, telegram(0x0A1B2C, 0x11, 0, 0), false},
        {"plain, listening to all", true, telegram(0x0A1B2C, 0x11, 0, 0), true},
        {"type 13 is not reported", true, Hex({10, 0x1D, 0, 0x0A, 0x1B, 0x2C, 0x0A, 0x00, 0x01, 0x00}), false},
        {"type 15 is not reported", true, telegram(0x0A1B2C, 0x1F, 0, 0), false},
        {"ID below 0x010000", true, telegram(0x00FFFF, 0x11, 0, 0), false},
    };
    rig.s.SearchListenMode = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rig.found.clear();
        rig.s.SearchListenAll = c.all;
        rig.Receive(c.hex);
        rig.Tick();
        EXPECT_EQ(rig.found.size(), c.reported ? 1u : 0u);
    }
    rig.s.SearchListenMode = false;
    rig.found.clear();
    rig.Receive(telegram(0x0A1B2C, 0x11, 0x80, 0));
    rig.Tick();
    EXPECT_TRUE(rig.found.empty());

    // Family 0xBF: a repeat (same counter) is not enough; the next counter within 3 s is.
    TZRF8Message m;
    auto with = [&](int typeByte, int state) {
        InitZRF8Message(m);
        m.DevID = 0xBF1234;
        m.MsgType = typeByte & 0x0F;
        m.MsgData[1] = uint8_t(typeByte);
        m.MsgData[6] = uint8_t(state);
        return m;
    };
    EXPECT_FALSE(rig.s.SearchBLDetectIni(with(0x11, 5)));
    EXPECT_FALSE(rig.s.SearchBLDetectIni(with(0x11, 5)));
    EXPECT_TRUE(rig.s.SearchBLDetectIni(with(0x21, 5)));
    EXPECT_FALSE(rig.s.SearchBLDetectIni(with(0x31, 6))); // data differ too
    rig.clock.advance(3001);
    EXPECT_FALSE(rig.s.SearchBLDetectIni(with(0x41, 6))); // the last one is too old
    EXPECT_FALSE(rig.s.SearchBLDetectIni(with(0x0F, 6))); // type 15
}

TEST(SnifferSearch, DetectionMatrixRules)
{
    TDetectRssiData d;
    d.Init(0x123456);
    d.ID[1] = 0x0B1000;
    d.ID[2] = 0x0B2000;
    EXPECT_EQ(d.GetIDcount(), 2);
    EXPECT_EQ(d.RssiIndex(2, 1), 11);
    EXPECT_EQ(d.RssiIndex(3, 0), -1);
    struct Step {
        int32_t value;
        int32_t stored;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"averaged", {{-60, -60}, {-80, -75}}},
        {"a measurement over a marker", {{-127, -127}, {-80, -80}}},
        {"markers only over weaker markers", {{-126, -126}, {-127, -126}, {-128, -126}}},
        {"no-reception over unknown only", {{-127, -127}, {-123, -127}}},
        {"truncated toward zero", {{-61, -61}, {-62, -61}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        d.ClearRssi();
        for (const Step &s : c.steps) {
            d.RxTxRssiSet(0x0B2000, 0x0B1000, s.value);
            EXPECT_EQ(d.RxTxRssiByID(0x0B2000, 0x0B1000), s.stored);
        }
    }
    d.RxTxRssiSet(0x0C0000, 0x0B1000, -50); // unknown pair: no entry
    EXPECT_EQ(d.RxTxRssiByID(0x0C0000, 0x0B1000), RSSI_UNKNOWN);

    // The route map is cut at the first unknown device.
    d.ClearCPPI();
    const uint8_t before = d.CPPI;
    d.CPPIshadowID[3] = 0x777777;
    d.UpdateCPPI(0x4321, false);
    EXPECT_EQ(d.CPPImapID, 0x21);
    EXPECT_EQ(d.CPPIshadowID[1], 0x0B1000);
    EXPECT_EQ(d.CPPIshadowID[2], 0x0B2000);
    EXPECT_EQ(d.CPPIshadowID[3], 0);
    EXPECT_EQ(d.CPPIshadowID[4], 0);
    EXPECT_EQ(d.CPPI, uint8_t(before + 1));
    EXPECT_EQ(d.CPPIshadowID[0], d.CPPI);
    d.UpdateCPPI(0x21, false); // nothing changed: the counter stays
    EXPECT_EQ(d.CPPI, uint8_t(before + 1));
}

TEST(SnifferSearch, DetectionSendsItsRouteAndFillsTheMatrixFromTheReply)
{
    TSearchRig rig;
    rig.s.SetCFGI(0x21);
    EXPECT_EQ(rig.s.StartDetectRssi(0x0B1000, 0x0B2000, 0, 0), 1);
    rig.Tick();
    const std::vector<int> sent = FromHex(rig.TakeSent());
    ASSERT_EQ(sent.size(), 36u); // 28 + 2 x 3 + 1, and the length byte
    EXPECT_EQ(sent[1], 0xD1);
    EXPECT_EQ(sent[2], 0x21);
    const int cppi = sent[3];
    EXPECT_EQ(sent[4], 0x80);
    EXPECT_EQ(rig.s.Detect.State, 2);
    EXPECT_EQ(rig.s.Detect.Pokusu, 4);

    // The reply home (position 0 on the way back), rows filled by both devices.
    std::vector<int> reply = sent;
    reply[1] = 0xD8;
    reply[4 + 5 * 1 + 0] = uint8_t(-50); // device 1 heard the transceiver
    reply[4 + 5 * 2 + 1] = uint8_t(-71); // device 2 heard device 1
    reply[4 + 5 * 1 + 2] = uint8_t(-72); // device 1 heard device 2
    rig.Receive(Hex(reply), -49);
    rig.Tick();
    const TDetectRssiData &d = rig.s.Detect;
    EXPECT_EQ(d.RxTxRssi(1, 0), -50);
    EXPECT_EQ(d.RxTxRssi(2, 1), -71);
    EXPECT_EQ(d.RxTxRssi(1, 2), -72);
    EXPECT_EQ(d.RxTxRssi(0, 1), -49); // the transceiver heard the hop that sent the copy
    EXPECT_EQ(cppi, d.CPPI);
    // Home: the next attempt follows at once.
    rig.Tick();
    EXPECT_FALSE(rig.TakeSent().isEmpty());
    EXPECT_EQ(rig.s.Detect.Pokusu, 3);
    // A reply of another detection (counter) is not taken.
    reply[3] = uint8_t(cppi + 1);
    reply[4 + 5 * 1 + 0] = uint8_t(-20);
    rig.Receive(Hex(reply), -20);
    rig.Tick();
    EXPECT_EQ(d.RxTxRssi(1, 0), -50);
    // The attempts run out after 2 s each.
    for (int i = 0; i < 4 && rig.s.Detect.State != 0; ++i) {
        rig.Tick(2001);
        rig.TakeSent();
    }
    EXPECT_EQ(rig.s.Detect.State, 0);
}

TEST(SnifferSearch, DetectionSearchFindsTheLastDeviceThroughTheOthers)
{
    TSearchRig rig;
    rig.s.StartDetectRssi(0x0B1000, 0x0B2000, 0, 0);
    rig.s.Detect.State = 1;
    EXPECT_EQ(rig.s.DetectStartSearch(0x21, false), -1);
    EXPECT_EQ(rig.s.Detect.State, 100);
    EXPECT_EQ(rig.s.SearchSetup.SearchMode, 3);
    const std::vector<int> sent = FromHex(rig.TakeSent());
    ASSERT_EQ(sent.size(), 16u); // 11, the type byte and one route entry, and the length byte
    EXPECT_EQ(sent[1], 0xC1);
    EXPECT_EQ(std::vector<int>(sent.begin() + 5, sent.begin() + 11),
              (std::vector<int>{0xFF, 0x00, 0xFF, 0x20, 0xFF, 0x0B}));
    EXPECT_EQ(std::vector<int>(sent.begin() + 13, sent.begin() + 16), (std::vector<int>{0x0B, 0x10, 0x00}));
    rig.Receive(Hex(sent), -30); // heard on air
    rig.Tick();
    // The answer comes back through device 1 (position 0 on the way back).
    std::vector<int> answer = FromHex(TSearchRig::Answer(0x0B2000, kCfgi, uint8_t(-71)));
    answer.push_back(0x85);
    answer.insert(answer.end(), {0x0B, 0x10, 0x00});
    answer[0] = int(answer.size()) - 1;
    answer[1] = 0xC8;
    rig.Receive(Hex(answer), -52);
    rig.Tick();
    EXPECT_TRUE(rig.found.empty()); // a detection search reports nobody
    const TDetectRssiData &d = rig.s.Detect;
    EXPECT_EQ(d.RxTxRssi(0, 1), -52);         // the transceiver heard device 1
    EXPECT_EQ(d.RxTxRssi(2, 1), -71);         // device 2 heard device 1
    EXPECT_EQ(d.RxTxRssi(1, 2), RSSI_PASSED); // device 1 heard device 2 on the way
}

TEST(SnifferSearch, DeviceTelegramsSentAsADeviceWould)
{
    TSearchRig rig;
    // Telegram (byte 2 announces one retransmission byte), then CntH, CntL (counter bits into
    // the type byte) and the retransmission byte.
    QByteArray data = QByteArray::fromHex("0601810A1B2C05") + QByteArray::fromHex("0203") + QByteArray::fromHex("77");
    EXPECT_EQ(rig.s.TxSendState(data, 1234), ZRF8_MSG_TRANSF);
    EXPECT_EQ(FromHex(rig.TakeSent()), (std::vector<int>{7, 0x31, 0x81, 0x77, 0x0A, 0x1B, 0x2C, 0x05}));
    QByteArray tooLong(49, 0);
    tooLong[0] = 48;
    EXPECT_EQ(rig.s.TxSendState(tooLong, 0), ZRF8_MSG_ERR);
    EXPECT_EQ(rig.s.TxSendState(QByteArray::fromHex("0601"), 0), ZRF8_MSG_ERR); // cut short
}

TEST(SnifferSearch, SearchOfOneElementOrIdNeedsAnAddressableDeviceOrTheProject)
{
    TSearchRig rig;
    TZRF8Element e;
    e.ID = 0x0A1B2C;
    e.RID.SetRouteIDs(0x0B1000, 0, 0, 0);
    EXPECT_EQ(rig.s.SearchStartByElement(&e), -1); // not a valid real device
    e.Platny = true;
    e.CMDIMode = CMDIModes::Normal;
    e.ArrayIdent = ElementList::Real;
    ASSERT_EQ(rig.s.SearchStartByElement(&e), ZRF8_MSG_TRANSF);
    const std::vector<int> sent = FromHex(rig.TakeSent());
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ(sent[1], 0xC1);
    EXPECT_EQ(std::vector<int>(sent.begin() + 5, sent.begin() + 11),
              (std::vector<int>{0xFF, 0x2C, 0xFF, 0x1B, 0xFF, 0x0A}));
    EXPECT_EQ(rig.s.SearchSetup.SearchRoundCount, 2);
    EXPECT_EQ(rig.s.SearchSetup.RSTIME, 31);

    // An ID that is not in the project is searched only with developer functions.
    TZRF8Elements project;
    SetProjectElements(&project);
    TZRF8ROUTEIDS none;
    rig.s.SearchSetup.State = 0;
    EXPECT_EQ(rig.s.SearchStartSpecificID(none, 0x0A2D3E), -1);
    auto inProject = std::make_unique<TZRF8Element>();
    inProject->ID = 0x0A2D3E;
    inProject->Platny = true;
    inProject->ArrayIdent = ElementList::Real;
    project.Add(std::move(inProject), false);
    EXPECT_EQ(rig.s.SearchStartSpecificID(none, 0x0A2D3E), ZRF8_MSG_TRANSF);
    EXPECT_EQ(FromHex(rig.TakeSent())[1], 0x84);
    SetProjectElements(nullptr);
}
