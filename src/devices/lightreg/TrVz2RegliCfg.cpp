/*
 * Decodes the configuration bytes of one regulator into the values and visibility flags of a setup
 * page, and encodes the user's changes back into the same bytes. Read takes any regulator index,
 * while the setters work on the regulator selected in the model, change just the bits their
 * control owns and set that regulator's change flag. Two byte layouts exist; Regli2Used picks one,
 * and fields missing from the first layout read as fixed defaults. Read is not a pure query: it
 * also stores the set points by type in RegLiPomocneH, from which Set takes the value after a
 * change of type, so a Read has to come before such a change. The list functions supply the combo
 * items, whose numbers must match what Read reports and the setters accept.
 */
#include "devices/lightreg/TrVz2RegliCfg.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/CurveEdit.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include <algorithm>

namespace {

// Configuration bytes of the two layouts that the page shares between rows.
struct TLayoutBytes {
    int32_t LowValue, NormalValue, DimmValue, StartLevel, OffLight, OffTime, Ramps, Offset;
    int32_t LowTime, NormalTime, Preload; // -1: not in this layout
};
constexpr TLayoutBytes Layout2{5, 6, 7, 12, 18, 17, 11, 10, 14, 15, 16};
// Here the dimm value and the start level are the same byte 5, so writing one changes the other.
// Bytes 9 and 11 hold a time in bits 6-0 and a flag of the automatic mode in bit 7.
constexpr TLayoutBytes Layout1{3, 4, 5, 5, 6, 7, 12, 13, 9, 10, 11};

// One step below LuxMin, so that the bar gets a position for 0 although codes 1-15 are not
// offered.
constexpr int32_t LuxBarMin = 15; // stands for 0 lx
constexpr int32_t LuxMin = 16;
constexpr int32_t LuxMax = 248;
constexpr int32_t LevelMax = 200;
// The offset byte has a sign bit and a size, hence two zeros; the bar gives them neighbouring
// positions and counts away from them on both sides.
constexpr int32_t OffsetZeroMinus = 100; // bar position of "minus 0"
constexpr int32_t OffsetZeroPlus = 101;  // bar position of "plus 0"

// Codes 1-15 and 249-255 can be stored but have no item in LuxItems.
bool InLuxList(int32_t v) { return v == 0 || (v >= LuxMin && v <= LuxMax); }

// Levels 200 down to 0 in half percent.
TRegliItems PlainLevels()
{
    TRegliItems items;
    for (int32_t v = LevelMax; v >= 0; --v)
        items.emplace_back(LevelToStr(v), v);
    return items;
}

} // namespace

TTrVz2RegliCfg::TTrVz2RegliCfg(TTrVz2SetupModel &model, const pugi::xml_document *doc) : m_(model), doc_(doc) {}

bool TTrVz2RegliCfg::L2() const { return m_.Regli2Used; }

bool TTrVz2RegliCfg::Dali() const { return m_.DaliSensor; }

QString TTrVz2RegliCfg::T(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// Unlike T, gives an empty string for a missing text, which DMinHint relies on.
QString TTrVz2RegliCfg::Hint(const char *path) const { return LngTextDef(doc_, QLatin1String(path), QString()); }

// Shadow byte 0 holds the length, so configuration byte k lies at k + 1. An index outside the
// shadow reads as 0, which lets Read run without checks of its own for each byte.
int32_t TTrVz2RegliCfg::Byte(int32_t n, int32_t k) const
{
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli || k < 0 || k + 1 >= TTrVz2SetupModel::RegliShadowLen)
        return 0;
    return m_.NastaveniRegLi[size_t(n)][size_t(k + 1)];
}

// Does no range check, unlike Byte: the setters test the regulator index before they get here
// through Put.
uint8_t &TTrVz2RegliCfg::At(int32_t n, int32_t k) { return m_.NastaveniRegLi[size_t(n)][size_t(k + 1)]; }

// Replaces the bits in mask and keeps the others. Many bytes are shared by several controls, so a
// mask that is too wide would wipe a neighbour's setting.
void TTrVz2RegliCfg::Put(int32_t k, uint8_t v, uint8_t mask)
{
    uint8_t &b = At(m_.VybranaRegli, k);
    b = uint8_t((b & ~mask) | (v & mask));
}

// ---- Refresh ----

