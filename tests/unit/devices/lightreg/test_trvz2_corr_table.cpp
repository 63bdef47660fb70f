// The light-correction table without a window: the five generator formulas, the record's entries
// through 16-bit light codes in one- and two-column display, single-value editing and generation
// marking the record list changed.
#include "base/Codings.h"
#include "devconfig/CfgRecord.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVz2CorrTable.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

#include <cmath>

namespace {

using namespace TrVz2Corr;

double Dec(uint16_t code) { return code == 0 ? 0.0 : Float16ToDouble(code); }

TEST(TrVz2CorrFormula, LinearSplitsTheSignIntoOneSide)
{
    const TCorrPairs plus = *FormulaPairs(CorrGenLinear, 50);
    const TCorrPairs minus = *FormulaPairs(CorrGenLinear, -50);
    EXPECT_EQ(plus[0], (TCorrPair{0, 0}));
    EXPECT_EQ(minus[0], (TCorrPair{0, 0}));
    for (int e = 1; e <= 10; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(plus[size_t(e)].Dev, 0);
        EXPECT_DOUBLE_EQ(Dec(plus[size_t(e)].Ref), 5.0 * e);
        EXPECT_EQ(minus[size_t(e)].Ref, 0);
        EXPECT_DOUBLE_EQ(Dec(minus[size_t(e)].Dev), 5.0 * e);
    }
}

TEST(TrVz2CorrFormula, LogarithmicCurvesAtTheirLevels)
{
    // Mode 2 spreads levels 0..254 over the entries, mode 3 levels 74..254; 100 % of either
    // gives the full value, and a value below a quarter lux is stored as 0.
    struct Case {
        int mode;
        int entry;
        double lux; // 0: stored as code 0
    };
    const Case cases[] = {
        {CorrGenLog, 0, 0},   {CorrGenLog, 1, 0},       {CorrGenLog, 5, 3.12},     {CorrGenLog, 10, 100.0},
        {CorrGenLog55, 0, 0}, {CorrGenLog55, 1, 0.734}, {CorrGenLog55, 10, 100.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " entry " << c.entry);
        const TCorrPair pair = (*FormulaPairs(c.mode, 100))[size_t(c.entry)];
        EXPECT_EQ(pair.Dev, 0);
        if (c.lux == 0) {
            EXPECT_EQ(pair.Ref, 0);
        } else {
            EXPECT_NE(pair.Ref, 0);
            EXPECT_NEAR(Dec(pair.Ref), c.lux, c.lux * 0.002);
        }
    }
    // A negative value goes into the device half with the same magnitude.
    const TCorrPairs neg = *FormulaPairs(CorrGenLog, -100);
    EXPECT_EQ(neg[10], (TCorrPair{DoubleToFloat16(100), 0}));
    EXPECT_EQ(neg[0], (TCorrPair{0, 0}));
}

TEST(TrVz2CorrFormula, BuiltInCharacteristicAndItsScaledForm)
{
    const double lux[11][2] = {{0, 0},          {0.860, 5.699},    {1.310, 7.699},   {1.570, 9.406},
                               {3.420, 17.664}, {6.270, 33.625},   {11.828, 61.984}, {22.086, 114.688},
                               {39.891, 204.0}, {64.125, 324.875}, {101.156, 513.0}};
    const TCorrPairs def = *FormulaPairs(CorrGenDefault, 0);
    EXPECT_EQ(def, BuiltInPairs());
    for (int e = 0; e <= 10; ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(Dec(def[size_t(e)].Dev), lux[e][0], 0.001);
        EXPECT_NEAR(Dec(def[size_t(e)].Ref), lux[e][1], 0.001);
    }
    EXPECT_NEAR(Dec(def[10].Ref) - Dec(def[10].Dev), 411.84, 0.005);

    // Mode 5 keeps the characteristic's shape with the correction at 100 % scaled to p: entry 0
    // stays empty, entry 10 carries p, a negative p moves every value into the device half.
    const TCorrPairs scaled = *FormulaPairs(CorrGenParametric, 200);
    const TCorrPairs neg = *FormulaPairs(CorrGenParametric, -200);
    EXPECT_EQ(scaled[0], (TCorrPair{0, 0}));
    EXPECT_EQ(neg[0], (TCorrPair{0, 0}));
    EXPECT_NEAR(Dec(scaled[10].Ref), 200 * 411.84 / 411.8, 0.2);
    for (int e = 1; e <= 10; ++e) {
        SCOPED_TRACE(e);
        const double want = (lux[e][1] - lux[e][0]) / 411.8 * 200;
        EXPECT_EQ(scaled[size_t(e)].Dev, 0);
        EXPECT_NEAR(Dec(scaled[size_t(e)].Ref), want, want * 0.001 + 0.002);
        EXPECT_EQ(neg[size_t(e)], (TCorrPair{scaled[size_t(e)].Ref, 0}));
    }
    EXPECT_FALSE(FormulaPairs(0, 10).has_value());
    EXPECT_FALSE(FormulaPairs(6, 10).has_value());
}

TEST(TrVz2CorrFormula, FillRecordWritesOnlyWhatTheValueAndRecordAllow)
{
    TZRF8CfgRecord rec;
    rec.SetRecType(RecType, false, HeaderLen, DataLen);
    EXPECT_EQ(rec.iHeader, 0x21);
    rec.iData.assign(size_t(DataLen), 0x55);

    // A value within ±0.001, text that is no number and unknown modes write nothing.
    for (const auto &[mode, text] : std::vector<std::pair<int, QString>>{{CorrGenLinear, "0"},
                                                                         {CorrGenLinear, "0.001"},
                                                                         {CorrGenLog, "-0,0005"},
                                                                         {CorrGenLinear, "abc"},
                                                                         {0, "50"},
                                                                         {6, "50"}}) {
        EXPECT_FALSE(FillRecord(rec, mode, text)) << mode << " " << text.toStdString();
        EXPECT_EQ(rec.iData, std::vector<uint8_t>(size_t(DataLen), 0x55));
    }
    // Mode 4 ignores the text; codes are stored low byte first.
    ASSERT_TRUE(FillRecord(rec, CorrGenDefault, "0"));
    EXPECT_EQ(rec.iData[4], 0xC2);
    EXPECT_EQ(rec.iData[5], 0x8D);
    EXPECT_EQ(rec.iData[6], 0x66);
    EXPECT_EQ(rec.iData[7], 0xA3);
    EXPECT_EQ(rec.iData[43], 0xD8);

    // A record cut short (from a device or a file) gets only the entries it holds, and grows not.
    TZRF8CfgRecord shortRec;
    shortRec.SetRecType(RecType, false, HeaderLen, 18);
    ASSERT_TRUE(FillRecord(shortRec, CorrGenLinear, "1,5e2"));
    ASSERT_EQ(shortRec.iData.size(), 18u);
    EXPECT_EQ(EntryOf(shortRec, 3), (TCorrPair{0, DoubleToFloat16(45)}));
    EXPECT_FALSE(EntryOf(shortRec, 4).has_value());
}

TEST(TrVz2CorrGen, ChoiceAndValueAsTheWindowCollectsThem)
{
    TTrVz2CorrGen g;
    g.InitValue100.clear();
    g.Show();
    EXPECT_EQ(g.ValueText, "0");
    EXPECT_EQ(g.NewValue, "0");
    EXPECT_EQ(g.GenType, CorrGenLog55);
    EXPECT_TRUE(g.OkEnabled());
    EXPECT_TRUE(g.ValueRowsShown());

    // The built-in characteristic needs no value rows; OK follows the hidden text.
    g.SelectType(CorrGenDefault);
    EXPECT_FALSE(g.ValueRowsShown());
    EXPECT_TRUE(g.OkEnabled());
    g.SelectType(0);
    EXPECT_EQ(g.GenType, CorrGenDefault);

    // The two-delta text of the last cell is no number until replaced.
    g.SetValueText("50 / 100");
    EXPECT_FALSE(g.OkEnabled());
    EXPECT_EQ(g.NewValue, "50 / 100");
    g.SetValueText("-12,5");
    EXPECT_TRUE(g.OkEnabled());
    EXPECT_DOUBLE_EQ(g.rDeltaValue, -12.5);
}

TEST(TrVz2CorrGen, MeasuredModeTakesReferenceMinusDevice)
{
    TTrVz2CorrGen g;
    g.InitValue100 = "40";
    g.ActMeasure = "120.5";
    g.Show();
    EXPECT_EQ(g.MeasText, "120.5");
    g.SwitchToMeasured();
    EXPECT_TRUE(g.Measured);
    EXPECT_TRUE(g.ValueText.isEmpty());
    EXPECT_FALSE(g.OkEnabled());

    g.SetRefText("500");
    EXPECT_EQ(g.ValueText, FloatToStrAuto6(379.5));
    EXPECT_EQ(g.NewValue, g.ValueText);
    EXPECT_DOUBLE_EQ(g.rDeltaValue, 379.5);
    EXPECT_TRUE(g.OkEnabled());
    EXPECT_TRUE(g.RefValid);

    // Clearing the reference empties the value and refuses OK; a text that is no number also
    // marks its edit.
    g.SetRefText("");
    EXPECT_TRUE(g.ValueText.isEmpty());
    EXPECT_TRUE(g.NewValue.isEmpty());
    EXPECT_FALSE(g.OkEnabled());
    EXPECT_FALSE(g.RefValid);
    g.SetRefText("80");
    g.SetMeasText("x");
    EXPECT_FALSE(g.MeasValid);
    EXPECT_FALSE(g.OkEnabled());
    g.SetMeasText("100");
    EXPECT_TRUE(g.MeasValid);
    EXPECT_DOUBLE_EQ(g.rDeltaValue, -20.0);
    EXPECT_TRUE(g.OkEnabled());
}

// The table over a real second-generation sensor's setup model.
class TrVz2CorrTableTest : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> e;
    std::unique_ptr<TTrVz2SetupModel> m;

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        e = TZRF8InitElement::NewElement(0x9E1020, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        e->MemConfig.State = MemState::Read;
        m = std::make_unique<TTrVz2SetupModel>(e.get(), false, 0);
        m->Regli2Used = true;
        m->DeviceFeatures = TrVz2Light::FeatCorrTable | LightReg::FeatLight2;
        m->CfgRec.Clear();
    }
    TZRF8CfgRecord *AddRecord(int dataLen = DataLen)
    {
        TZRF8CfgRecord *rec = TZRF8CfgRecList::AddRecIndex(m->CfgRec, RecType, RecIndex, 100);
        rec->SetRecType(RecType, false, HeaderLen, dataLen);
        return rec;
    }
    void SetLcorr1(uint8_t hi, uint8_t lo)
    {
        m->NastaveniLight[0] = 9;
        m->NastaveniLight[4] = hi;
        m->NastaveniLight[5] = lo;
    }
};

