/*
 * Translates between a relay link record and the window's choices, and decides which choices the
 * sender's buttons permit. The constructor unpacks the record, but no choice is enabled until
 * SensInputChanged reports the sender's input type and buttons, and each report can drop the
 * selection. Select and SetOutput edit the model alone; Apply packs it into a record once CanApply
 * holds. The functions in RelayLink map choices to function codes and back.
 */
#include "devices/actuators/RelayLinkModel.h"

#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Route.h"

namespace RelayLink {

int32_t PictureKind(int32_t choice)
{
    switch (choice) {
    case 1:
    case 2:
    case 8:
    case 13:
        return 1;
    case 14:
        return 2;
    default:
        return 0;
    }
}

int32_t ChoiceFnc(int32_t choice)
{
    if (choice >= 0 && choice <= 11)
        return 0x20 + choice;
    // Code 0x2C belongs to no choice, so choice 12 is 0x2D and choice 14 is 0x2F. FncChoice has
    // the same gap, and the two must stay inverse or a saved link would reopen with another
    // choice.
    if (choice >= 12 && choice <= 14)
        return 0x2D + (choice - 12);
    return -1;
}

int32_t FncChoice(int32_t fnc)
{
    if (fnc >= 0x20 && fnc <= 0x2B)
        return fnc - 0x20;
    if (fnc >= 0x2D && fnc <= 0x2F)
        return 12 + (fnc - 0x2D);
    return -1;
}

QString FunctionName(int32_t fnc)
{
    static const char *const names[12] = {"ON/OFF",    "ON+OFF",   "OFF+ON",         "ON",
                                          "OFF",       "PUSH",     "TIMER",          "TIMER/OFF",
                                          "TIMER+OFF", "ADDTIMER", "ADDTIMER/LTOFF", "ADDTIMER/OFF"};
    return fnc >= 0x20 && fnc <= 0x2B ? QString::fromLatin1(names[fnc - 0x20]) : QString();
}

} // namespace RelayLink

bool TRelaySensModel::OnlyHoldAble(int32_t id, int32_t fwVersion)
{
    // The mask keeps the family byte and bit 15, so 0x201234 matches 0x200000 while 0x208000
    // matches no case.
    switch (id & 0xFF8000) {
    case 0x200000:
    case 0x210000:
    case 0x220000:
    case 0x230000:
    case 0x260000:
    case 0x270000:
    case 0x2F0000:
    case 0xB10000:
        return fwVersion > 1030;
    case 0x2E0000:
        return fwVersion > 870;
    default:
        return false;
    }
}

TRelaySensModel::TRelaySensModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec)
{
    if (Prvek) {
        const int32_t fullID = ConvertVirtualIDtoFull(Prvek->ID);
        family_ = (fullID >> 16) & 0xFF;
        choiceCount_ = family_ == 0xBC ? RelayLink::CombinedChoices : RelayLink::BaseChoices;
        Prvek->GetFWParams(true);
        const int32_t version = Prvek->GetMemData(0, 14, 2, 0xFFFF);
        onlyHoldVisible_ = OnlyHoldAble(fullID, version);
        for (TZRF8Object *o = Prvek->Objects; o; o = o->Dalsi) {
            // The type in configuration byte 0 takes precedence over ObjType. Indexes from 8 up
            // are skipped because the output mask is a single byte.
            const int32_t type = o->MemConfig.empty() ? o->ObjType : o->MemConfig[0];
            if ((type == 1 || type == 17) && o->Index >= 0 && o->Index < 8)
                outputs_.push_back({o->Index, Prvek->Nazev(o->Index, true)});
        }
    }
    if (!TxRec)
        return;
    Flags = TLinkRecordEdit::Load(*TxRec);
    outputMask_ = Flags.Outputs;
    Time.Set(RecBigEndian(*TxRec, 9, 3));
    Delay.Set(RecBigEndian(*TxRec, 12, 2));
    Ext = RecBigEndian(*TxRec, 14, 2);
    OnlyHold = ((Ext >> 4) & 0x0F) == 1;
    const int32_t choice = RelayLink::FncChoice(Flags.Fnc);
    // For choices 12-14 Apply puts a fixed code in bytes 12-13, which must not be shown as a
    // delay.
    if (choice >= 12)
        Delay.Set(0);
    // A code beyond this family's choices is deselected: 0x2D is choice 12, which exists only
    // where choiceCount_ is 15.
    selected_ = choice < choiceCount_ ? choice : -1;
    UpdateTimeControls();
}

bool TRelaySensModel::ChoiceEnabled(int32_t choice) const
{
    if (choice < 0 || choice >= choiceCount_)
        return false;
    if ((sensInputType_ & SensInput::ButtonKinds) == 0 || (sensBtns_ & 0xF) == 0)
        return false;
    // A button pair allows all choices except 5 and 9-12, but 14 also needs bits 1 and 3 of the
    // mask: 0xF passes, 0x3 does not.
    if (IsButtonPair(sensBtns_)) {
        if (choice == 14)
            return (sensBtns_ & 0xA) == 0xA;
        return !(choice == 5 || (choice >= 9 && choice <= 12));
    }
    switch (choice) {
    case 1:
    case 2:
    case 8:
    case 13:
    case 14:
        return false;
    // Without a pair, these two also need one of the low four bits of the input type.
    case 5:
    case 10:
        return (sensInputType_ & 0xF) != 0;
    default:
        return true;
    }
}

