// The first-generation light sensor's setup model: configurations too long for their object,
// the PIR page from its bytes and the device's trimmers, the regulator page's bytes to controls
// and back (levels, offset, automatic mode flags, steps), and what OK writes.
#include "devices/lightreg/TrVzSetupModel.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

#include <pugixml.hpp>
#include <string>

namespace {

using M = TTrVzSetupModel;

class TrVzSetupModelTest : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> e;

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        Make(0x950010);
    }
    // A device with the sensor-module version (configuration byte 30) and firmware word.
    void Make(int32_t id, uint8_t moduleVersion = 70, int32_t fwVer = 0x130)
    {
        e = TZRF8InitElement::NewElement(id, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Mem[14] = uint8_t(fwVer >> 8);
        e->MemBase.Mem[15] = uint8_t(fwVer);
        e->MemBase.Length = 40;
        e->MemConfig.Mem.assign(32, 0);
        e->MemConfig.Mem[30] = moduleVersion;
        e->MemConfig.Length = 32;
    }
    TZRF8Object *Obj(int32_t i) { return e->ObjectOfIndex(i); }
    void Config(int32_t i, std::vector<uint8_t> bytes) { Obj(i)->MemConfig = std::move(bytes); }
};

TEST_F(TrVzSetupModelTest, ConfigurationsTooLongForTheirObjectAreToldAndStillOpen)
{
    Config(0, {67, 0x90, 0x20, 10, 100, 20, 0, 0});
    Config(1, {83, 0x90, 0, 0, 0});
    Config(2, std::vector<uint8_t>(14, 0x11));
    M fits(e.get(), false);
    EXPECT_TRUE(fits.LoadMessages().isEmpty());
    EXPECT_EQ(fits.NastaveniRegLi[0], 14);
    EXPECT_EQ(fits.VerzeSlave, 70);
    EXPECT_EQ(fits.VerzeMaster, 0x130);

    // Told in the program's language.
    auto english = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(english->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(english));
    Config(0, std::vector<uint8_t>(9, 0x22));
    Config(2, std::vector<uint8_t>(15, 0x11));
    M tooLong(e.get(), false);
    EXPECT_EQ(tooLong.LoadMessages(), (QStringList{QStringLiteral("Invalid data in the motion sensor settings!"),
                                                   QStringLiteral("Invalid data in the regulator settings!")}));
    EXPECT_EQ(tooLong.NastaveniRegLi[0], 15);
    EXPECT_EQ(tooLong.NastaveniRegLi[15], 0x11);

    e->MemConfig.Mem.resize(30);
    e->MemConfig.Length = 30;
    M shortMemory(e.get(), false);
    EXPECT_EQ(shortMemory.VerzeSlave, -1);
    EXPECT_EQ(shortMemory.VerzeMaster, -1);
}

