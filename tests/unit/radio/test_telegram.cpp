// The telegram record: initial values, state texts, route states and the routing helpers.
#include "radio/Telegram.h"
#include "base/Services.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

// Checks the telegram record on its own, without compiling or decoding a full telegram: its
// starting values, state texts, route arithmetic, header accessors and reception trailer. Much of
// it turns on RouteState, whose high nibble gives the number of repeaters and whose low nibble
// gives direction and position. Tests that look at time stamps install a local clock with SetClock
// and must detach it before that clock goes out of scope.
TEST(Zrf8Message, NewRecordIsInitialised)
{
    TManualClock clock(5000, 46000.25);
    SetClock(&clock);
    std::unique_ptr<TZRF8Message> m(NewZRF8Message(1234));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->DecodeState, ZRF8_MSG_FREE);
    // Time is the value passed in, not the clock's 5000; only RealTime is read from the clock.
    EXPECT_EQ(m->Time, 1234u);
    EXPECT_DOUBLE_EQ(m->RealTime, 46000.25);
    EXPECT_EQ(m->RSSI, 1);
    EXPECT_EQ(m->LineColor, 0xFFFFFFu);
    EXPECT_EQ(m->RouteState, 0);
    EXPECT_EQ(m->PassData[0] | m->PassData[5], 0);
    std::unique_ptr<TZRF8Message> z(NewZRF8Message(0));
    // A time of 0 is kept as given and not replaced by the current tick.
    EXPECT_EQ(z->Time, 0u);

    // Dirty a few fields first, so the reset of a reused record can be seen.
    m->DevID = 7;
    m->RAWData = "0631";
    m->MsgData[3] = 9;
    InitZRF8Message(*m);
    EXPECT_EQ(m->DevID, 0u);
    EXPECT_TRUE(m->RAWData.isEmpty());
    EXPECT_EQ(m->MsgData[3], 0);
    SetClock(nullptr);
}

TEST(Zrf8Message, StateTexts)
{
    const std::pair<int32_t, const char *> cases[] = {
        {-1, "FREE"},     {0, "EDIT"},       {10, "RQ"},      {11, "COMP"},      {20, "TOSEND"},   {21, "TRANSF"},
        {22, "PROCESS"},  {30, "SENDED"},    {40, "REPLIED"}, {-30, "NOREPLY!"}, {-22, "TXLOST!"}, {-21, "DRVERR!"},
        {-20, "DRVOFF!"}, {-11, "INVALID!"}, {-10, "BUSY!"},  {-2, "ERR"},       {-12, "NOKEY!"},  {5, ""},
    };
    for (const auto &[state, text] : cases)
        EXPECT_EQ(ZRF8MessageStateText(state), QString::fromLatin1(text)) << state;
}

TEST(Zrf8Message, RoutedStatesAreExactlyTheListedOnes)
{
    // High nibbles C to F stand for one to four repeaters. Low nibbles from 0 up to the hop count
    // plus 1 run outward, and from 8 up to 8 plus the hop count run back. 0xC0 is missing because
    // that byte is the detection telegram's type.
    const std::set<int> listed = {0xC1, 0xC2, 0xC8, 0xC9, 0xD0, 0xD1, 0xD2, 0xD3, 0xD8, 0xD9, 0xDA,
                                  0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE8, 0xE9, 0xEA, 0xEB, 0xF0, 0xF1,
                                  0xF2, 0xF3, 0xF4, 0xF5, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC};
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(IsRoutedState(uint8_t(b)), listed.count(b) == 1) << std::hex << b;
}

TEST(Zrf8Message, RoutingHelpers)
{
    TZRF8Message m;
    // A new route starts at position 1: 0xC1 + 16 * (2 - 1) = 0xD1.
    EXPECT_EQ(m.SetRouteState(2), 0xD1);
    EXPECT_EQ(m.GetRouteJMPS(), 2);
    EXPECT_EQ(m.GetRouteSteps(), 0x0001);
    EXPECT_EQ(m.SetRouteState(0), 0);
    EXPECT_EQ(m.SetRouteState(4), 0xF1);

    m.DevID = 0x9A3F45;
    m.DevID2 = 0x21;
    m.RID.SetRouteIDs(0x111111, 0x222222, 0x333333, 0);
    m.RouteState = 0xE3; // three hops, outward, position 3
    // Index -1 stands for DevID2, the sender ahead of the first repeater.
    EXPECT_EQ(m.GetRouteID(-1), 0x21);
    EXPECT_EQ(m.GetRouteID(2), 0x333333);
    EXPECT_EQ(m.GetRouteID(3), 0);
    EXPECT_EQ(m.GetLastIDinRoute(), 0x333333);
    // Position 3 sets bits 0 to 2, giving 7, and the current step is the highest of them, 4.
    EXPECT_EQ(m.GetRouteSteps(), 0x0007);
    EXPECT_EQ(m.GetRouteStepAct(), 4);
    // The transmitter index is one ahead of the RouteID index: 0 means DevID2, and 2 means
    // RouteID[1], hence 0x222222.
    EXPECT_EQ(m.RouteTxIndex(), 2);
    EXPECT_EQ(m.RouteTxID(), 0x222222);

    m.RouteState = 0xE9; // on the way back, position 1
    // The mask clears bits 8 and 9, leaving 0x8C8F; the current step is bit 10, which is 1024.
    EXPECT_EQ(m.GetRouteSteps(), 0x8F8F & 0xFCFF);
    EXPECT_EQ(m.GetRouteStepAct(), 1024);
    EXPECT_EQ(m.RouteTxIndex(), 2);

    m.RouteState = 0xE1;
    EXPECT_EQ(m.RouteTxIndex(), 0);
    EXPECT_EQ(m.RouteTxID(), 0x21);

    m.RouteState = 0xC5; // position past the route
    EXPECT_EQ(m.RouteTxIndex(), -1);
    EXPECT_EQ(m.GetRouteStepAct(), 0);

    m.RouteState = 0;
    // Without a route the last ID falls back to DevID2.
    EXPECT_EQ(m.GetLastIDinRoute(), 0x21);
    m.MsgType = 0x99;
    EXPECT_EQ(m.GetRouteSteps(), 0x8181);
    EXPECT_EQ(m.GetRouteStepAct(), 256);
    EXPECT_EQ(m.RouteTxIndex(), -1);
    EXPECT_EQ(m.RouteTxID(), int32_t(0x9A3F45)); // a device's reply comes from the device
    m.MsgType = 0x98;
    EXPECT_EQ(m.GetRouteSteps(), 0x81);
    EXPECT_EQ(m.RouteTxID(), 0x21);
}

