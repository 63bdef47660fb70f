// The second-generation light sensor's setup model as the window's showing loads it: the shadows
// and their warnings by object type and configuration length, the regulator layout and count,
// the page to open first, byte 39 marked changed only by an edit, and the load-step list.
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"
#include "unit/devices/lightreg/trvz2_fixture.h"

namespace {

using M = TTrVz2SetupModel;

class TrVz2SetupModelTest : public TrVz2Fixture {
protected:
    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        Make(0x9E1020);
    }
};

TEST_F(TrVz2SetupModelTest, ShadowsAndWarningsByTypeAndLength)
{
    Give(0, LightRegObj::Pir, 8);
    Give(1, LightRegObj::Light, 13); // one byte over the light object's limit
    Give(2, LightRegObj::RegliGen2, 24);
    M m(e.get(), false, 0);

    EXPECT_EQ(m.PocetPir, 1);
    EXPECT_EQ(m.NastaveniPIR[0], 8);
    EXPECT_EQ(m.NastaveniPIR[1], LightRegObj::Pir);
    EXPECT_EQ(m.NastaveniPIR[8], 0x17);
    EXPECT_EQ(m.NastaveniPIR[9], 0); // beyond the loaded length

    EXPECT_EQ(m.NastaveniLight[0], 13);
    EXPECT_EQ(m.NastaveniLight[13], 0x1C);

    ASSERT_EQ(m.PocetRegli, 1);
    EXPECT_TRUE(m.Regli2Used);
    EXPECT_EQ(m.RegliType[0], LightRegObj::RegliGen2);
    EXPECT_EQ(m.NastaveniRegLi[0][0], 24);
    EXPECT_EQ(m.NastaveniRegLi[0][24], 0x27);
    EXPECT_EQ(m.NastaveniRegLi[0][25], 0);
    EXPECT_EQ(m.RegLiPomocneH[0], (std::array<uint8_t, 10>{0, 1, 40, 0, 248, 0, 200, 0, 0, 0}));

    ASSERT_EQ(m.LoadWarnings().size(), 2u);
    EXPECT_EQ(m.LoadWarnings()[0].CaptionPath, "OBJTypes/OBJType53");
    EXPECT_EQ(m.LoadWarnings()[1].CaptionPath, "OBJTypes/OBJType14");
    EXPECT_EQ(m.LoadWarnings()[1].TextPath, "Messages/InvalidObjCfg");
    EXPECT_TRUE(m.NothingChanged());
}

TEST_F(TrVz2SetupModelTest, FirstLayoutRegulatorWithoutTheFeatureKeepsTheFirstLayout)
{
    // A device whose feature word lacks the second-layout bit.
    Make(0x950010);
    Give(2, LightRegObj::RegliGen1, 14);
    M m(e.get(), false, 0);
    ASSERT_FALSE(m.HasFeature(LightReg::FeatRecordsR2));
    EXPECT_FALSE(m.Regli2Used);
    EXPECT_EQ(m.PocetRegli, 1);
    EXPECT_EQ(m.NastaveniRegLi[0][0], 14);
    EXPECT_EQ(m.NastaveniRegLi[0][14], 0x1D);
    EXPECT_EQ(m.RegLiPomocneH[0], (std::array<uint8_t, 10>{}));
    EXPECT_TRUE(m.LoadWarnings().empty());
    EXPECT_EQ(m.ActiveRegliCount(), 0); // a first-layout shadow is shorter than 22 bytes
}

// The DALI light sensor's window over the same model: its controller's bytes in their own
// shadow (a long configuration cut, without a warning) and no controller model; the light
// input's second layout does not count. The second-generation window, which the DALI window may
// hand the same device over to, keeps its controller model.
TEST_F(TrVz2SetupModelTest, DaliLightSensorKeepsItsControllerBytesAndTheFeatureWordsLayout)
{
    MakeDaliSensor(40);
    M m(e.get(), false, 0, true);
    EXPECT_TRUE(m.DaliSensor);
    EXPECT_EQ(m.DaliAC(), nullptr);
    EXPECT_FALSE(m.HasDaliACObj());
    EXPECT_EQ(m.DaliAcObj, Obj(2));
    EXPECT_EQ(m.NastaveniDaliAc[0], 40);
    EXPECT_EQ(m.NastaveniDaliAc[1], LightRegObj::DaliAC);
    EXPECT_EQ(m.NastaveniDaliAc[31], 0x10 + 30);
    EXPECT_TRUE(m.LoadWarnings().empty());
    ASSERT_TRUE(m.HasFeature(LightReg::FeatLight2));
    EXPECT_FALSE(m.Regli2Used);
    EXPECT_FALSE(m.Regli29Used);
    EXPECT_FALSE(m.UsesRegli2Config(false));
    m.Close();
    EXPECT_TRUE(m.NothingChanged());

    // The same device in the second-generation window.
    M second(e.get(), false, 0);
    EXPECT_FALSE(second.DaliSensor);
    EXPECT_NE(second.DaliAC(), nullptr);
    EXPECT_EQ(second.NastaveniDaliAc[0], 0);
    EXPECT_EQ(second.DaliAcObj, nullptr);
}

