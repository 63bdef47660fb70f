// The listening window's table on a stream of telegrams: which telegrams the filter takes,
// which slot a new transmitter takes when all 16 are used, the identification message that
// moves its row to the top, the reception paths, and the rows after a slot is erased.
#include "model/Message.h"
#include "model/Object.h"
#include "search/IdentTable.h"
#include "tests/unit/trees/tree_world.h"

#include <gtest/gtest.h>

namespace {

class IdentTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.Ready = true;
        table.FilterTab = IdentFilter::All;
        table.Now = [this] { return now; };
        table.FindObject = [this](int32_t id) {
            return world.list.SearchID(id, ElementList::Project | ElementList::Search2);
        };
    }
    // A wall button of the project, or (heard) one found by listening.
    TZRF8Element *Button(int32_t id, bool heard = false)
    {
        TZRF8Element *e = world.Add(id, QStringLiteral("Button %1").arg(id & 0xFF));
        if (heard)
            e->ArrayIdent = ElementList::Search2;
        return e;
    }
    // A button telegram: state byte 6 with bit 4, the identify flag, path bits in byte 2.
    static TZRF8Message Telegram(int32_t id, bool identify, uint8_t state = 0x10, uint8_t flags = 0)
    {
        TZRF8Message m;
        m.DevID = uint32_t(id);
        m.MsgType = 1;
        m.MsgData[0] = 8;
        m.MsgData[1] = 0x01;
        m.MsgData[2] = uint8_t(flags | (identify ? 0x80 : 0));
        m.MsgData[6] = state;
        m.MsgData[7] = 0x42;
        m.RSSI = -60;
        return m;
    }
    int32_t Hear(int32_t id, bool identify, uint8_t state = 0x10)
    {
        now += 1.0 / 86400.0;
        const TZRF8Message m = Telegram(id, identify, state);
        return table.AddMessage(&m, world.list.SearchID(id, ElementList::Project | ElementList::Search2), false);
    }
    int32_t RowOf(int32_t id) const
    {
        for (const TIdentRec &r : table.Slots)
            if (r.DevID == id)
                return r.Row;
        return 0;
    }

    TTreeWorld world;
    TIdentTable table;
    double now = 46000.0;
};

} // namespace

TEST_F(IdentTableTest, FilterTakesByTabIdentificationAndDeviceKind)
{
    Button(0xBF0001);
    Button(0xBF0002, true);
    world.Add(0x201B2C, QStringLiteral("Relay")); // a receiver: never a transmitter of the table
    struct Case {
        int tab;
        bool addNonIni;
        int32_t id;
        bool identify;
        bool taken;
    };
    const Case cases[] = {
        {IdentFilter::Project, false, 0xBF0001, true, true},
        {IdentFilter::Project, false, 0xBF0002, true, false}, // heard, not in the project
        {IdentFilter::New, false, 0xBF0002, true, true},
        {IdentFilter::New, false, 0xBF0001, true, false},
        {IdentFilter::All, false, 0xBF0001, true, true},
        {IdentFilter::All, false, 0xBF0002, true, true},
        {IdentFilter::None, false, 0xBF0001, true, false},
        {IdentFilter::All, false, 0xBF0001, false, false}, // a state telegram without the option
        {IdentFilter::All, true, 0xBF0001, false, true},
        {IdentFilter::All, true, 0x201B2C, true, false}, // not transmit-only
    };
    for (const Case &c : cases) {
        table.ClearAll();
        table.FilterTab = c.tab;
        table.Config = IdentConfig::Default | (c.addNonIni ? IdentConfig::AddNonIni : 0);
        EXPECT_EQ(Hear(c.id, c.identify) >= 0, c.taken) << "tab " << c.tab << " id " << std::hex << c.id;
    }

    // A device already in the table is taken whatever the filter says.
    table.ClearAll();
    table.FilterTab = IdentFilter::All;
    ASSERT_GE(Hear(0xBF0001, true), 0);
    table.FilterTab = IdentFilter::None;
    EXPECT_GE(Hear(0xBF0001, false), 0);
    // A state telegram whose byte 6 has neither bit 4 nor 5 is no button event.
    EXPECT_EQ(Hear(0xBF0001, false, 0x01), -1);
    // Nothing is taken while the window is not ready.
    table.Ready = false;
    EXPECT_EQ(Hear(0xBF0001, true), -1);
}

