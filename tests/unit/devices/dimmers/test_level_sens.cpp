// The older dimmer link window's and the valve link window's rules without a window: the link
// bytes 8-15 every action writes and reads back, the level restored when a level action is chosen
// again, the reduced level against the own ramp, the added time kept below the maximum timer, the
// valve's reduced level with and without its own time, and typed times that do not parse.
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/DimmSensOldModel.h"
#include "devices/heating/ValveElement.h"
#include "devices/heating/ValveSensModel.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

const char kDoc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language Code="EN">
  <ObjDimm><TxFnc><TxFnc40>DIMM</TxFnc40><TxFnc4A>TIMER+OFF</TxFnc4A></TxFnc></ObjDimm>
  <ObjValve><TxFnc><TxFnc51>ON+OFF</TxFnc51><TxFnc5E>DIRECT</TxFnc5E></TxFnc></ObjValve>
</Language>)";

using TT = TLevelSensModel::TTimeTexts;

// A receiver with one channel, its link table and one record from the wall button.
class LevelSensTest : public ::testing::Test {
protected:
    std::unique_ptr<TZRF8Element> dev;
    TZRF8TxRec *rec = nullptr;

    void Make(std::unique_ptr<TZRF8Element> e, int32_t id, const char *config)
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_string(kDoc));
        LngSetDocument(std::move(doc));
        dev = std::move(e);
        dev->ID = id;
        dev->Platny = true;
        dev->ArrayIdent = ElementList::Real;
        dev->CMDIMode = CMDIModes::Normal;
        dev->IDNum = dev->ObjNum = 1;
        dev->CheckObjectCount(true, true, false);
        dev->ObjectOfIndex(0)->MemConfig = HexBytes(config);
        dev->MemTx.Mem.assign(64, 0xFF);
        dev->MemTx.Length = 64;
        dev->MemTx.DataAllocType = MemAlloc::FreeFF;
        dev->MemTx.State = MemState::Read;
        rec = dev->NewTxRec(TXREC_SLOT, 0xBF2001);
        ASSERT_NE(rec, nullptr);
    }
    void TearDown() override { LngSetDocument(nullptr); }

    void SetRecord(const char *bytes8to15)
    {
        const TBytes head = HexBytes("BF2001 81 00 00 00 01");
        const TBytes tail = HexBytes(bytes8to15);
        for (int32_t i = 0; i < 8; ++i)
            rec->SetRecData(i, head[size_t(i)]);
        for (int32_t i = 0; i < 8; ++i)
            rec->SetRecData(8 + i, tail[size_t(i)]);
    }
    TBytes Bytes8to15() const
    {
        TBytes b;
        for (int32_t i = 8; i < 16; ++i)
            b.push_back(uint8_t(rec->GetRecData(i, 0xFF)));
        return b;
    }
    bool Ok(const TLevelSensModel &m, uint8_t outputs = 1)
    {
        TLinkRecordEdit frame = TLinkRecordEdit::Load(*rec);
        frame.Enabled = true;
        frame.Outputs = outputs;
        return m.Apply(*rec, frame);
    }
    // The sender a row takes: the lowest bit of its input kinds.
    static uint32_t SenderOf(const TSensSet &row) { return row.SITMask & (~row.SITMask + 1); }
    // Chooses the choice of a row's action with a sender it takes.
    static void Choose(TLevelSensModel &m, int32_t fnc)
    {
        const TSensSet *row = FindSensSetByFnc(m.ActionTable(), fnc);
        ASSERT_NE(row, nullptr);
        m.SensInputChanged(SenderOf(*row), 15);
        m.ActionGroupClick(row->Index);
        ASSERT_EQ(m.CurSensSet(), row);
    }
};

// ---- The older dimmer ----

class DimmSensOldTest : public LevelSensTest {
protected:
    // Channel 1 of an older dimmer: ramps 2 s up / 1 s down (byte 3 = 0x32), low-level time 30 s.
    void SetUp() override { Make(std::make_unique<TZRF8ElementDimm1>(), 0x250202, "0180C8320001 2C"); }
};

