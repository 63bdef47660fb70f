/*
 * These tests build device elements in memory, write them into pugixml nodes, read such nodes into
 * fresh elements and compare the two. Smaller tests call the single readers and writers of
 * numbers, device IDs, date-times and coded passwords, and some pin the exact text or the
 * behaviour on malformed input. Coding a password depends on process-wide radio keys, which the
 * fixture sets before each test and clears after it. The reader fills an element that already
 * exists, so a test first makes one with the channels it needs, then checks the return code and
 * then the fields.
 */
#include "project/ElementXml.h"
#include "radio/RadioKeys.h"
#include "unit/radio_keys_fixture.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "base/DateTime.h"

#include <QFile>
#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>

#include "TestPrint.h"

namespace {

// A test may clear the keys itself to see what happens without them. SetUp runs anew for each
// test, so the next one starts with keys again.
class Zrf8XmlTest : public ::testing::Test {
protected:
    void SetUp() override { SetRadioKeys(FixtureRadioKeys()); }
    void TearDown() override { ClearRadioKeys(); }
};

// Makes an element ready to be a source for the writer or a target for the reader. The count goes
// into uint8_t fields, so it must stay below 256. With 0 there are no channels to rely on, and
// only tests that leave Objects alone ask for that.
std::unique_ptr<TZRF8Element> makeElement(int objects)
{
    auto e = std::make_unique<TZRF8Element>();
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->ObjNum = uint8_t(objects);
    e->CheckObjectCount(false, true, false);
    // The base memory says how many objects the device has (bytes 24 and 25).
    e->MemBase.Mem.assign(32, 0);
    // Both count bytes get the same value as ObjNum, so the base memory and the element agree on
    // the number of channels.
    e->MemBase.Mem[24] = e->MemBase.Mem[25] = uint8_t(objects);
    e->MemBase.Length = 32;
    e->MemBase.State = MemState::Read;
    return e;
}

// Replaces the whole image and sets Length to the number of bytes given, so the two agree. The
// free-space type follows from the memory ID and not from the caller. A call for the base memory
// also overwrites the object counts makeElement put there.
void setMem(TZRF8Mem &m, int memId, const QByteArray &bytes, int state = MemState::Read)
{
    m.MemType = memId;
    m.Mem.assign(bytes.begin(), bytes.end());
    m.Length = int32_t(bytes.size());
    m.DataSize = 1;
    m.State = state;
    m.DataAllocType = MemDefaultAllocType(memId);
}

// The two-space indent is part of what GoldenElementNode compares, so changing the format here
// breaks its expected text.
std::string toText(const pugi::xml_node &n)
{
    std::ostringstream os;
    n.print(os, "  ", pugi::format_indent);
    return os.str();
}

} // namespace