TEST_F(TrVz2CorrTableTest, OneColumnShowsEveryEntryFromZeroPercent)
{
    TZRF8CfgRecord *rec = AddRecord();
    ASSERT_TRUE(FillRecord(*rec, CorrGenDefault, ""));
    TTrVz2CorrTable t(*m);
    const auto v = t.View();
    ASSERT_TRUE(v.HasRecord);
    EXPECT_FALSE(v.Layout.TwoColumns);
    EXPECT_FALSE(v.Layout.FirstHidden);
    ASSERT_EQ(v.Rows.size(), 12u);
    EXPECT_EQ(v.Rows[0].Entry, -1); // header
    for (int row = 1; row <= 11; ++row) {
        SCOPED_TRACE(row);
        const auto &r = v.Rows[size_t(row)];
        EXPECT_EQ(r.Entry, row - 1);
        EXPECT_EQ(t.LevelTextOfRow(row), LevelToStr(20 * (row - 1)));
        EXPECT_EQ(r.DevCode, BuiltInPairs()[size_t(row - 1)].Dev);
        EXPECT_EQ(r.RefCode, BuiltInPairs()[size_t(row - 1)].Ref);
        EXPECT_EQ(r.DeltaText, FloatToStrAuto6(r.Ref - r.Dev));
        EXPECT_FALSE(r.DeltaText.contains('/'));
    }
    // Code 0 decodes to 2^-18, shown as 0.
    EXPECT_EQ(v.Rows[1].DevText, "0");
    EXPECT_EQ(v.Rows[1].DeltaText, "0");
    EXPECT_NEAR(v.Rows[11].Delta, 411.84, 0.005);
    for (const auto &s : v.Series)
        ASSERT_EQ(s.size(), 11u);
    EXPECT_FALSE(v.SecondDeltaShown);
    EXPECT_DOUBLE_EQ(v.Series[1][10].first, 100.0);
    EXPECT_NEAR(v.Series[1][10].second, 513.0, 0.001);
    EXPECT_EQ(v.Series[3], v.Series[2]);
}

