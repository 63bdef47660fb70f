// The data transceiver's message editor without a window: the record's shadows and what Apply
// writes back, and the macro panel finding the macro at the caret, offering its lists and
// rewriting it.
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataMsgEdit.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"

#include <gtest/gtest.h>

namespace {

using M = TTrDataMsgEditModel;

// Element names carry character codes: MakroType100 is the text for "d" (code 100), and
// MakroType991 joins "c" (99) with parameter 1. The "%" in TxMsgNo is where the message index
// goes; RxMsgNo has none, and its caption still ends in the index, "Receive message 1".
const char *kTexts = R"(<Language><ObjData>
  <Variables><VarType30>INT32</VarType30></Variables>
  <Control><ValueIndexNoDef>undefined</ValueIndexNoDef><MsgUnknownIndex>unknown</MsgUnknownIndex></Control>
  <Msgs><MakroDefault>default</MakroDefault><TxMsgNo>Transmit message %</TxMsgNo><RxMsgNo>Receive message</RxMsgNo>
    <RxFilterIndexNone>none</RxFilterIndexNone><MakroType100>decimal</MakroType100><MakroType99>char</MakroType99><MakroType991>as read</MakroType991>
    <MakroType70-p>Decimals</MakroType70-p><MakroTypeXX-w>Width</MakroTypeXX-w></Msgs>
</ObjData></Language>)";

class TrDataMsgEdit : public ::testing::Test {
protected:
    pugi::xml_document doc;
    TZRF8CfgRecList chain;
    // Both pointers refer to records in chain and are set by SetUp. They have to survive later
    // AddRec calls, since tx is still used after two more records are added.
    TZRF8CfgRecord *tx = nullptr;
    TZRF8CfgRecord *rx = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(doc.load_string(kTexts));
        // The type stays at its default, which the value index list shows as INT32 through
        // VarType30.
        TTrDataVariable v;
        v.Name = QStringLiteral("Temp");
        TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, TrDataRecType::Variable, 8), v);
        tx = TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 8);
        tx->Note = QStringLiteral("ask");
        const QByteArray frame("T=%:1d\r");
        // The length is passed explicitly: "T=%:1d\r" is 7 bytes, the count the first test reads
        // back before Apply.
        tx->WriteData(reinterpret_cast<const uint8_t *>(frame.constData()), int32_t(frame.size()));
        // Transmit message 2 is left without data or note, so that the receive filter has a second
        // existing message to name.
        TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 8);
        rx = TZRF8CfgRecList::AddRec(chain, TrDataRecType::RxMsg, 8);
        // Captions and index lists use the record indexes, so numbering comes after the last
        // record is added.
        TrDataRenumber(chain);
    }
    // Each limit is one above what the chain holds: one variable of 2 and two transmit messages of
    // 3. The lists therefore end in an index without a record.
    TTrDataLimits Limits() const
    {
        TTrDataLimits l;
        l.MaxVar = 2;
        l.MaxTxMsg = 3;
        return l;
    }
};

TEST_F(TrDataMsgEdit, ShadowsReachTheRecordOnlyOnApply)
{
    M m(*tx, chain, Limits(), &doc);
    EXPECT_EQ(m.Caption(), QStringLiteral("Transmit message 1"));
    // A macro stays readable text in the hex view; the bytes around it become hex pairs, each
    // followed by a blank.
    EXPECT_EQ(m.HexText(), QStringLiteral("54 3D %:1d 0D "));
    // "XX" keeps the byte the shadow already has at that place, here "T" and "=". With the zero
    // byte and the five characters of the macro that makes 8 bytes.
    m.TakeHexText(QStringLiteral("XX XX 00 %4:1d"));
    // The explicit 8 is needed because the literal would otherwise end at its zero byte.
    EXPECT_EQ(m.ShadowData, QByteArray("T=\0%4:1d", 8));
    EXPECT_FALSE(m.TextEditable());
    EXPECT_EQ(m.EscText(), QStringLiteral("T=_%4:1d"));
    m.TakeEscText(QStringLiteral("lost")); // a frame with a zero byte is not taken from its text
    EXPECT_EQ(m.ShadowData.size(), 8);
    m.ShadowHeader[2] = 7;
    m.ShadowDisabled = true;
    m.Note = QStringLiteral("asked");
    EXPECT_EQ(tx->GetDataLen(), 7); // nothing written yet
    m.Apply();
    EXPECT_EQ(tx->ReadString(0), QStringLiteral("T=\\0%4:1d"));
    EXPECT_EQ(tx->GetHeaderLen(), 4); // H0-H2, the zeros after H2 not stored
    EXPECT_EQ(tx->GetHeaderData(2, -1), 7);
    EXPECT_TRUE(tx->IsDisabled());
    EXPECT_EQ(tx->Note, QStringLiteral("asked"));

    // All header bytes 0: no header data at all.
    M again(*tx, chain, Limits(), &doc);
    again.ShadowHeader[2] = 0;
    again.ShadowDisabled = false;
    again.Apply();
    // The header length counts itself, so 1 means that no header byte is stored, just as three
    // stored bytes gave 4 above.
    EXPECT_EQ(tx->GetHeaderLen(), 1);
    EXPECT_FALSE(tx->IsDisabled());
}

