#pragma once

#include "core/base/sweep_point.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

/// The unit circle of the reflection plane, in pixels.
struct SmithGeometry
{
    QPointF centre;
    double radius = 0.0;

    bool operator==(const SmithGeometry&) const = default;
};

struct SmithTrace
{
    QList<Complex> points; ///< in sweep order
    QColor color;
    bool dashed = false; ///< a memory copy, which carries no markers
};

struct SmithMarker
{
    int index = 0;  ///< of the sweep point
    int number = 0; ///< 1..8
};

struct SmithLegendLine
{
    QString text;
    QColor color;
};

SmithGeometry smithGeometry(const QRectF& rect, double margin);
QPointF gammaToPoint(const SmithGeometry& geometry, Complex gamma);

/// The polar grid, or else the impedance grid with the admittance grid beneath it if wanted.
void drawSmithGrid(QPainter& painter, const SmithGeometry& geometry, bool polar, bool admittance);

/// The line breaks at points that are not finite.
void drawSmithTrace(QPainter& painter, const SmithGeometry& geometry, const SmithTrace& trace);

/// Draws nothing where `gamma` is not finite.
void drawSmithMarker(QPainter& painter, const SmithGeometry& geometry, Complex gamma, int number, const QColor& fill,
                     bool active, const QColor& inner, bool delta);

/// The lines, downwards from the top left corner of `rect`.
void drawSmithLegend(QPainter& painter, const QRectF& rect, const QList<SmithLegendLine>& lines);
