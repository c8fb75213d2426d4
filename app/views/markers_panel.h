#pragma once

#include "app/ui/panel_window.h"
#include "app/views/marker_operations.h"

class MarkerTable;
class QCheckBox;
class QLineEdit;

/// The Markers panel: the controls of the selected marker, its read-out and the marker operations.
class MarkersPanel : public PanelWindow
{
    Q_OBJECT

public:
    MarkersPanel(Markers& markers, const TraceList& traces, const MarkerTable& table, Stimulus& stimulus,
                 SweepControl& sweeps, CalibrationState& calibration, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addMarkerButtons();
    void addFrequencyRow();
    void addSearchControls();
    void addSummary(const MarkerTable& table);
    void addOperations();

    void applyMarkerFrequency();
    void syncMarkerControls();
    void syncMarkerButtons();

    Markers& markers_;
    const TraceList& traces_;
    const MarkerOperations operations_;

    QList<QToolButton*> markerButtons_;
    bool markerPressWasOn_ = false; ///< before the press that selected it, and that may begin a double click
    QCheckBox* markerEnabledCheck_ = nullptr;
    QLineEdit* markerFreqEdit_ = nullptr;
    QComboBox* markerTraceCombo_ = nullptr;
    QComboBox* trackingCombo_ = nullptr;
    QPushButton* deltaRefButton_ = nullptr;
};
