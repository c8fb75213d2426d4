#pragma once

#include "app/device/port_list.h"
#include "core/device/simulator/sim_dut.h"
#include "firmware/dfu_access.h"

#include <QObject>
#include <QTimer>

class DeviceService;
class StatusLine;
class SweepControl;

/// Gets a device connected and keeps it so: the port list and its poll, opening, closing, losing and reconnecting.
class Connection : public QObject
{
    Q_OBJECT

public:
    Connection(DeviceService& service, SweepControl& sweeps, StatusLine& status, PortAccess ports, DfuAccess dfu,
               QObject* parent = nullptr);

    /// Lists the ports for the first time and starts polling them.
    void start();

    const QList<PortEntry>& ports() const { return ports_; }
    /// Keeps the selected port if it is still there.
    void refreshPorts();

    /// The id of the port that is tried first; empty when there is no port.
    const QString& selectedPort() const { return selectedPort_; }
    void selectPort(const QString& id);

    bool connected() const;
    /// Whether an open that the user asked for is outstanding.
    bool connecting() const { return attempt_ == Attempt::Requested; }

    /// Connects, or else ends the connection or the attempt at one.
    void toggleConnect();
    /// Opens the port that QUARLYN_AUTOCONNECT names.
    void autoConnect();
    /// Opens the simulator in place of whatever is connected. Ignored while another open is outstanding.
    void openSimulator(SimDut model, bool twoPortDemo);

signals:
    /// `ports`, `selectedPort`, `connected` or `connecting` may be different.
    void changed();
    /// A device has been opened and is about to be swept: the moment to choose its profile and set it up.
    void deviceOpened();
    /// Which device is connected, what it can do or what else is plugged in may be different.
    void deviceChanged();
    /// The device has gone without being asked to.
    void deviceLost();
    /// The connected device cannot sweep until its firmware is updated.
    void firmwareUpdateNeeded();
    /// All that is there to connect to is a DFU bootloader.
    void dfuDeviceFound();

private:
    enum class Attempt { None, Requested, Reconnection };

    /// A device that is waited for.
    struct Lost
    {
        QString port; ///< empty: none is
        bool resumeContinuous = false;
    };

    void setPorts(const QList<PortEntry>& ports);
    void pollPorts();
    void beginAttempt(Attempt attempt);
    void connectSelected();
    void disconnectDevice();
    void releaseDevice();

    void onOpened(bool ok, const QString& port, const QString& error);
    void reportFailure(bool reconnection, const QString& error);
    void adoptDevice(bool reconnection, const QString& port);
    void reportDevice(bool reconnection, const QString& port);
    bool reportUnusable();

    void deliverLoss(const QString& reason, const QString& port, bool simulated);
    void onDeviceLost(const QString& reason, const QString& port);
    void onDeviceRestarting(const QString& port);
    bool resetAfterConnectionLoss(const Lost& lost);

    DeviceService& service_;
    SweepControl& sweeps_;
    StatusLine& status_;
    const PortAccess portAccess_;
    const DfuAccess dfuAccess_;

    QList<PortEntry> ports_;
    QString selectedPort_;
    QTimer portPollTimer_;

    Attempt attempt_ = Attempt::None;
    int opensOutstanding_ = 0;        ///< cancelled ones included, whose answers still come
    qint64 connectionGeneration_ = 0; ///< tells a deferred loss report that it is out of date
    Lost lost_;
    SimDut simulatedModel_ = SimDut::Antenna;
};