// The simulated building of every kind (the one an installer tries the program with) holds
// first-generation sensors whose configurations the window takes without a complaint.
TEST_F(TrVzSetupModelTest, TheTryItBuildingsSensorsOpenWithoutAComplaint)
{
    pugi::xml_document building;
    ASSERT_TRUE(building.load_file(FENDRAL_SOURCE_DIR "/tests/sim/every-kind.xml"));
    int sensors = 0;
    for (pugi::xml_node d : building.child("building").children("device")) {
        const int32_t id = int32_t(std::stoul(d.attribute("id").value(), nullptr, 16));
        if (((id >> 16) & 0xFC) != 0x94)
            continue; // the first generation's families 0x94 to 0x97
        SCOPED_TRACE(d.attribute("id").value());
        ++sensors;
        Make(id);
        for (pugi::xml_node o : d.children("object")) {
            TZRF8Object *obj = Obj(o.attribute("index").as_int());
            ASSERT_NE(obj, nullptr);
            const QByteArray bytes = QByteArray::fromHex(o.attribute("config").value());
            obj->MemConfig.assign(bytes.begin(), bytes.end());
        }
        M m(e.get(), false);
        EXPECT_TRUE(m.LoadMessages().isEmpty()) << m.LoadMessages().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_GT(sensors, 0);
}

TEST_F(TrVzSetupModelTest, PirPageFollowsTheTrimmersWhenTheDeviceSetsThem)
{
    // ON/OFF with time and light from the trimmers: the state's trimmer positions, disabled.
    Config(0, {67, 0x90, 0x30, 75, 100, 20, 0x41, 0x02});
    Obj(0)->MemState = {0, 0, 74, 120, 200, 0};
    M m(e.get(), true);
    M::TPirPage p = m.PirPage();
    EXPECT_TRUE(p.Trim);
    EXPECT_FALSE(p.TimeLightEnabled);
    EXPECT_EQ(p.TimeText, TrVzSetup::TimeCodeText(74, 1));
    EXPECT_EQ(p.LightText, Float8ToStr(120));
    EXPECT_EQ(p.ModeItem, 0);
    EXPECT_TRUE(p.ActOffVisible);

    m.NastaveniPIR[3] = 0x20; // byte 2: ON/OFF, the window's own time and light
    p = m.PirPage();
    EXPECT_TRUE(p.TimeLightEnabled);
    EXPECT_EQ(p.TimeText, TrVzSetup::TimeCodeText(75, 1));
    EXPECT_EQ(p.LightText, Float8ToStr(100));
    EXPECT_EQ(p.On, (std::array<int32_t, 3>{1, 0, 1}));
    EXPECT_EQ(p.Off, (std::array<int32_t, 3>{2, 0, 0}));

    // Without a state the trimmer values are unknown.
    m.NastaveniPIR[3] = 0x30;
    Obj(0)->MemState.clear();
    EXPECT_EQ(m.PirPage().TimeText, QStringLiteral("?"));
}

TEST_F(TrVzSetupModelTest, PirReactionsByModeTrimmerAndModeChange)
{
    Config(0, {67, 0x90, 0x28, 75, 100, 20, 0x41, 0x02});
    Obj(0)->MemState = {0, 0, 74, 120, 200, 0};
    M m(e.get(), true);
    M::TPirPage p = m.PirPage();
    ASSERT_TRUE(p.TMode);
    EXPECT_EQ(p.On[0], 4);  // normal
    EXPECT_EQ(p.Off[0], 2); // off
    EXPECT_FALSE(p.ActOnEnabled);
    EXPECT_FALSE(p.ActOffEnabled);
    EXPECT_EQ(p.TModeHint, QStringLiteral("MODE = 200 (78 %)"));
    // While the device's trimmer rules, clicks leave the reaction bytes alone.
    M::TPirBoxes b;
    b.ModeItem = 0;
    b.On = {5, 2, 2};
    b.Off = {3, 1, 1};
    b.TMode = true;
    b.Tx = true;
    m.PirBoxClick(b);
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 6), 0x41);
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 7), 0x02);

    const std::pair<uint8_t, std::array<int32_t, 2>> trimmer[] = {{64, {0, 0}}, {100, {0, 2}}, {192, {4, 2}}};
    for (const auto &[g, modes] : trimmer) {
        Obj(0)->MemState[4] = g;
        EXPECT_EQ(m.PirPage().On[0], modes[0]) << int(g);
        EXPECT_EQ(m.PirPage().Off[0], modes[1]) << int(g);
    }

    // The device's reactions off, then ON only: the end-of-motion reaction is cleared and hidden.
    b.TMode = false;
    m.PirBoxClick(b);
    b.On = {4, 1, 2};
    b.Off = {3, 1, 1};
    m.PirBoxClick(b);
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 6), 4 + 16 + 128);
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 7), 3 + 16 + 64);
    b.ModeItem = 1;
    m.PirBoxClick(b);
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 7), 0);
    EXPECT_FALSE(m.PirPage().ActOffVisible);
    EXPECT_EQ(m.PirPage().TimeSetupLabel, QStringLiteral("Config/PIRTimerOn"));
    EXPECT_TRUE(m.ChangeObjPIR);
}