TEST_F(IdentTableTest, NewTransmitterReusesTheLeastRecentlyHeardSlotWithoutIdentification)
{
    table.Config = IdentConfig::Default | IdentConfig::AddNonIni;
    table.Config &= ~IdentConfig::IniTop; // rows stay in slot order
    for (int i = 1; i <= 17; ++i)
        Button(0xBF0000 + i);
    // 16 transmitters fill the table; 0xBF0001 and 0xBF0002 identified themselves (locked).
    for (int i = 1; i <= 16; ++i)
        ASSERT_EQ(Hear(0xBF0000 + i, i <= 2), i - 1);
    // 0xBF0003 is heard again: the least recently heard unlocked slot is now 0xBF0004's.
    Hear(0xBF0003, false, 0x20);
    const int32_t slot = Hear(0xBF0011, false);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(table.Slots[size_t(slot)].DevID, 0xBF0011);
    EXPECT_EQ(RowOf(0xBF0004), 0) << "the oldest unlocked slot was taken";
    EXPECT_NE(RowOf(0xBF0001), 0);
    EXPECT_NE(RowOf(0xBF0003), 0);

    // All 16 locked: the least recently heard slot of all goes.
    table.ClearAll();
    for (int i = 1; i <= 16; ++i)
        Hear(0xBF0000 + i, true);
    Hear(0xBF0001, true, 0x20); // heard again: now 0xBF0002 is the oldest
    ASSERT_GE(Hear(0xBF0011, true), 0);
    EXPECT_EQ(RowOf(0xBF0002), 0);
    EXPECT_NE(RowOf(0xBF0001), 0);
    EXPECT_EQ(table.UsedCount(), 16);
}

TEST_F(IdentTableTest, IdentificationMovesTheRowToTheTopAndErasingRenumbers)
{
    for (int i = 1; i <= 6; ++i)
        Button(0xBF0000 + i);
    table.Config = IdentConfig::Default | IdentConfig::AddNonIni;
    for (int i = 1; i <= 6; ++i)
        Hear(0xBF0000 + i, false);
    ASSERT_EQ(RowOf(0xBF0005), 5);
    // An identification of the device in row 5 moves it to row 1; rows 1-4 move down by one.
    Hear(0xBF0005, true);
    EXPECT_EQ(RowOf(0xBF0005), 1);
    EXPECT_EQ(RowOf(0xBF0001), 2);
    EXPECT_EQ(RowOf(0xBF0004), 5);
    EXPECT_EQ(RowOf(0xBF0006), 6);
    EXPECT_EQ(table.SelectRow, 1);
    const TIdentRec *top = table.SlotOfRow(1);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->InitLock);
    EXPECT_EQ(top->TxName, QStringLiteral("Button 5"));

    // Erasing row 2 moves the rows below up; the free slots follow the used rows.
    table.ClearSlot(table.SlotIndexOfRow(2), true, true);
    EXPECT_EQ(RowOf(0xBF0001), 0);
    EXPECT_EQ(RowOf(0xBF0002), 2);
    EXPECT_EQ(RowOf(0xBF0006), 5);
    EXPECT_EQ(table.LastUsedRow(), 5);
    std::vector<int32_t> rows;
    for (const TIdentRec &r : table.Slots)
        rows.push_back(r.Row);
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rows[size_t(i)], i + 1) << "every row is held by one slot";
}

TEST_F(IdentTableTest, ReceptionPathsAndRetransmissionText)
{
    struct Case {
        uint8_t flags; // byte 2: bit 3 no acknowledgement, bits 0-1 retransmissions
        uint8_t retr0, retr1;
        int path;
        uint32_t word;
    };
    const Case cases[] = {
        {0x00, 0, 0, 3, 0},
        {0x08, 0, 0, 7, 0},
        {0x01, 0x4A, 0, 1, 0x4A},      // bits 3-4 of the first byte: 1
        {0x02, 0x40, 0x12, 2, 0x4012}, // two: bits 3-4 of the second byte: 2
        {0x0A, 0x40, 0x12, 6, 0x4012}, // and no acknowledgement: + 4
        {0x03, 0xFF, 0xFF, 3, 0},      // three counts as none
    };
    for (const Case &c : cases) {
        TZRF8Message m = Telegram(0xBF0001, false, 0x10, c.flags);
        m.RetrData[0] = c.retr0;
        m.RetrData[1] = c.retr1;
        EXPECT_EQ(TIdentTable::PathIndex(m), c.path) << int(c.flags);
        EXPECT_EQ(TIdentTable::PathWord(m), c.word) << int(c.flags);
    }

    // A telegram relayed by repeater index 1 of group 2: the text names the group and "[2]".
    Button(0xBF0001);
    TZRF8Message m = Telegram(0xBF0001, true, 0x10, 0x01);
    m.RetrData[0] = uint8_t((2 << 5) | (1 << 3) | 0x02);
    m.RSSI = -72;
    const int32_t slot = table.AddMessage(&m, world.list.SearchID(0xBF0001, ElementList::Project), false);
    ASSERT_GE(slot, 0);
    const TIdentRec &r = table.Slots[size_t(slot)];
    EXPECT_EQ(table.RetrText(r), QStringLiteral("2 [2]"));
    EXPECT_EQ(r.Rssi[1], -72);
    EXPECT_TRUE(r.ACKUsed);
    EXPECT_EQ(table.ShownRssi(r), 0) << "the direct path was not heard";
}

