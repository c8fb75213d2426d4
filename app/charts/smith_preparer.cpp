/*
 * Collects what a Smith or polar chart shows from the inputs of a pane. Traces in rectangular
 * formats are passed over, and the others give a curve of the sweep and, where wanted, one of the
 * memory. The curves come from caches, while legend, markers and flags are built anew on each
 * call.
 */
#include "app/charts/smith_preparer.h"

#include "app/ui/theme.h"
#include "core/base/formatting.h"

#include <algorithm>

namespace {

bool onComplexPlane(const Trace& trace)
{
    return traceFormatInfo(trace.fmt).complexPlane;
}

/// Empty on a pane with rectangular traces, whose own legend takes that corner.
QList<SmithLegendLine> smithLegendLines(const PaneInputs& inputs)
{
    const std::optional<int> index = inputs.markers.activeIndex(inputs.points.size());
    // With no traces at all the test holds, and the legend is just the marker's line.
    if (!index || !std::ranges::all_of(inputs.traces, onComplexPlane))
        return {};

    const SweepPoint& point = inputs.points[*index];
    QList<SmithLegendLine> lines{
        {QString("M%1 %2").arg(inputs.markers.active).arg(formatFrequency(point.freq, 6)), themePalette().textBright}};
    for (const Trace& trace : inputs.traces) {
        // The chosen read-out applies to Smith traces only; other formats of the complex plane
        // show magnitude and angle.
        const SmithReadout mode = trace.fmt == TraceFormat::Smith ? inputs.smithReadout : SmithReadout::LinAngle;
        lines.append({smithReadoutText(point, trace.ch, mode), themedColor(trace.color)});
    }
    return lines;
}

} // namespace

SmithContent SmithPreparer::prepare(const PaneInputs& inputs)
{
    SmithContent content;
    // The caches go by position in the full list, skipped traces included, so a trace keeps its
    // cache when another changes format.
    for (qsizetype i = 0; i < inputs.traces.size(); ++i) {
        const Trace& trace = inputs.traces[i];
        if (!onComplexPlane(trace))
            continue;
        content.traces.append({gammas(data_.at(i), inputs.points, trace.ch), trace.color, false});
        if (const Sweep memory = inputs.memoryOf(trace); trace.memoryMode == MemoryMode::Data && !memory.isEmpty())
            content.traces.append({gammas(memories_.at(i), memory, trace.ch), trace.color, true});
    }
    // A single Smith trace is enough for the Smith grid, even beside polar ones.
    content.polar =
        !content.traces.isEmpty() && std::ranges::count(inputs.traces, TraceFormat::Smith, &Trace::fmt) == 0;
    content.admittance = inputs.smithAdmittance;
    content.legend = smithLegendLines(inputs);
    for (const PaneMarker& marker : inputs.markers.all)
        content.markers.append({marker.index, marker.number});
    content.activeMarker = inputs.markers.active;
    return content;
}

QList<Complex> SmithPreparer::gammas(PointCache& cache, const Sweep& points, SParam param)
{
    // Only the sweep and the parameter form the key, so a new colour or marker does not compute
    // the points again.
    return cache.get({{points}, param}, [&] { return sweepValues(points, param); });
}
