// Text helpers of the general helper unit: attribute lists, hex texts, C escapes and the
// 8-bit code pages.
#include "base/Codings.h"

#include <gtest/gtest.h>

namespace {

// A hex prefix allows one to eight digits, and eight fill the whole 32-bit pattern, so #FFFFFFFF
// is -1. The default 7 comes back for no digits, a ninth hex digit, stray characters and decimals
// outside the 32-bit range; 2147483648 is one too many while -2147483648 still fits.
TEST(TextHelpers, IntegersInTexts)
{
    struct Case {
        const char *text;
        int32_t expected;
    };
    const Case cases[] = {
        {"#1A", 26},       {"#ff", 255},
        {"#FFFFFFFF", -1}, {"#", 7},
        {"#G1", 7},        {"#123456789", 7},
        {"42", 42},        {"-42", -42},
        {"$10", 16},       {"0x10", 16},
        {"", 7},           {"4 2", 7},
        {"abc", 7},        {"2147483647", 2147483647},
        {"2147483648", 7}, {"-2147483648", INT32_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexOrIntStrToIntDef(QString::fromLatin1(c.text), 7), c.expected) << c.text;
}

// Keys are case-sensitive, values may be quoted or bare, and a key without a value reads like a
// missing one. Only the scan tells these apart, through its index.
TEST(TextHelpers, AttributeLists)
{
    const QString text = QStringLiteral("a=\"1 2\" b=3 c");
    EXPECT_EQ(AttrListValue(text, "b"), "3");
    EXPECT_EQ(AttrListValue(text, "c"), "");
    EXPECT_EQ(AttrListValue(text, "A"), "");
    EXPECT_EQ(AttrListValue(text, "a"), "1 2");
    int32_t index = 0;
    QString key = "b";
    QString value;
    // With a key given the scan searches by name and returns the pair's position, counted from 1;
    // the index passed in does not steer the search.
    AttrListScan(text, index, key, value);
    EXPECT_EQ(index, 2);
    key = "zz";
    AttrListScan(text, index, key, value);
    // A missing key sets the index to -1 and also clears the value left by the search before, so
    // no stale text survives.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(value, "");
    // The index form gives the key and the value of the n-th pair, counted from 1.
    key.clear();
    // An empty key switches the scan to lookup by position, so key has to be cleared before each
    // of these calls; the scan itself fills it.
    index = 3;
    AttrListScan(text, index, key, value);
    EXPECT_EQ(key, "c");
    EXPECT_EQ(value, "");
    key.clear();
    index = 1;
    AttrListScan(text, index, key, value);
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, "1 2");
    key.clear();
    index = 9;
    AttrListScan(text, index, key, value);
    EXPECT_EQ(key, "");
    EXPECT_EQ(value, "");
    // Added pairs are found again; an unterminated quote runs to the end.
    QString built;
    // The result is 10, the length of name="x y". The next call puts the separating blank in by
    // itself.
    EXPECT_EQ(AttrListAdd(built, "name", "x y"), 10);
    AttrListAdd(built, "n", "");
    EXPECT_EQ(built, "name=\"x y\" n=\"\"");
    EXPECT_EQ(AttrListValue(built, "name"), "x y");
    EXPECT_EQ(AttrListValue("k=\"open end", "k"), "open end");
    EXPECT_EQ(AttrListValue("\tk=v\r\nm=w", "m"), "w");
}

// Bit 0 of the mask selects the first part, so 0b101 keeps [a] and [c]. A part ends at its closing
// bracket, and text after the last one is dropped even with all bits set.
TEST(TextHelpers, BracketPartsAndReplace)
{
    EXPECT_EQ(SelectBracketParts(0b101, "[a][b][c]rest"), "[a][c]");
    EXPECT_EQ(SelectBracketParts(0, "[a]"), "");
    EXPECT_EQ(SelectBracketParts(0xFFFFFFFF, "no brackets"), "");
    QString many;
    for (int i = 0; i < 40; ++i)
        many += "x]";
    // Each part is two characters, so 32 parts, one for each mask bit, make 64 although 40 were
    // offered.
    EXPECT_EQ(SelectBracketParts(0xFFFFFFFF, many).size(), 64); // at most 32 parts

    EXPECT_EQ(ReplaceSubStr("aXbXc", "X", "YY", false), "aYYbXc");
    EXPECT_EQ(ReplaceSubStr("aXbXc", "X", "YY", true), "aYYbYYc");
    EXPECT_EQ(ReplaceSubStr("aaa", "a", "aa", true), "aaaaaa"); // inserted text is not scanned
    EXPECT_EQ(ReplaceSubStr("abc", "", "z", true), "abc");
    EXPECT_EQ(ReplaceSubStr("%u and %u", "%u", "http://x", false), "http://x and %u");
}

// Positions count from 1 and name the first digit of the pair, so a second digit must follow it:
// in AB position 1 would do and position 2 fails. Either letter case is read.
TEST(HexTexts, ReadingPairsAndIntegers)
{
    uint8_t b = 0;
    EXPECT_TRUE(AnsiHexPairAt("x1aB", b, 2));
    EXPECT_EQ(b, 0x1A);
    EXPECT_TRUE(AnsiHexPairAt("#7f", b, 1)); // prefix skipped
    EXPECT_EQ(b, 0x7F);
    EXPECT_FALSE(AnsiHexPairAt("AB", b, 2)); // needs 0 < pos < length
    EXPECT_FALSE(AnsiHexPairAt("AB", b, 0));
    EXPECT_FALSE(AnsiHexPairAt("AG", b, 1));
    EXPECT_FALSE(AnsiHexPairAt("#A", b, 1));
    EXPECT_TRUE(AnsiHexPairAt("ABCD", b, -2)); // counts from the end: 4 - 2 = 2
    EXPECT_EQ(b, 0xBC);
    EXPECT_FALSE(AnsiHexPairAt("", b, 1));
    uint8_t d = 0;
    EXPECT_TRUE(AnsiHexDigitAt("xF", d, 2));
    EXPECT_EQ(d, 15);
    EXPECT_FALSE(AnsiHexDigitAt("xF", d, 3));
    EXPECT_EQ(AnsiHexByteAtDef("zz", 1, 9), 9);
    EXPECT_EQ(AnsiHexByteAtDef("0c", 1, 9), 0x0C);

    struct Case {
        const char *s;
        int32_t pos;
        int32_t expected;
        bool ok;
    };
    // Position -1 reads the whole text after an optional prefix. Reading goes pair by pair and
    // stops after four bytes, so 0102030405 gives 0x01020304, and a lone last digit is dropped, so
    // ABC gives 0xAB. A bad digit inside a pair fails the whole text and returns the default -5.
    const Case cases[] = {
        {"#123456", -1, 0x123456, true},
        {"$DEADBEEF", -1, int32_t(0xDEADBEEF), true},
        {"0102030405", -1, 0x01020304, true},
        {"ABC", -1, 0xAB, true},
        {"A", -1, -5, false},
        {"", -1, -5, false},
        {"12G4", -1, -5, false},
        {"XX12", 3, 0x12, true},
        {"XX12", 1, -5, false},
    };
    for (const Case &c : cases) {
        // ok starts as the opposite of the expected result, so the check fails if the call never
        // writes it.
        bool ok = !c.ok;
        EXPECT_EQ(AnsiHexToIntDef(c.s, -5, c.pos, &ok), c.expected) << c.s;
        EXPECT_EQ(ok, c.ok) << c.s;
    }
}

TEST(HexTexts, Writing)
{
    EXPECT_EQ(AnsiByteToHex(0xAF), "AF");
    QByteArray s = "12";
    AnsiAddHexByte(0x3C, s, true);
    EXPECT_EQ(s, "123C");
    // With false the old content is replaced, not extended, which is why the 123C from before is
    // gone.
    AnsiAddHexByte(0x05, s, false);
    EXPECT_EQ(s, "05");
    QByteArray empty;
    AnsiAddHexByte(0x05, empty, true);
    EXPECT_EQ(empty, "05");
    // Width 2 keeps only the low byte and cuts the rest, whereas width 1 below writes all the
    // digits. Widths beyond the number's length pad with zeros.
    EXPECT_EQ(AnsiIntToHex(0x123, 2), "23");
    EXPECT_EQ(AnsiIntToHex(0x123, 4), "0123");
    EXPECT_EQ(AnsiIntToHex(0xABCDEF, 6), "ABCDEF");
    EXPECT_EQ(AnsiIntToHex(0xFFFFFFFF, 8), "FFFFFFFF");
    EXPECT_EQ(AnsiIntToHex(0x1F, 3), "01F");
    EXPECT_EQ(AnsiIntToHex(0x12345, 1), "12345");
    const uint8_t bytes[] = {0x00, 0x7F, 0xA5};
    EXPECT_EQ(AnsiBytesToHex(bytes, 3, " "), "00 7F A5");
    EXPECT_EQ(AnsiBytesToHex(bytes, 0, " "), "");
    // The second argument here is the last index, not a count as in the call above: 1 gives two
    // bytes.
    EXPECT_EQ(AnsiArrayToHex(bytes, 1, ""), "007F");
    EXPECT_EQ(BytesToHexStr(QByteArray("\x01\xFE", 2), ":"), "01:FE");
}

TEST(HexTexts, TextToBytes)
{
    // Filling the buffer with 0xEE makes a byte that was counted but never written visible in the
    // checks below.
    uint8_t buf[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(HexTextToBytes("0x12", buf, false, 8), 2);
    EXPECT_EQ(buf[0], 0xEE); // the pair "0x" leaves its byte unchanged
    EXPECT_EQ(buf[1], 0x12);
    // Others (lower-case letters included) are skipped; a lone last digit is dropped.
    EXPECT_EQ(HexTextToBytes("A1 b2-C3", buf, false, 8), 2);
    // A1 is the first pair. The blank, b and the dash are skipped, so 2 and C pair up as 0x2C, and
    // the 3 is left without a partner.
    EXPECT_EQ(buf[0], 0xA1);
    EXPECT_EQ(buf[1], 0x2C);
    EXPECT_EQ(HexTextToBytes("010203", buf, false, 2), 2);
    // A null buffer or a negative size returns -1, which differs from 0 bytes read.
    EXPECT_EQ(HexTextToBytes("01", nullptr, false, 2), -1);
    EXPECT_EQ(HexTextToBytes("01", buf, false, -1), -1);
    // Macro mode: '%' and the format characters are copied, hex outside pairs up.
    uint8_t m[16] = {};
    const int n = HexTextToBytes("01%2.1dFF", m, true, 16);
    // One byte for 01, five copied characters for %2.1d and one byte for FF make 7. ASSERT is
    // needed because n sets the length of the array built next.
    ASSERT_EQ(n, 7);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(m), n), QByteArray("\x01%2.1d\xFF", 7));
    EXPECT_EQ(HexTextToBytes("0102%", m, true, 1), 1);
    EXPECT_TRUE(IsFormatSpecChar(';'));
    EXPECT_FALSE(IsFormatSpecChar('d'));
    // Gives the position, from 1, of the percent sign whose format is still open at the end of the
    // text, or 0. A doubled percent sign or a character that is not part of a format, such as x,
    // closes it.
    EXPECT_EQ(FindFormatSpecStart("ab%2.1", 6), 3);
    EXPECT_EQ(FindFormatSpecStart("ab%%2.1", 7), 0);
    EXPECT_EQ(FindFormatSpecStart("ab%2x1", 6), 0);
    EXPECT_EQ(FindFormatSpecStart("ab21", 4), 0);
}

