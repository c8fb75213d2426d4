/*
 * Turns mouse events on a plot into signals and hover updates. A left press sets drag_, which
 * decides what moves do until the left button is released: without a drag they move the read-out,
 * otherwise they emit markerDragged with a sweep index. Hit tests measure the pixel distance to
 * the plotted points, within a reach that grows with the device pixel ratio.
 */
#include "app/charts/plot_pointer.h"

#include "app/charts/annotation_layer.h"
#include "app/charts/hover_readout.h"
#include "app/charts/rect_plot.h"
#include "app/charts/smith_overlay_layer.h"
#include "core/base/units.h"

namespace {

// Both grow with the device pixel ratio.
constexpr double kTraceReachPx = 12.0;
constexpr double kMarkerReachPx = 14.0;

} // namespace

PlotPointer::PlotPointer(RectPlot* plot)
    : QObject(plot)
    , plot_(plot)
{
    // QCustomPlot has no signal for the pointer leaving, so the filter catches that event to hide
    // the read-out.
    plot->installEventFilter(this);
    connect(plot, &QCustomPlot::mousePress, this, &PlotPointer::onPress);
    connect(plot, &QCustomPlot::mouseMove, this, &PlotPointer::onMove);
    connect(plot, &QCustomPlot::mouseRelease, this, &PlotPointer::onRelease);
    connect(plot, &QCustomPlot::mouseDoubleClick, this, &PlotPointer::onDoubleClick);
}

bool PlotPointer::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Leave)
        plot_->hover().hoverAt(std::nullopt);
    return false;
}

void PlotPointer::onPress(const QMouseEvent* event)
{
    if (!showsSweep())
        return;
    const QPointF pos = event->position();
    if (event->button() == Qt::LeftButton)
        onLeftPress(pos);
    else if (event->button() == Qt::RightButton)
        emit markerContextRequested(event->globalPosition().toPoint(), plot_->pointAtPixelX(pos.x()),
                                    markerGlyphAt(pos));
}

void PlotPointer::onLeftPress(QPointF pos)
{
    const SmithOverlayLayer* overlay = plot_->smithOverlay();
    // The overlay lies over the traces, so a hit on one of its glyphs ends the search. Without an
    // overlay the marker is 0, which counts as no hit.
    if (const int marker = overlay ? overlay->glyphAt(pos) : 0; marker > 0) {
        drag_ = Drag::OnOverlay;
        emit markerPointSelected(marker);
        return;
    }

    // Decided before the signals, whose receivers make another marker the active one.
    const std::optional<int> active = plot_->annotations().markers().activeIndex(plot_->frame().points.size());
    // Only the active marker can be grabbed here, and only if its index lies within the sweep.
    const bool grabs = active && distanceToMarker(pos, *active) <= kMarkerReachPx * plot_->devicePixelRatio();
    drag_ = grabs ? Drag::AlongKeys : Drag::None;

    // A press that misses every trace selects no marker, though it may still have grabbed the
    // active one, whose reach is 14 and not 12.
    if (const int trace = traceAt(pos); trace > 0) {
        emit activeTraceSelected(trace);
        if (const int marker = markerGlyphAt(pos); marker > 0)
            emit markerPointSelected(marker);
    }
}

void PlotPointer::onMove(const QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (drag_ == Drag::None) {
        plot_->hover().hoverAt(pos);
    } else if (event->buttons().testFlag(Qt::LeftButton) && showsSweep()) {
        // Looked up on every move, because the overlay can be gone by then; the drag then goes on
        // along the horizontal axis.
        const SmithOverlayLayer* overlay = drag_ == Drag::OnOverlay ? plot_->smithOverlay() : nullptr;
        emit markerDragged(overlay ? overlay->nearestPointIndex(pos) : plot_->pointAtPixelX(pos.x()));
    }
}

void PlotPointer::onRelease(const QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        drag_ = Drag::None;
}

void PlotPointer::onDoubleClick(const QMouseEvent* event)
{
    if (showsSweep())
        emit markerRequested(plot_->pointAtPixelX(event->position().x()));
}

bool PlotPointer::showsSweep() const
{
    return plot_->frame().view != PlotView::TimeDomain;
}

double PlotPointer::distanceToPoint(QPointF pos, const PlotTrace& shown, qsizetype index) const
{
    const std::optional<QPointF> pixel = plot_->pixelOfPoint(shown, index);
    // Infinity loses every comparison, so a point without a pixel is never hit, and neither is a
    // marker when there are no traces.
    return pixel ? QLineF(pos, *pixel).length() : kInfinity;
}

double PlotPointer::distanceToMarker(QPointF pos, int index) const
{
    double nearest = kInfinity;
    for (const PlotTrace& shown : plot_->frame().traces)
        nearest = std::min(nearest, distanceToPoint(pos, shown, index));
    return nearest;
}

int PlotPointer::traceAt(QPointF pos) const
{
    double best = kTraceReachPx * plot_->devicePixelRatio();
    // Only points within reach sideways can be near enough. At a pixel ratio of 2 the reach is 24,
    // so a press at x 500 checks the points from 476 to 524.
    const int first = plot_->pointAtPixelX(pos.x() - best);
    const int last = plot_->pointAtPixelX(pos.x() + best);
    int found = -1;
    for (const PlotTrace& shown : plot_->frame().traces) {
        for (int i = first; i <= last; ++i) {
            // The strict comparison keeps the earlier trace on a tie and makes a point at exactly
            // the full reach a miss.
            if (const double distance = distanceToPoint(pos, shown, i); distance < best) {
                best = distance;
                found = shown.trace.number;
            }
        }
    }
    return found;
}

int PlotPointer::markerGlyphAt(QPointF pos) const
{
    double best = kMarkerReachPx * plot_->devicePixelRatio();
    int found = -1;
    for (const PaneMarker& marker : plot_->annotations().markers().all) {
        // Markers on the same sweep point are equally far away, so the first in the list wins.
        if (const double distance = distanceToMarker(pos, marker.index); distance < best) {
            best = distance;
            found = marker.number;
        }
    }
    return found;
}
