/*
 * Checks the 1-2-5 ladder of axis steps and the grids built from it. A grid is a step and a first
 * tick, found for a number of divisions and a range, which axisTicksForData first takes from the
 * data.
 */
#include "core/base/axis_ticks.h"
#include "core/base/units.h"

#include <gmock/gmock.h>

namespace {

auto isGrid(double step, double first)
{
    return testing::FieldsAre(testing::DoubleEq(step), testing::DoubleEq(first));
}

TEST(AxisTicks, NiceStepRoundsUpTheLadder)
{
    const std::pair<double, double> cases[] = {{1, 1},     {1.1, 2}, {3, 5},  {0.07, 0.1},
                                               {200, 200}, {0, 1},   {-1, 1}, {kNaN, 1}};
    for (const auto& [x, expected] : cases)
        EXPECT_DOUBLE_EQ(niceStep(x), expected) << x;
}

TEST(AxisTicks, SteppingVisitsEveryRungInBothDirections)
{
    double step = 1e-13;
    // Sixty rungs span twenty decades; the step from 2 to 5, at rungs 1, 4, 7 and so on, is the
    // one with ratio 2.5.
    for (int rung = 0; rung < 60; ++rung) {
        const double next = nextNiceStep(1, step);
        ASSERT_NEAR(next / step, rung % 3 == 1 ? 2.5 : 2.0, 1e-12) << step;
        ASSERT_NEAR(nextNiceStep(-1, next) / step, 1.0, 1e-12) << step;
        step = next;
    }
    // From 3, which is off the ladder, the next rung is 5 upwards and 2 downwards; direction 0
    // counts as down.
    EXPECT_EQ(nextNiceStep(1, 3), 5);
    EXPECT_EQ(nextNiceStep(0, 3), 2);
    EXPECT_EQ(nextNiceStep(1, 0), 10);
    EXPECT_EQ(nextNiceStep(-1, kInfinity), 1);
}

TEST(AxisTicks, GridCoversTheRange)
{
    EXPECT_THAT(axisTicks(12, -47, -3), isGrid(5, -50));
    EXPECT_THAT(axisTicks(12, 0.5, 12.4), isGrid(2, 0)) << "twelve steps of 1 from 0 fall short";
    // A range without width still gets a grid around its value: 45 to 57 for 50.
    EXPECT_THAT(axisTicks(12, 50, 50), isGrid(1, 45));
    EXPECT_THAT(axisTicks(12, 0, 0), isGrid(0.2, -1));
    EXPECT_THAT(axisTicks(12, 3, 2), isGrid(1, 0));
    EXPECT_THAT(axisTicks(0, 2, 30), isGrid(1, 0));
    EXPECT_THAT(axisTicks(12, 2, kInfinity), isGrid(1, 0));
}

TEST(AxisTicks, DataGridSkipsGapsAndHonoursHints)
{
    EXPECT_THAT(axisTicksForData({kNaN, -47, kInfinity, -3}, 12), isGrid(5, -50));
    // The hint of 30 caps the 900; below, the grid starts at the hint of 1 although the data start
    // at 1.6.
    EXPECT_THAT(axisTicksForData({1.6, 900}, 12, 1, 30), isGrid(5, 0));
    EXPECT_THAT(axisTicksForData({1.6, 3}, 12, 1, 30), isGrid(0.2, 1));
    EXPECT_THAT(axisTicksForData({kNaN}, 12, 5, 500), isGrid(1, 0));
}

} // namespace
