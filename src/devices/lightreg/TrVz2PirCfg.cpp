/*
 * Translates between the motion sensor's configuration shadow and the state of its setup page,
 * keeping no data beyond a reference to the model. View() collects the shadow bytes, the device's
 * last state and the regulator shadows into one plain structure; the setters write bytes back and
 * raise the change flags, so a new view is needed after an edit. Word() and PutWord() hide whether
 * a reaction sits in the motion object or in a regulator. Sensitivity set on the device and
 * reactions following MODE exclude each other, a rule that SetBit() and SetTMode() both keep.
 */
#include "devices/lightreg/TrVz2PirCfg.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/LinkWindow.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>

using namespace TrVz2Pir;

namespace {
// Bits of a reaction word per field.
struct TFieldBits {
    uint16_t mask;
    int shift;
};
// The mask covers the field in its place and the shift brings it down to bit 0, so SetReaction()
// can replace one field and leave the others.
constexpr TFieldBits FieldBits(TPirReactField f)
{
    switch (f) {
    case TPirReactField::Reaction:
        return {0x007, 0};
    case TPirReactField::LowTime:
        return {0x030, 4};
    case TPirReactField::HighTime:
        return {0x0C0, 6};
    case TPirReactField::DimmTime:
        return {0x300, 8};
    }
    return {0, 0};
}

// Unpacks a word for the lists: 0x2A4 gives reaction 4 and item 2 in each of the three time
// fields.
TPirReaction Fields(uint16_t w, bool withDimm)
{
    TPirReaction r;
    r.Reaction = w & 7;
    r.LowTime = (w >> 4) & 3;
    r.HighTime = (w >> 6) & 3;
    // Without the second layout a word is one byte and has no bits 9-8, so -1 leaves that list
    // without a selection.
    r.DimmTime = withDimm ? (w >> 8) & 3 : -1;
    return r;
}

// Field by field: the common value, or -1 where the words differ.
void Merge(TPirReaction &into, const TPirReaction &r)
{
    // Once -1, a field stays -1: for the values 1, 2, 1 the last 1 cannot bring the selection
    // back.
    auto m = [](int32_t &a, int32_t b) {
        if (a != b)
            a = -1;
    };
    m(into.Reaction, r.Reaction);
    m(into.LowTime, r.LowTime);
    m(into.HighTime, r.HighTime);
    m(into.DimmTime, r.DimmTime);
}

} // namespace

int32_t TPirReaction::Get(TPirReactField f) const
{
    switch (f) {
    case TPirReactField::Reaction:
        return Reaction;
    case TPirReactField::LowTime:
        return LowTime;
    case TPirReactField::HighTime:
        return HighTime;
    case TPirReactField::DimmTime:
        return DimmTime;
    }
    return -1;
}

// Only a reference is kept, so the model must outlive this object.
TTrVz2PirCfg::TTrVz2PirCfg(TTrVz2SetupModel &model) : m_(model) {}

// ---- State ----

int32_t TTrVz2PirCfg::Mode() const
{
    const TZRF8Object *o = m_.PirObj;
    return o && o->MemState.size() >= 5 ? o->MemState[4] : -1;
}

int32_t TTrVz2PirCfg::DeviceTimeCode() const
{
    const TZRF8Object *o = m_.PirObj;
    // Masking bit 7 keeps the result within 0..127, like the stored time code, so -1 stays
    // distinct.
    return o && o->MemState.size() >= 5 ? (o->MemState[2] & 0x7F) : -1;
}

int32_t TTrVz2PirCfg::DeviceLightCode() const
{
    const TZRF8Object *o = m_.PirObj;
    return o && o->MemState.size() >= 5 ? o->MemState[3] : -1;
}

// ---- Preparation ----

std::array<TPirSensPreset, 4> TTrVz2PirCfg::Presets() const
{
    // In each row the second number is SensBase minus the first, for example 145 - 45 = 100, so
    // the two must change together.
    const bool f = m_.UsesRegli2Config(false) || m_.HasFeature(FeatSensPresets);
    return {{
        {90, 55, QStringLiteral("RxPir/Config/PIRSensLessFalseDetect")},
        {65, 80, QStringLiteral("RxPir/Config/PIRSensLower")},
        {f ? 45 : 50, f ? 100 : 95, QStringLiteral("RxPir/Config/PIRSensDefault")},
        {f ? 40 : 32, f ? 105 : 113, QStringLiteral("RxPir/Config/PIRSensHigher")},
    }};
}

