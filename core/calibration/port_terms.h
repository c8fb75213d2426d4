#pragma once

// The error model of one port at one frequency. A reflection Γ is measured as m = e00 + e10e01·Γ / (1 − e11·Γ).

#include "core/base/sweep_point.h"

#include <array>
#include <optional>

struct PortTerms
{
    Complex directivity;        ///< e00
    Complex sourceMatch;        ///< e11
    Complex reflectionTracking; ///< e10e01
};

/// The reflections of open, short and load, in this order.
using SolReflections = std::array<Complex, 3>;

/// The terms under which the `actual` reflections read as `measured`. Degenerate standards give meaningless terms.
PortTerms solveOnePort(const SolReflections& measured, const SolReflections& actual);

/// `solveOnePort` with checks: empty when a value is not finite, two actual reflections coincide, the system is close
/// to singular, or the terms do not reproduce the measurements.
std::optional<PortTerms> solvePortTerms(const SolReflections& measured, const SolReflections& actual);

/// False for terms that no passive port has: a directivity or a source match above 1 in magnitude.
bool isPlausible(const PortTerms& terms);

/// False for a transmission tracking below 0.001 in magnitude: what reached port 2 is lost in its noise and leakage.
bool isUsableTracking(Complex tracking);

/// The actual reflection behind the measured reflection `m`.
inline Complex correctOnePort(Complex m, Complex e00, Complex e11, Complex e10e01)
{
    const Complex d = m - e00;
    return d / (e11 * d + e10e01);
}
