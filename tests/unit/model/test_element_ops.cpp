// Base behaviour of the element operations, tested through small device kinds that override
// what a transmitter kind overrides (its message types and sender texts), and the repeater,
// ATSO, LFB objects, copy extras and object commands of an element.
#include "TestPrint.h"
#include "model/AppSetup.h"
#include "model/ElementClass.h"
#include "model/SenderDescription.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

namespace {

// A transmitter kind: its channels send message type 0 and describe themselves briefly.
class TTestButton : public TZRF8Element {
public:
    // Overrides the answer just for ordinary channels asked for their telegram type. A null
    // channel, an object message query, or an object with a negative index such as the local
    // function object at -1000 still gets the base class answer.
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override
    {
        return (!ObjMsgType && Kanal && Kanal->Index >= 0) ? 0 : TZRF8Element::DejTyp(Kanal, ObjMsgType);
    }
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *) override
    {
        // Channels are counted from one, so index 1 gives the "Btn2" seen in the expected link
        // texts. A null channel gives "Btn0" and is not dereferenced.
        return QStringLiteral("Btn") + QString::number(Kanal ? Kanal->Index + 1 : 0);
    }
};

std::unique_ptr<TTestButton> MakeButton(int32_t id)
{
    auto e = std::make_unique<TTestButton>();
    e->ID = id;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->CMDIMode = CMDIModes::TxOnly;
    e->IDNum = e->ObjNum = 2;
    // Runs after the ID and both counts are set, because the tests go on to fetch channels 0 and 1
    // with ObjectOfIndex. A channel sends under the device ID plus its index, so a button at
    // 0x654320 sends 0x654321 from index 1.
    e->CheckObjectCount(true, true, false);
    return e;
}

// A receiver with output channels of the given types and a transmitter table image.
std::unique_ptr<TZRF8Element> MakeReceiver(int32_t id, std::initializer_list<uint8_t> types, const char *txHex)
{
    auto e = MakeDevice(id, types);
    e->MemTx = MemFromHex(txHex, MemAlloc::FreeFF);
    e->MemTx.MemType = MemID::Tx;
    // Comes last because the record list that starts at PrvniTx is built from the bytes in MemTx.
    // Without this call the tests would have table bytes but no records to walk.
    e->UpdateTxRecMem(-2, -1);
    return e;
}

// Sixteen FF bytes make one unused slot of the table. Such a slot gives no entry in the record
// list, but it leaves room that a clone or a new record can take.
const char *kFree = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";

// A 16-byte record: ID, byte 3, bytes 4-6, mask, function, bytes 9-15.
std::string Rec(const char *id, const char *b3, const char *mask, const char *fnc, const char *b9to15,
                const char *b456 = "0F0000")
{
    // The argument order differs from the byte order: b456 comes last so that it can have a
    // default, yet it is written before the mask. Rec("654321", "80", "02", "05",
    // "02010000000000") gives 654321 80 0F0000 02 05 02010000000000, which is 3+1+3+1+1+7 = 16
    // bytes.
    return std::string(id) + b3 + b456 + mask + fnc + b9to15;
}

using ElementOpsTest = ElementTextsTest;

} // namespace