// Each action chosen on a fresh link with the same typed times: what the older layout carries for
// it, and the record opened again writes the same bytes.
TEST_F(DimmSensOldTest, EveryActionWritesItsBytesAndReadsThemBack)
{
    struct Case {
        int32_t fnc;
        const char *bytes; // 8-15 after timer "90", delay "2.5"
    } cases[] = {
        {0x40, "40 C8 00 00 00 00 00 00"},                                    // level only
        {0x41, "41 C8 00 19 00 00 00 00"},                                    // level and delay 2.5 s
        {0x45, "45 C8 00 19 00 00 00 00"}, {0x46, "46 00 00 00 00 00 00 00"}, // no level, no time
        {0x47, "47 C8 00 19 00 00 00 00"}, {0x48, "48 C8 00 19 00 03 84 00"}, // delay and timer 90 s
        {0x49, "49 C8 00 19 00 03 84 00"}, {0x4A, "4A C8 00 19 00 03 84 00"},
        {0x4B, "4B C8 00 19 00 03 84 00"}, // the added time 2.5 s and the maximum timer 90 s
        {0x4C, "4C C8 00 19 00 03 84 00"}, {0x4D, "4D C8 00 19 00 03 84 00"},
        {0x4E, "4E C8 00 19 00 00 00 00"}, // the level shown but not edited, and the delay
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fnc);
        SetRecord("00 C8 00 00 00 00 00 00");
        {
            TDimmSensModel m(dev.get(), rec);
            Choose(m, c.fnc);
            ASSERT_TRUE(m.ParseTimes({QStringLiteral("90"), QStringLiteral("2.5"), QString()}));
            ASSERT_TRUE(Ok(m));
            EXPECT_EQ(Bytes8to15(), HexBytes(c.bytes));
            EXPECT_EQ(rec->State, TXREC_EDIT);
        }
        TDimmSensModel again(dev.get(), rec);
        const TSensSet *row = FindSensSetByFnc(again.ActionTable(), c.fnc);
        again.SensInputChanged(SenderOf(*row), 15);
        ASSERT_TRUE(Ok(again));
        EXPECT_EQ(Bytes8to15(), HexBytes(c.bytes));
    }
}

TEST_F(DimmSensOldTest, RampsAndReducedLevelShareByteFifteen)
{
    // An own ramp 1 s up, 0.5 s down: bit 7 of byte 12 and the indexes in byte 15.
    SetRecord("41 C8 00 00 00 00 00 00");
    TDimmSensModel m(dev.get(), rec);
    m.SensInputChanged(0x02, 15);
    EXPECT_EQ(m.View().Rise, 3) << "the preset shows the channel's ramps";
    EXPECT_EQ(m.View().Decay, 2);
    EXPECT_FALSE(m.View().RampCombosEnabled);
    m.SetUserRamp(true);
    m.SetRise(2);
    m.SetDecay(1);
    ASSERT_TRUE(Ok(m));
    EXPECT_EQ(Bytes8to15(), HexBytes("41 C8 00 00 80 00 00 21"));

    // Read back: the own ramp with its indexes; the reduced level starts at 20 %.
    TDimmSensModel back(dev.get(), rec);
    back.SensInputChanged(0x02, 15);
    EXPECT_TRUE(back.View().UserRampChosen);
    EXPECT_EQ(back.View().Rise, 2);
    EXPECT_EQ(back.View().Decay, 1);

    // A timer action: ticking the reduced level greys the own ramp and chooses the preset one;
    // byte 15 carries the reduced level and bit 7 of byte 12 is clear.
    back.ActionGroupClick(FindSensSetByFnc(back.ActionTable(), 0x48)->Index);
    back.SensInputChanged(0x01, 15);
    EXPECT_TRUE(back.View().UserRampEnabled);
    back.SetVal2Checked(true);
    EXPECT_FALSE(back.View().UserRampEnabled);
    EXPECT_FALSE(back.View().UserRampChosen);
    EXPECT_EQ(back.View().Val2Position, 40);
    EXPECT_EQ(back.View().Time2Text, QStringLiteral("30") + DecimalSeparator() + QLatin1Char('0'))
        << "the channel's low-level time";
    back.SetVal2(60);
    ASSERT_TRUE(Ok(back));
    EXPECT_EQ(Bytes8to15(), HexBytes("48 C8 00 00 00 07 08 3C"));

    // Bits 7-6 of byte 12 both set: neither ramp marker, the preset stands.
    SetRecord("41 C8 00 00 C0 00 00 35");
    TDimmSensModel odd(dev.get(), rec);
    EXPECT_FALSE(odd.View().UserRampChosen);
    EXPECT_EQ(odd.View().Rise, 3);
}

