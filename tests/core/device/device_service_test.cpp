/*
 * Runs a DeviceService against a scripted analyser and compares what it did with three records:
 * the signals kept by the recorder, the calls noted by the script and the captured log. Queued
 * requests answer with a signal from a worker thread, so a test takes the expected events before
 * it relies on their outcome, whereas blocking calls hand back their result directly. A script is
 * set up before the sweep that it should influence, since the worker reads it while sweeping. The
 * last test builds a service of its own, because it needs a worker that hangs and a very short
 * shutdown limit.
 */
#include "core/device/device_service.h"
#include "tests/core/device/service_recorder.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"
#include "tests/support/scratch_home.h"
#include "tests/support/scripted_vna.h"

#include <QScopeGuard>
#include <QThread>

#include <thread>

#include <gmock/gmock.h>
#include <unistd.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Several expectations depend on the 11 points: 10 partial lists, "10 of 11 points" and a hold at
// point 5, which must lie inside the sweep.
const SweepRequest kRequest{1e6, 2e6, 11};

/// A service that finds a scripted device on the port "good".
class DeviceServiceTest : public testing::Test
{
protected:
    // The members exist by the time this body runs, and watching starts before a test can make its
    // first request, so no signal is missed.
    DeviceServiceTest() { events.watch(service); }

    // Called while `service` is being initialised; `script` is declared earlier and so already
    // exists. The opener keeps `this` and reads the script when a port is opened.
    DeviceServiceOptions options()
    {
        const auto open = [this](const QString& port, QString* reason) -> std::unique_ptr<VnaDevice> {
            if (port == "good")
                return std::make_unique<ScriptedVna>(script);
            // "silent" fails without giving a reason, which lets a test tell the first reason
            // given from the first port tried.
            if (port != "silent")
                *reason = port + " is empty.";
            return nullptr;
        };
        return {open, 0, 60'000};
    }

    // Opens by the blocking call, which adds no event, and drops the calls that opening made, so a
    // test compares just those of its own requests.
    void connectDevice()
    {
        ASSERT_TRUE(service.openPort("good"));
        script.takeCalls();
    }

    // Parks sweep number 1 at its point 5. Waiting for `holding` matters: without it, the next
    // request could reach the service before the sweep has begun and would not interrupt anything.
    void startHeldSweep()
    {
        script.holdAtPoint = 5;
        service.requestSweep(kRequest);
        ASSERT_TRUE(waitUntil([this] { return script.holding.load(); }));
    }

    LogCapture log;
    Script script;
    ServiceRecorder events;
    // Declared after the log, the script and the recorder, so it is destroyed before them while
    // its worker may still use them.
    DeviceService service{options()};
    QString error;
};

} // namespace

// Port "b" leaves no warning because the search ends at "good". The calls still include those made
// on opening, since this test does not go through connectDevice().
TEST_F(DeviceServiceTest, OpensTheFirstPortThatHoldsAnAnalyserAndClosesItAgain)
{
    service.requestOpen({"a", "good", "b"});
    EXPECT_THAT(events.take(), ElementsAre("opened good"));
    EXPECT_THAT(log.lines(LogLevel::Warning), ElementsAre("a: a is empty."));
    EXPECT_TRUE(service.isConnected());
    EXPECT_EQ(service.info().name, "Scripted");
    EXPECT_EQ(service.serialNumber(), "1234");
    EXPECT_EQ(service.protocolCheck(), ProtocolCheck());

    service.requestClose();
    EXPECT_FALSE(service.isConnected());
    EXPECT_THAT(events.take(), ElementsAre("closed"));
    EXPECT_THAT(script.takeCalls(), ElementsAre("pause", "resume", "close"));
    EXPECT_EQ(service.info(), VnaInfo());
    EXPECT_EQ(service.serialNumber(), "");
}

// The simulator is opened first so that the failures have something to clear. "silent" gives no
// reason and "b" comes too late, so the text of "a" is reported; an empty list of ports gets the
// general text.
TEST_F(DeviceServiceTest, AFailedOpenReportsTheFirstReasonAndLeavesNothingOfTheOldDevice)
{
    service.requestOpenSimulator(SimDut::Filter, true);
    service.requestOpen({"silent", "a", "b"});
    service.requestOpen({});
    EXPECT_THAT(events.take(3), ElementsAre("opened", "not opened a is empty.",
                                            "not opened No compatible VNA found on the available serial ports."));
    EXPECT_FALSE(service.isConnected());
    EXPECT_EQ(service.deviceKind(), DeviceKind::None);
    EXPECT_FALSE(service.isFullTwoPort());
    EXPECT_EQ(service.simDut(), std::nullopt);
}

