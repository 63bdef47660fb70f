// The radio road end to end: the communication kernel with its worker thread and serial driver
// on a pseudo-terminal, and the message layer on top, wired as the main window wires them,
// against the simulated transceiver and simulated radio devices.
#include "link/CommunicationKernel.h"
#include "messages/MessageLayer.h"
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <map>
#include <thread>
#include <set>

namespace {

using Bytes = sim::Bytes;

constexpr uint32_t kDevA = 0x0A1B2C;
constexpr uint32_t kDevB = 0x0A2D3E;

sim::DeviceSpec Spec(uint32_t id)
{
    sim::DeviceSpec s;
    s.id = id;
    Bytes base(32, 0);
    base[13] = 0x01; // variant / version / build
    base[14] = 0x02;
    base[15] = 0x03;
    base[24] = 1; // IDs
    base[25] = 2; // objects
    base[26] = 0x5A;
    s.memories[0] = base;
    return s;
}

struct Report {
    int32_t id;
    uint8_t rssi;
    int32_t type;
    int32_t state;
    uint8_t flags; // byte 2 of the telegram
    uint8_t cntH, cntL;
    bool hashOK;
    uint8_t byte9;
};

class RadioE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::SimOptions o;
        o.tcp = false;
        o.tickPeriodMs = 50;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*sim_);

        kernel_.SetSetupString(QString::fromStdString(sim_->ComSetupString()));
        kernel_.GoSnifferMode = true;
        ASSERT_GT(kernel_.Open(false), 0);
        ASSERT_TRUE(Pump([&] { return kernel_.IsSnifferMode() == 'T'; }, kWaitHangGuardMs));

        layer_ = std::make_unique<TRF868SnifferKernel>(&kernel_);
        layer_->OnSearchFound = [this](TRF868SnifferKernel *sender, int32_t id, uint8_t rssi, PZRF8Message m,
                                       int32_t type) -> TZRF8Element * {
            if (!sender) {
                ++searchEnds_;
                return nullptr;
            }
            found_.push_back(
                Report{id, rssi, type, m->DecodeState, m->MsgData[2], m->CntH, m->CntL, m->HashOK, m->MsgData[9]});
            return nullptr;
        };
        layer_->OnRMMessage = [this](TRF868SnifferKernel *, PZRF8Message m) {
            rm_.push_back({m == &cmd_, m->DecodeState});
        };
        layer_->OnBug = [this](TRF868SnifferKernel *, int32_t, PZRF8Message, const QString &t) { bugs_ << t; };
        // The layer's timer runs from its creation: it polls the radio slot from the start, so
        // the kernel does not drain it as a slot nobody reads.
        layer_->RxTimerTimer();
    }
    void TearDown() override
    {
        layer_.reset();
        kernel_.Close();
        air_.reset();
        if (sim_)
            sim_->Stop();
    }
    // The program's two 10 ms timers: the kernel's and the message layer's.
    template <typename P>
    bool Pump(P pred, int ms)
    {
        for (int i = 0; i < ms / 10; ++i) {
            if (pred())
                return true;
            kernel_.ProcessTimer(10);
            if (layer_)
                layer_->RxTimerTimer();
        }
        return pred();
    }
    // A short answer window so that a search round takes about a quarter of a second (four
    // slots of 60 ms after 20 ms); the devices answer in the first slot, so that a loaded
    // machine still sees every answer inside the window.
    void QuickSearch()
    {
        layer_->SearchSetup.RSIB = 1;
        layer_->SearchSetup.RSTIME = 60;
        layer_->SearchSetup.StartTime = 20;
        layer_->SearchSetup.bRNDSI = false;
    }
    int SearchCommandsOnAir() const
    {
        int n = 0;
        for (const auto &t : sim_->Transmitted())
            if (t.size() > 1 && t[1] == 0x84)
                ++n;
        return n;
    }
    void PrepareCommand(uint32_t id, uint32_t replyTimeout)
    {
        InitZRF8Message(cmd_);
        cmd_.MsgType = 0x90;
        cmd_.DevID = id;
        cmd_.MsgData[0] = 8;
        cmd_.MsgData[7] = 0x00; // CMDI
        cmd_.MsgData[8] = 0x01;
        cmd_.ReplyTimeout = replyTimeout;
        cmd_.DecodeState = ZRF8_MSG_RQ;
    }

    TFixtureKeysScope keys_;
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    TRF868ComKernel kernel_;
    std::unique_ptr<TRF868SnifferKernel> layer_;
    std::vector<Report> found_;
    int searchEnds_ = 0;
    std::vector<std::pair<bool, int32_t>> rm_;
    QStringList bugs_;
    TZRF8Message cmd_;
};

} // namespace

