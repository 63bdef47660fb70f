// The newer dimmer link window's rules without a window: every action read from and written back
// to bytes 9-15 in both layouts, a record kept in its layout unless an edit needs the other, and
// the parameter rules the window shows (timer defaults, reduced level and its time, maximum timer
// and added time, curve choices of the direct set).
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/DimmSensModel.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/model_test_util.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

const char kDoc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language Code="EN">
  <ObjDimm><TxFnc><TxFnc40>DIMM</TxFnc40><TxFnc4A>TIMER+OFF</TxFnc4A><TxFnc4E2>Direct set</TxFnc4E2></TxFnc></ObjDimm>
  <ObjRelay><TxFnc><TxFnc21>ON+OFF</TxFnc21></TxFnc></ObjRelay>
  <Control><FncDirect><SetCrvNone>none</SetCrvNone><SetCrvByState>by state %</SetCrvByState>
    <SetCrvN>curve %N</SetCrvN><SetCrvL>curve %L</SetCrvL></FncDirect></Control>
</Language>)";

class DimmSens2Test : public ::testing::Test {
protected:
    std::unique_ptr<TZRF8ElementDimm1> dimmer;
    TZRF8TxRec *rec = nullptr;

    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_string(kDoc));
        LngSetDocument(std::move(doc));
        dimmer = std::make_unique<TZRF8ElementDimm1>();
        dimmer->ID = 0x390101;
        dimmer->Platny = true;
        dimmer->ArrayIdent = ElementList::Real;
        dimmer->CMDIMode = CMDIModes::Normal;
        dimmer->IDNum = dimmer->ObjNum = 3;
        dimmer->CheckObjectCount(true, true, false);
        for (int32_t i = 0; i < 2; ++i)
            dimmer->ObjectOfIndex(i)->MemConfig = HexBytes("0480023300C80000000000"); // ramps 2 s / 2 s
        dimmer->ObjectOfIndex(2)->MemConfig = HexBytes("08800000FFC00F040000");
        dimmer->MemTx.Mem.assign(64, 0xFF);
        dimmer->MemTx.Length = 64;
        dimmer->MemTx.DataAllocType = MemAlloc::FreeFF;
        dimmer->MemTx.State = MemState::Read;
        rec = dimmer->NewTxRec(TXREC_SLOT, 0xBF2001);
        ASSERT_NE(rec, nullptr);
    }
    void TearDown() override
    {
        AppSetup.BetaFcn = false;
        AppSetup.DbgMode = false;
        AppSetup.DbgFcnEn = 0;
        LngSetDocument(nullptr);
    }

    // Bytes 0-7 of a link from the wall button to channel 1, then the given bytes 8-15.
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
    // OK with the first output ticked, the link enabled.
    bool Ok(TDimmSens2Model &m)
    {
        TLinkRecordEdit frame = TLinkRecordEdit::Load(*rec);
        frame.Enabled = true;
        frame.Outputs = 1;
        return m.Apply(*rec, frame);
    }
    static uint32_t LowestBit(uint32_t v) { return v & (~v + 1); }
};

// Each record is opened with a sender its action takes, left as it is and written back: the
// bytes come back as they were, and the record keeps its layout, also a V2 record on a V3 device.
TEST_F(DimmSens2Test, EveryActionRoundTripsInBothLayouts)
{
    struct Case {
        const char *bytes;
        int32_t item;
        bool v3Device;
    } cases[] = {
        // V3 layout.
        {"40 64 14 35 E1 00 00 FF", 0, true},  // own ramp 3/5, switch-off at 10 %
        {"45 C8 28 33 D0 05 00 FF", 1, true},  // last on value, delay
        {"46 00 00 33 C0 00 00 FF", 2, true},  // no level written for OFF
        {"47 C8 00 33 C0 0A 00 FF", 3, true},  // delay
        {"48 C8 28 33 C9 00 30 2A", 4, true},  // reduced level 20 % with its own time, off at 10 %
        {"49 96 00 33 D8 00 40 FF", 5, true},  // reduced level with the channel's time
        {"4B C8 00 33 C0 20 50 FF", 6, true},  // added time, maximum timer
        {"4C C8 00 33 C2 20 50 FF", 7, true},  // switch-off to REG
        {"4D 64 00 33 C3 18 48 FF", 8, true},  // switch-off to ACT
        {"41 C8 00 33 C4 00 00 FF", 9, true},  // overwrite by holding
        {"4A C8 00 33 C0 03 00 FF", 10, true}, // no timer
        {"4A C8 28 33 C8 00 30 2A", 11, true}, // timer and reduced level
        {"4E 50 28 00 E0 17 00 FF", 13, true}, // direct set: value source 2, curve 7's L form
        // V2 layout, on a V3 device and on a V2 device.
        {"40 64 00 00 80 00 00 35", 0, true},  // own ramp
        {"45 C8 00 32 00 00 00 00", 1, false}, // delay 5 s
        {"46 00 00 00 00 00 00 00", 2, true},
        {"47 C8 01 00 00 00 00 00", 3, false},
        {"48 C8 00 0A 05 12 34 32", 4, true}, // 22-bit timer, reduced level 25 %
        {"49 96 00 00 00 07 08 00", 5, false},
        {"4B C8 00 64 00 27 10 00", 6, true}, // added 10 s, maximum 1000 s
        {"4C C8 00 32 00 0E 10 00", 7, false},
        {"4D 64 00 32 00 0E 10 00", 8, true},
        {"41 C8 00 00 00 00 00 00", 9, false},
        {"4A C8 00 05 00 00 00 00", 10, true},
        {"4A C8 00 00 00 01 00 28", 11, false},
        {"4E 64 00 14 80 00 00 53", 12, true}, // the V2 direct row: level shown, delay, own ramp
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        SetRecord(c.bytes);
        const bool v2Record = rec->GetRecData(12, 0xFF) < 0xC0;
        TDimmSens2Model m(dimmer.get(), rec, true, c.v3Device);
        ASSERT_EQ(m.Selected(), c.item);
        m.SensInputChanged(LowestBit(m.CurSensSet()->SITMask), 15);
        ASSERT_EQ(m.Selected(), c.item);
        EXPECT_EQ(m.RecV2Used, v2Record);
        ASSERT_TRUE(Ok(m));
        EXPECT_EQ(Bytes8to15(), HexBytes(c.bytes));
        EXPECT_EQ(rec->State, TXREC_EDIT);
    }
}

