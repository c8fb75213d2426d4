// The host's work on what a device sends, from bytes to a finished sweep. Targets: under 1 µs a record for MorvaVNA,
// under 2 µs a frame for SabrelVNA, and the same time for each point however many there are.

#include "bench/sample_sweep.h"
#include "core/base/log.h"
#include "core/device/morva/morva_collector.h"
#include "core/device/morva/morva_vna.h"
#include "core/device/sabrel/sabrel_collector.h"
#include "core/device/sabrel/sabrel_packet.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/pty_host.h"
#include "tests/support/sabrel_emulator.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

void reportPerPoint(benchmark::State& state)
{
    state.counters["perPoint"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// With "gaps", runs of 40 corrupt records alternate with runs of 40 good ones.
void morvaRecords(benchmark::State& state)
{
    const Sweep sweep = sampleSweep(state.range(0));
    QByteArrayList blocks;
    for (int i = 0; i < sweep.size(); ++i) {
        if (i % 16 == 0)
            blocks.emplaceBack();
        const bool corrupt = state.range(1) && i / 40 % 2;
        blocks.last() += corrupt ? QByteArray(morva::kRecordBytes, '\0')
                                 : MorvaEmulator::record(i, 1e8, 1e8 * sweep[i].s11, 1e8 * sweep[i].s21);
    }
    for ([[maybe_unused]] auto pass : state) {
        morva::RecordStream stream;
        morva::Collector collector({50'000, 90'000, int(sweep.size())});
        for (const QByteArray& block : std::as_const(blocks)) {
            logBytes(false, block);
            for (const morva::Record& record : stream.feed(block))
                collector.add(record);
        }
        collector.fillGaps();
        benchmark::DoNotOptimize(collector.points());
    }
    reportPerPoint(state);
}
BENCHMARK(morvaRecords)->ArgNames({"points", "gaps"})->ArgsProduct({{1024, 8192, kLargestSweep}, {0, 1}});

/// A zero-span sweep of 101 points from an emulated MorvaVNA that measures a point in "usPerPoint" and sends
/// "bytesPerMs" (0: each reply whole), with the program's own waits.
void morvaZeroSpan(benchmark::State& state)
{
    constexpr int kPoints = 101;
    const double msPerPoint = double(state.range(0)) / 1000.0;
    MeasurementRig rig;
    MorvaEmulator emulator(rig);
    emulator.setPacing(msPerPoint);
    emulator.setLinePacing(int(state.range(1)));
    PtyHost host(emulator);
    MorvaVna vna(PtyHost::linkOptions(1.0));
    if (!vna.open(host.portName(), nullptr)) {
        state.SkipWithError("The device does not open.");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for ([[maybe_unused]] auto pass : state) {
        if (vna.sweep(1e8, 1e8, kPoints, nullptr).size() != kPoints)
            state.SkipWithError("The sweep is short.");
    }
    const double msPerSweep = double(clock.nsecsElapsed()) / 1e6 / double(state.iterations());
    state.counters["ms_per_sweep"] = msPerSweep;
    if (msPerPoint > 0.0)
        state.counters["percent_of_device_rate"] = 100.0 * kPoints * msPerPoint / msPerSweep;
}
BENCHMARK(morvaZeroSpan)
    ->ArgNames({"usPerPoint", "bytesPerMs"})
    ->ArgsProduct({{0, 500, 2000}, {0, 64}})
    ->Iterations(30)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// "chunk" is the bytes of one read; the larger one has the whole sweep waiting in the buffer.
void sabrelFrames(benchmark::State& state)
{
    const Sweep sweep = sampleSweep(state.range(0));
    QByteArray bytes;
    for (int i = 0; i < sweep.size(); ++i)
        bytes += SabrelEmulator::frame(SabrelEmulator::Point, SabrelEmulator::pointPayload(i, sweep[i]));

    for ([[maybe_unused]] auto pass : state) {
        SabrelCollector collector(int(sweep.size()), SabrelCollector::Source::OneSweep);
        QByteArray buffer;
        for (qsizetype offset = 0; offset < bytes.size(); offset += state.range(1)) {
            buffer += bytes.mid(offset, state.range(1));
            for (SabrelPacket packet; extractPacket(&buffer, &packet, nullptr);)
                collector.add(packet.payload);
        }
        if (!collector.isComplete())
            state.SkipWithError("The sweep is incomplete.");
    }
    reportPerPoint(state);
}
BENCHMARK(sabrelFrames)->ArgNames({"points", "chunk"})->ArgsProduct({{501, 4501, kLargestSweep}, {4096, 1 << 23}});

} // namespace
