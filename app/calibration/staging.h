#pragma once

// Standards that are measured but not applied yet. They are kept apart from the calibration in force, so nothing that
// happens before "Done" can harm that.

#include "app/calibration/standard_index.h"
#include "core/calibration/solt.h"

#include <QMap>

/// Two-port staging: the whole sweep of each standard.
using StagedStandards = QMap<StandardIndex, Sweep>;

/// The staging cycle, which begins with the first capture and ends with apply, discard or reset.
struct Staging
{
    /// One-port staging: a copy of the applied slot in which standards are replaced one by one.
    std::optional<CalibrationSlot> draft;
    std::optional<StagedStandards> standards;

    bool underWay() const { return draft || standards; }
    bool hasTwoPortStandards() const { return standards && !standards->isEmpty(); }
};

/// Drops the measurement of a standard that is about to be measured by hand. What an electronic calibration module
/// knew of its own standards goes with it, and so does every measurement that cannot be solved without that.
void forgetStandard(CalibrationSlot& slot, StandardIndex standard);

/// Writes a capture into the slot. One on another frequency grid starts the slot afresh.
void stageStandard(CalibrationSlot& slot, StandardIndex standard, const Sweep& points);

/// The staged standards as the solver takes them, described by the models of `kit`.
SoltInput soltInput(const StagedStandards& standards, const CalKit& kit);

/// The port-1 half of a solved two-port calibration, which is stored beside its twelve terms.
CalibrationSlot twoPortSlot(const SoltInput& input, const CalKit& kit);
