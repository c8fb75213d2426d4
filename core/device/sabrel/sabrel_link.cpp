/*
 * Exchanges packets with the device over a transport. Received bytes gather in `received_`, from
 * which receivePacket() takes one packet at a time, reading more only when no whole one is there.
 * requestPacket() and acknowledgedStep() send first and then call it until the reply they want
 * arrives or their deadline passes. `failed_` records that the line broke, as opposed to a wait
 * that merely ran out, and stays set until the next successful open().
 */
#include "core/device/sabrel/sabrel_link.h"

#include "core/base/error_text.h"
#include "core/device/driver_errors.h"
#include "core/device/sabrel/sabrel_transport.h"

#include <algorithm>

namespace {

constexpr quint8 kOutEndpoint = 0x01;
constexpr quint8 kInEndpoint = 0x81;
constexpr qsizetype kMaxReceivedBytes = 1024 * 1024;
constexpr int kCancellableReadMs = 200;
constexpr int kAcknowledgementReadMs = 1000;
constexpr int kMaxDrainMs = 300;

} // namespace

SabrelLink::SabrelLink(std::unique_ptr<SabrelTransport> transport, StatusSink statusSink, qint64& badChecksums)
    : transport_(std::move(transport))
    , statusSink_(std::move(statusSink))
    , badChecksums_(badChecksums)
{
}

SabrelLink::~SabrelLink() = default;

bool SabrelLink::open(const QString& serial, QString* error)
{
    close();
    QString firstError;
    for (const UsbId id : kSabrelVnaUsbIds) {
        // Only the first failure is kept for the caller; later ids get a null `error` once there
        // is a text.
        if (transport_->open(id, serial, firstError.isEmpty() ? &firstError : nullptr, kOutEndpoint, kInEndpoint)) {
            open_ = true;
            failed_ = false;
            return true;
        }
    }
    return fail(error, firstError);
}

void SabrelLink::close()
{
    transport_->close();
    received_.clear();
    open_ = false;
}

qint64 SabrelLink::nowMs() const
{
    return transport_->nowMs();
}

int SabrelLink::windowUntil(qint64 deadlineMs, int windowMs) const
{
    // Past the deadline this gives 0, which the waiting loops take as their end.
    return int(std::clamp<qint64>(deadlineMs - nowMs(), 0, windowMs));
}

bool SabrelLink::sendPacket(SabrelPacketType type, const QByteArray& payload, QString* error)
{
    if (!open_)
        return fail(error, "SabrelVNA is not connected.");
    const bool written = transport_->writeAll(encodePacket(type, payload), error);
    // A later success does not clear an earlier failure.
    failed_ |= !written;
    return written;
}

bool SabrelLink::receivePacket(SabrelPacket* out, int timeoutMs, QString* error, const CancelTest& cancelled)
{
    const qint64 deadlineMs = nowMs() + timeoutMs;
    while (true) {
        if (cancelled && cancelled())
            return fail(error, kSweepCancelledText);
        // Buffered packets are taken before the clock is looked at, so one that is already here is
        // returned even at the deadline.
        if (extractPacket(&received_, out, &badChecksums_))
            break;
        // With a cancel test the wait is cut into short reads, so that the test runs again after
        // 200 ms at most; a wait of 1000 ms takes five or more reads.
        const int readMs = windowUntil(deadlineMs, cancelled ? kCancellableReadMs : timeoutMs);
        if (readMs == 0)
            return fail(error, "Timeout waiting for SabrelVNA packet.");
        if (!readMore(readMs, error)) {
            failed_ = true;
            return false;
        }
    }
    // The sink gets the payload in addition to the caller, so a status that a waiting method drops
    // is still seen.
    if (out->type == SabrelPacketType::Status)
        statusSink_(out->payload);
    return true;
}

bool SabrelLink::requestPacket(const SabrelPacket& request, SabrelPacketType expectedType, SabrelPacket* out,
                               int timeoutMs, QString* error, const CancelTest& cancelled)
{
    if (!sendPacket(request.type, request.payload, error))
        return false;
    // One deadline covers the whole exchange; packets that are dropped on the way do not extend
    // it.
    const qint64 deadlineMs = nowMs() + timeoutMs;
    bool acknowledged = false;
    while (const int leftMs = windowUntil(deadlineMs, timeoutMs)) {
        if (!receivePacket(out, leftMs, error, cancelled))
            return false;
        if (out->type == SabrelPacketType::Nack)
            return fail(error, QString("SabrelVNA rejected packet %1.").arg(int(request.type)));
        if (out->type == expectedType)
            return true;
        // An acknowledgement does not end the wait, it only selects the error text below.
        acknowledged |= out->type == SabrelPacketType::Ack;
    }
    return fail(error, acknowledged ? "Timed out waiting for SabrelVNA response packet." : "SabrelVNA ACK timed out.");
}

bool SabrelLink::acknowledgedStep(const SabrelPacket& request, int timeoutMs, const QString& stepName, QString* error)
{
    QString cause;
    const auto linkFailure = [&] { return fail(error, QString("%1 failed. %2").arg(stepName, cause)); };
    if (!sendPacket(request.type, request.payload, &cause))
        return linkFailure();

    const qint64 deadlineMs = nowMs() + timeoutMs;
    SabrelPacket reply;
    while (const int windowMs = windowUntil(deadlineMs, kAcknowledgementReadMs)) {
        if (!receivePacket(&reply, windowMs, &cause)) {
            // A window that passes without a packet is no failure while the link holds: the loop
            // goes on until the deadline. `failed_` tells the two cases apart, since
            // receivePacket() returns false for both.
            if (failed_)
                return linkFailure();
        } else if (reply.type == SabrelPacketType::Ack && reply.payload.isEmpty()) {
            return true;
        } else if (reply.type == SabrelPacketType::Nack && reply.payload.isEmpty()) {
            return fail(error, QString("SabrelVNA rejected %1.").arg(stepName));
        }
    }
    return fail(error, QString("Timed out waiting for SabrelVNA to acknowledge %1.").arg(stepName));
}

void SabrelLink::discardInput(int quietMs)
{
    received_.clear();
    transport_->drain(quietMs, kMaxDrainMs);
}

bool SabrelLink::readMore(int timeoutMs, QString* error)
{
    QString readError;
    // The local string shows whether the read failed even when the caller passed a null `error`;
    // an empty chunk alone is just a time-out.
    const QByteArray chunk = transport_->readChunk(timeoutMs, &readError);
    if (!readError.isEmpty())
        return fail(error, readError);
    received_.append(chunk);
    if (received_.size() > kMaxReceivedBytes) {
        received_.clear();
        return fail(error, "SabrelVNA receive buffer exceeded 1 MiB.");
    }
    return true;
}
