// Curve records and the curve editor's point editing without the window: record bytes to points
// and back, the record a curve index lies in, the divider of light inputs, the conversions when
// the input kind changes and the Add / Delete / sort rules.
#include "base/Codings.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/CurveEdit.h"
#include "model/Element.h"
#include "tests/unit/model_test_util.h"

#include <gtest/gtest.h>

namespace {

constexpr TCurveEditMode kLightDiv = cemInLight16 | cemInLight16DIV | cemOutPercentNormalLow | cemShowBoth;

// A 64-byte configuration memory with record 1 of the curve type: header byte 0x09 (inputs
// stored divided by 2) and three points (light code, normal, low).
const char *kOneCurve = "0F 12 09 0080C8B4 00B6645A 00EC0000 00";

void SetCfgMem(TZRF8Element &e, const char *hex, int32_t length = 64)
{
    e.MemConfig = MemFromHex(hex, MemAlloc::ChainFirst, length);
    e.MemConfig.MemType = MemID::Config;
    e.MemConfig.Length = length;
    e.MemConfig.Mem.resize(size_t(length), 0xFF);
    e.MemConfig.State = MemState::Read;
}

struct Points {
    std::vector<uint16_t> x, y1, y2;
    bool operator==(const Points &) const = default;
};
Points Of(const TCurveEditModel &m)
{
    Points p;
    for (int32_t i = 0; i < m.ValuesCount; ++i) {
        p.x.push_back(m.XValues[size_t(i)]);
        p.y1.push_back(m.Y1Values[size_t(i)]);
        p.y2.push_back(m.Y2Values[size_t(i)]);
    }
    return p;
}
void PrintTo(const Points &p, std::ostream *os)
{
    for (size_t i = 0; i < p.x.size(); ++i)
        *os << "(" << std::hex << p.x[i] << ", " << std::dec << p.y1[i] << ", " << p.y2[i] << ") ";
}

} // namespace

TEST(CurveRecord, LoadFindsTheRecordOfTheCurveIndex)
{
    TZRF8Element e;
    SetCfgMem(e, kOneCurve);
    TZRF8CfgRecList list;
    TZRF8CfgRecList::DeCodeMem(list, e.MemConfig, 0);
    struct Case {
        const char *name;
        TZRF8CfgRecList *list;
        int32_t index;
        TCurveEditMode mode;
        int32_t result, max;
    } cases[] = {
        // 64 bytes less the framing records and the byte to spare: 53 for records; the record's
        // length, header and curve header bytes leave 50 for points: 12.
        {"curve 0 from the list", &list, 0x00, kLightDiv | cemOnlyExist, 3, 12},
        {"curve 1 shares record 1", &list, 0x01, kLightDiv | cemOnlyExist, 3, 12},
        {"record type 1 written out", &list, 0x11, kLightDiv | cemOnlyExist, 3, 12},
        {"no list: straight from the memory", nullptr, 0x00, kLightDiv | cemOnlyExist, 3, 12},
        {"curve 2 lies in record 2: missing", &list, 0x02, kLightDiv | cemOnlyExist, -1, 0},
        // Beside record 1 (15 bytes) a new record 2 has 53 - 15 - 3 = 35 bytes for points: 8.
        {"missing, may be made", &list, 0x02, kLightDiv, 0, 8},
        {"another record type", &list, 0x20, kLightDiv | cemOnlyExist, -1, 0},
        // Curves 14 and 15 would lie in record 8, which no list holds.
        {"curve 14 refused", &list, 0x0E, kLightDiv, -1, 0},
        {"curve 15 refused", &list, 0x0F, kLightDiv, -1, 0},
    };
    for (const Case &c : cases) {
        TCurveEditModel m;
        EXPECT_EQ(m.SetAndLoadCrv(&e, c.list, c.index, c.mode), c.result) << c.name;
        if (c.result < 0)
            continue;
        EXPECT_EQ(m.ValuesCountMax, c.max) << c.name;
        if (c.result == 3) {
            EXPECT_EQ(m.CrvH0, 0x09) << c.name;
            EXPECT_EQ(m.Divider(), 2) << c.name;
            EXPECT_EQ(Of(m), (Points{{0x8000, 0xB600, 0xEC00}, {200, 100, 0}, {180, 90, 0}})) << c.name;
            EXPECT_DOUBLE_EQ(m.InputValue(1), Float16ToDouble(0xB600) * 2) << c.name;
        }
    }
}

