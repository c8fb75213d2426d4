#pragma once

// What the program leaves on the disk, and what a test puts there for it.

#include "core/settings/profile.h"
#include "tests/support/measurement_rig.h"

#include <QTemporaryDir>

struct SweepRange
{
    int startMHz = 0;
    int stopMHz = 0;
    int points = 0;
};

/// Expects that scikit-rf finds `network` on exactly this range in a Touchstone file: S11 in an .s1p, all four
/// parameters in an .s2p.
void expectNetworkInFile(const QString& path, const Network& network, const SweepRange& range);

/// The number of points at which scikit-rf finds the file off `network` or off the range's grid; all of them when
/// the file holds another number of points.
int pointsOffNetwork(const QString& path, const Network& network, const SweepRange& range);

/// For an emulator that adds `markPerSweep` times its sweep's number to each S11 and S21 that it measures: the number
/// that each point of the file carries on top of `network`, or -1 for a point off the range's grid or off every mark.
QList<int> sweepMarksInFile(const QString& path, const Network& network, Complex markPerSweep, const SweepRange& range);

/// Throws if the file cannot be read.
QByteArray fileBytes(const QString& path);

/// The folder into which the program saves every sweep.
class AutoSaveFolder
{
public:
    /// Sets the family's stored profile to this range, with auto-save on. Another family's profile stays the active
    /// one, so that connecting has to switch.
    AutoSaveFolder(Profile family, const SweepRange& range);

    /// The paths of the Touchstone files, oldest first.
    QStringList files() const;
    /// Waits for the `count`th file, and returns its path.
    QString awaitFile(qsizetype count) const;

private:
    QTemporaryDir folder_;
};
