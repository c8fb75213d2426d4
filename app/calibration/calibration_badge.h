#pragma once

#include <QPushButton>

class CalibrationState;
class SweepControl;

/// The header's word on whether, and how well, the sweep on screen is calibrated. It follows the calibration, the
/// sweeps and the language by itself.
class CalibrationBadge : public QPushButton
{
    Q_OBJECT

public:
    CalibrationBadge(const CalibrationState& calibration, const SweepControl& sweeps, QWidget* parent = nullptr);

    /// Call it after a change of theme.
    void updateCalibrationBadge();

private:
    const CalibrationState& calibration_;
    const SweepControl& sweeps_;
};