TEST_F(IdentTableTest, HeardDeviceLeavesTheTableOnceItJoinsTheProject)
{
    TZRF8Element *heard = Button(0xBF0001, true);
    Button(0xBF0002);
    ASSERT_GE(Hear(0xBF0001, true), 0);
    ASSERT_GE(Hear(0xBF0002, true), 0);
    EXPECT_EQ(table.SlotOfRow(RowOf(0xBF0001))->TxName, QStringLiteral("[BF0001]"));
    table.RenewNames();
    EXPECT_EQ(table.UsedCount(), 2);
    heard->ArrayIdent = ElementList::Real;
    table.RenewNames();
    EXPECT_EQ(RowOf(0xBF0001), 0);
    EXPECT_EQ(RowOf(0xBF0002), 1);

    // A device that left the lists is cleared at the next renewal.
    world.list.Clear(acForce);
    table.RenewNames();
    EXPECT_EQ(table.UsedCount(), 0);
}

// The last data byte of a telegram counts: the state keeps the data up to the message's length
// (data byte 0) and clears what lies beyond it, the state text reads up to that byte, and a
// telegram that differs from the one before only in that byte renews the state.
TEST_F(IdentTableTest, StateKeepsTheDataUpToTheLastByteAndFollowsAChangeOfIt)
{
    const int32_t id = 0xBF0003;
    ASSERT_NE(Button(id), nullptr);
    TZRF8Message m = Telegram(id, true); // length 8: data bytes 0-8
    m.MsgData[8] = 0x5A;                 // the last one
    m.MsgData[9] = 0x77;                 // beyond the message
    now += 1.0 / 86400.0;
    TZRF8Object *object = world.list.SearchID(id, ElementList::Project | ElementList::Search2);
    ASSERT_NE(object, nullptr);
    const int32_t slot = table.AddMessage(&m, object, false);
    ASSERT_GE(slot, 0);
    TIdentRec &r = table.Slots[size_t(slot)];
    EXPECT_EQ(r.StateData[6], 0x10);
    EXPECT_EQ(r.StateData[7], 0x42);
    EXPECT_EQ(r.StateData[8], 0x5A);
    EXPECT_EQ(r.StateData[9], 0);
    // The state text: the kind's words, or the state bytes 6 up to the length in hex.
    TBytes bytes(50, 0);
    for (int i = 0; i <= 8; ++i)
        bytes[size_t(i)] = m.MsgData[i];
    const QString words = object->DejPopisStavuKanalu(bytes, 50);
    EXPECT_EQ(r.State, words.isEmpty() || words == "?" ? QStringLiteral("10425A") : words);

    // The same telegram again: nothing changed, the state text stays as it is.
    r.State = QStringLiteral("(kept)");
    now += 1.0 / 86400.0;
    ASSERT_EQ(table.AddMessage(&m, object, false), slot);
    EXPECT_EQ(r.State, "(kept)");
    // Only the last byte differs: the state is renewed.
    m.MsgData[8] = 0x5B;
    now += 1.0 / 86400.0;
    ASSERT_EQ(table.AddMessage(&m, object, false), slot);
    EXPECT_EQ(r.StateData[8], 0x5B);
    EXPECT_NE(r.State, "(kept)");
    if (words.isEmpty() || words == "?") {
        EXPECT_EQ(r.State, QStringLiteral("10425B"));
    }
}