TEST_F(TrVz2CorrTableTest, TwoColumnsFollowTheInfluenceMultiplier)
{
    m->DeviceFeatures |= TrVz2Light::FeatLightCorr1;
    TZRF8CfgRecord *rec = AddRecord();
    ASSERT_TRUE(FillRecord(*rec, CorrGenLinear, "50"));
    // Entry 0 holds a non-zero pair that the device ignores: not shown, delta 0.
    SetEntry(*rec, 0, {0, DoubleToFloat16(7)});
    TTrVz2CorrTable t(*m);

    struct Case {
        uint8_t hi, lo;
        bool two;
        double mult;
    };
    for (const Case c : {Case{0x3F, 0x80, false, 1.0}, Case{0x40, 0x00, true, 2.0}, Case{0x3D, 0x00, true, 1.0},
                         Case{0x3F, 0x00, true, 0.5}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.hi) << int(c.lo));
        SetLcorr1(c.hi, c.lo);
        const auto v = t.View();
        EXPECT_TRUE(v.Layout.FirstHidden);
        EXPECT_EQ(v.Layout.TwoColumns, c.two);
        EXPECT_EQ(v.SecondDeltaShown, c.two);
        ASSERT_EQ(v.Rows.size(), 11u);
        // Row 1 is 10 %, row 10 is 100 %.
        EXPECT_EQ(v.Rows[1].Entry, 1);
        EXPECT_EQ(t.LevelTextOfRow(1), LevelToStr(20));
        EXPECT_EQ(t.LevelTextOfRow(10), LevelToStr(200));
        EXPECT_EQ(v.Rows[10].DeltaText,
                  c.two ? FloatToStrAuto6(50) + " / " + FloatToStrAuto6(50 * c.mult) : FloatToStrAuto6(50));
        // The chart still draws entry 0, with delta 0.
        ASSERT_EQ(v.Series[2].size(), 11u);
        EXPECT_DOUBLE_EQ(v.Series[2][0].second, 0.0);
        EXPECT_NEAR(v.Series[1][0].second, 7.0, 1e-9);
        EXPECT_NEAR(v.Series[3][10].second, 50 * c.mult, 1e-4); // code 0 decodes to 2^-18
    }
    EXPECT_EQ(t.EntryOfRow(0), -1);
    EXPECT_EQ(t.EntryOfRow(11), -1);
}

