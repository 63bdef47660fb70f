/*
 * Holds editable copies of the configurations of three objects, the PIR, the light sensor and the
 * regulator, and converts them to page values and back. The constructor loads the copies, and the
 * page methods only read them. The click, step and edit methods change a copy and set its change
 * flag, which Apply uses to decide which objects to write. A copy keeps the configuration length
 * in its first element, so configuration byte n sits at element n + 1. Typed values outside a
 * field's range are limited and reported through TypedNote.
 */
#include "devices/lightreg/TrVzSetupModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/LinkWindow.h"
#include "devices/lightreg/LightRegCoding.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QLocale>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <tuple>

namespace TrVzSetup {

// Takes the first code whose level is not below the wanted one, so a level between two codes goes
// to the upper one. This relies on levels rising with the code. A level above the last code's
// gives maxCode.
int32_t LuxToCode(double lux, int32_t maxCode)
{
    for (int32_t c = 0; c <= maxCode; ++c)
        if (Float8ToDouble(uint8_t(c)) >= lux)
            return c;
    return maxCode;
}

// Bit 7 is masked off because some time bytes use it for something else, such as the LowLeave
// choice in regulator bytes 9 and 11.
QString TimeCodeText(int32_t code, int32_t decimals)
{
    return SecondsToTimeStr(decimals, false, RegliTimeSeconds(code & 0x7F));
}

QString HalfPercentText(int32_t halfPercent) { return QLocale().toString(halfPercent / 2.0, 'f', 1); }

// Returns half-percent steps from 0 to 200, or -1 for text that is no number, which callers must
// tell apart from a real 0. 12.5 gives 25, while 0.25 doubles to 0.5 and becomes 0.
int32_t PercentTextToHalf(const QString &text)
{
    double v = 0;
    if (!TextToFloat(text, v))
        return -1;
    if (v < 0)
        return 0;
    if (v > 100)
        return 200;
    // The current rounding mode is to the nearest, a half to the even neighbour.
    return int32_t(std::nearbyint(v * 2));
}

} // namespace TrVzSetup

using namespace TrVzSetup;

namespace {
// Lengths above these only add a message on loading; they do not limit what is copied.
constexpr int32_t kPirMaxLen = 8, kLightMaxLen = 5, kRegliMaxLen = 14;

void SetBit(TTrVzSetupModel::TShadow &s, int32_t cfgByte, int32_t mask, bool on)
{
    // The extra 1 skips the length element, so configuration byte 2 is element 3.
    uint8_t &b = s[size_t(cfgByte + 1)];
    b = uint8_t(on ? (b | mask) : (b & ~mask));
}

bool Bit(const TTrVzSetupModel::TShadow &s, int32_t cfgByte, int32_t mask)
{
    return (s[size_t(cfgByte + 1)] & mask) != 0;
}

// Serves all three copies, because configuration byte 1 has the same transmit bits in each.
TTrVzSetupModel::TTxBoxes TxBoxesOf(const TTrVzSetupModel::TShadow &s)
{
    TTrVzSetupModel::TTxBoxes t;
    t.Tx = Bit(s, 1, 0x10);
    t.Repeat = Bit(s, 1, 0x04);
    t.Ack = Bit(s, 1, 0x08);
    t.TxEnabled = Bit(s, 1, 0x80);
    // Both 0x80 and 0x10 must be set: repeat and acknowledgement are open only when transmitting
    // is possible and switched on.
    t.RepeatAckEnabled = (TTrVzSetupModel::Cfg(s, 1) & 0x90) == 0x90;
    return t;
}

// Leaves bit 0x80 alone, as it tells whether transmitting can be chosen at all and is no choice
// itself.
void SetTx(TTrVzSetupModel::TShadow &s, bool tx, bool repeat, bool ack)
{
    SetBit(s, 1, 0x10, tx);
    SetBit(s, 1, 0x04, repeat);
    SetBit(s, 1, 0x08, ack);
}

// An empty result means the text is no number, so the caller can keep the stored code. The PIR
// page passes 255 as the limit, the regulator 248.
std::optional<int32_t> LightTextToCode(const QString &text, int32_t maxCode)
{
    double lux = 0;
    if (!TextToFloat(text, lux))
        return std::nullopt;
    return LuxToCode(lux, maxCode);
}

std::optional<int32_t> TimeTextToCode(const QString &text)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return std::nullopt;
    return RegliSecondsToCode(*s, 0);
}

