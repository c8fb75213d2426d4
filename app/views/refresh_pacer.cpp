/*
 * Limits drawing by comparing the given time with the last paint, which full and partial refreshes
 * share; a finished sweep stays pending until a full refresh takes it.
 */
#include "app/views/refresh_pacer.h"

namespace {

constexpr int kPaintIntervalMs = 200;
constexpr int kReadoutIntervalMs = 400;
/// Continuous sweeps that take less are shown only when complete.
constexpr double kSlowSweepMs = 800.0;

bool isDue(const std::optional<qint64>& lastMs, qint64 nowMs, int intervalMs)
{
    return !lastMs || nowMs - *lastMs >= intervalMs;
}

} // namespace

void RefreshPacer::noteSweepFinished(bool ok)
{
    // Forgetting the last paint makes the next partial sweep due without a wait.
    if (ok)
        undrawn_ = true;
    else
        lastPaintMs_.reset();
}

RefreshPacer::Work RefreshPacer::takeRefresh(qint64 nowMs, bool continuous)
{
    const Work work{!continuous || (undrawn_ && isDue(lastPaintMs_, nowMs, kPaintIntervalMs)),
                    !continuous || (undrawn_ && isDue(lastHeavyMs_, nowMs, kReadoutIntervalMs))};
    if (work.charts) {
        lastPaintMs_ = nowMs;
        undrawn_ = false;
    }
    if (work.readouts)
        lastHeavyMs_ = nowMs;
    return work;
}

bool RefreshPacer::takePartial(qint64 nowMs, bool continuous, double lastSweepMs)
{
    // In continuous mode a 300 ms sweep keeps partial ones back; after 800 ms, or an unknown 0,
    // only the paint interval counts.
    const bool fast = continuous && lastSweepMs > 0.0 && lastSweepMs < kSlowSweepMs;
    if (fast || !isDue(lastPaintMs_, nowMs, kPaintIntervalMs))
        return false;
    lastPaintMs_ = nowMs;
    return true;
}
