// The communication kernel: driver choice and refusals, identity out of the registers,
// the setup dialog's string, and a whole open-exchange-close over an in-memory line with the
// real worker thread.
#include "link/CommunicationKernel.h"
#include "unit/link_rig.h"
#include "LogCapture.h"
#include "tests/support/DriverClockScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Puts the kernel's registers into a known state without a link. The buffer is set up afresh
// first, so a register missing from the map does not keep its value from an earlier call on the
// same kernel; it reads as REG_UNKNOWN.
void SetRegs(TRF868ComKernel &k, const std::map<int, int> &regs)
{
    std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
    TRF868ComDrv::DrvDataInitSetBuff(&k.Data(), 0);
    for (auto [r, v] : regs)
        k.Data().Reg(r) = v;
}

} // namespace

TEST(LinkKernel, RefusedSetupStringsReportAnErrorAndStartNothing)
{
    struct Case {
        QString setup;
        int32_t result;
        int32_t reportedErr;
    };
    // Open's own result tells the refusals apart (-2, 0, -4), while the status event carries
    // ERR_SETUP for all of them. The row that fails at opening the port must stay last, because
    // the Close after the loop expects its ERR_CREATE.
    const Case cases[] = {
        {"COM 0", -2, ERR_SETUP},
        {"XYZ 1", 0, ERR_SETUP},
        {"TCP gw:9500", -2, ERR_SETUP},
        {"TCP 192.168.1.20/0", -4, ERR_SETUP},
        // valid, but the port cannot be opened: the link was not started
        {"COM /dev/fendral-no-such-port", ERR_CREATE, ERR_CREATE},
    };
    TRF868ComKernel k;
    QList<std::pair<int, int>> events;
    k.OnStatus = [&](TRF868ComKernel *, TDRVSTATE s, int32_t e) { events << std::make_pair(int(s), e); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup.toStdString());
        events.clear();
        k.SetSetupString(c.setup);
        EXPECT_EQ(k.Open(false), c.result);
        EXPECT_FALSE(k.Opened());
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.last(), std::make_pair(int(LINK_ERROR), c.reportedErr));
        // The same state and error must not be reported twice in a row.
        for (int i = 1; i < events.size(); ++i)
            EXPECT_NE(events[i], events[i - 1]);
    }
    // The failed link is still held: closing it gives its error and lets the driver go.
    EXPECT_EQ(k.Close(), ERR_CREATE);
    EXPECT_EQ(k.Close(), ERR_NOTHING_TO_CLOSE);
}

TEST(LinkKernel, PacketCallsRefuseBadFrameTypes)
{
    TRF868ComKernel k;
    // The old content shows that a refused call empties the buffer instead of leaving a stale
    // telegram in it.
    QByteArray msg("old");
    uint32_t t = 7;
    EXPECT_EQ(k.GetPacket(0, msg, t), -3);
    EXPECT_TRUE(msg.isEmpty());
    msg = "old";
    EXPECT_EQ(k.GetPacket(8, msg, t), -3);
    EXPECT_TRUE(msg.isEmpty());
    // The frame type is valid here, so the -1 comes from the closed link and differs from the -3
    // for a bad type.
    EXPECT_EQ(k.SendPacket(FT_RADIO, "0102", 0, 50), -1); // not opened
    EXPECT_EQ(k.DebugCmd(10, 5), 1);
    EXPECT_TRUE(k.Data().DisableControlFrame);
    EXPECT_EQ(k.DebugCmd(11, 5), 1);
    EXPECT_FALSE(k.Data().DisableControlFrame);
    EXPECT_EQ(k.DebugCmd(3, 5), 5);
}

TEST(LinkKernel, RegisterAccessIsBoundedOnBothSides)
{
    TRF868ComKernel k;
    SetRegs(k, {{0, 0x11}, {23, 0x22}});
    {
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        k.Data().Reg(REG_ALL) = 25;
    }
    struct Case {
        int addr;
        int32_t value;
    };
    // Addresses -1 to 23 are readable, and -1 stands for REG_ALL. A refusal also returns -1, which
    // is why REG_ALL was given 25: the two outcomes cannot be confused.
    for (const Case c : {Case{-2, -1}, Case{-100, -1}, Case{24, -1}, Case{-1, 25}, Case{0, 0x11}, Case{23, 0x22},
                         Case{5, REG_UNKNOWN}})
        EXPECT_EQ(k.GetCfgByte(c.addr), c.value) << c.addr;
    EXPECT_EQ(k.SetCfgByte(-2, 1, false), -1);
    EXPECT_EQ(k.SetCfgByte(24, 1, false), -1);
    // An accepted write is looked for in RegRq, the requested value, not in Reg, since no driver
    // runs here to carry it out.
    EXPECT_EQ(k.SetCfgByte(4, 0x55, false), 1);
    EXPECT_EQ(k.Data().RegRq(4), 0x55);
}

