/*
 * Turns clicks on the scale buttons into `scaleChanged` requests for one trace. `traces_` holds
 * the stored settings and `frame_` what is on screen; the two are matched by the number from
 * `effectiveScaleTrace`. Nothing is written to a trace here, so a new scale only reaches the bar
 * when the owner passes it back through `setTraces`.
 */
#include "app/charts/scale_tool_bar.h"

#include "app/ui/literal_text.h"
#include "app/ui/translate.h"
#include "core/base/axis_ticks.h"

#include <QComboBox>
#include <QToolButton>

#include <algorithm>

ScaleToolBar::ScaleToolBar(const PlotFrame& frame, QWidget* parent)
    : ChartToolRow(parent)
    , frame_(frame)
    , scaleCombo_(addSelector("Trace the scale tools act on"))
{
    // This signal also fires when code changes the index, so the methods that do so block it;
    // otherwise they would report a choice the user never made.
    connect(scaleCombo_, &QComboBox::currentIndexChanged, this, &ScaleToolBar::onSelectorChanged);

    addStepButton("−", "Zoom out (scale/div up) · wheel down over the Y-axis labels", ScaleAction::ZoomOut);
    addStepButton("+", "Zoom in (scale/div down) · wheel up over the Y-axis labels", ScaleAction::ZoomIn);
    addStepButton("▲", "Move trace up · Shift+wheel or drag in the Y-axis gutter", ScaleAction::MoveUp);
    addStepButton("▼", "Move trace down · Shift+wheel or drag in the Y-axis gutter", ScaleAction::MoveDown);
    autoButton_ = addStepButton("Auto", "Auto scale", ScaleAction::ToggleAuto);
    autoButton_->setCheckable(true);
    autoButton_->setChecked(true);
}

void ScaleToolBar::setTraces(const QList<Trace>& traces)
{
    // Left alone when nothing has changed, so that an open list survives continuous sweeping.
    if (traces != traces_) {
        traces_ = traces;
        // The choice is remembered by trace number, since positions shift when the list is
        // rebuilt.
        const QVariant chosen = scaleCombo_->currentData();
        const QSignalBlocker quiet(scaleCombo_);
        scaleCombo_->clear();
        for (const Trace& trace : traces) {
            if (const TraceFormatInfo& format = traceFormatInfo(trace.fmt); !format.complexPlane)
                addLiteralItem(scaleCombo_, QString("TR%1 %2").arg(trace.number).arg(format.name), trace.number);
        }
        const int kept = scaleCombo_->findData(chosen);
        // The former choice wins, then the owner's trace, then the first item: `findData` gives −1
        // for a missing number, which `std::max` raises to 0.
        scaleCombo_->setCurrentIndex(kept >= 0 ? kept : std::max(scaleCombo_->findData(scaleTrace_), 0));
    }
    updateAutoButton();
}

void ScaleToolBar::setScaleTrace(int traceNumber)
{
    // The number is kept even if the selector has no such item, in which case the selector stays
    // where it is.
    scaleTrace_ = traceNumber;
    if (const int item = scaleCombo_->findData(traceNumber); item >= 0) {
        const QSignalBlocker quiet(scaleCombo_);
        scaleCombo_->setCurrentIndex(item);
    }
    updateAutoButton();
}

int ScaleToolBar::effectiveScaleTrace() const
{
    // An empty selector has no data, which converts to 0, so trace numbers have to start above 0.
    if (const int chosen = scaleCombo_->currentData().toInt(); chosen > 0)
        return chosen;
    return scaleTrace_ > 0 ? scaleTrace_ : traces_.value(0).number;
}

void ScaleToolBar::stepScale(ScaleAction action)
{
    const Trace* trace = storedTrace();
    if (!trace)
        return;
    TraceScale scale = trace->scale();
    // Under auto scale the stored values need not match the screen, so a step starts from the
    // shown ones. If the trace is not shown there is nothing to start from, and no request is
    // sent.
    if (scale.autoScale && action != ScaleAction::ToggleAuto) {
        const PlotTrace* shown = shownTrace();
        if (!shown)
            return;
        scale = {shown->scale.perDiv, shown->ref, scale.refPos, false};
    }

    switch (action) {
    case ScaleAction::ZoomIn:
        scale.perDiv = nextNiceStep(-1, scale.perDiv);
        break;
    case ScaleAction::ZoomOut:
        scale.perDiv = nextNiceStep(+1, scale.perDiv);
        break;
    case ScaleAction::MoveUp:
        // Lowering the reference moves the trace up: with 10 per division, a reference of 0
        // becomes −10, and the value −10 rises by one division to the reference line.
        scale.ref -= scale.perDiv;
        break;
    case ScaleAction::MoveDown:
        scale.ref += scale.perDiv;
        break;
    case ScaleAction::ToggleAuto:
        scale.autoScale = !scale.autoScale;
        break;
    }
    emit scaleChanged(trace->number, scale.autoScale, scale.perDiv, scale.ref);
}

QToolButton* ScaleToolBar::addStepButton(const QString& text, const QString& toolTip, ScaleAction action)
{
    QToolButton* button = addButton(text, toolTip);
    connect(button, &QToolButton::clicked, this, [this, action] { stepScale(action); });
    return button;
}

const Trace* ScaleToolBar::storedTrace() const
{
    const auto found = std::ranges::find(traces_, effectiveScaleTrace(), &Trace::number);
    // The pointer leads into `traces_` and is good only until `setTraces` replaces the list.
    return found == traces_.end() ? nullptr : &*found;
}

void ScaleToolBar::onSelectorChanged()
{
    // Stored before the signal, so that a receiver already reads the new number from `scaleTrace`.
    scaleTrace_ = scaleCombo_->currentData().toInt();
    updateAutoButton();
    emit traceChosen(scaleTrace_);
}

void ScaleToolBar::updateAutoButton()
{
    const Trace* trace = storedTrace();
    const bool on = !trace || trace->autoScale;
    // A click flips a checkable button by itself, so the state is set again from the stored trace.
    // No trace counts as auto scale on.
    autoButton_->setChecked(on);
    setTranslatedToolTip(autoButton_, on ? "Auto scale is on — click to keep the current range"
                                         : "Auto scale — fit the trace to the chart");
}
