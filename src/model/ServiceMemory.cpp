/*
 * Copies a device's service memory, decodes it and formats it as report text. Update refreshes the
 * bytes from the bound element, if there is one, and derives the layout from the first two bytes.
 * Read16, ReadS8 and Read24 use that layout to turn an offset or a negative code into a value, and
 * the text methods format what they return. The byte copy and the layout fields are shared by all
 * of them and are only as fresh as the last Update.
 */
#include "model/ServiceMemory.h"

#include "model/Element.h"

#include <QDateTime>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDegC = QStringLiteral("\u00B0C");

// The range excludes index to, and both ends are clamped to the array, so a range past the data
// gives a shorter or empty text.
QString hexBytes(const QByteArray &b, int from, int to)
{
    QStringList parts;
    for (qsizetype i = std::max(0, from); i < std::min<qsizetype>(to, b.size()); ++i)
        parts << QString::asprintf("%02X", uint8_t(b[i]));
    return parts.join(' ');
}

QString timeText(TDateTime t) { return DateTimeToQDateTime(t).toString("d.M.yyyy H:mm:ss"); }

// Percent share a * 100 / b in 64 bits: 24-bit minute counters overflow 32-bit products.
int64_t share(int64_t part, int64_t whole) { return whole > 0 ? part * 10000 / whole : 0; }

} // namespace

TZRF8ServisMem::TZRF8ServisMem(const TServisMemSource &source) : src_(source) { Update(); }

TZRF8ServisMem::TZRF8ServisMem(TZRF8Element *nElement) : Element(nElement) { Update(); }

void TZRF8ServisMem::refreshSource()
{
    // Without an element, the bytes handed to the constructor stay in place and Update decodes
    // them again.
    if (!Element)
        return;
    auto bytes = [](const TZRF8Mem &m) {
        const int n = m.Usable();
        // This QByteArray constructor copies the bytes, so later changes in the element show only
        // after the next refresh.
        return QByteArray(reinterpret_cast<const char *>(m.Mem.data()), n);
    };
    src_.servis = bytes(Element->MemServis);
    src_.servisReadTime = Element->MemServis.ReadDate;
    src_.base = bytes(Element->MemBase);
    src_.baseReadTime = Element->MemBase.ReadDate;
}

int TZRF8ServisMem::Update()
{
    refreshSource();
    const QByteArray &m = src_.servis;
    actMemSize = int(m.size());
    // Cleared before the size test, so a memory that has become too short keeps no counts from an
    // earlier read.
    ServisHeaderSize = ServisStaticSize = 0;
    firstDynamicIndex = UsedSize = 0;
    ServisVer = ServisAOTC = ServisACC = 0;
    // Values for header bytes that a short header does not contain; read as signed bytes, 127
    // stays 127 and 0x80 is -128.
    static const uint8_t defaults[8] = {0, 0, 127, 0x80, 127, 0x80, 0x80, 0x80};
    for (int i = 0; i < 8; ++i)
        ServisHeaderDef[i] = defaults[i];
    // The readers repeat this test, because actMemSize still holds the small size after this
    // return.
    if (actMemSize <= 4)
        return 0;
    const uint8_t b0 = uint8_t(m[0]), b1 = uint8_t(m[1]);
    // The first two bytes pack two 4-bit fields each: 0x18 and 0x23 mean version 1, an 8-byte
    // header, 2 application counters and 3 output timers.
    ServisVer = b0 >> 4;
    ServisHeaderSize = b0 & 0x0F;
    ServisACC = b1 >> 4;
    ServisAOTC = b1 & 0x0F;
    ServisStaticSize = 14;
    firstDynamicIndex = ServisHeaderSize + ServisStaticSize;
    // Timers take 3 bytes and counters 2, so the same example gives 8 + 14 = 22 for the first
    // timer and 22 + 9 + 4 = 35 bytes used. The minimum keeps UsedSize inside the memory when the
    // header announces more than was read.
    UsedSize = std::min(firstDynamicIndex + 3 * ServisAOTC + 2 * ServisACC, actMemSize);
    ServisHeaderDef[0] = b0;
    ServisHeaderDef[1] = b1;
    for (int i = 2; i < 8 && i < ServisHeaderSize && i < actMemSize; ++i)
        ServisHeaderDef[i] = uint8_t(m[i]);
    return actMemSize;
}

