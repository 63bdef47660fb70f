// The regulator page of the second-generation light sensor without a window: each control's change
// written into exactly its bits of the right configuration byte in both layouts (and nothing
// else), the page's values read back from those bytes, the remembered set values when a type
// is switched, the bar and list edges, the power-on group, curve arguments and the 24-bit
// retransmitter word.
#include "base/Codings.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/ElementSetup.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2RegliCfg.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

#include <map>

namespace {

using M = TTrVz2SetupModel;

// A second-layout regulator: enabled, transmitting; hysteresis 1, step code 2, power-on normal;
// normal lux regulation, low curve, auto code 5; light source 1; values and times all distinct.
const std::vector<uint8_t> kL2 = {20,  0x90, 0x62, 0x15, 0x05, 0x03, 120, 150, 10, 100, 0x85, 0x34,
                                  180, 30,   40,   50,   60,   0x45, 90,  0,   0,  0,   0};
// A first-layout regulator: enabled; hysteresis 2, step code 1, period 3, power-on low (code 2);
// lux values 60 and 200; dimm level 140; threshold 70; times with their flags.
const std::vector<uint8_t> kL1 = {19, 0x80, 0x9E, 60, 200, 140, 70, 0x33, 20, 0x80 | 44, 55, 0x80 | 66, 0x21, 0x8A};

class TrVz2RegliCfgTest : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> e;
    std::unique_ptr<M> m;
    TAppSetup savedSetup = AppSetup;

    void TearDown() override
    {
        m.reset();
        e.reset();
        AppSetup = savedSetup;
        CatalogueTextsTest::TearDown();
    }
    // A sensor of the id whose objects 2.. are regulators with these configurations; dali: as the
    // DALI light sensor's window loads it.
    void Make(int32_t id, const std::vector<std::vector<uint8_t>> &regs, bool dali = false)
    {
        e = TZRF8InitElement::NewElement(id, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Mem[14] = 0x01;
        e->MemBase.Mem[15] = 0x30;
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        e->MemConfig.State = MemState::Read;
        e->MemTx.State = MemState::Read;
        TZRF8Object *last = nullptr;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            o->ObjType = 0;
            o->MemConfig.clear();
            o->MemConfigState = MemState::Read;
            last = o;
        }
        for (size_t i = 0; i < regs.size(); ++i) {
            TZRF8Object *o = nullptr;
            for (TZRF8Object *p = e->Objects; p; p = p->Dalsi)
                if (p->Index == int32_t(2 + i))
                    o = p;
            if (!o)
                o = last = e->ObjectChain.InsertAfter(last, std::make_unique<TZRF8Object>(e.get(), int32_t(2 + i)));
            o->ObjType = regs[i][0];
            o->MemConfig.assign(regs[i].begin(), regs[i].end());
        }
        m = std::make_unique<M>(e.get(), false, 0, dali);
        // Every test chooses the later-firmware switch and the debug mode itself.
        m->Regli29Used = false;
        AppSetup.DbgMode = false;
    }
    void MakeL2(std::vector<std::vector<uint8_t>> regs = {kL2, kL2})
    {
        Make(0x9E1020, regs);
        ASSERT_TRUE(m->Regli2Used);
    }
    void MakeL1()
    {
        Make(0x950010, {kL1});
        ASSERT_FALSE(m->Regli2Used);
        m->VerzeSlave = 70;
    }
    // Configuration bytes of regulator n.
    std::vector<uint8_t> Cfg(int32_t n) const
    {
        const auto &s = m->NastaveniRegLi[size_t(n)];
        return std::vector<uint8_t>(s.begin() + 1, s.end());
    }
    // The bytes that differ from before, by configuration byte.
    std::map<int32_t, int32_t> Diff(const std::vector<uint8_t> &before, int32_t n = 0) const
    {
        std::map<int32_t, int32_t> d;
        const auto after = Cfg(n);
        for (size_t k = 0; k < after.size(); ++k)
            if (after[k] != before[k])
                d[int32_t(k)] = after[k];
        return d;
    }
};

struct TWriteCase {
    TRegliCtl ctl;
    int32_t v;
    std::map<int32_t, int32_t> l2; // expected changed bytes, second layout
    std::map<int32_t, int32_t> l1; // first layout
};

} // namespace

