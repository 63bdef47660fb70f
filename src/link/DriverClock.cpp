/*
 * Gives the driver's waits two sources of time, the machine's steady clock and one moved by hand,
 * and keeps the pointer that says which is in force. On the manual clock a Poll or Sleep with a
 * time-out other than zero registers a Waiter with its own eventfd. Advance and Follow change the
 * time under mutex_, raise epoch_ and write those descriptors, so that the waits look at the time
 * again. ParkedLocked compares epochs to tell which waits have seen the latest time.
 */
#include "link/DriverClock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

// ---------------------------------------------------------------- the steady clock

int64_t TSteadyDriverClock::NowUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int TSteadyDriverClock::Poll(pollfd *fds, nfds_t count, int ms) { return ::poll(fds, count, ms); }

void TSteadyDriverClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---------------------------------------------------------------- the manual clock

// One wait on the manual clock. Advance writes its descriptor, so that a wait that has come
// to its end sees it; the copy of the descriptors it waits on tells Parked whether something
// else is about to end it.
struct TManualDriverClock::Waiter {
    int fd = -1;
    std::vector<pollfd> fds;
    uint64_t epoch = 0;
    bool parked = false;
};

int64_t TManualDriverClock::NowLocked() const
{
    return following_ ? us_ + TSteadyDriverClock().NowUs() - followedFromUs_ : us_;
}

int64_t TManualDriverClock::NowUs() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return NowLocked();
}

void TManualDriverClock::Follow(bool on)
{
    std::lock_guard<std::mutex> g(mutex_);
    if (on == following_)
        return;
    // The time so far is folded into us_ before following_ changes, as NowLocked still has to read
    // the old mode. Switched on at 5000 us and off 2000 us later, the clock stands at 7000.
    us_ = NowLocked();
    followedFromUs_ = TSteadyDriverClock().NowUs();
    following_ = on;
    ++epoch_;
    const uint64_t one = 1;
    for (Waiter *w : waiters_)
        while (::write(w->fd, &one, sizeof one) < 0 && errno == EINTR) {
        }
}

int TManualDriverClock::Poll(pollfd *fds, nfds_t count, int ms)
{
    // A mere look at the descriptors needs no Waiter, since it does not depend on the time.
    if (ms == 0)
        return ::poll(fds, count, 0);
    Waiter w;
    w.fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (w.fd < 0)
        return -1;
    std::vector<pollfd> all(fds, fds + count);
    all.push_back({w.fd, POLLIN, 0});
    w.fds.assign(fds, fds + count);
    int64_t end = 0;
    {
        std::lock_guard<std::mutex> g(mutex_);
        end = NowLocked() + int64_t(ms) * 1000;
        waiters_.push_back(&w);
    }
    int result = 0;
    for (;;) {
        int wait = -1; // until Advance or Follow writes the descriptor
        {
            std::lock_guard<std::mutex> g(mutex_);
            const int64_t now = NowLocked();
            if (ms > 0 && now >= end)
                break;
            // Rounded up, as a remainder cut off would end the poll too early: 1500 us left give 2
            // ms, not 1.
            if (ms > 0 && following_)
                wait = int((end - now + 999) / 1000);
            // Taken under the same lock as the look at the time: a later move raises epoch_ and
            // leaves the eventfd readable, so the poll below cannot miss it.
            w.epoch = epoch_;
            w.parked = true;
        }
        changed_.notify_all();
        for (pollfd &p : all)
            p.revents = 0;
        const int r = ::poll(all.data(), nfds_t(all.size()), wait);
        {
            std::lock_guard<std::mutex> g(mutex_);
            w.parked = false;
        }
        if (r < 0) {
            if (errno == EINTR)
                continue;
            result = -1;
            break;
        }
        // Reading sets the eventfd's count back to zero; left unread, it would end the next poll
        // at once.
        if (all[count].revents & POLLIN) {
            uint64_t moves = 0;
            [[maybe_unused]] const ssize_t n = ::read(w.fd, &moves, sizeof moves);
        }
        int ready = 0;
        for (nfds_t i = 0; i < count; ++i) {
            fds[i].revents = all[i].revents;
            ready += all[i].revents != 0;
        }
        if (ready > 0) {
            result = ready;
            break;
        }
    }
    if (result == 0)
        for (nfds_t i = 0; i < count; ++i)
            fds[i].revents = 0;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Out of the list before the descriptor is closed and w leaves the stack, because Advance
        // and Follow write to each listed waiter.
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &w));
    }
    changed_.notify_all();
    ::close(w.fd);
    return result;
}

void TManualDriverClock::Sleep(uint32_t ms) { Poll(nullptr, 0, int(ms)); }

void TManualDriverClock::Advance(uint32_t ms)
{
    std::lock_guard<std::mutex> g(mutex_);
    us_ += int64_t(ms) * 1000;
    ++epoch_;
    const uint64_t one = 1;
    for (Waiter *w : waiters_)
        while (::write(w->fd, &one, sizeof one) < 0 && errno == EINTR) {
        }
}

int TManualDriverClock::ParkedLocked() const
{
    int n = 0;
    for (const Waiter *w : waiters_) {
        // A waiter that was woken but has not come round its loop yet still holds the older epoch.
        if (!w->parked || w->epoch != epoch_)
            continue;
        std::vector<pollfd> look = w->fds;
        if (!look.empty() && ::poll(look.data(), nfds_t(look.size()), 0) > 0)
            continue;
        ++n;
    }
    return n;
}

int TManualDriverClock::Parked() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return ParkedLocked();
}

bool TManualDriverClock::WaitParked(int n, int hangMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangMs);
    std::unique_lock<std::mutex> lk(mutex_);
    // A descriptor read empty by its waiter makes no notice: the look is repeated now and then.
    while (ParkedLocked() < n) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // The wait releases mutex_, which the waiters need to register and park.
        changed_.wait_for(lk, std::chrono::milliseconds(2));
    }
    return true;
}

// ---------------------------------------------------------------- the clock in force

namespace {

TSteadyDriverClock steadyClock;
std::atomic<TDriverClock *> clockInForce{nullptr};

} // namespace

TDriverClock &DriverClock()
{
    TDriverClock *c = clockInForce.load(std::memory_order_acquire);
    return c ? *c : steadyClock;
}

// The caller keeps ownership, so the clock must outlive its use. The release store pairs with the
// acquire load in DriverClock: whoever gets the pointer sees the clock fully constructed.
void SetDriverClock(TDriverClock *clock) { clockInForce.store(clock, std::memory_order_release); }
