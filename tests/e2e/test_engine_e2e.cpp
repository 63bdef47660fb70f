// The command engine end to end: the communication kernel with its driver thread on a
// pseudo-terminal, the message layer and the command engine, wired as the main window wires
// them, against the simulated transceiver and simulated session devices.
#include "link/CommunicationKernel.h"
#include "engine/CommandEngine.h"
#include "messages/MessageLayer.h"
#include "base/Services.h"
#include "model/LinkRecord.h"
#include "model/DiagnosticLog.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/unit/radio_keys_fixture.h"
#include "LogCapture.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

using Bytes = sim::Bytes;

constexpr uint32_t kDev = 0x0A1B2C;
constexpr uint32_t kDev2 = 0x0A1B40;
constexpr uint32_t kR1 = 0x0B1000, kR2 = 0x0B2000, kR3 = 0x0B3000;
const char *const kPass = "A1B2C3D4E5F6";

Bytes Pattern(int n, int seed)
{
    Bytes b(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        b[size_t(i)] = uint8_t(i * 13 + seed);
    return b;
}

// A relay module's memories: base, configuration, names and the link table (two records).
Bytes LinkTable()
{
    Bytes t(64, 0xFF);
    const Bytes a{0x11, 0x22, 0x33, 0xD0, 0, 0, 0, 0x01, 0x05, 0, 0, 0, 0, 0, 0, 0}; // locked (0x40)
    const Bytes b{0x12, 0x22, 0x33, 0x90, 0, 0, 0, 0x02, 0x05, 0, 0, 0, 0, 0, 0, 0};
    std::copy(a.begin(), a.end(), t.begin());
    std::copy(b.begin(), b.end(), t.begin() + 16);
    return t;
}

sim::DeviceSpec Spec(uint32_t id, const std::string &password = {})
{
    sim::DeviceSpec s;
    s.id = id;
    s.password = password;
    s.memories[0] = Pattern(32, 1);
    s.memories[1] = Pattern(104, 7);
    s.memories[3] = Pattern(64, 9);
    s.memories[7] = LinkTable();
    return s;
}

// The system clock, which a test may move forward at once (from any thread's point of view),
// so that the engine's reply time of 5.5 s passes without waiting for it.
class TJumpClock final : public TClock {
public:
    uint32_t msec() const override { return sys_.msec() + uint32_t(offsetMs_.load()); }
    double now() const override { return sys_.now() + double(offsetMs_.load()) / 86400000.0; }
    void Jump(int64_t ms) { offsetMs_ += ms; }

private:
    TSystemClock sys_;
    std::atomic<int64_t> offsetMs_{0};
};

class EngineE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClock(&clock_); // before any thread reads it
        sim::SimOptions o;
        o.tcp = false;
        o.tickPeriodMs = 50;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*sim_);
        kernel_->SetSetupString(QString::fromStdString(sim_->ComSetupString()));
        kernel_->GoSnifferMode = true; // as the main window does
        ASSERT_GT(kernel_->Open(false), 0);
        ASSERT_TRUE(Pump([&] { return kernel_->IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
        layer_ = std::make_unique<TRF868SnifferKernel>(kernel_.get());
        engine_ = std::make_unique<TZRF8Kernel>();
        layer_->OnRMMessage = [this](TRF868SnifferKernel *s, PZRF8Message m) { engine_->ProcessMsg(s, m); };
        engine_->RMSendCmd = [this](PZRF8Message m) {
            ++engineSends_;
            return layer_->RMSendCmd(m);
        };
        engine_->OnData = [this](TZRF8Kernel *, TZRF8Element *, int32_t r, uint8_t *, int32_t) {
            if (r < 0)
                ++failures_;
            return -1;
        };
        layer_->RxTimerTimer();

        e_.ID = int32_t(kDev);
        e_.Platny = true;
        e_.ArrayIdent = ElementList::Real;
        e_.CMDIMode = CMDIModes::Normal;
        e_.SetCMDIHoldTime(120000);
    }
    void TearDown() override
    {
        engine_.reset();
        layer_.reset();
        kernel_->Close();
        kernel_.reset(); // its driver thread reads the clock until it ends
        air_.reset();
        if (sim_)
            sim_->Stop();
        SetClock(nullptr);
    }
    sim::SimSessionDevice &AddDevice(const std::string &password = {}, int8_t rssi = -55, int answerDelayMs = 5)
    {
        auto d = std::make_unique<sim::SimSessionDevice>(Spec(kDev, password));
        d->AnswerDelayMs = answerDelayMs; // set before the air can read it
        return static_cast<sim::SimSessionDevice &>(air_->AddDevice(std::move(d), rssi));
    }
    // The program's timers: kernel and message layer every 10 ms, the engine every 50 ms (its
    // interval is 200 ms; more often only checks sooner).
    template <typename P>
    bool Pump(P pred, int ms)
    {
        for (int i = 0; i < ms / 10; ++i) {
            if (pred())
                return true;
            kernel_->ProcessTimer(10);
            if (layer_)
                layer_->RxTimerTimer();
            if (engine_ && i % 5 == 0)
                engine_->ProcessTimerTimer();
        }
        return pred();
    }
    static void InitElement(TZRF8Element &e, uint32_t id)
    {
        e.ID = int32_t(id);
        e.Platny = true;
        e.ArrayIdent = ElementList::Real;
        e.CMDIMode = CMDIModes::Normal;
        e.SetCMDIHoldTime(120000);
    }
    bool Connected() const { return e_.CMDIState == stCMDIConnect && engine_->LoginState == lsConnect; }
    bool Idle() const { return engine_->GetLastPrvek() == nullptr; }
    // Marks memories for reading and waits until all are read.
    bool ReadMemories(std::initializer_list<int> ids, int ms = 15000)
    {
        for (int m : ids)
            e_.GetMemP(m)->State = MemState::ReadRequested;
        engine_->SetElementState(&e_, -1, true);
        return Pump(
            [&] {
                for (int m : ids)
                    if (e_.GetMemP(m)->State != MemState::Read)
                        return false;
                return true;
            },
            ms);
    }
    // (address, k) of every segment request of a memory the device saw.
    static std::vector<std::pair<int, int>> Segments(const sim::SimSessionDevice &d, int mem)
    {
        std::vector<std::pair<int, int>> v;
        for (const Bytes &r : d.Requests())
            if (r.size() >= 3 && ((r[0] & 0xE0) == 0x40 || (r[0] & 0xE0) == 0x60) && (r[0] & 0x0F) == mem)
                v.push_back({r[1] * 256 + (r[2] & 0xF8), r[2] & 7});
        return v;
    }
    int SessionCommandsOnAir() const
    {
        int n = 0;
        for (const Bytes &t : sim_->Transmitted())
            n += t.size() > 1 && (t[1] & 0xF0) == 0x90;
        return n;
    }

    TJumpClock clock_;
    TFixtureKeysScope keys_;
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TRF868ComKernel> kernel_ = std::make_unique<TRF868ComKernel>();
    std::unique_ptr<TRF868SnifferKernel> layer_;
    std::unique_ptr<TZRF8Kernel> engine_;
    TZRF8Element e_;
    int failures_ = 0;
    // Commands the engine handed to the message layer: the link below may put one on air more
    // than once when its transceiver's acknowledgement comes late (a busy machine).
    int engineSends_ = 0;
};

TZRF8Object *AddObject(TZRF8Element &e, int index)
{
    TZRF8Object *o = e.ObjectChain.Append(std::make_unique<TZRF8Object>(&e, index));
    o->Index = index;
    e.ObjNum = uint8_t(index + 1);
    return o;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Login

TEST_F(EngineE2E, LoginWithoutPasswordAndLogout)
{
    auto &d = AddDevice();
    ASSERT_EQ(engine_->Login(&e_, true), 1);
    ASSERT_TRUE(Pump([&] { return Connected(); }, kWaitHangGuardMs));
    EXPECT_EQ(e_.HesloState, hsNone);
    EXPECT_TRUE(d.LoggedIn());
    ASSERT_EQ(engine_->Logout(&e_), 1);
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
    EXPECT_EQ(e_.CMDIState, stCMDIOff);
    EXPECT_FALSE(d.LoggedIn());
}

TEST_F(EngineE2E, WrongThenRightPassword)
{
    AddDevice(kPass);
    e_.Heslo = QStringLiteral("010203040506");
    e_.HesloNew = QString::fromLatin1(kPass);
    engine_->Login(&e_, true);
    ASSERT_TRUE(Pump([&] { return Connected(); }, kWaitHangGuardMs));
    EXPECT_EQ(e_.Heslo, QString::fromLatin1(kPass));
    EXPECT_EQ(e_.HesloState, hsChange);
    // The session works under that password.
    ASSERT_TRUE(ReadMemories({0}));
    EXPECT_EQ(e_.MemBase.Mem, Pattern(32, 1));
}

TEST_F(EngineE2E, AllPasswordsWrong)
{
    AddDevice(kPass);
    e_.Heslo = QStringLiteral("010203040506");
    e_.HesloNew = QStringLiteral("060504030201");
    engine_->Login(&e_, true);
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
    EXPECT_EQ(e_.CMDIState, stCMDIBadPass);
    EXPECT_EQ(failures_, 1);
}

TEST_F(EngineE2E, SilentDeviceIsLostAfterThreeSendsPerState)
{
    auto &d = AddDevice();
    d.SetSilent(true);
    e_.Heslo = QString::fromLatin1(kPass);
    engine_->Login(&e_, true);
    // The message layer reports each unanswered command within its reply time, so no wait of
    // 5.5 s per send is needed.
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
    EXPECT_EQ(e_.CMDIState, stCMDILost);
    EXPECT_EQ(engineSends_, 6); // password, then empty password, three each
    EXPECT_GE(SessionCommandsOnAir(), 6);
    EXPECT_EQ(failures_, 1);
}

// ---------------------------------------------------------------------------------------------
// Memories

TEST_F(EngineE2E, ReadAllMemoriesUnroutedAndThroughRepeaters)
{
    struct Case {
        int hops;
        int k;
    };
    const Case cases[] = {{0, 3}, {1, 2}, {3, 1}};
    air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(kR1)), -50);
    air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(kR2)), 0);
    air_->AddDevice(std::make_unique<sim::SimDevice>(Spec(kR3)), 0);
    air_->SetLink(kR1, kR2, -60);
    air_->SetLink(kR2, kR3, -60);
    auto &d = AddDevice({}, -70);
    air_->SetLink(kR1, kDev, -60);
    air_->SetLink(kR3, kDev, -60);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hops);
        const uint32_t route[3] = {kR1, kR2, kR3};
        e_.RID.Clear();
        for (int h = 0; h < c.hops; ++h)
            e_.RID.RouteID[h] = int32_t(route[h]);
        if (c.hops == 1)
            air_->RemoveLink(sim::kTransceiverNode, kDev);
        const size_t before = Segments(d, 1).size();
        ASSERT_TRUE(ReadMemories({0, 1, 3, 7}, 30000));
        EXPECT_EQ(e_.MemConfig.Mem, Pattern(104, 7));
        EXPECT_EQ(e_.MemOBJName.Mem, Pattern(64, 9));
        EXPECT_EQ(e_.MemTx.Mem, LinkTable());
        const auto segs = Segments(d, 1);
        ASSERT_GT(segs.size(), before);
        for (size_t i = before; i < segs.size(); ++i)
            if (segs[i].first + (c.k + 1) * 8 <= 104) {
                EXPECT_EQ(segs[i].second, c.k) << segs[i].first;
            }
        // The link table always goes in 16-byte segments.
        for (const auto &s : Segments(d, 7))
            EXPECT_EQ(s.second, 1);
        EXPECT_EQ(engine_->LastMemActive, -1);
    }
}

