#pragma once

// Bootloaders on the real bus. Each call has a libusb context of its own, so any thread may call at any time.

#include "firmware/dfu_device.h"
#include "firmware/dfu_transport.h"

#include <QList>

#include <memory>

/// Every 0483:DF11 device with a DFU interface. Never fails: trouble only shortens the list.
QList<DfuDevice> listDfuDevices();

/// Opens the bootloader at `device.location` and claims its DFU interface; null on failure.
std::unique_ptr<DfuTransport> openDfuTransport(const DfuDevice& device, QString* error = nullptr);
