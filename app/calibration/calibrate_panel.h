#pragma once

#include "app/ui/panel_window.h"

class CalibrationState;
class DeviceService;
class ElectronicCalibration;
class StatusLine;
class Stimulus;
class SweepControl;

/// The Calibrate panel: standards, switches, kit, port extension and named slots, each a section of its own.
class CalibratePanel : public PanelWindow
{
    Q_OBJECT

public:
    CalibratePanel(DeviceService& service, Stimulus& stimulus, SweepControl& sweeps, CalibrationState& calibration,
                   ElectronicCalibration& ecal, StatusLine& status, QWidget* window);

    /// Reads the named slots; once, at start.
    void loadCalSlotStore();

    /// Shows the controls that the connected device has a use for.
    void followDevice();
};
