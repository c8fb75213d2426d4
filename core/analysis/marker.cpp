/*
 * Turns a frequency into a point index and moves a marker to an extreme, a peak or a valley.
 * searchStartIndex and markerSearchIndex share searchStep, so the offset that one applies is
 * undone by the first step of the other.
 */
#include "core/analysis/marker.h"

#include <algorithm>

namespace {

/// −1 for a search to the left, +1 for one to the right, otherwise 0.
int searchStep(MarkerSearch mode)
{
    if (mode == MarkerSearch::PeakLeft || mode == MarkerSearch::ValleyLeft)
        return -1;
    return mode == MarkerSearch::PeakRight || mode == MarkerSearch::ValleyRight ? 1 : 0;
}

} // namespace

int nearestPointIndex(const Sweep& points, double freqHz)
{
    if (points.isEmpty() || freqHz <= points.first().freq)
        return 0;
    // The first point above freqHz. It is at least 1, since freqHz lies above the first point
    // here, so above - 1 is valid.
    const int above = int(std::ranges::upper_bound(points, freqHz, {}, &SweepPoint::freq) - points.begin());
    if (above == points.size())
        return above - 1;
    return points[above].freq - freqHz < freqHz - points[above - 1].freq ? above : above - 1;
}

int markerSearchIndex(const QList<double>& values, MarkerSearch mode, int start)
{
    if (values.isEmpty())
        return 0;
    if (mode == MarkerSearch::Max)
        return int(std::ranges::max_element(values) - values.begin());
    if (mode == MarkerSearch::Min)
        return int(std::ranges::min_element(values) - values.begin());

    const int step = searchStep(mode);
    // Negating the values turns a valley into a peak, so one comparison serves both.
    const double sign = mode == MarkerSearch::PeakLeft || mode == MarkerSearch::PeakRight ? 1.0 : -1.0;
    // The end points lack a neighbour and are not tested. A step of 0 would never end the loop.
    for (int i = start + step; step != 0 && i > 0 && i < values.size() - 1; i += step) {
        if (sign * values[i] > sign * values[i - 1] && sign * values[i] > sign * values[i + 1])
            return i;
    }
    return start;
}

int searchStartIndex(const Sweep& points, MarkerSearch mode, double freqHz)
{
    if (points.isEmpty())
        return 0;
    return std::clamp(nearestPointIndex(points, freqHz) - searchStep(mode), 0, int(points.size()) - 1);
}
