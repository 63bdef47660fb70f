// The TCP/IP driver's pipe handshake and acknowledgements, over an in-memory stream.
#include "unit/link_rig.h"

#include <gtest/gtest.h>

namespace {

int32_t Pipe(TTcpRig &rig)
{
    std::lock_guard<std::recursive_mutex> g(rig.data.Lock);
    return rig.drv->GetPipeState();
}

// Opens the link and answers the first pipe query with the given report.
void StartWith(TTcpRig &rig, const QByteArray &report)
{
    // An ASSERT that fails here leaves only this helper, so the calling test still runs on. The
    // first cycle must come before the report, because that cycle sends the query.
    ASSERT_GT(rig.drv->Open(false), 0);
    rig.Cycle();
    ASSERT_EQ(Frames(rig.Written()), QList<QByteArray>{":T0"});
    rig.Feed(report);
    rig.Cycle();
}

} // namespace

TEST(LinkPipe, ReportsDriveTheHandshake)
{
    {
        SCOPED_TRACE("OFF: the pipe is asked for at once");
        // Every case gets its own block because a rig installs its clock through SetClock and its
        // destructor resets it to null; the old rig must be gone before the next is built.
        TTcpRig rig("TCP 127.0.0.1:9500");
        StartWith(rig, ":T000000\r");
        EXPECT_EQ(Pipe(rig), PIPE_OFF);
        // The request may leave in the cycle that read the report or in the one after. Written
        // empties the buffer, so the bytes are kept in w and a second cycle runs only if there
        // were none.
        QByteArray w = rig.Written();
        if (w.isEmpty()) {
            rig.Cycle();
            w = rig.Written();
        }
        EXPECT_EQ(Frames(w), QList<QByteArray>{":T2"});
    }
    {
        SCOPED_TRACE("WAIT: queried again after 100 ms");
        TTcpRig rig("TCP 127.0.0.1:9500");
        StartWith(rig, ":T00A060\r");
        EXPECT_EQ(Pipe(rig), PIPE_WAIT);
        // A cycle sleeps 5 ms, so 19 cycles make 95 ms, just short of the repeat, and two more
        // pass 100 ms.
        rig.Cycle(19);
        EXPECT_TRUE(rig.Written().isEmpty());
        rig.Cycle(2);
        EXPECT_EQ(Frames(rig.Written()), QList<QByteArray>{":T0"});
    }
    {
        SCOPED_TRACE("RUN: frames flow and the pipe is queried every 10 s");
        TTcpRig rig("TCP 127.0.0.1:9500");
        StartWith(rig, ":T00A55B\r");
        EXPECT_EQ(Pipe(rig), PIPE_RUN);
        rig.Cycle();
        EXPECT_EQ(Frames(rig.Written()), QList<QByteArray>{":S06FA"});
        // 1990 cycles of 5 ms are 9.95 s, and 20 more go past the 10 s mark.
        rig.Cycle(1990);
        EXPECT_FALSE(Frames(rig.Written()).contains(":T0"));
        rig.Cycle(20);
        EXPECT_TRUE(Frames(rig.Written()).contains(":T0"));
    }
    struct Closing {
        const char *name;
        QByteArray report;
        int32_t err;
    };
    for (const Closing &c :
         {Closing{"DISABLED", ":T0050B0\r", ERR_PIPE_DISABLED}, Closing{"unknown state", ":T0011EF\r", ERR_LOST}}) {
        SCOPED_TRACE(c.name);
        TTcpRig rig("TCP 127.0.0.1:9500");
        StartWith(rig, c.report);
        rig.Cycle();
        EXPECT_EQ(rig.State(), dstError);
        EXPECT_EQ(rig.drv->ErrCode(), c.err);
    }
    {
        SCOPED_TRACE("a report whose first byte is not 0 changes nothing");
        TTcpRig rig("TCP 127.0.0.1:9500");
        StartWith(rig, Fr('T', "0100"));
        EXPECT_EQ(Pipe(rig), PIPE_INIT);
        EXPECT_EQ(rig.drv->GetPipeStateString(-99), QStringLiteral("-- INIT"));
        EXPECT_EQ(rig.drv->GetPipeStateString(PIPE_RUN), QStringLiteral("A5 RUN "));
    }
}

