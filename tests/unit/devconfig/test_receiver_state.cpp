// Reading and following a receiver channel's state: the requests left in the object, the
// settling rule and the single follow of the level control after a read or a command.
#include "base/Services.h"
#include "devconfig/ReceiverState.h"
#include "model/Element.h"
#include "model/Object.h"

#include <gtest/gtest.h>

namespace {

// Drives the channel-state follower against one real object, with the command engine replaced by
// hand. A test issues a read or command, which leaves a request in the object; Serve then plays
// the engine's answer, and Tick looks at it and either asks for another read or settles.
// TakeFollow hands out the resulting follow once. Time moves only through the manual clock, so
// each wait is explicit.
class ReceiverStateTest : public ::testing::Test {
protected:
    TManualClock clock{100000, 46000.5};
    TZRF8Element e{nullptr, 1};
    // Built from the address of e, so e has to be declared first.
    TZRF8Object obj{&e, 0};

    // The installed clock is a fixture member, so TearDown must take it out before the fixture is
    // destroyed.
    void SetUp() override { SetClock(&clock); }
    void TearDown() override { SetClock(nullptr); }

    // The command engine answers a request with a state whose level byte is `level`.
    void Serve(uint8_t level)
    {
        obj.MemState = {0x00, level, 0, 0, 0};
        // Tick acts only once this marks the state as read; setting the level alone would not be
        // enough.
        obj.MemStateState = ObjRequest::StateRead;
    }
};

TEST(ReceiverStateCodes, ParameterCountByCodeRange)
{
    struct Case {
        uint8_t code;
        int32_t count;
    } cases[] = {{0x00, 0}, {0x03, 3}, {0x3F, 63}, {0x43, 3}, {0x84, 4}, {0xBF, 63}, {0xC0, 0}, {0xC5, 5}, {0xFF, 7}};
    for (const Case &c : cases)
        EXPECT_EQ(CmdParamCount(c.code), c.count) << int(c.code);
}

TEST_F(ReceiverStateTest, OfflineRequestsNothing)
{
    TReceiverStateFollow f(4, false);
    EXPECT_FALSE(f.ReadState(&obj, 0));
    EXPECT_FALSE(f.SendCommand(&obj, 0, {0x03, 0x03, 80, 0x33}, 1800, 0));
    EXPECT_FALSE(f.SendShort(&obj, 0, ShortCmd::On));
    EXPECT_EQ(obj.MemStateState, 0);
    EXPECT_TRUE(obj.CMD.empty());
}

TEST_F(ReceiverStateTest, CommandMustMatchItsParameterCount)
{
    TReceiverStateFollow f(4, true);
    EXPECT_FALSE(f.SendCommand(&obj, 0, {0x03, 0x03, 80}, 1800, 0)) << "code 3 needs three bytes";
    EXPECT_FALSE(f.SendCommand(&obj, 4, {0x03, 0x03, 80, 0x33}, 1800, 0)) << "no channel 4";
    EXPECT_EQ(obj.MemStateState, 0);
    ASSERT_TRUE(f.SendCommand(&obj, 1, {0x03, 0x03, 80, 0x33}, 1800, 0, 80));
    EXPECT_EQ(obj.CMD, (TBytes{0x03, 0x03, 80, 0x33}));
    EXPECT_EQ(obj.MemStateState, ObjRequest::SendAndRead);
    EXPECT_GT(e.CMDIHoldTime, clock.now()) << "the engine stays logged in after a command";
    // Back-dated to 98200 on the clock of 100000, so the one-second wait has already passed at the
    // first Tick.
    EXPECT_EQ(f.Channel(1).ReadStateTime, clock.msec() - 1800);
    EXPECT_EQ(f.Channel(1).StateInit, 1);
}

TEST_F(ReceiverStateTest, ShortCommandGoesThroughMemCmdAndClearsTheBuffer)
{
    TReceiverStateFollow f(1, true);
    // Left-over bytes are planted so that the empty check below proves the clearing.
    obj.CMD = {0x03, 0x03, 1, 0x33};
    ASSERT_TRUE(f.SendShort(&obj, 0, ShortCmd::Off));
    EXPECT_TRUE(obj.CMD.empty());
    EXPECT_EQ(obj.MemCMD, TBytes{ShortCmd::Off});
    EXPECT_EQ(obj.MemStateState, ObjRequest::SendAndRead);
}

// A level ramping after a command is read again each second until two readings agree; only
// then does the control follow the device, once.
TEST_F(ReceiverStateTest, RampingLevelIsReadUntilTwoReadingsAgree)
{
    TReceiverStateFollow f(4, true);
    ASSERT_TRUE(f.SendCommand(&obj, 0, {0x03, 0x03, 80, 0x33}, 1800, 0, 80));
    EXPECT_FALSE(f.Tick(&obj, 0, true)) << "nothing before the engine has read the state";
    Serve(20);
    EXPECT_TRUE(f.Tick(&obj, 0, true)) << "the command's back-dated time lets the first look happen at once";
    EXPECT_EQ(obj.MemStateState, ObjRequest::ReadState);
    EXPECT_FALSE(f.TakeFollow(0));
    // After the first 20, the readings 50 and 80 each differ from the one before; the second 80
    // agrees, and the last must not cause another read.
    const uint8_t ramp[] = {50, 80, 80, 80};
    for (uint8_t level : ramp) {
        Serve(level);
        EXPECT_FALSE(f.Tick(&obj, 0, true)) << "looked at again only after a second";
        clock.advance(1001);
        f.Tick(&obj, 0, true);
    }
    EXPECT_EQ(f.Channel(0).ReadStateStable, 2);
    EXPECT_EQ(obj.MemStateState, ObjRequest::StateRead) << "settled: no further read";
    EXPECT_TRUE(f.TakeFollow(0));
    EXPECT_FALSE(f.TakeFollow(0)) << "the control follows only once";
    clock.advance(1001);
    EXPECT_FALSE(f.Tick(&obj, 0, true));
    EXPECT_FALSE(f.TakeFollow(0));
}

TEST_F(ReceiverStateTest, ReadWithoutAgreementSettlesOnTheFirstLookAndUserMoveStopsFollowing)
{
    TReceiverStateFollow f(2, true);
    ASSERT_TRUE(f.ReadState(&obj, 1));
    EXPECT_EQ(obj.MemStateState, ObjRequest::ReadState);
    Serve(100);
    clock.advance(1001);
    // With false as the last argument a single reading settles the channel, so no repeat read is
    // requested.
    EXPECT_FALSE(f.Tick(&obj, 1, false));
    EXPECT_EQ(f.Channel(1).ReadStateStable, 2);
    f.StopFollow(1);
    EXPECT_FALSE(f.TakeFollow(1));
}

} // namespace
