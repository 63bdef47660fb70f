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
        c.Cfg = o->MemConfig.size() >= 2 ? o->MemConfig[1] : 0;
        c.Tx = c.Cfg & 0x10;
        c.Ack = c.Cfg & 0x08;
        c.Repeat = c.Cfg & 0x04;
        c.PwrOn = c.Cfg & 0x20;
    }
    const TBytes &m = prvek_->MemBase.Mem;
    const int32_t n = std::min<int32_t>(int32_t(m.size()), prvek_->MemBase.Length);
    if (n > 31) {
        baseLoaded_ = true;
        ManProg = m[27] & 0x04;
        SearchIndex = std::clamp(m[27] / 64 - 1, 0, 2);
        RetrActive = (m[29] & 0xC3) == 0x42;
        if (m[30] != 0 || m[31] != 0) {
            RetrAuto = false;
            RetrGroupID = std::clamp(m[30] * 8 + (m[31] >> 5), 1, RetrItem::Groups - 1);
            const int32_t radio = (m[31] >> 3) & 3;
            RetrID = radio == 1 ? 2 : radio == 2 ? 4 : 1;
        } else {
            RetrGroupID = FactoryGroup();
            RetrID = FactoryRetrID();
        }
    }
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

void TTR2SetupModel::SetManProg(bool on)
{
    ManProg = on;
    ChangeConfig = true;
}

void TTR2SetupModel::SetSearchIndex(int32_t index)
{
    SearchIndex = std::clamp(index, 0, 2);
    ChangeConfig = true;
}

void TTR2SetupModel::SetRetrActive(bool on)
{
    RetrActive = on;
    retrEdited_ = true;
    ChangeConfig = true;
}

void TTR2SetupModel::SetRetrAuto(bool on)
{
    RetrAuto = on;
    retrEdited_ = true;
    ChangeConfig = true;
}

void TTR2SetupModel::SetRetrManual(int32_t group, int32_t retrID)
{
    RetrGroupID = std::clamp(group, 1, RetrItem::Groups - 1);
    RetrID = retrID == 2 || retrID == 4 ? retrID : 1;
    retrEdited_ = true;
    ChangeConfig = true;
}

int32_t TTR2SetupModel::FactoryGroup() const
{
    const int32_t id = prvek_ ? prvek_->ID : 0;
    return (id & 0xFF) * 8 + ((id >> 16) & 7);
}

int32_t TTR2SetupModel::FactoryRetrID() const
{
    const int32_t bits = prvek_ ? (prvek_->ID >> 19) & 3 : 0;
    return bits == 0 ? 1 : bits == 1 ? 2 : 4;
}

void TTR2SetupModel::RequestStates()
{
    if (!online_)
        return;
    for (int32_t i = 0; i < Channels; ++i)
        if (TZRF8Object *o = Obj(i); o && o->MemStateState <= 8)
            o->MemStateState = 1;
    DeviceWork::Left();
}

bool TTR2SetupModel::PollStates()
{
    bool all = true;
    for (int32_t i = 0; i < Channels; ++i) {
        TZRF8Object *o = Obj(i);
        if (!o)
            continue;
        if (o->MemStateState == 8)
            ch_[size_t(i)].On = !o->MemState.empty() && (o->MemState[0] & 1);
        else
            all = false;
    }
    return all;
}

void TTR2SetupModel::SwitchState(int32_t i, bool on)
{
    TZRF8Object *o = Obj(i);
    if (!o || !online_)
        return;
    o->MemCMD = TBytes{uint8_t(on ? 0x1F : 0x0F)};
    o->MemStateState = 64;
    DeviceWork::Left();
    ch_[size_t(i)].On = on;
}

void TTR2SetupModel::Apply()
{
    if (!prvek_)
        return;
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
            if (o->MemConfig.size() < 2)
                o->MemConfig.resize(2, 0);
            uint8_t cfg = o->MemConfig[1];
            auto put = [&cfg](uint8_t bit, bool on) { cfg = uint8_t(on ? (cfg | bit) : (cfg & ~bit)); };
            put(0x10, c.Tx);
            if (IsInput(i)) {
                put(0x08, c.Ack);
                put(0x04, c.Repeat);
            } else {
                put(0x20, c.PwrOn);
            }
            o->MemConfig[1] = cfg;
            o->MemConfigState = 16;
        }
    }
    if (ChangeConfig && baseLoaded_) {
        TCommonBaseSetup setup;
        // Bits 1-0 of byte 27 are always 01 on this kind: manual control is always allowed.
        setup.BaseEn = CommonBaseEnByte(SearchIndex, ManProg, true);
        // A word the installer did not touch stays as the device holds it: rebuilt from the
        // controls, a word they cannot express would change.
        if (retrEdited_) {
            const int32_t index = RetrID == 4 ? 2 : RetrID == 2 ? 1 : 0;
            setup.RetrCfg = CommonRetrWord(0, RetrActive, RetrAuto, RetrGroupID, index);
        }
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    prvek_->ZmenaZobrazeni = true;
}
