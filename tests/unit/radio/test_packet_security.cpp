// Password text forms, password bytes, the key builders and the whitened block encryption,
// with the made-up key material of the fixture key file.
#include "radio/Aes.h"
#include "radio/PacketSecurity.h"
#include "unit/radio_keys_fixture.h"

#include <QSet>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the way from a password text to encrypted packet bytes. A text is classified by its form
// and turned into six password bytes, which go into a session key together with CFGI and device
// id; ranges of a buffer are then encrypted with the key set last. The loaded key material and the
// current key are state outside the tests' own variables. Tests that need key material therefore
// open a TFixtureKeysScope first, and a key must be set before EncryptBlocks or DecryptBlocks is
// called.
TPassBytes Bytes(std::initializer_list<uint8_t> b)
{
    TPassBytes r{};
    std::copy(b.begin(), b.end(), r.begin());
    return r;
}

// The 0xEE fill makes any byte that PassDataFromText leaves unwritten show up in a comparison,
// also when it reports a failure. The optional pointer receives its return value.
TPassBytes PassOf(const QString &text, int *first = nullptr)
{
    TPassBytes b;
    b.fill(0xEE);
    const int r = PassDataFromText(text, b);
    if (first)
        *first = r;
    return b;
}

} // namespace

TEST(PassTextForm, EveryForm)
{
    // The tag alone decides the form of a tagged text, so "|5|xx|" is 5 whatever it holds.
    // Untagged texts give 10 for exactly 12 hex digits, 11 for hex digits of the other lengths, 12
    // for other plain text and 20 for the two with characters outside printable ASCII.
    struct Case {
        QString text;
        int form;
    } cases[] = {
        {"", -1},
        {"|0|A1B2C3D4E5F6|", 0},
        {"|1|ABCDEFGHIJKLMN|", 1},
        {"|9|AB|", 9},
        {"|5|xx|", 5},
        {"|0||", 0},    // the shortest tagged text
        {"|:|AB|", 10}, // tag character 0x3A: low nibble 10, like 12 hex digits
        {"|0|", 12},    // three characters are not a tagged text: plain
        {"a1b2c3d4e5f6", 10},
        {"A1B2C3D4E5F6", 10},
        {"A1B2C3D4E5F", 11},
        {"1234", 11},
        {"A1B2C3D4E5F6A", 11},
        {"heslo", 12},
        {"12 34", 12},
        {QString::fromUtf8("heslíčko"), 20},
        {QString(QChar(127)), 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PassTextForm(c.text), c.form);
    }
}

