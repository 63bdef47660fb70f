/*
 * Condenses configuration bytes of the motion sensor and the regulators into 32-bit profile words,
 * offers such words as list items and writes a chosen one back. For motion profiles a word is
 * built from the shadow, items are made to suit it, and a selection function finds the matching
 * item, falling back to less exact values. Regulator profiles use a different bit layout, in which
 * the current word itself heads the list. The functions keep no state: they work on the model's
 * shadows and raise its change flags for the objects concerned.
 */
#include "devices/lightreg/TrVz2Profiles.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/dali/DaliAC.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/Element.h"
#include "model/Object.h"

#include <array>

namespace TrVz2Profiles {

namespace {

using TObjShadow = TTrVz2SetupModel::TObjShadow;
using TRegliShadow = TTrVz2SetupModel::TRegliShadow;

// Configuration byte n of a shadow (shadow byte 0 is the loaded length).
template <size_t N>
uint8_t &Cfg(std::array<uint8_t, N> &s, size_t n)
{
    return s[n + 1];
}
template <size_t N>
uint8_t Cfg(const std::array<uint8_t, N> &s, size_t n)
{
    return s[n + 1];
}

// The mask may hold several bits, which are set or cleared together; the casts bring the promoted
// result back to the byte type.
template <typename T>
void SetBit(T &b, uint32_t mask, bool on)
{
    b = on ? T(b | mask) : T(b & ~mask);
}

QString L(const TTrVz2SetupModel &m, const char *path)
{
    // Texts come from the element's own language file; without an element a null file is passed.
    return LngText(m.Prvek() ? m.Prvek()->lngSoubor : nullptr, QLatin1String(path));
}

// Regulator n exists and its shadow holds the profile and motion-coupling bytes (up to 21).
bool RegUsable(const TTrVz2SetupModel &m, int32_t n)
{
    return n >= 0 && n < m.PocetRegli && n < TTrVz2SetupModel::MaxRegli && m.NastaveniRegLi[size_t(n)][0] >= 22;
}

// The motion-coupling bits of a regulator's bytes 19-21; only bits 23-16 stay in the on-only mode.
uint32_t CouplingBits(const TRegliShadow &r)
{
    // Bits 15-8 stay free for the motion sensor's flags, and 0xF7 leaves out bit 3 of each
    // reaction byte. Bytes 0x05, 0x04 and 0x02 give 0x02040005.
    return (Cfg(r, 19) & 0x0Fu) | (uint32_t(Cfg(r, 20) & 0xF7) << 16) | (uint32_t(Cfg(r, 21) & 0xF7) << 24);
}

// Bit 0x2000 is the on-and-off mode. Without it the off reaction in the top byte is dropped:
// 0x02040100 becomes 0x00040100.
uint32_t OnOnlyMask(uint32_t w) { return (w & 0x2000) ? w : w & 0x00FFFFFCu; }

QString CurveText(const TTrVz2SetupModel &m, uint32_t code)
{
    const QString t = L(m, (code & 1) ? "TRVZ/Regli/Config/Low" : "TRVZ/Regli/Config/Normal");
    // Two codes share a curve number: code 4 is curve 3 normal and code 5 is curve 3 low, marked
    // by the first letter of the translated word.
    return QString::number(code / 2 + 1) + (t.isEmpty() ? QString() : t.left(1));
}

} // namespace

// ---- Motion-sensor part ----

bool PirUsable(const TTrVz2SetupModel &m) { return m.PocetPir > 0 && m.NastaveniPIR[0] >= 5; }

uint32_t PirProfileWord(const TTrVz2SetupModel &m)
{
    // A missing and a disabled sensor both give 0, the value of the first entry in
    // PirProfileItems().
    if (!PirUsable(m) || !(Cfg(m.NastaveniPIR, 1) & 0x80))
        return 0;
    uint32_t w = 0x100;
    if (Cfg(m.NastaveniPIR, 1) & 0x10)
        w |= 0x200;
    // Bits 7-3 of configuration byte 2 move to bits 15-11: 0x30 becomes 0x3000, so 0x1000 is the
    // trimmer and 0x2000 the on-and-off mode.
    w |= uint32_t((Cfg(m.NastaveniPIR, 2) >> 3) & 0x1F) << 11;
    if (RegUsable(m, 0))
        w |= CouplingBits(m.NastaveniRegLi[0]);
    return OnOnlyMask(w);
}

uint32_t PirControlWord(const TTrVz2SetupModel &m, int32_t n)
{
    // The mask keeps the sensor's flags and removes the coupling bits of regulator 0, which would
    // otherwise mix with those of regulator n.
    uint32_t c = PirProfileWord(m) & 0xFFF0u;
    if (RegUsable(m, n))
        c |= CouplingBits(m.NastaveniRegLi[size_t(n)]);
    return OnOnlyMask(c);
}

std::vector<TItem> PirProfileItems(const TTrVz2SetupModel &m)
{
    struct Row {
        const char *mode, *tx, *par;
        uint32_t value;
        bool trimOnly;
    };
    // The values use the layout of PirProfileWord(), with 0x400 added as a mark for "other"
    // settings. The rows of mode A carry 0x2000 and those of mode B do not.
    static const Row rows[] = {
        {"TRVZ/RxPir/Config/PIRModeA", "TRVZ/RxPir/Config/ProfileMakroT0", "TRVZ/RxPir/Config/ProfileMakroPTrim",
         0x7100, true},
        {"TRVZ/RxPir/Config/PIRModeA", "TRVZ/RxPir/Config/ProfileMakroT0", "TRVZ/RxPir/Config/ProfileMakroPDefine",
         0x6100, false},
        {"TRVZ/RxPir/Config/PIRModeA", "TRVZ/RxPir/Config/ProfileMakroT0", "TRVZ/RxPir/Config/ProfileMakroPOther",
         0x2500, false},
        {"TRVZ/RxPir/Config/PIRModeA", "TRVZ/RxPir/Config/ProfileMakroT1", "TRVZ/RxPir/Config/ProfileMakroPTrim",
         0x7300, true},
        {"TRVZ/RxPir/Config/PIRModeA", "TRVZ/RxPir/Config/ProfileMakroT1", "TRVZ/RxPir/Config/ProfileMakroPDefine",
         0x6300, false},
        {"TRVZ/RxPir/Config/PIRModeA", "TRVZ/RxPir/Config/ProfileMakroT1", "TRVZ/RxPir/Config/ProfileMakroPOther",
         0x2700, false},
        {"TRVZ/RxPir/Config/PIRModeB", "TRVZ/RxPir/Config/ProfileMakroT0", "TRVZ/RxPir/Config/ProfileMakroPDefine",
         0x4100, false},
        {"TRVZ/RxPir/Config/PIRModeB", "TRVZ/RxPir/Config/ProfileMakroT0", "TRVZ/RxPir/Config/ProfileMakroPOther",
         0x4500, false},
        {"TRVZ/RxPir/Config/PIRModeB", "TRVZ/RxPir/Config/ProfileMakroT1", "TRVZ/RxPir/Config/ProfileMakroPDefine",
         0x4300, false},
        {"TRVZ/RxPir/Config/PIRModeB", "TRVZ/RxPir/Config/ProfileMakroT1", "TRVZ/RxPir/Config/ProfileMakroPOther",
         0x4700, false},
    };
    std::vector<TItem> items{{L(m, "TRVZ/RxPir/Config/ProfileDisable"), 0}};
    const QString makro = L(m, "TRVZ/RxPir/Config/ProfileMakro");
    const bool trim = m.HasFeature(16);
    for (const Row &r : rows) {
        if (r.trimOnly && !trim)
            continue;
        QString t = makro;
        // One replacement after the other, as the macro text is written: a mode text holding
        // "%t" is replaced again by the second pass.
        t.replace(QLatin1String("%m"), L(m, r.mode));
        t.replace(QLatin1String("%t"), L(m, r.tx));
        t.replace(QLatin1String("%p"), L(m, r.par));
        items.push_back({t, r.value});
    }
    return items;
}

std::vector<TItem> PirRegItems(const TTrVz2SetupModel &m, int32_t n, uint32_t C)
{
    auto item = [&m](const char *path, uint32_t v) { return TItem{L(m, path), v}; };
    // Following MODE is one setting for the whole sensor and is switched only through regulator 0,
    // so the others get just this entry.
    if (n > 0 && (C & 0x800))
        return {item("TRVZ/Regli/Control/ProfileTrimMode", 0x2900)};
    // On only: bits 23-16 are the on reaction byte. 0xA10100 means reaction 1 with time item 2 at
    // both levels, 0x40100 means reaction 4 without times.
    if ((C & 0x2100) == 0x100)
        return {item("TRVZ/Regli/Control/ProfileNone", 0x100),
                item("TRVZ/Regli/Control/ProfileSetTimeN", 0x800100),
                item("TRVZ/Regli/Control/ProfileSetTimeL", 0x200100),
                item("TRVZ/Regli/Control/ProfileSetTimeNL", 0xA00100),
                item("TRVZ/Regli/Control/ProfileNormal", 0x40100),
                item("TRVZ/Regli/Control/ProfileLow", 0x30100),
                item("TRVZ/Regli/Control/ProfileAutoSetTime", 0xA10100),
                item("TRVZ/RxPir/Config/ProfileMakroPOther", 0x500)};
    // On and off: the top byte adds the off reaction, so 0x2042100 is on 4 and off 2.
    if ((C & 0x2100) == 0x2100) {
        std::vector<TItem> items{item("TRVZ/Regli/Control/ProfileNone", 0x2100)};
        if ((C & 0x800) || m.HasFeature(128))
            items.push_back(item("TRVZ/Regli/Control/ProfileTrimMode", 0x2900));
        items.push_back(item("TRVZ/Regli/Control/ProfileNormOFF", 0x2042100));
        items.push_back(item("TRVZ/Regli/Control/ProfileNormLow", 0x3042100));
        items.push_back(item("TRVZ/Regli/Control/ProfileOFFOFF", 0x2002100));
        items.push_back(item("TRVZ/RxPir/Config/ProfileMakroPOther", 0x2500));
        return items;
    }
    // A disabled sensor has no 0x100 in its word and ends here with an empty list.
    return {};
}

int32_t FindItem(const std::vector<TItem> &items, const std::vector<uint32_t> &tryValues)
{
    // The order of the tried values decides, not the order of the items: a later value counts only
    // if no item has an earlier one.
    for (uint32_t v : tryValues)
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].Value == v)
                return int32_t(i);
    return -1;
}

