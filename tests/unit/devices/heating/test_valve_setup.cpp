// The valve drive's setup model: the channel bytes each control stores (levels and their limits,
// below-minimum and above-maximum handling, period codes, output mode, watchdog), the period list
// and its texts, the state with its PWM timing, the level command and its read-back, and what OK
// writes.
#include "base/Services.h"
#include "devices/heating/ValveElement.h"
#include "devices/heating/ValveSetupModel.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class ValveSetupTest : public ::testing::Test {
protected:
    TManualClock clock{1000, 46000.5};

    void SetUp() override
    {
        SetClock(&clock);
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        SetClock(nullptr);
        AppSetup.DbgFcnEn = 0;
        AppSetup.DbgMode = false;
    }

    // A readable valve drive: its channels' configurations and channel 0's state.
    static std::unique_ptr<TZRF8ElementValve> Valve(std::initializer_list<const char *> channels,
                                                    const char *state = "0064000000")
    {
        auto e = std::make_unique<TZRF8ElementValve>();
        e->ID = 0x3D0010;
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->IDNum = e->ObjNum = uint8_t(channels.size());
        e->CheckObjectCount(true, true, false);
        int32_t i = 0;
        for (const char *cfg : channels) {
            TZRF8Object *o = e->ObjectOfIndex(i++);
            o->MemConfig = HexBytes(cfg);
            o->ObjType = o->MemConfig[0];
            o->MemConfigState = MemState::Read;
            o->MemStateState = MemState::Read;
        }
        e->ObjectOfIndex(0)->MemState = HexBytes(state);
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        return e;
    }
};

TEST_F(ValveSetupTest, LevelsStayInsideTheirLimits)
{
    struct Case {
        const char *cfg;
        char which; // 'n' minimum, 'x' maximum, 'a' active
        int32_t position;
        int32_t min, max, active;
        int32_t minRangeEnd, maxRangeStart; // the ranges the sliders show afterwards
    } cases[] = {
        {"0780208A00C8C8", 'n', 50, 50, 200, 200, 199, 51},
        {"0780208A00C8C8", 'n', 200, 199, 200, 200, 199, 200}, // at the maximum: just below it
        {"0780208A0000C8", 'n', 10, 0, 0, 200, 0, 1},          // stored maximum 0: the minimum stays 0
        {"0780208A0001C8", 'n', 10, 0, 1, 200, 0, 1},          // stored maximum 1
        {"0780208A00FFC8", 'n', 210, 200, 255, 200, 254, 200}, // stored maximum 255: the slider's end
        {"0780208A1EC8C8", 'x', 20, 30, 31, 200, 30, 31},      // below the minimum: minimum + 1
        {"0780208AC8C8C8", 'x', 100, 200, 200, 200, 199, 200}, // minimum 200: the maximum cannot pass 200
        {"0780208A00C8C8", 'a', 64, 0, 200, 64, 199, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cfg) + " " + c.which + std::to_string(c.position));
        auto v = Valve({c.cfg});
        TValveSetupModel m(v.get(), false);
        if (c.which == 'n')
            m.SetMinLevel(0, c.position);
        else if (c.which == 'x')
            m.SetMaxLevel(0, c.position);
        else
            m.SetActiveLevel(0, c.position);
        EXPECT_EQ(m.MinLevel(0), c.min);
        EXPECT_EQ(m.MaxLevel(0), c.max);
        EXPECT_EQ(m.ActiveLevel(0), c.active);
        EXPECT_EQ(m.MinLevelRange(0), std::make_pair(0, c.minRangeEnd));
        EXPECT_EQ(m.MaxLevelRange(0), std::make_pair(c.maxRangeStart, 200));
        EXPECT_TRUE(m.ChannelChanged(0));
    }
}

