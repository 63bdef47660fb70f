// The simulated data transceiver of the fixture building alone: its DATA object's answers to
// hand-built object commands, over variables defined in its configuration memory.
#include "radio/RadioKeys.h"
#include "tests/sim/SimDeviceSession.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using sim::Bytes;

constexpr uint32_t kId = 0xAE0010;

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

// An unencrypted command telegram of the device: type, CMDI, data.
Bytes Cmd(uint8_t type, uint16_t cmdi, const Bytes &data)
{
    Bytes t{uint8_t(8 + data.size()), type,         0x21, uint8_t(kId >> 16), uint8_t(kId >> 8), uint8_t(kId), 0xFF,
            uint8_t(cmdi >> 8),       uint8_t(cmdi)};
    t.insert(t.end(), data.begin(), data.end());
    return t;
}

// The status and data of an answer.
std::pair<uint8_t, Bytes> Read(const Bytes &r)
{
    if (r.size() < 9)
        return {0xFF, {}};
    return {r[6], Bytes(r.begin() + 9, r.begin() + r[0] + 1)};
}

class SimDataTrx : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::Building b;
        std::string error;
        ASSERT_TRUE(sim::LoadBuilding(FENDRAL_FIXTURES "/datatrx_building.xml", b, &error)) << error;
        ASSERT_EQ(b.devices.size(), 1u);
        d_ = std::make_unique<sim::SimSessionDevice>(b.devices[0].spec);
        for (const auto &[index, o] : b.devices[0].objects) {
            sim::SimObject obj;
            obj.config = o.config;
            obj.state = o.state;
            d_->SetObject(index, obj);
        }
        // Two variables after the fixture's records: 1 INT32 "Temp" with the initial value -5,
        // 2 a 3-byte string "Txt"; the end record moves behind them.
        Bytes m = d_->MemoryImage(1);
        ASSERT_EQ(m[26], 0x04);
        const Bytes vars{0x0B, 0x36, 0x9E, 0xFF, 0xFF, 0xFF, 0xFB, 'T',  'e',  'm', 'p',
                         0x06, 0x32, 0x03, 'T',  'x',  't',  0x04, 0x71, 0x34, 0x12};
        std::copy(vars.begin(), vars.end(), m.begin() + 26);
        d_->SetMemory(1, m);
        const Bytes login = d_->Handle(Cmd(0x90, 0, {0}));
        ASSERT_GE(login.size(), 9u);
        cmdi_ = uint16_t(((login[7] << 8) | login[8]) - 1);
    }
    // A state command to an object: the state (or second state) it answers.
    Bytes Obj(uint8_t index, const Bytes &cmd)
    {
        Bytes data{index, uint8_t(cmd.size())};
        data.insert(data.end(), cmd.begin(), cmd.end());
        const auto [status, answer] = Read(d_->Handle(Cmd(0x94, cmdi_++, data)));
        EXPECT_EQ(status, 0x00);
        return answer.size() >= 2 ? Bytes(answer.begin() + 2, answer.end()) : Bytes{};
    }
    Bytes Data(const Bytes &cmd) { return Obj(0, cmd); }

    Keys keys_;
    std::unique_ptr<sim::SimSessionDevice> d_;
    uint16_t cmdi_ = 0;
};

