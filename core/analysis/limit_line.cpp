#include "core/analysis/limit_line.h"

#include "core/base/units.h"

namespace {

double valueOnSortedLine(const QList<LimitPoint>& line, double freqHz)
{
    if (line.size() == 1)
        return line.first().value;
    if (line.isEmpty() || freqHz < line.first().freq || freqHz > line.last().freq)
        return kNaN;
    const auto to = std::ranges::lower_bound(line.begin() + 1, line.end() - 1, freqHz, {}, &LimitPoint::freq);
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
    for (qsizetype i = 0; i < std::min(values.size(), freqs.size()); ++i) {
        // A gap in the trace or in a line is NaN, and no comparison with NaN holds.
        if (values[i] > valueOnSortedLine(top, freqs[i]) || values[i] < valueOnSortedLine(bottom, freqs[i]))
            ++failures;
    }
    return {failures == 0, failures};
}
