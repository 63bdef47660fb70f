// Reading and following the channel states of a receiver's setup window, and its commands. The
// window never talks to the device itself: it leaves requests in the channel objects (state read
// 1, command buffer with state 64) and the command engine serves them between the window's poll
// ticks. This class keeps, per channel, when the state was last looked at (ReadStateTime), how
// settled it is (ReadStateStable) and whether the level control should follow the device once
// more (StateInit), so that after a read or a command the control jumps to the device's level once
// the state has settled, and otherwise stays where the user put it.
#pragma once

#include "model/Memory.h"

#include <cstdint>
#include <vector>

class TZRF8Object;

// The number of parameter bytes that follow a command code in an object's command buffer: the
// low six bits, or the low three bits for codes 0xC0 and above.
constexpr int32_t CmdParamCount(uint8_t code) { return code >= 0xC0 ? (code & 0x07) : (code & 0x3F); }

// Short state commands (one byte in MemCMD).
namespace ShortCmd {
constexpr uint8_t On = 0x1F;
constexpr uint8_t Off = 0x0F;
} // namespace ShortCmd

// Object state requests the windows leave for the command engine.
namespace ObjRequest {
constexpr int32_t ReadState = 1;
constexpr int32_t StateRead = 8;
constexpr int32_t SendAndRead = 64;
} // namespace ObjRequest

class TReceiverStateFollow {
public:
    // How long a state stays fresh before the settling check looks at it again (ms).
    static constexpr uint32_t SettleAfterMs = 1000;
    // How long the command engine stays logged in after a command (ms).
    static constexpr int32_t HoldAfterCommandMs = 5000;

    struct TChannel {
        uint32_t ReadStateTime = 0;  // clock ms of the last look
        int32_t ReadStateStable = 2; // above 1: settled
        int32_t StateInit = -1;      // 1 waiting for the state, 0 follow at the next redraw, -1 done
        int32_t ReadStateLastLevel = -1;
    };

    TReceiverStateFollow(int32_t channels, bool online);

    bool Online() const { return online_; }
    int32_t Channels() const { return int32_t(ch_.size()); }
    const TChannel &Channel(int32_t c) const;

    // A read button: the object's state is asked for and the channel follows it once it has
    // settled. False offline, without object or for a channel out of range.
    bool ReadState(TZRF8Object *obj, int32_t c);
    // A command into the object's buffer: code and parameters, which must agree with the count
    // the code gives (false otherwise, nothing changed). The settling check may look at the state
    // backMs earlier than usual; `stable` is the channel's settled count to start from.
    bool SendCommand(TZRF8Object *obj, int32_t c, const TBytes &cmd, uint32_t backMs, int32_t stable,
                     int32_t lastLevel = -1);
    // A short state command (ShortCmd) instead of the buffer.
    bool SendShort(TZRF8Object *obj, int32_t c, uint8_t code);

    // The poll tick for one channel. Once the state has been read and is older than a second: a
    // settled channel only renews its time. Otherwise, with untilTwoAgree the level (state byte
    // levelByte) must read the same twice in a row before the channel counts as settled, and the
    // state is asked for again until it does; without it the first such look settles. Settling
    // makes a waiting channel follow. True when a new read was asked for.
    bool Tick(TZRF8Object *obj, int32_t c, bool untilTwoAgree, int32_t levelByte = 1);
    // True once after settling: the level control moves to the device's level now.
    bool TakeFollow(int32_t c);
    // The user moved the control: it stops following until the next read or command.
    void StopFollow(int32_t c);

private:
    TChannel *at(int32_t c);
    bool online_ = false;
    std::vector<TChannel> ch_;
};
