// The test suite runs every benchmark once at a tiny size (ctest label "bench", with
// FENDRAL_BENCH_TINY set; see CMakeLists.txt), so that a benchmark that no longer starts, crashes
// or fails at its exit fails the suite. Its figures mean nothing there: it prints no verdict. A
// benchmark's sizes, measuring times and fixed counts go through these, so the registration
// reads as the real run's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace bench {

inline bool Tiny()
{
    static const bool tiny = [] {
        const char *v = std::getenv("FENDRAL_BENCH_TINY");
        return v && *v && *v != '0';
    }();
    return tiny;
}

// A size (devices, records): at a tiny run a hundredth of it, at least 3.
inline int64_t Size(int64_t n) { return Tiny() ? std::max<int64_t>(3, n / 100) : n; }

// A benchmark's least measuring time, in seconds: at a tiny run as short as it gets.
inline double MinTime(double seconds) { return Tiny() ? 1e-3 : seconds; }

// A fixed count of iterations, repetitions or rounds: one at a tiny run.
inline int64_t Count(int64_t n) { return Tiny() ? 1 : n; }

} // namespace bench