TEST_F(TrVz2RegliCfgTest, EachControlWritesOnlyItsOwnBitsInBothLayouts)
{
    // The type switches take the value remembered for the new type; after showing those are
    // the presets of a type-20 regulator (lux 248, own curve 0, level 200; low lux 0, curve 1,
    // level 40).
    const std::vector<TWriteCase> cases = {
        {TRegliCtl::TypeNormal, 2, {{3, 0x95}, {6, 200}}, {}},
        {TRegliCtl::TypeLow, 2, {{3, 0x25}, {5, 40}}, {}},
        {TRegliCtl::SetPointDimm, 77, {{7, 77}}, {{5, 77}}},
        {TRegliCtl::SetPointNormal, 0x1B4, {{6, 0xB4}}, {{4, 0xB4}}},
        {TRegliCtl::SetPointLow, 33, {{5, 33}}, {{3, 33}}},
        {TRegliCtl::TimeDimm, 99, {{13, 99}}, {}},
        {TRegliCtl::TimeNormal, 0xFE, {{15, 0xFE}}, {{10, 0x7E}}},
        {TRegliCtl::TimeLow, 12, {{14, 12}}, {{9, 0x80 | 12}}},
        {TRegliCtl::TimeLowPreload, 13, {{16, 13}}, {{11, 0x80 | 13}}},
        {TRegliCtl::AutoMode, 1, {{3, 0x11}}, {{9, 44}, {11, 66}}},
        {TRegliCtl::LightSens, 3, {{4, 0x07}}, {}},
        {TRegliCtl::OutMinLevel, 0, {{8, 0}}, {{8, 0}}},
        {TRegliCtl::OutMaxLevel, 0x1FF, {{9, 0x7F}}, {}},
        {TRegliCtl::SmartStartLevel, 1, {{4, 0x45}}, {}},
        {TRegliCtl::OffTime, 0x81, {{17, 0x01}}, {{7, 0x01}}},
        {TRegliCtl::OffLight, 200, {{18, 200}}, {{6, 200}}},
        {TRegliCtl::OutOffset, 254, {{10, 254}}, {{13, 254}}},
        {TRegliCtl::StartLevel, 66, {{12, 66}}, {{5, 66}}},
    };
    for (const TWriteCase &c : cases) {
        for (bool l2 : {true, false}) {
            SCOPED_TRACE(testing::Message() << "control " << int(c.ctl) << (l2 ? " second" : " first") << " layout");
            if (l2)
                MakeL2();
            else
                MakeL1();
            TTrVz2RegliCfg cfg(*m);
            cfg.Read(0);
            const auto before = Cfg(0);
            EXPECT_TRUE(cfg.Set(c.ctl, c.v));
            EXPECT_EQ(Diff(before), l2 ? c.l2 : c.l1);
            EXPECT_TRUE(m->ChangeObjRegLiX[0]);
        }
    }
}

TEST_F(TrVz2RegliCfgTest, GroupedControlsWriteTheirSharedBytes)
{
    MakeL2();
    TTrVz2RegliCfg cfg(*m);
    auto before = Cfg(0);
    // Hysteresis 3, the first step item (4 s, code 3): bits 7-4 = 1111; power-on bits stay.
    cfg.SetParams(3, 0, 2);
    EXPECT_EQ(Diff(before), (std::map<int32_t, int32_t>{{2, 0xF2}}));
    // The last step item (0.5 s) writes code 0.
    cfg.SetParams(0, 3, 0);
    EXPECT_EQ(Cfg(0)[2], 0x02);
    before = Cfg(0);
    cfg.SetRamps(5, 9);
    EXPECT_EQ(Diff(before), (std::map<int32_t, int32_t>{{11, 0x95}}));
    before = Cfg(0);
    cfg.SetTx(false, true, true);
    EXPECT_EQ(Diff(before), (std::map<int32_t, int32_t>{{1, 0x8C}}));

    MakeL1();
    TTrVz2RegliCfg cfg1(*m);
    before = Cfg(0);
    cfg1.SetParams(1, 3, 1); // hysteresis 1, step code 0, period 1; power-on bits 1-0 stay
    EXPECT_EQ(Diff(before), (std::map<int32_t, int32_t>{{2, 0x46}}));
    before = Cfg(0);
    cfg1.SetRamps(2, 3);
    EXPECT_EQ(Diff(before), (std::map<int32_t, int32_t>{{12, 0x32}}));
}

