// Typed times into stored units, each kind's way, with the typed texts read as the windows read
// them. The cases are the ones each window's users meet: values a binary fraction would move by a
// unit, the halfway cases, the shortfall each kind accepts and the ends of its range.
#include "devconfig/LinkWindow.h"
#include "devconfig/TimeQuantize.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct QuantCase {
    const char *window;
    TTimeQuant mode;
    double unitsPerSecond;
    const char *typed;
    uint64_t units;
};

TEST(TimeQuantize, EachWindowQuantisesTypedTimesItsOwnWay)
{
    constexpr TTimeQuant T = TTimeQuant::Truncate;
    constexpr TTimeQuant R = TTimeQuant::RoundHalfEven;
    constexpr TTimeQuant C = TTimeQuant::Ceiling;
    constexpr TTimeQuant L1 = TTimeQuant::CeilingLessSecond;
    constexpr TTimeQuant L40 = TTimeQuant::CeilingLess40ms;
    constexpr TTimeQuant L4 = TTimeQuant::CeilingLessFourTenthsUnit;
    constexpr double Pair = 1.0 / 5.12; // signal-loss time in 5.12 s units
    const QuantCase cases[] = {
        // Relay and design relay links: whole tenths reached.
        {"relay link", T, 10, "0.3", 3},
        {"relay link", T, 10, "2.3", 23},
        {"relay link", T, 10, "1.29", 12},
        {"relay link", T, 10, "0.09", 0},
        {"relay link", T, 10, "1:30", 900},
        {"design relay", T, 10, "4:39:37.7", 167777},
        // Pulse relay link: the nearest tenth, halves to even.
        {"pulse relay link", R, 10, "1.29", 13},
        {"pulse relay link", R, 10, "0.55", 6},
        {"pulse relay link", R, 10, "0.45", 4},
        {"pulse relay link", R, 10, "0.25", 2},
        {"pulse relay link", R, 10, "0.35", 4},
        {"pulse relay link", R, 10, "0.04", 0},
        {"pulse relay link", R, 10, "7000", 70000},
        // Pulse relay setup: a tenth 0.04 s short of the typed time is enough.
        {"pulse relay setup", L40, 10, "0.55", 6},
        {"pulse relay setup", L40, 10, "0.54", 5},
        {"pulse relay setup", L40, 10, "0.541", 6},
        {"pulse relay setup", L40, 10, "1.04", 10},
        {"pulse relay setup", L40, 10, "0", 0},
        {"pulse relay setup", L40, 10, "0.03", 0},
        {"pulse relay setup", L40, 10, "25.5", 255},
        // Pair link signal loss: 5.12 s units, a second short is enough.
        {"pair link", L1, Pair, "0", 0},
        {"pair link", L1, Pair, "1", 0},
        {"pair link", L1, Pair, "6.12", 1},
        {"pair link", L1, Pair, "6.13", 2},
        {"pair link", L1, Pair, "5:07.2", 60},
        {"pair link", L1, Pair, "2000", 391},
        // Roller link: 50 ms units, halves to even.
        {"roller link", R, 20, "0.025", 0},
        {"roller link", R, 20, "0.075", 2},
        {"roller link", R, 20, "1.3", 26},
        // Roller setup: the fewest 50 ms units reaching the time; its run entries forgive 0.4 unit.
        {"roller setup", C, 20, "0.3", 6},
        {"roller setup", C, 20, "0.31", 7},
        {"roller setup", C, 20, "12.75", 255},
        {"roller setup run", L4, 20, "0.32", 6},
        {"roller setup run", L4, 20, "0.33", 7},
    };
    for (const QuantCase &c : cases) {
        const std::optional<double> seconds = EditTimeToSeconds(QString::fromLatin1(c.typed));
        ASSERT_TRUE(seconds.has_value()) << c.window << " " << c.typed;
        EXPECT_EQ(QuantizeSeconds(*seconds, c.mode, c.unitsPerSecond), c.units) << c.window << " " << c.typed;
    }
}

TEST(TimeQuantize, OutOfRangeInputsGiveZeroOrTheCapNeverAWrappedCount)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (TTimeQuant mode :
         {TTimeQuant::Truncate, TTimeQuant::RoundHalfEven, TTimeQuant::Ceiling, TTimeQuant::CeilingLessSecond,
          TTimeQuant::CeilingLess40ms, TTimeQuant::CeilingLessFourTenthsUnit}) {
        EXPECT_EQ(QuantizeSeconds(-1.0, mode), 0u);
        EXPECT_EQ(QuantizeSeconds(nan, mode), 0u);
        EXPECT_EQ(QuantizeSeconds(inf, mode), 0u);
        EXPECT_EQ(QuantizeSeconds(5.0, mode, 0.0), 0u);
        EXPECT_EQ(QuantizeSeconds(1e300, mode), QuantizeUnitsCap);
        // 99 hours, far above every field, is still counted exactly for the caller to limit.
        EXPECT_NEAR(double(QuantizeSeconds(356400.0, mode)), 3564000.0, 10.0);
    }
}

} // namespace
