// Dynamic configuration records: the chain in the configuration memory read and written byte for
// byte, corrupt and overlong chains ended where they stop making sense, and the list operations
// the record editors rely on.
#include "devconfig/CfgRecord.h"
#include "model/Element.h"
#include "tests/unit/model_test_util.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The random word of the framing records, fixed for the test's lifetime.
class FixedRandom {
public:
    explicit FixedRandom(uint16_t r)
    {
        SetCfgRecRandom([r] { return r; });
    }
    ~FixedRandom() { SetCfgRecRandom(nullptr); }
};

// An element whose configuration memory holds these bytes as a record memory.
void SetCfgMem(TZRF8Element &e, const char *hex, int32_t length = -1)
{
    e.MemConfig = MemFromHex(hex, MemAlloc::ChainFirst, length);
    e.MemConfig.MemType = MemID::Config;
    e.MemConfig.State = MemState::Read;
}

std::vector<int32_t> Addresses(const TZRF8CfgRecList &l)
{
    std::vector<int32_t> v;
    for (const TZRF8CfgRecord *r = l.First(); r; r = r->Dalsi())
        v.push_back(r->MemAddr);
    return v;
}

// A chain of every record type in the order the writer produces, R = 0x1234, E = 0x2B, in a
// 64-byte memory: type 0; the address record; two of type 1 (the first with two header data
// bytes); a disabled type 2; type 3 with one header data byte; types 4, 5 and 6; the end record.
const char *const kEveryType = "05 01 D1 D2 D3"
                               "06 73 2B 00 34 12"
                               "07 13 A1 A2 B1 B2 B3"
                               "02 11"
                               "04 A1 C1 C2"
                               "05 32 F0 E1 E2"
                               "03 41 44"
                               "04 51 25 26"
                               "03 61 66"
                               "04 71 34 12"
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

} // namespace

TEST(CfgRecordChain, EveryRecordTypeDecodesAndReEncodesByteForByte)
{
    FixedRandom r(0x1234);
    TZRF8Element e;
    SetCfgMem(e, kEveryType);
    ASSERT_EQ(e.MemConfig.Mem.size(), 64u);
    const TBytes original = e.MemConfig.Mem;

    TZRF8CfgRecList list;
    ASSERT_EQ(TZRF8CfgRecList::DeCodeCfgMem(list, &e, 0), 10);
    struct Want {
        int type, index, headerLen, dataLen;
        bool disabled;
        int addr;
    };
    const Want want[] = {{0, 1, 1, 3, false, 0},  {7, 1, 3, 2, false, 5},  {1, 1, 3, 3, false, 11},
                         {1, 2, 1, 0, false, 18}, {2, 1, 1, 2, true, 20},  {3, 1, 2, 2, false, 24},
                         {4, 1, 1, 1, false, 29}, {5, 1, 1, 2, false, 32}, {6, 1, 1, 1, false, 36},
                         {7, 2, 1, 2, false, 39}};
    const TZRF8CfgRecord *rec = list.First();
    for (const Want &w : want) {
        ASSERT_NE(rec, nullptr);
        SCOPED_TRACE(w.addr);
        EXPECT_EQ(rec->GetRecType(), w.type);
        EXPECT_EQ(rec->Index, w.index);
        EXPECT_EQ(rec->GetHeaderLen(), w.headerLen);
        EXPECT_EQ(rec->GetDataLen(), w.dataLen);
        EXPECT_EQ(int(rec->iData.size()), w.dataLen);
        EXPECT_EQ(rec->IsDisabled(), w.disabled);
        EXPECT_EQ(rec->MemAddr, w.addr);
        EXPECT_EQ(rec->Parent, &e);
        rec = rec->Dalsi();
    }
    EXPECT_EQ(list.First()->Dalsi()->Dalsi()->iHeaderData, (std::vector<uint8_t>{0xA1, 0xA2}));
    EXPECT_EQ(TZRF8CfgRecList::GetRecOfIndex(list, 3, 1)->GetHeaderData(0, -1), 0xF0);

    e.MemConfig.State = MemState::Read;
    EXPECT_EQ(TZRF8CfgRecList::EnCodeCfgMem(list, &e, 0), 0x2B);
    EXPECT_EQ(e.MemConfig.Mem, original);
    EXPECT_EQ(e.MemConfig.State, MemState::Changed);
}