TEST_F(RadioE2E, SearchFindsTwoDevicesAndAOneIdSearchStopsAfterItsAnswer)
{
    air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(kDevA)), -52);
    air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(kDevB)), -67);

    layer_->SearchInit(-1, -1, 1, 0); // every device, one round
    QuickSearch();
    ASSERT_GT(layer_->SearchStart(), 0);
    EXPECT_EQ(layer_->SearchStart(), -1); // one search at a time
    ASSERT_TRUE(Pump([&] { return searchEnds_ == 1; }, kWaitHangGuardMs));
    std::map<int32_t, Report> byId;
    for (const Report &r : found_)
        byId[r.id] = r;
    ASSERT_EQ(byId.size(), 2u);
    EXPECT_EQ(byId[kDevA].type, 0x85);
    EXPECT_EQ(int8_t(byId[kDevA].rssi), -52); // the strength the device heard the search at
    EXPECT_EQ(int8_t(byId[kDevB].rssi), -67);
    EXPECT_EQ(byId[kDevB].byte9, 0x5A); // base-memory byte 26 rides in byte 9
    EXPECT_FALSE(layer_->SearchRunning());

    // One device by its ID, three rounds allowed: its answer ends the search after one round.
    found_.clear();
    sim_->ClearTransmitted();
    layer_->SearchInit(0xFFFFFF, int32_t(kDevB), 3, 2);
    QuickSearch();
    ASSERT_GT(layer_->SearchStart(), 0);
    ASSERT_TRUE(Pump([&] { return searchEnds_ == 2; }, kWaitHangGuardMs));
    ASSERT_EQ(found_.size(), 1u);
    EXPECT_EQ(found_[0].id, int32_t(kDevB));
    EXPECT_EQ(SearchCommandsOnAir(), 1);

    // A device's reset identification is no search answer.
    air_->Device(kDevA)->SendReset();
    int32_t resetId = 0;
    layer_->OnResetFound = [&](TRF868SnifferKernel *, int32_t id, uint8_t, PZRF8Message m, int32_t) -> TZRF8Element * {
        resetId = id;
        EXPECT_EQ(m->MsgData[1 + 26], 0x5A);
        return nullptr;
    };
    ASSERT_TRUE(Pump([&] { return resetId != 0; }, kWaitHangGuardMs));
    EXPECT_EQ(resetId, int32_t(kDevA));
    EXPECT_EQ(found_.size(), 1u);
}

TEST_F(RadioE2E, ListeningReportsTelegramsOfEverySecurityMode)
{
    auto &dev = air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(kDevA)), -58);
    layer_->SearchListenMode = true;
    layer_->SearchListenAll = true;
    for (int security = 0; security <= 3; ++security) {
        SCOPED_TRACE(security);
        found_.clear();
        sim::OwnTelegram t;
        t.msgType = 1;
        t.security = security;
        t.data = {0x00, 0x11, 0x22, 0x33};
        t.retr = security == 1 ? Bytes{0x07} : Bytes{};
        dev.SendOwn(t);
        ASSERT_TRUE(Pump([&] { return !found_.empty(); }, kWaitHangGuardMs)) << bugs_.join('\n').toStdString();
        const Report &r = found_.front();
        EXPECT_EQ(r.id, int32_t(kDevA));
        EXPECT_EQ(r.type, 1);
        EXPECT_EQ(r.state, 0);
        EXPECT_EQ(int8_t(r.rssi), -58);
        EXPECT_EQ((r.flags >> 4) & 3, security);
        if (security >= 2) {
            EXPECT_TRUE(r.hashOK);
            EXPECT_EQ(r.cntH << 8 | r.cntL, dev.Counter());
        }
    }
    EXPECT_TRUE(bugs_.isEmpty()) << bugs_.join('\n').toStdString();

    // A device of family 0xBF counts only when it sends again within 3 s with another counter.
    layer_->SearchListenAll = false;
    auto &bf = air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(0xBF1234)), -61);
    found_.clear();
    sim::OwnTelegram t;
    t.repeats = 3; // the same telegram three times
    // The layer decides on a telegram before it hands it on, so once it has handed on all
    // three copies, none of them may have counted.
    auto heard = std::make_shared<int>(0);
    layer_->OnNewMessage = [heard](TRF868SnifferKernel *, std::unique_ptr<TZRF8Message> &m) {
        *heard += m->RAWData.contains("BF1234");
    };
    bf.SendOwn(t);
    ASSERT_TRUE(Pump([&] { return *heard == 3; }, kWaitHangGuardMs));
    EXPECT_TRUE(found_.empty());
    bf.SendOwn(t); // the next counter
    ASSERT_TRUE(Pump([&] { return !found_.empty(); }, kWaitHangGuardMs));
    EXPECT_EQ(found_.front().id, 0xBF1234);
}

