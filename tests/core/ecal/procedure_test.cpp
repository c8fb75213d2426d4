#include "core/calibration/correction.h"
#include "core/ecal/procedure.h"
#include "core/files/calibration_document.h"
#include "tests/core/ecal/module_bench.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/log_capture.h"

#include <random>
#include <span>

namespace {

/// An analyser with known errors whose ports 1 and 2 are wired to the module's ports 3 and 1.
struct RunBench : ModuleBench
{
    explicit RunBench(bool twoPort)
        : config{"FACTORY", 3, 1, 50e6, 3050e6, 61, twoPort}
    {
        setErrors(leakFreeErrors);
        wire(0.0);
    }

    /// Wires the analyser to the module through test cables of this round trip.
    void wire(double cableSeconds)
    {
        cable = cableSeconds;
        rig.setNetwork(throughTestCables(emulator.network(config.port1, config.port2), cable));
        resting.setNetwork(throughTestCables(emulator.restingNetwork(config.port1, config.port2), cable));
    }

    void sweepOver(double startHz, double stopHz, int points)
    {
        config.startHz = startHz;
        config.stopHz = stopHz;
        config.points = points;
    }

    void setErrors(const ErrorBox& box)
    {
        rig.setErrorBox(box);
        resting.setErrorBox(box);
    }

    Sweep sweep(double startHz, double stopHz, int points, QString* problem)
    {
        if (analyserLost) {
            *problem = "The VNA disconnected during the calibration.";
            return {};
        }
        clockMs = clockMs + sweepMsPerPoint * points;
        if (driftPerSecond != 0.0)
            setErrors(driftedErrors(driftPerSecond * clockMs / 1000.0));
        ++sweeps;
        unsettled = 0.0;
        Sweep sweep;
        for (const double hz : linearGrid(startHz, stopHz, points)) {
            SweepPoint point = rig.measure(hz);
            if (watchSettling) {
                const SweepPoint rest = resting.measure(hz);
                for (const SParam param : {SParam::S11, SParam::S21, SParam::S12, SParam::S22})
                    unsettled = std::fmax(unsettled, std::abs(point.value(param) - rest.value(param)));
            }
            noise.addTo(point);
            sweep.append(point);
        }
        return sweep;
    }

    /// White Gaussian noise of this standard deviation on each real and imaginary part, or noise of another model, a
    /// sequence of its own for each seed.
    void addNoise(double sigma, unsigned seed) { addNoise(TraceNoise::Model{sigma}, seed); }
    void addNoise(const TraceNoise::Model& model, unsigned seed) { noise = TraceNoise(model, seed); }

    /// The analyser's terms after they have drifted `by`: every term moves, and each differently.
    static ErrorBox driftedErrors(double by)
    {
        return [by](double hz) {
            AnalyserErrors errors = leakFreeErrors(hz);
            for (PathErrors* path : {&errors.forward, &errors.reverse}) {
                path->directivity += by * Complex{0.6, -0.8};
                path->sourceMatch += by * Complex{-0.5, 0.5};
                path->reflectionTracking *= 1.0 + by * Complex{1.0, 0.7};
                path->loadMatch += by * Complex{0.3, 0.9};
                path->transmissionTracking *= 1.0 - by;
            }
            return errors;
        };
    }

    ecal::Result run()
    {
        const auto noteStep = [this](const ecal::StepText& step, int percent) {
            steps.append(QString("%1 %2 %3").arg(percent).arg(step.text, step.args.join(',')).trimmed());
            // A step begins once the standard before it has been taken with the latest sweep.
            if (sweeps > 0)
                takenUnsettled.append(unsettled);
            if (atPercent.contains(percent))
                atPercent[percent]();
        };
        return ecal::run(module, config, std::bind_front(&RunBench::sweep, this), noteStep);
    }

    /// How far off the calibration reads a reflection of 0.2 on port 1 and, after a two-port run, any parameter of a
    /// network, at the module's ports.
    double calibrationError(const ecal::Result& result) const
    {
        const CalibrationBench analyser{result.slot.freqs, leakFreeErrors};
        const Sweep reflection =
            applyOnePortCalibration(analyser.measure(throughTestCables(networks::reflections(0.2), cable)),
                                    computeOnePortCalibration(result.slot), {});
        double error = 0.0;
        for (const Complex s11 : sweepValues(reflection, SParam::S11))
            error = std::fmax(error, std::abs(s11 - 0.2));
        if (result.twelveTerm) {
            const Network network = networks::asymmetric();
            error = std::max(
                error, largestError(applyTwelveTermCalibration(*result.twelveTerm,
                                                               analyser.measure(throughTestCables(network, cable))),
                                    analyser.truth(network)));
        }
        return error;
    }

