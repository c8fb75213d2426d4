/*
 * Carries bytes between the driver and a SabrelEmulator, either as the driver's transport or as a
 * gadget on an emulated USB bus. In both, written bytes go to the emulator's exchange() and the
 * reply is queued in pending_. Reads drain that queue through takeOutput.
 */
#include "tests/support/sabrel_hosts.h"

#include "core/base/error_text.h"
#include "tests/support/sabrel_emulator.h"

#include <QThread>

namespace {

constexpr quint8 kOutEndpoint = 0x01;
constexpr quint8 kInEndpoint = 0x81;
constexpr auto kGone = "The emulated device is gone.";

QByteArray takeOutput(SabrelEmulator& emulator, QByteArray& pending, int maxBytes)
{
    // The emulator is polled only once the queue is empty, so earlier replies keep their place.
    // Long output is split: 10 pending bytes with maxBytes 4 leave as 4, 4 and 2.
    if (pending.isEmpty())
        pending = emulator.poll();
    const QByteArray bytes = pending.left(maxBytes);
    pending.remove(0, bytes.size());
    return bytes;
}

} // namespace

EmulatedSabrelTransport::EmulatedSabrelTransport(SabrelEmulator& emulator, int maxChunkBytes)
    : emulator_(emulator)
    , chunkBytes_(1, maxChunkBytes)
{
}

QStringList EmulatedSabrelTransport::serialNumbers(UsbId id) const
{
    return plugged_ && id == emulator_.model().usbId ? QStringList{serialNumber()} : QStringList();
}

bool EmulatedSabrelTransport::open(UsbId id, const QString& serial, QString* error, quint8 /*outEndpoint*/,
                                   quint8 /*inEndpoint*/)
{
    // An empty serial accepts whichever unit is plugged in. A failed call leaves the transport
    // closed, even if it was open before.
    open_ = !serialNumbers(id).isEmpty() && (serial.isEmpty() || serial == serialNumber());
    return open_ || fail(error, "No matching USB device found.");
}

QString EmulatedSabrelTransport::serialNumber() const
{
    return emulator_.model().serial;
}

bool EmulatedSabrelTransport::writeAll(const QByteArray& bytes, QString* error)
{
    if (!open_ || !plugged_)
        return fail(error, kGone);
    pending_ += emulator_.exchange(bytes);
    return true;
}

QByteArray EmulatedSabrelTransport::readChunk(int timeoutMs, QString* error)
{
    // Each pass stands for one simulated millisecond. On a time-out the result is empty and
    // `error` stays untouched, which tells it from a lost device.
    for (int waitedMs = 0; waitedMs < timeoutMs; ++waitedMs) {
        if (!open_ || !plugged_) {
            fail(error, kGone);
            break;
        }
        if (const QByteArray bytes = takeOutput(emulator_, pending_, chunkBytes_(random_)); !bytes.isEmpty()) {
            // One microsecond per byte: 4096 bytes move the clock on by about 4 ms.
            nowUs_ += bytes.size();
            return bytes;
        }
        // Without this real sleep, the simulated time-out would run out before a paced point is
        // due.
        if (emulator_.isBetweenPacedPoints())
            QThread::msleep(1);
        sleep(1);
    }
    return {};
}

SabrelGadget::SabrelGadget(SabrelEmulator& emulator)
    : emulator_(emulator)
{
}

UsbDescription SabrelGadget::description() const
{
    const SabrelModel model = emulator_.model();
    return {.vendorId = model.usbId.vendor,
            .productId = model.usbId.product,
            .product = "SabrelVNA",
            .serialNumber = model.serial,
            .interfaces = {{.endpoints = {{kOutEndpoint}, {kInEndpoint}}}}};
}

UsbReply SabrelGadget::bulkOut(quint8 endpoint, const QByteArray& data)
{
    if (endpoint != kOutEndpoint)
        return stall();
    pending_ += emulator_.exchange(data);
    return {};
}

UsbReply SabrelGadget::bulkIn(quint8 endpoint, int maxBytes)
{
    if (endpoint != kInEndpoint)
        return stall();
    const QByteArray bytes = takeOutput(emulator_, pending_, maxBytes);
    return {bytes.isEmpty() ? UsbReply::Status::NotYet : UsbReply::Status::Done, bytes};
}
