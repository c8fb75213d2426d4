/*
 * Paints marker triangles into pixmaps and places them by their tip. markerGlyph() keeps each
 * pixmap for the life of the program, and markerGlyphRect() and drawMarkerGlyph() share kApex with
 * the painting code, so a change of shape moves both together.
 */
#include "app/charts/marker_glyph.h"

#include "core/analysis/marker.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <numbers>
#include <tuple>

namespace {

constexpr QSize kGlyphSize(22, 20);

// An equilateral triangle, tip down, in the middle of the pixmap.
constexpr double kSide = 18.0;
constexpr double kHeight = kSide * std::numbers::sqrt3 / 2;
constexpr double kTop = (kGlyphSize.height() - kHeight) / 2;
// This comes to about (11, 17.8), so a tip placed at (100, 50) puts the pixmap's corner at about
// (89, 32.2).
constexpr QPointF kApex(kGlyphSize.width() / 2.0, kTop + kHeight);

QPixmap drawGlyph(const QString& text, const QColor& fill, const QColor& inner, bool active)
{
    QPixmap glyph(kGlyphSize);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fill, active ? 1.8 : 1.2));
    painter.setBrush(active ? fill : inner);
    painter.drawPolygon(QPolygonF{{kApex.x() - kSide / 2, kTop}, {kApex.x() + kSide / 2, kTop}, kApex});

    QFont font = painter.font();
    font.setPixelSize(8);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(active ? inner : fill);
    // The text is centred in the upper 55 % of the height, where the triangle is still wide enough
    // for it.
    painter.drawText(QRectF(0, kTop, kGlyphSize.width(), 0.55 * kHeight), Qt::AlignCenter, text);
    return glyph;
}

} // namespace

const QPixmap& markerGlyph(int number, const QColor& fill, const QColor& inner, bool active, bool delta)
{
    // A map, because the references handed out must survive later insertions.
    static std::map<std::tuple<int, QRgb, QRgb, bool, bool>, QPixmap> cache;

    number = std::clamp(number, 1, kMarkerCount);
    // Clamping comes first, so 0 and 1 share an entry. A new entry starts as a null pixmap, which
    // marks it as not yet drawn.
    QPixmap& glyph = cache[{number, fill.rgba(), inner.rgba(), active, delta}];
    if (glyph.isNull())
        glyph = drawGlyph(delta ? QStringLiteral("Δ") : QString::number(number), fill, inner, active);
    return glyph;
}

QRectF markerGlyphRect(QPointF apex)
{
    return {apex - kApex, QSizeF(kGlyphSize)};
}

void drawMarkerGlyph(QPainter& painter, QPointF apex, const QPixmap& glyph)
{
    constexpr double kFarPx = 1e6;
    // Written as "less than" because a comparison with NaN is false, so this also rejects NaN.
    if (std::abs(apex.x()) < kFarPx && std::abs(apex.y()) < kFarPx)
        painter.drawPixmap(markerGlyphRect(apex).topLeft(), glyph);
}
