// The DALI light sensor's state page without its widgets, beside the second-generation page it
// varies: the light sensor's flags from the top byte of the light, "> 32000 lx" and no colour, the
// motion sensor's "no sensor" flag carried over to the light, the regulators' remaining times in
// whole seconds, the identification time list and where identification and the test telegram go;
// and its developer panel's DALI controls, which edit the controller's shadow, not the object.
#include "base/Codings.h"
#include "base/Services.h"
#include "devconfig/ReceiverState.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2DaliAc.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/TrVz2State.h"
#include "model/Object.h"
#include "unit/devices/lightreg/trvz2_fixture.h"

namespace {

using M = TTrVz2SetupModel;

class VzhxStateTest : public TrVz2Fixture {
protected:
    void SetUp() override
    {
        TrVz2Fixture::SetUp();
        MakeDaliSensor(10);
    }
    // The row of the developer light grid, empty when the view writes none.
    static QString GridRow(const TTrVz2LightStateView &v, int32_t row)
    {
        for (const auto &[r, cell] : v.Grid)
            if (r == row)
                return cell.Text;
        return QString();
    }
};

// 0x46FA00 is 32000 lx as the device's 24-bit float, 0x46F9FF just below it; 0x00012C a low light.
TEST_F(VzhxStateTest, LightTextsInBothWindows)
{
    const QString low = Float24ToStr(0x00012C) + " lx";
    const QString below = Float24ToStr(0x46F9FF) + " lx";
    struct Case {
        const char *what;
        TBytes state;
        int32_t pirNoSensor;
        // second-generation window, then the DALI light sensor's
        QString light, lightDali;
        bool err, errDali;
        QString sens, sensDali; // developer grid row 5
        QString sensors, sensorsDali;
    };
    const std::vector<Case> cases{
        {"flags in byte 0 for the second generation, in byte 1 for DALI",
         {0x10, 0x00, 0x01, 0x2C, 0, 0x00, 0x01, 0x2C, 0x00, 0x01, 0x2C, 0x00, 0x01, 0x2C},
         -1,
         low,
         low,
         false,
         false,
         "S0",
         "",
         low + " / !" + low + " / !" + low,
         low + " / " + low + " / " + low},
        {"32000 lx and more",
         {0x00, 0x46, 0xFA, 0x00, 0},
         -1,
         Float24ToStr(0x46FA00) + " lx",
         "> 32000 lx",
         false,
         false,
         "",
         "Sens2! ",
         "",
         ""},
        {"just below 32000 lx", {0x00, 0x46, 0xF9, 0xFF, 0}, -1, below, below, false, false, "", "Sens2! ", "", ""},
        {"no sensor in byte 0", {0x80, 0x00, 0x01, 0x2C, 0}, -1, low, low, true, false, "NOSEN! ", "", "", ""},
        {"no sensor in byte 1",
         {0x00, 0xB0, 0x01, 0x2C, 0},
         -1,
         Float24ToStr(0xB0012C) + " lx",
         Float24ToStr(0xB0012C) + " lx",
         false,
         true,
         "",
         "NOSEN! Sens0! Sens1! ",
         "",
         ""},
        {"the motion sensor has no sensor", {0x00, 0x00, 0x01, 0x2C, 0}, 1, low, low, false, true, "", "", "", ""},
        {"the motion sensor has its sensor", {0x00, 0x00, 0x01, 0x2C, 0}, 0, low, low, false, false, "", "", "", ""},
    };
    M second(e.get(), true, 100);
    M dali(e.get(), true, 100, true);
    // A configured correction colours the second generation's light; never the DALI sensor's.
    for (M *m : {&second, &dali}) {
        m->DeviceFeatures |= 0x8000;
        m->NastaveniLight[6] = 1;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TTrVz2LightStateView s = TrVz2LightStateView(second, c.state, c.pirNoSensor);
        const TTrVz2LightStateView d = TrVz2LightStateView(dali, c.state, c.pirNoSensor);
        ASSERT_TRUE(s.Known);
        ASSERT_TRUE(d.Known);
        EXPECT_EQ(s.LightText, c.light);
        EXPECT_EQ(d.LightText, c.lightDali);
        EXPECT_EQ(GridRow(d, 7), c.lightDali);
        EXPECT_EQ(s.ErrVisible, c.err);
        EXPECT_EQ(d.ErrVisible, c.errDali);
        EXPECT_EQ(s.BarVisible, !c.err);
        EXPECT_EQ(d.BarVisible, !c.errDali);
        EXPECT_EQ(GridRow(s, 5), c.sens);
        EXPECT_EQ(GridRow(d, 5), c.sensDali);
        EXPECT_EQ(d.Colour, TTrVz2LightColour::Normal);
        if (c.state.size() < 14) {
            EXPECT_EQ(d.SensorsText, c.sensorsDali);
        } else {
            EXPECT_EQ(s.SensorsText, c.sensors);
            EXPECT_EQ(d.SensorsText, c.sensorsDali);
            EXPECT_NE(s.Colour, TTrVz2LightColour::Normal);
        }
    }
}

TEST_F(VzhxStateTest, MotionSensorBarWaitsForSensorOneAndHasNoDiagnosticRows)
{
    M second(e.get(), true, 100);
    M dali(e.get(), true, 100, true);
    const TBytes faulty{0x08, 0x10, 3, 4, 5, 20}; // sensor 1 faulty, 20 s to switch-off
    const TTrVz2PirStateView s = TrVz2PirStateView(second, faulty);
    const TTrVz2PirStateView d = TrVz2PirStateView(dali, faulty);
    EXPECT_TRUE(s.TimerVisible);
    EXPECT_FALSE(d.TimerVisible);
    EXPECT_EQ(d.Grid[9].Text, s.Grid[9].Text);
    EXPECT_TRUE(TrVz2PirStateView(dali, {0x08, 0x20, 3, 4, 5, 20}).TimerVisible); // sensor 2 faulty
    EXPECT_EQ(d.GridRows, 10);
    EXPECT_EQ(s.GridRows, 14);
}

TEST_F(VzhxStateTest, RegulatorTimesInWholeSeconds)
{
    for (const auto &[byte, text] : std::vector<std::pair<uint8_t, QString>>{
             {0x00, "- s"},
             {0x80, "- s"}, // bit 7 is not part of the time
             {1, "1 s"},
             {12, "15 s"},
             {40, "3:15 s"},
             {127, "> " + SecondsToTimeStr(0, false, RegliTimeSeconds(126)) + " s"},
             {0xFF, "> " + SecondsToTimeStr(0, false, RegliTimeSeconds(126)) + " s"},
         }) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(TrVz2DaliTimeText(byte), text);
    }
    EXPECT_NE(TrVz2DaliTimeText(127), TrVz2DaliTimeText(126));
}

