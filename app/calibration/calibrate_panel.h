#pragma once

#include "app/ui/panel_window.h"

class CalibrationState;
class DeviceService;
class ElectronicCalibration;
class PortExtensionSection;
class SlotsSection;
class StandardsSection;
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

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    void addSwitches();
    void showSwitches();
    void sweepCalRange();

    const DeviceService& service_;
    Stimulus& stimulus_;
    SweepControl& sweeps_;
    CalibrationState& calibration_;
    ElectronicCalibration& ecal_;
    StatusLine& status_;
    bool ecalPossible_ = false;

    StandardsSection* standards_ = nullptr;
    QCheckBox* applyCalCheck_ = nullptr;
    QCheckBox* deviceCalCheck_ = nullptr;
    QCheckBox* enhancedCheck_ = nullptr;
    QPushButton* ecalButton_ = nullptr;
    PortExtensionSection* extension_ = nullptr;
    SlotsSection* slots_ = nullptr;
};