TEST(LinkKernel, IdentityComesFromTheRegisters)
{
    struct Case {
        const char *name;
        std::map<int, int> regs;
        int32_t id;
        QString hwName;
        int32_t cfgi;
        int32_t msgMax;
    };
    // The ID is built from registers 19, 20 and 21, highest byte first: 0x12, 0x34, 0x56 give
    // 0x123456, and without them it is -1. The row with 0x80 in register 20 must give 0x128001, so
    // that byte may not be sign-extended. Register 6 sets the longest telegram: 5 and 9 give 47, 4
    // or an unset register gives 45.
    const Case cases[] = {
        {"USB transceiver",
         {{6, 9}, {7, 0x40}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 4}, {23, 0}},
         0x123456,
         "K5 TR USB",
         0x15,
         47},
        {"USB with ID bit 15",
         {{6, 4}, {7, 0x40}, {19, 0x12}, {20, 0x80}, {21, 0x01}, {22, 1}},
         0x128001,
         "5714-61350",
         0x01,
         45},
        {"USB variant",
         {{6, 9}, {7, 0x41}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 17}, {23, 0x80}},
         0x123456,
         "K** TR USB",
         0x56 >> 5,
         47},
        {"USB without ID", {{6, 5}, {7, 0x40}}, -1, "USB RF Device", -1, 47},
        {"board", {{6, 9}, {7, 0x00}, {19, 0x12}, {20, 0x34}, {21, 0x00}, {22, 4}}, 0x123400, "K5 TR PCB", 255, 47},
        {"IP transceiver",
         {{6, 9}, {7, 0x03}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 9}},
         0x123456,
         "K5 TR IP",
         0x05,
         47},
        {"gateway board", {{7, 0x80}}, -1, "GJ417", -1, 45},
        {"other", {{7, 0xC0}}, -1, "Special RF device", -1, 45},
        {"nothing known", {}, -1, "?", -1, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own kernel, because the longest-telegram value is remembered. On a
        // shared one the gateway row, which has no register 6, would still read 47 from the row
        // before it instead of 45.
        TRF868ComKernel k;
        SetRegs(k, c.regs);
        EXPECT_EQ(k.GetDeviceID(), c.id);
        EXPECT_EQ(k.GetPcbHwName(), c.hwName);
        EXPECT_EQ(k.GetDefaultCFGI(), c.cfgi);
        EXPECT_EQ(k.GetMsgMaxLen(), c.msgMax);
        EXPECT_EQ(k.GetActiveTCPdevID(), -1);
    }
    // Firmware becoming unknown keeps the last longest-telegram value.
    TRF868ComKernel k;
    SetRegs(k, {{6, 9}});
    EXPECT_EQ(k.GetMsgMaxLen(), 47);
    SetRegs(k, {});
    EXPECT_EQ(k.GetMsgMaxLen(), 47);
}

