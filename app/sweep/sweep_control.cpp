/*
 * Posts sweeps to the DeviceService, each under an id, and accepts only results that carry the id
 * still held in sweepId_. Requests leave through post; partial and final results return as
 * signals, and onSweepFinished stores the points, tells the listeners and, while sweeping
 * continuously, chains the next request directly or through sweepTimer_. The watchdog timer gives
 * up a request that has gone silent and tries again. Setting sweepId_ to 0 forgets a request,
 * whose late result then no longer matches.
 */
#include "app/sweep/sweep_control.h"

#include "app/sweep/stimulus.h"
#include "app/ui/status_line.h"
#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/device/device_service.h"

#include <QDateTime>

#include <cstdio>
#include <utility>

namespace {

constexpr int kRebuildDelayMs = 50;
constexpr int kContinuousLogIntervalMs = 2000;

QStringList deviceComments(const VnaInfo& info)
{
    return {QString("Hardware: %1").arg(info.name),
            QString("Firmware: %1.%2  Protocol: %3").arg(info.fwMajor).arg(info.fwMinor).arg(info.protocol)};
}

void printTiming(const Sweep& points, const QString& error)
{
    if (timingLogEnabled())
        std::fprintf(stderr, "TIMING finished: %d pts error=%s at=%lld\n", static_cast<int>(points.size()),
                     qUtf8Printable(error), QDateTime::currentMSecsSinceEpoch());
}

} // namespace

SweepControl::SweepControl(DeviceService& service, const Stimulus& stimulus, StatusLine& status, QObject* parent)
    : QObject(parent)
    , service_(service)
    , stimulus_(stimulus)
    , status_(status)
{
    // Both timers fire once per start, so each further sweep and each watchdog period has to be
    // armed explicitly.
    sweepTimer_.setSingleShot(true);
    watchdogTimer_.setSingleShot(true);
    connect(&sweepTimer_, &QTimer::timeout, this, &SweepControl::runSweep);
    connect(&watchdogTimer_, &QTimer::timeout, this, &SweepControl::onWatchdog);
    connect(&service, &DeviceService::sweepPartial, this, &SweepControl::onSweepPartial);
    connect(&service, &DeviceService::sweepFinished, this, &SweepControl::onSweepFinished);
    // Edits made in one go restart the timer and end in a single runSweep. If a sweep is
    // outstanding by then, nothing is posted, and the edit takes effect with the next request,
    // which is built from the stimulus afresh.
    connect(&stimulus, &Stimulus::edited, this, [this] {
        if (continuous_)
            sweepTimer_.start(0);
    });
}

void SweepControl::clearLastSweep()
{
    lastSweep_.clear();
    lastSource_ = {};
}

void SweepControl::runSweep()
{
    if (deviceReady()) {
        // With a sweep outstanding the timer is not re-armed here: onSweepFinished or the watchdog
        // carries the chain on.
        if (!sweepInFlight())
            startSweep();
        return;
    }
    // A device that has just been lost is reported in a moment, and must find continuous sweeping on to resume it.
    const bool lossOnItsWay = deviceConnected_ && !service_.isConnected();
    if (continuous_ && !lossOnItsWay)
        toggleContinuous(false);
    if (!service_.isConnected() || service_.isInFirmwareUpdateMode())
        status_.show("Not connected");
}

void SweepControl::sweepAfresh()
{
    // An outstanding sweep is no obstacle, because post overwrites sweepId_ and the older result
    // is then ignored. A capture would lose its result in the same way, hence the second
    // condition.
    if (deviceReady() && !capturePending_)
        startSweep();
}

void SweepControl::toggleContinuous(bool on)
{
    if (on && (service_.isFlashing() || !deviceConnected_)) {
        if (!service_.isFlashing())
            status_.show("Not connected");
        emit continuousChanged(continuous_);
        return;
    }
    // The new state is stored before the signal goes out, so a listener that asks continuous()
    // sees it. A repeated call emits nothing but still runs the steps below.
    if (std::exchange(continuous_, on) != on)
        emit continuousChanged(on);
    if (on) {
        sweepTimer_.start(0);
        return;
    }
    // sweepId_ is kept, so the sweep under way still delivers its result and ends like a single
    // one.
    sweepTimer_.stop();
    watchdogTimer_.stop();
    cancelCapture();
    handBackDevice();
}

void SweepControl::armContinuous()
{
    // Both flags count, since the service can be connected before adoptDevice has run, or gone
    // before releaseDevice has.
    continuousWanted_ = !deviceConnected_ || !service_.isConnected();
    if (!continuousWanted_)
        toggleContinuous(true);
}

bool SweepControl::takeContinuousWanted()
{
    return std::exchange(continuousWanted_, false);
}

Sweep SweepControl::measureBlocking(QString* error)
{
    // Behind a flash the window would wait for as long as that takes.
    if (!service_.isConnected() || service_.isFlashing()) {
        fail(error, service_.isFlashing() ? "A firmware update is running." : "Not connected");
        return {};
    }
    // This goes past post, so sweepId_, the watchdog and lastSweep_ stay as they are.
    return service_.sweep(nextRequest(), error);
}

void SweepControl::adoptDevice()
{
    deviceConnected_ = true;
    forgetSweep();
    // forgetSweep leaves continuous_ alone, so sweeping that was on before goes on with the new
    // device.
    if (continuous_)
        sweepTimer_.start(0);
}

