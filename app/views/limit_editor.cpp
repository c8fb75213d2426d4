/*
 * Edits one side of the limits as a list of rows, one for each point. Edits go straight to
 * `Limits` by index, and linesReplaced brings back a complete new set of rows, so an index
 * captured in a row holds only until the next rebuild. Frequencies are kept in kHz and shown in
 * MHz.
 */
#include "app/views/limit_editor.h"

#include "app/sweep/stimulus.h"
#include "app/ui/named.h"
#include "core/base/units.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// Enter makes a box report even a value that nobody has changed, which would round the point to what is shown.
template <typename Apply>
void onEdited(QDoubleSpinBox* spin, QObject* receiver, Apply apply)
{
    // Starts from the value as the box rounds it. A point at 14.1234567 MHz shows as 14.12346;
    // Enter reports 14.12346 again, which equals `shown`, and the point keeps its digits.
    QObject::connect(spin, &QDoubleSpinBox::valueChanged, receiver,
                     [apply, shown = spin->value()](double value) mutable {
                         if (std::exchange(shown, value) != value)
                             apply(value);
                     });
}

} // namespace

LimitEditor::LimitEditor(Limits& limits, LimitSide side, const Stimulus& stimulus, QWidget* parent)
    : PanelSection(parent)
    , limits_(limits)
    , side_(side)
{
    const bool upper = side == LimitSide::Upper;
    setObjectName(upper ? "upperLimit" : "lowerLimit");
    QToolButton* addButton = makePanelTool("+ Add point");
    form().addRow({{makeLabel(upper ? "Upper limit" : "Lower limit", LabelStyle::Strong), 1}, addButton});
    rows_ = form().addGroup().layout();

    // A new point starts in the middle of the sweep: 10 to 20 MHz gives 15 MHz, passed on as 15000
    // kHz.
    connect(addButton, &QToolButton::clicked, this,
            [this, &stimulus] { limits_.addPoint(side_, (stimulus.startMHz() + stimulus.stopMHz()) / 2 * kHzPerMHz); });
    connect(&limits, &Limits::linesReplaced, this, &LimitEditor::rebuildRows);
    rebuildRows();
}

void LimitEditor::rebuildRows()
{
    // A box that is being typed in reports its text when it goes, by then for an index that means another point.
    for (QDoubleSpinBox* spin : findChildren<QDoubleSpinBox*>())
        spin->disconnect(this);
    clearLayout(rows_);

    const qsizetype count = limits_.line(side_).size();
    for (int i = 0; i < count; ++i)
        rows_->addWidget(makePointRow(i));
    if (count == 0)
        rows_->addWidget(makeLabel("No points: this limit is ignored.", LabelStyle::DimNote));
}

QWidget* LimitEditor::makePointRow(int index)
{
    const LimitPoint point = limits_.line(side_).at(index);
    // The minimum is the smallest step that five decimals can show, which keeps the frequency
    // above zero.
    QDoubleSpinBox* freqSpin =
        makeSpin({.min = 0.00001, .max = 7000, .decimals = 5, .value = point.freq / kHzPerMHz, .minWidth = 92});
    freqSpin->setSuffix(" MHz");
    QDoubleSpinBox* valueSpin =
        makeSpin({.min = -1e9, .max = 1e9, .decimals = 4, .value = point.value, .minWidth = 92});
    QToolButton* removeButton = makePanelTool("✕", "Remove this point");

    // The other half of the point comes from `Limits`, not from the neighbouring box, whose value
    // is rounded. For an index that is gone, value() yields a default point instead of failing.
    onEdited(freqSpin, this, [this, index](double mhz) {
        limits_.setPoint(side_, index, {mhz * kHzPerMHz, limits_.line(side_).value(index).value});
    });
    onEdited(valueSpin, this, [this, index](double value) {
        limits_.setPoint(side_, index, {limits_.line(side_).value(index).freq, value});
    });
    connect(removeButton, &QToolButton::clicked, this, [this, index] { limits_.removePoint(side_, index); });
    return makeRow({{named("limitFreqSpin", freqSpin), 1}, {named("limitValueSpin", valueSpin), 1}, removeButton}, 3);
}
