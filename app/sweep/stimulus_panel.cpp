/*
 * Shows the stimulus and passes the user's entries on to it. An entry calls a setter of Stimulus,
 * which fits it and emits changed() if something differs; showStimulus() then writes the whole
 * state back into the controls. The frequency and points boxes are filled with their signals
 * blocked, because a value shown would otherwise return as an entry. The panel keeps no copy of
 * the values, so its controls follow changes from elsewhere too.
 */
#include "app/sweep/stimulus_panel.h"

#include "app/sweep/band_presets.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "core/base/formatting.h"
#include "core/base/units.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace {

constexpr std::array kPointPresets{11, 51, 101, 201, 401, 801, 1001, 1601, 2001, 4001, 10001, 20001, 65535};
// Not a possible count, so the combo's handler can tell it from a preset.
constexpr int kCustomPoints = -1;
constexpr int kBandColumns = 3;

void showFrequency(QDoubleSpinBox* spin, double mhz, FrequencyRange bounds)
{
    // Setting the range can clamp the old value, and setting the value can change it; either would
    // emit valueChanged() and run an edit.
    const QSignalBlocker blocker(spin);
    // Comes before the value, which would otherwise be clamped to the old range.
    spin->setRange(bounds.start, bounds.stop);
    spin->setValue(mhz);
}

} // namespace

StimulusPanel::StimulusPanel(Stimulus& stimulus, SweepControl& sweeps, QWidget* window)
    : PanelWindow("Stimulus", window)
    , stimulus_(stimulus)
{
    addFrequencySection();
    addSweepSection();
    addSweepButtons(sweeps);
    addBandPresets();
    form().addStretch();

    connect(&stimulus, &Stimulus::changed, this, &StimulusPanel::showStimulus);
    // The sections must exist by now, since this touches their widgets. The first call fills them
    // without waiting for a change.
    showStimulus();
}

void StimulusPanel::addFrequencySection()
{
    form().addLabel("Frequency", LabelStyle::SubHeader);
    FormGrid grid = form().addGrid();
    startSpin_ = grid.add("Start (MHz)", makeFrequencySpin("startSpin", &Stimulus::editStart));
    stopSpin_ = grid.add("Stop (MHz)", makeFrequencySpin("stopSpin", &Stimulus::editStop));
    centerSpin_ = grid.add("Center (MHz)", makeFrequencySpin("centerSpin", &Stimulus::editCenter));
    spanSpin_ = grid.add("Span (MHz)", makeFrequencySpin("spanSpin", &Stimulus::editSpan));
    stimulusHint_ = form().addLabel({}, LabelStyle::Hint);
    // On 100 to 200 MHz these four give 50 to 250, 125 to 175, 75 to 175 and 125 to 225. In zero
    // span the span is 0, so they change nothing.
    form().addRow({makeRangeButton("Span ×2", zoomedRange, 2), makeRangeButton("Span /2", zoomedRange, 0.5),
                   makeRangeButton("◀", shiftedRange, -0.25), makeRangeButton("▶", shiftedRange, 0.25)});
}

