/*
 * Leaves read and command requests in a channel's object and decides from later polls when the
 * reported state has settled. ReadState, SendCommand and SendShort set StateInit to 1, Tick lowers
 * it to 0 once the state is settled, and TakeFollow uses that up by setting -1. Time, settled
 * count and last level are kept per channel, so channels settle independently.
 */
#include "devconfig/ReceiverState.h"

#include "base/Services.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

TReceiverStateFollow::TReceiverStateFollow(int32_t channels, bool online)
    : online_(online), ch_(size_t(channels > 0 ? channels : 0))
{
}

const TReceiverStateFollow::TChannel &TReceiverStateFollow::Channel(int32_t c) const
{
    // An index out of range gets a default channel, which counts as settled and not following.
    static const TChannel none;
    return c >= 0 && c < Channels() ? ch_[size_t(c)] : none;
}

TReceiverStateFollow::TChannel *TReceiverStateFollow::at(int32_t c)
{
    return c >= 0 && c < Channels() ? &ch_[size_t(c)] : nullptr;
}

bool TReceiverStateFollow::ReadState(TZRF8Object *obj, int32_t c)
{
    TChannel *ch = at(c);
    if (!online_ || !obj || !ch)
        return false;
    obj->MemStateState = ObjRequest::ReadState;
    ch->ReadStateTime = Clock().msec();
    ch->ReadStateStable = 1;
    ch->StateInit = 1;
    DeviceWork::Left();
    return true;
}

bool TReceiverStateFollow::SendCommand(TZRF8Object *obj, int32_t c, const TBytes &cmd, uint32_t backMs, int32_t stable,
                                       int32_t lastLevel)
{
    TChannel *ch = at(c);
    // The code fixes the length: 0x42 has 0x42 & 0x3F = 2 parameters, so three bytes are needed.
    if (!online_ || !obj || !ch || cmd.empty() || int32_t(cmd.size()) != 1 + CmdParamCount(cmd[0]))
        return false;
    obj->CMD = cmd;
    obj->MemStateState = ObjRequest::SendAndRead;
    if (obj->Parent)
        obj->Parent->SetCMDIHoldTime(HoldAfterCommandMs);
    // Backdating shortens the wait: with backMs 600 the first look can come just over 400 ms from
    // now.
    ch->ReadStateTime = Clock().msec() - backMs;
    ch->ReadStateStable = stable;
    ch->ReadStateLastLevel = lastLevel;
    ch->StateInit = 1;
    DeviceWork::Left();
    return true;
}

bool TReceiverStateFollow::SendShort(TZRF8Object *obj, int32_t c, uint8_t code)
{
    TChannel *ch = at(c);
    if (!online_ || !obj || !ch)
        return false;
    obj->CMD.clear();
    obj->MemCMD = TBytes{code};
    obj->MemStateState = ObjRequest::SendAndRead;
    if (obj->Parent)
        obj->Parent->SetCMDIHoldTime(HoldAfterCommandMs);
    ch->ReadStateTime = Clock().msec();
    ch->ReadStateStable = 1;
    ch->StateInit = 1;
    DeviceWork::Left();
    return true;
}

bool TReceiverStateFollow::Tick(TZRF8Object *obj, int32_t c, bool untilTwoAgree, int32_t levelByte)
{
    TChannel *ch = at(c);
    if (!online_ || !obj || !ch || obj->MemStateState != ObjRequest::StateRead)
        return false;
    const uint32_t now = Clock().msec();
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps.
    if (now - ch->ReadStateTime <= SettleAfterMs)
        return false;
    ch->ReadStateTime = now;
    if (ch->ReadStateStable > 1)
        return false;
    bool reread = false;
    if (untilTwoAgree) {
        const int32_t v = obj->GetStateValue(levelByte, 1, 0xFF, -1);
        // With last level 10 and count 1, readings of 50, 50, 50 take the count to 0, 1, 2; a
        // first reading of 10 settles at once.
        if (v == ch->ReadStateLastLevel) {
            ++ch->ReadStateStable;
        } else {
            ch->ReadStateLastLevel = v;
            ch->ReadStateStable = 0;
        }
        if (ch->ReadStateStable < 2) {
            obj->MemStateState = ObjRequest::ReadState;
            DeviceWork::Left();
            reread = true;
        }
    } else {
        ch->ReadStateStable = 2;
    }
    // Only a waiting channel starts to follow; one stopped by StopFollow stays at -1.
    if (ch->ReadStateStable >= 2 && ch->StateInit > 0)
        ch->StateInit = 0;
    return reread;
}

bool TReceiverStateFollow::TakeFollow(int32_t c)
{
    TChannel *ch = at(c);
    if (!ch || ch->StateInit != 0)
        return false;
    ch->StateInit = -1;
    return true;
}

void TReceiverStateFollow::StopFollow(int32_t c)
{
    if (TChannel *ch = at(c))
        ch->StateInit = -1;
}
