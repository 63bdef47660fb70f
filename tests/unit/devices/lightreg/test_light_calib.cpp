// The light calibration assistant without a window: its measuring cycle over the element's object
// commands (the command engine's answers stood in for by setting the states it would set), the
// rows of a ten-step run with their order, sequence numbers and CSV text, the requested level's
// rules, a full table refusing a row, the floor light as typed, and the start refused on a
// device that cannot take the commands.
#include "base/Services.h"
#include "devices/lightreg/LightCalib.h"
#include "devices/lightreg/LightRegElement.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

#include <cmath>

namespace {

constexpr uint32_t kMultiCmd = 0x1000000;

// The device's 24-bit float of a positive value: mantissa 0x8000 + bits 14-0, exponent bits 22-15.
uint32_t Float24Of(double v)
{
    int e = 142;
    while (v * std::ldexp(1.0, 142 - e) >= 65536.0)
        ++e;
    while (v * std::ldexp(1.0, 142 - e) < 32768.0)
        --e;
    const auto m = uint32_t(std::lround(v * std::ldexp(1.0, 142 - e))) - 0x8000u;
    return uint32_t(e) << 15 | (m & 0x7FFFu);
}

class LightCalibTest : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> e;
    TManualClock clock;
    TScriptedPrompt prompt;
    TZRF8Object *light = nullptr, *regli = nullptr;
    double luxPerLevel = 2.0; // what the simulated sensor sees of its own luminaire

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        SetClock(&clock);
        SetPrompt(&prompt);
        e = TZRF8InitElement::NewElement(0x9E1020, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->FWAbleFnc |= kMultiCmd;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            o->ObjType = 0;
            o->MemConfig.clear();
        }
        light = e->ObjectOfIndex(1);
        regli = e->ObjectOfIndex(2);
        ASSERT_TRUE(light && regli);
        light->ObjType = LightRegObj::Light;
        // Default sensor (sensor 1 on this family), LCORR1 2.0, LCORR2 0.125, LCORR3 1.5.
        light->MemConfig = {0x53, 0x90, 0x06, 0x40, 0x00, 0x3E, 0x00, 0x3F, 0xC0, 0x00, 0x09, 0x00};
        regli->ObjType = LightRegObj::RegliGen2;
        regli->MemConfig.assign(22, 0);
        regli->MemConfig[0] = LightRegObj::RegliGen2;
    }
    void TearDown() override
    {
        SetPrompt(nullptr);
        SetClock(nullptr);
        e.reset();
        CatalogueTextsTest::TearDown();
    }

    // What the command engine does with the element's commands: a multi-object command sent is
    // answered (each read puts the object's state), a single command is written and read back.
    void Serve()
    {
        if (e->ObjMultiState == 32) {
            const TBytes &c = e->ObjMultiCmdCache;
            for (size_t i = 0; i + 1 < c.size(); i += 2 + size_t(c[i + 1] >= 0xC0 ? c[i + 1] & 7 : c[i + 1] & 0x3F)) {
                TZRF8Object *o = e->ObjectOfIndex(c[i] & 0x3F);
                if (c[i + 1] == 0 && o == light)
                    light->MemState = LightState();
                else if (c[i + 1] == 0x04 && o == regli)
                    regliLevel = c[i + 3];
                if (c[i + 1] == 0 && o)
                    o->MemStateState = MemState::Read;
            }
            e->ObjMultiState = 8;
        }
        if (regli->MemStateState == MemState::ToWrite) {
            if (regli->CMD.size() >= 3 && regli->CMD[0] == 0x04)
                regliLevel = regli->CMD[2];
            regli->MemStateState = MemState::Read;
        }
    }
    // The light object's state: sensor 1 (bytes 8-10) sees the luminaire at the regulator's level.
    TBytes LightState() const
    {
        TBytes s(14, 0);
        s[0] = 0x70;
        const uint32_t raw = Float24Of(10.0 + luxPerLevel * regliLevel);
        s[8] = uint8_t(raw >> 16);
        s[9] = uint8_t(raw >> 8);
        s[10] = uint8_t(raw);
        return s;
    }
    // Ticks of the window's timer until the assistant reads the light (state 32), at most n.
    bool TickUntilRead(TLIGHTCALIB &c, int n = 100)
    {
        for (int i = 0; i < n; ++i) {
            clock.advance(200);
            c.Process(200);
            Serve();
            if (c.AState == 32)
                return true;
        }
        return false;
    }

    int32_t regliLevel = 0;
};

