#pragma once

#include "core/device/sweep_runner.h"
#include "core/device/vna_device.h"

#include <QStringList>

#include <atomic>
#include <mutex>

/// What a `ScriptedVna` does and what was asked of it. It outlives the driver, which the service deletes.
class Script
{
public:
    /// Changes the points of driver call number `call`, counted from 1, or fails it.
    std::function<void(int call, Sweep& points, QString* error)> edit;
    int maxPoints = 1001;
    double sweepMs = 0.0;              ///< What each sweep claims to have taken.
    std::atomic<int> holdAtPoint = -1; ///< Sweeps stall at this point until it changes or they are cancelled.
    std::atomic<bool> holding = false;
    std::atomic<bool> unplugged = false;

    void note(const QString& call)
    {
        const std::lock_guard guard(mutex_);
        calls_.append(call);
    }

    /// The calls since the last time this was asked.
    QStringList takeCalls()
    {
        const std::lock_guard guard(mutex_);
        return std::exchange(calls_, {});
    }

private:
    std::mutex mutex_;
    QStringList calls_;
};

/// A driver without a device. In call number n it measures S11 = n, S21 = 2n, S12 = 3n and S22 = 4n on a linear grid,
/// offering a partial list after every point.
class ScriptedVna : public VnaDevice
{
public:
    explicit ScriptedVna(Script& script);

    const QList<SweepSegment>& segments() const { return segments_; }

    bool open(const QString&, QString*) override { return true; }
    void close() override { script_.note("close"); }
    bool isOpen() const override { return true; }
    bool connectionLost() override { return script_.unplugged; }
    const VnaInfo& info() const override { return info_; }
    QString serialNumber() const override { return "1234"; }
    void pause() override { script_.note("pause"); }
    void resume() override { script_.note("resume"); }
    void setContinuous(bool on) override { script_.note(on ? "continuous" : "single"); }
    Sweep sweep(double startHz, double stopHz, int points, QString* error) override;
    void setAveraging(int) override { script_.note("averaging"); }
    double batteryVoltage() override { return 3.7; }

private:
    Script& script_;
    VnaInfo info_;
    QList<SweepSegment> segments_;
};
