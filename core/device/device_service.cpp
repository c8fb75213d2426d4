/*
 * Runs an analyser driver on a worker thread and offers it to other threads through blocking
 * calls, queued requests and a locked copy of its status. Work on device_ goes to the worker,
 * while callers read status_, which changeStatus() alters under mutex_. Opening releases the old
 * driver, adopts the new one and fills the status. A sweep prepares the driver, runs SweepRunner
 * and then looks for a lost device, and its id decides whether the result still counts. Once
 * shuttingDown_ is set, waiting work is dropped, except an accepted firmware update.
 */
#include "core/device/device_service.h"

#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/device/device_factory.h"
#include "core/device/driver_errors.h"
#include "core/device/kestel/kestel_vna.h"
#include "core/device/morva/morva_vna.h"
#include "core/device/sabrel/sabrel_vna_device.h"
#include "core/device/simulator/simulator_vna.h"
#include "core/device/sweep_runner.h"
#include "core/device/worker_thread.h"

namespace {

// Marks a blocking sweep, which no later request can make stale. Queued sweeps need another id.
constexpr quint64 kBlockingSweepId = 0;
constexpr auto kShuttingDown = "Device service is shutting down.";
constexpr auto kShutDown = "Device service is shut down.";

bool partialResultsAllowed()
{
    // Read once per process. The variable counts as set even when its value is empty.
    static const bool allowed = !qEnvironmentVariableIsSet("QUARLYN_NO_PARTIAL");
    return allowed;
}

bool canSwitchCalibration(const VnaDevice& device)
{
    const auto* kestel = dynamic_cast<const KestelVna*>(&device);
    return device.kind() == DeviceKind::Morva || (kestel && kestel->sweepMethod() == SweepMethod::ScanMask);
}

/// Passes the outcome of an operation on to its caller's optional error text.
bool report(bool ok, const QString& reason, QString* error)
{
    return ok || fail(error, reason);
}

} // namespace

// Leaves info, serial and flashing alone; callers that want them cleared do so themselves. The
// kind None also keeps refreshStatus() from raising the family flags again.
void DeviceService::Status::disconnect()
{
    connected = false;
    kind = DeviceKind::None;
    fullTwoPort = false;
    deviceCalAvailable = false;
    simDut.reset();
}

