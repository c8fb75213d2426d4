#pragma once

#include "app/sweep/sweep_pacing.h"
#include "core/base/sweep_point.h"
#include "core/device/device_records.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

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

    /// How many milliseconds a continuous sweep may stay silent.
    using WatchdogRule = std::function<int(const SweepRequest& request, double lastSweepMs)>;

    SweepControl(DeviceService& service, const Stimulus& stimulus, StatusLine& status, QObject* parent = nullptr);

    /// Whether the window has taken a connection. The service's own flag changes on its thread, ahead of this one.
    bool deviceConnected() const { return deviceConnected_; }
    /// Whether a sweep can be posted: connected, and neither in the bootloader nor being flashed.
    bool deviceReady() const;
    bool continuous() const { return continuous_; }
    bool sweepInFlight() const { return sweepId_ != 0; }

    /// The raw points of the last good result.
    const Sweep& lastSweep() const { return lastSweep_; }
    bool lastSweepTwoPort() const { return lastSource_.twoPort; }
    /// Names the device of `lastSweep`, for file headers.
    const QStringList& headerComments() const { return lastSource_.headerComments; }
    void clearLastSweep();

    /// Posts a sweep, unless one is outstanding or the device cannot take it.
    void runSweep();
    /// Shows the effect of a change: posts a sweep in place of the outstanding one, which began before it. A pending
    /// capture is left alone.
    void sweepAfresh();
    void toggleContinuous(bool on);
    /// Sweeps continuously now, or else from the next connection on.
    void armContinuous();
    /// Tells whether `armContinuous` is still waiting for a device, and ends that wait.
    bool takeContinuousWanted();

    /// One sweep with the present stimulus, waited for.
    Sweep measureBlocking(QString* error);

    /// A device has been opened. Whatever was asked of the one before is forgotten.
    void adoptDevice();
    /// `abandonSweep`, and nothing is connected any more.
    void releaseDevice();
    /// Ends continuous sweeping and a pending capture, and forgets the outstanding request.
    void abandonSweep();

    /// Posts a sweep without the device's own calibration in place of the outstanding one. The capture is pending
    /// until its result has come as `captureFinished` or it is cancelled.
    Capture startCapture();
    bool capturePending() const { return capturePending_; }
    /// Ends a pending capture silently. Its result, if it still comes, is an ordinary sweep.
    void cancelCapture();

    /// Lets a continuous sweep that is about to start wait a moment, for charts that have just been rebuilt.
    void deferNextSweep();

    /// Replaces `watchdogMs` from the next sweep on.
    void setWatchdogRule(WatchdogRule rule);

signals:
    /// Also answers a refused `toggleContinuous`, so that the button that asked falls back.
    void continuousChanged(bool on);
    void capturePendingChanged(bool pending);
    /// Emitted while `lastSweep` is still the one before, and when the capture is no longer pending.
    void captureFinished(quint64 sweepId, const Sweep& points, const QString& error);
    /// The raw points so far of the outstanding sweep.
    void sweepPartial(const Sweep& points);
    /// The outstanding sweep has ended. When `ok`, it is `lastSweep` now.
    void sweepFinished(bool ok);

private:
    /// What measures a sweep. It is noted with the request: by the time of the result the device may be gone.
    struct Source
    {
        bool twoPort = false;
        QStringList headerComments;
    };

    SweepRequest nextRequest() const;
    void post(const SweepRequest& request);
    void startSweep();
    void forgetSweep();
    void handBackDevice();
    void setCapturePending(bool pending);

    void onWatchdog();
    void onSweepPartial(quint64 id, const Sweep& points);
    void onSweepFinished(quint64 id, const Sweep& points, const QString& error);
    void logContinuousRate(double lastSweepMs);

    DeviceService& service_;
    const Stimulus& stimulus_;
    StatusLine& status_;

    bool deviceConnected_ = false;
    bool continuous_ = false;
    bool continuousWanted_ = false;
    bool capturePending_ = false;
    quint64 sweepId_ = 0; ///< Of the outstanding request; 0 when there is none.
    Source postedSource_;

    Sweep lastSweep_;
    Source lastSource_;

    QTimer sweepTimer_;
    QTimer watchdogTimer_;
    WatchdogRule watchdogRule_ = watchdogMs;
    QElapsedTimer sinceContinuousLog_;
};
