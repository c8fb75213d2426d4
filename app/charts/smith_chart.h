#pragma once

#include "app/charts/smith_scene.h"

#include <QWidget>

/// A Smith or polar chart that fills its widget and reports what the mouse does to its markers.
class SmithChart : public QWidget
{
    Q_OBJECT

public:
    explicit SmithChart(QWidget* parent = nullptr);

    const SmithContent& content() const { return scene_.content(); }
    void setContent(const SmithContent& content);

    SmithGeometry circleGeometry() const;

signals:
    void markerPointSelected(int number);
    /// The marker named by the preceding `markerPointSelected` should move to this sweep index.
    void markerDragged(int index);
    void markerRequested(int index);
    /// `index` is −1 without a trace, `markerNumber` 0 away from every glyph.
    void markerContextRequested(QPoint globalPos, int index, int markerNumber);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int glyphAt(QPointF pos) const;
    int nearestPointIndex(QPointF pos) const;
    void showHoverCursor(QPointF pos);

    SmithScene scene_;
    int dragMarker_ = 0;
};
