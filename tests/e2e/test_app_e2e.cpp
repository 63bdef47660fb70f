// The program's own radio wiring end to end: corvane-sim serves the example building in a
// process of its own; the application's radio objects (TAppKernels, as the start-up creates
// them) connect to it, search it directly and through a repeater, take every device found into
// the project and read them all, as the user does with the search tab and "read all".
#include "link/CommunicationKernel.h"
#include "model/Object.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/DriverClockScope.h"
#include "tests/support/HeldClock.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <mutex>
#include <set>

namespace {

// No register traffic in flight on the link: nothing waits to be sent or for its answer in the
// "S" slot, no request waits and no report waits for the window side. A read asked for after
// this goes out, rather than being met by the report of an earlier read.
inline bool RegistersAtRest(TRF868ComKernel &kernel)
{
    TRF868ComDrvData &d = kernel.Data();
    std::lock_guard<std::recursive_mutex> g(d.Lock);
    const K5Frame &s = d.FramesBuff[FT_S];
    if (s.OutFrameState != OUT_FREE || s.InFrameState == IN_RX || !s.InFrameNextData.isEmpty())
        return false;
    for (int r = REG_ALL; r < kRegCount; ++r)
        if (d.RegRq(r) != RQ_NONE)
            return false;
    return true;
}

constexpr int32_t kRelay2 = 0x201B2C, kRelay8 = 0x222D3E, kShutter = 0x241000, kButton = 0xBF1234, kGateway = 0xE00040,
                  kBoardGateway = 0x140020;
// The secured relay's password as the README tells a person to type it.
const QString kRelay8Pass = QStringLiteral("Kitch1");

// What memory 3 of the example building holds, written out here by hand.
struct Place {
    bool enabled;
    int section, floor, room;
    bool cabinet;
    int col, row, defGroup, userGroup;
};

void ExpectPlace(const TZRF8Place *p, const Place &want)
{
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Enabled, want.enabled);
    EXPECT_EQ(p->Section, want.section);
    EXPECT_EQ(p->Floor, want.floor);
    EXPECT_EQ(p->Room, want.room);
    EXPECT_EQ(p->Cabinet, want.cabinet);
    EXPECT_EQ(p->Col, want.col);
    EXPECT_EQ(p->Row, want.row);
    EXPECT_EQ(p->DefGroup, want.defGroup);
    EXPECT_EQ(p->UserGroup, want.userGroup);
}

class AppE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();

        // The simulator reads the same made-up key file (readable by its owner only).
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
        const std::string out = StartSim({FENDRAL_BIN_DIR "/corvane-sim", "--no-tcp", "--building",
                                          FENDRAL_SOURCE_DIR "/tests/sim/building.xml", "--keys", keys.toStdString()});
        const auto setup = QRegularExpression("setup: (COM \\S+)").match(QString::fromStdString(out));
        ASSERT_TRUE(setup.hasMatch()) << out;

        k_ = std::make_unique<TAppKernels>();
        QObject::connect(&k_->KomSignals(), &TComKernelSignals::status, [this](int32_t state, int32_t) {
            if (state == LINK_OPENED || state == LINK_CLOSED || state == LINK_ERROR)
                statuses_.push_back(state);
        });
        ASSERT_GT(k_->Kom().SetSetupString(setup.captured(1)), 0);
        ASSERT_GT(k_->Kom().Open(false), 0);
        // Opening the link switches the sniffer mode on: the status handler asks for it.
        ASSERT_TRUE(Pump([&] { return k_->Kom().IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
    }
    void TearDown() override
    {
        k_.reset();
        StopSim();
    }

    std::string StartSim(const std::vector<std::string> &args) { return sim_.Start(args); }
    void StopSim() { sim_.Stop(); }

    // The program's timers until pred holds or the deadline passes. The program's clock stands
    // still while a round waits for its answers or a command for its reply: a late answer on a
    // loaded machine is waited for, not taken for a lost one.
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpKernels(
            *k_,
            [&] {
                if (searching_ || k_->Engine().LastCMDReplyTime > 0)
                    clock_.Clock().Hold();
                else
                    clock_.Clock().Release();
                return pred();
            },
            ms);
    }
    // One search round through the route (empty: the transceiver's range) that ends only once
    // the devices of `answering` are found: the program's clock is held meanwhile, so its answer
    // window stays open for answers a loaded machine delays, and then runs on to close it. False
    // when the round did not start or did not end within hangMs (which only guards a hang).
    bool Search(const TZRF8ROUTEIDS &route, std::initializer_list<int32_t> answering, int hangMs)
    {
        TRF868SnifferKernel &s = k_->Sniffer();
        searching_ = true;
        clock_.Clock().Hold();
        s.SearchInit(-1, -1, 1, 0);
        s.SearchSetRoute(route);
        const bool started = s.SearchStart() > 0;
        const bool heard = started && Pump(
                                          [&] {
                                              return std::all_of(answering.begin(), answering.end(),
                                                                 [](int32_t id) { return Find(id) != nullptr; });
                                          },
                                          hangMs);
        searching_ = false;
        clock_.Clock().Release();
        return heard && Pump([&] { return !s.SearchRunning(); }, hangMs);
    }
    static TZRF8Element *Find(int32_t id)
    {
        return ProjectElements() ? ProjectElements()->SearchElementID(id, ElementList::All, true) : nullptr;
    }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TSimProcess sim_;
    THeldClockScope clock_; // outlives the kernels, which read it
    bool searching_ = false;
    std::unique_ptr<TAppKernels> k_;
    std::vector<int32_t> statuses_;
};

} // namespace

