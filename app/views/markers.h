#pragma once

#include "core/analysis/marker.h"
#include "core/settings/settings_owner.h"

#include <QObject>

class CalibrationState;
class TraceList;
struct PaneMarker;

/// The eight markers, the selected one and the delta reference: placing, searching and tracking. No widgets.
class Markers : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    Markers(const TraceList& traces, const CalibrationState& calibration, QObject* parent = nullptr);

    /// The glyphs for a chart, and the number of the highlighted one (0: none).
    QList<PaneMarker> paneMarkers() const;
    int activeMarkerNumber() const;

    /// `index` is that of a marker.
    void selectMarker(int index);
    /// These two move the selected marker to a point of the sweep.
    void placeMarker(int point);
    void onMarkerDragged(int point);

    /// Brings the markers into the present sweep and repeats the searches of those that track.
    void refreshMarkers();

    /// Selects the first marker without switching it on.
    void resetSelection();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// A marker, the selection, the delta reference or the values under them are different.
    void changed();
};
