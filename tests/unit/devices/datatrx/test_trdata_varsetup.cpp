// The data transceiver's variable editor without a window: the record it writes for each type
// and for enumerations byte for byte, what it reads back, the enumeration list's placeholder and
// its editing, enumerations only with firmware that has them, and names cut so that the record's
// data stays within what a record can hold.
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/TRDataVarSetup.h"

#include "model/Memory.h"

#include <bit>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// The firmware word for tests that need enumerations. It lies above the border that
// OldFirmwareOffersNoEnumerationAndDropsOneOnOk checks: 0x0101 shows no enumeration, 0x0102 does.
constexpr int32_t kFwEnum = 0x0112;

// The editor keeps a FLOAT value as its 32-bit pattern, so expected values are compared as
// patterns: 1.0f is 0x3F800000.
uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

// A fresh variable record of the type, as the setup window's "+" makes it.
std::unique_ptr<TZRF8CfgRecord> Fresh(int32_t type)
{
    auto rec = std::make_unique<TZRF8CfgRecord>();
    rec->Index = 3;
    TTrDataVariable v;
    v.Type = type;
    // The three values start at the type's own limits. Values equal to these are left out of the
    // record, so an unedited record has just the type byte in its header data, and a case shows
    // exactly what its edit added.
    v.Initial = TrDataVarLimit(type, TrDataLimitKind::Initial);
    v.Minimum = TrDataVarLimit(type, TrDataLimitKind::Minimum);
    v.Maximum = TrDataVarLimit(type, TrDataLimitKind::Maximum);
    TrDataWriteVariable(*rec, v);
    return rec;
}

// One edit and the bytes it must produce. The type is the one the record starts with; the edit may
// choose another, so the type code in the expected header can differ from it.
struct TCase {
    const char *what;
    int32_t type;
    std::function<void(TTrDataVarSetupModel &)> edit;
    // The first byte holds the type code plus a flag for each value stored: 0x80 initial, 0x40
    // minimum, 0x20 maximum. The flagged values follow in that order as four bytes, high byte
    // first; a maximum of 1000 gives 0x3E, then 00 00 03 E8.
    Bytes header; // header data
    // With enumeration values the data starts with their count and the values, and the name
    // follows; without them it starts directly with the name.
    Bytes data;
};

