#pragma once

// Emulated devices that Qt's port enumeration and libusb find as if they were attached, in this process and in its
// children. The executable must run under umockdev-wrapper, which `quarlyn_add_test(... UMOCKDEV)` arranges. Create
// the first device, or call testbedRoot(), before anything touches libusb.

#include "tests/support/testbed/usb_gadget.h"

#include <QProcessEnvironment>

#include <memory>

class UsbfsNode;

/// The folder that stands in for /sys and /dev. The first call creates it; it lasts as long as the process, because
/// libusb keeps listening for hot-plug events in the one that it saw first.
QString testbedRoot();

/// The environment in which a child process sees the same devices.
QProcessEnvironment testbedEnvironment();

/// A USB device on the emulated bus, plugged in from construction to destruction. The gadget must outlive it.
class PluggedUsbDevice
{
public:
    explicit PluggedUsbDevice(UsbGadget& gadget);
    ~PluggedUsbDevice();
    Q_DISABLE_COPY_MOVE(PluggedUsbDevice)

    /// The device returns to the same socket with a new address.
    void plug();
    /// Transfers under way fail, and the gadget gets no further call.
    void unplug();

private:
    UsbGadget& gadget_;
    int socket_;
    QString sysPath_;
    QString nodePath_;
    std::shared_ptr<UsbfsNode> node_;
};

/// A USB serial port whose other end is a pseudo-terminal, plugged in from construction to destruction.
class PluggedSerialPort
{
public:
    struct Identity
    {
        quint16 vendorId = 0;
        quint16 productId = 0;
        QString product = {};
        QString serialNumber = {};
    };

    PluggedSerialPort(Identity identity, const QString& terminalPath);
    ~PluggedSerialPort();
    Q_DISABLE_COPY_MOVE(PluggedSerialPort)

    /// "ttyACM" and a number that no other test uses, since Qt's lock files lie outside the testbed.
    QString portName() const { return portName_; }

    /// The port returns under the same name.
    void plug(const QString& terminalPath);
    /// Takes the port off the list. Close the pseudo-terminal as well, to cut off a program that has it open.
    void unplug();

private:
    Identity identity_;
    QString portName_;
    QString parentPath_;
    QString sysPath_;
};
