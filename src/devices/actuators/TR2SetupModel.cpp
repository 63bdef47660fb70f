/*
 * Loads a device's names, channel flags and base settings into plain fields, lets the setters
 * change them, and writes them back on Apply. Each setter raises one of three change flags, and
 * Apply writes only the groups whose flag is up. Channel states go another way: RequestStates and
 * SwitchState hand work to the device at once when online, and PollStates brings the answers into
 * the same channel fields. Channels the device lacks are skipped throughout.
 */
#include "devices/actuators/TR2SetupModel.h"

#include "devconfig/ElementSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/Route.h"

#include <algorithm>

TTR2SetupModel::TTR2SetupModel(TZRF8Element *Prvek, bool Online) : prvek_(Prvek), online_(Online)
{
    // Runs even without an element, so that Base holds its neutral defaults.
    LoadBase();
    if (!prvek_)
        return;
    DeviceName = prvek_->Nazev(-1, false);
    for (int32_t i = 0; i < Channels; ++i) {
        TZRF8Object *o = Obj(i);
        TChannel &c = ch_[size_t(i)];
        if (!o)
            continue;
        c.Exists = true;
        c.Name = prvek_->Nazev(i, false);
        c.On = !o->MemState.empty() && (o->MemState[0] & 1);
        // A configuration too short to have byte 1 counts as all flags off.
        c.Cfg = o->MemConfig.size() >= 2 ? o->MemConfig[1] : 0;
        c.Tx = c.Cfg & 0x10;
        c.Ack = c.Cfg & 0x08;
        c.Repeat = c.Cfg & 0x04;
        c.PwrOn = c.Cfg & 0x20;
    }
    // Loaded values are no edits; a flag left up would make Apply write groups nobody touched.
    ChangeLabels = ChangeConfig = ChangeObjConfig = false;
}

TZRF8Object *TTR2SetupModel::Obj(int32_t i) const { return prvek_ ? prvek_->ObjectOfIndex(i) : nullptr; }

void TTR2SetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TTR2SetupModel::SetChannelName(int32_t i, const QString &name)
{
    if (i < 0 || i >= Channels || !ch_[size_t(i)].Exists)
        return;
    ch_[size_t(i)].Name = name;
    ChangeLabels = true;
}

// Shared by the four flag setters, which pass the field to set. An index out of range or a missing
// channel changes nothing and raises no flag, so the callers need only check the kind of channel.
void TTR2SetupModel::SetBit(int32_t i, bool TChannel::*field, bool on)
{
    if (i < 0 || i >= Channels || !ch_[size_t(i)].Exists)
        return;
    ch_[size_t(i)].*field = on;
    ChangeObjConfig = true;
}

void TTR2SetupModel::SetTx(int32_t i, bool on) { SetBit(i, &TChannel::Tx, on); }

void TTR2SetupModel::SetAck(int32_t i, bool on)
{
    if (IsInput(i))
        SetBit(i, &TChannel::Ack, on);
}

void TTR2SetupModel::SetRepeat(int32_t i, bool on)
{
    if (IsInput(i))
        SetBit(i, &TChannel::Repeat, on);
}

void TTR2SetupModel::SetPwrOn(int32_t i, bool on)
{
    if (!IsInput(i))
        SetBit(i, &TChannel::PwrOn, on);
}

void TTR2SetupModel::LoadBase()
{
    Base.Load(prvek_);
    // Byte 31 is the last one needed, so at least 32 bytes must be usable.
    baseLoaded_ = prvek_ && prvek_->MemBase.Usable() > 31;
    if (!baseLoaded_) {
        // Without the whole of bytes 27-31 nothing of them is shown as read or written.
        Base.ManProg = false;
        Base.SearchIndex = 0;
        Base.RetrGroupID = 1;
    } else {
        // Bits 7-6 = 00 are no mode of the three: none is chosen (the window shows the byte as
        // read), and the device's bits are written back as they are.
        if (Base.RetrAuto) {
            // The manual choice starts from the factory one.
            Base.RetrGroupID = Base.FactoryGroup();
            Base.RetrID = Base.FactoryRetrID();
        } else {
            // Group 0 is no manual choice, so it is raised to 1.
            Base.RetrGroupID = std::clamp(Base.RetrGroupID, 1, RetrItem::Groups - 1);
        }
    }
    // The adjustments above are made for display and must not count as a change.
    Base.Changed = false;
}

