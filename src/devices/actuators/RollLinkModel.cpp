/*
 * Edits one link between a sensor and the roller outputs on a copy, and writes it to the record in
 * Apply. The constructor decodes the record into flags, parameters and an entry of the action
 * table. That entry decides which fields count and whether positions or times are used, while the
 * sensor's input type decides which actions may be chosen. The RollLink functions at the top turn
 * typed text into stored units for the Type methods.
 */
#include "devices/actuators/RollLinkModel.h"

#include "base/Codings.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <algorithm>
#include <cmath>

using namespace RollCoding;

namespace RollLink {

namespace {
// Rounds to the nearest 50 ms unit, with ties to the even one: 0.12 s is 2.4 units and gives 2.
// Text that does not parse gives no value.
std::optional<uint64_t> Units(const QString &text)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return std::nullopt;
    return QuantizeSeconds(*s, TTimeQuant::RoundHalfEven, UnitsPerSecond);
}
} // namespace

std::optional<uint32_t> TypedTravel(const QString &text)
{
    const auto u = Units(text);
    // The lower limit is 1, so a typed 0 becomes one unit, 50 ms.
    return u ? std::optional<uint32_t>(uint32_t(std::clamp<uint64_t>(*u, 1, 0xFFFF))) : std::nullopt;
}

std::optional<uint32_t> TypedReverse(const QString &text)
{
    const auto u = Units(text);
    return u ? std::optional<uint32_t>(uint32_t(std::min<uint64_t>(*u, 0xFF))) : std::nullopt;
}

std::optional<uint32_t> TypedDelay(const QString &text)
{
    const auto u = Units(text);
    return u ? std::optional<uint32_t>(uint32_t(std::min<uint64_t>(*u, 0xFFFF))) : std::nullopt;
}

std::optional<uint8_t> TypedPercent(const QString &text)
{
    const std::optional<double> v = TypedHalfPercent(text);
    // Typing 150 gives 300 half percents, held to 200; a negative entry arrives as -1 and becomes
    // 0.
    return v ? std::optional<uint8_t>(uint8_t(std::clamp(*v, 0.0, double(PosMax)))) : std::nullopt;
}

std::optional<double> TypedUnits(const QString &text)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return std::nullopt;
    // The value is left unlimited so a caller can compare it with what was stored. Units parses
    // the same text again, so it has a value here.
    return *s < 0 ? -1.0 : double(*Units(text));
}

std::optional<double> TypedHalfPercent(const QString &text)
{
    double v = 0;
    // Infinity and NaN are refused because they have no usable place in the later clamp and the
    // cast to a byte.
    if (!TextToFloat(text, v) || !std::isfinite(v))
        return std::nullopt;
    return v < 0 ? -1.0 : std::round(v * 2);
}

} // namespace RollLink

TRollSensModel::TRollSensModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec)
{
    if (Prvek) {
        objNum_ = Prvek->ObjNum;
        for (TZRF8Object *o = Prvek->Objects; o; o = o->Dalsi) {
            // Outputs outside 0 to 3 are not listed, so Apply cannot set their bits.
            if (o->Index < 0 || o->Index > 3)
                continue;
            const bool enabled = o->MemConfig.size() > 2 && (o->MemConfig[1] & 0x80);
            outputs_.push_back({o->Index, Prvek->Nazev(o->Index, true), enabled});
        }
    }
    // Without a record the output list is still filled, but no action is chosen and the model
    // cannot be applied until one is selected.
    if (!TxRec)
        return;
    Flags = TLinkRecordEdit::Load(*TxRec);
    outputMask_ = Flags.Outputs;
    p_ = DecodeLink(LinkBytesOf(*TxRec));
    cur_ = FindSensSetByFnc(ActionTable(), p_.Fnc);
    // A function code missing from the table leaves -1, which CanApply refuses.
    selected_ = cur_ ? cur_->Index : -1;
}

std::vector<TSensSetChoice> TRollSensModel::Choices()
{
    return SensSetChoicesAppend(ActionTable(), QStringLiteral("ObjRoll/TxFnc/"));
}

bool TRollSensModel::ChoiceEnabled(int32_t index) const
{
    return SensSetChoiceEnabled(ActionTable(), index, sensInputType_);
}

void TRollSensModel::updateCur()
{
    // If the selected action does not suit the sensor, cur_ keeps the former entry and the fields
    // stay as they were; CanApply does the refusing.
    if (selected_ >= 0 && ChoiceEnabled(selected_))
        cur_ = FindSensSetByIndex(ActionTable(), selected_);
}

void TRollSensModel::Select(int32_t index)
{
    if (!ChoiceEnabled(index))
        return;
    selected_ = index;
    updateCur();
}

void TRollSensModel::SensInputChanged(uint32_t inputType, uint32_t btnMask)
{
    sensInputType_ = inputType;
    sensBtns_ = btnMask;
    // The selection itself is kept, so it takes effect again when a suitable input type returns.
    updateCur();
}

TRollSensModel::TTabs TRollSensModel::Tabs() const
{
    if (!cur_)
        return TTabs::None;
    switch (cur_->Param & (Param::TimeMode | Param::PosMode)) {
    case Param::TimeMode:
        return TTabs::TimeOnly;
    case Param::PosMode:
        return TTabs::PositionOnly;
    case Param::TimeMode | Param::PosMode:
        return TTabs::Both;
    default:
        return TTabs::None;
    }
}

