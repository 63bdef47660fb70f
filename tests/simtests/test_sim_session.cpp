// The simulated session device alone: its answers to hand-built command telegrams.
#include "radio/RadioKeys.h"
#include "tests/sim/SimDeviceSession.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using sim::Bytes;

constexpr uint32_t kId = 0x0A1B2C;
constexpr uint8_t kCfgi = 0x21;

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

// A command telegram: type, CMDI, data; encrypted under pass when given.
Bytes Cmd(uint8_t type, uint16_t cmdi, const Bytes &data, const std::array<uint8_t, 6> *pass = nullptr,
          uint32_t id = kId)
{
    std::array<uint8_t, 64> t{};
    int L = 8 + int(data.size());
    t[1] = uint8_t(type | (pass ? 2 : 0));
    t[2] = kCfgi;
    t[3] = uint8_t(id >> 16);
    t[4] = uint8_t(id >> 8);
    t[5] = uint8_t(id);
    t[6] = 0xFF;
    t[7] = uint8_t(cmdi >> 8);
    t[8] = uint8_t(cmdi);
    std::copy(data.begin(), data.end(), t.begin() + 9);
    if (pass) {
        for (int i = L + 1; i <= 22; ++i)
            t[size_t(i)] = uint8_t(t[8] + (i - L));
        L = std::max(L, 22);
        EXPECT_TRUE(sim::SimSessionCrypt(true, t.data(), 7, L, kCfgi, kId, *pass));
    }
    t[0] = uint8_t(L);
    return Bytes(t.begin(), t.begin() + L + 1);
}

struct Answer {
    uint8_t type = 0, status = 0;
    uint16_t cmdi = 0;
    Bytes data;
};

Answer Read(const Bytes &r, const std::array<uint8_t, 6> *pass = nullptr)
{
    Answer a;
    if (r.size() < 9)
        return a;
    Bytes t = r;
    t.resize(64);
    if (r[1] & 2) {
        EXPECT_TRUE(pass && sim::SimSessionCrypt(false, t.data(), 7, r[0], kCfgi, kId, *pass));
    }
    a.type = t[1];
    a.status = t[6];
    a.cmdi = uint16_t((t[7] << 8) | t[8]);
    a.data.assign(t.begin() + 9, t.begin() + r[0] + 1);
    return a;
}

sim::DeviceSpec Spec(const std::string &password = {})
{
    sim::DeviceSpec s;
    s.id = kId;
    s.password = password;
    Bytes m(40);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = uint8_t(i);
    s.memories[1] = m;
    Bytes t(32, 0xFF);
    t[0] = 0x11;
    t[3] = 0x40; // locked record
    s.memories[7] = t;
    return s;
}

} // namespace

TEST(SimSession, CounterRulesAndRepeatedCommands)
{
    Keys keys;
    sim::SimSessionDevice d(Spec());
    // Nothing but a login without a session.
    EXPECT_EQ(Read(d.Handle(Cmd(0x90, 5, {2}))).status, 0xD0);
    const Answer login = Read(d.Handle(Cmd(0x90, 0, {0})));
    ASSERT_EQ(login.status, 0x00);
    EXPECT_EQ(login.type, 0x91);
    const uint16_t c = uint16_t(login.cmdi - 1);
    const Bytes first = d.Handle(Cmd(0x90, c, {2}));
    EXPECT_EQ(Read(first).status, 0x02);
    EXPECT_EQ(Read(first).cmdi, uint16_t(c + 1));
    const int executed = d.Executed();
    EXPECT_EQ(d.Handle(Cmd(0x90, c, {2})), first); // repeated: answered alike, not carried out
    EXPECT_EQ(d.Executed(), executed);
    EXPECT_EQ(Read(d.Handle(Cmd(0x90, uint16_t(c + 5), {2}))).status, 0xD0);
    EXPECT_EQ(Read(d.Handle(Cmd(0x90, uint16_t(c + 1), {1}))).status, 0x01);
    EXPECT_FALSE(d.LoggedIn());
}