TEST_F(RadioE2E, SignalStrengthDetectionOverTwoRepeaters)
{
    constexpr uint32_t r1 = 0x0B1000, r2 = 0x0B2000;
    air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(r1)), -50);
    air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(r2)), 0); // out of the transceiver's range
    air_->SetLink(r1, r2, -71);

    EXPECT_EQ(layer_->StartDetectRssi(int32_t(r1), int32_t(r2), 0, 0), 1);
    ASSERT_TRUE(Pump([&] { return layer_->Detect.State == 0; }, kWaitHangGuardMs));
    const TDetectRssiData &d = layer_->Detect;
    EXPECT_EQ(d.RxTxRssi(1, 0), -50); // r1 heard the transceiver
    EXPECT_EQ(d.RxTxRssi(2, 1), -71); // r2 heard r1
    EXPECT_EQ(d.RxTxRssi(1, 2), -71); // r1 heard r2 on the way back
    EXPECT_EQ(d.RxTxRssi(0, 1), -50); // the transceiver heard r1
    EXPECT_EQ(d.RxTxRssiByID(int32_t(r2), int32_t(r1)), -71);
    EXPECT_LE(d.RxTxRssi(0, 2), RSSI_UNKNOWN + 1); // never heard directly
    // Five attempts went out, each through both repeaters.
    int sent = 0;
    for (const auto &t : sim_->Transmitted())
        sent += t.size() > 1 && t[1] == 0xD1;
    EXPECT_EQ(sent, 5);
}

TEST_F(RadioE2E, CommandIsAnsweredOrEndsInNoReplyOrTxLost)
{
    auto &dev = air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(kDevA)), -55);
    const uint8_t cfgi = uint8_t(layer_->CFGI());
    dev.SetCommandAnswer([](const Bytes &c) {
        Bytes r(c.begin(), c.begin() + c[0] + 1);
        r[1] = uint8_t(c[1] | 1);
        r[6] = 0x00;
        return r;
    });

    // Answered: heard on air, then replied.
    PrepareCommand(kDevA, 400);
    ASSERT_GT(layer_->RMSendCmd(&cmd_), 0);
    ASSERT_TRUE(Pump([&] { return cmd_.DecodeState == ZRF8_MSG_REPLIED; }, kWaitHangGuardMs));
    ASSERT_FALSE(rm_.empty());
    EXPECT_EQ(rm_.back(), std::make_pair(false, int32_t(ZRF8_MSG_REPLIED)));
    EXPECT_EQ(cmd_.DevID2, cfgi);

    // The answer is lost: the command was heard on air and times out on transceiver time.
    dev.SetCommandAnswer(nullptr);
    rm_.clear();
    PrepareCommand(kDevA, 300);
    ASSERT_GT(layer_->RMSendCmd(&cmd_), 0);
    ASSERT_TRUE(Pump([&] { return cmd_.DecodeState < 0; }, kWaitHangGuardMs));
    EXPECT_EQ(cmd_.DecodeState, ZRF8_MSG_NOREPLY);
    EXPECT_EQ(ZRF8MessageStateText(cmd_.DecodeState), QStringLiteral("NOREPLY!"));
    EXPECT_EQ(rm_.back(), std::make_pair(true, int32_t(ZRF8_MSG_NOREPLY)));

    // The echo is lost as well: the command never shows on air.
    sim_->UpdateFaults([](sim::Faults &f) { f.noEcho = true; });
    rm_.clear();
    PrepareCommand(kDevA, 300);
    ASSERT_GT(layer_->RMSendCmd(&cmd_), 0);
    ASSERT_TRUE(Pump([&] { return cmd_.DecodeState < 0; }, kWaitHangGuardMs));
    EXPECT_EQ(cmd_.DecodeState, ZRF8_MSG_TXLOST);
    EXPECT_EQ(ZRF8MessageStateText(cmd_.DecodeState), QStringLiteral("TXLOST!"));
    ASSERT_EQ(rm_.size(), 1u);
    EXPECT_EQ(rm_.back(), std::make_pair(true, int32_t(ZRF8_MSG_TXLOST)));

    // The layer keeps the engine's one record.
    TZRF8Message other;
    InitZRF8Message(other);
    EXPECT_EQ(layer_->RMSendCmd(&other), ZRF8_MSG_BUSY);
}

