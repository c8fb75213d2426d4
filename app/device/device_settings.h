#pragma once

#include "core/settings/settings_owner.h"

#include <QObject>

class DeviceService;

/// Power, bandwidth and the other settings that are sent to the analyser, for each family.
class DeviceSettings : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    explicit DeviceSettings(DeviceService& service, QObject* parent = nullptr);

    /// Sends the connected device those of its family, and whether to use its own calibration.
    void applyDeviceSettings(bool calDevice);

    void collectSettings(Settings& settings) const override;
    /// Sends nothing.
    void applySettings(const Settings& settings) override;

signals:
    void changed();
};
