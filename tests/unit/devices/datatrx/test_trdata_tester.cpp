// The firmware tester's machine of the data transceiver: the commands it puts into the DATA
// object's buffer step by step, the replies it takes (the object's reply memory filled as the
// command engine fills it), the grid and summary it builds, and the value and macro texts it
// derives from the lists.
#include "devices/datatrx/TRDataTester.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

class TrDataTesterTest : public ::testing::Test {
protected:
    TZRF8Object data;
    TTrDataTester t{&data};

    Bytes Cmd() const { return Bytes(data.CMD.begin(), data.CMD.end()); }
    // The command engine carried the command out: no second state (a write), or this one.
    void Done(const Bytes &reply = {})
    {
        data.MemSlaveState.assign(reply.begin(), reply.end());
        data.MemStateState = MemState::Read;
    }
};

TEST_F(TrDataTesterTest, ValueEntriesAndMacroTextsAsSent)
{
    const std::pair<const char *, const char *> values[] = {
        {"$0080", "00000080"}, {"$8765", "00008765"}, {"", "3F800000"},          {"0", "00000000"},
        {"-1", "FFFFFFFF"},    {"1.5", "3FC00000"},   {"$87654321", "87654321"}, {"abc", "3F800000"},
    };
    for (const auto &[entry, field] : values)
        EXPECT_EQ(TTrDataTester::ValueEntryToField(QString::fromLatin1(entry)), QString::fromLatin1(field)) << entry;

    const struct {
        const char *macro;
        int32_t var;
        const char *sent;
    } macros[] = {
        {"%:12d", 7, "%:7d"},
        {"%:12d", 12, "%:12d"},
        {"%:0b", 3, "%:3b"},
        {"A%:1d B%:2d", 30, "A%:30d B%:30d"},
        {"0123456789ABCDEF%:1d", 25, "0123456789ABCDEF%:2"}, // cut to 19 bytes: the index digit beyond it dropped
        {"no macro", 5, "no macro"},
    };
    for (const auto &m : macros)
        EXPECT_EQ(TTrDataTester::MacroForVar(QString::fromLatin1(m.macro), m.var), QByteArray(m.sent)) << m.macro;

    // The value field must give exactly four bytes.
    t.ValueField = QStringLiteral("123456");
    EXPECT_FALSE(t.StartValueTest());
    EXPECT_EQ(t.TestState, 0u);
    EXPECT_TRUE(t.ChooseValue(3)); // "$0080"
    EXPECT_EQ(t.ValueField, QStringLiteral("00000080"));
    EXPECT_EQ(t.TestMakroValueU32, 0x80u);
}

TEST_F(TrDataTesterTest, SameTypeRunWritesReadsBackAndSumsUp)
{
    t.ValueField = QStringLiteral("87654321");
    ASSERT_TRUE(t.StartValueTest());
    EXPECT_EQ(t.TestState, 0x10400u);
    t.AutomatProcess(); // the header row
    EXPECT_EQ(t.Grid()[2][0], QStringLiteral("VAL=87654321"));
    EXPECT_EQ(t.Grid()[2][4], QStringLiteral("31 FLOAT"));
    for (int32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        t.AutomatProcess(); // the write with the slot's own type
        const uint8_t var = uint8_t(slot + 1), type = uint8_t(28 + slot);
        EXPECT_EQ(Cmd(), (Bytes{10, type, 0, 0xFF, 0xFF, 0xFF, var, 0x87, 0x65, 0x43, 0x21}));
        EXPECT_EQ(data.MemStateState, MemState::Write);
        EXPECT_EQ(t.WaitObjQueryVal, var);
        Done();
        t.AutomatProcess(); // no reply yet: the variable is read
        EXPECT_EQ(Cmd(), (Bytes{2, 0xFE, var}));
        // A reply for another variable is not taken.
        Done({0x90, uint8_t(var + 1), type, 0, 0, 1, 2, 3, 4});
        t.AutomatProcess();
        EXPECT_TRUE(t.WaitObjReplyState);
        Done({0x90, var, 30, 0, 0, 0x87, 0x65, 0x43, 0x21});
        t.AutomatProcess();
        EXPECT_FALSE(t.WaitObjReplyState);
        EXPECT_EQ(t.Grid()[3][size_t(1 + slot)], QStringLiteral("87 65 43 21"));
        EXPECT_EQ(t.Grid()[4][size_t(1 + slot)], QStringLiteral("-2023406815"));
        EXPECT_EQ(t.SlotValue[size_t(slot)], QStringLiteral("-2023406815 (87 65 43 21)"));
    }
    EXPECT_EQ(t.Grid()[3][0], QStringLiteral("Set by same VT"));
    EXPECT_EQ(t.TestState, 0x100u);
    ASSERT_EQ(t.Memo.size(), 1);
    EXPECT_EQ(t.Memo[0], QStringLiteral("TV: \"VAL=87654321\": 87 65 43 21 / 87 65 43 21 / 87 65 43 21 / 87 65 43 21"));
    EXPECT_EQ(t.TestRow, 5);
    t.AutomatProcess(); // nothing more to test
    EXPECT_EQ(t.TestState, 0u);
}

