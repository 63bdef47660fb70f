// The motion and light pages of the second-generation light sensor's setup window without a
// window: motion bytes to controls and back, the regulator reaction bytes the motion page edits,
// the light page's multipliers and the light balance on worked examples.
#include "base/Codings.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/TrVz2LightCfg.h"
#include "devices/lightreg/TrVz2PirCfg.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/AppSetup.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

#include <pugixml.hpp>

namespace {

using M = TTrVz2SetupModel;
using F = TPirReactField;

// Fixture that gives every test a fresh second-generation element whose objects start out blank. A
// test first lays down the objects it needs through Pir, Regulator or Give, then builds the setup
// model on the element, and drives a page class that edits the model's byte buffers. Reg and PirB
// read those buffers back, so expectations are stated in configuration byte numbers.
class TrVz2PagesTest : public CatalogueTextsTest {
protected:
    // Owned here and handed to the models as a raw pointer, so a model must not outlive the test
    // body that declares it.
    std::unique_ptr<TZRF8Element> e;

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        e = TZRF8InitElement::NewElement(0x9E1020, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.assign(40, 0);
        // Bytes 14 and 15 together read 0x0130 = 304, which is above the 259 the power-on test
        // compares with.
        e->MemBase.Mem[14] = 0x01;
        e->MemBase.Mem[15] = 0x30;
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        e->MemConfig.State = MemState::Read;
        e->MemTx.State = MemState::Read;
        // Whatever objects the factory created lose their type and bytes, so only what a test
        // gives counts as present.
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            o->ObjType = 0;
            o->MemConfig.clear();
            o->MemConfigState = MemState::Read;
        }
    }
    void TearDown() override
    {
        // AppSetup is global. Without this reset, the developer mode switched on by the source
        // list test would lengthen lists in the tests run after it.
        AppSetup.DbgMode = false;
        AppSetup.DbgFcnEn = 0;
        CatalogueTextsTest::TearDown();
    }
    // Finds the object by Index, or appends a new one to the chain, which takes ownership. The
    // walk remembers the last object because the insertion needs its predecessor; with an empty
    // chain that is null.
    TZRF8Object *Obj(int32_t index)
    {
        TZRF8Object *last = nullptr;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->Index == index)
                return o;
            last = o;
        }
        return e->ObjectChain.InsertAfter(last, std::make_unique<TZRF8Object>(e.get(), index));
    }
    // An object with the given configuration bytes (byte 0 the type).
    TZRF8Object *Give(int32_t index, TBytes cfg)
    {
        TZRF8Object *o = Obj(index);
        // The type is read before cfg is moved away, and at() throws on an empty list instead of
        // reading past it.
        o->ObjType = cfg.at(0);
        o->MemConfig = std::move(cfg);
        return o;
    }
    // A second-layout regulator: enabled, with the reaction bytes 19-21.
    void Regulator(int32_t index, uint8_t b19, uint8_t b20, uint8_t b21, uint8_t flags = 0x80)
    {
        // 22 bytes, since the last reaction byte sits at index 21. Bit 0x80 of the flags byte is
        // the enable; passing 0 there gives a regulator that exists but isn't active.
        TBytes cfg(22, 0);
        cfg[0] = LightRegObj::RegliGen2;
        cfg[1] = flags;
        cfg[19] = b19;
        cfg[20] = b20;
        cfg[21] = b21;
        Give(index, cfg);
    }
    void Pir(TBytes cfg)
    {
        // The type goes in front, so the first value in a test's list is configuration byte 1, the
        // second byte 2, and so on.
        cfg.insert(cfg.begin(), uint8_t(LightRegObj::Pir));
        Give(0, cfg);
    }
    static uint8_t Reg(const M &m, int32_t r, int32_t cfgByte)
    {
        // The model's buffer starts with a length byte, which moves configuration byte n to n + 1.
        // r counts regulators from 0 in object order, so the object with index 2 is r = 0.
        return m.NastaveniRegLi[size_t(r)][size_t(cfgByte + 1)];
    }
    static uint8_t PirB(const M &m, int32_t cfgByte) { return m.NastaveniPIR[size_t(cfgByte + 1)]; }
};

// ---- Motion page ----

