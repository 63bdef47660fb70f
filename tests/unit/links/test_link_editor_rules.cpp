// The retransmission, destination and priority link editors without their windows: what each
// editor shows for a record and the bytes its OK writes for each choice.
#include "links/LinkEditorRules.h"
#include "model/Element.h"
#include "model/Memory.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Record bytes from hex; blanks are for the reader.
TLinkBytes Bytes(const char *hex)
{
    QByteArray text(hex);
    text.replace(' ', "");
    const QByteArray b = QByteArray::fromHex(text);
    EXPECT_EQ(b.size(), 16) << hex;
    TLinkBytes r{};
    for (size_t i = 0; i < r.size() && i < size_t(b.size()); ++i)
        r[i] = uint8_t(b[qsizetype(i)]);
    return r;
}
std::string Hex(const TLinkBytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())).toHex(' ').toUpper().toStdString();
}
std::string Hex(const char *hex) { return Hex(Bytes(hex)); }

} // namespace

TEST(RetrLinkRules, EachChoiceWritesItsBytes)
{
    // Sender BF1234 with message type 1, acknowledge set; bytes 12-15 are kept.
    const char *loaded = "BF1234 91 000000 FF 00 00 00 00 A1B2C3D4";
    struct Case {
        const char *name;
        TRetrLinkChoice choice;
        const char *bytes;
    } cases[] = {
        {"automatic, acknowledge dropped",
         {true, false, true, true, false, 5, 1},
         "BF1234 A1 000000 00 01 42 00 00 A1B2C3D4"},
        {"locked, not enabled", {false, true, false, false, false, 1, 1}, "BF1234 41 000000 00 01 42 00 00 A1B2C3D4"},
        {"group 2047 retransmitter 3",
         {true, false, false, false, true, 2047, 3},
         "BF1234 81 000000 00 01 42 FF F4 A1B2C3D4"},
        {"group 1 retransmitter 1",
         {true, false, false, false, true, 1, 1},
         "BF1234 81 000000 00 01 42 00 21 A1B2C3D4"},
        {"group 9 retransmitter 2",
         {true, false, false, false, true, 9, 2},
         "BF1234 81 000000 00 01 42 01 2A A1B2C3D4"},
    };
    for (const Case &c : cases) {
        TLinkBytes rec = Bytes(loaded);
        ASSERT_TRUE(RetrLinkApply(c.choice, rec)) << c.name;
        EXPECT_EQ(Hex(rec), Hex(c.bytes)) << c.name;
        // What was written reads back as the same choice (acknowledge never).
        const TRetrLinkChoice back = RetrLinkLoad(rec, 0x201B2C);
        EXPECT_EQ(back.Manual, c.choice.Manual) << c.name;
        EXPECT_FALSE(back.Ack) << c.name;
        if (c.choice.Manual) {
            EXPECT_EQ(back.Group, c.choice.Group) << c.name;
            EXPECT_EQ(back.Retr, c.choice.Retr) << c.name;
        }
    }
}

TEST(RetrLinkRules, LoadReadsManualRecordsAndTheReceiversOwnSettingForAutomaticOnes)
{
    struct Case {
        const char *bytes;
        int32_t receiverID;
        bool manual;
        int32_t group, retr;
        bool ack;
    } cases[] = {
        // Bits 3-4 of byte 11 = 3 reads as retransmitter 1.
        {"BF1234 81 000000 00 01 42 02 5B 00000000", 0x201B2C, true, 18, 1, false},
        {"BF1234 91 000000 00 01 42 00 40 00000000", 0x201B2C, true, 2, 1, true},
        // Automatic: the group is the receiver's ID & 0x7FF, the retransmitter its bits 0-1.
        {"BF1234 81 000000 00 01 42 00 00 00000000", 0x201B2C, false, 0x32C, 1, false},
        {"BF1234 81 000000 00 01 42 00 00 00000000", 0x201B2D, false, 0x32D, 2, false},
        {"BF1234 81 000000 00 01 42 00 00 00000000", 0x201B2F, false, 0x32F, 3, false},
        {"BF1234 81 000000 00 01 42 00 00 00000000", 0x201B2E, false, 0x32E, 3, false},
    };
    for (const Case &c : cases) {
        const TRetrLinkChoice got = RetrLinkLoad(Bytes(c.bytes), c.receiverID);
        EXPECT_EQ(got.Manual, c.manual) << c.bytes;
        EXPECT_EQ(got.Group, c.group) << c.bytes;
        EXPECT_EQ(got.Retr, c.retr) << c.bytes;
        EXPECT_EQ(got.Ack, c.ack) << c.bytes;
    }
    // Written back, the retransmitter 1 read from bits 3-4 = 3 becomes + 1.
    TLinkBytes rec = Bytes(cases[0].bytes);
    ASSERT_TRUE(RetrLinkApply(RetrLinkLoad(rec, 0x201B2C), rec));
    EXPECT_EQ(rec[11], 0x41);
}

