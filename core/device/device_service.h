#pragma once

#include "core/base/sweep_point.h"
#include "core/device/device_records.h"
#include "core/device/screenshot.h"
#include "core/device/simulator/sim_dut.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class VnaDevice;
class WorkerThread;

/// What a `DeviceService` takes from its surroundings. The defaults are the real system.
struct DeviceServiceOptions
{
    /// Turns a port text into an open driver, on the worker thread. Empty: `openDevice` on the system's ports.
    std::function<std::unique_ptr<VnaDevice>(const QString& port, QString* error)> openDevice;
    int partialIntervalMs = 120; ///< The least time between two `sweepPartial` signals.
    int shutdownLimitMs = 8000;  ///< How long `shutdown` waits for the worker before terminating it.
};

/// The only way to the connected analyser. It owns the driver and runs every call of it on the thread "vna-device".
///
/// Any thread may call any operation. There are three kinds:
/// - `request…` returns at once; the worker serves requests in order and answers with a signal;
/// - blocking operations queue up behind the requests made before them, a running sweep included, and wait;
/// - getters read a copy of the state and never wait for the worker.
///
/// Signals are emitted on the worker, so connect them with a context object. Once `shutdown` has begun, requests are
/// dropped without a signal and blocking operations do nothing.
class DeviceService : public QObject
{
    Q_OBJECT

public:
    explicit DeviceService(DeviceServiceOptions options = {}, QObject* parent = nullptr);
    ~DeviceService() override;

    /// Abandons the running sweep, closes the device and stops the worker, for good. A flash is waited for.
    void shutdown();

    // Requests

    /// Closes the current device, then opens the first of `ports` that holds an analyser. Answers with `opened`.
    void requestOpen(const QStringList& ports);
    /// Closes the current device, then opens the simulator. Answers with `opened`.
    void requestOpenSimulator(SimDut dutModel, bool twoPortDemo);
    /// Abandons the queued sweep and counts as disconnected at once. Answers with `closed`.
    void requestClose();
    /// A fresh sweep id. The first is 1.
    quint64 nextRequestId();
    /// Makes `id` the current sweep; an older one ends without a signal. Returns `id`, or 0 after shutdown.
    quint64 requestSweep(const SweepRequest& request, quint64 id);
    quint64 requestSweep(const SweepRequest& request);
    /// Hands the device back to its own sweeping.
    void requestResume();
    /// Answers with `screenshotReady`.
    void requestScreenshot();
    /// Updates a SabrelVNA, or a MorvaVNA in its bootloader. Always answers with one `flashFinished`.
    void requestFlash(const QByteArray& image);
    /// The wish for the device's own calibration, applied before each sweep that does not bypass it.
    void setUseDeviceCalibration(bool on);

    // Blocking operations. A setter does nothing without a device of its family.

    bool openPort(const QString& port, QString* error = nullptr);
    bool openSimulator(SimDut dutModel, QString* error = nullptr);
    void close();
    /// Returns every point, or none and an error. There are no partial results.
    Sweep sweep(const SweepRequest& request, QString* error = nullptr);
    void pause();
    void resume();
    void setAveraging(int n);
    void setIfBandwidth(int hz);
    /// 0 to 3, or 255 to let the device choose.
    void setKestelPower(int level);
    /// Codes 0 to 3, below and above 100 MHz.
    void setMorvaPower(int powerLf, int powerHf);
    /// 0 measures S11 and S21, 1 only S11, 2 only S21.
    void setMorvaChannels(int value);
    void setSabrelPower(double dBm);
    void setSimDut(SimDut model);
    /// Also selects `SimDut::Imported`.
    void setSimImportedData(const Sweep& points, bool twoPort);
    bool setClock(qint64 secsSinceEpoch, QString* error = nullptr);
    bool screenshot(Screenshot* out, QString* error = nullptr);
    /// In volts; 0 when unknown.
    double batteryVoltage();

    // Getters

