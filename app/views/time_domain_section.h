/*
 * Declares a panel section whose controls mirror the options it is given: one method writes them
 * out, the other reads them in.
 */
#pragma once

#include "app/ui/panel_section.h"

class DisplayOptions;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

/// The controls of the time-domain view.
class TimeDomainSection : public PanelSection
{
    Q_OBJECT

public:
    explicit TimeDomainSection(DisplayOptions& options, QWidget* parent = nullptr);

private:
    void applyTimeDomainSettings();
    void syncControls();

    // Held by reference, so it must outlive the section.
    DisplayOptions& options_;
    QCheckBox* timeDomainCheck_;
    QComboBox* tdModeCombo_;
    QComboBox* tdWindowCombo_;
    QDoubleSpinBox* tdVelocitySpin_;
    QDoubleSpinBox* tdMaxDistanceSpin_;
    QComboBox* tdXAxisCombo_;
    QComboBox* tdYAxisCombo_;
};
