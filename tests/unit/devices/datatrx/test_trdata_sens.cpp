// The data transceiver's link editor without a window, on a catalogue data transceiver: the
// actions a sender's input kinds allow, the fixed value typed and shown per action, the variable
// byte with its index bounds, the message lists of byte 9, and the bytes OK writes for each
// action.
#include "base/LanguageTexts.h"
#include "devices/datatrx/TRDataElement.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataSensModel.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "tests/unit/devices/catalogue_test_util.h"
#include "tests/unit/model_test_util.h"

#include <set>

namespace {

using namespace TrDataSens;

// Tests the link editor model against real record bytes. Make builds a receiver and a sender,
// encodes messages and variables into the receiver's configuration memory and creates one link,
// kept in rec. A test then opens TTrDataSensModel on that record, edits it through the model's
// setters and calls Apply. LinkBytes reads bytes 7 to 15 back for comparison. Tests that need a
// special state change the record or the header before they open the model.
class TrDataSensTest : public CatalogueTextsTest {
protected:
    // The fixture owns both devices. A second Make in the same test replaces them, so pointers
    // taken from the former pair, rec included, are no longer valid.
    std::unique_ptr<TZRF8Element> device, sender;
    TZRF8TxRec *rec = nullptr;

    // A data transceiver (16 messages, 32 variables in its header) whose memory holds transmit
    // messages and variables of the given types, with a new link from a second device's DATA
    // object to its DATA object.
    void Make(const std::vector<int32_t> &varTypes, int32_t firmware = 0x0113, int32_t messages = 2,
              const std::vector<uint32_t> &enumOfFirst = {})
    {
        device = TZRF8InitElement::NewElement(0xAE0001, 0);
        sender = TZRF8InitElement::NewElement(0xBD0001, 0);
        ASSERT_NE(device, nullptr);
        ASSERT_NE(sender, nullptr);
        for (TZRF8Element *e : {device.get(), sender.get()}) {
            e->Platny = true;
            e->ArrayIdent = ElementList::Real;
        }
        device->FWVer = firmware;
        TZRF8CfgRecList chain;
        // Decoding first keeps the records the catalogue device already has, among them the header
        // that other tests look up and change. The new messages and variables are appended to that
        // chain.
        TZRF8CfgRecList::DeCodeCfgMem(chain, device.get(), 0);
        for (int32_t n = 1; n <= messages; ++n) {
            TZRF8CfgRecord *m = TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 16);
            // Message n holds the two bytes "M" and its digit, for example "M2". The length comes
            // from the byte array, so no closing zero is stored.
            const QByteArray frame = "M" + QByteArray::number(n);
            m->WriteData(reinterpret_cast<const uint8_t *>(frame.constData()), int32_t(frame.size()));
        }
        // Only the first variable gets enumOfFirst; the later ones stay without an enumeration.
        bool first = true;
        for (int32_t t : varTypes) {
            TTrDataVariable v;
            v.Type = t;
            v.Name = QStringLiteral("V") + QString::number(t);
            if (first)
                v.Enum = enumOfFirst;
            first = false;
            TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, TrDataRecType::Variable, 32), v);
        }
        ASSERT_GE(TrDataEncodeRecords(chain, *device).Result, 0);
        device->MemTx = MemFromHex(std::string(256, 'F').c_str(), MemAlloc::FreeFF);
        device->UpdateTxRecMem(-2, -1);
        rec = device->NewSens(device->ObjectOfIndex(0), sender->ObjectOfIndex(0));
        ASSERT_NE(rec, nullptr);
    }
    // Element k of the result is record byte k + 7, so element 0 is byte 7, element 1 the action
    // code, element 2 the message and element 8 the variable byte.
    std::vector<int32_t> LinkBytes() const
    {
        std::vector<int32_t> b;
        for (int32_t i = 7; i <= 15; ++i)
            b.push_back(rec->GetRecData(i, 0xFF));
        return b;
    }
    // Turns an action code into the list position that SelectAction expects. The code must be in
    // ActionTable, because the row found is dereferenced directly.
    static int32_t PositionOf(int32_t fnc) { return FindSensSetByFnc(ActionTable(), fnc)->Index; }
    static bool Offers(const std::vector<TTrDataListItem> &items, int32_t value)
    {
        return std::any_of(items.begin(), items.end(), [value](const auto &i) { return i.Value == value; });
    }
};

