/*
 * Computes the delays and time limits of continuous sweeping from its arguments alone, keeping no
 * state.
 */
#include "app/sweep/sweep_pacing.h"

#include "core/device/device_records.h"

#include <algorithm>

namespace {

constexpr double kSlowestPointMs = 50;
constexpr double kWatchdogFactor = 4;
constexpr double kWatchdogMinMs = 10'000;
constexpr double kWatchdogMaxMs = 3'600'000;

constexpr double kEarlyPostMinMs = 20;
constexpr int kRetryDelayMs = 50;
constexpr int kSimulatorDelayMs = 30;

} // namespace

int watchdogMs(const SweepRequest& request, double lastSweepMs)
{
    // For 201 points, one average and no longer last sweep, 50 × 201 = 10,050 ms are expected and
    // 4 × 10,050 + 10,000 = 50,200 ms allowed. For 20,000 points, 4,010,000 ms is cut to
    // 3,600,000.
    const double expectedMs = std::max(kSlowestPointMs * request.points * request.averages, lastSweepMs);
    return static_cast<int>(std::clamp(kWatchdogFactor * expectedMs + kWatchdogMinMs, kWatchdogMinMs, kWatchdogMaxMs));
}

bool worthPostingEarly(double lastSweepMs)
{
    return lastSweepMs >= kEarlyPostMinMs;
}

int rearmDelayMs(bool gotPoints, bool simulator)
{
    if (!gotPoints)
        return kRetryDelayMs;
    return simulator ? kSimulatorDelayMs : 0;
}