TEST_F(VzhxStateTest, RegulatorColumnOfTheDaliSensor)
{
    Give(3, LightRegObj::RegliGen2, 24);
    M dali(e.get(), true, 100, true);
    ASSERT_TRUE(dali.Regli2Used);
    // Normal level, normal time code 12, low time 0, dimm time 127.
    Obj(3)->MemState = {0x06, 100, 50, 0, 12, 0, 0x00, 0x01, 0x2C, 0x80, 127, 0x10};
    const TTrVz2RegliColumn c = TrVz2RegliColumn(dali, 0, 1, 2, nullptr);
    ASSERT_TRUE(c.Valid);
    EXPECT_EQ(c.RowCount, 12);
    auto row = [&c](const char *caption) {
        for (const TTrVz2StateRow &r : c.Rows)
            if (r.CaptionPath == QLatin1String(caption))
                return r.Text;
        return QStringLiteral("(none)");
    };
    EXPECT_EQ(row("Regli/State/DimmTime"), TrVz2DaliTimeText(127));
    EXPECT_EQ(row("Regli/State/HighTime"), "15 s");
    EXPECT_EQ(row("Regli/State/LowTime"), "- s");
    EXPECT_EQ(c.Reg0OutCaption, "RegOut");
    EXPECT_EQ(c.PirToReg0Caption, "PirToReg");
    EXPECT_EQ(c.Reg0Out, LevelToStr(100));

    // The same regulator in the second-generation window keeps its time-code texts.
    M second(e.get(), true, 100);
    const TTrVz2RegliColumn s = TrVz2RegliColumn(second, 0, 1, 2, nullptr);
    EXPECT_EQ(s.Reg0OutCaption, "Reg0Out");
    EXPECT_EQ(s.Rows[c.Rows.size() - 1].CaptionPath, c.Rows.back().CaptionPath);
    EXPECT_NE(s.Rows[7].Text, c.Rows[7].Text); // the dimm time

    // First-layout regulators: eleven rows and no dimm time.
    Give(3, LightRegObj::RegliGen1, 14);
    M first(e.get(), true, 100, true);
    ASSERT_FALSE(first.Regli2Used);
    EXPECT_EQ(TrVz2RegliColumn(first, 0, 1, 2, nullptr).RowCount, 11);
}

TEST_F(VzhxStateTest, IdentificationTimeList)
{
    EXPECT_EQ(TrVz2IdentTimeItems(), (QStringList{"5 s", "10 s", "15 s", "30 s", "60 s", "120 s"}));
    for (const auto &[text, seconds] : std::vector<std::pair<QString, int32_t>>{
             {"5 s", 5}, {"30 s", 30}, {"120 s", 120}, {"", 10}, {"s", 10}, {"x s", 10}, {"30", 10}}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(TrVz2IdentTimeSeconds(text), seconds);
    }
}

