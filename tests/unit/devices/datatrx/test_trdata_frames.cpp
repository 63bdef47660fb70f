// The data transceiver's frame texts: macros read and written, frames through the hex and the
// escaped text renderings and back, and the sample frames written into message records.
#include "base/Codings.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataFrames.h"
#include "devices/datatrx/TRDataRecords.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<uint8_t> b)
{
    return QByteArray(reinterpret_cast<const char *>(std::data(b)), qsizetype(b.size()));
}

// ---- macros ----

TEST(TrDataMakro, EveryConversionRoundTripsThroughItsCanonicalText)
{
    struct Case {
        TTrDataMakro m;
        const char *text;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 'd'}, "%:1d"},    {{4, 2, 0, 3, 'f'}, "%4.2:3f"},     {{0, 0, 0, 0, '%'}, "%%"},
        {{0, 0, 0, 0, 'i'}, "%i"},      {{19, 0, 0, 255, 'u'}, "%19:255u"}, {{2, 0, 0, 4, 'x'}, "%2:4x"},
        {{8, 0, 0, 0, 'X'}, "%8X"},     {{1, 0, 0, 9, 'b'}, "%1:9b"},       {{4, 0, 0, 2, 'm'}, "%4:2m"},
        {{6, 8, 0, 1, 'F'}, "%6.8:1F"}, {{10, 0, 0, 5, 's'}, "%10:5s"},     {{0, 3, 0, 7, 'c'}, "%.3:7c"},
        {{0, 0, 0, 2, '?'}, "%:2?"},    {{3, 10, 0, 0, '*'}, "%3.10*"},     {{-2, 0, 5, 1, 'd'}, "%-2;5:1d"},
        {{0, 0, 0, 1, 'w'}, "%:1w"}, // a character the editor does not know survives as it is
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrDataBuildMakro(c.m), QByteArray(c.text));
        TTrDataMakro back;
        EXPECT_EQ(TrDataParseMakro(QByteArray(c.text) + "tail", back), int32_t(qstrlen(c.text)));
        EXPECT_EQ(back, c.m);
    }
}

TEST(TrDataMakro, ReaderTakesSeparatorsInAnyOrderAndStopsAtTheConversion)
{
    struct Case {
        const char *text;
        int32_t length;
        TTrDataMakro m;
    };
    const Case cases[] = {
        {"%:3.2;1f rest", 8, {0, 2, 1, 3, 'f'}},
        {"%5,", 3, {5, 0, 0, 0, ','}},     // a comma ends the macro as its conversion
        {"%1-2:1d", 7, {0, 0, 0, 1, 'd'}}, // a run that is no number reads as 0
        {"%:1:2d", 6, {0, 0, 0, 2, 'd'}},  // the last run of a field holds
        {"%%41", 2, {0, 0, 0, 0, '%'}},    // a literal percent
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TTrDataMakro m;
        EXPECT_EQ(TrDataParseMakro(c.text, m), c.length);
        EXPECT_EQ(m, c.m);
    }
}

TEST(TrDataMakro, MalformedMacrosAreRefusedAndNeverRewritten)
{
    TTrDataMakro m{1, 2, 3, 4, 'd'};
    // No "%" at the start: nothing is read and the fields are cleared.
    EXPECT_EQ(TrDataParseMakro("41%d", m), 0);
    EXPECT_EQ(m, TTrDataMakro{});
    EXPECT_EQ(TrDataParseMakro("", m), 0);
    // No conversion character: the whole text is the macro, its conversion 0, and the writer
    // makes nothing of it, so an editor leaves it as typed.
    EXPECT_EQ(TrDataParseMakro("%4.2:3", m), 6);
    EXPECT_EQ(m, (TTrDataMakro{4, 2, 0, 3, 0}));
    EXPECT_TRUE(TrDataBuildMakro(m).isEmpty());
    EXPECT_EQ(TrDataParseMakro("%", m), 1);
    EXPECT_EQ(m.Conversion, 0);
}

// ---- hex rendering ----

