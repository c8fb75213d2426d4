/*
 * Carries the transport's reads and writes over libusb bulk transfers. open() lists the devices
 * with the wanted id, tries them in turn and hands the first one that it can open, match and claim
 * to adopt(), which stores the handle until close(). adopt() and close() also keep the
 * process-wide table of open devices up to date, from which serialNumbers() of any instance takes
 * the serial numbers of devices in use. Reads and writes both go through transfer(), which also
 * clears a stalled endpoint.
 */
#include "core/device/sabrel/sabrel_usb_transport.h"

#include "core/base/error_text.h"
#include "core/base/log.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <libusb.h>

namespace {

constexpr int kInterface = 0;
constexpr int kWriteTimeoutMs = 2000;
constexpr int kReadBytes = 4096;
constexpr auto kClosed = "The USB device is closed.";

using DeviceRef = std::unique_ptr<libusb_device, decltype(&libusb_unref_device)>;
using Handle = std::unique_ptr<libusb_device_handle, decltype(&libusb_close)>;

/// Lives from first use to the end of the process. Null when libusb does not start.
libusb_context* usbContext()
{
    // The static is set once, even when several threads get here together. A failed start is
    // remembered too and not tried again.
    static libusb_context* const context = [] {
        libusb_context* created = nullptr;
        return libusb_init(&created) == LIBUSB_SUCCESS ? created : nullptr;
    }();
    return context;
}

/// The serial numbers of the devices that this process has open. Asking a device again would make the caller, which
/// is the UI thread, wait for one that is busy sweeping or erasing its flash.
class OpenDevices
{
public:
    static OpenDevices& instance()
    {
        static OpenDevices devices;
        return devices;
    }

    void add(libusb_device* device, const QString& serial)
    {
        const QMutexLocker lock(&mutex_);
        serials_.insert(device, serial);
    }

    void remove(libusb_device* device)
    {
        const QMutexLocker lock(&mutex_);
        serials_.remove(device);
    }

    std::optional<QString> serialOf(libusb_device* device)
    {
        const QMutexLocker lock(&mutex_);
        // An empty optional means that the device is not open here; an open device without a
        // serial number gives an empty string instead.
        return serials_.contains(device) ? std::optional(serials_.value(device)) : std::nullopt;
    }

private:
    QMutex mutex_;
    // The device's address can serve as key because an open handle holds a reference to its
    // device, so the address is not reused while the entry stands.
    QHash<libusb_device*, QString> serials_;
};

struct Candidate
{
    DeviceRef device;
    quint8 serialIndex = 0; ///< 0: the device has no serial number
};

// No value means that the search itself failed; an empty vector means that no attached device has
// this id.
std::optional<std::vector<Candidate>> findDevices(UsbId id, QString* error)
{
    if (!usbContext()) {
        fail(error, "libusb could not be initialised.");
        return std::nullopt;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(usbContext(), &list);
    if (count < 0) {
        fail(error, QString("Could not enumerate USB devices: %1").arg(usbErrorText(int(count))));
        return std::nullopt;
    }
    std::vector<Candidate> found;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        // A device whose descriptor cannot be read is passed over without an error. Each match
        // gets a reference of its own, which its DeviceRef gives back.
        if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS &&
            UsbId{descriptor.idVendor, descriptor.idProduct} == id)
            found.push_back({DeviceRef(libusb_ref_device(list[i]), libusb_unref_device), descriptor.iSerialNumber});
    }
    // The 1 drops the list's reference to each device; the matches live on through the references
    // taken above.
    libusb_free_device_list(list, 1);
    return found;
}

Handle openHandle(const Candidate& candidate, int* result)
{
    libusb_device_handle* handle = nullptr;
    *result = libusb_open(candidate.device.get(), &handle);
    // When the open failed the handle is null, and unique_ptr does not call its deleter for that.
    // `result` then tells why.
    return {handle, libusb_close};
}

QString readSerial(const Handle& handle, quint8 index)
{
    if (index == 0)
        return {};
    std::array<unsigned char, 256> text{};
    const int length = libusb_get_string_descriptor_ascii(handle.get(), index, text.data(), int(text.size()));
    // A negative length is a libusb error code and gives an empty string, the same as for a device
    // without a serial number.
    return QString::fromLatin1(reinterpret_cast<const char*>(text.data()), std::max(length, 0));
}

QString serialOf(const Candidate& candidate)
{
    if (candidate.serialIndex == 0)
        return {};
    // The table is asked before the device, which is opened only when this process does not have
    // it open already. One that cannot be opened yields an empty string.
    if (const std::optional<QString> known = OpenDevices::instance().serialOf(candidate.device.get()))
        return *known;
    int result = 0;
    const Handle handle = openHandle(candidate, &result);
    return handle ? readSerial(handle, candidate.serialIndex) : QString();
}

QString hex(int value, int digits)
{
    // Pads with zeros on the left: 31 with 4 digits gives 001f.
    return QString::number(value, 16).rightJustified(digits, '0');
}

} // namespace

QString usbErrorText(int code)
{
    const char* name = libusb_error_name(code);
    return name ? QString("libusb %1 (%2)").arg(code).arg(name) : QString("libusb %1").arg(code);
}

SabrelUsbTransport::~SabrelUsbTransport()
{
    // The base class cannot do this in its own destructor, where close() is still pure virtual.
    close();
}

QStringList SabrelUsbTransport::serialNumbers(UsbId id) const
{
    QStringList serials;
    if (const auto candidates = findDevices(id, nullptr)) {
        for (const Candidate& candidate : *candidates)
            serials.append(serialOf(candidate));
    }
    // Several devices without a serial number merge into one empty entry, which sorting puts
    // first.
    serials.removeDuplicates();
    serials.sort();
    return serials;
}

