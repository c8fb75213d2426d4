#pragma once

// The payloads of the SabrelVNA packets, as bytes and values.

#include "core/base/sweep_point.h"

#include <QByteArray>
#include <QVarLengthArray>

struct SabrelSweepSettings
{
    quint64 startHz = 0;
    quint64 stopHz = 0;
    quint16 points = 0;
    quint32 ifBandwidthHz = 0;
    qint16 powerCdbm = 0;
    bool triggered = false; ///< Each sweep waits for a trigger packet; otherwise the device runs freely.

    bool operator==(const SabrelSweepSettings&) const = default;
};

QByteArray encodeSweepSettings(const SabrelSweepSettings& settings);

struct SabrelDeviceInfo
{
    quint16 protocol = 0;
    quint8 fwMajor = 0;
    quint8 fwMinor = 0;
    quint8 fwPatch = 0;
    quint8 hwId = 0;
    quint8 hwRevision = 0; ///< an ASCII letter
    quint64 minHz = 0;
    quint64 maxHz = 0;
    quint32 minIfBandwidthHz = 0;
    quint32 maxIfBandwidthHz = 0;
    quint16 maxPoints = 0;
    qint16 minPowerCdbm = 0;
    qint16 maxPowerCdbm = 0;
    quint8 ports = 0;
};

/// Reads the current layout, or the one of protocol 9 and earlier.
bool decodeDeviceInfo(const QByteArray& payload, SabrelDeviceInfo* out);

/// What the receivers read at one frequency.
struct SabrelDatapoint
{
    struct Reading
    {
        Complex value;
        quint8 stage = 0;     ///< 0 while port 1 drives, 1 while port 2 drives
        quint8 receivers = 0; ///< 0x01 port 1, 0x02 port 2, 0x10 reference
    };

    quint64 frequencyHz = 0;
    int index = 0; ///< within the sweep
    QVarLengthArray<Reading, 8> readings;
};

bool decodeDatapoint(const QByteArray& payload, SabrelDatapoint* out);

/// Divides each port's reading by the reference of its stage. Fails unless all four quotients exist and are finite.
bool datapointToSweepPoint(const SabrelDatapoint& datapoint, SweepPoint* out);
