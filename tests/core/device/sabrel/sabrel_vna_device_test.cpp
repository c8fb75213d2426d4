/*
 * Runs the SabrelVNA driver against an emulated device and checks how it opens, sweeps, recovers
 * and gives up. A bench joins the driver, its transport and the emulator; a test gives the
 * emulator a model or faults, sweeps, and compares the points with the rig's raw reading. Besides
 * the points and the error text, the requests that reached the device are evidence. takeRequests()
 * empties that record, so a check covers what came since the last one, and after bench.open() the
 * record starts without the requests of opening.
 */
#include "tests/core/device/sabrel/sabrel_bench.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/log_capture.h"

#include <QThread>

using testing::ElementsAre;
using testing::IsEmpty;
using enum SabrelEmulator::Type;

namespace {

// The error must be empty too, even when the sweep before this one failed, so a stale message from
// an earlier sweep would show up here.
void expectGoodSweep(SabrelBench& bench, int points, double startHz = 1e6)
{
    EXPECT_LT(largestError(bench.sweep(points, startHz), rawSweep(bench.rig, points, startHz)), kSabrelTolerance);
    EXPECT_EQ(bench.error, "");
}

TEST(SabrelVna, OpensWithTheDevicesLimitsAndKeepsItsSettingsWithinThem)
{
    SabrelBench bench({.usbId = {0x0483, 0x564E}, .hwId = 0xE0, .maxIfBandwidthHz = 25'000, .maxPowerCdbm = -1250});
    SabrelVnaDevice& vna = bench.vna;
    EXPECT_THAT(SabrelVnaDevice::listSerialNumbers(*bench.transport), ElementsAre("SV0042"));
    ASSERT_TRUE(vna.open("SV0042", nullptr));
    EXPECT_THAT(bench.emulator.takeRequests(), ElementsAre(Idle, AskInfo, AskStatus));
    // The model's power limits are in hundredths of a dBm: -1250 becomes -12.5 here.
    EXPECT_EQ(vna.info(), (VnaInfo{"SabrelVNA", 1, 6, 4501, 1e5, 6e9, 6e9, 'B', 0xE0, 14, true, -42.0, -12.5}));
    EXPECT_TRUE(vna.isSabrelVna());
    EXPECT_EQ(vna.serialNumber(), "SV0042");
    EXPECT_EQ(vna.temperatureC(), 41);
    EXPECT_THAT(vna.supportedIfBandwidths(), ElementsAre(10, 100, 300, 1000, 3000, 10'000, 20'000, 25'000));
    // Nothing has been set yet: the power starts at the device's maximum.
    EXPECT_EQ(std::pair(vna.ifBandwidth(), vna.powerDbm()), std::pair(1000, -12.5));

    // Out-of-range values are moved to the nearest limit, so -5 Hz becomes 10 Hz. A power of
    // -20.126 dBm is -2012.6 hundredths and is sent as -2013. NaN has no nearest value and leaves
    // the earlier power in place.
    vna.setIfBandwidth(-5);
    vna.setPower(-20.126);
    vna.setPower(qQNaN());
    EXPECT_EQ(vna.sweep(1e6, 2e6, 100'000, nullptr).size(), 4501);
    EXPECT_EQ(bench.emulator.state().ifBandwidthHz, 10);
    EXPECT_EQ(bench.emulator.state().powerCdbm, -2013);
    // Zero points are raised to two, a span of zero is allowed, and the half hertz is rounded up
    // to 1,000,001 Hz.
    EXPECT_EQ(sweepFrequencies(vna.sweep(1e6 + 0.5, 1e6 + 0.5, 0, nullptr)), QList<double>(2, 1e6 + 1));

    // Just below the lower limit, just above the upper one, reversed, and not a number. Unlike
    // bandwidth and point count, a bad range is refused and not adjusted.
    for (const auto& [startHz, stopHz] : {std::pair{1e5 - 1, 1e6}, {1e6, 6e9 + 1}, {2e6, 1e6}, {qQNaN(), 1e6}}) {
        EXPECT_THAT(vna.sweep(startHz, stopHz, 11, &bench.error), IsEmpty());
        // Taking the text out makes the next round prove its own message.
        EXPECT_EQ(std::exchange(bench.error, {}), "The sweep range exceeds SabrelVNA capabilities.");
    }
}

TEST(SabrelVna, AFailedOpenSaysWhyAndStaysClosed)
{
    // Replaces whatever the device would have answered with the given bytes.
    const auto replyWith = [](const QByteArray& reply) {
        return SabrelFaults{.tamperReply = [reply](int, QByteArray& frames) { frames = reply; }};
    };
    const QString insane = "Invalid SabrelVNA sweep capabilities.";
    // The first three cases disturb the exchange; the others answer in good form with limits that
    // cannot hold. A minimum of 7 GHz lies above the 6 GHz maximum, 0x80000000 is one more than a
    // signed 32-bit integer can hold, one point makes no sweep, and a minimum power of 0 dBm lies
    // above the default maximum of -1.5 dBm.
    const std::tuple<SabrelModel, SabrelFaults, QString> cases[] = {
        {{}, {.ignored = {AskInfo}}, "Timeout waiting for SabrelVNA packet."},
        {{}, {.rejected = {AskStatus}}, "SabrelVNA rejected packet 26."},
        {{}, replyWith(SabrelEmulator::frame(Info, "short")), "Invalid SabrelVNA DeviceInfo payload."},
        {{.minHz = 7'000'000'000}, {}, insane},
        {{.minIfBandwidthHz = 0}, {}, insane},
        {{.minIfBandwidthHz = 60'000}, {}, insane},
        {{.maxIfBandwidthHz = 0x80000000}, {}, insane},
        {{.maxPoints = 1}, {}, insane},
        {{.minPowerCdbm = 0}, {}, insane},
        {{.ports = 1}, {}, insane}};
    for (const auto& [model, faults, text] : cases) {
        SabrelBench bench(model);
        bench.emulator.setFaults(faults);
        EXPECT_FALSE(bench.open());
        EXPECT_EQ(bench.error, text);
        // The reason for the failed open is not repeated: a sweep afterwards just finds no
        // connection.
        EXPECT_THAT(bench.sweep(11), IsEmpty());
        EXPECT_EQ(bench.error, "Not connected");
    }
}

TEST(SabrelVna, OpeningAMuteDeviceEndsWhenTheThreadIsToldToStop)
{
    SabrelBench bench;
    bench.emulator.setMute(true);
    const std::unique_ptr<QThread> worker(QThread::create([&bench] {
        // The request is made inside the running thread, because QThread drops one that is made
        // before the start.
        QThread::currentThread()->requestInterruption();
        EXPECT_FALSE(bench.open());
    }));
    worker->start();
    worker->wait();
    // Measured on the transport's clock. The open must notice the interruption and not sit out its
    // waits for a mute device.
    EXPECT_LT(bench.transport->nowMs(), 500);
}

TEST(SabrelVna, AnotherProtocolOpensForUpdateOnly)
{
    const LogCapture log;
    SabrelBench bench({.protocol = 12});
    ASSERT_TRUE(bench.open());
    // The open succeeds so that an update stays possible, but zero points tell callers that there
    // is nothing to measure with.
    EXPECT_EQ(bench.vna.maxPoints(), 0);
    EXPECT_THAT(log.lines(LogLevel::Warning),
                ElementsAre("SabrelVNA reports protocol 12. Quarlyn requires protocol 14. "
                            "Update the device firmware to enable measurements."));
    EXPECT_THAT(bench.sweep(11), IsEmpty());
    EXPECT_EQ(bench.error,
              "SabrelVNA protocol 12 cannot sweep with host protocol 14. Update the device firmware first.");
    bench.vna.close();
    // With a matching protocol, closing sends Idle. This device gets nothing, as its protocol is
    // not the host's.
    EXPECT_THAT(bench.emulator.takeRequests(), IsEmpty());
}

TEST(SabrelSweep, LargestSweepInArbitraryChunksGivesAllFourParameters)
{
    // Chunks of 5 bytes tear frames apart, while 4096 bytes can bring many frames in one read.
    for (const int maxChunkBytes : {5, 4096}) {
        SabrelBench bench({.datapointCrc = maxChunkBytes == 5}, maxChunkBytes);
        ASSERT_TRUE(bench.open());
        // Changed after the open, so the new temperature can reach the driver only while it
        // sweeps.
        bench.emulator.setModel({.temperatureC = 55});
        bench.emulator.setFaults({.tamperPoint = [](int index, QByteArray& frames) {
            // Indices 1, 501 and so on up to 4001 make nine spoilt frames, the count expected
            // below. The text is altered after framing and keeps its length, so the checksum alone
            // is wrong. The real point follows behind, and the driver has to find it again after
            // the noise.
            if (index % 500 == 1)
                frames.prepend("noise" + SabrelEmulator::frame(Status, "flipped").replace("flip", "flop"));
        }});
        expectGoodSweep(bench, 4501);
        EXPECT_EQ(bench.vna.stats().records, 4501);
        EXPECT_EQ(bench.vna.stats().badChecksums, 9);
        EXPECT_GT(bench.vna.stats().lastSweepMs, 0.0);
        EXPECT_EQ(bench.vna.temperatureC(), 55);
    }
}

TEST(SabrelSweep, SendsSettingsOnlyWhenTheDeviceLacksThem)
{
    SabrelBench bench;
    ASSERT_TRUE(bench.open());
    expectGoodSweep(bench, 101);
    expectGoodSweep(bench, 101);
    // The second sweep equals the first, so a trigger is enough.
    EXPECT_THAT(bench.emulator.takeRequests(), ElementsAre(Settings, Trigger, Trigger));
    expectGoodSweep(bench, 101, 2e9);
    // After resume() the driver no longer relies on what it sent before: the same range gets its
    // settings again.
    bench.vna.resume();
    expectGoodSweep(bench, 101, 2e9);
    bench.vna.close();
    EXPECT_THAT(bench.emulator.takeRequests(), ElementsAre(Settings, Trigger, Settings, Trigger, Idle));
}

TEST(SabrelSweep, FallsBackToFreeRunningAfterTwoRefusedOrIgnoredTriggers)
{
    // A refused trigger is answered, an ignored one is not, so the driver learns of the second
    // kind by waiting.
    for (const SabrelFaults& faults : {SabrelFaults{.rejected = {Trigger}}, SabrelFaults{.ignored = {Trigger}}}) {
        SabrelBench bench;
        ASSERT_TRUE(bench.open());
        bench.emulator.setFaults(faults);
        expectGoodSweep(bench, 101);
        // Two attempts with settings and trigger fail; the last settings start the device running
        // freely, without a trigger.
        EXPECT_THAT(bench.emulator.takeRequests(), ElementsAre(Settings, Trigger, Settings, Trigger, Settings));

        // Continuous sweeping joins the running sweep.
        bench.vna.setContinuous(true);
        expectGoodSweep(bench, 101);
        EXPECT_THAT(bench.emulator.takeRequests(), IsEmpty());

        // Points of the old range are still on the way.
        expectGoodSweep(bench, 11, 3e9);
        bench.vna.pause();
        EXPECT_THAT(bench.emulator.takeRequests(), ElementsAre(Settings, Idle));
        EXPECT_FALSE(bench.emulator.state().triggered);
    }
}

TEST(SabrelSweep, RestartsAFreeRunningDeviceThatHasStopped)
{
    SabrelBench bench;
    ASSERT_TRUE(bench.open());
    // The device falls silent after 101 points, which the first sweep uses up. The second finds
    // nothing to join and must stop and set up the device again.
    bench.emulator.setFaults({.rejected = {Trigger}, .pointLimit = 101});
    expectGoodSweep(bench, 101);
    bench.emulator.takeRequests();
    expectGoodSweep(bench, 101);
    EXPECT_THAT(bench.emulator.takeRequests(), ElementsAre(Idle, Settings));
}

TEST(SabrelSweep, CancellingARepeatedSweepStopsTheDevice)
{
    SabrelBench bench;
    ASSERT_TRUE(bench.open());
    // A full sweep first, so that the cancelled one below is a repeat with unchanged settings.
    expectGoodSweep(bench, 1001);
    Sweep partial;
    // The gate holds partial lists back until 40 points are there. The sink then fills partial,
    // which makes the cancel check true.
    bench.vna.setSweepCallbacks({.cancelCheck = [&] { return !partial.isEmpty(); },
                                 .partialGate = [](int points) { return points >= 40; },
                                 .partialSink = [&](const Sweep& soFar) { partial = soFar; }});
    EXPECT_THAT(bench.sweep(1001), IsEmpty());
    EXPECT_EQ(bench.error, "Sweep cancelled.");
    // The helper's sweeps go in steps of 1 MHz from the start, so the first 40 points of a
    // 1001-point sweep equal a 40-point one.
    EXPECT_LT(largestError(partial, rawSweep(bench.rig, 40)), kSabrelTolerance);
    EXPECT_FALSE(bench.emulator.state().sweeping);

    // The old cancel check would still find partial filled and stop the next sweep as well.
    bench.vna.setSweepCallbacks({});
    expectGoodSweep(bench, 101, 2e9);
}

TEST(SabrelSweep, ACancelledTriggerIsNotHeldAgainstTheDevice)
{
    SabrelBench bench;
    ASSERT_TRUE(bench.open());
    bench.emulator.setFaults({.ignored = {Trigger}});
    QList<int> requests;
    // takeRequests() empties the record, so the requests are gathered here across calls to count
    // both triggers.
    const auto atSecondTrigger = [&] { return (requests += bench.emulator.takeRequests()).count(Trigger) == 2; };
    // The first trigger runs into its time-out and counts as one failure. Cancelling during the
    // second must not count as another, since two make the driver give up triggers.
    bench.vna.setSweepCallbacks({atSecondTrigger, {}, {}});
    EXPECT_THAT(bench.sweep(11), IsEmpty());
    EXPECT_EQ(bench.error, "Sweep cancelled.");

    bench.vna.setSweepCallbacks({});
    bench.emulator.setFaults({});
    expectGoodSweep(bench, 11);
    // Proof that the driver still uses triggers.
    EXPECT_TRUE(bench.emulator.state().triggered);
}

TEST(SabrelSweep, FailsWithAReasonAndKnowsWhenTheLinkIsLost)
{
    // The flag says whether the link counts as lost. Refused or unanswered settings leave it
    // standing; a device that goes quiet at 100 of 101 points does not.
    const std::tuple<SabrelFaults, QString, bool> cases[] = {
        {{.rejected = {Settings}}, "SabrelVNA rejected sweep settings.", false},
        {{.ignored = {Settings, Trigger}}, "Timeout waiting for SabrelVNA packet.", false},
        {{.pointLimit = 100}, "SabrelVNA sweep timed out.", true}};
    for (const auto& [faults, text, lost] : cases) {
        SabrelBench bench;
        ASSERT_TRUE(bench.open());
        bench.emulator.setFaults(faults);
        EXPECT_THAT(bench.sweep(101), IsEmpty());
        EXPECT_EQ(bench.error, text);
        EXPECT_EQ(bench.vna.connectionLost(), lost);
        // Whatever went wrong, the device is told to stop last.
        EXPECT_EQ(bench.emulator.takeRequests().last(), Idle);
    }
}

TEST(SabrelSweep, WaitsForASlowDevice)
{
    SabrelBench bench;
    ASSERT_TRUE(bench.open());
    bench.emulator.setPacing(2.0);
    expectGoodSweep(bench, 51);
}

TEST(SabrelSweep, GivesANarrowBandwidthMoreTime)
{
    for (const auto& [bandwidthHz, limitMs] : {std::pair{10, 55'250}, {1000, 15'050}}) {
        SabrelBench bench;
        ASSERT_TRUE(bench.open());
        bench.vna.setIfBandwidth(bandwidthHz);
        // After one point nothing more comes, so the sweep lasts exactly as long as the driver
        // allows. At 10 Hz a point takes longer to measure, and the limit must grow with it.
        bench.emulator.setFaults({.pointLimit = 1});
        const qint64 startMs = bench.transport->nowMs();
        EXPECT_THAT(bench.sweep(201), IsEmpty());
        EXPECT_NEAR(bench.transport->nowMs() - startMs, limitMs, 200);
    }
}

TEST(SabrelSweep, EndlessGarbageEndsAtTheDeadline)
{
    SabrelBench bench;
    ASSERT_TRUE(bench.open());
    // The fixed seed gives the same garbage in every run.
    std::mt19937 random(1);
    const auto garbage = [&random](int, QByteArray& frames) {
        frames.resize(random() % 3000);
        std::ranges::generate(frames, [&random] { return char(random()); });
        // After the random bytes comes a proper frame with a random payload, so framing alone
        // cannot reject it.
        frames += SabrelEmulator::frame(random() % 2 ? Point : Status, frames.left(random() % 80));
    };
    // Refused triggers leave the device running freely, so the garbage does not end by itself.
    bench.emulator.setFaults({.rejected = {Trigger}, .tamperPoint = garbage});
    EXPECT_THAT(bench.sweep(11), IsEmpty());
    EXPECT_EQ(bench.error, "SabrelVNA sweep timed out.");
}

} // namespace
