/*
 * Shows the active trace's scale and sends edits back to the trace list. A control's change goes
 * through edit to TraceList::setScale; if the list accepts it and a field differs, its changed
 * signal brings syncScaleControls back to refresh the controls. No scale is stored here, so
 * switching the active trace only needs another sync.
 */
#include "app/views/scale_section.h"

#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/scientific_spin_box.h"
#include "app/views/trace_list.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// TraceList::setScale refuses a scale whose perDiv is not above zero, so the box starts just over
// it.
constexpr double kSmallestPerDiv = 1e-12;
constexpr double kLargestValue = 1e12;

} // namespace

/// Each control writes only its own field: another may hold a value that its box can only approximate.
template <typename Value>
void ScaleSection::edit(Value TraceScale::*field, Value value)
{
    TraceScale scale = traces_.active().scale();
    scale.*field = value;
    traces_.setScale(traces_.activeTrace(), scale);
}

ScaleSection::ScaleSection(TraceList& traces, QWidget* parent)
    : PanelSection(parent)
    , traces_(traces)
    , scaleTitle_(makeLabel({}, LabelStyle::SubHeader))
    , autoScaleCheck_(named("autoScaleCheck", makeCheckBox("Auto scale")))
    , perDivLabel_(named("perDivLabel", makeLabel()))
    , perDivSpin_(named("perDivSpin", new ScientificSpinBox(kSmallestPerDiv, kLargestValue)))
    , refValueLabel_(named("refValueLabel", makeLabel()))
    , refValueSpin_(named("refValueSpin", new ScientificSpinBox(-kLargestValue, kLargestValue)))
    , refPosSpin_(named("refPosSpin", makeSpin({.max = kChartDivisions, .keyboardTracking = false})))
{
    setObjectName("scaleGroup");
    QPushButton* autoOnceButton = button("autoOnceButton", "Auto once", [this] { edit(&TraceScale::autoScale, true); });
    QPushButton* defaultButton = button("defaultScaleButton", "Default", [this] {
        // The default depends on the trace's format and replaces the whole scale at once, unlike
        // edit.
        traces_.setScale(traces_.activeTrace(), defaultTraceScale(traces_.active().fmt));
    });

    form().layout()->setSpacing(3);
    form().add(scaleTitle_);
    form().addRow({autoScaleCheck_, autoOnceButton, defaultButton}, 4);
    FormGrid grid = form().addGrid();
    grid.add(perDivLabel_, perDivSpin_);
    grid.add(refValueLabel_, refValueSpin_);
    grid.add("Ref position (div)", refPosSpin_);

    connect(autoScaleCheck_, &QCheckBox::toggled, this, [this](bool on) { edit(&TraceScale::autoScale, on); });
    connect(perDivSpin_, &QDoubleSpinBox::valueChanged, this, [this](double x) { edit(&TraceScale::perDiv, x); });
    connect(refValueSpin_, &QDoubleSpinBox::valueChanged, this, [this](double x) { edit(&TraceScale::ref, x); });
    connect(refPosSpin_, &QDoubleSpinBox::valueChanged, this, [this](double x) { edit(&TraceScale::refPos, x); });

    // Both signals are needed: one reports edited fields, the other a switch to another trace,
    // which edits none.
    connect(&traces, &TraceList::changed, this, &ScaleSection::syncScaleControls);
    connect(&traces, &TraceList::activeTraceChanged, this, &ScaleSection::syncScaleControls);
    // Fills the controls at the start, before either signal has come.
    syncScaleControls();
}

void ScaleSection::syncScaleControls()
{
    const Trace& trace = traces_.active();
    setQuietly(autoScaleCheck_, trace.autoScale);
    setQuietly(perDivSpin_, trace.perDiv);
    setQuietly(refValueSpin_, trace.ref);
    setQuietly(refPosSpin_, trace.refPos);

    const TraceFormatInfo& format = traceFormatInfo(trace.fmt);
    // The blank belongs to the unit, so a format without one gives "Scale/div" with nothing
    // trailing.
    const QString unit = format.unit.isEmpty() ? QString() : " " + format.unit;
    // Indices start at 0 and titles at 1: index 2 reads TR3.
    setTranslatedText(scaleTitle_, "Scale — TR{0}", {QString::number(traces_.activeTrace() + 1)});
    setTranslatedText(perDivLabel_, "Scale/div{0}", {unit});
    setTranslatedText(refValueLabel_, "Ref value{0}", {unit});
    setHidden(format.complexPlane);
}