TEST_F(TrVz2RegliCfgTest, PageValuesFromBothLayouts)
{
    MakeL2();
    TTrVz2RegliCfg cfg(*m);
    TRegliPageState s = cfg.Read(0);
    EXPECT_TRUE(s.GroupsVisible);
    EXPECT_FALSE(s.Locked);
    EXPECT_EQ(s.DimmValue, 150);
    EXPECT_EQ(s.DimmTime, 30);
    EXPECT_EQ(s.Normal.Type, 0);
    EXPECT_EQ(s.Normal.Select, 120);
    EXPECT_EQ(s.Normal.Time, 50);
    EXPECT_EQ(s.Low.Type, 1);
    EXPECT_EQ(s.Low.List, RegliList::Curve);
    EXPECT_EQ(s.Low.Select, 3);
    EXPECT_TRUE(s.Low.CurveBtnVisible);
    EXPECT_FALSE(s.Low.BarVisible);
    EXPECT_EQ(s.Low.Time, 40);
    EXPECT_EQ(s.AutoMode, 5);
    EXPECT_EQ(s.Preload, 60);
    EXPECT_TRUE(s.PreloadVisible);
    EXPECT_EQ(s.Hysteresis, 1);
    EXPECT_EQ(s.StepIndex, 1); // code 2
    EXPECT_EQ(s.LightSens, 1);
    EXPECT_TRUE(s.LightSensEnabled);
    EXPECT_EQ(s.PonTicked, RegliPon::Normal);
    EXPECT_EQ(s.MinLevel, 10);
    EXPECT_TRUE(s.OffVisible);
    EXPECT_EQ(s.OffTime, 0x45);
    EXPECT_EQ(s.OffLight, 90);
    EXPECT_EQ(s.MaxLevel, 100);
    EXPECT_EQ(s.Offset, 0x85);
    EXPECT_EQ(s.OffsetBar, 95);
    EXPECT_EQ(s.StartLevel, 180);
    EXPECT_EQ(s.Rise, 4);
    EXPECT_EQ(s.Decay, 3);
    EXPECT_TRUE(s.Tx);
    EXPECT_TRUE(s.RepeatAckEnabled);
    EXPECT_FALSE(s.PeriodVisible);

    MakeL1();
    TTrVz2RegliCfg cfg1(*m);
    s = cfg1.Read(0);
    // A first-layout configuration is shorter than the profile needs: only the profile shows.
    EXPECT_FALSE(s.GroupsVisible);
    EXPECT_EQ(s.DimmValue, 140);
    EXPECT_FALSE(s.DimmTimeVisible);
    EXPECT_EQ(s.Normal.Type, 0);
    EXPECT_FALSE(s.Normal.TypeEnabled);
    EXPECT_EQ(s.Normal.Select, 200);
    EXPECT_EQ(s.Low.Select, 60);
    EXPECT_EQ(s.Normal.Time, 55);
    EXPECT_EQ(s.Low.Time, 44);
    EXPECT_EQ(s.AutoMode, 4); // both flags
    EXPECT_EQ(s.Preload, 66);
    EXPECT_EQ(s.Hysteresis, 2);
    EXPECT_EQ(s.StepIndex, 2);
    EXPECT_EQ(s.PeriodIndex, 3);
    EXPECT_EQ(s.PonTicked, RegliPon::Low);
    EXPECT_EQ(s.StartLevel, 140);
    EXPECT_FALSE(s.StartEnabled);
    EXPECT_EQ(s.MaxLevel, 127);
    EXPECT_EQ(s.OffTime, 0x33);
    EXPECT_EQ(s.OffLight, 70);
    EXPECT_EQ(s.Offset, 0x8A);
    EXPECT_EQ(s.Rise, 1);
    EXPECT_EQ(s.Decay, 2);
}

TEST_F(TrVz2RegliCfgTest, WrittenValuesReadBack)
{
    struct C {
        TRegliCtl ctl;
        int32_t v;
        int32_t TRegliPageState::*field;
    };
    const std::vector<C> cases = {
        {TRegliCtl::SetPointDimm, 33, &TRegliPageState::DimmValue},
        {TRegliCtl::TimeDimm, 200, &TRegliPageState::DimmTime},
        {TRegliCtl::AutoMode, 6, &TRegliPageState::AutoMode},
        {TRegliCtl::TimeLowPreload, 0, &TRegliPageState::Preload},
        {TRegliCtl::LightSens, 0, &TRegliPageState::LightSens},
        {TRegliCtl::OutMinLevel, 150, &TRegliPageState::MinLevel},
        {TRegliCtl::OutDMinLevel, 0x20, &TRegliPageState::DMinLevel},
        {TRegliCtl::OffTime, 100, &TRegliPageState::OffTime},
        {TRegliCtl::OffLight, 3, &TRegliPageState::OffLight},
        {TRegliCtl::OutMaxLevel, 17, &TRegliPageState::MaxLevel},
        {TRegliCtl::OutOffset, 255, &TRegliPageState::Offset},
        {TRegliCtl::StartLevel, 216, &TRegliPageState::StartLevel},
    };
    Make(0x9E1020, {kL2});
    m->Regli29Used = true;
    TTrVz2RegliCfg cfg(*m);
    for (const C &c : cases) {
        SCOPED_TRACE(int(c.ctl));
        cfg.Set(c.ctl, c.v);
        EXPECT_EQ(cfg.Read(0).*(c.field), c.v);
    }
    // The first layout's automatic mode lives in two flags; each code of the list reads back.
    MakeL1();
    TTrVz2RegliCfg cfg1(*m);
    for (int32_t code : {0, 1, 4}) {
        cfg1.Set(TRegliCtl::AutoMode, code);
        EXPECT_EQ(cfg1.Read(0).AutoMode, code);
    }
    // Flag A alone matches no item.
    m->NastaveniRegLi[0][1 + 9] |= 0x80;
    m->NastaveniRegLi[0][1 + 11] &= 0x7F;
    EXPECT_EQ(cfg1.Read(0).AutoMode, -1);
}

