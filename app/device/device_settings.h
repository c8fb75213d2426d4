#pragma once

#include "core/settings/settings.h"
#include "core/settings/settings_owner.h"

#include <QObject>

class DeviceService;

inline constexpr std::array kIfAverageChoices{1, 2, 4, 8, 16, 32, 64, 80};

/// Power, bandwidth and the other settings that are sent to the analyser, for each family. They are the user's wishes:
/// a device that cannot meet one does not change it.
class DeviceSettings : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    explicit DeviceSettings(DeviceService& service, QObject* parent = nullptr);

    /// Only the device's fields of the record have a meaning.
    const Settings& values() const { return values_; }

    // Each of these is sent at once, and so waits for a running sweep. A bootloader and a device that is being flashed
    // are sent nothing.
    void setKestelPower(int level);
    void setKestelIfBandwidth(int hz);
    void setMorvaPowerLf(int level);
    void setMorvaPowerHf(int level);
    void setMorvaChannels(int channels);
    void setMorvaIfAverage(int count);
    void setSabrelPower(double dBm);
    void setSabrelIfBandwidth(int hz);

    /// Sends the connected device those of its family, and whether to use its own calibration.
    void applyDeviceSettings(bool calDevice);

    void collectSettings(Settings& settings) const override;
    /// Sends nothing.
    void applySettings(const Settings& settings) override;

signals:
    /// A settings record has been applied.
    void changed();

private:
    void sendMorvaPower();

    DeviceService& service_;
    Settings values_;
};
