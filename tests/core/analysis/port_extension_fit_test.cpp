/*
 * Checks the fit of delay and loss to the reflection of an open or shorted line. Ideal lines must
 * give back their own parameters, a sweep without span only a loss, and unusable input a default
 * result.
 */
#include "core/analysis/port_extension_fit.h"
#include "tests/core/analysis/circuits.h"

#include <gmock/gmock.h>

namespace {

using namespace testing;

TEST(PortExtensionFit, RecoversAnOpenOrShortedLineOnLinearAndLogarithmicGrids)
{
    for (const bool logarithmic : {false, true}) {
        for (const double end : {1.0, -1.0}) {
            QList<double> freqs;
            QList<Complex> reflection;
            for (int i = 0; i <= 200; ++i) {
                const double freq = logarithmic ? 1e6 * std::pow(3000, i / 200.0) : std::lerp(1e6, 3e9, i / 200.0);
                freqs << freq;
                // The loss is passed twice, hence the -2: one way it is 0.1 dB plus 0.7 dB at 3
                // GHz, growing with the root of the frequency. The fitted delay is that of the
                // reflection as a whole and is not halved.
                reflection << end * fromDb(-2 * (0.1 + 0.7 * std::sqrt(freq / 3e9))) * delayed(1e-9, freq);
            }
            EXPECT_THAT(fitPortExtension(reflection, freqs), FieldsAre(DoubleNear(1e-9, 1e-18), DoubleNear(0.1, 1e-9),
                                                                       DoubleNear(0.7, 1e-9), DoubleEq(3e9)));
        }
    }
}

TEST(PortExtensionFit, ZeroSpanGivesOnlyTheLoss)
{
    // The magnitude of 0.1 is 20 dB down, 10 dB one way. The phases differ, but without a span
    // they give no delay.
    EXPECT_THAT(fitPortExtension({0.1, {0, 0.1}, -0.1}, {5e6, 5e6, 5e6}), FieldsAre(0, DoubleEq(10), 0, 5e6));
}

TEST(PortExtensionFit, UnusableInputGivesZeros)
{
    // In turn: too few points, lists of unequal length, and a NaN among three points.
    EXPECT_EQ(fitPortExtension({0.5, 0.5}, {1, 2}), PortExtensionFit());
    EXPECT_EQ(fitPortExtension({0.5, 0.5, 0.5}, {1, 2, 3, 4}), PortExtensionFit());
    EXPECT_EQ(fitPortExtension({0.5, kNaN, 0.5}, {1, 2, 3}), PortExtensionFit());
}

} // namespace