// Codes are first mapped to offsets: the two start counters open the static block, and -3000 - k
// is application counter k, placed after all output timers. The low byte comes first, so 0x2C 0x01
// reads as 300.
int TZRF8ServisMem::Read16(int a) const
{
    const int h = ServisHeaderSize;
    if (a < 0) {
        if (a == -1008 || a == -1009)
            a = h;
        else if (a == -1010 || a == -1011)
            a = h + 2;
        else if (a <= -3000 && a > -3008 && (-3000 - a) < ServisACC)
            a = firstDynamicIndex + 3 * ServisAOTC + 2 * (-3000 - a);
        else
            return -1;
    }
    // Both bytes must be present. The test also catches offsets computed from a header that
    // announces more data than there is.
    if (actMemSize <= 4 || a + 1 >= actMemSize)
        return -1;
    const QByteArray &m = src_.servis;
    return int(uint8_t(m[a])) | (int(uint8_t(m[a + 1])) << 8);
}

int TZRF8ServisMem::ReadS8(int a) const
{
    const int h = ServisHeaderSize;
    if (a < 0) {
        // Header temperatures come from ServisHeaderDef, code -1004 from entry 4, so they have a
        // value even when the header or the whole memory is too short.
        if (a <= -1002 && a >= -1007)
            return int8_t(ServisHeaderDef[-1000 - a]);
        // The four extremes follow the two start counters, from -1012 at h + 4 to -1015 at h + 7.
        if (a <= -1012 && a >= -1015)
            a = h + 4 + (-1012 - a);
        else
            return 0;
    }
    if (actMemSize <= 4 || a >= actMemSize)
        return 0;
    return int8_t(src_.servis[a]);
}

// Three neighbouring codes lead to the same static timer. Output timer k has code -2000 - k: with
// firstDynamicIndex 22, code -2002 reads bytes 28 to 30, low byte first.
int TZRF8ServisMem::Read24(int a) const
{
    const int h = ServisHeaderSize;
    if (a < 0) {
        if (a <= -1016 && a >= -1018)
            a = h + 8;
        else if (a <= -1019 && a >= -1021)
            a = h + 11;
        else if (a <= -2000 && a > -2008 && (-2000 - a) < ServisAOTC)
            a = firstDynamicIndex + 3 * (-2000 - a);
        else
            return 0;
    }
    if (actMemSize <= 4 || a + 2 >= actMemSize)
        return -1;
    const QByteArray &m = src_.servis;
    return int(uint8_t(m[a])) | (int(uint8_t(m[a + 1])) << 8) | (int(uint8_t(m[a + 2])) << 16);
}

QString TZRF8ServisMem::Counter2Str(int aCnt, int show) const
{
    const int v = Read16(aCnt);
    QString s;
    if (show & 1)
        s += QString::number(v);
    if (show & 2)
        s += "x";
    // The mask limits the value to the 16 bits of a counter, so a failed read (-1) prints as
    // 0xFFFF.
    if (show & 4)
        s += QString::asprintf(" (0x%04X)", unsigned(v) & 0xFFFFu);
    return s;
}

QString TZRF8ServisMem::Temperature2Str(int aTemp, int show) const
{
    const int v = ReadS8(aTemp);
    QString s;
    if (show & 1)
        s += QString::number(v);
    if (show & 2)
        s += " " + kDegC;
    // Masked to the single byte read: -5 prints as 0xFB, not as 0xFFFFFFFB.
    if (show & 4)
        s += QString::asprintf(" (0x%02X)", unsigned(v) & 0xFFu);
    return s;
}

