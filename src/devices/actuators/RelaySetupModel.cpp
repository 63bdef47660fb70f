/*
 * Holds an editable copy of a relay element's names, output states and per-output settings. The
 * constructor fills the copy from the element's objects; the name and setting setters alter just
 * the copy and raise a change flag, and Apply uses the flags to decide what it writes back.
 * Switching and state requests bypass that path and go to the objects at once through work_.
 * PollStates then has to be called repeatedly, as it brings the states that came in into the copy
 * and moves stateRead_ on.
 */
#include "devices/actuators/RelaySetupModel.h"

#include "devconfig/ElementSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/Route.h"

#include <algorithm>

TRelaySetupModel::TRelaySetupModel(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex)
    : prvek_(Prvek), online_(Online), startObjIndex_(StartObjIndex)
{
    // Without an element the model stays empty: no outputs, family 0, and later calls find no
    // object to act on.
    if (!prvek_)
        return;
    prvek_->GetFWParams(true);
    family_ = (ConvertVirtualIDtoFull(prvek_->ID) >> 16) & 0xFF;
    DeviceName = prvek_->Nazev(-1, false);
    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
        // Keeps indexes within 0..7, so that each one has its own bit in the one-byte requested_.
        if (o->Index < 0 || o->Index >= MaxOutputs)
            continue;
        TOutput out;
        out.Index = o->Index;
        out.Name = prvek_->Nazev(o->Index, false);
        out.On = !o->MemState.empty() && (o->MemState[0] & 1);
        // A configuration shorter than two bytes counts as 0. The value 0xA2, for example, gives
        // an enabled channel that keeps its state after a power loss and has watchdog type 2, so
        // Wdt is on.
        const uint8_t cfg = o->MemConfig.size() >= 2 ? o->MemConfig[1] : 0;
        out.PwrOn = cfg & 0x20;
        out.Enabled = cfg & 0x80;
        out.WdtType = cfg & 0x03;
        out.Wdt = out.WdtType >= 2;
        if (out.Wdt) {
            wdtAble_ = true;
            // The first output loaded with type 2 or 3 sets the list's starting choice; if there
            // is none, the list starts at 3.
            if (wdtType_ == 0)
                wdtType_ = out.WdtType;
        }
        outputs_.push_back(out);
    }
    if (wdtType_ == 0)
        wdtType_ = 3;
    if (prvek_->MemBase.Usable() > 27)
        readBaseEn_ = prvek_->MemBase.Mem[27];
    Base.Load(prvek_);
    ChangeLabels = ChangeConfig = ChangeObjConfig = false;
}

TZRF8Object *TRelaySetupModel::Obj(int32_t index) const { return prvek_ ? prvek_->ObjectOfIndex(index) : nullptr; }

TRelaySetupModel::TOutput *TRelaySetupModel::Out(int32_t index)
{
    for (TOutput &o : outputs_)
        if (o.Index == index)
            return &o;
    return nullptr;
}

const TRelaySetupModel::TOutput *TRelaySetupModel::Output(int32_t index) const
{
    for (const TOutput &o : outputs_)
        if (o.Index == index)
            return &o;
    return nullptr;
}

bool TRelaySetupModel::WdtTypeVisible() const
{
    if (!wdtAble_)
        return false;
    for (const TOutput &o : outputs_)
        if (o.Wdt)
            return true;
    return false;
}

void TRelaySetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TRelaySetupModel::SetOutputName(int32_t index, const QString &name)
{
    if (TOutput *o = Out(index)) {
        o->Name = name;
        ChangeLabels = true;
    }
}

void TRelaySetupModel::SetPwrOn(int32_t index, bool on)
{
    if (TOutput *o = Out(index)) {
        o->PwrOn = on;
        ChangeObjConfig = true;
    }
}

void TRelaySetupModel::SetWdt(int32_t index, bool on)
{
    // Switching off leaves WdtType as loaded, so an output loaded with type 2 gets 2 back when
    // switched on again, unless WdtTypeSet was raised in between.
    if (TOutput *o = Out(index)) {
        o->Wdt = on;
        // A watchdog switched on anew takes the type list's choice.
        if (on && o->WdtType < 2)
            o->WdtTypeSet = true;
        ChangeObjConfig = true;
    }
}

void TRelaySetupModel::SetWdtType(int32_t type)
{
    if (type != 2 && type != 3)
        return;
    wdtType_ = type;
    // The user chose a type: every output with its watchdog on takes it.
    for (TOutput &o : outputs_)
        if (o.Wdt)
            o.WdtTypeSet = true;
    ChangeObjConfig = true;
}