TEST_F(EngineE2E, ChangedMemoryIsWrittenAndConfirmed)
{
    auto &d = AddDevice();
    // The states the memory shows, step by step, as a window polling it would see them.
    std::vector<int32_t> seen{e_.MemConfig.State};
    auto trace = [&](int32_t until) {
        return Pump(
            [&] {
                if (seen.back() != e_.MemConfig.State)
                    seen.push_back(e_.MemConfig.State);
                return e_.MemConfig.State == until;
            },
            kWaitHangGuardMs);
    };
    e_.MemConfig.State = MemState::ReadRequested;
    seen = {e_.MemConfig.State};
    engine_->SetElementState(&e_, -1, true);
    ASSERT_TRUE(trace(MemState::Read));
    EXPECT_EQ(seen, (std::vector<int32_t>{MemState::ReadRequested, MemState::Reading, MemState::Read}));

    e_.MemConfig.Mem[5] = 0xAB;
    e_.MemConfig.Mem[100] = 0xCD;
    e_.MemConfig.State = MemState::Changed;
    engine_->SetElementState(&e_, 32, true);
    seen = {e_.MemConfig.State};
    EXPECT_EQ(e_.MemConfig.State, MemState::ToWrite);
    ASSERT_TRUE(trace(MemState::Read));
    EXPECT_EQ(seen, (std::vector<int32_t>{MemState::ToWrite, MemState::Writing, MemState::Read}));
    EXPECT_EQ(d.MemoryImage(1), e_.MemConfig.Mem);
    EXPECT_EQ(e_.MemConfig.MemChange, d.MemoryChange(1));
}