int32_t PirProfileSelection(const std::vector<TItem> &items, uint32_t W)
{
    // A setting without an entry of its own falls back to "other": 0x3300 is not listed and
    // becomes 0x2700. The last try also ignores the transmit bit.
    const uint32_t second = (W & 0x2300) | 0x400;
    return FindItem(items, {W & 0xF300, second, second & 0x2500});
}

int32_t PirRegSelection(const std::vector<TItem> &items, uint32_t C)
{
    // While the reactions follow MODE the coupling bits do not matter and are masked out.
    // Otherwise flags such as 0x4000 and 0x200 are removed: 0x02047300 is looked up as 0x02042100.
    const uint32_t first = (C & 0x800) ? C & 0x2900 : C & 0xF7F7290Fu;
    const uint32_t second = (first & 0x2100) | 0x400;
    return FindItem(items, {first, second, second & 0x2500});
}

bool ChoosePirProfile(TTrVz2SetupModel &m, uint32_t V)
{
    if (!PirUsable(m))
        return false;
    uint8_t &b1 = Cfg(m.NastaveniPIR, 1);
    uint8_t &b2 = Cfg(m.NastaveniPIR, 2);
    if (V & 0x100) {
        b1 = uint8_t(b1 | 0x80);
        SetBit(b1, 0x10, V & 0x200);
        SetBit(b2, 0x20, V & 0x2000);
        // An "other" word leaves these bits alone. Otherwise bits 7, 6 and 4 of byte 2 are
        // replaced: 0x6100 sets bit 6 and clears bits 7 and 4.
        if (!(V & 0x400))
            b2 = uint8_t((b2 & 0x2F) | ((V >> 8) & 0xD0));
    } else {
        // Disabling also stops transmission, but byte 2 keeps its options for the next time.
        b1 = uint8_t(b1 & ~0x90);
    }
    m.ChangeObjPIR = true;
    return true;
}

