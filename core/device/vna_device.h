#pragma once

#include "core/base/sweep_point.h"
#include "core/device/device_records.h"
#include "core/device/screenshot.h"

#include <functional>

/// What a driver asks and tells its owner while it sweeps. Any of the three may be empty; all must return quickly.
struct SweepCallbacks
{
    std::function<bool()> cancelCheck;                   ///< True: abandon the sweep.
    std::function<bool(int pointsSoFar)> partialGate;    ///< Whether a partial list is wanted now.
    std::function<void(const Sweep& soFar)> partialSink; ///< Receives the points measured so far.
};

/// The driver of one analyser. It is used from one thread, for one device, and never reopened.
///
/// Every `error` may be null. A failing operation sets it; a sweep that returns points leaves it empty.
class VnaDevice
{
public:
    VnaDevice() = default;
    virtual ~VnaDevice() = default;
    Q_DISABLE_COPY_MOVE(VnaDevice)

    /// Connects and reads the device's identity.
    virtual bool open(const QString& port, QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    /// Whether the link is known to be gone.
    virtual bool connectionLost() { return false; }

    virtual const VnaInfo& info() const = 0;
    virtual QString serialNumber() const { return {}; }
    virtual const LinkStats& stats() const { return stats_; }
    DeviceKind kind() const { return kind_; }
    int maxPoints() const { return info().maxPoints; }
    bool isSabrelVna() const { return kind_ == DeviceKind::Sabrel; }
    /// Whether the device measures S12 and S22 too.
    virtual bool isFullTwoPort() const { return false; }

    /// Takes the device over: it stops sweeping on its own.
    virtual void pause() = 0;
    /// Hands the device back to its own sweeping.
    virtual void resume() = 0;
    /// Tells whether the next sweep belongs to continuous sweeping.
    virtual void setContinuous(bool /*on*/) {}
    /// Called once before the passes and segments of a sweep.
    virtual void prepareSweep() { pause(); }
    void setSweepCallbacks(SweepCallbacks callbacks) { callbacks_ = std::move(callbacks); }
    /// Measures one linear sweep.
    virtual Sweep sweep(double startHz, double stopHz, int points, QString* error) = 0;

    virtual bool supportsAveraging() const { return true; }
    virtual void setAveraging(int n) = 0;
    /// In Hz; empty when the device offers no choice.
    virtual QList<int> supportedIfBandwidths() const { return {}; }
    virtual int ifBandwidth() const { return 0; }
    virtual void setIfBandwidth(int /*hz*/) {}

    /// In volts; 0 when unknown.
    virtual double batteryVoltage() = 0;
    virtual bool screenshot(Screenshot* out, QString* error);
    virtual bool setClock(qint64 secsSinceEpoch, QString* error);

protected:
    void setKind(DeviceKind kind) { kind_ = kind; }
    LinkStats& mutableStats() { return stats_; }

    /// Whether the owner wants the running sweep abandoned.
    bool sweepCancelled() const;
    /// Whether the owner wants the `pointsSoFar` points of the running sweep. Ask before building the list.
    bool wantsPartial(int pointsSoFar) const;
    /// Hands over the points measured so far, once `wantsPartial` has agreed.
    void deliverPartial(const Sweep& soFar) const;

private:
    SweepCallbacks callbacks_;
    DeviceKind kind_ = DeviceKind::None;
    LinkStats stats_;
};
