#pragma once

#include "app/charts/pane_inputs.h"

#include <QWidget>

#include <memory>

class PaneBadges;
class PaneButtons;
class PlotPreparer;
class RectPlot;
class ScaleToolBar;
class SmithChart;
class SmithPreparer;
class SmithToolBar;

/// One chart of the chart grid, with its title row and tools. It shows what it is handed and reports what the user
/// does; it changes no trace or marker itself, so an edit appears only once it has been handed back.
///
/// Setters may be called in any order and on either kind of pane. A burst of them costs one repaint, and values are
/// computed again only for a sweep that is not a copy of the previous one.
class ChartPane : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Rectangular, Smith };

    ChartPane(Kind kind, const QString& title, QWidget* parent = nullptr);
    ~ChartPane() override;

    Kind kind() const { return smithChart_ ? Kind::Smith : Kind::Rectangular; }

    /// The chart slot 0..3, −1 until set. It goes into the name proposed for a PNG.
    int slot() const { return slot_; }
    void setSlot(int slot) { slot_ = slot; }

    /// The number on the badge in the corner.
    void setChartNumber(int number);

    /// What the setters below have stored.
    const PaneInputs& inputs() const { return inputs_; }

    /// The corrected sweep. An empty one leaves the last picture on a rectangular chart.
    void setData(const Sweep& points);

    /// The horizontal range, ignored unless start < stop. Until one is given, the sweep's own is shown.
    void setFrequencyRange(double startMHz, double stopMHz);

    /// While on, the horizontal axis counts sweep points.
    void setZeroSpan(bool on);

    /// The traces of this chart. A `number` of 0 stands for the position in the list, counted from 1.
    void setTraces(const QList<Trace>& traces);

    /// The memory slots A to D.
    void setMemories(const QList<Sweep>& memories);

    /// Three parallel lists, of which the first four entries are drawn. `shown` has 1 set for S11 and 2 for S21.
    void setReferences(const QList<Sweep>& points, const QList<QColor>& colors, const QList<int>& shown);

    void setTimeDomain(const TimeDomainParams& params);

    /// Lines and verdict appear if this pane shows the trace numbered `trace` over frequency.
    void setLimitLines(bool enabled, int trace, const QList<LimitPoint>& upper, const QList<LimitPoint>& lower,
                       bool pass, int failures);

    /// The format of the references while the pane has no rectangular trace to take it from.
    void setActiveFormat(TraceFormat format);

    void setLogX(bool on);

    /// The number of the trace that the scale tools act on and the left axis shows, if it is on this pane.
    void setScaleTrace(int traceNumber);

    /// `activeMarker` is a marker number, or 0 for none.
    void setMarkers(const QList<PaneMarker>& markers, int activeMarker);

    void setSmithReadout(SmithReadout mode);
    void setSmithAdmittance(bool on);

    /// Draws the SMITH and POLAR traces of a rectangular pane over its plot.
    void setSmithOverlay(bool on);

    /// Gives up antialiasing, for continuous sweeping.
    void setFastPaint(bool on);

    /// These two set the look of their buttons only; the owner moves the pane.
    void setMaximized(bool on);
    void setFullscreen(bool on);

    /// To be called after a change of theme.
    void refreshStyle();

    /// Asks for a file and writes the chart to it, without title row and badges.
    void savePng();

signals:
    /// A double click near this sweep point. Receivers ignore indices outside their sweep, here and below.
    void markerRequested(int index);
    /// The selected marker is being dragged to this sweep point.
    void markerDragged(int index);
    /// A right click; `markerNumber` is below 1 away from every marker. Emitted from the event loop once the click has
    /// been handled, so the receiver may run a menu during which the pane is deleted.
    void markerContextRequested(QPoint globalPos, int index, int markerNumber);
    void maximizeToggled();
    void fullscreenToggled();
    /// A press on a trace's curve, or a choice in the selector of the scale tools.
    void activeTraceSelected(int traceNumber);
    /// A press on a marker.
    void markerPointSelected(int markerNumber);
    /// A double click on a value axis.
    void displayPanelRequested();
    void scaleChanged(int traceNumber, bool autoOn, double perDiv, double ref);
    void smithReadoutChanged(SmithReadout mode);
    void smithAdmittanceChanged(bool on);

private:
    void buildSmithChart();
    void buildPlot();
    template <typename Source>
    void forwardMarkerSignals(Source* source);
    template <typename Value>
    void renderIfChanged(Value& stored, const Value& value);

    void render();
    void renderPlot();
    void showMarks();
    void pushSmithData();

    PaneInputs inputs_;
    int slot_ = -1;
    std::unique_ptr<PlotPreparer> plotPreparer_;
    std::unique_ptr<SmithPreparer> smithPreparer_;

    // A pane has either the first two or the next two.
    RectPlot* plot_ = nullptr;
    ScaleToolBar* scaleBar_ = nullptr;
    SmithChart* smithChart_ = nullptr;
    SmithToolBar* smithBar_ = nullptr;
    PaneButtons* buttons_ = nullptr;
    PaneBadges* badges_ = nullptr;
};