TEST_F(AppE2E, SearchedDevicesJoinTheProjectAndReadAllBringsTheirNamesAndPlaces)
{
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), LINK_OPENED);
    std::vector<int32_t> changed;
    QObject listener;
    QObject::connect(&k_->ProjectSignals(), &TProjectSignals::changed, &listener,
                     [&](int32_t id) { changed.push_back(id); });

    // A search round near the transceiver, then one through the first relay module.
    // Every device in the transceiver's range answers the first, the shutter drive the second.
    ASSERT_TRUE(Search(TZRF8ROUTEIDS(), {kRelay2, kRelay8, kButton, kGateway, kBoardGateway}, 20000));
    TZRF8ROUTEIDS viaRelay;
    viaRelay.SetRouteIDs(kRelay2, 0, 0, 0);
    ASSERT_TRUE(Search(viaRelay, {kShutter}, 20000));

    // Every device of the building is in the project as a search result, with the way to it and
    // the strength it was heard at.
    struct Found {
        int32_t id;
        int32_t hop;
        int8_t rssi;
    };
    const Found found[] = {{kRelay2, 0, -52}, {kRelay8, 0, -67}, {kShutter, kRelay2, -52}, {kButton, 0, -75}};
    for (const Found &f : found) {
        SCOPED_TRACE(QString::number(f.id, 16).toStdString());
        TZRF8Element *e = Find(f.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ArrayIdent, ElementList::Search1);
        EXPECT_EQ(e->RID.RouteID[0], f.hop);
        EXPECT_EQ(e->RID.RouteID[1], 0);
        // Heard directly (entry 0) or from the first repeater (entry 1).
        EXPECT_EQ(int8_t(e->RssiArray[f.hop ? 1 : 0].Rssi), f.rssi);
    }
    // The shutter drive heard the search from the relay, and says so in its answer.
    EXPECT_EQ(int8_t(Find(kShutter)->RssiArray[3].Rssi), -71);
    EXPECT_EQ(Find(kShutter)->RssiArray[1].ID, kRelay2);
    EXPECT_EQ(Find(kRelay2)->MemBase.Mem.at(26), 0x5A); // the flag byte of its answer
    // The two gateways answer too; the IP gateway's element comes from its family alone (the
    // answer's description is not taken for it), the single-board gateway's from its answer.
    TZRF8Element *gateway = Find(kGateway);
    TZRF8Element *board = Find(kBoardGateway);
    ASSERT_NE(gateway, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(gateway->ArrayIdent, ElementList::NewFromCatalogue);
    EXPECT_EQ(board->ArrayIdent, ElementList::Search1);
    EXPECT_EQ(board->ElementClassType, ectRPIGate);
    for (const TZRF8Element *g : {gateway, board})
        EXPECT_TRUE(g->IsTxOnly());
    EXPECT_EQ(ProjectElements()->Count(ElementList::All), 6);

    // The user gives the secured relay its password and takes every found device in.
    Find(kRelay8)->Heslo = kRelay8Pass;
    for (const Found &f : found)
        k_->ElementAddToProject(Find(f.id));
    k_->ElementAddToProject(gateway);
    k_->ElementAddToProject(board);
    EXPECT_EQ(ProjectElements()->Count(ElementList::Real), 6);
    EXPECT_FALSE(changed.empty());
    // Read all: the three devices with a command interface (the button and the gateways' radio
    // sides only send).
    ASSERT_EQ(k_->ReadAll(), 3);
    const size_t changesBeforeRead = changed.size();

    const int32_t readable[] = {kRelay2, kRelay8, kShutter};
    ASSERT_TRUE(Pump(
        [&] {
            if (k_->Engine().GetLastPrvek())
                return false;
            for (int32_t id : readable)
                if (Find(id)->MemOBJName.State != MemState::Read || Find(id)->MemBase.State != MemState::Read)
                    return false;
            return true;
        },
        90000));
    for (int32_t id : readable)
        EXPECT_EQ(Find(id)->CMDIState, stCMDIOff) << std::hex << id;

    TZRF8Element *relay = Find(kRelay2);
    EXPECT_EQ(relay->Nazev(-1, true, false, false), QStringLiteral("Kuchyň"));
    EXPECT_EQ(relay->Nazev(0, true, false, false), QStringLiteral("Light"));
    EXPECT_EQ(relay->Nazev(1, true, false, false), QStringLiteral("Fan"));
    ExpectPlace(&relay->Umisteni, {true, 1, 2, 5, false, 1, 3, 4, 0x0102});
    ASSERT_NE(relay->ObjectOfIndex(1), nullptr);
    ExpectPlace(&relay->ObjectOfIndex(1)->PlaceData, {true, 3, 1, 10, true, 2, 1, 0, 0});
    // A channel without a place of its own shows the device's.
    ExpectPlace(&relay->ObjectOfIndex(0)->PlaceData, {false, 1, 2, 5, false, 1, 3, 4, 0x0102});

    TZRF8Element *secured = Find(kRelay8);
    EXPECT_EQ(secured->HesloState, hsPass);
    EXPECT_EQ(secured->Nazev(-1, true, false, false), QStringLiteral("Hall"));
    EXPECT_EQ(secured->Nazev(0, true, false, false), QStringLiteral("Socket"));
    ExpectPlace(&secured->Umisteni, {true, 2, 0, 3, false, 0, 0, 1, 0});

    TZRF8Element *shutter = Find(kShutter);
    EXPECT_EQ(shutter->Nazev(-1, true, false, false), QStringLiteral("Blind"));
    EXPECT_EQ(shutter->Nazev(0, true, false, false), QStringLiteral("Žaluzie"));
    ExpectPlace(&shutter->Umisteni, {true, 1, 3, 7, false, 0, 0, 0, 0});
    ASSERT_NE(shutter->ObjectOfIndex(0), nullptr);
    ExpectPlace(&shutter->ObjectOfIndex(0)->PlaceData, {false, 1, 3, 7, false, 0, 0, 0, 0});
    // The replies of the sessions went into the strength history too.
    EXPECT_GT(shutter->RssiArray[1].Time, Find(kShutter)->RssiArray[3].Time);
    // The engine's data reports marked the project changed.
    EXPECT_GT(changed.size(), changesBeforeRead);
    EXPECT_FALSE(TZRF8ProjectFile::GetMainProject()->iSaved);
}