TPirSensRange TTrVz2PirCfg::SensTrackRange(bool wide) const
{
    // The limits are sensitivities, not stored values: 17..137 mirrors the insensitivities 128..8.
    TPirSensRange r;
    if (m_.UsesRegli2Config(false)) {
        r.SelMin = 57;
        r.SelMax = 107;
    } else {
        r.SelMin = 55;
        r.SelMax = 113;
    }
    // The DALI light sensor's window keeps the recommended range while the raw edit is shown.
    if ((wide && !m_.DaliSensor) || m_.isRegliServiceMode) {
        r.Min = 17;
        r.Max = 137;
    } else {
        r.Min = r.SelMin;
        r.Max = r.SelMax;
    }
    return r;
}

bool TTrVz2PirCfg::TrimBoxVisible() const { return m_.HasFeature(FeatTrim); }

// Without an element there is no family to exclude, so the answer is true.
bool TTrVz2PirCfg::TModeAllowed() const { return !m_.Prvek() || m_.Prvek()->GetFC(0xFF8000) != FamilyWithoutTrim; }

bool TTrVz2PirCfg::SensTrimBoxVisible() const { return m_.HasFeature(FeatSensTrim) && TModeAllowed(); }

bool TTrVz2PirCfg::BM39PanelVisible() const { return m_.HasFeature(FeatBM39) && m_.BM39 >= 0; }

TRegliItems TTrVz2PirCfg::TimeItems(bool dbgMode)
{
    TRegliItems items;
    for (int32_t c = 127; c >= 12; --c)
        items.emplace_back(SecondsToTimeStr(1, true, RegliTimeSeconds(c)), c);
    if (dbgMode)
        for (int32_t c = 11; c >= 5; --c)
            items.emplace_back(QLatin1Char('(') + SecondsToTimeStr(1, true, RegliTimeSeconds(c)) + QLatin1Char(')'), c);
    return items;
}

TRegliItems TTrVz2PirCfg::LightItems()
{
    TRegliItems items;
    for (int32_t c = 255; c >= 0; --c)
        items.emplace_back(Float8ToStr(uint8_t(c)), c);
    return items;
}

QString TTrVz2PirCfg::ExtraTimeText(int32_t code)
{
    return QLatin1Char('(') + SecondsToTimeStr(0, true, RegliTimeSeconds(code & 0x7F)) + QLatin1Char(')');
}

QStringList TTrVz2PirCfg::BM39OffTimeItems() const
{
    const QString byFw = LngText(QStringLiteral("LightDebug/OffTimeByFw"));
    const QString none = LngText(QStringLiteral("LightDebug/OffTimeNone"));
    // The code is the item index; the DALI light sensor's window names codes 0 and 1 the other
    // way round.
    QStringList items = m_.DaliSensor ? QStringList{QStringLiteral("0 = ") + byFw, QStringLiteral("1 = ") + none}
                                      : QStringList{QStringLiteral("0 = ") + none, QStringLiteral("1 = ") + byFw};
    // Half-second steps: code 7 gives 7 / 2 = 3 and is odd, so "3,5 s". The order matters because
    // the index is the code.
    for (int32_t c = 2; c <= 31; ++c)
        items << QString::number(c / 2) + QLatin1Char(',') + QLatin1Char(c % 2 ? '5' : '0') + QStringLiteral(" s");
    return items;
}

int32_t TTrVz2PirCfg::BM39FromControls(int32_t offTimeItem, bool ledHide) const
{
    const int32_t stored = std::max(m_.BM39, 0);
    // A stored time the list does not offer stays as it is when only the LED box changes.
    const int32_t code = offTimeItem < 0 ? (stored & 0x3F) : (offTimeItem & 0x3F);
    // Bit 7 comes from the box alone: a stored 0xC5 with no item and the box cleared gives 0x45.
    return (stored & 0x40) | code | (ledHide ? 0x80 : 0);
}

// ---- Regulator words ----

bool TTrVz2PirCfg::HasReactionBytes(int32_t r) const
{
    // Shadow byte 0 is the configuration length; bytes 19-21 exist from a length of 22 on.
    return r >= 0 && r < m_.PocetRegli && r < TTrVz2SetupModel::MaxRegli && m_.NastaveniRegLi[size_t(r)][0] >= 22;
}

