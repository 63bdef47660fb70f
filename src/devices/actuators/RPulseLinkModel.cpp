/*
 * Loads one link record into editable fields, works out what the time and delay edits show for the
 * chosen outputs, and writes the outcome back. The constructor first collects the channels'
 * configured values, then reads the record; from there the methods change only this model until
 * Apply writes to a record. The current action and the output mask together decide whether the
 * time fields are active, so a new input type or output choice changes what the shown values,
 * typed texts and steps do. Typed texts must be taken before Apply, which writes the stored
 * tenths.
 */
#include "devices/actuators/RPulseLinkModel.h"
#include "base/LanguageTexts.h"

#include "base/Codings.h"
#include "base/TypedNote.h"
#include "devices/actuators/RPulseElement.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Route.h"

#include <algorithm>

namespace RPulseLink {

const std::vector<TSensSet> &ActionTable()
{
    static const std::vector<TSensSet> table = {{Fnc, 0, 0, 0xFF, 3}};
    return table;
}

std::optional<uint32_t> TypedTime(const QString &text, uint32_t max)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return std::nullopt;
    const uint64_t t = QuantizeSeconds(*s, TTimeQuant::RoundHalfEven);
    // The upper bound is raised to at least 1 because clamp needs its low end no higher than its
    // high end. With max 50, typed 7.26 seconds becomes 73 tenths and is cut to 50, while 0
    // becomes 1.
    return uint32_t(std::clamp<uint64_t>(t, 1, std::max<uint32_t>(max, 1)));
}

std::optional<uint32_t> TypedDelay(const QString &text)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return std::nullopt;
    // The cap stops one below 0xFFFF, which in the record means the channel's own delay.
    return uint32_t(std::min<uint64_t>(QuantizeSeconds(*s, TTimeQuant::RoundHalfEven), DelayMax));
}

} // namespace RPulseLink

TRPulseSensModel::TRPulseSensModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec)
{
    if (Prvek) {
        Prvek->GetFWParams(true);
        const int32_t version = Prvek->GetMemData(0, 14, 2, 0xFFFF);
        onlyHoldVisible_ = version > RPulseLink::OnlyHoldFirmware;
        timerMax_ = TZRF8ElementRPulse::LongestPulse(Prvek);
        for (TZRF8Object *o = Prvek->Objects; o; o = o->Dalsi) {
            // Slot 2 of the configured values is reserved for the pair of channels, so an object
            // with index 2 must not get in here.
            if (o->Index < 0 || o->Index > 1)
                continue;
            const bool enabled = o->MemConfig.size() >= 2 && (o->MemConfig[1] & 0x80);
            outputs_.push_back({o->Index, Prvek->Nazev(o->Index, true), enabled});
            // A configuration too short to hold both times leaves -1 in the channel's slots, which
            // TenthsText turns into an empty text.
            if (o->MemConfig.size() > 3) {
                timeCfg_[size_t(o->Index)] = o->MemConfig[2];
                delayCfg_[size_t(o->Index)] = o->MemConfig[3];
            }
        }
        // Slot 2 is read when both outputs are chosen: 12 and 12 give 12, while 12 and 15 give -1,
        // as no single value is true for both.
        timeCfg_[2] = timeCfg_[0] == timeCfg_[1] ? timeCfg_[0] : -1;
        delayCfg_[2] = delayCfg_[0] == delayCfg_[1] ? delayCfg_[0] : -1;
    }
    if (!TxRec)
        return;
    Flags = TLinkRecordEdit::Load(*TxRec);
    outputMask_ = Flags.Outputs;
    cur_ = FindSensSetByFnc(RPulseLink::ActionTable(), Flags.Fnc);
    const uint32_t time = RecBigEndian(*TxRec, 9, 3);
    TimePreset = time == RPulseLink::TimeFromChannel;
    // The preset marker is never kept as a time; 10 tenths (1.0 s) is what the edit offers once
    // the preset is switched off.
    TimeIndex = TimePreset ? 10 : int32_t(time);
    const uint32_t delay = RecBigEndian(*TxRec, 12, 2);
    DelayPreset = delay == RPulseLink::DelayFromChannel;
    DelayIndex = DelayPreset ? 0 : int32_t(delay);
    // The whole high nibble must equal 1: 0x1F sets the flag, 0x3F does not.
    OnlyHold = ((TxRec->GetRecData(15, 0xFF) >> 4) & 0x0F) == 1;
}

bool TRPulseSensModel::ActionEnabled() const
{
    return SensSetChoiceEnabled(RPulseLink::ActionTable(), 0, sensInputType_);
}

void TRPulseSensModel::SelectAction()
{
    if (ActionEnabled())
        cur_ = FindSensSetByIndex(RPulseLink::ActionTable(), 0);
}

void TRPulseSensModel::SensInputChanged(uint32_t inputType, uint32_t btnMask)
{
    sensInputType_ = inputType;
    sensBtns_ = btnMask;
    // An action dropped here does not return when the input type allows it again; SelectAction has
    // to be called.
    if (cur_ && !ActionEnabled())
        cur_ = nullptr;
}

void TRPulseSensModel::SetOutput(int32_t index, bool checked)
{
    if (index < 0 || index >= 8)
        return;
    outputMask_ = uint8_t(checked ? outputMask_ | (1u << index) : outputMask_ & ~(1u << index));
}

int32_t TRPulseSensModel::OutputChoice() const
{
    const bool c1 = OutputChecked(0), c2 = OutputChecked(1);
    // The result is also the index into the configured values, so -1 must be excluded first, as
    // TimeShown and DelayShown do through their enabled checks.
    return c1 && c2 ? 2 : c1 ? 0 : c2 ? 1 : -1;
}