TEST_F(EngineE2E, LinkRecordsWrittenAndErasedOneLocked)
{
    auto &d = AddDevice();
    ASSERT_TRUE(ReadMemories({7}));
    TZRF8TxRec *a = e_.GetTxRecByAddr(0, false, nullptr);
    TZRF8TxRec *b = e_.GetTxRecByAddr(16, false, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->IsLockInDevice());
    a->State = TXREC_TOER;
    b->State = TXREC_TOER;
    TZRF8TxRec *n = e_.NewTxRec(16, 0x334455);
    ASSERT_TRUE(n);
    n->State = TXREC_TOWR;
    const int32_t newAddr = n->Adresa;
    const Bytes want(e_.MemTx.Mem.begin() + newAddr, e_.MemTx.Mem.begin() + newAddr + 16);
    engine_->Login(&e_, true);
    ASSERT_TRUE(Pump(
        [&] {
            for (TZRF8TxRec *r = e_.PrvniTx; r; r = r->Dalsi)
                if (r->State == TXREC_TOWR || r->State == TXREC_TOER)
                    return false;
            return e_.MemTx.State == MemState::Read && engine_->RqMsgType == 0;
        },
        kWaitHangGuardMs));
    const Bytes img = d.MemoryImage(7);
    EXPECT_EQ(Bytes(img.begin(), img.begin() + 16), Bytes(16, 0xFF));                // locked: overwritten
    EXPECT_EQ(Bytes(img.begin() + 16, img.begin() + 19), (Bytes{0x02, 0x00, 0x00})); // erased
    EXPECT_EQ(Bytes(img.begin() + newAddr, img.begin() + newAddr + 16), want);
}