TEST_F(ElementOpsTest, LinkTextsOfRepeaterDestinationAndPriorityRecords)
{
    auto button = MakeButton(0x654320);
    // Index 1 sends as 0x654321, the ID used in the priority records below. Index 0 would send as
    // 0x654320 and not match them.
    TZRF8Object *sender = button->ObjectOfIndex(1);
    const std::string table = Rec("654321", "90", "01", "07", "03000000000000") + // plain priority
                              Rec("654321", "80", "02", "05", "02010000000000") + // set, channel 2
                              Rec("654321", "80", "01", "05", "02000000000000") + // clear
                              Rec("654321", "80", "03", "06", "04090000000000") + // set and clear
                              Rec("654321", "80", "01", "0C", "05352800000000") + // variable set
                              Rec("ABCDEF", "9D", "02", "00", "00000000000000") + // destination
                              Rec("ABCDEF", "8D", "04", "00", "00000000000000") + // without ack
                              Rec("654321", "80", "01", "00", "00000000000000") + // no function
                              Rec("654321", "80", "01", "20", "00000000000000") + // a kind's function
                              Rec("111111", "80", "00", "01", "420000000000F8") + // repeater
                              Rec("222222", "8F", "01", "00", "00000000000000");  // object pair
    auto rx = MakeReceiver(0x8A0010, {1, 1, 1}, table.c_str());
    TZRF8Object *out1 = rx->ObjectOfIndex(0);
    TZRF8Object *out2 = rx->ObjectOfIndex(1);
    std::vector<TZRF8TxRec *> recs;
    // The list keeps the order of the table, so the position in recs is the number of the Rec line
    // above, counted from zero.
    for (TZRF8TxRec *r = rx->PrvniTx; r; r = r->Dalsi)
        recs.push_back(r);
    // Stops the test here on a wrong count, because the cases index recs up to 10 and would
    // otherwise read past its end.
    ASSERT_EQ(recs.size(), 11u);

    // In these rows a positive result is the channel's number counted from one: 1 for out1, 2 for
    // out2. Zero still comes with a text, as for record 1 and out1, whose mask 02 does not cover
    // channel 0. With -1 the text is empty. Bytes 9 and 10 supply the T and R numbers: record 3
    // has 04 09 and reads T:4 and R:9.
    const struct {
        int rec;
        TZRF8Object *kanal;
        int32_t result;
        QString text;
    } cases[] = {
        {0, out1, 0, "Btn2 -> <Pri> (T:3)"},
        {1, out2, 2, "Btn2 -> <Pri> (T:2): <Set> (R:1)"},
        {1, out1, 0, "Btn2 -> <Pri> (T:2): <Set> (R:1)"},
        {2, out1, 1, "Btn2 -> <Pri> (T:2): <Clr> (R:0)"},
        {3, out2, 2, "Btn2 -> <Pri> (T:4): <SetClr> (R:9)"},
        {4, out1, 1, "Btn2 -> <Pri> (T:5):  Variable set[3] (R:5/-/0/-)"},
        {5, out2, 2, "<Dest>"},
        {5, out1, 1, "<Dest>"},
        {5, nullptr, 0, "<Dest>"},
        {6, nullptr, 0, "<Dest> (<NoAck>)"},
        {7, out1, 0, "-"},
        {8, out1, -1, ""},
        {10, out1, -1, ""},
    };
    for (const auto &c : cases) {
        // The preset shows that DejSnimac writes the text even when it returns -1: the rows that
        // expect an empty string would otherwise still hold this word.
        QString text = "unchanged";
        EXPECT_EQ(rx->DejSnimac(recs[size_t(c.rec)], sender, c.kanal, text), c.result) << c.rec;
        EXPECT_EQ(text, c.text) << c.rec;
    }
    QString text;
    EXPECT_EQ(rx->DejSnimac(nullptr, sender, out1, text), -1);

    // Repeater: the group setting of the record, or the device's own setting when the record
    // asks for the factory one.
    EXPECT_EQ(rx->DejSnimac(recs[9], nullptr, out1, text), 0);
    EXPECT_EQ(text, "<Retr> {8xID}");
    rx->MemBase.Mem[12] = 0x00;
    rx->MemBase.Mem[16] = 8;
    // Capabilities are worked out from bytes 12 and 16, so both must be set before this call. Byte
    // 29 is changed afterwards without a new call, as the repeater setting itself is read from
    // memory when the text is made.
    rx->GetFWParams(true);
    rx->MemBase.Mem[29] = 0x82; // switched off
    EXPECT_EQ(rx->DejSnimac(recs[9], nullptr, out1, text), 0);
    EXPECT_EQ(text, "<Retr> {8xID} (<RetrOff>)");
    rx->MemBase.Mem[29] = 0x42; // factory setting: expanded from the device ID
    EXPECT_EQ(rx->DejSnimac(recs[9], nullptr, out1, text), 0);
    // The expected text is built with the same two functions, so this checks how the parts are
    // joined. Their fixed values are checked in RepeaterTextsAndObject.
    EXPECT_EQ(text, "<Retr> {8xID} (" + TZRF8Element::RetrConfigToStr(rx->GetRetrID(true, 0), true) + ")");
}

