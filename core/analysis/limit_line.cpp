/*
 * Evaluates limit lines by linear interpolation and counts the trace values that break them. The
 * lookup is a binary search that needs rising frequencies, so both limitValueAt and testLimits
 * sort a copy of a line before they use it. testLimits sorts once, ahead of its loop.
 */
#include "core/analysis/limit_line.h"

#include "core/base/units.h"

#include <cmath>

namespace {

double valueOnSortedLine(const QList<LimitPoint>& line, double freqHz)
{
    if (line.size() == 1)
        return line.first().value;
    if (line.isEmpty() || freqHz < line.first().freq || freqHz > line.last().freq)
        return kNaN;
    // Both end points stay out of the search, so `to` has a point before it and is the last point
    // when no inner one reaches freqHz.
    const auto to = std::ranges::lower_bound(line.begin() + 1, line.end() - 1, freqHz, {}, &LimitPoint::freq);
    // Past this test the segment has a width, even at a step. From (1, 0) to (3, 10), 1.5 gives 10
    // × 0.25 = 2.5.
    if (freqHz == to->freq)
        return to->value;
    const auto from = to - 1;
    return from->value + (to->value - from->value) * ((freqHz - from->freq) / (to->freq - from->freq));
}

} // namespace

QList<LimitPoint> sortedLimitLine(QList<LimitPoint> line)
{
    std::ranges::stable_sort(line, {}, &LimitPoint::freq);
    return line;
}

double limitValueAt(const QList<LimitPoint>& line, double freqHz)
{
    return valueOnSortedLine(sortedLimitLine(line), freqHz);
}

LimitTestResult testLimits(const QList<double>& values, const QList<double>& freqs, const QList<LimitPoint>& upper,
                           const QList<LimitPoint>& lower)
{
    const QList<LimitPoint> top = sortedLimitLine(upper);
    const QList<LimitPoint> bottom = sortedLimitLine(lower);
    int failures = 0;
    int tested = 0;
    for (qsizetype i = 0; i < std::min(values.size(), freqs.size()); ++i) {
        // A gap in the trace or in a line is NaN, and no comparison with NaN holds.
        const double highest = valueOnSortedLine(top, freqs[i]);
        const double lowest = valueOnSortedLine(bottom, freqs[i]);
        if (std::isnan(values[i]) || (std::isnan(highest) && std::isnan(lowest)))
            continue;
        ++tested;
        if (values[i] > highest || values[i] < lowest)
            ++failures;
    }
    return {failures == 0, failures, tested};
}