bool ChoosePirRegProfile(TTrVz2SetupModel &m, int32_t n, uint32_t V)
{
    if (!PirUsable(m))
        return false;
    // An "other" word changes no byte, yet the motion object is still marked below.
    if (!(V & 0x400)) {
        // Bit 3 of byte 2 serves the whole sensor, so a choice for another regulator must not
        // touch it.
        if (n == 0)
            SetBit(Cfg(m.NastaveniPIR, 2), 0x08, V & 0x800);
        if (RegUsable(m, n)) {
            TRegliShadow &r = m.NastaveniRegLi[size_t(n)];
            // The upper half of byte 19 is no part of the profile and is kept.
            Cfg(r, 19) = uint8_t((Cfg(r, 19) & 0xF0) | (V & 0x0F));
            Cfg(r, 20) = uint8_t(V >> 16);
            Cfg(r, 21) = uint8_t(V >> 24);
            m.ChangeObjRegLiX[size_t(n)] = true;
        }
    }
    m.ChangeObjPIR = true;
    return true;
}

// ---- Regulator part ----

uint32_t RegliProfileWord(const TTrVz2SetupModel &m, int32_t n)
{
    if (!RegUsable(m, n))
        return 0;
    const TRegliShadow &r = m.NastaveniRegLi[size_t(n)];
    const uint8_t b1 = Cfg(r, 1);
    if (!(b1 & 0x80))
        return 0;
    uint32_t w = 0x40;
    if (b1 & 0x10)
        w |= 0x30; // transmitting implies the repeat bit
    if (b1 & 0x04)
        w |= 0x10;
    // In the first layout the word ends with the flags and carries no types or values.
    if (!m.Regli2Used)
        return w;
    const uint8_t b3 = Cfg(r, 3), b4 = Cfg(r, 4);
    if (b4 & 0x80)
        w |= 0x80;
    w |= b4 & 0x0Fu;
    const uint32_t normalType = (b3 >> 6) & 3, lowType = (b3 >> 4) & 3;
    w |= normalType << 26 | lowType << 24;
    uint32_t normal = Cfg(r, 6), low = Cfg(r, 5);
    // Type 1 stores a curve code, of which only the lower five bits count.
    if (normalType == 1)
        normal &= 0x1F;
    if (lowType == 1)
        low &= 0x1F;
    // The two top flags say that the value bytes are filled in. Enabled, transmitting and locked
    // with 0x84 in byte 4, both types 0 and values 0xB0 and 0xA0, the word is 0x30B0A0F4.
    return w | normal << 16 | low << 8 | 0x30000000u;
}

