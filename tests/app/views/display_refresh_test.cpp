/*
 * Checks how often sweeps are drawn and what is drawn while one is still running. The pacer and
 * the overlay are tested on their own, with the time passed in as a number, so no clock is
 * involved. The fixture tests then send sweeps through the correction and the refresh and read the
 * result from the pane inputs.
 */
#include "app/views/partial_overlay.h"
#include "tests/app/views/display_bench.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait.h"

#include <QScopeGuard>

namespace {

using DisplayRefreshTest = DisplayTest;
using Work = RefreshPacer::Work;

// A sweep ends every 40 ms. The one at 200 ms is painted because 200 ms have passed since the
// paint at 0, but its readouts wait until 400.
TEST(RefreshPacerTest, ContinuousSweepsArePaintedEvery200MsAndReadEvery400)
{
    RefreshPacer pacer;
    QList<int> painted;
    QList<int> read;
    for (int nowMs = 0; nowMs <= 1000; nowMs += 40) {
        pacer.noteSweepFinished(true);
        const Work work = pacer.takeRefresh(nowMs, true);
        if (work.charts)
            painted.append(nowMs);
        if (work.readouts)
            read.append(nowMs);
    }
    EXPECT_EQ(painted, QList({0, 200, 400, 600, 800, 1000}));
    EXPECT_EQ(read, QList({0, 400, 800}));
    // The readouts that were not due at 1000 ms are not made up for later. With false as the
    // second argument the pace does not count, and both parts are due even twice at the same time.
    EXPECT_EQ(pacer.takeRefresh(9000, true), Work(false, false)) << "nothing is new";
    EXPECT_EQ(pacer.takeRefresh(9000, false), Work(true, true));
    EXPECT_EQ(pacer.takeRefresh(9000, false), Work(true, true));
}

TEST(RefreshPacerTest, PartialSweepsShareThePaceAndShowOnlyWhenSlow)
{
    RefreshPacer pacer;
    // Until a partial sweep has been shown, the third argument has to reach 800. After that 10 or
    // 0 will do, and the 200 ms pace decides: 199 is too early, 200 is not.
    EXPECT_FALSE(pacer.takePartial(0, true, 799));
    EXPECT_TRUE(pacer.takePartial(0, true, 800));
    EXPECT_FALSE(pacer.takePartial(199, false, 10));
    EXPECT_TRUE(pacer.takePartial(200, false, 10));
    EXPECT_TRUE(pacer.takePartial(400, true, 0));

    pacer.noteSweepFinished(true);
    // The partial painted at 400 holds back the charts at 450, but it did not touch the readouts,
    // so these are due.
    EXPECT_EQ(pacer.takeRefresh(450, true), Work(false, true));
    pacer.noteSweepFinished(false);
    EXPECT_TRUE(pacer.takePartial(451, true, 0));
}

// Gives all points the same S11, which then tells from which sweep a point of the overlay came.
Sweep sweepAt(const QList<double>& freqs, double s11)
{
    Sweep points;
    for (const double freq : freqs)
        points.append({freq, s11, {}, {}, {}});
    return points;
}

TEST(PartialOverlayTest, KeepsTheOldTailOnlyOnTheSameGrid)
{
    const Sweep old = sweepAt({100, 200, 300}, 1);
    const Sweep fresh = sweepAt({100, 200}, 2);
    // Two new points cover 100 and 200, and the old point at 300 is kept. A different start, stop
    // or point count drops the tail, and so does an old middle point of 173 between matching ends.
    EXPECT_EQ(overlayPartial(old, fresh, {100, 300, 3}), fresh + old.mid(2));
    EXPECT_EQ(overlayPartial(old, fresh, {99, 300, 3}), fresh);
    EXPECT_EQ(overlayPartial(old, fresh, {100, 400, 3}), fresh);
    EXPECT_EQ(overlayPartial(old, fresh, {100, 300, 4}), fresh);
    EXPECT_EQ(overlayPartial({}, fresh, {100, 300, 3}), fresh);
    EXPECT_EQ(overlayPartial(sweepAt({100, 173, 300}, 1), fresh, {100, 300, 3}), fresh);

    const Sweep oldCw = sweepAt({100, 100, 100}, 1);
    const Sweep freshCw = sweepAt({100, 100}, 2);
    EXPECT_EQ(overlayPartial(oldCw, freshCw, {100, 100, 3, SweepMode::ZeroSpan}), freshCw + oldCw.mid(2));
}

TEST_F(DisplayRefreshTest, ASweepInProgressIsCorrectedAndLaidOverTheOneBefore)
{
    const LogCapture log;
    qputenv("QUARLYN_LOG_PARTIAL", "1");
    const auto unset = qScopeGuard([] { qunsetenv("QUARLYN_LOG_PARTIAL"); });
    calibration.setPortExtension({.s21OffsetDb = 20});
    sweep();

    const Sweep partial = sweepAt({100e6, 101e6}, 0);
    // The pacer can refuse an early partial, so it is sent again until its zero S11 arrives in the
    // pane.
    ASSERT_TRUE(waitUntil([&] {
        emit sweeps.sweepPartial(partial);
        return pane(0).inputs().points.first().s11 == 0.0;
    }));

    const Sweep& drawn = pane(0).inputs().points;
    ASSERT_EQ(drawn.size(), 101);
    // Index 2 is the first point left from the full sweep; the 20 dB offset is a factor of ten in
    // amplitude.
    EXPECT_NEAR(drawn[2].s21.real(), 20, 1e-9);
    EXPECT_EQ(log.lines(LogLevel::Info).last(), "paint: 101 pts, new 2, head S11 -240.0 dB S21 -240.0 dB");
}

TEST_F(DisplayRefreshTest, StoppingDrawsTheSweepThatWasHeldBack)
{
    connectDevice();
    QObject stopper;
    // Stops at the first sweep that has ended but is not in the pane. The stopper is the context
    // object, so the connection ends with it.
    QObject::connect(&sweeps, &SweepControl::sweepFinished, &stopper, [&] {
        if (pane(0).inputs().points != sweeps.lastSweep())
            sweeps.toggleContinuous(false);
    });
    sweeps.toggleContinuous(true);
    ASSERT_TRUE(waitUntil([&] { return !sweeps.continuous(); }));
    EXPECT_EQ(pane(0).inputs().points, sweeps.lastSweep());
}

TEST_F(DisplayRefreshTest, RangeAndCorrectionShowWithoutANewSweep)
{
    sweep();
    stimulus.setStimulusRange(120, 130);
    EXPECT_EQ(pane(0).inputs().rangeMHz, AxisRange(120, 130));
    stimulus.setMode(SweepMode::ZeroSpan);
    EXPECT_TRUE(pane(0).inputs().zeroSpan);
    // The points already measured are corrected anew.
    calibration.setPortExtension({.s21OffsetDb = 20});
    EXPECT_NEAR(pane(1).inputs().points.first().s21.real(), 20, 1e-9);
}

} // namespace
