/*
 * Exercises the text form of initialization records: decoding into fields, encoding back, and
 * applying the data to a memory image. A record stands between semicolons as a two-letter type
 * with optional index, state, extra data, size and offset, then its data. DecodeRec fills the rec
 * fields, which EncodeRec, the data text methods and the RecDataTo methods then work from, while
 * InitDataStr holds a whole sequence of records for AddRec and SearchRec. recData and recDataMask
 * run in parallel, and only bits set in the mask count as written. Limits are reported through
 * recError.
 */
#include "model/InitRecord.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> r;
    for (int b : v)
        r.push_back(uint8_t(b));
    return r;
}

} // namespace

TEST(InitRec, DecodesTheDocumentedRecords)
{
    TZRF8InitRec r;
    // The digit after S is a bit number, so S3 gives state 8. The data is a run, .200FF, meaning
    // 0x200 times FF, hence 512 bytes.
    EXPECT_EQ(r.DecodeRec(";DM7S3^1$201=.200FF;"), IRT::DM);
    EXPECT_EQ(r.recIndex, 7);
    EXPECT_EQ(r.recState, 8);
    EXPECT_EQ(r.recExtData, 1);
    EXPECT_EQ(r.recMemSize, 0x201);
    EXPECT_EQ(r.recData, std::vector<uint8_t>(512, 0xFF));
    EXPECT_EQ(r.recDataMask, std::vector<uint8_t>(512, 0xFF));
    EXPECT_EQ(r.recError, 0);
    EXPECT_EQ(r.EncodeRec(0), ";DM7S3^1$201=.200FF;");

    EXPECT_EQ(r.DecodeRec(";OC0S3$2=0180;"), IRT::OC);
    EXPECT_EQ(r.recIndex, 0);
    EXPECT_EQ(r.recMemSize, 2);
    EXPECT_EQ(r.recData, Bytes({0x01, 0x80}));

    // Index by "x", offset by ":", state by "s", lower-case numbers are not numbers.
    EXPECT_EQ(r.DecodeRec(";TRx1FsFFFFE^123456:10=AB;"), IRT::TR);
    EXPECT_EQ(r.recIndex, 0x1F);
    EXPECT_EQ(r.recState, -2);
    EXPECT_EQ(r.recExtData, 0x123456);
    EXPECT_EQ(r.recOffset, 0x10);
    // The size stops at the lower-case f, leaving 1 instead of 0x1F.
    r.DecodeRec(";DM0S3$1f=00;");
    EXPECT_EQ(r.recMemSize, 1);
    // A state digit outside "-", "0"-"7" is no state; a type alone has no index.
    r.DecodeRec(";DM1S8$43=..4000;");
    EXPECT_EQ(r.recIndex, 1);
    EXPECT_EQ(r.recState, -1);
    EXPECT_EQ(r.recData.size(), 0x40u);
    r.DecodeRec(";CM=;");
    EXPECT_EQ(r.recIndex, -1);
    // Not records: too short, no leading or closing separator, fewer than two characters.
    for (const char *bad : {"", ";;", ";C;", "CM1=;", ";CM1=", ";;CM1=;"}) {
        EXPECT_EQ(r.DecodeRec(QString::fromLatin1(bad)), 0) << bad;
        EXPECT_EQ(r.recIndex, -1);
    }
}