TEST(Zrf8Message, DetectionTableSizeAndHeaderBytes)
{
    TZRF8Message m;
    m.DecodeState = 0;
    m.MsgType = 0xC0;
    m.MsgData[0] = 13;
    m.MsgData[1] = 0xC0;
    // Length 13 less the three bytes ahead of the table leaves 10.
    EXPECT_EQ(m.RxCPP_RssiTabSize(), 10);
    EXPECT_EQ(m.RxCPP_MaxRowRxIndex(), 1);
    EXPECT_EQ(m.MsgTypeB1(), 0xC0);
    m.MsgData[0] = 7;
    EXPECT_EQ(m.RxCPP_MaxRowRxIndex(), -1);
    m.DecodeState = -3;
    // With a negative DecodeState the accessors return 0, although MsgData still holds 7 and 0xC0.
    EXPECT_EQ(m.MsgLenB0(), 0);
    EXPECT_EQ(m.MsgTypeB1(), 0);
    EXPECT_EQ(m.RxCPP_RssiTabSize(), 0);
}

TEST(Zrf8Message, AddRouteDataPacksPositiveIds)
{
    TZRF8Message m;
    // The -5 is skipped and the next ID moves up, so two hops give 0xD1.
    EXPECT_EQ(AddRouteData(&m, 0, 0x111111, -5, 0x222222), 1);
    EXPECT_EQ(m.RouteState, 0xD1);
    EXPECT_EQ(m.RID.RouteID[0], 0x111111);
    EXPECT_EQ(m.RID.RouteID[1], 0x222222);
    EXPECT_EQ(m.RID.RouteID[2], 0);
    EXPECT_EQ(AddRouteData(&m, 0, 0, 0, 0), 0);
    EXPECT_EQ(m.RouteState, 0);
    EXPECT_EQ(AddRouteData(&m, 1, 2, 3, 4), 1);
    EXPECT_EQ(m.RouteState, 0xF1);
}

TEST(Zrf8Message, SetStateStampsTimes)
{
    TManualClock clock(100, 46001.0);
    SetClock(&clock);
    TZRF8Message m;
    EXPECT_EQ(SetZRF8MessageState(&m, ZRF8_MSG_TRANSF, true, 777), ZRF8_MSG_TRANSF);
    EXPECT_EQ(m.Time, 777u);
    EXPECT_DOUBLE_EQ(m.RealTime, 46001.0);
    clock.advance(1000);
    EXPECT_EQ(SetZRF8MessageState(&m, ZRF8_MSG_SENDED, false, 999), ZRF8_MSG_SENDED);
    // With the flag false the passed 999 is ignored and the earlier stamp stays.
    EXPECT_EQ(m.Time, 777u);
    EXPECT_EQ(SetZRF8MessageState(nullptr, 11, true, 0), ZRF8_MSG_ERR);
    SetClock(nullptr);
}

TEST(Zrf8Message, ReceivedPacketGivesRssiLqiAndRawData)
{
    TZRF8Message m;
    ASSERT_EQ(SplitReceivedPacket("0631009A3F4512C85A03", &m), 0);
    // The announced 6 bytes end at 0x12. Then 0xC8 is 200, read as signed 200 - 256 = -56, and
    // 0x5A is 90. The final 03 is cut from RAWData.
    EXPECT_EQ(m.RSSI, -56);
    EXPECT_EQ(m.LQI, 90);
    EXPECT_EQ(m.RAWData, QByteArray("0631009A3F4512C85A"));
    TZRF8Message s;
    s.RAWData = "keep";
    EXPECT_EQ(SplitReceivedPacket("0631009", &s), -1);
    EXPECT_EQ(s.RAWData, QByteArray("keep"));
}
