/*
 * Filters the plot's events and turns those beside its area into scale changes. A left press in
 * the left gutter stores the pointer's y and the shown trace's scale in drag_, later moves emit
 * scaleDragged worked out from that start, and a release clears it. The wheel steps the tool bar
 * directly, and a double click on either side asks for the Display panel. A handler that returns
 * true keeps the event from the plot.
 */
#include "app/charts/gutter_gestures.h"

#include "app/charts/rect_plot.h"
#include "app/charts/scale_tool_bar.h"

namespace {

// The outermost numbers stand half above and below the plot area.
constexpr int kDragReachPx = 4;
constexpr int kDoubleClickReachPx = 6;

} // namespace

GutterGestures::GutterGestures(RectPlot* plot, ScaleToolBar* tools)
    : QObject(plot)
    , plot_(plot)
    , tools_(tools)
{
    plot->installEventFilter(this);
}

bool GutterGestures::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return beginDrag(*static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return continueDrag(*static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return endDrag();
    case QEvent::MouseButtonDblClick:
        return askForDisplayPanel(*static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        // Used up anywhere on the plot, so that nothing around it scrolls.
        stepByWheel(*static_cast<QWheelEvent*>(event));
        return true;
    default:
        return false;
    }
}

bool GutterGestures::beginDrag(const QMouseEvent& event)
{
    const PlotTrace* shown = tools_->shownTrace();
    if (!shown || tools_->isHidden() || event.button() != Qt::LeftButton ||
        !inLeftGutter(event.position(), kDragReachPx))
        return false;
    // Moves are measured from this start and not from the previous move, so rounding cannot add up
    // and a ref changed by a receiver does not feed back.
    drag_ = {int(event.position().y()), shown->scale.perDiv, shown->ref};
    plot_->setCursor(Qt::SizeVerCursor);
    return true;
}

bool GutterGestures::continueDrag(const QMouseEvent& event)
{
    if (!drag_)
        return false;
    const double divisionPx = double(plot_->area().height()) / kChartDivisions;
    if (event.buttons().testFlag(Qt::LeftButton) && divisionPx > 0) {
        // With an area 480 px high, a division is 40 px: 60 px down is 1.5 divisions, so a perDiv
        // of 10 raises ref by 15 and the trace follows the pointer down.
        const double divisions = (event.position().y() - drag_->y) / divisionPx;
        emit scaleDragged(tools_->effectiveScaleTrace(), drag_->perDiv, drag_->ref + divisions * drag_->perDiv);
    }
    return true;
}

bool GutterGestures::endDrag()
{
    if (!drag_)
        return false;
    drag_.reset();
    plot_->unsetCursor();
    return true;
}

bool GutterGestures::askForDisplayPanel(const QMouseEvent& event)
{
    const QRect area = plot_->area();
    const QPointF pos = event.position();
    const bool beside = pos.x() < area.left() || pos.x() > area.right();
    const bool level = pos.y() >= area.top() - kDoubleClickReachPx && pos.y() <= area.bottom() + kDoubleClickReachPx;
    if (event.button() != Qt::LeftButton || !beside || !level)
        return false;
    emit displayPanelRequested();
    return true;
}

void GutterGestures::stepByWheel(const QWheelEvent& event)
{
    const int turn = event.angleDelta().y();
    // A purely horizontal turn has a y of 0 and would otherwise count as a turn down.
    if (turn == 0 || tools_->isHidden() || !inLeftGutter(event.position(), 0))
        return;
    if (event.modifiers().testFlag(Qt::ShiftModifier))
        tools_->stepScale(turn > 0 ? ScaleAction::MoveUp : ScaleAction::MoveDown);
    else
        tools_->stepScale(turn > 0 ? ScaleAction::ZoomIn : ScaleAction::ZoomOut);
}

bool GutterGestures::inLeftGutter(QPointF pos, int reachAbovePx) const
{
    const QRect area = plot_->area();
    return pos.x() < area.left() && pos.y() >= area.top() - reachAbovePx && pos.y() <= area.bottom();
}
