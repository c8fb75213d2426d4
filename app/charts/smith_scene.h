#pragma once

#include "app/charts/cached.h"
#include "app/charts/smith_drawing.h"

#include <QPixmap>

#include <tuple>

/// What a Smith or polar drawing shows.
struct SmithContent
{
    QList<SmithTrace> traces; ///< in drawing order
    QList<SmithMarker> markers;
    QList<SmithLegendLine> legend;
    int activeMarker = 0;
    bool polar = false; ///< rings and spokes instead of the impedance grid
    bool admittance = false;
};

/// Draws a `SmithContent` and finds what lies under the pointer, for the Smith widget and the overlay alike.
/// Grid and traces are kept as pictures, so moving a marker redraws neither.
class SmithScene
{
public:
    /// Where and on what the scene is drawn.
    struct Surface
    {
        QRect rect;
        SmithGeometry geometry;
        QColor background; ///< hollows the glyphs
        bool filled;       ///< with `background`; otherwise what lies beneath shows through
    };

    const SmithContent& content() const { return content_; }
    void setContent(const SmithContent& content) { content_ = content; }

    /// Follows the painter's antialiasing.
    void draw(QPainter& painter, const Surface& surface);

    /// The number of the marker whose glyph is at `pos`; 0 when there is none.
    int glyphAt(const SmithGeometry& geometry, QPointF pos) const;

    /// The sweep index of the point nearest to `pos`, memory copies aside; −1 when there is none.
    int nearestPointIndex(const SmithGeometry& geometry, QPointF pos) const;

private:
    struct Glyph
    {
        int number;
        Complex gamma;
        QColor color;
    };

    QList<Glyph> glyphs() const;
    const QPixmap& gridPicture(const Surface& surface, double pixelRatio, bool antialiased);
    const QPixmap& tracePicture(const Surface& surface, double pixelRatio, bool antialiased);

    using GridInputs = std::tuple<QRect, SmithGeometry, QColor, QColor, double, bool, bool, bool>;
    using TraceInputs = std::tuple<SameList<Complex>, QColor, bool>;

    SmithContent content_;
    Cached<GridInputs, QPixmap> gridCache_;
    Cached<std::pair<qint64, QList<TraceInputs>>, QPixmap> traceCache_;
};
