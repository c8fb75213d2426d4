/*
 * Finds STM32 bootloaders through libusb and carries DFU control transfers to one of them. Listing
 * and opening both walk the bus with a fresh context and recognise a device by its ids and a DFU
 * interface. The location text made while listing is the key by which opening finds the device
 * again, so both must build it the same way. A successful open hands the context and the device
 * handle to the transport, which releases the interface, closes the handle and ends the context,
 * in that order.
 */
#include "firmware/libusb_transport.h"

#include <QScopeGuard>
#include <QStringList>

#include <array>
#include <optional>
#include <span>

#include <libusb.h>

namespace {

constexpr quint16 kBootloaderVendorId = 0x0483;
constexpr quint16 kBootloaderProductId = 0xDF11;
constexpr quint8 kDfuSubclass = 0x01;
constexpr quint8 kClassRequestOut = 0x21;
constexpr quint8 kClassRequestIn = 0xA1;
constexpr unsigned kTransferTimeoutMs = 5000;

using Context = std::unique_ptr<libusb_context, decltype(&libusb_exit)>;
using Handle = std::unique_ptr<libusb_device_handle, decltype(&libusb_close)>;

struct DfuInterface
{
    int number = 0;
    quint8 stringIndex = 0;
};

/// The devices on the bus, referenced for as long as this object lives.
class DeviceList
{
public:
    explicit DeviceList(libusb_context* context)
        : result_(libusb_get_device_list(context, &devices_))
    {
    }
    // Also drops the list's reference to each device. A device that has been opened stays valid,
    // since its handle holds a reference of its own.
    ~DeviceList() { libusb_free_device_list(devices_, 1); }
    Q_DISABLE_COPY_MOVE(DeviceList)

    int status() const { return result_ < 0 ? int(result_) : LIBUSB_SUCCESS; }
    // A failed enumeration leaves a negative result, which as a size would be enormous; it becomes
    // an empty span instead.
    std::span<libusb_device*> devices() const { return {devices_, result_ < 0 ? 0 : size_t(result_)}; }

private:
    // Must stay declared before `result_`, whose initialiser has libusb fill in this pointer. In
    // the other order the null here would be written over the list.
    libusb_device** devices_ = nullptr;
    ssize_t result_;
};

class LibusbTransport : public DfuTransport
{
public:
    LibusbTransport(Context context, Handle handle, int interfaceNumber, QString interfaceText)
        : context_(std::move(context))
        , handle_(std::move(handle))
        , interfaceNumber_(interfaceNumber)
        , interfaceText_(std::move(interfaceText))
    {
    }
    // Runs before the members are destroyed, so the handle is still open when the interface is
    // released.
    ~LibusbTransport() override { libusb_release_interface(handle_.get(), interfaceNumber_); }

    bool controlOut(quint8 request, quint16 value, const QByteArray& data) override
    {
        QByteArray buffer = data; // libusb takes a writable buffer in both directions
        return transfer(kClassRequestOut, request, value, buffer) >= 0;
    }

    bool controlIn(quint8 request, quint16 value, int length, QByteArray& out) override
    {
        // Sizes the buffer for libusb to write into. It is then cut to what arrived: a request for
        // 6 bytes answered with 4 leaves 4, and a failure leaves none.
        out.fill(0, length);
        const int result = transfer(kClassRequestIn, request, value, out);
        out.truncate(qMax(result, 0));
        return result >= 0;
    }

    QString interfaceString() const override { return interfaceText_; }

private:
    // Returns the number of bytes moved, or a negative libusb code. The two flags describe the
    // latest transfer only, while `error` is written on failure alone and so keeps the last
    // failure's text after a success.
    int transfer(quint8 requestType, quint8 request, quint16 value, QByteArray& buffer)
    {
        const int result =
            libusb_control_transfer(handle_.get(), requestType, request, value, interfaceNumber_,
                                    reinterpret_cast<unsigned char*>(buffer.data()), buffer.size(), kTransferTimeoutMs);
        stalled = result == LIBUSB_ERROR_PIPE;
        timedOut = result == LIBUSB_ERROR_TIMEOUT;
        if (result < 0)
            error = QString("control transfer %1 failed: %2").arg(request).arg(libusb_error_name(result));
        return result;
    }

    Context context_;
    Handle handle_; // after the context, so that it is closed first
    int interfaceNumber_;
    QString interfaceText_;
};

Context createContext()
{
    libusb_context* context = nullptr;
    // If initialisation fails the pointer is null and the deleter does not run. That matters
    // because libusb_exit takes null to mean the default context.
    return {libusb_init(&context) == LIBUSB_SUCCESS ? context : nullptr, libusb_exit};
}

/// The device descriptor, if the device is an STM32 system bootloader.
std::optional<libusb_device_descriptor> bootloaderDescriptor(libusb_device* device)
{
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS ||
        descriptor.idVendor != kBootloaderVendorId || descriptor.idProduct != kBootloaderProductId)
        return std::nullopt;
    return descriptor;
}

