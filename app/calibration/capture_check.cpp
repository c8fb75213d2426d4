/*
 * Judges a finished sweep against what was expected of it and returns the first fault found, or
 * nothing. The checks build on each other: identity and error text are settled before the points
 * are looked at, and the comparison with the earlier sweep runs only on a trace already known to
 * be complete.
 */
#include "app/calibration/capture_check.h"

#include "core/device/sweep_runner.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEdgeToleranceHz = 1.0;
constexpr double kLeastChange = 1e-12;

/// A MorvaVNA steps in whole hertz, so each step of the last segment may move its end by half a hertz.
double stopToleranceHz(const SweepRequest& request, DeviceKind device)
{
    // With start equal to stop there is no span for rounded steps to stretch, so the plain
    // tolerance holds.
    if (device != DeviceKind::Morva || request.start == request.stop)
        return kEdgeToleranceHz;
    const int steps = planSegments(request, request.points).last().points - 1;
    // A last segment of 101 points has 100 steps, so its end may lie 100 * 0.5 + 1 = 51 Hz off.
    return steps * 0.5 + kEdgeToleranceHz;
}

bool isComplete(const Sweep& points, const SweepRequest& request, DeviceKind device)
{
    // The empty test comes first because first() and last() need a point, even where the request
    // asks for none.
    return !points.isEmpty() && points.size() == request.points &&
           std::abs(points.first().freq - request.start) <= kEdgeToleranceHz &&
           std::abs(points.last().freq - request.stop) <= stopToleranceHz(request, device);
}

double largestDifference(const SweepPoint& a, const SweepPoint& b)
{
    double largest = 0.0;
    for (const Complex difference : {a.s11 - b.s11, a.s21 - b.s21, a.s12 - b.s12, a.s22 - b.s22})
        largest = std::max(largest, std::abs(difference));
    return largest;
}

/// Real measurements carry noise: a median difference of nothing is a device that has sent its old buffer again.
bool repeats(const Sweep& points, const Sweep& before)
{
    // This keeps before[i] in range, and it lets an empty earlier sweep switch the check off.
    if (before.size() != points.size())
        return false;
    qsizetype unchanged = 0;
    for (qsizetype i = 0; i < points.size(); ++i)
        unchanged += largestDifference(points[i], before[i]) <= kLeastChange ? 1 : 0;
    // A strict majority is needed: of 101 points, 51 unchanged ones make a repeat and 50 do not.
    return unchanged > points.size() / 2;
}

} // namespace

std::optional<CaptureFault> checkCapture(const ExpectedCapture& expected, quint64 sweepId, const Sweep& points,
                                         const QString& error)
{
    if (sweepId != expected.sweepId)
        return CaptureFault{"Capture sweep identity did not match."};
    if (!error.isEmpty())
        return CaptureFault{"Standard capture failed: {0}", {error}};
    if (!isComplete(points, expected.request, expected.device))
        return CaptureFault{"Capture sweep returned an incomplete trace."};
    if (repeats(points, expected.before))
        return CaptureFault{"Capture sweep did not change after the standard was selected."};
    return std::nullopt;
}
