#pragma once

#include "app/ui/panel_window.h"

class CalibrationState;
class Markers;
class MarkerTable;
class Stimulus;
class SweepControl;
class TraceList;

/// The Markers panel: the controls of the selected marker, its read-out and the marker operations.
class MarkersPanel : public PanelWindow
{
    Q_OBJECT

public:
    MarkersPanel(Markers& markers, const TraceList& traces, const MarkerTable& table, Stimulus& stimulus,
                 SweepControl& sweeps, CalibrationState& calibration, QWidget* window);
};
