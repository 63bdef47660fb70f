/*
 * Edits one link record that tells light regulators how to react to a sender: the bytes are
 * unpacked into shadow fields, changed by the page's setters and packed again. The constructor
 * reads the device's firmware and features first, because Load chooses the byte layout by them.
 * SensInputChanged brings the sender's capabilities, which decide the actions that can be chosen.
 * Page works out the controls from the shadows, and several setters ask it whether their control
 * is enabled. Apply checks IsLinkValid, takes the bytes from Result and writes them to the record.
 * Special actions leave their bytes to the special part, implemented at the end, which shares
 * coupling and offset bits with the model.
 */
#include "devices/lightreg/TrVzRegliSensModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVzRegliAction79.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <algorithm>
#include <cmath>

using namespace TrVzRegli;

namespace {

// The dimm-fixed actions need this radio firmware without second-kind regulators, the special
// actions the next.
constexpr int32_t kDimmFixedFirmware = 0x106;
constexpr int32_t kSpecialFirmware = 0x200;
// Second-kind regulators run the full special functions from this firmware on.
constexpr int32_t kSpecialV2Firmware = 0x113;
// The first-layout coupling and offset lists are offered from this sensor-module version on.
constexpr int32_t kCouplingModule = 66;
// Senders with one of these input bits cannot use the special actions on a second-generation
// device whose specialVersion_ is below 2 (see ChoiceEnabled).
constexpr uint32_t kSenderValueKinds = 0xF00;

// With a mask of several bits this is true as soon as one of them is set, not only when all are.
constexpr bool has(uint32_t p, uint32_t bit) { return (p & bit) != 0; }

} // namespace

namespace TrVzRegli {

// The second number of a row is its position in the choice list, which need not follow the row
// order: 0x71 comes first here but sits at position 1, behind 0x72 at 0. The first generation has
// no 0x7A and no 0x7D, and its 0x79 accepts fewer sender kinds (0x0FF, not 0xFFF).
const std::vector<TSensSet> &ActionTable(TGeneration generation)
{
    static const std::vector<TSensSet> second = {
        {0x71, 1, 1, 0x00E, 0x007},  {0x72, 0, 0, 0x001, 0x043},  {0x77, 3, 1, 0x00E, 0x107},
        {0x78, 2, 0, 0x001, 0x143},  {0x73, 4, 1, 0x0EE, 0x003},  {0x74, 5, 0, 0x011, 0x021},
        {0x75, 6, 0, 0x011, 0x022},  {0x76, 7, 0, 0x011, 0x043},  {0x7E, 8, 4, 0xC00, 0x008},
        {0x7F, 9, 3, 0x300, 0x031},  {0x70, 10, 2, 0x0FF, 0x081}, {0x79, 11, 0, 0xFFF, 0x200},
        {0x7A, 12, 1, 0x0EE, 0x600}, {0x7D, 13, 4, 0x800, 0x800},
    };
    static const std::vector<TSensSet> first = {
        {0x71, 1, 1, 0x00E, 0x007}, {0x72, 0, 0, 0x001, 0x043},  {0x77, 3, 1, 0x00E, 0x107},
        {0x78, 2, 0, 0x001, 0x143}, {0x73, 4, 1, 0x0EE, 0x003},  {0x74, 5, 0, 0x011, 0x021},
        {0x75, 6, 0, 0x011, 0x022}, {0x76, 7, 0, 0x011, 0x043},  {0x7E, 8, 4, 0xC00, 0x008},
        {0x7F, 9, 3, 0x300, 0x031}, {0x70, 10, 2, 0x0FF, 0x081}, {0x79, 11, 0, 0x0FF, 0x200},
    };
    return generation == TGeneration::First ? first : second;
}

// Rounds up: the result is the first code whose lux value is not below the request, which relies
// on Float8ToDouble rising with the code. A request above all lower codes ends at MaxLightCode.
// NaN would end there too, so SetTypedLight refuses it beforehand.
int32_t LuxToLightCode(double lux)
{
    for (int32_t code = 0; code < MaxLightCode; ++code)
        if (Float8ToDouble(uint8_t(code)) >= lux)
            return code;
    return MaxLightCode;
}

} // namespace TrVzRegli