namespace {

// One unit of a duration text: the value is (t / divisor) mod modulus (no modulus for the largest).
struct TDurationUnit {
    int64_t divisor;
    int64_t modulus;
    const char *unit;
};

// Duration texts of the service report. show bit 0: the units from the smallest up to the largest
// reached ("more then …!" for the counter's saturated value); bit 1 a blank; bit 0x10 the count of
// the largest unit reached (or the whole value); bit 0x20 the suffix; bit 2 the value in hex.
QString durationText(int64_t t, int show, const std::initializer_list<TDurationUnit> &units, int64_t saturated,
                     const char *suffix, int hexDigits)
{
    QString s;
    int64_t last = t;
    if (show & 1) {
        // Units come smallest first and each is put in front of the text: 1500 minutes grow from
        // "0min" to "1h0min" to "1d1h0min", and last ends as 1, the days.
        for (const TDurationUnit &u : units) {
            // The smallest unit is exempt from the test, so a zero time still prints "0min".
            if (u.divisor > 1 && t < u.divisor)
                break;
            const int64_t q = t / u.divisor;
            s = QString::number(u.modulus ? q % u.modulus : q) + QLatin1String(u.unit) + s;
            if (u.divisor > 1)
                last = q;
        }
        if (t == saturated)
            s = "more then " + s + "!";
    }
    if (show & 2)
        s += " ";
    if (show & 0x10)
        s += QString::number(last);
    if (show & 0x20)
        s += QLatin1String(suffix);
    // The mask keeps four bits per digit, so a -1 from a reader prints as FFFFFF with six digits.
    if (show & 4)
        s += QString::asprintf(" (0x%0*llX)", hexDigits, qulonglong(t) & ((1ull << (4 * hexDigits)) - 1));
    return s;
}

} // namespace

QString TZRF8ServisMem::MinutesText(int64_t t, int show)
{
    return durationText(t, show, {{1, 60, "min"}, {60, 24, "h"}, {1440, 365, "d"}, {525600, 0, "y"}}, 0xFFFFFF, " min",
                        6);
}

QString TZRF8ServisMem::HoursText(int64_t t, int show)
{
    return durationText(t, show, {{1, 24, "h"}, {24, 365, "d"}, {8760, 0, "y"}}, 0xFFFF, " hod", 4);
}

QString TZRF8ServisMem::Timer2Str(int aTime, int show) const { return MinutesText(Read24(aTime), show); }

QString TZRF8ServisMem::TimerH2Str(int aTime, int show) const
{
    // Hour counters are 16-bit words, most significant byte first in the base imprint; by code
    // or offset they are read from the service memory like counters.
    return HoursText(Read16(aTime), show);
}

QString TZRF8ServisMem::GetStartCounterString(int)
{
    Update();
    return "Start:" + QString::number(Read16(-1010)) + "/" + QString::number(Read16(-1008));
}