TEST_F(TrDataSensTest, ANewLinkOpensOnTheFirstActionAndWritesItBack)
{
    Make({30});
    TTrDataSensModel m(device.get(), rec);
    EXPECT_EQ(m.SelectedPosition(), 0);
    ASSERT_NE(m.CurSensSet(), nullptr);
    EXPECT_EQ(m.CurSensSet()->FNC, 0x80);
    EXPECT_TRUE(m.TargetChecked());
    EXPECT_EQ(m.MsgIdOn(), 0);
    EXPECT_FALSE(m.MessageChosen());
    EXPECT_EQ(m.Delay(), 255);
    EXPECT_EQ(m.RepeatCnt(), 255);
    EXPECT_EQ(m.RepeatTimer(), 255);
    EXPECT_FALSE(m.DelayEnabled()); // nothing to delay without a message
    // The list has an entry for each action even when the sender allows fewer; ChoiceEnabled tells
    // them apart.
    EXPECT_EQ(m.Choices().size(), size_t(ActionCount));
    ASSERT_TRUE(m.IsLinkValid());
    ASSERT_TRUE(m.Apply(*rec));
    // Byte 8 is the action, byte 9 is 0 for no message, and the three 0xFF in bytes 10 to 12 are
    // the delay, repeat count and repeat timer of 255 read above.
    EXPECT_EQ(LinkBytes(), (std::vector<int32_t>{0x01, 0x80, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}));
    EXPECT_EQ(rec->State, TXREC_EDIT);
}

TEST_F(TrDataSensTest, TheSendersInputKindsChooseTheActions)
{
    Make({30});
    TTrDataSensModel m(device.get(), rec);
    // The first argument is a bit mask of input kinds: kind 4 is 1 << 4 = 0x10, and kind 9 further
    // down is 1 << 9 = 0x200.
    m.SensInputChanged(0x10, 0xF); // only input kind 4
    std::set<int32_t> allowed;
    for (int32_t pos = 0; pos < ActionCount; ++pos)
        if (m.ChoiceEnabled(pos))
            allowed.insert(FindSensSetByIndex(ActionTable(), pos)->FNC);
    EXPECT_EQ(allowed, (std::set<int32_t>{0x80, 0x83, 0x84, 0x85, 0x88, 0x89, 0x8A}));
    // A disabled action leaves no row in use and OK closed.
    m.SelectAction(PositionOf(0x81));
    EXPECT_EQ(m.CurSensSet(), nullptr);
    EXPECT_FALSE(m.IsLinkValid());
    EXPECT_FALSE(m.Apply(*rec));
    EXPECT_EQ(rec->GetRecData(8, 0xFF), 0x80); // nothing written
    // Action 0x83 takes the row of the input kind: kind 9 keeps the record's value size.
    m.SensInputChanged(0x200, 0xF);
    // The input kinds are set before the action is picked, because rows of the table can share a
    // code and differ in Param, and the kind decides between them.
    m.SelectAction(PositionOf(0x83));
    ASSERT_NE(m.CurSensSet(), nullptr);
    EXPECT_EQ(m.CurSensSet()->Param, 0x60Du);
    // The receiver's own local button counts as input kind 4.
    rec->SetID(0x040000);
    TTrDataSensModel local(device.get(), rec);
    // The mask passed in, 0x0F for kinds 0 to 3, is overruled: with this sender ID the model
    // reports 0x10.
    local.SensInputChanged(0x0F, 0xF);
    EXPECT_EQ(local.SensInputType(), 0x10u);
}

