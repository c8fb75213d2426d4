/*
 * Paints a Smith or polar picture in layers and answers pointer queries against the same content.
 * The grid picture is the base of the trace picture, whose cache key includes the grid's, so a new
 * grid also renews the traces. Markers and legend are painted fresh on top at each draw. Drawing
 * and hit testing both take their markers from glyphs(), so only a marker that is drawn can be
 * hit.
 */
#include "app/charts/smith_scene.h"

#include "app/charts/marker_glyph.h"
#include "app/ui/theme.h"

#include <QPainter>

#include <limits>

namespace {

constexpr QMarginsF kGlyphReach(3, 3, 3, 3);

} // namespace

void SmithScene::draw(QPainter& painter, const Surface& surface)
{
    const double pixelRatio = painter.device()->devicePixelRatio();
    painter.drawPixmap(surface.rect.topLeft(),
                       tracePicture(surface, pixelRatio, painter.testRenderHint(QPainter::Antialiasing)));
    for (const Glyph& glyph : glyphs()) {
        drawSmithMarker(painter, surface.geometry, glyph.gamma, glyph.number, glyph.color,
                        glyph.number == content_.activeMarker, surface.background, false);
    }
    drawSmithLegend(painter, surface.rect, content_.legend);
}

int SmithScene::glyphAt(const SmithGeometry& geometry, QPointF pos) const
{
    for (const Glyph& glyph : glyphs()) {
        const QRectF box = markerGlyphRect(gammaToPoint(geometry, glyph.gamma));
        // Numbers below 1 are passed over because 0 is the answer for no marker.
        if (glyph.number >= 1 && box.marginsAdded(kGlyphReach).contains(pos))
            return glyph.number;
    }
    return 0;
}

int SmithScene::nearestPointIndex(const SmithGeometry& geometry, QPointF pos) const
{
    // Screen y grows downwards while the imaginary part grows upwards, hence the minus below. With
    // centre (100, 100) and radius 50, the position (125, 75) becomes 0.5 + 0.5i.
    const QPointF offset = (pos - geometry.centre) / geometry.radius;
    const Complex gamma(offset.x(), -offset.y());
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (const SmithTrace& trace : content_.traces) {
        for (int i = 0; !trace.dashed && i < trace.points.size(); ++i) {
            // A comparison with NaN is false, so undefined points are never chosen. On a tie the
            // earlier point stays.
            if (const double squared = std::norm(trace.points[i] - gamma); squared < best) {
                best = squared;
                nearest = i;
            }
        }
    }
    return nearest;
}

QList<SmithScene::Glyph> SmithScene::glyphs() const
{
    QList<Glyph> found;
    for (const SmithTrace& trace : content_.traces) {
        for (const SmithMarker& marker : content_.markers) {
            if (trace.dashed || marker.index < 0 || marker.index >= trace.points.size())
                continue;
            const Complex gamma = trace.points[marker.index];
            // Drops points that have no place on the chart, and also those so large that their
            // square overflows.
            if (std::isfinite(std::norm(gamma)))
                found.append({marker.number, gamma, trace.color});
        }
    }
    return found;
}

const QPixmap& SmithScene::gridPicture(const Surface& surface, double pixelRatio, bool antialiased)
{
    const QColor fill = surface.filled ? surface.background : QColor(Qt::transparent);
    // Whatever alters the grid's pixels belongs in this key. The grid line colour is part of it
    // although drawSmithGrid is not handed it, so that a change of theme repaints the grid.
    const GridInputs inputs{surface.rect, surface.geometry, fill,           themePalette().gridLine,
                            pixelRatio,   antialiased,      content_.polar, content_.admittance};
    return gridCache_.get(inputs, [&] {
        // An empty surface still gets one pixel, since a painter cannot work on a null pixmap.
        QPixmap picture((surface.rect.size() * pixelRatio).expandedTo({1, 1}));
        picture.setDevicePixelRatio(pixelRatio);
        picture.fill(fill);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        // The picture starts at the surface's top left corner, so the centre moves with it: for a
        // surface at (10, 20), a centre of (110, 120) becomes (100, 100).
        drawSmithGrid(painter, {surface.geometry.centre - surface.rect.topLeft(), surface.geometry.radius},
                      content_.polar, content_.admittance);
        return picture;
    });
}

const QPixmap& SmithScene::tracePicture(const Surface& surface, double pixelRatio, bool antialiased)
{
    const QPixmap& grid = gridPicture(surface, pixelRatio, antialiased);
    QList<TraceInputs> traces;
    for (const SmithTrace& trace : std::as_const(content_.traces))
        traces.append({{trace.points}, trace.color, trace.dashed});

    return traceCache_.get({grid.cacheKey(), traces}, [&] {
        // The copy shares its pixels until the painter touches it and then detaches, so the cached
        // grid stays free of traces.
        QPixmap picture = grid;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        for (const SmithTrace& trace : std::as_const(content_.traces))
            drawSmithTrace(painter, {surface.geometry.centre - surface.rect.topLeft(), surface.geometry.radius}, trace);
        return picture;
    });
}
