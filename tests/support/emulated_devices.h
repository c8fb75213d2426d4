#pragma once

#include "core/device/device_factory.h"
#include "core/device/device_service.h"
#include "core/device/vna_device.h"
#include "tests/support/pty_host.h"

/// Options under which a `DeviceService` runs the real probe and drivers against emulators: a serial one under its
/// `PtyHost::portName()`, a USB one through `access.makeUsbTransport`.
inline DeviceServiceOptions emulatedDevices(const DeviceAccess& access = {PtyHost::linkOptions(), {}})
{
    DeviceServiceOptions options;
    options.openDevice = [access](const QString& port, QString* error) { return openDevice(port, error, access); };
    options.shutdownLimitMs = 60'000;
    return options;
}
