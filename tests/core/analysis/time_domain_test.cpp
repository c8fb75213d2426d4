/*
 * Checks the transform from a frequency sweep to the time domain against independent calculations.
 * A directly summed Fourier series with a Bessel window gives the reference for single samples,
 * and lines of known delay and load show that steps and peaks land where they should.
 */
#include "core/analysis/time_domain.h"
#include "tests/core/analysis/circuits.h"

#include <gmock/gmock.h>

namespace {

using enum TimeDomainMode;
using enum TimeDomainWindow;

// `u` runs from -1 to 1 across the window, with the value 1 in the middle; beyond that range the
// root would be NaN.
double besselWindow(double u, double beta)
{
    return std::cyl_bessel_i(0.0, beta * std::sqrt(1 - u * u)) / std::cyl_bessel_i(0.0, beta);
}

TEST(TimeDomain, KaiserWindowFollowsTheBesselFunction)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(kaiserWindow(i, 9, 13), besselWindow(i / 4.0 - 1, 13), 1e-13);
    // A window of one point has no width to divide by and must still be 1.
    EXPECT_EQ(kaiserWindow(0, 1, 6), 1);
}

TEST(TimeDomain, AgreesWithTheFourierSumAtEvenAndPrimeLengths)
{
    constexpr double kStepHz = 1e6;
    for (const int n : {4, 16, 37}) {
        const Sweep sweep = sweepOf(kStepHz, n * kStepHz, n,
                                    [](double f) { return 0.4 * delayed(130e-9, f) - 0.3 * delayed(310e-9, f); });
        const QList<TdrSample> impulse = timeDomainTransform(sweep, {.mode = LowPassImpulse, .window = Normal});
        const QList<TdrSample> bandPass = timeDomainTransform(sweep, {.mode = BandPass, .window = Maximum});
        ASSERT_EQ(impulse.size(), 2 * n);
        ASSERT_EQ(bandPass.size(), n);

        for (int k = 0; k < 2 * n; ++k) {
            // The 2n samples are centred on time zero, which falls on k = n. With n = 4 they are
            // 125 ns apart and start at -500 ns.
            const double time = (k - n) / (2 * n * kStepHz);
            // Point m counts as harmonic m, so point 0 is the constant term and only its real part
            // enters. The others count twice, for their mirror images at negative frequencies. The
            // window has its middle at point 0 and falls towards the last point.
            double sum = sweep[0].s11.real();
            for (int m = 1; m < n; ++m)
                sum += 2 * besselWindow(m / (n - 1.0), 6) * (sweep[m].s11 / delayed(time, m * kStepHz)).real();
            EXPECT_NEAR(impulse[k].time, time, 1e-18);
            EXPECT_NEAR(impulse[k].value, sum / (2 * n), 1e-12);
        }
        for (int k = 0; k < n; ++k) {
            const double time = k / (n * kStepHz);
            Complex sum;
            // Here the window is centred on the sweep. Counting harmonics from 0 instead of the
            // start frequency only turns the phase of the sum, which the magnitude drops.
            for (int m = 0; m < n; ++m)
                sum += besselWindow(2 * m / (n - 1.0) - 1, 13) * sweep[m].s11 / delayed(time, m * kStepHz);
            EXPECT_NEAR(bandPass[k].time, time, 1e-18);
            EXPECT_NEAR(bandPass[k].value, std::abs(sum) / n, 1e-12);
        }
    }
}

TEST(TimeDomain, TheStepResponseReadsTheLoadInEveryWindow)
{
    const Sweep sweep = sweepOf(50e3, 1e9, 401, [](double f) { return reflectionOf(75) * delayed(20e-9, f); });
    for (const TimeDomainWindow window : {Minimum, Normal, Maximum}) {
        const QList<TdrSample> samples = timeDomainTransform(sweep, {.mode = LowPassStep, .window = window});
        ASSERT_EQ(samples.size(), 802);
        for (const TdrSample& sample : samples) {
            // The edge has a finite width that depends on the window, so samples within 5 ns of it
            // are left out.
            if (std::abs(sample.time - 20e-9) < 5e-9)
                continue;
            // Turns the step's reflection back into ohms: 0 reads 50 Ω before the edge, and 0.2
            // reads 50 · 1.2 / 0.8 = 75 Ω after it.
            ASSERT_NEAR(50 * (1 + sample.value) / (1 - sample.value), sample.time < 20e-9 ? 50 : 75, 0.5)
                << "window " << int(window) << " at " << sample.time;
        }
    }
}

TEST(TimeDomain, LocatesAFaultFromAnUnevenSweep)
{
    Sweep sweep;
    for (int i = 0; i <= 400; ++i) {
        // The steps grow from about 0.6 MHz to 5.7 MHz, so the peak is right only if the
        // frequencies themselves are taken into account.
        const double freq = 100e6 * std::pow(10.0, i / 400.0);
        sweep.append({freq, 0.5 * delayed(10e-9, freq), {}, {}, {}});
    }
    const QList<TdrSample> samples =
        timeDomainTransform(sweep, {.mode = BandPass, .window = Minimum, .velocityFactor = 0.66});
    // std::ranges::max below must not be given an empty range.
    ASSERT_FALSE(samples.isEmpty());
    const TdrSample peak = std::ranges::max(samples, {}, &TdrSample::value);
    // The 10 ns are there and back: 10e-9 · 0.66 · c / 2 = 0.989 m.
    EXPECT_NEAR(peak.distance, 0.989, 0.005);
    EXPECT_NEAR(peak.value, 0.5, 0.01);
}

TEST(TimeDomain, NeedsFourPointsAndASpan)
{
    const auto flat = [](double) { return 0.5; };
    EXPECT_THAT(timeDomainTransform(sweepOf(1e6, 2e6, 3, flat), {}), testing::IsEmpty());
    EXPECT_THAT(timeDomainTransform(sweepOf(1e6, 1e6, 8, flat), {}), testing::IsEmpty());
}

} // namespace
