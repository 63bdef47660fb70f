// The transceiver frame protocol: format check, scanner on broken input, the receive slots and
// their queue, send-slot states, control answers, hold-back and the driver clock.
#include "unit/link_rig.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A serial link identified as firmware 9 (no sniffer mode asked), ready for frames.
struct OpenedRig : TSerialRig {
    explicit OpenedRig(const QByteArray &setup = "COM /dev/fake") : TSerialRig(setup)
    {
        regs = {{6, 9}, {7, 0x40}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 4}, {23, 0}};
        EXPECT_TRUE(OpenAndIdentify());
        RunUntil([] { return false; }, 20); // let the register reads after opening settle
        Written();
    }
    K5Frame Slot(int ft)
    {
        std::lock_guard<std::recursive_mutex> g(data.Lock);
        return data.FramesBuff[ft];
    }
    QByteArray RxBuf()
    {
        std::lock_guard<std::recursive_mutex> g(data.Lock);
        return data.RxBuf;
    }
};

} // namespace

TEST(LinkFrames, CheckFrameClassifiesEveryShape)
{
    struct Case {
        QByteArray frame;
        int expected;
    };
    const Case cases[] = {
        {":S06FA\r", 0},  // the protocol's own example
        {":S06fa\r", 0},  // received hex may be lower case
        {":S06FB\r", -1}, // checksum off by one
        {":S0GFA\r", -1}, // not hex
        {":}06FA\r", 0},          {":S.\r", '.'}, {":S!\r", '!'},
        {":S?\r", '?'},           {":S@\r", '@'}, {":Sx\r", 'x' + 256}, // unknown control character
        {":S06F\r", '0' + 0x200},                                       // even length is no frame
        {":S0\r\r", -2},                                                // five characters
        {"S06FA\r", -3},          {":S\r", -4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckFrame(c.frame), c.expected) << c.frame.constData();
    EXPECT_EQ(Fr('S', "06"), QByteArray(":S06FA\r"));
    EXPECT_EQ(HexByteAt("A5", 1), 0xA5);
    EXPECT_EQ(HexByteAt("A", 1), -1);
    EXPECT_EQ(ByteToHex(0x0B), QByteArray("0B"));
}

TEST(LinkFrames, ScannerCopesWithBrokenInput)
{
    struct Case {
        const char *name;
        QByteArray input;
        int cycles;
        int slot; // frame type that must hold data, 0 none
        QByteArray data;
        QList<QByteArray> answers;
        QByteArray rest; // what stays in the receive buffer
    };
    const Case cases[] = {
        {"valid frame", ":M06FA\r", 1, 2, "06", {":M."}, ""},
        {"lower-case hex", ":M0af6\r", 1, 2, "0A", {":M."}, ""},
        {"slot 7 type", ":}06FA\r", 1, 7, "06", {":}."}, ""},
        {"garbage and CR before a frame", "xy\r:M06FA\r", 1, 2, "06", {":M."}, ""},
        {"garbage without CR before a frame", "xy:M06FA\r", 1, 2, "06", {":M."}, ""},
        {"cut frame then a whole one", ":M06:M07F9\r", 1, 2, "07", {":M."}, ""},
        {"bad checksum", ":M06FB\r", 1, 0, "", {":M!"}, ""},
        {"zero byte in a frame", QByteArray(":M\0FA\r", 6), 1, 0, "", {":M!"}, ""},
        {"zero byte inside a pair",
         QByteArray(":M0\0"
                    "6FA\r",
                    8),
         1,
         0,
         "",
         {":M!"},
         ""},
        {"unknown frame type", ":X06FA\r", 1, 0, "", {}, ""},
        {"unknown control character", ":Mx\r", 1, 0, "", {}, ""},
        {"five-character frame", ":M06\r", 1, 0, "", {}, ""},
        {"300 characters without colon or CR", QByteArray(300, 'A'), 3, 0, "", {}, QByteArray(50, 'A')},
        {"frame start waiting for its end", ":M06F", 1, 0, "", {}, ":M06F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedRig rig;
        rig.Feed(c.input);
        QByteArray written;
        for (int i = 0; i < c.cycles; ++i) {
            rig.Cycle();
            written += rig.Written();
        }
        EXPECT_EQ(Frames(written), c.answers);
        EXPECT_EQ(rig.RxBuf(), c.rest);
        for (int ft = 1; ft <= 7; ++ft) {
            const K5Frame s = rig.Slot(ft);
            if (ft == c.slot) {
                EXPECT_EQ(s.InFrameState, IN_RX);
                EXPECT_EQ(s.InFrameData.toUpper(), c.data);
            } else if (ft != FT_S) {
                EXPECT_EQ(s.InFrameState, IN_FREE) << "slot " << ft;
            }
        }
    }
}

TEST(LinkFrames, FullReceiveSlotQueuesFramesUpToItsLimitThenAnswersBusy)
{
    OpenedRig rig;
    const QByteArray frame = Fr('M', "06"); // 7 characters
    QList<QByteArray> answers;
    for (int i = 0; i < 38; ++i) {
        rig.Feed(frame);
        rig.Cycle(2); // an answer holds the line for 6 ms
        answers << Frames(rig.Written());
    }
    ASSERT_EQ(answers.size(), 38);
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(answers[i], QByteArray(":M.")) << i; // the slot and 36 queued frames (252 characters)
    EXPECT_EQ(answers[37], QByteArray(":M@"));
    EXPECT_EQ(rig.Slot(2).InFrameNextData.size(), 36 * 7);

    // Taking the packet moves the next queued frame into the slot at once.
    QByteArray msg;
    uint32_t t = 0;
    EXPECT_EQ(rig.drv->GetPacket(2, msg, t), 36 * 7);
    EXPECT_EQ(msg, QByteArray("06"));
    EXPECT_EQ(rig.Slot(2).InFrameState, IN_RX);
    EXPECT_EQ(rig.Slot(2).InFrameNextData.size(), 35 * 7);
}

TEST(LinkFrames, SendSlotFollowsEachControlAnswer)
{
    struct Case {
        const char *name;
        QByteArray reply;
        int32_t stateAfter;
    };
    const Case cases[] = {
        {"accepted", ":M.\r", OUT_LOCK},
        {"rejected", ":M!\r", OUT_WAIT},
        {"switched off", ":M?\r", OUT_OFF},
        {"busy", ":M@\r", OUT_BUSY},
        {"other type's answer", ":#.\r", OUT_SEND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedRig rig;
        ASSERT_EQ(rig.drv->SendPacket(2, "0102", 7, 50), 1);
        EXPECT_EQ(rig.drv->SendPacket(2, "0304", 7, 50), 0); // slot taken
        rig.Cycle();
        EXPECT_EQ(Frames(rig.Written()), QList<QByteArray>{":M0102FD"});
        EXPECT_EQ(rig.Slot(2).OutFrameState, OUT_SEND);
        rig.Feed(c.reply);
        rig.Cycle();
        EXPECT_EQ(rig.Slot(2).OutFrameState, c.stateAfter);
    }
}

TEST(LinkFrames, SendSlotTimesRetriesAndLocks)
{
    {
        SCOPED_TRACE("lock ends after its time");
        OpenedRig rig;
        rig.drv->SendPacket(2, "0102", 0, 50);
        rig.Cycle();
        rig.Feed(":M.\r");
        rig.Cycle();
        ASSERT_EQ(rig.Slot(2).OutFrameState, OUT_LOCK);
        rig.Cycle(10); // 50 ms of driver clock
        EXPECT_EQ(rig.Slot(2).OutFrameState, OUT_LOCK);
        rig.Cycle(2);
        EXPECT_EQ(rig.Slot(2).OutFrameState, OUT_FREE);
        EXPECT_EQ(rig.drv->SendingState(2), 1);
    }
    {
        SCOPED_TRACE("rejected frames are sent again while tries remain");
        OpenedRig rig;
        rig.drv->SendPacket(2, "0102", 0, 0);
        int sends = 0;
        for (int i = 0; i < 12; ++i) {
            rig.Cycle();
            for (const QByteArray &f : Frames(rig.Written()))
                if (f == ":M0102FD") {
                    ++sends;
                    rig.Feed(":M!\r");
                }
        }
        EXPECT_EQ(sends, 5);
        EXPECT_EQ(rig.Slot(2).OutFrameState, OUT_FREE);
    }
    {
        SCOPED_TRACE("busy waits 100 ms, then sends again");
        OpenedRig rig;
        rig.drv->SendPacket(2, "0102", 0, 0);
        rig.Cycle();
        rig.Written();
        rig.Feed(":M@\r");
        rig.Cycle(20);
        EXPECT_TRUE(rig.Written().isEmpty());
        rig.Cycle(2);
        EXPECT_EQ(Frames(rig.Written()), QList<QByteArray>{":M0102FD"});
    }
    {
        SCOPED_TRACE("unanswered frames go off after five sends and ask for the firmware again");
        OpenedRig rig;
        rig.drv->SendPacket(2, "0102", 0, 0);
        int sends = 0;
        for (int i = 0; i < 100; ++i) {
            rig.Cycle();
            for (const QByteArray &f : Frames(rig.Written()))
                sends += f == ":M0102FD";
        }
        EXPECT_EQ(sends, 5);
        EXPECT_EQ(rig.Slot(2).OutFrameState, OUT_OFF);
        EXPECT_EQ(rig.drv->SendPacket(2, "0102", 0, 0), 1); // an OFF slot takes a new frame
    }
}

TEST(LinkFrames, SeventhIdenticalRefusalInARowIsNotSent)
{
    OpenedRig rig;
    QList<int> sent;
    for (int i = 0; i < 8; ++i) {
        rig.Feed(":M06FB\r");
        rig.Cycle(2);
        sent << int(Frames(rig.Written()).count(":M!"));
    }
    EXPECT_EQ(sent, (QList<int>{1, 1, 1, 1, 1, 1, 0, 1}));
}

TEST(LinkFrames, DisabledControlFramesAreNeverWritten)
{
    OpenedRig rig;
    // An answer already pending is cleared without being written.
    rig.Feed(Fr('M', "06"));
    rig.drv->DrvWakeUpProcess(5);
    rig.drv->DrvRxProcess();
    rig.drv->DrvDataProcess();
    ASSERT_NE(rig.Slot(2).ControlRqTime, 0.0);
    rig.data.DisableControlFrame = true;
    rig.drv->DrvTxProcess();
    EXPECT_TRUE(rig.Written().isEmpty());
    EXPECT_EQ(rig.Slot(2).ControlRqTime, 0.0);
    QByteArray msg;
    uint32_t t;
    rig.drv->GetPacket(2, msg, t);
    rig.Feed(Fr('M', "07") + ":M06FB\r");
    rig.Cycle(3);
    EXPECT_TRUE(rig.Written().isEmpty());
}

TEST(LinkFrames, AnswerNotWrittenBeforeItsDeadlineIsDropped)
{
    OpenedRig rig;
    rig.Feed(Fr('M', "06"));
    rig.drv->DrvWakeUpProcess(5);
    rig.drv->DrvRxProcess();
    rig.drv->DrvDataProcess();
    rig.clock.advance(41); // the wall clock passes the 40 ms deadline
    rig.drv->DrvTxProcess();
    EXPECT_TRUE(rig.Written().isEmpty());
}

TEST(LinkFrames, WrittenFrameHoldsTheLineForItsLineTime)
{
    OpenedRig rig;
    const QByteArray payload(56, '1'); // 28 bytes: a frame of 61 characters
    ASSERT_EQ(rig.drv->SendPacket(2, payload, 0, 0), 1);
    rig.Feed(Fr('#', "06")); // an answer is due in the same cycle
    rig.drv->DrvWakeUpProcess(5);
    rig.drv->DrvRxProcess();
    rig.drv->DrvDataProcess();
    rig.drv->DrvTxProcess();
    const QList<QByteArray> w = Frames(rig.Written());
    ASSERT_EQ(w.size(), 1); // the control answer; the data frame waits for the line
    EXPECT_EQ(w[0], QByteArray(":#."));
    rig.Cycle(); // 5 ms later the 4-character answer (6 ms) still holds the line
    EXPECT_TRUE(rig.Written().isEmpty());
    rig.Cycle();
    const QByteArray data = rig.Written();
    ASSERT_EQ(data.size(), 61);
    EXPECT_EQ(rig.drv->IsRadioLocked(), 61 * 190 / 1000 + 6);
    EXPECT_EQ(rig.drv->IsRadioLocked(), 17);
}

TEST(LinkFrames, RadioFramesCarryTheTransceiverTime)
{
    struct Case {
        int mode;
        bool answered;
    };
    for (const Case c : {Case{'U', true}, Case{'T', false}, Case{0, false}}) {
        SCOPED_TRACE(c.mode);
        OpenedRig rig;
        {
            std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
            rig.data.Reg(4) = c.mode;
        }
        rig.Feed(Fr('*', "414205"));
        rig.Cycle();
        EXPECT_EQ(Frames(rig.Written()).count(":*."), c.answered ? 1 : 0);
        EXPECT_EQ(rig.drv->GetSniffTime(), 5u);
        QByteArray msg;
        uint32_t t = 0;
        EXPECT_EQ(rig.drv->GetPacket(FT_RADIO, msg, t), 1);
        EXPECT_EQ(msg, QByteArray("414205"));
        EXPECT_EQ(t, 5u);
        rig.Cycle();
        rig.Feed(Fr('*', "07")); // a pure time tick
        rig.Cycle();
        EXPECT_EQ(rig.drv->GetSniffTime(), 12u);
        EXPECT_EQ(rig.drv->GetPacket(FT_RADIO, msg, t), 0);
    }
}

TEST(LinkFrames, LatencyFiguresFollowTheAnswers)
{
    OpenedRig rig;
    // Answers 5, 15 and 25 ms of driver clock after the frame went out.
    for (int extraCycles : {0, 2, 4}) {
        ASSERT_EQ(rig.drv->SendPacket(2, "0102", 0, 0), 1);
        rig.Cycle();
        rig.Written();
        rig.Cycle(extraCycles);
        rig.Feed(":M.\r");
        rig.Cycle(2);
    }
    EXPECT_EQ(rig.drv->GetTxLatency(1), 5u);
    EXPECT_EQ(rig.drv->GetTxLatency(2), 25u);
    EXPECT_EQ(rig.drv->GetTxLatency(0), 25u);
    EXPECT_EQ(rig.drv->GetTxLatency(4), (25u * 2 + 5 + 25 * 5) / 8);
    EXPECT_EQ(rig.drv->GetTxLatency(5), 55u); // fewer than ten answers: the link's worst case
    EXPECT_EQ(rig.drv->GetTxLatency(6), 15u); // the mean so far, not half of it
    EXPECT_EQ(rig.Slot(2).OutReplyTimeMin, 5);
    EXPECT_EQ(rig.Slot(2).OutReplyTimeMax, 25);
}

// A frame with secrets goes on the wire as given; the log shows the sender's masked copy with a
// checksum of its own (the real one would tell the sum of the secret bytes), also after a retry.
TEST(LinkFrames, CommunicationLogShowsTheMaskedCopyOfASecretFrame)
{
    OpenedRig rig;
    rig.data.ComLogEnabled = true;
    rig.drv->SendPacket(2, "01a2b3", 0, 0, "010000");
    rig.Cycle();
    EXPECT_EQ(rig.Written(), QByteArray(":M01A2B3AA\r"));
    QList<QByteArray> lines;
    for (QByteArray l = rig.drv->ReadComLog(); !l.isEmpty(); l = rig.drv->ReadComLog())
        lines << l;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(",ToRF, :M010000FF\r")) << lines[0].constData();
    EXPECT_FALSE(lines[0].contains("A2B3"));

    // A copy of another length cannot be a masked copy: the log shows the frame as sent.
    OpenedRig plain;
    plain.data.ComLogEnabled = true;
    plain.drv->SendPacket(2, "0102", 0, 0, "00");
    plain.Cycle();
    EXPECT_TRUE(plain.drv->ReadComLog().endsWith(",ToRF, :M0102FD\r"));
}

// At debug level every frame is logged, in both directions, even with the communication log
// closed, and a secret frame only as its masked copy.
TEST(LinkFrames, DebugLogShowsEveryFrameWithSecretsMasked)
{
    TLogCapture log;
    OpenedRig rig;
    rig.drv->SendPacket(2, "0102", 0, 0);
    rig.Cycle();
    EXPECT_TRUE(log.Texts("fendral.link").isEmpty()); // debug is off by default
    OpenedRig secret;
    {
        TLogRulesScope rules(QStringLiteral("fendral.link.debug=true"));
        rig.Feed(":M.\r");
        rig.Cycle();
        secret.drv->SendPacket(2, "01a2b3", 0, 0, "010000");
        secret.Cycle();
    }
    const QStringList lines = log.Texts("fendral.link");
    EXPECT_TRUE(lines.contains("from radio: :M.")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("to radio: :M010000FF")) << lines.join('\n').toStdString();
    EXPECT_EQ(secret.Written(), QByteArray(":M01A2B3AA\r")); // on the wire as given
    for (const QString &l : lines)
        EXPECT_FALSE(l.contains("A2B3", Qt::CaseInsensitive)) << l.toStdString();
    // The communication log was closed: it got nothing.
    EXPECT_TRUE(rig.drv->ReadComLog().isEmpty());
    EXPECT_TRUE(secret.drv->ReadComLog().isEmpty());
}

TEST(LinkFrames, CommunicationLogRecordsBothDirections)
{
    OpenedRig rig;
    rig.data.ComLogEnabled = true;
    rig.drv->SendPacket(2, "0102", 0, 0);
    rig.Cycle();
    rig.Feed(":M.\r"
             "zz\r");
    rig.Cycle();
    QList<QByteArray> lines;
    for (QByteArray l = rig.drv->ReadComLog(); !l.isEmpty(); l = rig.drv->ReadComLog())
        lines << l;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(",ToRF, :M0102FD\r")) << lines[0].constData();
    EXPECT_TRUE(lines[1].endsWith(",ToPC, :M.\r"));
    EXPECT_TRUE(lines[2].endsWith(",ToPC, zz\r"));
    EXPECT_TRUE(rig.drv->ReadComLog().isEmpty());
}

TEST(LinkFrames, SlotStatusTextShowsStatesAndAges)
{
    OpenedRig rig;
    rig.drv->SendPacket(2, "0102", 7, 0);
    rig.Cycle();
    rig.Cycle(2);
    EXPECT_EQ(rig.drv->GetStateFramesBuff(2), QStringLiteral("Out(7):[SEND](-10ms)<0ms,0ms,0ms>,In:[FREE](-)"));
    EXPECT_EQ(rig.drv->GetStateFramesBuff(8), QString());
    EXPECT_EQ(rig.drv->GetLastInChangeAge(0), 0u);
    EXPECT_EQ(DrvStateToStr(dstNone), QStringLiteral("None (thread nebyl spusten)"));
    EXPECT_EQ(DrvStateToStr(42), QStringLiteral("?"));
    EXPECT_EQ(StepCodeText(95), QStringLiteral("FramesProcess()/DelayToReopen"));
}

TEST(LinkFrames, PacketOperationsRefuseOutsideTheirLimits)
{
    OpenedRig rig;
    QByteArray msg;
    uint32_t t;
    EXPECT_EQ(rig.drv->SendPacket(0, "01", 0, 0), -2);
    EXPECT_EQ(rig.drv->SendPacket(8, "01", 0, 0), -2);
    EXPECT_EQ(rig.drv->GetPacket(8, msg, t), -2);
    rig.data.OnlyIdentifyDevice = true; // probe mode
    EXPECT_EQ(rig.drv->SendPacket(2, "01", 0, 0), 0);
    rig.data.OnlyIdentifyDevice = false;
    // A payload that cannot be built loses one try per cycle and is given up.
    rig.drv->SendPacket(2, "0G", 0, 0);
    rig.Cycle(6);
    EXPECT_TRUE(rig.Written().isEmpty());
    EXPECT_EQ(rig.Slot(2).OutFrameState, OUT_FREE);
}