TEST(LinkPipe, TrafficBeforeRunIsIgnoredWithoutAnswer)
{
    TTcpRig rig("TCP 127.0.0.1:9500");
    StartWith(rig, ":T00A060\r");
    rig.Feed(Fr('S', "0609") + Fr('*', "414205"));
    rig.Cycle();
    // Neither a register request nor :T3 goes out, and one cycle is far too short for the 100 ms
    // repeat of the query.
    EXPECT_TRUE(rig.Written().isEmpty());
    EXPECT_EQ(rig.Reg(6), REG_UNKNOWN);
    EXPECT_EQ(rig.State(), dstIdentifying);
}

TEST(LinkPipe, UnansweredPipeQueriesEndTheLink)
{
    TTcpRig rig("TCP 127.0.0.1:9500");
    rig.drv->LatencyHWMax = 300; // the answer time-out of the pipe query
    ASSERT_GT(rig.drv->Open(false), 0);
    int queries = 0;
    // Three time-outs of 300 ms take about 180 cycles of 5 ms, so 1000 is just a bound against an
    // endless loop. Written drains the output in each cycle, so a query is counted once.
    for (int i = 0; i < 1000 && rig.State() != dstError; ++i) {
        rig.Cycle();
        queries += int(Frames(rig.Written()).count(":T0"));
    }
    EXPECT_EQ(queries, 3);
    EXPECT_EQ(rig.drv->ErrCode(), ERR_NOIDENT);
}

TEST(LinkPipe, ReceivedTrafficIsAcknowledgedOneCycleLater)
{
    TTcpRig rig("TCP 127.0.0.1:9500");
    rig.regs = {{6, 9}, {7, 0xC3}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 1}, {23, 0}, {4, 'T'}};
    StartWith(rig, ":T00A55B\r");
    rig.data.GoSnifferMode = true;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.State() == dstOpened; }));
    // A predicate that is never true makes RunUntil run all 50 cycles, which lets the reads that
    // follow opening finish before the output is checked.
    rig.RunUntil([] { return false; }, 50);
    rig.Written();

    rig.Feed(Fr('*', "414205"));
    rig.Cycle();
    EXPECT_TRUE(rig.Written().isEmpty()); // sniffer mode T: no control answer
    rig.Cycle();
    EXPECT_EQ(Frames(rig.Written()), QList<QByteArray>{":T3"});

    // With a frame to send in the next cycle, that frame is the sign of life.
    rig.Feed(Fr('*', "414205"));
    rig.Cycle();
    ASSERT_EQ(rig.drv->SendPacket(FT_RADIO, "0102", 0, 0), 1);
    rig.Cycle();
    EXPECT_EQ(Frames(rig.Written()), QList<QByteArray>{":*0102FD"});
    // :T3 must not come late either: the radio frame replaces the acknowledgement and does not
    // just delay it.
    rig.Cycle(3);
    EXPECT_FALSE(Frames(rig.Written()).contains(":T3"));
}

TEST(LinkPipe, LostConnectionIsReopened)
{
    TTcpRig rig("TCP 127.0.0.1:9500");
    rig.regs = {{6, 9}, {7, 0xC3}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 1}, {23, 0}};
    StartWith(rig, ":T00A55B\r");
    ASSERT_TRUE(rig.RunUntil([&] { return rig.State() == dstOpened; }));
    {
        // The lock has its own block because TMemLink takes this same mutex, which is not
        // recursive; held across Cycle, it would be locked twice on one thread.
        std::lock_guard<std::mutex> g(rig.line->m);
        rig.line->connected = false;
    }
    rig.drv->SendPacket(FT_RADIO, "0102", 0, 0);
    rig.Cycle();
    EXPECT_TRUE(rig.data.GoReopen);
    rig.Cycle();
    EXPECT_EQ(rig.created, 2);
    EXPECT_EQ(rig.State(), dstIdentifying);
    EXPECT_EQ(Pipe(rig), PIPE_INIT);
}
