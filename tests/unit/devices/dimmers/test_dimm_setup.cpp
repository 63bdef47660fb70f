// The older dimmers' setup window without a window: each channel kind's configuration bytes to what
// the page shows and back, the tabs (the channel is the tab's value), the typed low-level time and
// level, the disabled box with a DALI channel's flags, what OK writes (base byte 39 included), the
// level command with its read-back, and the addressing of a DALI channel with its progress poll.
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/DimmSetupModel.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>

#include <utility>
#include <memory>
#include <tuple>

namespace {

std::string Hex(const TBytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())).toHex().toUpper().toStdString();
}
template <size_t N>
std::string Hex(const std::array<uint8_t, N> &b)
{
    return Hex(TBytes(b.begin(), b.end()));
}

// An older dimmer (firmware 4.00) of the family in id, one object per configuration (hex), a read
// base memory of 48 bytes (byte 39 given) and a configuration memory (32 bytes unless given).
std::unique_ptr<TZRF8Element> Dimmer(int32_t id, const std::vector<const char *> &cfgs, uint8_t b39 = 0,
                                     const TBytes &cfgMem = TBytes(32, 0))
{
    auto e = std::make_unique<TZRF8ElementDimm1>();
    e->ID = id;
    e->CMDIMode = CMDIModes::Normal;
    e->MemBase.Mem = TBytes(48, 0);
    e->MemBase.Length = 48;
    e->MemBase.Mem[14] = 0x04;
    e->MemBase.Mem[16] = 9;
    e->MemBase.Mem[39] = b39;
    e->MemBase.State = MemState::Read;
    e->MemConfig.Mem = cfgMem;
    e->MemConfig.Length = int32_t(cfgMem.size());
    e->MemConfig.State = MemState::Read;
    e->IDNum = e->ObjNum = uint8_t(cfgs.size());
    e->MemOBJName.Mem = TBytes(32 * (cfgs.size() + 1), 0);
    e->MemOBJName.Length = int32_t(e->MemOBJName.Mem.size());
    e->MemOBJName.State = MemState::Read;
    e->CheckObjectCount(true, true, false);
    for (size_t i = 0; i < cfgs.size(); ++i) {
        TZRF8Object *o = e->ObjectOfIndex(int32_t(i));
        o->MemConfig = HexBytes(cfgs[i]);
        o->MemConfigState = MemState::Read;
        o->MemState = HexBytes("0000000000");
        o->MemStateState = MemState::Read;
    }
    e->GetFWParams(true);
    return e;
}

class DimmSetup : public ::testing::Test {
protected:
    TManualClock clock;
    void SetUp() override
    {
        SetClock(&clock);
        AppSetup.DbgFcnEn = 0;
    }
    void TearDown() override
    {
        SetClock(nullptr);
        AppSetup.DbgFcnEn = 0;
    }
};

} // namespace

