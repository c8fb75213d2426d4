/*
 * Wraps the modal calibration dialog in what the rest of the program needs: it checks that a
 * device and a module are present, pauses continuous sweeping, takes the grid from the stimulus,
 * and installs the result before sweeping resumes. The analyser is compared before and after the
 * dialog, and a result is applied only if it is still the same one.
 */
#include "app/calibration/electronic_calibration.h"

#include "app/calibration/calibration_state.h"
#include "app/calibration/ecal_dialog.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/status_line.h"
#include "core/base/log.h"
#include "core/device/device_service.h"

#include <tuple>

ElectronicCalibration::ElectronicCalibration(DeviceService& service, const Stimulus& stimulus, SweepControl& sweeps,
                                             CalibrationState& calibration, StatusLine& status, Access access,
                                             QWidget* window)
    : QObject(window)
    , service_(service)
    , stimulus_(stimulus)
    , sweeps_(sweeps)
    , calibration_(calibration)
    , status_(status)
    , access_(std::move(access))
    , window_(window)
{
}

bool ElectronicCalibration::modulePresent() const
{
    return !access_.listPorts().isEmpty();
}

void ElectronicCalibration::openEcal()
{
    if (!readyToCalibrate())
        return;

    // Kind, serial number and profile are compared as one value, so a change in any of them counts
    // as another analyser.
    const auto analyser = [this] {
        return std::tuple(service_.deviceKind(), service_.serialNumber(), calibration_.profile());
    };
    const auto analyserAtStart = analyser();
    const bool wasContinuous = sweeps_.continuous();
    if (wasContinuous)
        sweeps_.toggleContinuous(false);

    const SweepRequest grid = stimulus_.buildSweepRequest();
    ECalDialog dialog(service_, grid.start, grid.stop, grid.points, access_, window_);
    const bool accepted = dialog.exec() == QDialog::Accepted;

    // Events were delivered meanwhile, and one analyser's calibration is wrong for any other.
    if (!service_.isConnected() || analyser() != analyserAtStart)
        return;

    // After a change of analyser this point is not reached: an accepted result is dropped and
    // continuous sweeping is not switched back on here.
    if (accepted) {
        calibration_.installElectronicCalibration(dialog.calibration(), dialog.twelveTerm());
        status_.show("Electronic calibration applied");
        logMessage(LogLevel::Info, status_.text());
    }
    // Continuous sweeping brings new data by itself. Otherwise one sweep is run after a new
    // calibration, and a cancelled dialog triggers none.
    if (wasContinuous)
        sweeps_.toggleContinuous(true);
    else if (accepted)
        sweeps_.runSweep();
}

bool ElectronicCalibration::readyToCalibrate()
{
    if (!service_.isReady()) {
        status_.show("Connect a device ready to sweep");
        return false;
    }
    if (!modulePresent()) {
        status_.warn("Plug in a SabrelCAL module to use electronic calibration.");
        return false;
    }
    return true;
}
