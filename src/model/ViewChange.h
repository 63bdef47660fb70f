// The count of the model's view changes: every mark that tells the views something changed
// (a device's or channel's redraw flag set, a tree cache that changed, the element list or a
// device's list membership or validity changed) counts one. A view that has seen the count at
// its last look and finds it the same knows that nothing it shows has changed since, without
// walking the devices. Devices are made on several threads while a project opens, so the count
// is atomic.
//
// Beside the count, a journal of the items (devices and channels) the changes were told of: a
// view that found the count changed reads which items were told since its last look
// (TToldReader) and looks at their devices only, not at every device of a large project.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class TEIOClass;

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

// Something a view shows may have changed, told of the item it concerns (a device or a channel),
// or of no item: then a reader of the journal cannot tell what changed and looks at everything
// (the element list changed, or a change without its owner).
void Note(const TEIOClass *item);
inline void Note() { Note(nullptr); }

// A destroyed item leaves the journal (its entry is read as nothing).
void Forget(const TEIOClass *item);

// Items made where no view can see them yet (the devices a project's open reads on its threads,
// before they join the project's list, which then tells the views once of the whole list) are
// not told one by one: while a scope of this stands on a thread, the changes told of an item
// there are neither counted nor journalled. Changes told of no item still are.
class TUnseenScope {
public:
    TUnseenScope();
    ~TUnseenScope();
    TUnseenScope(const TUnseenScope &) = delete;
    TUnseenScope &operator=(const TUnseenScope &) = delete;
};

// The next change calls the waker (once).
inline void WakeOnNext() { Waiting().store(true, std::memory_order_release); }

// The count so far (wraps).
inline uint32_t Count() { return Counter().load(std::memory_order_relaxed); }

// One reader of the journal: a view that looks at the items told since its last look.
class TToldReader {
public:
    TToldReader();
    ~TToldReader();
    TToldReader(const TToldReader &) = delete;
    TToldReader &operator=(const TToldReader &) = delete;

    // The items told since Mark, in the order they were last told (each once, destroyed ones
    // left out); false when that cannot be told: never marked, marked before the oldest entry
    // the journal keeps, or a change without an item was noted since. The view then looks at
    // everything, and marks.
    bool Told(std::vector<const TEIOClass *> &out) const;
    // What was told until now has been looked at.
    void Mark();
    // No mark: the next look is at everything (the journal keeps nothing for this reader).
    void Unmark();

private:
    friend struct TJournalAccess;
    uint64_t mark_ = 0;      // journal position; 0: none
    uint64_t unownedAt_ = 0; // changes told of no item, at the mark
};

} // namespace ViewChange

// A field the views read, which counts a view change whenever it is given a different value
// (a redraw flag: whenever it is set). Reads as the value itself.
// The change is told of the field's owner, the item it belongs to.
template <typename T, bool OnlyWhenSet = false>
class TViewInput {
public:
    explicit TViewInput(const TEIOClass *owner, T v = T{}) : owner_(owner), v_(v) {}
    TViewInput(const TViewInput &) = delete;
    TViewInput &operator=(T v)
    {
        if (OnlyWhenSet ? bool(v) : v != v_)
            ViewChange::Note(owner_);
        v_ = v;
        return *this;
    }
    TViewInput &operator=(const TViewInput &o) { return *this = o.v_; }
    TViewInput &operator|=(T v) { return *this = T(v_ | v); }
    TViewInput &operator&=(T v) { return *this = T(v_ & v); }
    operator T() const { return v_; }

private:
    const TEIOClass *owner_;
    T v_{};
};

// A redraw flag: setting it (even again) counts a view change.
using TRedrawFlag = TViewInput<bool, true>;
