#pragma once

#include "core/analysis/readout.h"

#include <QStringList>

class Markers;
class TraceList;

/// What the marker table says of one marker.
struct MarkerRow
{
    int marker = 0; ///< its index
    QString name;
    QString frequency;
    QStringList values; ///< one for each trace that is on a chart
};

/// A row for each marker that is on; none without a sweep. While a delta reference has effect, the others are relative
/// to it.
QList<MarkerRow> markerRows(const Markers& markers, const TraceList& traces, SmithReadout smithReadout);