TEST(RetrLinkRules, ManualGroupOutsideItsRangeIsRefused)
{
    // Group 0 would read back as an automatic record; 2048 does not fit the bits.
    for (int32_t group : {0, -1, 2048}) {
        TLinkBytes rec = Bytes("BF1234 81 000000 00 01 42 00 00 00000000");
        const TLinkBytes before = rec;
        EXPECT_FALSE(RetrLinkApply({true, false, false, false, true, group, 1}, rec)) << group;
        EXPECT_EQ(Hex(rec), Hex(before)) << group;
    }
}

TEST(RetrLinkRules, OwnRetransmitterCheckAndSwitchOn)
{
    TZRF8Element e;
    e.MemBase.Mem.clear();
    e.MemBase.Length = 0;
    EXPECT_EQ(RetrOwnState(e), TRetrOwnState::NotLoaded);
    e.MemBase.Mem.assign(24, 0);
    e.MemBase.Length = 24; // too short to hold byte 29
    EXPECT_EQ(RetrOwnState(e), TRetrOwnState::NotLoaded);
    e.MemBase.Mem.assign(32, 0);
    e.MemBase.Length = 32;
    e.MemBase.State = MemState::Read;
    e.MemBase.Mem[29] = 0x81; // bits 6-7 = 10: not active
    EXPECT_EQ(RetrOwnState(e), TRetrOwnState::Inactive);
    RetrSwitchOwnOn(e);
    EXPECT_EQ(e.MemBase.Mem[29], 0x42); // (0x81 & 0x3C) | 0x42
    EXPECT_EQ(e.MemBase.State, MemState::Changed);
    EXPECT_EQ(RetrOwnState(e), TRetrOwnState::Active);
    e.MemBase.Mem[29] = 0xFF;
    RetrSwitchOwnOn(e);
    EXPECT_EQ(e.MemBase.Mem[29], 0x7E);
}

TEST(DestLinkRules, FlagsChannelAndFunctionAreWrittenTheRestKept)
{
    const TLinkBytes loaded = Bytes("BF1234 9D 112233 FF 03 44 55 66 778899AA");
    const TDestLinkChoice c = DestLinkLoad(loaded);
    EXPECT_TRUE(c.Enabled);
    EXPECT_FALSE(c.Locked);
    EXPECT_FALSE(c.Security);
    EXPECT_TRUE(c.Ack);
    struct Case {
        TDestLinkChoice choice;
        const char *bytes;
    } cases[] = {
        {{true, false, false, true}, "BF1234 9D 112233 00 00 44 55 66 778899AA"},
        {{true, true, true, true}, "BF1234 FD 112233 00 00 44 55 66 778899AA"},
        {{false, false, false, false}, "BF1234 0D 112233 00 00 44 55 66 778899AA"},
    };
    for (const Case &k : cases) {
        TLinkBytes rec = loaded;
        DestLinkApply(k.choice, rec);
        EXPECT_EQ(Hex(rec), Hex(k.bytes));
    }
}

// ---------------------------------------------------------------------------------------
// Priority

namespace {
const std::array<bool, 4> kAllRows{true, true, true, true};
} // namespace

TEST(PriorityLinkRules, ModesWriteTheirFunctionAndPriorities)
{
    struct Case {
        const char *name;
        TPrioMode mode;
        int32_t tx, rx;
        const char *bytes;
    } cases[] = {
        {"set", TPrioMode::Set, 6, 4, "BF1234 81 000000 03 05 06 04 00 00000000"},
        {"clear sets the device priority to 0", TPrioMode::Clear, 6, 4, "BF1234 81 000000 03 05 06 00 00 00000000"},
        {"set and clear", TPrioMode::SetClear, 3, 3, "BF1234 81 000000 03 06 03 03 00 00000000"},
        {"transmitter priority only", TPrioMode::TxOnly, 9, 2, "BF1234 81 000000 03 07 09 02 00 00000000"},
    };
    for (const Case &c : cases) {
        TSensPriorityRules r;
        r.Load(Bytes("BF1234 81 000000 03 07 00 00 5A 01020304"), false, false);
        r.SetRxPriority(c.rx);
        r.SetTxPriority(c.tx);
        r.Click(c.mode, true);
        EXPECT_EQ(Hex(r.Apply(Bytes("BF1234 81 000000 03 07 00 00 5A 01020304"), kAllRows, true)), Hex(c.bytes))
            << c.name;
        // Reopened, the record shows the same choice.
        TSensPriorityRules back;
        back.Load(r.Apply(Bytes("BF1234 81 000000 03 07 00 00 5A 01020304"), kAllRows, true), false, false);
        EXPECT_EQ(back.Mode, c.mode) << c.name;
        EXPECT_FALSE(back.RxPriorityEnabled() && c.mode == TPrioMode::Clear) << c.name;
    }
}