TEST_F(TrVz2RegliCfgTest, SwitchingATypeRemembersTheValueOfEachType)
{
    MakeL2();
    TTrVz2RegliCfg cfg(*m);
    cfg.Read(0); // showing: the lux value 120 is remembered for regulation
    cfg.Set(TRegliCtl::TypeNormal, 2);
    TRegliPageState s = cfg.Read(0);
    EXPECT_EQ(s.Normal.List, RegliList::Level);
    EXPECT_EQ(s.Normal.Select, 200);
    cfg.Set(TRegliCtl::SetPointNormal, 150);
    cfg.Read(0);
    cfg.Set(TRegliCtl::TypeNormal, 0);
    EXPECT_EQ(cfg.Read(0).Normal.Select, 120);
    cfg.Set(TRegliCtl::TypeNormal, 2);
    EXPECT_EQ(cfg.Read(0).Normal.Select, 150);
    // Each regulator presets its own curves.
    m->VybranaRegli = 1;
    cfg.Set(TRegliCtl::TypeNormal, 1);
    EXPECT_EQ(cfg.Read(1).Normal.Select, 2);
}

TEST_F(TrVz2RegliCfgTest, LuxValuesAndBarsAtTheirEdges)
{
    MakeL2();
    TTrVz2RegliCfg cfg(*m);
    m->NastaveniRegLi[0][1 + 6] = 250;
    TRegliPageState s = cfg.Read(0);
    EXPECT_TRUE(s.Normal.AddLuxItem);
    EXPECT_TRUE(s.Normal.AddLuxItemTop);
    EXPECT_EQ(s.Normal.Select, 250);
    EXPECT_EQ(s.Normal.BarPos, 248);
    EXPECT_EQ(TTrVz2RegliCfg::LuxItemText(250), QStringLiteral("(") + Float8ToStr(250) + QStringLiteral(" lx)"));
    m->NastaveniRegLi[0][1 + 6] = 7;
    s = cfg.Read(0);
    EXPECT_TRUE(s.Normal.AddLuxItem);
    EXPECT_FALSE(s.Normal.AddLuxItemTop);
    for (int32_t v : {0, 16, 248}) {
        m->NastaveniRegLi[0][1 + 6] = uint8_t(v);
        EXPECT_FALSE(cfg.Read(0).Normal.AddLuxItem) << v;
    }

    struct C {
        int32_t bar, byte;
    };
    // The bar's lowest position stands for 0 lx.
    for (const C &c : std::vector<C>{{15, 0}, {16, 16}, {248, 248}, {250, 248}}) {
        cfg.Set(TRegliCtl::SetPointNormalBar, c.bar);
        EXPECT_EQ(Cfg(0)[6], c.byte) << c.bar;
    }
    // On the level list the bar's positions are levels.
    cfg.Set(TRegliCtl::TypeLow, 2);
    cfg.Set(TRegliCtl::SetPointLowBar, 5);
    EXPECT_EQ(Cfg(0)[5], 5);

    // Offset: bar position 100 is minus 0, 101 plus 0; sizes are shown as at most 99.
    for (const C &c : std::vector<C>{{0, 0xE4}, {100, 0x80}, {101, 0x00}, {201, 100}, {50, 0xB2}}) {
        cfg.Set(TRegliCtl::OutOffsetBar, c.bar);
        EXPECT_EQ(Cfg(0)[10], c.byte) << c.bar;
    }
    for (const C &c : std::vector<C>{{1, 0xE4}, {100, 0x80}, {101, 0x00}, {200, 99}, {1, 0xFE}}) {
        m->NastaveniRegLi[0][1 + 10] = uint8_t(c.byte);
        EXPECT_EQ(cfg.Read(0).OffsetBar, c.bar) << c.byte;
    }
}

TEST_F(TrVz2RegliCfgTest, PowerOnGroup)
{
    MakeL2();
    TTrVz2RegliCfg cfg(*m);
    // Automatic with the normal and low times.
    cfg.SetPowerOn(RegliPon::Auto, false, true, true);
    EXPECT_EQ(Cfg(0)[2] & 0x0F, 0x0B);
    TRegliPageState s = cfg.Read(0);
    EXPECT_EQ(s.PonTicked, RegliPon::Auto);
    EXPECT_TRUE(s.PonAutoBoxesVisible);
    EXPECT_FALSE(s.PonAutoDimm);
    EXPECT_TRUE(s.PonAutoNormal);
    EXPECT_TRUE(s.PonAutoLow);
    cfg.SetPowerOnAutoTimes(true, true, false, false);
    EXPECT_EQ(Cfg(0)[2] & 0x0F, 0x0C);
    // Restore clears the mode and sets byte 1 bit 5.
    cfg.SetPowerOn(RegliPon::Restore, true, true, true);
    EXPECT_EQ(Cfg(0)[2] & 0x0F, 0);
    EXPECT_EQ(Cfg(0)[1], 0x90 | 0x20);
    EXPECT_EQ(cfg.Read(0).PonTicked, RegliPon::Restore);
    // Restore with an automatic mode shows automatic.
    m->NastaveniRegLi[0][1 + 2] = (m->NastaveniRegLi[0][1 + 2] & 0xF0) | 0x08;
    EXPECT_EQ(cfg.Read(0).PonTicked, RegliPon::Auto);

    // An unticked button changes nothing, not even the change flag.
    m->ChangeObjRegLiX = {};
    const auto before = Cfg(0);
    EXPECT_FALSE(cfg.SetPowerOn(RegliPon::None, true, true, true));
    EXPECT_EQ(Cfg(0), before);
    EXPECT_FALSE(m->ChangeObjRegLiX[0]);

    // First layout: the codes are moved; an old sensor module disables the group and shows off.
    MakeL1();
    TTrVz2RegliCfg cfg1(*m);
    struct C {
        int32_t v, code;
    };
    for (const C &c : std::vector<C>{{RegliPon::Low, 2}, {RegliPon::Normal, 3}, {RegliPon::Auto, 1}, {0, 0}}) {
        cfg1.SetPowerOn(c.v, true, false, false);
        EXPECT_EQ(Cfg(0)[2] & 3, c.code) << c.v;
        EXPECT_EQ(cfg1.Read(0).PonTicked, c.v);
    }
    EXPECT_FALSE(cfg1.Read(0).PonAutoBoxesVisible);
    m->VerzeSlave = 60;
    m->NastaveniRegLi[0][1 + 2] |= 3;
    s = cfg1.Read(0);
    EXPECT_FALSE(s.PonEnabled);
    EXPECT_EQ(s.PonTicked, RegliPon::Off);
}

