#pragma once

// Resonances of a reflection, and the L-networks that match a load.

#include "core/base/sweep_point.h"

/// A zero crossing of the reactance, interpolated between two points.
struct Resonance
{
    double freq = 0.0;   ///< Hz
    double r = 0.0;      ///< Ω
    bool series = false; ///< the reactance rises through zero; it falls at a parallel resonance
};

/// One matching network. Each element is a `componentText`, "—" where the network has none.
struct LNetworkSolution
{
    QString topology;
    QString sourceShunt;
    QString series;
    QString loadShunt;
};

/// The low-pass L-section for a load: a series element and `shuntC`, which lies across the load when its resistance is
/// at least r0 and across the source otherwise.
struct LMatch
{
    bool valid = false;
    double seriesL = 0.0; ///< H; 0 when the series element is a capacitor
    double seriesC = 0.0; ///< F; 0 when the series element is an inductor
    double shuntC = 0.0;  ///< F
    double shuntL = 0.0;  ///< H; the inductor whose reactance is as large as that of `shuntC`
};

/// The resonances of S11 by rising frequency; at most `maxCount` when that is positive.
QList<Resonance> findResonances(const Sweep& points, int maxCount);

/// Every two-element network that matches `z` to `z0`: two or four, or none for a load without resistance.
QList<LNetworkSolution> lNetworkSolutions(Complex z, double freqHz, double z0 = kReferenceOhms);

LMatch lMatchComponents(Complex z, double freqHz, double r0 = kReferenceOhms);
