#pragma once

#include "app/views/refresh_pacer.h"
#include "core/base/sweep_point.h"

#include <QElapsedTimer>
#include <QObject>

class Analysis;
class CalibrationState;
class ChartGrid;
class ChartPane;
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

    /// Redraws everything; while sweeping continuously only what is new and due.
    void refreshDisplay();

private:
    void onSweepPartial(const Sweep& points);
    void drawLastSweep();
    void draw(ChartPane* pane, const Sweep& points) const;
    void refreshReadouts();

    const DeviceService& service_;
    const Stimulus& stimulus_;
    const SweepControl& sweeps_;
    const CalibrationState& calibration_;
    ChartGrid& charts_;
    Markers& markers_;
    Analysis& analysis_;
    Limits& limits_;

    RefreshPacer pacer_;
    QElapsedTimer clock_;
};
