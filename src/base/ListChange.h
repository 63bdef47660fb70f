// Change notices of the program's owning lists (the element list, the message log), so a
// view can tell its rows apart: one notice per batch of inserts or removals, before and
// after the change, with the rows it touches. Any number of views follow one list: each
// listens to Before and After (ListenEvent in base/EventChain.h) and is dropped when it is
// destroyed; the list's owner or a test may set them directly instead.
#pragma once

#include <cstdint>
#include <functional>

enum class TListChangeKind : uint8_t {
    Inserted, // rows First..Last are new (numbered as they stand after the change)
    Removed,  // rows First..Last go away (numbered as they stand before the change)
    Reset     // rows were inserted or removed at scattered places: read the list again
};

struct TListChange {
    TListChangeKind Kind = TListChangeKind::Reset;
    int32_t First = 0;
    int32_t Last = -1;

    int32_t Rows() const { return Last - First + 1; }
    bool operator==(const TListChange &) const = default;
};

// Before runs while the list still stands as it was (a view begins its row change there),
// After once the change is done (a view ends it). Either may be empty.
struct TListChangeNotice {
    std::function<void(const TListChange &)> Before;
    std::function<void(const TListChange &)> After;

    void NotifyBefore(const TListChange &c) const
    {
        if (Before)
            Before(c);
    }
    void NotifyAfter(const TListChange &c) const
    {
        if (After)
            After(c);
    }
};
