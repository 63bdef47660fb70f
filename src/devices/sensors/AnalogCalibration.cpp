/*
 * Converts raw words of an analog channel into voltages, current and resistances with 16-bit
 * coefficients, and works out new coefficients from test points with known references.
 * ReadCalibData takes the device's coefficients and live words from the slave image;
 * RecomputeCalibration then averages what DeriveCoefficients finds for each used point, takes the
 * device's value where no point helps, and evaluates the points with both sets. It has to run
 * again after points or device data change. Points are stored as texts in the object's subchannels
 * with negative numbers, and CoefficientWrite packs the new set into two device commands.
 */
#include "devices/sensors/AnalogCalibration.h"

#include "model/Object.h"
#include "model/SubChannel.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Saturates at 0xFFFF, which FormatRawValue treats as over range.
uint32_t Limit(uint64_t v) { return uint32_t(std::min<uint64_t>(v, 0xFFFF)); }

// Accepts 17 to 65519. The raw words tested here are used as divisors, so this also rules out
// division by zero and readings at either end of the scale.
bool InRange(int64_t w) { return w > 0x10 && w < 0xFFF0; }

// Cuts off the fraction and limits the result to 16 bits. The negated test also turns NaN into 0,
// and an invalid input of -1 becomes 0 in the same way.
int32_t RawOf(double v, double perUnit)
{
    const double raw = std::trunc(v * perUnit);
    if (!(raw > 0))
        return 0;
    return raw > 0xFFFF ? 0xFFFF : int32_t(raw);
}

// Does no bounds check; callers must have checked that the image has SlaveSize bytes.
uint16_t Word(const TBytes &b, int32_t at) { return uint16_t(b[size_t(at)] | (b[size_t(at + 1)] << 8)); }

} // namespace

TAnalogCalibration::TAnalogCalibration()
{
    for (TAnalogTestPoint &p : Points)
        p.Clear();
}

uint32_t TAnalogCalibration::EvaluateRaw(const std::array<uint16_t, 3> &raw, const TAnalogCoeffs &c, bool ulowAtInput,
                                         TAnalogQuantities &q)
{
    const uint32_t w0 = raw[0], w1 = raw[1], w2 = raw[2];
    // The voltages are raw times coefficient / 65536. With w2 = 32768 and c[0] = 16384 the result
    // is 8192, which is 2 V at 4096 per volt. q[2] has the same scale, while q[3] has 16384 per
    // volt.
    q[0] = Limit((w2 * c[0]) >> 16);
    q[3] = Limit((w1 * c[3]) >> 16);
    q[2] = Limit((w0 * c[2]) >> 16);
    // The current comes from the low word or the input word, depending on how the device is wired;
    // the shifts match the factors 32768 and 8192 in DeriveCoefficients.
    q[1] = Limit(ulowAtInput ? (w1 * c[1]) >> 15 : (w2 * c[1]) >> 13);
    {
        const int64_t d = int64_t(q[2]) - int64_t(q[0]);
        const uint32_t u = (w2 * c[0]) >> 15;
        // Resistance from the voltage divider, in quarter units; u is twice q[0]. With q[2] =
        // 40960, q[0] = 8192 and c[4] = 4000 it gives 4000 * 16384 / 32768 = 2000, so 500. Without
        // a positive difference there is no result, and 0xFFFF stands for that.
        q[4] = (d > 0 && u < 0x14000 && c[4] < 0xCCCC) ? Limit(uint64_t(c[4]) * u / uint64_t(d)) : 0xFFFF;
    }
    {
        // q[3] is shifted by two to bring it from 16384 to 4096 per volt before it is subtracted
        // from q[2]. The result is in sixteenths.
        const int64_t d = int64_t(q[2]) - int64_t(q[3] >> 2);
        const uint32_t u = (w1 * c[3]) >> 16;
        q[5] = (d > 0 && u < 0x12666 && c[5] < 0xDE9C) ? Limit(uint64_t(c[5]) * u / uint64_t(d)) : 0xFFFF;
    }
    return q[0];
}

