// The marks of the devices' answers over their link tables.
#include "model/LinkTableAnswers.h"

#include "model/LinkRecord.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct TTableAnswers {
    uint64_t whole = 0;           // the last answer over the whole table (or the element freed)
    std::vector<uint64_t> bySlot; // the last answer over each 16-byte slot
};

// Elements are made and freed on the project readers' threads too. The store outlives every
// element: one freed at the program's end still finds it (it is never destroyed).
std::mutex &Lock()
{
    static auto *m = new std::mutex;
    return *m;
}
std::unordered_map<const TZRF8Element *, TTableAnswers> &Answers()
{
    static auto *a = new std::unordered_map<const TZRF8Element *, TTableAnswers>;
    return *a;
}
uint64_t &Counter()
{
    static uint64_t n = 0;
    return n;
}

} // namespace

uint64_t LinkTableMark(const TZRF8Element *element)
{
    std::lock_guard<std::mutex> g(Lock());
    if (element)
        Answers().try_emplace(element);
    return Counter();
}

void NoteLinkTableAnswer(const TZRF8Element *element, int32_t from, int32_t to)
{
    if (!element)
        return;
    std::lock_guard<std::mutex> g(Lock());
    const auto it = Answers().find(element);
    if (it == Answers().end())
        return; // no mark was taken of this table
    const uint64_t mark = ++Counter();
    TTableAnswers &t = it->second;
    if (from <= 0 && to < 0) {
        t.whole = mark;
        return;
    }
    const int32_t first = std::max(from, 0) / TXREC_SLOT;
    const int32_t end = (to + TXREC_SLOT - 1) / TXREC_SLOT;
    if (end > int32_t(t.bySlot.size()))
        t.bySlot.resize(size_t(end), 0);
    for (int32_t s = first; s < end; ++s)
        t.bySlot[size_t(s)] = mark;
}

void NoteLinkTableChangeSent(const TZRF8Element *element, int32_t from, int32_t to)
{
    // Stamped as an answer: whether the device took it cannot be told.
    NoteLinkTableAnswer(element, from, to);
}

void NoteLinkTableGone(const TZRF8Element *element)
{
    if (!element)
        return;
    std::lock_guard<std::mutex> g(Lock());
    const auto it = Answers().find(element);
    if (it == Answers().end())
        return;
    // Kept: an element made later at this address is another one.
    TTableAnswers &t = it->second;
    t.bySlot.clear();
    t.bySlot.shrink_to_fit();
    t.whole = ++Counter();
}

bool LinkTableAnsweredSince(const TZRF8Element *element, uint64_t mark, int32_t from, int32_t to)
{
    if (!element)
        return true;
    std::lock_guard<std::mutex> g(Lock());
    const auto it = Answers().find(element);
    if (it == Answers().end())
        return false;
    const TTableAnswers &t = it->second;
    if (t.whole > mark)
        return true;
    const int32_t first = std::max(from, 0) / TXREC_SLOT;
    const int32_t end = std::min<int32_t>((to + TXREC_SLOT - 1) / TXREC_SLOT, int32_t(t.bySlot.size()));
    for (int32_t s = first; s < end; ++s)
        if (t.bySlot[size_t(s)] > mark)
            return true;
    return false;
}