// A transceiver that goes away for good: the link fails, and the failure closes it, so that
// nothing holds the port and the user can connect again.
TEST(AppLinkE2E, FailedLinkIsClosed)
{
    sim::SimOptions o;
    o.tcp = false;
    o.tickPeriodMs = 50;
    sim::SimTransceiver sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    // The driver runs on a manual clock; while the link opens, the clock follows the wall clock.
    TDriverClockScope driverClock; // outlives the kernels: their end waits on it too
    driverClock.StartFollowing();
    TAppKernels k;
    std::vector<int32_t> statuses;
    QObject::connect(&k.KomSignals(), &TComKernelSignals::status,
                     [&](int32_t state, int32_t) { statuses.push_back(state); });
    k.Kom().SetSetupString(QString::fromStdString(sim.ComSetupString()));
    ASSERT_GT(k.Kom().Open(false), 0);
    // Waits counted on the driver's clock: the bound only guards against a hang.
    auto until = [&](auto pred, int driverMs) {
        const int64_t end = driverClock.Ms() + driverMs;
        while (!pred() && driverClock.Ms() < end)
            k.Kom().ProcessTimer(10);
        return pred();
    };
    ASSERT_TRUE(until([&] { return k.Kom().IsSnifferMode() == 'T'; }, 3000));
    k.Kom().MonitorPeriod = 0;
    ASSERT_TRUE(until([&] { return RegistersAtRest(k.Kom()); }, 5000));

    // From here on the clock moves on 5 ms (one cycle's sleep) only when the driver waits on it,
    // and never faster than the wall clock: a worker the machine starves does not stretch the
    // driver's times against the clock then (the clock waits for it), so the bounds below,
    // counted on that clock, hold however loaded the machine is.
    driverClock.StartStepping(5, 5);
    sim.VanishPort();
    const int64_t vanished = driverClock.Ms();
    k.Kom().SetCfgByte(12, RQ_READ, false);
    // The driver gives up after its own retries (about 2.1 s of its clock), not before it has
    // waited the pause before its attempt to open the port again.
    ASSERT_TRUE(until([&] { return std::count(statuses.begin(), statuses.end(), LINK_ERROR) > 0; }, 5000));
    EXPECT_GE(driverClock.Ms() - vanished, int64_t(kReopenPauseMs));
    // The failed driver is let go of: nothing holds the port any more.
    EXPECT_TRUE(until([&] { return !k.Kom().Busy() && !k.Kom().Thread()->GetActiveDriver(); }, 3000));
    EXPECT_FALSE(k.Kom().Opened());
    EXPECT_FALSE(TransceiverLinkOpen);
    sim.Stop();
}
