#pragma once

#include "app/charts/pane_inputs.h"

#include <QPen>

/// What the horizontal axis of a rectangular chart counts.
enum class PlotView { Frequency, SweepPoint, TimeDomain };

/// The twelve divisions of a value axis.
struct ValueScale
{
    double perDiv = 1.0;
    double bottom = 0.0;

    AxisRange range() const { return {bottom, bottom + kChartDivisions * perDiv}; }
};

/// A line on the plot. A value that is NaN is a gap.
struct PlotCurve
{
    QList<double> keys;
    QList<double> values;
    ValueScale scale;
    QPen pen;
};

/// A trace in a rectangular format, as it is shown.
struct PlotTrace
{
    Trace trace;
    QList<double> values; ///< one per sweep point, after the memory arithmetic; finite or NaN
    ValueScale scale;
    double ref = 0.0; ///< the value at the trace's reference position
};

/// All that a rectangular chart shows, apart from its markers.
struct PlotFrame
{
    PlotView view = PlotView::Frequency;
    Sweep points;
    QList<double> keys; ///< of `points`: MHz, or the point numbers from 1
    std::optional<AxisRange> keyRange;
    bool logKeys = false;
    QString keyTitle;   ///< English
    QString valueTitle; ///< English

    QList<PlotTrace> traces; ///< none in the time domain
    int leftTrace = -1;      ///< index into `traces`
    int rightTrace = -1;
    ValueScale leftScale;

    QList<PlotCurve> curves;                ///< in drawing order
    std::optional<LimitTestResult> verdict; ///< while limit lines apply

    const PlotTrace* traceNumbered(int number) const
    {
        for (const PlotTrace& shown : traces) {
            if (shown.trace.number == number)
                return &shown;
        }
        return nullptr;
    }
};