std::vector<uint32_t> RegliProfileWords(const TTrVz2SetupModel &m, int32_t n, bool dbgMode)
{
    const uint32_t w = RegliProfileWord(m, n);
    std::vector<uint32_t> words{w};
    if (w & 0x40) {
        // Bit 31 marks the entry that only switches the lock; its 0x80 bit shows the state after
        // the choice. Unlocking is offered only with dbgMode.
        if (!(w & 0x80))
            words.push_back((w | 0x80) | 0x80000000u);
        else if (dbgMode)
            words.push_back((w & ~0x80u) | 0x80000000u);
        words.push_back(0);
    }
    if (n == 0)
        words.insert(words.end(), {0xF4u, 0x30B0A0F4u, 0x30A094F4u});
    if (m.Regli2Used) {
        if (n == 0)
            words.push_back(0x32B03CF4u);
        words.push_back(0x3AC83CF4u);
        for (int32_t i = 0; i < m.PocetRegli && i < TTrVz2SetupModel::MaxRegli; ++i) {
            // Regulator i gets its own pair of curves, 2i for normal and 2i + 1 for low: index 1
            // gives 0x350203F5.
            words.push_back(0x350001F5u + uint32_t(i) * 0x20200u);
            words.push_back(0x350001F4u + uint32_t(i) * 0x20200u);
        }
    }
    return words;
}

