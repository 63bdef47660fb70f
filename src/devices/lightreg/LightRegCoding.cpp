/*
 * Turns the device data of light regulators into numbers, texts and list items, keeping no state
 * between calls. Device code and firmware select a feature word by fixed bit rules; the level
 * lists and wanted-value texts take that word to decide which codes count as references. Time
 * texts and time lists share one table of 128 durations, and list items get their texts from the
 * function that decodes single values, so both agree. A finished list can then be moved to another
 * time slot without making its texts again.
 */
#include "devices/lightreg/LightRegCoding.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const char *, 32> kFeatureNames = {
    "PIREN0",   "EN1",    "EN2",  "PIRTM",    "TRIM",    "T1T3",   "PON",   "TC",    "PIR1",  "RL",    "BM39",
    "LCORRNEW", "LIGHT2", "LCS",  "LCORROLD", "CORRSUN", "PGM",    nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,    nullptr,  "1xQW", nullptr,    "4xQW",    "DALIAC", "R1",    "R2",    "R29",   nullptr};

// T[0..127] in tenths of a second, so that code 0 (half a second) stays exact.
constexpr std::array<int32_t, 128> kTimeTenths = [] {
    std::array<int32_t, 128> t{};
    t[0] = 5;
    // Fills codes from..to with seconds, stored times ten. The runs must cover 1-127 without a gap
    // and keep rising, because RegliSecondsToCode takes the first code that is long enough. Code
    // 21 is 15 + 9 * 5 = 60 s and code 118 is 2880 + 6 * 120 = 3600 s; the fixed texts in
    // RegliTimeCodeText depend on both.
    auto run = [&t](int32_t from, int32_t to, int32_t first, int32_t step) {
        for (int32_t c = from; c <= to; ++c)
            t[c] = (first + (c - from) * step) * 10;
    };
    run(1, 10, 1, 1);
    run(11, 11, 12, 0);
    run(12, 33, 15, 5);
    run(34, 39, 130, 10);
    run(40, 63, 195, 15);
    run(64, 85, 570, 30);
    run(86, 111, 1260, 60);
    run(112, 118, 2880, 120);
    run(119, 127, 3900, 300);
    return t;
}();

QString timeText(double seconds, bool suffix) { return SecondsToTimeStr(0, suffix, seconds); }

bool oneOf(int32_t v, std::initializer_list<int32_t> values)
{
    for (int32_t x : values)
        if (v == x)
            return true;
    return false;
}

} // namespace

// From version 265 on, bit 14 gives way to bit 11; from 296 on, bit 30 is added, which opens the
// level lists to references.
uint32_t LightRegFeatureBase(int32_t fwVer)
{
    if (fwVer < 265)
        return 0x24005061;
    if (fwVer < 296)
        return 0x24001861;
    return 0x64001861;
}

