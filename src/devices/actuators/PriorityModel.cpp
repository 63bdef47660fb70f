/*
 * Turns the Priority words of up to eight channels into what the window shows, and turns its
 * buttons into request bits in those same words. SetLevel and ReadLevels mark a word and restart
 * the channel's follow-up; each later poll through Channel compares the word with the outcome of
 * that work. Channel is therefore more than a getter: it can raise the shared maximum, ask for a
 * level again after a refused set, and move the chosen level back to the held one.
 */
#include "devices/actuators/PriorityModel.h"

#include "base/LanguageTexts.h"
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
    // The raised maximum applies to all channels and never falls again: a held level of 18 under a
    // maximum of 15 lets SetNewValue accept 18 everywhere. It must come before the clamp below,
    // which would otherwise cut the held level.
    if (v.Level >= 0 && v.Level > maxPriority_)
        maxPriority_ = v.Level;
    v.NewEnabled = online_ && o;
    v.SetEnabled = online_ && o && prvek_->PriorityAble(i) > 2;
    if (!o)
        return v;
    const uint32_t state = o->Priority >> 24;
    // A read or write asked for and not yet answered, in whatever step the engine has it.
    const bool pending = o->Priority != 0xFFFF && state != 0 && state != AnswerIn;
    // A refusal counts for this channel if it names its priority, or if it concerns a joint
    // command that names either this index or none (negative).
    const TWorkOutcome &work =
        follow_[size_t(i)].Look(*prvek_, asked_[size_t(i)] && pending, [i](const TDeviceRefusal &r) {
            return (r.of == RefusalOf::Priority && r.index == i) ||
                   (r.of == RefusalOf::JointCommand && (r.index < 0 || r.index == i));
        });
    if (work.end == TWorkEnd::Refused) {
        v.Refused = true;
        v.Reason = work.Reason(*prvek_);
        // A refused set cleared the level: the device still holds its own, which is read again.
        const bool setRefused =
            std::any_of(work.refused.begin(), work.refused.end(), [](const TDeviceRefusal &r) { return r.write; });
        // This runs on a later poll than the request below, once the read back has brought a known
        // level; heldShown_ makes the report happen once, so a level the user chooses afterwards
        // is not overwritten.
        if (readBack_[size_t(i)] && !heldShown_[size_t(i)] && state == AnswerIn && v.Level >= 0) {
            heldShown_[size_t(i)] = true;
            newValue_[size_t(i)] = std::clamp(v.Level, 0, maxPriority_);
            v.ChosenBackToHeld = true;
        }
        // readBack_ limits this to one read per refused set; without it a word that returned to
        // 0xFFFF would be requested again on every poll. The low bits stay 0xFFFF, while the
        // request bit keeps the word from equalling the "not found" mark.
        if (setRefused && o->Priority == 0xFFFF && !readBack_[size_t(i)] && online_) {
            readBack_[size_t(i)] = true;
            heldShown_[size_t(i)] = false;
            o->Priority = ReadRequested | 0xFFFF;
            DeviceWork::Left();
        }
    } else if (work.end == TWorkEnd::NotAnswered) {
        v.NotAnswered = true;
        v.Reason = work.Reason(*prvek_);
    } else if (asked_[size_t(i)] && o->Priority == 0xFFFF) {
        // "Not found": the device has no priority on the channel, which it does not refuse.
        v.Refused = true;
        v.Reason = LngText(prvek_->lngSoubor, QStringLiteral("ConfigPriority/NotSupported"));
    }
    if (v.Refused || v.NotAnswered)
        v.Colour = TLevelColour::Failed;
    else
        v.Colour = state == AnswerIn ? TLevelColour::Normal : TLevelColour::Pending;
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
    follow_[size_t(i)].Begin();
    readBack_[size_t(i)] = false;
    // The whole transfer state is replaced and the level read is kept: level 12 on 0x08000005
    // gives 0x200C0005.
    o->Priority = (level << 16) | (o->Priority & 0xFFFF) | WriteRequested;
    asked_[size_t(i)] = true;
    // Set on the request, so it stays true even if the device later refuses the level.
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
            follow_[size_t(i)].Begin();
            readBack_[size_t(i)] = false;
            // Only the state byte changes, so the last level read stays in the word until an
            // answer replaces it.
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