TEST_F(TrVz2CorrTableTest, MissingOrShortRecord)
{
    TTrVz2CorrTable t(*m);
    auto v = t.View();
    EXPECT_FALSE(v.HasRecord);
    EXPECT_TRUE(v.Series[0].empty());
    EXPECT_FALSE(t.CellEditable(6, TTrVz2CorrTable::ColRef));
    EXPECT_FALSE(t.SetCellValue(6, TTrVz2CorrTable::ColRef, "20", "0"));
    EXPECT_FALSE(t.Generate(CorrGenLinear, "50")); // the window adds the record first
    EXPECT_FALSE(m->ChangeCfgRec);

    AddRecord(22); // entries 0-4 and half of 5
    v = t.View();
    ASSERT_TRUE(v.HasRecord);
    EXPECT_EQ(v.Series[0].size(), 5u);
    EXPECT_EQ(v.Rows[5].Entry, 4);
    EXPECT_EQ(v.Rows[6].Entry, -1);
    EXPECT_FALSE(t.CellCode(6, TTrVz2CorrTable::ColRef).has_value());
    EXPECT_FALSE(t.SetCellValue(6, TTrVz2CorrTable::ColRef, "20", ""));
    EXPECT_EQ(m->CfgRec.First()->iData.size(), 22u);
    EXPECT_FALSE(m->ChangeCfgRec);
}