TEST_F(RadioE2E, TheExampleBuildingIsSearchedDirectlyAndThroughARepeater)
{
    sim::Building building;
    std::string error;
    ASSERT_TRUE(sim::LoadBuilding(FENDRAL_FIXTURES "/../sim/building.xml", building, &error)) << error;
    sim::Populate(*air_, building);

    layer_->SearchInit(-1, -1, 1, 0);
    QuickSearch();
    ASSERT_GT(layer_->SearchStart(), 0);
    ASSERT_TRUE(Pump([&] { return searchEnds_ == 1; }, kWaitHangGuardMs));
    std::set<int32_t> ids;
    for (const Report &r : found_)
        ids.insert(r.id);
    // The shutter drive is out of the transceiver's range; the two gateways answer as well.
    EXPECT_EQ(ids, (std::set<int32_t>{0x140020, 0x201B2C, 0x222D3E, 0xBF1234, 0xE00040}));

    // Through the first relay module the shutter drive answers.
    found_.clear();
    layer_->SearchInit(0xFFFFFF, 0x241000, 1, 2);
    TZRF8ROUTEIDS route;
    route.SetRouteIDs(0x201B2C, 0, 0, 0);
    ASSERT_EQ(layer_->SearchSetRoute(route), 1);
    QuickSearch();
    ASSERT_GT(layer_->SearchStart(), 0);
    ASSERT_TRUE(Pump([&] { return searchEnds_ == 2; }, kWaitHangGuardMs));
    ASSERT_EQ(found_.size(), 1u);
    EXPECT_EQ(found_[0].id, 0x241000);
    EXPECT_EQ(int8_t(found_[0].rssi), -71); // it heard the search from the repeater
}

// An answer is taken when the link files it, and the next command leaves when it is handed over:
// neither waits for a timer step nor for the end of the worker's sleep between its cycles. No
// timer step runs here: only the event loop turns.
TEST_F(RadioE2E, AnAnswerIsTakenAndTheNextCommandLeavesWithoutWaitingForAPoll)
{
    auto &dev = air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(kDevA)), -55);
    dev.SetCommandAnswer([](const Bytes &c) {
        Bytes r(c.begin(), c.begin() + c[0] + 1);
        r[1] = uint8_t(c[1] | 1);
        r[6] = 0x00;
        return r;
    });
    kernel_.OnFramesReady = [this](TRF868ComKernel *) { layer_->RxTimerTimer(); };
    auto events = [&](auto pred, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    };
    auto commandsOnAir = [&] {
        size_t n = 0;
        for (const Bytes &t : sim_->Transmitted())
            n += t.size() > 1 && (t[1] & 0xF1) == 0x90;
        return n;
    };
    sim_->ClearTransmitted();

    // The worker sleeps a minute between its cycles: it is woken for the command, which is on
    // air long before the sleep would have ended (the deadline lies far below the sleep and only
    // guards against waiting for it, so a loaded machine does not decide the result).
    TRF868ComDrvThread *worker = kernel_.Thread();
    worker->SleepTime = 60000;
    // A cycle begun after the change takes the minute; the command is handed over once the
    // worker has reached its sleep in such a cycle.
    const uint32_t cycle = worker->Cycles();
    worker->WakeUp();
    ASSERT_TRUE(events(
        [&] {
            return worker->Cycles() > cycle && (worker->ThreadStep() & 0xFF) == TRF868ComDrvThread::phSleepStepDone;
        },
        20000));
    PrepareCommand(kDevA, 400);
    ASSERT_EQ(layer_->RMSendCmd(&cmd_), ZRF8_MSG_TRANSF);
    EXPECT_TRUE(events([&] { return commandsOnAir() == 1; }, 20000));
    kernel_.Thread()->SleepTime = 5;
    kernel_.Thread()->WakeUp();

    // The answer comes through the event loop alone (no timer step would ever take it: the
    // deadline only guards against a hang).
    ASSERT_TRUE(events([&] { return cmd_.DecodeState == ZRF8_MSG_REPLIED; }, 20000));
    // The radio is free once the command was answered: the next one is taken by the slot at once
    // (handed to the driver, ZRF8_MSG_TRANSF, not kept to send after the rest of the slot's 50 ms
    // lock, ZRF8_MSG_TOSEND), and the woken worker puts it on air.
    PrepareCommand(kDevA, 400);
    cmd_.MsgData[8] = 0x02;
    EXPECT_EQ(layer_->RMSendCmd(&cmd_), ZRF8_MSG_TRANSF);
    EXPECT_TRUE(events([&] { return commandsOnAir() == 2; }, 20000));
    kernel_.OnFramesReady = nullptr;
}
