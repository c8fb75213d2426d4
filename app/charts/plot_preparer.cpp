/*
 * Works out from a pane's inputs all that a rectangular chart draws. The time domain has a path of
 * its own with a single curve. Otherwise prepare() settles the horizontal axis, adds the traces,
 * chooses the value axes and then adds references and limits; the order matters, since each step
 * reads what earlier ones put into the frame. Computed series come from caches, looked up by the
 * inputs they are made from.
 */
#include "app/charts/plot_preparer.h"

#include "app/charts/trace_curves.h"
#include "app/ui/theme.h"

#include <algorithm>

namespace {

constexpr double kTraceWidthPx = 1.4;
constexpr double kCopyWidthPx = 1.0;
constexpr QColor kTimeDomainColor(0x66, 0xd0, 0xff);

bool countsPoints(const PaneInputs& inputs)
{
    const Sweep& points = inputs.points;
    // Frequencies are in Hz, so a sweep whose ends are less than 1 Hz apart is shown by point
    // number, as zero span is. A single point does not count as such a sweep.
    return inputs.zeroSpan || (points.size() > 1 && std::abs(points.last().freq - points.first().freq) < 1.0);
}

std::optional<AxisRange> keyRange(const PlotFrame& frame, const PaneInputs& inputs)
{
    AxisRange range;
    // The range that was asked for is in MHz, so it cannot apply to an axis of point numbers,
    // which shows its full extent.
    if (frame.view == PlotView::Frequency && inputs.rangeMHz)
        range = *inputs.rangeMHz;
    else if (frame.keys.size() >= 2)
        range = {frame.keys.first(), frame.keys.last()};
    else
        return std::nullopt;

    // A logarithmic axis cannot start at or below zero. An upper end of 3000 gives a lower end of
    // 0.001, and one of 0.5 gives 0.0005, which is still below it.
    if (frame.logKeys && range.lower <= 0.0)
        range.lower = std::min(1e-3, range.upper * 1e-3);
    return isDrawable(range) ? std::optional(range) : std::nullopt;
}

QString timeDomainTitle(TimeDomainYAxis axis)
{
    switch (axis) {
    case TimeDomainYAxis::Db:
        return "TDR (dB)";
    case TimeDomainYAxis::Impedance:
        return "Impedance (Ω)";
    case TimeDomainYAxis::Linear:
        break;
    }
    return "TDR";
}

void chooseValueAxes(PlotFrame& frame, const PaneInputs& inputs, int scaleTrace)
{
    if (frame.traces.isEmpty()) {
        // Without traces the axis still needs a scale, so it takes the default of the active
        // format.
        frame.leftScale = storedScale(defaultTraceScale(inputs.activeFormat), inputs.activeFormat);
        return;
    }
    const PlotTrace* wanted = frame.traceNumbered(scaleTrace);
    // `wanted` points into frame.traces, so subtracting the start of the list gives its index. The
    // list must not change between the lookup and this line. A number that is not shown falls back
    // to the first trace.
    frame.leftTrace = wanted ? int(wanted - frame.traces.constData()) : 0;
    frame.leftScale = frame.traces.at(frame.leftTrace).scale;
    if (frame.traces.size() > 1)
        frame.rightTrace = frame.leftTrace == 0 ? 1 : 0;
}

void addLimits(PlotFrame& frame, const PaneInputs& inputs)
{
    const PaneLimits& limits = inputs.limits;
    const bool onThisPane = std::ranges::count(inputs.traces, limits.trace, &Trace::number) > 0;
    if (!limits.enabled || !onThisPane || frame.view != PlotView::Frequency ||
        (limits.upper.isEmpty() && limits.lower.isEmpty()))
        return;

    // The verdict is set before the trace is looked up: a tested trace in a complex-plane format
    // is on the pane but not in frame.traces, so it gets a verdict and no limit curves.
    frame.verdict = limits.verdict;
    const PlotTrace* tested = frame.traceNumbered(limits.trace);
    for (const QList<LimitPoint>& line : {limits.upper, limits.lower}) {
        if (!tested || line.isEmpty())
            continue;
        PlotCurve curve = limitCurve(line, frame.logKeys ? frame.keyRange : std::nullopt);
        curve.scale = tested->scale;
        curve.pen = QPen(limits.verdict.pass ? themePalette().good : themePalette().bad, kTraceWidthPx, Qt::DashLine);
        frame.curves.append(curve);
    }
}

} // namespace

const QList<double>& PlotPreparer::SeriesCache::keys(const Sweep& points, PlotView view)
{
    return keys_.get({{points}, view}, [&] { return sweepKeys(points, view); });
}

const QList<double>& PlotPreparer::SeriesCache::values(const Sweep& points, SParam param, TraceFormat format)
{
    return values_.get({{points}, param, format}, [&] { return plottedValues(points, param, format); });
}

PlotFrame PlotPreparer::prepare(const PaneInputs& inputs, int scaleTrace)
{
    if (inputs.timeDomain.enabled)
        return timeDomainFrame(inputs);

    PlotFrame frame;
    frame.view = countsPoints(inputs) ? PlotView::SweepPoint : PlotView::Frequency;
    frame.keyTitle = frame.view == PlotView::SweepPoint ? "Sweep point" : "Frequency (MHz)";
    frame.points = inputs.points;
    frame.keys = sweep_.keys(inputs.points, frame.view);
    frame.logKeys = inputs.logX;
    // Reads view, keys and logKeys, so these must be set first.
    frame.keyRange = keyRange(frame, inputs);

    addTraces(frame, inputs);
    chooseValueAxes(frame, inputs, scaleTrace);
    if (!inputs.points.isEmpty() && !inputs.traces.isEmpty()) {
        addReferences(frame, inputs);
        addLimits(frame, inputs);
    }
    return frame;
}

