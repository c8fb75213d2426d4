#pragma once

// Limit lines: points in any order, joined by straight segments. One point is a flat line over all frequencies.

#include <QList>

struct LimitPoint
{
    double freq = 0.0;  ///< Hz
    double value = 0.0; ///< in the unit of the tested trace's format

    bool operator==(const LimitPoint&) const = default;
};

struct LimitTestResult
{
    bool pass = true;
    int failures = 0; ///< the number of failing points
    int tested = 0;   ///< the points that a line reached and that hold a value; with none, nothing was tested

    bool operator==(const LimitTestResult&) const = default;
};

/// The line by rising frequency. Points of equal frequency keep their order and form a step.
QList<LimitPoint> sortedLimitLine(QList<LimitPoint> line);

/// The line's value at a frequency; NaN where it does not reach.
double limitValueAt(const QList<LimitPoint>& line, double freqHz);

/// Counts the values above `upper` or below `lower`. A value on a line passes; NaN is a gap and is not tested.
LimitTestResult testLimits(const QList<double>& values, const QList<double>& freqs, const QList<LimitPoint>& upper,
                           const QList<LimitPoint>& lower);