TEST_F(SimDataTrx, VariablesAreReadAndWrittenByTheirRecordsTypes)
{
    // Before any write: the record's initial value; the second state has bit 7 of byte 0 set.
    Bytes r = Data({0xFE, 0x01});
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0] & 0x80, 0x80);
    EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 3), (Bytes{0x01, 30}));
    EXPECT_EQ(Bytes(r.begin() + 5, r.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFB}));

    const struct {
        const char *what;
        Bytes cmd;
        uint8_t validity; // state byte 0 bits 5-4 after it
    } writes[] = {
        {"INT32 1234", {0x1E, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x04, 0xD2}, 1},
        {"AB into the 3-byte string", {0x02, 0x00, 0xFF, 0xFF, 0xFF, 0x02, 'A', 'B'}, 1},
        {"UINT32 type to the INT32 variable", {0x1C, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x07}, 2},
        {"four bytes into the 3-byte string", {0x04, 0x00, 0xFF, 0xFF, 0xFF, 0x02, 'a', 'b', 'c', 'd'}, 2},
        {"undefined variable 5", {0x1E, 0x00, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00, 0x01}, 2},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.what);
        const Bytes state = Data(w.cmd);
        ASSERT_EQ(state.size(), 12u);
        EXPECT_EQ((state[0] >> 4) & 3, w.validity);
    }
    // The refused writes changed nothing.
    EXPECT_EQ(d_->DataVariable(1), (Bytes{0x00, 0x00, 0x04, 0xD2}));
    EXPECT_EQ(d_->DataVariable(2), (Bytes{'A', 'B', 0x00}));
    r = Data({0xFE, 0x02});
    EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 3), (Bytes{0x02, 0x03}));
    EXPECT_EQ(Bytes(r.begin() + 5, r.end()), (Bytes{'A', 'B', 0x00}));
    // An undefined variable answers without type and value.
    r = Data({0xFE, 0x09});
    EXPECT_EQ(Bytes(r.begin() + 1, r.end()), (Bytes{0x09, 0x00, 0x00, 0x00}));
}

TEST_F(SimDataTrx, SentFramesReachTheLineLogAndTheState)
{
    ASSERT_EQ(Data({0x1E, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x04, 0xD2}).size(), 12u);
    // Message 1 by its configuration: 02 "VAL=" variable 1 in decimal 03.
    Bytes state = Data({0x20, 0x01, 0xFF, 0xFF, 0xFF});
    const Bytes msg{0x02, 'V', 'A', 'L', '=', '1', '2', '3', '4', 0x03};
    ASSERT_EQ(d_->LineLog(), (std::vector<Bytes>{msg}));
    EXPECT_EQ(state[3], 1);                                // last sent message
    EXPECT_LT(state[5], 255);                              // sent just now
    EXPECT_EQ(Bytes(state.begin() + 7, state.begin() + 9), // bytes sent, least significant first
              (Bytes{0x0A, 0x00}));
    // A message without a record is not sent.
    Data({0x20, 0x07, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(d_->LineLog().size(), 1u);
    // Direct frames: data of the newer firmware, the same with macros, and the older form.
    Data({0xA3, 0x40, 0x64, 0x00, 0x05, 0x00, 0x01, 0x02, 0x03});
    Data({0xA6, 0x40, 0x64, 0x00, 0x05, 0x40, '<', '%', '5', ':', '1', 'd'});
    Data({0xA2, 0x40, 0x64, 0x00, 0x05, 0x00, '%', 'd'});
    Data({0x82, 0x0D, 0x0A});
    const std::vector<Bytes> line = d_->LineLog();
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line[1], (Bytes{0x01, 0x02, 0x03}));
    EXPECT_EQ(line[2], (Bytes{'<', ' ', '1', '2', '3', '4'}));
    EXPECT_EQ(line[3], (Bytes{'%', 'd'})); // without macros: as it stands
    EXPECT_EQ(line[4], (Bytes{0x0D, 0x0A}));
    state = Data({});
    EXPECT_EQ(Bytes(state.begin() + 7, state.begin() + 9), (Bytes{10 + 3 + 6 + 2 + 2, 0x00}));
    // Reset of the counters.
    state = Data({0xA0, 0x0C, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(Bytes(state.begin() + 7, state.begin() + 11), (Bytes{0, 0, 0, 0}));
}

TEST_F(SimDataTrx, RelaysSwitchOnAndOff)
{
    EXPECT_EQ(Obj(4, {})[0] & 1, 1);
    EXPECT_EQ(Obj(4, {0x0F})[0] & 1, 0);
    EXPECT_EQ(Obj(5, {0x1F})[0] & 1, 1);
    EXPECT_EQ(d_->Object(5).state[0] & 1, 1);
}

} // namespace
