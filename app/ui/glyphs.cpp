/*
 * Draws two symbols as vectors through an icon engine instead of using stored images. setGlyph
 * puts the engine into the button's icon, and each paint looks up the theme colours and scales the
 * strokes, which are laid out around the origin in a square of kGlyphPx units. pixmap goes through
 * paint too, so both routes give the same picture.
 */
#include "app/ui/glyphs.h"

#include "app/ui/theme.h"

#include <QIconEngine>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kGlyphPx = 12;

void drawFullScreen(QPainter* painter)
{
    // Each pass draws one corner; four turns of 90 degrees bring the painter back to where it
    // began.
    for (int corner = 0; corner < 4; ++corner) {
        painter->drawPolyline(QPolygonF({{-4.5, -2}, {-4.5, -4.5}, {-2, -4.5}}));
        painter->rotate(90);
    }
}

void drawFloat(QPainter* painter)
{
    painter->drawRect(QRectF(-4.5, -1.5, 6, 6));
    painter->drawPolyline(QPolygonF({{-1.5, -2}, {-1.5, -4.5}, {4.5, -4.5}, {4.5, 1.5}, {2, 1.5}}));
}

/// Draws at the moment of painting, so that the icon follows the theme and the screen's pixel ratio.
class GlyphEngine : public QIconEngine
{
public:
    explicit GlyphEngine(Glyph glyph)
        : glyph_(glyph)
    {
    }

    QIconEngine* clone() const override { return new GlyphEngine(glyph_); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const ThemePalette& colors = themePalette();
        const QColor& enabled = state == QIcon::On ? colors.accentText : colors.text;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(
            QPen(mode == QIcon::Disabled ? colors.textDim : enabled, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        // In a rect of 12 by 12 the origin falls on (6, 6), so a line at -4.5 runs through 1.5,
        // the middle of a pixel, and stays sharp.
        painter->translate(QRectF(rect).center());
        painter->scale(double(rect.width()) / kGlyphPx, double(rect.height()) / kGlyphPx);
        if (glyph_ == Glyph::FullScreen)
            drawFullScreen(painter);
        else
            drawFloat(painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, pixmap.rect(), mode, state);
        painter.end();
        return pixmap;
    }

private:
    Glyph glyph_;
};

} // namespace

void setGlyph(QToolButton* button, Glyph glyph)
{
    button->setText(glyph == Glyph::FullScreen ? "⛶" : "⧉");
    button->setIcon(QIcon(new GlyphEngine(glyph)));
    button->setIconSize({kGlyphPx, kGlyphPx});
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}
