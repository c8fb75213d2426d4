/*
 * Draws the grid, traces, markers and legend of a Smith or polar chart with the caller's painter.
 * Apart from the legend, everything is given in the reflection plane and reaches pixels through
 * `SmithGeometry`, so parts line up when they get the same geometry. The grid belongs first, since
 * the rest would be crossed by its lines.
 */
#include "app/charts/smith_drawing.h"

#include "app/charts/curve_stroke.h"
#include "app/charts/marker_glyph.h"
#include "app/ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <array>

namespace {

// Keeps the radius positive where the margin uses up the rectangle: 30 px with a margin of 8 would
// leave 7, so 10 is used and the circle may reach into the margin.
constexpr double kSmallestRadiusPx = 10.0;

/// Normalised resistances and reactances (or conductances and susceptances) that get a grid line.
constexpr std::array kGridValues{0.2, 0.5, 1.0, 2.0, 5.0, 10.0};

void drawCircle(QPainter& painter, const SmithGeometry& geometry, Complex centre, double radius)
{
    // Centre and radius are in units of the reflection plane, where the rim has radius 1.
    painter.drawEllipse(gammaToPoint(geometry, centre), radius * geometry.radius, radius * geometry.radius);
}

void drawDiameter(QPainter& painter, const SmithGeometry& geometry, int degrees)
{
    const Complex end = std::polar(1.0, qDegreesToRadians(double(degrees)));
    painter.drawLine(gammaToPoint(geometry, -end), gammaToPoint(geometry, end));
}

void drawPolarGrid(QPainter& painter, const SmithGeometry& geometry)
{
    for (const double radius : {0.2, 0.4, 0.6, 0.8})
        drawCircle(painter, geometry, 0.0, radius);
    // Each line crosses the whole circle, so the six from 0 to 150 degrees make twelve spokes, and
    // 180 would repeat the first.
    for (int degrees = 0; degrees < 180; degrees += 30)
        drawDiameter(painter, geometry, degrees);
}

/// All circles of a grid touch one point of the real axis: +1 for impedance, −1 for admittance.
void drawImmittanceGrid(QPainter& painter, const SmithGeometry& geometry, double pole)
{
    // For a resistance of 1 and a pole of +1 the centre is 0.5 and the radius 0.5, so the circle
    // runs from 0 to the pole. A pole of −1 mirrors it.
    for (const double real : kGridValues)
        drawCircle(painter, geometry, pole * real / (1 + real), 1 / (1 + real));
    // These circles reach far beyond the rim, with a radius of 5 for a value of 0.2, so the caller
    // must have set a clip.
    for (const double imaginary : kGridValues) {
        drawCircle(painter, geometry, {pole, 1 / imaginary}, 1 / imaginary);
        drawCircle(painter, geometry, {pole, -1 / imaginary}, 1 / imaginary);
    }
}

} // namespace

SmithGeometry smithGeometry(const QRectF& rect, double margin)
{
    return {rect.center(), std::max(std::min(rect.width(), rect.height()) / 2 - margin, kSmallestRadiusPx)};
}

QPointF gammaToPoint(const SmithGeometry& geometry, Complex gamma)
{
    // The imaginary part is negated because pixel rows count downwards: a gamma of +1i lands at
    // the top of the rim.
    return geometry.centre + QPointF(gamma.real(), -gamma.imag()) * geometry.radius;
}

void drawSmithGrid(QPainter& painter, const SmithGeometry& geometry, bool polar, bool admittance)
{
    const ThemePalette& palette = themePalette();
    QPainterPath rim;
    rim.addEllipse(geometry.centre, geometry.radius, geometry.radius);

    // Set before `save`, so that it still holds after `restore` and the rim does not fill over the
    // grid.
    painter.setBrush(Qt::NoBrush);
    painter.save();
    painter.setClipPath(rim, Qt::IntersectClip);
    if (admittance && !polar) {
        QColor faint = palette.gridLine;
        faint.setAlpha(120);
        painter.setPen(QPen(faint, 1.0));
        drawImmittanceGrid(painter, geometry, -1.0);
    }
    painter.setPen(QPen(palette.gridLine, 1.0));
    if (polar) {
        drawPolarGrid(painter, geometry);
    } else {
        drawImmittanceGrid(painter, geometry, 1.0);
        // The line of zero reactance is straight, so no circle in the grid stands for it.
        drawDiameter(painter, geometry, 0);
    }
    // The clip has to end before the rim is drawn, or the outer half of its line would be cut off.
    painter.restore();

    painter.setPen(QPen(palette.smithOutline, 1.5));
    drawCircle(painter, geometry, 0.0, 1.0);
}

void drawSmithTrace(QPainter& painter, const SmithGeometry& geometry, const SmithTrace& trace)
{
    QList<QPointF> pixels;
    pixels.reserve(trace.points.size());
    // Points that are not finite stay in the list, since leaving them out would join their
    // neighbours across the gap.
    for (const Complex gamma : trace.points)
        pixels.append(gammaToPoint(geometry, gamma));

    QPen pen(trace.color, trace.dashed ? 1.0 : 1.6);
    if (trace.dashed)
        pen.setDashPattern({4, 3});
    strokeCurve(painter, pixels, pen);
}

void drawSmithMarker(QPainter& painter, const SmithGeometry& geometry, Complex gamma, int number, const QColor& fill,
                     bool active, const QColor& inner, bool delta)
{
    drawMarkerGlyph(painter, gammaToPoint(geometry, gamma), markerGlyph(number, fill, inner, active, delta));
}

void drawSmithLegend(QPainter& painter, const QRectF& rect, const QList<SmithLegendLine>& lines)
{
    if (lines.isEmpty())
        return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    // Text is placed by its baseline, so the first line sits 19.25 px below the top and the second
    // at 34.25.
    QPointF baseline = rect.topLeft() + QPointF(8, 19.25);
    for (const SmithLegendLine& line : lines) {
        painter.setPen(line.color);
        painter.drawText(baseline, line.text);
        baseline.ry() += 15;
    }
    painter.restore();
}