TEST(TrDataVarSetup, RecordOfEachTypeAndEnumeration)
{
    const TCase cases[] = {
        {"UINT32 at its defaults: no values stored",
         30,
         [](TTrDataVarSetupModel &m) { m.ChooseType(TrDataVarType::UInt32); },
         {28},
         {}},
        {"INT32 with only the maximum changed",
         30,
         [](TTrDataVarSetupModel &m) { m.TakeValueText(TTrDataVarSetupModel::GroupMax, QStringLiteral("1000")); },
         {0x20 | 30, 0x00, 0x00, 0x03, 0xE8},
         {}},
        {"INT32 initial, minimum and maximum in that order",
         30,
         [](TTrDataVarSetupModel &m) {
             // A negative value is stored in two's complement: -1 becomes FF FF FF FF and -10
             // becomes FF FF FF F6.
             m.TakeValueText(TTrDataVarSetupModel::GroupInit, QStringLiteral("-1"));
             m.TakeValueText(TTrDataVarSetupModel::GroupMin, QStringLiteral("-10"));
             // The "#" makes the digits hexadecimal, so this maximum is 16, stored as 00 00 00 10.
             m.TakeValueText(TTrDataVarSetupModel::GroupMax, QStringLiteral("#10"));
             m.Name = QStringLiteral("t");
         },
         {0xE0 | 30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF6, 0x00, 0x00, 0x00, 0x10},
         {'t'}},
        {"FLOAT initial from a preset",
         30,
         [](TTrDataVarSetupModel &m) {
             // The type comes first because the presets belong to it: the third initial preset of
             // FLOAT is 10.0, with the pattern 0x41200000.
             m.ChooseType(TrDataVarType::Float);
             m.SetValue(TTrDataVarSetupModel::GroupInit, m.Preset(TTrDataVarSetupModel::GroupInit, 2).Value);
         },
         {0x80 | 31, 0x41, 0x20, 0x00, 0x00},
         {}},
        {"MSGID enumeration 3, 7 with initial 7 named ab",
         30,
         [](TTrDataVarSetupModel &m) {
             m.ChooseType(TrDataVarType::MsgId);
             m.EnumChecked = true;
             // Setting the box directly does not touch the list. This call gives it the
             // placeholder row that the first chosen value fills.
             m.NormaliseEnum();
             m.ChooseListValue(3);
             m.ChooseListValue(7);
             // Row 1 holds the 7, so SetAsInit makes 7 the initial value. It goes into the header
             // as four bytes, although the MSGID values in the data take one byte each.
             m.Selected = 1;
             m.SetAsInit();
             m.TakeValueText(TTrDataVarSetupModel::GroupMax, QStringLiteral("9")); // never stored
             m.Name = QStringLiteral("ab");
         },
         {0x80 | 29, 0, 0, 0, 7},
         {0x02, 0x03, 0x07, 'a', 'b'}},
        {"INT32 enumeration of four-byte values",
         30,
         [](TTrDataVarSetupModel &m) {
             m.EnumChecked = true;
             m.NormaliseEnum();
             m.TakeValueText(TTrDataVarSetupModel::GroupEnum, QStringLiteral("-2"));
             // Row 0 now holds -2 and the placeholder stands in row 1, where the next text has to
             // go.
             m.Selected = 1;
             // 300 is 0x12C, stored as 00 00 01 2C. The initial value stays at its default, so the
             // header data is the bare type code 30.
             m.TakeValueText(TTrDataVarSetupModel::GroupEnum, QStringLiteral("300"));
             m.Name = QStringLiteral("x");
         },
         {30},
         {0x02, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x01, 0x2C, 'x'}},
        {"enumeration box checked with no value: neither minimum nor maximum",
         30,
         [](TTrDataVarSetupModel &m) {
             m.TakeValueText(TTrDataVarSetupModel::GroupMax, QStringLiteral("5"));
             // The maximum of 5 is set before the box is checked. The checked box alone keeps it
             // out of the header, and an empty list writes no count byte, so the data stays empty.
             m.EnumChecked = true;
         },
         {30},
         {}},
        {"a string of eight characters",
         30,
         [](TTrDataVarSetupModel &m) {
             m.ChooseType(8);
             m.Name = QStringLiteral("serial");
         },
         {8},
         {'s', 'e', 'r', 'i', 'a', 'l'}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto rec = Fresh(c.type);
        // The 19 is the longest string length offered, as the short string check in
        // ValueTextsRangesAndPresets shows with 6.
        TTrDataVarSetupModel m(*rec, 19, kFwEnum, nullptr);
        c.edit(m);
        m.Apply();
        EXPECT_EQ(rec->GetRecType(), TrDataRecType::Variable);
        EXPECT_FALSE(rec->IsDisabled());
        // The header length counts one byte more than the header data.
        EXPECT_EQ(rec->GetHeaderLen(), int32_t(c.header.size()) + 1);
        EXPECT_EQ(rec->iHeaderData, c.header);
        EXPECT_EQ(rec->iData, c.data);
        EXPECT_EQ(rec->Note, m.Name);
        // Opened again, the editor shows what it wrote.
        TTrDataVarSetupModel again(*rec, 19, kFwEnum, nullptr);
        EXPECT_EQ(again.VarType(), m.VarType());
        EXPECT_EQ(again.InitValue, m.InitValue);
        EXPECT_EQ(again.EnumValues(), m.EnumMode() ? m.EnumValues() : std::vector<uint32_t>{});
        EXPECT_EQ(again.Name, m.Name);
        // An enumeration's record has no minimum or maximum. The reopened editor therefore shows
        // defaults, while the first one may still hold an edited limit such as the 9 of the MSGID
        // case.
        if (!m.EnumMode()) {
            EXPECT_EQ(again.MinValue, m.MinValue);
            EXPECT_EQ(again.MaxValue, m.MaxValue);
        }
    }
}

// A record can hold an enumeration that the present firmware lacks. The editor must still open it,
// show the plain value fields and write it back without the list.
TEST(TrDataVarSetup, OldFirmwareOffersNoEnumerationAndDropsOneOnOk)
{
    auto rec = Fresh(TrDataVarType::UInt32);
    // The enumeration is written through the record functions, not the editor, so the record
    // already has it when the old-firmware editor opens.
    TTrDataVariable v = TrDataReadVariable(*rec);
    v.Enum = {4, 5};
    v.Name = QStringLiteral("mode");
    TrDataWriteVariable(*rec, v);
    ASSERT_EQ(rec->iData[0], 2);

    TTrDataVarSetupModel old(*rec, 19, 0x0101, nullptr);
    EXPECT_TRUE(old.EnumChecked); // the record had one
    EXPECT_FALSE(old.EnumVisible());
    EXPECT_TRUE(old.ValuesVisible());
    old.Apply();
    // The count and both values are gone and the name has moved to the start of the data.
    EXPECT_EQ(rec->iData, (Bytes{'m', 'o', 'd', 'e'}));

    TTrDataVarSetupModel newer(*rec, 19, 0x0102, nullptr);
    EXPECT_TRUE(newer.EnumVisible());
    // The newer firmware shows the box, but the record just rewritten has no enumeration left, so
    // the mode stays off.
    EXPECT_FALSE(newer.EnumMode());
}

TEST(TrDataVarSetup, EnumerationListKeepsItsPlaceholderAndEdits)
{
    auto rec = Fresh(TrDataVarType::UInt32);
    TTrDataVarSetupModel m(*rec, 19, kFwEnum, nullptr);
    m.EnumChecked = true;
    m.NormaliseEnum();
    // The list has one row and no value: the placeholder counts in Enum but not in EnumValues.
    ASSERT_EQ(m.Enum.size(), 1u);
    EXPECT_TRUE(m.IsPlaceholder(0));
    EXPECT_FALSE(m.CanDelete());
    EXPECT_FALSE(m.CanInsert());
    // Double clicks on the trailing placeholder count on from the last value.
    m.DoubleClick(0);
    // The previous double click turned row 0 into the value 0 and added a placeholder below it, so
    // the next one to click is in row 1, then in row 2.
    m.DoubleClick(1);
    m.DoubleClick(2);
    EXPECT_EQ(m.EnumValues(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(m.Selected, 3);
    EXPECT_TRUE(m.IsPlaceholder(3));
    // Moving the last value up and inserting before it.
    m.Selected = 2;
    // Row 2 holds the last value. Below it is just the placeholder, which must stay at the end, so
    // the value cannot move down.
    EXPECT_FALSE(m.CanMoveDown());
    m.MoveUp();
    EXPECT_EQ(m.EnumValues(), (std::vector<uint32_t>{0, 2, 1}));
    // The selection follows the moved value to row 1, so the insertion that comes next lands
    // before it.
    EXPECT_EQ(m.Selected, 1);
    m.Insert();
    EXPECT_TRUE(m.IsPlaceholder(1));
    // An inserted placeholder cannot be moved, even with a value above it.
    EXPECT_FALSE(m.CanMoveUp());
    EXPECT_EQ(m.SelectedValueText(), QString());
    m.TakeValueText(TTrDataVarSetupModel::GroupEnum, QStringLiteral("#FF"));
    EXPECT_EQ(m.EnumValues(), (std::vector<uint32_t>{0, 255, 2, 1}));
    // A double click on a value makes it the initial value.
    m.DoubleClick(2);
    EXPECT_EQ(m.InitValue, 2u);

    // 31 values fill the list: no placeholder, so nothing to insert at the end; deleting one
    // brings the placeholder back.
    while (m.EnumValues().size() < 31)
        m.DoubleClick(int32_t(m.Enum.size()) - 1);
    // 30 values with a placeholder and 31 values without one both make 31 rows, so the row count
    // alone does not tell whether the list is full.
    EXPECT_EQ(m.Enum.size(), 31u);
    EXPECT_FALSE(m.IsPlaceholder(30));
    m.Selected = 0;
    m.Delete();
    EXPECT_EQ(m.EnumValues().size(), 30u);
    EXPECT_EQ(m.Enum.size(), 31u);
    EXPECT_TRUE(m.IsPlaceholder(30));
    EXPECT_EQ(m.Selected, 0);
    EXPECT_EQ(m.EnumColumns(), 3);
}

TEST(TrDataVarSetup, ValueTextsRangesAndPresets)
{
    auto rec = Fresh(TrDataVarType::Int32);
    TTrDataVarSetupModel m(*rec, 19, kFwEnum, nullptr);
    m.TakeValueText(TTrDataVarSetupModel::GroupMin, QStringLiteral("10"));
    m.TakeValueText(TTrDataVarSetupModel::GroupInit, QStringLiteral("-3"));
    EXPECT_EQ(m.ValueText(TTrDataVarSetupModel::GroupInit), QStringLiteral("-3"));
    EXPECT_EQ(m.ValueHint(TTrDataVarSetupModel::GroupInit), QStringLiteral("0xFFFFFFFD"));
    // The comparison is signed: -3 is below the minimum of 10, though its pattern 0xFFFFFFFD would
    // be far above it as an unsigned number.
    EXPECT_FALSE(m.InRange(TTrDataVarSetupModel::GroupInit));
    EXPECT_TRUE(m.InRange(TTrDataVarSetupModel::GroupMax));
    m.TakeValueText(TTrDataVarSetupModel::GroupMax, QStringLiteral("-5"));
    // A maximum below the minimum puts the minimum out of range too: 10 lies above -5.
    EXPECT_FALSE(m.InRange(TTrDataVarSetupModel::GroupMin));
    // The preset equal to the current value cannot be chosen again.
    m.SetValue(TTrDataVarSetupModel::GroupMax, m.Preset(TTrDataVarSetupModel::GroupMax, 3).Value);
    EXPECT_EQ(m.MaxValue, 100u);
    EXPECT_FALSE(m.Preset(TTrDataVarSetupModel::GroupMax, 3).Enabled);
    EXPECT_TRUE(m.Preset(TTrDataVarSetupModel::GroupMax, 0).Enabled);
    // A text that is no number gives the group's default.
    m.TakeValueText(TTrDataVarSetupModel::GroupMax, QStringLiteral("abc"));
    // The unreadable text does not keep the earlier 100; it resets the maximum to the type's
    // limit.
    EXPECT_EQ(m.MaxValue, TrDataVarLimit(TrDataVarType::Int32, TrDataLimitKind::Maximum));
    // FLOAT takes a decimal number or the bit pattern after "#".
    m.ChooseType(TrDataVarType::Float);
    m.TakeValueText(TTrDataVarSetupModel::GroupInit, QStringLiteral("2.5"));
    EXPECT_EQ(m.InitValue, bitsOf(2.5f));
    m.TakeValueText(TTrDataVarSetupModel::GroupInit, QStringLiteral("#3F800000"));
    EXPECT_EQ(m.InitValue, bitsOf(1.0f));
    // Strings offer only the lengths the device keeps.
    TTrDataVarSetupModel shortStrings(*rec, 6, kFwEnum, nullptr);
    EXPECT_EQ(shortStrings.StringLengthItems().size(), 5u);
    EXPECT_EQ(shortStrings.StringLengthItems().back().second, 6);
}

TEST(TrDataVarSetup, LongNamesAreCutToTheRecord)
{
    // 300 characters are more than the 255 bytes allowed for the whole record, so the name is cut
    // in every case.
    const QString longName(300, QLatin1Char('n'));
    struct {
        const char *what;
        int32_t type;
        int32_t values; // enumeration values (0: none)
        bool allStored; // initial, minimum and maximum all off their defaults
    } cases[] = {
        {"a string", 19, 0, false},
        {"INT32 with all three values", TrDataVarType::Int32, 0, true},
        {"UINT32 with 31 enumerated values", TrDataVarType::UInt32, 31, false},
        {"MSGID with 31 enumerated values", TrDataVarType::MsgId, 31, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto rec = Fresh(c.type);
        TTrDataVarSetupModel m(*rec, 19, kFwEnum, nullptr);
        // Three values off their defaults add twelve bytes to the header, which tests the name's
        // room with a long header.
        if (c.allStored) {
            m.SetValue(TTrDataVarSetupModel::GroupInit, 5);
            m.SetValue(TTrDataVarSetupModel::GroupMin, 1);
            m.SetValue(TTrDataVarSetupModel::GroupMax, 9);
        }
        if (c.values) {
            m.EnumChecked = true;
            m.NormaliseEnum();
            while (int32_t(m.EnumValues().size()) < c.values)
                m.DoubleClick(int32_t(m.Enum.size()) - 1);
        }
        m.Name = longName;
        // The room is read after the values are set and before Apply, so it is the figure Apply
        // has to keep to for this very content.
        const int32_t room = m.NameRoom();
        m.Apply();
        EXPECT_LE(int32_t(rec->iData.size()), TrDataMaxRecordData);
        EXPECT_LE(int32_t(rec->Bytes().size()), 255);
        EXPECT_EQ(rec->Note, longName.left(room));
        EXPECT_EQ(TrDataVarName(*rec), longName.left(room));
        // Only the name gives way: the enumeration must keep its full count of values.
        EXPECT_EQ(int32_t(TrDataVarEnum(*rec).size()), c.values);
        // The cut record goes through the memory encoder and back unchanged.
        TZRF8CfgRecList chain;
        auto *copy = TZRF8CfgRecList::AddRec(chain, TrDataRecType::Variable, 8);
        copy->CloneFrom(rec.get());
        TZRF8Mem mem;
        // 512 bytes exceed the longest record allowed here, so the encoder cannot fail for want of
        // space.
        mem.Mem.assign(512, 0xFF);
        mem.Length = 512;
        ASSERT_GE(TZRF8CfgRecList::EnCodeMem(chain, mem, 0), 0);
        TZRF8CfgRecList back;
        TZRF8CfgRecList::DeCodeMem(back, mem, 0);
        // The chain holds this one variable record, so it is looked up as number 1 and not under
        // the 3 set in Fresh.
        const TZRF8CfgRecord *read = TrDataRecOfIndex(back, TrDataRecType::Variable, 1);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->iData, rec->iData);
    }
}

} // namespace