TRegliValueRow TTrVz2RegliCfg::ReadRow(int32_t n, bool low, bool locked)
{
    const TLayoutBytes &lb = L2() ? Layout2 : Layout1;
    TRegliValueRow r;
    // Byte 3 holds the normal level's type in bits 7-6 and the low level's in bits 5-4: 0x60 gives
    // normal 1 (curve) and low 2 (fixed level). The first layout knows just type 0.
    r.Type = L2() ? (Byte(n, 3) >> (low ? 4 : 6)) & 3 : 0;
    r.TypeEnabled = L2() && !locked;
    const int32_t value = Byte(n, low ? lb.LowValue : lb.NormalValue);
    // Remembers the value under its current type, slots 0-3 for the low row and 4-7 for the normal
    // one. When the user switches from lux to curve and back, Set finds the old lux value here.
    m_.RegLiPomocneH[size_t(n)][size_t((low ? 0 : 4) + r.Type)] = uint8_t(value);
    r.Time = L2() ? Byte(n, low ? lb.LowTime : lb.NormalTime) : Byte(n, low ? lb.LowTime : lb.NormalTime) & 0x7F;
    switch (r.Type) {
    case 0:
        r.List = RegliList::Lux;
        r.Select = value;
        // A stored code without an item needs an extra one, or the combo could not show it. The
        // list runs downwards, so 249-255 goes to the top and 1-15 does not.
        r.AddLuxItem = !InLuxList(value);
        r.AddLuxItemTop = value >= 128;
        r.BarMin = LuxBarMin;
        r.BarMax = LuxMax;
        // Codes 0-15 all show at position 15, and 249-255 at 248; the byte itself stays as it is.
        r.BarPos = std::clamp(value, LuxBarMin, LuxMax);
        r.BarVisible = true;
        break;
    case 1:
        r.List = RegliList::Curve;
        // The curve code is the low nibble, numbered as in CurveItems.
        r.Select = value & 0x0F;
        r.CurveBtnVisible = true;
        r.CurveExists = CurveExists(value);
        break;
    case 2:
        r.List = RegliList::Level;
        r.Select = value;
        r.BarMin = 0;
        r.BarMax = LevelMax;
        r.BarPos = std::min(value, LevelMax);
        r.BarVisible = true;
        break;
    // Type 3 has no list and no bar, so nothing is selected.
    default:
        r.List = RegliList::None;
        r.Select = -1;
        break;
    }
    return r;
}