TEST_F(TrVz2PagesTest, MotionBytesToControlsAndBack)
{
    // Enabled, transmitting with repeat; on and off, PIR_EN0 and PIR_EN2; time code 5 with bit 7
    // set; light code 0x40; insensitivity 65.
    Pir({0x94, 0x25, 0x85, 0x40, 65, 0, 0});
    M m(e.get(), false, 0);
    TTrVz2PirCfg p(m);
    TTrVz2PirView v = p.View(0, false);
    EXPECT_TRUE(v.SheetVisible);
    // The dump shows the buffer as it is: length 08 (type plus seven bytes), the type, then the
    // bytes given above, with 65 printed as hexadecimal 41.
    EXPECT_TRUE(v.DebugCfg.startsWith("PirCfg:08 43 94 25 85 40 41"));
    EXPECT_TRUE(v.Tx);
    EXPECT_TRUE(v.TxRepeat);
    EXPECT_FALSE(v.TxAck);
    EXPECT_TRUE(v.TxFlagsEnabled);
    EXPECT_TRUE(v.TxRepeatVisible);
    EXPECT_EQ(v.ModeItem, 0);
    EXPECT_EQ(v.TimeLabelPath, "Config/PIRTimer");
    EXPECT_EQ(v.TimeCode, 5);
    EXPECT_EQ(v.LightCode, 0x40);
    EXPECT_TRUE(v.TimeLightEnabled);
    EXPECT_EQ(v.SensValue, 65);
    // The track runs against the stored value: 145 - 65 = 80.
    EXPECT_EQ(v.SensPosition, 80);
    EXPECT_FALSE(v.SensOutsideSelection);
    EXPECT_EQ(v.PirEn, (std::array<bool, 3>{true, false, true}));
    // Building a view must not mark anything as changed, otherwise merely opening the page would
    // look like an edit.
    EXPECT_TRUE(m.NothingChanged());

    // A list item writes the code and clears bit 7.
    p.SetTimeCode(20);
    EXPECT_EQ(PirB(m, 3), 20);
    p.SetLightCode(0x55);
    EXPECT_EQ(PirB(m, 4), 0x55);
    p.SetBit(TTrVz2PirCfg::TBit::TxAck, true);
    p.SetBit(TTrVz2PirCfg::TBit::Tx, false);
    // From 0x94, the acknowledge bit adds 0x08 and dropping transmit removes 0x10, leaving 0x8C.
    // The repeat bit 0x04 stays set although transmitting is off.
    EXPECT_EQ(PirB(m, 1), 0x8C);
    p.SetBit(TTrVz2PirCfg::TBit::En1, true);
    p.SetBit(TTrVz2PirCfg::TBit::PowerOn, true);
    // 0x25 gains 0x02 for PIR_EN1 and 0x40 for the power-on option; the bits already set stay.
    EXPECT_EQ(PirB(m, 2), 0x67);
    EXPECT_TRUE(m.ChangeObjPIR);
    EXPECT_FALSE(m.ChangeObjRegLiX[0]);

    // Sensitivity track: 145 - position, kept within 8..128.
    for (auto [pos, stored] : {std::pair{90, 55}, {17, 128}, {137, 8}, {10, 128}, {140, 8}}) {
        // 17 and 137 are the exact ends. Position 10 would give 135 and 140 would give 5, so those
        // two show the clamping.
        p.SetSensTrack(pos);
        EXPECT_EQ(PirB(m, 5), stored) << pos;
    }
    // Set on the device: the stored value is left alone, the shown one comes from MODE / 2.
    p.SetBit(TTrVz2PirCfg::TBit::SensTrim, true);
    p.SetSensTrack(90);
    // 8 is what the loop's last position left behind; position 90 would have stored 55.
    EXPECT_EQ(PirB(m, 5), 8);
    // The state carries the time code in byte 2, the light code in byte 3 and MODE in byte 4. MODE
    // 200 halves to 100, which puts the track at 145 - 100 = 45, below the selectable part.
    m.PirObj->MemState = {0, 0, 0x10, 0x20, 200};
    v = p.View(0, false);
    EXPECT_FALSE(v.SensEnabled);
    EXPECT_EQ(v.SensValue, 100);
    EXPECT_EQ(v.SensPosition, 45);
    EXPECT_TRUE(v.SensOutsideSelection);
}

// Covers the three sets of presets and track limits. In every row a tag and its number add up to
// 145, as the tag is the stored sensitivity and the number the track position.
TEST_F(TrVz2PagesTest, SensitivityPresetsAndTrackRange)
{
    Pir({0x80, 0x20, 20, 0x40, 45, 0, 0});
    M m(e.get(), false, 0);
    TTrVz2PirCfg p(m);
    struct Case {
        bool regli2;
        uint32_t features;
        std::array<int32_t, 4> tags, numbers;
        int32_t selMin, selMax;
    };
    const Case cases[] = {
        {true, 0, {90, 65, 45, 40}, {55, 80, 100, 105}, 57, 107},
        {false, TrVz2Pir::FeatSensPresets, {90, 65, 45, 40}, {55, 80, 100, 105}, 55, 113},
        {false, 0, {90, 65, 50, 32}, {55, 80, 95, 113}, 55, 113},
    };
    for (const Case &c : cases) {
        // The model's fields are overwritten after construction, so one model can stand in for all
        // three kinds of device.
        m.Regli2Used = c.regli2;
        m.DeviceFeatures = c.features;
        const auto presets = p.Presets();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(presets[i].Tag, c.tags[i]);
            EXPECT_EQ(presets[i].Number, c.numbers[i]);
        }
        const TPirSensRange r = p.SensTrackRange(false);
        EXPECT_EQ(r.SelMin, c.selMin);
        EXPECT_EQ(r.SelMax, c.selMax);
        EXPECT_EQ(r.Min, c.selMin);
        // With the argument true the track opens to 17..137, the positions of the stored limits
        // 128 and 8, whatever the device.
        EXPECT_EQ(p.SensTrackRange(true).Min, 17);
        EXPECT_EQ(p.SensTrackRange(true).Max, 137);
        // Each preset writes its tag, shown as the caption's sensitivity.
        for (const TPirSensPreset &pr : presets) {
            p.SetSensPreset(pr.Tag);
            EXPECT_EQ(p.View(0, false).SensPosition, pr.Number);
        }
    }
}

