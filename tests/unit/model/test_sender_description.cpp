// Link sender data and descriptions: defaults of a new link for every message type, the
// threshold codecs, and the sender and state texts of each sender kind on the examples of the
// link records they describe.
#include "TestPrint.h"
#include "base/ValueFormat.h"
#include "model/AppSetup.h"
#include "model/SenderDescription.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

namespace {

// A transmitter whose channel i sends message type msgTypes[i].
class TTestSender : public TZRF8Element {
public:
    // Indexed by the channel's Index, so entry i must stand at position i; a channel beyond the
    // end of the list takes the base class type.
    std::vector<int32_t> msgTypes;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override
    {
        // A null channel, a request with ObjMsgType set, or an index outside msgTypes goes to the
        // base class. The null test has to come first because the later conditions read
        // Kanal->Index.
        if (!Kanal || ObjMsgType || Kanal->Index < 0 || Kanal->Index >= int32_t(msgTypes.size()))
            return TZRF8Element::DejTyp(Kanal, ObjMsgType);
        return msgTypes[size_t(Kanal->Index)];
    }
};

// Builds a valid transmit-only device with one channel per entry of types. The channels get no
// sender ID here; tests that compare IDs set it on the object afterwards.
std::unique_ptr<TTestSender> MakeSender(int32_t id, std::vector<int32_t> types)
{
    auto e = std::make_unique<TTestSender>();
    e->ID = id;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->CMDIMode = CMDIModes::TxOnly;
    // Both counts are set before CheckObjectCount, so that the objects the tests fetch with
    // ObjectOfIndex match the list. They are stored in 8 bits, so a list must stay below 256
    // entries.
    e->IDNum = uint8_t(types.size());
    e->ObjNum = uint8_t(types.size());
    e->CheckObjectCount(true, true, false);
    // Moved last because the two counts above still read types.size(). Until this line msgTypes is
    // empty, and DejTyp answers from the base class.
    e->msgTypes = std::move(types);
    return e;
}

// A link record over its own 16-byte image.
struct TRecord {
    TZRF8Mem mem;
    TZRF8TxRec rec;
    explicit TRecord(const char *hex = "00000000000000000000000000000000", TZRF8Element *receiver = nullptr)
    {
        mem = MemFromHex(hex, MemAlloc::FreeFF);
        // rec points into this object's own mem, so a copied or moved TRecord would still refer to
        // the image of the first one. Construct it in place and keep it alive while rec is in use.
        rec.TxMem = &mem;
        rec.Adresa = 0;
        rec.Delka = 16;
        rec.Prvek = receiver;
    }
    // The sender's part of the image: bytes 0-2 hold the sender ID, byte 3 is 0xB0 plus the
    // message type, and bytes 4-6 are the settings whose meaning depends on the type.
    TBytes Sender() const { return TBytes(mem.Mem.begin(), mem.Mem.begin() + 7); }
};

using SensDescTest = ElementTextsTest;

const QString kPath = QStringLiteral("Base/Sens/");
const QString kMark = QString(QChar(0x12)) + QLatin1Char(' ');

} // namespace

