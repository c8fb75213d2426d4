#pragma once

#include "app/views/marker_rows.h"

#include <QTableWidget>

class DisplayOptions;
class TraceHeader;

/// Lists each marker that is on with the value of every trace at its point.
class MarkerTable : public QTableWidget
{
    Q_OBJECT

public:
    MarkerTable(Markers& markers, const TraceList& traces, const DisplayOptions& options, QWidget* parent = nullptr);

    /// The row of the selected marker as rich text, one trace a line; empty when it has none.
    QString summary() const;

    /// Follows a change of theme.
    void restyle();

signals:
    void refreshed();

private:
    void refreshMarkerReadout();
    void updateHeader();
    void updateRow(int row);
    void setMarkerCell(int row, int column, const QString& text, const QColor& foreground, const QColor& background);
    void onMarkerTableContextMenu(const QPoint& pos);

    Markers& markers_;
    const TraceList& traces_;
    const DisplayOptions& options_;
    TraceHeader* header_;
    QList<MarkerRow> rows_;
};