// In the second layout r is used as an index without a check, so callers test HasReactionBytes()
// first; otherwise r is ignored.
uint16_t TTrVz2PirCfg::Word(int32_t r, bool off) const
{
    if (!m_.UsesRegli2Config(false))
        return Cfg(off ? 7 : 6);
    const auto &s = m_.NastaveniRegLi[size_t(r)];
    // Configuration byte 19 sits at shadow index 20. With 0x06 there, 0x04 in s[21] and 0x02 in
    // s[22], the on word is 0x204 and the off word 0x102.
    const uint8_t b19 = s[20];
    return off ? uint16_t(s[22] | (((b19 >> 2) & 3) << 8)) : uint16_t(s[21] | ((b19 & 3) << 8));
}

void TTrVz2PirCfg::PutWord(int32_t r, bool off, uint16_t w)
{
    if (!m_.UsesRegli2Config(false)) {
        SetCfg(off ? 7 : 6, uint8_t(w));
        m_.ChangeObjPIR = true;
        return;
    }
    auto &s = m_.NastaveniRegLi[size_t(r)];
    const int hiShift = off ? 2 : 0;
    s[off ? 22 : 21] = uint8_t(w);
    // Both directions share this byte, so only the own bit pair is replaced: an off word of 0x302
    // turns 0x01 into 0x0D.
    s[20] = uint8_t((s[20] & ~(3 << hiShift)) | (((w >> 8) & 3) << hiShift));
    m_.ChangeObjRegLiX[size_t(r)] = true;
}

bool TTrVz2PirCfg::TabIsAll(int32_t tab, int32_t n) const { return tab == 0 && n > 1; }

std::vector<int32_t> TTrVz2PirCfg::AffectedRegli(int32_t tab) const
{
    // With three active regulators tab 0 gives indexes 0, 1 and 2, tab 2 gives only index 1, and
    // tab 4 gives none.
    const int32_t n = m_.ActiveRegliCount();
    std::vector<int32_t> r;
    if (TabIsAll(tab, n)) {
        for (int32_t i = 0; i < n; ++i)
            r.push_back(i);
    } else if (tab == 0) {
        if (n == 1)
            r.push_back(0);
    } else if (tab <= n) {
        r.push_back(tab - 1);
    }
    return r;
}

// ---- Refresh ----

TTrVz2PirView TTrVz2PirCfg::View(int32_t selectedTab, bool wideRange) const
{
    TTrVz2PirView v;
    const TTrVz2SetupModel::TObjShadow &sh = m_.NastaveniPIR;
    v.DebugCfg = QStringLiteral("PirCfg:") + BytesToHexStr(sh.data(), int32_t(sh.size()), QStringLiteral(" "));
    v.SheetVisible = m_.PirObj && Bit(1, 7);
    ViewTimeAndLight(v);
    const int32_t mode = Mode();
    ViewSensitivity(v, mode, wideRange);
    const bool onAndOff = Bit(2, 5);
    ViewOptions(v, onAndOff);
    ViewTx(v, onAndOff);
    ViewReactions(v, mode, selectedTab);
    // ViewReactions() has to run before this, since it is the step that fills TMode.
    v.ActOnEnabled = !v.TMode;
    v.ActOffVisible = onAndOff;
    v.ActOffEnabled = onAndOff && !v.TMode;
    return v;
}

void TTrVz2PirCfg::ViewTimeAndLight(TTrVz2PirView &v) const
{
    // Time and light threshold: the stored codes, or with the trimmer those set on the device.
    v.Trim = Bit(2, 4);
    if (!v.Trim) {
        v.TimeCode = Cfg(3) & 0x7F;
        v.LightCode = Cfg(4);
    } else {
        v.TimeCode = DeviceTimeCode();
        v.LightCode = DeviceLightCode();
    }
    v.TimeText = v.TimeCode < 0 ? QStringLiteral("?") : SecondsToTimeStr(1, false, RegliTimeSeconds(v.TimeCode));
    // The test for -1 must come before the cast, which would turn it into code 255.
    v.LightText = v.LightCode < 0 ? QStringLiteral("?") : Float8ToStr(uint8_t(v.LightCode));
    v.TimeLightEnabled = !v.Trim;
    // The values set on the device's own controls need state bytes 2 and 3 only.
    const TZRF8Object *pir = m_.PirObj;
    // With exactly 4 state bytes these texts are filled, although DeviceTimeCode() still returns
    // -1.
    const bool trimState = pir && pir->MemState.size() >= 4;
    v.TrimTimeText =
        trimState ? SecondsToTimeStr(1, true, RegliTimeSeconds(pir->MemState[2] & 0x7F)) : QStringLiteral("?");
    v.TrimLightText = (trimState ? Float8ToStr(pir->MemState[3]) : QStringLiteral("?")) + QStringLiteral(" lx");
}