// TxRecNew returns the message type when it has defaults for it. For types 8 and 15 it returns -1,
// yet still writes the ID, the type byte and three zero bytes. With -2 it writes nothing.
TEST_F(SensDescTest, NewLinkDefaultsPerMessageType)
{
    // Two receivers, because the type 4 default depends on the target: relayRx gets 0C 00 00,
    // while otherRx and a null receiver get 80 00 00. Types 5 and 7 start with 80 even for
    // relayRx.
    auto relayRx = MakeDevice(0x8A0010, {1});
    auto otherRx = MakeDevice(0x8B0010, {25});
    const struct {
        int32_t type;
        // The ID can change the default too: a type 0 sender 123456 starts with byte 4 = 0F, but
        // 040000 starts with 08.
        int32_t id;
        TZRF8Element *rx;
        const char *bytes;
        int32_t result;
    } cases[] = {
        {0, 0x123456, nullptr, "123456B00FFFFF", 0},       {0, 0x040000, nullptr, "040000B008FFFF", 0},
        {1, 0x123456, nullptr, "123456B10F0000", 1},       {2, 0x123456, nullptr, "123456B20FFFFF", 2},
        {4, 0x123456, relayRx.get(), "123456B40C0000", 4}, {4, 0x123456, otherRx.get(), "123456B4800000", 4},
        {4, 0x123456, nullptr, "123456B4800000", 4},       {5, 0x123456, relayRx.get(), "123456B5800000", 5},
        {6, 0x123456, otherRx.get(), "123456B6000000", 6}, {7, 0x123456, relayRx.get(), "123456B7800000", 7},
        {9, 0x123456, nullptr, "123456B9FFFFFF", 9},       {13, 0x123456, nullptr, "123456BD000000", 13},
        {14, 0x123456, nullptr, "123456BEFFFFFF", 14},     {8, 0x123456, nullptr, "123456B8000000", -1},
        {15, 0x123456, nullptr, "123456BF000000", -1},
    };
    for (const auto &c : cases) {
        auto tx = MakeSender(c.id, {c.type});
        TZRF8Object *ch = tx->ObjectOfIndex(0);
        ch->ID = c.id;
        // The image is filled with AA, a value that differs from the expected sender bytes, so a
        // byte that TxRecNew leaves alone shows up in the comparison.
        TRecord r("AAAAAAAAAAAAAAAA AAAAAAAAAAAAAAAA", c.rx);
        EXPECT_EQ(TUniSensDesc::TxRecNew(ch, &r.rec), c.result) << c.type;
        EXPECT_EQ(r.Sender(), HexBytes(c.bytes)) << c.type;
        EXPECT_EQ(r.mem.Mem[7], 0xAA); // the receiver's part is not touched
    }
    // Message type -1 means the channel sends nothing that can be linked. The result is -2, as for
    // a null channel or record, and the AA fill must survive.
    auto none = MakeSender(0x123456, {-1});
    TRecord r("AAAAAAAAAAAAAAAA AAAAAAAAAAAAAAAA");
    EXPECT_EQ(TUniSensDesc::TxRecNew(none->ObjectOfIndex(0), &r.rec), -2);
    EXPECT_EQ(r.mem.Mem[0], 0xAA);
    EXPECT_EQ(TUniSensDesc::TxRecNew(nullptr, &r.rec), -2);
    EXPECT_EQ(TUniSensDesc::TxRecNew(none->ObjectOfIndex(0), nullptr), -2);
}

// An integer code has 20 bits: the top 4 are a shift, the low 16 a signed number, and the value is
// number << shift. 40000 does not fit 16 bits, so it becomes 20000 << 1, which is 0x14E20. Zero is
// a special case, coded with shift 15 as 0xF0000.
TEST(SensThresholdTest, IntegerAndDecimalCodes)
{
    const struct {
        int64_t value;
        uint32_t code;
    } ints[] = {
        {40000, 0x14E20},
        {-40000, 0x1B1E0},
        {100, 0x00064},
        {-1, 0x0FFFF},
        {0, 0xF0000},
        {32767, 0x07FFF},
        {-32768, 0x08000},
        // Values beyond 16 bits shifted 15 places clamp to the largest or smallest code.
        {int64_t(2147483647), 0xF7FFF},
        {int64_t(-2147483648LL), 0xF8000},
        {int64_t(1) << 40, 0xF7FFF},
    };
    for (const auto &c : ints) {
        EXPECT_EQ(SensThreshold::EncodeInt(c.value), c.code) << c.value;
    }
    EXPECT_EQ(SensThreshold::DecodeInt(0x14E20), 40000);
    // 0xFFFE is -2 as a signed 16-bit number, and shifted by 1 it gives -4. Without sign extension
    // before the shift this would come out positive.
    EXPECT_EQ(SensThreshold::DecodeInt(0x1FFFE), -4);
    EXPECT_EQ(SensThreshold::DecodeInt(0xF7FFF), int64_t(32767) << 15);

    // A decimal code is the top 20 bits of an IEEE single: 1.5 is 0x3FC00000, so its code is
    // 0x3FC00. Only 11 fraction bits remain, so many decimals are stored rounded. Very small
    // values become zero but keep their sign, which is why -0.00005 gives 0x80000.
    const struct {
        double value;
        uint32_t code;
    } floats[] = {
        {1.0, 0x3F800}, {0.5, 0x3F000}, {-2.0, 0xC0000}, {0.00005, 0}, {-0.00005, 0x80000}, {1.5, 0x3FC00},
    };
    for (const auto &c : floats) {
        EXPECT_EQ(SensThreshold::EncodeFloat(c.value), c.code) << c.value;
    }
    EXPECT_DOUBLE_EQ(SensThreshold::DecodeFloat(0x3FC00), 1.5);
    EXPECT_DOUBLE_EQ(SensThreshold::DecodeFloat(0xC0000), -2.0);

    // The clamp functions change the value in place and return true only if it was already in
    // range. The second argument picks the range: 1 ends at 100 for integers and starts at 0.25
    // for decimals, while integer range 3 turns 7 into 0.
    int64_t v = 150;
    EXPECT_FALSE(SensThreshold::ClampInt(v, 1));
    EXPECT_EQ(v, 100);
    v = 40000;
    EXPECT_TRUE(SensThreshold::ClampInt(v, 0));
    v = 7;
    EXPECT_FALSE(SensThreshold::ClampInt(v, 3));
    EXPECT_EQ(v, 0);
    double f = 0.1;
    EXPECT_FALSE(SensThreshold::ClampFloat(f, 1, true));
    EXPECT_DOUBLE_EQ(f, 0.25);
    f = -100.05;
    EXPECT_FALSE(SensThreshold::ClampFloat(f, 2, true));
    EXPECT_DOUBLE_EQ(f, -100.0);
    // With the last argument false, negative values are not allowed, so -5 rises to 0 even in
    // range 0.
    f = -5;
    EXPECT_FALSE(SensThreshold::ClampFloat(f, 0, false));
    EXPECT_DOUBLE_EQ(f, 0.0);
}