void TRelaySetupModel::SwitchOutput(int32_t index, bool on)
{
    TZRF8Object *o = Obj(index);
    if (!o)
        return;
    work_.Command(*o, uint8_t(on ? 0x1F : 0x0F));
    // Shown before the device confirms it; PollStates puts the device's own state back if the
    // command fails.
    if (TOutput *out = Out(index))
        out->On = on;
}

void TRelaySetupModel::RequestStates()
{
    requested_ = 0;
    // Only reads that work_ accepts get a bit, so outputs 0 and 2 give 0x05. If none is accepted,
    // stateRead_ keeps its earlier value.
    for (const TOutput &out : outputs_)
        if (TZRF8Object *o = Obj(out.Index); o && work_.Read(*o))
            requested_ |= uint8_t(1u << out.Index);
    stateRead_ = requested_ ? TStateRead::Reading : stateRead_;
    if (requested_)
        DeviceWork::Left();
}

bool TRelaySetupModel::PollStates()
{
    // Covers every output that has an object, whereas requestedIn below covers just those in
    // requested_. An output without an object holds back neither.
    bool all = true;
    bool refused = false;
    const TWorkOutcome &work = prvek_ ? work_.Look(*prvek_) : work_.Outcome();
    for (TOutput &out : outputs_) {
        TZRF8Object *o = Obj(out.Index);
        if (!o)
            continue;
        // The command never reached the device, or its answer never came, or the device
        // refused it: the box shows what the device gave last, never the click.
        if (work_.ShowsDeviceState(*o))
            out.On = TChannelStateWork::DeviceOn(*o);
        if (o->MemStateState != MemState::Read)
            all = false;
        if ((requested_ >> out.Index) & 1 && o->MemStateState == MemState::None)
            refused = true;
    }
    // A failed command or read outranks the states that did come in, so the requested reads are
    // not judged in this case.
    if (work.end == TWorkEnd::NotAnswered || work.end == TWorkEnd::Refused) {
        stateReason_ = work_.Note(*prvek_);
        stateRead_ = work.end == TWorkEnd::Refused ? TStateRead::CommandRefused : TStateRead::NotAnswered;
        return all;
    }
    stateReason_.clear();
    if (stateRead_ == TStateRead::Reading) {
        bool requestedIn = true;
        for (const TOutput &out : outputs_)
            if (TZRF8Object *o = Obj(out.Index);
                o && (requested_ >> out.Index) & 1 && o->MemStateState != MemState::Read)
                requestedIn = false;
        // Refused is tested first: a state that fell back to none also clears requestedIn and
        // would otherwise pass for a read still running.
        stateRead_ = refused ? TStateRead::Refused : requestedIn ? TStateRead::Read : TStateRead::Reading;
    } else if ((stateRead_ == TStateRead::NotAnswered || stateRead_ == TStateRead::CommandRefused) && all) {
        stateRead_ = TStateRead::Read; // the device answered again
    }
    return all;
}

QString TRelaySetupModel::PowerText() const
{
    TZRF8Object *o = Obj(0);
    if (!o || o->MemState.size() < 6)
        return QString();
    // Big-endian tenths of a watt: bytes 0x01 0x2C make 300, shown as "30,0 W".
    const int32_t v = (o->MemState[4] << 8) | o->MemState[5];
    return QString::number(v / 10) + QLatin1Char(',') + QString::number(v % 10) + QStringLiteral(" W");
}

void TRelaySetupModel::Apply()
{
    if (!prvek_)
        return;
    // One changed label is enough to write the device name and all output names.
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
            // Byte 1 must exist before it is edited; added bytes start at 0.
            if (o->MemConfig.size() < 2)
                o->MemConfig.resize(2, 0);
            uint8_t cfg = o->MemConfig[1];
            cfg = uint8_t(out.PwrOn ? (cfg | 0x20) : (cfg & ~0x20));
            // Each output keeps its own loaded watchdog type unless the user set one for it.
            int32_t type = 0;
            // Type 0 is written when the watchdog is off, even if 1 was loaded, and also when no
            // output was loaded with type 2 or 3, since wdtAble_ is then false.
            if (out.Wdt && wdtAble_)
                type = out.WdtTypeSet || out.WdtType < 2 ? wdtType_ : out.WdtType;
            // Bits 2-4, 6 and 7 pass through as loaded: 0xA2 with power-loss keeping and watchdog
            // both off becomes 0x80.
            cfg = uint8_t((cfg & ~0x03) | (type & 0x03));
            o->MemConfig[1] = cfg;
            o->MemConfigState = MemState::Changed;
        }
    }
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        // The relay family writes byte 29 whole (0x42 or 0x82): bits 5-2 as read are not kept.
        Base.AddTo(setup, *prvek_, Base.ManControl);
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    prvek_->ZmenaZobrazeni = true;
}