TEST(InitRec, EncodesIndexesStatesAndNumbers)
{
    TZRF8InitRec r;
    r.SetRec(IRT::CM, 1, -1, 0, -1, 0, QString(), -1);
    EXPECT_EQ(r.InitDataStr, ";CM1=;");
    struct Case {
        int32_t index, state;
        uint16_t type;
        const char *text;
    };
    // An index from 0 to 15 takes one digit, others need x, and -1 is left out. A state with a
    // single bit may use the short S form, as 128 does with S7, and 0 is S-; 3 has two bits and
    // goes out as a number, as does 8 for the SC type.
    const Case cases[] = {
        {16, -1, IRT::DM, ";DMx10=;"}, {-1, -1, IRT::DM, ";DM=;"},       {-2, -1, IRT::DM, ";DMxFFFFE=;"},
        {15, 0, IRT::DM, ";DMFS-=;"},  {0, 128, IRT::OC, ";OC0S7=;"},    {0, 3, IRT::OC, ";OC0s03=;"},
        {0, 8, IRT::SC, ";SC0s08=;"},  {0, -5, IRT::OS, ";OS0sFFFFB=;"},
    };
    for (const Case &c : cases) {
        r.SetRec(c.type, c.index, c.state, 0, -1, 0, QString(), 0);
        const QString text = r.EncodeRec(0);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        TZRF8InitRec back;
        back.DecodeRec(text);
        EXPECT_EQ(back.recIndex, c.index) << c.text;
        EXPECT_EQ(back.recState, c.state) << c.text;
    }

    // Signed numbers come back through the decoder's sign rule.
    struct Num {
        int32_t v;
        const char *hex;
    };
    // The reader takes a number of five or more digits with its top bit set as negative. A
    // positive one that would look so gets a leading zero (0x80000 becomes 080000), while FFFF has
    // only four digits and needs none. Negative numbers are cut to the shortest form that still
    // reads as negative, so -0x80001 is F7FFFF.
    const Num nums[] = {
        {0, "0"},
        {0xFFFF, "FFFF"},
        {0x7FFFF, "7FFFF"},
        {0x80000, "080000"},
        {0xFFFFF, "0FFFFF"},
        {0x800000, "0800000"},
        {0x8000000, "08000000"},
        {0x10000000, "10000000"},
        {0x7FFFFFFF, "7FFFFFFF"},
        {-1, "FFFFF"},
        {-0x80000, "80000"},
        {-0x80001, "F7FFFF"},
        {-0x800001, "F7FFFFF"},
        {-0x8000001, "F7FFFFFF"},
        {INT32_MIN, "80000000"},
    };
    for (const Num &n : nums) {
        EXPECT_EQ(TZRF8InitRec::IntToHEX8Str(n.v, 1), QString::fromLatin1(n.hex));
        r.SetRec(IRT::CP, 0, n.v, 0, -1, 0, QString(), 0);
        TZRF8InitRec back;
        back.DecodeRec(r.EncodeRec(0));
        EXPECT_EQ(back.recState, n.v) << n.hex;
    }
    // The second argument is the least number of digits.
    EXPECT_EQ(TZRF8InitRec::IntToHEX8Str(5, 2), "05");
}

