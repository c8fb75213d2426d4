/*
 * Checks the two-port calibration with twelve error terms. A bench supplies simulated raw
 * standards as SoltInput, solveTwoPortSolt turns them into terms or an error with a point number,
 * and applyTwelveTermCalibration corrects a raw sweep, which is then compared with the true
 * network. The remaining tests cover the failure messages and the use of terms off their grid, or
 * with values absent.
 */
#include "core/calibration/correction.h"
#include "tests/core/calibration/random_errors.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/printers.h"

namespace {

using enum SoltErrorCode;

// Solves, corrects a simulated measurement of the asymmetric network and returns the largest
// deviation from its truth. If the solve fails, an empty calibration stands in, which leaves the
// sweep raw, so the caller sees a large error instead of a crash.
double errorAfterCorrection(const CalibrationBench& bench, const SoltInput& input)
{
    // Filled with an old failure, which a successful solve has to reset to Ok and −1.
    SoltError error{NotFinite, "stale", 3};
    const TwelveTermCalibration cal = solveTwoPortSolt(input, &error).value_or(TwelveTermCalibration());
    EXPECT_EQ(error.code, Ok);
    EXPECT_EQ(error.point, -1);
    const Network network = networks::asymmetric();
    return largestError(applyTwelveTermCalibration(cal, bench.measure(network)), bench.truth(network));
}

TEST(Solt, RecoversANonReciprocalNetworkFromRandomErrorBoxes)
{
    // S12 differs from S21 by the factor 0.9 + 0.1j and both ends reflect, so a solver that takes
    // the thru as reciprocal or matched fails.
    const Network lossyAsymmetricThru = [](double hz) {
        const Complex line = networks::line(400e-12, 0.8)(hz).s21;
        return SweepPoint{hz, {0.1, -0.05}, line, line * Complex(0.9, 0.1), {-0.07, 0.12}};
    };
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const CalibrationBench bench{linearGrid(1e6, 6e9, 201), randomErrors(seed)};
        SoltInput input = bench.soltInput();
        input.thru = bench.measure(lossyAsymmetricThru);
        input.thruTrue = bench.truth(lossyAsymmetricThru);
        EXPECT_LT(errorAfterCorrection(bench, input), 1e-10);

        // Another kit on port 2.
        const SoltInput other = CalibrationBench{bench.freqs, bench.errors, genericSmaKit()}.soltInput();
        input.openP2 = other.openP2;
        input.shortP2 = other.shortP2;
        input.loadP2 = other.loadP2;
        // The other bench has the same errors but a different kit, and its known values are read
        // from its port 1 fields.
        input.actualOpenP2 = other.actualOpenP1;
        input.actualShortP2 = other.actualShortP1;
        input.actualLoadP2 = other.actualLoadP1;
        // Makes the solver use the known values of port 2, which must then be filled in.
        input.separateP2 = true;
        EXPECT_LT(errorAfterCorrection(bench, input), 1e-10);
    }
}

TEST(Solt, WithoutThemTheThruIsIdealAndTheIsolationZero)
{
    const auto leakFree = [](double hz) {
        AnalyserErrors errors = typicalErrors(hz);
        errors.forward.isolation = errors.reverse.isolation = 0.0;
        return errors;
    };
    // The ideal kit is needed, because without known values the thru is taken as perfect.
    const CalibrationBench bench{.errors = leakFree, .kit = idealKit()};
    SoltInput input = bench.soltInput();
    input.hasIsolation = input.hasThruTrue = false;
    // One point with a NaN: reading either list despite its cleared flag would spoil the solve.
    input.isolation = input.thruTrue = {{1.0, qQNaN(), {}, {}, {}}};
    EXPECT_LT(errorAfterCorrection(bench, input), 1e-10);
}

