/*
 * Picks grid steps from the 1-2-5 ladder and lays grid lines over a range. axisTicksForData
 * reduces a list to its range, axisTicks widens an empty range, and ticksFor derives the step
 * through niceStep. nextNiceStep works apart from these and moves a step by one rung. A range that
 * cannot be used yields the default AxisTicks.
 */
#include "core/base/axis_ticks.h"

#include "core/base/units.h"

namespace {

/// Keeps a value that is already on the ladder from being its own neighbour.
constexpr double kLadderSlack = 1e-9;
constexpr double kSmallestSpan = 1e-15;

bool isPositiveFinite(double x)
{
    return x > 0.0 && std::isfinite(x);
}

double decadeOf(double x)
{
    return std::pow(10.0, std::floor(std::log10(x)));
}

AxisTicks ticksFor(double lo, double span, int divisions)
{
    const double step = niceStep(span / divisions);
    // Rounding goes towards -∞, so the first line is never above the data: -3 with step 5 starts
    // at -5.
    return {step, std::floor(lo / step) * step};
}

} // namespace

double niceStep(double x)
{
    if (!isPositiveFinite(x))
        return 1.0;
    const double decade = decadeOf(x);
    for (const double rung : {1.0, 2.0, 5.0}) {
        // For 30 the decade is 10 and the ratio 3, so rung 5 gives 50; 70 passes every rung and
        // gives 100.
        if (x / decade <= rung)
            return rung * decade;
    }
    return 10.0 * decade;
}

double nextNiceStep(int direction, double x)
{
    if (!isPositiveFinite(x))
        return direction > 0 ? 10.0 : 1.0;
    const double decade = decadeOf(x);
    if (direction > 0) {
        for (const double rung : {1.0, 2.0, 5.0}) {
            if (x / decade + kLadderSlack < rung)
                return rung * decade;
        }
        return 10.0 * decade;
    }
    for (const double rung : {10.0, 5.0, 2.0, 1.0}) {
        if (x / decade - kLadderSlack > rung)
            return rung * decade;
    }
    // A value on rung 1 continues in the decade below: 10 gives 5.
    return 0.5 * decade;
}

AxisTicks axisTicks(int divisions, double lo, double hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || divisions <= 0 || lo > hi)
        return {};
    if (hi - lo < kSmallestSpan) {
        const double margin = hi != 0.0 ? 0.1 * std::abs(hi) : 1.0;
        lo -= margin;
        hi += margin;
    }
    // With 10 divisions over 9 to 108 this gives step 10 from 0, which ends at 100. The second
    // pass then measures from 0 and gives step 20.
    const AxisTicks ticks = ticksFor(lo, hi - lo, divisions);
    // Rounding the first line down can push the top of the data off the grid.
    return hi > ticks.first + divisions * ticks.step ? ticksFor(lo, hi - ticks.first, divisions) : ticks;
}

AxisTicks axisTicksForData(const QList<double>& values, int divisions, double lo, double hi)
{
    double smallest = kInfinity;
    double largest = -kInfinity;
    for (const double value : values) {
        if (std::isfinite(value)) {
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
    }
    // Without a finite value the limits keep their inverted start.
    if (smallest > largest)
        return {};
    return axisTicks(divisions, lo == 0.0 ? smallest : lo, hi == 0.0 ? largest : std::min(largest, hi));
}