QString LuxText(int32_t code) { return Float8ToStr(uint8_t(code)); }

// What is told of a typed number the field held to min..max (empty when it was inside).
QString RangeNote(const QString &field, const QString &typed, double min, double max, const QString &set)
{
    // The typed text is parsed again because the code that was set no longer shows how far outside
    // the range the input was.
    double v = 0;
    return TextToFloat(typed, v) ? TypedRangeNote(field, typed, v, min, max, set) : QString();
}

// The same for a typed time against the longest time code.
QString TimeNote(const QString &field, const QString &typed, const QString &set)
{
    const std::optional<double> s = EditTimeToSeconds(typed);
    return s ? TypedRangeNote(field, typed, *s, 0, RegliTimeSeconds(127), set) : QString();
}
} // namespace

TTrVzSetupModel::TTrVzSetupModel(TZRF8Element *Prvek, bool Online) : prvek_(Prvek), online_(Online)
{
    if (!prvek_)
        return;
    UpdateVerzeSlave();
    const TZRF8Mem &base = prvek_->MemBase;
    if (base.Usable() >= 16 && prvek_->MemConfig.Usable() >= 31)
        VerzeMaster = (base.Mem[14] << 8) | base.Mem[15];
    DeviceName = prvek_->Nazev(-1, false);
    Base.Load(prvek_);
    // The order has to match the object indexes 0, 1 and 2, since the loop passes its counter to
    // Obj.
    struct Load {
        TShadow *shadow;
        int32_t maxLen;
        const char *message; // language path
    } const loads[] = {
        {&NastaveniPIR, kPirMaxLen, "TrVzLoad/BadPir"},
        {&NastaveniLight, kLightMaxLen, "TrVzLoad/BadLight"},
        {&NastaveniRegLi, kRegliMaxLen, "TrVzLoad/BadRegli"},
    };
    for (int32_t i = 0; i < 3; ++i) {
        const Load &l = loads[i];
        // An object that is not there leaves a zeroed copy, so the pages can still read it.
        l.shadow->fill(0);
        const TZRF8Object *o = Obj(i);
        if (!o)
            continue;
        // The length is capped at 255 to fit into one byte.
        const TBytes &cfg = o->MemConfig;
        (*l.shadow)[0] = uint8_t(std::min<size_t>(cfg.size(), 255));
        std::copy_n(cfg.begin(), std::min<size_t>(cfg.size(), ShadowLen - 1), l.shadow->begin() + 1);
        // Too long a configuration is reported but still loaded as far as the copy reaches.
        if (int32_t(cfg.size()) > l.maxLen)
            messages_ << LngText(QString::fromLatin1(l.message));
    }
    // Cleared last, so that only changes made after loading make Apply write the common settings.
    Base.Changed = false;
}

QString TTrVzSetupModel::Text(const char *key) const
{
    return LngText(prvek_ ? prvek_->lngSoubor : nullptr, QLatin1String(key));
}

TZRF8Object *TTrVzSetupModel::Obj(int32_t index) const
{
    if (!prvek_)
        return nullptr;
    TZRF8Object *o = prvek_->ObjectOfIndex(index);
    // An object whose own index differs from the requested one is treated as absent.
    return o && o->Index == index ? o : nullptr;
}

bool TTrVzSetupModel::Family97() const { return prvek_ && prvek_->GetFC(0xFF8000) == 0x970000; }

void TTrVzSetupModel::UpdateVerzeSlave()
{
    // With -1 the version tests on the pages fail: the power-on choice is disabled, the period is
    // hidden and the hysteresis is shown in percent.
    VerzeSlave = -1;
    if (prvek_ && prvek_->MemBase.Usable() >= 16 && prvek_->MemConfig.Usable() >= 31)
        VerzeSlave = prvek_->MemConfig.Mem[30];
}

// ---------------------------------------------------------------------------------------------
// PIR page

