// The motion and light pages, the correction table and the profiles over the DALI light sensor's
// model, without a window: where their byte logic differs from the second-generation window's on
// the same device (the sensitivity track, the values set on the device, the developers' off-time
// list, the correction rows, the table generator) and that it does not differ elsewhere.
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/lightreg/TrVz2CorrTable.h"
#include "devices/lightreg/TrVz2LightCfg.h"
#include "devices/lightreg/TrVz2PirCfg.h"
#include "model/AppSetup.h"
#include "unit/devices/lightreg/trvz2_fixture.h"

#include <pugixml.hpp>

namespace {

using M = TTrVz2SetupModel;

// The catalogue's DALI light sensor with a motion object, a light object and its controller.
class VzhxPagesTest : public TrVz2Fixture {
protected:
    void SetUp() override
    {
        TrVz2Fixture::SetUp();
        MakeDaliSensor(20);
    }
    void TearDown() override
    {
        AppSetup.DbgMode = false;
        AppSetup.DbgFcnEn = 0;
        TrVz2Fixture::TearDown();
    }
    std::unique_ptr<M> Model(bool dali) { return std::make_unique<M>(e.get(), false, 0, dali); }
    static void SetLightHalf(M &m, int32_t cfgByte, uint16_t half)
    {
        m.NastaveniLight[size_t(cfgByte + 1)] = uint8_t(half >> 8);
        m.NastaveniLight[size_t(cfgByte + 2)] = uint8_t(half & 0xFF);
    }
    static uint16_t LightHalf(const M &m, int32_t cfgByte)
    {
        return uint16_t((m.NastaveniLight[size_t(cfgByte + 1)] << 8) | m.NastaveniLight[size_t(cfgByte + 2)]);
    }
};

// ---- Motion page ----

TEST_F(VzhxPagesTest, SensitivityTrackAndPresetsByWindow)
{
    struct Case {
        const char *what;
        bool dali, regli2, service, rawShown;
        uint32_t features;
        int32_t selMin, selMax, min, max;
        int32_t third, fourth; // the tags of the last two presets
    };
    const Case cases[] = {
        // The DALI window keeps the selection while the raw value is shown.
        {"DALI, second layout, raw shown", true, true, false, true, 0, 57, 107, 57, 107, 45, 40},
        {"DALI, first layout, raw shown", true, false, false, true, LightReg::FeatLight2, 55, 113, 55, 113, 50, 32},
        {"DALI, service mode", true, false, true, false, 0, 55, 113, 17, 137, 50, 32},
        {"DALI, finer presets", true, false, false, false, TrVz2Pir::FeatSensPresets, 55, 113, 55, 113, 45, 40},
        // The second-generation window widens it, and counts the 16-bit light input as the
        // second layout.
        {"second generation, raw shown", false, true, false, true, 0, 57, 107, 17, 137, 45, 40},
        {"second generation, 16-bit light", false, false, false, false, LightReg::FeatLight2, 57, 107, 57, 107, 45, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = Model(c.dali);
        m->Regli2Used = c.regli2;
        m->DeviceFeatures = c.features;
        m->isRegliServiceMode = c.service;
        TTrVz2PirCfg p(*m);
        const TPirSensRange r = p.SensTrackRange(c.rawShown);
        EXPECT_EQ(r.SelMin, c.selMin);
        EXPECT_EQ(r.SelMax, c.selMax);
        EXPECT_EQ(r.Min, c.min);
        EXPECT_EQ(r.Max, c.max);
        const auto presets = p.Presets();
        EXPECT_EQ(presets[2].Tag, c.third);
        EXPECT_EQ(presets[3].Tag, c.fourth);
    }
}

TEST_F(VzhxPagesTest, TimeAndThresholdSetOnTheDevice)
{
    // Time and threshold on the device's controls (byte 2 bit 4); stored codes 20 and 0x30.
    Obj(0)->MemConfig = {LightRegObj::Pir, 0x80, 0x10, 20, 0x30, 45, 0, 0};
    struct Case {
        const char *what;
        TBytes state;
        QString time, light;
        int32_t timeCode, lightCode; // what the lists show
    };
    const QString time5 = SecondsToTimeStr(1, true, RegliTimeSeconds(5));
    const Case cases[] = {
        {"no state", {}, "?", "? lx", -1, -1},
        {"three bytes", {0, 0, 5}, "?", "? lx", -1, -1},
        // Bit 7 of the time byte is not part of the code; the lists need a fifth byte.
        {"four bytes", {0, 0, 0x85, 0x40}, time5, Float8ToStr(0x40) + " lx", -1, -1},
        {"five bytes", {0, 0, 0x85, 0x40, 100}, time5, Float8ToStr(0x40) + " lx", 5, 0x40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Obj(0)->MemState = c.state;
        auto m = Model(true);
        const TTrVz2PirView v = TTrVz2PirCfg(*m).View(0, false);
        EXPECT_TRUE(v.Trim);
        EXPECT_EQ(v.TrimTimeText, c.time);
        EXPECT_EQ(v.TrimLightText, c.light);
        EXPECT_EQ(v.TimeCode, c.timeCode);
        EXPECT_EQ(v.LightCode, c.lightCode);
    }
}

TEST_F(VzhxPagesTest, OffTimeListOfByteThirtyNine)
{
    // The names in the program's language (the shipped Czech file here).
    auto czech = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(czech->load_file(FENDRAL_SOURCE_DIR "/lang/CZ.lng"));
    LngSetDocument(std::move(czech));
    const QStringList dali = TTrVz2PirCfg(*Model(true)).BM39OffTimeItems();
    const QStringList second = TTrVz2PirCfg(*Model(false)).BM39OffTimeItems();
    ASSERT_EQ(dali.size(), 32);
    ASSERT_EQ(second.size(), 32);
    EXPECT_EQ(dali[0], QStringLiteral("0 = Podle FW (pro FW 1,20 je 3s)"));
    EXPECT_EQ(dali[1], QStringLiteral("1 = Bez potlačení"));
    EXPECT_EQ(second[0], QStringLiteral("0 = Bez potlačení"));
    EXPECT_EQ(second[1], QStringLiteral("1 = Podle FW (pro FW 1,20 je 3s)"));
    // Codes 2-31: half seconds from 1,0 s.
    EXPECT_EQ(dali[2], QStringLiteral("1,0 s"));
    EXPECT_EQ(dali[3], QStringLiteral("1,5 s"));
    EXPECT_EQ(dali[31], QStringLiteral("15,5 s"));
    EXPECT_EQ(dali.mid(2), second.mid(2));

    // Bit 6 is kept; a stored time the list does not offer survives a change of the LED box.
    auto m = Model(true);
    m->BM39 = 0x40 | 40;
    const TTrVz2PirCfg p(*m);
    EXPECT_EQ(p.BM39FromControls(-1, true), 0x80 | 0x40 | 40);
    EXPECT_EQ(p.BM39FromControls(3, false), 0x40 | 3);
}

// ---- Light page ----

TEST_F(VzhxPagesTest, CorrectionRowsOfTheDaliWindow)
{
    struct Case {
        const char *what;
        bool regli2;
        uint32_t features;
        bool mul3Visible, mul3Enabled;
        bool mul2Label, mul2Visible, mul2Enabled;
    };
    using namespace TrVz2Light;
    const Case cases[] = {
        // The catalogue's sensor: LCORR3 edited on the 16-bit input alone.
        {"16-bit input and LCORR1", false, FeatLight2 | FeatLightCorr1, true, true, false, false, false},
        {"16-bit input and side light", false, FeatLight2 | FeatSideLight, false, true, true, false, true},
        {"second layout and side light", true, FeatSideLight, false, false, true, true, true},
        {"side light and LCORR1 alone", false, FeatSideLight | FeatLightCorr1, false, false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = Model(true);
        m->Regli2Used = c.regli2;
        m->DeviceFeatures = c.features;
        m->VerzeMaster = 310; // newer firmware with sensor 0 alone: no rule hides LCORR2 here
        SetLightHalf(*m, 5, Mul2Default);
        SetLightHalf(*m, 7, 0x4000);
        TTrVz2LightCfg l(*m);
        const TTrVz2LightView v = l.Update();
        EXPECT_EQ(v.Mul3.Visible, c.mul3Visible);
        EXPECT_EQ(v.Mul3.LabelVisible, c.mul3Visible);
        EXPECT_EQ(v.Mul3.Enabled, c.mul3Enabled);
        EXPECT_FLOAT_EQ(v.Mul3.Value, c.mul3Enabled ? 2.0f : 0.0f);
        EXPECT_EQ(v.Mul2.LabelVisible, c.mul2Label);
        EXPECT_EQ(v.Mul2.Visible, c.mul2Visible);
        EXPECT_EQ(v.Mul2.Enabled, c.mul2Enabled);
        EXPECT_FLOAT_EQ(v.Mul2.Value, c.mul2Enabled ? HalfSingleToFloat(Mul2Default) : 0.0f);
        EXPECT_FALSE(v.Mul2.Red);
    }
    // The second-generation window hides LCORR2 there and marks it while a sensor is missing.
    auto m = Model(false);
    m->Regli2Used = true;
    m->DeviceFeatures = TrVz2Light::FeatSideLight;
    m->VerzeMaster = 310;
    SetLightHalf(*m, 5, TrVz2Light::Mul2Default);
    EXPECT_FALSE(TTrVz2LightCfg(*m).Update().Mul2.Visible);
    m->VerzeMaster = 300;
    EXPECT_TRUE(TTrVz2LightCfg(*m).Update().Mul2.Red);
}

TEST_F(VzhxPagesTest, DefaultOfLcorrThreeLeavesTheDefaultAlone)
{
    for (bool dali : {true, false}) {
        SCOPED_TRACE(dali ? "DALI" : "second generation");
        auto m = Model(dali);
        m->DeviceFeatures = TrVz2Light::FeatLight2;
        TTrVz2LightCfg l(*m);
        ASSERT_GT(l.ShadowLen(), 8);
        SetLightHalf(*m, 7, TrVz2Light::MulDefault);
        l.SetMul3Default();
        EXPECT_EQ(m->ChangeObjLight, !dali);
        EXPECT_EQ(l.Mul3DefaultChanges(), !dali);
        // Any other value is set to 1.0 in both windows.
        m->ChangeObjLight = false;
        SetLightHalf(*m, 7, 0x4000);
        EXPECT_TRUE(l.Mul3DefaultChanges());
        l.SetMul3Default();
        EXPECT_EQ(LightHalf(*m, 7), TrVz2Light::MulDefault);
        EXPECT_TRUE(m->ChangeObjLight);
    }
}

TEST_F(VzhxPagesTest, LightPageTextsAndNoLightBalance)
{
    using namespace TrVz2Light;
    const pugi::xml_document *doc = e->lngSoubor;
    AppSetup.DbgMode = true; // developer functions off
    for (bool dali : {true, false}) {
        SCOPED_TRACE(dali ? "DALI" : "second generation");
        auto m = Model(dali);
        m->Regli2Used = true;
        m->DeviceFeatures = FeatCorrTable | FeatLight2 | FeatLightCorr1;
        const TTrVz2LightInit in = TTrVz2LightCfg(*m).Init(doc);
        // The developers' own-light item: with the debug mode alone in the DALI window.
        ASSERT_FALSE(in.SourceItems.empty());
        EXPECT_EQ(in.SourceItems.back().second == 1, dali);
    }
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    auto m = Model(true);
    m->Regli2Used = true;
    m->DeviceFeatures = FeatCorrTable | FeatLight2 | FeatLightCorr1;
    // The developers' captions in the program's language (the shipped English file here).
    pugi::xml_document english;
    ASSERT_TRUE(english.load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    const TTrVz2LightInit in = TTrVz2LightCfg(*m).Init(&english);
    // LCORR3 reads as a plain multiplier, also for developers; the others keep their captions.
    EXPECT_EQ(in.MulLabels[3], LngText(&english, QStringLiteral("Light/Config/LightMultiplier")));
    EXPECT_EQ(in.MulLabels[2], QStringLiteral("side light correction (LCORR2)"));

    // No light balance and no environment tool, also online with the table not shown.
    Obj(1)->MemConfig[2] = 0x00; // no own light: the table does not apply
    M online(e.get(), true, 0, true);
    online.Regli2Used = true;
    online.DeviceFeatures = FeatCorrTable | FeatLight2;
    TTrVz2LightCfg l(online);
    const auto before = l.LightCorr.LightSingle;
    l.StoreLightState(10, 20, 30, 400);
    EXPECT_EQ(l.LastLightValue, 0);
    EXPECT_EQ(l.LightCorr.LightSingle, before);
    const TTrVz2LightView v = l.Update();
    EXPECT_FALSE(v.TableShown);
    EXPECT_FALSE(v.ToolVisible);
    M second(e.get(), true, 0, false);
    second.Regli2Used = true;
    second.DeviceFeatures = FeatCorrTable | FeatLight2;
    EXPECT_TRUE(TTrVz2LightCfg(second).Update().ToolVisible);
}

// ---- Correction table ----

TEST_F(VzhxPagesTest, TableOfTheDaliWindowNeedsTheSecondLayoutAndNeverAddsTheRecord)
{
    auto m = Model(true);
    m->DeviceFeatures = TrVz2Corr::FeatTable | LightReg::FeatLight2;
    // The window's table, by the model: the 16-bit light input alone does not make it apply.
    TTrVz2CorrTable t(*m);
    EXPECT_TRUE(t.DaliWindow());
    EXPECT_FALSE(t.Applies());
    m->Regli2Used = true;
    ASSERT_TRUE(t.Applies());
    // Without the record nothing is generated and nothing is added.
    EXPECT_FALSE(t.Generate(TrVz2Corr::CorrGenDefault, ""));
    EXPECT_TRUE(m->CfgRec.IsEmpty());
    EXPECT_FALSE(m->ChangeCfgRec);
    EXPECT_FALSE(TTrVz2CorrTable(*Model(false)).DaliWindow());
}

} // namespace