TEST_F(DimmSensOldTest, LevelComesBackWhenALevelActionIsChosenAgain)
{
    // Off (no level) read from a record with level 0: a level action restores 100 %.
    SetRecord("46 00 00 00 00 00 00 00");
    TDimmSensModel m(dev.get(), rec);
    m.SensInputChanged(0x01, 15);
    EXPECT_EQ(m.View().Level, 0);
    EXPECT_FALSE(m.View().LevelEnabled);
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x45)->Index);
    EXPECT_TRUE(m.View().LevelEnabled);
    EXPECT_EQ(m.View().Level, 200);
    // The level last set comes back after a detour over Off; a level action never writes 0.
    m.SetLevel(50);
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x46)->Index);
    EXPECT_EQ(m.View().Level, 0);
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x45)->Index);
    EXPECT_EQ(m.View().Level, 50);
    m.SetLevel(0);
    EXPECT_EQ(m.View().Level, 1);
    // The direct set shows the last level without letting it be edited.
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x4E)->Index);
    m.SensInputChanged(0x100, 15);
    EXPECT_FALSE(m.View().LevelEnabled);
    EXPECT_EQ(m.View().Level, 1);
}

// Typed times: rounded to tenths, clamped to each field's bounds, the added time kept below the
// maximum timer; a text that is no time is refused and keeps the value.
TEST_F(DimmSensOldTest, TypedTimesAreClampedAndBadTextIsRefused)
{
    SetRecord("4B C8 00 00 00 00 00 00");
    TDimmSensModel m(dev.get(), rec);
    m.SensInputChanged(0x01, 15);
    EXPECT_EQ(m.TimeView(TLevelSensModel::TimerEdit).Text, QStringLiteral("1:00:00")) << "default maximum 3600 s";
    EXPECT_EQ(m.TimeView(TLevelSensModel::DelayEdit).Text, QStringLiteral("15:00")) << "default added time 900 s";
    ASSERT_TRUE(m.ParseTimes({QStringLiteral("3600"), QStringLiteral("3600"), QString()}));
    EXPECT_EQ(m.MaxTimeIndex, 36000u);
    EXPECT_EQ(m.AddTimeIndex, 35400u) << "one step (60 s) below the maximum";
    struct Case {
        const char *timer, *delay;
        uint32_t maxTimer, addTime;
    } cases[] = {
        {"5", "1", 100, 20},                   // both at their minimum
        {"999999", "99999", 0x3FFFFF, 0xFFFF}, // both at their maximum
        {"1:02:03.44", "0,25", 37234, 20},     // h:mm:ss with decimals; a comma
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.timer);
        ASSERT_TRUE(m.ParseTimes({QString::fromLatin1(c.timer), QString::fromLatin1(c.delay), QString()}));
        EXPECT_EQ(m.MaxTimeIndex, c.maxTimer);
        EXPECT_EQ(m.AddTimeIndex, c.addTime);
    }
    for (const char *bad : {"", "abc", "-5", "1:2:3:4", "5s"}) {
        SCOPED_TRACE(bad);
        TLevelSensModel::TTimeEdit which = TLevelSensModel::TimeEditCount;
        EXPECT_FALSE(m.ParseTimes({QStringLiteral("60"), QString::fromLatin1(bad), QString()}, &which));
        EXPECT_EQ(which, TLevelSensModel::DelayEdit);
        EXPECT_EQ(m.AddTimeIndex, 20u);
    }
    // Spin buttons: growing steps within the bounds; raising the added time to the maximum
    // raises the maximum above it.
    m.ParseTimes({QStringLiteral("100"), QStringLiteral("98"), QString()});
    m.StepTime(TLevelSensModel::DelayEdit, true);
    EXPECT_EQ(m.AddTimeIndex, 1000u);
    EXPECT_EQ(m.MaxTimeIndex, 1020u);
}

