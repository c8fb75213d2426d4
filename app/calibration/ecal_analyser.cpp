/*
 * Lends the connected analyser to one calibration run. The constructor notes power and serial
 * number, each sweep first checks that the device is still there, and the destructor restores the
 * noted power. Without a given power the power is left alone and the serial number is not
 * compared.
 */
#include "app/calibration/ecal_analyser.h"

#include "app/ui/translate.h"
#include "core/base/error_text.h"
#include "core/device/device_service.h"

ECalAnalyser::ECalAnalyser(DeviceService& service, std::optional<double> twoPortPowerDbm)
    : service_(service)
    , twoPortPowerDbm_(twoPortPowerDbm)
    , savedPowerDbm_(service.sabrelPowerDbm())
    , serial_(service.serialNumber())
{
}

ECalAnalyser::~ECalAnalyser()
{
    // An analyser connected in place of the first one must not receive the first one's power.
    if (twoPortPowerDbm_ && stillThere())
        service_.setSabrelPower(savedPowerDbm_);
}

Sweep ECalAnalyser::sweep(double startHz, double stopHz, int points, QString* error)
{
    if (!stillThere()) {
        fail(error, translate("The VNA disconnected during the calibration."));
        return {};
    }
    // Before every sweep, because a reconnection between two of them brings the panel's power back.
    if (twoPortPowerDbm_)
        service_.setSabrelPower(*twoPortPowerDbm_);
    return service_.sweep({.start = startHz, .stop = stopHz, .points = points, .bypassDeviceCalibration = true}, error);
}

bool ECalAnalyser::stillThere() const
{
    return service_.isConnected() && (!twoPortPowerDbm_ || service_.serialNumber() == serial_);
}
