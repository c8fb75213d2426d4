#pragma once

#include "app/calibration/standard_index.h"
#include "app/ui/panel_section.h"
#include "core/calibration/port_extension.h"

class CalibrationState;

/// The delays and losses of the port extension, each port's delay also as a length of cable.
class PortExtensionSection : public PanelSection
{
public:
    explicit PortExtensionSection(CalibrationState& calibration);

    void setTwoPort(bool twoPort);

private:
    using Field = double PortExtension::*;
    struct Port;

    struct FieldBox
    {
        Field field;
        QDoubleSpinBox* spin;
    };

    void addPort(PanelForm portForm, const Port& port);
    void addBothPorts();
    QDoubleSpinBox* addField(FormGrid grid, const QString& english, const QString& name, const SpinSpec& spec,
                             Field field);

    void edit(Field field, double value);
    void showExtension();
    void syncPortExtensionWidgets();
    void showLengths();
    double metresPerSecond() const;

    CalibrationState& calibration_;
    PortExtension shown_; ///< the boxes are written only for another extension, never under the user's fingers
    QList<FieldBox> fieldBoxes_;
    QList<FieldBox> lengthBoxes_; ///< each with the delay that it stands for
    QWidget* port2ExtensionGroup_ = nullptr;
    QDoubleSpinBox* velocityFactorSpin_ = nullptr;
};
