/*
 * Runs the connection as a small state machine around requests that are answered later.
 * beginAttempt records what is being tried and counts the open, onOpened takes the answer, and
 * then adoptDevice or releaseDevice settles the state. Port polling stops when a device is adopted
 * and resumes on release. After a loss, lost_ remembers the port, and the poll asks for it again
 * once it reappears.
 */
#include "app/device/connection.h"

#include "app/sweep/sweep_control.h"
#include "app/ui/status_line.h"
#include "app/ui/translate.h"
#include "core/base/log.h"
#include "core/device/device_service.h"

#include <algorithm>
#include <utility>

namespace {

QString modelName(SimDut model)
{
    const QList<SimDutEntry>& models = simDutModels();
    const auto entry = std::ranges::find(models, model, &SimDutEntry::model);
    return entry == models.end() ? QString() : translate(entry->name);
}

} // namespace

Connection::Connection(DeviceService& service, SweepControl& sweeps, StatusLine& status, PortAccess ports,
                       DfuAccess dfu, QObject* parent)
    : QObject(parent)
    , service_(service)
    , sweeps_(sweeps)
    , status_(status)
    , portAccess_(std::move(ports))
    , dfuAccess_(std::move(dfu))
{
    portPollTimer_.setInterval(portAccess_.pollMs);
    connect(&portPollTimer_, &QTimer::timeout, this, &Connection::pollPorts);
    connect(&service, &DeviceService::opened, this, &Connection::onOpened);
    connect(&service, &DeviceService::deviceLost, this, &Connection::deliverLoss);
    connect(&service, &DeviceService::deviceRestarting, this, &Connection::onDeviceRestarting);
    connect(&service, &DeviceService::flashFinished, this, [this](bool ok) {
        if (ok)
            emit deviceChanged();
    });
}

// The port list

void Connection::start()
{
    refreshPorts();
    portPollTimer_.start();
}

void Connection::refreshPorts()
{
    setPorts(portAccess_.list());
}

void Connection::setPorts(const QList<PortEntry>& ports)
{
    ports_ = ports;
    if (const QStringList ids = portIds(ports_); !ids.contains(selectedPort_))
        selectedPort_ = ids.value(0);
    emit changed();
    // During an open the device can appear between two listeners, and the later one would cut the outgoing profile to
    // its limits. The answer brings the news.
    if (opensOutstanding_ == 0)
        emit deviceChanged();
}

void Connection::selectPort(const QString& id)
{
    // The new id is stored before the signal goes out, so listeners read the new selection. An
    // unknown id, or the one already selected, changes nothing.
    if (portIds(ports_).contains(id) && std::exchange(selectedPort_, id) != id)
        emit changed();
}

void Connection::pollPorts()
{
    if (service_.isConnected())
        return;
    const QList<PortEntry> present = portAccess_.list();
    const QStringList ids = portIds(present);
    // A failed reconnection leaves lost_ as it was, so the next poll tries again while the port is
    // listed. The test on attempt_ keeps a second request from being posted before the first is
    // answered.
    if (attempt_ == Attempt::None && ids.contains(lost_.port, Qt::CaseInsensitive)) {
        beginAttempt(Attempt::Reconnection);
        service_.requestOpen({lost_.port});
    }
    // Only the set of ids counts: the same ports in another order do not disturb the listeners.
    if (!std::ranges::is_permutation(ids, portIds(ports_)))
        setPorts(present);
}

// Opening and closing

bool Connection::connected() const
{
    return sweeps_.deviceConnected();
}

void Connection::toggleConnect()
{
    // A reconnection under way counts as an attempt too, so toggling then cancels it instead of
    // starting another open.
    if (connected() || attempt_ != Attempt::None)
        disconnectDevice();
    else
        connectSelected();
}