uint32_t LightRegFeaturesOf(int32_t id, int32_t fwVer, int32_t fwVar, int32_t fw2Ver)
{
    const uint32_t B = LightRegFeatureBase(fwVer);
    const uint32_t S = B | 0x1B099;
    // Bit 13 is withheld below firmware 16. The two rules after this one decide on bit 15:
    // ruleC101 takes it from variant 101 above firmware 306, ruleC103 leaves it to variant 103
    // alone.
    auto ruleL = [fwVer](uint32_t w) { return fwVer < 16 ? w & ~0x2000u : w; };
    auto ruleC101 = [fwVer, fwVar](uint32_t w) { return (fwVer > 306 && fwVar == 101) ? w & ~0x8000u : w; };
    auto ruleC103 = [fwVar](uint32_t w) { return fwVar != 103 ? w & ~0x8000u : w; };
    // Drops anything above 24 bits, so family is one byte and hi12 three hex digits: 0x9E1234
    // gives family 0x9E and hi12 0x9E1.
    id &= 0xFFFFFF;
    const int32_t family = id >> 16;
    const int32_t hi12 = id >> 12;
    if (family == 0x07) {
        // In this family the middle byte of the ID picks the device kind, with the same words that
        // the later families get by their top byte.
        switch ((id >> 8) & 0xFF) {
        case 0x00:
            return ruleL(S | 0x2);
        case 0x01:
        case 0x06:
            return ruleL(B | 0x3000) & ~0xFFu;
        case 0x02:
        case 0x04:
            return ruleC101(ruleL(S));
        case 0x03:
        case 0x05:
            return ruleL(B | 0x3007) | 0x20000;
        case 0x07:
            return B | 0x3007 | 0x8000000 | 0x20000;
        default:
            return 0;
        }
    }
    switch (family) {
    case 0x9D:
        // Clearing bits 7-0 after the base word is applied also removes bit 0, the PIR-regulator
        // coupling.
        return ruleL(B | 0x3000) & ~0xFFu;
    case 0x98:
    case 0x99:
    case 0x9A:
    case 0xD8:
    case 0xDA:
        return ruleC101(ruleL(S));
    case 0x9B:
    case 0x9C:
        return ruleL(B | 0x3007) | 0x20000;
    case 0x9E:
    case 0x9F: {
        uint32_t w = B | 0x3007 | 0x8000000 | 0x20000;
        // The two-regulator variants refer to one regulator only.
        if (oneOf(hi12 & 0xFFF, {0x9E1, 0x9E3, 0x9E5, 0x9E7, 0x9F1, 0x9F3, 0x9F5, 0x9F7}))
            w = (w & ~LightReg::FeatFourQW) | LightReg::FeatOneQW;
        return w;
    }
    case 0x92:
        return ruleC101(S | 0x8000000);
    case 0x93:
        return ruleC103(S | 0x8000000);
    case 0x94:
    case 0x95:
        // These words are complete in themselves and ignore the base word, so fwVer has no effect
        // on them. Sensor-module version 1072 adds bit 3. Bit 30 is absent, so their level lists
        // hold plain levels only.
        return fw2Ver >= 1072 ? 0x110101F9 : 0x110101F1;
    case 0x96:
        return 0x110101FB;
    case 0x97:
        return 0x11010171;
    case 0xD4:
        return ruleC103((S & ~LightReg::FeatFourQW) | 0x2000000);
    case 0xDB:
        return (hi12 & 0xF) <= 7 ? 0x23867 : 0;
    case 0x1C:
        return oneOf(hi12, {0x1C0, 0x1C4, 0x1C8, 0x1CC}) ? 0x21E57 : 0;
    default:
        return 0;
    }
}

uint32_t LightRegFeatures(TZRF8Element *element, uint32_t mask)
{
    if (!element)
        return 0;
    // Called before the version fields are read, so that the rules work with the values it leaves
    // in the element.
    element->GetFWParams(false);
    return LightRegFeaturesOf(element->GetFC(0xFFFFFF), element->FWVer, element->FWVar, element->FW2Ver) & mask;
}

QString LightRegFeatureNames(uint32_t word)
{
    QString text;
    for (int32_t bit = 0; bit < 32; ++bit) {
        if (!(word & (1u << bit)))
            continue;
        const char *name = kFeatureNames[size_t(bit)];
        // A bit without a name still shows up, for example 0x2000000 as "[25]".
        text += QLatin1Char('[') + (name ? QString::fromLatin1(name) : QString::number(bit)) + QLatin1Char(']');
    }
    return text;
}

// Bit 7 is dropped, which keeps the index inside the table. An extended code therefore yields its
// unmultiplied time, and the callers apply the factor of ten.
double RegliTimeSeconds(int32_t code) { return kTimeTenths[size_t(code & 0x7F)] / 10.0; }

int32_t RegliSecondsToCode(double seconds, int32_t minCode)
{
    // Rounds up: 62 s gives code 22 (65 s), as code 21 is only 60 s. A minCode above 127 skips the
    // loop and also ends in 127.
    for (int32_t c = std::max(0, minCode); c < 128; ++c)
        if (RegliTimeSeconds(c) >= seconds)
            return c;
    return 127;
}