void TRelaySensModel::Select(int32_t choice)
{
    if (!ChoiceEnabled(choice))
        return;
    selected_ = choice;
    UpdateTimeControls();
}

void TRelaySensModel::SensInputChanged(uint32_t inputType, uint32_t btnMask)
{
    sensInputType_ = inputType;
    sensBtns_ = btnMask;
    if (selected_ >= 0 && !ChoiceEnabled(selected_))
        selected_ = -1;
    UpdateTimeControls();
}

void TRelaySensModel::UpdateTimeControls()
{
    addTimerLabels_ = false;
    switch (selected_) {
    case -1:
        return; // the controls stay as they were
    case 5:
        timeOn_ = delayOn_ = false;
        break;
    case 6:
    case 8:
        timeOn_ = delayOn_ = true;
        break;
    case 9:
    case 10:
    case 11:
        timeOn_ = delayOn_ = true;
        addTimerLabels_ = true;
        break;
    case 7:
    case 12:
    case 13:
    case 14:
        timeOn_ = true;
        delayOn_ = false;
        break;
    default: // 0-4
        timeOn_ = false;
        delayOn_ = true;
        break;
    }
}

QString TRelaySensModel::TimeLabelPath() const
{
    return addTimerLabels_ ? QStringLiteral("Control/TimeSettings/TimerMax")
                           : QStringLiteral("Control/TimeSettings/Timer");
}

QString TRelaySensModel::DelayLabelPath() const
{
    return addTimerLabels_ ? QStringLiteral("Control/TimeSettings/AddTime")
                           : QStringLiteral("Control/TimeSettings/Delay");
}

void TRelaySensModel::SetOutput(int32_t index, bool checked)
{
    if (index < 0 || index >= 8)
        return;
    if (checked)
        outputMask_ = uint8_t(outputMask_ | (1u << index));
    else
        outputMask_ = uint8_t(outputMask_ & ~(1u << index));
}

uint8_t TRelaySensModel::CheckedOutputs() const
{
    // outputMask_ may hold bits from the record for outputs that are not offered; they are dropped
    // here, so 0x05 with only outputs 0 and 1 offered gives 0x01.
    uint8_t m = 0;
    for (const TOutput &o : outputs_)
        if (OutputChecked(o.Index))
            m = uint8_t(m | (1u << o.Index));
    return m;
}

bool TRelaySensModel::CanApply() const { return CheckedOutputs() != 0 && selected_ >= 0 && ChoiceEnabled(selected_); }

TRelaySensModel::TApplyBlock TRelaySensModel::ApplyBlock() const
{
    // A missing choice is reported before a missing output; the loop tells a sender that permits
    // no choice (NoInput) from a choice not yet made (NoAction).
    if (selected_ < 0 || !ChoiceEnabled(selected_)) {
        for (int32_t i = 0; i < choiceCount_; ++i)
            if (ChoiceEnabled(i))
                return TApplyBlock::NoAction;
        return TApplyBlock::NoInput;
    }
    return CheckedOutputs() == 0 ? TApplyBlock::NoOutput : TApplyBlock::None;
}

bool TRelaySensModel::Apply(TZRF8TxRec &rec) const
{
    if (!CanApply())
        return false;
    // Starts from the loaded flags, so fields other than outputs and function go back as Flags
    // holds them.
    TLinkRecordEdit edit = Flags;
    edit.Outputs = CheckedOutputs();
    edit.Fnc = RelayLink::ChoiceFnc(selected_);
    uint32_t time = Time.Value();
    uint32_t delay = Delay.Value();
    uint32_t ext = Ext;
    switch (selected_) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        time = 0;
        break;
    case 5:
        time = 0;
        delay = 0;
        break;
    case 7:
        delay = 0;
        // A timer of 0 is replaced by the default of 6000 tenths; choices 6 and 8-11 do the same
        // but keep their delay.
        if (time == 0)
            time = RelayLink::DefaultTimer;
        break;
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
        if (time == 0)
            time = RelayLink::DefaultTimer;
        break;
    case 12:
    case 13:
        // The entered time is kept, even 0, while the delay bytes carry a fixed code.
        delay = 0x1300;
        break;
    case 14:
        delay = 0x4402;
        ext = 0xFF02;
        break;
    default:
        break;
    }
    // Replaces bits 4-7 only: 0x0025 with OnlyHold set becomes 0x0015. Where the setting is
    // hidden, the word stays as the steps above left it.
    if (onlyHoldVisible_)
        ext = (ext & ~0xF0u) | (OnlyHold ? 0x10u : 0u);
    ApplyLinkRecordEdit(rec, edit);
    SetRecBigEndian(rec, 9, 3, time);
    SetRecBigEndian(rec, 12, 2, delay);
    SetRecBigEndian(rec, 14, 2, ext);
    rec.State = TXREC_EDIT;
    return true;
}
