#pragma once

#include "app/charts/chart_tools.h"
#include "app/charts/plot_frame.h"

enum class ScaleAction { ZoomIn, ZoomOut, MoveUp, MoveDown, ToggleAuto };

/// The trace selector and the scale buttons of a rectangular pane. It asks for a new scale and changes none itself.
class ScaleToolBar : public ChartToolRow
{
    Q_OBJECT

public:
    /// `frame` is what the plot shows at any time, and outlives the bar's use.
    explicit ScaleToolBar(const PlotFrame& frame, QWidget* parent = nullptr);

    void setTraces(const QList<Trace>& traces);

    /// The trace that the owner wants the tools to act on, which may be on another pane; 0 is none.
    int scaleTrace() const { return scaleTrace_; }
    void setScaleTrace(int traceNumber);

    /// The trace that they do act on.
    int effectiveScaleTrace() const;

    /// That trace as it is on screen; null when it is not.
    const PlotTrace* shownTrace() const { return frame_.traceNumbered(effectiveScaleTrace()); }

    /// Every step but `ToggleAuto` starts from the range on screen and switches auto scaling off.
    void stepScale(ScaleAction action);

signals:
    void traceChosen(int traceNumber);
    void scaleChanged(int traceNumber, bool autoOn, double perDiv, double ref);

private:
    QToolButton* addStepButton(const QString& text, const QString& toolTip, ScaleAction action);
    const Trace* storedTrace() const;
    void onSelectorChanged();
    void updateAutoButton();

    const PlotFrame& frame_;
    QList<Trace> traces_;
    int scaleTrace_ = 0;
    QComboBox* scaleCombo_;
    QToolButton* autoButton_ = nullptr;
};