TEST_F(DimmSensOldTest, ChoicesFollowTheSenderAndOkNeedsAnOutput)
{
    SetRecord("00 C8 00 00 00 00 00 00");
    TDimmSensModel m(dev.get(), rec);
    EXPECT_EQ(m.Selected(), -1) << "a record without a known action chooses nothing";
    m.SensInputChanged(0x01, 15);
    EXPECT_FALSE(m.IsLinkValid(true));
    const int32_t pair = FindSensSetByFnc(m.ActionTable(), 0x41)->Index;
    EXPECT_FALSE(m.ItemEnabled(pair)) << "a single button cannot dim up and down with two";
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x40)->Index);
    EXPECT_TRUE(m.IsLinkValid(true));
    EXPECT_TRUE(m.NeedsOutput());
    EXPECT_FALSE(m.IsLinkValid(false));
    EXPECT_FALSE(Ok(m, 0));
    EXPECT_EQ(Bytes8to15(), HexBytes("00 C8 00 00 00 00 00 00")) << "nothing written";
    // The sender turns into a button pair: the chosen single-button action is greyed, OK refused.
    m.SensInputChanged(0x02, 15);
    EXPECT_FALSE(m.ItemEnabled(m.Selected()));
    EXPECT_FALSE(m.IsLinkValid(true));
}

// ---- The valve ----

class ValveSensTest : public LevelSensTest {
protected:
    // The valve's channel: limits 10 % .. 90 %.
    void SetUp() override { Make(std::make_unique<TZRF8ElementValve>(), 0x3D0B40, "0780208A14B4C8"); }
};

// Every valve action with the same typed times, the reduced level off and on, with and without
// its own time: the bytes written, and the record opened again writes them unchanged.
TEST_F(ValveSensTest, EveryActionWritesItsBytesAndReadsThemBack)
{
    enum Reduced { Off, OwnTime, NoTime };
    struct Case {
        int32_t fnc;
        Reduced reduced;
        const char *bytes; // 8-15 after timer "90", delay "2.5", reduced time "30"
    } cases[] = {
        {0x50, Off, "50 C8 00 00 00 00 00 19"}, // level and delay
        {0x51, Off, "51 C8 00 00 00 00 00 19"},
        {0x52, Off, "52 C8 00 00 00 00 00 19"},
        {0x53, Off, "53 C8 00 00 00 00 00 19"},
        {0x54, Off, "54 00 00 00 00 00 00 00"}, // nothing
        {0x55, Off, "55 14 00 00 00 00 00 19"}, // a 10 % step and the delay
        {0x56, Off, "56 14 00 00 00 00 00 19"},
        {0x57, Off, "57 14 00 00 00 00 00 19"},
        {0x58, Off, "58 C8 00 00 03 84 00 19"}, // level, timer 90 s, delay
        {0x59, Off, "59 C8 00 00 03 84 00 19"},
        {0x5A, Off, "5A C8 00 00 03 84 00 19"},
        {0x5E, Off, "5E C8 00 00 03 84 00 19"},
        {0x58, OwnTime, "58 C8 64 80 03 84 01 2C"}, // reduced level 50 % for 30 s instead of the delay
        {0x5A, NoTime, "5A C8 64 80 03 84 00 00"},  // reduced level held without time
        {0x5B, Off, "5B C8 00 00 03 84 00 19"},     // maximum timer 90 s, added time 2.5 s
        {0x5C, Off, "5C C8 00 00 03 84 00 19"},
        {0x5D, Off, "5D C8 00 00 03 84 00 19"},
        {0x5B, OwnTime, "5B C8 64 80 03 84 00 19"}, // the added time, not the reduced level's time
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fnc << " reduced " << c.reduced);
        SetRecord("00 C8 00 00 00 00 00 00");
        {
            TValveSensModel m(dev.get(), rec);
            Choose(m, c.fnc);
            if (c.reduced != Off) {
                m.SetLevel2Used(true);
                ASSERT_TRUE(m.View().Level2PanelVisible);
                if (c.reduced == NoTime) {
                    m.SetNoTime(true);
                    EXPECT_FALSE(m.TimeView(TLevelSensModel::Time2Edit).Enabled);
                }
            }
            ASSERT_TRUE(m.ParseTimes({QStringLiteral("90"), QStringLiteral("2.5"), QStringLiteral("30")}));
            ASSERT_TRUE(Ok(m));
            EXPECT_EQ(Bytes8to15(), HexBytes(c.bytes));
        }
        TValveSensModel again(dev.get(), rec);
        again.SensInputChanged(SenderOf(*FindSensSetByFnc(again.ActionTable(), c.fnc)), 15);
        EXPECT_EQ(again.Level2Used, c.reduced != Off);
        ASSERT_TRUE(Ok(again));
        EXPECT_EQ(Bytes8to15(), HexBytes(c.bytes));
    }
}