TEST_F(VzhxStateTest, IdentificationAndTestTelegramTargets)
{
    TManualClock testClock{100000};
    SetClock(&testClock);
    {
        // No regulator: identification goes to the element's first object, the test telegram
        // nowhere.
        M m(e.get(), true, 100, true);
        TTrVz2StateFollow f(m);
        ASSERT_TRUE(f.Identify(30));
        EXPECT_EQ(Obj(0)->CMD, (TBytes{0x02, 0xFD, 0x1E}));
        EXPECT_FALSE(f.SendPirTestTelegram());
        EXPECT_EQ(Obj(0)->CMD, (TBytes{0x02, 0xFD, 0x1E}));
    }
    Obj(0)->CMD.clear();
    Give(3, LightRegObj::RegliGen2, 24);
    Give(4, LightRegObj::RegliGen2, 24);
    {
        // With regulators both go to the first of them.
        M m(e.get(), true, 100, true);
        TTrVz2StateFollow f(m);
        ASSERT_TRUE(f.Identify(10));
        EXPECT_EQ(Obj(3)->CMD, (TBytes{0x02, 0xFD, 0x0A}));
        ASSERT_TRUE(f.SendPirTestTelegram());
        EXPECT_EQ(Obj(3)->CMD, (TBytes{0x04, 0xFD, 0x00, 0x02, 0xFF}));
        EXPECT_TRUE(Obj(0)->CMD.empty());
        EXPECT_TRUE(Obj(4)->CMD.empty());
        EXPECT_FALSE(f.AllSettled()); // the regulator is read once more
    }
    {
        // The second-generation window on the same device: always the first object.
        M m(e.get(), true, 100);
        TTrVz2StateFollow f(m);
        ASSERT_TRUE(f.Identify(10));
        EXPECT_EQ(Obj(0)->CMD, (TBytes{0x02, 0xFD, 0x0A}));
    }
    SetClock(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Developer panel: the controller's configuration in its shadow

TEST_F(VzhxStateTest, DaliControlsEditTheControllersShadowOnly)
{
    using F = TDaliACSetup::Field;
    const TBytes cfg{0x08, 0x80, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x44, 0x00, 0x00};
    Obj(2)->MemConfig = cfg;
    struct Case {
        F field;
        int32_t tag, value;
        size_t shadowByte; // configuration byte + 1
        uint8_t expect;
    };
    const std::vector<Case> cases{
        {F::DevGroup, 4, 1, 3, 0x04},   {F::DevGroup, 4, 0, 3, 0x00},    {F::OpMode, 0, 0x80, 4, 0x80},
        {F::ShortAddr, 0, 20, 5, 0x14}, {F::ShortAddr, 0, 255, 5, 0xFF}, {F::Flag, 64, 1, 6, 0x40},
        {F::DDActive, 128, 1, 7, 0x8F}, {F::DDActive, 1, 0, 7, 0x0E},    {F::Map, 0, 2, 8, 0x84},
        {F::RepeatArc, 0, 3, 8, 0x74},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.field));
        M m(e.get(), true, 100, true);
        ASSERT_EQ(m.NastaveniDaliAc[0], cfg.size());
        auto before = m.NastaveniDaliAc;
        ASSERT_TRUE(TrVz2DaliAc::Click(m, c.field, c.tag, c.value));
        EXPECT_EQ(m.NastaveniDaliAc[c.shadowByte], c.expect);
        before[c.shadowByte] = c.expect;
        EXPECT_EQ(m.NastaveniDaliAc, before); // no other byte
        EXPECT_TRUE(m.ChangeObjDaliAC);
        EXPECT_EQ(Obj(2)->MemConfig, cfg); // the object waits for OK
    }

    M m(e.get(), true, 100, true);
    const TDaliACSetup::TAdvanced a = TrVz2DaliAc::Advanced(m);
    EXPECT_EQ(a.raw, "DaliACCfg: 0A 08 80 00 00 00 00 0F 44 00 00");
    EXPECT_EQ(a.ddActive, 0x0F);
    EXPECT_EQ(a.dimms, 4);
    EXPECT_EQ(a.repeatArc, 0);
    EXPECT_EQ(a.map, 1);

    // Fewer than three configuration bytes: nothing to edit.
    Obj(2)->MemConfig = {0x08, 0x80};
    M two(e.get(), true, 100, true);
    const auto shadow = two.NastaveniDaliAc;
    EXPECT_FALSE(TrVz2DaliAc::Click(two, F::DevGroup, 1, 1));
    EXPECT_EQ(two.NastaveniDaliAc, shadow);
    EXPECT_FALSE(two.ChangeObjDaliAC);
    EXPECT_EQ(TrVz2DaliAc::Advanced(two).raw, "DaliACCfg: 02 08 80");
    Obj(2)->MemConfig.resize(3);
    M three(e.get(), true, 100, true);
    EXPECT_TRUE(TrVz2DaliAc::Click(three, F::DevGroup, 1, 1));

    // A configuration longer than the shadow: the text shows what the shadow keeps.
    Obj(2)->MemConfig.assign(40, 0x11);
    M longer(e.get(), true, 100, true);
    EXPECT_EQ(TrVz2DaliAc::Advanced(longer).raw.count(QLatin1Char(' ')), M::DaliAcShadowLen);
}

} // namespace
