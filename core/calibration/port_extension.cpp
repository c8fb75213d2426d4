/*
 * Moves the reference planes of a sweep by turning phases and scaling magnitudes point by point.
 * Each reflection gets its delay and then its loss back, S21 gets its delay and a constant gain,
 * and S12 stays as it is. A neutral extension skips the loop altogether. The limit check and the
 * clamping use the same three constants, so a clamped finite value passes the check.
 */
#include "core/calibration/port_extension.h"

#include "core/base/units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxDelaySeconds = 1e-3;
constexpr double kMaxLossDb = 100.0;
constexpr double kMaxReferenceHz = 1e12;

bool isWithin(double limit, auto... values)
{
    // NaN fails this comparison and so counts as out of range.
    return ((std::abs(values) <= limit) && ...);
}

bool isReferenceFrequency(double hz)
{
    return hz >= 0.0 && hz <= kMaxReferenceHz;
}

Complex advanced(Complex value, double f, double delay)
{
    // A positive delay turns the phase forward, against the lag of a line: 250 ps at 1 GHz gives
    // +90°. Reflection delays are round trip already, so nothing is doubled here.
    return delay == 0.0 ? value : value * std::polar(1.0, kTwoPi * f * delay);
}

/// A reflection passes the extension twice, so it gets the one-way loss back twice.
Complex withLossRestored(Complex reflection, double f, double dcLossDb, double lossDb, double lossFreq)
{
    // With 0.1 dB at DC and 0.5 dB at 1 GHz, a point at 4 GHz has 0.1 + 0.5·√4 = 1.1 dB one way,
    // and the reflection gets 2.2 dB back. The test for 0 avoids a division by zero.
    const double oneWayDb = dcLossDb + (lossFreq == 0.0 ? 0.0 : lossDb * std::sqrt(f / lossFreq));
    return oneWayDb == 0.0 ? reflection : reflection * fromDb(2.0 * oneWayDb);
}

} // namespace

bool PortExtension::isNeutral() const
{
    // Borrowing its own reference frequencies makes them compare equal, so the remaining fields
    // decide.
    return *this == PortExtension{.s11LossFreq = s11LossFreq, .s22LossFreq = s22LossFreq};
}

bool PortExtension::isWithinLimits() const
{
    return isWithin(kMaxDelaySeconds, s11Delay, s21Delay, s22Delay) &&
           isWithin(kMaxLossDb, s21OffsetDb, s11DcLossDb, s11LossDb, s22DcLossDb, s22LossDb) &&
           isReferenceFrequency(s11LossFreq) && isReferenceFrequency(s22LossFreq);
}

PortExtension PortExtension::clampedToLimits() const
{
    PortExtension clamped = *this;
    for (double* delay : {&clamped.s11Delay, &clamped.s21Delay, &clamped.s22Delay})
        *delay = std::clamp(*delay, -kMaxDelaySeconds, kMaxDelaySeconds);
    for (double* loss :
         {&clamped.s21OffsetDb, &clamped.s11DcLossDb, &clamped.s11LossDb, &clamped.s22DcLossDb, &clamped.s22LossDb})
        *loss = std::clamp(*loss, -kMaxLossDb, kMaxLossDb);
    for (double* hz : {&clamped.s11LossFreq, &clamped.s22LossFreq})
        *hz = std::clamp(*hz, 0.0, kMaxReferenceHz);
    return clamped;
}

const PortExtension& noPortExtension()
{
    // Static storage keeps the returned reference valid after the call.
    static constexpr PortExtension none;
    return none;
}

Sweep applyPortExtension(Sweep sweep, const PortExtension& extension)
{
    if (extension.isNeutral())
        return sweep;

    const double s21Gain = fromDb(extension.s21OffsetDb);
    for (SweepPoint& point : sweep) {
        const double f = point.freq;
        point.s11 = withLossRestored(advanced(point.s11, f, extension.s11Delay), f, extension.s11DcLossDb,
                                     extension.s11LossDb, extension.s11LossFreq);
        point.s21 = advanced(point.s21, f, extension.s21Delay) * s21Gain;
        point.s22 = withLossRestored(advanced(point.s22, f, extension.s22Delay), f, extension.s22DcLossDb,
                                     extension.s22LossDb, extension.s22LossFreq);
    }
    return sweep;
}
