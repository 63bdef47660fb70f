// The DALI models against corvane-sim through the program's real kernels and command engine: the
// catalogue's DALI dimmer with controller is read, its memory 6 (the controller's group and
// control-gear tables) arrives from the simulated device, one gear is assigned to a dimming
// channel, written, and read back from the device equal; the bus model and the reply-cache copy
// follow the simulated driver's scans, searches, forward batches and error scan; the scan and
// write machines do their work stepped alone.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/Services.h"
#include "devices/dali/DaliAC.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "engine/CommandEngine.h"
#include "model/Element.h"
#include "model/DeviceRefusals.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/ui/devices/dali/DaliSimFixture.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kDaliDimmer = 0x3A1234; // its bus: the gear its memory 6 knows
constexpr int32_t kDaliBus = 0x3A2345;    // its bus: gear without, with duplicate addresses

class DaliSim : public TDaliSimTest {
protected:
    DaliSim() : TDaliSimTest("dali_building.xml") {}

    // Memory 6 read from the device, the engine done with it.
    bool ReadMem6(TZRF8Element *e, TDALIAC &ac)
    {
        ac.ReadFromDevice();
        return Pump([&] { return !k_->Engine().GetLastPrvek() && e->MemType6.State == MemState::Read; },
                    kWaitHangGuardMs);
    }

    TZRF8Element *Connect(int32_t id = kDaliDimmer) { return ConnectDevice(id); }
    // The controller object's state bytes (driver version and features) read from the device.
    bool ReadControllerState(TZRF8Element *e) { return ReadObjectState(e, 4); }
    // What the program put into the controller object's buffer carried out; the reply processed.
    // (A reply that reports the bus locked makes the program ask for the state once more: the
    // channel is free again only after that.)
    bool Carry(TDALISEARCH &s)
    {
        TZRF8Object *o = s.DaliACObject;
        const bool answered = Pump(
            [&] { return o->MemSlaveState.size() > 2 && o->CMD.empty() && o->MemStateState == MemState::Read; }, 10000);
        s.ReceiveProcess(true);
        return answered && Pump([&] { return s.IsCmdFree(); }, 10000);
    }
    // One command through the controller object and the simulated driver; the reply processed.
    bool Exchange(TDALISEARCH &s, uint32_t cmd, bool pack) { return s.SendDaliCmd(cmd, pack) && Carry(s); }
    bool Driver(TDALISEARCH &s, int32_t code, int32_t b1, int32_t b2)
    {
        return Exchange(s, uint32_t(code) << 16 | uint32_t(b1 & 0xFF) << 8 | uint32_t(b2 & 0xFF), true);
    }
    // A record of the driver's reply cache (or a bitmap, selector 0xC0 on).
    bool ReadRecord(TDALISEARCH &s, int32_t selector) { return Exchange(s, uint32_t(selector) << 24 | 0x1F, false); }
    // The reads after a short-address scan into the cache: the bitmap of the addresses found,
    // then every record it names that is not yet complete.
    bool ReadScanCache(TDALISEARCH &s)
    {
        for (int i = 0; i < 80; ++i) {
            if (s.RCSpecTime != 0 && s.RCSAUsed(true) == s.SearchINDEX)
                return true;
            int32_t selector = 0xF1;
            for (int32_t r = 0; r < 64 && s.RCSpecTime != 0; ++r) {
                const uint32_t low = s.RCGetDataLow(r), high = s.RCGetDataHigh(r);
                const bool done = (low & 0xC00000) == 0xC00000 || ((low & 0x800000) && (high & 0x80000000u));
                if (s.RCSpecCheckBit(0xF1, r) && !done) {
                    selector = r;
                    break;
                }
            }
            if (!ReadRecord(s, selector))
                return false;
        }
        return false;
    }
    // A forward batch carried out to its last result.
    bool RunBatch(TDALISEARCH &s)
    {
        for (int i = 0; i < 40; ++i) {
            if (s.RCFWDProcess(true) == 0xFF000000u)
                return true;
            if (!Carry(s))
                return false;
        }
        return false;
    }
    // A job machine stepped alone, without the window's machine around it: each step that sent
    // something waits for its reply, until done holds (the bound only guards a machine that
    // never ends).
    template <typename Step, typename Done>
    bool RunAlone(TDALISEARCH &s, Step step, Done done)
    {
        for (int i = 0; i < 2000 && !done(); ++i) {
            step();
            if (!s.Volny() && !Carry(s))
                return false;
        }
        return done();
    }
    // One request (address byte << 8 | opcode) sent and waited for as the flashing timer does.
    int32_t Request(TDALISEARCH &s, int32_t frame)
    {
        s.NewRqDaliCmd = frame;
        for (int i = 0; i < 20; ++i) {
            const int32_t r = s.DaliRqStep(0x17, 50);
            if (r > 0)
                return r;
            if ((r == -2 || r == -1) && !Carry(s))
                return -100;
        }
        return -101;
    }
};