void TTR2SetupModel::SetManProg(bool on)
{
    Base.SetManProg(on);
    ChangeConfig = true;
}

void TTR2SetupModel::SetSearchIndex(int32_t index)
{
    // -1 is let through because it means that none of the three modes is chosen; a larger index
    // such as 5 becomes 2.
    Base.SetSearchIndex(std::clamp(index, -1, 2));
    ChangeConfig = true;
}

void TTR2SetupModel::SetRetrActive(bool on)
{
    Base.SetRetrActive(on);
    ChangeConfig = true;
}

void TTR2SetupModel::SetRetrAuto(bool on)
{
    Base.SetRetrAuto(on);
    ChangeConfig = true;
}

void TTR2SetupModel::SetRetrManual(int32_t group, int32_t retrID)
{
    Base.SetRetrManual(group, retrID);
    ChangeConfig = true;
}

void TTR2SetupModel::RequestStates()
{
    if (!online_)
        return;
    for (int32_t i = 0; i < Channels; ++i)
        if (TZRF8Object *o = Obj(i))
            work_.Read(*o);
    DeviceWork::Left();
}

bool TTR2SetupModel::PollStates()
{
    bool all = true;
    if (prvek_)
        work_.Look(*prvek_);
    for (int32_t i = 0; i < Channels; ++i) {
        TZRF8Object *o = Obj(i);
        // A channel the device lacks does not hold up the result, so without an element the answer
        // is true.
        if (!o)
            continue;
        // A command or read the device refused or did not answer: the box shows what the device
        // gave last, not the click.
        if (work_.ShowsDeviceState(*o))
            ch_[size_t(i)].On = TChannelStateWork::DeviceOn(*o);
        // One channel whose state is not yet read is enough to make the caller go on polling.
        if (o->MemStateState != MemState::Read)
            all = false;
    }
    return all;
}

QString TTR2SetupModel::StateNote() const { return prvek_ ? work_.Note(*prvek_) : QString(); }

void TTR2SetupModel::SwitchState(int32_t i, bool on)
{
    TZRF8Object *o = Obj(i);
    if (!o || !online_)
        return;
    work_.Command(*o, uint8_t(on ? 0x1F : 0x0F));
    // The field follows the click before the device answers; PollStates may later replace it with
    // the device's state.
    ch_[size_t(i)].On = on;
}

void TTR2SetupModel::Apply()
{
    if (!prvek_)
        return;
    // One changed name writes the names of the device and of every existing channel.
    if (ChangeLabels) {
        prvek_->NastavNazev(-1, DeviceName);
        for (int32_t i = 0; i < Channels; ++i)
            if (ch_[size_t(i)].Exists)
                prvek_->NastavNazev(i, ch_[size_t(i)].Name);
    }
    if (ChangeObjConfig) {
        for (int32_t i = 0; i < Channels; ++i) {
            TZRF8Object *o = Obj(i);
            if (!o)
                continue;
            const TChannel &c = ch_[size_t(i)];
            // Grown with zeros so that byte 1 exists; bytes already there stay.
            if (o->MemConfig.size() < 2)
                o->MemConfig.resize(2, 0);
            // Starts from the element's present byte, so bits not edited here survive: 0x45 on an
            // input with Tx and Ack on and Repeat off becomes 0x59.
            uint8_t cfg = o->MemConfig[1];
            auto put = [&cfg](uint8_t bit, bool on) { cfg = uint8_t(on ? (cfg | bit) : (cfg & ~bit)); };
            put(0x10, c.Tx);
            // A relay's 0x08 and 0x04 and an input's 0x20 are left as they are, since those fields
            // cannot be edited for that kind.
            if (IsInput(i)) {
                put(0x08, c.Ack);
                put(0x04, c.Repeat);
            } else {
                put(0x20, c.PwrOn);
            }
            o->MemConfig[1] = cfg;
            // Every existing channel is marked, also one whose byte came out the same.
            o->MemConfigState = MemState::Changed;
        }
    }
    // Without bytes 27-31 the choices are only defaults, so they are not written even after an
    // edit.
    if (ChangeConfig && baseLoaded_) {
        TCommonBaseSetup setup;
        // Bits 1-0 of byte 27 are always 01 on this kind: manual control is always allowed.
        Base.AddTo(setup, *prvek_, true);
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    prvek_->ZmenaZobrazeni = true;
}
