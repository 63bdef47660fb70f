// The analog input's element: what the catalogue makes of it, the links it takes (destination
// senders only), the names and places of its percentage objects, and what its sender panel shows.
#include "base/AppPaths.h"
#include "base/ValueFormat.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/sensors/AnalogCalibMachine.h"
#include "devices/sensors/AnalogCalibration.h"
#include "devices/sensors/AnalogSetupModel.h"
#include "devices/sensors/AnalogTableModel.h"
#include "devices/sensors/TAnalogElement.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Place.h"
#include "model/SensPanelModel.h"
#include "model/SubChannel.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"

#include <QLocale>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class AnalogElementTest : public ElementTextsTest {
protected:
    QTemporaryDir empty;
    TZRF8Elements project;

    void SetUp() override
    {
        ElementTextsTest::SetUp();
        // The percentage's text; "Base/Config/Input2" is left out to show the default name.
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_string("<Language><TANALOG><Info><ChPercent>{pct}</ChPercent></Info></TANALOG>"
                                     "<Base><Config><Input1>{in1}</Input1></Config></Base></Language>"));
        LngSetDocument(std::move(doc));
        QLocale::setDefault(QLocale::c());
        InstallDeviceCatalogue();
        AppPaths::SetProgramFolder(empty.path());
        AppPaths::SetDataFolder(empty.path());
        TZRF8InitElement::FillInitElements();
        SetProjectElements(&project);
    }
    void TearDown() override
    {
        SetProjectElements(nullptr);
        project.Clear(TACType::acForce);
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        SetDeviceNameLookup(nullptr);
        ClearDeviceNames();
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
        QLocale::setDefault(QLocale::system());
        ElementTextsTest::TearDown();
    }
    TZRF8Element *Add(int32_t id)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        EXPECT_NE(dynamic_cast<TZRF8ElementTANALOG *>(e.get()), nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        return project.Add(std::move(e), false);
    }
    static float Float(const TBytes &b, size_t at)
    {
        float f = 0;
        std::memcpy(&f, b.data() + at, 4);
        return f;
    }
};

TEST_F(AnalogElementTest, CatalogueMakesTwoInputsWithTheirPercentages)
{
    TZRF8Element *e = Add(0x8C0101);
    ASSERT_EQ(e->ObjNum, 4);
    const TBytes value{0x54, 0x94, 0x21, 0x60, 0x08, 0, 0, 0, 0, 0x0E};
    const TBytes percent{0x58, 0x80, 0x68, 0x0A, 0, 0, 0, 0, 0, 0, 0x20, 0x41};
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, value);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, value);
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfig, percent);
    EXPECT_EQ(e->ObjectOfIndex(3)->MemConfig, percent);
    // The parameter block of each input: 1, 0, 0.5, 4.5, 5.5, 0.
    ASSERT_GE(e->MemConfig.Mem.size(), 152u);
    for (size_t at : {size_t(0x38), size_t(0x80)}) {
        const float want[6] = {1.0f, 0.0f, 0.5f, 4.5f, 5.5f, 0.0f};
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(Float(e->MemConfig.Mem, at + 4 * k), want[k]) << std::hex << at << " " << k;
    }
    e->FWAbleFnc = 0xFFFFFFFF;
    const uint32_t fnc = e->GetFWParams(true);
    EXPECT_EQ(fnc & (0x400u | 0x800u | 0x10000u), 0u);
    EXPECT_EQ(e->FWAbleFnc, fnc);
    const int32_t types[4][2] = {{0x54, 6}, {0x54, 6}, {0x58, 4}, {0x58, 4}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(e->DejTypIndex(i, true), types[i][0]) << i;
        EXPECT_EQ(e->DejTypIndex(i, false), types[i][1]) << i;
    }
}

TEST_F(AnalogElementTest, TakesLinksOnlyFromDestinationSenders)
{
    TZRF8Element *e = Add(0x8C0101);
    e->MemTx = MemFromHex(std::string(128, 'F').c_str(), MemAlloc::FreeFF);
    e->UpdateTxRecMem(-2, -1);
    auto button = MakeDevice(0x400203, {0x60});
    auto dest = MakeDevice(0x100204, {77});
    EXPECT_EQ(e->NewSens(e->ObjectOfIndex(1), button->ObjectOfIndex(0)), nullptr);
    EXPECT_EQ(e->NewSens(e->ObjectOfIndex(1), nullptr), nullptr);
    TZRF8TxRec *rec = e->NewSens(e->ObjectOfIndex(1), dest->ObjectOfIndex(0));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->State, TXREC_NEWx);
    EXPECT_EQ(rec->GetRecData(7, 0xFF), 0x02);
    for (int32_t i = 8; i < 16; ++i)
        EXPECT_EQ(rec->GetRecData(i, 0xFF), 0) << i;
    EXPECT_EQ(e->SensEdit(rec, dest->ObjectOfIndex(0)), -1);
    // No sender counts as compatible by its type.
    EXPECT_EQ(e->KompatibilniTyp(e->ObjectOfIndex(0), dest->ObjectOfIndex(0)), 0);
    EXPECT_EQ(e->KompatibilniTyp(e->ObjectOfIndex(0), button->ObjectOfIndex(0)), 0);
}