TEST_F(TrVz2RegliCfgTest, WhatShowsDependsOnTheBytesAndTheDevice)
{
    MakeL2();
    TTrVz2RegliCfg cfg(*m);
    // Minimum level 0 hides the insensitivity time and the threshold.
    m->NastaveniRegLi[0][1 + 8] = 0;
    TRegliPageState s = cfg.Read(0);
    EXPECT_FALSE(s.OffVisible);
    EXPECT_FALSE(s.DMinVisible);
    m->NastaveniRegLi[0][1 + 8] = 1;
    EXPECT_TRUE(cfg.Read(0).OffVisible);
    // The dimmer minimum shows with later firmware once a minimum is set, or when it holds a value.
    EXPECT_FALSE(cfg.Read(0).DMinVisible);
    m->Regli29Used = true;
    EXPECT_TRUE(cfg.Read(0).DMinVisible);
    cfg.Set(TRegliCtl::OutDMinLevel, 0x30);
    m->Regli29Used = false;
    m->NastaveniRegLi[0][1 + 8] = 0;
    EXPECT_TRUE(cfg.Read(0).DMinVisible);
    // Without later firmware the dimmer minimum is written as 0.
    cfg.Set(TRegliCtl::OutDMinLevel, 0x30);
    EXPECT_EQ(Cfg(0)[4] & 0x30, 0);

    // Locked by a profile: types, light source and transmission cannot be changed.
    m->NastaveniRegLi[0][1 + 4] |= 0x80;
    s = cfg.Read(0);
    EXPECT_TRUE(s.Locked);
    EXPECT_FALSE(s.Normal.TypeEnabled);
    EXPECT_FALSE(s.LightSensEnabled);
    EXPECT_FALSE(s.TxEnabled);
    // A disabled regulator shows only its profile.
    m->NastaveniRegLi[0][1 + 1] &= 0x7F;
    s = cfg.Read(0);
    EXPECT_FALSE(s.GroupsVisible);
    EXPECT_FALSE(s.RepeatAckEnabled);

    // Preload: shown with a time, or in debug mode unless the automatic item is the 2nd or 3rd.
    m->NastaveniRegLi[0][1 + 16] = 0;
    EXPECT_FALSE(cfg.Read(0).PreloadVisible);
    AppSetup.DbgMode = true;
    EXPECT_TRUE(cfg.Read(0).PreloadVisible);
    cfg.Set(TRegliCtl::AutoMode, 2);
    EXPECT_FALSE(cfg.Read(0).PreloadVisible);

    // First layout: the transmit period shows with repeated transmission on a later module.
    MakeL1();
    TTrVz2RegliCfg cfg1(*m);
    cfg1.SetTx(true, true, false);
    EXPECT_TRUE(cfg1.Read(0).PeriodVisible);
    m->VerzeSlave = 67;
    EXPECT_FALSE(cfg1.Read(0).PeriodVisible);
}

