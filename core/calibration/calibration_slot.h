#pragma once

#include "core/base/sweep_point.h"
#include "core/calibration/cal_kit.h"

#include <QList>
#include <QString>

/// One calibration as measured, stored and recalled. It holds no error terms: `computeOnePortCalibration` derives them.
/// An empty list means that the standard was not measured.
struct CalibrationSlot
{
    QString name;
    QList<double> freqs; ///< Hz
    CalKit kit;
    bool enhanced = false; ///< the enhanced response of S21 is wanted

    QList<Complex> open;      ///< S11
    QList<Complex> shortStd;  ///< S11
    QList<Complex> load;      ///< S11
    QList<Complex> isolation; ///< S21 with both ports terminated
    QList<Complex> thru;      ///< S21
    QList<Complex> thru11;    ///< S11 with the thru connected

    // What the standards of an electronic calibration module really do. Where present, they replace the kit's models.
    QList<Complex> stdOpen;
    QList<Complex> stdShort;
    QList<Complex> stdLoad;
    QList<Complex> stdThru; ///< S21

    /// True when the grid is finite, positive and rising, every list is empty or as long as the grid, and the module's
    /// three reflections come together or not at all. Success clears `error`.
    bool validate(QString* error = nullptr) const;

    bool operator==(const CalibrationSlot&) const = default;
};

/// How far a frequency may lie from the calibration frequency `f` and still count as the same point, in Hz.
double gridToleranceHz(double f);

/// True when the terms of a calibration on `calFreqs` have to be interpolated for `sweep`. False if either is empty.
bool frequencyGridDiffers(const Sweep& sweep, const QList<double>& calFreqs);

/// True when a point of `sweep` lies beyond either end of `calFreqs`. False if either is empty.
bool sweepOutsideCalRange(const Sweep& sweep, const QList<double>& calFreqs);