TEST_F(ValveSetupTest, LimitHandlingBoxesBothWays)
{
    // Loading byte 2's bits 3-0.
    struct Load {
        int32_t bits;
        bool usedZero, zeroEn, zeroEnEnabled, usedFull, fullEn, fullEnEnabled;
    } loads[] = {
        {0x0, true, true, false, false, false, true},  {0x4, true, true, false, false, false, true}, // 01 as 00
        {0x8, false, true, false, false, false, true}, {0xC, false, false, true, false, false, true},
        {0x1, true, true, false, false, false, true},  {0x2, true, true, false, false, true, true},
        {0x3, true, true, false, true, true, false},
    };
    for (const Load &l : loads) {
        SCOPED_TRACE(l.bits);
        auto v = Valve({"07802000"
                        "0A"
                        "C0"
                        "C8"});
        v->ObjectOfIndex(0)->MemConfig[2] = uint8_t(0x20 | l.bits);
        TValveSetupModel m(v.get(), false);
        EXPECT_EQ(m.MinUsedZero(0), l.usedZero);
        EXPECT_EQ(m.MinZeroEnabled(0), l.zeroEn);
        EXPECT_EQ(m.MinZeroBoxEnabled(0), l.zeroEnEnabled);
        EXPECT_EQ(m.MaxUsedFull(0), l.usedFull);
        EXPECT_EQ(m.Max100Enabled(0), l.fullEn);
        EXPECT_EQ(m.Max100BoxEnabled(0), l.fullEnEnabled);
    }
    // Storing: the ticked boxes make the bits; other bits of byte 2 stay.
    auto v = Valve({"0780E08A0AC0C8"});
    TValveSetupModel m(v.get(), false);
    m.SetMinBoxes(0, false, true);
    m.SetMaxBoxes(0, true, false);
    EXPECT_EQ(m.Cfg(0)[2], 0xEB);
    m.SetMinBoxes(0, false, false);
    m.SetMaxBoxes(0, false, true);
    EXPECT_EQ(m.Cfg(0)[2], 0xEE);
    m.SetMinBoxes(0, true, false);
    m.SetMaxBoxes(0, false, false);
    EXPECT_EQ(m.Cfg(0)[2], 0xE0);
    // The boxes show only while a limit is set.
    EXPECT_TRUE(m.MinBoxesVisible(0));
    EXPECT_TRUE(m.MaxBoxesVisible(0));
    auto full = Valve({"0780208A00C8C8"});
    TValveSetupModel f(full.get(), false);
    EXPECT_FALSE(f.MinBoxesVisible(0));
    EXPECT_FALSE(f.MaxBoxesVisible(0));
}

TEST_F(ValveSetupTest, PeriodCodesTextsSecondsAndList)
{
    struct Case {
        int32_t code;
        const char *text;
        int32_t seconds;
    } cases[] = {
        {0, "(16 kHz)", 0},  {1, "1 s", 1},          {10, "10 s", 10},
        {127, "127 s", 127}, {128, "128 s", 128}, // listed and decoded alike
        {129, "1 min", 60},  {138, "10 min", 600},   {188, "1 h", 3600},
        {248, "2 h", 7200},  {255, "127 min", 7620},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TValveSetupModel::PeriodText(c.code), QString::fromLatin1(c.text)) << c.code;
        EXPECT_EQ(TValveSetupModel::PeriodSeconds(c.code), c.seconds) << c.code;
    }
    // The list: the usual codes, plus the current one when it is not among them.
    auto v = Valve({"0780207B00C8C8"});
    TValveSetupModel m(v.get(), false);
    const std::vector<int32_t> usual = {10, 15, 30, 45, 123, 129, 130, 133, 138, 143, 158, 173, 188, 248};
    EXPECT_EQ(m.PeriodCodes(0), usual);
    // Choosing 10 min: byte 3 and the slow-period bit.
    m.SetPeriodCode(0, 138);
    EXPECT_EQ(m.Cfg(0)[3], 0x8A);
    EXPECT_EQ(m.PeriodCode(0), 138);
    // The fast PWM clears the slow period and the output mode, keeping byte 3.
    m.SetOutputModeLow(0, true);
    EXPECT_EQ(m.Cfg(0)[2], 0x60);
    m.SetPeriodCode(0, 0);
    EXPECT_EQ(m.Cfg(0)[2], 0x00);
    EXPECT_EQ(m.Cfg(0)[3], 0x8A);
    EXPECT_EQ(m.PeriodCode(0), 0);
    EXPECT_FALSE(m.OutputModeVisible(0));
    EXPECT_EQ(m.PeriodCodes(0).front(), 0) << "the current code is listed";
    // The service view lists every code.
    AppSetup.DbgMode = true;
    EXPECT_EQ(m.PeriodCodes(0).size(), 256u);
}