// The order matters: Load and the special part read regli2Used_, specialVersion_ and the versions,
// so the element is examined first. Without an element there are no output boxes, and IsLinkValid
// stays false.
TTrVz2RegliSensModel::TTrVz2RegliSensModel(TGeneration generation, TZRF8Element *Prvek, TZRF8TxRec *TxRec,
                                           std::unique_ptr<TRegliSpecialPart> special)
    : generation_(generation), table_(ActionTable(generation)), prvek_(Prvek), special_(std::move(special))
{
    if (Prvek) {
        if (SecondGeneration()) {
            Prvek->GetFWParams(true);
            verzeMaster_ = Prvek->FWVer;
            verzeSlave_ = Prvek->FW2Ver >> 4;
            features_ = LightRegFeatures(Prvek);
            regli2Used_ = (features_ & LightReg::FeatRecordsR2) != 0;
            regli29Used_ = (features_ & LightReg::FeatLevelRefs) != 0;
        } else if (Prvek->MemBase.Length >= 16 && int32_t(Prvek->MemBase.Mem.size()) >= 16 &&
                   Prvek->MemConfig.Length >= 31 && Prvek->MemConfig.Mem.size() >= 31) {
            // The version is two bytes, high byte first: 1 and 6 give 0x106, the value of
            // kDimmFixedFirmware. If either memory block is too short, both versions keep their
            // initial values.
            verzeMaster_ = Prvek->MemBase.Mem[14] * 256 + Prvek->MemBase.Mem[15];
            verzeSlave_ = Prvek->MemConfig.Mem[30];
        }
        // The regulators in object order; the first generation has one output box.
        const size_t boxes = SecondGeneration() ? 4 : 1;
        // Object indexes stop at 7 because each output is one bit of record byte 7. The first box
        // carries the object's name, later ones the numbers 2 to 4.
        for (int32_t i = 0; i < 8 && outputs_.size() < boxes; ++i) {
            TZRF8Object *o = Prvek->ObjectOfIndex(i);
            if (!o || (o->ObjType != LightRegObj::RegliGen1 && o->ObjType != LightRegObj::RegliGen2))
                continue;
            // One second-kind regulator is enough to switch the whole page to the second-kind
            // rules, even if the feature word did not. Firmware 0x112 gives special version 1,
            // 0x113 gives 2.
            if (o->ObjType == LightRegObj::RegliGen2 && SecondGeneration()) {
                regli2Used_ = true;
                specialVersion_ = verzeMaster_ < kSpecialV2Firmware ? 1 : 2;
            }
            outputs_.push_back({o->Index,
                                outputs_.empty() ? Prvek->Nazev(o->Index, false) : QString::number(outputs_.size() + 1),
                                false});
        }
    }
    Load(TxRec);
    UpdateActions();
    // UpdateActions returns early when the loaded action is already the chosen one, so the fixed
    // bytes must be set here for a freshly loaded record.
    FixBytes();
}

TTrVz2RegliSensModel::~TTrVz2RegliSensModel() = default;

// Tells whether byte 10 of the second layout holds the percent level (dosv_) or the light code
// (lcv_). The low four bits 0x0D mean dimming with the link's level. The off side decides only
// when the on side does not use the link's level: on 0x04 with off 0x0D gives the percent level,
// on 0x0C with off 0x0D the light code.
bool TTrVz2RegliSensModel::ByteTenIsLevel(uint8_t on, uint8_t off) const
{
    return (on & 0x0F) == 0x0D || (!(on & 0x08) && (off & 0x0F) == 0x0D);
}

// A null record leaves the shadows at their initial values. The outputs must already be listed,
// since only listed boxes take their bit from byte 7.
void TTrVz2RegliSensModel::Load(TZRF8TxRec *TxRec)
{
    if (!TxRec)
        return;
    for (int32_t i = 0; i < 16; ++i)
        loaded_[size_t(i)] = uint8_t(TxRec->GetRecData(i, 0xFF));
    // loaded_ keeps the bytes as read and is what the special part gets, while the setters work on
    // shadow_.
    shadow_ = loaded_;
    Flags = TLinkRecordEdit::Load(*TxRec);
    for (TRegliOutput &o : outputs_)
        o.Checked = (shadow_[7] >> o.ObjIndex) & 1;
    const int32_t fnc = shadow_[8];
    const uint8_t b9 = shadow_[9];
    const bool secondBits = (b9 & 0xC0) == 0xC0;
    if (fnc == FncAllowed) {
        // The allowed-command bits share byte 9 with the layout mark; the levels are read as OK
        // writes them, so that a record is written back as it was stored.
        if (secondBits && regli2Used_) {
            (ByteTenIsLevel(shadow_[12], shadow_[13]) ? dosv_ : lcv_) = shadow_[10];
            // In the second layout byte 11 is the dimm time, because byte 10 carries light or
            // level alone. In the first layout bytes 10 and 11 hold light and level side by side,
            // as Result writes them.
            tmdv_ = shadow_[11];
        } else {
            lcv_ = shadow_[10];
            dosv_ = shadow_[11];
        }
        // The first generation keeps the coupling and offset beside the allowed commands.
        if (!SecondGeneration())
            specialOn_ = specialOff_ = b9 & 0x0F;
    } else if (fnc > FncAllowed && fnc <= 0x7F) {
        if (secondBits) {
            regli1Mode_ = false;
            // Regulators of the first kind read only the first layout: writing this record back
            // would move its bytes, so it is only shown.
            readOnly_ = !regli2Used_;
            if (!IsSpecialFnc(fnc))
                (ByteTenIsLevel(shadow_[12], shadow_[13]) ? dosv_ : lcv_) = shadow_[10];
            // The low four bits of byte 9 are the dimm-time actions: bits 1-0 for the on side,
            // bits 3-2 for the off side. In the first layout the same bits are coupling and offset
            // instead.
            stdx_ = b9 & 0x0F;
            tmdv_ = shadow_[11];
        } else {
            regli1Mode_ = true;
            if (!IsSpecialFnc(fnc)) {
                lcv_ = shadow_[10];
                dosv_ = shadow_[11];
            }
        }
        // Without a special part nothing here can interpret or rebuild these bytes, so the link is
        // only shown.
        if (IsSpecialFnc(fnc) && !special_)
            readOnly_ = true;
        if (regli1Mode_) {
            specialOn_ = uint8_t(specialOn_ | (b9 & 0x0F));
            // 0x7A keeps an off side of its own.
            if (fnc != FncSpecialOnOff)
                specialOff_ = specialOn_;
        }
    }
    // The part's Load may replace specialOn_ and specialOff_ through the model's setters, so byte
    // 9's coupling and offset bits are merged in after it, not before.
    if (special_) {
        special_->Load(*this, loaded_);
        // The first layout keeps the coupling and offset of every action in byte 9.
        if (regli1Mode_)
            specialOn_ = uint8_t(specialOn_ | (b9 & 0x0F));
    }
    // The first generation marks an unticked rewrite box by bits 7-4 = 0001 whatever the action.
    if (SecondGeneration())
        rewriteTag_ = (fnc == 0x71 || fnc == 0x77) && (b9 & 0x10) ? 1 : 0;
    else
        rewriteTag_ = (b9 & 0xF0) == 0x10 ? 1 : 0;
    // Bit 4 of byte 9 depends on the action: here it sets useLCV_, for 0x71 and 0x77 it is the
    // rewrite mark. Result puts it back in the same place.
    useLCV_ = fnc == FncLightValue && (b9 & 0x10);
    // An action missing from the generation's table leaves cur_ null and position_ at -1.
    // IsLinkValid then refuses the link and Result returns the shadow bytes unchanged.
    cur_ = FindSensSetByFnc(table_, fnc);
    position_ = cur_ ? cur_->Index : -1;
}