QString RegliTimeCodeText(int32_t v, uint16_t f, bool x)
{
    const QString slot = QStringLiteral("Regli/Control/SetXXXTime");
    // The low two flag bits win over everything else: the value is then a bare choice 0-3 and
    // holds no time code.
    if (f & 3)
        return LngText(slot + QString::number(v & 3));
    if (f & 0xFF00) {
        // Only the list's own slot counts. With flags 0x370, value 0x115 leaves 0x100 and reads as
        // choice 1, while 0x315 leaves 0x300, matches none of the patterns and goes on to its
        // time, code 21.
        const int32_t m = v & f & 0xFF00;
        if (m == 0)
            return LngText(slot + QLatin1Char('0'));
        if (oneOf(m, {0x100, 0x400, 0x1000, 0x4000, 0x5500}))
            return LngText(slot + QLatin1Char('1'));
        if (oneOf(m, {0x200, 0x800, 0x2000, 0x8000, 0xAA00}))
            return LngText(slot + QLatin1Char('2'));
    }
    int32_t d = v & 0xFF;
    int32_t c = f & 0xFF;
    // Without extended codes bit 7 of the value means nothing, so 255 is read as 127; flag bits 5
    // and 6 are dropped with it.
    if (!(x && (f & 0x20))) {
        d &= 0x7F;
        c &= 0x9F;
    }
    switch (d) {
    case 0:
        return QStringLiteral("- s");
    case 21:
        return QStringLiteral("1 min");
    case 118:
        return QStringLiteral("1 h");
    case 127:
        // In an extended list 127 is an ordinary time of 6300 s. In a short list with flag bit 7
        // it is the open end, shown as more than code 126.
        if (x && (c & 0x20))
            return timeText(RegliTimeSeconds(127), true);
        if (c & 0x80)
            return QStringLiteral("> ") + timeText(RegliTimeSeconds(126), false);
        return timeText(RegliTimeSeconds(127), true);
    case 255:
        if (c & 0x80)
            return QStringLiteral("> ") + timeText(RegliTimeSeconds(126) * 10, false);
        return LngText(QStringLiteral("Regli/Config/TimePermanently"));
    default:
        if (d >= 128)
            return timeText(RegliTimeSeconds(d - 128) * 10, true);
        return timeText(RegliTimeSeconds(d), true);
    }
}

TRegliItems RegliTimeItems(uint16_t f, bool x)
{
    TRegliItems items;
    if (!x)
        f &= 0xFF9F;
    // The mode bits go into each value with a time, so 0x300 + 21 means "new time, code 21".
    const int32_t m = f & 0xFF03;
    auto add = [&](int32_t from, int32_t to) {
        for (int32_t code = from; code >= to; --code)
            items.emplace_back(RegliTimeCodeText(m + code, f, x), m + code);
    };
    if (f & 0x40)
        add(255, 255);
    // Starts the extended range at 195, ten times code 67 or 6600 s, the first one above the 6300
    // s of code 127.
    if (f & 0x20)
        add(254, 195);
    if (f & 0x10)
        add(127, 10);
    if (f & 0x08)
        add(9, 1);
    if (f & 0x04)
        add(0, 0);
    if (m > 0) {
        // These three stay last and in this order: device time, reset, no change.
        // TTrVz2CmdModel::StepTime finds them by their distance from the end.
        for (int32_t v : {0xAA02 & m, 0x5501 & m, 0})
            items.emplace_back(RegliTimeCodeText(v, f, x), v);
    }
    return items;
}

TRegliItems CopyRegliTimeItems(const TRegliItems &source, int32_t a)
{
    TRegliItems items = source;
    if (!(a & 0xFF00))
        return items;
    // The low byte and the text stay; the mode moves to the slot set in a. For a = 0xC000, 0x315
    // becomes 0xC015, 0x200 becomes 0x8000 and 0x100 becomes 0x4000.
    for (auto &item : items) {
        const int32_t v = item.second;
        const int32_t hi = (v >> 8) & 0xFF;
        if (hi == 0)
            item.second = v & 0xFF;
        else if (oneOf(hi, {0x01, 0x04, 0x10, 0x40, 0x55}))
            item.second = (v & 0xFF) | (a & 0x5500);
        else if (oneOf(hi, {0x02, 0x08, 0x20, 0x80, 0xAA}))
            item.second = (v & 0xFF) | (a & 0xAA00);
        else if (oneOf(hi, {0x03, 0x0C, 0x30, 0xC0, 0xFF}))
            item.second = (v & 0xFF) | (a & 0xFF00);
    }
    return items;
}

