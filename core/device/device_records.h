#pragma once

// The plain records that travel between the device layer and the rest of the program.

#include <QString>

/// How the points of a sweep are spread. The values are stored in settings files.
enum class SweepMode { Linear = 0, Logarithmic = 1, ZeroSpan = 2 };

/// One sweep as asked for.
struct SweepRequest
{
    double start = 0.0; ///< Hz
    double stop = 0.0;  ///< Hz
    int points = 101;
    SweepMode mode = SweepMode::Linear;
    int averages = 1;                     ///< Passes that the host averages.
    double cw = 0.0;                      ///< The zero-span frequency in Hz.
    bool continuous = false;              ///< Another sweep will follow at once.
    bool bypassDeviceCalibration = false; ///< Measure with the device's own calibration switched off.

    bool operator==(const SweepRequest&) const = default;
};

/// What a driver reports about its device. The defaults stand for "nothing connected".
struct VnaInfo
{
    QString name;
    int fwMajor = 0;
    int fwMinor = 0;
    int maxPoints = 101; ///< 0: the device cannot sweep, only be updated.
    double minHz = 10e3;
    double maxHz = 2e9;
    double fullRangeMaxHz = 6.3e9; ///< Upper end of the "Full range" preset.
    int hwRevision = 0;
    int hwId = 0;
    int protocol = 0;
    bool valid = false; ///< The identity came over a binary protocol. False for a working KestelVNA.
    double minPowerDbm = -40.0;
    double maxPowerDbm = 0.0;

    bool operator==(const VnaInfo&) const = default;
};

/// Traffic counters of the current link.
struct LinkStats
{
    qint64 records = 0;
    qint64 badChecksums = 0;
    double lastSweepMs = 0.0; ///< 0: unknown.
};

/// The temperature of a device that has reported none.
inline constexpr double kNoTemperatureC = -1000.0;

/// The family of a device. This is not the index of a settings profile.
enum class DeviceKind { None = 0, Kestel = 1, Morva = 2, Sabrel = 3, Simulator = 4 };

/// Whether a SabrelVNA speaks the protocol that this program sweeps with. All zero for any other device.
struct ProtocolCheck
{
    quint16 deviceProtocol = 0; ///< Filled only on a mismatch.
    quint16 requiredProtocol = 0;
    bool mismatch = false;

    bool operator==(const ProtocolCheck&) const = default;
};