TEST_F(TrDataMsgEdit, ReceiveFilterWithoutMessagesReopensAsAlways)
{
    M m(*rx, chain, Limits(), &doc);
    EXPECT_EQ(m.Caption(), QStringLiteral("Receive message 1"));
    EXPECT_FALSE(m.RxFilterIf);
    const auto items = m.RxIndexItems();
    // One entry comes before the indexes 1 to 3 that MaxTxMsg allows. Index 3 has no record and is
    // listed as unknown, so position and message index agree.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].first, QStringLiteral("1 - ask [T=%:1d\\r]"));
    EXPECT_EQ(items[3].first, QStringLiteral("3 - unknown"));
    m.RxFilterIf = true;
    // A zero in the first place does not void the filter: the 2 in the second place lands in
    // header byte 1 and is enough to reopen the record as filtered.
    m.RxIndex = {0, 2};
    m.Apply();
    EXPECT_EQ(rx->GetHeaderData(1, -1), 2);
    EXPECT_TRUE(M(*rx, chain, Limits(), &doc).RxFilterIf);
    M none(*rx, chain, Limits(), &doc);
    // This model opened with the filter on. With both indexes cleared nothing is left to store in
    // the header, and a record without header bytes reopens with the filter off.
    none.RxIndex = {0, 0};
    none.Apply();
    EXPECT_EQ(rx->GetHeaderLen(), 1);
    EXPECT_FALSE(M(*rx, chain, Limits(), &doc).RxFilterIf);
    // Only receive messages offer the matching-only conversions.
    EXPECT_EQ(M(*tx, chain, Limits(), &doc).ConversionItems().size(), 13u);
    EXPECT_EQ(none.ConversionItems().size(), 15u);
    EXPECT_EQ(none.ConversionItems()[2].first, QStringLiteral("d decimal"));
}

TEST(TrDataMsgEditMakro, TheCaretFindsTheMacroItStandsIn)
{
    struct Case {
        const char *text;
        int32_t caret;
        bool found;
        // Read only when found is true. Both count characters from the start of the text, the "%"
        // included.
        int32_t start, length;
    };
    // In "41 %:1d 0D" the macro covers positions 3 to 6, so carets 3 to 6 hit it and 7 does not. A
    // caret behind the macro does count at the end of the text, as in "41 %d" at 5, which keeps
    // the panel on a macro while it is being typed.
    const Case cases[] = {
        {"41 %:1d 0D", 4, true, 3, 4},                           // caret after "%"
        {"41 %:1d 0D", 6, true, 3, 4},                           // before the conversion
        {"41 %:1d 0D", 3, true, 3, 4},                           // just before the "%"
        {"41 %:1d 0D", 7, false, 0, 0},                          // after the macro, on the blank
        {"41 %:1d 0D", 1, false, 0, 0}, {"41 %", 4, true, 3, 1}, // just typed: no conversion yet
        {"41 %d", 5, true, 3, 2},                                // just typed its conversion
        {"%% 41", 1, true, 0, 2},                                // a literal percent is a macro of its own
        {"A%%1d", 3, false, 0, 0},                               // the "%" is the second of "%%"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.caret));
        const M::TMakroAt at = M::MakroAtCaret(QString::fromLatin1(c.text), c.caret);
        EXPECT_EQ(at.Found, c.found);
        if (c.found) {
            EXPECT_EQ(at.Start, c.start);
            EXPECT_EQ(at.Length, c.length);
        }
    }
}