// Returns the default state for an index out of range. Besides filling the state it updates
// RegLiPomocneH through ReadRow, which is why it is not const.
TRegliPageState TTrVz2RegliCfg::Read(int32_t n)
{
    TRegliPageState s;
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli)
        return s;
    const TLayoutBytes &lb = L2() ? Layout2 : Layout1;
    const auto &sh = m_.NastaveniRegLi[size_t(n)];
    const int32_t b1 = Byte(n, 1), b2 = Byte(n, 2), b4 = Byte(n, 4);
    s.Regli = n;
    // The regulator profile's bits 6 and 7: enabled with a full configuration, locked.
    s.GroupsVisible = sh[0] >= 22 && (b1 & 0x80) != 0;
    s.Locked = s.GroupsVisible && L2() && (b4 & 0x80) != 0;

    s.DimmValue = Byte(n, lb.DimmValue);
    s.DimmTime = L2() ? Byte(n, 13) : 0;
    s.DimmTimeVisible = L2();
    s.Normal = ReadRow(n, false, s.Locked);
    s.Low = ReadRow(n, true, s.Locked);

    if (L2()) {
        s.AutoMode = Byte(n, 3) & 7;
    } else {
        const bool a = Byte(n, 9) & 0x80, b = Byte(n, 11) & 0x80;
        // Inverse of the flags written by Set: both give 4, B alone 0, neither 1. Codes 1-3 are
        // written alike and so come back as 1. Flag A alone gives -1, which matches no item.
        s.AutoMode = a && b ? 4 : (b ? 0 : (a ? -1 : 1));
    }
    s.Preload = L2() ? Byte(n, lb.Preload) : Byte(n, lb.Preload) & 0x7F;
    // This is the position in the list, not the code. The two differ in the first layout: without
    // Regli29Used and with VerzeSlave 70 the codes are 0, 1, 4, so position 2 is code 4.
    int32_t autoIndex = -1;
    const TRegliItems autoItems = AutoModeItems();
    for (size_t i = 0; i < autoItems.size(); ++i)
        if (autoItems[i].second == s.AutoMode)
            autoIndex = int32_t(i);
    // A preload that is set is shown in any mode, so that it cannot stay hidden; a zero one
    // appears just in debug mode.
    s.PreloadVisible = s.Preload != 0 || (AppSetup.DbgMode && autoIndex != 1 && autoIndex != 2);

    s.Hysteresis = b2 >> 6;
    // The DALI sensor's step list runs upwards from 0.5 s, the other one down from 4 s.
    s.StepIndex = Dali() ? (b2 >> 4) & 3 : 3 - ((b2 >> 4) & 3);
    // In the second layout bits 3-2 belong to the power-on mode, so there is no period to read.
    s.PeriodIndex = L2() ? -1 : (b2 >> 2) & 3;

    s.LightSens = L2() ? b4 & 3 : 0;
    s.LightSensEnabled = L2() && !s.Locked;

    const bool restore = b1 & 0x20;
    if (L2()) {
        // Restore is a separate flag in byte 1; adding 16 puts it above the four mode bits, and
        // one number carries both.
        s.PonMode = (b2 & 0x0F) + (restore ? 16 : 0);
    } else if (m_.VerzeSlave <= 66) {
        s.PonEnabled = false;
        s.PonMode = 0;
    } else {
        // Inverse of the coding in SetPowerOn: stored 0, 1, 2, 3 mean mode 0 (off), 8 (automatic),
        // 1 (low) and 2 (normal).
        static constexpr int32_t kFirst[4] = {0, 8, 1, 2};
        s.PonMode = kFirst[b2 & 3] + (restore ? 16 : 0);
    }
    // In this order, so that the automatic mode wins over restore.
    const int32_t mode = s.PonMode;
    if (mode == 0)
        s.PonTicked = RegliPon::Off;
    if (mode == 1)
        s.PonTicked = RegliPon::Low;
    if (mode == 2)
        s.PonTicked = RegliPon::Normal;
    if (mode == 3)
        s.PonTicked = RegliPon::Dimm;
    // With restore set the exact comparisons above no longer match: mode 17 ticks Restore although
    // its low bits are 1. Mode 24 ticks Restore here and is then overruled by the automatic bit.
    if (mode > 15)
        s.PonTicked = RegliPon::Restore;
    if (mode & 8)
        s.PonTicked = RegliPon::Auto;
    s.PonDimmVisible = s.PonEnabled && L2();
    s.PonAutoBoxesVisible = (mode & 8) && L2();
    // Each box counts only together with the automatic bit 8: mode 0x0D ticks dimm and low, while
    // 0x05 ticks none.
    s.PonAutoDimm = (mode & 0xC) == 0xC;
    s.PonAutoNormal = (mode & 0xA) == 0xA;
    s.PonAutoLow = (mode & 0x9) == 0x9;

    const int32_t minLevel = Byte(n, 8);
    s.MinLevel = std::min(minLevel, LevelMax);
    // Taken from the byte before the cap at LevelMax. A minimum of 0 means not set and also hides
    // the switch-off time and light.
    s.MinSet = minLevel != 0;
    s.DMinLevel = L2() ? b4 & 0x30 : 0;
    // The DALI sensor's window has no dimmer minimum and no smart start level.
    s.DMinVisible = !Dali() && ((s.MinSet && m_.Regli29Used) || s.DMinLevel != 0);
    s.OffTime = Byte(n, lb.OffTime) & 0x7F;
    s.OffLight = Byte(n, lb.OffLight);
    s.OffVisible = s.MinSet;
    // The first layout has no maximum; 127 is the top code, which MaxLevelItems shows as level
    // 200.
    s.MaxLevel = L2() ? Byte(n, 9) & 0x7F : 127;
    s.MaxEnabled = L2();

    s.Offset = Byte(n, lb.Offset);
    // The bar ends at a size of 99: byte 0x85 (minus 5) gives 95, 0x05 gives 106, and 100 gives
    // 200 just like 99. The fixed codes 254 and 255 end up at position 1.
    const int32_t size = std::min(s.Offset & 0x7F, 99);
    s.OffsetBar = (s.Offset & 0x80) ? OffsetZeroMinus - size : size + OffsetZeroPlus;

    s.StartLevel = Byte(n, lb.StartLevel);
    s.StartEnabled = L2();
    s.SmartStart = !Dali() && L2() && (b4 & 0x40);
    s.SmartStartVisible = !Dali() && (s.SmartStart || (m_.Regli29Used && IsBetaFcnEnabled()));
    const int32_t ramps = Byte(n, lb.Ramps);
    s.Rise = ramps & 0x0F;
    s.Decay = ramps >> 4;

    s.Tx = b1 & 0x10;
    s.TxEnabled = (b1 & 0x80) && !s.Locked;
    s.Repeat = b1 & 0x04;
    s.Ack = b1 & 0x08;
    // 0x90 asks for the enabled bit 7 and the transmit bit 4 together; repeat and acknowledge have
    // no effect on the page without them.
    s.RepeatAckEnabled = (b1 & 0x90) == 0x90;
    // 0x14 is transmit plus repeat. The layout and version test is the same as in
    // TransmitPeriodShown.
    s.PeriodVisible = (b1 & 0x14) == 0x14 && m_.VerzeSlave >= 68 && !L2();
    return s;
}

// ---- Change handler ----

int32_t TTrVz2RegliCfg::BarSetPoint(bool low, int32_t v) const
{
    const int32_t n = m_.VybranaRegli;
    // The type is read from the shadow because the same bar serves lux and fixed levels: position
    // 15 becomes 0 on the lux list but stays 15 as a level.
    const int32_t type = L2() ? (Byte(n, 3) >> (low ? 4 : 6)) & 3 : 0;
    // On the lux list the bar's lowest position stands for 0 lx.
    if (type == RegliList::Lux) {
        if (v < LuxMin)
            return 0;
        if (v > LuxMax)
            return LuxMax;
    }
    return v;
}

