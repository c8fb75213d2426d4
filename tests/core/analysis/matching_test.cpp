/*
 * Checks the matching networks and the resonance search by calculating backwards. Each network
 * offered is put together again from its printed part values around the load, and the input must
 * come out near 50 Ω. The exact low-pass section gets the same treatment from its unrounded
 * values, and the resonance tests feed in reactances whose zeros are known.
 */
#include "core/analysis/matching.h"
#include "core/base/formatting.h"
#include "tests/core/analysis/circuits.h"
#include "tests/support/printers.h"

#include <gmock/gmock.h>

namespace {

using namespace testing;

constexpr double kFreq = 14.2e6;

/// Loads on every side of 50 Ω and 20 mS, with the number of networks that match each.
const std::pair<Complex, int> kLoads[] = {{{25, 0}, 2},  {{100, 0}, 2},  {{120, 80}, 2}, {{120, -80}, 2}, {{10, 15}, 2},
                                          {{20, 60}, 4}, {{20, -60}, 4}, {{50, 30}, 4},  {{50, -30}, 4},  {{50, 0}, 4}};

/// The impedance of a part such as "L 47.0 nH", as a user would buy it.
Complex partImpedance(const QString& text)
{
    // Cuts the "L " in front and the unit letter at the end, so "L 47.0 nH" is parsed as "47.0 n".
    const double value = parseSiValue(text.sliced(2).chopped(1));
    return text.startsWith('L') ? inductor(value, kFreq) : capacitor(value, kFreq);
}

// Adds the parts from the load towards the source, an order that matters because series and
// parallel steps do not commute. A "—" means that the part is absent.
Complex build(const LNetworkSolution& network, Complex z)
{
    if (network.loadShunt != "—")
        z = parallel(z, partImpedance(network.loadShunt));
    if (network.series != "—")
        z += partImpedance(network.series);
    if (network.sourceShunt != "—")
        z = parallel(z, partImpedance(network.sourceShunt));
    return z;
}

TEST(Matching, EveryNetworkOfferedMatchesItsLoad)
{
    // A resistance of at most 50 Ω allows two networks that begin with the series part, and a
    // conductance of at most 20 mS two that begin with the shunt. 20 + j60 Ω has 5 mS and gets all
    // four; 10 + j15 Ω has about 31 mS and gets two.
    for (const auto& [load, count] : kLoads) {
        const QList<LNetworkSolution> networks = lNetworkSolutions(load, kFreq);
        EXPECT_EQ(networks.size(), count) << load;
        for (const LNetworkSolution& network : networks) {
            // The parts are given to three digits.
            EXPECT_LT(std::abs(reflectionOf(build(network, load))), 0.01) << load;
            EXPECT_EQ(network.topology == "load ∥ shunt → series" ? network.sourceShunt : network.loadShunt, "—");
        }
    }
}

TEST(Matching, TheLowPassNetworkComesFirstAndAMatchedLoadNeedsNoParts)
{
    // At this frequency ω is 1e9. 25 Ω needs a series reactance of √(25 · (50 - 25)) = 25 Ω, which
    // is 25 nH or 40 pF, and a shunt of 50 Ω, which is 20 pF or 50 nH.
    EXPECT_THAT(lNetworkSolutions(25, 1e9 / kTwoPi),
                ElementsAre(FieldsAre("series → source shunt", "C 20.0 pF", "L 25.0 nH", "—"),
                            FieldsAre("series → source shunt", "L 50.0 nH", "C 40.0 pF", "—")));
    EXPECT_THAT(lNetworkSolutions(50, kFreq), Each(FieldsAre(_, "—", "—", "—")));
}

TEST(Matching, TheLowPassSectionMatchesExactly)
{
    for (const auto& [load, count] : kLoads) {
        const LMatch match = lMatchComponents(load, kFreq);
        ASSERT_TRUE(match.valid);
        const Complex series = match.seriesC > 0 ? capacitor(match.seriesC, kFreq) : inductor(match.seriesL, kFreq);
        // Works with admittances, so a shuntC of 0 leaves z as it is, where capacitor() would
        // divide by zero.
        const auto shunted = [&](Complex z) { return 1.0 / (1.0 / z + Complex(0, kTwoPi * kFreq * match.shuntC)); };
        // From 50 Ω upwards the shunt sits at the load, below that at the source.
        const Complex input = load.real() >= 50 ? shunted(load) + series : shunted(load + series);
        EXPECT_LT(std::abs(input - 50.0), 1e-9) << load;
    }
    // 50 nH has the same 50 Ω of reactance at ω = 1e9 as the 20 pF shunt of the low-pass network.
    EXPECT_NEAR(lMatchComponents(25, 1e9 / kTwoPi).shuntL, 50e-9, 1e-18);
}

TEST(Matching, NothingMatchesWithoutResistanceOrFrequency)
{
    // In turn: no resistance, a negative one, NaN, no frequency and no system impedance.
    const std::tuple<Complex, double, double> cases[] = {
        {{0, 20}, kFreq, 50}, {-5, kFreq, 50}, {kNaN, kFreq, 50}, {25, 0, 50}, {25, kFreq, 0}};
    for (const auto& [load, freq, z0] : cases) {
        EXPECT_THAT(lNetworkSolutions(load, freq, z0), IsEmpty());
        EXPECT_FALSE(lMatchComponents(load, freq, z0).valid);
    }
}

TEST(Resonances, AreFoundBetweenPointsInOrder)
{
    // X rises through zero at 10 and 30 MHz and falls at 20 MHz.
    const Sweep sweep = sweepOf(7e6, 33e6, 200, [](double f) {
        // The resistance equals the frequency in MHz, so each resonance found must also carry its
        // own resistance, which proves that this is interpolated too.
        return reflectionOf({f / 1e6, -40 * std::sin(kTwoPi * f / 20e6)});
    });
    const auto near = [](double mhz, bool series) {
        return FieldsAre(DoubleNear(mhz * 1e6, 100), DoubleNear(mhz, 1e-3), series);
    };
    EXPECT_THAT(findResonances(sweep, 0), ElementsAre(near(10, true), near(20, false), near(30, true)));
    // The second argument limits the number of results, lowest frequency first; 0 sets no limit.
    EXPECT_THAT(findResonances(sweep, 1), ElementsAre(near(10, true)));
}

TEST(Resonances, OneExactlyOnAPointCountsOnce)
{
    // X is -10, 0 and 10 Ω, so the zero at 2 Hz belongs to both intervals and could be reported
    // twice.
    const Sweep sweep = sweepOf(1, 3, 3, [](double f) { return reflectionOf({50, 10 * (f - 2)}); });
    EXPECT_THAT(findResonances(sweep, 0), ElementsAre(FieldsAre(2, 50, true)));
}

} // namespace
