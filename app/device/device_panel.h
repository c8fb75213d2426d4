#pragma once

#include "app/ui/panel_window.h"

class Connection;
class DeviceService;
class DeviceSettings;
class DeviceTools;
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
};