// Writes the value of one control into the selected regulator. True means the control was accepted
// and the regulator marked changed; a control that exists just in the second layout leaves the
// bytes alone in the first. False comes for a bad index and for the two controls the DALI window
// lacks.
bool TTrVz2RegliCfg::Set(TRegliCtl ctl, int32_t v)
{
    const int32_t n = m_.VybranaRegli;
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli)
        return false;
    if (Dali() && (ctl == TRegliCtl::OutDMinLevel || ctl == TRegliCtl::SmartStartLevel))
        return false;
    const bool l2 = L2();
    const TLayoutBytes &lb = l2 ? Layout2 : Layout1;
    const auto c = uint8_t(v & 0xFF);
    auto &aux = m_.RegLiPomocneH[size_t(n)];
    switch (ctl) {
    case TRegliCtl::TypeNormal:
        if (l2) {
            Put(3, uint8_t((v & 3) << 6), 0xC0);
            // A value byte means something else under each type, so the value last read under the
            // new type replaces it. Values written by Set reach aux with the next Read, so the
            // page must refresh between edits to keep them.
            Put(6, aux[size_t(4 + (v & 3))]);
        }
        break;
    case TRegliCtl::TypeLow:
        if (l2) {
            Put(3, uint8_t((v & 3) << 4), 0x30);
            Put(5, aux[size_t(v & 3)]);
        }
        break;
    case TRegliCtl::SetPointDimm:
        Put(lb.DimmValue, c);
        break;
    case TRegliCtl::SetPointNormal:
        Put(lb.NormalValue, c);
        break;
    case TRegliCtl::SetPointNormalBar:
        Put(lb.NormalValue, uint8_t(BarSetPoint(false, v)));
        break;
    case TRegliCtl::SetPointLow:
        Put(lb.LowValue, c);
        break;
    case TRegliCtl::SetPointLowBar:
        Put(lb.LowValue, uint8_t(BarSetPoint(true, v)));
        break;
    case TRegliCtl::TimeDimm:
        if (l2)
            Put(13, c);
        break;
    case TRegliCtl::TimeNormal:
        // In the first layout the mask keeps bit 7, since the low time and the preload share their
        // bytes with the automatic mode flags.
        Put(lb.NormalTime, c, l2 ? 0xFF : 0x7F);
        break;
    case TRegliCtl::TimeLow:
        Put(lb.LowTime, c, l2 ? 0xFF : 0x7F);
        break;
    case TRegliCtl::TimeLowPreload:
        Put(lb.Preload, c, l2 ? 0xFF : 0x7F);
        break;
    case TRegliCtl::AutoMode:
        if (l2) {
            Put(3, c, 0x07);
        } else {
            // The first layout keeps the code in two flags: B alone 0, neither 1-3, both otherwise.
            const bool flagA = !(v >= 0 && v <= 3);
            // Code 4 sets both flags, code 0 just B and code 1 none, which Read turns back into 4,
            // 0 and 1.
            const bool flagB = v == 0 || flagA;
            Put(9, flagA ? 0x80 : 0, 0x80);
            Put(11, flagB ? 0x80 : 0, 0x80);
        }
        break;
    case TRegliCtl::LightSens:
        if (l2)
            Put(4, uint8_t(4 + (v & 3)), 0x0F);
        break;
    case TRegliCtl::OutMinLevel:
        Put(8, c);
        break;
    case TRegliCtl::OutDMinLevel:
        if (l2)
            Put(4, m_.Regli29Used ? uint8_t(v & 0x30) : 0, 0x30);
        break;
    case TRegliCtl::SmartStartLevel:
        if (l2)
            Put(4, v != -1 ? 0x40 : 0, 0x40);
        break;
    case TRegliCtl::OffTime:
        Put(lb.OffTime, c, 0x7F);
        break;
    case TRegliCtl::OffLight:
        Put(lb.OffLight, c);
        break;
    case TRegliCtl::OutMaxLevel:
        if (l2)
            Put(9, c, 0x7F);
        break;
    case TRegliCtl::OutOffset:
        Put(lb.Offset, c);
        break;
    case TRegliCtl::OutOffsetBar:
        // Inverse of the position computed in Read: 95 gives 5 with the sign bit, 0x85; 106 gives
        // 5; 100 gives 0x80 and 101 gives 0.
        Put(lb.Offset, v < OffsetZeroPlus ? uint8_t((OffsetZeroMinus - v) | 0x80) : uint8_t(v - OffsetZeroPlus));
        break;
    case TRegliCtl::StartLevel:
        Put(lb.StartLevel, c);
        break;
    }
    m_.ChangeObjRegLiX[size_t(n)] = true;
    return true;
}