TEST(InitRec, DataTextUnitsMasksAndRuns)
{
    TZRF8InitRec r;
    struct Case {
        std::vector<uint8_t> data, mask;
        const char *text;
    };
    // After "=", each x is a half byte that is not written, so masks FF 00 0F F0 give 12xxx55x.
    // Masks that don't split into half bytes, such as 3C, need "~", where each unit is mask then
    // data. Two dots start a run with a two-digit count, one dot a three-digit count: 5000 bytes
    // are 0xF00 plus 0x488. Two equal units are written out, as a run would not be shorter.
    const Case cases[] = {
        {Bytes({0xFF, 0xFF}), Bytes({0xFF, 0xFF}), "=FFFF"},
        {std::vector<uint8_t>(4, 0xFF), std::vector<uint8_t>(4, 0xFF), "=..04FF"},
        {std::vector<uint8_t>(300, 0), std::vector<uint8_t>(300, 0xFF), "=.12C00"},
        {std::vector<uint8_t>(5000, 0x11), std::vector<uint8_t>(5000, 0xFF), "=.F0011.48811"},
        // Both sides of the counts' bounds: two hex digits up to 255, three from 256; a run
        // longer than 4095 goes in pieces of 3840, and 4096 leaves a piece of exactly 256.
        {std::vector<uint8_t>(255, 0x11), std::vector<uint8_t>(255, 0xFF), "=..FF11"},
        {std::vector<uint8_t>(256, 0x11), std::vector<uint8_t>(256, 0xFF), "=.10011"},
        {std::vector<uint8_t>(4095, 0x11), std::vector<uint8_t>(4095, 0xFF), "=.FFF11"},
        {std::vector<uint8_t>(4096, 0x11), std::vector<uint8_t>(4096, 0xFF), "=.F0011.10011"},
        {std::vector<uint8_t>(256, 7), std::vector<uint8_t>(256, 0x3C), "~.1003C07"},
        {Bytes({0x12, 0x00, 0x05, 0x50}), Bytes({0xFF, 0x00, 0x0F, 0xF0}), "=12xxx55x"},
        {Bytes({0x12, 0x34}), Bytes({0xFF, 0x3C}), "~FF123C34"},
        {Bytes({7, 7, 7}), Bytes({0x3C, 0x3C, 0x3C}), "~..033C07"},
        {Bytes({7, 7}), Bytes({0x3C, 0x3C}), "~3C073C07"},
        {{}, {}, "="},
    };
    for (const Case &c : cases) {
        r.ClearRec();
        r.recData = c.data;
        r.recDataMask = c.mask;
        const QString written = r.GetRecDataStr(5);
        EXPECT_EQ(written, QString::fromLatin1(c.text));
        // What was written reads back as the same bytes.
        TZRF8InitRec back;
        back.SetRecDataByStr(written, true);
        EXPECT_EQ(back.recDataMask, c.mask) << c.text;
        // Bytes under a cleared mask are not kept; the bits that are written are.
        for (size_t i = 0; i < c.data.size() && i < back.recData.size(); ++i)
            EXPECT_EQ(back.recData[i] & c.mask[i], c.data[i] & c.mask[i]) << c.text << " " << i;
    }
    r.ClearRec();
    r.recData = Bytes({1, 2});
    r.recDataMask = Bytes({0xFF, 0xFF});
    EXPECT_EQ(r.GetRecDataStr(0), "0102");
    // Mode 3 writes the masks even where they are all FF; mode 0 writes bare digits without a
    // leading sign.
    EXPECT_EQ(r.GetRecDataStr(3), "~FF01FF02");
    EXPECT_EQ(r.GetRecDataMaskMode(), 0);

    // Reading: either case, bad units repeat the one before, a lone character is dropped.
    struct Parse {
        const char *text;
        std::vector<uint8_t> data, mask;
    };
    // A bad unit with none before it becomes a byte with mask 0. A run with count 0 adds nothing,
    // so ..00FF01 leaves only the 01. Text without a leading sign reads as if it began with "=".
    const Parse parses[] = {
        {"=ab", Bytes({0xAB}), Bytes({0xFF})},
        {"=zz12", Bytes({0, 0x12}), Bytes({0, 0xFF})},
        {"=12zz", Bytes({0x12, 0x12}), Bytes({0xFF, 0xFF})},
        {"=123", Bytes({0x12}), Bytes({0xFF})},
        {"=..00FF01", Bytes({0x01}), Bytes({0xFF})},
        {"0102", Bytes({1, 2}), Bytes({0xFF, 0xFF})},
        {"~0F05F0A0", Bytes({0x05, 0xA0}), Bytes({0x0F, 0xF0})},
    };
    for (const Parse &p : parses) {
        TZRF8InitRec x;
        x.SetRecDataByStr(QString::fromLatin1(p.text), true);
        EXPECT_EQ(x.recData, p.data) << p.text;
        EXPECT_EQ(x.recDataMask, p.mask) << p.text;
    }
}

