#pragma once

#include "app/calibration/ecal_access.h"

#include <QObject>

class CalibrationState;
class DeviceService;
class StatusLine;
class Stimulus;
class SweepControl;

/// Runs the electronic calibration's dialog over the present stimulus and applies its result.
class ElectronicCalibration : public QObject
{
    Q_OBJECT

public:
    using Access = ECalAccess;

    ElectronicCalibration(DeviceService& service, const Stimulus& stimulus, SweepControl& sweeps,
                          CalibrationState& calibration, StatusLine& status, Access access, QWidget* window);

    /// Looks for a SabrelCAL module among the serial ports.
    bool modulePresent() const;

    /// Returns when the dialog has closed. Continuous sweeping pauses meanwhile.
    void openEcal();

private:
    bool readyToCalibrate();

    DeviceService& service_;
    const Stimulus& stimulus_;
    SweepControl& sweeps_;
    CalibrationState& calibration_;
    StatusLine& status_;
    Access access_;
    QWidget* window_;
};
