/*
 * Builds either a rectangular plot or a Smith chart with its tools, and redraws it from the values
 * kept in inputs_. Setters for chart data store there and call render(), which prepares a new
 * frame for a plot and goes on through showMarks() to pushSmithData(). Marker changes enter at
 * showMarks() and Smith options at pushSmithData(), so neither prepares the frame again. What the
 * user does in the child widgets leaves as signals of the pane.
 */
#include "app/charts/chart_pane.h"

#include "app/charts/annotation_layer.h"
#include "app/charts/chart_export.h"
#include "app/charts/gutter_gestures.h"
#include "app/charts/pane_badges.h"
#include "app/charts/pane_buttons.h"
#include "app/charts/plot_pointer.h"
#include "app/charts/plot_preparer.h"
#include "app/charts/rect_plot.h"
#include "app/charts/scale_tool_bar.h"
#include "app/charts/smith_chart.h"
#include "app/charts/smith_overlay_layer.h"
#include "app/charts/smith_preparer.h"
#include "app/charts/smith_tool_bar.h"
#include "app/ui/elided_label.h"
#include "app/ui/literal_text.h"
#include "app/ui/translate.h"
#include "core/base/log.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QLabel>

#include <cstdio>

namespace {

// Bits of the `shown` flags in setReferences(): 3 shows both parameters, 2 just S21.
constexpr int kShowS11 = 1;
constexpr int kShowS21 = 2;

QLabel* makeTitle(const QString& text)
{
    auto* title = new ElidedLabel;
    title->setObjectName("chartTitle");
    title->setMinimumHeight(18);
    setLiteralText(title, text);
    return title;
}

} // namespace