TEST_F(AnalogElementTest, PercentagesAreNamedAndPlacedAfterTheirInput)
{
    TZRF8Element *e = Add(0x8C0101);
    e->MemOBJName.Mem.assign(160, 0);
    e->MemOBJName.Length = 160;
    EXPECT_EQ(e->Nazev(2, true), QStringLiteral("{in1} - {pct}"));
    EXPECT_EQ(e->Nazev(3, true), QStringLiteral("Input 2 - {pct}"));
    EXPECT_EQ(e->Nazev(1, false), QString());
    e->NastavNazev(1, QStringLiteral("Tank"));
    EXPECT_EQ(e->Nazev(3, true), QStringLiteral("Tank - {pct}"));
    // The percentage of input 2 keeps no name of its own.
    EXPECT_EQ(e->NastavNazev(3, QStringLiteral("Other")), -1);
    EXPECT_EQ(e->Nazev(3, true), QStringLiteral("Tank - {pct}"));
    // Its place is input 2's, read and written.
    TZRF8Place place;
    place.Channel = true;
    place.Enabled = true;
    place.Floor = 3;
    place.Room = 7;
    EXPECT_GE(e->NastavUmisteni(3, place), 0);
    TZRF8Place *p1 = e->GetUmisteni(1, true);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->Room, 7);
    TZRF8Place *p3 = e->GetUmisteni(3, true);
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(p3->Room, 7);
    EXPECT_EQ(p3->Floor, 3);
    EXPECT_EQ(e->GetUmisteni(4, true), nullptr);
    EXPECT_EQ(e->NastavUmisteni(5, place), -1);
}

TEST_F(AnalogElementTest, SenderPanelShowsTheValuesUnit)
{
    TZRF8Element *e = Add(0x8C0101);
    TSensPanelSetup s;
    ASSERT_EQ(e->SnimacPanelSetup(e->ObjectOfIndex(0), s), 1);
    EXPECT_EQ(s.SensType, 0x03000C06u);
    EXPECT_EQ(s.LngPath, QStringLiteral("Analog/Sens/"));
    EXPECT_EQ(s.UnitCaption, UnitCodeToStr(0x0E, 3));
    // A configuration of nine bytes shows the text of unit code 0.
    e->ObjectOfIndex(0)->MemConfig.resize(9);
    ASSERT_EQ(e->SnimacPanelSetup(e->ObjectOfIndex(0), s), 1);
    EXPECT_EQ(s.UnitCaption, UnitCodeToStr(0, 3));
    TSensPanelSetup p;
    ASSERT_EQ(e->SnimacPanelSetup(e->ObjectOfIndex(2), p), 1);
    EXPECT_EQ(p.SensType, 0x03000C04u);
    EXPECT_EQ(p.LngPath, QStringLiteral("Percent/Sens/"));
    EXPECT_TRUE(p.UnitCaption.isEmpty());
    e->ObjectOfIndex(3)->MemConfig = {0x01, 0x80};
    EXPECT_EQ(e->SnimacPanelSetup(e->ObjectOfIndex(3), p), -1);
    EXPECT_EQ(e->DejTypIndex(3, true), 0);
    EXPECT_EQ(e->DejTypIndex(3, false), -1);
}

// ---- Conversion tables ----

TBytes TablePoint(const TBytes &cfg, int32_t at) { return TBytes(cfg.begin() + at, cfg.begin() + at + 6); }

TEST(AnalogTables, TablesOfEveryLengthGoThroughOk)
{
    constexpr uint8_t kVoltage = 0x21;
    for (int32_t n : {1, 8, 9, 16}) {
        TBytes cfg(152, 0);
        TAnalogTableModel t;
        t.Load(cfg, 0, kVoltage, false);
        ASSERT_EQ(t.ValuesMaxCount, 16);
        for (int32_t i = 0; i < n; ++i) {
            t.Add();
            t.SetInput(t.Selected, 0.5 * (i + 1));
            t.SetOutput(t.Selected, 10.0 * i);
        }
        ASSERT_EQ(t.ValuesCount, n);
        t.Write(cfg);
        EXPECT_EQ(cfg[0], n) << n;
        EXPECT_EQ(cfg[1], n > 8 ? 0x80 + n - 8 : 0) << n;
        EXPECT_EQ(cfg[4], kVoltage);
        EXPECT_EQ(cfg[5], n > 8 ? kVoltage : 0);
        // Point 1 at byte 8: 0.5 V = raw 0x0800, output 0.
        EXPECT_EQ(TablePoint(cfg, 8), (TBytes{0x00, 0x08, 0, 0, 0, 0}));
        if (n >= 9) { // point 9 lies where table 2's first point would be
            EXPECT_EQ(TablePoint(cfg, 80), (TBytes{0x00, 0x48, 0x00, 0x00, 0xA0, 0x42})) << n; // 4.5 V, 80
        }
        TAnalogTableModel back;
        back.Load(cfg, 0, kVoltage, false);
        EXPECT_EQ(back.ValuesCount, n);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(back.XValues[size_t(i)], t.XValues[size_t(i)]) << n << " " << i;
            EXPECT_EQ(back.YValues[size_t(i)], t.YValues[size_t(i)]) << n << " " << i;
        }
    }
}