TEST_F(LightCalibTest, TenStepRunFillsTheTableSortedByLevel)
{
    TLIGHTCALIB c(e.get());
    c.Init();
    EXPECT_EQ(c.LightSensIndex, 1); // the default sensor of this family
    EXPECT_FLOAT_EQ(c.LightCorr1, 2.0f);
    EXPECT_FLOAT_EQ(c.LightCorr2, 0.125f);
    EXPECT_FLOAT_EQ(c.LightCorr3, 1.5f);
    EXPECT_EQ(c.OutputLevelRQ, 200);

    ASSERT_TRUE(c.StartStopClick());
    EXPECT_EQ(c.AState, 10);
    c.Process(200);
    // The start: priority, motion coupling off, dimming to the level with a new value, in one go.
    EXPECT_EQ(e->ObjMultiCmdCache,
              (TBytes{0x82, 0xF1, 0x10, 0x82, 0x02, 0xA8, 0x00, 0x82, 0x04, 0x40, 0xC8, 0x00, 0x0D}));
    EXPECT_EQ(e->ObjMultiState, 32);
    EXPECT_GT(e->CMDIHoldTime, clock.now());
    Serve();
    c.Process(200);
    EXPECT_EQ(c.AState, 20);
    EXPECT_EQ(c.IntText(), QStringLiteral("?"));

    for (int step = 0; step < 10; ++step) {
        SCOPED_TRACE(step);
        const int32_t level = 200 - 20 * step;
        ASSERT_TRUE(TickUntilRead(c));
        EXPECT_EQ(regliLevel, level);
        const float raw = float(10.0 + luxPerLevel * level);
        EXPECT_FLOAT_EQ(c.LightIntRAW, raw);
        EXPECT_FLOAT_EQ(c.LightIntFin, raw * 3.0f);
        EXPECT_TRUE(c.StateText().startsWith(QStringLiteral("32 -"))) << c.StateText().toStdString();
        // Reads go on every 3 s while the floor is measured.
        clock.advance(3100);
        c.Process(200);
        EXPECT_EQ(c.AState, 30);
        ASSERT_TRUE(TickUntilRead(c));
        // The floor light typed, taken when the edit is left.
        EXPECT_FALSE(c.StepEnabled()) << "no floor light yet";
        c.FloorTextChanged(QString::number(level * 4 + 7));
        EXPECT_EQ(c.FloorMark(), TLIGHTCALIB::TFloorMark::Number);
        c.FloorTextTaken();
        ASSERT_TRUE(c.StepEnabled());
        EXPECT_EQ(c.StepClick(false), 0); // lower levels go first
        EXPECT_EQ(c.AState, 20);
        EXPECT_EQ(c.LightIntFin, -1.0f);
        if (step == 0) {
            // The new level goes out alone, as a single command.
            c.Process(200);
            EXPECT_EQ(regli->CMD, (TBytes{0x04, 0x40, 0xB4, 0x00, 0x0D}));
        }
    }
    ASSERT_EQ(c.UsedRows(), 10);
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const TLIGHTCALIB::TRow &r = c.Table[size_t(i)];
        const int32_t level = 20 + 20 * i;
        EXPECT_EQ(r.Level, level);
        EXPECT_EQ(r.Seq, 9 - i);
        EXPECT_FLOAT_EQ(r.Internal, float(10.0 + luxPerLevel * level) * 3.0f);
        EXPECT_FLOAT_EQ(r.Floor, float(level * 4 + 7));
        EXPECT_FLOAT_EQ(r.Delta, r.Floor - r.Internal);
        if (i > 0) {
            EXPECT_GT(r.Internal, c.Table[size_t(i - 1)].Internal);
        }
    }
    // 100 %: the sensor's own value 410 lx, multiplied by 2 and 1.5; floor 807 lx.
    EXPECT_EQ(c.GridRow(10),
              (QStringList{QStringLiteral("100 % (0)"), QStringLiteral("410.000"), QStringLiteral("1230.000"),
                           QStringLiteral("807.000"), QStringLiteral("-423.0")}));
    EXPECT_EQ(c.GridRow(11), QStringList(5, QString()));
    const QStringList lines = c.TableCsv().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 12); // header, ten rows, the empty rest after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("index;vystup;senzor[lux];interni[lux];externi[lux];delta[lux];;;"));
    EXPECT_EQ(lines[10], QStringLiteral("10;100 %;410.000;1230.000;807.000;-423.0;"));
    EXPECT_TRUE(lines[11].isEmpty());

    // Stop at 0 %: priority back, motion coupling on, dimming without a new value.
    ASSERT_TRUE(TickUntilRead(c));
    EXPECT_EQ(c.OutputLevelRQ, 0);
    EXPECT_EQ(c.StartCaption(), QStringLiteral("Stop"));
    c.StartStopClick();
    c.Process(200);
    EXPECT_EQ(e->ObjMultiCmdCache,
              (TBytes{0x82, 0xF1, 0x00, 0x82, 0x02, 0xA4, 0x00, 0x82, 0x04, 0x40, 0x00, 0x00, 0x05}));
    c.Process(200);
    EXPECT_EQ(c.AState, 0);
    EXPECT_EQ(c.StartCaption(), QStringLiteral("Start"));
    EXPECT_TRUE(prompt.Calls().empty());
}