TEST(SimSession, PasswordsEncryptionAndChange)
{
    Keys keys;
    sim::SimSessionDevice d(Spec("A1B2C3D4E5F6"));
    const std::array<uint8_t, 6> right{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}, wrong{1, 2, 3, 4, 5, 6},
        next{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    EXPECT_EQ(Read(d.Handle(Cmd(0x90, 0, {0}))).status, 0xD0);         // unencrypted
    EXPECT_EQ(Read(d.Handle(Cmd(0x90, 0, {0}, &wrong))).status, 0xD0); // wrong key
    const Answer login = Read(d.Handle(Cmd(0x90, 0, {0}, &right)), &right);
    ASSERT_EQ(login.status, 0x00);
    EXPECT_EQ(login.type, 0x93);
    Bytes change{4, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0};
    const Answer a = Read(d.Handle(Cmd(0x90, uint16_t(login.cmdi - 1), change, &right)), &right);
    EXPECT_EQ(a.status, 0x04);
    EXPECT_EQ(d.PasswordBytes(), Bytes(next.begin(), next.end()));
    EXPECT_EQ(Read(d.Handle(Cmd(0x90, 0, {0}, &next)), &next).status, 0x00);
}

TEST(SimSession, MemoriesAndRecords)
{
    Keys keys;
    sim::SimSessionDevice d(Spec());
    uint16_t c = uint16_t(Read(d.Handle(Cmd(0x90, 0, {0}))).cmdi - 1);
    auto mem = [&](const Bytes &data) { return Read(d.Handle(Cmd(0x98, c++, data))); };
    EXPECT_EQ(mem({0x01, 0, 0}).data, (Bytes{0x01, 0x00, 0x28 | 3, 0x00, 0x01, 0, 0}));
    const Answer seg = mem({0x41, 0x00, 0x20 | 3}); // 32 bytes from 32: cut at 40
    EXPECT_EQ(seg.data.size(), 3u + 8u);
    EXPECT_EQ(seg.data[3], 32);
    EXPECT_EQ(mem({0x41, 0x00, 0x28}).status, 0xA0);
    EXPECT_EQ(mem({0x02, 0, 0}).status, 0x8F);
    Bytes w{0xE1, 0x00, 0x08};
    for (int i = 0; i < 8; ++i)
        w.push_back(0xAA);
    EXPECT_EQ(mem(w).data, w);
    EXPECT_EQ(d.MemoryImage(1)[8], 0xAA);
    EXPECT_EQ(d.MemoryChange(1), 2);
    EXPECT_EQ(mem({0x87, 0x00, 0x00}).status, 0x8D);     // locked record
    EXPECT_EQ(mem({0x67, 0x00, 0x10 | 1}).status, 0x8F); // nothing used from 16 on
    const auto guard = RadioKeys().Bytes(TRadioKey::EraseGuard);
    EXPECT_EQ(mem({0xA7, 0, 0, uint8_t(guard[0] ^ 1), guard[1], 0, 0}).status, 0xB0);
    EXPECT_EQ(mem({0xA7, 0, 0, guard[0], guard[1], 0, 0}).status, 0x00);
    EXPECT_EQ(d.MemoryImage(7), Bytes(32, 0xFF));
}

TEST(SimSession, MultiObjectAnswerInChunks)
{
    Keys keys;
    sim::SimSessionDevice d(Spec());
    sim::SimObject o;
    o.config = {1, 2, 3};
    o.state = {9};
    d.SetObject(0, o);
    d.SetChunkSize(4);
    uint16_t c = uint16_t(Read(d.Handle(Cmd(0x90, 0, {0}))).cmdi - 1);
    const Answer a = Read(d.Handle(Cmd(0x94, c++, {0x80, 0x00, 0x80, 0x80, 0x85, 0x00})));
    // 80 01 09 | 80 83 01 02 03 | C5 8F = 10 bytes: 4 now, 6 to come.
    ASSERT_EQ(a.data.size(), 6u);
    EXPECT_EQ(a.status, 6);
    EXPECT_EQ(Bytes(a.data.begin() + 2, a.data.end()), (Bytes{0x80, 0x01, 0x09, 0x80}));
    const int sa = ((a.data[0] & 0x3F) << 8) | (a.data[1] & 0x80);
    const Answer b = Read(d.Handle(Cmd(0x94, c++, {uint8_t(0xC0 | (sa >> 8)), uint8_t((sa & 0x80) | 4)})));
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(Bytes(b.data.begin() + 2, b.data.end()), (Bytes{0x83, 0x01, 0x02, 0x03}));
    EXPECT_EQ(Read(d.Handle(Cmd(0x94, c++, {0xC0 | 0x3F, 0x08}))).status, 0x8F); // another session
}

// Scenes in the scene memory (4): the header's size byte per object (base byte 25 counts them),
// then row i holding every object's value of scene i; a scene write lands there, most significant
// byte first, and advances the memory's change counter; an object the header gives no scenes has
// none. The refusals a test sets: scene, priority and state commands of one object, and the
// device's joint commands, each answered with its error status and changing nothing.
TEST(SimSession, ScenesInTheSceneMemoryAndTheRefusalsATestSets)
{
    Keys keys;
    sim::DeviceSpec spec = Spec();
    spec.memories[0] = Bytes(32, 0);
    spec.memories[0][25] = 3;
    // Sizes 2, 0, 3: rows of five bytes.
    Bytes scenes{2, 0, 3};
    for (int i = 0; i < 16 * 5; ++i)
        scenes.push_back(uint8_t(i));
    scenes.resize(88, 0xFF);
    spec.memories[4] = scenes;
    sim::SimSessionDevice d(spec);
    sim::SimObject o;
    o.config = {1, 0x80};
    o.state = {0};
    o.priority = 4;
    for (int i = 0; i < 3; ++i)
        d.SetObject(i, o);
    uint16_t c = uint16_t(Read(d.Handle(Cmd(0x90, 0, {0}))).cmdi - 1);
    auto obj = [&](const Bytes &data) { return Read(d.Handle(Cmd(0x94, c++, data))); };

    EXPECT_EQ(obj({0x02, 0x41, 0x44}).data, (Bytes{0x02, 0x44, 0x44, 4 * 5 + 2, 4 * 5 + 3, 4 * 5 + 4}));
    EXPECT_EQ(obj({0x00, 0x41, 0x41}).data, (Bytes{0x00, 0x43, 0x41, 5, 6}));
    EXPECT_EQ(obj({0x01, 0x41, 0x41}).status, 0x8F);
    EXPECT_EQ(obj({0x02, 0x44, 0xE3, 0xA1, 0xA2, 0xA3}).data, (Bytes{0x02, 0x44, 0xE3, 0xA1, 0xA2, 0xA3}));
    Bytes want = scenes;
    want[3 + 3 * 5 + 2] = 0xA1;
    want[3 + 3 * 5 + 3] = 0xA2;
    want[3 + 3 * 5 + 4] = 0xA3;
    EXPECT_EQ(d.MemoryImage(4), want);
    EXPECT_EQ(d.MemoryChange(4), 2);

    sim::SimObject refusing = o;
    refusing.sceneRefusal = 0x8E;
    refusing.priorityRefusal = 0xB0;
    refusing.stateRefusal = 0xA0;
    d.SetObject(0, refusing);
    EXPECT_EQ(obj({0x00, 0x43, 0xE1, 1, 2}).status, 0x8E);
    EXPECT_EQ(obj({0x00, 0x41, 0x41}).status, 0x8E);
    EXPECT_EQ(obj({0x00, 0xF1, 9}).status, 0xB0);
    EXPECT_EQ(obj({0x00, 0xF0}).status, 0xB0);
    EXPECT_EQ(obj({0x00, 0x01, 0x07}).status, 0xA0);
    EXPECT_EQ(obj({0x00, 0x00}).data, (Bytes{0x00, 0x01, 0x00})); // the state read as ever
    EXPECT_EQ(d.MemoryImage(4), want);
    EXPECT_EQ(d.Object(0).priority, 4);
    EXPECT_EQ(d.Object(0).state, Bytes{0});
    EXPECT_EQ(obj({0x01, 0xF1, 9}).data, (Bytes{0x01, 0xF1, 9})); // the others as ever

    d.SetMultiRefusal(0xB0);
    EXPECT_EQ(obj({0x81, 0x01, 0x07, 0x82, 0x00}).status, 0xB0);
    EXPECT_EQ(d.Object(1).state, Bytes{0});
    d.SetMultiRefusal(0);
    EXPECT_EQ(obj({0x81, 0x01, 0x07}).status, 0);
    EXPECT_EQ(d.Object(1).state, Bytes{7});
}

// The two-channel transmitter and the analog sender of the senders' building answer reads and
// writes of their base and names memories as their images say; a write changes the image.
// A battery transmitter sleeps: a command it hears is never handled (nor answered); the same
// device without the battery answers it.
TEST(SimSession, ABatteryTransmitterSleepsThroughCommands)
{
    for (const bool battery : {false, true}) {
        SCOPED_TRACE(battery);
        sim::DeviceSpec s = Spec();
        s.battery = battery;
        sim::SimSessionDevice d(s);
        d.Heard(Cmd(0x90, 0, {0}), -50, sim::kTransceiverNode);
        d.Heard(Cmd(0x98, 1, {0x40, 0x00, 0x00}), -50, sim::kTransceiverNode);
        EXPECT_EQ(d.Commands(), battery ? 0 : 2);
        EXPECT_EQ(d.Logins(), battery ? 0 : 1);
    }
}

TEST(SimSession, SendersOfTheBuildingAnswerTheirMemories)
{
    sim::Building b;
    std::string error;
    ASSERT_TRUE(sim::LoadBuilding(FENDRAL_FIXTURES "/senders_building.xml", b, &error)) << error;
    const struct {
        uint32_t id;
        uint8_t ids, objects;
        const char *name;
    } cases[] = {{0x880020, 3, 3, "Door"}, {0x8C0030, 4, 4, "Meter"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = std::find_if(b.devices.begin(), b.devices.end(),
                                     [&](const sim::BuildingDevice &d) { return d.spec.id == c.id; });
        ASSERT_NE(it, b.devices.end());
        sim::SimSessionDevice d(it->spec);
        uint16_t n = uint16_t(Read(d.Handle(Cmd(0x90, 0, {0}, nullptr, c.id))).cmdi - 1);
        auto mem = [&](const Bytes &data) { return Read(d.Handle(Cmd(0x98, n++, data, nullptr, c.id))); };
        // Base memory: 32 bytes, counts in bytes 24-25.
        const Answer base = mem({0x40, 0x00, 0x18});
        ASSERT_EQ(base.status, 0x00);
        ASSERT_EQ(base.data.size(), 11u);
        EXPECT_EQ(base.data[3], c.ids);
        EXPECT_EQ(base.data[4], c.objects);
        // Names memory: the device's label, then a new one written and read back.
        const Answer label = mem({0x43, 0x00, 0x00});
        ASSERT_EQ(label.data.size(), 11u);
        EXPECT_EQ(std::string(label.data.begin() + 4, label.data.begin() + 4 + std::string(c.name).size()), c.name);
        const Bytes w{0xE3, 0x00, 0x00, 0x00, 'H', 'a', 'l', 'l', 0, 0, 0};
        EXPECT_EQ(mem(w).data, w);
        EXPECT_EQ(mem({0x43, 0x00, 0x00}).data, (Bytes{0x43, 0x00, 0x00, 0x00, 'H', 'a', 'l', 'l', 0, 0, 0}));
        EXPECT_EQ(d.MemoryImage(3)[1], 'H');
        EXPECT_EQ(d.MemoryImage(3).size(), size_t(32 * (c.objects + 1)));
    }
}

// The DALI driver behind a controller object: an addressing run in which the program names each
// address, then one in which the driver gives every gear a new address by itself.
TEST(SimSession, DaliAddressingRuns)
{
    Keys keys;
    sim::SimSessionDevice d(Spec());
    sim::SimObject o;
    o.config = {0x08, 0x80, 0x00, 0x00, 0xFF, 0xC0, 0x0F, 0x04, 0x00, 0x00};
    o.state = {0x0E, 0x00, 0x06, 0x1B, 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
    d.SetObject(4, o);
    d.SetDaliGear({{1, 0x300000, 0x0002, 0, 6, false}, {-1, 0x200000, 0, 0, 6, false}, {-1, 0x100000, 0, 0, 6, false}});
    uint16_t c = uint16_t(Read(d.Handle(Cmd(0x90, 0, {0}))).cmdi - 1);
    // The driver's reply after the two state bytes: search state, step, address byte.
    auto driver = [&](uint8_t code, uint8_t b1, uint8_t b2) {
        const Answer a = Read(d.Handle(Cmd(0x94, c++, {0x04, 0x04, 0xFE, code, b1, b2})));
        EXPECT_EQ(a.status, 0x00);
        return a.data.size() >= 7 ? Bytes(a.data.begin() + 4, a.data.begin() + 7) : Bytes{};
    };
    auto shortAddresses = [&] {
        std::vector<int> v;
        for (const sim::DaliGearSpec &g : d.DaliBus())
            v.push_back(g.shortAddr);
        return v;
    };

    // New gear only, the program names the addresses; no finish command (bit 6).
    EXPECT_EQ(driver(0x63, 0x46, 0xFF), (Bytes{0x63, 0, 0xFF}));
    EXPECT_EQ(driver(0x1F, 0, 0)[0], 0x78); // a gear without address selected
    EXPECT_EQ(driver(0x79, 0, 0x05), (Bytes{0x7B, 1, 0x05}));
    EXPECT_EQ(driver(0x56, 1, 0x05), (Bytes{0x57, 1, 0x05})); // stopped for the groups' read
    EXPECT_EQ(driver(0x70, 2, 0x05)[0], 0x78);
    EXPECT_EQ(driver(0x79, 1, 0x07), (Bytes{0x7B, 2, 0x07}));
    EXPECT_EQ(driver(0x56, 2, 0x07)[0], 0x57);
    EXPECT_EQ(driver(0x70, 3, 0x07)[0], 0x7F);                // the run is over
    EXPECT_EQ(shortAddresses(), (std::vector<int>{1, 3, 2})); // the lower random address first

    // Everything anew, the driver chooses: lowest random address first, lowest free address.
    // Configuration bit 3 set: the program reads the groups at 0xFB, 0x56 goes straight on.
    EXPECT_EQ(driver(0x63, 0x1F, 0x00)[0], 0x63);
    EXPECT_EQ(driver(0x1F, 0, 0), (Bytes{0x7B, 1, 0x01}));
    EXPECT_EQ(driver(0x56, 1, 0x01), (Bytes{0x7B, 2, 0x03}));
    EXPECT_EQ(driver(0x56, 2, 0x03), (Bytes{0x7B, 3, 0x05}));
    EXPECT_EQ(driver(0x56, 3, 0x05)[0], 0x7C); // over, waiting for the finish command
    EXPECT_EQ(driver(0x7E, 0, 0)[0], 0x7F);
    EXPECT_EQ(shortAddresses(), (std::vector<int>{2, 1, 0}));
}
