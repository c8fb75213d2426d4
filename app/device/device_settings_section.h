/*
 * Declares the panel section that links the controls for device settings with DeviceSettings,
 * reading the state of the device from a const DeviceService.
 */
#pragma once

#include "app/ui/panel_section.h"

class DeviceService;
class DeviceSettings;

/// The device's settings in the Device panel: the rows that the connected family understands.
class DeviceSettingsSection : public PanelSection
{
    Q_OBJECT

public:
    // Both references are kept, so `service` and `settings` must outlive the section.
    DeviceSettingsSection(const DeviceService& service, DeviceSettings& settings, QWidget* parent = nullptr);

    // Has to be called again whenever the connection or the device changes; the section does not
    // watch the service itself.
    void followDevice();

private:
    QComboBox* addCombo(const QString& name, const QString& label, const QList<ComboItem>& items,
                        void (DeviceSettings::*set)(int));
    void showSettings();
    void showBandwidths(QComboBox* combo) const;
    void showSabrelPower();

    const DeviceService& service_;
    DeviceSettings& settings_;

    QComboBox* ifAverageCombo_;
    QComboBox* kestelIfbwCombo_;
    QComboBox* powerCombo_;
    QComboBox* powerLowCombo_;
    QComboBox* powerHighCombo_;
    QComboBox* channelsCombo_;
    QDoubleSpinBox* powerDbmSpin_;
    QComboBox* ifbwCombo_;
};
