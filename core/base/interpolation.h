#pragma once

// Linear interpolation over a frequency grid. Beyond the ends of the grid the end values are held.

#include "core/base/sweep_point.h"

/// Where a frequency lies on a grid: `fraction` of the way from point `index` to the next. The fraction is exactly 0
/// on a grid point and beyond the ends, and the next point is then not read.
struct GridPosition
{
    qsizetype index = 0;
    double fraction = 0.0;

    /// The value at this position of a list that has one value per grid point.
    template <typename T>
    T of(const QList<T>& values) const
    {
        return fraction == 0.0 ? values[index] : values[index] + (values[index + 1] - values[index]) * fraction;
    }
};

/// Finds frequencies on a rising grid. Each search starts from the last result, so a whole rising sweep costs linear
/// time, and one position serves every list on the grid. Any other order works too.
class GridCursor
{
public:
    /// `grid` must not be empty.
    explicit GridCursor(QList<double> grid);

    GridPosition locate(double freqHz);

private:
    QList<double> grid_;
    qsizetype segment_ = 0;
};

/// The value at one frequency, by bisection; `fallback` when either list is empty. The surplus of the longer list is
/// ignored.
Complex interpolateTerm(const QList<double>& freqs, const QList<Complex>& values, double freqHz, Complex fallback = {});

/// `interpolateTerm` at each of the `wanted` frequencies, in linear time when they rise.
QList<Complex> resampleTerm(const QList<double>& freqs, const QList<Complex>& values, const QList<double>& wanted,
                            Complex fallback = {});

/// All four S-parameters of `sweep` at the `wanted` frequencies; zeros when the sweep is empty.
Sweep resampleSweep(const Sweep& sweep, const QList<double>& wanted);
