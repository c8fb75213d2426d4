/*
 * Works out what an imperfect analyser reads when a known network is connected to it. measure()
 * gets the network's response from truth(), looks up the errors at that frequency, runs drive()
 * once for each direction and adds the noise last. One mutex guards the settings and the random
 * generator. The error box and the noise function run while it is held, so neither may call back
 * into the rig.
 */
#include "tests/support/measurement_rig.h"

#include <numbers>

namespace {

Complex delayed(double magnitude, double hz, double seconds, double phase = 0.0)
{
    // The phase falls as frequency rises: 1 ns at 250 MHz is a quarter turn back, so magnitude 1
    // gives -i.
    return std::polar(magnitude, phase - 2.0 * std::numbers::pi * hz * seconds);
}

struct Reading
{
    Complex reflection;
    Complex transmission;
};

/// Drives port 1 of the network while its port 2 sees the load match.
Reading drive(const PathErrors& errors, Complex s11, Complex s21, Complex s12, Complex s22)
{
    // The wave that bounces between port 2 and the load. With a perfect load this is 1 and the
    // input reflection is plain s11; an ideal thru into a load match of 0.1 makes the input 0.1.
    const Complex farLoop = 1.0 - s22 * errors.loadMatch;
    const Complex input = s11 + s21 * s12 * errors.loadMatch / farLoop;
    const Complex nearLoop = 1.0 - errors.sourceMatch * input;
    return {errors.directivity + errors.reflectionTracking * input / nearLoop,
            errors.isolation + errors.transmissionTracking * s21 / (nearLoop * farLoop)};
}

} // namespace

Network networks::reflections(Complex port1, Complex port2)
{
    return [=](double hz) { return SweepPoint{hz, port1, {}, {}, port2}; };
}

Network networks::line(double delaySeconds, double gain)
{
    return [=](double hz) {
        const Complex through = delayed(gain, hz, delaySeconds);
        return SweepPoint{hz, {}, through, through, {}};
    };
}

Network networks::asymmetric()
{
    return [](double hz) {
        return SweepPoint{hz, delayed(0.4, hz, 1.1e-9, 0.3), delayed(0.7, hz, 2.3e-9, -0.5),
                          delayed(0.2, hz, 1.7e-9, 1.2), delayed(0.3, hz, 0.6e-9, 2.0)};
    };
}

AnalyserErrors typicalErrors(double hz)
{
    return {.forward = {delayed(0.05, hz, 0.21e-9, 0.4), delayed(0.11, hz, 0.33e-9, -1.0), delayed(0.91, hz, 0.80e-9),
                        delayed(0.07, hz, 0.27e-9, 2.1), delayed(0.84, hz, 0.95e-9, 0.2), delayed(1e-4, hz, 0.1e-9)},
            .reverse = {delayed(0.04, hz, 0.17e-9, -0.7), delayed(0.09, hz, 0.41e-9, 1.4), delayed(0.88, hz, 0.72e-9),
                        delayed(0.06, hz, 0.36e-9, -2.3), delayed(0.81, hz, 0.90e-9, -0.1), delayed(2e-4, hz, 0.2e-9)}};
}

AnalyserErrors leakFreeErrors(double hz)
{
    AnalyserErrors errors = typicalErrors(hz);
    errors.forward.isolation = errors.reverse.isolation = 0.0;
    return errors;
}

void MeasurementRig::setNetwork(Network network)
{
    const std::lock_guard guard(mutex_);
    network_ = std::move(network);
}

void MeasurementRig::setErrorBox(ErrorBox box)
{
    const std::lock_guard guard(mutex_);
    errorBox_ = std::move(box);
}

void MeasurementRig::setNoise(double sigma)
{
    const std::lock_guard guard(mutex_);
    noiseSigma_ = sigma;
}

void MeasurementRig::setNoise(std::function<void(SweepPoint& raw)> addNoise)
{
    const std::lock_guard guard(mutex_);
    addNoise_ = std::move(addNoise);
}

SweepPoint MeasurementRig::truth(double hz) const
{
    // The network runs outside the lock: it may ask an emulator, which in turn may be about to replace it.
    std::unique_lock guard(mutex_);
    const Network network = network_;
    guard.unlock();

    SweepPoint point = network(hz);
    point.freq = hz;
    return point;
}

SweepPoint MeasurementRig::measure(double hz)
{
    // truth() locks the mutex itself and the mutex is not recursive, so this call has to come
    // before the guard.
    const SweepPoint actual = truth(hz);

    const std::lock_guard guard(mutex_);
    const AnalyserErrors errors = errorBox_ ? errorBox_(hz) : AnalyserErrors{};
    const Reading forward = drive(errors.forward, actual.s11, actual.s21, actual.s12, actual.s22);
    // Seen from port 2 the network is mirrored: s22 takes the place of s11, and s12 that of s21.
    const Reading reverse = drive(errors.reverse, actual.s22, actual.s12, actual.s21, actual.s11);
    SweepPoint raw{hz, forward.reflection, forward.transmission, reverse.transmission, reverse.reflection};

    if (noiseSigma_ > 0.0) {
        std::normal_distribution<double> noise(0.0, noiseSigma_);
        // The fixed order of the draws keeps the noise repeatable for the same series of calls.
        for (Complex* value : {&raw.s11, &raw.s21, &raw.s12, &raw.s22})
            *value += Complex{noise(random_), noise(random_)};
    }
    if (addNoise_)
        addNoise_(raw);
    return raw;
}