// Each request still answers with its signal, and the refused sweep uses up number 1. The blocking
// calls return false or 0.0 instead.
TEST_F(DeviceServiceTest, WithoutADeviceEverythingSaysSo)
{
    service.requestSweep(kRequest);
    service.requestScreenshot();
    service.requestFlash("image");
    EXPECT_THAT(events.take(3),
                ElementsAre("sweep 1: 0 points Not connected", "screen 0x0 Not connected",
                            "not flashed Firmware update over the serial link is only implemented for the MorvaVNA."));
    EXPECT_FALSE(service.setClock(0, &error));
    EXPECT_EQ(error, "Not connected");
    EXPECT_EQ(service.batteryVoltage(), 0.0);
}

TEST_F(DeviceServiceTest, ADeviceInItsBootloaderDoesNotSweep)
{
    // A device that reports no points at all counts as being in its bootloader. Refusing the sweep
    // does not end the connection.
    script.maxPoints = 0;
    connectDevice();
    EXPECT_TRUE(service.isInFirmwareUpdateMode());
    EXPECT_THAT(service.sweep(kRequest, &error), IsEmpty());
    EXPECT_EQ(error, "The connected device is in firmware update mode.");
    EXPECT_TRUE(service.isConnected());
}

// One pair of pause and resume encloses both sweeps that `averages = 2` asks for, and a second
// pair encloses the averaging. setMorvaPower() leaves no call on this device.
TEST_F(DeviceServiceTest, TakesTheDeviceOverForEachJob)
{
    connectDevice();
    SweepRequest request = kRequest;
    request.continuous = true;
    request.averages = 2;
    service.requestSweep(request);
    service.requestResume();
    service.setAveraging(4);
    service.setMorvaPower(1, 1);
    EXPECT_THAT(script.takeCalls(),
                ElementsAre("continuous", "pause", "sweep", "sweep", "resume", "pause", "averaging", "resume"));

    service.requestScreenshot();
    // The first event belongs to the averaged sweep above: two passes on the device, but one
    // signal.
    EXPECT_THAT(events.take(2),
                ElementsAre("sweep 1: 11 points", "screen 0x0 Screenshot not supported by this device."));
}

// The blocking sweep takes no number, so the queued one after it is still sweep 1. Its 11 points
// give 10 partial lists; the complete list comes with the final signal.
TEST_F(DeviceServiceTest, OnlyAQueuedSweepReportsPartialLists)
{
    connectDevice();
    EXPECT_EQ(service.sweep(kRequest).size(), 11);
    EXPECT_THAT(events.partials(), IsEmpty());
    service.requestSweep(kRequest);
    EXPECT_THAT(events.take(), ElementsAre("sweep 1: 11 points"));
    EXPECT_EQ(events.partials().size(), 10);
}

TEST_F(DeviceServiceTest, TheEnvironmentCanSwitchPartialListsOff)
{
    // The variable is read once, so this needs a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process of the death test. A failed expectation there would not reach the
    // parent, so the result travels as the exit code.
    const auto sweepAndExit = [this] {
        qputenv("QUARLYN_NO_PARTIAL", "1");
        connectDevice();
        service.requestSweep(kRequest);
        const bool whole = events.take() == QStringList{"sweep 1: 11 points"} && events.partials().isEmpty();
        // _exit() runs no destructors, so the scratch directory has to be removed by hand first.
        ScratchHome::removeBeforeExit();
        _exit(whole ? 0 : 1);
    };
    EXPECT_EXIT(sweepAndExit(), testing::ExitedWithCode(0), "");
}

