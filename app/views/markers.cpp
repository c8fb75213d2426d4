/*
 * Keeps the markers, their selection and the delta reference, and places them by hand, by search
 * or by tracking. Markers store a frequency, not a point, so they survive a sweep with other
 * points; the nearest point is looked up when needed. Changes end in publish(), which repairs the
 * selected marker's trace before it emits changed(). refreshMarkers() additionally fits the
 * markers to the sweep and repeats the tracking searches.
 */
#include "app/views/markers.h"

#include "app/calibration/calibration_state.h"
#include "app/charts/pane_inputs.h"
#include "app/sweep/stimulus.h"
#include "app/views/trace_list.h"
#include "core/base/formatting.h"
#include "core/base/units.h"
#include "core/settings/settings.h"

#include <algorithm>

namespace {

/// A range set from a marker is rounded to whole hertz, which must not push that marker out of it.
constexpr double kEndToleranceHz = 1.0;

bool isMarker(int index)
{
    return index >= 0 && index < kMarkerCount;
}

bool isPoint(const Sweep& data, int point)
{
    return point >= 0 && point < data.size();
}

bool isWithin(double hz, double startHz, double stopHz)
{
    // A marker at 999,999.6 Hz whose range starts at 1,000,000 Hz after rounding still counts as
    // inside.
    return hz >= startHz - kEndToleranceHz && hz <= stopHz + kEndToleranceHz;
}

} // namespace

std::optional<double> parseMarkerFrequency(const QString& text)
{
    const QString trimmed = text.trimmed();
    // An "e" may be an exponent and does not count as a unit: "1e3" is 1000 MHz, while "2.4G" goes
    // to parseFrequency().
    const bool hasUnit = std::ranges::any_of(trimmed, [](QChar c) { return c.isLetter() && c.toLower() != 'e'; });
    bool ok = false;
    const double hz = hasUnit ? parseFrequency(trimmed, &ok) : trimmed.toDouble(&ok) * kHzPerMHz;
    return ok && std::isfinite(hz) ? std::optional(hz) : std::nullopt;
}

double middleFrequency(const Sweep& data)
{
    // With an even number of points this is the upper of the two middle ones: index 2 of 4.
    return data.isEmpty() ? 0.0 : data.at(data.size() / 2).freq;
}

Markers::Markers(const Stimulus& stimulus, const TraceList& traces, const CalibrationState& calibration,
                 QObject* parent)
    : QObject(parent)
    , stimulus_(stimulus)
    , traces_(traces)
    , calibration_(calibration)
{
    markers_.front().on = true;
    connect(&traces, &TraceList::changed, this, &Markers::publish);
}

std::optional<double> Markers::deltaRefHz() const
{
    if (deltaRef_ < 0 || !markers_.at(deltaRef_).on)
        return std::nullopt;
    return markers_.at(deltaRef_).freq;
}

Sweep Markers::data() const
{
    return calibration_.correctedData();
}

QList<double> Markers::traceValues(int trace) const
{
    // There is a cache for each trace, so reading several traces in turn does not make them
    // displace one another.
    return values_.at(trace).values(data(), traces_.traces().at(trace));
}

QList<PaneMarker> Markers::paneMarkers() const
{
    const Sweep points = data();
    QList<PaneMarker> glyphs;
    for (int i = 0; i < kMarkerCount && !points.isEmpty(); ++i) {
        if (const Marker& marker = markers_.at(i); marker.on)
            glyphs.append({i + 1, nearestPointIndex(points, marker.freq), i == deltaRef_});
    }
    return glyphs;
}

int Markers::activeMarkerNumber() const
{
    return selected().on && !data().isEmpty() ? selectedMarker_ + 1 : 0;
}

void Markers::selectMarker(int index)
{
    if (!isMarker(index))
        return;
    selectedMarker_ = index;
    // A marker that has been placed before returns to its old frequency.
    if (!selected().on)
        switchOn(editSelected());
    publish();
}

void Markers::resetSelection()
{
    selectedMarker_ = 0;
    publish();
}

void Markers::setMarkerEnabled(int index, bool on)
{
    // Without a change the selection stays as it is.
    if (!isMarker(index) || markers_.at(index).on == on)
        return;
    selectedMarker_ = index;
    if (on)
        switchOn(editSelected());
    else
        switchOff(index);
    publish();
}

void Markers::addMarkerAt(double hz)
{
    // When all markers are on, nothing happens and none is moved.
    const auto unused = std::ranges::find(markers_, false, &Marker::on);
    if (unused == markers_.end())
        return;
    selectedMarker_ = static_cast<int>(unused - markers_.begin());
    moveSelected(hz);
}

void Markers::deleteMarker(int number)
{
    if (!isMarker(number - 1))
        return;
    switchOff(number - 1);
    publish();
}

