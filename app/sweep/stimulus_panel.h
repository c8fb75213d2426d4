/*
 * Declares the widget through which the user edits a Stimulus, held by reference and therefore
 * bound to outlive the panel. The widget pointers start out null, so whatever refreshes a widget
 * has to run after the section that creates it.
 */
#pragma once

#include "app/sweep/frequency_range.h"
#include "app/ui/panel_window.h"

#include <QList>

class QLabel;
class QPushButton;
class Stimulus;
class SweepControl;

/// The Stimulus panel: range, points and mode, the sweep buttons and the band presets.
class StimulusPanel : public PanelWindow
{
    Q_OBJECT

public:
    StimulusPanel(Stimulus& stimulus, SweepControl& sweeps, QWidget* window);

private:
    void addFrequencySection();
    void addSweepSection();
    // The class keeps no member for the SweepControl, so connections that need it have to be made
    // where it is passed in.
    void addSweepButtons(SweepControl& sweeps);
    void addBandPresets();
    QDoubleSpinBox* makeFrequencySpin(const QString& name, void (Stimulus::*edit)(double));
    // `change` is a plain function pointer, so a lambda passed here cannot capture anything; what
    // varies between buttons goes through `amount`.
    QPushButton* makeRangeButton(const QString& english, FrequencyRange (*change)(FrequencyRange, double),
                                 double amount);

    void showStimulus();
    void showFrequencies();
    void fillPointsPresets();
    void updateStimulusHint();
    void showBandPresets();

    Stimulus& stimulus_;
    QDoubleSpinBox* startSpin_ = nullptr;
    QDoubleSpinBox* stopSpin_ = nullptr;
    QDoubleSpinBox* centerSpin_ = nullptr;
    QDoubleSpinBox* spanSpin_ = nullptr;
    QLabel* stimulusHint_ = nullptr;
    QComboBox* pointsCombo_ = nullptr;
    QSpinBox* pointsSpin_ = nullptr;
    QComboBox* sweepModeCombo_ = nullptr;
    QComboBox* averagingCombo_ = nullptr;
    QLabel* cwLabel_ = nullptr;
    QDoubleSpinBox* cwSpin_ = nullptr;
    QLabel* logSweepNote_ = nullptr;
    QList<QPushButton*> bandButtons_; ///< In the order of `bandPresets`.
};
