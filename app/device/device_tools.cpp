/*
 * Runs the one-shot requests to the device and opens the two firmware windows. Clock and battery
 * are answered within the call, while a screenshot comes back later through the service's
 * screenshotReady signal. Results go to the status line, to a signal or to a dialog. The firmware
 * windows are made on first use and kept, so each opening brings them up to date again.
 */
#include "app/device/device_tools.h"

#include "app/device/firmware_dialog.h"
#include "app/device/screenshot_dialog.h"
#include "app/device/serial_flash_dialog.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/status_line.h"
#include "core/device/device_service.h"

#include <QDateTime>

namespace {

void bringUp(QWidget& window)
{
    // show() does nothing for a window that is already open, so raising and activating bring it
    // out from behind the others.
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

DeviceTools::DeviceTools(DeviceService& service, SweepControl& sweeps, StatusLine& status, DfuAccess dfu,
                         QWidget* window)
    : QObject(window)
    , service_(service)
    , sweeps_(sweeps)
    , status_(status)
    , dfuAccess_(std::move(dfu))
    , window_(window)
{
    connect(&service, &DeviceService::screenshotReady, this, &DeviceTools::showDeviceScreenshot);
}

// Defined here because the unique_ptr members need the full dialog types to delete them, and the
// header only declares those.
DeviceTools::~DeviceTools() = default;

void DeviceTools::requestScreenshot()
{
    if (!service_.isConnected())
        return;
    // Sent before the request, so that the "false" from showDeviceScreenshot() comes after it even
    // if the answer arrives during the call.
    emit screenshotPendingChanged(true);
    status_.show("Capturing the device screen...");
    service_.requestScreenshot();
}

void DeviceTools::showDeviceScreenshot(const Screenshot& shot, const QString& error)
{
    emit screenshotPendingChanged(false);
    // An image without a width means that the capture failed. The pending state has already been
    // ended above, so it does not stay on after a failure.
    if (shot.width <= 0) {
        status_.show(error.isEmpty() ? "Screenshot not supported" : error);
        return;
    }
    status_.clear();
    auto* dialog = new ScreenshotDialog(shot, window_);
    dialog->setModal(true);
    dialog->show();
}

void DeviceTools::setClock()
{
    if (!service_.isConnected())
        return;
    if (QString error; service_.setClock(QDateTime::currentSecsSinceEpoch(), &error))
        status_.show("Clock set");
    else
        status_.show(error.isEmpty() ? "Set clock not supported" : error);
}

void DeviceTools::readBattery()
{
    if (service_.isConnected())
        emit batteryRead(service_.batteryVoltage());
}

bool DeviceTools::dfuOffered() const
{
    return !service_.isConnected() || service_.deviceKind() == DeviceKind::Kestel;
}

void DeviceTools::openDfuWindow()
{
    if (!firmwareDialog_)
        firmwareDialog_ = std::make_unique<FirmwareDialog>(window_, dfuAccess_);
    // A window that was opened before still has its old device list.
    firmwareDialog_->refreshDevices();
    bringUp(*firmwareDialog_);
}

void DeviceTools::openFirmwareWindow()
{
    // Comes before the window is made or shown, so sweeping has been told to end before flashing
    // can be started from it.
    sweeps_.abandonSweep();
    if (!flashDialog_)
        flashDialog_ = std::make_unique<SerialFlashDialog>(service_, window_);
    // Only a connected Sabrel makes the window modal. The window is hidden just when this differs
    // from its present state, so reopening it for the same family does not make it flicker.
    if (const bool modal = service_.isConnected() && service_.isSabrel(); modal != flashDialog_->isModal()) {
        flashDialog_->hide(); // modality takes effect only when a window is shown
        flashDialog_->setModal(modal);
    }
    flashDialog_->setDevice(service_.info());
    bringUp(*flashDialog_);
}