TEST_F(EngineE2E, DiagnosticLogIsReadWholeAtTheFirstTry)
{
    // Memory 9 of 512 bytes holding a 40-byte header and a ring of 296 bytes (148 samples of
    // two channels, the ring full, the next write at offset 10); what lies behind the ring is
    // not part of the log and is not asked for.
    constexpr int kRing = 296, kUsed = 40 + kRing;
    Bytes img(512, 0xEE);
    std::fill(img.begin(), img.begin() + 40, uint8_t(0));
    img[0] = 0x10; // channel 0: CPU temperature
    img[1] = 0x12; // channel 1: supply voltage
    img[8] = 100;  // period 100 ms
    img[10] = 148; // samples the log holds
    img[16] = 148; // samples recorded
    img[19] = 4;   // FIN: the sampler stopped
    img[26] = uint8_t(kRing & 0xFF);
    img[27] = uint8_t(kRing >> 8);
    img[28] = 10; // next write offset
    for (int i = 0; i < kRing; ++i)
        img[size_t(40 + i)] = uint8_t(i * 7 + 3);
    auto &d = AddDevice();
    d.SetMemory(9, img);

    TZrf8DiagLog *reg = DiagLogRegistry();
    ASSERT_TRUE(reg);
    TZrf8DiagLogData *log = reg->DiagLogDataAdd(&e_);
    ASSERT_EQ(reg->ReadData(false), 0);
    engine_->SetElementState(&e_, -1, true);
    ASSERT_TRUE(Pump([&] { return log->DiagLogMem.State == MemState::Read; }, kWaitHangGuardMs));

    EXPECT_TRUE(log->WholeRingRead()) << log->FinMemSize;
    ASSERT_GE(int(log->DiagLogMem.Mem.size()), kUsed);
    EXPECT_EQ(Bytes(log->DiagLogMem.Mem.begin(), log->DiagLogMem.Mem.begin() + kUsed),
              Bytes(img.begin(), img.begin() + kUsed));
    for (const auto &s : Segments(d, 9))
        EXPECT_LT(s.first, kUsed) << "segment beyond the ring at " << s.first;
    // The oldest sample starts at the write offset; the last one wraps at the ring's end.
    auto ringByte = [&](int off) { return int(img[size_t(40 + off % kRing)]); };
    EXPECT_EQ(log->GetSampleValue(0, 0, true), ringByte(10));
    EXPECT_EQ(log->GetSampleValue(0, 1, true), ringByte(11));
    EXPECT_EQ(log->GetSampleValue(147, 1, true), ringByte(10 + 147 * 2 + 1));
    TZrf8DiagLogShow show(log);
    EXPECT_EQ(show.ValueRowCount, 148);
    EXPECT_EQ(engine_->LastMemActive, -1);
}