// Each typed text is parsed to the stored 32-bit value, and both display texts are then made from
// that parsed value. A clamped entry therefore shows what is stored: -40000 typed under 0x84 comes
// back as -32768.
TEST_F(TrDataSensTest, FixedValuesAreTypedAndShownPerAction)
{
    struct Case {
        int32_t fnc;
        const char *typed;
        int32_t firmware;
        uint32_t stored;
        const char *shown, *hex;
    };
    // 0x84 clamps to 16 signed bits, yet #FFFFFFFF is first read as -1 and so gives 0xFFFF, not
    // 0x7FFF. 0x85 counts hundredths on firmware 0x0113 (1.5 * 100 = 150 = 0x96) but 1/128 steps
    // on 0x0112 (1.5 * 128 = 192 = 0xC0). 0x89 stores the bits of a 32-bit float. 0x8A packs up to
    // four characters from the high byte down and fills with zeros, which the hex text leaves out.
    const Case cases[] = {
        {0x84, "-40000", 0x0113, 0x8000, "-32768", "#8000"},
        {0x84, "40000", 0x0113, 0x7FFF, "32767", "#7FFF"},
        {0x84, "seven", 0x0113, 0x0000, "0", "#0000"},
        {0x84, "#FFFFFFFF", 0x0113, 0xFFFF, "-1", "#FFFF"},
        {0x85, "1.5", 0x0113, 0x0096, "1.50", "#0096"},
        {0x85, "1,5", 0x0112, 0x00C0, "1.50", "#00C0"},
        {0x85, "-400", 0x0113, 0x8000, "-327.68", "#8000"},
        {0x85, "", 0x0113, 0x0000, "0.00", "#0000"},
        {0x88, "-2", 0x0113, 0xFFFFFFFE, "-2", "#FFFFFFFE"},
        {0x88, "#12345678", 0x0113, 0x12345678, "305419896", "#12345678"},
        {0x89, "1", 0x0113, 0x3F800000, "1", "#3F800000"},
        {0x89, "#40490FDB", 0x0113, 0x40490FDB, "3.1415927", "#40490FDB"},
        {0x8A, "AB", 0x0113, 0x41420000, "AB", "#4142"},
        {0x8A, "#414243", 0x0113, 0x41424300, "ABC", "#414243"},
        {0x8A, "ABCDEF", 0x0113, 0x41424344, "ABCD", "#41424344"},
        {0x8A, "", 0x0113, 0x00000000, "", ""},
    };
    for (const Case &c : cases) {
        const uint32_t v = ParseFixedValue(c.fnc, QString::fromUtf8(c.typed), c.firmware);
        EXPECT_EQ(v, c.stored) << std::hex << c.fnc << " " << c.typed;
        EXPECT_EQ(FixedValueText(c.fnc, v, c.firmware), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(FixedValueHex(c.fnc, v), QString::fromUtf8(c.hex)) << c.typed;
    }
}

// The top two bits hold the operation. Bit 5 is shared: with add and subtract it is the rotate
// flag, leaving five bits for an index up to 31; with set and initial value it is part of a
// six-bit index up to 63.
TEST_F(TrDataSensTest, TheVariableByteNeverSpillsIntoTheOperationBits)
{
    struct Case {
        int32_t index;
        uint8_t op;
        bool rotate;
        int32_t byte; // -1: refused
    };
    // Add with rotate on 31 is 0xC0 + 0x20 + 0x1F = 0xFF. Initial value on 32 is 0x40 + 0x20 =
    // 0x60. Set on 63 ignores the rotate request, since bit 5 already belongs to the index.
    const Case cases[] = {
        {31, OpAdd, true, 0xFF},   {31, OpSub, false, 0x9F}, {32, OpAdd, false, -1}, {32, OpSet, false, 0x20},
        {32, OpInit, false, 0x60}, {63, OpSet, true, 0x3F},  {64, OpSet, false, -1}, {255, OpSet, false, -1},
    };
    for (const Case &c : cases) {
        const auto b = EncodeValueByte(c.index, c.op, c.rotate);
        // A refused combination returns no value and is mapped to -1, which no real byte can
        // equal.
        EXPECT_EQ(b ? int32_t(*b) : -1, c.byte) << c.index << " " << int(c.op);
        if (b) {
            EXPECT_EQ(DecodeValueByte(*b).Index, c.index);
            EXPECT_EQ(DecodeValueByte(*b).Op, c.op);
        }
    }

    // A header allowing 255 variables still offers 63 at most.
    Make({30});
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::DeCodeCfgMem(chain, device.get(), 0);
    // Header data byte 2 is the number of variables. The chain is encoded again before the model
    // is opened, so the model meets the changed count.
    TrDataRecOfIndex(chain, TrDataRecType::Header, 1)->SetHeaderData(2, 255);
    ASSERT_GE(TrDataEncodeRecords(chain, *device).Result, 0);
    TTrDataSensModel m(device.get(), rec);
    m.SelectAction(PositionOf(0x84));
    const auto vars = m.VariableItems();
    EXPECT_TRUE(Offers(vars, 63));
    EXPECT_FALSE(Offers(vars, 64));
    // Index 40: only set and initial value; add would need bit 5.
    m.SetVariable(40);
    EXPECT_EQ(m.VarIndex(), 40);
    EXPECT_FALSE(Offers(m.OperationItems(), OpAdd));
    m.SetOperation(OpAdd); // refused: the byte stays
    EXPECT_EQ(m.Operation(), OpSet);
    EXPECT_EQ(m.VarIndex(), 40);
    // Add with rotate on variable 1, then back to set: still variable 1, not 33.
    m.SetVariable(1);
    m.SetOperation(OpAdd);
    m.SetRotate(true);
    EXPECT_TRUE(m.RotateChecked());
    // Add with rotate on variable 1 is 0xE1. Dropping only the operation bits would leave 0x21,
    // which under set reads as variable 33, so the rotate bit has to go too.
    m.SetOperation(OpSet);
    EXPECT_EQ(m.VarIndex(), 1);
    EXPECT_FALSE(m.RotateChecked());
}

TEST_F(TrDataSensTest, OkWritesTheBytesOfEachAction)
{
    Make({30, 30, 30}, 0x0113, 3);
    struct Case {
        const char *what;
        int32_t fnc;
        std::function<void(TTrDataSensModel &)> edit;
        std::vector<int32_t> bytes; // 7-15
    };
    const std::vector<Case> cases = {
        {"set variable 3 to 7 then send message 2",
         0x84,
         [](TTrDataSensModel &m) {
             m.SetVariable(3);
             m.SetValueText(QStringLiteral("7"));
             m.SetMessage(false, 2);
         },
         {0x01, 0x84, 0x02, 0xFF, 0xFF, 0xFF, 0x00, 0x07, 0x03}},
        {"add 100000 to variable 2, rotate, send 1 after 0.5 s",
         0x88,
         [](TTrDataSensModel &m) {
             m.SetVariable(2);
             m.SetOperation(OpAdd);
             m.SetRotate(true);
             m.SetValueText(QStringLiteral("100000"));
             m.SetMessage(false, 1);
             // The delay counts tenths of a second and goes to byte 10. The 32-bit value 100000 =
             // 0x000186A0 fills bytes 11 to 14, high byte first, where other actions keep the
             // repeat count and timer.
             m.SetDelay(5);
         },
         {0x01, 0x88, 0x01, 0x05, 0x00, 0x01, 0x86, 0xA0, 0xE2}},
        {"on 1, off 2, sent twice every 2 s",
         0x81,
         [](TTrDataSensModel &m) {
             m.SetMessage(false, 1);
             m.SetMessage(true, 2);
             // The count holds the repeats after the first sending, so 1 means sent twice. The
             // timer counts tenths of a second: 20 is 2 s, stored as 0x14.
             m.SetRepeatCnt(1);
             m.SetRepeatTimer(20);
         },
         {0x01, 0x81, 0x01, 0xFF, 0x01, 0x14, 0x02, 0x00, 0x00}},
        {"on 1 and off 2 as short messages",
         0x8D,
         [](TTrDataSensModel &m) {
             m.SetMessage(false, 1);
             m.SetMessage(true, 2);
             // Short messages carry bit 7 in both message bytes: on message 1 becomes 0x81 in byte
             // 9, off message 2 becomes 0x82 in byte 13.
             m.SetShortMsgUse(3);
         },
         {0x01, 0x8D, 0x81, 0xFF, 0xFF, 0xFF, 0x82, 0x00, 0x00}},
        // A new link's short-message choice starts as "send once".
        {"hold 3, the after-hold message stops it",
         0x8C,
         [](TTrDataSensModel &m) {
             m.SetMessage(false, 3);
             m.SetMessage(true, 3);
         },
         {0x01, 0x8C, 0x83, 0xFF, 0xFF, 0xFF, 0x83, 0x00, 0x00}},
        {"the sender's value into variable 2, send 1",
         0x83,
         [](TTrDataSensModel &m) {
             m.SetVariable(2);
             m.SetMessage(false, 1);
         },
         {0x01, 0x83, 0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02}},
        {"initial value of variable 3, no message",
         0x85,
         [](TTrDataSensModel &m) {
             m.SetVariable(3);
             // The initial-value operation adds 0x40 to the index, giving 0x43 for variable 3.
             m.SetOperation(OpInit);
         },
         {0x01, 0x85, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x43}},
        {"text OK into variable 1",
         0x8A,
         [](TTrDataSensModel &m) {
             m.SetVariable(1);
             m.SetValueText(QStringLiteral("OK"));
         },
         {0x01, 0x8A, 0x00, 0xFF, 0x4F, 0x4B, 0x00, 0x00, 0x01}},
        {"the value of variable 2 sent as message",
         0x80,
         [](TTrDataSensModel &m) { m.SetMessage(false, 126); },
         {0x01, 0x80, 0x7E, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}},
    };
    for (const Case &c : cases) {
        // All cases share one record, so bytes 8 to 15 go back to a new link's values before the
        // model reads them; otherwise a case would inherit the previous one's messages and value.
        for (int32_t i = 8; i <= 15; ++i)
            rec->SetRecData(i, i == 8 ? 0x80 : (i >= 10 && i <= 12) ? 0xFF : 0);
        TTrDataSensModel m(device.get(), rec);
        // The action comes before the edits because it decides how a typed value is parsed: "OK"
        // is text only under 0x8A.
        m.SelectAction(PositionOf(c.fnc));
        c.edit(m);
        ASSERT_TRUE(m.Apply(*rec)) << c.what;
        EXPECT_EQ(LinkBytes(), c.bytes) << c.what;
        // The record opens again as written.
        TTrDataSensModel again(device.get(), rec);
        ASSERT_NE(again.CurSensSet(), nullptr) << c.what;
        EXPECT_EQ(again.CurSensSet()->FNC, c.fnc) << c.what;
        ASSERT_TRUE(again.Apply(*rec)) << c.what;
        EXPECT_EQ(LinkBytes(), c.bytes) << c.what << " (again)";
    }
}

TEST_F(TrDataSensTest, AVariableIndexAbove31KeepsBit5WithoutAValue)
{
    Make({30});
    // These indexes are 0x20, 0x28 and 0x3F, all with bit 5 set. Action 0x83 has no fixed value to
    // add, so the bit must be read as index and not as rotate.
    for (int32_t index : {32, 40, 63}) {
        rec->SetRecData(8, 0x83);
        rec->SetRecData(15, index);
        TTrDataSensModel m(device.get(), rec);
        EXPECT_EQ(m.VarIndex(), index);
        // Not defined in this device: shown as such, not dropped.
        EXPECT_TRUE(Offers(m.VariableItems(), index)) << index;
        ASSERT_TRUE(m.Apply(*rec));
        EXPECT_EQ(rec->GetRecData(15, 0xFF), index);
    }
}

TEST_F(TrDataSensTest, ByteNineNeverMeansAMessageAndAVariableAtOnce)
{
    struct Case {
        int32_t messages, firmware;
        int32_t variables; // entries that send a variable's value
    };
    // Variable n is sent by the number 128 - n, so variable 2 is 126, and only numbers above the
    // message count are free for this. With 16 messages all 32 variables fit (96 to 127), with 120
    // only seven (121 to 127), with 127 none. Firmware 0x0101 offers none at all.
    const Case cases[] = {{16, 0x0113, 32}, {120, 0x0113, 7}, {127, 0x0113, 0}, {16, 0x0101, 0}};
    for (const Case &c : cases) {
        Make({30, 28}, c.firmware, 2);
        TZRF8CfgRecList chain;
        TZRF8CfgRecList::DeCodeCfgMem(chain, device.get(), 0);
        TrDataRecOfIndex(chain, TrDataRecType::Header, 1)->SetHeaderData(0, c.messages);
        ASSERT_GE(TrDataEncodeRecords(chain, *device).Result, 0);
        TTrDataSensModel m(device.get(), rec);
        const auto items = m.MessageItems(false);
        std::set<int32_t> values;
        // insert reports false for a number already in the set, so one number standing for two
        // entries fails here.
        for (const TTrDataListItem &i : items)
            EXPECT_TRUE(values.insert(i.Value).second) << c.messages << " value " << i.Value;
        EXPECT_TRUE(Offers(items, c.messages));
        EXPECT_FALSE(Offers(items, 128));
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [&](const auto &i) { return i.Value > c.messages; }),
                  c.variables)
            << c.messages;
    }
    // A number stored in the record that no list holds is kept and shown.
    Make({30});
    rec->SetRecData(9, 100);
    TTrDataSensModel m(device.get(), rec);
    EXPECT_TRUE(Offers(m.MessageItems(false), 100));
}

