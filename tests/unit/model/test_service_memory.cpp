/*
 * Feeds hand-built byte images of the SERVIS and BASEMEM memories to TZRF8ServisMem and checks the
 * decoded fields, the readers and the report text. Most tests take a fixed snapshot from source(),
 * while the last one binds the decoder to an element and changes that element's memory between
 * calls. The first two bytes of SERVIS set the layout: header size, then how many timers and
 * counters follow the fixed block. Readers take either a negative field code, resolved through
 * that layout, or a plain byte offset.
 */
#include "model/ServiceMemory.h"
#include "model/Element.h"

#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {
// Builds a snapshot with one fixed read time for both memories. Leaving base out gives an empty
// BASEMEM, which the report answers with its "no data" sentence.
TServisMemSource source(const QByteArray &servis, const QByteArray &base = {})
{
    TServisMemSource s;
    s.servis = servis;
    s.servisReadTime = EncodeDateTime(2026, 3, 4, 5, 6, 7, 0);
    s.base = base;
    s.baseReadTime = s.servisReadTime;
    return s;
}
} // namespace

TEST(ServisMem, HeaderLayoutAndDefaults)
{
    // Header 0x13: version 1, 3 header bytes; counts 0x21: 2 application counters, 1 output timer.
    QByteArray m = QByteArray::fromHex("13"
                                       "21"
                                       "50") +
                   QByteArray(30, 0);
    TZRF8ServisMem d(source(m));
    EXPECT_EQ(d.ServisVer, 1);
    EXPECT_EQ(d.ServisHeaderSize, 3);
    EXPECT_EQ(d.ServisACC, 2);
    EXPECT_EQ(d.ServisAOTC, 1);
    // The dynamic part starts after the 3 header bytes and a 14-byte fixed block, so at 17. One
    // 3-byte timer and two 2-byte counters end it at 17 + 3 + 4 = 24, short of the 33 bytes
    // supplied.
    EXPECT_EQ(d.firstDynamicIndex, 17);
    EXPECT_EQ(d.UsedSize, 24);
    EXPECT_EQ(d.ReadS8(-1002), 0x50); // T1URV from the header
    EXPECT_EQ(d.ReadS8(-1003), -128); // T1LRV beyond the header: default
    EXPECT_EQ(d.ReadS8(-1004), 127);
    EXPECT_EQ(d.ReadS8(-1007), -128);
}

TEST(ServisMem, ReadersByCodeAndBounds)
{
    QByteArray m = QByteArray::fromHex("02"
                                       "12" // H = 2, 1 counter, 2 timers
                                       "0500"
                                       "0300" // ColdStart 5, OKRunStart 3
                                       "1EF6"
                                       "2800" // T1MAX 30, T1MIN -10, T2MAX 40, T2MIN 0
                                       "000040"
                                       "000080" // OverTemp 0x400000, DeviceRun 0x800000
                                       "3C0000"
                                       "DC0500" // timers 60, 1500 minutes
                                       "0700"); // application counter 7
    TZRF8ServisMem d(source(m));
    EXPECT_EQ(d.Read16(-1008), 5);
    EXPECT_EQ(d.Read16(-1011), 3);
    EXPECT_EQ(d.ReadS8(-1013), -10);
    // Multi-byte SERVIS fields are little-endian: the bytes 00 00 40 read as 0x400000.
    EXPECT_EQ(d.Read24(-1016), 0x400000);
    EXPECT_EQ(d.Read24(-1020), 0x800000);
    // Timer codes count down from -2000 and counter codes from -3000, so -2001 is the second
    // timer, bytes DC 05 00 = 0x0005DC = 1500.
    EXPECT_EQ(d.Read24(-2001), 1500);
    EXPECT_EQ(d.Read24(-2002), 0); // timer index beyond the count
    EXPECT_EQ(d.Read16(-3000), 7);
    EXPECT_EQ(d.Read16(-3001), -1); // counter index beyond the count
    EXPECT_EQ(d.Read16(-999), -1);  // not a code
    // From here the arguments are byte offsets. A 16- or 24-bit value that would run past the end
    // gives -1, but a signed byte gives 0, since -1 is a valid temperature.
    EXPECT_EQ(d.Read16(int(m.size()) - 1), -1);
    EXPECT_EQ(d.Read24(int(m.size()) - 2), -1);
    EXPECT_EQ(d.ReadS8(int(m.size())), 0);

    const QString report = d.GetStatusString(0);
    // 0x400000 * 10000 overflows 32 bits; the share must still be 50 %.
    EXPECT_TRUE(report.contains("(50%)")) << report.toStdString();
    EXPECT_TRUE(report.contains("> OKRunStart(after 15min): 3x   (60%)\r\n"));
    EXPECT_TRUE(report.contains("> ActiveOutput2 [min]: 1d1h0min  (0x0005DC)\r\n"));
    EXPECT_TRUE(report.contains("> AppCounter1: 7x\r\n"));
    EXPECT_TRUE(report.contains("Pamet BASEMEM neobsahuje servisni data."));
    EXPECT_EQ(d.GetStartCounterString(0), "Start:3/5");
}

