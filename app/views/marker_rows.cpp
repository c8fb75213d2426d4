/*
 * Turns the markers that are on into texts for a table. The glyphs from Markers give each marker's
 * point in the sweep, and the values follow the order of shownTraces(), which a reader must use to
 * match them with traces. An empty sweep yields no glyphs, so the points are not read then.
 */
#include "app/views/marker_rows.h"

#include "app/charts/pane_inputs.h"
#include "app/views/markers.h"
#include "app/views/trace_list.h"
#include "core/base/formatting.h"

namespace {

/// In place of the point that a row is relative to.
constexpr int kAbsolute = -1;

QString relative(const QString& text)
{
    return "Δ " + text;
}

QString markerName(const PaneMarker& glyph, const Marker& marker)
{
    const QString name = glyph.deltaRef ? QString("Δref") : QString("M%1").arg(glyph.number);
    return marker.tracking == MarkerSearch::None ? name : name + " ℃";
}

QString frequencyText(const Sweep& data, int point, int refPoint)
{
    const double hz = data.at(point).freq;
    return refPoint != kAbsolute ? relative(formatEngineering(hz - data.at(refPoint).freq, "Hz", 4))
                                 : formatFrequency(hz, 6);
}

QString valueText(TraceFormat format, const QList<double>& values, int point, int refPoint)
{
    return refPoint != kAbsolute ? relative(formatTraceValue(format, values.at(point) - values.at(refPoint)))
                                 : formatTraceValue(format, values.at(point));
}

} // namespace

QList<MarkerRow> markerRows(const Markers& markers, const TraceList& traces, SmithReadout smithReadout)
{
    const Sweep data = markers.data();
    const std::optional<double> deltaRefHz = markers.deltaRefHz();
    QList<MarkerRow> rows;
    for (const PaneMarker& glyph : markers.paneMarkers()) {
        const int point = glyph.index;
        // The delta reference keeps its absolute reading while the others show differences: with
        // the reference at 2.3 GHz, a marker at 2.4 GHz reads a difference of 100 MHz.
        const int refPoint = deltaRefHz && !glyph.deltaRef ? nearestPointIndex(data, *deltaRefHz) : kAbsolute;
        // The glyph number counts from 1, the marker index from 0.
        MarkerRow row{glyph.number - 1,
                      markerName(glyph, markers.markers().at(glyph.number - 1)),
                      frequencyText(data, point, refPoint),
                      {}};
        for (const int index : traces.shownTraces()) {
            const Trace& trace = traces.traces().at(index);
            // The chosen readout applies to Smith traces only; other formats in the complex plane
            // use magnitude and angle.
            const SmithReadout mode = trace.fmt == TraceFormat::Smith ? smithReadout : SmithReadout::LinAngle;
            // Readings in the complex plane stay absolute even while a delta reference has effect.
            row.values.append(traceFormatInfo(trace.fmt).complexPlane
                                  ? smithReadoutText(data.at(point), trace.ch, mode)
                                  : valueText(trace.fmt, markers.traceValues(index), point, refPoint));
        }
        rows.append(row);
    }
    return rows;
}
