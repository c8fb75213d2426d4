#pragma once

// Time-domain reflectometry: the response of S11 against time and distance.

#include "core/base/sweep_point.h"

enum class TimeDomainMode { LowPassImpulse = 0, LowPassStep = 1, BandPass = 2 };

/// Rectangular, Kaiser with β = 6, and Kaiser with β = 13.
enum class TimeDomainWindow { Minimum = 0, Normal = 1, Maximum = 2 };

enum class TimeDomainXAxis { Time = 0, Distance = 1 };
enum class TimeDomainYAxis { Linear = 0, Db = 1, Impedance = 2 };

/// The time-domain view of a chart. The transform reads `mode`, `window` and `velocityFactor`.
struct TimeDomainParams
{
    bool enabled = false;
    TimeDomainMode mode = TimeDomainMode::LowPassImpulse;
    TimeDomainWindow window = TimeDomainWindow::Normal;
    TimeDomainXAxis xAxis = TimeDomainXAxis::Distance;
    TimeDomainYAxis yAxis = TimeDomainYAxis::Linear;
    double maxDistance = 0.0; ///< metres shown; 0 is all
    double velocityFactor = 0.66;

    bool operator==(const TimeDomainParams&) const = default;
};

struct TdrSample
{
    double time = 0.0;     ///< s, there and back
    double distance = 0.0; ///< m, one way
    double value = 0.0;    ///< the impulse response, the step response or the band-pass magnitude
};

/// The weight of sample `i` in a Kaiser window of `n` samples.
double kaiserWindow(int i, int n, double beta);

/// For n points: 2n samples centred on t = 0 in the low-pass modes, which take the first point for DC, and n samples
/// from t = 0 in band-pass. Empty for fewer than 4 points and in zero span.
QList<TdrSample> timeDomainTransform(const Sweep& points, const TimeDomainParams& params);