TEST(AnalogTables, ShrinkingTableOneGivesTableTwosPlaceBack)
{
    TBytes cfg(152, 0);
    TAnalogTableModel t;
    t.Load(cfg, 0, 0x21, false);
    for (int32_t i = 0; i < 12; ++i) {
        t.Add();
        t.SetInput(t.Selected, 0.25 * (i + 1));
    }
    t.Write(cfg);
    ASSERT_EQ(cfg[1], 0x84);
    TAnalogTableModel shrink;
    shrink.Load(cfg, 0, 0x21, false);
    ASSERT_EQ(shrink.ValuesCount, 12);
    while (shrink.ValuesCount > 6) {
        shrink.Selected = shrink.ValuesCount - 1;
        shrink.Delete();
    }
    shrink.Write(cfg);
    EXPECT_EQ(cfg[0], 6);
    EXPECT_EQ(cfg[1], 0); // table 2 holds nothing: not table 1's old points 9-12
    TAnalogTableModel table2;
    table2.Load(cfg, 1, 0x21, true);
    EXPECT_EQ(table2.ValuesCount, 0);
    // A table 2 of the other channel stays as it is when table 1 changes.
    cfg[1] = 3;
    shrink.Write(cfg);
    EXPECT_EQ(cfg[1], 3);
}

TEST(AnalogTables, LimitsOfTableTwo)
{
    TBytes cfg(152, 0);
    TAnalogTableModel t;
    t.Load(cfg, 0, 0x21, true); // table 2 in use: table 1 keeps to 8 points
    EXPECT_EQ(t.ValuesMaxCount, 8);
    TAnalogTableModel t2;
    t2.Load(cfg, 1, 0x92, true);
    EXPECT_EQ(t2.ValuesMaxCount, 8);
    t2.ValuesCount = 9; // as a damaged file might give
    t2.Write(cfg);
    EXPECT_EQ(cfg[1], 8);
    EXPECT_EQ(cfg[5], 0x92);
}

TEST(AnalogTables, AddTypeAndSort)
{
    TBytes cfg(152, 0);
    TAnalogTableModel t;
    t.Load(cfg, 0, 0x21, false);
    t.Add();
    EXPECT_EQ(t.XValues[0], 0);
    EXPECT_EQ(t.YValues[0], 0.0f);
    t.Add();
    EXPECT_EQ(t.XValues[1], 0xA000); // 10 V
    EXPECT_EQ(t.YValues[1], 100.0f);
    t.Add();
    t.Add();
    ASSERT_EQ(t.ValuesCount, 4);
    t.SetInput(2, 10.5);
    t.SetInput(3, 11);
    const auto before = t.XValues;
    // The second point selected: the midpoint goes in after it, the others move up unchanged.
    t.Selected = 1;
    t.Add();
    EXPECT_EQ(t.Selected, 2);
    EXPECT_EQ(t.XValues[2], uint16_t((uint32_t(before[1]) + before[2]) >> 1));
    EXPECT_EQ(t.YValues[2], 100.0f);
    EXPECT_EQ(t.XValues[3], before[2]);
    EXPECT_EQ(t.XValues[4], before[3]);
    // 12 V on a voltage input is limited to 11 V.
    EXPECT_FALSE(t.SetInput(4, 12));
    EXPECT_EQ(t.XValues[4], 0xB000);
    EXPECT_TRUE(t.SetOutput(4, -3.5));
    EXPECT_FALSE(t.SetOutput(4, 2e7));
    EXPECT_EQ(t.YValues[4], 1e7f);
    // Equal inputs keep their order; the selected point follows its point.
    TAnalogTableModel s;
    s.Load(cfg, 0, 0x21, false);
    s.ValuesCount = 3;
    s.XValues[0] = 500;
    s.YValues[0] = 1;
    s.XValues[1] = 500;
    s.YValues[1] = 2;
    s.XValues[2] = 100;
    s.YValues[2] = 3;
    s.Selected = 0;
    s.Sort();
    EXPECT_EQ(s.YValues[0], 3.0f);
    EXPECT_EQ(s.YValues[1], 1.0f);
    EXPECT_EQ(s.YValues[2], 2.0f);
    EXPECT_EQ(s.Selected, 1);
}