TEST(LinkKernel, SetupTurnsTheDialogIntoASetupString)
{
    TRF868ComKernel k;
    k.SetSetupString("COM 3");
    k.DrvSetupHistory = {"TCP 10.0.0.5:9600", "COM 3", "COM 4"};
    // A negative identifier means automatic: the dialog is shown 7 with the automatic box ticked,
    // and the caller's -7 stays as it was on cancel.
    int32_t cfgi = -7;
    TComSetupChoice seen;
    EXPECT_EQ(k.Setup(cfgi,
                      [&](TComSetupChoice &c) {
                          seen = c;
                          return false;
                      }),
              2);
    // The current setup string moves to the front of the history and is not listed twice; the
    // others keep their order.
    EXPECT_EQ(seen.History, (QStringList{"COM 3", "TCP 10.0.0.5:9600", "COM 4"}));
    EXPECT_EQ(seen.CFGI, 7);
    EXPECT_TRUE(seen.AutoCFGI);
    EXPECT_EQ(cfgi, -7); // cancel changes nothing

    struct Case {
        TComSetupChoice choice;
        QString setup;
    };
    auto local = [](QString port) {
        TComSetupChoice c;
        c.Interface = 1;
        c.PortField = port;
        c.CFGI = 5;
        return c;
    };
    TComSetupChoice remote;
    remote.Interface = 2;
    remote.Address = "10.0.0.5";
    remote.TcpPort = "9600";
    remote.Note = "Lab";
    remote.CFGI = 9;
    // Only the port part of the field is used, so "COM 12 - K5 TR USB" becomes "COM 12". A field
    // that names no port gives an empty setup string, and a remote note follows the address after
    // a comma.
    const Case cases[] = {
        {local("COM 12 - K5 TR USB"), "COM 12"},
        {local("COM 7 - ?"), "COM 7"},
        {local("COM /dev/ttyUSB0 - K5 TR USB"), "COM /dev/ttyUSB0"},
        {local("COM ??"), ""},
        {remote, "TCP 10.0.0.5:9600,Lab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup.toStdString());
        k.SetSetupString("COM 3");
        cfgi = 1;
        EXPECT_EQ(k.Setup(cfgi,
                          [&](TComSetupChoice &ch) {
                              ch = c.choice;
                              return true;
                          }),
                  1);
        EXPECT_EQ(k.GetSetupString(), c.setup);
        EXPECT_EQ(cfgi, c.choice.CFGI);
    }
    // An identifier out of range becomes a random one, negative with the automatic box ticked.
    TComSetupChoice outOfRange = local("COM 3");
    outOfRange.CFGI = 0;
    outOfRange.AutoCFGI = true;
    EXPECT_EQ(k.Setup(cfgi,
                      [&](TComSetupChoice &ch) {
                          ch = outOfRange;
                          return true;
                      }),
              1);
    // The identifier is random, so only its range can be checked: -254 to -1.
    EXPECT_LE(cfgi, -1);
    EXPECT_GE(cfgi, -254);
    EXPECT_EQ(k.GetPort(), 3);
    k.SetSetupString("TCP 10.0.0.5");
    EXPECT_EQ(k.GetPort(), -1);
}

TEST(LinkKernel, OpensExchangesAndClosesWithoutBlocking)
{
    TDriverClockScope driverClock; // outlives the kernel: its end waits on the clock
    TRF868ComKernel k;
    // The test and the link made by the factory share this line. The driver's worker thread uses
    // it too, so its buffers are touched only under its mutex.
    auto line = std::make_shared<TMemLine>();
    // The factory has to be in place before the link is opened. The cast is unchecked and relies
    // on DriverAccess(1, 0) giving the serial driver.
    auto *serial = static_cast<TRF868ComDrvSerial *>(k.DriverAccess(1, 0));
    serial->PortFactory = [line](const QString &, int) -> std::unique_ptr<TByteLink> {
        return std::make_unique<TMemLink>(line);
    };
    k.SetSetupString("COM /dev/fake");
    k.GoSnifferMode = true;
    QList<int> states;
    k.OnStatus = [&](TRF868ComKernel *, TDRVSTATE s, int32_t) { states << int(s); };
    bool linkOpen = false;
    int32_t transceiverID = -1;
    k.OnTransceiverState = [&](TRF868ComKernel *, bool open, int32_t id) {
        linkOpen = open;
        transceiverID = id;
    };
    QList<QByteArray> received;
    k.OnReceipt = [&](TRF868ComKernel *, int ft, const QByteArray &f, uint32_t) {
        if (ft == FT_RADIO)
            received << f;
    };

    // The simulated transceiver's registers: reads are answered from this map and writes change
    // it.
    std::map<int, int> regs = {{6, 9}, {7, 0x40}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 4}, {23, 0}};
    QList<QByteArray> radio;
    // Plays the transceiver: takes all the driver has written, acknowledges radio frames and
    // answers register frames. The lock is held only for the swap and the final append, not while
    // the replies are built.
    auto answer = [&] {
        QByteArray w;
        {
            std::lock_guard<std::mutex> g(line->m);
            w.swap(line->fromDriver);
        }
        QByteArray reply;
        for (const QByteArray &f : Frames(w)) {
            if (f.startsWith(":*") && f.size() > 4) {
                radio << f;
                reply += ":*.\r";
                continue;
            }
            if (!f.startsWith(":S") || f.size() < 6)
                continue;
            // Drops the leading ":S" and the two closing characters. Two digits left are a read;
            // four are a write, so "0454" stores 0x54, the letter T, in register 4. The write is
            // done before the reply is built, so the reply carries the new value.
            const QByteArray p = f.mid(2, f.size() - 4);
            const int r = p.left(2).toInt(nullptr, 16);
            if (p.size() == 4)
                regs[r] = p.mid(2, 2).toInt(nullptr, 16);
            QByteArray rep = p.left(2);
            // Register FF asks for all 24 registers in one reply; those not in the map are sent as
            // 00.
            if (r == 0xFF)
                for (int i = 0; i < 24; ++i)
                    rep += ByteToHex(regs.count(i) ? regs[i] : 0);
            else
                rep += ByteToHex(regs.count(r) ? regs[r] : 0);
            reply += Fr('S', rep);
        }
        std::lock_guard<std::mutex> g(line->m);
        line->toDriver += reply;
    };
    // The window side's step, the device's answer, and a cycle of the driver: 5 ms (its sleep)
    // on its clock once it waits on it. The driver sees each answer before its time-outs however
    // loaded the machine is, and the bound counts the driver's time, not the wall clock's.
    auto runFor = [&](auto pred, int driverMs) {
        const int64_t end = driverClock.Ms() + driverMs;
        do {
            k.ProcessTimer(10);
            answer();
            if (pred())
                return true;
        } while (driverClock.Step(5) && driverClock.Ms() < end);
        // The last step may have fulfilled the condition after it was last checked.
        return pred();
    };

    EXPECT_EQ(k.BeginOpen(false), 1);
    ASSERT_TRUE(runFor([&] { return k.Opened(); }, 3000));
    EXPECT_EQ(states, (QList<int>{LINK_CLOSED, LINK_OPENED})); // the created link first shows as closed
    EXPECT_EQ(transceiverID, 0x123456);
    EXPECT_TRUE(linkOpen);
    EXPECT_EQ(k.GetPcbHwName(), QStringLiteral("K5 TR USB"));
    // Sniffer mode T is put into register 4 for firmware 9.
    ASSERT_TRUE(runFor([&] { return k.IsSnifferMode() == 'T'; }, 2000));

    // A telegram out and one in; polling type 3 keeps the timer from draining it.
    QByteArray msg;
    uint32_t t = 0;
    k.GetPacket(FT_RADIO, msg, t);
    ASSERT_EQ(k.SendPacket(FT_RADIO, "0102", 3, 50), 1);
    ASSERT_TRUE(runFor([&] { return !radio.isEmpty(); }, 1000));
    // The driver appends a check byte that brings the sum to zero: 0x01 + 0x02 + 0xFD = 0x100.
    EXPECT_EQ(radio.first(), QByteArray(":*0102FD"));
    {
        std::lock_guard<std::mutex> g(line->m);
        line->toDriver += Fr('*', "AABB0A");
    }
    // This condition takes the packet out as it checks. runFor returns at the first success
    // without asking again, so msg and t keep the values of this telegram.
    ASSERT_TRUE(runFor([&] { return k.GetPacket(FT_RADIO, msg, t) > 0; }, 1000));
    EXPECT_EQ(msg, QByteArray("AABB0A"));
    EXPECT_EQ(t, 10u);
    // Fetching the telegram by polling does not bypass OnReceipt, which has heard it exactly once.
    EXPECT_EQ(received, QList<QByteArray>{"AABB0A"});

    EXPECT_EQ(k.BeginClose(), 1);
    ASSERT_TRUE(runFor([&] { return !k.Busy(); }, 2000));
    EXPECT_EQ(states, (QList<int>{LINK_CLOSED, LINK_OPENED, LINK_CLOSED}));
    EXPECT_EQ(k.Thread()->GetThreadState(), TRF868ComDrvThread::stIdle);
    k.ProcessTimer(10);
    EXPECT_FALSE(linkOpen);
    EXPECT_EQ(transceiverID, 0x123456); // the registers stay as last read
    driverClock.StartStepping(10, 0);   // the kernel's end waits for the thread on its clock
}

