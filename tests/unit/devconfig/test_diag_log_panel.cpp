// What the diagnostic-log window shows and edits, on a fixture ring of a few hundred bytes: the
// sample walk into the table and the chart (a log that stopped early, its samples wrapping at
// the ring's end), the rules of the configuration panel and the presets.
#include "devconfig/DiagLogPanel.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include <gtest/gtest.h>

namespace {

// Channels 0x10 (temperature, signed) and 0x4A (converter difference, signed in the chart),
// period 100 ms, 148 samples in a ring of 296 bytes; 100 recorded, trigger at ring offset 30
// with 10 samples before it: the oldest sample sits at offset 10 and sample 143 wraps to 0.
// Sample k: channel 0 holds 20 + k % 10 (k < 5: -3), channel 1 holds 250 - k.
constexpr int kRing = 296, kChannels = 2, kMax = 148, kRecorded = 100, kDelay = 10, kTrig = 30;
constexpr int kStart = (kTrig + kRing - kChannels * kDelay) % kRing;

uint8_t Ch0(int k) { return uint8_t(k < 5 ? -3 : 20 + k % 10); }
uint8_t Ch1(int k) { return uint8_t(250 - k); }

void FillFixture(TZrf8DiagLogData &d, bool wholeRead)
{
    TBytes m(size_t(40 + kRing), 0);
    m[0] = 0x10;
    m[1] = 0x4A;
    m[3] = 0x12; // after the first 0 nothing counts: two channels
    m[8] = 100;
    m[10] = kMax;
    m[12] = kDelay;
    m[16] = kRecorded;
    m[19] = 4; // finished
    m[26] = uint8_t(kRing);
    m[27] = uint8_t(kRing >> 8);
    m[30] = kTrig;
    m[32] = 0xFE; // current temperature -2
    for (int k = 0; k < kMax; ++k) {
        const int off = (kStart + kChannels * k) % kRing;
        m[size_t(40 + off)] = Ch0(k);
        m[size_t(40 + off + 1)] = Ch1(k);
    }
    d.DiagLogMem.Mem = m;
    d.DiagLogMem.Length = int32_t(m.size());
    d.FinMemSize = wholeRead ? int32_t(m.size()) : 40;
}

TEST(DiagLogPanel, TableAndChartWalkTheRingFromTheOldestSample)
{
    TZRF8Element e;
    TZrf8DiagLogData d(&e);
    FillFixture(d, true);
    ASSERT_EQ(d.SampleSize(), 2);

    const TDiagLogTable t = DiagLogTable(&d);
    EXPECT_EQ(t.Header, (QStringList{"", "TEMP1 (Cpu) [stC]", DiagLogSourceText(0x4A), "TEMP1 (Cpu) [stC]",
                                     DiagLogSourceText(0x4A)}));
    ASSERT_EQ(int(t.Rows.size()), kRecorded);
    // Row: time to the trigger, formatted values, raw values.
    EXPECT_EQ(t.Rows[0], (QStringList{"-1000", "-3", "0xFA", "253", "250"}));
    EXPECT_EQ(t.Rows[10], (QStringList{"0", "20", "0xF0", "20", "240"}));
    EXPECT_EQ(t.Rows[99][0], "8900");
    EXPECT_EQ(t.Rows[99][3], QString::number(Ch0(99)));

    const TDiagLogChart ch = DiagLogChart(&d);
    EXPECT_EQ(ch.XMin, -1000);
    EXPECT_EQ(ch.XMax, (kMax - kDelay) * 100);
    ASSERT_EQ(ch.Series.size(), 2u);
    EXPECT_EQ(ch.Series[0].Title, "TEMP1 (Cpu) [stC"); // the first 16 characters
    ASSERT_EQ(ch.Series[0].Points.size(), size_t(kRecorded));
    EXPECT_EQ(ch.Series[0].Points[0], QPointF(-1000, 253)); // the chart keeps temperatures unsigned
    EXPECT_EQ(ch.Series[1].Points[0], QPointF(-1000, -6));  // a converter difference is signed
    EXPECT_EQ(ch.Series[1].Points[99], QPointF(8900, int8_t(Ch1(99))));

    // A full ring starts at the write offset, and the last samples wrap at the ring's end.
    d.DiagLogMem.Mem[16] = kMax;
    d.DiagLogMem.Mem[28] = uint8_t(kStart);
    const TDiagLogTable full = DiagLogTable(&d);
    ASSERT_EQ(int(full.Rows.size()), kMax);
    EXPECT_EQ(full.Rows[0][4], QString::number(Ch1(0)));
    EXPECT_EQ(full.Rows[143][4], QString::number(Ch1(143))); // at ring offset 0
    EXPECT_EQ(full.Rows[147][4], QString::number(Ch1(147)));
}

TEST(DiagLogPanel, NothingShownBeforeTheRingIsRead)
{
    TZRF8Element e;
    TZrf8DiagLogData d(&e);
    FillFixture(d, false); // the header alone
    const TDiagLogTable t = DiagLogTable(&d);
    ASSERT_EQ(t.Rows.size(), 1u);
    EXPECT_EQ(t.Rows[0], (QStringList{"-1000", "?", "?", "?", "?"}));
    EXPECT_TRUE(DiagLogChart(&d).Series[0].Points.empty());
    EXPECT_EQ(DiagLogResultText(d), "100/148 ==> 0");
    // A ring size of 0 from the device: no rows, no division.
    FillFixture(d, true);
    d.DiagLogMem.Mem[26] = d.DiagLogMem.Mem[27] = 0;
    EXPECT_EQ(DiagLogTable(&d).Rows[0][1], "?");
    EXPECT_TRUE(DiagLogTable(nullptr).Rows.empty());
}

TEST(DiagLogPanel, PeriodTrackBarBothWays)
{
    struct Case {
        int position, period;
    };
    const Case cases[] = {{0, 0}, {100, 100}, {101, 110}, {190, 1000}, {191, 1500}, {318, 65000}, {320, 0xFF08}};
    for (const Case &c : cases) {
        EXPECT_EQ(DiagLogTrackPeriod(c.position), c.period) << c.position;
        EXPECT_EQ(DiagLogTrackPosition(c.period), c.position) << c.period;
    }
    // 319 would be 65500 ms, which the device reads as a synchronisation code.
    EXPECT_LT(DiagLogTrackPeriod(319), 0xFF00);
    EXPECT_EQ(DiagLogTrackPosition(DiagLogTrackPeriod(319)), 319);
    EXPECT_EQ(DiagLogTrackPosition(0xFF01), 320);
}

TEST(DiagLogPanel, ConfigurationControlsWriteTheCommandBuffer)
{
    TZRF8Element e;
    TZrf8DiagLogData d(&e);
    d.DiagLogCmd[11] = 0xC0; // debug-output filter C
    DiagLogConfigChange(d, DiagLogTag::PeriodTrack, 191);
    EXPECT_EQ(d.DiagLogCmd[8] | d.DiagLogCmd[9] << 8, 1500);
    DiagLogConfigChange(d, DiagLogTag::Sync, 0xFF08);
    EXPECT_EQ(d.DiagLogCmd[8] | d.DiagLogCmd[9] << 8, 0xFF08);
    DiagLogConfigChange(d, DiagLogTag::Sync, 50); // not a synchronisation code: ignored
    EXPECT_EQ(d.DiagLogCmd[8] | d.DiagLogCmd[9] << 8, 0xFF08);
    DiagLogConfigChange(d, DiagLogTag::SampleCount, 2048);
    EXPECT_EQ(d.DiagLogCmd[10], 0x00);
    EXPECT_EQ(d.DiagLogCmd[11], 0xC8); // the filter bits stay
    DiagLogConfigChange(d, DiagLogTag::TriggerType, 0x21);
    DiagLogConfigChange(d, DiagLogTag::Channel0 + 3, 0x41);
    EXPECT_EQ(d.DiagLogCmd[15], 0x21);
    EXPECT_EQ(d.DiagLogCmd[3], 0x41);
    DiagLogConfigChange(d, 0, 7); // a control without a tag changes nothing
    EXPECT_EQ(d.DiagLogCmd[0], 0);

    // The presets in the window's order; the empty item sends the default device template.
    const auto presets = DiagLogPresets();
    ASSERT_EQ(presets.size(), 13u);
    EXPECT_EQ(presets[0].Value, DiagLog::CmdTrigger);
    EXPECT_EQ(presets[10].Value, 0xC003u);
    EXPECT_EQ(DiagLogPresetCommand(presets.back()), 0x8000u);
    EXPECT_EQ(DiagLogFilterCommand(0xC), 0x1C000000u);
    EXPECT_EQ(DiagLogFilterItems().size(), 16);
    const auto sync = DiagLogSyncItems();
    ASSERT_EQ(sync.size(), 4u);
    EXPECT_EQ(sync.front().Value, 0xFF08u);
    EXPECT_EQ(sync.back().Text, "----");
    // Every trigger item has a text, highest code first.
    const auto triggers = DiagLogTriggerItems();
    EXPECT_EQ(triggers.front().Value, 0x80u);
    EXPECT_EQ(triggers.back().Text, "----");
}

TEST(DiagLogPanel, OfferedForTheLoggerFirmwareWithDeveloperFunctions)
{
    TZRF8Element e;
    const uint32_t saved = AppSetup.DbgFcnEn;
    e.FWAbleFnc = 0x20000000;
    AppSetup.DbgFcnEn = 0;
    EXPECT_FALSE(DiagLogOffered(&e));
    AppSetup.DbgFcnEn = 1;
    EXPECT_TRUE(DiagLogOffered(&e));
    e.FWAbleFnc = 0x10000000;
    EXPECT_FALSE(DiagLogOffered(&e));
    EXPECT_FALSE(DiagLogOffered(nullptr));
    AppSetup.DbgFcnEn = saved;
}

} // namespace
