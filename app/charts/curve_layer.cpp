/*
 * Thins each curve of the plot's frame to at most four points per column of device pixels, then
 * strokes it. columnExtremes() groups neighbouring points by the key limits from columnAround().
 */
#include "app/charts/curve_layer.h"

#include "app/charts/curve_stroke.h"
#include "app/charts/rect_plot.h"
#include "core/base/units.h"

namespace {

/// The keys that share a column of device pixels with `key`. All keys beyond an end of the axis count as one column.
AxisRange columnAround(double key, const QCPAxis& axis, double pixelRatio)
{
    if (key < axis.range().lower)
        return {-kInfinity, axis.range().lower};
    if (key > axis.range().upper)
        return {axis.range().upper, kInfinity};
    // At a pixel ratio of 2, a key at 10.3 px falls in column 20, which spans 10.0 to 10.5 px.
    const double column = std::floor(axis.coordToPixel(key) * pixelRatio);
    return {axis.pixelToCoord(column / pixelRatio), axis.pixelToCoord((column + 1) / pixelRatio)};
}

QList<QPointF> columnExtremes(const PlotCurve& curve, const RectPlot& plot)
{
    const QList<double>& keys = curve.keys;
    const QList<double>& values = curve.values;
    QList<QPointF> pixels;
    for (qsizetype first = 0; first < values.size();) {
        qsizetype last = first;
        qsizetype lowest = first;
        qsizetype highest = first;
        // A NaN forms a group of its own and is passed on, so the gap in the curve survives.
        if (!std::isnan(values[first])) {
            const AxisRange column = columnAround(keys[first], *plot.xAxis, plot.bufferDevicePixelRatio());
            for (qsizetype i = first + 1;
                 i < values.size() && keys[i] >= column.lower && keys[i] < column.upper && !std::isnan(values[i]);
                 ++i) {
                lowest = values[i] < values[lowest] ? i : lowest;
                highest = values[i] > values[highest] ? i : highest;
                last = i;
            }
        }
        qsizetype previous = -1;
        // The indices never descend, so the sweep order is kept and repeats are neighbours that
        // the exchange skips: 4, 4, 6, 7 gives the points 4, 6 and 7.
        for (const qsizetype i : {first, std::min(lowest, highest), std::max(lowest, highest), last}) {
            if (std::exchange(previous, i) != i)
                pixels.append(plot.pixelOf(keys[i], values[i], curve.scale));
        }
        first = last + 1;
    }
    return pixels;
}

} // namespace

void CurveLayer::draw(QCPPainter* painter)
{
    for (const PlotCurve& curve : plot().frame().curves)
        strokeCurve(*painter, columnExtremes(curve, plot()), curve.pen);
}