TEST_F(DeviceServiceTest, ReportsALongBlockingWaitWhenAskedTo)
{
    qputenv("QUARLYN_LOG_TIMING", "1");
    // The variable belongs to the whole process; the guard clears it on every way out, so later
    // tests do not print timings.
    const auto restore = qScopeGuard([] { qunsetenv("QUARLYN_LOG_TIMING"); });
    script.edit = [](int, Sweep&, QString*) { QThread::msleep(110); };
    connectDevice();
    // Capturing begins after the device is open, and the pattern must match the entire output, so
    // the sweep has to print exactly one line.
    testing::internal::CaptureStderr();
    service.sweep(kRequest);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::MatchesRegex("TIMING blocking wait: [0-9]+ ms\n"));
}

// Sweep 1 is held, sweep 2 waits behind it and sweep 3 replaces both. Asking for 3 points instead
// of 11 shows in the event whose result arrived. Giving up a sweep must not count as losing the
// device.
TEST_F(DeviceServiceTest, ASupersededSweepEndsWithoutASignal)
{
    connectDevice();
    startHeldSweep();
    service.requestSweep(kRequest);
    EXPECT_EQ(service.requestSweep({1e6, 2e6, 3}), 3u);
    EXPECT_THAT(events.take(), ElementsAre("sweep 3: 3 points"));
    EXPECT_TRUE(service.isConnected());
}

TEST_F(DeviceServiceTest, ClosingAbandonsTheSweep)
{
    connectDevice();
    startHeldSweep();
    EXPECT_EQ(service.info().name, "Scripted"); // Getters do not wait for the worker.
    service.requestClose();
    EXPECT_THAT(events.take(), ElementsAre("closed"));
}

TEST_F(DeviceServiceTest, OnlyAQueuedSweepWithoutAnyPointMeansALostDevice)
{
    // The call count selects the failure: the first sweep comes back one point short, later ones
    // fail with a text.
    script.edit = [](int call, Sweep& points, QString* reason) {
        if (call == 1)
            points.removeLast();
        else
            *reason = "Broken.";
    };
    connectDevice();
    service.requestSweep(kRequest);
    // The same failure that makes a queued sweep report a lost device leaves the connection alone
    // when the sweep is a blocking one.
    EXPECT_THAT(service.sweep(kRequest, &error), IsEmpty());
    EXPECT_EQ(error, "Broken.");
    EXPECT_THAT(events.take(), ElementsAre("sweep 1: 0 points Sweep returned 10 of 11 points."));
    EXPECT_TRUE(service.isConnected());

    service.requestSweep(kRequest);
    EXPECT_THAT(events.take(2), ElementsAre("lost good: device stopped answering", "sweep 2: 0 points Broken."));
    EXPECT_THAT(log.lines(LogLevel::Warning),
                ElementsAre("Device lost: it stopped answering (device stopped answering)"));
    EXPECT_FALSE(service.isConnected());
    // After a loss the identity stays readable, whereas requestClose() resets it.
    EXPECT_EQ(service.info().name, "Scripted");
}

// The finding that the port has gone does not discard what was measured: the 11 points follow the
// loss signal, and the voltage is still returned. The loss ends the connection, hence the second
// connectDevice().
TEST_F(DeviceServiceTest, ChecksThePortAfterAGoodSweepAndAfterTheBattery)
{
    script.unplugged = true;
    connectDevice();
    service.requestSweep(kRequest);
    EXPECT_THAT(events.take(2), ElementsAre("lost good: cable unplugged?", "sweep 1: 11 points"));

    connectDevice();
    EXPECT_EQ(service.batteryVoltage(), 3.7);
    EXPECT_THAT(events.take(), ElementsAre("lost good: cable unplugged?"));
}

// No event is awaited between a setter and its getter, so the new value must be visible as soon as
// the setter returns.
TEST_F(DeviceServiceTest, TheGettersFollowTheSimulatorsSettingsAtOnce)
{
    service.requestOpenSimulator(SimDut::Filter, true);
    EXPECT_THAT(events.take(), ElementsAre("opened"));
    EXPECT_TRUE(service.isSimulator() && service.isTwoPortDemo() && service.isFullTwoPort());
    EXPECT_EQ(service.simDut(), SimDut::Filter);
    EXPECT_EQ(service.ifBandwidth(), 8000);
    EXPECT_EQ(service.ifBandwidths().size(), 6);

    service.setIfBandwidth(200);
    EXPECT_EQ(service.ifBandwidth(), 200);

    const Sweep file{{1e6, 0.5, {}, {}, {}}, {2e6, 0.25, {}, {}, {}}};
    service.setSimImportedData(file, false);
    EXPECT_EQ(service.simDut(), SimDut::Imported);
    EXPECT_FALSE(service.isFullTwoPort());
    // The request asks for the two frequencies of the imported data, so the points come back
    // unchanged and count as two records.
    EXPECT_EQ(service.sweep({1e6, 2e6, 2}), file);
    EXPECT_EQ(service.linkStats().records, 2);

    service.setSimDut(SimDut::Thru);
    EXPECT_TRUE(service.isFullTwoPort());
}

