#pragma once

#include "app/ui/panel_window.h"
#include "core/device/device_records.h"

class Connection;
class DeviceService;
class DeviceSettings;
class DeviceSettingsSection;
class DeviceTools;
class QCheckBox;
class SimulatorControl;
class StatusLine;

/// The Device panel: port, simulator, status, device information, tools, device settings and diagnostics.
class DevicePanel : public PanelWindow
{
    Q_OBJECT

public:
    DevicePanel(const DeviceService& service, Connection& connection, SimulatorControl& simulator,
                DeviceSettings& settings, DeviceTools& tools, const StatusLine& status, QWidget* window);

    /// Rewrites the device information and shows the controls that the connected device has a use for.
    void followDevice();

    /// Ticks "Show log" without reporting it.
    void setShowLog(bool on);

signals:
    void showLogToggled(bool on);

private:
    void addPortControls();
    void addSimulatorControls();
    void addFirmwareButtons();
    void addInformation(const StatusLine& status);
    void addTools();
    void addDiagnostics();

    void showConnection();
    void showSimulator();
    void updateDeviceInfo();

    const DeviceService& service_;
    Connection& connection_;
    SimulatorControl& simulator_;
    DeviceTools& tools_;

    QComboBox* portCombo_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QWidget* simulatorGroup_ = nullptr;
    QComboBox* simDutCombo_ = nullptr;
    QLabel* deviceHint_ = nullptr;
    QPushButton* dfuButton_ = nullptr;
    QPushButton* sabrelFirmwareButton_ = nullptr;
    QLabel* deviceInfoLabel_ = nullptr;
    QLabel* deviceStatsLabel_ = nullptr;
    LinkStats shownStats_; ///< those of the last device, once it has gone
    QWidget* toolsGroup_ = nullptr;
    DeviceSettingsSection* settingsSection_ = nullptr;
    QCheckBox* showLogCheck_ = nullptr;
};