// Decides by the device alone, whatever the sender; ChoiceEnabled adds the sender's side. With
// second-kind regulators every row is offered. Otherwise firmware 0x105 loses 0x77 and 0x78,
// firmware 0x1FF loses 0x79, and 0x7A is never offered.
bool TTrVz2RegliSensModel::ChoiceOffered(const TSensSet &row) const
{
    if (!regli2Used_) {
        if ((row.FNC == 0x77 || row.FNC == 0x78) && verzeMaster_ < kDimmFixedFirmware)
            return false;
        if (row.FNC == FncSpecial && verzeMaster_ < kSpecialFirmware)
            return false;
        if (row.FNC == FncSpecialOnOff)
            return false;
    }
    return true;
}

QString TTrVz2RegliSensModel::ChoiceCaption(const TSensSet &row) const
{
    const QString indent = SecondGeneration() ? QStringLiteral("    ") : QStringLiteral("      ");
    if (!ChoiceOffered(row))
        return indent + QStringLiteral("-");
    // The action code becomes part of the language key as two upper-case hex digits: 0x7A gives
    // "ObjRegli/TxFnc/TxFnc7A".
    const QString code = QStringLiteral("%1").arg(row.FNC, 2, 16, QLatin1Char('0')).toUpper();
    return indent + LngText(prvek_ ? prvek_->lngSoubor : nullptr, QStringLiteral("ObjRegli/TxFnc/TxFnc") + code);
}

// Walking the positions instead of the table puts the choices in position order. A row the device
// does not offer keeps its place with the caption "-" and icon -1, so the positions of the others
// do not shift.
std::vector<TSensSetChoice> TTrVz2RegliSensModel::Choices() const
{
    std::vector<TSensSetChoice> out;
    for (int32_t pos = 0; pos <= 16; ++pos) {
        const TSensSet *row = FindSensSetByIndex(table_, pos);
        if (!row)
            continue;
        out.push_back({ChoiceCaption(*row), pos, ChoiceOffered(*row) ? row->IconIndex : -1});
    }
    return out;
}

// A choice needs a sender bit in common with the row's mask: a row with 0x00E is refused for a
// sender with only 0x001. The firmware and regulator conditions of the row's parameter bits come
// after that.
bool TTrVz2RegliSensModel::ChoiceEnabled(int32_t position) const
{
    if (readOnly_)
        return false;
    const TSensSet *row = FindSensSetByIndex(table_, position);
    if (!row || !(row->SITMask & sensInputType_) || !ChoiceOffered(*row))
        return false;
    const uint32_t p = row->Param;
    if (has(p, PDimmFixed) && !(verzeMaster_ >= kDimmFixedFirmware || regli2Used_))
        return false;
    if (has(p, PSpecial)) {
        if (!special_ || !(verzeMaster_ >= kSpecialFirmware || regli2Used_))
            return false;
        if (SecondGeneration() && specialVersion_ < 2 && (sensInputType_ & kSenderValueKinds))
            return false;
    }
    if (has(p, PNoParams) && !regli2Used_)
        return false;
    return true;
}

// When the chosen position is not possible, position_ keeps the user's choice while cur_ stays at
// the old action. IsLinkValid refuses that mismatch, and a later change of sender can still bring
// the choice into force.
void TTrVz2RegliSensModel::UpdateActions()
{
    if (readOnly_ || !ChoiceEnabled(position_))
        return; // a disabled choice leaves the action as it was
    const TSensSet *row = FindSensSetByIndex(table_, position_);
    if (!row || row == cur_)
        return;
    // Leaving a dimm-fixed action leaves no dimming behind that the user did not choose.
    if (cur_ && has(cur_->Param, PDimmFixed) && !has(row->Param, PDimmFixed)) {
        // This must run while cur_ is still the old row. The fixed 0x0D becomes normal level
        // (0x04) on the on side and mode 2 on the off side, both without the link's level and
        // without timer actions.
        if ((shadow_[12] & 7) == ModeDimm)
            shadow_[12] = 0x04;
        if ((shadow_[13] & 7) == ModeDimm)
            shadow_[13] = 0x02;
        stdx_ = 0;
    }
    cur_ = row;
    FixBytes();
}

// Puts the bytes an action dictates into the shadows, so that the page shows what will be stored.
// 0x5C is timer action 1 in bits 7-6 and in bits 5-4 (0x50), bit 3 for the link's level and mode
// 4; 0x5D differs only in mode 5.
void TTrVz2RegliSensModel::FixBytes()
{
    if (readOnly_)
        return;
    const uint32_t p = Param();
    if (has(p, PDimmFixed))
        shadow_[12] = shadow_[13] = 0x0D;
    if (has(p, PLightValue))
        shadow_[12] = 0x5C; // normal level, the link's level, both timers reset
    if (has(p, PDirect))
        shadow_[12] = 0x5D; // dimming, the link's level, both timers reset
}

