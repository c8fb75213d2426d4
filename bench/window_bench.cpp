// The whole window sweeping an emulated MorvaVNA: how fast, how smoothly and in how much memory.

#include "app/calibration/calibration_state.h"
#include "app/storage/session.h"
#include "app/sweep/sweep_control.h"
#include "tests/support/workbench.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr int kLargestSweep = 65535;
constexpr int kLongRunSweeps = 30;

/// Runs the event loop for so many more sweeps, and returns the longest time in ms for which it did not come round.
qint64 runSweeps(const WindowRig& rig, int count)
{
    QEventLoop loop;
    QObject::connect(&rig.get<SweepControl>(), &SweepControl::sweepFinished, &loop, [&](bool ok) {
        if (!ok)
            qFatal("A sweep failed");
        if (--count == 0)
            loop.quit();
    });
    QElapsedTimer sinceTick;
    qint64 longestMs = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longestMs = std::max(longestMs, sinceTick.restart()); });
    sinceTick.start();
    tick.start(20);
    loop.exec();
    return longestMs;
}

void forgetPeakMemory()
{
    malloc_trim(0);
    QFile file("/proc/self/clear_refs");
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

double peakMemoryMiB()
{
    QFile file("/proc/self/status");
    file.open(QIODevice::ReadOnly);
    return QString(file.readAll()).section("VmHWM:", 1).section("kB", 0, 0).toDouble() / 1024;
}

struct SweepingWindow
{
    SweepingWindow(int points, double msPerPoint)
    {
        bench.rig.setErrorBox(typicalErrors);
        bench.rig.setNoise(0.01);
        bench.connect(rig, Workbench::kMorvaPort);
        bench.morva.setPacing(msPerPoint);
        rig.setStimulus(10, 6000, points);
    }

    ~SweepingWindow()
    {
        rig.get<CalibrationState>().clearCal(); // or the next window would start with it
    }

    void calibrate()
    {
        const std::pair<const char*, Network> standards[] = {{"Open", networks::reflections(1)},
                                                             {"Short", networks::reflections(-1)},
                                                             {"Load", networks::reflections(0)},
                                                             {"Thru", networks::line()}};
        for (const auto& standard : standards) {
            bench.rig.setNetwork(standard.second);
            rig.awaitSweep([&] { rig.click("Calibrate", standard.first); });
        }
        rig.click("Calibrate", "Done (apply)");
        bench.rig.setNetwork(networks::asymmetric());
        if (!rig.get<CalibrationState>().storedCalibration())
            qFatal("The calibration failed");
    }

    void run()
    {
        rig.awaitSweep([&] { rig.clickInHeader("Run"); });
    }

    /// A stall line is printed above 120 ms.
    void report(benchmark::State& state) const
    {
        for ([[maybe_unused]] auto _ : state)
            state.counters["longest_pause_ms"] = static_cast<double>(runSweeps(rig, kLongRunSweeps));
        state.counters["peak_MiB"] = peakMemoryMiB();
    }

    Workbench bench;
    WindowRig rig{bench.hardware()};
};

/// The share of the time that the device spends measuring.
void continuousRate(benchmark::State& state)
{
    constexpr int kPoints = 401;
    constexpr double kMsPerPoint = 0.5;
    constexpr int kSweeps = 50;
    SweepingWindow window(kPoints, kMsPerPoint);
    window.run();
    for ([[maybe_unused]] auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        runSweeps(window.rig, kSweeps);
        state.counters["percent_of_device_rate"] = 100.0 * kSweeps * kPoints * kMsPerPoint / elapsed.elapsed();
    }
}

void largestSweeps(benchmark::State& state, bool commsMonitor)
{
    forgetPeakMemory();
    SweepingWindow window(kLargestSweep, 0);
    if (commsMonitor) {
        window.rig.action("Show log").trigger();
        window.rig.click("Device", "Comms monitor (hex log of every transfer)");
    }
    window.run();
    window.report(state);
}

/// Twice a second, `act` does what the user would.
void largestCalibratedSweepsWhile(benchmark::State& state, void (*act)(const WindowRig&))
{
    forgetPeakMemory();
    SweepingWindow window(kLargestSweep, 0);
    window.calibrate();
    window.run();
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&rig = window.rig, act] { act(rig); });
    user.start(500);
    window.report(state);
}

/// Each move is followed by a save of the session, which rewrites the store with the calibration in it.
void moveAndSave(const WindowRig& rig)
{
    rig.window().move((rig.window().x() + 7) % 100, 20);
    rig.get<Session>().saveSession();
}

/// The calibration is stored with each new port extension, within a second of the edit.
void editPortExtension(const WindowRig& rig)
{
    rig.get<CalibrationState>().addDelay(SParam::S11, 1e-12);
}

/// From starting the real program to the first simulated trace on its chart.
void firstTrace(benchmark::State& state)
{
    for ([[maybe_unused]] auto _ : state) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUARLYN_LOG_TIMING", "1");
        environment.insert("QUARLYN_PROFILE", "first-trace");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setReadChannel(QProcess::StandardError);
        program.start(QUARLYN_PROGRAM, {"--sim"});
        QByteArray output;
        while (!output.contains("TIMING paint: 201 pts")) {
            if (!program.waitForReadyRead())
                qFatal("The program drew no trace");
            output += program.readAll();
        }
        program.kill();
        program.waitForFinished();
    }
}

void once(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(firstTrace)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(continuousRate)->Apply(once);
BENCHMARK_CAPTURE(largestSweeps, plain, false)->Apply(once);
BENCHMARK_CAPTURE(largestSweeps, commsMonitor, true)->Apply(once);
BENCHMARK_CAPTURE(largestCalibratedSweepsWhile, moving, moveAndSave)->Apply(once);
BENCHMARK_CAPTURE(largestCalibratedSweepsWhile, editingPortExtension, editPortExtension)->Apply(once);

} // namespace