TEST_F(ValveSensTest, NewLinkChoosesNothingThenATimerShowsItsDefaults)
{
    SetRecord("00 C8 00 00 00 00 00 00"); // as the element makes it for a sender of message type 1
    TValveSensModel m(dev.get(), rec);
    m.SensInputChanged(0x01, 15);
    EXPECT_EQ(m.Selected(), -1);
    EXPECT_FALSE(m.IsLinkValid(true));
    EXPECT_EQ(m.MinLevel, 20);
    EXPECT_EQ(m.MaxLevel, 180);
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x58)->Index);
    EXPECT_TRUE(m.IsLinkValid(true));
    EXPECT_EQ(m.View().Level, 200);
    EXPECT_EQ(m.View().LevelCaptionPath, QStringLiteral("Valve/Control/Level"));
    EXPECT_EQ(m.TimeView(TLevelSensModel::TimerEdit).Text, QStringLiteral("10:00"));
    EXPECT_TRUE(m.TimeView(TLevelSensModel::DelayEdit).Enabled);
    EXPECT_EQ(m.TimeView(TLevelSensModel::DelayEdit).LabelPath, QStringLiteral("Control/TimeSettings/Delay"));
    EXPECT_TRUE(m.View().Level2BoxVisible);
    EXPECT_FALSE(m.View().Level2PanelVisible);
    // The reduced level takes the delay's bytes: the delay edit is disabled while it is used.
    m.SetLevel2Used(true);
    EXPECT_FALSE(m.TimeView(TLevelSensModel::DelayEdit).Enabled);
    EXPECT_TRUE(m.TimeView(TLevelSensModel::Time2Edit).Enabled);
    EXPECT_EQ(m.TimeView(TLevelSensModel::Time2Edit).Text, QStringLiteral("10:00"));
}

TEST_F(ValveSensTest, LevelStepAndLevelKeepTheirOwnValues)
{
    SetRecord("55 28 00 00 00 00 00 00"); // up by 20 %
    TValveSensModel m(dev.get(), rec);
    m.SensInputChanged(0x01, 15);
    EXPECT_EQ(m.View().Level, 40);
    EXPECT_EQ(m.View().LevelCaptionPath, QStringLiteral("Valve/Control/LevelDelta"));
    EXPECT_FALSE(m.View().LevelRange);
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x53)->Index);
    EXPECT_EQ(m.View().Level, 200);
    EXPECT_EQ(m.View().LevelCaptionPath, QStringLiteral("Valve/Control/Level"));
    m.SetLevel(120);
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x54)->Index);
    EXPECT_FALSE(m.View().LevelEnabled);
    EXPECT_EQ(m.View().LevelCaptionPath, QStringLiteral("Valve/Control/Level")) << "kept while no level";
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x55)->Index);
    EXPECT_EQ(m.View().Level, 40);
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x53)->Index);
    EXPECT_EQ(m.View().Level, 120);
}

