#pragma once

#include "app/views/trace_value_cache.h"
#include "core/analysis/marker.h"
#include "core/settings/settings_owner.h"

#include <QObject>

#include <array>
#include <optional>

class CalibrationState;
class Stimulus;
class TraceList;
struct PaneMarker;

/// Hz from what a user types for a marker: a plain number is MHz, anything else needs its unit ("2.4G", "10 kHz").
std::optional<double> parseMarkerFrequency(const QString& text);

/// The frequency of the middle point; 0 for an empty sweep.
double middleFrequency(const Sweep& data);

/// The eight markers, the selected one and the delta reference: placing, searching and tracking. No widgets.
/// An index that names no marker, or no point of the sweep, is ignored.
class Markers : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    Markers(const Stimulus& stimulus, const TraceList& traces, const CalibrationState& calibration,
            QObject* parent = nullptr);

    const std::array<Marker, kMarkerCount>& markers() const { return markers_; }
    int selectedMarker() const { return selectedMarker_; }
    const Marker& selected() const { return markers_.at(selectedMarker_); }

    /// The index of the delta reference; −1 for none. It has no effect while its marker is off.
    int deltaRef() const { return deltaRef_; }
    /// The frequency of the delta reference while that has effect.
    std::optional<double> deltaRefHz() const;

    /// The corrected sweep that the markers stand on, and the values of a trace over it.
    Sweep data() const;
    QList<double> traceValues(int trace) const;

    /// The glyphs for a chart, and the number of the highlighted one (0: none).
    QList<PaneMarker> paneMarkers() const;
    int activeMarkerNumber() const;

    /// Selects a marker and switches it on.
    void selectMarker(int index);
    /// Selects the first marker without switching it on.
    void resetSelection();
    /// Switches a marker and, if that changes it, selects it.
    void setMarkerEnabled(int index, bool on);
    /// Switches on and selects the first marker that is off.
    void addMarkerAt(double hz);
    /// `number` counts from 1.
    void deleteMarker(int number);
    void clearMarkers();

    // These act on the selected marker.

    /// Only the switch: the marker is not placed, and stays the delta reference if it is.
    void setSelectedOn(bool on);
    void setTrace(int trace);
    void setTracking(MarkerSearch tracking);
    void toggleDelta(bool on);
    /// Placing it by hand ends its tracking; dragging and searching do not.
    void placeMarker(int point);
    void placeMarkerAt(double hz);
    void stepMarker(int direction);
    void onMarkerDragged(int point);
    void searchMarker(MarkerSearch kind);

    /// Brings the markers into the present sweep and repeats the searches of those that track. A marker within the
    /// range that is about to be swept waits there, or a sweep from before would displace those of a settings file.
    void refreshMarkers();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// A marker, the selection, the delta reference or the values under them may be different.
    void changed();

private:
    Marker& editSelected() { return markers_.at(selectedMarker_); }
    void switchOn(Marker& marker) const;
    void switchOff(int index);
    void moveSelected(double hz);
    double searchResultHz(const Marker& marker, MarkerSearch kind) const;
    void publish();

    const Stimulus& stimulus_;
    const TraceList& traces_;
    const CalibrationState& calibration_;
    std::array<Marker, kMarkerCount> markers_;
    int selectedMarker_ = 0;
    int deltaRef_ = -1;
    mutable std::array<TraceValueCache, kTraceCount> values_;
};