TEST_F(TrVz2RegliCfgTest, ListsFollowTheDevice)
{
    auto values = [](const TRegliItems &items) {
        std::vector<int32_t> v;
        for (const auto &i : items)
            v.push_back(i.second);
        return v;
    };
    MakeL2();
    m->VerzeSlave = 70;
    TTrVz2RegliCfg cfg(*m);
    EXPECT_EQ(values(cfg.AutoModeItems()), (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 7}));
    m->Regli29Used = true;
    EXPECT_EQ(values(cfg.AutoModeItems()), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(values(cfg.OffsetItems()).back(), 255);
    EXPECT_EQ(cfg.OffsetItems().size(), 101u + 101u + 2u);
    EXPECT_EQ(cfg.CurveItems().size(), 4u); // two regulators, normal and low curve each
    EXPECT_EQ(cfg.CurveItems()[2].second, 2);
    EXPECT_EQ(cfg.RampItems().front(), (std::pair<QString, int32_t>(QStringLiteral(" 75 s"), 15)));
    EXPECT_EQ(cfg.HysteresisItems().back().first, QStringLiteral("2,5 %"));
    EXPECT_EQ(cfg.LuxItems().front().second, 248);
    EXPECT_EQ(cfg.LuxItems().back(), (std::pair<QString, int32_t>(QStringLiteral("0 lx"), 0)));

    MakeL1();
    TTrVz2RegliCfg cfg1(*m);
    EXPECT_EQ(values(cfg1.AutoModeItems()), (std::vector<int32_t>{0, 1, 4}));
    m->VerzeSlave = 60;
    EXPECT_EQ(values(cfg1.AutoModeItems()), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(cfg1.HysteresisItems().front().first, QStringLiteral("64 lx"));
    EXPECT_EQ(cfg1.RampItems().front().first, QStringLiteral(" 77 s"));
    EXPECT_FALSE(cfg1.TransmitPeriodShown());
}

TEST_F(TrVz2RegliCfgTest, EditsMarkOnlyTheShownRegulator)
{
    MakeL2({kL2, kL2, kL2});
    TTrVz2RegliCfg cfg(*m);
    m->VybranaRegli = 1;
    cfg.Set(TRegliCtl::SetPointNormal, 60);
    EXPECT_EQ(m->ChangeObjRegLiX, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(Cfg(1)[6], 60);
    EXPECT_EQ(Cfg(0), Cfg(2));
    EXPECT_EQ(Cfg(0)[6], 120);
    EXPECT_EQ(cfg.DebugText(1).left(11), QStringLiteral("RegCfg[1]: "));
    EXPECT_TRUE(cfg.DebugText(1).endsWith(QStringLiteral("3C 96 0A 64 85 34 B4 1E 28 32 3C 45 5A 00 00 00 00")));
}

TEST_F(TrVz2RegliCfgTest, CurveArgumentsAndExistingCurves)
{
    MakeL2();
    TTrVz2RegliCfg cfg(*m);
    // The low row's curve 3 with minimum 10 and maximum (100 + 73).
    EXPECT_EQ(cfg.CurveArgument(true), 3 + (10 << 8) + (173 << 16));
    // A code beyond the device's curves opens nothing.
    m->NastaveniRegLi[0][1 + 6] = 4;
    EXPECT_EQ(cfg.CurveArgument(false), -1);
    EXPECT_FALSE(cfg.CurveExists(3));
    TZRF8CfgRecord *r = TZRF8CfgRecList::AddRecIndex(m->CfgRec, 1, 2, 8);
    ASSERT_TRUE(r);
    const uint8_t points[6] = {0, 0x80, 0xC8, 0xB4, 0, 0xB6};
    r->WriteData(points, 3);
    EXPECT_FALSE(cfg.CurveExists(3)); // three bytes are no curve yet
    r->WriteData(points, 6);
    EXPECT_TRUE(cfg.CurveExists(3));
    EXPECT_TRUE(cfg.CurveExists(2));
    EXPECT_FALSE(cfg.CurveExists(1));
}

TEST_F(TrVz2RegliCfgTest, InsertedRetransmitterItemText)
{
    // The second-generation window names an unknown group part as a word; the DALI sensor's marks it.
    EXPECT_EQ(TTrVz2RegliCfg::RetrInsertedText(0x420123), TZRF8Element::RetrConfigToStr(0x420123, true));
    EXPECT_EQ(TTrVz2RegliCfg::RetrInsertedText(0x427D00, true), QStringLiteral("??27D00??"));
    // An unset word (no group part) names no group: a question mark, not an item without a text.
    EXPECT_EQ(TTrVz2RegliCfg::RetrInsertedText(0), QStringLiteral("?"));
    EXPECT_EQ(TTrVz2RegliCfg::RetrInsertedText(0x820000), QStringLiteral("?"));
}

// ---- The DALI light sensor's window ----

namespace {

constexpr int32_t kDaliSensor = 0x1C0010;

std::vector<int32_t> ValuesOf(const TRegliItems &items)
{
    std::vector<int32_t> v;
    for (const auto &i : items)
        v.push_back(i.second);
    return v;
}

bool Has(const TRegliItems &items, int32_t value)
{
    return std::any_of(items.begin(), items.end(), [value](const auto &i) { return i.second == value; });
}

} // namespace

TEST_F(TrVz2RegliCfgTest, DaliTimeListsOfferTheirCodeRangesInAscendingOrder)
{
    struct C {
        bool r2;
        TRegliTimeList list;
        bool has200, has255, hasNone; // code 200 (extended), 255 (permanently), 0 ("-")
    };
    const C cases[] = {
        {false, TRegliTimeList::Dimm, false, false, false}, {false, TRegliTimeList::Normal, false, false, false},
        {false, TRegliTimeList::Low, false, false, false},  {false, TRegliTimeList::Preload, false, false, true},
        {false, TRegliTimeList::Off, false, false, false},  {true, TRegliTimeList::Dimm, true, true, false},
        {true, TRegliTimeList::Normal, true, true, false},  {true, TRegliTimeList::Low, true, true, false},
        {true, TRegliTimeList::Preload, true, false, true}, {true, TRegliTimeList::Off, false, false, false},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << int(c.list) << (c.r2 ? " second" : " first") << " layout");
        Make(kDaliSensor, {c.r2 ? kL2 : kL1}, true);
        ASSERT_EQ(m->Regli2Used, c.r2);
        const TRegliItems items = TTrVz2RegliCfg(*m).TimeItems(c.list);
        const std::vector<int32_t> values = ValuesOf(items);
        for (int32_t code = 10; code <= 127; ++code)
            EXPECT_TRUE(Has(items, code)) << code;
        EXPECT_TRUE(std::none_of(values.begin(), values.end(), [](int32_t v) { return v >= 128 && v <= 194; }));
        EXPECT_EQ(Has(items, 200), c.has200);
        EXPECT_EQ(Has(items, 255), c.has255);
        EXPECT_EQ(Has(items, 0), c.hasNone);
        if (c.hasNone) {
            EXPECT_EQ(items.front(), (std::pair<QString, int32_t>(QStringLiteral("-"), 0)));
        }
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }

    // Texts: one decimal, " s" up to code 20, ten times the base time for the extended codes.
    Make(kDaliSensor, {kL2}, true);
    std::map<int32_t, QString> text;
    for (const auto &[t, v] : TTrVz2RegliCfg(*m).TimeItems(TRegliTimeList::Dimm))
        text[v] = t;
    EXPECT_EQ(text[10], QStringLiteral("10.0 s"));
    EXPECT_EQ(text[20], QStringLiteral("55.0 s"));
    EXPECT_EQ(text[21], QStringLiteral("1:00"));
    EXPECT_EQ(text[138], QString()); // 128-194: no item
    EXPECT_EQ(text[200], QStringLiteral("2:15:00"));
    EXPECT_EQ(text[255], LngText(QStringLiteral("Regli/Config/TimePermanently")));

    // The second-generation window keeps its lists: descending, the permanent setting first.
    Make(0x9E1020, {kL2});
    const TRegliItems second = TTrVz2RegliCfg(*m).TimeItems(TRegliTimeList::Dimm);
    EXPECT_EQ(second.front().second, 255);
    EXPECT_EQ(second.back().second, 10);
    EXPECT_EQ(ValuesOf(TTrVz2RegliCfg(*m).TimeItems(TRegliTimeList::Preload)).back(), 0);
}

TEST_F(TrVz2RegliCfgTest, HysteresisStepAndRampsByItemIndexInBothWindows)
{
    // An item chosen by its index writes its code, and the code read back selects that index.
    struct C {
        bool dali;
        int32_t index;
        const char *hyst, *step, *ramp;
        int32_t code, rampCode;
    };
    const C cases[] = {
        {true, 0, "2,5", "0,5", "< 5", 0, 0},
        {true, 1, "5", "1", "5", 1, 1},
        {true, 3, "20", "4", "15", 3, 3},
        {false, 0, " 20 %", "4 s", " 75 s", 3, 15},
        {false, 3, "2,5 %", "0,5 s", " 60 s", 0, 12},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.dali ? "DALI" : "second-generation") << " window, item " << c.index);
        Make(c.dali ? kDaliSensor : 0x9E1020, {kL2}, c.dali);
        TTrVz2RegliCfg cfg(*m);
        const TRegliItems hyst = cfg.HysteresisItems(), step = cfg.StepIntervalItems(), ramps = cfg.RampItems();
        ASSERT_EQ(hyst.size(), 4u);
        ASSERT_EQ(step.size(), 4u);
        ASSERT_EQ(ramps.size(), 16u);
        EXPECT_EQ(hyst[size_t(c.index)].first, QLatin1String(c.hyst));
        EXPECT_EQ(step[size_t(c.index)].first, QLatin1String(c.step));
        EXPECT_EQ(ramps[size_t(c.index)].first, QLatin1String(c.ramp));
        // The DALI sensor's page reads the index, the other one the item's value.
        const int32_t hystArg = c.dali ? c.index : hyst[size_t(c.index)].second;
        const int32_t rampArg = c.dali ? c.index : ramps[size_t(c.index)].second;
        cfg.SetParams(hystArg, c.index, 0);
        cfg.SetRamps(rampArg, rampArg);
        EXPECT_EQ(Cfg(0)[2], (c.code << 6) | (c.code << 4) | 0x02); // power-on bits kept
        EXPECT_EQ(Cfg(0)[11], (c.rampCode << 4) | c.rampCode);
        const TRegliPageState s = cfg.Read(0);
        EXPECT_EQ(s.Hysteresis, c.code);
        EXPECT_EQ(s.StepIndex, c.index);
        EXPECT_EQ(s.Rise, c.rampCode);
        EXPECT_EQ(s.Decay, c.rampCode);
    }
    Make(kDaliSensor, {kL2}, true);
    EXPECT_EQ(TTrVz2RegliCfg(*m).RampItems().back().first, QStringLiteral("76"));

    // The DALI sensor's hysteresis unit: percent with second-layout regulators or a sensor module
    // of version 0 or above 80, else lux.
    struct U {
        bool r2;
        int32_t verzeSlave;
        const char *unit, *first;
    };
    for (const U &u : {U{true, 70, "%", "2,5"}, U{false, 0, "%", "2,5"}, U{false, 81, "%", "2,5"},
                       U{false, 80, "lx", "8"}, U{false, 70, "lx", "8"}}) {
        SCOPED_TRACE(u.verzeSlave);
        Make(kDaliSensor, {u.r2 ? kL2 : kL1}, true);
        m->VerzeSlave = u.verzeSlave;
        TTrVz2RegliCfg cfg(*m);
        EXPECT_EQ(cfg.HysteresisUnit(), QLatin1String(u.unit));
        EXPECT_EQ(cfg.HysteresisItems().front().first, QLatin1String(u.first));
        EXPECT_EQ(ValuesOf(cfg.HysteresisItems()), (std::vector<int32_t>{0, 1, 2, 3}));
    }
}