TEST(PriorityLinkRules, VariableSetPacksRowsOutputsAndType)
{
    const TLinkBytes loaded = Bytes("BF1234 81 000000 01 07 02 00 00 00000000");
    TSensPriorityRules r;
    r.Load(loaded, false, false);
    r.Click(TPrioMode::Variable, true);
    EXPECT_EQ(r.TypeIndex, 0); // the first type when none was chosen
    r.ChooseType(1);           // TYPE 1: type number 1 into bits 4-7 of byte 10
    r.SetRxPriority(3);
    r.SetChannelType(1); // relay channels: relay-type outputs
    r.RowPriority = {0x08, 0x40, 0, 0x10};

    // No output value: function 12 and every output byte 255.
    EXPECT_EQ(Hex(r.Apply(loaded, kAllRows, true)), Hex("BF1234 81 000000 01 0C 03 13 58 FFFFFFFF"));
    // With one: function 14; a hidden row adds no priority bit and writes no output.
    r.RowOutput = {200, 255, 251, 0};
    EXPECT_EQ(Hex(r.Apply(loaded, {true, true, true, false}, true)), Hex("BF1234 81 000000 01 0E 03 13 48 C8FFFBFF"));
    // Dimmer-like channels: function 13; other channels have no output column.
    r.SetChannelType(4);
    EXPECT_EQ(r.Apply(loaded, kAllRows, true)[8], 13);
    r.SetChannelType(255);
    EXPECT_FALSE(r.OutputColumn());
    EXPECT_EQ(Hex(r.Apply(loaded, kAllRows, true)), Hex("BF1234 81 000000 01 0C 03 13 58 FFFFFFFF"));
    // A variable set the window cannot show writes function 7.
    EXPECT_EQ(r.Apply(loaded, kAllRows, false)[8], 7);
    EXPECT_FALSE(r.CanApply(true, false));

    // Loaded back: function, type, rows and outputs.
    r.SetChannelType(1);
    TSensPriorityRules back;
    back.Load(r.Apply(loaded, kAllRows, true), false, false);
    EXPECT_EQ(back.Mode, TPrioMode::Variable);
    EXPECT_EQ(back.MultiFncType, 14);
    EXPECT_EQ(back.TypeIndex, 1);
    EXPECT_EQ(back.RxPriority, 3);
    EXPECT_EQ(back.RowPriority, (std::array<int32_t, 4>{0x08, 0x40, 0, 0x10}));
    EXPECT_EQ(back.RowOutput, (std::array<int32_t, 4>{200, 255, 251, 0}));
    EXPECT_EQ(back.RowState(0), 0xC); // TYPE 1 = 0x1A35C: row 8 state C, row 4 state 5, ...
    EXPECT_EQ(back.RowState(3), 0xA);
}

