/*
 * Simulates the sweeps that a calibration needs, with and without the analyser's errors. A network
 * here is a function from a frequency to a sweep point: standard() and thru() make such functions
 * from the kit, and truth() and measure() run them on a fresh rig over the bench's grid.
 * soltInput() gathers the results, and slot() picks the port 1 values out of that same input.
 */
#include "tests/support/calibration_bench.h"

namespace {

Sweep sweepOf(const Network& network, const ErrorBox& errors, const QList<double>& freqs)
{
    MeasurementRig rig;
    rig.setNetwork(network);
    rig.setErrorBox(errors);
    Sweep sweep;
    for (const double hz : freqs)
        sweep.append(rig.measure(hz));
    return sweep;
}

} // namespace

// Needs at least two points, as the span is divided by points - 1. Each value is computed from the
// start, so rounding errors do not add up: 21 points from 10 MHz to 3 GHz lie 149.5 MHz apart.
QList<double> linearGrid(double startHz, double stopHz, int points)
{
    QList<double> freqs;
    for (int i = 0; i < points; ++i)
        freqs.append(startHz + (stopHz - startHz) * i / (points - 1));
    return freqs;
}

CalKit lossyKit()
{
    return {.name = "Lossy",
            .open = {.c0 = 49.4, .c1 = -310.1, .c2 = 23.2, .c3 = -0.16, .delayPs = 29.2, .loss = 2.2},
            .shortStd = {.l0 = 2.08, .l1 = -108.5, .l2 = 2.17, .l3 = -0.01, .delayPs = 31.8, .loss = 2.4},
            .load = {.r = 50.7, .lPh = 120.0, .cParallel = 0.05, .cFirst = false, .delayPs = 5.0, .loss = 1.1},
            .thru = {.delayPs = 84.0, .loss = 2.5}};
}

Sweep CalibrationBench::truth(const Network& network) const
{
    return sweepOf(network, {}, freqs);
}

Sweep CalibrationBench::measure(const Network& network) const
{
    return sweepOf(network, errors, freqs);
}

Network CalibrationBench::standard(ReflectStandard which) const
{
    // The kit is copied into the function, so the network stays valid after the bench has gone or
    // its kit has changed.
    return [kit = kit, which](double hz) {
        const Complex gamma = standardGamma(kit, which, hz);
        return SweepPoint{hz, gamma, {}, {}, gamma};
    };
}

Network CalibrationBench::thru() const
{
    return [kit = kit](double hz) {
        const Complex transmission = thruTransmission(kit, hz);
        return SweepPoint{hz, {}, transmission, transmission, {}};
    };
}

CalibrationSlot CalibrationBench::slot() const
{
    const SoltInput input = soltInput();
    CalibrationSlot slot;
    slot.name = "Bench";
    slot.freqs = freqs;
    slot.kit = kit;
    slot.open = sweepValues(input.openP1, SParam::S11);
    slot.shortStd = sweepValues(input.shortP1, SParam::S11);
    slot.load = sweepValues(input.loadP1, SParam::S11);
    // The isolation sweep is the load sweep, read as S21: with a load on both ports, only leakage
    // gets across.
    slot.isolation = sweepValues(input.isolation, SParam::S21);
    slot.thru = sweepValues(input.thru, SParam::S21);
    slot.thru11 = sweepValues(input.thru, SParam::S11);
    return slot;
}

SoltInput CalibrationBench::soltInput() const
{
    SoltInput input;
    // The standard sits on both ports at once, so one sweep serves for both.
    input.openP1 = input.openP2 = measure(standard(ReflectStandard::Open));
    input.shortP1 = input.shortP2 = measure(standard(ReflectStandard::Short));
    input.loadP1 = input.loadP2 = input.isolation = measure(standard(ReflectStandard::Load));
    input.thru = measure(thru());
    input.actualOpenP1 = sweepValues(truth(standard(ReflectStandard::Open)), SParam::S11);
    input.actualShortP1 = sweepValues(truth(standard(ReflectStandard::Short)), SParam::S11);
    input.actualLoadP1 = sweepValues(truth(standard(ReflectStandard::Load)), SParam::S11);
    input.thruTrue = truth(thru());
    input.hasIsolation = input.hasThruTrue = true;
    return input;
}
