#pragma once

#include <QTableWidget>

class CalibrationState;
class DisplayOptions;
class Markers;
class TraceList;

/// Lists each marker that is on with the value of every trace at its point.
class MarkerTable : public QTableWidget
{
    Q_OBJECT

public:
    MarkerTable(Markers& markers, const TraceList& traces, const DisplayOptions& options,
                const CalibrationState& calibration, QWidget* parent = nullptr);

    /// Follows a change of theme.
    void restyle();
};