TEST(CfgRecordChain, WritingPutsTypeZeroFirstAndRenewsTheFramingRecords)
{
    TZRF8Element e;
    // Type 1, then a disabled type 0, behind old framing records with R = 0x5555.
    SetCfgMem(e, "06 73 11 00 55 55 03 11 AA 03 81 BB 04 71 55 55 00 00 00 00 00 00 00 00");
    TZRF8CfgRecList list;
    ASSERT_EQ(TZRF8CfgRecList::DeCodeCfgMem(list, &e, 0), 4);
    FixedRandom r(0xBEEF);
    EXPECT_EQ(TZRF8CfgRecList::EnCodeCfgMem(list, &e, 0), 16);
    EXPECT_EQ(e.MemConfig.Mem, HexBytes("03 81 BB 06 73 10 00 EF BE 03 11 AA 04 71 EF BE 00 00 00 00 00 00 00 00"));
}

TEST(CfgRecordChain, EmptyListGivesTheFramingRecordsAndZeros)
{
    FixedRandom r(0x0102);
    TZRF8Element e;
    SetCfgMem(e, "11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 10");
    TZRF8CfgRecList list;
    EXPECT_EQ(TZRF8CfgRecList::EnCodeCfgMem(list, &e, 0), 10);
    EXPECT_EQ(e.MemConfig.Mem, HexBytes("06 73 0A 00 02 01 04 71 02 01 00 00 00 00 00 00"));
}

// The reader stops where the chain ends or stops making sense; what it read before is kept.
TEST(CfgRecordChain, ReadingEndsAtTheEndMarkAtTheMemoryEndAndAtCorruptRecords)
{
    struct Case {
        const char *name;
        const char *hex;
        int32_t length; // -1: the array's size
        int32_t base;
        std::vector<int32_t> addresses;
    };
    const Case cases[] = {
        {"first byte 0", "00 03 01 AA 00 00", -1, 0, {}},
        {"first byte FF", "FF 03 01 AA 00 00", -1, 0, {}},
        {"end mark after a record", "03 01 AA FF 03 01 BB 00", -1, 0, {0}},
        {"last record ends exactly at the memory end", "03 01 AA 03 01 BB", -1, 0, {0}},
        {"record runs past the memory", "03 01 AA 09 01 00 00 00", -1, 0, {0}},
        {"header longer than its record",
         "03 01 AA 03 0F BB 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         -1,
         0,
         {0}},
        {"header length 0", "03 01 AA 03 00 BB 00 00", -1, 0, {0}},
        {"length 1 carries nothing", "01 03 01 AA 00", -1, 0, {1}},
        {"from a base address", "FF FF 03 01 AA 00", -1, 2, {2}},
        {"base beyond the memory", "03 01 AA 00", -1, 100, {}},
        {"the length bounds the array", "03 01 AA 03 01 BB 00 00 00 00", 6, 0, {0}},
        {"an array shorter than the length", "03 01 AA 03 01 BB", 64, 0, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZRF8Element e;
        SetCfgMem(e, c.hex, c.length);
        TZRF8CfgRecList list;
        EXPECT_EQ(TZRF8CfgRecList::DeCodeCfgMem(list, &e, c.base), int32_t(c.addresses.size()));
        EXPECT_EQ(Addresses(list), c.addresses);
    }
}

// The writer needs the records, 10 framing bytes and one byte to spare; otherwise it refuses
// and leaves the memory and its state as they were.
TEST(CfgRecordChain, WriterRefusesRecordsThatDoNotFit)
{
    struct Case {
        int32_t memLen;
        int32_t dataLen; // of one record of header length 1; -1: no record
        int32_t result;
    };
    const Case cases[] = {{16, -1, 10}, {11, -1, 10}, {10, -1, -1}, {20, 7, 19}, {20, 8, -1}, {300, 252, 264}};
    // (252 data bytes after a header byte: the longest record, length byte 254.)
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.memLen << "/" << c.dataLen);
        TZRF8Element e;
        e.MemConfig.Mem.assign(size_t(c.memLen), 0xEE);
        e.MemConfig.Length = c.memLen;
        e.MemConfig.DataAllocType = 256;
        e.MemConfig.State = MemState::Read;
        TZRF8CfgRecList list;
        if (c.dataLen >= 0)
            TZRF8CfgRecList::AddRec(list, 1, 10)->SetDataLen(c.dataLen);
        EXPECT_EQ(TZRF8CfgRecList::EnCodeCfgMem(list, &e, 0), c.result);
        if (c.result < 0) {
            EXPECT_EQ(e.MemConfig.Mem, TBytes(size_t(c.memLen), 0xEE));
            EXPECT_EQ(e.MemConfig.State, MemState::Read);
        } else {
            EXPECT_EQ(e.MemConfig.Mem[size_t(c.result - 4)], 0x04);
            EXPECT_EQ(e.MemConfig.Mem[size_t(c.result)], 0x00);
        }
    }
}

