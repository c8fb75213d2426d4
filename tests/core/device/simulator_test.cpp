/*
 * Checks the simulated analyser against values worked out independently: component formulas for
 * its plain form, and a measurement rig with known error terms for its demonstration form. Plain
 * readings carry errors, so calibrated() removes them with the simulator's own standards before
 * impedance() turns the reflection into ohms. The remaining tests drive a SimulatorVna itself
 * through noise, replay, a dropped link and a screenshot.
 */
#include "core/device/simulator/sim_models.h"
#include "core/device/simulator/simulator_vna.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/measurement_rig.h"
#include "tests/support/printers.h"

#include <QScopeGuard>

#include <numbers>

using namespace std::complex_literals;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// The device under test as a calibration with the simulator's own standards finds it.
SweepPoint calibrated(SimDut model, double hz)
{
    const auto read = [hz](SimDut dut) { return plainSimReading(dut, hz); };
    const SweepPoint load = read(SimDut::Load);
    const Complex open = read(SimDut::Open).s11 - load.s11;
    const Complex shorted = read(SimDut::Short).s11 - load.s11;
    // With the LOAD's reading taken off, an open reads T / (1 - m) and a short -T / (1 + m), for
    // source match m and tracking T. Sum over difference is therefore m, and open * (1 - m) gives
    // T back.
    const Complex match = (open + shorted) / (open - shorted);
    const Complex raw = read(model).s11 - load.s11;
    const Complex s21 = (read(model).s21 - load.s21) / (read(SimDut::Thru).s21 - load.s21);
    return {hz, raw / (open * (1.0 - match) + match * raw), s21, {}, {}};
}

Complex impedance(SimDut model, double hz)
{
    const Complex gamma = calibrated(model, hz).s11;
    return 50.0 * (1.0 + gamma) / (1.0 - gamma);
}

// Compares with the noise-free reading of the Antenna, the model a new SimulatorVna measures until
// told otherwise.
double largestNoise(int averaging)
{
    SimulatorVna vna(false);
    vna.setAveraging(averaging);
    double largest = 0.0;
    for (const SweepPoint& point : vna.sweep(1e6, 1e9, 1001, nullptr))
        largest = std::max(largest, std::abs((point.s11 - plainSimReading(SimDut::Antenna, point.freq).s11).real()));
    return largest;
}

} // namespace

TEST(Simulator, ModelsBehaveAsTheirComponentsDo)
{
    EXPECT_THAT(impedance(SimDut::Antenna, 435e6), IsNear(38.0, 1e-6));
    EXPECT_THAT(impedance(SimDut::OpenPort2, 870e6), IsNear(38.0 + 798.0i, 1e-6));
    // At resonance, about 67 MHz, the reactances of coil and capacitor cancel and only the
    // resistance remains.
    EXPECT_THAT(impedance(SimDut::Rlc, 1.0 / (kTwoPi * std::sqrt(120e-9 * 47e-12))), IsNear(33.0, 1e-6));
    EXPECT_THAT(calibrated(SimDut::Crystal, 10e6).s21, IsNear(100.0 / 120.0, 1e-3));
    // Parallel resonance lies a factor sqrt(1 + C1/C0) above the series one, at about 10.032 MHz,
    // and blocks the signal.
    EXPECT_LT(std::abs(calibrated(SimDut::Crystal, 10e6 * std::sqrt(1.0 + 25.33e-15 / 4e-12)).s21), 1e-3);

    const Complex cable = std::polar(std::pow(10.0, -0.069 / 20.0), -kTwoPi * 400e6 * 3.0 / 1.98e8);
    EXPECT_THAT(calibrated(SimDut::Cable, 400e6).s21, IsNear(cable, 1e-9));
    EXPECT_THAT(calibrated(SimDut::Cable, 400e6).s11, IsNear(cable * cable, 1e-9));

    EXPECT_THAT(calibrated(SimDut::Filter, 145e6).s21, IsNear(std::polar(0.84, -kTwoPi * 145e6 * 6e-9), 1e-9));
    // The positive solution of f - f0²/f = 12 MHz for f0 = 145 MHz, about 151.12 MHz, where the
    // transmission is down by the square root of two.
    const double upperEdgeHz = 6e6 + std::hypot(145e6, 6e6);
    EXPECT_NEAR(std::abs(calibrated(SimDut::Filter, upperEdgeHz).s21), 0.84 / std::numbers::sqrt2, 1e-9);
}

TEST(Simulator, ThePlainFormNeedsCalibrating)
{
    // A delay of 1.2 ns turns the phase by -90° at this frequency, about 208 MHz, so the leakage
    // of 0.001 reads as -0.001i.
    const double quarterTurnHz = 0.25 / 1.2e-9;
    EXPECT_THAT(plainSimReading(SimDut::Load, quarterTurnHz).s21, IsNear(-0.001i, 1e-12));
    EXPECT_THAT(plainSimReading(SimDut::Open, 0.0).s11, IsNear(std::polar(0.06, 1.0) + 0.85 / 0.92, 1e-12));
    EXPECT_THAT(plainSimReading(SimDut::Thru, 0.0).s21, IsNear(0.701, 1e-12));
}

