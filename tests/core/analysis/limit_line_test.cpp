/*
 * Checks how a limit line is read at a frequency and how measured values are counted against an
 * upper and a lower line. Both tests run tables of small cases, with NaN standing for a frequency
 * that the line does not reach or a value that was not measured.
 */
#include "core/analysis/limit_line.h"
#include "core/base/units.h"

#include <gmock/gmock.h>

namespace {

using namespace testing;

// At 200 the step keeps the value of the point entered first, -10, and the next slope starts from
// the second: 210 gives -20 - 10 / 10 = -21.
TEST(LimitLine, SlopesAndStepsInAnyOrderOfEntry)
{
    const QList<LimitPoint> line{{300, -30}, {200, -10}, {100, 0}, {200, -20}};
    const std::pair<double, double> cases[] = {{99, kNaN}, {100, 0},   {150, -5},  {200, -10},
                                               {210, -21}, {300, -30}, {301, kNaN}};
    for (const auto& [freq, expected] : cases)
        EXPECT_THAT(limitValueAt(line, freq), NanSensitiveDoubleEq(expected)) << freq;

    // Where the line starts with a step, the last value at that frequency holds instead.
    EXPECT_EQ(limitValueAt({{100, 1}, {100, 2}, {200, 2}}, 100), 2);
    // A single point is a limit at every frequency.
    EXPECT_EQ(limitValueAt({{150, -10}}, 1e9), -10);
    EXPECT_THAT(limitValueAt({}, 100), IsNan());
}

TEST(LimitLine, CountsThePointsBeyondALineAndThoseTested)
{
    // This line ends at 3, so the value at 4 is tested only if the lower line, a single point, is
    // given too.
    const QList<LimitPoint> upper{{3, 2}, {1, 2}};
    const QList<LimitPoint> lower{{0, 1}};
    const QList<LimitPoint> beyondTheSweep{{5, 0}, {6, 0}};
    const struct
    {
        const char* what;
        QList<double> values;
        QList<LimitPoint> upper;
        QList<LimitPoint> lower;
        int failures;
        int tested;
    } cases[] = {
        {"on the lines", {2, 1, 2, 1}, upper, lower, 0, 4},
        {"above, as far as the line reaches", {3, 2, 3, 3}, upper, lower, 2, 4},
        {"above, where only the upper line reaches", {3, 2, 3, 3}, upper, {}, 2, 3},
        {"below", {0, 1, 1, 0}, upper, lower, 2, 4},
        {"beyond both counts once", {1.5}, lower, upper, 1, 1},
        {"gaps", {kNaN, kNaN}, upper, lower, 0, 0},
        {"the infinite SWR of a disconnected antenna", {kInfinity, -kInfinity}, upper, {}, 1, 2},
        {"minus infinity", {kInfinity, -kInfinity}, {}, lower, 1, 2},
        {"more values than frequencies", {1, 1, 1, 1, 0}, upper, lower, 0, 4},
        {"a line beyond the sweep", {9, 9, 9, 9}, beyondTheSweep, beyondTheSweep, 0, 0},
        {"no line", {9, 9}, {}, {}, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_THAT(testLimits(c.values, {1, 2, 3, 4}, c.upper, c.lower),
                    FieldsAre(c.failures == 0, c.failures, c.tested))
            << c.what;
}

} // namespace
