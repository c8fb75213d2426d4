/*
 * Builds the row of controls for one trace and keeps it in step with the trace list. User choices
 * go straight to a setter of TraceList by index; the list checks them, and its signals bring
 * syncTraceRow, which works out the choices again and selects the stored values. So a parameter
 * that rules out the current format shows the corrected format right after the choice.
 */
#include "app/views/trace_row.h"

#include "app/ui/controls.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/color_button.h"
#include "app/views/trace_list.h"

#include <QHBoxLayout>

namespace {

constexpr int kTraceButtonWidthPx = 46;
constexpr int kColorButtonWidthPx = 26;

QList<ComboItem> parameterItems(bool twoPort)
{
    QList<ComboItem> items;
    for (const SParam param : {SParam::S11, SParam::S21, SParam::S12, SParam::S22}) {
        // S11 and S21 are the lower two, and all that a device measuring in one direction offers.
        if (twoPort || param <= SParam::S21)
            items.append({sParamName(param), param});
    }
    return items;
}

QList<ComboItem> formatItems(SParam param)
{
    QList<ComboItem> items;
    for (const TraceFormatInfo& format : traceFormats()) {
        if (formatAllowed(param, format.id))
            items.append({format.name, format.id});
    }
    return items;
}

/// The charts of the layout, and the one beyond them on which the trace may be waiting.
QList<ComboItem> chartItems(int chartCount, int ownChart)
{
    QList<ComboItem> items{{"Off", -1}};
    for (int slot = 0; slot < kChartSlotCount; ++slot) {
        // With two charts and a trace on slot 5 the list reads Off, C1, C2, C6; without C6 the
        // combo would have no item for the stored value.
        if (slot < chartCount || slot == ownChart)
            items.append({QString("C%1").arg(slot + 1), slot});
    }
    return items;
}

} // namespace

TraceRow::TraceRow(TraceList& traces, int index, QWidget* parent)
    : QWidget(parent)
    , traces_(traces)
    , index_(index)
    , button_(named("traceButton", makeToggleButton(QString("TR%1").arg(index + 1))))
    , paramCombo_(named("traceParamCombo", makeCombo()))
    , formatCombo_(named("traceFormatCombo", makeCombo()))
    , chartCombo_(named("traceChartCombo", makeCombo()))
    , colorButton_(named("traceColorButton", new ColorButton(kColorButtonWidthPx)))
{
    setObjectName(QString("traceRow%1").arg(index + 1));
    button_->setFixedWidth(kTraceButtonWidthPx);
    setTranslatedToolTip(colorButton_, "Trace colour");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(button_);
    row->addWidget(paramCombo_);
    row->addWidget(formatCombo_, 1);
    row->addWidget(chartCombo_);
    row->addWidget(colorButton_);

    connect(button_, &QPushButton::clicked, this, [this] {
        traces_.setActiveTrace(index_);
        // A click on a checked toggle button unchecks it, and choosing the trace that is already
        // active emits nothing that would check it again.
        button_->setChecked(true);
    });
    connect(paramCombo_, &QComboBox::currentIndexChanged, this,
            [this] { traces_.setParameter(index_, comboValue<SParam>(paramCombo_)); });
    connect(formatCombo_, &QComboBox::currentIndexChanged, this,
            [this] { traces_.setFormat(index_, comboValue<TraceFormat>(formatCombo_)); });
    connect(chartCombo_, &QComboBox::currentIndexChanged, this,
            [this] { traces_.setChart(index_, comboValue(chartCombo_)); });
    connect(colorButton_, &ColorButton::colorChosen, this,
            [this](const QColor& color) { traces_.setColor(index_, color); });

    // The signals share one signature, which lets their pointers stand in one list.
    for (const auto signal : {&TraceList::changed, &TraceList::activeTraceChanged, &TraceList::choicesChanged})
        connect(&traces, signal, this, &TraceRow::syncTraceRow);
    syncTraceRow();
}

void TraceRow::syncTraceRow()
{
    const Trace& trace = traces_.traces().at(index_);
    button_->setChecked(index_ == traces_.activeTrace());
    syncComboItems(paramCombo_, parameterItems(traces_.twoPort()), trace.ch);
    // The items depend on the parameter, so they are built from the same trace as the selection.
    syncComboItems(formatCombo_, formatItems(trace.ch), trace.fmt);
    syncComboItems(chartCombo_, chartItems(traces_.chartCount(), trace.chart), trace.chart);
    colorButton_->setColor(trace.color);
}