TEST_F(TrVz2RegliCfgTest, DaliLevelListsAutoModesAndTheControlsItLacks)
{
    // Fixed levels are plain levels 200-0, even where the feature word allows references.
    Make(kDaliSensor, {kL2}, true);
    m->DeviceFeatures |= LightReg::FeatLevelRefs;
    TTrVz2RegliCfg cfg(*m);
    for (const TRegliItems &items : {cfg.SetPointLevelItems(), cfg.StartLevelItems()}) {
        ASSERT_EQ(items.size(), 201u);
        EXPECT_EQ(items.front(), (std::pair<QString, int32_t>(LevelToStr(200), 200)));
        EXPECT_EQ(items.back(), (std::pair<QString, int32_t>(LevelToStr(0), 0)));
    }
    // No fixed offset items.
    EXPECT_EQ(ValuesOf(cfg.OffsetItems()).back(), 228);
    // The automatic modes never offer the dimm alternative; the reserved code only for debugging.
    EXPECT_EQ(ValuesOf(cfg.AutoModeItems()), (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 7}));
    AppSetup.DbgMode = true;
    const TRegliItems autoItems = cfg.AutoModeItems();
    EXPECT_EQ(ValuesOf(autoItems), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(autoItems[3].first, QStringLiteral("AOFF = 011 = reserve"));

    // A dimmer minimum and the smart start bit in the bytes: this window neither shows nor
    // writes them, where the second-generation window does.
    m->NastaveniRegLi[0][1 + 4] = 0x75;
    TRegliPageState s = cfg.Read(0);
    EXPECT_FALSE(s.DMinVisible);
    EXPECT_FALSE(s.SmartStartVisible);
    EXPECT_FALSE(s.SmartStart);
    m->ChangeObjRegLiX = {};
    const auto before = Cfg(0);
    EXPECT_FALSE(cfg.Set(TRegliCtl::OutDMinLevel, 0x10));
    EXPECT_FALSE(cfg.Set(TRegliCtl::SmartStartLevel, -1));
    EXPECT_EQ(Cfg(0), before);
    EXPECT_FALSE(m->ChangeObjRegLiX[0]);

    Make(0x9E1020, {kL2});
    m->NastaveniRegLi[0][1 + 4] = 0x75;
    s = TTrVz2RegliCfg(*m).Read(0);
    EXPECT_TRUE(s.DMinVisible);
    EXPECT_TRUE(s.SmartStart);
    EXPECT_TRUE(s.SmartStartVisible);
    m->DeviceFeatures |= LightReg::FeatLevelRefs;
    EXPECT_GT(TTrVz2RegliCfg(*m).SetPointLevelItems().size(), 201u);
}