    bool isConnected() const { return status().connected; }
    DeviceKind deviceKind() const { return status().kind; }
    bool isSimulator() const { return deviceKind() == DeviceKind::Simulator; }
    bool isMorva() const { return deviceKind() == DeviceKind::Morva; }
    bool isSabrel() const { return deviceKind() == DeviceKind::Sabrel; }
    /// Whether the device measures S12 and S22 too.
    bool isFullTwoPort() const { return status().fullTwoPort; }
    /// Whether the device opened last was the simulator's two-port demonstration. This outlasts its loss and close.
    bool isTwoPortDemo() const { return status().twoPortDemo; }
    bool isFlashing() const { return status().flashing; }
    /// Whether a device is connected that cannot sweep, only be updated.
    bool isInFirmwareUpdateMode() const;
    /// Whether a device is connected that can sweep now.
    bool isReady() const { return isConnected() && !isInFirmwareUpdateMode() && !isFlashing(); }
    /// Whether the device can switch its own calibration on and off.
    bool deviceCalibrationAvailable() const { return status().deviceCalAvailable; }
    /// The identity outlasts the loss of the device; a completed `requestClose` resets it.
    VnaInfo info() const { return status().info; }
    QString serialNumber() const { return status().serial; }
    ProtocolCheck protocolCheck() const;
    LinkStats linkStats() const { return status().stats; }
    bool supportsAveraging() const { return status().supportsAveraging; }
    int ifBandwidth() const { return status().ifBandwidth; }
    QList<int> ifBandwidths() const { return status().ifBandwidths; }
    double sabrelPowerDbm() const { return status().sabrelPowerDbm; }
    /// `kNoTemperatureC` while there is no reading.
    double sabrelTemperatureC() const { return status().sabrelTemperatureC; }
    /// Empty unless the device is the simulator.
    std::optional<SimDut> simDut() const { return status().simDut; }

signals:
    /// The current sweep has ended: all of its points, or none.
    void sweepFinished(quint64 id, const Sweep& points, const QString& error);
    /// The points of the current sweep so far; never all of them.
    void sweepPartial(quint64 id, const Sweep& points);
    /// The service counts as disconnected already; answer with `requestClose`. Precedes the failed `sweepFinished`.
    void deviceLost(const QString& reason, const QString& port, bool simulated);
    /// In place of `deviceLost` when a SabrelVNA drops its link after a good update.
    void deviceRestarting(const QString& port);
    void flashProgress(int percent);
    /// Emitted on the caller's thread when the request is refused at once.
    void flashFinished(bool ok, const QString& error);
    void closed();
    /// `port` is the text as requested; it is empty for the simulator and on failure.
    void opened(bool ok, const QString& port, const QString& error);
    void screenshotReady(const Screenshot& shot, const QString& error);

private:
    /// What the getters report.
    struct Status
    {
        bool connected = false;
        DeviceKind kind = DeviceKind::None;
        bool fullTwoPort = false;
        bool twoPortDemo = false;
        bool flashing = false;
        bool deviceCalAvailable = false;
        VnaInfo info;
        QString serial;
        LinkStats stats;
        bool supportsAveraging = false;
        int ifBandwidth = 0;
        QList<int> ifBandwidths;
        double sabrelPowerDbm = -10.0;
        double sabrelTemperatureC = kNoTemperatureC;
        std::optional<SimDut> simDut;

        void disconnect();
    };

    Status status() const;
    void changeStatus(const std::function<void(Status&)>& change);
    void post(std::function<void()> work);
    void call(const std::function<void()>& work);
    void callPaused(const std::function<void(VnaDevice&)>& work);
    template <typename Driver>
    void callDriver(const std::function<void(Driver&)>& work);

    // On the worker only

    bool openOnPort(const QString& port, QString* error);
    void openSimulated(SimDut dutModel, bool twoPortDemo);
    void adoptDevice(std::unique_ptr<VnaDevice> device, const QString& port, bool twoPortDemo);
    void releaseDevice();
    void refreshStatus();
    Sweep sweepImpl(const SweepRequest& request, quint64 id, QString* error);
    bool isStale(quint64 id) const;
    void applyDeviceCalibration(bool on);
    void flash(const QByteArray& image);
    void handleDeviceLost(bool stoppedAnswering, bool restarting);
    void checkPort() { handleDeviceLost(false, false); }

    const DeviceServiceOptions options_;
    std::atomic<quint64> requestCounter_ = 0;
    std::atomic<quint64> currentRequestId_ = 0; ///< The queued sweep that may still deliver; 0: none.
    std::atomic<bool> shuttingDown_ = false;
    std::atomic<bool> deviceCalWanted_ = false;

    mutable std::mutex mutex_; ///< Guards the next two members; never held during a driver call or a signal.
    Status status_;
    int unfinishedFlashes_ = 0; ///< Unlike `Status::flashing`, not cleared by a close request.
    std::condition_variable flashEnded_;

    // The worker's own
    std::unique_ptr<VnaDevice> device_;
    QString port_;
    std::optional<bool> deviceCalApplied_;

    std::unique_ptr<WorkerThread> worker_;
};
