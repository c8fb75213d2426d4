#pragma once

#include "core/base/sweep_point.h"

/// A line whose one-way loss at f is `dcLossDb` + `lossDb` × √(f / `lossFreq`).
struct PortExtensionFit
{
    double delay = 0.0; ///< s, there and back
    double dcLossDb = 0.0;
    double lossDb = 0.0;
    double lossFreq = 0.0; ///< Hz

    bool operator==(const PortExtensionFit&) const = default;
};

/// Fits the reflection of a line that ends in an open or a short. The phase must turn by less than 180° from point to
/// point. Fewer than 3 points, lists of different lengths and values that are not finite give all zeros.
PortExtensionFit fitPortExtension(const QList<Complex>& reflection, const QList<double>& freqs);