/// The first DFU alternate setting. It is the internal flash; the others are option bytes and the like.
std::optional<DfuInterface> findDfuInterface(libusb_device* device)
{
    libusb_config_descriptor* config = nullptr;
    // Fails for a device that is not configured, which then counts as having no DFU interface.
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS)
        return std::nullopt;
    const auto freeConfig = qScopeGuard([config] { libusb_free_config_descriptor(config); });

    for (const libusb_interface& interface : std::span(config->interface, config->bNumInterfaces)) {
        for (const libusb_interface_descriptor& setting : std::span(interface.altsetting, interface.num_altsetting)) {
            if (setting.bInterfaceClass == LIBUSB_CLASS_APPLICATION && setting.bInterfaceSubClass == kDfuSubclass)
                return DfuInterface{setting.bInterfaceNumber, setting.iInterface};
        }
    }
    return std::nullopt;
}

// Names the port rather than the device where possible, because the address changes with each new
// enumeration. Ports 2 and 4 on bus 1 give "usb1-2.4". Without a port path, or when reading it
// fails, the loop adds nothing and address 5 gives "usb1-dev5".
QString usbLocation(libusb_device* device)
{
    std::array<quint8, 8> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), ports.size());
    QStringList path;
    for (int i = 0; i < depth; ++i)
        path.append(QString::number(ports[i]));
    const QString position = path.isEmpty() ? QString("dev%1").arg(libusb_get_device_address(device)) : path.join('.');
    return QString("usb%1-%2").arg(libusb_get_bus_number(device)).arg(position);
}

QString readString(libusb_device_handle* handle, quint8 index)
{
    std::array<unsigned char, 256> text{};
    // Index 0 is how a descriptor says that it has no such string. An error and an empty string
    // both come out as empty text.
    if (index == 0 || libusb_get_string_descriptor_ascii(handle, index, text.data(), text.size()) < 1)
        return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(text.data()));
}

QString productName(libusb_device* device, quint8 stringIndex)
{
    QString name;
    // Opening may fail, for instance for lack of permission. The device is then still listed,
    // under the general name.
    if (libusb_device_handle* handle = nullptr; libusb_open(device, &handle) == LIBUSB_SUCCESS) {
        name = readString(handle, stringIndex).trimmed();
        libusb_close(handle);
    }
    return name.isEmpty() ? "STM32 BOOTLOADER" : name;
}

// Stores the reason if the caller wants one. The null it returns converts to an empty transport,
// so a caller can refuse in a single return statement.
std::nullptr_t refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return nullptr;
}

/// On success the transport takes `context` over.
std::unique_ptr<DfuTransport> claim(Context& context, libusb_device* device, QString* error)
{
    const std::optional<DfuInterface> interface = findDfuInterface(device);
    if (!interface)
        return refuse(error, "the device has no DFU interface");

    libusb_device_handle* opened = nullptr;
    const int openStatus = libusb_open(device, &opened);
    if (openStatus == LIBUSB_ERROR_ACCESS) {
        return refuse(error, "permission denied opening the DFU device - install the udev rule for 0483:df11 "
                             "(see docs/LINUX.md) or run as root");
    }
    if (openStatus != LIBUSB_SUCCESS)
        return refuse(error, QString("cannot open the DFU device: %1").arg(libusb_error_name(openStatus)));
    // Owns the handle from here on, so the early return below closes it.
    Handle handle(opened, libusb_close);

    // Has to come before the claim, which is when libusb detaches a kernel driver. The result is
    // ignored because some platforms do not support this and the claim reports any real obstacle.
    libusb_set_auto_detach_kernel_driver(opened, 1);
    if (const int status = libusb_claim_interface(opened, interface->number); status != LIBUSB_SUCCESS)
        return refuse(error, QString("cannot claim the DFU interface: %1").arg(libusb_error_name(status)));

    // The moves take effect inside the constructor, after readString has run, so the string is
    // read while the device is open.
    return std::make_unique<LibusbTransport>(std::move(context), std::move(handle), interface->number,
                                             readString(opened, interface->stringIndex));
}

} // namespace

QList<DfuDevice> listDfuDevices()
{
    const Context context = createContext();
    if (!context)
        return {};

    // Declared after the context, so that the devices are given back before the context ends.
    const DeviceList list(context.get());
    QList<DfuDevice> found;
    for (libusb_device* device : list.devices()) {
        const auto descriptor = bootloaderDescriptor(device);
        if (descriptor && findDfuInterface(device))
            found.append({usbLocation(device), "libusb", productName(device, descriptor->iProduct)});
    }
    return found;
}

std::unique_ptr<DfuTransport> openDfuTransport(const DfuDevice& device, QString* error)
{
    Context context = createContext();
    if (!context)
        return refuse(error, "libusb could not be initialised");

    const DeviceList list(context.get());
    if (list.status() != LIBUSB_SUCCESS)
        return refuse(error, QString("cannot enumerate USB devices: %1").arg(libusb_error_name(list.status())));

    for (libusb_device* candidate : list.devices()) {
        // The ids are checked again because the port may by now hold something else, such as the
        // same board running its firmware. The first match decides: if it cannot be claimed, the
        // search does not go on.
        if (bootloaderDescriptor(candidate) && usbLocation(candidate) == device.location)
            return claim(context, candidate, error);
    }
    return refuse(error, "the DFU device is no longer connected");
}
