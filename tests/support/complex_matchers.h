#pragma once

#include "core/base/sweep_point.h"

#include <cmath>

#include <gmock/gmock.h>

/// Matches a complex number within `tolerance` of `expected`; never one that is not a number.
MATCHER_P2(IsNear, expected, tolerance, "")
{
    return std::abs(Complex(arg) - Complex(expected)) <= tolerance;
}

/// The largest difference of any S-parameter at any point. Infinite when the sweeps are empty, lie on different grids
/// or hold a value that is not a number, so that no such sweep passes for a good one.
inline double largestError(const Sweep& actual, const Sweep& expected)
{
    if (actual.isEmpty() || sweepFrequencies(actual) != sweepFrequencies(expected))
        return qInf();
    double largest = 0.0;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        for (const SParam param : {SParam::S11, SParam::S21, SParam::S12, SParam::S22}) {
            const double error = std::abs(actual[i].value(param) - expected[i].value(param));
            largest = std::isnan(error) ? qInf() : std::max(largest, error);
        }
    }
    return largest;
}