TEST_F(TrVzSetupModelTest, PirTypedValues)
{
    Config(0, {67, 0x90, 0x20, 0x80 | 75, 100, 20, 0, 0});
    M m(e.get(), false);
    EXPECT_FALSE(m.ApplyPirEdits(QStringLiteral("bright"), QStringLiteral("1:00"), QStringLiteral("30")));
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 5), 20); // nothing of that run is stored
    ASSERT_TRUE(m.ApplyPirEdits(QStringLiteral("0.5"), QStringLiteral("15:00"), QStringLiteral("3")));
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 4), TrVzSetup::LuxToCode(0.5));
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 3), 0x80 | 75); // 900 s, bit 7 kept
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 5), 8);         // at least 8
    EXPECT_EQ(TrVzSetup::LuxToCode(1e9), 255);

    m.NastaveniPIR[4] = 0x7F | 0x80;
    m.StepPirTime(+1);
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 3), 0xFF);
    m.SetTrimBoxes(false, true, true);
    EXPECT_EQ(M::Cfg(m.NastaveniPIR, 2) & 0xF8, 0xE0); // SENS and power-up on, ON and OFF kept
}

TEST_F(TrVzSetupModelTest, RegulatorBytesToControlsAndBack)
{
    Config(2, {19, 0x94, 0x00, 100, 185, 160, 50, 10, 20, 0x80 | 60, 70, 0x00 | 5, 0x21, 0x00});
    M m(e.get(), false);
    // A stored flag A clear with B set selects no item and stays until the list changes.
    M::TRegliPage p = m.RegliPage();
    EXPECT_EQ(p.LowLeave, -1);
    EXPECT_FALSE(p.PreloadEnabled);
    EXPECT_EQ(p.PON, 0);
    EXPECT_TRUE(p.PONEnabled);
    EXPECT_TRUE(p.PeriodVisible);
    EXPECT_EQ(p.MinLevelText, QStringLiteral("10.0 %"));
    EXPECT_EQ(p.InitLevelText, QStringLiteral("80.0"));
    EXPECT_EQ(p.Rise, 1);
    EXPECT_EQ(p.Decay, 2);
    EXPECT_TRUE(p.OffControlsVisible);

    struct Case {
        int32_t bar;
        uint8_t byte13;
        QString text;
    } const offsets[] = {{60, 0xA8, QStringLiteral("-20.0 %")},
                         {140, 0x28, QStringLiteral("+20.0 %")},
                         {100, 0x00, QStringLiteral("+0.0 %")},
                         {1, 0x80 | 99, QStringLiteral("-49.5 %")}};
    for (const Case &c : offsets) {
        M::TRegliBoxes b;
        b.Hyst = 2;
        b.Step = 1;
        b.Period = 3;
        b.PON = 4;
        b.MinLevel = 20;
        b.OffsetBar = c.bar;
        b.Rise = 15;
        b.Decay = 3;
        b.Tx = true;
        m.RegliBoxClick(b);
        EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 13), c.byte13) << c.bar;
        EXPECT_EQ(m.RegliPage().OffsetBar, c.bar);
        EXPECT_EQ(m.RegliPage().OffsetText, c.text);
    }
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 2), 128 + 16 + 12);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 1) & 0x3C, 0x30); // send, restore after power-up
    EXPECT_EQ(m.RegliPage().PON, 4);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 12), 0x3F);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 9) & 0x80, 0x80); // no item chosen: the flags stay
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 11) & 0x80, 0x00);

    const std::pair<int32_t, std::array<uint8_t, 2>> leave[] = {{0, {0x80, 0x00}}, {1, {0, 0}}, {2, {0x80, 0x80}}};
    for (const auto &[item, flags] : leave) {
        M::TRegliBoxes b;
        b.LowLeave = item;
        b.OffsetBar = 100;
        m.RegliBoxClick(b);
        EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 11) & 0x80, flags[0]) << item;
        EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 9) & 0x80, flags[1]) << item;
        EXPECT_EQ(m.RegliPage().LowLeave, item);
    }

    // Below version 67 there is no "switch off" item and the power-up group is fixed.
    Make(0x950010, 66);
    Config(2, {19, 0x94, 0x03, 100, 185, 160, 50, 10, 20, 0x80 | 60, 70, 0x80 | 5, 0x21, 0x00});
    M older(e.get(), false);
    EXPECT_EQ(older.RegliPage().LowLeave, -1);
    EXPECT_FALSE(older.RegliPage().PONEnabled);
    EXPECT_EQ(older.LowLeaveItemCount(), 2);
    EXPECT_EQ(older.HysteresisUnit(), QStringLiteral("lx"));
}

