/*
 * Checks how single, continuous and capture sweeps travel from the sweep control to the device
 * worker and back. The scripted driver numbers its sweeps, so a list such as 1, 0, 3 tells which
 * call was stored and which one failed. Answers come back as queued events; a test therefore waits
 * for a number of results or drains the worker before it looks at the driver's calls.
 */
#include "tests/app/sweep/sweep_bench.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

constexpr int kNeverMs = 3'600'000;
constexpr auto kStalled = "Continuous sweep stalled; retrying after the device worker becomes available";

struct SweepControlTest : testing::Test, SweepBench
{
    SweepControlTest()
    {
        stimulus.setPoints(11);
        // After a failure the last good sweep is still stored and stored() would repeat its
        // number, so 0 marks the failure instead.
        QObject::connect(&sweeps, &SweepControl::sweepFinished, [this](bool ok) { results.append(ok ? stored() : 0); });
    }

    /// Which call of the driver, counted from 1, measured `lastSweep`.
    int stored() const { return sweeps.lastSweep().isEmpty() ? 0 : qRound(sweeps.lastSweep().first().s11.real()); }

    [[nodiscard]] bool waitForResults(int count)
    {
        // Continuous sweeping can deliver more than was waited for, which is why such tests
        // compare only the first results.
        return waitUntil([&] { return results.size() >= count; });
    }

    /// Lets the worker serve all that it has been asked, and delivers its answers.
    void drain()
    {
        // The call blocks until the worker has reached it, so earlier requests are done by then.
        // Sending the posted events afterwards delivers the queued answers without waiting for new
        // ones.
        service.setSimDut(SimDut::Antenna);
        QCoreApplication::sendPostedEvents();
    }

    LogCapture log;
    QList<int> results; ///< `stored()` after each good sweep, 0 for a failed one
};

