/*
 * Sends state commands and reads to channels by setting their request fields, then follows them to
 * an end. Command and Read mark the channel in asked_, a mask whose bits stay set; Look uses it to
 * pick the channels and refusals that count. ShowsDeviceState and Note judge by the outcome of the
 * last Look.
 */
#include "devconfig/ChannelStateWork.h"

#include "base/LanguageTexts.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

namespace {

// Index 3 gives 8; an index outside 0-31 gives 0, so that channel is never followed.
uint32_t Bit(int32_t index) { return index >= 0 && index < 32 ? 1u << index : 0; }

// A command or read of the channel has not been answered yet.
bool Open(const TZRF8Object &o) { return o.MemStateState != MemState::Read && o.MemStateState != MemState::None; }

} // namespace

void TChannelStateWork::Command(TZRF8Object &o, uint8_t code)
{
    follow_.Begin();
    o.MemCMD = TBytes{code};
    o.MemStateState = MemState::Write;
    asked_ |= Bit(o.Index);
    DeviceWork::Left();
}

bool TChannelStateWork::Read(TZRF8Object &o)
{
    // Relies on the order of MemState: values above Read count as under way.
    if (o.MemStateState > MemState::Read)
        return false;
    follow_.Begin();
    o.MemStateState = MemState::ReadRequested;
    asked_ |= Bit(o.Index);
    return true;
}

const TWorkOutcome &TChannelStateWork::Look(const TZRF8Element &e)
{
    bool waiting = false;
    for (const TZRF8Object *o = e.Objects; o; o = o->Dalsi)
        if ((asked_ & Bit(o->Index)) && Open(*o))
            waiting = true;
    // Refusals of channels this window did not ask are left out.
    follow_.Look(e, waiting, [this](const TDeviceRefusal &r) {
        return r.of == RefusalOf::ChannelState && (asked_ & Bit(r.index));
    });
    return follow_.Last();
}

bool TChannelStateWork::ShowsDeviceState(const TZRF8Object &o) const
{
    if (o.MemStateState == MemState::Read)
        return true;
    // The outcome is shared by all asked channels, not kept per channel.
    const TWorkEnd end = follow_.Last().end;
    return (end == TWorkEnd::NotAnswered || end == TWorkEnd::Refused) && (asked_ & Bit(o.Index));
}

// An empty state counts as off.
bool TChannelStateWork::DeviceOn(const TZRF8Object &o) { return !o.MemState.empty() && (o.MemState[0] & 1); }

QString TChannelStateWork::Note(const TZRF8Element &e) const
{
    const TWorkOutcome &w = follow_.Last();
    if (w.end == TWorkEnd::Refused)
        return LngText("Messages/StatesRefused").arg(w.Reason(e));
    if (w.end == TWorkEnd::NotAnswered)
        return LngText("Messages/StatesNotAnswered").arg(SentenceStart(w.Reason(e)));
    return QString();
}
