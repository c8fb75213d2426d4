#pragma once

#include "core/device/sabrel/sabrel_packet.h"

#include <QString>

#include <functional>
#include <memory>

class SabrelTransport;

/// A conversation in packets with one SabrelVNA. Every `error` may be null and is left alone on success.
class SabrelLink
{
public:
    /// Ends a wait early by returning true. Empty for a wait that runs its full time.
    using CancelTest = std::function<bool()>;
    using StatusSink = std::function<void(const QByteArray& payload)>;

    /// `statusSink` sees every status packet, whoever is waiting for what. `badChecksums` counts corrupt frames.
    SabrelLink(std::unique_ptr<SabrelTransport> transport, StatusSink statusSink, qint64& badChecksums);
    ~SabrelLink();

    /// Opens the first SabrelVNA with this serial number; an empty one takes any.
    bool open(const QString& serial, QString* error);
    void close();
    bool isOpen() const { return open_; }
    /// Whether the link has failed since it was opened.
    bool failed() const { return failed_; }
    void markFailed() { failed_ = true; }

    SabrelTransport& transport() const { return *transport_; }
    qint64 nowMs() const;
    /// The time from now to `deadlineMs`, but no more than `windowMs`.
    int windowUntil(qint64 deadlineMs, int windowMs) const;

    bool sendPacket(SabrelPacketType type, const QByteArray& payload = {}, QString* error = nullptr);
    bool receivePacket(SabrelPacket* out, int timeoutMs, QString* error, const CancelTest& cancelled = {});
    /// Sends a packet and waits for one of `expectedType`, dropping all others.
    bool requestPacket(const SabrelPacket& request, SabrelPacketType expectedType, SabrelPacket* out, int timeoutMs,
                       QString* error, const CancelTest& cancelled = {});
    /// Sends a packet and waits for its acknowledgement. The error texts quote `stepName`.
    bool acknowledgedStep(const SabrelPacket& request, int timeoutMs, const QString& stepName, QString* error);
    /// Drops what has been received and what goes on arriving, until the device is quiet for `quietMs`.
    void discardInput(int quietMs);

private:
    bool readMore(int timeoutMs, QString* error);

    std::unique_ptr<SabrelTransport> transport_;
    StatusSink statusSink_;
    qint64& badChecksums_;
    QByteArray received_;
    bool open_ = false;
    bool failed_ = false;
};