// ---- Calibration ----

std::array<uint16_t, 4> Raw(uint16_t uhi, uint16_t ulo, uint16_t uin) { return {uhi, ulo, uin, 0}; }

TEST(AnalogCalibration, VoltageCandidatesAndTheirAverage)
{
    TAnalogCalibration c;
    TAnalogTestPoint p;
    p.Clear();
    p.v[TAnalogTestPoint::Kind] = 1;
    p.v[TAnalogTestPoint::RefRaw] = 40960; // 10 V
    p.v[TAnalogTestPoint::Setup] = 0x01;
    p.v[TAnalogTestPoint::RawUin] = 49000;
    EXPECT_EQ(c.DeriveCoefficients(p, c.New), 1);
    EXPECT_EQ(p.v[TAnalogTestPoint::Cand + 0], 54783);
    EXPECT_EQ(p.v[TAnalogTestPoint::RefQ + 0], 40960);
    EXPECT_EQ(p.v[TAnalogTestPoint::Cand + 2], 0); // Uhi word 0: out of range
    p.v[TAnalogTestPoint::Setup] = 0x43;
    EXPECT_EQ(c.DeriveCoefficients(p, c.New), -1);
    EXPECT_EQ(p.v[TAnalogTestPoint::Cand + 0], 0);
    p.v[TAnalogTestPoint::Setup] = 0x01;
    p.v[TAnalogTestPoint::RefRaw] = 0xC000; // 12 V: above the range the derivation takes
    c.DeriveCoefficients(p, c.New);
    EXPECT_EQ(p.v[TAnalogTestPoint::Cand + 0], 0);

    // Two points with candidates 54000 and 54002 give 54001; without a current point C1 stays
    // the device's.
    TBytes slave(256, 0);
    TAnalogCalibration::FactoryPreset(slave);
    ASSERT_EQ(c.ReadCalibData(slave), 1);
    EXPECT_EQ(c.Device[1], 0x1011);
    EXPECT_EQ(c.AddTestPoint(1, 0x01, Raw(0, 0, 49711), 0, 10.0), 1);
    EXPECT_EQ(c.AddTestPoint(1, 0x01, Raw(0, 0, 49709), 0, 10.0), 2);
    EXPECT_EQ(c.Points[0].v[TAnalogTestPoint::Cand + 0], 54000);
    EXPECT_EQ(c.Points[1].v[TAnalogTestPoint::Cand + 0], 54002);
    EXPECT_EQ(c.New[0], 54001);
    EXPECT_EQ(c.New[1], c.Device[1]);
    EXPECT_EQ(c.New[4], c.Device[4]);
    // The points show their value with the new set.
    EXPECT_EQ(c.Points[0].v[TAnalogTestPoint::QNew + 0], int32_t((49711u * 54001u) >> 16));
}

TEST(AnalogCalibration, EvaluationAndResistance)
{
    const TAnalogCoeffs c{0xD337, 0x1011, 0xD339, 0xD201, 0x42EF, 0x8888, 0x0100, 0};
    TAnalogQuantities q{};
    // Uhi not above Uin: no resistance.
    TAnalogCalibration::EvaluateRaw({100, 100, 200}, c, true, q);
    EXPECT_EQ(q[4], 0xFFFFu);
    EXPECT_EQ(q[0], (200u * 0xD337u) >> 16);
    EXPECT_EQ(q[1], (100u * 0x1011u) >> 15);
    TAnalogCalibration::EvaluateRaw({100, 100, 200}, c, false, q);
    EXPECT_EQ(q[1], (200u * 0x1011u) >> 13);
    TAnalogCalibration::EvaluateRaw({52255, 15274, 3784}, c, true, q);
    EXPECT_LT(q[4], 0xFFFFu);

    // A resistance point whose Uin is 0.2 V or less gives no C4 candidate.
    TAnalogCalibration cal;
    cal.New = c;
    TAnalogTestPoint p;
    p.Clear();
    p.v[TAnalogTestPoint::Kind] = 3;
    p.v[TAnalogTestPoint::RefRaw] = 4000; // 1000 ohm
    p.v[TAnalogTestPoint::Setup] = 0x43;
    p.v[TAnalogTestPoint::RawUhi] = 52255;
    p.v[TAnalogTestPoint::RawUlo] = 21492;
    p.v[TAnalogTestPoint::RawUin] = 5330;
    cal.DeriveCoefficients(p, cal.New);
    EXPECT_GT(p.v[TAnalogTestPoint::Cand + 4], 256);
    EXPECT_EQ(p.v[TAnalogTestPoint::RefQ + 4], 4000);
    p.v[TAnalogTestPoint::RawUin] = 900; // ((900 x C0) >> 16) / 4096 < 0.2 V
    cal.DeriveCoefficients(p, cal.New);
    EXPECT_EQ(p.v[TAnalogTestPoint::Cand + 4], 0);
}

