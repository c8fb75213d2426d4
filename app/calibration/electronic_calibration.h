#pragma once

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
    /// How modules are found and reached. The default is the real system.
    struct Access
    {
    };

    ElectronicCalibration(DeviceService& service, const Stimulus& stimulus, SweepControl& sweeps,
                          CalibrationState& calibration, StatusLine& status, Access access, QWidget* window);

    /// Looks for a SabrelCAL module among the serial ports.
    bool modulePresent() const;

    void openEcal();
};
