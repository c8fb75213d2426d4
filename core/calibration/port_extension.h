#pragma once

#include "core/base/sweep_point.h"

/// Shifts of the reference planes, applied after the calibration. The default changes nothing.
/// A port's one-way loss is dcLossDb + lossDb·√(f / lossFreq); a `lossFreq` of 0 leaves the second term out.
struct PortExtension
{
    double s11Delay = 0.0;    ///< s, round trip
    double s21Delay = 0.0;    ///< s
    double s21OffsetDb = 0.0; ///< gain added to S21
    double s11DcLossDb = 0.0;
    double s11LossDb = 0.0;
    double s11LossFreq = 0.0; ///< Hz
    double s22Delay = 0.0;    ///< s, round trip
    double s22DcLossDb = 0.0;
    double s22LossDb = 0.0;
    double s22LossFreq = 0.0; ///< Hz

    /// True when every delay, loss and offset is zero, whatever the two reference frequencies are.
    bool isNeutral() const;
    /// True within the ranges that can be entered: delays of at most 1 ms either way, losses and the offset of at most
    /// 100 dB either way, and reference frequencies from 0 to 1 THz.
    bool isWithinLimits() const;
    /// The same with each value brought into those ranges, for values that the program works out itself: a marker's
    /// group delay or a fit may lie beyond what a box can show and a calibration document can hold.
    PortExtension clampedToLimits() const;

    bool operator==(const PortExtension&) const = default;
};

const PortExtension& noPortExtension();

/// Takes the extension's delays and losses out of S11, S21 and S22. A neutral extension returns `sweep` itself.
Sweep applyPortExtension(Sweep sweep, const PortExtension& extension);
