/*
 * Holds a working copy of the design relay's settings while they are edited. The constructor
 * copies names, output bits, base settings and button records out of the element; the setters
 * change the copy and raise a change flag, and Apply writes back the groups that changed. One
 * button record at a time is unpacked into the shown fields by LoadShown and packed again by
 * StoreShown, so it has to be stored before another is shown. SwitchOutput is the exception: it
 * commands the device straight away.
 */
#include "devices/actuators/RelayDesignSetupModel.h"

#include "devconfig/ElementSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <algorithm>

TRelayDesignSetupModel::TRelayDesignSetupModel(TZRF8Element *Prvek, bool Online) : prvek_(Prvek), online_(Online)
{
    if (!prvek_)
        return;
    DeviceName = prvek_->Nazev(-1, false);
    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
        if (o->Index < 0 || o->Index >= MaxOutputs)
            continue;
        TOutput out;
        out.Index = o->Index;
        out.Name = prvek_->Nazev(o->Index, false);
        out.On = !o->MemState.empty() && (o->MemState[0] & 1);
        // A configuration shorter than two bytes reads as both bits off; Apply lengthens it when
        // it writes them.
        const uint8_t cfg = o->MemConfig.size() >= 2 ? o->MemConfig[1] : 0;
        out.TxState = cfg & 0x10;
        out.PwrOn = cfg & 0x20;
        outputs_.push_back(out);
    }
    Base.Load(prvek_);
    buttons_ = TLocalButtonRecords(prvek_);
    txI_ = 0;
    LoadShown();
    ChangeLabels = ChangeConfig = ChangeObjConfig = false;
}

TZRF8Object *TRelayDesignSetupModel::Obj(int32_t index) const
{
    return prvek_ ? prvek_->ObjectOfIndex(index) : nullptr;
}

TRelayDesignSetupModel::TOutput *TRelayDesignSetupModel::Out(int32_t index)
{
    for (TOutput &o : outputs_)
        if (o.Index == index)
            return &o;
    return nullptr;
}

const TRelayDesignSetupModel::TOutput *TRelayDesignSetupModel::Output(int32_t index) const
{
    for (const TOutput &o : outputs_)
        if (o.Index == index)
            return &o;
    return nullptr;
}

void TRelayDesignSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TRelayDesignSetupModel::SetOutputName(int32_t index, const QString &name)
{
    if (TOutput *o = Out(index)) {
        o->Name = name;
        ChangeLabels = true;
    }
}

void TRelayDesignSetupModel::SetPwrOn(int32_t index, bool on)
{
    if (TOutput *o = Out(index)) {
        o->PwrOn = on;
        ChangeObjConfig = true;
    }
}

void TRelayDesignSetupModel::SetTxState(int32_t index, bool on)
{
    if (TOutput *o = Out(index)) {
        o->TxState = on;
        ChangeObjConfig = true;
    }
}

void TRelayDesignSetupModel::SwitchOutput(int32_t index, bool on)
{
    TZRF8Object *o = Obj(index);
    if (!o || !online_)
        return;
    work_.Command(*o, uint8_t(on ? 0x1F : 0x0F));
    // The shown state follows the click before the device has answered; PollStates replaces it
    // once work_ says the device's own state is to be shown.
    if (TOutput *out = Out(index))
        out->On = on;
}

void TRelayDesignSetupModel::RequestStates()
{
    if (!online_)
        return;
    for (const TOutput &out : outputs_)
        if (TZRF8Object *o = Obj(out.Index))
            work_.Read(*o);
    DeviceWork::Left();
}

bool TRelayDesignSetupModel::PollStates()
{
    bool all = true;
    if (prvek_)
        work_.Look(*prvek_);
    for (TOutput &out : outputs_) {
        TZRF8Object *o = Obj(out.Index);
        if (!o)
            continue;
        // A command or read the device refused or did not answer: the box shows what the device
        // gave last, not the click.
        if (work_.ShowsDeviceState(*o))
            out.On = TChannelStateWork::DeviceOn(*o);
        // One output still unread keeps the result false, while an output whose object is not
        // found does not hold it back.
        if (o->MemStateState != MemState::Read)
            all = false;
    }
    return all;
}