ChartPane::ChartPane(Kind kind, const QString& title, QWidget* parent)
    : QWidget(parent)
    , plotPreparer_(std::make_unique<PlotPreparer>())
    , smithPreparer_(std::make_unique<SmithPreparer>())
    , buttons_(new PaneButtons(this))
{
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    titleRow->addWidget(makeTitle(title), 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    column->addLayout(titleRow);

    if (kind == Kind::Smith) {
        buildSmithChart();
        titleRow->addWidget(smithBar_);
        column->addWidget(smithChart_, 1);
    } else {
        buildPlot();
        titleRow->addWidget(scaleBar_);
        column->addWidget(plot_, 1);
    }
    titleRow->addWidget(buttons_);
    // Has to exist before render() below, which hands it the verdict, and before the first layout
    // of the plot, whose handler positions it.
    badges_ = new PaneBadges(this);

    connect(buttons_, &PaneButtons::saveClicked, this, &ChartPane::savePng);
    connect(buttons_, &PaneButtons::maximizeClicked, this, &ChartPane::maximizeToggled);
    connect(buttons_, &PaneButtons::fullscreenClicked, this, &ChartPane::fullscreenToggled);
    onRetranslate(this, [this] { refreshStyle(); });
    // With no traces yet, this also hides the scale tools of a plot.
    render();
}

// Defined here because the unique_ptr members need the complete preparer classes to delete them,
// and the header only declares those.
ChartPane::~ChartPane() = default;

// Takes any class that has these four signals, here SmithChart and PlotPointer.
template <typename Source>
void ChartPane::forwardMarkerSignals(Source* source)
{
    connect(source, &Source::markerPointSelected, this, &ChartPane::markerPointSelected);
    connect(source, &Source::markerDragged, this, &ChartPane::markerDragged);
    connect(source, &Source::markerRequested, this, &ChartPane::markerRequested);
    // A direct call would run the receiver's menu inside the source's own mouse handling, which
    // would then return into a deleted object if the pane went away.
    connect(source, &Source::markerContextRequested, this, &ChartPane::markerContextRequested, Qt::QueuedConnection);
}

void ChartPane::buildSmithChart()
{
    smithChart_ = new SmithChart(this);
    forwardMarkerSignals(smithChart_);

    smithBar_ = new SmithToolBar(this);
    // Connected ahead of the outward signal, so inputs_ already holds the new mode when receivers
    // of smithReadoutChanged run. The same order serves the admittance below.
    connect(smithBar_, &SmithToolBar::readoutChosen, this, &ChartPane::setSmithReadout);
    connect(smithBar_, &SmithToolBar::readoutChosen, this, &ChartPane::smithReadoutChanged);
    connect(smithBar_, &SmithToolBar::admittanceToggled, this, &ChartPane::setSmithAdmittance);
    connect(smithBar_, &SmithToolBar::admittanceToggled, this, &ChartPane::smithAdmittanceChanged);
}

void ChartPane::buildPlot()
{
    plot_ = new RectPlot(this);
    // The centre of the plot area can move with each layout, so the verdict follows it, converted
    // from plot to pane coordinates.
    connect(plot_, &QCustomPlot::afterLayout, this,
            [this] { badges_->setVerdictCentre(plot_->mapToParent(plot_->area().center())); });

    auto* pointer = new PlotPointer(plot_);
    forwardMarkerSignals(pointer);
    connect(pointer, &PlotPointer::activeTraceSelected, this, &ChartPane::activeTraceSelected);

    scaleBar_ = new ScaleToolBar(plot_->frame(), this);
    connect(scaleBar_, &ScaleToolBar::scaleChanged, this, &ChartPane::scaleChanged);
    // The effective scale trace is an input of the frame that is kept in the tool bar and not in
    // inputs_, so a choice there needs its own render().
    connect(scaleBar_, &ScaleToolBar::traceChosen, this, &ChartPane::render);
    connect(scaleBar_, &ScaleToolBar::traceChosen, this, &ChartPane::activeTraceSelected);

    // Takes scaleBar_, so the tool bar must be built first.
    auto* gutter = new GutterGestures(plot_, scaleBar_);
    connect(gutter, &GutterGestures::displayPanelRequested, this, &ChartPane::displayPanelRequested);
    // A drag sets the scale by hand, hence false for `autoOn`.
    connect(gutter, &GutterGestures::scaleDragged, this,
            [this](int trace, double perDiv, double ref) { emit scaleChanged(trace, false, perDiv, ref); });
}

template <typename Value>
void ChartPane::renderIfChanged(Value& stored, const Value& value)
{
    // The exchange stores the new value and returns the old one, so render() already sees the new
    // value.
    if (std::exchange(stored, value) != value)
        render();
}

void ChartPane::setChartNumber(int number)
{
    badges_->setChartNumber(number);
}

void ChartPane::setData(const Sweep& points)
{
    inputs_.points = points;
    render();
}

void ChartPane::setFrequencyRange(double startMHz, double stopMHz)
{
    // An equal or reversed pair, or a NaN, fails this test and leaves the earlier range in place.
    if (startMHz < stopMHz)
        renderIfChanged(inputs_.rangeMHz, {{startMHz, stopMHz}});
}

void ChartPane::setZeroSpan(bool on)
{
    renderIfChanged(inputs_.zeroSpan, on);
}

void ChartPane::setTraces(const QList<Trace>& traces)
{
    inputs_.traces = traces.mid(0, kTraceCount);
    for (int i = 0; i < inputs_.traces.size(); ++i) {
        // The second trace, handed in with 0, gets 2; with 7 it would keep 7.
        if (inputs_.traces[i].number < 1)
            inputs_.traces[i].number = i + 1;
    }
    // Must come before render(), which asks the tool bar for the effective scale trace.
    if (scaleBar_)
        scaleBar_->setTraces(inputs_.traces);
    render();
}

void ChartPane::setMemories(const QList<Sweep>& memories)
{
    inputs_.memories = memories;
    render();
}

void ChartPane::setReferences(const QList<Sweep>& points, const QList<QColor>& colors, const QList<int>& shown)
{
    inputs_.references.clear();
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Lists shorter than `points` are filled up: a missing entry means dark grey and both
        // parameters. Surplus entries are ignored.
        const int flags = shown.value(i, kShowS11 | kShowS21);
        inputs_.references.append(
            {points[i], colors.value(i, Qt::darkGray), (flags & kShowS11) != 0, (flags & kShowS21) != 0});
    }
    render();
}

void ChartPane::setTimeDomain(const TimeDomainParams& params)
{
    renderIfChanged(inputs_.timeDomain, params);
}

void ChartPane::setLimitLines(bool enabled, int trace, const QList<LimitPoint>& upper, const QList<LimitPoint>& lower,
                              bool pass, int failures)
{
    // Lines and verdict are compared as one value, so a new verdict on unchanged lines still
    // renders.
    renderIfChanged(inputs_.limits, {enabled, trace, upper, lower, {pass, failures}});
}

void ChartPane::setActiveFormat(TraceFormat format)
{
    renderIfChanged(inputs_.activeFormat, format);
}