TEST_F(ElementOpsTest, SenderTextsOfTheBase)
{
    auto rx =
        MakeReceiver(0x8A0010, {1}, (Rec("654321", "80", "01", "00", "00000000000000", "123456") + kFree).c_str());
    auto button = MakeButton(0x654320);
    TZRF8TxRec *rec = rx->PrvniTx;
    EXPECT_EQ(rx->DejVstupPopis(nullptr, nullptr), "(!1)");
    // Index 0 sends as 0x654320 while the record holds 0x654321, so the channel handed in cannot
    // be the sender of this record.
    EXPECT_EQ(rx->DejVstupPopis(button->ObjectOfIndex(0), rec), "(mismatched ID!)");
    TZRF8Object *lfb = nullptr;
    EXPECT_EQ(rx->DejVstupPopis(nullptr, rec), "?");
    AppSetup.Service = true;
    // With the service flag on, an unknown sender shows raw record data in place of "?": the part
    // after the slash is bytes 4-6, given to Rec as 123456.
    EXPECT_EQ(rx->DejVstupPopis(nullptr, rec), "0/123456");
    // AppSetup is global. Left on, the flag would change the text of unknown senders, and the "?"
    // expected further down relies on it being off.
    AppSetup.Service = false;
    // The type of the channel against the record's.
    auto other = MakeReceiver(0x8A0020, {1}, (Rec("654321", "82", "01", "00", "00000000000000") + kFree).c_str());
    // The ID fits this time, since index 1 sends 0x654321, so the check goes on to the type: the
    // button sends type 0 and byte 3 of the record is 82 where type 0 has 80.
    EXPECT_EQ(rx->DejVstupPopis(button->ObjectOfIndex(1), other->PrvniTx), "(mismatched type!)");
    auto pair = MakeReceiver(0x8A0030, {1}, (Rec("654321", "8F", "01", "00", "00000000000000") + kFree).c_str());
    EXPECT_EQ(rx->DejVstupPopis(button->ObjectOfIndex(1), pair->PrvniTx), "(objlink type!)");
    // The default local function is described with the panel texts of its own prefix.
    auto sensor = MakeDevice(0x8B0010, {1});
    // The capability bits are written directly, without GetFWParams. GetLFBObject returns null on
    // a device that lacks them.
    sensor->FWAbleFnc = 0x810100;
    lfb = sensor->GetLFBObject(0x040000, false);
    ASSERT_NE(lfb, nullptr);
    auto lfbRx =
        MakeReceiver(0x8A0040, {1}, (Rec("040000", "80", "01", "00", "00000000000000", "08FFFF") + kFree).c_str());
    // The object belongs to another device than the one asked, so the match rests on the record:
    // ID 040000, and bytes 3-6 equal to the last four configuration bytes of the object, 80 08 FF
    // FF.
    EXPECT_EQ(rx->DejVstupPopis(lfb, lfbRx->PrvniTx), "<Single>");
    auto otherLfb = MakeReceiver(0x8A0050, {1}, (Rec("040001", "80", "01", "00", "00000000000000") + kFree).c_str());
    EXPECT_EQ(rx->DejVstupPopis(nullptr, otherLfb->PrvniTx), "?");

    // The sender part written without a panel.
    TZRF8Mem mem = MemFromHex("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", MemAlloc::FreeFF);
    TZRF8TxRec r;
    // The record points at the local memory and does not own it, so mem has to outlive r.
    r.TxMem = &mem;
    r.Delka = 16;
    EXPECT_EQ(rx->ZapisSnimacData(lfb, &r), 1);
    EXPECT_EQ(TBytes(mem.Mem.begin(), mem.Mem.begin() + 8), HexBytes("04000080080000AA"));
    // The object type decides the sender data: the same channel, once turned into type 98, gets 12
    // in byte 4, where the local function object above got 08.
    button->ObjectOfIndex(0)->ObjType = 98;
    EXPECT_EQ(rx->ZapisSnimacData(button->ObjectOfIndex(0), &r), 1);
    EXPECT_EQ(mem.Mem[4], 12);
    EXPECT_EQ(rx->ZapisSnimacData(nullptr, &r), -1);
}

// The developer's hex view of a received state telegram: the element's own state text and the
// transmitter panel's description show the same bytes, from byte 6 to the telegram's last byte,
// however long the buffer that holds the telegram is.
TEST_F(ElementOpsTest, DeveloperHexOfAStateTelegramEndsWithTheTelegram)
{
    auto rx = MakeReceiver(0x8A0010, {1, 1}, kFree);
    rx->FWAbleFnc = 0x810100;
    TZRF8Object *lfb = rx->GetLFBObject(0x040000, false); // sends message type 0
    ASSERT_NE(lfb, nullptr);
    struct Case {
        const char *telegram; // byte 1 (message type) is set per caller
        int32_t dataLength;
        const char *hex;
    };
    // Byte 0 counts the bytes after itself. With 09 the telegram ends at byte 9, so bytes 6-9 are
    // shown and the two EE bytes are left out. With 06 just byte 6 remains, and with 05 nothing
    // does. A caller's length counts from byte 0, so 8 ends the text at byte 7. The last case
    // claims 09 but holds eight bytes, so the buffer sets the end.
    const Case cases[] = {
        {"09 00 00 04 00 00 AB CD 12 34 EE EE", -1, "(ABCD1234)"}, // receive buffer longer than the telegram
        {"09 00 00 04 00 00 AB CD 12 34 EE EE", 8, "(ABCD)"},      // the caller's length holds
        {"06 00 00 04 00 00 AB EE", -1, "(AB)"},                   // one data byte
        {"05 00 00 04 00 00 EE", -1, "()"},                        // no data byte at all
        {"09 00 00 04 00 00 AB CD", -1, "(ABCD)"},                 // cut short: never past the bytes at hand
    };
    // Outside developer mode the state text of this object is empty, so the flag must be on before
    // the loop. It is global and is put back after the loop for the tests that follow.
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    for (const Case &c : cases) {
        // A fresh copy for each case, because byte 1 is overwritten before the second half of the
        // check.
        TBytes msg = HexBytes(c.telegram);
        EXPECT_EQ(rx->DejPopisStavuKanalu(lfb, msg, c.dataLength), QString::fromLatin1(c.hex))
            << c.telegram << " / " << c.dataLength;
        msg[1] = 0x0B; // a message type the panel shows as raw data
        EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(rx->ObjectOfIndex(0), msg, c.dataLength, 0x0B, "Base/Sens/"),
                  QString::fromLatin1(c.hex))
            << c.telegram << " / " << c.dataLength;
    }
    AppSetup.DbgFcnEn = 0;
}