TEST_F(TrVz2SetupModelTest, FifthRegulatorIsIgnoredAndActiveCountFollowsTheLeadingRun)
{
    for (int32_t i = 0; i < 5; ++i)
        Give(2 + i, LightRegObj::RegliGen2, 22, i == 2 ? 0x80 : (i < 2 ? 0x80 : 0x00));
    M m(e.get(), false, 0);
    EXPECT_EQ(m.PocetRegli, 4);
    EXPECT_EQ(m.RegliObj[3], Obj(5));
    EXPECT_TRUE(m.LoadWarnings().empty());
    EXPECT_EQ(m.RegLiPomocneH[3][1], 7);
    EXPECT_EQ(m.RegLiPomocneH[3][5], 6);
    EXPECT_EQ(m.ActiveRegliCount(), 3);
}

TEST_F(TrVz2SetupModelTest, ReadStateOfObjectsAndImages)
{
    Give(0, LightRegObj::Pir, 8, 0x80);
    Give(1, LightRegObj::Light, 12, 0x00);
    M read(e.get(), false, 0);
    EXPECT_FALSE(read.DifferentCfgInDevice);
    EXPECT_EQ(read.StateObjEnabled & 0x0303, 0x0301);

    Obj(1)->MemConfigState = MemState::Changed;
    M changed(e.get(), false, 0);
    EXPECT_TRUE(changed.DifferentCfgInDevice);
    EXPECT_EQ(changed.StateObjEnabled & 0x0303, 0x0101);
}

TEST_F(TrVz2SetupModelTest, PageToOpenFirst)
{
    const std::pair<int32_t, TTrVz2Page> cases[] = {
        {0, TTrVz2Page::PIR},     {1, TTrVz2Page::Light},    {2, TTrVz2Page::Reg1},     {3, TTrVz2Page::Reg2},
        {5, TTrVz2Page::Reg4},    {6, TTrVz2Page::Element},  {99, TTrVz2Page::Element}, {100, TTrVz2Page::State},
        {150, TTrVz2Page::State}, {-1, TTrVz2Page::Element},
    };
    for (const auto &[start, page] : cases) {
        M m(e.get(), true, start);
        EXPECT_EQ(m.StartPage(), page) << start;
        EXPECT_EQ(m.ReadStatesAtOpen(), start >= 100) << start;
    }
    M offline(e.get(), false, 150);
    EXPECT_FALSE(offline.ReadStatesAtOpen());
}

TEST_F(TrVz2SetupModelTest, ByteThirtyNineIsChangedOnlyByAnEdit)
{
    e->MemBase.Mem[39] = 0x85;
    M m(e.get(), false, 0);
    EXPECT_EQ(m.BM39, 0x85);
    EXPECT_FALSE(m.ChangeBM39);
    m.SetBM39(0x85);
    EXPECT_FALSE(m.ChangeBM39);
    m.SetBM39(0x05);
    EXPECT_TRUE(m.ChangeBM39);
    EXPECT_FALSE(m.NothingChanged());

    e->MemBase.Mem.resize(39);
    e->MemBase.Length = 39;
    M shortBase(e.get(), false, 0);
    EXPECT_EQ(shortBase.BM39, -1);
    shortBase.SetBM39(1);
    EXPECT_FALSE(shortBase.ChangeBM39);
}

TEST(TrVz2LoadLog, FixedFormatWithStepNamesAsData)
{
    TTrVz2LoadLog log;
    log.AddAt(QStringLiteral("Start"), 0);
    log.AddAt(QStringLiteral("LNG - %1 %s"), 12);
    log.AddAt(QStringLiteral("Hotovo"), 40);
    // No escape text in the entries: a blank, as the other timing lists have.
    EXPECT_EQ(log.Entries(),
              (QStringList{QStringLiteral("[0 ms] +0 ms >> Start"), QStringLiteral("[12 ms] +12 ms >> LNG - %1 %s"),
                           QStringLiteral("[40 ms] +28 ms >> Hotovo")}));
}

} // namespace