void ChartPane::setLogX(bool on)
{
    renderIfChanged(inputs_.logX, on);
}

void ChartPane::setScaleTrace(int traceNumber)
{
    if (!scaleBar_)
        return;
    const int before = scaleBar_->effectiveScaleTrace();
    scaleBar_->setScaleTrace(traceNumber);
    // A new frame is needed only if the effective trace changes. Otherwise the bold legend line,
    // which follows scaleTrace(), is all that needs refreshing.
    if (scaleBar_->effectiveScaleTrace() != before)
        render();
    else
        showMarks();
}

void ChartPane::setMarkers(const QList<PaneMarker>& markers, int activeMarker)
{
    const PaneMarkers wanted{markers, activeMarker};
    if (std::exchange(inputs_.markers, wanted) != wanted)
        showMarks();
}

void ChartPane::setSmithReadout(SmithReadout mode)
{
    // Stored on a rectangular pane too, where it reaches the Smith overlay if there is one.
    inputs_.smithReadout = mode;
    pushSmithData();
}

void ChartPane::setSmithAdmittance(bool on)
{
    inputs_.smithAdmittance = on;
    pushSmithData();
}

void ChartPane::setSmithOverlay(bool on)
{
    if (!plot_)
        return;
    plot_->setSmithOverlay(on);
    // Must follow the switch, because pushSmithData() asks the plot for its overlay and does
    // nothing without one.
    pushSmithData();
}

void ChartPane::setFastPaint(bool on)
{
    if (!plot_ || plot_->fastPaint() == on)
        return;
    if (timingLogEnabled())
        std::fprintf(stderr, "TIMING setFastPaint begin on=%d graphs=%d\n", int(on), int(plot_->frame().curves.size()));
    plot_->setFastPaint(on);
}

void ChartPane::setMaximized(bool on)
{
    buttons_->setMaximized(on);
}

void ChartPane::setFullscreen(bool on)
{
    buttons_->setFullscreen(on);
}

void ChartPane::refreshStyle()
{
    badges_->restyle();
    if (plot_)
        plot_->restyle();
    render();
}

void ChartPane::savePng()
{
    if (!plot_) {
        saveChartImage(smithChart_, slot_);
        return;
    }
    // The repaint for the latest setter may still be pending, so the plot is drawn now to get
    // those values into the picture.
    plot_->replot();
    saveChartImage(plot_, slot_);
}

void ChartPane::render()
{
    // A Smith pane has no frame to prepare, so there all the work is done by way of showMarks().
    if (plot_)
        renderPlot();
    showMarks();
}

void ChartPane::renderPlot()
{
    // Set before the early return, so the tools follow the traces even while an old picture stays.
    scaleBar_->setVisible(!inputs_.timeDomain.enabled && !inputs_.traces.isEmpty());
    // Keeps the old frame and its verdict. Settings changed meanwhile are stored and show with the
    // next sweep that has points.
    if (inputs_.points.isEmpty() && !plot_->frame().points.isEmpty())
        return;

    QElapsedTimer timer;
    timer.start();
    plot_->showFrame(plotPreparer_->prepare(inputs_, scaleBar_->effectiveScaleTrace()));
    badges_->setVerdict(plot_->frame().verdict);

    // Measuring needs an immediate replot, so with the log on each render() paints by itself
    // instead of sharing one repaint with others. restart() returns the preparation time and
    // begins the drawing time.
    if (timingLogEnabled() && !inputs_.points.isEmpty()) {
        const qint64 prepareMs = timer.restart();
        plot_->replot();
        std::fprintf(stderr, "TIMING paint: %d pts, %d traces, prep %lld ms, draw %lld ms\n",
                     int(inputs_.points.size()), int(inputs_.traces.size()), prepareMs, timer.elapsed());
    }
}

void ChartPane::showMarks()
{
    if (plot_)
        plot_->annotations().setMarks(inputs_.markers, scaleBar_->scaleTrace());
    pushSmithData();
}

void ChartPane::pushSmithData()
{
    // Either smithChart_ or plot_ is set once the constructor has built the chart, so the other
    // branch can use plot_ without a test.
    if (smithChart_) {
        smithBar_->showState(inputs_.smithReadout, inputs_.smithAdmittance);
        smithChart_->setContent(smithPreparer_->prepare(inputs_));
    } else if (SmithOverlayLayer* overlay = plot_->smithOverlay()) {
        overlay->setContent(smithPreparer_->prepare(inputs_));
    }
}
