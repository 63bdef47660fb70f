// The data transceiver's setup window without a window: the command buffers of the test page, the
// frame and value edits with their escapes, the DATA object's state as the page shows it, the
// commands' road through the objects (online only, read-back after a write, read-all), the line
// configuration and its locks, the record pages, and OK, which refuses records that do not fit
// the configuration memory and then writes nothing at all.
#include "base/Codings.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataCommands.h"
#include "devices/datatrx/TRDataRecordTables.h"
#include "devices/datatrx/TRDataSetupModel.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "tests/unit/devices/catalogue_test_util.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// ---- command buffers ----

TEST(TrDataCommands, BuffersOfEveryTestPageCommand)
{
    struct Case {
        const char *what;
        TBytes cmd, expected;
    };
    const Case cases[] = {
        {"AB into 3-byte string variable 2",
         TrDataWriteVarCmd(2, 3, TrDataValueFromEdit(3, QStringLiteral("AB"))),
         {0x08, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0x02, 0x41, 0x42}},
        {"1.0 into FLOAT variable 5",
         TrDataWriteVarCmd(5, 31, TrDataValueFromEdit(31, QStringLiteral("1.0"))),
         {0x0A, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0x05, 0x3F, 0x80, 0x00, 0x00}},
        {"-2 into INT32 variable 1",
         TrDataWriteVarCmd(1, 30, TrDataValueFromEdit(30, QStringLiteral("-2"))),
         {0x0A, 0x1E, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"300 into MSGID variable 4 (clamped, four bytes)",
         TrDataWriteVarCmd(4, 29, TrDataValueFromEdit(29, QStringLiteral("300"))),
         {0x0A, 0x1D, 0x00, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00, 0xFF}},
        {"read variable 7", TrDataReadVarCmd(7), {0x02, 0xFE, 0x07}},
        {"message 3 by its configuration", TrDataSendMsgCmd(3, 255, 255, 255), {0x05, 0x20, 0x03, 0xFF, 0xFF, 0xFF}},
        {"message 1, no delay, twice, repeat 5", TrDataSendMsgCmd(1, 0, 1, 5), {0x05, 0x20, 0x01, 0x00, 0x01, 0x05}},
        {"data 01 02 03 (2001)",
         TrDataDirectFrameCmd(TrDataDirect::Data, TrDataFrameFromEdit(TrDataDirect::Data, QStringLiteral("01 02 03"))),
         {0x09, 0xA3, 0x40, 0x64, 0x00, 0x05, 0x00, 0x01, 0x02, 0x03}},
        {"text A\\r (2000)",
         TrDataDirectFrameCmd(TrDataDirect::Text, TrDataFrameFromEdit(TrDataDirect::Text, QStringLiteral("A\\r"))),
         {0x08, 0xA2, 0x40, 0x64, 0x00, 0x05, 0x00, 0x41, 0x0D}},
        {"text with macros (2004)",
         TrDataDirectFrameCmd(TrDataDirect::TextMacro, {'%', 'd'}),
         {0x08, 0xA2, 0x40, 0x64, 0x00, 0x05, 0x40, '%', 'd'}},
        {"test macro (2006)",
         TrDataDirectFrameCmd(TrDataDirect::TestMacro, {'%', 'd'}),
         {0x08, 0xA2, 0x40, 0x64, 0x00, 0x05, 0x60, '%', 'd'}},
        {"older firmware data (1001)",
         TrDataDirectFrameCmd(TrDataDirect::OldData,
                              TrDataFrameFromEdit(TrDataDirect::OldData, QStringLiteral("0d0A"))),
         {0x03, 0x82, 0x0D, 0x0A}},
        {"reset counters", TrDataControlCmd(TrDataControl::ResetCounters), {0x06, 0xA0, 0x0C, 0, 0, 0, 0}},
        {"stop all sending", TrDataControlCmd(TrDataControl::StopAllSending), {0x06, 0xA0, 0x20, 0, 0, 0, 0}},
        {"flush", TrDataControlCmd(TrDataControl::Flush), {0x06, 0xA0, 0x10, 0, 0, 0, 0}},
        {"relay on", TrDataRelayCmd(true), {0x01, 0x1F}},
        {"relay off", TrDataRelayCmd(false), {0x01, 0x0F}},
        {"state query", TrDataStateQueryCmd(), {0x00}},
        // Nothing to send: the buffer stays empty.
        {"write without value", TrDataWriteVarCmd(2, 3, {}), {}},
        {"write without variable", TrDataWriteVarCmd(0, 30, {1, 2, 3, 4}), {}},
        {"write of an undefined type", TrDataWriteVarCmd(2, 255, {1}), {}},
        {"four bytes into a 3-byte string", TrDataWriteVarCmd(2, 3, {1, 2, 3, 4}), {}},
        {"message 0", TrDataSendMsgCmd(0, 255, 255, 255), {}},
        {"message beyond a byte", TrDataSendMsgCmd(256, 255, 255, 255), {}},
        {"empty direct frame", TrDataDirectFrameCmd(TrDataDirect::Data, {}), {}},
        {"direct frame of a message entry", TrDataDirectFrameCmd(3, {1}), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.cmd, c.expected) << c.what;
}

TEST(TrDataCommands, DirectFramesAreCutTo19Bytes)
{
    const TBytes frame = TrDataFrameFromEdit(TrDataDirect::Data, QString(QStringLiteral("AA ")).repeated(25));
    ASSERT_EQ(frame.size(), 19u);
    const TBytes cmd = TrDataDirectFrameCmd(TrDataDirect::Data, frame);
    EXPECT_EQ(cmd[0], 19 + 6);
    EXPECT_EQ(cmd[1], 0xA0 + 19);
    const TBytes old = TrDataDirectFrameCmd(TrDataDirect::OldText, TBytes(30, 'x'));
    EXPECT_EQ(old.size(), 2u + 19u);
    EXPECT_EQ(old[1], 0x80 + 19);
    // The hexadecimal form under the edit stops at 56 characters.
    EXPECT_EQ(TrDataHexText(frame, 56).size(), 56);
}

// What the user types as escaped text comes out as the bytes it stands for, and the bytes
// escaped again read back the same.
TEST(TrDataCommands, EscapedFramesAndValuesRoundTrip)
{
    struct Case {
        const char *typed;
        TBytes bytes;
    };
    const Case cases[] = {
        {"A\\tB\\n", {'A', 0x09, 'B', 0x0A}},
        {"\\x02STX\\x03", {0x02, 'S', 'T', 'X', 0x03}},
        {"\\\"q\\'\\\\", {'"', 'q', '\'', '\\'}},
        {"\\b\\f\\v\\r", {0x08, 0x0C, 0x0B, 0x0D}},
        {"\\xff\\xFE", {0xFF, 0xFE}},
        {"\\z", {'z'}},   // a backslash before another character stands for it
        {"\\x00", {'?'}}, // a pair giving 0 yields "?" (the line takes no zero from a text)
        {"%:1d", {'%', ':', '1', 'd'}},
    };
    for (const Case &c : cases) {
        const TBytes got = TrDataFrameFromEdit(TrDataDirect::Text, QString::fromLatin1(c.typed));
        EXPECT_EQ(got, c.bytes) << c.typed;
        const QByteArray raw(reinterpret_cast<const char *>(got.data()), qsizetype(got.size()));
        EXPECT_EQ(TrDataFrameFromEdit(TrDataDirect::Text, QString::fromLatin1(EscapeCStr(raw, 254))), got) << c.typed;
    }
    // A string variable takes the unescaped text, cut to its length.
    EXPECT_EQ(TrDataValueFromEdit(3, QStringLiteral("\\x01BCD")), (TBytes{0x01, 'B', 'C'}));
    EXPECT_TRUE(TrDataValueFromEdit(3, QString()).empty());
    // A value that is no number takes the type's default of kind 0.
    EXPECT_EQ(TrDataValueFromEdit(30, QStringLiteral("abc")).size(), 4u);
    EXPECT_EQ(TrDataValueFromEdit(28, QStringLiteral("#1234")), (TBytes{0x00, 0x00, 0x12, 0x34}));
}

TEST(TrDataCommands, StateBytesAsThePageShowsThem)
{
    const TBytes s{0x31, 0x01, 0x00, 3, 4, 255, 15, 0x34, 0x12, 0x02, 0x00, 15};
    const TTrDataStateView v = TrDataDecodeState(s, true);
    ASSERT_TRUE(v.Known);
    EXPECT_EQ(v.Valid, QStringLiteral("INVALID+VALID"));
    EXPECT_EQ(v.DataObjState, QStringLiteral("1"));
    EXPECT_EQ(v.TxBufferFree, QStringLiteral("256"));
    EXPECT_EQ(v.LastTx, QStringLiteral("3 (> 25 s)"));
    EXPECT_EQ(v.LastRx, QStringLiteral("4 (1,5 s)"));
    EXPECT_EQ(v.TxCounter, QStringLiteral("4660 bytes")); // least significant byte first
    EXPECT_EQ(v.RxCounter, QStringLiteral("2 bytes"));
    EXPECT_EQ(v.TxLockTime, QStringLiteral("Locked (1,5 s)"));
    TBytes t = s;
    t[11] = 255;
    EXPECT_EQ(TrDataDecodeState(t, true).TxLockTime, QStringLiteral("Locked (> 25,5 s)"));
    t[11] = 0;
    t[0] = 0x10;
    EXPECT_EQ(TrDataDecodeState(t, true).TxLockTime, QStringLiteral("-"));
    EXPECT_EQ(TrDataDecodeState(t, true).Valid, QStringLiteral("VALID"));
    // Older firmware: no counters; a second state (bit 7) or a short state is not the state.
    EXPECT_TRUE(TrDataDecodeState(s, false).TxCounter.isEmpty());
    EXPECT_EQ(TrDataDecodeState(s, false).TxTimer, QStringLiteral("255"));
    t[0] = 0x80;
    EXPECT_FALSE(TrDataDecodeState(t, true).Known);
    EXPECT_FALSE(TrDataDecodeState({0, 1, 2, 3, 4, 5}, true).Known);
    const TTrDataSlaveReply r = TrDataDecodeSlave({0x80, 2, 0x3E, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE});
    EXPECT_EQ(r.Index, 2);
    EXPECT_EQ(r.Type, 30);
    EXPECT_EQ(r.Age, 0x102);
    EXPECT_EQ(r.Value, (TBytes{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(TrDataDecodeSlave({0x80, 2, 30, 0}).Index, -1);
}

// ---- the model on a catalogue device ----

class TrDataSetupTest : public CatalogueTextsTest {
protected:
    // A catalogue data transceiver (firmware 1.12 unless given) whose configuration memory holds
    // variables of the given types and names "v1", "v2" ...
    static std::unique_ptr<TZRF8Element> Device(const std::vector<int32_t> &varTypes, int32_t fw = 0x0112)
    {
        auto e = TZRF8InitElement::NewElement(0xAE0001, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->FWVer = fw;
        TZRF8CfgRecList chain;
        TZRF8CfgRecList::DeCodeCfgMem(chain, e.get(), 0);
        int n = 0;
        for (int32_t t : varTypes) {
            TTrDataVariable v;
            v.Type = t;
            v.Name = QStringLiteral("v%1").arg(++n);
            TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, 3, 32), v);
        }
        EXPECT_GE(TrDataEncodeRecords(chain, *e).Result, 0);
        e->MemConfig.State = MemState::Read;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            o->MemConfigState = MemState::Read;
        return e;
    }
};

TEST_F(TrDataSetupTest, CommandsGoOutOnlyOnlineAndAWriteIsReadBack)
{
    auto e = Device({3, 30});
    TTrDataSetupModel m(e.get(), false, -1);
    TTrDataCommands &c = m.Commands();
    TZRF8Object *data = e->ObjectOfIndex(0);
    ASSERT_EQ(c.DataObject(), data);
    ASSERT_EQ(c.Relays().size(), 2u);
    c.SelectVar(2);
    EXPECT_EQ(c.SelectedVarType(), 30);
    c.SetNewValueText(QStringLiteral("-2"));
    EXPECT_EQ(c.NewValueHex(), QStringLiteral("FF FF FF FE"));
    EXPECT_FALSE(c.WriteVar()); // offline: nothing is sent
    EXPECT_TRUE(data->CMD.empty());
    EXPECT_EQ(data->MemStateState, 0);

    c.SetOnline(true);
    ASSERT_TRUE(c.WriteVar());
    EXPECT_EQ(data->CMD, (TBytes{0x0A, 0x1E, 0x00, 0xFF, 0xFF, 0xFF, 0x02, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(data->MemStateState, MemState::Write);
    EXPECT_TRUE(c.WaitingForReadBack());
    c.Refresh(); // still busy: no read yet
    EXPECT_EQ(data->CMD[1], 0x1E);
    // The state comes back: the read of the same variable follows.
    data->MemState = {0x10, 0x02, 0x00, 0, 0, 255, 255, 0, 0, 0, 0, 0};
    data->MemStateState = MemState::Read;
    c.Refresh();
    EXPECT_EQ(data->CMD, (TBytes{0x02, 0xFE, 0x02}));
    EXPECT_FALSE(c.WaitingForReadBack());
    // Its reply: the value shows, escaped and in hexadecimal.
    data->MemSlaveState = {0x90, 0x02, 30, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFE};
    data->MemStateState = MemState::Read;
    c.Refresh();
    EXPECT_EQ(c.ReadValueText(), QStringLiteral("-2; HEX: FF FF FF FE"));
    EXPECT_EQ(c.State().Valid, QStringLiteral("VALID"));

    // An undefined variable: no new-value edit, and a write leaves an empty buffer.
    c.SelectVar(9);
    EXPECT_FALSE(c.VarDefined());
    c.SetNewValueText(QStringLiteral("5"));
    EXPECT_FALSE(c.WriteVar());
    EXPECT_TRUE(data->CMD.empty());
    // A string variable's reply with a zero byte and a quote.
    c.SelectVar(1);
    EXPECT_EQ(c.SelectedVarType(), 3);
    data->MemSlaveState = {0x90, 0x01, 3, 0, 0, 'a', 0x00, '"'};
    c.Refresh();
    EXPECT_EQ(c.ReadValueText(), QStringLiteral("a!\\\"; HEX: 61 00 22"));
    // Relays: on, then their state.
    ASSERT_TRUE(c.SwitchRelay(1, true));
    EXPECT_EQ(e->ObjectOfIndex(5)->CMD, (TBytes{0x01, 0x1F}));
    EXPECT_EQ(c.RelayState(0), -1); // not read yet
    e->ObjectOfIndex(4)->MemState = {0x01};
    e->ObjectOfIndex(4)->MemStateState = MemState::Read;
    EXPECT_EQ(c.RelayState(0), 1);
    EXPECT_EQ(c.RelayDebugText(false), QStringLiteral("Relay1.State[]= 01"));
    EXPECT_EQ(c.StateDebugText(), QStringLiteral("Data.State[]= 10 02 00 00 00 FF FF 00 00 00 00 00"));
    EXPECT_FALSE(c.SwitchRelay(2, true)); // no third relay
}

TEST_F(TrDataSetupTest, AValueOutsideTheVariablesRangeIsNotWritten)
{
    // Variable 1 allows 0..100 (INT32), variable 2 -5..5 as FLOAT; variable 3 states no range
    // and keeps its type's whole range (its default minimum of 0 included). Variables 4-6 state
    // only a minimum (their records hold the minimum flag alone): 10 as INT32, -2.5 as FLOAT and
    // 1000 as UINT32, each with its type's whole range above it. Variable 7 is a text, whose four
    // typed characters make as many bytes as a number and are never taken for one.
    auto e = TZRF8InitElement::NewElement(0xAE0001, 0);
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->FWVer = 0x0112;
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::DeCodeCfgMem(chain, e.get(), 0);
    const auto floatBits = [](float f) { return std::bit_cast<uint32_t>(f); };
    const TTrDataVariable vars[] = {
        {TrDataVarType::Int32, 0, 0, 100, {}, QStringLiteral("percent")},
        {TrDataVarType::Float, 0, floatBits(-5.0f), floatBits(5.0f), {}, QStringLiteral("offset")},
        {TrDataVarType::Int32, 0, 0, 2147483647, {}, QStringLiteral("any")},
        {TrDataVarType::Int32, 0, 10, 2147483647, {}, QStringLiteral("from ten")},
        {TrDataVarType::Float, 0, floatBits(-2.5f), floatBits(10000.0f), {}, QStringLiteral("above")},
        {TrDataVarType::UInt32, 0, 1000, 4294967295u, {}, QStringLiteral("count")},
        {8, 0, 0, 0, {}, QStringLiteral("label")}, // a text of up to 8 characters: no range at all
    };
    for (const TTrDataVariable &v : vars)
        TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, 3, 32), v);
    ASSERT_GE(TrDataEncodeRecords(chain, *e).Result, 0);
    for (int32_t n : {4, 5, 6}) // the minimum flag alone
        ASSERT_EQ(TZRF8CfgRecList::SearchCfgRecAndReadHeaderByte(e.get(), 0, TrDataRecType::Variable, n, 0, -1) & 0xE0,
                  0x40)
            << n;
    TTrDataSetupModel m(e.get(), true, -1);
    TTrDataCommands &c = m.Commands();
    c.SetOnline(true);
    TZRF8Object *data = e->ObjectOfIndex(0);
    const struct {
        int32_t var;
        const char *typed;
        bool written;
    } cases[] = {
        {1, "500", false}, {1, "-1", false},        {1, "100", true},  {1, "0", true},          {2, "5.5", false},
        {2, "-5", true},   {3, "500", true},        {3, "-2", true},   {4, "9", false},         {4, "-1", false},
        {4, "10", true},   {4, "2147483647", true}, {5, "-3", false},  {5, "-2.5", true},       {5, "9999", true},
        {6, "999", false}, {6, "0", false},         {6, "1000", true}, {6, "4294967295", true}, {7, "door", true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.var) + " " + k.typed);
        c.SelectVar(k.var);
        data->CMD.clear();
        c.SetNewValueText(QString::fromLatin1(k.typed));
        EXPECT_EQ(c.RangeError().isEmpty(), k.written) << c.RangeError().toStdString();
        EXPECT_EQ(c.WriteVar(), k.written);
        EXPECT_EQ(data->CMD.empty(), !k.written);
    }
    // Refused, nothing waits for a read-back either.
    c.SelectVar(1);
    c.SetNewValueText(QStringLiteral("500"));
    EXPECT_FALSE(c.WriteVar());
    EXPECT_FALSE(c.WaitingForReadBack());
}

TEST_F(TrDataSetupTest, ADirectFrameSaysWhatItsHexEditLeftOut)
{
    auto e = Device({30});
    TTrDataSetupModel m(e.get(), true, -1);
    TTrDataCommands &c = m.Commands();
    c.SelectMsg(TrDataDirect::Data);
    c.SetFrameText(QStringLiteral("01 zz 0a 3"));
    EXPECT_EQ(c.FrameHex(), QStringLiteral("01 0A"));
    EXPECT_EQ(c.FrameSkipped(), QStringLiteral("ZZ3"));
    c.SetFrameText(QStringLiteral("01 02"));
    EXPECT_TRUE(c.FrameSkipped().isEmpty());
    // Text entries take every character as it stands.
    c.SelectMsg(TrDataDirect::Text);
    c.SetFrameText(QStringLiteral("ZZ"));
    EXPECT_TRUE(c.FrameSkipped().isEmpty());
}

TEST_F(TrDataSetupTest, MessageListsAndTheDirectFrameEntriesFollowTheFirmware)
{
    for (const int32_t fw : {0x0111, 0x0112}) {
        auto e = Device({});
        e->FWVer = fw;
        TTrDataSetupModel m(e.get(), true, -1);
        std::vector<int32_t> values;
        for (const auto &[v, text] : m.Commands().MsgEntries())
            values.push_back(v);
        ASSERT_EQ(values.size(), size_t(1 + 16 + 2 + (fw == 0x0112 ? 1 : 0))) << std::hex << fw;
        if (fw == 0x0112)
            EXPECT_EQ(std::vector<int32_t>(values.end() - 3, values.end()), (std::vector<int32_t>{2001, 2000, 2004}));
        else
            EXPECT_EQ(std::vector<int32_t>(values.end() - 2, values.end()), (std::vector<int32_t>{1000, 1001}));
        // Choosing a direct entry converts the frame edit by its kind.
        TTrDataCommands &c = m.Commands();
        c.SelectMsg(fw == 0x0112 ? TrDataDirect::Data : TrDataDirect::OldData);
        c.SetFrameText(QStringLiteral("41 42"));
        EXPECT_EQ(c.Frame(), (TBytes{0x41, 0x42}));
        c.SelectMsg(fw == 0x0112 ? TrDataDirect::Text : TrDataDirect::OldText);
        EXPECT_EQ(c.Frame(), (TBytes{'4', '1', ' ', '4', '2'}));
        ASSERT_TRUE(c.SendMsg());
        EXPECT_EQ(e->ObjectOfIndex(0)->CMD[1], fw == 0x0112 ? 0xA5 : 0x85);
    }
}

TEST_F(TrDataSetupTest, ReadAllStopsAtTheFirstUndefinedVariable)
{
    auto e = Device({30, 28});
    TTrDataSetupModel m(e.get(), true, -1);
    TTrDataCommands &c = m.Commands();
    TZRF8Object *data = e->ObjectOfIndex(0);
    c.StartReadAll();
    std::vector<TBytes> sent;
    for (int tick = 0; tick < 12; ++tick) {
        c.Tick();
        if (data->MemStateState == MemState::Write) {
            sent.push_back(data->CMD);
            data->MemStateState = MemState::Read; // the engine carried it out
        }
    }
    EXPECT_EQ(sent, (std::vector<TBytes>{{0x02, 0xFE, 0x01}, {0x02, 0xFE, 0x02}}));
    EXPECT_EQ(c.ReadAllState(), 0);
    EXPECT_EQ(c.ReadAllRows().size(), 32u);
    EXPECT_TRUE(c.ReadAllRows()[2].Key.startsWith(QLatin1Char('(')));
}

TEST_F(TrDataSetupTest, LineConfigurationLocksPresetsAndCheckSumValues)
{
    auto e = Device({});
    TTrDataSetupModel m(e.get(), false, -1);
    using M = TTrDataSetupModel;
    // The catalogue's DATA object stands on the factory protocol, locked: the line is read only.
    ASSERT_TRUE(m.ProtocolLocked());
    const uint8_t baud = m.DataByte(2);
    m.SetField(M::FBaud, 5);
    EXPECT_EQ(m.DataByte(2), baud);
    EXPECT_FALSE(m.ChangeObjDATA);
    m.Unlock();
    EXPECT_FALSE(m.ProtocolLocked());
    EXPECT_TRUE(m.ChangeObjDATA);
    // The unlocked code 0 is not in the list: it shows as a changed protocol.
    ASSERT_EQ(m.Protocol(), 0x00);
    m.SetField(M::FBaud, 5);
    EXPECT_EQ(m.Field(M::FBaud), 5);
    EXPECT_EQ(m.DataByte(2) >> 4, 5);
    // Word format and parity: seven bits with odd parity, then eight without.
    m.SetField(M::FWordFormat, 2);
    m.SetField(M::FParity, 3);
    EXPECT_EQ(m.DataByte(2) & 0x03, 0x03);
    EXPECT_EQ(m.DataByte(3) & 0x04, 0x00);
    m.SetField(M::FWordFormat, 0);
    EXPECT_FALSE(m.FieldEnabled(M::FParity));
    // Start and end characters only in the modes that use them.
    m.SetField(M::FStartDelim, 0);
    m.SetField(M::FEndDelim, 0);
    EXPECT_FALSE(m.FieldEnabled(M::FStartChar));
    m.SetField(M::FEndDelim, 2);
    EXPECT_TRUE(m.FieldEnabled(M::FStartChar));
    EXPECT_FALSE(m.FieldEnabled(M::FEndChar));
    // Check-sum values: a 16-bit "0x12" is 0x1200; an 8-bit value writes the low byte only.
    m.SetField(M::FCrcWidth, 1);
    m.CommitPoly(QStringLiteral("0x12"));
    EXPECT_EQ(m.PolyText(), QStringLiteral("0x1200"));
    EXPECT_EQ(m.DataByte(10), 0x12);
    m.SetField(M::FCrcWidth, 0);
    const uint8_t initHigh = m.DataByte(12);
    m.CommitInit(QStringLiteral("0xAB"));
    EXPECT_EQ(m.InitText(), QStringLiteral("0xAB"));
    EXPECT_EQ(m.DataByte(13), 0xAB);
    EXPECT_EQ(m.DataByte(12), initHigh);
    m.CommitInit(QStringLiteral("zz"));
    EXPECT_EQ(m.InitText(), QStringLiteral("0x00"));
    // Choosing protocol 129 applies its preset with its own code.
    m.ChooseProtocol(129);
    EXPECT_EQ(m.DataByte(14), 129);
    EXPECT_EQ(m.DataByte(1), 0x9C);
    // Idle times follow the baud rate: 9600 Bd, 10 bit times.
    m.Unlock();
    m.SetField(M::FBaud, 3);
    m.SetField(M::FIdleTime, 2);
    EXPECT_NEAR(m.ActIdleTime(), 10 * 1000000.0 / 9600, 0.01);
    EXPECT_TRUE(m.IdleTimeEntries()[2].second.startsWith(QStringLiteral("10*b (")));
    EXPECT_TRUE(m.IdleTimeEntries()[2].second.endsWith(QStringLiteral(" ms)")));
    EXPECT_EQ(m.IdleTimeEntries()[15].second, QStringLiteral("500 ms"));
}

TEST_F(TrDataSetupTest, OlderFirmwareKeepsTheEndiannessBit)
{
    auto e = Device({}, 0x0111);
    TTrDataSetupModel m(e.get(), false, -1);
    m.Unlock();
    const uint8_t b5 = m.DataByte(5);
    m.SetField(TTrDataSetupModel::FEndian, 1);
    EXPECT_EQ(m.DataByte(5), b5);
    EXPECT_EQ(m.Field(TTrDataSetupModel::FEndian), 0);
}

// The transmit page's buttons: "on" opens the transmit-configuration dialog, whose OK stores the
// word into the channel's shadow; a channel that transmits is switched off without the dialog.
TEST_F(TrDataSetupTest, TransmitChannelsSwitchOnThroughTheDialogAndOffAtOnce)
{
    auto e = Device({30});
    TTrDataSetupModel m(e.get(), false, -1);
    ASSERT_NE(m.TxCfg(1), nullptr);
    EXPECT_EQ(m.TxCfg(4), nullptr);
    EXPECT_FALSE(m.TxGroupView(1).On);
    int opened = 0;
    SetTrDataTxCfgFormOpener([&](TTRDATATXCFG &tx, const QString &) {
        ++opened;
        tx.edClick(30, 0); // the variable as the source: transmission on, variable 1
        return 1;
    });
    EXPECT_EQ(m.TxOnOff(1), 1);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(m.ChangeObjDATA);
    EXPECT_EQ(m.TxCfgByte(1, 1) & 0x90, 0x90);
    EXPECT_EQ(m.TxCfgByte(1, 6), 1);
    EXPECT_TRUE(m.TxGroupView(1).On);
    EXPECT_EQ(m.TxOnOff(1), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m.TxCfgByte(1, 1) & 0x10, 0);
    SetTrDataTxCfgFormOpener(nullptr);
    // OK writes the channel's bytes into its object.
    ASSERT_TRUE(m.Apply().Ok);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig[6], 1);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Changed);
}

TEST_F(TrDataSetupTest, StartPagesAndHiddenPages)
{
    auto e = Device({});
    using M = TTrDataSetupModel;
    EXPECT_EQ(M(e.get(), true, 150).StartPage(), M::PageTest);
    EXPECT_EQ(M(e.get(), false, 150).StartPage(), M::PageConfig);
    EXPECT_EQ(M(e.get(), false, 2).StartPage(), M::PageTxSetup);
    EXPECT_EQ(M(e.get(), false, 4).StartPage(), M::PageConfig); // a relay
    EXPECT_FALSE(M(e.get(), false, -1).PageVisible(M::PageTest, false));
    EXPECT_TRUE(M(e.get(), false, -1).PageVisible(M::PageTest, true));
    // A header that accepts no transmit messages hides their page.
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::DeCodeCfgMem(chain, e.get(), 0);
    TrDataRecOfIndex(chain, TrDataRecType::Header, 1)->SetHeaderData(0, 0);
    ASSERT_GE(TrDataEncodeRecords(chain, *e).Result, 0);
    const M m(e.get(), false, -1);
    EXPECT_FALSE(m.PageVisible(M::PageTxMsgs, false));
    EXPECT_TRUE(m.PageVisible(M::PageRxMsgs, false));
}

TEST_F(TrDataSetupTest, RecordPagesAddRemoveAndRawEdits)
{
    auto e = Device({30, 31, 28});
    TTrDataSetupModel m(e.get(), false, -1);
    TTrDataRecordTable vars(TTrDataRecordTable::Variables, m, nullptr);
    ASSERT_EQ(vars.rowCount(), 3);
    EXPECT_EQ(vars.data(vars.index(1, 3)).toString(), QStringLiteral("v2"));
    // "-" removes variable 3 only.
    m.RemoveVariable();
    vars.Refresh();
    ASSERT_EQ(vars.rowCount(), 2);
    EXPECT_EQ(vars.data(vars.index(1, 3)).toString(), QStringLiteral("v2"));
    EXPECT_TRUE(m.ChangeCfgMem);
    // "+" takes the type of the last variable when the page was filled (UINT32), no name.
    TZRF8CfgRecord *added = m.AddVariable();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(TrDataVarTypeOf(*added), 28);
    EXPECT_EQ(added->GetHeaderLen(), 2);
    EXPECT_EQ(added->GetDataLen(), 0);
    EXPECT_FALSE(added->IsDisabled());
    vars.Refresh();
    EXPECT_EQ(vars.rowCount(), 3);
    // Transmit messages: add is refused once MaxTxMsg records exist.
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(m.AddMsg(TrDataRecType::TxMsg), nullptr) << i;
    EXPECT_FALSE(m.CanAddMsg(TrDataRecType::TxMsg));
    EXPECT_EQ(m.AddMsg(TrDataRecType::TxMsg), nullptr);
    EXPECT_TRUE(m.CanAddMsg(TrDataRecType::RxMsg));
    // Raw: a header edit of two bytes gives header length 3; the header record stays locked.
    TZRF8CfgRecord *raw = m.AddRaw(5);
    ASSERT_NE(raw, nullptr);
    m.SetRawHeaderHex(raw, QStringLiteral("12 34"));
    EXPECT_EQ(raw->GetHeaderLen(), 3);
    EXPECT_EQ(raw->iHeaderData, (std::vector<uint8_t>{0x12, 0x34}));
    m.SetRawDataAscii(raw, QStringLiteral("a\\x01"));
    EXPECT_EQ(raw->iData, (std::vector<uint8_t>{'a', 0x01}));
    EXPECT_EQ(TTrDataSetupModel::RawAsciiText(raw), QStringLiteral("a\\x01"));
    m.ClearRaw(raw);
    EXPECT_TRUE(raw->IsDisabled());
    EXPECT_EQ(raw->GetHeaderLen(), 1);
    TZRF8CfgRecord *header = TrDataRecOfIndex(m.CfgRec, TrDataRecType::Header, 1);
    ASSERT_TRUE(TTrDataSetupModel::RawLocked(header));
    const std::vector<uint8_t> before = header->Bytes();
    m.SetRawHeaderHex(header, QStringLiteral("01"));
    m.ClearRaw(header);
    m.SetRawDisabled(header, true);
    m.RemoveRaw(header);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Bytes(), before);
}

// OK with records that do not fit the configuration memory: nothing at all is written (neither the
// records nor the names nor the line), the use is reported; after removing records it writes.
TEST_F(TrDataSetupTest, OkRefusesRecordsThatDoNotFitAndWritesNothing)
{
    auto e = Device({30});
    const TBytes memBefore = e->MemConfig.Mem;
    const QString nameBefore = e->Nazev(-1, false);
    const TBytes lineBefore = e->ObjectOfIndex(0)->MemConfig;
    TTrDataSetupModel m(e.get(), false, -1);
    m.SetDeviceName(QStringLiteral("Other"));
    m.Unlock();
    m.SetField(TTrDataSetupModel::FBaud, 4);
    // Messages of 200 bytes each until the chain is larger than the memory.
    std::vector<TZRF8CfgRecord *> added;
    while (m.MemUse().Used <= m.CfgMemSize()) {
        TZRF8CfgRecord *r = m.AddMsg(TrDataRecType::TxMsg);
        ASSERT_NE(r, nullptr);
        const std::vector<uint8_t> frame(200, 'x');
        r->WriteData(frame.data(), int32_t(frame.size()));
        added.push_back(r);
    }
    const TTrDataSetupModel::TApplyResult r = m.Apply();
    EXPECT_FALSE(r.Ok);
    EXPECT_GT(r.Use.Used, r.Use.Size);
    EXPECT_EQ(r.Use.Size, e->MemConfig.Length);
    EXPECT_EQ(e->MemConfig.Mem, memBefore);
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
    EXPECT_EQ(e->Nazev(-1, false), nameBefore);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, lineBefore);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);
    // One message fewer fits: OK writes everything.
    TZRF8CfgRecord *last = added.back();
    m.DeleteMsg(last);
    ASSERT_LE(m.MemUse().Used, m.CfgMemSize());
    EXPECT_TRUE(m.Apply().Ok);
    EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    EXPECT_EQ(e->Nazev(-1, false), QStringLiteral("Other"));
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    TZRF8CfgRecList back;
    TZRF8CfgRecList::DeCodeCfgMem(back, e.get(), 0);
    EXPECT_EQ(TrDataRecOfIndex(back, TrDataRecType::TxMsg, int32_t(added.size()) - 1)->iData,
              std::vector<uint8_t>(200, 'x'));
}