// The simulated building inside the test, so that a test can make the driver refuse.
class DaliSimInProcess : public DaliSim {
protected:
    bool InProcess() const override { return true; }
    sim::SimSessionDevice &Device(int32_t id)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(uint32_t(id)));
        EXPECT_NE(d, nullptr);
        return *d;
    }
};

TEST_F(DaliSim, GearAssignedToAChannelIsWrittenAndReadBackEqual)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);

    // The catalogue's kind has the controller object and a 176-byte memory 6.
    TDALIAC ac(e);
    ASSERT_TRUE(ac.HasDaliACObj());
    ASSERT_EQ(ac.DaliACObject->Index, 4);
    ASSERT_EQ(ac.Mem6Size, 176);
    ASSERT_TRUE(ReadMem6(e, ac)) << e->MemType6.State;
    ac.AnalyseMem6();
    EXPECT_EQ(ac.Mem6Status, 2);
    EXPECT_EQ(ac.GCAddr, 16);
    EXPECT_EQ(ac.CGCAddr, 24);
    EXPECT_EQ(ac.CGCCount, 4);
    EXPECT_EQ(ac.GetAssignedCmdAddr(0, 0xA1, false), 0xFFFFFF82u); // channel 1 drives G1
    EXPECT_EQ(ac.GetLocalIDbyAddr(2, false, false), 1);            // A1 is in G1

    // A5 joins G1, driven by channel 1: the gear table grows and the tables are written.
    EXPECT_EQ(ac.AddCGConfigData(DaliMem6::CGC, 5, 0x83), 34);
    EXPECT_EQ(ac.GetLocalIDbyAddr(10, false, false), 1);
    const TBytes written = e->MemType6.Mem;
    ac.WriteToDevice();
    ASSERT_TRUE(
        Pump([&] { return !k_->Engine().GetLastPrvek() && e->MemType6.State == MemState::Read; }, kWaitHangGuardMs))
        << e->MemType6.State;

    // Forget the image and read it back from the device.
    std::fill(e->MemType6.Mem.begin(), e->MemType6.Mem.end(), uint8_t(0xEE));
    TDALIAC again(e);
    ASSERT_TRUE(ReadMem6(e, again));
    EXPECT_EQ(e->MemType6.Mem, written);
    again.AnalyseMem6();
    EXPECT_EQ(again.Mem6Status, 2);
    EXPECT_EQ(again.CGCCount, 6);
    EXPECT_EQ(again.GetLocalIDbyAddr(10, false, false), 1);
    EXPECT_EQ(again.GetAssignedCmdAddr(0, 0xA1, false), 0xFFFFFF82u);
}

