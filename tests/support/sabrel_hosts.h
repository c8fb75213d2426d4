#pragma once

// The two ways from the driver to a SabrelEmulator, which must outlive them.

#include "core/device/sabrel/sabrel_transport.h"
#include "tests/support/testbed/usb_gadget.h"

#include <atomic>
#include <random>

class SabrelEmulator;

/// Takes the place of libusb. Its clock is its own: bytes take as long as on a full-speed bus, and a wait for a
/// silent device passes at once, so that time-outs cost a test no time and load cannot cause one. Only the points of
/// a paced emulator are really waited for.
class EmulatedSabrelTransport : public SabrelTransport
{
public:
    /// Each read brings a random number of bytes, up to `maxChunkBytes`.
    explicit EmulatedSabrelTransport(SabrelEmulator& emulator, int maxChunkBytes = 4096);

    /// Every transfer fails from now on. Any thread may call this.
    void unplug() { plugged_ = false; }

    QStringList serialNumbers(UsbId id) const override;
    bool open(UsbId id, const QString& serial, QString* error, quint8 outEndpoint, quint8 inEndpoint) override;
    void close() override { open_ = false; }
    QString serialNumber() const override;
    bool writeAll(const QByteArray& bytes, QString* error) override;
    QByteArray readChunk(int timeoutMs, QString* error) override;
    qint64 nowMs() const override { return nowUs_ / 1000; }
    void sleep(int ms) override { nowUs_ += ms * qint64(1000); }

private:
    SabrelEmulator& emulator_;
    std::uniform_int_distribution<int> chunkBytes_;
    std::minstd_rand random_;
    std::atomic<bool> plugged_ = true;
    bool open_ = false;
    QByteArray pending_;
    qint64 nowUs_ = 0;
};

/// Puts the emulator on the testbed's bus (`PluggedUsbDevice`), where real libusb and the real program find it.
class SabrelGadget : public UsbGadget
{
public:
    explicit SabrelGadget(SabrelEmulator& emulator);

    UsbDescription description() const override;
    UsbReply bulkOut(quint8 endpoint, const QByteArray& data) override;
    UsbReply bulkIn(quint8 endpoint, int maxBytes) override;

private:
    SabrelEmulator& emulator_;
    QByteArray pending_;
};