    ecal::Config config;
    MeasurementRig rig;
    MeasurementRig resting; ///< the same analyser, on the module's relays at rest
    double cable = 0.0;
    double driftPerSecond = 0.0;  ///< by the clock of the pauses
    double sweepMsPerPoint = 0.0; ///< how far a sweep advances the clock
    TraceNoise noise;
    int sweeps = 0;
    bool watchSettling = false;
    double unsettled = 0.0;       ///< how far the latest sweep read off the relays at rest, noise aside
    QList<double> takenUnsettled; ///< the same for the sweep taken of each standard
    bool analyserLost = false;
    QHash<int, std::function<void()>> atPercent;
    QStringList steps;
};

TEST(EcalRun, TwoPortsRecoverANonReciprocalNetwork)
{
    for (const char* missingDirection : {"P31_THROUGH", "P13_THROUGH"}) {
        RunBench bench(true);
        bench.emulator.setEcho(true);
        bench.emulator.setRelayLag(1);
        bench.emulator.removeBlock(missingDirection);
        const ecal::Result result = bench.run();
        ASSERT_TRUE(result.ok && result.twelveTerm) << qPrintable(result.error);

        const CalibrationBench analyser{result.slot.freqs, leakFreeErrors};
        const Network network = networks::asymmetric();
        EXPECT_LT(largestError(applyTwelveTermCalibration(*result.twelveTerm, analyser.measure(network)),
                               analyser.truth(network)),
                  1e-10);

        // The slot alone is a calibration of port 1 with the same terms, and knows what the THROUGH does.
        const OnePortCalibration port1 = computeOnePortCalibration(result.slot);
        ASSERT_TRUE(port1.valid);
        EXPECT_THAT(port1.sourceMatch.last(), IsNear(typicalErrors(3050e6).forward.sourceMatch, 1e-10));
        const SweepPoint rawThrough = bench.rig.measure(3050e6);
        EXPECT_EQ(result.slot.thru.last(), rawThrough.s21);
        EXPECT_EQ(result.slot.thru11.last(), rawThrough.s11);
        EXPECT_THAT(port1.thruActual.last(), IsNear(bench.rig.truth(3050e6).s21, 1e-10));
        EXPECT_TRUE(checkCalibrationStorable(result.slot, {}, result.twelveTerm));
        EXPECT_EQ(result.slot.name, "ECAL FACTORY (2-port)");
        EXPECT_EQ(result.slot.kit, idealKit());

        EXPECT_EQ(bench.steps, (QStringList{"12 Reading P{0} {1}... 3,OPEN", "24 Reading P{0} {1}... 3,SHORT",
                                            "36 Reading P{0} {1}... 3,LOAD", "48 Reading P{0} {1}... 1,OPEN",
                                            "60 Reading P{0} {1}... 1,SHORT", "72 Reading P{0} {1}... 1,LOAD",
                                            "84 Reading THROUGH...", "100 Done"}));
        // Every standard needs two sweeps that agree, and the lag costs each after the first one more.
        EXPECT_EQ(bench.waits.count(150), 1 + 6 * 2);
        EXPECT_EQ(bench.commands().first(), ":PORT 1 LOAD");
        EXPECT_EQ(bench.emulator.relays(), (QByteArrayList{"THROUGH 3", "NONE", "THROUGH 1", "NONE"}));
    }
}

TEST(EcalRun, OnePortReadsAKnownReflectionBetweenTheRowsOfItsSet)
{
    RunBench bench(false);
    bench.config.startHz = 51.3e6;
    const ecal::Result result = bench.run();
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_FALSE(result.twelveTerm);
    EXPECT_EQ(result.slot.name, "ECAL FACTORY (1-port)");
    EXPECT_EQ(bench.steps,
              (QStringList{"25 Reading {0}... OPEN", "50 Reading {0}... SHORT", "75 Reading {0}... LOAD", "100 Done"}));

    const Sweep raw = CalibrationBench{result.slot.freqs}.measure(networks::reflections(0.2));
    const Sweep corrected = applyOnePortCalibration(raw, computeOnePortCalibration(result.slot), {});
    EXPECT_THAT(sweepValues(corrected, SParam::S11), testing::Each(IsNear(0.2, 1e-5)));
}

TEST(EcalRun, TheFirstStandardIsTakenOnceItsRelayHasSettled)
{
    // Until its relay has closed, a port reads as unterminated: an open at the contact, which for the OPEN is hard to
    // tell from the standard at low frequencies.
    const struct
    {
        const char* name;
        double stopHz;
        std::function<void(RunBench&)> fault;
    } cases[] = {
        {"engages a sweep late", 500e6, [](RunBench& b) { b.emulator.engageLate(1); }},
        {"settles in 250 ms", 500e6,
         [](RunBench& b) { b.emulator.settleRelays(250, [&b] { return b.clockMs.load(); }); }},
        {"engages a sweep late, contact 15 ps before the open", 3e9,
         [](RunBench& b) { b.emulator.engageLate(1), b.emulator.placeContactsBeforeOpen(15); }},
        {"sweeps a sweep behind the relays", 3e9, [](RunBench& b) { b.emulator.lagEverySweep(); }},
        {"settles in 250 ms, contact 15 ps before the open", 3e9,
         [](RunBench& b) {
             b.emulator.settleRelays(250, [&b] { return b.clockMs.load(); });
             b.emulator.placeContactsBeforeOpen(15);
         }},
    };
    for (const auto& c : cases) {
        for (const bool twoPort : {false, true}) {
            SCOPED_TRACE(QString("%1, %2").arg(c.name, twoPort ? "two ports" : "one port").toStdString());
            RunBench bench(twoPort);
            bench.config.startHz = 10e6;
            bench.config.stopHz = c.stopHz;
            c.fault(bench);
            const LogCapture log;
            const ecal::Result result = bench.run();
            ASSERT_TRUE(result.ok) << qPrintable(result.error);
            EXPECT_LT(bench.calibrationError(result), 1e-4);
            EXPECT_EQ(log.lines(LogLevel::Warning), QStringList());
            EXPECT_EQ(bench.steps.last(), "100 Done");
        }
    }
}

TEST(EcalRun, EveryStandardIsTakenOnceItsRelayHasSettled)
{
    // A relay that breaks before it makes leaves its port unterminated on every switch, as a relay leaving NONE does:
    // the idle switch, or an open at the contact, which a LOAD after a SHORT cannot tell from a standard.
    const struct
    {
        const char* name;
        std::function<void(RunBench&)> fault;
        int sweepsPerStandard; ///< 0: not fixed by the fault alone
    } faults[] = {
        {"engages a sweep late", [](RunBench& b) { b.emulator.engageLate(1); }, 3},
        {"engages a sweep late, contact 15 ps before the open",
         [](RunBench& b) { b.emulator.engageLate(1), b.emulator.placeContactsBeforeOpen(15); }, 0},
        {"settles in 400 ms", [](RunBench& b) { b.emulator.settleRelays(400, [&b] { return b.clockMs.load(); }); }, 0},
    };
    for (const auto& fault : faults) {
        for (const double stopHz : {500e6, 3e9}) {
            for (const int points : {101, 1001}) {
                for (const bool twoPort : {false, true}) {
                    SCOPED_TRACE(QString("%1, to %2 MHz, %3 points, %4")
                                     .arg(fault.name)
                                     .arg(stopHz / 1e6)
                                     .arg(points)
                                     .arg(twoPort ? "two ports" : "one port")
                                     .toStdString());
                    RunBench bench(twoPort);
                    bench.config.startHz = 10e6;
                    bench.config.stopHz = stopHz;
                    bench.config.points = points;
                    bench.emulator.breakBeforeMake();
                    fault.fault(bench);
                    const LogCapture log;
                    const ecal::Result result = bench.run();
                    EXPECT_TRUE(result.ok) << qPrintable(result.error);
                    EXPECT_EQ(log.lines(LogLevel::Warning), QStringList());
                    if (!result.ok)
                        continue;
                    EXPECT_LT(bench.calibrationError(result), 1e-4);
                    // The unterminated sweep, then two of the standard that agree.
                    if (fault.sweepsPerStandard) {
                        EXPECT_EQ(bench.sweeps, fault.sweepsPerStandard * (twoPort ? 7 : 3));
                    }
                }
            }
        }
    }
}

/// Runs the calibration, and checks that it took every standard once the relays had settled and was neither refused
/// nor warned of. The sweep taken of a standard may still read off the relays at rest by the noise of one reading, far
/// less than what the calibration may be off: 1e-4 without noise, and with noise on each part of every reading 15
/// times that noise (noise of 2e-2 leaves about 0.1 in the corrected reflection).
void expectEveryStandardTakenSettled(RunBench& bench)
{
    const double sigma = bench.noise.largestSigma();
    bench.watchSettling = true;
    const LogCapture log;
    const ecal::Result result = bench.run();
    EXPECT_EQ(log.lines(LogLevel::Warning), QStringList());
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(bench.takenUnsettled.size(), bench.config.twoPort ? 7 : 3);
    EXPECT_THAT(bench.takenUnsettled, testing::Each(testing::Le(1e-5 + 2.0 * sigma)));
    EXPECT_LT(bench.calibrationError(result), 1e-4 + 15.0 * sigma);
}

TEST(EcalRun, EveryStandardIsTakenSettledWhateverTheCableAndThePoints)
{
    // A relay whose contact settles exponentially after it breaks and makes, seen through a test cable of 10 ns: a
    // change turns by 2π·10 ns·Δf from one point to the next, about 1.9 rad at 101 points to 3 GHz and more beyond.
    // With few points the analyser's own delays turn it as far.
    const struct
    {
        int points;
        double stopHz;
        double cableSeconds;
        double settlingMs;
    } cases[] = {
        {101, 3e9, 10e-9, 400}, {101, 3e9, 10e-9, 600}, {101, 6e9, 10e-9, 400}, {101, 6e9, 10e-9, 600},
        {201, 3e9, 10e-9, 400}, {201, 3e9, 10e-9, 600}, {201, 6e9, 10e-9, 400}, {201, 6e9, 10e-9, 600},
        {11, 3e9, 0, 400},      {21, 3e9, 0, 400},      {51, 3e9, 0, 400},      {1001, 6e9, 10e-9, 600},
        {11, 3e9, 10e-9, 400},  {11, 6e9, 10e-9, 400},
    };
    unsigned seed = 200;
    for (const auto& c : cases) {
        for (const double noise : {0.0, 1e-3, 5e-3}) {
            for (const bool twoPort : {false, true}) {
                SCOPED_TRACE(QString("%1 points to %2 MHz, cable %3 ns, settling in %4 ms, noise %5, %6")
                                 .arg(c.points)
                                 .arg(c.stopHz / 1e6)
                                 .arg(c.cableSeconds * 1e9)
                                 .arg(c.settlingMs)
                                 .arg(noise)
                                 .arg(twoPort ? "two ports" : "one port")
                                 .toStdString());
                RunBench bench(twoPort);
                bench.sweepOver(10e6, c.stopHz, c.points);
                bench.wire(c.cableSeconds);
                bench.emulator.setRows(0, 6e9, 1201); // every 5 MHz, as at first
                bench.addNoise(noise, ++seed);
                bench.emulator.breakBeforeMake();
                bench.emulator.settleRelays(
                    c.settlingMs, [&bench] { return bench.clockMs.load(); },
                    SabrelCalEmulator::Settling::Exponentially);
                expectEveryStandardTakenSettled(bench);
            }
        }
    }
}

TEST(EcalRun, ASweepDuringWhichAContactOpensIsNotTaken)
{
    // The contact opens for 30 % of the standard's second sweep, in the middle of the band: the median of the points
    // does not see it.
    unsigned seed = 300;
    for (const char* state : {"OPEN", "SHORT", "LOAD", "THROUGH 1"}) {
        for (const int points : {21, 101, 1001}) {
            for (const double noise : {0.0, 5e-3}) {
                for (const bool twoPort : {false, true}) {
                    if (!twoPort && QByteArray(state).startsWith("THROUGH"))
                        continue;
                    SCOPED_TRACE(QString("%1, %2 points, noise %3, %4")
                                     .arg(state)
                                     .arg(points)
                                     .arg(noise)
                                     .arg(twoPort ? "two ports" : "one port")
                                     .toStdString());
                    RunBench bench(twoPort);
                    bench.sweepOver(10e6, 3e9, points);
                    bench.addNoise(noise, ++seed);
                    bench.emulator.openContact(state, 2, 1e9, 1.9e9);
                    expectEveryStandardTakenSettled(bench);
                }
            }
        }
    }
}

class EcalHealthyRun : public testing::TestWithParam<int>
{
};

TEST_P(EcalHealthyRun, IsNeitherRefusedNorWarnedAndTakesFewSweeps)
{
    // Two sweeps of a standard that holds still agree, within what their noise explains. An analyser that drifts
    // moves every reading from one sweep to the next, and where noise cannot explain that, a third sweep shows that the
    // move goes on steadily.
    const int points = GetParam();
    unsigned seed = 1000 * unsigned(points);
    int sweeps = 0;
    int standards = 0;
    for (const double cableSeconds : {0.0, 10e-9}) {
        for (const double noise : {0.0, 1e-3, 5e-3, 1e-2, 2e-2}) {
            for (const double drift : {0.0, 1e-2, 3e-2}) {
                for (const bool twoPort : {false, true}) {
                    SCOPED_TRACE(QString("cable %1 ns, noise %2, drift %3/s, %4")
                                     .arg(cableSeconds * 1e9)
                                     .arg(noise)
                                     .arg(drift)
                                     .arg(twoPort ? "two ports" : "one port")
                                     .toStdString());
                    RunBench bench(twoPort);
                    bench.config.points = points;
                    bench.wire(cableSeconds);
                    bench.addNoise(noise, ++seed);
                    bench.driftPerSecond = drift;
                    const LogCapture log;
                    const ecal::Result result = bench.run();
                    EXPECT_TRUE(result.ok) << qPrintable(result.error);
                    EXPECT_EQ(log.lines(LogLevel::Warning), QStringList());
                    const int runStandards = twoPort ? 7 : 3;
                    if (drift == 0.0) {
                        EXPECT_EQ(bench.sweeps, 2 * runStandards);
                        EXPECT_EQ(bench.waits.count(150), runStandards);
                    } else {
                        EXPECT_LE(bench.sweeps, 3 * runStandards);
                    }
                    sweeps += bench.sweeps;
                    standards += runStandards;
                }
            }
        }
    }
    const double perStandard = double(sweeps) / standards;
    RecordProperty("sweepsPerStandard", QString::number(perStandard, 'f', 3).toStdString());
    EXPECT_LE(perStandard, 2.5);
}

INSTANTIATE_TEST_SUITE_P(Points, EcalHealthyRun, testing::Values(2, 3, 11, 21, 101, 1001),
                         [](const auto& points) { return "At" + std::to_string(points.param); });

/// Healthy runs under trace noise of one model, at one point count, and what they cost.
struct HealthyRuns
{
    /// Runs a calibration, and checks that it was neither refused nor warned of.
    void run(RunBench& bench, const QString& what)
    {
        SCOPED_TRACE(what.toStdString());
        const LogCapture log;
        const ecal::Result result = bench.run();
        EXPECT_TRUE(result.ok) << qPrintable(result.error);
        EXPECT_EQ(log.lines(LogLevel::Warning), QStringList());
        sweeps += bench.sweeps;
        standards += bench.config.twoPort ? 7 : 3;
    }