TEST(PassDataFromText, FormsGiveTheirBytes)
{
    TFixtureKeysScope keys;
    const TPassBytes spelled = Bytes({0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6});
    // Plain "abc" with the fixture's start byte 0x3B: 61 62 63 -> FD 3D C3, then the zero
    // bytes take the last mixed value.
    const TPassBytes abc = Bytes({0xFD, 0x3D, 0xC3, 0xC3, 0xC3, 0xC3});
    // The result is the first password byte, 0 when there is no usable password, or -1 for a tag
    // that has no reading. Bytes fills up with zeros, so the bad pair in "|0|A1B2XX|" leaves A1 B2
    // 00 00 00 00.
    struct Case {
        const char *name;
        QString text;
        TPassBytes bytes;
        int result;
    } cases[] = {
        {"empty: no password", "", TPassBytes{}, 0},
        {"12 hex digits, not mixed", "A1B2C3D4E5F6", spelled, 0xA1},
        {"12 hex digits, lower case", "a1b2c3d4e5f6", spelled, 0xA1},
        {"tag 0", "|0|A1B2C3D4E5F6|", spelled, 0xA1},
        {"tag 0 stops at a bad pair", "|0|A1B2XX|", Bytes({0xA1, 0xB2}), 0xA1},
        {"plain", "abc", abc, 0xFD},
        {"unused tag 2", "|2|A1B2C3D4E5F6|", TPassBytes{}, -1},
        {"unused tag 8", "|8|A1|", TPassBytes{}, -1},
        {"tag 10 is not 12 hex digits", "|:|A1B2C3D4E5F6|", TPassBytes{}, -1},
        {"tag 1 that is no coding", "|1|ZZZZ|", TPassBytes{}, 0},
        {"tag 1 of an odd letter count", "|1|ABC|", TPassBytes{}, 0},
        {"plain starting with NUL", QString(QChar(0)) + "bc", TPassBytes{}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int first = 0;
        EXPECT_EQ(PassOf(c.text, &first), c.bytes);
        EXPECT_EQ(first, c.result);
    }
    // A plain password longer than 6 characters counts by its first 6.
    EXPECT_EQ(PassOf("secret-and-more"), PassOf("secret"));
    // The two differ only in the sixth character, so this shows that the last counted character
    // matters and that case does too.
    EXPECT_NE(PassOf("secret"), PassOf("secreT"));
    // Hex digits of another length are plain text.
    EXPECT_NE(PassOf("1234")[0], 0x12);
}

TEST(PassDataFromText, ScrambledCodingsRoundTrip)
{
    TFixtureKeysScope keys;
    const QString passwords[] = {"abc", "secret", "A1B2C3D4E5F6", QString::fromUtf8("žluťoučký kůň")};
    for (const QString &p : passwords) {
        SCOPED_TRACE(p.toStdString());
        // The bytes of the unscrambled text are the measure: whichever form it is stored in,
        // reading it back must give these.
        const TPassBytes expected = PassOf(p);
        for (int form : {0, 1, 10}) {
            QString stored;
            ASSERT_EQ(NormalizePassText(p, form, stored), 0);
            EXPECT_EQ(PassOf(stored), expected) << "form " << form << ": " << stored.toStdString();
        }
        QString form1;
        NormalizePassText(p, 1, form1);
        EXPECT_EQ(form1.size(), 2 * 6 + 6); // "|1|", 14 letters, "|"
        EXPECT_TRUE(form1.startsWith("|1|"));

        // Form 9 keeps the whole text: reading it gives the text's own password bytes.
        QString form9;
        ASSERT_EQ(NormalizePassText(p, 9, form9), 0);
        EXPECT_TRUE(form9.startsWith("|9|"));
        EXPECT_EQ(PassTextForm(form9), 9);
        // The recovered text goes through the form rules again. For "A1B2C3D4E5F6" the result is
        // therefore the spelled bytes A1 B2 and so on, not mixed ones.
        EXPECT_EQ(PassOf(form9), expected);
    }
}

TEST(PassDataFromText, LetterCodingIsRandomButAlwaysReadsTheSame)
{
    TFixtureKeysScope keys;
    QSet<QString> seen;
    for (int i = 0; i < 6; ++i) {
        QString s;
        NormalizePassText("secret", 1, s);
        seen.insert(s);
        EXPECT_EQ(PassOf(s), PassOf("secret"));
    }
    // Two codings may coincide by chance, so the test asks only for more than one distinct text
    // out of six.
    EXPECT_GT(seen.size(), 1);
}

TEST(PassDataFromText, Form9HoldsAWholeTextOfUpTo100Bytes)
{
    TFixtureKeysScope keys;
    const QString longText = QString("x").repeated(150);
    QString coded;
    ASSERT_EQ(NormalizePassText(longText, 9, coded), 0);
    EXPECT_EQ(coded.size(), 2 * 100 + 6);
    // The buffer is larger than 100 bytes, so the count of 100 below comes from the coding's own
    // limit and not from the buffer.
    uint8_t raw[120];
    EXPECT_EQ(PassTextToBytes(9, coded, raw, 120), 100);
    EXPECT_EQ(raw[0], 'x');
    EXPECT_EQ(raw[99], 'x');

    // A text beyond ASCII is kept as UTF-7.
    QString umlaut;
    ASSERT_EQ(NormalizePassText(QString::fromUtf8("Ř1"), 9, umlaut), 0);
    const int n = PassTextToBytes(9, umlaut, raw, 120);
    // U+0158 is the bits 000000 010101 1000, padded to 100000, which are A, V and g in base64. The
    // minus sign ends the coded part, as the digit 1 would otherwise belong to it.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(raw), n), QByteArray("+AVg-1"));
}

TEST(NormalizePassText, EmptyTaggedAndUnknownFormsStayAsTheyAre)
{
    TFixtureKeysScope keys;
    const QString unchanged[] = {"", "|0|A1B2C3D4E5F6|", "|1|ABCDEFGHIJKLMN|", "|7|x|", "|:|AB|"};
    for (const QString &t : unchanged) {
        // The requested form plays no part for empty or tagged texts, even one with the unused tag
        // 7. The "junk" start value proves that the result is assigned and not just left alone.
        for (int form : {0, 1, 9, 10, 12, 55}) {
            QString r = "junk";
            EXPECT_EQ(NormalizePassText(t, form, r), 0);
            EXPECT_EQ(r, t);
        }
    }
    QString r;
    EXPECT_EQ(NormalizePassText("heslo", 12, r), 0);
    EXPECT_EQ(r, "heslo");
    EXPECT_EQ(NormalizePassText("heslo", 10, r), 0);
    // Six password bytes make 12 hex digits, which is the very length that form 10 is recognized
    // by.
    EXPECT_EQ(r.size(), 12);
    EXPECT_EQ(PassTextForm(r), 10);
}

TEST(PassTextToBytes, FormsOfTheConversion)
{
    // The longest case gives four bytes, so b[n] below stays inside the buffer.
    uint8_t b[8];
    struct Case {
        int form;
        QString text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {102, "0aFF1", {0x0A, 0xFF}},
        {101, QString::fromUtf8("aŘ"), {'a', 0x58}}, // low byte of U+0158
        {103, QString::fromUtf8("aŘ"), {'a', 0xD8}}, // Ř in code page 1250
        {1252, QString::fromUtf8("é"), {0xE9}},
        {120, QString::fromUtf8("aŘ"), {0x00, 'a', 0x01, 0x58}},
        {0, "|0|0102|", {0x01, 0x02}},
        {55, "AB", {'A', 'B'}},
    };
    // Form 102 reads digit pairs and drops a lone last digit: "0aFF1" gives 0A FF. Form 120 writes
    // two bytes for each character, high byte first.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        std::fill(std::begin(b), std::end(b), 0xEE);
        const int n = PassTextToBytes(c.form, c.text, b, 8);
        EXPECT_EQ(std::vector<uint8_t>(b, b + n), c.bytes);
        EXPECT_EQ(b[n], 0) << "the rest of the buffer is zeroed";
    }
    std::fill(std::begin(b), std::end(b), 0xEE);
    EXPECT_EQ(PassTextToBytes(12, "", b, 6), 0);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 6), std::vector<uint8_t>(6, 0));
    // The given length limits the output: of eight characters only three are converted.
    EXPECT_EQ(PassTextToBytes(12, "abcdefgh", b, 3), 3);
}