TTrVzSetupModel::TPirPage TTrVzSetupModel::PirPage() const
{
    const TShadow &s = NastaveniPIR;
    const TZRF8Object *o = Obj(0);
    const TBytes state = o ? o->MemState : TBytes{};
    TPirPage p;
    p.Trim = Bit(s, 2, 0x10);
    if (!p.Trim) {
        p.TimeText = TimeCodeText(Cfg(s, 3), 1);
        // With the trimmer bit set, time and light come from the device state instead of the
        // configuration and cannot be edited. Without enough state bytes both show a question
        // mark.
        p.LightText = LuxText(Cfg(s, 4));
    } else if (state.size() > 4) {
        p.TimeText = TimeCodeText(state[2], 1);
        p.LightText = LuxText(state[3]);
        p.TimeLightEnabled = false;
    } else {
        p.TimeText = p.LightText = QStringLiteral("?");
        p.TimeLightEnabled = false;
    }
    p.TCMode = Bit(s, 2, 0x80);
    // An option that is already set stays visible even on a family that does not offer it.
    p.TCModeVisible = p.TCMode || !Family97();
    p.SensEnabled = !p.TCMode;
    // In this mode the value is half of state byte 4 and never below 8: 100 gives 50, while 10 or
    // no state gives 8.
    if (!p.TCMode)
        p.Sens = Cfg(s, 5);
    else
        p.Sens = state.size() > 4 && state[4] >= 16 ? state[4] >> 1 : 8;
    // The numbering is inverted: a set bit, which also enables the reaction to the end of motion,
    // is item 0.
    p.ModeItem = Bit(s, 2, 0x20) ? 0 : 1;
    p.TimeSetupLabel = p.ModeItem == 0 ? QStringLiteral("Config/PIRTimer") : QStringLiteral("Config/PIRTimerOn");
    p.PON = Bit(s, 2, 0x40);
    const TZRF8Mem &cm = prvek_ ? prvek_->MemConfig : TZRF8Mem{};
    // 260 is a high byte of 1 and a low byte of 4, as the constructor combines them.
    p.PONVisible = VerzeMaster >= 260 && cm.Usable() > 30 && cm.Mem[30] > 58;
    for (int32_t i = 0; i < 3; ++i)
        p.Enables[size_t(i)] = Bit(s, 2, 1 << i);
    const TTxBoxes tx = TxBoxesOf(s);
    p.Tx = tx.Tx;
    p.Repeat = tx.Repeat;
    p.Ack = tx.Ack;
    p.TxEnabled = tx.TxEnabled;
    p.RepeatAckEnabled = tx.RepeatAckEnabled;
    p.TMode = Bit(s, 2, 0x08);
    // -1 marks a missing state. It goes into the hint as it is and matches none of the trimmer
    // ranges below.
    const int32_t g = state.size() > 4 ? state[4] : -1;
    p.TModeHint = QStringLiteral("MODE = %1 (%2 %)").arg(g).arg(g < 0 ? -1 : g * 100 / 256);
    // Splits a reaction byte into bits 0-2, 4-5 and 6-7: 0x52 gives 2, 1 and 1. PirBoxClick packs
    // the same three values again.
    auto actions = [](uint8_t b) { return std::array<int32_t, 3>{b & 7, (b >> 4) & 3, (b >> 6) & 3}; };
    if (!p.TMode) {
        p.On = actions(Cfg(s, 6));
        p.Off = actions(Cfg(s, 7));
    } else {
        // The reactions follow the device's mode trimmer.
        p.On = {-1, 0, 0};
        p.Off = {-1, 0, 0};
        // Three ranges: 192 and above gives 4 and 2, 0 to 64 gives 0 and 0, and 65 to 191 gives 0
        // and 2. Without a state the first values stay -1, meaning unknown.
        if (g >= 192) {
            p.On[0] = 4;
            p.Off[0] = 2;
        } else if (g >= 0 && g <= 64) {
            p.On[0] = 0;
            p.Off[0] = 0;
        } else if (g > 64) {
            p.On[0] = 0;
            p.Off[0] = 2;
        }
    }
    p.TModeVisible = p.TMode || (VerzeSlave >= 67 && !Family97());
    p.ActOnEnabled = !p.TMode;
    p.ActOffVisible = Bit(s, 2, 0x20);
    p.ActOffEnabled = p.ActOffVisible && !p.TMode;
    return p;
}

