#pragma once

// The arithmetic between a sweep and the lines of a rectangular chart.

#include "app/charts/plot_frame.h"

/// Whether an axis can be laid over the range: finite, and wide enough for its divisions to differ.
bool isDrawable(const AxisRange& range);

/// The frequencies in MHz, or the point numbers from 1.
QList<double> sweepKeys(const Sweep& points, PlotView view);

/// `formatValues` with NaN for every value that is not finite.
QList<double> plottedValues(const Sweep& points, SParam param, TraceFormat format);

/// Combines formatted data with the formatted memory of the same length.
QList<double> combineWithMemory(QList<double> values, const QList<double>& memory, MemoryMode mode);

/// The 1-2-5 scale that holds the values.
ValueScale fittedScale(const QList<double>& values, TraceFormat format);

/// A trace's stored scale; that of its format where the stored one cannot be drawn.
ValueScale storedScale(const TraceScale& scale, TraceFormat format);

/// The line that the limit test applies, over MHz. Its straight segments bend on a logarithmic axis, so the range of
/// such an axis gets points in between.
PlotCurve limitCurve(const QList<LimitPoint>& line, const std::optional<AxisRange>& logRange);

/// The response of S11 over time or distance, on a scale of its own.
PlotCurve timeDomainCurve(const Sweep& points, const TimeDomainParams& params);

/// The range of the finite values, widened when they are all the same.
AxisRange extentOf(const QList<double>& values);