// Byte 21 holds the off reaction, and byte 19 holds both dimming times: bits 0-1 for on, bits 2-3
// for off. Leaving the off mode must therefore clear byte 21 whole but only the 0x0C part of byte
// 19.
TEST_F(TrVz2PagesTest, OnOnlyModeClearsEveryOffReactionAndSwitchingBackKeepsThemCleared)
{
    Pir({0x80, 0x20, 20, 0x40, 45, 0, 0});
    Regulator(2, 0x0F, 0x41, 0x92);
    Regulator(3, 0x0C, 0x01, 0x13);
    M m(e.get(), false, 0);
    TTrVz2PirCfg p(m);
    ASSERT_EQ(m.ActiveRegliCount(), 2);
    p.SetModeItem(1);
    EXPECT_EQ(PirB(m, 2) & 0x20, 0);
    for (int32_t r : {0, 1}) {
        EXPECT_EQ(Reg(m, r, 21), 0) << r;
        EXPECT_EQ(Reg(m, r, 19) & 0x0C, 0) << r;
        EXPECT_TRUE(m.ChangeObjRegLiX[size_t(r)]);
    }
    EXPECT_EQ(Reg(m, 0, 19), 0x03); // the on reaction's dimming time stays
    EXPECT_EQ(Reg(m, 0, 20), 0x41);
    const TTrVz2PirView v = p.View(0, false);
    EXPECT_EQ(v.ModeItem, 1);
    EXPECT_EQ(v.TimeLabelPath, "Config/PIRTimerOn");
    EXPECT_FALSE(v.ActOffVisible);
    EXPECT_FALSE(v.TxRepeatVisible);

    // Only the mode bit 0x20 comes back. The earlier off bytes 0x92 and 0x13 are not remembered
    // anywhere, so the user has to choose the off reactions anew.
    p.SetModeItem(0);
    EXPECT_NE(PirB(m, 2) & 0x20, 0);
    EXPECT_EQ(Reg(m, 0, 21), 0);
    EXPECT_EQ(Reg(m, 1, 21), 0);
}

TEST_F(TrVz2PagesTest, TModePresetsTheRegulatorsAndShowsTheReactionsOfMode)
{
    Pir({0x80, 0xA0, 20, 0x40, 45, 0, 0}); // sensitivity set on the device
    Regulator(2, 0x0F, 0x41, 0x92);
    Regulator(3, 0x00, 0x00, 0x00);
    M m(e.get(), false, 0);
    TTrVz2PirCfg p(m);
    // TMode is bit 0x08 and the device-set sensitivity bit 0x80; the two exclude each other, so
    // 0xA0 turns into 0x28. The same call overwrites the reactions of both regulators, times
    // included, with on reaction 4 and off reaction 2.
    p.SetTMode(true);
    EXPECT_EQ(PirB(m, 2), 0x28); // TMode on, sensitivity trimmer off
    for (int32_t r : {0, 1}) {
        EXPECT_EQ(Reg(m, r, 19) & 0x0F, 0);
        EXPECT_EQ(Reg(m, r, 20), 4);
        EXPECT_EQ(Reg(m, r, 21), 2);
        EXPECT_TRUE(m.ChangeObjRegLiX[size_t(r)]);
    }
    // The lists follow MODE; the reaction lists write nothing meanwhile.
    struct Case {
        TBytes state;
        int32_t on, off;
    };
    const Case cases[] = {{{}, -1, -1},
                          {{0, 0, 0, 0, 0}, 0, 0},
                          {{0, 0, 0, 0, 64}, 0, 0},
                          {{0, 0, 0, 0, 65}, 0, 2},
                          {{0, 0, 0, 0, 191}, 0, 2},
                          {{0, 0, 0, 0, 192}, 4, 2},
                          {{0, 0, 0, 0, 200}, 4, 2}};
    // The rows sit on both sides of each limit: up to 64 neither reaction shows, from 65 the off
    // reaction 2 appears, and from 192 the on reaction 4 as well. The empty state checks that a
    // missing MODE byte gives no selection.
    for (const Case &c : cases) {
        m.PirObj->MemState = c.state;
        // Tab 2 is asked for on purpose: in TMode there is a single tab, so the view must fall
        // back to tab 0.
        const TTrVz2PirView v = p.View(2, false);
        EXPECT_EQ(v.On.Reaction, c.on) << v.Mode;
        EXPECT_EQ(v.Off.Reaction, c.off) << v.Mode;
        EXPECT_EQ(v.On.LowTime, 0);
        EXPECT_EQ(v.TabCount, 1);
        EXPECT_EQ(v.SelectedTab, 0);
        EXPECT_FALSE(v.ActOnEnabled);
    }
    // Relies on the last row of the loop, whose state with MODE 200 is still in place.
    EXPECT_EQ(p.View(0, false).TModeHint, "MODE = 200 (78 %)");
    p.SetReaction(0, false, F::Reaction, 1);
    EXPECT_EQ(Reg(m, 0, 20), 4);

    // Ticking the sensitivity trimmer takes TMode off again.
    p.SetBit(TTrVz2PirCfg::TBit::SensTrim, true);
    // The exclusion works in the other direction too: 0x28 loses 0x08 and gains 0x80.
    EXPECT_EQ(PirB(m, 2), 0xA0);
}