// Any list of records of types 0-6 comes back from the memory whole: every record, its header
// data and data, its disabled bit, in the order of its type; records of the longest length too
// (a length byte of 0xFF would read as the end of the chain and lose them and all after them).
TEST(CfgRecordChain, RoundTripLosesNoRecord)
{
    std::mt19937 rng(20261214);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TZRF8CfgRecList list;
        const int n = int(rng() % 12);
        for (int i = 0; i < n; ++i) {
            TZRF8CfgRecord *r = TZRF8CfgRecList::AddRec(list, int32_t(rng() % 7), 100);
            const int32_t data = rng() % 5 == 0 ? 400 : int32_t(rng() % 40); // 400: as long as a record gets
            r->SetRecType(r->GetRecType(), rng() % 4 == 0, 1 + int32_t(rng() % 15), data);
            for (auto &b : r->iHeaderData)
                b = uint8_t(rng());
            for (auto &b : r->iData)
                b = uint8_t(rng());
        }
        TZRF8Element e;
        e.MemConfig.Mem.assign(4096, 0);
        e.MemConfig.Length = 4096;
        ASSERT_GT(TZRF8CfgRecList::EnCodeCfgMem(list, &e, 0), 0);
        TZRF8CfgRecList back;
        ASSERT_EQ(TZRF8CfgRecList::DeCodeCfgMem(back, &e, 0), n + 2);
        for (int type = 0; type < 7; ++type)
            for (int k = 1;; ++k) {
                const TZRF8CfgRecord *a = TZRF8CfgRecList::GetRecOfIndex(list, type, k);
                const TZRF8CfgRecord *b = TZRF8CfgRecList::GetRecOfIndex(back, type, k);
                ASSERT_EQ(a == nullptr, b == nullptr) << type << "/" << k;
                if (!a)
                    break;
                EXPECT_EQ(a->Bytes(), b->Bytes());
                EXPECT_EQ(b->Index, k);
            }
    }
}