TEST_F(ElementOpsTest, StateTextCompatibilityAndPriority)
{
    auto rx = MakeReceiver(0x8A0010, {1, 1}, kFree);
    TZRF8Object *lfb = nullptr;
    rx->FWAbleFnc = 0x810100;
    lfb = rx->GetLFBObject(0x040000, false); // sends message type 0 (mask-and-convert word)
    const TBytes msg = HexBytes("09 00 00 04 00 00 AB CD 12 34");
    // Same object and telegram as two lines below: without developer mode there is nothing to
    // show, which is an empty text and not the "?" used for unusable input.
    EXPECT_EQ(rx->DejPopisStavuKanalu(lfb, msg, -1), "");
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    EXPECT_EQ(rx->DejPopisStavuKanalu(lfb, msg, -1), "(ABCD1234)");
    EXPECT_EQ(rx->DejPopisStavuKanalu(lfb, msg, 200), "(ABCD1234)");       // never beyond the data
    EXPECT_EQ(rx->DejPopisStavuKanalu(rx->ObjectOfIndex(0), msg, -1), ""); // sends nothing
    AppSetup.DbgFcnEn = 0;
    // A length of zero means there is no telegram to describe and gives "?", unlike -1, which
    // leaves the length to the telegram itself. A null channel gives "?" as well.
    EXPECT_EQ(rx->DejPopisStavuKanalu(lfb, msg, 0), "?");
    EXPECT_EQ(rx->DejPopisStavuKanalu(nullptr, msg, -1), "?");

    auto button = MakeButton(0x654320);
    EXPECT_EQ(rx->KompatibilniTyp(rx->ObjectOfIndex(0), nullptr), 0);
    // The two masks differ in bit 0x10000, which a receiver needs to accept the button's message
    // type 0. With it the channels are compatible; with 0x100 alone they are not.
    rx->FWAbleFnc = 0x10100;
    EXPECT_EQ(rx->KompatibilniTyp(rx->ObjectOfIndex(0), button->ObjectOfIndex(0)), 1);
    rx->FWAbleFnc = 0x100;
    EXPECT_EQ(rx->KompatibilniTyp(rx->ObjectOfIndex(0), button->ObjectOfIndex(0)), 0);

    // Priorities: a channel whose configuration offers them, a table and a connected device.
    auto p = MakeReceiver(0x8A0020, {1}, kFree);
    // The second configuration byte decides: 0xC0 refuses priorities and 0x80 offers them, so bit
    // 0x40 makes the difference.
    p->ObjectOfIndex(0)->MemConfig = {1, 0xC0};
    EXPECT_EQ(p->PriorityAble(-1), -1);
    p->ObjectOfIndex(0)->MemConfig = {1, 0x80};
    p->CMDIState = stCMDIConnect;
    EXPECT_EQ(p->PriorityAble(-1), 2);
    p->CMDIState = stCMDIOff;
    EXPECT_EQ(p->PriorityAble(0), 3);
    // The device has one channel, so index 1 does not exist and gives -1 although channel 0 offers
    // priorities.
    EXPECT_EQ(p->PriorityAble(1), -1);
}