TItem RegliProfileItem(const TTrVz2SetupModel &m, uint32_t Word, bool templateFirst)
{
    // Without the value flags the text shows no numbers, and ApplyRegliProfile() takes no values
    // from the returned word.
    if (templateFirst)
        Word &= ~0x30000000u;
    if (Word & 0x80000000u)
        return {L(m, (Word & 0x80) ? "Base/Config/ProfileLock" : "Base/Config/ProfileUnlock"), Word & ~0x80000000u};
    const bool valued = (Word & 0x30000000u) != 0;
    const auto hi = uint8_t(Word >> 16), lo = uint8_t(Word >> 8);
    QString text;
    if (!(Word & 0x40)) {
        text = L(m, "TRVZ/Regli/Config/ProfileDisable");
    } else if ((Word & 0xF000073u) == 0x70) {
        text = L(m, "TRVZ/Regli/Config/ProfileFeedBackControl");
        if (valued)
            text += QStringLiteral(" (%1 lx; %2 lx)").arg(Float8ToStr(hi).trimmed(), Float8ToStr(lo).trimmed());
    } else if ((Word & 0xF000073u) == 0x2000070) {
        text = L(m, "TRVZ/Regli/Config/ProfileFeedBackAndFix");
        if (valued)
            text += QStringLiteral(" (%1 lx; %2)").arg(Float8ToStr(hi).trimmed(), LevelToStr(lo));
    } else if ((Word & 0xF000070u) == 0x5000070) {
        text = L(m, "TRVZ/Regli/Config/ProfileUseCurves");
        // Each curve is named only if its own value flag is set.
        if (Word & 0x20000000u)
            text += QLatin1Char(' ') + CurveText(m, (Word >> 16) & 0x1F);
        if (Word & 0x10000000u)
            text += QLatin1Char('/') + CurveText(m, (Word >> 8) & 0x1F);
        if ((Word & 3) == 0)
            text += QStringLiteral("; ") + L(m, "TRVZ/Regli/Config/ProfileInternalLS");
        else if ((Word & 3) == 1)
            text += QStringLiteral("; ") + L(m, "TRVZ/Regli/Config/ProfileExternalLS");
    } else if ((Word & 0xF000070u) == 0xA000070) {
        text = L(m, "TRVZ/Regli/Config/ProfileFixOutputs");
        if (valued)
            text += QStringLiteral(" (%1; %2)").arg(LevelToStr(hi), LevelToStr(lo));
    } else {
        // Catches enabled combinations that fit no branch above, such as a regulator that does not
        // transmit.
        text = L(m, "TRVZ/Regli/Config/ProfileOther");
    }
    return {text, Word};
}

bool ApplyRegliProfile(TTrVz2SetupModel &m, int32_t n, uint32_t W)
{
    if (n < 0 || n >= m.PocetRegli || n >= TTrVz2SetupModel::MaxRegli)
        return false;
    // Marked even in the first layout, where nothing in the shadow changes here.
    m.ChangeObjRegLiX[size_t(n)] = true;
    if (!m.Regli2Used)
        return true;
    TRegliShadow &r = m.NastaveniRegLi[size_t(n)];
    if (W == 0)
        W = 0x84; // disabled, locked, the measurement bits as the standard profiles write them
    // A word without the lock bit only removes the lock; its other bits are ignored.
    if (!(W & 0x80)) {
        Cfg(r, 4) = uint8_t(Cfg(r, 4) & ~0x80);
        return true;
    }
    Cfg(r, 4) = uint8_t(Cfg(r, 4) | 0x80);
    SetBit(Cfg(r, 1), 0x80, W & 0x40);
    SetBit(Cfg(r, 1), 0x10, W & 0x20);
    SetBit(Cfg(r, 1), 0x04, W & 0x10);
    if (n > 0) {
        // Only the first regulator regulates to a light value of its own at the normal level.
        if ((W & 0x0C000000u) == 0)
            W = (W | 0x04000000u) & ~0x02FF0000u;
        // With low type 0 the low value is zeroed too, so for a further regulator 0x30B0A0F4 ends
        // as 0x340000F4: curve code 0 at the normal level and 0 at the low one.
        if ((W & 0x03000000u) == 0)
            W &= ~0x0000FF00u;
    }
    Cfg(r, 4) = uint8_t((Cfg(r, 4) & 0xF0) | (W & 0x0F));
    // Disabling leaves types and values in place, so they are still there when the regulator is
    // enabled again.
    if (W & 0x40) {
        static constexpr std::array<uint8_t, 4> normalDefault{248, 1, 200, 0}, lowDefault{0, 0, 60, 0};
        uint8_t &b3 = Cfg(r, 3);
        const uint32_t normalType = (W >> 26) & 3, lowType = (W >> 24) & 3;
        // The default, indexed by type, is loaded only when the type changes, because the old
        // value has another meaning under the new type. A value carried by the word then replaces
        // it.
        if (normalType != uint32_t((b3 >> 6) & 3)) {
            b3 = uint8_t((b3 & 0x3F) | normalType << 6);
            Cfg(r, 6) = normalDefault[normalType];
        }
        if (W & 0x20000000u)
            Cfg(r, 6) = uint8_t(W >> 16);
        if (lowType != uint32_t((b3 >> 4) & 3)) {
            b3 = uint8_t((b3 & 0xCF) | lowType << 4);
            Cfg(r, 5) = lowDefault[lowType];
        }
        if (W & 0x10000000u)
            Cfg(r, 5) = uint8_t(W >> 8);
    }
    return true;
}