void TTrVz2RegliSensModel::SelectAction(int32_t position)
{
    position_ = position;
    UpdateActions();
}

// The new masks and the special part's context are stored before UpdateActions, which judges the
// waiting position by them. A choice refused for the former sender may take effect here.
void TTrVz2RegliSensModel::SensInputChanged(uint32_t inputType, uint32_t btnMask)
{
    sensInputType_ = inputType;
    sensBtns_ = btnMask;
    if (special_)
        special_->InputChanged(inputType);
    UpdateActions();
}

void TTrVz2RegliSensModel::SetOutput(int32_t box, bool checked)
{
    if (readOnly_ || box < 0 || box >= int32_t(outputs_.size()))
        return;
    // The first generation's single regulator cannot be left out.
    outputs_[size_t(box)].Checked = SecondGeneration() ? checked : true;
}

TFlagBoxState TTrVz2RegliSensModel::AckBox() const
{
    return CapabilityBoxState(sensInputType_, SensInput::AckAble, Flags.Ack);
}

TFlagBoxState TTrVz2RegliSensModel::SecurityBox() const
{
    return CapabilityBoxState(sensInputType_, SensInput::SecureAble, Flags.Security);
}

// ---- the page ----

bool TTrVz2RegliSensModel::LevelBoxEnabledFor(int32_t mode) const
{
    // The modes that may take the link's level depend on the regulator: automatic, normal and
    // dimming in the first generation, normal and dimming for first-kind regulators in the second,
    // dimming alone for second-kind ones. The allowed-commands action has no such limit.
    if (has(Param(), PAllowed))
        return true;
    if (!SecondGeneration())
        return mode == ModeAuto || mode == ModeNormal || mode == ModeDimm;
    return regli2Used_ ? mode == ModeDimm : (mode == ModeNormal || mode == ModeDimm);
}

// When both sides dimm on second-kind regulators, the off side goes to the zero level instead of
// the link's. Its box is then shown ticked but cannot be changed, and it does not count as a use
// of the light or the percent level.
bool TTrVz2RegliSensModel::ZeroLevel() const
{
    return SecondGeneration() && regli2Used_ && (shadow_[12] & 7) == ModeDimm && (shadow_[13] & 7) == ModeDimm;
}

bool TTrVz2RegliSensModel::OnLevelChecked() const
{
    const uint32_t p = Param();
    if (has(p, POn)) {
        if (p & (PDimmFixed | PDirect | PLightValue))
            return true;
        // Bit 3 counts only in a mode that offers the box, so a bit left in the byte by another
        // mode does not tick it.
        return LevelBoxEnabledFor(shadow_[12] & 7) && (shadow_[12] & 8);
    }
    return has(p, PLightValue);
}

bool TTrVz2RegliSensModel::OffLevelChecked() const
{
    const uint32_t p = Param();
    if (!has(p, POff))
        return false;
    if (has(p, PDimmFixed))
        return (shadow_[13] & 8) != 0;
    if (ZeroLevel())
        return true;
    return LevelBoxEnabledFor(shadow_[13] & 7) && (shadow_[13] & 8);
}

// The light code is needed when a side takes the link's level in a mode other than dimming: 0x0C
// on the on side needs it, 0x0D does not. An action without an on mode counts as normal level.
bool TTrVz2RegliSensModel::LightInUse() const
{
    const uint32_t p = Param();
    const int32_t onMode = has(p, POn) ? shadow_[12] & 7 : ModeNormal;
    return (OnLevelChecked() && onMode != ModeDimm) ||
           (OffLevelChecked() && !ZeroLevel() && (shadow_[13] & 7) != ModeDimm);
}

// Wider than LightInUse: it also holds when the light code is in use, because the first layout
// stores light code and percent level together.
bool TTrVz2RegliSensModel::InitInUse() const { return OnLevelChecked() || (OffLevelChecked() && !ZeroLevel()); }

bool TTrVz2RegliSensModel::RewriteEnabled() const
{
    if (!has(Param(), PRewrite) || !has(Param(), POn) || has(Param(), PAllowed))
        return false;
    const int32_t m = shadow_[12] & 7;
    return m == ModeAuto || m == ModeNormal || m == ModeDimm || (m == ModeLow && regli29Used_);
}

uint8_t TTrVz2RegliSensModel::AllowedBits() const
{
    // Allowed[1] has no bit of its own. A sender with button bits 0xF gives 0xF0, one with only
    // 0x2 gives 0x20.
    const TRegliPage page = Page();
    return uint8_t((page.Allowed[0] ? 0x10 : 0) | (page.Allowed[2] ? 0x20 : 0) | (page.Allowed[3] ? 0x40 : 0) |
                   (page.Allowed[4] ? 0x80 : 0));
}

TRegliPage TTrVz2RegliSensModel::Page() const
{
    TRegliPage g;
    const uint32_t p = Param();
    const auto [onPath, offPath] = SideCaptionPaths(p);
    ShowOnSide(g, p, onPath);
    g.DimmRowsVisible = SecondGeneration() && regli2Used_ && !regli1Mode_;

    // The sender's buttons limit the modes.
    g.AllowedVisible = has(p, PAllowed);
    if (g.AllowedVisible) {
        const uint32_t b = sensBtns_;
        g.Allowed = {(b & 0xA) == 0xA, (b & 0x5) != 0, (b & 0x2) != 0, (b & 0x8) != 0, (b & 0xF) == 0xF};
    }
    g.SpecialVisible = has(p, PSpecial);
    g.SpecialOffVisible = has(p, PSpecial) && has(p, PSpecialOff);
    // The off side reads AllowedVisible and SpecialVisible to decide whether it is shown, so both
    // must be set before this call.
    ShowOffSide(g, p, offPath);
    ShowLevelRows(g, p);
    ShowRewriteAndCoupling(g, p);
    return g;
}

