/*
 * Checks the port extension, which takes the delay and loss of cables or fixtures out of a sweep
 * after calibration. Unit readings show the factor applied to each parameter, and a sweep that
 * needs no change must come back as the same shared list. Limits are checked separately, through
 * isWithinLimits and clampedToLimits.
 */
#include "core/calibration/correction.h"
#include "tests/support/complex_matchers.h"

namespace {

TEST(PortExtension, EachFieldMovesOnlyItsOwnParameter)
{
    const Complex j(0, 1);
    // 2 dB as an amplitude ratio, 10^(2 / 20).
    const double twoDb = std::pow(10.0, 0.1);
    const double fourDb = twoDb * twoDb;
    // 1 ns at 250 MHz is a quarter turn, and removing it multiplies by j; the delay counts once,
    // in reflections too. A port loss counts twice there, so 1 dB gives 2 dB. It grows with the
    // square root of frequency: 1 dB at 1 GHz is 2 dB at 4 GHz and 4 dB both ways. The 7 dB have
    // no reference frequency and are ignored.
    const struct
    {
        PortExtension extension;
        SweepPoint expected;
    } cases[] = {
        {{.s11Delay = 1e-9}, {250e6, j, 1, 1, 1}},
        {{.s21Delay = 1e-9}, {250e6, 1, j, 1, 1}},
        {{.s22Delay = -1e-9}, {250e6, 1, 1, 1, -j}},
        {{.s21OffsetDb = 2}, {1e9, 1, twoDb, 1, 1}},
        {{.s11DcLossDb = 1, .s11LossDb = 7}, {1e9, twoDb, 1, 1, 1}},
        {{.s11LossDb = 1, .s11LossFreq = 1e9}, {4e9, fourDb, 1, 1, 1}},
        {{.s22DcLossDb = 1, .s22LossDb = 0.5, .s22LossFreq = 1e9}, {4e9, 1, 1, 1, fourDb}},
    };
    for (const auto& c : cases) {
        // The empty calibration changes nothing, which leaves the extension alone to be seen.
        const Sweep extended = applyOnePortCalibration({{c.expected.freq, 1, 1, 1, 1}}, {}, c.extension);
        EXPECT_LT(largestError(extended, {c.expected}), 1e-14) << "case " << &c - cases;
    }
}

TEST(PortExtension, WithoutDelayOrLossTheSweepIsNotEvenCopied)
{
    const Sweep sweep{{1e9, 0.1, 0.2, 0.3, 0.4}};
    EXPECT_TRUE(applyOnePortCalibration(sweep, {}, noPortExtension()).isSharedWith(sweep));
    // Reference frequencies without a loss have no effect and must not cause a copy either.
    EXPECT_TRUE(applyPortExtension(sweep, {.s11LossFreq = 1e9, .s22LossFreq = 2e9}).isSharedWith(sweep));
}

TEST(PortExtension, IsHeldToTheRangesOfItsBoxes)
{
    // Delays are held to ±1 ms, decibels to ±100 and frequencies to 0 to 1 THz. s22Delay and
    // s22DcLossDb sit right on their limits, which are allowed.
    const PortExtension wild{.s11Delay = 3e-3,
                             .s21Delay = -2e-3,
                             .s21OffsetDb = 150,
                             .s11DcLossDb = -101,
                             .s11LossDb = 1e9,
                             .s11LossFreq = 5e12,
                             .s22Delay = 1e-3,
                             .s22DcLossDb = 100,
                             .s22LossDb = -1e300,
                             .s22LossFreq = -1};
    const PortExtension held{.s11Delay = 1e-3,
                             .s21Delay = -1e-3,
                             .s21OffsetDb = 100,
                             .s11DcLossDb = -100,
                             .s11LossDb = 100,
                             .s11LossFreq = 1e12,
                             .s22Delay = 1e-3,
                             .s22DcLossDb = 100,
                             .s22LossDb = -100,
                             .s22LossFreq = 0};
    EXPECT_FALSE(wild.isWithinLimits());
    EXPECT_EQ(wild.clampedToLimits(), held);
    EXPECT_TRUE(held.isWithinLimits());
    const PortExtension sound{.s11Delay = 2e-9, .s21OffsetDb = -3, .s22LossDb = 0.4, .s22LossFreq = 1e9};
    EXPECT_EQ(sound.clampedToLimits(), sound);
}

} // namespace