bool SetRegliCount(TTrVz2SetupModel &m, int32_t N)
{
    int32_t A = m.ActiveRegliCount();
    const int32_t count = std::min(m.PocetRegli, TTrVz2SetupModel::MaxRegli);
    if (N < 0 || N > count || N == A)
        return false;
    if (A == 0) {
        TRegliShadow &r = m.NastaveniRegLi[0];
        Cfg(r, 1) = 0x94; // enabled, transmitting, repeating
        if (N >= 2) {
            // More regulators follow: the first one takes its own curves 0 and 1.
            Cfg(r, 3) = uint8_t((Cfg(r, 3) & 0x0F) | 0x50);
            Cfg(r, 6) = 0;
            Cfg(r, 5) = 1;
        } else {
            // Values are reset only when a type was not 0 before, so this test must come before
            // the types are cleared.
            if (Cfg(r, 3) & 0xF0) {
                Cfg(r, 6) = 248;
                Cfg(r, 5) = 0;
            }
            Cfg(r, 3) = uint8_t(Cfg(r, 3) & 0x0F);
        }
        Cfg(r, 4) = uint8_t(Cfg(r, 4) | 0x80);
        m.ChangeObjRegLiX[0] = true;
        A = 1;
    }
    // Starting from none with N = 1, A is already 1 here, so the other branch runs and disables
    // the remaining regulators.
    if (A < N) {
        const TRegliShadow src = m.NastaveniRegLi[size_t(A - 1)];
        const uint32_t srcNormal = (Cfg(src, 3) >> 6) & 3, srcLow = (Cfg(src, 3) >> 4) & 3;
        for (int32_t i = A; i < N; ++i) {
            TRegliShadow &r = m.NastaveniRegLi[size_t(i)];
            // Bytes 19-21 are not copied: each regulator keeps its own motion reactions.
            for (size_t b = 1; b <= 18; ++b)
                Cfg(r, b) = Cfg(src, b);
            uint8_t &b3 = Cfg(r, 3);
            // Type 0 is reserved for the first regulator, so a copy of it becomes type 2 with
            // level 200.
            if (((b3 >> 6) & 3) == 0) {
                b3 = uint8_t((b3 & 0x3F) | 0x80);
                Cfg(r, 6) = 200;
            } else if (srcNormal == 1 && Cfg(r, 6) == 2 * (A - 1)) {
                // A source on its own curve pair passes the pattern on: from index 1 with code 2,
                // the regulator at index 2 gets code 4. Another curve code is copied unchanged.
                Cfg(r, 6) = uint8_t(2 * i);
            }
            if (((b3 >> 4) & 3) == 0) {
                b3 = uint8_t((b3 & 0xCF) | 0x20);
                Cfg(r, 5) = 60;
            } else if (srcLow == 1 && Cfg(r, 5) == 2 * (A - 1) + 1) {
                Cfg(r, 5) = uint8_t(2 * i + 1);
            }
            m.ChangeObjRegLiX[size_t(i)] = true;
        }
    } else {
        // Only regulators the device has are marked: a shadow without an object is never written.
        for (int32_t i = N; i < count; ++i) {
            // Only the enable bit goes; the rest of the configuration stays in the shadow.
            Cfg(m.NastaveniRegLi[size_t(i)], 1) &= 0x7F;
            m.ChangeObjRegLiX[size_t(i)] = true;
        }
    }
    if (TDALIAC *ac = m.DaliAC(); ac && m.HasDaliACObj()) {
        // The two outputs of each regulator in use are application channels 2.. and 10..; a
        // change of the controller's configuration is undone on Cancel like any other.
        const TBytes before = ac->DaliACObject->MemConfig;
        // N = 2 gives 3 * 0x404 = 0xC0C, that is bits 2, 3, 10 and 11.
        ac->CheckAssignedCmdAddr(((1u << N) - 1) * 0x404u, false);
        if (ac->DaliACObject->MemConfig != before)
            m.ChangeObjDaliAC = true;
    }
    return true;
}

QString RegTabCaption(const TTrVz2SetupModel &m, int32_t g, int32_t A)
{
    // The index counts from 0 and the caption from 1: g = 2 shows [3]. The first tab carries the
    // name, with a number unless A is 1.
    if (g > 0)
        return QStringLiteral(" [%1]").arg(g + 1);
    const QString name = L(m, "TRVZ/Info/ObjTypeRegli");
    return A == 1 ? name : name + QStringLiteral(" [1]");
}

} // namespace TrVz2Profiles
