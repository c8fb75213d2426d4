/*
 * Checks which badge and which status text follow from a calibration summary. The tests start from
 * a complete, applied calibration and change one thing after another in the same summary, so the
 * order of the lines matters: each expectation builds on the changes above it.
 */
#include "app/calibration/calibration_summary.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace {

Sweep sweepOver(double startHz, double stopHz, int points)
{
    return CalibrationBench{.freqs = linearGrid(startHz, stopHz, points)}.truth(networks::line());
}

CalibrationSummary applied()
{
    const CalibrationBench bench;
    CalibrationSummary summary;
    summary.slot = bench.slot();
    summary.termFreqs = bench.freqs;
    summary.available = true;
    return summary;
}

TEST(CalibrationSummary, TheBadgeNamesTheWorstThatHolds)
{
    const Sweep wider = sweepOver(5e6, 3e9, 21);
    CalibrationSummary summary = applied();
    EXPECT_EQ(badgeState(summary, {}), BadgeState::Calibrated);
    EXPECT_EQ(badgeState(summary, sweepOver(10e6, 3e9, 21)), BadgeState::Calibrated);
    // Twice the steps over the same span: 74.75 MHz apart instead of 149.5 MHz, so every second
    // point falls between two calibrated frequencies.
    EXPECT_EQ(badgeState(summary, sweepOver(10e6, 3e9, 41)), BadgeState::Interpolated);
    EXPECT_EQ(badgeState(summary, wider), BadgeState::OutOfRange);
    // The sweep stays out of range from here on, which shows that each switch outranks that state.
    summary.switches.apply = false;
    EXPECT_EQ(badgeState(summary, wider), BadgeState::CalOff);
    summary.switches.device = true;
    EXPECT_EQ(badgeState(summary, wider), BadgeState::DeviceCal);

    summary = {};
    EXPECT_EQ(badgeState(summary, wider), BadgeState::NotCalibrated);
    summary.slot.freqs = {1e6};
    EXPECT_EQ(badgeState(summary, wider), BadgeState::CalOff);
    // Isolation data alone is enough to turn a slot that has only frequencies into an incomplete
    // calibration.
    summary.slot.isolation = {0.0};
    EXPECT_EQ(badgeState(summary, wider), BadgeState::Incomplete);
}

TEST(CalibrationSummary, TheStatusNamesTheKindOrWhatIsMeasured)
{
    CalibrationSummary summary = applied();
    EXPECT_EQ(calStatusText(summary), "CAL: SOLT ✓");
    summary.staging = true;
    summary.available = false;
    summary.slot.load.clear();
    EXPECT_EQ(calStatusText(summary), "CAL: O+S+T+I (incomplete) · staged");
    summary.slot = {};
    EXPECT_EQ(calStatusText(summary), "CAL: none");
}

} // namespace
