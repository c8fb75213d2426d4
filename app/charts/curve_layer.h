#pragma once

#include "app/charts/plot_layer.h"

/// Draws the curves of a plot. Of the points that share a pixel column only the first, lowest, highest and last are
/// drawn, which gives the same picture, with every peak in it, whatever the length of the sweep.
class CurveLayer : public PlotLayer
{
public:
    using PlotLayer::PlotLayer;

protected:
    void draw(QCPPainter* painter) override;
};