TEST_F(EngineE2E, SessionLostMidReadLeavesTheNextDeviceFreeToRead)
{
    auto &d = AddDevice();
    d.SetMemory(1, Pattern(480, 7)); // fifteen segments: the read is surely cut off
    auto second = std::make_unique<sim::SimSessionDevice>(Spec(kDev2));
    second->AnswerDelayMs = 5;
    air_->AddDevice(std::move(second), -55);

    e_.MemConfig.State = MemState::ReadRequested;
    engine_->SetElementState(&e_, -1, true);
    ASSERT_TRUE(Pump([&] { return !Segments(d, 1).empty(); }, kWaitHangGuardMs));
    d.SetSilent(true);
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
    EXPECT_EQ(e_.CMDIState, stCMDILost);
    EXPECT_EQ(e_.MemConfig.State, MemState::Reading); // kept for a reconnect
    EXPECT_EQ(engine_->LastMemActive, -1);

    // Another device's memories go ahead at once, not after that session's hold time.
    TZRF8Element other;
    InitElement(other, kDev2);
    other.MemBase.State = MemState::ReadRequested;
    engine_->SetElementState(&other, -1, true);
    ASSERT_TRUE(Pump([&] { return other.MemBase.State == MemState::Read; }, kWaitHangGuardMs))
        << "state " << other.MemBase.State << ", active memory " << engine_->LastMemActive;
    EXPECT_EQ(other.MemBase.Mem, Pattern(32, 1));
    engine_->Logout(&other);
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
}

