#pragma once

#include <cmath>

/// How far along the straight line from `from` to `to` the value `level` lies: 0 at `from`, 1 at `to`.
inline double crossingFraction(double from, double to, double level)
{
    constexpr double kSmallestRise = 1e-30;
    const double rise = to - from;
    return (level - from) / (std::abs(rise) > kSmallestRise ? rise : kSmallestRise);
}
