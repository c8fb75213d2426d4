#pragma once

#include <QList>
#include <QPointF>

class QPainter;
class QPen;

/// Draws the line through `points` (pixels) in a time that does not depend on how noisy or how far off they are.
/// The line breaks at points that are not finite.
void strokeCurve(QPainter& painter, const QList<QPointF>& points, const QPen& pen);
