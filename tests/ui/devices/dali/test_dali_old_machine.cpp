// The older DALI window's 400 ms commissioning machine driven by its step against the older-driver
// variant of corvane-sim, through the program's real kernels and command engine, talking through
// the device's first object: lock, the short-address scan (a gear known before that does not
// answer stays lost), the write of a group change (REMOVE, ADD, both group queries, then SAVE
// PERSISTENT VARIABLES), a single command, the release on close; and, without a radio, the cadence
// of the idle poll and the keep-alive, the at-once ask for a pending result and the records'
// extra-store form.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/Services.h"
#include "devices/dali/DaliOldMachine.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/SubChannel.h"
#include "tests/ui/devices/dali/DaliSimFixture.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kOlder = 0x3A4567;    // older driver without reply cache; A0 (G0), A2 (G1), A5
constexpr int32_t kOlderTop = 0x3A5678; // the same driver; A0 (G0), A62 (G1), A63 (G2)

class DaliOldMachineSim : public TDaliSimTest {
protected:
    DaliOldMachineSim() : TDaliSimTest("dali_commissioning.xml") {}
    void TearDown() override
    {
        m_.reset();
        TDaliSimTest::TearDown();
    }
    TDaliOldMachine *Open(int32_t id = kOlder)
    {
        TZRF8Element *e = ConnectDevice(id);
        if (!e || !ReadObjectState(e, 0))
            return nullptr;
        e_ = e;
        m_ = std::make_unique<TDaliOldMachine>(e, true);
        m_->LogEnabled = true;
        return m_.get();
    }
    // One step of the machine, then the program runs until what it sent is carried out.
    void Step()
    {
        m_->Step();
        CarryOut(m_->Channel, 2);
    }
    template <typename P>
    bool RunUntil(P pred, int maxSteps)
    {
        return StepUntil([this] { Step(); }, pred, maxSteps);
    }
    bool Locked(int maxSteps)
    {
        return RunUntil([&] { return m_->Bus.AState == 1 && m_->Bus.SearchAState == 0xC1 && m_->Channel->CMD.empty(); },
                        maxSteps);
    }
    // The commands sent from log line `from` on, as six hex digits.
    QStringList Sent(qsizetype from) const
    {
        QStringList out;
        for (qsizetype i = from; i < m_->Log.size(); ++i)
            if (m_->Log[i].startsWith(QStringLiteral("CMD: ")))
                out << m_->Log[i].mid(5);
        return out;
    }
    // The DALI frames among them: address byte and opcode.
    QStringList Frames(qsizetype from) const
    {
        QStringList out;
        for (const QString &c : Sent(from))
            if (c.startsWith(QLatin1Char('2')))
                out << c.mid(2);
        return out;
    }
    TDaliLamp &Lamp(int32_t i) { return m_->Bus.Lamps[size_t(i)]; }

    std::unique_ptr<TDaliOldMachine> m_;
    TZRF8Element *e_ = nullptr;
};

TEST_F(DaliOldMachineSim, ScanWriteCommandAndRelease)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(m_->Channel, e_->ObjectOfIndex(0)); // the first object, not the controller
    // A gear the project knew at A7 that is no longer on the bus.
    Lamp(7).ShortAddr = 15;
    Lamp(7).ConfigState = 3;
    ASSERT_TRUE(Locked(20));
    EXPECT_EQ(Sent(0).value(0), QStringLiteral("410000"));

    // The short-address scan: address by address, each gear found with its groups.
    qsizetype mark = m_->Log.size();
    m_->StartScan(TDaliOldMachine::TScan::Short, false);
    EXPECT_EQ(m_->Bus.AState, 4);
    ASSERT_TRUE(Locked(600)) << std::hex << m_->Bus.AState;
    EXPECT_TRUE(Sent(mark).contains(QStringLiteral("440001")));
    const struct {
        int32_t slot;
        uint8_t addr;
        int32_t state;
        uint32_t groups;
    } found[] = {{0, 1, 3, 0x100}, {2, 5, 3, 0x200}, {5, 11, 3, 0}, {7, 15, 1, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}};
    for (const auto &f : found) {
        SCOPED_TRACE(f.slot);
        EXPECT_EQ(Lamp(f.slot).ShortAddr, f.addr);
        EXPECT_EQ(Lamp(f.slot).ConfigState, f.state);
        EXPECT_EQ(Lamp(f.slot).GroupsRead, f.groups);
    }
    EXPECT_TRUE(Frames(mark).contains(QStringLiteral("0BC1")));
    EXPECT_EQ(m_->LostCount(), 1);

    // A2 should be in G3 instead of G1: REMOVE 1, ADD 3, both group queries, then the save.
    Lamp(2).Groups = 0x800;
    EXPECT_EQ(m_->ChangedCount(), 1);
    mark = m_->Log.size();
    m_->WriteChanges();
    ASSERT_TRUE(RunUntil([&] { return m_->Bus.AState == 1; }, 200)) << std::hex << m_->Bus.AState;
    EXPECT_EQ(Frames(mark), (QStringList{"0571", "0563", "05C0", "05C1", "0522"}));
    EXPECT_EQ(Lamp(2).GroupsRead, 0x800u);
    EXPECT_EQ(Lamp(2).Groups, 0x800u);
    EXPECT_FALSE(m_->Bus.IsPerVarChanged());
    EXPECT_EQ(m_->ChangedCount(), 0);

    // ON to A5, then its level queried: the single command repeats nothing once answered.
    m_->SingleCommand(5u << 16 | 0x40000000u | 11u << 8 | 5u, 11);
    ASSERT_TRUE(Locked(40));
    m_->SingleCommand(0x1A0, 11); // QUERY ACTUAL LEVEL with the selected address
    ASSERT_TRUE(Locked(40));
    EXPECT_EQ(Lamp(5).Values[0xA0], 254u | DaliValue::Valid);

    // Closing releases the bus; a driver version below 0x107 adds no waits: the close ends on the
    // driver's answer while its clock stands at 0 ms (a wait would never end then; the pump's
    // deadline only guards a hang).
    mark = m_->Log.size();
    m_->BeginClose();
    ASSERT_TRUE(Pump([&] { return m_->CloseStep(0); }, kWaitHangGuardMs));
    EXPECT_EQ(Sent(mark), QStringList{"400000"});
    EXPECT_EQ(m_->Bus.SearchProgress.label, QStringLiteral("......"));
}

