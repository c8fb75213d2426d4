/*
 * Gives the layers of a plot their clipping, antialiasing and separate redrawing.
 */
#include "app/charts/plot_layer.h"

#include "app/charts/rect_plot.h"

PlotLayer::PlotLayer(RectPlot* plot, const QString& layerName)
    : QCPLayerable(plot, layerName)
    , plot_(plot)
{
}

void PlotLayer::redraw()
{
    // A queued replot will draw this layer too, so drawing now would be wasted.
    if (!plot_->isReplotQueued())
        layer()->replot();
}

QRect PlotLayer::clipRect() const
{
    return plot_->area();
}

void PlotLayer::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    applyAntialiasingHint(painter, antialiased(), QCP::aePlottables);
}
