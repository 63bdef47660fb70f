// Typed times into whole stored units. The device kinds quantise a typed time differently on
// purpose: a relay link keeps the whole tenths the time reaches, a pulse relay link takes the
// nearest tenth, a pulse relay's own pulse accepts a tenth that falls 0.04 s short, a pair link's
// signal-loss time (5.12 s units) one that falls a second short, and the roller windows take the
// fewest units that reach the time. All of them go through QuantizeSeconds so that the binary
// fraction of a typed decimal (0.3 s is 2.9999... tenths) never moves a value by a unit.
#pragma once

#include <cstdint>

enum class TTimeQuant {
    Truncate,                 // the whole units the typed time reaches
    RoundHalfEven,            // the nearest unit; a time halfway between goes to the even unit
    Ceiling,                  // the fewest units whose time is not below the typed time
    CeilingLessSecond,        // the fewest units whose time is at least the typed time less 1 s
    CeilingLess40ms,          // the fewest units whose time is at least the typed time less 0.04 s
    CeilingLessFourTenthsUnit // the fewest units reaching the typed time less 0.4 of a unit
};

// The largest count QuantizeSeconds gives: far above every stored time field, exact in a double.
constexpr uint64_t QuantizeUnitsCap = uint64_t(1) << 52;

// Typed seconds as a count of units of 1/unitsPerSecond seconds by the mode. Never negative (a
// time that falls short of the first unit gives 0) and at most QuantizeUnitsCap; a negative,
// infinite or NaN time, or a unit that is not positive, gives 0. The stored field's own bounds
// (its minimum of 1, its maximum) are the caller's.
uint64_t QuantizeSeconds(double seconds, TTimeQuant mode, double unitsPerSecond = 10.0);