TEST(TrDataMsgEditMakro, ChoosingFromAListRewritesTheMacroInCanonicalForm)
{
    struct Case {
        const char *text;
        int32_t caret;
        M::TMakroList list;
        // The value of the chosen entry, not its position in the list; for conversions it is the
        // character code.
        int32_t value;
        const char *result; // null: unchanged
    };
    // The rewritten order is width, ".param", ";param2", ":index", conversion. Zero parts are left
    // out: index 0 turns "%4:1d" into "%4d".
    const Case cases[] = {
        {"41 %:1d 0D", 5, M::ListWidth, 4, "41 %4:1d 0D"},
        {"41 %:1d 0D", 5, M::ListConversion, 0, nullptr}, // the empty entry writes nothing
        {"41 %:1d 0D", 5, M::ListConversion, 'f', "41 %:1f 0D"},
        {"%;7:1d", 2, M::ListParam, 2, "%.2;7:1d"}, // param2 is kept
        {"%4:1d", 2, M::ListIndex, 0, "%4d"},
        {"41 %", 4, M::ListConversion, 'x', "41 %x"},
        {"41 %4.2:3", 5, M::ListIndex, 2, nullptr}, // no conversion: never rewritten
        {"41 42", 2, M::ListWidth, 4, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        int32_t caret = c.caret;
        EXPECT_EQ(M::RewriteMakro(text, caret, c.list, c.value), c.result != nullptr);
        // A refused choice has to leave the text exactly as it was.
        EXPECT_EQ(text, QString::fromLatin1(c.result ? c.result : c.text));
        if (c.result) {
            // After a rewrite the caret stands just before the "%", so in the first row it moves
            // from 5 to 3 and still finds the same macro. Searching for the first "%" works
            // because each rewritten text holds a single macro.
            EXPECT_EQ(caret, int32_t(QByteArray(c.text).indexOf('%')));
        }
    }
}

TEST_F(TrDataMsgEdit, PanelListsFollowTheConversion)
{
    M m(*rx, chain, Limits(), &doc);
    // The fields run width, param, param2, index, conversion.
    const TTrDataMakro d{0, 0, 0, 1, 'd'}, f{0, 3, 0, 0, 'f'}, w{0, 0, 0, 1, 'w'}, c{0, 0, 0, 0, 'c'};
    EXPECT_EQ(m.WidthItems(d).size(), 20u);
    EXPECT_EQ(m.WidthItems(d)[4].first, QStringLiteral(".4 - 4"));
    EXPECT_EQ(m.WidthItems({0, 0, 0, 0, 'm'}).size(), 4u);
    // A width outside the list is added at its end and marked, so the macro's present value can
    // still be shown. Params and conversions outside their lists are treated alike below.
    EXPECT_EQ(m.WidthItems({25, 0, 0, 0, 'd'}).back(), (TTrDataTxItem{QStringLiteral("25!"), 25}));
    // The sample in brackets has as many decimals as the entry stands for.
    EXPECT_EQ(m.ParamItems(f)[8].first, QStringLiteral(".8 - 8   (0.12345678)"));
    EXPECT_EQ(m.ParamItems(f)[1].first, QStringLiteral(".1 - 1   (0.1)"));
    EXPECT_EQ(m.ParamItems({0, 12, 0, 0, 'd'}).back().first, QStringLiteral(".12 !!!"));
    EXPECT_EQ(m.ParamItems(c)[1].first, QStringLiteral(".1 as read"));
    // The label for "f" is found under 70, the code of capital "F". "d" has no width label of its
    // own and takes the one under XX.
    EXPECT_EQ(m.ParamLabel(f), QStringLiteral("Decimals"));
    EXPECT_EQ(m.WidthLabel(d), QStringLiteral("Width"));
    EXPECT_EQ(m.ConversionItems('w').back(), (TTrDataTxItem{QStringLiteral("\"w\" ???"), 'w'}));
    EXPECT_TRUE(M::IndexShown(w));
    EXPECT_FALSE(M::IndexShown(c));
    EXPECT_TRUE(M::WidthShown(d));
    EXPECT_FALSE(M::WidthShown(c));
    EXPECT_TRUE(M::ParamShown(c));
    EXPECT_FALSE(M::ParamShown(d));
    const auto idx = m.ValueIndexItems();
    // The default entry plus MaxVar indexes: 1 + 2. Only variable 1 exists, so ":2" is listed as
    // undefined.
    ASSERT_EQ(idx.size(), 3u);
    EXPECT_EQ(idx[0].first, QStringLiteral("default"));
    EXPECT_EQ(idx[1].first, QStringLiteral(":1 - Temp (INT32)"));
    EXPECT_EQ(idx[2].first, QStringLiteral(":2 - undefined"));
}

} // namespace
