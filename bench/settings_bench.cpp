// What the largest calibration costs the named slots and the settings store.

#include "core/files/json_text.h"
#include "core/settings/named_slots.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"
#include "core/settings/stored_profiles.h"
#include "tests/support/calibration_bench.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const CalibrationSlot& largestSlot()
{
    // Built on the first call and shared by later ones. The benchmarks call it ahead of their
    // loops, so building the 65535 points is not timed.
    static const CalibrationSlot slot = CalibrationBench{.freqs = linearGrid(10e6, 3e9, 65535)}.slot();
    return slot;
}

/// A file of named slots that holds the largest calibration.
struct LargeFile
{
    LargeFile() { named.save(Profile::Morva, "large", largestSlot(), {}, std::nullopt); }

    QTemporaryDir folder;
    // Declared after `folder` because its initializer reads the folder's path; it is also
    // destroyed first, while the directory still exists.
    NamedSlots named{folder.path()};
};

void loadAndListSlots(benchmark::State& state)
{
    const LargeFile file;
    // Each pass constructs its own NamedSlots, so the figure covers construction as well as the
    // listing.
    for (auto _ : state)
        benchmark::DoNotOptimize(NamedSlots(file.folder.path()).names(Profile::Morva));
}

void parseLargeSlot(benchmark::State& state)
{
    const LargeFile file;
    for (auto _ : state)
        benchmark::DoNotOptimize(file.named.document(Profile::Morva, "large"));
}

void saveSmallSlotBesideLarge(benchmark::State& state)
{
    LargeFile file;
    const CalibrationSlot small = CalibrationBench().slot();
    // Every pass saves under the same name, so from the second pass on the slot already exists.
    for (auto _ : state)
        file.named.save(Profile::Morva, "small", small, {}, std::nullopt);
}

/// The share of the UI thread; the file is written elsewhere.
void saveProfileBesideLargeCalibration(benchmark::State& state)
{
    SettingsStore store;
    store.setValue(storeKey::activeCalibration(Profile::Morva),
                   jsonText(calibrationToJson(largestSlot(), {}, std::nullopt), QJsonDocument::Compact));
    // Flushed ahead of the loop, to keep the setup out of the timed passes.
    store.flush();
    Settings settings = defaultSettings();
    for (auto _ : state) {
        // Moves the start by 1 kHz, so that no pass saves the same settings as the one before.
        settings.startMHz += 1e-3;
        saveActiveProfile(store, Profile::Morva, settings);
    }
}

BENCHMARK(loadAndListSlots)->Unit(benchmark::kMillisecond);
BENCHMARK(parseLargeSlot)->Unit(benchmark::kMillisecond);
BENCHMARK(saveSmallSlotBesideLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(saveProfileBesideLargeCalibration)->Unit(benchmark::kMillisecond);

} // namespace
