/*
 * Carries state from the features to the chart panes and the user's edits back. For each feature,
 * attach pushes the present state once and then again on each change signal, through small push
 * methods that read the feature afresh. Edits travel over separate connections made afterwards.
 * Panes count traces and markers from 1 and the features from 0, so numbers are converted on the
 * way through.
 */
#include "app/views/pane_link.h"

#include "app/charts/chart_pane.h"
#include "app/views/display_options.h"
#include "app/views/limits.h"
#include "app/views/marker_menu.h"
#include "app/views/markers.h"
#include "app/views/memories.h"
#include "app/views/references.h"
#include "app/views/trace_list.h"

namespace {

/// A pane has one bit for S11 and one for S21.
int paneMask(ReferenceShown shown)
{
    // S11 gives 1, S21 gives 2 and Both gives 3. Off would give 3 as well, so the caller has to
    // leave such references out first.
    return (shown == ReferenceShown::S21 ? 0 : 1) | (shown == ReferenceShown::S11 ? 0 : 2);
}

} // namespace

PaneLink::PaneLink(TraceList& traces, DisplayOptions& options, const Memories& memories, const References& references,
                   Markers& markers, const Limits& limits)
    : traces_(traces)
    , options_(options)
    , memories_(memories)
    , references_(references)
    , markers_(markers)
    , limits_(limits)
{
}

template <typename Feature>
void PaneLink::follow(ChartPane* pane, const Feature& feature, void (Feature::*changed)(),
                      void (PaneLink::*push)(ChartPane*) const)
{
    (this->*push)(pane);
    // The pane is the context, so the connection ends when the pane is destroyed. The lambda also
    // uses this object, which must therefore outlive the panes attached to it.
    connect(&feature, changed, pane, [this, push, pane] { (this->*push)(pane); });
}

void PaneLink::attach(ChartPane* pane)
{
    pane->setActiveFormat(traces_.active().fmt);
    follow(pane, traces_, &TraceList::changed, &PaneLink::pushTraces);
    follow(pane, traces_, &TraceList::activeTraceChanged, &PaneLink::pushScaleTrace);
    follow(pane, options_, &DisplayOptions::changed, &PaneLink::pushOptions);
    follow(pane, memories_, &Memories::changed, &PaneLink::pushMemories);
    follow(pane, references_, &References::changed, &PaneLink::pushReferences);
    follow(pane, markers_, &Markers::changed, &PaneLink::pushMarkers);
    follow(pane, limits_, &Limits::changed, &PaneLink::pushLimits);
    // Connected last, so that nothing the pane emits while it is first filled is taken for an
    // edit.
    connectEdits(pane);
}

void PaneLink::connectEdits(ChartPane* pane)
{
    connect(pane, &ChartPane::scaleChanged, this, &PaneLink::onPaneScaleChanged);
    connect(pane, &ChartPane::activeTraceSelected, this, [this](int number) { traces_.setActiveTrace(number - 1); });
    connect(pane, &ChartPane::smithReadoutChanged, &options_, &DisplayOptions::setSmithReadout);
    connect(pane, &ChartPane::smithAdmittanceChanged, &options_, &DisplayOptions::setSmithAdmittance);
    connect(pane, &ChartPane::markerRequested, &markers_, &Markers::placeMarker);
    connect(pane, &ChartPane::markerDragged, &markers_, &Markers::onMarkerDragged);
    connect(pane, &ChartPane::markerPointSelected, this, [this](int number) { markers_.selectMarker(number - 1); });

    // The menu runs an event loop in which the pane may be replaced, so the pane is neither its caller nor its parent.
    connect(
        pane, &ChartPane::markerContextRequested, this,
        [this, grid = pane->parentWidget()](QPoint globalPos, int point, int markerNumber) {
            // The parent was read when the pane was attached, so the pane must already be in its
            // grid by then. A negative marker number is passed on as 0.
            showMarkerMenu(markers_, grid, globalPos, point, std::max(markerNumber, 0));
        },
        Qt::QueuedConnection);
}

void PaneLink::onPaneScaleChanged(int traceNumber, bool autoOn, double perDiv, double ref)
{
    const int index = traceNumber - 1;
    // This comes before setScale because refPos, which the pane does not send, is read from the
    // active trace. For trace number 2, index 1 becomes active first and keeps its own reference
    // position.
    traces_.setActiveTrace(index);
    traces_.setScale(index, {perDiv, ref, traces_.active().refPos, autoOn});
}

void PaneLink::pushTraces(ChartPane* pane) const
{
    pane->setTraces(traces_.tracesOnChart(pane->slot()));
    // New traces are followed by the scale trace again, so the pane's choice is renewed against
    // the list it now holds.
    pushScaleTrace(pane);
}

void PaneLink::pushScaleTrace(ChartPane* pane) const
{
    pane->setScaleTrace(traces_.activeTrace() + 1);
}

void PaneLink::pushOptions(ChartPane* pane) const
{
    pane->setSmithReadout(options_.smithReadout());
    pane->setSmithAdmittance(options_.smithAdmittance());
    pane->setLogX(options_.logX());
    if (pane->kind() == ChartPane::Kind::Rectangular)
        pane->setTimeDomain(options_.timeDomain());
}

void PaneLink::pushMemories(ChartPane* pane) const
{
    pane->setMemories(memories_.memories());
}

void PaneLink::pushReferences(ChartPane* pane) const
{
    QList<Sweep> points;
    QList<QColor> colors;
    QList<int> masks;
    // The three lists are parallel, entry by entry. Skipping a hidden reference before the first
    // append keeps them the same length.
    for (const Reference& reference : references_.references()) {
        if (reference.shown == ReferenceShown::Off)
            continue;
        points.append(reference.points);
        colors.append(reference.color);
        masks.append(paneMask(reference.shown));
    }
    pane->setReferences(points, colors, masks);
}

void PaneLink::pushMarkers(ChartPane* pane) const
{
    pane->setMarkers(markers_.paneMarkers(), markers_.activeMarkerNumber());
}

void PaneLink::pushLimits(ChartPane* pane) const
{
    const std::optional<LimitTestResult> tested = limits_.verdict();
    const LimitTestResult verdict = tested.value_or(LimitTestResult());
    // Without a verdict the lines are not shown, even if the test is active; the default result
    // then only fills the last two arguments.
    pane->setLimitLines(limits_.active() && tested, limits_.limitTrace() + 1, limits_.line(LimitSide::Upper),
                        limits_.line(LimitSide::Lower), verdict.pass, verdict.failures);
}
