/*
 * Draws a dashed line at the sweep point under the pointer and a box with the value of each trace
 * there. hoverAt() stores the position and redraws this layer; draw() then asks lines() for the
 * text, and an empty list means that nothing is drawn.
 */
#include "app/charts/hover_readout.h"

#include "app/charts/rect_plot.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "core/base/units.h"

namespace {

constexpr int kCharacterWidthPx = 7;
constexpr int kLineHeightPx = 15;
constexpr int kPaddingPx = 6;
constexpr int kPointerGapPx = 12;

QString valueText(double value, const QString& unit)
{
    // Gaps are NaN in the plotted values and would otherwise print as "nan".
    if (!std::isfinite(value))
        return "—";
    // Decibels and degrees keep two decimals, so -12.3456 shows as -12.35; other units get four
    // significant digits, so 12346 shows as 1.235e+04.
    return (unit == "dB" || unit == "°" ? QString::number(value, 'f', 2) : QString::number(value, 'g', 4)) + unit;
}

/// Below and right of the pointer, or on its other side where the area ends.
QRect boxBeside(QPoint pointer, QSize size, const QRect& area)
{
    // With the pointer at x 300, a box 100 wide and the area ending at 380, 312 + 100 is too far,
    // so the box moves to 300 - 100 - 12 = 188.
    QPoint corner = pointer + QPoint(kPointerGapPx, kPointerGapPx);
    if (corner.x() + size.width() > area.right())
        corner.setX(pointer.x() - size.width() - kPointerGapPx);
    if (corner.y() + size.height() > area.bottom())
        corner.setY(pointer.y() - size.height() - kPointerGapPx);
    // Clamped last, so a box that fits on neither side keeps its top left corner, where the text
    // starts, inside the area.
    return {QPoint(std::max(corner.x(), area.left()), std::max(corner.y(), area.top())), size};
}

} // namespace

void HoverReadout::hoverAt(std::optional<QPointF> pos)
{
    pos_ = pos;
    redraw();
}

QList<HoverReadout::Line> HoverReadout::lines() const
{
    const PlotFrame& frame = plot().frame();
    if (!pos_ || !plot().area().contains(pos_->toPoint()) || frame.points.size() < 2 ||
        frame.view == PlotView::TimeDomain)
        return {};

    const int index = plot().pointAtPixelX(pos_->x());
    const QString header = frame.view == PlotView::SweepPoint
                               ? translateArgs("Point {0}", {QString::number(index + 1)})
                               : QString("%1 MHz").arg(frame.points[index].freq / kHzPerMHz, 0, 'g', 6);
    QList<Line> lines{{header, themePalette().textBright}};
    for (const PlotTrace& shown : frame.traces) {
        const TraceFormatInfo& format = traceFormatInfo(shown.trace.fmt);
        const QString value = valueText(shown.values[index], format.unit);
        lines.append(
            {QString("%1 %2: %3").arg(sParamName(shown.trace.ch), format.name, value), themedColor(shown.trace.color)});
    }
    return lines;
}

void HoverReadout::draw(QCPPainter* painter)
{
    // Once its conditions hold, lines() returns at least the header, so past this check the frame
    // has two or more points to index.
    const QList<Line> shown = lines();
    if (!pos_ || shown.isEmpty())
        return;
    const ThemePalette& palette = themePalette();
    const QRect area = plot().area();

    const double x = plot().xAxis->coordToPixel(plot().frame().keys[plot().pointAtPixelX(pos_->x())]);
    painter->setPen(QPen(palette.textDim, 1, Qt::DashLine));
    // The line stands on a sweep point, not on the pointer, so it can fall outside a narrowed key
    // range. The 1 is there because QRect::right() is one less than left plus width.
    if (x >= area.left() && x <= area.right() + 1)
        painter->drawLine(QLineF(x, area.top(), x, area.bottom()));

    painter->setFont(plot().font());
    int width = 0;
    for (const Line& line : shown) {
        // The character count gives a minimum width, and the measured width takes over for wider
        // text.
        width = std::max(
            {width, kCharacterWidthPx * int(line.text.size()), painter->fontMetrics().horizontalAdvance(line.text)});
    }
    const QSize size(width + 2 * kPaddingPx, kLineHeightPx * int(shown.size()) + 2 * kPaddingPx);
    const QRect box = boxBeside(QPoint(int(pos_->x()), int(pos_->y())), size, area);
    painter->setPen(palette.border);
    painter->setBrush(palette.overlayBg);
    painter->drawRect(box);

    QRect row(box.topLeft() + QPoint(kPaddingPx, kPaddingPx), QSize(width, kLineHeightPx));
    for (const Line& line : shown) {
        painter->setPen(line.color);
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line.text);
        row.translate(0, kLineHeightPx);
    }
}