TEST(AnalogCalibration, ThermometerPointsInTheLowRangesMiddleWeighTwice)
{
    TAnalogCalibration c;
    TBytes slave(256, 0);
    TAnalogCalibration::FactoryPreset(slave);
    c.ReadCalibData(slave);
    c.New = c.Device;
    // Two resistance points with a voltmeter from the reference set: Ulo 21492 (inside) and
    // 65535 (outside 0x3A00..0xA000).
    c.AddTestPoint(0x13, 0x43, Raw(52257, 21492, 5330), 1.076, 1000);
    c.AddTestPoint(0x13, 0x43, Raw(52264, 21739, 5390), 1.09, 1010);
    c.AddTestPoint(0x13, 0x43, Raw(52256, 38263, 9494), 1.917, 1930);
    c.RecomputeCalibration();
    int64_t sum = 0, count = 0;
    for (const TAnalogTestPoint &p : c.Points) {
        if (!p.Used())
            continue;
        const int32_t c5 = p.v[TAnalogTestPoint::Cand + 5];
        ASSERT_GT(c5, 0);
        const int32_t ulo = p.v[TAnalogTestPoint::RawUlo];
        const int32_t w = (ulo > 0x3A00 && ulo < 0xA000) ? 2 : 1;
        sum += int64_t(c5) * w;
        count += w;
    }
    EXPECT_EQ(count, 6); // all three lie inside
    EXPECT_EQ(c.New[5], sum / count);
    // A 17th point is refused.
    for (int32_t k = c.UsedPoints(); k < 16; ++k)
        EXPECT_GT(c.AddTestPoint(1, 0x01, Raw(0, 0, 30000), 0, 5.0), 0);
    EXPECT_EQ(c.AddTestPoint(1, 0x01, Raw(0, 0, 30000), 0, 5.0), -1);
}

TEST(AnalogCalibration, CoefficientWriteKeepsTheDevicesC6AndC7)
{
    TBytes slave(256, 0);
    slave[76] = 0x34;
    slave[77] = 0x12;
    slave[78] = 0x78;
    slave[79] = 0x56;
    TAnalogCoeffs fresh{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0, 0}; // C6, C7 never computed
    const auto blocks = TAnalogCalibration::CoefficientWrite(fresh, slave);
    EXPECT_EQ(blocks[0], (TBytes{10, 0xFE, 0x60, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44}));
    EXPECT_EQ(blocks[1], (TBytes{10, 0xFE, 0x61, 0x55, 0x55, 0x66, 0x66, 0x34, 0x12, 0x78, 0x56}));
    // The factory preset: bytes 64-78 and byte 80; byte 79 stays.
    slave[79] = 0xAB;
    TAnalogCalibration::FactoryPreset(slave);
    EXPECT_EQ(
        TBytes(slave.begin() + 64, slave.begin() + 81),
        (TBytes{0x37, 0xD3, 0x11, 0x10, 0x39, 0xD3, 0x01, 0xD2, 0xEF, 0x42, 0x88, 0x88, 0x00, 0x01, 0x00, 0xAB, 0x01}));
    EXPECT_EQ(TAnalogCalibration::SlaveValue(slave, 64, 2), 0xD337);
    EXPECT_EQ(TAnalogCalibration::SlaveValue(slave, 255, 2), -1);
    EXPECT_EQ(TAnalogCalibration::SlaveValue(TBytes(100, 0), 0, 1), -1);
}

TEST(AnalogCalibration, Texts)
{
    EXPECT_EQ(TAnalogCalibration::CorrectionText(10000, 9950), QStringLiteral("-0,50%"));
    EXPECT_EQ(TAnalogCalibration::CorrectionText(10000, 11234), QStringLiteral("12,34%"));
    EXPECT_EQ(TAnalogCalibration::CorrectionText(10000, 10000), QStringLiteral("   =   "));
    EXPECT_EQ(TAnalogCalibration::CorrectionText(0, 10000), QStringLiteral("   ?   "));
    EXPECT_EQ(TAnalogCalibration::DeviationText(10.04, 10.0), QStringLiteral("0,4"));
    EXPECT_EQ(TAnalogCalibration::DeviationText(9.88, 10.0), QStringLiteral("-1,2"));
    EXPECT_EQ(TAnalogCalibration::DeviationText(0, 10.0), QString());
    EXPECT_EQ(TAnalogCalibration::FormatRawValue(0x1234, true, false, false, 1, QStringLiteral("----")),
              QStringLiteral("0x1234"));
    EXPECT_EQ(TAnalogCalibration::FormatRawValue(0xFFFF, true, true, true, 1, QStringLiteral("----")),
              QStringLiteral("FFFF (----)"));
}