bool TTrVzSetupModel::ApplyPirEdits(const QString &light, const QString &time, const QString &sens)
{
    // The edits go into a copy, so a light text that cannot be read returns false with the
    // settings, the change flag and the note untouched.
    TShadow next = NastaveniPIR;
    QStringList notes;
    // With the trimmer bit set the two fields show device values, which must not end up in the
    // configuration.
    if (!Bit(next, 2, 0x10)) {
        const std::optional<int32_t> code = LightTextToCode(light, 255);
        if (!code)
            return false;
        SetCfg(next, 4, *code);
        notes << RangeNote(Text("Config/PIRLight"), light, 0, Float8ToDouble(255), LuxText(*code));
        // Unlike the light level, a time that cannot be read is skipped and the rest is still
        // applied. Bit 7 of the byte is kept.
        if (const std::optional<int32_t> t = TimeTextToCode(time)) {
            SetCfg(next, 3, (Cfg(next, 3) & 0x80) | *t);
            notes << TimeNote(Text("Config/PIRTimer"), time, TimeCodeText(*t, 1));
        }
    }
    double v = 0;
    // The number is rounded and then held to 8-255, so 7.6 gives 8 and 300 gives 255. Unreadable
    // text keeps the stored value, but lifts it to 8 if it is lower.
    if (TextToFloat(sens, v)) {
        SetCfg(next, 5, std::clamp(int32_t(std::lround(v)), 8, 255));
        notes << RangeNote(Text("Config/PIRInsensitivity"), sens, 8, 255, QString::number(Cfg(next, 5)));
    } else if (Cfg(next, 5) < 8) {
        SetCfg(next, 5, 8);
    }
    NastaveniPIR = next;
    ChangeObjPIR = true;
    // Fields that were in range add empty notes, which would otherwise become blank lines in the
    // joined text.
    notes.removeAll(QString());
    TypedNote = notes.join(QLatin1Char('\n'));
    return true;
}

void TTrVzSetupModel::SetTrimBoxes(bool trim, bool tcMode, bool pon)
{
    SetBit(NastaveniPIR, 2, 0x10, trim);
    SetBit(NastaveniPIR, 2, 0x80, tcMode);
    SetBit(NastaveniPIR, 2, 0x40, pon);
    // This mode and the trimmer mode (0x08) exclude each other; PirBoxClick does the reverse when
    // the trimmer mode is ticked.
    if (tcMode)
        SetBit(NastaveniPIR, 2, 0x08, false);
    ChangeObjPIR = true;
}

// The boxes are taken by value because the end-of-motion reaction may be cleared in them first. A
// ModeItem other than 0 or 1 leaves the mode bit as it was.
void TTrVzSetupModel::PirBoxClick(TPirBoxes b)
{
    TShadow &s = NastaveniPIR;
    if (b.ModeItem == 1) {
        if (Bit(s, 2, 0x20)) {
            // ON only: the reaction to the end of motion goes.
            SetCfg(s, 7, 0);
            // Clearing the stored byte is not enough, since the boxes are written over it further
            // down.
            b.Off = {0, 0, 0};
        }
        SetBit(s, 2, 0x20, false);
    } else if (b.ModeItem == 0) {
        SetBit(s, 2, 0x20, true);
    }
    auto byteOf = [](const std::array<int32_t, 3> &a) {
        // Negative entries stand for no selection and become 0; masking -1 directly would give 7.
        return (std::max(a[0], 0) & 7) + 16 * (std::max(a[1], 0) & 3) + 64 * (std::max(a[2], 0) & 3);
    };
    // Tests the mode before this click changes it. While it was on, the boxes showed the trimmer's
    // reactions, and storing those would overwrite the configured ones.
    if (!Bit(s, 2, 0x08)) {
        SetCfg(s, 6, byteOf(b.On));
        SetCfg(s, 7, byteOf(b.Off));
    }
    SetBit(s, 2, 0x08, b.TMode);
    if (b.TMode)
        SetBit(s, 2, 0x80, false);
    for (int32_t i = 0; i < 3; ++i)
        SetBit(s, 2, 1 << i, b.Enables[size_t(i)]);
    SetTx(s, b.Tx, b.Repeat, b.Ack);
    ChangeObjPIR = true;
}