TEST(TrDataFrameHex, FramesShowAsPairsAndMacrosAndReadBackTheSame)
{
    struct Case {
        QByteArray frame;
        const char *hex;
    };
    const Case cases[] = {
        {bytes({0x02, 0x25, 0x3A, 0x31, 0x64, 0x03}), "02 %:1d 03 "},
        {QByteArray("%%"), "%% "},
        {bytes({0x41, 0x25, 0x25, 0x42}), "41 %% 42 "},
        {QByteArray("%4.2:3f%:1d"), "%4.2:3f %:1d "},
        {bytes({0x00, 0xFF, 0x0D}), "00 FF 0D "},
        {QByteArray(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(TrDataFrameToHex(c.frame), QString::fromLatin1(c.hex));
        EXPECT_EQ(TrDataHexToFrame(QString::fromLatin1(c.hex), {}), c.frame);
    }
}

TEST(TrDataFrameHex, TypedTextSkipsWhatIsNoHexAndKeepsBytesMarkedX)
{
    // What was left out is told (blanks aside), so nothing typed vanishes without a word.
    struct Case {
        const char *typed;
        QByteArray previous;
        QByteArray frame;
        const char *skipped;
    };
    const Case cases[] = {
        {"02 41 %:1d 0D", {}, bytes({0x02, 0x41, 0x25, 0x3A, 0x31, 0x64, 0x0D}), ""},
        {"02 41 %:1d 0d", {}, bytes({0x02, 0x41, 0x25, 0x3A, 0x31, 0x64}), "d0"}, // lower case is no hex digit
        {"0a", {}, QByteArray(), "a0"},
        {"ZZ 41", {}, bytes({0x41}), "ZZ"},
        {"XX 01", bytes({0x55, 0x66, 0x77}), bytes({0x55, 0x01}), ""},
        {"XX 01", {}, bytes({0x00, 0x01}), ""},
        {"4X,x2;zz", bytes({0x12, 0x34}), bytes({0x12, 0x34}), ",;zz"}, // half pairs keep the whole byte
        {"41-42", {}, bytes({0x41, 0x42}), "-"},
        {"4%:1d", {}, bytes({0x25, 0x3A, 0x31, 0x64}), "4"}, // a digit a macro cuts off its pair
        {"%%\\t41", {}, bytes({0x25, 0x25, 0x41}), "\\t"},   // an escape is text, not hex
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TrDataHexToFrame(QString::fromLatin1(c.typed), c.previous), c.frame);
        EXPECT_EQ(TrDataHexSkipped(QString::fromLatin1(c.typed)), QString::fromLatin1(c.skipped));
    }
}

TEST(TrDataFrameHex, LongInputIsCutAtTheFrameLimit)
{
    const QString typed = QString::fromLatin1(QByteArray(300 * 3, 'A'));
    const QByteArray frame = TrDataHexToFrame(typed, {});
    EXPECT_EQ(frame.size(), TrDataMaxFrameBytes);
    EXPECT_EQ(frame, QByteArray(TrDataMaxFrameBytes, char(0xAA)));
    // A previous frame longer than the limit is no reason to read past it.
    EXPECT_EQ(TrDataHexToFrame(QStringLiteral("01"), QByteArray(400, 'x')), bytes({0x01}));
}

// ---- text rendering ----

TEST(TrDataFrameText, EscapesShowControlBytesAndReadBack)
{
    struct Case {
        QByteArray frame;
        const char *text;
    };
    const Case cases[] = {
        {QByteArray("LAMP?\r\n"), "LAMP?\\r\\n"},
        {QByteArray("a\"b'c\\"), "a\\\"b\\'c\\\\"},
        {bytes({0x01, 0x1F, 0x08, 0x09, 0x0B, 0x0C}), "\\x01\\x1F\\b\\t\\v\\f"},
        {QByteArray("%:1d%%"), "%:1d%%"},
        {bytes({0xFF}), "\\xFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrDataFrameToText(c.frame), QString::fromLatin1(c.text));
        EXPECT_EQ(TrDataTextToFrame(QString::fromLatin1(c.text)), c.frame);
    }
    // A zero byte reads "_", so that text cannot stand for the frame (the editor locks it).
    EXPECT_EQ(TrDataFrameToText(bytes({0x41, 0x00, 0x42})), QStringLiteral("A_B"));
    // Characters of the code page are stored as its 8-bit bytes.
    ASSERT_TRUE(SetAnsiCodePage(1250));
    EXPECT_EQ(TrDataTextToFrame(QString::fromUtf8("kůň")), bytes({'k', 0xF9, 0xF2}));
    EXPECT_EQ(TrDataFrameToText(bytes({'k', 0xF9, 0xF2})), QString::fromUtf8("kůň"));
    EXPECT_EQ(TrDataTextToFrame(QString(300, QLatin1Char('z'))).size(), TrDataMaxFrameBytes);
}

// ---- sample frames ----

TEST(TrDataFrameTemplates, EntriesHoldHexOfTextAndAreReplacedById)
{
    TTrDataFrameTemplateList list;
    EXPECT_EQ(TrDataAddFrameTemplate(list, 1, QStringLiteral("Hello World!"), QStringLiteral("Hello World!")), 0);
    EXPECT_EQ(list[0].Text, QStringLiteral("Hello World!") + QString(36, QLatin1Char(' ')) +
                                QStringLiteral("#WD:##48656C6C6F20576F726C6421"));
    EXPECT_EQ(TrDataAddFrameTemplate(list, 7, QStringLiteral("B"), QStringLiteral("#0102"), QStringLiteral("#0A0B")),
              1);
    EXPECT_EQ(TrDataAddFrameTemplate(list, 1, QStringLiteral("C"), QStringLiteral("#FF")), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].Text.startsWith(QStringLiteral("C ")));
    EXPECT_TRUE(list[0].Text.endsWith(QStringLiteral("#WD:##FF")));
}

TEST(TrDataFrameTemplates, ApplyWritesHeaderAndDataIntoTheRecord)
{
    TTrDataFrameTemplateList list;
    TrDataAddFrameTemplate(list, 7, QStringLiteral("B"), QStringLiteral("#0102G3"), QStringLiteral("#0A0B"));
    TZRF8CfgRecord rec;
    rec.SetRecType(TrDataRecType::TxMsg, false, 4, 5);
    EXPECT_EQ(TrDataApplyFrameTemplate(list, 7, &rec), 3 + 1 + 3);
    EXPECT_EQ(rec.GetHeaderLen(), 3);
    EXPECT_EQ(rec.GetHeaderData(0, -1), 0x0A);
    EXPECT_EQ(rec.GetHeaderData(1, -1), 0x0B);
    // "G3" is no hex pair and gives 0; nothing else is lost.
    EXPECT_EQ(rec.Bytes(), (std::vector<uint8_t>{7, uint8_t(0x10 | 3), 0x0A, 0x0B, 0x01, 0x02, 0x00}));

    // The sample lists: the empty entry gives an empty enabled message; the receive list holds no
    // sample command frames.
    const TTrDataFrameTemplateList tx = TrDataFrameTemplates(nullptr, true);
    const TTrDataFrameTemplateList rx = TrDataFrameTemplates(nullptr, false);
    EXPECT_EQ(tx.size(), 12u);
    EXPECT_EQ(rx.size(), 3u);
    TZRF8CfgRecord msg;
    msg.SetRecType(TrDataRecType::TxMsg, false, 3, 9);
    EXPECT_EQ(TrDataApplyFrameTemplate(tx, 0, &msg), 2);
    EXPECT_EQ(msg.GetDataLen(), 0);
    EXPECT_EQ(msg.GetHeaderLen(), 1);
    EXPECT_EQ(TrDataApplyFrameTemplate(tx, 10004, &msg), 2 + 7);
    EXPECT_EQ(msg.ReadString(0), QStringLiteral("LAMP?\r\n"));
    EXPECT_EQ(TrDataApplyFrameTemplate(tx, 10007, &msg), 2 + 10);
    EXPECT_EQ(msg.ReadString(0), QStringLiteral("\r*Itim=?#\r"));
    EXPECT_EQ(TrDataApplyFrameTemplate(tx, 10001, &msg), 2 + 6);
    EXPECT_EQ(TrDataFrameToHex(QByteArray(reinterpret_cast<const char *>(msg.Bytes().data()) + 2, 6)),
              QStringLiteral("03 94 00 00 00 97 "));
    EXPECT_EQ(TrDataApplyFrameTemplate(rx, 10001, &msg), -1);
}

TEST(TrDataFrameTemplates, ApplyRefusesWhatIsNoSample)
{
    TTrDataFrameTemplateList list{{1, QStringLiteral("no marker #0102")}, {2, QStringLiteral("x#WD:#0102")}};
    TrDataAddFrameTemplate(list, 3, QStringLiteral("ok"), QStringLiteral("#01"));
    TZRF8CfgRecord rec;
    rec.SetRecType(TrDataRecType::TxMsg, false, 1, 1);
    const std::vector<uint8_t> before = rec.Bytes();
    EXPECT_EQ(TrDataApplyFrameTemplate(list, 1, &rec), -1); // no "#WD:"
    EXPECT_EQ(TrDataApplyFrameTemplate(list, 2, &rec), -1); // no "#" between header and data
    EXPECT_EQ(TrDataApplyFrameTemplate(list, 9, &rec), -1); // no such entry
    EXPECT_EQ(TrDataApplyFrameTemplate(list, 3, nullptr), -1);
    EXPECT_EQ(rec.Bytes(), before);
    // Data beyond 250 hex digits is not taken.
    TrDataAddFrameTemplate(list, 4, QStringLiteral("long"), QLatin1Char('#') + QString(300, QLatin1Char('7')));
    EXPECT_EQ(TrDataApplyFrameTemplate(list, 4, &rec), 2 + 125);
}

} // namespace
