/*
 * Draws a Smith scene over the area of a `RectPlot`. The circle is worked out from the plot's
 * current area on each call, so drawing and hit tests agree after a resize without any stored
 * pixel positions.
 */
#include "app/charts/smith_overlay_layer.h"

#include "app/charts/rect_plot.h"
#include "app/ui/theme.h"

namespace {

constexpr double kMarginPx = 8.0;

} // namespace

void SmithOverlayLayer::setContent(const SmithContent& content)
{
    scene_.setContent(content);
    redraw();
}

SmithGeometry SmithOverlayLayer::circleGeometry() const
{
    return smithGeometry(plot().area(), kMarginPx);
}

int SmithOverlayLayer::glyphAt(QPointF pos) const
{
    return scene_.glyphAt(circleGeometry(), pos);
}

int SmithOverlayLayer::nearestPointIndex(QPointF pos) const
{
    return scene_.nearestPointIndex(circleGeometry(), pos);
}

void SmithOverlayLayer::draw(QCPPainter* painter)
{
    scene_.draw(*painter, {plot().area(), circleGeometry(), themePalette().plotBg, false});
}
