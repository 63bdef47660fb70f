// The newer dimmer setup window without a window: channel configuration bytes to what the
// controls show and back for each channel kind, base byte 39, the DALI device map with the
// controller put back on Cancel, what OK writes, and the state side: level commands, read-back
// until the level settles, typed levels, DALI short-address assignment and the gear-error scan.
#include "base/Codings.h"
#include "base/Services.h"
#include "devices/dali/DaliAC.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/DimmSetup2Model.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <memory>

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

// A dimmer of the family in id with firmware fw, one object per configuration (hex), a read base
// memory of 48 bytes (byte 39 given) and a 32-byte configuration memory. A configuration of "08..."
// makes that object the DALI controller.
template <class TElement = TZRF8Element>
std::unique_ptr<TZRF8Element> Dimmer(int32_t id, int32_t fw, const std::vector<const char *> &cfgs, uint8_t b39 = 0,
                                     const TBytes &cfgMem = TBytes(32, 0))
{
    auto e = std::make_unique<TElement>();
    e->ID = id;
    e->CMDIMode = CMDIModes::Normal;
    e->MemBase.Mem = TBytes(48, 0);
    e->MemBase.Length = 48;
    e->MemBase.Mem[14] = uint8_t(fw >> 8);
    e->MemBase.Mem[15] = uint8_t(fw);
    e->MemBase.Mem[39] = b39;
    e->MemBase.State = MemState::Read;
    e->MemConfig.Mem = cfgMem;
    e->MemConfig.Length = int32_t(cfgMem.size());
    e->MemConfig.State = MemState::Read;
    e->IDNum = e->ObjNum = uint8_t(cfgs.size());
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

class DimmSetup2 : public ::testing::Test {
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

// What the channel page shows for each kind of channel, and the byte each control writes back.
TEST_F(DimmSetup2, ChannelBytesToControlsAndBackForEveryKind)
{
    struct Case {
        const char *name;
        int32_t id, fw;
        const char *cfg;
        bool m27, m26, m25;
        const char *m26Caption;
        int32_t pwrFlags, pwrValue;
    };
    const Case cases[] = {
        // V3 dimmer output, logarithmic, power-on level 60 % given.
        {"dimmer V3", 0x320100, 0x0500, "0380D52328140578000000", true, true, false, "Dimm/Config/OutMode", 0xE001,
         0x178},
        // V3 DALI output: no curve or option group, REG among the power-on levels (firmware > 0x502).
        {"DALI V3", 0x3A0100, 0x0510, "04800233100A00C8000000", false, true, false, "Dimm/Config/OutMode", 0xE005, 0},
        // V3 DALI colour channel: the colour coding's group.
        {"DALI colour", 0x3A0100, 0x0510, "04808233000A00C8000000", false, true, false, "Dimm/Config/D2ColorMode",
         0xE005, 0},
        // V2 power dimmer (7 bytes), level before the power failure kept: the list hides.
        {"power V2", 0x280100, 0x0404, "05A00233000100", true, true, false, "Dimm/Config/OutMode", 0x8000, 0x200},
        // V2 DALI output on firmware above 0x404: 100 % at power-on.
        {"DALI V2", 0x320100, 0x0405, "04801233000100", false, true, false, "Dimm/Config/OutMode", 0xA000, 0x1C8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Dimmer(c.id, c.fw, {c.cfg});
        TDimmSetup2Model m(e.get(), false, 0, c.fw >= 0x500);
        EXPECT_EQ(m.Mode27(0).Visible, c.m27);
        EXPECT_EQ(m.Mode26(0).Visible, c.m26);
        EXPECT_EQ(m.Mode25(0).Visible, c.m25);
        EXPECT_EQ(m.Mode26(0).Caption, QString::fromLatin1(c.m26Caption));
        EXPECT_EQ(m.PwrOnFlags(0), c.pwrFlags);
        EXPECT_EQ(m.PwrOnValue(0), c.pwrValue);
        EXPECT_EQ(m.Page(), 0);
    }

    // Each control of a V3 dimmer channel into its bits, the rest of the bytes kept.
    auto e = Dimmer(0x320100, 0x0500, {"0380D52328140578000000", "0380000000000000000000"});
    TDimmSetup2Model m(e.get(), false, 0, true);
    ASSERT_TRUE(m.DefV3);
    EXPECT_EQ(m.Mode27(0).Item, 1);
    EXPECT_EQ(m.Mode26(0).Item, 1);
    m.SetModeBit(0, 7, false);
    m.SetModeBit(0, 5, true);
    m.SetManualTime(0, 9);
    m.SetPwrOnBox(0, true);
    EXPECT_FALSE(m.PwrOnComboVisible(0));
    m.SetPwrOnValue(0, 0x100 + 150); // a power-on level clears "keep the level"
    EXPECT_EQ(m.Cfg(0)[7], 150);
    m.SetRampItem(0, 16);
    EXPECT_EQ(m.Cfg(0)[3], 0x33);
    m.SetRampItem(0, 0xF00 + 5 * 16); // rise "10 s"
    EXPECT_EQ(m.Cfg(0)[3], 0x53);
    m.SetRampItem(0, 0xF000 + 7); // decay code 7
    EXPECT_EQ(m.Cfg(0)[3], 0x57);
    m.SetRampItem(0, 5); // a fade code takes the whole byte
    EXPECT_EQ(m.Cfg(0)[3], 0x05);
    // The minimum raises the maximum, the maximum lowers the minimum.
    m.SetMinLevel(0, 120);
    EXPECT_EQ(m.Cfg(0)[5], 120);
    m.SetMaxLevel(0, 80);
    EXPECT_EQ(m.Cfg(0)[4], 80);
    EXPECT_EQ(m.Cfg(0)[5], 80);
    m.SetTimer2(0, 50); // 5 s as a time code
    EXPECT_EQ(m.Cfg(0)[6], ValueToTimeCode(50, 1));
    const std::string expected = "038079055050" + Hex(TBytes{ValueToTimeCode(50, 1)}) + "96000000";
    EXPECT_EQ(Hex(m.Cfg(0)), expected);
    EXPECT_TRUE(m.ChangeObjConfig[0]);
    EXPECT_FALSE(m.ChangeObjConfig[1]);

    // OK writes only the changed channel, all of its bytes beyond the shadow kept.
    EXPECT_TRUE(m.Apply().isEmpty());
    EXPECT_EQ(Hex(e->ObjectOfIndex(0)->MemConfig), expected);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Read);
    EXPECT_EQ(e->MemBase.State, MemState::Read);
    EXPECT_EQ(e->MemConfig.State, MemState::Read);
}

TEST_F(DimmSetup2, V2ChannelKeepsItsSevenBytesAndTakesTheLowLevelTimeInTenths)
{
    auto e = Dimmer(0x320100, 0x0404, {"03800233140100"});
    TDimmSetup2Model m(e.get(), false, 0, false);
    EXPECT_FALSE(m.DefV3);
    EXPECT_EQ(m.Timer2Value(0), 0x0100);
    m.SetTimer2(0, 250);   // 25.0 s
    m.SetMaxLevel(0, 100); // V2 has no maximum
    m.SetMinLevel(0, 30);
    EXPECT_EQ(m.Cfg(0)[5], 0x00);
    EXPECT_EQ(m.Cfg(0)[6], 0xFA);
    m.SetTimer2(0, 0x12345);
    EXPECT_EQ(m.Timer2Value(0), 0xFFFF);
    m.SetTimer2(0, 250);
    ASSERT_TRUE(m.Apply().isEmpty());
    EXPECT_EQ(Hex(e->ObjectOfIndex(0)->MemConfig), "038002331E00FA");
}

// The power-on test owns bits 3-2 of byte 39 both ways: every value keeps bits 7-4 and 1-0.
TEST_F(DimmSetup2, PowerOnTestWritesBitsThreeAndTwoOnly)
{
    struct Case {
        int32_t id, fw;
        uint8_t b39;
    };
    for (const Case &c : {Case{0x3F0100, 0x0410, 0xA7}, Case{0x390100, 0x0507, 0x53}}) {
        for (int32_t v : {0, 4, 8, 12}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.id << " value " << v);
            auto e = Dimmer(c.id, c.fw, {"0380023300C800"}, c.b39);
            TDimmSetup2Model m(e.get(), false, 0, false);
            ASSERT_TRUE(m.POnTestAvailable());
            EXPECT_EQ(m.POnTest(), c.b39 & 0x0C);
            bool offered = false;
            for (const auto &item : m.POnTestItems())
                offered |= item.second == v;
            if (!offered)
                continue; // the DALI list has no 4
            m.SetPOnTest(v);
            ASSERT_TRUE(m.Apply().isEmpty());
            EXPECT_EQ(e->MemBase.Mem[39], (c.b39 & 0xF3) | v);
        }
    }
    // Family 0x38 has it from DALI driver 2.01 on (configuration bytes 2-3), as the element reads it.
    for (const uint8_t minor : {uint8_t(0x00), uint8_t(0x01)}) {
        TBytes cfgMem(32, 0);
        cfgMem[2] = 0x02;
        cfgMem[3] = minor;
        auto d = Dimmer<TZRF8ElementDimm1>(0x380100, 0x0405, {"0480023300C800"}, 0x93, cfgMem);
        TDimmSetup2Model m(d.get(), false, 0, false);
        ASSERT_EQ(m.POnTestAvailable(), minor == 0x01) << int(d->FW2Ver);
        if (!m.POnTestAvailable())
            continue;
        m.SetPOnTest(12);
        ASSERT_TRUE(m.Apply().isEmpty());
        EXPECT_EQ(d->MemBase.Mem[39], 0x9F);
    }
    // Older firmware has no power-on test: byte 39 is left alone.
    auto e = Dimmer(0x3F0100, 0x040F, {"0380023300C800"}, 0xA7);
    TDimmSetup2Model m(e.get(), false, 0, false);
    EXPECT_FALSE(m.POnTestAvailable());
    m.SetPOnTest(8);
    m.Base.SetManProg(!m.Base.ManProg);
    m.BaseChanged();
    ASSERT_TRUE(m.Apply().isEmpty());
    EXPECT_EQ(e->MemBase.Mem[39], 0xA7);
}

TEST_F(DimmSetup2, PwmChangeTimeOfFamily2DIsByte39)
{
    auto e = Dimmer(0x2D0100, 0x0410, {"03802233000000"}, 37);
    TDimmSetup2Model m(e.get(), false, 0, false);
    EXPECT_TRUE(m.Mode25(0).Visible);
    EXPECT_TRUE(m.Mode25ComboVisible(0));
    EXPECT_EQ(m.Mode25ItemSuffix(), QStringLiteral(" (30 s)"));
    m.SetMode25Code(138);
    EXPECT_EQ(m.Mode25ItemSuffix(), QStringLiteral(" (10 min)"));
    ASSERT_TRUE(m.Apply().isEmpty());
    EXPECT_EQ(e->MemBase.Mem[39], 138);
}

// Channels switched off show no tab until Advance; the device map of a four-channel controller
// makes level and colour channels; Cancel puts the controller back.
TEST_F(DimmSetup2, DeviceMapAndCancelRestoringTheController)
{
    auto e = Dimmer(0x3A0100, 0x0516,
                    {"04800233000000", "04000233000000", "04000233000000", "04000233000000", "0880000000000F040000"});
    e->MemType6.Mem = TBytes(176, 0);
    e->MemType6.Length = 176;
    e->MemType6.State = MemState::Read;
    const TBytes acBefore = e->ObjectOfIndex(4)->MemConfig;
    const TBytes mem6Before = e->MemType6.Mem;
    {
        TDimmSetup2Model m(e.get(), false, 0, false);
        EXPECT_EQ(m.Tabs(), (std::vector<int32_t>{0, DimmTab::DaliController}));
        EXPECT_TRUE(m.AdvanceVisible());
        EXPECT_FALSE(m.Dali().DeviceMapVisible());
        m.Advance();
        EXPECT_EQ(m.Tabs(), (std::vector<int32_t>{0, 1, 2, 3, DimmTab::AllStates, DimmTab::DaliController}));
        EXPECT_TRUE(m.Dali().DeviceMapVisible());
        EXPECT_EQ(m.Dali().DeviceMapItems().size(), 4u);
        EXPECT_EQ(m.Dali().DeviceMapWord() & 0x3FFFFF00u, 0x0000100u | 4u << 24); // channel 0 level, 4 active

        m.Dali().ChooseDeviceMap(0x12009900);
        EXPECT_EQ(m.Cfg(0)[2] & 0x80, 0);
        EXPECT_EQ(m.Cfg(1)[2] & 0x80, 0x80);
        EXPECT_EQ(m.Cfg(2)[2] & 0x80, 0);
        EXPECT_EQ(m.Cfg(3)[2] & 0x80, 0x80);
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_TRUE(m.ChannelOn(c)) << c;
        EXPECT_EQ(m.Dali().DaliAC()->GetNumOfDDActive(), 2);
        EXPECT_EQ(m.Dali().DaliAC()->GetDDMapIndex(), 1);
        EXPECT_NE(e->ObjectOfIndex(4)->MemConfig, acBefore); // the controller changed at once
        m.Cancel();
    }
    EXPECT_EQ(Hex(e->ObjectOfIndex(4)->MemConfig), Hex(acBefore));
    EXPECT_EQ(e->ObjectOfIndex(4)->MemConfigState, MemState::Read);
    EXPECT_EQ(e->MemType6.Mem, mem6Before);
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_EQ(e->ObjectOfIndex(c)->MemConfigState, MemState::Read);

    // OK keeps the map.
    TDimmSetup2Model m(e.get(), false, 0, false);
    m.Advance();
    m.Dali().ChooseDeviceMap(0x2000500);
    ASSERT_TRUE(m.Apply().isEmpty());
    EXPECT_EQ(m.Dali().DaliAC()->GetNumOfDDActive(), 2);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig[1] & 0x80, 0x80);
    EXPECT_EQ(e->ObjectOfIndex(2)->MemConfig[1] & 0x80, 0);
}