TEST_F(ElementOpsTest, OutputLinkTargets)
{
    // An objIndex of -1 is passed on as a null channel. Mode 0x10 lets another channel stand in:
    // {8, 2} fails for channel 0 in mode 0 but gives 1 with 0x10, because the channel of type 2
    // takes links. {25, 8} has no such channel and stays at -9.
    const struct {
        std::initializer_list<uint8_t> types;
        int32_t objIndex;
        int32_t mode;
        int32_t expect;
    } cases[] = {
        {{1, 2}, 1, 0, 1},       {{8, 2}, 0, 0, -9}, // a DALI channel takes no links
        {{8, 2}, 0, 0x10, 1},                        // but another channel will do
        {{25, 8}, -1, 0x10, -9}, {{25}, 0, 0x02, -3}, {{67}, 0, 0, 0}, {{0x70}, 0, 0x04, -9},
    };
    for (const auto &c : cases) {
        auto e = MakeReceiver(0x8A0010, c.types, kFree);
        EXPECT_EQ(e->OutputLinkAble(c.objIndex >= 0 ? e->ObjectOfIndex(c.objIndex) : nullptr, c.mode), c.expect)
            << c.mode;
    }
    auto noTable = MakeDevice(0x8A0010, {1});
    // The missing transmitter table is reported as -10, a code of its own, even though a channel
    // of type 1 is there.
    EXPECT_EQ(noTable->OutputLinkAble(noTable->ObjectOfIndex(0), 0), -10);
    // Channel type 67 of device type 0x1C0000 only once it has links.
    auto gate = MakeReceiver(0x1C0010, {67}, kFree);
    EXPECT_EQ(gate->OutputLinkAble(gate->ObjectOfIndex(0), 0), -9);
    auto gateLinked = MakeReceiver(0x1C0010, {67}, (Rec("654321", "80", "01", "00", "00000000000000") + kFree).c_str());
    EXPECT_EQ(gateLinked->OutputLinkAble(gateLinked->ObjectOfIndex(0), 0), 0);
    // A repeater asked for on a device whose repeating is on.
    auto retr = MakeReceiver(0x8A0010, {25}, kFree);
    retr->MemBase.Mem[16] = 8;
    retr->GetFWParams(true);
    retr->MemBase.Mem[29] = 0x42;
    // Same channel type and mode as the {25} row above. There the device has no repeating
    // capability and the answer is -3; here repeating is available and already on, which gives -2.
    EXPECT_EQ(retr->OutputLinkAble(retr->ObjectOfIndex(0), 0x02), -2);
}

TEST_F(ElementOpsTest, ReplaceIdsInLinks)
{
    // Two records fall in the replaced range of two IDs from 0x123450, and a foreign one lies
    // between them, so the walk has to skip a record and go on. The two free slots leave room for
    // new records.
    const std::string table = Rec("123450", "80", "01", "00", "00000000000000") +
                              Rec("777777", "80", "01", "00", "00000000000000") +
                              Rec("123451", "80", "02", "00", "00000000000000") + kFree + kFree;
    // Replace: the records take the new IDs.
    {
        auto e = MakeReceiver(0x8A0010, {1, 1}, table.c_str());
        TZRF8ReplaceIDSetup setup;
        // Maps a run of two IDs: 0x123450 becomes 0x543210 and 0x123451 becomes 0x543211. The
        // second argument makes the change real; with false it is just previewed.
        setup.Setup(eridsREPLACE, true, 0x123450, 0x543210, 2);
        EXPECT_EQ(e->ReplaceIDinLink(&setup), 0);
        ASSERT_EQ(setup.Results.size(), 2u);
        EXPECT_EQ(e->PrvniTx->GetID(), 0x543210);
        EXPECT_EQ(e->PrvniTx->State, TXREC_EDIT);
        EXPECT_EQ(e->PrvniTx->Dalsi->Dalsi->GetID(), 0x543211);
        // The result names the channel by index: the record of 0x123451 has mask 02, which is
        // channel 1.
        EXPECT_EQ(setup.Results[1].Obj, 1);
        EXPECT_TRUE(setup.Results[0].Text.contains("543210")) << setup.Results[0].Text.toStdString();
    }
    // Clone: the originals stay, the clones are never cloned again.
    {
        // Each clone gets an ID that is itself to be cloned.
        auto e = MakeReceiver(0x8A0010, {1, 1}, (table + kFree).c_str());
        TZRF8ReplaceIDSetup setup;
        setup.Mode = eridsCLONE;
        setup.Active = true;
        setup.AddID(0x123450, 0x123451);
        setup.AddID(0x123451, 0x123450);
        e->ReplaceIDinLink(&setup);
        int32_t n = 0;
        for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
            ++n;
        // Three original records plus one clone for each of the two matching ones. The foreign
        // record gets none.
        EXPECT_EQ(n, 5);
        EXPECT_EQ(setup.Results.size(), 2u);
    }
    // Delete: a record never written goes at once and the walk goes on with the next one.
    {
        auto e = MakeReceiver(0x8A0010, {1, 1}, table.c_str());
        // A record in the state TXREC_NEWx exists beside the three read from the table, so the
        // deletion meets both kinds: this one leaves the list, while the two matching read ones
        // stay in it marked TXREC_DELE.
        TZRF8TxRec *fresh = e->NewTxRec(16, 0x123451);
        ASSERT_NE(fresh, nullptr);
        ASSERT_EQ(fresh->State, TXREC_NEWx);
        TZRF8ReplaceIDSetup setup;
        setup.Setup(eridsDELETE, true, 0x123450, 0x543210, 2);
        e->ReplaceIDinLink(&setup);
        ASSERT_EQ(setup.Results.size(), 3u);
        EXPECT_TRUE(setup.Results[0].Text.endsWith("OK.")) << setup.Results[0].Text.toStdString();
        int32_t dele = 0, live = 0;
        for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
            (r->State == TXREC_DELE ? dele : live) += 1;
        EXPECT_EQ(dele, 2);
        EXPECT_EQ(live, 1); // only the other device's link
    }
    // Preview: nothing changes, the results describe the change.
    {
        auto e = MakeReceiver(0x8A0010, {1, 1}, table.c_str());
        // A copy of the bytes, not a reference, so that a change made by the preview would show up
        // in the comparison.
        const TBytes before = e->MemTx.Mem;
        TZRF8ReplaceIDSetup setup;
        setup.Setup(eridsREPLACE, false, 0x123450, 0x543210, 2);
        e->ReplaceIDinLink(&setup);
        EXPECT_EQ(e->MemTx.Mem, before);
        ASSERT_EQ(setup.Results.size(), 2u);
        EXPECT_TRUE(setup.Results[0].Text.contains("543210"));
    }
}

