/*
 * Turns times, sensor values, unit codes and raw measurement words into display text, and decodes
 * dimmer memory into grid rows. SensorRawToTempStr is the shared converter: both grids send their
 * thermistor words through it by way of ntcText, and the 4-word grid uses it for the CPU
 * temperature as well. The two grids differ in byte order, so their word readers must not be
 * exchanged. Texts made by fixed follow the locale's decimal point, while the grid values put
 * together by hand write a comma.
 */
#include "base/ValueFormat.h"

#include <QLocale>
#include <cmath>
#include <cstring>

namespace {

QString decimalPoint() { return QLocale().decimalPoint(); }

QString fixed(double v, int decimals)
{
    // QString::number writes a point whatever the locale, so the separator is swapped afterwards.
    QString s = QString::number(v, 'f', decimals);
    if (decimals > 0)
        s.replace('.', decimalPoint());
    return s;
}

// Delphi's Round: halves go to the even neighbour.
long long roundEven(double v) { return std::llround(std::nearbyint(v)); }

// The index is the top three bits of a unit code; entry 0 means no prefix.
const char *const kPrefixes[8] = {"", "k", "M", "G", "d", "c", "m", "u"};

QString unitText(int unit)
{
    switch (unit) {
    case 1:
        return "j";
    case 2:
        return "%";
    case 3:
        return "m";
    case 4:
        return QStringLiteral("\u00B0C");
    case 5:
        return "K";
    case 6:
        return "lux";
    case 7:
        return "m/s";
    case 8:
        return "km/h";
    case 9:
        return "Pa";
    case 10:
        return QStringLiteral("\u00B0");
    case 11:
        return "h";
    case 12:
        return "min";
    case 13:
        return "s";
    case 14:
        return "V";
    case 15:
        return "A";
    case 16:
        return "W";
    case 17:
        return "J";
    case 18:
        return QStringLiteral("\u2126");
    case 19:
        return "ppm";
    case 20:
        return "Wh";
    case 21:
        return "l";
    case 22:
        return "m^3";
    default:
        return QString();
    }
}

// Resistance in ohms at -35 .. 110 °C in 5 °C steps.
constexpr int kNtcFirstTemp = -35;
// Entry i belongs to -35 + 5 * i degrees, so 10000 ohms at index 12 is 25 °C. The values must keep
// falling from entry to entry: the search takes the first one at or below the measured resistance
// and divides by the difference of two neighbours.
constexpr int kNtcOhms[] = {175199, 157050, 116251, 87080, 65963, 50497, 39045, 30475, 23999, 19060,
                            15258,  12308,  10000,  8181,  6736,  5581,  4652,  3899,  3286,  2783,
                            2369,   2026,   1740,   1501,  1301,  1131,  988,   866,   761,   671};
constexpr int kNtcCount = int(sizeof kNtcOhms / sizeof kNtcOhms[0]);

QString hex4(unsigned v) { return QString::asprintf("%04X", v & 0xFFFFu); }

} // namespace

// A larger part appears only once the time exceeds one whole unit of it, and the parts after it
// are then padded: 5007 gives "5,007", 61005 gives "1:01,005" and 3661005 gives "1:01:01,005".
// Negative times count as 0.
QString MsToTimeStr(int64_t ms)
{
    if (ms < 0)
        ms = 0;
    QString s;
    bool hours = false;
    if (ms > 3600000) {
        s += QString::number(ms / 3600000) + ':';
        hours = true;
    }
    bool minutes = false;
    if (hours) {
        s += QString::asprintf("%02d", int((ms / 60000) % 60)) + ':';
        minutes = true;
    } else if (ms > 60000) {
        s += QString::number(ms / 60000) + ':';
        minutes = true;
    }
    // Without a minutes part the seconds are not wrapped at 60, so exactly 60000 ms reads "60,000"
    // and not "0,000".
    const int sec = int((ms / 1000) % (minutes ? 60 : 1000000000));
    s += (minutes ? QString::asprintf("%02d", sec) : QString::number(sec)) + ',';
    s += QString::asprintf("%03d", int(ms % 1000));
    return s;
}