    double perStandard() const { return double(sweeps) / standards; }

    int sweeps = 0;
    int standards = 0;
};

QString describe(const TraceNoise::Model& noise, double drift, bool twoPort)
{
    static const QHash<TraceNoise::Colour, QString> colours{{TraceNoise::Colour::White, "white"},
                                                            {TraceNoise::Colour::Smoothed, "smoothed over %1 points"},
                                                            {TraceNoise::Colour::RandomWalk, "a random walk"}};
    return QString("noise %1, %2%3, drift %4/s, %5")
        .arg(noise.sigma)
        .arg(colours[noise.colour].contains("%1") ? colours[noise.colour].arg(noise.span) : colours[noise.colour])
        .arg(noise.growsWithReading ? ", growing with the reading" : "")
        .arg(drift)
        .arg(twoPort ? "two ports" : "one port");
}

class EcalRunUnderCorrelatedNoise : public testing::TestWithParam<int>
{
};

TEST_P(EcalRunUnderCorrelatedNoise, IsNeitherRefusedNorWarnedAndTakesAtMostThreeSweepsAStandard)
{
    // Noise correlated from point to point follows a change through two delays in part, as a moving relay's does; a
    // third sweep shows it for noise, which changes it as much as the second, and tells its colour for the standards
    // after it.
    const int points = GetParam();
    unsigned seed = 3000 + unsigned(points);
    HealthyRuns runs;
    for (const TraceNoise::Model& shape :
         {TraceNoise::Model{0, TraceNoise::Colour::Smoothed, 2}, TraceNoise::Model{0, TraceNoise::Colour::Smoothed, 5},
          TraceNoise::Model{0, TraceNoise::Colour::Smoothed, 20},
          TraceNoise::Model{0, TraceNoise::Colour::RandomWalk, points}}) {
        for (const double sigma : {1e-3, 1e-2}) {
            for (const double drift : {0.0, 3e-2}) {
                for (const bool twoPort : {false, true}) {
                    TraceNoise::Model noise = shape;
                    noise.sigma = sigma;
                    RunBench bench(twoPort);
                    bench.config.points = points;
                    bench.addNoise(noise, ++seed);
                    bench.driftPerSecond = drift;
                    runs.run(bench, describe(noise, drift, twoPort));
                }
            }
        }
    }
    RecordProperty("sweepsPerStandard", QString::number(runs.perStandard(), 'f', 3).toStdString());
    EXPECT_LE(runs.perStandard(), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Points, EcalRunUnderCorrelatedNoise, testing::Values(11, 101, 1001),
                         [](const auto& points) { return "At" + std::to_string(points.param); });

TEST(EcalRun, ARandomWalkAlongAShortSweepCostsAtMostThreeSweepsAStandard)
{
    // Two sweeps of a few points show too little of a walk's power to tell it from a relay's last step, and a third
    // sweep may still take a walk for a drift or a turn: only the colour that one standard shows lets a later one
    // agree over two sweeps.
    const struct
    {
        double startHz;
        double stopHz;
    } bands[] = {{100e3, 30e6}, {10e6, 500e6}, {50e6, 3050e6}, {1e9, 6e9}};
    unsigned seed = 7000;
    HealthyRuns runs;
    for (const int points : {11, 21, 51, 71}) {
        for (const auto& band : bands) {
            for (const double sigma : {1e-3, 1e-2}) {
                for (const double drift : {0.0, 3e-2}) {
                    for (const bool twoPort : {false, true}) {
                        const TraceNoise::Model noise{sigma, TraceNoise::Colour::RandomWalk, points};
                        RunBench bench(twoPort);
                        bench.emulator.setRows(0, 6e9, 1201);
                        bench.sweepOver(band.startHz, band.stopHz, points);
                        bench.addNoise(noise, ++seed);
                        bench.driftPerSecond = drift;
                        runs.run(bench, QString("%1 points, %2 to %3 MHz, %4")
                                            .arg(points)
                                            .arg(band.startHz / 1e6)
                                            .arg(band.stopHz / 1e6)
                                            .arg(describe(noise, drift, twoPort)));
                    }
                }
            }
        }
    }
    RecordProperty("sweepsPerStandard", QString::number(runs.perStandard(), 'f', 3).toStdString());
    EXPECT_LE(runs.perStandard(), 3.0);
}

TEST(EcalRun, NoiseThatGrowsWithTheReadingCostsFewSweepsOverManyPoints)
{
    // The noise of a reflection is ten times that of the LOAD, and along a sweep it follows the reading.
    for (const int points : {1601, 4001}) {
        unsigned seed = 4000 + unsigned(points);
        HealthyRuns runs;
        for (const double sigma : {5e-3, 2e-2}) {
            for (const double drift : {0.0, 1e-2}) {
                const TraceNoise::Model noise{sigma, TraceNoise::Colour::White, 1, true};
                RunBench bench(true);
                bench.config.points = points;
                bench.addNoise(noise, ++seed);
                bench.driftPerSecond = drift;
                runs.run(bench, QString("%1 points, %2").arg(points).arg(describe(noise, drift, true)));
            }
        }
        EXPECT_LE(runs.perStandard(), 2.5) << points << " points";
    }
}

TEST(EcalRun, ADriftAtLowFrequenciesIsTakenForADriftWhateverTheNoise)
{
    // From 100 kHz to 30 MHz every reading is nearly the same at every point, and so is a drift's move.
    unsigned seed = 5000;
    HealthyRuns runs;
    for (const int points : {101, 1001}) {
        for (const double sigma : {5e-3, 1e-2, 2e-2}) {
            for (const bool twoPort : {false, true}) {
                RunBench bench(twoPort);
                bench.sweepOver(100e3, 30e6, points);
                bench.addNoise(sigma, ++seed);
                bench.driftPerSecond = 3e-2;
                bench.sweepMsPerPoint = 0.2;
                runs.run(bench, QString("%1 points, %2").arg(points).arg(describe({sigma}, 3e-2, twoPort)));
            }
        }
    }
    EXPECT_LE(runs.perStandard(), 3.0);
}

TEST(EcalRun, ARelaySettlingUnderCorrelatedNoiseIsTakenOnlyOnceSettled)
{
    // A relay that breaks before it makes and settles exponentially, behind a test cable: its last steps are as smooth
    // along the sweep as the noise.
    unsigned seed = 6000;
    for (const int points : {101, 1001}) {
        for (const double settlingMs : {400.0, 600.0}) {
            for (const TraceNoise::Model& noise : {TraceNoise::Model{1e-3, TraceNoise::Colour::Smoothed, 5},
                                                   TraceNoise::Model{5e-3, TraceNoise::Colour::Smoothed, 20},
                                                   TraceNoise::Model{5e-3, TraceNoise::Colour::RandomWalk, points}}) {
                for (const bool twoPort : {false, true}) {
                    SCOPED_TRACE(QString("%1 points, settling in %2 ms, %3")
                                     .arg(points)
                                     .arg(settlingMs)
                                     .arg(describe(noise, 0, twoPort))
                                     .toStdString());
                    RunBench bench(twoPort);
                    bench.sweepOver(10e6, 3e9, points);
                    bench.wire(10e-9);
                    bench.emulator.setRows(0, 6e9, 1201);
                    bench.addNoise(noise, ++seed);
                    bench.emulator.breakBeforeMake();
                    bench.emulator.settleRelays(
                        settlingMs, [&bench] { return bench.clockMs.load(); },
                        SabrelCalEmulator::Settling::Exponentially);
                    expectEveryStandardTakenSettled(bench);
                }
            }
        }
    }
}

TEST(EcalRun, ANoisyReadingOfTheStandardBeforeIsNotTakenForTheNext)
{
    // Noise alone changes a sweep by more than the change threshold, and a relay some sweeps behind shows the standard
    // before for as many sweeps, which agree with each other.
    unsigned seed = 100;
    for (const int lag : {2, 3}) {
        for (const int points : {21, 101, 1001}) {
            for (const double noise : {1e-2, 2e-2}) {
                for (const bool twoPort : {false, true}) {
                    SCOPED_TRACE(QString("%1 sweeps behind, %2 points, noise %3, %4")
                                     .arg(lag)
                                     .arg(points)
                                     .arg(noise)
                                     .arg(twoPort ? "two ports" : "one port")
                                     .toStdString());
                    RunBench bench(twoPort);
                    bench.config.startHz = 10e6;
                    bench.config.stopHz = 500e6;
                    bench.config.points = points;
                    bench.addNoise(noise, ++seed);
                    bench.emulator.setRelayLag(lag);
                    const LogCapture log;
                    const ecal::Result result = bench.run();
                    ASSERT_TRUE(result.ok) << qPrintable(result.error);
                    EXPECT_EQ(log.lines(LogLevel::Warning), QStringList());
                    // Noise of 2e-2 on each part of every reading leaves about 0.1 in the corrected reflection; the
                    // standard before in its place leaves about 1.
                    EXPECT_LT(bench.calibrationError(result), 15 * noise);
                }
            }
        }
    }
}

/// A relay that breaks before it makes and settles exponentially, seen from 10 MHz to 3 GHz through a test cable under
/// trace noise.
struct SettlingRun
{
    int points;
    TraceNoise::Model noise;
    bool twoPort;
    double cableSeconds = 10e-9;
    double settlingMs = 900;
};

void expectSettlingRelaysTakenSettled(const SettlingRun& run, unsigned seed)
{
    SCOPED_TRACE(QString("%1 points, cable %2 ns, settling in %3 ms, %4, seed %5")
                     .arg(run.points)
                     .arg(run.cableSeconds * 1e9)
                     .arg(run.settlingMs)
                     .arg(describe(run.noise, 0, run.twoPort))
                     .arg(seed)
                     .toStdString());
    RunBench bench(run.twoPort);
    bench.sweepOver(10e6, 3e9, run.points);
    bench.wire(run.cableSeconds);
    bench.emulator.setRows(0, 6e9, 1201);
    bench.addNoise(run.noise, seed);
    bench.emulator.breakBeforeMake();
    bench.emulator.settleRelays(
        run.settlingMs, [&bench] { return bench.clockMs.load(); }, SabrelCalEmulator::Settling::Exponentially);
    expectEveryStandardTakenSettled(bench);
}

/// Each of `runs` so many times, with the seeds that follow `seed`.
void expectSettlingRelaysTakenSettled(std::span<const SettlingRun> runs, int times, unsigned seed)
{
    for (const SettlingRun& run : runs) {
        for (int time = 0; time < times; ++time)
            expectSettlingRelaysTakenSettled(run, ++seed);
    }
}

TEST(EcalRun, ARelayStillClosingUnderCorrelatedNoiseIsNotTakenForADrift)
{
    // A relay that settles in 900 ms moves a third as far each sweep as the sweep before, as smoothly along the sweep
    // as noise correlated over 5 or 20 points. Over three sweeps noise of 4e-3 hides that its moves shrink, but not
    // that they carry more than a drift's estimate strays by with noise alone, half a point's noise power. Taken for a
    // drift a sweep early, the first standard is still 1.1e-2 off its resting value, 2.7 times the noise.
    const SettlingRun runs[] = {
        {201, {4e-3, TraceNoise::Colour::Smoothed, 5}, false},
        {201, {4e-3, TraceNoise::Colour::Smoothed, 20}, false},
        {1001, {4e-3, TraceNoise::Colour::Smoothed, 5}, false},
        {1001, {4e-3, TraceNoise::Colour::Smoothed, 20}, false},
    };
    expectSettlingRelaysTakenSettled(runs, 2, 8000);
}

TEST(EcalRun, TheNoiseColourLearntFromOneStandardDoesNotPassTheNextStillSettling)
{
    // Noise correlated from point to point is mostly explained by a change through two delays, as three sweeps of one
    // standard show; the standards after it give that back to what their pairs of sweeps leave unexplained, but no
    // more than the noise's own power. A relay settling in 900 ms behind a test cable changes as smoothly, and given
    // back all that the colour tells, passes for noise while still up to 13 times the noise off its standard.
    const SettlingRun runs[] = {
        {101, {5e-3, TraceNoise::Colour::Smoothed, 5}, true},
        {101, {1e-2, TraceNoise::Colour::Smoothed, 20}, true},
        {201, {1e-2, TraceNoise::Colour::RandomWalk, 201}, true},
    };
    expectSettlingRelaysTakenSettled(runs, 3, 8100);
}

TEST(EcalRun, ARelayStillSettlingAlongAShortSweepIsNotTakenForCorrelatedNoise)
{
    // Along 11 points a pair of sweeps reads the noise from 9 values, and a relay's last step hides in a few points:
    // the noise with what its colour gives back bounds their change only as tightly as along 201 points. Within the
    // wider bounds that 9 values need, a relay settling in 900 ms passes for noise while still up to 5 times the noise
    // off its standard.
    const SettlingRun runs[] = {
        {11, {1e-2, TraceNoise::Colour::RandomWalk, 11}, false, 0},
        {11, {1e-2, TraceNoise::Colour::RandomWalk, 11}, false},
        {11, {5e-3, TraceNoise::Colour::Smoothed, 20}, true},
    };
    expectSettlingRelaysTakenSettled(runs, 3, 8200);
}

TEST(EcalRun, AStandardBeforeSeenUnderCorrelatedNoiseIsNotTakenForTheNext)
{
    // A relay some sweeps behind shows the standard before for as many sweeps, which agree with each other. Noise
    // correlated from point to point changes a sweep by far more than its roughness tells, so the standard before
    // counts as changed only past what noise changes between the two sweeps of this one. Taken for the next, a
    // standard before leaves the solved terms implausible, or a THROUGH that is only noise.
    const TraceNoise::Model noises[] = {{1e-2, TraceNoise::Colour::Smoothed, 5},
                                        {1e-2, TraceNoise::Colour::Smoothed, 20},
                                        {1e-2, TraceNoise::Colour::RandomWalk, 0}};
    unsigned seed = 8300;
    for (const int lag : {2, 3}) {
        for (const int points : {21, 101, 1001}) {
            for (TraceNoise::Model noise : noises) {
                if (noise.colour == TraceNoise::Colour::RandomWalk)
                    noise.span = points;
                SCOPED_TRACE(QString("%1 sweeps behind, %2 points, %3")
                                 .arg(lag)
                                 .arg(points)
                                 .arg(describe(noise, 0, true))
                                 .toStdString());
                RunBench bench(true);
                bench.sweepOver(10e6, 500e6, points);
                bench.addNoise(noise, ++seed);
                bench.emulator.setRelayLag(lag);
                expectEveryStandardTakenSettled(bench);
            }
        }
    }
}

TEST(EcalRun, ReadingsTooWeakToConfirmStillCalibrateIfTheyAreSound)
{
    RunBench bench(false);
    bench.setErrors([](double) { return AnalyserErrors{{0.05, 0.1, 0.005, {}, 1.0, {}}, {}}; });
    const LogCapture log;
    EXPECT_TRUE(bench.run().ok);
    EXPECT_EQ(log.lines(LogLevel::Warning),
              QStringList(2, "SabrelCAL relay switch not confirmed; continuing with latest reading"));
}

TEST(EcalRun, ASetWithoutAThroughFallsBackOnTheIdealOne)
{
    RunBench bench(true);
    bench.emulator.removeBlock("P31_THROUGH");
    bench.emulator.removeBlock("P13_THROUGH");
    const LogCapture log;
    const ecal::Result result = bench.run();
    EXPECT_TRUE(result.ok && result.twelveTerm);
    EXPECT_TRUE(result.slot.stdThru.isEmpty());
    EXPECT_EQ(log.lines(LogLevel::Warning),
              QStringList{"SabrelCAL THROUGH coefficients unavailable; using an ideal THROUGH"});
}

struct BadRun
{
    const char* name;
    bool twoPort;
    std::function<void(RunBench&)> fault;
    const char* error; ///< a regular expression
};

constexpr auto kDegenerate = "The standards are degenerate at point 1\\.";
constexpr auto kImplausible = "The solved error terms are implausible at point [0-9]+ - check that OPEN, .*";

void pullCable(RunBench& bench)
{
    bench.rig.setNetwork(networks::reflections(0.97, 0.97));
    bench.rig.setNoise(1e-3);
}

void stallThrough(RunBench& bench)
{
    bench.emulator.removeBlock("P13_THROUGH");
    bench.emulator.script(":COEFF:GET? FACTORY P31_THROUGH", QByteArrayList(2, "1 0 0 1 0 1 0 0 0\r\n"));
    bench.atPercent[84] = [&bench] { bench.module.timing.blockLineMs = RunBench::kImpatientMs; };
}

const BadRun kBadRuns[] = {
    {"RelayStuckOnOpen", false, [](RunBench& b) { b.emulator.jamRelay(3, "OPEN"); }, kDegenerate},
    {"RelayStuckOnShort", false, [](RunBench& b) { b.emulator.jamRelay(3, "SHORT"), b.rig.setNoise(1e-4); },
     kImplausible},
    {"RelayStuckOnPort2", true, [](RunBench& b) { b.emulator.jamRelay(1, "LOAD"); }, kDegenerate},
    {"RelayStuckBeforeThrough", true, [](RunBench& b) { b.emulator.jamRelay(3, "LOAD"), b.rig.setNoise(1e-5); },
     "The THROUGH has no usable transmission at point 1 - .*"},
    {"RelayReportsWrongState", false,
     [](RunBench& b) {
         b.emulator.script(":PORT? 3", {"LOAD\r\n", "LOAD\r\n"});
     },
     "SabrelCAL port 3 OPEN: SabrelCAL port 3 reports \"LOAD\" after setting OPEN\\."},
    {"ThroughRefused", true, [](RunBench& b) { b.emulator.script(":PORT 3 THROUGH 1", {"ERROR\r\n"}); },
     "SabrelCAL port 3 THROUGH: SabrelCAL returned ERROR for \":PORT 3 THROUGH 1\"\\."},
    {"CableOff", false, pullCable, kImplausible},
    {"CableOffTwoPort", true, pullCable, kImplausible},
    {"OneReadingNotFinite", false,
     [](RunBench& b) {
         b.rig.setErrorBox([](double hz) { return AnalyserErrors{{hz == 100e6 ? qQNaN() : 0, {}, 1, {}, 1, {}}, {}}; });
     },
     "The standards are degenerate at point 2\\."},
    {"BlockMissing", false, [](RunBench& b) { b.emulator.removeBlock("P3_LOAD"); },
     "SabrelCAL coefficients for P3_LOAD: SabrelCAL returned ERROR for \"P3_LOAD\"\\."},
    {"ThroughTimesOut", true, stallThrough,
     "SabrelCAL coefficients for P31_THROUGH: Timeout waiting for the device prompt\\."},
    {"EndlessBlock", false, [](RunBench& b) { b.emulator.makeEndless("P3_SHORT", "1 0 0"); },
     "SabrelCAL coefficients for P3_SHORT: Invalid SabrelCAL coefficient row 200001 for P3_SHORT\\."},
    {"AnalyserLost", true, [](RunBench& b) { b.atPercent[48] = [&b] { b.analyserLost = true; }; },
     "Sweep error: The VNA disconnected during the calibration\\."},
    {"ModuleUnplugged", false, [](RunBench& b) { b.atPercent[50] = [&b] { b.host.unplug(); }; },
     "SabrelCAL port 3 SHORT: Timeout waiting for the device prompt\\."},
};

class EcalBadRun : public testing::TestWithParam<BadRun>
{
};

TEST_P(EcalBadRun, FailsWithItsMessage)
{
    RunBench bench(GetParam().twoPort);
    GetParam().fault(bench);
    const LogCapture log;
    const ecal::Result result = bench.run();

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.twelveTerm);
    EXPECT_FALSE(bench.steps.contains("100 Done"));
    EXPECT_THAT(result.error.toStdString(), testing::MatchesRegex(GetParam().error));
    EXPECT_TRUE(log.lines(LogLevel::Warning).endsWith(result.error));
    EXPECT_EQ(QString(result.solverMessage).replace("{0}", result.solverArgs.value(0)),
              result.error.contains("at point") ? result.error : QString());
}

INSTANTIATE_TEST_SUITE_P(Faults, EcalBadRun, testing::ValuesIn(kBadRuns),
                         [](const auto& run) { return run.param.name; });

TEST(EcalRun, RefusesBadSettingsBeforeTouchingTheModule)
{
    const QString ports = "SabrelCAL ports must be two distinct ports in 1..4.";
    const QString span = "The calibration sweep needs a finite, non-zero span.";
    const std::pair<ecal::Config, QString> cases[] = {
        {{"  "}, "No SabrelCAL coefficient set selected."},
        {{"USER", 5}, "SabrelCAL port 1 must be in 1..4."},
        {{"USER", 2, 2, 1, 2, 2, true}, ports},
        {{"USER", 2, 0, 1, 2, 2, true}, ports},
        {{"USER", 1, 2, 5, 5}, span},
        {{"USER", 1, 2, -1, 5}, span},
        {{"USER", 1, 2, 1, qInf()}, span},
        {{"USER", 1, 2, 1, 2, 1}, "The calibration needs at least two frequency points."},
        {{"USER", 2, 2, 0, 1, 2, false}, "No sweep source was supplied for the calibration."},
    };
    RunBench bench(false);
    for (const auto& [config, message] : cases)
        EXPECT_EQ(ecal::run(bench.module, config, {}).error, message);
    ecal::disconnect(bench.module);
    EXPECT_EQ(bench.run().error, "SabrelCAL is not connected.");
    EXPECT_TRUE(bench.commands().isEmpty());
}

} // namespace