TEST_F(ElementOpsTest, RepeaterTextsAndObject)
{
    // The flag chooses between translated names and plain digits for the part after the slash:
    // "<R2>" against "2", and "-" against "0". A setting with 0x80 on top, or with nothing below
    // the top byte, gives no text.
    EXPECT_EQ(TZRF8Element::RetrConfigToStr(0x400048, true), "2/<R2>");
    EXPECT_EQ(TZRF8Element::RetrConfigToStr(0x400048, false), "2/2");
    EXPECT_EQ(TZRF8Element::RetrConfigToStr(0x400058, false), "2/0"); // mode 3
    EXPECT_EQ(TZRF8Element::RetrConfigToStr(0x400058, true), "2/-");
    EXPECT_EQ(TZRF8Element::RetrConfigToStr(0x800048, true), "");
    EXPECT_EQ(TZRF8Element::RetrConfigToStr(0x400000, true), "");

    auto e = MakeDevice(0xA9B2C3, {1});
    EXPECT_EQ(e->GetRetrObject(false, false), nullptr); // no repeating capability
    e->MemBase.Mem[16] = 8;
    e->GetFWParams(true);
    e->MemBase.Mem[29] = 0x42;
    // The setting is completed from the device ID 0xA9B2C3: byte 29, 0x42, stays on top and the
    // last ID byte 0xC3 follows it. The same three bytes end the object's configuration below.
    EXPECT_EQ(e->GetRetrID(false, -1), 0x42C32A);
    TZRF8Object *r = e->GetRetrObject(true, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Index, 128);
    EXPECT_EQ(r->MemConfig, HexBytes("0F 80 00 00 42 C3 2A"));
    EXPECT_EQ(e->GetRetrObject(false, false), r); // the same object again
    EXPECT_EQ(r->TreeCacheImageIndex, 42);
    EXPECT_EQ(r->TreeCacheText, "<Retr> " + e->RetrConfigGetString());
    e->MemBase.Mem[29] = 0x82;
    EXPECT_EQ(e->GetRetrObject(true, false), nullptr);
    // Switching repeating off hides the object but does not destroy it: r can still be read, with
    // its second configuration byte cleared from 0x80 to 0.
    EXPECT_EQ(r->MemConfig[1], 0);
    EXPECT_EQ(e->RetrConfigGetString(), "");
}

TEST_F(ElementOpsTest, AtsoSetting)
{
    auto e = MakeDevice(0x123456, {1});
    EXPECT_EQ(e->ATSOConfig(0, -1), -1);
    e->MemBase.Mem[12] = 0xC0; // ATSO
    e->MemBase.Mem[16] = 9;
    e->GetFWParams(true);
    e->MemBase.Mem[32] = 0x80;
    e->MemBase.Mem[33] = 0xFF;
    e->MemBase.Mem[34] = 0xF8;
    EXPECT_TRUE(e->ATSOEnabled());
    // The setting is the three bytes 32-34 read as one number, here 0x80FFF8. Mode 3 flips the top
    // bit, so this call turns it off and the next one turns it on again. Each call works on what
    // the one before it stored, so the order of these lines matters.
    EXPECT_EQ(e->ATSOConfig(3, -1), 0x00FFF8);
    EXPECT_EQ(e->MemBase.State, MemState::Changed);
    EXPECT_FALSE(e->ATSOEnabled());
    EXPECT_EQ(e->ATSOConfig(3, -1), 0x80FFF8);
    // With -1 as the value the lower two bytes are kept and the mode picks the top byte: 0x38 for
    // mode -2, and the same with the top bit set, 0xB8, for mode 4. A value other than -1 is taken
    // as given.
    EXPECT_EQ(e->ATSOConfig(-2, -1), 0x38FFF8);
    EXPECT_EQ(e->ATSOConfig(4, -1), 0xB8FFF8);
    EXPECT_EQ(e->ATSOConfig(4, 0x123), 0x000123);
    EXPECT_EQ(e->ATSOConfig(2, 0x8001), 0x8001);
    // Builds on the 0x8001 stored just before: mode 1 sets the top bit and leaves the rest, giving
    // 0x808001.
    EXPECT_EQ(e->ATSOConfig(1, -1), 0x808001);
    e->ElementClassType = ectTRVZ;
    e->ATSOConfig(-1, -1);
    // The capability bytes are still in place, but after the change of class the setting is no
    // longer reported.
    EXPECT_EQ(e->ATSOConfig(0, -1), -1);
}

