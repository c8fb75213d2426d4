/*
 * Merges a sweep in progress into the previous one point by point, and falls back to the partial
 * sweep as soon as the two do not match.
 */
#include "app/views/partial_overlay.h"

#include "core/analysis/marker.h"
#include "core/device/device_records.h"

#include <cmath>

namespace {

constexpr double kToleranceHz = 1.0;

bool covers(const Sweep& sweep, const SweepRequest& request)
{
    // Requiring more than one point, and a sweep of that size, also ensures that first() and
    // last() have something to return.
    return request.points > 1 && sweep.size() == request.points &&
           std::abs(sweep.first().freq - request.start) < kToleranceHz &&
           std::abs(sweep.last().freq - request.stop) < kToleranceHz;
}

} // namespace

Sweep overlayPartial(const Sweep& completed, const Sweep& partial, const SweepRequest& request)
{
    if (!covers(completed, request) || partial.size() > completed.size())
        return partial;

    Sweep merged = completed;
    for (qsizetype i = 0; i < partial.size(); ++i) {
        // In zero span all points have one frequency, and only their order tells them apart.
        const qsizetype place = request.mode == SweepMode::ZeroSpan ? i : nearestPointIndex(completed, partial[i].freq);
        // Equal ends and counts do not prove equal spacing, so each point is checked too.
        if (std::abs(completed[place].freq - partial[i].freq) > kToleranceHz)
            return partial;
        merged[place] = partial[i];
    }
    return merged;
}
