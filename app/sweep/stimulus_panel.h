#pragma once

#include "app/ui/panel_window.h"

class Stimulus;
class SweepControl;

/// The Stimulus panel: range, points and mode, the sweep buttons and the band presets.
class StimulusPanel : public PanelWindow
{
    Q_OBJECT

public:
    StimulusPanel(Stimulus& stimulus, SweepControl& sweeps, QWidget* window);
};
