/*
 * Turns sweep settings into the bytes of their packet, and the bytes of device info and data
 * points into values. A data point takes two steps: decodeDatapoint() unpacks the raw receiver
 * readings, and datapointToSweepPoint() divides them into S-parameters. The decoders check the
 * payload's size before they read a field, because at() itself checks no bounds.
 */
#include "core/device/sabrel/sabrel_payloads.h"

#include "core/device/sabrel/sabrel_packet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint8 kSweepFlags = 0x0C;
constexpr quint8 kTriggeredFlag = 0x01;
constexpr quint16 kStageAssignment = 0x0041;

constexpr int kFirstCurrentLayoutProtocol = 10;
constexpr int kCurrentInfoBytes = 54;
constexpr int kOldInfoBytes = 57;

constexpr int kDatapointHeaderBytes = 12;
constexpr int kBytesPerReading = 9;
constexpr int kMinReadings = 3;
constexpr quint8 kPort1Receiver = 0x01;
constexpr quint8 kPort2Receiver = 0x02;
constexpr quint8 kReferenceReceiver = 0x10;
constexpr double kMinReference = 1e-20;

// Reads a little-endian value at any offset, aligned or not. The caller must have made sure that
// the bytes are there.
template <typename T>
T at(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

bool ratio(const SabrelDatapoint& datapoint, quint8 stage, quint8 receiver, Complex* out)
{
    const auto& readings = datapoint.readings;
    // The port's receiver must stand alone in the reading, while the reference needs only its bit
    // to be set: a reading with 0x11 can serve as reference but not as port 1.
    const auto port = std::ranges::find_if(
        readings, [=](const auto& reading) { return reading.stage == stage && reading.receivers == receiver; });
    const auto reference = std::ranges::find_if(readings, [=](const auto& reading) {
        return reading.stage == stage && reading.receivers & kReferenceReceiver;
    });
    // std::norm() is the squared magnitude, so the limit is squared too. The comparison is negated
    // so that a NaN reference fails as well.
    if (port == readings.end() || reference == readings.end() ||
        !(std::norm(reference->value) > kMinReference * kMinReference))
        return false;
    *out = port->value / reference->value;
    return std::isfinite(out->real()) && std::isfinite(out->imag());
}

} // namespace

QByteArray encodeSweepSettings(const SabrelSweepSettings& settings)
{
    // The power goes into the packet twice, before the flags and after the stage assignment. The
    // fields add up to 31 bytes.
    const QByteArray power = littleEndianBytes(settings.powerCdbm);
    return littleEndianBytes(settings.startHz) + littleEndianBytes(settings.stopHz) +
           littleEndianBytes(settings.points) + littleEndianBytes(settings.ifBandwidthHz) + power +
           char(kSweepFlags | (settings.triggered ? kTriggeredFlag : 0)) + littleEndianBytes(kStageAssignment) + power +
           littleEndianBytes(quint16(0));
}

bool decodeDeviceInfo(const QByteArray& payload, SabrelDeviceInfo* out)
{
    if (payload.size() < kCurrentInfoBytes)
        return false;
    const auto protocol = at<quint16>(payload, 0);
    const bool current = protocol >= kFirstCurrentLayoutProtocol;
    if (!current && payload.size() < kOldInfoBytes)
        return false;

    // Both layouts hold the limits in the same order, from byte 7 or byte 10 on. The old one
    // carries no hardware id, so 1 is filled in, and the port count is 2 unless a current payload
    // has a byte for it at offset 54.
    const int limits = current ? 7 : 10;
    *out = {.protocol = protocol,
            .fwMajor = at<quint8>(payload, 2),
            .fwMinor = at<quint8>(payload, 3),
            .fwPatch = at<quint8>(payload, 4),
            .hwId = current ? at<quint8>(payload, 5) : quint8(1),
            .hwRevision = at<quint8>(payload, current ? 6 : 5),
            .minHz = at<quint64>(payload, limits),
            .maxHz = at<quint64>(payload, limits + 8),
            .minIfBandwidthHz = at<quint32>(payload, limits + 16),
            .maxIfBandwidthHz = at<quint32>(payload, limits + 20),
            .maxPoints = at<quint16>(payload, limits + 24),
            .minPowerCdbm = at<qint16>(payload, limits + 26),
            .maxPowerCdbm = at<qint16>(payload, limits + 28),
            .ports =
                current && payload.size() > kCurrentInfoBytes ? at<quint8>(payload, kCurrentInfoBytes) : quint8(2)};
    return true;
}

bool decodeDatapoint(const QByteArray& payload, SabrelDatapoint* out)
{
    // The division rounds down, so the size is compared again: 48 bytes hold 4 readings, while 50
    // also give 4 but are refused. A payload shorter than the header gives a count of 0 or less.
    const qsizetype count = (payload.size() - kDatapointHeaderBytes) / kBytesPerReading;
    if (count < kMinReadings || payload.size() != kDatapointHeaderBytes + count * kBytesPerReading)
        return false;

    out->frequencyHz = at<quint64>(payload, 0);
    out->index = at<quint16>(payload, 10);
    out->readings.clear();
    // All real parts come first, then all imaginary parts, then one descriptor byte for each reading.
    for (qsizetype i = 0; i < count; ++i) {
        // With 4 readings the real parts start at byte 12, the imaginary parts at 28 and the
        // descriptors at 44.
        const Complex value(at<float>(payload, kDatapointHeaderBytes + 4 * i),
                            at<float>(payload, kDatapointHeaderBytes + 4 * (count + i)));
        const auto descriptor = at<quint8>(payload, kDatapointHeaderBytes + 8 * count + i);
        // The upper three bits are the stage and the lower five the receivers: 0x30 is the
        // reference in stage 1.
        out->readings.append({value, quint8(descriptor >> 5), quint8(descriptor & 0x1F)});
    }
    return true;
}

bool datapointToSweepPoint(const SabrelDatapoint& datapoint, SweepPoint* out)
{
    SweepPoint point;
    point.freq = double(datapoint.frequencyHz);
    // Stage 0 yields S11 and S21, stage 1 yields S12 and S22. They go to a local point first, so a
    // failure leaves `out` as it was.
    if (!ratio(datapoint, 0, kPort1Receiver, &point.s11) || !ratio(datapoint, 0, kPort2Receiver, &point.s21) ||
        !ratio(datapoint, 1, kPort1Receiver, &point.s12) || !ratio(datapoint, 1, kPort2Receiver, &point.s22))
        return false;
    *out = point;
    return true;
}