TEST(LinkKernel, NonWaitingOpenReportsARefusedSetupStringThroughTheStatusEvent)
{
    TRF868ComKernel k;
    QList<std::pair<int, int>> events;
    k.OnStatus = [&](TRF868ComKernel *, TDRVSTATE s, int32_t e) { events << std::make_pair(int(s), e); };
    k.SetSetupString("COM 0");
    EXPECT_EQ(k.BeginOpen(false), -2);
    // The step count is bounded, so a kernel that stays busy fails the next check instead of
    // hanging the test.
    for (int i = 0; i < 50 && k.Busy(); ++i)
        k.ProcessTimer(10);
    EXPECT_FALSE(k.Busy());
    k.ProcessTimer(10);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last(), std::make_pair(int(LINK_ERROR), int(ERR_SETUP)));
    // A refused string leaves no link to close, unlike a port that failed to open, where Close
    // returns ERR_CREATE.
    EXPECT_EQ(k.BeginClose(), ERR_NOTHING_TO_CLOSE);
}

TEST(LinkKernel, AFailingHandlerIsLoggedAndTheNextStepCallsItAgain)
{
    // Declared before the kernel, so the capture is still there while the kernel is being
    // destroyed.
    TLogCapture log;
    TRF868ComKernel k;
    int calls = 0;
    // Throws on the first call only. The single log line expected at the end therefore shows that
    // the later calls went through.
    k.OnStatusMonitor = [&](TRF868ComKernel *) {
        if (++calls == 1)
            throw std::runtime_error("monitor window gone");
    };
    k.Tick();
    k.Tick();
    EXPECT_GE(calls, 2);
    EXPECT_EQ(log.Texts("fendral.link"), QStringList{"OnStatusMonitor failed: monitor window gone"});
}
