#pragma once

#include "app/charts/plot_layer.h"
#include "app/charts/smith_scene.h"

/// A Smith or polar chart drawn over the area of a rectangular plot.
class SmithOverlayLayer : public PlotLayer
{
    Q_OBJECT

public:
    using PlotLayer::PlotLayer;

    const SmithContent& content() const { return scene_.content(); }
    void setContent(const SmithContent& content);

    SmithGeometry circleGeometry() const;

    /// As in `SmithScene`.
    int glyphAt(QPointF pos) const;
    int nearestPointIndex(QPointF pos) const;

protected:
    void draw(QCPPainter* painter) override;

private:
    SmithScene scene_;
};
