#pragma once

// The texts of the KestelVNA console and what they mean. Nothing here talks to a device.

#include "core/base/sweep_point.h"

#include <QStringList>

class QDateTime;

/// Ends every reply.
inline constexpr auto kKestelPrompt = "ch>";

/// The commands with which a firmware sweeps. Only `ScanMask` can bypass the device's own calibration.
enum class SweepMethod { Sweep = 0, Scan = 1, ScanMask = 2 };

/// "sweep", "scan" or "scan mask".
QString sweepMethodName(SweepMethod method);

/// The trimmed lines of a reply, without empty ones and without the echo of `command`.
QStringList kestelReplyLines(const QByteArray& reply, const QString& command);

/// Whether the reply to "info" names the large model.
bool isLargeKestel(const QStringList& infoLines);

struct KestelVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    SweepMethod sweepMethod() const;
};

/// Reads the reply to "version"; 0.0.0 when its first line holds no dotted number.
KestelVersion parseKestelVersion(const QStringList& lines);

/// Both are 0 when the device did not report them.
struct KestelBandwidthReport
{
    int currentHz = 0;
    int baseHz = 0; ///< The rate that the device divides to get its IF bandwidths.
};

/// Reads the reply to "bandwidth".
KestelBandwidthReport parseKestelBandwidth(const QStringList& lines);

struct KestelIfBandwidth
{
    int hz = 0;
    int setting = 0; ///< The argument of the "bandwidth" command.
};

/// The bandwidths of the known base rate nearest to `baseHz`, widest first; none unless `baseHz` is positive.
QList<KestelIfBandwidth> kestelIfBandwidthTable(int baseHz);

/// The arguments of the "time" commands that set the clock, in order.
QList<std::pair<QString, int>> kestelClockFields(const QDateTime& dateTime);

/// Reads the reply to "vbat" as volts; 0 when it holds no number.
double parseKestelBattery(const QStringList& lines);

/// The columns of one sweep. Each ends before the first line that lacks its finite numbers, because no later line
/// can be trusted to belong to the point at its position.
struct KestelSweepData
{
    QList<double> freqs;
    QList<Complex> s11;
    QList<Complex> s21;

    /// The points that both data columns cover; fewer than `asked` when the columns disagree in length. Frequencies
    /// that the device did not list are spread evenly.
    Sweep toSweep(qint64 startHz, qint64 stopHz, int asked) const;
};

/// The first number of each line.
QList<double> parseKestelFrequencies(const QStringList& lines);

/// The complex value of each line whose real part is field number `firstField`, counted from 0.
QList<Complex> parseKestelPairs(const QStringList& lines, int firstField = 0);
