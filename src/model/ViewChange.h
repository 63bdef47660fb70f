// The count of the model's view changes: every mark that tells the views something changed
// (a device's or channel's redraw flag set, a tree cache that changed, the element list or a
// device's list membership or validity changed) counts one. A view that has seen the count at
// its last look and finds it the same knows that nothing it shows has changed since, without
// walking the devices. Devices are made on several threads while a project opens, so the count
// is atomic.
#pragma once

#include <atomic>
#include <cstdint>

namespace ViewChange {

inline std::atomic<uint32_t> &Counter()
{
    static std::atomic<uint32_t> count{0};
    return count;
}

// The watcher that waits for the next view change instead of looking for it: called once, on
// the thread that counted the change, after WakeOnNext; it must only post to its own thread.
using TWaker = void (*)();
inline std::atomic<TWaker> &Waker()
{
    static std::atomic<TWaker> waker{nullptr};
    return waker;
}
inline std::atomic<bool> &Waiting()
{
    static std::atomic<bool> waiting{false};
    return waiting;
}

// Something a view shows may have changed.
inline void Note()
{
    Counter().fetch_add(1, std::memory_order_relaxed);
    if (Waiting().load(std::memory_order_relaxed) && Waiting().exchange(false, std::memory_order_acq_rel))
        if (TWaker w = Waker().load(std::memory_order_acquire))
            w();
}

// The next change calls the waker (once).
inline void WakeOnNext() { Waiting().store(true, std::memory_order_release); }

// The count so far (wraps).
inline uint32_t Count() { return Counter().load(std::memory_order_relaxed); }

} // namespace ViewChange

// A field the views read, which counts a view change whenever it is given a different value
// (a redraw flag: whenever it is set). Reads as the value itself.
template <typename T, bool OnlyWhenSet = false>
class TViewInput {
public:
    TViewInput() = default;
    TViewInput(T v) : v_(v) {}
    TViewInput(const TViewInput &) = default;
    TViewInput &operator=(T v)
    {
        if (OnlyWhenSet ? bool(v) : v != v_)
            ViewChange::Note();
        v_ = v;
        return *this;
    }
    TViewInput &operator=(const TViewInput &o) { return *this = o.v_; }
    TViewInput &operator|=(T v) { return *this = T(v_ | v); }
    TViewInput &operator&=(T v) { return *this = T(v_ & v); }
    operator T() const { return v_; }

private:
    T v_{};
};

// A redraw flag: setting it (even again) counts a view change.
using TRedrawFlag = TViewInput<bool, true>;