TEST_F(ElementOpsTest, LocalFunctionObjects)
{
    auto e = MakeDevice(0x123456, {1});
    EXPECT_EQ(e->GetLFBObject(0x40000, false), nullptr);
    e->FWAbleFnc = 0x810100;
    TZRF8Object *lfb = e->GetLFBObject(0x40000, false);
    ASSERT_NE(lfb, nullptr);
    EXPECT_EQ(lfb->Index, -1000);
    EXPECT_EQ(lfb->ObjType, 97);
    EXPECT_EQ(lfb->MemConfig, HexBytes("FF D0 00 80 08 FF FF"));
    EXPECT_EQ(lfb->Parent, e.get());
    TZRF8Object *third = e->AddLFBObject(0x040003, 98, 0x0C001234);
    // Added after the object with ID 0x040003 but linked in front of it: the list is kept in order
    // of ID, not of creation.
    TZRF8Object *second = e->AddLFBObject(2, 98, 0);
    EXPECT_EQ(e->LFBObjects, lfb);
    EXPECT_EQ(lfb->Dalsi, second);
    EXPECT_EQ(second->Dalsi, third);
    // The top byte of the third argument, 0x0C of 0x0C001234, lands in configuration byte 2, and
    // DejTyp later reports it as the object's message type.
    EXPECT_EQ(third->MemConfig[2], 0x0C);
    // With true the call returns the successor of the given ID, so it can be used to step through
    // the list. The last object has no successor and gives null.
    EXPECT_EQ(e->GetLFBObject(0x040000, true), second);
    EXPECT_EQ(e->GetLFBObject(0x040003, true), nullptr);
    EXPECT_EQ(e->ObjectOfTxID(0x040003, true), third);
    EXPECT_EQ(e->DejTyp(third, false), 0x0C);
    EXPECT_EQ(e->AddLFBObject(2, 99, 0), second); // no second object of the same ID
    // The repeated call returned the existing object but did not leave it alone: its type now is
    // the 99 from that call.
    EXPECT_EQ(second->ObjType, 99);
}

TEST_F(ElementOpsTest, CopyExtras)
{
    auto e = MakeDevice(0x123456, {1, 1});
    // The separators at both ends do not add empty items, so this is a list of two. A source is
    // looked up by the part before the slash, and the result is its position: "DEF" gives 1.
    e->CfgPlus->SetValue(CfgPlusCode::CopySources, 2, ";ABC/1;DEF/2;");
    e->CfgPlus->SetValue(CfgPlusCode::CopyTemplates, 2, ";-40;7;");
    // The text is stored under the template's own code. COPYTemplateStr(0) first reads code -40
    // from the list and then fetches "tpl" under it.
    e->CfgPlus->SetValue(-40, 0, "tpl");
    EXPECT_EQ(e->COPYSourceCount(), 2);
    EXPECT_EQ(e->COPYSourceLink(1), "DEF/2");
    EXPECT_EQ(e->COPYCheckSourceID("DEF"), 1);
    EXPECT_EQ(e->COPYCheckSourceID("X"), -1);
    EXPECT_EQ(e->COPYCheckSourceID(""), -1);
    EXPECT_EQ(e->COPYTemplateCount(), 2);
    EXPECT_EQ(e->COPYTemplateCode(0), -40);
    EXPECT_EQ(e->COPYTemplateStr(0), "tpl");
    EXPECT_EQ(e->COPYTemplateStr(1), ""); // code 7 is no template code
    EXPECT_EQ(e->COPYTemplateCode(5), -1);
}

