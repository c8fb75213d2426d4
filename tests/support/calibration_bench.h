#pragma once

#include "core/calibration/calibration_slot.h"
#include "core/calibration/solt.h"
#include "tests/support/measurement_rig.h"

/// `points` frequencies at equal steps, in Hz.
QList<double> linearGrid(double startHz, double stopHz, int points);

/// A kit in which every field that a model reads is far from ideal.
CalKit lossyKit();

/// An analyser with known errors and a kit, for calibrating without a driver.
struct CalibrationBench
{
    QList<double> freqs = linearGrid(10e6, 3e9, 21);
    ErrorBox errors = typicalErrors;
    CalKit kit = lossyKit();

    /// The network itself on the grid.
    Sweep truth(const Network& network) const;
    /// The network seen through the errors.
    Sweep measure(const Network& network) const;

    /// The kit's standard on both ports.
    Network standard(ReflectStandard which) const;
    Network thru() const;

    /// Every standard of the kit, measured from port 1.
    CalibrationSlot slot() const;
    /// Every standard of the kit, measured from both ports.
    SoltInput soltInput() const;
};