TEST_F(TrDataTesterTest, MixedTypesWriteEveryTypeIntoEverySlot)
{
    t.MixedTypes = true;
    t.SlotVar = {1, 1, 1, 1};
    ASSERT_TRUE(t.StartValueTest());
    t.AutomatProcess();
    std::vector<int32_t> types;
    for (int32_t n = 0; n < 16; ++n) {
        t.AutomatProcess();
        ASSERT_EQ(data.CMD.size(), 11u) << n;
        types.push_back(data.CMD[1]);
        Done({0x90, 1, 28, 0, 0, 0, 0, 0, uint8_t(n)});
        t.AutomatProcess();
    }
    EXPECT_EQ(types, (std::vector<int32_t>{31, 30, 29, 28, 31, 30, 28, 29, 31, 29, 28, 30, 28, 29, 30, 31}));
    EXPECT_EQ(t.Grid()[3][0], QStringLiteral("Set by VT UINT32"));
    EXPECT_EQ(t.Grid()[6][0], QStringLiteral("Set by VT FLOAT32"));
    ASSERT_EQ(t.Memo.size(), 4);
    EXPECT_TRUE(t.Memo[0].startsWith(QStringLiteral("TV0: \"VAL=87654321\": "))) << t.Memo[0].toStdString();
    EXPECT_EQ(t.TestRow, 7);
}

TEST_F(TrDataTesterTest, MacroTestSendsTheSlotsIndexAndShowsTheFrames)
{
    t.SlotVar = {7, 12, 1, 2};
    t.MacroField = QStringLiteral("%:12d");
    t.StartMacroTest();
    t.AutomatProcess(); // to slot 0
    const char *sent[] = {"%:7d", "%:12d", "%:1d", "%:2d"};
    for (int32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        t.AutomatProcess();
        const QByteArray text(sent[slot]);
        Bytes expect{uint8_t(text.size() + 6), uint8_t(0xA0 + text.size()), 0x40, 0, 0, 0, 0xA0};
        expect.insert(expect.end(), text.begin(), text.end());
        EXPECT_EQ(Cmd(), expect);
        EXPECT_EQ(t.WaitObjQueryVal, 255);
        Done({0x90, 0xFF, 0, 0, 0, '4', uint8_t('0' + slot)});
        t.AutomatProcess();
        EXPECT_EQ(t.Grid()[2][size_t(1 + slot)], QStringLiteral("\"4") + QChar(u'0' + slot) + QLatin1Char('"'));
    }
    EXPECT_EQ(t.Grid()[2][0], QStringLiteral("%:12d"));
    ASSERT_EQ(t.Memo.size(), 1);
    EXPECT_EQ(t.Memo[0], QStringLiteral("TM:\"%:12d\": \"40\" / \"41\" / \"42\" / \"43\""));
    EXPECT_TRUE(t.LastReplyText.startsWith(QStringLiteral("Reply Frame: 34 33 \"43\"")));

    // A binary conversion shows the frame in hex.
    t.MacroField = QStringLiteral("%:1b");
    t.StartMacroTest();
    t.AutomatProcess();
    t.AutomatProcess();
    Done({0x90, 0xFF, 0, 0, 0, 0x00, 0x2A});
    t.AutomatProcess();
    EXPECT_EQ(t.Grid()[3][1], QStringLiteral("00 2A"));
}

TEST_F(TrDataTesterTest, AllMacrosRunsTheListAfterAValueAndStopsWhenItWraps)
{
    t.ApplyPreset(2);
    ASSERT_EQ(t.Macros.size(), 8);
    t.Macros = {QStringLiteral("%:1w"), QStringLiteral("%4:1w")};
    t.AllMacros = true;
    t.SlotVar = {1, 1, 1, 1};
    t.MacroIndex = 0;
    t.ChooseMacro(0);
    auto runMacro = [&] {
        t.AutomatProcess(); // to slot 0
        for (int32_t slot = 0; slot < 4; ++slot) {
            t.AutomatProcess();
            Done({0x90, 0xFF, 0, 0, 0, 'x'});
            t.AutomatProcess();
        }
    };
    runMacro();
    t.AutomatProcess(); // between tests: the next macro
    EXPECT_EQ(t.MacroField, QStringLiteral("%4:1w"));
    EXPECT_EQ(t.TestState >> 16, 2u);
    runMacro();
    t.AutomatProcess(); // the list wrapped: done
    EXPECT_EQ(t.TestState, 0u);
    EXPECT_EQ(t.Memo.size(), 2);
    // A slot without a variable sends nothing and the test waits there.
    t.SlotVar[0] = 0;
    t.ChooseMacro(0);
    t.AutomatProcess();
    data.CMD.clear();
    t.AutomatProcess();
    EXPECT_TRUE(data.CMD.empty());
    EXPECT_EQ(t.TestState, 0x20200u);
}

} // namespace
