// The regulator command composer without a window: the bytes of every quick button and dimming
// level, the composed command with its timers and wanted value, the wanted-value kinds by mode and
// the regulator's configuration, the "<--" steps through a time list, what a second showing keeps,
// and no command at all for a first-generation regulator.
#include "devices/lightreg/TrVz2Cmd.h"
#include "model/Object.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using M = TTrVz2CmdModel;

class TrVz2CmdTest : public ::testing::Test {
protected:
    TZRF8Object regli;
    M m;
    void SetUp() override { Regulator(20, 0x00); }
    // A regulator of the type with configuration byte 3 (wanted-value kinds of the normal and low
    // modes in bits 7-6 and 5-4).
    void Regulator(int32_t type, uint8_t b3)
    {
        regli.ObjType = type;
        regli.MemConfig = {0x14, 0x90, 0x04, b3, 0x00, 0x00};
        m.Kanal = &regli;
        m.DeviceFeatures = 0x64001861 | LightReg::FeatPirRegliCoupling | LightReg::FeatLevelRefs;
        m.Show();
    }
    int32_t ItemOfCode(M::TTimeList list, int32_t code) const
    {
        const TRegliItems &items = m.TimeItems(list);
        for (size_t i = 0; i + 3 < items.size(); ++i)
            if ((items[i].second & 0xFF) == code)
                return int32_t(i);
        return -1;
    }
    static int32_t ModeIndexOf(int32_t mode)
    {
        for (size_t i = 0; i < M::ModeItems().size(); ++i)
            if (M::ModeItems()[i].second == mode)
                return int32_t(i);
        return -1;
    }
};

TEST_F(TrVz2CmdTest, QuickButtonsAndDimmingLevels)
{
    struct Case {
        uint32_t tag;
        Bytes bytes;
    };
    // The time lists start on their no-change items (code byte 0).
    const Case cases[] = {
        {0x400102, {8, 0x40, 169, 0, 0x01, 0x02, 0, 0, 0}},
        {0x500202, {8, 0x50, 169, 0, 0x02, 0x02, 0, 0, 0}},
        {0x400502, {8, 0x40, 169, 0, 0x05, 0x02, 0, 0, 0}},
        {0x400402, {8, 0x40, 169, 0, 0x04, 0x02, 0, 0, 0}},
        {0x400302, {8, 0x40, 169, 0, 0x03, 0x02, 0, 0, 0}},
        {0xA40000, {2, 0xA4, 0}},
        {0xA80000, {2, 0xA8, 0}},
        {0xA10000, {2, 0xA1, 0}},
        {0xA20000, {2, 0xA2, 0}},
    };
    ASSERT_EQ(M::QuickButtons().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(M::QuickButtons()[i].Tag, cases[i].tag);
        m.BuildQuick(cases[i].tag);
        EXPECT_EQ(m.CommandBytes(), cases[i].bytes) << std::hex << cases[i].tag;
    }
    ASSERT_EQ(M::DimmItems().size(), 11u);
    EXPECT_EQ(M::DimmItems().front(), std::make_pair(QStringLiteral("Dimm 100%"), 200));
    m.BuildDimm(M::DimmItems().back().second); // "Dimm 0%"
    EXPECT_EQ(m.CommandBytes(), (Bytes{8, 0x40, 0, 0, 0x0D, 0x0D, 0, 0, 0}));
    EXPECT_EQ(m.ShadowDimmLevel, 0);
}

TEST_F(TrVz2CmdTest, ComposedCommandCarriesModeTimersAndWantedValue)
{
    // Normal mode, a new light value, the low time on 1 min, the other lists unchanged.
    m.SetMode(ModeIndexOf(4));
    ASSERT_EQ(m.SetPointKind(), 2);
    m.SetNewValue(true);
    const int32_t lux = m.SetPointItems()[10].second;
    m.SetSetPointIndex(10);
    EXPECT_EQ(m.ShadowLightLevel, lux);
    EXPECT_EQ(m.BarPos(), m.BarMax() - 10);
    m.SetTimeIndex(M::LowTime, ItemOfCode(M::LowTime, 21));
    m.BuildGo();
    EXPECT_EQ(m.CommandBytes(), (Bytes{8, 0x40, uint8_t(lux), 0, 0x3C, 0, 21, 0, 0}));

    // Dimming with a new level carries the level; without one the light value and no bit 3.
    m.SetMode(ModeIndexOf(5));
    ASSERT_EQ(m.SetPointKind(), 3);
    m.SetNewValue(true);
    m.SetBarPos(m.BarMax() - 0); // the top of the bar: the first item
    EXPECT_EQ(m.ShadowDimmLevel, m.SetPointItems()[0].second);
    m.SetTimeIndex(M::DimmTime, ItemOfCode(M::DimmTime, 21));
    m.BuildGo();
    EXPECT_EQ(m.CommandBytes()[2], uint8_t(m.ShadowDimmLevel));
    EXPECT_EQ(m.CommandBytes()[3], 3); // the dimming-time selector: a new time
    EXPECT_EQ(m.CommandBytes()[4], 0x3D);
    EXPECT_EQ(m.CommandBytes()[8], 21);
    m.SetNewValue(false);
    m.BuildGo();
    EXPECT_EQ(m.CommandBytes()[2], uint8_t(m.ShadowLightLevel));
    EXPECT_EQ(m.CommandBytes()[4] & 0x08, 0);
}