bool TRollSensModel::ByPosition() const
{
    switch (Tabs()) {
    case TTabs::TimeOnly:
        return false;
    case TTabs::PositionOnly:
        return true;
    default:
        // The stored choice counts unless the action allows exactly one mode. It is not
        // overwritten by such an action, so it returns with an action that allows both.
        return p_.ByPosition;
    }
}

bool TRollSensModel::TypeTravel(const QString &text)
{
    // A hidden field counts as accepted: its text is not parsed and the stored value stays.
    if (!TravelShown())
        return true;
    const auto v = RollLink::TypedTravel(text);
    if (v)
        p_.Travel = *v;
    return v.has_value();
}

bool TRollSensModel::TypeReverse(const QString &text)
{
    if (!ReverseShown())
        return true;
    const auto v = RollLink::TypedReverse(text);
    if (v)
        p_.Reverse = *v;
    return v.has_value();
}

bool TRollSensModel::TypeDelay(const QString &text)
{
    if (!DelayShown())
        return true;
    const auto v = RollLink::TypedDelay(text);
    if (v)
        p_.Delay = *v;
    return v.has_value();
}

uint8_t TRollSensModel::Position(int32_t which) const
{
    switch (which) {
    case 0:
        return p_.OpenPos;
    case 1:
        return p_.OpenIncl;
    case 2:
        return p_.ClosePos;
    default:
        return p_.CloseIncl;
    }
}

void TRollSensModel::SetPosition(int32_t which, int32_t halfPercent)
{
    const uint8_t v = uint8_t(std::clamp(halfPercent, 0, PosMax));
    switch (which) {
    case 0:
        p_.OpenPos = v;
        break;
    case 1:
        p_.OpenIncl = v;
        break;
    case 2:
        p_.ClosePos = v;
        break;
    default:
        p_.CloseIncl = v;
        break;
    }
}

bool TRollSensModel::TypePosition(int32_t which, const QString &text)
{
    // Fields 0 and 1 belong to opening, the others to closing; a hidden group is accepted unread.
    if (which < 2 ? !OpenShown() : !CloseShown())
        return true;
    const auto v = RollLink::TypedPercent(text);
    if (v)
        SetPosition(which, *v);
    return v.has_value();
}

namespace {
uint32_t TimeStep(uint32_t value, bool up, int32_t lo, int32_t hi)
{
    // The signed copy lets a step below the lower limit be held there instead of wrapping.
    int32_t v = int32_t(value);
    TimeValueStep(v, 20, up);
    return uint32_t(std::clamp(v, lo, hi));
}
} // namespace

void TRollSensModel::StepTravel(bool up)
{
    if (TravelShown())
        p_.Travel = TimeStep(p_.Travel, up, 1, 0xFFFF);
}

void TRollSensModel::StepReverse(bool up)
{
    if (ReverseShown())
        p_.Reverse = TimeStep(p_.Reverse, up, 0, 0xFF);
}

void TRollSensModel::StepDelay(bool up)
{
    if (DelayShown())
        p_.Delay = TimeStep(p_.Delay, up, 0, 0xFFFF);
}

void TRollSensModel::StepPosition(int32_t which, bool up)
{
    if (which < 2 ? !OpenShown() : !CloseShown())
        return;
    SetPosition(which, Position(which) + (up ? 1 : -1));
}

void TRollSensModel::SetOutput(int32_t index, bool checked)
{
    if (index < 0 || index >= 8)
        return;
    // The sole output of a one-channel device cannot be unticked, as a link needs at least one.
    if (!checked && objNum_ == 1)
        return;
    // Output 1 ticked on a mask of 0x05 gives 0x07.
    outputMask_ = uint8_t(checked ? outputMask_ | (1u << index) : outputMask_ & ~(1u << index));
}

bool TRollSensModel::CanApply() const
{
    // cur_ may be left from an earlier sensor type, so both it and the selection are checked
    // against the present one.
    if (!cur_ || !(cur_->SITMask & sensInputType_) || selected_ < 0 || !ChoiceEnabled(selected_))
        return false;
    bool checked = false;
    for (const TOutput &o : outputs_)
        checked |= OutputChecked(o.Index);
    return checked;
}

bool TRollSensModel::Apply(TZRF8TxRec &rec) const
{
    if (!CanApply())
        return false;
    TLinkRecordEdit edit = Flags;
    uint8_t outs = 0;
    // The mask is rebuilt from the listed outputs, so a bit loaded for an unlisted channel is
    // dropped.
    for (const TOutput &o : outputs_)
        if (OutputChecked(o.Index))
            outs = uint8_t(outs | (1u << o.Index));
    edit.Outputs = outs;
    edit.Fnc = cur_->FNC;
    ApplyLinkRecordEdit(rec, edit);
    // The chosen action's code and effective mode go into a copy, leaving the edited parameters
    // ready for another choice.
    TLinkParams p = p_;
    p.Fnc = cur_->FNC;
    p.ByPosition = ByPosition();
    SetLinkBytes(rec, EncodeLink(p));
    rec.State = TXREC_EDIT;
    return true;
}
