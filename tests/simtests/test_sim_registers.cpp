// The simulator's configuration registers as a raw client sees them on the pseudo-terminal.
#include "simtests/SimFixture.h"

using namespace simtest;

TEST_F(SimPty, ReadIsAcceptedThenReported)
{
    // Register 6 holds the firmware version (9 by default).
    EXPECT_EQ(Ask(":S06FA\r"), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), ":S0609F1\r");
}

TEST_F(SimPty, LowerCaseHexIsAccepted)
{
    sim_->SetReg(10, 0xAB);
    EXPECT_EQ(Ask(":S0af6\r"), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), Frame('S', "0AAB"));
}

TEST_F(SimPty, EveryWriteIsAnsweredWithAReportOfThatRegister)
{
    struct Case {
        const char *request; // payload: register, value
        const char *report;  // payload the transceiver reports back
        int reg;
        int held;
    } cases[] = {
        {"0454", "0454", 4, 0x54},  // sniffer mode T
        {"0005", "0005", 0, 0x05},  // an ordinary register takes the value
        {"1701", "1700", 23, 0x00}, // identity registers are fixed in the device
        {"0601", "0609", 6, 9},     // so is the firmware version
        {"1399", "1312", 19, 0x12}, // and the device ID
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Ask(Frame('S', c.request)), ":S.\r");
        EXPECT_EQ(client_.NextNonTick(), Frame('S', c.report));
        EXPECT_EQ(sim_->Reg(c.reg), c.held);
    }
}

TEST_F(SimPty, AllRegistersAtOnceOnlyFromFirmwareEight)
{
    sim_->SetReg(0, 0x11);
    sim_->SetReg(23, 0x80);
    sim_->SetFirmware(7);
    EXPECT_EQ(Ask(":SFF01\r"), ":S!\r");

    sim_->SetFirmware(8);
    EXPECT_EQ(Ask(":SFF01\r"), ":S.\r");
    const std::vector<uint8_t> report = PayloadOf(client_.NextFrame());
    ASSERT_EQ(report.size(), 25u);
    EXPECT_EQ(report[0], 0xFF);
    EXPECT_EQ(report[1 + 0], 0x11);
    EXPECT_EQ(report[1 + 6], 8);
    EXPECT_EQ(report[1 + 7], 0x40);
    EXPECT_EQ(report[1 + 19], 0x12);
    EXPECT_EQ(report[1 + 20], 0x34);
    EXPECT_EQ(report[1 + 21], 0x56);
    EXPECT_EQ(report[1 + 22], 4);
    EXPECT_EQ(report[1 + 23], 0x80);
}

TEST_F(SimPty, MalformedRequestsAreRejected)
{
    const char *requests[] = {
        ":S06FB\r",     // wrong checksum
        ":S0GF9\r",     // not hex
        ":S060F9\r",    // odd number of hex digits
        ":S18E8\r",     // register 24 does not exist
        ":SFF0100\r",   // FF cannot be written
        ":S010203FA\r", // three payload bytes
    };
    for (const char *r : requests) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Ask(r), ":S!\r");
        EXPECT_EQ(client_.NextFrame(60), ""); // and no report follows
    }
}

TEST_F(SimPty, FramesOfUnusedTypesAreSwitchedOffAndJunkIsSkipped)
{
    EXPECT_EQ(Ask(Frame('M', "01")), ":M?\r");
    EXPECT_EQ(Ask(Frame('}', "0102")), ":}?\r");
    // Rubbish, a cut-off frame and a filler character in front of a good frame.
    EXPECT_EQ(Ask(std::string("xx\r:S06") + "\x20" + ":S06FA\r"), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), ":S0609F1\r");
    // Answers of the program to the transceiver's own frames need no reply.
    EXPECT_EQ(Ask(":S.\r", 80), "");
}

TEST(SimIdentity, KindAndIdentityRegisters)
{
    sim::SimOptions o;
    o.pty = false;
    o.tcp = false;
    o.kind = sim::TransceiverKind::Ip;
    o.deviceId = 0xA1B2C3;
    o.idNum = 9;
    o.firmware = 4;
    sim::SimTransceiver s(o);
    EXPECT_EQ(s.Reg(7), 0x03);
    EXPECT_EQ(s.DeviceId(), 0xA1B2C3u);
    EXPECT_EQ(s.Reg(19), 0xA1);
    EXPECT_EQ(s.Reg(21), 0xC3);
    EXPECT_EQ(s.Reg(22), 9);
    EXPECT_EQ(s.MaxTelegramLength(), 45);
    s.SetKind(sim::TransceiverKind::Usb);
    s.SetFirmware(5);
    s.SetDeviceId(0x010203);
    EXPECT_EQ(s.Reg(7), 0x40);
    EXPECT_EQ(s.MaxTelegramLength(), 47);
    EXPECT_EQ(s.Reg(20), 0x02);
}
