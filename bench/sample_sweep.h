#pragma once

#include "core/base/units.h"

/// The most points that any supported device sweeps.
inline constexpr int kLargestSweep = 65535;

/// A lossy, mismatched line from 50 kHz to 6 GHz. `sample_network` in compare_scikit_rf.py builds the same one.
inline Sweep sampleSweep(qsizetype points)
{
    Sweep sweep(points);
    for (qsizetype i = 0; i < points; ++i) {
        const double freq = std::lerp(50e3, 6e9, double(i) / double(points - 1));
        const Complex turn = std::polar(1.0, -kTwoPi * freq * 7e-9);
        sweep[i] = {freq, 0.2 * turn * turn, 0.9 * turn, 0.8 * turn, -0.1 * turn * turn};
    }
    return sweep;
}