// A controller with six application channels offers six level maps; the shadows hold four
// channels, so the map touches no more than those.
TEST_F(DimmSetup2, SixApplicationChannelsMapOnlyTheFourShadowedOnes)
{
    auto e = Dimmer(0x3A0100, 0x0516,
                    {"04800233000000", "04800233000000", "04800233000000", "04800233000000", "04800233000000",
                     "04800233000000", "0880000000C0000F0000"});
    TDimmSetup2Model m(e.get(), false, 0, false);
    m.Advance();
    ASSERT_EQ(m.Dali().DeviceMapItems().size(), 6u);
    m.Dali().ChooseDeviceMap(m.Dali().DeviceMapItems()[5].Value);
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_TRUE(m.ChannelOn(c));
    ASSERT_TRUE(m.Apply().isEmpty());
    EXPECT_EQ(Hex(e->ObjectOfIndex(4)->MemConfig), "04800233000000");
    EXPECT_EQ(e->ObjectOfIndex(4)->MemConfigState, MemState::Read);
}

// Switching a DALI channel off without a controller object clears its channel record in the
// configuration image; OK writes that image.
TEST_F(DimmSetup2, DisabledDaliChannelWithoutControllerClearsItsRecord)
{
    auto e = Dimmer(0x320100, 0x0405, {"04800233000000", "04C00233000000"});
    e->MemConfig.Mem[10] = 0xC5;
    TDimmSetup2Model m(e.get(), true, 0, false);
    m.SetDisabled(1, true);
    EXPECT_FALSE(m.ChannelOn(1));
    EXPECT_EQ(m.CfgMem[10], 0x05);
    EXPECT_FALSE(m.Dali().DaliAddrButtonEnabled(1));
    ASSERT_TRUE(m.Apply().isEmpty());
    EXPECT_EQ(e->MemConfig.Mem[10], 0x05);
    EXPECT_EQ(e->MemConfig.State, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig[1], 0x00);
}