TEST_F(DeviceServiceTest, ALostSimulatorIsReportedAsSuch)
{
    qputenv("QUARLYN_SIM_DROP_AFTER", "0");
    const auto restore = qScopeGuard([] { qunsetenv("QUARLYN_SIM_DROP_AFTER"); });
    ASSERT_TRUE(service.openSimulator(SimDut::Antenna));
    service.requestSweep(kRequest);
    // value(0) yields an empty string if no event came, so the test fails without reading past the
    // end of the list.
    EXPECT_EQ(events.take(2).value(0), "lost simulator: device stopped answering");
    service.setSimDut(SimDut::Thru);
    EXPECT_FALSE(service.isSimulator());
    EXPECT_EQ(service.simDut(), std::nullopt);
}

// The lambda is connected without a context object, so it runs on the emitting thread, here the
// worker. A blocking call that queued itself there would wait for its own thread forever.
TEST_F(DeviceServiceTest, ABlockingCallFromTheWorkerRunsInline)
{
    // Atomic because the worker writes it while the test thread polls it.
    std::atomic<double> volts = 0.0;
    QObject::connect(&service, &DeviceService::opened, [&] {
        EXPECT_EQ(QThread::currentThread()->objectName(), "vna-device");
        volts = service.batteryVoltage();
    });
    service.requestOpen({"good"});
    EXPECT_TRUE(waitUntil([&] { return volts == 3.7; }));
}

TEST_F(DeviceServiceTest, ShutdownInMidSweepHandsTheDeviceBackAndRefusesEverythingAfter)
{
    connectDevice();
    startHeldSweep();
    service.requestScreenshot();
    // The call either waits behind the held sweep or arrives after the shutdown has begun. Both
    // must end with false, or join() would never return.
    std::jthread waiter([this] { EXPECT_FALSE(service.setClock(0)); });
    service.shutdown();
    waiter.join();
    EXPECT_THAT(script.takeCalls(), ElementsAre("single", "pause", "sweep", "resume", "close"));
    EXPECT_FALSE(service.isConnected());

    service.shutdown();
    service.requestClose();
    service.setAveraging(2);
    // Number 0 stands for a refused request; accepted ones count from 1.
    EXPECT_EQ(service.requestSweep(kRequest), 0u);
    EXPECT_THAT(service.sweep(kRequest, &error), IsEmpty());
    EXPECT_EQ(error, "Device service is shut down.");
    EXPECT_FALSE(service.openPort("good", &error));
    EXPECT_EQ(error, "Device service is shutting down.");
    service.requestFlash("image");
    // This is the first event of the test, so neither the interrupted sweep nor the dropped
    // screenshot sent a signal.
    EXPECT_THAT(events.take(), ElementsAre("not flashed Device service is shut down."));
    EXPECT_THAT(log.lines(LogLevel::Warning), IsEmpty());
}

TEST(DeviceServiceShutdown, TerminatesAWorkerThatIsStuck)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "The sanitizers cannot follow a thread that is cancelled.";
#endif
    const LogCapture log;
    std::atomic<bool> stuck = false;
    DeviceServiceOptions options;
    options.shutdownLimitMs = 10;
    options.openDevice = [&](const QString&, QString*) {
        stuck = true;
        // Keeps the worker inside the opener far beyond the 10 ms limit, so shutdown() cannot end
        // it by asking.
        QThread::sleep(3600);
        return nullptr;
    };
    DeviceService service(options);
    service.requestOpen({"stuck"});
    // Shutting down before the worker has entered the opener could find it idle and end it
    // normally, without the warning.
    ASSERT_TRUE(waitUntil([&] { return stuck.load(); }));
    service.shutdown();
    EXPECT_THAT(log.lines(LogLevel::Warning), ElementsAre("Device worker did not stop in time; terminating it"));
}