TEST_F(ValveSetupTest, OutputModeWatchdogAndActiveLevel)
{
    auto v = Valve({"0780208A00C8C8"});
    TValveSetupModel m(v.get(), false);
    EXPECT_FALSE(m.OutputModeVisible(0));
    EXPECT_FALSE(m.WatchdogBoxVisible(0));
    EXPECT_FALSE(m.ActiveLevelVisible(0));
    struct Case {
        bool on;
        int32_t radio, mode;
    } cases[] = {{true, 1, 1}, {true, 2, 2}, {true, 3, 3}, {false, 3, 0}};
    for (const Case &c : cases) {
        m.SetWatchdog(0, c.on, c.radio);
        EXPECT_EQ(m.WatchdogMode(0), c.mode);
        EXPECT_EQ(m.Cfg(0)[1], 0x80 | c.mode);
        // Mode 1 drives to the level of byte 6: the active-level group shows it.
        EXPECT_EQ(m.ActiveLevelIsWatchdog(0), c.mode == 1);
        EXPECT_EQ(m.ActiveLevelVisible(0), c.mode == 1);
    }
    m.SetPwrOn(0, true);
    EXPECT_EQ(m.Cfg(0)[1], 0xA0);
    m.SetOutputModeLow(0, true);
    EXPECT_TRUE(m.OutputModeVisible(0));
    EXPECT_TRUE(m.ActiveLevelVisible(0));
    // A drive that holds the low output mode on the fast PWM: the mode is offered only with the
    // slow period.
    auto fast = Valve({"0780400000C8C8"});
    TValveSetupModel f(fast.get(), false);
    EXPECT_TRUE(f.OutputModeLow(0));
    EXPECT_FALSE(f.OutputModeVisible(0));
    AppSetup.DbgFcnEn = DBGFCN_ADVANCED;
    EXPECT_TRUE(m.WatchdogBoxVisible(0));
}

TEST_F(ValveSetupTest, StateWithItsPwmTiming)
{
    struct Case {
        const char *cfg, *state;
        const char *text, *hint;
        int32_t status;
        bool error, pwm;
    } cases[] = {
        // 50 % of 10 min, 150 s of the period run.
        {"0780208A00C8C8", "406400000032", "50.0 %", "ON (5:00) / OFF (5:00) ActualTime: 2:30/ MaxTime: 10:00", 0,
         false, true},
        {"0780208A00C8C8", "0164000000", "50.0 %", "ON (5:00) / OFF (5:00)", 1, false, false},
        {"0780201E00C8C8", "02320000000A", "25.0 %", "ON (7.5) / OFF (22.5)", 2, true, false}, // 30 s: no times
        {"0780008A00C8C8", "0364000000", "50.0 %", "", 3, true, false},                        // fast PWM: no timing
        {"0780208A00C8C8", "00C8000000", "100 %", "", 0, false, false}, // full: neither on nor off
        {"0780208A00C8C8", "0064", "? %", "", -1, false, false},        // short state
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        auto v = Valve({c.cfg}, c.state);
        TValveSetupModel m(v.get(), true);
        const TValveSetupModel::TStateView s = m.State();
        EXPECT_EQ(s.LevelText, QString::fromLatin1(c.text));
        EXPECT_EQ(s.LevelHint, QString::fromLatin1(c.hint));
        EXPECT_EQ(s.Status, c.status);
        EXPECT_EQ(s.StatusError, c.error);
        EXPECT_EQ(s.PwmOn, c.pwm);
        EXPECT_TRUE(s.ControlsEnabled);
    }
    // An edited channel shows no timing until the window opens again: it may no longer hold.
    auto v = Valve({"0780208A00C8C8"}, "406400000032");
    TValveSetupModel m(v.get(), true);
    m.SetPeriodCode(0, 130);
    EXPECT_EQ(m.State().LevelHint, QString());
    // Offline, or with the channel disabled, the controls are off.
    EXPECT_FALSE(TValveSetupModel(v.get(), false).State().ControlsEnabled);
    v->ObjectOfIndex(0)->MemConfig[1] = 0x00;
    EXPECT_FALSE(TValveSetupModel(v.get(), true).State().ControlsEnabled);
}