TEST_F(TrVz2CmdTest, WantedValueKindsFollowModeAndConfiguration)
{
    struct Case {
        int32_t type;
        uint8_t b3;
        int32_t mode, kind;
    };
    const Case cases[] = {
        {20, 0x00, 0, 0}, {20, 0x00, 2, 0}, {20, 0x00, 1, 1}, {20, 0x00, 5, 3}, {20, 0x00, 4, 2},
        {20, 0x80, 4, 3}, {20, 0x40, 4, 1}, {20, 0xC0, 4, 1}, {20, 0x00, 3, 2}, {20, 0x20, 3, 3},
        {20, 0x10, 3, 1}, {19, 0x80, 4, 2}, {19, 0x20, 3, 1},
    };
    for (const Case &c : cases) {
        Regulator(c.type, c.b3);
        m.SetMode(ModeIndexOf(c.mode));
        EXPECT_EQ(m.SetPointKind(), c.kind) << c.type << " " << int(c.b3) << " mode " << c.mode;
    }
    // A normal wanted value the regulator keeps as an output level goes out as the level chosen.
    Regulator(20, 0x80);
    m.SetMode(ModeIndexOf(4));
    m.SetNewValue(true);
    m.SetSetPointIndex(int32_t(m.SetPointItems().size()) - 1); // level 0
    EXPECT_EQ(m.ShadowDimmLevel, 0);
    m.BuildGo();
    EXPECT_EQ(m.CommandBytes()[2], 0);
    EXPECT_EQ(m.CommandBytes()[4], 0x0C);
}

TEST_F(TrVz2CmdTest, FirstGenerationRegulatorGetsNoCommand)
{
    Regulator(19, 0x00);
    EXPECT_FALSE(m.Enabled());
    m.SetMode(ModeIndexOf(1));
    m.BuildGo();
    EXPECT_EQ(m.ControlCmd[0], 0);
    m.BuildQuick(0x400102);
    EXPECT_EQ(m.ControlCmd[0], 0);
    // Its older firmware still shows the offset group only above version 66.
    EXPECT_FALSE(m.OffsetVisible());
    m.VerzeSlave = 67;
    EXPECT_TRUE(m.OffsetVisible());
    EXPECT_TRUE(m.PirRegVisible());
    m.DeviceFeatures = 0;
    EXPECT_FALSE(m.PirRegVisible());
}

TEST_F(TrVz2CmdTest, ArrowStepsAndSecondShowingKeepsTheChoices)
{
    const int32_t n = int32_t(m.TimeItems(M::NormalTime).size());
    EXPECT_EQ(m.TimeIndex(M::NormalTime), n - 1);                        // no change at the first showing
    EXPECT_EQ(m.TimeItems(M::NormalTime)[size_t(n - 2)].second, 0x4000); // reset, in bits 15-14
    EXPECT_EQ(m.TimeItems(M::NormalTime)[size_t(n - 3)].second, 0x8000); // as configured
    m.SetTimeIndex(M::NormalTime, 5);
    const int32_t expect[] = {n - 1, n - 2, n - 3, ItemOfCode(M::NormalTime, 21), n - 1};
    for (int32_t e : expect) {
        m.StepTime(M::NormalTime);
        EXPECT_EQ(m.TimeIndex(M::NormalTime), e);
    }
    // Choices of a command sent stay for the next showing.
    m.SetMode(ModeIndexOf(3));
    m.SetNewValue(true);
    m.SetSetPointIndex(3);
    const int32_t lux = m.ShadowLightLevel;
    m.SetTimeIndex(M::LowTime, ItemOfCode(M::LowTime, 30));
    m.BuildGo();
    m.Show();
    EXPECT_EQ(m.ModeIndex(), ModeIndexOf(3));
    EXPECT_EQ(m.TimeIndex(M::LowTime), ItemOfCode(M::LowTime, 30));
    EXPECT_TRUE(m.NewValueTicked());
    EXPECT_EQ(m.ShadowLightLevel, lux);
    EXPECT_EQ(m.SetPointIndex(), 3);
}

} // namespace