// What the page shows for each kind of channel, and that its controls give the same bytes back
// before an edit changes exactly the bits of the controls.
TEST_F(DimmSetup, ChannelBytesToControlsAndBackForEveryKind)
{
    struct Case {
        const char *what;
        int32_t id;
        const char *cfg;
        bool service;
        TBytes cfgMem;
        bool m27, m26, m25;
        const char *m26Caption;
        const char *m26Item1;
        bool combo;
        bool dali;
    };
    TBytes loadType(32, 0);
    loadType[30] = 1;
    const Case cases[] = {
        {"mains dimmer", 0x250101, "03A0C52714012C", false, TBytes(32, 0), true, true, false, "Dimm/Config/OutMode",
         "Dimm/Config/OutMode1", false, false},
        {"PWM dimmer, user's period", 0x2D0101, "03802233000000", false, TBytes(32, 0), true, false, true,
         "Dimm/Config/PWMMode", "Dimm/Config/PWMMode1", true, false},
        {"PWM dimmer, service view", 0x2D0101, "03800233000000", true, TBytes(32, 0), true, true, true,
         "Dimm/Config/PWMMode", "Dimm/Config/PWMMode1", false, false},
        {"family 3E, curve option set", 0x3E0101, "03808233000000", false, TBytes(32, 0), false, false, false, "", "",
         false, false},
        {"family 3E, curve option clear", 0x3E0101, "03800233000000", false, TBytes(32, 0), true, false, false, "", "",
         false, false},
        {"DALI output", 0x290101, "04804233100000", false, TBytes(32, 0), false, true, false, "Dimm/Config/OutMode",
         "Dimm/Config/D2OutMode1", false, true},
        {"power dimmer with load type", 0x250101, "05802233000000", false, loadType, true, true, true,
         "Dimm/Config/OutMode", "Dimm/Config/D3OutMode1", false, false},
        {"power dimmer without load type", 0x250101, "05800233000000", false, TBytes(32, 0), true, true, false,
         "Dimm/Config/OutMode", "Dimm/Config/D3OutMode1", false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        AppSetup.DbgFcnEn = k.service ? DBGFCN_ADVANCED : 0;
        auto e = Dimmer(k.id, {k.cfg}, 0, k.cfgMem);
        TDimmSetupModel m(e.get(), false, 0);
        EXPECT_EQ(m.Mode27(0).Visible, k.m27);
        EXPECT_EQ(m.Mode26(0).Visible, k.m26);
        EXPECT_EQ(m.Mode25(0).Visible, k.m25);
        if (k.m26) {
            EXPECT_EQ(m.Mode26(0).Caption, QLatin1String(k.m26Caption));
            EXPECT_EQ(m.Mode26(0).Items[1], QLatin1String(k.m26Item1));
        }
        EXPECT_EQ(m.Mode25ComboVisible(0), k.combo);
        EXPECT_EQ(m.Kind(0) == 4, k.dali);
        // Nothing is changed by looking.
        EXPECT_FALSE(m.ChangeObjConfig[0]);

        // The controls as loaded give the bytes back (hidden groups keep their bits).
        const TDimmSetupModel::TCfg before = m.Cfg(0);
        m.SetRateOrMode(0, m.Mode27(0).Item > 0, m.Mode26(0).Item > 0, m.Mode25(0).Item > 0, m.ManualTime(0),
                        m.RiseTime(0), m.DecayTime(0), m.PwrOn(0));
        EXPECT_EQ(Hex(m.Cfg(0)), Hex(before));
        // Every control changed: byte 1 bit 5, byte 2 bits 7-5 and 3-0, byte 3; bytes 0, 4-6 kept.
        m.SetRateOrMode(0, m.Mode27(0).Item == 0, m.Mode26(0).Item == 0, m.Mode25(0).Item == 0, 15 - m.ManualTime(0),
                        15 - m.RiseTime(0), 15 - m.DecayTime(0), !m.PwrOn(0));
        TDimmSetupModel::TCfg want = before;
        want[1] ^= 0x20;
        want[2] = uint8_t((before[2] & 0xE0) ^ 0xE0) | uint8_t(15 - (before[2] & 0x0F));
        want[3] = uint8_t(~before[3]);
        EXPECT_EQ(Hex(m.Cfg(0)), Hex(want));
        EXPECT_TRUE(m.ChangeObjConfig[0]);
        m.Apply();
        EXPECT_EQ(Hex(e->ObjectOfIndex(0)->MemConfig), Hex(want));
        EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    }
}

// The channel a page edits is the tab's value. Tabs: one per existing channel, the page of all
// states with two or more; Advance gives every object a tab, so a switched-off channel can be
// switched on again.
TEST_F(DimmSetup, TabsCarryTheirChannel)
{
    auto e = Dimmer(0x280101, {"04800233000000", "04800233000000", "04000233000000", "04800233000000"});
    TDimmSetupModel start3(e.get(), false, 3);
    EXPECT_EQ(start3.Tabs(), (std::vector<int32_t>{0, 1, 3, TDimmSetupModel::AllStates}));
    EXPECT_EQ(start3.Page(), 3);
    start3.SetMinLevel(start3.Page(), 20);
    EXPECT_EQ(start3.Cfg(3)[4], 20);
    // The model keeps the minimum within 0..200 whoever sets it, not only the slider.
    const std::pair<int32_t, int32_t> bounds[] = {{250, 200}, {201, 200}, {200, 200}, {-5, 0}};
    for (const auto &[typed, kept] : bounds) {
        start3.SetMinLevel(3, typed);
        EXPECT_EQ(start3.Cfg(3)[4], kept) << typed;
    }
    start3.SetMinLevel(3, 20);
    EXPECT_EQ(start3.Cfg(2)[4], 0);
    EXPECT_FALSE(start3.ChangeObjConfig[2]);

    TDimmSetupModel all(e.get(), false, -1);
    EXPECT_EQ(all.Page(), TDimmSetupModel::AllStates);
    EXPECT_FALSE(all.View(2).GroupVisible);
    EXPECT_TRUE(all.View(3).GroupVisible);
    ASSERT_TRUE(all.AdvanceVisible()); // channel 0 is a DALI output
    all.Advance();
    EXPECT_FALSE(all.AdvanceVisible());
    EXPECT_EQ(all.Tabs(), (std::vector<int32_t>{0, 1, 2, 3, TDimmSetupModel::AllStates}));
    EXPECT_EQ(all.Page(), TDimmSetupModel::AllStates);
    all.SelectTab(2);
    EXPECT_TRUE(all.DisabledVisible(2));
    all.SetDisabled(2, false);
    EXPECT_EQ(all.Cfg(2)[1], 0xC0);

    // One channel: its tab only, chosen whatever was asked for.
    auto one = Dimmer(0x250101, {"03800233000000"});
    TDimmSetupModel single(one.get(), false, -1);
    EXPECT_EQ(single.Tabs(), std::vector<int32_t>{0});
    EXPECT_EQ(single.Page(), 0);
    EXPECT_FALSE(single.DisabledVisible(0)) << "channel 0 can be switched on here, not off";
    EXPECT_FALSE(single.AdvanceVisible());
}

TEST_F(DimmSetup, TypedLowLevelTimeAndLevel)
{
    auto e = Dimmer(0x250101, {"03800233000000"});
    TDimmSetupModel m(e.get(), false, 0);
    struct Case {
        const char *text;
        bool ok;
        int32_t tenths;
    };
    for (const Case &c : {Case{"0.04", true, 0}, Case{"12.34", true, 123}, Case{"12,35", true, 124},
                          Case{"7000", true, 65535}, Case{"1:30", true, 900}, Case{"x", false, 900}}) {
        EXPECT_EQ(m.SetDelay2Text(0, QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(m.Delay2Index(0), c.tenths) << c.text;
    }
    EXPECT_EQ(Hex(m.Cfg(0)).substr(10), "0384"); // big-endian in bytes 5-6
    m.StepDelay2(0, true);
    EXPECT_GT(m.Delay2Index(0), 900);
    m.SetDelay2Text(0, QStringLiteral("0"));
    m.StepDelay2(0, false);
    EXPECT_EQ(m.Delay2Index(0), 0) << "not below 0";

    for (const auto &[text, ok, level] : {std::tuple{"50.2", true, 101}, std::tuple{"150", true, 200},
                                          std::tuple{"0", true, 0}, std::tuple{"?", false, 0}}) {
        EXPECT_EQ(m.TypedLevel(0, QString::fromLatin1(text)), ok) << text;
        EXPECT_EQ(m.NewLevel(0), level) << text;
    }
}

// Switching a DALI channel off clears its flags in the configuration memory as well; OK writes
// the configuration memory only as long as it is, and names only of channels 0-3.
TEST_F(DimmSetup, DisabledDaliChannelAndWhatOkWrites)
{
    TBytes cfgMem(32, 0);
    cfgMem[2] = 0x01; // DALI driver 1.05
    cfgMem[3] = 0x05;
    cfgMem[10] = 0xC0;
    cfgMem[11] = 0x84;
    auto e = Dimmer(0x290101, {"04800233000000", "04C00233000000"}, 0, cfgMem);
    TDimmSetupModel m(e.get(), true, 1);
    EXPECT_EQ(m.DaliGroup(1), 0x84);
    EXPECT_TRUE(m.DaliGroupEnabled(1));
    EXPECT_TRUE(m.DaliAddrButtonVisible(1));
    EXPECT_TRUE(m.DaliAddrButtonEnabled(1));
    EXPECT_TRUE(m.DaliCfgBtnVisible());
    m.SetDisabled(1, true);
    EXPECT_EQ(m.Cfg(1)[1], 0x00);
    EXPECT_EQ(m.CfgMem[10], 0x00);
    EXPECT_FALSE(m.DaliGroupEnabled(1));
    m.SetDisabled(1, false);
    EXPECT_EQ(m.Cfg(1)[1], 0xC0);
    EXPECT_EQ(m.CfgMem[10], 0xC0);
    m.SetDaliGroup(1, 0x9E);
    m.SetDaliGroup(1, 0x85); // not a group target
    EXPECT_EQ(m.DaliGroup(1), 0x9E);
    m.SetChannelName(1, QStringLiteral("Hall"));
    m.Apply();
    EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    EXPECT_EQ(e->MemConfig.Mem[11], 0x9E);
    EXPECT_EQ(e->Nazev(1, false), QStringLiteral("Hall"));
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read) << "channel 0 was not changed";
    EXPECT_EQ(e->MemBase.State, MemState::Read);

    // Names of channels 0-3 only, however many objects the device has.
    auto five =
        Dimmer(0x280101, {"04800233000000", "04800233000000", "04800233000000", "04800233000000", "04800233000000"});
    five->NastavNazev(4, QStringLiteral("Fifth"));
    TDimmSetupModel f(five.get(), false, 0);
    for (int32_t c = 0; c < 4; ++c)
        f.SetChannelName(c, QStringLiteral("C%1").arg(c));
    f.Apply();
    EXPECT_EQ(five->Nazev(3, false), QStringLiteral("C3"));
    EXPECT_EQ(five->Nazev(4, false), QStringLiteral("Fifth"));

    // A short configuration memory: the shadow's bytes beyond it are not written.
    auto shortMem = Dimmer(0x290101, {"04800233000000"}, 0, TBytes(12, 0));
    TDimmSetupModel s(shortMem.get(), false, 0);
    s.SetDaliGroup(0, 0x82);
    s.Apply();
    EXPECT_EQ(shortMem->MemConfig.Mem.size(), 12u);
    EXPECT_EQ(shortMem->MemConfig.Mem[9], 0x82);
}

// Base byte 39: the DALI bus's power-on action owns bits 3-2 (the others stay), and a stored value
// that is none of the items stays as it is; the PWM dimmers' change time is the whole byte.
TEST_F(DimmSetup, Byte39PowerOnActionAndPwmChangeTime)
{
    TBytes driver201(32, 0);
    driver201[2] = 0x02;
    driver201[3] = 0x01;
    auto e = Dimmer(0x380101, {"04800233000000", "04800233000000"}, 0xB7, driver201);
    TDimmSetupModel m(e.get(), false, 0);
    ASSERT_TRUE(m.POnTestAvailable());
    EXPECT_EQ(m.POnTest(), -1) << "bits 3-2 = 01 is no item";
    m.Base.SetManProg(!m.Base.ManProg);
    m.BaseChanged();
    m.Apply();
    EXPECT_EQ(e->MemBase.Mem[39], 0xB7);
    m.SetPOnTest(8);
    m.Apply();
    EXPECT_EQ(e->MemBase.Mem[39], 0xBB);

    TBytes driver200 = driver201;
    driver200[3] = 0x00;
    auto older = Dimmer(0x380101, {"04800233000000"}, 0xB7, driver200);
    EXPECT_FALSE(TDimmSetupModel(older.get(), false, 0).POnTestAvailable());

    auto pwm = Dimmer(0x2D0101, {"03802233000000"}, 25);
    TDimmSetupModel p(pwm.get(), false, 0);
    EXPECT_EQ(p.Mode25Code(), 25);
    EXPECT_EQ(p.Mode25ItemSuffix(), QStringLiteral(" (20 s)"));
    p.SetMode25Code(138);
    EXPECT_EQ(p.Mode25ItemSuffix(), QStringLiteral(" (10 min)"));
    p.Apply();
    EXPECT_EQ(pwm->MemBase.Mem[39], 138);
    EXPECT_EQ(pwm->MemBase.State, MemState::Changed);
}

// A level command, then the state read again every second until two readings agree; the slider
// then follows the device once. Offline nothing is sent.
TEST_F(DimmSetup, LevelCommandAndReadBackUntilTheLevelSettles)
{
    auto e = Dimmer(0x250101, {"03800233000000"});
    TDimmSetupModel m(e.get(), true, 0);
    TZRF8Object *o = e->ObjectOfIndex(0);
    m.SetNewLevel(0, 150);
    ASSERT_TRUE(m.SendLevel(0, m.NewLevel(0)));
    EXPECT_EQ(Hex(o->CMD), "03219633");
    EXPECT_EQ(o->MemStateState, 64);
    int32_t reads = 0;
    for (int level : {60, 120, 148, 148, 148, 148}) {
        o->MemState = {1, uint8_t(level), 0, 0, 0};
        o->MemStateState = MemState::Read;
        for (int32_t t = 0; t < 7; ++t) {
            clock.advance(200);
            m.Tick();
            if (o->MemStateState == MemState::ReadRequested) {
                ++reads;
                break;
            }
        }
    }
    EXPECT_EQ(reads, 4); // 60, 120 and the first 148 moved; the second 148 agreed once
    EXPECT_EQ(m.Follow(0).ReadStateStable, 2);
    EXPECT_EQ(m.NewLevel(0), 148);
    EXPECT_EQ(m.View(0).Level, LevelToStr(148));

    o->MemState = {0, 1};
    m.ShowChannelState(0);
    EXPECT_EQ(m.View(0).Level, QStringLiteral("? %"));

    TDimmSetupModel off(e.get(), false, 0);
    o->CMD.clear();
    EXPECT_FALSE(off.SendLevel(0, 10));
    EXPECT_TRUE(o->CMD.empty());
    EXPECT_FALSE(off.View(0).ControlsEnabled);
}

// Addressing a DALI channel: the command, then the progress query instead of state reads until the
// device reports that addressing no longer runs.
TEST_F(DimmSetup, DaliAddressingPollsUntilTheDeviceReportsTheEnd)
{
    TBytes cfgMem(32, 0);
    cfgMem[2] = 0x01;
    cfgMem[3] = 0x04;
    auto e = Dimmer(0x280101, {"04800233000000", "04800233000000"}, 0, cfgMem);
    TDimmSetupModel m(e.get(), true, 1);
    TZRF8Object *o = e->ObjectOfIndex(1);
    ASSERT_TRUE(m.DaliAddrButtonEnabled(1));
    EXPECT_FALSE(m.DaliCfgBtnVisible()) << "the DALI window needs driver 1.05";
    ASSERT_TRUE(m.AssignDaliAddress(1));
    EXPECT_EQ(Hex(o->CMD), "04FE92B280");
    EXPECT_FALSE(m.DaliAddrButtonEnabled(1));
    std::vector<std::string> polls;
    for (int32_t round = 0; round < 3; ++round) {
        o->MemState = {0x10, 0, 0x80, 0, uint8_t(0x21 + round)};
        o->MemStateState = MemState::Read;
        clock.advance(1100);
        m.Tick();
        polls.push_back(Hex(o->CMD));
    }
    EXPECT_EQ(polls, (std::vector<std::string>{"04FE010000", "04FE020000", "04FE030000"}));
    EXPECT_EQ(m.DaliAddrHint(), QStringLiteral("23"));
    EXPECT_EQ(m.View(1).Status, LngText(QStringLiteral("Dimm/State/StatusOK")));
    // The device reports the end: no more polls, the button is back.
    o->MemState = {0x10, 0, 0x00, 0, 0};
    o->MemStateState = MemState::Read;
    clock.advance(1100);
    m.Tick();
    EXPECT_EQ(m.DaliAdresace, -1);
    EXPECT_TRUE(m.DaliAddrButtonEnabled(1));
    // A fault code shows as an error.
    o->MemState = {0x03, 0, 0, 0, 0};
    m.ShowChannelState(1);
    EXPECT_TRUE(m.View(1).StatusError);
    EXPECT_EQ(m.View(1).Status, LngText(QStringLiteral("Dimm/State/StatusErrD23")));
}
