// The peak of the heap a piece of work takes: the C allocation functions of the process (every
// library's: pugixml's nodes, Qt's texts and containers, operator new) are replaced by ones that
// count the bytes each block holds and forward to the C library's own. Counting is on only
// between Start and Stop, so the rest of a benchmark pays one relaxed load per call.
//
// Include it in one translation unit of a benchmark program only. Under AddressSanitizer, which
// replaces the same functions itself, nothing is replaced and Measured() is false.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FENDRAL_HEAP_PEAK_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FENDRAL_HEAP_PEAK_OFF 1
#endif

namespace bench::heap {

inline std::atomic<bool> g_counting{false};
// Bytes taken less bytes given back since Start (negative when the work frees more than it takes),
// and the highest that reached.
inline std::atomic<int64_t> g_live{0};
inline std::atomic<int64_t> g_peak{0};

// Whether the allocation functions are counted in this build.
constexpr bool Measured()
{
#ifdef FENDRAL_HEAP_PEAK_OFF
    return false;
#else
    return true;
#endif
}

inline void Start()
{
    g_live.store(0);
    g_peak.store(0);
    g_counting.store(true);
}

// The highest the heap stood above its level at Start.
inline int64_t Stop()
{
    g_counting.store(false);
    return g_peak.load();
}

// The heap's level now against its level at Start (what the work kept).
inline int64_t Kept() { return g_live.load(); }

inline void Took(int64_t bytes)
{
    const int64_t now = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
        ;
}

inline void Gave(int64_t bytes) { g_live.fetch_sub(bytes, std::memory_order_relaxed); }

} // namespace bench::heap

#ifndef FENDRAL_HEAP_PEAK_OFF

#include <cerrno>
#include <malloc.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
}

namespace bench::heap {
inline void *counted(void *block)
{
    if (block && g_counting.load(std::memory_order_relaxed))
        Took(int64_t(malloc_usable_size(block)));
    return block;
}
inline void uncount(void *block)
{
    if (block && g_counting.load(std::memory_order_relaxed))
        Gave(int64_t(malloc_usable_size(block)));
}
} // namespace bench::heap

extern "C" {
void *malloc(size_t size) noexcept { return bench::heap::counted(__libc_malloc(size)); }
void *calloc(size_t count, size_t size) noexcept { return bench::heap::counted(__libc_calloc(count, size)); }
void free(void *block) noexcept
{
    bench::heap::uncount(block);
    __libc_free(block);
}
void *realloc(void *block, size_t size) noexcept
{
    // A block given back and another taken: the counts stay right whether or not it moves.
    const bool counting = bench::heap::g_counting.load(std::memory_order_relaxed);
    const int64_t before = counting && block ? int64_t(malloc_usable_size(block)) : 0;
    void *moved = __libc_realloc(block, size);
    if (counting && (moved || size == 0)) {
        bench::heap::Gave(before);
        if (moved)
            bench::heap::Took(int64_t(malloc_usable_size(moved)));
    }
    return moved;
}
void *memalign(size_t alignment, size_t size) noexcept
{
    return bench::heap::counted(__libc_memalign(alignment, size));
}
void *aligned_alloc(size_t alignment, size_t size) noexcept
{
    return bench::heap::counted(__libc_memalign(alignment, size));
}
int posix_memalign(void **out, size_t alignment, size_t size) noexcept
{
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = bench::heap::counted(block);
    return 0;
}
}

#endif