// The editor offers as many points as the encoder then writes: a new curve in a 40-byte memory
// (29 bytes for records, three of them the new record's own), a two-point curve in 41 bytes, a
// new curve of record 3 with its two fillers in 48 bytes, and an existing curve in memory that
// holds its framing records. The offered maximum is written; one point more is refused.
TEST(CurveRecord, PointLimitIsWhatTheMemoryTakes)
{
    struct Case {
        const char *what;
        const char *memory;
        int32_t length, curveIndex, points, max;
    } cases[] = {
        {"new curve in 40 bytes", "", 40, 0, 0, 6},
        {"two-point curve in 41 bytes", "0B 12 00 00800000 00EC0000", 41, 0, 2, 6},
        {"new curve of record 3 in 48 bytes", "", 48, 4, 0, 7},
        {"curve with its framing records", "0F 12 09 0080C8B4 00B6645A 00EC0000 06 73 19 00 34 12 04 71 34 12", 64, 0,
         3, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TZRF8Element e;
        SetCfgMem(e, c.memory, c.length);
        for (size_t i = HexBytes(c.memory).size(); i < e.MemConfig.Mem.size(); ++i)
            e.MemConfig.Mem[i] = 0;
        TZRF8CfgRecList list;
        TZRF8CfgRecList::DeCodeMem(list, e.MemConfig, 0);
        if (list.IsEmpty()) {
            ASSERT_NE(TZRF8CfgRecList::AddRec(list, 0, 1), nullptr); // a definition record stands in
        }
        const TZRF8CfgRecList before = [&] {
            TZRF8CfgRecList copy;
            copy.CopyFrom(list);
            return copy;
        }();
        TCurveEditModel m;
        ASSERT_EQ(m.SetAndLoadCrv(&e, &list, c.curveIndex, kLightDiv), c.points);
        EXPECT_EQ(m.ValuesCountMax, c.max);
        while (m.ValuesCount < m.ValuesCountMax)
            m.Add();
        ASSERT_EQ(m.ValuesCount, c.max);
        ASSERT_TRUE(m.WriteCrv(list));
        EXPECT_GT(TZRF8CfgRecList::EnCodeMem(list, e.MemConfig, 0), 0) << "the offered points are written";

        TZRF8CfgRecList more;
        more.CopyFrom(before);
        ++m.ValuesCount; // one point beyond the limit
        ASSERT_TRUE(m.WriteCrv(more));
        const TBytes image = e.MemConfig.Mem;
        EXPECT_EQ(TZRF8CfgRecList::EnCodeMem(more, e.MemConfig, 0), -1) << "one point more does not fit";
        EXPECT_EQ(e.MemConfig.Mem, image);
    }
}

TEST(CurveRecord, PointsFollowTheDataLength)
{
    // 70 data bytes: 16 points (the last 6 bytes are not a point); 10 bytes: 2 points.
    struct Case {
        int32_t dataLen, points;
    } cases[] = {{70, 16}, {10, 2}, {3, 0}};
    for (const Case &c : cases) {
        TZRF8Element e;
        SetCfgMem(e, "", 200);
        TZRF8CfgRecList list;
        TZRF8CfgRecord *rec = TZRF8CfgRecList::AddRecIndex(list, 1, 1, 7);
        rec->SetHeaderLen(2);
        std::vector<uint8_t> data(size_t(c.dataLen));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i);
        rec->WriteData(data.data(), c.dataLen);
        TCurveEditModel m;
        EXPECT_EQ(m.SetAndLoadCrv(&e, &list, 0, kLightDiv), c.points) << c.dataLen;
        if (c.points > 1) {
            EXPECT_EQ(m.XValues[1], 0x0504) << c.dataLen;
        }
        ASSERT_TRUE(m.WriteCrv(list));
        EXPECT_EQ(rec->GetDataLen(), 4 * c.points) << c.dataLen; // the rest is dropped
    }
    // One 16-bit output per point without two outputs.
    TZRF8Element e;
    SetCfgMem(e, kOneCurve);
    TCurveEditModel m;
    ASSERT_EQ(m.SetAndLoadCrv(&e, nullptr, 0, cemInLight16), 3);
    EXPECT_EQ(m.Y1Values[0], 0xB4C8);
    EXPECT_EQ(m.Y2Values[0], 0);
}

