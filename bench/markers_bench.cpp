// Markers, analysis and limits in the whole window, on the largest sweep: eight traces and markers on four charts.

#include "app/calibration/calibration_state.h"
#include "app/charts/chart_pane.h"
#include "app/views/analysis.h"
#include "app/views/chart_grid.h"
#include "app/views/limits.h"
#include "app/views/markers.h"
#include "app/views/trace_list.h"
#include "bench/sample_sweep.h"
#include "tests/support/scripted_hardware.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFourCharts = 7;

/// Lets the window lay out and paint what has changed.
void paint()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class FullWindow
{
public:
    FullWindow()
    {
        script_.maxPoints = kLargestSweep;
        script_.edit = [](int, Sweep& points, QString*) { points = sampleSweep(points.size()); };
        rig_.connectDevice();
        rig_.setStimulus(0.05, 6000, kLargestSweep);
        showTraces();
        if (rig_.sweep().size() != kLargestSweep)
            throw std::runtime_error("The sweep is too short");
        for (int i = 0; i < kMarkerCount; ++i) {
            get<Markers>().selectMarker(i);
            get<Markers>().setTrace(i);
            get<Markers>().placeMarker((i + 1) * kLargestSweep / (kMarkerCount + 1));
        }
        get<Limits>().addPoint(LimitSide::Upper, 1e6);
        get<Limits>().addPoint(LimitSide::Upper, 6e9);
        get<Limits>().setLimitEnabled(true);
        rig_.panel("Markers");
        paint();
    }

    template <typename T>
    T& get() const
    {
        return rig_.get<T>();
    }

private:
    void showTraces() const
    {
        using enum TraceFormat;
        get<ChartGrid>().setDisplayLayout(kFourCharts);
        int index = 0;
        for (const TraceFormat format : {LogMag, Swr, Phase, Delay, Resistance, Reactance, Smith, Polar}) {
            get<TraceList>().setParameter(index, SParam::S11);
            get<TraceList>().setFormat(index, format);
            get<TraceList>().setChart(index, index / 2);
            ++index;
        }
    }

    Script script_;
    WindowRig rig_{scriptedHardware(script_)};
};

/// One step of a drag, until it is painted on the charts, in the table and in the panel.
void markerDragStep(benchmark::State& state)
{
    const FullWindow window;
    ChartPane* pane = window.get<ChartGrid>().panes().first();
    int point = 0;
    for ([[maybe_unused]] auto _ : state) {
        point = (point + 97) % kLargestSweep;
        emit pane->markerDragged(point);
        paint();
    }
}

/// What follows a new sweep, with every marker tracking and the analysis of the argument.
void readoutRefresh(benchmark::State& state)
{
    const FullWindow window;
    auto& markers = window.get<Markers>();
    auto& analysis = window.get<Analysis>();
    auto& limits = window.get<Limits>();
    auto& calibration = window.get<CalibrationState>();
    for (int i = 0; i < kMarkerCount; ++i) {
        markers.selectMarker(i);
        markers.setTracking(MarkerSearch::Max);
    }
    analysis.setKind(static_cast<AnalysisKind>(state.range(0)));
    PortExtension extension;
    for ([[maybe_unused]] auto _ : state) {
        // Another delay makes another corrected sweep. It is not announced, so that the charts stay out of the figure.
        state.PauseTiming();
        const QSignalBlocker blocker(calibration);
        extension.s11Delay += 1e-12;
        calibration.setPortExtension(extension);
        benchmark::DoNotOptimize(calibration.correctedData());
        state.ResumeTiming();

        markers.refreshMarkers();
        analysis.refreshAnalysis();
        limits.refreshLimits();
    }
}

} // namespace

BENCHMARK(markerDragStep)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(readoutRefresh)
    ->DenseRange(0, static_cast<int>(AnalysisKind::ShuntLc))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