TEST_F(LightCalibTest, RowsKeepLevelOrderAndMeasurementSequence)
{
    TLIGHTCALIB c(e.get());
    c.Init();
    EXPECT_EQ(c.AddTableRow(200, 1, 0), 0);
    EXPECT_EQ(c.AddTableRow(160, 2, 0), 0);
    EXPECT_EQ(c.AddTableRow(180, 3, 0), 1);
    EXPECT_EQ(c.AddTableRow(180, 4, 0), 2); // the newer row of a level goes after the older one
    const int32_t seq[] = {1, 2, 3, 0};
    const float floor[] = {2, 3, 4, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.Table[i].Seq, seq[i]);
        EXPECT_EQ(c.Table[i].Floor, floor[i]);
    }
    // Multipliers of 0 leave the sensor's own value unknown instead of dividing by zero.
    c.LightCorr3 = 0;
    EXPECT_EQ(c.GridRow(1)[1], QStringLiteral("?"));
}

TEST_F(LightCalibTest, RequestedLevelRules)
{
    struct Case {
        int32_t from, out;
        bool relative;
        int32_t to;
    } cases[] = {
        {200, 20, true, 200}, {0, -20, true, 0},      {0, 110, false, 110},
        {0, 115, false, 100}, {200, 300, false, 200}, {100, -15, true, 80},
    };
    TLIGHTCALIB c(e.get());
    c.Init();
    for (const Case &k : cases) {
        c.OutputLevelRQ = k.from;
        c.ChangeOutput(k.out, k.relative);
        EXPECT_EQ(c.OutputLevelRQ, k.to) << k.from << " " << k.out << " " << k.relative;
        EXPECT_EQ(c.AState, 0) << "an idle assistant only keeps the level";
    }
    // Past the start a new level measures anew.
    c.AState = 32;
    c.LightIntFin = 5;
    c.OutputChosen(60);
    EXPECT_EQ(c.OutputLevelRQ, 60);
    EXPECT_EQ(c.AState, 20);
    EXPECT_EQ(c.LightIntFin, -1.0f);
    EXPECT_EQ(c.LightExtFin, -1.0f);
}

