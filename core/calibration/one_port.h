#pragma once

#include "core/base/sweep_point.h"

#include <QList>

struct CalibrationSlot;

/// The error terms of port 1 and the response terms of the path to port 2. Each list is empty or as long as `freqs`.
struct OnePortCalibration
{
    QList<double> freqs; ///< Hz

    // Filled together, when the open or the short was measured.
    QList<Complex> directivity;        ///< e00
    QList<Complex> sourceMatch;        ///< e11
    QList<Complex> reflectionTracking; ///< e10e01

    QList<Complex> isolation; ///< e30

    // Filled together, when the thru was measured.
    QList<Complex> transmissionTracking; ///< e10e32
    QList<Complex> loadMatch;            ///< port 2 as seen through the thru; zero without the enhanced response
    QList<Complex> thruActual;           ///< the thru's own S21

    bool valid = false; ///< there are reflection or transmission terms

    bool operator==(const OnePortCalibration&) const = default;
};

/// As many terms as the slot's standards allow: all three of a port from open, short and load, a reflection response
/// from the open or the short, a transmission response from the thru. The result is empty and invalid when the slot
/// fails `validate` or its standards are degenerate (a term that is not finite, or a tracking of zero) or implausible
/// at any point (a directivity or a source match above 1 in magnitude, or a transmission tracking below 0.001).
OnePortCalibration computeOnePortCalibration(const CalibrationSlot& slot);