TEST_F(DimmSens2Test, NewLinkWithTimerTakesTheTimerDefaultAndTheChannelRamp)
{
    SetRecord("00 C8 00 00 C0 00 00 00"); // as a new link of a V3 dimmer
    TDimmSens2Model m(dimmer.get(), rec, true, true);
    EXPECT_EQ(m.Selected(), -1);
    m.SensInputChanged(0x01, 15);
    EXPECT_FALSE(m.IsLinkValid(true)) << "no action chosen yet";
    m.ActionGroupClick(4); // TIMER
    EXPECT_TRUE(m.IsLinkValid(true));
    EXPECT_FALSE(m.IsLinkValid(false)) << "no output ticked";
    ASSERT_TRUE(Ok(m));
    EXPECT_EQ(Bytes8to15(), (TBytes{0x48, 200, 0, 0x33, 0xC0, 0, ValueToTimeCode(1800, 1), 0xFF}));
}

TEST_F(DimmSens2Test, ReducedLevelTimeTurnsAV2RecordIntoV3)
{
    SetRecord("48 C8 00 00 00 07 08 32");
    TDimmSens2Model m(dimmer.get(), rec, true, true);
    m.SensInputChanged(0x01, 15);
    const auto &v = m.View();
    EXPECT_TRUE(v.Val2BoxChecked);
    EXPECT_TRUE(v.Val2Shown);
    EXPECT_EQ(v.Val2.Value, 50) << "25 %";
    EXPECT_TRUE(v.Debug.endsWith(QStringLiteral("[defV2]")));
    m.SetTime2(600);
    EXPECT_TRUE(m.View().Debug.endsWith(QStringLiteral("[defV3]")));
    ASSERT_TRUE(Ok(m));
    const TBytes b = Bytes8to15();
    EXPECT_EQ(b[4], 0xC8) << "V3 marker and the reduced level";
    EXPECT_EQ(b[2], 50);
    EXPECT_EQ(b[6], ValueToTimeCode(0x0708, 1));
    EXPECT_EQ(b[7], ValueToTimeCode(600, 1));

    // The same edit on a device without the V3 layout changes nothing: the record stays V2.
    SetRecord("48 C8 00 00 00 07 08 32");
    TDimmSens2Model old(dimmer.get(), rec, true, false);
    old.SensInputChanged(0x01, 15);
    old.SetTime2(600);
    EXPECT_TRUE(old.RecV2Used);
    EXPECT_EQ(old.Time2Index, DimmSens::FromSetup);
}

TEST_F(DimmSens2Test, TimersOfTheV2Layout)
{
    // 22-bit timer from byte 12 bits 5-0 and bytes 13-14; the own ramp from byte 15.
    SetRecord("48 C8 00 00 85 12 34 53");
    TDimmSens2Model m(dimmer.get(), rec, true, true);
    EXPECT_EQ(m.TimeIndex, 5u * 65536 + 0x1234);
    EXPECT_TRUE(m.bUserRamp);
    EXPECT_EQ(m.RiseIndex, 5);
    EXPECT_EQ(m.DecayIndex, 3);
    // A timer beyond 22 bits is written as the largest.
    m.SensInputChanged(0x01, 15);
    m.SetTimer(0x500000);
    ASSERT_TRUE(Ok(m));
    const TBytes b = Bytes8to15();
    EXPECT_EQ(b[4] & 0x3F, 0x3F);
    EXPECT_EQ(b[5], 0xFF);
    EXPECT_EQ(b[6], 0xFF);
}

