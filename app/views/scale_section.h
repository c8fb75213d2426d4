#pragma once

#include "app/ui/panel_section.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class TraceList;
struct TraceScale;

/// The vertical scale of the active trace. Hidden for the formats of the Smith chart, which have none.
class ScaleSection : public PanelSection
{
    Q_OBJECT

public:
    ScaleSection(TraceList& traces, QWidget* parent);

private:
    template <typename Value>
    void edit(Value TraceScale::*field, Value value);
    void syncScaleControls();

    TraceList& traces_;
    QLabel* scaleTitle_;
    QCheckBox* autoScaleCheck_;
    QLabel* perDivLabel_;
    QDoubleSpinBox* perDivSpin_;
    QLabel* refValueLabel_;
    QDoubleSpinBox* refValueSpin_;
    QDoubleSpinBox* refPosSpin_;
};