TEST(ServisMem, TimerTexts)
{
    // show is a bit mask: 1 gives the split text, 0x10 the plain number, 0x20 the unit and 4 the
    // hex value. A year counts as 525600 minutes (365 days), and the largest 24-bit count reads
    // "more then" because the counter can hold no more.
    const struct {
        int64_t t;
        int show;
        const char *text;
    } cases[] = {
        {1500, 1, "1d1h0min"},
        {59, 1, "59min"},
        {525600 + 61, 1, "1y0d1h1min"},
        {0xFFFFFF, 1, "more then 31y335d20h15min!"},
        {90, 0x10, "90"},
        {90, 1 | 0x10, "1h30min1"},
        {90, 4 | 0x20, " min (0x00005A)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZRF8ServisMem::MinutesText(c.t, c.show), QString(c.text)) << c.t;
    EXPECT_EQ(TZRF8ServisMem::HoursText(25, 1 | 0x20), "1d1h hod");
    EXPECT_EQ(TZRF8ServisMem::HoursText(0xFFFF, 1), "more then 7y175d15h!");
}

TEST(ServisMem, ShortMemoryAndBaseImprint)
{
    // Unlike SERVIS, the imprint stores its 16-bit values high byte first: 00 64 is 100 hours,
    // shown as 4d4h. 3C and F0 are signed bytes, 60 and -16.
    const QByteArray base = QByteArray::fromHex("80"
                                                "0064"
                                                "000A"
                                                "3CF014"
                                                "00");
    TZRF8ServisMem d(source(QByteArray::fromHex("11223344"), base));
    EXPECT_EQ(d.Update(), 0);
    const QString r = d.GetStatusString(0);
    EXPECT_TRUE(r.startsWith("Pamet SERVIS neni dostupna!\r\n\r\n\r\nBASEMEM: Otisk servisnich dat."));
    EXPECT_TRUE(r.contains("> DeviceRun [h]: 4d4h  (0x0064)\r\n"));
    // The +1 in the divisor makes 100000 / 10001 truncate to 9, not 10. With run time 0 the
    // divisor is 1, hence 5 * 10000 = 50000 % below.
    EXPECT_TRUE(r.contains("> OverTemp [h]: 10h  (0x000A)  (9%)\r\n")); // 10*10000/(100*100+1)
    EXPECT_TRUE(r.contains(QStringLiteral("> T1MAX/T1MIN: 60 \u00B0C / -16 \u00B0C\r\n")));
    // An imprint with run time 0 is still guarded against division by zero.
    TZRF8ServisMem z(source({}, QByteArray::fromHex("80"
                                                    "0000"
                                                    "0005"
                                                    "000000"
                                                    "00")));
    EXPECT_TRUE(z.GetStatusString(0).contains("(50000%)"));
}

TEST(ServisMem, ReadsTheElementsMemoriesAtEachUpdate)
{
    TZRF8Element e;
    TZRF8ServisMem d(&e);
    EXPECT_TRUE(d.GetStatusString(0).startsWith("Pamet SERVIS neni dostupna!"));
    const QByteArray m = QByteArray::fromHex("0200"
                                             "0900"
                                             "0400") +
                         QByteArray(12, 0);
    e.MemServis.Mem.assign(m.begin(), m.end());
    e.MemServis.Length = int(m.size());
    // No explicit Update() comes before this call: the getter itself picks up the memory filled
    // after construction.
    EXPECT_EQ(d.GetStartCounterString(0), "Start:4/9");
    // A length beyond the array is cut to the bytes present.
    e.MemServis.Length = 200;
    EXPECT_EQ(d.Update(), int(m.size()));
}