TEST(CfgRecordChain, SearchReadsStraightFromTheMemory)
{
    TZRF8Element e;
    SetCfgMem(e, kEveryType);
    const TZRF8CfgRecList one = TZRF8CfgRecList::SearchCfgRec(&e, 0, 1, 2);
    ASSERT_NE(one.First(), nullptr);
    EXPECT_EQ(one.Count(), 1);
    EXPECT_EQ(one.First()->MemAddr, 18);
    EXPECT_EQ(one.First()->Index, 2);
    EXPECT_TRUE(TZRF8CfgRecList::SearchCfgRec(&e, 0, 1, 3).IsEmpty());
    EXPECT_EQ(TZRF8CfgRecList::SearchCfgRecAndReadByte(&e, 0, 1, 1, 2, -7), 0xB3);
    EXPECT_EQ(TZRF8CfgRecList::SearchCfgRecAndReadByte(&e, 0, 1, 1, 3, -7), -7);
    EXPECT_EQ(TZRF8CfgRecList::SearchCfgRecAndReadHeaderByte(&e, 0, 1, 1, 1, -7), 0xA2);
    EXPECT_EQ(TZRF8CfgRecList::SearchCfgRecAndReadHeaderByte(&e, 0, 6, 1, 0, -7), -7);
}

// ---------------------------------------------------------------------------------------
// List operations

TEST(CfgRecordList, AddDeleteAndNumbering)
{
    TZRF8CfgRecList list;
    // Index 3 of a type without records: two disabled records on the way, the third enabled.
    TZRF8CfgRecord *third = TZRF8CfgRecList::AddRecIndex(list, 2, 3, 100);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.First()->IsDisabled());
    EXPECT_TRUE(list.First()->Dalsi()->IsDisabled());
    EXPECT_FALSE(third->IsDisabled());
    EXPECT_EQ(third->Index, 3);
    EXPECT_EQ(third->iRecLen, 2);
    EXPECT_EQ(TZRF8CfgRecList::AddRecIndex(list, 2, 2, 100), list.First()->Dalsi()); // exists
    EXPECT_EQ(TZRF8CfgRecList::AddRecIndex(list, 2, 5, 4), nullptr);
    EXPECT_EQ(TZRF8CfgRecList::AddRec(list, 2, 3), nullptr); // a fourth would exceed 3
    EXPECT_EQ(list.Count(), 3);

    // Deleting the first renumbers the others 1 and 2; the pointer is cleared.
    TZRF8CfgRecord *first = list.First();
    TZRF8CfgRecList::DeleteRec(list, first);
    EXPECT_EQ(first, nullptr);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.First()->Index, 1);
    EXPECT_EQ(list.First()->Dalsi()->Index, 2);
    EXPECT_EQ(list.First()->GetNextSameTypeRec(), third);

    // Analyse: 10 for an empty list; records of type 4 are not counted.
    TZRF8Element e;
    e.MemConfig.Mem.assign(64, 0);
    e.MemConfig.Length = 64;
    TZRF8CfgRecList empty;
    EXPECT_EQ(TZRF8CfgRecList::Analyse(empty, &e, 0, 1), 10);
    TZRF8CfgRecList::AddRec(empty, 4, 10)->SetDataLen(5);
    EXPECT_EQ(TZRF8CfgRecList::Analyse(empty, &e, 0, 1), 10);
    EXPECT_EQ(TZRF8CfgRecList::Analyse(list, &e, 0, 1), 14);
    EXPECT_EQ(TZRF8CfgRecList::Analyse(list, &e, 0, 0), 50);
    EXPECT_EQ(TZRF8CfgRecList::Analyse(list, &e, 0, 12), 2);
    EXPECT_EQ(TZRF8CfgRecList::Analyse(list, &e, 0, 22), 4);
    EXPECT_EQ(TZRF8CfgRecList::Analyse(list, &e, 8, 2), 56);
    EXPECT_EQ(TZRF8CfgRecList::Analyse(list, &e, 0, 5), -1);
    EXPECT_EQ(TZRF8CfgRecList::Analyse(list, nullptr, 0, 1), -1);
}

