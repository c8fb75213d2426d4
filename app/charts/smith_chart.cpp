/*
 * Translates mouse events over a Smith chart into marker signals, while `scene_` does the drawing
 * and hit testing. A left press on a glyph starts a drag, which `dragMarker_` remembers until the
 * left button is released. No marker is moved here: a new position shows once the owner calls
 * `setContent`.
 */
#include "app/charts/smith_chart.h"

#include "app/ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

SmithChart::SmithChart(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(80, 60);
    // Without tracking, move events would arrive only while a button is down, and the cursor would
    // not change over a glyph.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SmithChart::setContent(const SmithContent& content)
{
    scene_.setContent(content);
    update();
}

SmithGeometry SmithChart::circleGeometry() const
{
    // The margin is 6 % of the shorter side within limits: 300 px gives 18, while 60 px gives 3.6,
    // raised to 6.
    return smithGeometry(rect(), std::clamp(0.06 * std::min(width(), height()), 6.0, 24.0));
}

void SmithChart::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (event->button() == Qt::LeftButton) {
        // A press away from every glyph stores 0, which means that no drag is going on.
        dragMarker_ = glyphAt(pos);
        if (dragMarker_ > 0) {
            setCursor(Qt::ClosedHandCursor);
            emit markerPointSelected(dragMarker_);
        }
    } else if (event->button() == Qt::RightButton) {
        emit markerContextRequested(event->globalPosition().toPoint(), nearestPointIndex(pos), glyphAt(pos));
    }
    QWidget::mousePressEvent(event);
}

void SmithChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragMarker_ > 0 && event->button() == Qt::LeftButton) {
        dragMarker_ = 0;
        showHoverCursor(event->position());
    }
    QWidget::mouseReleaseEvent(event);
}

void SmithChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const int index = nearestPointIndex(event->position()); index >= 0)
            emit markerRequested(index);
    }
    QWidget::mouseDoubleClickEvent(event);
}

void SmithChart::mouseMoveEvent(QMouseEvent* event)
{
    // The button is tested as well, so a number left behind by a missed release drags nothing.
    if (dragMarker_ > 0 && event->buttons().testFlag(Qt::LeftButton)) {
        if (const int index = nearestPointIndex(event->position()); index >= 0)
            emit markerDragged(index);
        return;
    }
    showHoverCursor(event->position());
    QWidget::mouseMoveEvent(event);
}

void SmithChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    scene_.draw(painter, {rect(), circleGeometry(), themePalette().smithBg, true});
}

int SmithChart::glyphAt(QPointF pos) const
{
    return scene_.glyphAt(circleGeometry(), pos);
}

int SmithChart::nearestPointIndex(QPointF pos) const
{
    return scene_.nearestPointIndex(circleGeometry(), pos);
}

void SmithChart::showHoverCursor(QPointF pos)
{
    setCursor(glyphAt(pos) > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