bool TTrVz2RegliCfg::SetParams(int32_t hysteresis, int32_t stepIndex, int32_t periodIndex)
{
    const int32_t n = m_.VybranaRegli;
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli)
        return false;
    // Turns the list index back into the stored code, mirroring Read: outside the DALI window
    // index 1 ("2 s") is code 2.
    const int32_t hyst = hysteresis & 3, step = (Dali() ? stepIndex : 3 - stepIndex) & 3;
    // Byte 2 also holds the power-on mode, in bits 3-0 of the second layout and bits 1-0 of the
    // first, so the masks leave those out. Hysteresis 2 with step code 2 gives 0xA0; in the first
    // layout with period 3 it gives 0xAC.
    if (L2())
        Put(2, uint8_t(((hyst << 2) + step) << 4), 0xF0);
    else
        Put(2, uint8_t(((hyst << 4) + (step << 2) + (periodIndex & 3)) << 2), 0xFC);
    m_.ChangeObjRegLiX[size_t(n)] = true;
    return true;
}

bool TTrVz2RegliCfg::SetRamps(int32_t rise, int32_t decay)
{
    const int32_t n = m_.VybranaRegli;
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli)
        return false;
    // Both ramps share one byte and are written together, so the caller has to pass the unchanged
    // one too: rise 3 with decay 10 gives 0xA3.
    Put((L2() ? Layout2 : Layout1).Ramps, uint8_t(((decay & 0x0F) << 4) + (rise & 0x0F)));
    m_.ChangeObjRegLiX[size_t(n)] = true;
    return true;
}

bool TTrVz2RegliCfg::SetPowerOn(int32_t v, bool autoDimm, bool autoNormal, bool autoLow)
{
    const int32_t n = m_.VybranaRegli;
    // An unticked button: its partner's click does the work.
    if (v < 0 || n < 0 || n >= TTrVz2SetupModel::MaxRegli)
        return false;
    if (v == RegliPon::Auto)
        v += (autoDimm ? 4 : 0) + (autoNormal ? 2 : 0) + (autoLow ? 1 : 0);
    // Choosing any mode below 16 also clears restore, so the two cannot be left set together from
    // here.
    Put(1, v >= 16 ? 0x20 : 0, 0x20);
    if (L2()) {
        Put(2, uint8_t(v & 0x0F), 0x0F);
    } else {
        // The first layout has room for four codes: the three boxes of the automatic mode are
        // dropped, and modes without a code of their own, such as dimm or restore, store 0.
        const int32_t code = v == 1 ? 2 : (v == 2 ? 3 : ((v >= 8 && v <= 15) ? 1 : 0));
        Put(2, uint8_t(code), 0x03);
    }
    m_.ChangeObjRegLiX[size_t(n)] = true;
    return true;
}

// Handles a click on one of the three boxes. It rewrites the mode nibble and leaves the restore
// flag in byte 1 alone; dimm and low together give 8 + 4 + 1 = 13. Nothing is written unless the
// automatic mode is ticked and the layout has the boxes.
bool TTrVz2RegliCfg::SetPowerOnAutoTimes(bool autoTicked, bool autoDimm, bool autoNormal, bool autoLow)
{
    const int32_t n = m_.VybranaRegli;
    if (!autoTicked || !L2() || n < 0 || n >= TTrVz2SetupModel::MaxRegli)
        return false;
    Put(2, uint8_t(8 + (autoDimm ? 4 : 0) + (autoNormal ? 2 : 0) + (autoLow ? 1 : 0)), 0x0F);
    m_.ChangeObjRegLiX[size_t(n)] = true;
    return true;
}

bool TTrVz2RegliCfg::SetTx(bool tx, bool repeat, bool ack)
{
    const int32_t n = m_.VybranaRegli;
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli)
        return false;
    // All three flags are written at once; the mask 0x1C spares the enabled bit 7 and the restore
    // bit 5 of the same byte.
    Put(1, uint8_t((tx ? 0x10 : 0) | (ack ? 0x08 : 0) | (repeat ? 0x04 : 0)), 0x1C);
    m_.ChangeObjRegLiX[size_t(n)] = true;
    return true;
}

// ---- Curves ----

int32_t TTrVz2RegliCfg::CurveArgument(bool low) const
{
    const int32_t n = m_.VybranaRegli;
    const TLayoutBytes &lb = L2() ? Layout2 : Layout1;
    const int32_t code = Byte(n, low ? lb.LowValue : lb.NormalValue) & 0x0F;
    // Each regulator in use owns two codes, so with two regulators 0-3 are valid and a higher code
    // gives -1 for no curve.
    if (code >= 2 * m_.PocetRegli)
        return -1;
    // Packs the editor's argument: curve code in bits 7-0, minimum level in bits 15-8, maximum
    // level from bit 16 on. Code 3, minimum 20 and maximum code 127 (level 200) give 0xC81403.
    int32_t a = code + (Byte(n, 8) << 8);
    if (m_.UsesRegli2Config(false))
        a += ((Byte(n, 9) & 0x7F) + 73) << 16;
    return a;
}