TEST(HexTexts, TextToHexStr)
{
    // Unlike the direct conversion above, this accepts lower-case digits. With false the input is
    // text with C escapes, so the backslash and n become the single byte 0A.
    EXPECT_EQ(TextToHexStr("0a 1b", true, " "), "0A 1B");
    EXPECT_EQ(TextToHexStr("x1 02", true, " "), "00 02"); // "X1" is a placeholder pair: byte unset
    EXPECT_EQ(TextToHexStr("A\\n", false, "-"), "41-0A");
    QByteArray longText(300, 'z');
    EXPECT_EQ(TextToHexStr(longText, false, "").size(), 400); // at most 200 bytes
}

TEST(EscapedTexts, EscapeAndUnescape)
{
    EXPECT_EQ(UnescapeCStr("A\\x41\\x00\\q"), QByteArray("AA?q"));
    EXPECT_EQ(UnescapeCStr("\\b\\f\\n\\r\\t\\v"), QByteArray("\b\f\n\r\t\v"));
    EXPECT_EQ(UnescapeCStr("\\\\\\\"\\'"), QByteArray("\\\"'"));
    // After x two characters are used up, good or bad. A bad or absent first digit counts as 2 and
    // a bad or absent second as 1, which gives 0x20, 0x41 and 0x21 in these three rows.
    EXPECT_EQ(UnescapeCStr("\\xG0"), QByteArray(1, char(0x20))); // bad first digit
    EXPECT_EQ(UnescapeCStr("\\x4Z"), QByteArray(1, char(0x41))); // bad second digit
    EXPECT_EQ(UnescapeCStr("\\x"), QByteArray(1, char(0x21)));   // nothing after x
    EXPECT_EQ(UnescapeCStr("end\\"), QByteArray("end\\"));
    // The second argument is the highest byte left as it is: with 0x7E the byte E9 is escaped,
    // with 0xFF it passes through.
    EXPECT_EQ(EscapeCStr(QByteArray("a\tb\"c'\\\x01\xE9", 9), 0x7E), QByteArray("a\\tb\\\"c\\'\\\\\\x01\\xE9"));
    EXPECT_EQ(EscapeCStr(QByteArray("\xE9", 1), 0xFF), QByteArray("\xE9", 1));
    // Every byte survives escaping and unescaping, except 0 which reads back as '?'.
    QByteArray all;
    for (int i = 1; i < 256; ++i)
        all += char(i);
    for (uint8_t top : {uint8_t(0x7E), uint8_t(0xFF)})
        EXPECT_EQ(UnescapeCStr(EscapeCStr(all, top)), all) << int(top);
    EXPECT_EQ(UnescapeCStr(EscapeCStr(QByteArray(1, '\0'), 0x7E)), "?");
}