TEST_F(DimmSens2Test, LowerMaximumTimerLowersTheAddedTime)
{
    SetRecord("4B C8 00 33 C0 00 00 FF");
    TDimmSens2Model m(dimmer.get(), rec, true, true);
    m.SensInputChanged(0x01, 15);
    EXPECT_EQ(m.AddTimeIndex, 9000u) << "0 is shown as 900 s";
    EXPECT_EQ(m.MaxTimeIndex, 36000u);
    m.SetTimer(6000);
    EXPECT_EQ(m.MaxTimeIndex, 6000u);
    EXPECT_EQ(m.AddTimeIndex, 6000u);
    m.SetTimer(0);
    EXPECT_EQ(m.MaxTimeIndex, 36000u) << "no time means the default";
}

TEST_F(DimmSens2Test, TimerOrNotDecidesTheItemOfFunction4A)
{
    SetRecord("4A C8 00 33 C0 00 00 FF");
    EXPECT_EQ(TDimmSens2Model(dimmer.get(), rec, true, true).Selected(), 10);
    SetRecord("4A C8 00 33 C0 00 05 FF");
    EXPECT_EQ(TDimmSens2Model(dimmer.get(), rec, true, true).Selected(), 11);
    const auto choices = TDimmSens2Model(dimmer.get(), rec, true, true).Choices();
    ASSERT_EQ(choices.size(), 14u);
    EXPECT_EQ(choices[10].Caption, QStringLiteral("    ON+OFF"));
    EXPECT_EQ(choices[11].Caption, QStringLiteral("    TIMER+OFF"));
    EXPECT_EQ(choices[13].Caption, QStringLiteral("    Direct set"));
    EXPECT_EQ(TDimmSens2Model(dimmer.get(), rec, true, false).Choices()[13].Caption, QStringLiteral("    -"));
}

TEST_F(DimmSens2Test, SenderDecidesTheItemsAndAV3RecordNeedsAV3Device)
{
    SetRecord("41 C8 00 33 C4 00 00 FF");
    TDimmSens2Model m(dimmer.get(), rec, true, true);
    m.SensInputChanged(0x01, 15); // one button: the two-button actions are off
    EXPECT_FALSE(m.ItemEnabled(9));
    EXPECT_FALSE(m.IsLinkValid(true));
    EXPECT_TRUE(m.ItemEnabled(0));
    m.SensInputChanged(0x02, 15);
    EXPECT_TRUE(m.IsLinkValid(true));

    TDimmSens2Model old(dimmer.get(), rec, true, false);
    old.SensInputChanged(0x02, 15);
    EXPECT_FALSE(old.LayoutAllowed());
    EXPECT_FALSE(Ok(old));
    EXPECT_EQ(Bytes8to15(), HexBytes("41 C8 00 33 C4 00 00 FF")) << "nothing written";
}

TEST_F(DimmSens2Test, CurveModesOfTheDirectSetOnlyForBetaOrDebug)
{
    SetRecord("4E C8 00 00 E0 01 00 FF");
    auto byState = [](const TDimmSens2Model::TView &v) {
        return std::any_of(v.Curves.begin(), v.Curves.end(), [](const auto &i) { return i.Value == 0x71; });
    };
    {
        TDimmSens2Model m(dimmer.get(), rec, true, true);
        m.SensInputChanged(0x100, 15);
        ASSERT_TRUE(m.View().Direct);
        EXPECT_FALSE(byState(m.View()));
        EXPECT_TRUE(m.View().CurveVisible);
    }
    AppSetup.BetaFcn = true;
    TDimmSens2Model m(dimmer.get(), rec, true, true);
    m.SensInputChanged(0x100, 15);
    EXPECT_TRUE(byState(m.View()));
    // Curves listed up to the device's object count: x, then curves 1 and 2 of three objects.
    const auto &curves = m.View().Curves;
    EXPECT_EQ(curves.front().Text, QStringLiteral("none"));
    EXPECT_TRUE(std::any_of(curves.begin(), curves.end(), [](const auto &i) { return i.Value == 9; }));
    EXPECT_FALSE(std::any_of(curves.begin(), curves.end(), [](const auto &i) { return i.Value == 10; }));
    // A by-state choice keeps the curve and asks for a mode.
    m.SetDirectCurve(0x71);
    EXPECT_TRUE(m.View().ModeVisible);
    m.SetDirectMode(0x41);
    EXPECT_EQ(m.DirectCfg & 0x7F, 0x41);
    ASSERT_TRUE(Ok(m));
    EXPECT_EQ(rec->GetRecData(13, 0xFF), 0x41);
}

} // namespace
