/*
 * Shows a `PlotFrame` on the axes of a QCustomPlot and keeps a copy of it, from which the later
 * steps work. `showFrame` stores the frame, sets the axis ranges, then the overlay and the
 * colours, and queues a replot. During that replot `updateLayout` chooses margins and grid lines
 * from the ranges already set. The pixel conversions go through the same axes, so they hold for
 * the current ranges and the latest layout.
 */
#include "app/charts/rect_plot.h"

#include "app/charts/annotation_layer.h"
#include "app/charts/curve_layer.h"
#include "app/charts/graticule.h"
#include "app/charts/hover_readout.h"
#include "app/charts/smith_overlay_layer.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "core/analysis/marker.h"
#include "core/base/units.h"

namespace {

constexpr int kNarrowBelowPx = 460;
constexpr int kSubTicks = 4;
constexpr int kLabelGapPx = 8;
/// Room beside the numbers of a value axis for its reference tag, and above the area for a marker glyph.
constexpr int kEdgeRoomPx = 18;

AxisRange rangeOf(const QCPAxis* axis)
{
    return {axis->range().lower, axis->range().upper};
}

void setRange(QCPAxis* axis, const AxisRange& range)
{
    axis->setRange(range.lower, range.upper);
}

void setGrid(QCPAxis* axis, const QList<GridLine>& lines, int subTicks = kSubTicks)
{
    // A text ticker puts ticks at exactly the positions added, so a line with an empty label still
    // gets its tick and grid line.
    const auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (const GridLine& line : lines)
        ticker->addTick(line.value, line.label);
    ticker->setSubTickCount(subTicks);
    axis->setTicker(ticker);
}

QList<GridLine> legible(const QList<GridLine>& lines, const QCPAxis* axis, double spacingPx)
{
    // The spacing is judged in pixels through the axis, so the axis needs its final range and a
    // laid-out area before this is called.
    return withoutCrowdedLabels(
        lines, [axis](double value) { return axis->coordToPixel(value); }, spacingPx);
}

int widestLabel(const QList<GridLine>& lines, const QCPAxis* axis)
{
    const QFontMetrics metrics(axis->tickLabelFont());
    int widest = 0;
    for (const GridLine& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line.label));
    return widest;
}

void styleAxis(QCPAxis* axis)
{
    const ThemePalette& palette = themePalette();
    axis->setBasePen(QPen(palette.axisLine));
    axis->setTickPen(QPen(palette.tickLine));
    axis->setSubTickPen(QPen(palette.gridLine));
    axis->setTickLabelColor(palette.plotText);
    axis->setLabelColor(palette.plotLabel);
}

} // namespace

RectPlot::RectPlot(QWidget* parent)
    : QCustomPlot(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The C locale keeps a decimal point in the axis numbers whatever the system language is.
    setLocale(QLocale::c());
    yAxis->setPadding(kEdgeRoomPx);
    yAxis2->setPadding(kEdgeRoomPx);

    // The layer has to exist before the read-out is created on it by name. It goes above
    // "overlay", so the read-out covers the annotations.
    addLayer("hover", layer("overlay"));
    layer("hover")->setMode(QCPLayer::lmBuffered);
    new CurveLayer(this, "main");
    annotations_ = new AnnotationLayer(this, "overlay");
    hover_ = new HoverReadout(this, "hover");
}