PlotFrame PlotPreparer::timeDomainFrame(const PaneInputs& inputs)
{
    const TimeDomainParams& params = inputs.timeDomain;
    PlotCurve curve =
        timeDomain_.get({{inputs.points}, params}, [&] { return timeDomainCurve(inputs.points, params); });
    // `curve` is a copy, so the pen is not part of what the cache keeps.
    curve.pen = QPen(kTimeDomainColor, kTraceWidthPx);

    const bool overDistance = params.xAxis == TimeDomainXAxis::Distance;
    const AxisRange wanted{0.0, params.maxDistance};
    PlotFrame frame;
    frame.view = PlotView::TimeDomain;
    frame.points = inputs.points;
    // A maximum distance that gives no drawable range falls back to the extent of the curve, as
    // the time axis does.
    frame.keyRange = overDistance && isDrawable(wanted) ? wanted : extentOf(curve.keys);
    frame.keyTitle = overDistance ? "Distance (m)" : "Time (s)";
    frame.valueTitle = timeDomainTitle(params.yAxis);
    frame.leftScale = curve.scale;
    frame.curves = {curve};
    return frame;
}

void PlotPreparer::addTraces(PlotFrame& frame, const PaneInputs& inputs)
{
    QList<PlotCurve> memoryCopies;
    for (qsizetype i = 0; i < inputs.traces.size(); ++i) {
        const Trace& trace = inputs.traces[i];
        if (traceFormatInfo(trace.fmt).complexPlane)
            continue;
        // The slot goes by the position in inputs.traces. Positions in frame.traces can differ,
        // because complex-plane traces are skipped.
        TraceCache& cache = traces_.at(i);
        QList<double> values = cache.data.values(inputs.points, trace.ch, trace.fmt);

        const Sweep memory = inputs.memoryOf(trace);
        QList<double> stored;
        // Memory is combined point by point, so one of another length is ignored; `stored` then
        // stays empty and no copy is drawn.
        if (!memory.isEmpty() && memory.size() == values.size()) {
            stored = cache.memory.values(memory, trace.ch, trace.fmt);
            values = cache.combined.get({{values}, {stored}, trace.memoryMode},
                                        [&] { return combineWithMemory(values, stored, trace.memoryMode); });
        }

        const bool fits = trace.autoScale && !values.isEmpty();
        const ValueScale scale =
            fits ? cache.fitted.get({{values}, trace.fmt}, [&] { return fittedScale(values, trace.fmt); })
                 : storedScale(trace.scale(), trace.fmt);
        // An unchanged perDiv lets the stored ref be used exactly. Otherwise it is worked out from
        // the scale: a bottom of -80, 10 per division and a refPos of 8 give 0.
        const bool asStored = !fits && scale.perDiv == trace.perDiv;
        frame.traces.append({trace, values, scale, asStored ? trace.ref : scale.bottom + trace.refPos * scale.perDiv});
        frame.curves.append({frame.keys, values, scale, QPen(trace.color, kTraceWidthPx)});
        if (!stored.isEmpty() && trace.memoryMode != MemoryMode::DataOverMemory) {
            // The copy takes its keys from the memory's own sweep, whose frequencies may differ
            // although the number of points is the same.
            memoryCopies.append({cache.memory.keys(memory, frame.view), stored, scale,
                                 QPen(trace.color.lighter(115), kCopyWidthPx, Qt::DashLine)});
        }
    }
    // Appended after all the traces, because curves are drawn in list order and the copies belong
    // on top.
    frame.curves += memoryCopies;
}

void PlotPreparer::addReferences(PlotFrame& frame, const PaneInputs& inputs)
{
    // References are there to be compared with the first trace, so they take its format and scale.
    const TraceFormat format = frame.traces.isEmpty() ? inputs.activeFormat : frame.traces.first().trace.fmt;
    // Without a rectangular trace, leftScale holds the default for the active format, so
    // chooseValueAxes() must have run before.
    const ValueScale scale = frame.traces.isEmpty() ? frame.leftScale : frame.traces.first().scale;

    // References beyond kMaxReferences are not drawn.
    for (qsizetype i = 0; i < std::min<qsizetype>(inputs.references.size(), kMaxReferences); ++i) {
        const PaneReference& reference = inputs.references[i];
        if (reference.points.size() < 2)
            continue;
        const auto add = [&](SeriesCache& cache, SParam param, Qt::PenStyle style) {
            frame.curves.append({cache.keys(reference.points, frame.view),
                                 cache.values(reference.points, param, format), scale,
                                 QPen(reference.color, kCopyWidthPx, style)});
        };
        auto& [s11, s21] = references_.at(i);
        // Both parameters share the reference's colour, so the line style tells them apart.
        if (reference.showS11)
            add(s11, SParam::S11, Qt::DotLine);
        if (reference.showS21)
            add(s21, SParam::S21, Qt::DashDotLine);
    }
}