TEST(PassBytesToText, FormsOfTheText)
{
    const uint8_t b[] = {0x61, 0xD8, 0x01, 0x58};
    struct Case {
        int form;
        QString text;
    } cases[] = {
        {0, "|0|61D80158|"},
        {10, "61D80158"},
        {4, ""},
        {12, QString::fromLatin1("a\xD8\x01X")},
        {103, QString::fromUtf8("aŘ\x01X")},
        {120, QString::fromUtf8("\u61D8\u0158")},
        {77, QString::fromUtf8("aŘ\x01X")},
    };
    // The return value is the length of the text in UTF-16 units, so form 120 gives 2 for four
    // bytes. Form 4 gives an empty text, which must still replace "junk".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        QString t = "junk";
        EXPECT_EQ(PassBytesToText(c.form, b, 4, t), c.text.size());
        EXPECT_EQ(t, c.text);
    }
}

TEST(PacketSecurity, WithoutKeysWhatNeedsAKeyFailsAndTheRestWorks)
{
    // Key material may be loaded from elsewhere, so the test drops it instead of relying on the
    // order of tests.
    ClearRadioKeys();
    TPassBytes b;
    EXPECT_EQ(PassDataFromText("secret", b), RADIO_NO_KEY);
    // A failed conversion must leave zeros, not part of a password; b was not initialized before
    // the call.
    EXPECT_EQ(b, TPassBytes{});
    EXPECT_EQ(PassDataFromText("|1|ABCDEFGHIJKLMN|", b), RADIO_NO_KEY);
    // Hex digits are taken as they are, without mixing, so they need no key.
    EXPECT_EQ(PassDataFromText("A1B2C3D4E5F6", b), 0xA1);
    EXPECT_EQ(PassDataFromText("", b), 0);

    QString r;
    EXPECT_EQ(NormalizePassText("secret", 1, r), RADIO_NO_KEY);
    // On failure the caller gets the original text back along with the error code.
    EXPECT_EQ(r, "secret");
    EXPECT_EQ(NormalizePassText("A1B2C3D4E5F6", 0, r), 0);
    EXPECT_EQ(r, "|0|A1B2C3D4E5F6|");

    EXPECT_EQ(SetSystemKey(), RADIO_NO_KEY);
    EXPECT_EQ(SetSessionKey(1, 0x123456, TPassBytes{}), RADIO_NO_KEY);
    // Neither key could be set above, so there is no current key and the buffer must come back
    // unchanged.
    std::vector<uint8_t> buf(16, 0x11);
    EXPECT_EQ(EncryptBlocks(buf, 0, 15), RADIO_NO_KEY);
    EXPECT_EQ(buf, std::vector<uint8_t>(16, 0x11));
}

