#pragma once

#include <QObject>

class Analysis;
class CalibrationState;
class ChartGrid;
class DeviceService;
class Limits;
class Markers;
class Stimulus;
class SweepControl;

/// Brings the corrected sweep to the charts, markers, analysis and limits, at a pace that never holds up sweeping.
/// It listens to the stimulus, the sweeps and the calibration itself.
class DisplayRefresh : public QObject
{
    Q_OBJECT

public:
    DisplayRefresh(const DeviceService& service, const Stimulus& stimulus, const SweepControl& sweeps,
                   const CalibrationState& calibration, ChartGrid& charts, Markers& markers, Analysis& analysis,
                   Limits& limits, QObject* parent = nullptr);

    void refreshDisplay();
};