// What the grids show of a point: the reference and the voltmeter reading as entered, also
// where the raw units cut them (a reference's fraction, a reading of 4 V or more); a point
// loaded from the project, which keeps no entered values, shows its raw units.
TEST(AnalogCalibration, ShownReferenceAndVoltmeterReading)
{
    struct Case {
        int32_t kind;
        double reference, voltmeter;
        double shownRef;
        std::optional<double> shownVolt;
    } const cases[] = {
        {1, 9.9299, 0, double(9.9299f), std::nullopt}, {2, 20.0, 0, 20.0, std::nullopt},
        {0x13, 10000, 5.915, 10000, double(5.915f)},   {0x13, 690, 0.764, 690, double(0.764f)},
        {0x12, 4.0, 3.2, 4.0, double(3.2f)},
    };
    for (const Case &c : cases) {
        TAnalogCalibration calib;
        ASSERT_EQ(calib.AddTestPoint(c.kind, 0x43, {52255, 15274, 3784, 0}, c.voltmeter, c.reference), 1);
        const TAnalogTestPoint &p = calib.Points[0];
        EXPECT_EQ(TAnalogCalibration::ReferenceValue(p), c.shownRef) << c.reference;
        EXPECT_EQ(TAnalogCalibration::VoltmeterValue(p), c.shownVolt) << c.voltmeter;
    }
    // Loaded: the raw units, a voltmeter raw at its ceiling shown as none.
    TAnalogTestPoint loaded;
    ASSERT_TRUE(TAnalogCalibration::ParseRefText(
        QStringLiteral("REF,$00013,$09C40,$03000,$00043,$0CC1F,$03BAA,$00EC8,$00000,"), loaded));
    EXPECT_EQ(TAnalogCalibration::ReferenceValue(loaded), 10000.0);
    EXPECT_EQ(TAnalogCalibration::VoltmeterValue(loaded), 0.75);
    loaded.v[TAnalogTestPoint::VoltRaw] = 0xFFFF;
    EXPECT_EQ(TAnalogCalibration::VoltmeterValue(loaded), std::nullopt);
}

TEST_F(AnalogElementTest, TestPointsTravelAsReferenceTextsAndBrokenOnesAreRefused)
{
    TZRF8Element *e = Add(0x8C0101);
    TZRF8Object &o = *e->ObjectOfIndex(0);
    // The stored form of a resistance point of 10000 ohm.
    o.SetSubChannel(-1, 3, QStringLiteral("REF,$00003,$09C40,$00000,$00043,$0CC1F,$03BAA,$00EC8,$00000,"));
    TAnalogCalibration c;
    EXPECT_EQ(c.LoadTestPoints(o), 0);
    ASSERT_TRUE(c.Points[0].Used());
    const auto &v = c.Points[0].v;
    EXPECT_EQ(v[TAnalogTestPoint::Kind], 3);
    EXPECT_EQ(v[TAnalogTestPoint::RefRaw], 40000);
    EXPECT_EQ(v[TAnalogTestPoint::Setup], 0x43);
    EXPECT_EQ(v[TAnalogTestPoint::RawUhi], 52255);
    EXPECT_EQ(v[TAnalogTestPoint::RawUlo], 15274);
    EXPECT_EQ(v[TAnalogTestPoint::RawUin], 3784);
    EXPECT_EQ(v[TAnalogTestPoint::RefFloat], 0);

    // Saved and loaded again: the same, and a cleared slot's sub-channel goes.
    EXPECT_EQ(c.AddTestPoint(1, 0x01, Raw(0, 0, 49000), 0, 10.0), 2);
    c.SaveTestPoints(o);
    TAnalogCalibration back;
    EXPECT_EQ(back.LoadTestPoints(o), 0);
    EXPECT_EQ(back.UsedPoints(), 2);
    EXPECT_EQ(back.Points[1].v[TAnalogTestPoint::RefRaw], 40960);
    back.ClearTestPoint(1);
    back.SaveTestPoints(o);
    EXPECT_EQ(TZRF8SubChannel::Find(o.SubChannel, -1), nullptr);

    // Texts that are not exactly the record: refused, the slot stays empty.
    const char *broken[] = {
        "REF,$00003,$09C40,",                                             // too few fields
        "REF,$00003,$09C40,$00000,$00043,$0CC1F,$03BAA,$00EC8,$00000",    // no closing comma
        "REF,$00003,$09C40,$00000,$00043,$0CC1F,$03BAA,$00EC8,$00000,1,", // a field too many
        "REF,$00003,$09C4G,$00000,$00043,$0CC1F,$03BAA,$00EC8,$00000,",   // not a hex digit
        "REF,00003,$09C40,$00000,$00043,$0CC1F,$03BAA,$00EC8,$00000,",    // no "$"
        "REF,$00003,$1FC40,$00000,$00043,$0CC1F,$03BAA,$00EC8,$00000,",   // more than 16 bits
        "REF,$00003,,$00000,$00043,$0CC1F,$03BAA,$00EC8,$00000,",         // an empty field
        "REF,$00003,$09C40,$00000,$00043,$0CC1F,$03BAA,$00EC8,$00000, ",  // trailing text
    };
    for (const char *text : broken) {
        o.SetSubChannel(-3, 3, QLatin1String(text));
        TAnalogCalibration b;
        EXPECT_EQ(b.LoadTestPoints(o), 1) << text;
        EXPECT_FALSE(b.Points[2].Used()) << text;
    }
    // Other texts of a sub-channel are not test points at all.
    o.SetSubChannel(-3, 3, QStringLiteral("name"));
    TAnalogCalibration other;
    EXPECT_EQ(other.LoadTestPoints(o), 0);
    EXPECT_FALSE(other.Points[2].Used());
}