TEST_F(Zrf8XmlTest, PasswordCodingTable)
{
    bool ok = false;
    const QString empty = XmlPassCoding("", false, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(empty.size(), 28);
    EXPECT_EQ(XmlPassCoding(empty, true), "");

    const QString eight = QStringLiteral("Heslo-ěš");
    // The coded form is a four-digit header and then four hex digits for each character: 4 + 8 * 4
    // = 36 here. The two accented letters count as one character each, as in the QString.
    const QString c1 = XmlPassCoding(eight, false);
    EXPECT_EQ(c1.size(), 36);
    EXPECT_EQ(XmlPassCoding(c1, true), eight);
    // The same password codes differently each time; both decode.
    QString c2;
    // Two codings may come out equal by chance, so it tries again until they differ. The limit of
    // 20 turns a coding that never varies into a failed check below instead of an endless loop.
    for (int i = 0; i < 20 && (c2.isEmpty() || c2 == c1); ++i)
        c2 = XmlPassCoding(eight, false);
    EXPECT_NE(c1, c2);
    EXPECT_EQ(XmlPassCoding(c2, true), eight);

    // A header whose remainder is 500 or more is not a coded password.
    EXPECT_EQ(XmlPassCoding(QStringLiteral("01F4") + c1.mid(4), true), "");
    // Two digits are too short for the four-digit header, and in the next text the header is not
    // hex. Both give an empty text.
    EXPECT_EQ(XmlPassCoding("12", true), "");
    EXPECT_EQ(XmlPassCoding("ZZZZ0000", true), "");
    // A group that is not hex ends the decoding with what was decoded so far.
    QString truncated = c1.left(4 + 4 * 3) + "XY";
    // 4 + 4 * 3 characters are the header and three whole groups, so "Hes" is decoded before "XY"
    // stops it. The next check cuts cleanly after five groups and gives "Heslo".
    EXPECT_EQ(XmlPassCoding(truncated, true), eight.left(3));
    EXPECT_EQ(XmlPassCoding(c1.left(4 + 4 * 5), true), eight.left(5));

    // With no keys the coding reports failure through ok and returns nothing. The flag was left
    // true by the first call, so false here shows that this call wrote it.
    ClearRadioKeys();
    EXPECT_EQ(XmlPassCoding("abc", false, &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(Zrf8XmlTest, ReadersFallBackToDefaults)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("N");
    n.append_attribute("dec") = "42";
    n.append_attribute("hash") = "#1F";
    n.append_attribute("dollar") = "$10";
    n.append_attribute("hexish") = "1F";
    n.append_attribute("bad") = "zz";
    n.append_attribute("t") = "TRUE!";
    n.append_attribute("date") = "260314101112";
    n.append_attribute("baddate") = "261399101112";
    // Each default differs from what the text would give, so a number that was read can be told
    // from a fallback.
    EXPECT_EQ(XmlReadInt(n, "dec", -1), 42);
    EXPECT_EQ(XmlReadInt(n, "hash", -1), 0x1F);
    EXPECT_EQ(XmlReadInt(n, "dollar", -1), 0x10);
    // "1F" is not decimal, so the integer reader tries it as hex and gets 31. "42" is valid
    // decimal and stays 42 there, while XmlReadHex below takes the same digits as 0x42, which is
    // 66.
    EXPECT_EQ(XmlReadInt(n, "hexish", -1), 0x1F);
    EXPECT_EQ(XmlReadHex(n, "dec", -1), 0x42);
    EXPECT_EQ(XmlReadInt(n, "bad", -7), -7);
    EXPECT_EQ(XmlReadInt(n, "missing", -7), -7);
    EXPECT_TRUE(XmlReadBool(n, "t", false));
    EXPECT_FALSE(XmlReadBool(n, "bad", false));
    // The plain form is two digits each for year, month, day, hour, minute and second, with 26
    // meaning 2026. The text with month 13 and day 99 gives the default.
    EXPECT_DOUBLE_EQ(XmlReadDateTime(n, "date", 0), EncodeDateTime(2026, 3, 14, 10, 11, 12, 0));
    EXPECT_DOUBLE_EQ(XmlReadDateTime(n, "baddate", -1), -1);
    // This writes the hex form of the value, which must come back as the same number through the
    // same reader.
    XmlSetAttrDateTime(n, "hexdate", 46000.25, false);
    EXPECT_DOUBLE_EQ(XmlReadDateTime(n, "hexdate", 0), 46000.25);
}

TEST_F(Zrf8XmlTest, TextsReadInPlaceAsTheGeneralConversionReadsThem)
{
    // Device IDs: the written form is read without a temporary; every text gives what the
    // general conversion gives.
    for (const char *t : {"00ABCD", "abcdef", "0", "FFFFFFFF", "123456789", " 00ABCD ", "\t1A\n", "+1A", "-1", "0x1A",
                          "1G", "", " ", "ÄB"}) {
        bool ok = false, refOk = false;
        const uint v = XmlHexID(t, ok);
        // The reference trims the text and parses it in base 16 into 32 bits. So "123456789" fails
        // for its ninth digit and "-1" for its sign, while "0x1A" and " 00ABCD " are read.
        const uint ref = QString::fromUtf8(t).trimmed().toUInt(&refOk, 16);
        EXPECT_EQ(ok, refOk) << t;
        // The value counts only when the text was accepted. For a refused text the flag alone has
        // to match.
        if (refOk) {
            EXPECT_EQ(v, ref) << t;
        }
    }

    // Date-times: the program's form straight from the bytes, anything else as before.
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("N");
    XmlSetAttrDateTime(n, "hex", 46000.25, false);
    const QByteArray hex = n.attribute("hex").value();
    // The loop passes -1 as the default, so an expected -1 means the text was refused. The hex
    // form is a prefix and the 16 digits of the double's bits, 17 characters in all, so left(16)
    // drops the last digit. The prefix may be # or $, and the digits may be lower case.
    struct Case {
        QByteArray text;
        double expected;
    } cases[] = {
        {hex, 46000.25},
        {"  " + hex + " ", 46000.25},
        {"$" + hex.mid(1).toLower(), 46000.25},
        {hex.left(16), -1},        // a digit short
        {hex + "0", -1},           // a digit long
        {"#FFF0000000000000", -1}, // negative
        {"#7FF0000000000000", -1}, // not finite
        {"#40E676100000000G", -1},
        {"260314101112", EncodeDateTime(2026, 3, 14, 10, 11, 12, 0)},
        {"", -1},
    };
    for (const Case &c : cases) {
        // Appending an attribute does not replace one of the same name, and a lookup finds the
        // first. Without the removal each case would read the text of the first one.
        n.remove_attribute("d");
        n.append_attribute("d") = c.text.constData();
        EXPECT_DOUBLE_EQ(XmlReadDateTime(n, "d", -1), c.expected) << c.text.constData();
    }
}

TEST_F(Zrf8XmlTest, NumbersBeyondAnIntegerGiveTheDefault)
{
    struct TCase {
        const char *text;
        bool hex; // XmlReadHex instead of XmlReadInt
        int32_t expected;
    };
    // The default is -7, so that value means refused, while -1 is a number that was read.
    // "FFFFFFFF" fails as decimal and then reads as hex with all 32 bits set, which is -1 in an
    // int32_t. "1FFFFFFFF" needs 33 bits and is refused. In "-#10" the sign stands before the
    // prefix and gives -16.
    const TCase cases[] = {
        {"4294967304", false, -7}, // 2^32 + 8 must not wrap to 8
        {"2147483647", false, 2147483647},
        {"2147483648", false, -7},
        {"-2147483648", false, INT32_MIN},
        {"-2147483649", false, -7},
        {"#FFFFFFFF", false, -1}, // 32 bits of hex are the bit pattern
        {"$80000000", false, INT32_MIN},
        {"#100000000", false, -7},
        {"FFFFFFFF", false, -1}, // decimal fails, hex reads
        {"1FFFFFFFF", false, -7},
        {"123456789ABCDEF01", false, -7},
        {"100000000", true, -7},
        {"0FFFFFFFF", true, -1},
        {"-#10", false, -16},
    };
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("N");
    for (const TCase &c : cases) {
        n.remove_attribute("v");
        n.append_attribute("v") = c.text;
        EXPECT_EQ(c.hex ? XmlReadHex(n, "v", -7) : XmlReadInt(n, "v", -7), c.expected) << c.text;
    }

    // A memory length of 2^32 + 8 is no length: the default (none), not a length of 8.
    ASSERT_TRUE(doc.load_string(R"(<Element><ID>00AB00</ID><Mem01 Length="4294967304" State="8">)"
                                R"(<MemData Block="0">0102030405060708</MemData></Mem01></Element>)"));
    auto e = makeElement(0);
    // A length that is no 32-bit number counts as not given, so the read still succeeds and the
    // data blocks are dropped. A length that is a number but out of range makes the read fail with
    // -3, as ReadingEdgeCases shows.
    EXPECT_EQ(XmlReadElement(doc.child("Element"), e.get()), 1);
    EXPECT_EQ(e->MemConfig.Length, 0);
    EXPECT_TRUE(e->MemConfig.Mem.empty());
}

TEST_F(Zrf8XmlTest, ExtraValuesAndSubChannelTypesKeepTheirWholeValue)
{
    // Store values are device IDs and collection IDs, not bytes; a sub-channel type may be wide.
    const std::pair<int32_t, int32_t> store[] = {
        {CfgPlusCode::RealDevice, 0x1A2B03},
        {CfgPlusCode::CollectionDevice, 0x12345},
        {CfgPlusCode::CollectionChannel0 - 1, 300},
        {CfgPlusCode::DaliBallast0 - 5, -2},
        {CfgPlusCode::DaliBallast0 - 6, INT32_MIN},
        {CfgPlusCode::CMDIError, 6},
        {-20, 0x21},
    };
    auto e = makeElement(1);
    e->ID = 0x2C0100;
    // The state has to match the CMDIError entry in the table: 6 is the number the reader turns
    // into stCMDIDeviceLock. GoldenElementNode shows that an entry which is not the element's
    // connection state is left out of the file.
    e->CMDIState = stCMDIDeviceLock;
    e->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
    // The text carries the code, so two entries that swapped places would be noticed even if their
    // values were alike.
    for (const auto &[code, value] : store)
        e->CfgPlus->SetValue(code, value, QStringLiteral("text %1").arg(code));
    // Cut to one byte, 0x1234 would come back as 0x34 and -1 as 255. The third type fits two
    // digits and must still be written as "#21".
    e->Objects->SetSubChannel(1, 0x1234, "wide");
    e->Objects->SetSubChannel(2, -1, "negative");
    e->Objects->SetSubChannel(3, 0x21, "narrow");

    pugi::xml_document doc;
    pugi::xml_node el = XmlWriteElement(doc.append_child("P"), e.get());
    ASSERT_TRUE(el);
    // Small values keep the two-digit form older files have.
    EXPECT_NE(toText(el).find(R"(OBJType="#21")"), std::string::npos);

    auto r = makeElement(1);
    ASSERT_EQ(XmlReadElement(el, r.get()), 1);
    for (const auto &[code, value] : store) {
        EXPECT_EQ(r->CfgPlus->GetValue(code), value) << code;
        EXPECT_EQ(r->CfgPlus->GetText(code), QStringLiteral("text %1").arg(code)) << code;
    }
    std::vector<std::pair<int32_t, int32_t>> subs;
    for (const TZRF8SubChannel *s = r->Objects->SubChannel; s; s = s->Dalsi)
        subs.push_back({s->Code, s->ObjType});
    // Comparing the whole list also pins the order and the number of sub-channels, so a doubled or
    // lost one fails here.
    EXPECT_EQ(subs, (std::vector<std::pair<int32_t, int32_t>>{{1, 0x1234}, {2, -1}, {3, 0x21}}));
}

TEST_F(Zrf8XmlTest, ElementRoundTripKeepsEveryField)
{
    auto e = makeElement(2);
    e->ID = 0x1A2B00;
    e->Heslo = QStringLiteral("tajné");
    e->HesloNew = "next1";
    e->HesloRqSet = true;
    e->HesloState = hsPass;
    e->CMDIMode = 0;
    e->CMDIState = stCMDIDeviceLock;
    e->InterfaceIndex = 1;
    // Slot 1 stays zero between two used slots. The reader has to put each ID back at its own
    // index and not close the gap.
    e->RID.RouteID[0] = 0x112233;
    e->RID.RouteID[2] = 0x445566;
    // These are 21 bytes, one full block of 16 and a part of a second. The file pads the last
    // block, so the image regains its size from Length and not from the digits found.
    setMem(e->MemConfig, MemID::Config, QByteArray::fromHex("00112233445566778899AABBCCDDEEFF0102030405"));
    e->MemConfig.ReadDate = 46001.5;
    QByteArray tx(64, char(0xFF));
    tx.replace(0, 16, QByteArray::fromHex("0C00AB12340100FF0000000000000000"));
    setMem(e->MemTx, MemID::Tx, tx);
    // The image was filled directly, so the list of link records is brought in line with it before
    // the element is written.
    e->UpdateTxRecMem(-2, -1);
    e->BaseMemNumbersUpdate();
    for (TZRF8Object *x = e->Objects; x; x = x->Dalsi)
        x->ID = x->ComputeID();
    TZRF8Object *o = e->Objects;
    ASSERT_NE(o, nullptr);
    o->ObjType = 17;
    o->Priority = 3;
    o->ID = 0x1A2B00;
    o->MemConfig = {0x11, 0x02, 0x33};
    o->MemConfigState = 0x10;
    o->MemState = {0x01};
    o->MemStateState = 8;
    o->SetSubChannel(2, 0x21, QStringLiteral("Světlo"));
    e->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
    e->CfgPlus->SetValue(-20, 7, "gateway text");

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Project");
    pugi::xml_node el = XmlWriteElement(root, e.get());
    ASSERT_TRUE(el);
    const std::string text = toText(el);
    // The search leaves out the accented last letter, so it does not depend on how that letter
    // would be encoded in the file.
    EXPECT_EQ(text.find("tajn"), std::string::npos); // never in the clear

    // The target has the same number of channels as the source. ReadingEdgeCases shows that a
    // channel index beyond those present is not applied.
    auto r = makeElement(2);
    ASSERT_EQ(XmlReadElement(el, r.get()), 1);
    // The answer is about the latest read, so it has to be asked before another element is read.
    EXPECT_FALSE(XmlLastReadLostPassword());
    EXPECT_EQ(r->ID, e->ID);
    EXPECT_EQ(r->Heslo, e->Heslo);
    EXPECT_EQ(r->HesloNew, e->HesloNew);
    EXPECT_TRUE(r->HesloRqSet);
    EXPECT_EQ(r->HesloState, hsPass);
    EXPECT_EQ(r->CMDIState, stCMDIDeviceLock);
    EXPECT_EQ(r->InterfaceIndex, 1);
    EXPECT_EQ(r->RID.RouteID[0], 0x112233);
    EXPECT_EQ(r->RID.RouteID[1], 0);
    EXPECT_EQ(r->RID.RouteID[2], 0x445566);
    EXPECT_EQ(r->MemConfig.Mem, e->MemConfig.Mem);
    EXPECT_EQ(r->MemConfig.Length, e->MemConfig.Length);
    EXPECT_EQ(r->MemConfig.State, e->MemConfig.State);
    EXPECT_DOUBLE_EQ(r->MemConfig.ReadDate, 46001.5);
    EXPECT_EQ(r->MemTx.Mem, e->MemTx.Mem);
    EXPECT_EQ(r->MemTx.DataAllocType, 1);
    EXPECT_EQ(r->Objects->ObjType, 17);
    EXPECT_EQ(r->Objects->Priority, 3u);
    EXPECT_EQ(r->Objects->MemConfig, o->MemConfig);
    EXPECT_EQ(r->Objects->MemConfigState, 0x10);
    EXPECT_EQ(r->Objects->MemState, o->MemState);
    ASSERT_NE(r->Objects->SubChannel, nullptr);
    EXPECT_EQ(r->Objects->SubChannel->Popis, QStringLiteral("Světlo"));
    EXPECT_EQ(r->Objects->SubChannel->ObjType, 0x21);
    EXPECT_EQ(r->CfgPlus->GetText(-20), "gateway text");
    EXPECT_EQ(r->CfgPlus->GetValue(-20), 7);
    // Writing the read element gives the same node, but for the freshly coded passwords.
    pugi::xml_document doc2;
    pugi::xml_node el2 = XmlWriteElement(doc2.append_child("Project"), r.get());
    // The coding varies from one write to the next, so the password nodes differ even for equal
    // passwords. With them gone from both sides the texts must match, which also covers written
    // fields that have no check of their own above.
    el.remove_child("Pass");
    el.remove_child("Pass2");
    el2.remove_child("Pass");
    el2.remove_child("Pass2");
    EXPECT_EQ(toText(el2), toText(el));
}

TEST_F(Zrf8XmlTest, GoldenElementNode)
{
    auto e = makeElement(1);
    e->ID = 0x0A0B00;
    e->CMDIMode = 0;
    e->RID.RouteID[1] = 0xABCDEF;
    // 17 bytes are one more than a block holds. The expected text has a second block with 11 and
    // fifteen padding zeros, while Length stays 17.
    setMem(e->MemBase, MemID::Base, QByteArray::fromHex("0102030405060708090A0B0C0D0E0F1011"));
    QByteArray tx(32, char(0xFF));
    // Byte 20 is offset 4 of block 1. Block 0 holds nothing but the fill byte FF of this memory
    // and is left out, so the expected text has just block 1.
    tx[20] = 0x05;
    setMem(e->MemTx, MemID::Tx, tx, MemState::Changed);
    e->Objects->ObjType = 5;
    e->Objects->MemConfig = {0x05, 0x80};
    e->Objects->MemSlaveData = {1, 2};
    e->Objects->SetSubChannel(1, 0x10, "A");
    e->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
    e->CfgPlus->SetValue(-8, 5, "x"); // not the element's connection state: not written
    e->CfgPlus->SetValue(-21, 2, "kept");
    pugi::xml_document doc;
    pugi::xml_node el = XmlWriteElement(doc.append_child("P"), e.get());
    // The comparison is exact: attribute order, prefixes and indent all count. Only the route ID
    // that is set appears, as RID1. The memory marked Changed has State 16 against 8 for the one
    // marked Read, and of the two CfgPlus entries only -21 is there.
    const std::string expected = "<Element ArrayIdent=\"2\" PassState=\"0\" CMDIMode=\"0\" CMDIState=\"0\">\n"
                                 "  <ID>0A0B00</ID>\n"
                                 "  <Route RFi=\"0\" RID1=\"#ABCDEF\" />\n"
                                 "  <Mem00 Length=\"17\" DataSize=\"1\" State=\"8\">\n"
                                 "    <MemData Block=\"0\">0102030405060708090A0B0C0D0E0F10</MemData>\n"
                                 "    <MemData Block=\"1\">11000000000000000000000000000000</MemData>\n"
                                 "  </Mem00>\n"
                                 "  <Mem07 Length=\"32\" DataSize=\"1\" State=\"16\" Dynamic=\"1\">\n"
                                 "    <MemData Block=\"1\">FFFFFFFF05FFFFFFFFFFFFFFFFFFFFFF</MemData>\n"
                                 "  </Mem07>\n"
                                 "  <Obj Index=\"0\" ObjType=\"5\" State=\"-1\">\n"
                                 "    <MemConfig State=\"0\">0580</MemConfig>\n"
                                 "    <MemSlaveData Length=\"2\">0102</MemSlaveData>\n"
                                 "    <SubChannel Code=\"1\" OBJType=\"#10\">A</SubChannel>\n"
                                 "  </Obj>\n"
                                 "  <CfgPlus>\n"
                                 "    <SubChannel Code=\"-21\" OBJType=\"#02\">kept</SubChannel>\n"
                                 "  </CfgPlus>\n"
                                 "</Element>\n";
    EXPECT_EQ(toText(el), expected);
}

// Numbers written into attributes: decimal whole, hex as the 32-bit pattern in capitals; an
// attribute already there is replaced, not doubled.
TEST_F(Zrf8XmlTest, NumberAttributesAreWrittenWhole)
{
    // Decimal keeps the full 64-bit value, so 2147483648 is not turned negative. Hex keeps the low
    // 32 bits: 0x1FFFFFFFF loses its top bit and becomes "#FFFFFFFF".
    struct TCase {
        int64_t value;
        bool hex;
        const char *text;
    } cases[] = {
        {0, false, "0"},
        {-1, false, "-1"},
        {2147483648LL, false, "2147483648"},
        {INT64_MIN, false, "-9223372036854775808"},
        {0xABCDEF, true, "#ABCDEF"},
        {-2, true, "#FFFFFFFE"},
        {0x1FFFFFFFFLL, true, "#FFFFFFFF"},
    };
    for (const TCase &c : cases) {
        pugi::xml_document doc;
        pugi::xml_node n = doc.append_child("N");
        // A first value of 7 is put there so that the second call finds the attribute present. The
        // last check in the loop shows that no second one follows it.
        XmlSetAttrInt(n, "V", 7, false);
        XmlSetAttrInt(n, "V", c.value, c.hex);
        EXPECT_STREQ(n.attribute("V").value(), c.text) << c.text;
        EXPECT_FALSE(n.attribute("V").next_attribute());
    }
    // A channel's priority and ID.
    auto e = makeElement(1);
    e->Objects->Priority = 0x12AB;
    e->Objects->ID = 0x1A2B3C;
    pugi::xml_document doc;
    const pugi::xml_node obj = XmlWriteElement(doc.append_child("P"), e.get()).child("Obj");
    // The priority has the $ prefix and is filled up to eight digits, the ID has # and six. The
    // integer reader takes both prefixes.
    EXPECT_STREQ(obj.attribute("Priority").value(), "$000012AB");
    EXPECT_STREQ(obj.attribute("ID").value(), "#1A2B3C");
}

TEST_F(Zrf8XmlTest, ReadingEdgeCases)
{
    // The five elements stand in the order the checks below walk them: one full of gaps, one with
    // another connection state, two with bad lengths and one with a bad ID.
    const char *xml = R"(<P>
      <Element ArrayIdent="2" CMDIState="3">
        <ID>00AB00</ID>
        <Pass></Pass>
        <Mem07 Length="512" DataSize="1" State="8" Dynamic="1">
          <MemData Block="0">0C00AB12340100FF0000000000000000</MemData>
          <MemData Block="3">0C00AB12350100FF0000000000000000</MemData>
        </Mem07>
        <Mem01 Length="40" State="8">
          <MemData Block="0">01020304</MemData>
          <MemData Block="2">0A0B</MemData>
        </Mem01>
        <Obj Index="9" ObjType="99"/>
      </Element>
      <Element CMDIState="6"><ID>00AC00</ID></Element>
      <Element><ID>00AD00</ID><Mem01 Length="-4"/></Element>
      <Element><ID>00AE00</ID><Mem01 Length="999999"/></Element>
      <Element><ID>XYZ</ID></Element>
    </P>)";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    pugi::xml_node n = doc.child("P").child("Element");
    // Eight channels have the indexes 0 to 7, so the Obj node with index 9 has no place and its
    // type 99 must not turn up in any of them.
    auto e = makeElement(8);
    ASSERT_EQ(XmlReadElement(n, e.get()), 1);
    // A saved state of 3 comes back as stCMDIOff, while the 6 of the second element is kept as
    // stCMDIDeviceLock.
    EXPECT_EQ(e->CMDIState, stCMDIOff);
    EXPECT_EQ(e->Heslo, "");
    ASSERT_EQ(e->MemTx.Mem.size(), 512u);
    EXPECT_EQ(e->MemTx.Mem[16], 0xFF); // blocks 1-2 keep the fill byte
    // Block 3 starts at 3 * 16 = 48. A block's place comes from its number, not from its position
    // among the nodes.
    EXPECT_EQ(e->MemTx.Mem[48], 0x0C);
    EXPECT_EQ(e->MemTx.Mem[511], 0xFF);
    EXPECT_EQ(e->MemConfig.Mem[3], 0x04);
    // Block 0 gave only four bytes. In this memory the rest is zero, unlike the FF of the link
    // table above, and block 2 starts at byte 32.
    EXPECT_EQ(e->MemConfig.Mem[4], 0x00);
    EXPECT_EQ(e->MemConfig.Mem[32], 0x0A);
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        EXPECT_NE(o->ObjType, 99);

    n = n.next_sibling("Element");
    auto e2 = makeElement(0);
    EXPECT_EQ(XmlReadElement(n, e2.get()), 1);
    EXPECT_EQ(e2->CMDIState, stCMDIDeviceLock);

    for (int i = 0; i < 2; ++i) {
        n = n.next_sibling("Element");
        auto bad = makeElement(0);
        EXPECT_EQ(XmlReadElement(n, bad.get()), -3) << i; // lengths out of range are refused
    }
    n = n.next_sibling("Element");
    auto badId = makeElement(0);
    // The return codes tell the causes apart: 1 is success, -1 an empty node, -2 an ID that is not
    // hex and -3 a bad length.
    EXPECT_EQ(XmlReadElement(n, badId.get()), -2);
    EXPECT_EQ(XmlReadElement(pugi::xml_node(), badId.get()), -1);
}

// Memory data in every form a file may hold them, not only the one the program writes: the block
// number among other attributes, other nodes between the blocks, lower-case digits, a prefixed
// block number. Each reads as the same bytes.
TEST_F(Zrf8XmlTest, MemoryDataReadInEveryForm)
{
    // In the third case the block without a number leaves no trace in the image. In the fourth a
    // repeated number goes on behind the bytes already there, so EEEE follows 1718 and does not
    // replace it. In the last the decoding stops at the pair "0Z" after 0102, and block 5 would
    // start at byte 80, past the 48, so it is ignored and the size stays.
    const struct {
        const char *blocks;
        const char *bytes; // the first 48 bytes of the image as hex
    } cases[] = {
        {R"(<MemData Block="0">0102</MemData><MemData Block="2">0A0B</MemData>)",
         "0102000000000000000000000000000000000000000000000000000000000000"
         "0A0B0000000000000000000000000000"},
        {R"(<MemData Old="7" Block="0">0102</MemData><!-- note --><Other Block="1">FFFF</Other>)"
         R"(<MemData Block="2" Old="x">0a0b</MemData>)",
         "0102000000000000000000000000000000000000000000000000000000000000"
         "0A0B0000000000000000000000000000"},
        {R"(<MemData Block="#0">01020304050607080910111213141516</MemData>)"
         R"(<MemData Block=" 1 ">AABB</MemData><MemData>CCDD</MemData>)",
         "01020304050607080910111213141516AABB0000000000000000000000000000"
         "00000000000000000000000000000000"},
        {R"(<MemData Block="0">01020304050607080910111213141516</MemData>)"
         R"(<MemData Block="1">1718</MemData><MemData Block="1">EEEE</MemData>)",
         "010203040506070809101112131415161718EEEE000000000000000000000000"
         "00000000000000000000000000000000"},
        {R"(<MemData Block="0">01020Z04</MemData><MemData Block="5">77</MemData>)",
         "0102000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000"},
    };
    for (const auto &c : cases) {
        const std::string xml =
            std::string(R"(<Element><ID>00AB00</ID><Mem01 Length="48" State="8">)") + c.blocks + "</Mem01></Element>";
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str())) << c.blocks;
        auto e = makeElement(0);
        ASSERT_EQ(XmlReadElement(doc.child("Element"), e.get()), 1) << c.blocks;
        // This has to stop the test on a mismatch, because the next line reads 48 bytes through
        // the raw pointer.
        ASSERT_EQ(e->MemConfig.Mem.size(), 48u) << c.blocks;
        const QByteArray got(reinterpret_cast<const char *>(e->MemConfig.Mem.data()), 48);
        EXPECT_EQ(got.toHex().toUpper(), QByteArray(c.bytes)) << c.blocks;
    }
}

TEST_F(Zrf8XmlTest, WithoutTheKeyFileAPasswordIsNeverDroppedSilently)
{
    auto e = makeElement(0);
    e->ID = 0x001100;
    e->Heslo = "secret";
    pugi::xml_document doc;
    // The keys are still set here, so this node holds a properly coded password for the read
    // further down.
    pugi::xml_node el = XmlWriteElement(doc.append_child("P"), e.get());
    ASSERT_TRUE(el);
    ClearRadioKeys();
    pugi::xml_document doc2;
    // The writer gives back an empty node when it cannot code the password, so the caller can tell
    // that the element was not saved.
    EXPECT_FALSE(XmlWriteElement(doc2.append_child("P"), e.get()));
    auto r = makeElement(0);
    // The read itself succeeds without the keys. The lost password shows only in the separate
    // flag, which a caller has to ask for.
    EXPECT_EQ(XmlReadElement(el, r.get()), 1);
    EXPECT_TRUE(XmlLastReadLostPassword());
}

// Each link record's state travels through the project file; a record that was new (not yet in
// the device) comes back as edited, so the next write puts it in the device.
TEST_F(Zrf8XmlTest, LinkRecordStatesSurviveTheProjectFile)
{
    auto e = makeElement(1);
    e->ID = 0x0A0C00;
    QByteArray tx(80, char(0xFF));
    tx.replace(0, 16, QByteArray::fromHex("0C00AB12340100FF0000000000000000"));
    tx.replace(16, 16, QByteArray::fromHex("0C00AB12350100FF0000000000000000"));
    tx.replace(32, 16, QByteArray::fromHex("0C00AB12360100FF0000000000000000"));
    tx.replace(48, 16, QByteArray::fromHex("0C00AB12370100FF0000000000000000"));
    tx.replace(64, 16, QByteArray::fromHex("0C00AB12380100FF0000000000000000"));
    setMem(e->MemTx, MemID::Tx, tx);
    e->UpdateTxRecMem(-2, -1);
    // Five records of 16 bytes give the addresses 0 to 64. Each gets a different state, and
    // TXREC_NEWx is the one that comes back changed.
    const struct {
        int32_t address;
        int32_t saved;
        int32_t read;
    } cases[] = {
        {0, TXREC_TOWR, TXREC_TOWR},  {16, TXREC_NEWx, TXREC_EDIT}, {32, TXREC_TOER, TXREC_TOER},
        {48, TXREC_EDIT, TXREC_EDIT}, {64, TXREC_READ, TXREC_READ},
    };
    // Looks a record up by its address, so the checks do not depend on the order of the list.
    auto find = [](TZRF8Element *el, int32_t address) -> TZRF8TxRec * {
        for (TZRF8TxRec *t = el->PrvniTx; t; t = t->Dalsi)
            if (t->Adresa == address)
                return t;
        return nullptr;
    };
    for (const auto &c : cases) {
        TZRF8TxRec *t = find(e.get(), c.address);
        ASSERT_NE(t, nullptr) << c.address;
        t->State = c.saved;
    }

    pugi::xml_document doc;
    pugi::xml_node el = XmlWriteElement(doc.append_child("Project"), e.get());
    ASSERT_TRUE(el);
    for (const auto &c : cases) {
        pugi::xml_node n = el.find_child_by_attribute("TxRec", "Address", std::to_string(c.address).c_str());
        ASSERT_TRUE(n) << c.address;
        // The file holds the state just as it was set, TXREC_NEWx included. The change to
        // TXREC_EDIT therefore happens on reading, not on writing.
        EXPECT_STREQ(n.attribute("State").value(), std::to_string(c.saved).c_str()) << c.address;
    }

    auto r = makeElement(1);
    ASSERT_EQ(XmlReadElement(el, r.get()), 1);
    for (const auto &c : cases) {
        TZRF8TxRec *t = find(r.get(), c.address);
        ASSERT_NE(t, nullptr) << c.address;
        EXPECT_EQ(t->State, c.read) << c.address;
    }
}

// A device that answered that it has no link table keeps that mark through a save and an open:
// the link that waits for it is still known as one that cannot be written, before the device is
// read again. A memory without the mark is written as before (no attribute), and a file of a
// version before the mark opens with it clear.
TEST_F(Zrf8XmlTest, AMemoryTheDeviceSaidItLacksStaysMarkedThroughSaveAndOpen)
{
    auto e = makeElement(1);
    e->ID = 0x241000;
    setMem(e->MemTx, MemID::Tx, QByteArray(32, char(0xFF)));
    e->UpdateTxRecMem(-2, -1);
    ASSERT_NE(e->NewTxRec(TXREC_SLOT, 0xBF1234), nullptr);
    e->MemTx.Missing = true;
    // The count is taken before saving, so the same count after the read shows that both the
    // waiting link and the mark came back.
    ASSERT_EQ(e->LinksWithoutTable(), 1);

    pugi::xml_document doc;
    pugi::xml_node el = XmlWriteElement(doc.append_child("Project"), e.get());
    ASSERT_TRUE(el);
    // Writing must not change the mark on the element being saved.
    EXPECT_TRUE(e->MemTx.Missing);
    EXPECT_EQ(el.child("Mem07").attribute("Missing").as_int(), 1) << toText(el);
    EXPECT_FALSE(el.child("Mem00").attribute("Missing"));

    auto r = makeElement(1);
    ASSERT_EQ(XmlReadElement(el, r.get()), 1);
    EXPECT_TRUE(r->MemTx.Missing);
    EXPECT_FALSE(r->MemBase.Missing);
    EXPECT_EQ(r->LinksWithoutTable(), 1);

    // The same node as an older version wrote it.
    el.child("Mem07").remove_attribute("Missing");
    auto old = makeElement(1);
    ASSERT_EQ(XmlReadElement(el, old.get()), 1);
    EXPECT_FALSE(old->MemTx.Missing);
    // The node is otherwise the one that gave a count of 1 above, so the mark decides whether the
    // link counts as one without a table.
    EXPECT_EQ(old->LinksWithoutTable(), 0);
}
