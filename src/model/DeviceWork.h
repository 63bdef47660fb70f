// Work a window leaves for the devices. Windows never talk to a device themselves: they leave a
// command in an object's buffer, ask for an object's state, or mark a memory to be read or
// written, and the program's pass over the devices finds the device with work and the command
// engine carries it out. That pass rests while no device has work and nothing a view shows has
// changed, and leaving work changes nothing a view shows: so whatever leaves work tells it here,
// right after the request is in place, and the pass looks at the devices at its next step
// instead of at its resting one (ten seconds later).
#pragma once

#include <atomic>
#include <cstdint>

namespace DeviceWork {

inline std::atomic<uint32_t> &Counter()
{
    static std::atomic<uint32_t> count{0};
    return count;
}

// What the program installs to bring a resting pass back (on the window thread, where the
// windows leave their work; it must only post to that thread).
using TWaker = void (*)();
inline std::atomic<TWaker> &Waker()
{
    static std::atomic<TWaker> waker{nullptr};
    return waker;
}

// Work was left for the devices: a command, a state read, a memory to read or write.
inline void Left()
{
    Counter().fetch_add(1, std::memory_order_relaxed);
    if (TWaker w = Waker().load(std::memory_order_acquire))
        w();
}

// The count of work left so far (wraps): the pass walks the devices when it changed.
inline uint32_t Count() { return Counter().load(std::memory_order_relaxed); }

} // namespace DeviceWork
