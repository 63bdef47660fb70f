// The simulated light sensors of the fixture building: their regulators take the mode commands
// and the coupling and offset commands of the regulator command composer into their state, the
// motion and light objects keep the state they report, a wall button's telegram changes a
// regulator's mode by the on or off byte of the link that names it, and the special function 0x79
// writes a second-generation regulator's configuration. A light object that sees the device's own
// luminaire reports more light as the regulators' output rises; the light a test sets is what the
// light objects and regulators report.
#include "base/Codings.h"
#include "radio/RadioKeys.h"
#include "tests/sim/SimDeviceSession.h"

#include <QFile>
#include <cstring>
#include <string>
#include <gtest/gtest.h>

namespace {

using sim::Bytes;

constexpr uint32_t kFirst = 0x950010, kSecond = 0x9E1020, kButton = 0xBF3003, kLab = 0x9E1040;

class Keys {
public:
    Keys()
    {
        QFile f(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        TRadioKeys k;
        EXPECT_EQ(k.ParseText(f.readAll()), RADIOKEYS_OK);
        SetRadioKeys(k);
    }
    ~Keys() { ClearRadioKeys(); }
};

class SimLightReg : public ::testing::Test {
protected:
    // The sensor of that ID from the fixture building, logged in.
    void Open(uint32_t id, const char *building = FENDRAL_FIXTURES "/lightreg_building.xml")
    {
        sim::Building b;
        std::string error;
        ASSERT_TRUE(sim::LoadBuilding(building, b, &error)) << error;
        if (std::string(building).ends_with("/lightreg_building.xml")) {
            ASSERT_EQ(b.devices.size(), 3u);
        }
        for (const auto &dev : b.devices) {
            if (dev.spec.id != id)
                continue;
            id_ = id;
            d_ = std::make_unique<sim::SimSessionDevice>(dev.spec);
            for (const auto &[index, o] : dev.objects) {
                sim::SimObject obj;
                obj.config = o.config;
                obj.state = o.state;
                obj.priority = o.priority;
                obj.luminaire = o.luminaire;
                d_->SetObject(index, obj);
            }
        }
        ASSERT_NE(d_, nullptr);
        const Bytes login = d_->Handle(Cmd(0x90, 0, {0}));
        ASSERT_GE(login.size(), 9u);
        cmdi_ = uint16_t(((login[7] << 8) | login[8]) - 1);
    }
    Bytes Cmd(uint8_t type, uint16_t cmdi, const Bytes &data) const
    {
        Bytes t{uint8_t(8 + data.size()), type,         0x21, uint8_t(id_ >> 16), uint8_t(id_ >> 8), uint8_t(id_), 0xFF,
                uint8_t(cmdi >> 8),       uint8_t(cmdi)};
        t.insert(t.end(), data.begin(), data.end());
        return t;
    }
    // A state command (or read, with no bytes) to an object: the state it answers.
    Bytes Obj(uint8_t index, const Bytes &cmd)
    {
        Bytes data{index, uint8_t(cmd.size())};
        data.insert(data.end(), cmd.begin(), cmd.end());
        const Bytes r = d_->Handle(Cmd(0x94, cmdi_++, data));
        EXPECT_GE(r.size(), 11u);
        if (r.size() < 11)
            return {};
        EXPECT_EQ(r[6], 0x00);
        return Bytes(r.begin() + 11, r.begin() + r[0] + 1);
    }
    // The wall button's telegram with that data byte, heard by the sensor.
    void Press(uint8_t data)
    {
        sim::OwnTelegram t;
        t.msgType = 1;
        t.data = {0x00, data};
        d_->Heard(sim::BuildOwnTelegram(kButton, t, counter_++), -60, kButton);
    }
    // One link record of the button for the object mask, action 0x71 with the on and off bytes.
    void Link(uint8_t mask, uint8_t onByte, uint8_t offByte)
    {
        Bytes m = d_->MemoryImage(7);
        ASSERT_GE(m.size(), 16u);
        const Bytes rec{0xBF, 0x30, 0x03, 0x01, 0x00,   0x00,    0x00, mask,
                        0x71, 0xC0, 0xB9, 0x00, onByte, offByte, 0x4B, 0x41};
        std::copy(rec.begin(), rec.end(), m.begin());
        d_->SetMemory(7, m);
    }

