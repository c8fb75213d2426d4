#pragma once

#include <QObject>

#include <optional>

class QMouseEvent;
class QWheelEvent;
class RectPlot;
class ScaleToolBar;

/// The mouse beside a plot's area, where the numbers of the value axes are: the wheel zooms, a drag or Shift+wheel
/// moves the trace, and a double click asks for the Display panel. It sees the plot's events before the plot does.
class GutterGestures : public QObject
{
    Q_OBJECT

public:
    /// Becomes a child of `plot`. Scales can be changed while `tools` is not hidden.
    GutterGestures(RectPlot* plot, ScaleToolBar* tools);

signals:
    void scaleDragged(int traceNumber, double perDiv, double ref);
    void displayPanelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DragStart
    {
        int y;
        double perDiv;
        double ref;
    };

    // Each returns whether it has used the event up.
    bool beginDrag(const QMouseEvent& event);
    bool continueDrag(const QMouseEvent& event);
    bool endDrag();
    bool askForDisplayPanel(const QMouseEvent& event);

    void stepByWheel(const QWheelEvent& event);
    bool inLeftGutter(QPointF pos, int reachAbovePx) const;

    RectPlot* plot_;
    ScaleToolBar* tools_;
    std::optional<DragStart> drag_;
};
