// The count of the model's shape changes: a link record made in or taken out of a device's
// table, a device or channel freed. A view that keeps pointers into the project (a record, a
// channel, a device) and finds the count the same as when it took them knows that every one of
// them still stands; when the count moved, it looks its items up again before it reads any of
// them. Devices are made and freed on several threads while a project opens, so the count is
// atomic.
#pragma once

#include <atomic>
#include <cstdint>

namespace ModelShape {

inline std::atomic<uint64_t> &Counter()
{
    static std::atomic<uint64_t> count{0};
    return count;
}

// Something a view may point at was made or freed.
inline void Changed() { Counter().fetch_add(1, std::memory_order_relaxed); }

inline uint64_t Count() { return Counter().load(std::memory_order_relaxed); }

} // namespace ModelShape