void TTrVz2PirCfg::ViewSensitivity(TTrVz2PirView &v, int32_t mode, bool wideRange) const
{
    // Sensitivity: stored, or half the device's MODE (at least 8) while set on the device.
    v.SensTrim = Bit(2, 7);
    // A bit that is already set keeps the box visible without the feature, so it can still be
    // unticked.
    v.SensTrimVisible = v.SensTrim || SensTrimBoxVisible();
    v.SensEnabled = !v.SensTrim;
    // A MODE of 200 gives 100; a missing state (-1) divides to 0 and ends at 8.
    v.SensValue = !v.SensTrim ? Cfg(5) : std::max(mode / 2, 8);
    // The clamp keeps the slider on its full track: a stored 200 would give -55 and is placed at
    // 17, while SensValue still says 200.
    v.SensPosition = std::clamp(SensBase - v.SensValue, 17, 137);
    const TPirSensRange range = SensTrackRange(wideRange);
    v.SensOutsideSelection = v.SensPosition < range.SelMin || v.SensPosition > range.SelMax;
}

// Mode, power-on state and the enable bits of the three motion sensors.
void TTrVz2PirCfg::ViewOptions(TTrVz2PirView &v, bool onAndOff) const
{
    v.ModeItem = onAndOff ? 0 : 1;
    // A device already in on-only mode must be able to leave it, hence the second condition.
    v.ModeEnabled = m_.HasFeature(FeatOnOnly) || !onAndOff || IsDbgFcnEnabled();
    v.TimeLabelPath = onAndOff ? QStringLiteral("Config/PIRTimer") : QStringLiteral("Config/PIRTimerOn");

    v.PowerOn = Bit(2, 6);
    v.PowerOnVisible = m_.HasFeature(FeatPowerOn);
    if (v.PowerOnVisible && m_.HasFeature(FeatPowerOnFw)) {
        // The option exists only from the radio firmware 2.60 and the sensor firmware 59 on.
        const TZRF8Element *e = m_.Prvek();
        const TZRF8Mem *base = e ? &e->MemBase : nullptr;
        const TZRF8Mem *cfg = e ? &e->MemConfig : nullptr;
        // The length tests guard the indexes after them. Bytes 14 and 15 form one number, high
        // byte first: 0x01, 0x04 is 260 and passes, 259 does not.
        v.PowerOnVisible = base && cfg && base->Usable() >= 16 && cfg->Usable() >= 31 &&
                           ((base->Mem[14] << 8) | base->Mem[15]) > 259 && cfg->Mem[30] > 58;
    }
    for (int32_t b = 0; b < 3; ++b)
        v.PirEn[size_t(b)] = Bit(2, b);
}

void TTrVz2PirCfg::ViewTx(TTrVz2PirView &v, bool onAndOff) const
{
    const uint8_t b1 = Cfg(1);
    const bool enabled = (b1 & 0x80) != 0, tx = (b1 & 0x10) != 0;
    v.TxVisible = (enabled && tx) || (m_.Prvek() && m_.Prvek()->IDNum > 1) || IsDbgFcnEnabled();
    v.Tx = tx;
    v.TxEnabled = enabled;
    v.TxRepeat = (b1 & 0x04) != 0;
    v.TxAck = (b1 & 0x08) != 0;
    v.TxFlagsEnabled = enabled && tx;
    v.TxRepeatVisible = onAndOff;
}