// The language paths of the on and off groups' captions.
std::pair<QString, QString> TTrVz2RegliSensModel::SideCaptionPaths(uint32_t p) const
{
    const uint8_t on = shadow_[12];
    QString onPath = QStringLiteral("Regli/Control/SetOn"), offPath = QStringLiteral("Regli/Control/SetOff");
    if (has(p, PLightValue)) {
        onPath = QStringLiteral("Regli/Control/SetLightPos");
        offPath = QStringLiteral("Regli/Control/SetLightNeg");
    }
    // Later cases replace earlier ones, so an on/off action wins over the other two. With on mode
    // 5 its caption path ends in "SetOnOff5".
    if (has(p, PUni))
        onPath = offPath = QStringLiteral("Regli/Control/SetUni");
    if (has(p, POnOff)) {
        onPath = QStringLiteral("Regli/Control/SetOnOff") + QString::number(on & 7);
        offPath = QStringLiteral("Regli/Control/SetOnOffElse");
    }
    return {onPath, offPath};
}

void TTrVz2RegliSensModel::ShowOnSide(TRegliPage &g, uint32_t p, const QString &onPath) const
{
    const uint8_t on = shadow_[12];
    TRegliSideState &o = g.On;
    o.CaptionPath = onPath;
    o.LevelPath = QStringLiteral("Regli/Control/UseRecLevel");
    if (has(p, POn)) {
        o.Mode = has(p, PAllowed) ? -1 : on & 7;
        o.ModeEnabled = !has(p, PAllowed);
        o.DimmTime = TimeItem(stdx_ & 3, tmdv_);
        // The timer action belongs to the side, but the time code does not: both sides show byte
        // 15 for the normal and byte 14 for the low-level timer.
        o.NormalTime = TimeItem(on >> 6, shadow_[15]);
        o.LowTime = TimeItem((on >> 4) & 3, shadow_[14]);
        const bool fixed = (p & (PDimmFixed | PDirect | PLightValue)) != 0;
        o.Level.Enabled = !fixed && LevelBoxEnabledFor(on & 7);
        o.Level.Checked = OnLevelChecked();
    } else if (has(p, PLightValue)) {
        o.Mode = ModeNormal;
        o.Level.Checked = true;
    }
    o.Enabled = has(p, POn) && !(p & (PSpecial | PLightValue | PDirect | PDimmFixed));
    o.ModeEnabled = o.ModeEnabled && o.Enabled;
    o.Visible = cur_ && !(p & (PSpecial | PNoParams));
}

void TTrVz2RegliSensModel::ShowOffSide(TRegliPage &g, uint32_t p, const QString &offPath) const
{
    const uint8_t off = shadow_[13];
    TRegliSideState &f = g.Off;
    f.CaptionPath = offPath;
    f.Visible = cur_ && !g.AllowedVisible && !g.SpecialVisible && !has(p, PNoParams);
    f.LevelPath = ZeroLevel() || has(p, PDimmFixed) ? QStringLiteral("Regli/Control/UseZeroLevel")
                                                    : QStringLiteral("Regli/Control/UseRecLevel");
    if (has(p, POff)) {
        f.Enabled = !has(p, PDimmFixed);
        f.Mode = off & 7;
        f.ModeEnabled = f.Enabled;
        f.DimmTime = TimeItem((stdx_ >> 2) & 3, tmdv_);
        f.NormalTime = TimeItem(off >> 6, shadow_[15]);
        f.LowTime = TimeItem((off >> 4) & 3, shadow_[14]);
        f.Level.Checked = OffLevelChecked();
        f.Level.Enabled = f.Enabled && !ZeroLevel() && LevelBoxEnabledFor(off & 7);
    } else if (has(p, PLightValue)) {
        f.Mode = ModeOff;
        f.NormalTime = f.LowTime = f.DimmTime = TimeItem(0, 0);
    }
}

void TTrVz2RegliSensModel::ShowLevelRows(TRegliPage &g, uint32_t p) const
{
    const bool second = SecondGeneration();
    g.LightInUse = LightInUse();
    g.InitInUse = InitInUse();
    g.LevelGroupVisible = !(p & (PSpecial | PNoParams));
    if (has(p, PLightValue)) {
        g.RadiosVisible = true;
    } else if (has(p, PDirect)) {
        // The first generation types the direct level's initial level.
        g.InitVisible = !second;
    } else {
        // The first layout has a byte for each value, so both rows are shown. The second has only
        // byte 10 for the two, so a single row appears and the light row wins.
        const bool plain = !regli2Used_ || regli1Mode_;
        g.LightVisible = plain || g.LightInUse;
        g.InitVisible = plain || (g.InitInUse && !g.LightInUse);
        g.InitInLightRow = g.InitVisible && !g.LightVisible;
    }
    if (g.LightInUse)
        g.LightText = Float8ToStr(lcv_);
    // The level is kept in half percents: 200 is shown as 100.0 and 67 as 33.5.
    if (g.InitInUse)
        g.InitText = QString::number(dosv_ / 2.0, 'f', 1);
}

