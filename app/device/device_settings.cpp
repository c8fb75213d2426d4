/*
 * Keeps the user's wishes for the power, bandwidth, channels and averaging of the analyser
 * families and passes them to the device service. A setter stores its value first and sends it
 * only when the service is ready, so a wish made without a device stays here until
 * applyDeviceSettings() sends it. Loading a record replaces the stored values and emits changed(),
 * on which the panel section redraws its controls.
 */
#include "app/device/device_settings.h"

#include "core/device/device_service.h"

#include <algorithm>
#include <tuple>

namespace {

/// The fields of a record that are a device's.
auto deviceFields(auto& settings)
{
    // std::tie gives a tuple of references, so assigning one such tuple to another copies the
    // fields themselves. collectSettings() and applySettings() both go through this list, so a
    // field added here is saved and loaded alike.
    return std::tie(settings.kestelPower, settings.kestelIfBandwidthHz, settings.morvaPowerLf, settings.morvaPowerHf,
                    settings.morvaChannels, settings.morvaIfAverage, settings.sabrelPowerDbm,
                    settings.sabrelIfBandwidthHz);
}

} // namespace

DeviceSettings::DeviceSettings(DeviceService& service, QObject* parent)
    : QObject(parent)
    , service_(service)
{
}

void DeviceSettings::setKestelPower(int level)
{
    values_.kestelPower = level;
    if (service_.isReady())
        service_.setKestelPower(level);
}

void DeviceSettings::setKestelIfBandwidth(int hz)
{
    values_.kestelIfBandwidthHz = hz;
    if (service_.isReady())
        service_.setIfBandwidth(hz);
}

void DeviceSettings::setMorvaPowerLf(int level)
{
    values_.morvaPowerLf = level;
    sendMorvaPower();
}

void DeviceSettings::setMorvaPowerHf(int level)
{
    values_.morvaPowerHf = level;
    sendMorvaPower();
}

void DeviceSettings::sendMorvaPower()
{
    // The service takes both levels in one call, so changing one band also sends the stored level
    // of the other.
    if (service_.isReady())
        service_.setMorvaPower(values_.morvaPowerLf, values_.morvaPowerHf);
}

void DeviceSettings::setMorvaChannels(int channels)
{
    values_.morvaChannels = channels;
    if (service_.isReady())
        service_.setMorvaChannels(channels);
}

void DeviceSettings::setMorvaIfAverage(int count)
{
    values_.morvaIfAverage = count;
    if (service_.isReady())
        service_.setAveraging(count);
}

void DeviceSettings::setSabrelPower(double dBm)
{
    values_.sabrelPowerDbm = dBm;
    const VnaInfo info = service_.info();
    // The wish is kept as given and only the sent value is limited: with limits of −20 and 0 dBm,
    // a wish of 5 is stored as 5 and sent as 0.
    if (service_.isReady())
        service_.setSabrelPower(std::min(std::max(dBm, info.minPowerDbm), info.maxPowerDbm));
}

void DeviceSettings::setSabrelIfBandwidth(int hz)
{
    values_.sabrelIfBandwidthHz = hz;
    if (service_.isReady())
        service_.setIfBandwidth(hz);
}

void DeviceSettings::applyDeviceSettings(bool calDevice)
{
    if (!service_.isReady())
        return;
    switch (service_.deviceKind()) {
    case DeviceKind::Sabrel:
        // Goes through the setter so that the stored wish is limited to the range of the device
        // that is now connected.
        setSabrelPower(values_.sabrelPowerDbm);
        service_.setIfBandwidth(values_.sabrelIfBandwidthHz);
        // Returns before the calibration switch at the end, so `calDevice` plays no part for this
        // family.
        return;
    case DeviceKind::Morva:
        sendMorvaPower();
        service_.setMorvaChannels(values_.morvaChannels);
        service_.setAveraging(values_.morvaIfAverage);
        break;
    case DeviceKind::Kestel:
        service_.setKestelPower(values_.kestelPower);
        // A bandwidth that this device does not list is not sent, and the stored wish stays for a
        // device that has it.
        if (service_.ifBandwidths().contains(values_.kestelIfBandwidthHz))
            service_.setIfBandwidth(values_.kestelIfBandwidthHz);
        break;
    case DeviceKind::Simulator:
    case DeviceKind::None:
        break;
    }
    service_.setUseDeviceCalibration(calDevice);
}

void DeviceSettings::collectSettings(Settings& settings) const
{
    // Writes through the references, so the fields of the record that belong to other owners are
    // left alone.
    deviceFields(settings) = deviceFields(values_);
}

void DeviceSettings::applySettings(const Settings& settings)
{
    const int ifAverage = values_.morvaIfAverage;
    deviceFields(values_) = deviceFields(settings);
    // An averaging count that is not among the choices is dropped for the one in use: a record
    // with 5 leaves a current 16 in place. The combo box has items only for those choices.
    if (std::ranges::count(kIfAverageChoices, values_.morvaIfAverage) == 0)
        values_.morvaIfAverage = ifAverage;
    emit changed();
}
