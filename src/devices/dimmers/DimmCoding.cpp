/*
 * Turns raw dimmer bytes and codes into the texts and list entries a window shows, and turns
 * choices and typed values back into codes. FillRampCombos builds list items whose values carry
 * both the new ramp bits and a mask, and RampComboValue applies such a value to the old byte.
 * DimmChannelTypeWord packs object type, family and mode into one word, which DimmVoltageText
 * takes apart again to pick a voltage formula, with DimmLogCurveValue supplying the curved share.
 * The functions keep no state between calls.
 */
#include "devices/dimmers/DimmCoding.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "model/Element.h"
#include "model/Object.h"

#include <array>
#include <cmath>

namespace {

// The index is the ramp code itself, so the order is part of the coding: code 3 is "2 s".
// Localised swaps the decimal comma for the user's separator.
const std::array<const char *, 16> kRampTexts = {"<0,5 s", "0,5 s", "1 s",  "2 s",  "5 s",  "10 s", "15 s", "30 s",
                                                 "45 s",   "1:00",  "1:30", "1:55", "2:20", "2:55", "4:05", "5:00"};
// Holds codes 1-15 only, so the index is one less than the code; code 0 and the pseudo-code 16 get
// their texts in FadeCodeText.
const std::array<const char *, 15> kFadeTexts = {"700 ms", "1 s",  "1,4 s",  "2 s",  "2,8 s",  "4 s",  "5,7 s", "8 s",
                                                 "11,3 s", "16 s", "22,6 s", "32 s", "45,3 s", "64 s", "90,5 s"};

// Output share in 1/800 of levels 0-199.
const std::array<uint16_t, 200> kLogCurve = [] {
    // Level 0 keeps the zero from this initialisation, since the first run starts at level 1. The
    // runs fill levels 1-71.
    std::array<uint16_t, 200> t{};
    const struct {
        int from, to;
        uint16_t v;
    } runs[] = {{1, 17, 1},  {18, 32, 2}, {33, 42, 3}, {43, 49, 4}, {50, 55, 5},
                {56, 60, 6}, {61, 64, 7}, {65, 67, 8}, {68, 71, 9}};
    for (const auto &r : runs)
        for (int i = r.from; i <= r.to; ++i)
            t[size_t(i)] = r.v;
    const uint16_t upper[128] = {
        10,  10,  10,  11,  11,  12,  12,  12,  13,  13,  14,  14,  15,  15,  16,  16,  17,  18,  18,  19,  19,  20,
        21,  22,  22,  23,  24,  25,  26,  27,  27,  28,  29,  30,  32,  33,  34,  35,  36,  37,  39,  40,  42,  43,
        44,  46,  48,  49,  51,  53,  55,  57,  59,  61,  63,  65,  67,  70,  72,  75,  77,  80,  83,  86,  88,  92,
        95,  98,  102, 105, 109, 113, 117, 121, 125, 129, 134, 138, 143, 148, 153, 159, 164, 170, 176, 182, 189, 195,
        202, 209, 216, 224, 232, 240, 248, 257, 266, 275, 285, 295, 305, 316, 327, 339, 350, 363, 375, 388, 402, 416,
        431, 446, 461, 478, 494, 512, 529, 548, 567, 587, 608, 629, 651, 674, 697, 722, 747, 773};
    // The 128 entries cover levels 72-199. A change in their number has to go with a change of
    // this offset and of the last run above.
    for (int i = 0; i < 128; ++i)
        t[size_t(72 + i)] = upper[i];
    return t;
}();

QString Localised(const char *text)
{
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char(','), DecimalSeparator());
    return s;
}

// A voltage with one decimal and its unit.
QString Volts(double v) { return FloatToFixed(v, 4, 1) + QStringLiteral(" V"); }

} // namespace

// A code outside 0-15 gives an empty text instead of a read past the table.
QString RampCodeText(int32_t code) { return code >= 0 && code < 16 ? Localised(kRampTexts[size_t(code)]) : QString(); }

QString FadeCodeText(int32_t code)
{
    if (code == 0)
        return QStringLiteral("-");
    if (code == DimmRamp::FadeRamps)
        return QStringLiteral("_/~~\\_");
    return code > 0 && code < 16 ? Localised(kFadeTexts[size_t(code - 1)]) : QString();
}