// The rewrite box, and the motion coupling and second-output offset of the first layout.
void TTrVz2RegliSensModel::ShowRewriteAndCoupling(TRegliPage &g, uint32_t p) const
{
    const bool second = SecondGeneration();
    if (has(p, PRewrite)) {
        g.Rewrite.Visible = true;
        g.Rewrite.Enabled = RewriteEnabled();
        g.Rewrite.Checked = g.Rewrite.Enabled && rewriteTag_ == 0;
    }
    g.CouplingVisible = regli1Mode_ && !has(p, PSpecial) && (regli2Used_ || verzeSlave_ >= kCouplingModule);
    // The bit pair 3 matches no list item and is shown as no selection (-1). Since -1 is not 0, it
    // still keeps the first generation's lists visible below.
    auto item = [](int32_t bits) { return bits == 3 ? -1 : bits; };
    g.Coupling = item((specialOn_ >> 2) & 3);
    g.Offset = item(specialOn_ & 3);
    g.OffsetVisible = g.CouplingVisible;
    if (!second) {
        // The first generation keeps both lists beside every action, each shown from the newer
        // sensor module on or while it holds a value.
        g.CouplingVisible = cur_ && (verzeSlave_ > kCouplingModule || g.Coupling != 0);
        g.OffsetVisible = cur_ && (verzeSlave_ > kCouplingModule || g.Offset != 0);
        g.NormalTimeInUse = TimeInUse(TTimer::Normal);
        g.LowTimeInUse = TimeInUse(TTimer::Low);
        auto text = [this](int32_t b) {
            return SecondsToTimeStr(1, false, RegliTimeSeconds(shadow_[size_t(b)] & 0x7F));
        };
        if (g.NormalTimeInUse)
            g.NormalTimeText = text(15);
        if (g.LowTimeInUse)
            g.LowTimeText = text(14);
    }
}

void TTrVz2RegliSensModel::SetMode(bool on, int32_t mode)
{
    if (readOnly_ || mode < 0 || mode > ModeDimm)
        return;
    const TRegliPage g = Page();
    if (!(on ? g.On.ModeEnabled : g.Off.ModeEnabled))
        return;
    uint8_t &b = shadow_[on ? 12 : 13];
    // The timer actions in bits 7-4 survive a mode change, but the link's level (bit 3) survives
    // only into dimming: 0x5C becomes 0x5D for mode 5 and 0x52 for mode 2.
    b = uint8_t((b & 0xF0) | mode | (mode == ModeDimm ? (b & 8) : 0));
}

void TTrVz2RegliSensModel::SetLevelFromLink(bool on, bool checked)
{
    if (readOnly_)
        return;
    const TRegliPage g = Page();
    if (!(on ? g.On.Level.Enabled : g.Off.Level.Enabled))
        return;
    uint8_t &b = shadow_[on ? 12 : 13];
    b = uint8_t(checked ? b | 8 : b & ~8);
}

// An item holds the timer action in bits 9-8 and the time code in bits 7-0. The code is stored
// only with action 3, so other actions keep the earlier time. Item 0x325 for the on side's normal
// timer sets bits 7-6 of byte 12 and puts 0x25 into byte 15. The time codes are shared, so a new
// time also applies to the other side.
void TTrVz2RegliSensModel::SetTime(bool on, TTimer timer, int32_t item)
{
    if (readOnly_ || item < 0)
        return;
    const TRegliPage g = Page();
    if (!(on ? g.On.Enabled : g.Off.Enabled))
        return;
    const int32_t action = (item >> 8) & 3;
    const uint8_t code = uint8_t(item & 0xFF);
    uint8_t &b = shadow_[on ? 12 : 13];
    switch (timer) {
    case TTimer::Dimm: {
        const int32_t shift = on ? 0 : 2;
        stdx_ = uint8_t((stdx_ & ~(3 << shift)) | action << shift);
        if (action == 3)
            tmdv_ = code;
        break;
    }
    case TTimer::Normal:
        b = uint8_t((b & 0x3F) | action << 6);
        if (action == 3)
            shadow_[15] = code;
        break;
    case TTimer::Low:
        b = uint8_t((b & 0xCF) | action << 4);
        if (action == 3)
            shadow_[14] = code;
        break;
    }
}

void TTrVz2RegliSensModel::SetInitLevel(int32_t level)
{
    if (readOnly_ || !InitInUse())
        return;
    dosv_ = uint8_t(std::clamp(level, 0, 255));
}

// Steps through 100, 80, 50, 10 and 0 percent. Zero and any value between the presets go to 100
// percent.
void TTrVz2RegliSensModel::NextInitLevel()
{
    if (readOnly_ || !InitInUse())
        return;
    switch (dosv_) {
    case 200:
        dosv_ = 160;
        break;
    case 160:
        dosv_ = 100;
        break;
    case 100:
        dosv_ = 20;
        break;
    case 20:
        dosv_ = 0;
        break;
    default:
        dosv_ = 200;
        break;
    }
}

void TTrVz2RegliSensModel::StepInitLevel(int32_t direction)
{
    if (readOnly_ || !InitInUse())
        return;
    dosv_ = uint8_t(std::clamp(int32_t(dosv_) + (direction < 0 ? -1 : 1), 0, int32_t(DefaultLevel)));
}

void TTrVz2RegliSensModel::StepLight(int32_t direction)
{
    if (readOnly_ || !LightInUse())
        return;
    // The sum is formed as int32_t before clamping, so a step at either end of the range cannot
    // wrap round in the byte.
    lcv_ = uint8_t(std::clamp(int32_t(lcv_) + (direction < 0 ? -1 : 1), MinLightStep, MaxLightCode));
}

