#pragma once

#include "core/device/link_options.h"

#include <memory>

class SabrelTransport;
class VnaDevice;

/// How the factory reaches devices. The defaults are the real system.
struct DeviceAccess
{
    LinkOptions link;
    /// Makes the transport for a SabrelVNA. Empty: libusb.
    std::function<std::unique_ptr<SabrelTransport>()> makeUsbTransport;
};

/// Opens the analyser behind a port text, or returns null and says why.
///
/// "usb:" followed by a serial number names one SabrelVNA, and "SabrelVNA" any. Everything else is a serial port,
/// which is probed for a MorvaVNA and then for a KestelVNA, whatever its USB identity.
std::unique_ptr<VnaDevice> openDevice(const QString& port, QString* error = nullptr, const DeviceAccess& access = {});

/// The port text of the SabrelVNA with this serial number.
QString usbPortText(const QString& serialNumber);