// In bytes 20 and 21 the reaction sits in the low bits, the low time in bits 4-5 and the high time
// in bits 6-7. So 0x21 is reaction 1 with low time 2, and 0x23 is reaction 3 with the same low
// time.
TEST_F(TrVz2PagesTest, ReactionTabsShowTheCommonValueAndWriteTheirRegulators)
{
    Pir({0x80, 0x20, 20, 0x40, 45, 0, 0});
    // Different on reactions (1 and 3), the same low time 2; dimming time on 1 and 1.
    Regulator(2, 0x01, 0x21, 0x02);
    Regulator(3, 0x01, 0x23, 0x02);
    Regulator(4, 0x00, 0x00, 0x00, 0x00); // not enabled: not active
    M m(e.get(), false, 0);
    TTrVz2PirCfg p(m);
    TTrVz2PirView v = p.View(0, false);
    ASSERT_EQ(v.ActiveRegli, 2);
    EXPECT_TRUE(v.RegControlVisible);
    // One tab for all regulators together plus one for each active regulator.
    EXPECT_EQ(v.TabCount, 3);
    EXPECT_TRUE(v.Tab0All);
    // -1 marks values that differ between the regulators, so the common tab doesn't pretend that
    // either one applies to both.
    EXPECT_EQ(v.On.Reaction, -1);
    EXPECT_EQ(v.On.LowTime, 2);
    EXPECT_EQ(v.On.DimmTime, 1);
    EXPECT_EQ(v.Off.Reaction, 2);
    EXPECT_EQ(p.View(2, false).On.Reaction, 3);
    EXPECT_EQ(p.View(5, false).SelectedTab, 0); // a tab that no longer exists

    // Tab 0 writes every active regulator, tab 2 only the second.
    p.SetReaction(0, false, F::Reaction, 4);
    // Only the reaction bits change: 0x21 and 0x23 both become 0x24 and keep low time 2.
    EXPECT_EQ(Reg(m, 0, 20), 0x24);
    EXPECT_EQ(Reg(m, 1, 20), 0x24);
    EXPECT_EQ(Reg(m, 2, 20), 0x00);
    EXPECT_FALSE(m.ChangeObjRegLiX[2]);
    // With the second layout the reactions live in the regulators, so editing them must not cause
    // the motion object to be marked for writing.
    EXPECT_FALSE(m.ChangeObjPIR);
    p.SetReaction(2, true, F::DimmTime, 2);
    p.SetReaction(2, true, F::HighTime, 1);
    p.SetReaction(2, false, F::DimmTime, 0);
    // The off dimming time 2 turns 0x01 into 0x09, then the on dimming time 0 clears bits 0-1 and
    // leaves 0x08. Neither write disturbs the other's bits.
    EXPECT_EQ(Reg(m, 1, 19), 0x08);
    EXPECT_EQ(Reg(m, 1, 21), 0x42);
    EXPECT_EQ(Reg(m, 0, 19), 0x01);
    EXPECT_EQ(Reg(m, 0, 21), 0x02);
    v = p.View(0, false);
    EXPECT_EQ(v.On.Reaction, 4);
    // The on dimming times are now 1 and 0, and the off high times 0 and 1, so the common tab
    // loses both values.
    EXPECT_EQ(v.On.DimmTime, -1);
    EXPECT_EQ(v.Off.HighTime, -1);
    // The dump starts with the length 0x16 = 22, the type and the flags. The label counts from 1
    // while the list index starts at 0.
    EXPECT_EQ(p.RegDebugTexts().at(0).left(22), "RegCfg[1]: 16 14 80 00");
}

TEST_F(TrVz2PagesTest, WithoutSecondLayoutTheReactionsAreTheMotionBytes)
{
    Pir({0x80, 0x20, 20, 0x40, 45, 0x41, 0x12});
    M m(e.get(), false, 0);
    // The second layout has to be ruled out in both places, the regulators in use and the device
    // feature; the assertion below confirms it before anything is written.
    m.Regli2Used = false;
    m.DeviceFeatures &= ~(TrVz2Light::FeatLight2);
    ASSERT_FALSE(m.UsesRegli2Config(false));
    TTrVz2PirCfg p(m);
    p.SetReaction(0, false, F::HighTime, 2);
    p.SetReaction(0, true, F::Reaction, 5);
    p.SetReaction(0, true, F::DimmTime, 2); // no dimming time in the motion bytes
    // Byte 6 is the on word and byte 7 the off word. High time 2 turns 0x41 into 0x81 and reaction
    // 5 turns 0x12 into 0x15, keeping low time 1.
    EXPECT_EQ(PirB(m, 6), 0x81);
    EXPECT_EQ(PirB(m, 7), 0x15);
    EXPECT_TRUE(m.ChangeObjPIR);
    p.SetModeItem(1); // no regulators: the off word stays
    EXPECT_EQ(PirB(m, 7), 0x15);
}

