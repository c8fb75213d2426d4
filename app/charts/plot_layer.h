#pragma once

#include <qcustomplot.h>

class RectPlot;

/// Something drawn on a `RectPlot`. It works out its pixels while drawing, so it is right after every resize.
class PlotLayer : public QCPLayerable
{
    Q_OBJECT

public:
    PlotLayer(RectPlot* plot, const QString& layerName);

protected:
    const RectPlot& plot() const { return *plot_; }

    /// Redraws this layer without the others.
    void redraw();

    QRect clipRect() const override;
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;

private:
    RectPlot* plot_;
};
