#include "core/base/units.h"
#include "core/ecal/settled_capture.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"
#include "tests/support/sabrel_cal_emulator.h"

#include <random>

#include <gtest/gtest.h>

namespace {

Sweep reading(Complex s22, const QList<double>& freqs = {10, 20, 30})
{
    Sweep sweep;
    for (const double f : freqs)
        sweep.append({f, {}, {}, {}, s22});
    return sweep;
}

/// A capture whose analyser returns the queued sweeps, and fails once there are no more.
struct CaptureBench
{
    Sweep next(QString* problem)
    {
        if (!sweeps.isEmpty())
            return sweeps.takeFirst();
        *problem = "gone";
        return reading(9);
    }

    QList<Sweep> sweeps;
    QList<int> waits;
    QString error;
    ecal::SettledCapture capture{[this](double, double, int, QString* problem) { return next(problem); }, 10, 30, 3,
                                 [this](int ms) { waits.append(ms); }};
};

/// Sweeps queued after the standard before, and what the capture makes of them.
struct CaptureCase
{
    QList<Sweep> sweeps;
    Sweep delivered;
    qsizetype pauses; ///< waits between cycles
    bool confirmed = true;
};

/// A relay that never comes to rest: as many sweeps as the cycle limit allows, between two readings.
QList<Sweep> alternating(const Sweep& first, const Sweep& second)
{
    QList<Sweep> sweeps;
    for (int cycle = 0; cycle < 6; ++cycle)
        sweeps << first << second;
    return sweeps;
}

/// After `waitsBefore`, the capture waited once between cycles for each pause, warned only when it could not confirm
/// the standard, and kept the grid.
void expectCaptured(const CaptureBench& bench, const LogCapture& log, const CaptureCase& c, QList<int> waitsBefore)
{
    EXPECT_EQ(bench.waits, waitsBefore + QList<int>(c.pauses, 150));
    EXPECT_EQ(
        log.lines(LogLevel::Warning).contains("SabrelCAL relay switch not confirmed; continuing with latest reading"),
        !c.confirmed);
    EXPECT_EQ(bench.capture.grid(), (QList<double>{10, 20, 30}));
}

TEST(SettledCapture, SweepsUntilTheReadingHasChangedAndHoldsStill)
{
    const Sweep open = reading(1);
    const Sweep drifted = reading(1.019);
    const Sweep unterminated = reading({0.6, -0.3});
    const Sweep shortStd = reading(-1);
    const Sweep shortNearly = reading(-0.981, {10, 21, 30});
    const QList<Sweep> restless = alternating(unterminated, shortStd);
    const CaptureCase cases[] = {
        {{shortStd, shortStd}, shortStd, 1},
        {{shortNearly, shortStd}, shortStd, 1},
        {{open, drifted, shortStd, shortNearly}, shortNearly, 3},
        {{unterminated, shortStd, shortStd}, shortStd, 2}, // a relay that breaks before it makes
        {{unterminated, reading({-0.5, -0.2}), reading({-0.9, -0.05}), shortStd, shortStd}, shortStd, 4}, // and settles
        {{{}, {}, open, {}, {}, shortNearly, shortStd}, shortStd, 2},
        {QList<Sweep>(11, open) << drifted, drifted, 11, false},
        {restless, shortStd, 11, false},
        {{open, drifted}, drifted, 2, false}, // the analyser is lost
        {{unterminated, shortStd}, shortStd, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const LogCapture log;
        CaptureBench bench;
        bench.sweeps = QList<Sweep>{open, open} + c.sweeps;
        EXPECT_EQ(bench.capture.captureSweep(), open);
        EXPECT_EQ(bench.capture.captureSweep(&bench.error), c.delivered);
        EXPECT_EQ(bench.error, "");
        expectCaptured(bench, log, c, {180, 150, 180});
    }
}

TEST(SettledCapture, TheFirstStandardIsTakenOnceTwoSweepsAgree)
{
    const Sweep unterminated = reading({0.6, -0.3});
    const Sweep open = reading(1);
    const Sweep halfway = reading({0.8, -0.15});
    const Sweep drifted = reading(1.019);
    const QList<Sweep> restless = alternating(unterminated, open);
    const CaptureCase cases[] = {
        {{open, open}, open, 1},
        {{open, drifted}, drifted, 1},
        {{unterminated, open, open}, open, 2},
        {{unterminated, halfway, open, drifted}, drifted, 3},
        {{unterminated, {}, {}, {}}, unterminated, 1, false}, // the analyser is lost
        {restless, open, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const LogCapture log;
        CaptureBench bench;
        bench.sweeps = c.sweeps;
        EXPECT_EQ(bench.capture.captureSweep(&bench.error), c.delivered);
        expectCaptured(bench, log, c, {180});
    }
}

/// Sweeps of one reading that turns with frequency, as a standard seen through an analyser does.
struct NoisySweeps
{
    /// The reading of a relay that has closed this far, from the unterminated port (0) to the standard (1), seen
    /// through a test cable of `cableSeconds` round trip.
    Sweep sweep(double closed, double sigma, bool everyParameter = true)
    {
        std::normal_distribution<double> noise(0.0, sigma);
        const auto noisy = [&](Complex value) {
            return sigma > 0.0 ? value + Complex{noise(random), noise(random)} : value;
        };
        Sweep sweep;
        for (const double hz : std::as_const(freqs)) {
            const Complex unterminated = std::polar(0.6, -kTwoPi * hz * 0.6e-9);
            const Complex standard = std::polar(0.9, -kTwoPi * hz * 1.2e-9);
            const Complex s11 =
                (unterminated + closed * (standard - unterminated)) * std::polar(1.0, -kTwoPi * hz * cableSeconds);
            sweep.append(everyParameter ? SweepPoint{hz, noisy(s11), noisy(0.05), noisy(0.05), noisy(0.3)}
                                        : SweepPoint{hz, noisy(s11), {}, {}, {}});
        }
        return sweep;
    }

    QList<double> freqs;
    double cableSeconds = 0.0;
    std::mt19937 random{1};
};

QString describe(const NoisySweeps& sweeps, double sigma)
{
    return QString("%1 points to %2 MHz, cable %3 ns, noise %4")
        .arg(sweeps.freqs.size())
        .arg(sweeps.freqs.last() / 1e6)
        .arg(sweeps.cableSeconds * 1e9)
        .arg(sigma);
}

TEST(SettledCapture, TwoSweepsAgreeWithinWhatTheirNoiseExplainsButNotWhileARelayMoves)
{
    // Noise alone: the change often exceeds the threshold of 0.02 (at 2e-2 on every parameter, by 2.7 times).
    for (const int points : {2, 3, 11, 101, 1001}) {
        for (const double sigma : {5e-3, 1e-2, 2e-2}) {
            for (const bool everyParameter : {true, false}) {
                if (!everyParameter && points < 11)
                    continue; // a median of so few values strays too far
                SCOPED_TRACE(QString("%1 points, noise %2 on %3")
                                 .arg(points)
                                 .arg(sigma)
                                 .arg(everyParameter ? "every parameter" : "S11")
                                 .toStdString());
                NoisySweeps sweeps{linearGrid(10e6, 3e9, points)};
                const int pairs = points > 200 ? 40 : 400;
                int disagreements = 0;
                for (int pair = 0; pair < pairs; ++pair)
                    disagreements += !ecal::sweepsAgree(sweeps.sweep(1, sigma, everyParameter),
                                                        sweeps.sweep(1, sigma, everyParameter));
                // A disagreement costs one more sweep, never a warning, which takes eleven in a row.
                EXPECT_LE(disagreements, pairs / 100);
            }
        }
    }

    // A relay settling steadily in 400 ms, swept 180, 330 and 480 ms after the switch: closed 0.45, 0.825 and 1. And
    // one settling exponentially, 1 % and then 0.1 % short of its standard: a change within the threshold. Through a
    // cable of 10 ns, a change turns by up to 1.9 rad from point to point at 101 points to 3 GHz, and by as much at 11
    // points without one.
    const struct
    {
        double from;
        double to;
        double sigma;
        int fewestPoints; ///< below which noise hides the change
    } moves[] = {
        {0.825, 1, 0, 11},        {0.825, 1, 1e-3, 11}, {0.825, 1, 5e-3, 11},     {0.825, 1, 1e-2, 101},
        {0.45, 0.825, 2e-2, 101}, {0.99, 0.999, 0, 11}, {0.99, 0.999, 1e-3, 101},
    };
    for (const int points : {11, 101, 1001}) {
        for (const double stopHz : {500e6, 3e9, 6e9}) {
            for (const double cableSeconds : {0.0, 10e-9}) {
                for (const auto& move : moves) {
                    if (points < move.fewestPoints)
                        continue;
                    NoisySweeps sweeps{linearGrid(10e6, stopHz, points), cableSeconds};
                    SCOPED_TRACE(QString("%1, closed %2 then %3")
                                     .arg(describe(sweeps, move.sigma))
                                     .arg(move.from)
                                     .arg(move.to)
                                     .toStdString());
                    for (int pair = 0; pair < 5; ++pair)
                        EXPECT_FALSE(
                            ecal::sweepsAgree(sweeps.sweep(move.from, move.sigma), sweeps.sweep(move.to, move.sigma)));
                }
            }
        }
    }
}

TEST(SettledCapture, ASweepWithPartOfItsPointsFarOffDisagrees)
{
    // A contact that opens while the analyser sweeps 30 % of the points, which the median over the points passes by.
    // (With fewer points, so short a part of the sweep has too few points for its shape to tell it from noise.)
    for (const int points : {21, 101, 1001}) {
        for (const double sigma : {0.0, 5e-3, 2e-2}) {
            NoisySweeps sweeps{linearGrid(10e6, 3e9, points)};
            SCOPED_TRACE(describe(sweeps, sigma).toStdString());
            const qsizetype from = points * 35 / 100;
            const qsizetype count = (points * 30 + 99) / 100;
            const Sweep settled = sweeps.sweep(1, sigma);
            Sweep interrupted = sweeps.sweep(1, sigma);
            const Sweep open = sweeps.sweep(0, sigma);
            std::copy(open.begin() + from, open.begin() + from + count, interrupted.begin() + from);
            EXPECT_FALSE(ecal::sweepsAgree(settled, interrupted));
            EXPECT_FALSE(ecal::sweepsAgree(interrupted, sweeps.sweep(1, sigma)));
            EXPECT_FALSE(ecal::sweepsMoveSteadily(settled, interrupted, sweeps.sweep(1, sigma)));
        }
    }
}

TEST(SettledCapture, AReadingThatMovesOnAsBeforeDriftsButOneThatSlowsDownSettles)
{
    // Every 150 ms, a drift of 3e-2/s moves the reading by about 5e-3, smoothly and the same way each time.
    const auto drifted = [](Sweep sweep, double by) {
        for (SweepPoint& point : sweep) {
            const Complex move = by * std::polar(1.0, -kTwoPi * point.freq * 2e-9);
            point.s11 += move;
            point.s22 -= 0.5 * move;
        }
        return sweep;
    };
    // With only 11 points, noise of 1e-3 passes for a move as large as the drift's.
    const std::pair<int, double> cases[] = {{11, 0}, {21, 0}, {21, 1e-3}, {101, 0}, {101, 1e-3}, {1001, 1e-3}};
    for (const auto& [points, sigma] : cases) {
        NoisySweeps sweeps{linearGrid(10e6, 3e9, points), 10e-9};
        SCOPED_TRACE(describe(sweeps, sigma).toStdString());
        const auto steps = [&](std::array<double, 3> closed, std::array<double, 3> drift) {
            return ecal::sweepsMoveSteadily(drifted(sweeps.sweep(closed[0], sigma), drift[0]),
                                            drifted(sweeps.sweep(closed[1], sigma), drift[1]),
                                            drifted(sweeps.sweep(closed[2], sigma), drift[2]));
        };
        EXPECT_TRUE(steps({1, 1, 1}, {0, 5e-3, 1e-2}));
        EXPECT_TRUE(steps({1, 1, 1}, {0, -5e-3, -1e-2}));
        // Too fast for a drift, back and forth, and a relay whose move shrinks by a factor of 10 each sweep.
        EXPECT_FALSE(steps({1, 1, 1}, {0, 3e-2, 6e-2}));
        EXPECT_FALSE(steps({1, 1, 1}, {0, 1e-2, 0}));
        EXPECT_FALSE(steps({0.9, 0.99, 0.999}, {0, 0, 0}));
        EXPECT_FALSE(steps({0.9, 0.99, 0.999}, {0, 5e-3, 1e-2}));
    }
}

TEST(SettledCapture, TwoLongSweepsAgreeOnlyWithNoMoreThanTwoPointsPastTheirNoise)
{
    // Ten points of 1001 moved by six times the noise of a reading (√2·σ), as a contact that opens for a moment leaves
    // them: the change as a whole is still within what noise gives it.
    constexpr double kSigma = 1e-3;
    NoisySweeps sweeps{linearGrid(10e6, 3e9, 1001)};
    std::mt19937 random{7};
    int agreements = 0;
    for (int pair = 0; pair < 100; ++pair) {
        const Sweep first = sweeps.sweep(1, kSigma);
        Sweep second = sweeps.sweep(1, kSigma);
        for (int moved = 0; moved < 10; ++moved) {
            const auto point = std::uniform_int_distribution<qsizetype>(0, second.size() - 1)(random);
            second[point].s11 += std::polar(6.0 * std::sqrt(2.0) * kSigma, kTwoPi * moved / 10.0);
        }
        agreements += ecal::sweepsAgree(first, second);
    }
    EXPECT_LE(agreements, 1);
}

TEST(SettledCapture, NoiseOfAnyColourPassesForNoiseOverThreeSweeps)
{
    // Noise correlated from point to point partly follows a change through two delays, as a relay's last steps do. Over
    // three sweeps it changes the third as much as the second, as a steady drift moves it as far again, while a relay's
    // move shrinks. Once three sweeps have shown how far the noise is correlated, two sweeps tell it from a change too,
    // at least while it is correlated over a few points only.
    struct Case
    {
        TraceNoise::Model noise;
        bool pairsTell;
    };
    const Case cases[] = {
        {{1e-3, TraceNoise::Colour::Smoothed, 2}, true},
        {{5e-3, TraceNoise::Colour::Smoothed, 5}, true},
        {{5e-3, TraceNoise::Colour::Smoothed, 20}, false},
        {{5e-3, TraceNoise::Colour::RandomWalk, 0}, false},
    };
    unsigned seed = 10;
    for (const int points : {101, 1001}) {
        for (const Case& c : cases) {
            NoisySweeps sweeps{linearGrid(10e6, 3e9, points), 10e-9};
            TraceNoise::Model model = c.noise;
            if (model.colour == TraceNoise::Colour::RandomWalk)
                model.span = points;
            SCOPED_TRACE(QString("%1, noise %2 correlated over %3 points")
                             .arg(describe(sweeps, 0))
                             .arg(model.sigma)
                             .arg(model.span)
                             .toStdString());
            TraceNoise noise(model, ++seed);
            const auto noisy = [&](double closed, double drift) {
                Sweep sweep = sweeps.sweep(closed, 0);
                for (SweepPoint& point : sweep)
                    point.s11 += drift * std::polar(1.0, -kTwoPi * point.freq * 2e-9);
                noise.addTo(sweep);
                return sweep;
            };
            constexpr int kTimes = 40;
            int steady = 0;
            int agreements = 0;
            for (int time = 0; time < kTimes; ++time) {
                // A still standard, and one that drifts by 5e-3 a sweep.
                const double drift = time % 2 == 0 ? 0.0 : 5e-3;
                const Sweep first = noisy(1, 0);
                const Sweep second = noisy(1, drift);
                const Sweep third = noisy(1, 2 * drift);
                steady += ecal::sweepsMoveSteadily(first, second, third);
                // A relay whose move shrinks by a factor of 5 each sweep, still 1.6 % short of its standard.
                EXPECT_FALSE(ecal::sweepsMoveSteadily(noisy(0.6, 0), noisy(0.92, 0), noisy(0.984, 0)));
                if (c.pairsTell) {
                    const ecal::NoiseColour colour = ecal::noiseColourOf(first, second, third);
                    agreements += ecal::sweepsAgree(noisy(1, 0), noisy(1, 0), colour);
                    EXPECT_FALSE(ecal::sweepsAgree(noisy(0.9, 0), noisy(0.99, 0), colour));
                }
            }
            EXPECT_GE(steady, kTimes - 2);
            if (c.pairsTell) {
                EXPECT_GE(agreements, kTimes * 3 / 4);
            }
        }
    }
}

TEST(SettledCapture, ThreeBadSweepsEndIt)
{
    const QString offGrid = "Sweep error: sweep frequency grid differs from the requested calibration grid";
    const struct
    {
        Sweep sweep;
        QString error;
        bool afterAGoodOne = false;
    } cases[] = {
        {reading(0, {10, 20}), "Sweep error: sweep returned 2 of 3 points"},
        {reading(0, {-1, 20, 30}), offGrid},
        {reading(0, {10, 10, 30}), offGrid},
        {reading(0, {10, 20, qInf()}), offGrid},
        {reading(0, {10, 21.5, 30}), offGrid, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        CaptureBench bench;
        if (c.afterAGoodOne) {
            bench.sweeps = {reading(1), reading(1)};
            ASSERT_TRUE(bench.capture.captureSweep());
        }
        bench.sweeps = QList<Sweep>(4, c.sweep);
        EXPECT_FALSE(bench.capture.captureSweep(&bench.error));
        EXPECT_EQ(bench.error, c.error);
        EXPECT_EQ(bench.sweeps.size(), 1);
    }
}

TEST(SettledCapture, ChangeIsTheUpperMedianOfEachPointsLargestDifference)
{
    const Sweep zero(4);
    const Sweep other{{0, 0.1, 0, 0, 0}, {0, 0.25, {0, -0.3}, 0, qQNaN()}, {0, 0, 0, 0.2, 0}, {0, 0, 0, 0, 0.4}};
    EXPECT_EQ(ecal::sweepChange(zero, other), 0.3);
    EXPECT_EQ(ecal::sweepChange(zero, zero), 0.0);
    EXPECT_EQ(ecal::sweepChange(zero, Sweep(3)), qInf());
    EXPECT_EQ(ecal::sweepChange({}, {}), qInf());
}

} // namespace