// A timer text that does not parse is refused as the delay's is (not skipped with the old timer
// kept and written), and the reduced level's time is read and clamped like the others.
TEST_F(ValveSensTest, EveryEnabledTimeMustParse)
{
    SetRecord("58 C8 00 00 0E 10 00 00");
    TValveSensModel m(dev.get(), rec);
    m.SensInputChanged(0x01, 15);
    EXPECT_EQ(m.TimeIndex, 3600u);
    struct Case {
        const char *timer, *delay, *time2;
        bool reduced;
        TLevelSensModel::TTimeEdit bad;
    } cases[] = {
        {"abc", "1", "", false, TLevelSensModel::TimerEdit},
        {"", "1", "", false, TLevelSensModel::TimerEdit},
        {"60", "x", "", false, TLevelSensModel::DelayEdit},
        {"60", "x", "5:00", true, TLevelSensModel::TimeEditCount}, // the delay is not in use
        {"60", "1", "?", true, TLevelSensModel::Time2Edit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.timer);
        m.SetLevel2Used(c.reduced);
        TLevelSensModel::TTimeEdit which = TLevelSensModel::TimeEditCount;
        const bool ok = m.ParseTimes(
            {QString::fromLatin1(c.timer), QString::fromLatin1(c.delay), QString::fromLatin1(c.time2)}, &which);
        EXPECT_EQ(ok, c.bad == TLevelSensModel::TimeEditCount);
        EXPECT_EQ(which, c.bad);
        if (c.bad == TLevelSensModel::TimerEdit) {
            EXPECT_EQ(m.TimeIndex, 3600u) << "a refused text keeps the timer";
        }
    }
    EXPECT_EQ(m.Time2Index, 3000u);
    ASSERT_TRUE(m.ParseTimes({QStringLiteral("60"), QString(), QStringLiteral("0.4")}));
    EXPECT_EQ(m.Time2Index, 10u) << "at least 1 s";
    m.StepTime(TLevelSensModel::Time2Edit, false);
    EXPECT_EQ(m.Time2Index, 10u);
    // The maximum timer stepped down to the added time pushes the added time below it.
    m.ActionGroupClick(FindSensSetByFnc(m.ActionTable(), 0x5B)->Index);
    ASSERT_TRUE(m.ParseTimes({QStringLiteral("100"), QStringLiteral("99"), QString()}));
    m.StepTime(TLevelSensModel::TimerEdit, false);
    EXPECT_EQ(m.MaxTimeIndex, 980u);
    EXPECT_EQ(m.AddTimeIndex, 960u);
}

// Unlike the dimmer's, the valve's link needs no output: OK with none ticked writes byte 7 = 0.
TEST_F(ValveSensTest, OkWithoutAnOutputWritesAnEmptyOutputMask)
{
    SetRecord("53 C8 00 00 00 00 00 05");
    TValveSensModel m(dev.get(), rec);
    m.SensInputChanged(0x01, 15);
    EXPECT_FALSE(m.NeedsOutput());
    ASSERT_TRUE(m.IsLinkValid(true));
    EXPECT_TRUE(m.IsLinkValid(false));
    EXPECT_TRUE(Ok(m, 0));
    EXPECT_EQ(rec->GetRecData(7, 0xFF), 0);
    EXPECT_EQ(rec->GetRecData(8, 0xFF), 0x53);
    EXPECT_EQ(rec->State, TXREC_EDIT);
    // Still no link without an action the sender allows.
    m.SensInputChanged(0x100, 15);
    EXPECT_FALSE(m.IsLinkValid(false));
}

} // namespace