namespace {

// One whitened block with a given key, for comparing with the block encryption.
std::vector<uint8_t> WhitenedBlock(const TAesKey &key, std::vector<uint8_t> block)
{
    // Whitening is an XOR with fixed bytes before the cipher. It is done by hand here so that the
    // expected value does not come from EncryptBlocks.
    const auto white = RadioKeys().Bytes(TRadioKey::Whitening);
    for (size_t i = 0; i < 16; ++i)
        block[i] ^= white[i];
    TAes128Cipher aes;
    aes.encrypt(key, block, block);
    return block;
}

// Copies the system key out of the loaded key material, so it is of use only while a
// TFixtureKeysScope is open.
TAesKey FixtureSystemKey()
{
    TAesKey k{};
    const auto s = RadioKeys().Bytes(TRadioKey::SystemKey);
    std::copy(s.begin(), s.end(), k.begin());
    return k;
}

} // namespace

TEST(BlockEncryption, SeventeenBytesAreBlocksZeroAndOneOverlapping)
{
    TFixtureKeysScope keys;
    std::vector<uint8_t> plain(17);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 7 + 1);
    std::vector<uint8_t> buf = plain;
    ASSERT_EQ(SetSystemKey(), 0);
    // Both ends of the range are inclusive: 0 to 16 is 17 bytes.
    ASSERT_EQ(EncryptBlocks(buf, 0, 16), 17);

    // Block 0-15 first, then 1-16 over the first result.
    std::vector<uint8_t> expected = plain;
    const auto b0 = WhitenedBlock(FixtureSystemKey(), std::vector<uint8_t>(plain.begin(), plain.begin() + 16));
    std::copy(b0.begin(), b0.end(), expected.begin());
    // The input is taken from expected, not plain, so bytes 1-15 are encrypted twice and only byte
    // 0 and byte 16 once.
    const auto b1 = WhitenedBlock(FixtureSystemKey(), std::vector<uint8_t>(expected.begin() + 1, expected.end()));
    std::copy(b1.begin(), b1.end(), expected.begin() + 1);
    EXPECT_EQ(buf, expected);

    // The blocks have to be undone in reverse order, 1-16 before 0-15, because the second
    // encryption ran over the first one's result.
    ASSERT_EQ(DecryptBlocks(buf, 0, 16), 17);
    EXPECT_EQ(buf, plain);
}

