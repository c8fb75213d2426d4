/*
 * Times solving, applying, writing and reading a calibration. Each benchmark prepares its input
 * from `benchFor` and passes only the work under test to `repeat`, so preparation stays out of the
 * figures. The one-port and two-port corrections each come in two forms, with the sweep on the
 * calibration's own grid or on a shifted one.
 */
#include "tests/support/calibration_bench.h"

#include "bench/sample_sweep.h"
#include "core/calibration/correction.h"
#include "core/files/calibration_document.h"
#include "core/files/json_text.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLargestTwoPortSweep = 4'501;

// The calibration and the sweep to correct both get their grid here, with the same number of
// points and the same end at 6 GHz. Only the start can differ.
CalibrationBench benchFor(const benchmark::State& state, double startHz = 50e3)
{
    return {linearGrid(startHz, 6e9, static_cast<int>(state.range(0)))};
}

/// Open, short and load of a kit whose models have to be evaluated at every point.
CalibrationSlot solSlot(const CalibrationBench& bench)
{
    CalibrationSlot slot = bench.slot();
    slot.isolation = slot.thru = slot.thru11 = {};
    return slot;
}

/// The largest document that the program writes: both the standards and the twelve terms.
auto documentWriter(const CalibrationBench& bench)
{
    // The slot and the solved terms are stored in the closure, so the solve happens once, here,
    // and a call times only the building of the document. The closure also does not depend on how
    // long `bench` lives.
    return [slot = bench.slot(), terms = solveTwoPortSolt(bench.soltInput())] {
        return calibrationToJson(slot, noPortExtension(), terms);
    };
}

// `work` has to return its result, which keeps the compiler from dropping the calculation. Freeing
// that result is part of each pass.
void repeat(benchmark::State& state, const auto& work)
{
    for ([[maybe_unused]] auto iteration : state)
        benchmark::DoNotOptimize(work());
}

void solSolve(benchmark::State& state)
{
    const CalibrationSlot slot = solSlot(benchFor(state));
    repeat(state, [&] { return computeOnePortCalibration(slot); });
}

// The calibration always starts at 50 kHz. With `startHz` at 1 MHz the sweep's points fall between
// the calibration's: of three points, the middle one is at 3.0005 GHz instead of 3.000025 GHz. The
// start lies inside the calibrated range, so nothing has to be extrapolated.
void correctOnePortFrom(benchmark::State& state, double startHz)
{
    const OnePortCalibration cal = computeOnePortCalibration(solSlot(benchFor(state)));
    const Sweep raw = benchFor(state, startHz).measure(networks::asymmetric());
    repeat(state, [&] { return applyOnePortCalibration(raw, cal, noPortExtension()); });
}

void solCorrect(benchmark::State& state)
{
    correctOnePortFrom(state, 50e3);
}

void solCorrectInterpolated(benchmark::State& state)
{
    correctOnePortFrom(state, 1e6);
}

void twelveTermSolve(benchmark::State& state)
{
    const SoltInput input = benchFor(state).soltInput();
    // `value()` throws if the solve gives no result, so a failure cannot pass for a quick solve.
    repeat(state, [&] { return solveTwoPortSolt(input).value(); });
}

void correctTwoPortsFrom(benchmark::State& state, double startHz)
{
    const TwelveTermCalibration cal = solveTwoPortSolt(benchFor(state).soltInput()).value();
    const Sweep raw = benchFor(state, startHz).measure(networks::asymmetric());
    repeat(state, [&] { return applyTwelveTermCalibration(cal, raw); });
}

void twelveTermCorrect(benchmark::State& state)
{
    correctTwoPortsFrom(state, 50e3);
}

void twelveTermCorrectInterpolated(benchmark::State& state)
{
    correctTwoPortsFrom(state, 1e6);
}

void documentBuild(benchmark::State& state)
{
    repeat(state, documentWriter(benchFor(state)));
}

void documentText(benchmark::State& state)
{
    // The trailing call builds the document once, before timing starts, so the loop measures only
    // its conversion to text.
    const QJsonObject document = documentWriter(benchFor(state))();
    repeat(state, [&] { return jsonText(document, QJsonDocument::Compact); });
}

// The yardstick for `documentText`: the same document in the same compact form, written by Qt's
// own writer.
void documentTextByQt(benchmark::State& state)
{
    const QJsonDocument document(documentWriter(benchFor(state))());
    repeat(state, [&] { return document.toJson(QJsonDocument::Compact); });
}

void documentRead(benchmark::State& state)
{
    const QByteArray text = jsonText(documentWriter(benchFor(state))(), QJsonDocument::Compact);
    CalibrationSlot slot;
    PortExtension correction;
    std::optional<TwelveTermCalibration> terms;
    // Parsing the text is timed along with the reading. The three outputs are kept between passes,
    // so from the second pass on they already hold a calibration.
    repeat(state, [&] {
        return calibrationFromJson(QJsonDocument::fromJson(text).object(), &slot, &correction, nullptr, &terms);
    });
}

// `Arg` adds a run and does not replace earlier ones. The two-port benchmarks that set 4,501
// points first therefore run at both sizes, and the unit holds for both.
void atLargestSweep(benchmark::internal::Benchmark* run)
{
    run->Arg(kLargestSweep)->Unit(benchmark::kMillisecond);
}

BENCHMARK(solSolve)->Apply(atLargestSweep);
BENCHMARK(solCorrect)->Apply(atLargestSweep);
BENCHMARK(solCorrectInterpolated)->Apply(atLargestSweep);
BENCHMARK(twelveTermSolve)->Arg(kLargestTwoPortSweep)->Apply(atLargestSweep);
BENCHMARK(twelveTermCorrect)->Arg(kLargestTwoPortSweep)->Apply(atLargestSweep);
BENCHMARK(twelveTermCorrectInterpolated)->Arg(kLargestTwoPortSweep)->Apply(atLargestSweep);
BENCHMARK(documentBuild)->Apply(atLargestSweep);
BENCHMARK(documentText)->Apply(atLargestSweep);
BENCHMARK(documentTextByQt)->Apply(atLargestSweep);
BENCHMARK(documentRead)->Apply(atLargestSweep);

} // namespace
