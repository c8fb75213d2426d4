/*
 * Emulates hot-plugging of USB devices and serial ports with umockdev, on one testbed shared by
 * the whole process. Plugging first creates the node or link under the testbed's root and then
 * announces the device, and unplugging takes both away again. USB requests reach the gadget
 * through a UsbfsNode, which the ioctl handler of the device node calls.
 */
#include "tests/support/testbed/testbed.h"

#include "tests/support/testbed/usbfs_node.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <umockdev.h>

namespace {

// Addresses run from 2 to 121, which stays below USB's limit of 127.
constexpr int kAddressesPerBus = 120;

UMockdevTestbed* testbed()
{
    static const std::unique_ptr<UMockdevTestbed, void (*)(gpointer)> instance(
        [] {
            // The preload library redirects file access into the testbed and has to be loaded when
            // the process starts, so it cannot be added from here.
            if (!qgetenv("LD_PRELOAD").contains("libumockdev-preload"))
                qFatal("This test needs emulated devices: run it through ctest or under umockdev-wrapper.");
            return umockdev_testbed_new();
        }(),
        g_object_unref);
    return instance.get();
}

// `error` is a reference because callers fill it in the same argument list. The order of
// evaluation is unspecified, so a pointer passed by value could be copied while still null, and
// the message would be lost.
void require(bool succeeded, GError* const& error)
{
    if (!succeeded)
        qFatal("The device testbed failed: %s", error ? error->message : "no reason given");
}

/// Adds a device from its description in umockdev's record format, announces it and returns its sysfs path.
QString addDevice(const QString& path, const QStringList& lines)
{
    // One record describes one device: the P line names its path below /sys, and the other lines
    // give its properties and attributes.
    const QString record = "P: " + path + '\n' + lines.join('\n') + '\n';
    GError* error = nullptr;
    require(umockdev_testbed_add_from_string(testbed(), qUtf8Printable(record), &error), error);
    return "/sys" + path;
}

void removeDevice(const QString& sysPath)
{
    // The event names the sysfs entry, so it is sent while that entry still exists.
    umockdev_testbed_uevent(testbed(), qUtf8Printable(sysPath), "remove");
    umockdev_testbed_remove_device(testbed(), qUtf8Printable(sysPath));
}

QString padded(int value, int digits, int base)
{
    return QString::number(value, base).rightJustified(digits, '0');
}

using NodeOwner = std::shared_ptr<UsbfsNode>;

gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer owner)
{
    (*static_cast<NodeOwner*>(owner))->serve(client);
    // TRUE tells umockdev that the request has been dealt with here.
    return TRUE;
}

void onClientGone(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer owner)
{
    (*static_cast<NodeOwner*>(owner))->forget(client);
}

/// The handler stays attached after an unplug, so that a program that still has the node open gets ENODEV.
void attach(const QString& nodePath, const NodeOwner& node)
{
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    const auto connect = [&](const char* name, GCallback callback) {
        // Each signal owns a heap copy of the shared pointer, freed along with its closure. As the
        // handlers are kept, a node outlives the PluggedUsbDevice that made it.
        const auto release = [](gpointer owner, GClosure*) { delete static_cast<NodeOwner*>(owner); };
        g_signal_connect_data(handler, name, callback, new NodeOwner(node), release, GConnectFlags());
    };
    connect("handle-ioctl", G_CALLBACK(onIoctl));
    connect("client-vanished", G_CALLBACK(onClientGone));
    GError* error = nullptr;
    require(umockdev_testbed_attach_ioctl(testbed(), qUtf8Printable(nodePath), handler, &error), error);

    // Kept to the end of the process: if the testbed held the last reference, its own thread would destroy the
    // handler at exit, in an order that the thread sanitizer cannot see.
    static auto* const handlers = new QList<UMockdevIoctlBase*>;
    handlers->append(handler);
}

int nextSocket()
{
    // USB devices and serial ports share this count, so no two of them get the same number.
    static int count = 0;
    return ++count;
}

} // namespace

QString testbedRoot()
{
    const std::unique_ptr<gchar, void (*)(gpointer)> root(umockdev_testbed_get_root_dir(testbed()), g_free);
    return QString::fromUtf8(root.get());
}

QProcessEnvironment testbedEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A child process started with this environment finds the same testbed. It also inherits
    // LD_PRELOAD from the system environment.
    environment.insert("UMOCKDEV_DIR", testbedRoot());
    return environment;
}

