/*
 * Carries sweeps from the sweep control through the calibration to the charts that are shown, and
 * then has markers, analysis and limits worked out again. Finished sweeps and changes of
 * calibration or range go through refreshDisplay, where the pacer decides what is due; partial
 * sweeps ask the pacer separately and reach the charts alone. Uncovered or new panes are drawn at
 * once, past the pacer.
 */
#include "app/views/display_refresh.h"

#include "app/calibration/calibration_state.h"
#include "app/charts/chart_pane.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/views/analysis.h"
#include "app/views/chart_grid.h"
#include "app/views/limits.h"
#include "app/views/markers.h"
#include "app/views/partial_overlay.h"
#include "core/base/log.h"
#include "core/base/units.h"
#include "core/device/device_service.h"

#include <cstdio>

namespace {

// `drawn` must not be empty, as its first point is read.
void logPartial(const Sweep& drawn, qsizetype newPoints)
{
    if (!qEnvironmentVariableIsSet("QUARLYN_LOG_PARTIAL"))
        return;
    // The floor keeps a magnitude of zero out of the logarithm.
    const auto level = [](Complex s) { return QString::number(toDb(std::abs(s) + kMagnitudeFloor), 'f', 1); };
    logMessage(LogLevel::Info, QString("paint: %1 pts, new %2, head S11 %3 dB S21 %4 dB")
                                   .arg(drawn.size())
                                   .arg(newPoints)
                                   .arg(level(drawn.first().s11), level(drawn.first().s21)));
}

} // namespace

DisplayRefresh::DisplayRefresh(const DeviceService& service, const Stimulus& stimulus, const SweepControl& sweeps,
                               const CalibrationState& calibration, ChartGrid& charts, Markers& markers,
                               Analysis& analysis, Limits& limits, QObject* parent)
    : QObject(parent)
    , service_(service)
    , stimulus_(stimulus)
    , sweeps_(sweeps)
    , calibration_(calibration)
    , charts_(charts)
    , markers_(markers)
    , analysis_(analysis)
    , limits_(limits)
{
    // The pacer is given times from this clock, so it has to run before the first signal arrives.
    clock_.start();
    connect(&sweeps, &SweepControl::sweepPartial, this, &DisplayRefresh::onSweepPartial);
    connect(&sweeps, &SweepControl::sweepFinished, this, [this](bool ok) {
        // Noted first, because the refresh that follows asks the pacer what this sweep calls for.
        pacer_.noteSweepFinished(ok);
        refreshDisplay();
    });
    // The last sweep before a stop may have been held back.
    connect(&sweeps, &SweepControl::continuousChanged, this, [this](bool on) {
        if (!on)
            refreshDisplay();
    });
    // While sweeping continuously the next sweep brings the new range along, and without a sweep
    // there is nothing to redraw.
    connect(&stimulus, &Stimulus::rangeChanged, this, [this] {
        if (!sweeps_.continuous() && !sweeps_.lastSweep().isEmpty())
            refreshDisplay();
    });
    connect(&calibration, &CalibrationState::correctionChanged, this, &DisplayRefresh::refreshDisplay);
    connect(&charts, &ChartGrid::sweepNeeded, this, &DisplayRefresh::drawLastSweep);
    connect(&charts, &ChartGrid::panesRebuilt, this, &DisplayRefresh::refreshReadouts);
    // The grid made its panes before anyone listened to sweepNeeded.
    drawLastSweep();
}

void DisplayRefresh::refreshDisplay()
{
    const RefreshPacer::Work work = pacer_.takeRefresh(clock_.elapsed(), sweeps_.continuous());
    if (work.charts)
        drawLastSweep();
    if (work.readouts)
        refreshReadouts();
}

void DisplayRefresh::onSweepPartial(const Sweep& points)
{
    // The order matters: an empty part returns before the pacer is asked, so it cannot use up a
    // turn.
    if (points.isEmpty() ||
        !pacer_.takePartial(clock_.elapsed(), sweeps_.continuous(), service_.linkStats().lastSweepMs))
        return;
    // Lays the new points over the last sweep, so that the rest of the trace stays visible while a
    // sweep is coming in.
    const Sweep raw = overlayPartial(sweeps_.lastSweep(), points, stimulus_.buildSweepRequest());
    logPartial(raw, points.size());

    const qint64 beginMs = clock_.elapsed();
    const Sweep corrected = calibration_.correctedSweep(raw, true);
    for (ChartPane* pane : charts_.shownPanes())
        draw(pane, corrected);
    if (timingLogEnabled())
        std::fprintf(stderr, "TIMING partial: %d pts repaint %lld ms\n", static_cast<int>(corrected.size()),
                     clock_.elapsed() - beginMs);
}

void DisplayRefresh::drawLastSweep()
{
    const Sweep corrected = calibration_.correctedData();
    const QList<ChartPane*> panes = charts_.shownPanes();
    // Started after the correction, so this time covers the panes only; the one for partial sweeps
    // includes the correction.
    const qint64 beginMs = clock_.elapsed();
    for (ChartPane* pane : panes) {
        pane->setZeroSpan(stimulus_.mode() == SweepMode::ZeroSpan);
        draw(pane, corrected);
    }
    if (timingLogEnabled())
        std::fprintf(stderr, "TIMING sweep: %d pts, %d panes rebuilt in %lld ms\n", static_cast<int>(corrected.size()),
                     static_cast<int>(panes.size()), clock_.elapsed() - beginMs);
}

void DisplayRefresh::draw(ChartPane* pane, const Sweep& points) const
{
    // The axis follows the stimulus rather than the points, so it does not depend on how far the
    // data reaches.
    pane->setFrequencyRange(stimulus_.startMHz(), stimulus_.stopMHz());
    pane->setData(points);
}

void DisplayRefresh::refreshReadouts()
{
    markers_.refreshMarkers();
    analysis_.refreshAnalysis();
    limits_.refreshLimits();
}