bool TTrVz2RegliCfg::CurveExists(int32_t code) const
{
    // The normal and the low curve of a regulator share one record: codes 4 and 5 both lead to
    // index 3. A record with three data bytes or fewer counts as no curve.
    const TZRF8CfgRecord *r = TZRF8CfgRecList::GetRecOfIndex(m_.CfgRec, 1, ((code >> 1) & 7) + 1);
    return r && r->GetDataLen() > 3;
}

uint32_t TTrVz2RegliCfg::DaliCurveEditMode() const
{
    TCurveEditMode mode = cemInLight16 | cemOutPercentNormalLow | cemShowBoth;
    if (L2() && m_.Prvek() && m_.Prvek()->FWVer > 274)
        mode |= cemInLight16DIV;
    return mode;
}

QString TTrVz2RegliCfg::DebugText(int32_t i) const
{
    QString text = QStringLiteral("RegCfg[%1]: \n").arg(i);
    if (i < 0 || i >= TTrVz2SetupModel::MaxRegli)
        return text;
    const auto &sh = m_.NastaveniRegLi[size_t(i)];
    // The length byte does not count itself, hence + 1: a length of 22 prints 23 bytes. The limit
    // keeps a length beyond the shadow from reading past its end.
    const int32_t count = std::min<int32_t>(sh[0] + 1, TTrVz2SetupModel::RegliShadowLen);
    QStringList pairs;
    for (int32_t k = 0; k < count; ++k)
        pairs << QStringLiteral("%1").arg(sh[size_t(k)], 2, 16, QLatin1Char('0')).toUpper();
    return text + pairs.join(QLatin1Char(' '));
}

// ---- Lists ----

TRegliItems TTrVz2RegliCfg::TypeItems() const
{
    return {{T("Regli/Config/RegType0"), 0}, {T("Regli/Config/RegType1"), 1}, {T("Regli/Config/RegType2"), 2}};
}

TRegliItems TTrVz2RegliCfg::LuxItems() const
{
    TRegliItems items;
    for (int32_t v = LuxMax; v >= LuxMin; --v)
        items.emplace_back(Float8ToStr(uint8_t(v)) + QStringLiteral(" lx"), v);
    items.emplace_back(QStringLiteral("0 lx"), 0);
    return items;
}

// Text of the extra item for a code that LuxItems lacks; the brackets set it apart from the
// regular ones.
QString TTrVz2RegliCfg::LuxItemText(int32_t value)
{
    return QLatin1Char('(') + Float8ToStr(uint8_t(value)) + QStringLiteral(" lx)");
}

TRegliItems TTrVz2RegliCfg::CurveItems() const
{
    TRegliItems items;
    for (int32_t r = 1; r <= m_.PocetRegli; ++r) {
        const QString digit = QString::number(r);
        // Replaces each "1" in the translated text, so that text may contain the digit only as the
        // regulator number. Regulator 3 gets codes 4 and 5.
        items.emplace_back(T("Regli/Config/Curve1N").replace(QLatin1Char('1'), digit), 2 * (r - 1));
        items.emplace_back(T("Regli/Config/Curve1L").replace(QLatin1Char('1'), digit), 2 * (r - 1) + 1);
    }
    return items;
}

TRegliItems TTrVz2RegliCfg::LevelItems(int32_t flags) const { return RegliLevelItems(flags, m_.DeviceFeatures); }

TRegliItems TTrVz2RegliCfg::SetPointLevelItems() const { return Dali() ? PlainLevels() : LevelItems(7); }

TRegliItems TTrVz2RegliCfg::StartLevelItems() const { return Dali() ? PlainLevels() : LevelItems(15); }

TRegliItems TTrVz2RegliCfg::TimeItems(TRegliTimeList list) const
{
    if (!Dali()) {
        // The normal and low lists are plain copies of the dimm list; the extended codes (and the
        // permanent setting) only with second-layout regulators.
        switch (list) {
        case TRegliTimeList::Preload:
            return RegliTimeItems(52, L2());
        case TRegliTimeList::Off:
            return RegliTimeItems(16, L2());
        default:
            return RegliTimeItems(112, L2());
        }
    }
    // Ascending codes: 10-127 always, 195-255 (ten times the time of code - 128, and 255 for
    // permanently) only with second-layout regulators; 128-194 never. The preload has no
    // permanent setting and starts with "no preload"; the insensitivity time holds only 10-127.
    TRegliItems items;
    if (list == TRegliTimeList::Preload)
        items.emplace_back(QStringLiteral("-"), 0);
    for (int32_t c = 10; c <= 255; ++c) {
        if (!(c <= 127 || (c >= 195 && L2())))
            continue;
        if ((list == TRegliTimeList::Preload && c == 255) || (list == TRegliTimeList::Off && c > 127))
            continue;
        QString text;
        // Must be tested before the next branch, which would also take 255 and show a time. Code
        // 200 shows ten times the time of code 72.
        if (c == 255)
            text = T("Regli/Config/TimePermanently");
        else if (c >= 128)
            text = SecondsToTimeStr(1, false, 10 * RegliTimeSeconds(c - 128));
        else
            text = SecondsToTimeStr(1, c <= 20, RegliTimeSeconds(c));
        items.emplace_back(text, c);
    }
    return items;
}