void TTrVz2PirCfg::ViewReactions(TTrVz2PirView &v, int32_t mode, int32_t selectedTab) const
{
    // Regulator reactions.
    const int32_t n = m_.ActiveRegliCount();
    v.ActiveRegli = n;
    v.RegControlVisible = n > 0;
    v.TMode = Bit(2, 3);
    v.Mode = mode;
    // Integer arithmetic: MODE 200 shows 78 %, and a missing state shows -1 and 0 %.
    v.TModeHint = QStringLiteral("MODE = %1 (%2 %)").arg(mode).arg(mode * 100 / 256);
    v.TModeVisible = v.TMode || (m_.HasFeature(FeatTMode) && TModeAllowed());
    // Three active regulators give four tabs: the common one and one for each.
    v.TabCount = (n <= 1 || v.TMode) ? 1 : n + 1;
    v.Tab0All = n > 1;
    // The tab shown before may no longer exist after a change of the regulator count, so it falls
    // back to 0.
    v.SelectedTab = (v.TMode || selectedTab < 0 || selectedTab >= v.TabCount) ? 0 : selectedTab;
    if (v.TMode) {
        // The device's MODE value decides; the times are those of the device.
        v.On = {-1, 0, 0, 0};
        v.Off = {-1, 0, 0, 0};
        if (mode >= 0) {
            // MODE 50 gives on 0 and off 0, 100 gives 0 and 2, 200 gives 4 and 2.
            v.On.Reaction = mode < 192 ? 0 : 4;
            v.Off.Reaction = mode < 65 ? 0 : 2;
        }
    } else {
        const bool r2 = m_.UsesRegli2Config(false);
        const std::vector<int32_t> shown = AffectedRegli(v.SelectedTab);
        bool first = true;
        for (int32_t r : shown) {
            if (r2 && !HasReactionBytes(r))
                continue;
            const TPirReaction on = Fields(Word(r, false), r2), off = Fields(Word(r, true), r2);
            // The first pair is copied, because merging it into the -1 defaults would leave every
            // field at -1.
            if (first) {
                v.On = on;
                v.Off = off;
                first = false;
            } else {
                Merge(v.On, on);
                Merge(v.Off, off);
            }
        }
    }
}

// ---- Edits ----

void TTrVz2PirCfg::PutBit(int32_t n, int32_t bit, bool on)
{
    // Changes one bit and raises no change flag; the callers set ChangeObjPIR themselves.
    const uint8_t b = Cfg(n);
    SetCfg(n, on ? uint8_t(b | (1u << bit)) : uint8_t(b & ~(1u << bit)));
}

void TTrVz2PirCfg::SetModeItem(int32_t item)
{
    if (item == 1) {
        // Must be read before the bit is cleared, otherwise the off reactions below would never be
        // reset.
        const bool wasOnAndOff = Bit(2, 5);
        PutBit(2, 5, false);
        // On only: no regulator keeps a reaction to the end of motion.
        if (wasOnAndOff) {
            for (int32_t r = 0; r < m_.PocetRegli && r < TTrVz2SetupModel::MaxRegli; ++r) {
                if (m_.UsesRegli2Config(false)) {
                    if (!HasReactionBytes(r))
                        continue;
                    auto &s = m_.NastaveniRegLi[size_t(r)];
                    s[22] = 0;
                    // Bits 3-2 belong to the off word; the on word's pair in bits 1-0 stays.
                    s[20] = uint8_t(s[20] & ~0x0C);
                    m_.ChangeObjRegLiX[size_t(r)] = true;
                } else {
                    SetCfg(7, 0);
                }
            }
        }
    } else {
        // Off reactions cleared by an earlier switch to on only are not restored.
        PutBit(2, 5, true);
    }
    m_.ChangeObjPIR = true;
}

void TTrVz2PirCfg::SetTimeCode(int32_t code)
{
    if (Bit(2, 4) || code < 0)
        return;
    SetCfg(3, uint8_t(code & 0x7F));
    m_.ChangeObjPIR = true;
}

void TTrVz2PirCfg::SetLightCode(int32_t code)
{
    // Values above 255 are refused, since the cast would wrap 256 to 0.
    if (Bit(2, 4) || code < 0 || code > 255)
        return;
    SetCfg(4, uint8_t(code));
    m_.ChangeObjPIR = true;
}

void TTrVz2PirCfg::SetSensTrack(int32_t position)
{
    if (Bit(2, 7))
        return;
    // Position 100 is stored as 45; the bounds 8 and 128 match the track ends 137 and 17.
    SetCfg(5, uint8_t(std::clamp(SensBase - position, 8, 128)));
    m_.ChangeObjPIR = true;
}

void TTrVz2PirCfg::SetSensPreset(int32_t tag)
{
    if (Bit(2, 7))
        return;
    // The tag is already an insensitivity, so SensBase plays no part here.
    SetCfg(5, uint8_t(std::clamp(tag, 8, 128)));
    m_.ChangeObjPIR = true;
}

void TTrVz2PirCfg::SetBit(TBit bit, bool on)
{
    switch (bit) {
    case TBit::Tx:
        PutBit(1, 4, on);
        break;
    case TBit::TxRepeat:
        PutBit(1, 2, on);
        break;
    case TBit::TxAck:
        PutBit(1, 3, on);
        break;
    case TBit::En0:
    case TBit::En1:
    case TBit::En2:
        // Relies on En0, En1 and En2 following one another in TBit.
        PutBit(2, int32_t(bit) - int32_t(TBit::En0), on);
        break;
    case TBit::Trim:
        // Bytes 3 and 4 stay untouched, so the stored time and threshold reappear when the bit is
        // cleared.
        PutBit(2, 4, on);
        break;
    case TBit::SensTrim:
        PutBit(2, 7, on);
        // The device's MODE then sets the sensitivity, so it cannot also steer the reactions.
        if (on)
            PutBit(2, 3, false);
        break;
    case TBit::PowerOn:
        PutBit(2, 6, on);
        break;
    }
    m_.ChangeObjPIR = true;
}