QString SensValueToStr(uint32_t value, int type)
{
    if (type == 5)
        return QString::number(int32_t(value));
    if (type == 6) {
        float f;
        // Copies the bits; a cast would convert the number instead. 0x3F800000 becomes 1.0 and is
        // shown with two decimals.
        std::memcpy(&f, &value, sizeof f);
        const double v = f;
        if (!std::isfinite(v))
            return QString::number(v);
        // The number of decimals is chosen before rounding, so 9.999 is still written with two and
        // reads as 10 with two zeros.
        if (v < 10)
            return fixed(v, 2);
        if (v < 100)
            return fixed(v, 1);
        return fixed(v, 0);
    }
    return QString();
}

// With flags 3 the code 0x34 splits into prefix 1 and unit 20 and gives "kWh". Unit numbers
// without a text add nothing.
QString UnitCodeToStr(uint8_t code, int flags)
{
    QString s;
    if (flags & 2)
        s += kPrefixes[(code >> 5) & 7];
    if (flags & 1)
        s += unitText(code & 0x1F);
    return s;
}

void SensorRawToTempStr(uint16_t kind, uint16_t raw, double &value, QString &text, bool withRaw)
{
    value = 0;
    text = "???";
    // Twelve bits carry the measurement; the 0x9000 kind is the exception and takes the low byte
    // as a signed number.
    const int b = raw & 0xFFF;
    const QString degC = QStringLiteral(" \u00B0C");
    switch (kind & 0xF000) {
    case 0x8000: {
        // Extends the sign of the 12-bit number: 0xFF0 is 4080 - 4096 = -16, in sixteenths of a
        // degree -1.
        const int s12 = (b & 0x800) ? b - 0x1000 : b;
        value = s12 / 16.0;
        // The text is rounded to whole degrees while value keeps the fraction: 40 sixteenths give
        // value 2.5 and the text "2 °C", as halves go to the even neighbour.
        text = QString::number(roundEven(value)) + degC;
        break;
    }
    case 0x9000:
        value = int8_t(raw & 0xFF);
        text = QString::number(int(value)) + degC;
        break;
    case 0xC000:
        value = b;
        text = QString::number(b) + "h";
        if (withRaw)
            text += "(ADC=" + hex4(b) + "h)";
        break;
    case 0xD000: {
        // The division drops the remainder: 1236 gives 248 - 224 = 24 °C. Results above 127 are
        // held at 127.
        int t = b * 5000 / 24823 - 224;
        if (t > 127)
            t = 127;
        value = t;
        text = QString::number(t) + degC;
        if (withRaw)
            text += "(ADC=" + hex4(b) + "h)";
        break;
    }
    case 0xE000:
        value = (b - 2473) * 0.12017729;
        // The raw value 2473 stands for 0 °C: 2681 is 208 counts above it and gives 25.0 °C.
        text = fixed(value, 1) + degC;
        if (withRaw)
            text += "(U=" + QString::number(b * 1250 / 4095) + "mV)";
        break;
    case 0xF000: {
        // b is at most 4095, so the divisor stays at least 1. Half scale, 2048, gives 2200 ohms.
        const int r = b * 2200 / (4096 - b);
        if (r < kNtcOhms[kNtcCount - 1])
            break; // hotter than the table: leave "???"
        // First table temperature from -30 °C up whose resistance is at or below r.
        for (int i = 1; i < kNtcCount; ++i) {
            if (kNtcOhms[i] <= r) {
                const int t = kNtcFirstTemp + 5 * i;
                // Interpolates on the line between two neighbouring entries. For 2200 ohms the
                // loop stops at 2026 (70 °C) with 2369 before it: 70 - 5 * 174 / 343 is about 67.5
                // °C. The loop starts at 1 so that an entry before it exists.
                value = t - 5.0 * (r - kNtcOhms[i]) / double(kNtcOhms[i - 1] - kNtcOhms[i]);
                text = fixed(value, 1) + degC;
                if (withRaw)
                    text += "(R=" + QString::number(r) + ")";
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

namespace {

QString addrCell(int offset, bool read)
{
    QString s = QString::asprintf("0x%02X", offset);
    if (!read)
        s += " ?";
    return s;
}

QString msComma(int f) { return QString::number(f / 1000) + ',' + QString::asprintf("%03d", f % 1000); }

QString voltsE(int v)
{
    // Full scale, 4095, gives 394 and is shown as "39,4 VDC".
    const int e = v * 394 / 4095; // tenths of a volt
    return QString::number(e / 10) + ',' + QString::number(e % 10) + " VDC";
}

QString ntcText(int v)
{
    double value;
    QString text;
    SensorRawToTempStr(0xF000, uint16_t(v), value, text, true);
    return text;
}

} // namespace

namespace {

// The name and the meaning of each word of the 16-word diagnostic memory.
struct TDiagWordInfo {
    const char *name;
    const char *desc;
};
// The position is the word number and must agree with the cases of DimmDiagValue16, which picks
// the format by the same number.
const TDiagWordInfo kDimmDiagWords16[16] = {
    {"Perioda", "Aktuálně používaná perioda sítě"},
    {"DimLevel", "Uhel otevreni"},
    {"ADC1_TMP_I (B20K00103K)", "Teplota výstupních tranzistorů"},
    {"ADC1_UNAP", "Napětí zdroje"},
    {"TMP_CHIP", "Aktuální teplota čipu STM32L100C6"},
    {"DimmerState", "Stav stmívače - viz příznaky vlevo"},
    {"MinLevel", "Nastavená minimální hodnota"},
    {"UnapDvoudrat", "Napětí dvoudrátu, kdy začal ubírat"},
    {"MIN_TMP_I (B20K00103K)", "Minimum teploty výstupních tranzistorů"},
    {"MAX_TMP_I (B20K00103K)", "Maximum teploty výstupních tranzistorů"},
    {"MIN_UNAP", "Minimum napětí zdroje"},
    {"MAX_UNAP", "Naximum napětí zdroje"},
    {"CHNL_STATE", "Stav dimmeru pro UART"},
    {"Rezerva1", "?"},
    {"Rampy+DimmCon", "Poslední příkaz pro stmívač"},
    {"Verze FW", "Aktuální verze FW řadiče"},
};

// The value column of word n (raw value v) of the 16-word diagnostic memory; period is the
// mains period of word 0 in microseconds.
QString DimmDiagValue16(int n, int v, int period)
{
    // One count is 0.375 microseconds, so f is in microseconds; msComma shows it as milliseconds.
    const int f = v * 375 / 1000;
    QString value;
    switch (n) {
    case 0:
        value = msComma(f) + " ms";
        if (v == 0) {
            value += " (? Hz)";
        } else {
            // Tenths of a hertz: 53333 counts give 500, shown as "50,0 Hz". Zero is handled
            // before, as it would divide by zero.
            const int hz = 26666500 / v;
            value += " (" + QString::number(hz / 10) + ',' + QString::number(hz % 10) + " Hz)";
        }
        break;
    case 1:
        value = msComma(f) + " ms";
        // The share is taken of half a mains period, hence 200 and not 100: 5000 of a 20000
        // microsecond period is 50 %.
        if (f > 0 && period > 0)
            value += " (~" + QString::number(int64_t(f) * 200 / period) + " %)";
        break;
    case 2: // temperatures of the output transistors
    case 8:
    case 9:
        value = ntcText(v);
        break;
    case 3: // supply voltages
    case 10:
    case 11:
        value = voltsE(v);
        break;
    case 4:
        value = v == 0 ? QStringLiteral(" ???") : QString::number(v * 10000 / 24823 - 224) + QStringLiteral(" \u00B0C");
        break;
    case 5: // the state bits stand beside the grid
    case 13:
        value = "?";
        break;
    case 6: {
        const int p = v * 10 / 255;
        value = QString::number(v) + " (" + QString::number(p / 10) + ',' + QString::number(p % 10) + " %)";
        break;
    }
    case 7:
        value = QString::number(v) + " ???";
        break;
    case 12:
        value = QString::number(v) + " ";
        break;
    case 14: {
        const int lo = v & 0xFF;
        // The high byte holds two 4-bit numbers and the low byte the flags: 0x3280 gives "Up:2,
        // Down:3, DC:UROVEN,+LIN".
        QString s = "Up:" + QString::number((v >> 8) & 0x0F) + ", Down:" + QString::number(v >> 12) + ", DC:";
        if (lo & 0x80)
            s += "UROVEN,";
        if (lo & 0x40)
            s += "PRIDA,";
        if (lo & 0x20)
            s += "UBIRA,";
        if (lo & 0x10)
            s += "STOP,";
        if (lo & 0x02)
            s += "MINVAL,";
        s += (lo & 0x01) ? "+LOG" : "+LIN";
        value = s;
        break;
    }
    case 15:
        // The low four bits follow the comma and the rest stands before it in decimal: 0x0123
        // gives "18,3".
        value = QString::number(v >> 4) + ',' + QString::number(v & 0x0F);
        break;
    }
    return value;
}

} // namespace

TDiagGridData DimmDiagRows16(const QByteArray &mem, bool read)
{
    TDiagGridData d;
    if (mem.size() < 32)
        return d;
    auto word = [&](int n) { return int(uint8_t(mem[2 * n])) | (int(uint8_t(mem[2 * n + 1])) << 8); };
    // Taken from word 0 ahead of the loop because the percentage of word 1 is worked out against
    // it.
    const int period = word(0) * 375 / 1000;
    for (int n = 0; n < 16; ++n) {
        const int v = word(n);
        TDiagGridRow row;
        row.addr = addrCell(2 * n, read);
        row.raw = "0x" + hex4(v);
        row.name = kDimmDiagWords16[n].name;
        row.value = DimmDiagValue16(n, v, period);
        row.desc = QString::fromUtf8(kDimmDiagWords16[n].desc);
        // The value column shows only "?" for this word, so its bits are handed over separately.
        if (n == 5) {
            d.hasStatusBits = true;
            d.statusBits = uint16_t(v);
        }
        d.rows.push_back(row);
    }
    return d;
}

TDiagGridData DimmDiagRows4(const QByteArray &mem, bool read)
{
    TDiagGridData d;
    if (mem.size() < 8)
        return d;
    auto word = [&](int n) { return (int(uint8_t(mem[2 * n])) << 8) | int(uint8_t(mem[2 * n + 1])); };
    // Word 0 sets this supply voltage in millivolts and word 1 uses it as its reference, so the
    // words must be handled in order.
    int a = 0;
    for (int n = 0; n < 4; ++n) {
        const int v = word(n);
        TDiagGridRow row;
        row.addr = addrCell(2 * n, read);
        row.raw = "0x" + hex4(v);
        switch (n) {
        case 0:
            a = (v & 0xFFF) * 3750 / 4095;
            row.name = "VDD";
            row.value = QString::number(a / 1000) + ',' + QString::number((a % 1000) / 100) + " V";
            row.desc = QStringLiteral("Napětí chipu");
            break;
        case 1: {
            // A supply reading below 3000 mV is not used; 3300 mV takes its place. With that
            // reference the word 32768 gives 1650 mV, and times 13.14 this is shown as 21,6 V.
            const int ref = a < 3000 ? 3300 : a;
            const int64_t u = int64_t(v) * ref / 65536;
            const int64_t w = u * 131429 / 1000000;
            row.name = "ADC0_UOUT";
            row.value =
                QString::number(w / 10) + ',' + QString::number(w % 10) + " V (13,14 x " + QString::number(u) + " mV)";
            row.desc = QStringLiteral("Napětí vystupu");
            break;
        }
        case 2: {
            double value;
            QString text;
            SensorRawToTempStr(0xE000, uint16_t(v), value, text, true);
            row.name = "TMP_CC1110";
            row.value = text;
            row.desc = QStringLiteral("Teplota CPU");
            break;
        }
        case 3:
            row.name = "ADC1_TMP_I (B20K00103K)";
            // Dropping the low four bits brings the 16-bit word down to the twelve bits that the
            // thermistor conversion reads.
            row.value = ntcText(v / 16);
            row.desc = QStringLiteral("Teplota výstupních tranzistorů");
            break;
        }
        d.rows.push_back(row);
    }
    return d;
}
