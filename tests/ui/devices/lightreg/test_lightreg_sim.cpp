// The light sensors of the fixture building read by the program from corvane-sim: both
// generations are made as their element classes with their objects, names, link tables and
// configuration memories, and the first generation's sensor-module version comes from its
// configuration memory into the feature word. The DALI light sensor is read with its DALI
// application controller as its third object.
#include "base/Codings.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/VZHXElement.h"
#include "model/Object.h"
#include "tests/sim/SimDeviceSession.h"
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

namespace {

constexpr const char *kFourBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/lightsensor4_building.xml";

class LightSensor4Sim : public TSimWindowTest {
protected:
    LightSensor4Sim() : TSimWindowTest(kFourBuilding) {}
    bool InProcess() const override { return true; }
};

} // namespace

// The four-regulator sensors with their DALI controller are read as second-generation sensors,
// and the light the test sets in the simulator is the light the program reads from the device.
TEST_F(LightSensor4Sim, FourRegulatorSensorsAreReadAndReportTheLightTheTestSets)
{
    const std::vector<TZRF8Element *> d = ConnectAndRead({0x9E0030, 0x9E0040});
    ASSERT_EQ(d.size(), 2u);
    for (const TZRF8Element *e : d) {
        EXPECT_EQ(e->ElementClassType, ectTRVZ2);
        EXPECT_EQ(Types(e), (std::vector<int32_t>{67, 83, 20, 20, 20, 20, 8}));
        EXPECT_EQ(e->FWVer, 0x128);
    }
    EXPECT_EQ(d[0]->Nazev(-1, false), QStringLiteral("Hall"));
    EXPECT_EQ(d[1]->Nazev(-1, false), QStringLiteral("Corridor"));
    EXPECT_TRUE(LightRegFeatures(d[0], 0x8000000)); // the DALI controller
    EXPECT_EQ(d[0]->ObjectOfIndex(2)->MemConfig[1], 0x94);
    EXPECT_EQ(d[0]->ObjectOfIndex(4)->MemConfig[1], 0x00);

    auto *sensor = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(0x9E0030));
    ASSERT_NE(sensor, nullptr);
    sensor->SetLux(640.0);
    TZRF8Object *light = d[0]->ObjectOfIndex(1);
    light->MemStateState = MemState::ReadRequested;
    ASSERT_TRUE(Pump([&] { return light->MemStateState == MemState::Read; }, kWaitHangGuardMs));
    ASSERT_GE(light->MemState.size(), 4u);
    const auto raw = uint32_t((light->MemState[1] << 16) | (light->MemState[2] << 8) | light->MemState[3]);
    EXPECT_DOUBLE_EQ(Float24ToDouble(raw), 640.0);
}

namespace {

constexpr const char *kDaliBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_lightsensor_building.xml";
constexpr int32_t kDaliSensor = 0x1C0010;

class DaliLightSensorSim : public TSimWindowTest {
protected:
    DaliLightSensorSim() : TSimWindowTest(kDaliBuilding) {}
};

} // namespace

// The DALI light sensor: one ID, and the DALI application controller as its third object beside
// motion and light, its configuration bytes and the DALI tables read from the device.
TEST_F(DaliLightSensorSim, ReadWithItsMotionLightAndDaliControllerObjects)
{
    const std::vector<TZRF8Element *> d = ConnectAndRead({kDaliSensor});
    ASSERT_EQ(d.size(), 1u);
    TZRF8Element *e = d[0];
    ASSERT_NE(dynamic_cast<TZRF8ElementVZHX *>(e), nullptr);
    EXPECT_EQ(e->ElementClassType, ectVZHX);
    EXPECT_EQ(Types(e), (std::vector<int32_t>{67, 83, 8}));
    EXPECT_EQ(e->IDNum, 1);
    EXPECT_FALSE(e->BaseCountsRefused);
    EXPECT_EQ(e->FWVer, 0x130);
    EXPECT_EQ(e->Nazev(-1, false), QStringLiteral("Lobby"));
    EXPECT_EQ(e->MemTx.Length, 512);
    EXPECT_EQ(e->MemType6.Length, 176);
    const TZRF8Object *dali = e->ObjectOfIndex(2);
    ASSERT_NE(dali, nullptr);
    const std::vector<uint8_t> cfg{0x08, 0x80, 0x00, 0x00, 0xFF, 0xC0, 0x0F, 0x04, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(dali->MemConfig.begin(), dali->MemConfig.begin() + 10), cfg);
    EXPECT_EQ(LightRegFeatures(e), 0x21E57u);
}