QString TZRF8ServisMem::GetStatusString(int)
{
    // Must run before the layout fields are used below, since the element may have been read again
    // since the last call.
    Update();
    const QByteArray &m = src_.servis;
    QString r;
    auto line = [&](const QString &s) { r += s + kCrLf; };
    if (actMemSize <= 4 || UsedSize == 0) {
        line("Pamet SERVIS neni dostupna!");
    } else {
        const int h = ServisHeaderSize;
        line("SERVISMEM: Size/Used [B]: " + QString::number(actMemSize) + " / " + QString::number(UsedSize) +
             "   read: " + timeText(src_.servisReadTime));
        line("HEADER: " + hexBytes(m, 0, h));
        line("> VER/HSIZE/ACC/AOTC: " + QString::number(ServisVer) + " / " + QString::number(h) + " / " +
             QString::number(ServisACC) + " / " + QString::number(ServisAOTC));
        QStringList temps;
        for (int code = -1002; code >= -1007; --code)
            temps << QString::number(ReadS8(code));
        line("> T1URV/T1LRV/T2URV/T2LRV/T1C/T2C [" + kDegC + "]: " + temps.join(" / "));
        line("BASE: " + hexBytes(m, h, h + 14));
        const int cold = Read16(-1008), okRun = Read16(-1010);
        line("> ColdStart: " + Counter2Str(-1008, 3));
        QString ok = "> OKRunStart(after 15min): " + Counter2Str(-1010, 3);
        // share multiplies by 10000, so the divisor carries a factor of 100 to leave percent: 150
        // runs of 200 starts give 1500000 / 20000 = 75. A cold count of 0 or -1 prints no
        // percentage.
        if (cold > 0)
            ok += "   (" + QString::number(share(okRun, int64_t(cold) * 100)) + "%)";
        line(ok);
        line("> T1MAX/T1MIN: " + Temperature2Str(-1012, 3) + " / " + Temperature2Str(-1013, 3));
        line("> T2MAX/T2MIN: " + Temperature2Str(-1014, 3) + " / " + Temperature2Str(-1015, 3));
        const int over = Read24(-1016), run = Read24(-1019);
        QString ot = "> OverTemp [min]: " + Timer2Str(-1016, 7);
        if (run > 0)
            ot += "  (" + QString::number(share(over, int64_t(run) * 100)) + "%)";
        line(ot);
        line("> DeviceRun [min]: " + Timer2Str(-1019, 7));
        // Dumped to the end of the memory rather than to UsedSize, so the bytes decoded after the
        // counters appear here too.
        line("EXTENDED: " + hexBytes(m, firstDynamicIndex, actMemSize));
        for (int k = 0; k < ServisAOTC; ++k)
            line("> ActiveOutput" + QString::number(k + 1) + " [min]: " + Timer2Str(-2000 - k, 7));
        for (int k = 0; k < ServisACC; ++k)
            line("> AppCounter" + QString::number(k + 1) + ": " + Counter2Str(-3000 - k, 3));
        // Bytes behind the last counter; each of the next two lines is printed only if its own
        // bytes are present.
        const int after = actMemSize - UsedSize;
        if (after >= 2)
            line(QString::asprintf("ShadowID_M/ShadowID_L  0x%02X / 0x%02X", uint8_t(m[UsedSize]),
                                   uint8_t(m[UsedSize + 1])));
        if (after >= 4) {
            // High byte first, unlike the counters: 0x01 0x2C is 300 and prints as 5min0s.
            const int v = (int(uint8_t(m[UsedSize + 2])) << 8) | uint8_t(m[UsedSize + 3]);
            line(QString::asprintf("TimerWriteServiceMemory = 0x%04X (%dmin%ds)", v, v / 60, v % 60));
        }
    }
    line(QString());
    line(QString());
    const QByteArray &b = src_.base;
    // The imprint is reported independently of the service memory; it needs more than 8 bytes and
    // the top bit of byte 0 set.
    if (b.size() > 8 && (uint8_t(b[0]) & 0x80)) {
        const int run = (int(uint8_t(b[1])) << 8) | uint8_t(b[2]);
        const int over = (int(uint8_t(b[3])) << 8) | uint8_t(b[4]);
        line("BASEMEM: Otisk servisnich dat.   read: " + timeText(src_.baseReadTime));
        line("Data: " + hexBytes(b, 0, 8));
        line("> DeviceRun [h]: " + HoursText(run, 7));
        line("> OverTemp [h]: " + HoursText(over, 7) + "  (" + QString::number(share(over, int64_t(run) * 100 + 1)) +
             "%)");
        // The casts make the bytes signed, so 0xF6 prints as -10.
        line("> T1MAX/T1MIN: " + QString::number(int8_t(b[5])) + " " + kDegC + " / " + QString::number(int8_t(b[6])) +
             " " + kDegC);
        line("> T2MAX: " + QString::number(int8_t(b[7])) + " " + kDegC);
    } else {
        line("Pamet BASEMEM neobsahuje servisni data.");
    }
    return r;
}