QString RegliCurveText(int32_t curve)
{
    QString text =
        LngText((curve & 1) ? QStringLiteral("Regli/Config/Curve1L") : QStringLiteral("Regli/Config/Curve1N"));
    // The 1 in the language text is the place of the regulator number: curve 5 is odd, so the low
    // text is used, and (5 >> 1) + 1 puts a 3 there.
    return text.replace(QLatin1Char('1'), QString::number((curve >> 1) + 1));
}

QString RegliLevelCodeText(int32_t code, bool references)
{
    if (references) {
        // Bits 2-1 give the regulator and bit 0 the output: 213 reads as "[3] " with the second
        // output. Codes 224-231 belong to no range and fall through to the plain level text.
        const int32_t k = (code >> 1) & 3;
        if (code >= 208 && code <= 215)
            return QLatin1Char('[') + QString::number(k + 1) + QStringLiteral("] ") +
                   LngText((code & 1) ? QStringLiteral("Regli/State/Out2") : QStringLiteral("Regli/State/Out1"));
        if (code >= 216 && code <= 223)
            return RegliCurveText(code - 216);
        if (code >= 232 && code <= 239)
            return RegliCurveText(code - 232) + QStringLiteral("ext");
    }
    return LevelToStr(code);
}

TRegliItems RegliLevelItems(int32_t flags, uint32_t w)
{
    TRegliItems items;
    auto add = [&items](int32_t code, bool refs) { items.emplace_back(RegliLevelCodeText(code, refs), code); };
    if (w & LightReg::FeatLevelRefs) {
        // With neither regulator bit set n is 0, so the reference loops add nothing even though
        // bit 30 is set.
        const int32_t n = (w & LightReg::FeatFourQW) ? 4 : ((w & LightReg::FeatOneQW) ? 1 : 0);
        if (flags & 8) {
            for (int32_t k = n - 1; k >= 0; --k) {
                add(232 + 2 * k, true);
                add(233 + 2 * k, true);
            }
            for (int32_t k = n - 1; k >= 0; --k) {
                add(216 + 2 * k, true);
                add(217 + 2 * k, true);
            }
        }
        if (flags & 4) {
            for (int32_t k = n - 1; k >= 0; --k) {
                add(209 + 2 * k, true);
                add(208 + 2 * k, true);
            }
        }
    }
    if (flags & 2)
        for (int32_t level = 200; level >= 0; --level)
            add(level, false);
    return items;
}

QString RegliWantedValueText(uint8_t b3, int32_t which, int32_t v, uint32_t featureWord)
{
    // Kinds: 0 light value, 1 curve, 2 level code, 3 plain number. With b3 = 0x90 the low value is
    // a curve (bits 5-4 are 01) and the normal value a level (bits 7-6 are 10).
    int32_t kind = 0;
    switch (which & 3) {
    case 0:
        return QStringLiteral("-");
    case 1:
        kind = (b3 >> 4) & 3;
        break;
    case 2:
        kind = (b3 >> 6) & 3;
        break;
    default:
        kind = 2;
        break;
    }
    switch (kind) {
    case 0:
        return Float8ToStr(uint8_t(v)) + QStringLiteral(" lx");
    case 1:
        // Here v is the curve number 0-7 itself, not the level code 216-223 that names the same
        // curve.
        return RegliCurveText(v);
    case 2:
        return RegliLevelCodeText(v, (featureWord & LightReg::FeatLevelRefs) != 0);
    default:
        return QString::number(v);
    }
}
