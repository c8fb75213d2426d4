#pragma once

#include "core/base/sweep_point.h"
#include "core/device/device_records.h"

#include <QObject>
#include <QStringList>

class DeviceService;
class StatusLine;
class Stimulus;

/// Keeps one sweep request outstanding at a time, chains them while sweeping continuously, and holds the last result.
class SweepControl : public QObject
{
    Q_OBJECT

public:
    /// A sweep posted to measure a calibration standard.
    struct Capture
    {
        SweepRequest request;
        quint64 sweepId = 0;
    };

    SweepControl(DeviceService& service, const Stimulus& stimulus, StatusLine& status, QObject* parent = nullptr);

    /// Whether the window has taken a connection. The service's own flag changes on its thread, ahead of this one.
    bool deviceConnected() const;
    bool continuous() const;

    /// The raw points of the last good result.
    const Sweep& lastSweep() const;
    bool lastSweepTwoPort() const;
    /// Names the device of `lastSweep`, for file headers.
    const QStringList& headerComments() const;
    void clearLastSweep();

    void runSweep();
    /// Sweeps once if a device is connected and nothing sweeps continuously: to show the effect of a change.
    void sweepIfIdle();
    void toggleContinuous(bool on);
    /// Sweeps continuously now, or else from the next connection on.
    void armContinuous();
    /// Tells whether `armContinuous` is still waiting for a device, and ends that wait.
    bool takeContinuousWanted();

    /// One sweep with the present stimulus, waited for.
    Sweep measureBlocking(QString* error);

    void adoptDevice();
    /// `abandonSweep`, and nothing is connected any more.
    void releaseDevice();
    /// Ends continuous sweeping and a pending capture, and forgets the outstanding request.
    void abandonSweep();

    /// Posts a sweep without the device's own calibration in place of the outstanding one. The capture is pending
    /// until its result has come as `captureFinished` or it is cancelled.
    Capture startCapture();
    bool capturePending() const;
    /// Ends a pending capture silently. Its result, if it still comes, is an ordinary sweep.
    void cancelCapture();

    /// Lets a continuous sweep that is about to start wait a moment, for charts that have just been rebuilt.
    void deferNextSweep();

signals:
    void continuousChanged(bool on);
    void capturePendingChanged(bool pending);
    /// Emitted while `lastSweep` is still the one before, and when the capture is no longer pending.
    void captureFinished(quint64 sweepId, const Sweep& points, const QString& error);
    /// The raw points so far of the outstanding sweep.
    void sweepPartial(const Sweep& points);
    /// The outstanding sweep has ended. When `ok`, it is `lastSweep` now.
    void sweepFinished(bool ok);
};