TRampCombos FillRampCombos(int32_t ramp, uint32_t flags, bool developer)
{
    using namespace DimmRamp;
    TRampCombos r;
    const bool fade = (flags & ShowFade) != 0;
    // With the fade list shown, a byte below 16 means a fade code, so a rise code of 0 could not
    // be told from one; the ramp lists then end at 2, or at 1 for a developer. Otherwise OfferZero
    // decides between 0 and 1.
    const int32_t lowest = fade ? (developer ? 1 : 2) : ((flags & OfferZero) ? 0 : 1);
    for (int32_t code = 15; code >= lowest; --code) {
        // The value holds the code in the place of its nibble and, above that, a mask of the
        // nibble to keep: code 7 gives 0xF70 for rise and 0xF007 for decay. RampComboValue relies
        // on this form.
        r.Rise.Items.push_back({RampCodeText(code), RiseItem + code * 16});
        r.Decay.Items.push_back({RampCodeText(code), DecayItem + code});
    }
    if (flags & OfferRamps)
        r.Fade.Items.push_back({FadeCodeText(FadeRamps), FadeRamps});
    for (int32_t code = 15; code >= 1; --code)
        r.Fade.Items.push_back({FadeCodeText(code), code});
    if (flags & OfferZero)
        r.Fade.Items.push_back({FadeCodeText(0), 0});

    r.Fade.Visible = fade;
    // A byte from 16 up has a rise code in its high nibble and selects the ramps entry; 0x05
    // selects fade code 5, 0x33 the entry 16.
    if (fade)
        r.Fade.Select = ramp < 16 ? ramp : FadeRamps;
    // While the byte holds a fade code it has no rise and decay codes to show, so both ramp lists
    // are hidden.
    const bool fadeInUse = fade && ramp < 16;
    r.Rise.Visible = r.Decay.Visible = (flags & OfferRamps) && !fadeInUse;
    if (r.Rise.Visible) {
        // Rebuilds item values in the form used for the entries above: 0x73 selects 0xF70 and
        // 0xF003.
        r.Rise.Select = (ramp & 0xF0) | RiseItem;
        r.Decay.Select = (ramp & 0x0F) | DecayItem;
    }
    r.SetEnabled = (flags & ApplyEnabled) != 0;
    const bool on = (flags & Enabled) != 0;
    r.Rise.Enabled = r.Rise.Visible && on;
    r.Decay.Enabled = r.Decay.Visible && on;
    r.Fade.Enabled = r.Fade.Visible && on;
    return r;
}

int32_t RampComboValue(int32_t oldRamp, int32_t itemValue)
{
    if (itemValue < 0)
        return -1;
    if (itemValue == DimmRamp::FadeRamps)
        return DimmRamp::DefaultRamps;
    // Shifting the item right by 8 yields the mask of old bits to keep. With an old byte of 0x35,
    // rise item 0xF70 keeps 0x05 and gives 0x75, decay item 0xF002 keeps 0x30 and gives 0x32, and
    // fade item 5 has mask 0 and gives 0x05.
    return ((oldRamp & (itemValue >> 8)) | itemValue) & 0xFF;
}

uint32_t DimmChannelTypeWord(const TZRF8Object *obj, uint32_t lowBits)
{
    if (!obj)
        return lowBits;
    // An object without a parent gets family 0, for which DimmVoltageText adds no voltage. A
    // configuration shorter than three bytes gives mode 0, which means the straight line and the
    // lower range.
    const uint32_t family = obj->Parent ? (uint32_t(obj->Parent->GetFC(0xFF0000)) >> 16) & 0xFF : 0;
    const uint32_t mode = obj->MemConfig.size() > 2 ? obj->MemConfig[2] : 0;
    return (uint32_t(obj->ObjType & 0xFF) << 24) | (family << 16) | (mode << 8) | (lowBits & 0xFF);
}

int32_t DimmLogCurveValue(int32_t level, int32_t full)
{
    if (level <= 0)
        return 0;
    if (level >= 200)
        return full;
    const int32_t t = kLogCurve[size_t(level)];
    // Adding 799 rounds the division up, so with a positive `full` a level above 0 does not fall
    // to 0. Level 100 has 26 in the table; scaled to 200 that is (5200 + 799) / 800 = 7.
    return full == 800 ? t : (full * t + 799) / 800;
}

QString DimmVoltageText(int32_t level, uint32_t typeWord)
{
    QString text;
    const uint32_t objType = typeWord >> 24;
    if (typeWord & 1)
        text = objType == 4 ? ColorTempToStr(uint8_t(level), uint8_t(typeWord >> 8)) : LevelToStr(level);
    if (!(typeWord & 2))
        return text;
    if (!text.isEmpty())
        text += QStringLiteral("  ");
    if (typeWord & 8)
        text += QStringLiteral(">>   ");
    if (objType != 3)
        return text;
    const uint32_t family = (typeWord >> 16) & 0xFF;
    const bool logCurve = (typeWord & 0x8000) != 0;
    const bool highRange = (typeWord & 0x4000) != 0;
    const double f = level * 0.005;
    const double c = DimmLogCurveValue(level, 800) / 800.0;
    const double share = logCurve ? c : f;
    // Only levels 2-199 are calculated and marked with a tilde; the ends have fixed texts. In the
    // lower range level 100 gives 0.5 x 9.0 + 1.0 = 5.5 V on the straight line, but 26 / 800 x 9.0
    // + 1.0, about 1.3 V, on the logarithmic curve.
    if (family == 0x3F) {
        if (level <= 0)
            return text + Localised("<0,5 V");
        if (level == 1)
            return text + Volts(1.0);
        if (level >= 200)
            return text + Volts(highRange ? 10.5 : 10.0);
        return text + QLatin1Char('~') + Volts(share * (highRange ? 9.5 : 9.0) + 1.0);
    }
    // This family has no fixed end texts. The range bit picks 1-10 V instead of 0-10 V, so level
    // 100 on the straight line reads 5.5 V or 5.0 V.
    if (family == 0x25)
        return text + QLatin1Char('~') + Volts(highRange ? share * 9.0 + 1.0 : share * 10.0);
    return text;
}

