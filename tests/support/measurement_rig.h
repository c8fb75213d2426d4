#pragma once

#include "core/base/sweep_point.h"

#include <functional>
#include <mutex>
#include <random>

/// A two-port network: its true S-parameters at a frequency in Hz. The `freq` of the result is ignored.
using Network = std::function<SweepPoint(double hz)>;

namespace networks {

/// The same reflections at every frequency, and no transmission.
Network reflections(Complex port1, Complex port2 = {});
/// A matched line; without delay, an ideal thru.
Network line(double delaySeconds = 0.0, double gain = 1.0);
/// A mismatched, non-reciprocal network whose four parameters all differ and turn with frequency, so that swapped
/// parameters or shifted points show.
Network asymmetric();

} // namespace networks

/// The six errors of an analyser in one direction.
struct PathErrors
{
    Complex directivity;
    Complex sourceMatch;
    Complex reflectionTracking = 1.0;
    Complex loadMatch;
    Complex transmissionTracking = 1.0;
    Complex isolation;
};

/// The twelve errors of an analyser at one frequency. The default is a perfect analyser.
struct AnalyserErrors
{
    PathErrors forward;
    PathErrors reverse;
};

using ErrorBox = std::function<AnalyserErrors(double hz)>;

/// The errors of a plausible uncalibrated analyser: all twelve differ and change smoothly with frequency.
AnalyserErrors typicalErrors(double hz);
/// The same without leakage, for a calibration that measures no isolation.
AnalyserErrors leakFreeErrors(double hz);

/// What an emulated analyser measures: a known network seen through a known error box. It starts with
/// `networks::asymmetric()`, a perfect analyser and no noise. Any thread may use it.
class MeasurementRig
{
public:
    void setNetwork(Network network);
    /// An empty box is a perfect analyser.
    void setErrorBox(ErrorBox box);
    /// Adds Gaussian noise of this standard deviation to each real and imaginary part. The sequence is repeatable.
    void setNoise(double sigma);
    /// Adds the noise that this function adds to each raw reading, in the order in which they are measured.
    void setNoise(std::function<void(SweepPoint& raw)> addNoise);

    /// The network itself, which a good calibration recovers.
    SweepPoint truth(double hz) const;
    /// The analyser's raw reading.
    SweepPoint measure(double hz);

private:
    mutable std::mutex mutex_;
    Network network_ = networks::asymmetric();
    ErrorBox errorBox_;
    double noiseSigma_ = 0.0;
    std::function<void(SweepPoint& raw)> addNoise_;
    std::mt19937 random_{1};
};
