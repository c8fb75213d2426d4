#pragma once

#include <QList>
#include <QPointF>

class QPainter;
class QPen;

/// Draws the line through `points` (pixels) quickly, however noisy or far off they are.
/// The line breaks at points that are not finite.
void strokeCurve(QPainter& painter, const QList<QPointF>& points, const QPen& pen);