TEST_F(LightCalibTest, FullTableTakesNoFurtherRow)
{
    TLIGHTCALIB c(e.get());
    c.Init();
    for (int32_t i = 0; i < TLIGHTCALIB::TableRows; ++i)
        ASSERT_GE(c.AddTableRow(uint8_t(i % 201), float(i), 0), 0);
    const auto before = c.Table;
    EXPECT_EQ(c.AddTableRow(0, 999, 0), -1);
    EXPECT_EQ(c.UsedRows(), TLIGHTCALIB::TableRows);

    // "-" on a full table while measuring: refused with a message, the level and rows stay.
    c.AState = 32;
    c.OutputLevelRQ = 120;
    c.LightExtFin = 50;
    c.LightIntFin = 40;
    EXPECT_EQ(c.StepClick(false), -1);
    EXPECT_EQ(c.OutputLevelRQ, 120);
    EXPECT_EQ(c.AState, 32);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(c.Table[i].Seq, before[i].Seq);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Warning);
    // The CSV text holds all 101 rows.
    EXPECT_EQ(c.TableCsv().count(QStringLiteral("\r\n")), 1 + TLIGHTCALIB::TableRows);
}

TEST_F(LightCalibTest, FloorLightAsTyped)
{
    TLIGHTCALIB c(e.get());
    c.Init();
    c.AState = 32;
    c.FloorTextChanged(QStringLiteral("12,5"));
    EXPECT_EQ(c.FloorMark(), TLIGHTCALIB::TFloorMark::Number);
    EXPECT_TRUE(c.StepEnabled());
    c.FloorTextChanged(QStringLiteral("12,5x"));
    EXPECT_EQ(c.FloorMark(), TLIGHTCALIB::TFloorMark::NotNumber);
    EXPECT_FALSE(c.StepEnabled());
    // Taken 3 s after the last change even when the edit is not left.
    clock.advance(2900);
    c.Process(200);
    EXPECT_TRUE(c.LightExtChange);
    clock.advance(200);
    c.Process(200);
    EXPECT_FALSE(c.LightExtChange);
    EXPECT_EQ(c.LightExtFin, -1.0f);
    EXPECT_EQ(c.FloorText(), QString());
    EXPECT_FALSE(c.StepEnabled());
    c.FloorTextChanged(QStringLiteral(" 250.25 "));
    c.FloorTextTaken();
    EXPECT_FLOAT_EQ(c.LightExtFin, 250.25f);
    EXPECT_EQ(c.FloorMark(), TLIGHTCALIB::TFloorMark::Normal);
    EXPECT_TRUE(c.StepEnabled());
}

TEST_F(LightCalibTest, StartRefusedWhereTheCycleCouldNotRun)
{
    struct Case {
        const char *what;
        bool multiCmd, regulator;
        const char *says; // a word of the message (this test's language document lacks the texts)
    } cases[] = {
        {"no multi-object command", false, true, "firmware"},
        {"no second-generation regulator", true, false, "regulator"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        prompt.Clear();
        e->FWAbleFnc = k.multiCmd ? (e->FWAbleFnc | kMultiCmd) : (e->FWAbleFnc & ~kMultiCmd);
        regli->ObjType = k.regulator ? LightRegObj::RegliGen2 : LightRegObj::RegliGen1;
        TLIGHTCALIB c(e.get());
        c.Init();
        EXPECT_FALSE(c.StartStopClick());
        EXPECT_EQ(c.AState, 0);
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_EQ(prompt.Calls()[0].kind, TPromptKind::Warning);
        EXPECT_TRUE(prompt.Calls()[0].text.contains(QLatin1String(k.says))) << prompt.Calls()[0].text.toStdString();
        for (int i = 0; i < 5; ++i)
            c.Process(200);
        EXPECT_TRUE(e->ObjMultiCmdCache.empty());
        EXPECT_TRUE(regli->CMD.empty());
        EXPECT_EQ(regli->MemStateState, 0);
    }
}

} // namespace
