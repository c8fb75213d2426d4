#pragma once

// The texts of marker read-outs.

#include "core/analysis/trace_format.h"
#include "core/base/sweep_point.h"

/// How a point on a Smith chart is described. The values are stored in settings files.
enum class SmithReadout { RplusLC = 0, RjX = 1, GjB = 2, RpjXp = 3, RpLC = 4, LinAngle = 5, LogAngle = 6, ReIm = 7 };

struct SmithReadoutInfo
{
    SmithReadout id = SmithReadout::RplusLC;
    QString name;
};

/// Every read-out mode, in the order of their ids.
const QList<SmithReadoutInfo>& smithReadoutFormats();

/// A trace value with its unit: "-3.01 dB", "15.92 nH"; "—" when there is none.
QString formatTraceValue(TraceFormat format, double value);

/// The inductance or capacitance that has the reactance `x`: "39.8 nH"; "—" when `x` is negligible.
QString reactanceText(double x, double freqHz);

/// The same with the kind of component in front: "L 39.8 nH", "C 63.7 pF".
QString componentText(double x, double freqHz);

/// For example "50.00 + j25.00 Ω (39.8 nH)". An unknown mode reads as `RplusLC`.
QString smithReadoutText(const SweepPoint& point, SParam param, SmithReadout mode);