// Calculates for one point which coefficient would turn its raw word into the known reference.
// Candidates stay 0 and references -1 where the point says nothing about a quantity. The set s
// matters only for the resistances, whose voltages must first be calculated with it. The callers
// here go by the candidates, not by the return value.
int32_t TAnalogCalibration::DeriveCoefficients(TAnalogTestPoint &p, const TAnalogCoeffs &s) const
{
    auto &v = p.v;
    // Old results are cleared before anything else, so a point that is no longer used or no longer
    // fits cannot keep an earlier candidate in the mean.
    for (int32_t k = 0; k < 6; ++k) {
        v[size_t(TAnalogTestPoint::Cand + k)] = 0;
        v[size_t(TAnalogTestPoint::RefQ + k)] = -1;
    }
    if (!p.Used())
        return -1;
    const int32_t kind = v[TAnalogTestPoint::Kind];
    const int64_t setup = v[TAnalogTestPoint::Setup];
    const int64_t w0 = v[TAnalogTestPoint::RawUhi], w1 = v[TAnalogTestPoint::RawUlo], w2 = v[TAnalogTestPoint::RawUin];
    int32_t result = -1;
    const auto candidate = [&](int32_t k, int64_t c) {
        // Values up to 255 are dropped as no candidate. The upper limit is checked in
        // RecomputeCalibration.
        if (c > 255)
            v[size_t(TAnalogTestPoint::Cand + k)] = int32_t(c);
    };
    const auto ref = [&](int32_t k, int64_t r) { v[size_t(TAnalogTestPoint::RefQ + k)] = int32_t(r); };

    if ((kind & 0x0F) == AnalogCal::KindVoltage) {
        const int64_t r = v[TAnalogTestPoint::RefRaw];
        // At 4096 per volt this admits references between 0.0625 V and 11 V, both ends excluded,
        // measured as type 1 with the load and up switches off.
        if (r > 0x100 && r < 0xB000 && (setup & 0xC7) == 0x01) {
            result = 1;
            if (InRange(w2)) {
                ref(0, r);
                // The inverse of EvaluateRaw: r = 8192 with w2 = 32768 gives 16384, and 32768 *
                // 16384 / 65536 is 8192 again. The factor 65537 makes up a little for the
                // fractions cut off.
                candidate(0, r * 65537 / w2);
            }
            if (InRange(w0)) {
                ref(2, r);
                candidate(2, r * 65537 / w0);
            }
            // This quantity has 16384 per volt, so r is multiplied by 4 and must stay below 0x4000
            // (4 V) to fit 16 bits.
            if (InRange(w1) && r < 0x4000) {
                ref(3, r * 4);
                candidate(3, r * 4 * 65537 / w1);
            }
        }
    }
    if ((kind & 0xF0) == 0x10) {
        const int64_t m = v[TAnalogTestPoint::VoltRaw];
        // The voltmeter reading has 16384 per volt. Values of 4 or less and the saturated 0xFFFF
        // are no usable readings.
        if (m > 4 && m < 0xFFFF) {
            result = 1;
            if (InRange(w2)) {
                ref(0, m >> 2);
                // Equals (m / 4) * 65537 / w2, but multiplies first, so the two lowest bits of m
                // are not lost.
                candidate(0, (m * 16384 + (m >> 2)) / w2);
            }
            // The voltmeter reading counts for this word only with the up switch off and above 2 V
            // (0x8000 / 16384).
            if (!(setup & 0x40) && InRange(w0) && m > 0x8000) {
                ref(2, m >> 2);
                candidate(2, (m * 16384 + (m >> 2)) / w0);
            }
            if (InRange(w1) && m < 0xD000) {
                ref(3, m);
                candidate(3, m * 65537 / w1);
            }
        }
    }
    if ((kind & 0x0F) == AnalogCal::KindCurrent) {
        const int64_t c = v[TAnalogTestPoint::RefRaw];
        // Type 2 with the load switch on and the up and down switches off. With another setup the
        // reference is still kept for display, but no candidate comes from it.
        const bool setupOk = (setup & 0xE7) == 0x82;
        if (UlowAtInput) {
            if (c > 0x10 && c < 0xFF000) {
                ref(1, c);
                result = 1;
                if (InRange(w1) && setupOk)
                    candidate(1, (c * 32768 + (c >> 1)) / w1);
            }
        } else if (c > 0x100 && c < 0xC000) {
            ref(1, c);
            result = 1;
            if (w2 > 0x10 && w2 < 0x3FFF && setupOk)
                candidate(1, (c * 8192 + (c >> 3)) / w2);
        }
    }
    if ((kind & 0x0F) == AnalogCal::KindResist) {
        const int64_t r = v[TAnalogTestPoint::RefRaw];
        const double a = double((uint32_t(w0) * s[2]) >> 16) / 4096.0;
        const double b = double((uint32_t(w2) * s[0]) >> 16) / 4096.0;
        const double rr = double(r) / 4.0;
        // The limits keep the divider well conditioned: an upper voltage above 8 V, an input
        // voltage clearly above 0 as it is the divisor, and a positive difference.
        if (rr > 100 && a > 8 && b > 0.2 && a > b) {
            ref(4, r);
            // Solves the divider formula of EvaluateRaw for the coefficient. With a = 10, b = 2
            // and a reference of 500 it is 8 * 500 / 4 / 0.25 = 4000, the value that evaluates
            // back to 500.
            const double h = std::nearbyint((a - b) * rr / (2 * b) / 0.25);
            if (h > 256 && h < 0xFFFF)
                v[size_t(TAnalogTestPoint::Cand + 4)] = int32_t(h);
        }
        const double g = double((uint32_t(w1) * s[3]) >> 16) / 16384.0;
        // r holds quarters, so rt is a quarter of the reference; the limits below therefore mean
        // references between 400 and 16384.
        const double rt = double(r) / 16.0;
        if (rt > 100 && rt < 4096 && a > 8 && g > 0.2 && g < 3.2 && a > g) {
            ref(5, r * 4);
            // With a = 10, g = 2 and a reference of 1000, rt is 250 and h is 8 * 250 / 2 / 0.0625
            // = 16000.
            const double h = std::nearbyint((a - g) * rt / g / 0.0625);
            if (h > 256 && h < 0xFFFF)
                v[size_t(TAnalogTestPoint::Cand + 5)] = int32_t(h);
        }
    }
    return result;
}