TEST_F(DimmSetup2, StartOnTheControllerTabReadsEveryState)
{
    auto e = Dimmer(0x3A0100, 0x0516, {"04800233000000", "0880000000C0000F0000"});
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        o->MemStateState = MemState::Read;
    TDimmSetup2Model m(e.get(), true, 101, false);
    EXPECT_EQ(m.SelectedTab(), DimmTab::DaliController);
    EXPECT_EQ(m.StartObjIndex(), DimmTab::DaliController);
    EXPECT_EQ(e->ObjectOfIndex(0)->MemStateState, MemState::ReadRequested);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemStateState, MemState::ReadRequested);
}

TEST_F(DimmSetup2, LevelCommandsAndReadBackUntilTheLevelSettles)
{
    for (const bool v3 : {false, true}) {
        auto e = Dimmer(0x320100, v3 ? 0x0500 : 0x0404, {v3 ? "0380023314C8000000000000" : "03800233140100"});
        TDimmSetup2Model m(e.get(), true, 0, v3);
        TZRF8Object *o = e->ObjectOfIndex(0);
        ASSERT_TRUE(m.Control().SendLevel(0, m.Control().LabelLevel(0, 13)));
        EXPECT_EQ(Hex(o->CMD), v3 ? "0303C833" : "0321C833");
        EXPECT_EQ(m.Control().LabelLevel(0, 10), 0x14); // the channel's minimum
        EXPECT_EQ(m.Control().LabelLevel(0, 12), 100);
        EXPECT_EQ(o->MemStateState, 64);
    }

    // A ramp that ends at 78: read again every second while the level moves, stop once two
    // readings agree with the one before, then the track bar follows the device once.
    auto e = Dimmer(0x320100, 0x0500, {"0380023314C8000000000000"});
    TDimmSetup2Model m(e.get(), true, 0, true);
    TZRF8Object *o = e->ObjectOfIndex(0);
    m.Control().SetNewLevel(0, 80);
    ASSERT_TRUE(m.Control().SendLevel(0, 80));
    int32_t reads = 0;
    const uint8_t ramp[] = {20, 40, 60, 78, 78, 78, 78, 78};
    for (uint8_t level : ramp) {
        o->MemState = {0, level, 0, 0, 0, 0, 80};
        o->MemStateState = MemState::Read; // what the engine leaves after the command or the read
        for (int32_t t = 0; t < 7; ++t) {
            clock.advance(200);
            m.Tick();
            if (o->MemStateState == MemState::ReadRequested) {
                ++reads;
                break;
            }
        }
    }
    EXPECT_EQ(reads, 5); // 20, 40, 60 and the first 78 moved; the second 78 agreed once
    EXPECT_EQ(m.Control().State(0).ReadStateStable, 2);
    EXPECT_EQ(m.Control().State(0).StateInit, -1);
    EXPECT_EQ(m.Control().State(0).NewLevel, 78); // the track bar followed the device
    EXPECT_EQ(m.Control().View(0).SelEnd, 80);
    EXPECT_EQ(m.Control().View(0).Level, LevelToStr(78) + QStringLiteral(" (") + LevelToStr(80) + QLatin1Char(')'));

    // Offline nothing is sent.
    TDimmSetup2Model off(e.get(), false, 0, true);
    o->CMD.clear();
    EXPECT_FALSE(off.Control().SendLevel(0, 10));
    EXPECT_TRUE(o->CMD.empty());
}