TEST(BlockEncryption, RangesRoundTripAndStayInsideTheirBounds)
{
    TFixtureKeysScope keys;
    // The lengths cover whole blocks (16, 32), one byte more or less, and a nearly full third
    // block (47 = 2 * 16 + 15).
    for (int m : {16, 17, 31, 32, 33, 40, 47}) {
        SCOPED_TRACE(m);
        // The range starts at byte 7, which leaves 7 bytes before it and 3 behind it to show any
        // write outside.
        std::vector<uint8_t> buf(size_t(m) + 10);
        for (size_t i = 0; i < buf.size(); ++i)
            buf[i] = uint8_t(i);
        const std::vector<uint8_t> plain = buf;
        ASSERT_EQ(SetSessionKey(0x21, 0x9A3F45, Bytes({1, 2, 3, 4, 5, 6})), 0);
        ASSERT_EQ(EncryptBlocks(buf, 7, 7 + m - 1), m);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 7, plain.begin()));
        EXPECT_TRUE(std::equal(buf.begin() + 7 + m, buf.end(), plain.begin() + 7 + m));
        EXPECT_NE(buf, plain);
        ASSERT_EQ(DecryptBlocks(buf, 7, 7 + m - 1), m);
        EXPECT_EQ(buf, plain);
    }
    std::vector<uint8_t> buf(20, 0x42);
    SetSystemKey();
    // Refused are a range of 15 bytes, shorter than a block, an end at 20 where the last index is
    // 19, and a negative start. None of them may change the buffer.
    EXPECT_EQ(EncryptBlocks(buf, 0, 14), PACKSEC_BAD_RANGE);
    EXPECT_EQ(EncryptBlocks(buf, 4, 20), PACKSEC_BAD_RANGE);
    EXPECT_EQ(DecryptBlocks(buf, -1, 15), PACKSEC_BAD_RANGE);
    EXPECT_EQ(buf, std::vector<uint8_t>(20, 0x42));
}

TEST(BlockEncryption, SessionKeyIsCfgiDeviceIdPasswordAndTail)
{
    TFixtureKeysScope keys;
    const TPassBytes pass = PassOf("secret");
    // The 16 key bytes are CFGI at 0, the device id at 1-3 with its high byte first (0x9A3F45
    // gives 9A 3F 45), the password at 4-9 and the tail from 10 on.
    TAesKey key{};
    key[0] = 0x21;
    key[1] = 0x9A;
    key[2] = 0x3F;
    key[3] = 0x45;
    std::copy(pass.begin(), pass.end(), key.begin() + 4);
    const auto tail = RadioKeys().Bytes(TRadioKey::SessionTail);
    std::copy(tail.begin(), tail.end(), key.begin() + 10);

    std::vector<uint8_t> block(16, 0x5A);
    // WhitenedBlock works on its own copy, so block is still plain when EncryptBlocks gets it
    // below.
    const auto expected = WhitenedBlock(key, block);
    ASSERT_EQ(SetSessionKeyByPass(0x21, 0x9A3F45, "secret"), 0);
    ASSERT_EQ(EncryptBlocks(block, 0, 15), 16);
    EXPECT_EQ(block, expected);

    // A different password, CFGI or device gives another key.
    for (auto set : {+[] { return SetSessionKeyByPass(0x22, 0x9A3F45, "secret"); },
                     +[] { return SetSessionKeyByPass(0x21, 0x9A3F46, "secret"); },
                     +[] { return SetSessionKeyByPass(0x21, 0x9A3F45, "secreT"); }}) {
        // The same plain block is used each time, so a different result can come only from the
        // key.
        std::vector<uint8_t> other(16, 0x5A);
        // The plus before each lambda makes it a plain function pointer; without it the three
        // would have different types and could not stand in one braced list.
        ASSERT_EQ(set(), 0);
        EncryptBlocks(other, 0, 15);
        EXPECT_NE(other, expected);
    }
    // The fixture's key material stays loaded here. RADIO_NO_KEY therefore also reports that no
    // current key is set.
    ClearCurrentKey();
    std::vector<uint8_t> none(16, 0x5A);
    EXPECT_EQ(EncryptBlocks(none, 0, 15), RADIO_NO_KEY);
}