bool TRPulseSensModel::TimePresetEnabled() const { return cur_ && (cur_->Param & 1) && OutputChoice() != -1; }

bool TRPulseSensModel::DelayPresetEnabled() const { return cur_ && (cur_->Param & 2) && OutputChoice() != -1; }

int32_t TRPulseSensModel::TimeShown() const
{
    if (!TimePresetEnabled())
        return -1;
    return TimePreset ? timeCfg_[size_t(OutputChoice())] : TimeIndex;
}

int32_t TRPulseSensModel::DelayShown() const
{
    if (!DelayPresetEnabled())
        return -1;
    return DelayPreset ? delayCfg_[size_t(OutputChoice())] : DelayIndex;
}

QString TRPulseSensModel::TenthsText(int32_t tenths)
{
    return tenths < 0 ? QString() : FloatToFixedStr(1, tenths / 10.0);
}

bool TRPulseSensModel::TakeTyped(const QString &timeText, const QString &delayText, QStringList *notes)
{
    // Both texts are parsed into locals before either is stored, so an unreadable delay cannot
    // leave a new time behind. A field that is not editable keeps its optional empty, and its text
    // is ignored.
    std::optional<uint32_t> t, d;
    if (TimeEditable() && !(t = RPulseLink::TypedTime(timeText, uint32_t(timerMax_))))
        return false;
    if (DelayEditable() && !(d = RPulseLink::TypedDelay(delayText)))
        return false;
    if (notes) {
        const auto note = [&](const char *field, const QString &text, uint32_t taken, uint64_t min, uint64_t max) {
            const std::optional<double> s = EditTimeToSeconds(text);
            if (!s)
                return;
            // The text is quantized again because the taken value is already clamped: with a limit
            // of 50, typed 7 seconds is 70 here and 50 in taken.
            const QString told = TypedRangeNote(LngText(QLatin1String(field)), text,
                                                double(QuantizeSeconds(*s, TTimeQuant::RoundHalfEven)), double(min),
                                                double(max), TenthsText(int32_t(taken)));
            if (!told.isEmpty())
                *notes << told;
        };
        if (t)
            note("RPulse/Control/TimeSettings/Timer", timeText, *t, 1, uint64_t(std::max(timerMax_, 1)));
        if (d)
            note("RPulse/Control/TimeSettings/Delay", delayText, *d, 0, RPulseLink::DelayMax);
    }
    if (t)
        TimeIndex = int32_t(*t);
    if (d)
        DelayIndex = int32_t(*d);
    return true;
}

void TRPulseSensModel::StepTime(bool up)
{
    if (!TimeEditable())
        return;
    int32_t v = TimeIndex;
    TimeValueStep(v, 10, up);
    // Loading does not clamp, so a stored time above the device's limit stays until a step or a
    // typed text brings it into range.
    TimeIndex = std::clamp(v, 1, std::max(timerMax_, 1));
}

void TRPulseSensModel::StepDelay(bool up)
{
    if (!DelayEditable())
        return;
    int32_t v = DelayIndex;
    TimeValueStep(v, 10, up);
    DelayIndex = std::clamp(v, 0, int32_t(RPulseLink::DelayMax));
}

bool TRPulseSensModel::CanApply() const { return ApplyBlock() == TApplyBlock::None; }

TRPulseSensModel::TApplyBlock TRPulseSensModel::ApplyBlock() const
{
    // A disallowed input is reported before a missing action, even if an action is still set.
    if (!cur_ || !ActionEnabled())
        return ActionEnabled() ? TApplyBlock::NoAction : TApplyBlock::NoInput;
    bool checked = false;
    // Only outputs the device really lists count, so a stored mask bit for another channel does
    // not satisfy this check.
    for (const TOutput &o : outputs_)
        checked |= OutputChecked(o.Index);
    return checked ? TApplyBlock::None : TApplyBlock::NoOutput;
}

bool TRPulseSensModel::Apply(TZRF8TxRec &rec) const
{
    if (!CanApply())
        return false;
    // The flags are edited in a copy, so the mask and function written do not flow back into the
    // model.
    TLinkRecordEdit edit = Flags;
    uint8_t outs = 0;
    // The mask is rebuilt from the listed outputs: a loaded 0x05 on a device with channels 0 and 1
    // is written as 0x01.
    for (const TOutput &o : outputs_)
        if (OutputChecked(o.Index))
            outs = uint8_t(outs | (1u << o.Index));
    edit.Outputs = outs;
    edit.Fnc = cur_->FNC;
    ApplyLinkRecordEdit(rec, edit);
    // With the preset off, 2.5 s is 25 tenths and is written as 00 00 19.
    SetRecBigEndian(rec, 9, 3,
                    (cur_->Param & 1) ? (TimePreset ? RPulseLink::TimeFromChannel : uint32_t(TimeIndex)) : 0);
    SetRecBigEndian(rec, 12, 2,
                    (cur_->Param & 2) ? (DelayPreset ? RPulseLink::DelayFromChannel : uint32_t(DelayIndex)) : 0);
    // The low nibble of byte 15 survives: 0x07 with the box checked becomes 0x17. Where the option
    // is hidden, the byte is not written at all.
    if (onlyHoldVisible_)
        rec.SetRecData(15, (rec.GetRecData(15, 0xFF) & 0x0F) | (OnlyHold ? 0x10 : 0));
    rec.State = TXREC_EDIT;
    return true;
}
