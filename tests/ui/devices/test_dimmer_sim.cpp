// The dimmers against corvane-sim through the program's real kernels and command engine: the
// building's dimmers are made as the elements and definitions their IDs and firmware give, and a
// level sent to a channel of the newer dimmer is followed while it ramps until two readings agree.
#include "devconfig/ReceiverState.h"
#include "devices/dimmers/DimmElement.h"
#include "tests/support/SimWindowFixture.h"

namespace {

constexpr int32_t kDimmerV3 = 0x390101, kDimmerV2 = 0x250202;
constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dimmer_building.xml";

class DimmerSim : public TSimWindowTest {
protected:
    DimmerSim() : TSimWindowTest(kBuilding) {}
};

TEST_F(DimmerSim, BuildingDimmersAreReadAsTheirDefinition)
{
    const std::vector<TZRF8Element *> d = ConnectAndRead({kDimmerV3, kDimmerV2});
    ASSERT_EQ(d.size(), 2u);
    auto *v3 = dynamic_cast<TZRF8ElementDimm1 *>(d[0]);
    auto *v2 = dynamic_cast<TZRF8ElementDimm1 *>(d[1]);
    ASSERT_NE(v3, nullptr);
    ASSERT_NE(v2, nullptr);
    EXPECT_TRUE(v3->isDimmDefineV3());
    EXPECT_FALSE(v2->isDimmDefineV3());
    EXPECT_EQ(v3->ObjectOfIndex(0)->MemConfig.size(), 11u);
    EXPECT_EQ(v2->ObjectOfIndex(0)->MemConfig.size(), 7u);
    EXPECT_EQ(v3->Nazev(0, false), QStringLiteral("Ceiling"));
    EXPECT_EQ(v3->Nazev(2, false), QStringLiteral("DALI controller"));
}

// 0 to 40 % with a 2 s rise takes 0.8 s: readings on the way differ, so the channel is read
// again each second until two agree at the level; only then does the control follow it, once.
TEST_F(DimmerSim, LevelCommandIsFollowedWhileItRampsUntilSettled)
{
    TZRF8Element *e = ConnectAndRead(kDimmerV3);
    ASSERT_NE(e, nullptr);
    TZRF8Object *ch = e->ObjectOfIndex(0);
    TReceiverStateFollow follow(4, true);
    ASSERT_TRUE(follow.SendCommand(ch, 0, {0x03, 0x03, 80, 0x33}, 1800, 0, 80));
    std::vector<int32_t> seen;
    int32_t follows = 0;
    const bool settled = Pump(
        [&] {
            if (ch->MemStateState == MemState::Read && ch->MemState.size() >= 7) {
                if (seen.empty() || seen.back() != ch->MemState[1])
                    seen.push_back(ch->MemState[1]);
            }
            follow.Tick(ch, 0, true);
            follows += follow.TakeFollow(0) ? 1 : 0;
            return follow.Channel(0).ReadStateStable >= 2;
        },
        15000);
    ASSERT_TRUE(settled);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 80);
    EXPECT_EQ(ch->MemState[6], 80) << "the level it ramped to";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int32_t v) { return v > 0 && v < 80; }))
        << "a reading on the way up";
    EXPECT_EQ(follows, 1);
    EXPECT_FALSE(follow.TakeFollow(0));
}

} // namespace