bool SabrelUsbTransport::open(UsbId id, const QString& serial, QString* error, quint8 outEndpoint, quint8 inEndpoint)
{
    // The previous device is given up even if no new one is found.
    close();
    const auto candidates = findDevices(id, error);
    if (!candidates)
        return false;

    const QString identity = QString("VID_%1&PID_%2").arg(hex(id.vendor, 4), hex(id.product, 4));
    QStringList errors;
    bool passedOver = false;
    for (const Candidate& candidate : *candidates) {
        int result = 0;
        Handle handle = openHandle(candidate, &result);
        // One device that cannot be opened does not end the search, as another with the same id
        // may still do. Its error is kept for the end.
        if (!handle) {
            errors << QString("Could not open the USB device (%1): %2").arg(identity, usbErrorText(result));
            continue;
        }
        const QString found = readSerial(handle, candidate.serialIndex);
        if (serial.isEmpty() || serial == found) {
            // This must come before the claim, which is when libusb detaches a kernel driver. The
            // result is ignored because not every platform supports it.
            libusb_set_auto_detach_kernel_driver(handle.get(), 1);
            result = libusb_claim_interface(handle.get(), kInterface);
            if (result == LIBUSB_SUCCESS) {
                // Ownership leaves the unique_ptr only once the interface is claimed; on the other
                // paths the handle closes itself at the end of the round.
                adopt(handle.release(), found, outEndpoint, inEndpoint);
                return true;
            }
            errors << QString("Could not claim the USB interface (%1): %2").arg(identity, usbErrorText(result));
        }
        passedOver = true;
    }
    if (!serial.isEmpty() && passedOver)
        return fail(error, QString("No USB device with serial %1 found (%2).").arg(serial, identity));
    // Reports the first error collected, or the text given here when there is none.
    return fail(error, errors.value(0, QString("No matching USB device found (%1).").arg(identity)));
}

void SabrelUsbTransport::close()
{
    // Makes a second close harmless, so open() and the destructor can call it without asking.
    if (!handle_)
        return;
    // The entry has to go before libusb_close(), which drops the handle's reference to the device
    // that serves as key.
    OpenDevices::instance().remove(libusb_get_device(handle_));
    libusb_release_interface(handle_, kInterface);
    libusb_close(std::exchange(handle_, nullptr));
    serialNumber_.clear();
}

bool SabrelUsbTransport::writeAll(const QByteArray& bytes, QString* error)
{
    if (!handle_)
        return fail(error, kClosed);
    if (bytes.isEmpty())
        return true;
    // libusb takes a writable pointer for both directions, so the bytes are sent from a buffer of
    // our own.
    QByteArray buffer = bytes;
    int written = 0;
    if (const int result = transfer(outEndpoint_, buffer, &written, kWriteTimeoutMs); result != LIBUSB_SUCCESS)
        return fail(error, QString("USB bulk write failed: %1").arg(usbErrorText(result)));
    // A transfer can end without an error code and still be short, so the count is checked as
    // well.
    if (written != bytes.size())
        return fail(error, QString("USB bulk write wrote %1 of %2 bytes.").arg(written).arg(bytes.size()));
    return true;
}

QByteArray SabrelUsbTransport::readChunk(int timeoutMs, QString* error)
{
    if (!handle_) {
        fail(error, kClosed);
        return {};
    }
    // The size is a multiple of the 512-byte bulk packets of high-speed USB, so the device's last
    // packet cannot overflow the buffer.
    QByteArray buffer(kReadBytes, Qt::Uninitialized);
    int received = 0;
    const int result = transfer(inEndpoint_, buffer, &received, std::max(timeoutMs, 1)); // 0 would wait for ever
    // A transfer that timed out may still have brought bytes.
    if (result != LIBUSB_SUCCESS && result != LIBUSB_ERROR_TIMEOUT) {
        fail(error, QString("USB bulk read failed: %1").arg(usbErrorText(result)));
        return {};
    }
    // Cuts off the part that was not filled. A time-out without data thus returns an empty array
    // and leaves `error` alone.
    buffer.truncate(received);
    return buffer;
}

void SabrelUsbTransport::adopt(libusb_device_handle* handle, const QString& serial, quint8 outEndpoint,
                               quint8 inEndpoint)
{
    handle_ = handle;
    outEndpoint_ = outEndpoint;
    inEndpoint_ = inEndpoint;
    serialNumber_ = serial;
    // From here on serialNumbers() finds the serial number in the table and leaves the device
    // undisturbed.
    OpenDevices::instance().add(libusb_get_device(handle), serial);
    logMessage(LogLevel::Info,
               QString("USB device %1 opened (bulk OUT %2 / IN %3)")
                   .arg(serial.isEmpty() ? "(no serial)" : serial, hex(outEndpoint, 2), hex(inEndpoint, 2)));
}

int SabrelUsbTransport::transfer(quint8 endpoint, QByteArray& buffer, int* transferred, int timeoutMs)
{
    const int result = libusb_bulk_transfer(handle_, endpoint, reinterpret_cast<unsigned char*>(buffer.data()),
                                            int(buffer.size()), transferred, timeoutMs);
    // A stalled endpoint refuses transfers until its halt is cleared. The current transfer still
    // reports its failure; clearing lets a later one through.
    if (result == LIBUSB_ERROR_PIPE)
        libusb_clear_halt(handle_, endpoint);
    return result;
}
