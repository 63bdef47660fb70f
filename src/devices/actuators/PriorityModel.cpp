#include "devices/actuators/PriorityModel.h"

#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>

TPriorityModel::TPriorityModel(TZRF8Element *Prvek, bool Online, int32_t ObjIndex, bool privileged)
    : prvek_(Prvek), online_(Online), objIndex_(ObjIndex),
      maxPriority_(privileged ? PrivilegedMaxPriority : BaseMaxPriority)
{
}

TZRF8Object *TPriorityModel::Obj(int32_t i) const { return prvek_ ? prvek_->ObjectOfIndex(i) : nullptr; }

TPriorityModel::TChannelView TPriorityModel::Channel(int32_t i)
{
    TChannelView v;
    if (i < 0 || i >= MaxChannels || !prvek_)
        return v;
    TZRF8Object *o = Taken(i) ? Obj(i) : nullptr;
    v.Shown = o && prvek_->PriorityAble(i) > 1;
    if (o)
        v.Caption = prvek_->Nazev(i, true);
    v.Level = o ? o->GetPriorityLevel() : -2;
    if (v.Level >= 0 && v.Level > maxPriority_)
        maxPriority_ = v.Level;
    v.NewEnabled = online_ && o;
    v.SetEnabled = online_ && o && prvek_->PriorityAble(i) > 2;
    const uint32_t state = o ? o->Priority >> 24 : 0;
    v.Refused = o && asked_[size_t(i)] && o->Priority == 0xFFFF;
    if (v.Refused) {
        v.Colour = TLevelColour::Failed;
    } else if (o && state == AnswerIn) {
        v.Colour = TLevelColour::Normal;
    } else {
        // A read or write asked for and not yet answered, in whatever step the engine has it.
        const bool pending = o && state != 0 && state != AnswerIn;
        const TCMDIState s = prvek_->CMDIState;
        v.Colour = pending && s >= stCMDILost ? TLevelColour::Failed : TLevelColour::Pending;
    }
    return v;
}

void TPriorityModel::SetNewValue(int32_t i, int32_t v)
{
    if (i >= 0 && i < MaxChannels)
        newValue_[size_t(i)] = std::clamp(v, 0, maxPriority_);
}

void TPriorityModel::RetrySession()
{
    if (prvek_->CMDIState == stCMDILost || prvek_->CMDIState == stCMDIActiveMenu)
        prvek_->CMDIState = stCMDIOff;
}

void TPriorityModel::SetLevel(int32_t i)
{
    TZRF8Object *o = i >= 0 && i < MaxChannels ? Obj(i) : nullptr;
    if (!o || !online_)
        return;
    const uint32_t level = uint32_t(std::min(maxPriority_, newValue_[size_t(i)]));
    o->Priority = (level << 16) | (o->Priority & 0xFFFF) | WriteRequested;
    asked_[size_t(i)] = true;
    levelSet_ = true;
    RetrySession();
    DeviceWork::Left();
}

void TPriorityModel::ReadLevels()
{
    if (!prvek_ || !online_)
        return;
    for (int32_t i = 0; i < MaxChannels; ++i)
        if (TZRF8Object *o = Taken(i) ? Obj(i) : nullptr) {
            o->Priority = (o->Priority & 0xFFFFFF) | ReadRequested;
            asked_[size_t(i)] = true;
        }
    // Devices that take several object commands at once read all levels in one.
    if (prvek_->IsFWParam(0x1000000, 0x1000000)) {
        prvek_->CmdForObject(0, QStringLiteral("80E8"), cfoMULTIset);
        prvek_->CmdForObject(0, QString(), cfoMULTItx);
    }
    RetrySession();
    DeviceWork::Left();
}