// In the mask, 8 is On1, 4 is Off1, 2 is On2 and 1 is Off2; for buttons they are positions, so 0x9
// reads top left and bottom right. In the type word, the low digit is the message type, bits 8-11
// are the offered states and bits 16 and up the arrangement. An arrangement without texts gives
// "?".
TEST_F(SensDescTest, ButtonAndStateMaskTexts)
{
    // type word: message type | offered states | arrangement
    const struct {
        uint32_t w;
        // Pairs merge into one text where the word permits it: mask 0xA is "<On12>" with 0x2F02
        // but "<On1>,<On2>" with 0x0F02, which lacks bit 13. An empty mask reads "<None>" for
        // buttons and is empty for switch states.
        int32_t mask;
        const char *expect;
    } cases[] = {
        {0x00000F00, 0xA, "<TH>"},
        {0x00000F00, 0x9, "<TL>,<BR>"},
        {0x00000F00, 0x0, "<None>"},
        {0x00000F00, 0xF, "<All>"},
        {0x00000800, 0x8, "<Single>"},
        {0x00000800, 0x4, "<All>"},
        {0x00000C00, 0x4, "<Bottom>"},
        {0x00000C00, 0x6, "<TR>,<Bottom>"},
        {0x00001A00, 0x1, "<Stop>"},
        {0x00001A00, 0xB, "<Up>,<Down>,<Stop>"},
        {0x00040F00, 0x5, "<LH>"},
        {0x00040C00, 0x8, "<Right>"},
        {0x00060F00, 0x3, "<V34>"},
        {0x00060F00, 0x6, "<V3>,<V2>"},
        {0x00080F00, 0x2, "<Right>"},
        {0x000A0F00, 0x5, "<V3>"},
        {0x000A0F00, 0x7, "<V2>,<V3>"},
        {0x000C0F00, 0x8, "?"},
        // Switch states (type 2): On12 only when offered.
        {0x00002F02, 0xA, "<On12>"},
        {0x00000F02, 0xA, "<On1>,<On2>"},
        {0x00001F02, 0x5, "<Off12>"},
        {0x00000F04, 0xC, "<P0On1>,<P0Off1>"},
        {0x00000F05, 0x8, "<AVOn1>"},
        {0x00000F02, 0x0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TUniSensDesc::BSBtMaskDesc(c.w, c.mask, kPath), QString::fromUtf8(c.expect))
            << std::hex << c.w << " " << c.mask;
    // A kind's own prefix, with the base prefix for the texts it does not have.
    EXPECT_EQ(TUniSensDesc::BSBtMaskDesc(0x00080F00, 0x9, QStringLiteral("Temp/Sens/")), "<TempTop>,<Left>");
    // Digits run from bit 7 down to bit 0, so 0x05 sets the third and the first digit from the
    // right; the closing b is a fixed suffix.
    EXPECT_EQ(TUniSensDesc::BitMaskToString(0x05, "1", "x"), "xxxxx1x1b");
}

// The high digit of byte 4 selects how the sender is used, and for buttons, switch states and
// levels the low digit is the state mask. For buttons, 0A is the plain text, 1A puts the 0x12 mark
// in front, 2A adds "<When>" and 3A gives no text.
TEST_F(SensDescTest, SenderDescriptionsOfEachKind)
{
    const struct {
        int32_t type;
        // The word decides what may be shown, not only the bytes: the group code 1234 appears with
        // 0x00800F01 but is left out with 0x00000F01, although the record holds it in both rows.
        uint32_t w;
        // Level thresholds count in half percents: 0x19 is 25, so 12,5 %. For analog values the
        // low digit of byte 4 is the top of the 20-bit code, so 81 FFFE decodes 0x1FFFE to -4.
        // Data bytes count from 1 for type 9 but from 0 for type 14, so byte 5 = 00 is B1 there.
        // In bit mode, mask 20 is the single bit 5 and reads B3.5, while 05 has two bits and is
        // written as a mask.
        const char *bytes4to6;
        const char *expect;
    } cases[] = {
        // BS
        {0, 0x00000F00, "0A FFFF", "<TH>"},
        {0, 0x00000F00, "1A FFFF", "\x12 <TH>"},
        {1, 0x00800F01, "2A 1234", "[#1234] <When> <TH>"},
        {1, 0x00000F01, "0A 1234", "<TH>"},
        {0, 0x00000F00, "3A FFFF", ""},
        // P0
        {4, 0x00000F04, "0C 19 00", "<Thr> (12,5 %; -)"},
        {4, 0x00000F04, "03 00 C8", "<Thr> (-; 100,0 %)"},
        {4, 0x00000F04, "1C 19 00", "\x12 <Thr> (12,5 %; -)"},
        {4, 0x00003F04, "4A 00 00", "<P0On12>,<P0On1>,<P0On2>"},
        {4, 0x00007F04, "4C 00 00", "<P0State>: <P0On12>,<P0On1>,<P0Off12>,<P0Off1>"},
        {4, 0x00000F04, "5C 00 00", "\x12 <P0Off1>,<P0On1>"},
        {4, 0x00000F04, "6C 00 00", "<When> <P0On1>+<P0Off1>"},
        {4, 0x00000F04, "C0 00 00", "<L2>,<L1>"},
        {4, 0x00000F04, "80 00 00", "<L1>,<L2>"},
        {7, 0x00400F07, "8F 0102", "[#0102] <L1>,<L2>"},
        // AV
        {5, 0x00000F05, "00 0000", "<Value>"},
        {5, 0x00000F05, "81 FFFE", "<Max> -4"},
        {5, 0x00000F05, "D1 4E20", "<Min> 40000"},
        {6, 0x00000F06, "A3 F800", "<Is> "},
        {5, 0x00000F05, "4C 0000", "<AVOn1>,<AVOff1>"},
        {5, 0x00000F05, "5C 0000", "<AVOff1>,<AVOn1>"},
        {5, 0x00000F05, "6C 0000", "<When> <AVOn1>+<AVOff1>"},
        // DATA
        {9, 0x00050009, "FF FFFF", "<Any>"},
        {9, 0x00050009, "00 03 2A", "<Byte> B3 (42)"},
        {14, 0x0005000E, "00 00 07", "<Byte> B1 (7)"},
        {9, 0x00050009, "20 03 20", "<Bit> B3.5"},
        {9, 0x00050009, "20 03 05", "<Bits> B3 (xxxxx1x1b)"},
        {9, 0x00050009, "20 00 01", "<Bit> "},
        {9, 0x00050009, "40 03 05", "?"},
        // destination
        {13, 0x0000000D, "00 0000", ""},
    };
    for (const auto &c : cases) {
        auto tx = MakeSender(0x456789, {c.type});
        TZRF8Object *ch = tx->ObjectOfIndex(0);
        ch->ID = 0x456789;
        // Three ID bytes, the type byte, the three bytes of the row and nine zero bytes fill the
        // 16-byte image exactly.
        const QByteArray hex =
            QByteArray("456789") + QByteArray::number(0xB0 | c.type, 16) + c.bytes4to6 + "000000000000000000";
        TRecord r(hex.constData());
        QString expect = QString::fromUtf8(c.expect);
        // The code is fixed here to match the row's bytes A3 F800, that is 1.0. Another type 6 row
        // with a different threshold would need its own value.
        if (c.type == 6) // the decimal threshold is written by the program's float formatter
            expect += FloatToStrAuto(SensThreshold::DecodeFloat(0x3F800));
        EXPECT_EQ(TUniSensDesc::DejVstupPopis(ch, &r.rec, c.w, kPath), expect) << c.type << " " << c.bytes4to6;
    }
}

// A record with another sender ID is simply not this channel's and gives no text. Once the ID
// matches, the message type must agree in the channel, the record and the type word; here a 2 in
// either the record or the word against the channel's 0 gives the collision text.
TEST_F(SensDescTest, SenderDescriptionGuards)
{
    auto tx = MakeSender(0x456789, {0, 15});
    TZRF8Object *ch = tx->ObjectOfIndex(0);
    ch->ID = 0x456789;
    TRecord ok("456789B00AFFFF00 0000000000000000");
    EXPECT_EQ(TUniSensDesc::DejVstupPopis(ch, &ok.rec, 0xF00, kPath), "<TH>");
    TRecord otherID("456788B00AFFFF00 0000000000000000");
    EXPECT_EQ(TUniSensDesc::DejVstupPopis(ch, &otherID.rec, 0xF00, kPath), "");
    TRecord otherType("456789B20AFFFF00 0000000000000000");
    EXPECT_EQ(TUniSensDesc::DejVstupPopis(ch, &otherType.rec, 0xF00, kPath), "!!!Kolize!!!Collision!!!");
    EXPECT_EQ(TUniSensDesc::DejVstupPopis(ch, &ok.rec, 0xF02, kPath), "!!!Kolize!!!Collision!!!");
    // Type 15 has no description, so the result is empty rather than a collision, even though the
    // ID matches and the record says type 0.
    TZRF8Object *pair = tx->ObjectOfIndex(1);
    pair->ID = 0x456789;
    EXPECT_EQ(TUniSensDesc::DejVstupPopis(pair, &ok.rec, 0xF00, kPath), "");
    EXPECT_EQ(TUniSensDesc::DejVstupPopis(nullptr, &ok.rec, 0xF00, kPath), "");
}

TEST_F(SensDescTest, DataNames)
{
    auto tx = MakeSender(0x456789, {9});
    TZRF8Object *ch = tx->ObjectOfIndex(0);
    const uint32_t w = 0x00050009; // five data bytes
    const QString prefix = QStringLiteral("Temp/Sens/");
    EXPECT_EQ(TUniSensDesc::GetDataName(3 * 256 + 5, 1, ch, w, prefix), "Alarm");
    EXPECT_EQ(TUniSensDesc::GetDataName(3 * 256 + 5, 0x1111, ch, w, prefix), "B3.5 - Alarm");
    EXPECT_EQ(TUniSensDesc::GetDataName(3 * 256 + 5, 0x1100, ch, w, prefix), "B3.5");
    EXPECT_EQ(TUniSensDesc::GetDataName(3 * 256 + 4, 0x1111, ch, w, prefix), "B3.4");
    EXPECT_EQ(TUniSensDesc::GetDataName(2, 0x1111, ch, w, prefix), "B2 - Teplota");
    EXPECT_EQ(TUniSensDesc::GetDataName(4, 1, ch, w, prefix), "B4");
    // A sub-channel name of the object comes before the language file.
    ch->SetSubChannel(3 * 256 + 5, 104, QStringLiteral("Porucha"));
    // The object's own name now hides "Alarm" for this bit, so the checks that expect the language
    // file text have to run before SetSubChannel.
    EXPECT_EQ(TUniSensDesc::GetDataName(3 * 256 + 5, 1, ch, w, prefix), "Porucha");
    // Out of range: bit 8, byte 0, beyond the count, not a data type.
    EXPECT_EQ(TUniSensDesc::GetDataName(3 * 256 + 8, 1, ch, w, prefix), "");
    EXPECT_EQ(TUniSensDesc::GetDataName(0, 1, ch, w, prefix), "");
    EXPECT_EQ(TUniSensDesc::GetDataName(6, 1, ch, w, prefix), "");
    EXPECT_EQ(TUniSensDesc::GetDataName(2, 1, ch, 0x00050005, prefix), "");
}

// Byte 0 of a telegram counts the bytes after it, byte 1 is the message type, bytes 3-5 the sender
// ID, and the payload starts at byte 6. In the value telegram, 28 combines the invalid mark (2)
// with On1 (8), the next four bytes are 42 and the last is the unit code.
TEST_F(SensDescTest, StateTelegramTexts)
{
    auto tx = MakeSender(0x456789, {0, 4, 5, 13, 11});
    // Consecutive IDs, 456789 to 45678D, match bytes 3-5 of the telegram used for each channel.
    for (int i = 0; i < 5; ++i)
        tx->ObjectOfIndex(i)->ID = 0x456789 + i;
    auto msg = [](const char *hex) { return HexBytes(hex); };
    // Buttons: the state mask of byte 6 described like a link.
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(0), msg("0A 00 00 45 67 89 0A 00 00 00 00"), -1,
                                                0xF00, kPath),
              "<TH>");
    // Levels: two level texts and the states, or the "all states" text.
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(1), msg("0A 04 00 45 67 8A 0C 19 64 00 00"), -1,
                                                0x8F04, kPath),
              LevelToStr(25) + "; " + LevelToStr(100) + ";  <P0On1>,<P0Off1>");
    // Without bit 15 in the word, the second level byte (64) is not shown, and the full mask 0F
    // becomes one text instead of four.
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(1), msg("0A 04 00 45 67 8A 0F 19 64 00 00"), -1,
                                                0x0F04, kPath),
              LevelToStr(25) + ";  <P0All>");
    // Values: invalid mark, value, unit and states.
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(2), msg("0B 05 00 45 67 8B 28 00 00 00 2A 04"), -1,
                                                0x0F05, kPath),
              "<Inv> " + SensValueToStr(42, 5) + " " + UnitCodeToStr(4, 3) + "; <AVOn1>");
    // Destination: the direction and the target only for a device of the project.
    const TBytes dest = msg("0B 0D 00 45 67 8C AB CD EF 03 C0 00");
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(3), dest, -1, 0x0D, kPath),
              "<DestMsg> << [ABCDEF/3]");
    // The same telegram now loses its direction and target because the device is no longer in the
    // Real list. The setting stays for the checks that follow.
    tx->ArrayIdent = ElementList::Search1;
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(3), dest, -1, 0x0D, kPath), "<DestMsg>");
    // Other types: raw bytes with the developer functions only.
    const TBytes other = msg("07 0B 00 45 67 8D 01 02");
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(4), other, -1, 0x0B, kPath), "");
    // This is a global setting, so it is put back to 0 below; otherwise later tests in the same
    // process would also see raw bytes. The text holds only the payload from byte 6 on.
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(4), other, -1, 0x0B, kPath), "(0102)");
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(4), other, 40, 0x0B, kPath), "(0102)");
    AppSetup.DbgFcnEn = 0;
    // Telegrams that do not fit.
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(0), msg("04 00 00 45 67"), -1, 0xF00, kPath), "?");
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(0), msg("0A 80 00 45 67 89 0A"), -1, 0xF00, kPath),
              "?");
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(0), msg("0A 02 00 45 67 89 0A"), -1, 0xF00, kPath),
              "?");
    // The telegram ends right after its type byte, before any sender ID, and must give "?" without
    // reading further.
    EXPECT_EQ(TUniSensDesc::DejPopisStavuKanalu(tx->ObjectOfIndex(0), msg("0A 00"), 0, 0xF00, kPath), "?");
}