TEST_F(EngineE2E, TickRunsOnAfterAHandlerThrew)
{
    auto &d = AddDevice();
    d.SetSilent(true);
    int thrown = 0;
    TLogCapture log;
    engine_->OnChange = [&](TZRF8Kernel *, int32_t type, TZRF8Element *el) {
        if (type == KernelChange::Session && el->CMDIState == stCMDILost && thrown++ == 0)
            throw std::runtime_error("window handler failed");
    };
    engine_->Login(&e_, true);
    // The session is given up inside the tick, whose handler call throws: the failure is logged.
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(log.Texts("fendral.engine"), QStringList{"engine tick failed: window handler failed"});
    EXPECT_EQ(e_.CMDIState, stCMDILost);

    // The next session still has its tick: once its hold time has passed it logs out by itself.
    d.SetSilent(false);
    e_.SetCMDIHoldTime(60000);
    ASSERT_EQ(engine_->Login(&e_, true), 1);
    ASSERT_TRUE(Pump([&] { return Connected() && engine_->LastCMDReplyTime <= 0; }, kWaitHangGuardMs));
    clock_.Jump(61000);
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
    EXPECT_EQ(e_.CMDIState, stCMDIOff);
    EXPECT_FALSE(d.LoggedIn());
}

// ---------------------------------------------------------------------------------------------
// Objects

TEST_F(EngineE2E, ObjectConfigurationStateScenesPriorityAndMultiObject)
{
    auto &d = AddDevice();
    sim::SimObject so0;
    so0.config = {0x2A, 0x80, 0x01};
    so0.state = {0x00};
    so0.sceneSize = 1;
    so0.priority = 3;
    sim::SimObject so1 = so0;
    so1.config = {0x2B, 0x00, 0x07};
    d.SetObject(0, so0);
    d.SetObject(1, so1);
    TZRF8Object *o0 = AddObject(e_, 0);
    TZRF8Object *o1 = AddObject(e_, 1);

    engine_->OBJRead(o0);
    ASSERT_TRUE(Pump([&] { return o0->MemConfigState == 8 && o0->MemStateState == 8; }, kWaitHangGuardMs));
    EXPECT_EQ(o0->MemConfig, (TBytes{0x2A, 0x80, 0x01}));
    EXPECT_EQ(o0->ObjType, 0x2A);

    // A changed configuration and a state command.
    o0->MemConfig[2] = 0x09;
    o0->MemConfigState = 32;
    o0->MemCMD = {0x05, 0x06};
    o0->MemStateState = 32;
    // Scenes: write scene 2, read scene 3; the priority is read.
    o0->SceneNum = 16;
    o0->SceneRecSize = 1;
    o0->Scene.assign(16, 0x08FFFFFF);
    o0->Scene[2] = 0x20000042;
    o0->Scene[3] = 0x01000000;
    o0->Priority = 0x01000000;
    engine_->SetElementState(&e_, -1, true);
    ASSERT_TRUE(Pump(
        [&] {
            return o0->MemConfigState == 8 && o0->MemStateState == 8 && o0->Scene[2] >> 24 == 8 &&
                   o0->Scene[3] >> 24 == 8 && o0->Priority >> 24 == 8;
        },
        kWaitHangGuardMs))
        << o0->MemConfigState << " " << o0->MemStateState << " " << std::hex << o0->Scene[2] << " " << o0->Scene[3]
        << " " << o0->Priority << " rq " << engine_->RqMsgType << " ls " << int(engine_->LoginState);
    EXPECT_EQ(d.Object(0).config, (Bytes{0x2A, 0x80, 0x09}));
    EXPECT_EQ(d.Object(0).state, (Bytes{0x05, 0x06}));
    EXPECT_EQ(o0->MemState, (TBytes{0x05, 0x06}));
    EXPECT_EQ(d.Object(0).scenes[2], Bytes{0x42});
    EXPECT_EQ(o0->Scene[2], 0x08FFFF42u);
    EXPECT_EQ(o0->Scene[3] & 0xFFFF00u, 0xFFFF00u);
    EXPECT_EQ(o0->Priority, 0x0803FF03u);

    // One multi-object exchange answered in two chunks.
    d.SetChunkSize(5);
    e_.FWAbleFnc |= FW_ABLE_OBJ_MULTI;
    e_.ObjMultiCmdCache = {0x80, 0x02, 0x11, 0x22, 0x81, 0x80};
    e_.ObjMultiState = 32;
    const size_t before = d.Requests().size();
    engine_->SetElementState(&e_, -1, true);
    ASSERT_TRUE(Pump([&] { return e_.ObjMultiState == 8; }, kWaitHangGuardMs));
    EXPECT_EQ(o0->MemState, (TBytes{0x11, 0x22}));
    EXPECT_EQ(o1->MemConfig, (TBytes{0x2B, 0x00, 0x07}));
    int continuations = 0;
    const auto rq = d.Requests();
    for (size_t i = before; i < rq.size(); ++i)
        continuations += !rq[i].empty() && (rq[i][0] & 0xC0) == 0xC0;
    EXPECT_EQ(continuations, 1);
}