TEST(Simulator, TheDemonstrationMeasuresThroughTwelveErrorTerms)
{
    MeasurementRig rig;
    rig.setErrorBox([](double) {
        return AnalyserErrors{
            {0.02 + 0.012i, 0.035 - 0.045i, 0.92 + 0.2i, 0.03 - 0.02i, 0.975 - 0.08i, 0.0007 + 0.0004i},
            {0.016 - 0.01i, 0.04 - 0.03i, 0.9 + 0.24i, 0.028 - 0.018i, 0.968 - 0.1i, 0.0006 - 0.0005i}};
    });
    // At its lower edge the band-pass is half open.
    const double hz = 1.75e9;
    const Complex s21 = std::polar(0.476, -kTwoPi * hz * 1.55e-9);
    const Complex s11 = std::polar(0.5, kTwoPi * hz * 1.55e-9 / 3.0);
    // S21 differs from S12 and S11 from S22, so a mix-up of the directions or ports would show.
    const SweepPoint bandPass{hz, s11, s21, s21 * (0.985 - 0.04i), s11 * (0.8642228958195887 + 0.3154659828590152i)};

    const std::pair<SimDut, Network> cases[] = {
        {SimDut::Open, networks::reflections(1.0)},           {SimDut::Short, networks::reflections(-1.0)},
        {SimDut::OpenPort2, networks::reflections(0.0, 1.0)}, {SimDut::ShortPort2, networks::reflections(0.0, -1.0)},
        {SimDut::LoadPort2, networks::reflections(0.0)},      {SimDut::Thru, networks::line()},
        {SimDut::Filter, [&](double) { return bandPass; }},   {SimDut::Imported, [&](double) { return bandPass; }},
    };
    SimulatorVna vna(true);
    for (const auto& [model, network] : cases) {
        vna.setDutModel(model);
        rig.setNetwork(network);
        // A sweep of one point lies at its start, so the stop frequency of 2 GHz has no effect.
        EXPECT_LT(largestError(vna.sweep(hz, 2e9, 1, nullptr), {rig.measure(hz)}), 1e-6) << int(model);
    }
}

TEST(Simulator, AveragingLowersTheNoise)
{
    // An averaging of -3 counts as none, and four sweeps halve the noise, as its square root law
    // demands.
    EXPECT_NEAR(largestNoise(-3), 7.4e-5, 0.11e-5);
    EXPECT_NEAR(largestNoise(4), 3.7e-5, 0.06e-5);
}

TEST(Simulator, ReplaysImportedData)
{
    const Sweep file{{100.0, 1.0, 2.0, 3.0, 4.0}, {120.0, 3.0, 4.0, 5.0, 6.0}, {200.0, 1.0i, 0.0, 0.0, 0.0}};
    SimulatorVna vna(false);
    vna.setImportedData(file, true);
    EXPECT_TRUE(vna.isFullTwoPort());
    // The span nearly matches the file's ends and the point count is the same, so the file's own
    // points come back, 120 Hz included, although an even grid would have 150 Hz there.
    EXPECT_EQ(vna.sweep(99.0, 201.0, 3, nullptr), file);

    // This span is resampled: 10 and 210 Hz hold the end rows, and 110 Hz, half way from 100 to
    // 120, takes the mean, as in (1 + 3) / 2 = 2.
    const Sweep expected{{10.0, 1.0, 2.0, 3.0, 4.0}, {110.0, 2.0, 3.0, 4.0, 5.0}, {210.0, 1.0i, 0.0, 0.0, 0.0}};
    EXPECT_EQ(vna.sweep(10.0, 210.0, 3, nullptr), expected);
    EXPECT_EQ(vna.stats().records, 6);
    EXPECT_DOUBLE_EQ(vna.stats().lastSweepMs, 1.06);

    vna.setDutModel(SimDut::Cable);
    EXPECT_FALSE(vna.isFullTwoPort());
}

TEST(Simulator, DropsItsLinkWhenTheEnvironmentSaysSo)
{
    const auto restore = qScopeGuard([] { qunsetenv("QUARLYN_SIM_DROP_AFTER"); });
    SimulatorVna vna(false);
    // Text that is no number acts like 0, and -1 never drops the link, so that round ends at the
    // loop's limit of five.
    for (const auto& [value, goodSweeps] : {std::pair{"0", 0}, {"2", 2}, {"soon", 0}, {"-1", 5}}) {
        qputenv("QUARLYN_SIM_DROP_AFTER", value);
        vna.open({}, nullptr);
        QString error;
        int sweeps = 0;
        while (sweeps < 5 && !vna.sweep(1e6, 2e6, 2, &error).isEmpty())
            ++sweeps;
        EXPECT_EQ(sweeps, goodSweeps) << value;
        EXPECT_EQ(vna.isOpen(), goodSweeps == 5);
        EXPECT_EQ(error, vna.connectionLost() ? "no data from the device (cable unplugged?)" : "");
    }
}

TEST(Simulator, ShowsAFramedTestPattern)
{
    Screenshot shot;
    ASSERT_TRUE(SimulatorVna(false).screenshot(&shot, nullptr));
    ASSERT_EQ(shot.rgb.size(), 160 * 120 * 3);
    // Six bytes are two neighbouring pixels. In row 2, column 1 is still frame and column 2 is
    // not; in row 117 the frame begins again at column 158. It is thus two pixels wide.
    EXPECT_EQ(shot.rgb.sliced((2 * 160 + 1) * 3, 6), QByteArray::fromHex("000000 030478"));
    EXPECT_EQ(shot.rgb.sliced((117 * 160 + 157) * 3, 6), QByteArray::fromHex("faf878 000000"));
}
