#pragma once

// The frame around every SabrelVNA packet: 0x5A, the frame's length (16 bits), the type, the payload and a CRC-32.
// All numbers are little-endian.

#include <QByteArray>
#include <QtEndian>

enum class SabrelPacketType : quint8 {
    SweepSettings = 2,
    DeviceInfo = 5,
    FirmwarePage = 6,
    Ack = 7,
    EraseFirmware = 8,
    ApplyFirmware = 9,
    Nack = 10,
    RequestDeviceInfo = 15,
    SetIdle = 20,
    Status = 25,
    RequestStatus = 26,
    Datapoint = 27,
    Trigger = 32,
};

struct SabrelPacket
{
    SabrelPacketType type = {};
    QByteArray payload;
};

template <typename T>
QByteArray littleEndianBytes(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

/// The CRC-32 of IEEE 802.3.
quint32 packetCrc32(QByteArrayView bytes);

QByteArray encodePacket(SabrelPacketType type, const QByteArray& payload = {});

/// Takes the first valid frame out of `buffer`, with everything before it. Without one it returns false and keeps
/// only what may yet become a frame. `badChecksums` counts the frames dropped for their CRC and may be null.
bool extractPacket(QByteArray* buffer, SabrelPacket* out, qint64* badChecksums);