// The driver channel on the simulated bus: the bus is locked, gear A1 is set to a level by direct
// arc power and its level and groups are queried; each result matches its frame's sequence and
// lands in the gear's slot.
TEST_F(DaliSim, FramesReachTheSimulatedGearAndTheirResultsTheSlots)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    TDALISEARCH s(e, true);
    ASSERT_EQ(s.GetDaliACObject(true), e->ObjectOfIndex(4));
    s.DaliACObject->MemStateState = MemState::Read;
    ASSERT_TRUE(Exchange(s, 0x410000, true));
    EXPECT_EQ(s.SearchAState, 0xC1);
    s.AState = 4;
    ASSERT_TRUE(Exchange(s, 0x010002C8, true)); // A1: direct arc power 200
    EXPECT_EQ(s.DaliCmd[3], 0x10);
    ASSERT_TRUE(Exchange(s, 0x010003A0, true)); // A1: QUERY ACTUAL LEVEL
    EXPECT_EQ(s.DaliCmd[3], 0x20);
    EXPECT_EQ(s.Lamps[1].Values[0xA0], 200u | DaliValue::Valid);
    ASSERT_TRUE(Exchange(s, 0x010003C0, true)); // A1: QUERY GROUPS 0-7
    EXPECT_EQ(s.Lamps[1].GroupsRead, 0x200u);
    ASSERT_TRUE(Exchange(s, 0x01000991, true)); // A4: no gear there
    EXPECT_EQ(s.DaliCmd[3], 0x10);
    EXPECT_EQ(s.Lamps[4].Values[0x91], DaliValue::NoAnswer);
    ASSERT_TRUE(Exchange(s, 0x0100FFA0, true)); // broadcast: four gear answer at once
    EXPECT_EQ(s.DaliCmd[3], 0x40);
    EXPECT_EQ(s.Lamps[80].Values[0xA0] & 0xFF0000u, DaliValue::Error);
}

// A short-address scan step by step (0x44, then the groups of each gear found) and the same scan
// through the driver's reply cache (0x64, the bitmap, the records) give the same slots.
TEST_F(DaliSim, ShortAddressScanStepByStepAndThroughTheCacheAgree)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    TDALISEARCH s(e, true);
    EXPECT_EQ(s.DaliDrvVersion, 0x0600);
    EXPECT_TRUE(s.RCAvailable(2));
    EXPECT_TRUE(s.RCAvailable(3));
    ASSERT_TRUE(Driver(s, 0x41, 0, 0));

    s.SetLampScanState();
    s.AState = 4;
    s.SearchSHORT = 1;
    s.SearchINDEX = 0;
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(Driver(s, 0x44, s.SearchINDEX, s.SearchSHORT));
        EXPECT_EQ(s.SearchAState, 0xC5); // busy: polled
        ASSERT_TRUE(Driver(s, 0x1F, 0, 0));
        if (s.SearchAState == 0xC7)
            break;
        ASSERT_EQ(s.SearchAState, 0xC6);
        s.Lamps[size_t(s.SearchSHORT >> 1)].ScanPresent();
        ASSERT_TRUE(Exchange(s, 0x01000000u | uint32_t(s.SearchSHORT) << 8 | 0xC0, true));
        ASSERT_TRUE(Exchange(s, 0x01000000u | uint32_t(s.SearchSHORT) << 8 | 0xC1, true));
        s.SearchSHORT += 2;
        s.SearchINDEX += 1;
    }
    EXPECT_EQ(s.SearchAState, 0xC7);
    s.SetLampScanFin();
    std::vector<std::pair<int, uint32_t>> stepped;
    for (int i = 0; i < 64; ++i)
        stepped.emplace_back(s.Lamps[size_t(i)].ConfigState, s.Lamps[size_t(i)].GroupsRead);
    EXPECT_EQ(stepped[0], std::make_pair(3, 0x100u)); // A0 in G0
    EXPECT_EQ(stepped[1], std::make_pair(3, 0x200u)); // A1 in G1
    EXPECT_EQ(stepped[3], std::make_pair(3, 0u));
    EXPECT_EQ(stepped[4], std::make_pair(0, 0u));

    ASSERT_TRUE(ReadControllerState(e)); // a new window takes the driver's features from it
    TDALISEARCH c(e, true);
    ASSERT_TRUE(c.isDaliDrvWithRCFLASH());
    ASSERT_TRUE(Driver(c, 0x41, 0, 0));
    c.SetLampScanState();
    c.AState = 7;
    c.RCSetType(0x82, 0);
    c.RCSpecClear();
    ASSERT_TRUE(Driver(c, 0x64, 0x00, 0x01));
    EXPECT_EQ(c.SearchAState, 0xC4);
    ASSERT_TRUE(Driver(c, 0x1F, 0, 0));
    EXPECT_EQ(c.SearchAState, 0xE7);
    EXPECT_EQ(c.SearchINDEX, 4);
    ASSERT_TRUE(ReadScanCache(c));
    c.SetLampScanFin();
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::make_pair(int(c.Lamps[size_t(i)].ConfigState), c.Lamps[size_t(i)].GroupsRead),
                  stepped[size_t(i)]);
    }
    EXPECT_EQ(c.RCSAGetStatus(1), 3); // read: device type 6, logarithmic curve
    EXPECT_EQ(c.RCSAGetStatus(4), 0);
    EXPECT_EQ(c.Lamps[1].Values[0x99], 6u | DaliValue::Valid);
    EXPECT_EQ(c.Lamps[1].Values[0xA1], 254u | DaliValue::Valid);
    // The simulated gear keep the DALI default POWER ON LEVEL of 254: no read error for them.
    EXPECT_EQ(c.Lamps[1].Values[0xA3], 254u | DaliValue::Valid);
    for (int i : {0, 1, 3})
        EXPECT_EQ(c.Lamps[size_t(i)].BWDCollCount, 0) << i;

    // The driver's cache status brings the copy to the driver's type.
    c.RCSetType(0x80, 0);
    ASSERT_TRUE(c.SendCmdExt(-1, {0xDE, 0, 0}));
    EXPECT_EQ(c.DaliACObject->CMD.size(), 6u); // the 4-byte form
    ASSERT_TRUE(Carry(c));
    EXPECT_EQ(c.RCType, 2);
}

