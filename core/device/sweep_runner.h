#pragma once

#include "core/base/sweep_point.h"
#include "core/device/device_records.h"

#include <QElapsedTimer>

#include <functional>

class VnaDevice;

/// A stretch that a driver sweeps linearly in one call.
struct SweepSegment
{
    double start = 0.0; ///< Hz
    double stop = 0.0;  ///< Hz
    int points = 0;
};

/// The driver calls that make up one pass of `request` on a device with `maxPoints`. A logarithmic sweep is a chain of
/// up to 32 segments whose ends lie on the logarithmic grid; neighbours share their common point.
QList<SweepSegment> planSegments(const SweepRequest& request, int maxPoints);

/// How a sweep ended.
struct SweepResult
{
    Sweep points; ///< All that were asked for, or none.
    QString error;
    bool deviceSilent = false; ///< The driver failed or delivered nothing, as opposed to something unusable.
};

/// Turns one request into driver calls: averaging passes, logarithmic segments, partial lists and the grid check.
class SweepRunner
{
public:
    struct Observer
    {
        std::function<bool()> cancelled;
        std::function<void(const Sweep&)> partial; ///< May be empty. Never called while averaging.
        int partialIntervalMs = 0;
    };

    /// `device` must be prepared for sweeping. It reports to the runner for as long as that lives.
    SweepRunner(VnaDevice& device, const SweepRequest& request, Observer observer);
    ~SweepRunner();
    Q_DISABLE_COPY_MOVE(SweepRunner)

    /// Call it once.
    SweepResult run();

private:
    bool measurePass();
    bool measureSegment(SweepSegment segment);
    bool gridIsSound(const Sweep& firstPass) const;
    qsizetype sharedPoints() const { return pass_.isEmpty() ? 0 : 1; }
    bool partialIsDue(qsizetype segmentPoints) const;
    void reportPartial(const Sweep& segmentSoFar);

    VnaDevice& device_;
    const Observer observer_;
    const QList<SweepSegment> segments_;
    const int passes_;
    qsizetype pointCount_ = 1;

    Sweep pass_; ///< The finished segments of the current pass.
    SweepResult result_;
    QElapsedTimer sincePartial_;
    qsizetype lastPartialSize_ = 0;
};