TEST(Solt, ExplainsWhyItFails)
{
    const QString lengths = "The standards have no points or different lengths.";
    const QString degenerate = "The standards are degenerate at point 4.";
    const QString notFinite = "A standard measurement at point 4 is not a finite number - check the connection.";
    const QString blocked = "The THROUGH has no usable transmission at point 4 - check the THROUGH connection.";
    // Faults at index 3 are reported as point 4. Where two faults meet, the cases fix which one is
    // named: with both short and thru 2 Hz off, the standards come first. A shift of 1 Hz is
    // tolerated, so there the thru is blamed. Swapped short and load solve to finite terms, which
    // are refused as implausible.
    const struct
    {
        std::function<void(SoltInput&)> fault;
        QString message;
    } cases[] = {
        {[](auto& in) { in.openP1 = {}; }, lengths},
        {[](auto& in) { in.loadP1.removeLast(), in.openP2 = {}; }, lengths},
        {[](auto& in) { in.separateP2 = true; }, lengths},
        {[](auto& in) { in.thru = {}; }, "The thru standard was not measured."},
        {[](auto& in) { in.isolation = in.thruTrue = {}; }, "The isolation standard was not measured."},
        {[](auto& in) { in.openP1[3].freq = in.openP1[2].freq; }, degenerate},
        {[](auto& in) { in.shortP2[3].freq += 2, in.thru[3].freq += 2; }, degenerate},
        {[](auto& in) { in.thruTrue[3].freq = qQNaN(); }, degenerate},
        {[](auto& in) { in.shortP2[2].freq += 1, in.thru[3].freq += 2; },
         "The THROUGH was measured on a different frequency grid (point 4) - re-measure it in the same sweep."},
        {[](auto& in) { in.openP1[3].s12 = qQNaN(); }, notFinite},
        {[](auto& in) { in.actualLoadP1[3] = qInf(); }, notFinite},
        {[](auto& in) { in.actualShortP1[3] = in.actualOpenP1[3]; }, degenerate},
        {[](auto& in) { in.openP2[3] = in.shortP2[3] = in.loadP2[3]; }, degenerate},
        {[](auto& in) { std::swap(in.shortP2[3], in.loadP2[3]); },
         "The solved error terms are implausible at point 4 - check that OPEN, SHORT and LOAD are connected to the "
         "measured port."},
        {[](auto& in) { in.thru[3].s12 = 0.0005; }, blocked},
        {[](auto& in) { in.thruTrue[3].s21 = 0.0; }, blocked},
        {[](auto& in) { in.thru[3].s21 = in.isolation[3].s21; }, degenerate},
    };
    const SoltInput good = CalibrationBench().soltInput();
    for (const auto& c : cases) {
        SoltInput input = good;
        c.fault(input);
        SoltError error;
        EXPECT_FALSE(solveTwoPortSolt(input, &error)) << "case " << &c - cases;
        auto [text, args] = soltErrorMessage(error);
        // value(0) is an empty string for messages without an argument, and the replacement then
        // finds nothing to change.
        EXPECT_EQ(text.replace("{0}", args.value(0)), c.message) << "case " << &c - cases;
    }
}

TEST(TwelveTerm, InterpolatesOffItsGrid)
{
    const CalibrationBench dense{linearGrid(10e6, 3e9, 3001)};
    // This grid lies inside the dense one, so no end value is held and the error comes from
    // interpolation.
    const CalibrationBench other{linearGrid(11e6, 2.9e9, 77)};
    const double error = errorAfterCorrection(other, dense.soltInput());
    EXPECT_LT(error, 1e-5); // a chord of 0.006 rad sags by 4e-6
    // An error this small would mean that no interpolation took place.
    EXPECT_GT(error, 1e-9);
}

TEST(TwelveTerm, MissingTermsChangeNothingAndTheEndsAreHeld)
{
    const Sweep sweep{{1e9, 0.1, 0.2, 0.3, 0.4}, {10e9, 0.1, 0.2, 0.3, 0.4}};
    TwelveTermCalibration cal;
    EXPECT_EQ(applyTwelveTermCalibration(cal, sweep), sweep);

    cal.freqs = {1e9, 10e9 + 1};
    // A grid without terms is no calibration yet: absent terms act as perfect ones.
    EXPECT_EQ(applyTwelveTermCalibration(cal, sweep), sweep);
    EXPECT_TRUE(applyTwelveTermCalibration(cal, {}).isEmpty());

    // One value for two frequencies. 10e9 + 1 still matches the sweep, so terms are taken by
    // index: the first point becomes 0.2 / 0.5 = 0.4 and the second has no term and stays 0.2.
    cal.forward.transmissionTracking = {0.5};
    EXPECT_EQ(sweepValues(applyTwelveTermCalibration(cal, sweep), SParam::S21), (QList<Complex>{0.4, 0.2}));
    // 20 Hz exceed the tolerance of 10 Hz at 10 GHz, so the terms are interpolated, and the single
    // value is held for both points.
    cal.freqs = {1e9, 10e9 + 20};
    EXPECT_EQ(sweepValues(applyTwelveTermCalibration(cal, sweep), SParam::S21), (QList<Complex>{0.4, 0.4}));
}

} // namespace
