#pragma once

#include "core/base/sweep_point.h"

#include <optional>

class DeviceService;

/// The connected analyser, borrowed for the sweeps of one electronic calibration. It gets its power back afterwards.
class ECalAnalyser
{
public:
    /// `twoPortPowerDbm` is given for a two-port run, which sweeps only the SabrelVNA that is connected now.
    ECalAnalyser(DeviceService& service, std::optional<double> twoPortPowerDbm);
    ~ECalAnalyser();
    Q_DISABLE_COPY_MOVE(ECalAnalyser)

    /// One linear sweep without averaging and without the device's own calibration, waited for.
    Sweep sweep(double startHz, double stopHz, int points, QString* error);

private:
    bool stillThere() const;

    DeviceService& service_;
    std::optional<double> twoPortPowerDbm_;
    double savedPowerDbm_;
    QString serial_;
};
