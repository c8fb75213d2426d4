/*
 * Opens the simulated device, switches the model it measures and feeds it recordings from
 * Touchstone files. The chosen model lives in model_ and is used the next time the simulator is
 * opened; a change also goes to the service at once, followed by a fresh sweep. An import needs a
 * connected simulator, replaces the model and fits the stimulus to the file before that sweep.
 */
#include "app/device/simulator_control.h"

#include "app/device/connection.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/prompts.h"
#include "app/ui/status_line.h"
#include "app/ui/touchstone_import.h"
#include "app/ui/translate.h"
#include "core/base/log.h"
#include "core/device/device_service.h"

#include <QWidget>

SimulatorControl::SimulatorControl(DeviceService& service, Connection& connection, Stimulus& stimulus,
                                   SweepControl& sweeps, StatusLine& status, QWidget* window)
    : QObject(window)
    , service_(service)
    , connection_(connection)
    , stimulus_(stimulus)
    , sweeps_(sweeps)
    , status_(status)
    , window_(window)
{
}

void SimulatorControl::connectSimulator()
{
    connection_.openSimulator(model_, false);
}

// The demonstration leaves model_ untouched, so connectSimulator afterwards still opens the model
// that was chosen before.
void SimulatorControl::connectDemo()
{
    connection_.openSimulator(SimDut::Filter, true);
}

void SimulatorControl::setSimDut(SimDut model)
{
    model_ = model;
    service_.setSimDut(model);
    sweeps_.sweepAfresh();
}

void SimulatorControl::browseSimulatorDut()
{
    const QString title = translate("Import DUT file");
    if (!requireSimulator(title))
        return;
    const std::optional<ImportedTouchstone> file = importTouchstone(window_, status_, title);
    // The connection may have changed while the file prompt was open, so it is tested again before
    // the data is handed over.
    if (!file || !requireSimulator(title))
        return;

    service_.setSimImportedData(file->points, file->twoPort);
    model_ = SimDut::Imported;
    importedName_ = file->fileName;
    importedPoints_ = file->points.size();
    // The range runs from the first point's frequency to the last one's, so the import must hold
    // at least one point. It has to be set before the sweep below, which would otherwise run over
    // the old range.
    stimulus_.fitToRecording(file->points.first().freq, file->points.last().freq, static_cast<int>(importedPoints_));
    sweeps_.sweepAfresh();

    // Sent only after the model, name and point count are set, since receivers read them through
    // model and importNote.
    emit fileImported();
    status_.show("Simulator replaying {0}", {importedName_});
    logMessage(LogLevel::Info, translateArgs("Simulator replays the imported file {0} ({1} points)",
                                             {importedName_, QString::number(importedPoints_)}));
}

// A point count of 0 means that nothing has been imported yet. Choosing another model later does
// not reset it, so the note goes on naming the last file.
QString SimulatorControl::importNote() const
{
    if (importedPoints_ == 0)
        return {};
    return translateArgs("Imported file: {0}", {importedName_}) + "  ·  " +
           translateArgs("{0} points", {QString::number(importedPoints_)});
}

bool SimulatorControl::requireSimulator(const QString& title) const
{
    const bool connected = service_.isConnected() && service_.isSimulator();
    if (!connected)
        prompts().inform(window_, title,
                         translate("Connect the simulator first (Device panel), then import the file here."));
    return connected;
}