TEST(CodePages, SettingAndSupport)
{
    EXPECT_EQ(AnsiCodePage(), DEFAULT_ANSI_CODE_PAGE);
    for (int cp = 1250; cp <= 1258; ++cp)
        EXPECT_TRUE(IsAnsiCodePageSupported(cp)) << cp;
    EXPECT_FALSE(IsAnsiCodePageSupported(1249));
    EXPECT_FALSE(IsAnsiCodePageSupported(1259));
    EXPECT_FALSE(IsAnsiCodePageSupported(65001));
    EXPECT_FALSE(SetAnsiCodePage(437));
    // A refused page leaves the setting as it was.
    EXPECT_EQ(AnsiCodePage(), 1250);
    ASSERT_TRUE(SetAnsiCodePage(1251));
    EXPECT_EQ(AnsiToStr("\xC0"), QString(QChar(0x0410))); // Cyrillic A under the setting
    // The code page is shared by the whole process, so it is set back to 1250 here; the check of
    // the default at the top of this test relies on that when tests are repeated.
    ASSERT_TRUE(SetAnsiCodePage(1250));
    EXPECT_EQ(AnsiToStr("\xC0"), QString(QChar(0x0154))); // R with acute in 1250
    // An unsupported page gives an empty text and does not fall back to the current setting.
    EXPECT_EQ(AnsiToStr("x", 999), QString());
}

