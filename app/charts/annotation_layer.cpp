/*
 * Paints the annotations over a rectangular plot: reference tags at the left and right edges,
 * marker glyphs on the curves and a legend line per trace. The traces and scales are read from the
 * plot's current frame at each draw, while the markers and the emphasised trace are kept here by
 * setMarks, which asks for a redraw only if they changed. Positions come from the plot's own pixel
 * conversions, so the annotations follow the curves.
 */
#include "app/charts/annotation_layer.h"

#include "app/charts/marker_glyph.h"
#include "app/charts/rect_plot.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"

#include <QStaticText>

namespace {

// The legend's place, as parts of the plot area.
constexpr QPointF kLegendOrigin(0.01, 0.02);
// The distance between legend lines as a part of the plot's height: 22 px in an area 400 px high.
// In a low plot the font's height takes over, so lines do not overlap.
constexpr double kLegendPitch = 0.055;
constexpr int kRimAlpha = 110;

constexpr double kTagInsetPx = 10.0;
constexpr double kTagHalfSizePx = 4.5;

/// How far outside the plot area a point may lie and still get its tag or glyph.
constexpr QMarginsF kEdgeSlack(2, 2, 2, 2);

/// A rim in the background colour keeps the text legible over curves and glyphs. It is thin and translucent because a
/// reflection near 0 dB runs along the whole line.
void drawRimmedText(QPainter& painter, QPointF topLeft, const QString& text, const QColor& color)
{
    // Laid out once and drawn five times, four for the rim and one for the text itself.
    QStaticText laidOut(text);
    // Keeps characters such as < from being taken as markup.
    laidOut.setTextFormat(Qt::PlainText);
    QColor rim = themePalette().plotBg;
    rim.setAlpha(kRimAlpha);
    painter.setPen(rim);
    for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        painter.drawStaticText(topLeft + offset, laidOut);
    // The text proper goes on last, over the four shifted copies.
    painter.setPen(color);
    painter.drawStaticText(topLeft, laidOut);
}

} // namespace

void AnnotationLayer::setMarks(const PaneMarkers& markers, int emphasisedTrace)
{
    if (markers == markers_ && emphasisedTrace == emphasisedTrace_)
        return;
    markers_ = markers;
    emphasisedTrace_ = emphasisedTrace;
    redraw();
}

QString AnnotationLayer::legendText(const PlotTrace& shown) const
{
    const Trace& trace = shown.trace;
    const TraceFormatInfo& format = traceFormatInfo(trace.fmt);
    // %5, the unit, appears twice. With 10 per division, a reference of 0 and the unit dB, the
    // English line ends in "10dB/ref0dB".
    QString text = QString("TR%1 %2 %3 %4%5/%6%7%5")
                       .arg(QString::number(trace.number), sParamName(trace.ch), format.name,
                            QString::number(shown.scale.perDiv, 'g', 4), format.unit, translate("ref"),
                            QString::number(shown.ref, 'g', 4));
    // The active marker's reading is added only if it has an index in this trace and the value
    // there is a number.
    if (const auto index = markers_.activeIndex(shown.values.size()); index && !std::isnan(shown.values[*index]))
        text += QString("  M%1 %2").arg(markers_.active).arg(formatTraceValue(trace.fmt, shown.values[*index]));
    return text;
}

QRect AnnotationLayer::clipRect() const
{
    // The whole viewport, because the tags are placed from its edges and may lie outside the plot
    // area. The legend narrows the clip for itself.
    return plot().viewport();
}

void AnnotationLayer::draw(QCPPainter* painter)
{
    // The legend is drawn last, so that it stays readable over tags and glyphs.
    drawReferenceTag(*painter, plot().frame().leftTrace, kTagInsetPx, true);
    drawReferenceTag(*painter, plot().frame().rightTrace, plot().viewport().width() - kTagInsetPx, false);
    drawGlyphs(*painter);
    drawLegend(*painter);
}

void AnnotationLayer::drawLegend(QPainter& painter) const
{
    const QRectF area = plot().area();
    QFont font = plot().font();
    QPointF corner = area.topLeft() + QPointF(kLegendOrigin.x() * area.width(), kLegendOrigin.y() * area.height());
    // Saved because the clip set here must not carry over to later painting.
    painter.save();
    painter.setClipRect(area);
    for (const PlotTrace& shown : plot().frame().traces) {
        font.setBold(shown.trace.number == emphasisedTrace_);
        painter.setFont(font);
        drawRimmedText(painter, corner, legendText(shown), themedColor(shown.trace.color));
        corner.ry() += std::max(kLegendPitch * area.height(), double(painter.fontMetrics().height()));
    }
    painter.restore();
}

void AnnotationLayer::drawReferenceTag(QPainter& painter, int traceIndex, double x, bool pointsRight) const
{
    // A negative index means that no trace belongs to this side.
    if (traceIndex < 0)
        return;
    const PlotTrace& shown = plot().frame().traces[traceIndex];
    // Only the height matters here, so the horizontal position passed in is arbitrary.
    const double y = plot().pixelOf(0.0, shown.ref, shown.scale).y();
    const QRectF area = QRectF(plot().area()).marginsAdded(kEdgeSlack);
    // A reference scrolled out of view gets no tag; the slack keeps one that sits right on the
    // border.
    if (!std::isfinite(y) || y < area.top() || y > area.bottom())
        return;

    // The sign flips the triangle. With x at 10 the left tag has its base at 5.5 and its tip at
    // 14.5; in a viewport 600 px wide the right one has its base at 594.5 and its tip at 585.5.
    const double reach = pointsRight ? kTagHalfSizePx : -kTagHalfSizePx;
    painter.setPen(Qt::NoPen);
    painter.setBrush(themedColor(shown.trace.color));
    painter.drawPolygon(QPolygonF{{x - reach, y - kTagHalfSizePx}, {x + reach, y}, {x - reach, y + kTagHalfSizePx}});
}

void AnnotationLayer::drawGlyphs(QPainter& painter) const
{
    const QRectF area = QRectF(plot().area()).marginsAdded(kEdgeSlack);
    for (const PaneMarker& marker : markers_.all) {
        // Each marker is tried on every trace, so one marker can show several glyphs, each in its
        // trace's colour.
        for (const PlotTrace& shown : plot().frame().traces) {
            const std::optional<QPointF> apex = plot().pixelOfPoint(shown, marker.index);
            // Skips traces with no point at the marker's index and points outside the visible
            // range.
            if (!apex || !area.contains(*apex))
                continue;
            drawMarkerGlyph(painter, *apex,
                            markerGlyph(marker.number, shown.trace.color, themePalette().plotBg,
                                        marker.number == markers_.active, marker.deltaRef));
        }
    }
}