TEST_F(ElementOpsTest, ObjectCommands)
{
    auto e = MakeDevice(0x123456, {1, 1});
    // The device has channels 0 and 1, so 2 and -1 give -1. Commands that are empty or whose
    // length does not fit, such as "01" or "C305AA", give -2. The multi-object types are refused
    // here because the device lacks that capability.
    const struct {
        int32_t obj;
        const char *cmd;
        int32_t type;
        int32_t expect;
    } single[] = {
        {0, "0105", cfoSINGLEtx, 0}, {0, "01", cfoSINGLEtx, -2}, {2, "00", cfoSINGLEtx, -1},
        {-1, "00", cfoSINGLEtx, -1}, {0, "", cfoSINGLEtx, -2},   {0, "C305AA", cfoSINGLEtx, -2},
        {0, "00", cfoMULTIset, -6},  {0, "00", cfoMULTItx, -4},  {0, "00", 9, 246},
    };
    for (const auto &c : single)
        EXPECT_EQ(e->CmdForObject(c.obj, c.cmd, c.type), c.expect) << c.cmd << " " << c.type;
    // The first row stored this command, and the failed calls after it left it untouched.
    EXPECT_EQ(e->ObjectOfIndex(0)->CMD, HexBytes("0105"));
    EXPECT_EQ(e->ObjectOfIndex(0)->MemStateState, 32);
    // Without the capability, adding is a single command.
    EXPECT_EQ(e->CmdForObject(1, "C10A", cfoMULTIadd), 0);
    EXPECT_EQ(e->ObjectOfIndex(1)->CMD, HexBytes("C10A"));
    EXPECT_EQ(e->HasCmdForObject(), 0);

    // Turns on multi-object commands. From here on the commands gather in one cache of the element
    // instead of in the channels.
    e->FWAbleFnc = 0x1000000;
    EXPECT_EQ(e->CmdForObject(0, "00", cfoMULTIclear), 0);
    EXPECT_EQ(e->CmdForObject(0, "00", cfoMULTIfirst), 0);
    EXPECT_EQ(e->CmdForObject(1, "020102", cfoMULTIadd), 0);
    EXPECT_EQ(e->ObjMultiState, 16);
    // An entry is 0x80 plus the channel index, followed by its command: 80 00 for channel 0 and 81
    // 02 01 02 for channel 1. State 16 means gathered but not yet released; cfoMULTItx raises it
    // to 32, which HasCmdForObject then reports.
    EXPECT_EQ(e->ObjMultiCmdCache, HexBytes("80 00 81 02 01 02"));
    EXPECT_EQ(e->GetCmdForObjectString(true, true, false), "800081020102");
    EXPECT_EQ(e->GetCmdForObjectString(false, true, false), MemStateString(16) + " CMD=+80/00 +81/02,01,02 ");
    EXPECT_EQ(e->CmdForObject(0, "", cfoMULTItx), 0);
    EXPECT_EQ(e->HasCmdForObject(), 32);
    EXPECT_EQ(e->CmdForObject(0, "80E8", cfoMULTIset), 0);
    // Setting replaces whatever was gathered before, so the entry of channel 1 is gone and the
    // state falls back from 32 to 16.
    EXPECT_EQ(e->ObjMultiCmdCache, HexBytes("80 E8"));
    EXPECT_EQ(e->ObjMultiState, 16);
    EXPECT_EQ(e->CmdForObject(0, "F100", cfoMULTIaddTX), 0);
    // Adds the entry and releases the cache in one call, so no separate cfoMULTItx is needed.
    EXPECT_EQ(e->ObjMultiState, 32);
    EXPECT_EQ(e->CmdForObject(0, "", cfoMULTIclear), 0);
    // The clearing before it left the cache empty, and an empty cache cannot be released.
    EXPECT_EQ(e->CmdForObject(0, "", cfoMULTItx), -4);
    e->FWAbleFnc = 0;
    EXPECT_EQ(e->GetCmdForObjectString(false, true, true), "");
}

TEST_F(ElementOpsTest, PopupObjectCommandOnlyWhenConnectedInDeveloperMode)
{
    auto e = MakeDevice(0x123456, {1});
    TZRF8PopupObjCmd poc;
    EXPECT_EQ(e->GetPopupCmdForObj(&poc, e->ObjectOfIndex(0)), -1);
    TransceiverLinkOpen = true;
    // The conditions are met one at a time: an open link alone is not enough, and with developer
    // mode added a null object is still refused. Just the call that has all three succeeds and
    // fills in the command.
    EXPECT_EQ(e->GetPopupCmdForObj(&poc, e->ObjectOfIndex(0)), -1);
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    EXPECT_EQ(e->GetPopupCmdForObj(&poc, nullptr), -1);
    EXPECT_EQ(e->GetPopupCmdForObj(&poc, e->ObjectOfIndex(0)), 0);
    EXPECT_EQ(poc.Cmd[0], "00");
    EXPECT_EQ(poc.CmdTitle[0], "Get object state");
    // Both flags are global and would otherwise carry over into tests that expect a closed link
    // and no developer output.
    TransceiverLinkOpen = false;
    AppSetup.DbgFcnEn = 0;
}