// The values are mode codes, but Read also tests positions 1 and 2 of this list, so inserting or
// reordering items changes when the preload is shown.
TRegliItems TTrVz2RegliCfg::AutoModeItems() const
{
    TRegliItems items{{T("Regli/Config/AutoFull"), 0}, {T("Regli/Config/AutoLeave"), 1}};
    if (L2())
        items.emplace_back(T("Regli/Config/AutoLeaveN"), 2);
    if (m_.Regli29Used)
        items.emplace_back(T("Regli/Config/AutoDimm"), 3);
    else if (L2() && AppSetup.DbgMode)
        items.emplace_back(QStringLiteral("AOFF = 011 = reserve"), 3);
    if (L2() || m_.VerzeSlave > 66)
        items.emplace_back(T("Regli/Config/AutoOff"), 4);
    if (L2()) {
        items.emplace_back(T("Regli/Config/AutoOffLow"), 5);
        items.emplace_back(T("Regli/Config/AutoOffNormal"), 6);
        items.emplace_back(T("Regli/Config/AutoOffDimm"), 7);
    }
    return items;
}

bool TTrVz2RegliCfg::HysteresisInPercent() const
{
    // Older sensor modules of the first layout regulate with a hysteresis in lux.
    return L2() || m_.VerzeSlave == 0 || m_.VerzeSlave > 80;
}

QString TTrVz2RegliCfg::HysteresisUnit() const
{
    return HysteresisInPercent() ? QStringLiteral("%") : QStringLiteral("lx");
}

TRegliItems TTrVz2RegliCfg::HysteresisItems() const
{
    // The DALI sensor's window lists the codes upwards, its unit beside the list.
    if (Dali() && HysteresisInPercent())
        return {
            {QStringLiteral("2,5"), 0}, {QStringLiteral("5"), 1}, {QStringLiteral("10"), 2}, {QStringLiteral("20"), 3}};
    if (Dali())
        return {
            {QStringLiteral("8"), 0}, {QStringLiteral("16"), 1}, {QStringLiteral("32"), 2}, {QStringLiteral("64"), 3}};
    if (HysteresisInPercent())
        return {{QStringLiteral(" 20 %"), 3},
                {QStringLiteral(" 10 %"), 2},
                {QStringLiteral("  5 %"), 1},
                {QStringLiteral("2,5 %"), 0}};
    return {{QStringLiteral("64 lx"), 3},
            {QStringLiteral("32 lx"), 2},
            {QStringLiteral("16 lx"), 1},
            {QStringLiteral(" 8 lx"), 0}};
}

TRegliItems TTrVz2RegliCfg::StepIntervalItems() const
{
    if (Dali())
        return {
            {QStringLiteral("0,5"), 0}, {QStringLiteral("1"), 1}, {QStringLiteral("2"), 2}, {QStringLiteral("4"), 3}};
    // These numbers are list indices, not stored codes: index 0 is code 3. Read and SetParams do
    // the conversion.
    return {{QStringLiteral("4 s"), 0},
            {QStringLiteral("2 s"), 1},
            {QStringLiteral("1 s"), 2},
            {QStringLiteral("0,5 s"), 3}};
}

TRegliItems TTrVz2RegliCfg::TransmitPeriodItems() const
{
    return {{QStringLiteral("1 min"), 0},
            {QStringLiteral("2 min"), 1},
            {QStringLiteral("5 min"), 2},
            {QStringLiteral("10 min"), 3}};
}

TRegliItems TTrVz2RegliCfg::LightSensItems() const
{
    TRegliItems items{{T("Regli/Config/LightSensLocal"), 0}, {T("Regli/Config/LightSensRF"), 1}};
    if (AppSetup.DbgMode) {
        items.emplace_back(QStringLiteral(" Rezerva02"), 2);
        items.emplace_back(T("Regli/Config/LightSensAuto"), 3);
    }
    return items;
}

