/*
 * Checks the reflection of open, short and load, and the transmission of the thru, as computed
 * from a kit's coefficients. Ideal standards must come out exact; the others are compared with
 * closed formulas or with numbers for small circuits behind an offset line.
 */
#include "core/calibration/cal_kit.h"
#include "tests/support/complex_matchers.h"

#include <numbers>

namespace {

using enum ReflectStandard;

// Puts one standard in all four places, so a case can ask for whichever reflection it needs.
CalKit kitOf(const CalStandard& standard)
{
    return {"Test", standard, standard, standard, standard};
}

TEST(CalKit, IdealStandardsAreExact)
{
    EXPECT_EQ(standardGamma(idealKit(), Open, 3e9), 1.0);
    EXPECT_EQ(standardGamma(idealKit(), Short, 3e9), -1.0);
    EXPECT_EQ(standardGamma(idealKit(), Load, 3e9), 0.0);
    EXPECT_EQ(thruTransmission(idealKit(), 3e9), 1.0);
}

TEST(CalKit, ModelsGiveTheReflectionsOfTheirCircuits)
{
    // At 2 GHz each polynomial below sums to 50 fF or 100 pH, in four different shares.
    const double wc = 2.0 * std::numbers::pi * 2e9 * 50e-15;
    const double wl = 2.0 * std::numbers::pi * 2e9 * 100e-12;
    // At 2 GHz the shares are 5 + 10 + 15 + 20 fF and 10 + 20 + 30 + 40 pH, so a wrong power or
    // unit in one coefficient shows. A negative capacitance counts as none, in the open as in the
    // load.
    const struct
    {
        CalKit kit;
        ReflectStandard which;
        double hz;
        Complex expected;
    } cases[] = {
        {genericSmaKit(), Open, 1e9, {0.9995066, -0.0314082}},
        {kitOf({.c0 = 5, .c1 = 5e3, .c2 = 3.75e3, .c3 = 2.5e3}), Open, 2e9, std::polar(1.0, -2 * std::atan(wc * 50))},
        {kitOf({.c0 = -5}), Open, 1e9, 1.0},
        {kitOf({.l0 = 10, .l1 = 1e4, .l2 = 7.5e3, .l3 = 5e3}), Short, 2e9, -std::polar(1.0, -2 * std::atan(wl / 50))},
        {kitOf({.delayPs = 30}), Short, 1e9, {-0.9297765, 0.3681246}},
        {kitOf({.delayPs = 30, .loss = 2}), Short, 1e9, {-0.9266939, 0.3694489}},
        {kitOf({.r = 75, .loss = 2}), Load, 1e9, 0.2},
        {kitOf({.lPh = 100, .cParallel = 0.1}), Load, 3e9, {-0.0000919, -0.0283186}},
        {kitOf({.lPh = 100, .cParallel = 0.1, .cFirst = false}), Load, 3e9, {-0.0036358, -0.0280844}},
        {kitOf({.lPh = 100, .cParallel = -1}), Load, 2e9, Complex(0, wl) / Complex(100, wl)},
    };
    for (const auto& c : cases)
        EXPECT_THAT(standardGamma(c.kit, c.which, c.hz), IsNear(c.expected, 1e-7)) << "case " << &c - cases;
}

// A reflection would pass the line twice. The loss turns the phase by as much as it attenuates,
// hence −0.005 in both places.
TEST(CalKit, ThruIsOnePassOfItsOffsetLine)
{
    // 2 GΩ/s over 125 ps is 0.0025 Np at 1 GHz and twice that at 4 GHz, where the delay is half a turn.
    EXPECT_THAT(thruTransmission(kitOf({.delayPs = 125, .loss = 2}), 4e9),
                IsNear(-std::polar(std::exp(-0.005), -0.005), 1e-14));
}

} // namespace
