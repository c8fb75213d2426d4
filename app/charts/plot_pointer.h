#pragma once

#include <QObject>
#include <QPointF>

class QMouseEvent;
class RectPlot;
struct PlotTrace;

/// Turns the mouse on a plot into requests to select traces and to select, drag and place markers, and moves the hover
/// read-out. The time domain has no sweep point under the pointer, so there it asks for nothing.
class PlotPointer : public QObject
{
    Q_OBJECT

public:
    /// Becomes a child of `plot`.
    explicit PlotPointer(RectPlot* plot);

signals:
    void activeTraceSelected(int traceNumber);
    void markerPointSelected(int markerNumber);
    void markerDragged(int index);
    void markerRequested(int index);
    /// `markerNumber` is −1 away from every marker.
    void markerContextRequested(QPoint globalPos, int index, int markerNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Drag { None, AlongKeys, OnOverlay };

    void onPress(const QMouseEvent* event);
    void onLeftPress(QPointF pos);
    void onMove(const QMouseEvent* event);
    void onRelease(const QMouseEvent* event);
    void onDoubleClick(const QMouseEvent* event);

    bool showsSweep() const;
    double distanceToPoint(QPointF pos, const PlotTrace& shown, qsizetype index) const;
    double distanceToMarker(QPointF pos, int index) const;
    /// These two return a number, or −1.
    int traceAt(QPointF pos) const;
    int markerGlyphAt(QPointF pos) const;

    RectPlot* plot_;
    Drag drag_ = Drag::None;
};