TEST(CfgRecordList, TryAddRecChecksTheSpaceLeft)
{
    TZRF8CfgRecList list;
    // Type 3, index 1, whole length 20 (no header length): header length 1, 18 data bytes. A
    // 41-byte memory takes 30 bytes of records beside the framing and the byte to spare.
    TZRF8CfgRecord *r = TZRF8CfgRecList::TryAddRec(list, 0x00140103, 41);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iRecLen, 20);
    EXPECT_EQ(r->GetHeaderLen(), 1);
    EXPECT_EQ(r->GetDataLen(), 18);
    EXPECT_EQ(TZRF8CfgRecList::GetUnusedBytes(list, 41), 21);
    EXPECT_EQ(TZRF8CfgRecList::GetWritableBytes(list, 41), 10);
    // Header length 3 and 6 data bytes: length 10, exactly what is left.
    r = TZRF8CfgRecList::TryAddRec(list, 0x03060203, 41);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iRecLen, 10);
    EXPECT_EQ(r->iHeaderData.size(), 2u);
    EXPECT_EQ(TZRF8CfgRecList::TryAddRec(list, 0x00030303, 41), nullptr);
    EXPECT_EQ(list.Count(), 2);
    // A record already there is rewritten in its new shape: only the growth counts.
    r = TZRF8CfgRecList::TryAddRec(list, 0x00140103, 41);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iRecLen, 20);
    EXPECT_EQ(TZRF8CfgRecList::TryAddRec(list, 0x00150103, 41), nullptr) << "one byte more does not fit";
}

