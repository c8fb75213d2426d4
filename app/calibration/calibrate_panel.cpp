/*
 * Builds the Calibrate panel and keeps its controls in step with the device and the calibration.
 * Clicks go straight to `CalibrationState` or `ElectronicCalibration`, and the result comes back
 * through the `changed` signal, on which `showSwitches` writes the state into the boxes.
 * `followDevice` handles what depends on the hardware and ends in `showSwitches`, so both paths
 * finish with the same picture. The panel keeps one fact of its own, whether electronic
 * calibration is possible.
 */
#include "app/calibration/calibrate_panel.h"

#include "app/calibration/calibration_state.h"
#include "app/calibration/electronic_calibration.h"
#include "app/calibration/kit_section.h"
#include "app/calibration/port_extension_section.h"
#include "app/calibration/slots_section.h"
#include "app/calibration/standards_section.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/named.h"
#include "app/ui/status_line.h"
#include "app/ui/translate.h"
#include "core/base/units.h"
#include "core/device/device_service.h"

#include <QCheckBox>
#include <QPushButton>

CalibratePanel::CalibratePanel(DeviceService& service, Stimulus& stimulus, SweepControl& sweeps,
                               CalibrationState& calibration, ElectronicCalibration& ecal, StatusLine& status,
                               QWidget* window)
    : PanelWindow("Calibrate", window)
    , service_(service)
    , stimulus_(stimulus)
    , sweeps_(sweeps)
    , calibration_(calibration)
    , ecal_(ecal)
    , status_(status)
{
    // The sections and switches have to exist before `followDevice` runs at the end, because it
    // uses `standards_`, `extension_`, `enhancedCheck_` and `ecalButton_` without a null check.
    standards_ = form().add(new StandardsSection(calibration));
    addSwitches();
    form().add(new KitSection(calibration, status));
    extension_ = form().add(new PortExtensionSection(calibration));
    slots_ = form().add(new SlotsSection(calibration, status));
    form().addStretch();

    connect(&calibration, &CalibrationState::changed, this, &CalibratePanel::showSwitches);
    followDevice();
}

void CalibratePanel::loadCalSlotStore()
{
    slots_->loadCalSlotStore();
}

void CalibratePanel::followDevice()
{
    const bool twoPort = calibration_.twoPortDevice();
    standards_->setTwoPort(twoPort);
    extension_->setTwoPort(twoPort);
    enhancedCheck_->setVisible(!twoPort);

    // The module is asked for only when the device is ready. The answer is kept because
    // `showSwitches` also runs on every change of the calibration, where it combines the answer
    // with `capturePending`.
    ecalPossible_ = sweeps_.deviceReady() && ecal_.modulePresent();
    setTranslatedToolTip(ecalButton_, ecalPossible_ ? "" : "Plug in a SabrelCAL module to use electronic calibration.");
    showSwitches();
}

/// Nothing announces a module that is plugged in while an analyser is connected.
void CalibratePanel::enterEvent(QEnterEvent* event)
{
    followDevice();
    PanelWindow::enterEvent(event);
}

void CalibratePanel::addSwitches()
{
    // The object is connected to the state and not to the panel, so a new switch needs a matching
    // line in `showSwitches` to display what became of the click.
    const auto addSwitch = [this](const char* name, QCheckBox* box, void (CalibrationState::*toggle)(bool)) {
        box->setObjectName(name);
        connect(box, &QCheckBox::toggled, &calibration_, toggle);
        return form().add(box);
    };
    applyCalCheck_ = addSwitch("applyCalCheck", makeCheckBox("Apply calibration"), &CalibrationState::toggleApply);
    deviceCalCheck_ = addSwitch(
        "deviceCalCheck",
        makeCheckBox(
            "Use device's own calibration",
            "Read the data calibrated by the device's own firmware (MorvaVNA DATA_MODE 3, KestelVNA masked scan)"),
        &CalibrationState::toggleDeviceCalibration);

    QPushButton* rangeButton =
        named("calRangeButton",
              form().add(makeButton("Cal range → sweep", "Set the sweep to the range the calibration covers")));
    connect(rangeButton, &QPushButton::clicked, this, &CalibratePanel::sweepCalRange);

    enhancedCheck_ =
        addSwitch("enhancedCheck", makeCheckBox("Enhanced response (S21)"), &CalibrationState::toggleEnhanced);

    ecalButton_ = named("ecalButton", form().add(makeButton("Electronic calibration...")));
    connect(ecalButton_, &QPushButton::clicked, &ecal_, &ElectronicCalibration::openEcal);
}

void CalibratePanel::showSwitches()
{
    // The boxes show the state, not the last click. When `toggleDeviceCalibration` refuses, it
    // still publishes, and this puts the tick back to off.
    const CalibrationSwitches switches = calibration_.summary().switches;
    setQuietly(applyCalCheck_, switches.apply);
    setQuietly(deviceCalCheck_, switches.device);
    setQuietly(enhancedCheck_, switches.enhanced);

    // `CalibrationState::publish` ignores the apply switch while the device calibrates itself, so
    // the box is disabled but keeps its tick for later.
    applyCalCheck_->setEnabled(!switches.device);
    setTranslatedToolTip(applyCalCheck_,
                         switches.device
                             ? "The device's own calibration is in use, so the app's calibration is not applied."
                             : "Show calibrated traces; turn off to see the raw measurement");
    // The switch outlasts a lost connection, and must not be out of reach while it is on.
    deviceCalCheck_->setVisible(switches.device || (service_.isConnected() && service_.deviceCalibrationAvailable()));
    ecalButton_->setEnabled(ecalPossible_ && !calibration_.capturePending());
}

void CalibratePanel::sweepCalRange()
{
    // During a one-port staging cycle this is the grid of the draft, not of the calibration in
    // force. One point spans no range, so at least two are needed; a grid from 50e6 to 900e6 Hz
    // sets 50 to 900 MHz.
    const QList<double> freqs = calibration_.summary().slot.freqs;
    if (freqs.size() < 2) {
        status_.show("No calibration range yet");
        return;
    }
    stimulus_.setStimulusRange(freqs.first() / kHzPerMHz, freqs.last() / kHzPerMHz);
    sweeps_.sweepAfresh();
}
