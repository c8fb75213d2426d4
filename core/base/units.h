#pragma once

// Constants, decibels and degrees.

#include "core/base/sweep_point.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

inline constexpr double kSpeedOfLight = 299792458.0; ///< m/s
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kHzPerMHz = 1e6;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// Magnitudes below this count as this (−240 dB), so that no level is −∞.
inline constexpr double kMagnitudeFloor = 1e-12;

constexpr double toDegrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

constexpr double toRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

/// 20 log10 of a magnitude, limited by `floor`. NaN stays NaN.
inline double toDb(double magnitude, double floor = kMagnitudeFloor)
{
    return 20.0 * std::log10(std::max(magnitude, floor));
}

inline double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

/// The angle of `value` in (−180°, 180°].
inline double phaseDegrees(Complex value)
{
    const double degrees = toDegrees(std::arg(value));
    return degrees == -180.0 ? 180.0 : degrees;
}

inline bool isFinite(Complex value)
{
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

/// Whether every value of a list of complex numbers is finite.
bool allFinite(const auto& values)
{
    return std::ranges::all_of(values, [](Complex value) { return isFinite(value); });
}