TEST_F(DimmSetup2, TypedLevelsAndStateTexts)
{
    auto e = Dimmer(0x3A0100, 0x0510, {"04800233000A00C8000000"});
    TDimmSetup2Model m(e.get(), true, 0, true);
    struct Case {
        const char *text;
        bool ok;
        int32_t level;
    };
    for (const Case &c : {Case{"37,3", true, 75}, Case{"120", true, 200}, Case{"0", true, 0}, Case{"12.5", true, 25},
                          Case{"x", false, 25}}) {
        EXPECT_EQ(m.Control().TypedLevel(0, QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(m.Control().State(0).NewLevel, c.level) << c.text;
    }
    TZRF8Object *o = e->ObjectOfIndex(0);
    // Under regulation: the level, " << " and the target.
    o->MemState = {0, 100, 0, 0, 0, 252, 120};
    m.Control().ShowChannelState(0);
    EXPECT_EQ(m.Control().View(0).Level, LevelToStr(100) + QStringLiteral(" << ") + LevelToStr(120));
    EXPECT_TRUE(m.Control().View(0).StatusTitle);
    EXPECT_EQ(m.Control().View(0).Colour, TDimmStatusColour::HotLight);
    // DALI status codes above 1 are errors.
    o->MemState = {3, 100, 0, 0, 0, 0, 120};
    m.Control().ShowChannelState(0);
    EXPECT_EQ(m.Control().View(0).Colour, TDimmStatusColour::Error);
    o->MemState = {0, 1};
    m.Control().ShowChannelState(0);
    EXPECT_EQ(m.Control().View(0).Level, QStringLiteral("? %"));
}

TEST_F(DimmSetup2, DaliShortAddressAssignmentPollsUntilTheDeviceReportsTheEnd)
{
    auto e = Dimmer(0x3A0100, 0x0516, {"04800233000000", "04800233000000", "04800233000000", "0880000000C0000F0000"});
    TDimmSetup2Model m(e.get(), true, 2, false);
    TZRF8Object *o = e->ObjectOfIndex(2);
    EXPECT_TRUE(m.Dali().DaliAddrButtonEnabled(2));
    ASSERT_TRUE(m.Dali().AssignDaliAddress(2));
    EXPECT_EQ(Hex(o->CMD), "04FE92B480");
    EXPECT_FALSE(m.Dali().DaliAddrButtonEnabled(2));
    std::vector<std::string> polls;
    for (int32_t round = 0; round < 17; ++round) {
        o->MemState = {0x10, 0, 0x81, 0, 0x23};
        o->MemStateState = MemState::Read;
        clock.advance(1100);
        m.Tick();
        polls.push_back(Hex(o->CMD));
    }
    EXPECT_EQ(polls[0], "04FE010000");
    EXPECT_EQ(polls[1], "04FE020000");
    EXPECT_EQ(polls[15], "04FE000000"); // the counter wraps in its low nibble
    EXPECT_EQ(m.Dali().DaliAddrHint(), QStringLiteral("23"));
    // A state without the addressing report (bit 4 of byte 0) says nothing of the addressing:
    // the polls go on and the button stays disabled.
    const char *next[] = {"04FE020000", "04FE030000", "04FE040000"};
    int32_t n = 0;
    for (const TBytes &st : {TBytes{0x00, 0, 0, 0, 0}, TBytes{0x01, 0x40, 0x81, 0, 0x24}, TBytes{0x00}}) {
        o->MemState = st;
        o->MemStateState = MemState::Read;
        clock.advance(1100);
        m.Tick();
        EXPECT_EQ(m.Dali().DaliAdresace, 2) << Hex(st);
        EXPECT_EQ(Hex(o->CMD), next[n++]) << Hex(st);
        EXPECT_FALSE(m.Dali().DaliAddrButtonEnabled(2)) << Hex(st);
        EXPECT_EQ(m.Dali().DaliAddrHint(), QStringLiteral("23")) << Hex(st);
    }
    // The device reports the end (the report without an addressing state): the button is back.
    o->MemState = {0x10, 0, 0x00, 0, 0};
    o->MemStateState = MemState::Read;
    clock.advance(1100);
    m.Tick();
    EXPECT_EQ(m.Dali().DaliAdresace, -1);
    EXPECT_TRUE(m.Dali().DaliAddrButtonEnabled(2));
    EXPECT_EQ(m.Dali().DaliAddrHint(), QString());
}

TEST_F(DimmSetup2, GearErrorScanCountsDownAndReadsEveryState)
{
    auto e = Dimmer(0x3A0100, 0x0516, {"04800233000000", "0880000000000F040000"});
    e->MemConfig.Mem[2] = 0x06; // DALI driver 0x605: the scan is offered
    e->MemConfig.Mem[3] = 0x05;
    TDimmSetup2Model m(e.get(), true, 0, false);
    TZRF8Object *ac = e->ObjectOfIndex(1);
    ac->MemStateState = MemState::Read;
    ASSERT_TRUE(m.Dali().RescanVisible());
    m.Dali().Rescan(false);
    EXPECT_EQ(m.Dali().RescanTag, 22);
    EXPECT_EQ(m.Dali().RescanText(), QStringLiteral("5 s"));
    EXPECT_EQ(ac->CMD.size(), 9u);
    for (int32_t t = 0; t < 21; ++t)
        m.Tick();
    EXPECT_EQ(m.Dali().RescanTag, 1);
    m.Tick();
    EXPECT_EQ(m.Dali().RescanTag, 0);
    EXPECT_EQ(ac->MemStateState, MemState::ReadRequested);
}

// A V3 dimmer's curves live in the configuration records: OK writes the edited records back,
// and records that no longer fit the memory write nothing at all.
TEST_F(DimmSetup2, CurveRecordsAreWrittenBackOrNothingIsWritten)
{
    const TBytes records = HexBytes("06731900"
                                    "34120F12"
                                    "000080C8"
                                    "B400B664"
                                    "5A00EC00"
                                    "00047134"
                                    "12000000"
                                    "00000000"
                                    "00000000"
                                    "00000000"
                                    "00000000"
                                    "00000000"
                                    "00000000"
                                    "00000000"
                                    "00000000"
                                    "00000000");
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "fits" : "too long");
        auto e = Dimmer(0x390101, 0x0516, {"0480023300C80000000000"});
        e->MemConfig.Mem = records;
        e->MemConfig.Length = int32_t(records.size());
        e->MemConfig.DataAllocType = MemAlloc::ChainFirst;
        TDimmSetup2Model m(e.get(), false, 0, true);
        ASSERT_TRUE(m.HasCfgRec);
        EXPECT_EQ(m.CurveSelector(0), 0); // record type 1, index 1
        TZRF8CfgRecord *curve = TZRF8CfgRecList::GetRecOfIndex(m.CfgRec, 1, 1);
        ASSERT_NE(curve, nullptr);
        if (fits) {
            curve->SetData(3, 0xC0); // the first point's output 100 % -> 96 %
        } else {
            const std::vector<uint8_t> big(80, 0x11);
            curve->WriteData(big.data(), int32_t(big.size()));
        }
        m.CurveWritten();
        m.SetMinLevel(0, 10);
        const QString error = m.Apply();
        EXPECT_EQ(error.isEmpty(), fits);
        if (fits) {
            EXPECT_EQ(e->MemConfig.State, MemState::Changed);
            TZRF8CfgRecList back;
            TZRF8CfgRecList::DeCodeCfgMem(back, e.get(), 0);
            const TZRF8CfgRecord *r = TZRF8CfgRecList::GetRecOfIndex(back, 1, 1);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->GetData(3, 0), 0xC0);
            EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Changed);
        } else {
            EXPECT_EQ(e->MemConfig.Mem, records);
            EXPECT_EQ(e->MemConfig.State, MemState::Read);
            EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);
        }
    }
}
