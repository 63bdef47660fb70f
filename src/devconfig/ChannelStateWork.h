// The state commands and state reads a setup window sends to its device's channels (an output
// switched, the states read), followed to their end through the device's answers
// (model/DeviceAnswer.h): a channel whose command or read the device refused or did not answer
// shows again the state the device gave last, never the click.
#pragma once

#include "model/DeviceAnswer.h"

#include <QString>

#include <cstdint>

class TZRF8Element;
class TZRF8Object;

class TChannelStateWork {
public:
    // The one-byte state command (0x1F on, 0x0F off) to the channel.
    void Command(TZRF8Object &o, uint8_t code);
    // A state read of the channel, unless a command or read of it is on its way; false then.
    // (The caller tells DeviceWork once it has asked for every channel.)
    bool Read(TZRF8Object &o);
    // One look at the channels asked: how the work ended.
    const TWorkOutcome &Look(const TZRF8Element &e);
    const TWorkOutcome &Outcome() const { return follow_.Last(); }
    // The state the channel's box shows is the device's: its state was read, or its command or
    // read ended refused or unanswered (then what the device gave last).
    bool ShowsDeviceState(const TZRF8Object &o) const;
    // The channel's state as the device gave it last (bit 0 of state byte 0).
    static bool DeviceOn(const TZRF8Object &o);
    // What the window says of the work that failed: the device's refusal with its reason, or why
    // it did not answer and that the states shown are the ones it gave last; empty otherwise.
    QString Note(const TZRF8Element &e) const;

private:
    uint32_t asked_ = 0; // the channels this window sent a command or read, by index
    TDeviceWorkFollow follow_;
};