// What TryAddRec offers, the encoder writes; one byte more is refused by both. A 64-byte memory
// holding only the two framing records (10 bytes) keeps 53 bytes for records: the byte at its end
// stays free, and a record of a later index brings disabled two-byte fillers for those below it.
TEST(CfgRecordList, TryAddRecOffersOnlyWhatTheEncoderWrites)
{
    FixedRandom fixed(0x1234);
    struct Case {
        const char *what;
        uint32_t typeIndexSize;
        bool fits;
    } cases[] = {
        {"a 53-byte record", 0x00350101, true},
        {"a 54-byte record", 0x00360101, false},
        {"header length 3, 49 data bytes", 0x03310101, true},
        {"header length 3, 50 data bytes", 0x03320101, false},
        {"a 49-byte record of index 3 (two fillers)", 0x00310301, true},
        {"a 50-byte record of index 3 (two fillers)", 0x00320301, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TZRF8Element e;
        SetCfgMem(e, "", 64);
        e.MemConfig.Mem.assign(64, 0);
        TZRF8CfgRecList list;
        ASSERT_EQ(TZRF8CfgRecList::EnCodeMem(list, e.MemConfig, 0), 10);
        TZRF8CfgRecList::DeCodeMem(list, e.MemConfig, 0);
        ASSERT_EQ(list.Count(), 2) << "the framing records";
        TZRF8CfgRecord *r = TZRF8CfgRecList::TryAddRec(list, c.typeIndexSize, 64);
        EXPECT_EQ(r != nullptr, c.fits);
        if (!r) {
            EXPECT_EQ(list.Count(), 2) << "nothing added when refused";
            // What the check refused the encoder would have refused: the same record forced in.
            TZRF8CfgRecord *forced = TZRF8CfgRecList::AddRecIndex(list, 1, (c.typeIndexSize >> 8) & 0xFF, 100);
            ASSERT_NE(forced, nullptr);
            const int32_t h = int32_t(c.typeIndexSize >> 24), size = int32_t((c.typeIndexSize >> 16) & 0xFF);
            forced->SetRecType(1, false, h ? h : 1, h ? size : size - 2);
        }
        EXPECT_EQ(TZRF8CfgRecList::EnCodeMem(list, e.MemConfig, 0) > 0, c.fits);
    }
}

// A record's length is one byte: setters never let it disagree with what the record holds.
TEST(CfgRecordList, RecordLengthStaysConsistent)
{
    TZRF8CfgRecord r;
    EXPECT_TRUE(r.IsDisabled());
    r.SetRecType(5, false, 3, 4);
    EXPECT_EQ(r.iHeader, 0x53);
    EXPECT_EQ(r.iRecLen, 8);
    r.SetHeaderLen(20); // limited to 15
    EXPECT_EQ(r.GetHeaderLen(), 15);
    EXPECT_EQ(r.iRecLen, 20);
    EXPECT_EQ(r.GetRecType(), 5);
    r.SetHeaderLen(0);
    EXPECT_EQ(r.iRecLen, 1);
    EXPECT_TRUE(r.IsDisabled());
    r.SetRecType(1, false, 1, 0);
    const std::vector<uint8_t> big(400, 0x5A);
    r.WriteData(big.data(), 400);
    EXPECT_EQ(r.iRecLen, 254); // 0xFF would read as free memory
    EXPECT_EQ(r.Bytes().size(), 254u);
    r.WriteString(QByteArray(300, 'x'), 10);
    EXPECT_EQ(r.iRecLen, 254);
    r.SetDataLen(1000);
    EXPECT_EQ(r.iRecLen, 254);
    r.SetRecDisable(1);
    EXPECT_TRUE(r.IsDisabled());
    r.SetRecDisable(2);
    EXPECT_FALSE(r.IsDisabled());
}

TEST(CfgRecordList, MultiByteValuesStayInsideTheRecord)
{
    TZRF8CfgRecord r;
    r.SetRecType(1, false, 5, 4); // four header data bytes, four data bytes
    r.SetDataInt(0, false, 0x11223344);
    EXPECT_EQ(r.iData, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(r.GetDataInt(0, true, -1), 0x44332211);
    EXPECT_EQ(r.GetDataInt(1, false, -1), -1); // would reach past the data
    r.SetDataInt(1, false, 0);                 // changes nothing
    EXPECT_EQ(r.iData, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    r.SetHeaderDataFloat32(0, true, 1.5f);
    EXPECT_EQ(r.iHeaderData, (std::vector<uint8_t>{0x3F, 0xC0, 0x00, 0x00}));
    EXPECT_EQ(r.GetHeaderDataFloat32(0, true, 0.f), 1.5f);
    EXPECT_EQ(r.GetHeaderDataInt(0, true, 0), 0x3FC00000);
    EXPECT_EQ(r.GetHeaderDataFloat32(1, true, -2.f), -2.f);
    EXPECT_EQ(r.GetData(4, -3), -3);
    EXPECT_EQ(r.GetHeaderData(-1, -3), -3);
}

TEST(CfgRecordList, TextForms)
{
    struct Case {
        const char *data;
        TZRF8CFGRECSTYPE form;
        bool macro;
        const char *text;
    };
    const Case cases[] = {
        {"41 42 43", ZRF8crsAUTO, false, "ABC"},
        {"41 0D 0A 5C", ZRF8crsAUTO, false, "A\\r\\n\\\\"},
        {"41 00 42", ZRF8crsAUTO, false, "41 00 42"},
        {"41 00 42", ZRF8crsASCII, false, "A\\0B"},
        {"41 1B FF 09", ZRF8crsASCIIwithESCAPE, false, "A\\x1B\\xFF\\t"},
        {"01 25 31 2E 35 25 02", ZRF8crsHEX, true, "01 %1.5% 02"},
        {"25 31 3A 41 02", ZRF8crsHEX, true, "%1:A 02"},
        {"01 25 31", ZRF8crsHEX, false, "01 25 31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TZRF8CfgRecord r;
        r.SetRecType(1, false, 1, 0);
        const TBytes d = HexBytes(c.data);
        r.WriteData(d.data(), int32_t(d.size()));
        EXPECT_EQ(r.ReadStringEx(c.form, c.macro), QString::fromLatin1(c.text));
    }
    // A table of 3-byte fields: field 2 starts at 1 + 2 x 3.
    TZRF8CfgRecord t;
    t.SetRecType(1, false, 1, 0);
    t.WriteString(QByteArray("\x03"
                             "aaabbbccc",
                             10),
                  0);
    EXPECT_EQ(t.ReadString(-2), QStringLiteral("ccc"));
    EXPECT_EQ(t.ReadString(3), QStringLiteral("abbbccc"));
}