void StimulusPanel::addSweepSection()
{
    form().addLabel("Sweep", LabelStyle::SubHeader);
    FormGrid grid = form().addGrid();

    pointsCombo_ = grid.add("Points", named("pointsCombo", makeCombo()));
    connect(pointsCombo_, &QComboBox::currentIndexChanged, this, [this] {
        // Choosing "Custom…" gives a negative value and leaves the count as it is.
        if (const int points = comboValue(pointsCombo_); points > 0)
            stimulus_.setPoints(points);
    });

    pointsSpin_ = grid.add("Custom points", named("pointsSpin", makeIntSpin(kMinSweepPoints, kMinSweepPoints, 0)));
    // Otherwise typing 201 would set 2 and 20 points on the way.
    pointsSpin_->setKeyboardTracking(false);
    connect(pointsSpin_, &QSpinBox::valueChanged, &stimulus_, &Stimulus::setPoints);

    sweepModeCombo_ = grid.add("Mode", named("sweepModeCombo", makeCombo({{"Linear", SweepMode::Linear},
                                                                          {"Logarithmic", SweepMode::Logarithmic},
                                                                          {"CW (zero span)", SweepMode::ZeroSpan}})));
    connect(sweepModeCombo_, &QComboBox::currentIndexChanged, this,
            [this] { stimulus_.setMode(comboValue<SweepMode>(sweepModeCombo_)); });

    averagingCombo_ = grid.add("Sweep averaging", named("averagingCombo", makeCombo()));
    for (const int averages : Stimulus::kAveragingChoices)
        addTranslatedItem(averagingCombo_, averages == 1 ? "Off" : QString::number(averages), averages);
    connect(averagingCombo_, &QComboBox::currentIndexChanged, this,
            [this] { stimulus_.setAverages(comboValue(averagingCombo_)); });

    cwLabel_ = named("cwLabel", makeLabel("CW frequency"));
    cwSpin_ = grid.add(cwLabel_, makeFrequencySpin("cwSpin", &Stimulus::editCw));

    logSweepNote_ =
        form().addLabel("The device sweeps linearly; log sweeps are made from short linear segments and take longer.",
                        LabelStyle::Note);
    logSweepNote_->setObjectName("logSweepNote");
}

void StimulusPanel::addSweepButtons(SweepControl& sweeps)
{
    QPushButton* sweepButton = named("sweepButton", makeButton("Sweep"));
    QPushButton* continuousButton = named("continuousButton", makeToggleButton("Continuous"));
    form().addRow({sweepButton, continuousButton});

    // Done before toggled() is connected, so that showing the present state does not run
    // toggleContinuous().
    continuousButton->setChecked(sweeps.continuous());
    connect(sweepButton, &QPushButton::clicked, &sweeps, &SweepControl::runSweep);
    connect(continuousButton, &QPushButton::toggled, &sweeps, &SweepControl::toggleContinuous);
    connect(&sweeps, &SweepControl::continuousChanged, continuousButton,
            [continuousButton](bool on) { setQuietly(continuousButton, on); });
}

void StimulusPanel::addBandPresets()
{
    form().addLabel("Band presets", LabelStyle::SubHeader);
    QGridLayout* grid = form().addGrid(4, 3).layout();
    for (const BandPreset& preset : bandPresets()) {
        QPushButton* button = makeButton(preset.name);
        // The number of buttons so far is the place of this one: the fifth, at 4, goes to row 1,
        // column 1. showBandPresets() relies on the list having the order of bandPresets().
        const auto position = static_cast<int>(bandButtons_.size());
        grid->addWidget(button, position / kBandColumns, position % kBandColumns);
        bandButtons_.append(button);
        connect(button, &QPushButton::clicked, this, [this, preset] {
            // The limits are asked at the click, so a device connected after the panel was built
            // counts.
            const FrequencyRange range = preset.sweepRange(stimulus_.limits());
            stimulus_.setStimulusRange(range.start, range.stop);
        });
    }
}

QDoubleSpinBox* StimulusPanel::makeFrequencySpin(const QString& name, void (Stimulus::*edit)(double))
{
    QDoubleSpinBox* spin = named(name, makeSpin({.decimals = 6, .minWidth = 90, .keyboardTracking = false}));
    // Connected before the refresh below: Qt calls slots in the order of connection, so
    // showFrequencies() finds the entry already applied.
    connect(spin, &QDoubleSpinBox::valueChanged, &stimulus_, edit);
    // An entry that changed nothing must not stay in its box.
    connect(spin, &QDoubleSpinBox::valueChanged, this, &StimulusPanel::showFrequencies);
    return spin;
}

