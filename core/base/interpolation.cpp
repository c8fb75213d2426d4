/*
 * Interpolates complex values linearly on a frequency grid and resamples whole sweeps. A frequency
 * is first turned into a GridPosition, which then reads any list of values on that grid.
 * interpolateTerm finds the position by bisection, while resampleTerm uses a GridCursor that walks
 * on from its last segment. resampleSweep does this for each S-parameter and joins the results
 * into points.
 */
#include "core/base/interpolation.h"

#include <algorithm>
#include <span>

namespace {

using Grid = std::span<const double>;

/// The last point at or below `freqHz`, or the first point when the grid does not start below `freqHz`.
qsizetype bisect(Grid grid, double freqHz)
{
    // The negated comparison also sends NaN to the first point, where positionAfter gives it
    // fraction 0.
    if (!(freqHz > grid.front()))
        return 0;
    // upper_bound finds the first point above `freqHz`, so the one before it is wanted. Starting
    // at the second point keeps the index from going below 0.
    return std::upper_bound(grid.begin() + 1, grid.end(), freqHz) - grid.begin() - 1;
}

GridPosition positionAfter(Grid grid, qsizetype index, double freqHz)
{
    if (index + 1 == std::ssize(grid) || !(freqHz > grid[index]))
        return {index, 0.0};
    // Both searches stop where the next point lies above `freqHz`, so the divisor is positive. On
    // a grid of 10 and 20, 12.5 gives 0.25.
    return {index, (freqHz - grid[index]) / (grid[index + 1] - grid[index])};
}

} // namespace

GridCursor::GridCursor(QList<double> grid)
    : grid_(std::move(grid))
{
    Q_ASSERT(!grid_.isEmpty());
}

GridPosition GridCursor::locate(double freqHz)
{
    const Grid grid(grid_.constData(), grid_.size());
    if (freqHz > grid[segment_]) {
        while (segment_ + 1 < grid_.size() && freqHz >= grid[segment_ + 1])
            ++segment_;
    } else {
        // A frequency at or below the segment's start cannot be reached by walking forward, so the
        // whole grid is searched again.
        segment_ = bisect(grid, freqHz);
    }
    return positionAfter(grid, segment_, freqHz);
}

Complex interpolateTerm(const QList<double>& freqs, const QList<Complex>& values, double freqHz, Complex fallback)
{
    const Grid grid(freqs.constData(), std::min(freqs.size(), values.size()));
    return grid.empty() ? fallback : positionAfter(grid, bisect(grid, freqHz), freqHz).of(values);
}

QList<Complex> resampleTerm(const QList<double>& freqs, const QList<Complex>& values, const QList<double>& wanted,
                            Complex fallback)
{
    QList<Complex> result(wanted.size(), fallback);
    if (freqs.isEmpty() || values.isEmpty())
        return result;
    // The grid is cut to the length of `values`, so that no position points past them. The return
    // above ensures that the cursor gets a grid that is not empty.
    GridCursor cursor(freqs.mid(0, values.size()));
    std::ranges::transform(wanted, result.begin(), [&](double freqHz) { return cursor.locate(freqHz).of(values); });
    return result;
}

Sweep resampleSweep(const Sweep& sweep, const QList<double>& wanted)
{
    const QList<double> freqs = sweepFrequencies(sweep);
    const auto resampled = [&](SParam param) { return resampleTerm(freqs, sweepValues(sweep, param), wanted); };
    const QList<Complex> s11 = resampled(SParam::S11);
    const QList<Complex> s21 = resampled(SParam::S21);
    const QList<Complex> s12 = resampled(SParam::S12);
    const QList<Complex> s22 = resampled(SParam::S22);

    Sweep result;
    result.reserve(wanted.size());
    for (qsizetype i = 0; i < wanted.size(); ++i)
        result.append({wanted[i], s11[i], s21[i], s12[i], s22[i]});
    return result;
}
