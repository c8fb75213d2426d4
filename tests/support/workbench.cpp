/*
 * Puts emulated analysers behind a `Hardware` and lets a test plug and unplug them while a window
 * runs. A serial port exists as long as its `PtyHost` is in the map, whereas the USB analyser
 * hangs on a shared flag that its transports also hold. Both the port list and `open` consult this
 * state, so a plugged port can be listed and then opened. `connect` runs the whole sequence
 * through the window.
 */
#include "tests/support/workbench.h"

#include "app/device/connection.h"
#include "core/device/device_factory.h"
#include "core/device/vna_device.h"
#include "tests/support/sabrel_hosts.h"

namespace {

constexpr int kPollMs = 10;

/// Fails for good once its cable has been pulled.
class CabledTransport : public EmulatedSabrelTransport
{
public:
    CabledTransport(SabrelEmulator& emulator, std::shared_ptr<std::atomic<bool>> cable)
        : EmulatedSabrelTransport(emulator)
        , cable_(std::move(cable))
    {
    }

    QByteArray readChunk(int timeoutMs, QString* error) override
    {
        // Looked at on each read, so a pull during a sweep takes effect at the next chunk.
        if (!*cable_)
            unplug();
        return EmulatedSabrelTransport::readChunk(timeoutMs, error);
    }

private:
    std::shared_ptr<std::atomic<bool>> cable_;
};

} // namespace

Workbench::Workbench(const MorvaModel& morvaModel)
    : morva(rig, morvaModel)
{
}

Hardware Workbench::hardware()
{
    Hardware machine = noHardware();
    machine.service.openDevice = [this](const QString& port, QString* error) { return open(port, error); };
    machine.ports.pollMs = kPollMs;
    machine.ports.list = [this] {
        QList<SerialPort> ports;
        for (const auto& [name, host] : serialHosts_)
            ports.append({name, {}, kSerialAnalyserUsbIds.front()});
        return arrangePorts(ports, *usbCable_ ? QStringList{sabrel.model().serial} : QStringList());
    };
    return machine;
}

std::unique_ptr<VnaDevice> Workbench::open(const QString& port, QString* error)
{
    // The lock covers only the look-up and the copy of the flag. It is released before the device
    // is opened, so `plug` and `unplug` need not wait for that.
    std::unique_lock lock(mutex_);
    // A name that is not in the map goes on unchanged, as the USB port does.
    const QString path = serialHosts_.contains(port) ? serialHosts_.at(port)->portName() : port;
    const auto transport = [this, cable = usbCable_] { return std::make_unique<CabledTransport>(sabrel, cable); };
    lock.unlock();
    return openDevice(path, error, {PtyHost::linkOptions(), transport});
}

void Workbench::plug(const QString& port)
{
    const std::scoped_lock lock(mutex_);
    // Plugging in again makes a new flag instead of raising the old one, so transports from before
    // the pull stay dead. Plugging a port that is already in changes nothing.
    if (port == kSabrelPort && !*usbCable_)
        usbCable_ = std::make_shared<std::atomic<bool>>(true);
    else if (port != kSabrelPort && !serialHosts_.contains(port))
        serialHosts_[port] = std::make_unique<PtyHost>(port == kKestelPort ? static_cast<Emulator&>(kestel) : morva);
}

void Workbench::unplug(const QString& port)
{
    const std::scoped_lock lock(mutex_);
    if (port == kSabrelPort)
        *usbCable_ = false;
    else
        serialHosts_.erase(port);
}

void Workbench::connect(const WindowRig& window, const QString& port)
{
    auto& connection = window.get<Connection>();
    // Comes first because the same toggle connects and disconnects; the port is then plugged and
    // listed before it is selected.
    if (connection.connected())
        connection.toggleConnect();
    plug(port);
    connection.refreshPorts();
    connection.selectPort(port);
    window.connectDevice();
}
