#pragma once

#include <QtGlobal>

#include <optional>

/// Decides what may be redrawn when, so that drawing never limits the rate of sweeps. Times are milliseconds of a
/// monotonic clock. A yes counts as done.
class RefreshPacer
{
public:
    struct Work
    {
        bool charts = false;
        bool readouts = false; ///< markers, analysis and limits

        bool operator==(const Work&) const = default;
    };

    /// There is a new sweep to draw; or, after a failure, the next partial one is to show at once.
    void noteSweepFinished(bool ok);

    Work takeRefresh(qint64 nowMs, bool continuous);

    /// `lastSweepMs` is how long the sweep before took; 0 when that is unknown.
    bool takePartial(qint64 nowMs, bool continuous, double lastSweepMs);

private:
    bool undrawn_ = false;
    std::optional<qint64> lastPaintMs_;
    std::optional<qint64> lastHeavyMs_;
};