// The driver's random-address search: the records of gear without an address and with a
// duplicate one are found and given free addresses by the program's analysis; then the driver
// addresses them itself and its short-address scan shows every gear at an address of its own.
TEST_F(DaliSim, RandomAddressSearchFindsMissingAndDuplicateAddresses)
{
    TZRF8Element *e = Connect(kDaliBus);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    TDALISEARCH s(e, true);
    ASSERT_TRUE(Driver(s, 0x41, 0, 0));
    s.AState = 17;
    s.RCSetType(0x81, 0);
    s.RCSpecClear();
    ASSERT_TRUE(Driver(s, 0x62, 0, 0));
    EXPECT_EQ(s.SearchAState, 0xE2);
    for (int i = 0; i < 20; ++i) {
        const int32_t used = int32_t(s.RCRAUsed() & 0xFF);
        if (s.SearchAState == 0xFD && used == s.SearchINDEX)
            break;
        ASSERT_TRUE(ReadRecord(s, 0x40 + used));
    }
    EXPECT_EQ(s.SearchINDEX, 6);
    EXPECT_EQ(s.RCRAGetScanStatus(9), 0x01020306); // 6 found: 3 fine, 2 without, 1 duplicate
    EXPECT_EQ(s.Lamps[1].ConfigState, 6);          // seen at its address
    EXPECT_EQ(s.RCRAAssignSA(1), 3);
    EXPECT_EQ(s.RCGetDataHigh(0) >> 24, 0x01u); // the lowest random address: A0
    EXPECT_EQ(s.RCGetDataHigh(1) >> 24, 0x07u); // A3
    EXPECT_EQ(s.RCGetDataHigh(3) >> 24, 0x09u); // the second A1: A4
    ASSERT_TRUE(ReadRecord(s, 0xF8));
    EXPECT_EQ(s.RCSpecCheckBit(0xF8, 1), 1);
    EXPECT_EQ(s.RCSpecCheckBit(0xF8, 0), 0);

    // The driver addresses them itself and scans.
    s.SetLampScanState();
    ASSERT_TRUE(Driver(s, 0x62, 0x54, 0x12));
    ASSERT_TRUE(Driver(s, 0x1F, 0, 0));
    EXPECT_EQ(s.SearchAState & 0x1F, 7);
    s.AState = 7;
    s.RCSetType(0x82, 0);
    s.RCSpecClear();
    ASSERT_TRUE(ReadScanCache(s));
    s.SetLampScanFin();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.Lamps[size_t(i)].ConfigState, i < 6 ? 3 : 0) << i;
    ASSERT_TRUE(Exchange(s, 0x01000391, true)); // one gear answers at A1 now
    EXPECT_EQ(s.DaliCmd[3], 0x20);
}

