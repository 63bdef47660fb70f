#include "devconfig/TimeQuantize.h"

#include <cmath>

namespace {
// Typed times have a few decimals; a product that lies this close to a multiple of a millionth
// of a unit is taken as that multiple, so 2.3 s stays 23 tenths and 0.35 s stays 3.5 tenths.
constexpr double SnapScale = 1e6;

double Snapped(double units)
{
    if (units >= double(QuantizeUnitsCap))
        return units;
    return std::nearbyint(units * SnapScale) / SnapScale;
}
} // namespace

uint64_t QuantizeSeconds(double seconds, TTimeQuant mode, double unitsPerSecond)
{
    if (!std::isfinite(seconds) || seconds < 0 || !std::isfinite(unitsPerSecond) || unitsPerSecond <= 0)
        return 0;
    double units = 0;
    switch (mode) {
    case TTimeQuant::Truncate:
        units = std::floor(Snapped(seconds * unitsPerSecond));
        break;
    case TTimeQuant::RoundHalfEven:
        // The default floating-point rounding mode of nearbyint is to nearest, ties to even.
        units = std::nearbyint(Snapped(seconds * unitsPerSecond));
        break;
    case TTimeQuant::Ceiling:
        units = std::ceil(Snapped(seconds * unitsPerSecond));
        break;
    case TTimeQuant::CeilingLessSecond:
        units = std::ceil(Snapped((seconds - 1.0) * unitsPerSecond));
        break;
    case TTimeQuant::CeilingLess40ms:
        units = std::ceil(Snapped((seconds - 0.04) * unitsPerSecond));
        break;
    case TTimeQuant::CeilingLessFourTenthsUnit:
        units = std::ceil(Snapped(seconds * unitsPerSecond - 0.4));
        break;
    }
    if (!(units > 0))
        return 0;
    if (units >= double(QuantizeUnitsCap))
        return QuantizeUnitsCap;
    return uint64_t(units);
}