void Markers::clearMarkers()
{
    for (int i = 0; i < kMarkerCount; ++i)
        switchOff(i);
    publish();
}

void Markers::setSelectedOn(bool on)
{
    editSelected().on = on;
    publish();
}

void Markers::setTrace(int trace)
{
    editSelected().trace = trace >= 0 && trace < kTraceCount ? trace : 0;
    // A tracking marker has to search again on its new trace, so publishing alone would not do.
    // The same goes for a new kind of tracking.
    refreshMarkers();
}

void Markers::setTracking(MarkerSearch tracking)
{
    editSelected().tracking = tracking;
    refreshMarkers();
}

void Markers::toggleDelta(bool on)
{
    // Switching off clears the reference whichever marker is selected.
    deltaRef_ = on ? selectedMarker_ : -1;
    publish();
}

void Markers::placeMarker(int point)
{
    if (const Sweep points = data(); isPoint(points, point))
        placeMarkerAt(points.at(point).freq);
}

void Markers::placeMarkerAt(double hz)
{
    // Otherwise the next refresh would search again and carry the marker away from where it was
    // put.
    editSelected().tracking = MarkerSearch::None;
    moveSelected(hz);
}

void Markers::stepMarker(int direction)
{
    // A step beyond either end gives an index such as -1, which placeMarker() ignores.
    placeMarker(nearestPointIndex(data(), selected().freq) + direction);
}

void Markers::onMarkerDragged(int point)
{
    if (const Sweep points = data(); isPoint(points, point))
        moveSelected(points.at(point).freq);
}

void Markers::searchMarker(MarkerSearch kind)
{
    if (!data().isEmpty())
        moveSelected(searchResultHz(selected(), kind));
}

void Markers::refreshMarkers()
{
    const Sweep points = data();
    // The range to be swept next can differ from that of the data at hand.
    const SweepRequest next = stimulus_.buildSweepRequest();
    for (Marker& marker : markers_) {
        if (!marker.on || points.isEmpty())
            continue;
        if (!isWithin(marker.freq, points.first().freq, points.last().freq) &&
            !isWithin(marker.freq, next.start, next.stop))
            marker.freq = middleFrequency(points);
        // The search starts at the marker's frequency, so a displaced marker must first be moved
        // into the sweep.
        if (marker.tracking != MarkerSearch::None)
            marker.freq = searchResultHz(marker, marker.tracking);
    }
    publish();
}

void Markers::collectSettings(Settings& settings) const
{
    settings.markers = markers_;
    settings.deltaRef = deltaRef_;
}

void Markers::applySettings(const Settings& settings)
{
    markers_ = settings.markers;
    for (Marker& marker : markers_) {
        // Loaded values may be out of range, and the trace later serves as an index into the
        // caches and the trace list.
        if (marker.trace < 0 || marker.trace >= kTraceCount)
            marker.trace = 0;
        if (marker.tracking < MarkerSearch::None || marker.tracking > MarkerSearch::ValleyRight)
            marker.tracking = MarkerSearch::None;
    }
    // Checked after the markers are replaced, since it depends on whether the loaded marker is on.
    // The selection is not part of the settings and stays.
    deltaRef_ = isMarker(settings.deltaRef) && markers_.at(settings.deltaRef).on ? settings.deltaRef : -1;
    publish();
}

/// A marker that has never been placed starts in the middle.
void Markers::switchOn(Marker& marker) const
{
    marker.on = true;
    // A frequency of 0 or less means never placed. Without a sweep it stays so until a later call
    // finds data.
    if (const Sweep points = data(); marker.freq <= 0 && !points.isEmpty())
        marker.freq = middleFrequency(points);
}

void Markers::switchOff(int index)
{
    markers_.at(index).on = false;
    // A marker switched on again later must not become the reference by itself.
    if (deltaRef_ == index)
        deltaRef_ = -1;
}

void Markers::moveSelected(double hz)
{
    editSelected().on = true;
    editSelected().freq = hz;
    publish();
}

double Markers::searchResultHz(const Marker& marker, MarkerSearch kind) const
{
    // The sweep must not be empty, because its points are read by index; both callers check this
    // first.
    const Sweep points = data();
    const int start = searchStartIndex(points, kind, marker.freq);
    return points.at(markerSearchIndex(traceValues(marker.trace), kind, start)).freq;
}

/// Ends every change. The selected marker reads a trace that is on a chart, if any is.
void Markers::publish()
{
    // Just the selected marker is corrected; another one is corrected when it is selected, as that
    // also ends here.
    if (const QList<int> shown = traces_.shownTraces(); !shown.isEmpty() && !shown.contains(selected().trace))
        editSelected().trace = shown.first();
    emit changed();
}