// Works in passes because the resistance coefficients depend on the voltage ones: first the means
// of coefficients 0 to 3, then those of 4 and 5 derived with the new voltages, and last the
// evaluation of the points with the finished set.
void TAnalogCalibration::RecomputeCalibration()
{
    std::array<int64_t, 6> sum{}, count{};
    for (TAnalogTestPoint &p : Points) {
        if (!p.Used())
            continue;
        DeriveCoefficients(p, New);
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t c = p.v[size_t(TAnalogTestPoint::Cand + k)];
            // 0 means no candidate and values from 0xFFFF up do not fit a coefficient, so neither
            // enters the mean.
            if (c >= 1 && c <= 0xFFFE) {
                sum[size_t(k)] += c;
                ++count[size_t(k)];
            }
        }
    }
    // An integer mean: candidates 13400 and 13403 give 13401. The count check also prevents
    // division by zero.
    for (int32_t k = 0; k < 4; ++k)
        if (count[size_t(k)] > 0)
            New[size_t(k)] = uint16_t(sum[size_t(k)] / count[size_t(k)]);
    for (TAnalogTestPoint &p : Points) {
        if (!p.Used())
            continue;
        DeriveCoefficients(p, New);
        const int32_t c4 = p.v[TAnalogTestPoint::Cand + 4];
        if (c4 >= 1 && c4 <= 0xFFFE) {
            sum[4] += c4;
            ++count[4];
        }
        const int32_t c5 = p.v[TAnalogTestPoint::Cand + 5];
        if (c5 >= 1 && c5 <= 0xFFFE) {
            // Points in the middle of the low range weigh twice for the thermometer.
            const int32_t ulo = p.v[TAnalogTestPoint::RawUlo];
            // A weighted point counts twice in both sum and count. Candidates 16000 with weight 2
            // and 16300 with weight 1 give 48300 / 3 = 16100.
            const int32_t weight = (ulo > 0x3A00 && ulo < 0xA000) ? 2 : 1;
            sum[5] += int64_t(c5) * weight;
            count[5] += weight;
        }
    }
    for (int32_t k = 4; k < 6; ++k)
        if (count[size_t(k)] > 0)
            New[size_t(k)] = uint16_t(sum[size_t(k)] / count[size_t(k)]);
    // Without any usable point the device's own coefficient stays, so writing the set back does
    // not change it. Coefficients 6 and 7 are left to CoefficientWrite.
    for (int32_t k = 0; k < 6; ++k)
        if (count[size_t(k)] == 0)
            New[size_t(k)] = Device[size_t(k)];
    for (TAnalogTestPoint &p : Points) {
        // Derived once more, so that the stored candidates for the resistances belong to the final
        // set.
        DeriveCoefficients(p, New);
        const std::array<uint16_t, 3> raw{uint16_t(p.v[TAnalogTestPoint::RawUhi]),
                                          uint16_t(p.v[TAnalogTestPoint::RawUlo]),
                                          uint16_t(p.v[TAnalogTestPoint::RawUin])};
        TAnalogQuantities qn{}, qd{};
        EvaluateRaw(raw, New, UlowAtInput, qn);
        EvaluateRaw(raw, Device, UlowAtInput, qd);
        for (int32_t k = 0; k < 6; ++k) {
            p.v[size_t(TAnalogTestPoint::QNew + k)] = int32_t(qn[size_t(k)]);
            p.v[size_t(TAnalogTestPoint::QDev + k)] = int32_t(qd[size_t(k)]);
        }
    }
    EvaluateRaw(LiveRaw, New, UlowAtInput, LiveNew);
}