void RectPlot::showFrame(const PlotFrame& frame)
{
    frame_ = frame;
    // The scale type goes before the range, because a logarithmic axis cuts any range that crosses
    // zero. A linear range of −1 to 5 would lose one side if it were set while the axis was still
    // logarithmic.
    xAxis->setScaleType(frame_.logKeys ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    // Without a key range the axis keeps the range it had.
    if (frame_.keyRange)
        setRange(xAxis, *frame_.keyRange);
    setRange(yAxis, frame_.leftScale.range());
    yAxis2->setVisible(frame_.rightTrace >= 0);
    if (frame_.rightTrace >= 0)
        setRange(yAxis2, frame_.traces.at(frame_.rightTrace).scale.range());
    showSmithOverlay();
    restyle();
}

void RectPlot::restyle()
{
    setBackground(themePalette().plotBg);
    for (QCPAxis* axis : {xAxis, yAxis, yAxis2})
        styleAxis(axis);
    // This has to follow `styleAxis`, which resets the numbers to the neutral colour. The numbers
    // of a value axis then take the colour of the trace they belong to; a negative index means
    // that there is none.
    if (frame_.leftTrace >= 0)
        yAxis->setTickLabelColor(themedColor(frame_.traces.at(frame_.leftTrace).trace.color));
    if (frame_.rightTrace >= 0)
        yAxis2->setTickLabelColor(themedColor(frame_.traces.at(frame_.rightTrace).trace.color));
    xAxis->setLabel(translate(frame_.keyTitle));
    yAxis->setLabel(translate(frame_.valueTitle));
    // Queued replots merge, so `showFrame` and other callers can ask several times in one pass of
    // the event loop and pay for one.
    replot(rpQueuedReplot);
}

void RectPlot::setFastPaint(bool on)
{
    setNotAntialiasedElements(on ? QCP::aeAll : QCP::aeNone);
    replot(rpQueuedReplot);
}

void RectPlot::setSmithOverlay(bool on)
{
    smithOverlayOn_ = on;
    // The overlay is created when first switched on and from then on only hidden or shown. Its
    // layer lies above the legend but below "overlay", so the annotations stay on top.
    if (on && !smithOverlay_) {
        addLayer("smithOverlay", layer("legend"));
        layer("smithOverlay")->setMode(QCPLayer::lmBuffered);
        smithOverlay_ = new SmithOverlayLayer(this, "smithOverlay");
    }
    showSmithOverlay();
    replot(rpQueuedReplot);
}

void RectPlot::showSmithOverlay()
{
    // The Smith chart draws the sweep, which would lie over a time response that shares none of its axes.
    if (smithOverlay_)
        smithOverlay_->setVisible(smithOverlayOn_ && frame_.view != PlotView::TimeDomain);
}

SmithOverlayLayer* RectPlot::smithOverlay() const
{
    return smithOverlay_ && smithOverlay_->visible() ? smithOverlay_ : nullptr;
}

QPointF RectPlot::pixelOf(double key, double value, const ValueScale& scale) const
{
    const QCPAxisRect* inner = xAxis->axisRect();
    // The trace's own scale is used instead of a value axis, so traces with different scales can
    // share the area. With a bottom of −80 and 10 per division, a value of −50 lies 3 divisions
    // above the lower edge.
    const double divisions = (value - scale.bottom) / scale.perDiv;
    return {xAxis->coordToPixel(key), inner->bottom() - divisions * inner->height() / kChartDivisions};
}

std::optional<QPointF> RectPlot::pixelOfPoint(const PlotTrace& shown, qsizetype index) const
{
    // An index outside the list reads as NaN and ends here, so `keys` is only read for an index
    // that has a value. It must be at least as long as the values.
    const double value = shown.values.value(index, kNaN);
    if (std::isnan(value))
        return std::nullopt;
    return pixelOf(frame_.keys[index], value, shown.scale);
}

int RectPlot::pointAtPixelX(double x) const
{
    // This comes before the clamp below, whose upper bound of 0 would otherwise lie under its
    // lower bound of 1.
    if (frame_.points.isEmpty())
        return 0;
    const double key = xAxis->pixelToCoord(x);
    // The axis counts points from 1 and the list from 0: a key of 3.4 rounds to point 3, which is
    // index 2.
    if (frame_.view == PlotView::SweepPoint)
        return int(std::clamp(std::round(key), 1.0, double(frame_.points.size()))) - 1;
    return nearestPointIndex(frame_.points, key * kHzPerMHz);
}

void RectPlot::updateLayout()
{
    axisRect()->setMinimumMargins({0, kEdgeRoomPx, kEdgeRoomPx, 0});
    if (frame_.view == PlotView::TimeDomain)
        layOutTimeDomain();
    else
        layOutGraticule();
}

void RectPlot::layOutTimeDomain()
{
    // Fresh default tickers replace the fixed grid lines that an earlier sweep view may have left
    // on these axes.
    for (QCPAxis* axis : {xAxis, yAxis})
        axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    QCustomPlot::updateLayout();
}

// The labels decide the size of the area, and the size decides which labels fit, so this takes two rounds.
void RectPlot::layOutGraticule()
{
    const bool countsPoints = frame_.view == PlotView::SweepPoint;
    const auto keyGrid = [&](bool narrow) {
        return countsPoints ? sweepPointGrid(rangeOf(xAxis)) : frequencyGrid(rangeOf(xAxis), narrow);
    };

    // The outer labels of the horizontal axis reach half their width beyond the area.
    const int overhang = std::max(widestLabel(keyGrid(true), xAxis) / 2 + 2, kEdgeRoomPx);
    // A widest label of 50 px needs 50 / 2 + 2 = 27 px on each side; short labels fall back to the
    // edge room.
    axisRect()->setMinimumMargins({overhang, kEdgeRoomPx, overhang, 0});
    setGrid(xAxis, keyGrid(true));
    for (QCPAxis* axis : {yAxis, yAxis2})
        setGrid(axis, valueGrid(rangeOf(axis)));
    QCustomPlot::updateLayout();

    // The margins of the first round become the minimum for the second. Dropping labels can then
    // not shrink them and widen the area for which the labels were chosen.
    axisRect()->setMinimumMargins(axisRect()->margins());
    const bool narrow = area().width() < kNarrowBelowPx;
    const QList<GridLine> keys = keyGrid(narrow);
    // Labels 50 px wide must be at least 58 px apart here. On the vertical axes below, the height
    // of the text is what counts, so the font's ascent is enough.
    setGrid(xAxis, legible(keys, xAxis, widestLabel(keys, xAxis) + kLabelGapPx), narrow ? 0 : kSubTicks);
    for (QCPAxis* axis : {yAxis, yAxis2})
        setGrid(axis, legible(valueGrid(rangeOf(axis)), axis, QFontMetrics(axis->tickLabelFont()).ascent()));
    QCustomPlot::updateLayout();
}