TEST_F(TrVz2PagesTest, TimeAndLightSetOnTheDeviceComeFromTheState)
{
    Pir({0x80, 0x30, 20, 0x40, 45, 0, 0});
    M m(e.get(), false, 0);
    TTrVz2PirCfg p(m);
    TTrVz2PirView v = p.View(0, false);
    EXPECT_TRUE(v.Trim);
    // Bit 0x10 of byte 2 hands time and light to the device. Until a state has been read there is
    // nothing to show, hence -1 and question marks, not the stored codes.
    EXPECT_EQ(v.TimeCode, -1);
    EXPECT_EQ(v.TimeText, "?");
    EXPECT_EQ(v.LightText, "?");
    EXPECT_FALSE(v.TimeLightEnabled);
    p.SetTimeCode(30);
    // The list is ignored while the device sets the time, so the stored code survives.
    EXPECT_EQ(PirB(m, 3), 20);
    m.PirObj->MemState = {0, 0, 0x90, 0x50, 100};
    v = p.View(0, false);
    // Bit 7 of the state byte isn't part of the code: 0x90 shows as 0x10.
    EXPECT_EQ(v.TimeCode, 0x10);
    EXPECT_EQ(v.LightCode, 0x50);
    EXPECT_EQ(v.LightText, Float8ToStr(0x50));
}

TEST_F(TrVz2PagesTest, TypedValuesKeepTheStoredCodesTheirTextsStandFor)
{
    Pir({0x80, 0x20, 0x80 | 77, 0x01, 45, 0, 0});
    M m(e.get(), false, 0);
    TTrVz2PirCfg p(m);
    // The refresh's texts read back: every light and time code stays as it was.
    for (int32_t code = 0; code < 256; ++code) {
        // Written straight into the buffer, where index 5 is configuration byte 4 and index 4 is
        // byte 3. The time code has only seven bits, so the loop passes over its range twice, with
        // bit 7 set throughout.
        m.NastaveniPIR[5] = uint8_t(code);
        m.NastaveniPIR[4] = uint8_t(0x80 | (code & 0x7F));
        const TTrVz2PirView v = p.View(0, false);
        ASSERT_TRUE(p.ApplyTyped(v.LightText, v.TimeText, 60));
        ASSERT_EQ(PirB(m, 4), code);
        ASSERT_EQ(PirB(m, 3), 0x80 | (code & 0x7F));
    }
    EXPECT_EQ(PirB(m, 5), 60);

    // A typed light is the first code not below it; a time the first code not below it.
    ASSERT_TRUE(p.ApplyTyped("100", "1:00", 3));
    EXPECT_EQ(Float8ToDouble(PirB(m, 4)) >= 100, true);
    // The neighbouring lower code must fall short of 100, which proves that the chosen one is the
    // first that reaches it.
    EXPECT_LT(Float8ToDouble(uint8_t(PirB(m, 4) - 1)), 100);
    EXPECT_EQ(PirB(m, 3) & 0x7F, RegliSecondsToCode(60));
    // Typing a time keeps bit 7, unlike picking from the list, which clears it.
    EXPECT_EQ(PirB(m, 3) & 0x80, 0x80);
    EXPECT_EQ(PirB(m, 5), 8); // at least 8

    // Not a number: nothing is stored at all.
    const auto before = m.NastaveniPIR;
    // An unreadable light stops the whole entry, so the valid time and sensitivity passed along
    // with it are dropped too. An unreadable time, checked below, skips just its own byte.
    EXPECT_FALSE(p.ApplyTyped("abc", "2:00", 90));
    EXPECT_EQ(m.NastaveniPIR, before);
    // A time that does not parse leaves byte 3.
    ASSERT_TRUE(p.ApplyTyped("100", "x1", 90));
    EXPECT_EQ(PirB(m, 3) & 0x7F, RegliSecondsToCode(60));
    EXPECT_EQ(PirB(m, 5), 90);
}

TEST_F(TrVz2PagesTest, TimeListsAndPowerOnOption)
{
    const TRegliItems plain = TTrVz2PirCfg::TimeItems(false);
    ASSERT_EQ(plain.size(), 116u);
    // Longest code first, 127 down to 12, which makes 116 entries. The debug list has seven more
    // after them, shown in brackets.
    EXPECT_EQ(plain.front().second, 127);
    EXPECT_EQ(plain.back().second, 12);
    const TRegliItems dbg = TTrVz2PirCfg::TimeItems(true);
    ASSERT_EQ(dbg.size(), 123u);
    EXPECT_TRUE(dbg.back().first.startsWith('('));
    EXPECT_EQ(TTrVz2PirCfg::LightItems().size(), 256u);
    EXPECT_EQ(TTrVz2PirCfg::ExtraTimeText(3), "(" + SecondsToTimeStr(0, true, RegliTimeSeconds(3)) + ")");

    Pir({0x80, 0x20, 20, 0x40, 45, 0, 0});
    // The sensor firmware number is read from byte 30, so the memory must be long enough to hold
    // it.
    e->MemConfig.Mem.assign(40, 0);
    e->MemConfig.Length = 40;
    M m(e.get(), false, 0);
    TTrVz2PirCfg p(m);
    m.DeviceFeatures = TrVz2Pir::FeatPowerOn;
    EXPECT_TRUE(p.View(0, false).PowerOnVisible);
    // With the firmware rule: radio firmware above 259 and sensor firmware above 58.
    m.DeviceFeatures = TrVz2Pir::FeatPowerOn | TrVz2Pir::FeatPowerOnFw;
    EXPECT_TRUE(e->MemBase.Mem[14] * 256 + e->MemBase.Mem[15] > 259);
    EXPECT_FALSE(p.View(0, false).PowerOnVisible);
    e->MemConfig.Mem[30] = 59;
    EXPECT_TRUE(p.View(0, false).PowerOnVisible);
    // 0x0103 is exactly 259. The limit is strict, so the option disappears again even though the
    // sensor firmware still qualifies.
    e->MemBase.Mem[15] = 0x03; // 259
    EXPECT_FALSE(p.View(0, false).PowerOnVisible);
}

