/*
 * Ties the indices 0 to 3 to S11, S21, S12 and S22, the order in which SweepPoint lists its values
 * after the frequency.
 */
#include "core/base/sweep_point.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

TEST(SweepPoint, StoredParameterIndicesSelectTheNamedValue)
{
    const SweepPoint point{1e6, 11.0, 21.0, 12.0, 22.0};
    const int expected[] = {11, 21, 12, 22};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(point.value(SParam(index)), Complex(expected[index]));
        EXPECT_EQ(sParamName(SParam(index)), QString("S%1").arg(expected[index]));
    }
}