// Forward macros carried out by the simulated driver: a group change and an address move of
// a slot reach the gear, and their results and backward bytes reach the slots.
TEST_F(DaliSim, ForwardMacrosChangeGroupsAndMoveAnAddress)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    TDALISEARCH s(e, true);
    ASSERT_EQ(s.RCFWDMaxCount, 56);
    ASSERT_TRUE(Driver(s, 0x41, 0, 0));

    // A1's gear (in G1) should be in G1 and G3.
    TDaliLamp &l = s.Lamps[1];
    l.ShortAddr = 0x03;
    l.ConfigState = 4;
    l.GroupsRead = 0x200;
    l.Groups = 0xA00;
    l.Values[0x99] = 6 | DaliValue::Valid;
    EXPECT_NE(s.RCFWDCreateMakro(1, 4, 0), 0u);
    ASSERT_TRUE(RunBatch(s));
    EXPECT_EQ(s.RCFWDcount, 3);
    EXPECT_EQ(l.GroupsRead, 0xA00u);
    EXPECT_EQ(l.Groups, 0xA00u);
    ASSERT_TRUE(Exchange(s, 0x010003C0, true));
    EXPECT_EQ(s.DaliCmd[4], 0x0A);

    // A2's gear moves to A6 and joins G4.
    s.Lamps[2].ShortAddr = 0x05;
    s.Lamps[2].ConfigState = 3;
    s.LampDataMove(2, 6, true, true, true);
    ASSERT_EQ(s.Lamps[6].OldShortAddr, 0x05);
    s.Lamps[6].Groups = 0x1000;
    EXPECT_NE(s.RCFWDCreateMakro(6, 5, 0), 0u);
    ASSERT_TRUE(RunBatch(s));
    EXPECT_EQ(s.Lamps[6].OldShortAddr, 0);
    EXPECT_EQ(s.Lamps[2].ShortAddr, 0);
    EXPECT_EQ(s.Lamps[6].GroupsRead, 0x1000u);
    EXPECT_TRUE(s.SetClearPerVarChanged(6, -1));
    ASSERT_TRUE(Exchange(s, 0x01000DC0, true)); // A6 answers in G4
    EXPECT_EQ(s.DaliCmd[3], 0x20);
    EXPECT_EQ(s.DaliCmd[4], 0x10);
    ASSERT_TRUE(Exchange(s, 0x01000591, true)); // nobody at A2
    EXPECT_EQ(s.DaliCmd[3], 0x10);
}

// A single request sent and waited for step by step, as a timed flash sends its levels.
TEST_F(DaliSim, RequestStepsSendALevelAndReadItBack)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    TDALISEARCH s(e, true);
    ASSERT_TRUE(Driver(s, 0x41, 0, 0));
    EXPECT_EQ(Request(s, 0x02C8), 0x1000); // A1: level 200, no backward frame
    EXPECT_EQ(s.NewRqDaliCmd, -1);
    EXPECT_EQ(Request(s, 0x03A0), 0x20C8); // QUERY ACTUAL LEVEL: 200
    EXPECT_EQ(s.Lamps[1].Values[0xA0], 200u | DaliValue::Valid);
}

