/*
 * Edits the time-domain settings held by DisplayOptions. A change in a control makes
 * applyTimeDomainSettings read all of them and store one complete set of parameters. The changed
 * signal of the options leads back to syncControls, which writes the stored set into the controls,
 * so edits made elsewhere show here as well. Choosing the impedance axis also forces the mode.
 */
#include "app/views/time_domain_section.h"

#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/display_options.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

TimeDomainSection::TimeDomainSection(DisplayOptions& options, QWidget* parent)
    : PanelSection(parent)
    , options_(options)
    , timeDomainCheck_(named("timeDomainCheck", makeCheckBox("Transform rectangular traces to time domain")))
    , tdModeCombo_(named("tdModeCombo", makeCombo({{"Low-pass impulse", TimeDomainMode::LowPassImpulse},
                                                   {"Low-pass step", TimeDomainMode::LowPassStep},
                                                   {"Band-pass", TimeDomainMode::BandPass}})))
    , tdWindowCombo_(named("tdWindowCombo", makeCombo({{"Minimum (rect)", TimeDomainWindow::Minimum},
                                                       {"Normal (Kaiser 6)", TimeDomainWindow::Normal},
                                                       {"Maximum (Kaiser 13)", TimeDomainWindow::Maximum}})))
    , tdVelocitySpin_(named("tdVelocitySpin", makeSpin({.min = 0.1, .max = 1, .step = 0.01})))
    , tdMaxDistanceSpin_(named("tdMaxDistanceSpin", makeSpin({.max = 1e6, .decimals = 1})))
    , tdXAxisCombo_(
          named("tdXAxisCombo", makeCombo({{"Time", TimeDomainXAxis::Time}, {"Distance", TimeDomainXAxis::Distance}})))
    , tdYAxisCombo_(named("tdYAxisCombo", makeCombo({{"Linear ρ", TimeDomainYAxis::Linear},
                                                     {"dB", TimeDomainYAxis::Db},
                                                     {"Impedance (step)", TimeDomainYAxis::Impedance}})))
{
    setTranslatedToolTip(tdMaxDistanceSpin_, "0 = all");

    form().addLabel("Time domain (TDR/DTF)", LabelStyle::SubHeader);
    form().add(timeDomainCheck_);
    FormGrid grid = form().addGrid();
    grid.add("Mode", tdModeCombo_);
    grid.add("Window", tdWindowCombo_);
    grid.add("Velocity factor", tdVelocitySpin_);
    grid.add("Max distance (m, 0 = all)", tdMaxDistanceSpin_);
    grid.add("X axis", tdXAxisCombo_);
    grid.add("Y axis", tdYAxisCombo_);
    form().addLabel(
        "Low-pass modes need a sweep that starts near 0 Hz with evenly spaced points (e.g. 50 kHz – 1 GHz); "
        "the data is resampled onto a harmonic grid.",
        LabelStyle::Note);

    // The slot ignores the signal's own argument and reads the controls afresh, so it can serve a
    // check box, combos and spin boxes alike.
    connect(timeDomainCheck_, &QCheckBox::toggled, this, &TimeDomainSection::applyTimeDomainSettings);
    // The Y axis combo is left out, as it has a handler of its own below.
    for (QComboBox* combo : {tdModeCombo_, tdWindowCombo_, tdXAxisCombo_})
        connect(combo, &QComboBox::currentIndexChanged, this, &TimeDomainSection::applyTimeDomainSettings);
    for (QDoubleSpinBox* spin : {tdVelocitySpin_, tdMaxDistanceSpin_})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &TimeDomainSection::applyTimeDomainSettings);
    connect(tdYAxisCombo_, &QComboBox::currentIndexChanged, this, [this] {
        // Only the step response can be read as an impedance.
        if (comboValue<TimeDomainYAxis>(tdYAxisCombo_) == TimeDomainYAxis::Impedance)
            setQuietly(tdModeCombo_, TimeDomainMode::LowPassStep);
        // The mode is already switched here, so axis and mode are stored in one call: from
        // Band-pass and dB, choosing Impedance stores Low-pass step and Impedance together.
        applyTimeDomainSettings();
    });

    connect(&options, &DisplayOptions::changed, this, &TimeDomainSection::syncControls);
    // No signal has come yet, so the first fill is done by hand.
    syncControls();
}

void TimeDomainSection::applyTimeDomainSettings()
{
    // Each field is taken from a control, not from the stored parameters, so a control that is out
    // of step would overwrite a setting the user did not touch. A new field of TimeDomainParams
    // needs its own line here and in syncControls, or an edit puts it back to its default.
    options_.setTimeDomain({.enabled = timeDomainCheck_->isChecked(),
                            .mode = comboValue<TimeDomainMode>(tdModeCombo_),
                            .window = comboValue<TimeDomainWindow>(tdWindowCombo_),
                            .xAxis = comboValue<TimeDomainXAxis>(tdXAxisCombo_),
                            .yAxis = comboValue<TimeDomainYAxis>(tdYAxisCombo_),
                            .maxDistance = tdMaxDistanceSpin_->value(),
                            .velocityFactor = tdVelocitySpin_->value()});
}

void TimeDomainSection::syncControls()
{
    const TimeDomainParams& params = options_.timeDomain();
    // The writes must be quiet: a signal after the first would run applyTimeDomainSettings while
    // the other controls still hold old values, and store that mix.
    setQuietly(timeDomainCheck_, params.enabled);
    setQuietly(tdModeCombo_, params.mode);
    setQuietly(tdWindowCombo_, params.window);
    setQuietly(tdXAxisCombo_, params.xAxis);
    setQuietly(tdYAxisCombo_, params.yAxis);
    setQuietly(tdVelocitySpin_, params.velocityFactor);
    setQuietly(tdMaxDistanceSpin_, params.maxDistance);
}
