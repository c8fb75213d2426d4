#pragma once

#include "core/device/sabrel/sabrel_transport.h"

struct libusb_device_handle;

/// "libusb -7 (LIBUSB_ERROR_TIMEOUT)".
QString usbErrorText(int code);

/// The real transport, on interface 0 of a device that libusb finds. An object belongs to one thread, but any thread
/// may list devices with one of its own: a device that this process has open is listed without being disturbed.
class SabrelUsbTransport final : public SabrelTransport
{
public:
    ~SabrelUsbTransport() override;

    QStringList serialNumbers(UsbId id) const override;

    bool open(UsbId id, const QString& serial, QString* error, quint8 outEndpoint, quint8 inEndpoint) override;
    void close() override;
    QString serialNumber() const override { return serialNumber_; }

    bool writeAll(const QByteArray& bytes, QString* error) override;
    QByteArray readChunk(int timeoutMs, QString* error) override;

private:
    void adopt(libusb_device_handle* handle, const QString& serial, quint8 outEndpoint, quint8 inEndpoint);
    int transfer(quint8 endpoint, QByteArray& buffer, int* transferred, int timeoutMs);

    libusb_device_handle* handle_ = nullptr;
    quint8 outEndpoint_ = 0;
    quint8 inEndpoint_ = 0;
    QString serialNumber_;
};