// A group change sent as a single request (the groups tab's buttons, the lamp menus) is followed
// by the query of the bank of groups it touched, 0-7 or 8-15, so that the slot shows what the
// gear now holds; the groups tab's marker adds the power-on level (DTR0 := 0, SET POWER ON LEVEL).
TEST_F(DaliSim, GroupChangeIsFollowedByTheQueryOfTheBankItTouched)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    TDALISEARCH s(e, true);
    s.LogEnabled = true;
    ASSERT_TRUE(Driver(s, 0x41, 0, 0));
    s.Lamps[1].ShortAddr = 0x03;                         // A1, in G1 on the bus
    constexpr uint32_t kMarked = 0x01000000u | 1u << 16; // the groups tab's word for slot 1
    const struct {
        const char *name;
        uint32_t request;
        QStringList frames;
        uint32_t groupsRead; // the slot's groups after it (bit 8 + group)
    } cases[] = {
        {"ADD TO GROUP 3", 0x0363, {"03 63", "03 C0"}, 0x000A00},
        {"ADD TO GROUP 11", 0x036B, {"03 6B", "03 C1"}, 0x080A00},
        {"REMOVE FROM GROUP 11", 0x037B, {"03 7B", "03 C1"}, 0x000A00},
        {"REMOVE FROM GROUP 3", 0x0373, {"03 73", "03 C0"}, 0x000200},
        {"ADD TO GROUP 12, marked", kMarked | 0x036C, {"03 6C", "03 C1", "A3 00", "03 2D"}, 0x100200},
        {"REMOVE FROM GROUP 1, marked", kMarked | 0x0371, {"03 71", "03 C0", "A3 00", "03 2D"}, 0x100000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype mark = s.Log.size();
        s.SetSearchStateWithCmd(256, int32_t(c.request));
        ASSERT_TRUE(RunAlone(
            s, [&] { s.Requests.Step(); }, [&] { return s.AState != 256; }));
        QStringList frames;
        for (qsizetype i = mark; i < s.Log.size(); ++i)
            if (s.Log[i].startsWith(QStringLiteral(">>:  2")))
                frames << s.Log[i].mid(8, 5);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(s.Lamps[1].GroupsRead, c.groupsRead);
    }
    // The level the marked requests set, read from the gear itself.
    ASSERT_TRUE(Exchange(s, 0x010003A3, true)); // A1: QUERY POWER ON LEVEL
    EXPECT_EQ(s.DaliCmd[3], 0x20);
    EXPECT_EQ(s.DaliCmd[4], 0);
}

// The scan machine alone on the simulated bus: the short-address scan through the driver's reply
// cache and frame by frame (a driver without the cache) find the same gear with their groups, and
// each ends back at the lock.
TEST_F(DaliSim, ScanMachineAloneFindsTheGearBothWays)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    std::vector<std::pair<int, uint32_t>> found[2];
    for (int frameByFrame = 0; frameByFrame < 2; ++frameByFrame) {
        SCOPED_TRACE(frameByFrame);
        TDALISEARCH s(e, true);
        if (frameByFrame)
            s.SetDrvParams(0x0400, 0); // no reply cache: the scan asks address by address
        ASSERT_TRUE(Driver(s, 0x41, 0, 0));
        s.Scan.StartShortScan(false);
        EXPECT_EQ(s.AState, frameByFrame ? 4 : 7);
        ASSERT_TRUE(RunAlone(
            s, [&] { s.Scan.Step(200); }, [&] { return s.AState == 2; }));
        for (int i = 0; i < 8; ++i)
            found[frameByFrame].emplace_back(s.Lamps[size_t(i)].ConfigState, s.Lamps[size_t(i)].GroupsRead);
    }
    EXPECT_EQ(found[0][0], std::make_pair(3, 0x100u)); // A0 in G0
    EXPECT_EQ(found[0][1], std::make_pair(3, 0x200u)); // A1 in G1
    EXPECT_EQ(found[0][3], std::make_pair(3, 0u));
    EXPECT_EQ(found[0][4], std::make_pair(0, 0u));
    EXPECT_EQ(found[0], found[1]);
}