TEST_F(TrVzSetupModelTest, RegulatorTypedValuesAndSteps)
{
    Config(2, {19, 0x94, 0x00, 100, 185, 160, 50, 0x80 | 10, 20, 60, 70, 5, 0x21, 0x00});
    M m(e.get(), false);
    const std::pair<const char *, int32_t> levels[] = {{"100", 200},  {"150", 200}, {"50.25", 100},
                                                       {"55.5", 111}, {"-3", 0},    {"55,5", 111}};
    for (const auto &[text, half] : levels) {
        M::TRegliEdits ed;
        ed.InitLevel = QString::fromLatin1(text);
        m.ApplyRegliEdits(ed);
        EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 5), half) << text;
    }
    M::TRegliEdits ed;
    ed.InitLevel = QStringLiteral("x");
    ed.Normal = QStringLiteral("1e9");
    ed.OffTime = QStringLiteral("15:00");
    ed.LowTime = QStringLiteral("soon");
    m.ApplyRegliEdits(ed);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 5), 111); // unreadable: unchanged
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 4), 248); // at most 248
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 7), 0x80 | 75);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 9), 60);

    // The normal level never goes below the low level.
    m.RegliLightTrack(4, 101);
    m.StepRegliLight(4, -1);
    m.StepRegliLight(4, -1);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 4), 100);
    m.StepRegliLight(3, +1);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 3), 101);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 4), 101);
    m.RegliLightTrack(6, 16);
    m.StepRegliLight(6, -1);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 6), 16);
    m.RegliLightTrack(4, 248);
    m.StepRegliLight(4, +1);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 4), 248);
    m.StepInitLevel(+100);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 5), 200);
    m.StepRegliTime(7, -200);
    EXPECT_EQ(M::Cfg(m.NastaveniRegLi, 7), 0x80);
}

TEST_F(TrVzSetupModelTest, OkWritesOnlyWhatChanged)
{
    Config(0, {67, 0x90, 0x20, 75, 100, 20, 0, 0});
    Config(1, {83, 0x80, 1, 2, 3});
    std::vector<uint8_t> longRegli(16, 0x33);
    longRegli[0] = 19;
    Config(2, longRegli);
    e->MemBase.Mem[27] = 0x40;
    e->MemBase.Mem[29] = 0x55;
    M m(e.get(), false);
    m.LightBoxClick(true, false, true);
    m.StepInitLevel(-1);
    m.Base.SetManControl(true);
    m.Apply();

    EXPECT_EQ(Obj(0)->MemConfig, (TBytes{67, 0x90, 0x20, 75, 100, 20, 0, 0}));
    EXPECT_NE(Obj(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(Obj(1)->MemConfig, (TBytes{83, 0x9C, 1, 2, 3})); // send ticks repeat too
    EXPECT_EQ(Obj(1)->MemConfigState, MemState::Changed);
    EXPECT_EQ(Obj(2)->MemConfig[5], 0x32);
    EXPECT_EQ(Obj(2)->MemConfig[15], 0x33); // beyond the shadow: as it was
    EXPECT_EQ(e->MemBase.Mem[27] & 0x01, 0x01);
    EXPECT_EQ(e->MemBase.Mem[29], 0x55);
}

// Manual control is the box's, both ways: cleared it writes bits 1-0 as 10 (not allowed).
TEST_F(TrVzSetupModelTest, OkWritesManualControlAsTheBoxSays)
{
    e->MemBase.Mem[27] = 0x45;
    M m(e.get(), false);
    EXPECT_TRUE(m.Base.ManControl);
    m.Base.SetManControl(false);
    m.Base.SetSearchIndex(2);
    m.Apply();
    EXPECT_EQ(e->MemBase.Mem[27], 0xC6);
}

} // namespace
