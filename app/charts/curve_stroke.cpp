#include "app/charts/curve_stroke.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr QMargins kClipMargins(4, 4, 4, 4);
constexpr double kShortestSegmentPx = 0.7;

// Qt's time to stroke a polyline with a wide pen grows with the square of its crossings, so it gets short runs.
constexpr qsizetype kRunSegments = 32;
constexpr double kRunLengthPx = 200.0;

// A curve with more ink than this is a band of noise, which looks the same with the far quicker one-pixel pen ...
constexpr double kBandInkPx = 60'000.0;
// ... and with this much it is a solid cloud, in which only the pixels that it touches matter.
constexpr double kCloudInkPx = 1'000'000.0;
/// What starting a segment costs, as a length.
constexpr double kSegmentInkPx = 8.0;

bool isFinite(QPointF point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

double distance(QPointF a, QPointF b)
{
    return std::sqrt(QPointF::dotProduct(b - a, b - a));
}

/// Slides `end` along the segment towards `anchor` until it is within `bounds`. Measuring from the anchor keeps the
/// precision when `end` is astronomically far away.
QPointF pulledInside(QPointF end, QPointF anchor, const QRectF& bounds)
{
    if (const double x = std::clamp(end.x(), bounds.left(), bounds.right()); x != end.x())
        end = {x, anchor.y() + (end.y() - anchor.y()) * ((x - anchor.x()) / (end.x() - anchor.x()))};
    if (const double y = std::clamp(end.y(), bounds.top(), bounds.bottom()); y != end.y())
        end = {anchor.x() + (end.x() - anchor.x()) * ((y - anchor.y()) / (end.y() - anchor.y())), y};
    return end;
}

/// The unbroken pieces of a curve that lie within given bounds, without the points that are too close to tell apart.
class VisiblePieces
{
public:
    VisiblePieces(const QList<QPointF>& points, const QRectF& bounds)
        : bounds_(bounds)
    {
        for (qsizetype from = 0, to = 1; to < points.size(); ++to) {
            const bool endsPiece = to + 1 == points.size() || !isFinite(points[to + 1]);
            if (!isFinite(points[from]) || !isFinite(points[to]))
                open_ = false;
            else if (endsPiece || distance(points[from], points[to]) >= kShortestSegmentPx)
                add(points[from], points[to]);
            else
                continue;
            from = to;
        }
    }

    const QList<QPolygonF>& pieces() const { return pieces_; }
    double inkPx() const { return inkPx_; }

private:
    bool contains(QPointF p) const
    {
        return p.x() >= bounds_.left() && p.x() <= bounds_.right() && p.y() >= bounds_.top() &&
               p.y() <= bounds_.bottom();
    }

    bool missesBounds(QPointF a, QPointF b) const
    {
        return std::max(a.x(), b.x()) < bounds_.left() || std::min(a.x(), b.x()) > bounds_.right() ||
               std::max(a.y(), b.y()) < bounds_.top() || std::min(a.y(), b.y()) > bounds_.bottom();
    }

    void add(QPointF from, QPointF to)
    {
        const bool leaves = !contains(to);
        if (leaves || !contains(from)) {
            if (missesBounds(from, to))
                return;
            from = pulledInside(from, to, bounds_);
            to = pulledInside(to, from, bounds_);
            if (!contains(from) || !contains(to))
                return;
        }
        if (!open_)
            pieces_.emplace_back().append(from);
        pieces_.last().append(to);
        inkPx_ += distance(from, to) + kSegmentInkPx;
        open_ = !leaves;
    }

    QRectF bounds_;
    QList<QPolygonF> pieces_;
    double inkPx_ = 0.0;
    bool open_ = false;
};

void strokeInRuns(QPainter& painter, const QPolygonF& piece, QPen pen)
{
    painter.setPen(pen);
    qsizetype start = 0;
    double runPx = 0.0;
    for (qsizetype end = 1; end < piece.size(); ++end) {
        runPx += distance(piece[end - 1], piece[end]);
        if (end + 1 < piece.size() && end - start < kRunSegments && runPx < kRunLengthPx)
            continue;
        painter.drawPolyline(&piece[start], int(end - start + 1));
        if (pen.style() != Qt::SolidLine) {
            pen.setDashOffset(pen.dashOffset() + runPx / pen.widthF());
            painter.setPen(pen);
        }
        start = end;
        runPx = 0.0;
    }
}

void strokeBand(QPainter& painter, const QList<QPolygonF>& pieces, QPen pen)
{
    pen.setWidth(0);
    painter.setPen(pen);
    for (const QPolygonF& piece : pieces)
        painter.drawPolyline(piece);
}

/// Marks the pixels of every segment in a mask, several times quicker than Qt draws lines over and over each other.
void fillCloud(QPainter& painter, const QList<QPolygonF>& pieces, const QColor& color, const QRect& bounds)
{
    QImage mask(bounds.size() + QSize(1, 1), QImage::Format_Indexed8);
    mask.setColorTable({qRgba(0, 0, 0, 0), color.rgba()});
    mask.fill(0);
    uchar* const pixels = mask.bits();
    const qsizetype stride = mask.bytesPerLine();

    // Fixed point. Steps are rounded towards zero, so no segment overshoots its end, which is within the mask.
    constexpr int kFractionBits = 16;
    const auto fixed = [](double px) { return qint64(px * (1 << kFractionBits)); };
    for (const QPolygonF& piece : pieces) {
        for (qsizetype i = 1; i < piece.size(); ++i) {
            const QPointF from = piece[i - 1] - bounds.topLeft();
            const QPointF to = piece[i] - bounds.topLeft();
            const int steps = int(std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()))) + 1;
            qint64 x = fixed(from.x());
            qint64 y = fixed(from.y());
            const qint64 stepX = (fixed(to.x()) - x) / steps;
            const qint64 stepY = (fixed(to.y()) - y) / steps;
            for (int step = 0; step <= steps; ++step, x += stepX, y += stepY)
                pixels[(y >> kFractionBits) * stride + (x >> kFractionBits)] = 1;
        }
    }
    painter.drawImage(bounds.topLeft(), mask);
}

} // namespace

void strokeCurve(QPainter& painter, const QList<QPointF>& points, const QPen& pen)
{
    const QRect bounds = painter.window() + kClipMargins;
    const VisiblePieces visible(points, bounds);

    painter.save();
    if (visible.inkPx() > kCloudInkPx && pen.style() == Qt::SolidLine) {
        fillCloud(painter, visible.pieces(), pen.color(), bounds);
    } else if (visible.inkPx() > kBandInkPx) {
        strokeBand(painter, visible.pieces(), pen);
    } else {
        for (const QPolygonF& piece : visible.pieces())
            strokeInRuns(painter, piece, pen);
    }
    painter.restore();
}