TEST(InitRec, MasksOffsetsAndApplyingToMemory)
{
    TZRF8InitRec r;
    r.SetRecDataByStr("=1234xx56", true);
    // Data bits under the new mask are cleared as well: 34 under 0F becomes 04. The fourth byte
    // lies past the given masks and keeps its own.
    r.SetRecDataMaskByStr("FF0F00", true);
    EXPECT_EQ(r.recData, Bytes({0x12, 0x04, 0x00, 0x56})); // only the first three masks given
    EXPECT_EQ(r.recDataMask, Bytes({0xFF, 0x0F, 0x00, 0xFF}));
    EXPECT_EQ(r.GetRecDataMaskMode(), 1);
    // These offsets are the given base plus the index of the first or last byte with a non-zero
    // mask, so byte 3 gives 13.
    EXPECT_EQ(r.GetRecDataFirstWrOffset(10), 10);
    EXPECT_EQ(r.GetRecDataLastWrOffset(10), 13);
    r.recDataMask[3] = 0;
    // Here -1 is not added as a base: the last written byte is index 1, and 1 is what comes back.
    EXPECT_EQ(r.GetRecDataLastWrOffset(-1), 1);
    // With every mask cleared there is no last written byte, which a negative result tells.
    r.recDataMask.assign(4, 0);
    EXPECT_LT(r.GetRecDataLastWrOffset(-1), 0);

    // Writing past the end grows the data from 4 to 7 bytes, and the bytes in between get mask 0
    // so that they are not written. Index -1 appends, here at 7.
    EXPECT_EQ(r.SetRecDataByte(6, 0x77, 0xFF), 6);
    EXPECT_EQ(r.recData.size(), 7u);
    EXPECT_EQ(r.recDataMask[5], 0);
    EXPECT_EQ(r.SetRecDataByte(-1, 0x88, 0xFF), 7);
    EXPECT_EQ(r.SetRecDataByte(-3, 0x88, 0xFF), -3);
    r.ClearRec();
    r.SetRecDataTxRecID(0x2A0B0C);
    EXPECT_EQ(r.recData, Bytes({0x2A, 0x0B, 0x0C}));

    // Size resizes ("DM": without the segment code), no size grows to the last written byte.
    std::vector<uint8_t> mem(4, 0xAA);
    // The low three bits of a DM size are the segment code, so 0x13 gives 0x10 bytes. The unit x5
    // replaces only the low half of AA, giving A5.
    r.DecodeRec(";DM0S3$13:2=x5FF;");
    EXPECT_EQ(r.RecDataToDynamicMem(mem, true), 2);
    EXPECT_EQ(mem.size(), 0x10u);
    EXPECT_EQ(mem[2], 0xA5);
    EXPECT_EQ(mem[3], 0xFF);
    mem.assign(2, 0);
    // The growth stops at the 02 in offset 4, because the unwritten xx needs no room: five bytes,
    // not six. With false the image keeps its two bytes and the data falls outside.
    r.DecodeRec(";OC1:3=0102xx;");
    r.RecDataToDynamicMem(mem, true);
    EXPECT_EQ(mem, Bytes({0, 0, 0, 1, 2}));
    mem.assign(2, 0);
    r.RecDataToDynamicMem(mem, false);
    EXPECT_EQ(mem, Bytes({0, 0}));
    uint8_t buf[4] = {9, 9, 9, 9};
    // Only offset 3 fits into the four bytes; the second data byte is dropped.
    r.RecDataToStaticMem(buf, 4);
    EXPECT_EQ(buf[3], 1);
    EXPECT_EQ(buf[2], 9);
}

TEST(InitRec, SizesAndOffsetsBeyondTheLargestMemoryAreRefused)
{
    TZRF8InitRec r;
    struct Case {
        const char *text;
        int32_t error;
    };
    // The largest memory is 0xFFF8 bytes. A DM size of FFFF passes since its low three bits are
    // not size, while the same excess in an OC size is refused. For data the last written byte
    // counts: offset FFF7 is the last that fits.
    const Case cases[] = {
        {";DM0S3$FFFF=00;", 0}, // 0xFFF8 with segment code 7
        {";DM0S3$10000=00;", InitRecError::SizeTooBig},
        {";DM0S3$7FFFFFFF=00;", InitRecError::SizeTooBig},
        {";OC0S3$FFF9=00;", InitRecError::SizeTooBig},
        {";OC0S3$FFF8=00;", 0},
        {";DM0:FFF0=.10000;", InitRecError::DataTooLong},
        {";DM0:FFF7=00;", 0},
        {";DM0:FFF8=00;", InitRecError::DataTooLong},
        {";DM0:FFF8=xx;", 0}, // nothing written there
    };
    for (const Case &c : cases) {
        r.DecodeRec(QString::fromLatin1(c.text));
        EXPECT_EQ(r.recError, c.error) << c.text;
    }
    // A text that asks for more data than any memory holds stops growing at once.
    const QString huge = "=" + QString(".FFF00").repeated(1000);
    r.ClearRec();
    r.SetRecDataByStr(huge, true);
    EXPECT_EQ(r.recError, InitRecError::DataTooLong);
    EXPECT_LE(r.recData.size(), size_t(InitRecMaxMemSize) + 8);
    // Applying never grows an image beyond the largest memory.
    std::vector<uint8_t> mem;
    // The image is capped even though the caller goes on without looking at recError.
    r.DecodeRec(";DM0$7FFFFFF8=00;");
    r.RecDataToDynamicMem(mem, true);
    EXPECT_EQ(mem.size(), size_t(InitRecMaxMemSize));
}