TEST_F(TrDataSetupTest, OkWithoutChangesWritesOnlyTheViewFlag)
{
    auto e = Device({30});
    e->ZmenaZobrazeni = false;
    const TBytes memBefore = e->MemConfig.Mem;
    TTrDataSetupModel m(e.get(), false, -1);
    EXPECT_FALSE(m.AnyChange());
    EXPECT_TRUE(m.Apply().Ok);
    EXPECT_EQ(e->MemConfig.Mem, memBefore);
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
    EXPECT_EQ(e->MemBase.State, MemState::Read);
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        EXPECT_EQ(o->MemConfigState, MemState::Read);
    EXPECT_TRUE(bool(e->ZmenaZobrazeni));
}

// The element box's three byte-27 controls each reach what OK writes: "Prog" ticked, "Ovl" clear
// and visibility mode 2 give 0xC6; the retransmission word, untouched, stays as read.
TEST_F(TrDataSetupTest, OkWritesByte27AsItsThreeControlsSay)
{
    auto e = Device({30});
    e->MemBase.Mem.resize(40, 0);
    e->MemBase.Length = 40;
    e->MemBase.Mem[27] = 0x45;
    e->MemBase.Mem[29] = 0x42;
    e->MemBase.Mem[30] = 0x7D;
    e->MemBase.Mem[31] = 0x00;
    TTrDataSetupModel m(e.get(), false, -1);
    m.Base.SetManProg(true);
    m.Base.SetManControl(false);
    m.Base.SetSearchIndex(2);
    EXPECT_TRUE(m.Apply().Ok);
    EXPECT_EQ(e->MemBase.Mem[27], 0xC6);
    EXPECT_EQ(e->MemBase.Mem[29], 0x42);
    EXPECT_EQ(e->MemBase.Mem[30], 0x7D);
    EXPECT_EQ(e->MemBase.Mem[31], 0x00);
    EXPECT_EQ(e->MemBase.State, MemState::Changed);
}

} // namespace