int32_t TAnalogCalibration::ReadCalibData(const TBytes &slave)
{
    // A short image changes nothing, so the earlier coefficients and live values stay in place.
    if (slave.size() < size_t(AnalogCal::SlaveSize))
        return -1;
    for (int32_t k = 0; k < 8; ++k)
        Device[size_t(k)] = Word(slave, AnalogCal::CoeffOffset + 2 * k);
    for (int32_t k = 0; k < 3; ++k)
        LiveRaw[size_t(k)] = Word(slave, 2 * k);
    EvaluateRaw(LiveRaw, Device, UlowAtInput, LiveDevice);
    EvaluateRaw(LiveRaw, New, UlowAtInput, LiveNew);
    return 1;
}

// Puts the point into the first free slot and returns its number from 1, the numbering
// ClearTestPoint and the subchannels use, or -1 when no slot is free.
int32_t TAnalogCalibration::AddTestPoint(int32_t kind, int32_t setupByte, const std::array<uint16_t, 4> &raw,
                                         double voltmeter, double reference)
{
    for (int32_t n = 0; n < AnalogCal::Slots; ++n) {
        TAnalogTestPoint &p = Points[size_t(n)];
        if (p.Used())
            continue;
        p.Clear();
        auto &v = p.v;
        v[TAnalogTestPoint::Kind] = kind;
        const float f = float(reference);
        // Keeps the bits of the typed value in an integer field, since RefRaw has lost its
        // fraction. EnteredValue reads them back; they must not be used as a number.
        std::memcpy(&v[TAnalogTestPoint::RefFloat], &f, sizeof f);
        const double perUnit = (kind & 0x0F) == 1   ? 4096.0
                               : (kind & 0x0F) == 2 ? 2048.0
                               : (kind & 0x0F) == 3 ? 4.0
                                                    : 0.0;
        v[TAnalogTestPoint::RefRaw] = RawOf(reference, perUnit);
        // From 4 V up this saturates at 0xFFFF, and DeriveCoefficients then takes no voltage
        // candidates from the reading.
        v[TAnalogTestPoint::VoltRaw] = (kind & 0x10) ? RawOf(voltmeter, 16384.0) : 0;
        if (kind & 0x10) {
            const float vf = float(voltmeter);
            std::memcpy(&v[TAnalogTestPoint::VoltFloat], &vf, sizeof vf);
        }
        v[TAnalogTestPoint::Setup] = setupByte & 0xFF;
        for (int32_t k = 0; k < 4; ++k)
            v[size_t(TAnalogTestPoint::RawUhi + k)] = raw[size_t(k)];
        DeriveCoefficients(p, New);
        RecomputeCalibration();
        return n + 1;
    }
    return -1;
}