// The write machine alone on the simulated bus: A1 moved to another group and A0 taken out of its
// group reach the gear (as forward macros, and frame by frame for a driver without them), the groups read
// back match, the persistent variables of the gear written are saved, and the run ends at the
// lock with nothing refused.
TEST_F(DaliSim, WriteMachineAloneWritesTheGroupsIntoTheGear)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    for (int frameByFrame = 0; frameByFrame < 2; ++frameByFrame) {
        SCOPED_TRACE(frameByFrame);
        TDALISEARCH s(e, true);
        if (frameByFrame)
            s.SetDrvParams(0x0400, 0);
        ASSERT_TRUE(Driver(s, 0x41, 0, 0));
        s.Scan.StartShortScan(false);
        ASSERT_TRUE(RunAlone(
            s, [&] { s.Scan.Step(200); }, [&] { return s.AState == 2; }));
        const uint32_t a0 = s.Lamps[0].GroupsRead, a1 = s.Lamps[1].GroupsRead;
        // The first pass moves A1 from G1 to G3 and takes G0 from A0; the second puts them back.
        const uint32_t want0 = frameByFrame ? 0x100u : 0u, want1 = frameByFrame ? 0x200u : 0x800u;
        ASSERT_EQ(a0, frameByFrame ? 0u : 0x100u);
        ASSERT_EQ(a1, frameByFrame ? 0x800u : 0x200u);
        // As the window's group menu sets them: the slot and its controller table record.
        s.LampConfigCmd(0, 0x02000000u | want0);
        s.LampConfigCmd(1, 0x02000000u | want1);
        s.MB2ToLamps();
        ASSERT_EQ(s.LampsChange, 2);
        s.Write.Start();
        ASSERT_TRUE(RunAlone(
            s, [&] { s.Write.Step(); }, [&] { return s.AState == 2; }));
        EXPECT_EQ(s.Write.WriteRefused, 0u);
        EXPECT_EQ(s.SearchPerVarChanged, 0u); // saved
        EXPECT_EQ(s.Lamps[0].GroupsRead, want0);
        EXPECT_EQ(s.Lamps[1].GroupsRead, want1);
        ASSERT_TRUE(Exchange(s, 0x010003C0, true)); // A1: QUERY GROUPS 0-7 on the bus itself
        EXPECT_EQ(uint32_t(s.DaliCmd[4]), want1 >> 8);
        ASSERT_TRUE(Exchange(s, 0x010001C0, true)); // A0
        EXPECT_EQ(uint32_t(s.DaliCmd[4]), want0 >> 8);
    }
}

// The control-gear error scan: gear the controller knows that does not answer, or reports a
// lamp failure, is marked in the controller's state bytes.
TEST_F(DaliSim, ErrorScanMarksMissingAndFailingGear)
{
    TZRF8Element *e = Connect(kDaliBus);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    ASSERT_GE(e->MemConfig.Mem.size(), 4u);
    e->MemConfig.Mem[2] = 0x06; // a driver that scans (version 6.5)
    e->MemConfig.Mem[3] = 0x05;
    TDALIAC ac(e);
    EXPECT_GT(ac.cmdCGErrStart(-1, 0), 0);
    ASSERT_TRUE(Pump(
        [&] {
            return !k_->Engine().GetLastPrvek() && ac.DaliACObject->CMD.empty() &&
                   ac.DaliACObject->MemStateState == MemState::Read;
        },
        kWaitHangGuardMs));
    EXPECT_EQ(ac.stCGErr(1), 1); // two gear answer at once
    EXPECT_EQ(ac.stCGErr(2), 0);
    EXPECT_EQ(ac.stCGErr(5), 1); // lamp failure
    EXPECT_EQ(ac.stCGErr(7), 1); // not on the bus
    EXPECT_EQ(ac.stCGErr(3), 0); // not known to the controller
}