TEST(PriorityLinkRules, TemplatesAndTheSeparator)
{
    TSensPriorityRules r;
    r.Load(Bytes("BF1234 81 000000 01 0D 00 00 00 00000000"), false, true);
    ASSERT_EQ(r.Types.size(), 12u);
    r.ChooseType(3);
    // The separator selects nothing and changes nothing.
    const auto rows = r.RowPriority;
    r.ChooseType(8);
    EXPECT_EQ(r.TypeIndex, 3);
    EXPECT_EQ(r.RowPriority, rows);
    // Template 1 on device priority 0 raises it to 1 and the transmitter priority with it.
    r.ChooseType(9);
    EXPECT_EQ(r.TypeIndex, 0);
    EXPECT_EQ(r.RxPriority, 1);
    EXPECT_EQ(r.TxPriority, 1);
    EXPECT_EQ(r.RowPriority, (std::array<int32_t, 4>{0x08, 0x04, 0x20, 0x10}));
    EXPECT_EQ(r.RowOutput, (std::array<int32_t, 4>{200, 0, 252, 100}));
    r.ChooseType(10);
    EXPECT_EQ(r.RowOutput, (std::array<int32_t, 4>{254, 0, 252, 254}));
    r.ChooseType(11); // template 3 selects TYPE 5
    EXPECT_EQ(r.TypeIndex, 5);
    EXPECT_EQ(r.RowPriority, (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(r.RowOutput, (std::array<int32_t, 4>{200, 0, 100, 254}));
    // Outside debug mode there are no templates.
    EXPECT_EQ(PrioVarTypes(false).size(), 8u);
}

TEST(PriorityLinkRules, PrioritiesAndTheirMaximum)
{
    struct Case {
        const char *bytes;
        bool developer;
        int32_t max;
    } cases[] = {
        {"BF1234 81 000000 01 05 03 02 00 00000000", false, 15}, {"BF1234 81 000000 01 05 03 02 00 00000000", true, 20},
        {"BF1234 81 000000 01 05 11 02 00 00000000", false, 17}, // raised to byte 9
        {"BF1234 81 000000 01 05 03 18 00 00000000", false, 24}, // raised to byte 10 below function 12
        {"BF1234 81 000000 01 0C 03 F2 00 FFFFFFFF", false, 15}, // not for a variable set
    };
    for (const Case &c : cases) {
        TSensPriorityRules r;
        r.Load(Bytes(c.bytes), c.developer, false);
        EXPECT_EQ(r.MaxPriority, c.max) << c.bytes;
    }
    // The transmitter priority never stays below the device priority.
    TSensPriorityRules r;
    r.Load(Bytes("BF1234 81 000000 01 05 02 02 00 00000000"), false, false);
    r.SetRxPriority(9);
    EXPECT_EQ(r.TxPriority, 9);
    r.SetTxPriority(4);
    EXPECT_EQ(r.TxPriority, 9);
    r.SetRxPriority(40);
    EXPECT_EQ(r.RxPriority, 15);
}

TEST(PriorityLinkRules, UnknownFunctionsOpenReadOnly)
{
    for (const char *fn : {"08", "0B", "00", "10"}) {
        const std::string hex = std::string("BF1234 C1 000000 03 ") + fn + " 07 05 33 01020304";
        TSensPriorityRules r;
        r.Load(Bytes(hex.c_str()), false, false);
        EXPECT_TRUE(r.ReadOnly) << fn;
        EXPECT_TRUE(r.Locked) << fn;
        EXPECT_EQ(r.Channels, 3) << fn;
        EXPECT_FALSE(r.CanApply(true, true)) << fn;
    }
}

TEST(PriorityLinkRules, SenderInputsAndChannelsDecideWhatIsOffered)
{
    struct Case {
        int32_t inputType, buttons;
        bool set, clear, setClear;
    } cases[] = {
        {0x00, 0x1, false, false, false}, // no usable input
        {0x01, 0x0, false, false, false}, {0x01, 0x1, true, true, false},
        {0x01, 0x3, false, false, true}, // a button pair
        {0x01, 0xC, false, false, true},  {0x01, 0x5, true, true, false},
    };
    for (const Case &c : cases) {
        const TPrioRxChoices got = PrioRxChoices(c.inputType, c.buttons);
        EXPECT_EQ(got.Set, c.set) << c.inputType << "/" << c.buttons;
        EXPECT_EQ(got.Clear, c.clear) << c.inputType << "/" << c.buttons;
        EXPECT_EQ(got.SetClear, c.setClear) << c.inputType << "/" << c.buttons;
    }
    EXPECT_EQ(PrioInputMask(0x201, 0x1), 15);
    EXPECT_EQ(PrioInputMask(0x001, 0x3), 3);
    EXPECT_EQ(PrioCommonChannelType({}), 0);
    EXPECT_EQ(PrioCommonChannelType({1, 1}), 1);
    EXPECT_EQ(PrioCommonChannelType({1, 4}), 255);
    // A mode needs a checked channel; the transmitter priority alone does not.
    TSensPriorityRules r;
    r.Load(Bytes("BF1234 81 000000 00 07 00 00 00 00000000"), false, false);
    EXPECT_TRUE(r.CanApply(false, true));
    r.Click(TPrioMode::Set, true);
    EXPECT_FALSE(r.CanApply(false, true));
    EXPECT_TRUE(r.CanApply(true, true));
    r.Click(TPrioMode::Set, false);
    EXPECT_EQ(r.Mode, TPrioMode::TxOnly);
    // The output lists.
    EXPECT_EQ(PrioOutputValues(14), (std::vector<int32_t>{255, 251, 200, 0}));
    EXPECT_EQ(PrioOutputValues(12), (std::vector<int32_t>{255}));
    const auto dimm = PrioOutputValues(13);
    ASSERT_EQ(dimm.size(), 204u);
    EXPECT_EQ(dimm[3], 200);
    EXPECT_EQ(dimm.back(), 0);
}