TEST_F(TrVz2CorrTableTest, EditingAValueCell)
{
    TZRF8CfgRecord *rec = AddRecord();
    TTrVz2CorrTable t(*m);
    // The reference of the 50 % row (row 6 of 12) takes 20 lx as code 0xB200, low byte first.
    ASSERT_TRUE(t.SetCellValue(6, TTrVz2CorrTable::ColRef, "20", "0"));
    EXPECT_EQ(rec->iData[22], 0x00);
    EXPECT_EQ(rec->iData[23], 0xB2);
    EXPECT_EQ(rec->iData[20], 0x00); // the device half untouched
    EXPECT_TRUE(m->ChangeCfgRec);
    EXPECT_EQ(t.CellCode(6, TTrVz2CorrTable::ColRef), 0xB200);

    ASSERT_TRUE(t.SetCellValue(11, TTrVz2CorrTable::ColDev, "411,8", "0"));
    EXPECT_EQ(t.CellCode(11, TTrVz2CorrTable::ColDev), 0xD4DE);
    EXPECT_DOUBLE_EQ(t.View().Rows[11].Dev, 411.75);

    // Answers that change nothing: empty, the cell text itself, not a number, out of range.
    m->ChangeCfgRec = false;
    const std::vector<uint8_t> before = rec->iData;
    struct Case {
        int row, col;
        QString answer, cell;
    };
    const Case refused[] = {
        {6, TTrVz2CorrTable::ColRef, "", "20"},    {6, TTrVz2CorrTable::ColRef, "20", "20"},
        {6, TTrVz2CorrTable::ColRef, "abc", "20"}, {6, TTrVz2CorrTable::ColRef, "0.001", "20"},
        {6, TTrVz2CorrTable::ColRef, "-5", "20"},  {6, TTrVz2CorrTable::ColRef, "32000", "20"},
        {6, TTrVz2CorrTable::ColDelta, "5", "20"}, {6, TTrVz2CorrTable::ColLevel, "5", "20"},
        {0, TTrVz2CorrTable::ColRef, "5", ""},     {12, TTrVz2CorrTable::ColRef, "5", ""},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(testing::Message() << c.row << "/" << c.col << " " << c.answer.toStdString());
        EXPECT_FALSE(t.SetCellValue(c.row, c.col, c.answer, c.cell));
    }
    EXPECT_EQ(rec->iData, before);
    EXPECT_FALSE(m->ChangeCfgRec);

    // Values from 16,384 up are stored as the largest code.
    ASSERT_TRUE(t.SetCellValue(2, TTrVz2CorrTable::ColRef, "31999", "0"));
    EXPECT_EQ(t.CellCode(2, TTrVz2CorrTable::ColRef), 0xFFFF);

    // With entry 0 hidden the 50 % row is row 5.
    m->DeviceFeatures |= TrVz2Light::FeatLightCorr1;
    ASSERT_TRUE(t.SetCellValue(5, TTrVz2CorrTable::ColRef, "40", "20"));
    EXPECT_EQ(rec->iData[23], 0xBA);
}

TEST_F(TrVz2CorrTableTest, GenerationNeedsTheSecondLayoutAndMarksTheList)
{
    AddRecord();
    TTrVz2CorrTable t(*m);
    EXPECT_FALSE(t.Generate(CorrGenLinear, "0")); // nothing within ±0.001
    EXPECT_FALSE(m->ChangeCfgRec);
    ASSERT_TRUE(t.Generate(CorrGenLinear, "-50"));
    EXPECT_TRUE(m->ChangeCfgRec);
    EXPECT_EQ(t.View().Rows[11].DeltaText, FloatToStrAuto6(-50));

    // Without the second-layout configuration nothing is shown editable or generated.
    m->ChangeCfgRec = false;
    m->Regli2Used = false;
    m->DeviceFeatures = TrVz2Light::FeatCorrTable;
    EXPECT_FALSE(t.Applies());
    EXPECT_FALSE(t.Generate(CorrGenDefault, ""));
    EXPECT_FALSE(t.CellEditable(6, TTrVz2CorrTable::ColRef));
    EXPECT_FALSE(m->ChangeCfgRec);
    // The DALI window asks for the regulators alone.
    m->DeviceFeatures = TrVz2Light::FeatCorrTable | LightReg::FeatLight2;
    EXPECT_TRUE(TTrVz2CorrTable(*m).Applies());
    EXPECT_FALSE(TTrVz2CorrTable(*m, true).Applies());
}

} // namespace