    Keys keys_;
    uint32_t id_ = 0;
    std::unique_ptr<sim::SimSessionDevice> d_;
    uint16_t cmdi_ = 0, counter_ = 1;
};

} // namespace

TEST_F(SimLightReg, RegulatorTakesTheComposersCommands)
{
    Open(kSecond);
    Bytes s = Obj(2, {});
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s[0], 0x06); // automatic, normal level
    EXPECT_EQ(s[1], 0xA0);

    struct Case {
        const char *what;
        Bytes cmd;
        uint8_t byte0, output1, dimm, wanted, byte11;
    } cases[] = {
        // 40, wanted value, dimm-time selector, mode byte, byte 5, three time codes.
        {"off", {0x50, 0x00, 0x00, 0x02, 0x02, 0, 0, 0}, 0x00, 0x00, 0xA0, 0x00, 0x00},
        {"dimming to 60 %", {0x40, 0x78, 0x00, 0x0D, 0x0D, 0, 0, 0}, 0x03, 0x78, 0x78, 0x00, 0x00},
        {"low with a new wanted value", {0x40, 0x9A, 0x00, 0x0B, 0x00, 0, 0, 0}, 0x01, 0x78, 0x78, 0x9A, 0x00},
        {"automatic keeps the mode it regulates in",
         {0x40, 0x00, 0x00, 0x01, 0x02, 0, 0, 0},
         0x05,
         0x78,
         0x78,
         0x9A,
         0x00},
        {"normal, no new value", {0x40, 0x55, 0x00, 0x04, 0x02, 0, 0, 0}, 0x02, 0x78, 0x78, 0x9A, 0x00},
        {"no change", {0x40, 0x00, 0x00, 0x00, 0x00, 0, 0, 0}, 0x02, 0x78, 0x78, 0x9A, 0x00},
        {"motion coupling off", {0xA8, 0x00}, 0x02, 0x78, 0x78, 0x9A, 0x10},
        {"output offset off", {0xA2, 0x00}, 0x02, 0x78, 0x78, 0x9A, 0x18},
        {"motion coupling on", {0xA4, 0x00}, 0x02, 0x78, 0x78, 0x9A, 0x08},
        {"output offset on", {0xA1, 0x00}, 0x02, 0x78, 0x78, 0x9A, 0x00},
        {"an unknown command leaves the state", {0x33, 0x01}, 0x02, 0x78, 0x78, 0x9A, 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s = Obj(2, c.cmd);
        ASSERT_EQ(s.size(), 12u);
        EXPECT_EQ(s[0], c.byte0);
        EXPECT_EQ(s[1], c.output1);
        EXPECT_EQ(s[3], c.dimm);
        EXPECT_EQ(s[9], c.wanted);
        EXPECT_EQ(s[11], c.byte11);
        EXPECT_EQ(Obj(2, {}), s); // a read answers the same
    }
    // The other regulator was not touched; motion and light keep their states against commands.
    EXPECT_EQ(Obj(3, {})[0], 0x06);
    EXPECT_EQ(Obj(0, {0x02, 0xFD, 0x0A}), (Bytes{0x00, 0x00, 0x40, 0x00, 0x00}));
    EXPECT_EQ(Obj(1, {0x12}), (Bytes{0x10, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(SimLightReg, FirstGenerationRegulatorKeepsItsBlockedBitsInBytes4And5)
{
    Open(kFirst);
    ASSERT_EQ(Obj(2, {}).size(), 10u);
    Bytes s = Obj(2, {0xA8, 0x00});
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[4], 0x80);
    s = Obj(2, {0xA2, 0x00});
    EXPECT_EQ(s[5], 0x80);
    s = Obj(2, {0x40, 0x00, 0x00, 0x02, 0x02, 0, 0, 0});
    EXPECT_EQ(s[0], 0x00);
    EXPECT_EQ(s[4], 0x80);
}

TEST_F(SimLightReg, ButtonLinkSetsTheModeOfItsOnOrOffByte)
{
    for (uint32_t id : {kSecond, kFirst}) {
        SCOPED_TRACE(id);
        d_.reset();
        Open(id);
        // On: automatic; off: low level.
        Link(0x04, 0x01, 0x03);
        Obj(2, {0x50, 0x00, 0x00, 0x02, 0x02, 0, 0, 0}); // off, manual
        ASSERT_EQ(Obj(2, {})[0], 0x00);
        Press(0x02); // upper button: on
        EXPECT_EQ(Obj(2, {})[0], 0x04);
        Press(0x01); // lower button: off
        EXPECT_EQ(Obj(2, {})[0], 0x01);
        Press(0x08);
        EXPECT_EQ(Obj(2, {})[0], 0x05);
        // Off: off. A link to another object leaves this one.
        Link(0x04, 0x01, 0x02);
        Press(0x04);
        EXPECT_EQ(Obj(2, {})[0], 0x00);
        Link(0x08, 0x01, 0x04);
        Press(0x02);
        EXPECT_EQ(Obj(2, {})[0], 0x00);
        // An action the simulation leaves alone: the special function 0x7A.
        Bytes m = d_->MemoryImage(7);
        m[7] = 0x04;
        m[8] = 0x7A;
        d_->SetMemory(7, m);
        Press(0x02);
        EXPECT_EQ(Obj(2, {})[0], 0x00);
    }
}

namespace {

// The devices' 24-bit float of three state bytes: the top three bytes of an IEEE single.
float Lux(const Bytes &s, size_t at)
{
    const uint32_t bits = uint32_t(s[at]) << 24 | uint32_t(s[at + 1]) << 16 | uint32_t(s[at + 2]) << 8;
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

TEST_F(SimLightReg, OwnLuminaireLightFollowsTheRegulatorsOutput)
{
    Open(kLab, FENDRAL_FIXTURES "/lightcalib_building.xml");
    // 100 lx of daylight and the luminaire at 80 %: 2.5 lx per half percent.
    Bytes s = Obj(1, {});
    ASSERT_EQ(s.size(), 14u);
    EXPECT_EQ(s[0], 0x70);
    for (size_t at : {1u, 5u, 8u, 11u})
        EXPECT_FLOAT_EQ(Lux(s, at), 100.0f + 2.5f * 160) << at;
    // The regulator dimmed through the levels the calibration assistant sends: the light follows.
    for (int level : {200, 100, 20, 0}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(Obj(2, {0x40, uint8_t(level), 0x00, 0x0D})[1], level);
        s = Obj(1, {});
        ASSERT_EQ(s.size(), 14u);
        EXPECT_FLOAT_EQ(Lux(s, 1), 100.0f + 2.5f * float(level));
        EXPECT_FLOAT_EQ(Lux(s, 8), 100.0f + 2.5f * float(level));
    }
    // The regulator switched off leaves the daylight; the disabled regulator's output adds nothing.
    Obj(2, {0x50, 0x00, 0x00, 0x02});
    EXPECT_FLOAT_EQ(Lux(Obj(1, {}), 1), 100.0f);
    // A light object without a luminaire keeps the light it was given.
    d_.reset();
    Open(kSecond);
    Obj(2, {0x40, 0xC8, 0x00, 0x0D});
    EXPECT_EQ(Obj(1, {}), (Bytes{0x10, 0x00, 0x00, 0x00, 0x00}));
}

// The special function 0x79 on a second-generation regulator: coupling and offset, the special
// mode and a configuration write of kind 2 with a plain value; a write the simulation cannot
// carry out (a sender value, a condition, a first-layout record) changes nothing.
TEST_F(SimLightReg, SpecialFunctionWritesTheRegulatorsConfiguration)
{
    Open(kSecond);
    auto special = [this](const Bytes &tail) {
        Bytes m = d_->MemoryImage(7);
        const Bytes head{0xBF, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x04, 0x79};
        std::copy(head.begin(), head.end(), m.begin());
        std::copy(tail.begin(), tail.end(), m.begin() + 9);
        d_->SetMemory(7, m);
    };
    ASSERT_EQ(d_->Object(2).config.at(14), 0x00);
    const size_t size = d_->Object(2).config.size();
    // Dimm time (index 0x0E) := 47, coupling disabled, offset enabled, special mode off.
    special({0xC0, 0x29, 0x0E, 47, 0x00, 0x02, 0x00});
    Press(0x01);
    EXPECT_EQ(d_->Object(2).config.at(14), 47);
    Bytes s = Obj(2, {});
    EXPECT_EQ(s[0], 0x00);
    EXPECT_EQ(s[11], 0x10);
    EXPECT_EQ(d_->Object(3).config.at(14), 0x00); // the other regulator was not named

    struct Case {
        const char *what;
        Bytes tail;
    } unchanged[] = {
        {"sender value", {0xC0, 0x20, 0x0E, 99, 0x00, 0x00, 0x34}},
        {"measured value", {0xC0, 0x20, 0x8E, 99, 0x00, 0x00, 0x00}},
        {"condition", {0xD2, 0x20, 0x0E, 99, 0x00, 0x00, 0x00}},
        {"first layout", {0xA0, 0x20, 0x0E, 99, 0x00, 0x00, 0x00}},
        {"kind 1", {0xC0, 0x10, 0x0E, 99, 0x00, 0x00, 0x00}},
        {"index beyond the configuration", {0xC0, 0x20, 0x3F, 99, 0x00, 0x00, 0x00}},
    };
    for (const Case &c : unchanged) {
        SCOPED_TRACE(c.what);
        special(c.tail);
        Press(0x02);
        EXPECT_EQ(d_->Object(2).config.at(14), 47);
        EXPECT_EQ(d_->Object(2).config.size(), size);
    }
    // Coupling enabled again and the special mode automatic.
    special({0xC0, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00});
    Press(0x02);
    s = Obj(2, {});
    EXPECT_EQ(s[11], 0x00);
    EXPECT_EQ(s[0], 0x04);
}

// The four-regulator sensor of its own fixture building: the light it measures is what the test
// sets, reported by the light object (measured and sensor 0, valid) and by every regulator in the
// devices' 24-bit float the program decodes; the DALI controller object keeps its own state.
TEST_F(SimLightReg, FourRegulatorSensorReportsTheLuxTheTestSets)
{
    Open(0x9E0030, FENDRAL_FIXTURES "/lightsensor4_building.xml");
    auto f24 = [](const Bytes &s, size_t at) {
        return s.size() < at + 3 ? -1.0 : Float24ToDouble(uint32_t((s[at] << 16) | (s[at + 1] << 8) | s[at + 2]));
    };
    Bytes light = Obj(1, {});
    ASSERT_EQ(light.size(), 14u);
    EXPECT_DOUBLE_EQ(f24(light, 1), 250.0);
    const Bytes dali = Obj(6, {});

    for (double lux : {1234.0, 0.75, 48000.0, 0.0}) {
        SCOPED_TRACE(lux);
        d_->SetLux(lux);
        light = Obj(1, {});
        ASSERT_EQ(light.size(), 14u);
        EXPECT_EQ(light[0] & 0x90, 0x10); // no fault, sensor 0 valid
        EXPECT_NEAR(f24(light, 1), lux, lux / 30000.0 + 1e-30);
        EXPECT_NEAR(f24(light, 5), lux, lux / 30000.0 + 1e-30);
        for (uint8_t reg = 2; reg <= 5; ++reg) {
            const Bytes s = Obj(reg, {});
            ASSERT_EQ(s.size(), 12u);
            EXPECT_NEAR(f24(s, 6), lux, lux / 30000.0 + 1e-30) << int(reg);
            EXPECT_EQ(s[0], 0x06) << int(reg); // the regulator's mode stays
        }
    }
    EXPECT_EQ(Obj(6, {}), dali);
    // The other sensor of the building is a device of its own.
    Open(0x9E0040, FENDRAL_FIXTURES "/lightsensor4_building.xml");
    EXPECT_DOUBLE_EQ(f24(Obj(1, {}), 1), 250.0);
}