// A driver command the device refuses is over with the refusal: the controller object's state is
// read again and the channel is free (the machines wait on it), so the next command goes out as
// itself and its answer comes back.
TEST_F(DaliSimInProcess, ARefusedDriverCommandLeavesTheChannelFreeForTheNext)
{
    TZRF8Element *e = Connect();
    ASSERT_NE(e, nullptr);
    TDALISEARCH s(e, true);
    TZRF8Object *ac = s.GetDaliACObject(true);
    ASSERT_NE(ac, nullptr);
    ac->MemStateState = MemState::Read;
    sim::SimSessionDevice &d = Device(kDaliDimmer);
    const sim::SimObject plain = d.Object(ac->Index);
    sim::SimObject refusing = plain;
    refusing.stateRefusal = 0xB0;
    d.SetObject(ac->Index, refusing);

    const uint64_t mark = DeviceRefusalMark();
    ASSERT_NE(s.SendDaliCmd(0x010002C8, true), 0u); // A1: direct arc power 200, refused
    ASSERT_TRUE(
        Pump([&] { return !DeviceRefusalsSince(*e, mark, true).empty() && ac->MemStateState == MemState::Read; },
             kWaitHangGuardMs));
    EXPECT_TRUE(ac->CMD.empty());
    EXPECT_TRUE(s.IsCmdFree());

    // The device takes commands again: the next one (the bus locked) goes out as itself and is
    // answered.
    d.SetObject(ac->Index, plain);
    const size_t before = d.Requests().size();
    ASSERT_TRUE(Exchange(s, 0x410000, true));
    EXPECT_EQ(s.SearchAState, 0xC1);
    const std::vector<sim::Bytes> rq = d.Requests();
    ASSERT_GT(rq.size(), before);
    EXPECT_EQ(rq[before], (sim::Bytes{uint8_t(ac->Index), 0x04, 0xFE, 0x41, 0x00, 0x00}));
}

} // namespace

// The DALI window on the program's own timers: its machine steps as soon as the answer it waits
// for is in (and at once after a click), and the engine sends a command left in a running
// session at once. With the window's tick and the engine's tick an hour apart, the lock and a
// whole random-address search end on the answers alone, and the window's tick never comes.
TEST_F(DaliSim, WindowMachineStepsOnAnswersNotOnTheTicks)
{
    TZRF8Element *e = Connect(kDaliBus);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ReadControllerState(e));
    constexpr int kHour = 3600 * 1000;
    k_->Engine().TimerTag = kHour;
    k_->Engine().TimerInterval = kHour;
    k_->StartTimers(true);
    TDaliCfgForm f(e, true, TDaliCfgLink{[&] { return c_->Connected(); }, nullptr});
    f.AutomatTimer()->setInterval(kHour);
    f.AutomatTimer()->start();
    int ticks = 0;
    QObject::connect(f.AutomatTimer(), &QTimer::timeout, &f, [&] { ++ticks; });
    TDALISEARCH &s = f.Search();
    // The event loop until pred holds; the deadline only guards a hang.
    auto waitFor = [&](auto pred) {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (pred())
                loop.quit();
        });
        look.start(5);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        return pred();
    };
    f.findChild<QAbstractButton *>("SearchLockBtn")->click();
    ASSERT_TRUE(waitFor([&] { return s.AState == 1 && s.SearchAState == 0xC1 && s.Volny(); }));
    QAbstractButton *search = f.findChild<QAbstractButton *>("SearchNewBtn");
    ASSERT_EQ(search->property("tag").toInt(), 7);
    search->click();
    ASSERT_TRUE(waitFor([&] { return s.AState == 18; }));
    EXPECT_EQ(s.RCRAGetScanStatus(9), 0x01020306); // 6 found: 3 fine, 2 without, 1 duplicate
    EXPECT_EQ(ticks, 0);
    f.AutomatTimer()->stop();
}