QPushButton* StimulusPanel::makeRangeButton(const QString& english, FrequencyRange (*change)(FrequencyRange, double),
                                            double amount)
{
    QPushButton* button = makeButton(english);
    connect(button, &QPushButton::clicked, this, [this, change, amount] {
        // The new range may reach past the bounds. setStimulusRange() clamps each end by itself,
        // so a shift at the edge narrows the span: with a bound of 6300, 6200 to 6300 moved up
        // becomes 6225 to 6300.
        const FrequencyRange range = change(stimulus_.range(), amount);
        stimulus_.setStimulusRange(range.start, range.stop);
    });
    return button;
}

void StimulusPanel::showStimulus()
{
    showFrequencies();
    {
        const QSignalBlocker blocker(pointsSpin_);
        // The present count can exceed a new device's maximum until applyStimulusLimits() has run,
        // and a lower maximum would make the box show another number.
        pointsSpin_->setMaximum(std::max(stimulus_.entryMaxPoints(), stimulus_.points()));
        pointsSpin_->setValue(stimulus_.points());
    }
    fillPointsPresets();
    setQuietly(sweepModeCombo_, stimulus_.mode());
    setQuietly(averagingCombo_, stimulus_.averages());
    updateStimulusHint();
    showBandPresets();
}

void StimulusPanel::showFrequencies()
{
    const FrequencyRange range = stimulus_.range();
    // Takes in the present range, so that one outside a new device's limits is shown as it is and
    // not clamped by the boxes.
    const FrequencyRange bounds = unitedRange(stimulus_.entryBounds(), range);
    showFrequency(startSpin_, range.start, bounds);
    showFrequency(stopSpin_, range.stop, bounds);
    showFrequency(centerSpin_, range.center(), bounds);
    // A span is a width, so its box runs from 0 to the width of the bounds and not between their
    // ends.
    showFrequency(spanSpin_, range.span(), {0.0, bounds.span()});
    showFrequency(cwSpin_, stimulus_.cwMHz(), bounds);
}

void StimulusPanel::fillPointsPresets()
{
    QList<ComboItem> items;
    for (const int points : kPointPresets) {
        if (points <= stimulus_.maxPoints())
            items.append({QString::number(points), points});
    }
    items.append({"Custom…", kCustomPoints});
    if (!syncComboItems(pointsCombo_, items, stimulus_.points()))
        setQuietly(pointsCombo_, kCustomPoints);
}

void StimulusPanel::updateStimulusHint()
{
    const FrequencyRange range = stimulus_.range();
    if (range.collapsed()) {
        setTranslatedText(stimulusHint_, "Zero span (CW): all points are measured at the same frequency.");
    } else {
        const StimulusLimits limits = stimulus_.limits();
        // The points include both ends, so 101 points over 100 MHz are 1 MHz apart. The count is
        // kept at two or more, so the divisor is not 0.
        const double stepHz = range.span() * kHzPerMHz / (stimulus_.points() - 1);
        setTranslatedText(stimulusHint_, "Type MHz values (e.g. 435). Step {0}. Range {1} – {2}.",
                          {formatFrequency(stepHz), formatFrequency(limits.minHz), formatFrequency(limits.maxHz)});
    }
    cwLabel_->setVisible(stimulus_.mode() == SweepMode::ZeroSpan);
    cwSpin_->setVisible(stimulus_.mode() == SweepMode::ZeroSpan);
    logSweepNote_->setVisible(stimulus_.mode() == SweepMode::Logarithmic);
}

void StimulusPanel::showBandPresets()
{
    const StimulusLimits limits = stimulus_.limits();
    for (qsizetype i = 0; const BandPreset& preset : bandPresets()) {
        // Pairs each preset with its button by position. Buttons are hidden and not removed, so
        // the positions hold and a device with a wider reach can bring them back.
        QPushButton* button = bandButtons_.at(i++);
        button->setVisible(preset.offered(limits));
        setLiteralToolTip(button, QString("%1 – %2").arg(formatFrequency(preset.startHz),
                                                         formatFrequency(preset.reachableStopHz(limits))));
    }
}