QString DimmDaliStatusPath(int32_t code)
{
    // Only the low nibble counts. Codes 7 and 12-15 have no case of their own and get the general
    // fault text.
    switch (code & 0x0F) {
    case 0:
        return QStringLiteral("Dimm/State/StatusOK");
    case 1:
        return QStringLiteral("Dimm/State/StatusRun");
    case 2:
        return QStringLiteral("Dimm/State/StatusErrD22");
    case 3:
        return QStringLiteral("Dimm/State/StatusErrD23");
    case 6:
        return QStringLiteral("Dimm/State/StatusErrD2Locked");
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
    case 11:
        return QStringLiteral("Dimm/State/StatusErrD2Driver");
    default:
        return QStringLiteral("Dimm/State/StatusErr");
    }
}

QString DimmPowerStatusText(const pugi::xml_document *doc, const TBytes &state, const TZRF8Element *element, bool timer)
{
    auto l = [doc](const char *p) { return LngText(doc, QLatin1String(p)); };
    // Bytes missing from a short state read as 0, so an empty state ends in the default case as OK
    // without a timer.
    auto at = [&state](size_t i) { return i < state.size() ? state[i] : uint8_t(0); };
    switch (at(0) & 3) {
    case 1:
        return l("Dimm/State/StatusRun");
    case 2:
        return l("Dimm/State/StatusErrD32");
    case 3: {
        QString t = l("Dimm/State/StatusErr");
        if (element && element->MemConfig.Usable() >= 32) {
            const TBytes &m = element->MemConfig.Mem;
            const uint32_t w = uint32_t(m[10]) | uint32_t(m[11]) << 8;
            t += QStringLiteral(" (%1").arg(w, 4, 16, QLatin1Char('0')).toUpper();
            // Each added text needs bit 15 together with a bit of its own, and both texts can
            // follow one word: 0x8012 adds the two of them.
            if ((w & 0x8010) == 0x8010)
                t += QLatin1Char(',') + l("Dimm/State/StatusErrD334");
            if ((w & 0x8002) == 0x8002 || (w & 0x8001) == 0x8001)
                t += QLatin1Char(',') + l("Dimm/State/StatusErrD32");
            t += QLatin1Char(')');
        }
        return t;
    }
    default: {
        QString t = l("Dimm/State/StatusOK");
        const uint32_t left = uint32_t(at(2)) << 16 | uint32_t(at(3)) << 8 | at(4);
        // Whole seconds plus one, so a running timer never shows 0: 5 tenths show 1 s and 25
        // tenths show 3 s.
        if (timer && left > 0)
            t += QStringLiteral(" (Timer: %1 s)").arg(left / 10 + 1);
        return t;
    }
    }
}

std::vector<std::pair<QString, int32_t>> DimmPwmChangeItems(const pugi::xml_document *doc)
{
    // The title carries code 37 like the 30 s entry, so a search by code from the front meets the
    // title first. 37 units of 800 ms are 29.6 s, and 158 is 128 + 30 minutes.
    return {{LngText(doc, QStringLiteral("Dimm/Config/PWMChange")), 37},
            {QStringLiteral("800 ms"), 1},
            {QStringLiteral("10 s"), 13},
            {QStringLiteral("20 s"), 25},
            {QStringLiteral("30 s"), 37},
            {QStringLiteral("1 min"), 129},
            {QStringLiteral("2 min"), 130},
            {QStringLiteral("3 min"), 131},
            {QStringLiteral("5 min"), 133},
            {QStringLiteral("10 min"), 138},
            {QStringLiteral("15 min"), 143},
            {QStringLiteral("30 min"), 158},
            {QStringLiteral("45 min"), 173},
            {QStringLiteral("60 min"), 188},
            {QStringLiteral("120 min"), 248}};
}

QString DimmPwmChangeSuffix(int32_t code)
{
    // Seconds are rounded to the nearest whole number: code 13 is 10.4 s and shows 10.
    if (code >= 1 && code <= 127)
        return QStringLiteral(" (%1 s)").arg(int32_t(std::lround(code * 800 / 1000.0)));
    if (code >= 128 && code <= 255)
        return QStringLiteral(" (%1 min)").arg(code - 128);
    return QString();
}

bool DimmTypedLevel(const QString &text, int32_t &level, const QString &field, QString *note)
{
    double percent = 0;
    if (!TextToFloat(text, percent))
        return false;
    int32_t n = 0;
    // Counts up in half percents until the level is no longer below the typed value: 33.3 stops at
    // 67, which is 33.5 %. The small tolerance keeps 50 with a tiny conversion error at level 100
    // instead of 101. A negative value stops at 0, one above 100 at 200.
    while (n < 200 && n * 0.5 < percent - 1e-9)
        ++n;
    level = n;
    if (note)
        *note = TypedRangeNote(field, text, percent, 0, 100, FloatToFixed(n * 0.5, 15, 1));
    return true;
}
