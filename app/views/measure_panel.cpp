/*
 * Builds the controls for choosing an analysis and setting up the limit test, and ties them to
 * Analysis and Limits. The panel stores no members: each group keeps its widgets and its model in
 * the closures of its connections. Both groups follow one pattern, in which a local sync function
 * copies the model into the widgets, runs once, and then runs on each change signal, while user
 * edits go straight to the model. Those closures hold references, so the models must outlive the
 * panel.
 */
#include "app/views/measure_panel.h"

#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/analysis.h"
#include "app/views/limit_editor.h"
#include "app/views/trace_list.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>

namespace {

QComboBox* makeAnalysisCombo()
{
    return makeCombo({{"Off", AnalysisKind::Off},
                      {"SWR band", AnalysisKind::SwrBand},
                      {"Resonances", AnalysisKind::Resonances},
                      {"L/C match", AnalysisKind::LcMatch},
                      {"Filter (S21)", AnalysisKind::Filter},
                      {"Crystal (S21)", AnalysisKind::Crystal},
                      {"Cable (S11)", AnalysisKind::Cable},
                      {"Series LC (S21)", AnalysisKind::SeriesLc},
                      {"Shunt LC (S21)", AnalysisKind::ShuntLc}});
}

} // namespace

MeasurePanel::MeasurePanel(Analysis& analysis, Limits& limits, const TraceList& traces, const Stimulus& stimulus,
                           QWidget* window)
    : PanelWindow("Measure", window)
{
    addAnalysisChoice(analysis);
    form().addLabel("Results are shown under the charts and update with every sweep.", LabelStyle::DimNote);
    form().addLabel("Limit test", LabelStyle::SubHeader);
    addLimitChoice(limits, traces);
    form().add(new LimitEditor(limits, LimitSide::Upper, stimulus));
    form().add(new LimitEditor(limits, LimitSide::Lower, stimulus));
    form().addLabel(
        "Upper: the trace must stay at or below the line. Lower: at or above. One point is a flat line; two "
        "or more give a sloped line. Samples outside the configured range are not tested.",
        LabelStyle::DimNote);
    form().addStretch();
}

// Both choice groups use this grid, so their fields start at the same column as long as the labels
// fit the minimum width. A longer label widens only its own grid.
FormGrid MeasurePanel::addAlignedGrid()
{
    const FormGrid grid = form().addGrid(6, 4);
    grid.layout()->setColumnMinimumWidth(0, 84);
    grid.layout()->setColumnStretch(1, 1);
    return grid;
}

void MeasurePanel::addAnalysisChoice(Analysis& analysis)
{
    FormGrid grid = addAlignedGrid();
    QComboBox* combo = grid.add("Analysis", named("analysisCombo", makeAnalysisCombo()));
    QDoubleSpinBox* vfSpin = grid.add(
        "Velocity factor", named("cableVfSpin", makeSpin({.min = 0.1, .max = 1, .decimals = 3, .step = 0.01})));
    setTranslatedToolTip(vfSpin, "Cable velocity factor (used by the cable analysis)");

    // The widget pointers are captured by value because the local variables are gone when the
    // signal arrives; analysis is captured by reference. The velocity factor can be edited only
    // while the cable analysis is chosen, but its value is shown for the other kinds too.
    const auto sync = [combo, vfSpin, &analysis] {
        setQuietly(combo, analysis.kind());
        setQuietly(vfSpin, analysis.velocityFactor());
        vfSpin->setEnabled(analysis.kind() == AnalysisKind::Cable);
    };
    // The widgets take the model's state before their own signals are connected, so the first fill
    // cannot be written back as an edit.
    sync();
    connect(&analysis, &Analysis::choiceChanged, this, sync);
    connect(combo, &QComboBox::currentIndexChanged, this,
            [combo, &analysis] { analysis.setKind(comboValue<AnalysisKind>(combo)); });
    connect(vfSpin, &QDoubleSpinBox::valueChanged, &analysis, &Analysis::setVelocityFactor);
}

void MeasurePanel::addLimitChoice(Limits& limits, const TraceList& traces)
{
    QCheckBox* check = form().add(named("limitEnableCheck", makeCheckBox("Enable limit test")));
    QComboBox* combo = addAlignedGrid().add("Test trace", named("limitTraceCombo", makeCombo()));

    // The list is built anew on each change because the candidates come from Limits and need not
    // stay the same. The label counts from 1 while the value stays the index: candidate 2 reads
    // TR3 followed by its format name, and choosing it passes 2 to setLimitTrace.
    const auto sync = [check, combo, &limits, &traces] {
        setQuietly(check, limits.limitEnabled());
        QList<ComboItem> items;
        for (const int index : limits.candidates())
            items.append(
                {QString("TR%1 %2").arg(index + 1).arg(traceFormatInfo(traces.traces().at(index).fmt).name), index});
        syncComboItems(combo, items, limits.limitTrace());
    };
    sync();
    connect(&limits, &Limits::changed, this, sync);
    connect(check, &QCheckBox::toggled, &limits, &Limits::setLimitEnabled);
    connect(combo, &QComboBox::currentIndexChanged, this,
            [combo, &limits] { limits.setLimitTrace(comboValue(combo)); });
}