QString TRelayDesignSetupModel::StateNote() const { return prvek_ ? work_.Note(*prvek_) : QString(); }

// ---- Button records ----

void TRelayDesignSetupModel::LoadShown()
{
    const TLocalButtonRecords::TRecord &rec = buttons_.Record(txI_);
    input_ = TLocalButtonRecords::ReadInput(rec);
    const int32_t fnc = rec[8];
    // Function 0x26 gives choice 6; a code outside 0x20-0x2B, such as NoChoiceFnc, gives -1.
    choice_ = fnc >= 0x20 && fnc < 0x20 + Choices ? fnc - 0x20 : -1;
    // Bytes 00 17 70 are 6000 tenths of a second, that is 10 minutes.
    Time.Set(TLocalButtonRecords::BigEndian(rec, 9, 3));
    Delay.Set(TLocalButtonRecords::BigEndian(rec, 12, 2));
    // Because mask 0 shows output 1 as checked, storing such a record again writes mask 1 if the
    // device has that output.
    outChecked_[0] = (rec[7] & 1) || rec[7] == 0;
    outChecked_[1] = rec[7] & 2;
    // Has to come after input_ and choice_ are set, since it drops a stored choice that does not
    // fit the stored buttons.
    UpdateChoices();
}

bool TRelayDesignSetupModel::ChoiceEnabled(int32_t choice) const
{
    if (choice < 0 || choice >= Choices)
        return false;
    // Choices 1, 2 and 8 need both buttons and the others exactly one, so adding the second button
    // disables choice 0 and enables choice 1. With no button nothing can be chosen.
    const bool twoButtonChoice = choice == 1 || choice == 2 || choice == 8;
    if (input_.OnButton && input_.OffButton)
        return twoButtonChoice;
    if (input_.OnButton || input_.OffButton)
        return !twoButtonChoice;
    return false;
}

// The choices follow the buttons: a selected choice that became disabled is deselected; the
// time controls follow the selected choice as in the relay link window.
void TRelayDesignSetupModel::UpdateChoices()
{
    if (choice_ >= 0 && !ChoiceEnabled(choice_))
        choice_ = -1;
    addTimerLabels_ = false;
    switch (choice_) {
    // timeOn_ and delayOn_ keep their last values, but addTimerLabels_ is already cleared, so the
    // labels return to the plain pair.
    case -1:
        return;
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
        timeOn_ = true;
        delayOn_ = false;
        break;
    default: // 0-4
        timeOn_ = false;
        delayOn_ = true;
        break;
    }
}

QString TRelayDesignSetupModel::TimeLabelPath() const
{
    return addTimerLabels_ ? QStringLiteral("Control/TimeSettings/TimerMax")
                           : QStringLiteral("Control/TimeSettings/Timer");
}

QString TRelayDesignSetupModel::DelayLabelPath() const
{
    return addTimerLabels_ ? QStringLiteral("Control/TimeSettings/AddTime")
                           : QStringLiteral("Control/TimeSettings/Delay");
}

void TRelayDesignSetupModel::SetActive(bool on)
{
    input_.Active = on;
    UpdateChoices();
    ChangeConfig = true;
}

void TRelayDesignSetupModel::SetOnButton(bool on)
{
    input_.OnButton = on;
    UpdateChoices();
    ChangeConfig = true;
}

void TRelayDesignSetupModel::SetOffButton(bool on)
{
    input_.OffButton = on;
    UpdateChoices();
    ChangeConfig = true;
}

void TRelayDesignSetupModel::SelectChoice(int32_t choice)
{
    if (!ChoiceEnabled(choice))
        return;
    choice_ = choice;
    UpdateChoices();
    ChangeConfig = true;
}

