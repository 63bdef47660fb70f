// The simulated radio devices alone: the building file and the bytes of a device's own
// telegrams, checked against the wire layout.
#include "tests/sim/SimDevice.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using sim::Bytes;

// Loads a good building file first and spot-checks its values, then writes one broken text after
// another to a temporary file and expects the same loader to refuse each with a fitting message.
TEST(SimDevices, BuildingFileIsReadAndBrokenOnesAreRefusedWithTheLine)
{
    sim::Building b;
    std::string error;
    ASSERT_TRUE(sim::LoadBuilding(FENDRAL_FIXTURES "/../sim/building.xml", b, &error)) << error;
    // An ASSERT, because the checks below index devices up to 5 and would read past the end of a
    // shorter list. The memories are fetched with at(), which throws if the memory is absent.
    ASSERT_EQ(b.devices.size(), 6u);
    EXPECT_EQ(b.devices[1].spec.id, 0x222D3Eu);
    EXPECT_EQ(b.devices[1].spec.password, "CD5FA769B9DB");
    EXPECT_EQ(b.devices[0].spec.memories.at(3).size(), 96u);
    EXPECT_EQ(b.devices[1].spec.memories.at(0).size(), 32u);
    EXPECT_EQ(b.devices[1].spec.memories.at(1), (Bytes{0x48, 0x61, 0x6C, 0x6C}));
    EXPECT_EQ(b.devices[2].rssi, 0);
    // The wall button: a battery transmitter whose base memory gives one ID and one channel.
    EXPECT_FALSE(b.devices[0].spec.battery);
    EXPECT_TRUE(b.devices[3].spec.battery);
    // The size is asserted before bytes 24 and 25 are read by plain index.
    ASSERT_EQ(b.devices[3].spec.memories.at(0).size(), 32u);
    EXPECT_EQ(b.devices[3].spec.memories.at(0)[24], 1);
    EXPECT_EQ(b.devices[3].spec.memories.at(0)[25], 1);
    // The IP gateway: four IDs and four channels, no battery.
    EXPECT_EQ(b.devices[4].spec.id, 0xE00040u);
    EXPECT_FALSE(b.devices[4].spec.battery);
    EXPECT_EQ(b.devices[4].spec.memories.at(0)[24], 4);
    // The single-board gateway: three IDs and three channels.
    EXPECT_EQ(b.devices[5].spec.id, 0x140020u);
    EXPECT_EQ(b.devices[5].spec.memories.at(0)[24], 3);
    EXPECT_EQ(b.devices[5].spec.memories.at(0)[25], 3);
    ASSERT_EQ(b.links.size(), 1u);
    EXPECT_EQ(b.links[0].rssi, -71);

    // The reason is only a fragment that the error must contain, so the wording around it may
    // change without breaking the test.
    struct Case {
        const char *text;
        const char *reason;
    };
    // Most cases spoil a single detail of an otherwise plausible file, so the refusal can be tied
    // to it. The second password has the 12 characters of a good one but ends in G, which is no
    // hex digit. State '0' is half a byte. Script '500' lacks the part after the colon, '0:0001'
    // has a time of 0 and '500:0G' has bad hex. The first case also pins the line number; the
    // last, an unclosed element, asks only that a line is named.
    const Case cases[] = {
        {"<building><device id='12'/></building>", "line 1: device id"},
        {"<building><device id='0A1B2C' rssi='-200'/></building>", "rssi"},
        {"<building><device id='0A1B2C' password='Kitchen1'/></building>", "password"},
        {"<building><device id='0A1B2C' password='4B697463686G'/></building>", "password"},
        {"<building><device id='0A1B2C' battery='maybe'/></building>", "battery"},
        {"<building><device id='0A1B2C'/><device id='0A1B2C'/></building>", "twice"},
        {"<building><device id='0A1B2C'><memory id='10'>00</memory></device></building>", "memory id"},
        {"<building><device id='0A1B2C'><memory id='0'>0G</memory></device></building>", "hex"},
        {"<building><memory id='0'>00</memory></building>", "outside a device"},
        {"<building><object index='0' config='01'/></building>", "outside a device"},
        {"<building><device id='0A1B2C'><object index='64' config='01'/></device></building>", "object index"},
        {"<building><device id='0A1B2C'><object index='1' config='01'/><object index='1' config='01'/></device>"
         "</building>",
         "object index"},
        {"<building><device id='0A1B2C'><object index='0' config=''/></device></building>", "object config"},
        {"<building><device id='0A1B2C'><object index='0' config='01' state='0'/></device></building>",
         "object config"},
        {"<building><device id='0A1B2C'><object index='0' config='01' priority='256'/></device></building>",
         "priority"},
        {"<building><device id='0A1B2C'><object index='0' config='41' state='00' script='500'/></device></building>",
         "script"},
        {"<building><device id='0A1B2C'><object index='0' config='41' state='00' script='0:0001'/></device>"
         "</building>",
         "script"},
        {"<building><device id='0A1B2C'><object index='0' config='41' state='00' script='500:0G'/></device>"
         "</building>",
         "script"},
        {"<building><device id='0A1B2C'><object index='1' config='53' state='00' luminaire='-1'/></device>"
         "</building>",
         "luminaire"},
        {"<building><link a='0A1B2C' b='transceiver'/></building>", "link"},
        {"<building><room/></building>", "unknown element"},
        {"<devices/>", "root element"},
        {"<building><device id='0A1B2C'>", "line"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = dir.filePath("b.xml");
        QFile f(path);
        // Each case reuses the same path, so Truncate is needed to keep the tail of a longer
        // earlier text from staying behind a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the buffered text to disk before the loader opens the file by its path.
        f.close();
        // Otherwise a message left by the previous case could satisfy the search below although
        // the loader reported nothing.
        error.clear();
        EXPECT_FALSE(sim::LoadBuilding(path.toStdString(), b, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // For a file that does not exist only the refusal counts; the message is not checked.
    EXPECT_FALSE(sim::LoadBuilding(dir.filePath("missing.xml").toStdString(), b, &error));
}

TEST(SimDevices, BuildingObjectsCarryConfigurationStateAndPriority)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("objects.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two objects complement each other: 0 has a state and a priority but no script, 3 has a
    // script, an empty state and no priority. So both the given and the absent form of each
    // optional value are covered.
    f.write("<building><device id='2A0001'><object index='0' config='0180' state='01' priority='7'/>"
            "<object index='3' config='41DC' state='' script='700:00000100 300:18010100'/></device></building>");
    f.close();
    sim::Building b;
    std::string error;
    ASSERT_TRUE(sim::LoadBuilding(path.toStdString(), b, &error)) << error;
    ASSERT_EQ(b.devices.size(), 1u);
    const auto &objects = b.devices[0].objects;
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects.at(0).config, (Bytes{0x01, 0x80}));
    EXPECT_EQ(objects.at(0).state, (Bytes{0x01}));
    EXPECT_EQ(objects.at(0).priority, 7);
    EXPECT_EQ(objects.at(3).config, (Bytes{0x41, 0xDC}));
    // An empty state is accepted here, whereas the previous test expects an empty config to be
    // refused.
    EXPECT_TRUE(objects.at(3).state.empty());
    // -1 stands for a priority that the file does not give.
    EXPECT_EQ(objects.at(3).priority, -1);
    // A scripted input: the states it runs through with their times.
    ASSERT_EQ(objects.at(3).script.size(), 2u);
    // Steps keep the order in which they are written, not that of their times: 700 stays ahead of
    // 300.
    EXPECT_EQ(objects.at(3).script[0], (std::pair<int, Bytes>{700, Bytes{0x00, 0x00, 0x01, 0x00}}));
    EXPECT_EQ(objects.at(3).script[1], (std::pair<int, Bytes>{300, Bytes{0x18, 0x01, 0x01, 0x00}}));
    EXPECT_TRUE(objects.at(0).script.empty());
}

// One telegram object is changed step by step, so each expectation depends on the settings left by
// the steps above it. Moving or removing a step changes what the later ones check.
TEST(SimDevices, OwnTelegramsFollowTheWireLayout)
{
    sim::OwnTelegram t;
    t.msgType = 3;
    t.data = {0x01, 0xAA};
    t.identify = true;
    // No security: L, type with the counter's low bits, flags, ID, state, data.
    EXPECT_EQ(sim::BuildOwnTelegram(0x0A1B2C, t, 0x0105), (Bytes{7, 0x53, 0x80, 0x0A, 0x1B, 0x2C, 0x01, 0xAA}));
    // Counter security with two retransmission bytes: the check byte (CntH) at the end, the
    // retransmission bytes behind byte 2.
    t.identify = false;
    t.security = 1;
    t.retr = {0x11, 0x22};
    // Two retransmission bytes and one check byte raise the length from 7 to 10. The final 0x01 is
    // the high byte of counter 0x0105.
    EXPECT_EQ(sim::BuildOwnTelegram(0x0A1B2C, t, 0x0105),
              (Bytes{10, 0x53, 0x12, 0x11, 0x22, 0x0A, 0x1B, 0x2C, 0x01, 0xAA, 0x01}));
    // A zero CntH travels as 1.
    t.retr.clear();
    // Counter 0x0007 has a high byte of 0, yet the last byte must be 1.
    EXPECT_EQ(sim::BuildOwnTelegram(0x0A1B2C, t, 0x0007).back(), 1);
    // Lengths outside 6-24 and unknown modes give nothing.
    t.security = 0;
    // Security returns to 0 first, because a check byte would lift the empty telegram to the
    // permitted 6. Without it, type, flags and three ID bytes make only 5.
    t.data.clear();
    EXPECT_TRUE(sim::BuildOwnTelegram(0x0A1B2C, t, 1).empty());
    // 20 data bytes on top of those 5 give 25, one above the limit.
    t.data.assign(20, 0);
    EXPECT_TRUE(sim::BuildOwnTelegram(0x0A1B2C, t, 1).empty());
    // 19 data bytes give exactly 24, the longest allowed; with the length byte itself the result
    // has 25 bytes.
    t.data.assign(19, 0);
    EXPECT_EQ(sim::BuildOwnTelegram(0x0A1B2C, t, 1).size(), 25u);
    t.security = 4;
    EXPECT_TRUE(sim::BuildOwnTelegram(0x0A1B2C, t, 1).empty());
}