void Connection::connectSelected()
{
    // beginAttempt clears this as well, but is not reached when no port is found. The user's
    // request ends the wait for a lost device either way.
    lost_ = {};
    refreshPorts();
    if (QStringList ids = portIds(ports_); !ids.isEmpty()) {
        // The selected port goes first and the others follow as fallbacks: with A, B, C listed and
        // B selected, the order is B, A, C.
        ids.removeAll(selectedPort_);
        ids.prepend(selectedPort_);
        beginAttempt(Attempt::Requested);
        status_.show("Connecting…");
        service_.requestOpen(ids);
    } else if (!dfuAccess_.list().isEmpty()) {
        logMessage(LogLevel::Warning,
                   translate("This is a DFU (bootloader) device - use the firmware update window to flash it."));
        emit dfuDeviceFound();
    } else {
        status_.show("No serial port found - plug the VNA in and try again");
        logMessage(LogLevel::Warning, "Connect: no serial port available");
    }
}

void Connection::autoConnect()
{
    const QString wanted = qEnvironmentVariable("QUARLYN_AUTOCONNECT").trimmed();
    if (wanted.isEmpty() || connected() || attempt_ != Attempt::None)
        return;
    refreshPorts();
    const QString port = autoConnectPort(ports_, wanted);
    if (port.isEmpty()) {
        logMessage(LogLevel::Warning, "QUARLYN_AUTOCONNECT: no matching port");
        return;
    }
    beginAttempt(Attempt::Requested);
    service_.requestOpen({port});
}

void Connection::openSimulator(SimDut model, bool twoPortDemo)
{
    if (attempt_ != Attempt::None)
        return;
    simulatedModel_ = model;
    beginAttempt(Attempt::Requested);
    service_.requestOpenSimulator(model, twoPortDemo);
}

/// The caller posts the request.
void Connection::beginAttempt(Attempt attempt)
{
    // A reconnection keeps the record, because adoptDevice still needs to know whether to resume
    // continuous sweeping and reportFailure names the port.
    if (attempt == Attempt::Requested)
        lost_ = {};
    attempt_ = attempt;
    // Each count is paid back by one onOpened, even if the attempt is cancelled meanwhile.
    ++opensOutstanding_;
    emit changed();
}

void Connection::disconnectDevice()
{
    releaseDevice();
    status_.show("Disconnected");
    logMessage(LogLevel::Info, "Disconnected");
}

/// The one way out of a connection, or of the attempt at one.
void Connection::releaseDevice()
{
    // Outdates any loss report still waiting on its timer.
    ++connectionGeneration_;
    // This is how onOpened recognises a cancelled attempt when its answer arrives.
    attempt_ = Attempt::None;
    service_.requestClose();
    sweeps_.releaseDevice();
    // Besides resuming the poll this lists the ports, and setPorts then emits changed(), which
    // tells listeners that the connection has ended.
    start();
}

void Connection::onOpened(bool ok, const QString& port, const QString& error)
{
    // An answer with another behind it is a cancelled attempt's, and the next open closes its device.
    if (--opensOutstanding_ > 0)
        return;
    // An answer that no counted request stands behind would otherwise leave the count negative and
    // upset the next open.
    opensOutstanding_ = 0;
    const Attempt attempt = std::exchange(attempt_, Attempt::None);
    const bool cancelled = attempt == Attempt::None;
    if (ok && !cancelled) {
        adoptDevice(attempt == Attempt::Reconnection, port);
        return;
    }
    // Also reached when a cancelled open succeeded after all; the device must then be closed
    // again.
    releaseDevice();
    if (!cancelled)
        reportFailure(attempt == Attempt::Reconnection, error);
}

void Connection::reportFailure(bool reconnection, const QString& error)
{
    if (reconnection) {
        // Goes to the log alone, as it can recur with every poll; the status line keeps its text
        // about the loss.
        logMessage(LogLevel::Warning, QString("Auto-reconnect to %1 failed: %2").arg(lost_.port, error));
    } else {
        status_.show("Error: {0}", {error});
        logMessage(LogLevel::Error, "Connect failed: " + error);
    }
}

/// The one way into a connection.
void Connection::adoptDevice(bool reconnection, const QString& port)
{
    ++connectionGeneration_;
    // Taken out before it is cleared, since the choice of sweep at the end depends on it.
    const Lost lost = std::exchange(lost_, {});
    portPollTimer_.stop();
    // connected() reads the sweep side, so this has to precede the signals for listeners to see a
    // connected device.
    sweeps_.adoptDevice();
    emit deviceOpened();

    reportDevice(reconnection, port);
    selectPort(port);
    emit changed();
    emit deviceChanged();

    // An unusable device stays connected, so that its firmware can be updated, but no sweep is
    // started.
    if (reportUnusable())
        return;
    // A reconnection goes back to what was running when the device was lost and leaves the stored
    // wish for continuous sweeping untaken.
    if (reconnection ? lost.resumeContinuous : sweeps_.takeContinuousWanted())
        sweeps_.toggleContinuous(true);
    else
        sweeps_.runSweep();
}

