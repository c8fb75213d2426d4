// From a setter to the painted window, on a pane of 1100 × 550 pixels with noisy data. Targets: a new sweep on four
// 65,535-point traces within 30 ms with fast paint and 100 ms without, and on 401 points within 10 ms with fast paint;
// a 65,535-point Smith trace within 50 ms; a marker move within 16 ms.

#include "app/charts/chart_pane.h"
#include "app/ui/theme.h"
#include "bench/sample_sweep.h"

#include <QCoreApplication>

#include <array>
#include <random>

#include <benchmark/benchmark.h>

namespace {

constexpr int kUsualSweep = 401;

/// Two turns of a spiral in every parameter, under Gaussian noise of `sigma`.
Sweep noisySweep(qsizetype count, double sigma, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution noise(0.0, sigma);
    Sweep sweep;
    for (qsizetype i = 0; i < count; ++i) {
        const double along = double(i) / double(count);
        const auto value = [&](double size) {
            return std::polar(size * (1 - along), -12.6 * along) + Complex(noise(random), noise(random));
        };
        sweep.append({1e6 + along * 3e9, value(0.9), value(0.1), value(0.01), value(0.5)});
    }
    return sweep;
}

/// Draws the queued replot, then paints the window.
void repaint()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

/// A shown pane, with two sweeps to alternate between so that each is new to it.
struct Stage
{
    Stage(ChartKind kind, qsizetype points, double sigma = 0.02)
        : pane(kind == ChartKind::Smith ? ChartPane::Kind::Smith : ChartPane::Kind::Rectangular, "Benchmark")
        , sweeps{noisySweep(points, sigma, 1), noisySweep(points, sigma, 2)}
    {
        QList<Trace> traces;
        if (kind != ChartKind::Rectangular)
            traces.append({.fmt = TraceFormat::Smith, .color = Qt::magenta});
        for (int i = 0; kind != ChartKind::Smith && i < 4; ++i)
            traces.append({.ch = SParam(i), .color = QColor::fromHsv(60 * i, 180, 230)});
        pane.setTraces(traces);
        pane.setSmithOverlay(kind == ChartKind::RectangularSmith);
        pane.setMarkers({{1, 100, false}, {2, 300, false}}, 1);
        pane.setData(sweeps[0]);
        pane.resize(1100, 550);
        pane.show();
        repaint();
    }

    void showNewSweeps(benchmark::State& state)
    {
        for ([[maybe_unused]] auto pass : state) {
            sweeps[0].swap(sweeps[1]);
            pane.setData(sweeps[0]);
            repaint();
        }
    }

    ChartPane pane;
    std::array<Sweep, 2> sweeps;
};

void useDarkTheme(const benchmark::State&)
{
    setThemeMode(Theme::Dark);
}

void fourRectangularTraces(benchmark::State& state)
{
    Stage stage(ChartKind::Rectangular, state.range(0));
    stage.pane.setFastPaint(state.range(1) != 0);
    stage.showNewSweeps(state);
}
BENCHMARK(fourRectangularTraces)
    ->ArgNames({"points", "fast"})
    ->ArgsProduct({{kUsualSweep, 2001, kLargestSweep}, {1, 0}})
    ->Setup(useDarkTheme)
    ->Unit(benchmark::kMillisecond);

void smithTrace(benchmark::State& state)
{
    Stage(ChartKind::Smith, state.range(0), double(state.range(1)) / 1000).showNewSweeps(state);
}
BENCHMARK(smithTrace)
    ->ArgNames({"points", "noisePerMille"})
    ->ArgsProduct({{kUsualSweep, kLargestSweep}, {2, 20, 40, 300}})
    ->Setup(useDarkTheme)
    ->Unit(benchmark::kMillisecond);

void moveMarker(benchmark::State& state)
{
    Stage stage(ChartKind(state.range(0)), state.range(1));
    int index = 0;
    for ([[maybe_unused]] auto pass : state) {
        index = (index + 1) % kUsualSweep;
        stage.pane.setMarkers({{1, index, false}, {2, 300, false}}, 1);
        repaint();
    }
}
BENCHMARK(moveMarker)
    ->ArgNames({"kind", "points"})
    ->ArgsProduct({{int(ChartKind::Rectangular), int(ChartKind::Smith), int(ChartKind::RectangularSmith)},
                   {kUsualSweep, kLargestSweep}})
    ->Setup(useDarkTheme)
    ->Unit(benchmark::kMillisecond);

} // namespace