// Slots count from 1 and other numbers are ignored. The coefficients still include the point until
// RecomputeCalibration runs again.
void TAnalogCalibration::ClearTestPoint(int32_t slot)
{
    if (slot >= 1 && slot <= AnalogCal::Slots)
        Points[size_t(slot - 1)].Clear();
}

int32_t TAnalogCalibration::UsedPoints() const
{
    return int32_t(std::count_if(Points.begin(), Points.end(), [](const TAnalogTestPoint &p) { return p.Used(); }));
}

// ---- Storage ----

QString TAnalogCalibration::RefText(const TAnalogTestPoint &p)
{
    // The order of these fields is the stored format. It must stay the same as the list in
    // ParseRefText, or saved points would load into the wrong fields.
    static constexpr int32_t kFields[8] = {
        TAnalogTestPoint::Kind,   TAnalogTestPoint::RefRaw, TAnalogTestPoint::VoltRaw, TAnalogTestPoint::Setup,
        TAnalogTestPoint::RawUhi, TAnalogTestPoint::RawUlo, TAnalogTestPoint::RawUin,  TAnalogTestPoint::Raw3};
    QString text = QStringLiteral("REF,");
    // Each field gets five digits, a fixed 0 and four of its own: 6144 becomes "$01800,". The
    // typed float values are not part of the text.
    for (int32_t f : kFields)
        text += QStringLiteral("$0%1,").arg(uint32_t(p.v[size_t(f)]) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
    return text;
}

bool TAnalogCalibration::ParseRefText(const QString &text, TAnalogTestPoint &p)
{
    static constexpr int32_t kFields[8] = {
        TAnalogTestPoint::Kind,   TAnalogTestPoint::RefRaw, TAnalogTestPoint::VoltRaw, TAnalogTestPoint::Setup,
        TAnalogTestPoint::RawUhi, TAnalogTestPoint::RawUlo, TAnalogTestPoint::RawUin,  TAnalogTestPoint::Raw3};
    // The project file is outside input: exactly eight fields of "$" and hex digits (a 16-bit
    // value), each ended by a comma, and nothing else.
    static const QRegularExpression kRecord(QStringLiteral("^REF,(?:\\$[0-9A-Fa-f]{1,5},){8}$"));
    p.Clear();
    if (!kRecord.match(text).hasMatch())
        return false;
    // Skips "REF,". The comma at the end leaves a ninth, empty field, which the loop does not
    // read.
    const QStringList fields = text.mid(4).split(QLatin1Char(','));
    std::array<int32_t, 8> values{};
    for (int32_t k = 0; k < 8; ++k) {
        bool ok = false;
        const uint32_t value = fields[k].mid(1).toUInt(&ok, 16);
        // Five hex digits can exceed 16 bits, so "$12345" passes the pattern but is refused here.
        if (!ok || value > 0xFFFF)
            return false;
        values[size_t(k)] = int32_t(value);
    }
    // Copied only after all eight fields have passed, so a refused text leaves the point cleared
    // and not half filled.
    for (int32_t k = 0; k < 8; ++k)
        p.v[size_t(kFields[k])] = values[size_t(k)];
    return true;
}

// Slot n is stored as subchannel -n. Deleting the subchannel of a free slot keeps a cleared point
// from coming back at the next load.
void TAnalogCalibration::SaveTestPoints(TZRF8Object &object) const
{
    for (int32_t n = 1; n <= AnalogCal::Slots; ++n) {
        const TAnalogTestPoint &p = Points[size_t(n - 1)];
        if (p.Used())
            object.SetSubChannel(-n, p.v[TAnalogTestPoint::Kind], RefText(p));
        else
            object.DeleteSubChannel(-n);
    }
}

int32_t TAnalogCalibration::LoadTestPoints(const TZRF8Object &object)
{
    int32_t refused = 0;
    for (int32_t n = 1; n <= AnalogCal::Slots; ++n) {
        TAnalogTestPoint &p = Points[size_t(n - 1)];
        p.Clear();
        const TZRF8SubChannel *s = TZRF8SubChannel::Find(object.SubChannel, -n);
        // A missing subchannel or one with another kind of text just leaves the slot free; only a
        // damaged "REF," text counts as refused.
        if (!s || !s->Popis.startsWith(QLatin1String("REF,")))
            continue;
        if (!ParseRefText(s->Popis, p))
            ++refused;
    }
    RecomputeCalibration();
    return refused;
}

// ---- Slave image ----

int64_t TAnalogCalibration::SlaveValue(const TBytes &slave, int32_t offset, int32_t size)
{
    if (slave.size() < size_t(AnalogCal::SlaveSize))
        return -1;
    // Size 0 asks for the length of the image instead of a value.
    if (size == 0)
        return int64_t(slave.size());
    if (size < 0 || size > 4 || offset < 0 || size_t(offset + size) > slave.size())
        return -1;
    uint32_t v = 0;
    for (int32_t k = size - 1; k >= 0; --k)
        v = (v << 8) | slave[size_t(offset + k)];
    // Bytes are joined low byte first. Only four-byte values are signed: FF FF gives 65535, while
    // FE FF FF FF gives -2.
    return size == 4 ? int64_t(int32_t(v)) : int64_t(v);
}

// Changes only the image in memory, lengthening a short one with zeros first; nothing is sent to
// the device here.
void TAnalogCalibration::FactoryPreset(TBytes &slave)
{
    if (slave.size() < size_t(AnalogCal::SlaveSize))
        slave.resize(size_t(AnalogCal::SlaveSize), 0);
    static constexpr uint8_t kFactory[15] = {0x37, 0xD3, 0x11, 0x10, 0x39, 0xD3, 0x01, 0xD2,
                                             0xEF, 0x42, 0x88, 0x88, 0x00, 0x01, 0x00};
    std::copy(std::begin(kFactory), std::end(kFactory), slave.begin() + AnalogCal::CoeffOffset);
    slave[80] = 1;
}

std::array<TBytes, 2> TAnalogCalibration::CoefficientWrite(const TAnalogCoeffs &newSet, const TBytes &slave)
{
    TAnalogCoeffs c = newSet;
    // C6 and C7 are not calibrated: write back what the device holds.
    if (slave.size() >= size_t(AnalogCal::SlaveSize)) {
        c[6] = Word(slave, 76);
        c[7] = Word(slave, 78);
    }
    std::array<TBytes, 2> blocks;
    for (int32_t b = 0; b < 2; ++b) {
        TBytes &cmd = blocks[size_t(b)];
        // The first byte counts those that follow: 2 of command and 8 of data. Blocks 0x60 and
        // 0x61 carry four coefficients each, low byte first, so 0x1234 goes out as 34 12.
        cmd = {10, 0xFE, uint8_t(0x60 + b)};
        for (int32_t k = 0; k < 4; ++k) {
            const uint16_t w = c[size_t(4 * b + k)];
            cmd.push_back(uint8_t(w));
            cmd.push_back(uint8_t(w >> 8));
        }
    }
    return blocks;
}

// ---- Texts ----

namespace {
// A value kept as float bits; none when not set (0), not a number or not above 0.
std::optional<double> EnteredValue(int32_t bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    if (!(f > 0) || !std::isfinite(f))
        return std::nullopt;
    return double(f);
}
} // namespace

// Prefers the value as typed. A point loaded from storage has only the raw reference, so it is
// divided by its scale, for example 6144 / 4096 = 1.5 for a voltage.
double TAnalogCalibration::ReferenceValue(const TAnalogTestPoint &p)
{
    if (const std::optional<double> e = EnteredValue(p.v[TAnalogTestPoint::RefFloat]))
        return *e;
    const int32_t kind = p.v[TAnalogTestPoint::Kind] & 0x0F;
    const double perUnit = kind == 1 ? 4096.0 : kind == 2 ? 2048.0 : 4.0;
    return p.v[TAnalogTestPoint::RefRaw] / perUnit;
}

std::optional<double> TAnalogCalibration::VoltmeterValue(const TAnalogTestPoint &p)
{
    if (!(p.v[TAnalogTestPoint::Kind] & 0x10))
        return std::nullopt;
    if (const std::optional<double> e = EnteredValue(p.v[TAnalogTestPoint::VoltFloat]))
        return e;
    const int32_t raw = p.v[TAnalogTestPoint::VoltRaw];
    // A saturated reading says only that the voltage was 4 V or near it or more, so no value is
    // given.
    if (raw <= 0 || raw >= 0xFFFF)
        return std::nullopt;
    return raw / 16384.0;
}

QString TAnalogCalibration::FormatRawValue(uint32_t raw, bool hex, bool value, bool noPrefix, double scale,
                                           const QString &over)
{
    QString text;
    if (hex)
        text = (noPrefix ? QString() : QStringLiteral("0x")) +
               QStringLiteral("%1").arg(raw & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
    if (value) {
        // 0xFFFF shows the text for over range instead of a number. Raw 6144 with scale 1/4096
        // gives "1.5", or "0x1800 (1.5)" together with hex.
        const QString v = raw >= 0xFFFF ? over : QString::number(double(raw) * scale, 'g', 5);
        text = hex ? text + QStringLiteral(" (") + v + QLatin1Char(')') : v;
    }
    return text;
}

QString TAnalogCalibration::CorrectionText(uint16_t oldC, uint16_t newC)
{
    if (oldC == 0 || newC == 0)
        return QStringLiteral("   ?   ");
    if (oldC == newC)
        return QStringLiteral("   =   ");
    // The change in hundredths of a percent: 10000 to 10123 gives 123, shown as "1,23%". The
    // largest product, 65535 * 10000, still fits 32 bits.
    const int32_t q = (int32_t(newC) - int32_t(oldC)) * 10000 / int32_t(oldC);
    const int32_t a = std::abs(q);
    return (q < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0')) + QLatin1Char('%');
}

QString TAnalogCalibration::DeviationText(double value, double reference)
{
    if (!(value > 0) || !(reference > 0))
        return {};
    // Rounded to tenths of a percent and shown without a percent sign: 5.1 against 5 gives 20,
    // shown as "2,0".
    const int64_t d = int64_t(std::nearbyint((value - reference) * 1000.0 / reference));
    const int64_t a = std::llabs(d);
    return (d < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10) + QLatin1Char(',') +
           QString::number(a % 10);
}
