#pragma once

#include "firmware/dfu_access.h"

#include <QObject>

#include <memory>

class DeviceService;
class FirmwareDialog;
class SerialFlashDialog;
class StatusLine;
class SweepControl;
struct Screenshot;

/// The device's one-shot services (screenshot, clock, battery) and the two firmware windows. Without a device the
/// services do nothing.
class DeviceTools : public QObject
{
    Q_OBJECT

public:
    DeviceTools(DeviceService& service, SweepControl& sweeps, StatusLine& status, DfuAccess dfu, QWidget* window);
    ~DeviceTools() override;

    void requestScreenshot();
    void setClock();
    void readBattery();

    /// Whether the DFU update is offered: with no device, or with one that is updated that way.
    bool dfuOffered() const;

    void openDfuWindow();
    /// Ends the sweeping first.
    void openFirmwareWindow();

signals:
    void screenshotPendingChanged(bool pending);
    void batteryRead(double volts);

private:
    void showDeviceScreenshot(const Screenshot& shot, const QString& error);

    DeviceService& service_;
    SweepControl& sweeps_;
    StatusLine& status_;
    const DfuAccess dfuAccess_;
    QWidget* window_;

    // Made on first use. They go with this object, while the service is still there.
    std::unique_ptr<FirmwareDialog> firmwareDialog_;
    std::unique_ptr<SerialFlashDialog> flashDialog_;
};