TEST(CodePages, Conversions)
{
    struct Case {
        int cp;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {1250, QByteArray("\x8A\xE8\xF8\xED \x9E\xE1", 7), QString::fromUtf8("Ščří žá")},
        {1250, QByteArray("\x80", 1), QString::fromUtf8("€")},
        {1251, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2", 6), QString::fromUtf8("Привет")},
        {1252, QByteArray("\xE9\xE8\x9C", 3), QString::fromUtf8("éèœ")},
        {1253, QByteArray("\xE1\xE2", 2), QString::fromUtf8("αβ")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AnsiToStr(c.bytes, c.cp), c.text) << c.cp;
        EXPECT_EQ(StrToAnsi(c.text, c.cp), c.bytes) << c.cp;
    }
    // Characters the code page lacks become '?', one per character (a surrogate pair is one).
    EXPECT_EQ(StrToAnsi(QString::fromUtf8("aЖb"), 1250), "a?b");
    EXPECT_EQ(StrToAnsi(QString::fromUtf8("x😀y"), 1252), "x?y");
    EXPECT_EQ(StrToAnsi(QString(), 1250), "");
    // Undefined bytes keep their number both ways, so any byte string round-trips.
    for (int cp = 1250; cp <= 1258; ++cp) {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        const QString text = AnsiToStr(all, cp);
        // One character for each byte, zero included, is what makes the way back possible. ASSERT
        // ends the test here if the lengths differ, as the comparison below would then say little.
        ASSERT_EQ(text.size(), 256) << cp;
        EXPECT_EQ(StrToAnsi(text, cp), all) << cp;
    }
}

} // namespace
