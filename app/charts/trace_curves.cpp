/*
 * Turns sweeps, memories and limit lines into keys, values and scales for plotting. Values that
 * are not finite become NaN on the way and are left out when extents and peaks are measured.
 * isDrawable is the common gate for scales and extents: a range that fails it is replaced before
 * it is returned.
 */
#include "app/charts/trace_curves.h"

#include "core/analysis/trace_values.h"
#include "core/base/axis_ticks.h"
#include "core/base/units.h"

#include <algorithm>

namespace {

constexpr AxisRange kAutoSwrRange{1.0, 30.0};
constexpr int kLogLimitSteps = 256;
constexpr double kBeyondAnySweepHz = 1e15;
constexpr double kTimeDomainHeadroom = 0.04;

double timeDomainValue(double response, TimeDomainYAxis axis)
{
    switch (axis) {
    case TimeDomainYAxis::Db:
        return toDb(std::abs(response) + kMagnitudeFloor);
    case TimeDomainYAxis::Impedance:
        // The impedance grows without bound as the reflection nears 1, so the response is kept
        // just short of it.
        return impedanceFromS(std::clamp(response, -0.999, 0.999), true).real();
    case TimeDomainYAxis::Linear:
        break;
    }
    return response;
}

double finiteOrNaN(double value)
{
    return std::isfinite(value) ? value : kNaN;
}

double largestMagnitude(const QList<double>& values)
{
    double largest = 0.0;
    // fmax ignores a NaN operand, so gaps do not spoil the peak. An empty list gives 0.
    for (const double value : values)
        largest = std::fmax(largest, std::abs(value));
    return largest;
}

} // namespace

bool isDrawable(const AxisRange& range)
{
    const double size = std::max(std::abs(range.lower), std::abs(range.upper));
    // Also turns down reversed, infinite and NaN ranges. The last test is relative: at a size of
    // 1e6 the span must exceed 1e-5, or neighbouring ticks would drown in rounding.
    return size < 1e200 && range.span() > 1e-200 && range.span() > 1e-11 * size;
}

QList<double> sweepKeys(const Sweep& points, PlotView view)
{
    QList<double> keys;
    keys.reserve(points.size());
    for (const SweepPoint& point : points)
        keys.append(view == PlotView::SweepPoint ? double(keys.size() + 1) : point.freq / kHzPerMHz);
    return keys;
}

QList<double> plottedValues(const Sweep& points, SParam param, TraceFormat format)
{
    QList<double> values = formatValues(points, param, format);
    std::ranges::transform(values, values.begin(), finiteOrNaN);
    return values;
}

QList<double> combineWithMemory(QList<double> values, const QList<double>& memory, MemoryMode mode)
{
    // Stops at the end of the shorter list. This holds for the normalising modes too, which ignore
    // the memory's values: with an empty memory they change nothing.
    const auto apply = [&](auto combine) { std::ranges::transform(values, memory, values.begin(), combine); };
    switch (mode) {
    case MemoryMode::Data:
        break;
    case MemoryMode::DataOverMemory: // a ratio, in the decibel formats that it is meant for
    case MemoryMode::DataMinusMemory:
        apply(std::minus());
        break;
    case MemoryMode::DataPlusMemory:
        apply(std::plus());
        break;
    case MemoryMode::Normalize:
        // The first value is copied before the list is overwritten, as it would otherwise become 0
        // and leave the rest unshifted. For example, -3 and -5 become 0 and -2.
        apply([first = values.value(0)](double value, double) { return value - first; });
        break;
    case MemoryMode::NormalizePeak:
        // A trace that is zero throughout is left alone instead of being divided by its peak.
        if (const double peak = largestMagnitude(values); peak > 1e-12)
            apply([peak](double value, double) { return value / peak; });
        break;
    }
    return values;
}

ValueScale fittedScale(const QList<double>& values, TraceFormat format)
{
    AxisTicks ticks = format == TraceFormat::Swr
                          ? axisTicksForData(values, kChartDivisions, kAutoSwrRange.lower, kAutoSwrRange.upper)
                          : axisTicksForData(values, kChartDivisions);
    // Values that differ by rounding alone are as good as constant.
    if (!isDrawable(ValueScale{ticks.step, ticks.first}.range()))
        ticks = axisTicks(kChartDivisions, ticks.first, ticks.first);
    const ValueScale scale{ticks.step, ticks.first};
    return isDrawable(scale.range()) ? scale : ValueScale{};
}

ValueScale storedScale(const TraceScale& scale, TraceFormat format)
{
    // The bottom edge lies refPos divisions below the reference: with ref 0, refPos 8 and 10 per
    // division it is -80.
    const ValueScale stored{scale.perDiv, scale.ref - scale.refPos * scale.perDiv};
    // Each format's default scale must itself be drawable, since that is what ends this recursion.
    return isDrawable(stored.range()) ? stored : storedScale(defaultTraceScale(format), format);
}

PlotCurve limitCurve(const QList<LimitPoint>& line, const std::optional<AxisRange>& logRange)
{
    QList<LimitPoint> points;
    // A single point stands for a constant limit, drawn flat across every frequency.
    if (line.size() == 1) {
        points = {{0.0, line.first().value}, {kBeyondAnySweepHz, line.first().value}};
    } else {
        for (int step = 0; logRange && step <= kLogLimitSteps; ++step) {
            // Equal steps in the logarithm: from 1 to 10000 MHz, step 128 of 256 lands on 100 MHz.
            // The lower end must be above zero.
            const double ratio = std::pow(logRange->upper / logRange->lower, double(step) / kLogLimitSteps);
            const double freq = logRange->lower * ratio * kHzPerMHz;
            if (const double value = limitValueAt(line, freq); !std::isnan(value))
                points.append({freq, value});
        }
        // The line's own points are added so that its corners stay exact between the steps.
        // Without a logarithmic range they are all there is.
        points = sortedLimitLine(points + line);
    }

    PlotCurve curve;
    for (const LimitPoint& point : std::as_const(points)) {
        curve.keys.append(point.freq / kHzPerMHz);
        curve.values.append(finiteOrNaN(point.value));
    }
    return curve;
}

PlotCurve timeDomainCurve(const Sweep& points, const TimeDomainParams& params)
{
    PlotCurve curve;
    for (const TdrSample& sample : timeDomainTransform(points, params)) {
        curve.keys.append(params.xAxis == TimeDomainXAxis::Distance ? sample.distance : sample.time);
        curve.values.append(finiteOrNaN(timeDomainValue(sample.value, params.yAxis)));
    }
    const AxisRange extent = extentOf(curve.values);
    const double headroom = kTimeDomainHeadroom * extent.span();
    // A response from 0 to 1 gets 0.04 of room at either end, so the scale starts at -0.04 and
    // covers 1.08.
    curve.scale = {(extent.span() + 2 * headroom) / kChartDivisions, extent.lower - headroom};
    return curve;
}

AxisRange extentOf(const QList<double>& values)
{
    // Starts reversed so that the first finite value sets both ends. With no finite value it stays
    // so, fails both checks below and yields the default range.
    AxisRange extent{kInfinity, -kInfinity};
    for (const double value : values) {
        if (std::isfinite(value))
            extent = {std::min(extent.lower, value), std::max(extent.upper, value)};
    }
    // A constant 5 becomes 4 to 6. At 1e12 a span of 2 is still too narrow for isDrawable, and the
    // default range is returned.
    if (!isDrawable(extent))
        extent = {extent.lower - 1.0, extent.upper + 1.0};
    return isDrawable(extent) ? extent : AxisRange{};
}
