#pragma once

#include "firmware/dfu_clock.h"
#include "firmware/libusb_transport.h"

/// How bootloaders are found, opened and waited for; by default over libusb and in real time.
/// `list` may be called from two threads at once.
struct DfuAccess
{
    std::function<QList<DfuDevice>()> list = listDfuDevices;
    std::function<std::unique_ptr<DfuTransport>(const DfuDevice&, QString* error)> open = openDfuTransport;
    DfuClock clock = DfuClock::system();
};