// A group change sent as a single command is followed by the query of the bank of groups it
// touched, 0-7 or 8-15, and the slot shows what the gear now holds.
TEST_F(DaliOldMachineSim, GroupChangeIsFollowedByTheQueryOfTheBankItTouched)
{
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Locked(20));
    Lamp(2).ShortAddr = 5; // A2, in G1 on the bus
    Lamp(2).GroupsRead = 0x200;
    const struct {
        const char *name;
        uint32_t command;
        QStringList frames;
        uint32_t groupsRead; // bit 8 + group
    } cases[] = {
        {"ADD TO GROUP 9", 0x0569, {"0569", "05C1"}, 0x020200},
        {"REMOVE FROM GROUP 1", 0x0571, {"0571", "05C0"}, 0x020000},
        {"REMOVE FROM GROUP 9", 0x0579, {"0579", "05C1"}, 0x000000},
        {"ADD TO GROUP 1", 0x0561, {"0561", "05C0"}, 0x000200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype mark = m_->Log.size();
        m_->SingleCommand(c.command, 5);
        ASSERT_TRUE(Locked(40)) << std::hex << m_->Bus.AState;
        EXPECT_EQ(Frames(mark), c.frames);
        EXPECT_EQ(Lamp(2).GroupsRead, c.groupsRead);
    }
}

// The scan goes on to the last short address: gear at A62 and A63 are both found with their
// groups before the bus is locked again.
TEST_F(DaliOldMachineSim, ScanReachesTheLastShortAddress)
{
    ASSERT_NE(Open(kOlderTop), nullptr);
    ASSERT_TRUE(Locked(20));
    const qsizetype mark = m_->Log.size();
    m_->StartScan(TDaliOldMachine::TScan::Short, false);
    ASSERT_TRUE(Locked(600)) << std::hex << m_->Bus.AState;
    EXPECT_TRUE(Sent(mark).contains(QStringLiteral("443F7F"))) << Sent(mark).join('\n').toStdString();
    const QStringList frames = Frames(mark);
    for (const char *f : {"7DC0", "7DC1", "7FC0", "7FC1"})
        EXPECT_TRUE(frames.contains(QLatin1String(f))) << f;
    EXPECT_EQ(Lamp(62).ConfigState, 3);
    EXPECT_EQ(Lamp(63).ConfigState, 3);
    EXPECT_EQ(Lamp(62).GroupsRead, 0x200u);
    EXPECT_EQ(Lamp(63).GroupsRead, 0x400u);
}

