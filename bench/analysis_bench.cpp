// The analysis that a chart repeats for every sweep. Targets: a time-domain transform within 30 ms, also at a prime
// length, and a limit test within 5 ms.

#include "bench/sample_sweep.h"
#include "core/analysis/limit_line.h"
#include "core/analysis/time_domain.h"
#include "core/analysis/trace_values.h"

#include <benchmark/benchmark.h>

namespace {

// Prime, so a transform of this length cannot be split into smaller equal parts.
constexpr int kLargestPrimeSweep = 65521;

void timeDomain(benchmark::State& state)
{
    const Sweep sweep = sampleSweep(state.range(0));
    const TimeDomainParams params{.mode = TimeDomainMode(state.range(1)), .window = TimeDomainWindow::Maximum};
    for ([[maybe_unused]] auto pass : state)
        benchmark::DoNotOptimize(timeDomainTransform(sweep, params));
}
// The product gives four runs: both lengths in both modes. `range(0)` is the length and `range(1)`
// the mode, which the function casts back from int.
BENCHMARK(timeDomain)
    ->ArgNames({"points", "mode"})
    ->ArgsProduct({{kLargestSweep, kLargestPrimeSweep},
                   {int(TimeDomainMode::LowPassStep), int(TimeDomainMode::BandPass)}})
    ->Unit(benchmark::kMillisecond);

/// Changes the length on every pass, so that each transform has to be planned anew.
void timeDomainAfterNewPointCount(benchmark::State& state)
{
    Sweep sweep = sampleSweep(kLargestSweep);
    Sweep other = sampleSweep(kLargestPrimeSweep);
    for ([[maybe_unused]] auto pass : state) {
        benchmark::DoNotOptimize(timeDomainTransform(sweep, {}));
        // Exchanges the two lists without copying their points, so the lengths alternate at almost
        // no cost to the timing.
        sweep.swap(other);
    }
}
BENCHMARK(timeDomainAfterNewPointCount)->Unit(benchmark::kMillisecond);

void limitTest(benchmark::State& state)
{
    const Sweep sweep = sampleSweep(kLargestSweep);
    // Values and frequencies are worked out before the loop, so that only the limit test is timed.
    const QList<double> values = formatValues(sweep, SParam::S21, TraceFormat::LogMag);
    const QList<double> freqs = sweepFrequencies(sweep);
    QList<LimitPoint> upper;
    QList<LimitPoint> lower;
    // Makes 31 points for each line, from 6 GHz down to 0, so the test gets them in falling order
    // of frequency. The lines zigzag: i = 30 gives 0 and -3, and i = 29 gives 2 and -5.
    for (int i = 30; i >= 0; --i) {
        upper.append({i * 200e6, double(i % 3)});
        lower.append({i * 200e6, -3.0 - i % 3});
    }
    for ([[maybe_unused]] auto pass : state)
        benchmark::DoNotOptimize(testLimits(values, freqs, upper, lower));
}
BENCHMARK(limitTest)->Unit(benchmark::kMillisecond);

// Times the whole conversion, including the list that each pass allocates and frees. The format is
// bound at registration, so each one is reported under its own name.
void traceValues(benchmark::State& state, TraceFormat format)
{
    const Sweep sweep = sampleSweep(kLargestSweep);
    for ([[maybe_unused]] auto pass : state)
        benchmark::DoNotOptimize(formatValues(sweep, SParam::S11, format));
}
BENCHMARK_CAPTURE(traceValues, logMag, TraceFormat::LogMag)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(traceValues, delay, TraceFormat::Delay)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(traceValues, parallelL, TraceFormat::ParallelL)->Unit(benchmark::kMillisecond);

} // namespace