TEST(CurveRecord, EditedCurveWrittenIntoTheMemoryReadsBackTheSame)
{
    TZRF8Element e;
    SetCfgMem(e, kOneCurve);
    TZRF8CfgRecList list;
    TZRF8CfgRecList::DeCodeMem(list, e.MemConfig, 0);
    TCurveEditModel m;
    ASSERT_EQ(m.SetAndLoadCrv(&e, &list, 1, kLightDiv), 3);
    m.Selected = 1;
    ASSERT_TRUE(m.ApplyOutput(37.5, true));
    m.Add(); // between points 2 and 3
    ASSERT_TRUE(m.WriteCrv(list));
    ASSERT_GT(TZRF8CfgRecList::EnCodeMem(list, e.MemConfig, 0), 0);

    TCurveEditModel back;
    ASSERT_EQ(back.SetAndLoadCrv(&e, nullptr, 1, kLightDiv), 4);
    EXPECT_EQ(Of(back), Of(m));
    EXPECT_EQ(back.CrvH0, 0x09);
    EXPECT_EQ(back.Y2Values[1], 75);

    // A missing record is added enabled with room for the header byte; curve 5 is record 3.
    TCurveEditModel five;
    ASSERT_EQ(five.SetAndLoadCrv(&e, &list, 5, kLightDiv), 0);
    five.Add();
    ASSERT_TRUE(five.WriteCrv(list));
    const TZRF8CfgRecord *rec = TZRF8CfgRecList::GetRecOfIndex(list, 1, 3);
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->IsDisabled());
    EXPECT_TRUE(rec->Change);
    EXPECT_EQ(rec->GetHeaderLen(), 2);
    EXPECT_EQ(rec->GetDataLen(), 4);

    // Nothing is written into an empty list or for a curve no record can hold.
    TZRF8CfgRecList empty;
    EXPECT_FALSE(m.WriteCrv(empty));
    EXPECT_TRUE(empty.IsEmpty());
    TCurveEditModel far;
    far.CrvIndex = 14;
    const int32_t before = list.Count();
    EXPECT_FALSE(far.WriteCrv(list));
    EXPECT_EQ(list.Count(), before);
}

TEST(CurveRecord, PercentAndLightCodes)
{
    struct Case {
        int32_t percent;
        uint16_t light;
    } toLight[] = {{0, 0x8000}, {-3, 0x8000}, {1, 0x808A}, {100, 0xB600}, {199, 0xEB76}, {200, 0xEC00}, {250, 0xEC00}};
    for (const Case &c : toLight)
        EXPECT_EQ(CurvePercentToLight(c.percent), c.light) << c.percent;
    struct Back {
        uint16_t light;
        int32_t percent;
    } toPercent[] = {{0x0000, 0}, {0x8000, 0}, {0xB600, 100}, {0xEB76, 199}, {0xEC00, 200}, {0xFFFF, 200}};
    for (const Back &c : toPercent)
        EXPECT_EQ(CurveLightToPercent(c.light), c.percent) << std::hex << c.light;

    // Switching the input kind converts the points and clears the divider.
    TZRF8Element e;
    SetCfgMem(e, kOneCurve);
    TCurveEditModel m;
    ASSERT_EQ(m.SetAndLoadCrv(&e, nullptr, 0, kLightDiv | cemInPercent | cemInSelect), 3);
    EXPECT_EQ(m.ValuesType, TCurveValuesType::Light); // inputs of 256 and more
    m.SetInputKind(TCurveValuesType::Percent);
    EXPECT_EQ(m.CrvH0, 0x00);
    EXPECT_EQ(Of(m).x, (std::vector<uint16_t>{0, 100, 200}));
    EXPECT_EQ(m.XValueMax, 200);
    m.SetInputKind(TCurveValuesType::Light);
    EXPECT_EQ(Of(m).x, (std::vector<uint16_t>{0x8000, 0xB600, 0xEC00}));
}