TRegliItems TTrVz2RegliCfg::RampItems() const
{
    TRegliItems items;
    if (Dali()) {
        // Fixed seconds by code, upwards.
        const char *texts[] = {"< 5", "5",  "10", "15", "20", "25", "31", "36",
                               "41",  "46", "51", "56", "60", "66", "71", "76"};
        for (int32_t code = 0; code < 16; ++code)
            items.emplace_back(QString::fromLatin1(texts[code]), code);
        return items;
    }
    // Ramp code n is 5 n seconds (5.1 n in the first layout), rounded.
    for (int32_t code = 15; code >= 1; --code) {
        // Integer rounding by adding half of the divisor: code 15 gives 755 / 10 = 75 s, in the
        // first layout 770 / 10 = 77 s.
        const int32_t t = L2() ? (50 * code + 5) / 10 : (51 * code + 5) / 10;
        items.emplace_back(QStringLiteral(" %1 s").arg(t), code);
    }
    items.emplace_back(QStringLiteral(" <5 s"), 0);
    return items;
}

TRegliItems TTrVz2RegliCfg::MinLevelItems() const { return PlainLevels(); }

TRegliItems TTrVz2RegliCfg::DMinLevelItems() const
{
    // The values are bits 5-4 of byte 4 in place, as Read and Set handle them without a shift; the
    // levels 20, 2 and 0 are in half percent.
    return {{LevelToStr(20), 0x30}, {LevelToStr(2), 0x20}, {LevelToStr(0), 0x10}, {T("Regli/Config/DMinLevelEQ"), 0}};
}

TRegliItems TTrVz2RegliCfg::MaxLevelItems() const
{
    TRegliItems items;
    for (int32_t v = 127; v >= 0; --v)
        items.emplace_back(LevelToStr(v + 73), v);
    return items;
}

TRegliItems TTrVz2RegliCfg::OffsetItems() const
{
    TRegliItems items;
    // Plus sizes are stored as they are and minus sizes with 128 added, so minus 100 is 228 and
    // zero appears twice, as 0 and 128.
    for (int32_t v = 100; v >= 0; --v)
        items.emplace_back(QLatin1Char('+') + LevelToStr(v), v);
    for (int32_t v = 128; v <= 228; ++v)
        items.emplace_back(QLatin1Char('-') + LevelToStr(v - 128), v);
    if (m_.Regli29Used) {
        items.emplace_back(QStringLiteral("Fix: ") + T("Regli/Config/MinLevel"), 254);
        items.emplace_back(QStringLiteral("Fix: ") + LevelToStr(0), 255);
    }
    return items;
}

TRegliItems TTrVz2RegliCfg::OffLightItems() const
{
    TRegliItems items;
    for (int32_t v = 255; v >= 0; --v)
        items.emplace_back(QStringLiteral("> ") + Float8ToStr(uint8_t(v)) + QStringLiteral(" lx"), v);
    return items;
}

QString TTrVz2RegliCfg::RiseCaption() const
{
    // DecayCaption must use the same condition, because the two captions change their meaning
    // together: either rise and decay apart, or both in the first and manual in the second.
    if (L2() && (m_.VerzeSlave == 0 || m_.VerzeSlave > 65))
        return T("Config/Rise") + QLatin1Char('/') + T("Config/Decay");
    return T("Config/Rise");
}

QString TTrVz2RegliCfg::DecayCaption() const
{
    if (L2() && (m_.VerzeSlave == 0 || m_.VerzeSlave > 65))
        return T("Config/Manual");
    return T("Config/Decay");
}

QString TTrVz2RegliCfg::DMinCaption() const
{
    // The second text can appear when bits are stored although Regli29Used is not set, since Read
    // shows the control then.
    return m_.Regli29Used ? T("Regli/Config/DMinLevel") : QStringLiteral(" !DMINR!");
}

QString TTrVz2RegliCfg::DMinHint() const
{
    // A hint whose text is missing stays empty.
    QString hint = Hint("Regli/Config/DMinLevelHint");
    if (!hint.isEmpty())
        hint += QLatin1Char(' ') + T("Regli/State/ModeDimm") + QStringLiteral(", ") + T("Regli/Config/RegType2") +
                QStringLiteral(", ") + T("Regli/Config/RegType1");
    return hint;
}

QString TTrVz2RegliCfg::SmartStartCaption() const
{
    return m_.Regli29Used ? T("Regli/Config/SmartInitLevel") : QStringLiteral("?CFG05.6?");
}

bool TTrVz2RegliCfg::TransmitPeriodShown() const { return !L2() && m_.VerzeSlave >= 68; }

// ---- Retransmitter ----

QString TTrVz2RegliCfg::RetrInsertedText(int32_t word, bool daliSensor)
{
    if (daliSensor)
        return QStringLiteral("??%1??").arg(word & 0x3FFFF, 5, 16, QLatin1Char('0')).toUpper();
    // A word without a group part (an unset repeater, word 0) names no group: "?" rather than
    // an item without a text.
    const QString text = TZRF8Element::RetrConfigToStr((word & 0x3FFFF) + 0x400000, true);
    return text.isEmpty() ? QStringLiteral("?") : text;
}
