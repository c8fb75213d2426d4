#pragma once

// The 1-2-5 ladder that chart grids are built on.

#include <QList>

struct AxisTicks
{
    double step = 1.0;  ///< the value of one division
    double first = 0.0; ///< the first grid line, a whole multiple of `step`
};

/// The smallest ladder value that is at least `x`; 1 unless `x` is positive and finite.
double niceStep(double x);

/// The next ladder value above `x` (direction > 0) or below it.
double nextNiceStep(int direction, double x);

/// A grid whose `divisions` divisions cover [lo, hi]. An empty span is widened by a tenth at each end.
AxisTicks axisTicks(int divisions, double lo, double hi);

/// `axisTicks` over the finite values. A non-zero `lo` fixes the bottom; a non-zero `hi` is a ceiling for the top.
AxisTicks axisTicksForData(const QList<double>& values, int divisions, double lo = 0.0, double hi = 0.0);