void TTrVzSetupModel::StepPirTime(int32_t dir)
{
    const int32_t b = Cfg(NastaveniPIR, 3);
    // Only the seven code bits move and they stop at 0 and 127, so a step cannot spill into bit 7.
    SetCfg(NastaveniPIR, 3, (b & 0x80) | std::clamp((b & 0x7F) + dir, 0, 127));
    ChangeObjPIR = true;
}

void TTrVzSetupModel::StepPirLight(int32_t dir)
{
    SetCfg(NastaveniPIR, 4, std::clamp(Cfg(NastaveniPIR, 4) + dir, 0, 255));
    ChangeObjPIR = true;
}

// ---------------------------------------------------------------------------------------------
// Light page

TTrVzSetupModel::TTxBoxes TTrVzSetupModel::LightPage() const { return TxBoxesOf(NastaveniLight); }

void TTrVzSetupModel::LightBoxClick(bool tx, bool repeat, bool ack)
{
    // Switching transmission on also switches repeating on. A later click with transmission
    // already on can clear it again.
    if (tx && !Bit(NastaveniLight, 1, 0x10))
        repeat = true;
    SetTx(NastaveniLight, tx, repeat, ack);
    ChangeObjLight = true;
}

// ---------------------------------------------------------------------------------------------
// Regulator page