TEST(SweepPacing, TheWatchdogGrowsWithTheSweep)
{
    EXPECT_EQ(watchdogMs({.points = 2}, 0), 10'400);
    EXPECT_EQ(watchdogMs({.points = 101}, 300), 30'200);
    // The figures fit 10,000 ms plus 200 ms for each point of each average: 10,000 + 101 × 4 × 200
    // = 90,800.
    EXPECT_EQ(watchdogMs({.points = 101, .averages = 4}, 300), 90'800);
    // Here the second argument decides, since 101 points alone would give only 30,200.
    EXPECT_EQ(watchdogMs({.points = 101}, 20'000.2), 90'000);
    // At 200 ms a point this would be over 419 million ms, so the upper limit of one hour applies.
    EXPECT_EQ(watchdogMs({.points = 65535, .averages = 32}, 0), 3'600'000);
}

TEST_F(SweepControlTest, RefusesToSweepWithoutADevice)
{
    sweeps.runSweep();
    EXPECT_EQ(status.text(), "Not connected");
    QString error;
    EXPECT_TRUE(sweeps.measureBlocking(&error).isEmpty());
    EXPECT_EQ(error, "Not connected");

    sweeps.armContinuous();
    EXPECT_FALSE(sweeps.continuous());
    // Arming without a device starts nothing but is remembered. Taking the wish clears it, so the
    // second call finds none.
    EXPECT_TRUE(sweeps.takeContinuousWanted());
    EXPECT_FALSE(sweeps.takeContinuousWanted());
}

TEST_F(SweepControlTest, OnlyAGoodSingleSweepIsKeptAndHandsTheDeviceBack)
{
    // Call 2 delivers 5 points where 11 were asked for, which has to count as a failed sweep.
    script.edit = [](int call, Sweep& points, QString*) { points.resize(call == 2 ? 5 : points.size()); };
    connectDevice();
    sweeps.runSweep();
    sweeps.runSweep(); // one is outstanding
    ASSERT_TRUE(waitForResults(1));
    drain();
    // Two requests, one "sweep": the second request was dropped and not queued for later.
    EXPECT_EQ(script.takeCalls(), (QStringList{"single", "pause", "sweep", "resume"}));
    EXPECT_EQ(sweeps.lastSweep().size(), 11);
    EXPECT_EQ(sweeps.headerComments(), (QStringList{"Hardware: Scripted", "Firmware: 0.0  Protocol: 0"}));

    sweeps.runSweep();
    ASSERT_TRUE(waitForResults(2));
    drain();
    EXPECT_THAT(results, ElementsAre(1, 0));
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(status.text().startsWith("Error: "));
    EXPECT_THAT(script.takeCalls(), Not(Contains("resume")));
}

TEST_F(SweepControlTest, ASweepFromBeforeAChangeDoesNotStandInForTheNewOne)
{
    connectDevice();
    sweeps.runSweep();
    service.setSimDut(SimDut::Antenna); // returns once the result is on its way
    // The first result is already queued, so the control itself has to tell that it is out of
    // date. Only call 2 may be recorded.
    sweeps.sweepAfresh();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_THAT(results, ElementsAre(2));

    sweeps.startCapture();
    QSignalSpy captured(&sweeps, &SweepControl::captureFinished);
    // An outstanding capture is left to finish instead of being replaced: call 3 completes it and
    // also counts as an ordinary result.
    sweeps.sweepAfresh();
    ASSERT_TRUE(waitForResults(2));
    drain();
    EXPECT_EQ(captured.size(), 1);
    EXPECT_THAT(results, ElementsAre(2, 3));
}

TEST_F(SweepControlTest, ATwoPortSweepStaysOneWhenItsDeviceIsGoneBeforeTheResultArrives)
{
    service.requestOpenSimulator(SimDut::Filter, true);
    drain();
    sweeps.adoptDevice();
    const QString hardware = "Hardware: " + service.info().name;
    sweeps.runSweep();
    service.close();
    ASSERT_TRUE(waitForResults(1));
    // Both the two-port mark and the header must describe the device that measured the sweep,
    // although it is closed by now.
    EXPECT_TRUE(sweeps.lastSweepTwoPort());
    EXPECT_THAT(sweeps.headerComments(), Contains(hardware));
}

TEST_F(SweepControlTest, ContinuousSweepingOutlastsAnErrorAndTakesUpEdits)
{
    // Call 2 fails for want of points; a result from call 3 then proves that sweeping went on by
    // itself.
    script.edit = [](int call, Sweep& points, QString*) { points.resize(call == 2 ? 5 : points.size()); };
    connectDevice();
    sweeps.armContinuous();
    ASSERT_TRUE(waitForResults(3));
    EXPECT_THAT(results.first(3), ElementsAre(1, 0, 3));
    EXPECT_THAT(log.lines(LogLevel::Info), Contains("Continuous: 11 points, sweep 0 ms"));

    // Edited in MHz, reported in Hz: 145 becomes 145e6 in the last point of a later sweep.
    stimulus.editStop(145);
    ASSERT_TRUE(waitUntil([&] { return sweeps.lastSweep().last().freq == 145e6; }));
    EXPECT_THAT(script.takeCalls(), Not(Contains("resume")));

    sweeps.toggleContinuous(false);
    drain();
    EXPECT_THAT(script.takeCalls(), Contains("resume"));
    // The calls were emptied just above, so a "sweep" found after this further round of events
    // would mean that sweeping had not stopped.
    QCoreApplication::processEvents();
    drain();
    EXPECT_THAT(script.takeCalls(), Not(Contains("sweep")));
}

TEST_F(SweepControlTest, TheDeviceMeasuresOnWhileALongSweepIsDrawn)
{
    // The bound lies at 20 ms. Below it the next sweep waits until the listeners of sweepFinished
    // are done, so one has begun; from 20 ms on a second is already under way.
    for (const auto& [sweepMs, sweepsBegun] : {std::pair(19.0, 1), std::pair(20.0, 2)}) {
        script.sweepMs = sweepMs;
        connectDevice();
        QStringList callsWhileDrawing;
        const auto draw = QObject::connect(&sweeps, &SweepControl::sweepFinished, [&] {
            service.setSimDut(SimDut::Antenna); // returns once the worker is idle
            callsWhileDrawing = script.takeCalls();
            // Switches continuous sweeping off, which the wait below looks for, so that there is
            // just one drawing in each pass.
            sweeps.abandonSweep();
        });
        sweeps.toggleContinuous(true);
        ASSERT_TRUE(waitUntil([&] { return !sweeps.continuous(); }));
        QObject::disconnect(draw);
        EXPECT_EQ(callsWhileDrawing.count("sweep"), sweepsBegun);
    }
}

TEST_F(SweepControlTest, AWithheldSweepTripsTheWatchdogAndItsLateResultChangesNothing)
{
    QSemaphore withholding;
    QSemaphore letGo;
    // Runs after a failed ASSERT too. Without the release the worker would stay blocked in call 2
    // and could not be shut down. As the guard is declared after the semaphores, the worker has
    // stopped before they are destroyed.
    const auto freeTheWorker = qScopeGuard([&] {
        letGo.release();
        service.shutdown();
    });
    script.edit = [&](int call, Sweep&, QString*) {
        if (call == 2) {
            withholding.release();
            letGo.acquire();
        }
    };
    // The second sweep's watchdog starts only once that sweep hangs, so that load cannot change the order.
    int posted = 0;
    // The request must be with the worker before this rule is asked, because the rule waits for
    // call 2 to begin. Only then does the second request get 1 ms; the others get an hour and
    // cannot expire during the test.
    sweeps.setWatchdogRule(
        [&](const SweepRequest&, double) { return ++posted == 2 && withholding.tryAcquire(1, 60'000) ? 1 : kNeverMs; });
    connectDevice();
    sweeps.toggleContinuous(true);
    // The third request is the retry, posted while call 2 still blocks the worker.
    ASSERT_TRUE(waitUntil([&] { return posted == 3; }));
    EXPECT_THAT(log.lines(LogLevel::Warning), ElementsAre(kStalled));

    // The service holds a replaced result back itself, unless that was on its way already.
    const QSignalSpy partials(&sweeps, &SweepControl::sweepPartial);
    // Carries the id of the replaced sweep and a value of 2.0, so stored() would turn from 1 to 2
    // if it were accepted.
    const Sweep late(11, {1e6, 2.0, {}, {}, {}});
    emit service.sweepPartial(2, late.first(5));
    emit service.sweepFinished(2, late, {});
    sweeps.runSweep();
    EXPECT_EQ(partials.count(), 0);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(posted, 3); // the retry still counts as outstanding

    letGo.release();
    ASSERT_TRUE(waitForResults(3));
    EXPECT_THAT(results.first(3), ElementsAre(1, 3, 4));
    EXPECT_THAT(log.lines(LogLevel::Warning), ElementsAre(kStalled));
}

TEST_F(SweepControlTest, ACaptureTakesThePlaceOfTheOutstandingSweep)
{
    connectDevice();
    sweeps.runSweep();
    ASSERT_TRUE(waitForResults(1));
    // Holds the continuous sweep, call 2, at a point, so that it is certainly outstanding when the
    // capture begins.
    script.holdAtPoint = 5;
    sweeps.toggleContinuous(true);
    ASSERT_TRUE(waitUntil([&] { return script.holding.load(); }));

    const SweepControl::Capture capture = sweeps.startCapture();
    EXPECT_TRUE(capture.request.bypassDeviceCalibration && !capture.request.continuous);
    EXPECT_TRUE(sweeps.capturePending());
    int captures = 0;
    QObject::connect(&sweeps, &SweepControl::captureFinished, [&](quint64 id, const Sweep& points) {
        ++captures;
        EXPECT_EQ(id, capture.sweepId);
        EXPECT_EQ(points.first().s11, 3.0);
        // The capture is announced before its points become the last sweep, hence still 1 here;
        // sweepFinished records the 3 afterwards.
        EXPECT_EQ(stored(), 1);
        EXPECT_FALSE(sweeps.capturePending());
    });
    script.holdAtPoint = -1;
    ASSERT_TRUE(waitForResults(3));
    // Call 2 gave way to the capture, call 3. Call 4 shows that continuous sweeping resumed
    // without being asked.
    EXPECT_THAT(results.first(3), ElementsAre(1, 3, 4));

    // Each way of ending a capture must clear it at once and keep its late result from being
    // announced. releaseDevice comes last because the control has no device after it.
    for (const auto end : {&SweepControl::cancelCapture, &SweepControl::abandonSweep, &SweepControl::releaseDevice}) {
        sweeps.startCapture();
        std::invoke(end, sweeps);
        EXPECT_FALSE(sweeps.capturePending());
        drain();
    }
    EXPECT_EQ(captures, 1);
}

TEST_F(SweepControlTest, ALossThatIsStillToBeReportedLeavesContinuousSweepingOn)
{
    connectDevice();
    script.unplugged = true;
    sweeps.toggleContinuous(true);
    ASSERT_TRUE(waitUntil([&] { return status.text() == "Not connected"; }));
    // The failed sweep alone does not switch continuous sweeping off; releasing the device does.
    EXPECT_TRUE(sweeps.continuous());
    sweeps.releaseDevice();
    EXPECT_FALSE(sweeps.continuous());
}

TEST_F(SweepControlTest, ASweepOfTheDeviceBeforeIsNotTakenForTheNewOnes)
{
    connectDevice();
    sweeps.runSweep();
    // Connects again without releasing first, so adopting the device has to drop the outstanding
    // sweep.
    connectDevice(); // the result is on its way by now
    drain();
    EXPECT_TRUE(sweeps.lastSweep().isEmpty());
    // Would be refused if the dropped sweep still counted as outstanding.
    sweeps.runSweep();
    EXPECT_TRUE(waitForResults(1));
}

} // namespace