void Connection::reportDevice(bool reconnection, const QString& port)
{
    const VnaInfo info = service_.info();
    // An empty port means the simulator.
    if (port.isEmpty()) {
        status_.showComposed([info] { return translate(info.name) + " · " + translate("Synthetic DUT"); });
        logMessage(LogLevel::Info, QString("%1 connected (%2)").arg(info.name, modelName(simulatedModel_)));
        return;
    }
    status_.showComposed([info] {
        return QString("%1  ·  fw %2.%3")
            .arg(translate(info.name), QString::number(info.fwMajor), QString::number(info.fwMinor));
    });
    logMessage(LogLevel::Info,
               QString(reconnection ? "Reconnected to %1 on %2" : "Connected to %1 on %2").arg(info.name, port));
}

/// True, after telling the user why, when the device cannot sweep.
bool Connection::reportUnusable()
{
    const ProtocolCheck check = service_.protocolCheck();
    const QStringList protocols{QString::number(check.deviceProtocol), QString::number(check.requiredProtocol)};
    // Here the application is the older side, so new firmware would not help and
    // firmwareUpdateNeeded is not emitted.
    if (check.mismatch && check.deviceProtocol > check.requiredProtocol) {
        status_.warn("The SabrelVNA firmware speaks protocol {0}, but this build only understands {1}. Update Quarlyn.",
                     protocols);
        return true;
    }
    if (check.mismatch)
        status_.warn(
            "The SabrelVNA firmware speaks protocol {0}, but this build needs {1}. Update the SabrelVNA firmware.",
            protocols);
    else if (service_.isInFirmwareUpdateMode())
        status_.warn("This device is in bootloader mode - use the firmware update window.");
    else
        return false;
    emit firmwareUpdateNeeded();
    return true;
}

// Losing the device

void Connection::deliverLoss(const QString& reason, const QString& port, bool simulated)
{
    // The generation is captured when the loss is reported. If a device is adopted or released
    // before a delayed report runs, the numbers differ and it is dropped. A simulator's port is
    // blanked so that nothing waits for it to return.
    const auto report = [this, reason, port = simulated ? QString() : port, generation = connectionGeneration_] {
        if (generation == connectionGeneration_)
            onDeviceLost(reason, port);
    };
    if (const int delayMs = qEnvironmentVariableIntValue("QUARLYN_UI_LOST_DELAY_MS"); delayMs > 0)
        QTimer::singleShot(delayMs, this, report);
    else
        report();
}

void Connection::onDeviceLost(const QString& reason, const QString& port)
{
    // Whether sweeping was continuous has to be read here, before the reset releases the device
    // from the sweep side.
    if (!resetAfterConnectionLoss({port, sweeps_.continuous()}))
        return;
    status_.show("Device disconnected ({0})", {reason});
    logMessage(LogLevel::Warning, "Device disconnected unexpectedly: " + reason);
    if (!port.isEmpty())
        logMessage(LogLevel::Info, QString("Waiting for %1 to come back…").arg(port));
}

void Connection::onDeviceRestarting(const QString& port)
{
    // A restart after flashing is followed by a single sweep, not by continuous sweeping.
    if (!resetAfterConnectionLoss({port, false}))
        return;
    status_.show("Firmware flashed. The device is restarting...");
    logMessage(LogLevel::Info, QString("Waiting for SabrelVNA to restart (%1)").arg(port));
}

/// False when a disconnect or a newer connection has overtaken the report.
bool Connection::resetAfterConnectionLoss(const Lost& lost)
{
    // In a genuine loss the sweep side still holds the device while the service has already let go
    // of it. Any other combination means that the report is stale.
    if (!connected() || service_.isConnected())
        return false;
    // releaseDevice leaves this record alone, so the poll it restarts can look for the port.
    lost_ = lost;
    releaseDevice();
    emit deviceLost();
    return true;
}