TEST(CurveRecord, TypedValuesAndTheDivider)
{
    TZRF8Element e;
    SetCfgMem(e, "0F 12 00 0088C8B4 00B0645A 00EC0000 00");
    TCurveEditModel m;
    ASSERT_EQ(m.SetAndLoadCrv(&e, nullptr, 0, kLightDiv), 3);
    ASSERT_EQ(m.Divider(), 1);
    // 20000 lux does not fit a code: the divider becomes 2, every code is lowered by 2048 and
    // the typed value is stored as the code of 10000 lux.
    m.Selected = 2;
    ASSERT_TRUE(m.ApplyInput(20000));
    EXPECT_EQ(m.Divider(), 2);
    EXPECT_EQ(m.CrvH0 & 0x0F, 9);
    EXPECT_EQ(Of(m).x, (std::vector<uint16_t>{0x8000, 0xA800, DoubleToFloat16(10000)}));
    EXPECT_NEAR(m.InputValue(2), 20000, 20000 * 0.001);
    // Back to 1 raises every code by 2048, a code above 63487 to 0xFFFF.
    m.XValues[2] = 0xF900;
    m.SetDivider(1);
    EXPECT_EQ(Of(m).x, (std::vector<uint16_t>{0x8800, 0xB000, 0xFFFF}));
    // Beyond twice the largest code, or negative: refused.
    EXPECT_FALSE(m.ApplyInput(Float16ToDouble(0xFFFF) * 2 + 1));
    EXPECT_FALSE(m.ApplyInput(-1));
    EXPECT_FALSE(m.ApplyOutput(100.5, false));

    // Percent inputs and outputs: value x 2, halves to even.
    TCurveEditModel p;
    ASSERT_EQ(p.SetAndLoadCrv(&e, nullptr, 0, cemInPercent | cemOutPercentNormalLow), 3);
    p.ClearAll();
    p.Add();
    p.Add();
    struct Case {
        double typed;
        uint16_t stored;
    } cases[] = {{50, 100}, {25.25, 50}, {25.75, 52}, {100, 200}};
    for (const Case &c : cases) {
        p.Selected = 1;
        ASSERT_TRUE(p.ApplyOutput(c.typed, false)) << c.typed;
        EXPECT_EQ(p.Y1Values[1], c.stored) << c.typed;
        p.Selected = 0;
        ASSERT_TRUE(p.ApplyInput(c.typed)) << c.typed;
        EXPECT_EQ(p.XValues[size_t(p.Selected)], c.stored) << c.typed;
    }
    EXPECT_FALSE(p.ApplyInput(100.5));
}

TEST(CurveRecord, AddDeleteAndSort)
{
    TZRF8Element e;
    SetCfgMem(e, "", 64);
    TCurveEditModel m;
    ASSERT_EQ(m.SetAndLoadCrv(&e, nullptr, 0, cemInPercent | cemOutPercentNormalLow | cemShowBoth), 0);
    // The first point: input minimum, 100 % both; the second at the maximum, an output of 50 %
    // or more of the first going to the minimum.
    m.Add();
    EXPECT_EQ(Of(m), (Points{{0}, {200}, {200}}));
    m.Y2Values[0] = 60;
    m.Add();
    EXPECT_EQ(Of(m), (Points{{0, 200}, {200, 0}, {60, 60}}));
    EXPECT_EQ(m.Selected, 1);
    // Four points; a point added after point 1 takes the means and leaves points 3 and 4.
    m.XValues = {0, 40, 120, 200};
    m.Y1Values = {200, 150, 51, 0};
    m.Y2Values = {60, 40, 20, 10};
    m.ValuesCount = 4;
    m.Selected = 0;
    m.Add();
    EXPECT_EQ(Of(m), (Points{{0, 20, 40, 120, 200}, {200, 175, 150, 51, 0}, {60, 50, 40, 20, 10}}));
    EXPECT_EQ(m.Selected, 1);
    // Typing an input that passes later points re-sorts; the selection follows its point.
    ASSERT_TRUE(m.ApplyInput(80)); // 160 half-percent
    EXPECT_EQ(Of(m), (Points{{0, 40, 120, 160, 200}, {200, 150, 51, 175, 0}, {60, 40, 20, 50, 10}}));
    EXPECT_EQ(m.Selected, 3);
    m.Delete();
    EXPECT_EQ(Of(m), (Points{{0, 40, 120, 200}, {200, 150, 51, 0}, {60, 40, 20, 10}}));
    EXPECT_EQ(m.Selected, 3);
    // Equal inputs keep their order.
    m.XValues[2] = 40;
    m.Sort();
    EXPECT_EQ(Of(m).y1, (std::vector<uint16_t>{200, 150, 51, 0}));
    // No more than the memory holds beside the framing records, the byte to spare and the new
    // record's three bytes: (64 - 10 - 1 - 3) / 4 = 12 points.
    while (m.CanAdd())
        m.Add();
    EXPECT_EQ(m.ValuesCount, 12);
    m.ClearAll();
    EXPECT_EQ(m.ValuesCount, 0);
    EXPECT_EQ(m.Selected, -1);
}