TEST_F(ValveSetupTest, LevelCommandAndReadBackFollowTheDevice)
{
    auto v = Valve({"0780208A00C8C8"}, "0000000000");
    TZRF8Object *o = v->ObjectOfIndex(0);
    TValveSetupModel off(v.get(), false);
    EXPECT_FALSE(off.SendLevel());
    EXPECT_FALSE(off.ReadState());

    TValveSetupModel m(v.get(), true);
    ASSERT_TRUE(m.TypedLevel(QStringLiteral("37,5")));
    EXPECT_EQ(m.NewLevel(), 75);
    EXPECT_FALSE(m.TypedLevel(QStringLiteral("abc")));
    EXPECT_EQ(m.NewLevel(), 75);
    ASSERT_TRUE(m.SendLevel());
    EXPECT_EQ(o->CMD, (TBytes{3, 1, 75, 0}));
    EXPECT_EQ(o->MemStateState, 64);
    // The engine sent it and read the state back: the first look a second later settles it.
    o->MemState = HexBytes("404B000000");
    o->MemStateState = MemState::Read;
    m.SetNewLevel(10); // the user moved on meanwhile ...
    ASSERT_TRUE(m.SendLevel());
    o->MemStateState = MemState::Read;
    clock.advance(1100);
    EXPECT_TRUE(m.Tick());
    EXPECT_EQ(m.NewLevel(), 75) << "... and the slider follows the device";
    EXPECT_FALSE(m.Tick());

    // A read asks for the state and for the configuration memory with its diagnostic data.
    v->MemConfig.State = MemState::Read;
    ASSERT_TRUE(m.ReadState());
    EXPECT_EQ(o->MemStateState, MemState::ReadRequested);
    EXPECT_EQ(v->MemConfig.State, MemState::ReadRequested);
}

TEST_F(ValveSetupTest, TabsAndThePageOfAllChannels)
{
    constexpr int32_t All = TValveSetupModel::AllStates;
    struct Case {
        std::initializer_list<const char *> channels;
        std::vector<int32_t> tabs;
        int32_t page;
        bool stateGroup;
    } cases[] = {
        {{"0780208A00C8C8"}, {0}, 0, true},
        // Two channels: the page of all channels, chosen at the start, with channel 0's state.
        {{"0780208A00C8C8", "0780208A00C8C8"}, {0, 1, All}, All, true},
        // A disabled channel or one without a kind has no tab.
        {{"0780208A00C8C8", "0700208A00C8C8"}, {0}, 0, true},
        {{"0780208A00C8C8", "0080208A00C8C8", "0780208A00C8C8"}, {0, 2, All}, All, true},
        // Channel 0 disabled: the page of all channels shows no state group.
        {{"0700208A00C8C8", "0780208A00C8C8", "0780208A00C8C8"}, {1, 2, All}, All, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tabs));
        auto v = Valve(c.channels);
        TValveSetupModel m(v.get(), true);
        EXPECT_EQ(m.Tabs(), c.tabs);
        EXPECT_EQ(m.Page(), c.page);
        EXPECT_EQ(m.StateGroupVisible(), c.stateGroup);
        EXPECT_EQ(m.ReadAllVisible(), c.page == All);
    }

    auto v = Valve({"0780208A00C8C8", "0780208A00C8C8"});
    TValveSetupModel m(v.get(), true);
    m.SelectTab(1);
    EXPECT_EQ(m.Page(), 1);
    EXPECT_FALSE(m.StateGroupVisible()) << "only channel 0 has a state group";
    EXPECT_FALSE(m.ReadAllVisible());
    m.SelectTab(3); // no such tab
    EXPECT_EQ(m.Page(), 1);
    TValveSetupModel offline(v.get(), false);
    EXPECT_FALSE(offline.ReadAllVisible());
}

