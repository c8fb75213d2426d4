#pragma once

#include "core/device/usb_ids.h"

#include <QByteArray>
#include <QStringList>

/// A pair of USB bulk endpoints, and the clock by which the driver times its waits on them. Every `error` may be
/// null and is left alone on success.
class SabrelTransport
{
public:
    SabrelTransport() = default;
    virtual ~SabrelTransport() = default;
    Q_DISABLE_COPY_MOVE(SabrelTransport)

    /// The sorted serial numbers of the attached devices with this id; a device without one is an empty entry.
    virtual QStringList serialNumbers(UsbId id) const = 0;

    /// Opens the first device with this id and serial number; an empty `serial` takes any.
    virtual bool open(UsbId id, const QString& serial, QString* error, quint8 outEndpoint, quint8 inEndpoint) = 0;
    virtual void close() = 0;
    /// Of the open device.
    virtual QString serialNumber() const = 0;

    virtual bool writeAll(const QByteArray& bytes, QString* error) = 0;
    /// What arrives within the time, perhaps nothing. Only a failure fills `error`; a time-out does not.
    virtual QByteArray readChunk(int timeoutMs, QString* error) = 0;
    /// Reads and discards until a read brings nothing, for `totalMs` at most.
    void drain(int perReadMs, int totalMs);

    /// A monotonic time.
    virtual qint64 nowMs() const;
    virtual void sleep(int ms);
};
