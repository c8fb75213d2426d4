/*
 * Checks linear interpolation of complex terms over a frequency grid, one value at a time with
 * interpolateTerm and in bulk with resampleTerm, which must agree. Outside the grid the end values
 * are held.
 */
#include "core/base/interpolation.h"
#include "core/base/units.h"

#include <gmock/gmock.h>

namespace {

using testing::Each;
using testing::ElementsAre;

TEST(Interpolation, IsLinearInsideAndHeldOutsideInAnyOrder)
{
    const QList<double> grid{10, 20, 60, 70};
    const QList<Complex> values{{1, 0}, {3, -4}, {7, 4}, {0, 0}};
    // The order jumps back from 99 to 50, so a search that merely moves forward would fail. 30
    // lies a quarter of the way from 20 to 60, which gives (4, −2).
    const QList<double> wanted{0, 10, 15, 20, 30, 65, 70, 99, 50, 12.5, 60, 5};
    const QList<Complex> expected{{1, 0}, {1, 0}, {2, -2}, {3, -4},   {4, -2}, {3.5, 2},
                                  {0, 0}, {0, 0}, {6, 2},  {1.5, -1}, {7, 4},  {1, 0}};

    EXPECT_EQ(resampleTerm(grid, values, wanted), expected);
    for (qsizetype i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(interpolateTerm(grid, values, wanted[i]), expected[i]) << wanted[i];
}

TEST(Interpolation, AGridPointIsNotSpoiltByItsNeighbours)
{
    // Blending with a weight of 0 would not do, as 0 · NaN is NaN; a hit must return the stored
    // value itself.
    EXPECT_EQ(interpolateTerm({1, 2, 3}, {kNaN, 5, kNaN}, 2), 5.0);
    EXPECT_THAT(resampleTerm({1, 2, 3}, {kNaN, 5, kNaN}, {2, 2}), Each(5.0));
}

TEST(Interpolation, CopesWithDegenerateGrids)
{
    EXPECT_EQ(interpolateTerm({1, 2}, {}, 1.5, 9), 9.0);
    EXPECT_THAT(resampleTerm({}, {1}, {1, 2}, 9), ElementsAre(9.0, 9.0));
    EXPECT_THAT(resampleTerm({5}, {7, 8}, {1, 5, 9}), Each(7.0));
    // Among equal grid points the first value serves up to and at 5, the last one beyond it.
    EXPECT_THAT(resampleTerm({5, 5, 5}, {1, 2, 3}, {4, 5, 6, 5}), ElementsAre(1.0, 1.0, 3.0, 1.0));
    // The grid point without a value is ignored, so 20 is held from 2 on.
    EXPECT_THAT(resampleTerm({1, 2, 3}, {10, 20}, {1.5, 2.5}), ElementsAre(15.0, 20.0));
    EXPECT_EQ(interpolateTerm({1, 2, 3}, {10, 20}, 2.5), 20.0);
}

TEST(Interpolation, ResamplesAllFourParameters)
{
    const Sweep sweep{{100, 0, 10, 20, 30}, {200, 2, 12, 22, 32}};
    EXPECT_THAT(resampleSweep(sweep, {150, 300}),
                ElementsAre(SweepPoint{150, 1, 11, 21, 31}, SweepPoint{300, 2, 12, 22, 32}));
}

} // namespace