PluggedUsbDevice::PluggedUsbDevice(UsbGadget& gadget)
    : gadget_(gadget)
    , socket_(nextSocket())
{
    plug();
}

PluggedUsbDevice::~PluggedUsbDevice()
{
    unplug();
}

void PluggedUsbDevice::plug()
{
    unplug();
    static int plugged = 0;
    // Every plug takes a fresh node path, because the handler of an earlier one stays attached to
    // its own. Plug 0 gets bus 1, address 2; plug 119 gets bus 1, address 121; plug 120 gets bus
    // 2, address 2.
    const int bus = 1 + plugged / kAddressesPerBus;
    const int address = 2 + plugged++ % kAddressesPerBus;
    nodePath_ = "/dev/bus/usb/" + padded(bus, 3, 10) + '/' + padded(address, 3, 10);
    node_ = std::make_shared<UsbfsNode>(gadget_);

    // The node answers before the device is announced, for a program that opens it at once.
    QFile file(testbedRoot() + nodePath_);
    QDir().mkpath(QFileInfo(file).path());
    require(file.open(QIODevice::WriteOnly), nullptr);
    attach(nodePath_, node_);
    // E lines are udev properties, A lines are sysfs attributes with an escaped newline at the
    // end, and the H line is a binary attribute in hex. The socket number stays the same over a
    // replug, unlike the address.
    sysPath_ =
        addDevice(QString("/devices/%1-%2").arg(bus).arg(socket_),
                  {"E: SUBSYSTEM=usb", "E: DEVTYPE=usb_device", "E: DEVNAME=" + nodePath_,
                   QString("A: busnum=%1\\n").arg(bus), QString("A: devnum=%1\\n").arg(address), "A: speed=12\\n",
                   "A: bConfigurationValue=1\\n", "H: descriptors=" + node_->descriptors().bytes().toHex().toUpper()});
}

void PluggedUsbDevice::unplug()
{
    // Nothing is plugged in on the first plug, or when the destructor follows an explicit unplug.
    if (!node_)
        return;
    // The node is cut off before the removal is announced, and clearing node_ makes a second
    // unplug do nothing.
    std::exchange(node_, nullptr)->disconnect();
    removeDevice(sysPath_);
    QFile::remove(testbedRoot() + nodePath_);
}

// The port name is fixed here, so that a replug brings the device back under it. The third socket
// of process 4711 gives ttyACM471103.
PluggedSerialPort::PluggedSerialPort(Identity identity, const QString& terminalPath)
    : identity_(std::move(identity))
    , portName_(QString("ttyACM%1%2").arg(QCoreApplication::applicationPid()).arg(padded(nextSocket(), 2, 10)))
{
    plug(terminalPath);
}

PluggedSerialPort::~PluggedSerialPort()
{
    unplug();
}

void PluggedSerialPort::plug(const QString& terminalPath)
{
    // The old link has to go first, as QFile::link does not replace an existing file.
    unplug();
    QDir().mkpath(testbedRoot() + "/dev");
    require(QFile::link(terminalPath, testbedRoot() + "/dev/" + portName_), nullptr);

    // Qt lists a tty only when it has a parent device.
    const QString parent = "/devices/interface-" + portName_;
    parentPath_ = addDevice(parent, {"E: SUBSYSTEM=usb", "E: DEVTYPE=usb_interface", "E: DRIVER=cdc_acm"});
    // The ids are written as four hex digits, so 0x483 becomes 0483.
    QStringList properties{"E: SUBSYSTEM=tty", "E: DEVNAME=/dev/" + portName_,
                           "E: ID_VENDOR_ID=" + padded(identity_.vendorId, 4, 16),
                           "E: ID_MODEL_ID=" + padded(identity_.productId, 4, 16)};
    if (!identity_.product.isEmpty())
        properties << "E: ID_MODEL=" + identity_.product;
    if (!identity_.serialNumber.isEmpty())
        properties << "E: ID_SERIAL_SHORT=" + identity_.serialNumber;
    sysPath_ = addDevice(parent + "/tty/" + portName_, properties);
}

void PluggedSerialPort::unplug()
{
    if (sysPath_.isEmpty())
        return;
    QFile::remove(testbedRoot() + "/dev/" + portName_);
    // The tty is removed before its parent, and the emptied sysPath_ marks the port as unplugged.
    removeDevice(std::exchange(sysPath_, {}));
    removeDevice(parentPath_);
}