TEST_F(ValveSetupTest, DeveloperDiagnosticsFromTheConfigurationMemory)
{
    auto v = Valve({"0780208A00C8C8"});
    // Four big-endian diagnostic words: VDD 0x0FFF is 3.75 V.
    v->MemConfig.Mem = HexBytes("0FFF000000000000");
    v->MemConfig.Length = 8;
    v->MemConfig.State = MemState::Read;

    // Neither a user nor the debug mode alone sees the diagnostics.
    AppSetup.DbgMode = true;
    {
        TValveSetupModel m(v.get(), true);
        EXPECT_FALSE(m.AdvanceVisible());
        EXPECT_FALSE(m.DiagAvailable());
    }
    AppSetup.DbgFcnEn = DBGFCN_ADVANCED;
    {
        // A channel that is no valve output has none either.
        auto other = Valve({"0380208A00C8C8"});
        EXPECT_FALSE(TValveSetupModel(other.get(), true).AdvanceVisible());
    }
    TValveSetupModel m(v.get(), true);
    ASSERT_TRUE(m.AdvanceVisible());
    EXPECT_FALSE(m.DiagVisible()) << "one channel: its page, not the page of all";
    m.Advance();
    EXPECT_FALSE(m.AdvanceVisible());
    EXPECT_EQ(m.Tabs(), (std::vector<int32_t>{0, TValveSetupModel::AllStates}));
    EXPECT_EQ(m.Page(), TValveSetupModel::AllStates);
    ASSERT_TRUE(m.DiagVisible());
    EXPECT_EQ(m.Diag().Cells[1][1], QStringLiteral("0x0FFF"));
    EXPECT_EQ(m.Diag().Cells[1][2], QStringLiteral("VDD"));
    EXPECT_FALSE(m.Diag().CheckListVisible);

    // New words arrive with the next read; the timer's refresh shows them.
    v->MemConfig.Mem = HexBytes("0800000000000000");
    m.Tick();
    EXPECT_EQ(m.Diag().Cells[1][1], QStringLiteral("0x0800"));
}

TEST_F(ValveSetupTest, ReadAllReadsChannelZeroAndTheDiagnosticsAndNeverRereadsByItself)
{
    auto v = Valve({"0780208A00C8C8", "0780208A00C8C8"}, "0064000000");
    TZRF8Object *o = v->ObjectOfIndex(0);
    v->MemConfig.State = MemState::Read;
    EXPECT_FALSE(TValveSetupModel(v.get(), false).ReadAll());
    EXPECT_EQ(o->MemStateState, MemState::Read);

    TValveSetupModel m(v.get(), true);
    m.SetNewLevel(20);
    ASSERT_TRUE(m.ReadAll());
    EXPECT_EQ(o->MemStateState, MemState::ReadRequested);
    EXPECT_EQ(v->MemConfig.State, MemState::ReadRequested);
    EXPECT_EQ(v->ObjectOfIndex(1)->MemStateState, MemState::Read) << "only channel 0 has a state";

    // The drive answers with another level; a second later the slider follows it once, and the
    // window asks nothing more however long it stays open.
    o->MemState = HexBytes("0050000000");
    o->MemStateState = MemState::Read;
    clock.advance(1100);
    EXPECT_TRUE(m.Tick());
    EXPECT_EQ(m.NewLevel(), 0x50);
    for (int i = 0; i < 20; ++i) {
        clock.advance(1100);
        EXPECT_FALSE(m.Tick());
    }
    EXPECT_EQ(o->MemStateState, MemState::Read);

    // Channel 0 disabled: its read button is off, and so is reading all.
    auto off = Valve({"0700208A00C8C8", "0780208A00C8C8"});
    TValveSetupModel n(off.get(), true);
    EXPECT_FALSE(n.ReadAll());
    EXPECT_EQ(off->ObjectOfIndex(0)->MemStateState, MemState::Read);
}

TEST_F(ValveSetupTest, OkWritesOnlyWhatChanged)
{
    auto v = Valve({"0780208A00C8C8", "0780208A00C8C8"});
    v->MemBase.Mem[27] = 0x45;
    TValveSetupModel m(v.get(), false);
    ASSERT_EQ(m.Channels(), (std::vector<int32_t>{0, 1}));
    m.SetPeriodCode(1, 133);
    m.SetMinLevel(1, 20);
    m.Apply();
    EXPECT_EQ(v->ObjectOfIndex(0)->MemConfigState, MemState::Read);
    EXPECT_EQ(v->ObjectOfIndex(1)->MemConfig, HexBytes("0780208514C8C8"));
    EXPECT_EQ(v->ObjectOfIndex(1)->MemConfigState, MemState::Changed);
    EXPECT_EQ(v->MemBase.State, MemState::Read);
    EXPECT_TRUE(v->ZmenaZobrazeni);

    // The base bytes only when their controls changed.
    TValveSetupModel b(v.get(), false);
    b.Base.SetManProg(false);
    b.Apply();
    EXPECT_EQ(v->MemBase.Mem[27] & 0x04, 0);
    EXPECT_NE(v->MemBase.State, MemState::Read);
}

} // namespace
