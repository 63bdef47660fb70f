// The light sensors of the fixture building read by the program from corvane-sim: both
// generations are made as their element classes with their objects, names, link tables and
// configuration memories, and the first generation's sensor-module version comes from its
// configuration memory into the feature word.
#include "devices/lightreg/LightRegCoding.h"
#include "model/Object.h"
#include "tests/support/SimWindowFixture.h"

namespace {

constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml";
constexpr int32_t kFirst = 0x950010, kSecond = 0x9E1020;

class LightRegSim : public TSimWindowTest {
protected:
    LightRegSim() : TSimWindowTest(kBuilding) {}
};

std::vector<int32_t> Types(const TZRF8Element *e)
{
    std::vector<int32_t> t;
    for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        t.push_back(o->ObjType);
    return t;
}

} // namespace

TEST_F(LightRegSim, BothGenerationsAreReadWithTheirObjectsAndMemories)
{
    const std::vector<TZRF8Element *> d = ConnectAndRead({kFirst, kSecond});
    ASSERT_EQ(d.size(), 2u);
    TZRF8Element *first = d[0], *second = d[1];

    EXPECT_EQ(first->ElementClassType, ectTRVZ);
    EXPECT_EQ(Types(first), (std::vector<int32_t>{67, 83, 19}));
    EXPECT_EQ(first->MemConfig.Length, 32);
    EXPECT_EQ(first->MemTx.Length, 512);
    EXPECT_EQ(first->Nazev(-1, false), QStringLiteral("Corridor"));
    first->GetFWParams(true);
    EXPECT_EQ(first->FW2Ver, 0x43 * 16);
    EXPECT_EQ(LightRegFeatures(first), 0x110101F9u); // the newer sensor module

    EXPECT_EQ(second->ElementClassType, ectTRVZ2);
    EXPECT_EQ(Types(second), (std::vector<int32_t>{67, 83, 20, 20}));
    EXPECT_EQ(second->FWVer, 0x128);
    EXPECT_EQ(second->MemTx.Length, 512);
    EXPECT_EQ(second->Nazev(-1, false), QStringLiteral("Office"));
    EXPECT_TRUE(LightRegFeatures(second, LightReg::FeatRecordsR2));
    EXPECT_TRUE(LightRegFeatures(second, LightReg::FeatOneQW));
}
