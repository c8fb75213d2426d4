#pragma once

// What the panel and the badge say about the calibration, as functions of a plain record.

#include "app/calibration/staging.h"

/// The switches of the Calibrate panel.
struct CalibrationSwitches
{
    bool apply = true;
    bool enhanced = false;
    bool device = false; ///< the device's own calibration is used instead of ours

    bool operator==(const CalibrationSwitches&) const = default;
};

struct CalibrationSummary
{
    CalibrationSlot slot;    ///< with the standards staged so far on a one-port device
    StagedStandards staged;  ///< the standards staged so far on a two-port device
    QList<double> termFreqs; ///< the grid of the one-port terms; empty without any
    bool available = false;  ///< there are error terms
    bool twelveTerm = false; ///< they are a twelve-term set
    bool staging = false;    ///< standards have been staged or dropped since the last apply
    CalibrationSwitches switches;
};

enum class BadgeState { DeviceCal, CalOff, OutOfRange, Interpolated, Calibrated, Incomplete, NotCalibrated };

/// How well `sweep` is calibrated.
BadgeState badgeState(const CalibrationSummary& summary, const Sweep& sweep);

/// Whether the standard's button carries a check mark.
bool isMarked(const CalibrationSummary& summary, StandardIndex standard);

/// Whether "Reset" has anything to drop.
bool canReset(const CalibrationSummary& summary);

/// "CAL: SOL ✓ · staged" and the like, in the current language.
QString calStatusText(const CalibrationSummary& summary);