void SweepControl::releaseDevice()
{
    // Cleared first, so that deviceReady is already false for listeners of the signals that
    // abandonSweep emits.
    deviceConnected_ = false;
    abandonSweep();
}

void SweepControl::abandonSweep()
{
    // toggleContinuous alone would still let the outstanding result through; forgetting the id
    // drops it.
    forgetSweep();
    if (continuous_)
        toggleContinuous(false);
}

SweepControl::Capture SweepControl::startCapture()
{
    // The watchdog may still run for the continuous sweep that is being replaced. On expiry it
    // would call forgetSweep and so cancel the capture.
    watchdogTimer_.stop();
    SweepRequest request = stimulus_.buildSweepRequest();
    request.bypassDeviceCalibration = true;
    post(request);
    // The id is copied before the signal below, whose listeners might post another sweep and
    // change sweepId_.
    const Capture capture{request, sweepId_};
    setCapturePending(true);
    return capture;
}

void SweepControl::cancelCapture()
{
    setCapturePending(false);
}

void SweepControl::deferNextSweep()
{
    // An idle timer stays idle, so this never starts a sweep of its own accord.
    if (sweepTimer_.isActive())
        sweepTimer_.start(kRebuildDelayMs);
}

void SweepControl::setWatchdogRule(WatchdogRule rule)
{
    watchdogRule_ = std::move(rule);
}

bool SweepControl::deviceReady() const
{
    return deviceConnected_ && service_.isReady();
}

SweepRequest SweepControl::nextRequest() const
{
    SweepRequest request = stimulus_.buildSweepRequest();
    request.continuous = continuous_;
    return request;
}

void SweepControl::post(const SweepRequest& request)
{
    // Source and id are noted before the request is handed over, so that a result finds both in
    // place however soon it comes.
    postedSource_ = {service_.isFullTwoPort(), deviceComments(service_.info())};
    sweepId_ = service_.nextRequestId();
    service_.requestSweep(request, sweepId_);
}

void SweepControl::startSweep()
{
    const SweepRequest request = nextRequest();
    post(request);
    if (continuous_)
        watchdogTimer_.start(watchdogRule_(request, service_.linkStats().lastSweepMs));
}

void SweepControl::forgetSweep()
{
    // 0 stands for no request, so the ids in use must never be 0.
    sweepId_ = 0;
    watchdogTimer_.stop();
    cancelCapture();
}

void SweepControl::handBackDevice()
{
    if (service_.isConnected())
        service_.requestResume();
}

void SweepControl::setCapturePending(bool pending)
{
    if (std::exchange(capturePending_, pending) != pending)
        emit capturePendingChanged(pending);
}

void SweepControl::onWatchdog()
{
    // The id has to be forgotten before runSweep, which posts nothing while a sweep counts as
    // outstanding.
    logMessage(LogLevel::Warning, "Continuous sweep stalled; retrying after the device worker becomes available");
    forgetSweep();
    runSweep();
}

void SweepControl::onSweepPartial(quint64 id, const Sweep& points)
{
    if (!deviceConnected_ || id != sweepId_)
        return;
    // start() without an argument reuses the last interval, so the time allowed counts from the
    // latest partial result. The check keeps sweeps that were posted without a watchdog from
    // gaining one.
    if (watchdogTimer_.isActive())
        watchdogTimer_.start();
    emit sweepPartial(points);
}

void SweepControl::onSweepFinished(quint64 id, const Sweep& points, const QString& error)
{
    if (id != sweepId_)
        return;
    printTiming(points, error);
    // Read before forgetSweep, which clears the flag.
    const bool wasCapture = capturePending_;
    forgetSweep();
    if (!deviceConnected_)
        return;

    // Copied, because an early startSweep below overwrites postedSource_ with the source of the
    // next request.
    const Source source = postedSource_;
    const bool ok = error.isEmpty();
    const bool gotPoints = ok && !points.isEmpty();
    const double lastSweepMs = service_.linkStats().lastSweepMs;
    // The device measures the next sweep while this one is being drawn.
    if (continuous_ && gotPoints && !wasCapture && worthPostingEarly(lastSweepMs) && deviceReady())
        startSweep();

    if (wasCapture)
        emit captureFinished(id, points, error);
    if (ok) {
        // A result without an error but also without points still replaces lastSweep_, leaving it
        // empty; gotPoints affects only the pacing.
        lastSweep_ = points;
        lastSource_ = source;
    } else if (service_.isConnected()) {
        status_.show("Error: {0}", {error});
    }
    emit sweepFinished(ok);

    if (continuous_) {
        logContinuousRate(lastSweepMs);
        // The next sweep may already be out, posted early above or by a listener of the signals.
        if (!sweepInFlight())
            sweepTimer_.start(rearmDelayMs(gotPoints, service_.isSimulator()));
    } else if (ok) {
        handBackDevice();
    }
}

void SweepControl::logContinuousRate(double lastSweepMs)
{
    // The clock is invalid until its first start, so the first result is logged at once. With
    // sweeps of 100 ms, about one result in twenty is logged after that.
    if (sinceContinuousLog_.isValid() && sinceContinuousLog_.elapsed() < kContinuousLogIntervalMs)
        return;
    sinceContinuousLog_.start();
    logMessage(
        LogLevel::Info,
        QString("Continuous: %1 points, sweep %2 ms").arg(lastSweep_.size()).arg(static_cast<qint64>(lastSweepMs)));
}