// ---- Setup model ----

TEST_F(AnalogElementTest, InputTypesPresetsAndTransformations)
{
    using namespace AnalogInput;
    TZRF8Element *e = Add(0x8C0101);
    TAnalogSetupModel m(e, false);
    EXPECT_EQ(m.Channels(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m.InputTypeCode(0), TypeU10V);
    // A thermometer writes its characteristic and fixes the transformation.
    m.SetInputType(0, TypePT1000);
    EXPECT_EQ(m.Transformation(0), TrPT1000);
    EXPECT_TRUE(m.TransformFixed(0));
    EXPECT_EQ(m.TransformItems(0), (std::vector<int32_t>{TrNone, TrPT1000, TrNI1000, TrFcn, TrTable1, TrTable2}));
    // The 2 kOhm input keeps it; a voltage input drops it.
    m.SetInputType(0, TypeR2k);
    EXPECT_EQ(m.Transformation(0), TrPT1000);
    // A table on the 2 kOhm input: still that input, its transformation free.
    m.SetTransformation(0, TrTable1);
    EXPECT_EQ(m.KnownInputType(0), TypeR2k);
    EXPECT_FALSE(m.TransformFixed(0));
    m.SetTransformation(0, TrPT1000);
    m.SetInputType(0, TypeU10V);
    EXPECT_EQ(m.Transformation(0), TrNone);
    EXPECT_EQ(m.TransformItems(0), (std::vector<int32_t>{TrNone, TrFcn, TrTable1, TrTable2}));
    // Table 1 with 12 points leaves no room for table 2.
    m.CfgMem[0] = 12;
    EXPECT_EQ(m.TransformItems(0), (std::vector<int32_t>{TrNone, TrFcn, TrTable1}));
    m.CfgMem[0] = 0;

    // The PT1000 preset: value in degrees Celsius, synchronous every minute, inverted compare;
    // percentage 0..100; block 1, 0, 0.5, 3, 5.
    m.SetInputType(1, TypePT1000);
    ASSERT_TRUE(m.ApplyInputPreset(1));
    EXPECT_EQ(TBytes(m.NastaveniKanalu[1].begin(), m.NastaveniKanalu[1].begin() + 10),
              (TBytes{0x54, 0x94, 0x5C, 0x61, 0x08, 0, 0, 0, 0, 0x04}));
    EXPECT_EQ(m.TxMode(1), TxSync);
    EXPECT_EQ(m.TxPeriod(1), 6);
    EXPECT_TRUE(m.CompareInverted(1));
    EXPECT_EQ(m.PercLevel(1, true), 100.0f);
    EXPECT_EQ(m.PercTxMode(1), TxNone);
    const float block[5] = {1, 0, 0.5f, 3, 5};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(m.Param(1, k), block[k]) << k;
    // "x" keeps a nibble.
    uint8_t b[3] = {0x12, 0x34, 0x56};
    TAnalogSetupModel::WriteMaskBytes(b, 3, "xAB");
    EXPECT_EQ(b[0], 0x1A);
    EXPECT_EQ(b[1], 0x34);

    // OK writes both objects of channel 2 and the configuration memory, not the base memory.
    const int32_t baseState = e->MemBase.State;
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, (TBytes{0x54, 0x94, 0x5C, 0x61, 0x08, 0, 0, 0, 0, 0x04}));
    EXPECT_EQ(e->ObjectOfIndex(3)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    EXPECT_EQ(e->MemBase.State, baseState);
}

TEST_F(AnalogElementTest, ModesPeriodsAndLevels)
{
    using namespace AnalogInput;
    TZRF8Element *e = Add(0x8C0101);
    TAnalogSetupModel m(e, false);
    for (int32_t code : {TxNone, TxAsync, TxSync, TxStatic}) {
        m.SetTxMode(0, code);
        EXPECT_EQ(m.TxMode(0), code);
        m.SetPercTxMode(0, code);
        EXPECT_EQ(m.PercTxMode(0), code);
    }
    m.SetTxPeriod(0, 15);
    EXPECT_EQ(m.NastaveniKanalu[0][3] >> 4, 15);
    m.SetUnitPrefix(0, 0x40);
    m.SetUnit(0, 0x12);
    EXPECT_EQ(m.UnitByte(0), 0x52);
    // Only the percentage level changed: channel 1's percentage object and the memory.
    TAnalogSetupModel only(e, false);
    EXPECT_FALSE(only.SetPercLevel(0, true, 10.0f)); // the catalogue's 100 % is 10 already
    EXPECT_TRUE(only.SetPercLevel(0, true, 12.5f));
    EXPECT_TRUE(only.SetParam(0, ParamHigh, 6.0f));
    ASSERT_TRUE(only.Apply());
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfigState, MemState::Changed);
    EXPECT_NE(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    float f = 0;
    std::memcpy(&f, e->MemConfig.Mem.data() + 0x38 + 16, 4);
    EXPECT_EQ(f, 6.0f);
}

// ---- Calibration machine (over the channel's object as the command engine leaves it) ----

// The engine finished the last command: the object is idle.
void Done(TZRF8Object &o) { o.MemStateState = MemState::Read; }

void Ticks(TAnalogCalibMachine &m, TZRF8Object &o, int n)
{
    for (int i = 0; i < n; ++i)
        m.Tick(o);
}

TEST(AnalogCalibMachine, ReadsThenSetsAVoltageMeasurementAndRepeatsItUnconfirmed)
{
    TZRF8Object o;
    TAnalogCalibMachine m;
    m.Open(o);
    ASSERT_EQ(o.MemSlaveData.size(), 256u);
    Done(o);
    m.Tick(o);
    EXPECT_EQ(o.CMD, (TBytes{2, 0xFE, 0x00}));
    EXPECT_EQ(o.MemSlaveIndex, 0x11F0301);
    EXPECT_EQ(o.MemStateState, MemState::ToWrite);
    Done(o);
    Ticks(m, o, 2);
    EXPECT_EQ(m.AState, 0);

    m.KindClick(AnalogCal::KindVoltage);
    m.Tick(o); // the measurement command is built ...
    m.Tick(o); // ... and sent
    const TBytes setup{0x0A, 0xFE, 0xA0, 0x40, 0x01, 0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(o.CMD, setup);
    EXPECT_EQ(o.MemSlaveIndex, 0x10000);
    // The device does not confirm: it is read again and again, and after 5 s set once more.
    bool again = false;
    for (int i = 0; i < 60 && !again; ++i) {
        Done(o);
        m.Tick(o);
        again = o.CMD == setup;
    }
    EXPECT_TRUE(again);
    // The references the voltage kind takes.
    for (const auto &[text, ok] : std::initializer_list<std::pair<const char *, bool>>{
             {"0,4", false}, {"12", true}, {"12,1", false}, {"x", false}, {"0.5", true}}) {
        m.SetReferenceTexts(QLatin1String(text), QString());
        EXPECT_EQ(m.ReferenceValid(), ok) << text;
    }
    m.SetReferenceTexts(QStringLiteral("0,4"), QString());
    EXPECT_FALSE(m.FinClick());
    m.CancelClick();
    EXPECT_EQ(m.AState, 0);
    EXPECT_EQ(m.PanelType, -1);
}

TEST(AnalogCalibMachine, CoefficientWriteSendsTheDevicesC6AndC7ThenReadsAgain)
{
    TZRF8Object o;
    TAnalogCalibMachine m;
    m.Open(o);
    TAnalogCalibration::FactoryPreset(o.MemSlaveData);
    o.MemSlaveData[78] = 0x34;
    o.MemSlaveData[79] = 0x02;
    Done(o);
    Ticks(m, o, 3);
    m.Calib.New = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0, 0};
    m.WriteClick();
    Done(o);
    m.Tick(o);
    // The ticks recompute the new set from the points: none, so the device's C0-C5.
    EXPECT_EQ(o.CMD, (TBytes{10, 0xFE, 0x60, 0x37, 0xD3, 0x11, 0x10, 0x39, 0xD3, 0x01, 0xD2}));
    Done(o);
    m.Tick(o);
    EXPECT_EQ(o.CMD, (TBytes{10, 0xFE, 0x61, 0xEF, 0x42, 0x88, 0x88, 0x00, 0x01, 0x34, 0x02}));
    Done(o);
    m.Tick(o);
    EXPECT_EQ(o.CMD, (TBytes{2, 0xFE, 0x00}));
    // Closing stops the measurement and keeps the setup.
    o.MemSlaveData[129] = 0x41;
    TAnalogCalibMachine::StopMeasurement(o);
    EXPECT_EQ(TBytes(o.CMD.begin(), o.CMD.begin() + 5), (TBytes{10, 0xFE, 0xA0, 0x00, 0x41}));
}

} // namespace
