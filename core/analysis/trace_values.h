#pragma once

// Turns S-parameters into the values of the display formats.

#include "core/analysis/trace_format.h"
#include "core/base/sweep_point.h"

/// One S-parameter of a point; (NaN, NaN) for a value that names none.
Complex sParameter(const SweepPoint& point, SParam param);

/// The impedance of a load (`reflection`), or else of a series element between two `z0` ports.
Complex impedanceFromS(Complex s, bool reflection, double z0 = kReferenceOhms);

/// Rp + jXp of the parallel circuit with impedance `z`. A missing element comes out as ±1e30 Ω.
Complex parallelEquivalent(Complex z);

/// The standing-wave ratio; +∞ when |s| ≥ 1.
double vswr(Complex s);

/// The value of one point. NaN for the formats that need neighbours (`UnwrappedPhase`, `Delay`), for those of the
/// complex plane and for unknown ones.
double formatValue(TraceFormat format, Complex s, bool reflection, double freqHz);

/// Removes the 2π jumps from phases in radians. A value that is not finite becomes NaN and disturbs no other.
QList<double> unwrapPhase(QList<double> phases);

/// The group delay of each point in seconds, from its two neighbours (one at the ends).
QList<double> groupDelay(const Sweep& points, SParam param);

/// One value per point, in any format.
QList<double> formatValues(const Sweep& points, SParam param, TraceFormat format);
