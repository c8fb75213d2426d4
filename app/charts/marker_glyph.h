#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

/// The numbered triangle that every chart shows for a marker: solid when active, otherwise hollowed with `inner`.
/// `number` is clamped to 1..8; `delta` shows "Δ" in its place. Each variant is drawn once and kept.
const QPixmap& markerGlyph(int number, const QColor& fill, const QColor& inner, bool active, bool delta);

/// Where a glyph lies when the tip of its triangle is on `apex`.
QRectF markerGlyphRect(QPointF apex);

/// Draws nothing when `apex` is not finite or far outside the picture.
void drawMarkerGlyph(QPainter& painter, QPointF apex, const QPixmap& glyph);
