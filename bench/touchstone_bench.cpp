// Touchstone files through the file system, as compare_scikit_rf.py times scikit-rf.

#include "bench/sample_sweep.h"
#include "core/files/touchstone.h"

#include <QTemporaryFile>

#include <benchmark/benchmark.h>

namespace {

void save(QTemporaryFile& file, const Sweep& sweep)
{
    file.open();
    // A later call reopens the same file with its old text; without this, a shorter text would
    // leave the tail of the previous one behind.
    file.resize(0);
    file.write(writeS2p(sweep, TouchstoneFormat::RI, {}, true).toUtf8());
    file.close();
}

void touchstoneWrite(benchmark::State& state)
{
    const Sweep sweep = sampleSweep(state.range(0));
    QTemporaryFile file;
    for ([[maybe_unused]] auto pass : state)
        save(file, sweep);
}
BENCHMARK(touchstoneWrite)->Arg(kLargestSweep)->Unit(benchmark::kMillisecond);

void touchstoneRead(benchmark::State& state)
{
    QTemporaryFile file;
    save(file, sampleSweep(state.range(0)));
    for ([[maybe_unused]] auto pass : state) {
        // Starts empty in each pass, so the size check below speaks for this pass alone.
        Sweep sweep;
        file.open();
        readTouchstone(QString::fromUtf8(file.readAll()), &sweep);
        file.close();
        if (sweep.size() != state.range(0)) {
            // SkipWithError does not leave the loop body by itself, hence the `break`.
            state.SkipWithError("The file did not read back");
            break;
        }
    }
}
BENCHMARK(touchstoneRead)->Arg(kLargestSweep)->Unit(benchmark::kMillisecond);

} // namespace
