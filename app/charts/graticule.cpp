/*
 * Computes where grid lines stand and what their labels read. evenGrid() splits frequency and
 * value ranges into equal parts and needs a positive span, as it takes its logarithm;
 * sweepPointGrid() steps by whole numbers instead. withoutCrowdedLabels() blanks texts but keeps
 * the lines.
 */
#include "app/charts/graticule.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kKeyDivisions = 10;
constexpr double kRoundingPx = 1e-6; ///< or labels exactly a spacing apart would be dropped at random

double decadeOf(double value)
{
    return std::floor(std::log10(value));
}

/// Enough significant digits to tell neighbouring lines apart, also in a span of a few hertz.
int digitsFor(const AxisRange& range, int divisions)
{
    // For 1000 to 1000.05 in ten divisions the decades are 3 and -3, which gives 3 + 3 + 2 = 8
    // digits.
    const double largest = std::max(std::abs(range.lower), std::abs(range.upper));
    return std::clamp(int(decadeOf(largest) - decadeOf(range.span() / divisions)) + 2, 6, 15);
}

QList<GridLine> evenGrid(const AxisRange& range, int divisions, const std::function<double(double)>& shown)
{
    const int digits = digitsFor(range, divisions);
    QList<GridLine> lines;
    for (int i = 0; i <= divisions; ++i) {
        // lerp returns both ends exactly, so the outer lines stand on the limits of the range.
        const double value = std::lerp(range.lower, range.upper, double(i) / divisions);
        lines.append({value, QString::number(shown(value), 'g', digits)});
    }
    return lines;
}

} // namespace

QList<GridLine> frequencyGrid(const AxisRange& range, bool endsOnly)
{
    QList<GridLine> lines = evenGrid(range, kKeyDivisions, std::identity());
    for (int i = 1; endsOnly && i < kKeyDivisions; ++i)
        lines[i].label.clear();
    return lines;
}

QList<GridLine> sweepPointGrid(const AxisRange& range)
{
    // At least 1, so short spans get fewer lines, not repeated numbers. The range 3 to 204 gives
    // step 20 and lines from 20 to 200.
    const double step = std::max(std::round(range.span() / kKeyDivisions), 1.0);
    const double first = std::ceil(range.lower / step) * step;
    QList<GridLine> lines;
    for (int i = 0; first + i * step <= range.upper; ++i)
        lines.append({first + i * step, QString::number(first + i * step, 'f', 0)});
    return lines;
}

QList<GridLine> valueGrid(const AxisRange& range)
{
    // Two digits finer than a division: a dragged scale stays readable, and zero does not read 2.8e-17.
    const double resolution = std::pow(10.0, decadeOf(range.span() / kChartDivisions) - 2);
    // Only the text is rounded, not the position. Adding 0.0 turns a negative zero into a plain
    // one.
    return evenGrid(range, kChartDivisions,
                    [resolution](double value) { return std::round(value / resolution) * resolution + 0.0; });
}

QList<GridLine> withoutCrowdedLabels(QList<GridLine> lines, const std::function<double(double)>& pixelOf,
                                     double spacingPx)
{
    // `kept` is the latest line whose label stays. With lines at 0, 30, 60, 90 and 100 px and a
    // spacing of 40, the labels at 0, 60 and 100 remain.
    for (qsizetype kept = 0, i = 1; i + 1 < lines.size(); ++i) {
        const auto isNear = [&](const GridLine& other) {
            return std::abs(pixelOf(lines[i].value) - pixelOf(other.value)) < spacingPx - kRoundingPx;
        };
        if (isNear(lines[kept]) || isNear(lines.last()))
            lines[i].label.clear();
        else
            kept = i;
    }
    return lines;
}