// Without a radio: the channel object free at every step, what the machine puts into its buffer.
TEST(DaliOldMachine, PollKeepAliveAndPendingResult)
{
    TZRF8Element e;
    e.ID = kOlder;
    e.IDNum = e.ObjNum = 2;
    e.CheckObjectCount(true, true, false);
    TZRF8Object *o = e.ObjectOfIndex(0);
    TZRF8Object *other = e.ObjectOfIndex(1);
    TDaliOldMachine m(&e, true);
    auto step = [&] {
        o->CMD.clear();
        o->MemStateState = MemState::Read;
        m.Step();
        return o->CMD;
    };
    const TBytes poll{4, 0xFE, 0x1F, 0, 0}, release{4, 0xFE, 0x40, 0, 0}, keep{4, 0xFE, 0x41, 0, 0};

    // Idle, nothing held: one poll every 10 steps (4 s).
    m.Bus.AState = 0;
    int polls = 0;
    for (int i = 0; i < 30; ++i)
        polls += step() == poll ? 1 : 0;
    EXPECT_EQ(polls, 3);
    m.Bus.SearchAState = 0xC1;
    EXPECT_EQ(step(), release);

    // Locked: one keep-alive every 20 steps (8 s), each asking for the other channels' states.
    m.Bus.AState = 1;
    int keeps = 0;
    for (int i = 0; i < 40; ++i) {
        other->MemStateState = MemState::Read;
        if (step() == keep) {
            ++keeps;
            EXPECT_EQ(other->MemStateState, MemState::ReadRequested);
        }
    }
    EXPECT_EQ(keeps, 2);

    // A frame's result still pending: its result is asked for at once, with that sequence.
    m.Bus.DaliCmd = {5, 0x0B, 0xA0, 0, 0};
    o->MemSlaveState = {0x25, 0, 0};
    EXPECT_EQ(step(), (TBytes{4, 0xFE, 0x05, 0, 0}));
    // A result for another sequence changes nothing.
    o->MemSlaveState = {0x06, 0x20, 0x33};
    step();
    EXPECT_EQ(m.Bus.Lamps[5].Values[0xA0], 0u);
    o->MemSlaveState = {0x05, 0x20, 0x33};
    step();
    EXPECT_EQ(m.Bus.Lamps[5].Values[0xA0], 0x33u | DaliValue::Valid);

    // Offline the machine steps but sends nothing.
    TDaliOldMachine off(&e, false);
    off.Bus.AState = 0;
    for (int i = 0; i < 12; ++i) {
        o->CMD.clear();
        o->MemStateState = MemState::Read;
        off.Step();
        EXPECT_TRUE(o->CMD.empty());
    }
}

// The records' extra-store form: a gear at A5 in G0 and G1 named Hall with its device type and a
// value loads as written, is saved in the same form, and a record without gear removes its entry.
TEST(DaliOldMachine, RecordsInTheExtraStore)
{
    TZRF8Element e;
    e.ID = kOlder;
    e.IDNum = e.ObjNum = 1;
    e.CheckObjectCount(true, true, false);
    ASSERT_NE(e.CfgPlus, nullptr);
    e.CfgPlus->SetValue(-105, 0x0300030B, QStringLiteral("Hall\t #STATE=99064302"));
    e.CfgPlus->SetValue(-106, 0x0300000D, QStringLiteral("Gone"));
    TDaliOldMachine m(&e, false);
    const TDaliLamp &l = m.Bus.Lamps[5];
    EXPECT_EQ(l.ShortAddr, 0x0B);
    EXPECT_EQ(l.ConfigState, 3);
    EXPECT_EQ(l.Groups, 0x300u);
    EXPECT_EQ(l.GroupsRead, 0x300u);
    EXPECT_EQ(l.Name, QStringLiteral("Hall"));
    EXPECT_EQ(l.Values[0x99], 6u | DaliValue::Valid);
    EXPECT_EQ(l.Values[0x43], 2u | DaliValue::Valid);
    EXPECT_EQ(m.Bus.Lamps[70].Groups, 1u << 14); // group slots hold their own group
    EXPECT_EQ(m.Bus.Lamps[80].Groups, 0xFFFF00u);

    m.Bus.Lamps[6].ShortAddr = 0;
    m.SaveRecords();
    EXPECT_EQ(e.CfgPlus->GetValue(-105), 0x0300030B);
    EXPECT_EQ(e.CfgPlus->GetText(-105), QStringLiteral("Hall\t #STATE=43029906"));
    EXPECT_FALSE(e.CfgPlus->CodeExists(-106));
}

// A value pair is two hex digits twice: a signed pair ends the list (it named a code before the
// slot's value table).
TEST(DaliOldMachine, RecordPairsAreHexDigitsOnly)
{
    for (const char *bad : {"-1AB", "-0AB", "0A+1"}) {
        TZRF8Element e;
        e.ID = kOlder;
        e.IDNum = e.ObjNum = 1;
        e.CheckObjectCount(true, true, false);
        e.CfgPlus->SetValue(-105, 0x0300030B,
                            QStringLiteral("Hall\t #STATE=9906") + QString::fromLatin1(bad) + QStringLiteral("4302"));
        TDaliOldMachine m(&e, false);
        const TDaliLamp &l = m.Bus.Lamps[5];
        EXPECT_EQ(l.Name, QStringLiteral("Hall")) << bad;
        EXPECT_EQ(l.Values[0x99], 6u | DaliValue::Valid) << bad;
        EXPECT_EQ(l.Values[0x00], 0u) << bad;
        EXPECT_EQ(l.Values[0x0A], 0u) << bad;
        EXPECT_EQ(l.Values[0x43], 0u) << bad; // nothing after the bad pair
    }
}

} // namespace
