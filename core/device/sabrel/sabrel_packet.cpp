/*
 * Wraps payloads in frames and finds frames in a stream of bytes that may begin in the middle of
 * one or hold corrupt ones. The CRC covers everything before it, the start byte included.
 */
#include "core/device/sabrel/sabrel_packet.h"

#include <zlib.h>

namespace {

constexpr char kStartByte = 0x5A;
constexpr int kHeaderBytes = 4;
constexpr int kCrcBytes = 4;
constexpr int kMinFrameBytes = kHeaderBytes + kCrcBytes;
constexpr int kMaxFrameBytes = 8192;

SabrelPacketType typeOf(QByteArrayView frame)
{
    return SabrelPacketType(frame[3]);
}

bool crcHolds(QByteArrayView frame)
{
    const auto crc = qFromLittleEndian<quint32>(frame.last(kCrcBytes).data());
    // To keep up with its sweep, the device may leave the CRC of a data point at 0.
    return (crc == 0 && typeOf(frame) == SabrelPacketType::Datapoint) || crc == packetCrc32(frame.chopped(kCrcBytes));
}

} // namespace

quint32 packetCrc32(QByteArrayView bytes)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

QByteArray encodePacket(SabrelPacketType type, const QByteArray& payload)
{
    // The length field counts the whole frame: 8 for an empty payload, 11 for one of 3 bytes.
    const qsizetype length = payload.size() + kMinFrameBytes;
    QByteArray frame;
    frame.reserve(length);
    frame.append(kStartByte).append(littleEndianBytes(quint16(length))).append(char(type)).append(payload);
    return frame.append(littleEndianBytes(packetCrc32(frame)));
}

bool extractPacket(QByteArray* buffer, SabrelPacket* out, qint64* badChecksums)
{
    qsizetype start = 0;
    while ((start = buffer->indexOf(kStartByte, start)) >= 0) {
        const QByteArrayView rest = QByteArrayView(*buffer).sliced(start);
        if (rest.size() < kHeaderBytes)
            break;
        const int length = qFromLittleEndian<quint16>(rest.data() + 1);
        // With such a length the start byte was an ordinary byte of that value, so the search
        // resumes one byte further on.
        if (length < kMinFrameBytes || length > kMaxFrameBytes) {
            ++start;
            continue;
        }
        // The rest of this frame has yet to arrive; `start` stays on it so that it is kept.
        if (rest.size() < length)
            break;

        start += length;
        if (const QByteArrayView frame = rest.first(length); crcHolds(frame)) {
            *out = {typeOf(frame), frame.sliced(kHeaderBytes).chopped(kCrcBytes).toByteArray()};
            // `frame` is a view into the buffer, so the payload had to be copied out before this.
            buffer->remove(0, start);
            return true;
        }
        if (badChecksums)
            ++*badChecksums;
    }
    // A negative `start` means that no start byte is left and nothing is worth keeping.
    buffer->remove(0, start < 0 ? buffer->size() : start);
    return false;
}