void TRelayDesignSetupModel::SetRecordOutput(int32_t index, bool on)
{
    if (index < 0 || index >= MaxOutputs)
        return;
    // Unlike the other setters this one stores at once and ignores the result. While the record is
    // invalid the check lives only in outChecked_, until a later StoreShown succeeds or LoadShown
    // overwrites it.
    outChecked_[size_t(index)] = on;
    ChangeConfig = true;
    StoreShown();
}

bool TRelayDesignSetupModel::ShownValid() const
{
    // An inactive record may lack buttons and a choice, so a slot can be left unused; StoreShown
    // then writes NoChoiceFnc.
    if (!input_.Active)
        return true;
    return (input_.OnButton || input_.OffButton) && choice_ >= 0 && ChoiceEnabled(choice_);
}

bool TRelayDesignSetupModel::StoreShown()
{
    if (!ShownValid())
        return false;
    TLocalButtonRecords::TRecord &rec = buttons_.Record(txI_);
    TLocalButtonRecords::WriteInput(rec, input_);
    // A checked output the device does not have is left out: both boxes checked on a one-output
    // relay give mask 1, not 3.
    uint8_t outs = 0;
    for (int32_t i = 0; i < MaxOutputs; ++i)
        if (outChecked_[size_t(i)] && Output(i))
            outs = uint8_t(outs | (1u << i));
    rec[7] = outs;
    rec[8] = uint8_t(choice_ >= 0 ? 0x20 + choice_ : NoChoiceFnc);
    // A value the choice does not use is cleared in the record: choice 7 keeps its time and stores
    // delay 0.
    TLocalButtonRecords::SetBigEndian(rec, 9, 3, timeOn_ ? Time.Value() : 0);
    TLocalButtonRecords::SetBigEndian(rec, 12, 2, delayOn_ ? Delay.Value() : 0);
    return true;
}

bool TRelayDesignSetupModel::ShowRecord(int32_t i)
{
    if (i < 0 || i >= TLocalButtonRecords::Count)
        return false;
    // The fields hold one record only, so they are stored before txI_ moves. When that fails,
    // reloading discards the invalid edits and the old record stays selected.
    if (!StoreShown()) {
        LoadShown();
        return false;
    }
    txI_ = i;
    LoadShown();
    return true;
}

bool TRelayDesignSetupModel::Apply()
{
    if (!prvek_)
        return false;
    // Checked before the first write, so a false result leaves the element untouched. Without
    // available button records there is nothing to validate, and the other settings can still be
    // saved.
    if (buttons_.Available() && !StoreShown())
        return false;
    if (ChangeLabels) {
        prvek_->NastavNazev(-1, DeviceName);
        for (const TOutput &o : outputs_)
            prvek_->NastavNazev(o.Index, o.Name);
    }
    if (ChangeObjConfig) {
        for (const TOutput &out : outputs_) {
            TZRF8Object *o = Obj(out.Index);
            if (!o)
                continue;
            if (o->MemConfig.size() < 2)
                o->MemConfig.resize(2, 0);
            // Only bits 4 and 5 change: 0x05 with TxState on and PwrOn off becomes 0x15.
            uint8_t cfg = o->MemConfig[1];
            cfg = uint8_t(out.TxState ? (cfg | 0x10) : (cfg & ~0x10));
            cfg = uint8_t(out.PwrOn ? (cfg | 0x20) : (cfg & ~0x20));
            o->MemConfig[1] = cfg;
            o->MemConfigState = MemState::Changed;
        }
    }
    // Base settings and button records are written together, even if only one of them changed.
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        // The device has no manual channel control setting of its own: always allowed.
        Base.AddTo(setup, *prvek_, true);
        ApplyCommonBaseSetup(*prvek_, setup);
        buttons_.WriteTo(*prvek_);
    }
    prvek_->ZmenaZobrazeni = true;
    return true;
}