// The scene memory (4) of a device with several channels: a byte per channel giving the size of
// its scene value, then the 16 scenes as rows holding every channel's value side by side. Each
// channel's every scene comes from its own bytes of that scene's row: values of 1, 2 and 3
// bytes, and a channel without scenes between them, every byte of the rows a different one.
TEST_F(EngineE2E, SceneMemoryOfSeveralChannelsIsReadRowByRow)
{
    const int sizes[] = {1, 0, 2, 3};
    constexpr int channels = 4, width = 1 + 0 + 2 + 3;
    Bytes memory(sizes, sizes + channels);
    for (int scene = 0; scene < 16; ++scene)
        for (int b = 0; b < width; ++b)
            memory.push_back(uint8_t(scene * width + b + 1));
    memory.resize((memory.size() + 7) & ~size_t(7), 0xFF);
    sim::DeviceSpec spec = Spec(kDev);
    spec.memories[4] = memory;
    auto device = std::make_unique<sim::SimSessionDevice>(spec);
    device->AnswerDelayMs = 5;
    air_->AddDevice(std::move(device), -55);
    for (int i = 0; i < channels; ++i)
        AddObject(e_, i);

    ASSERT_TRUE(ReadMemories({4}));
    EXPECT_EQ(e_.MemScene.Mem, memory);
    int col = 0;
    for (int i = 0; i < channels; ++i) {
        const TZRF8Object *o = e_.ObjectOfIndex(i);
        ASSERT_NE(o, nullptr);
        if (sizes[i] == 0) {
            EXPECT_TRUE(o->Scene.empty()) << "channel " << i;
            continue;
        }
        EXPECT_EQ(o->SceneRecSize, sizes[i]) << "channel " << i;
        ASSERT_EQ(o->Scene.size(), 16u) << "channel " << i;
        for (int scene = 0; scene < 16; ++scene) {
            // The value's bytes in order, the unused high bytes 0xFF; read (state 8).
            uint32_t want = 0xFFFFFF;
            for (int b = 0; b < sizes[i]; ++b)
                want = ((want << 8) | uint32_t(scene * width + col + b + 1)) & 0xFFFFFF;
            EXPECT_EQ(o->Scene[size_t(scene)], 0x08000000u | want)
                << "channel " << i << " scene " << scene << std::hex << ": read " << o->Scene[size_t(scene)]
                << ", the device holds " << want;
        }
        col += sizes[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Security, refusals and the link

TEST_F(EngineE2E, EncryptedSessionWithPasswordChange)
{
    auto &d = AddDevice(kPass);
    e_.Heslo = QString::fromLatin1(kPass);
    ASSERT_TRUE(ReadMemories({0}));
    // Encrypted on air: no command or reply of the session shows its data in clear.
    int clear = 0;
    for (const Bytes &t : sim_->Transmitted())
        clear += t.size() > 1 && (t[1] & 0xF2) == 0x90;
    EXPECT_EQ(clear, 0);
    engine_->ChangePass(&e_, QString::fromLatin1(kPass), QStringLiteral("0A0B0C0D0E0F"));
    engine_->SetElementState(&e_, -1, true);
    ASSERT_TRUE(Pump([&] { return !e_.HesloRqSet && Connected(); }, kWaitHangGuardMs));
    EXPECT_EQ(d.PasswordBytes(), (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
    EXPECT_EQ(e_.Heslo, QStringLiteral("0A0B0C0D0E0F"));
    EXPECT_EQ(e_.HesloState, hsChange);
    ASSERT_TRUE(ReadMemories({3}));
    EXPECT_EQ(e_.MemOBJName.Mem, Pattern(64, 9));
}

TEST_F(EngineE2E, LockedMenuAndBusyRefusals)
{
    struct Case {
        sim::SimRefusal r;
        int count;
        TCMDIState end;
    };
    const Case cases[] = {
        {sim::SimRefusal::Locked, -1, stCMDIDeviceLock},
        {sim::SimRefusal::Menu, -1, stCMDIActiveMenu},
        {sim::SimRefusal::Busy, 1, stCMDIConnect},
    };
    auto &d = AddDevice();
    for (const Case &c : cases) {
        d.SetRefusal(c.r, c.count);
        e_.CMDIState = stCMDIOff;
        const int heard = d.Commands();
        engine_->Login(&e_, true);
        if (c.r == sim::SimRefusal::Busy) {
            // Busy only lengthens the wait: the login goes again after its reply time.
            ASSERT_TRUE(
                Pump([&] { return d.Commands() > heard && engine_->LastCMDReplyTime == 5555; }, kWaitHangGuardMs));
            clock_.Jump(5600);
        }
        ASSERT_TRUE(Pump([&] { return Idle() || Connected(); }, kWaitHangGuardMs));
        EXPECT_EQ(e_.CMDIState, c.end);
        if (c.end == stCMDIDeviceLock) {
            EXPECT_EQ(e_.CfgPlus->GetText(CfgPlusCode::CMDIError), QStringLiteral("1234"));
        }
        d.SetRefusal(sim::SimRefusal::None);
        if (!Idle()) {
            engine_->Logout(&e_);
            ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
        }
    }
}

TEST_F(EngineE2E, NoBaseIdIsIgnoredFourTimesAndEndsTheSessionTheFifth)
{
    auto &d = AddDevice();
    d.SetRefusal(sim::SimRefusal::NoBaseId, -1, 0, 0x0A1B00);
    engine_->Login(&e_, true);
    // Each ignored answer leaves the command to its reply time; the clock jumps over it.
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(Pump([&] { return engine_->LastErrNoBaseIDCount == i; }, kWaitHangGuardMs)) << i;
        EXPECT_FALSE(Idle());
        clock_.Jump(5500);
    }
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
    EXPECT_EQ(e_.CMDIState, stCMDINoBaseID);
    EXPECT_EQ(e_.CfgPlus->GetText(CfgPlusCode::CMDIError), QStringLiteral("0A1B00"));
    EXPECT_EQ(d.Commands(), 5);
    EXPECT_EQ(failures_, 1);
}

TEST_F(EngineE2E, TransceiverVanishesMidSessionAndTheLinkIsReopened)
{
    AddDevice({}, -55, 30);
    e_.MemConfig.State = MemState::ReadRequested;
    engine_->SetElementState(&e_, -1, true);
    ASSERT_TRUE(Pump([&] { return e_.MemConfig.State == MemState::Reading; }, kWaitHangGuardMs));
    sim_->VanishPort();
    ASSERT_TRUE(Pump([&] { return Idle(); }, kWaitHangGuardMs));
    // The link refused the commands: the session ends as off, not as a device that stopped
    // answering.
    EXPECT_EQ(e_.CMDIState, stCMDIOff);
    EXPECT_EQ(e_.MemConfig.State, MemState::Reading); // kept for the reconnect
    sim_->RestorePort();
    kernel_->Close();
    kernel_->SetSetupString(QString::fromStdString(sim_->ComSetupString()));
    ASSERT_GT(kernel_->Open(false), 0);
    ASSERT_TRUE(Pump([&] { return kernel_->IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
    // Reconnect after the interruption: the unfinished read is asked for again.
    engine_->SetElementState(&e_, 0xFFFF, true);
    EXPECT_EQ(e_.MemConfig.State, MemState::ReadRequested);
    ASSERT_TRUE(Pump([&] { return e_.MemConfig.State == MemState::Read; }, kWaitHangGuardMs));
    EXPECT_EQ(e_.MemConfig.Mem, Pattern(104, 7));
}