// False means that nothing was changed. Text outside the range is still accepted: the nearest end
// is taken by LuxToLightCode, and the note is given the typed value, the range and the value
// actually stored.
bool TTrVz2RegliSensModel::SetTypedLight(const QString &text, const QString &field, QString *note)
{
    double lux = 0;
    if (readOnly_ || !LightInUse() || !TextToFloat(text.trimmed(), lux) || !std::isfinite(lux))
        return false;
    lcv_ = uint8_t(LuxToLightCode(lux));
    if (note)
        *note = TypedRangeNote(field, text, lux, 0, Float8ToDouble(248), Float8ToStr(lcv_));
    return true;
}

bool TTrVz2RegliSensModel::SetTypedInitLevel(const QString &text, const QString &field, QString *note)
{
    double percent = 0;
    if (readOnly_ || !InitInUse() || !TextToFloat(text.trimmed(), percent) || !std::isfinite(percent))
        return false;
    // The limits are tested before the cast, because a value above 255 would wrap in the byte.
    // 33.3 percent gives 66.6, is rounded to 67 and is shown as 33.5.
    dosv_ = percent > 100 ? 200 : percent < 0 ? 0 : uint8_t(std::lround(percent * 2));
    if (note)
        *note = TypedRangeNote(field, text, percent, 0, 100, QString::number(dosv_ / 2.0, 'f', 1));
    return true;
}

// A time counts only where a side that the action has uses timer action 3: an on byte 0xC4 uses
// the normal time, 0x34 the low-level one. The second generation sets its times through SetTime,
// so the answer there is always false.
bool TTrVz2RegliSensModel::TimeInUse(TTimer timer) const
{
    if (SecondGeneration() || timer == TTimer::Dimm)
        return false;
    const int32_t shift = timer == TTimer::Normal ? 6 : 4;
    const uint32_t p = Param();
    return (has(p, POn) && ((shadow_[12] >> shift) & 3) == 3) || (has(p, POff) && ((shadow_[13] >> shift) & 3) == 3);
}

bool TTrVz2RegliSensModel::SetTypedTime(TTimer timer, const QString &text, const QString &field, QString *note)
{
    if (readOnly_ || !TimeInUse(timer))
        return false;
    const std::optional<double> seconds = EditTimeToSeconds(text.trimmed());
    if (!seconds)
        return false;
    uint8_t &b = shadow_[timer == TTimer::Normal ? 15 : 14];
    // The time code is seven bits wide; bit 7 is carried over from the stored byte and not shown
    // to the user.
    b = uint8_t((b & 0x80) | RegliSecondsToCode(*seconds, 0));
    if (note)
        *note = TypedRangeNote(field, text, *seconds, 0, RegliTimeSeconds(127),
                               SecondsToTimeStr(1, false, RegliTimeSeconds(b & 0x7F)));
    return true;
}

void TTrVz2RegliSensModel::StepTime(TTimer timer, int32_t direction)
{
    if (readOnly_ || !TimeInUse(timer))
        return;
    uint8_t &b = shadow_[timer == TTimer::Normal ? 15 : 14];
    b = uint8_t((b & 0x80) | std::clamp((b & 0x7F) + (direction < 0 ? -1 : 1), 0, 127));
}

// Changes only the on side's bits 3-2 and leaves the offset beside them: index 2 with offset 1
// gives 0x09. An index of -1 becomes 0, no change.
void TTrVz2RegliSensModel::SetCoupling(int32_t index)
{
    if (!readOnly_)
        specialOn_ = uint8_t((specialOn_ & ~0x0C) | std::clamp(index, 0, 2) << 2);
}

void TTrVz2RegliSensModel::SetOffset(int32_t index)
{
    if (!readOnly_)
        specialOn_ = uint8_t((specialOn_ & ~0x03) | std::clamp(index, 0, 2));
}

// ---- OK ----

bool TTrVz2RegliSensModel::IsLinkValid() const
{
    // A chosen position that UpdateActions could not put into force differs from cur_->Index.
    // Without this test the link would be written with the previous action.
    if (readOnly_ || !cur_ || !(cur_->SITMask & sensInputType_) || cur_->Index != position_ ||
        !ChoiceEnabled(position_))
        return false;
    return std::any_of(outputs_.begin(), outputs_.end(), [](const TRegliOutput &o) { return o.Checked; });
}