QStringList TTrVzSetupModel::HysteresisItems() const
{
    // HysteresisUnit tests the same version range, and the two must agree, or the numbers would
    // carry the wrong unit. Version 0 and an unknown version get percent.
    if (VerzeSlave >= 1 && VerzeSlave <= 80)
        return {QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64")};
    return {QStringLiteral("2,5"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20")};
}

QString TTrVzSetupModel::HysteresisUnit() const
{
    return VerzeSlave >= 1 && VerzeSlave <= 80 ? QStringLiteral("lx") : QStringLiteral("%");
}

TTrVzSetupModel::TRegliPage TTrVzSetupModel::RegliPage() const
{
    const TShadow &s = NastaveniRegLi;
    TRegliPage p;
    p.Tx = TxBoxesOf(s);
    // The period is shown only while transmitting and repeating are both set.
    p.PeriodVisible = VerzeSlave > 67 && (Cfg(s, 1) & 0x14) == 0x14;
    // Four two-bit fields share this byte: 0x9E gives hysteresis 2, step 1, period 3 and power-on
    // choice 2.
    const int32_t b2 = Cfg(s, 2);
    p.Hyst = b2 >> 6;
    p.Step = (b2 >> 4) & 3;
    p.Period = (b2 >> 2) & 3;
    if (VerzeSlave < 67) {
        p.PONEnabled = false;
        p.PON = 0;
    } else {
        p.PONEnabled = true;
        // The fifth power-on choice does not fit into two bits, so it has its own bit in byte 1,
        // which takes precedence.
        p.PON = Bit(s, 1, 0x20) ? 4 : b2 & 3;
    }
    p.MinLevel = std::min<int32_t>(Cfg(s, 8), 200);
    p.MinLevelText = HalfPercentText(Cfg(s, 8)) + QStringLiteral(" %");
    p.InitLevelText = HalfPercentText(Cfg(s, 5));
    // The offset is a sign in bit 7 and a size in half percents, shown on a bar centred at 100.
    // 0x8A puts the bar at 90 and reads as minus 5 %, while 0x0A gives 110 and plus 5 %.
    const int32_t b13 = Cfg(s, 13);
    const int32_t d = std::min(b13 & 0x7F, 99);
    if (b13 & 0x80) {
        p.OffsetBar = 100 - d;
        p.OffsetText = QStringLiteral("-") + HalfPercentText(d) + QStringLiteral(" %");
    } else {
        p.OffsetBar = 100 + d;
        p.OffsetText = QStringLiteral("+") + HalfPercentText(d) + QStringLiteral(" %");
    }
    p.Rise = Cfg(s, 12) & 15;
    p.Decay = Cfg(s, 12) >> 4;
    // The choice is spread over bit 7 of two time bytes: only byte 11 set is 0, neither is 1, both
    // is 2 if the device offers a third item. Other combinations leave the page's initial value.
    const bool a = Bit(s, 11, 0x80), b = Bit(s, 9, 0x80);
    if (a && !b)
        p.LowLeave = 0;
    else if (!a && !b)
        p.LowLeave = 1;
    else if (a && b && LowLeaveItemCount() > 2)
        p.LowLeave = 2;
    p.PreloadEnabled = a;
    const int32_t preload = Cfg(s, 11) & 0x7F;
    p.PreloadText = preload == 0 ? QStringLiteral("0") : TimeCodeText(preload, 0);
    p.Normal = Cfg(s, 4);
    p.Low = Cfg(s, 3);
    p.Off = Cfg(s, 6);
    p.NormalText = LuxText(p.Normal);
    p.LowText = LuxText(p.Low);
    p.OffText = LuxText(p.Off);
    p.OffTimeText = TimeCodeText(Cfg(s, 7), 1);
    p.LowTimeText = TimeCodeText(Cfg(s, 9), 1);
    p.NormalTimeText = TimeCodeText(Cfg(s, 10), 1);
    p.OffControlsVisible = Cfg(s, 8) != 0;
    return p;
}

void TTrVzSetupModel::ApplyRegliEdits(const TRegliEdits &e)
{
    TShadow &s = NastaveniRegLi;
    QStringList notes;
    // Each field stands alone here: one that cannot be read keeps its stored value and the others
    // are still applied.
    if (const int32_t half = PercentTextToHalf(e.InitLevel); half >= 0) {
        SetCfg(s, 5, half);
        notes << RangeNote(Text("Control/InitLevel"), e.InitLevel, 0, 100, HalfPercentText(half));
    }
    const QString wanted = Text("Regli/Config/WantedLevel") + QStringLiteral(" - ");
    // The limit of 248 is also the upper end of StepRegliLight.
    const std::tuple<const QString *, int32_t, const char *> lights[] = {
        {&e.Normal, 4, "Regli/Config/Normal"}, {&e.Low, 3, "Regli/Config/Low"}, {&e.Off, 6, "Regli/Config/Off"}};
    for (const auto &[text, byte, key] : lights)
        if (const std::optional<int32_t> code = LightTextToCode(*text, 248)) {
            SetCfg(s, byte, *code);
            notes << RangeNote(wanted + Text(key), *text, 0, Float8ToDouble(248), LuxText(*code));
        }
    // The preload time shows without decimals, the others with one.
    const std::tuple<const QString *, int32_t, const char *, int32_t> times[] = {
        {&e.Preload, 11, "Regli/Config/LowTimePreload", 0},
        {&e.OffTime, 7, "Regli/Config/OffTime", 1},
        {&e.NormalTime, 10, "Control/SetHighTime", 1},
        {&e.LowTime, 9, "Control/SetLowTime", 1}};
    for (const auto &[text, byte, key, decimals] : times)
        if (const std::optional<int32_t> code = TimeTextToCode(*text)) {
            // Bit 7 has to survive, because in bytes 9 and 11 it holds part of the LowLeave
            // choice.
            SetCfg(s, byte, (Cfg(s, byte) & 0x80) | *code);
            notes << TimeNote(Text(key), *text, TimeCodeText(*code, decimals));
        }
    ChangeObjRegLi = true;
    notes.removeAll(QString());
    TypedNote = notes.join(QLatin1Char('\n'));
}

void TTrVzSetupModel::RegliBoxClick(const TRegliBoxes &b)
{
    TShadow &s = NastaveniRegLi;
    // Power-on choice 4 leaves 0 in the low two bits and is stored through bit 0x20 of byte 1 at
    // the end.
    SetCfg(s, 2, 64 * (b.Hyst & 3) + 16 * (b.Step & 3) + 4 * (b.Period & 3) + (b.PON < 0 ? 0 : b.PON & 3));
    SetCfg(s, 8, std::clamp(b.MinLevel, 0, 200));
    const int32_t bar = std::clamp(b.OffsetBar, 0, 199);
    // The reverse of the page's conversion: 110 is stored as 0x0A and 90 as 0x8A.
    SetCfg(s, 13, bar >= 100 ? bar - 100 : (100 - bar) + 0x80);
    SetCfg(s, 12, (b.Rise & 15) + 16 * (b.Decay & 15));
    // A value outside 0-2 means no selection and keeps both bits.
    if (b.LowLeave >= 0 && b.LowLeave <= 2) {
        SetBit(s, 11, 0x80, b.LowLeave != 1);
        SetBit(s, 9, 0x80, b.LowLeave == 2);
    }
    SetTx(s, b.Tx, b.Repeat, b.Ack);
    SetBit(s, 1, 0x20, b.PON == 4);
    ChangeObjRegLi = true;
}

void TTrVzSetupModel::RegliLightTrack(int32_t cfgByte, int32_t code)
{
    // Only bytes 3, 4 and 6 hold light codes (low, normal and off), so a call with another number
    // changes nothing.
    if (cfgByte != 3 && cfgByte != 4 && cfgByte != 6)
        return;
    SetCfg(NastaveniRegLi, cfgByte, std::clamp(code, 0, 255));
    ChangeObjRegLi = true;
}

void TTrVzSetupModel::StepRegliLight(int32_t cfgByte, int32_t dir)
{
    if (cfgByte != 3 && cfgByte != 4 && cfgByte != 6)
        return;
    TShadow &s = NastaveniRegLi;
    // Steps stay within 16-248, so a stored code of 3 jumps to 16 at the first step in either
    // direction. If low and normal are both 120, a step up of low takes both to 121, and a step
    // down of normal stays at 120.
    int32_t v = std::clamp(Cfg(s, cfgByte) + dir, 16, 248);
    if (cfgByte == 4 && dir < 0)
        v = std::max(v, int32_t(Cfg(s, 3))); // the normal level stops at the low level
    SetCfg(s, cfgByte, v);
    if (cfgByte == 3 && v > Cfg(s, 4))
        SetCfg(s, 4, v); // the normal level rises with the low level
    ChangeObjRegLi = true;
}

void TTrVzSetupModel::StepRegliTime(int32_t cfgByte, int32_t dir)
{
    // The four time bytes; byte 8, which lies between them, is the minimum level and must not be
    // stepped as a time.
    if (cfgByte != 7 && cfgByte != 9 && cfgByte != 10 && cfgByte != 11)
        return;
    const int32_t b = Cfg(NastaveniRegLi, cfgByte);
    SetCfg(NastaveniRegLi, cfgByte, (b & 0x80) | std::clamp((b & 0x7F) + dir, 0, 127));
    ChangeObjRegLi = true;
}

void TTrVzSetupModel::StepInitLevel(int32_t dir)
{
    // The unit is half a percent, so 200 is 100 % and a step of 1 moves the level by 0.5 %.
    SetCfg(NastaveniRegLi, 5, std::clamp(Cfg(NastaveniRegLi, 5) + dir, 0, 200));
    ChangeObjRegLi = true;
}

// ---------------------------------------------------------------------------------------------
// OK

void TTrVzSetupModel::Apply()
{
    if (!prvek_)
        return;
    if (ChangeLabels)
        prvek_->NastavNazev(-1, DeviceName);
    // Same order as the object indexes, as in the constructor.
    const std::pair<const TShadow *, bool> objects[] = {
        {&NastaveniPIR, ChangeObjPIR}, {&NastaveniLight, ChangeObjLight}, {&NastaveniRegLi, ChangeObjRegLi}};
    for (int32_t i = 0; i < 3; ++i) {
        TZRF8Object *o = Obj(i);
        // Objects without a change are skipped, so their configuration is not marked for writing.
        if (!o || !objects[i].second)
            continue;
        // Bytes beyond the shadow (a configuration longer than it) stay as the object has them.
        const size_t n = std::min<size_t>(o->MemConfig.size(), ShadowLen - 1);
        // Starts after the length element and copies no more than the object already has, so its
        // configuration never changes size. An object with 12 bytes, 0 to 11, takes no edit of
        // byte 12.
        std::copy_n(objects[i].first->begin() + 1, n, o->MemConfig.begin());
        o->MemConfigState = MemState::Changed;
    }
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        // Manual control is the box's, as the window shows it.
        Base.AddTo(setup, *prvek_, Base.ManControl);
        setup.RetrCfg.reset(); // the device has no retransmitter settings
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    // Set even when nothing else was written.
    prvek_->ZmenaZobrazeni = true;
}
