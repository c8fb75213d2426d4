/*
 * Checks how a marker snaps to a sweep point and how it searches a trace from there. A search
 * takes two calls: searchStartIndex turns the marker's frequency into a start index for the mode,
 * and markerSearchIndex looks from that index.
 */
#include "core/analysis/marker.h"
#include "tests/core/analysis/circuits.h"

#include <gtest/gtest.h>

namespace {

using enum MarkerSearch;

/// Points at 0, 10, 20, … Hz.
Sweep gridOf(int points)
{
    return sweepOf(0, 10 * (points - 1), points, [](double) { return 0.0; });
}

TEST(Marker, SnapsToTheNearestPoint)
{
    // 15 lies halfway between two points and goes to the lower one.
    const std::pair<double, int> cases[] = {{-5, 0}, {14, 1}, {15, 1}, {16, 2}, {20, 2}, {40, 4}, {1e9, 4}};
    for (const auto& [freq, index] : cases)
        EXPECT_EQ(nearestPointIndex(gridOf(5), freq), index) << freq;
    EXPECT_EQ(nearestPointIndex({}, 5), 0);
}

TEST(Marker, SearchesFromItsOwnPoint)
{
    const QList<double> hills{5, 1, 3, 0, 4, 4, 2, 5, 0};
    const QList<double> slope{0, 1, 2, 3, 4};
    // Peak and valley searches start one point behind the marker, so a marker already on a peak
    // stays there. Without a hit the start itself is returned: PeakLeft from 2 on the slope gives
    // 3. At the ends of the sweep the start cannot step back.
    const struct
    {
        const char* what;
        QList<double> values;
        MarkerSearch mode;
        int from;
        int to;
    } cases[] = {
        {"the first maximum", hills, Max, 4, 0},        {"the first minimum", hills, Min, 8, 3},
        {"a gap never wins", {1, kNaN, 2}, Max, 0, 2},  {"a plateau is no peak", hills, PeakRight, 3, 7},
        {"nor going left", hills, PeakLeft, 6, 2},      {"stays on a peak", hills, PeakRight, 2, 2},
        {"the next valley", hills, ValleyRight, 4, 6},  {"the previous valley", hills, ValleyLeft, 5, 3},
        {"nothing to the left", slope, PeakLeft, 2, 3}, {"nothing to the right", slope, PeakRight, 2, 1},
        {"at the upper end", slope, ValleyLeft, 4, 4},  {"at the lower end", slope, ValleyRight, 0, 0},
    };
    for (const auto& [what, values, mode, from, to] : cases) {
        const int start = searchStartIndex(gridOf(int(values.size())), mode, 10 * from);
        EXPECT_EQ(markerSearchIndex(values, mode, start), to) << what;
    }
    EXPECT_EQ(markerSearchIndex({}, PeakLeft, searchStartIndex({}, PeakLeft, 5)), 0);
}

} // namespace