TEST(InitRec, TextOfRecords)
{
    TZRF8InitRec r;
    // The last argument chooses the effect: 1 appends, 0 leaves the text alone, -1 replaces it.
    // Missing outer separators are added, and neighbouring records share one semicolon.
    r.AddRec("CM1=", 1);
    EXPECT_EQ(r.InitDataStr, ";CM1=;");
    r.AddRec(";IN1=;", 1);
    r.AddRec("ON2=", 0);
    EXPECT_EQ(r.InitDataStr, ";CM1=;IN1=;");
    r.InitDataStr = ";A=";
    r.AddRec(";B=;", 1);
    EXPECT_EQ(r.InitDataStr, ";A=;B=;");
    r.AddRec("C=", -1);
    EXPECT_EQ(r.InitDataStr, ";C=;");

    // Text before the first and after the last semicolon belongs to no record. The empty record
    // between two semicolons does count, so ON2 has index 3.
    r.InitDataStr = "junk;CM1=;IN1=;;ON2=;tail";
    QString t;
    EXPECT_EQ(r.RecCount(), 4);
    EXPECT_TRUE(r.SearchRec(0, true, t));
    EXPECT_EQ(t, ";CM1=;");
    EXPECT_EQ(r.recType, IRT::CM);
    // The position is that of the record's opening semicolon, which also closes CM1.
    EXPECT_EQ(r.RecPos(1), 9);
    EXPECT_TRUE(r.SearchRec(2, true, t));
    EXPECT_EQ(t, ";;");
    EXPECT_EQ(r.recType, 0);
    EXPECT_TRUE(r.SearchRec(3, false, t));
    EXPECT_EQ(t, ";ON2=;");
    // The 5 makes it visible that a failed search resets the fields instead of keeping old ones.
    r.recIndex = 5;
    EXPECT_FALSE(r.SearchRec(4, true, t));
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(r.recIndex, -1);

    // The list starts longer than the result, so stale entries left at its end would show.
    QStringList items{"old0", "old1", "old2", "old3", "old4", "old5"};
    TZRF8InitRec::ExpandDataStrToStrings(";CM1=;IN1=;;ON2=;", items);
    EXPECT_EQ(items, QStringList({";CM1=;", ";IN1=;", ";;", ";ON2=;"}));
    TZRF8InitRec::ExpandDataStrToStrings(";A=;B=;", items);
    EXPECT_EQ(items, QStringList({";A=;", ";B=;"}));

    EXPECT_EQ(TZRF8InitRec::RecTypeToStr(IRT::DM), "DM");
    // A type needs two printable characters: here one byte is zero, and in the next call it is
    // 0x80.
    EXPECT_EQ(TZRF8InitRec::RecTypeToStr(0x0044), "");
    EXPECT_EQ(TZRF8InitRec::RecTypeToStr(0x8044), "");
    EXPECT_EQ(TZRF8InitRec::StrToRecType(";OC0=;", 1), IRT::OC);

    const QString text = QString::fromUtf8("Žluťoučký kůň");
    const QString hex = TZRF8InitRec::StringToUTF8HEX(text, 0);
    EXPECT_TRUE(hex.startsWith("C5BD6C75C5A5"));
    EXPECT_EQ(TZRF8InitRec::UTF8HEXToString(hex, 0), text);
    // The output is capped at 2000 digits, or 1000 bytes, where the full text would need 2400.
    EXPECT_EQ(TZRF8InitRec::StringToUTF8HEX(QString(1200, QLatin1Char('a')), 0).size(), 2000);
    EXPECT_EQ(TZRF8InitRec::StringToUTF8HEX("abc", 1), "6263");
    // A zero byte or a pair that is not hex becomes a question mark. The start index counts pairs,
    // so 1 skips the 41.
    EXPECT_EQ(TZRF8InitRec::UTF8HEXToString("41004243", 0), "A?BC");
    EXPECT_EQ(TZRF8InitRec::UTF8HEXToString("41zz4243", 1), "?BC");
}