void TTrVz2PirCfg::SetTMode(bool on)
{
    PutBit(2, 3, on);
    if (on) {
        PutBit(2, 7, false);
        // The regulators start from the reactions MODE gives at its top: on 4, off 2.
        if (m_.UsesRegli2Config(false)) {
            for (int32_t r = 0; r < m_.PocetRegli && r < TTrVz2SetupModel::MaxRegli; ++r) {
                if (!HasReactionBytes(r))
                    continue;
                auto &s = m_.NastaveniRegLi[size_t(r)];
                // Clears the dimming pairs of both words, so that they become exactly 4 and 2.
                // Unticking later leaves these values in place.
                s[20] = uint8_t(s[20] & 0xF0);
                s[21] = 4;
                s[22] = 2;
                m_.ChangeObjRegLiX[size_t(r)] = true;
            }
        }
    }
    m_.ChangeObjPIR = true;
}

void TTrVz2PirCfg::SetReaction(int32_t tab, bool off, TPirReactField field, int32_t value)
{
    // The reactions follow MODE while TMode is ticked.
    if (Bit(2, 3) || value < 0)
        return;
    const TFieldBits fb = FieldBits(field);
    const bool r2 = m_.UsesRegli2Config(false);
    if (!r2 && field == TPirReactField::DimmTime)
        return;
    // Putting low-level item 2 into 0xC4 gives 0xE4; value bits outside the mask are cut off.
    auto apply = [&](uint16_t w) { return uint16_t((w & ~fb.mask) | ((uint32_t(value) << fb.shift) & fb.mask)); };
    if (!r2) {
        PutWord(0, off, apply(Word(0, off)));
        return;
    }
    // Each regulator's own word is read and rewritten, so the other fields may keep differing
    // after an edit on the common tab.
    for (int32_t r : AffectedRegli(tab))
        if (HasReactionBytes(r))
            PutWord(r, off, apply(Word(r, off)));
}

bool TTrVz2PirCfg::ApplyTyped(const QString &lightText, const QString &timeText, int32_t insensitivity)
{
    if (!Bit(2, 4)) {
        double lux = 0;
        // Parsed before the first write, so that a false return leaves the shadow as it was.
        if (!TextToFloat(lightText, lux))
            return false;
        // A field still holding the text the refresh wrote keeps its code: the texts are rounded,
        // and reading one back as a threshold could move the stored code to its neighbour.
        if (lightText.trimmed() != Float8ToStr(Cfg(4))) {
            int32_t code = 255;
            // Takes the first code whose value reaches the typed one; 255 remains if no code up to
            // 254 does.
            for (int32_t c = 0; c <= 254; ++c)
                if (Float8ToDouble(uint8_t(c)) >= lux) {
                    code = c;
                    break;
                }
            SetCfg(4, uint8_t(code));
        }
        const uint8_t b3 = Cfg(3);
        if (timeText.trimmed() != SecondsToTimeStr(1, false, RegliTimeSeconds(b3 & 0x7F))) {
            // A time that cannot be read is no error: the old code stays and the threshold stored
            // above is kept.
            if (const std::optional<double> s = EditTimeToSeconds(timeText))
                SetCfg(3, uint8_t((b3 & 0x80) | RegliSecondsToCode(*s)));
        }
    }
    // The upper limit is 255 here, not the slider's 128, and the value is stored whatever bits 4
    // and 7 of byte 2 say.
    SetCfg(5, uint8_t(std::clamp(insensitivity, 8, 255)));
    m_.ChangeObjPIR = true;
    return true;
}

QStringList TTrVz2PirCfg::RegDebugTexts() const
{
    QStringList texts;
    for (int32_t k = 1; k <= 3; ++k) {
        const auto &s = m_.NastaveniRegLi[size_t(k)];
        texts << QStringLiteral("RegCfg[%1]: ").arg(k) +
                     BytesToHexStr(s.data(), int32_t(s.size()), QStringLiteral(" "));
    }
    return texts;
}