// ---- Light page ----

TEST_F(TrVz2PagesTest, MultiplierCoding)
{
    // The codes are the upper 16 bits of a single-precision float. The track position is added to
    // 0x3E00, so 128 steps double the multiplier: 0 gives 0.125, 384 gives 1.0 and 1024 gives 32.
    EXPECT_EQ(MulTrackHalf(0), 0x3E00);
    EXPECT_FLOAT_EQ(HalfSingleToFloat(MulTrackHalf(0)), 0.125f);
    EXPECT_EQ(MulTrackHalf(1024), 0x4200);
    EXPECT_FLOAT_EQ(HalfSingleToFloat(0x4200), 32.0f);
    EXPECT_EQ(MulTrackHalf(384), 0x3F80);
    EXPECT_FLOAT_EQ(HalfSingleToFloat(0x3F80), 1.0f);
    EXPECT_EQ(MulTrackPosition(0x3F80), 384);
    // Codes outside the track are pinned to its ends.
    EXPECT_EQ(MulTrackPosition(0x3000), 0);
    EXPECT_EQ(MulTrackPosition(0x4400), 1024);
    EXPECT_EQ(FloatToHalfSingle(0.065f), 0x3D85);
    EXPECT_NEAR(HalfSingleToFloat(0x3D85), 0.06494, 0.00001);

    Give(1, {LightRegObj::Light, 0x90, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    M m(e.get(), false, 1);
    m.DeviceFeatures |= TrVz2Light::FeatSideLight;
    TTrVz2LightCfg l(m);
    // Multipliers are stored high byte first; n is the configuration byte, so the buffer index is
    // one higher. LCORR1 starts at byte 3, LCORR2 at 5 and LCORR3 at 7.
    auto bytes = [&](int32_t n) { return (m.NastaveniLight[size_t(n + 1)] << 8) | m.NastaveniLight[size_t(n + 2)]; };
    l.SetMulTrack(0);
    EXPECT_EQ(bytes(3), 0x3E00);
    l.SetMulTrack(1024);
    EXPECT_EQ(bytes(3), 0x4200);
    l.SetMulDefault();
    EXPECT_EQ(bytes(3), 0x3F80);
    // This track counts thousandths instead: 65 means 0.065, stored as 0x3D85, and the slightly
    // smaller value read back still rounds to position 65.
    l.SetMul2Track(65);
    EXPECT_EQ(bytes(5), 0x3D85);
    l.SetMul2Default();
    EXPECT_EQ(bytes(5), 0x3D85);
    l.SetMul3Track(512);
    EXPECT_EQ(bytes(7), 0x4000);
    l.SetMul3Default();
    EXPECT_EQ(bytes(7), 0x3F80);
    EXPECT_TRUE(m.ChangeObjLight);

    const TTrVz2LightView v = l.Update();
    EXPECT_EQ(v.Mul3.Text, FloatToFixed(1.0, 4, 3) + " x");
    EXPECT_EQ(v.Mul3.Position, 384);
    EXPECT_EQ(v.Mul2.Position, 65);
    // Update also copies the multipliers into the balance record, slot 5 for LCORR2 and slot 6 for
    // LCORR3.
    EXPECT_FLOAT_EQ(l.LightCorr.LightSingle[6], 1.0f);
    EXPECT_NEAR(l.LightCorr.LightSingle[5], 0.06494, 0.00001);
}

TEST_F(TrVz2PagesTest, LightBalanceOnWorkedExamples)
{
    TLIGHTCORRREC r;
    r.Clear();
    // Cleared slots hold 1, not 0, so a multiplier that was never set leaves the light unchanged.
    EXPECT_EQ(r.LightSingle, (std::array<float, 16>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

    // A reference of 500 lx with LSm = 160 lx gives 400 / 128 = 3.125.
    r.LightSingle[0] = 160;
    r.LightSingle[11] = 500;
    r.LightSingle[3] = 400;
    r.LightSingle[6] = 0.5f;
    r.Compute(true, 0);
    EXPECT_FLOAT_EQ(r.LightSingle[10], 160);
    EXPECT_FLOAT_EQ(r.LightSingle[12], 3.125f);

    // Side light: LS1 = 30, LS2 = 10, LCORR2 = 0.5 gives KKBP = -10; KKP = 160 * 0.5 = 80;
    // KKPOVS = 400 + 10 - 80 = 330 (82.5 %), KKBP 2.5 %, reference / actual 1.25.
    r.LightSingle[1] = 30;
    r.LightSingle[2] = 10;
    r.LightSingle[5] = 0.5f;
    r.Compute(true, 0);
    // (LS2 - LS1) * LCORR2 = (10 - 30) * 0.5 = -10. The percentage below comes out positive all
    // the same: 10 of 400 is 2.5 %.
    EXPECT_FLOAT_EQ(r.LightSingle[9], -10);
    EXPECT_FLOAT_EQ(r.LightSingle[7], 80);
    EXPECT_FLOAT_EQ(r.LightSingle[8], 330);
    EXPECT_FLOAT_EQ(r.LightSingle[14], 82.5f);
    EXPECT_FLOAT_EQ(r.LightSingle[15], 2.5f);
    EXPECT_FLOAT_EQ(r.LightSingle[13], 1.25f);
    // Without side light the index -1 means sensor 1 and KKBP is 0.
    r.Compute(false, -1);
    EXPECT_FLOAT_EQ(r.LightSingle[10], 30);
    EXPECT_FLOAT_EQ(r.LightSingle[9], 0);
    // 400 - 30 * 0.5 = 385, now with sensor 1 as the base and no side light term.
    EXPECT_FLOAT_EQ(r.LightSingle[8], 385);

    // Actual light 0: percentages 0 and the ratio is LCORR3; LSm <= 1: the configured LCORR3.
    r.LightSingle[3] = 0;
    r.LightSingle[1] = 1;
    r.Compute(false, 1);
    EXPECT_FLOAT_EQ(r.LightSingle[14], 0);
    EXPECT_FLOAT_EQ(r.LightSingle[15], 0);
    EXPECT_FLOAT_EQ(r.LightSingle[13], 0.5f);
    EXPECT_FLOAT_EQ(r.LightSingle[12], 0.5f);

    // Rounding to 1/128 with ties to even: 1/256 above 1.0 rounds down to 1.0.
    r.LightSingle[0] = 256;
    r.LightSingle[11] = 257;
    r.Compute(true, 0);
    // 257 / 256 is 128.5 steps of 1/128. Rounding halves away from zero would give 129 steps, so
    // this line fixes the tie rule.
    EXPECT_FLOAT_EQ(r.LightSingle[12], 1.0f);

    // The record has slots 0 to 15; an index past the end yields a question mark. The unit depends
    // on the slot, and false leaves it out.
    EXPECT_EQ(r.GetString(16, true), "?");
    EXPECT_TRUE(r.GetString(3, true).endsWith(" lx"));
    EXPECT_TRUE(r.GetString(12, true).endsWith(" x"));
    EXPECT_TRUE(r.GetString(15, true).endsWith(" %"));
    EXPECT_EQ(r.GetString(0, false), FloatToStrAuto6(256));
}

TEST_F(TrVz2PagesTest, LightBytesToControlsAndBack)
{
    // Enabled, transmitting, period 0x20, own light of regulator 1 (2); LCORR1 0.05 (below 0.1),
    // LCORR2 -1 (negative), LCORR3 2.0.
    Give(1, {LightRegObj::Light, 0x90, 0x22, 0x3D, 0x4C, 0xBF, 0x80, 0x40, 0x00, 0, 0});
    Regulator(2, 0, 0, 0);
    M m(e.get(), true, 1);
    m.DeviceFeatures |= TrVz2Light::FeatSideLight | TrVz2Light::FeatLCorr;
    m.VerzeMaster = 300;
    TTrVz2LightCfg l(m);
    TTrVz2LightView v = l.Update();
    EXPECT_TRUE(v.DebugCfg.startsWith("LigCfg:0B 53 90 22"));
    EXPECT_TRUE(v.Tx);
    EXPECT_FALSE(v.TxRepeat);
    EXPECT_FALSE(v.PeriodVisible); // not repeated
    EXPECT_EQ(v.Period, 0x20);
    EXPECT_EQ(v.Source, 2);
    EXPECT_TRUE(v.TableApplies);
    EXPECT_TRUE(v.TableShown);
    EXPECT_FALSE(v.ToolVisible);
    // The stored 0.05 is below the lowest accepted value, so the page shows the neutral 1.0,
    // whereas the negative LCORR2 shows as 0.
    EXPECT_FLOAT_EQ(v.Mul.Value, 1.0f);
    EXPECT_FLOAT_EQ(v.Mul1.Value, 1.0f);
    EXPECT_TRUE(v.Mul1.Visible);
    EXPECT_FLOAT_EQ(v.Mul2.Value, 0.0f);
    EXPECT_FLOAT_EQ(v.Mul3.Value, 2.0f);
    EXPECT_EQ(v.Mul3.Position, 512);

    // The transmit box ticks repeat with it; the period then shows.
    l.SetTx(false, false, false, true);
    l.SetTx(true, false, true, true);
    // The last argument tells that the transmit box itself was clicked, and then repeat is set
    // although false was passed: 0x80 + 0x10 + 0x08 + 0x04 = 0x9C.
    EXPECT_EQ(m.NastaveniLight[2], 0x9C);
    EXPECT_TRUE(l.Update().PeriodVisible);
    l.SetTx(true, false, true, false); // repeat unticked by itself
    EXPECT_EQ(m.NastaveniLight[2], 0x98);
    l.SetPeriod(0x30);
    l.SetSource(0);
    l.SetAls(3);
    EXPECT_EQ(m.NastaveniLight[2], 0x9B);
    // Period and source share this byte, the period in the upper half, so each setter must leave
    // the other's bits alone. The ambient sensor choice went into the low bits of the byte before
    // it.
    EXPECT_EQ(m.NastaveniLight[3], 0x30);
    v = l.Update();
    EXPECT_FALSE(v.TableApplies);
    EXPECT_FALSE(v.Mul1.Visible);
    EXPECT_TRUE(v.ToolVisible); // online, no table
    EXPECT_EQ(v.AlsItem, 3);

    // Only sensor 0 delivers: the side-light row goes from firmware 306 on, and is red before.
    m.LightObj->MemState = {0x10, 0, 0, 0, 0};
    l.SetMul2Track(100);
    EXPECT_TRUE(l.Update().Mul2.Visible);
    EXPECT_TRUE(l.Update().Mul2.Red);
    m.VerzeMaster = 306;
    EXPECT_FALSE(l.Update().Mul2.Visible);
    m.LightObj->MemState = {0x70, 0, 0, 0, 0};
    EXPECT_TRUE(l.Update().Mul2.Visible);
    EXPECT_FALSE(l.Update().Mul2.Red);
}

TEST_F(TrVz2PagesTest, LightStateBalanceAndTheEnvironmentTool)
{
    Give(1, {LightRegObj::Light, 0x90, 0x00, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0});
    M m(e.get(), true, 1);
    TTrVz2LightCfg l(m);
    l.Update();
    EXPECT_EQ(l.ToolView().Reference, "?");
    EXPECT_FALSE(l.ToolView().ApplyVisible);
    // The reference track spans 50 to 5000 lx.
    for (auto [pos, lux] : {std::pair{100, 50.f},
                            {199, 99.5f},
                            {200, 100.f},
                            {600, 500.f},
                            {700, 1000.f},
                            {1099, 4990.f},
                            {1100, 5000.f}})
        EXPECT_FLOAT_EQ(LightRefFromTrack(pos), lux) << pos;
    l.SetReference(LightRefFromTrack(600));
    ASSERT_TRUE(m.HasFeature(TrVz2Light::FeatBalanceLS1)); // the balance starts from sensor 1
    // Only the second value, sensor 1, is non-zero among the sensors, so the result 500 / 160 =
    // 3.125 shows that the balance really uses it. The fourth value is the light itself.
    l.StoreLightState(0, 160, 0, 320);
    EXPECT_DOUBLE_EQ(l.LastLightValue, 320);
    const TLightToolView t = l.ToolView();
    EXPECT_TRUE(t.ApplyVisible);
    EXPECT_EQ(t.Result, FloatToStrAuto6(3.125));
    l.SetMul3FromReference();
    // 3.125 is 2 * (1 + 72/128), which gives the code 0x4048, stored high byte first in
    // configuration bytes 7 and 8.
    EXPECT_EQ(m.NastaveniLight[8], 0x40);
    EXPECT_EQ(m.NastaveniLight[9], 0x48);
    EXPECT_FLOAT_EQ(l.Update().Mul3.Value, 3.125f);
}

TEST_F(TrVz2PagesTest, OwnLightSourceListByDevice)
{
    Give(1, {LightRegObj::Light, 0x90, 0x00, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0});
    Regulator(2, 0, 0, 0);
    Regulator(3, 0, 0, 0);
    M m(e.get(), false, 1);
    TTrVz2LightCfg l(m);
    ASSERT_TRUE(m.HasFeature(TrVz2Light::FeatCorrTable));
    TTrVz2LightInit in = l.Init(nullptr);
    EXPECT_EQ(in.SourceLabelPath, "Light/Config/LightCorrMode");
    ASSERT_EQ(in.SourceItems.size(), 3u);
    // The value behind an item is the object index of the regulator, so the second regulator
    // stands for 3.
    EXPECT_EQ(in.SourceItems[2].second, 3);
    EXPECT_TRUE(in.SourceShown);
    EXPECT_EQ(in.PeriodItems.size(), 3u);
    AppSetup.DbgMode = true;
    // Developer mode appends extra choices at the end of both lists, which is why the checks below
    // look at back().
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    pugi::xml_document english;
    ASSERT_TRUE(english.load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    in = l.Init(&english);
    EXPECT_EQ(in.SourceItems.back().second, 1);
    EXPECT_EQ(in.PeriodItems.back().second, 0x30);
    EXPECT_EQ(in.MulLabels[3], "ambient correction (LCORR3, before the side light)");

    m.DeviceFeatures &= ~TrVz2Light::FeatCorrTable;
    in = l.Init(nullptr);
    EXPECT_EQ(in.SourceLabelPath, "Light/Config/LightSensType");
    EXPECT_EQ(in.SourceItems.size(), 4u);
    // With neither second-layout regulators nor the light feature there is no source to choose.
    // Both lists stay empty even though developer mode is still on.
    m.Regli2Used = false;
    m.DeviceFeatures &= ~TrVz2Light::FeatLight2;
    in = l.Init(nullptr);
    EXPECT_EQ(in.SourceLabelPath, "-");
    EXPECT_TRUE(in.SourceItems.empty());
    EXPECT_TRUE(in.PeriodItems.empty());
}

} // namespace
