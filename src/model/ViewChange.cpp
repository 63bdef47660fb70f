#include "model/ViewChange.h"

#include "model/TreeItem.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace ViewChange {

// The journal: one entry per told item, at the position where it was last told. An item told
// again before any reader looked past its entry keeps that entry; once a reader has looked past
// it, the entry is emptied and the item told anew at the end, so a reader that has not seen the
// new telling finds the item exactly once. Entries that no reader needs any more are dropped
// from the front. Devices are made on several threads while a project opens: one lock guards it.
struct TJournalAccess {
    std::mutex lock;
    std::deque<const TEIOClass *> entries; // null: emptied (told anew later, or destroyed)
    uint64_t base = 1;                     // the position of the front entry (positions start at 1)
    uint64_t readMark = 1;                 // the furthest position a reader has looked up to
    uint64_t unowned = 0;                  // changes told of no item
    std::vector<TToldReader *> readers;

    // A journal that nobody reads (a project opened without a window) keeps at most this many
    // entries; a reader that marked before the dropped ones then looks at everything.
    static constexpr size_t kMaxEntries = size_t(1) << 20;
    // The front is dropped in chunks of at least this many entries (or half the journal).
    static constexpr uint64_t kTrimChunk = 4096;

    uint64_t End() const { return base + entries.size(); }

    void DropFront(uint64_t keepFrom)
    {
        for (; base < keepFrom; ++base) {
            const TEIOClass *item = entries.front();
            if (item && item->JournalEntry == base)
                const_cast<TEIOClass *>(item)->JournalEntry = 0;
            entries.pop_front();
        }
    }

    void Trim()
    {
        uint64_t keepFrom = End();
        for (const TToldReader *r : readers)
            if (r->mark_ != 0)
                keepFrom = std::min(keepFrom, r->mark_);
        if (entries.size() > kMaxEntries)
            keepFrom = std::max(keepFrom, End() - kMaxEntries / 2);
        if (keepFrom > base && (keepFrom - base >= kTrimChunk || keepFrom - base > entries.size() / 2))
            DropFront(keepFrom);
    }

    void Tell(const TEIOClass *item)
    {
        uint64_t &at = const_cast<TEIOClass *>(item)->JournalEntry;
        if (at >= base && at >= readMark)
            return; // its entry is still unread by every reader
        if (at >= base)
            entries[size_t(at - base)] = nullptr;
        entries.push_back(item);
        at = End() - 1;
        if (entries.size() > kMaxEntries)
            Trim();
    }

    static TJournalAccess &Get()
    {
        // Never destroyed: items of static projects leave it at the program's end.
        static TJournalAccess *journal = new TJournalAccess;
        return *journal;
    }
};

namespace {
// The TUnseenScopes standing on this thread.
thread_local int t_unseen = 0;
} // namespace

TUnseenScope::TUnseenScope() { ++t_unseen; }
TUnseenScope::~TUnseenScope() { --t_unseen; }

void Note(const TEIOClass *item)
{
    if (item && t_unseen > 0)
        return;
    Counter().fetch_add(1, std::memory_order_relaxed);
    {
        TJournalAccess &j = TJournalAccess::Get();
        const std::lock_guard<std::mutex> hold(j.lock);
        if (item)
            j.Tell(item);
        else
            ++j.unowned;
    }
    if (Waiting().load(std::memory_order_relaxed) && Waiting().exchange(false, std::memory_order_acq_rel))
        if (TWaker w = Waker().load(std::memory_order_acquire))
            w();
}

void Forget(const TEIOClass *item)
{
    TJournalAccess &j = TJournalAccess::Get();
    const std::lock_guard<std::mutex> hold(j.lock);
    uint64_t &at = const_cast<TEIOClass *>(item)->JournalEntry;
    if (at >= j.base && at < j.End())
        j.entries[size_t(at - j.base)] = nullptr;
    at = 0;
}

TToldReader::TToldReader()
{
    TJournalAccess &j = TJournalAccess::Get();
    const std::lock_guard<std::mutex> hold(j.lock);
    j.readers.push_back(this);
}

TToldReader::~TToldReader()
{
    TJournalAccess &j = TJournalAccess::Get();
    const std::lock_guard<std::mutex> hold(j.lock);
    std::erase(j.readers, this);
}

bool TToldReader::Told(std::vector<const TEIOClass *> &out) const
{
    out.clear();
    TJournalAccess &j = TJournalAccess::Get();
    const std::lock_guard<std::mutex> hold(j.lock);
    if (mark_ == 0 || mark_ < j.base || unownedAt_ != j.unowned)
        return false;
    for (uint64_t p = mark_; p < j.End(); ++p)
        if (const TEIOClass *item = j.entries[size_t(p - j.base)])
            out.push_back(item);
    return true;
}

void TToldReader::Mark()
{
    TJournalAccess &j = TJournalAccess::Get();
    const std::lock_guard<std::mutex> hold(j.lock);
    mark_ = j.End();
    unownedAt_ = j.unowned;
    j.readMark = std::max(j.readMark, mark_);
    j.Trim();
}

void TToldReader::Unmark()
{
    TJournalAccess &j = TJournalAccess::Get();
    const std::lock_guard<std::mutex> hold(j.lock);
    mark_ = 0;
}

} // namespace ViewChange