TEST_F(TrDataSensTest, EnumeratedVariablesStepToTheNextValue)
{
    Make({30}, 0x0113, 2, {1, 5, 9});
    TTrDataSensModel m(device.get(), rec);
    m.SelectAction(PositionOf(0x84));
    m.SetVariable(1);
    m.SetValueText(QStringLiteral("42"));
    EXPECT_FALSE(m.PrevNextMode());
    m.SetOperation(OpAdd);
    EXPECT_TRUE(m.PrevNextMode());
    EXPECT_FALSE(m.ValueFieldVisible());
    // The typed 42 gives way to 1, one step along the enumeration. It is stored in bytes 13 and
    // 14, and 0xC1 in byte 15 is add (0xC0) on variable 1.
    EXPECT_EQ(m.FixedValue(), 1u);
    ASSERT_TRUE(m.Apply(*rec));
    EXPECT_EQ(rec->GetRecData(13, 0xFF), 0x00);
    EXPECT_EQ(rec->GetRecData(14, 0xFF), 0x01);
    EXPECT_EQ(rec->GetRecData(15, 0xFF), 0xC1);
    // A byte string cannot be added to: the operation is shown as wrong.
    Make({4});
    TTrDataSensModel s(device.get(), rec);
    s.SelectAction(PositionOf(0x84));
    s.SetVariable(1);
    EXPECT_FALSE(s.OperationEnabled());
    EXPECT_FALSE(s.ValueFieldRed());
    // The unsuitable add is put straight into the record, because the model does not let it be
    // chosen for this variable. Opened this way, the operation control is enabled and the field
    // turns red.
    rec->SetRecData(8, 0x84);
    rec->SetRecData(15, 0xC1);
    TTrDataSensModel stored(device.get(), rec);
    EXPECT_TRUE(stored.OperationEnabled());
    EXPECT_TRUE(stored.ValueFieldRed());
}