// Works on a copy of the shadows, so bytes without a rule below, such as the time codes in 14 and
// 15, go out as they are. Special actions return early because their part fills bytes 9-15.
std::array<uint8_t, 16> TTrVz2RegliSensModel::Result() const
{
    std::array<uint8_t, 16> b = shadow_;
    if (!cur_)
        return b;
    const int32_t fnc = cur_->FNC;
    uint8_t outputs = 0;
    for (const TRegliOutput &o : outputs_)
        if (o.Checked)
            outputs = uint8_t(outputs | 1u << o.ObjIndex);
    b[7] = outputs;
    b[8] = uint8_t(fnc);
    if (IsSpecialFnc(fnc)) {
        if (special_)
            special_->Store(*this, b);
        return b;
    }
    const bool second = SecondLayout();
    const uint8_t layout = second ? 0xC0 : 0x00;
    uint8_t value = 0;
    switch (fnc) {
    case FncAllowed:
        value = AllowedBits();
        break;
    case 0x71:
    case 0x77:
        // Bit 4 marks an unticked rewrite box and is written only where the box can be used: 0xD0
        // in the second layout, 0x10 in the first.
        value = uint8_t(layout | (RewriteEnabled() && rewriteTag_ != 0 ? 0x10 : 0));
        break;
    case 0x72:
    case 0x78:
        value = second ? 0xC0 : 0x20;
        break;
    case 0x73:
    case 0x74:
    case 0x75:
    case 0x76:
        // In the first layout the action's last digit moves to the high half of the byte: 0x73
        // gives 0x30, 0x76 gives 0x60.
        value = second ? 0xC0 : uint8_t((fnc - 0x70) << 4);
        break;
    case FncNoParams:
        // Only the second layout has this action.
        value = 0xC0;
        break;
    case FncLightValue:
        value = uint8_t(layout | (useLCV_ ? 0x10 : 0));
        break;
    default:
        value = layout;
        break;
    }
    // Fixed bytes.
    if (fnc == 0x77 || fnc == 0x78)
        b[12] = b[13] = 0x0D;
    if (fnc == FncLightValue) {
        b[12] = 0x0C;
        b[13] = 0x02;
    }
    if (fnc == FncDirect)
        b[12] = uint8_t(b[12] | 0x08);
    // Bytes 12 and 13 must be final by now, since ByteTenIsLevel chooses byte 10 from them: 0x77
    // has 0x0D in both, so the percent level goes there. For the allowed commands, bits 7-6 both
    // set choose this branch too, the same test Load uses to read them back.
    if ((value & 0xC0) == 0xC0 && regli2Used_) {
        if (fnc != FncAllowed)
            value = uint8_t(value | (stdx_ & 0x0F));
        if (fnc != FncNoParams) {
            b[10] = ByteTenIsLevel(b[12], b[13]) ? dosv_ : lcv_;
            b[11] = tmdv_;
        }
    } else {
        // The first generation keeps the coupling and offset beside the allowed commands too.
        if (fnc != FncAllowed || !SecondGeneration())
            value = uint8_t(value | (specialOn_ & 0x0F));
        b[10] = lcv_;
        b[11] = dosv_;
    }
    // Runs last because either branch above may have filled bytes 10 and 11.
    if (fnc == FncNoParams)
        std::fill(b.begin() + 10, b.end(), uint8_t(0));
    b[9] = value;
    return b;
}

// On false the record is untouched. The security and acknowledge flags are masked in a copy, so
// the user's wish stays in Flags and returns when a sender that supports it is chosen.
bool TTrVz2RegliSensModel::Apply(TZRF8TxRec &rec) const
{
    if (!IsLinkValid())
        return false;
    const std::array<uint8_t, 16> b = Result();
    TLinkRecordEdit edit = Flags;
    // A flag the sender cannot set is not written.
    edit.Security = Flags.Security && SecurityBox().Enabled;
    edit.Ack = Flags.Ack && AckBox().Enabled;
    edit.Outputs = b[7];
    edit.Fnc = b[8];
    ApplyLinkRecordEdit(rec, edit);
    for (int32_t i = 9; i <= 15; ++i)
        rec.SetRecData(i, b[size_t(i)]);
    return true;
}

// ---- the special functions' part ----

TTrVzRegliSpecialPart::TTrVzRegliSpecialPart() : special_(std::make_unique<TTrVzRegliSpecial>()) {}

// Defined here, where TTrVzRegliSpecial is a complete type, as std::unique_ptr needs for deleting
// it.
TTrVzRegliSpecialPart::~TTrVzRegliSpecialPart() = default;

namespace {

// The generation goes first: for a first-generation device the layout bits of byte 9 do not
// matter.
TTrVzRegliSpecial::TLayout specialLayout(const TTrVz2RegliSensModel &model, bool secondLayout)
{
    if (!model.SecondGeneration())
        return TTrVzRegliSpecial::TLayout::Older;
    return secondLayout ? TTrVzRegliSpecial::TLayout::Second : TTrVzRegliSpecial::TLayout::First;
}

} // namespace

// The context is filled before the record is read. It is a snapshot of the model: of these values
// only the sender's input type is refreshed later, through InputChanged. Without an element the
// object count stays 0.
void TTrVzRegliSpecialPart::Load(TTrVz2RegliSensModel &model, const std::array<uint8_t, 16> &record)
{
    TRegliSpecialContext &c = special_->Context;
    c.Version = model.SpecialVersion();
    c.Features = model.DeviceFeatures();
    c.FWVer = model.VerzeMaster();
    c.SensInputType = model.SensInputType();
    c.ObjectCount = 0;
    if (TZRF8Element *e = model.Element())
        for (int32_t i = 0; i < 8; ++i)
            if (e->ObjectOfIndex(i))
                ++c.ObjectCount;
    // Reading goes by the mark in the record itself, while Store goes by the layout the model will
    // write.
    const TTrVzRegliSpecial::TLayout layout = specialLayout(model, (record[9] & 0xC0) == 0xC0);
    special_->Load(record, layout);
    // The first generation's 0x79 keeps eight plain bits in byte 10 of its own; the model's
    // special byte stays the coupling and offset of byte 9.
    if (layout == TTrVzRegliSpecial::TLayout::Older)
        return;
    model.SetSpecialOn(special_->On);
    model.SetSpecialOff(special_->Off);
}

void TTrVzRegliSpecialPart::Store(const TTrVz2RegliSensModel &model, std::array<uint8_t, 16> &b) const
{
    const TTrVzRegliSpecial::TLayout layout = specialLayout(model, model.SecondLayout());
    // In this layout the part does not hold the coupling and offset, so the model's bits are
    // placed in byte 9 here; the high half of the byte is kept.
    if (layout == TTrVzRegliSpecial::TLayout::Older)
        b[9] = uint8_t((b[9] & 0xF0) | (model.SpecialOn() & 0x0F));
    special_->Write(b, model.Fnc(), layout, model.STDx());
}

void TTrVzRegliSpecialPart::InputChanged(uint32_t inputType) { special_->Context.SensInputType = inputType; }
