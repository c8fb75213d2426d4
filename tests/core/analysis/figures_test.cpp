/*
 * Checks the analyses that turn a sweep into figures: cable length and loss, match band, LC and
 * crystal parts, filter edges. Each test builds a synthetic response from known values with
 * sweepOf, runs the analysis on it and compares the result field by field, so the order of values
 * in a FieldsAre must follow the order of the fields in the result struct. Shortened or spoilt
 * sweeps then show when a result counts as invalid. The helpers supply relative tolerances, the
 * resonance formula and sweeps given as plain dB lists.
 */
#include "core/analysis/figures.h"
#include "tests/core/analysis/circuits.h"

#include <gmock/gmock.h>

namespace {

using namespace testing;

// The tolerance is in percent of the expected value: within(0.02, 7.0711e6) allows about 1.4 kHz
// either way. An expected 0 would leave no tolerance at all.
auto within(double percent, double expected)
{
    // DoubleNear needs a tolerance that is not negative, hence the absolute value for expected
    // levels such as -2 dB.
    return DoubleNear(expected, std::abs(expected) * percent / 100);
}

double resonance(double l, double c)
{
    return 1 / (kTwoPi * std::sqrt(l * c));
}

/// |S21| in dB at 1, 2, 3, … Hz.
Sweep levels(const QList<double>& db)
{
    // Frequencies 1 to n select entries 0 to n - 1, and qRound absorbs the rounding of the
    // interpolation. The list needs two levels or more, because sweepOf divides by points - 1.
    return sweepOf(1, double(db.size()), int(db.size()), [&](double f) { return fromDb(db[qRound(f) - 1]); });
}

TEST(Figures, CableLengthAndLossSurviveBadPoints)
{
    // The reflection travels the 10 m twice, so the sweep carries twice this delay, about 36° of
    // phase per 1 MHz step.
    const double oneWay = 10 / (0.66 * kSpeedOfLight);
    // The return loss is 3 dB at 51 MHz, the middle of the sweep. One way that is 1.5 dB, and over
    // 10 m it makes 15 dB per 100 m.
    Sweep sweep = sweepOf(1e6, 101e6, 101, [&](double f) { return fromDb(-3 * f / 51e6) * delayed(2 * oneWay, f); });
    sweep[10].s11 = kNaN;
    // The factor j turns the phase by 90° and keeps the magnitude, so this point upsets the delay
    // but not the loss.
    sweep[70].s11 *= Complex(0, 1);
    EXPECT_THAT(analyzeCable(sweep, 0.66), FieldsAre(true, within(1e-6, 10 / 0.66), within(1e-6, 10),
                                                     within(1e-6, oneWay), within(1e-6, 1.5), within(1e-6, 15)));
    EXPECT_FALSE(analyzeCable(sweep, 0).valid);
    // Two points have no inner point between them.
    EXPECT_FALSE(analyzeCable(sweep.first(2), 0.66).valid);
    // Points 10 to 12 have one inner point, 11, and its neighbour 10 is the NaN set above.
    EXPECT_FALSE(analyzeCable(sweep.sliced(10, 3), 0.66).valid) << "the only inner delay is NaN";
}

TEST(Figures, MatchBandOfAnAntenna)
{
    // 50 + jX Ω has an SWR of 2 at X = ±50 / √2, here 3.5355 MHz from the centre.
    const Sweep sweep = sweepOf(90e6, 110e6, 201, [](double f) { return reflectionOf({50, (f - 100e6) / 1e5}); });
    // The best point is index 100, at 100 MHz, with an SWR of 1. The points are 100 kHz apart and
    // the edges must be right to 1 kHz, so they have to be interpolated. The last field is the
    // width in percent of the centre.
    EXPECT_THAT(analyzeMatch(sweep, 2), FieldsAre(true, 100, 1, DoubleNear(96.4645e6, 1e3), DoubleNear(103.5355e6, 1e3),
                                                  within(0.02, 7.0711e6), within(0.02, 7.0711)));
    // At the sweep's ends X is ±100 Ω and the SWR about 5.8, still below 50, so the band stops at
    // the ends of the sweep.
    EXPECT_THAT(analyzeMatch(sweep, 50), FieldsAre(true, 100, 1, 90e6, 110e6, 20e6, 20));
    // Only the centre point reaches an SWR of 1, which gives no band, yet the best point is still
    // reported.
    EXPECT_THAT(analyzeMatch(sweep, 1), FieldsAre(false, 100, 1, 0, 0, 0, 0));
    // A NaN and a total reflection leave no finite SWR, so the result holds index 0 and 1e9.
    EXPECT_THAT(analyzeMatch(sweepOf(1, 2, 2, [](double f) { return f == 1 ? kNaN : 1.0; }), 2),
                FieldsAre(false, 0, 1e9, 0, 0, 0, 0));
}

TEST(Figures, AnLcCircuitComesBackFromItsPeakOrNotch)
{
    constexpr double kR = 4;
    constexpr double kL = 10e-6;
    constexpr double kC = 25e-12;
    const double f0 = resonance(kL, kC);
    for (const bool shunt : {false, true}) {
        const Sweep sweep = sweepOf(8e6, 12e6, 4001, [&](double f) {
            const Complex z = kR + inductor(kL, f) + capacitor(kC, f);
            return shunt ? throughShunt(z) : throughSeries(z);
        });
        // The ports load the circuit: 50 + 50 Ω in series with it, or 50 ∥ 50 = 25 Ω across it.
        // This gives about 1.66 MHz in series and 0.46 MHz in shunt. The expected Q counts kR
        // alone, about 158.
        const double bandwidth = (kR + (shunt ? 25 : 100)) / (kTwoPi * kL);
        EXPECT_THAT(analyzeLcResonance(sweep, shunt),
                    FieldsAre(true, within(0.01, f0), within(0.1, kR), within(0.5, kL), within(0.5, kC),
                              within(0.5, kTwoPi * f0 * kL / kR), within(0.5, bandwidth)));
        // The points are 1 kHz apart, so these 2100 end near 10.10 MHz, just past the resonance at
        // 10.07 MHz.
        EXPECT_FALSE(analyzeLcResonance(sweep.first(2100), shunt).valid) << "the upper edge is cut off";
    }
    // The level crosses -3 dB only between an end point and its neighbour.
    EXPECT_FALSE(analyzeLcResonance(levels({-20, -1, 0, -1, -20}), false).valid) << "the end points are no edges";
}

TEST(Figures, ACrystalComesBackFromItsResponse)
{
    constexpr double kRm = 12;
    constexpr double kLm = 12e-3;
    constexpr double kCm = 21e-15;
    constexpr double kCp = 4e-12;
    const double fs = resonance(kLm, kCm);
    // The parallel resonance lies about 26 kHz above fs, well inside this sweep of 10 Hz steps.
    const Sweep sweep = sweepOf(fs - 5e3, fs + 35e3, 4001, [&](double f) {
        return throughSeries(parallel(kRm + inductor(kLm, f) + capacitor(kCm, f), capacitor(kCp, f)));
    });
    EXPECT_THAT(analyzeCrystal(sweep),
                FieldsAre(true, DoubleNear(fs, 30), DoubleNear(fs * std::sqrt(1 + kCm / kCp), 30), within(1, kRm),
                          within(1, kLm), within(1, kCm), within(1, kCp), within(1, kTwoPi * fs * kLm / kRm)));
    // These points end about 10 kHz above fs, before the parallel resonance. Its frequency and the
    // parallel capacitance become NaN, while the series figures stay valid.
    EXPECT_THAT(analyzeCrystal(sweep.first(1500)), FieldsAre(true, _, IsNan(), _, _, _, IsNan(), _));
    // This sweep starts 200 Hz below fs, but the lower 3 dB edge lies about 740 Hz below it.
    EXPECT_FALSE(analyzeCrystal(sweep.sliced(480)).valid);
}

TEST(Figures, AButterworthBandPass)
{
    // Fifth order, 1 MHz wide at 10 MHz, with 2 dB of loss.
    const Sweep sweep = sweepOf(
        7e6, 13e6, 1201, [](double f) { return fromDb(-2) / std::sqrt(1 + std::pow(10 * (f / 1e7 - 1e7 / f), 10)); });
    // Inverts the response above: the bandwidth at `db` below the top, about 1.115 MHz at 6 dB and
    // 3.98 MHz at 60 dB.
    const auto width = [](double db) { return 1e6 * std::pow(std::pow(10, db / 10) - 1, 0.1); };
    // The response is symmetric in f / f0 - f0 / f, so the product of the two edges is f0². That
    // puts them near 9.513 and 10.512 MHz, not at equal distances from 10 MHz.
    const double low = std::hypot(1e7, width(3) / 2) - width(3) / 2;
    EXPECT_THAT(analyzeFilter(sweep),
                FieldsAre(true, FilterType::Bandpass, within(0.5, 1e7), within(1e-6, -2), within(1e-6, 2),
                          within(0.01, 1e7), within(0.01, low), within(0.01, low + width(3)), within(0.01, width(3)),
                          within(0.01, width(6)), within(0.01, width(60)), within(0.01, 1e7 / width(3)),
                          within(0.01, width(60) / width(6))));
}

TEST(Figures, FilterTypesWithoutAPassBandBetweenTwoEdges)
{
    using enum FilterType;
    // The last cases sit on both sides of the limits. A dip of 11 dB makes a band stop and one of
    // 9 dB does not; a far end 2 dB down still passes, one 4 dB down does not.
    const std::pair<QList<double>, FilterType> cases[] = {
        {{0, -1, -20, -40}, Lowpass}, {{-40, -20, -1, 0}, Highpass}, {{-1, -1, -1}, Bandpass}, {{0, -30, -2}, Bandstop},
        {{-2, -11, 0}, Bandstop},     {{0, -9, -1}, Lowpass},        {{0, -30, -4}, Lowpass},
    };
    for (const auto& [db, type] : cases) {
        const FilterResult result = analyzeFilter(levels(db));
        EXPECT_THAT(std::tie(result.valid, result.type, result.centre, result.bw3, result.q, result.shapeFactor),
                    FieldsAre(true, type, 0, 0, 0, 0))
            << PrintToString(db);
    }
    EXPECT_FALSE(analyzeFilter(levels({0, -20})).valid);
}

} // namespace