TEST_F(TrDataSensTest, FlagsTheSenderCannotSetAreCleared)
{
    Make({30});
    // The low half of byte 3 is kept and three flags of the high half are set. Apply must clear
    // only 0x10, the acknowledgement, which the sender's mask does not include.
    rec->SetRecData(3, (rec->GetRecData(3, 0xFF) & 0x0F) | 0x80 | 0x10 | 0x20);
    TTrDataSensModel m(device.get(), rec);
    m.SensInputChanged(0x0F | SensInput::SecureAble, 0xF); // security yes, acknowledgement no
    EXPECT_TRUE(m.AckBox().Visible);
    EXPECT_FALSE(m.AckBox().Enabled);
    ASSERT_TRUE(m.Apply(*rec));
    EXPECT_EQ(rec->GetRecData(3, 0xFF) & 0xF0, 0x80 | 0x20);
}

} // namespace

TEST_F(TrDataSensTest, TheLinkTextNamesEveryActionInBothLanguages)
{
    // The links list describes a link to the DATA object by its action's text, then the variable
    // and the message it names.
    Make({30, 30, 30}, 0x0113, 3);
    // The device only borrows the text document. Each doc lives for one pass of the loop, so the
    // former pointer is put back at the end.
    const pugi::xml_document *was = device->lngSoubor;
    for (const char *file : {"CZ.lng", "EN.lng"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((std::string(FENDRAL_SOURCE_DIR) + "/lang/" + file).c_str())) << file;
        device->lngSoubor = &doc;
        std::set<int32_t> seen;
        // Rows that share a code have the same text, so each code is tested once. The count of 11
        // below also shows that the loop did run over the whole table.
        for (const TSensSet &row : ActionTable()) {
            if (!seen.insert(row.FNC).second)
                continue;
            SCOPED_TRACE(std::string(file) + " action " + std::to_string(row.FNC));
            rec->SetRecData(8, uint8_t(row.FNC));
            rec->SetRecData(9, 2);
            rec->SetRecData(15, 3);
            QString text;
            EXPECT_EQ(device->DejSnimac(rec, sender->ObjectOfIndex(0), device->ObjectOfIndex(0), text), 1);
            // The text key ends in the code as upper-case hex, for example TxFnc8A for 0x8A.
            const QString action =
                LngText(&doc, QStringLiteral("TRDATA/TxFnc/TxFnc") + QString::number(row.FNC, 16).toUpper());
            EXPECT_FALSE(action.isEmpty() || action.contains(QStringLiteral("???")));
            // Only the part after the first arrow is compared. The suffix repeats the variable 3
            // and message 2 written into bytes 15 and 9 above.
            EXPECT_EQ(text.section(QStringLiteral(" -> "), 1), action + QStringLiteral(" (V: 3, M: 2)"))
                << text.toStdString();
        }
        EXPECT_EQ(seen.size(), 11u);
    }
    device->lngSoubor = was;
}