DeviceService::DeviceService(DeviceServiceOptions options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , worker_(std::make_unique<WorkerThread>("vna-device"))
{
    qRegisterMetaType<Screenshot>("Screenshot");
    qRegisterMetaType<Sweep>("Sweep");
}

DeviceService::~DeviceService()
{
    // shutdown() can return before the worker has ended, on a repeated call for instance, so the
    // wait keeps the members alive until it has.
    shutdown();
    worker_->wait();
}

void DeviceService::shutdown()
{
    // From here on post() and call() skip their work. A second caller returns at once, without
    // waiting for the first.
    if (shuttingDown_.exchange(true))
        return;
    // The worker cannot wait for its own end, so here the release is only handed over.
    if (worker_->isCurrent()) {
        worker_->finishWith([this] { releaseDevice(); });
        return;
    }

    // Cutting a flash short would leave the device without firmware.
    std::unique_lock guard(mutex_);
    // The count rises when a flash is accepted, not when it starts, so one still in the queue is
    // waited for too.
    flashEnded_.wait(guard, [this] { return unfinishedFlashes_ == 0; });
    guard.unlock();

    // Only after the wait above, so that the interruption cannot reach a running flash.
    worker_->requestInterruption();
    worker_->finishWith([this] { releaseDevice(); });
    if (!worker_->wait(QDeadlineTimer(options_.shutdownLimitMs))) {
        logMessage(LogLevel::Warning, "Device worker did not stop in time; terminating it");
        worker_->kill();
        // A killed worker may never have reached releaseDevice(), so the status is lowered from
        // this thread.
        changeStatus(&Status::disconnect);
    }
}

// Reaching the worker

DeviceService::Status DeviceService::status() const
{
    const std::lock_guard guard(mutex_);
    return status_;
}

// The change runs with the mutex held and status() waits for it, so slow driver calls belong
// before it.
void DeviceService::changeStatus(const std::function<void(Status&)>& change)
{
    const std::lock_guard guard(mutex_);
    change(status_);
}

void DeviceService::post(std::function<void()> work)
{
    // The flag is tested when the work runs, not when it is queued, so work posted before the
    // shutdown is dropped as well.
    worker_->post([this, work = std::move(work)] {
        if (!shuttingDown_)
            work();
    });
}

// Callers read their captured locals right afterwards, so this must not return before the work has
// run or been skipped. Skipped work leaves those locals at their preset values, which is why
// callers preset an error text. batteryVoltage() and requestScreenshot() nest such calls on the
// worker, which must not block there.
void DeviceService::call(const std::function<void()>& work)
{
    worker_->call([&] {
        if (!shuttingDown_)
            work();
    });
}

/// Calls the driver if it is of this family. The getters show the outcome on return.
template <typename Driver>
void DeviceService::callDriver(const std::function<void(Driver&)>& work)
{
    call([&] {
        // The cast gives null both for no device and for another family, so a setting for the
        // wrong driver is silently ignored.
        if (auto* driver = dynamic_cast<Driver*>(device_.get())) {
            work(*driver);
            refreshStatus();
        }
    });
}

void DeviceService::callPaused(const std::function<void(VnaDevice&)>& work)
{
    callDriver<VnaDevice>([&](VnaDevice& device) {
        device.pause();
        work(device);
        device.resume();
    });
}

// Opening and closing

void DeviceService::requestOpen(const QStringList& ports)
{
    // Lowered on the caller's thread, so that the old device no longer counts as connected while
    // the open waits in the queue.
    changeStatus([](Status& status) { status.connected = false; });
    post([this, ports] {
        releaseDevice();
        QString firstError;
        for (const QString& port : ports) {
            QString error;
            if (openOnPort(port, &error)) {
                emit opened(true, port, {});
                return;
            }
            if (shuttingDown_)
                return;
            logMessage(LogLevel::Warning, QString("%1: %2").arg(port, error));
            // Each failure is logged, but the signal carries the first text. If COM3 and then COM4
            // fail, the listener gets the error of COM3. An empty list gives the general text
            // below.
            if (firstError.isEmpty())
                firstError = error;
        }
        emit opened(false, {},
                    firstError.isEmpty() ? "No compatible VNA found on the available serial ports." : firstError);
    });
}

bool DeviceService::openPort(const QString& port, QString* error)
{
    bool ok = false;
    // Stands if call() skips the work; otherwise it is cleared so that the driver's own text can
    // take its place.
    QString reason = kShuttingDown;
    call([&] {
        reason.clear();
        releaseDevice();
        ok = openOnPort(port, &reason);
        // The text "SabrelVNA" matches any such device. Storing "usb:" and the serial number makes
        // later signals name this very unit.
        if (ok && device_->isSabrelVna())
            port_ = usbPortText(device_->serialNumber());
    });
    return report(ok, reason, error);
}

void DeviceService::requestOpenSimulator(SimDut dutModel, bool twoPortDemo)
{
    changeStatus([](Status& status) { status.connected = false; });
    post([this, dutModel, twoPortDemo] {
        openSimulated(dutModel, twoPortDemo);
        emit opened(true, {}, {});
    });
}

bool DeviceService::openSimulator(SimDut dutModel, QString* error)
{
    bool ok = false;
    call([&] {
        openSimulated(dutModel, false);
        ok = true;
    });
    return report(ok, kShuttingDown, error);
}

void DeviceService::requestClose()
{
    if (shuttingDown_)
        return;
    // No queued sweep has this id, so a running one is told to stop and waiting ones are dropped.
    currentRequestId_ = 0;
    changeStatus([](Status& status) {
        status.disconnect();
        status.flashing = false;
    });
    // An open queued earlier could still fill in info and serial, so they are cleared in turn on
    // the worker, after the release.
    post([this] {
        releaseDevice();
        changeStatus([](Status& status) {
            status.info = {};
            status.serial.clear();
        });
        emit closed();
    });
}

void DeviceService::close()
{
    call([this] { releaseDevice(); });
}

bool DeviceService::openOnPort(const QString& port, QString* error)
{
    std::unique_ptr<VnaDevice> device =
        options_.openDevice ? options_.openDevice(port, error) : openDevice(port, error);
    if (!device)
        return false;
    adoptDevice(std::move(device), port, false);
    return true;
}

void DeviceService::openSimulated(SimDut dutModel, bool twoPortDemo)
{
    releaseDevice();
    auto simulator = std::make_unique<SimulatorVna>(twoPortDemo);
    simulator->open({}, nullptr);
    simulator->setDutModel(dutModel);
    adoptDevice(std::move(simulator), {}, twoPortDemo);
}

// The previous driver must have been released already: the assignment would destroy it without
// resume() and close().
void DeviceService::adoptDevice(std::unique_ptr<VnaDevice> device, const QString& port, bool twoPortDemo)
{
    device_ = std::move(device);
    port_ = port;
    // An empty value equals neither on nor off, so the first sweep always sends the calibration
    // switch to the new device.
    deviceCalApplied_.reset();

    const VnaInfo info = device_->info();
    const QString serial = device_->serialNumber();
    const bool deviceCalAvailable = canSwitchCalibration(*device_);
    const DeviceKind kind = device_->kind();
    // The kind has to be set before refreshStatus(), which skips fullTwoPort and simDut while it
    // is None. connected is raised last, so whoever sees it finds the other fields filled.
    changeStatus([&](Status& status) {
        status.info = info;
        status.serial = serial;
        status.deviceCalAvailable = deviceCalAvailable;
        status.kind = kind;
        status.twoPortDemo = twoPortDemo;
    });
    refreshStatus();
    changeStatus([open = device_->isOpen()](Status& status) { status.connected = open; });
    device_->pause();
}

void DeviceService::releaseDevice()
{
    // Lowered first, so that no reader sees a connected status while the driver is being closed.
    // Without a device this is all that happens.
    changeStatus(&Status::disconnect);
    if (device_ && device_->isOpen()) {
        device_->resume();
        device_->close();
    }
    device_.reset();
}

// Needs a device_, open or not. Most values are fetched before the lock is taken.
void DeviceService::refreshStatus()
{
    const LinkStats stats = device_->stats();
    const int ifBandwidth = device_->ifBandwidth();
    const bool supportsAveraging = device_->supportsAveraging();
    const QList<int> ifBandwidths = device_->supportedIfBandwidths();
    const bool fullTwoPort = device_->isFullTwoPort();
    const auto* sabrel = dynamic_cast<const SabrelVnaDevice*>(device_.get());
    const auto* simulator = dynamic_cast<const SimulatorVna*>(device_.get());

    changeStatus([&](Status& status) {
        status.stats = stats;
        status.ifBandwidth = ifBandwidth;
        status.supportsAveraging = supportsAveraging;
        status.ifBandwidths = ifBandwidths;
        if (sabrel) {
            status.sabrelPowerDbm = sabrel->powerDbm();
            status.sabrelTemperatureC = sabrel->temperatureC();
        }
        // A driver that is lost or about to be closed must not raise its family's flags again.
        if (status.kind == DeviceKind::None)
            return;
        status.fullTwoPort = fullTwoPort;
        if (simulator)
            status.simDut = simulator->dutModel();
    });
}

void DeviceService::handleDeviceLost(bool stoppedAnswering, bool restarting)
{
    // One sign of loss is enough: silence reported by the caller, a lost connection or a closed
    // driver. With none of them this does nothing, so it can follow every sweep.
    if (!device_ || (!stoppedAnswering && !device_->connectionLost() && device_->isOpen()))
        return;

    deviceCalApplied_.reset();
    changeStatus([](Status& status) {
        status.disconnect();
        status.flashing = false;
    });
    // After a successful update the dropped link is expected, so listeners hear of a restart
    // instead of a loss. The driver object stays in device_ until the next open or close releases
    // it.
    if (restarting) {
        emit deviceRestarting(port_);
        return;
    }
    const QString reason = stoppedAnswering ? "device stopped answering" : "cable unplugged?";
    logMessage(LogLevel::Warning, QString("Device lost: it stopped answering (%1)").arg(reason));
    emit deviceLost(reason, port_, device_->kind() == DeviceKind::Simulator);
}

// Sweeping

quint64 DeviceService::nextRequestId()
{
    // Counting up first keeps a counter that starts at zero from handing out kBlockingSweepId.
    return ++requestCounter_;
}

quint64 DeviceService::requestSweep(const SweepRequest& request)
{
    return requestSweep(request, nextRequestId());
}

quint64 DeviceService::requestSweep(const SweepRequest& request, quint64 id)
{
    if (shuttingDown_)
        return 0;
    // Set before posting, or a quick worker would find the id stale. The newest request wins:
    // after 7 and then 8, sweep 7 is skipped if still queued, or stopped if running, and emits no
    // sweepFinished.
    currentRequestId_ = id;
    post([this, request, id] {
        if (isStale(id))
            return;
        QString error;
        const Sweep points = sweepImpl(request, id, &error);
        if (!isStale(id))
            emit sweepFinished(id, points, error);
    });
    return id;
}

Sweep DeviceService::sweep(const SweepRequest& request, QString* error)
{
    Sweep points;
    QString reason;
    call([&] { points = sweepImpl(request, kBlockingSweepId, &reason); });
    // Work dropped by a shutdown leaves no reason behind, so the text is supplied here. On success
    // the caller's text is emptied.
    if (error)
        *error = points.isEmpty() && shuttingDown_ ? kShutDown : reason;
    return points;
}

Sweep DeviceService::sweepImpl(const SweepRequest& request, quint64 id, QString* error)
{
    // The error must be empty on entry, because the test below takes any text as a refusal. The
    // null check comes first since the next condition uses the device.
    if (!device_ || !device_->isOpen())
        *error = kNotConnectedText;
    else if (device_->maxPoints() == 0)
        *error = "The connected device is in firmware update mode.";
    else if (isFlashing())
        *error = "A firmware update is running.";
    if (!error->isEmpty())
        return {};

    device_->setContinuous(request.continuous);
    device_->prepareSweep();
    // A bypass holds for one sweep: with the calibration wanted, a bypassing sweep switches it off
    // and the next ordinary one switches it on again.
    applyDeviceCalibration(deviceCalWanted_ && !request.bypassDeviceCalibration);

    const bool queued = id != kBlockingSweepId;
    SweepRunner::Observer observer{[this, id] { return isStale(id); }, {}, options_.partialIntervalMs};
    if (queued && partialResultsAllowed()) {
        observer.partial = [this, id](const Sweep& points) {
            // requestClose() lowers the flag while the sweep may still be running, and no points
            // should appear after that.
            if (isConnected())
                emit sweepPartial(id, points);
        };
    }
    const SweepResult result = SweepRunner(*device_, request, std::move(observer)).run();
    refreshStatus();

    // A stale sweep returns neither points nor an error, but the link is still checked unless the
    // service is closing down or disconnected.
    if (isStale(id)) {
        if (!shuttingDown_ && isConnected())
            checkPort();
        return {};
    }
    // Silence counts as a loss only for queued sweeps; a blocking one needs a lost connection or a
    // closed driver. This follows refreshStatus() because it takes the status down.
    handleDeviceLost(queued && result.deviceSilent, false);
    *error = result.error;
    return result.points;
}

bool DeviceService::isStale(quint64 id) const
{
    return shuttingDown_ || (id != kBlockingSweepId && id != currentRequestId_);
}

void DeviceService::setUseDeviceCalibration(bool on)
{
    // Only the wish is stored, with or without a device; the next sweep applies it.
    deviceCalWanted_ = on;
}

void DeviceService::applyDeviceCalibration(bool on)
{
    // exchange() stores the new state and returns the old one, so the driver is called only on a
    // change.
    if (std::exchange(deviceCalApplied_, on) == on)
        return;
    if (auto* morva = dynamic_cast<MorvaVna*>(device_.get()))
        morva->setUseDeviceCalibration(on);
    else if (auto* kestel = dynamic_cast<KestelVna*>(device_.get()))
        kestel->setUseDeviceCalibration(on);
}

void DeviceService::requestResume()
{
    post([this] {
        if (device_ && device_->isOpen())
            device_->resume();
    });
}

void DeviceService::pause()
{
    callDriver<VnaDevice>(&VnaDevice::pause);
}

void DeviceService::resume()
{
    callDriver<VnaDevice>(&VnaDevice::resume);
}

// Settings and tools

void DeviceService::setAveraging(int n)
{
    callPaused([n](VnaDevice& device) { device.setAveraging(n); });
}

void DeviceService::setIfBandwidth(int hz)
{
    callPaused([hz](VnaDevice& device) { device.setIfBandwidth(hz); });
}

void DeviceService::setKestelPower(int level)
{
    callDriver<KestelVna>([level](KestelVna& kestel) { kestel.setPower(level); });
}

void DeviceService::setMorvaPower(int powerLf, int powerHf)
{
    callDriver<MorvaVna>([=](MorvaVna& morva) { morva.setPower(powerLf, powerHf); });
}

void DeviceService::setMorvaChannels(int value)
{
    callDriver<MorvaVna>([value](MorvaVna& morva) { morva.setChannels(value); });
}

void DeviceService::setSabrelPower(double dBm)
{
    callDriver<SabrelVnaDevice>([dBm](SabrelVnaDevice& sabrel) { sabrel.setPower(dBm); });
}

void DeviceService::setSimDut(SimDut model)
{
    callDriver<SimulatorVna>([model](SimulatorVna& simulator) { simulator.setDutModel(model); });
}

void DeviceService::setSimImportedData(const Sweep& points, bool twoPort)
{
    callDriver<SimulatorVna>([&](SimulatorVna& simulator) { simulator.setImportedData(points, twoPort); });
}

bool DeviceService::setClock(qint64 secsSinceEpoch, QString* error)
{
    bool ok = false;
    // Stands when there is no device or the work is skipped.
    QString reason = kNotConnectedText;
    callPaused([&](VnaDevice& device) { ok = device.setClock(secsSinceEpoch, &reason); });
    return report(ok, reason, error);
}

double DeviceService::batteryVoltage()
{
    double volts = 0.0;
    // The outer call keeps the reading and the port check together as one piece of work on the
    // worker. Without a device the result stays 0.
    call([&] {
        callPaused([&](VnaDevice& device) { volts = device.batteryVoltage(); });
        checkPort();
    });
    return volts;
}

bool DeviceService::screenshot(Screenshot* out, QString* error)
{
    bool ok = false;
    QString reason = kNotConnectedText;
    callPaused([&](VnaDevice& device) {
        // An empty text after a failure lets requestScreenshot() tell "not supported" from a real
        // error.
        reason.clear();
        ok = device.screenshot(out, &reason);
    });
    return report(ok, reason, error);
}

void DeviceService::requestScreenshot()
{
    post([this] {
        Screenshot shot;
        QString error;
        if (!device_ || !device_->isOpen()) {
            error = kNotConnectedText;
        } else if (screenshot(&shot, &error) && shot.width > 0) {
            emit screenshotReady(shot, {});
            return;
        } else if (error.isEmpty()) {
            error = "Screenshot not supported";
        }
        logMessage(LogLevel::Warning, error);
        emit screenshotReady({}, error);
    });
}

// Firmware

void DeviceService::requestFlash(const QByteArray& image)
{
    QString refusal;
    // Test and acceptance share one lock, so two callers cannot both start. It also settles a race
    // with shutdown(): the flash either sees the flag and is refused, or is counted before
    // shutdown() looks at the count.
    changeStatus([&](Status& status) {
        if (status.flashing) {
            refusal = "A firmware update is already running.";
        } else if (shuttingDown_) {
            refusal = kShutDown;
        } else {
            status.flashing = true;
            // A count and not a flag, because requestClose() can lower flashing while a flash
            // still runs, after which another may be accepted.
            ++unfinishedFlashes_;
        }
    });
    // Posted past post(), whose shutdown test would drop the flash and leave shutdown() waiting
    // for a count that never falls. The refusal is emitted after the lock is released, so a slot
    // may read the status.
    if (refusal.isEmpty())
        worker_->post([this, image] { flash(image); });
    else
        emit flashFinished(false, refusal);
}

void DeviceService::flash(const QByteArray& image)
{
    VnaDevice* const device = device_ && device_->isOpen() ? device_.get() : nullptr;
    auto* const sabrel = dynamic_cast<SabrelVnaDevice*>(device);
    auto* const morva = dynamic_cast<MorvaVna*>(device);

    bool ok = false;
    QString error;
    if (sabrel) {
        // This driver reports a fraction, so 0.456 is shown as 46; the MorvaVNA below already
        // reports percent.
        const auto progress = [this](double fraction) { emit flashProgress(qRound(fraction * 100.0)); };
        ok = sabrel->updateFirmware(image, progress, &error);
    } else if (morva && isInFirmwareUpdateMode()) {
        const auto progress = [this](int percent) { emit flashProgress(percent); };
        ok = morva->flashFirmware(image, progress, &error);
    } else {
        error = "Firmware update over the serial link is only implemented for the MorvaVNA.";
    }

    // Lowered before flashFinished, so that a slot may ask for another flash at once.
    changeStatus([this](Status& status) {
        status.flashing = false;
        --unfinishedFlashes_;
    });
    flashEnded_.notify_all();
    // Read before the signal, because a slot that runs directly may close the device and leave
    // this pointer dangling.
    const bool linkDropped = sabrel && !sabrel->isOpen();
    emit flashFinished(ok, error);
    if (linkDropped)
        handleDeviceLost(false, ok);
}

// Getters

bool DeviceService::isInFirmwareUpdateMode() const
{
    // A single copy keeps both values from the same moment. connected is needed because info
    // outlives a lost device.
    const Status now = status();
    return now.connected && now.info.maxPoints == 0;
}

ProtocolCheck DeviceService::protocolCheck() const
{
    const Status now = status();
    if (!now.connected || now.kind != DeviceKind::Sabrel)
        return {};
    // If the program needs protocol 5, a device with 4 gives {4, 5, true} and one with 5 gives {0,
    // 5, false}.
    const bool mismatch = now.info.protocol != SabrelVnaDevice::kProtocolVersion;
    return {static_cast<quint16>(mismatch ? now.info.protocol : 0), SabrelVnaDevice::kProtocolVersion, mismatch};
}