TEST_F(TrVz2RegliCfgTest, DaliCurveEditorFormatLimitsAndRetransmitterItem)
{
    struct C {
        bool r2;
        int32_t fwVer;
        uint32_t mode;
    };
    for (const C &c : {C{true, 275, 0x688u}, C{true, 274, 0x288u}, C{false, 300, 0x288u}}) {
        SCOPED_TRACE(c.fwVer);
        Make(kDaliSensor, {c.r2 ? kL2 : kL1}, true);
        e->FWVer = c.fwVer;
        EXPECT_EQ(TTrVz2RegliCfg(*m).DaliCurveEditMode(), c.mode);
    }
    // The maximum level limits the curve only with second-layout regulators, whatever the light
    // input's layout (the sensor's feature word has the 16-bit light input).
    Make(kDaliSensor, {kL2, kL2}, true);
    ASSERT_TRUE(m->HasFeature(LightReg::FeatLight2));
    EXPECT_EQ(TTrVz2RegliCfg(*m).CurveArgument(true), 3 + (10 << 8) + (173 << 16));
    Make(kDaliSensor, {kL1}, true);
    m->PocetRegli = 4;
    m->NastaveniRegLi[0][1 + 4] = 0x03; // first layout: the normal value's low nibble as curve code
    EXPECT_EQ(TTrVz2RegliCfg(*m).CurveArgument(false), 3 + (20 << 8));

    EXPECT_EQ(TTrVz2RegliCfg::RetrInsertedText(0x410123, true), QStringLiteral("??10123??"));
    EXPECT_EQ(TTrVz2RegliCfg::RetrInsertedText(0x7ABCDE, true), QStringLiteral("??2BCDE??"));
}
