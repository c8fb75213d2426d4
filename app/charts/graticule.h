#pragma once

// Where the grid lines of a rectangular chart stand and what they read. As on an instrument, the lines divide the
// screen evenly and stay in place while the numbers beside them change, so no scale can ask for more of them.

#include "app/charts/pane_inputs.h"

#include <QString>

#include <functional>

struct GridLine
{
    double value = 0.0;
    QString label;
};

/// Ten divisions. `endsOnly` labels just the first and the last line, for narrow charts.
QList<GridLine> frequencyGrid(const AxisRange& range, bool endsOnly);

/// About ten divisions, on whole point numbers.
QList<GridLine> sweepPointGrid(const AxisRange& range);

/// Twelve divisions.
QList<GridLine> valueGrid(const AxisRange& range);

/// Drops the labels that would come nearer than `spacingPx` to one that stays. The first and the last stay.
QList<GridLine> withoutCrowdedLabels(QList<GridLine> lines, const std::function<double(double)>& pixelOf,
                                     double spacingPx);
